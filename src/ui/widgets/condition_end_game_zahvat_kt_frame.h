#pragma once
// The frame of the control-point capture condition: three switched limits
// (number of captures, hold time, summed hold score). The stored values are
// shown before the limits are set, so an out-of-range value stays as it is
// until its field is left.

#include "ui/widgets/condition_end_game_custom_frame.h"

namespace tlx {

class TFormConditionEndGame_ZahvatKT : public TFormConditionEndGameCustom
{
    Q_OBJECT
public:
    explicit TFormConditionEndGame_ZahvatKT(QWidget *AOwner = nullptr);

    void LoadParams() override;
    bool ValidateParams() override;
    TConditionValues FrameValues() const override;

    QCheckBox *cbZahvatKTCount = nullptr;
    TSpinEdit *seCountZahvata = nullptr;
    QLabel *lblZahvatKTDescriptionCount = nullptr;
    QCheckBox *cbZahvatKTTime = nullptr;
    TSpinEdit *seTimeZahvata = nullptr;
    QLabel *lblZahvatKTDescriptionTime = nullptr;
    QCheckBox *cbZahvatKTScores = nullptr;
    TSpinEdit *seScoresCommandsZahvata = nullptr;
    QLabel *lblZahvatKTDescriptionScores = nullptr;

protected:
    void TranslateFrame() override;
};

} // namespace tlx
