// The kit editor's parameter lines, each through Load and Save on a real
// kit parameter: what the control shows of the stored value and what it
// stores back, and which changes it reports.

#include "foundation/widgets/spin_edit.h"
#include "game/complect_params.h"
#include "ui/widgets/float_spin_edit.h"
#include "ui/widgets/frm_complect_edit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QtTest>

using namespace tlx;

// Each test puts a raw value into a parameter of FSet or takes its default, builds one editor line
// on it, and calls Load to bring the value into the control. It then works the control and calls
// Save to write the result back. FSet outlives the single test, so a value stored by one test is
// still there in the next; a test that depends on a starting value must set it before Load. The
// lines are locals, so they are gone before the widget, list and set they were built on.
class TestComplectEditLines : public QObject
{
    Q_OBJECT

    QWidget FOwner;
    TComplectParamComponentList FList;
    TComplectParams FSet{nullptr, 1};

private slots:
    // The default locale is shared by the whole process. This runs after every data row, even a
    // failed one, so a Russian decimal comma can't leak into the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void damageListShowsDamagesAndStoresCodes_data();
    void damageListShowsDamagesAndStoresCodes();
    void positionListsShowTheirItem_data();
    void positionListsShowTheirItem();
    void floatLineUnderTheLocale_data();
    void floatLineUnderTheLocale();
    void floatLineStoresATypedValueClamped();
    void integerLineRefusesAFourthDigit();
    void checkBoxLine();
    void trackBarReportsOnlyTheMouseRelease();
};

void TestComplectEditLines::damageListShowsDamagesAndStoresCodes_data()
{
    QTest::addColumn<double>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<double>("stored");
    QTest::newRow("code 9 is 25") << 9.0 << "25" << "25" << 9.0;
    QTest::newRow("code 15 is 100") << 15.0 << "100" << "100" << 15.0;
    // Here the shown and the stored value part ways: code 0 reads "1", and picking the text "25"
    // must store 9, not 25.
    QTest::newRow("code 0 is 1, 25 is code 9") << 0.0 << "1" << "25" << 9.0;
    // An empty pick leaves the list alone. Code 50 is outside the 16 entries, so the list falls
    // back to its first one, and a plain Load and Save turns 50 into 0.
    QTest::newRow("no such code shows 1, stores 0") << 50.0 << "1" << "" << 0.0;
}

void TestComplectEditLines::damageListShowsDamagesAndStoresCodes()
{
    QFETCH(double, code);
    QFETCH(QString, shown);
    QFETCH(QString, picked);
    QFETCH(double, stored);
    FSet.Damage_ComplectParams->SetOrigValue(code);
    TComboBoxUronComplectParam line(&FOwner, &FList, FSet.Damage_ComplectParams, QStringLiteral("Урон"));
    // Codes 0 to 15, one entry for each.
    QCOMPARE(line.ComboBox()->count(), 16);
    QCOMPARE(line.ComplectParamComponent(), cpcComboboxUron);
    line.Load();
    QCOMPARE(line.ComboBox()->currentText(), shown);
    if (!picked.isEmpty())
        line.ComboBox()->setCurrentIndex(line.ComboBox()->findText(picked));
    line.Save();
    QCOMPARE(FSet.Damage_ComplectParams->OrigValue(), stored);
    // A preset gives the code.
    line.SetValue(15);
    QCOMPARE(line.ComboBox()->currentText(), QStringLiteral("100"));
}

void TestComplectEditLines::positionListsShowTheirItem_data()
{
    // The parameter type travels as an int and is cast back in the test, so the enum needs no
    // metatype declaration.
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("saved");
    // With mode 2 the first item is shown, and saving gives its position, 0; the original 2 is not
    // kept.
    QTest::newRow("TSOP mode 2 is no item") << int(cpt_TsopMode) << 2.0 << "включено" << 0.0;
    QTest::newRow("TSOP mode 1") << int(cpt_TsopMode) << 1.0 << "выключено" << 1.0;
    QTest::newRow("damage type 10") << int(cpt_TypeDamageWeapon1) << 10.0 << "Заложник" << 10.0;
    QTest::newRow("damage type 0") << int(cpt_TypeDamageWeapon2) << 0.0 << "Фалкон" << 0.0;
    QTest::newRow("role 6") << int(cpt_RoleOfPlayer) << 6.0 << "Штурмовик" << 6.0;
}

void TestComplectEditLines::positionListsShowTheirItem()
{
    QFETCH(int, type);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(double, saved);
    TComplectValueParam *param = FSet.GetParam(TComplectParamType(type));
    param->SetOrigValue(value);
    // Held by the base class because the three lists differ only in their constructor here; both
    // weapon damage types take the last branch.
    std::unique_ptr<TComboBoxPositionComplectParam> line;
    if (type == cpt_TsopMode)
        line = std::make_unique<TComboBoxTsopModeComplectParam>(&FOwner, &FList, param, QString());
    else if (type == cpt_RoleOfPlayer)
        line = std::make_unique<TComboBoxRoleOfPlayerComplectParam>(&FOwner, &FList, param, QString());
    else
        line = std::make_unique<TComboBoxTypeDamageComplectParam>(&FOwner, &FList, param, QString());
    QVERIFY(IsComplectParamLine(line->ComplectParamComponent()));
    int changes = 0;
    // Hooked up before Load, so a report made while the list is being filled from the parameter
    // would be counted too.
    line->OnChange = [&](TCustomComplectParam *) { ++changes; };
    line->Load();
    QCOMPARE(line->ComboBox()->currentText(), shown);
    line->Save();
    QCOMPARE(param->OrigValue(), saved);
    QCOMPARE(changes, 0); // a list reports only the operator's choice
}

void TestComplectEditLines::floatLineUnderTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Russian") << "ru_RU" << "0,3";
    QTest::newRow("English") << "en_US" << "0.3";
}

void TestComplectEditLines::floatLineUnderTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    // The parameter holds tenths: raw 3 is shown as 0.3, with the decimal sign of the default
    // locale. The locale must therefore be set before the line is built and loaded.
    FSet.ReloadTime_ComplectParams->SetOrigValue(3);
    TSpinEditFloatComplectParam line(&FOwner, &FList, FSet.ReloadTime_ComplectParams, QString());
    QCOMPARE(line.ComplectParamComponent(), cpcSpinEdit_Float);
    int changes = 0;
    line.OnChange = [&](TCustomComplectParam *ASender) {
        QCOMPARE(ASender, &line);
        ++changes;
    };
    line.Load();
    QCOMPARE(line.SpinEdit()->Text(), shown);
    QCOMPARE(changes, 1); // a value from code is reported as well
    // The limits are raw 1 and 254 divided by ten.
    QCOMPARE(double(line.SpinEdit()->MinValue()), 0.1);
    QCOMPARE(double(line.SpinEdit()->MaxValue()), 25.4);
    // Overwrites the stored value behind the control's back. Getting 3 again after Save proves
    // that it came from the control, 0.3 times ten, and not from what the parameter already held.
    FSet.ReloadTime_ComplectParams->SetOrigValue(200);
    line.Save();
    QCOMPARE(FSet.ReloadTime_ComplectParams->OrigValue(), 3.0);
    // A preset value is clamped like a typed one.
    line.SetValue(0.0);
    QCOMPARE(line.SpinEdit()->Text(), QLocale().toString(0.1));
    line.Save();
    // The 0.0 was raised to the minimum 0.1, which is stored as 1.
    QCOMPARE(FSet.ReloadTime_ComplectParams->OrigValue(), 1.0);
}

void TestComplectEditLines::floatLineStoresATypedValueClamped()
{
    TSpinEditFloatComplectParam line(&FOwner, &FList, FSet.ShockTime_ComplectParams, QString());
    line.Load();
    // Typed and still focused when Apply is pressed: the parameter clamps.
    line.SpinEdit()->findChild<QLineEdit *>()->setText(QStringLiteral("30"));
    line.Save();
    // 30 would be 300 in tenths, above the raw limit, so 254 is stored.
    QCOMPARE(FSet.ShockTime_ComplectParams->OrigValue(), 254.0);
}

void TestComplectEditLines::integerLineRefusesAFourthDigit()
{
    FSet.DefaultHealth_ComplectParams->SetOrigValue(150);
    TSpinEditIntegerComplectParam line(&FOwner, &FList, FSet.DefaultHealth_ComplectParams, QString());
    QCOMPARE(line.ComplectParamComponent(), cpcSpinEdit_Integer);
    line.Load();
    QCOMPARE(line.SpinEdit()->text(), QStringLiteral("150"));
    QCOMPARE(line.SpinEdit()->MaxValue(), 999);
    // The field already holds three digits. With the text selected, the first key replaces 150,
    // then 2 and 3 are added and the 4 is refused.
    line.SpinEdit()->selectAll();
    QTest::keyClicks(line.SpinEdit(), QStringLiteral("1234"));
    QCOMPARE(line.SpinEdit()->text(), QStringLiteral("123"));
    line.Save();
    QCOMPARE(FSet.DefaultHealth_ComplectParams->OrigValue(), 123.0);
}

void TestComplectEditLines::checkBoxLine()
{
    // Starts at 1 so that Load has to tick the box and SetValue(false) has to clear it: two real
    // changes, both made from code and both reported.
    FSet.Lumbago_ComplectParams->SetOrigValue(1);
    TCheckBoxComplectParam line(&FOwner, &FList, FSet.Lumbago_ComplectParams, QString());
    int changes = 0;
    line.OnChange = [&](TCustomComplectParam *) { ++changes; };
    line.Load();
    QVERIFY(line.CheckBox()->isChecked());
    QCOMPARE(changes, 1);
    line.SetValue(false);
    QCOMPARE(changes, 2);
    line.Save();
    QCOMPARE(FSet.Lumbago_ComplectParams->OrigValue(), 0.0);
    line.SetEnabled(false);
    QVERIFY(!line.CheckBox()->isEnabled());
    // Disabling has to reach the control as well as the line's own answer.
    QVERIFY(!line.Enabled());
}

void TestComplectEditLines::trackBarReportsOnlyTheMouseRelease()
{
    // The bar gets a window of its own with a real size, because the mouse release further down is
    // aimed at a point inside it.
    QWidget window;
    window.resize(400, 60);
    FSet.SoundVolume_ComplectParams->SetOrigValue(60);
    TTrackBarComplectParam line(&window, &FList, FSet.SoundVolume_ComplectParams, QString());
    line.PanelLine()->resize(400, 30);
    line.SetVisible(true);
    QStringList reports;
    // Both callbacks write into one list, so the final comparison checks their order as well as
    // their number.
    line.OnTrackBarPositionChnaged = [&](TCustomComplectParam *ASender, int APosition) {
        QCOMPARE(ASender, &line);
        reports << QStringLiteral("position %1").arg(APosition);
    };
    line.OnChange = [&](TCustomComplectParam *) { reports << QStringLiteral("change"); };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    line.Load();
    TTrackBar *bar = line.TrackBar();
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 60);

    QTest::keyClick(bar, Qt::Key_Right);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->value(), 62);
    // Covers Load as well as the two key presses: the value went from 60 to 62 without a report.
    QVERIFY(reports.isEmpty());
    // Save reads the bar itself and doesn't depend on a report having been made.
    line.Save();
    QCOMPARE(FSet.SoundVolume_ComplectParams->OrigValue(), 62.0);

    // The expected text uses the bar's value after the release, so the test holds whether or not
    // the release moves the handle. The position comes first, then the general change, once each.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, bar->height() / 2));
    QCOMPARE(reports, QStringList({QStringLiteral("position %1").arg(bar->value()), QStringLiteral("change")}));
}

QTEST_MAIN(TestComplectEditLines)
#include "test_frm_complect_edit_lines.moc"
