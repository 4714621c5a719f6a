#pragma once
// Enumerations, sets, arrays, event types and the one exception shared by
// several subsystems. Ordinals are stored in the settings and statistics
// files and used as indexes: never reorder or renumber a member.

#include "foundation/exception.h"

#include <QObject>
#include <QString>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <type_traits>

namespace tlx {

// ---- Enumerations -------------------------------------------------------

enum TAppType : int { AptTulex = 0, AptNoTulex = 1 };
inline constexpr int AppTypeCount = 2;

// Team colours; the ordinal is the team number (0 = no team).
enum TTLXCommandType : int { CtNone = 0, CtRed = 1, CtBlue = 2, CtYellow = 3, CtGreen = 4 };
inline constexpr int CommandTypeCount = 5;

enum TTLXItemType : int { ItPlayer = 0, ItQV = 1, ItDravik = 2, ItCommand = 3, ItKTK = 4 };

enum TTLXTypeStartGame : int { TsgWithSetting = 0, TsgNoSetting = 1 };

enum TAdaptorState : int {
    AsOffline = 0,
    AsOnline = 1,
    AsInGame = 2,
    AsNoGame = 3,
    AsInPause = 4,
    AsService = 5
};

enum TTLXBeforeGamePause : int {
    BgpNo = 0,
    Bgp5sec = 1,
    Bgp10sec = 2,
    Bgp15sec = 3,
    Bgp20sec = 4,
    Bgp25sec = 5,
    Bgp30sec = 6,
    Bgp60sec = 7,
    Bgp90sec = 8,
    Bgp120sec = 9,
    Bgp150sec = 10,
    Bgp180sec = 11
};

enum TTypeVal : int { TvInt = 0, TvFloat = 1 };

// The ten player nominations, in the order of their tiles.
enum TTLXStatisticPlayerType : int {
    SptProfessional = 0,
    SptNeudergimiy = 1,
    SptDominator = 2,
    SptDeactivator = 3,
    SptSnaiper = 4,
    SptHturmovik = 5,
    SptKombo = 6,
    SptBistrij = 7,
    SptNeujazvimiy = 8,
    SptEconomist = 9
};
inline constexpr int StatisticPlayerTypeCount = 10;

enum TTLXRankCalcType : int { rctSport = 0, rctValue = 1 };

// ---- Sets ---------------------------------------------------------------

// A set of small ordinals Lo..Hi, kept in one machine word. Elements outside
// the range are ignored by Include and never contained, so a number read
// from a file cannot set a bit that means nothing.
template <typename T, int Lo, int Hi>
class TSmallSet
{
    static_assert(Lo >= 0 && Hi >= Lo && Hi < 32, "range must fit one 32-bit word");

public:
    using value_type = T;
    static constexpr int Low = Lo;
    static constexpr int High = Hi;

    constexpr TSmallSet() = default;
    constexpr TSmallSet(std::initializer_list<T> AItems)
    {
        for (T item : AItems)
            Include(item);
    }

    static constexpr bool InRange(T AItem) { return int(AItem) >= Lo && int(AItem) <= Hi; }

    constexpr bool Contains(T AItem) const
    {
        return InRange(AItem) && (FBits & bit(AItem)) != 0;
    }
    constexpr TSmallSet &Include(T AItem)
    {
        if (InRange(AItem))
            FBits |= bit(AItem);
        return *this;
    }
    constexpr TSmallSet &Exclude(T AItem)
    {
        if (InRange(AItem))
            FBits &= ~bit(AItem);
        return *this;
    }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr int Count() const { return std::popcount(FBits); }
    constexpr void Clear() { FBits = 0; }

    // The raw bit mask, bit n standing for ordinal n.
    constexpr std::uint32_t Bits() const { return FBits; }
    static constexpr TSmallSet FromBits(std::uint32_t ABits)
    {
        TSmallSet s;
        s.FBits = ABits & mask();
        return s;
    }

    friend constexpr bool operator==(TSmallSet a, TSmallSet b) { return a.FBits == b.FBits; }
    friend constexpr TSmallSet operator+(TSmallSet a, TSmallSet b) { return FromBits(a.FBits | b.FBits); }
    friend constexpr TSmallSet operator-(TSmallSet a, TSmallSet b) { return FromBits(a.FBits & ~b.FBits); }
    friend constexpr TSmallSet operator*(TSmallSet a, TSmallSet b) { return FromBits(a.FBits & b.FBits); }

private:
    static constexpr std::uint32_t bit(T AItem) { return std::uint32_t(1) << int(AItem); }
    static constexpr std::uint32_t mask()
    {
        std::uint32_t m = 0;
        for (int i = Lo; i <= Hi; ++i)
            m |= std::uint32_t(1) << i;
        return m;
    }

    std::uint32_t FBits = 0;
};

using TTLXCommandTypeSet = TSmallSet<TTLXCommandType, CtNone, CtGreen>;
// Device numbers of control points, game stations and multi-function devices.
using TTLXKTKelmoDeviceSet = TSmallSet<int, 1, 4>;
using TTLXQVDeviceSet = TSmallSet<int, 1, 8>;
using TTLXDravikDeviceSet = TSmallSet<int, 1, 8>;

// ---- Arrays -------------------------------------------------------------

inline constexpr int MaxPlayerId = 127;

// One integer per player identifier 1..127, stored at index id - 1.
using TArray127Integer = std::array<int, MaxPlayerId>;

// ---- Constant tables of texts --------------------------------------------

// Language ids count from 1: 1 Russian, 2 English, 3 Spanish, 4 French,
// 5 German, 6 Italian. Index 0 of the tables is unused (empty).
inline constexpr int MinLanguageId = 1;
inline constexpr int MaxLanguageId = 6;

inline constexpr std::array<const char *, MaxLanguageId + 1> LanguageFileNames = {
    "", "lg_rus.ini", "lg_eng.ini", "lg_esp.ini", "lg_fr.ini", "lg_deu.ini", "lg_itl.ini"};

inline constexpr std::array<const char *, MaxLanguageId + 1> LanguageCodes = {
    "", "RUS", "ENG", "ESP", "FRN", "DEU", "ITL"};

// The mode's text in "config.ini".
inline constexpr std::array<const char *, AppTypeCount> AppTypeNames = {"Tulex", "NoTulex"};

// The team texts of the scenario files.
inline constexpr std::array<const char *, CommandTypeCount> CommandTypeNames = {
    "None", "Red", "Blue", "Yellow", "Green"};

// ---- Event types ----------------------------------------------------------

// A kit or add-on device said hello and is online; AID is its number.
using TComplectConnectEvent = std::function<void(QObject *Sender, const int AID)>;
// A kit's connection closed; AID is the kit number.
using TComplectDisConnectEvent = std::function<void(QObject *Sender, const int AID)>;

// ---- Exception ------------------------------------------------------------

// A tagger kit was looked up by a number the kit manager does not hold.
class ETaggerException : public Exception
{
public:
    explicit ETaggerException(const QString &AMessage)
        : Exception(AMessage, "ETaggerException")
    {
    }

    // Not found TaggerComplect ID = "<id>".
    static ETaggerException NotFound(int AID)
    {
        return ETaggerException(QStringLiteral("Not found TaggerComplect ID = \"%1\".").arg(AID));
    }
};

} // namespace tlx
