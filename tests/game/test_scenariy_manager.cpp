/*
 * Checks scenarios as files and the manager that lists them. The helpers at the top build the
 * expected file texts, and the tests compare whole files byte for byte, so a changed key, order or
 * line end shows at once. The usual path is fill, save, compare, load into a second scenario and
 * save again. The tests of the manager read a folder, follow its event and remove entries. Each
 * test gets its own temporary program folder, from which the paths of scenarios and settings
 * derive; a test that needs a certain mode must write config.ini before anything reads the
 * settings.
 */
#include "game/scenariy_manager.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/additional_device_params.h"
#include "game/complect_params.h"
#include "game/condition_end_game.h"
#include "scenario_file_texts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Saved files start with the UTF-8 byte order mark. Files the tests write by hand leave it out, so
// reading must work without it.
const QByteArray Bom = "\xEF\xBB\xBF";

// The order of the shared sets in the file: general, red, blue, yellow, green. Yellow is -4 and
// green -3, so sorting these numbers would break the comparison.
const int SetIDs[] = {0, -1, -2, -4, -3};

// The kit sets of a file, AChange applied to the body of one set.
QByteArray KitSections(int AChangedID = 1000, const QByteArray &AFrom = {}, const QByteArray &ATo = {})
{
    QByteArray out;
    auto add = [&](int id) {
        QByteArray body = NewKitSetBody();
        // The default 1000 is no set's ID, so a call without arguments changes nothing. Otherwise
        // one body is altered and the other sets keep the text of a new file.
        if (id == AChangedID)
            body.replace(AFrom, ATo);
        out += "[ComplectParams_" + QByteArray::number(id) + "]\r\n" + body + "\r\n";
    };
    for (int id : SetIDs)
        add(id);
    for (int id = 1; id <= 127; ++id)
        add(id);
    return out;
}

// The blank inside "Score_on_shot_player _my_team" is part of the key. Score_on_frag is written as
// 0 for a new scenario, although a file without that key reads as 1;
// aFileWithOnlyGeneralGivesTheReadingDefaults() covers the other side.
const QByteArray NewStatistikaEffect = "[StatistikaEffect]\r\n"
                                       "balli_nanes_yron=1\r\n"
                                       "balli_polyh_yron=0\r\n"
                                       "balli_vistrel=0\r\n"
                                       "balli_porageniya=0\r\n"
                                       "balli_zaxvat_KT=2\r\n"
                                       "balli_zaxvat_Dravik=2\r\n"
                                       "balli_popadaniy_Base=2\r\n"
                                       "Score_on_frag=0\r\n"
                                       "Score_on_shot_player _my_team=0\r\n"
                                       "Deleavery_Flag_Point=1\r\n"
                                       "Capture_Flag_Point=1\r\n"
                                       "Lose_Flag_Point=-1\r\n"
                                       "\r\n";

// The complete file of a scenario to which nothing but a name was given. The sections must be
// joined in the order in which they are saved: conditions, kit sets, score effects, then the 8
// Dravik, 4 KTKelmo and 8 QV devices.
QByteArray NewScenarioFile(const QByteArray &AName)
{
    QByteArray out = Bom + "[General]\r\n"
                           "Name=" + AName + "\r\n"
                           "CommandRedActive=0\r\n"
                           "CommandBlueActive=0\r\n"
                           "CommandYellowActive=0\r\n"
                           "CommandGreenActive=0\r\n"
                           "CommandRedName=\r\n"
                           "CommandBlueName=\r\n"
                           "CommandYellowName=\r\n"
                           "CommandGreenName=\r\n"
                           "Time=1\r\n"
                           "TypeComplectSetting=General\r\n"
                           "\r\n"
                           "[TypeGame]\r\n"
                           "DrugOgon=0\r\n"
                           "Vampir=0\r\n"
                           "CommandAsVampir=\r\n"
                           "Zombi=0\r\n"
                           "CommandAsZombi=\r\n"
                           "\r\n"
                           "[Devices]\r\n"
                           "KTKelmoActive=0\r\n"
                           "QVActive=0\r\n"
                           "DravikActive=0\r\n"
                           "KTKelmo=\r\n"
                           "QV=\r\n"
                           "Dravik=\r\n"
                           "\r\n";
    out += NewConditionSections();
    out += KitSections();
    out += NewStatistikaEffect;
    for (int n = 1; n <= 8; ++n)
        out += NewDravikSection(n);
    for (int n = 1; n <= 4; ++n)
        out += NewKTKelmoSection(n);
    for (int n = 1; n <= 8; ++n)
        out += NewQVSection(n);
    return out;
}

// The file of the scenario FillScenario() makes.
QByteArray FilledScenarioFile()
{
    // Written out next to FillScenario(); a value changed in one must be changed in the other.
    // Values that FillScenario() leaves alone appear too, such as ScoresZahvat=50, which stays
    // although its switch is 0.
    QByteArray out = Bom + "[General]\r\n"
                           "Name=Матч 1\r\n"
                           "CommandRedActive=1\r\n"
                           "CommandBlueActive=0\r\n"
                           "CommandYellowActive=1\r\n"
                           "CommandGreenActive=1\r\n"
                           "CommandRedName=Лисы\r\n"
                           "CommandBlueName=\r\n"
                           "CommandYellowName=Wolves\r\n"
                           "CommandGreenName=Green team\r\n"
                           "Time=15\r\n"
                           "TypeComplectSetting=Command\r\n"
                           "\r\n"
                           "[TypeGame]\r\n"
                           "DrugOgon=1\r\n"
                           "Vampir=1\r\n"
                           "CommandAsVampir=Blue,Green\r\n"
                           "Zombi=1\r\n"
                           "CommandAsZombi=Red\r\n"
                           "\r\n"
                           "[Devices]\r\n"
                           "KTKelmoActive=1\r\n"
                           "QVActive=1\r\n"
                           "DravikActive=1\r\n"
                           "KTKelmo=KTKelmo1,KTKelmo3\r\n"
                           "QV=QV2\r\n"
                           "Dravik=Dravik8\r\n"
                           "\r\n"
                           "[ConditionsEndGame_ZahvatKT]\r\n"
                           "Enabled=1\r\n"
                           "CountZahvat=1\r\n"
                           "TimeZahvat=4\r\n"
                           "ScoresZahvat=50\r\n"
                           "CountZahvatEnabled=0\r\n"
                           "TimeZahvatEnabled=1\r\n"
                           "ScoresZahvatEnabled=0\r\n"
                           "\r\n"
                           "[ConditionsEndGame_PopadanijInDravik]\r\n"
                           "Enabled=0\r\n"
                           "SumPopadanijInDravik=1\r\n"
                           "\r\n"
                           "[ConditionsEndGame_OnePlayer]\r\n"
                           "Enabled=0\r\n"
                           "\r\n"
                           "[ConditionsEndGame_OneCommand]\r\n"
                           "Enabled=1\r\n"
                           "\r\n"
                           "[ConditionsEndGame_ScoresMax]\r\n"
                           "Enabled=0\r\n"
                           "ScoresPlayer=1\r\n"
                           "ScoresCommand=1\r\n"
                           "ScoresPlayerEnabled=0\r\n"
                           "ScoresCommandEnabled=0\r\n"
                           "\r\n"
                           "[ConditionsEndGame_BaseDestroy]\r\n"
                           "Enabled=0\r\n"
                           "\r\n"
                           "[ConditionsEndGame_BombDetonation]\r\n"
                           "Enabled=1\r\n"
                           "\r\n"
                           "[ConditionsEndGame_BombDeactivate]\r\n"
                           "Enabled=0\r\n"
                           "\r\n"
                           "[ConditionsEndGame_CaptureFlag]\r\n"
                           "Enabled=1\r\n"
                           "AllFlagCaptureEnabled=0\r\n"
                           "BringNeedFlagCountEnabled=1\r\n"
                           "MaxFlagsForRoundEnabled=0\r\n"
                           "FlagCount=3\r\n";
    // Set -4 is yellow's, the one whose health FillScenario() raises to 150; the other 131 sets
    // stay at 20.
    out += KitSections(-4, "Default_Health=20\r\n", "Default_Health=150\r\n");
    // Differs from NewStatistikaEffect in two lines, 5 for a frag and -3 for shooting a player of
    // the own team.
    out += "[StatistikaEffect]\r\n"
           "balli_nanes_yron=1\r\n"
           "balli_polyh_yron=0\r\n"
           "balli_vistrel=0\r\n"
           "balli_porageniya=0\r\n"
           "balli_zaxvat_KT=2\r\n"
           "balli_zaxvat_Dravik=2\r\n"
           "balli_popadaniy_Base=2\r\n"
           "Score_on_frag=5\r\n"
           "Score_on_shot_player _my_team=-3\r\n"
           "Deleavery_Flag_Point=1\r\n"
           "Capture_Flag_Point=1\r\n"
           "Lose_Flag_Point=-1\r\n"
           "\r\n";
    // One device of each kind differs from a new file: Dravik 2, KTKelmo 3 and QV 5. Dravik 2 and
    // QV 5 are not among the active devices, so the settings of inactive ones must be saved as
    // well.
    for (int n = 1; n <= 8; ++n)
        out += n == 2 ? NewDravikSection(n).replace("ActiveDravikMode=Radiacija", "ActiveDravikMode=Flag")
                      : NewDravikSection(n);
    for (int n = 1; n <= 4; ++n)
        out += n == 3 ? NewKTKelmoSection(n).replace("ActiveKTKelmoMode=ZahvatNaVremja", "ActiveKTKelmoMode=TrojnojZahvat")
                      : NewKTKelmoSection(n);
    for (int n = 1; n <= 8; ++n)
        out += n == 5 ? NewQVSection(n)
                            .replace("ActiveQVMode=Radiation", "ActiveQVMode=Bomb")
                            .replace("SettingsBombeModeMessage_WhoKillByWiFi=0", "SettingsBombeModeMessage_WhoKillByWiFi=2")
                      : NewQVSection(n);
    return out;
}

// Sets values that differ from a new scenario in the general, team, device, condition, kit and
// score parts, so that a part lost on the way shows up in the file or after loading.
void FillScenario(TScenariy &s)
{
    s.SetScenariyName(QStringLiteral("Матч 1"));
    s.SetCommandActive(CtRed, true);
    s.SetCommandActive(CtYellow, true);
    s.SetCommandActive(CtGreen, true);
    s.SetCommandRedName(QStringLiteral("Лисы"));
    s.SetCommandYellowName(QStringLiteral("Wolves"));
    s.SetCommandGreenName(QStringLiteral("Green team"));
    s.SetScenariyTime(15);
    s.SetScenariyTypeComplectSetting(tcsCommand);
    s.SetScenariyDrugOgon(true);
    s.SetCanScenariyVampir(true);
    // Blue is not an active team here; the vampire set is kept as given, without a check against
    // the active ones.
    s.SetCommandAsVampir({CtBlue, CtGreen});
    s.SetCanScenariyZombi(true);
    s.SetCommandAsZombi({CtRed});
    s.SetScenariyKTKelmoActive(true);
    s.SetScenariyQVActive(true);
    s.SetScenariyDravikActive(true);
    // 3 is switched on before 1, while the file lists KTKelmo1 first: the saved list goes by ID,
    // not by the order of the calls.
    s.SetScenariyKTKelmoActive(3, true);
    s.SetScenariyKTKelmoActive(1, true);
    s.SetScenariyQVActive(2, true);
    s.SetScenariyDravikActive(8, true);
    auto &conditions = s.ConditionEndGameList();
    auto *zahvat = dynamic_cast<TConditionEndGame_ZahvatKT *>(conditions.GetConditionsByName(cegZahvatKT));
    zahvat->SetEnabled(true);
    zahvat->TimeZahvat = 4;
    // A limit and its switch are separate values; without this line the 4 would be saved but
    // TimeZahvatEnabled would read 0.
    zahvat->TimeZahvatEnabled = true;
    conditions.GetConditionsByName(cegOneCommand)->SetEnabled(true);
    conditions.GetConditionsByName(cegBombDetonation)->SetEnabled(true);
    auto *flag = dynamic_cast<TConditionEndGame_CaptureFlag *>(conditions.GetConditionsByName(cegCaptureFlag));
    flag->SetEnabled(true);
    flag->BringNeedFlagCount = true;
    flag->FlagCount = 3;
    s.ComplectParams().GetComplectParams(-4).DefaultHealth_ComplectParams->SetOrigValue(150);
    s.ScenariyStatistikaEffectParams().ScoreOnFrag = 5;
    s.ScenariyStatistikaEffectParams().ScoreOnShotPlayerMyTeam = -3;
    s.DravikParamsList().GetDravikByID(2)->ActiveDravikMode = utmFlag;
    s.KTKelmoParamsList().GetKTKelmoByID(3)->ActiveKTKelmoMode = ktkmTrojnojZahvat;
    s.QVParamsList().GetQVByID(5)->ActiveQVMode = qvmBombMode;
    s.QVParamsList().GetQVByID(5)->WhoKillByWiFi = 2;
}

// Opened without the text flag, so line ends arrive as they are on disk. The marker text keeps an
// unreadable file from passing for an empty one.
QByteArray bytesOf(const QString &AFileName)
{
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The lines of the program log without their time stamps.
QStringList logLines()
{
    // Lines still held in memory would be missing from the file, so they are written out before it
    // is read.
    GetLogFile()->Flush();
    QFile f(GetLogFile()->FileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    // The log is UTF-16, two bytes to a character unit, hence half the byte count.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    QStringList out;
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << line.section(u'\t', 1);
    return out;
}

// The first difference of two texts, for a readable failure.
QByteArray firstDifference(const QByteArray &A, const QByteArray &B)
{
    // Stops at the end of the shorter text, so when one text is the beginning of the other the
    // position is where it breaks off.
    qsizetype i = 0;
    while (i < A.size() && i < B.size() && A[i] == B[i])
        ++i;
    // Shows up to 40 bytes before the difference and 80 in total: for byte 100 that is 60 to 139.
    // Near the start the window begins at 0, since a negative start would shorten it.
    return "at byte " + QByteArray::number(i) + ": got \"" + A.mid(qMax<qsizetype>(0, i - 40), 80)
           + "\" expected \"" + B.mid(qMax<qsizetype>(0, i - 40), 80) + "\"";
}

} // namespace

// A macro because QVERIFY2 leaves the function it stands in; inside a helper function it would end
// the helper and let the test run on. Each argument appears twice, so it should have no side
// effects.
#define COMPARE_BYTES(actual, expected) \
    QVERIFY2((actual) == (expected), firstDifference((actual), (expected)).constData())

class TestScenariyManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;

    // File names are appended directly, so the program folder has to end in a slash; init() passes
    // it without one.
    QString dir() const { return GetExeDir(); }
    QString scenarios() const { return dir() + QStringLiteral("Scenarios/"); }
    // Creates the missing folders and overwrites an older file. QVERIFY marks the running test as
    // failed but leaves just this helper, so the caller goes on.
    void writeFile(const QString &AName, const QByteArray &ABytes)
    {
        QDir().mkpath(QFileInfo(AName).absolutePath());
        QFile f(AName);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ABytes);
    }
    void useMode(const char *AMode)
    {
        // Settings already loaded would hide the new file, so they are dropped and read again on
        // the next use. A test calls this before it creates a manager.
        FreeSettingManagers();
        writeFile(dir() + QStringLiteral("config.ini"),
                  QByteArray("[Config_Server]\r\nversion_type=") + AMode + "\r\n");
    }
    static QStringList names(const TScenariyManager &AManager)
    {
        QStringList out;
        for (const auto &s : AManager.Scenariys())
            out << s->ScenariyName();
        return out;
    }

private slots:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        SetExeDir(home->path());
    }
    void cleanup()
    {
        // The global objects are freed before the folder is removed: the next test must build them
        // anew for its own folder, and an open log would keep a file in use.
        FreeSettingManagers();
        FreeLogFile();
        FreeManagerLanguage();
        home.reset();
    }

    // ---- Files ----

    void aNewScenarioIsWrittenByteForByte()
    {
        const QString file = scenarios() + QStringLiteral("new.scna");
        // The constructor takes the name from the file name and touches no disk; the folder
        // appears with the first save.
        TScenariy s(file);
        QCOMPARE(s.ScenariyName(), QStringLiteral("new"));
        QCOMPARE(s.ScenariyType(), stUserScenariy);
        QVERIFY(!QDir(scenarios()).exists());
        QVERIFY(s.SaveScenariy());
        COMPARE_BYTES(bytesOf(file), NewScenarioFile("new"));

        TScenariy back(file);
        back.LoadScenariy(true);
        // Saved under another name the content stays the same: the Name read from the file is kept
        // and not replaced by "again".
        back.SetFileName(scenarios() + QStringLiteral("again.scna"));
        QVERIFY(back.SaveScenariy());
        COMPARE_BYTES(bytesOf(back.FileName()), NewScenarioFile("new"));
    }

    void aFilledScenarioIsWrittenAndReadBack()
    {
        const QString file = scenarios() + QStringLiteral("filled.scna");
        TScenariy s(file);
        FillScenario(s);
        QVERIFY(s.SaveScenariy());
        COMPARE_BYTES(bytesOf(file), FilledScenarioFile());

        TScenariy back(file);
        back.LoadScenariy(true);
        QCOMPARE(back.ScenariyName(), QStringLiteral("Матч 1"));
        QVERIFY(back.GetCommandActive(CtGreen));
        QVERIFY(!back.GetCommandActive(CtBlue));
        QCOMPARE(back.CommandGreenName(), QStringLiteral("Green team"));
        QCOMPARE(back.ScenariyTime(), 15);
        QCOMPARE(back.ScenariyTypeComplectSetting(), tcsCommand);
        QVERIFY(back.IsDrugOgon());
        QCOMPARE(back.CommandAsVampir(), (TTLXCommandTypeSet{CtBlue, CtGreen}));
        QVERIFY(back.GetScenariyHasCommandZombi(CtRed));
        QVERIFY(back.GetScenariyKTKelmoActive(3));
        QVERIFY(!back.GetScenariyKTKelmoActive(2));
        QVERIFY(back.GetScenariyDravikActive(8));
        QCOMPARE(back.ComplectParams().GetComplectParams(-4).DefaultHealth_ComplectParams->OrigValue(), 150.0);
        QCOMPARE(back.ScenariyStatistikaEffectParams().ScoreOnShotPlayerMyTeam, -3);
        QCOMPARE(back.QVParamsList().GetQVByID(5)->WhoKillByWiFi, 2);
        QCOMPARE(back.KTKelmoParamsList().GetKTKelmoByID(3)->ActiveKTKelmoMode, ktkmTrojnojZahvat);
        QCOMPARE(dynamic_cast<TConditionEndGame_CaptureFlag *>(
                     back.ConditionEndGameList().GetConditionsByName(cegCaptureFlag))->FlagCount, 3);
        back.SetFileName(scenarios() + QStringLiteral("again.scna"));
        QVERIFY(back.SaveScenariy());
        COMPARE_BYTES(bytesOf(back.FileName()), FilledScenarioFile());
    }

    void assignCopiesAllButTheFileName()
    {
        TScenariy source(scenarios() + QStringLiteral("source.scna"));
        FillScenario(source);
        QVERIFY(source.SaveScenariy());
        const QString targetFile = scenarios() + QStringLiteral("target.scna");
        TScenariy target(targetFile);
        target.Assign(source);
        QCOMPARE(target.FileName(), targetFile);
        // The save goes to the target's own file, which must come out equal to the source's file.
        QVERIFY(target.SaveScenariy());
        COMPARE_BYTES(bytesOf(targetFile), FilledScenarioFile());

        // A copy for the scene: the default's type and name come along.
        TScenariyManager manager;
        TScenariy scene;
        // The file name is set before Assign() to show that the copy leaves it alone, even when
        // the source, the default scenario, has none.
        scene.SetFileName(targetFile);
        scene.Assign(*manager.Items(0));
        QCOMPARE(scene.ScenariyType(), stDefault);
        QCOMPARE(scene.ScenariyName(), QStringLiteral("Сценарий по умолчанию"));
        QCOMPARE(scene.FileName(), targetFile);
        QVERIFY(scene.IsDrugOgon());
    }

    void aFileWithOnlyGeneralGivesTheReadingDefaults()
    {
        const QString file = scenarios() + QStringLiteral("bare.scna");
        writeFile(file, "[General]\r\nName=Bare\r\n");
        TScenariy s(file);
        // Values set beforehand must not survive the load: a missing key means its default, not
        // the value already there.
        s.SetScenariyTime(30);
        s.SetScenariyDrugOgon(true);
        s.SetCommandActive(CtRed, true);
        s.LoadScenariy(true);
        QCOMPARE(s.ScenariyName(), QStringLiteral("Bare"));
        QCOMPARE(s.ScenariyTime(), 1);
        QVERIFY(!s.IsDrugOgon());
        QVERIFY(!s.GetCommandActive(CtRed));
        // The defaults of reading differ from the start values of a new scenario: 1 against 0
        // here, -1 against 0 below.
        QCOMPARE(s.ScenariyStatistikaEffectParams().ScoreOnFrag, 1);
        QCOMPARE(s.ScenariyStatistikaEffectParams().ScoreOnShotPlayerMyTeam, -1);
        auto *zahvat = dynamic_cast<TConditionEndGame_ZahvatKT *>(s.ConditionEndGameList().GetConditionsByName(cegZahvatKT));
        QCOMPARE(zahvat->TimeZahvat, 1);
        auto *flag = dynamic_cast<TConditionEndGame_CaptureFlag *>(s.ConditionEndGameList().GetConditionsByName(cegCaptureFlag));
        QCOMPARE(flag->FlagCount, 1);
        QCOMPARE(s.ComplectParams().GetComplectParams(33).TypeDamageWeapon2_ComplectParams->OrigValue(), 0.0);
        QCOMPARE(s.ComplectParams().GetComplectParams(0).ShockTime_ComplectParams->OrigValue(), 1.0);
        QCOMPARE(s.QVParamsList().GetQVByID(1)->SetVolume, 30);
        QCOMPARE(s.DravikParamsList().GetDravikByID(1)->SettingsBazeModeMessage->GetNumberHealthRadTakeCode(), 3);
    }

    void generalAndDeviceValuesAsRead_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("setting");
        QTest::addColumn<quint32>("vampir");
        QTest::addColumn<quint32>("ktkelmo");
        // The setting is matched without regard to case, and a word that is not known, such as
        // Teams, gives 0, the general set.
        QTest::newRow("lower case command") << QByteArray("[General]\r\nTypeComplectSetting=command\r\n") << 1 << 0u << 0u;
        QTest::newRow("Teams is no setting") << QByteArray("[General]\r\nTypeComplectSetting=Teams\r\n") << 0 << 0u << 0u;
        QTest::newRow("INDIVIDUAL") << QByteArray("[General]\r\nTypeComplectSetting=INDIVIDUAL\r\n") << 2 << 0u << 0u;
        // The expected number has one bit per team. None adds no bit; in the next row a blank
        // separates names as a comma does, and Purple is skipped without spoiling the rest.
        QTest::newRow("None,Red,green") << QByteArray("[TypeGame]\r\nCommandAsVampir=None,Red,green\r\n") << 0
                                        << quint32((1u << CtRed) | (1u << CtGreen)) << 0u;
        QTest::newRow("quoted and blanks") << QByteArray("[TypeGame]\r\nCommandAsVampir=\"Blue\" yellow,Purple\r\n") << 0
                                           << quint32((1u << CtBlue) | (1u << CtYellow)) << 0u;
        // KTKelmo9 is outside the 1 to 4 of this device and QV1 is another kind, so 2 and 4
        // remain: 4 + 16 = 20.
        QTest::newRow("device names") << QByteArray("[Devices]\r\nKTKelmo=ktkelmo2,KTKelmo9,QV1,KTKelmo4\r\n") << 0 << 0u
                                      << quint32((1u << 2) | (1u << 4));
    }
    void generalAndDeviceValuesAsRead()
    {
        QFETCH(QByteArray, lines);
        QFETCH(int, setting);
        QFETCH(quint32, vampir);
        QFETCH(quint32, ktkelmo);
        const QString file = scenarios() + QStringLiteral("read.scna");
        writeFile(file, lines);
        TScenariy s(file);
        s.LoadScenariy(true);
        QCOMPARE(int(s.ScenariyTypeComplectSetting()), setting);
        QCOMPARE(s.CommandAsVampir().Bits(), vampir);
        quint32 devices = 0;
        // Goes beyond the valid IDs 1 to 4 on purpose; a 9 accepted by mistake would set its bit
        // and fail the comparison.
        for (int id = 0; id <= 9; ++id)
            if (s.GetScenariyKTKelmoActive(id))
                devices |= 1u << id;
        QCOMPARE(devices, ktkelmo);
    }

    void theNameComesFromTheFileWhenEmpty_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("name");
        QTest::newRow("Name key") << "match.scna" << QByteArray("[General]\r\nName=Final\r\n") << "match" << "Final";
        QTest::newRow("empty Name") << "match.scna" << QByteArray("[General]\r\nName=\r\n") << "match" << "match";
        // Removing the extension wherever it occurs would give "a" here and "my.game" in the next
        // row; only the end of the file name is cut.
        QTest::newRow("only the last extension goes") << "a.scna.scna" << QByteArray() << "a.scna" << "a.scna";
        QTest::newRow("extension inside the name stays")
            << "my.scna.game.scna" << QByteArray() << "my.scna.game" << "my.scna.game";
    }
    void theNameComesFromTheFileWhenEmpty()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, initial);
        QFETCH(QString, name);
        writeFile(scenarios() + file, content);
        TScenariy s(scenarios() + file);
        // The name before loading comes from the file name; loading replaces it just when the Name
        // key has a value.
        QCOMPARE(s.ScenariyName(), initial);
        s.LoadScenariy(false);
        QCOMPARE(s.ScenariyName(), name);
    }

    void aFileThatCannotBeReadIsLoggedAndGivesDefaults_data()
    {
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<QString>("warning");
        QTest::newRow("missing") << false << "WARNING: Scenario file \"%1\" not found; defaults are used";
        // The text stops at the bracket because the reason after it comes from the system and may
        // differ.
        QTest::newRow("unreadable") << true << "WARNING: Scenario file \"%1\" could not be read (";
    }
    void aFileThatCannotBeReadIsLoggedAndGivesDefaults()
    {
        QFETCH(bool, asFolder);
        QFETCH(QString, warning);
        const QString file = scenarios() + QStringLiteral("lost.scna");
        // A folder with the scenario's name exists but cannot be opened for reading, which
        // separates this case from the missing file.
        if (asFolder)
            QVERIFY(QDir().mkpath(file));
        TScenariy s(file);
        s.SetScenariyTime(20);
        // A failed load still resets: the time goes from 20 to 1 and the name falls back to the
        // file's.
        s.LoadScenariy(true);
        QCOMPARE(s.ScenariyName(), QStringLiteral("lost"));
        QCOMPARE(s.ScenariyTime(), 1);
        QVERIFY2(!logLines().filter(warning.arg(file)).isEmpty(), qPrintable(logLines().join(u'\n')));
    }

    void theDefaultScenarioReadsNothing()
    {
        TScenariyManager manager;
        auto def = manager.Items(0);
        // The default scenario has no file. Loading must return without resetting it, since the
        // reading defaults would switch DrugOgon off, and without logging a missing file.
        def->LoadScenariy(true);
        QCOMPARE(def->ScenariyName(), QStringLiteral("Сценарий по умолчанию"));
        QVERIFY(def->IsDrugOgon());
        QVERIFY(logLines().filter(QStringLiteral("Scenario file")).isEmpty());
    }

    void aSaveThatCannotBeWrittenSaysSo()
    {
        TScenariy unnamed;
        QString error;
        QVERIFY(!unnamed.SaveScenariy(&error));
        QVERIFY(!error.isEmpty());

        // "Scenarios" is a file here, so the folder cannot be made.
        writeFile(dir() + QStringLiteral("Scenarios"), "not a folder");
        TScenariy s(scenarios() + QStringLiteral("x.scna"));
        QVERIFY(!s.SaveScenariy(&error));
        QCOMPARE(bytesOf(dir() + QStringLiteral("Scenarios")), QByteArray("not a folder"));
    }

    void kitSetOfAPlayer_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("player");
        QTest::addColumn<int>("team");
        QTest::addColumn<int>("id");
        QTest::newRow("general") << 0 << 17 << int(CtBlue) << 0;
        QTest::newRow("general without team") << 0 << 17 << int(CtNone) << 0;
        // Setting 1 goes by team and ignores the player's ID 17; setting 2 goes by the ID and
        // ignores the team; setting 0 ignores both.
        QTest::newRow("red") << 1 << 17 << int(CtRed) << -1;
        QTest::newRow("blue") << 1 << 17 << int(CtBlue) << -2;
        QTest::newRow("yellow") << 1 << 17 << int(CtYellow) << -4;
        QTest::newRow("green") << 1 << 17 << int(CtGreen) << -3;
        QTest::newRow("individual") << 2 << 17 << int(CtGreen) << 17;
        QTest::newRow("individual 127") << 2 << 127 << int(CtNone) << 127;
    }
    void kitSetOfAPlayer()
    {
        QFETCH(int, setting);
        QFETCH(int, player);
        QFETCH(int, team);
        QFETCH(int, id);
        TScenariy s;
        s.SetScenariyTypeComplectSetting(TTypeComplectSetting(setting));
        QCOMPARE(s.ActiveComplectParamForPlayerID(player, TTLXCommandType(team)).ID(), id);
        // The set can also be asked for by colour code. CtNone is left out, as it has no team
        // colour to look up.
        if (team != CtNone)
            QCOMPARE(s.ActiveComplectParamForPlayerID(player, CommandTypeToTeamColor(TTLXCommandType(team))).ID(), id);
    }

    void kitSetOfAPlayerThatHasNone()
    {
        TScenariy s;
        s.SetScenariyTypeComplectSetting(tcsCommand);
        // Both sides of the valid codes 0 to 3. QFAIL returns from the test, so reaching it is not
        // mistaken for the expected exception.
        for (int color : {4, -1}) {
            try {
                s.ActiveComplectParamForPlayerID(3, color);
                QFAIL("no exception");
            } catch (const Exception &e) {
                QCOMPARE(e.Message(), QStringLiteral("Not detected CommandType."));
            }
        }
        // Sets exist for the players 1 to 127, so 128 is the first ID without one.
        s.SetScenariyTypeComplectSetting(tcsIndividual);
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, s.ActiveComplectParamForPlayerID(128, CtRed));
    }

    // ---- Manager ----

    void theDefaultScenarioOfANewManager()
    {
        // A manager has its default scenario from the start, before a folder is read; it is the
        // entry tests find at index 0.
        TScenariyManager manager;
        QCOMPARE(manager.Count(), 1);
        auto def = manager.Items(0);
        QCOMPARE(def->ScenariyType(), stDefault);
        QCOMPARE(def->FileName(), QString());
        QCOMPARE(def->ScenariyName(), QStringLiteral("Сценарий по умолчанию"));
        QVERIFY(def->IsDrugOgon());
        for (TTLXCommandType t : {CtRed, CtBlue, CtYellow, CtGreen})
            QVERIFY(def->GetCommandActive(t));
        QCOMPARE(def->ScenariyTime(), 1);
        QVERIFY(!def->CanScenariyVampir());
    }

    void fileNamesOfTheMode_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // The mode decides the extension, .scna or .scn. An empty expected text means that the
        // name is refused.
        QTest::newRow("Tulex") << QByteArray("Tulex") << "Final" << "Scenarios/Final.scna";
        QTest::newRow("NoTulex") << QByteArray("NoTulex") << "Final" << "Scenarios/Final.scn";
        QTest::newRow("blank inside") << QByteArray("Tulex") << "Big game" << "Scenarios/Big game.scna";
        QTest::newRow("empty") << QByteArray("Tulex") << "" << "";
        QTest::newRow("dot") << QByteArray("Tulex") << "." << "";
        QTest::newRow("dot dot") << QByteArray("Tulex") << ".." << "";
        QTest::newRow("slash") << QByteArray("Tulex") << "a/b" << "";
        // A separator is refused wherever it points, so a name cannot lead out of the scenario
        // folder.
        QTest::newRow("up and out") << QByteArray("Tulex") << "../config" << "";
        // QStringLiteral keeps the length of the literal; as a plain char pointer the text would
        // end at the NUL and the case would test nothing.
        QTest::newRow("NUL inside") << QByteArray("Tulex") << QStringLiteral("nul\0here") << "";
        QTest::newRow("NUL at the end") << QByteArray("Tulex") << QString(QStringLiteral("end") + QChar(0)) << "";
        QTest::newRow("tab") << QByteArray("Tulex") << "a\tb" << "";
        QTest::newRow("line feed") << QByteArray("Tulex") << "a\nb" << "";
        // Split in two because b is a hexadecimal digit and would otherwise be read as part of the
        // escape.
        QTest::newRow("delete") << QByteArray("Tulex") << "a\x7f" "b" << "";
        QTest::newRow("C1 control") << QByteArray("Tulex") << QString(QStringLiteral("a") + QChar(0x85)) << "";
    }
    void fileNamesOfTheMode()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, name);
        QFETCH(QString, file);
        useMode(mode.constData());
        QCOMPARE(TScenariyManager::GetScenariyDirectoryPath(), dir() + QStringLiteral("Scenarios/"));
        QCOMPARE(TScenariyManager::PrepareScenaroyFileName(name), file.isEmpty() ? QString() : dir() + file);
    }

    void theFolderIsListedByNameWithTheDefaultLast_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QStringList>("listed");
        // Sorted without regard to case: by character code Zeta would stand before beta. The
        // default follows at the end, whatever its name.
        QTest::newRow("Tulex") << QByteArray("Tulex") << QStringList{"Alpha", "beta", "Zeta", "Сценарий по умолчанию"};
        QTest::newRow("NoTulex") << QByteArray("NoTulex") << QStringList{"delta", "Сценарий по умолчанию"};
    }
    void theFolderIsListedByNameWithTheDefaultLast()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QStringList, listed);
        useMode(mode.constData());
        writeFile(scenarios() + QStringLiteral("b.scna"), "[General]\r\nName=beta\r\n");
        writeFile(scenarios() + QStringLiteral("Alpha.scna"), "[General]\r\nName=\r\n");
        writeFile(scenarios() + QStringLiteral("z.scna"), "[General]\r\nName=Zeta\r\n");
        // Not listed: the extension has to match in case too. Nor are the backup, whose name goes
        // on after the extension, and the folder that merely looks like a scenario.
        writeFile(scenarios() + QStringLiteral("caps.SCNA"), "[General]\r\nName=Caps\r\n");
        writeFile(scenarios() + QStringLiteral("delta.scn"), "");
        writeFile(scenarios() + QStringLiteral("old.scna.bak"), "");
        QVERIFY(QDir().mkpath(scenarios() + QStringLiteral("folder.scna")));

        TScenariyManager manager;
        QStringList fired;
        int events = 0;
        manager.OnUpdateScenariyList = [&](TScenariyManager *Sender, const TScenariyNameList &AList) {
            // Inside the handler QCOMPARE returns from the handler and not from the test; the
            // failure is still recorded.
            QCOMPARE(Sender, &manager);
            ++events;
            fired.clear();
            for (const auto &item : AList) {
                fired << item.Name;
                QCOMPARE(item.Name, item.Scenariy->ScenariyName());
            }
        };
        manager.LoadScenariyDirectory();
        QCOMPARE(events, 1);
        QCOMPARE(names(manager), listed);
        QCOMPARE(fired, listed);
        QCOMPARE(manager.Items(manager.Count() - 1)->ScenariyType(), stDefault);
        // Loading again gives the same list, not a second copy.
        manager.LoadScenariyDirectory();
        QCOMPARE(names(manager), listed);
    }

    void aMissingFolderListsTheDefaultOnly()
    {
        TScenariyManager manager;
        manager.LoadScenariyDirectory();
        QCOMPARE(names(manager), QStringList{"Сценарий по умолчанию"});
    }

    void aScenarioNamedLikeTheDefaultStillComesFirst()
    {
        // The same name as the default in capitals, and one that sorts after it: the default's
        // place at the end does not come from comparing names.
        writeFile(scenarios() + QStringLiteral("same.scna"), "[General]\r\nName=СЦЕНАРИЙ ПО УМОЛЧАНИЮ\r\n");
        writeFile(scenarios() + QStringLiteral("last.scna"), "[General]\r\nName=Я\r\n");
        TScenariyManager manager;
        manager.LoadScenariyDirectory();
        QCOMPARE(names(manager), (QStringList{"СЦЕНАРИЙ ПО УМОЛЧАНИЮ", "Я", "Сценарий по умолчанию"}));
    }

    void aHeldScenarioSurvivesAReload()
    {
        writeFile(scenarios() + QStringLiteral("Alpha.scna"), "[General]\r\nName=Alpha\r\n");
        TScenariyManager manager;
        manager.LoadScenariyDirectory();
        // The shared pointer keeps the scenario alive after the reload has replaced the list's
        // entries with new objects, and it can still load its file by itself.
        std::shared_ptr<TScenariy> held = manager.Items(0);
        QCOMPARE(held->ScenariyName(), QStringLiteral("Alpha"));
        manager.LoadScenariyDirectory();
        QVERIFY(held != manager.Items(0));
        QCOMPARE(held->ScenariyName(), QStringLiteral("Alpha"));
        held->LoadScenariy(true);
        QCOMPARE(held->FileName(), scenarios() + QStringLiteral("Alpha.scna"));
    }

    void addAppendsWithoutAnEvent()
    {
        TScenariyManager manager;
        int events = 0;
        manager.OnUpdateScenariyList = [&](TScenariyManager *, const TScenariyNameList &) { ++events; };
        // Needs no file on disk. The entry goes behind the default without sorting, and no list
        // event follows.
        auto added = manager.AddScenariy(scenarios() + QStringLiteral("aaa.scna"));
        QCOMPARE(manager.Count(), 2);
        QCOMPARE(manager.Items(1), added);
        QCOMPARE(added->ScenariyName(), QStringLiteral("aaa"));
        QCOMPARE(events, 0);
    }

    void deleteRemovesFileAndEntry()
    {
        writeFile(scenarios() + QStringLiteral("gone.scna"), "[General]\r\nName=Gone\r\n");
        TScenariyManager manager;
        manager.LoadScenariyDirectory();
        int events = 0;
        manager.OnUpdateScenariyList = [&](TScenariyManager *, const TScenariyNameList &) { ++events; };

        // Same file name but not an entry of the list: entries are compared by address, so neither
        // the file nor the list may change.
        TScenariy stranger(scenarios() + QStringLiteral("gone.scna"));
        QVERIFY(!manager.DeleteScenariy(&stranger));
        QVERIFY(!manager.DeleteScenariy(nullptr));
        QCOMPARE(events, 0);
        QCOMPARE(manager.Count(), 2);
        QVERIFY(QFile::exists(scenarios() + QStringLiteral("gone.scna")));

        QVERIFY(manager.DeleteScenariy(manager.Items(0).get()));
        QCOMPARE(events, 1);
        QCOMPARE(names(manager), QStringList{"Сценарий по умолчанию"});
        QVERIFY(!QFile::exists(scenarios() + QStringLiteral("gone.scna")));
    }

    void aFileThatCannotBeRemovedKeepsItsEntry()
    {
        // A folder in the scenario's place: it cannot be removed as a file.
        QVERIFY(QDir().mkpath(scenarios() + QStringLiteral("busy.scna/inside")));
        TScenariyManager manager;
        auto busy = manager.AddScenariy(scenarios() + QStringLiteral("busy.scna"));
        int events = 0;
        manager.OnUpdateScenariyList = [&](TScenariyManager *, const TScenariyNameList &) { ++events; };
        // The entry goes only if the file can be removed; otherwise the list would lose a scenario
        // that is still on disk.
        QVERIFY(!manager.DeleteScenariy(busy.get()));
        QCOMPARE(manager.Count(), 2);
        QCOMPARE(events, 0);
        QVERIFY(QDir(scenarios() + QStringLiteral("busy.scna")).exists());
    }

    void clearAllOrOnlyUserScenarios()
    {
        TScenariyManager manager;
        manager.AddScenariy(scenarios() + QStringLiteral("a.scna"));
        manager.AddScenariy(scenarios() + QStringLiteral("b.scna"));
        // true spares the default scenario, false takes it as well and leaves a manager with no
        // entries, for which index 0 throws.
        manager.ClearScenariyList(true);
        QCOMPARE(names(manager), QStringList{"Сценарий по умолчанию"});
        manager.ClearScenariyList(false);
        QCOMPARE(manager.Count(), 0);
        QVERIFY_THROWS_EXCEPTION(EListError, manager.Items(0));
    }
};

QTEST_GUILESS_MAIN(TestScenariyManager)
#include "test_scenariy_manager.moc"
