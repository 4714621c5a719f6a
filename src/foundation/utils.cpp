/*
 * Free functions that convert, round, encode and format values for other units, followed by a
 * queue for work that waits until the current event-loop pass ends. The stream routines share two
 * little-endian helpers, so the format does not depend on the host, and each reader undoes what
 * its writer puts out. Both percentage functions go through one integer rounding helper. State
 * lives in two places only, the folder override and the pass-end object, and neither is locked.
 * SetExeDir therefore belongs before the first GetExeDir, and AtPassEnd on the application's
 * thread.
 */
#include "foundation/utils.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QIODevice>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <utility>

#include <sys/resource.h>

namespace tlx {

namespace {
// An empty string means that no override is set. Being local to the function, the string is
// constructed on first use, so the start-up order of units does not matter.
QString &exeDirOverride()
{
    static QString dir;
    return dir;
}

// Rounds the quotient ANum / ADen to the nearest integer, a half to the even
// neighbour. Exact for every int operand, unlike a detour through double.
std::int64_t divRoundHalfEven(std::int64_t ANum, std::int64_t ADen)
{
    // Flipping both signs keeps the quotient and makes the divisor positive, which the remainder
    // tests below rely on.
    if (ADen < 0) {
        ANum = -ANum;
        ADen = -ADen;
    }
    std::int64_t q = ANum / ADen;
    std::int64_t r = ANum % ADen;
    // C++ division truncates towards zero. For -7 / 2 it gives q = -3 and r = -1, which becomes q
    // = -4 and r = 1, so r is now in 0..ADen-1.
    if (r < 0) { // floor division
        --q;
        r += ADen;
    }
    // Doubling the remainder compares it with one half without fractions: 300 / 8 gives q = 37 and
    // r = 4, twice is 8, an exact half, and the odd 37 goes up to 38.
    const std::int64_t twice = 2 * r;
    if (twice > ADen || (twice == ADen && (q & 1) != 0))
        ++q;
    return q;
}

// A short read counts as failure. The bytes it did get are consumed; nothing here rewinds the
// stream.
bool readExact(QIODevice &AStream, void *ADest, qint64 ASize)
{
    return AStream.read(static_cast<char *>(ADest), ASize) == ASize;
}

// The width written is that of T, so callers that pass a plain constant or expression name T
// explicitly to fix the file layout.
template <typename T>
void writeLE(QIODevice &AStream, T AValue)
{
    char bytes[sizeof(T)];
    qToLittleEndian(AValue, bytes);
    AStream.write(bytes, sizeof(T));
}

template <typename T>
bool readLE(QIODevice &AStream, T &AValue)
{
    char bytes[sizeof(T)];
    if (!readExact(AStream, bytes, sizeof(T)))
        return false;
    // Assigned only after a complete read, so a failure leaves the caller's value as it was.
    AValue = qFromLittleEndian<T>(bytes);
    return true;
}

void writeFloat(QIODevice &AStream, float AValue)
{
    quint32 bits;
    // Copies the bit pattern rather than converting the number: 1.0f becomes 0x3F800000 and is
    // written as 00 00 80 3F.
    std::memcpy(&bits, &AValue, sizeof bits);
    writeLE(AStream, bits);
}

// The position is the damage index and the suffix is not: index 3 is "DamageMiles_5". The order
// must stay, as both lookups below depend on it.
const std::array<const char *, DamageCodeCount> DamageMilesNames = {
    "DamageMiles_1",  "DamageMiles_2",  "DamageMiles_4",  "DamageMiles_5",
    "DamageMiles_7",  "DamageMiles_10", "DamageMiles_15", "DamageMiles_17",
    "DamageMiles_20", "DamageMiles_25", "DamageMiles_30", "DamageMiles_35",
    "DamageMiles_40", "DamageMiles_50", "DamageMiles_75", "DamageMiles_100"};

// The platform's comma text: items split at commas and at characters up to
// blank; a double-quoted item may hold either, "" standing for one quote.
// A NUL counts as a blank: every character either ends or joins an item, so
// each round of the loop moves on (a NUL once stopped it for ever).
QStringList splitCommaText(const QString &AText)
{
    QStringList items;
    const int n = int(AText.size());
    // Includes the bounds test, so the skipping loops stop at the end of the text by themselves.
    auto isBlank = [&](int i) { return i < n && AText[i].unicode() <= ' '; };
    int i = 0;
    while (isBlank(i))
        ++i;
    while (i < n) {
        QString item;
        if (AText[i] == u'"') {
            ++i;
            while (i < n) {
                if (AText[i] == u'"') {
                    // A doubled quote stands for one quote and the item goes on; a single one
                    // closes it. Without a closing quote the item runs to the end of the text.
                    if (i + 1 < n && AText[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += AText[i++];
            }
        } else {
            // The item is empty when a comma stands right here, so "a,,b" gives "a", "" and "b".
            const int start = i;
            while (i < n && AText[i].unicode() > ' ' && AText[i] != u',')
                ++i;
            item = AText.mid(start, i - start);
        }
        items << item;
        while (isBlank(i))
            ++i;
        if (i < n && AText[i] == u',') {
            // A comma as the very last character still announces an item. The loop would end
            // before adding it, so "a," gets its empty second item here.
            if (i + 1 == n)
                items << QString();
            ++i;
            while (isBlank(i))
                ++i;
        }
    }
    return items;
}
} // namespace

// ---- Program folder ------------------------------------------------------

void SetExeDir(const QString &dir)
{
    // Made absolute at once, so a later change of the working directory does not move the folder.
    // The root folder already ends in '/', hence the test before adding one.
    QString d = QDir(dir).absolutePath();
    if (!d.endsWith(u'/'))
        d += u'/';
    exeDirOverride() = d;
}

QString GetExeDir()
{
    if (!exeDirOverride().isEmpty())
        return exeDirOverride();
    // Qt knows the executable's folder only once the application object exists; before that the
    // current folder stands in. The result is not kept, so an early call and a later one may
    // differ.
    QString d = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                             : QDir::currentPath();
    if (!d.endsWith(u'/'))
        d += u'/';
    return d;
}

// ---- Team colours ----------------------------------------------------------

TTLXCommandType TeamColorToCommandType(int AColor)
{
    switch (AColor) {
    case 0: return CtRed;
    case 1: return CtBlue;
    case 2: return CtYellow;
    case 3: return CtGreen;
    default: return CtNone;
    }
}

TTLXCommandType CommandColorToCommandType(int AColor) { return TeamColorToCommandType(AColor); }

// The inverse of TeamColorToCommandType. The -1 for no team is no device colour, so converting it
// back gives CtNone again.
int CommandTypeToTeamColor(TTLXCommandType ACommandType)
{
    switch (ACommandType) {
    case CtRed: return 0;
    case CtBlue: return 1;
    case CtYellow: return 2;
    case CtGreen: return 3;
    default: return -1;
    }
}

int TeamColorToTvOutCommandType(int AColor)
{
    // The TV-output ordinals equal the team numbers.
    return int(TeamColorToCommandType(AColor));
}

std::uint32_t CommandTypeToColor(TTLXCommandType ACommandType)
{
    switch (ACommandType) {
    // Red is the low byte: 0x004B56F2 means red F2, green 56, blue 4B.
    case CtRed: return 0x004B56F2;
    case CtBlue: return 0x00DFD96E;
    case CtYellow: return 0x0025C0FB;
    case CtGreen: return 0x005AE8B6;
    default: return 0;
    }
}

// ---- Numbers ------------------------------------------------------------------

int GetPercent(int ATotal, int AValue)
{
    if (ATotal == 0)
        return 0;
    // Widened before multiplying, because any value above 21474836 times 100 would overflow an
    // int.
    return int(divRoundHalfEven(std::int64_t(AValue) * 100, ATotal));
}

int GetPercentInRange(int AValue, int AMin, int AMax)
{
    if (AValue > AMax)
        AValue = AMax;
    // Equal bounds would make the divisor below zero.
    if (AMin == AMax)
        return 0;
    const std::int64_t v = std::max(AValue, AMin);
    return int(divRoundHalfEven((v - AMin) * 100, std::int64_t(AMax) - AMin));
}

int AddSaturated(int A, int B)
{
    // Two ints cannot overflow a 64-bit sum, so the clamp sees the true value: 2147483647 + 1 is
    // held at 2147483647.
    const std::int64_t sum = std::int64_t(A) + B;
    return int(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool IntegerToBool(int AValue) { return AValue == 1; }
int BoolToInteger(bool AValue) { return AValue ? 1 : 0; }

// Both texts are built by the caller before the choice is made, unlike with the ?: operator.
QString IfThenStr(bool ACondition, const QString &ATrue, const QString &AFalse)
{
    return ACondition ? ATrue : AFalse;
}

int IfThenInt(bool ACondition, int ATrue, int AFalse) { return ACondition ? ATrue : AFalse; }

// ---- Compare functions ---------------------------------------------------------

int CompareIntegerAsc(int A, int B) { return A < B ? -1 : (A > B ? 1 : 0); }
int CompareIntegerDesc(int A, int B) { return A > B ? -1 : (A < B ? 1 : 0); }

int CompareFloatDesc(float A, float B)
{
    const double a = A, b = B;
    // Up to a magnitude of 1 the fixed tolerance applies, above it the relative one: 20000 and
    // 20001 differ by 1, within the allowed 2, and compare as equal.
    const double tolerance = std::max(0.0001, 0.0001 * std::min(std::fabs(a), std::fabs(b)));
    if (std::fabs(a - b) <= tolerance)
        return 0;
    return a > b ? -1 : 1;
}

// ---- Streams ----------------------------------------------------------------------

void WriteStringToStream(QIODevice &AStream, const QString &AText)
{
    // The count is written for an empty text too, since the reader expects it. "Ab" becomes 02 00
    // 00 00 41 00 62 00.
    writeLE<qint32>(AStream, qint32(AText.size()));
    if (AText.isEmpty())
        return;
    QByteArray bytes(AText.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(AText.utf16(), AText.size(), bytes.data());
    AStream.write(bytes);
}

bool ReadStringFromStream(QIODevice &AStream, QString &AText)
{
    AText.clear();
    qint32 length = 0;
    if (!readLE(AStream, length))
        return false;
    if (length <= 0)
        return true;
    // A damaged file may claim any length: check it against what is left
    // before allocating for it.
    const qint64 needed = qint64(length) * 2;
    // The size is computed in 64 bits because doubling a large 32-bit length would overflow. On a
    // sequential device bytesAvailable counts only what has already arrived, so this check suits
    // files and buffers.
    if (AStream.bytesAvailable() < needed)
        return false;
    const QByteArray bytes = AStream.read(needed);
    // A device error can still cut the read short; AText is then still empty from the clear above.
    if (bytes.size() != needed)
        return false;
    AText.resize(length);
    qFromLittleEndian<quint16>(bytes.constData(), length, AText.data());
    return true;
}

// The exact type id picks the branch and nothing is converted to fit, so a qint64 or unsigned int
// goes to the default branch. Type code and payload must match what ReadVariantFromStream expects,
// or every later value is read from the wrong place.
void WriteVariantToStream(const QVariant &AValue, QIODevice &AStream)
{
    switch (AValue.typeId()) {
    case QMetaType::Int:
        writeLE<quint16>(AStream, VarInteger);
        writeLE<qint32>(AStream, AValue.toInt());
        break;
    // Widened to 32 bits so that the reader can treat it like an integer; it comes back as int,
    // not as uchar.
    case QMetaType::UChar:
        writeLE<quint16>(AStream, VarByte);
        writeLE<qint32>(AStream, qint32(AValue.value<uchar>()));
        break;
    case QMetaType::Float:
        writeLE<quint16>(AStream, VarSingle);
        writeFloat(AStream, AValue.toFloat());
        break;
    // The payload is a 32-bit float under this code too, so a double keeps only about seven
    // significant digits.
    case QMetaType::Double:
        writeLE<quint16>(AStream, VarDouble);
        writeFloat(AStream, float(AValue.toDouble()));
        break;
    case QMetaType::QString:
        writeLE<quint16>(AStream, VarUString);
        WriteStringToStream(AStream, AValue.toString());
        break;
    // Decoded with the local 8-bit encoding and stored as UTF-16, so all string codes share one
    // payload layout.
    case QMetaType::QByteArray:
        writeLE<quint16>(AStream, VarString);
        WriteStringToStream(AStream, QString::fromLocal8Bit(AValue.toByteArray()));
        break;
    case QMetaType::Bool:
        writeLE<quint16>(AStream, VarBoolean);
        writeLE<quint8>(AStream, AValue.toBool() ? 1 : 0);
        break;
    default:
        writeLE<quint16>(AStream, VarEmpty);
        break;
    }
}

bool ReadVariantFromStream(QIODevice &AStream, QVariant &AValue)
{
    AValue = QVariant();
    quint16 type = 0;
    if (!readLE(AStream, type))
        return false;
    switch (type) {
    case VarInteger:
    case VarByte: {
        qint32 v = 0;
        if (!readLE(AStream, v))
            return false;
        AValue = int(v);
        return true;
    }
    // VarCurrency is accepted here although the writer above does not produce it; the same holds
    // for VarOleStr below.
    case VarSingle:
    case VarDouble:
    case VarCurrency: {
        quint32 bits = 0;
        if (!readLE(AStream, bits))
            return false;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        AValue = double(f);
        return true;
    }
    case VarOleStr:
    case VarString:
    case VarUString: {
        QString s;
        if (!ReadStringFromStream(AStream, s))
            return false;
        AValue = s;
        return true;
    }
    case VarBoolean: {
        quint8 b = 0;
        if (!readLE(AStream, b))
            return false;
        AValue = b != 0;
        return true;
    }
    // Covers VarEmpty as well. No payload is skipped for an unknown code, so the next read starts
    // right after the type word.
    default:
        return true;
    }
}

// ---- Damage names ---------------------------------------------------------------

QString DamageIndexToMilesName(int AIndex)
{
    if (AIndex < 0 || AIndex >= DamageCodeCount)
        AIndex = 0;
    return QString::fromLatin1(DamageMilesNames[AIndex]);
}

int MilesNameToDamageIndex(const QString &AName)
{
    for (int i = 0; i < DamageCodeCount; ++i)
        if (AName.compare(QLatin1StringView(DamageMilesNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return 3;
}

// ---- Window bounds ----------------------------------------------------------------

QString RectToText(const TRect &ARect)
{
    return QStringLiteral("[%1,%2,%3,%4]").arg(ARect.Left).arg(ARect.Top).arg(ARect.Right).arg(ARect.Bottom);
}

TRect TextToRect(const QString &AText)
{
    QString text = AText;
    // With the brackets gone, "[10,20,110,70]" and "10 20 110 70" give the same four sides.
    text.remove(u'[').remove(u']');
    const QStringList items = splitCommaText(text);
    int sides[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < items.size(); ++i) {
        bool ok = false;
        const int v = items[i].toInt(&ok, 10);
        sides[i] = ok ? v : 0;
    }
    return {sides[0], sides[1], sides[2], sides[3]};
}

// ---- Size text -------------------------------------------------------------------------

QString FormatByteSize(qint64 ASize)
{
    constexpr qint64 KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;
    if (ASize == 0)
        return QStringLiteral("0 byte");
    if (ASize < KiB)
        return QString::number(ASize) + QStringLiteral(" bytes");
    // A copy of the default locale, so the changed option stays local to this call.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The unit is chosen before rounding: 1536 gives 1.50 KB, while 1048575 is still below one MiB
    // and shows as 1024.00 KB.
    if (ASize < MiB)
        return locale.toString(double(ASize) / KiB, 'f', 2) + QStringLiteral(" KB");
    if (ASize < GiB)
        return locale.toString(double(ASize) / MiB, 'f', 2) + QStringLiteral(" MB");
    return locale.toString(double(ASize) / GiB, 'f', 2) + QStringLiteral(" GB");
}

// ---- Process limits ------------------------------------------------------------------

qint64 RaiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // The local copy changes only when the system accepted the new limit, so the return value
        // reports what is really in force.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // Where "unlimited" has all bits set, a plain cast would turn it into -1, the value that means
    // failure.
    return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<qint64>::max() : qint64(limit.rlim_cur);
}

// ---- End of an event-loop pass ------------------------------------------------------

namespace {

// A waiting loop says it is about to block at the end of every pass; a loop
// driven by hand never does, but says it is awake as each call begins. The
// zero-time timer is armed only while no waiting loop is known to run: in
// the running program it costs nothing (arming a timer per pass is a sorted
// insert into every timer of the thread).
class TPassEnd final : public QObject
{
public:
    // Owned by the application object and destroyed with it. The first AtPassEnd call creates it,
    // which must happen on the application's thread.
    TPassEnd() : QObject(QCoreApplication::instance())
    {
        FTimer.setSingleShot(true);
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { RunQueued(); });
        if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(thread())) {
            QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                // Set before the work runs, so work queued by that work does not arm the timer;
                // the loop in RunQueued picks it up.
                FLoopWaits = true;
                RunQueued();
            });
            QObject::connect(d, &QAbstractEventDispatcher::awake, this, [this] {
                // From here on a waiting loop is no longer certain, so new work arms the timer
                // until the next notice of waiting. Work left over from the previous pass runs
                // now.
                FLoopWaits = false;
                RunQueued();
            });
        }
    }

    void Queue(QObject *AContext, std::function<void()> AWork)
    {
        // One shot serves the whole queue, so only the first item arms the timer. A shot that
        // finds the queue empty does nothing.
        if (FQueue.empty() && !FLoopWaits)
            FTimer.start();
        // The flag records that a context was given. A null QPointer alone could not tell a
        // destroyed context from one never passed.
        FQueue.push_back({AContext, AContext != nullptr, std::move(AWork)});
    }

protected:
    // Receives the event sent by RunQueued and calls the item FRunning points to. Other events
    // must still reach QObject, which handles its own there.
    bool event(QEvent *AEvent) override
    {
        if (AEvent->type() != cRunEvent)
            return QObject::event(AEvent);
        if (FRunning)
            FRunning->Work();
        return true;
    }

private:
    // Lies in the range Qt leaves to applications, clear of its own event types.
    static constexpr QEvent::Type cRunEvent = QEvent::Type(QEvent::User + 0x7A5);

    struct TWork
    {
        QPointer<QObject> Context;
        bool HasContext;
        std::function<void()> Work;
    };

    void RunQueued()
    {
        FTimer.stop();
        // Each piece of work is an event sent through the application, so
        // that what it throws reaches the program's exception report as from
        // a timer, and the work after it still runs. Work may queue more, or
        // run a loop of its own that ends a pass inside this one.
        while (!FQueue.empty()) {
            // Taken out of the queue before it runs: the work may queue more or enter RunQueued
            // again through a nested loop, and must neither run twice nor lie in a container that
            // changes.
            TWork item = std::move(FQueue.front());
            FQueue.pop_front();
            if (item.HasContext && !item.Context)
                continue;
            // Restores the outer item even when the work throws, so after a nested run FRunning
            // never points to an item that is gone.
            const auto restore = qScopeGuard([this, outer = std::exchange(FRunning, &item)] { FRunning = outer; });
            // sendEvent returns only after the event is handled, so both the event and the item
            // can live on the stack.
            QEvent run(cRunEvent);
            QCoreApplication::sendEvent(this, &run);
        }
    }

    QTimer FTimer;
    // True from the loop's notice that it will block until its next awake notice. Meanwhile those
    // notices run the queue and the timer stays off.
    bool FLoopWaits = false;
    std::deque<TWork> FQueue;
    // Not owned: points to the local item of the innermost RunQueued, and is null when no work
    // runs.
    TWork *FRunning = nullptr;
};

} // namespace

void AtPassEnd(QObject *AContext, std::function<void()> AWork)
{
    // Turns null when the application destroys the object, so a later application in the same
    // process gets a new one connected to its own dispatcher.
    static QPointer<TPassEnd> passEnd;
    if (!QCoreApplication::instance()) {
        AWork();
        return;
    }
    if (!passEnd)
        passEnd = new TPassEnd;
    passEnd->Queue(AContext, std::move(AWork));
}

QLocale EditNumberLocale()
{
    QLocale locale;
    // Added to the options already set. Under a German locale 1234.5 is written "1234,5", and
    // "1.234" is refused instead of being read as 1234.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace tlx
