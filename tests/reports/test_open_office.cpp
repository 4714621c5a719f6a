/*
 * Tests the office document classes without an office suite: a recording bridge behind them logs
 * calls as lines of text and answers from values or functions a test has set. Objects appear in
 * the log as numbered handles, counted up as they are made, so the expected transcripts fix which
 * calls are made and in what order. TFixture gives a connected document with a cleared log, and
 * CheckTable runs a class's property table through writes and reads. The document factory and the
 * bridge settings are global and are put back after use.
 */
#include "reports/open_office.h"
#include "reports/recording_office_bridge.h"

#include <QTest>

using namespace tlx;
using tlx::test::TRecordingOfficeBridge;

namespace {

// The lines of a transcript from the first that starts with AFrom.
QStringList From(const QStringList &ALog, const QString &AFrom)
{
    // With no match the result is an empty list, which then differs from the expected lines.
    for (int i = 0; i < ALog.size(); ++i)
        if (ALog[i].startsWith(AFrom))
            return ALog.mid(i);
    return {};
}

// A document object over a recording suite, connected and with a document.
struct TFixture
{
    // Declared before Calc, which is built from it; the test keeps its share to set answers and
    // read the log.
    std::shared_ptr<TRecordingOfficeBridge> Bridge = TRecordingOfficeBridge::Create();
    TOOCalc Calc{Bridge};

    TFixture()
    {
        // Connecting and opening a new document use up handles #1 to #8: #2 is the desktop and #8
        // the document. The log is cleared but the count is not, so tests see new objects from #9
        // on.
        Calc.SetConnect(true);
        Calc.OpenDocument(QString(), TOpenOM{}, ommNever);
        Bridge->Log.clear();
    }
};

// A program value of each conversion, what the suite must be given for it,
// and an office value with the program value it must read as.
struct TConvCase
{
    // Given to Write. Office is the text the log must then show, OfficeRead is what the suite is
    // made to hold, and ProgramRead is the Describe text that Read must give.
    TOOValue Program;
    QString Office;
    TOOValue OfficeRead;
    QString ProgramRead;
};

TConvCase ConvCase(TOOConv AConv)
{
    switch (AConv) {
    case ocString:
        return {TOOValue("Tulex"), "\"Tulex\"", TOOValue("Brimwel"), "\"Brimwel\""};
    case ocInteger:
        return {TOOValue(250), "250", TOOValue(-7), "-7"};
    // The read rounds to the nearest whole number: 249.6 gives 250, where cutting would give 249.
    case ocRound:
        return {TOOValue(250), "250", TOOValue(249.6), "250"};
    case ocDouble:
        return {TOOValue(1.5), "1.5", TOOValue(2), "2"};
    // The suite's -1 must read as true, so a test for exactly 1 would not do.
    case ocBoolean:
        return {TOOValue(true), "true", TOOValue(-1), "true"};
    // The value is flipped on the way out and again on the way in.
    case ocInverted:
        return {TOOValue(true), "false", TOOValue(false), "true"};
    // Red and blue change places, since the program keeps blue in the high byte and the suite red:
    // 0x112233 goes out as 0x332211, which is 3351057, and 0x123456 is read from 0x563412 or the
    // reverse.
    case ocColor:
        return {TOOValue(0x112233), "3351057", TOOValue(0x123456), "5649426"}; // 0x332211; 0x563412
    case ocEnum:
        return {TOOValue(1), "1", TOOValue(1), "1"};
    // The two sides number the marks differently: the suite's 12 is ofeCircleBelow, and its 13 is
    // ofeDiskBelow, which the program counts as 7.
    case ocEmphasis:
        return {TOOValue(int(ofeCircleBelow)), "12", TOOValue(13), "7"}; // ofeDiskBelow
    // A struct has no sample of its own; CheckTable builds it from its fields.
    case ocStruct:
        break;
    }
    return {};
}

// Every row of a class's table once on a recording suite: the write gives
// the suite the converted value (a struct field by field, in order), the
// read converts back, the access is kept and a notified row fires once.
template <class C, class TObject = C>
void CheckTable()
{
    // TObject is the class that is built, C the one whose table is checked; they differ for the
    // shape and chart bases, which are tested through a derived class.
    auto bridge = TRecordingOfficeBridge::Create();
    TObject object(*bridge);
    const TOOValue target = bridge->NewObject();
    // The cast picks the Point of the property base even if the class declares its own with other
    // arguments.
    static_cast<TOOPropertyObject &>(object).Point(target);
    // A chart's rows act on its diagram, fetched for every access.
    bridge->On("GetDiagram", target);
    int changes = 0;
    // The counter is set to 0 before a row is written, so the row is checked for one notice or
    // none, by its Notify flag.
    object.SetOnChange([&changes](TOOPropertyObject *) { ++changes; });
    for (const TOOPropertyRow<C> &row : C::PropertyRows()) {
        const QString where = QString::fromLatin1(row.Name);
        const QString office = QString::fromLatin1(row.OfficeName);
        bridge->Log.clear();
        changes = 0;
        if (row.Conv == ocStruct) {
            // A new struct, its fields converted in write order, then put.
            TOOValue::TArray program;
            QStringList fields;
            for (const TOOFieldRow &f : *row.Fields) {
                program << ConvCase(f.Conv).Program;
                fields << QString("%1 = %2").arg(QLatin1String(f.Name), ConvCase(f.Conv).Office);
            }
            row.Write(object, program);
            // Chart rows fetch their diagram first. Dropping these lines lets the same positions
            // serve for charts and for the other classes.
            bridge->Log.removeIf([](const QString &l) { return l.contains(".GetDiagram()"); });
            const QStringList &log = bridge->Log;
            // Expected lines: a service manager is made, then the struct, then one line per field,
            // and last the struct is put into the property. Two fields therefore give 5 lines.
            QVERIFY2(log.size() == fields.size() + 3 && log[1].contains(" struct com.sun.star."), qPrintable(where));
            // The handle after the arrow, e.g. #12, names the struct in the lines that follow.
            const QString s = log[1].section(" -> ", 1);
            for (int i = 0; i < fields.size(); ++i)
                QCOMPARE(log[2 + i], s + "." + fields[i]);
            QCOMPARE(log.last(), QString("%1.%2 = %3").arg(target.Describe(), office, s));
            // One notice for the whole struct, not one per field.
            QCOMPARE(changes, row.Notify ? 1 : 0);
            // The read takes the fields of the suite's struct.
            const TOOValue stored = bridge->NewObject();
            bridge->Store(target, office, stored);
            TOOValue::TArray read;
            for (const TOOFieldRow &f : *row.Fields) {
                bridge->Store(stored, QLatin1String(f.Name), ConvCase(f.Conv).OfficeRead);
                read << ConvCase(f.Conv).ProgramRead;
            }
            QStringList readText;
            // ToString gives the expected text without the quotes that Describe would put round a
            // string value.
            for (const TOOValue &v : read)
                readText << v.ToString();
            QCOMPARE(row.Read(object).Describe(), "[" + readText.join(", ") + "]");
            continue;
        }
        const TConvCase c = ConvCase(row.Conv);
        if (row.Access & oaWrite) {
            row.Write(object, c.Program);
            bridge->Log.removeIf([](const QString &l) { return l.contains(".GetDiagram()"); });
            // value(0) gives an empty text when nothing was logged, so the comparison fails
            // instead of reading past the end.
            QCOMPARE(bridge->Log.value(0), QString("%1.%2 = %3").arg(target.Describe(), office, c.Office));
            QCOMPARE(changes, row.Notify ? 1 : 0);
        } else {
            // A refused write must throw before the suite hears of it, hence the empty log below.
            try {
                row.Write(object, c.Program);
                QFAIL(qPrintable(where + " written"));
            } catch (const Exception &e) {
                QCOMPARE(e.Message(), QString("Property %1 is read only").arg(where));
            }
            QVERIFY(bridge->Log.isEmpty());
        }
        bridge->Store(target, office, c.OfficeRead);
        if (row.Access & oaRead) {
            // A read must leave the counter at 0, so that showing a value does not count as
            // changing it.
            changes = 0;
            QCOMPARE(row.Read(object).Describe(), c.ProgramRead);
            QCOMPARE(changes, 0);
            // Members run from 0 to EnumCount - 1, so EnumCount is the first value outside; for a
            // type of 3 members that is 3. The rest of the type's name follows the T in the
            // message, so only the start is compared.
            if (row.Conv == ocEnum) {
                bridge->Store(target, office, TOOValue(row.EnumCount));
                try {
                    row.Read(object);
                    QFAIL(qPrintable(where + ": an office value outside the members was read"));
                } catch (const Exception &e) {
                    QVERIFY2(e.Message().startsWith(QString("Office value %1 is no member of T").arg(row.EnumCount)),
                             qPrintable(e.Message()));
                }
            }
        } else {
            try {
                row.Read(object);
                QFAIL(qPrintable(where + " read"));
            } catch (const Exception &e) {
                QCOMPARE(e.Message(), QString("Property %1 is write only").arg(where));
            }
        }
    }
}

} // namespace

class TestOpenOffice : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void exportTranscript();
    void exportNotConnected_data();
    void exportNotConnected();
    void exportKeepsSuiteText();
    void notFoundWithoutSuite();
    void fileNameToURL_data();
    void fileNameToURL();
    void colRowToCellName_data();
    void colRowToCellName();
    void saveDocument_data();
    void saveDocument();
    void exportToPdf_data();
    void exportToPdf();
    void openTakesOverSameUrlOnly_data();
    void openTakesOverSameUrlOnly();
    void handOutObjectsAreReused();
    void closeDocumentTerminatesLastOnly_data();
    void closeDocumentTerminatesLastOnly();
    void sheetErrors();
    void tableBorderValidFlags();
    void tableBorderSetAll_data();
    void tableBorderSetAll();
    void cellName_data();
    void cellName();
    void copyWithInsertMode();
    void sortDescriptors_data();
    void sortDescriptors();
    void sortChecks_data();
    void sortChecks();
    void numberFormats();
    void tableRows();
    void paraRelaysMarginAndBorderChanges();
    void dispatches();
    void pageStyleCollectionErrors_data();
    void pageStyleCollectionErrors();
    void landscapeSwapsSides();
    void headerFooterFieldsWrittenBack();
    void printer();
    void printSendsChosenOptions_data();
    void printSendsChosenOptions();
    void cursorGotoEnd_data();
    void cursorGotoEnd();
    void cursorNotifications();
    void insertDateTimeSurvivesRefusal();
    void syncFromCopiesSelection();
    void shapeWalks();
    void shapeTextCursorPerShapeObject();
    void graphicOfUnknownFormat();
    void chartWalks();
    void chartDataPointsAndVertical();
};

// The factory is global and its lambda keeps a bridge alive, so it is reset after each test,
// failed ones included.
void TestOpenOffice::cleanup() { SetOOCalcFactory(nullptr); }

// A table of two columns and two rows plus captions fills columns 0 to 1 and rows 0 to 2. The
// slashes of the title become hyphens, as a sheet name may not hold them.
void TestOpenOffice::exportTranscript()
{
    auto bridge = TRecordingOfficeBridge::Create();
    // Capturing the shared pointer by value lets the test read the log after the export is done
    // with its document object.
    SetOOCalcFactory([bridge] { return std::make_unique<TOOCalc>(bridge); });
    const TOfficeSuiteState result = ExportTableToOOCalc("Statistic 12/19/25", {QString::fromUtf8("№"), "Name"},
                                                         {{"1", "Ann"}, {"2", "Bob"}});
    QVERIFY2(result.Ok(), qPrintable(result.Reason));
    // An added or dropped object shifts the later numbers, so the rest of this list has to be
    // renumbered when the calls change. The highest handle is #15, which is why 15 releases are
    // expected.
    QCOMPARE(bridge->Log, QStringList({
                              "create com.sun.star.ServiceManager -> #1",
                              "#1.CreateInstance(\"com.sun.star.frame.Desktop\") -> #2",
                              "create com.sun.star.ServiceManager -> #3",
                              "#3 struct com.sun.star.beans.PropertyValue -> #4",
                              "#4.Name = \"Hidden\"",
                              "#4.Value = false",
                              "#3 struct com.sun.star.beans.PropertyValue -> #5",
                              "#5.Name = \"AsTemplate\"",
                              "#5.Value = true",
                              "#3 struct com.sun.star.beans.PropertyValue -> #6",
                              "#6.Name = \"ReadOnly\"",
                              "#6.Value = false",
                              "#3 struct com.sun.star.beans.PropertyValue -> #7",
                              "#7.Name = \"MacroExecutionMode\"",
                              "#7.Value = 0",
                              "#2.LoadComponentFromURL(\"private:factory/scalc\", \"_blank\", 0, [#4, #5, #6, #7]) -> #8",
                              "#8.GetSheets() -> #9",
                              "#9.GetByIndex(0) -> #10",
                              "#8.GetCurrentController() -> #11",
                              "#11.SetActiveSheet(#10)",
                              "#8.GetSheets() -> #12",
                              "#12.GetByIndex(0) -> #13",
                              "#13.Name = \"Statistic 12-19-25\"",
                              "#13.GetCellRangeByPosition(0, 0, 1, 2) -> #14",
                              QString::fromUtf8("#14.SetDataArray([[\"№\", \"Name\"], [\"1\", \"Ann\"], [\"2\", \"Bob\"]])"),
                              // The captions in bold (com.sun.star.awt.FontWeight.BOLD).
                              "#13.GetCellRangeByPosition(0, 0, 1, 0) -> #15",
                              "#15.CharWeight = 150",
                          }));
    // Nothing of the suite is closed, and every handle was let go.
    QCOMPARE(bridge->Released, 15);
}

// The two places where connecting can fail: creating the service manager and asking it for the
// desktop.
void TestOpenOffice::exportNotConnected_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("no service manager") << "com.sun.star.ServiceManager";
    QTest::newRow("no desktop") << "CreateInstance";
}

void TestOpenOffice::exportNotConnected()
{
    QFETCH(QString, failing);
    auto bridge = TRecordingOfficeBridge::Create();
    bridge->FailOn(failing, "no suite");
    SetOOCalcFactory([bridge] { return std::make_unique<TOOCalc>(bridge); });
    const TOfficeSuiteState result = ExportTableToOOCalc("Statistic", {"A"}, {{"1"}});
    QCOMPARE(result.Problem, ospNotStarted);
    // The suite's own text, for the log.
    QCOMPARE(result.Reason, QString("no suite"));
    QVERIFY(!bridge->Log.join('\n').contains("LoadComponentFromURL"));
}

// The failure comes after the document was opened, so the problem is ospNoDocument, not
// ospNotStarted, and the suite's text is passed on as the reason.
void TestOpenOffice::exportKeepsSuiteText()
{
    auto bridge = TRecordingOfficeBridge::Create();
    bridge->FailOn("SetDataArray", "Document disposed");
    SetOOCalcFactory([bridge] { return std::make_unique<TOOCalc>(bridge); });
    const TOfficeSuiteState result = ExportTableToOOCalc("Statistic", {"A"}, {{"1"}});
    QCOMPARE(result.Problem, ospNoDocument);
    QCOMPARE(result.Reason, QString("Document disposed"));
}

void TestOpenOffice::notFoundWithoutSuite()
{
    // The settings are global; they are saved here and set back at the end so that later tests see
    // the usual ones.
    const TOfficeBridgeSettings saved = OfficeBridgeSettings();
    TOfficeBridgeSettings settings;
    settings.Soffice = "/nonexistent/soffice";
    SetOfficeBridgeSettings(settings);
    RegisterOpenOfficeExport();
    QVERIFY(!IsOpenOfficeInstalled());
    QCOMPARE(OpenOfficeState().Problem, ospNoSuite);
    QCOMPARE(OpenOfficeState().Reason, QString("\"/nonexistent/soffice\" is not installed"));
    SetOfficeBridgeSettings(saved);
}

// Characters with a meaning in a URL have to be escaped, the percent sign too: a#1%2?.ods becomes
// a%231%252%3F.ods. Left as they are, # would start a fragment and ? a query. Cyrillic letters are
// escaped byte by byte in UTF-8.
void TestOpenOffice::fileNameToURL_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::newRow("blank") << "/home/op/My Files/a.ods" << "file:///home/op/My%20Files/a.ods";
    QTest::newRow("hash percent question") << "/tmp/a#1%2?.ods" << "file:///tmp/a%231%252%3F.ods";
    QTest::newRow("backslash is a name character") << "/tmp/a\\b.ods" << "file:///tmp/a%5Cb.ods";
    QTest::newRow("cyrillic") << QString::fromUtf8("/tmp/Игра.ods") << "file:///tmp/%D0%98%D0%B3%D1%80%D0%B0.ods";
}

void TestOpenOffice::fileNameToURL()
{
    QFETCH(QString, path);
    QFETCH(QString, url);
    QCOMPARE(FileNameToURL(path), url);
}

// Both inputs count from 0. Letters have no zero digit: 25 is Z, 26 to 701 have two letters and
// 702 starts three. Column 27 is A for the first block of 26 and B for the remainder 1, and row 9
// is printed as 10.
void TestOpenOffice::colRowToCellName_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::newRow("A1") << 0 << 0 << "A1";
    QTest::newRow("Z") << 25 << 0 << "Z1";
    QTest::newRow("AA") << 26 << 0 << "AA1";
    QTest::newRow("AB10") << 27 << 9 << "AB10";
    QTest::newRow("AZ") << 51 << 4 << "AZ5";
    QTest::newRow("BA") << 52 << 0 << "BA1";
    QTest::newRow("ZZ") << 701 << 99 << "ZZ100";
    QTest::newRow("past ZZ") << 702 << 0 << "AAA1";
}

void TestOpenOffice::colRowToCellName()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, name);
    QCOMPARE(ColRowToCellName(col, row), name);
}

// The type Excel97 or an ending of .xls, upper case too, selects the Excel filter, but the type
// Calc outranks the ending. The wanted ending is added where the name lacks it: report.xls saved
// as Calc becomes report.xls.ods.
void TestOpenOffice::saveDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("filter");
    QTest::newRow("Excel97 type") << "/tmp/report" << "Excel97" << "file:///tmp/report.xls" << "MS Excel 97";
    QTest::newRow("XLS ending") << "/tmp/report.XLS" << "" << "file:///tmp/report.XLS" << "MS Excel 97";
    QTest::newRow("Calc wins over xls") << "/tmp/report.xls" << "Calc" << "file:///tmp/report.xls.ods" << "calc8";
    QTest::newRow("anything else") << "/tmp/report.txt" << "Text" << "file:///tmp/report.txt.ods" << "calc8";
}

void TestOpenOffice::saveDocument()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, url);
    QFETCH(QString, filter);
    TFixture f;
    f.Calc.SaveDocument(name, type);
    const QStringList &log = f.Bridge->Log;
    // #8 the document, #9 a fresh service manager, #10 and #11 the values.
    QCOMPARE(log.mid(2, 5), QStringList({"#10.Name = \"FilterName\"", "#10.Value = \"" + filter + "\"",
                                         "#9 struct com.sun.star.beans.PropertyValue -> #11",
                                         "#11.Name = \"Overwrite\"", "#11.Value = true"}));
    QCOMPARE(log.last(), QString("#8.StoreAsURL(\"%1\", [#10, #11])").arg(url));
}

void TestOpenOffice::exportToPdf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::newRow("added") << "/tmp/report" << "file:///tmp/report.pdf";
    QTest::newRow("kept") << "/tmp/report.PDF" << "file:///tmp/report.PDF";
}

void TestOpenOffice::exportToPdf()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    TFixture f;
    f.Calc.ExportToPDF(name);
    QCOMPARE(f.Bridge->Log[3], QString("#10.Value = \"calc_pdf_Export\""));
    QCOMPARE(f.Bridge->Log.last(), QString("#8.StoreToURL(\"%1\", [#10, #11])").arg(url));
}

// Only an open spreadsheet with exactly the same URL is taken over. The comparison heeds case, as
// Linux file names do, and a text document at that URL is left alone.
void TestOpenOffice::openTakesOverSameUrlOnly_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("takenOver");
    QTest::newRow("same spreadsheet") << "com.sun.star.sheet.SpreadsheetDocument" << "file:///tmp/a%20b.ods" << true;
    QTest::newRow("other case") << "com.sun.star.sheet.SpreadsheetDocument" << "file:///tmp/A%20B.ods" << false;
    QTest::newRow("text document") << "com.sun.star.text.TextDocument" << "file:///tmp/a%20b.ods" << false;
}

void TestOpenOffice::openTakesOverSameUrlOnly()
{
    QFETCH(QString, service);
    QFETCH(QString, url);
    QFETCH(bool, takenOver);
    auto bridge = TRecordingOfficeBridge::Create();
    TOOCalc calc(bridge);
    calc.SetConnect(true);
    int left = 1;
    // Answers true once and then false, so the desktop seems to hold one open component.
    bridge->On("HasMoreElements", [&left](const TOOValue &, const TOOValue::TArray &) { return TOOValue(left-- > 0); });
    bridge->On("SupportsService", [service](const TOOValue &, const TOOValue::TArray &AArgs) {
        return TOOValue(AArgs[0].ToString() == service);
    });
    bridge->On("URL", TOOValue(url));
    calc.OpenDocument("/tmp/a b.ods", TOpenOM{}, ommNever);
    // No load call means that the open document was used.
    QCOMPARE(!bridge->Log.join('\n').contains("LoadComponentFromURL"), takenOver);
    if (!takenOver)
        QVERIFY(bridge->Log.last().startsWith("#2.LoadComponentFromURL(\"file:///tmp/a%20b.ods\""));
}

// GetCell, GetSheet and GetColumn return one object that is pointed at the latest request. A
// reference kept from an earlier call therefore acts on the newer cell: first was got for (0, 0)
// but writes to column 3, row 4.
void TestOpenOffice::handOutObjectsAreReused()
{
    TFixture f;
    TOOCalcSheet &sheet = f.Calc.Sheets().GetSheet(0);
    TOOCalcCell &first = sheet.GetCell(0, 0);
    TOOCalcCell &second = sheet.GetCell(3, 4);
    QCOMPARE(&first, &second);
    first.SetAsText("x");
    // The last line must use the handle that the line before it returned, that is, the cell at (3,
    // 4).
    QCOMPARE(f.Bridge->Log.last(), QString("%1.SetString(\"x\")").arg(f.Bridge->Log[f.Bridge->Log.size() - 2].section(" -> ", 1)));
    QCOMPARE(f.Bridge->Log[f.Bridge->Log.size() - 2].section(" -> ", 0, 0), QString("#10.GetCellByPosition(3, 4)"));
    QCOMPARE(&f.Calc.Sheets().GetSheet(1), &sheet);
    QCOMPARE(&sheet.Columns().GetColumn(3), &sheet.Columns().GetColumn(7));
}

// Count answers how many frames the desktop still has. With 1 left the suite is kept running and
// connected; with 0 it is told to terminate and the connection is given up.
void TestOpenOffice::closeDocumentTerminatesLastOnly_data()
{
    QTest::addColumn<int>("framesLeft");
    QTest::addColumn<bool>("connected");
    QTest::newRow("another document open") << 1 << true;
    QTest::newRow("last document") << 0 << false;
}

void TestOpenOffice::closeDocumentTerminatesLastOnly()
{
    QFETCH(int, framesLeft);
    QFETCH(bool, connected);
    TFixture f;
    f.Bridge->On("Count", TOOValue(framesLeft));
    f.Calc.CloseDocument();
    QCOMPARE(f.Calc.Connect(), connected);
    QCOMPARE(f.Bridge->Log.join('\n').contains("Terminate"), !connected);
    QVERIFY(f.Calc.Document().IsEmpty());
}

void TestOpenOffice::sheetErrors()
{
    TFixture f;
    TOOCalcSheet &sheet = f.Calc.Sheets().GetSheet(0);
    // Every name now counts as taken, so Copy must refuse before it reaches CopyByName.
    f.Bridge->On("HasByName", TOOValue(true));
    try {
        sheet.Copy("Taken", 1);
        QFAIL("copied onto an existing sheet");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Sheet with specified name already exist."));
    }
    QVERIFY(!f.Bridge->Log.join('\n').contains("CopyByName"));
    // A1:B2 names four cells, while the caller asked for one.
    try {
        sheet.GetCellByName("A1:B2");
        QFAIL("a range given as a cell");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Try to return CellRange, expect Cell."));
    }
}

// Setting one line sends a whole new TableBorder in which only IsTopLineValid is true. The other
// flags are false so that the suite leaves those lines of the range as they are.
void TestOpenOffice::tableBorderValidFlags()
{
    TFixture f;
    TOOTableBorder &border = f.Calc.Sheets().GetSheet(0).GetCellRange(0, 0, 2, 2).TableBorder();
    f.Bridge->Log.clear();
    TOpenBorderLine line;
    line.Color = 0x112233;
    line.OuterLineWidth = 35;
    border.SetTop(line);
    // #11 the range, #13 the new table border, #15 its line.
    QCOMPARE(f.Bridge->Log, QStringList({"create com.sun.star.ServiceManager -> #12",
                                         "#12 struct com.sun.star.table.TableBorder -> #13",
                                         "create com.sun.star.ServiceManager -> #14",
                                         "#14 struct com.sun.star.table.BorderLine -> #15",
                                         "#15.Color = 3351057", // 0x332211
                                         "#15.InnerLineWidth = 0",
                                         "#15.OuterLineWidth = 35",
                                         "#15.LineDistance = 0",
                                         "#13.TopLine = #15",
                                         "#13.IsLeftLineValid = false",
                                         "#13.IsRightLineValid = false",
                                         "#13.IsTopLineValid = true",
                                         "#13.IsBottomLineValid = false",
                                         "#13.IsHorizontalLineValid = false",
                                         "#13.IsVerticalLineValid = false",
                                         "#13.IsDistanceValid = false",
                                         "#11.TableBorder = #13"}));
}

// The letters stand for left, right, top, bottom, horizontal and vertical: L is the given line, E
// an empty one. The four outer lines are drawn in each case but otbNone, and the inner two by
// choice.
void TestOpenOffice::tableBorderSetAll_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("drawn");
    QTest::newRow("none") << int(otbNone) << "EEEEEE";
    QTest::newRow("outer") << int(otbOuter) << "LLLLEE";
    QTest::newRow("outer hori") << int(otbOuterHori) << "LLLLLE";
    QTest::newRow("outer vert") << int(otbOuterVert) << "LLLLEL";
    QTest::newRow("outer hori vert") << int(otbOuterHoriVert) << "LLLLLL";
}

void TestOpenOffice::tableBorderSetAll()
{
    QFETCH(int, lines);
    QFETCH(QString, drawn);
    TFixture f;
    TOOTableBorder &border = f.Calc.Sheets().GetSheet(0).GetCellRange(0, 0, 2, 2).TableBorder();
    f.Bridge->Log.clear();
    TOpenBorderLine line;
    line.Color = 0x0000FF;
    border.SetAll(line, TOpenTB(lines));
    // #13 the table border, #15 the drawn line (red 0xFF0000), #17 the empty one.
    const QStringList log = From(f.Bridge->Log, "#13.LeftLine");
    QVERIFY(f.Bridge->Log.join('\n').contains("#15.Color = 16711680\n#15.InnerLineWidth = 0"));
    QVERIFY(f.Bridge->Log.join('\n').contains("#17.Color = 0\n#17.InnerLineWidth = 0\n#17.OuterLineWidth = 0\n"
                                               "#17.LineDistance = 0"));
    // From LeftLine on, entries 0 to 5 are the lines, 6 to 11 their valid flags, then the distance
    // flag and the final write. Unlike the setting of a single line, SetAll marks the undrawn
    // lines valid too, so that the empty line erases what was there.
    const char *const members[] = {"Left", "Right", "Top", "Bottom", "Horizontal", "Vertical"};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(log[i], QString("#13.%1Line = %2").arg(members[i], drawn[i] == 'L' ? "#15" : "#17"));
        QCOMPARE(log[6 + i], QString("#13.Is%1LineValid = true").arg(members[i]));
    }
    QCOMPARE(log[12], QString("#13.IsDistanceValid = false"));
    QCOMPARE(log[13], QString("#11.TableBorder = #13"));
}

// An address is sheet, start column, start row, end column, end row, from 0. 0, 2, 4, 2, 4 is one
// cell and gives C5, with no colon; 1, 0, 0, 1, 9 gives A1:B10. The sheet number goes into the
// position only.
void TestOpenOffice::cellName_data()
{
    QTest::addColumn<QList<int>>("address");
    QTest::addColumn<QString>("content");
    QTest::newRow("one cell") << QList<int>{0, 2, 4, 2, 4} << "C5";
    QTest::newRow("range") << QList<int>{1, 0, 0, 1, 9} << "A1:B10";
}

void TestOpenOffice::cellName()
{
    QFETCH(QList<int>, address);
    QFETCH(QString, content);
    TFixture f;
    TOOCalcCellRange &range = f.Calc.Sheets().GetSheet(0).GetCellRange(0, 0, 1, 1);
    const char *const fields[] = {"Sheet", "StartColumn", "StartRow", "EndColumn", "EndRow"};
    // The bridge gives these answers for whatever object is asked, so the range's address comes
    // out as the data row says.
    for (int i = 0; i < 5; ++i)
        f.Bridge->On(fields[i], TOOValue(address[i]));
    range.SetCellName("Total");
    const QStringList log = From(f.Bridge->Log, "create");
    // #14 the position, #15 the document's named ranges.
    QCOMPARE(log.mid(1), QStringList({"#13 struct com.sun.star.table.CellAddress -> #14",
                                      QString("#14.Sheet = %1").arg(address[0]),
                                      QString("#14.Column = %1").arg(address[1]),
                                      QString("#14.Row = %1").arg(address[2]), "#8.NamedRanges -> #15",
                                      QString("#15.AddNewByName(\"Total\", \"%1\", #14, 0)").arg(content)}));
}

void TestOpenOffice::copyWithInsertMode()
{
    TFixture f;
    TOOCalcCellRange &range = f.Calc.Sheets().GetSheet(0).GetCellRange(1, 1, 3, 2);
    // B2:D3, three columns by two rows. The room made at column 5, row 5 must be of that size:
    // columns 5 to 7 and rows 5 to 6.
    const QList<int> source{0, 1, 1, 3, 2};
    const char *const fields[] = {"Sheet", "StartColumn", "StartRow", "EndColumn", "EndRow"};
    for (int i = 0; i < 5; ++i)
        f.Bridge->On(fields[i], TOOValue(source[i]));
    f.Bridge->Log.clear();
    range.Copy(0, 5, 5, oimDown);
    const QString log = f.Bridge->Log.join('\n');
    // #10 the sheet, #14 the room, #16 the target, #17 the source read again.
    QVERIFY(log.contains("#14.Sheet = 0\n#14.StartColumn = 5\n#14.StartRow = 5\n#14.EndColumn = 7\n#14.EndRow = 6\n"
                         "#10.InsertCells(#14, 1)\n"));
    // The source address is read again after the insertion, because inserted cells can push the
    // source range elsewhere.
    QCOMPARE(f.Bridge->Log.mid(f.Bridge->Log.size() - 2),
             QStringList({"#11.GetRangeAddress() -> #17", "#10.CopyRange(#16, #17)"}));
}

void TestOpenOffice::sortDescriptors_data()
{
    QTest::addColumn<bool>("to");
    QTest::addColumn<QStringList>("values");
    // IsSortColumns, BindFormatsToContent, ContainsHeader, CopyOutputData,
    // IsUserListEnabled, UserListIndex
    QTest::newRow("Sort of columns") << false << QStringList{"false", "false", "true", "false", "false", "0"};
    QTest::newRow("SortTo") << true << QStringList{"false", "true", "true", "true", "false", "0"};
}

void TestOpenOffice::sortDescriptors()
{
    QFETCH(bool, to);
    QFETCH(QStringList, values);
    TFixture f;
    TOOCalcCellRange &range = f.Calc.Sheets().GetSheet(0).GetCellRange(0, 0, 3, 9);
    // The suite's descriptor states how many sort fields it takes, here 3.
    auto maxField = f.Bridge->NewObject();
    f.Bridge->Store(maxField, "Name", TOOValue("MaxFieldCount"));
    f.Bridge->Store(maxField, "Value", TOOValue(3));
    f.Bridge->On("CreateSortDescriptor", TOOValue(TOOValue::TArray{maxField}));
    // Field 2, descending, case-sensitive and numeric; the checks below find these as Field = 2,
    // IsAscending = false, IsCaseSensitive = true and FieldType = 1.
    const TOpenSortFields fields{{2, false, true, osrNumeric}};
    if (to)
        range.SortTo(1, 4, 5, true, true, true, fields);
    else
        range.Sort(true, true, fields);
    QStringList names, written;
    const QStringList &log = f.Bridge->Log;
    // A property value is logged as its Name and then its Value on the next line, so for each name
    // the text after the equals sign in the following line is collected.
    for (int i = 0; i < log.size(); ++i)
        if (log[i].endsWith(".Name = \"" + log[i].section('"', 1, 1) + "\"") && log[i].contains(".Name = ")) {
            names << log[i].section('"', 1, 1);
            written << log[i + 1].section(" = ", 1);
        }
    QCOMPARE(names, to ? QStringList({"IsSortColumns", "BindFormatsToContent", "ContainsHeader",
                                             "CopyOutputData", "IsUserListEnabled", "UserListIndex", "SortFields",
                                             "OutputPosition"})
                              : QStringList({"IsSortColumns", "BindFormatsToContent", "ContainsHeader",
                                             "CopyOutputData", "IsUserListEnabled", "UserListIndex", "SortFields"}));
    // The remaining values are objects, whose handles say nothing here; their fields are looked
    // for in the whole log.
    QCOMPARE(written.mid(0, 6), values);
    const QString all = log.join('\n');
    QVERIFY(all.contains(".Field = 2\n") && all.contains(".IsAscending = false\n")
            && all.contains(".IsCaseSensitive = true\n") && all.contains(".FieldType = 1\n"));
    // The fields must go as a typed sequence of TableSortField; a plain list would not carry the
    // element type.
    QVERIFY(all.contains("value []com.sun.star.table.TableSortField ["));
    if (to)
        QVERIFY(all.contains(".Sheet = 1\n") && all.contains(".Column = 4\n") && all.contains(".Row = 5\n"));
    QVERIFY(log.last().contains(".Sort(["));
}

// The limit comes from MaxFieldCount, which the test sets to 3: 4 fields are one too many, and an
// empty list is refused as well.
void TestOpenOffice::sortChecks_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << 0 << "No values in FieldsArray.";
    QTest::newRow("too many") << 4 << "Too many values in FieldsArray.";
}

void TestOpenOffice::sortChecks()
{
    QFETCH(int, count);
    QFETCH(QString, message);
    TFixture f;
    TOOCalcCellRange &range = f.Calc.Sheets().GetSheet(0).GetCellRange(0, 0, 3, 9);
    auto maxField = f.Bridge->NewObject();
    f.Bridge->Store(maxField, "Name", TOOValue("MaxFieldCount"));
    f.Bridge->Store(maxField, "Value", TOOValue(3));
    f.Bridge->On("CreateSortDescriptor", TOOValue(TOOValue::TArray{maxField}));
    f.Bridge->Log.clear();
    try {
        range.Sort(false, false, TOpenSortFields(count));
        QFAIL("sorted");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), message);
    }
    // The check comes before a struct is made, so a refused sort leaves no half-built descriptor
    // in the suite.
    QVERIFY(!f.Bridge->Log.join('\n').contains("struct"));
}

void TestOpenOffice::numberFormats()
{
    TFixture f;
    int key = -1;
    f.Bridge->On("QueryKey", [&key](const TOOValue &, const TOOValue::TArray &) { return TOOValue(key); });
    // Adding changes what QueryKey answers from -1, not found, to 57. The first Add queries and
    // adds, the second finds 57 and adds nothing, hence a count of 1.
    f.Bridge->On("AddNew", [&key](const TOOValue &, const TOOValue::TArray &) { return TOOValue(key = 57); });
    QCOMPARE(f.Calc.NumberFormats().Find("0.000"), -1);
    QVERIFY(!f.Bridge->Log.join('\n').contains("AddNew"));
    QCOMPARE(f.Calc.NumberFormats().Add("0.000"), 57);
    QCOMPARE(f.Calc.NumberFormats().Add("0.000"), 57);
    QCOMPARE(f.Bridge->Log.join('\n').count("AddNew"), 1);
}

// A failed comparison returns from CheckTable only, so the tables after it are still checked in
// the same run.
void TestOpenOffice::tableRows()
{
    CheckTable<TOOMargin>();
    CheckTable<TOOParaMargin>();
    CheckTable<TOOBorder>();
    CheckTable<TOOBorderDistance>();
    CheckTable<TOOHeaderBorderDistance>();
    CheckTable<TOOBaseCell>();
    CheckTable<TOOCalcBaseCell>();
    CheckTable<TOOCalcRowCol>();
    CheckTable<TOOCalcColumn>();
    CheckTable<TOOCalcRow>();
    CheckTable<TOOCharProperties>();
    CheckTable<TOOParaProperties>();
    CheckTable<TOOPageStyle>();
    CheckTable<TOOCalcPageStyle>();
    CheckTable<TOOBaseShLine>();
    CheckTable<TOOShLine>();
    CheckTable<TOOShText>();
    CheckTable<TOOShShadow>();
    CheckTable<TOOShFill>();
    CheckTable<TOOBaseShape, TOOTextShape>();
    CheckTable<TOOTextShape>();
    CheckTable<TOOGraphicShape>();
    CheckTable<TOOEllipseShape>();
    CheckTable<TOORectangleShape>();
    CheckTable<TOOMeasureShape>();
    CheckTable<TOOChartTitle>();
    CheckTable<TOOChartLegend>();
    CheckTable<TOOChartDataPoint>();
    CheckTable<TOOBaseChart, TOOBarChart>();
    CheckTable<TOOBarChart>();
    CheckTable<TOOLineChart>();
    CheckTable<TOOPieChart>();
    CheckTable<TOOAreaChart>();
}

// The margin and border parts report through their owner: the sender is the paragraph object,
// whichever of the two was changed.
void TestOpenOffice::paraRelaysMarginAndBorderChanges()
{
    auto bridge = TRecordingOfficeBridge::Create();
    TOOParaProperties para(*bridge);
    para.Point(bridge->NewObject());
    int changes = 0;
    para.SetOnChange([&changes, &para](TOOPropertyObject *ASender) {
        QCOMPARE(ASender, static_cast<TOOPropertyObject *>(&para));
        ++changes;
    });
    para.Margin().SetLeft(100);
    para.Border().SetTopDistance(20);
    QCOMPARE(changes, 2);
    QCOMPARE(bridge->Log, QStringList({"#1.ParaLeftMargin = 100", "#1.TopBorderDistance = 20"}));
    // Without an object the write throws, and no change is reported for it.
    para.ClearObjects();
    try {
        para.SetOrphans(2);
        QFAIL("written without an object");
    } catch (const Exception &) {
    }
    QCOMPARE(changes, 2);
}

// The preview goes to the frame of this document's controller, the macro to the desktop's current
// frame. Each dispatch makes its own helper and passes one property value with nothing set.
void TestOpenOffice::dispatches()
{
    TFixture f;
    f.Calc.ShowPreview();
    f.Calc.ExecMacro("Standard.Module1.Main");
    QCOMPARE(f.Bridge->Log, QStringList({
                                "#8.GetCurrentController() -> #9",
                                "#9.GetFrame() -> #10",
                                "create com.sun.star.ServiceManager -> #11",
                                "#11.CreateInstance(\"com.sun.star.frame.DispatchHelper\") -> #12",
                                "#11 struct com.sun.star.beans.PropertyValue -> #13",
                                "#12.ExecuteDispatch(#10, \".uno:PrintPreview\", \"\", 0, [#13])",
                                "#2.GetCurrentFrame() -> #14",
                                "create com.sun.star.ServiceManager -> #15",
                                "#15.CreateInstance(\"com.sun.star.frame.DispatchHelper\") -> #16",
                                "#15 struct com.sun.star.beans.PropertyValue -> #17",
                                "#16.ExecuteDispatch(#14, \"macro:///Standard.Module1.Main\", \"\", 0, [#17])",
                            }));
}

void TestOpenOffice::pageStyleCollectionErrors_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("message");
    QTest::newRow("append empty") << "append" << "Cannot append new page style with empty name.";
    QTest::newRow("delete missing name") << "name missing" << "Page style with specified name not exist.";
    QTest::newRow("delete default by name") << "name default" << "Specified page style is the default style.";
    QTest::newRow("delete -1") << "index -1" << "Page style index out of bounds.";
    QTest::newRow("delete Count") << "index 3" << "Page style index out of bounds.";
    QTest::newRow("delete default by index") << "index 0" << "Specified page style is the default style.";
}

void TestOpenOffice::pageStyleCollectionErrors()
{
    QFETCH(QString, op);
    QFETCH(QString, message);
    TFixture f;
    // Three styles give valid indexes 0 to 2, so 3 and -1 are refused. IsUserDefined is false
    // throughout, which makes a style that is found count as a default one.
    f.Bridge->On("Count", TOOValue(3));
    f.Bridge->On("HasByName", TOOValue(op != "name missing"));
    f.Bridge->On("IsUserDefined", TOOValue(false));
    TOOCalcPageStyles &styles = f.Calc.PageStyles();
    try {
        if (op == "append")
            styles.Append("");
        else if (op.startsWith("name"))
            styles.DeleteByName("Default");
        else
            styles.DeleteByIndex(op.section(' ', 1).toInt());
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), message);
    }
    // Whatever the reason, nothing may be removed; the empty name is refused without a single
    // call.
    const QString log = f.Bridge->Log.join('\n');
    QVERIFY(!log.contains("Remove"));
    if (op == "append")
        QVERIFY(log.isEmpty());
}

void TestOpenOffice::landscapeSwapsSides()
{
    TFixture f;
    TOOCalcPageStyle &style = f.Calc.PageStyles().GetPageStyleByName("Default");
    const TOOValue obj = style.Obj();
    f.Bridge->Store(obj, "IsLandscape", false);
    f.Bridge->Store(obj, "Width", 100);
    f.Bridge->Store(obj, "Height", 200);
    // Width 100 and height 200 change places. The repeated call below only reads IsLandscape;
    // swapping again would turn the page back to portrait sizes.
    style.SetLandscape(true);
    QCOMPARE(f.Bridge->Stored(obj, "Width").ToInt(), 200);
    QCOMPARE(f.Bridge->Stored(obj, "Height").ToInt(), 100);
    QVERIFY(style.Landscape());
    f.Bridge->Log.clear();
    style.SetLandscape(true);
    QCOMPARE(f.Bridge->Log, QStringList({QString("%1.IsLandscape -> true").arg(obj.Describe())}));
}

void TestOpenOffice::headerFooterFieldsWrittenBack()
{
    TFixture f;
    TOOCalcPageStyle &style = f.Calc.PageStyles().GetPageStyle(0);
    try {
        style.GetModelCursor(ochNone);
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Cursor type \"ohfNone\" only for internal use."));
    }
    // #11 the style.
    f.Bridge->Log.clear();
    // The style hands out its header and footer content as a copy, so edits reach it only when the
    // content is put back with SetPropertyValue. That has to happen before the cursor moves to
    // another field, and the log shows it ahead of the read of LeftPageHeaderContent.
    TOOModelCursor &cursor = style.GetModelCursor(ochRightPageFooterCenter);
    cursor.SetText("Page");
    QCOMPARE(&style.GetModelCursor(ochRightPageFooterCenter), &cursor);
    style.GetModelCursor(ochLeftPageHeaderLeft);
    QCOMPARE(f.Bridge->Log, QStringList({
                                "#11.RightPageFooterContent -> #12",
                                "#12.GetCenterText() -> #13",
                                "#13.CreateTextCursor() -> #14",
                                "#14.SetString(\"Page\")",
                                "#11.SetPropertyValue(\"RightPageFooterContent\", #12)",
                                "#11.SetPropertyValue(\"RightPageFooterContent\", #12)",
                                "#11.LeftPageHeaderContent -> #15",
                                "#15.GetLeftText() -> #16",
                                "#16.CreateTextCursor() -> #17",
                            }));
    // A font change through the cursor is written into the style at once;
    // another style takes nothing of this one's field.
    f.Bridge->Log.clear();
    // The cursor now stands in the left page header, since the last GetModelCursor moved the same
    // object there.
    cursor.Font().SetWeight(150);
    QCOMPARE(f.Bridge->Log.last(), QString("#11.SetPropertyValue(\"LeftPageHeaderContent\", #15)"));
    // This points the same style object at the second style. The field still open belongs to the
    // first one, so writing it back now would copy it into the wrong style.
    f.Calc.PageStyles().GetPageStyle(1);
    f.Bridge->Log.clear();
    style.GetModelCursor(ochLeftPageFooterRight);
    QVERIFY(!f.Bridge->Log.join('\n').contains("SetPropertyValue"));
}

void TestOpenOffice::printer()
{
    TFixture f;
    TOOCalcPrinter &printer = f.Calc.Printer();
    // The suite gives the printer as a list of named values; this one has only a name.
    const TOOValue name = f.Bridge->NewObject();
    f.Bridge->Store(name, "Name", TOOValue("name"));
    f.Bridge->Store(name, "Value", TOOValue("PDF"));
    f.Bridge->On("GetPrinter", TOOValue(TOOValue::TArray{name}));
    QCOMPARE(printer.Name(), QString("PDF"));
    QCOMPARE(printer.PaperFormat(), opfA3); // no such option
    printer.SetCopyCount(3);
    // A refused count leaves the 3 set before in place.
    try {
        printer.SetCopyCount(0);
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(e.ClassName(), QString("ERangeError"));
        QCOMPARE(e.Message(), QString("CopyCount property must be greater then 0."));
    }
    QCOMPARE(printer.CopyCount(), 3);
    printer.SetFileName("/tmp/My Files/out.ps");
    QCOMPARE(printer.FileName(), QString("file:///tmp/My%20Files/out.ps"));
    f.Bridge->Log.clear();
    // The paper format goes to the suite at once, as a SetPrinter call with the list of values.
    printer.SetPaperFormat(opfA4);
    QCOMPARE(f.Bridge->Log.last(), QString("#8.SetPrinter([%1])").arg(name.Describe()));
}

// Sets travel through the data table as int bits and are rebuilt with FromBits.
void TestOpenOffice::printSendsChosenOptions_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("pages only") << int(TOpenPT{optPages}.Bits()) << QStringList{"Pages"};
    QTest::newRow("all") << int(TOpenPT{optCopyCount, optFileName, optCollate, optPages}.Bits())
                         << QStringList{"CopyCount", "FileName", "Collate", "Pages"};
    QTest::newRow("none") << 0 << QStringList{};
}

void TestOpenOffice::printSendsChosenOptions()
{
    QFETCH(int, options);
    QFETCH(QStringList, names);
    TFixture f;
    TOOCalcPrinter &printer = f.Calc.Printer();
    printer.SetPages("1-3");
    f.Bridge->Log.clear();
    printer.Print(TOpenPT::FromBits(options));
    // Only the chosen options are sent, in a fixed order; with none chosen Print is still called,
    // with no option in its list.
    QStringList sent;
    for (const QString &line : f.Bridge->Log)
        if (line.contains(".Name = "))
            sent << line.section('"', 1, 1);
    QCOMPARE(sent, names);
    if (names == QStringList{"Pages"})
        QVERIFY(f.Bridge->Log.contains("#10.Value = \"1-3\""));
    QVERIFY(f.Bridge->Log.last().startsWith("#8.Print(["));
}

// Text and shape cursors collapse the selection after moving without expand; a plain base cursor
// only moves. With expand the selection is wanted, so nothing collapses it.
void TestOpenOffice::cursorGotoEnd_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("expand");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("text, collapsed") << "text" << false << QStringList{"#1.GotoEnd(false)", "#1.CollapseToEnd()"};
    QTest::newRow("text, expanded") << "text" << true << QStringList{"#1.GotoEnd(true)"};
    QTest::newRow("shape, collapsed") << "shape" << false << QStringList{"#1.GotoEnd(false)", "#1.CollapseToEnd()"};
    QTest::newRow("base never collapses") << "base" << false << QStringList{"#1.GotoEnd(false)"};
}

void TestOpenOffice::cursorGotoEnd()
{
    QFETCH(QString, kind);
    QFETCH(bool, expand);
    QFETCH(QStringList, calls);
    auto bridge = TRecordingOfficeBridge::Create();
    // Held by the base type, so the call must reach the derived behaviour through virtual
    // dispatch.
    std::unique_ptr<TOOBaseCursor> cursor;
    if (kind == "text")
        cursor = std::make_unique<TOOModelCursor>(*bridge);
    else if (kind == "shape")
        cursor = std::make_unique<TOOShapeCursor>(*bridge);
    else
        cursor = std::make_unique<TOOBaseCursor>(*bridge);
    cursor->Point(TOOValue(), bridge->NewObject());
    bridge->On("GotoEnd", TOOValue());
    cursor->GotoEnd(expand);
    QCOMPARE(bridge->Log, calls);
}

void TestOpenOffice::cursorNotifications()
{
    auto bridge = TRecordingOfficeBridge::Create();
    TOOModelCursor cursor(*bridge);
    cursor.Point(TOOValue(), bridge->NewObject());
    QStringList told;
    cursor.FOnTextChange = [&told](TOOBaseCursor *) { told << "text"; };
    cursor.FOnFontChange = [&told](TOOBaseCursor *) { told << "font"; };
    cursor.FOnParaChange = [&told](TOOBaseCursor *) { told << "para"; };
    cursor.SetText("x");
    cursor.Font().SetHeight(12);
    // A change two levels down, in the margin of the paragraph part, still reaches the cursor's
    // handler.
    cursor.Para().Margin().SetTop(5);
    // A read reports nothing, so the list still has three entries.
    cursor.Font().Height();
    QCOMPARE(told, QStringList({"text", "font", "para"}));
    QCOMPARE(cursor.CursorType(), octWriter);
    QCOMPARE(TOOShapeCursor(*bridge).CursorType(), octOther);
}

void TestOpenOffice::insertDateTimeSurvivesRefusal()
{
    auto bridge = TRecordingOfficeBridge::Create();
    TOOModelCursor cursor(*bridge);
    const TOOValue document = bridge->NewObject();
    const TOOValue office = bridge->NewObject();
    cursor.Point(document, office);
    // Adjust is refused as by a suite that does not know the property. The field must be inserted
    // all the same, with that one setting left out.
    bridge->On("SetPropertyValue", [](const TOOValue &, const TOOValue::TArray &a) -> TOOValue {
        if (a[0].ToString() == "Adjust")
            throw Exception("unknown property Adjust");
        return TOOValue();
    });
    int texts = 0;
    cursor.FOnTextChange = [&texts](TOOBaseCursor *) { ++texts; };
    // The arguments are fixed, date, number format and adjust, as the log lines show: IsFixed
    // true, IsDate false, 36 and 1.
    cursor.InsertDateTime(true, false, 36, 1);
    QCOMPARE(bridge->Log, QStringList({
                              "#1.CreateInstance(\"com.sun.star.text.TextField.DateTime\") -> #3",
                              "#3.SetPropertyValue(\"IsDate\", false)",
                              "#3.SetPropertyValue(\"NumberFormat\", 36)",
                              "#3.SetPropertyValue(\"IsFixed\", true)",
                              "#3.SetPropertyValue(\"Adjust\", 1) raises",
                              "#2.GetText() -> #4",
                              "#4.InsertTextContent(#2, #3, false)",
                          }));
    QCOMPARE(texts, 1);
}

void TestOpenOffice::syncFromCopiesSelection()
{
    auto bridge = TRecordingOfficeBridge::Create();
    TOOModelCursor model(*bridge);
    TOOViewCursor view(*bridge);
    model.Point(TOOValue(), bridge->NewObject());
    view.Point(TOOValue(), bridge->NewObject());
    // Going to the start without expanding drops the model cursor's old selection; going to the
    // end with expanding then covers the same stretch as the view cursor. The order of the two
    // moves matters for that.
    model.SyncFrom(view);
    QCOMPARE(bridge->Log, QStringList({"#2.GetStart() -> #3", "#1.GotoRange(#3, false)", "#2.GetEnd() -> #4",
                                       "#1.GotoRange(#4, true)"}));
    bridge->Log.clear();
    bridge->On("PageStyleName", TOOValue("Default"));
    // The name is written through PageDescName but read from PageStyleName, so the read gives the
    // page's present style and not the text just set.
    view.SetPageStyleName("Report");
    QCOMPARE(view.PageStyleName(), QString("Default"));
    QCOMPARE(bridge->Log, QStringList({"#2.PageDescName = \"Report\"", "#2.PageStyleName -> \"Default\""}));

}

namespace {
// A draw page of shapes given by type and name, in page order.
QList<TOOValue> Page(TRecordingOfficeBridge &ABridge, const QList<QPair<QString, QString>> &AShapes)
{
    QList<TOOValue> shapes;
    for (const auto &[type, name] : AShapes) {
        shapes << ABridge.NewObject();
        ABridge.Store(shapes.last(), "Name", TOOValue(name));
    }
    ABridge.On("GetCount", TOOValue(int(shapes.size())));
    // The list is captured by value, since the answer is used after this function has returned.
    ABridge.On("GetByIndex", [shapes](const TOOValue &, const TOOValue::TArray &a) { return shapes[a[0].ToInt()]; });
    // The type is looked up by handle, so GetShapeType answers for the object it is called on.
    QHash<qint64, QString> types;
    for (int i = 0; i < shapes.size(); ++i)
        types[shapes[i].HandleId()] = AShapes[i].first;
    ABridge.On("GetShapeType", [types](const TOOValue &o, const TOOValue::TArray &) {
        return TOOValue(types.value(o.HandleId()));
    });
    return shapes;
}
} // namespace

void TestOpenOffice::shapeWalks()
{
    TFixture f;
    const QString text = "com.sun.star.drawing.TextShape";
    const QString rect = "com.sun.star.drawing.RectangleShape";
    const QList<TOOValue> page = Page(*f.Bridge, {{text, "A"}, {rect, "B"}, {text, "C"}, {text, "A"}});
    TOOCalcSheet &sheet = f.Calc.Sheets().GetSheet(0);
    // Positions count within one kind: the page is text, rectangle, text, text, so text shape 1 is
    // page entry 2 and the count is 3.
    TOOTextShapes &texts = sheet.TextShapes();
    QCOMPARE(texts.Count(), 3);
    QCOMPARE(texts.GetTextShape(1).Obj().HandleId(), page[2].HandleId());
    QCOMPARE(&texts.GetTextShape(0), &texts.GetTextShape(1));
    QCOMPARE(texts.GetTextShapeByName("A").Obj().HandleId(), page[3].HandleId()); // the last of that name
    // A is a text shape, so the rectangles do not have it; yet a new rectangle may not be called
    // C, because a name taken by another kind of shape is refused too.
    const QList<QPair<std::function<void()>, QString>> errors{
        {[&] { texts.GetTextShape(3); }, "Text shape index out of bounds."},
        {[&] { texts.GetTextShape(-1); }, "Text shape index out of bounds."},
        {[&] { sheet.RectangleShapes().GetRectangleShapeByName("A"); },
         "Rectangle shape with specified name does not exist."},
        {[&] { sheet.RectangleShapes().Append(0, 0, 10, 10, "C"); }, "Shape with specified name already exist."},
    };
    for (const auto &[call, message] : errors) {
        try {
            call();
            QFAIL(qPrintable("no error: " + message));
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), message);
        }
    }
    QVERIFY(sheet.RectangleShapes().IsExist("B"));
    QVERIFY(!sheet.RectangleShapes().IsExist("A"));
    f.Bridge->Log.clear();
    // Position and size are set before the shape is named, and adding it to the draw page is the
    // last step.
    sheet.EllipseShapes().Append(100, 200, 300, 400, "E");
    // #8 the document, #19 the draw page.
    QCOMPARE(From(f.Bridge->Log, "create"),
             QStringList({"create com.sun.star.ServiceManager -> #20", "#20 struct com.sun.star.awt.Point -> #21",
                          "#21.X = 100", "#21.Y = 200", "create com.sun.star.ServiceManager -> #22",
                          "#22 struct com.sun.star.awt.Size -> #23", "#23.Width = 300", "#23.Height = 400",
                          "#8.CreateInstance(\"com.sun.star.drawing.EllipseShape\") -> #24", "#24.Position = #21",
                          "#24.Size = #23", "#24.Name = \"E\"", "#19.Add(#24)"}));
}

void TestOpenOffice::shapeTextCursorPerShapeObject()
{
    auto bridge = TRecordingOfficeBridge::Create();
    TOOShText text(*bridge);
    const TOOValue first = bridge->NewObject();
    const TOOValue second = bridge->NewObject();
    text.Point(first);
    TOOShapeCursor &cursor = text.Cursor();
    // The number, not the object, is kept for the comparison after text moves to another shape.
    const qint64 office = cursor.CursorObj().HandleId();
    QCOMPARE(text.Cursor().CursorObj().HandleId(), office); // the same shape: the same cursor
    text.Point(second);
    QVERIFY(text.Cursor().CursorObj().HandleId() != office);
    // The cursor was asked for three times, but one text cursor per shape is enough.
    QCOMPARE(bridge->Log.filter("CreateTextCursor").size(), 2);
}

void TestOpenOffice::graphicOfUnknownFormat()
{
    auto bridge = TRecordingOfficeBridge::Create();
    TOOGraphicShape shape(*bridge);
    shape.Point(bridge->NewObject());
    // 0 is the answer to the question about the file's type, and the shape takes it as a format it
    // cannot load; Graphic must then stay unwritten.
    bridge->On("GetPropertyValue", TOOValue(0));
    try {
        shape.LoadFromFile("/tmp/notes.txt");
        QFAIL("loaded");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("File format not support."));
    }
    QVERIFY(!bridge->Log.join('\n').contains(".Graphic = "));
    QVERIFY(bridge->Log.join('\n').contains("= \"file:///tmp/notes.txt\""));
}

void TestOpenOffice::chartWalks()
{
    TFixture f;
    TOOCalcSheet &sheet = f.Calc.Sheets().GetSheet(0);
    const QString bar = "com.sun.star.chart.BarDiagram";
    const QString pie = "com.sun.star.chart.PieDiagram";
    QList<TOOValue> charts, documents;
    QHash<qint64, QString> types;
    // A chart's type sits behind two steps: the chart's EmbeddedObject is its document, and the
    // document's diagram has the type. GetDiagram below gives back the document itself, so types
    // is keyed by document handles.
    for (const QString &t : {bar, pie, bar}) {
        charts << f.Bridge->NewObject();
        documents << f.Bridge->NewObject();
        f.Bridge->Store(charts.last(), "EmbeddedObject", documents.last());
        types[documents.last().HandleId()] = t;
    }
    const QStringList names{"X", "Y", "Z"};
    f.Bridge->On("GetCount", TOOValue(3));
    f.Bridge->On("GetByIndex", [charts](const TOOValue &, const TOOValue::TArray &a) { return charts[a[0].ToInt()]; });
    const TOOValue added = f.Bridge->NewObject();
    f.Bridge->Store(added, "EmbeddedObject", f.Bridge->NewObject());
    // A name not among X, Y and Z gives the added chart, so that a chart appended as New can be
    // fetched by its name.
    f.Bridge->On("GetByName", [charts, names, added](const TOOValue &, const TOOValue::TArray &a) {
        const int i = int(names.indexOf(a[0].ToString()));
        return i < 0 ? added : charts[i];
    });
    f.Bridge->On("GetDiagram", [](const TOOValue &o, const TOOValue::TArray &) { return o; });
    f.Bridge->On("GetDiagramType", [types](const TOOValue &o, const TOOValue::TArray &) {
        return TOOValue(types.value(o.HandleId()));
    });
    f.Bridge->On("HasByName", [names](const TOOValue &, const TOOValue::TArray &a) {
        return TOOValue(names.contains(a[0].ToString()));
    });
    // The order is bar, pie, bar: two bar charts, and bar chart 1 is the third entry.
    QCOMPARE(sheet.BarCharts().Count(), 2);
    QCOMPARE(sheet.BarCharts().GetBarChart(1).Obj().HandleId(), documents[2].HandleId());
    QCOMPARE(sheet.PieCharts().GetPieChartByName("Y").Obj().HandleId(), documents[1].HandleId());
    QVERIFY(sheet.LineCharts().IsExist("X")); // whatever its kind
    // An index is checked against the charts of that kind, while a name that exists with another
    // kind gets its own message. Append refuses a name whatever the kind of its holder: Y is a pie
    // chart.
    const QList<QPair<std::function<void()>, QString>> errors{
        {[&] { sheet.BarCharts().GetBarChart(2); }, "BarChart index out of bounds."},
        {[&] { sheet.PieCharts().GetPieChartByName("X"); }, "Chart \"X\" is not a pie chart."},
        {[&] { sheet.AreaCharts().GetAreaChartByName("Z"); }, "Chart \"Z\" is not a area chart."},
        {[&] { sheet.LineCharts().Append("Y", TOpenRect{0, 0, 100, 100}, {}, true, true); },
         "Chart with specified name already exist."},
    };
    for (const auto &[call, message] : errors) {
        try {
            call();
            QFAIL(qPrintable("no error: " + message));
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), message);
        }
    }
    f.Bridge->Log.clear();
    TOpenRangeAddress range;
    range.EndColumn = 2;
    range.EndRow = 5;
    // The two flags go on to AddNewByName unchanged. The new chart gets its kind afterwards, by
    // making a LineDiagram and setting it, which is the last call.
    sheet.LineCharts().Append("New", TOpenRect{10, 20, 300, 400}, {range}, true, false);
    const QString log = f.Bridge->Log.join('\n');
    QVERIFY(log.contains(".AddNewByName(\"New\", "));
    QVERIFY(log.contains(", true, false)"));
    QVERIFY(log.contains(".CreateInstance(\"com.sun.star.chart.LineDiagram\")"));
    QVERIFY(f.Bridge->Log.last().contains(".SetDiagram("));
}

void TestOpenOffice::chartDataPointsAndVertical()
{
    auto bridge = TRecordingOfficeBridge::Create();
    TOOBarChart chart(*bridge);
    const TOOValue document = bridge->NewObject();
    const TOOValue diagram = bridge->NewObject();
    chart.PointChart(TOOValue(), document);
    bridge->On("GetDiagram", diagram);
    // The suite takes the two indexes the other way round: GetDataPoint(1, 4) is sent as (4, 1).
    chart.GetDataPoint(1, 4);
    QCOMPARE(bridge->Log.last().section(" -> ", 0, 0), QString("#2.GetDataPointProperties(4, 1)"));
    // The suite's own error for a bad index is replaced by a text of the class.
    bridge->FailOn("GetDataPointProperties", "IndexOutOfBoundsException");
    try {
        chart.GetDataPoint(1, 99);
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Data point index out of bounds."));
    }
    bridge->FailOn("GetDataRowProperties", "IndexOutOfBoundsException");
    try {
        chart.GetDataRow(7);
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Data row index out of bounds."));
    }
    // The suite's Vertical means the opposite, so true is stored as false, and the read flips it
    // back.
    chart.SetVertical(true);
    QCOMPARE(bridge->Stored(diagram, "Vertical").Describe(), QString("false"));
    QVERIFY(chart.Vertical());
}

QTEST_GUILESS_MAIN(TestOpenOffice)
#include "test_open_office.moc"
