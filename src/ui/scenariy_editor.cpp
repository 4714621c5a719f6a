/*
 * Moves a scenario into a plain record of editor values and back, checks such a record, and
 * describes a scenario as lines of text. ScenariyToValues fills the record, ValidateScenariy names
 * the first rule it breaks, and ValuesToScenariy writes it out without validating, so the check
 * has to be called before it. The two mappings mirror each other: teams go by their place in
 * EditorTeams, weights by ScoreWeightFields and conditions by list index, so a change to one
 * direction needs the same change in the other.
 */
#include "ui/scenariy_editor.h"

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"

#include <QFileInfo>

#include <algorithm>

namespace tlx {

// Member pointers let both mappings copy the weights in one loop. The position here is the index
// in Weights, for example Weights[7] is ScoreOnFrag. Moving an entry gives each shifted number to
// a different weight without any compile error.
const std::array<int TScenariyStatistikaEffectParams::*, ScoreWeightCount> ScoreWeightFields = {
    &TScenariyStatistikaEffectParams::balli_nanes_yron,
    &TScenariyStatistikaEffectParams::balli_polyh_yron,
    &TScenariyStatistikaEffectParams::balli_vistrel,
    &TScenariyStatistikaEffectParams::balli_porageniya,
    &TScenariyStatistikaEffectParams::balli_zaxvat_KT,
    &TScenariyStatistikaEffectParams::balli_zaxvat_Dravik,
    &TScenariyStatistikaEffectParams::balli_popadaniy_Base,
    &TScenariyStatistikaEffectParams::ScoreOnFrag,
    &TScenariyStatistikaEffectParams::ScoreOnShotPlayerMyTeam,
    &TScenariyStatistikaEffectParams::DeleaveryFlagPoint,
    &TScenariyStatistikaEffectParams::CaptureFlagPoint,
    &TScenariyStatistikaEffectParams::LoseFlagPoint,
};

// ---- Conditions -------------------------------------------------------------------

TConditionValues ConditionToValues(const TConditionEndGameCustom &ACondition)
{
    // Options start as false and Values as 0, so a type without a branch below returns just its
    // Type and Enabled.
    TConditionValues v;
    v.Type = ACondition.ConditionEndGameType();
    v.Enabled = ACondition.Enabled();
    // For this type, option i and value i belong together: Options[1] switches the limit held in
    // Values[1].
    if (auto *c = dynamic_cast<const TConditionEndGame_ZahvatKT *>(&ACondition)) {
        v.Options = {c->CountZahvatEnabled, c->TimeZahvatEnabled, c->ScoresZahvatEnabled};
        v.Values = {c->CountZahvat, c->TimeZahvat, c->ScoresZahvat};
    } else if (auto *c = dynamic_cast<const TConditionEndGame_PopadanijInDravik *>(&ACondition)) {
        v.Values[0] = c->SumPopadanijInDravik;
    } else if (auto *c = dynamic_cast<const TConditionEndGame_ScoresMax *>(&ACondition)) {
        // This type has two options, so the third slot is filled with false and 0.
        v.Options = {c->ScoresPlayerEnabled, c->ScoresCommandEnabled, false};
        v.Values = {c->ScoresPlayer, c->ScoresCommand, 0};
    } else if (auto *c = dynamic_cast<const TConditionEndGame_CaptureFlag *>(&ACondition)) {
        // Options and values do not pair by index here: FlagCount sits in Values[0], while the
        // option that goes with a flag count is Options[1].
        v.Options = {c->AllFlagCapture, c->BringNeedFlagCount, c->MaxFlagsForRound};
        v.Values[0] = c->FlagCount;
    }
    return v;
}

void ValuesToCondition(const TConditionValues &AValues, TConditionEndGameCustom &ACondition)
{
    ACondition.SetEnabled(AValues.Enabled);
    // The record and the condition are matched by list index alone, so their types can differ.
    // This test keeps the numbers of one type from being written into the fields of another.
    if (ACondition.ConditionEndGameType() != AValues.Type)
        return;
    if (auto *c = dynamic_cast<TConditionEndGame_ZahvatKT *>(&ACondition)) {
        c->CountZahvatEnabled = AValues.Options[0];
        c->TimeZahvatEnabled = AValues.Options[1];
        c->ScoresZahvatEnabled = AValues.Options[2];
        c->CountZahvat = AValues.Values[0];
        c->TimeZahvat = AValues.Values[1];
        c->ScoresZahvat = AValues.Values[2];
    } else if (auto *c = dynamic_cast<TConditionEndGame_PopadanijInDravik *>(&ACondition)) {
        c->SumPopadanijInDravik = AValues.Values[0];
    } else if (auto *c = dynamic_cast<TConditionEndGame_ScoresMax *>(&ACondition)) {
        c->ScoresPlayerEnabled = AValues.Options[0];
        c->ScoresCommandEnabled = AValues.Options[1];
        c->ScoresPlayer = AValues.Values[0];
        c->ScoresCommand = AValues.Values[1];
    } else if (auto *c = dynamic_cast<TConditionEndGame_CaptureFlag *>(&ACondition)) {
        c->AllFlagCapture = AValues.Options[0];
        c->BringNeedFlagCount = AValues.Options[1];
        c->MaxFlagsForRound = AValues.Options[2];
        c->FlagCount = AValues.Values[0];
    }
}

bool ValidateConditionValues(const TConditionValues &AValues)
{
    // The switch names each of the nine types and has no default, so a compiler that checks enum
    // switches can point out a newly added type. Such a type fails at the end until it gets a
    // case.
    switch (AValues.Type) {
    case cegZahvatKT:
    case cegCaptureFlag:
        // Only the options are looked at, not the numbers: a switched-on condition with Options
        // {false, true, false} passes even when Values[1] is 0.
        return !AValues.Enabled || AValues.Options[0] || AValues.Options[1] || AValues.Options[2];
    case cegScoresMax:
        // The third option is left out because this type does not use it; ConditionToValues sets
        // it to false.
        return !AValues.Enabled || AValues.Options[0] || AValues.Options[1];
    case cegPopadanijInDravik:
    case cegOnePlayer:
    case cegOneCommand:
    case cegBaseDestroy:
    case cegBombDetonation:
    case cegBombDeactivate:
        return true;
    }
    return false;
}

// ---- Scenario ---------------------------------------------------------------------

TScenariyEditorValues ScenariyToValues(const TScenariy &AScenariy)
{
    TScenariyEditorValues v;
    // Makes ValidateScenariy skip its test for an existing file, which a scenario already saved
    // under its name would fail.
    v.IsNew = false;
    v.Name = AScenariy.ScenariyName();
    for (int i = 0; i < 4; ++i) {
        v.Teams[i] = AScenariy.GetCommandActive(EditorTeams[i]);
        v.VampirTeams[i] = AScenariy.GetScenariyHasCommandVampir(EditorTeams[i]);
        v.ZombiTeams[i] = AScenariy.GetScenariyHasCommandZombi(EditorTeams[i]);
    }
    // Listed by hand in the order of EditorTeams: red, blue, yellow, green. ValuesToScenariy uses
    // the same positions.
    v.TeamNames = {AScenariy.CommandRedName(), AScenariy.CommandBlueName(), AScenariy.CommandYellowName(),
                   AScenariy.CommandGreenName()};
    v.Time = AScenariy.ScenariyTime();
    v.ComplectSetting = AScenariy.ScenariyTypeComplectSetting();
    v.DrugOgon = AScenariy.ScenariyDrugOgon();
    v.Vampir = AScenariy.CanScenariyVampir();
    v.Zombi = AScenariy.CanScenariyZombi();
    v.KTKelmoActive = AScenariy.ScenariyKTKelmoActive();
    v.QVActive = AScenariy.ScenariyQVActive();
    v.DravikActive = AScenariy.ScenariyDravikActive();
    // Device numbers start at 1 and array indexes at 0, so device 4 is KTKelmo[3]. The same shift
    // applies to the other two kinds.
    for (int n = 1; n <= KTKelmoDeviceCount; ++n)
        v.KTKelmo[n - 1] = AScenariy.GetScenariyKTKelmoActive(n);
    for (int n = 1; n <= QVDeviceCount; ++n)
        v.QV[n - 1] = AScenariy.GetScenariyQVActive(n);
    for (int n = 1; n <= DravikDeviceCount; ++n)
        v.Dravik[n - 1] = AScenariy.GetScenariyDravikActive(n);
    const TScenariyStatistikaEffectParams &weights = AScenariy.ScenariyStatistikaEffectParams();
    for (int i = 0; i < ScoreWeightCount; ++i)
        v.Weights[i] = weights.*ScoreWeightFields[i];
    const TConditionEndGameList &conditions = AScenariy.ConditionEndGameList();
    // Adds one entry per condition, disabled ones too, so that an entry's index stays that of its
    // condition when the values are written back.
    for (int i = 0; i < conditions.ConditionsCount(); ++i)
        v.Conditions.append(ConditionToValues(*conditions.GetConditionsByIndex(i)));
    return v;
}

void ValuesToScenariy(const TScenariyEditorValues &AValues, TScenariy &AScenariy)
{
    AScenariy.SetScenariyName(AValues.Name);
    for (int i = 0; i < 4; ++i)
        AScenariy.SetCommandActive(EditorTeams[i], AValues.Teams[i]);
    AScenariy.SetCommandRedName(AValues.TeamNames[0]);
    AScenariy.SetCommandBlueName(AValues.TeamNames[1]);
    AScenariy.SetCommandYellowName(AValues.TeamNames[2]);
    AScenariy.SetCommandGreenName(AValues.TeamNames[3]);
    // A time of 0 is written as 1, and 300 as 254. AValues itself stays as it was, so the caller's
    // record can then differ from the scenario.
    AScenariy.SetScenariyTime(std::clamp(AValues.Time, ScenariyTimeMin, ScenariyTimeMax));
    // An empty optional must not be dereferenced; skipping the call leaves the scenario's present
    // setting alone.
    if (AValues.ComplectSetting)
        AScenariy.SetScenariyTypeComplectSetting(*AValues.ComplectSetting);

    AScenariy.SetScenariyDrugOgon(AValues.DrugOgon);
    AScenariy.SetCanScenariyVampir(AValues.Vampir);
    AScenariy.SetCanScenariyZombi(AValues.Zombi);
    // The scenario takes these teams as one set per mode, so the ticks are gathered first. They
    // are written even when Vampir or Zombi is false, which keeps the choice of teams for when the
    // mode is switched on again.
    TTLXCommandTypeSet vampir;
    TTLXCommandTypeSet zombi;
    for (int i = 0; i < 4; ++i) {
        if (AValues.VampirTeams[i])
            vampir.Include(EditorTeams[i]);
        if (AValues.ZombiTeams[i])
            zombi.Include(EditorTeams[i]);
    }
    AScenariy.SetCommandAsVampir(vampir);
    AScenariy.SetCommandAsZombi(zombi);

    // The form with one argument sets the switch of a whole device kind, the form with a number
    // sets a single device. Device ticks are written even when their kind is switched off.
    AScenariy.SetScenariyKTKelmoActive(AValues.KTKelmoActive);
    AScenariy.SetScenariyQVActive(AValues.QVActive);
    AScenariy.SetScenariyDravikActive(AValues.DravikActive);
    for (int n = 1; n <= KTKelmoDeviceCount; ++n)
        AScenariy.SetScenariyKTKelmoActive(n, AValues.KTKelmo[n - 1]);
    for (int n = 1; n <= QVDeviceCount; ++n)
        AScenariy.SetScenariyQVActive(n, AValues.QV[n - 1]);
    for (int n = 1; n <= DravikDeviceCount; ++n)
        AScenariy.SetScenariyDravikActive(n, AValues.Dravik[n - 1]);

    // Taken by reference, so the loop changes the scenario's own weights. A weight of -150 is
    // stored as -100.
    TScenariyStatistikaEffectParams &weights = AScenariy.ScenariyStatistikaEffectParams();
    for (int i = 0; i < ScoreWeightCount; ++i)
        weights.*ScoreWeightFields[i] = std::clamp(AValues.Weights[i], ScoreWeightMin, ScoreWeightMax);

    // The conditions of the scenario written, whichever scenario the
    // frames were showing.
    TConditionEndGameList &conditions = AScenariy.ConditionEndGameList();
    // Conditions are neither added nor removed. With 3 records and 5 conditions, the first 3 are
    // written and the last 2 stay as they are; surplus records are ignored.
    const int count = std::min(int(AValues.Conditions.size()), conditions.ConditionsCount());
    for (int i = 0; i < count; ++i)
        ValuesToCondition(AValues.Conditions.at(i), *conditions.GetConditionsByIndex(i));
}

// ---- Validation -------------------------------------------------------------------

bool IsValidScenariyName(const QString &AName)
{
    // The control category also covers tab and line break. An empty name passes here, since it has
    // no character to reject; ValidateScenariy catches it with a rule of its own.
    static const QString forbidden = QStringLiteral("\"*./:<>?\\|");
    return std::none_of(AName.begin(), AName.end(),
                        [](QChar c) { return forbidden.contains(c) || c.category() == QChar::Other_Control; });
}

namespace {

// Leaves ConditionIndex at its default of -1; the condition rule sets it afterwards.
TScenariyValidation Failed(TScenariyRule ARule, TScenariyEditorPage APage, const char *AWarning, const char *AFocus,
                           const QString &AMessage)
{
    TScenariyValidation r;
    r.Rule = ARule;
    r.Page = APage;
    r.Warning = QString::fromLatin1(AWarning);
    r.Focus = QString::fromLatin1(AFocus);
    r.Message = AMessage;
    return r;
}

// The size is a template parameter because the team and device arrays differ in length (4 or 8).
template <std::size_t N>
bool AnyOf(const std::array<bool, N> &AItems)
{
    return std::any_of(AItems.begin(), AItems.end(), [](bool b) { return b; });
}

} // namespace

// Stops at the first failure, so a rule can count on those above it having passed. Moving a rule
// also changes which message the user sees first.
TScenariyValidation ValidateScenariy(const TScenariyEditorValues &AValues)
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    // Trimmed for the test only: a name of blanks fails, while blanks around other text stay in
    // the name.
    if (AValues.Name.trimmed().isEmpty())
        return Failed(srNameEmpty, sepGeneral, "imgScenariyNameWarning", "edtScenariyName",
                      lang->ScenariyEditor_MsgVvediteScenariyName);
    if (!IsValidScenariyName(AValues.Name))
        return Failed(srNameSymbols, sepGeneral, "imgScenariyNameWarning", "edtScenariyName",
                      lang->ScenariyEditor_MsgInScenariyNameUnacSymbols);
    if (AValues.IsNew) {
        const QString file = TScenariyManager::PrepareScenaroyFileName(AValues.Name);
        const QFileInfo info(file);
        // QFileInfo::exists follows symbolic links and answers false for a link whose target is
        // gone, so isSymLink is asked as well to treat that name as taken. An empty file name is
        // refused under the same rule.
        if (file.isEmpty() || info.exists() || info.isSymLink())
            return Failed(srNameFileExists, sepGeneral, "imgScenariyNameWarning", "edtScenariyName",
                          lang->ScenariyEditor_MsgScenariyFileExists);
    }
    if (!AnyOf(AValues.Teams))
        return Failed(srNoTeam, sepGeneral, "imgScenariyCommandsWarning", "cbxRed",
                      lang->ScenariyEditor_MsgViberiteHotabiOdnuCommandu);
    // A team that is not taking part may have a blank name. The focus goes to cbxRed whichever
    // team fails.
    for (int i = 0; i < 4; ++i)
        if (AValues.Teams[i] && AValues.TeamNames[i].trimmed().isEmpty())
            return Failed(srTeamWithoutName, sepGeneral, "imgScenariyCommandsWarning", "cbxRed",
                          lang->ScenariyEditor_MsgVvediteImjaVibrannimCommandam);
    // Exactly two teams must be active: 1, 3 or 4 fail, and 0 was already refused above. No
    // control gets the focus.
    if (AValues.Zombi && std::count(AValues.Teams.begin(), AValues.Teams.end(), true) != 2)
        return Failed(srZombiTwoTeams, sepGeneral, "imgScenariyCommandsWarning", "",
                      lang->ScenariyEditor_MsgViberiteOnlyTwoCommandForZombiMode);
    // A device kind that is switched off passes whatever its ticks are; one that is switched on
    // needs at least one device. The next two rules work the same way.
    if (AValues.KTKelmoActive && !AnyOf(AValues.KTKelmo))
        return Failed(srNoKTKelmo, sepDevices, "imgScenariyKTKelmoWarning", "cbxKtsActive",
                      lang->ScenariyEditor_MsgViberiteHotabiOdnuKTs);
    if (AValues.QVActive && !AnyOf(AValues.QV))
        return Failed(srNoQV, sepDevices, "imgScenariyQVWarning", "cbxQVActive",
                      lang->ScenariyEditor_MsgViberiteHotabiOdnuQV);
    if (AValues.DravikActive && !AnyOf(AValues.Dravik))
        return Failed(srNoDravik, sepDevices, "imgScenariyDravikWarning", "cbxDravikActive",
                      lang->ScenariyEditor_MsgViberiteHotabiOdnuUT);
    for (int i = 0; i < AValues.Conditions.size(); ++i)
        if (!ValidateConditionValues(AValues.Conditions.at(i))) {
            TScenariyValidation r = Failed(srConditionOption, sepConditions, "", "",
                                           lang->ScenariyEditor_MsgNotCheckedInActiveCondition);
            // Tells the caller which frame to mark. If conditions 0 and 1 pass and 2 fails, the
            // index is 2, and later conditions are not tested.
            r.ConditionIndex = i;
            return r;
        }
    // The default result has Rule srNone, so Passed() is true.
    return {};
}

// ---- Texts ------------------------------------------------------------------------

QString GetCommandCaption(TTLXCommandType ACommandType)
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    switch (ACommandType) {
    case CtRed: return lang->Config_F2krsn;
    case CtBlue: return lang->Config_F2sine;
    case CtYellow: return lang->Config_F2glti;
    case CtGreen: return lang->Config_F2zln;
    default: return lang->ScenariyEditor_SmallNoAlliance;
    }
}

namespace {

// Walks EditorTeams rather than the set, so the names come out in the editor's order. With no team
// in the set, the result is the language's word for "no" instead of an empty string.
QString TeamList(TTLXCommandTypeSet ATeams)
{
    QStringList names;
    for (TTLXCommandType team : EditorTeams)
        if (ATeams.Contains(team))
            names << GetCommandCaption(team);
    return names.isEmpty() ? GetManagerLanguage()->ActiveLang()->ScenariyEditor_SmallNoAlliance
                           : names.join(QStringLiteral(", "));
}

// AActive is called with device numbers from 1 to ACount. With the caption "X" and devices 1 and 3
// active, the result is "X 1, X 3". If none is active the string is empty, unlike in TeamList.
template <class TActive>
QString DeviceList(const QString &ACaption, int ACount, TActive AActive)
{
    QStringList items;
    for (int n = 1; n <= ACount; ++n)
        if (AActive(n))
            items << ACaption + u' ' + QString::number(n);
    return items.join(QStringLiteral(", "));
}

} // namespace

void FillScenariyDescription(const TScenariy &AScenariy, QStringList &ALines)
{
    // The texts are copied into ALines in the language active at this moment; after a change of
    // language the description has to be filled again.
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    const QString yes = lang->ScenariyEditor_SmallYesAlliance;
    const QString no = lang->ScenariyEditor_SmallNoAlliance;
    ALines.clear();
    ALines << lang->ScenariyEditor_ScenariyTimeCaption + QStringLiteral(": ") + QString::number(AScenariy.ScenariyTime())
                  + u' ' + lang->ScenariyEditor_ScenariyTimerCaption;
    // The number of lines depends on the mode: 4 outside AptTulex, and 7 to 9 within it, since
    // each of the two team rows appears only while its game mode is on. Callers cannot rely on a
    // fixed row index.
    if (GetAppSettingManager()->AppType() == AptTulex) {
        ALines << lang->ScenariyEditor_ScenariyDrugOgonCaption + QStringLiteral(": ")
                      + (AScenariy.ScenariyDrugOgon() ? yes : no);
        ALines << lang->ScenariyGame_VampireMode + u' ' + (AScenariy.CanScenariyVampir() ? yes : no);
        if (AScenariy.CanScenariyVampir())
            ALines << lang->ScenariyGame_CommandsInVampireMode + u' ' + TeamList(AScenariy.CommandAsVampir());
        ALines << lang->ScenariyGame_ZombiMode + u' ' + (AScenariy.CanScenariyZombi() ? yes : no);
        if (AScenariy.CanScenariyZombi())
            ALines << lang->ScenariyGame_CommandsInZombiMode + u' ' + TeamList(AScenariy.CommandAsZombi());
    }
    const QString kts = lang->ScenariyEditor_ScenariyKTsCaption;
    const QString qv = lang->ScenariyEditor_ScenariyQVCaption;
    const QString yt = lang->ScenariyEditor_ScenariyYTCaption;
    // The caption serves twice, as the row's heading and before each number, giving for example
    // "X: X 1, X 3". The kind's own switch decides first: when it is off the row says "no", even
    // if single devices are still marked active.
    ALines << kts + QStringLiteral(": ")
                  + (AScenariy.ScenariyKTKelmoActive()
                         ? DeviceList(kts, KTKelmoDeviceCount, [&](int n) { return AScenariy.GetScenariyKTKelmoActive(n); })
                         : no);
    ALines << qv + QStringLiteral(": ")
                  + (AScenariy.ScenariyQVActive()
                         ? DeviceList(qv, QVDeviceCount, [&](int n) { return AScenariy.GetScenariyQVActive(n); })
                         : no);
    ALines << yt + QStringLiteral(": ")
                  + (AScenariy.ScenariyDravikActive()
                         ? DeviceList(yt, DravikDeviceCount, [&](int n) { return AScenariy.GetScenariyDravikActive(n); })
                         : no);
}

} // namespace tlx
