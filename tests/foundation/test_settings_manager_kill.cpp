// A process killed with SIGKILL while it saves the profile over and over
// leaves the previous complete file or the new one, never a cut one. The
// test runs itself as that process ("--save-loop DIR FIRST"): generation g
// of the profile has its bounds at (g, g) and every player named after g,
// so the file tells which save it is, and must then be exactly that save.

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"

#include "kill_during_save.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace tlx;

namespace {

void SetGeneration(TProfileSettingManager &AProfile, int AGeneration)
{
    AProfile.SetWindowMaximized(false);
    AProfile.SetAppBounds(TRect{AGeneration, AGeneration, AGeneration + 800, AGeneration + 600});
    for (int id = 1; id <= MaxPlayerId; ++id)
        AProfile.SetPlayerName(id, QStringLiteral("p%1-%2").arg(id).arg(AGeneration));
}

// Generation AGeneration as one save in a fresh folder writes it.
QByteArray SavedGeneration(const QString &ADir, int AGeneration)
{
    SetExeDir(ADir);
    QFile::remove(ADir + QStringLiteral("/tulex.conf"));
    SetGeneration(*GetProfileSettingManager(), AGeneration);
    GetProfileSettingManager()->SaveSetting();
    FreeSettingManagers();
    QFile f(ADir + QStringLiteral("/tulex.conf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int SaveLoop(const QString &ADir, int AFirst)
{
    SetExeDir(ADir);
    TProfileSettingManager *profile = GetProfileSettingManager();
    for (int g = AFirst;; ++g) {
        SetGeneration(*profile, g);
        if (!profile->SaveSetting())
            return 1;
        if (g == AFirst) {
            std::printf("saving\n");
            std::fflush(stdout);
        }
    }
}

} // namespace

class TestSettingsManagerKill : public QObject
{
    Q_OBJECT

private slots:
    void profileSaveKilledLeavesAWholeFile();
};

void TestSettingsManagerKill::profileSaveKilledLeavesAWholeFile()
{
    QTemporaryDir home, scratch;
    QHash<int, QByteArray> expected;
    expected.insert(0, SavedGeneration(home.path(), 0));
    QVERIFY(expected[0].size() > 1000);
    int first = 1;
    for (int round = 0; round < 25; ++round) {
        const QString killed = tlx::testing::KillSaveLoopChild(home.path(), first);
        QVERIFY2(killed.isEmpty(), qPrintable(killed));

        QFile f(home.path() + QStringLiteral("/tulex.conf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Bounds=\\[(\\d+),")).match(QString::fromUtf8(bytes));
        QVERIFY2(m.hasMatch(), bytes.right(200).constData());
        const int g = m.captured(1).toInt();
        QVERIFY(g == 0 || g >= first - 1);
        if (!expected.contains(g))
            expected.insert(g, SavedGeneration(scratch.path(), g));
        QCOMPARE(bytes, expected.value(g));
        first = g + 1;
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--save-loop") == 0)
        return SaveLoop(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    TestSettingsManagerKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings_manager_kill.moc"
