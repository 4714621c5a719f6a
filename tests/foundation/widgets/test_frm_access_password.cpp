/*
 * Runs the access password form modally and checks what it shows, which access mode a login sets
 * and how the form closes. Apart from the caption test, the tests go through runForm, which
 * registers a callback for the form and then blocks in exec() until the callback's input has
 * closed it. Passwords are stored once for the whole run, while each test gets its own manager,
 * whose access mode is read after the form has gone.
 */
#include "foundation/access_manager.h"
#include "foundation/utils.h"
#include "foundation/widgets/frm_access_password.h"
#include "foundation/widgets/modal_answer.h"
#include "foundation/widgets/sprite_btn.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using tlx::testing::AnswerNextWindow;

class TestFrmAccessPassword : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<TTLXAccessManager> manager;

    // Runs the form modally; AAct works on it once it is up.
    int runForm(std::function<void(TformAccessPassword *)> AAct)
    {
        TformAccessPassword form(manager.get());
        // Registered before exec(), which does not return until the form is closed, so nothing
        // after it could reach the open form.
        AnswerNextWindow(QStringLiteral("formAccessPassword"),
                         [AAct](QWidget *w) { AAct(static_cast<TformAccessPassword *>(w)); });
        return form.exec();
    }

    // The level is the row in the combo box: 0 owner, 1 administrator, 2 operator. Return submits
    // the form, so level and text have to be set before it.
    static void enter(TformAccessPassword *f, int level, const QString &pass)
    {
        f->cbxAccessModeList->setCurrentIndex(level);
        f->edtPasswordEdit->setText(pass);
        QTest::keyClick(f->edtPasswordEdit, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        SetExeDir(home.path());
        // The writer is destroyed on return; the managers made later in init() can only know the
        // passwords from what it stored.
        TTLXAccessManager writer;
        QVERIFY(writer.SetPasswords(true, QStringLiteral("own"), QStringLiteral("adm"), QString()));
    }
    // Runs before each data row too, so a login in one row cannot leave its mode behind for the
    // next.
    void init() { manager = std::make_unique<TTLXAccessManager>(); }
    void cleanup() { tlx::testing::CancelPendingAnswers(); }

    void buttonCaptionsAreReadableOnTheirPictures()
    {
        // The caption is the only thing that tells the two buttons apart.
        TformAccessPassword form(manager.get());
        for (TSpriteButton *b : {form.btnOk, form.btnCancel}) {
            const QImage image = b->grab().toImage();
            // Cuts 6 pixels off each side so that a light frame does not count as caption: an 80
            // by 30 button leaves 68 by 18.
            const QRect inner = image.rect().adjusted(6, 6, -6, -6);
            int light = 0;
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x)
                    if (image.pixelColor(x, y).lightness() > 150)
                        ++light;
            QVERIFY2(light > 20, qPrintable(b->objectName()));
        }
    }

    void showsLevelsWithOperatorSelected()
    {
        // The values are copied out because the form is a local of runForm and no longer exists
        // when they are compared.
        QStringList items;
        int index = -1;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        bool focused = false;
        runForm([&](TformAccessPassword *f) {
            for (int i = 0; i < f->cbxAccessModeList->count(); ++i)
                items << f->cbxAccessModeList->itemText(i);
            index = f->cbxAccessModeList->currentIndex();
            echo = f->edtPasswordEdit->echoMode();
            // focusWidget() does not depend on the window being active, which a
            // loaded offscreen run does not guarantee.
            focused = f->focusWidget() == f->edtPasswordEdit;
            QCOMPARE(f->size(), QSize(334, 190));
            QTest::mouseClick(f->btnCancel, Qt::LeftButton);
        });
        QCOMPARE(items, (QStringList{"Владелец", "Администратор", "Оператор"}));
        QCOMPARE(index, 2);
        QCOMPARE(echo, QLineEdit::Password);
        QVERIFY(focused);
    }

    void rightPasswordLogsIn_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<int>("mode");
        // The mode names do not follow the captions: the owner gets amAdmin and the administrator
        // amSupervisor.
        QTest::newRow("owner") << 0 << "own" << int(amAdmin);
        QTest::newRow("administrator") << 1 << "adm" << int(amSupervisor);
        QTest::newRow("operator, empty") << 2 << "" << int(amOperator);
    }
    void rightPasswordLogsIn()
    {
        QFETCH(int, index);
        QFETCH(QString, pass);
        QFETCH(int, mode);
        QCOMPARE(runForm([&](TformAccessPassword *f) { enter(f, index, pass); }), int(QDialog::Accepted));
        QCOMPARE(int(manager->CurrentAccessMode()), mode);
    }

    void wrongPasswordThenRetry()
    {
        // Starts as something other than empty, so the empty text compared at the end proves that
        // the field was read and had been cleared.
        QString afterRetry = QStringLiteral("unchanged");
        const int r = runForm([&](TformAccessPassword *f) {
            // Registered before the wrong password is entered, because that is what opens the
            // message box. The administrator's password is first tried at level 0, where it must
            // fail, then at level 1.
            AnswerNextWindow(QStringLiteral("MessageDlgEx"), [f, &afterRetry](QWidget *dlg) {
                dlg->findChild<QPushButton *>(QStringLiteral("Yes"))->click();
                // Deferred to the event loop so that the click can finish and the box can close
                // before the field is read and the second try is typed.
                QTimer::singleShot(0, f, [f, &afterRetry] {
                    afterRetry = f->edtPasswordEdit->text();
                    enter(f, 1, QStringLiteral("adm"));
                });
            });
            enter(f, 0, QStringLiteral("adm"));
        });
        QCOMPARE(r, int(QDialog::Accepted));
        QCOMPARE(afterRetry, QString());
        QCOMPARE(manager->CurrentAccessMode(), amSupervisor);
    }

    void wrongPasswordGivenUpCancels_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("No") << false;
        QTest::newRow("Escape") << true;
    }
    void wrongPasswordGivenUpCancels()
    {
        QFETCH(bool, escape);
        const int r = runForm([escape](TformAccessPassword *f) {
            AnswerNextWindow(QStringLiteral("MessageDlgEx"), [escape](QWidget *dlg) {
                if (escape)
                    QTest::keyClick(dlg, Qt::Key_Escape);
                else
                    dlg->findChild<QPushButton *>(QStringLiteral("No"))->click();
            });
            f->edtPasswordEdit->setText(QStringLiteral("nope"));
            QTest::mouseClick(f->btnOk, Qt::LeftButton);
        });
        QCOMPARE(r, int(QDialog::Rejected));
        QCOMPARE(manager->CurrentAccessMode(), amOff);
    }

    void cancelButtonCancels()
    {
        QCOMPARE(runForm([](TformAccessPassword *f) { QTest::mouseClick(f->btnCancel, Qt::LeftButton); }), int(QDialog::Rejected));
        QCOMPARE(manager->CurrentAccessMode(), amOff);
    }
};

QTEST_MAIN(TestFrmAccessPassword)
#include "test_frm_access_password.moc"
