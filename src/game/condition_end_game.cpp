/*
 * Holds the conditions that can end a game, from their stored settings to the test that picks a
 * winner. TConditionEndGameList builds one condition per type, gives each its defaults, and passes
 * copying, loading and saving on to them; each derived condition runs the base step first and then
 * handles its own fields. A test, IsExecute, reads live state from the statistics box, the device
 * adaptors and the running scenario, and when it is met it goes through DeclareWiner, which stores
 * the winning team, logs a line and plays a sound. The list then reports the stored winner through
 * LastWinerCommand. The tests do not look at the Enabled switch themselves.
 */
#include "game/condition_end_game.h"

#include "foundation/exception.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/additional_device_params.h"
#include "game/control_statistic_box.h"
#include "game/dravik_adaptor.h"
#include "game/engine_play_station.h"
#include "game/ktkelmo_adaptor.h"
#include "game/main_form_services.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"
#include "game/tagger_commands.h"

#include <array>

namespace tlx {

namespace {

// Indexed by the ordinal of TConditionEndGameType, so the order here must follow the enum. The
// texts also become part of ini section names: a changed spelling would leave settings in existing
// files unread.
const std::array<const char *, ConditionEndGameTypeCount> SectionSuffixes = {
    "ZahvatKT",    "PopadanijInDravik", "OnePlayer",      "OneCommand",  "ScoresMax",
    "BaseDestroy", "BombDetonation",    "BombDeactivate", "CaptureFlag"};

// Shared by loading and saving in the base class, so that both use the same key.
const QString EnabledKey = QStringLiteral("Enabled");

// Looked up on each call, so a text is in the language active at that moment. Neither pointer is
// checked: the language manager and an active language must exist before a condition gets its
// defaults, which already happens while a list is being constructed.
TCustomLang *Lang() { return GetManagerLanguage()->ActiveLang(); }

// Source is the condition of the same index in another list, so of the
// same type; anything else copies only the switch.
template <class C>
const C *Same(const TConditionEndGameCustom &ASource)
{
    // The pointer form of the cast gives null for another type, where the reference form would
    // throw; callers test for null before copying their own fields.
    return dynamic_cast<const C *>(&ASource);
}

} // namespace

// An ordinal outside the table gives an empty string instead of reading past the array.
QString ConditionEndGameSectionSuffix(TConditionEndGameType AType)
{
    const int i = int(AType);
    return i >= 0 && i < ConditionEndGameTypeCount ? QString::fromLatin1(SectionSuffixes[i]) : QString();
}

// ---- TConditionEndGameCustom ----------------------------------------------------

TConditionEndGameCustom::TConditionEndGameCustom(TConditionEndGameType AConditionEndGameType, const char *AClassName)
    : fConditionEndGameType(AConditionEndGameType)
    , fConditionName(QStringLiteral("Condition not name: ") + QString::fromLatin1(AClassName))
{
}

// Derived classes call this first and then set their own fields and name. It leaves the stored
// winner and the name as they are.
void TConditionEndGameCustom::SetDefaultParams() { fEnabled = false; }

// Copies the switch alone: type, name and winner stay those of the target.
void TConditionEndGameCustom::Assing(const TConditionEndGameCustom &Source) { fEnabled = Source.fEnabled; }

// A missing key or section switches the condition off, whatever its state was before loading.
void TConditionEndGameCustom::LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection)
{
    fEnabled = AIniFile.ReadBool(ASection + SectionIni(), EnabledKey, false);
}

// Opens the section, writes the switch and leaves the section open, so that a derived SaveToIni
// can add its own keys after it. The keys written next carry no section name and depend on this
// having run first.
void TConditionEndGameCustom::BeginSave(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    AIniFile.BeginSection(ASection + SectionIni());
    AIniFile.WriteBool(EnabledKey, fEnabled);
}

// Enough for the conditions that have nothing but the switch; those with fields of their own
// override it and call BeginSave directly, since calling this one would close the section before
// their keys are written.
void TConditionEndGameCustom::SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    BeginSave(AIniFile, ASection);
    AIniFile.EndSection();
}

// ---- Capture of control points ---------------------------------------------------

TConditionEndGame_ZahvatKT::TConditionEndGame_ZahvatKT()
    : TConditionEndGameCustom(cegZahvatKT, "TConditionEndGame_ZahvatKT")
{
}

// The name set here replaces the placeholder from the constructor, in the language active now; a
// later change of language does not alter it until the defaults are set again.
void TConditionEndGame_ZahvatKT::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionZahvatKT_DiscriptionText);
    CountZahvat = 1;
    // In minutes: the test multiplies it by 60 to compare with hold times. The starting values 10
    // and 50 differ from the 1 that LoadFromIni gives for a missing key.
    TimeZahvat = 10;
    ScoresZahvat = 50;
    CountZahvatEnabled = false;
    TimeZahvatEnabled = false;
    ScoresZahvatEnabled = false;
}

// The base step runs for any source, while the fields are copied only from a condition of this
// same class. The winner of the source is not taken over.
void TConditionEndGame_ZahvatKT::Assing(const TConditionEndGameCustom &Source)
{
    TConditionEndGameCustom::Assing(Source);
    if (const auto *s = Same<TConditionEndGame_ZahvatKT>(Source)) {
        CountZahvat = s->CountZahvat;
        TimeZahvat = s->TimeZahvat;
        ScoresZahvat = s->ScoresZahvat;
        CountZahvatEnabled = s->CountZahvatEnabled;
        TimeZahvatEnabled = s->TimeZahvatEnabled;
        ScoresZahvatEnabled = s->ScoresZahvatEnabled;
    }
}

// Each missing key gets the fallback given here and not the value the field had, so loading from a
// file without this section leaves 1, 1, 1 and all three switches off.
void TConditionEndGame_ZahvatKT::LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection)
{
    TConditionEndGameCustom::LoadFromIni(AIniFile, ASection);
    const QString section = ASection + SectionIni();
    CountZahvat = AIniFile.ReadInteger(section, QStringLiteral("CountZahvat"), 1);
    TimeZahvat = AIniFile.ReadInteger(section, QStringLiteral("TimeZahvat"), 1);
    ScoresZahvat = AIniFile.ReadInteger(section, QStringLiteral("ScoresZahvat"), 1);
    CountZahvatEnabled = AIniFile.ReadBool(section, QStringLiteral("CountZahvatEnabled"), false);
    TimeZahvatEnabled = AIniFile.ReadBool(section, QStringLiteral("TimeZahvatEnabled"), false);
    ScoresZahvatEnabled = AIniFile.ReadBool(section, QStringLiteral("ScoresZahvatEnabled"), false);
}

// Key names must stay equal to those in LoadFromIni; a key that differs would silently load as its
// fallback.
void TConditionEndGame_ZahvatKT::SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    BeginSave(AIniFile, ASection);
    AIniFile.WriteInteger(QStringLiteral("CountZahvat"), CountZahvat);
    AIniFile.WriteInteger(QStringLiteral("TimeZahvat"), TimeZahvat);
    AIniFile.WriteInteger(QStringLiteral("ScoresZahvat"), ScoresZahvat);
    AIniFile.WriteBool(QStringLiteral("CountZahvatEnabled"), CountZahvatEnabled);
    AIniFile.WriteBool(QStringLiteral("TimeZahvatEnabled"), TimeZahvatEnabled);
    AIniFile.WriteBool(QStringLiteral("ScoresZahvatEnabled"), ScoresZahvatEnabled);
    AIniFile.EndSection();
}

// ---- Hits on the multi-function devices ---------------------------------------------

TConditionEndGame_PopadanijInDravik::TConditionEndGame_PopadanijInDravik()
    : TConditionEndGameCustom(cegPopadanijInDravik, "TConditionEndGame_PopadanijInDravik")
{
}

// One hit is the smallest count that can end the game, because the test treats 0 as switched off.
void TConditionEndGame_PopadanijInDravik::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionPopadanijInDravik_DiscriptionText);
    SumPopadanijInDravik = 1;
}

void TConditionEndGame_PopadanijInDravik::Assing(const TConditionEndGameCustom &Source)
{
    TConditionEndGameCustom::Assing(Source);
    if (const auto *s = Same<TConditionEndGame_PopadanijInDravik>(Source))
        SumPopadanijInDravik = s->SumPopadanijInDravik;
}

void TConditionEndGame_PopadanijInDravik::LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection)
{
    TConditionEndGameCustom::LoadFromIni(AIniFile, ASection);
    SumPopadanijInDravik = AIniFile.ReadInteger(ASection + SectionIni(), QStringLiteral("SumPopadanijInDravik"), 1);
}

void TConditionEndGame_PopadanijInDravik::SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    BeginSave(AIniFile, ASection);
    AIniFile.WriteInteger(QStringLiteral("SumPopadanijInDravik"), SumPopadanijInDravik);
    AIniFile.EndSection();
}

// ---- The switch-only conditions -------------------------------------------------------

TConditionEndGame_OnePlayer::TConditionEndGame_OnePlayer()
    : TConditionEndGameCustom(cegOnePlayer, "TConditionEndGame_OnePlayer")
{
}

// Only the name is added to the base defaults; copying, loading and saving are handled by the base
// class because there is no field besides the switch.
void TConditionEndGame_OnePlayer::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionOnePlayer_DiscriptionText);
}

TConditionEndGame_OneCommand::TConditionEndGame_OneCommand()
    : TConditionEndGameCustom(cegOneCommand, "TConditionEndGame_OneCommand")
{
}

void TConditionEndGame_OneCommand::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionOneCommand_DiscriptionText);
}

TConditionEndGame_BaseDestroy::TConditionEndGame_BaseDestroy()
    : TConditionEndGameCustom(cegBaseDestroy, "TConditionEndGame_BaseDestroy")
{
}

void TConditionEndGame_BaseDestroy::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionBaseDestroy_DiscriptionText);
}

TConditionEndGame_BombDetonation::TConditionEndGame_BombDetonation()
    : TConditionEndGameCustom(cegBombDetonation, "TConditionEndGame_BombDetonation")
{
}

void TConditionEndGame_BombDetonation::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionBombeDetonation_ConditionBaseDestroyText);
}

TConditionEndGame_BombDeactivate::TConditionEndGame_BombDeactivate()
    : TConditionEndGameCustom(cegBombDeactivate, "TConditionEndGame_BombDeactivate")
{
}

void TConditionEndGame_BombDeactivate::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionBombeDeactivate_ConditionBaseDestroyText);
}

// ---- Score ------------------------------------------------------------------------------

TConditionEndGame_ScoresMax::TConditionEndGame_ScoresMax()
    : TConditionEndGameCustom(cegScoresMax, "TConditionEndGame_ScoresMax")
{
}

// Both limits start at 1 with their switches off, so switching one on without editing its limit
// ends the game at the first point scored.
void TConditionEndGame_ScoresMax::SetDefaultParams()
{
    TConditionEndGameCustom::SetDefaultParams();
    SetConditionName(Lang()->ConditionScoreMax_DiscriptionText);
    ScoresPlayer = 1;
    ScoresCommand = 1;
    ScoresPlayerEnabled = false;
    ScoresCommandEnabled = false;
}

void TConditionEndGame_ScoresMax::Assing(const TConditionEndGameCustom &Source)
{
    TConditionEndGameCustom::Assing(Source);
    if (const auto *s = Same<TConditionEndGame_ScoresMax>(Source)) {
        ScoresPlayer = s->ScoresPlayer;
        ScoresCommand = s->ScoresCommand;
        ScoresPlayerEnabled = s->ScoresPlayerEnabled;
        ScoresCommandEnabled = s->ScoresCommandEnabled;
    }
}

// The player and the team limit are independent: each has its own number and switch, and a file
// may hold either, both or neither.
void TConditionEndGame_ScoresMax::LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection)
{
    TConditionEndGameCustom::LoadFromIni(AIniFile, ASection);
    const QString section = ASection + SectionIni();
    ScoresPlayer = AIniFile.ReadInteger(section, QStringLiteral("ScoresPlayer"), 1);
    ScoresCommand = AIniFile.ReadInteger(section, QStringLiteral("ScoresCommand"), 1);
    ScoresPlayerEnabled = AIniFile.ReadBool(section, QStringLiteral("ScoresPlayerEnabled"), false);
    ScoresCommandEnabled = AIniFile.ReadBool(section, QStringLiteral("ScoresCommandEnabled"), false);
}

void TConditionEndGame_ScoresMax::SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    BeginSave(AIniFile, ASection);
    AIniFile.WriteInteger(QStringLiteral("ScoresPlayer"), ScoresPlayer);
    AIniFile.WriteInteger(QStringLiteral("ScoresCommand"), ScoresCommand);
    AIniFile.WriteBool(QStringLiteral("ScoresPlayerEnabled"), ScoresPlayerEnabled);
    AIniFile.WriteBool(QStringLiteral("ScoresCommandEnabled"), ScoresCommandEnabled);
    AIniFile.EndSection();
}

// ---- Flags --------------------------------------------------------------------------------

TConditionEndGame_CaptureFlag::TConditionEndGame_CaptureFlag()
    : TConditionEndGameCustom(cegCaptureFlag, "TConditionEndGame_CaptureFlag")
{
}

void TConditionEndGame_CaptureFlag::SetDefaultParams()
{
    // The name stays the one the constructor gave.
    TConditionEndGameCustom::SetDefaultParams();
    AllFlagCapture = false;
    BringNeedFlagCount = false;
    MaxFlagsForRound = false;
    // Defaults give 0 here, while a file without the key loads 1.
    FlagCount = 0;
}

void TConditionEndGame_CaptureFlag::Assing(const TConditionEndGameCustom &Source)
{
    TConditionEndGameCustom::Assing(Source);
    if (const auto *s = Same<TConditionEndGame_CaptureFlag>(Source)) {
        AllFlagCapture = s->AllFlagCapture;
        BringNeedFlagCount = s->BringNeedFlagCount;
        MaxFlagsForRound = s->MaxFlagsForRound;
        FlagCount = s->FlagCount;
    }
}

void TConditionEndGame_CaptureFlag::LoadFromIni(const TMemIniFileLoad &AIniFile, const QString &ASection)
{
    TConditionEndGameCustom::LoadFromIni(AIniFile, ASection);
    const QString section = ASection + SectionIni();
    // The three switches are stored under keys with the ending "Enabled", which the field names
    // lack. SaveToIni uses the same longer keys, so renaming a field must not change them.
    AllFlagCapture = AIniFile.ReadBool(section, QStringLiteral("AllFlagCaptureEnabled"), false);
    BringNeedFlagCount = AIniFile.ReadBool(section, QStringLiteral("BringNeedFlagCountEnabled"), false);
    MaxFlagsForRound = AIniFile.ReadBool(section, QStringLiteral("MaxFlagsForRoundEnabled"), false);
    FlagCount = AIniFile.ReadInteger(section, QStringLiteral("FlagCount"), 1);
}

void TConditionEndGame_CaptureFlag::SaveToIni(TMemIniFileSave &AIniFile, const QString &ASection) const
{
    BeginSave(AIniFile, ASection);
    AIniFile.WriteBool(QStringLiteral("AllFlagCaptureEnabled"), AllFlagCapture);
    AIniFile.WriteBool(QStringLiteral("BringNeedFlagCountEnabled"), BringNeedFlagCount);
    AIniFile.WriteBool(QStringLiteral("MaxFlagsForRoundEnabled"), MaxFlagsForRound);
    AIniFile.WriteInteger(QStringLiteral("FlagCount"), FlagCount);
    // The next section follows at once: existing files are laid out so.
}

// ---- TConditionEndGameList ------------------------------------------------------------------

TConditionEndGameList::TConditionEndGameList()
{
    // Types are created in ordinal order, so the position in the list equals the ordinal of the
    // type. Assign relies on this to pair conditions of the same type.
    fList.reserve(ConditionEndGameTypeCount);
    for (int t = 0; t < ConditionEndGameTypeCount; ++t)
        fList.push_back(CreateCondition(TConditionEndGameType(t)));
}

TConditionEndGameList::~TConditionEndGameList() = default;

// Gives ownership to the caller. The result is not null for any value passed in, and its defaults
// are already set, so the language manager has to be available.
std::unique_ptr<TConditionEndGameCustom> TConditionEndGameList::CreateCondition(TConditionEndGameType AType)
{
    std::unique_ptr<TConditionEndGameCustom> c;
    switch (AType) {
    case cegZahvatKT: c = std::make_unique<TConditionEndGame_ZahvatKT>(); break;
    case cegPopadanijInDravik: c = std::make_unique<TConditionEndGame_PopadanijInDravik>(); break;
    case cegOnePlayer: c = std::make_unique<TConditionEndGame_OnePlayer>(); break;
    case cegOneCommand: c = std::make_unique<TConditionEndGame_OneCommand>(); break;
    case cegScoresMax: c = std::make_unique<TConditionEndGame_ScoresMax>(); break;
    case cegBaseDestroy: c = std::make_unique<TConditionEndGame_BaseDestroy>(); break;
    case cegBombDetonation: c = std::make_unique<TConditionEndGame_BombDetonation>(); break;
    case cegBombDeactivate: c = std::make_unique<TConditionEndGame_BombDeactivate>(); break;
    case cegCaptureFlag: c = std::make_unique<TConditionEndGame_CaptureFlag>(); break;
    }
    // A type without a class of its own still gets a plain base condition. This keeps a null
    // pointer out of the list, whose loops call through each entry unchecked, and keeps positions
    // equal to ordinals.
    if (!c)
        c = std::make_unique<TConditionEndGameCustom>(AType);
    // Set after construction, so that each condition's own defaults run.
    c->SetDefaultParams();
    return c;
}

// The list keeps ownership; the pointer is valid as long as the list lives. An index outside the
// list raises EListError, unlike the search by type, which returns null.
TConditionEndGameCustom *TConditionEndGameList::GetConditionsByIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= int(fList.size()))
        throw EListError::IndexOutOfBounds(AIndex);
    return fList[AIndex].get();
}

// Searches by the type stored in each condition and not by position. Null means no condition has
// that type, so the caller must check before using the result.
TConditionEndGameCustom *TConditionEndGameList::GetConditionsByName(TConditionEndGameType AType) const
{
    for (const auto &c : fList)
        if (c->ConditionEndGameType() == AType)
            return c.get();
    return nullptr;
}

// Goes through the whole list without stopping, so the last condition in list order that has a
// team decides, not the one declared last in time. With red stored at position 2 and blue at
// position 6 the result is blue. A condition declared with CtNone leaves an earlier team standing.
TTLXCommandType TConditionEndGameList::LastWinerCommand() const
{
    TTLXCommandType result = CtNone;
    for (const auto &c : fList)
        if (c->WinerCommand() != CtNone)
            result = c->WinerCommand();
    return result;
}

void TConditionEndGameList::ResetData()
{
    for (const auto &c : fList)
        c->ResetData();
}

// Pairs by position and stops at the end of the shorter list. Both lists are built in the same
// order, so each pair has the same class and the fields are copied along with the switch.
void TConditionEndGameList::Assign(const TConditionEndGameList &Source)
{
    for (size_t i = 0; i < fList.size() && i < Source.fList.size(); ++i)
        fList[i]->Assing(*Source.fList[i]);
}

// All conditions get the same prefix; the section of each one differs by what its SectionIni()
// adds.
void TConditionEndGameList::LoadFromFile(const TMemIniFileLoad &AIniFile)
{
    for (const auto &c : fList)
        c->LoadFromIni(AIniFile, SectionPrefix);
}

// Sections are written in list order, which fixes their order in the file.
void TConditionEndGameList::SaveToFile(TMemIniFileSave &AIniFile) const
{
    for (const auto &c : fList)
        c->SaveToIni(AIniFile, SectionPrefix);
}

// ---- The tests ------------------------------------------------------------------
// They read what is kept elsewhere: the current game's statistics (team
// values under the team lock: the calculation thread writes them), the
// device adaptors and the running scenario. Without a store, managers or
// scenario a test simply finds less.

namespace {

constexpr std::uint8_t WinnerSound = 35;

// Null without a main form or when the form has no box; every test that uses the box checks for
// that first.
TTLXCurrStatisticBox *Box()
{
    IMainForm *form = MainForm();
    return form ? form->CurrGameStatisticBox() : nullptr;
}

// The raw pointer does not keep the scenario alive. Use it within one test and do not store it.
const TScenariy *RunningScenariy()
{
    IMainForm *form = MainForm();
    TTLXScene *scene = form ? form->Scene() : nullptr;
    return scene ? scene->Scenariy().get() : nullptr;
}

// The caller must hold a TStatisticCommandsLocker on the box, because the calculation thread
// writes these values. The same holds for TeamUsed.
int TeamValue(TTLXCurrStatisticBox &ABox, int ATeam, TTLXCommandStatisticParamType AType)
{
    return ABox.GetCommandStatisticParam(ATeam, AType).AsInteger();
}

bool TeamUsed(TTLXCurrStatisticBox &ABox, int ATeam)
{
    return ABox.GetCommandStatisticParam(ATeam, cspUsed).AsBoolean();
}

// Kept state survives from an earlier game: only a device that is online
// and that the running scenario uses (its kind switched on, its number in
// the kind's set) may end this one.
bool QVInGame(const TQVAdaptor &A, const TScenariy *S)
{
    return A.Online() && S && S->ScenariyQVActive() && S->GetScenariyQVActive(A.DeviceID());
}

bool DravikInGame(const TDravikAdaptor &A, const TScenariy *S)
{
    return A.Online() && S && S->ScenariyDravikActive() && S->GetScenariyDravikActive(A.DeviceID());
}

// Unlike the two checks above it does not ask whether the device is online; the loop over the
// control points has already skipped those that are offline.
bool KTKelmoUsed(const TKTKelmoAdaptor &A, const TScenariy *S)
{
    return S && S->ScenariyKTKelmoActive() && S->GetScenariyKTKelmoActive(A.DeviceID());
}

// The four team values of a report in colour order.
std::array<int, 4> Colours(const TTimeHoldByTeamMessage &M)
{
    // The position in the array is the colour number later passed to TeamColorToCommandType, so
    // red, blue, yellow, green must stay in this order in all three overloads. A swap would credit
    // the win to the wrong team.
    return {M.GetHoldTimeRedTeam(), M.GetHoldTimeBlueTeam(), M.GetHoldTimeYelowTeam(), M.GetHoldTimeGreenTeam()};
}

std::array<int, 4> Colours(const TRemainTimeToWinMessage &M)
{
    return {M.GetRemainTimeRedTeam(), M.GetRemainTimeBlueTeam(), M.GetRemainTimeYellowTeam(),
            M.GetRemainTimeGreenTeam()};
}

std::array<int, 4> Colours(const TCaptureRateInPercentMessage &M)
{
    return {M.GetCapturePercentRedTeam(), M.GetCapturePercentBlueTeam(), M.GetCapturePercentYellowTeam(),
            M.GetCapturePercentGreenTeam()};
}

// a / b to the nearest integer, a half to the even neighbour; b > 0.
int DivRoundHalfEven(qint64 a, qint64 b)
{
    // The quotient is cut off first, then twice the remainder is compared with b to find the
    // nearer neighbour without fractions. 5 / 2 gives 2 with an exact half and stays at the even
    // 2; 7 / 2 gives 3 with an exact half and goes up to 4. This works for a from 0 up; a negative
    // a is only cut toward 0.
    qint64 q = a / b;
    const qint64 r2 = (a % b) * 2;
    if (r2 > b || (r2 == b && (q % 2) != 0))
        ++q;
    return int(q);
}

// The team of the kit with that number; none for a number that names no kit.
TTLXCommandType KitTeam(int AKit)
{
    // Device reports may carry a number outside the kit range, so it is checked before the lookup.
    if (AKit < 1 || AKit > MaxPlayerId)
        return CtNone;
    TManagerTagersClass *kits = GetManagerTagers();
    const TTLXTagerComplect *kit = kits ? kits->GetTagerComplect(AKit) : nullptr;
    return kit ? kit->CommandType() : CtNone;
}

} // namespace

// The winner is stored first, so it is kept even without a main form or event log. Nothing here
// remembers an earlier declaration: each IsExecute call while the condition still holds stores,
// logs and asks for the sound again.
void TConditionEndGameCustom::DeclareWiner(TTLXCommandType ACommand, const QString &ALine)
{
    SetWinerCommand(ACommand);
    if (IMainForm *form = MainForm())
        if (IEventLog *log = form->TLXGameEventListBox())
            log->AddEvent(Lang()->ConditionEndGame_Condition_Worked + u' ' + ALine);
    SendPlaySoundToTeam(ACommand, WinnerSound);
}

// Four stages run in a fixed order and the first one met ends the test, so at most one team is
// declared per call. Within a stage the lowest team or colour number wins when several have
// reached the limit.
bool TConditionEndGame_ZahvatKT::IsExecute()
{
    if (!CountZahvatEnabled && !TimeZahvatEnabled && !ScoresZahvatEnabled)
        return false;
    TTLXCurrStatisticBox *box = Box();
    TCustomLang *lang = Lang();
    // Returns true at all times so that a stage can write "return declare(...)". It also counts
    // the win in the team statistics, except for CtNone. Stage 1 calls it with the team lock
    // already held, so the lock is taken a second time on the same thread and has to allow that.
    const auto declare = [&](TTLXCommandType ATeam, const QString &ADetail) {
        DeclareWiner(ATeam, lang->ConditionZahvatKT_DiscriptionText + QStringLiteral(" (") + ADetail + u')');
        if (box && ATeam != CtNone) {
            TStatisticCommandsLocker lock(*box);
            box->GetCommandStatisticParam(ATeam, cspKTKelmo_CountWinTeam).IncIntegerValue(1);
        }
        return true;
    };
    const QString holdLine = lang->Event_Text_hold + u' ' + QString::number(TimeZahvat) + u' ' + lang->Event_Text_min;
    // The limit is set in minutes and the devices are compared in seconds: 10 minutes become 600.
    const int holdSeconds = TimeZahvat * 60;

    // 1. Captures counted by the statistics.
    if (CountZahvatEnabled && box) {
        TStatisticCommandsLocker lock(*box);
        for (int team = CtNone; team <= CtGreen; ++team)
            if (TeamUsed(*box, team) && TeamValue(*box, team, cspTotalZahvatKT) >= CountZahvat)
                return declare(TTLXCommandType(team), lang->Event_Text_capture + u' ' + QString::number(CountZahvat)
                                                          + u' ' + lang->Event_Text_count);
    }

    const TScenariy *scenariy = RunningScenariy();
    IMainForm *form = MainForm();

    // 2. Game stations in control-point mode; their hold times also add up
    // for stage 4, as the unsigned 16-bit sums the devices use.
    std::array<quint16, 4> sums{};
    // The stations are read even when the time limit is off, because stage 4 needs their sums.
    if (TManagerQV *stations = form ? form->ManagerQV() : nullptr) {
        for (int i = 0; i < stations->Count(); ++i) {
            const TQVAdaptor &station = *stations->GetItems(i);
            // A station outside the game or in another mode adds nothing to the sums and cannot
            // win by time.
            if (!QVInGame(station, scenariy) || station.Get_GameStatusDevMessage->GetMode() != qvmControlPointMode)
                continue;
            const std::array<int, 4> held = Colours(*station.Get_TimeHoldByTeamMessage);
            // The time limit must be reached on a single station. With a limit of 600 seconds, two
            // stations held for 400 seconds each do not meet it, although they add 800 to the sum
            // for stage 4.
            if (TimeZahvatEnabled)
                for (int c = 0; c < 4; ++c)
                    if (held[c] >= holdSeconds)
                        return declare(TeamColorToCommandType(c), holdLine);
            // Cutting the sum to 16 bits makes it wrap: 40000 + 30000 is stored as 70000 - 65536 =
            // 4464. A score limit above 65535 can therefore not be reached.
            for (int c = 0; c < 4; ++c)
                sums[c] = quint16(sums[c] + held[c]);
        }
    }

    // 3. Control points, by their state since their last start.
    TManagerKTKelmo *points = form ? form->ManagerKTKelmo() : nullptr;
    // The capture times that the reports are measured against come from the scenario, so without
    // one this stage is skipped.
    if (TimeZahvatEnabled && points && scenariy) {
        for (int i = 0; i < points->Count(); ++i) {
            const TKTKelmoAdaptor &point = *points->GetItems(i);
            if (!point.Online())
                continue;
            // A point without settings in this scenario has no capture time to measure against and
            // is passed over.
            const TKTKelmoParams *params = scenariy->KTKelmoParamsList().GetKTKelmoByID(point.DeviceID());
            if (!params)
                continue;
            // Starts as all false for each point, so a mode that is not handled, or a case left
            // early by break, declares nobody.
            std::array<bool, 4> met{};
            switch (point.Last_GameStatusDevMessage->GetMode()) {
            case ktkmTrojnojZahvat: {
                // The reported value is treated as time left, so the time held is the total minus
                // the value. With a capture time of 15 minutes the total is 901; a report of 301
                // gives 600 and meets a limit of 10 minutes. Without the extra 1 it would give 599
                // and miss it.
                const int total = params->SettingsThreePersonMessage->GetCaptureTime() * 60 + 1;
                const std::array<int, 4> held = Colours(*point.Last_TimeHoldByTeamMessage);
                // A value of 0 is left out on purpose of the comparison: subtracted from the total
                // it would look like the full capture time and declare a team at once.
                for (int c = 0; c < 4; ++c)
                    met[c] = held[c] != 0 && total - held[c] >= holdSeconds;
                break;
            }
            case ktkmZahvatNaVremja: {
                if (!KTKelmoUsed(point, scenariy))
                    break;
                // Same countdown as in the case above, taken from the remaining-time report and
                // the time-capture settings.
                const int total = params->SettingsTimeCaptureMessage->GetCaptureTime() * 60 + 1;
                const std::array<int, 4> remain = Colours(*point.Last_RemainTimeToWinMessage);
                for (int c = 0; c < 4; ++c)
                    met[c] = remain[c] != 0 && total - remain[c] >= holdSeconds;
                break;
            }
            case ktkmPeretjagivanieKanata: {
                const int minutes = params->SettingsTugOfWarMessage->GetCaptureTime();
                // Without a capture time there is no threshold: never met.
                if (!KTKelmoUsed(point, scenariy) || minutes <= 0)
                    break;
                // Turns the hold time into a share of the capture time, as this mode reports
                // percent. 10 minutes of 15 give 60000 / 900 = 66.67, so the threshold is 67. The
                // 64-bit operands keep the multiplication by 100 from overflowing.
                const int threshold = DivRoundHalfEven(qint64(holdSeconds) * 100, qint64(minutes) * 60);
                const std::array<int, 4> percent = Colours(*point.Last_CaptureRateInPercentMessage);
                for (int c = 0; c < 4; ++c) {
                    // A result of 0 counts as no capture and is not compared, so a threshold that
                    // rounds to 0 cannot be met by a team without a share.
                    const int p = GetPercentInRange(percent[c], 50, 100);
                    met[c] = p != 0 && p >= threshold;
                }
                break;
            }
            default:
                break;
            }
            // Checked after each point, so the first point in the manager's order with a team over
            // the limit decides.
            for (int c = 0; c < 4; ++c)
                if (met[c])
                    return declare(TeamColorToCommandType(c), holdLine);
        }
    }

    // 4. Hold times summed over the stations.
    if (ScoresZahvatEnabled)
        for (int c = 0; c < 4; ++c)
            if (sums[c] >= ScoresZahvat)
                return declare(TeamColorToCommandType(c), lang->Event_Text_dial + u' ' + QString::number(ScoresZahvat)
                                                              + u' ' + lang->Event_Text_scoreCP);
    return false;
}

// Compares the hits of each used team with the limit; the first team in number order that reaches
// it wins, even if a later one has more.
bool TConditionEndGame_PopadanijInDravik::IsExecute()
{
    TTLXCurrStatisticBox *box = Box();
    // Every used team has at least 0 hits, so a limit of 0 would be met at once; it turns the test
    // off instead.
    if (SumPopadanijInDravik == 0 || !box)
        return false;
    TCustomLang *lang = Lang();
    // Held through the whole loop, so that all teams are compared on values from the same moment.
    TStatisticCommandsLocker lock(*box);
    for (int team = CtNone; team <= CtGreen; ++team)
        if (TeamUsed(*box, team) && TeamValue(*box, team, cspTotalPopadanijInDravik) >= SumPopadanijInDravik) {
            DeclareWiner(TTLXCommandType(team), lang->ConditionPopadanijInDravik_DiscriptionText
                                                    + QStringLiteral(" (") + lang->Event_Text_get_there + u' '
                                                    + QString::number(SumPopadanijInDravik) + u' '
                                                    + lang->Event_Text_count + u')');
            return true;
        }
    return false;
}

// Adds up the players still in the game over all used teams and is met when exactly one is left.
// With counts 0, 1, 0 the sum is 1 and the second team wins; with 1, 1, 0 the sum is 2 and the
// game goes on. A sum of 0 does not meet it either.
bool TConditionEndGame_OnePlayer::IsExecute()
{
    TTLXCurrStatisticBox *box = Box();
    if (!box)
        return false;
    TStatisticCommandsLocker lock(*box);
    int sum = 0;
    int last = CtNone;
    for (int team = CtNone; team <= CtGreen; ++team) {
        if (!TeamUsed(*box, team))
            continue;
        const int players = TeamValue(*box, team, cspTotalPlayersInGame);
        sum += players;
        // May be set by several teams on the way, but it is used only when the sum is 1, and then
        // just one team can have set it.
        if (players == 1)
            last = team;
    }
    if (sum != 1)
        return false;
    DeclareWiner(TTLXCommandType(last), Lang()->ConditionOnePlayer_DiscriptionText);
    return true;
}

// Counts teams that still have players, not the players: counts of 0, 5, 0 meet it, 1, 1, 0 do
// not. If only one team has players from the start, the first call already meets it. When no team
// has any, nobody is declared.
bool TConditionEndGame_OneCommand::IsExecute()
{
    TTLXCurrStatisticBox *box = Box();
    if (!box)
        return false;
    TStatisticCommandsLocker lock(*box);
    int count = 0;
    int left = CtNone;
    for (int team = CtNone; team <= CtGreen; ++team)
        if (TeamUsed(*box, team) && TeamValue(*box, team, cspTotalPlayersInGame) != 0) {
            ++count;
            left = team;
        }
    if (count != 1)
        return false;
    DeclareWiner(TTLXCommandType(left), Lang()->ConditionOneCommand_DiscriptionText);
    return true;
}

// Teams are taken in number order, and within a team the best single player is checked before the
// team total. A team that reaches its total therefore comes before a later team whose player has
// reached the player limit.
bool TConditionEndGame_ScoresMax::IsExecute()
{
    TTLXCurrStatisticBox *box = Box();
    if ((!ScoresPlayerEnabled && !ScoresCommandEnabled) || !box)
        return false;
    TCustomLang *lang = Lang();
    // Ends with an open bracket; each branch below adds the limit that was reached and closes it.
    const QString name = lang->ConditionScoreMax_DiscriptionText + QStringLiteral(" (");
    TStatisticCommandsLocker lock(*box);
    for (int team = CtNone; team <= CtGreen; ++team) {
        if (!TeamUsed(*box, team))
            continue;
        if (ScoresPlayerEnabled && TeamValue(*box, team, cspMaxScoreOnePlayer) >= ScoresPlayer) {
            DeclareWiner(TTLXCommandType(team), name + lang->Event_Text_player_dial + u' '
                                                    + QString::number(ScoresPlayer) + u' ' + lang->Event_Text_score
                                                    + u')');
            return true;
        }
        if (ScoresCommandEnabled && TeamValue(*box, team, cspTotalScore) >= ScoresCommand) {
            DeclareWiner(TTLXCommandType(team), name + lang->Event_Text_command_dial + u' '
                                                    + QString::number(ScoresCommand) + u' ' + lang->Event_Text_score
                                                    + u')');
            return true;
        }
    }
    return false;
}

// Reads the devices' own reports, so it needs neither the statistics box nor its lock. The winner
// is the team colour the device reports, not one worked out here.
bool TConditionEndGame_BaseDestroy::IsExecute()
{
    IMainForm *form = MainForm();
    if (!form)
        return false;
    const TScenariy *scenariy = RunningScenariy();
    const QString line = Lang()->ConditionBaseDestroy_DiscriptionText;
    bool found = false;
    if (TManagerQV *stations = form->ManagerQV())
        for (int i = 0; i < stations->Count(); ++i) {
            const TQVAdaptor &a = *stations->GetItems(i);
            if (QVInGame(a, scenariy) && a.Get_GameStatusDevMessage->GetMode() == qvmBaseMode
                && a.Get_GameStatusDevMessage->GetCrashedInMode()) {
                DeclareWiner(TeamColorToCommandType(a.Get_WinTeamColorMessage->GetWinTeam()), line);
                found = true;
                // Leaves the station loop only; the second kind of device is still examined. If
                // both kinds report a destroyed base, DeclareWiner runs twice and the team from
                // the second loop stays stored.
                break;
            }
        }
    if (TManagerDravik *devices = form->ManagerDravik())
        for (int i = 0; i < devices->Count(); ++i) {
            const TDravikAdaptor &a = *devices->GetItems(i);
            if (DravikInGame(a, scenariy) && a.Get_GameStatusDevMessage->GetMode() == utmBasa
                && a.Get_GameStatusDevMessage->GetCrashedInMode()) {
                DeclareWiner(TeamColorToCommandType(a.Get_WinTeamColorMessage->GetWinTeam()), line);
                found = true;
                break;
            }
        }
    return found;
}

namespace {

// The first station in bomb mode whose bomb reached AStatus since its last
// start; its bomb settings' team of AColour; CtNone and false for none.
template <class F>
bool FindBomb(int AStatus, F AColour, TTLXCommandType &AWinner)
{
    // Both bomb conditions share this search and differ in the status they wait for and in the
    // colour AColour picks from the settings. AWinner is written only when true is returned.
    IMainForm *form = MainForm();
    TManagerQV *stations = form ? form->ManagerQV() : nullptr;
    const TScenariy *scenariy = RunningScenariy();
    if (!stations || !scenariy)
        return false;
    for (int i = 0; i < stations->Count(); ++i) {
        const TQVAdaptor &a = *stations->GetItems(i);
        if (!QVInGame(a, scenariy) || a.Get_GameStatusDevMessage->GetMode() != qvmBombMode
            || a.Last_BombStatusMessage->GetBombStatus() != AStatus)
            continue;
        // The winning colour comes from the scenario's settings for this station, not from its
        // report. A station without settings is skipped and the search goes on with the next.
        const TQVParams *params = scenariy->QVParamsList().GetQVByID(a.DeviceID());
        if (!params)
            continue;
        AWinner = TeamColorToCommandType(AColour(*params->SettingsBombeModeMessage));
        return true;
    }
    return false;
}

} // namespace

bool TConditionEndGame_BombDetonation::IsExecute()
{
    TTLXCommandType winner = CtNone;
    // Status 1 goes with the settings' activating team; the deactivation test uses status 2 with
    // the deactivating team. Each status must stay paired with its colour, or the win goes to the
    // other side.
    if (!FindBomb(1, [](const TSettingsBombModeMessage &M) { return M.GetActivateTeamColor(); }, winner))
        return false;
    DeclareWiner(winner, u'"' + Lang()->ConditionBombeDetonation_DiscriptionText + u'"');
    return true;
}

bool TConditionEndGame_BombDeactivate::IsExecute()
{
    TTLXCommandType winner = CtNone;
    if (!FindBomb(2, [](const TSettingsBombModeMessage &M) { return M.GetDeactivateTeamColor(); }, winner))
        return false;
    DeclareWiner(winner, u'"' + Lang()->ConditionBombeDeactivate_DiscriptionText + u'"');
    return true;
}

// Two separate ways to win, each with its own switch. The delivered flags are checked first, so
// when both are met in one call the team with enough flags is declared and the devices are not
// looked at.
bool TConditionEndGame_CaptureFlag::IsExecute()
{
    TCustomLang *lang = Lang();
    TTLXCurrStatisticBox *box = Box();
    if (BringNeedFlagCount && box) {
        TStatisticCommandsLocker lock(*box);
        for (int team = CtNone; team <= CtGreen; ++team)
            if (TeamUsed(*box, team) && TeamValue(*box, team, cspDravik_HasNumberOfFlags) >= FlagCount) {
                DeclareWiner(TTLXCommandType(team), lang->ConditionFlagCapture_BringNeedFlagCount
                                                        + QStringLiteral(" (") + lang->Event_Text_Deliver + u' '
                                                        + QString::number(FlagCount) + u' ' + lang->Event_Text_Flag
                                                        + u')');
                return true;
            }
    }
    if (AllFlagCapture) {
        IMainForm *form = MainForm();
        TManagerDravik *devices = form ? form->ManagerDravik() : nullptr;
        const TScenariy *scenariy = RunningScenariy();
        // Leaving here loses nothing, because the flag count test above has already run and no
        // other test follows.
        if (!devices || !scenariy)
            return false;
        for (int i = 0; i < devices->Count(); ++i) {
            const TDravikAdaptor &a = *devices->GetItems(i);
            if (!DravikInGame(a, scenariy) || a.Get_GameStatusDevMessage->GetMode() != utmFlag)
                continue;
            const TDravikParams *params = scenariy->DravikParamsList().GetDravikByID(a.DeviceID());
            // The last flag must have been taken by a kit that exists.
            const int kit = a.Get_FlagTakenReceivedMessage->GetIdTag();
            // The device must hold at least the number of flags its settings ask for. With 3 flags
            // set and 3 reached, kit 12 as the last taker gives the win to that kit's team; a kit
            // number of 0 makes the loop pass over the device.
            if (!params || a.HasFlagsDravik() < params->SettingsFlagModeMessage->GetFlagsCount() || kit < 1
                || kit > MaxPlayerId)
                continue;
            // KitTeam gives CtNone when the kit cannot be found. The condition then still counts
            // as met, but LastWinerCommand sees no team from it.
            DeclareWiner(KitTeam(kit), lang->ConditionFlagCapture_AllFlagCapture);
            return true;
        }
    }
    return false;
}

} // namespace tlx
