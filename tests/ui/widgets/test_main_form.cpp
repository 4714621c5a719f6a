/*
 * Drives a real TMainForm through start, use and close in a program folder of the test's own, and
 * checks the window together with what lands on disk, in the log and in the profile settings. A
 * test usually prepares files or settings first, then builds the form and calls Initialize(),
 * because the start is what reads them. Message dialogs block their caller, so the handler that
 * answers one is queued before the call that opens it. Checks on the shutdown stand after an inner
 * scope that destroys the form. The expected geometry depends on the 1280 x 1024 screen that
 * main() sets up before the application object exists.
 */
#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/version_info.h"
#include "foundation/widgets/application.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/modal_answer.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/control_statistic_box.h"
#include "game/thread_statistic_calc.h"
#include "game/widgets/control_statistic_box.h"
#include "support_shell.h"
#include "game/engine_play_station.h"
#include "game/manager_tagers.h"
#include "ui/widgets/main_form.h"

#include <QBuffer>
#include <QTreeView>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

using namespace tlx;
using tlx::testing::AnswerNextWindow;
using tlx::testing::EventTexts;
using tlx::testing::LogLines;

namespace {

// Presses a message dialog's button once it is up and keeps its text.
void answerDialog(const QString &AButton, QString *AText = nullptr)
{
    // The handler runs later, from inside the dialog's own wait, so AText must point to a string
    // that outlives the dialog. AButton is the button's object name, not its caption.
    AnswerNextWindow(QStringLiteral("MessageDlgEx"), [AButton, AText](QWidget *w) {
        if (AText)
            *AText = w->findChild<QLabel *>(QStringLiteral("Message"))->text();
        // Clicked last, because the click may end the dialog and the message label with it.
        w->findChild<QPushButton *>(AButton)->click();
    });
}

// Lets a std::runtime_error leave event() when it receives a QEvent::User, so the exception passes
// through Qt's event dispatch; other events are handled as usual.
class Thrower : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("escaped");
        return QObject::event(e);
    }
};

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;
    QString logName;

    // Ends with a slash, so file names are appended directly.
    QString dir() const { return home.Path() + u'/'; }
    // Does not create folders: a name such as "Temp/left.tmp" needs "Temp" to exist already. A
    // failed QVERIFY marks the test as failed but leaves just this helper, and the caller runs on.
    // The QFile destructor closes the file, so the bytes are on disk when the helper returns.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir() + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList log()
    {
        // The lines are read back from the file by name, so buffered ones must be written out
        // first.
        GetLogFile()->Flush();
        return LogLines(GetLogFile()->FileName());
    }

private slots:
    // Runs once before the first test, while init() and cleanup() run around each test function
    // and each of its data rows.
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init() { home.Begin(); }
    void cleanup() { home.End(); }

    // An empty config means that no file is written. That row expects the same "Indoor" as Tulex,
    // which pins the default mode. The quotes belong to the caption.
    void initializeMakesTempCaptionAndLists_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("mode");
        QTest::newRow("no config") << QByteArray() << "\"Indoor\"";
        QTest::newRow("Tulex") << QByteArray("[Config_Server]\r\nversion_type=Tulex\r\n") << "\"Indoor\"";
        QTest::newRow("NoTulex") << QByteArray("[Config_Server]\r\nversion_type=NoTulex\r\n") << "\"Outdoor\"";
    }
    void initializeMakesTempCaptionAndLists()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, mode);
        if (!config.isEmpty())
            writeFile(QStringLiteral("config.ini"), config);
        // Checked before the start, so that finding the folder later proves that Initialize() made
        // it.
        QVERIFY(!QDir(dir() + QStringLiteral("Temp")).exists());
        const QString caption = QStringLiteral("Tulex v ") + VersionTextOf(QStringLiteral(TLX_VERSION_TEXT))
                                + QStringLiteral(" mode: ") + mode;
        {
            // The inner scope ends the form's life before the checks on "Temp", config.ini and the
            // "Stop" line, which concern its destruction.
            TMainForm form;
            QVERIFY(form.Initialize());
            QVERIFY(QDir(dir() + QStringLiteral("Temp")).exists());
            QCOMPARE(form.windowTitle(), caption);
            QCOMPARE(ExceptionProgramCaption(), caption);
            QVERIFY(log().contains(QStringLiteral("Start ") + caption));
            QCOMPARE(form.GameID(), quint32(12345));
            QVERIFY(!form.IsGamePlay());
            QCOMPARE(MainForm(), &form);
            QCOMPARE(form.SystemEventList()->MaxEventCount(), 1000);
            QCOMPARE(form.GameEventList()->MaxEventCount(), 1000);
            QCOMPARE(EventTexts(form.SystemEventList()), (QStringList{"Запуск серверов", "Запуск программы"}));
            QCOMPARE(form.GameEventList()->parentWidget(), form.Panel81);
            // Added through the global MainForm() and read through the form itself, which shows
            // that both reach the same list.
            MainForm()->TLXGameEventListBox()->AddEvent(QStringLiteral("kit 5 online"));
            QCOMPARE(EventTexts(form.GameEventList()), QStringList{QStringLiteral("kit 5 online")});
        }
        QCOMPARE(MainForm(), nullptr);
        // Removed again at exit because it stayed empty; the settings saved.
        QVERIFY(!QDir(dir() + QStringLiteral("Temp")).exists());
        QVERIFY(QFile::exists(dir() + QStringLiteral("config.ini")));
        QCOMPARE(log().last(), QStringLiteral("Stop ") + caption);
    }

    void existingTempIsKeptWhenNotEmpty()
    {
        // writeFile() needs the folder, and the file in it is what makes the removal at exit fail.
        QDir().mkpath(dir() + QStringLiteral("Temp"));
        writeFile(QStringLiteral("Temp/left.tmp"), "x");
        {
            TMainForm form;
            QVERIFY(form.Initialize());
        }
        QVERIFY(QFile::exists(dir() + QStringLiteral("Temp/left.tmp")));
        // The failed removal is logged as an error but does not cut the shutdown short: "Stop" is
        // still the last line.
        const QStringList lines = log();
        QVERIFY(lines.contains(QStringLiteral("ERROR: RmDir: \"") + dir()
                               + QStringLiteral("Temp\" Error:Directory not empty")));
        QVERIFY(lines.last().startsWith(QStringLiteral("Stop ")));
    }

    void tempThatCannotBeMadeEndsTheStart()
    {
        // The program folder itself is missing, so "Temp" cannot be made.
        const QString missing = dir() + QStringLiteral("gone/");
        // Nothing creates this subfolder, so making "Temp" inside it fails for want of a parent.
        SetExeDir(missing);
        const QString expected = QStringLiteral("MkDir: \"") + missing + QStringLiteral("Temp\" Error:No such file or directory");
        QString shown;
        answerDialog(QStringLiteral("OK"), &shown);
        // Starts as true, so the check below passes only if Initialize() really returned false.
        bool ok = true;
        {
            TMainForm form;
            ok = form.Initialize();
        }
        QVERIFY(!ok);
        QCOMPARE(shown, expected);
        QVERIFY(log().contains(QStringLiteral("ERROR: ") + expected));
    }

    void deviceServerThatCannotListenEndsTheStart()
    {
        // Another program holds the data port.
        QUdpSocket other;
        // Port 0 lets the system pick a free port, which localPort() then reports. The socket
        // stays bound until the test ends, so the bind in the start function meets a port in use.
        QVERIFY(other.bind(QHostAddress::LocalHost, 0));
        const quint16 port = other.localPort();
        QString shown;
        answerDialog(QStringLiteral("OK"), &shown);
        bool ok = true;
        {
            TMainForm form;
            // The exception from the start function is what ends Initialize(). The dialog names
            // the port given as the second argument, and the text "bind failed" does not appear in
            // it.
            form.SetDeviceServerStart(
                [port] {
                    QUdpSocket s;
                    if (!s.bind(QHostAddress::LocalHost, port))
                        throw std::runtime_error("bind failed");
                },
                port);
            ok = form.Initialize();
        }
        QVERIFY(!ok);
        const QString expected = QStringLiteral("Error active Server Proto (Port: %1)").arg(port);
        QCOMPARE(shown, expected);
        QVERIFY(log().contains(QStringLiteral("ERROR: ") + expected));
    }

    void deviceServerStartsLast()
    {
        bool listsMade = false;
        TMainForm form;
        // The start function runs inside Initialize(), so what it records is the state at that
        // moment: the system event list exists and MainForm() already returns this form.
        form.SetDeviceServerStart([&] { listsMade = form.SystemEventList() && MainForm() == &form; }, 4050);
        QVERIFY(form.Initialize());
        QVERIFY(listsMade);
    }

    void sceneAndKitManagerLiveWithTheWindow()
    {
        bool kitsBeforeDevices = false;
        {
            TMainForm form;
            // Records whether the kit manager and the scene both exist when the device server is
            // started, since a check after Initialize() could not show the order.
            form.SetDeviceServerStart([&] { kitsBeforeDevices = GetManagerTagers() && form.Scene(); }, 4050);
            QVERIFY(form.Initialize());
            QVERIFY(kitsBeforeDevices);
            QCOMPARE(MainForm()->Scene(), form.Scene());
            QCOMPARE(form.Scene()->CommandList()->Count(), 4);
            TManagerTagersClass *kits = GetManagerTagers();
            // The handlers are called directly with the manager as sender, so no real connection
            // is needed. Reconnect() turns true for kit 5 on the connect and false again on the
            // disconnect.
            kits->OnComplectConnect(kits, 5);
            QVERIFY(kits->GetTagerComplect(5)->Reconnect());
            kits->OnComplectDisConnect(kits, 5);
            QVERIFY(!kits->GetTagerComplect(5)->Reconnect());
        }
        // The global pointer must be cleared when the form goes, or later code would reach a dead
        // manager.
        QCOMPARE(GetManagerTagers(), nullptr);
    }

    void closeAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Yes") << "Yes" << true;
        QTest::newRow("No") << "No" << false;
    }
    void closeAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        TMainForm form;
        QVERIFY(form.Initialize());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Set once the window is up, to a rectangle that is above the 1089 x 703 minimum and fits
        // the screen: 40 + 1100 = 1140 and 50 + 800 = 850. It can therefore be expected back
        // unchanged from the profile.
        form.setGeometry(40, 50, 1100, 800);
        QSignalSpy spy(&form, &TMainForm::Closed);
        QString question;
        // close() does not return until the question is answered, so the answer is queued first.
        answerDialog(answer, &question);
        form.close();
        QCOMPARE(question, QStringLiteral("Вы действительно хотите закрыть программу?"));
        QCOMPARE(form.IsClosed(), closed);
        QCOMPARE(form.isVisible(), !closed);
        QCOMPARE(spy.count(), closed ? 1 : 0);
        if (closed)
            QCOMPARE(GetProfileSettingManager()->AppBounds().ToQRect(), QRect(40, 50, 1100, 800));
    }

    // The all-games statistics: read at start, written by the close, and a
    // file that could not be read kept aside.
    void allGameStatisticsAcrossARun_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: none
        QTest::addColumn<bool>("keptAside");
        QByteArray good;
        {
            TStatisticCalcSettings settings;
            // Without the calculation thread nothing else works on the box while it is filled and
            // saved.
            settings.StartCalcThread = false;
            TTLXAllStatisticBox box(settings);
            box.AddPlayerToStatistic(3);
            // Held from here over both the write to the player's parameter and the save.
            TStatisticPlayersLocker lock(box);
            box.GetPlayerStatisticParam(3, pspFragov).SetAsInteger(6);
            QBuffer buffer(&good);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(box.SaveAllToStream(buffer));
        }
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("read") << good << false;
        // Keeps the first 1000 bytes, so the file begins like a good one and fails later, whereas
        // the next row is wrong from its first bytes.
        QTest::newRow("cut short") << good.left(1000) << true;
        QTest::newRow("wrong mark") << QByteArray("PK\x03\x04 not statistics") << true;
    }
    void allGameStatisticsAcrossARun()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, keptAside);
        const QString path = dir() + QStringLiteral("AllStatisticGames.asg");
        // Must be in place before Initialize(), which reads the statistics. The "none" row leaves
        // the folder without one.
        if (!file.isEmpty())
            writeFile(QStringLiteral("AllStatisticGames.asg"), file);
        TMainForm form;
        QVERIFY(form.Initialize());
        QVERIFY(MainForm()->CurrGameStatisticBox());
        QVERIFY(MainForm()->AllGameStatisticBox());
        TTLXAllStatisticBox &all = *MainForm()->AllGameStatisticBox();
        QVERIFY(!all.ThreadStatisticCalc()->Paused());
        // Player 3 is known in the "read" row alone: "none" fails on the empty file, the two
        // damaged rows on keptAside.
        QCOMPARE(all.IsUsedPlayerInStatistic(3), !keptAside && !file.isEmpty());
        QCOMPARE(QFile::exists(path + QStringLiteral(".bak")), keptAside);
        // The damaged file is moved rather than copied: its bytes are unchanged under ".bak" and
        // the old name is free for the save at close.
        if (keptAside) {
            QFile kept(path + QStringLiteral(".bak"));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), file);
            QVERIFY(!QFile::exists(path));
            QVERIFY(log().contains(QStringLiteral("WARNING: Unreadable statistic \"") + path
                                   + QStringLiteral("\" kept as \"") + path + QStringLiteral(".bak\"")));
        }
        form.show();
        answerDialog(QStringLiteral("Yes"));
        form.close();
        QVERIFY(form.IsClosed());
        // The same size is expected in all four rows, with player 3 or without, so the saved file
        // does not grow with the players in it.
        QCOMPARE(QFileInfo(path).size(), 451282);
        TStatisticCalcSettings settings;
        settings.StartCalcThread = false;
        // A separate box of the other type reads the file, so the check rests on what was written
        // and not on the form's memory.
        TTLXCurrStatisticBox reread(settings);
        QCOMPARE(reread.LoadFromFile(path), TStatisticLoadResult::Read);
        QCOMPARE(reread.IsUsedPlayerInStatistic(3), !keptAside && !file.isEmpty());
    }

    void aFailedSaveIsShown()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        form.show();
        // A folder where the file belongs: the save cannot replace it.
        QVERIFY(QDir().mkpath(dir() + QStringLiteral("AllStatisticGames.asg")));
        QString error;
        // Two dialogs follow each other here. The handler for the error is queued from inside the
        // first one, before "Yes" is clicked, because the click sets off the save. Queued earlier,
        // it would compete for the closing question.
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [&error](QWidget *w) {
            answerDialog(QStringLiteral("OK"), &error);
            w->findChild<QPushButton *>(QStringLiteral("Yes"))->click();
        });
        form.close();
        // A failed save is reported but does not keep the window open.
        QVERIFY(form.IsClosed());
        QVERIFY2(error.startsWith(QStringLiteral("Error save statistic \"") + dir()
                                  + QStringLiteral("AllStatisticGames.asg\": ")),
                 qPrintable(error));
        QVERIFY(log().contains(QStringLiteral("ERROR: ") + error));
    }

    void escapeNeitherClosesNorAsks()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QString question;
        // Serves as a detector: if Escape did raise the question, its text would be stored here
        // and the isEmpty() check would fail. The short wait below gives a delayed dialog time to
        // appear.
        answerDialog(QStringLiteral("No"), &question);
        QTest::keyClick(&form, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(question.isEmpty());
        QVERIFY(form.isVisible());
        QVERIFY(!form.IsClosed());
    }

    // The screen of these tests is 1280 x 1024 (main below); the window's
    // minimum is 1089 x 703.
    void storedBounds_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("bounds");
        // 800 x 600 is raised to 1089 x 703. A left edge of 100000 becomes 0 and the width becomes
        // the screen's 1280, while the height 600 rises to 703. A top of -300 becomes 0 and the
        // height falls to the minimum 703, although 1000 would fit the screen.
        QTest::newRow("inside") << QRect(100, 80, 1100, 800) << QRect(100, 80, 1100, 800);
        QTest::newRow("smaller than the minimum") << QRect(100, 80, 800, 600) << QRect(100, 80, 1089, 703);
        QTest::newRow("left beyond the screen") << QRect(100000, 80, 800, 600) << QRect(0, 80, 1280, 703);
        QTest::newRow("negative top") << QRect(100, -300, 1100, 1000) << QRect(100, 0, 1100, 703);
    }
    void storedBounds()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, bounds);
        // Stored before the form is made, because Initialize() applies the bounds.
        GetProfileSettingManager()->SetAppBounds(TRect::FromQRect(stored));
        TMainForm form;
        QVERIFY(form.Initialize());
        QCOMPARE(form.geometry(), bounds);
        QCOMPARE(form.FormBoundsRect(), bounds);
    }

    void storedSizeIsFittedToTheScreen_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<QSize>("size");
        // The stored left and top are 5, so the sizes before fitting are right - 5 and bottom - 5.
        // For example 5000 gives 4995, cut to 1280, while 805 gives 800, which is kept. The
        // largest int gives 2147483642, so the subtraction does not overflow.
        QTest::newRow("largest sides") << 2147483647 << 2147483647 << QSize(1280, 1024);
        QTest::newRow("too wide") << 5000 << 805 << QSize(1280, 800);
        QTest::newRow("too high") << 1205 << 9000 << QSize(1200, 1024);
        QTest::newRow("fits") << 1205 << 805 << QSize(1200, 800);
    }
    void storedSizeIsFittedToTheScreen()
    {
        QFETCH(int, right);
        QFETCH(int, bottom);
        QFETCH(QSize, size);
        TProfileSettingManager *profile = GetProfileSettingManager();
        profile->SetWindowMaximized(false);
        profile->SetAppBounds(TRect{5, 5, right, bottom});
        TMainForm form;
        QVERIFY(form.Initialize());
        // Fitting limits the size but leaves the position: at full width the window starts at 5
        // and reaches past the right edge.
        QCOMPARE(form.geometry(), QRect(QPoint(5, 5), size));
        QCOMPARE(form.FormBoundsRect(), QRect(QPoint(5, 5), size));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    void maximisedWindowKeepsItsNormalBounds()
    {
        TProfileSettingManager *profile = GetProfileSettingManager();
        // TRect holds edges and QRect a size: 1300 - 100 = 1200 wide and 900 - 80 = 820 high.
        profile->SetAppBounds(TRect{100, 80, 1300, 900});
        profile->SetWindowMaximized(true);
        TMainForm form;
        QVERIFY(form.Initialize());
        QVERIFY(form.isMaximized());
        QCOMPARE(form.FormBoundsRect(), QRect(100, 80, 1200, 820));
        // Wiped so that the values checked below can come only from SaveWindowBounds(). It must
        // store the normal bounds, not those of the maximised window.
        profile->SetAppBounds(TRect{});
        profile->SetWindowMaximized(false);
        form.SaveWindowBounds();
        QVERIFY(profile->WindowMaximized());
        QCOMPARE(profile->AppBounds().ToQRect(), QRect(100, 80, 1200, 820));
    }

    void storedBoundsAllZeroKeepTheDesignedSize()
    {
        // A rectangle of zeros counts as nothing stored: the window keeps its designed size at the
        // origin.
        GetProfileSettingManager()->SetAppBounds(TRect{});
        TMainForm form;
        QVERIFY(form.Initialize());
        QCOMPARE(form.geometry(), QRect(0, 0, 1089, 703));
    }

    // The window opens at the client area its layout is designed for, and
    // the operator cannot make it smaller.
    void theWindowKeepsItsDesignedMinimum()
    {
        TMainForm form;
        // Checked before Initialize(), so the designed size must already come from the
        // constructor.
        QCOMPARE(form.size(), QSize(1089, 703));
        QVERIFY(form.Initialize());
        QCOMPARE(form.minimumSize(), QSize(1089, 703));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Both sides are below the minimum, so the resize ends at 1089 x 703. The larger size that
        // follows is taken as it is.
        form.resize(900, 600);
        QCOMPARE(form.size(), QSize(1089, 703));
        form.resize(1200, 800);
        QCOMPARE(form.size(), QSize(1200, 800));
    }

    // At the minimum the event lists show more than their time column, the
    // system events on the system settings tab (pictures of every page on
    // demand).
    void eventListsShowTheirTextAtTheMinimum()
    {
        GetProfileSettingManager()->SetWindowMaximized(false);
        TMainForm form;
        QVERIFY(form.Initialize());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(1089, 703));
        // Without the environment variable this just waits for the page to settle. A failed save
        // is ignored, so missing pictures do not fail the test.
        const auto shot = [&form](const QString &AName) {
            QTest::qWait(50);
            const QString dir = qEnvironmentVariable("TLX_SCREENSHOT_DIR");
            if (!dir.isEmpty())
                form.grab().save(dir + u'/' + AName + QStringLiteral(".png"));
        };
        // The time column and at least as much again for the event's text.
        const auto eventsFit = [](TCustomControlTable *AList) {
            QTreeView *tree = AList->TreeList();
            return tree->isVisible() && tree->viewport()->width() >= 2 * tree->columnWidth(0) + 100;
        };
        for (TSpriteButton *b : {form.btnLeftPanel_Statistic, form.btnLeftPanel_ScenariyGames,
                                 form.btnLeftPanel_Games, form.btnLeftPanel_Sounds,
                                 form.btnLeftPanel_FiscalStatistic, form.btnLeftPanel_Settings}) {
            // Calls the handler directly with the button as its sender, so no mouse event is
            // involved.
            b->OnClick(b);
            shot(b->objectName());
        }
        // The loop ended on the settings page, so the games page has to be shown again before its
        // list can be visible.
        form.btnLeftPanel_Games->OnClick(form.btnLeftPanel_Games);
        QTest::qWait(50);
        QVERIFY(eventsFit(form.GameEventList()));
        form.btnLeftPanel_Settings->OnClick(form.btnLeftPanel_Settings);
        QWidget *system = form.findChild<QWidget *>(QStringLiteral("tbsSettings_Sistem"));
        // Checks that the panel and the list really sit on this tab; the visibility check further
        // down then also shows that the tab is in front.
        QVERIFY(system && system->isAncestorOf(form.pnlSystemEvents));
        QVERIFY(system->isAncestorOf(form.SystemEventList()));
        QTest::qWait(50);
        QVERIFY(eventsFit(form.SystemEventList()));
    }

    void exceptionInTheEventLoopOpensTheReport()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        bool reported = false;
        // Queued before the event is posted. The report is closed at once, as it would otherwise
        // hold up the event loop.
        AnswerNextWindow(QStringLiteral("frmExceptManager"), [&](QWidget *w) {
            reported = w->windowTitle().endsWith(form.Caption());
            w->close();
        });
        Thrower target;
        // Posted, not sent: the throw then happens when the event loop delivers the event during
        // the wait below, and not inside this function. Qt owns the posted event and deletes it.
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QTRY_VERIFY(reported);
        QCOMPARE(LastExceptionMessage(), QStringLiteral("escaped"));
    }
};

int main(int argc, char **argv)
{
    // A screen larger than the window's minimum (the offscreen default,
    // 800 x 800, is smaller).
    QTemporaryDir screen;
    // Matches the bare name alone; a platform value that already carries options is left as it is.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile json(screen.filePath(QStringLiteral("screen.json")));
        if (json.open(QIODevice::WriteOnly))
            json.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 1024}]})");
        // Closed before the application starts, so that the whole text is on disk when the
        // platform plugin reads it.
        json.close();
        // Has to be set before TApplication is built, because its constructor loads the platform
        // plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(json.fileName()));
    }
    TApplication app(argc, argv);
    TestMainForm test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_main_form.moc"
