/*
 * Checks how the parameter sets of three device kinds, Dravik, KTKelmo and QV, turn into ini text
 * and back. A test changes a set or writes a small ini body, passes it through SaveAll() or
 * LoadAll(), and compares single fields or the whole saved section. Saving stays in memory, while
 * loading goes through one file in a temporary directory that the reader helper rewrites on each
 * call. The last tests cover copying between sets and the numbered lists that hold them.
 */
#include "game/additional_device_params.h"

#include "scenario_file_texts.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// The bytes the writer holds, line by line with CR LF, without the mark.
QByteArray textOf(const TMemIniFileSave &AIni)
{
    // Lines() holds the text without line ends, so CR LF follows each line, the last one included.
    // Texts of several sections can therefore be joined directly.
    QByteArray out;
    for (const QString &line : AIni.Lines())
        out += line.toUtf8() + "\r\n";
    return out;
}

// Works for any type with a matching SaveAll(), so the three device kinds share it. The section
// header carries the set's number, so two sets give equal text only when their numbers agree too.
template <class P>
QByteArray savedSection(const P &AParams)
{
    // The braces matter: with QString() in their place this line would declare a function instead
    // of an object.
    TMemIniFileSave ini(QString{});
    AParams.SaveAll(ini);
    return textOf(ini);
}

} // namespace

class TestAdditionalDeviceParams : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Writes ABody unchanged and opens a reader on it; null means that the file could not be
    // opened for writing. The name is the same on each call and Truncate drops the earlier
    // content, so the tests finish loading from one reader before they ask for the next.
    std::unique_ptr<TMemIniFileLoad> iniOf(const QByteArray &ABody)
    {
        const QString name = dir.filePath(QStringLiteral("devices.scna"));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return nullptr;
        f.write(ABody);
        // Closing flushes QFile's buffer, so the reader, which gets only the name, finds the
        // complete body.
        f.close();
        return std::make_unique<TMemIniFileLoad>(name);
    }

private slots:
    // QtTest calls this before modeTexts() and then runs that slot once for each row, so the
    // column names and types have to match its QFETCH calls. Case is ignored, and a text the
    // device kind does not know gives the default of that kind.
    void modeTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        // kind 0 multi-function device (default Radiacija), 1 control point
        // (default ZahvatNaVremja), 2 game station (default Radiation).
        QTest::newRow("Dravik Vozdrogdenie") << 0 << "Vozdrogdenie" << 1;
        QTest::newRow("Dravik lower case") << 0 << "basa" << 5;
        QTest::newRow("Dravik upper case") << 0 << "BONUS" << 8;
        QTest::newRow("Dravik None") << 0 << "None" << 0;
        // The kinds have separate name tables: Base is unknown here and falls back to 2 but is
        // mode 7 for kind 2, while Basa is mode 5 here and falls back to 6 there.
        QTest::newRow("Dravik unknown") << 0 << "Base" << 2;
        QTest::newRow("Dravik empty") << 0 << "" << 2;
        QTest::newRow("KTKelmo lower case") << 1 << "peretjagivaniekanata" << 3;
        QTest::newRow("KTKelmo PodnjatijaFlaga") << 1 << "PodnjatijaFlaga" << 5;
        QTest::newRow("KTKelmo unknown") << 1 << "tugofwar" << 1;
        QTest::newRow("KTKelmo reading default text") << 1 << "Default_ActiveKTKelmoMode" << 1;
        QTest::newRow("QV ControlPoint") << 2 << "controlpoint" << 1;
        QTest::newRow("QV Base") << 2 << "Base" << 7;
        QTest::newRow("QV unknown") << 2 << "Basa" << 6;
    }
    // Builds a section with one key for device 3. The set is constructed with 3 as well, because
    // it reads the section that carries its own number.
    void modeTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, mode);
        const QByteArray section = kind == 0 ? "[Dravik3]\r\nActiveDravikMode="
                                   : kind == 1 ? "[KTKelmo3]\r\nActiveKTKelmoMode="
                                               : "[QV3]\r\nActiveQVMode=";
        auto ini = iniOf(section + text.toUtf8() + "\r\n");
        // No row expects -1, so a branch that assigned nothing would fail the comparison.
        int loaded = -1;
        if (kind == 0) {
            TDravikParams p(3);
            p.LoadAll(*ini);
            loaded = p.ActiveDravikMode;
        } else if (kind == 1) {
            TKTKelmoParams p(3);
            p.LoadAll(*ini);
            loaded = p.ActiveKTKelmoMode;
        } else {
            TQVParams p(3);
            p.LoadAll(*ini);
            loaded = p.ActiveQVMode;
        }
        QCOMPARE(loaded, mode);
    }

    // The position in each list is the mode number. The last entry lies one past the highest named
    // mode, for example 9 for Dravik, and must give None like mode 0. The final check with -1
    // covers the other side of the range.
    void modeNumbersToText()
    {
        const QStringList dravik = {"None", "Vozdrogdenie", "Radiacija", "Aptechka", "Random",
                                    "Basa", "Arsenal", "Flag", "Bonus", "None"};
        for (int i = 0; i < dravik.size(); ++i)
            QCOMPARE(DravikModeToText(i), dravik[i]);
        const QStringList ktk = {"None", "ZahvatNaVremja", "ZahvatVistrelami", "PeretjagivanieKanata",
                                 "TrojnojZahvat", "PodnjatijaFlaga", "None"};
        for (int i = 0; i < ktk.size(); ++i)
            QCOMPARE(KTKelmoModeToText(i), ktk[i]);
        const QStringList qv = {"None", "ControlPoint", "Bomb", "Medicine", "Ammo", "Respawn", "Radiation", "Base", "None"};
        for (int i = 0; i < qv.size(); ++i)
            QCOMPARE(QVModeToText(i), qv[i]);
        QCOMPARE(DravikModeToText(-1), QStringLiteral("None"));
    }

    // Positions start at 0 and device numbers at 1, so index 4 is compared with the text for
    // device 5. Key order and spelling count as much as the values.
    void newSetsAreWrittenKeyByKey()
    {
        QCOMPARE(savedSection(TDravikParamsList(nullptr).GetDravikByIndex(4)), NewDravikSection(5));
        QCOMPARE(savedSection(TKTKelmoParamsList(nullptr).GetKTKelmoByIndex(3)), NewKTKelmoSection(4));
        QCOMPARE(savedSection(TQVParamsList(nullptr).GetQVByIndex(7)), NewQVSection(8));
    }

    // Keeps two kinds of default apart: what SetDefaultParams() gives, and what LoadAll() uses for
    // a missing key. The QV volume, for example, is 0 after the first and 30 after the second. The
    // sections exist but hold no keys, so the values checked after LoadAll() are of the second
    // kind.
    void sectionsWithoutKeysGiveTheReadingDefaults()
    {
        auto ini = iniOf("[Dravik1]\r\n[KTKelmo1]\r\n[QV1]\r\n");
        TDravikParams d(1);
        d.SetDefaultParams();
        // Pins the code at 1 beforehand, so the 3 expected further down must come from LoadAll().
        QCOMPARE(d.SettingsRadiationOrMedicineMode->GetNumberHealthRadTakeCode(), 1);
        // Neither value is an expected result, so a field that LoadAll() left alone would be
        // noticed.
        d.ActiveDravikMode = utmFlag;
        d.SetIRstrength = 7;
        d.LoadAll(*ini);
        QCOMPARE(d.ActiveDravikMode, utmRadiacija);
        QCOMPARE(d.SetIRstrength, 50);
        QCOMPARE(d.SettingsRadiationOrMedicineMode->GetNumberHealthRadTakeCode(), 3);
        QCOMPARE(d.SettingsRadiationOrMedicineMode->GetNumberHealthAddCode(), 3);
        QCOMPARE(d.SettingsBazeModeMessage->GetNumberHealthRadTakeCode(), 3);
        // Plain integers here, not damage names.
        QCOMPARE(d.SettingsRandomModeMessage->GetNumberHealthRadTakeCode(), 1);
        QCOMPARE(d.SettingsControlPointMessage->GetNumberHealthRadTakeCode(), 0);

        TKTKelmoParams k(1);
        k.SetDefaultParams();
        k.ActiveKTKelmoMode = ktkmTrojnojZahvat;
        k.LoadAll(*ini);
        QCOMPARE(k.ActiveKTKelmoMode, ktkmZahvatNaVremja);
        QCOMPARE(k.SetVolume, 50);
        QCOMPARE(k.SettingsTugOfWarMessage->GetNumberHealthRadTakeCode(), 3);
        QCOMPARE(k.SettingsCaptureFlagMessage->GetCpHealth(), 1);

        TQVParams q(1);
        q.SetDefaultParams();
        QCOMPARE(q.SetVolume, 0);
        QCOMPARE(q.SettingsControlPointModeMessage->GetNumberHealthRadTakeCode(), 0);
        q.LoadAll(*ini);
        QCOMPARE(q.ActiveQVMode, qvmRadiationMode);
        QCOMPARE(q.SetVolume, 30);
        QCOMPARE(q.SettingsControlPointModeMessage->GetNumberHealthRadTakeCode(), 3);
        QCOMPARE(q.SettingsRadiationOrMedicineModeMessage->GetMode(), 6);
        QCOMPARE(q.SettingsAmmoModeMessage->GetGiveCommandAuto(), 1);
        QCOMPARE(q.Bomb_InactivityPeriod_Min, 1);
        QCOMPARE(q.CaptureTime_Min, 1);
    }

    // A code is not the damage itself: 8 is written as 20 and 15 as 100. A code outside the table,
    // such as 16 or -1, is written as DamageMiles_1 and so comes back as 0, not as the number that
    // was set.
    void damageNames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("readBack");
        QTest::newRow("0") << 0 << "DamageMiles_1" << 0;
        QTest::newRow("8") << 8 << "DamageMiles_20" << 8;
        QTest::newRow("15") << 15 << "DamageMiles_100" << 15;
        QTest::newRow("16 is no code") << 16 << "DamageMiles_1" << 0;
        QTest::newRow("-1 is no code") << -1 << "DamageMiles_1" << 0;
    }
    void damageNames()
    {
        QFETCH(int, code);
        QFETCH(QString, written);
        QFETCH(int, readBack);
        TQVParams q(2);
        q.SetDefaultParams();
        q.SettingsBaseModeMessage->SetNumberHealthRadTakeCode(code);
        const QByteArray text = savedSection(q);
        // The closing CR LF makes the match exact; without it DamageMiles_1 would also be found
        // inside DamageMiles_100.
        const QByteArray line = "SettingsBaseModeMessage_NumberHealthRadTake=" + written.toUtf8() + "\r\n";
        QVERIFY2(text.contains(line), text.constData());
        auto ini = iniOf(text);
        TQVParams back(2);
        back.LoadAll(*ini);
        QCOMPARE(back.SettingsBaseModeMessage->GetNumberHealthRadTakeCode(), readBack);
    }

    // The expected 14 differs from 3, the code that a missing damage key gives
    // SettingsTugOfWarMessage, which suggests a recognised name and not a fallback.
    void damageNamesAreReadWithoutCase()
    {
        auto ini = iniOf("[KTKelmo2]\r\nSettingsTimeCaptureMode_NumberHealthRadTake=damagemiles_75\r\n"
                         "SettingsCaptureByShotMode_NumberHealthRadTake=DamageMiles_3\r\n");
        TKTKelmoParams k(2);
        k.LoadAll(*ini);
        QCOMPARE(k.SettingsTimeCaptureMessage->GetNumberHealthRadTakeCode(), 14);
        QCOMPARE(k.SettingsCaptureByShotMessage->GetNumberHealthRadTakeCode(), 3);
    }

    // Each round trip changes some fields, saves, loads into a fresh set of the same number and
    // saves again. Comparing the two texts covers the keys that are not checked by name.
    void changedValuesComeBackFromTheFile()
    {
        TQVParams q(6);
        q.SetDefaultParams();
        q.ActiveQVMode = qvmBombMode;
        q.SetVolume = 77;
        q.WhoKillByWiFi = 3;
        q.DelayedTimer_Sec = 45;
        q.SettingsBombeModeMessage->SetDeactivateTeamHealth(9);
        q.SettingsAmmoModeMessage->SetGiveAmmoOrClips(0);
        const QByteArray text = savedSection(q);
        auto ini = iniOf(text);
        TQVParams back(6);
        back.LoadAll(*ini);
        QCOMPARE(back.ActiveQVMode, qvmBombMode);
        QCOMPARE(back.SettingsBombeModeMessage->GetDeactivateTeamHealth(), 9);
        QCOMPARE(savedSection(back), text);

        TKTKelmoParams k(2);
        k.SetDefaultParams();
        k.ActiveKTKelmoMode = ktkmPodnjatijaFlaga;
        k.SettingsThreePersonMessage->SetCanToReactive(true);
        k.SetLightValue = 12;
        auto kini = iniOf(savedSection(k));
        TKTKelmoParams kback(2);
        kback.LoadAll(*kini);
        QVERIFY(kback.SettingsThreePersonMessage->GetCanToReactive());
        QCOMPARE(savedSection(kback), savedSection(k));

        TDravikParams d(8);
        d.SetDefaultParams();
        d.ActiveDravikMode = utmArsenal;
        d.SettingsFlagModeMessage->SetOwnerTeamColor(3);
        d.SettingsAmmoModeMessage->SetClipsAddNumberCode(4);
        auto dini = iniOf(savedSection(d));
        TDravikParams dback(8);
        dback.LoadAll(*dini);
        QCOMPARE(dback.SettingsFlagModeMessage->GetOwnerTeamColor(), 3);
        QCOMPARE(savedSection(dback), savedSection(d));
    }

    // Assign() copies the values, also those inside the message objects, but the target keeps its
    // device number and its own objects. If the objects were shared, a later change to one set
    // would alter the other.
    void assignCopiesIntoTheSetsOwnMessages()
    {
        TQVParams source(1);
        source.SetDefaultParams();
        source.WhoKillByWiFi = 2;
        source.SetVolume = 40;
        source.Bomb_InactivityPeriod_Min = 4;
        source.Bomb_InactivityPeriod_Sec = 30;
        source.CaptureTime_Sec = 15;
        source.SettingsBombeModeMessage->SetDeactivateTeamHealth(6);
        source.SettingsBaseModeMessage->SetCanToReactive(true);
        source.ActiveQVMode = qvmBaseMode;
        TQVParams target(2);
        // Taken before Assign(), so it can show that the set still holds the same object
        // afterwards and that this object received the 6.
        const ISettingsBombModeMessage bomb = target.SettingsBombeModeMessage;
        target.Assign(source);
        QCOMPARE(target.WhoKillByWiFi, 2);
        QCOMPARE(target.SetVolume, 40);
        QCOMPARE(target.Bomb_InactivityPeriod_Min, 4);
        QCOMPARE(target.Bomb_InactivityPeriod_Sec, 30);
        QCOMPARE(target.CaptureTime_Sec, 15);
        QCOMPARE(target.ActiveQVMode, qvmBaseMode);
        QCOMPARE(target.SettingsBombeModeMessage, bomb);
        QVERIFY(target.SettingsBombeModeMessage != source.SettingsBombeModeMessage);
        QCOMPARE(bomb->GetDeactivateTeamHealth(), 6);
        QVERIFY(target.SettingsBaseModeMessage->GetCanToReactive());
        QCOMPARE(target.DeviceID(), 2);

        TDravikParams dsource(1);
        dsource.SetDefaultParams();
        dsource.SettingsBonusModeMessage->SetSendBonusTime(33);
        dsource.ActiveDravikMode = utmBonus;
        // Has the source's number, because the comparison of the saved sections includes the
        // header.
        TDravikParams dtarget(1);
        dtarget.Assign(dsource);
        QCOMPARE(savedSection(dtarget), savedSection(dsource));

        TKTKelmoParams ksource(1);
        ksource.SetDefaultParams();
        ksource.SettingsCaptureFlagMessage->SetInactivityPeriod(44);
        TKTKelmoParams ktarget(1);
        ktarget.Assign(ksource);
        QCOMPARE(savedSection(ktarget), savedSection(ksource));
    }

    // The two lookups fail differently: an unknown number gives a null pointer, while a position
    // outside the list throws EListError. Number 1 and position 0 lead to the same object, not to
    // equal copies.
    void listsByNumberAndPosition()
    {
        TDravikParamsList dravik(nullptr);
        TKTKelmoParamsList ktk(nullptr);
        TQVParamsList qv(nullptr);
        QCOMPARE(dravik.DravikCount(), 8);
        QCOMPARE(ktk.KTKelmoCount(), 4);
        QCOMPARE(qv.QVCount(), 8);
        QCOMPARE(dravik.GetDravikByID(8)->DeviceID(), 8);
        QCOMPARE(dravik.GetDravikByID(1), &dravik.GetDravikByIndex(0));
        QCOMPARE(ktk.GetKTKelmoByID(4)->DeviceID(), 4);
        QCOMPARE(qv.GetQVByID(3)->DeviceID(), 3);
        for (int id : {0, 9, -1})
            QCOMPARE(dravik.GetDravikByID(id), nullptr);
        for (int id : {0, 5})
            QCOMPARE(ktk.GetKTKelmoByID(id), nullptr);
        for (int id : {0, 9})
            QCOMPARE(qv.GetQVByID(id), nullptr);
        QVERIFY_THROWS_EXCEPTION(EListError, ktk.GetKTKelmoByIndex(4));
        QVERIFY_THROWS_EXCEPTION(EListError, qv.GetQVByIndex(-1));
    }

    void listsSaveTheirSetsInNumberOrder()
    {
        TQVParamsList qv(nullptr);
        TMemIniFileSave ini(QString{});
        qv.SaveAll(ini);
        QByteArray expected;
        for (int n = 1; n <= 8; ++n)
            expected += NewQVSection(n);
        QCOMPARE(textOf(ini), expected);

        qv.GetQVByID(5)->SetVolume = 55;
        // This text was taken before the volume became 55, so loading it brings back 0. The extra
        // empty [QV5] must not hide the keys of the first one; if it did, the volume would become
        // 30, the default for a missing key.
        auto file = iniOf(textOf(ini) + "[QV5]\r\n");
        TQVParamsList copy(nullptr);
        copy.Assign(qv);
        QCOMPARE(copy.GetQVByID(5)->SetVolume, 55);
        copy.LoadAll(*file);
        QCOMPARE(copy.GetQVByID(5)->SetVolume, 0);
    }
};

// The class is declared in a source file, so the moc file has to be included after it; without
// that its meta-object code would be missing at link time.
QTEST_GUILESS_MAIN(TestAdditionalDeviceParams)
#include "test_additional_device_params.moc"
