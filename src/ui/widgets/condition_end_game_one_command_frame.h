#pragma once
// The frame of the condition OneCommand: only the switch; a label explains
// what ends the game.

#include "ui/widgets/condition_end_game_custom_frame.h"

namespace tlx {

class TFormConditionEndGame_OneCommand : public TFormConditionEndGameCustom
{
    Q_OBJECT
public:
    explicit TFormConditionEndGame_OneCommand(QWidget *AOwner = nullptr);

    void LoadParams() override;
    bool ValidateParams() override;

    QLabel *lblConditionDiscriptionOneCommand = nullptr;

protected:
    void TranslateFrame() override;
};

} // namespace tlx
