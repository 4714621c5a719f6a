#pragma once
// The frame of the capture-the-flag condition: one of three ways to win
// (all flags, a number of flags delivered, the race), as radio buttons of
// which none may be chosen. The flag count's limits are set before its
// value, so a stored value outside 1..255 is brought into range at once.

#include "ui/widgets/condition_end_game_custom_frame.h"

class QButtonGroup;
class QRadioButton;

namespace tlx {

class TFormConditionEndGame_CaptureFlag : public TFormConditionEndGameCustom
{
    Q_OBJECT
public:
    explicit TFormConditionEndGame_CaptureFlag(QWidget *AOwner = nullptr);

    void LoadParams() override;
    bool ValidateParams() override;
    TConditionValues FrameValues() const override;

    QRadioButton *rbCaptureFlag_AllFlagCapture = nullptr;
    QLabel *lblCaptureFlag_AllFlagCapture_Description = nullptr;
    QRadioButton *rbCaptureFlag_BringNeedFlagCount = nullptr;
    TSpinEdit *seCaptureFlag_BringNeedFlagCount = nullptr;
    QLabel *lblCaptureFlag_BringNeedFlagCount_Description = nullptr;
    QRadioButton *rbCaptureFlag_MaxFlagsForRound = nullptr;
    QLabel *lblCaptureFlag_MaxFlagsForRound_DescriptionScores = nullptr;

protected:
    void TranslateFrame() override;

private:
    QButtonGroup *fGroup = nullptr;
};

} // namespace tlx
