// What the scenario editor checks and writes, without its window: the
// rules in their order, the record <-> scenario mappings with their limits,
// and the summary the main window shows.

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/scenariy_manager.h"
#include "ui/scenariy_editor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace tlx;

using TMutate = std::function<void(TScenariyEditorValues &)>;
// QtTest keeps table cells as QVariant values, so types of our own must be declared to the
// meta-type system before addColumn() and QFETCH can use them. Storing a function as a cell is
// what lets each row carry its own change to the record.
Q_DECLARE_METATYPE(TMutate)
Q_DECLARE_METATYPE(TScenariyRule)
Q_DECLARE_METATYPE(TScenariyEditorPage)

namespace {

// A new scenario that passes every rule: named, one named team, the
// conditions of a fresh scenario.
TScenariyEditorValues ValidValues()
{
    // Starting from a default scenario gives the record the program's own default conditions. Only
    // what a new scenario lacks is filled in, so a row that changes one thing fails for that one
    // reason.
    const TScenariy fresh;
    TScenariyEditorValues v = ScenariyToValues(fresh);
    v.IsNew = true;
    v.Name = QStringLiteral("Attack");
    v.Teams[0] = true;
    v.TeamNames[0] = QStringLiteral("Reds");
    return v;
}

void WriteFile(const QString &APath, const QByteArray &ABytes)
{
    // Opening a file for writing does not create missing directories, so a path such as
    // Scenarios/Attack.scna needs its parent made first. Truncating drops any earlier content.
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ABytes);
}

} // namespace

// The editor's logic is tested as plain functions on a TScenariyEditorValues record: validation,
// conversion from and to a scenario, and the text summary. Each test and each data row gets its
// own temporary program directory, in which it may place a config, scenario or language file.
// SetMode() must come before the code whose result depends on the mode.
class TestScenariyEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;

    void SetMode(const QByteArray &AMode)
    {
        // The setting managers are dropped so that the next use builds them anew, by which time
        // config.ini names the wanted mode. A manager already in memory would otherwise keep the
        // earlier one.
        FreeSettingManagers();
        WriteFile(home->filePath(QStringLiteral("config.ini")), "[Config_Server]\r\nversion_type=" + AMode + "\r\n");
    }

private slots:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        // From here on the program's files are looked up under the temporary directory, so no real
        // scenario or setting can influence a test.
        SetExeDir(home->path());
    }
    void cleanup()
    {
        // The managers are freed before the directory they worked with is removed, and the next
        // test starts with none left over.
        FreeSettingManagers();
        FreeManagerLanguage();
        home.reset();
    }

    void validateScenariy_data()
    {
        QTest::addColumn<TMutate>("mutate");
        QTest::addColumn<TScenariyRule>("rule");
        QTest::addColumn<TScenariyEditorPage>("page");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("condition");

        const QString name = QStringLiteral("imgScenariyNameWarning");
        const QString teams = QStringLiteral("imgScenariyCommandsWarning");
        // The condition defaults to -1, meaning that no end-of-game condition is at fault; just
        // the rows about conditions pass an index.
        auto row = [](const char *ATag, TMutate AMutate, TScenariyRule ARule, TScenariyEditorPage APage,
                      const QString &AWarning, const QString &AFocus, const QString &AMessage, int ACondition = -1) {
            QTest::newRow(ATag) << AMutate << ARule << APage << AWarning << AFocus << AMessage << ACondition;
        };
        auto pass = [&](const char *ATag, TMutate AMutate) {
            // The page and the empty strings are mere fillers, since validateScenariy() stops
            // comparing once a row expects no broken rule.
            row(ATag, AMutate, srNone, sepGeneral, QString(), QString(), QString());
        };

        // The unchanged record must pass; without this baseline, a failure in another row would
        // not prove that its change caused it.
        pass("valid", [](TScenariyEditorValues &) {});
        pass("30-character name", [](TScenariyEditorValues &v) { v.Name = QString(30, u'Щ'); });
        // Blanks at either end and characters outside Latin-1 are accepted.
        // valuesReachTheScenario() shows that such outer blanks are stored as typed.
        pass("characters above 255 and blanks", [](TScenariyEditorValues &v) { v.Name = QStringLiteral(" Бой №1 (ночь) "); });
        row("spaces-only name", [](TScenariyEditorValues &v) { v.Name = QStringLiteral("   "); }, srNameEmpty, sepGeneral,
            name, QStringLiteral("edtScenariyName"), QStringLiteral("Введите имя сценария"));
        // One row is made for each character that is refused in a name. The lambda copies the
        // pointer because it runs long after the loop has ended; the literal it points to lives as
        // long as the program.
        for (const char *bad : {"a.b", "a\"b", "a*b", "a/b", "a:b", "a<b", "a>b", "a?b", "a\\b", "a|b"})
            row(bad, [bad](TScenariyEditorValues &v) { v.Name = QString::fromLatin1(bad); }, srNameSymbols, sepGeneral,
                name, QStringLiteral("edtScenariyName"),
                QStringLiteral("В названии сценария использованы недопустимые символы"));
        // The values include the ends of the control ranges, 0x1f and 0x9f, as well as 0x7f and a
        // zero in the middle of a name. Each name continues after the character, so a check that
        // stopped at a zero would miss it. The row tag shows the code in decimal, for instance 159
        // for 0x9f.
        for (const QChar control : {QChar(0), QChar(u'\t'), QChar(0x1f), QChar(0x7f), QChar(0x9f)})
            row(qPrintable(QStringLiteral("control character %1").arg(control.unicode())),
                [control](TScenariyEditorValues &v) { v.Name = QStringLiteral("nul") + control + QStringLiteral("here"); },
                srNameSymbols, sepGeneral, name, QStringLiteral("edtScenariyName"),
                QStringLiteral("В названии сценария использованы недопустимые символы"));
        row("the file exists", [this](TScenariyEditorValues &v) {
                // The file is written inside the mutation because the table is built once, while
                // the temporary directory is made new for each row. The Name in the file is Other,
                // so the clash is found by the file's name and not by its content.
                WriteFile(home->filePath(QStringLiteral("Scenarios/Attack.scna")), "[General]\r\nName=Other\r\n");
                v.Name = QStringLiteral("Attack");
            },
            srNameFileExists, sepGeneral, name, QStringLiteral("edtScenariyName"),
            QStringLiteral("Сценарий с таким названием уже есть"));
        pass("the file exists but the scenario is a saved one", [this](TScenariyEditorValues &v) {
            WriteFile(home->filePath(QStringLiteral("Scenarios/Attack.scna")), "[General]\r\nName=Attack\r\n");
            // For a saved scenario an existing file of that name is expected, as it is the
            // scenario's own, so the rule applies to new ones alone.
            v.IsNew = false;
        });
        pass("a file of the other mode", [this](TScenariyEditorValues &) {
            // The extension differs by one letter: in the mode of this test scenarios end in
            // .scna, so a .scn file with the same base name does not count as a clash.
            WriteFile(home->filePath(QStringLiteral("Scenarios/Attack.scn")), "[General]\r\nName=Attack\r\n");
        });
        row("no team", [](TScenariyEditorValues &v) { v.Teams[0] = false; }, srNoTeam, sepGeneral, teams,
            QStringLiteral("cbxRed"), QStringLiteral("Выберите хотябы одну команду"));
        row("a checked team without name", [](TScenariyEditorValues &v) {
                v.Teams[2] = true;
                // A team name of blanks counts as missing, just like a scenario name of blanks.
                // The focus goes to cbxRed even though the nameless team is at index 2.
                v.TeamNames[2] = QStringLiteral("  ");
            },
            srTeamWithoutName, sepGeneral, teams, QStringLiteral("cbxRed"), QStringLiteral("Введите имя выбранным командам"));
        pass("a name for an unchecked team is not needed", [](TScenariyEditorValues &v) { v.TeamNames[1].clear(); });
        const QString zombi = QStringLiteral("Выберете только две команды для режима Зомби");
        // Every team count from 1 to 4 except 2 is refused. All the teams are given names, because
        // the rule about nameless teams would otherwise answer in place of this one.
        for (int count : {1, 3, 4}) {
            row(qPrintable(QStringLiteral("zombie with %1 teams").arg(count)), [count](TScenariyEditorValues &v) {
                    v.Zombi = true;
                    for (int i = 0; i < count; ++i) {
                        v.Teams[i] = true;
                        v.TeamNames[i] = QStringLiteral("T%1").arg(i);
                    }
                },
                srZombiTwoTeams, sepGeneral, teams, QString(), zombi);
        }
        pass("zombie with two teams", [](TScenariyEditorValues &v) {
            v.Zombi = true;
            // ValidValues() already has team 0 checked, so adding team 3 makes exactly two; they
            // need not be neighbours.
            v.Teams[3] = true;
            v.TeamNames[3] = QStringLiteral("Greens");
        });
        // Marking a kind of device as active without choosing any number is an error on the
        // devices page. The same rule holds for the other two kinds below, each with its own
        // warning image and check box.
        row("control points active without a number", [](TScenariyEditorValues &v) { v.KTKelmoActive = true; },
            srNoKTKelmo, sepDevices, QStringLiteral("imgScenariyKTKelmoWarning"), QStringLiteral("cbxKtsActive"),
            QStringLiteral("Выберите хотябы одну KTs"));
        row("game stations active without a number", [](TScenariyEditorValues &v) { v.QVActive = true; }, srNoQV,
            sepDevices, QStringLiteral("imgScenariyQVWarning"), QStringLiteral("cbxQVActive"),
            QStringLiteral("Выберите хотябы одну QV"));
        row("multi-function devices active without a number", [](TScenariyEditorValues &v) { v.DravikActive = true; },
            srNoDravik, sepDevices, QStringLiteral("imgScenariyDravikWarning"), QStringLiteral("cbxDravikActive"),
            QStringLiteral("Выберите хотябы одну Универсальную точку"));
        pass("devices active with a number", [](TScenariyEditorValues &v) {
            v.KTKelmoActive = v.QVActive = v.DravikActive = true;
            // The arrays count from 0 and the device numbers from 1, so these are control point 4,
            // station 8 and multi-function device 1. The first two are the last slots of their
            // arrays.
            v.KTKelmo[3] = v.QV[7] = v.Dravik[0] = true;
        });
        pass("numbers of an inactive kind are not looked at", [](TScenariyEditorValues &v) { v.QV[2] = true; });
        const QString option = QStringLiteral("Не выбран не один вариант в выбранном условии");
        // The final number is the position of the failing condition in the Conditions list: 0 for
        // capture and 8 for the flag. No warning image or focus is named for these, so the index
        // is what tells the window where to look.
        row("capture enabled without a limit", [](TScenariyEditorValues &v) { v.Conditions[cegZahvatKT].Enabled = true; },
            srConditionOption, sepConditions, QString(), QString(), option, 0);
        row("flag enabled without a way", [](TScenariyEditorValues &v) { v.Conditions[cegCaptureFlag].Enabled = true; },
            srConditionOption, sepConditions, QString(), QString(), option, 8);
        pass("flag enabled with a way", [](TScenariyEditorValues &v) {
            v.Conditions[cegCaptureFlag].Enabled = true;
            v.Conditions[cegCaptureFlag].Options[2] = true;
        });
        // Two rules are broken here and the missing team is reported, so the teams are checked
        // before the devices. The next row does the same for name and team, which fixes the order
        // as name, teams, devices.
        row("two failures answer the first", [](TScenariyEditorValues &v) {
                v.Teams[0] = false;
                v.QVActive = true;
            },
            srNoTeam, sepGeneral, teams, QStringLiteral("cbxRed"), QStringLiteral("Выберите хотябы одну команду"));
        row("a bad name before a missing team", [](TScenariyEditorValues &v) {
                v.Name = QStringLiteral("x.y");
                v.Teams[0] = false;
            },
            srNameSymbols, sepGeneral, name, QStringLiteral("edtScenariyName"),
            QStringLiteral("В названии сценария использованы недопустимые символы"));
    }
    void validateScenariy()
    {
        QFETCH(TMutate, mutate);
        QFETCH(TScenariyRule, rule);
        // The record is built afresh and then changed by the row's function, so no row sees the
        // changes of another.
        TScenariyEditorValues v = ValidValues();
        mutate(v);
        const TScenariyValidation r = ValidateScenariy(v);
        QCOMPARE(r.Rule, rule);
        QCOMPARE(r.Passed(), rule == srNone);
        // A passing result carries nothing to show, so its page, texts and condition index are
        // left unchecked.
        if (rule == srNone)
            return;
        QTEST(r.Page, "page");
        QTEST(r.Warning, "warning");
        QTEST(r.Focus, "focus");
        QTEST(r.Message, "message");
        QTEST(r.ConditionIndex, "condition");
    }

    void conditionValidation_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("option"); // -1 none chosen
        QTest::addColumn<bool>("valid");
        for (int t = 0; t < ConditionEndGameTypeCount; ++t) {
            // Three of the nine types need one of their options chosen when enabled. The other six
            // are valid as soon as they are switched on, hence the expectation !hasOptions in the
            // second row.
            const bool hasOptions = t == cegZahvatKT || t == cegScoresMax || t == cegCaptureFlag;
            const QByteArray tag = ConditionEndGameSectionSuffix(TConditionEndGameType(t)).toLatin1();
            QTest::newRow(tag + " off") << t << false << -1 << true;
            QTest::newRow(tag + " on, nothing chosen") << t << true << -1 << !hasOptions;
            // The last option is index 1 for cegScoresMax, which has two, and index 2 for the
            // other two types. Testing the last one shows that the check looks beyond the first.
            if (hasOptions)
                QTest::newRow(tag + " on, last option") << t << true << (t == cegScoresMax ? 1 : 2) << true;
        }
        // The valid types are 0 to 8. A disabled condition normally passes whatever its options,
        // so this row shows that the type itself is checked too.
        QTest::newRow("outside the nine") << 9 << false << -1 << false;
    }
    void conditionValidation()
    {
        QFETCH(int, type);
        QFETCH(bool, enabled);
        QFETCH(int, option);
        TConditionValues v;
        v.Type = TConditionEndGameType(type);
        v.Enabled = enabled;
        // A negative option leaves all the flags unset, which stands for nothing chosen.
        if (option >= 0)
            v.Options[option] = true;
        QTEST(ValidateConditionValues(v), "valid");
    }

    void newScenarioValues()
    {
        const TScenariy fresh;
        // These are the values an editor opened on a new scenario starts from. It has no name and
        // no team, so it would not pass validation yet; ValidValues() adds exactly those two.
        const TScenariyEditorValues v = ScenariyToValues(fresh);
        QCOMPARE(v.Name, QString());
        QCOMPARE(v.Teams, (std::array<bool, 4>{}));
        QCOMPARE(v.Time, 1);
        QCOMPARE(v.Weights, (std::array<int, 12>{1, 0, 0, 0, 2, 2, 2, 0, 0, 1, 1, -1}));
        QCOMPARE(v.Conditions.size(), 9);
        QCOMPARE(v.Conditions[cegZahvatKT].Values, (std::array<int, 3>{1, 10, 50}));
        QCOMPARE(v.Conditions[cegCaptureFlag].Values[0], 0);
    }

    // Everything the record holds reaches the scenario; what the editor
    // limits is limited; the conditions written are the target's own.
    void valuesReachTheScenario()
    {
        TScenariyEditorValues v = ValidValues();
        v.Name = QStringLiteral(" Ночной бой ");
        v.Teams = {false, true, false, true};
        v.TeamNames = {QString(), QStringLiteral("Синие"), QString(), QStringLiteral("Лес")};
        // A time of 300 is above the limit and must arrive as 254. Further down, 0 must arrive as
        // 1, so the stored time stays within 1 to 254.
        v.Time = 300;
        v.ComplectSetting = tcsIndividual;
        v.DrugOgon = true;
        v.Vampir = true;
        // Red is a vampire team here although it is not among the active teams above. The two sets
        // are stored independently, so red must still appear in CommandAsVampir().
        v.VampirTeams = {true, false, false, true};
        v.KTKelmoActive = true;
        v.KTKelmo = {false, true, false, false};
        v.Dravik[7] = true;
        // Weights are limited to the range from -100 to 100: the first two arrive as 100 and -100.
        // The last, -12, is inside the range and reaches LoseFlagPoint unchanged.
        v.Weights = {150, -150, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12};
        v.Conditions[cegScoresMax].Enabled = true;
        v.Conditions[cegScoresMax].Options[1] = true;
        v.Conditions[cegScoresMax].Values = {7, 800, 0};
        // This condition stays disabled, yet its count of 12 must still be written, so switching a
        // condition off does not lose its number.
        v.Conditions[cegCaptureFlag].Values[0] = 12;

        TScenariy target(QStringLiteral("x.scna"));
        ValuesToScenariy(v, target);
        QCOMPARE(target.ScenariyName(), QStringLiteral(" Ночной бой "));
        QVERIFY(!target.GetCommandActive(CtRed) && target.GetCommandActive(CtBlue) && target.GetCommandActive(CtGreen));
        QCOMPARE(target.CommandGreenName(), QStringLiteral("Лес"));
        QCOMPARE(target.ScenariyTime(), 254);
        QCOMPARE(target.ScenariyTypeComplectSetting(), tcsIndividual);
        QVERIFY(target.ScenariyDrugOgon() && target.CanScenariyVampir() && !target.CanScenariyZombi());
        QCOMPARE(target.CommandAsVampir(), (TTLXCommandTypeSet{CtRed, CtGreen}));
        // Slot 1 of the array is control point 2, since the scenario numbers devices from 1.
        // Number 1 is checked as well, to catch a shift by one.
        QVERIFY(target.ScenariyKTKelmoActive() && target.GetScenariyKTKelmoActive(2) && !target.GetScenariyKTKelmoActive(1));
        // Inactive kinds store what the record holds (the window unchecks
        // their boxes).
        QVERIFY(!target.ScenariyDravikActive() && target.GetScenariyDravikActive(8));
        QCOMPARE(target.ScenariyStatistikaEffectParams().balli_nanes_yron, 100);
        QCOMPARE(target.ScenariyStatistikaEffectParams().balli_polyh_yron, -100);
        QCOMPARE(target.ScenariyStatistikaEffectParams().LoseFlagPoint, -12);
        // The condition is looked up in the target itself, so this proves that the values were
        // written into its own objects. Option 1 with value 800 becomes the team score limit,
        // while the player limit stays off because option 0 was not set.
        auto *scores = dynamic_cast<TConditionEndGame_ScoresMax *>(
            target.ConditionEndGameList().GetConditionsByName(cegScoresMax));
        QVERIFY(scores->Enabled() && !scores->ScoresPlayerEnabled && scores->ScoresCommandEnabled);
        QCOMPARE(scores->ScoresCommand, 800);
        QCOMPARE(dynamic_cast<TConditionEndGame_CaptureFlag *>(
                     target.ConditionEndGameList().GetConditionsByName(cegCaptureFlag))->FlagCount,
                 12);

        v.Time = 0;
        // An unset choice means "leave it as it is". The same target is reused, so tcsIndividual
        // from the first call must survive the second one.
        v.ComplectSetting.reset();
        ValuesToScenariy(v, target);
        QCOMPARE(target.ScenariyTime(), 1);
        QCOMPARE(target.ScenariyTypeComplectSetting(), tcsIndividual);
        // Converting back must give the value that was written, which shows that both directions
        // use the same slot for the team score.
        QCOMPARE(ScenariyToValues(target).Conditions[cegScoresMax].Values[1], 800);
    }

    void commandCaption_data()
    {
        QTest::addColumn<int>("team");
        QTest::addColumn<QString>("caption");
        QTest::newRow("red") << int(CtRed) << QStringLiteral("Красные");
        QTest::newRow("blue") << int(CtBlue) << QStringLiteral("Синие");
        QTest::newRow("yellow") << int(CtYellow) << QStringLiteral("Желтые");
        QTest::newRow("green") << int(CtGreen) << QStringLiteral("Зеленые");
        // A value that names no team still gets a text. The summary uses the same word where no
        // team or device is chosen.
        QTest::newRow("none") << int(CtNone) << QStringLiteral("нет");
    }
    void commandCaption()
    {
        QFETCH(int, team);
        QTEST(GetCommandCaption(TTLXCommandType(team)), "caption");
    }

    void description_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("modes");
        QTest::addColumn<QStringList>("lines");
        // Stations are inactive, so number 2, which the test sets, must not be listed and the line
        // says "нет". Multi-function devices are the opposite case: active but without numbers,
        // which leaves the line empty after the colon.
        QTest::newRow("Tulex, no modes") << QByteArray("Tulex") << false
                                         << QStringList{"Время сценария: 15 (мин)", "Дружественный огонь: нет",
                                                        "Режим вампира: нет", "Режим зомби: нет", "KTs: KTs 1, KTs 3",
                                                        "QV: нет", "Универсальная точка: "};
        // An enabled mode adds one line with its teams, so two modes turn 7 lines into 9. Zombie
        // mode has no teams set, and its line says so instead of being left out.
        QTest::newRow("Tulex, vampire and zombie")
            << QByteArray("Tulex") << true
            << QStringList{"Время сценария: 15 (мин)",
                           "Дружественный огонь: да",
                           "Режим вампира: да",
                           "Команды в режиме вампира: Красные, Зеленые",
                           "Режим зомби: да",
                           "Команды в режиме зомби: нет",
                           "KTs: KTs 1, KTs 3",
                           "QV: нет",
                           "Универсальная точка: "};
        // In this mode the friendly fire, vampire and zombie lines are left out even though the
        // scenario has all three switched on, leaving 4 lines.
        QTest::newRow("NoTulex") << QByteArray("NoTulex") << true
                                 << QStringList{"Время сценария: 15 (мин)", "KTs: KTs 1, KTs 3", "QV: нет",
                                                "Универсальная точка: "};
    }
    void description()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, modes);
        // The mode is set before the scenario is created, so that everything afterwards sees it.
        SetMode(mode);
        TScenariy s(QStringLiteral("x.scna"));
        s.SetScenariyTime(15);
        s.SetScenariyKTKelmoActive(true);
        s.SetScenariyKTKelmoActive(1, true);
        s.SetScenariyKTKelmoActive(3, true);
        s.SetScenariyQVActive(false);
        s.SetScenariyQVActive(2, true);
        s.SetScenariyDravikActive(true);
        if (modes) {
            s.SetScenariyDrugOgon(true);
            s.SetCanScenariyVampir(true);
            s.SetCommandAsVampir({CtRed, CtGreen});
            s.SetCanScenariyZombi(true);
        }
        // The list starts with a stale line that appears in none of the expected results, so
        // filling must replace the content and not append to it.
        QStringList lines{QStringLiteral("old line")};
        FillScenariyDescription(s, lines);
        QTEST(lines, "lines");
    }

    // The texts come from the active language's file.
    void descriptionInTheLanguageOfTheFile()
    {
        QDir().mkpath(home->filePath(QStringLiteral("Languages")));
        QVERIFY(QFile::copy(QStringLiteral(TLX_SOURCE_DIR "/resources/Languages/lg_eng.ini"),
                            home->filePath(QStringLiteral("Languages/lg_eng.ini"))));
        // The language file is in place before the language manager is first asked for, since
        // cleanup() of the test before released any earlier one.
        GetManagerLanguage()->SetActiveLang(2);
        TScenariy s(QStringLiteral("x.scna"));
        s.SetCanScenariyVampir(true);
        s.SetCommandAsVampir({CtBlue});
        QStringList lines;
        FillScenariyDescription(s, lines);
        // The summary has its usual 7 lines plus one for the vampire teams. That puts the mode
        // itself at index 2 and its teams at index 3.
        QCOMPARE(lines.size(), 8);
        // Just the end of the line is compared, so the wording of the labels in the language file
        // may change without breaking the test. On failure the message shows the line as it was.
        QVERIFY2(lines.at(2).endsWith(QStringLiteral(": yes")), qPrintable(lines.at(2)));
        QVERIFY2(lines.at(3).endsWith(QStringLiteral(": ") + GetCommandCaption(CtBlue)), qPrintable(lines.at(3)));
    }
};

QTEST_MAIN(TestScenariyEditor)
#include "test_scenariy_editor.moc"
