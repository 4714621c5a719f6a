/*
 * Checks the shared "please wait" form: that it resists closing until allowed, its text and
 * layout, and where its animation comes from. GetPleaseWaitForm hands out one form that survives
 * being closed, so the tests free it between runs to start from a new one.
 */
#include "foundation/utils.h"
#include "foundation/widgets/frm_please_wait.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;

namespace {
// The smallest GIF: one transparent pixel.
const QByteArray kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00"
                      "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                      43);
} // namespace

class TestFrmPleaseWait : public QObject
{
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void initTestCase() { SetExeDir(home.path()); }
    // Without this the close permission given in one test would carry over to the next, and an
    // already loaded form would not look for the animation again.
    void cleanup() { FreePleaseWaitForm(); }

    void cannotBeClosedUntilAllowed()
    {
        TformPleaseWait *form = GetPleaseWaitForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->close();
        QVERIFY(form->isVisible());
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(form->isVisible());

        form->SetCanCloseDialog(true);
        form->close();
        QVERIFY(!form->isVisible());
        QCOMPARE(GetPleaseWaitForm(), form); // hidden, not freed
    }

    void showsTheLanguageTextAtItsPlace()
    {
        TformPleaseWait *form = GetPleaseWaitForm();
        form->show();
        QCOMPARE(form->size(), QSize(515, 148));
        QCOMPARE(form->lblPlaseWait->text(), QStringLiteral("Пожалуйста подождите...."));
        QCOMPARE(form->lblPlaseWait->pos(), QPoint(180, 59));
        QCOMPARE(form->lblPlaseWait->font().pixelSize(), 21);
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!form->HasAnimation());
    }

    void animationComesFromImagesFolder()
    {
        // The file has to be in place before the form is first asked for. It is removed again at
        // the end, because another test expects a form without animation.
        QDir().mkpath(home.path() + QStringLiteral("/Images"));
        QFile gif(home.path() + QStringLiteral("/Images/Loading.gif"));
        QVERIFY(gif.open(QIODevice::WriteOnly));
        gif.write(kGif);
        gif.close();
        QVERIFY(GetPleaseWaitForm()->HasAnimation());
        FreePleaseWaitForm();
        QFile::remove(gif.fileName());
    }
};

QTEST_MAIN(TestFrmPleaseWait)
#include "test_frm_please_wait.moc"
