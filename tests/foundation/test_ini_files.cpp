/*
 * Pins down the INI writer and readers byte by byte. TMemIniFileSave gathers lines in memory and
 * writes them all at UpdateFile, as UTF-8 with a byte order mark and CRLF line ends;
 * TMemIniFileLoad takes a file in when it is made and then answers lookups by section and key. The
 * writer tests compare raw bytes, the reader tests feed bytes written by WriteBytes, and the last
 * test joins both sides. The folder sync test relies on the recorder header, which replaces fsync
 * for the whole program and so must be included just once.
 */
#include "foundation/ini_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "folder_sync_recorder.h"
#include "support_files.h"

using namespace tlx;
using tlx::testing::FolderSyncs;
using tlx::testing::ReadAll;
using tlx::testing::WriteBytes;

namespace {

// The parser fixture: every line rule in one file.
const char kParserFixture[] =
    "\xEF\xBB\xBF"
    "before=ignored\r\n"
    "// before the first section\r\n"
    "[  Main  ]\r\n"
    "  Key   =   value with blanks   \r\n"
    "abc=b=c\r\n"
    "Empty=\r\n"
    "; Commented=yes\r\n"
    "// Slashed=yes\r\n"
    "\t\r\n"
    "NoEquals\r\n"
    "[Broken=1\r\n"
    "[Half\r\n"
    "MiXeD=Case\r\n"
    "Key=second\r\n"
    "[main]\r\n"
    "Key=from duplicate\r\n"
    "Only2=in duplicate\r\n"
    "[EmptySection]\r\n"
    "\r\n"
    "[Last]\n"
    "lf=only\r"
    "cr=only";

} // namespace

class TestIniFiles : public QObject
{
    Q_OBJECT
private:
    // One folder serves the whole run, since QtTest uses a single object for all tests. Files of
    // earlier tests stay in it, so each test takes its own file name or writes the file anew
    // first.
    QTemporaryDir FDir;
    QString Path(const QString &name) const { return FDir.filePath(name); }

private slots:
    void writerFixtureIsByteExact()
    {
        const QString file = Path(QStringLiteral("w.ini"));
        TMemIniFileSave ini(file);
        ini.BeginSection(QStringLiteral("S"));
        ini.WriteBool(QStringLiteral("B"), true);
        ini.WriteInteger(QStringLiteral("N"), -5);
        ini.WriteComment(QStringLiteral("note"));
        ini.EndSection();
        QVERIFY(!QFile::exists(file)); // nothing is written before UpdateFile
        QVERIFY(ini.UpdateFile());
        // The mark comes first, and the blank line at the end comes from EndSection. A hex escape
        // ends at the first character that is no hex digit, here "[", so a text starting with a to
        // f or a digit would need a split literal.
        QCOMPARE(ReadAll(file), QByteArray("\xEF\xBB\xBF[S]\r\nB=1\r\nN=-5\r\n// note\r\n\r\n"));
    }

    void writerKeepsOrderDuplicatesAndBlanks()
    {
        const QString file = Path(QStringLiteral("order.ini"));
        TMemIniFileSave ini(file);
        // A line may be written before any section. The blanks around the value go out as given,
        // although the reader trims them when it reads.
        ini.WriteString(QStringLiteral("outside"), QStringLiteral(" x "));
        ini.BeginSection(QStringLiteral("Sec"));
        ini.WriteString(QStringLiteral("k"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("k"), QStringLiteral("Игрок 1"));
        ini.WriteBool(QStringLiteral("f"), false);
        QVERIFY(ini.UpdateFile());
        // Both "k" lines stay, in the order of the calls. Without EndSection no blank line
        // follows, and the five Cyrillic letters take two bytes each.
        QCOMPARE(ReadAll(file), QByteArray("\xEF\xBB\xBFoutside= x \r\n[Sec]\r\nk=1\r\nk=\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA 1\r\nf=0\r\n"));
    }

    void writerWritesTheSameFileAgain()
    {
        const QString file = Path(QStringLiteral("again.ini"));
        TMemIniFileSave ini(file);
        ini.BeginSection(QStringLiteral("A"));
        QVERIFY(ini.UpdateFile());
        // Puts other bytes in the file, so the second UpdateFile passes only if it kept its lines
        // and writes them all again.
        WriteBytes(file, "changed");
        QVERIFY(ini.UpdateFile());
        QCOMPARE(ReadAll(file), QByteArray("\xEF\xBB\xBF[A]\r\n"));
    }

    void writerOfNoLinesWritesOnlyTheMark()
    {
        const QString file = Path(QStringLiteral("empty.ini"));
        TMemIniFileSave ini(file);
        QVERIFY(ini.UpdateFile());
        QCOMPARE(ReadAll(file), QByteArray("\xEF\xBB\xBF"));
    }

    void writerLineBreaksCannotMakeLines_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("lf section") << QStringLiteral("Bob\n[General]") << QByteArray("Name=Bob [General]");
        // Each CR and each LF becomes one blank, so a CRLF leaves two of them in the value.
        QTest::newRow("crlf key") << QStringLiteral("Bob\r\nLanguage=XYZ") << QByteArray("Name=Bob  Language=XYZ");
        QTest::newRow("lone cr") << QStringLiteral("a\rb") << QByteArray("Name=a b");
        QTest::newRow("plain") << QStringLiteral("plain") << QByteArray("Name=plain");
    }
    void writerLineBreaksCannotMakeLines()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        const QString file = Path(QStringLiteral("crlf.ini"));
        TMemIniFileSave ini(file);
        ini.BeginSection(QStringLiteral("PlayerName"));
        ini.WriteString(QStringLiteral("Name"), value);
        // Comments and section names go through the same replacement as values; otherwise "[X]"
        // would start a section and "Z=1" would become a key.
        ini.WriteComment(QStringLiteral("c\n[X]"));
        ini.BeginSection(QStringLiteral("Y\r\nZ=1"));
        QVERIFY(ini.UpdateFile());
        QCOMPARE(ReadAll(file), QByteArray("\xEF\xBB\xBF[PlayerName]\r\n") + line + "\r\n// c [X]\r\n[Y  Z=1]\r\n");

        TMemIniFileLoad back(file);
        // The comment comes back as a key, because the reader skips lines that start with ";" but
        // not those that start with "//".
        QCOMPARE(back.ReadSection(QStringLiteral("PlayerName")), (QStringList{"Name", "// c [X]"}));
        QVERIFY(!back.SectionExists(QStringLiteral("General")));
        QVERIFY(!back.SectionExists(QStringLiteral("X")));
    }

    void writerSyncsTheFolderAfterTheRename()
    {
        // What a power cut must not undo: the new file in place of the old
        // one, the temporary file gone.
        QVERIFY(QDir().mkpath(Path(QStringLiteral("sync"))));
        const QString file = Path(QStringLiteral("sync/Game.scna"));
        WriteBytes(file, "old");
        TMemIniFileSave ini(file);
        ini.BeginSection(QStringLiteral("General"));
        // The list belongs to the whole program, so the syncs of earlier saves have to be dropped
        // before this one is counted.
        FolderSyncs().clear();
        QVERIFY(ini.UpdateFile());
        // The recorder gets its path from /proc/self/fd, where symbolic links are already
        // resolved. The expected path must be resolved too, or the test would fail where the
        // temporary folder lies behind a link.
        const QString folder = QFileInfo(Path(QStringLiteral("sync"))).canonicalFilePath();
        // Counts folders only: the recorder passes over the fsync of an ordinary file.
        QCOMPARE(FolderSyncs().size(), 1);
        QCOMPARE(FolderSyncs().first().Folder, folder);
        // The names are those present at the moment of the sync. A sync before the rename would
        // list the temporary file too, even a hidden one.
        QCOMPARE(FolderSyncs().first().Entries, QStringList{QStringLiteral("Game.scna")});
        QCOMPARE(ReadAll(file), QByteArray("\xEF\xBB\xBF[General]\r\n"));
    }

    void writerFailureLeavesNoFile()
    {
        const QString file = Path(QStringLiteral("missing/dir/x.ini"));
        TMemIniFileSave ini(file);
        ini.BeginSection(QStringLiteral("A"));
        // The writer does not make missing folders, so the save fails and says why in ErrorString.
        QVERIFY(!ini.UpdateFile());
        QVERIFY(!ini.ErrorString().isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    void parserTable_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // A text that the fixture does not hold, so a key with an empty value can be told from a
        // key that yields the default.
        const QString def = QStringLiteral("<default>");
        QTest::newRow("trimmed section, key and value") << "Main" << "Key" << "value with blanks";
        QTest::newRow("any case of section and key") << "MAIN" << "kEY" << "value with blanks";
        // The line is split at its first "=", and the rest belongs to the value.
        QTest::newRow("a=b=c") << "main" << "abc" << "b=c";
        QTest::newRow("empty value is not the default") << "Main" << "Empty" << "";
        QTest::newRow("; line is skipped") << "Main" << "; Commented" << def;
        QTest::newRow("// line is a line, not a comment") << "Main" << "// Slashed" << "yes";
        QTest::newRow("line without = has no value") << "Main" << "NoEquals" << def;
        // Without a closing "]" the line is an ordinary one: "[Broken=1" gives the key "[Broken"
        // with the value "1".
        QTest::newRow("unclosed heading with = is a key") << "Main" << "[Broken" << "1";
        QTest::newRow("unclosed heading is not a section") << "Half" << "MiXeD" << def;
        // "[Half" opens no section, so the line after it still belongs to Main.
        QTest::newRow("lines after an unclosed heading stay") << "Main" << "mixed" << "Case";
        QTest::newRow("first of two keys wins") << "Main" << "Key" << "value with blanks";
        QTest::newRow("first of two sections wins") << "Main" << "Key" << "value with blanks";
        // The second "[main]" is the same name in another case. Its lines are dropped, not merged
        // into the first section.
        QTest::newRow("key only in the duplicate section") << "Main" << "Only2" << def;
        // Lines above the first heading can't be reached, not even through an empty section name.
        QTest::newRow("before the first section") << "" << "before" << def;
        QTest::newRow("absent section") << "Nope" << "Key" << def;
        QTest::newRow("absent key") << "Main" << "Nope" << def;
        QTest::newRow("lf line end") << "Last" << "lf" << "only";
        QTest::newRow("cr line end and no last end") << "Last" << "cr" << "only";
    }
    void parserTable()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString file = Path(QStringLiteral("parser.ini"));
        WriteBytes(file, kParserFixture);
        TMemIniFileLoad ini(file);
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), expected);
    }

    void readSectionAndExistence()
    {
        const QString file = Path(QStringLiteral("parser.ini"));
        WriteBytes(file, kParserFixture);
        TMemIniFileLoad ini(file);
        // An entry put in beforehand shows that ReadSection clears the list and does not append to
        // it.
        QStringList keys{QStringLiteral("stale")};
        ini.ReadSection(QStringLiteral("main"), keys);
        // Keys come in file order and with repeats, so "Key" stands twice. The ";" line and the
        // line with only a tab are left out, while a line without "=" is listed whole.
        QCOMPARE(keys, (QStringList{"Key", "abc", "Empty", "// Slashed", "NoEquals", "[Broken",
                                    "[Half", "MiXeD", "Key"}));
        QVERIFY(ini.SectionExists(QStringLiteral("MAIN")));
        QVERIFY(!ini.SectionExists(QStringLiteral("EmptySection"))); // no lines: counts as absent
        QVERIFY(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("empty")));
        // A line without "=" counts as existing here, although ReadString gives the default for
        // it.
        QVERIFY(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("noequals")));
        QVERIFY(!ini.ValueExists(QStringLiteral("Main"), QStringLiteral("Only2")));
        // For an absent section the list is emptied too, so the caller does not go on with the
        // keys read before.
        ini.ReadSection(QStringLiteral("Nope"), keys);
        QVERIFY(keys.isEmpty());
    }

    void typedReads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("asInteger");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<double>("asFloat");
        // Defaults: integer 7, Boolean true, float 2.5.
        QTest::newRow("decimal") << "42" << 42 << true << 42.0;
        QTest::newRow("negative") << "-5" << -5 << true << -5.0;
        QTest::newRow("zero is false") << "0" << 0 << false << 0.0;
        // 1 * 16 + 15 = 31. Hex is taken for integers only; the float read falls back to its
        // default.
        QTest::newRow("dollar hex") << "$1F" << 31 << true << 2.5;
        QTest::newRow("0x hex") << "0x10" << 16 << true << 2.5;
        // Either a comma or a point works as the decimal sign for a float. The integer read does
        // not cut the text to 1 but gives its default 7.
        QTest::newRow("comma decimals") << "1,5" << 7 << true << 1.5;
        QTest::newRow("point decimals") << "0.25" << 7 << true << 0.25;
        // Not a number, so all three reads give their defaults; the Boolean is true here because
        // its default is.
        QTest::newRow("text") << "true" << 7 << true << 2.5;
        QTest::newRow("empty") << "" << 7 << true << 2.5;
        // Above the int limit of 2147483647, so the integer read gives the default and not a
        // wrapped number. A double still holds the value exactly.
        QTest::newRow("too large") << "99999999999" << 7 << true << 99999999999.0;
    }
    void typedReads()
    {
        QFETCH(QString, text);
        QFETCH(int, asInteger);
        QFETCH(bool, asBool);
        QFETCH(double, asFloat);
        const QString file = Path(QStringLiteral("typed.ini"));
        WriteBytes(file, "[T]\r\nv=" + text.toUtf8() + "\r\n");
        TMemIniFileLoad ini(file);
        QCOMPARE(ini.ReadInteger(QStringLiteral("T"), QStringLiteral("v"), 7), asInteger);
        QCOMPARE(ini.ReadBool(QStringLiteral("T"), QStringLiteral("v"), true), asBool);
        QCOMPARE(ini.ReadFloat(QStringLiteral("T"), QStringLiteral("v"), 2.5), asFloat);
        QCOMPARE(ini.ReadInteger(QStringLiteral("T"), QStringLiteral("absent"), 7), 7);
        // The reads above use the default true; false here shows that the caller's default is what
        // comes back.
        QCOMPARE(ini.ReadBool(QStringLiteral("T"), QStringLiteral("absent"), false), false);
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF[S]\r\nName=\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA\r\n");
        QTest::newRow("utf-8 without mark") << QByteArray("[S]\r\nName=\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA\r\n");
        // These bytes are not valid UTF-8: 0xC8 calls for a following byte from 0x80 to 0xBF, and
        // 0xE3 is none. That is what sets the file apart from the row without a mark.
        QTest::newRow("windows-1251") << QByteArray("[S]\r\nName=\xC8\xE3\xF0\xEE\xEA\r\n");
        QByteArray utf16("\xFF\xFE");
        const QString text = QStringLiteral("[S]\r\nName=Игрок\r\n");
        // Copies the string's units as they lie in memory, two bytes each, which gives UTF-16LE on
        // a little-endian machine.
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("utf-16le with mark") << utf16;
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        const QString file = Path(QStringLiteral("enc.ini"));
        WriteBytes(file, bytes);
        TMemIniFileLoad ini(file);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("Name"), QString()), QStringLiteral("Игрок"));
    }

    // The first byte, 0xA8, can't start a UTF-8 letter, so the text has to be read by the code
    // page, one letter for each byte.
    void windows1251UpperHalf()
    {
        // Spot checks of the table against the code page's own chart.
        QCOMPARE(DecodeIniText("\xA8\xB8\xB9\x88\x96\xC0\xFF"), QStringLiteral("Ёё№€–Ая"));
    }

    void missingOrUnreadableFileIsEmpty()
    {
        TMemIniFileLoad none(Path(QStringLiteral("does-not-exist.ini")));
        // A missing file is an ordinary case and not a failure: each read simply gives its
        // default.
        QVERIFY(!none.LoadFailed());
        QCOMPARE(none.ReadString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("d")), QStringLiteral("d"));

        // The braces matter: with round brackets this line would declare a function named unnamed.
        TMemIniFileLoad unnamed{QString()};
        QVERIFY(!unnamed.LoadFailed());

        // A folder where the file should be cannot be read: empty, but told.
        TMemIniFileLoad folder(FDir.path());
        QVERIFY(folder.LoadFailed());
        QVERIFY(!folder.SectionExists(QStringLiteral("A")));
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cut short in a heading") << QByteArray("[S]\r\nk=v\r\n[Oth") << "v";
        QTest::newRow("cut short in a value") << QByteArray("[S]\r\nk=va") << "va";
        // The lone first byte of a two-byte letter must not cost the lines before it. The value of
        // "n" is no number, so the integer read in the test gives its default 3.
        QTest::newRow("cut inside a UTF-8 letter") << QByteArray("[S]\r\nk=v\r\nn=\xD0") << "v";
        QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << "<d>";
        QTest::newRow("half a mark") << QByteArray("\xEF\xBB") << "<d>";
        // QByteArrayLiteral takes the length from the literal itself; a QByteArray made from a
        // plain C string would end at the first zero byte and be empty.
        QTest::newRow("zero bytes and garbage") << QByteArrayLiteral("\x00\x01\xFF\xFE[S\x00]\r\n\x80\x81=\x00") << "<d>";
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const QString file = Path(QStringLiteral("damaged.ini"));
        WriteBytes(file, bytes);
        TMemIniFileLoad ini(file);
        // Odd content is not a failed load; LoadFailed is for a path that cannot be read, such as
        // the folder in the test above.
        QVERIFY(!ini.LoadFailed());
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("<d>")), expected);
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("n"), 3), 3);
    }

    void filteredReaders()
    {
        const QString file = Path(QStringLiteral("lang.ini"));
        WriteBytes(file,
                   "[Message]\r\nButtonOk=Ok\r\n"
                   "[Hint.TfrmMain]\r\nbtnStart=Start\r\n"
                   "[hint.TfrmSmall]\r\nbtnX=x\r\n"
                   "[xHint.Inner]\r\na=1\r\n"
                   "[soundnames]\r\nFon1=Music 1\r\n"
                   "[SoundCategory]\r\nFonSound=Music\r\n"
                   "[TAGERSOUNDNAME]\r\nneed_ammo=Need ammo\r\n");
        THintMemIniFileLoad hints(file);
        QCOMPARE(hints.ReadString(QStringLiteral("Hint.TfrmMain"), QStringLiteral("btnStart"), QString()), QStringLiteral("Start"));
        // "Hint." need not stand at the start of the name, but its case counts: "xHint.Inner" is
        // kept, while "hint.TfrmSmall" is dropped below.
        QCOMPARE(hints.ReadString(QStringLiteral("xHint.Inner"), QStringLiteral("a"), QString()), QStringLiteral("1"));
        QVERIFY(!hints.SectionExists(QStringLiteral("hint.TfrmSmall")));
        QVERIFY(!hints.SectionExists(QStringLiteral("Message")));
        QVERIFY(!hints.SectionExists(QStringLiteral("TagerSoundName")));
        // The sound sections are found in any case: the file has "soundnames" and the lookup asks
        // for "SoundNames".
        QCOMPARE(hints.ReadString(QStringLiteral("SoundNames"), QStringLiteral("fon1"), QString()), QStringLiteral("Music 1"));
        QCOMPARE(hints.ReadString(QStringLiteral("SoundCategory"), QStringLiteral("FonSound"), QString()), QStringLiteral("Music"));

        // The second reader takes from the same file the section that the first one leaves out,
        // and drops the hints and sound names that the first one keeps.
        TTagerSoundNameMemIniFileLoad tager(file);
        QCOMPARE(tager.ReadString(QStringLiteral("TagerSoundName"), QStringLiteral("need_ammo"), QString()), QStringLiteral("Need ammo"));
        QVERIFY(!tager.SectionExists(QStringLiteral("Message")));
        QVERIFY(!tager.SectionExists(QStringLiteral("SoundNames")));
        QVERIFY(!tager.SectionExists(QStringLiteral("Hint.TfrmMain")));
    }

    void roundTripThroughWriterAndReader()
    {
        const QString file = Path(QStringLiteral("rt.ini"));
        TMemIniFileSave out(file);
        out.BeginSection(QStringLiteral("Reports"));
        out.WriteComment(QStringLiteral("company"));
        out.WriteString(QStringLiteral("StatisticCompanyName"), QStringLiteral("Клуб «Лазер»"));
        // The lowest int has no positive counterpart, so a reader that took the digits first and
        // then changed the sign would overflow on it.
        out.WriteInteger(QStringLiteral("N"), INT_MIN);
        out.EndSection();
        QVERIFY(out.UpdateFile());
        TMemIniFileLoad in(file);
        QCOMPARE(in.ReadString(QStringLiteral("Reports"), QStringLiteral("StatisticCompanyName"), QString()), QStringLiteral("Клуб «Лазер»"));
        QCOMPARE(in.ReadInteger(QStringLiteral("Reports"), QStringLiteral("N"), 0), INT_MIN);
    }
};

// No GUI application is needed for these tests. The moc file follows because the test class with
// Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestIniFiles)
#include "test_ini_files.moc"
