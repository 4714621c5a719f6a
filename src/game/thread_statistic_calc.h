#pragma once
// The calculation thread of a statistics store: it turns the counters that
// the device code writes into scores, accuracy, efficiency, the ratio of
// outs, device sums, team totals, places and winners, in the background at
// most once a period (TStatisticCalcSettings::PeriodMs), and on demand with
// the nominations (FlushStatisticCalc, on the caller's thread).
//
// Owned by its store, which finishes it before freeing anything it reads.
// A background pass and a flush never run at the same time: each holds the
// thread's pass lock, which is taken before any of the store's locks. The
// thread never waits for the GUI thread; a change of places reaches the view
// as a queued re-sort request.

#include "foundation/thread.h"
#include "game/control_statistic_box.h"

#include <QList>
#include <QPair>

#include <memory>

namespace tlx {

class TTLXProcessorRank;

class TThreadStatisticCalcCustom : public TCustomThread
{
    Q_OBJECT
public:
    explicit TThreadStatisticCalcCustom(TTLXStatisticBox &AStatisticBox);
    ~TThreadStatisticCalcCustom() override;

    TTLXStatisticBox &StatisticBox() const { return fStatisticBox; }
    TTLXProcessorRank &ProcessorRank() const { return *fProcessorRank; }

    // Players, nominations, teams, team places, now, on the calling thread.
    void FlushStatisticCalc();
    // The background pass (players, teams, team places) now, whatever the
    // time; DoExecute runs it when it is due.
    void CalcStatistic();

protected:
    void DoExecute() override;
    // Rests until the next pass is due, at most 50 ms, so that a clock that
    // jumps (or a test's clock) is noticed soon.
    int IdleMs() const override;
    // The nomination part of a flush.
    virtual void CalcRankStatistic() = 0;

    void CalcPlayerStatistic(const TScenariyStatistikaEffectParams &AWeights);
    void CalcCommandStatistic();
    void CalcCommandPlaces();
    // Replaces the holder list of ANomination under the categories lock.
    void SetHolders(TTLXStatisticPlayerType ANomination, const QList<int> &APlayerIDs);

private:
    TTLXStatisticBox &fStatisticBox;
    std::unique_ptr<TTLXProcessorRank> fProcessorRank;
    quint32 fLastCalcEvent;
    // (score, player identifier) of the players taking part.
    QList<QPair<int, int>> fPlayersListSortByScore;
    TCriticalSectionEx FPassLock;
};

// The rank value that records each nomination, in TTLXStatisticPlayerType
// order.
TTLXPlayerStatisticParamType RankFieldOfNomination(TTLXStatisticPlayerType ANomination);

// The current game: a flush awards the nominations and collects their
// holders in identifier order.
class TThreadCurrStatisticCalc : public TThreadStatisticCalcCustom
{
    Q_OBJECT
public:
    using TThreadStatisticCalcCustom::TThreadStatisticCalcCustom;
    ~TThreadCurrStatisticCalc() override { Finish(); }

protected:
    void CalcRankStatistic() override;
};

// All games: the rank values count the games won, and a flush lists the
// holders by that count, most first.
class TThreadAllStatisticCalc : public TThreadStatisticCalcCustom
{
    Q_OBJECT
public:
    using TThreadStatisticCalcCustom::TThreadStatisticCalcCustom;
    ~TThreadAllStatisticCalc() override { Finish(); }

protected:
    void CalcRankStatistic() override;
};

} // namespace tlx
