// The main window's TV-output server: made by Initialize, started at the
// first showing when the profile says so, on the profile's port; a TV
// client (spoken to by hand here) is registered, pinged and let go at the
// end. Only 127.0.0.1 is used.

#include "devsim/tvout_client.h"
#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "support_shell.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/modal_answer.h"
#include "protocol/tvout_manager.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/main_form.h"
#include "support_tv_loopback.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace tlx;
using tlx::testing::FreeLocalPort;
using tlx::testing::ShowWithTvOutOnLoopback;
using tlx::testing::TvOutStartsWithTheWindow;

namespace {

// The frame is the byte 26, one byte with the payload's length, then the payload. A single length
// byte can count no further than 255, which a serial number and a six-letter model stay far below.
QByteArray HelloFrame(int32_t ASerial)
{
    auto hello = NewTvOutHelloMessage();
    hello->SetSerialNumber(ASerial);
    hello->SetDeviceModel("Screen");
    const QByteArray payload = hello->ToByteArray();
    return QByteArray(1, char(26)) + char(payload.size()) + payload;
}

} // namespace

// Every form here is a local of its test, so it is destroyed before cleanup() ends the home, also
// when a failed check returns early.
class TestMainFormTvout : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    // Qt Test calls init() and cleanup() around each data row too, so the three rows of a
    // data-driven test each get their own Begin and End.
    void init() { home.Begin(); }
    void cleanup() { home.End(); }

    // Goes through idle, listening and idle again without ever showing the form, and checks at
    // each stop that the panel's enabled states match the server's Active().
    void tvPanelFollowsTheServer()
    {
        GetProfileSettingManager()->Settvout_auto_connect(false);
        TMainForm form;
        QVERIFY(form.Initialize());
        auto *port = form.findChild<QSpinBox *>(QStringLiteral("EdtTVOutServerPort"));
        auto *connectButton = form.findChild<QPushButton *>(QStringLiteral("BtnTVOutConnect"));
        auto *disconnectButton = form.findChild<QPushButton *>(QStringLiteral("BtnTVOutDisconnect"));
        auto *clients = form.findChild<QLabel *>(QStringLiteral("lblActiveClient"));
        // findChild gives null for a wrong name or type, so all four pointers are checked before
        // the first one is used.
        QVERIFY(port && connectButton && disconnectButton && clients);
        QCOMPARE(clients->text(), QStringLiteral("(0)"));
        QVERIFY(!form.findChild<QLineEdit *>(QStringLiteral("EdtTVOutServerHost"))->text().isEmpty());
        // A port typed before connecting is in the profile at once.
        const uint16_t free = FreeLocalPort();
        // Nothing but the value change happens between this line and the check of the profile, so
        // the spin box has to store the port without waiting for focus to leave or for the connect
        // button.
        port->setValue(free);
        QCOMPARE(GetProfileSettingManager()->tvout_server_port(), int(free));
        QVERIFY(port->isEnabled() && connectButton->isEnabled() && !disconnectButton->isEnabled());
        // The address has to be set before the click, because the click is what makes the server
        // listen.
        form.TVOUTServer()->Listener().SetAddress(QHostAddress::LocalHost);
        connectButton->click();
        QVERIFY(form.TVOUTServer()->Active());
        QCOMPARE(form.TVOUTServer()->ServerPort(), int(free));
        QVERIFY(!port->isEnabled() && !connectButton->isEnabled() && disconnectButton->isEnabled());
        // Stopping must unlock the port field again, otherwise the port could not be changed for
        // the next connection.
        disconnectButton->click();
        QVERIFY(!form.TVOUTServer()->Active());
        QVERIFY(port->isEnabled());
    }

    void autoConnectStartsOnProfilePort()
    {
        const uint16_t port = FreeLocalPort();
        QVERIFY(port != 0);
        // Both settings are written before the form is made, so they are in place whenever it
        // reads them.
        GetProfileSettingManager()->Settvout_auto_connect(true);
        GetProfileSettingManager()->Settvout_server_port(port);
        // The socket and its buffer live outside the block, because the last check looks at the
        // socket after the form has been destroyed.
        QTcpSocket client;
        QByteArray received;
        {
            TMainForm form;
            QVERIFY(form.Initialize());
            QVERIFY(form.TVOUTServer());
            // Initialize makes the server but leaves it idle. That gap is what lets the test bind
            // it to loopback before show() starts it.
            QVERIFY(!form.TVOUTServer()->Active());
            form.TVOUTServer()->Listener().SetAddress(QHostAddress::LocalHost);
            form.show();
            QVERIFY(form.TVOUTServer()->Active());
            QCOMPARE(form.TVOUTServer()->ServerPort(), int(port));

            // Connected before connectToHost, so no early bytes are missed; the exact comparison
            // further down depends on this buffer.
            QObject::connect(&client, &QTcpSocket::readyRead, &client, [&] { received += client.readAll(); });
            client.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(client.waitForConnected(2000));
            // Two frames go out in one write: the hello, and 01 00, a frame of type 1 with a zero
            // length and so no payload. The server may get both in one read and has to split them
            // by their length bytes.
            client.write(HelloFrame(42) + QByteArray::fromHex("0100"));
            // The server handles the hello in this same thread, so the check has to keep the event
            // loop running until the client is registered.
            QTRY_VERIFY(form.TVOUTServer()->ClientBySerialNumber(42));
            QCOMPARE(form.TVOUTServer()->ClientBySerialNumber(42)->GetDeviceModel(), QByteArray("Screen"));
            // The newcomer first gets the whole state, ending with the teams.
            QTRY_VERIFY(!received.isEmpty());
            // The state may come in several pieces. Clearing at the first bytes would let the rest
            // mix with the ping, which is compared byte for byte.
            QTest::qWait(100);
            received.clear();
            // What the 3 s timer does: every registered client is pinged.
            form.TVOUTServer()->PingTick();
            QTRY_COMPARE(received, QByteArray::fromHex("0100"));
            form.TVOUTActive(false);
            QVERIFY(!form.TVOUTServer()->Active());
        }
        // Shutting the window down lets the client go.
        QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
    }

    void devsimClientIsPingedAndStays()
    {
        const uint16_t port = TvOutStartsWithTheWindow();
        QVERIFY(port != 0);
        TMainForm form;
        QVERIFY(ShowWithTvOutOnLoopback(form));

        // The braces describe the TV, its serial number first; 31 is the number the server is
        // asked for below.
        TTvOutClient client({31, "devsim TV", 1, 2, 3}, 5);
        client.Connect(QHostAddress::LocalHost, port);
        QTRY_VERIFY(form.TVOUTServer()->ClientBySerialNumber(31));
        // Kept for the comparison after the loop: getting the same api back shows that the client
        // stayed registered and did not drop out and join anew.
        const ITVOutApiEx api = form.TVOUTServer()->ClientBySerialNumber(31);
        // The server's two timers by hand: its ping reaches the client, and
        // well past ten connect ticks the client, pinging, is still there.
        form.TVOUTServer()->PingTick();
        QTRY_COMPARE(client.PingsReceived(), 1);
        // Each pass takes one tick and then waits until the client's ping has put the counter back
        // to 10. Twelve ticks without such a reset would go past the ten after which a client is
        // dropped.
        for (int tick = 0; tick < 12; ++tick) {
            api->ConnectTick();
            QVERIFY(QTest::qWaitFor([&] { return api->ConnectCounter() == 10; }, 2000));
        }
        QVERIFY(client.IsConnected());
        QCOMPARE(form.TVOUTServer()->ClientBySerialNumber(31), api);
        // Gone quiet, it is dropped after ten ticks.
        client.SetPinging(false);
        // Gives a ping already on its way time to be handled. The ten ticks that follow run
        // without the event loop, so none can reset the counter between them.
        QTest::qWait(20);
        for (int tick = 0; tick < 10; ++tick)
            api->ConnectTick();
        // The server forgets the client within the tenth tick itself, so a plain check is enough;
        // the client only learns of it through its socket and has to be waited for.
        QVERIFY(!form.TVOUTServer()->ClientBySerialNumber(31));
        QTRY_VERIFY(!client.IsConnected());
    }

    void portOutsideItsRangeIsRefused_data()
    {
        QTest::addColumn<int>("port");
        // This is 101226. Cut to 16 bits it would become 35690, a usable port, so the row fails if
        // the range is checked after the narrowing.
        QTest::newRow("above 65535") << 65536 + 35690;
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
    }
    void portOutsideItsRangeIsRefused()
    {
        QFETCH(int, port);
        GetProfileSettingManager()->Settvout_auto_connect(true);
        GetProfileSettingManager()->Settvout_server_port(port);
        TMainForm form;
        QVERIFY(form.Initialize());
        form.TVOUTServer()->Listener().SetAddress(QHostAddress::LocalHost);
        form.show();
        QVERIFY(!form.TVOUTServer()->Active());
        // The log is read back from its file, so what is still buffered has to be written out
        // first.
        GetLogFile()->Flush();
        // The message must carry the number as configured, 101226 or -1 for instance, not a
        // narrowed one.
        QVERIFY(tlx::testing::LogLines(GetLogFile()->FileName())
                    .contains(QStringLiteral("ERROR: TV output: server_port %1 is not a port (1..65535)").arg(port)));
    }

    // The check box of the scenario page sets the flag the full state
    // carries: a client that joins after the click gets it too.
    void showLastFlagReachesLaterClients()
    {
        const uint16_t port = TvOutStartsWithTheWindow();
        QVERIFY(port != 0);
        TMainForm form;
        QVERIFY(ShowWithTvOutOnLoopback(form));
        // The developer's tester and the client count stay hidden.
        QVERIFY(form.BtnTVOutTester->isHidden());
        // isHidden() tells that a widget was hidden itself; isVisible() would also be false for
        // one that merely sits on a page not shown.
        QVERIFY(form.lblActiveClient->isHidden());
        auto *box = form.findChild<TAdaptorCheckBoxControl *>(QStringLiteral("cbxShowLastGameStat"));
        QVERIFY(box);
        const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
        // Captions are compared with the active language's own strings, so the check does not
        // depend on which language that is.
        QCOMPARE(box->Caption(), lang->ScenariyGame_TVout_LastGame);
        QCOMPARE(form.findChild<QGroupBox *>(QStringLiteral("pnlTVOutServer"))->title(), lang->Config_TVOUT_Caption);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lblCorrectTimeChanegPlayerBlock"))->text(),
                 lang->Config_TVOUT_TimeChangePlayers);

        // Both lists are declared before the clients whose callbacks write into them, so they
        // outlive those clients.
        QStringList first, second;
        TTvOutClient one({51, "devsim TV", 1, 0, 0}, 1000);
        // Set before Connect, so the lines of the first full state are recorded as well.
        one.OnLine = [&](const QString &ALine) { first << ALine; };
        one.Connect(QHostAddress::LocalHost, port);
        QTRY_VERIFY(form.TVOUTServer()->ClientBySerialNumber(51));
        // A flag that is off is left out of the printed message, so {} means "not showing".
        QTRY_VERIFY(first.contains(QStringLiteral("recv TVOutShowLastStatistic(14) {}")));
        // After this, a matching line can only come from the click and not from the state sent on
        // joining.
        first.clear();
        // The click lands on the caption label, which has to toggle the box just as the box itself
        // does.
        QTest::mouseClick(box->CaptionLabel(), Qt::LeftButton);
        QVERIFY(box->Checked());
        QTRY_VERIFY(first.contains(QStringLiteral("recv TVOutShowLastStatistic(14) {\"showing\":true}")));

        TTvOutClient two({52, "devsim TV", 1, 0, 0}, 1000);
        two.OnLine = [&](const QString &ALine) { second << ALine; };
        two.Connect(QHostAddress::LocalHost, port);
        QTRY_VERIFY(second.contains(QStringLiteral("recv TVOutShowLastStatistic(14) {\"showing\":true}")));
        // Checked after the line with the flag on has arrived: the newcomer must not first be told
        // the old value.
        QVERIFY(!second.contains(QStringLiteral("recv TVOutShowLastStatistic(14) {}")));
    }

    // "Last game" toggled by the mouse, the accessible toggle or Space tells
    // the TV alike; the window disabled meanwhile (as while a report is
    // prepared) leaves the box as it was, so the next toggle turns it off.
    void showLastToggledAnyWayTellsTheTv_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse") << QStringLiteral("mouse");
        QTest::newRow("toggle action") << QStringLiteral("toggle");
        QTest::newRow("space") << QStringLiteral("space");
    }
    void showLastToggledAnyWayTellsTheTv()
    {
        QFETCH(QString, how);
        const uint16_t port = TvOutStartsWithTheWindow();
        QVERIFY(port != 0);
        TMainForm form;
        QVERIFY(ShowWithTvOutOnLoopback(form));
        auto *box = form.findChild<TAdaptorCheckBoxControl *>(QStringLiteral("cbxShowLastGameStat"));
        QVERIFY(box);
        QStringList lines;
        TTvOutClient tv({53, "devsim TV", 1, 0, 0}, 1000);
        tv.OnLine = [&](const QString &ALine) { lines << ALine; };
        tv.Connect(QHostAddress::LocalHost, port);
        QTRY_VERIFY(lines.contains(QStringLiteral("recv TVOutShowLastStatistic(14) {}")));
        // The last branch serves the "toggle" row and acts through the accessibility interface,
        // without any mouse or key event.
        const auto toggle = [&] {
            if (how == u"mouse")
                QTest::mouseClick(box->CaptionLabel(), Qt::LeftButton);
            else if (how == u"space")
                QTest::keyClick(box, Qt::Key_Space);
            else
                QAccessible::queryAccessibleInterface(box)->actionInterface()->doAction(
                    QAccessibleActionInterface::toggleAction());
        };
        // Without clearing before each toggle, the {} line from joining would already satisfy the
        // final wait.
        lines.clear();
        toggle();
        QVERIFY(box->Checked());
        QTRY_VERIFY(lines.contains(QStringLiteral("recv TVOutShowLastStatistic(14) {\"showing\":true}")));
        // Disabling the window disables its children too, so the box goes through both changes and
        // must come out still checked.
        form.setEnabled(false);
        form.setEnabled(true);
        QVERIFY(box->Checked());
        lines.clear();
        toggle();
        QVERIFY(!box->Checked());
        QTRY_VERIFY(lines.contains(QStringLiteral("recv TVOutShowLastStatistic(14) {}")));
    }

    // The listener keeps its usual address here, since the server is not to start at all.
    void noAutoConnectStaysIdle()
    {
        GetProfileSettingManager()->Settvout_auto_connect(false);
        TMainForm form;
        QVERIFY(form.Initialize());
        form.show();
        QVERIFY(!form.TVOUTServer()->Active());
    }
};

// Makes a QApplication, which the widgets need. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainFormTvout)
#include "test_main_form_tvout.moc"
