/*
 * Checks RemoveInterruptedSaves, which deletes the temporary files that a broken-off QSaveFile
 * leaves in a folder and returns their names. Each test builds its own temporary folder, calls the
 * function with the name patterns of the save targets, and looks at the returned list as well as
 * at what is left on disk. Folders, links and files with merely similar names must stay.
 */
#include "foundation/save_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void interruptedSavesAreRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        // QSaveFile's temporary files: the target's name, "." and six
        // letters.
        QTest::newRow("a scenario's") << "Game.scna.AbCdEf" << true;
        QTest::newRow("an outdoor scenario's") << "Night.scn.qwErty" << true;
        QTest::newRow("the profile's") << "tulex.conf.ABCDEF" << true;
        // The target here is ".scna": the * stands for no characters at all, and hidden files have
        // to be looked at too.
        QTest::newRow("a hidden target's") << ".scna.AbCdEf" << true;
        QTest::newRow("the scenario itself") << "Game.scna" << false;
        QTest::newRow("five letters") << "Game.scna.AbCdE" << false;
        QTest::newRow("seven letters") << "Game.scna.AbCdEfG" << false;
        // "backup" has six letters too, so the length alone does not decide: the names removed
        // above each have a capital among their six letters, this one has none.
        QTest::newRow("a copy the operator made") << "tulex.conf.backup" << false;
        QTest::newRow("a digit") << "Game.scna.AbCdE1" << false;
        QTest::newRow("another file's") << "notes.txt.AbCdEf" << false;
        QTest::newRow("another case") << "Game.SCNA.AbCdEf" << false;
        // Without its last seven characters this is "Game.scna.old", which fits no pattern; a
        // pattern has to match the whole target name, not a part of it.
        QTest::newRow("a target's name inside") << "Game.scna.old.AbCdEf" << false;
    }
    void interruptedSavesAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QStringList got = RemoveInterruptedSaves(dir.path(), {QStringLiteral("*.scna"), QStringLiteral("*.scn"),
                                                                    QStringLiteral("tulex.conf")});
        // The list holds bare file names, without the folder's path.
        QCOMPARE(got, removed ? QStringList{name} : QStringList{});
        QCOMPARE(QFile::exists(dir.filePath(name)), !removed);
    }

    void foldersAndLinksAreLeftAlone()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Game.scna.AbCdEf")));
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("kept"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The link leads to an existing file, so a check that follows links would take it for a
        // plain file.
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("Other.scna.AbCdEf"))));
        QCOMPARE(RemoveInterruptedSaves(dir.path(), {QStringLiteral("*.scna")}), QStringList{});
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Game.scna.AbCdEf"))).isDir());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Other.scna.AbCdEf"))).isSymLink());
        QVERIFY(QFile::exists(target));
    }

    void aMissingFolderIsNoError()
    {
        QTemporaryDir dir;
        QCOMPARE(RemoveInterruptedSaves(dir.filePath(QStringLiteral("none")), {QStringLiteral("*.scna")}), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "test_save_file.moc"
