/*
 * Offers a condition that is only switched on or off, with a label across the workspace to explain
 * it. The base class loads and saves the switch; this class supplies the texts and passes the
 * frame's values to ValidateConditionValues.
 */
#include "ui/widgets/condition_end_game_one_player_frame.h"

#include "foundation/translate_language.h"

#include <QLabel>

namespace tlx {

TFormConditionEndGame_OnePlayer::TFormConditionEndGame_OnePlayer(QWidget *AOwner)
    : TFormConditionEndGameCustom(AOwner)
{
    setObjectName(QStringLiteral("FormConditionEndGame_OnePlayer"));
    setFixedSize(403, 110);
    // The label has to exist before LoadParams, as TranslateFrame writes to it without a test.
    lblConditionDiscriptionOnePlayer = NewOptionLabel("lblConditionDiscriptionOnePlayer");
    AddDescriptionRow(lblConditionDiscriptionOnePlayer);
}

void TFormConditionEndGame_OnePlayer::LoadParams()
{
    TFormConditionEndGameCustom::LoadParams();
    TranslateFrame();
}

bool TFormConditionEndGame_OnePlayer::ValidateParams() { return ValidateConditionValues(FrameValues()); }

void TFormConditionEndGame_OnePlayer::TranslateFrame()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    lblConditionDescriptionText->setText(lang->ConditionOnePlayer_DiscriptionText);
    lblConditionDiscriptionOnePlayer->setText(lang->ConditionOnePlayer_ConditionOnePlayerText);
}

} // namespace tlx
