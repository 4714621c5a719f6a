// The game station editor's pages without the window: the mode fallback,
// the hidden rows' fixed values, the bomb times in minutes and seconds, the
// radiation box of the control-point page and the shared
// radiation-or-medicine message with the station's own codes.

#include "game/additional_device_params.h"
#include "ui/frm_qv_edit.h"

#include <QtTest>

using namespace tlx;

namespace {

// The value under this key is a position in the station's mode list. In the rows below it is the
// mode code less one: code 2 at position 1, code 7 at position 6.
const QString kMode = QStringLiteral("cbxActiveMode");

} // namespace

// The tests load a TQVParams into named control values, edit them and apply them back. Part of the
// bomb page is held twice, as a total in seconds in the message and as minutes and seconds in
// TQVParams itself, so several checks look at both places after an Apply.
class TestFrmQVEdit : public QObject
{
    Q_OBJECT
private slots:
    void unknownModeGivesTheFirst_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stored");
        QTest::newRow("none") << 0 << 0 << 1;
        // An unknown code is not kept: 9 shows position 0, and the Apply that follows turns the
        // stored mode into 1.
        QTest::newRow("9") << 9 << 0 << 1;
        QTest::newRow("bomb") << 2 << 1 << 2;
        QTest::newRow("base") << 7 << 6 << 7;
    }
    void unknownModeGivesTheFirst()
    {
        QFETCH(int, mode);
        TQVParams p(1);
        // The cast is what brings codes such as 0 and 9, which are no listed mode, into the
        // parameters.
        p.ActiveQVMode = TQVMode(mode);
        TDeviceEditValues v;
        LoadQVSettings(p, v, false);
        QTEST(v.Get(kMode), "index");
        ApplyQVSettings(v, p);
        QTEST(int(p.ActiveQVMode), "stored");
    }

    // Apply writes constants for these rows and ignores their controls: 1 for the arsenal's shots
    // and inactivity, 0 for the control point's inactivity. Loading treats them differently, as
    // the arsenal rows show what is stored and the control-point row does not.
    void hiddenRowsStoreFixedValues()
    {
        TQVParams p(2);
        p.SettingsAmmoModeMessage->SetCpHealth(40);
        p.SettingsAmmoModeMessage->SetInactivityPeriod(50);
        // This 60 is not shown: the control reads 1 after the load, and Apply then stores 0.
        p.SettingsControlPointModeMessage->SetInactivityPeriod(60);
        TDeviceEditValues v;
        LoadQVSettings(p, v, false);
        QCOMPARE(v.Get("edtAmmoMode_CpHealth"), 40);
        QCOMPARE(v.Get("edtAmmoMode_InactivityPeriod"), 50);
        QCOMPARE(v.Get("edtControlPointMode_InactivityPeriod"), 1); // 0, shown as the least
        // An edit in a hidden row has no effect either; 1 is stored, not 7.
        v.Set("edtAmmoMode_CpHealth", 7);
        ApplyQVSettings(v, p);
        QCOMPARE(p.SettingsAmmoModeMessage->GetCpHealth(), 1);
        QCOMPARE(p.SettingsAmmoModeMessage->GetInactivityPeriod(), 1);
        QCOMPARE(p.SettingsControlPointModeMessage->GetInactivityPeriod(), 0);
    }

    void spinRanges_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("shown");
        // The bomb's shot counts go up to 999, while the other shot counts listed here stop at
        // 254.
        QTest::newRow("bomb activate") << "edtBombMode_ActivateTeamHealth" << 999;
        QTest::newRow("bomb deactivate") << "edtBombMode_DeactivateTeamHealth" << 999;
        QTest::newRow("control point shots") << "edtControlPointMode_CpHealth" << 254;
        QTest::newRow("arsenal cartridges") << "edtAmmoMode_AmmoAddNumber" << 254;
        QTest::newRow("base shots") << "edtBazeMode_CpHealth" << 254;
        QTest::newRow("respawn interval") << "edtRespawnMode_SendRespawnTime" << 254;
        QTest::newRow("explosion minutes") << "speBombMode_ExplosionTimer_Min" << 99;
        QTest::newRow("explosion seconds") << "speBombMode_ExplosionTimer_Sec" << 59;
    }
    void spinRanges()
    {
        QFETCH(QString, control);
        TQVParams p(1);
        // 5000 lies above all the limits in the rows, so the value shown is the limit itself.
        p.SettingsBombeModeMessage->SetActivateTeamHealth(5000);
        p.SettingsBombeModeMessage->SetDeactivateTeamHealth(5000);
        p.SettingsControlPointModeMessage->SetCpHealth(5000);
        p.SettingsAmmoModeMessage->SetAmmoAddNumberCode(5000);
        p.SettingsBaseModeMessage->SetCpHealth(5000);
        p.SettingsRespawnModeMessage->SetSendRespawnTime(5000);
        // The explosion time is shown from these two fields. The message's own capture time is not
        // set here, and the controls still show 99 and 59.
        p.CaptureTime_Min = 5000;
        p.CaptureTime_Sec = 5000;
        TDeviceEditValues v;
        LoadQVSettings(p, v, false);
        QTEST(v.Get(control), "shown");
    }

    // Explosion and inactivity take 0:01 to 99:59 (whole minutes too), the
    // delay 0:00 to 99:59.
    void bombTimes_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("sec");
        // The least total allowed: 1 for the explosion and the inactivity, 0 for the delay.
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("total");
        // The seconds as they stand after the call, which can change them.
        QTest::addColumn<int>("storedSec");
        QTest::newRow("5:00") << 5 << 0 << 1 << 300 << 0;
        QTest::newRow("1:00") << 1 << 0 << 1 << 60 << 0;
        // 0 * 60 + 0 is below the lowest total 1, so 1 is returned and the seconds become 1 too.
        // Without that second change the split time and the total would disagree.
        QTest::newRow("0:00 is 0:01") << 0 << 0 << 1 << 1 << 1;
        QTest::newRow("0:01") << 0 << 1 << 1 << 1 << 1;
        // The highest time: 99 * 60 + 59 = 5999.
        QTest::newRow("99:59") << 99 << 59 << 1 << 5999 << 59;
        // The same 0:00 as above, but with a lowest total of 0 it is left alone.
        QTest::newRow("delay 0:00") << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("delay 2:30") << 2 << 30 << 0 << 150 << 30;
    }
    void bombTimes()
    {
        QFETCH(int, min);
        // Has to be a variable that can be modified, since BombTimeToSeconds writes the corrected
        // seconds back into it.
        QFETCH(int, sec);
        QFETCH(int, lowest);
        // Must come before the check of sec, which looks at what this call left behind.
        QTEST(BombTimeToSeconds(min, sec, lowest), "total");
        QTEST(sec, "storedSec");
    }

    // The seconds of the explosion and the inactivity start at 1, the
    // delay's at 0: a new station's 1:00 is shown as 1:01 and an Apply in
    // any mode stores 61 s.
    void newStationShowsItsSecondsFromOne()
    {
        TQVParams p(3);
        p.SetDefaultParams();
        // A mode other than the bomb, to show that the bomb times are rewritten even though their
        // page is not the active one.
        p.ActiveQVMode = qvmRespawnMode;
        TDeviceEditValues v;
        LoadQVSettings(p, v, false);
        QCOMPARE(v.Get("speBombMode_ExplosionTimer_Min"), 1);
        QCOMPARE(v.Get("speBombMode_ExplosionTimer_Sec"), 1);
        QCOMPARE(v.Get("edtBombMode_InactivityPeriod_Min"), 1);
        QCOMPARE(v.Get("edtBombMode_InactivityPeriod_Sec"), 1);
        QCOMPARE(v.Get("speBombMode_DelayExplosion_Sec"), 0);
        ApplyQVSettings(v, p);
        // 1 * 60 + 1 = 61. The message gets the total and CaptureTime_Sec the seconds, and both
        // must follow the controls.
        QCOMPARE(p.SettingsBombeModeMessage->GetCaptureTime(), 61);
        QCOMPARE(p.CaptureTime_Sec, 1);
        QCOMPARE(p.SettingsBombeModeMessage->GetInactivityPeriod(), 61);
        QCOMPARE(p.Bomb_InactivityPeriod_Sec, 1);
        QCOMPARE(p.SettingsBombeModeMessage->GetDelayedTimer(), 0);
    }

    void bombPageIsStored()
    {
        TQVParams p(2);
        TDeviceEditValues v;
        LoadQVSettings(p, v, false);
        v.Set(kMode, 1);
        // Set puts the number in directly, so 0 seconds reaches Apply although a load would show
        // at least 1. With 5 minutes the total is 300, above the lowest, and the seconds stay 0.
        v.Set("speBombMode_ExplosionTimer_Min", 5);
        v.Set("speBombMode_ExplosionTimer_Sec", 0);
        // 0:00 is too short for the inactivity, so 1 s is expected in the message and 1 in the
        // seconds field.
        v.Set("edtBombMode_InactivityPeriod_Min", 0);
        v.Set("edtBombMode_InactivityPeriod_Sec", 0);
        // The delay may be zero, so the same input is stored unchanged.
        v.Set("speBombMode_DelayExplosion_Min", 0);
        v.Set("speBombMode_DelayExplosion_Sec", 0);
        v.Set("edtBombMode_ActivateTeamHealth", 999);
        v.Set("rbBombMode_ActivateTeamColorMiner_Red", 2);
        // None checked in the sapper's team row; Apply stores 0 for it.
        v.Set("rbBombMode_DeactivateTeamColorSapper_Red", -1);
        v.Set("rbOffKillsByWiFi", 3);
        ApplyQVSettings(v, p);
        const auto &b = p.SettingsBombeModeMessage;
        QCOMPARE(int(p.ActiveQVMode), 2);
        QCOMPARE(b->GetCaptureTime(), 300);
        QCOMPARE(p.CaptureTime_Min, 5);
        QCOMPARE(p.CaptureTime_Sec, 0);
        QCOMPARE(b->GetInactivityPeriod(), 1);
        QCOMPARE(p.Bomb_InactivityPeriod_Sec, 1);
        QCOMPARE(b->GetDelayedTimer(), 0);
        QCOMPARE(b->GetActivateTeamHealth(), 999);
        QCOMPARE(b->GetActivateTeamColor(), 2);
        QCOMPARE(b->GetDeactivateTeamColor(), 0);
        QCOMPARE(p.WhoKillByWiFi, 3);
    }

    // Apply in arsenal mode also stores the respawn, base, control-point
    // and bomb pages.
    void applyOnOnePageRewritesEveryOther()
    {
        // The values are changed on five pages while the arsenal is active. Unlike the shared
        // radiation and medicine message, these pages have messages of their own, so storing one
        // cannot overwrite another.
        TQVParams p(7);
        p.ActiveQVMode = qvmAmmoMode;
        TDeviceEditValues v;
        LoadQVSettings(p, v, false);
        v.Set("edtRespawnModeMessage_CpHealth", 17);
        v.Set("edtBazeMode_SendBazeActivationTime", 18);
        v.Set("edtControlPointMode_CpHealth", 19);
        v.Set("edtBombMode_DeactivateTeamHealth", 500);
        // 2 * 60 + 30 gives the 150 s expected in the message.
        v.Set("speBombMode_DelayExplosion_Min", 2);
        v.Set("speBombMode_DelayExplosion_Sec", 30);
        v.Set("edtAmmoMode_SendAmmoTime", 20);
        ApplyQVSettings(v, p);
        QCOMPARE(int(p.ActiveQVMode), 4);
        QCOMPARE(p.SettingsRespawnModeMessage->GetCpHealth(), 17);
        QCOMPARE(p.SettingsBaseModeMessage->GetSendBazeActivationTime(), 18);
        QCOMPARE(p.SettingsControlPointModeMessage->GetCpHealth(), 19);
        QCOMPARE(p.SettingsBombeModeMessage->GetDeactivateTeamHealth(), 500);
        QCOMPARE(p.SettingsBombeModeMessage->GetDelayedTimer(), 150);
        QCOMPARE(p.SettingsAmmoModeMessage->GetSendAmmoTime(), 20);
    }

    // Three rows holding codes that match no button show -1, and Apply replaces the codes with the
    // rows' own none-checked values: 1 for the automatic command, 0 for the other two.
    void codesWithoutButton()
    {
        TQVParams p(1);
        p.SettingsAmmoModeMessage->SetGiveCommandAuto(3);
        p.WhoKillByWiFi = 7;
        p.SettingsBombeModeMessage->SetActivateTeamColor(4);
        TDeviceEditValues v;
        LoadQVSettings(p, v, false);
        QCOMPARE(v.Get("rbAmmoMode_GiveCommandAuto_Auto"), -1);
        QCOMPARE(v.Get("rbOffKillsByWiFi"), -1);
        QCOMPARE(v.Get("rbBombMode_ActivateTeamColorMiner_Red"), -1);
        ApplyQVSettings(v, p);
        QCOMPARE(p.SettingsAmmoModeMessage->GetGiveCommandAuto(), 1);
        QCOMPARE(p.WhoKillByWiFi, 0);
        QCOMPARE(p.SettingsBombeModeMessage->GetActivateTeamColor(), 0);
        // Code 2 does have a button, the one at position 1. Position and code are not the same
        // number in this row.
        p.SettingsAmmoModeMessage->SetGiveCommandAuto(2);
        LoadQVSettings(p, v, false);
        QCOMPARE(v.Get("rbAmmoMode_GiveCommandAuto_Auto"), 1);
    }

    // The radiation box: 1 checked, 2 clear, another code leaves it; the
    // damage and interval are stored whatever it shows.
    void radiationBox()
    {
        TQVParams p(1);
        // Refers to the member of p, so the checks after Apply and the later change to 5 work on
        // the station's current message.
        const auto &cp = p.SettingsControlPointModeMessage;
        cp->SetRadiationMode(1);
        cp->SetNumberHealthRadTakeCode(8);
        cp->SetSendRadiationTime(30);
        TDeviceEditValues v;
        LoadQVSettings(p, v, false);
        QCOMPARE(v.Get("cbControlPointMode_RadiationMode"), 1);
        // A clear box is stored as 2, not 0. The damage and interval edited next are stored even
        // so.
        v.Set("cbControlPointMode_RadiationMode", 0);
        v.Set("cbxControlPointMode_NumberHealthRadTakeCode", 9);
        v.Set("edtControlPointMode_SendRadiationTime", 31);
        ApplyQVSettings(v, p);
        QCOMPARE(cp->GetRadiationMode(), 2);
        QCOMPARE(cp->GetNumberHealthRadTakeCode(), 9);
        QCOMPARE(cp->GetSendRadiationTime(), 31);
        cp->SetRadiationMode(5);
        // Checked by hand because the box was left clear. Code 5 is neither state, so the 1 still
        // found after the load proves that the box was not touched.
        v.Set("cbControlPointMode_RadiationMode", 1);
        LoadQVSettings(p, v, false);
        QCOMPARE(v.Get("cbControlPointMode_RadiationMode"), 1);
        const auto *page = QVEditorTable().FindPage("tbsSettingsControlPointMode");
        // Names the controls that are enabled along with the box. The dependency concerns the
        // display alone, as 9 and 31 were stored above with the box clear.
        QCOMPARE(page->Rows[1].EnabledWhileChecked,
                 (QStringList{"cbxControlPointMode_NumberHealthRadTakeCode", "edtControlPointMode_SendRadiationTime"}));
    }

    // The message's Mode takes the station's mode code: 6 for radiation, where the multi-function
    // device stores 2, and 3 for medicine. The bomb row expects the untouched Mode 0 and the 5
    // shots set beforehand.
    void sharedMessageTakesTheStationsCodes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<int>("cpHealth");
        QTest::newRow("radiation") << 6 << 6 << 21;
        QTest::newRow("medicine") << 3 << 3 << 22;
        QTest::newRow("bomb leaves it") << 2 << 0 << 5;
    }
    void sharedMessageTakesTheStationsCodes()
    {
        QFETCH(int, mode);
        TQVParams p(1);
        p.ActiveQVMode = TQVMode(mode);
        p.SettingsRadiationOrMedicineModeMessage->SetCpHealth(5);
        TDeviceEditValues v;
        LoadQVSettings(p, v, false);
        // The two pages get different shot counts, so the number stored tells which page Apply
        // read: 21 from radiation, 22 from medicine.
        v.Set("edtRadiationMode_CpHealth", 21);
        v.Set("edtMedicineMode_CpHealth", 22);
        ApplyQVSettings(v, p);
        QTEST(int(p.SettingsRadiationOrMedicineModeMessage->GetMode()), "storedMode");
        QTEST(int(p.SettingsRadiationOrMedicineModeMessage->GetCpHealth()), "cpHealth");
    }

    // Compares the whole list of names, so a row that is moved, added or dropped fails it, not
    // just a renamed one.
    void baseRowsInTheStationsOrder()
    {
        const auto *page = QVEditorTable().FindPage("tbsSettingsQV_BaseMode");
        // The rows are read through this pointer, so a missing page must end the test here.
        QVERIFY(page);
        QStringList names;
        for (const auto &row : page->Rows)
            names.append(row.Name);
        QCOMPARE(names, (QStringList{"rbRedBazeMode_TeamColorOperate", "edtBazeMode_CpHealth",
                                     "edtBazeMode_SendBazeActivationTime", "cbxBazeMode_NumberHealthRadTake",
                                     "edtBazeMode_InactivityPeriod"}));
    }
};

// The main made here creates no application object; the tests need just the tables, parameters and
// values.
QTEST_APPLESS_MAIN(TestFrmQVEdit)
#include "test_frm_qv_edit.moc"
