#pragma once
// The form base of the main window and the editors, and their combo box.
//
// TForm sees every key pressed in it before the control with the focus
// (key preview) and hands it to the handler set with SetOnKeyDown; each
// time it is shown it takes its components' hints from the active
// language's section "Hint." + the form's object name, keyed by each
// component's object name. TComboBox sizes its items to its font and lets
// the mouse wheel pass over it without changing the choice. GUI thread only.

#include "foundation/widgets/control_events.h"

#include <QComboBox>
#include <QDialog>

namespace tlx {

class TForm : public QDialog
{
    Q_OBJECT
public:
    explicit TForm(QWidget *AOwner = nullptr);
    ~TForm() override;

    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool AValue) { FKeyPreview = AValue; }
    // The form's own key-down handler; it runs behind the form's key preview.
    void SetOnKeyDown(TKeyEvent AHandler) { fOldKeyDown = std::move(AHandler); }

    // Sets every component's hint that the active language has for it.
    void TranslateHint();
    int ShowModal() { return exec(); }

    // Fired when the form is shown, after its hints are translated.
    TNotifyEvent OnShow;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

    TKeyEvent fOldKeyDown;
    bool FKeyPreview = false;
};

class TComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TComboBox(QWidget *AParent = nullptr);

    // Height of one item of the drop-down list.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int AHeight);

protected:
    void showEvent(QShowEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void FitItemHeight();

    int FItemHeight = 0;
};

// The hint that the active language has for a form's component; empty when
// none.
QString LanguageHint(const QString &AFormName, const QString &AComponentName);

} // namespace tlx
