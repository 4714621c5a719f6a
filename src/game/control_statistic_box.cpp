/*
 * Holds the statistics of players and teams as lists of typed values, and saves, loads, merges and
 * resets them. A box owns a list for each player ID and each team, plus a calculator object that
 * works on the same data. Value writes go through SetAsVariant, which fixes the type and marks
 * changes. Access to the lists is guarded by critical sections, taken in the order general,
 * players, commands. Releasing the players write lock asks for a repaint, and such requests are
 * merged and delivered later to the view. Derived boxes create the calculator through
 * InitStatisticBox and must end it in their own destructor.
 */
#include "game/control_statistic_box.h"

#include "foundation/log_files.h"
#include "foundation/save_file.h"
#include "foundation/settings_manager.h"
#include "foundation/utils.h"
#include "game/thread_statistic_calc.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace tlx {

namespace {

// The parameter type is the index into this table, so the rows of the .def file must stand in the
// same order as the enumerators.
const TStatisticParamInfo PlayerInfos[] = {
#define TLX_PSP(Name, Kind, Summed) {#Name, Kind, Summed},
#include "game/control_statistic_box_player.def"
#undef TLX_PSP
};
// Catches a row added or dropped in the .def file. It counts rows only, so it does not notice two
// rows that changed places.
static_assert(std::size(PlayerInfos) == 592);

const TStatisticParamInfo CommandInfos[] = {
#define TLX_CSP(Name, Kind, Summed) {#Name, Kind, Summed},
#include "game/control_statistic_box_command.def"
#undef TLX_CSP
};
static_assert(std::size(CommandInfos) == 19);

// 32-bit arithmetic that wraps instead of overflowing, as the counters of
// the devices do.
int wrap32(qint64 AValue) { return int(quint32(quint64(AValue))); }

// The clamp keeps counters that do not fit together from showing an odd percentage: a result of
// 150 becomes 100, and a negative one becomes 0.
int percent0to100(int ATotal, int AValue)
{
    return std::clamp(GetPercent(ATotal, AValue), 0, 100);
}

quint32 monotonicTickCount()
{
    // The timer starts on the first call, so the ticks count milliseconds from then and not from
    // system start. Initialisation of a local static is thread-safe, so the first call may come
    // from any thread.
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // The 32-bit value wraps to 0 after about 49.7 days. Take differences in unsigned arithmetic,
    // which stay right across one wrap.
    return quint32(timer.elapsed());
}

} // namespace

const TStatisticParamInfo &PlayerStatisticParamInfo(TTLXPlayerStatisticParamType AType)
{
    if (AType < 0 || AType >= PlayerStatisticParamCount)
        throw EListError::IndexOutOfBounds(AType);
    return PlayerInfos[AType];
}

const TStatisticParamInfo &CommandStatisticParamInfo(TTLXCommandStatisticParamType AType)
{
    if (AType < 0 || AType >= CommandStatisticParamCount)
        throw EListError::IndexOutOfBounds(AType);
    return CommandInfos[AType];
}

// Player IDs start at 1, so ID n lives at index n - 1. ID 0 is rejected here before it could
// become index -1.
void CheckStatisticPlayerID(int APlayerID)
{
    if (APlayerID < 1 || APlayerID > StatisticPlayerCount)
        throw EListError(QStringLiteral("Statistic player ID out of range (%1)").arg(APlayerID));
}

// Teams, unlike players, count from 0, and the team number is used directly as the array index.
void CheckStatisticCommand(int ACommand)
{
    if (ACommand < 0 || ACommand >= StatisticCommandCount)
        throw EListError(QStringLiteral("Statistic team out of range (%1)").arg(ACommand));
}

// ---- TTLXCustomStatisticParam ---------------------------------------------------

void TTLXCustomStatisticParam::SetAsVariant(const QVariant &AValue)
{
    // An invalid value is ignored, so a parameter cannot be emptied once it holds something.
    if (!AValue.isValid())
        return;
    const int type = AValue.typeId();
    // The first value stored fixes the type for good, and a later value of another type is dropped
    // without an error. For example, an integer parameter that is given the text "5" keeps its old
    // number.
    if (fValueType == -1)
        fValueType = type;
    else if (type != fValueType)
        return;
    // Storing the value already held is not a change: the previous value and both change flags
    // stay as they are.
    if (fCustomValue.isValid() && fCustomValue == AValue)
        return;
    // Just one step of history is kept. After writes of 3, 5 and 9 the value is 9 and the last
    // value is 5.
    fLastCustomValue = fCustomValue;
    fCustomValue = AValue;
    fChangedInParam = true;
    // The flag on the list lets a reader see that something changed without going through the
    // parameters one by one.
    if (fParamList)
        fParamList->SetChangedInParams();
}

void TTLXCustomStatisticParam::SetAsInteger(int AValue)
{
    // Most writes repeat the value held (the kit manager's totals after
    // each hit report): those make and compare no QVariant.
    if (fValueType == QMetaType::Int && fCustomValue.metaType() == QMetaType::fromType<int>()
        && *static_cast<const int *>(fCustomValue.constData()) == AValue)
        return;
    SetAsVariant(AValue);
}

// Booleans are spelled "True" and "False", where QVariant alone would give lower case. AsBoolean
// ignores case, so it reads this text back correctly.
QString TTLXCustomStatisticParam::AsString() const
{
    if (!fCustomValue.isValid())
        return QString();
    if (fValueType == QMetaType::Bool)
        return fCustomValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return fCustomValue.toString();
}

// Converts by the type fixed at the first write. Text that is no whole number, and types not
// handled here, give 0.
int TTLXCustomStatisticParam::AsInteger() const
{
    switch (fValueType) {
    case QMetaType::Int:
        return fCustomValue.toInt();
    case QMetaType::Bool:
        return fCustomValue.toBool() ? 1 : 0;
    case QMetaType::Float: {
        const float f = fCustomValue.toFloat();
        // Converting a float outside the int range is undefined behaviour, so such values give 0.
        // The test is written as a negation so that NaN, which fails both comparisons, is caught
        // as well.
        if (!(f > -2147483648.0f && f < 2147483648.0f))
            return 0;
        // nearbyint follows the current rounding mode, by default to the nearest even number on a
        // tie: 2.5 gives 2 and 3.5 gives 4.
        return int(std::nearbyint(f));
    }
    case QMetaType::QString: {
        bool ok = false;
        const int v = fCustomValue.toString().trimmed().toInt(&ok);
        return ok ? v : 0;
    }
    default:
        return 0;
    }
}

bool TTLXCustomStatisticParam::AsBoolean() const
{
    switch (fValueType) {
    case QMetaType::Bool:
        return fCustomValue.toBool();
    case QMetaType::Int:
        return fCustomValue.toInt() != 0;
    case QMetaType::Float:
        return fCustomValue.toFloat() != 0.0f;
    // Text counts as true when it reads "true" in any case or is a nonzero whole number: " TRUE "
    // and "2" are true, while "0", "1.5" and "yes" are false.
    case QMetaType::QString: {
        const QString s = fCustomValue.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const int v = s.toInt(&ok);
        return ok && v != 0;
    }
    default:
        return false;
    }
}

float TTLXCustomStatisticParam::AsFloat() const
{
    switch (fValueType) {
    case QMetaType::Float:
        return fCustomValue.toFloat();
    case QMetaType::Int:
        // A float holds whole numbers exactly up to 16777216. Larger counts may be rounded:
        // 16777217 comes out as 16777216.
        return float(fCustomValue.toInt());
    case QMetaType::Bool:
        return fCustomValue.toBool() ? 1.0f : 0.0f;
    case QMetaType::QString: {
        bool ok = false;
        const float v = fCustomValue.toString().trimmed().toFloat(&ok);
        return ok ? v : 0.0f;
    }
    default:
        return 0.0f;
    }
}

TTLXCommandType TTLXCustomStatisticParam::AsCommandType() const
{
    // A number outside CtNone..CtGreen becomes CtNone, so the result can be used as a team without
    // a further check.
    const int v = AsInteger();
    return (v >= CtNone && v <= CtGreen) ? TTLXCommandType(v) : CtNone;
}

// Parameters not marked as summed keep their value, which is how a player's name or ID can outlive
// a statistics reset.
void TTLXCustomStatisticParam::ResetValue()
{
    if (HasCalcParam())
        SetAsInteger(0);
}

// Gives the start value and, being the first write, also fixes the type. The literal's C++ type
// therefore matters: 0.0f makes a float, whereas 0.0 would make a double, which AsFloat and the
// other number getters do not handle. A team is stored as a plain int.
void TTLXCustomStatisticParam::InitValueOfKind(TStatisticValueKind AKind)
{
    switch (AKind) {
    case svkInteger:
    case svkTeam:
        SetAsVariant(int(0));
        break;
    case svkBoolean:
        SetAsVariant(false);
        break;
    case svkSingle:
        SetAsVariant(0.0f);
        break;
    case svkText:
        SetAsVariant(QStringLiteral(""));
        break;
    }
}

TTLXPlayerStatisticParam::TTLXPlayerStatisticParam(TTLXPlayerStatisticParamList *AList,
                                                   TTLXPlayerStatisticParamType AType)
    : TTLXCustomStatisticParam(AList)
    , fPlayerStatisticParamList(AList)
    , fStatisticParamType(AType)
{
}

// Reads the table without a range check. The list constructor, which creates the parameters in a
// loop over the valid types, is what keeps the index in range.
void TTLXPlayerStatisticParam::InitValue() { InitValueOfKind(PlayerInfos[fStatisticParamType].Kind); }
bool TTLXPlayerStatisticParam::GetHasCalcParam() const { return PlayerInfos[fStatisticParamType].Summed; }

TTLXCommandStatisticParam::TTLXCommandStatisticParam(TTLXCommandStatisticParamList *AList,
                                                     TTLXCommandStatisticParamType AType)
    : TTLXCustomStatisticParam(AList)
    , fCommandStatisticParamList(AList)
    , fStatisticParamType(AType)
{
}

void TTLXCommandStatisticParam::InitValue() { InitValueOfKind(CommandInfos[fStatisticParamType].Kind); }
bool TTLXCommandStatisticParam::GetHasCalcParam() const { return CommandInfos[fStatisticParamType].Summed; }

// ---- Value lists -----------------------------------------------------------------

void TTLXCustomStatisticParamList::ResetChangedInParams()
{
    // Clears the list's flag and those of its parameters together. Clearing one side alone would
    // leave the two disagreeing about whether anything changed.
    fChangedInParams = false;
    for (int i = 0; i < Count(); ++i)
        GetParam(i).ResetChanged();
}

void TTLXCustomStatisticParamList::ResetValueInParams()
{
    for (int i = 0; i < Count(); ++i)
        GetParam(i).ResetValue();
}

TTLXPlayerStatisticParamList::TTLXPlayerStatisticParamList(int APlayerID)
    : FPlayerID(APlayerID)
{
    CheckStatisticPlayerID(APlayerID);
    // Room for the whole list is set aside first, so adding a parameter does not move those
    // already built.
    fParams.reserve(PlayerStatisticParamCount);
    for (int i = 0; i < PlayerStatisticParamCount; ++i) {
        fParams.emplace_back(this, TTLXPlayerStatisticParamType(i));
        // Must run before any other write to the parameter, because it fixes the value type.
        fParams.back().InitValue();
    }
    fParams[pspPlayerID].SetAsInteger(APlayerID);
    // Filling in the start values has set the change flags. They are cleared so that a new list
    // does not look as if a game had changed it.
    ResetChangedInParams();
}

TTLXCustomStatisticParam &TTLXPlayerStatisticParamList::GetParam(int AIndex)
{
    // The cast itself accepts any number. The range check is in GetPlayerStatisticParam, which
    // throws for a bad index.
    return GetPlayerStatisticParam(TTLXPlayerStatisticParamType(AIndex));
}

TTLXPlayerStatisticParam &TTLXPlayerStatisticParamList::GetPlayerStatisticParam(TTLXPlayerStatisticParamType AType)
{
    if (AType < 0 || AType >= PlayerStatisticParamCount)
        throw EListError::IndexOutOfBounds(AType);
    return fParams[AType];
}

const TTLXPlayerStatisticParam &
TTLXPlayerStatisticParamList::GetPlayerStatisticParam(TTLXPlayerStatisticParamType AType) const
{
    if (AType < 0 || AType >= PlayerStatisticParamCount)
        throw EListError::IndexOutOfBounds(AType);
    return fParams[AType];
}

// The parameters for the opposing players are one run of enumerators in ID order, so ID 3 is found
// at pspShotsNumberInPlayer1 + 2. The run must stay unbroken and in that order. The ID check
// matters because a wrong offset could still land on a valid but unrelated parameter.
TTLXPlayerStatisticParam &TTLXPlayerStatisticParamList::GetShotsNumberInPlayer(int APlayerID)
{
    CheckStatisticPlayerID(APlayerID);
    return fParams[pspShotsNumberInPlayer1 + APlayerID - 1];
}

TTLXPlayerStatisticParam &TTLXPlayerStatisticParamList::GetShotsNumberInPlayerName(int APlayerID)
{
    CheckStatisticPlayerID(APlayerID);
    return fParams[pspShotsNumberInPlayerName1 + APlayerID - 1];
}

TTLXPlayerStatisticParam &TTLXPlayerStatisticParamList::GetShotsNumberFromPlayer(int APlayerID)
{
    CheckStatisticPlayerID(APlayerID);
    return fParams[pspShotsNumberFromPlayer1 + APlayerID - 1];
}

TTLXPlayerStatisticParam &TTLXPlayerStatisticParamList::GetShotsNumberFromPlayerName(int APlayerID)
{
    CheckStatisticPlayerID(APlayerID);
    return fParams[pspShotsNumberFromPlayerName1 + APlayerID - 1];
}

// Adds ACount neighbouring parameters starting at AFirst. The indexes are not checked, so the
// caller must name a run that lies within the list. The sum is built in 64 bits and then wrapped,
// so 2147483647 + 1 gives -2147483648 without undefined overflow.
int TTLXPlayerStatisticParamList::sumOf(TTLXPlayerStatisticParamType AFirst, int ACount) const
{
    qint64 sum = 0;
    for (int i = 0; i < ACount; ++i)
        sum += fParams[AFirst + i].AsInteger();
    return wrap32(sum);
}

// The parameters of the eight numbered devices must follow one another in the enumeration, because
// the sum steps through them by index.
int TTLXPlayerStatisticParamList::GetDravikSymmaPopadInBase() const { return sumOf(pspDravik1_SymmaPopad_In_Base, 8); }
int TTLXPlayerStatisticParamList::GetDravikSymmaPopad() const { return sumOf(pspDravik1_SymmaPopad, 8); }
int TTLXPlayerStatisticParamList::GetQVSymmaZahvatovInControlPoint() const
{
    return sumOf(pspQV1_SymmaZahvatov_In_ControlPoint, 8);
}
int TTLXPlayerStatisticParamList::GetQVSymmaPopadInBase() const { return sumOf(pspQV1_SymmaPopad_In_Base, 8); }
int TTLXPlayerStatisticParamList::GetKTKelmoSymmaZahvatov() const { return sumOf(pspKTKelmo1_SymmaZahvatov, 4); }

int TTLXPlayerStatisticParamList::GetZahvatovKT() const
{
    return wrap32(qint64(GetQVSymmaZahvatovInControlPoint()) + GetKTKelmoSymmaZahvatov());
}

int TTLXPlayerStatisticParamList::GetPopadInBase() const
{
    return wrap32(qint64(GetQVSymmaPopadInBase()) + GetDravikSymmaPopadInBase());
}

// Multiplies each counter by its weight from W and adds the products. Weights may be negative,
// which makes a term a penalty. Nothing is stored, so the same counters give a new score when the
// weights change.
int TTLXPlayerStatisticParamList::GetScore(const TScenariyStatistikaEffectParams &W) const
{
    const std::pair<qint64, int> terms[] = {
        {Int(pspShortNumber), W.balli_nanes_yron},
        {Int(pspShotsInMe), W.balli_polyh_yron},
        {Int(pspVistrelovNumber), W.balli_vistrel},
        {Int(pspPorageniy), W.balli_porageniya},
        {GetDravikSymmaPopadInBase(), W.balli_zaxvat_Dravik},
        {GetDravikSymmaPopad(), W.balli_zaxvat_Dravik},
        {GetQVSymmaZahvatovInControlPoint(), W.balli_popadaniy_Base},
        {GetQVSymmaPopadInBase(), W.balli_popadaniy_Base},
        {GetKTKelmoSymmaZahvatov(), W.balli_zaxvat_KT},
        {Int(pspFragov), W.ScoreOnFrag},
        {Int(pspShotsInPlayerHisTeam), W.ScoreOnShotPlayerMyTeam},
        {Int(pspDeleaveryFlag), W.DeleaveryFlagPoint},
        {Int(pspCaptureFlag), W.CaptureFlagPoint},
        {Int(pspLoseFlag), W.LoseFlagPoint},
    };
    quint32 sum = 0;
    // The product is made in 64 bits, where two 32-bit factors cannot overflow, and the sum wraps
    // in unsigned arithmetic. Negative terms still come out right: 10 * 5 and 3 * -2 add 50 and
    // 4294967290, which wraps to 44.
    for (const auto &[count, weight] : terms)
        sum += quint32(quint64(count * weight));
    return int(sum);
}

float TTLXPlayerStatisticParamList::GetKDR() const
{
    const int frags = Int(pspFragov);
    if (frags == 0)
        return 0.0f;
    // The added 1 lets a player with no defeats have a ratio: 6 frags give 6.0 with none and 2.0
    // with two. It is added in 64 bits so that the largest int does not overflow.
    return float(frags) / float(qint64(Int(pspPorageniy)) + 1);
}

int TTLXPlayerStatisticParamList::GetTochnostParam() const
{
    // The first argument is the total, the second the part of it: hits out of shots fired.
    return percent0to100(Int(pspVistrelovNumber), Int(pspShortNumber));
}

int TTLXPlayerStatisticParamList::GetEffectiovnostParam() const
{
    // Frags as a share of hits, so here the hit count is the total, while in GetTochnostParam it
    // is the part.
    return percent0to100(Int(pspShortNumber), Int(pspFragov));
}

TTLXCommandStatisticParamList::TTLXCommandStatisticParamList(TTLXCommandType ACommandType)
    : fCommandType(ACommandType)
{
    CheckStatisticCommand(ACommandType);
    fParams.reserve(CommandStatisticParamCount);
    for (int i = 0; i < CommandStatisticParamCount; ++i) {
        fParams.emplace_back(this, TTLXCommandStatisticParamType(i));
        fParams.back().InitValue();
    }
    // The list stores its own team number, and storeLoadedCommandValue later keeps a loaded file
    // from replacing it.
    fParams[cspCommand].SetAsCommandType(ACommandType);
    ResetChangedInParams();
}

TTLXCustomStatisticParam &TTLXCommandStatisticParamList::GetParam(int AIndex)
{
    return GetCommandStatisticParam(TTLXCommandStatisticParamType(AIndex));
}

TTLXCommandStatisticParam &TTLXCommandStatisticParamList::GetCommandStatisticParam(TTLXCommandStatisticParamType AType)
{
    if (AType < 0 || AType >= CommandStatisticParamCount)
        throw EListError::IndexOutOfBounds(AType);
    return fParams[AType];
}

const TTLXCommandStatisticParam &
TTLXCommandStatisticParamList::GetCommandStatisticParam(TTLXCommandStatisticParamType AType) const
{
    if (AType < 0 || AType >= CommandStatisticParamCount)
        throw EListError::IndexOutOfBounds(AType);
    return fParams[AType];
}

int TTLXCommandStatisticParamList::GetTotalAccur() const
{
    return percent0to100(Int(cspTotalVistrelovNumber), Int(cspTotalShortNumber));
}

int TTLXCommandStatisticParamList::GetTotalEffect() const
{
    return percent0to100(Int(cspTotalShortNumber), Int(cspTotalFragov));
}

// Adds two separately kept flag counters at the moment of the call, so a caller wanting both from
// the same state must hold the commands lock.
int TTLXCommandStatisticParamList::GetFlagCount() const
{
    return wrap32(qint64(Int(cspDravik_HasNumberOfFlags)) + Int(cspDravik_HasNumberOfFlagsCapture));
}

// ---- TTLXGeneralStatistic --------------------------------------------------------

void TTLXGeneralStatistic::Reset()
{
    FWinnerCommand = CtNone;
    FWinnerCommandWithFlag = CtNone;
    FFirstPlayerWithFrag = -1;
}

void TTLXGeneralStatistic::SetFirstPlayerWithFrag(int APlayerID)
{
    // The first call after a reset wins: after 7 and then 12 the value is still 7. -1 means that
    // nobody has been set yet.
    if (FFirstPlayerWithFrag == -1)
        FFirstPlayerWithFrag = APlayerID;
}

// ---- TTLXStatisticBox -------------------------------------------------------------

TTLXStatisticBox::TTLXStatisticBox(const TStatisticCalcSettings &ASettings, QObject *AParent)
    : QObject(AParent)
    , FCalcSettings(ASettings)
{
    // Hooks the caller left empty get working defaults here, before a derived constructor creates
    // the calculator, so they can be called without a null test.
    if (!FCalcSettings.TickCount)
        FCalcSettings.TickCount = monotonicTickCount;
    // bounded gives 0 up to ARange - 1, so a replacement should keep to the same half-open range.
    if (!FCalcSettings.Random)
        FCalcSettings.Random = [](int ARange) { return int(QRandomGenerator::global()->bounded(ARange)); };
    if (!FCalcSettings.RankCalcType)
        FCalcSettings.RankCalcType = [] { return GetProfileSettingManager()->CalculationRankType(); };
    for (int i = 0; i < StatisticPlayerCount; ++i)
        FPlayers[i] = std::make_unique<TTLXPlayerStatisticParamList>(i + 1);
    for (int i = 0; i < StatisticCommandCount; ++i) {
        // The list is owned by FCommandsStatistic. The general list receives a plain pointer to
        // the same object and sees the same values.
        FCommandsStatistic[i] = std::make_unique<TTLXCommandStatisticParamList>(TTLXCommandType(i));
        FGeneralCommandsStatistic.append(FCommandsStatistic[i].get());
    }
    for (auto &holders : FPlayerRankByPlayers)
        holders = std::make_unique<TIntegerList>();
}

// The derived destructors have normally ended the calculator already, and this call then finds
// nothing to do.
TTLXStatisticBox::~TTLXStatisticBox() { FinishCalcThread(); }

// Called from the derived constructors and not from the base one: during base construction a
// virtual call does not reach the derived GetThreadStatisticCalcClass.
void TTLXStatisticBox::InitStatisticBox()
{
    FThreadStatisticCalc = GetThreadStatisticCalcClass();
    // With StartCalcThread off the calculator still exists but is not started, so
    // FlushStatisticCalc and StartCalcStatistic can reach it.
    if (FCalcSettings.StartCalcThread)
        FThreadStatisticCalc->Start();
}

void TTLXStatisticBox::FinishCalcThread()
{
    // Makes a repeated call harmless, which is needed because both the derived and the base
    // destructor come here.
    if (!FThreadStatisticCalc)
        return;
    FThreadStatisticCalc->Finish();
    FThreadStatisticCalc.reset();
}

void TTLXStatisticBox::PlayersLockWrite() { FPlayersCriticalSection.Enter(); }

// The lock is left before the repaint is requested, so the request does not lengthen the time
// other threads wait. It is sent even if no value changed.
void TTLXStatisticBox::PlayersUnlockWrite()
{
    FPlayersCriticalSection.Leave();
    RequestChanged();
}

// Readers enter the same critical section as writers, so two readers also wait for each other.
// Unlike the write unlock, the read unlock asks for no repaint.
void TTLXStatisticBox::PlayersLockRead() { FPlayersCriticalSection.Enter(); }
void TTLXStatisticBox::PlayersUnlockRead() { FPlayersCriticalSection.Leave(); }

// Changes to team values ask for no repaint of their own.
void TTLXStatisticBox::CommandsLockWrite() { FCommandsCriticalSection.Enter(); }
void TTLXStatisticBox::CommandsUnlockWrite() { FCommandsCriticalSection.Leave(); }
void TTLXStatisticBox::PlayerCategoriesLockReadWrite() { FPlayerCategoriesCriticalSection.Enter(); }
void TTLXStatisticBox::PlayerCategoriesUnlockReadWrite() { FPlayerCategoriesCriticalSection.Leave(); }
void TTLXStatisticBox::GeneralStatisticLockReadWrite() { FGeneralStatisticCriticalSection.Enter(); }
void TTLXStatisticBox::GeneralStatisticUnlockReadWrite() { FGeneralStatisticCriticalSection.Leave(); }

// Returns a reference into the live list and takes no lock. The caller must hold the players lock
// for as long as it uses the reference.
TTLXPlayerStatisticParam &TTLXStatisticBox::GetPlayerStatisticParam(int APlayerID, TTLXPlayerStatisticParamType AType)
{
    return GetPlayerStatisticParamList(APlayerID).GetPlayerStatisticParam(AType);
}

TTLXPlayerStatisticParamList &TTLXStatisticBox::GetPlayerStatisticParamList(int APlayerID)
{
    CheckStatisticPlayerID(APlayerID);
    return *FPlayers[APlayerID - 1];
}

TTLXCommandStatisticParam &TTLXStatisticBox::GetCommandStatisticParam(int ACommand,
                                                                      TTLXCommandStatisticParamType AType)
{
    return GetCommandStatisticParamList(ACommand).GetCommandStatisticParam(AType);
}

TTLXCommandStatisticParamList &TTLXStatisticBox::GetCommandStatisticParamList(int ACommand)
{
    CheckStatisticCommand(ACommand);
    return *FCommandsStatistic[ACommand];
}

TIntegerList &TTLXStatisticBox::GetPlayerRankByPlayers(TTLXStatisticPlayerType AType)
{
    if (AType < 0 || AType >= StatisticPlayerTypeCount)
        throw EListError::IndexOutOfBounds(AType);
    return *FPlayerRankByPlayers[AType];
}

bool TTLXStatisticBox::IsUsedPlayerInStatistic(int APlayerID)
{
    TStatisticPlayersLocker lock(*this);
    return GetPlayerStatisticParam(APlayerID, pspUsed).AsBoolean();
}

void TTLXStatisticBox::AddPlayerToStatistic(int APlayerID)
{
    // Checked before the lock is taken, so a bad ID throws without making other threads wait.
    CheckStatisticPlayerID(APlayerID);
    TStatisticPlayersLocker lock(*this);
    GetPlayerStatisticParam(APlayerID, pspUsed).SetAsBoolean(true);
}

// The player's counters and name stay in the list. Just the used mark and the place are cleared,
// so adding the player again brings the old numbers back unless a reset came between.
void TTLXStatisticBox::RemovePlayerFromStatistic(int APlayerID)
{
    CheckStatisticPlayerID(APlayerID);
    TStatisticPlayersLocker lock(*this);
    GetPlayerStatisticParam(APlayerID, pspUsed).SetAsBoolean(false);
    GetPlayerStatisticParam(APlayerID, pspPlace).SetAsInteger(0);
}

void TTLXStatisticBox::RenamePlayerInStatistic(int APlayerID, const QString &AName)
{
    CheckStatisticPlayerID(APlayerID);
    TStatisticPlayersLocker lock(*this);
    GetPlayerStatisticParam(APlayerID, pspPlayerName).SetAsString(AName);
    // Other players' lists hold copies of the name beside their hit counters. A copy is replaced
    // only where one was already filled in, so empty slots stay empty.
    for (auto &player : FPlayers)
        for (TTLXPlayerStatisticParam *name :
             {&player->GetShotsNumberInPlayerName(APlayerID), &player->GetShotsNumberFromPlayerName(APlayerID)})
            if (!name->AsString().isEmpty())
                name->SetAsString(AName);
}

void TTLXStatisticBox::ResetStatistic()
{
    {
        // Holding all three locks makes the reset one step for other threads: nobody sees cleared
        // players beside old team totals. Code that needs several of these locks must take them in
        // this order, or two threads could block each other.
        TStatisticGeneralLocker general(*this);
        TStatisticPlayersLocker players(*this);
        TStatisticCommandsLocker commands(*this);
        for (auto &player : FPlayers) {
            player->ResetValueInParams();
            // Setting counters to zero marks them as changed, so the flags are cleared afterwards
            // and the zeros do not pass for new game data.
            player->ResetChangedInParams();
        }
        for (auto &command : FCommandsStatistic) {
            command->ResetValueInParams();
            command->ResetChangedInParams();
        }
        FGeneralStatistic.Reset();
        // Raised under the same locks as the clearing, so code that holds one of them sees a count
        // that matches the values.
        ++FResetCount;
    }
    // Sent after the locks are released, so that the view's work does not fall inside them.
    RequestUpdateSort();
}

void TTLXStatisticBox::RemoveStatistic()
{
    // The reset and each removal lock separately, so another thread may see some players removed
    // and others not yet.
    ResetStatistic();
    for (int id = 1; id <= StatisticPlayerCount; ++id)
        RemovePlayerFromStatistic(id);
}

void TTLXStatisticBox::IncrementPlayerStatistic(TTLXStatisticBox &ATarget)
{
    // Adding a box to itself would double its summed values, so the call is ignored.
    if (&ATarget == this)
        return;
    {
        // Both players lists are locked before both teams lists, and the source before the target.
        // This keeps to the players-before-commands order used elsewhere in the box.
        TStatisticPlayersLocker sourcePlayers(*this);
        TStatisticPlayersLocker targetPlayers(ATarget);
        TStatisticCommandsLocker sourceCommands(*this);
        TStatisticCommandsLocker targetCommands(ATarget);
        auto add = [](TTLXCustomStatisticParamList &ASource, TTLXCustomStatisticParamList &ADest) {
            for (int i = 0; i < ASource.Count(); ++i) {
                TTLXCustomStatisticParam &source = ASource.GetParam(i);
                TTLXCustomStatisticParam &dest = ADest.GetParam(i);
                // Summed parameters are added and the others overwritten: a target count of 10 and
                // a source count of 4 give 14, while a parameter not marked as summed simply takes
                // the source's value.
                if (source.HasCalcParam())
                    dest.IncIntegerValue(source.AsInteger());
                else
                    dest.SetAsVariant(source.AsVariant());
            }
        };
        for (int i = 0; i < StatisticPlayerCount; ++i)
            add(*FPlayers[i], *ATarget.FPlayers[i]);
        for (int i = 0; i < StatisticCommandCount; ++i)
            add(*FCommandsStatistic[i], *ATarget.FCommandsStatistic[i]);
    }
    // Runs after the block has released both boxes' locks, so the flush does not begin with them
    // held by this thread.
    ATarget.FlushStatisticCalc();
    ATarget.RequestUpdateSort();
}

// Writes the mark as four little-endian bytes, then the players' values by ID and parameter type,
// then the teams' values in the same way. No names or counts are stored, so adding, removing or
// moving a parameter in the .def files changes the file layout.
bool TTLXStatisticBox::SaveAllToStream(QIODevice &AStream)
{
    // Encoded under the locks, written after them: a slow device holds no
    // lock.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const qint32 mark = qToLittleEndian(StatisticFileMark);
        buffer.write(reinterpret_cast<const char *>(&mark), sizeof mark);
        TStatisticPlayersLocker players(*this);
        TStatisticCommandsLocker commands(*this);
        for (auto &player : FPlayers)
            for (int i = 0; i < PlayerStatisticParamCount; ++i)
                WriteVariantToStream(player->GetParam(i).AsVariant(), buffer);
        for (auto &command : FCommandsStatistic)
            for (int i = 0; i < CommandStatisticParamCount; ++i)
                WriteVariantToStream(command->GetParam(i).AsVariant(), buffer);
    }
    // A random-access device is written from its start, whatever its position. A sequential one
    // cannot seek and takes the bytes where it stands.
    if (!AStream.isSequential() && !AStream.seek(0))
        return false;
    // A short write counts as a failure, not just an error return.
    return AStream.write(bytes) == bytes.size();
}

void TTLXStatisticBox::storeLoadedPlayerValue(int APlayerID, int AIndex, const QVariant &AValue)
{
    // The slot already has its own ID from the constructor. Taking one from the file could make
    // the list and its position disagree.
    if (AIndex == pspPlayerID)
        return;
    TTLXPlayerStatisticParam &param = FPlayers[APlayerID - 1]->GetPlayerStatisticParam(TTLXPlayerStatisticParamType(AIndex));
    if (AIndex == pspCommand && AValue.typeId() == QMetaType::Int) {
        const int team = AValue.toInt();
        // A team number from the file may be out of range, so it is limited before it is stored: a
        // value past CtGreen becomes CtNone.
        param.SetAsInteger(team >= CtNone && team <= CtGreen ? team : CtNone);
        return;
    }
    param.SetAsVariant(AValue);
}

// Values go in through SetAsVariant, so one of the wrong type is dropped and the parameter keeps
// what it held.
void TTLXStatisticBox::storeLoadedCommandValue(int ACommand, int AIndex, const QVariant &AValue)
{
    if (AIndex == cspCommand)
        return;
    FCommandsStatistic[ACommand]->GetParam(AIndex).SetAsVariant(AValue);
}

// Reads the layout SaveAllToStream writes, in the same order. WrongMark and Damaged both return
// before the store is touched.
TStatisticLoadResult TTLXStatisticBox::LoadAllFromStream(QIODevice &AStream)
{
    if (!AStream.isSequential())
        AStream.seek(0);
    qint32 mark = 0;
    // Too few bytes for the mark gives the same result as a different mark, so an empty file is
    // reported as WrongMark.
    if (AStream.read(reinterpret_cast<char *>(&mark), sizeof mark) != sizeof mark
        || qFromLittleEndian(mark) != StatisticFileMark)
        return TStatisticLoadResult::WrongMark;
    // Read whole before anything is replaced: a file that does not load
    // leaves the store as it was.
    std::vector<QVariant> values(size_t(StatisticPlayerCount) * PlayerStatisticParamCount
                                 + size_t(StatisticCommandCount) * CommandStatisticParamCount);
    for (QVariant &value : values)
        if (!ReadVariantFromStream(AStream, value)) {
            GetLogFile()->WriteError(QStringLiteral("Error load statistic"));
            return TStatisticLoadResult::Damaged;
        }
    // Needed although the loaded values follow: SetAsVariant skips invalid values and those of
    // another type, and without the reset old counters would survive in those places.
    ResetStatistic();
    {
        TStatisticPlayersLocker players(*this);
        TStatisticCommandsLocker commands(*this);
        // One iterator runs through both loops, so they must visit values exactly in the order
        // they were read.
        auto next = values.cbegin();
        for (int id = 1; id <= StatisticPlayerCount; ++id)
            for (int i = 0; i < PlayerStatisticParamCount; ++i)
                storeLoadedPlayerValue(id, i, *next++);
        for (int team = 0; team < StatisticCommandCount; ++team)
            for (int i = 0; i < CommandStatisticParamCount; ++i)
                storeLoadedCommandValue(team, i, *next++);
    }
    RequestUpdateSort();
    // Called with the locks released, so an override may take them itself.
    AfterLoad();
    return TStatisticLoadResult::Read;
}

bool TTLXStatisticBox::SaveToFile(const QString &AFileName, QString *AError)
{
    // QSaveFile writes to a temporary file and replaces the real one on commit, so a failed save
    // leaves the previous file in place.
    QSaveFile file(AFileName);
    QString error;
    if (!file.open(QIODevice::WriteOnly))
        error = file.errorString();
    else if (!SaveAllToStream(file)) {
        error = file.errorString();
        file.cancelWriting();
    } else if (!CommitSaveFile(file))
        error = file.errorString();
    // An empty text stands for success. QIODevice supplies "Unknown error" when it has no text of
    // its own, so a failure does not end up looking like success.
    if (error.isEmpty())
        return true;
    // AError may be null, and on success the caller's string is left unchanged.
    if (AError)
        *AError = error;
    return false;
}

// A missing file has its own result and writes no error to the log, so a caller can tell a first
// start from a file that cannot be opened or read.
TStatisticLoadResult TTLXStatisticBox::LoadFromFile(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.exists())
        return TStatisticLoadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        GetLogFile()->WriteError(QStringLiteral("Error load statistic"));
        return TStatisticLoadResult::Damaged;
    }
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadAllFromStream(buffer);
}

// The calculator is absent before InitStatisticBox and after FinishCalcThread. In those states
// this call and its two neighbours do nothing.
void TTLXStatisticBox::StartCalcStatistic()
{
    if (FThreadStatisticCalc)
        FThreadStatisticCalc->Start();
}

void TTLXStatisticBox::StopCalcStatistic()
{
    if (FThreadStatisticCalc)
        FThreadStatisticCalc->Pause();
}

void TTLXStatisticBox::FlushStatisticCalc()
{
    if (FThreadStatisticCalc)
        FThreadStatisticCalc->FlushStatisticCalc();
}

void TTLXStatisticBox::SetStatistikaEffectParams(const TScenariyStatistikaEffectParams &AParams)
{
    TCriticalSectionLocker lock(FEffectParamsCriticalSection);
    FStatistikaEffectParams.Assign(AParams);
}

// Returns a copy made under the lock, so a score calculation can use one consistent set of weights
// while another thread stores new ones.
TScenariyStatistikaEffectParams TTLXStatisticBox::StatistikaEffectParams() const
{
    TScenariyStatistikaEffectParams copy;
    TCriticalSectionLocker lock(FEffectParamsCriticalSection);
    copy.Assign(FStatistikaEffectParams);
    return copy;
}

// Can be called from any thread. The first request sets the flag and schedules one delivery, and
// further ones return at once until it runs, so a hundred writes in a row cause one repaint.
void TTLXStatisticBox::RequestChanged()
{
    if (FChangedRequested.exchange(true))
        return;
    if (QThread::currentThread() == thread())
        AtPassEnd(this, [this] { deliverChanged(); });
    else
        QMetaObject::invokeMethod(this, &TTLXStatisticBox::deliverChanged, Qt::QueuedConnection);
}

// Kept apart from RequestChanged with its own flag, so a pending repaint does not swallow a
// request to sort again.
void TTLXStatisticBox::RequestUpdateSort()
{
    if (FSortRequested.exchange(true))
        return;
    if (QThread::currentThread() == thread())
        AtPassEnd(this, [this] { deliverUpdateSort(); });
    else
        QMetaObject::invokeMethod(this, &TTLXStatisticBox::deliverUpdateSort, Qt::QueuedConnection);
}

void TTLXStatisticBox::deliverChanged()
{
    // Cleared first: a change made while the view repaints asks again.
    FChangedRequested = false;
    if (FView)
        FView->StatisticChanged();
}

void TTLXStatisticBox::deliverUpdateSort()
{
    // The flag must go down before the view is called, or a request made during sorting would be
    // lost.
    FSortRequested = false;
    if (FView)
        FView->StatisticUpdateSort();
}

// ---- TTLXCurrStatisticBox / TTLXAllStatisticBox --------------------------------------

TTLXCurrStatisticBox::TTLXCurrStatisticBox(const TStatisticCalcSettings &ASettings, QObject *AParent)
    : TTLXStatisticBox(ASettings, AParent)
{
    InitStatisticBox();
}

// The calculator was given a reference to this object, so it must end while the derived part still
// exists. The base destructor would be too late for that.
TTLXCurrStatisticBox::~TTLXCurrStatisticBox() { FinishCalcThread(); }

std::unique_ptr<TThreadStatisticCalcCustom> TTLXCurrStatisticBox::GetThreadStatisticCalcClass()
{
    return std::make_unique<TThreadCurrStatisticCalc>(*this);
}

TTLXAllStatisticBox::TTLXAllStatisticBox(const TStatisticCalcSettings &ASettings, QObject *AParent)
    : TTLXStatisticBox(ASettings, AParent)
{
    InitStatisticBox();
}

TTLXAllStatisticBox::~TTLXAllStatisticBox() { FinishCalcThread(); }

std::unique_ptr<TThreadStatisticCalcCustom> TTLXAllStatisticBox::GetThreadStatisticCalcClass()
{
    return std::make_unique<TThreadAllStatisticCalc>(*this);
}

// Loaded values did not come through play, so the calculator is flushed right after a load.
void TTLXAllStatisticBox::AfterLoad() { FlushStatisticCalc(); }

// Also overwrites the saved file, so the removed statistics do not come back at the next load. If
// saving fails, the error is logged and the values in memory stay removed.
void TTLXAllStatisticBox::RemoveStatistic()
{
    TTLXStatisticBox::RemoveStatistic();
    QString error;
    if (!AllStatisticSaveToFile(&error))
        GetLogFile()->WriteError(QStringLiteral("Save ") + AllStatisticFileName + QStringLiteral(": ") + error);
}

bool TTLXAllStatisticBox::AllStatisticSaveToFile(QString *AError)
{
    // Pauses the calculator before the values are encoded. Nothing in this method starts it again,
    // so a caller that needs further calculation must call StartCalcStatistic.
    StopCalcStatistic();
    return SaveToFile(GetExeDir() + AllStatisticFileName, AError);
}

} // namespace tlx
