/*
 * Edits an end condition with three exclusive choices, the second of which has a number beside it.
 * LoadParams copies the condition into the controls by way of TConditionValues, where Options[0]
 * to Options[2] stand for the radio buttons from first to last and Values[0] for the number.
 * FrameValues makes the return trip and ValidateParams passes its result to the check, so the two
 * mappings must stay in step.
 */
#include "ui/widgets/condition_end_game_capture_flag_frame.h"

#include "foundation/translate_language.h"
#include "foundation/widgets/spin_edit.h"
#include "game/condition_end_game.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

namespace tlx {

TFormConditionEndGame_CaptureFlag::TFormConditionEndGame_CaptureFlag(QWidget *AOwner)
    : TFormConditionEndGameCustom(AOwner)
{
    setObjectName(QStringLiteral("FormConditionEndGame_CaptureFlag"));
    setFixedSize(403, 180);
    fGroup = new QButtonGroup(this);
    auto radio = [this](const char *AName) {
        // The button gets no text; its wording is in the description label of the same row.
        auto *button = new QRadioButton(pnlWorkspace);
        button->setObjectName(QString::fromLatin1(AName));
        fGroup->addButton(button);
        return button;
    };
    rbCaptureFlag_AllFlagCapture = radio("rbCaptureFlag_AllFlagCapture");
    lblCaptureFlag_AllFlagCapture_Description = NewOptionLabel("lblCaptureFlag_AllFlagCapture_Description");
    AddOptionRow(rbCaptureFlag_AllFlagCapture, nullptr, lblCaptureFlag_AllFlagCapture_Description);
    rbCaptureFlag_BringNeedFlagCount = radio("rbCaptureFlag_BringNeedFlagCount");
    seCaptureFlag_BringNeedFlagCount = NewOptionSpin("seCaptureFlag_BringNeedFlagCount");
    lblCaptureFlag_BringNeedFlagCount_Description = NewOptionLabel("lblCaptureFlag_BringNeedFlagCount_Description");
    AddOptionRow(rbCaptureFlag_BringNeedFlagCount, seCaptureFlag_BringNeedFlagCount,
                 lblCaptureFlag_BringNeedFlagCount_Description);
    rbCaptureFlag_MaxFlagsForRound = radio("rbCaptureFlag_MaxFlagsForRound");
    lblCaptureFlag_MaxFlagsForRound_DescriptionScores =
        NewOptionLabel("lblCaptureFlag_MaxFlagsForRound_DescriptionScores");
    AddOptionRow(rbCaptureFlag_MaxFlagsForRound, nullptr, lblCaptureFlag_MaxFlagsForRound_DescriptionScores);
}

void TFormConditionEndGame_CaptureFlag::LoadParams()
{
    TFormConditionEndGameCustom::LoadParams();
    TranslateFrame();
    const TConditionValues v = ConditionToValues(*ConditionEndGameCustom());
    // Set in this order, the last true one is chosen; none true, none is.
    fGroup->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all are cleared. Otherwise an earlier choice would survive loading a condition with no
    // option set.
    for (QAbstractButton *button : fGroup->buttons())
        button->setChecked(false);
    fGroup->setExclusive(true);
    if (v.Options[0])
        rbCaptureFlag_AllFlagCapture->setChecked(true);
    if (v.Options[1])
        rbCaptureFlag_BringNeedFlagCount->setChecked(true);
    // With options true, false, true the first button is checked above, then this one, and the
    // group unchecks the first.
    if (v.Options[2])
        rbCaptureFlag_MaxFlagsForRound->setChecked(true);
    // The limits are set before the value, so that it meets the range 1 to 255; three characters
    // are enough for 255.
    seCaptureFlag_BringNeedFlagCount->SetMinValue(1);
    seCaptureFlag_BringNeedFlagCount->SetMaxValue(255);
    seCaptureFlag_BringNeedFlagCount->SetMaxLength(3);
    seCaptureFlag_BringNeedFlagCount->SetValue(v.Values[0]);
}

TConditionValues TFormConditionEndGame_CaptureFlag::FrameValues() const
{
    // Starts from the base's values, so whatever this frame does not overwrite is kept.
    TConditionValues v = TFormConditionEndGameCustom::FrameValues();
    v.Options = {rbCaptureFlag_AllFlagCapture->isChecked(), rbCaptureFlag_BringNeedFlagCount->isChecked(),
                 rbCaptureFlag_MaxFlagsForRound->isChecked()};
    // Read whichever button is chosen, so the number is passed on even when its option is off.
    v.Values[0] = seCaptureFlag_BringNeedFlagCount->Value();
    return v;
}

// Checks what the controls show at this moment, through the FrameValues above.
bool TFormConditionEndGame_CaptureFlag::ValidateParams() { return ValidateConditionValues(FrameValues()); }

void TFormConditionEndGame_CaptureFlag::TranslateFrame()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    lblConditionDescriptionText->setText(lang->ConditionFlagCapture_DiscriptionText);
    lblCaptureFlag_AllFlagCapture_Description->setText(lang->ConditionFlagCapture_AllFlagCapture);
    lblCaptureFlag_BringNeedFlagCount_Description->setText(lang->ConditionFlagCapture_BringNeedFlagCount);
    lblCaptureFlag_MaxFlagsForRound_DescriptionScores->setText(lang->ConditionFlagCapture_MaxFlagsForRound);
}

} // namespace tlx
