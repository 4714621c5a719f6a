/*
 * Shows a condition that has no numbers or choices: one explanatory label spans the workspace,
 * LoadParams loads the switch and the texts, and validation judges the base FrameValues alone.
 */
#include "ui/widgets/condition_end_game_one_command_frame.h"

#include "foundation/translate_language.h"

#include <QLabel>

namespace tlx {

TFormConditionEndGame_OneCommand::TFormConditionEndGame_OneCommand(QWidget *AOwner)
    : TFormConditionEndGameCustom(AOwner)
{
    setObjectName(QStringLiteral("FormConditionEndGame_OneCommand"));
    // The fixed size replaces the one the base constructor gave with resize.
    setFixedSize(403, 80);
    lblConditionDiscriptionOneCommand = NewOptionLabel("lblConditionDiscriptionOneCommand");
    AddDescriptionRow(lblConditionDiscriptionOneCommand);
}

void TFormConditionEndGame_OneCommand::LoadParams()
{
    // The texts are fetched again at each load, after the base has set the switch, so a new load
    // shows the language then active.
    TFormConditionEndGameCustom::LoadParams();
    TranslateFrame();
}

bool TFormConditionEndGame_OneCommand::ValidateParams() { return ValidateConditionValues(FrameValues()); }

void TFormConditionEndGame_OneCommand::TranslateFrame()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    lblConditionDescriptionText->setText(lang->ConditionOneCommand_DiscriptionText);
    lblConditionDiscriptionOneCommand->setText(lang->ConditionOneCommand_ConditionOneCommandText);
}

} // namespace tlx
