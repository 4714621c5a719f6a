#pragma once
// The frame of the condition BombDetonation: only the switch; a label explains
// what ends the game.

#include "ui/widgets/condition_end_game_custom_frame.h"

namespace tlx {

class TFormConditionEndGame_BombDetonation : public TFormConditionEndGameCustom
{
    Q_OBJECT
public:
    explicit TFormConditionEndGame_BombDetonation(QWidget *AOwner = nullptr);

    void LoadParams() override;
    bool ValidateParams() override;

    QLabel *lblConditionDiscriptionBombDetonation = nullptr;

protected:
    void TranslateFrame() override;
};

} // namespace tlx
