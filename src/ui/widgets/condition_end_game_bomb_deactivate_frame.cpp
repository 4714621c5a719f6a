/*
 * Adds one explaining label and its translated texts to the common condition frame; values are
 * loaded and gathered by the base class alone.
 */
#include "ui/widgets/condition_end_game_bomb_deactivate_frame.h"

#include "foundation/translate_language.h"

#include <QLabel>

namespace tlx {

TFormConditionEndGame_BombDeactivate::TFormConditionEndGame_BombDeactivate(QWidget *AOwner)
    : TFormConditionEndGameCustom(AOwner)
{
    setObjectName(QStringLiteral("FormConditionEndGame_BombDeactivate"));
    setFixedSize(403, 80);
    lblConditionDiscriptionBombDeactivate = NewOptionLabel("lblConditionDiscriptionBombDeactivate");
    AddDescriptionRow(lblConditionDiscriptionBombDeactivate);
}

void TFormConditionEndGame_BombDeactivate::LoadParams()
{
    TFormConditionEndGameCustom::LoadParams();
    // Run on each load, so the frame picks up the language active at that time.
    TranslateFrame();
}

bool TFormConditionEndGame_BombDeactivate::ValidateParams() { return ValidateConditionValues(FrameValues()); }

void TFormConditionEndGame_BombDeactivate::TranslateFrame()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    lblConditionDescriptionText->setText(lang->ConditionBombeDeactivate_DiscriptionText);
    // This field ends like the one in the base-destroy frame; the prefix tells the two apart.
    lblConditionDiscriptionBombDeactivate->setText(lang->ConditionBombeDeactivate_ConditionBaseDestroyText);
}

} // namespace tlx
