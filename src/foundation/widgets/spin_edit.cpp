#include "foundation/widgets/spin_edit.h"


#include <algorithm>
#include <limits>

namespace tlx {

TSpinEdit::TSpinEdit(QWidget *AParent)
    : QSpinBox(AParent)
{
    // The limits are ours: the box itself must take any number, or it would
    // clamp a stored value the moment it is shown.
    setRange(-999999999, 999999999);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

QValidator::State TSpinEdit::validate(QString &AInput, int &APos) const
{
    // The line edit's own limit would cut a longer stored value when set.
    if (FMaxLength > 0 && AInput.trimmed().size() > FMaxLength)
        return QValidator::Invalid;
    return QSpinBox::validate(AInput, APos);
}

int TSpinEdit::CheckValue(int AValue) const
{
    if (FMinValue == FMaxValue)
        return AValue;
    return std::clamp(AValue, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
}

int TSpinEdit::Value() const
{
    bool ok = false;
    const int value = cleanText().trimmed().toInt(&ok);
    return ok ? value : FMinValue;
}

void TSpinEdit::SetValue(int AValue) { setValue(CheckValue(AValue)); }

void TSpinEdit::stepBy(int ASteps) { setValue(CheckValue(Value() + ASteps)); }

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    if (FMinValue == FMaxValue)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled steps = StepNone;
    if (Value() < std::max(FMinValue, FMaxValue))
        steps |= StepUpEnabled;
    if (Value() > std::min(FMinValue, FMaxValue))
        steps |= StepDownEnabled;
    return steps;
}

void TSpinEdit::focusOutEvent(QFocusEvent *AEvent)
{
    const int value = CheckValue(Value());
    QSpinBox::focusOutEvent(AEvent);
    setValue(value);
}

} // namespace tlx
