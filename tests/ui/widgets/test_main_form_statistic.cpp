// The main window's statistics page: the result summary (team bars, roster
// headers, nomination tiles), the refusals of printing and the file
// commands, the statistics files, deleting the collected statistics, the
// export menus and the rank choice.

#include "foundation/settings_manager.h"
#include "foundation/sound_tree_control.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/modal_answer.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/control_statistic_box.h"
#include "game/engine_play_station.h"
#include "game/manager_tagers.h"
#include "game/office_calc.h"
#include "game/thread_statistic_calc.h"
#include "game/widgets/control_statistic_box.h"
#include "game/widgets/statistic_categories.h"
#include "protocol/brimwel_server_proto.h"
#include "protocol/manager_proto_server.h"
#include "protocol/tagger_proto.h"
#include "protocol/tagger_srv.h"
#include "reports/report_general_statistic.h"
#include "reports/report_platform.h"
#include "support_shell.h"
#include "window_stand_ins.h"
#include "ui/widgets/command_header_panel.h"
#include "ui/widgets/main_form.h"
#include "ui/widgets/player_table_control.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QBarSeries>
#include <QBuffer>
#include <QBarSet>
#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;
using tlx::testing::AnswerNextWindow;

namespace {

// Checks the statistics page of a real main window, from the values in its stores to what the
// operator sees. A test fills a store directly or with Button1Click(), refreshes or presses a
// button, and compares the page as the text summaryText() builds. Reports go to
// TRecordingPlatform, file choices to OnChooseStatisticFile, and a kit is a TKitConnection fed
// with messages. Answers to message dialogs must be set up before the press, because a dialog can
// run inside it. Store values are reached under lockers, held in short scopes so that they are
// released before the form refreshes.
void press(TSpriteButton *AButton)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(AButton);
    QVERIFY(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Saved only when TLX_SCREENSHOT_DIR names a folder.
void SaveShot(QWidget *AWidget, const QString &AName)
{
    // An unset and an empty variable count the same: no picture is taken.
    const QString dir = qEnvironmentVariable("TLX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        AWidget->grab().save(dir + u'/' + AName);
}

// Takes the place of the report windows and keeps only titles and texts, so a print can be checked
// without a window to close. Errors collects both error and plain messages.
class TRecordingPlatform : public IReportPlatform
{
public:
    void ShowPreview(const TPreparedReport &, const QString &ATitle) override { Previews << ATitle; }
    void ShowError(const QString &AText) override { Errors << AText; }
    void ShowPlainMessage(const QString &AText) override { Errors << AText; }
    QStringList Previews, Errors;
};

// A kit's connection without a network: what it sends is dropped.
class TKitConnection : public TProtoConnection
{
public:
    // The address only fills the base class's arguments; Flush() below sends nothing to it.
    TKitConnection() : TProtoConnection(QHostAddress(QHostAddress::LocalHost), 1) {}

protected:
    bool Flush() override
    {
        // Marks the send buffer as emptied. Without this the messages would pile up in it,
        // although true reports them as sent.
        FSendDataLen = 0;
        return true;
    }
    void DoClose() override {}
};

// The texts of a message dialog, answered with its button.
QString answerDialog(QWidget *ADialog, const QString &AButton)
{
    // The texts are collected before the click, since the click may close the dialog and take its
    // labels with it. They are joined without a separator.
    QString shown;
    for (QLabel *l : ADialog->findChildren<QLabel *>())
        shown += l->text();
    // AButton is the button's object name, not its caption. If there is none, nothing is clicked
    // and the texts are still returned.
    if (auto *b = ADialog->findChild<QPushButton *>(AButton))
        b->click();
    return shown;
}

// What the summary shows: bars, the rosters' headers, the tiles' names.
QString summaryText(TMainForm &AForm, bool ACurrent)
{
    // One line per item, in a fixed order: bars, then headers (current game only), then tiles. A
    // red team with 120 points gives "bar КОМАНДА КРАСНЫХ 120 #f44236". Two summaries can
    // therefore be compared as plain strings.
    QStringList parts;
    QBarSeries *series = ACurrent ? AForm.CurrGameStatisticSeries() : AForm.AllGameStatisticSeries();
    // Each team is a bar set of its own holding a single value, so at(0) is its score.
    for (QBarSet *set : series->barSets())
        parts << QStringLiteral("bar %1 %2 %3").arg(set->label()).arg(set->at(0)).arg(set->color().name());
    if (ACurrent) {
        TTLXPlayerTableControlManager *r = AForm.PlayerTableControlManager();
        for (int t = 0; t < r->PlayerTableControlCount(); ++t) {
            TCommandPanel *h = r->PlayerTableControls(t)->HeaderControl();
            // isVisibleTo() asks whether the label would show if its header did. That works for a
            // form that was never shown, where isVisible() is false for everything. A hidden place
            // is written as "-".
            parts << QStringLiteral("header %1 place %2 score %3 cups %4 bases %5")
                         .arg(int(r->TableCommandType(t)))
                         .arg(h->lblPlace->isVisibleTo(h) ? h->lblPlace->text() : QStringLiteral("-"))
                         .arg(h->lblCommandScore->text(), h->lblWinCommand->text(), h->lblBaseCapture->text());
        }
    }
    TTLXStatisticCategories *tiles =
        ACurrent ? AForm.CurrGameStatisticCategories() : AForm.AllGameStatisticCategories();
    // A tile with several holders has line breaks in its name, so it takes several lines of the
    // summary.
    for (int t = 0; t < StatisticPlayerTypeCount; ++t)
        parts << QStringLiteral("tile %1 %2").arg(t).arg(tiles->GetCategories(t)->Stat_Category_Name());
    return parts.join(u'\n');
}

// Writes one team's results under a single lock, so a calculation cannot see half of them. The
// lock ends with the function and the caller can refresh right after. The values are stored for an
// unused team too, which lets a test check that they are not shown.
void setTeamValues(TTLXStatisticBox &ABox, int ATeam, bool AUsed, int APlace, int AScore, int ACups, int ABases)
{
    TStatisticCommandsLocker lock(ABox);
    TTLXCommandStatisticParamList &t = ABox.GetCommandStatisticParamList(ATeam);
    t.GetCommandStatisticParam(cspUsed).SetAsBoolean(AUsed);
    t.GetCommandStatisticParam(cspPlace).SetAsInteger(APlace);
    t.GetCommandStatisticParam(cspTotalScore).SetAsInteger(AScore);
    t.GetCommandStatisticParam(cspKTKelmo_CountWinTeam).SetAsInteger(ACups);
    t.GetCommandStatisticParam(cspCountDestroyBase).SetAsInteger(ABases);
}

} // namespace

class TestMainFormStatistic : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;
    // The form gets a pointer to it. As a member it outlives the form, which is local to each
    // test.
    TStartsOnly dispatch;
    // Registered by address in init(), so it has to stay the same object between tests; only its
    // contents are replaced.
    TRecordingPlatform platform;
    // Keeps the connection alive after startedKit() returns, so that the kit still counts as
    // online during the test.
    std::shared_ptr<TKitConnection> kit;

    QString dir() const { return home.Path() + u'/'; }
    // AName is relative to the home folder, and missing folders are made first. An existing file
    // is overwritten.
    void writeFile(const QString &AName, const QByteArray &ABytes)
    {
        QDir().mkpath(QFileInfo(dir() + AName).absolutePath());
        QFile f(dir() + AName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }
    // Red, blue and yellow play "Attack".
    void writeAttack()
    {
        // The three active flags are what gives the form rosters for teams 1, 2 and 3, the header
        // lines of summaryText(). Write the file before the form is initialized.
        writeFile(QStringLiteral("Scenarios/Attack.scna"),
                  "[General]\r\nName=Attack\r\nTime=15\r\nCommandRedActive=1\r\nCommandBlueActive=1\r\n"
                  "CommandYellowActive=1\r\n");
    }
    // Kit 5 says hello and reports that it plays.
    void startedKit()
    {
        kit = std::make_shared<TKitConnection>();
        // The connection gets its API object and its dispatcher before the first message is
        // handled.
        kit->SetApi(TTaggerApiWithDevice::ApiClass()(*kit));
        TTaggerDispatcher &events = GetManagerProtoServer()->Events();
        // The dispatcher belongs to the server manager, so the shared pointer has an empty
        // deleter. An ordinary one would destroy it along with the connection.
        kit->SetDispatcher(std::shared_ptr<IDispatcher>(&events, [](IDispatcher *) {}));
        // The hello has to come first: it ties device 5 to this connection, while the state
        // message below carries no device number of its own.
        IHelloFromDevMessage hello = NewHelloFromDevMessage();
        hello->SetDevtype(TAGER);
        hello->SetDeviceId(5);
        hello->SetSerialNumber(5005);
        events.HandleMessage(kit, 1, hello);
        IStatFromKitMessage stat = NewStatFromKitMessage();
        // This status is what later makes Start_igra() true for kit 5.
        stat->SetGameStatus(1);
        stat->SetCurrentHealth(100);
        events.HandleMessage(kit, 2, stat);
    }
    // Players 1 to 5 go to red and 6 to 10 to yellow. With two teams taking part the summary has
    // two bars.
    static void assignTeams(TTLXStatisticBox &ABox)
    {
        TStatisticPlayersLocker lock(ABox);
        for (int id = 1; id <= 10; ++id)
            ABox.GetPlayerStatisticParam(id, pspCommand).SetAsInteger(id <= 5 ? CtRed : CtYellow);
    }

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init()
    {
        home.Begin();
        TSoundPlatform sounds;
        sounds.CreateOutput = [] { return std::make_unique<TEndlessOutput>(); };
        SetSoundPlatform(sounds);
        // Drops the previous test's records while the object's address stays valid for
        // SetReportPlatform().
        platform = TRecordingPlatform();
        SetReportPlatform(&platform);
        // QFile::copy() does not make folders and fails if the target exists, so the folder is
        // made first and must not hold the templates yet.
        QDir().mkpath(dir() + QStringLiteral("Reports"));
        for (const char *name : {"ReportGeneralStatistic.fr3", "ReportIndividualStatistic.fr3"})
            QVERIFY(QFile::copy(QStringLiteral(TLX_SOURCE_DIR "/resources/Reports/") + QLatin1String(name),
                                dir() + QStringLiteral("Reports/") + QLatin1String(name)));
    }
    void cleanup()
    {
        // Released before the server manager is freed, because the connection's dispatcher pointer
        // leads into that manager without keeping it alive.
        kit.reset();
        SetReportPlatform(nullptr);
        FreePrintReportGeneralStatistic();
        FreeManagerProtoServer();
        home.End();
        SetSoundPlatform({});
        // Needed after the export menu test, whose replacement would otherwise stay in force for
        // the tests that follow.
        SetOOCalcFactory({});
    }

    // Teams 1 and 3 used: two bars with their score, label and colour, and
    // the unused team's header cleared; a nomination of two players lists
    // both, one per line, upper-cased.
    void summaryShowsTheUsedTeamsAndTheHolders()
    {
        writeAttack();
        TMainForm form;
        form.SetStartDispatch(&dispatch);
        QVERIFY(form.Initialize());
        TTLXCurrStatisticBox &box = *form.CurrGameStatisticBox();
        // No pass overwrites the values below.
        box.StopCalcStatistic();
        // Stops first and flushes second: the other way round, a new pass could begin after the
        // flush.
        box.FlushStatisticCalc();
        // Gives blue's header a place, a score and counts. The refresh then has something to
        // clear, and zeros there afterwards are its work.
        form.PlayerTableControlManager()->SetCommandStatistic(CtBlue, 2, 340, 1, 3);
        setTeamValues(box, CtRed, true, 2, 120, 1, 0);
        // Blue's 77 points must appear neither as a bar nor in its header, since the team is
        // marked unused.
        setTeamValues(box, CtBlue, false, 3, 77, 0, 0);
        setTeamValues(box, CtYellow, true, 1, 340, 0, 2);
        {
            TStatisticPlayersLocker lock(box);
            box.GetPlayerStatisticParam(4, pspPlayerName).SetAsString(QStringLiteral("Ada"));
            box.GetPlayerStatisticParam(9, pspPlayerName).SetAsString(QStringLiteral("Bob"));
        }
        {
            // Players 4 and 9 share one nomination, which tile 4 shows as "ADA" and "BOB" in the
            // order added. Player 9 alone holds the second one, shown on tile 6.
            TStatisticCategoriesLocker lock(box);
            box.GetPlayerRankByPlayers(SptSnaiper).Add(4);
            box.GetPlayerRankByPlayers(SptSnaiper).Add(9);
            box.GetPlayerRankByPlayers(SptKombo).Add(9);
        }
        // With false the page is rebuilt from the store; the call with true further down clears
        // the store as well.
        form.RefreshCurrGameStatistik(false);
        QCOMPARE(summaryText(form, true), QStringLiteral("bar КОМАНДА КРАСНЫХ 120 #f44236\n"
                                                         "bar КОМАНДА ЖЕЛТЫХ 340 #e6c626\n"
                                                         "header 1 place 2 score 120 cups 1 bases 0\n"
                                                         "header 2 place - score 0 cups 0 bases 0\n"
                                                         "header 3 place 1 score 340 cups 0 bases 2\n"
                                                         "tile 0 -\ntile 1 -\ntile 2 -\ntile 3 -\n"
                                                         "tile 4 ADA\nBOB\n"
                                                         "tile 5 -\ntile 6 BOB\ntile 7 -\ntile 8 -\ntile 9 -"));
        // A game's start resets it all, the store's counters too.
        form.RefreshCurrGameStatistik(true);
        QCOMPARE(summaryText(form, true), QStringLiteral("header 1 place - score 0 cups 0 bases 0\n"
                                                         "header 2 place - score 0 cups 0 bases 0\n"
                                                         "header 3 place - score 0 cups 0 bases 0\n"
                                                         "tile 0 -\ntile 1 -\ntile 2 -\ntile 3 -\ntile 4 -\n"
                                                         "tile 5 -\ntile 6 -\ntile 7 -\ntile 8 -\ntile 9 -"));
        // Taken only after the summary was read. Yellow's 340 must be gone from the store and not
        // just from the page.
        TStatisticCommandsLocker lock(box);
        QCOMPARE(box.GetCommandStatisticParam(CtYellow, cspTotalScore).AsInteger(), 0);
    }

    // Ten players fall in one second: the scene's notices come one after
    // another in one pass, the summary is rebuilt once when the pass ends
    // (two teams, two bars) and shows what a refresh of its own shows.
    void deathsOfOneSecondRefreshTheSummaryOnce()
    {
        writeAttack();
        TMainForm form;
        form.SetStartDispatch(&dispatch);
        QVERIFY(form.Initialize());
        TTLXCurrStatisticBox &box = *form.CurrGameStatisticBox();
        box.StopCalcStatistic();
        box.FlushStatisticCalc();
        setTeamValues(box, CtRed, true, 2, 120, 1, 0);
        setTeamValues(box, CtYellow, true, 1, 340, 0, 2);
        // Lets refreshes still waiting from the setup run before the spy exists, so that they are
        // not counted.
        QCoreApplication::processEvents();
        TTLXCommandList teams;
        TTLXCommand *red = nullptr;
        teams.AddCommand(CtRed, red);
        // A player list of the test's own. The notices need player objects, while the summary
        // keeps reading the store, where only red and yellow are used.
        TTLXPlayerList players(&teams);
        QSignalSpy bars(form.CurrGameStatisticSeries(), &QBarSeries::barsetsAdded);
        for (int id = 1; id <= 10; ++id) {
            TTLXPlayer *p = nullptr;
            players.AddPlayer(id, CtRed, p);
            // Set before the notice, which passes only the player: the receiver reads from it what
            // happened.
            p->IncludePlayerEvent(tpePlayerDeath);
            form.Core()->SceneNotifyEvent(p, taChangeItem);
        }
        QCoreApplication::processEvents();
        // One rebuild adds two bars, so two signals mean one rebuild. A rebuild for each of the
        // ten deaths would give 20.
        QCOMPARE(bars.count(), 2);
        const QString shown = summaryText(form, true);
        QVERIFY(shown.contains(QStringLiteral("bar КОМАНДА ЖЕЛТЫХ 340")));
        // The delayed refresh must not lag behind: a direct one straight after it finds nothing to
        // change.
        form.RefreshCurrGameStatistik(false);
        QCOMPARE(summaryText(form, true), shown);
    }

    // With nothing collected no team has a bar and a nomination without a holder shows a dash.
    void emptyStoreShowsAnEmptyChart()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        form.RefreshAllGameStatistik(false);
        QCOMPARE(form.AllGameStatisticSeries()->count(), 0);
        QCOMPARE(form.AllGameStatisticCategories()->GetCategories(SptProfessional)->Stat_Category_Name(),
                 QStringLiteral("-"));
        // The charts have no axes and no title.
        for (QAbstractAxis *axis : form.charCurrGameStatistic->chart()->axes())
            QVERIFY(!axis->isVisible());
        QVERIFY(form.charAllGameStatistic->chart()->title().isEmpty());
    }

    // Every command in every state: a refusal shows the warning and opens
    // no dialog; what is allowed goes on to its dialog (or the report).
    void refusals_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("refused");
        // The order of the names must match the order of the flags in states, since both are read
        // with the same index b.
        const char *const buttons[] = {"btnCurrGameStatistic_Print", "btnCurrGameStatistic_Save",
                                       "btnAllGameStatistic_Save", "btnCurrGameStatistic_Open",
                                       "btnAllGameStatistic_Open"};
        // Refused per button: print, current save, all save, current open,
        // all open.
        const std::pair<const char *, std::array<bool, 5>> states[] = {
            {"idle", {false, false, false, false, false}},
            {"countdown", {true, true, false, false, false}},
            {"running", {true, true, false, false, false}},
            {"paused", {true, true, false, false, false}},
            {"kit started", {false, false, false, true, true}},
        };
        // Five states by five buttons make 25 rows, named like "running,
        // btnCurrGameStatistic_Save".
        for (const auto &[state, refused] : states)
            for (int b = 0; b < 5; ++b)
                QTest::addRow("%s, %s", state, buttons[b]) << QString::fromLatin1(state)
                                                           << QString::fromLatin1(buttons[b]) << refused[size_t(b)];
    }
    void refusals()
    {
        QFETCH(QString, state);
        QFETCH(QString, button);
        QFETCH(bool, refused);
        writeAttack();
        writeFile(QStringLiteral("DefaultSounds/otschet5sec.mp3"), "ID3");
        TMainForm form;
        form.SetStartDispatch(&dispatch);
        QVERIFY(form.Initialize());
        int dialogs = 0;
        // Stands in for the file dialog. The empty name means that nothing was chosen, so an
        // allowed command ends here without touching a file.
        form.OnChooseStatisticFile = [&dialogs](bool, const QString &, const QString &) {
            ++dialogs;
            return QString();
        };
        if (state != u"idle" && state != u"kit started") {
            // Puts player 1 on the first roster, so that the start button has somebody to start a
            // game with.
            form.PlayerTableControlManager()->AddPlayerToTable(0, 1);
            if (state == u"countdown") {
                TTLXSound *sound = nullptr;
                GetManagerSounds()->SoundList()->GetSound(stOtschet5sec, sound);
                QVERIFY(sound && sound->SetSoundFileName(QStringLiteral("otschet5sec.mp3")));
                // With a pause chosen and its sound set, the start button leads to the countdown.
                // Without this step the same press leads straight to a running game.
                form.CmbBeforeGamePauseMode->setCurrentIndex(1);
            }
            press(form.BtnStartGameWithSetting);
            // A game can be paused only once it runs, so this state needs the start press as well.
            if (state == u"paused")
                press(form.SpriteButton9);
            const TGameState expected = state == u"countdown" ? TGameState::Countdown
                                        : state == u"running" ? TGameState::Running
                                                              : TGameState::Paused;
            // Makes sure the state was really reached; otherwise an allowed command could pass for
            // the wrong reason.
            QCOMPARE(form.Core()->State(), expected);
        }
        if (state == u"kit started") {
            startedKit();
            TTLXTagerComplect *k = GetManagerTagers()->GetTagerComplect(5);
            // Here a kit reports that it plays although no game was started from the window.
            // Opening a file is then refused, while saving and printing are allowed.
            QVERIFY(k->Online() && k->Start_igra());
        }
        QString warning;
        // Set up in the allowed cases too: an unexpected message would fill warning and fail the
        // last check.
        AnswerNextWindow(QStringLiteral("MessageDlgEx"),
                         [&warning](QWidget *w) { warning = answerDialog(w, QStringLiteral("OK")); });
        press(form.findChild<TSpriteButton *>(button));
        if (refused) {
            QTRY_COMPARE_WITH_TIMEOUT(warning, QStringLiteral("Нельзя открыть во время игры"), 10000);
            QCOMPARE(dialogs, 0);
            // The refusal must come before any work: no report is being prepared and none has been
            // shown.
            QVERIFY(!GetPrintReportGeneralStatistic()->Preparing());
            QVERIFY(platform.Previews.isEmpty());
            return;
        }
        if (button.endsWith(u"_Print")) {
            // The report is prepared in the background, so the test waits for its preview and then
            // for the end of the preparation, before the form is destroyed.
            QTRY_COMPARE_WITH_TIMEOUT(platform.Previews.size(), 1, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(!GetPrintReportGeneralStatistic()->Preparing(), 30000);
        } else {
            QCOMPARE(dialogs, 1);
        }
        QVERIFY(warning.isEmpty());
    }

    // What was saved comes back as it was shown, on both sides; a deletion
    // answered No keeps everything, Yes empties the collection.
    void saveResetOpenGivesTheSameSummary()
    {
        writeAttack();
        TMainForm form;
        form.SetStartDispatch(&dispatch);
        QVERIFY(form.Initialize());
        TTLXCurrStatisticBox &curr = *form.CurrGameStatisticBox();
        // Done before the demo values are filled in, so that they count for red and yellow.
        assignTeams(curr);
        form.Button1Click();
        form.RefreshCurrGameStatistik(false);
        // Player 1's shots as the store holds them (the demo values).
        const QString shots = [&curr] {
            // The lock lives only inside this lambda, which is called at once, so it is released
            // before the next refresh needs the store.
            TStatisticPlayersReadLocker lock(curr);
            return QString::number(curr.GetPlayerStatisticParam(1, pspVistrelovNumber).AsInteger());
        }();
        // After a reset the cell must read "0". That proves something only if the value was
        // different before.
        QVERIFY(shots != "0");
        const QString shown = summaryText(form, true);
        QVERIFY2(shown.contains(QStringLiteral("bar КОМАНДА КРАСНЫХ")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("tile 0 -")), qPrintable(shown));

        // Captured by reference below, so assigning it changes what the next file dialog returns.
        QString chosen;
        QStringList asked;
        form.OnChooseStatisticFile = [&](bool ASave, const QString &AFilter, const QString &AExt) {
            asked << QStringLiteral("%1 %2 %3").arg(ASave ? "save" : "open", AFilter, AExt);
            return chosen;
        };
        chosen = dir() + QStringLiteral("game.sts");
        press(form.btnCurrGameStatistic_Save);
        QVERIFY(QFile::exists(chosen));
        // The views follow a reset and an opened file at once, not after
        // their refresh period (no event loop runs in between).
        TTLXStatisticBoxView *currView = form.CurrGameStatisticView();
        form.RefreshCurrGameStatistik(true);
        // If the reset had changed nothing, the comparison after opening the file would hold
        // without the file being read.
        QVERIFY(summaryText(form, true) != shown);
        QCOMPARE(currView->CellText(1, ColVistrelov), QString("0"));
        press(form.btnCurrGameStatistic_Open);
        QCOMPARE(summaryText(form, true), shown);
        QCOMPARE(currView->CellText(1, ColVistrelov), shots);
        // Opening pauses the calculation; it has to run again afterwards, or later results would
        // not reach the store.
        QVERIFY(!curr.ThreadStatisticCalc()->Paused());

        TTLXAllStatisticBox &all = *form.AllGameStatisticBox();
        // Adds the current game to the still empty collection once, so player 1 has the same
        // number of shots in both.
        curr.IncrementPlayerStatistic(all);
        form.RefreshAllGameStatistik(false);
        TTLXStatisticBoxView *allView = form.AllGameStatisticView();
        QCOMPARE(allView->CellText(1, ColVistrelov), shots);
        const QString allShown = summaryText(form, false);
        QVERIFY2(allShown.contains(QStringLiteral("bar КОМАНДА ЖЕЛТЫХ")), qPrintable(allShown));
        chosen = dir() + QStringLiteral("games.allsts");
        press(form.btnAllGameStatistic_Save);
        // The dialog runs inside the press, so the answer is set up first and the result can be
        // checked on the next line.
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [](QWidget *w) { answerDialog(w, QStringLiteral("No")); });
        press(form.btnStatisticAllDelete);
        QCOMPARE(summaryText(form, false), allShown);
        QString question;
        AnswerNextWindow(QStringLiteral("MessageDlgEx"),
                         [&question](QWidget *w) { question = answerDialog(w, QStringLiteral("Yes")); });
        press(form.btnStatisticAllDelete);
        QCOMPARE(question, QStringLiteral("Вы действительно хотите очистить статистику?"));
        QVERIFY(!all.IsUsedPlayerInStatistic(1));
        // The collection's summary has no headers, so text that begins with the first tile means
        // that no bars are left.
        QVERIFY(summaryText(form, false).startsWith(QStringLiteral("tile 0 -")));
        QCOMPARE(allView->CellText(1, ColVistrelov), QString("0"));
        // chosen still names the file saved before the deletion, so it brings the deleted
        // collection back.
        press(form.btnAllGameStatistic_Open);
        QCOMPARE(summaryText(form, false), allShown);
        QCOMPARE(allView->CellText(1, ColVistrelov), shots);
        QVERIFY(!all.ThreadStatisticCalc()->Paused());
        // Four questions, each with the file type of its own side. Deleting asked for no file.
        QCOMPARE(asked, (QStringList{"save Statistic file (*.sts) sts", "open Statistic file (*.sts) sts",
                                     "save Statistic file (*.allsts) allsts",
                                     "open Statistic file (*.allsts) allsts"}));
    }

    // A save or open that fails is shown, and the calculation runs again; a
    // file that does not load leaves the store as it was.
    void failedSaveOrOpenIsShown_data()
    {
        // Each row names the button, a file relative to the home folder and the start of the
        // expected message. Saves fail because the folder "missing" is not there, opens because of
        // what the file holds or because it is absent.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("current save") << "btnCurrGameStatistic_Save" << "missing/game.sts"
                                      << "Error save statistic";
        QTest::newRow("all save") << "btnAllGameStatistic_Save" << "missing/games.allsts" << "Error save statistic";
        QTest::newRow("current open, not statistics") << "btnCurrGameStatistic_Open" << "garbage.sts"
                                                      << "Это не файл статистики";
        QTest::newRow("all open, not statistics") << "btnAllGameStatistic_Open" << "garbage.allsts"
                                                  << "Это не файл статистики";
        QTest::newRow("current open, cut short") << "btnCurrGameStatistic_Open" << "cut.sts"
                                                 << "Файл статистики повреждён";
        QTest::newRow("all open, cut short") << "btnAllGameStatistic_Open" << "cut.allsts"
                                             << "Файл статистики повреждён";
        QTest::newRow("all open, gone") << "btnAllGameStatistic_Open" << "gone.allsts" << "Файл не найден";
    }
    void failedSaveOrOpenIsShown()
    {
        QFETCH(QString, button);
        QFETCH(QString, file);
        QFETCH(QString, message);
        writeFile(QStringLiteral("garbage.sts"), "not a statistic file");
        writeFile(QStringLiteral("garbage.allsts"), "not a statistic file");
        TMainForm form;
        QVERIFY(form.Initialize());
        // The evening so far, in both stores.
        TTLXCurrStatisticBox &curr = *form.CurrGameStatisticBox();
        TTLXAllStatisticBox &all = *form.AllGameStatisticBox();
        form.Button1Click();
        // One addition to an empty collection gives both stores equal counts, so a single number
        // serves to check both later.
        curr.IncrementPlayerStatistic(all);
        {
            QByteArray whole;
            QBuffer buffer(&whole);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(curr.SaveAllToStream(buffer));
            // Keeps the first half of a real save: the beginning is genuine and the data ends too
            // early, which sets this case apart from the garbage files. Both cut files come from
            // the current game's store.
            writeFile(QStringLiteral("cut.sts"), whole.left(whole.size() / 2));
            writeFile(QStringLiteral("cut.allsts"), whole.left(whole.size() / 2));
        }
        // Reads one number of player 10, the last of the ten, under a lock that ends with the
        // call.
        const auto frags = [](TTLXStatisticBox &ABox) {
            TStatisticPlayersLocker lock(ABox);
            return ABox.GetPlayerStatisticParam(10, pspFragov).AsInteger();
        };
        const int before = frags(curr);
        // Zero would make the final comparison worthless, because an emptied store would pass it
        // too.
        QVERIFY(before > 0);
        QCOMPARE(frags(all), before);
        const QString path = dir() + file;
        form.OnChooseStatisticFile = [path](bool, const QString &, const QString &) { return path; };
        QString shown;
        AnswerNextWindow(QStringLiteral("MessageDlgEx"),
                         [&shown](QWidget *w) { shown = answerDialog(w, QStringLiteral("OK")); });
        press(form.findChild<TSpriteButton *>(button));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        // The message must also name the file, written with the platform's own separators.
        QVERIFY2(shown.startsWith(message) && shown.contains(QDir::toNativeSeparators(path)), qPrintable(shown));
        // A failure leaves the command by another way than success, and the calculation must be
        // running again on that way too, in both stores.
        QVERIFY(!form.CurrGameStatisticBox()->ThreadStatisticCalc()->Paused());
        QVERIFY(!form.AllGameStatisticBox()->ThreadStatisticCalc()->Paused());
        // The failed save must not create the folder it was missing.
        QVERIFY(!QFile::exists(dir() + QStringLiteral("missing")));
        QCOMPARE(frags(curr), before);
        QCOMPARE(frags(all), before);
        QVERIFY(curr.IsUsedPlayerInStatistic(10));
        QVERIFY(all.IsUsedPlayerInStatistic(10));
    }

    void exportMenusFollowTheInstalledPrograms_data()
    {
        QTest::addColumn<bool>("office");
        QTest::newRow("office suite") << true;
        QTest::newRow("no office suite") << false;
    }
    void exportMenusFollowTheInstalledPrograms()
    {
        QFETCH(bool, office);
        // The first function offers no office program at all; the second reports the state the
        // menus go by. A default state counts as a usable suite.
        SetOOCalcFactory([] { return std::unique_ptr<IOOCalc>(); }, [office] {
            return office ? TOfficeSuiteState() : TOfficeSuiteState{ospNoWindows, QStringLiteral("a -nogui build")};
        });
        TMainForm form;
        QVERIFY(form.Initialize());
        // Calls the handlers directly, so the items are brought up to date without a menu opening
        // and waiting for input.
        form.PmenuExportToExcelPopup();
        form.PmenuExportToExcelAllStatPopup();
        // The Excel items do not depend on the office suite and stay enabled in both rows.
        QVERIFY(form.mitmExcel->isEnabled());
        QVERIFY(form.miExportAllStatToExcel->isEnabled());
        QCOMPARE(form.mitmOpenOffice->isEnabled(), office);
        QCOMPARE(form.miExportAllStatToOpenOffice->isEnabled(), office);
        // A disabled item's tip says why; an enabled one has only its name.
        const QString why = QStringLiteral("Установленный LibreOffice не может показывать документы (сборка без "
                                           "окон): установите пакет libreoffice-calc");
        for (QAction *item : {form.mitmOpenOffice, form.miExportAllStatToOpenOffice}) {
            QCOMPARE(item->toolTip(), office ? QStringLiteral("OpenOffice") : why);
            QCOMPARE(item->statusTip(), office ? QString() : why);
        }
        // A QMenu does not show its items' tips unless told to, so without this the reason for a
        // disabled item would stay hidden.
        QVERIFY(form.pmenuExportToExcel->toolTipsVisible());
        QVERIFY(form.pmenuExportToExcelAllStat->toolTipsVisible());
    }

    void excelItemWritesTheSideTable()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        form.show();
        form.Button1Click();
        const QString file = dir() + QStringLiteral("export.xlsx");
        QString suggested;
        // Notes the name the view proposes but returns another one, so the test knows where the
        // file will be.
        form.CurrGameStatisticView()->OnChooseExportFile = [&](const QString &AName) {
            suggested = AName;
            return file;
        };
        // Reports success without opening anything, so no outside program starts.
        form.CurrGameStatisticView()->OnOpenExportedFile = [](const QUrl &) { return true; };
        form.mitmExcel->trigger();
        QVERIFY(QFile(file).size() > 0);
        // Named after the players' tab and today.
        QVERIFY2(QFileInfo(suggested).fileName().startsWith(QStringLiteral("Игроки ")), qPrintable(suggested));
    }

    void rankChoice_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("description");
        // Each row pairs a radio button with the rank type to be stored and the description to be
        // shown.
        QTest::newRow("value") << "rbValueType" << int(rctValue)
                               << "* Игрок получивший самое ценное достижение, больше не принимает участие в розыграше";
        QTest::newRow("sport") << "rbSportType" << int(rctSport)
                               << "* Один игрок может получить неограниченное количество достижений";
    }
    void rankChoice()
    {
        QFETCH(QString, radio);
        QFETCH(int, rank);
        QFETCH(QString, description);
        TMainForm form;
        QVERIFY(form.Initialize());
        // Set from the profile at start: sport.
        QVERIFY(form.rbSportType->isChecked());
        // Stores the opposite choice first, so the expected value can come only from the click. In
        // the "sport" row the button is already checked, so the click itself has to store the
        // value, not just a change of the button.
        GetProfileSettingManager()->SetCalculationRankType(rank == rctSport ? rctValue : rctSport);
        form.findChild<QRadioButton *>(radio)->click();
        QCOMPARE(int(GetProfileSettingManager()->CalculationRankType()), rank);
        QCOMPARE(form.lblDescriptionRankAppropriation->text(), description);
        // The language's description follows the choice.
        form.show();
        QCOMPARE(form.lblDescriptionRankAppropriation->text(), description);
    }

    // The statistics page as the operator sees it (pictures on demand).
    void screenshots()
    {
        writeAttack();
        TMainForm form;
        form.SetStartDispatch(&dispatch);
        QVERIFY(form.Initialize());
        // A fixed size, so that pictures of different runs can be laid side by side.
        form.resize(1400, 860);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        assignTeams(*form.CurrGameStatisticBox());
        form.Button1Click();
        form.RefreshCurrGameStatistik(false);
        press(form.btnLeftPanel_Statistic);
        QCOMPARE(form.pgcGeneralCenterControl->currentWidget(), form.tbsStatistic);
        // Gives the page time to be drawn before the picture is taken; the same goes for the wait
        // after the tab change.
        QTest::qWait(200);
        SaveShot(&form, QStringLiteral("statistic_players.png"));
        form.pgctrlCurrGameStatistic->setCurrentWidget(form.AdvTabCurrStatisticAll);
        QTest::qWait(200);
        SaveShot(&form, QStringLiteral("statistic_achievements.png"));
        // Two bars, one for each team assignTeams() hands out. Without a screenshot folder the
        // test still checks this and the page change.
        QCOMPARE(form.CurrGameStatisticSeries()->count(), 2);
    }
};

QTEST_MAIN(TestMainFormStatistic)
#include "test_main_form_statistic.moc"
