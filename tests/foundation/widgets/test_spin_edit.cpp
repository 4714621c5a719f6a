// The spin edit's limits: Value is limited when written, the limits leave a
// shown value alone, leaving the field brings it into range, and text that
// is not a number counts as the minimum.

#include "foundation/widgets/spin_edit.h"

#include <QLineEdit>
#include <QtTest>

using namespace tlx;

class TestSpinEdit : public QObject
{
    Q_OBJECT

private slots:
    void valueWrittenIsLimited_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("shown");
        QTest::newRow("above") << 1 << 254 << 300 << 254;
        QTest::newRow("below") << 1 << 254 << 0 << 1;
        QTest::newRow("inside") << -100 << 100 << -7 << -7;
        // Equal limits switch limiting off: with 0 and 0 the written 45 comes back as 45, not as
        // 0.
        QTest::newRow("no limits while equal") << 0 << 0 << 45 << 45;
    }
    void valueWrittenIsLimited()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, written);
        TSpinEdit spin;
        spin.SetMinValue(min);
        spin.SetMaxValue(max);
        spin.SetValue(written);
        QTEST(spin.Value(), "shown");
    }

    void limitsSetAfterTheValueKeepIt()
    {
        TSpinEdit spin;
        // The value goes in before the limits, so setting the maximum to 30 must leave both the
        // number and the text at 45.
        spin.SetValue(45);
        spin.SetMinValue(1);
        spin.SetMaxValue(30);
        QCOMPARE(spin.Value(), 45);
        QCOMPARE(spin.text(), QStringLiteral("45"));
    }

    void leavingTheFieldBringsItIntoRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("beforeLeaving");
        QTest::addColumn<int>("afterLeaving");
        QTest::newRow("above") << QStringLiteral("45") << 45 << 30;
        QTest::newRow("below") << QStringLiteral("0") << 0 << 1;
        QTest::newRow("inside") << QStringLiteral("12") << 12 << 12;
        // An empty string makes the test press Delete on the selected text, and the emptied field
        // reads as the minimum, 1.
        QTest::newRow("not a number") << QString() << 1 << 1;
    }
    void leavingTheFieldBringsItIntoRange()
    {
        QFETCH(QString, typed);
        QWidget window;
        // Both children are locals declared after the window, so they are destroyed first and the
        // window does not delete them itself.
        TSpinEdit spin(&window);
        QLineEdit other(&window);
        spin.SetMinValue(1);
        spin.SetMaxValue(30);
        spin.SetValue(10);
        window.show();
        window.activateWindow();
        // Focus changes reach the widgets only in an active window, and the step that leaves the
        // field depends on them.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        spin.setFocus();
        // Typing replaces the selection, so the field holds 45 and not 10 joined with 45.
        spin.selectAll();
        if (typed.isEmpty())
            QTest::keyClick(&spin, Qt::Key_Delete);
        else
            QTest::keyClicks(&spin, typed);
        // While the field has focus the typed number is reported as it is: 45 is read although the
        // maximum is 30.
        QTEST(spin.Value(), "beforeLeaving");
        other.setFocus();
        QTEST(spin.Value(), "afterLeaving");
    }

    void stepsStayInRange()
    {
        TSpinEdit spin;
        spin.SetMinValue(1);
        spin.SetMaxValue(3);
        spin.SetValue(3);
        // 3 + 5 = 8 is held at 3, and then 3 - 5 = -2 is held at 1.
        spin.stepBy(5);
        QCOMPARE(spin.Value(), 3);
        spin.stepBy(-5);
        QCOMPARE(spin.Value(), 1);
    }

    void digitsAreLimited()
    {
        TSpinEdit spin;
        // A longer value already shown is not cut.
        spin.SetValue(5000);
        spin.SetMaxLength(3);
        QCOMPARE(spin.Value(), 5000);
        QCOMPARE(spin.MaxLength(), 3);
        spin.setFocus();
        spin.selectAll();
        // The selected 5000 is replaced, and the keys after the third digit are refused, which
        // leaves 123.
        QTest::keyClicks(&spin, QStringLiteral("12345"));
        QCOMPARE(spin.Value(), 123);
    }
};

QTEST_MAIN(TestSpinEdit)
#include "test_spin_edit.moc"
