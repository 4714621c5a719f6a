#pragma once
// The real-number spin edit: a one-line edit with up and down arrows for a
// value between two bounds, rounded to a decimal position, optionally
// followed by a unit's name, with a filter on typed characters. Its
// arithmetic is TFloatSpinEditModel (ui/float_spin_edit.h); this is the
// widget around it. The text is the operator's while typing: it is read,
// clamped and rounded when the field is left or a value is written.
// Refused characters and read-only steps sound the beep. The mouse wheel
// passes over it to the parent. GUI thread only.

#include "foundation/widgets/control_events.h"
#include "ui/float_spin_edit.h"

#include <QAbstractSpinBox>

#include <functional>

namespace tlx {

class TFloatSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit TFloatSpinEdit(QWidget *AParent = nullptr);
    ~TFloatSpinEdit() override;

    // The text read (in the base unit), not clamped; writing clamps, rounds
    // and rewrites the text.
    TFloatValue Value();
    void SetValue(TFloatValue AValue);
    // The same in the current unit.
    TFloatValue UnitValue();
    void SetUnitValue(TFloatValue AValue);

    TFloatValue MinValue() const { return FModel.MinValue(); }
    void SetMinValue(TFloatValue AValue) { FModel.SetMinValue(AValue); }
    TFloatValue MaxValue() const { return FModel.MaxValue(); }
    void SetMaxValue(TFloatValue AValue) { FModel.SetMaxValue(AValue); }
    TFloatValue Increment() const { return FModel.Increment(); }
    void SetIncrement(TFloatValue AValue) { FModel.SetIncrement(AValue); }
    int Precision() const { return FModel.Precision(); }
    // Raises EInvalidArgument outside -20..20.
    void SetPrecision(int AValue);
    QString Unites() const { return FModel.Unites(); }
    void SetUnites(const QString &AText);
    int CurrentUnit() const { return FModel.CurrentUnit(); }
    void SetCurrentUnit(int AValue);
    int DefaultUnit() const { return FModel.DefaultUnit(); }
    void SetDefaultUnit(int AValue);
    bool EditorEnabled() const { return FModel.EditorEnabled(); }
    void SetEditorEnabled(bool AValue) { FModel.SetEditorEnabled(AValue); }
    bool DecimalEnabled() const { return FModel.DecimalEnabled(); }
    void SetDecimalEnabled(bool AValue) { FModel.SetDecimalEnabled(AValue); }
    bool NegativeEnabled() const { return FModel.NegativeEnabled(); }
    void SetNegativeEnabled(bool AValue) { FModel.SetNegativeEnabled(AValue); }
    // Focus that does not come from a mouse click selects the whole text.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool AValue) { FAutoSelect = AValue; }
    QString Text() const;

    virtual bool AcceptChar(QChar AKey);
    // One Increment up or down; read-only, only the beep.
    virtual void StepUp();
    virtual void StepDown();

    void stepBy(int ASteps) override;

    // Fired on every change of the text, typed or written.
    TNotifyEvent OnChange;
    // The beep of refused keys and read-only steps (the system beep unless
    // a test sets another).
    std::function<void()> Beep;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void focusInEvent(QFocusEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;
    void contextMenuEvent(QContextMenuEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void DoBeep();
    bool CanPasteOrCut() const { return FModel.EditorEnabled() && !isReadOnly(); }

    TFloatSpinEditModel FModel;
    bool FAutoSelect = true;
};

} // namespace tlx
