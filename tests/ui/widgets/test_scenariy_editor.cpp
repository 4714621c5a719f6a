// The scenario editor window: opening on the list or a new scenario, the
// enabling rules, the checks as the operator sees them (warning, page,
// focus, one message), saving (untouched files stay byte for byte, limits
// applied, new scenarios with their frames and kit settings, a clash or a
// failed write refused), deleting and the settings editors' hooks.

#include "foundation/settings_manager.h"
#include "foundation/utils.h"
#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/complect_params.h"
#include "game/scenariy_manager.h"
#include "support_shell.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/condition_end_game_scores_max_frame.h"
#include "ui/widgets/condition_end_game_zahvat_kt_frame.h"
#include "ui/widgets/scenariy_editor.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

using namespace tlx;
using tlx::testing::AnswerNextWindow;

namespace {

// Answers the next message dialog with its button, keeping its text.
void AnswerMessage(const char *AButton, QString *AText = nullptr, int *ACount = nullptr)
{
    // The lambda keeps the caller's raw pointers, so those variables must outlive the dialog.
    // Tests arm the answer right before the call that opens the dialog and read the text straight
    // after that call.
    AnswerNextWindow(QStringLiteral("MessageDlgEx"), [AButton, AText, ACount](QWidget *w) {
        // The text is copied before the click, because the click may close the dialog and take the
        // label with it.
        if (AText)
            *AText = w->findChild<QLabel *>(QStringLiteral("Message"))->text();
        if (ACount)
            ++*ACount;
        w->findChild<QPushButton *>(QString::fromLatin1(AButton))->click();
    });
}

QByteArray ReadAll(const QString &APath)
{
    QFile f(APath);
    // A file that cannot be opened yields a marker instead of empty bytes, so a missing file
    // cannot pass for an empty one in a comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QString &APath, const QByteArray &ABytes)
{
    // The parent folder is made first, so a test can write into the scenarios folder of a fresh
    // home without preparing it.
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    // In a helper, QVERIFY marks the test failed but returns from this function only; the calling
    // test runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ABytes);
}

// A scenario file with every value in range and no mode clash (friendly
// fire holds the zombie group off, so it has no zombie teams), as the
// program writes it.
QByteArray RoundTripFixture(const QString &AFileName)
{
    // The fixture goes through the scenario's own setters and its own save, so its bytes have the
    // program's key order and line ends. A failed save returns empty bytes, which callers must not
    // take for a usable fixture.
    TScenariy s(AFileName);
    s.SetScenariyName(QStringLiteral("Круг"));
    s.SetCommandActive(CtRed, true);
    s.SetCommandActive(CtYellow, true);
    s.SetCommandRedName(QStringLiteral("Атака"));
    s.SetCommandYellowName(QStringLiteral("Солнце"));
    // Blue gets a name but is not switched on here, so the round trip also covers a name stored
    // for a team that this code leaves out.
    s.SetCommandBlueName(QStringLiteral("запас"));
    s.SetScenariyTime(15);
    s.SetScenariyTypeComplectSetting(tcsCommand);
    s.SetScenariyDrugOgon(true);
    s.SetCanScenariyVampir(true);
    s.SetCommandAsVampir({CtRed, CtGreen});
    s.SetScenariyKTKelmoActive(true);
    s.SetScenariyKTKelmoActive(1, true);
    s.SetScenariyKTKelmoActive(3, true);
    s.SetScenariyQVActive(true);
    // Device numbers count from 1 while the editor's box arrays count from 0: number 2 here is
    // written as QV=QV2 and shown by cbxQV[1].
    s.SetScenariyQVActive(2, true);
    s.SetScenariyDravikActive(true);
    s.SetScenariyDravikActive(8, true);
    TScenariyStatistikaEffectParams &w = s.ScenariyStatistikaEffectParams();
    w.balli_vistrel = 3;
    w.balli_porageniya = -5;
    w.LoseFlagPoint = -100;
    TConditionEndGameList &c = s.ConditionEndGameList();
    // The lookup is by the common condition type; the cast is what gives access to the fields of
    // this one condition, such as TimeZahvat.
    auto *zahvat = dynamic_cast<TConditionEndGame_ZahvatKT *>(c.GetConditionsByName(cegZahvatKT));
    zahvat->SetEnabled(true);
    zahvat->TimeZahvatEnabled = true;
    zahvat->TimeZahvat = 20;
    auto *flag = dynamic_cast<TConditionEndGame_CaptureFlag *>(c.GetConditionsByName(cegCaptureFlag));
    flag->SetEnabled(true);
    flag->BringNeedFlagCount = true;
    flag->FlagCount = 5;
    c.GetConditionsByName(cegBombDeactivate)->SetEnabled(true);
    // Negative ids are the kit sets of teams, 0 is the general set and positive ids are individual
    // kits, as the rows of settingsButtonsOpenTheirEditors show. A changed team set puts kit data
    // into the round trip too.
    s.ComplectParams().GetComplectParams(-2).DefaultHealth_ComplectParams->SetOrigValue(150);
    if (!s.SaveScenariy())
        return {};
    return ReadAll(AFileName);
}

QByteArray Replaced(QByteArray ABytes, const QList<QPair<QByteArray, QByteArray>> &AChanges)
{
    for (const auto &[from, to] : AChanges) {
        // Each pattern must occur exactly once in the bytes as changed so far. Otherwise the
        // result is a marker naming the pattern, so a renamed key shows up in the failing
        // comparison instead of leaving the fixture quietly unchanged. Callers put line breaks on
        // both sides of a pattern, so "Time=15" cannot match inside a longer key or value.
        if (ABytes.count(from) != 1)
            return "<fixture does not hold " + from + " once>";
        ABytes.replace(from, to);
    }
    return ABytes;
}

} // namespace

// The tests run the editor over a manager of their own and a fresh program home, call its click
// handlers and widgets directly, and then compare widgets, manager and the bytes on disk. Most
// never show the window, so their checks rely on explicit widget state rather than on what is
// visible on screen.
class TestScenariyEditorForm : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

    QString scenarios() const { return home.Path() + QStringLiteral("/Scenarios/"); }
    void SetMode(const QByteArray &AMode)
    {
        // Call this before building a manager or an editor and before asking for the file
        // extension, since the mode decides both the type page and the extension: .scna for Tulex,
        // .scn for NoTulex.
        FreeSettingManagers();
        WriteAll(home.Path() + QStringLiteral("/config.ini"), "[Config_Server]\r\nversion_type=" + AMode + "\r\n");
    }
    // Name and one named team: enough to pass the checks.
    static void FillValid(TfrmScenariyEditor &AEditor, const QString &AName)
    {
        AEditor.edtScenariyName->setText(AName);
        AEditor.cbxTeams[0]->setChecked(true);
        AEditor.edtCommandNames[0]->setText(QStringLiteral("Красные"));
    }

private slots:
    void init() { home.Begin(); }
    void cleanup()
    {
        // The hooks are global and the tests' lambdas hold references to their locals. Cleared
        // here, even after a failed test, they cannot be called by a later test's editor once
        // those locals are gone.
        ScenariySettingsEditors() = {};
        home.End();
    }

    void openedOnTheDefaultShowsANewScenario()
    {
        WriteAll(scenarios() + QStringLiteral("Alpha.scna"),
                 "[General]\r\nName=Alpha\r\nCommandRedActive=1\r\nCommandRedName=Р\r\nTime=33\r\n");
        TScenariyManager manager;
        manager.LoadScenariyDirectory();
        // The main window's list: Alpha, then the built-in default.
        QCOMPARE(manager.Count(), 2);
        TfrmScenariyEditor editor(&manager);
        // Initialize takes an index into the manager's list. With Alpha at 0 and the default at 1,
        // Count() - 1 is the default, which the editor does not offer in its own list: one entry,
        // nothing selected, a new scenario in the form.
        editor.Initialize(manager.Count() - 1);
        QCOMPARE(editor.cmbScenariyList->count(), 1);
        QCOMPARE(editor.cmbScenariyList->currentIndex(), -1);
        QCOMPARE(editor.GetSelectedScenariy(), nullptr);
        // The edited scenario and the selected one are separate: a new scenario is edited while
        // nothing is selected, so code that needs the data must not go through
        // GetSelectedScenariy.
        QVERIFY(editor.EditedScenariy());
        QCOMPARE(editor.edtScenariyName->text(), QString());
        for (QCheckBox *box : editor.cbxTeams)
            QVERIFY(!box->isChecked());
        QCOMPARE(editor.edtScenariyTime->Value(), 1);
        QVERIFY(editor.rbxComplectSetting[0]->isChecked());
        std::array<int, 12> weights{};
        for (int i = 0; i < 12; ++i)
            weights[i] = editor.speWeights[i]->Value();
        // A new scenario starts with preset weights, not zeros. Comparing them as one array also
        // pins which box holds which weight.
        QCOMPARE(weights, (std::array<int, 12>{1, 0, 0, 0, 2, 2, 2, 0, 0, 1, 1, -1}));
        QCOMPARE(int(editor.ConditionsFrames().size()), 9);
        QCOMPARE(editor.pgcScenariyWizard->currentWidget(), editor.tbsScenariyGeneral);

        // The user scenario opens selected, read from its file.
        editor.Initialize(0);
        // Compared by address: the selection is the manager's own object, so changes made through
        // it are seen by the manager as well.
        QCOMPARE(editor.GetSelectedScenariy(), manager.Items(0).get());
        QCOMPARE(editor.edtScenariyName->text(), QStringLiteral("Alpha"));
        QVERIFY(editor.cbxTeams[0]->isChecked());
        QCOMPARE(editor.edtScenariyTime->Value(), 33);
        // New drops the selection.
        editor.btnScenariyNewClick();
        QCOMPARE(editor.GetSelectedScenariy(), nullptr);
        QCOMPARE(editor.edtScenariyName->text(), QString());
    }

    void typePageOnlyInTulex_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("visible");
        QTest::newRow("Tulex") << QByteArray("Tulex") << true;
        QTest::newRow("NoTulex") << QByteArray("NoTulex") << false;
    }
    void typePageOnlyInTulex()
    {
        QFETCH(QByteArray, mode);
        SetMode(mode);
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        editor.Translate();
        QCOMPARE(editor.windowTitle(), QStringLiteral("Редактор сценариев"));
        QCOMPARE(editor.pgcScenariyWizard->tabText(sepConditions), QStringLiteral("Условия завершения сценария"));
        // The page is hidden rather than removed, so the indexes of the pages after it stay the
        // same; the title check above finds the conditions page by its index in both modes.
        QTEST(editor.pgcScenariyWizard->isTabVisible(sepType), "visible");
        QCOMPARE(editor.findChild<QLabel *>(QStringLiteral("lblOchkiOnDamageSet"))->text(),
                 QStringLiteral("Очки за 1 нанесенный урон:"));
    }

    void modeRules()
    {
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        auto zombiGroupOff = [&] {
            // A group counts as off only when its mode box and its team boxes are both disabled
            // and cleared; a box that is disabled but still ticked would fail here.
            bool off = !editor.cbxScenariyZombi->isEnabled() && !editor.cbxScenariyZombi->isChecked();
            for (QCheckBox *box : editor.cbxZombiTeams)
                off = off && !box->isEnabled() && !box->isChecked();
            return off;
        };
        auto vampirGroupOff = [&] {
            bool off = !editor.cbxScenariyVampir->isEnabled() && !editor.cbxScenariyVampir->isChecked();
            for (QCheckBox *box : editor.cbxVampirTeams)
                off = off && !box->isEnabled() && !box->isChecked();
            return off;
        };
        // The team boxes of a group are usable before its mode is on.
        QVERIFY(editor.cbxZombiTeams[1]->isEnabled() && editor.cbxVampirTeams[2]->isEnabled());
        // Ticked beforehand so that the next check proves friendly fire clears the zombie teams
        // and does not merely disable them.
        editor.cbxZombiTeams[1]->setChecked(true);
        editor.cbxScenariyDrugOgon->click();
        QVERIFY(zombiGroupOff());
        QVERIFY(editor.cbxScenariyVampir->isEnabled());
        // Friendly fire and vampire together.
        editor.cbxScenariyVampir->click();
        editor.cbxVampirTeams[0]->setChecked(true);
        QVERIFY(editor.cbxScenariyDrugOgon->isChecked() && editor.cbxScenariyVampir->isChecked());
        QVERIFY(zombiGroupOff());
        // Zombie has two things holding it off. Dropping friendly fire leaves the vampire mode, so
        // the group stays off until the vampire mode is dropped as well.
        editor.cbxScenariyDrugOgon->click();
        QVERIFY(zombiGroupOff()); // the vampire still holds it off
        editor.cbxScenariyVampir->click();
        QVERIFY(editor.cbxScenariyZombi->isEnabled());
        QVERIFY(editor.cbxVampirTeams[0]->isChecked()); // a team box is not the mode
        // Zombie excludes friendly fire and the whole vampire group.
        editor.cbxScenariyZombi->click();
        QVERIFY(!editor.cbxScenariyDrugOgon->isEnabled() && !editor.cbxScenariyDrugOgon->isChecked());
        QVERIFY(vampirGroupOff());
        editor.cbxScenariyZombi->click();
        QVERIFY(editor.cbxScenariyDrugOgon->isEnabled() && editor.cbxScenariyVampir->isEnabled());
        // Clearing is lasting: the vampire team ticked earlier was lost when zombie came on, and
        // leaving zombie enables the group again without restoring the tick.
        QVERIFY(!editor.cbxVampirTeams[0]->isChecked());
    }

    void deviceRules()
    {
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        for (auto *box : editor.cbxQV)
            QVERIFY(!box->isEnabled() && !box->Checked());
        editor.cbxQVActive->click();
        for (auto *box : editor.cbxQV)
            QVERIFY(box->isEnabled());
        // Each device group follows its own switch: turning the QV group on leaves the control
        // points disabled.
        QVERIFY(!editor.cbxKTKelmo[0]->isEnabled());
        editor.cbxQV[6]->SetChecked(true);
        editor.cbxQVActive->click();
        // Switching the group off forgets the chosen devices, and switching it on again brings
        // back empty boxes. That is why the save below is refused until a device is chosen anew.
        QVERIFY(!editor.cbxQV[6]->isEnabled() && !editor.cbxQV[6]->Checked());
        editor.cbxQVActive->click();
        QVERIFY(editor.cbxQV[6]->isEnabled() && !editor.cbxQV[6]->Checked());
        FillValid(editor, QStringLiteral("Devices"));
        QString message;
        AnswerMessage("OK", &message);
        editor.btnScenariySaveClick();
        QCOMPARE(message, QStringLiteral("Выберите хотябы одну QV"));
        QVERIFY(!QFileInfo::exists(scenarios() + QStringLiteral("Devices.scna")));
        editor.cbxQV[6]->SetChecked(true);
        // No answer is armed here, as a valid scenario is saved without a message.
        editor.btnScenariySaveClick();
        QVERIFY(QFileInfo::exists(scenarios() + QStringLiteral("Devices.scna")));
        // The box at index 6 is written as QV7, because names in the file count from 1. Groups
        // that are off keep their keys, with the flag 0 and an empty list.
        QVERIFY(ReadAll(scenarios() + QStringLiteral("Devices.scna")).contains("QVActive=1\r\nDravikActive=0\r\nKTKelmo=\r\nQV=QV7\r\n"));
    }

    void checksShowWarningPageFocusAndOneMessage_data()
    {
        QTest::addColumn<int>("breaking"); // 0 name, 1 devices, 2 condition
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << 0 << "imgScenariyNameWarning" << 0 << "edtScenariyName"
                                    << "Введите имя сценария";
        QTest::newRow("control points") << 1 << "imgScenariyKTKelmoWarning" << 2 << "cbxKtsActive"
                                        << "Выберите хотябы одну KTs";
        // An empty warning means that none of the five labels may show, since a condition frame
        // carries its own mark, read through ValidateShown. An empty focus skips the focus check.
        QTest::newRow("score condition") << 2 << "" << 4 << "" << "Не выбран не один вариант в выбранном условии";
    }
    void checksShowWarningPageFocusAndOneMessage()
    {
        QFETCH(int, breaking);
        QFETCH(QString, warning);
        QFETCH(QString, focus);
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        FillValid(editor, QStringLiteral("Checked"));
        // The check starts away from the fields at fault, with the focus in a weight box, so the
        // page and focus found afterwards are the work of the check itself.
        editor.pgcScenariyWizard->setCurrentIndex(sepStatistika);
        editor.speWeights[0]->setFocus();
        auto *scores = dynamic_cast<TFormConditionEndGame_ScoresMax *>(editor.ConditionsFrames().at(cegScoresMax));
        if (breaking == 0)
            editor.edtScenariyName->clear();
        else if (breaking == 1)
            editor.cbxKtsActive->click();
        else
            scores->cbxConditionEnabled->setChecked(true);

        QString message;
        int messages = 0;
        // The count is kept beside the text so that a check that fails without opening a dialog is
        // caught: it would leave 0 here.
        AnswerMessage("OK", &message, &messages);
        QVERIFY(!editor.ValidateScenariy());
        QCOMPARE(messages, 1);
        QTEST(message, "message");
        QTEST(editor.pgcScenariyWizard->currentIndex(), "page");
        // The five labels are compared in turn with the expected name, so a second warning fails
        // as surely as a missing one. isHidden is asked instead of isVisible because it reports
        // the label's own state, even when its page is not the current one.
        for (const char *name : {"imgScenariyNameWarning", "imgScenariyCommandsWarning", "imgScenariyKTKelmoWarning",
                                 "imgScenariyQVWarning", "imgScenariyDravikWarning"})
            QCOMPARE(!editor.findChild<QLabel *>(QString::fromLatin1(name))->isHidden(), warning == QLatin1String(name));
        for (int i = 0; i < 9; ++i)
            QCOMPARE(editor.ConditionsFrames().at(i)->ValidateShown(), breaking == 2 && i == cegScoresMax);
        if (!focus.isEmpty())
            QCOMPARE(editor.focusWidget(), editor.findChild<QWidget *>(focus));
        if (breaking == 2) {
            // The failing frame stands at the top of the list's visible area.
            QCOMPARE(editor.pnlConditionsList->verticalScrollBar()->value(), scores->y());
            QCOMPARE(scores->y(), 180 + 110 + 110 + 80);
            QCOMPARE(scores->mapTo(editor.pnlConditionsList->viewport(), QPoint(0, 0)).y(), 0);
        }

        // Mended, the next check hides the warning again and passes.
        if (breaking == 0)
            editor.edtScenariyName->setText(QStringLiteral("Checked"));
        else if (breaking == 1)
            editor.cbxKtsActive->click();
        else
            scores->cbMaxScoresPlaer->setChecked(true);
        // The control points row is mended by switching the group off, not by choosing one: a
        // group that is off needs no device. For the score condition, ticking one of its options
        // is enough.
        QVERIFY(editor.ValidateScenariy());
        if (!warning.isEmpty())
            QVERIFY(editor.findChild<QLabel *>(warning)->isHidden());
        QVERIFY(!scores->ValidateShown());
    }

    void untouchedScenarioSavesByteForByte()
    {
        const QString file = scenarios() + QStringLiteral("Round.scna");
        const QByteArray fixture = RoundTripFixture(file);
        // Guards the comparison below: a fixture that is empty or just the unreadable marker could
        // otherwise match without proving anything.
        QVERIFY(fixture.size() > 1000);
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        // The test never loads the folder itself. The editor lists it, so index 0 is already the
        // fixture's scenario.
        editor.Initialize(0);
        QCOMPARE(editor.edtScenariyName->text(), QStringLiteral("Круг"));
        // The scenario passes from the file into the widgets and back, so a value that a widget
        // drops, rounds or reorders shows up as a difference in the bytes.
        editor.btnScenariySaveClick();
        QCOMPARE(ReadAll(file), fixture);
        QCOMPARE(editor.GetSelectedScenariy()->FileName(), file);
    }

    void savingAppliesTheFormsLimits()
    {
        const QString file = scenarios() + QStringLiteral("Round.scna");
        const QByteArray fixture = RoundTripFixture(file);
        // Stored values that the form must correct, except TimeZahvat=45, which has to survive
        // unchanged. The QV list still names QV2 although its group is off, so the empty list in
        // the expected bytes can only come from the form.
        const QByteArray stored = Replaced(fixture, {{"\r\nTime=15\r\n", "\r\nTime=300\r\n"},
                                                     {"\r\nballi_vistrel=3\r\n", "\r\nballi_vistrel=150\r\n"},
                                                     {"\r\nFlagCount=5\r\n", "\r\nFlagCount=0\r\n"},
                                                     {"\r\nTimeZahvat=20\r\n", "\r\nTimeZahvat=45\r\n"},
                                                     {"\r\nQVActive=1\r\n", "\r\nQVActive=0\r\n"}});
        // What the form makes of them: the time is cut from 300 to 254, the weight from 150 to
        // 100, the flag count is raised from 0 to 1, and the device list is emptied because its
        // group is off.
        const QByteArray expected = Replaced(fixture, {{"\r\nTime=15\r\n", "\r\nTime=254\r\n"},
                                                       {"\r\nballi_vistrel=3\r\n", "\r\nballi_vistrel=100\r\n"},
                                                       {"\r\nFlagCount=5\r\n", "\r\nFlagCount=1\r\n"},
                                                       {"\r\nTimeZahvat=20\r\n", "\r\nTimeZahvat=45\r\n"},
                                                       {"\r\nQVActive=1\r\n", "\r\nQVActive=0\r\n"},
                                                       {"\r\nQV=QV2\r\n", "\r\nQV=\r\n"}});
        WriteAll(file, stored);
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        editor.Initialize(0);
        // The limits already apply when the scenario is read into the form, before anything is
        // saved, so the operator sees 254 and not the stored 300.
        QCOMPARE(editor.edtScenariyTime->Value(), 254);
        QVERIFY(!editor.cbxQV[1]->Checked());
        editor.btnScenariySaveClick();
        QCOMPARE(ReadAll(file), expected);
    }

    void newScenarioIsSavedWithFramesAndKitSettings_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("file");
        QTest::newRow("Tulex") << QByteArray("Tulex") << QStringLiteral("Ночной штурм.scna");
        QTest::newRow("NoTulex") << QByteArray("NoTulex") << QStringLiteral("Ночной штурм.scn");
    }
    void newScenarioIsSavedWithFramesAndKitSettings()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, file);
        SetMode(mode);
        // Alpha takes the extension of the current mode so that it is listed; the counts of 2 and
        // 3 below depend on it.
        WriteAll(scenarios() + QStringLiteral("Alpha") + TScenariyManager::GetScenariyFileExt(), "[General]\r\nName=Alpha\r\n");
        // 99 is an id that no button passes, so it would show that the hook did not run.
        int kitEditorSelected = 99;
        ScenariySettingsEditors().Complect = [&](QWidget *, TScenariy &AScenariy, int ASelectID) {
            kitEditorSelected = ASelectID;
            // The hook changes a scenario that has no file yet. The 77 found in the saved bytes
            // proves that the kit editor and the save work on the same scenario.
            AScenariy.ComplectParams().GetComplectParams(0).DefaultHealth_ComplectParams->SetOrigValue(77);
        };
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        FillValid(editor, QStringLiteral("Ночной штурм"));
        editor.edtScenariyTime->SetValue(15);
        editor.btnScenariyComplectSettingClick();
        QCOMPARE(kitEditorSelected, 0);
        auto *zahvat = dynamic_cast<TFormConditionEndGame_ZahvatKT *>(editor.ConditionsFrames().at(cegZahvatKT));
        zahvat->cbxConditionEnabled->setChecked(true);
        zahvat->cbZahvatKTCount->setChecked(true);
        zahvat->seCountZahvata->SetValue(7);
        editor.btnScenariySaveClick();

        const QString path = scenarios() + file;
        const QByteArray bytes = ReadAll(path);
        // The file opens with the UTF-8 byte order mark, and Cyrillic text is stored as plain
        // UTF-8. Its name on disk comes from the scenario's name.
        QVERIFY2(bytes.startsWith("\xEF\xBB\xBF[General]\r\nName=Ночной штурм\r\nCommandRedActive=1\r\n"), bytes.left(80));
        QVERIFY(bytes.contains("\r\nTime=15\r\n"));
        // Values whose option was never ticked are written as well: here just the count was set,
        // to 7, yet the time and the scores are stored with the values they had.
        QVERIFY(bytes.contains("[ConditionsEndGame_ZahvatKT]\r\nEnabled=1\r\nCountZahvat=7\r\nTimeZahvat=10\r\n"
                               "ScoresZahvat=50\r\nCountZahvatEnabled=1\r\n"));
        QVERIFY(bytes.contains("[ComplectParams_0]\r\nDefault_Clips_Number=7\r\nFire_Rate=545\r\nDefault_Ammo_Number=32\r\n"
                               "Damage=1\r\nInfinite_Clips=0\r\nShots_In_Auto_Mode=3\r\nResolution_Change_Shoot_Mode=0\r\n"
                               "Reload_Time=3\r\nDefault_Health=77\r\n"));
        // Listed and selected; the list holds user scenarios only.
        QCOMPARE(editor.cmbScenariyList->count(), 2);
        QCOMPARE(editor.cmbScenariyList->currentText(), QStringLiteral("Ночной штурм"));
        QVERIFY(editor.GetSelectedScenariy());
        QCOMPARE(editor.GetSelectedScenariy()->FileName(), path);
        // Alpha, the new scenario and the built-in default make 3; the editor's list shows 2
        // because it leaves out the default.
        QCOMPARE(manager.Count(), 3);
        // The next save writes into the saved scenario, not a second one.
        editor.edtCommandNames[0]->setText(QStringLiteral("Огонь"));
        editor.btnScenariySaveClick();
        QCOMPARE(manager.Count(), 3);
        QVERIFY(ReadAll(path).contains("CommandRedName=Огонь\r\n"));
    }

    void newScenarioNamedLikeAnotherIsRefused()
    {
        // The file is Alpha.scna but the name inside it is different. The clash is therefore over
        // the file that the new name would be saved to, not over the names shown in the list.
        const QByteArray other = "[General]\r\nName=Другой\r\nTime=9\r\n";
        WriteAll(scenarios() + QStringLiteral("Alpha.scna"), other);
        TScenariyManager manager;
        manager.LoadScenariyDirectory();
        TfrmScenariyEditor editor(&manager);
        FillValid(editor, QStringLiteral("Alpha"));
        QString message;
        AnswerMessage("OK", &message);
        editor.btnScenariySaveClick();
        QCOMPARE(message, QStringLiteral("Сценарий с таким названием уже есть"));
        QVERIFY(!editor.imgScenariyNameWarning->isHidden());
        QCOMPARE(ReadAll(scenarios() + QStringLiteral("Alpha.scna")), other);
        // The refused scenario was not added: the existing one and the built-in default make 2.
        QCOMPARE(manager.Count(), 2);
        QCOMPARE(editor.GetSelectedScenariy(), nullptr);
    }

    void failedWriteIsShownAndNotListedTwice()
    {
        // "Scenarios" is a file: nothing can be written below it.
        WriteAll(home.Path() + QStringLiteral("/Scenarios"), "not a folder");
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        FillValid(editor, QStringLiteral("Beta"));
        // The second attempt shows that the first left nothing behind. Had the failed scenario
        // stayed in the manager, the count would be above 1, and the retry could also stumble over
        // its own name.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString message;
            AnswerMessage("OK", &message);
            editor.btnScenariySaveClick();
            // The first line is fixed; what follows the line break is left open.
            QVERIFY2(message.startsWith(QStringLiteral("Не удалось сохранить сценарий\n")), qPrintable(message));
            QCOMPARE(manager.Count(), 1);
            QCOMPARE(editor.cmbScenariyList->count(), 0);
            QCOMPARE(editor.GetSelectedScenariy(), nullptr);
            QCOMPARE(editor.edtScenariyName->text(), QStringLiteral("Beta"));
        }
        // A null override cursor means that a cursor set for the save has been taken back on the
        // failure path too.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void renamingKeepsTheFile()
    {
        WriteAll(scenarios() + QStringLiteral("Alpha.scna"), "[General]\r\nName=Alpha\r\nCommandRedActive=1\r\nCommandRedName=R\r\n");
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        editor.Initialize(0);
        editor.edtScenariyName->setText(QStringLiteral("Gamma"));
        editor.btnScenariySaveClick();
        // A rename changes just the name inside the file. The exact folder listing also rules out
        // a second file called after Gamma, so file name and scenario name may differ from then
        // on.
        QCOMPARE(QDir(scenarios()).entryList(QDir::Files), QStringList{"Alpha.scna"});
        QVERIFY(ReadAll(scenarios() + QStringLiteral("Alpha.scna")).contains("[General]\r\nName=Gamma\r\n"));
        QCOMPARE(editor.cmbScenariyList->currentText(), QStringLiteral("Gamma"));
    }

    void deleteRemovesOnlyOnYes()
    {
        WriteAll(scenarios() + QStringLiteral("Alpha.scna"), "[General]\r\nName=Alpha\r\n");
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        editor.Initialize(0);
        QString question;
        AnswerMessage("No", &question);
        // This scenario has no teams and would not pass the checks for saving; deleting does not
        // require it to.
        editor.btnScenariyDeleteClick();
        QCOMPARE(question, QStringLiteral("Вы точно хотите удалить сценарий"));
        QVERIFY(QFileInfo::exists(scenarios() + QStringLiteral("Alpha.scna")));
        QVERIFY(editor.GetSelectedScenariy());
        AnswerMessage("Yes");
        editor.btnScenariyDeleteClick();
        QVERIFY(!QFileInfo::exists(scenarios() + QStringLiteral("Alpha.scna")));
        QCOMPARE(editor.cmbScenariyList->count(), 0);
        QCOMPARE(editor.GetSelectedScenariy(), nullptr);
        // The built-in default remains, and the form falls back to an empty new scenario.
        QCOMPARE(manager.Count(), 1);
        QCOMPARE(editor.edtScenariyName->text(), QString());
    }

    void settingsButtonsOpenTheirEditors_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("radio");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("selected");
        QTest::newRow("kits, general") << "btnScenariyComplectSetting" << 0 << "Complect" << 0;
        QTest::newRow("kits, teams") << "btnScenariyComplectSetting" << 1 << "Complect" << -1;
        QTest::newRow("kits, individual") << "btnScenariyComplectSetting" << 2 << "Complect" << 1;
        // The kit buttons pass an id that follows the radio choice, while the device buttons pass
        // -1; for their rows the radio column is only a filler.
        QTest::newRow("control points") << "btnKTsSetting" << 0 << "KTKelmo" << -1;
        QTest::newRow("game stations") << "btnQVSetting" << 0 << "QV" << -1;
        QTest::newRow("multi-function devices") << "btnYTSetting" << 0 << "Dravik" << -1;
    }
    void settingsButtonsOpenTheirEditors()
    {
        QFETCH(QString, button);
        QFETCH(int, radio);
        QString opened;
        int selected = 99;
        TScenariy *given = nullptr;
        auto hook = [&](const char *AName) {
            // AName is captured by value because the returned lambda outlives this call, while the
            // other variables are the test's locals and stay valid by reference.
            return [&, AName](QWidget *, TScenariy &AScenariy, int AID) {
                opened = QString::fromLatin1(AName);
                selected = AID;
                given = &AScenariy;
            };
        };
        // The hooks are assigned by position: kits, control points, multi-function devices, game
        // stations. They share one type, so a swapped pair would compile and open the wrong
        // editor.
        ScenariySettingsEditors() = {hook("Complect"), hook("KTKelmo"), hook("Dravik"), hook("QV")};
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        editor.rbxComplectSetting[radio]->setChecked(true);
        editor.findChild<TSpriteButton *>(button)->OnClick(nullptr);
        QTEST(opened, "editor");
        QTEST(selected, "selected");
        // Compared by address: the hook gets the very scenario being edited, so its changes are
        // part of the next save.
        QCOMPARE(given, editor.EditedScenariy());
    }

    void paramsOpenADeviceEditorWhenShown_data()
    {
        QTest::addColumn<int>("itemType");
        QTest::addColumn<QString>("editor");
        QTest::newRow("kit") << int(ItPlayer) << "Complect";
        QTest::newRow("game station") << int(ItQV) << "QV";
        QTest::newRow("multi-function device") << int(ItDravik) << "Dravik";
        QTest::newRow("control point") << int(ItKTK) << "KTKelmo";
        QTest::newRow("team") << int(ItCommand) << "";
    }
    void paramsOpenADeviceEditorWhenShown()
    {
        QFETCH(int, itemType);
        QString opened;
        int selected = 99;
        auto hook = [&](const char *AName) {
            return [&, AName](QWidget *, TScenariy &, int AID) {
                opened = QString::fromLatin1(AName);
                selected = AID;
            };
        };
        ScenariySettingsEditors() = {hook("Complect"), hook("KTKelmo"), hook("Dravik"), hook("QV")};
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        // The id is given as text and reaches the hook as a number, "5" as 5. SetParams comes
        // before show, because the device editor is opened when the window appears.
        editor.SetParams(QStringLiteral("5"), TTLXItemType(itemType));
        editor.show();
        // Lets the event loop run so that whatever the showing starts can finish before the result
        // is checked.
        QTest::qWait(20);
        QTEST(opened, "editor");
        // A team has no device editor, so no hook runs and the starting 99 stays; even then the
        // window turns to the devices page.
        QCOMPARE(selected, opened.isEmpty() ? 99 : 5);
        QCOMPARE(editor.pgcScenariyWizard->currentWidget(), editor.tbsScenariyDevices);
    }

    // Selecting an entry reads it from its file again: what was changed in
    // memory and not saved is gone.
    void selectingReloadsFromTheFile()
    {
        WriteAll(scenarios() + QStringLiteral("Alpha.scna"), "[General]\r\nName=Alpha\r\nTime=20\r\n");
        TScenariyManager manager;
        TfrmScenariyEditor editor(&manager);
        editor.Initialize(0);
        // Two different unsaved changes, 99 in the scenario object and 50 in the form. Both must
        // give way to the file's 20.
        editor.GetSelectedScenariy()->SetScenariyTime(99);
        editor.edtScenariyTime->SetValue(50);
        // Called directly with the same entry still current, so choosing the entry that is already
        // selected reloads it as well.
        editor.cmbScenariyListChange();
        QCOMPARE(editor.edtScenariyTime->Value(), 20);
        QCOMPARE(editor.GetSelectedScenariy()->ScenariyTime(), 20);
    }
};

QTEST_MAIN(TestScenariyEditorForm)
#include "test_scenariy_editor.moc"
