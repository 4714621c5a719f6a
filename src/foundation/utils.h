#pragma once
// Class-less routines shared by many units: the program folder, team colour
// conversions, percentages, sort compares, the length-prefixed string and
// tagged value encoding of the statistics files, damage names, window-bounds
// text, a size text and the open-file limit. All are free functions without state and may be
// called from any thread (GetExeDir after start-up has set it).

#include "foundation/types.h"

#include <QLocale>
#include <QRect>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

class QIODevice;

namespace tlx {

// ---- Program folder ------------------------------------------------------

// The program's folder, with a trailing '/'. It is the folder of the
// executable unless SetExeDir() was called (the --home option) first.
QString GetExeDir();
void SetExeDir(const QString &dir);

// ---- Team colours and numbers ----------------------------------------------
// Devices number the teams 0 red, 1 blue, 2 yellow, 3 green; 4 is no team or
// all teams.

TTLXCommandType TeamColorToCommandType(int AColor);
TTLXCommandType CommandColorToCommandType(int AColor);
// CtRed..CtGreen give 0..3, CtNone (and anything else) -1.
int CommandTypeToTeamColor(TTLXCommandType ACommandType);
// The TV-output team value: 0 unknown, 1 red .. 4 green (the ordinals of the
// TV-output protocol's team enumeration, which lives in a higher layer).
int TeamColorToTvOutCommandType(int AColor);

// Display colour of a team as 0x00BBGGRR (blue in the high byte), 0 for
// anything but the four teams. Widgets turn it into a QColor.
std::uint32_t CommandTypeToColor(TTLXCommandType ACommandType);

// ---- Numbers ---------------------------------------------------------------
// Percentages are exact: integer arithmetic, a half goes to the even
// neighbour (1 of 8 is 12, 23 of 40 is 58).

int GetPercent(int ATotal, int AValue);
int GetPercentInRange(int AValue, int AMin, int AMax);
// A + B held at the limits of int: sums of counters that devices send as
// they like never wrap.
int AddSaturated(int A, int B);

// True only for 1.
bool IntegerToBool(int AValue);
int BoolToInteger(bool AValue);
QString IfThenStr(bool ACondition, const QString &ATrue, const QString &AFalse);
int IfThenInt(bool ACondition, int ATrue, int AFalse);

// ---- Compare functions (-1, 0, 1) -------------------------------------------

int CompareIntegerAsc(int A, int B);
int CompareIntegerDesc(int A, int B);
// Larger first; equal within max(0.0001, 0.0001 * min(|A|, |B|)).
int CompareFloatDesc(float A, float B);

// ---- Streams -----------------------------------------------------------------
// Little-endian. A string is a signed 32-bit count of UTF-16 code units and
// the units; a value is a 16-bit type code and a payload chosen by the code
// (3 int32, 17 byte as int32, 4/5/6 float32, 8/256/258 string, 11 one byte,
// anything else nothing).

void WriteStringToStream(QIODevice &AStream, const QString &AText);
// Empties AText first. False when the stream ends before the length or the
// characters; a length beyond what the stream still holds is refused before
// anything is allocated. A length of 0 or less gives "" and true.
bool ReadStringFromStream(QIODevice &AStream, QString &AText);

// Integers, bytes (uchar), float, double, QString, QByteArray and bool keep
// their value; any other value is written as the empty type code 0 alone.
void WriteVariantToStream(const QVariant &AValue, QIODevice &AStream);
// Clears AValue first. False when the type word or its payload is cut short
// (AValue then stays empty). Numbers read back as int or double, strings as
// QString, 11 as bool; an unknown code is an empty value and true.
bool ReadVariantFromStream(QIODevice &AStream, QVariant &AValue);

// Type codes of the tagged value encoding.
enum : quint16 {
    VarEmpty = 0,
    VarInteger = 3,
    VarSingle = 4,
    VarDouble = 5,
    VarCurrency = 6,
    VarOleStr = 8,
    VarBoolean = 11,
    VarByte = 17,
    VarString = 256,
    VarUString = 258
};

// ---- Scenario damage names ---------------------------------------------------

inline constexpr int DamageCodeCount = 16;
// "DamageMiles_1" .. "DamageMiles_100"; an index outside 0..15 gives index 0's.
QString DamageIndexToMilesName(int AIndex);
// Case-insensitive; an unknown text gives 3 ("DamageMiles_5").
int MilesNameToDamageIndex(const QString &AName);

// ---- Window bounds -----------------------------------------------------------

// A window rectangle as left, top, right, bottom, right and bottom being the
// first pixel outside (so width = Right - Left).
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect FromQRect(const QRect &r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    friend bool operator==(const TRect &, const TRect &) = default;
};

// "[left,top,right,bottom]".
QString RectToText(const TRect &ARect);
// Drops '[' and ']', splits at commas and blanks (double quotes group), takes
// the first four items as decimal integers; missing or bad items give 0.
TRect TextToRect(const QString &AText);

// ---- Size text ------------------------------------------------------------------

// "0 byte", "N bytes", "%.2f KB", "%.2f MB", "%.2f GB" with the default
// locale's decimal separator and no group separator.
QString FormatByteSize(qint64 ASize);

// ---- Process limits ---------------------------------------------------------------

// Raises the soft limit of open files to the hard limit: every device stream
// keeps its protocol log open, so a venue's worth of peers (or a burst of
// new ones) needs more than the usual 1024. Returns the soft limit now in
// force, or -1 when it cannot be read.
qint64 RaiseOpenFileLimit();

// ---- End of an event-loop pass ---------------------------------------------------

// Runs AWork on the application's thread when its current event-loop pass
// ends: when the loop is about to wait, or, in a loop driven by hand
// (processEvents without waiting, as tests do), when the next call begins
// or at the latest within this call. Work queued during a pass runs in the
// order it was queued, once; work that a run queues runs in the same end.
// AWork is dropped when AContext (if given) is gone by then. Call it on
// the application's thread; without an application it runs at once.
void AtPassEnd(QObject *AContext, std::function<void()> AWork);

// ---- Number text ---------------------------------------------------------------

// The locale of every number the operator edits as text (the kit parameters'
// edit texts, the real-number spin edit): the default locale, writing no
// group separators and refusing them when reading, so that whatever one of
// them writes the other reads back ("0,3" under a Russian locale, "0.3"
// under an English one).
QLocale EditNumberLocale();

} // namespace tlx
