/*
 * Keeps a Qt spin box's line edit and a value model in step. Edits of the line reach the model
 * through textChanged, and text the model writes comes back through its OnTextChanged callback.
 * Typed characters pass the model's translation and filter before the base class may insert them,
 * while arrow keys and arrow buttons meet in StepUp and StepDown. Leaving the field hands the text
 * to the model once more and lets it settle the value.
 */
#include "ui/widgets/float_spin_edit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

namespace tlx {

TFloatSpinEdit::TFloatSpinEdit(QWidget *AParent)
    : QAbstractSpinBox(AParent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setKeyboardTracking(true);
    lineEdit()->setText(FModel.Text());
    // Dropped or middle-clicked text would bypass the paste rule.
    lineEdit()->setAcceptDrops(false);
    lineEdit()->installEventFilter(this);
    // The model takes the text before OnChange runs, so a handler that asks for Value() gets the
    // new one. Text written by the model also arrives here; the echo ends because QLineEdit emits
    // textChanged only when the text differs.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString &AText) {
        FModel.SetText(AText);
        if (OnChange)
            OnChange(this);
    });
    FModel.OnTextChanged = [this](const QString &AText) { lineEdit()->setText(AText); };
}

// The callback captures this, so it is dropped before the widget is taken apart.
TFloatSpinEdit::~TFloatSpinEdit() { FModel.OnTextChanged = nullptr; }

QString TFloatSpinEdit::Text() const { return lineEdit()->text(); }

TFloatValue TFloatSpinEdit::Value() { return FModel.Value(); }

void TFloatSpinEdit::SetValue(TFloatValue AValue) { FModel.SetValue(AValue); }

TFloatValue TFloatSpinEdit::UnitValue() { return FModel.UnitValue(); }

void TFloatSpinEdit::SetUnitValue(TFloatValue AValue) { FModel.SetUnitValue(AValue); }

void TFloatSpinEdit::SetPrecision(int AValue) { FModel.SetPrecision(AValue); }

void TFloatSpinEdit::SetUnites(const QString &AText) { FModel.SetUnites(AText); }

void TFloatSpinEdit::SetCurrentUnit(int AValue) { FModel.SetCurrentUnit(AValue); }

void TFloatSpinEdit::SetDefaultUnit(int AValue) { FModel.SetDefaultUnit(AValue); }

void TFloatSpinEdit::DoBeep()
{
    if (Beep)
        Beep();
    else
        QApplication::beep();
}

bool TFloatSpinEdit::AcceptChar(QChar AKey) { return FModel.AcceptChar(AKey); }

void TFloatSpinEdit::StepUp()
{
    if (isReadOnly())
        DoBeep();
    else
        FModel.StepUp();
}

void TFloatSpinEdit::StepDown()
{
    if (isReadOnly())
        DoBeep();
    else
        FModel.StepDown();
}

// Only the sign counts: stepBy(10) moves one Increment, just as stepBy(1) does, and 0 does
// nothing.
void TFloatSpinEdit::stepBy(int ASteps)
{
    // The arrows' buttons (held down, they repeat).
    if (ASteps > 0)
        StepUp();
    else if (ASteps < 0)
        StepDown();
}

QAbstractSpinBox::StepEnabled TFloatSpinEdit::stepEnabled() const
{
    // Always: a read-only edit answers its arrows with the beep.
    return StepUpEnabled | StepDownEnabled;
}

void TFloatSpinEdit::keyPressEvent(QKeyEvent *AEvent)
{
    switch (AEvent->key()) {
    case Qt::Key_Up:
        StepUp();
        AEvent->accept();
        return;
    case Qt::Key_Down:
        StepDown();
        AEvent->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // No steps of ten here.
        AEvent->ignore();
        return;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The form's, not a character of the edit.
        QAbstractSpinBox::keyPressEvent(AEvent);
        return;
    default:
        break;
    }

    // Enter and Backspace become the codes 13 and 8, so the filter judges them like characters.
    // Keys without text, such as the cursor keys, skip the filter.
    QChar key;
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        key = QChar(13);
    else if (AEvent->key() == Qt::Key_Backspace)
        key = QChar(8);
    else if (!AEvent->text().isEmpty())
        key = AEvent->text().at(0);
    else {
        QAbstractSpinBox::keyPressEvent(AEvent);
        return;
    }

    const QChar typed = FModel.TypedChar(key);
    if (!AcceptChar(typed)) {
        AEvent->accept();
        DoBeep();
        return;
    }
    // The base class would insert the event's own character, so a replaced one is inserted here,
    // over any selection. A read-only edit swallows it without a beep.
    if (typed != key) {
        AEvent->accept();
        if (!isReadOnly())
            lineEdit()->insert(QString(typed));
        return;
    }
    QAbstractSpinBox::keyPressEvent(AEvent);
}

void TFloatSpinEdit::focusInEvent(QFocusEvent *AEvent)
{
    QAbstractSpinBox::focusInEvent(AEvent);
    if (FAutoSelect && AEvent->reason() != Qt::MouseFocusReason)
        selectAll();
}

void TFloatSpinEdit::focusOutEvent(QFocusEvent *AEvent)
{
    // The order matters: FocusExit must work on the text shown, and the base class emits
    // editingFinished, whose handlers should find the settled text.
    FModel.SetText(lineEdit()->text());
    FModel.FocusExit();
    QAbstractSpinBox::focusOutEvent(AEvent);
}

void TFloatSpinEdit::wheelEvent(QWheelEvent *AEvent) { AEvent->ignore(); }

void TFloatSpinEdit::contextMenuEvent(QContextMenuEvent *AEvent)
{
    // The caller owns this menu, but its parent is the line edit. Should both die while exec runs
    // its event loop, the QPointer turns null and the delete does nothing.
    QPointer<QMenu> menu = lineEdit()->createStandardContextMenu();
    if (!menu)
        return;
    // Actions are only ever switched off here: one that Qt has disabled, such as Cut without a
    // selection, stays so.
    for (QAction *action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste") || action->objectName() == QLatin1String("edit-cut"))
            action->setEnabled(action->isEnabled() && CanPasteOrCut());
    menu->exec(AEvent->globalPos());
    delete menu;
    AEvent->accept();
}

bool TFloatSpinEdit::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The selection's middle-button paste obeys the same rule as the menu's.
    if (AWatched == lineEdit() && !CanPasteOrCut()
        && (AEvent->type() == QEvent::MouseButtonRelease || AEvent->type() == QEvent::MouseButtonPress)
        && static_cast<QMouseEvent *>(AEvent)->button() == Qt::MiddleButton)
        return true;
    return QAbstractSpinBox::eventFilter(AWatched, AEvent);
}

} // namespace tlx
