#pragma once
// The whole-number spin edit of the program's forms. Its limits act as a
// classic form spin edit's do, which a plain QSpinBox does not: writing
// Value brings it into MinValue..MaxValue (no limits while the two are
// equal), but setting the limits leaves the value shown as it is, and a
// number typed outside them stays until the edit loses the focus, when it
// is brought into range. Text that is not a number reads, and is corrected
// to, the minimum. MaxLength limits the digits that can be typed.
// GUI thread only.

#include <QSpinBox>

namespace tlx {

class TSpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget *AParent = nullptr);

    int MinValue() const { return FMinValue; }
    void SetMinValue(int AValue) { FMinValue = AValue; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int AValue) { FMaxValue = AValue; }
    // Characters (digits and sign) that can be typed; 0 for no limit. A
    // longer value already shown stays whole.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int ALength) { FMaxLength = ALength > 0 ? ALength : 0; }

    // The number shown, not brought into range; the minimum for text that
    // is not a number.
    int Value() const;
    // Brought into MinValue..MaxValue unless the two are equal.
    void SetValue(int AValue);

    // The arrows and keys step within the limits.
    void stepBy(int ASteps) override;

protected:
    void focusOutEvent(QFocusEvent *AEvent) override;
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString &AInput, int &APos) const override;

private:
    int CheckValue(int AValue) const;

    int FMinValue = 0;
    int FMaxValue = 0;
    int FMaxLength = 0;
};

} // namespace tlx
