/*
 * Checks the run log down to its bytes: line layout, time stamps, file names, use from several
 * threads and removal of old files. Every test gets a temporary folder as program folder, and the
 * shared log object is freed afterwards, so the next test starts with a new file. The tests read
 * the file back while the log is still in use and mostly without Flush, so a line has to be in the
 * file by the time the write call returns.
 */
#include "foundation/log_files.h"
#include "foundation/utils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <chrono>
#include <filesystem>

using namespace tlx;

namespace {
// A file that cannot be opened gives an empty array, the same as an empty file; checks on size or
// content then fail.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the bytes in host order, so it needs a little-endian machine. An odd last byte is dropped
// by the division.
QString utf16le(const QByteArray &raw)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
}

// Puts a zero byte after each character, so "x" becomes 78 00. That is right for plain ASCII
// literals such as those used here, and the text ends at the first null.
QByteArray asUtf16le(const char *latin1)
{
    QByteArray out;
    for (const char *p = latin1; *p; ++p) {
        out.append(*p);
        out.append('\0');
    }
    return out;
}

// "dd.MM.yyyy HH:mm:ss" and a tab: the first 20 code units of a line.
constexpr int StampUnits = 20;

// A failed check in here leaves only this helper; the calling test goes on.
void touch(const QString &path, const QDateTime &written)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    // The byte has to reach the file before the time is set. Written at close, it would make the
    // file look new again.
    f.flush();
    QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
}
} // namespace

class TestLogFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lineBytes_data();
    void lineBytes();
    void stampIsLocalTime();
    void fileNameIsStartTime();
    void logsFolderIsMadeBeforeTheFirstLine();
    void sameSecondRunKeepsTheOtherRunsLog();
    void unusableFileIsSilent();
    void traceCarriesThreadIds();
    void concurrentLinesNeverInterleave();
    void oldLogsAreDeleted();
    void missingFolderDeletesNothing();

private:
    // Destroying it deletes the folder with everything in it.
    std::unique_ptr<QTemporaryDir> FHome;
};

void TestLogFiles::init()
{
    FHome = std::make_unique<QTemporaryDir>();
    QVERIFY(FHome->isValid());
    // Has to come before the first GetLogFile of the test, so that the log goes to the temporary
    // folder.
    SetExeDir(FHome->path());
}

void TestLogFiles::cleanup()
{
    // The log goes first: on Windows a file still open could keep the folder from being removed.
    FreeLogFile();
    FHome.reset();
}

void TestLogFiles::lineBytes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("tail");
    // The tail starts with the tab that ends the stamp, so only 19 units of the line come before
    // it.
    QTest::newRow("error") << 0 << "x" << asUtf16le("\tERROR: x\r\n");
    QTest::newRow("warning") << 1 << "disk" << asUtf16le("\tWARNING: disk\r\n");
    // An empty text still gives a full line, with the space after the colon.
    QTest::newRow("empty error") << 0 << "" << asUtf16le("\tERROR: \r\n");
    QTest::newRow("empty warning") << 1 << "" << asUtf16le("\tWARNING: \r\n");
    // 'Ж' is U+0416: low byte first.
    QTest::newRow("non-Latin") << 0 << QStringLiteral("Ж") << asUtf16le("\tERROR: ") + QByteArray("\x16\x04", 2)
                                                                  + asUtf16le("\r\n");
}

void TestLogFiles::lineBytes()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QByteArray, tail);
    TLogFile *log = GetLogFile();
    if (kind == 0)
        log->WriteError(text);
    else
        log->WriteWarning(text);
    const QByteArray raw = fileBytes(log->FileName());
    // No byte-order mark: the file starts with the day's first digit.
    QVERIFY(raw.size() > 2);
    QVERIFY(raw[0] >= '0' && raw[0] <= '3');
    // A zero second byte shows that the low byte comes first.
    QCOMPARE(raw[1], '\0');
    // For the "error" row the stamp takes 19 * 2 = 38 bytes and the tail 11 * 2 = 22, so the file
    // has 60 bytes. The exact size also rules out a second line.
    QCOMPARE(raw.size(), (StampUnits - 1) * 2 + tail.size());
    // Compared as hex so that a mismatch prints readable bytes.
    QCOMPARE(raw.mid((StampUnits - 1) * 2).toHex(' '), tail.toHex(' '));
}

void TestLogFiles::stampIsLocalTime()
{
    // The stamp has whole seconds only: a line written at 12:00:05.900 reads 12:00:05, which is
    // earlier than the time taken just before it. The extra second covers that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    GetLogFile()->Trace(QStringLiteral("Run application"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const QString text = utf16le(fileBytes(GetLogFile()->FileName()));
    const QDateTime stamp = QDateTime::fromString(text.left(19), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    QVERIFY2(stamp.isValid(), qPrintable(text));
    QVERIFY(stamp >= before && stamp <= after);
    // A trace line has the thread number after the tab where the other kinds have ERROR or
    // WARNING.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\t\\d+ Run application\\r\\n$"))
                .match(text)
                .hasMatch());
}

void TestLogFiles::fileNameIsStartTime()
{
    // Day, month and time parts are padded to two digits, and the day comes first.
    QCOMPARE(LogFileBaseName(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))),
             QStringLiteral("Tulex_05_03_2026_14_07_09.log"));
    QCOMPARE(LogFileBaseName(QDateTime(QDate(2026, 12, 31), QTime(0, 0, 0))),
             QStringLiteral("Tulex_31_12_2026_00_00_00.log"));
    const QString name = GetLogFile()->FileName();
    // Both sides are normalised and given one slash, so a trailing slash in GetLogDir makes no
    // difference.
    QCOMPARE(QFileInfo(name).absolutePath() + u'/', QDir(GetLogDir()).absolutePath() + u'/');
    QVERIFY(GetLogDir().endsWith(QStringLiteral("/Logs/")));
}

void TestLogFiles::logsFolderIsMadeBeforeTheFirstLine()
{
    // The temporary folder is new, so a Logs folder found later was made by the log itself.
    QVERIFY(!QFileInfo::exists(GetLogDir()));
    GetLogFile()->Trace(QStringLiteral("Run application"));
    QVERIFY(QFileInfo(GetLogDir()).isDir());
    QVERIFY(utf16le(fileBytes(GetLogFile()->FileName())).contains(QStringLiteral(" Run application\r\n")));
}

void TestLogFiles::sameSecondRunKeepsTheOtherRunsLog()
{
    const QDateTime start(QDate(2026, 3, 5), QTime(14, 7, 9));
    auto first = OpenRunLog(start);
    first->WriteError(QStringLiteral("first run"));
    const QByteArray firstBytes = fileBytes(first->FileName());

    // The name for this second is taken, so a suffix is added, counting from 2. Opening the same
    // name again would mix the two runs or wipe the first.
    auto second = OpenRunLog(start);
    second->WriteError(QStringLiteral("second run"));
    auto third = OpenRunLog(start);

    QCOMPARE(QFileInfo(first->FileName()).fileName(), QStringLiteral("Tulex_05_03_2026_14_07_09.log"));
    QCOMPARE(QFileInfo(second->FileName()).fileName(), QStringLiteral("Tulex_05_03_2026_14_07_09_2.log"));
    QCOMPARE(QFileInfo(third->FileName()).fileName(), QStringLiteral("Tulex_05_03_2026_14_07_09_3.log"));
    // Compared byte for byte, as opening the other logs must neither cut nor extend the first
    // file.
    QCOMPARE(fileBytes(first->FileName()), firstBytes);
    // The first log must go on writing to its own file after the others were opened.
    first->WriteError(QStringLiteral("still mine"));
    const QString firstText = utf16le(fileBytes(first->FileName()));
    QVERIFY(firstText.contains(QStringLiteral("first run")));
    QVERIFY(firstText.contains(QStringLiteral("still mine")));
    QVERIFY(!firstText.contains(QStringLiteral("second run")));
    QVERIFY(utf16le(fileBytes(second->FileName())).contains(QStringLiteral("second run")));
}

void TestLogFiles::unusableFileIsSilent()
{
    // "Logs" is a plain file: the folder cannot be made, nothing can be written.
    QFile blocker(GetLogDir().chopped(1));
    // The path was cut by its trailing slash, so this makes a file where the folder would have to
    // go.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TLogFile *log = GetLogFile();
    // None of these calls may raise: an exception leaving one of them would fail the test.
    log->Trace(QStringLiteral("lost"));
    log->WriteError(QStringLiteral("lost"));
    log->Flush();
    QVERIFY(!QFileInfo::exists(log->FileName()));
}

void TestLogFiles::traceCarriesThreadIds()
{
    TLogFile *log = GetLogFile();
    log->Trace(QStringLiteral("gui"));
    QThread *worker = QThread::create([log] { log->Trace(QStringLiteral("worker")); });
    worker->start();
    // Waiting before the file is read makes sure that the second line is there.
    QVERIFY(worker->wait(5000));
    delete worker;
    const QStringList lines = utf16le(fileBytes(log->FileName())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QRegularExpression re(QStringLiteral("^[^\\t]+\\t(\\d+) (\\w+)$"));
    const auto gui = re.match(lines[0]);
    const auto work = re.match(lines[1]);
    QVERIFY(gui.hasMatch() && work.hasMatch());
    QCOMPARE(gui.captured(2), QStringLiteral("gui"));
    QCOMPARE(work.captured(2), QStringLiteral("worker"));
    // The test thread is still running, so the system cannot have given its number to the worker.
    QVERIFY(gui.captured(1) != work.captured(1));
}

void TestLogFiles::concurrentLinesNeverInterleave()
{
    TLogFile *log = GetLogFile();
    constexpr int Threads = 4, Lines = 25;
    QList<QThread *> workers;
    for (int t = 0; t < Threads; ++t) {
        workers << QThread::create([log, t] {
            // Repeating the text eight times makes long lines, which gives the threads more chance
            // to cut into each other.
            for (int i = 0; i < Lines; ++i)
                log->WriteError(QStringLiteral("thread %1 line %2 ").arg(t).arg(i).repeated(8));
        });
        // Started inside the loop so that the threads overlap; they are waited for only after the
        // last one has started.
        workers.last()->start();
    }
    for (QThread *w : workers) {
        QVERIFY(w->wait(10000));
        delete w;
    }
    const QStringList lines = utf16le(fileBytes(log->FileName())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // 4 * 25 = 100 lines: none may be lost, and a break inside another line would change the
    // pattern or the count.
    QCOMPARE(lines.size(), Threads * Lines);
    const QRegularExpression re(QStringLiteral("^[^\\t]+\\tERROR: (thread \\d+ line \\d+ ){8}$"));
    for (const QString &line : lines)
        QVERIFY2(re.match(line).hasMatch(), qPrintable(line));
}

void TestLogFiles::oldLogsAreDeleted()
{
    // Nothing is logged in this test, so the folder has to be made by hand.
    QDir().mkpath(GetLogDir());
    const QDateTime now = QDateTime::currentDateTime();
    const QString dir = GetLogDir();
    touch(dir + "Tulex_old.log", now.addDays(-3));
    // The limit of 2 days is 48 hours: 47 hours stays, while 3 days is past it.
    touch(dir + "Tulex_recent.log", now.addSecs(-47 * 3600));
    touch(dir + "LogUDP.txt", now.addDays(-30));
    // Directory listings in Qt leave out hidden files by default, so a dot file is easily missed
    // by the deletion.
    touch(dir + ".hidden.log", now.addDays(-3));
    // A folder whose name ends in .log must survive along with its contents, however old both are.
    QVERIFY(QDir().mkpath(dir + "x.log"));
    touch(dir + "x.log/inner.log", now.addDays(-3));
    // Set after inner.log was made, as creating a file in a folder renews the folder's own time.
    // 72 hours is past the limit, so age is not what spares it.
    std::filesystem::last_write_time(QString(dir + "x.log").toStdString(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(72));

    DeleteOldLogFiles(2);

    QVERIFY(!QFileInfo::exists(dir + "Tulex_old.log"));
    QVERIFY(!QFileInfo::exists(dir + ".hidden.log"));
    QVERIFY(QFileInfo::exists(dir + "Tulex_recent.log"));
    // 30 days old but not a .log file, so the extension decides before the age does.
    QVERIFY(QFileInfo::exists(dir + "LogUDP.txt"));
    QVERIFY(QFileInfo(dir + "x.log").isDir());
    QVERIFY(QFileInfo::exists(dir + "x.log/inner.log"));
}

void TestLogFiles::missingFolderDeletesNothing()
{
    // With no Logs folder the call returns quietly, and it must not create one.
    DeleteOldLogFiles(2);
    QVERIFY(!QFileInfo::exists(GetLogDir()));
}

QTEST_GUILESS_MAIN(TestLogFiles)
#include "test_log_files.moc"
