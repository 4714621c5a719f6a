#pragma once
// The frame of the condition BombDeactivate: only the switch; a label explains
// what ends the game.

#include "ui/widgets/condition_end_game_custom_frame.h"

namespace tlx {

class TFormConditionEndGame_BombDeactivate : public TFormConditionEndGameCustom
{
    Q_OBJECT
public:
    explicit TFormConditionEndGame_BombDeactivate(QWidget *AOwner = nullptr);

    void LoadParams() override;
    bool ValidateParams() override;

    QLabel *lblConditionDiscriptionBombDeactivate = nullptr;

protected:
    void TranslateFrame() override;
};

} // namespace tlx
