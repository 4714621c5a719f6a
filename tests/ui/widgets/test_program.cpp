// The real program, started as the operator would start it.

#include "support_shell.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using tlx::testing::LogLines;

// Holds the program's lock in the test process, starts the built binary as a child against it, and
// judges the child by its exit status and what it leaves in a throwaway home directory.
class TestProgram : public QObject
{
    Q_OBJECT

    QString program() const { return QStringLiteral(TLX_BINARY_DIR "/src/app/tulex"); }

private slots:
    void secondCopyEndsWithOneLogLineAndNoWindow()
    {
        if (!QFile::exists(program()))
            QSKIP("the program is not built");
        QTemporaryDir runtime;
        QTemporaryDir home;
        // The first copy's lock, held here.
        QLockFile first(runtime.path() + QStringLiteral("/TulexBrimwel.lock"));
        // Zero means no waiting. The lock lasts until the function returns, so it outlives the
        // child, and it is released before the older runtime directory is removed.
        QVERIFY(first.tryLock(0));

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Must name the directory holding the lock, or the child would not meet it.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(program(), {QStringLiteral("--home"), home.path()});
        // A copy that keeps running fails here after 20 s.
        QVERIFY(second.waitForFinished(20000));
        // Checked first because an exit code means nothing after a crash.
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        const QStringList logs = QDir(home.path() + QStringLiteral("/Logs")).entryList({QStringLiteral("*.log")});
        // Also guards first() below, which needs a non-empty list.
        QCOMPARE(logs.size(), 1);
        QCOMPARE(LogLines(home.path() + QStringLiteral("/Logs/") + logs.first()),
                 QStringList{QStringLiteral("Run application")});
        // It never got as far as the main window's temporary folder.
        QVERIFY(!QDir(home.path() + QStringLiteral("/Temp")).exists());
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
