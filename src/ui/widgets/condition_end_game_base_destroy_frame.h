#pragma once
// The frame of the condition BaseDestroy: only the switch; a label explains
// what ends the game.

#include "ui/widgets/condition_end_game_custom_frame.h"

namespace tlx {

class TFormConditionEndGame_BaseDestroy : public TFormConditionEndGameCustom
{
    Q_OBJECT
public:
    explicit TFormConditionEndGame_BaseDestroy(QWidget *AOwner = nullptr);

    void LoadParams() override;
    bool ValidateParams() override;

    QLabel *lblConditionDiscriptionBaseDestroy = nullptr;

protected:
    void TranslateFrame() override;
};

} // namespace tlx
