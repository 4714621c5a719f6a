// A whole game through the real start-up: RunProgram with its hooks, the
// device server on chosen ports of 127.0.0.1, devsim processes as four kits
// that hit each other once started, a game station in control-point mode
// and two TV-output applications, the second joining mid-game; the window
// on an X server of its own (Xvfb) clicked with QTest. A two-minute game on
// a short game second ends by time.

#include "tools/loopback_fleet.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/widgets/application.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/additional_device_params.h"
#include "game/control_statistic_box.h"
#include "game/widgets/control_statistic_box.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"
#include "protocol/manager_proto_server.h"
#include "support_shell.h"
#include "ui/widgets/command_header_panel.h"
#include "ui/widgets/main_block.h"
#include "ui/widgets/main_form.h"
#include "ui/widgets/player_table_control.h"

#include <QLabel>
#include <QScopeGuard>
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
using tlx::testing::ServeOnLoopback;
using tlx::testing::SetLoopbackFleet;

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

// The lines of a TV client's output that name a command ("recv
// TVOutTimer(3) ..."), without the "tvout: " prefix.
QStringList TvLines(const QStringList &AOut, const QString &ACommand = QString())
{
    QStringList out;
    for (const QString &line : AOut)
        if (line.startsWith(QStringLiteral("tvout: recv ")) && (ACommand.isEmpty() || line.contains(ACommand)))
            out << line.mid(7);
    return out;
}

int HeaderScore(TTLXPlayerTableControlManager *ARosters, TTLXCommandType ATeam)
{
    return ARosters->CommandTable(ATeam)->HeaderControl()->lblCommandScore->text().toInt();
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
            attack.SetScenariyTime(2);
            attack.SetCommandActive(CtRed, true);
            attack.SetCommandActive(CtBlue, true);
            attack.SetScenariyQVActive(true);
            attack.SetScenariyQVActive(1, true);
            TQVParams *station = attack.QVParamsList().GetQVByID(1);
            QVERIFY(station);
            station->ActiveQVMode = qvmControlPointMode;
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

        // The devices' output, the first and the second TV client's: whole
        // lines only.
        QStringList devsimOut, tvOut, tv2Out;
        QList<QProcess *> devsim;
        const auto startDevsim = [&](const QStringList &AArgs, QStringList *AOut = nullptr) {
            QStringList *out = AOut ? AOut : &devsimOut;
            auto *p = new QProcess(this);
            p->setProcessChannelMode(QProcess::MergedChannels);
            auto rest = std::make_shared<QByteArray>();
            connect(p, &QProcess::readyRead, p, [p, out, rest] {
                *rest += p->readAll();
                const qsizetype end = rest->lastIndexOf('\n');
                if (end < 0)
                    return;
                *out += QString::fromUtf8(rest->left(end)).split(u'\n', Qt::SkipEmptyParts);
                rest->remove(0, end + 1);
            });
            p->start(DevsimPath(), AArgs);
            devsim << p;
            return p->waitForStarted(5000);
        };

        TMainForm *window = nullptr;
        bool driven = false;
        bool countdown = false;
        TProgramHooks hooks;
        // One audio output named: the countdown plays on the real backend
        // also on a machine without a sound card.
        hooks.AudioOutputs = [] { return QStringList{QStringLiteral("test output")}; };
        hooks.OnMainFormCreated = [&](TMainForm *AForm) {
            window = AForm;
            TManagerProtoServer *server = ServeOnLoopback();
            AForm->SetDeviceServerStart([server] { server->Start(); }, 0);
            AForm->SetTimerSource(NewQtTimerSource(0.05));
            // Runs inside the window's modal loop, once it is up.
            QTimer::singleShot(0, AForm, [&] {
                driven = true;
                // A failed check leaves the lambda: the window still closes,
                // so the program returns.
                const auto close = qScopeGuard([&] { window->EndSessionClose(); });
                TManagerProtoServer *s = GetManagerProtoServer();
                const QString udp = QString::number(s->UDPDataPort());
                const QString tcp = QString::number(s->TCPDataPort());
                // Once started, the kits hit each other 20 times a second,
                // 5 of their 20 lives a hit, and are back 0.4 s after
                // falling to 0.
                QVERIFY(startDevsim({"--server", "127.0.0.1", "--udp-port", udp, "--tcp-port", tcp, "--kits", "1-4",
                                     "--game-stations", "1", "--station-holds", "0,40,0,0", "--ping", "0", "--hits",
                                     "4:20:5", "--respawn", "400"}));
                QVERIFY(startDevsim({"--tvout", QString::number(tvPort), "--tvout-serial", "9"}, &tvOut));
                QTRY_COMPARE_WITH_TIMEOUT(s->AllClients().Count(), 5, 15000);
                QTRY_VERIFY_WITH_TIMEOUT(window->TVOUTServer()->ClientBySerialNumber(9), 15000);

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

                // The hits reach the rosters' headers and the current-game
                // view, and the next seconds show new totals.
                QTRY_VERIFY_WITH_TIMEOUT(HeaderScore(rosters, CtRed) > 0 && HeaderScore(rosters, CtBlue) > 0, 10000);
                const auto headers = [rosters] { return HeaderScore(rosters, CtRed) + HeaderScore(rosters, CtBlue); };
                const int headersBefore = headers();
                QTRY_VERIFY_WITH_TIMEOUT(headers() != headersBefore, 10000);
                TTLXStatisticBoxView *view = window->CurrGameStatisticView();
                const auto viewScores = [view] {
                    int sum = 0;
                    for (int id = 1; id <= 4; ++id)
                        sum += view->CellText(id, ColState).toInt();
                    return sum;
                };
                QTRY_VERIFY_WITH_TIMEOUT(viewScores() > 0, 10000);
                const int viewBefore = viewScores();
                QTRY_VERIFY_WITH_TIMEOUT(viewScores() != viewBefore, 10000);
                // A second TV client, mid-game: the whole state first.
                QVERIFY(startDevsim({"--tvout", QString::number(tvPort), "--tvout-serial", "10"}, &tv2Out));
                QTRY_VERIFY_WITH_TIMEOUT(TvLines(tv2Out, QStringLiteral("TVOutCommandStatistic(11)")).size() >= 2,
                                         10000);
                QTRY_VERIFY_WITH_TIMEOUT(TvLines(tv2Out, QStringLiteral("TVOutPlayerStatistic(9)")).size() >= 6,
                                         10000);
                // For the record: the rosters with their headers, then the
                // current game's view.
                const auto showPageOf = [window](QWidget *AWidget) {
                    while (AWidget && AWidget->parentWidget() != window->pgcGeneralCenterControl)
                        AWidget = AWidget->parentWidget();
                    if (AWidget)
                        window->pgcGeneralCenterControl->setCurrentWidget(AWidget);
                };
                QWidget *gamesPage = window->pgcGeneralCenterControl->currentWidget();
                showPageOf(rosters);
                QTest::qWait(100);
                window->grab().save(QStringLiteral(TLX_BINARY_DIR "/program_game_rosters.png"));
                showPageOf(view);
                QTest::qWait(100);
                window->grab().save(QStringLiteral(TLX_BINARY_DIR "/program_game_view.png"));
                window->pgcGeneralCenterControl->setCurrentWidget(gamesPage);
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
                // The station's cup stands in the winner's header.
                QTRY_COMPARE_WITH_TIMEOUT(rosters->CommandTable(CtBlue)->HeaderControl()->lblWinCommand->text(),
                                          QStringLiteral("1"), 10000);
                QCOMPARE(rosters->CommandTable(CtRed)->HeaderControl()->lblWinCommand->text(), QStringLiteral("0"));
                showPageOf(rosters);
                QTest::qWait(100);
                window->grab().save(QStringLiteral(TLX_BINARY_DIR "/program_game_end.png"));
                QTRY_VERIFY_WITH_TIMEOUT(!TvLines(tvOut, QStringLiteral("TVOutStatisticView(13)")).isEmpty()
                                             && !TvLines(tv2Out, QStringLiteral("TVOutStatisticView(13)")).isEmpty(),
                                         10000);
                QTest::qWait(500);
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
        const QString out = (devsimOut + tvOut).join(u'\n');
        {
            // Kept for the record of the run.
            QFile record(QStringLiteral(TLX_BINARY_DIR "/program_game_tvout.txt"));
            if (record.open(QIODevice::WriteOnly | QIODevice::Truncate))
                record.write(("# first client\n" + TvLines(tvOut).join(u'\n') + "\n# second client\n"
                              + TvLines(tv2Out).join(u'\n') + u'\n')
                                 .toUtf8());
        }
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

        // Every second the changed statistics and places of players and
        // teams; the kits' deaths and respawns.
        const QStringList tv = TvLines(tvOut);
        const QString tvText = tv.join(u'\n');
        for (const char *command : {"TVOutPlayerStatistic(9)", "TVOutCommandStatistic(11)", "TVOutPlayerPlace(24)",
                                    "TVOutCommandPlace(23)", "TVOutTimer(3)"})
            QVERIFY2(TvLines(tvOut, QLatin1String(command)).size() >= 2, command);
        QVERIFY2(tvText.contains(QStringLiteral("\"deaths\":1")), qPrintable(tvText.left(4000)));
        QVERIFY(tvText.contains(QStringLiteral("\"respawns\":1")));
        bool deathThenRespawn = false;
        for (int id = 1; id <= 4 && !deathThenRespawn; ++id) {
            const qsizetype death = tv.indexOf(
                QStringLiteral("recv TVOutChangePlayerState(8) {\"player_id\":%1,\"player_state\":2}").arg(id));
            deathThenRespawn =
                death >= 0
                && tv.indexOf(QStringLiteral("recv TVOutChangePlayerState(8) {\"player_id\":%1,\"player_state\":1}")
                                  .arg(id),
                              death)
                       > death;
        }
        QVERIFY2(deathThenRespawn, qPrintable(TvLines(tvOut, QStringLiteral("ChangePlayerState")).join(u'\n')));
        // The end: stop, then the table view.
        const qsizetype stop = tv.lastIndexOf(QStringLiteral("recv TVOutStateGame(2) {\"current_state_game\":2}"));
        QVERIFY(stop >= 0);
        QVERIFY(tv.indexOf(QStringLiteral("recv TVOutStatisticView(13) {\"statistic_view\":2}"), stop) > stop);

        // The second client: the whole state once, then only what changes.
        const QStringList tv2 = TvLines(tv2Out);
        QVERIFY2(TvLines(tv2Out, QStringLiteral("TVOutSettings(12)")).size() == 1, qPrintable(tv2.join(u'\n')));
        QCOMPARE(TvLines(tv2Out, QStringLiteral("TVOutGameInfo(10)")).size(), 1);
        QCOMPARE(TvLines(tv2Out, QStringLiteral("TVOutAddPlayer(5)")).size(), 4);
        // The game station in control-point mode is announced.
        QCOMPARE(TvLines(tv2Out, QStringLiteral("TVOutAddQVDop(18)")),
                 QStringList{"recv TVOutAddQVDop(18) {\"dop_info\":{\"dop_id\":1,\"dop_type\":2},\"qv_type\":1}"});
        qsizetype firstTeams = -1;
        for (qsizetype i = 0; i < tv2.size() && firstTeams < 0; ++i)
            if (tv2[i].startsWith(QStringLiteral("recv TVOutCommandStatistic(11)")))
                firstTeams = i;
        QVERIFY(firstTeams >= 0);
        bool changesAfter = false;
        for (qsizetype i = firstTeams + 1; i < tv2.size(); ++i)
            changesAfter = changesAfter || tv2[i].startsWith(QStringLiteral("recv TVOutPlayerStatistic(9)"));
        QVERIFY(changesAfter);
        QVERIFY(tv2.indexOf(QStringLiteral("recv TVOutStatisticView(13) {\"statistic_view\":2}")) > firstTeams);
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
