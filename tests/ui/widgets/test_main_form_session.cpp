// The main window runs its games through the session core: simulated kits
// on 127.0.0.1, the games page's buttons pressed as a screen reader would,
// and the two ways out of a running game (the close answered Yes, the end
// of the desktop session).

#include "devsim/simulator.h"
#include "devsim/sim_device.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/modal_answer.h"
#include "foundation/widgets/sprite_btn.h"
#include "protocol/manager_proto_server.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"
#include "ui/widgets/player_table_control.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <csignal>

using namespace tlx;
using tlx::testing::AnswerNextWindow;

namespace {

class TRecordingDispatch : public IStartDispatch
{
public:
    bool Proverka_online() override { return true; }
    void Start_game_sc_ex(TTLXTypeStartGame) override { ++Starts; }
    int Starts = 0;
};

void press(TSpriteButton *AButton)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(AButton);
    QVERIFY(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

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
        const QHostAddress local(QHostAddress::LocalHost);
        TManagerProtoServer *server = GetManagerProtoServer();
        server->SetAddress(local);
        server->SetUDPDataPort(0);
        server->SetDiscoveryPort(0);
        server->SetTCPDataPort(0);
        form = std::make_unique<TMainForm>();
        form->SetStartDispatch(&dispatch);
        form->SetDeviceServerStart([server] { server->Start(); }, 0);
        QVERIFY(form->Initialize());
        TSimFleetConfig config;
        config.Kits = {1, 2, 3, 4};
        config.Server = local;
        config.UdpPort = server->UDPDataPort();
        config.TcpPort = server->TCPDataPort();
        config.Local = local;
        config.PingIntervalMs = 0;
        sim = std::make_unique<TSimulator>(config);
        sim->Start();
        QTRY_COMPARE_WITH_TIMEOUT(sim->ConnectedCount(), 4, 10000);
        TTLXPlayerTableControlManager *rosters = form->PlayerTableControlManager();
        QVERIFY(rosters->PlayerTableControlCount() >= 1);
        rosters->AddPlayerToTable(0, 1);
        rosters->AddPlayerToTable(rosters->PlayerTableControlCount() - 1, 2);
        press(form->BtnStartGameWithSetting);
        QCOMPARE(form->Core()->State(), TGameState::Running);
        QCOMPARE(dispatch.Starts, 1);
        QCOMPARE(form->GameID(), 12346u);
        QVERIFY(form->ActiveTimerGame());
    }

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
        AnswerNextWindow(QStringLiteral("MessageDlgEx"),
                         [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("Yes"))->click(); });
        form->close();
        QVERIFY(form->IsClosed());
        QCOMPARE(form->Core()->State(), TGameState::Idle);
        everyKitGetsItsStop();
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
        QVERIFY(!form->IsClosed());
        QCOMPARE(form->Core()->State(), TGameState::Running);
        QVERIFY(form->ActiveTimerGame());
    }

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
        QSignalSpy closed(form.get(), &TMainForm::Closed);
        ::raise(signalNumber);
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
        QVERIFY(form->IsClosed());
        QCOMPARE(form->Core()->State(), TGameState::Idle);
        QVERIFY(QFile::exists(home.Path() + QStringLiteral("/AllStatisticGames.asg")));
        everyKitGetsItsStop();
    }
};

QTEST_MAIN(TestMainFormSession)
#include "test_main_form_session.moc"
