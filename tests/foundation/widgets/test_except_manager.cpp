/*
 * Tests for exception tracking and its report, from the helpers that build the text lines up to
 * the window that shows and saves them. An exception message and its stack are kept as the latest
 * one, a report is filled from them, and the saved file is read back by an independent parser. The
 * latest texts and the tracking state are global, so init() resets them before each test. Some
 * tests throw inside the event loop and need the application object created in main().
 */
#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/utils.h"
#include "foundation/widgets/application.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/modal_answer.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace tlx;

namespace {

// The seven parts of an ".exr" file as read back by hand.
struct Parts
{
    QString Caption;
    QString Message;
    QList<QByteArray> Blocks; // four pages and the screenshot
    bool Exact = false;       // every byte consumed, nothing left over
};

// Reads two strings and then five blocks. A string is a 32-bit little-endian count of UTF-16 units
// followed by the units; a block is a 64-bit byte count followed by the bytes. A caption of 52
// units thus takes 4 + 104 = 108 bytes. Data that is too short ends the reading early with Exact
// still false, so callers check Exact before trusting the rest.
Parts parse(const QByteArray &b)
{
    Parts p;
    qsizetype pos = 0;
    auto str = [&](QString &out) {
        if (b.size() - pos < 4)
            return false;
        const qint32 n = qFromLittleEndian<qint32>(b.constData() + pos);
        pos += 4;
        // The count is widened before it is doubled, so a huge value cannot overflow 32 bits. A
        // negative count is refused first.
        if (n < 0 || b.size() - pos < qsizetype(n) * 2)
            return false;
        out = QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData() + pos), n);
        pos += qsizetype(n) * 2;
        return true;
    };
    if (!str(p.Caption) || !str(p.Message))
        return p;
    for (int i = 0; i < 5; ++i) {
        if (b.size() - pos < 8)
            return p;
        const qint64 n = qFromLittleEndian<qint64>(b.constData() + pos);
        pos += 8;
        if (n < 0 || b.size() - pos < n)
            return p;
        p.Blocks.append(b.mid(pos, n));
        pos += n;
    }
    // Bytes left after the fifth block also count as an error in the layout.
    p.Exact = pos == b.size();
    return p;
}

class Thrower : public QObject
{
public:
    // The exception leaves event() while the application is delivering a posted event, the same
    // path as a failing handler in a real form.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw Exception(QStringLiteral("boom in handler"));
        return QObject::event(e);
    }
};

} // namespace

class TestExceptManager : public QObject
{
    Q_OBJECT
    QTemporaryDir home;

private slots:
    // The temporary folder becomes the program's folder before any test runs. It is a member, so
    // it lasts as long as the test object.
    void initTestCase() { SetExeDir(home.path()); }
    void init()
    {
        // Tracking is stopped first because InitExceptionTracking() returns false while it is
        // already running. The texts need their own call, since stopping the tracking keeps them.
        DoneExceptionTracking();
        ClearExceptionTexts();
        QVERIFY(InitExceptionTracking());
    }

    void memorySize_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // The unit is chosen before rounding: one byte less than 1 GiB is 1023.999999 MiB, which
        // prints as 1024.00 in the smaller unit and does not move up to 1.00 of the larger one.
        QTest::newRow("just below 1 GiB") << quint64(1073741823) << "C" << "1024.00 МБ";
        QTest::newRow("1 GiB") << quint64(1073741824) << "C" << "1.00 ГБ";
        QTest::newRow("zero") << quint64(0) << "C" << "0.00 МБ";
        QTest::newRow("1.5 MiB") << quint64(1572864) << "C" << "1.50 МБ";
        QTest::newRow("16 GiB") << quint64(17179869184ull) << "C" << "16.00 ГБ";
        // 1610612736 / 1073741824 = 1.5, and the decimal comma comes from the locale passed in.
        QTest::newRow("comma separator") << quint64(1610612736) << "de_DE" << "1,50 ГБ";
    }
    void memorySize()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(FormatMemorySize(bytes, QLocale(locale)), text);
    }

    void systemInfoGroups()
    {
        TSystemInfo info;
        info.ProductName = QStringLiteral("Debian GNU/Linux 12");
        info.Is64Bit = true;
        info.LogicalCore = 8;
        info.ScreenWidth = 1920;
        const QStringList lines = SystemInfoLines(info, QLocale::c());
        // Five groups are parted by four empty lines, which the last check counts. The headings
        // stand at 0, 4, 10, 16 and 23, so adding a field to one group shifts the indexes of the
        // groups after it.
        QCOMPARE(lines.size(), 27);
        QCOMPARE(lines[0], QStringLiteral("[OS]"));
        QCOMPARE(lines[1], QStringLiteral("ProductName: Debian GNU/Linux 12"));
        QCOMPARE(lines[2], QStringLiteral("ProductType: 64-bit"));
        QCOMPARE(lines[3], QString());
        QCOMPARE(lines[4], QStringLiteral("[CPU]"));
        QCOMPARE(lines[6], QStringLiteral("LogicalCore: 8"));
        QCOMPARE(lines[10], QStringLiteral("[Memory]"));
        // A field that was not filled in still gets its line, here with a zero size.
        QCOMPARE(lines[11], QStringLiteral("FreePhysicalMemory: 0.00 МБ"));
        QCOMPARE(lines[16], QStringLiteral("[Identification]"));
        QCOMPARE(lines[23], QStringLiteral("[Screen]"));
        QCOMPARE(lines.last(), QStringLiteral("Width: 1920")); // no empty line after the last group
        QCOMPARE(lines.count(QString()), 4);
    }

    void savedReportHasSevenParts()
    {
        TExceptionReport r;
        r.Caption = QStringLiteral("Exception notification: Tulex v 1.0.0 mode: \"Indoor\"");
        r.MessageLine = QStringLiteral("19.12.2026 10:00: boom");
        // The sample texts hold characters that RTF cannot take as they are: braces, a backslash,
        // tabs and Cyrillic letters.
        r.CallStack = QStringList{QStringLiteral("frame {1}"), QStringLiteral("frame \\2")};
        r.SysInfo = QStringList{QStringLiteral("[OS]")};
        r.ProcessList = QStringList{QStringLiteral("tulex\t\troot")};
        r.AppList = QStringList{QStringLiteral("Окно")};
        r.Screenshot = QImage(4, 3, QImage::Format_RGB32);
        r.Screenshot.fill(Qt::red);

        const QString file = home.path() + QStringLiteral("/report.exr");
        QVERIFY(SaveExceptionReport(r, file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const Parts p = parse(bytes);
        QVERIFY(p.Exact);
        QCOMPARE(p.Caption, r.Caption);
        QCOMPARE(p.Message, r.MessageLine);
        QCOMPARE(p.Blocks.size(), 5);
        for (int i = 0; i < 4; ++i)
            QVERIFY(p.Blocks[i].startsWith("{\\rtf1"));
        QVERIFY(p.Blocks[0].contains("frame \\{1\\}\\par"));
        QVERIFY(p.Blocks[0].contains("frame \\\\2\\par"));
        QVERIFY(p.Blocks[2].contains("tulex\\tab \\tab root"));
        QVERIFY(p.Blocks[3].contains("\\u1054?\\u1082?\\u1085?\\u1086?"));
        // The screenshot is a whole BMP file.
        const QByteArray &bmp = p.Blocks[4];
        QVERIFY(bmp.startsWith("BM"));
        // A BMP header holds the file size as a 32-bit little-endian number at offset 2. Its match
        // with the block length shows that the picture was not cut.
        QCOMPARE(qint64(qFromLittleEndian<quint32>(bmp.constData() + 2)), qint64(bmp.size()));
        const QImage back = QImage::fromData(bmp, "BMP");
        QCOMPARE(back.size(), QSize(4, 3));
        QCOMPARE(back.pixelColor(1, 1), QColor(Qt::red));
        // The first part byte by byte.
        QCOMPARE(bytes.left(6), QByteArray("\x34\x00\x00\x00" "E\x00", 6)); // 52 code units
        QCOMPARE(r.Caption.size(), 52);
    }

    void screenshotHasTheScreenSizeAndABlackFrame()
    {
        const QImage shot = TakeScreenshot();
        QCOMPARE(shot.size(), QGuiApplication::primaryScreen()->geometry().size());
        QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::black));
        // The last pixel lies at width - 1 and height - 1, so the two corners together touch all
        // four edges of the frame.
        QCOMPARE(shot.pixelColor(shot.width() - 1, shot.height() - 1), QColor(Qt::black));
    }

    void windowListHoldsOwnVisibleTitledWindowsWithoutOwner()
    {
        QWidget shown;
        // The 300-character title also tests the limit, as the line must come back with 256. The
        // other three windows each miss one condition: being visible, having a title, having no
        // owner.
        shown.setWindowTitle(QString(300, u'T'));
        shown.show();
        QWidget hidden;
        hidden.setWindowTitle(QStringLiteral("hidden"));
        QWidget untitled;
        untitled.show();
        // Declared after its parent, so it is destroyed first and the parent does not try to
        // delete an object on the stack.
        QDialog owned(&shown);
        owned.setWindowTitle(QStringLiteral("owned"));
        owned.show();
        const QStringList lines = WindowListLines();
        QCOMPARE(lines, QStringList{QString(256, u'T')});
    }

    void processListHasThisProcess()
    {
        const QStringList lines = ProcessListLines();
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines)
            QVERIFY(line.contains(QStringLiteral("\t\t")));
    }

    void stackLinesLoseTheirModules_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("kept");
        // What stands before the opening parenthesis is dropped, even if the parentheses hold only
        // an offset. A line without a parenthesis stays whole, as in the last two rows.
        QTest::newRow("symbol") << "/usr/lib/libQt6Core.so.6(_ZN7QObject5eventEP6QEvent+0x10) [0x7f0012]"
                                << "(_ZN7QObject5eventEP6QEvent+0x10) [0x7f0012]";
        QTest::newRow("offset only") << "./tulex(+0x5a2b) [0x55d0aa]" << "(+0x5a2b) [0x55d0aa]";
        QTest::newRow("address only") << "0x1234" << "0x1234";
        QTest::newRow("module without symbol") << "/lib/x.so [0x7f00]" << "/lib/x.so [0x7f00]";
    }
    void stackLinesLoseTheirModules()
    {
        QFETCH(QString, line);
        QFETCH(QString, kept);
        QCOMPARE(StackLinesWithoutModules({line}), QStringList{kept});
        // The same line goes through the notifier too, which must store the stack already
        // shortened.
        ExceptionNotifier(QStringLiteral("m"), {line});
        QCOMPARE(LastExceptionCallStack(), QStringList{kept});
    }

    void latestExceptionIsKept()
    {
        ExceptionNotifier(QStringLiteral("caught inside"), {QStringLiteral("a")});
        // The second notification replaces the message and the stack together, so the two always
        // belong to the same exception.
        ExceptionNotifier(QStringLiteral("unhandled"), {QStringLiteral("b"), QStringLiteral("c")});
        QCOMPARE(LastExceptionMessage(), QStringLiteral("unhandled"));
        QCOMPARE(LastExceptionCallStack(), (QStringList{"b", "c"}));
        QVERIFY(!InitExceptionTracking()); // already running
        DoneExceptionTracking();
        // Once tracking has stopped, a notification changes nothing and the earlier texts can
        // still be read.
        ExceptionNotifier(QStringLiteral("not tracked"), {});
        QCOMPARE(LastExceptionMessage(), QStringLiteral("unhandled"));
    }

    void handlerExceptionStopsAtTheApplication()
    {
        // The cast holds because main() creates a TApplication as the application object.
        auto *app = static_cast<TApplication *>(QCoreApplication::instance());
        QString seen;
        QStringList seenStack;
        // The handler refers to local variables, so it must be removed before this function ends.
        // That is done right after the events have run, ahead of the checks that may return early.
        app->SetOnException([&](const QString &m, const QStringList &s) {
            seen = m;
            seenStack = s;
        });
        Thrower target;
        // The event queue takes ownership of the event. It is delivered inside processEvents(), so
        // the exception has to be caught there, or it would reach the test.
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        app->SetOnException(nullptr);
        QCOMPARE(seen, QStringLiteral("boom in handler"));
        QVERIFY(!seenStack.isEmpty());
        QCOMPARE(LastExceptionMessage(), QStringLiteral("boom in handler"));
        FreeLogFile();
    }

    // Work run when an event-loop pass ends is reported like a handler's,
    // and the work queued after it still runs.
    void passEndExceptionStopsAtTheApplication()
    {
        auto *app = static_cast<TApplication *>(QCoreApplication::instance());
        QString seen;
        app->SetOnException([&](const QString &m, const QStringList &) { seen = m; });
        bool after = false;
        // Both pieces of work are queued before the single processEvents() call, the throwing one
        // first, so the flag shows whether the second survived it.
        AtPassEnd(nullptr, [] { throw Exception(QStringLiteral("boom at pass end")); });
        AtPassEnd(nullptr, [&] { after = true; });
        QCoreApplication::processEvents();
        app->SetOnException(nullptr);
        QCOMPARE(seen, QStringLiteral("boom at pass end"));
        QVERIFY(after);
        FreeLogFile();
    }

    void reportWindowShowsCaptionAndMessage()
    {
        // The program caption is set before the report is filled, because the window title is
        // built from it.
        SetExceptionProgramCaption(QStringLiteral("Tulex v 1.0.0 mode: \"Indoor\""));
        ExceptionNotifier(QStringLiteral("bad thing"), {QStringLiteral("frame 1")});
        TfrmExceptManager form;
        form.FillReport();
        QCOMPARE(form.windowTitle(), QStringLiteral("Exception notification: Tulex v 1.0.0 mode: \"Indoor\""));
        // Just the end is compared; the text placed before the message is not fixed by this test.
        QVERIFY(form.lblExceptionName->text().endsWith(QStringLiteral(": bad thing")));
        QCOMPARE(form.Report().CallStack, QStringList{QStringLiteral("frame 1")});
        QVERIFY(form.minimumSize() == QSize(650, 450));
        const QString file = home.path() + QStringLiteral("/window.exr");
        QVERIFY(form.SaveToFile(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(parse(f.readAll()).Exact);
    }

    void failedSaveIsShownToTheOperator()
    {
        ExceptionNotifier(QStringLiteral("bad thing"), {QStringLiteral("frame 1")});
        TfrmExceptManager form;
        form.FillReport();
        // The folder is never created, so the file cannot be opened for writing.
        const QString file = home.path() + QStringLiteral("/no such folder/report.exr");
        QString shown;
        // Registered before saving, because the failed save shows a message box and waits for its
        // answer.
        tlx::testing::AnswerNextWindow(QStringLiteral("MessageDlgEx"), [&](QWidget *d) {
            shown = d->findChild<QLabel *>(QStringLiteral("Message"))->text();
            d->findChild<QPushButton *>(QStringLiteral("OK"))->click();
        });
        QVERIFY(!form.SaveToFile(file));
        // If no message box came up, the answer is still pending and refers to local variables, so
        // it is dropped before they go away.
        tlx::testing::CancelPendingAnswers();
        QVERIFY2(shown.contains(file), qPrintable(shown));
        QVERIFY(!QFile::exists(file));
    }
};

int main(int argc, char **argv)
{
    // Written by hand because QTEST_MAIN would create a plain QApplication, and the tests above
    // cast the application object to TApplication.
    TApplication app(argc, argv);
    TestExceptManager test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_except_manager.moc"
