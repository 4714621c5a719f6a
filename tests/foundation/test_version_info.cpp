/*
 * Checks how a dotted file version is split into four numbers and shortened to three for display,
 * and that the program's own version strings match the build's definition.
 */
#include "foundation/version_info.h"

#include <QtTest>

using namespace tlx;

class TestVersionInfo : public QObject
{
    Q_OBJECT
private slots:
    void versionText_data()
    {
        QTest::addColumn<QString>("fileVersion");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("any");
        QTest::newRow("four parts") << "13.10.24.0" << "13.10.24" << true;
        // All zeros count as no version, giving false and an empty text, whereas one non-zero part
        // is enough for true.
        QTest::newRow("all zero") << "0.0.0.0" << "" << false;
        QTest::newRow("build only") << "0.0.0.7" << "0.0.0" << true;
        QTest::newRow("two parts") << "2.5" << "2.5.0" << true;
        // A part that is not a number becomes 0 and keeps its place; missing parts are filled with
        // 0 in the same way.
        QTest::newRow("not a number") << "1.x.3.0" << "1.0.3" << true;
        QTest::newRow("empty") << "" << "" << false;
        QTest::newRow("more than four") << "1.2.3.4.5" << "1.2.3" << true;
    }
    void versionText()
    {
        QFETCH(QString, fileVersion);
        QFETCH(QString, text);
        QFETCH(bool, any);
        int a, b, c, d;
        QCOMPARE(VersionNumbersOf(fileVersion, a, b, c, d), any);
        QCOMPARE(VersionTextOf(fileVersion), text);
    }

    void programVersionComesFromTheBuild()
    {
        // The strings are filled by this call and emptied by ClearVersionInfo, so the getters must
        // be checked in between.
        ReadVersionInfo();
        QCOMPARE(ProgramFileVersion(), QStringLiteral(TLX_VERSION_TEXT));
        QCOMPARE(ProgramInternalName(), QStringLiteral("Tulex"));
        QCOMPARE(GetProgramVersionText(), VersionTextOf(QStringLiteral(TLX_VERSION_TEXT)));
        ClearVersionInfo();
        QCOMPARE(GetProgramVersionText(), QString());
    }

    void otherFilesCarryNoVersion()
    {
        QString name, version;
        QVERIFY(!ReadFileVersionStrings(QStringLiteral("/bin/sh"), name, version));
    }
};

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "test_version_info.moc"
