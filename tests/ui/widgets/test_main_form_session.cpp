// The main window runs its games through the session core: simulated kits
// on 127.0.0.1, the games page's buttons pressed as a screen reader would,
// and the two ways out of a running game (the close answered Yes, the end
// of the desktop session).

#include "tools/loopback_fleet.h"
#include "devsim/simulator.h"
#include "devsim/sim_device.h"
#include "devsim/tvout_client.h"
#include "game/additional_device_params.h"
#include "game/condition_end_game.h"
#include "game/control_statistic_box.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"
#include "protocol/tvout_manager.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/modal_answer.h"
#include "foundation/widgets/sprite_btn.h"
#include "protocol/manager_proto_server.h"
#include "reports/report_engine.h"
#include "reports/report_general_statistic.h"
#include "reports/report_platform.h"
#include "game/widgets/control_statistic_box.h"
#include "foundation/widgets/virtual_string_tree.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"
#include "ui/widgets/player_table_control.h"

#include <QAccessible>
#include <QMenu>
#include "game/widgets/frm_tager_panels.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QtTest>

#include <csignal>

using namespace tlx;
using tlx::testing::ServeOnLoopback;
using tlx::testing::SetLoopbackFleet;
using tlx::testing::AnswerNextWindow;

namespace {

// Takes the place of the window's own dispatch: it reports the devices online at once and only
// counts the starts, so no start message goes out through it. The window is given a plain pointer,
// and cleanup therefore drops the window while this object still exists.
class TRecordingDispatch : public IStartDispatch
{
public:
    bool Proverka_online() override { return true; }
    void Start_game_sc_ex(TTLXTypeStartGame) override { ++Starts; }
    // The object lives through all tests of the class, so init sets this back to 0.
    int Starts = 0;
};

// Goes through the button's accessibility interface, so a button that offers no press action fails
// here. The failed check returns from this helper only, not from the test that called it.
void press(TSpriteButton *AButton)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(AButton);
    QVERIFY(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// The general report's pages as they would be previewed.
class TPagesPlatform : public IReportPlatform
{
public:
    // Keeps the pages themselves and not just their number, because the time test renders them to
    // a PDF afterwards. Pages stays empty until a preview comes, which is what that test polls.
    void ShowPreview(const TPreparedReport &APages, const QString &) override { Pages = APages; }
    void ShowError(const QString &AText) override { Errors << AText; }
    void ShowPlainMessage(const QString &AText) override { Errors << AText; }
    TPreparedReport Pages;
    QStringList Errors;
};

// A player's row in the table: the right button's menu, "Изменить имя
// игрока", the name typed and confirmed.
void renameInRoster(TTLXPlayerTableControl *ATable, int AID, const QString &AName)
{
    TTLXPlayerTable *table = ATable->PlayerTable();
    TTLXVirtualStringTree *tree = table->TreeList();
    PVirtualNode node = tree->GetFirstChild(nullptr);
    // The closing bracket is part of the prefix, so looking for "[1]" does not stop at "[10]".
    // When no row matches, the walk ends on a null node and the check below fails.
    while (node && !tree->Text(node, 0).startsWith(QStringLiteral("[%1]").arg(AID)))
        node = tree->GetNextSibling(node);
    QVERIFY(node);
    // Focused before the click, and read again through FocusedNode() at the end, so the final
    // check looks at the renamed row.
    tree->SetFocusedNode(node);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->GetDisplayRect(node, 0).center());
    QMenu *menu = table->ChangePopupMenu();
    QVERIFY(menu);
    QAction *rename = nullptr;
    // The action is found by its visible text, so a changed caption makes the test fail here.
    for (QAction *a : menu->actions())
        if (a->text() == u"Изменить имя игрока")
            rename = a;
    QVERIFY(rename);
    // The action is triggered directly further down, so the open menu is no longer needed and is
    // put away before the name dialog appears.
    menu->hide();
    // Prepared before the trigger, because the dialog opens during it. The name is captured by
    // value and does not depend on this function's argument staying alive.
    AnswerNextWindow(QStringLiteral("InputQueryEx"), [AName](QWidget *AForm) {
        AForm->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(AName);
        AForm->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    });
    rename->trigger();
    // The row keeps its number in front of the new name: for kit 1 and "Алиса" the text is "[1]
    // Алиса".
    QCOMPARE(tree->Text(tree->FocusedNode(), 0), QStringLiteral("[%1] ").arg(AID) + AName);
}

} // namespace

// Window and simulator are held by pointer, because cleanup has to destroy them in a fixed order
// and before the home folder is ended. Most tests begin with startGame; those that need a saved
// scenario or their own dispatch build the window themselves.
class TestMainFormSession : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TSimulator> sim;
    TRecordingDispatch dispatch;

    // A window on chosen ports of 127.0.0.1 with kits 1..4 connected, kits
    // 1 and 2 on the rosters and a game running.
    void startGame()
    {
        // Fetched before the window is made, since both the window's start callback and the fleet
        // settings need it.
        TManagerProtoServer *server = ServeOnLoopback();
        form = std::make_unique<TMainForm>();
        form->SetStartDispatch(&dispatch);
        // The start is handed over as a callback instead of being called here. It captures the
        // server pointer by value, so it stays usable after this function returns, and the server
        // must outlive the window.
        form->SetDeviceServerStart([server] { server->Start(); }, 0);
        QVERIFY(form->Initialize());
        TSimFleetConfig config;
        config.Kits = {1, 2, 3, 4};
        // The fleet is matched to the server's loopback setup before the simulator is built from
        // the config.
        SetLoopbackFleet(config, *server);
        sim = std::make_unique<TSimulator>(config);
        sim->Start();
        // All four kits must be connected before the game starts, or a later check for a message
        // to one of them could fail for want of a connection.
        QTRY_COMPARE_WITH_TIMEOUT(sim->ConnectedCount(), 4, 10000);
        TTLXPlayerTableControlManager *rosters = form->PlayerTableControlManager();
        QVERIFY(rosters->PlayerTableControlCount() >= 1);
        rosters->AddPlayerToTable(0, 1);
        // Uses the last table, whatever the number of tables. With one table both kits land in
        // table 0; with two, kit 1 is in table 0 and kit 2 in table 1.
        rosters->AddPlayerToTable(rosters->PlayerTableControlCount() - 1, 2);
        press(form->BtnStartGameWithSetting);
        QCOMPARE(form->Core()->State(), TGameState::Running);
        // The recording dispatch was asked exactly once. It sends nothing, so the kits of this
        // setup are not started by it.
        QCOMPARE(dispatch.Starts, 1);
        QCOMPARE(form->GameID(), 12346u);
        QVERIFY(form->ActiveTimerGame());
    }

    // Covers kits 3 and 4 too, which startGame connects but puts on no roster. It needs a
    // simulator with kits 1 to 4, and waits up to five seconds for each, as messages arrive while
    // the event loop runs.
    void everyKitGetsItsStop()
    {
        for (int id = 1; id <= 4; ++id) {
            TSimDevice *kit = sim->Find(TSimKind::Kit, id);
            QVERIFY(kit);
            QTRY_VERIFY_WITH_TIMEOUT(kit->Received(4) >= 1, 5000); // StopGame
        }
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
        dispatch.Starts = 0;
    }
    void cleanup()
    {
        // The simulated devices go first, then the window, and the server last, because the
        // window's start callback holds a pointer to it. This also runs after a test that failed
        // halfway, where either pointer may still be null.
        sim.reset();
        form.reset();
        FreeManagerProtoServer();
        home.End();
    }

    void closingInAGameAnsweredYesStopsEveryKit()
    {
        startGame();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Prepared before close(), which brings up the question and has to find the answer
        // waiting.
        AnswerNextWindow(QStringLiteral("MessageDlgEx"),
                         [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("Yes"))->click(); });
        form->close();
        QVERIFY(form->IsClosed());
        QCOMPARE(form->Core()->State(), TGameState::Idle);
        everyKitGetsItsStop();
        // The entry at index 1 is compared. If the list is shorter, value() gives an empty string
        // and the comparison fails without an index error.
        QCOMPARE(tlx::testing::EventTexts(form->GameEventList()).value(1), QStringLiteral("Игра остановлена"));
    }

    void closingAnsweredNoKeepsTheGame()
    {
        startGame();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        AnswerNextWindow(QStringLiteral("MessageDlgEx"),
                         [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("No"))->click(); });
        form->close();
        // With No the window, the game state and the game timer must all be as before; any one of
        // them changed would mean the close had already begun to end the game.
        QVERIFY(!form->IsClosed());
        QCOMPARE(form->Core()->State(), TGameState::Running);
        QVERIFY(form->ActiveTimerGame());
    }

    // Both signals must lead to the same orderly close, so they share one test body.
    void endOfTheDesktopSessionClosesWithoutTheQuestion_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void endOfTheDesktopSessionClosesWithoutTheQuestion()
    {
        QFETCH(int, signalNumber);
        startGame();
        // Set up before the signal is raised, so the close cannot be missed. No answer is prepared
        // in this test, so nothing would press a button if the question came up.
        QSignalSpy closed(form.get(), &TMainForm::Closed);
        ::raise(signalNumber);
        // The wait runs the event loop, in which the window gets to close. The count must be
        // exactly 1, so a second Closed would fail too.
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
        QVERIFY(form->IsClosed());
        QCOMPARE(form->Core()->State(), TGameState::Idle);
        // The all-games statistics must have been written to the home folder by the time the
        // window reports itself closed.
        QVERIFY(QFile::exists(home.Path() + QStringLiteral("/AllStatisticGames.asg")));
        everyKitGetsItsStop();
    }

    // A game that a condition ends leaves the operator on the games page,
    // its button off and the statistics button on, as the other ends do.
    void aGameEndedByAConditionShowsTheGamesPage()
    {
        // One team only, and "one team left" as the only end: met at the
        // first statistics tick of the game.
        {
            // Lives in its own block, so the scenario is on disk and the object gone before the
            // window is made and lists the folder.
            TScenariy attack(TScenariyManager::PrepareScenaroyFileName(QStringLiteral("Attack")));
            attack.SetScenariyName(QStringLiteral("Attack"));
            // Ten minutes is far beyond the 15 seconds waited below, so the game cannot pass this
            // test by running out of time.
            attack.SetScenariyTime(10);
            attack.SetCommandActive(CtRed, true);
            TConditionEndGameList &conditions = attack.ConditionEndGameList();
            // Every condition is switched off first, so that the one enabled next is the only one
            // that can end the game, whatever the defaults are.
            for (int i = 0; i < conditions.ConditionsCount(); ++i)
                conditions.GetConditionsByIndex(i)->SetEnabled(false);
            conditions.GetConditionsByName(cegOneCommand)->SetEnabled(true);
            QDir().mkpath(TScenariyManager::GetScenariyDirectoryPath());
            QVERIFY(attack.SaveScenariy(nullptr));
        }
        // The window's own dispatch starts the kits: their reports put the
        // players in the game.
        TManagerProtoServer *server = ServeOnLoopback();
        form = std::make_unique<TMainForm>();
        // No SetStartDispatch here, unlike in startGame: with the recording dispatch the kits
        // would get no start and would not report themselves into the game.
        form->SetDeviceServerStart([server] { server->Start(); }, 0);
        QVERIFY(form->Initialize());
        TSimFleetConfig config;
        config.Kits = {1, 2};
        SetLoopbackFleet(config, *server);
        sim = std::make_unique<TSimulator>(config);
        sim->Start();
        QTRY_COMPARE_WITH_TIMEOUT(sim->ConnectedCount(), 2, 10000);
        TTLXPlayerTableControlManager *rosters = form->PlayerTableControlManager();
        // The scenario has only red active, which gives a single table, and both kits go into it.
        QCOMPARE(rosters->PlayerTableControlCount(), 1);
        rosters->AddPlayerToTable(0, 1);
        rosters->AddPlayerToTable(0, 2);
        press(form->BtnStartGameWithSetting);
        QCOMPARE(form->Core()->State(), TGameState::Running);
        // Checked at the start as well, so the page seen after the end is known to be a change and
        // not the page that was open all along.
        QCOMPARE(form->pgcGeneralCenterControl->currentWidget(), form->tbsScenariyGames);
        QTRY_COMPARE_WITH_TIMEOUT(form->Core()->State(), TGameState::Idle, 15000);
        QCOMPARE(form->pgcGeneralCenterControl->currentWidget(), form->tbsGames);
        QVERIFY(!form->btnLeftPanel_Games->isEnabled());
        QVERIFY(form->btnLeftPanel_Statistic->isEnabled());
        QVERIFY(form->btnLeftPanel_ScenariyGames->isEnabled());
        QVERIFY(form->Label170->text().contains(QStringLiteral("Attack")));
    }

    // Every kit menu command reaches its kit; the camera button reaches the
    // TV client.
    void kitMenuCommandsReachTheKit_data()
    {
        // A row holds the state given to the kit's panel, the object name of the menu action, and
        // the number of the message the kit must receive.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("cmd");
        QTest::newRow("pause") << int(AsInGame) << "miPauseOn" << 10;
        // The state goes with the command: resume is tried on a paused kit, pause on one in the
        // game. An action that is disabled in its row's state fails the test before it is
        // triggered.
        QTest::newRow("resume") << int(AsInPause) << "miPauseOff" << 3;
        QTest::newRow("kill") << int(AsInGame) << "miDeactivePlayer" << 11;
        QTest::newRow("respawn") << int(AsNoGame) << "miActivatePlayer" << 5;
        QTest::newRow("radiation") << int(AsInGame) << "miRadiationGive" << 7;
        QTest::newRow("first-aid kit") << int(AsInGame) << "miAnomalijaGive" << 9;
        QTest::newRow("double lives") << int(AsInGame) << "miTwoLifeGive" << 8;
    }
    void kitMenuCommandsReachTheKit()
    {
        QFETCH(int, state);
        QFETCH(QString, item);
        QFETCH(int, cmd);
        startGame();
        TSimDevice *kit = sim->Find(TSimKind::Kit, 1);
        QVERIFY(kit);
        // What the start sent lands first.
        QTest::qWait(500);
        // The start may already have sent messages of the same number, so the test compares with
        // the counts taken here and not with zero.
        const int before = kit->Received(uint32_t(cmd));
        const int other = sim->Find(TSimKind::Kit, 2)->Received(uint32_t(cmd));
        // Sets only what the panel shows. The simulated kit is not moved to that state, which lets
        // each row choose its state without playing a game up to it.
        form->TagerPanelGrid()->GetTagerPanel(1)->SetTagerState(TAdaptorState(state));
        // No real mouse click takes place, so the panel that the menu acts on is named by hand.
        form->Right_mouse_panel_id = 1;
        // Opening the menu rebuilds it.
        const QString shots = qEnvironmentVariable("TLX_SCREENSHOT_DIR");
        // Runs only when the variable names a folder, and for one row only, so a normal run opens
        // no menu and the picture is taken once. The short wait lets the menu be painted.
        if (!shots.isEmpty() && item == u"miPauseOn") {
            form->GeneralPlayersPopupMenu()->popup(QPoint(200, 200));
            QTest::qWait(100);
            form->GeneralPlayersPopupMenu()->grab().save(shots + QStringLiteral("/pages_kit_menu_in_game.png"));
            form->GeneralPlayersPopupMenu()->hide();
        }
        // Comes after the state and the panel number are set, and before the actions are searched,
        // so that the search sees the rebuilt menu and not the earlier one.
        form->GeneralPlayersPopupMenuPopup();
        QAction *action = nullptr;
        for (QAction *a : form->GeneralPlayersPopupMenu()->actions())
            if (a->objectName() == item)
                action = a;
        // The enabled state is checked because trigger() on a disabled action does nothing, and
        // the failure would then show up only as a timeout.
        QVERIFY(action && action->isEnabled());
        action->trigger();
        // A kit that answers the resume with its state may get the start
        // again from the window's device events: at least one arrives.
        QTRY_VERIFY_WITH_TIMEOUT(kit->Received(uint32_t(cmd)) >= before + 1, 5000);
        // Only the pressed panel's kit.
        QTest::qWait(100);
        // Kit 2 is connected and on a roster as well, so an unchanged count shows that the command
        // was not sent to the whole game.
        QCOMPARE(sim->Find(TSimKind::Kit, 2)->Received(uint32_t(cmd)), other);
    }

    void cameraButtonSwitchesTheTVView()
    {
        const QHostAddress local(QHostAddress::LocalHost);
        form = std::make_unique<TMainForm>();
        QVERIFY(form->Initialize());
        form->TVOUTServer()->Listener().SetAddress(local);
        // Port 0 lets the system choose, and the real number can be read from the listener only
        // after Start().
        form->TVOUTServer()->SetServerPort(0);
        form->TVOUTServer()->Start();
        QStringList tv;
        TTvOutClient client({78, "devsim TV", 1, 0, 0}, 1000);
        // The callback writes into tv by reference. The list is declared before the client and is
        // therefore destroyed after it.
        client.OnLine = [&tv](const QString &ALine) { tv << ALine; };
        client.Connect(local, form->TVOUTServer()->Listener().Port());
        QTRY_VERIFY(form->TVOUTServer()->ClientBySerialNumber(78));
        // Drops what the client received while connecting, so the lines counted below come from
        // the two presses.
        tv.clear();
        press(form->btnCameraChange);
        // The first line has to arrive before the second press, which keeps the two switches apart
        // and in order.
        QTRY_VERIFY(!tv.filter(QStringLiteral("TVOutStatisticView")).isEmpty());
        press(form->btnCameraChange);
        QTRY_COMPARE(tv.filter(QStringLiteral("TVOutStatisticView")).size(), 2);
        const QStringList views = tv.filter(QStringLiteral("TVOutStatisticView"));
        // The first press selects view 2 and the second leaves it. The second is checked only for
        // not being 2, because a field at its default value is left out of the text.
        QVERIFY2(views.first().contains(QStringLiteral("\"statistic_view\":2")), qPrintable(views.join(u'\n')));
        QVERIFY2(!views.last().contains(QStringLiteral("\"statistic_view\":2")), qPrintable(views.join(u'\n')));
    }

    // Plays one whole game with the window's own dispatch: save a scenario, connect kits, station
    // and TV client, rename players, let the time run out, then look for the result and the names
    // in the statistics, the TV output and the printed report. Each stage uses what the one before
    // it left behind.
    void aGameEndsByTimeWithTheStationsCup()
    {
        // A one-minute scenario with game station 1; a game second of 50 ms.
        {
            TScenariy attack(TScenariyManager::PrepareScenaroyFileName(QStringLiteral("Attack")));
            attack.SetScenariyName(QStringLiteral("Attack"));
            attack.SetScenariyTime(1);
            attack.SetCommandActive(CtRed, true);
            attack.SetCommandActive(CtBlue, true);
            // Two overloads are needed: the first turns game stations on for the scenario, the
            // second turns on station 1.
            attack.SetScenariyQVActive(true);
            attack.SetScenariyQVActive(1, true);
            QDir().mkpath(TScenariyManager::GetScenariyDirectoryPath());
            QVERIFY(attack.SaveScenariy(nullptr));
        }

        const QHostAddress local(QHostAddress::LocalHost);
        TManagerProtoServer *server = ServeOnLoopback();
        form = std::make_unique<TMainForm>();
        // One minute is 60 game seconds, and 60 times 0.05 s is about 3 s of real time, well
        // inside the 15 s allowed for the end of the game.
        form->SetTimerSource(NewQtTimerSource(0.05));
        form->SetDeviceServerStart([server] { server->Start(); }, 0);
        QVERIFY(form->Initialize());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The TV output on a port the system picks (no race for a free one).
        form->TVOUTServer()->Listener().SetAddress(local);
        form->TVOUTServer()->SetServerPort(0);
        form->TVOUTServer()->Start();
        const uint16_t tvPort = form->TVOUTServer()->Listener().Port();
        QVERIFY(tvPort != 0);
        // Nothing in the test chooses a scenario, so this confirms that the saved one is current
        // before rosters and station come to depend on it.
        QCOMPARE(form->Core()->GetCurrentScenariy()->ScenariyName(), QStringLiteral("Attack"));

        QStringList tv;
        TTvOutClient client({77, "devsim TV", 1, 0, 0}, 1000);
        client.OnLine = [&tv](const QString &ALine) { tv << ALine; };
        client.Connect(local, tvPort);
        QTRY_VERIFY(form->TVOUTServer()->ClientBySerialNumber(77));

        TSimFleetConfig config;
        config.Kits = {1, 2, 3, 4};
        config.GameStations = {1};
        config.StationMode = int(qvmControlPointMode);
        // The second time, 40, is the largest, and blue is the team expected to have won the
        // station at the end.
        config.StationHoldTimes = {10, 40, 0, 0};
        SetLoopbackFleet(config, *server);
        sim = std::make_unique<TSimulator>(config);
        sim->Start();
        // Five connections: four kits and one station.
        QTRY_COMPARE_WITH_TIMEOUT(sim->ConnectedCount(), 5, 10000);
        // The dispatch starts only a station the window holds online.
        QTRY_VERIFY_WITH_TIMEOUT(form->ManagerQV()->GetQVAdaptor(1) && form->ManagerQV()->GetQVAdaptor(1)->Online(),
                                 10000);

        // Two players a team.
        TTLXPlayerTableControlManager *rosters = form->PlayerTableControlManager();
        // Red and blue are active, which gives two tables: kits 1 and 2 go into table 0, kits 3
        // and 4 into table 1.
        QCOMPARE(rosters->PlayerTableControlCount(), 2);
        for (int id : {1, 2})
            rosters->AddPlayerToTable(0, id);
        for (int id : {3, 4})
            rosters->AddPlayerToTable(1, id);
        // The game goes into the all-games statistics too. Kit 1 renamed
        // before the game, kit 3 during it.
        form->CbxAllStatisticCollection->setChecked(true);
        // Kit 1 sits in table 0, and further down kit 3 in table 1; the helper searches only the
        // table it is given.
        renameInRoster(rosters->PlayerTableControls(0), 1, QStringLiteral("Алиса"));
        // The braces belong to the pattern: the TV client must receive an entry holding just the
        // number and the new name.
        QTRY_VERIFY(tv.join(u'\n').contains(QStringLiteral(R"({"player_id":1,"player_name":"Алиса"})")));
        // Emptied right before the start, so the state and timer lines counted at the end all
        // belong to this game.
        tv.clear();
        press(form->BtnStartGameWithSetting);
        QCOMPARE(form->Core()->State(), TGameState::Running);
        renameInRoster(rosters->PlayerTableControls(1), 3, QStringLiteral("Борис"));
        QTRY_VERIFY(tv.join(u'\n').contains(QStringLiteral(R"({"player_id":3,"player_name":"Борис"})")));
        // The window's own dispatch starts every rostered kit with the game's
        // number, and the station.
        for (int id : {1, 2, 3, 4}) {
            TSimDevice *kit = sim->Find(TSimKind::Kit, id);
            QTRY_VERIFY_WITH_TIMEOUT(kit->Received(3) >= 1, 5000);  // StartGame
            // The cast gives null if the last message of this number is of another type, and the
            // next check catches that before the pointer is used.
            auto start = std::dynamic_pointer_cast<TStartGameMessage>(kit->LastReceived(3));
            QVERIFY(start);
            // Compared with the window's own number, so a kit started with a wrong or missing game
            // number is noticed.
            QCOMPARE(start->GetGameId(), form->GameID());
        }
        QCOMPARE(form->GameID(), 12346u);
        // The station answers its start: control-point mode, blue held it.
        QTRY_VERIFY_WITH_TIMEOUT(form->ManagerQV()->GetQVAdaptor(1)->TimeHoldSinceGameStart(), 5000);

        QTRY_COMPARE_WITH_TIMEOUT(form->Core()->State(), TGameState::Idle, 15000);
        QCOMPARE(tlx::testing::EventTexts(form->GameEventList()).value(1), QStringLiteral("Игра окончена"));
        everyKitGetsItsStop();
        // The station's hold times reach the result only through the statistics, so this is where
        // the cup shows: one win counted for blue.
        QCOMPARE(form->CurrGameStatisticBox()->GetCommandStatisticParam(CtBlue, cspKTKelmo_CountWinTeam).AsInteger(),
                 1);
        // The core can be idle before the client has read the last line, so the final state is
        // awaited before the lines are counted.
        QTRY_VERIFY(tv.join(u'\n').contains(QStringLiteral("\"current_state_game\":2")));
        const QStringList states = tv.filter(QStringLiteral("TVOutStateGame"));
        // Exactly two state lines: 4 at the start, 2 at the end. On failure the whole log is
        // printed, since the count alone says little.
        QVERIFY2(states.size() == 2, qPrintable(tv.join(u'\n')));
        QVERIFY(states.first().contains(QStringLiteral("\"current_state_game\":4")));
        // 60 .. 0, each second once; 0 is the field's default, sent empty.
        const QStringList timer = tv.filter(QStringLiteral("TVOutTimer"));
        // Counting from 60 down to 0 with both ends included gives 61 lines; a skipped or repeated
        // second changes the number.
        QCOMPARE(timer.size(), 61);
        QCOMPARE(timer.first(), QStringLiteral("recv TVOutTimer(3) {\"current_second\":60}"));
        QCOMPARE(timer.last(), QStringLiteral("recv TVOutTimer(3) {}"));

        // The new names in every result: both statistics tables, a TV client
        // that connects now, and the general report.
        QTRY_COMPARE(form->CurrGameStatisticView()->CellText(1, ColPlayerName), QStringLiteral("Алиса"));
        QTRY_COMPARE(form->CurrGameStatisticView()->CellText(3, ColPlayerName), QStringLiteral("Борис"));
        // The all-games table has these players because its checkbox was ticked before the start.
        // The tables are polled, as they may be refreshed a little after the game ends.
        QTRY_COMPARE(form->AllGameStatisticView()->CellText(1, ColPlayerName), QStringLiteral("Алиса"));
        QTRY_COMPARE(form->AllGameStatisticView()->CellText(3, ColPlayerName), QStringLiteral("Борис"));
        QStringList later;
        // Has its own serial number, 79, because client 77 is still connected. It took no part in
        // the game and can know the names only from what it is sent on connecting.
        TTvOutClient second({79, "devsim TV", 1, 0, 0}, 1000);
        second.OnLine = [&later](const QString &ALine) { later << ALine; };
        second.Connect(local, tvPort);
        // Without the outer braces this time, so the pair is also found inside an entry that
        // carries further fields.
        QTRY_VERIFY(later.join(u'\n').contains(QStringLiteral(R"("player_id":3,"player_name":"Борис")")));
        QVERIFY(later.join(u'\n').contains(QStringLiteral(R"("player_id":1,"player_name":"Алиса")")));

        QDir().mkpath(home.Path() + QStringLiteral("/Reports"));
        QVERIFY(QFile::copy(QStringLiteral(TLX_SOURCE_DIR "/resources/Reports/ReportGeneralStatistic.fr3"),
                            home.Path() + QStringLiteral("/Reports/ReportGeneralStatistic.fr3")));
        TPagesPlatform platform;
        SetReportPlatform(&platform);
        // Declared after the platform, so it runs first and takes the pointer away before the
        // platform is destroyed. It also covers the early returns of failed checks and of the skip
        // below.
        const auto unset = qScopeGuard([] {
            SetReportPlatform(nullptr);
            FreePrintReportGeneralStatistic();
        });
        form->btnCurrGameStatistic_Print->Click();
        QTRY_VERIFY_WITH_TIMEOUT(!platform.Pages.isEmpty(), 30000);
        QVERIFY2(platform.Errors.isEmpty(), qPrintable(platform.Errors.join(u'\n')));
        // Everything up to here has been checked, but the skip marks the whole test as skipped
        // where the tool is absent.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString pdf = home.Path() + QStringLiteral("/report.pdf");
        // The pages are rendered and read back as text, so the names are looked for in what would
        // be printed and not in the data behind it.
        QVERIFY(RenderToPdf(platform.Pages, pdf));
        QProcess text;
        // The final "-" sends the text to standard output, and UTF-8 is asked for because the
        // names are Cyrillic and are decoded as UTF-8 below.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString report = QString::fromUtf8(text.readAllStandardOutput());
        // Letter case is ignored, so a report that prints names in capitals still matches.
        for (const QString &name : {QStringLiteral("Алиса"), QStringLiteral("Борис")})
            QVERIFY2(report.contains(name, Qt::CaseInsensitive), qPrintable(report));
        // The names that players 1 and 3 had before the renaming must not appear anywhere in the
        // report.
        for (const QString &old : {QStringLiteral("Игрок 1"), QStringLiteral("Игрок 3")})
            QVERIFY2(!report.contains(old, Qt::CaseInsensitive), qPrintable(report));
        // Player 2 was not renamed and must still appear under the default name. This shows that
        // such names can be found in the text, so their absence for players 1 and 3 means
        // something.
        QVERIFY2(report.contains(QStringLiteral("Игрок 2"), Qt::CaseInsensitive), qPrintable(report));
    }
};

QTEST_MAIN(TestMainFormSession)
#include "test_main_form_session.moc"
