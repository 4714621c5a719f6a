#pragma once
// The statistics store of one scope: the running game (TTLXCurrStatisticBox)
// or all games added so far (TTLXAllStatisticBox). For each player 1..127 it
// keeps 592 values, for each team 0..4 19 values, the general statistic and
// ten lists of nomination holders, and it owns the calculation thread that
// derives scores, places and winners from the counters.
//
// Threads: the store is made, freed and given its view on the GUI thread.
// Its values are read and written from any thread, but only under the lock
// that guards them: player values under the players lock, team values under
// the teams lock, the holder lists under the categories lock, the general
// statistic and GeneralCommandsStatistic under the general lock. Where a
// thread holds several, it takes them in the order general, players, teams;
// the categories lock is never held with another. All four are re-entrant.
// The accessors take no lock: the caller holds the right one. The
// operations that say so (adding and removing players, reset, adding a game,
// loading, saving, the score weights) take their locks themselves.
//
// The view (IStatisticBoxView) hears of changes only on the GUI thread,
// through queued requests that coalesce: any number of requests made before
// the event loop runs reach it once. No thread ever waits for the GUI thread.

#include "foundation/intlist.h"
#include "foundation/thread.h"
#include "foundation/types.h"
#include "foundation/utils.h"
#include "game/scenariy_manager.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace tlx {

// The kind of a statistic value; a team is stored as a 32-bit integer.
enum TStatisticValueKind : int { svkInteger, svkBoolean, svkSingle, svkText, svkTeam };

enum TTLXPlayerStatisticParamType : int {
#define TLX_PSP(Name, Kind, Summed) Name,
#include "game/control_statistic_box_player.def"
#undef TLX_PSP
};

enum TTLXCommandStatisticParamType : int {
#define TLX_CSP(Name, Kind, Summed) Name,
#include "game/control_statistic_box_command.def"
#undef TLX_CSP
};

inline constexpr int PlayerStatisticParamCount = pspRankTeamSupport + 1;         // 592
inline constexpr int CommandStatisticParamCount = cspDravik_HasNumberOfFlagsCapture + 1; // 19
inline constexpr int StatisticPlayerCount = 127;
inline constexpr int StatisticCommandCount = 5;
// The first four bytes of every statistics file.
inline constexpr qint32 StatisticFileMark = 67920;
inline const QString AllStatisticFileName = QStringLiteral("AllStatisticGames.asg");

struct TStatisticParamInfo
{
    const char *Name;
    TStatisticValueKind Kind;
    // A counter: summed when a game is added to another store, zeroed by a
    // reset.
    bool Summed;
};

const TStatisticParamInfo &PlayerStatisticParamInfo(TTLXPlayerStatisticParamType AType);
const TStatisticParamInfo &CommandStatisticParamInfo(TTLXCommandStatisticParamType AType);

// Raises EListError unless 1 <= APlayerID <= 127 (resp. 0 <= ACommand <= 4).
void CheckStatisticPlayerID(int APlayerID);
void CheckStatisticCommand(int ACommand);

class TTLXCustomStatisticParamList;

// One value. Its kind is fixed by the first value stored; a value of another
// kind is then ignored. Reading in another kind converts, and a conversion
// that fails gives 0, False, CtNone or 0.0. Not thread-safe: the store's
// lock guards it.
class TTLXCustomStatisticParam
{
public:
    explicit TTLXCustomStatisticParam(TTLXCustomStatisticParamList *AParamList) : fParamList(AParamList) {}
    virtual ~TTLXCustomStatisticParam() = default;

    // QMetaType::Int, Bool, Float or QString; -1 until the first store.
    int ValueType() const { return fValueType; }

    QVariant AsVariant() const { return fCustomValue; }
    void SetAsVariant(const QVariant &AValue);
    QString AsString() const;
    void SetAsString(const QString &AValue) { SetAsVariant(AValue); }
    int AsInteger() const;
    void SetAsInteger(int AValue);
    bool AsBoolean() const;
    void SetAsBoolean(bool AValue) { SetAsVariant(AValue); }
    float AsFloat() const;
    void SetAsFloat(float AValue) { SetAsVariant(AValue); }
    // A stored number outside 0..4 reads as CtNone.
    TTLXCommandType AsCommandType() const;
    void SetAsCommandType(TTLXCommandType AValue) { SetAsVariant(int(AValue)); }

    QVariant LastCustomValue() const { return fLastCustomValue; }
    bool ChangedInParam() const { return fChangedInParam; }
    void ResetChanged() { fChangedInParam = false; }
    // Stores the current integer plus AValue, held at the limits of int.
    void IncIntegerValue(int AValue) { SetAsInteger(AddSaturated(AsInteger(), AValue)); }

    // Stores the empty value of the parameter's kind.
    virtual void InitValue() = 0;
    bool HasCalcParam() const { return GetHasCalcParam(); }
    // 0 for a counter; nothing for the others.
    virtual void ResetValue();

protected:
    virtual bool GetHasCalcParam() const { return false; }
    void InitValueOfKind(TStatisticValueKind AKind);

private:
    int fValueType = -1;
    TTLXCustomStatisticParamList *fParamList;
    QVariant fCustomValue;
    QVariant fLastCustomValue;
    bool fChangedInParam = false;
};

class TTLXPlayerStatisticParamList;
class TTLXCommandStatisticParamList;

class TTLXPlayerStatisticParam : public TTLXCustomStatisticParam
{
public:
    TTLXPlayerStatisticParam(TTLXPlayerStatisticParamList *AList, TTLXPlayerStatisticParamType AType);
    TTLXPlayerStatisticParamType StatisticParamType() const { return fStatisticParamType; }
    TTLXPlayerStatisticParamList *PlayerStatisticParamList() const { return fPlayerStatisticParamList; }
    void InitValue() override;

protected:
    bool GetHasCalcParam() const override;

private:
    TTLXPlayerStatisticParamList *fPlayerStatisticParamList;
    TTLXPlayerStatisticParamType fStatisticParamType;
};

class TTLXCommandStatisticParam : public TTLXCustomStatisticParam
{
public:
    TTLXCommandStatisticParam(TTLXCommandStatisticParamList *AList, TTLXCommandStatisticParamType AType);
    TTLXCommandStatisticParamType StatisticParamType() const { return fStatisticParamType; }
    TTLXCommandStatisticParamList *CommandStatisticParamList() const { return fCommandStatisticParamList; }
    void InitValue() override;

protected:
    bool GetHasCalcParam() const override;

private:
    TTLXCommandStatisticParamList *fCommandStatisticParamList;
    TTLXCommandStatisticParamType fStatisticParamType;
};

// The values of one player or team, in enum order.
class TTLXCustomStatisticParamList
{
public:
    virtual ~TTLXCustomStatisticParamList() = default;

    virtual int Count() const = 0;
    virtual TTLXCustomStatisticParam &GetParam(int AIndex) = 0;

    bool ChangedInParams() const { return fChangedInParams; }
    void ResetChangedInParams();
    void ResetValueInParams();
    // Told by its values when one changes.
    void SetChangedInParams() { fChangedInParams = true; }

private:
    bool fChangedInParams = false;
};

class TTLXPlayerStatisticParamList : public TTLXCustomStatisticParamList
{
public:
    explicit TTLXPlayerStatisticParamList(int APlayerID);
    TTLXPlayerStatisticParamList(const TTLXPlayerStatisticParamList &) = delete;
    TTLXPlayerStatisticParamList &operator=(const TTLXPlayerStatisticParamList &) = delete;

    int PlayerID() const { return FPlayerID; }
    int Count() const override { return PlayerStatisticParamCount; }
    TTLXCustomStatisticParam &GetParam(int AIndex) override;

    TTLXPlayerStatisticParam &GetPlayerStatisticParam(TTLXPlayerStatisticParamType AType);
    const TTLXPlayerStatisticParam &GetPlayerStatisticParam(TTLXPlayerStatisticParamType AType) const;
    // Entry n (1..127) of the four per-player families.
    TTLXPlayerStatisticParam &GetShotsNumberInPlayer(int APlayerID);
    TTLXPlayerStatisticParam &GetShotsNumberInPlayerName(int APlayerID);
    TTLXPlayerStatisticParam &GetShotsNumberFromPlayer(int APlayerID);
    TTLXPlayerStatisticParam &GetShotsNumberFromPlayerName(int APlayerID);

    // Derived values, from the stored counters.
    int GetScore(const TScenariyStatistikaEffectParams &AWeights) const;
    float GetKDR() const;
    int GetTochnostParam() const;
    int GetEffectiovnostParam() const;
    int GetDravikSymmaPopadInBase() const;
    int GetDravikSymmaPopad() const;
    int GetQVSymmaZahvatovInControlPoint() const;
    int GetQVSymmaPopadInBase() const;
    int GetKTKelmoSymmaZahvatov() const;
    int GetZahvatovKT() const;
    int GetPopadInBase() const;

    int Int(TTLXPlayerStatisticParamType AType) const { return GetPlayerStatisticParam(AType).AsInteger(); }

private:
    int sumOf(TTLXPlayerStatisticParamType AFirst, int ACount) const;

    int FPlayerID;
    std::vector<TTLXPlayerStatisticParam> fParams;
};

class TTLXCommandStatisticParamList : public TTLXCustomStatisticParamList
{
public:
    explicit TTLXCommandStatisticParamList(TTLXCommandType ACommandType);
    TTLXCommandStatisticParamList(const TTLXCommandStatisticParamList &) = delete;
    TTLXCommandStatisticParamList &operator=(const TTLXCommandStatisticParamList &) = delete;

    TTLXCommandType CommandType() const { return fCommandType; }
    int Count() const override { return CommandStatisticParamCount; }
    TTLXCustomStatisticParam &GetParam(int AIndex) override;

    TTLXCommandStatisticParam &GetCommandStatisticParam(TTLXCommandStatisticParamType AType);
    const TTLXCommandStatisticParam &GetCommandStatisticParam(TTLXCommandStatisticParamType AType) const;

    // From the stored totals.
    int GetTotalAccur() const;
    int GetTotalEffect() const;
    int GetFlagCount() const;

    int Int(TTLXCommandStatisticParamType AType) const { return GetCommandStatisticParam(AType).AsInteger(); }

private:
    TTLXCommandType fCommandType;
    std::vector<TTLXCommandStatisticParam> fParams;
};

// Winners and the first out of a game. Guarded by the general lock.
class TTLXGeneralStatistic
{
public:
    void Reset();
    // Kept only while no one is recorded yet: the first call of a game wins.
    void SetFirstPlayerWithFrag(int APlayerID);

    TTLXCommandType FWinnerCommand = CtNone;
    TTLXCommandType FWinnerCommandWithFlag = CtNone;
    int FFirstPlayerWithFrag = -1;
};

// What a store's table view does when the store asks; called on the GUI
// thread only, from the event loop.
class IStatisticBoxView
{
public:
    virtual ~IStatisticBoxView() = default;
    // Values changed: repaint with the current values. A player's row is
    // shown exactly while its pspUsed is set.
    virtual void StatisticChanged() = 0;
    // Places changed: sort the rows by pspPlace again.
    virtual void StatisticUpdateSort() = 0;
};

enum class TStatisticLoadResult {
    Missing,   // no such file: nothing changed
    Read,      // read whole
    WrongMark, // not a statistics file: nothing changed
    Damaged    // cut short or unreadable: nothing changed
};

// What the calculation takes from outside, so that tests decide time and
// chance. Empty functions take the production defaults.
struct TStatisticCalcSettings
{
    // The least time between two background passes.
    quint32 PeriodMs = 500;
    // Milliseconds, wrapping at 32 bits; default a monotonic clock.
    std::function<quint32()> TickCount;
    // A number 0..ARange-1 for the team-player marks; default the system's
    // generator.
    std::function<int(int ARange)> Random;
    // How nominations are shared out; default the profile's setting.
    std::function<TTLXRankCalcType()> RankCalcType;
    // The thread starts with the store; tests of plain values leave it off.
    bool StartCalcThread = true;
};

class TThreadStatisticCalcCustom;

class TTLXStatisticBox : public QObject
{
    Q_OBJECT
public:
    ~TTLXStatisticBox() override;

    static constexpr int PlayerNodesCount = StatisticPlayerCount;

    // The four locks (re-entrant; order general, players, teams).
    // PlayersUnlockWrite also asks the view to repaint.
    void PlayersLockWrite();
    void PlayersUnlockWrite();
    // The players lock for the view's own reads, which must not ask the view
    // to repaint again.
    void PlayersLockRead();
    void PlayersUnlockRead();
    void CommandsLockWrite();
    void CommandsUnlockWrite();
    void PlayerCategoriesLockReadWrite();
    void PlayerCategoriesUnlockReadWrite();
    void GeneralStatisticLockReadWrite();
    void GeneralStatisticUnlockReadWrite();

    // Direct access, no lock taken. An identifier outside 1..127 or a team
    // outside 0..4 raises EListError.
    TTLXPlayerStatisticParam &GetPlayerStatisticParam(int APlayerID, TTLXPlayerStatisticParamType AType);
    TTLXPlayerStatisticParamList &GetPlayerStatisticParamList(int APlayerID);
    TTLXCommandStatisticParam &GetCommandStatisticParam(int ACommand, TTLXCommandStatisticParamType AType);
    TTLXCommandStatisticParamList &GetCommandStatisticParamList(int ACommand);
    TIntegerList &GetPlayerRankByPlayers(TTLXStatisticPlayerType AType);
    // The team lists in the order the calculation last ranked them.
    QList<TTLXCommandStatisticParamList *> &GeneralCommandsStatistic() { return FGeneralCommandsStatistic; }
    TTLXGeneralStatistic &GeneralStatistic() { return FGeneralStatistic; }

    // These take the players lock.
    bool IsUsedPlayerInStatistic(int APlayerID);
    void AddPlayerToStatistic(int APlayerID);
    // Also sets pspPlace 0.
    void RemovePlayerFromStatistic(int APlayerID);
    // pspPlayerName, and the player's name where the other players' hit
    // lists already hold it.
    void RenamePlayerInStatistic(int APlayerID, const QString &AName);

    // Zeroes every counter and the general statistic; identifiers, names,
    // teams, pspUsed and places stay.
    void ResetStatistic();
    // How many resets there were: a writer that keeps what it wrote knows
    // by it that the store forgot.
    quint64 ResetCount() const { return FResetCount.load(); }
    // ResetStatistic, then every player leaves.
    virtual void RemoveStatistic();
    // Adds this store's game to ATarget (counters summed, the rest copied),
    // then ATarget recalculates.
    void IncrementPlayerStatistic(TTLXStatisticBox &ATarget);

    // The statistics file. A failed save leaves an existing file untouched
    // and returns false with the reason in AError.
    bool SaveToFile(const QString &AFileName, QString *AError = nullptr);
    TStatisticLoadResult LoadFromFile(const QString &AFileName);
    // From the stream's start. False when the stream refused a write.
    bool SaveAllToStream(QIODevice &AStream);
    TStatisticLoadResult LoadAllFromStream(QIODevice &AStream);

    // Resume and pause the background passes.
    void StartCalcStatistic();
    void StopCalcStatistic();
    // One whole pass now, nominations included, on the calling thread; it
    // waits for a background pass under way, so the caller holds none of
    // this store's locks (the pass takes them after its pass lock).
    void FlushStatisticCalc();
    TThreadStatisticCalcCustom *ThreadStatisticCalc() const { return FThreadStatisticCalc.get(); }

    // The score weights the calculation uses: a copy, replaced as a whole.
    // Any thread.
    void SetStatistikaEffectParams(const TScenariyStatistikaEffectParams &AParams);
    TScenariyStatistikaEffectParams StatistikaEffectParams() const;

    const TStatisticCalcSettings &CalcSettings() const { return FCalcSettings; }

    // The view, or null. GUI thread.
    void SetView(IStatisticBoxView *AView) { FView = AView; }
    IStatisticBoxView *View() const { return FView; }
    // Queued and coalesced; any thread.
    void RequestChanged();
    void RequestUpdateSort();

protected:
    TTLXStatisticBox(const TStatisticCalcSettings &ASettings, QObject *AParent);
    // The second step of construction, from the derived constructor: makes
    // the thread of GetThreadStatisticCalcClass and starts it when asked.
    void InitStatisticBox();
    virtual std::unique_ptr<TThreadStatisticCalcCustom> GetThreadStatisticCalcClass() = 0;
    // Ends and frees the thread; the derived destructor calls it first.
    void FinishCalcThread();
    // After a load that found a statistics file.
    virtual void AfterLoad() {}

private:
    void deliverChanged();
    void deliverUpdateSort();
    // Clamps what a file may not change: the list's own identifiers and
    // teams inside 0..4.
    void storeLoadedPlayerValue(int APlayerID, int AIndex, const QVariant &AValue);
    void storeLoadedCommandValue(int ACommand, int AIndex, const QVariant &AValue);

    TStatisticCalcSettings FCalcSettings;
    TCriticalSectionEx FPlayersCriticalSection;
    TCriticalSectionEx FCommandsCriticalSection;
    TCriticalSectionEx FPlayerCategoriesCriticalSection;
    TCriticalSectionEx FGeneralStatisticCriticalSection;
    mutable TCriticalSectionEx FEffectParamsCriticalSection;
    TScenariyStatistikaEffectParams FStatistikaEffectParams;

    std::array<std::unique_ptr<TTLXPlayerStatisticParamList>, StatisticPlayerCount> FPlayers;
    std::array<std::unique_ptr<TTLXCommandStatisticParamList>, StatisticCommandCount> FCommandsStatistic;
    QList<TTLXCommandStatisticParamList *> FGeneralCommandsStatistic;
    std::array<std::unique_ptr<TIntegerList>, StatisticPlayerTypeCount> FPlayerRankByPlayers;
    TTLXGeneralStatistic FGeneralStatistic;
    std::unique_ptr<TThreadStatisticCalcCustom> FThreadStatisticCalc;

    IStatisticBoxView *FView = nullptr;
    std::atomic<bool> FChangedRequested{false};
    std::atomic<bool> FSortRequested{false};
    std::atomic<quint64> FResetCount{0};
    // A request made on the store's own thread is delivered when the
    // loop's pass ends; a posted call would wake the loop through its event
    // pipe each time (three system calls per device message).
};

class TTLXCurrStatisticBox : public TTLXStatisticBox
{
    Q_OBJECT
public:
    explicit TTLXCurrStatisticBox(const TStatisticCalcSettings &ASettings = {}, QObject *AParent = nullptr);
    ~TTLXCurrStatisticBox() override;

protected:
    std::unique_ptr<TThreadStatisticCalcCustom> GetThreadStatisticCalcClass() override;
};

class TTLXAllStatisticBox : public TTLXStatisticBox
{
    Q_OBJECT
public:
    explicit TTLXAllStatisticBox(const TStatisticCalcSettings &ASettings = {}, QObject *AParent = nullptr);
    ~TTLXAllStatisticBox() override;

    // Also saves the file (a failed save is logged).
    void RemoveStatistic() override;
    // Pauses the calculation, then writes GetExeDir() + "AllStatisticGames.asg";
    // restarting the calculation is the caller's business.
    bool AllStatisticSaveToFile(QString *AError = nullptr);

protected:
    std::unique_ptr<TThreadStatisticCalcCustom> GetThreadStatisticCalcClass() override;
    void AfterLoad() override;
};

// Scoped holds of a store's locks.
#define TLX_STATISTIC_LOCKER(Name, Enter, Leave)                                                                     \
    class Name                                                                                                       \
    {                                                                                                                \
    public:                                                                                                          \
        explicit Name(TTLXStatisticBox &ABox) : FBox(ABox) { FBox.Enter(); }                                         \
        ~Name() { FBox.Leave(); }                                                                                    \
        Name(const Name &) = delete;                                                                                 \
        Name &operator=(const Name &) = delete;                                                                      \
                                                                                                                     \
    private:                                                                                                         \
        TTLXStatisticBox &FBox;                                                                                      \
    };
TLX_STATISTIC_LOCKER(TStatisticPlayersLocker, PlayersLockWrite, PlayersUnlockWrite)
TLX_STATISTIC_LOCKER(TStatisticPlayersReadLocker, PlayersLockRead, PlayersUnlockRead)
TLX_STATISTIC_LOCKER(TStatisticCommandsLocker, CommandsLockWrite, CommandsUnlockWrite)
TLX_STATISTIC_LOCKER(TStatisticCategoriesLocker, PlayerCategoriesLockReadWrite, PlayerCategoriesUnlockReadWrite)
TLX_STATISTIC_LOCKER(TStatisticGeneralLocker, GeneralStatisticLockReadWrite, GeneralStatisticUnlockReadWrite)
#undef TLX_STATISTIC_LOCKER

} // namespace tlx
