// The real-number spin edit as a widget: what typed characters and the
// arrow keys do to its text, and when it beeps.

#include "ui/widgets/float_spin_edit.h"

#include <QLineEdit>
#include <QLocale>
#include <QtTest>

using namespace tlx;

// Lets a key code be stored in a test data column and fetched again.
Q_DECLARE_METATYPE(Qt::Key)

class TestFloatSpinEditWidget : public QObject
{
    Q_OBJECT

private slots:
    // The default locale is process-wide and typedCharacters() changes it per row, so it is put
    // back even when a row fails.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void typedCharacters_data();
    void typedCharacters();
    void leavingTheFieldClampsTheTypedValue();
    void everyTextChangeIsReported();
};

// Each row gives a starting text and one key press, then the text and the number of beeps
// expected. An accepted character joins the end: "1" and the key 2 give "12".
void TestFloatSpinEditWidget::typedCharacters_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("flags"); // d decimals, n negatives, r read-only, x editor disabled
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");

    QTest::newRow("a digit") << "C" << "1" << "d" << Qt::Key_2 << "2" << "12" << 0;
    QTest::newRow("a comma stands for the point") << "C" << "1" << "d" << Qt::Key_Comma << "," << "1." << 0;
    QTest::newRow("a point stands for the Russian comma") << "ru_RU" << "1" << "d" << Qt::Key_Period << "."
                                                          << "1," << 0;
    QTest::newRow("a second separator") << "C" << "1.5" << "d" << Qt::Key_Period << "." << "1.5" << 1;
    QTest::newRow("a second Russian separator") << "ru_RU" << "1,5" << "d" << Qt::Key_Comma << "," << "1,5" << 1;
    QTest::newRow("separator with decimals off") << "C" << "1" << "" << Qt::Key_Period << "." << "1" << 1;
    QTest::newRow("minus with negatives off") << "C" << "1" << "d" << Qt::Key_Minus << "-" << "1" << 1;
    // The character is judged without regard to its position: with negatives on, a minus typed
    // after 1 is kept as "1-".
    QTest::newRow("minus with negatives on") << "C" << "1" << "dn" << Qt::Key_Minus << "-" << "1-" << 0;
    QTest::newRow("plus") << "C" << "1" << "dn" << Qt::Key_Plus << "+" << "1" << 1;
    QTest::newRow("a letter") << "C" << "1" << "d" << Qt::Key_A << "a" << "1" << 1;
    QTest::newRow("Enter") << "C" << "1" << "d" << Qt::Key_Return << "\r" << "1" << 1;
    QTest::newRow("backspace") << "C" << "12" << "d" << Qt::Key_Backspace << "\b" << "1" << 0;
    QTest::newRow("backspace with the editor off") << "C" << "12" << "dx" << Qt::Key_Backspace << "\b" << "12" << 1;
    QTest::newRow("a digit with the editor off") << "C" << "12" << "dx" << Qt::Key_3 << "3" << "12" << 1;
    QTest::newRow("a clipboard shortcut's character") << "C" << "1" << "d" << Qt::Key_V << "\x16" << "1" << 1;
    // Read-only refuses a digit silently, whereas a disabled editor beeps. The arrow keys differ
    // again and do beep when read-only, as the last two rows show.
    QTest::newRow("a digit, read-only") << "C" << "1" << "dr" << Qt::Key_2 << "2" << "1" << 0;
    // One step is the increment of 0.1 set in the test body, so 1 becomes 1.1, and 0.9 for the key
    // down.
    QTest::newRow("up") << "C" << "1" << "d" << Qt::Key_Up << "" << "1.1" << 0;
    QTest::newRow("down") << "C" << "1" << "d" << Qt::Key_Down << "" << "0.9" << 0;
    QTest::newRow("up, read-only") << "C" << "1" << "dr" << Qt::Key_Up << "" << "1" << 1;
    QTest::newRow("down, read-only") << "C" << "1" << "dr" << Qt::Key_Down << "" << "1" << 1;
}

void TestFloatSpinEditWidget::typedCharacters()
{
    QFETCH(QString, locale);
    QFETCH(QString, start);
    QFETCH(QString, flags);
    QFETCH(Qt::Key, key);
    QFETCH(QString, keyText);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    // Set before the edit is built, so that the edit starts out with the row's decimal separator.
    QLocale::setDefault(QLocale(locale));

    TFloatSpinEdit edit;
    int beeped = 0;
    // Counts the beeps in place of sounding them. The counter is not reset after the setup, so the
    // setup calls must not beep either.
    edit.Beep = [&] { ++beeped; };
    edit.SetIncrement(0.1);
    edit.SetDecimalEnabled(flags.contains('d'));
    edit.SetNegativeEnabled(flags.contains('n'));
    edit.SetEditorEnabled(!flags.contains('x'));
    edit.show();
    // Writes straight into the inner line edit, so the starting text does not pass through the key
    // handling under test.
    edit.findChild<QLineEdit *>()->setText(start);
    edit.setReadOnly(flags.contains('r'));

    // Built by hand because key, modifier and text have to be set separately: the clipboard row
    // needs Ctrl together with the control character 0x16.
    QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_V && keyText == "\x16" ? Qt::ControlModifier : Qt::NoModifier,
                    keyText);
    QApplication::sendEvent(&edit, &press);
    QCOMPARE(edit.Text(), shown);
    QCOMPARE(beeped, beeps);
}

void TestFloatSpinEditWidget::leavingTheFieldClampsTheTypedValue()
{
    QWidget window;
    auto *edit = new TFloatSpinEdit(&window);
    // A second field gives the focus somewhere to go, since leaving the edit is what triggers the
    // clamp.
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    edit->SetMinValue(0.1);
    edit->SetMaxValue(25.4);
    edit->SetDecimalEnabled(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    // Focus changes arrive asynchronously from the window system, so they are awaited and not read
    // once.
    QTRY_VERIFY(edit->hasFocus());
    // With the old text selected, typing replaces it; otherwise 30 would be added to what is
    // already there.
    edit->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(edit, QStringLiteral("30"));
    QCOMPARE(edit->Text(), QStringLiteral("30"));
    QCOMPARE(double(edit->Value()), 30.0); // typed, not yet clamped
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // 30 lies above the maximum of 25.4, so losing the focus pulls the text down to that limit.
    QCOMPARE(edit->Text(), QStringLiteral("25.4"));
}

void TestFloatSpinEditWidget::everyTextChangeIsReported()
{
    TFloatSpinEdit edit;
    int changes = 0;
    edit.OnChange = [&](QObject *ASender) {
        // A wrong sender leaves the lambda before the count goes up, so it also shows as a missing
        // change.
        QCOMPARE(ASender, &edit);
        ++changes;
    };
    edit.SetValue(2.5);
    QCOMPARE(changes, 1);
    // Setting the value already held leaves the text as it is, so no second report is due.
    edit.SetValue(2.5);
    QCOMPARE(changes, 1);
    // The typed 5 lands after "2.5", giving "2.55" and exactly one more report.
    QTest::keyClick(&edit, Qt::Key_5);
    QCOMPARE(changes, 2);
    QCOMPARE(edit.Text(), QStringLiteral("2.55"));
}

QTEST_MAIN(TestFloatSpinEditWidget)
#include "test_float_spin_edit.moc"
