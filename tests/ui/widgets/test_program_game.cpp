// A whole game through the real start-up: RunProgram with its hooks, the
// device server on chosen ports of 127.0.0.1, devsim processes as four kits,
// a game station in control-point mode and a TV-output application, the
// window on an X server of its own (Xvfb) clicked with QTest. A one-minute
// game on a short game second ends by time.

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/widgets/application.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/control_statistic_box.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"
#include "protocol/manager_proto_server.h"
#include "support_shell.h"
#include "ui/widgets/main_block.h"
#include "ui/widgets/main_form.h"
#include "ui/widgets/player_table_control.h"

#include <QStackedWidget>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tlx;

namespace {

QString DevsimPath() { return QStringLiteral(TLX_BINARY_DIR "/tools/devsim/devsim"); }

uint16_t FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

void ClickButton(QWidget *AButton)
{
    QTest::mouseClick(AButton, Qt::LeftButton, {}, AButton->rect().center());
}

} // namespace

class TestProgramGame : public QObject
{
    Q_OBJECT

private slots:
    void aGameEndsByTime()
    {
        if (!QFile::exists(DevsimPath()))
            QSKIP("devsim is not built");
        QTemporaryDir home;
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        SetExeDir(home.path());
        // A one-minute scenario of red and blue with game station 1.
        {
            QDir().mkpath(TScenariyManager::GetScenariyDirectoryPath());
            TScenariy attack(TScenariyManager::PrepareScenaroyFileName(QStringLiteral("Attack")));
            attack.SetScenariyName(QStringLiteral("Attack"));
            attack.SetScenariyTime(1);
            attack.SetCommandActive(CtRed, true);
            attack.SetCommandActive(CtBlue, true);
            attack.SetScenariyQVActive(true);
            attack.SetScenariyQVActive(1, true);
            QVERIFY(attack.SaveScenariy(nullptr));
        }
        // The 5 s countdown of the shipped sounds.
        QDir().mkpath(home.path() + QStringLiteral("/DefaultSounds"));
        QVERIFY(QFile::copy(QStringLiteral(TLX_SOURCE_DIR "/resources/DefaultSounds/otschet5sec.mp3"),
                            home.path() + QStringLiteral("/DefaultSounds/otschet5sec.mp3")));
        const uint16_t tvPort = FreePort();
        GetProfileSettingManager()->Settvout_auto_connect(true);
        GetProfileSettingManager()->Settvout_server_port(tvPort);
        QVERIFY(GetProfileSettingManager()->SaveSetting());
        FreeSettingManagers();

        QStringList devsimOut;
        QList<QProcess *> devsim;
        const auto startDevsim = [&](const QStringList &AArgs) {
            auto *p = new QProcess(this);
            p->setProcessChannelMode(QProcess::MergedChannels);
            connect(p, &QProcess::readyRead, p, [p, &devsimOut] {
                devsimOut += QString::fromUtf8(p->readAll()).split(u'\n', Qt::SkipEmptyParts);
            });
            p->start(DevsimPath(), AArgs);
            devsim << p;
            return p->waitForStarted(5000);
        };

        TMainForm *window = nullptr;
        bool driven = false;
        bool countdown = false;
        TProgramHooks hooks;
        hooks.OnMainFormCreated = [&](TMainForm *AForm) {
            window = AForm;
            TManagerProtoServer *server = GetManagerProtoServer();
            server->SetAddress(QHostAddress::LocalHost);
            server->SetUDPDataPort(0);
            server->SetDiscoveryPort(0);
            server->SetTCPDataPort(0);
            AForm->SetDeviceServerStart([server] { server->Start(); }, 0);
            AForm->SetTimerSource(NewQtTimerSource(0.05));
            // Runs inside the window's modal loop, once it is up.
            QTimer::singleShot(0, AForm, [&] {
                driven = true;
                TManagerProtoServer *s = GetManagerProtoServer();
                const QString udp = QString::number(s->UDPDataPort());
                const QString tcp = QString::number(s->TCPDataPort());
                QVERIFY(startDevsim({"--server", "127.0.0.1", "--udp-port", udp, "--tcp-port", tcp, "--kits", "1-4",
                                     "--game-stations", "1", "--station-holds", "0,40,0,0", "--ping", "0"}));
                QVERIFY(startDevsim({"--tvout", QString::number(tvPort), "--tvout-serial", "9"}));
                QTRY_COMPARE_WITH_TIMEOUT(s->AllClients().Count(), 5, 15000);
                QTRY_VERIFY_WITH_TIMEOUT(devsimOut.join(u'\n').contains(QStringLiteral("recv TVOutStatisticView")) ||
                                             window->TVOUTServer(),
                                         5000);

                // Two players a team, through the rosters.
                TTLXPlayerTableControlManager *rosters = window->PlayerTableControlManager();
                QCOMPARE(rosters->PlayerTableControlCount(), 2);
                rosters->AddPlayerToTable(0, 1);
                rosters->AddPlayerToTable(0, 2);
                rosters->AddPlayerToTable(1, 3);
                rosters->AddPlayerToTable(1, 4);

                window->pgcGeneralCenterControl->setCurrentWidget(window->BtnStartGameWithSetting->parentWidget()
                                                                       ->parentWidget());
                QTest::qWait(50);
                // A 5 s countdown when the sound output works (else none).
                countdown = window->CmbBeforeGamePauseMode->isEnabled();
                if (countdown)
                    window->CmbBeforeGamePauseMode->setCurrentIndex(1);
                ClickButton(window->BtnStartGameWithSetting);
                QVERIFY(window->IsGamePlay());
                QCOMPARE(window->GameID(), 12346u);
                QTRY_COMPARE_WITH_TIMEOUT(window->Core()->State(), TGameState::Running, 15000);
                QTest::qWait(1000);
                window->grab().save(QStringLiteral(TLX_BINARY_DIR "/program_game.png"));
                // Pause and resume: the game station answers each start with
                // its mode and hold times.
                ClickButton(window->SpriteButton9);
                QCOMPARE(window->Core()->State(), TGameState::Paused);
                ClickButton(window->SpriteButton9);
                QCOMPARE(window->Core()->State(), TGameState::Running);
                QTRY_VERIFY_WITH_TIMEOUT(window->ManagerQV()->GetQVAdaptor(1)->TimeHoldSinceGameStart(), 5000);
                QTRY_COMPARE_WITH_TIMEOUT(window->Core()->State(), TGameState::Idle, 20000);
                QCOMPARE(testing::EventTexts(window->GameEventList()).value(1), QStringLiteral("Игра окончена"));
                QCOMPARE(window->CurrGameStatisticBox()
                             ->GetCommandStatisticParam(CtBlue, cspKTKelmo_CountWinTeam)
                             .AsInteger(),
                         1);
                // The station's cup decides: the event list names blue.
                QVERIFY2(testing::EventTexts(window->GameEventList())
                             .contains(GetManagerLanguage()->ActiveLang()->Event_Text_POBEDA_COMMAND_BLUE),
                         qPrintable(testing::EventTexts(window->GameEventList()).join(u'\n')));
                QTest::qWait(500);
                window->EndSessionClose();
            });
        };
        const int rc = RunProgram(hooks);
        QVERIFY(driven);
        qInfo("countdown %s", countdown ? "played" : "left out: no sound output");
        QCOMPARE(rc, 0);

        for (QProcess *p : devsim) {
            p->terminate();
            QVERIFY(p->waitForFinished(5000));
        }
        const QString out = devsimOut.join(u'\n');
        for (int id = 1; id <= 4; ++id) {
            const QStringList summary = devsimOut.filter(QStringLiteral("kit %1 received:").arg(id));
            QVERIFY2(summary.size() == 1, qPrintable(out));
            QVERIFY2(summary.first().contains(QStringLiteral("StopGame(4)")), qPrintable(summary.first()));
            // The dispatch's start carries the game's number.
            QVERIFY2(out.contains(QStringLiteral("kit %1: recv StartGame(3) {\"silent\":false,\"game_id\":12346}").arg(id)),
                     qPrintable(out));
        }
        // The TV output saw the start, the timer and the stop.
        QVERIFY2(out.contains(QStringLiteral("recv TVOutStateGame(2) {\"current_state_game\":4}")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("recv TVOutTimer(3) {\"current_second\":30}")));
        QVERIFY(out.contains(QStringLiteral("recv TVOutStateGame(2) {\"current_state_game\":2}")));
    }
};

// The window gets an X server of its own when Xvfb is there.
int main(int argc, char *argv[])
{
    pid_t xvfb = -1;
    if (::access("/usr/bin/Xvfb", X_OK) == 0) {
        const int display = 50 + int(::getpid() % 200);
        const QByteArray name = ":" + QByteArray::number(display);
        xvfb = ::fork();
        if (xvfb == 0) {
            ::execl("/usr/bin/Xvfb", "Xvfb", name.constData(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(display);
        for (int i = 0; i < 100 && ::access(socket.constData(), F_OK) != 0; ++i)
            ::usleep(50000);
        if (::access(socket.constData(), F_OK) == 0) {
            qputenv("DISPLAY", name);
            qputenv("QT_QPA_PLATFORM", "xcb");
        }
    }
    int rc = 0;
    {
        TApplication app(argc, argv);
        TestProgramGame test;
        rc = QTest::qExec(&test, argc, argv);
    }
    if (xvfb > 0) {
        ::kill(xvfb, SIGTERM);
        ::waitpid(xvfb, nullptr, 0);
    }
    return rc;
}

#include "test_program_game.moc"
