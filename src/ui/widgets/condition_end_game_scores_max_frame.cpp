/*
 * Edits two independent limits, each a check box with a number. The player's pair uses index 0 of
 * Options and Values and the team's pair index 1, and LoadParams and FrameValues must agree on
 * that order. An unchecked box does not erase its number: both numbers are read whatever the boxes
 * say.
 */
#include "ui/widgets/condition_end_game_scores_max_frame.h"

#include "foundation/translate_language.h"
#include "foundation/widgets/spin_edit.h"
#include "game/condition_end_game.h"

#include <QCheckBox>
#include <QLabel>

namespace tlx {

TFormConditionEndGame_ScoresMax::TFormConditionEndGame_ScoresMax(QWidget *AOwner)
    : TFormConditionEndGameCustom(AOwner)
{
    setObjectName(QStringLiteral("FormConditionEndGame_ScoresMax"));
    setFixedSize(403, 140);
    cbMaxScoresPlaer = NewOptionCheck("cbMaxScoresPlaer");
    spMaxScoresPlayer = NewOptionSpin("spMaxScoresPlayer");
    lblMaxScoresDiscriptionPlayerText = NewOptionLabel("lblMaxScoresDiscriptionPlayerText");
    AddOptionRow(cbMaxScoresPlaer, spMaxScoresPlayer, lblMaxScoresDiscriptionPlayerText);
    cbMaxScoresCommand = NewOptionCheck("cbMaxScoresCommand");
    spMaxScoresCommand = NewOptionSpin("spMaxScoresCommand");
    lblMaxScoresDiscriptionCommandText = NewOptionLabel("lblMaxScoresDiscriptionCommandText");
    AddOptionRow(cbMaxScoresCommand, spMaxScoresCommand, lblMaxScoresDiscriptionCommandText);
}

// Needs a bound condition, which it dereferences. Both limits run from 1 to 9999, hence four
// digits.
void TFormConditionEndGame_ScoresMax::LoadParams()
{
    TFormConditionEndGameCustom::LoadParams();
    TranslateFrame();
    const TConditionValues v = ConditionToValues(*ConditionEndGameCustom());
    cbMaxScoresPlaer->setChecked(v.Options[0]);
    cbMaxScoresCommand->setChecked(v.Options[1]);
    ShowSpinValueThenLimits(spMaxScoresPlayer, v.Values[0], 1, 9999, 4);
    ShowSpinValueThenLimits(spMaxScoresCommand, v.Values[1], 1, 9999, 4);
}

TConditionValues TFormConditionEndGame_ScoresMax::FrameValues() const
{
    TConditionValues v = TFormConditionEndGameCustom::FrameValues();
    // The third slot has no control here and is written as false and 0. With the player's box
    // checked at 500 and the team's unchecked at 1, the result is Options {true, false, false} and
    // Values {500, 1, 0}.
    v.Options = {cbMaxScoresPlaer->isChecked(), cbMaxScoresCommand->isChecked(), false};
    v.Values = {spMaxScoresPlayer->Value(), spMaxScoresCommand->Value(), 0};
    return v;
}

bool TFormConditionEndGame_ScoresMax::ValidateParams() { return ValidateConditionValues(FrameValues()); }

void TFormConditionEndGame_ScoresMax::TranslateFrame()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    lblConditionDescriptionText->setText(lang->ConditionScoreMax_DiscriptionText);
    lblMaxScoresDiscriptionPlayerText->setText(lang->ConditionScoreMax_ScoreMaxPlayerText);
    lblMaxScoresDiscriptionCommandText->setText(lang->ConditionScoreMax_ScoreMaxCommandText);
}

} // namespace tlx
