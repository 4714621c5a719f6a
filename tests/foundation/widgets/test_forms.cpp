/*
 * Tests for the form and combo box classes: hints translated on show, keys previewed by the form,
 * Escape, item height and the mouse wheel. Two small language files are written to a temporary
 * program folder before the first form is shown, and each show looks up hints by form name and
 * component name. The active language is shared by all tests, so it is set back after each one.
 * The input tests send real Qt events and wait for the window first.
 */
#include "foundation/widgets/forms.h"

#include "foundation/translate_language.h"
#include "foundation/utils.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace tlx;

namespace {

// The file is closed when f goes out of scope, so the text is on disk before the language files
// are read.
void WriteFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A form as the layout of an editor would make it.
struct TFixtureForm
{
    // Declared first because members are initialised in order and the others take the form as
    // parent. The form, directly or through the panel, deletes them, so the plain pointers need no
    // cleanup.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>();
    QWidget *Panel = new QWidget(Form.get());
    QLabel *BtnOk = new QLabel(QStringLiteral("OK"), Panel);
    QLabel *LblPlain = new QLabel(QStringLiteral("plain"), Form.get());
    QLabel *Unnamed = new QLabel(QStringLiteral("unnamed"), Form.get());
    QAction *ActSave = new QAction(Form.get());

    TFixtureForm()
    {
        Form->setObjectName(QStringLiteral("frmTest"));
        Panel->setObjectName(QStringLiteral("pnlBottom"));
        BtnOk->setObjectName(QStringLiteral("btnOk"));
        LblPlain->setObjectName(QStringLiteral("lblPlain"));
        ActSave->setObjectName(QStringLiteral("actSave"));
        // The list type is spelled out because labels and actions share only the QObject base.
        // Setting toolTip as a property works for both.
        for (QObject *o : std::initializer_list<QObject *>{BtnOk, LblPlain, Unnamed, ActSave})
            o->setProperty("toolTip", QStringLiteral("own hint"));
    }
};

} // namespace

class TestForms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void showTranslatesHints_data();
    void showTranslatesHints();
    void everyShowTakesTheActiveLanguage();
    void keyPreview_data();
    void keyPreview();
    void escapeDoesNotCloseTheForm();
    void comboItemHeightFollowsFont();
    void comboIgnoresTheWheel();

private:
    QTemporaryDir FHome;
};

void TestForms::initTestCase()
{
    QVERIFY(FHome.isValid());
    SetExeDir(FHome.path());
    QVERIFY(QDir(FHome.path()).mkpath(QStringLiteral("Languages")));
    // lblPlain is left empty on purpose. The second section differs only in the case of its name,
    // and its text must not show up.
    WriteFile(FHome.filePath(QStringLiteral("Languages/lg_rus.ini")),
              "[Hint.frmTest]\r\nbtnOk=Apply the settings\r\nactSave=Save the scenario\r\n"
              "lblPlain=\r\n[hint.frmTest]\r\nlblPlain=never read\r\n");
    // The English file has no text for actSave, which everyShowTakesTheActiveLanguage() relies on.
    WriteFile(FHome.filePath(QStringLiteral("Languages/lg_eng.ini")),
              "[Hint.frmTest]\r\nbtnOk=English hint\r\n");
}

void TestForms::cleanupTestCase() { FreeManagerLanguage(); }

// Language 1 is the one with the texts of lg_rus.ini. The first test runs before any cleanup, so
// it relies on the manager starting with that language.
void TestForms::cleanup() { GetManagerLanguage()->SetActiveLang(1); }

void TestForms::showTranslatesHints_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("hint");

    QTest::newRow("inside a panel") << QStringLiteral("btnOk") << QStringLiteral("Apply the settings");
    QTest::newRow("an action") << QStringLiteral("actSave") << QStringLiteral("Save the scenario");
    QTest::newRow("empty language text keeps its own") << QStringLiteral("lblPlain") << QStringLiteral("own hint");
    QTest::newRow("no name keeps its own") << QString() << QStringLiteral("own hint");
}

void TestForms::showTranslatesHints()
{
    QFETCH(QString, component);
    QFETCH(QString, hint);
    TFixtureForm f;
    // The unnamed label cannot be looked up by name, and a null name would match any child, so it
    // is taken directly. Other names are searched through all levels, which finds btnOk inside the
    // panel.
    QObject *target = component.isEmpty() ? static_cast<QObject *>(f.Unnamed)
                                          : f.Form->findChild<QObject *>(component);
    QVERIFY(target);
    f.Form->show();
    QCOMPARE(target->property("toolTip").toString(), hint);
}

void TestForms::everyShowTakesTheActiveLanguage()
{
    TFixtureForm f;
    int shown = 0;
    f.Form->OnShow = [&](QObject *) {
        ++shown;
        // The show event comes after the translation.
        QCOMPARE(f.BtnOk->toolTip().isEmpty(), false);
    };
    f.Form->show();
    QCOMPARE(f.BtnOk->toolTip(), QStringLiteral("Apply the settings"));
    f.Form->hide();
    // The language changes while the form is hidden, so the new text can come only from the next
    // show.
    GetManagerLanguage()->SetActiveLang(2);
    f.Form->show();
    QCOMPARE(f.BtnOk->toolTip(), QStringLiteral("English hint"));
    // English has no text for it: it keeps what it had.
    QCOMPARE(f.ActSave->toolTip(), QStringLiteral("Save the scenario"));
    // One call for each show; hiding in between adds none.
    QCOMPARE(shown, 2);
}

void TestForms::keyPreview_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("consumeB");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("seen");

    // Key codes of letters are those of the capitals, so typing abc is seen as ABC. A key
    // previewed twice would show up as a doubled letter.
    QTest::newRow("preview sees every key once") << true << false << QStringLiteral("abc") << QStringLiteral("ABC");
    QTest::newRow("a consumed key never reaches the control") << true << true << QStringLiteral("ac")
                                                              << QStringLiteral("ABC");
    // The handler would consume B, but with preview off it is never called, so all three letters
    // arrive.
    QTest::newRow("preview off") << false << true << QStringLiteral("abc") << QString();
}

void TestForms::keyPreview()
{
    QFETCH(bool, preview);
    QFETCH(bool, consumeB);
    QFETCH(QString, typed);
    QFETCH(QString, seen);

    TForm form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new QLineEdit(&form);
    layout->addWidget(edit);
    form.SetKeyPreview(preview);
    QString keys;
    // The key is passed by reference, and setting it to 0 consumes it. It is recorded before that,
    // so B is seen although it never reaches the edit.
    form.SetOnKeyDown([&](QObject *Sender, int &Key, Qt::KeyboardModifiers) {
        QCOMPARE(Sender, &form);
        keys += QChar(Key);
        if (consumeB && Key == Qt::Key_B)
            Key = 0;
    });
    form.show();
    // Keyboard focus takes effect only in an active window, so the test waits before setting it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QCOMPARE(edit->text(), typed);
    QCOMPARE(keys, seen);
}

void TestForms::escapeDoesNotCloseTheForm()
{
    TForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // A plain QDialog hides itself on Escape; a TForm must stay visible.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
}

void TestForms::comboItemHeightFollowsFont()
{
    TComboBox box;
    box.addItems({QStringLiteral("Yy"), QStringLiteral("Zz")});
    QFont font = box.font();
    font.setPointSize(17);
    box.setFont(font);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const int frame = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box);
    // Font height, a frame above and below, and 4 pixels more: a height of 28 with a frame of 2
    // gives 28 + 4 + 4 = 36. The popup rows must report the same value.
    const int expected = QFontMetrics(font).height() + 2 * frame + 4;
    QCOMPARE(box.ItemHeight(), expected);
    QCOMPARE(box.view()->sizeHintForRow(0), expected);
}

void TestForms::comboIgnoresTheWheel()
{
    QScrollArea area;
    auto *page = new QWidget;
    page->setMinimumSize(200, 2000);
    auto *box = new TComboBox(page);
    box->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    // The middle of three entries, so a step in either direction could be seen.
    box->setCurrentIndex(1);
    box->move(10, 600);
    area.setWidget(page);
    area.resize(250, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.verticalScrollBar()->setValue(500);
    // The value is read back, as the scroll bar may limit what it was given.
    const int scrolled = area.verticalScrollBar()->value();

    // The steps add up to -120 and not to 0, so a combo box that did react could not end on its
    // old entry by chance.
    for (int delta : {-120, 120, -120}) {
        const QPointF at(box->width() / 2.0, box->height() / 2.0);
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        // An ignored wheel event would pass on to the scroll area. Accepting it keeps the page
        // still as well, which the last check confirms.
        QVERIFY(wheel.isAccepted());
    }
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(area.verticalScrollBar()->value(), scrolled);
}

QTEST_MAIN(TestForms)
#include "test_forms.moc"
