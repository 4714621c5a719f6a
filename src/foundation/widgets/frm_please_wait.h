#pragma once
// The please-wait window: a small always-on-top panel with an animation,
// shown while a long task runs. The operator cannot close it; the code that
// showed it allows closing and closes it after the task. The window lives
// from its first use to the end of the program (FreePleaseWaitForm).
// GUI thread only.

#include <QDialog>

class QLabel;
class QMovie;

namespace tlx {

class TformPleaseWait : public QDialog
{
    Q_OBJECT
public:
    explicit TformPleaseWait(QWidget *AParent = nullptr);
    ~TformPleaseWait() override;

    void SetCanCloseDialog(bool ACanClose) { fCanCloseDialog = ACanClose; }
    bool CanCloseDialog() const { return fCanCloseDialog; }
    bool HasAnimation() const { return FMovie != nullptr; }

    QLabel *lblPlaseWait = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    bool fCanCloseDialog = false;
    QLabel *FAnimation = nullptr;
    QMovie *FMovie = nullptr;
};

TformPleaseWait *GetPleaseWaitForm();
// Allows closing and frees the window (shut-down).
void FreePleaseWaitForm();

} // namespace tlx
