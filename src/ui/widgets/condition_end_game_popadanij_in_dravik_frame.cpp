/*
 * Edits a condition with a single number, held in Values[0]. LoadParams takes it from the bound
 * condition into the spin edit, and FrameValues adds it to the base values, which SaveParams and
 * ValidateParams then use.
 */
#include "ui/widgets/condition_end_game_popadanij_in_dravik_frame.h"

#include "foundation/translate_language.h"
#include "foundation/widgets/spin_edit.h"
#include "game/condition_end_game.h"

#include <QLabel>

namespace tlx {

TFormConditionEndGame_PopadanijInDravik::TFormConditionEndGame_PopadanijInDravik(QWidget *AOwner)
    : TFormConditionEndGameCustom(AOwner)
{
    setObjectName(QStringLiteral("FormConditionEndGame_PopadanijInDravik"));
    setFixedSize(403, 110);
    seSumPopadanijInDravik = NewOptionSpin("seSumPopadanijInDravik");
    lblSumPopadanijInDravikdescription = NewOptionLabel("lblSumPopadanijInDravikdescription");
    // No choice control is passed: the number belongs to the condition as a whole, whose only
    // switch is the one in the header.
    AddOptionRow(nullptr, seSumPopadanijInDravik, lblSumPopadanijInDravikdescription);
}

void TFormConditionEndGame_PopadanijInDravik::LoadParams()
{
    TFormConditionEndGameCustom::LoadParams();
    TranslateFrame();
    // Dereferences the bound condition, so Initialize must have been given one.
    const TConditionValues v = ConditionToValues(*ConditionEndGameCustom());
    ShowSpinValueThenLimits(seSumPopadanijInDravik, v.Values[0], 1, 999, 3);
}

TConditionValues TFormConditionEndGame_PopadanijInDravik::FrameValues() const
{
    // Starting from the base values keeps the type and the switch; of the rest only slot 0 is
    // replaced.
    TConditionValues v = TFormConditionEndGameCustom::FrameValues();
    v.Values[0] = seSumPopadanijInDravik->Value();
    return v;
}

bool TFormConditionEndGame_PopadanijInDravik::ValidateParams() { return ValidateConditionValues(FrameValues()); }

void TFormConditionEndGame_PopadanijInDravik::TranslateFrame()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    lblConditionDescriptionText->setText(lang->ConditionPopadanijInDravik_DiscriptionText);
    lblSumPopadanijInDravikdescription->setText(lang->ConditionPopadanijInDravik_PopadanijInDravikDescriptionSum);
}

} // namespace tlx
