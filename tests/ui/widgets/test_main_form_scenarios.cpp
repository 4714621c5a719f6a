// The main window's scenario manager: made by Initialize, which lists the
// scenario folder of the program folder, and freed with the window.

#include "foundation/utils.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "game/scenariy_manager.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"

#include <QDir>
#include <QtTest>

using namespace tlx;

// Each data row writes the same four scenario files under another mode and compares the names the
// window lists. The folder must be complete before Initialize.
class TestMainFormScenarios : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

    QString dir() const { return home.Path() + u'/'; }
    // Makes the parent folder too, so a name may hold a subfolder. The file is closed on return,
    // which puts its bytes on disk before the window reads them. A failed QVERIFY leaves only this
    // helper.
    void writeFile(const QString &AName, const QByteArray &ABytes)
    {
        QDir().mkpath(QFileInfo(dir() + AName).absolutePath());
        QFile f(dir() + AName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init() { home.Begin(); }
    void cleanup() { home.End(); }

    void initializeListsTheScenarioFolder_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QStringList>("listed");
        // Alpha.scna has an empty Name and is listed under its file name. Upper.SCNA and
        // outdoor.scn are left out, and the built-in default comes last.
        QTest::newRow("Tulex") << QByteArray("Tulex") << QStringList{"Alpha", "beta", "Сценарий по умолчанию"};
        // Only the .scn file is listed in this mode, again followed by the default.
        QTest::newRow("NoTulex") << QByteArray("NoTulex") << QStringList{"outdoor", "Сценарий по умолчанию"};
    }
    void initializeListsTheScenarioFolder()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QStringList, listed);
        writeFile(QStringLiteral("config.ini"), "[Config_Server]\r\nversion_type=" + mode + "\r\n");
        writeFile(QStringLiteral("Scenarios/b.scna"), "[General]\r\nName=beta\r\n");
        writeFile(QStringLiteral("Scenarios/Alpha.scna"), "[General]\r\nName=\r\n");
        writeFile(QStringLiteral("Scenarios/Upper.SCNA"), "[General]\r\nName=Upper\r\n");
        writeFile(QStringLiteral("Scenarios/outdoor.scn"), "[General]\r\nName=outdoor\r\n");

        // Declared outside the block so that it outlives the window and its manager.
        std::shared_ptr<TScenariy> held;
        {
            TMainForm form;
            QCOMPARE(form.ScenariyManager(), nullptr);
            QVERIFY(form.Initialize());
            QVERIFY(form.ScenariyManager());
            QStringList names;
            for (const auto &s : form.ScenariyManager()->Scenariys())
                names << s->ScenariyName();
            QCOMPARE(names, listed);
            held = form.ScenariyManager()->Items(0);
        }
        // The window is gone with its manager; a scenario still held is not.
        QCOMPARE(held->ScenariyName(), listed.first());
        // A count of 1 shows that the destroyed window and manager kept no reference of their own.
        QCOMPARE(held.use_count(), 1);
    }
};

QTEST_MAIN(TestMainFormScenarios)
#include "test_main_form_scenarios.moc"
