#pragma once
// What the scenario editor checks and writes, without its window: the plain
// record of the values its controls hold, the rules a scenario must pass
// before it is saved (answered as the first failing rule with the page and
// the control to show), the record <-> scenario mappings, and the summary
// of a scenario that the main window shows. The window mirrors the record;
// the rules and mappings live here so that they are tested headless.
// GUI thread only (the texts come from the active language).

#include "foundation/types.h"
#include "game/condition_end_game.h"
#include "game/scenariy_manager.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tlx {

inline constexpr int ScenariyNameMaxLength = 30;
inline constexpr int CommandNameMaxLength = 20;
inline constexpr int ScenariyTimeMin = 1;
inline constexpr int ScenariyTimeMax = 254;
inline constexpr int ScoreWeightMin = -100;
inline constexpr int ScoreWeightMax = 100;
inline constexpr int ScoreWeightCount = 12;
inline constexpr int KTKelmoDeviceCount = 4;
inline constexpr int QVDeviceCount = 8;
inline constexpr int DravikDeviceCount = 8;

// The four teams in the editor's order; index i of a team array is
// EditorTeams[i].
inline constexpr std::array<TTLXCommandType, 4> EditorTeams = {CtRed, CtBlue, CtYellow, CtGreen};

// The twelve score weights in the order of the editor's spin edits.
extern const std::array<int TScenariyStatistikaEffectParams::*, ScoreWeightCount> ScoreWeightFields;

// The values of one condition frame. What the three options and values
// mean depends on the type:
//   cegZahvatKT: Options count, time, scores; Values CountZahvat,
//                TimeZahvat, ScoresZahvat.
//   cegPopadanijInDravik: Values[0] SumPopadanijInDravik.
//   cegScoresMax: Options player, team; Values ScoresPlayer, ScoresCommand.
//   cegCaptureFlag: Options all flags, flag count, race (radio buttons);
//                   Values[0] FlagCount.
// The other five types have only Enabled.
struct TConditionValues
{
    TConditionEndGameType Type = cegZahvatKT;
    bool Enabled = false;
    std::array<bool, 3> Options{};
    std::array<int, 3> Values{};
};

TConditionValues ConditionToValues(const TConditionEndGameCustom &ACondition);
// Writes Enabled and the options of the condition's type; a condition of
// another type than AValues takes only Enabled.
void ValuesToCondition(const TConditionValues &AValues, TConditionEndGameCustom &ACondition);
// A switched-off condition passes; a switched-on one needs one of its
// options chosen where it has options. A type outside the nine never
// passes.
bool ValidateConditionValues(const TConditionValues &AValues);

// The editor's controls as values. Team arrays follow EditorTeams; device
// arrays are by device number - 1.
struct TScenariyEditorValues
{
    // No saved scenario is selected: saving makes a new one.
    bool IsNew = true;
    QString Name;
    std::array<bool, 4> Teams{};
    std::array<QString, 4> TeamNames;
    int Time = ScenariyTimeMin;
    // Empty when no radio button is checked (the setting then stays).
    std::optional<TTypeComplectSetting> ComplectSetting = tcsGeneral;
    bool DrugOgon = false;
    bool Vampir = false;
    std::array<bool, 4> VampirTeams{};
    bool Zombi = false;
    std::array<bool, 4> ZombiTeams{};
    bool KTKelmoActive = false;
    bool QVActive = false;
    bool DravikActive = false;
    std::array<bool, KTKelmoDeviceCount> KTKelmo{};
    std::array<bool, QVDeviceCount> QV{};
    std::array<bool, DravikDeviceCount> Dravik{};
    std::array<int, ScoreWeightCount> Weights{};
    // One per condition of the scenario, in list order.
    QList<TConditionValues> Conditions;
};

// The scenario's values as they stand (no limits applied: that is the
// controls' part). IsNew is false.
TScenariyEditorValues ScenariyToValues(const TScenariy &AScenariy);
// Writes the values into the scenario: name as typed, teams and their
// names, the time limited to 1..254, the kit setting (when one is chosen),
// the game type, the devices, the weights limited to -100..100 and the
// conditions by list index.
void ValuesToScenariy(const TScenariyEditorValues &AValues, TScenariy &AScenariy);

enum TScenariyEditorPage : int {
    sepGeneral = 0,
    sepType = 1,
    sepDevices = 2,
    sepStatistika = 3,
    sepConditions = 4
};

// The rules in the order they are tested.
enum TScenariyRule : int {
    srNone = 0,
    srNameEmpty,
    srNameSymbols,
    // A new scenario whose file already exists would overwrite another one.
    srNameFileExists,
    srNoTeam,
    srTeamWithoutName,
    srZombiTwoTeams,
    srNoKTKelmo,
    srNoQV,
    srNoDravik,
    srConditionOption
};

struct TScenariyValidation
{
    TScenariyRule Rule = srNone;
    TScenariyEditorPage Page = sepGeneral;
    // Object name of the warning image to show; empty for rule
    // srConditionOption, whose warning is the frame's own.
    QString Warning;
    // Object name of the control to focus; empty for none.
    QString Focus;
    QString Message;
    // The failing condition's list index for srConditionOption, else -1.
    int ConditionIndex = -1;

    bool Passed() const { return Rule == srNone; }
};

// None of the ten characters " * . / : < > ? \ | and no control character
// (any other passes).
bool IsValidScenariyName(const QString &AName);

// The first rule the values fail, or srNone.
TScenariyValidation ValidateScenariy(const TScenariyEditorValues &AValues);

// The plural team name of the active language; "no" for any other value.
QString GetCommandCaption(TTLXCommandType ACommandType);

// Replaces ALines by the summary of the scenario: its time, in the mode
// AptTulex the game type, and the three device rows.
void FillScenariyDescription(const TScenariy &AScenariy, QStringList &ALines);

} // namespace tlx
