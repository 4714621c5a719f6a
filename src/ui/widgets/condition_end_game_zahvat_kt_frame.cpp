/*
 * Edits three limits that can be switched on separately, in any combination. Each row has a check
 * box and a number, and the rows fill indexes 0, 1 and 2 of Options and Values: count, time,
 * scores. LoadParams reads them from the bound condition, FrameValues returns them in the same
 * order, and the base class's SaveParams stores that result.
 */
#include "ui/widgets/condition_end_game_zahvat_kt_frame.h"

#include "foundation/translate_language.h"
#include "foundation/widgets/spin_edit.h"
#include "game/condition_end_game.h"

#include <QCheckBox>
#include <QLabel>

namespace tlx {

TFormConditionEndGame_ZahvatKT::TFormConditionEndGame_ZahvatKT(QWidget *AOwner)
    : TFormConditionEndGameCustom(AOwner)
{
    setObjectName(QStringLiteral("FormConditionEndGame_ZahvatKT"));
    setFixedSize(403, 180);
    cbZahvatKTCount = NewOptionCheck("cbZahvatKTCount");
    seCountZahvata = NewOptionSpin("seCountZahvata");
    lblZahvatKTDescriptionCount = NewOptionLabel("lblZahvatKTDescriptionCount");
    AddOptionRow(cbZahvatKTCount, seCountZahvata, lblZahvatKTDescriptionCount);
    cbZahvatKTTime = NewOptionCheck("cbZahvatKTTime");
    seTimeZahvata = NewOptionSpin("seTimeZahvata");
    lblZahvatKTDescriptionTime = NewOptionLabel("lblZahvatKTDescriptionTime");
    AddOptionRow(cbZahvatKTTime, seTimeZahvata, lblZahvatKTDescriptionTime);
    cbZahvatKTScores = NewOptionCheck("cbZahvatKTScores");
    seScoresCommandsZahvata = NewOptionSpin("seScoresCommandsZahvata");
    lblZahvatKTDescriptionScores = NewOptionLabel("lblZahvatKTDescriptionScores");
    AddOptionRow(cbZahvatKTScores, seScoresCommandsZahvata, lblZahvatKTDescriptionScores);
}

// The switch and the texts come first, then the values of the bound condition, which must not be
// null here.
void TFormConditionEndGame_ZahvatKT::LoadParams()
{
    TFormConditionEndGameCustom::LoadParams();
    TranslateFrame();
    const TConditionValues v = ConditionToValues(*ConditionEndGameCustom());
    cbZahvatKTCount->setChecked(v.Options[0]);
    cbZahvatKTTime->setChecked(v.Options[1]);
    cbZahvatKTScores->setChecked(v.Options[2]);
    // The last argument is the digit count of the upper limit: 3 for 999, 2 for 30, 4 for 9999.
    // Change both together, or a permitted number might not fit the field.
    ShowSpinValueThenLimits(seCountZahvata, v.Values[0], 1, 999, 3);
    ShowSpinValueThenLimits(seTimeZahvata, v.Values[1], 1, 30, 2);
    ShowSpinValueThenLimits(seScoresCommandsZahvata, v.Values[2], 1, 9999, 4);
}

TConditionValues TFormConditionEndGame_ZahvatKT::FrameValues() const
{
    TConditionValues v = TFormConditionEndGameCustom::FrameValues();
    // With only the time box checked and 10, 5 and 200 in the fields, Options is {false, true,
    // false} and Values {10, 5, 200}; the numbers of unchecked rows are kept.
    v.Options = {cbZahvatKTCount->isChecked(), cbZahvatKTTime->isChecked(), cbZahvatKTScores->isChecked()};
    v.Values = {seCountZahvata->Value(), seTimeZahvata->Value(), seScoresCommandsZahvata->Value()};
    return v;
}

bool TFormConditionEndGame_ZahvatKT::ValidateParams() { return ValidateConditionValues(FrameValues()); }

void TFormConditionEndGame_ZahvatKT::TranslateFrame()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    lblConditionDescriptionText->setText(lang->ConditionZahvatKT_DiscriptionText);
    lblZahvatKTDescriptionCount->setText(lang->ConditionZahvatKT_ZahvatKTDescriptionCount);
    lblZahvatKTDescriptionTime->setText(lang->ConditionZahvatKT_ZahvatKTDescriptionTime);
    lblZahvatKTDescriptionScores->setText(lang->ConditionZahvatKT_ZahvatKTDescriptionScores);
}

} // namespace tlx
