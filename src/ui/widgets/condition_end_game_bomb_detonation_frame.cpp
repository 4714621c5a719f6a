/*
 * Puts one explaining label and its translated texts on the common condition frame, which itself
 * loads and gathers the values.
 */
#include "ui/widgets/condition_end_game_bomb_detonation_frame.h"

#include "foundation/translate_language.h"

#include <QLabel>

namespace tlx {

TFormConditionEndGame_BombDetonation::TFormConditionEndGame_BombDetonation(QWidget *AOwner)
    : TFormConditionEndGameCustom(AOwner)
{
    setObjectName(QStringLiteral("FormConditionEndGame_BombDetonation"));
    setFixedSize(403, 80);
    lblConditionDiscriptionBombDetonation = NewOptionLabel("lblConditionDiscriptionBombDetonation");
    AddDescriptionRow(lblConditionDiscriptionBombDetonation);
}

void TFormConditionEndGame_BombDetonation::LoadParams()
{
    TFormConditionEndGameCustom::LoadParams();
    // Texts are refreshed with each load, after the base's part, in the language then active.
    TranslateFrame();
}

bool TFormConditionEndGame_BombDetonation::ValidateParams() { return ValidateConditionValues(FrameValues()); }

void TFormConditionEndGame_BombDetonation::TranslateFrame()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    lblConditionDescriptionText->setText(lang->ConditionBombeDetonation_DiscriptionText);
    // Only the prefix separates this field from the similarly ending ones of the sibling frames.
    lblConditionDiscriptionBombDetonation->setText(lang->ConditionBombeDetonation_ConditionBaseDestroyText);
}

} // namespace tlx
