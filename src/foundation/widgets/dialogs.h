#pragma once
// The program's styled message dialog and one-line input box. Every question
// and error message put to the operator goes through ShowMessageDialog: the
// dark look, the language's words on OK, Yes and No, and Escape answering
// Abort whatever the buttons. GUI thread only; no state survives a call.

#include <QList>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace tlx {

enum TMsgDlgType : int {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4
};

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11
};
using TMsgDlgButtons = unsigned;

// Modal results, numbered as the stored and compared values of callers.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11
};

// The dialog background of the program's dark look.
inline constexpr unsigned DialogColor = 0x323133; // red 51, green 49, blue 50

class TMessageDlgEx
{
public:
    TMessageDlgEx() = default;
    virtual ~TMessageDlgEx();
    TMessageDlgEx(const TMessageDlgEx &) = delete;
    TMessageDlgEx &operator=(const TMessageDlgEx &) = delete;

    int DoExecute(const QString &Caption, const QString &Msg, TMsgDlgType DlgType,
                  TMsgDlgButtons Buttons);

    const QList<QPushButton *> &ButtonList() const { return fButtonList; }
    QLabel *MessageLabel() const { return fMessageLabel; }
    // The form while it is shown (tests reach it through here).
    QDialog *Form() const { return fForm; }

protected:
    virtual void PrepareButtons();

private:
    QDialog *fForm = nullptr;
    QList<QPushButton *> fButtonList;
    QLabel *fMessageLabel = nullptr;
};

// The standard caption of a dialog type; empty for mtCustom.
QString DialogTypeCaption(TMsgDlgType ADlgType);

int ShowMessageDialog(const QString &AMsg, TMsgDlgType ADlgType, TMsgDlgButtons AButtons);
int ShowMessageDialogWithCaption(const QString &ACaption, const QString &AMsg,
                                 TMsgDlgType ADlgType, TMsgDlgButtons AButtons);

// One line of text; True and AValue changed only when confirmed with OK.
bool InputQueryEx(const QString &ACaption, const QString &APrompt, QString &AValue);

} // namespace tlx
