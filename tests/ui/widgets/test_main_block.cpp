/*
 * Runs the program's main block from start to end inside the test process and judges it by its
 * exit code, its log lines and the windows that appeared. A case prepares files, passwords or a
 * lock in a fresh program home, arms the answers for the windows it expects, and then starts the
 * run. The run blocks in its own event loop, so answers must be armed beforehand, and those for
 * follow-up dialogs from inside the handler of the window before. The last case runs the whole
 * start-up and frees what the others share, so it has to stay last.
 */
#include "foundation/access_manager.h"
#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/version_info.h"
#include "foundation/widgets/application.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/frm_access_password.h"
#include "foundation/widgets/modal_answer.h"
#include "foundation/widgets/sprite_btn.h"
#include "protocol/proto_log_budget.h"
#include "support_shell.h"
#include "ui/widgets/main_block.h"
#include "ui/widgets/main_form.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <zlib.h>

using namespace tlx;
using tlx::testing::AnswerNextWindow;
using tlx::testing::LogLines;

namespace {

void clickIn(QWidget *w, const QString &button) { w->findChild<QPushButton *>(button)->click(); }

// Closes the main window once it is up, confirming the question.
void closeMainWindowWhenShown(bool *ASeen = nullptr)
{
    // The answer to the question is armed before w->close(), because the close opens that question
    // and waits in it. ASeen is written during the run and must outlive it.
    AnswerNextWindow(QStringLiteral("MainForm"), [ASeen](QWidget *w) {
        if (ASeen)
            *ASeen = true;
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [](QWidget *d) { clickIn(d, QStringLiteral("Yes")); });
        w->close();
    });
}

} // namespace

// The runtime folder is shared by the whole class and holds the instance lock, while the program
// home is renewed for each case.
class TestMainBlock : public QObject
{
    Q_OBJECT

    QTemporaryDir runtime;
    tlx::testing::TProgramHome home;

    QString dir() const { return home.Path() + u'/'; }
    // With compress off the bytes are written as they are, which gives a file that cannot be
    // unpacked. A failed QVERIFY in here leaves just this helper, not the case that called it.
    void writePasswordFile(const QByteArray &raw, bool compress = true)
    {
        QByteArray bytes = raw;
        if (compress) {
            // compressBound gives the worst-case size, so the buffer is made that large first.
            // compress2 then puts the real size into the same variable, and the second resize cuts
            // off the unused rest.
            uLongf size = compressBound(uLong(raw.size()));
            bytes.resize(qsizetype(size));
            compress2(reinterpret_cast<Bytef *>(bytes.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
                      uLong(raw.size()), Z_DEFAULT_COMPRESSION);
            bytes.resize(qsizetype(size));
        }
        QDir().mkpath(dir() + QStringLiteral("Plugins"));
        QFile f(dir() + QStringLiteral("Plugins/sysfile3.asz"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The log of the run, read after the run's units were freed.
    QStringList runAndLog(const TProgramHooks &hooks = {}, int *rc = nullptr)
    {
        const int r = RunMainBlock(hooks);
        if (rc)
            *rc = r;
        // The name has to be taken before FreeLogFile, which gives up the object that knows it.
        const QString name = GetLogFile()->FileName();
        FreeLogFile();
        return LogLines(name);
    }
    static bool anyMainFormAlive()
    {
        // Looks through the application's top-level widgets, so a main window left hidden after
        // the run is found as well.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TMainForm *>(w))
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        // Set before the first case, since the lock's path is built from this variable. In a
        // temporary folder the lock cannot collide with a copy of the program running on the same
        // machine.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        ReadVersionInfo();
    }
    void init() { home.Begin(); }
    void cleanup() { home.End(); }

    void lockLivesInTheRuntimeFolder()
    {
        QCOMPARE(InstanceLockFileName(), runtime.path() + QStringLiteral("/TulexBrimwel.lock"));
    }

    void secondInstanceEndsSilently()
    {
        // The lock held by this object stands for the first instance, although both live in one
        // process. It is released when the case returns.
        QLockFile first(InstanceLockFileName());
        QVERIFY(first.tryLock(0));
        bool windowSeen = false;
        AnswerNextWindow(QStringLiteral("MainForm"), [&](QWidget *w) {
            windowSeen = true;
            w->close();
        });
        int rc = -1;
        const QStringList lines = runAndLog({}, &rc);
        QCOMPARE(rc, 0);
        // A second instance stops before the usual end of a run: its log holds the first line and
        // not even "Exit application".
        QCOMPARE(lines, QStringList{QStringLiteral("Run application")});
        QVERIFY(!windowSeen);
        QVERIFY(!anyMainFormAlive());
    }

    void aLongRunningFirstInstanceStillHoldsTheLock()
    {
        QLockFile first(InstanceLockFileName());
        QVERIFY(first.tryLock(0));
        // An hour old: age alone must not make the lock stale.
        QFile lockFile(InstanceLockFileName());
        QVERIFY(lockFile.open(QIODevice::ReadWrite));
        // QLockFile judges age by the file's modification time and by default treats a lock older
        // than 30 seconds as stale. 3600 seconds is far beyond that, so the run is refused only if
        // age is not allowed to count.
        QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        lockFile.close();
        QCOMPARE(runAndLog(), QStringList{QStringLiteral("Run application")});
    }

    void accessOffRunsTheMainWindowWithoutLogin()
    {
        bool loginSeen = false;
        // This window is not expected. If it came up after all, the cancel would end the run and
        // the flag would fail the case, instead of the test hanging in the login.
        AnswerNextWindow(QStringLiteral("formAccessPassword"), [&](QWidget *w) {
            loginSeen = true;
            QTest::mouseClick(static_cast<TformAccessPassword *>(w)->btnCancel, Qt::LeftButton);
        });
        bool mainSeen = false;
        closeMainWindowWhenShown(&mainSeen);
        int rc = -1;
        const QStringList lines = runAndLog({}, &rc);
        QCOMPARE(rc, 0);
        QVERIFY(mainSeen);
        QVERIFY(!loginSeen);
        QCOMPARE(lines.first(), QStringLiteral("Run application"));
        QVERIFY(lines.contains(QStringLiteral("Start Tulex v %1 mode: \"Indoor\"").arg(GetProgramVersionText())));
        QCOMPARE(lines.mid(lines.size() - 2),
                 (QStringList{QStringLiteral("Stop Tulex v %1 mode: \"Indoor\"").arg(GetProgramVersionText()),
                              QStringLiteral("Exit application")}));
        QVERIFY(!anyMainFormAlive());
        // The lock is free again for the next start.
        QLockFile next(InstanceLockFileName());
        QVERIFY(next.tryLock(0));
    }

    void protocolLogLimitsComeFromTheSettings()
    {
        QFile f(dir() + QStringLiteral("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Config_Server]\r\nversion_type=Tulex\r\n\r\n[ProtocolLogs]\r\nMaxTotalSizeMB=2048\r\n"
                "MinFreeDiskSpaceMB=300\r\n");
        f.close();
        closeMainWindowWhenShown();
        runAndLog();
        TProtoLogBudget &budget = TProtoLogBudget::Instance();
        // 2048 MB is 2147483648 bytes, one more than a signed 32-bit int can hold, so the product
        // is computed in qint64. The 300 MB limit comes to 314572800 bytes.
        QCOMPARE(budget.MaxTotalSize(), qint64(2048) * 1024 * 1024);
        QCOMPARE(budget.MinFreeSpace(), qint64(300) * 1024 * 1024);
        // The budget is a single object for the whole process, so it is put back before the next
        // case.
        budget.Reset();
    }

    // Hand-edited window settings once kept the program from ever showing
    // its window: a NUL looped the bounds' split for ever, and bounds of
    // 2^31 asked for a backing store of terabytes.
    void damagedWindowSettingsStillShowTheWindow_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QSize>("size");
        // The offscreen screen, 800 x 800, is smaller than the window's
        // minimum: the window takes all of it, whatever the bounds say.
        QTest::newRow("NUL in the bounds")
            << QByteArray("\xEF\xBB\xBF[WindowParams]\r\nMaximized=0\r\nBounds=1\0" "2\r\n", 44) << QSize(800, 800);
        // 2147483647 is the largest signed 32-bit value, so adding the 5 of the left or top edge
        // already goes out of range.
        QTest::newRow("bounds beyond any screen")
            << QByteArray("\xEF\xBB\xBF[WindowParams]\r\nMaximized=0\r\nBounds=[5,5,2147483647,2147483647]\r\n")
            << QSize(800, 800);
    }
    void damagedWindowSettingsStillShowTheWindow()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QSize, size);
        QFile f(dir() + QStringLiteral("tulex.conf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(profile);
        f.close();
        QSize shownSize;
        AnswerNextWindow(QStringLiteral("MainForm"), [&](QWidget *w) {
            // The size is taken here because the window no longer exists when the run returns.
            shownSize = w->size();
            AnswerNextWindow(QStringLiteral("MessageDlgEx"), [](QWidget *d) { clickIn(d, QStringLiteral("Yes")); });
            w->close();
        });
        int rc = -1;
        const QStringList lines = runAndLog({}, &rc);
        QCOMPARE(rc, 0);
        QCOMPARE(shownSize, size);
        QCOMPARE(lines.last(), QStringLiteral("Exit application"));
    }

    void cancelledLoginCreatesNoMainWindow()
    {
        // The passwords are stored through a temporary manager, and the shared one is then freed,
        // so that the run loads them from the file.
        TTLXAccessManager().SetPasswords(true, QStringLiteral("own"), QString(), QStringLiteral("op"));
        FreeAccessManager();
        AnswerNextWindow(QStringLiteral("formAccessPassword"),
                         [](QWidget *w) { QTest::mouseClick(static_cast<TformAccessPassword *>(w)->btnCancel, Qt::LeftButton); });
        bool mainSeen = false;
        // Armed although no main window is expected: if one appeared it would be closed, and the
        // flag would tell.
        closeMainWindowWhenShown(&mainSeen);
        const QStringList lines = runAndLog();
        QVERIFY(!mainSeen);
        QCOMPARE(lines.first(), QStringLiteral("Run application"));
        QCOMPARE(lines.last(), QStringLiteral("Exit application"));
        // A cancelled login still ends in the regular way with "Exit application", unlike a second
        // instance, but the "Start" line must not be there.
        QVERIFY(lines.filter(QStringLiteral("Start ")).isEmpty());
        QVERIFY(!anyMainFormAlive());
    }

    void startRemovesTheTemporaryFilesOfKilledSaves_data()
    {
        QTest::addColumn<bool>("otherInstance");
        QTest::newRow("first instance") << false;
        QTest::newRow("while another instance runs") << true;
    }
    void startRemovesTheTemporaryFilesOfKilledSaves()
    {
        QFETCH(bool, otherInstance);
        TTLXAccessManager().SetPasswords(true, QStringLiteral("own"), QString(), QString());
        FreeAccessManager();
        // These names are a data file's own name followed by a dot and six letters, in the folders
        // where such files are kept.
        const QStringList leftOvers{"Scenarios/Game.scna.AbCdEf", "Scenarios/Night.scn.qwErty",
                                    "tulex.conf.XyZabc", "config.ini.ABCDEF", "AllStatisticGames.asg.Qtyzbr",
                                    "Plugins/sysfile3.asz.HggXJT", "FiscalStatisticServerManager/FiscalConfig.ini.KYMRDu"};
        // Each of these misses one condition: the first has no suffix, the second belongs to a
        // .txt file, the third has a suffix of five characters, and the last lies in the Logs
        // folder.
        const QStringList kept{"Scenarios/Game.scna", "Scenarios/notes.txt.AbCdEf", "AllStatisticGames.asg.abc12",
                               "Logs/tulex.conf.AbCdEf"};
        for (const QString &name : leftOvers + kept) {
            QVERIFY(QDir().mkpath(QFileInfo(dir() + name).absolutePath()));
            QFile f(dir() + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QLockFile first(InstanceLockFileName());
        // With the lock taken the run ends before any login, so no answer is needed. Otherwise it
        // gets as far as the login, and the cancel there ends it.
        if (otherInstance)
            QVERIFY(first.tryLock(0));
        else
            AnswerNextWindow(QStringLiteral("formAccessPassword"), [](QWidget *w) {
                QTest::mouseClick(static_cast<TformAccessPassword *>(w)->btnCancel, Qt::LeftButton);
            });
        runAndLog();
        // While another instance runs, such a file may belong to a save it is just making, so the
        // leftovers must stay. The first instance has to remove them.
        for (const QString &name : leftOvers)
            QVERIFY2(QFile::exists(dir() + name) == otherInstance, qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(dir() + name), qPrintable(name));
        QVERIFY(QFile::exists(TTLXAccessManager::PasswordFileName()));
    }

    void loginThenMainWindow()
    {
        TTLXAccessManager().SetPasswords(true, QStringLiteral("own"), QString(), QStringLiteral("op"));
        FreeAccessManager();
        AnswerNextWindow(QStringLiteral("formAccessPassword"), [](QWidget *w) {
            auto *f = static_cast<TformAccessPassword *>(w);
            f->edtPasswordEdit->setText(QStringLiteral("op"));
            QTest::mouseClick(f->btnOk, Qt::LeftButton);
        });
        bool mainSeen = false;
        // Starts at a value other than the expected one, so a hook that was never called cannot
        // pass for a successful login.
        TTLXAccessMode modeAtStart = amOff;
        closeMainWindowWhenShown(&mainSeen);
        TProgramHooks hooks;
        // The mode is read in the hook, while the run is still going; by then the login is over.
        hooks.OnMainFormCreated = [&](TMainForm *) { modeAtStart = GetAccessManager()->CurrentAccessMode(); };
        const QStringList lines = runAndLog(hooks);
        QVERIFY(mainSeen);
        QCOMPARE(modeAtStart, amOperator);
        QCOMPARE(lines.last(), QStringLiteral("Exit application"));
    }

    void damagedPasswordFileIsReportedAndFailsClosed()
    {
        writePasswordFile("not a zlib stream", false);
        QString shown;
        bool emptyRefused = false;
        // Three windows follow one another: the report of the damaged file, the login and the
        // refusal. Each handler arms the next one before the click that leads to it.
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [&](QWidget *d) {
            shown = d->findChild<QLabel *>(QStringLiteral("Message"))->text();
            clickIn(d, QStringLiteral("OK"));
            // Then the login: an empty operator password must not open it.
            AnswerNextWindow(QStringLiteral("formAccessPassword"), [&](QWidget *w) {
                auto *f = static_cast<TformAccessPassword *>(w);
                AnswerNextWindow(QStringLiteral("MessageDlgEx"), [&](QWidget *q) {
                    emptyRefused = true;
                    clickIn(q, QStringLiteral("No"));
                });
                QTest::mouseClick(f->btnOk, Qt::LeftButton);
            });
        });
        const QStringList lines = runAndLog();
        QVERIFY(shown.contains(QStringLiteral("sysfile3.asz")));
        QVERIFY(emptyRefused);
        QCOMPARE(lines.last(), QStringLiteral("Exit application"));
        // The damage must be logged exactly once, even though the login goes on working with the
        // passwords afterwards.
        QCOMPARE(lines.filter(QStringLiteral("ERROR: The access password file")).size(), 1);
    }

    void fatalStartupFailureEndsAtOnce()
    {
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [](QWidget *d) { clickIn(d, QStringLiteral("OK")); });
        bool mainSeen = false;
        AnswerNextWindow(QStringLiteral("MainForm"), [&](QWidget *w) {
            mainSeen = true;
            w->close();
        });
        TProgramHooks hooks;
        hooks.OnMainFormCreated = [](TMainForm *f) {
            // The server start is replaced by one that throws. The number is passed along and
            // appears in the logged error.
            f->SetDeviceServerStart([] { throw std::runtime_error("port in use"); }, 4050);
        };
        int rc = -1;
        const QStringList lines = runAndLog(hooks, &rc);
        QCOMPARE(rc, 1);
        QVERIFY(!mainSeen);
        QVERIFY(lines.contains(QStringLiteral("ERROR: Error active Server Proto (Port: 4050)")));
        // A fatal failure is told apart from a normal end in two ways: the exit code is 1 and the
        // closing log line is absent.
        QVERIFY(!lines.contains(QStringLiteral("Exit application")));
        QVERIFY(!anyMainFormAlive());
    }

    void exceptionAroundTheMainWindowIsLoggedAndTheProgramEnds()
    {
        TProgramHooks hooks;
        // Thrown straight from the hook, this takes another path than the failed server start: the
        // error is logged, and the run still ends regularly with code 0 and "Exit application".
        hooks.OnMainFormCreated = [](TMainForm *) { throw std::runtime_error("broken"); };
        int rc = -1;
        const QStringList lines = runAndLog(hooks, &rc);
        QCOMPARE(rc, 0);
        QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"ERROR: Error MainForm", "Exit application"}));
        QVERIFY(!anyMainFormAlive());
    }

    // The end of the desktop session while a dialog waits for its answer:
    // the dialog is answered Cancel, the all-games statistics are saved and
    // the run ends; a dialog that the code opens after it waits no more.
    void endOfTheSessionInADialogEndsTheRun_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("the close question") << QStringLiteral("MessageDlgEx");
        QTest::newRow("a statistics file, then a message") << QStringLiteral("OpenSTS");
    }
    void endOfTheSessionInADialogEndsTheRun()
    {
        QFETCH(QString, dialog);
        int after = -1;
        AnswerNextWindow(QStringLiteral("MainForm"), [&](QWidget *w) {
            // The signal is raised while the dialog is open and waiting. This handler does not
            // close the dialog, so the run itself has to.
            AnswerNextWindow(dialog, [](QWidget *) { ::raise(SIGTERM); });
            if (dialog == u"MessageDlgEx") {
                w->close();
            } else {
                // The button's handler is called directly, with the button as its own sender, and
                // returns once the file dialog has ended. The message opened afterwards must come
                // back as Cancel by itself, since no answer is armed for it.
                TSpriteButton *open = static_cast<TMainForm *>(w)->btnCurrGameStatistic_Open;
                open->OnClick(open);
                after = ShowMessageDialog(QStringLiteral("after"), mtError, mbOK);
            }
        });
        // Only a run that waits for ever meets this: it answers for the
        // operator.
        bool stuck = false;
        QElapsedTimer since;
        since.start();
        QTimer rescue;
        rescue.setInterval(100);
        // The timer also fires inside the dialogs' own event loops, so it can reach a run stuck in
        // one. For the first 8000 ms its ticks do nothing; after that it rejects visible dialogs
        // and records that it had to.
        connect(&rescue, &QTimer::timeout, [&] {
            if (since.elapsed() < 8000)
                return;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) {
                    stuck = true;
                    d->reject();
                }
        });
        rescue.start();
        int rc = -1;
        const QStringList lines = runAndLog({}, &rc);
        rescue.stop();
        QVERIFY(!stuck);
        QCOMPARE(rc, 0);
        QVERIFY(QFile::exists(dir() + QStringLiteral("AllStatisticGames.asg")));
        QCOMPARE(lines.last(), QStringLiteral("Exit application"));
        QVERIFY(!anyMainFormAlive());
        // The variable is set only on the route through the file dialog; on the other one it keeps
        // its -1.
        if (dialog == u"OpenSTS")
            QCOMPARE(after, int(mrCancel));
    }

    // Last: the whole start-up frees what the other cases share.
    void startUpRaisesTheOpenFileLimit()
    {
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
        // The soft limit is lowered to 256 below, which shows a rise only if the hard limit lies
        // clearly above it.
        if (old.rlim_max < 300)
            QSKIP("the hard limit leaves no room to lower the soft one");
        rlimit low = old;
        low.rlim_cur = 256;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        // A second copy: the start-up ends right after the lock.
        QLockFile first(InstanceLockFileName());
        QVERIFY(first.tryLock(0));
        // RunProgram is the whole start-up and not just the main block. The raised limit must be
        // in force even though the held lock ends the run early.
        QCOMPARE(RunProgram({}), 0);
        rlimit after{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &after), 0);
        // The old limits are restored before the comparison, so that a failure there does not
        // leave the process with the lowered one. The soft limit is expected to equal the hard
        // one.
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &old), 0);
        QCOMPARE(after.rlim_cur, old.rlim_max);
    }
};

// Written out by hand because the program needs its own TApplication. It is created before the
// test object and outlives it.
int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestMainBlock test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_main_block.moc"
