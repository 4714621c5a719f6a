/*
 * Writes small workbooks with TXlsxSheetWriter and reads them back with ReadXlsxSheet, so names,
 * widths, bold marks and texts are judged by what reached the disk. Settings and texts are
 * collected in the writer first, and Save then creates the file. The failure tests check that Save
 * returns false, leaves a message in ErrorString and neither leaves partial files nor harms what
 * was there.
 */
#include "foundation/xlsx_sheet_writer.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tlx;
using namespace tlx::testing;

// Each test that saves uses its own QTemporaryDir, which is deleted at the end of the test, so the
// folder listings show only what that test produced.
class TestXlsxSheetWriter : public QObject
{
    Q_OBJECT
private slots:
    void validSheetName_data();
    void validSheetName();
    void writesWidthsBoldRowAndTexts();
    void nameThatLibraryRefusesIsMadeValid();
    void unwritableFolderFailsAndLeavesNothing();
    void failedSaveKeepsExistingFile();
    void replacesExistingFile();
};

void TestXlsxSheetWriter::validSheetName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Statistic" << "Statistic";
    // Each character forbidden in a sheet name becomes a hyphen, so the length stays the same.
    QTest::newRow("short date") << "Statistic 12/19/25" << "Statistic 12-19-25";
    QTest::newRow("all forbidden") << "a[b]c:d*e?f/g\\h" << "a-b-c-d-e-f-g-h";
    QTest::newRow("cut to 31") << "1234567890123456789012345678901234567890" << "1234567890123456789012345678901";
    // The limit of 31 counts characters and not UTF-8 bytes, of which each Cyrillic letter takes
    // two.
    QTest::newRow("cyrillic cut to 31 characters")
        << QString::fromUtf8("Статистика всех игр за 19.12.2025 года") << QString::fromUtf8("Статистика всех игр за 19.12.20");
    // Apostrophes are refused only at the two ends of a name, where they become underscores;
    // inside they stay.
    QTest::newRow("apostrophes at the ends") << "'quoted'" << "_quoted_";
    QTest::newRow("apostrophe inside") << "it's" << "it's";
    QTest::newRow("empty") << "" << "Sheet1";
}

void TestXlsxSheetWriter::validSheetName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(TXlsxSheetWriter::ValidSheetName(name), expected);
}

void TestXlsxSheetWriter::writesWidthsBoldRowAndTexts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    TXlsxSheetWriter w;
    w.SetSheetName("Game 12/19/25");
    w.SetColumnWidth(0, 20);
    w.SetColumnWidth(1, 5);
    w.SetRowBold(0);
    w.WriteText(0, 0, "ID");
    w.WriteText(0, 1, QString::fromUtf8("Имя игрока"));
    w.WriteText(1, 0, "7");
    w.WriteText(1, 1, "Red");
    QVERIFY2(w.Save(path), qPrintable(w.ErrorString()));

    const TXlsxSheet s = ReadXlsxSheet(path);
    QVERIFY(s.Ok);
    QCOMPARE(s.Name, QString("Game 12-19-25"));
    // The library stores a width of n characters with the font's padding.
    QCOMPARE(s.ColumnWidths.value(0), 20.7109375);
    QCOMPARE(s.ColumnWidths.value(1), 5.7109375);
    QCOMPARE(s.Row(0), QStringList({"ID", QString::fromUtf8("Имя игрока")}));
    QCOMPARE(s.Row(1), QStringList({"7", "Red"}));
    QVERIFY(s.BoldRows.contains(0));
    QVERIFY(!s.BoldRows.contains(1));
    // Bold is checked on the row and on its written cells, since a cell carries a format of its
    // own beside that of the row.
    QVERIFY(s.BoldCells.contains({0, 0}));
    QVERIFY(s.BoldCells.contains({0, 1}));
    QVERIFY(!s.BoldCells.contains({1, 0}));
    // Nothing is left beside the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.xlsx"}));
}

void TestXlsxSheetWriter::nameThatLibraryRefusesIsMadeValid()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("n.xlsx");
    TXlsxSheetWriter w;
    w.SetSheetName("'[Report]: 1/2 * ? \\ of a very long name that goes on'");
    QVERIFY2(w.Save(path), qPrintable(w.ErrorString()));
    // The apostrophe becomes an underscore, each bracket, colon, slash, asterisk, question mark
    // and backslash a hyphen, and the cut at 31 falls just behind the blank after "very". That
    // blank is kept, and the closing apostrophe is already cut off.
    QCOMPARE(ReadXlsxSheet(path).Name, QString("_-Report-- 1-2 - - - of a very "));
}

void TestXlsxSheetWriter::unwritableFolderFailsAndLeavesNothing()
{
    // A folder that is not there cannot be written to, whatever the rights.
    QTemporaryDir dir;
    TXlsxSheetWriter w;
    w.WriteText(0, 0, "x");
    QVERIFY(!w.Save(dir.filePath("missing/out.xlsx")));
    QVERIFY(!w.ErrorString().isEmpty());
    // Folders are listed too, so this also proves that Save did not create the missing folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestXlsxSheetWriter::failedSaveKeepsExistingFile()
{
    // A target that is a folder cannot be replaced: the write succeeds
    // beside it, the rename fails, and nothing partial stays.
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("taken.xlsx");
    // The file makes the folder non-empty, so that it cannot be replaced by a rename. The
    // temporary QFile closes at the end of the statement.
    QFile(dir.filePath("taken.xlsx/keep")).open(QIODevice::WriteOnly);
    TXlsxSheetWriter w;
    w.WriteText(0, 0, "x");
    QVERIFY(!w.Save(dir.filePath("taken.xlsx")));
    QVERIFY(!w.ErrorString().isEmpty());
    // Only files are listed, hidden ones included, so the folder itself does not show but a
    // forgotten temporary file would.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(QFile::exists(dir.filePath("taken.xlsx/keep")));
}

void TestXlsxSheetWriter::replacesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.xlsx");
    {
        // The block closes the file, so the old content is on disk before Save replaces it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    TXlsxSheetWriter w;
    w.WriteText(0, 0, "new");
    QVERIFY(w.Save(path));
    QCOMPARE(ReadXlsxSheet(path).Text(0, 0), QString("new"));
}

QTEST_GUILESS_MAIN(TestXlsxSheetWriter)
#include "test_xlsx_sheet_writer.moc"
