// The real-number spin edit's arithmetic without the widget: bounds,
// rounding, stepping, units and the locale of its text.

#include "ui/float_spin_edit.h"

#include <QLocale>
#include <QtTest>

using namespace tlx;

// Drives TFloatSpinEditModel directly: text goes in through SetText() and is applied by leaving
// the field or stepping, while SetValue() writes a number. The results are read back as text,
// value and unit.
class TestFloatSpinEdit : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each table row. The default locale is global to the process, so a
    // Russian row would otherwise leave its decimal comma to the tests after it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void valuesAreBoundedAndRounded_data();
    void valuesAreBoundedAndRounded();
    void aTextWithoutNumberReadsAsTheMinimum();
    void textIsRewrittenOnlyWhenItChanges();
    void aPrecisionOutsideItsRangeIsRefused();

    void unitsConvertTheShownValue();
    void unitsTextKeepsOnlyValidUnits_data();
    void unitsTextKeepsOnlyValidUnits();
    void aDefaultUnitOutsideNewUnitsIsDropped();
};

// How the model was driven: "leave" the field, step "up" or "down", or
// "set" the value.
void TestFloatSpinEdit::valuesAreBoundedAndRounded_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    // The precision is a power of ten: -2 rounds to hundredths, 0 to units and 1 to tens.
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    // Used only by "set"; the other actions start from the typed text.
    QTest::addColumn<double>("written");
    QTest::addColumn<QString>("shown");

    QTest::newRow("30 typed and left gives the maximum") << "C" << 0.1 << 25.4 << -2 << "30" << "leave" << 0.0 << "25.4";
    // The step gives 25.35 + 0.1 = 25.45, which is over the maximum and is cut to 25.4.
    QTest::newRow("25.35 stepped up stops at the maximum") << "C" << 0.1 << 25.4 << -2 << "25.35" << "up" << 0.0 << "25.4";
    QTest::newRow("0.15 stepped down stops at the minimum") << "C" << 0.1 << 25.4 << -2 << "0.15" << "down" << 0.0 << "0.1";
    QTest::newRow("1.2 stepped up") << "C" << 0.1 << 25.4 << -2 << "1.2" << "up" << 0.0 << "1.3";
    QTest::newRow("0 typed gives the minimum") << "C" << 0.1 << 25.4 << -2 << "0" << "leave" << 0.0 << "0.1";
    QTest::newRow("a written value below the minimum") << "C" << 0.1 << 25.4 << -2 << "" << "set" << 0.0 << "0.1";
    // 0.125 and 0.375 are exact in binary, so these are true ties: 0.12 and 0.38 are the
    // neighbours with an even last digit.
    QTest::newRow("0.125 at hundredths, half to even") << "C" << 0.0 << 0.0 << -2 << "" << "set" << 0.125 << "0.12";
    QTest::newRow("0.375 at hundredths, half to even") << "C" << 0.0 << 0.0 << -2 << "" << "set" << 0.375 << "0.38";
    QTest::newRow("2.5 at units") << "C" << 0.0 << 0.0 << 0 << "" << "set" << 2.5 << "2";
    QTest::newRow("25 at tens") << "C" << 0.0 << 0.0 << 1 << "" << "set" << 25.0 << "20";
    // Equal bounds of 0 and 0 mean no limit, otherwise -7.5 would be shown as 0.
    QTest::newRow("no bounds at 0 and 0: negative") << "C" << 0.0 << 0.0 << -2 << "" << "set" << -7.5 << "-7.5";
    QTest::newRow("no bounds at 0 and 0: large") << "C" << 0.0 << 0.0 << -2 << "12345.678" << "leave" << 0.0
                                                  << "12345.68";
    QTest::newRow("Russian text") << "ru_RU" << 0.1 << 25.4 << -2 << "0,3" << "leave" << 0.0 << "0,3";
    QTest::newRow("Russian step") << "ru_RU" << 0.1 << 25.4 << -2 << "1,25" << "up" << 0.0 << "1,35";
    QTest::newRow("English text") << "en_US" << 0.1 << 25.4 << -2 << "0.3" << "leave" << 0.0 << "0.3";
    // The text must be readable again as a number, so the en_US thousands commas are left out.
    QTest::newRow("no group separator") << "en_US" << 0.0 << 0.0 << -2 << "" << "set" << 1234567.5 << "1234567.5";
}

void TestFloatSpinEdit::valuesAreBoundedAndRounded()
{
    QFETCH(QString, locale);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(int, precision);
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(double, written);
    QFETCH(QString, shown);
    // Set before the model is made and given any text, so that reading and showing use the row's
    // locale.
    QLocale::setDefault(QLocale(locale));

    TFloatSpinEditModel edit;
    edit.SetMinValue(minimum);
    edit.SetMaxValue(maximum);
    edit.SetIncrement(0.1);
    edit.SetPrecision(precision);
    edit.SetText(typed);
    if (action == QLatin1String("leave"))
        edit.FocusExit();
    else if (action == QLatin1String("up"))
        edit.StepUp();
    else if (action == QLatin1String("down"))
        edit.StepDown();
    else
        edit.SetValue(written);
    QCOMPARE(edit.Text(), shown);
}

void TestFloatSpinEdit::aTextWithoutNumberReadsAsTheMinimum()
{
    TFloatSpinEditModel edit;
    edit.SetMinValue(0.5);
    edit.SetMaxValue(3);
    edit.SetUnites(QStringLiteral("s|1|1"));
    edit.SetCurrentUnit(0);
    edit.SetText(QStringLiteral("abc"));
    QCOMPARE(double(edit.Value()), 0.5);
    // The chosen unit survives a text that holds no number.
    QCOMPARE(edit.CurrentUnit(), 0);
    // Typed but not yet left: the number as typed, not clamped.
    edit.SetText(QStringLiteral("9"));
    QCOMPARE(double(edit.Value()), 9.0);
    // A number the locale cannot read: the minimum as well.
    edit.SetText(QStringLiteral("1.2.3"));
    QCOMPARE(double(edit.Value()), 0.5);
}

void TestFloatSpinEdit::textIsRewrittenOnlyWhenItChanges()
{
    TFloatSpinEditModel edit;
    QStringList texts;
    edit.OnTextChanged = [&](const QString &AText) { texts << AText; };
    edit.SetValue(2);
    edit.SetValue(2);
    // 2.004 rounds to 2 at hundredths, so the text stays "2" and the callback is not called. Four
    // writes therefore give two texts.
    edit.SetValue(2.004);
    edit.SetValue(3.5);
    QCOMPARE(texts, QStringList({QStringLiteral("2"), QStringLiteral("3.5")}));
}

void TestFloatSpinEdit::aPrecisionOutsideItsRangeIsRefused()
{
    TFloatSpinEditModel edit;
    edit.SetValue(1.25);
    try {
        // 20 is still accepted, as the end of this test shows; 21 raises the exception and leaves
        // the precision at -2.
        edit.SetPrecision(21);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.ClassName(), QStringLiteral("EInvalidArgument"));
    }
    QCOMPARE(edit.Precision(), -2);
    // The double nearest to 1.255 lies just below it, so this is no tie and hundredths give 1.25.
    edit.SetValue(1.255);
    QCOMPARE(edit.Text(), QStringLiteral("1.25")); // still hundredths
    edit.SetPrecision(20);
    // A new precision applies to the present value at once: rounded to a multiple of 10 to the
    // power of 20, it becomes 0.
    QCOMPARE(edit.Text(), QStringLiteral("0"));
}

void TestFloatSpinEdit::unitsConvertTheShownValue()
{
    TFloatSpinEditModel edit;
    // Units come in groups of three: name, factor and divisor. The shown number is the value times
    // the factor over the divisor, so 1.5 in "ms" is 1.5 * 1000 / 1 = 1500.
    edit.SetUnites(QStringLiteral("s|1|1|ms|1000|1"));
    QCOMPARE(edit.UnitList().Count(), 2);
    edit.SetCurrentUnit(1);
    // SetValue() and Value() work in the base unit, whichever unit is shown; UnitValue() gives the
    // shown number.
    edit.SetValue(1.5);
    QCOMPARE(edit.Text(), QStringLiteral("1500 ms"));
    QCOMPARE(double(edit.Value()), 1.5);
    QCOMPARE(double(edit.UnitValue()), 1500.0);

    // "2 s" typed and left: the value in seconds, the unit with it.
    edit.SetText(QStringLiteral("2 s"));
    edit.FocusExit();
    QCOMPARE(double(edit.Value()), 2.0);
    QCOMPARE(edit.CurrentUnit(), 0);
    QCOMPARE(edit.Text(), QStringLiteral("2 s"));

    // A name that is no unit's reads as the default unit.
    edit.SetDefaultUnit(0);
    edit.SetCurrentUnit(1);
    // The unit before was "ms", but the unknown name leads to the default unit "s", so 7 is read
    // as 7 seconds and not as 7 milliseconds.
    edit.SetText(QStringLiteral("7 hours"));
    QCOMPARE(double(edit.Value()), 7.0);
    QCOMPARE(edit.CurrentUnit(), 0);

    // Changing the unit shows the same value in the new one.
    edit.SetCurrentUnit(1);
    QCOMPARE(edit.Text(), QStringLiteral("7000 ms"));
    // The step is one increment of the shown unit (the value is rounded in
    // the base unit, so at thousandths here).
    edit.SetPrecision(-3);
    edit.StepUp();
    QCOMPARE(edit.Text(), QStringLiteral("7001 ms"));
    QCOMPARE(double(edit.Value()), 7.001);
}

void TestFloatSpinEdit::unitsTextKeepsOnlyValidUnits_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("kept");
    // A faulty group is dropped as a whole and reading goes on with the next group of three.
    QTest::newRow("divisor not an integer") << "a|1|x|b|2|1" << "b|2|1";
    QTest::newRow("incomplete last group") << "s|1|1|ms|1000" << "s|1|1";
    // Neither number may be 0, because converting to the shown unit divides by the divisor and
    // converting back divides by the factor.
    QTest::newRow("a zero factor") << "s|0|1|ms|1000|1|m|1|0" << "ms|1000|1";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("empty names are names") << "|1|1" << "|1|1";
}

void TestFloatSpinEdit::unitsTextKeepsOnlyValidUnits()
{
    QFETCH(QString, units);
    QFETCH(QString, kept);
    TFloatSpinEditModel edit;
    edit.SetUnites(units);
    QCOMPARE(edit.Unites(), kept);
}

void TestFloatSpinEdit::aDefaultUnitOutsideNewUnitsIsDropped()
{
    TFloatSpinEditModel edit;
    edit.SetUnites(QStringLiteral("s|1|1|ms|1000|1"));
    // With no unit chosen yet, setting the default unit also makes it the current one.
    edit.SetDefaultUnit(1);
    QCOMPARE(edit.CurrentUnit(), 1);
    edit.SetValue(0.25);
    QCOMPARE(edit.Text(), QStringLiteral("250 ms"));
    // The new list has only unit 0, so unit 1 is no longer valid and both numbers fall back to -1,
    // meaning no unit. The value stays 0.25 and is shown without a name.
    edit.SetUnites(QStringLiteral("s|1|1"));
    QCOMPARE(edit.CurrentUnit(), -1);
    QCOMPARE(edit.DefaultUnit(), -1);
    QCOMPARE(edit.Text(), QStringLiteral("0.25"));
    // Out-of-range unit numbers are ignored.
    edit.SetCurrentUnit(1);
    edit.SetDefaultUnit(-2);
    QCOMPARE(edit.CurrentUnit(), -1);
    QCOMPARE(edit.DefaultUnit(), -1);
}

QTEST_GUILESS_MAIN(TestFloatSpinEdit)
#include "test_float_spin_edit.moc"
