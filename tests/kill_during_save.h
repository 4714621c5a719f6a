#pragma once
// The crash tests of the file saves: this test program started again as a
// child that keeps saving AFile, killed with SIGKILL at a random moment
// once it has said it is saving.

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

#include <csignal>

namespace tlx::testing {

// Empty when the child started, saved and died of the kill; else what went
// wrong.
inline QString KillSaveLoopChild(const QString &AFile, int AFirstGeneration)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--save-loop"), AFile, QString::number(AFirstGeneration)});
    if (!child.waitForReadyRead(10000))
        return QStringLiteral("the saving child did not start");
    QTest::qSleep(int(QRandomGenerator::global()->bounded(20)));
    ::kill(pid_t(child.processId()), SIGKILL);
    if (!child.waitForFinished(10000))
        return QStringLiteral("the killed child did not end");
    if (child.exitStatus() != QProcess::CrashExit)
        return QStringLiteral("the child ended of its own");
    return QString();
}

} // namespace tlx::testing
