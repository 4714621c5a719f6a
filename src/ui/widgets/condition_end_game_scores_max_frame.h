#pragma once
// The frame of the score limit condition: a switched limit for a player and
// one for a team, shown before their limits are set.

#include "ui/widgets/condition_end_game_custom_frame.h"

namespace tlx {

class TFormConditionEndGame_ScoresMax : public TFormConditionEndGameCustom
{
    Q_OBJECT
public:
    explicit TFormConditionEndGame_ScoresMax(QWidget *AOwner = nullptr);

    void LoadParams() override;
    bool ValidateParams() override;
    TConditionValues FrameValues() const override;

    QCheckBox *cbMaxScoresPlaer = nullptr;
    TSpinEdit *spMaxScoresPlayer = nullptr;
    QLabel *lblMaxScoresDiscriptionPlayerText = nullptr;
    QCheckBox *cbMaxScoresCommand = nullptr;
    TSpinEdit *spMaxScoresCommand = nullptr;
    QLabel *lblMaxScoresDiscriptionCommandText = nullptr;

protected:
    void TranslateFrame() override;
};

} // namespace tlx
