/*
 * Tests for the step that writes the program's fonts to a folder and registers them. A source
 * function supplies the bytes for each file name; here it mostly returns one real font for all of
 * them, so contents can be compared byte by byte. Failures do not reach the caller but show in the
 * log and in the number of registered fonts, which the tests read instead. Each test gets a fresh
 * program folder, and registration is undone before that folder is deleted.
 */
#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/utils.h"
#include "foundation/widgets/fonts_manager.h"

#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace tlx;

namespace {

// The log is UTF-16, so the byte count is halved to get code units. A log that cannot be opened
// reads as empty text.
QString logText()
{
    QFile f(GetLogFile()->FileName());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray raw = f.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
}

// An unreadable file and an empty one both give an empty array.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestFontsManager : public QObject
{
    Q_OBJECT

    QTemporaryDir *home = nullptr;
    QByteArray font;

    QString fontsDir() const { return home->path() + QStringLiteral("/Fonts"); }
    TFontSource ownFont() const
    {
        // The lambda keeps its own copy, so it does not depend on this object; QByteArray shares
        // its data, so copying is cheap.
        const QByteArray bytes = font;
        return [bytes](const QString &) { return bytes; };
    }

private slots:
    void initTestCase()
    {
        // The test's own font file: a copy of a font every build host has.
        font = fileBytes(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        // Skipping here skips all the tests of the class.
        if (font.isEmpty())
            QSKIP("fonts-dejavu-core is not installed");
    }
    void init()
    {
        home = new QTemporaryDir;
        SetExeDir(home->path());
    }
    void cleanup()
    {
        // Fonts and log are released while the folder still exists.
        RemoveFonts();
        FreeLogFile();
        delete home;
    }

    void writesAndRegistersEveryFont()
    {
        InstallFonts(ownFont(), fontsDir());
        QCOMPARE(InstalledFontCount(), 12);
        for (const QString &name : FontFileNames())
            QCOMPARE(fileBytes(fontsDir() + u'/' + name), font);
        QVERIFY(!logText().contains(QStringLiteral("ERROR")));
        // QFontInfo tells which font is really used, not which was asked for. The files carry the
        // bytes of DejaVu Sans, so that family is expected.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Gotham Pro"))).family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Gotham Pro Medium"))).family(), QStringLiteral("DejaVu Sans"));
    }

    void presentFileIsKeptAndRefusedFontIsLogged()
    {
        // The folder is made by hand because the bad file has to be there before the fonts are
        // installed.
        QDir().mkpath(fontsDir());
        QFile present(fontsDir() + QStringLiteral("/GothaProMed.otf"));
        QVERIFY(present.open(QIODevice::WriteOnly));
        present.write("not a font");
        present.close();

        InstallFonts(ownFont(), fontsDir());
        QCOMPARE(fileBytes(present.fileName()), QByteArray("not a font"));
        // 12 fonts less the refused one. A file that is present is neither checked nor
        // overwritten, and its refusal does not stop the loop.
        QCOMPARE(InstalledFontCount(), 11); // the next fonts were still tried
        const QString log = logText();
        QCOMPARE(log.count(QStringLiteral("\tERROR: AddFontResource: ")), 1);
        QVERIFY(log.contains(QStringLiteral("GothaProMed.otf")));
    }

    void presentFilesAreRegisteredAgainAtEachStart()
    {
        InstallFonts(ownFont(), fontsDir());
        RemoveFonts();
        int calls = 0;
        // The source is still asked once for each of the 12 fonts, but its bytes are not written
        // over files that exist.
        InstallFonts([&](const QString &) { ++calls; return QByteArray("unused"); }, fontsDir());
        QCOMPARE(InstalledFontCount(), 12);
        QCOMPARE(fileBytes(fontsDir() + QStringLiteral("/GothaProReg.otf")), font);
        QCOMPARE(calls, 12);
    }

    void missingResourceEndsTheStep()
    {
        const QByteArray bytes = font;
        InstallFonts(
            [bytes](const QString &name) -> QByteArray {
                // An exception from the source ends the whole step, unlike a refused font. The
                // four fonts handled before this one stay registered, and a later one,
                // GothaProLig.otf, is never written.
                if (name == QStringLiteral("GothaProIta.otf"))
                    throw Exception(QStringLiteral("no such resource"));
                return bytes;
            },
            fontsDir());
        QCOMPARE(InstalledFontCount(), 4);
        QVERIFY(QFile::exists(fontsDir() + QStringLiteral("/GothaProBolIta.otf")));
        QVERIFY(!QFile::exists(fontsDir() + QStringLiteral("/GothaProLig.otf")));
        QVERIFY(logText().contains(QStringLiteral("\tERROR: Add fonts: no such resource\r\n")));
    }

    void writeCutShortLeavesNoFontBehind()
    {
        // A disk that fills up half way through the first font: the next
        // start must still find no file and write it whole.
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        // The later full write runs under the restored limits, so a hard limit below the font's
        // size would make it fail too.
        if (old.rlim_max != RLIM_INFINITY && old.rlim_max < rlim_t(font.size()))
            QSKIP("the file size limit is below the font's size");
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // that the code can handle, so it must be set before the limit is lowered.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered, which lets the process raise it again.
        small.rlim_cur = rlim_t(font.size() / 4);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        InstallFonts(ownFont(), fontsDir());
        // Restored before any check, since a failed check returns at once and would leave the
        // limit on for later tests.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(logText().contains(QStringLiteral("\tERROR: Add fonts: ")));
        QVERIFY(!QFile::exists(fontsDir() + QStringLiteral("/GothaProBla.otf")));
        RemoveFonts();
        InstallFonts(ownFont(), fontsDir());
        QCOMPARE(fileBytes(fontsDir() + QStringLiteral("/GothaProBla.otf")), font);
        QCOMPARE(InstalledFontCount(), 12);
    }

    void folderThatCannotBeMadeEndsTheStep()
    {
        // A plain file with the folder's name stands in the way, so the folder cannot be created.
        QFile blocker(fontsDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        InstallFonts(ownFont(), fontsDir());
        QCOMPARE(InstalledFontCount(), 0);
        QVERIFY(logText().contains(QStringLiteral("\tERROR: Add fonts: ")));
    }

    void removeKeepsTheFiles()
    {
        InstallFonts(ownFont(), fontsDir());
        RemoveFonts();
        QCOMPARE(InstalledFontCount(), 0);
        QVERIFY(QFile::exists(fontsDir() + QStringLiteral("/GothaProBla.otf")));
    }

    void substituteFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // Black and bold names map to the bold file, medium and light italic to the regular one,
        // and an unknown name gives an empty path.
        QTest::newRow("black") << "GothaProBla.otf" << "DejaVuSans-Bold.ttf";
        QTest::newRow("narrow bold") << "GothaProNarBol.otf" << "DejaVuSans-Bold.ttf";
        QTest::newRow("medium") << "GothaProMed.otf" << "DejaVuSans.ttf";
        QTest::newRow("light italic") << "GothaProLigIta.otf" << "DejaVuSans.ttf";
        QTest::newRow("unknown") << "Other.otf" << "";
    }
    void substituteFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        const QString path = FontSubstituteFile(name);
        QCOMPARE(path.section(u'/', -1), file);
    }
};

QTEST_MAIN(TestFontsManager)
#include "test_fonts_manager.moc"
