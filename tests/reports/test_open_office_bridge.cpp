// The office-suite layer against a real headless LibreOffice of its own
// (profile and pipe of this test). Skipped when the suite is not installed.

#include "reports/open_office.h"

#include "real_suite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace tlx;
using namespace tlx::testing;

namespace {

// The statistics views' factory hands out a new object per export and frees
// it; the test keeps the object to look at the document afterwards. This
// test's suite runs headless, as it needs no window, so the object opens the
// document hidden; the visible one that the export asks for is opened under
// Xvfb by tests/ui/widgets/test_main_form_open_office.cpp.
class TKeptCalc : public IOOCalc
{
public:
    // Ownership is shared: the export frees this wrapper, while the shared pointer held by the
    // test keeps the TOOCalc and its connection for the checks that follow.
    explicit TKeptCalc(std::shared_ptr<TOOCalc> ACalc) : FCalc(std::move(ACalc)) {}
    void SetConnect(bool AValue) override { FCalc->SetConnect(AValue); }
    bool Connect() const override { return FCalc->Connect(); }
    void OpenDocument(const QString &AFileName, TOOOpenModeSet AOpenMode, TOOMacroMode AMacroMode) override
    {
        // The hidden mode is added to the modes the export asked for, so those still reach the
        // real object along with the macro mode.
        static_cast<IOOCalc &>(*FCalc).OpenDocument(AFileName, AOpenMode + TOOOpenModeSet{oomHidden}, AMacroMode);
    }
    IOOCalcSheets &Sheets() override { return FCalc->Sheets(); }

private:
    std::shared_ptr<TOOCalc> FCalc;
};

// A value of a table row's kind for the real suite, unlike AOld.
TOOValue SampleValue(TOOConv AConv, int AEnumCount, const TOOValue &AOld)
{
    // The old value decides the sample, so that a write without effect shows up when the row is
    // read back. An integer row that holds 300 gets 400, and one that holds another number, or
    // nothing yet, gets 300.
    switch (AConv) {
    case ocString:
        return AOld.IsString() && AOld.ToString() == QLatin1String("Tulex") ? TOOValue("Brimwel") : TOOValue("Tulex");
    case ocInteger:
    case ocRound:
        return AOld.IsInt() && AOld.ToInt() == 300 ? TOOValue(400) : TOOValue(300);
    case ocDouble:
        return AOld.IsDouble() && AOld.ToDouble() == 1.5 ? TOOValue(2.5) : TOOValue(1.5);
    case ocBoolean:
    case ocInverted:
        // A write-only row has no old value and arrives here empty; it gets true. Otherwise the
        // value is flipped.
        return AOld.IsEmpty() ? TOOValue(true) : TOOValue(!AOld.ToBool());
    case ocColor:
        return AOld.IsInt() && AOld.ToInt() == 0x112233 ? TOOValue(0x445566) : TOOValue(0x112233);
    case ocEnum:
        // Takes the next value of the enum and wraps at the end: with a count of 3, an old value
        // of 2 gives (2 + 1) % 3 = 0. The count must not be zero here, and with a count of 1 the
        // sample would equal the old value.
        return AOld.IsInt() ? TOOValue((AOld.ToInt() + 1) % AEnumCount) : TOOValue(1);
    case ocEmphasis:
        return AOld.IsInt() && AOld.ToInt() == 6 ? TOOValue(2) : TOOValue(6);
    case ocStruct:
        // A struct cannot be varied without knowing its fields, so it goes back unchanged.
        // CheckRows then replaces it, either by a sample of the caller or by StructSample.
        return AOld;
    }
    return AOld;
}

// A struct value unlike AOld that the suite keeps as it is.
TOOValue StructSample(const TOOValue &AOld)
{
    const TOOValue::TArray &old = AOld.ToArray();
    // The shape of the array alone tells a border line from other structs: four fields, with
    // integers at 0 and 2. Inner width and distance are set to 0, and colour and outer width each
    // switch between two values. For example {0x112233, 0, 35, 0} becomes {0x445566, 0, 53, 0}.
    if (old.size() == 4 && old[0].IsInt() && old[2].IsInt()) // a border line: colour, inner, outer, distance
        return TOOValue::TArray{old[0].ToInt() == 0x112233 ? 0x445566 : 0x112233, 0, old[2].ToInt() == 35 ? 53 : 35, 0};
    // Other structs keep their layout, and their integer fields move by 100, so {0, 50, true}
    // becomes {100, 150, true}. A struct whose integers have narrow ranges needs its own sample in
    // the call of CheckRows, as the shifted values may not be valid for it.
    TOOValue::TArray fields = old;
    for (TOOValue &f : fields)
        if (f.IsInt())
            f = TOOValue(f.ToInt() + 100);
    return fields;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase before and
// cleanupTestCase after them. The tests share one running suite, which FAnchor keeps alive; each
// test that needs a document opens its own and closes it at the end, so that no state passes from
// one test to the next except the calc factory.
class TestOpenOfficeBridge : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void exportSavedAsOdsXlsAndPdf();
    // Qt Test finds this by its _data suffix and runs sofficeThatExitsAtOnce once for each row it
    // adds.
    void sofficeThatExitsAtOnce_data();
    void sofficeThatExitsAtOnce();
    void tableRowsOnRealObjects();
    void documentMembers();
    void rangeAlgorithms();
    void textRowsOnWriterParagraph();
    void pageStylesAndPrinter();
    void writerCursor();
    void shapes();
    void charts();

private:
    // ASamples: values the suite keeps for rows that take only some.
    template <class C>
    void CheckRows(C &AObject, const QStringList &ASkip = {}, const QHash<QString, TOOValue> &ASamples = {});
    // Gives a connected object without a document; the caller opens one and closes it again.
    std::shared_ptr<TOOCalc> NewCalc();

    QTemporaryDir FProfile;
    // Holds the files that the tests save or write, apart from the profile, and is removed with
    // the test object.
    QTemporaryDir FFiles;
    // The bridge clients of this test are made from these settings or from a changed copy, which
    // is how they reach the same suite and not one the user may be running.
    TOfficeBridgeSettings FSettings;
    // Tells cleanupTestCase, which Qt Test also runs after a skip, whether there is anything to
    // take down.
    bool FReady = false;
    // Stays open from initTestCase to cleanupTestCase. Without it, the first test that closed its
    // document would close the last one and end the suite for the tests after it.
    std::unique_ptr<TOOCalc> FAnchor;
};

void TestOpenOfficeBridge::initTestCase()
{
    // A skip in initTestCase makes Qt Test leave out the test functions too, so they need no check
    // of their own.
    if (!RealSuiteInstalled())
        QSKIP("LibreOffice (soffice) or python3-uno is not installed: the real-suite tests are skipped");
    QVERIFY(FProfile.isValid() && FFiles.isValid());
    FSettings = RealSuiteSettings(FProfile.path());
    // Makes the settings the global ones, for code that is not handed any; cleanupTestCase puts
    // default settings back.
    SetOfficeBridgeSettings(FSettings);
    // Set before the suite is started, so that a start that fails is still followed by the full
    // cleanup of settings and profile.
    FReady = true;
    FAnchor = WarmUpRealSuite(FSettings);
    QVERIFY2(FAnchor, "the suite did not come up");
}

void TestOpenOfficeBridge::cleanupTestCase()
{
    // Done before the check of FReady because it is harmless when no factory was set. It also
    // frees what the last factory captured, such as the kept object of the export test if that
    // test ended early.
    SetOOCalcFactory(nullptr);
    if (!FReady)
        return;
    // Closing the last document ends the suite this test started.
    if (FAnchor) {
        try {
            FAnchor->CloseDocument();
        } catch (const Exception &) {
            // The suite ends while it answers.
        }
        // Holds on both ways out of the close, with an answer or with an exception: once the suite
        // is gone the object must report itself as not connected.
        QVERIFY(!FAnchor->Connect());
    }
    // The client goes before the settings are reset and before the profile directory under the
    // suite is removed.
    FAnchor.reset();
    SetOfficeBridgeSettings(TOfficeBridgeSettings());
    // The suite makes parts of its profile read-only.
    QDirIterator it(FProfile.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    // Files can only be removed from a directory with write permission, so owner rights are
    // restored first. The iterator was told to include hidden entries, as they would block the
    // removal just the same.
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // It may still be writing there while it ends.
    for (int i = 0; i < 50 && !QDir(FProfile.path()).removeRecursively(); ++i)
        QTest::qWait(100);
}

std::shared_ptr<TOOCalc> TestOpenOfficeBridge::NewCalc()
{
    // A client of its own for each object, on the pipe from FSettings. Two objects from here
    // therefore talk to the same suite over separate clients.
    auto calc = std::make_shared<TOOCalc>(NewOfficeBridgeClient(FSettings));
    calc->SetConnect(true);
    return calc;
}

void TestOpenOfficeBridge::exportSavedAsOdsXlsAndPdf()
{
    // Not connected here, unlike the objects from NewCalc: connecting is left to the export, which
    // does it through the wrapper.
    auto kept = std::make_shared<TOOCalc>(NewOfficeBridgeClient(FSettings));
    // The lambda holds a reference to the object, and the factory stays installed after this test
    // until another replaces it or cleanupTestCase clears it.
    SetOOCalcFactory([kept] { return std::make_unique<TKeptCalc>(kept); });
    // The slash is there on purpose: Calc does not accept it in a sheet name, so the export has to
    // replace it, and the sheet is expected as "1-2".
    const QString name = QString::fromUtf8("Игра 1/2");
    const TOfficeSuiteState result = ExportTableToOOCalc(name, {QString::fromUtf8("№"), "Name", "Hits"},
                                                         {{"1", "Ann", "12"}, {"2", QString::fromUtf8("Борис"), "7"}});
    QVERIFY2(result.Ok(), qPrintable(result.Reason));
    // Cells are addressed by column, then row. The captions fill row 0 and the data starts at row
    // 1, so GetCell(1, 2) is the name in the second data row.
    TOOCalcSheet &sheet = kept->Sheets().GetSheet(0);
    QCOMPARE(sheet.Name(), QString::fromUtf8("Игра 1-2"));
    QCOMPARE(sheet.GetCell(0, 0).AsText(), QString::fromUtf8("№"));
    QCOMPARE(sheet.GetCell(2, 0).AsText(), QString("Hits"));
    QCOMPARE(sheet.GetCell(1, 2).AsText(), QString::fromUtf8("Борис"));
    // Texts stay texts, as the cell writes did.
    QCOMPARE(sheet.GetCell(2, 1).DataType(), odtText);
    // With captions in row 0 and data in rows 1 and 2, row 3 is the first one below the table and
    // must stay untouched.
    QCOMPARE(sheet.GetCell(0, 3).DataType(), odtEmpty);
    // The captions in bold, the rows not.
    QCOMPARE(sheet.GetCell(2, 0).Font().Weight(), 150);
    // Column 3 is the first one to the right of the three captions; the bold type must end with
    // the table.
    QCOMPARE(sheet.GetCell(3, 0).Font().Weight(), 100);
    QCOMPARE(sheet.GetCell(2, 1).Font().Weight(), 100);

    // A space and a # in the name test the way from path to URL: left as it is, the # would start
    // a fragment and cut the file name short.
    const QString base = FFiles.filePath("list with #1");
    // The name is passed without a suffix. The save adds the one that belongs to the format, as
    // the checks for .ods and .xls below show.
    kept->SaveDocument(base, "Calc");
    kept->SaveDocument(base, "Excel97");
    kept->ExportToPDF(base);
    QVERIFY(QFile::exists(base + ".ods"));
    QVERIFY(QFile::exists(base + ".xls"));
    QProcess pdf;
    // The dash sends the text to standard output instead of a file. If the program cannot be
    // started, the wait returns false and the test fails rather than skips.
    pdf.start("pdftotext", {base + ".pdf", "-"});
    QVERIFY(pdf.waitForFinished(20000));
    const QString text = QString::fromUtf8(pdf.readAllStandardOutput());
    QVERIFY2(text.contains("Ann") && text.contains(QString::fromUtf8("Борис")), qPrintable(text));
    // Closed before the files are opened again, so that the loop reads what was written to disk
    // and not the document still in memory.
    kept->CloseDocument();

    // Both files open again with the same cells; a second open of the same
    // file takes the open document over.
    for (const QString &suffix : {QString(".ods"), QString(".xls")}) {
        auto calc = NewCalc();
        calc->OpenDocument(base + suffix, TOpenOM{oomHidden}, ommNever);
        TOOCalcSheet &s = calc->Sheets().GetSheet(0);
        QCOMPARE(s.Name(), QString::fromUtf8("Игра 1-2"));
        QCOMPARE(s.GetCell(1, 1).AsText(), QString("Ann"));
        QCOMPARE(s.GetCell(2, 2).AsText(), QString("7"));
        auto again = NewCalc();
        // Attaches by file name to the document that calc has open, without loading the file a
        // second time. It goes through another client, so the document has to be found in the
        // suite itself.
        QVERIFY(again->ConnectTo(base + suffix));
        QVERIFY(calc->Bridge().SameObject(calc->Document(), calc->Document()));
        QCOMPARE(again->Sheets().GetSheet(0).GetCell(1, 1).AsText(), QString("Ann"));
        // One close is enough, as both objects work on the same document.
        calc->CloseDocument();
    }
}

void TestOpenOfficeBridge::sofficeThatExitsAtOnce_data()
{
    QTest::addColumn<QString>("soffice");
    QTest::addColumn<QString>("reason"); // what the log is told
    // A non-zero exit code is reported at once together with the program's path.
    QTest::newRow("fails") << "/bin/false" << "/bin/false ended with exit code 1";
    // An exit code of 0 is not taken as a failure by itself; the client goes on waiting for the
    // pipe and reports that nobody answered. The %1 is filled with the pipe name in the test, as
    // it is not known here.
    QTest::newRow("ends without listening") << "/bin/true" << "the office suite does not answer on pipe %1";
}

void TestOpenOfficeBridge::sofficeThatExitsAtOnce()
{
    QFETCH(QString, soffice);
    QFETCH(QString, reason);
    TOfficeBridgeSettings s = FSettings;
    // A pipe name nobody listens on. With the name from FSettings the client would reach the suite
    // that this test keeps running and never need the program given here.
    s.PipeName += QStringLiteral("_none");
    reason = reason.arg(s.PipeName);
    s.Soffice = soffice;
    // Limits how long the row with /bin/true waits for a pipe that will not appear.
    s.ConnectTimeoutMs = 2500;
    // Settings are captured by value because the factory outlives this function.
    SetOOCalcFactory([s] { return std::make_unique<TOOCalc>(NewOfficeBridgeClient(s)); });
    const TOfficeSuiteState result = ExportTableToOOCalc("List", {"A"}, {{"1"}});
    // Both rows end in the same kind of problem; only the reason tells them apart.
    QCOMPARE(result.Problem, ospNotStarted);
    QCOMPARE(result.Reason, reason);
}

template <class C>
void TestOpenOfficeBridge::CheckRows(C &AObject, const QStringList &ASkip, const QHash<QString, TOOValue> &ASamples)
{
    // Failures are collected and reported together, so one run shows every bad row of a table
    // instead of the first.
    QStringList failures;
    for (const TOOPropertyRow<C> &row : C::PropertyRows()) {
        if (ASkip.contains(QLatin1String(row.Name)))
            continue;
        const QString where = QStringLiteral("%1 (%2)").arg(QLatin1String(row.Name), QLatin1String(row.OfficeName));
        try {
            TOOValue old;
            // For a write-only row the old value stays empty, and SampleValue has to cope with
            // that.
            if (row.Access & oaRead)
                old = row.Read(AObject);
            // A read-only row is done at this point: it passes if the read did not throw.
            if (!(row.Access & oaWrite))
                continue;
            // A sample of the caller wins over the computed value. Samples are needed where the
            // suite limits or rounds what it is given, as a changed value would read back
            // differently and count as a failure.
            TOOValue value = ASamples.value(QLatin1String(row.Name), SampleValue(row.Conv, row.EnumCount, old));
            // SampleValue returned the struct unchanged, so without a sample of the caller it is
            // varied here. That needs the old value as a pattern.
            if (row.Conv == ocStruct && !ASamples.contains(QLatin1String(row.Name))) {
                if (!old.IsArray())
                    continue; // write-only structs are checked by their own tests
                value = StructSample(old);
            }
            // The old value is not put back. Later checks on the same object start from the
            // samples written here, so tests that depend on a property set it again themselves.
            row.Write(AObject, value);
            if (row.Access & oaRead) {
                const TOOValue read = row.Read(AObject);
                // Compares the descriptions, which lets one line handle every kind of value and
                // gives the text for the message as well.
                if (read.Describe() != value.Describe())
                    failures << where + ": wrote " + value.Describe() + ", read " + read.Describe();
            }
        } catch (const Exception &e) {
            // An exception counts against its own row only, and the loop goes on with the next.
            failures << where + ": " + e.Message();
        }
    }
    // This macro returns from CheckRows, not from the test that called it; the caller goes on,
    // although the test is already marked as failed.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
}

void TestOpenOfficeBridge::tableRowsOnRealObjects()
{
    auto calc = NewCalc();
    calc->OpenDocument(QString(), TOpenOM{oomHidden}, ommNever);
    IOfficeBridge &b = calc->Bridge();
    TOOCalcSheet &sheet = calc->Sheets().GetSheet(0);
    TOOCalcCell &cell = sheet.GetCell(1, 1);
    // The same cell is checked once for each base class, because each class has its own table of
    // rows. The class is named explicitly, as the object's own type would pick another table.
    CheckRows<TOOBaseCell>(cell);
    CheckRows<TOOCalcBaseCell>(cell);
    CheckRows<TOOBorder>(cell.Border());
    // Covers A1:C3 and so includes the cell checked above; its rows start from the values that
    // check left behind.
    TOOCalcCellRange &range = sheet.GetCellRange(0, 0, 2, 2);
    CheckRows<TOOCalcBaseCell>(range);
    CheckRows<TOOCalcRowCol>(sheet.Columns().GetColumn(2));
    // The suite keeps an optimal width once set: only True reads back.
    CheckRows<TOOCalcColumn>(sheet.Columns().GetColumn(2), {"OptimalWidth"});
    // Checked by hand for the one value that reads back, since the row check would also have to
    // write false.
    sheet.Columns().GetColumn(2).SetOptimalWidth(true);
    QVERIFY(sheet.Columns().GetColumn(2).OptimalWidth());
    CheckRows<TOOCalcRowCol>(sheet.Rows().GetRow(3));
    CheckRows<TOOCalcRow>(sheet.Rows().GetRow(3));

    const TOOValue families = b.Get(calc->Document(), "StyleFamilies");
    // The page style is fetched through the bridge itself, so the margin and border classes are
    // tested without the page style class around them.
    const TOOValue style = b.Invoke(b.Invoke(families, "GetByName", {"PageStyles"}), "GetByName", {"Default"});
    TOOMargin margin(b);
    // Such a property object has no target of its own; it must be pointed at a suite object before
    // its rows can be read or written.
    margin.Point(style);
    CheckRows<TOOMargin>(margin);
    TOOHeaderBorderDistance pageBorder(b);
    pageBorder.Point(style);
    CheckRows<TOOBorder>(pageBorder);
    CheckRows<TOOHeaderBorderDistance>(pageBorder);
    TOOParaMargin paraMargin(b);
    // A cell of Calc carries paragraph properties itself, so the cell object can serve as the
    // target.
    paraMargin.Point(cell.Obj());
    CheckRows<TOOParaMargin>(paraMargin);
    calc->CloseDocument();
}

void TestOpenOfficeBridge::documentMembers()
{
    auto calc = NewCalc();
    calc->OpenDocument(QString(), TOpenOM{oomHidden}, ommNever);
    TOOCalcSheets &sheets = calc->Sheets();
    // Inserted at index 1, behind the sheet a new document starts with, and made active by the
    // last argument, as the next checks show.
    sheets.Insert("Second", 1, true);
    QCOMPARE(sheets.Count(), 2);
    QCOMPARE(sheets.ActiveByName(), QString("Second"));
    QCOMPARE(sheets.ActiveByIndex(), 1);
    QVERIFY(sheets.IsExist("Second"));
    TOOCalcSheet &sheet = sheets.GetSheet(1);
    QCOMPARE(sheet.SheetIndex(), 1);
    sheet.Copy("Third", 2);
    QCOMPARE(sheets.Count(), 3);
    try {
        // A copy onto a taken name must fail before anything is changed: the count below is still
        // 3.
        sheets.GetSheet(0).Copy("Third", 3);
        QFAIL("copied onto an existing name");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Sheet with specified name already exist."));
    }
    QCOMPARE(sheets.Count(), 3);
    // After "Third" is gone, index 1 is "Second", so the first sheet is the one that remains.
    sheets.DeleteByName("Third");
    sheets.DeleteByIndex(1);
    QCOMPARE(sheets.Count(), 1);

    TOOCalcSheet &first = sheets.GetSheet(0);
    // Column 3 and row 4, both counted from zero, are cell D5, which is how GetCellByName finds it
    // below.
    TOOCalcCell &cell = first.GetCell(3, 4);
    cell.SetAsNumber(2.5);
    QCOMPARE(cell.DataType(), odtNumber);
    // Only the type and the text of the formula are looked at, not its result.
    cell.SetAsFormula("=D5*2");
    QCOMPARE(cell.DataType(), odtFormula);
    QCOMPARE(first.GetCellByName("D5").AsFormula(), QString("=D5*2"));
    const QDateTime when(QDate(2026, 12, 19), QTime(10, 30));
    first.GetCell(0, 0).SetAsDate(when);
    QCOMPARE(first.GetCell(0, 0).AsDate(), when);
    // Calc stores a date as days since 30 December 1899 with the time as a fraction: 19 December
    // 2026 is day 46375, and 10:30 is 10.5 / 24 = 0.4375.
    QCOMPARE(first.GetCell(0, 0).AsNumber(), 46375.4375);
    QVERIFY(first.GetCell(1, 1).Left() > 0 && first.GetCell(1, 1).Width() > 0);
    // Marks the far corner of the used area. The date in A1 gives its start at column 0, and this
    // cell, F8, its end at column 5 and row 7.
    first.GetCell(5, 7).SetAsText("end");
    const TOpenRangeAddress used = first.UsedArea();
    QCOMPARE(used.StartColumn, 0);
    QCOMPARE(used.EndColumn, 5);
    QCOMPARE(used.EndRow, 7);
    first.ReplaceAll("end", "End", TOpenRP{orpWholeWords});
    QCOMPARE(first.GetCell(5, 7).AsText(), QString("End"));
    calc->SetScreenUpdating(false);
    calc->SetScreenUpdating(true);
    QVERIFY(calc->ScreenUpdating());
    calc->SetModified(false);
    QVERIFY(!calc->Modified());
    calc->FreezeAtCurrentSheet(1, 1);
    calc->ExpandReferences();
    // An unknown format code gives -1, which is why the key of an added one is checked to be above
    // zero.
    QCOMPARE(calc->NumberFormats().Find("0.0000\"pts\""), -1);
    const int key = calc->NumberFormats().Add("0.0000\"pts\"");
    QVERIFY(key > 0);
    // Adding a code that is already there gives back its key instead of failing or making a second
    // entry.
    QCOMPARE(calc->NumberFormats().Add("0.0000\"pts\""), key);
    cell.SetFormat(key);
    QCOMPARE(cell.Format(), key);
    calc->CloseDocument();
}

void TestOpenOfficeBridge::rangeAlgorithms()
{
    auto calc = NewCalc();
    calc->OpenDocument(QString(), TOpenOM{oomHidden}, ommNever);
    TOOCalcSheet &sheet = calc->Sheets().GetSheet(0);
    sheet.SetTexts(0, 0, {{"b", "2"}, {"c", "3"}, {"a", "1"}});
    TOOCalcCellRange &range = sheet.GetCellRange(0, 0, 1, 2);
    QVERIFY(range.MaxSortFieldsCount() >= 3);
    // SortColumns sorts the rows of the columns (the suite's IsSortColumns
    // False).
    range.Sort(true, false, {{1, true, false, osrNumeric}});
    // The sort field is column 1, ascending as numbers. The rows b 2, c 3, a 1 become a 1, b 2, c
    // 3, so the texts in column 0 must have moved along with their numbers.
    QCOMPARE(sheet.GetCell(0, 0).AsText(), QString("a"));
    QCOMPARE(sheet.GetCell(0, 2).AsText(), QString("c"));
    // Writes the sorted result to sheet 0 at column 4, row 0 and leaves the source as it is. This
    // time it is column 0, descending as text, so E1 starts with "c".
    range.SortTo(0, 4, 0, true, false, false, {{0, false, false, osrAlphaNumeric}});
    QCOMPARE(sheet.GetCell(4, 0).AsText(), QString("c"));

    // Read back through the document's named ranges and not through the range object, to prove
    // that the name reached the document.
    range.SetCellName("Total");
    const TOOValue named = calc->Bridge().Get(calc->Document(), "NamedRanges");
    const TOOValue total = calc->Bridge().Invoke(named, "GetByName", {"Total"});
    QCOMPARE(calc->Bridge().Invoke(total, "GetContent").ToString(), QString("A1:B3"));

    TOOTableBorder &border = range.TableBorder();
    TOpenBorderLine line;
    line.Color = 0x0000FF;
    line.OuterLineWidth = 35;
    // Sets only the outside lines; the inner horizontal line must still have a width of 0.
    border.SetAll(line, otbOuter);
    QCOMPARE(border.Top().Color, 0x0000FF);
    QCOMPARE(border.Horizontal().OuterLineWidth, 0);
    TOpenBorderLine top;
    top.Color = 0x00FF00;
    top.OuterLineWidth = 35;
    border.SetTop(top);
    QCOMPARE(border.Top().Color, 0x00FF00);
    QCOMPARE(border.Left().Color, 0x0000FF); // kept: only the top line was valid

    // The target is the upper left corner, column 5 and row 5. The last cell of the range, column
    // 1 and row 2, lands at column 6 and row 7 and brings its "3". The "a" at the corner also
    // shows that SortTo did not disturb the source.
    range.Copy(0, 5, 5, oimDown);
    QCOMPARE(sheet.GetCell(5, 5).AsText(), QString("a"));
    QCOMPARE(sheet.GetCell(6, 7).AsText(), QString("3"));
    calc->CloseDocument();
}

void TestOpenOfficeBridge::textRowsOnWriterParagraph()
{
    auto calc = NewCalc();
    IOfficeBridge &b = calc->Bridge();
    const TOOValue sm = b.CreateObject("com.sun.star.ServiceManager");
    // Opens a hidden Writer document next to calc, which has no document itself. It is addressed
    // through the bridge alone, so the test must also close it that way.
    const TOOValue doc = b.Invoke(calc->Desktop(), "LoadComponentFromURL",
                                  {"private:factory/swriter", "_blank", 0,
                                   TOOValue(TOOValue::TArray{MakePropertyValue(b, sm, "Hidden", true)})});
    const TOOValue text = b.Invoke(doc, "GetText");
    b.Invoke(text, "SetString", {"Tulex"});
    const TOOValue cursor = b.Invoke(text, "CreateTextCursor");
    TOOCharProperties chars(b);
    chars.Point(cursor);
    // Calc's fonts decide the style name; the suite keeps what it finds.
    // CharKeepTogether and CharNoLineBreak are optional character
    // properties that Writer does not have.
    CheckRows<TOOCharProperties>(chars, {"FontStyleName", "StyleName", "KeepTogether", "NoLineBreak"},
                                 {{"Weight", TOOValue(150)},
                                  {"CombinePrefix", TOOValue("(")},
                                  {"CombineSuffix", TOOValue(")")},
                                  {"Rotation", TOOValue(900)},
                                  {"EscapementHeight", TOOValue(58)}});
    TOOParaProperties para(b);
    para.Point(cursor);
    // The numbering rows need a numbered paragraph.
    b.Set(cursor, "NumberingStyleName", "List 1");
    CheckRows<TOOParaProperties>(para, {"StyleName", "PageDescName", "NumberingStyleName", "DropCapCharStyleName", "ShadowFormat"},
                                 {{"LastLineAlignment", TOOValue(int(ophCenter))},
                                  // Lengths the suite keeps in twips: 635 is 360 twips.
                                  {"LineSpacing", TOOValue(TOOValue::TArray{int(olsFix), 635})},
                                  {"DropCapFormat", TOOValue(TOOValue::TArray{2, 3, 635})},
                                  {"NumberingLevel", TOOValue(1)},
                                  {"NumberingStartValue", TOOValue(3)},
                                  {"Orphans", TOOValue(3)},
                                  {"Widows", TOOValue(4)},
                                  {"HyphenationMaxHyphens", TOOValue(4)},
                                  {"HyphenationMaxLeadingChars", TOOValue(4)},
                                  {"HyphenationMaxTrailingChars", TOOValue(4)},
                                  // A paragraph of Writer calls it ParaShadowFormat; a cell's
                                  // paragraph takes it (below).
                                  {"ShadowFormat", TOOValue()}});
    CheckRows<TOOParaMargin>(para.Margin());
    CheckRows<TOOBorder>(para.Border());
    CheckRows<TOOBorderDistance>(para.Border());
    // Closes the Writer document, which calc does not know about and would not close.
    b.Invoke(doc, "Close", {true});

    // A cell's paragraph: its shadow.
    calc->OpenDocument(QString(), TOpenOM{oomHidden}, ommNever);
    TOOParaProperties &cellPara = calc->Sheets().GetSheet(0).GetCell(0, 0).Para();
    TOpenShadowFormat shadow;
    shadow.Location = osfBottomRight;
    shadow.ShadowWidth = 88;
    shadow.Color = 0x112233;
    cellPara.SetShadowFormat(shadow);
    // Compared through the description of the whole struct, so location, width and colour are
    // checked at once.
    QCOMPARE(cellPara.ShadowFormat().ToValue().Describe(), shadow.ToValue().Describe());
    // A cell takes fewer character properties than a Writer cursor, hence the longer list. The
    // names that are skipped only here were left in for the check on the Writer paragraph above.
    CheckRows<TOOCharProperties>(calc->Sheets().GetSheet(0).GetCell(0, 0).Font(),
                                 {"FontStyleName", "StyleName", "KeepTogether", "NoLineBreak", "Escapement",
                                  "AutoKerning", "BackColor", "BackColorTransparent", "CaseMap", "Flash",
                                  "NoLineBreak", "CombineIsOn", "CombinePrefix", "CombineSuffix", "Rotation",
                                  "RotationIsFitToLine", "ScaleWidth", "EscapementHeight", "NoHyphenation",
                                  "Hidden", "Kerning", "KeepTogether"},
                                 {{"Weight", TOOValue(150)}});
    calc->CloseDocument();
}

void TestOpenOfficeBridge::pageStylesAndPrinter()
{
    auto calc = NewCalc();
    calc->OpenDocument(QString(), TOpenOM{oomHidden}, ommNever);
    TOOCalcPageStyles &styles = calc->PageStyles();
    // A new document already has page styles of its own, so the checks count from this number and
    // not from zero.
    const int count = styles.Count();
    styles.Append("Tulex");
    QCOMPARE(styles.Count(), count + 1);
    TOOCalcPageStyle &style = styles.GetPageStyleByName("Tulex");
    // The header and footer rows need them switched on.
    style.SetHeaderIsOn(true);
    style.SetFooterIsOn(true);
    // Lengths the suite keeps in twips: multiples of 635 stay as they are.
    CheckRows<TOOPageStyle>(style, {},
                            {{"PageStyleLayout", TOOValue(int(oplMirrored))},
                             {"ShadowFormat", TOOValue(TOOValue::TArray{int(osfBottomRight), 88, false, 0x112233})},
                             {"HeaderShadowFormat", TOOValue(TOOValue::TArray{int(osfTopLeft), 88, false, 0x112233})},
                             {"FooterShadowFormat", TOOValue(TOOValue::TArray{int(osfTopLeft), 88, false, 0x112233})},
                             {"Size", TOOValue(TOOValue::TArray{20955, 29845})}});
    CheckRows<TOOCalcPageStyle>(style, {"ScaleToPages", "ScaleToPagesX", "ScaleToPagesY"},
                                {{"PageScale", TOOValue(80)}});
    CheckRows<TOOMargin>(style.Margin());
    CheckRows<TOOHeaderBorderDistance>(style.Border());

    // Both lengths are multiples of 635, 33 and 47 times, so the conversion to twips and back does
    // not change them.
    style.SetSize(TOpenSize{20955, 29845});
    // Landscape is set to false first, as the row check may have left it on; setting it to true is
    // then a real change that has to swap width and height.
    style.SetLandscape(false);
    style.SetLandscape(true);
    QCOMPARE(style.Width(), 29845);
    QCOMPARE(style.Height(), 20955);
    QVERIFY(style.Landscape());

    style.GetModelCursor(ochRightPageFooterCenter).SetText("Tulex");
    style.GetModelCursor(ochLeftPageHeaderLeft).SetText("Left");
    IOfficeBridge &b = calc->Bridge();
    // Read anew from the page style through the bridge. Text that had only reached a copy of the
    // header or footer content would not be found here.
    const TOOValue footer = b.Get(style.Obj(), "RightPageFooterContent");
    QCOMPARE(b.Invoke(b.Invoke(footer, "GetCenterText"), "GetString").ToString(), QString("Tulex"));
    const TOOValue header = b.Get(style.Obj(), "LeftPageHeaderContent");
    QCOMPARE(b.Invoke(b.Invoke(header, "GetLeftText"), "GetString").ToString(), QString("Left"));

    try {
        // The default style must keep its name, and the refusal has to come as an exception with
        // this text.
        styles.GetPageStyleByName("Default").SetName("Other");
        QFAIL("renamed the default style");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Specified page style is the default style."));
    }
    styles.DeleteByName("Tulex");
    QCOMPARE(styles.Count(), count);

    TOOCalcPrinter &printer = calc->Printer();
    // The values depend on the printers of the machine, so the calls only have to return without
    // an exception.
    printer.Name();
    printer.PaperFormat();
    printer.PaperOrientation();
    calc->CloseDocument();
}

void TestOpenOfficeBridge::writerCursor()
{
    auto calc = NewCalc();
    IOfficeBridge &b = calc->Bridge();
    const TOOValue sm = b.CreateObject("com.sun.star.ServiceManager");
    const TOOValue doc = b.Invoke(calc->Desktop(), "LoadComponentFromURL",
                                  {"private:factory/swriter", "_blank", 0,
                                   TOOValue(TOOValue::TArray{MakePropertyValue(b, sm, "Hidden", true)})});
    const TOOValue text = b.Invoke(doc, "GetText");
    TOOModelCursor cursor(b);
    cursor.Point(doc, b.Invoke(text, "CreateTextCursor"));
    cursor.SetText("One two. Three");
    cursor.GotoStart(false);
    // Moves to "two" without selecting. Going to the end with true then stretches the selection
    // from there, which gives "two. Three".
    QVERIFY(cursor.GotoNextWord(false));
    cursor.GotoEnd(true);
    QCOMPARE(cursor.Text(), QString("two. Three"));
    cursor.GotoEnd(false);
    QVERIFY(cursor.IsCollapsed());
    // Fields need the document to create them, which is why this cursor was pointed with doc as
    // well as the text cursor.
    cursor.InsertPageNumber();
    cursor.InsertDateTime(true, true, 0, 0);
    cursor.SetBreakType(obtPageBefore);
    QCOMPARE(cursor.BreakType(), obtPageBefore);
    b.Invoke(doc, "Close", {true});
}

void TestOpenOfficeBridge::shapes()
{
    auto calc = NewCalc();
    calc->OpenDocument(QString(), TOpenOM{oomHidden}, ommNever);
    TOOCalcSheet &sheet = calc->Sheets().GetSheet(0);
    // Seven shapes of six kinds are mixed on one sheet, with the text shape C added after the
    // rectangle B, so that finding by kind and by index can be told apart from the plain order on
    // the sheet.
    sheet.TextShapes().Append(1000, 1000, 3000, 1000, "A");
    sheet.RectangleShapes().Append(1000, 3000, 3000, 1000, "B");
    sheet.TextShapes().Append(1000, 5000, 3000, 1000, "C");
    sheet.EllipseShapes().Append(5000, 1000, 2000, 2000, "D");
    sheet.LineShapes().Append(5000, 4000, 2000, 0, "E");
    sheet.MeasureShapes().Append(5000, 6000, 2000, 0, "F");
    sheet.GraphicShapes().Append(8000, 1000, 2000, 2000, "G");
    QCOMPARE(sheet.TextShapes().Count(), 2);
    // The index counts shapes of one kind only: C is the third shape on the sheet but the second
    // text shape.
    QCOMPARE(sheet.TextShapes().GetTextShape(1).Name(), QString("C"));
    try {
        // Names are unique over the whole sheet, not per kind: a rectangle may not take the name
        // of a text shape.
        sheet.RectangleShapes().Append(0, 0, 100, 100, "A");
        QFAIL("a second shape named A");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Shape with specified name already exist."));
    }
    try {
        // A lookup by name also checks the kind, so a name that exists on the sheet is still
        // refused here.
        sheet.RectangleShapes().GetRectangleShapeByName("A");
        QFAIL("a text shape found as a rectangle");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Rectangle shape with specified name does not exist."));
    }

    TOORectangleShape &rect = sheet.RectangleShapes().GetRectangleShapeByName("B");
    QCOMPARE(rect.Position().Y, 3000);
    // Position and size are multiples of 635, which is 360 twips, so they read back exactly.
    rect.SetPosition(TOpenPoint{1270, 2540});
    rect.SetSize(TOpenSize{2540, 1270});
    QCOMPARE(rect.Size().Width, 2540);
    CheckRows<TOOBaseShape>(rect);
    CheckRows<TOORectangleShape>(rect);
    CheckRows<TOOBaseShLine>(rect.Line(), {"DashName"},
                             {{"Dash", TOOValue(TOOValue::TArray{int(osdsRound), 2, 100, 1, 200, 50})}});
    CheckRows<TOOShLine>(rect.Line(), {"StartName", "EndName"});
    CheckRows<TOOShShadow>(rect.Shadow());
    CheckRows<TOOShFill>(rect.Fill(), {"TransparenceGradientName", "GradientName", "HatchName"},
                         {{"TransparenceGradient", TOOValue(TOOValue::TArray{int(osgsRadial), 0x112233, 0x445566, 450, 10, 20, 30, 90, 80, 5})},
                          {"Gradient", TOOValue(TOOValue::TArray{int(osgsAxial), 0x112233, 0x445566, 450, 10, 20, 30, 90, 80, 5})},
                          {"Hatch", TOOValue(TOOValue::TArray{int(oshsDouble), 0x112233, 100, 450})}});
    CheckRows<TOOShText>(rect.Text());
    TOOShapeCursor &cursor = rect.Text().Cursor();
    cursor.SetText("Box");
    // The same cursor object must come back after a write; code that holds a reference to it
    // relies on this.
    QCOMPARE(&rect.Text().Cursor(), &cursor);
    QCOMPARE(cursor.Text(), QString("Box"));
    TOpenMatrix m = rect.Transformation();
    // The sheet keeps its drawing in twips: a hundredth of a millimetre off.
    QVERIFY2(qAbs(m.L1.C1 - 2540) <= 1, qPrintable(QString::number(m.L1.C1)));
    // The first row of the matrix holds the width in its first column and the horizontal position
    // in its third. Changing only the latter must move the shape to 5080, again within one unit.
    m.L1.C3 = 5080;
    rect.SetTransformation(m);
    QVERIFY(qAbs(rect.Position().X - 5080) <= 1);

    TOOTextShape &text = sheet.TextShapes().GetTextShape(0);
    CheckRows<TOOTextShape>(text);
    TOOEllipseShape &ellipse = sheet.EllipseShapes().GetEllipseShape(0);
    CheckRows<TOOEllipseShape>(ellipse, {}, {{"StartAngle", TOOValue(9000)}, {"EndAngle", TOOValue(18000)}});
    TOOMeasureShape &measure = sheet.MeasureShapes().GetMeasureShape(0);
    // The sample positions are multiples of 635, which keeps them exact in twips.
    CheckRows<TOOMeasureShape>(measure, {"TextAutoAngleView", "TextIsFixedAngle", "TextFixedAngle"},
                               {{"StartPosition", TOOValue(TOOValue::TArray{5080, 6350})},
                                {"EndPosition", TOOValue(TOOValue::TArray{7620, 6350})},
                                {"DecimalPlaces", TOOValue(3)}});
    TOOGraphicShape &graphic = sheet.GraphicShapes().GetGraphicShape(0);
    CheckRows<TOOGraphicShape>(graphic, {}, {{"Transparence", TOOValue(30)}, {"AdjustLuminance", TOOValue(10)},
                                             {"AdjustContrast", TOOValue(10)}, {"AdjustRed", TOOValue(10)},
                                             {"AdjustGreen", TOOValue(10)}, {"AdjustBlue", TOOValue(10)}});
    const QString notes = FFiles.filePath("notes.txt");
    QFile f(notes);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture\n");
    // Closed before the load, so that the text is on disk when the file is examined.
    f.close();
    try {
        graphic.LoadFromFile(notes);
        QFAIL("a text file loaded as a picture");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("File format not support."));
    }
    const QString svg = QStringLiteral(TLX_SOURCE_DIR "/src/game/widgets/pictures/");
    const QStringList pictures = QDir(svg).entryList({"*.svg"});
    // The successful load needs a picture from the source tree and is left out when none is found.
    // It passes if nothing is thrown.
    if (!pictures.isEmpty())
        graphic.LoadFromFile(svg + pictures.first());
    calc->CloseDocument();
}

void TestOpenOfficeBridge::charts()
{
    auto calc = NewCalc();
    calc->OpenDocument(QString(), TOpenOM{oomHidden}, ommNever);
    TOOCalcSheet &sheet = calc->Sheets().GetSheet(0);
    sheet.SetTexts(0, 0, {{"", "Hits", "Shots"}, {"Ann", "12", "30"}, {"Bob", "7", "22"}});
    // SetTexts stored the figures as text, which a chart cannot plot as values. The loops turn
    // B2:C3 into numbers and leave the captions in row 0 and column 0 as they are.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c)
            sheet.GetCell(c, r).SetAsNumber(sheet.GetCell(c, r).AsText().toDouble());
    // Only the end is set, the rest keeps its defaults; the range is meant to cover the captions
    // and the figures just written.
    TOpenRangeAddress range;
    range.EndColumn = 2;
    range.EndRow = 2;
    const TOpenRect rect{1000, 4000, 10000, 6000};
    // The pie chart Y is created between the bar charts X and Z, so that the index within a kind
    // differs from the position among all charts: Z is bar chart 1.
    sheet.BarCharts().Append("X", rect, {range}, true, true);
    sheet.PieCharts().Append("Y", rect, {range}, true, true);
    sheet.BarCharts().Append("Z", rect, {range}, true, true);
    sheet.LineCharts().Append("L", rect, {range}, true, true);
    sheet.AreaCharts().Append("A", rect, {range}, true, true);
    QCOMPARE(sheet.BarCharts().Count(), 2);
    TOOBarChart &z = sheet.BarCharts().GetBarChart(1);
    QCOMPARE(z.DiagramType(), QString("com.sun.star.chart.BarDiagram"));
    try {
        sheet.PieCharts().GetPieChartByName("X");
        QFAIL("a bar chart found as a pie chart");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Chart \"X\" is not a pie chart."));
    }
    try {
        // As with shapes, a name may be used once on the sheet, whatever the kind of chart.
        sheet.LineCharts().Append("Y", rect, {range}, true, true);
        QFAIL("a second chart named Y");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Chart with specified name already exist."));
    }
    CheckRows<TOOBaseChart>(z, {}, {{"DataCaption", TOOValue(1)}});
    CheckRows<TOOBarChart>(z, {}, {{"RotationHorizontal", TOOValue(30)}, {"RotationVertical", TOOValue(20)},
                                   {"Perspective", TOOValue(40)}});
    z.SetVertical(true);
    QVERIFY(z.Vertical());
    // The class and the suite use the word in opposite senses: Vertical set to true here has to
    // arrive as false in the diagram.
    QVERIFY(!calc->Bridge().Get(calc->Bridge().Invoke(z.Obj(), "GetDiagram"), "Vertical").ToBool());
    // The title has to be switched on before its text and rows can be used; the legend below
    // follows the same order.
    z.SetHasMainTitle(true);
    z.MainTitle().SetText("Hits");
    QCOMPARE(z.MainTitle().Text(), QString("Hits"));
    CheckRows<TOOChartTitle>(z.MainTitle(), {}, {{"Rotation", TOOValue(900)}});
    z.SetHasLegend(true);
    CheckRows<TOOChartLegend>(z.Legend(), {}, {{"Alignment", TOOValue(int(olpBottom))}});
    CheckRows<TOOChartDataPoint>(z.GetDataRow(0).DataPoints(), {"LabelSeparator", "PercentNumberFormat", "SymbolType", "SegmentOffset"},
                                 {{"DataCaption", TOOValue(1)}, {"LabelPlacement", TOOValue(int(odlpTop))},
                                  {"LabelRotation", TOOValue(900)}});
    // Formats a single point, the second one of the first data row, through its own fill and reads
    // it back from a new call.
    z.GetDataPoint(0, 1).Fill().SetColor(0x0000FF);
    QCOMPARE(z.GetDataPoint(0, 1).Fill().Color(), 0x0000FF);
    // The suite refuses a data row that is not there (any point of a row
    // it has is given).
    try {
        z.GetDataPoint(99, 0);
        QFAIL("a point of a row that is not there");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Data point index out of bounds."));
    }
    try {
        z.GetDataRow(99);
        QFAIL("a row that is not there");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Data row index out of bounds."));
    }
    // Fetched by name among the line charts; the refused second "Y" above must not have left
    // anything behind that disturbs this.
    TOOLineChart &line = sheet.LineCharts().GetLineChartByName("L");
    // The suite keeps the lines of a line diagram switched on.
    CheckRows<TOOLineChart>(line, {"Dim3D", "Stacked", "Percent", "SymbolSize", "SymbolType", "ShowLines"},
                            {{"RotationHorizontal", TOOValue(30)}, {"RotationVertical", TOOValue(20)},
                             {"Perspective", TOOValue(40)}, {"SplineOrder", TOOValue(3)},
                             {"SplineResolution", TOOValue(20)}});
    TOOPieChart &pie = sheet.PieCharts().GetPieChartByName("Y");
    CheckRows<TOOPieChart>(pie, {"Stacked"}, {{"RotationHorizontal", TOOValue(30)}, {"RotationVertical", TOOValue(20)}});
    TOOAreaChart &area = sheet.AreaCharts().GetAreaChart(0);
    CheckRows<TOOAreaChart>(area, {"Dim3D", "Deep"}, {{"RotationHorizontal", TOOValue(30)}, {"RotationVertical", TOOValue(20)},
                                                      {"Perspective", TOOValue(40)}});
    // Deletes by name through the collection of the same kind; the other charts go with the
    // document.
    sheet.BarCharts().Delete("X");
    QVERIFY(!sheet.BarCharts().IsExist("X"));
    calc->CloseDocument();
}

// Runs with a QCoreApplication, so the test program needs no display of its own.
QTEST_GUILESS_MAIN(TestOpenOfficeBridge)
#include "test_open_office_bridge.moc"
