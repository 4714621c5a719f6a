// The control-point editor's pages without the window: what a control
// point's parameters show and what Apply stores back.

#include "game/additional_device_params.h"
#include "ui/frm_ktkelmo_edit.h"

#include <QtTest>

using namespace tlx;

namespace {

const QString kMode = QStringLiteral("cmbSettingModeListKTKelmo");
const QString kCapture1 = QStringLiteral("cbxZahvatNaVremja_\u0421aptureTime");
// No such letter here: the shots control has a plain Latin name.
const QString kShots2 = QStringLiteral("cbxZahvatVistrelami_CpHealth");
const QString kCapture3 = QStringLiteral("cbxPeretjagivanieKanata_\u0421aptureTime");

// A control point whose five messages hold distinct values.
void Fill(TKTKelmoParams &p)
{
    p.ActiveKTKelmoMode = ktkmPeretjagivanieKanata;
    // SetIRstrength and SetVolume are data fields despite their names, hence the assignments among
    // the setter calls.
    p.SetIRstrength = 40;
    p.SetVolume = 70;
    // The capture times and shot counts used here are items of the editor's lists, so they pass
    // through load and Apply unchanged. A value outside a list would be replaced, as the fallback
    // rows show.
    p.SettingsTimeCaptureMessage->SetCaptureTime(10);
    p.SettingsTimeCaptureMessage->SetNumberHealthRadTakeCode(3);
    p.SettingsTimeCaptureMessage->SetSendRadiationTime(12);
    p.SettingsTimeCaptureMessage->SetCanToReactive(true);
    p.SettingsTimeCaptureMessage->SetInactivityPeriod(5);
    p.SettingsCaptureByShotMessage->SetCpHealth(250);
    p.SettingsTugOfWarMessage->SetCaptureTime(7);
    p.SettingsThreePersonMessage->SetCaptureTime(30);
    p.SettingsCaptureFlagMessage->SetCpHealth(500);
}

} // namespace

// The load and Apply of this editor take no table, as there is a single one for the control point.
// Lists are kept as positions, spin edits and track bars as plain numbers, so the expected values
// below mix the two kinds.
class TestFrmKTKelmoEdit : public QObject
{
    Q_OBJECT
private slots:
    // Checks the size of the table and a few names from its first and last page, where a slip in
    // the row order or the naming would show.
    void tableHasFivePagesOfFiveRows()
    {
        const auto &t = KTKelmoEditorTable();
        QCOMPARE(t.Modes.size(), 5);
        QCOMPARE(t.Pages.size(), 5);
        for (const auto &page : t.Pages)
            QCOMPARE(page.Rows.size(), 5);
        QCOMPARE(t.Pages[0].Rows[0].Name, kCapture1);
        // The first row's name says NaVremja and this one Navrmja. The names are lookup keys, so
        // each has to keep its own spelling.
        QCOMPARE(t.Pages[0].Rows[4].Name, QStringLiteral("edtZahvatNavrmja_InactivityPeriod"));
        QCOMPARE(t.Pages[4].Rows[1].Name, QStringLiteral("cbxPodnjatijaFlaga_NumberHealthRADTake"));
        QCOMPARE(t.Pages[4].Rows[1].LabelName, QStringLiteral("lblPodnjatijaFlaga_NumberHealthRADTake"));
    }

    void loadShowsTheStoredValues()
    {
        TKTKelmoParams p(1);
        Fill(p);
        TDeviceEditValues v;
        LoadKTKelmoSettings(p, v, false);
        // The tug of war has code 3 and stands at position 2; on this list the position is the
        // code less one.
        QCOMPARE(v.Get(kMode), 2);
        QCOMPARE(v.Get("trbSetting_KTKelmoIKMode"), 40);
        QCOMPARE(v.Get("trbSetting_KTKelmoVolum"), 70);
        QCOMPARE(v.Get(kCapture1), 5); // "10"
        // For the damage, position and code coincide: code 3 is shown at position 3.
        QCOMPARE(v.Get("cbxZahvatNavrmja_NumberHealthRADTake"), 3);
        QCOMPARE(v.Get("edtZahvatNavrmja_SendRadiationTime"), 12);
        QCOMPARE(v.Get("cbxZahvatNavrmja_CanToReactive"), 1);
        QCOMPARE(v.Get("edtZahvatNavrmja_InactivityPeriod"), 5);
        QCOMPARE(v.Get(kShots2), 4);     // "250"
        QCOMPARE(v.Get(kCapture3), 4);   // "7"
    }

    // The first seven columns are set in the parameters and the seven named stored are expected
    // after a load and an Apply.
    void fallbacks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("captureTime");
        QTest::addColumn<int>("shots");
        QTest::addColumn<int>("damage");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("inactivity");
        QTest::addColumn<int>("track");
        // stored mode, capture, shots, damage, period, inactivity, IR
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<int>("storedCapture");
        QTest::addColumn<int>("storedShots");
        QTest::addColumn<int>("storedDamage");
        QTest::addColumn<int>("storedPeriod");
        QTest::addColumn<int>("storedInactivity");
        QTest::addColumn<int>("storedTrack");
        // Values missing from a list fall back to its first item: mode 0 to 1, capture 3 to 1, 75
        // shots to 50, damage 16 to 0. Values outside a range go to the nearest end instead:
        // period and inactivity 0 to 1, track 150 to 100.
        QTest::newRow("mode 0, capture 3, 75 shots, damage 16") << 0 << 3 << 75 << 16 << 0 << 0 << 150
                                                               << 1 << 1 << 50 << 0 << 0 << 1 << 100;
        // The end values that must survive: damage 15 is still accepted while 16 above is not, 254
        // is the top of the two spin edits, and 0 is the bottom of the track bars.
        QTest::newRow("in the lists") << 5 << 30 << 500 << 15 << 254 << 254 << 0
                                      << 5 << 30 << 500 << 15 << 254 << 254 << 0;
        // The two kinds of fallback side by side: 31 is near 30 but becomes 1, the first item,
        // whereas 300 becomes 254, the nearest limit.
        QTest::newRow("above the ranges") << 6 << 31 << 501 << 99 << 300 << 300 << -5
                                          << 1 << 1 << 50 << 0 << 254 << 254 << 0;
    }
    void fallbacks()
    {
        QFETCH(int, mode);
        QFETCH(int, captureTime);
        QFETCH(int, shots);
        QFETCH(int, damage);
        QFETCH(int, period);
        QFETCH(int, inactivity);
        QFETCH(int, track);
        TKTKelmoParams p(2);
        // The cast lets through numbers that are no mode, such as 0 and 6.
        p.ActiveKTKelmoMode = TKTKelmoMode(mode);
        p.SetIRstrength = track;
        p.SetVolume = track;
        p.SettingsTimeCaptureMessage->SetCaptureTime(captureTime);
        p.SettingsTimeCaptureMessage->SetNumberHealthRadTakeCode(damage);
        p.SettingsTimeCaptureMessage->SetSendRadiationTime(period);
        p.SettingsTimeCaptureMessage->SetInactivityPeriod(inactivity);
        // The shots go into the fifth page's message and the other values into the first page's,
        // so one run covers two pages.
        p.SettingsCaptureFlagMessage->SetCpHealth(shots);

        TDeviceEditValues v;
        LoadKTKelmoSettings(p, v, false);
        ApplyKTKelmoSettings(v, p);

        // QTEST compares with the named column of the current row, so the expected columns need no
        // QFETCH.
        QTEST(int(p.ActiveKTKelmoMode), "storedMode");
        QTEST(int(p.SettingsTimeCaptureMessage->GetCaptureTime()), "storedCapture");
        QTEST(int(p.SettingsCaptureFlagMessage->GetCpHealth()), "storedShots");
        QTEST(int(p.SettingsTimeCaptureMessage->GetNumberHealthRadTakeCode()), "storedDamage");
        QTEST(int(p.SettingsTimeCaptureMessage->GetSendRadiationTime()), "storedPeriod");
        QTEST(int(p.SettingsTimeCaptureMessage->GetInactivityPeriod()), "storedInactivity");
        QTEST(p.SetIRstrength, "storedTrack");
        QTEST(p.SetVolume, "storedTrack");
    }

    // Apply stores every page, whatever the mode: what page 1 shows reaches
    // its message although the mode is tug of war, and page 2's 75 shots,
    // shown as "50", become 50.
    void applyOnOnePageRewritesEveryOther()
    {
        TKTKelmoParams p(3);
        Fill(p);
        // Replaces the 250 from Fill, which is in the list and would come back unchanged.
        p.SettingsCaptureByShotMessage->SetCpHealth(75);
        TDeviceEditValues v;
        LoadKTKelmoSettings(p, v, false);
        v.Set(kCapture1, 7);  // "20"
        v.Set(kCapture3, 1);  // "2"
        v.Set("edtTrojnojZahvat_InactivityPeriod", 99);
        ApplyKTKelmoSettings(v, p);
        QCOMPARE(int(p.ActiveKTKelmoMode), 3);
        QCOMPARE(p.SettingsTimeCaptureMessage->GetCaptureTime(), 20);
        QCOMPARE(p.SettingsTugOfWarMessage->GetCaptureTime(), 2);
        QCOMPARE(p.SettingsCaptureByShotMessage->GetCpHealth(), 50);
        QCOMPARE(p.SettingsThreePersonMessage->GetInactivityPeriod(), 99);
        // Editing a page's inactivity leaves its capture time at the loaded 30.
        QCOMPARE(p.SettingsThreePersonMessage->GetCaptureTime(), 30);
        QCOMPARE(p.SettingsCaptureFlagMessage->GetCpHealth(), 500);
    }

    // With true as the last argument the load skips the mode list but fills the remaining
    // controls. The stored mode is 3, position 2, so a reload would be seen; the kept position 4
    // is then applied as code 5.
    void keptModeIsNotReloaded()
    {
        TKTKelmoParams p(1);
        Fill(p);
        TDeviceEditValues v;
        v.Set(kMode, 4);
        LoadKTKelmoSettings(p, v, true);
        QCOMPARE(v.Get(kMode), 4);
        ApplyKTKelmoSettings(v, p);
        QCOMPARE(int(p.ActiveKTKelmoMode), 5);
    }
};

// No application object is created, so neither load nor Apply may depend on one.
QTEST_APPLESS_MAIN(TestFrmKTKelmoEdit)
#include "test_frm_ktkelmo_edit.moc"
