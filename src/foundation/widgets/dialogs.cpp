/*
 * Builds the message dialog and the input box in code, runs each one until it is answered and
 * returns the answer. DoExecute creates the form and its buttons, PrepareButtons then finds the
 * buttons by object name and binds their results, and the code given to done() becomes the return
 * value. A normal run uses a modal exec(); once the program is shutting down, a hand-written event
 * loop takes its place. InputQueryEx is separate: it places its controls by hand in font-based
 * units and writes the caller's value only on OK.
 */
#include "foundation/widgets/dialogs.h"

#include "foundation/widgets/application.h"
#include "foundation/translate_language.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tlx {

namespace {

// The lowest byte is red and the third is blue, the reverse of the usual RGB notation: 0x323133
// gives red 0x33, green 0x31 and blue 0x32.
QColor colorOf(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

void paintDark(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colorOf(DialogColor));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QFont gothamMedium(const QFont &base)
{
    QFont f = base;
    f.setFamily(QStringLiteral("Gotham Pro Medium"));
    return f;
}

// Escape answers Abort whatever the buttons; it never acts as Cancel. The
// close box answers Cancel.
class TMessageDlgForm : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Caught before QDialog sees it, because QDialog turns Escape into reject(), which answers
        // Cancel here.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            done(mrAbort);
            return;
        }
        QDialog::keyPressEvent(e);
    }
    // QDialog's own reject() would finish with 0, which callers would read as mrNone.
    void reject() override { done(mrCancel); }
};

// Name becomes the button's object name, by which PrepareButtons finds it; Caption is the text
// shown unless PrepareButtons replaces it.
struct ButtonDef
{
    TMsgDlgBtn Btn;
    const char *Name;
    const char *Caption;
};

// The platform's order of buttons on the dialog.
const ButtonDef kButtonDefs[] = {
    {mbYes, "Yes", "&Yes"},          {mbNo, "No", "&No"},
    {mbOK, "OK", "OK"},              {mbCancel, "Cancel", "Cancel"},
    {mbAbort, "Abort", "&Abort"},    {mbRetry, "Retry", "&Retry"},
    {mbIgnore, "Ignore", "&Ignore"}, {mbAll, "All", "&All"},
    {mbNoToAll, "NoToAll", "N&o to All"}, {mbYesToAll, "YesToAll", "Yes to &All"},
    {mbHelp, "Help", "&Help"},       {mbClose, "Close", "&Close"},
};

} // namespace

QString DialogTypeCaption(TMsgDlgType ADlgType)
{
    switch (ADlgType) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    case mtCustom: break;
    }
    return QString();
}

TMessageDlgEx::~TMessageDlgEx()
{
    // DoExecute frees the form and clears the pointer itself, so this deletes something only when
    // DoExecute was left early by an exception.
    delete fForm;
}

int TMessageDlgEx::DoExecute(const QString &Caption, const QString &Msg, TMsgDlgType DlgType,
                             TMsgDlgButtons Buttons)
{
    // 1. The form with its icon, message and buttons, not yet shown.
    auto *form = new TMessageDlgForm(QApplication::activeWindow());
    // Stored at once because PrepareButtons and Form() work through this member.
    fForm = form;
    form->setObjectName(QStringLiteral("MessageDlgEx"));
    form->setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *body = new QHBoxLayout;
    // SP_CustomBase serves as the mark for no icon; mtCustom keeps it, and the message then takes
    // the full width.
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (DlgType) {
    case mtWarning: icon = QStyle::SP_MessageBoxWarning; break;
    case mtError: icon = QStyle::SP_MessageBoxCritical; break;
    case mtInformation: icon = QStyle::SP_MessageBoxInformation; break;
    case mtConfirmation: icon = QStyle::SP_MessageBoxQuestion; break;
    case mtCustom: break;
    }
    if (icon != QStyle::SP_CustomBase) {
        auto *image = new QLabel(form);
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(form->style()->standardIcon(icon).pixmap(32, 32));
        body->addWidget(image, 0, Qt::AlignTop);
    }
    auto *message = new QLabel(Msg, form);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);
    // Text that looks like markup is shown literally instead of being rendered as rich text.
    message->setTextFormat(Qt::PlainText);
    body->addWidget(message, 1);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    bool first = true;
    // The table decides the order, not the caller, and the first button present becomes the
    // default. Buttons of mbCancel | mbYes | mbNo is 8 + 1 + 2 = 11 and gives Yes, No, Cancel,
    // with Enter answering Yes.
    for (const ButtonDef &def : kButtonDefs) {
        if (!(Buttons & def.Btn))
            continue;
        auto *b = new QPushButton(QString::fromLatin1(def.Caption), form);
        b->setObjectName(QString::fromLatin1(def.Name));
        // An auto-default button becomes the default when it gets the focus; switched off, Enter
        // keeps meaning the first button.
        b->setAutoDefault(false);
        if (first) {
            b->setDefault(true);
            first = false;
        }
        row->addWidget(b);
    }
    row->addStretch(1);
    auto *outer = new QVBoxLayout(form);
    outer->addLayout(body);
    outer->addLayout(row);

    // 2. to 4. The dark look, the buttons and the message label.
    paintDark(form);
    // Must follow the creation of the controls, which it looks up by name, and precede the label's
    // styling, since it is what sets fMessageLabel.
    PrepareButtons();
    if (fMessageLabel) {
        QPalette pal = fMessageLabel->palette();
        pal.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
        fMessageLabel->setPalette(pal);
        fMessageLabel->setFont(gothamMedium(fMessageLabel->font()));
    }

    // 6. Caption.
    form->setWindowTitle(!Caption.isEmpty() ? Caption : DialogTypeCaption(DlgType));

    // 7. Show and wait for an answer.
    int result = mrNone;
    if (!ApplicationTerminated()) {
        form->setWindowModality(Qt::ApplicationModal);
        result = form->exec();
    } else {
        // During shut-down there may be no modal loop to rely on: show the
        // form and pump events until it is answered.
        QPointer<QDialog> guard(form);
        bool answered = false;
        // done() emits finished, so a bound button, Escape and the close box all end the loop
        // below. The separate flag keeps the loop from depending on the value of the result.
        QObject::connect(form, &QDialog::finished, form, [&](int r) {
            result = r;
            answered = true;
        });
        form->show();
        while (!answered && guard)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (guard)
            form->close();
    }

    // 8. Free the form.
    fButtonList.clear();
    // The list and the label pointer refer to children of the form, so they are emptied before it
    // is deleted; after the return the accessors hold nothing stale.
    fMessageLabel = nullptr;
    delete fForm;
    fForm = nullptr;
    return result;
}

// Gives the buttons on the form their modal results and translated captions. Names without a
// button are skipped, so one table serves every combination, and the name comparison ignores case
// because "Ok" here has to match the object name "OK".
void TMessageDlgEx::PrepareButtons()
{
    struct Bind
    {
        const char *Name;
        int Result;
        QString Caption; // empty: the platform's
    };
    // Built anew on each call, so the captions follow the language active when the dialog opens.
    const Bind binds[] = {
        {"Ok", mrOk, GetManagerLanguage()->ActiveLang()->Message_ButtonOk},
        {"Yes", mrYes, GetManagerLanguage()->ActiveLang()->Message_ButtonYes},
        {"No", mrNo, GetManagerLanguage()->ActiveLang()->Message_ButtonNo},
        {"Abort", mrAbort, QString()},
        {"Cancel", mrCancel, QString()},
        {"Retry", mrRetry, QString()},
        {"Ignore", mrIgnore, QString()},
    };
    fButtonList.clear();
    const auto buttons = fForm->findChildren<QPushButton *>();
    for (const Bind &bind : binds) {
        const QString name = QString::fromLatin1(bind.Name);
        QPushButton *found = nullptr;
        for (QPushButton *b : buttons) {
            if (b->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                found = b;
                break;
            }
        }
        if (!found)
            continue;
        const int result = bind.Result;
        QDialog *form = fForm;
        // The lambda copies the form pointer and the result, because the table it was read from is
        // gone by the time of the click.
        QObject::connect(found, &QPushButton::clicked, form, [form, result] { form->done(result); });
        // The tag is the position in fButtonList, which follows this table and not the screen:
        // with Yes and OK shown, OK gets 0 and Yes gets 1 although Yes stands first.
        found->setProperty("tag", int(fButtonList.size()));
        if (!bind.Caption.isEmpty())
            found->setText(bind.Caption);
        fButtonList.append(found);
    }
    fMessageLabel = fForm->findChild<QLabel *>(QStringLiteral("Message"));
}

int ShowMessageDialog(const QString &AMsg, TMsgDlgType ADlgType, TMsgDlgButtons AButtons)
{
    // The empty caption makes DoExecute use the standard one for the dialog type.
    return ShowMessageDialogWithCaption(QString(), AMsg, ADlgType, AButtons);
}

int ShowMessageDialogWithCaption(const QString &ACaption, const QString &AMsg,
                                 TMsgDlgType ADlgType, TMsgDlgButtons AButtons)
{
    TMessageDlgEx dlg;
    return dlg.DoExecute(ACaption, AMsg, ADlgType, AButtons);
}

bool InputQueryEx(const QString &ACaption, const QString &APrompt, QString &AValue)
{
    QDialog form(QApplication::activeWindow());
    form.setObjectName(QStringLiteral("InputQueryEx"));
    form.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    form.setWindowTitle(ACaption);
    paintDark(&form);

    // Dialog units: a quarter of the average character width across, an
    // eighth of the character height down.
    const QFontMetrics fm(form.font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int avgWidth = fm.horizontalAdvance(letters) / 52;
    const int charHeight = fm.height();
    // Multiplies before dividing to keep the fraction: with an average width of 7, 164 units give
    // 1148 / 4 = 287 pixels, whereas 7 / 4 first would give only 164.
    auto du_x = [avgWidth](int units) { return units * avgWidth / 4; };
    auto du_y = [charHeight](int units) { return units * charHeight / 8; };

    auto *prompt = new QLabel(APrompt, &form);
    prompt->setObjectName(QStringLiteral("Prompt"));
    prompt->setWordWrap(true);
    prompt->setFont(gothamMedium(prompt->font()));
    QPalette pal = prompt->palette();
    pal.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    prompt->setPalette(pal);
    // Only the width is a real limit; the height of 10000 leaves the wrapped prompt room to grow,
    // and the measured height then decides where the edit line goes.
    const QRect textRect = QFontMetrics(prompt->font())
                               .boundingRect(QRect(0, 0, du_x(164), 10000), Qt::TextWordWrap, APrompt);
    prompt->setGeometry(du_x(8), du_y(8), std::min(du_x(164), std::max(textRect.width(), 1)),
                        textRect.height());

    auto *edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("Edit"));
    // Also cuts a longer initial AValue to 255 characters.
    edit->setMaxLength(255);
    edit->setText(AValue);
    edit->selectAll();
    // QRect's bottom() is the last row inside the rectangle, hence the + 1 before the gap of 5. A
    // prompt at top 16 with height 20 ends at 35, so the edit line starts at 41.
    edit->setGeometry(du_x(8), prompt->geometry().bottom() + 1 + 5, du_x(164), edit->sizeHint().height());

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    auto *ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    // The pair is centred in the form's 180 units: OK spans 38 to 88 and Cancel 92 to 142, leaving
    // 38 on either side.
    ok->setGeometry(du_x(38), buttonTop, du_x(50), du_y(14));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &form);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(du_x(92), buttonTop, du_x(50), du_y(14));
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

    form.setFixedSize(du_x(180), buttonTop + du_y(14) + 13);
    edit->setFocus();
    // Cancel, Escape and the close box all leave here, before AValue is touched. An empty text
    // confirmed with OK still counts as an answer.
    if (form.exec() != QDialog::Accepted)
        return false;
    AValue = edit->text();
    return true;
}

} // namespace tlx
