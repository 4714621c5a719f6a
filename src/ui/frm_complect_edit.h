#pragma once
// The rules of the kit settings editor (ui/widgets/frm_complect_edit.h)
// without its window: which line each kit parameter gets and under which
// caption, the lines of each program mode in display order, the role
// presets with the lines a hostage locks, and the clip pairs. Data only;
// GUI thread only (the captions read the active language).

#include "foundation/translate_language.h"
#include "foundation/types.h"
#include "game/complect_params.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <span>
#include <utility>
#include <vector>

namespace tlx {

// The kind of a line of the parameter area. Separators and headers carry no
// parameter.
enum TComplectParamComponent : int {
    cpcComboBoxYesNo,
    cpcComboboxUron,
    cpcComboBoxTypeDamage,
    cpcComboBoxRoleOfPlayer,
    cpcSpinEdit_Integer,
    cpcSpinEdit_Float,
    cpcChecBox,
    cpcTrackBar,
    cpcSeparator,
    cpcHeader,
};

// Whether a kind is a parameter line (neither separator nor header).
inline bool IsComplectParamLine(TComplectParamComponent AKind)
{
    return AKind != cpcSeparator && AKind != cpcHeader;
}

// The line that a parameter gets, by its type and value type (a spin edit
// is the real-number one for TvFloat); false for a parameter without a line
// (cpt_DamagePercentLeftArm: the arms line edits the right arm alone).
// The TSOP-mode list reports cpcComboBoxYesNo.
bool ComplectParamComponentOf(TComplectParamType AParamType, TTypeVal ATypeVal, TComplectParamComponent &AKind);
// The caption of a parameter's line in the active language; empty for a
// parameter without a line.
QString ComplectParamCaption(TComplectParamType AParamType);

// One entry of a mode's line list.
struct TComplectEditLine
{
    enum TKind { Param, Header, Separator };
    TKind Kind = Param;
    TComplectParamType ParamType = cpt_ShotsInAutoMode; // Param
    int Number = 0;                                     // Header, Separator
    QString TCustomLang::*HeaderText = nullptr;         // Header
    int MarginLeft = 0;                                 // Header
    bool HeaderColon = false; // Header: the text is followed by ":"
};
// The lines of the parameter area in the mode, top to bottom (AptTulex 23
// parameter lines, AptNoTulex 54). A parameter not listed in the mode is
// never shown and never changed by the editor.
std::span<const TComplectEditLine> ComplectEditLines(TAppType AAppType);
// A header's text as the editor shows it, read from the active language.
QString ComplectEditHeaderText(const TComplectEditLine &ALine);

// The roles of cpt_RoleOfPlayer: item index = role number = stored value.
inline constexpr int RoleOfPlayerCount = 7;
inline constexpr int RoleHostage = 4;
// The role list's item texts in the active language.
QString RoleOfPlayerName(int ARole);

// The values that choosing a role puts into the lines, in table order, in
// the units the lines take: seconds for times, a check box as 1 or 0, the
// damage list's code for damage (so "25" is code 9), the damage-type list's
// position for a damage type. An empty list outside 0..6.
std::vector<std::pair<TComplectParamType, QVariant>> RolePreset(int ARole);
// The three lines that the hostage role disables and every other role
// enables: weapon 1's active box and damage type, weapon 2's active box.
std::span<const TComplectParamType> RoleLockedParams();
// Whether the lines of RoleLockedParams() are enabled under ARole.
inline bool RoleLockedLinesEnabled(int ARole) { return ARole != RoleHostage; }

// A check box that makes a weapon's clips infinite, and that weapon's clip
// count, which is greyed while the box is ticked. In the order they are
// tested.
struct TClipPair
{
    TComplectParamType CheckBox;
    TComplectParamType Count;
};
std::span<const TClipPair> ClipPairs();

// The texts of the damage-type list (positions 0..10) and of the TSOP-mode
// list (0 on, 1 off) in the active language; the damage list's items are
// the damages of codes 0..15 as plain numbers.
QStringList TypeDamageNames();
QStringList TsopModeNames();
QStringList DamageNames();

} // namespace tlx
