// The report layer: templates, run-time changes, datasets, the flow of
// bands over sheets and the PDF output.
#include "reports/report_engine.h"

#include "support_report_fixture.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// A page of 400 x 300 units with 20 of margin all round.
QByteArray smallPage(const QString &ABands, const QString &AExtra = {})
{
    // Both strings go in with one two-argument arg() call, so a percent sign inside the bands is
    // not taken for a marker. The extra text lands straight after the margins object, so it must
    // start with its own comma, as in ,"dataset":"D". What is left for bands is 360 x 260 units.
    return QStringLiteral(R"({"pages":[{"name":"P1","width":400,"height":300,
        "margins":{"left":20,"top":20,"right":20,"bottom":20}%1,"bands":[%2]}]})")
        .arg(AExtra, ABands)
        .toUtf8();
}

// The text is pasted into the JSON as it stands, so a quote in it has to arrive already escaped as
// \". The top goes in with a second arg() call, which searches the result of the first; a name or
// text must therefore hold no marker such as %1.
QString memoJson(const QString &AName, const QString &AText, int ATop = 0)
{
    return QStringLiteral(R"({"type":"memo","name":"%1","left":0,"top":%3,"width":300,"height":18,"text":"%2"})")
        .arg(AName, AText)
        .arg(ATop);
}

} // namespace

// The slots share no members: each builds its own report or dataset, so they can run alone or in
// any order. Wrong input is checked through the text of EReportError, right input through the
// object tree, the prepared pages or the text that poppler reads back from the PDF.
class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    void badTemplateNamesFileAndPath_data();
    void badTemplateNamesFileAndPath();
    void missingFileIsNamed();
    void findCloneAndCreate();
    void clonedNameMustBeFree();
    void datasetCutsLongTextAndRefusesUnknownFields();
    void memoTextTakesFieldsOfTheCurrentRow();
    void unboundDatasetNamesTheObject();
    void masterDataGoesOnWithHeaderOnANewSheet();
    void pageWithDatasetPrintsOncePerRow();
    void pdfHasEachPageInItsOwnSize();
};

// Qt Test calls this before the test of the same name and runs that test once per row. The
// messages are only beginnings: the test compares with startsWith, so a row can stop before
// details such as the list of allowed band types.
void TestReportEngine::badTemplateNamesFileAndPath_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray("{\"pages\": [") << QStringLiteral("Report template \"t.fr3\": not JSON");
    QTest::newRow("no page") << QByteArray("{\"pages\": []}")
                             << QStringLiteral("Report template \"t.fr3\": pages: no page");
    // Indexes in the path count from 0, and the path ends at the property at fault, not at the
    // object that holds it.
    QTest::newRow("width a text")
        << smallPage(R"({"type":"static","name":"B","height":10,"objects":[
              {"type":"memo","name":"M","left":0,"top":0,"width":"x","height":5}]})")
        << QStringLiteral("Report template \"t.fr3\": pages[0].bands[0].objects[0].width: a number is expected");
    QTest::newRow("unknown band")
        << smallPage(R"({"type":"footer","name":"B","height":10})")
        << QStringLiteral("Report template \"t.fr3\": pages[0].bands[0].type: one of");
    // The names are "M" and "m", so names that differ only in case count as the same. The error is
    // put on the second object, objects[1], and quotes the name as written there.
    QTest::newRow("name twice")
        << smallPage(QStringLiteral(R"({"type":"static","name":"B","height":10,"objects":[%1,%2]})")
                         .arg(memoJson("M", ""), memoJson("m", "")))
        << QStringLiteral("Report template \"t.fr3\": pages[0].bands[0].objects[1].name: \"m\" is used twice");
    // The outer rectangle has no fill and is accepted. The error belongs to its child, which shows
    // that the path is carried down through nested children.
    QTest::newRow("bad colour of a child")
        << smallPage(R"({"type":"static","name":"B","height":10,"objects":[
              {"type":"rect","name":"R","left":0,"top":0,"width":5,"height":5,"children":[
                {"type":"rect","name":"C","left":0,"top":0,"width":5,"height":5,"fill":"red"}]}]})")
        << QStringLiteral(
               "Report template \"t.fr3\": pages[0].bands[0].objects[0].children[0].fill: a colour \"#rrggbb\"");
    // The path names a key that is not in the template at all, so a missing property is reported
    // in the place where it belongs.
    QTest::newRow("master data without dataset")
        << smallPage(R"({"type":"masterData","name":"B","height":10})")
        << QStringLiteral("Report template \"t.fr3\": pages[0].bands[0].dataset: missing");
    QTest::newRow("picture not PNG")
        << smallPage(R"({"type":"static","name":"B","height":10,"objects":[
              {"type":"picture","name":"I","left":0,"top":0,"width":5,"height":5,"picture":"AAAA"}]})")
        << QStringLiteral("Report template \"t.fr3\": pages[0].bands[0].objects[0].picture: a PNG picture");
}

void TestReportEngine::badTemplateNamesFileAndPath()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    TReport report;
    try {
        // The second argument is only the name used in messages; the template itself comes from
        // the bytes.
        report.LoadFromJson(json, QStringLiteral("t.fr3"));
        QFAIL("no error");
    } catch (const EReportError &e) {
        QVERIFY2(e.Message().startsWith(message), qPrintable(e.Message()));
    }
    // A refused template leaves no pages behind, not even those read before the error.
    QVERIFY(report.Pages().empty());
}

void TestReportEngine::missingFileIsNamed()
{
    TReport report;
    try {
        // This goes through the file loader, unlike the rows above. Only the part up to the colon
        // is compared, so the reason that follows may vary.
        report.LoadFromFile(QStringLiteral("/nonexistent/x.fr3"));
        QFAIL("no error");
    } catch (const EReportError &e) {
        QVERIFY2(e.Message().startsWith(QStringLiteral("Report template \"/nonexistent/x.fr3\": ")),
                 qPrintable(e.Message()));
    }
}

void TestReportEngine::findCloneAndCreate()
{
    TReport report;
    report.LoadFromJson(smallPage(R"({"type":"static","name":"B","height":100,"objects":[
        {"type":"rect","name":"Frame","left":10,"top":5,"width":50,"height":40,"fill":"#102030",
         "frame":{"color":"#FF0000","width":3},"children":[
           {"type":"memo","name":"Inner","left":12,"top":8,"width":30,"height":10,"text":"x",
            "font":{"family":"DejaVu Sans","size":12,"bold":true},"hAlign":"right","fontColor":"#00FF00"}]}]})"),
                        QStringLiteral("t.fr3"));
    // Asked for in lower case while the template says "Inner": lookup ignores case as well.
    TReportObject &inner = report.ObjectByName(QStringLiteral("inner"));
    QCOMPARE(inner.ParentObject(), report.FindObject(QStringLiteral("Frame")));

    // The last two arguments shift the copy relative to the original: left 12 + 100 = 112, top 8 +
    // 7 = 15, size unchanged. The copy joins the original's parent. The reference to the original
    // is used again afterwards, so adding an object must not move the existing ones in memory.
    TReportObject &copy = report.CloneObject(inner, QStringLiteral("Inner_1"), 100, 7);
    QCOMPARE(copy.Name, QStringLiteral("Inner_1"));
    QCOMPARE(copy.Box, QRectF(112, 15, 30, 10));
    QCOMPARE(copy.ParentObject(), inner.ParentObject());
    QCOMPARE(copy.Text, QStringLiteral("x"));
    QCOMPARE(copy.Font.Family, QStringLiteral("DejaVu Sans"));
    QCOMPARE(copy.Font.Size, 12.0);
    QVERIFY(copy.Font.Bold);
    QCOMPARE(copy.HAlign, Qt::Alignment(Qt::AlignRight));
    QCOMPARE(copy.FontColor, QColor(0, 255, 0));
    QCOMPARE(report.FindObject(QStringLiteral("Inner_1")), &copy);

    TReportObject &frame = report.ObjectByName(QStringLiteral("Frame"));
    // Without a vertical shift the copy keeps its top. The original stands directly on the band,
    // so the copy has the same band and a null parent object.
    TReportObject &frameCopy = report.CloneObject(frame, QStringLiteral("Frame_1"), 60);
    QCOMPARE(frameCopy.Band(), frame.Band());
    QCOMPARE(frameCopy.ParentObject(), nullptr);
    QCOMPARE(frameCopy.FillColor, QColor(0x10, 0x20, 0x30));
    QCOMPARE(frameCopy.FrameColor, QColor(255, 0, 0));
    QCOMPARE(frameCopy.FrameWidth, 3.0);
    // Properties only: the children stay with the template.
    QVERIFY(frameCopy.Children().empty());

    // The third argument is the parent. The new object goes to the end of its children, which own
    // their objects through smart pointers.
    TReportObject &made = report.CreateObject(TReportObjectKind::Memo, QStringLiteral("Made"), frame);
    QCOMPARE(made.ParentObject(), &frame);
    QCOMPARE(frame.Children().back().get(), &made);

    // ObjectByName throws where FindObject returns null. The message starts with "Report" and the
    // name given at loading, whereas errors in loading start with "Report template".
    try {
        report.ObjectByName(QStringLiteral("Nothing"));
        QFAIL("no error");
    } catch (const EReportError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Report \"t.fr3\": object \"Nothing\" not found"));
    }
}

void TestReportEngine::clonedNameMustBeFree()
{
    TReport report;
    report.LoadFromJson(smallPage(QStringLiteral(R"({"type":"static","name":"B","height":40,"objects":[%1,%2]})")
                                      .arg(memoJson("A", ""), memoJson("C", ""))),
                        QStringLiteral("t.fr3"));
    // "c" clashes with the existing "C", again without regard to case.
    QVERIFY_THROWS_EXCEPTION(EReportError, report.CloneObject(report.ObjectByName(QStringLiteral("A")),
                                                              QStringLiteral("c"), 0));
    // "P1" is the name of the page, so pages and objects draw on one common set of names.
    QVERIFY_THROWS_EXCEPTION(EReportError, report.CloneObject(report.ObjectByName(QStringLiteral("A")),
                                                              QStringLiteral("P1"), 0));
}

void TestReportEngine::datasetCutsLongTextAndRefusesUnknownFields()
{
    TReportDataset d(QStringLiteral("D"));
    d.AddStringField(QStringLiteral("Name"), 5);
    d.AddIntegerField(QStringLiteral("Count"));
    // The field exists, but no row has been appended yet, so there is no current row to write to.
    QVERIFY_THROWS_EXCEPTION(EReportError, d.SetString(QStringLiteral("Name"), QStringLiteral("x")));
    d.Append();
    // The field holds 5 characters, so "Abcdefgh" is stored as "Abcde" without an error.
    d.SetString(QStringLiteral("Name"), QStringLiteral("Abcdefgh"));
    d.SetInteger(QStringLiteral("Count"), -7);
    QCOMPARE(d.Value(0, QStringLiteral("Name")).toString(), QStringLiteral("Abcde"));
    // Value takes a field by name, Text by index. FieldIndex finds "Count" from "count", and the
    // number comes back as text with its sign.
    QCOMPARE(d.Text(0, d.FieldIndex(QStringLiteral("count"))), QStringLiteral("-7"));
    QVERIFY_THROWS_EXCEPTION(EReportError, d.SetString(QStringLiteral("Other"), QStringLiteral("x")));
    // The text "1" could be read as a number, yet a string is refused for an integer field: the
    // type has to match.
    QVERIFY_THROWS_EXCEPTION(EReportError, d.SetString(QStringLiteral("Count"), QStringLiteral("1")));
    // "NAME" repeats "Name" although the new field would have another type.
    QVERIFY_THROWS_EXCEPTION(EReportError, d.AddIntegerField(QStringLiteral("NAME")));
}

void TestReportEngine::memoTextTakesFieldsOfTheCurrentRow()
{
    if (!HavePoppler())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    TReport report;
    // The raw strings keep the backslashes for the JSON parser, so the memo ends up with
    // [D."Name"]. The second memo holds the same kind of expression with allowExpressions off and
    // must print its brackets unchanged.
    report.LoadFromJson(smallPage(QStringLiteral(R"({"type":"static","name":"B","height":60,"objects":[%1,%2]})")
                                      .arg(memoJson("M1", R"(Name: [D.\"Name\"] / [D.\"Count\"])"),
                                           R"({"type":"memo","name":"M2","left":0,"top":30,"width":300,
                                               "height":18,"text":"[D.\"Name\"] as typed","allowExpressions":false})")),
                        QStringLiteral("t.fr3"));
    TReportDataset d(QStringLiteral("D"));
    d.AddStringField(QStringLiteral("Name"), 20);
    d.AddIntegerField(QStringLiteral("Count"));
    d.Append();
    d.SetString(QStringLiteral("Name"), QStringLiteral("Zebra"));
    d.SetInteger(QStringLiteral("Count"), 42);
    // The report finds the dataset by its own name, "D", the part before the dot in the
    // expressions.
    report.BindDataset(&d);
    report.PrepareReport();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("m.pdf"));
    QVERIFY(RenderToPdf(report.PreparedPages(), pdf));
    const QString text = Simplified(PdfText(pdf));
    QVERIFY2(text.contains(QStringLiteral("Name: Zebra / 42")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("[D.\"Name\"] as typed")), qPrintable(text));
}

void TestReportEngine::unboundDatasetNamesTheObject()
{
    TReport report;
    // Loading accepts the unknown dataset; it is looked for only when the report is prepared,
    // since datasets are bound after loading. The message names the memo, so that its expression
    // can be found in the template.
    report.LoadFromJson(smallPage(QStringLiteral(R"({"type":"static","name":"B","height":60,"objects":[%1]})")
                                      .arg(memoJson("M1", R"([Nope.\"Name\"])"))),
                        QStringLiteral("t.fr3"));
    try {
        report.PrepareReport();
        QFAIL("no error");
    } catch (const EReportError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Report \"t.fr3\": M1: dataset \"Nope\" is not bound"));
    }
    // A failed preparation must leave no sheets that could be printed.
    QVERIFY(report.PreparedPages().isEmpty());
}

void TestReportEngine::masterDataGoesOnWithHeaderOnANewSheet()
{
    if (!HavePoppler())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    // 260 units between the margins: page header 20, footer 20, title 40,
    // column header 20, then rows of 20: 8 on the first sheet, 10 on each
    // further sheet.
    TReport report;
    report.LoadFromJson(
        smallPage(QStringLiteral(R"({"type":"pageHeader","name":"PH","height":20,"objects":[%1]},
                    {"type":"pageFooter","name":"PF","height":20,"objects":[%2]},
                    {"type":"static","name":"Title","height":40,"objects":[%3]},
                    {"type":"header","name":"H","height":20,"objects":[%4]},
                    {"type":"masterData","name":"Rows","height":20,"dataset":"D","objects":[%5]})")
                      .arg(memoJson("PageHead", "TOPLINE"), memoJson("PageFoot", "BOTTOMLINE"),
                           memoJson("TitleMemo", "THE TITLE"), memoJson("HeadMemo", "COLUMNS"),
                           memoJson("RowMemo", R"(row [D.\"N\"])"))),
        QStringLiteral("t.fr3"));
    TReportDataset d(QStringLiteral("D"));
    d.AddIntegerField(QStringLiteral("N"));
    // Of the 20 rows, 8 and 10 fill the first two sheets, and rows 19 and 20 need a third.
    for (int i = 1; i <= 20; ++i) {
        d.Append();
        d.SetInteger(QStringLiteral("N"), i);
    }
    report.BindDataset(&d);
    report.PrepareReport();
    QCOMPARE(report.PreparedPages().size(), 3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("flow.pdf"));
    QVERIFY(RenderToPdf(report.PreparedPages(), pdf));
    // The count in the file is checked apart from the prepared pages, so a sheet lost or added in
    // writing would show.
    QCOMPARE(PdfPages(pdf), 3);
    const QString first = Simplified(PdfText(pdf, 1, 1));
    const QString second = Simplified(PdfText(pdf, 2, 2));
    const QString third = Simplified(PdfText(pdf, 3, 3));
    // The whole text of each sheet is compared, so a title printed again, a column header left out
    // or a row split between sheets fails the test. The title is a static band and prints once;
    // the header band comes back on each sheet above the rows.
    QCOMPARE(first, QStringLiteral("TOPLINE THE TITLE COLUMNS row 1 row 2 row 3 row 4 row 5 row 6 row 7 row 8 BOTTOMLINE"));
    QCOMPARE(second, QStringLiteral("TOPLINE COLUMNS row 9 row 10 row 11 row 12 row 13 row 14 row 15 row 16 row 17 row 18 "
                                    "BOTTOMLINE"));
    // The footer prints on the last sheet too, though two rows leave most of it empty.
    QCOMPARE(third, QStringLiteral("TOPLINE COLUMNS row 19 row 20 BOTTOMLINE"));
}

void TestReportEngine::pageWithDatasetPrintsOncePerRow()
{
    TReport report;
    report.LoadFromJson(smallPage(QStringLiteral(R"({"type":"static","name":"B","height":60,"objects":[%1]})")
                                      .arg(memoJson("M1", R"([D.\"N\"])")),
                                  QStringLiteral(R"(,"dataset":"D")")),
                        QStringLiteral("t.fr3"));
    TReportDataset d(QStringLiteral("D"));
    d.AddIntegerField(QStringLiteral("N"));
    report.BindDataset(&d);
    report.PrepareReport();
    // A bound dataset without rows gives no sheet at all for a page that depends on it.
    QCOMPARE(report.PreparedPages().size(), 0);
    for (int i = 0; i < 3; ++i) {
        d.Append();
        d.SetInteger(QStringLiteral("N"), i);
    }
    // The rows were added after binding, so the report works on the dataset itself and not on a
    // copy taken in BindDataset. Three rows give three sheets.
    report.PrepareReport();
    QCOMPARE(report.PreparedPages().size(), 3);
    QString error;
    // An empty list of pages is an error with a message, not an empty file.
    QVERIFY(!RenderToPdf({}, QStringLiteral("/tmp/none.pdf"), &error));
    QCOMPARE(error, QStringLiteral("no page to write"));
}

void TestReportEngine::pdfHasEachPageInItsOwnSize()
{
    if (!HavePoppler())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    TReport report;
    // A unit is 1/96 inch and a PDF point 1/72, so sizes are multiplied by 0.75: 1123 gives 842.25
    // and 794 gives 595.5, which the expected output shows as 842 and 596.
    report.LoadFromJson(R"({"pages":[
        {"name":"Wide","width":1123,"height":794,"bands":[{"type":"static","name":"B1","height":20}]},
        {"name":"Tall","width":794,"height":1123,"bands":[{"type":"static","name":"B2","height":20}]}]})",
                        QStringLiteral("t.fr3"));
    report.PrepareReport();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sizes.pdf"));
    QVERIFY(RenderToPdf(report.PreparedPages(), pdf));
    QProcess p;
    // With a page range pdfinfo prints the size of each page in it; without one it gives only the
    // first.
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QStringLiteral("2"), pdf});
    p.waitForFinished();
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    // The patterns allow several spaces because pdfinfo pads its columns.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page +1 size: +842 x 596 pts"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page +2 size: +596 x 842 pts"))), qPrintable(info));
}

// The class is declared in a .cpp file, so the moc output has to be included below it for the meta
// object code to be built.
QTEST_MAIN(TestReportEngine)
#include "test_report_engine.moc"
