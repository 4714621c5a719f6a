#pragma once
// The login form shown before the main window when access control is on.
// It closes with Accepted once a level's password was entered correctly
// (that level is then current in the access manager) and with Rejected when
// the operator gives up. GUI thread only.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tlx {

class TSpriteButton;
class TTLXAccessManager;

class TformAccessPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TformAccessPassword(TTLXAccessManager *AManager = nullptr, QWidget *AParent = nullptr);

    QLabel *lblAccessPasswordForm = nullptr;
    QLabel *lblAccessModeCaption = nullptr;
    QLabel *lblPasswordCaption = nullptr;
    QComboBox *cbxAccessModeList = nullptr;
    QLineEdit *edtPasswordEdit = nullptr;
    TSpriteButton *btnOk = nullptr;
    TSpriteButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void TryLogin();

    TTLXAccessManager *FManager;
};

} // namespace tlx
