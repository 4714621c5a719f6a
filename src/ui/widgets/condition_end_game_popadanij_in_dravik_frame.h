#pragma once
// The frame of the multi-function device hits condition: the number of hits
// a team needs, shown before its limits are set.

#include "ui/widgets/condition_end_game_custom_frame.h"

namespace tlx {

class TFormConditionEndGame_PopadanijInDravik : public TFormConditionEndGameCustom
{
    Q_OBJECT
public:
    explicit TFormConditionEndGame_PopadanijInDravik(QWidget *AOwner = nullptr);

    void LoadParams() override;
    bool ValidateParams() override;
    TConditionValues FrameValues() const override;

    TSpinEdit *seSumPopadanijInDravik = nullptr;
    QLabel *lblSumPopadanijInDravikdescription = nullptr;

protected:
    void TranslateFrame() override;
};

} // namespace tlx
