/*
 * Shows one shared panel with an optional animation and refuses to close it until the flag set by
 * SetCanCloseDialog allows it. GetPleaseWaitForm creates the panel on first use and
 * FreePleaseWaitForm destroys it, both through the pointer held by instance(). Showing the panel
 * refreshes its text, places it and starts the animation; closing or rejecting it stops the
 * animation.
 */
#include "foundation/widgets/frm_please_wait.h"

#include "foundation/utils.h"
#include "foundation/translate_language.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QScreen>

namespace tlx {

namespace {
TformPleaseWait *&instance()
{
    // Returned by reference, so the callers can both read and replace the one stored pointer.
    static TformPleaseWait *form = nullptr;
    return form;
}
const QColor kFill(51, 49, 50);
const QColor kSilver(0xC0, 0xC0, 0xC0);
} // namespace

TformPleaseWait::TformPleaseWait(QWidget *AParent)
    : QDialog(AParent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("formPleaseWait"));
    setFixedSize(515, 148);

    FAnimation = new QLabel(this);
    FAnimation->setObjectName(QStringLiteral("gifLoading"));
    FAnimation->setGeometry(26, 10, 128, 128);
    const QString gif = GetExeDir() + QStringLiteral("Images/Loading.gif");
    if (QFile::exists(gif)) {
        FMovie = new QMovie(gif, QByteArray(), this);
        if (FMovie->isValid()) {
            FMovie->setScaledSize(QSize(128, 128));
            FAnimation->setMovie(FMovie);
        } else {
            // A file that exists but cannot be read as a movie counts as no animation: FMovie goes
            // back to null, which HasAnimation and the start and stop code test.
            delete FMovie;
            FMovie = nullptr;
        }
    }

    lblPlaseWait = new QLabel(this);
    lblPlaseWait->setObjectName(QStringLiteral("lblPlaseWait"));
    QFont font(QStringLiteral("Gotham Pro Medium"));
    font.setPixelSize(21);
    lblPlaseWait->setFont(font);
    QPalette pal = lblPlaseWait->palette();
    pal.setColor(QPalette::WindowText, kSilver);
    lblPlaseWait->setPalette(pal);
    lblPlaseWait->move(180, 59);
}

TformPleaseWait::~TformPleaseWait()
{
    // Clears the shared pointer however the panel is destroyed, so the next GetPleaseWaitForm
    // makes a new one. Another instance leaves it alone.
    if (instance() == this)
        instance() = nullptr;
}

void TformPleaseWait::showEvent(QShowEvent *AEvent)
{
    lblPlaseWait->setText(GetManagerLanguage()->ActiveLang()->Massege_PleaseWait);
    // The text length changes with the language, so the label is resized after each new text.
    lblPlaseWait->adjustSize();
    // Centred on the program's main window when there is one.
    QWidget *main = QApplication::activeWindow();
    // The panel can itself be the active window; centring it on itself would leave it where it is,
    // so the primary screen is used.
    if (main == this)
        main = nullptr;
    const QRect area = main ? main->frameGeometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                : QRect());
    // With neither a window nor a screen the rectangle is invalid and the position stays as it
    // was.
    if (area.isValid())
        move(area.center() - rect().center());
    if (FMovie)
        FMovie->start();
    QDialog::showEvent(AEvent);
}

void TformPleaseWait::closeEvent(QCloseEvent *AEvent)
{
    // Nothing in this class resets the flag after closing, so a caller that shows the panel again
    // must first set it back to false to keep it closed to the operator.
    if (!fCanCloseDialog) {
        AEvent->ignore();
        return;
    }
    if (FMovie)
        FMovie->stop();
    QDialog::closeEvent(AEvent);
}

void TformPleaseWait::reject()
{
    // Escape and the window menu come here: refused until allowed.
    if (!fCanCloseDialog)
        return;
    if (FMovie)
        FMovie->stop();
    QDialog::reject();
}

void TformPleaseWait::paintEvent(QPaintEvent *AEvent)
{
    QDialog::paintEvent(AEvent);
    QPainter p(this);
    p.fillRect(rect(), kFill);
    QPen pen(kSilver);
    pen.setWidth(3);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
}

TformPleaseWait *GetPleaseWaitForm()
{
    if (!instance())
        instance() = new TformPleaseWait;
    return instance();
}

void FreePleaseWaitForm()
{
    if (TformPleaseWait *form = instance()) {
        // The delete runs the destructor, which clears the shared pointer, so a second call finds
        // nothing to do.
        form->SetCanCloseDialog(true);
        delete form;
    }
}

} // namespace tlx
