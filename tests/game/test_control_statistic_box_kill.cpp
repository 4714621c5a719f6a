// A process killed with SIGKILL while it saves a statistics file over and
// over leaves the previous complete file or the new one, never a cut one.
// The test runs itself as that process ("--save-loop FILE FIRST"):
// generation g of the store has every player in it with g frags and a
// name after g, so the file tells which save it is, and must then be
// exactly that save.

#include "game/control_statistic_box.h"

#include "foundation/utils.h"

#include "kill_during_save.h"
#include "statistic_box_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace tlx;
using namespace tlx::testing;

namespace {

void SetGeneration(TTLXStatisticBox &ABox, int AGeneration)
{
    TStatisticPlayersLocker lock(ABox);
    for (int id = 1; id <= StatisticPlayerCount; ++id) {
        TTLXPlayerStatisticParamList &p = ABox.GetPlayerStatisticParamList(id);
        p.GetPlayerStatisticParam(pspUsed).SetAsBoolean(true);
        p.GetPlayerStatisticParam(pspPlayerName).SetAsString(QStringLiteral("p%1-%2").arg(id).arg(AGeneration));
        p.GetPlayerStatisticParam(pspFragov).SetAsInteger(AGeneration);
    }
}

// Generation AGeneration as one save to a fresh file writes it.
QByteArray SavedGeneration(const QString &AFile, int AGeneration)
{
    QFile::remove(AFile);
    TTLXCurrStatisticBox box(quietSettings());
    SetGeneration(box, AGeneration);
    if (!box.SaveToFile(AFile))
        return QByteArray();
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int SaveLoop(const QString &AFile, int AFirst)
{
    TTLXCurrStatisticBox box(quietSettings());
    for (int g = AFirst;; ++g) {
        SetGeneration(box, g);
        if (!box.SaveToFile(AFile))
            return 1;
        if (g == AFirst) {
            std::printf("saving\n");
            std::fflush(stdout);
        }
    }
}

} // namespace

class TestControlStatisticBoxKill : public QObject
{
    Q_OBJECT

private slots:
    void statisticsSaveKilledLeavesAWholeFile();
};

void TestControlStatisticBoxKill::statisticsSaveKilledLeavesAWholeFile()
{
    QTemporaryDir home, scratch;
    SetExeDir(home.path() + QLatin1Char('/'));
    const QString file = home.path() + QLatin1Char('/') + AllStatisticFileName;
    const QString scratchFile = scratch.path() + QLatin1Char('/') + AllStatisticFileName;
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
        TTLXCurrStatisticBox back(quietSettings());
        QCOMPARE(back.LoadFromFile(file), TStatisticLoadResult::Read);
        int g = 0;
        {
            TStatisticPlayersLocker lock(back);
            g = back.GetPlayerStatisticParam(1, pspFragov).AsInteger();
            QCOMPARE(back.GetPlayerStatisticParam(127, pspFragov).AsInteger(), g);
        }
        QVERIFY(g == 0 || g >= first - 1);
        if (!expected.contains(g))
            expected.insert(g, SavedGeneration(scratchFile, g));
        QCOMPARE(bytes, expected.value(g));
        first = g + 1;
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--save-loop") == 0) {
        SetExeDir(QFileInfo(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/'));
        return SaveLoop(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    TestControlStatisticBoxKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_control_statistic_box_kill.moc"
