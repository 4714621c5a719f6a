/*
 * Asks for an access level and its password, and turns the answer into the dialog's result. The
 * constructor builds the fixed layout and wires the buttons and the Enter key; the texts and the
 * list of levels are filled in on each show, from the language active then. OK and Enter both lead
 * to TryLogin, which lets the access manager check the password and then accepts, stays open for
 * another try, or rejects.
 */
#include "foundation/widgets/frm_access_password.h"

#include "foundation/access_manager.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/sprite_btn.h"
#include "foundation/translate_language.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

namespace tlx {

namespace {
const QColor kFormColor(28, 27, 27);
const QColor kSilver(0xC0, 0xC0, 0xC0);

// The buttons' pictures, one per state, drawn here rather than shipped.
QPixmap buttonPicture(const QColor &AFill, const QColor &ALine)
{
    QPixmap pm(96, 30);
    // A new pixmap holds undefined pixels, so the corners outside the rounded frame must be
    // cleared first.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ALine, 1.5));
    p.setBrush(AFill);
    // The inset of 1 keeps the outline inside the pixmap: a pen 1.5 wide reaches 0.75 to each side
    // of the path, so it ends 0.25 from the edge.
    p.drawRoundedRect(QRectF(pm.rect()).adjusted(1, 1, -1, -1), 4, 4);
    return pm;
}

// Makes one button with a picture for each of four states: brighter when focused, darker when
// pressed, dim with a grey outline when disabled. AParent owns the button; the caller places it
// and sets OnClick.
TSpriteButton *newButton(QWidget *AParent, const QString &AName, const QString &ACaption)
{
    auto *b = new TSpriteButton(AParent);
    b->setObjectName(AName);
    b->SetPictureNormal(buttonPicture(QColor(64, 62, 63), kSilver));
    b->SetPictureFocused(buttonPicture(QColor(88, 86, 87), Qt::white));
    b->SetPicturePressed(buttonPicture(QColor(40, 39, 39), Qt::white));
    b->SetPictureDisabled(buttonPicture(QColor(45, 44, 44), QColor(90, 90, 90)));
    b->SetCaption(ACaption);
    // The button writes its caption in the button text colour.
    QPalette pal = b->palette();
    pal.setColor(QPalette::WindowText, kSilver);
    pal.setColor(QPalette::ButtonText, kSilver);
    b->setPalette(pal);
    return b;
}

// QLabel draws its text in the WindowText role, so that is the only role changed.
void silverText(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, kSilver);
    w->setPalette(pal);
}
} // namespace

// Without a manager given, the program's shared one is used. The form only keeps the pointer and
// does not delete it. The captions stay empty until showEvent.
TformAccessPassword::TformAccessPassword(TTLXAccessManager *AManager, QWidget *AParent)
    : QDialog(AParent, Qt::Dialog | Qt::FramelessWindowHint)
    , FManager(AManager ? AManager : GetAccessManager())
{
    setObjectName(QStringLiteral("formAccessPassword"));
    setFixedSize(334, 190);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormColor);
    setPalette(pal);
    setAutoFillBackground(true);

    QFont titleFont(QStringLiteral("Gotham Pro"));
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    QFont textFont(QStringLiteral("Gotham Pro"));
    textFont.setPixelSize(13);

    lblAccessPasswordForm = new QLabel(this);
    lblAccessPasswordForm->setObjectName(QStringLiteral("lblAccessPasswordForm"));
    lblAccessPasswordForm->setAlignment(Qt::AlignCenter);
    lblAccessPasswordForm->setFont(titleFont);
    lblAccessPasswordForm->setGeometry(10, 12, 314, 26);
    silverText(lblAccessPasswordForm);

    lblAccessModeCaption = new QLabel(this);
    lblAccessModeCaption->setObjectName(QStringLiteral("lblAccessModeCaption"));
    lblAccessModeCaption->setFont(textFont);
    lblAccessModeCaption->setGeometry(20, 54, 100, 24);
    silverText(lblAccessModeCaption);

    cbxAccessModeList = new QComboBox(this);
    cbxAccessModeList->setObjectName(QStringLiteral("cbxAccessModeList"));
    cbxAccessModeList->setGeometry(124, 54, 190, 24);

    lblPasswordCaption = new QLabel(this);
    lblPasswordCaption->setObjectName(QStringLiteral("lblPasswordCaption"));
    lblPasswordCaption->setFont(textFont);
    lblPasswordCaption->setGeometry(20, 92, 100, 24);
    silverText(lblPasswordCaption);

    edtPasswordEdit = new QLineEdit(this);
    edtPasswordEdit->setObjectName(QStringLiteral("edtPasswordEdit"));
    edtPasswordEdit->setEchoMode(QLineEdit::Password);
    edtPasswordEdit->setGeometry(124, 92, 190, 24);

    btnOk = newButton(this, QStringLiteral("btnOk"), QStringLiteral("OK"));
    // The pictures are 96 wide, so at x 64 and 174 they leave 64 free on both sides of the 334
    // wide form, with a gap of 14 between them.
    btnOk->move(64, 140);
    btnCancel = newButton(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    btnCancel->move(174, 140);

    btnOk->OnClick = [this](QObject *) { TryLogin(); };
    connect(edtPasswordEdit, &QLineEdit::returnPressed, this, &TformAccessPassword::TryLogin);
    btnCancel->OnClick = [this](QObject *) { reject(); };

    // The form has its fixed size by now, so rect() gives the true centre. On a 1920 by 1080
    // screen at the origin it moves to 959 - 166 = 793 and 539 - 94 = 445.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TformAccessPassword::showEvent(QShowEvent *AEvent)
{
    lblAccessPasswordForm->setText(GetManagerLanguage()->ActiveLang()->AccessPasswordForm);
    lblAccessModeCaption->setText(GetManagerLanguage()->ActiveLang()->AccessMode);
    lblPasswordCaption->setText(GetManagerLanguage()->ActiveLang()->Password);
    // Emptied first, since the form may be shown more than once and the levels would pile up.
    cbxAccessModeList->clear();
    // Each item carries its access mode as data; TryLogin reads that and not the position in the
    // list.
    cbxAccessModeList->addItem(GetManagerLanguage()->ActiveLang()->ModeAdmin, int(amAdmin));
    cbxAccessModeList->addItem(GetManagerLanguage()->ActiveLang()->ModeSupervisor, int(amSupervisor));
    cbxAccessModeList->addItem(GetManagerLanguage()->ActiveLang()->ModeOperator, int(amOperator));
    // Index 2 is the operator, the third item added above; keep the two in step when the order
    // changes.
    cbxAccessModeList->setCurrentIndex(2);
    QDialog::showEvent(AEvent);
    edtPasswordEdit->setFocus();
}

void TformAccessPassword::paintEvent(QPaintEvent *AEvent)
{
    QDialog::paintEvent(AEvent);
    QPainter p(this);
    QPen pen(kSilver);
    pen.setWidth(3);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    // The pen is 3 wide and centred on its path, so an inset of 1.5 puts the whole frame inside
    // the form, from its edge to 3 pixels in.
    p.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

// Checks the password for the chosen level. A match closes the form with Accepted. Otherwise the
// operator is asked whether to go on: Yes empties the field and keeps the form open, and any other
// answer closes it with Rejected.
void TformAccessPassword::TryLogin()
{
    const auto mode = TTLXAccessMode(cbxAccessModeList->currentData().toInt());
    if (FManager->HasValidatePass(mode, edtPasswordEdit->text())) {
        accept();
        return;
    }
    if (ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Message_InCorrectPassword, mtConfirmation, mbYes | mbNo) == mrYes) {
        QApplication::beep();
        edtPasswordEdit->clear();
        edtPasswordEdit->setFocus();
        return;
    }
    reject();
}

} // namespace tlx
