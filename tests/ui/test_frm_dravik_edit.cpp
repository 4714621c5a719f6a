// The multi-function device editor's pages without the window: the mode
// list of each program mode, the shared radiation-or-medicine message, the
// hidden bonus interval, the spin edits' ranges and the button rows.

#include "game/additional_device_params.h"
#include "ui/frm_dravik_edit.h"

#include <QtTest>

using namespace tlx;

namespace {

// Key of the mode list. The value kept under it is a position in the table's Modes, not a mode
// code: outdoors position 5 stands for code 7.
const QString kMode = QStringLiteral("cbxActiveMode");

// Fills the one message behind both the radiation and the medicine page. Shots, team and
// inactivity are common to the two pages, while damage and interval exist separately: 4 and 21 for
// radiation, 6 and 31 for medicine. Apart from mode and team, both 2, the numbers differ, so a
// value that lands in the wrong field is noticed.
void FillRadiationOrMedicine(TDravikParams &p)
{
    const auto &m = p.SettingsRadiationOrMedicineMode;
    m->SetMode(2);
    m->SetCpHealth(11);
    m->SetNumberHealthRadTakeCode(4);
    m->SetSendRadiationTime(21);
    m->SetNumberHealthAddCode(6);
    m->SetSendMedicineTime(31);
    m->SetTeamColorOperate(2);
    m->SetInactivityPeriod(41);
}

} // namespace

// The slots work on TDeviceEditValues, a set of values found by control name, in place of real
// controls. The usual path is: build the table for a program mode, set parameters, load them into
// the values, change some as a user would, apply, and compare the parameters. Qt Test runs the
// private slots by itself; a slot ending in _data is not a test but supplies the rows for the slot
// of the same name.
class TestFrmDravikEdit : public QObject
{
    Q_OBJECT
private slots:
    void modeLists()
    {
        const auto indoor = DravikEditorTable(AptTulex);
        QList<int> codes;
        for (const TModeItem &m : indoor.Modes)
            codes.append(m.Code);
        // The order counts as well as the content, because the mode is kept as a position in this
        // list. Code 6 comes before 4, so a position cannot be turned into a code by adding one.
        QCOMPARE(codes, (QList<int>{1, 2, 3, 6, 4, 5, 8}));
        const auto outdoor = DravikEditorTable(AptNoTulex);
        codes.clear();
        for (const TModeItem &m : outdoor.Modes)
            codes.append(m.Code);
        // The flag mode is inserted at position 5, not appended, so codes 5 and 8 move from
        // positions 5 and 6 indoors to 6 and 7 here. A position is therefore meaningful only
        // together with the table it was loaded from.
        QCOMPARE(codes, (QList<int>{1, 2, 3, 6, 4, 7, 5, 8}));
        QCOMPARE(outdoor.Modes[5].Page, QStringLiteral("tbsSettingsFlagMode"));
    }

    // Indoors there is no flag item: mode 7 shows the first item and Apply
    // stores 1; outdoors it is the flag item.
    void flagModeIndoorsAndOutdoors()
    {
        TDravikParams p(1);
        p.ActiveDravikMode = utmFlag;
        TDeviceEditValues v;
        const auto indoor = DravikEditorTable(AptTulex);
        // With false as the last argument the load also sets the mode position from the
        // parameters.
        LoadDravikSettings(indoor, p, v, false);
        QCOMPARE(v.Get(kMode), 0);
        ApplyDravikSettings(indoor, v, p);
        QCOMPARE(int(p.ActiveDravikMode), 1);

        // The mode has to be set again because the indoor Apply has just replaced it with 1. The
        // values object is reused, so the position 0 left in it must be overwritten by the second
        // load.
        p.ActiveDravikMode = utmFlag;
        const auto outdoor = DravikEditorTable(AptNoTulex);
        LoadDravikSettings(outdoor, p, v, false);
        QCOMPARE(v.Get(kMode), 5);
        ApplyDravikSettings(outdoor, v, p);
        QCOMPARE(int(p.ActiveDravikMode), 7);
    }

    // Apply in medicine mode stores the medicine page with Mode 3 and leaves
    // the radiation damage and interval; the radiation page then shows the
    // medicine page's shots, team and inactivity.
    void sharedRadiationOrMedicineMessage()
    {
        const auto t = DravikEditorTable(AptTulex);
        TDravikParams p(4);
        FillRadiationOrMedicine(p);
        // The device's mode becomes medicine while the message still carries Mode 2 from the fill.
        // The 3 found after Apply can therefore come only from Apply.
        p.ActiveDravikMode = utmAptechka;
        TDeviceEditValues v;
        LoadDravikSettings(t, p, v, false);
        // Both pages show 11, as there is a single shot count behind the two controls.
        QCOMPARE(v.Get("edtRadiationMode_CpHealth"), 11);
        QCOMPARE(v.Get("edtMedicineMode_CpHealth"), 11);
        v.Set("edtMedicineMode_CpHealth", 12);
        v.Set("cbMedicineMode_NumberHealthAdd", 7);
        v.Set("edtMedicineMode_SendMedicineTime", 32);
        v.Set("rbRedMedicineMode_TeamColorOperate", 4);
        v.Set("edtMedicineMode_InactivityPeriod", 42);
        // Typed on the radiation page: not stored in medicine mode.
        v.Set("edtRadiationMode_CpHealth", 99);
        v.Set("cbRadiationMode_NumberHealthRadTake", 9);
        ApplyDravikSettings(t, v, p);
        const auto &m = p.SettingsRadiationOrMedicineMode;
        QCOMPARE(m->GetMode(), 3);
        QCOMPARE(m->GetCpHealth(), 12);
        QCOMPARE(m->GetNumberHealthAddCode(), 7);
        QCOMPARE(m->GetSendMedicineTime(), 32);
        QCOMPARE(m->GetTeamColorOperate(), 4);
        QCOMPARE(m->GetInactivityPeriod(), 42);
        // The fill's 4 and 21 survive: the 9 typed on the radiation page is dropped because that
        // page is not the active one.
        QCOMPARE(m->GetNumberHealthRadTakeCode(), 4);
        QCOMPARE(m->GetSendRadiationTime(), 21);

        // A fresh values object, so that the 99 and 9 typed above cannot be mistaken for loaded
        // values.
        TDeviceEditValues again;
        LoadDravikSettings(t, p, again, false);
        QCOMPARE(again.Get("edtRadiationMode_CpHealth"), 12);
        QCOMPARE(again.Get("rbRedRadiationMode_TeamColorOperate"), 4);
        QCOMPARE(again.Get("edtRadiationMode_InactivityPeriod"), 42);
        QCOMPARE(again.Get("cbRadiationMode_NumberHealthRadTake"), 4);

        // In radiation mode the radiation page is stored with Mode 2.
        again.Set(kMode, 1);
        // Position 1 in the list is code 2, radiation. The page was loaded after the medicine
        // Apply, so its shots, team and inactivity already agree with the message and just the
        // interval changes.
        again.Set("edtRadiationMode_SendRadiationTime", 22);
        ApplyDravikSettings(t, again, p);
        QCOMPARE(m->GetMode(), 2);
        QCOMPARE(m->GetSendRadiationTime(), 22);
        // The reverse of the check above: a radiation Apply keeps the medicine interval.
        QCOMPARE(m->GetSendMedicineTime(), 32);
    }

    // The shared message is written only from the page of the active mode, and the base mode has
    // neither. The two pages get different shot counts, 99 and 98, so a store from either one
    // would show against the original 11.
    void otherModesLeaveTheSharedMessage()
    {
        const auto t = DravikEditorTable(AptTulex);
        TDravikParams p(5);
        FillRadiationOrMedicine(p);
        p.ActiveDravikMode = utmBasa;
        TDeviceEditValues v;
        LoadDravikSettings(t, p, v, false);
        v.Set("edtRadiationMode_CpHealth", 99);
        v.Set("edtMedicineMode_CpHealth", 98);
        ApplyDravikSettings(t, v, p);
        QCOMPARE(p.SettingsRadiationOrMedicineMode->GetMode(), 2);
        QCOMPARE(p.SettingsRadiationOrMedicineMode->GetCpHealth(), 11);
    }

    // Apply in base mode also stores what the respawn, arsenal, random,
    // bonus and flag pages show.
    void applyOnOnePageRewritesEveryOther()
    {
        // The outdoor table is used since its list has the flag mode, whose page is checked below
        // too.
        const auto t = DravikEditorTable(AptNoTulex);
        TDravikParams p(6);
        p.ActiveDravikMode = utmBasa;
        TDeviceEditValues v;
        LoadDravikSettings(t, p, v, false);
        v.Set("edtRespawnMode_SendRespawnTime", 14);
        v.Set("edtAmmoMode_ClipsAddNumber", 3);
        v.Set("edtRandomMode_SendRandomTime", 15);
        v.Set("edtBonusMode_CpHealth", 16);
        v.Set("edtFlagMode_FlagsCount", 255);
        v.Set("rbFlagMode_OwnerTeamColorRed", 3);
        v.Set("rbRedBazeMode_TeamColorOperate", 1);
        ApplyDravikSettings(t, v, p);
        QCOMPARE(int(p.ActiveDravikMode), 5);
        QCOMPARE(p.SettingsRespawnModeMessage->GetSendRespawnTime(), 14);
        QCOMPARE(p.SettingsAmmoModeMessage->GetClipsAddNumberCode(), 3);
        QCOMPARE(p.SettingsRandomModeMessage->GetSendRandomTime(), 15);
        QCOMPARE(p.SettingsBonusModeMessage->GetCpHealth(), 16);
        QCOMPARE(p.SettingsFlagModeMessage->GetFlagsCount(), 255);
        QCOMPARE(p.SettingsFlagModeMessage->GetOwnerTeamColor(), 3);
        QCOMPARE(p.SettingsBazeModeMessage->GetTeamColorOperate(), 1);
    }

    // The interval is loaded like any other field, so the control shows 77, but Apply writes the
    // constant 0 instead of the control's value. Loading and applying without an edit therefore
    // changes this field.
    void bonusIntervalIsAlwaysStoredAsZero()
    {
        const auto t = DravikEditorTable(AptTulex);
        TDravikParams p(1);
        // The defaults come first; set afterwards they could overwrite the 77.
        p.SetDefaultParams();
        p.SettingsBonusModeMessage->SetSendBonusTime(77);
        TDeviceEditValues v;
        LoadDravikSettings(t, p, v, false);
        QCOMPARE(v.Get("edtBonusMode_SendBonusTime"), 77);
        ApplyDravikSettings(t, v, p);
        QCOMPARE(p.SettingsBonusModeMessage->GetSendBonusTime(), 0);
    }

    // Stored values above the ranges: the flag page's spin edits stop at
    // 255, every other at 254; the arsenal's numbers stay numbers.
    void spinRanges_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("shown");
        QTest::newRow("flags") << "edtFlagMode_FlagsCount" << 255;
        QTest::newRow("flag respawn") << "edtFlagMode_SendRespawnTime" << 255;
        QTest::newRow("flag cooldown") << "edtFlagMode_CooldownTime" << 255;
        // The control's prefix is edtRespawnModeMessage here, but edtRespawnMode for the respawn
        // interval. Controls are found by the exact name, so the two spellings must not be evened
        // out.
        QTest::newRow("respawn shots") << "edtRespawnModeMessage_CpHealth" << 254;
        QTest::newRow("medicine interval") << "edtMedicineMode_SendMedicineTime" << 254;
        QTest::newRow("cartridges") << "edtAmmoMode_AmmoAddNumber" << 254;
        QTest::newRow("random interval") << "edtRandomMode_SendRandomTime" << 254;
        QTest::newRow("base interval") << "edtBazeMode_SendBazeActivationTime" << 254;
    }
    // Runs once per row. The eight fields are filled in each run although one control is read,
    // which keeps the rows free of any code that picks a setter.
    void spinRanges()
    {
        QFETCH(QString, control);
        QFETCH(int, shown);
        const auto t = DravikEditorTable(AptNoTulex);
        TDravikParams p(1);
        // 300 lies above both upper limits, so the value shown tells which one applies: 255 on the
        // flag page, 254 elsewhere.
        p.SettingsFlagModeMessage->SetFlagsCount(300);
        p.SettingsFlagModeMessage->SetSendRespawnTime(300);
        p.SettingsFlagModeMessage->SetCooldownTime(300);
        p.SettingsRespawnModeMessage->SetCpHealth(300);
        p.SettingsRadiationOrMedicineMode->SetSendMedicineTime(300);
        p.SettingsAmmoModeMessage->SetAmmoAddNumberCode(300);
        p.SettingsRandomModeMessage->SetSendRandomTime(300);
        p.SettingsBazeModeMessage->SetSendBazeActivationTime(300);
        TDeviceEditValues v;
        LoadDravikSettings(t, p, v, false);
        QCOMPARE(v.Get(control), shown);
        // And the lowest is 1 everywhere.
        TDravikParams zero(2);
        LoadDravikSettings(t, zero, v, false);
        QCOMPARE(v.Get(control), 1);
    }

    // The getters and setters say Code, yet 200 is shown as 200 and not as a position in a list.
    // It lies within 1 to 254, so load and Apply return it unchanged.
    void arsenalNumbersAreStoredAsNumbers()
    {
        const auto t = DravikEditorTable(AptTulex);
        TDravikParams p(1);
        p.SettingsAmmoModeMessage->SetAmmoAddNumberCode(200);
        p.SettingsAmmoModeMessage->SetClipsAddNumberCode(17);
        TDeviceEditValues v;
        LoadDravikSettings(t, p, v, false);
        QCOMPARE(v.Get("edtAmmoMode_AmmoAddNumber"), 200);
        ApplyDravikSettings(t, v, p);
        QCOMPARE(p.SettingsAmmoModeMessage->GetAmmoAddNumberCode(), 200);
        QCOMPARE(p.SettingsAmmoModeMessage->GetClipsAddNumberCode(), 17);
    }

    // A stored code no button stands for shows none checked; Apply then
    // stores the row's none-checked value.
    void codesWithoutButton_data()
    {
        QTest::addColumn<QString>("control");
        // The value expected in the message after an Apply with no button checked. It differs by
        // row: 4 for the respawn team, 0 for the base and flag teams, 1 for what is refilled.
        QTest::addColumn<int>("none");
        QTest::newRow("five-button respawn team") << "rbRedRespawnMode_TeamColorOperate" << 4;
        QTest::newRow("four-button base team") << "rbRedBazeMode_TeamColorOperate" << 0;
        QTest::newRow("four-button flag team") << "rbFlagMode_OwnerTeamColorRed" << 0;
        QTest::newRow("what is refilled") << "rbAmmoMode_GiveAmmo" << 1;
    }
    void codesWithoutButton()
    {
        QFETCH(QString, control);
        QFETCH(int, none);
        const auto t = DravikEditorTable(AptNoTulex);
        TDravikParams p(1);
        p.SettingsRespawnModeMessage->SetTeamColorOperate(9);
        // Code 4 has no button in this four-button row, although the five-button respawn row
        // stores that same 4 when none is checked.
        p.SettingsBazeModeMessage->SetTeamColorOperate(4);
        p.SettingsFlagModeMessage->SetOwnerTeamColor(-1);
        p.SettingsAmmoModeMessage->SetGiveAmmoOrClips(5);
        TDeviceEditValues v;
        LoadDravikSettings(t, p, v, false);
        // -1 is how a button row says that none is checked.
        QCOMPARE(v.Get(control), -1);
        ApplyDravikSettings(t, v, p);
        // Picks the getter by a word in the control name and falls through to the arsenal, so a
        // new row for another page needs its own branch. The int casts give the returns one type,
        // which a lambda without a declared return type requires.
        const int stored = [&] {
            if (control.contains("Respawn"))
                return int(p.SettingsRespawnModeMessage->GetTeamColorOperate());
            if (control.contains("Baze"))
                return int(p.SettingsBazeModeMessage->GetTeamColorOperate());
            if (control.contains("Flag"))
                return int(p.SettingsFlagModeMessage->GetOwnerTeamColor());
            return int(p.SettingsAmmoModeMessage->GetGiveAmmoOrClips());
        }();
        QCOMPARE(stored, none);
    }

    // The row stays in the page's description but has no Read or Write, so load and Apply have
    // nothing to call for it.
    void hiddenAmmoTeamRowIsNeitherLoadedNorStored()
    {
        const auto t = DravikEditorTable(AptTulex);
        const auto *page = t.FindPage("tbsSettingsAmmoMode");
        // Ends the test on a null page before its rows are touched.
        QVERIFY(page);
        // The row is found by being last; a row added after it makes the name check fail.
        const auto &row = page->Rows.last();
        QCOMPARE(row.Name, QStringLiteral("rbRedAmmoMode_TeamColorOperate"));
        QVERIFY(row.Hidden);
        QVERIFY(!row.Read);
        QVERIFY(!row.Write);
    }
};

// Makes a main without an application object, so the code under test has to run without widgets.
// The moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestFrmDravikEdit)
#include "test_frm_dravik_edit.moc"
