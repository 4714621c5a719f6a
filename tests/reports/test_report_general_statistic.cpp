// The general report: the who-hit-whom grid, the team blocks, the datasets
// and its preparation on a thread of its own.
#include "reports/report_general_statistic.h"

#include "reports/report_general_data_module.h"
#include "support_report_fixture.h"

#include <QLocale>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

// The heat colour rows carry these two list types as test data, which Qt Test stores through the
// meta type system.
Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(QList<quint32>)

namespace {

// Builds the hits of one player from pairs of player number and count. Numbers start at 1 and the
// array at 0, so {5, 9} sets a[4] to 9. Players not named keep 0, and a number given twice keeps
// its last count. A number must be at least 1 and fit the array.
TArray127Integer hits(std::initializer_list<std::pair<int, int>> AHits)
{
    TArray127Integer a{};
    for (const auto &[player, count] : AHits)
        a[player - 1] = count;
    return a;
}

// Decodes the built-in picture of this name, so that tests compare image contents with the picture
// an object holds rather than file bytes.
QImage resourceImage(const QString &AName)
{
    QImage i;
    i.loadFromData(ReportResourcePicture(AName), "PNG");
    return i;
}

// Two teams in play: blue leads the standings, red follows.
void fillTwoTeams(TTLXStatisticBox &ABox)
{
    // The last argument is the place: Boris is first, Clara second, Anna third. The ids run
    // differently, so a list sorted by id instead of by place would be noticed.
    AddPlayer(ABox, 1, CtRed, QStringLiteral("Anna"), 3);
    AddPlayer(ABox, 2, CtBlue, QStringLiteral("Boris"), 1);
    AddPlayer(ABox, 3, CtBlue, QStringLiteral("Clara"), 2);
    SetValue(ABox, 2, pspScore, 40);
    SetValue(ABox, 3, pspScore, 25);
    SetValue(ABox, 1, pspScore, 10);
    // The arguments are the player who hits, the player who is hit and the count: Anna hits Boris
    // 4 times.
    SetHits(ABox, 1, 2, 4);
    SetHits(ABox, 2, 1, 7);
    SetHits(ABox, 3, 1, 2);
    // Both lockers stay until the function returns and so cover the team values and the order of
    // the teams below.
    TStatisticGeneralLocker general(ABox);
    TStatisticCommandsLocker commands(ABox);
    auto &red = ABox.GetCommandStatisticParamList(CtRed);
    auto &blue = ABox.GetCommandStatisticParamList(CtBlue);
    red.GetCommandStatisticParam(cspUsed).SetAsBoolean(true);
    red.GetCommandStatisticParam(cspTotalScore).SetAsInteger(10);
    blue.GetCommandStatisticParam(cspUsed).SetAsBoolean(true);
    // The team total is written by hand, not summed here; 65 matches the 40 and 25 points of the
    // two blue players.
    blue.GetCommandStatisticParam(cspTotalScore).SetAsInteger(65);
    blue.GetCommandStatisticParam(cspKTKelmo_CountWinTeam).SetAsInteger(2);
    blue.GetCommandStatisticParam(cspCountDestroyBase).SetAsInteger(1);
    // The list holds pointers to the box's own team records, in the order of the standings. Blue
    // comes before red because of this list, not because of its score. The other three teams are
    // listed but never marked as used, so they must get no block.
    ABox.GeneralCommandsStatistic() = {&blue, &red, &ABox.GetCommandStatisticParamList(CtNone),
                                       &ABox.GetCommandStatisticParamList(CtYellow),
                                       &ABox.GetCommandStatisticParamList(CtGreen)};
}

} // namespace

// The tests work at three levels: the grid class alone, the form filled straight from a statistic
// box, and the entry object that prepares the report on a thread. At the last level the outcome is
// read from what the fixture's platform has recorded: previews, messages and errors.
class TestReportGeneralStatistic : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test and each data row, also after a failure. The
    // tests compare the recorded previews and errors with exact lists, so each has to start from a
    // fresh home.
    void init() { FHome.Begin(); }
    void cleanup() { FHome.End(); }

    void onePlayerGrid();
    void heatColours_data();
    void heatColours();
    void idCellsTakeTeamColours_data();
    void idCellsTakeTeamColours();
    void sumsLeaveOutTheDiagonalAndPlayersOutsideTheGrid();
    void onlyTheTwentyFourBestPlacedEnterTheGrid();

    void twoTeamsGiveTwoBlocks();
    void nominationHolders();
    void emptyStoreStillGivesAReport();
    void builtInLogoLeavesTheImagesFolderAlone();
    void pdfOfTheReport();

    void preparedOnItsThreadThenPreviewed();
    void missingTemplateIsAPlainMessage();
    void failingPreparationStillEndsAndTheNextWorks();
    void aNewPreparationReplacesOneUnderWay();

private:
    // Holds the folder with the Reports and Images that the tests change, and the platform object
    // that records what would have been shown.
    TReportHome FHome;
};

// Pins the layout of the grid, which counts rows and columns from 1. Row 1 is the header, rows 2
// to 25 are players and row 26 holds the column sums. Column 1 is the ID, column 2 the name,
// columns 3 to 26 are the same players as targets and column 27 holds the row sums.
void TestReportGeneralStatistic::onePlayerGrid()
{
    // The argument becomes the heading of the name column, checked in cell (1, 2) below.
    TCrossStatisticTable t(QStringLiteral("Имя игрока"));
    t.Add(5, CtRed, QStringLiteral("Solo"), hits({{5, 9}}));
    // Cells are read only after CreateTable, which lays out the players added so far.
    t.CreateTable();
    QCOMPARE(t.GetCrossStatisticCell(1, 1).Value, QStringLiteral("ID"));
    QCOMPARE(t.GetCrossStatisticCell(1, 2).Value, QStringLiteral("Имя игрока"));
    QCOMPARE(t.GetCrossStatisticCell(1, 3).Value, QStringLiteral("5"));
    QCOMPARE(t.GetCrossStatisticCell(1, 4).Value, QString());
    QCOMPARE(t.GetCrossStatisticCell(2, 1).Value, QStringLiteral("5"));
    QCOMPARE(t.GetCrossStatisticCell(2, 2).Value, QStringLiteral("Solo"));
    // Hits on oneself never count.
    QCOMPARE(t.GetCrossStatisticCell(2, 3).Value, QString());
    // A player without counted hits still shows a sum of "0", while the cell on the diagonal stays
    // empty.
    QCOMPARE(t.GetCrossStatisticCell(2, 27).Value, QStringLiteral("0"));
    QCOMPARE(t.GetCrossStatisticCell(26, 3).Value, QStringLiteral("0"));
    QVERIFY(!t.GetCrossStatisticCell(2, 27).NotShow);
    QVERIFY(!t.GetCrossStatisticCell(26, 3).NotShow);
    // The grid keeps its full size with one player. The sums of the rows and columns left over
    // exist but are marked as not shown.
    QVERIFY(t.GetCrossStatisticCell(3, 27).NotShow);
    QVERIFY(t.GetCrossStatisticCell(25, 27).NotShow);
    QVERIFY(t.GetCrossStatisticCell(26, 4).NotShow);
    QCOMPARE(t.GetCrossStatisticCell(2, 27).TypeCrossCell, TccSumRow);
    QCOMPARE(t.GetCrossStatisticCell(26, 26).TypeCrossCell, TccSumCol);
    // The corners where a header or name line meets a sum line belong to neither and have a type
    // of their own.
    for (auto [r, c] : {std::pair{1, 27}, {26, 27}, {26, 2}, {26, 1}})
        QCOMPARE(t.GetCrossStatisticCell(r, c).TypeCrossCell, TccClear);
    QCOMPARE(t.GetCrossStatisticCell(3, 1).TypeCrossCell, TccID);
    QCOMPARE(t.GetCrossStatisticCell(3, 2).TypeCrossCell, TccName);
    // With no hits counted there is no range, and both ends stay at -1. The 9 hits on oneself must
    // not set them either.
    QCOMPARE(t.MinValue, -1);
    QCOMPARE(t.MaxValue, -1);
    // Row 27 lies just past the last one; it raises an error instead of returning some cell.
    QVERIFY_THROWS_EXCEPTION(EListError, t.GetCrossStatisticCell(27, 1));
}

// Colours are written with blue in the highest byte and red in the lowest, so 0x4342FC is a strong
// red: blue 0x43, green 0x42, red 0xFC. The fewest hits give the pale end 0xE9E7E8, the most give
// the red end.
void TestReportGeneralStatistic::heatColours_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<quint32>>("colours");
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::newRow("1, 2, 5") << QList<int>{1, 2, 5} << QList<quint32>{0xE9E7E8, 0xBAB9FB, 0x4342FC} << 1 << 5;
    // The same counts turned round: a colour follows the count and not the column.
    QTest::newRow("5, 2, 1") << QList<int>{5, 2, 1} << QList<quint32>{0x4342FC, 0xBAB9FB, 0xE9E7E8} << 1 << 5;
    // Smallest and largest are equal, so the range is zero wide; each cell then takes the pale
    // end.
    QTest::newRow("equal") << QList<int>{3, 3, 3} << QList<quint32>{0xE9E7E8, 0xE9E7E8, 0xE9E7E8} << 3 << 3;
    // The counts lie 0, 30 and 60 above the smallest. The middle one shows that the scale is not a
    // straight line between its ends: halfway from 0xE9 to 0x43 would be 0x96 in the blue byte,
    // but 0x71 is expected.
    QTest::newRow("0 to 60") << QList<int>{1, 31, 61} << QList<quint32>{0xE9E7E8, 0x7171FB, 0x4342FC} << 1 << 61;
}

void TestReportGeneralStatistic::heatColours()
{
    QFETCH(QList<int>, counts);
    QFETCH(QList<quint32>, colours);
    // Player 1 hits players 2, 3 and 4.
    TCrossStatisticTable t{QString()};
    // Player 1 is added first and gets row 2 and column 3; players 2, 3 and 4 get columns 4, 5 and
    // 6.
    t.Add(1, CtRed, QStringLiteral("A"), hits({{2, counts[0]}, {3, counts[1]}, {4, counts[2]}}));
    // These players hit no one. Their empty cells must not pull the minimum down to 0, which is
    // why the first row of data expects 1.
    for (int id = 2; id <= 4; ++id)
        t.Add(id, CtBlue, QString(), hits({}));
    t.CreateTable();
    QTEST(t.MinValue, "minValue");
    QTEST(t.MaxValue, "maxValue");
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(t.GetCrossStatisticCell(2, 4 + i).Value, QString::number(counts[i]));
        QCOMPARE(t.GetCrossStatisticCell(2, 4 + i).ColorCell, colours[i]);
    }
}

// The same byte order as for the heat colours: 0x0000FF is red and 0xFF0000 blue. Yellow is the
// one light fill and takes black text. A player without a team gets the colours of the green team.
void TestReportGeneralStatistic::idCellsTakeTeamColours_data()
{
    QTest::addColumn<int>("team");
    QTest::addColumn<quint32>("fill");
    QTest::addColumn<quint32>("font");
    QTest::newRow("red") << int(CtRed) << quint32(0x0000FF) << quint32(0xFFFFFF);
    QTest::newRow("blue") << int(CtBlue) << quint32(0xFF0000) << quint32(0xFFFFFF);
    QTest::newRow("yellow") << int(CtYellow) << quint32(0x00FFFF) << quint32(0x000000);
    QTest::newRow("green") << int(CtGreen) << quint32(0x008000) << quint32(0xFFFFFF);
    QTest::newRow("no team") << int(CtNone) << quint32(0x008000) << quint32(0xFFFFFF);
}

void TestReportGeneralStatistic::idCellsTakeTeamColours()
{
    QFETCH(int, team);
    TCrossStatisticTable t{QString()};
    // The team travels through the test data as an int and is turned back into the enum here.
    t.Add(8, TTLXCommandType(team), QStringLiteral("P"), hits({}));
    t.CreateTable();
    QTEST(t.GetCrossStatisticCell(2, 1).ColorCell, "fill");
    QTEST(t.GetCrossStatisticCell(2, 1).FontColorCell, "font");
}

// Player 10 has 50 hits on himself and 8 on player 99, who is not in the grid; both drop out and
// the row sum is 3 + 4 = 7. The columns add up to 6 + 1 = 7, 3 + 2 = 5 and 4. The maximum is 6, so
// neither 50 nor 8 reaches the colour scale.
void TestReportGeneralStatistic::sumsLeaveOutTheDiagonalAndPlayersOutsideTheGrid()
{
    TCrossStatisticTable t{QString()};
    t.Add(10, CtRed, QStringLiteral("A"), hits({{10, 50}, {20, 3}, {30, 4}, {99, 8}}));
    t.Add(20, CtBlue, QStringLiteral("B"), hits({{10, 6}}));
    t.Add(30, CtBlue, QStringLiteral("C"), hits({{10, 1}, {20, 2}}));
    t.CreateTable();
    QCOMPARE(t.GetCrossStatisticCell(2, 27).Value, QStringLiteral("7"));
    QCOMPARE(t.GetCrossStatisticCell(3, 27).Value, QStringLiteral("6"));
    QCOMPARE(t.GetCrossStatisticCell(4, 27).Value, QStringLiteral("3"));
    QCOMPARE(t.GetCrossStatisticCell(26, 3).Value, QStringLiteral("7"));
    QCOMPARE(t.GetCrossStatisticCell(26, 4).Value, QStringLiteral("5"));
    QCOMPARE(t.GetCrossStatisticCell(26, 5).Value, QStringLiteral("4"));
    // Three players take rows 2 to 4 and columns 3 to 5, so row 5 and column 6 are the first whose
    // sums are hidden.
    QVERIFY(!t.GetCrossStatisticCell(4, 27).NotShow);
    QVERIFY(t.GetCrossStatisticCell(5, 27).NotShow);
    QVERIFY(!t.GetCrossStatisticCell(26, 5).NotShow);
    QVERIFY(t.GetCrossStatisticCell(26, 6).NotShow);
    QCOMPARE(t.MinValue, 1);
    QCOMPARE(t.MaxValue, 6);
}

void TestReportGeneralStatistic::onlyTheTwentyFourBestPlacedEnterTheGrid()
{
    TTLXCurrStatisticBox box(NoThread());
    // Player n takes place 31 - n: players 30 down to 7 enter the grid.
    for (int id = 1; id <= 30; ++id) {
        AddPlayer(box, id, CtRed, QStringLiteral("P%1").arg(id), 31 - id);
        // All 30 players hit player 1, who is placed 30th and falls outside the 24. None of these
        // hits may appear, though the players who made them are mostly in the grid.
        SetHits(box, id, 1, 9);
    }
    // The only hits that count: player 30 is in row 2, player 29 in column 4.
    SetHits(box, 30, 29, 4);
    TfrmReportGeneralStatistic form;
    // The settings are loaded before Initialize, which does all the work in one call: it fills the
    // datasets and the grid, changes the template's objects and prepares the sheets.
    form.ReportSettings().LoadSettings();
    form.Initialize(box);
    TCrossStatisticTable &t = *form.CrossStatisticTable();
    QCOMPARE(t.PlayerCount(), 24);
    QCOMPARE(t.GetCrossStatisticCell(1, 3).Value, QStringLiteral("30"));
    QCOMPARE(t.GetCrossStatisticCell(1, 26).Value, QStringLiteral("7"));
    QCOMPARE(t.GetCrossStatisticCell(25, 2).Value, QStringLiteral("P7"));
    // The hits on player 1 are nowhere, not in the sums either.
    QCOMPARE(t.GetCrossStatisticCell(2, 27).Value, QStringLiteral("4"));
    QCOMPARE(t.GetCrossStatisticCell(26, 4).Value, QStringLiteral("4"));
    // Adding up all the column sums proves that no hit on player 1 has slipped into another
    // column.
    int total = 0;
    for (int c = 3; c <= 26; ++c)
        total += t.GetCrossStatisticCell(26, c).Value.toInt();
    QCOMPARE(total, 4);
    // One shape and one text per grid cell, named by row and column.
    TReport &r = form.Report();
    QVERIFY(r.FindObject(QStringLiteral("sphWorkspaceDiagram"))->Visible);
    // Row 1, column 3 of the report shows the same text as that cell of the table, so the grid's
    // numbering carries over into the object names.
    TReportObject *cell = r.FindObject(QStringLiteral("CrossStatistic_CellValue_Row1_Col3"));
    QVERIFY(cell);
    QCOMPARE(cell->Text, QStringLiteral("30"));
    // The clear corner also gets an object, but a hidden one.
    QVERIFY(r.FindObject(QStringLiteral("CrossStatistic_Cell_Row26_Col27")));
    QVERIFY(!r.FindObject(QStringLiteral("CrossStatistic_Cell_Row26_Col27"))->Visible);
    QCOMPARE(r.FindObject(QStringLiteral("CrossStatistic_Cell_Row1_Col1"))->FillColor, QColor(0xD2, 0xD2, 0xD8));
}

void TestReportGeneralStatistic::twoTeamsGiveTwoBlocks()
{
    TTLXCurrStatisticBox box(NoThread());
    fillTwoTeams(box);
    TfrmReportGeneralStatistic form;
    form.ReportSettings().LoadSettings();
    form.Initialize(box);
    TReport &r = form.Report();

    // Block 0 is the leader (blue) and takes the first logo whatever its
    // colour; block 1 (red) the second.
    const QColor blue(0x6E, 0xD9, 0xDF);
    const QColor red(0xF2, 0x56, 0x4B);
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_ShapeRect_0")).FrameColor, blue);
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_ShapeRect_1")).FrameColor, red);
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_LineCenter_0")).FrameColor, blue);
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_LineCenter_1")).FrameColor, red);
    // The right line stays grey, while the frame and the centre line take the team's colour.
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_LineRight_1")).FrameColor, QColor(128, 128, 128));
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_Logo_0")).Picture,
             resourceImage(QStringLiteral("TemplateCommandBlock_Logo1")));
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_Logo_1")).Picture,
             resourceImage(QStringLiteral("TemplateCommandBlock_Logo2")));
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_Cup_Picture_0")).Picture,
             resourceImage(QStringLiteral("TemplateCup")));
    QCOMPARE(r.ObjectByName(QStringLiteral("Comand_Count_Base_Destoy_Picture_1")).Picture,
             resourceImage(QStringLiteral("TemplateBaseDestroy")));
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_Name_0")).Text, QStringLiteral("КОМАНДА СИНИХ"));
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_Name_1")).Text, QStringLiteral("КОМАНДА КРАСНЫХ"));
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_Points_0")).Text, QStringLiteral("65"));
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_Points_1")).Text, QStringLiteral("10"));
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_Cup_Points_0")).Text, QStringLiteral("2"));
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_Base_Destroy_Point_0")).Text, QStringLiteral("1"));
    // step = width + 2 x left of the template frame
    const TReportObject &frame = r.ObjectByName(QStringLiteral("TemplateBlockCommand_ShapeRect"));
    QCOMPARE(r.ObjectByName(QStringLiteral("Command_ShapeRect_1")).Box.left(),
             frame.Box.left() + frame.Box.width() + 2 * frame.Box.left());
    QVERIFY(!r.FindObject(QStringLiteral("Command_ShapeRect_2")));
    // The template objects are only patterns for the numbered copies and must be hidden, or they
    // would print together with them. The names are spelled as in the template, unusual spellings
    // included, because ObjectByName throws on any other.
    for (const char *name : {"TemplateBlockCommand_ShapeRect", "TemplateBlockCommand_Logo", "TemplateBlockCommand_Name",
                             "TemplateBlockCommand_Points", "CommandCupPicture", "CommandCupPoints",
                             "ComandCountBaseDestoyPicture", "CommandBaseDestroyPoint",
                             "TemplateBlockCommand_LineCenter", "TemplateBlockCommand_LineRight",
                             "TemplateBlockCommand_Effec", "TemplateBlockCommand_Accur",
                             "TemplateBlockCommand_ScoresKT"})
        QVERIFY2(!r.ObjectByName(QLatin1String(name)).Visible, name);

    // The players by place.
    TReportDataset &players = form.PlayersDataset();
    // Rows of the dataset count from 0 and iIndex from 1, so row 2 holds index 3.
    QCOMPARE(players.RecordCount(), 3);
    QCOMPARE(players.Value(0, QStringLiteral("PlayerName")).toString(), QStringLiteral("Boris"));
    QCOMPARE(players.Value(2, QStringLiteral("PlayerName")).toString(), QStringLiteral("Anna"));
    QCOMPARE(players.Value(2, QStringLiteral("iIndex")).toInt(), 3);
    QCOMPARE(players.Value(0, QStringLiteral("Points")).toInt(), 40);
}

void TestReportGeneralStatistic::nominationHolders()
{
    TTLXCurrStatisticBox box(NoThread());
    // Each name is 16 characters long and must come through whole. The third starts in lower case
    // to show that the caption is put in capitals.
    AddPlayer(box, 4, CtRed, QStringLiteral("Sixteen-letters1"), 1);
    AddPlayer(box, 5, CtRed, QStringLiteral("Sixteen-letters2"), 2);
    AddPlayer(box, 6, CtRed, QStringLiteral("sixteen-letters3"), 3);
    {
        // The block lets go of the lock before Initialize goes through the same box.
        TStatisticCategoriesLocker lock(box);
        for (int id : {4, 5, 6})
            box.GetPlayerRankByPlayers(SptSnaiper).Add(id);
    }
    TfrmReportGeneralStatistic form;
    form.ReportSettings().LoadSettings();
    // Has to come before Initialize, which writes the description of the chosen type into the
    // general dataset.
    form.SetRankCalcType(rctValue);
    form.Initialize(box);
    TReportDataset &g = form.GeneralDataset();
    // Several holders of one nomination share one caption, a name per line in the order in which
    // they were added.
    QCOMPARE(g.Value(0, QStringLiteral("Page2_Snaiper_Caption")).toString(),
             QStringLiteral("SIXTEEN-LETTERS1\r\nSIXTEEN-LETTERS2\r\nSIXTEEN-LETTERS3"));
    // A nomination without a holder shows a dash, not an empty caption.
    QCOMPARE(g.Value(0, QStringLiteral("Page2_Professional_Caption")).toString(), QStringLiteral("-"));
    QCOMPARE(g.Value(0, QStringLiteral("Page2_Snaiper_Name")).toString(), QStringLiteral("СНАЙПЕР"));
    QCOMPARE(g.Value(0, QStringLiteral("Page2_Snaiper_Desc")).toString(), QStringLiteral("Максимальная точность"));
    QCOMPARE(g.Value(0, QStringLiteral("Rank_Type_Description")).toString(),
             GetManagerLanguage()->ActiveLang()->RankValueTypeDescription);
    QCOMPARE(g.Value(0, QStringLiteral("Header_Accuracy_Caption")).toString(), QStringLiteral("ТОЧНОСТЬ, %"));
    // The spaces at both ends are part of the value.
    QCOMPARE(g.Value(0, QStringLiteral("Page3_CommandStatistic1")).toString(), QStringLiteral(" СТАТИСТИКА "));
    QVERIFY(form.Report().FindPage(QStringLiteral("Page1"))->Visible);
    QVERIFY(form.Report().FindPage(QStringLiteral("Page2"))->Visible);
    QVERIFY(!form.Report().FindObject(QStringLiteral("Page2_imgSnaiper"))->Picture.isNull());
}

// With no players and no teams the three pages still print. The background of the diagram is
// hidden, and no grid cells or team blocks are made at all, unlike the hidden sums of a grid that
// is partly filled.
void TestReportGeneralStatistic::emptyStoreStillGivesAReport()
{
    TTLXCurrStatisticBox box(NoThread());
    TfrmReportGeneralStatistic form;
    form.ReportSettings().LoadSettings();
    form.Initialize(box);
    QCOMPARE(form.PlayersDataset().RecordCount(), 0);
    QCOMPARE(form.CrossStatisticTable()->PlayerCount(), 0);
    QVERIFY(!form.Report().FindObject(QStringLiteral("sphWorkspaceDiagram"))->Visible);
    QVERIFY(!form.Report().FindObject(QStringLiteral("CrossStatistic_Cell_Row1_Col1")));
    QVERIFY(!form.Report().FindObject(QStringLiteral("Command_ShapeRect_0")));
    QCOMPARE(form.Report().PreparedPages().size(), 3);
}

void TestReportGeneralStatistic::builtInLogoLeavesTheImagesFolderAlone()
{
    // The file bears the name of the built-in header logo but holds other bytes, so both
    // overwriting it and using it as the logo would be noticed.
    const QString own = FHome.Path() + QStringLiteral("/Images/image_company_logo_default_header.png");
    WriteBytes(own, "the operator's own file");
    // The chosen logo does not exist, which makes the form fall back to the built-in picture.
    GetProfileSettingManager()->SetStatisticCompanyLogo_Header(QStringLiteral("missing.png"));
    TTLXCurrStatisticBox box(NoThread());
    TfrmReportGeneralStatistic form;
    form.ReportSettings().LoadSettings();
    form.Initialize(box);
    QCOMPARE(ReadAll(own), QByteArray("the operator's own file"));
    QCOMPARE(form.GeneralDataset().Value(0, QStringLiteral("AllPage_CompanyLogo")).toByteArray(),
             ReportResourcePicture(QStringLiteral("image_company_logo_default_header")));
    // The built-in bottom logo must not be written to the folder either.
    QVERIFY(!QFile::exists(FHome.Path() + QStringLiteral("/Images/image_company_logo_default_bottom.png")));
}

void TestReportGeneralStatistic::pdfOfTheReport()
{
    if (!HavePoppler())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    TTLXCurrStatisticBox box(NoThread());
    fillTwoTeams(box);
    GetProfileSettingManager()->SetStatisticCompanyName(QStringLiteral("Arena Laser"));
    GetProfileSettingManager()->SetStatisticCompanySite(QStringLiteral("www.arena.example"));
    TfrmReportGeneralStatistic form;
    form.ReportSettings().LoadSettings();
    form.Initialize(box);
    // Setting TLX_KEEP_REPORT_PDF to a folder puts the PDF there for looking at by eye; otherwise
    // it goes to the test's home.
    const QString dir = qEnvironmentVariableIsSet("TLX_KEEP_REPORT_PDF")
                            ? qEnvironmentVariable("TLX_KEEP_REPORT_PDF")
                            : FHome.Path();
    const QString pdf = dir + QStringLiteral("/ReportGeneralStatistic.pdf");
    QVERIFY(RenderToPdf(form.Report().PreparedPages(), pdf));
    QCOMPARE(PdfPages(pdf), 3);
    const QString page1 = Simplified(PdfText(pdf, 1, 1));
    // The blocks side by side: names, points, then cups and destroyed bases.
    QVERIFY2(page1.contains(QStringLiteral("КОМАНДА СИНИХ КОМАНДА КРАСНЫХ 65 10 2 1 0 0")), qPrintable(page1));
    QVERIFY2(page1.contains(QStringLiteral("ПЕРЕКРЕСТНАЯ СТАТИСТИКА")), qPrintable(page1));
    // The site was set in small letters and is printed in capitals; the company name on page 3
    // keeps its own case.
    QVERIFY2(page1.contains(QStringLiteral("WWW.ARENA.EXAMPLE")), qPrintable(page1));
    // The grid's header row, then Boris (2): 7 on Anna, Clara (3): 2 on
    // Anna, Anna (1): 4 on Boris; the row sums close each line.
    QVERIFY2(page1.contains(QStringLiteral("ID Имя игрока 2 3 1")), qPrintable(page1));
    // The first 7 is the cell for Anna, the second the row sum. Boris's own cell and the one for
    // Clara, whom he never hit, are blank and leave no text.
    QVERIFY2(page1.contains(QStringLiteral("2 Boris 7 7")), qPrintable(page1));
    QVERIFY2(page1.contains(QStringLiteral("3 Clara 2 2")), qPrintable(page1));
    QVERIFY2(page1.contains(QStringLiteral("1 Anna 4 4")), qPrintable(page1));
    const QString page2 = Simplified(PdfText(pdf, 2, 2));
    QVERIFY2(page2.contains(QStringLiteral("ДОСТИЖЕНИЯ ИГРОКОВ")), qPrintable(page2));
    QVERIFY2(page2.contains(QStringLiteral("ПРОФЕССИОНАЛ")), qPrintable(page2));
    const QString page3 = Simplified(PdfText(pdf, 3, 3));
    QVERIFY2(page3.contains(QStringLiteral("СТАТИСТИКА ИГРЫ")), qPrintable(page3));
    QVERIFY2(page3.contains(QStringLiteral("ИМЯ ИГРОКА")), qPrintable(page3));
    QVERIFY2(page3.contains(QStringLiteral("Arena Laser")), qPrintable(page3));
    // The order of the names shows that page 3 lists players by place. indexOf gives -1 for a
    // missing name, so the check that Boris is at 0 or later, together with the chain, also proves
    // that the other two were found.
    const qsizetype boris = page3.indexOf(QStringLiteral("Boris"));
    const qsizetype clara = page3.indexOf(QStringLiteral("Clara"));
    const qsizetype anna = page3.indexOf(QStringLiteral("Anna"));
    QVERIFY2(boris >= 0 && boris < clara && clara < anna, qPrintable(page3));
}

void TestReportGeneralStatistic::preparedOnItsThreadThenPreviewed()
{
    TTLXCurrStatisticBox box(NoThread());
    fillTwoTeams(box);
    TPrintReportGeneralStatistic *entry = GetPrintReportGeneralStatistic();
    QStringList events;
    // Called inside PreparePrint, when the form already exists but its data is not yet filled: the
    // moment to set options such as the rank type.
    entry->OnBeginPrepareReport = [&](TPrintReportGeneralStatistic *ASender) {
        events << QStringLiteral("begin");
        QCOMPARE(ASender, entry);
        ASender->ReportGeneralStatistic()->SetRankCalcType(rctValue);
    };
    // The work is done on another thread, but this handler must run on the main one, since it
    // opens the preview.
    entry->OnEndPrepareReport = [&](TPrepareReportThread *ASender) {
        events << QStringLiteral("end");
        QVERIFY(ASender);
        QVERIFY(QThread::currentThread() == qApp->thread());
        entry->ShowPrint();
    };
    entry->PreparePrint(&box);
    // Begin has been reported by the time PreparePrint returns. End cannot have been, because it
    // needs the main event loop, which has not run since.
    QCOMPARE(events, QStringList{QStringLiteral("begin")});
    QVERIFY(entry->Preparing());
    // Runs the event loop until the end arrives, for at most 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 30000);
    QCOMPARE(FHome.Platform.Previews, QStringList{QStringLiteral("ReportGeneralStatistic.fr3")});
    QCOMPARE(FHome.Platform.LastPages.size(), 3);
    QVERIFY(FHome.Platform.Errors.isEmpty());
    // Proves that the rank type set in the begin handler reached the prepared data.
    QCOMPARE(entry->ReportGeneralStatistic()->GeneralDataset().Value(0, QStringLiteral("Rank_Type_Description")),
             QVariant(GetManagerLanguage()->ActiveLang()->RankValueTypeDescription));
    // The prepared report stays: the preview opens again without preparing.
    entry->ShowPrint();
    QCOMPARE(FHome.Platform.Previews.size(), 2);
}

void TestReportGeneralStatistic::missingTemplateIsAPlainMessage()
{
    QVERIFY(QFile::remove(FHome.Path() + QStringLiteral("/Reports/ReportGeneralStatistic.fr3")));
    TTLXCurrStatisticBox box(NoThread());
    TPrintReportGeneralStatistic *entry = GetPrintReportGeneralStatistic();
    int events = 0;
    entry->OnBeginPrepareReport = [&](TPrintReportGeneralStatistic *) { ++events; };
    entry->OnEndPrepareReport = [&](TPrepareReportThread *) { ++events; };
    // The missing file is found before any thread starts. The user gets one message, and neither
    // handler is called, so a caller that disables its button in begin is not left waiting for an
    // end.
    entry->PreparePrint(&box);
    QCOMPARE(FHome.Platform.Messages,
             QStringList{QStringLiteral("Not found report file \"") + FHome.Path()
                         + QStringLiteral("/Reports/ReportGeneralStatistic.fr3\"")});
    // Gives an end that might have been queued the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(events, 0);
    QVERIFY(!entry->Preparing());
}

void TestReportGeneralStatistic::failingPreparationStillEndsAndTheNextWorks()
{
    const QString path = FHome.Path() + QStringLiteral("/Reports/ReportGeneralStatistic.fr3");
    const QByteArray good = ReadAll(path);
    QByteArray bad = good;
    // The template still loads, but an object the form needs is gone, so the failure comes during
    // preparation and not while reading the file. The quotes are part of the search, so only the
    // whole name is replaced.
    bad.replace("\"sphWorkspaceDiagram\"", "\"SomethingElse\"");
    QFile::remove(path);
    WriteBytes(path, bad);

    TTLXCurrStatisticBox box(NoThread());
    fillTwoTeams(box);
    TPrintReportGeneralStatistic *entry = GetPrintReportGeneralStatistic();
    bool enabled = true;
    int ends = 0;
    // The flag stands for a button that is disabled during preparation. End has to come after a
    // failure as well, or it would stay disabled.
    entry->OnBeginPrepareReport = [&](TPrintReportGeneralStatistic *) { enabled = false; };
    entry->OnEndPrepareReport = [&](TPrepareReportThread *) {
        enabled = true;
        ++ends;
        // Called after the failed run too, where it must open no preview.
        entry->ShowPrint();
    };
    entry->PreparePrint(&box);
    QVERIFY(!enabled);
    QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 30000);
    QVERIFY(enabled);
    // Exactly one error, with the full path of the template and the name of the missing object.
    QCOMPARE(FHome.Platform.Errors,
             QStringList{QStringLiteral("Report \"") + path + QStringLiteral("\": object \"sphWorkspaceDiagram\" not found")});
    QVERIFY(FHome.Platform.Previews.isEmpty());

    QFile::remove(path);
    WriteBytes(path, good);
    // The same entry object is used again after the failure. The counts run on: one preview in
    // all, and still only the error of the first run.
    entry->PreparePrint(&box);
    QTRY_COMPARE_WITH_TIMEOUT(ends, 2, 30000);
    QCOMPARE(FHome.Platform.Previews.size(), 1);
    QCOMPARE(FHome.Platform.Errors.size(), 1);
}

void TestReportGeneralStatistic::aNewPreparationReplacesOneUnderWay()
{
    TTLXCurrStatisticBox box(NoThread());
    // 24 players fill the grid completely, which gives each preparation a full amount of work.
    for (int id = 1; id <= 24; ++id)
        AddPlayer(box, id, CtGreen, QStringLiteral("P%1").arg(id), id);
    TPrintReportGeneralStatistic *entry = GetPrintReportGeneralStatistic();
    QList<TPrepareReportThread *> ends;
    // The pointers are kept only to be counted and are not followed later, when the threads may be
    // gone.
    entry->OnEndPrepareReport = [&](TPrepareReportThread *ASender) { ends << ASender; };
    // Each PreparePrint ends the one before, which never reports.
    for (int i = 0; i < 5; ++i)
        entry->PreparePrint(&box);
    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, 30000);
    // Keeps the event loop running a little longer, so that a late end from one of the four
    // replaced preparations would still be counted.
    QTest::qWait(50);
    QCOMPARE(ends.size(), 1);
    QVERIFY(FHome.Platform.Errors.isEmpty());
    // The report left at the end is complete, with nothing missing or doubled by the runs that
    // were cut short.
    QCOMPARE(entry->ReportGeneralStatistic()->Report().PreparedPages().size(), 3);
}

// Runs the tests with an application object, which the handlers called through the main event loop
// depend on.
QTEST_MAIN(TestReportGeneralStatistic)
#include "test_report_general_statistic.moc"
