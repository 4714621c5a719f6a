/*
 * Shows an end condition without settings of its own: the frame adds one explaining label and its
 * translated texts, and leaves loading and gathering values to the base class.
 */
#include "ui/widgets/condition_end_game_base_destroy_frame.h"

#include "foundation/translate_language.h"

#include <QLabel>

namespace tlx {

TFormConditionEndGame_BaseDestroy::TFormConditionEndGame_BaseDestroy(QWidget *AOwner)
    : TFormConditionEndGameCustom(AOwner)
{
    setObjectName(QStringLiteral("FormConditionEndGame_BaseDestroy"));
    setFixedSize(403, 80);
    lblConditionDiscriptionBaseDestroy = NewOptionLabel("lblConditionDiscriptionBaseDestroy");
    AddDescriptionRow(lblConditionDiscriptionBaseDestroy);
}

void TFormConditionEndGame_BaseDestroy::LoadParams()
{
    // The base loads first; setting the texts afterwards makes each load follow the language
    // active at that moment.
    TFormConditionEndGameCustom::LoadParams();
    TranslateFrame();
}

// FrameValues is not overridden here, so the base's values are what gets checked.
bool TFormConditionEndGame_BaseDestroy::ValidateParams() { return ValidateConditionValues(FrameValues()); }

void TFormConditionEndGame_BaseDestroy::TranslateFrame()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    lblConditionDescriptionText->setText(lang->ConditionBaseDestroy_DiscriptionText);
    lblConditionDiscriptionBaseDestroy->setText(lang->ConditionBaseDestroy_ConditionBaseDestroyText);
}

} // namespace tlx
