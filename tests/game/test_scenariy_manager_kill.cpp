// A process killed with SIGKILL while it saves a scenario over and over
// leaves the previous complete file or the new one, never a cut one. The
// test runs itself as that process ("--save-loop FILE FIRST"): generation
// g of the scenario is named after g and lasts g minutes, so the file
// tells which save it is, and must then be exactly that save.

#include "game/scenariy_manager.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/utils.h"

#include "kill_during_save.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace tlx;

namespace {

void SetGeneration(TScenariy &AScenariy, int AGeneration)
{
    AScenariy.SetScenariyName(QStringLiteral("g%1").arg(AGeneration));
    AScenariy.SetScenariyTime(AGeneration + 1);
    AScenariy.SetCommandRedName(QStringLiteral("Red %1").arg(AGeneration));
    AScenariy.SetCommandActive(CtRed, true);
    AScenariy.SetCommandActive(CtBlue, true);
}

// Generation AGeneration as one save to a fresh file writes it.
QByteArray SavedGeneration(const QString &AFile, int AGeneration)
{
    QFile::remove(AFile);
    TScenariy s(AFile);
    SetGeneration(s, AGeneration);
    if (!s.SaveScenariy())
        return QByteArray();
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int SaveLoop(const QString &AFile, int AFirst)
{
    TScenariy s(AFile);
    for (int g = AFirst;; ++g) {
        SetGeneration(s, g);
        if (!s.SaveScenariy())
            return 1;
        if (g == AFirst) {
            std::printf("saving\n");
            std::fflush(stdout);
        }
    }
}

} // namespace

class TestScenariyManagerKill : public QObject
{
    Q_OBJECT

private slots:
    void scenarioSaveKilledLeavesAWholeFile();
};

void TestScenariyManagerKill::scenarioSaveKilledLeavesAWholeFile()
{
    QTemporaryDir home, scratch;
    SetExeDir(home.path() + QLatin1Char('/'));
    const QString file = home.path() + QStringLiteral("/Scenarios/match.scna");
    const QString scratchFile = scratch.path() + QStringLiteral("/Scenarios/match.scna");
    QHash<int, QByteArray> expected;
    expected.insert(0, SavedGeneration(file, 0));
    QVERIFY(expected[0].size() > 10000);
    int first = 1;
    for (int round = 0; round < 25; ++round) {
        const QString killed = tlx::testing::KillSaveLoopChild(file, first);
        QVERIFY2(killed.isEmpty(), qPrintable(killed));

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        TScenariy back(file);
        back.LoadScenariy(true);
        QVERIFY2(back.ScenariyName().startsWith(u'g'), qPrintable(back.ScenariyName()));
        bool ok = false;
        const int g = back.ScenariyName().mid(1).toInt(&ok);
        QVERIFY(ok);
        QCOMPARE(back.ScenariyTime(), g + 1);
        QVERIFY(g == 0 || g >= first - 1);
        if (!expected.contains(g))
            expected.insert(g, SavedGeneration(scratchFile, g));
        QCOMPARE(bytes, expected.value(g));
        first = g + 1;
    }
    FreeSettingManagers();
    FreeLogFile();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--save-loop") == 0) {
        SetExeDir(QFileInfo(QString::fromLocal8Bit(argv[2])).absolutePath() + QStringLiteral("/../"));
        return SaveLoop(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    TestScenariyManagerKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_scenariy_manager_kill.moc"
