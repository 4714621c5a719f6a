// The code tables the device settings editors share: what a damage list, a
// team row and a check box show for a stored code and store for what they
// show.

#include "ui/device_edit_frame.h"

#include <QtTest>

using namespace tlx;

Q_DECLARE_METATYPE(TSettingsControlKind)

namespace {

// Only a damage list gets its items here; for other kinds the test fills in the codes itself.
TSettingsControl Control(TSettingsControlKind AKind)
{
    TSettingsControl c;
    c.Kind = AKind;
    if (AKind == TSettingsControlKind::DamageList)
        c.Items = DamageListItems();
    return c;
}

// The codes and the value stored when no button is checked both depend on the number of buttons,
// so they are taken for the same count.
TSettingsControl Team(int AButtons)
{
    TSettingsControl c = Control(TSettingsControlKind::ButtonRow);
    c.Codes = TeamRowCodes(AButtons);
    c.NoneValue = TeamRowNoneValue(AButtons);
    return c;
}

} // namespace

class TestDeviceEditFrame : public QObject
{
    Q_OBJECT
private slots:
    void damageList()
    {
        // The position in this list is the stored code: code 5 shows "10" and code 15 shows "100".
        // Moving an item would change the meaning of codes already stored.
        QCOMPARE(DamageListItems(), (QStringList{"1", "2", "4", "5", "7", "10", "15", "17", "20", "25", "30", "35",
                                                 "40", "50", "75", "100"}));
    }

    void damageCodes_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("storedAgain");
        QTest::newRow("first") << 0 << 0 << 0;
        QTest::newRow("5 is 10 points") << 5 << 5 << 5;
        QTest::newRow("last") << 15 << 15 << 15;
        // Codes end at 15. One outside 0 to 15 shows the first item, and storing what is shown
        // then replaces it with 0.
        QTest::newRow("16 shows 1, stores 0") << 16 << 0 << 0;
        QTest::newRow("negative") << -1 << 0 << 0;
    }
    void damageCodes()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(int, storedAgain);
        const TSettingsControl c = Control(TSettingsControlKind::DamageList);
        // The 9 is the state shown before. A damage list does not fall back on it: 16 gives 0, not
        // 9.
        QCOMPARE(StoredToShown(c, stored, 9), shown);
        QCOMPARE(ShownToStored(c, StoredToShown(c, stored, 9)), storedAgain);
    }

    void teamRows_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("storedAgain");
        QTest::newRow("five: red") << 5 << 0 << 0 << 0;
        QTest::newRow("five: all") << 5 << 4 << 4 << 4;
        // An unknown code checks no button, and a row with none checked stores its own none value:
        // 4 with five buttons, 0 with four. Code 5 therefore comes back as 4.
        QTest::newRow("five: 5 checks none, stores all") << 5 << 5 << -1 << 4;
        QTest::newRow("five: -1 checks none") << 5 << -1 << -1 << 4;
        QTest::newRow("four: green") << 4 << 3 << 3 << 3;
        QTest::newRow("four: 4 checks none, stores red") << 4 << 4 << -1 << 0;
    }
    void teamRows()
    {
        QFETCH(int, buttons);
        QFETCH(int, stored);
        QFETCH(int, checked);
        QFETCH(int, storedAgain);
        const TSettingsControl c = Team(buttons);
        QCOMPARE(StoredToShown(c, stored, 2), checked);
        QCOMPARE(ShownToStored(c, checked), storedAgain);
    }

    void checkBoxKeepsItsStateForAnUnknownCode()
    {
        TSettingsControl c = Control(TSettingsControlKind::CheckBox);
        // The first code is for checked, the second for unchecked. Code 7 is neither, so the state
        // passed as the last argument is returned unchanged.
        c.Codes = {1, 2};
        QCOMPARE(StoredToShown(c, 1, 0), 1);
        QCOMPARE(StoredToShown(c, 2, 1), 0);
        QCOMPARE(StoredToShown(c, 7, 1), 1);
        QCOMPARE(StoredToShown(c, 7, 0), 0);
        QCOMPARE(ShownToStored(c, 1), 1);
        QCOMPARE(ShownToStored(c, 0), 2);
    }

    void modeList()
    {
        // The mode numbers are out of order on purpose of the lookup: mode 6 is at index 1 and
        // index 2 gives mode 4. An unknown mode gives index 0, and index -1 gives the first mode,
        // 1.
        const QList<TModeItem> modes{{1, nullptr, "a"}, {6, nullptr, "b"}, {4, nullptr, "c"}};
        QCOMPARE(ModeToIndex(modes, 6), 1);
        QCOMPARE(ModeToIndex(modes, 0), 0);
        QCOMPARE(ModeToIndex(modes, 9), 0);
        QCOMPARE(IndexToMode(modes, 2), 4);
        QCOMPARE(IndexToMode(modes, -1), 1);
    }
};

QTEST_APPLESS_MAIN(TestDeviceEditFrame)
#include "test_device_edit_frame.moc"
