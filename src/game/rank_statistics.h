#pragma once
// The ten player nominations of a game and the two team-player marks.
// Each nomination (a TTLXCustomRank) knows who qualifies, how two players
// compare and when they are equal; TTLXProcessorRank runs them over the
// players of one store and writes the rank values pspRankSnaiper ..
// pspRankTeamSupport. How nominations are shared out (rctSport, rctValue)
// and the chance of the team-player marks come from the store's
// TStatisticCalcSettings.
//
// Threads: runs on the thread of the flush that calls it, under that
// store's pass lock; it takes the players lock around each read and write
// and the general lock on its own for the first-out test.

#include "game/control_statistic_box.h"

#include <QList>
#include <QString>

#include <memory>

namespace tlx {

using TTLXPlayerStatisticParamListList = QList<TTLXPlayerStatisticParamList *>;

// A nomination: the players that qualify, best first.
class TTLXCustomRank
{
public:
    explicit TTLXCustomRank(TTLXStatisticBox &AStatisticBox) : FStatisticBox(AStatisticBox) {}
    virtual ~TTLXCustomRank() = default;

    virtual QString ClassName() const = 0;
    virtual TTLXStatisticPlayerType Nomination() const = 0;

    // Chooses among APool (left unchanged) and gives the rank value to the
    // best and to up to two more that are equal to it.
    void Update(const TTLXPlayerStatisticParamListList &APool);
    // Bisection with ComparePlayers; AIndex is where APlayer belongs.
    bool CustomPlayerParamsFind(TTLXPlayerStatisticParamList *APlayer, int &AIndex);
    const TTLXPlayerStatisticParamListList &Items() const { return FItems; }

    virtual bool IsPlayerForRank(TTLXPlayerStatisticParamList &APlayer) = 0;
    // Negative when A ranks better; equal values fall back to CompareByScore.
    virtual int ComparePlayers(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B);
    virtual bool EqualPlayers(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B) = 0;
    virtual TTLXPlayerStatisticParamType GetRankFieldInStatistic() const = 0;

protected:
    // Negative when A is better on the nomination's own value, 0 when equal.
    virtual int CompareValues(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B) = 0;
    // Higher pspScore first, then the lower identifier.
    int CompareByScore(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B);
    TTLXStatisticBox &StatisticBox() const { return FStatisticBox; }

private:
    TTLXStatisticBox &FStatisticBox;
    TTLXPlayerStatisticParamListList FItems;
};

// A nomination on one integer value: more is better (or fewer), and a
// player qualifies with a value above 0 (or always).
class TTLXIntegerRank : public TTLXCustomRank
{
public:
    TTLXIntegerRank(TTLXStatisticBox &ABox, TTLXPlayerStatisticParamType AValue, bool AFewerIsBetter,
                    bool AAlwaysQualifies)
        : TTLXCustomRank(ABox), FValue(AValue), FFewerIsBetter(AFewerIsBetter), FAlwaysQualifies(AAlwaysQualifies)
    {
    }
    bool IsPlayerForRank(TTLXPlayerStatisticParamList &APlayer) override;
    bool EqualPlayers(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B) override;

protected:
    int CompareValues(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B) override;

private:
    TTLXPlayerStatisticParamType FValue;
    bool FFewerIsBetter;
    bool FAlwaysQualifies;
};

#define TLX_INTEGER_RANK(Class, Nom, Field, Value, Fewer, Always)                                                    \
    class Class : public TTLXIntegerRank                                                                             \
    {                                                                                                                \
    public:                                                                                                          \
        explicit Class(TTLXStatisticBox &ABox) : TTLXIntegerRank(ABox, Value, Fewer, Always) {}                      \
        QString ClassName() const override { return QStringLiteral(#Class); }                                        \
        TTLXStatisticPlayerType Nomination() const override { return Nom; }                                          \
        TTLXPlayerStatisticParamType GetRankFieldInStatistic() const override { return Field; }                      \
    };
TLX_INTEGER_RANK(TTLXNeudergimiy, SptNeudergimiy, pspRankNeudergimiy, pspScore, false, false)
TLX_INTEGER_RANK(TTLXDominator, SptDominator, pspRankDominator, pspZahvatovKT, false, false)
TLX_INTEGER_RANK(TTLXDeactivator, SptDeactivator, pspRankDeactivator, pspFragov, false, false)
TLX_INTEGER_RANK(TTLXSnaiper, SptSnaiper, pspRankSnaiper, pspAccuracy, false, false)
TLX_INTEGER_RANK(TTLXHturmovik, SptHturmovik, pspRankHturmovik, pspShortNumber, false, false)
TLX_INTEGER_RANK(TTLXKombo, SptKombo, pspRankKombo, pspOldKombo, false, false)
TLX_INTEGER_RANK(TTLXNeujazvimiy, SptNeujazvimiy, pspRankNeujazvimiy, pspPorageniy, true, true)
TLX_INTEGER_RANK(TTLXEconomist, SptEconomist, pspRankEconomist, pspVistrelovNumber, true, false)
#undef TLX_INTEGER_RANK

// Highest pspKDR, compared exactly.
class TTLXProfessional : public TTLXCustomRank
{
public:
    using TTLXCustomRank::TTLXCustomRank;
    QString ClassName() const override { return QStringLiteral("TTLXProfessional"); }
    TTLXStatisticPlayerType Nomination() const override { return SptProfessional; }
    TTLXPlayerStatisticParamType GetRankFieldInStatistic() const override { return pspRankProfessional; }
    bool IsPlayerForRank(TTLXPlayerStatisticParamList &APlayer) override;
    bool EqualPlayers(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B) override;

protected:
    int CompareValues(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B) override;
};

// The player who first put another out of play in this game.
class TTLXBistrij : public TTLXCustomRank
{
public:
    using TTLXCustomRank::TTLXCustomRank;
    QString ClassName() const override { return QStringLiteral("TTLXBistrij"); }
    TTLXStatisticPlayerType Nomination() const override { return SptBistrij; }
    TTLXPlayerStatisticParamType GetRankFieldInStatistic() const override { return pspRankBistrij; }
    bool IsPlayerForRank(TTLXPlayerStatisticParamList &APlayer) override;
    int ComparePlayers(TTLXPlayerStatisticParamList &, TTLXPlayerStatisticParamList &) override { return 0; }
    bool EqualPlayers(TTLXPlayerStatisticParamList &, TTLXPlayerStatisticParamList &) override { return true; }

protected:
    int CompareValues(TTLXPlayerStatisticParamList &, TTLXPlayerStatisticParamList &) override { return 0; }
};

class TTLXProcessorRank
{
public:
    explicit TTLXProcessorRank(TTLXStatisticBox &AStatisticBox);
    ~TTLXProcessorRank();
    TTLXProcessorRank(const TTLXProcessorRank &) = delete;
    TTLXProcessorRank &operator=(const TTLXProcessorRank &) = delete;

    TTLXStatisticBox &StatisticBox() const { return FStatisticBox; }
    // The ten nominations in the order they are awarded.
    const QList<TTLXCustomRank *> &RankList() const { return FRankList; }
    const TTLXPlayerStatisticParamListList &AllPlayerForRankList() const { return FAllPlayerForRankList; }
    // The nomination of that class name, or null.
    TTLXCustomRank *GetRank(const QString &AClassName) const;

    // The twelve rank values of every player taking part back to 0.
    void ClearRankOld();
    // How many of the twelve rank values are set; 0 for a player not
    // taking part.
    int GetRankCount(int APlayerID);
    bool HasRank(int APlayerID) { return GetRankCount(APlayerID) != 0; }
    // The pool: every player taking part in identifier order, without the
    // ranked ones under rctValue unless AWithRankedPlayers.
    void FillPlayersForRank(bool AWithRankedPlayers);
    // The whole award.
    void RankCalc();

private:
    void CreateRanks();

    TTLXStatisticBox &FStatisticBox;
    QList<TTLXCustomRank *> FRankList;
    TTLXPlayerStatisticParamListList FAllPlayerForRankList;
    TTLXRankCalcType FRankCalcType = rctSport;
};

} // namespace tlx
