/*
 * Drives the statistic table widget against a real store and checks what it shows, sorts, selects,
 * prints and exports. Fill() writes finished values into the store; the view copies them on
 * Refresh() or on a tick that follows a notice, and the tests then read cells and rows from the
 * view. The store posts its notices through the event loop, so they arrive only while a test waits
 * or processes events. Exports are checked by reading the written file back, or through
 * TRecordingCalc, which logs the calls made to the office suite. Dialog answers and the calc
 * factory are global and are cleared after each test.
 */
#include "game/widgets/control_statistic_box.h"

#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/widgets/form_utils.h"
#include "foundation/widgets/modal_answer.h"
#include "game/office_calc.h"
#include "xlsx_reader.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Without the calculation thread the values from Fill stay as written. A pass would work out
// scores and places anew from the counters and spoil the expected texts.
TStatisticCalcSettings NoThread()
{
    TStatisticCalcSettings s;
    s.StartCalcThread = false;
    return s;
}

// One row of Fill. Place, Score and Accuracy are given directly instead of being derived from
// counters, so they need not agree with each other.
struct TPlayer
{
    int ID;
    int Command;
    QString Name;
    int Place;
    int Score;
    int Accuracy;
    int Clips;
};

// Three players take part; player 9 has values but does not.
void Fill(TTLXStatisticBox &AStore)
{
    // The places run against the ids, 7 before 5 before 6, so a table left in id order is told
    // apart from a sorted one. Player 6 covers the empty name, team 0 and accuracy 0.
    const QList<TPlayer> players = {{5, 1, "Alice", 2, 40, 45, 3},
                                    {6, 0, "", 3, 10, 0, 1},
                                    {7, 3, "Carol", 1, 70, 100, 2},
                                    {9, 2, "Dave", 0, 5, 50, 9}};
    for (const TPlayer &p : players) {
        // Player 9 gets values but is not added. Its row must stay hidden on screen and still turn
        // up in exports.
        if (p.ID != 9)
            AStore.AddPlayerToStatistic(p.ID);
        // Taken per player, after the add, and held for the whole set of values.
        TStatisticPlayersLocker lock(AStore);
        TTLXPlayerStatisticParamList &l = AStore.GetPlayerStatisticParamList(p.ID);
        l.GetPlayerStatisticParam(pspCommand).SetAsCommandType(TTLXCommandType(p.Command));
        l.GetPlayerStatisticParam(pspPlayerName).SetAsString(p.Name);
        l.GetPlayerStatisticParam(pspPlace).SetAsInteger(p.Place);
        l.GetPlayerStatisticParam(pspScore).SetAsInteger(p.Score);
        l.GetPlayerStatisticParam(pspAccuracy).SetAsInteger(p.Accuracy);
        l.GetPlayerStatisticParam(pspOstatokOboim).SetAsInteger(p.Clips);
        l.GetPlayerStatisticParam(pspFragov).SetAsInteger(p.ID * 10);
    }
}

// Keeps the row order of the view, so comparing the result checks the sorting and the visibility
// at once.
QList<int> ShownPlayers(const TTLXStatisticBoxView &AView)
{
    QList<int> shown;
    for (int id : AView.RowPlayers())
        if (AView.RowShown(id))
            shown << id;
    return shown;
}

// Answers the next message dialog with OK and keeps its text.
std::shared_ptr<QString> AnswerMessage()
{
    // The text is shared because the callback runs later, when the dialog opens and this function
    // has long returned. Call it before the action under test: a modal dialog would otherwise wait
    // with nobody to answer it.
    auto text = std::make_shared<QString>();
    AnswerNextWindow(QStringLiteral("MessageDlgEx"), [text](QWidget *w) {
        if (auto *m = w->findChild<QLabel *>(QStringLiteral("Message")))
            *text = m->text();
        // The first visible button is clicked, after the text was taken. It returns at once, since
        // the click may close the dialog the list of buttons belongs to.
        for (auto *b : w->findChildren<QAbstractButton *>())
            if (b->isVisible()) {
                b->click();
                return;
            }
    });
    return text;
}

// The office suite as the export drives it, one line per call.
class TRecordingCalc : public IOOCalc, IOOCalcSheets, IOOCalcSheet, IOOCalcCell
{
public:
    // The log is kept by reference and must outlive the object, because the destructor writes to
    // it too. With the default of -1 cells are never refused; with 3 the fourth one throws.
    explicit TRecordingCalc(QStringList &ALog, bool AConnects, int AFailAfterCells = -1)
        : FLog(ALog), FConnects(AConnects), FFailAfterCells(AFailAfterCells)
    {
        FLog << "Create";
    }
    ~TRecordingCalc() override { FLog << "Destroy"; }

    // A refused connection raises no error here; the caller learns of it by asking Connect()
    // afterwards.
    void SetConnect(bool AValue) override
    {
        FLog << QStringLiteral("Connect %1").arg(AValue);
        FConnected = AValue && FConnects;
    }
    bool Connect() const override { return FConnected; }
    QString ConnectError() const override { return FConnected ? QString() : QStringLiteral("nobody on the pipe"); }
    void OpenDocument(const QString &AFileName, TOOOpenModeSet AOpenMode, TOOMacroMode AMacroMode) override
    {
        FLog << QStringLiteral("OpenDocument '%1' template=%2 hidden=%3 readonly=%4 macro=%5")
                    .arg(AFileName)
                    .arg(AOpenMode.Contains(oomAsTemplate))
                    .arg(AOpenMode.Contains(oomHidden))
                    .arg(AOpenMode.Contains(oomReadOnly))
                    .arg(int(AMacroMode));
    }
    // One object plays document, sheets, sheet and cell, so the calls of the different levels land
    // in one log in the order they were made.
    IOOCalcSheets &Sheets() override { return *this; }
    void SetActiveByIndex(int AIndex) override { FLog << QStringLiteral("ActiveByIndex %1").arg(AIndex); }
    IOOCalcSheet &GetSheet(int AIndex) override
    {
        FLog << QStringLiteral("GetSheet %1").arg(AIndex);
        return *this;
    }
    void SetName(const QString &AName) override { FLog << "Name " + AName; }
    // Returns the object itself and remembers the position, so the text must be set before the
    // next cell is asked for.
    IOOCalcCell &GetCell(int AColumn, int ARow) override
    {
        // The count rises only when a limit is set. With a limit of 3 the values 0, 1 and 2 pass,
        // and the fourth call finds 3 and throws.
        if (FFailAfterCells >= 0 && FCells++ >= FFailAfterCells)
            throw Exception("the document went away");
        FCell = QStringLiteral("%1,%2").arg(AColumn).arg(ARow);
        return *this;
    }
    void SetAsText(const QString &AText) override { FLog << FCell + " " + AText; }
    // The block is logged as its cells, in the order the export fills them.
    void SetTexts(int AColumn, int ARow, const QList<QStringList> &ARows) override
    {
        // Goes through GetCell so that block writes meet the same failure limit as single cells.
        for (int r = 0; r < ARows.size(); ++r)
            for (int c = 0; c < ARows[r].size(); ++c)
                GetCell(AColumn + c, ARow + r).SetAsText(ARows[r][c]);
    }
    void SetRowBold(int ARow, int AColumns) override { FLog << QStringLiteral("Bold row %1 x%2").arg(ARow).arg(AColumns); }

private:
    QStringList &FLog;
    bool FConnects;
    bool FConnected = false;
    int FFailAfterCells;
    int FCells = 0;
    QString FCell;
};

} // namespace

// The tests share no store or view. What they do share is global state: the calc factory, pending
// dialog answers, the language manager and the program folder.
class TestControlStatisticBox : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void builtInCaptionsAndColumns();
    void languageCaptions();
    void cellTexts_data();
    void cellTexts();
    void followsQueuedRequestsOfTheStore();
    void gathersNoticesIntoOneRefresh();
    void explicitRefreshIsImmediate();
    void sortsByPlace();
    void teamDisc_data();
    void teamDisc();
    void hiddenColumnsLeaveHeaderAndData();
    void selectedPlayersAreShownOnes();
    void printNeedsShownSelectedRow();
    void rightClickKeepsSelection();
    void columnsFitCaptionsAndCells();
    void excelExportReadBack();
    void excelExportFailureIsTold();
    void excelExportChoosesAndOpensFile();
    void openOfficeNotFound();
    void openOfficeNotConnected();
    void openOfficeExportRecorded();
    void openOfficeErrorIsTold();
};

// Runs after each test, failed ones included. A factory left behind would hold a reference to the
// log of a finished test, and an unused answer could click away a dialog of the next one.
void TestControlStatisticBox::cleanup()
{
    CancelPendingAnswers();
    SetOOCalcFactory(nullptr);
}

void TestControlStatisticBox::builtInCaptionsAndColumns()
{
    // The captions are compared on a bare settings object, before a view or a language file is
    // involved.
    const TTreeStatisticSettings s;
    QCOMPARE(s.FColPlace, QString::fromUtf8("№"));
    QCOMPARE(s.FColID, QString("ID"));
    QCOMPARE(s.FColCommandID, QString::fromUtf8("Команда"));
    QCOMPARE(s.FColPopadanijInDravik, QString::fromUtf8("Попадания в Дравик"));
    QCOMPARE(s.FColScore, QString::fromUtf8("Очки"));
    QCOMPARE(s.FColEffect, QString::fromUtf8("Эффект."));

    TTLXCurrStatisticBox store(NoThread());
    auto *view = TCustomControlTable::Create<TTLXStatisticBoxView>(store);
    // Owns the view from here on, so that the test can destroy it at a chosen moment below.
    std::unique_ptr<TTLXStatisticBoxView> owner(view);
    QCOMPARE(view->TreeList()->Header()->ColumnCount(), 19);
    // The column named ColState is the one showing the score, and it is also the default sort
    // column.
    QCOMPARE(view->Column(ColState)->Text(), QString::fromUtf8("Очки"));
    QCOMPARE(view->ColDefaultSortIndex(), int(ColState));
    QVERIFY(!view->Column(ColEffect)->Visible());
    QVERIFY(view->Column(ColFragov)->Visible());
    QCOMPARE(view->Column(ColPlayerName)->Alignment(), Qt::AlignLeft);
    QCOMPARE(view->Column(ColID)->Alignment(), Qt::AlignHCenter);
    // Creating the view registers it with the store, with no further call needed.
    QCOMPARE(store.View(), static_cast<IStatisticBoxView *>(view));
    // There is one row per possible player from the start. Taking part only switches a row's
    // visibility, so nothing is shown yet.
    QCOMPARE(view->TreeList()->RootNodeCount(), 127);
    QVERIFY(ShownPlayers(*view).isEmpty());
    // The view has to take itself out of the store when it goes; otherwise later notices would go
    // to a dead object.
    owner.reset();
    QVERIFY(store.View() == nullptr);
}

void TestControlStatisticBox::languageCaptions()
{
    // A temporary program folder with a single language file keeps the test independent of what is
    // installed.
    QTemporaryDir home;
    QDir(home.path()).mkpath("Languages");
    QVERIFY(QFile::copy(TLX_SOURCE_DIR "/resources/Languages/lg_eng.ini", home.filePath("Languages/lg_eng.ini")));
    const QString oldHome = GetExeDir();
    SetExeDir(home.path());
    // Drops the manager that may exist already, so the next request creates one after the folder
    // was switched.
    FreeManagerLanguage();
    GetManagerLanguage()->SetActiveLang(2);

    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    // The captions are built in until this call replaces them with those of the active language.
    view->TranslateLang();
    QCOMPARE(view->Column(ColPlace)->Text(), QString::fromUtf8("№"));
    QCOMPARE(view->Column(ColCommandID)->Text(), QString("Team"));
    QCOMPARE(view->Column(ColPlayerName)->Text(), QString("Player name"));
    QCOMPARE(view->Column(ColState)->Text(), QString("Score"));
    QCOMPARE(view->Column(ColAccuracy)->Text(), QString("Accuracy"));
    QCOMPARE(view->PrintIndividualStatisticAction()->text(), QString("Print individual statistics"));
    QCOMPARE(view->SelectAllAction()->text(), QString("Select all"));

    // The view goes before the manager it took its texts from. Then the old folder comes back, as
    // it is a global setting the later tests use too.
    view.reset();
    FreeManagerLanguage();
    SetExeDir(oldHome);
}

void TestControlStatisticBox::cellTexts_data()
{
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("accuracy 45") << 5 << int(ColAccuracy) << "45%";
    QTest::newRow("accuracy 0") << 6 << int(ColAccuracy) << "0%";
    // An empty name is shown as a dash, not as a blank cell.
    QTest::newRow("empty name") << 6 << int(ColPlayerName) << "-";
    QTest::newRow("name") << 7 << int(ColPlayerName) << "Carol";
    // On screen a team is its number, 0 included; the exports write the colour instead.
    QTest::newRow("team 0") << 6 << int(ColCommandID) << "0";
    QTest::newRow("team 3") << 7 << int(ColCommandID) << "3";
    QTest::newRow("score") << 7 << int(ColState) << "70";
    QTest::newRow("place") << 5 << int(ColPlace) << "2";
    QTest::newRow("id") << 5 << int(ColID) << "5";
    // Fill sets no efficiency, so this is how an unset percentage looks.
    QTest::newRow("efficiency") << 5 << int(ColEffect) << "0%";
    QTest::newRow("remaining clips") << 7 << int(ColOstatokOboim) << "2";
}

void TestControlStatisticBox::cellTexts()
{
    QFETCH(int, player);
    QFETCH(int, column);
    QFETCH(QString, text);
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    Fill(store);
    view->Refresh();
    // The text is checked twice, from the view by player id and below from the tree by node, so
    // the two ways must agree.
    QCOMPARE(view->CellText(player, TStatisticColumnType(column)), text);
    // A node's data is the player id. After sorting, the position of a row no longer tells the
    // player, hence the search.
    PVirtualNode node = view->TreeList()->GetFirst();
    while (node && *view->TreeList()->GetNodeData<int>(node) != player)
        node = view->TreeList()->GetNext(node);
    QCOMPARE(view->TreeList()->Text(node, column), text);
}

void TestControlStatisticBox::followsQueuedRequestsOfTheStore()
{
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    // The store only queues a request here, which makes the row appear once events are processed.
    store.AddPlayerToStatistic(12);
    // Not before the event loop runs.
    QVERIFY(!view->RowShown(12));
    QTRY_VERIFY(view->RowShown(12));
    store.RemovePlayerFromStatistic(12);
    QTRY_VERIFY(!view->RowShown(12));
    // The view's own reads ask for nothing.
    view->Refresh();
    // The wait runs the event loop for 50 ms and gives false when the row stays hidden. Had the
    // refresh set off a request that brought the row back, it would show in that time.
    QVERIFY(!QTest::qWaitFor([&] { return view->RowShown(12); }, 50));
}

void TestControlStatisticBox::gathersNoticesIntoOneRefresh()
{
    TTLXCurrStatisticBox store(NoThread());
    // No timer: the refresh comes when the test ticks.
    std::unique_ptr<TTLXStatisticBoxView> view(
        TCustomControlTable::Create<TTLXStatisticBoxView>(store, nullptr, TStatisticViewTimings{0}));
    // The default period is 100 ms. With 0 no timer runs, and the test decides through RefreshTick
    // when a refresh happens.
    QCOMPARE(TStatisticViewTimings().RefreshMs, 100);
    QCOMPARE(view->Timings().RefreshMs, 0);
    Fill(store);
    // Twenty-two notices, one of them asking for a sort, must end in a single pending refresh.
    for (int i = 0; i < 20; ++i)
        view->StatisticChanged();
    view->StatisticUpdateSort();
    view->StatisticChanged();
    // Nothing is read until the refresh.
    QVERIFY(view->RefreshPending());
    // A notice only marks the view as out of date; rows and texts are still those from before
    // Fill.
    QVERIFY(ShownPlayers(*view).isEmpty());
    QCOMPARE(view->CellText(7, ColPlayerName), QString("-"));
    // Written after the notices, before the refresh: shown too.
    {
        TStatisticPlayersLocker lock(store);
        store.GetPlayerStatisticParam(7, pspScore).SetAsInteger(71);
    }
    view->RefreshTick();
    QVERIFY(!view->RefreshPending());
    // The re-sort folded into the same refresh.
    QCOMPARE(ShownPlayers(*view), QList<int>({7, 5, 6}));
    QCOMPARE(view->CellText(7, ColPlayerName), QString("Carol"));
    QCOMPARE(view->CellText(7, ColState), QString("71"));

    // One read for all of them: without a new notice the next tick reads
    // nothing (the store's own notice of this write is still queued).
    {
        // These writes change score and order without a notice reaching the view, because no
        // events are processed before the tick.
        TStatisticPlayersLocker lock(store);
        store.GetPlayerStatisticParam(7, pspScore).SetAsInteger(72);
        store.GetPlayerStatisticParam(6, pspPlace).SetAsInteger(1);
        store.GetPlayerStatisticParam(7, pspPlace).SetAsInteger(3);
    }
    // With nothing pending a tick is a no-op, so the old 71 staying visible proves that the store
    // was not read.
    view->RefreshTick();
    QCOMPARE(view->CellText(7, ColState), QString("71"));

    // A notice after the refresh brings another; a change notice alone
    // keeps the order.
    view->StatisticChanged();
    QVERIFY(view->RefreshPending());
    view->RefreshTick();
    QCOMPARE(view->CellText(7, ColState), QString("72"));
    // The places are now 6, 5, 7, but a plain change notice updates the texts without moving rows
    // under the user.
    QCOMPARE(ShownPlayers(*view), QList<int>({7, 5, 6}));
    view->StatisticUpdateSort();
    view->RefreshTick();
    // A sort notice is what applies the new places: 6 at 1, 5 at 2 and 7 at 3.
    QCOMPARE(ShownPlayers(*view), QList<int>({6, 5, 7}));
    QVERIFY(!view->RefreshPending());

    // The store's own notices reach the view and wait for the tick.
    store.RemovePlayerFromStatistic(5);
    // Waiting here also delivers the store's earlier queued notices. The row stays until the tick,
    // as the next check shows.
    QTRY_VERIFY(view->RefreshPending());
    QVERIFY(view->RowShown(5));
    view->RefreshTick();
    QCOMPARE(ShownPlayers(*view), QList<int>({6, 7}));
}

void TestControlStatisticBox::explicitRefreshIsImmediate()
{
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(
        TCustomControlTable::Create<TTLXStatisticBoxView>(store, nullptr, TStatisticViewTimings{0}));
    Fill(store);
    view->StatisticChanged();
    // Does at once what the pending notice asked for, and clears it so that the same work is not
    // repeated.
    view->Refresh();
    // Read and sorted now; the notice's refresh is no longer due.
    QCOMPARE(ShownPlayers(*view), QList<int>({7, 5, 6}));
    QCOMPARE(view->CellText(5, ColAccuracy), QString("45%"));
    QVERIFY(!view->RefreshPending());

    // With the period of the program the notices' refresh comes by itself.
    std::unique_ptr<TTLXStatisticBoxView> timed(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    {
        TStatisticPlayersLocker lock(store);
        store.GetPlayerStatisticParam(5, pspAccuracy).SetAsInteger(46);
    }
    timed->StatisticChanged();
    QVERIFY(timed->RefreshPending());
    // No events ran since the notice, so the text is still the 45% the view read when it was
    // created.
    QCOMPARE(timed->CellText(5, ColAccuracy), QString("45%"));
    // The refresh is due after 100 ms; the long limit only allows for a slow machine and costs
    // nothing when it comes in time.
    QTRY_COMPARE_WITH_TIMEOUT(timed->CellText(5, ColAccuracy), QString("46%"), 10000);
    QVERIFY(!timed->RefreshPending());
}

void TestControlStatisticBox::sortsByPlace()
{
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    Fill(store);
    // Asks through the store rather than the view, so this covers the queued way to a sorted
    // table.
    store.RequestUpdateSort();
    QTRY_COMPARE(ShownPlayers(*view), QList<int>({7, 5, 6}));
    QVERIFY(!view->RowShown(9));
    {
        TStatisticPlayersLocker lock(store);
        store.GetPlayerStatisticParam(6, pspPlace).SetAsInteger(1);
        store.GetPlayerStatisticParam(7, pspPlace).SetAsInteger(3);
    }
    // An explicit refresh sorts as well, unlike a plain change notice, so the swapped places show
    // without a sort request.
    view->Refresh();
    QCOMPARE(ShownPlayers(*view), QList<int>({6, 5, 7}));
}

void TestControlStatisticBox::teamDisc_data()
{
    QTest::addColumn<int>("player");
    QTest::addColumn<QColor>("colour");
    // Player 6 has team 0, which is drawn in black; the other two rows take their colour from the
    // same function as the program.
    QTest::newRow("no team: black") << 6 << QColor(Qt::black);
    QTest::newRow("red") << 5 << ColorFromTColor(CommandTypeToColor(CtRed));
    QTest::newRow("yellow") << 7 << ColorFromTColor(CommandTypeToColor(CtYellow));
}

void TestControlStatisticBox::teamDisc()
{
    QFETCH(int, player);
    QFETCH(QColor, colour);
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    Fill(store);
    view->Refresh();
    // Wide enough for the team column to be in sight; a cell outside the viewport could not be
    // checked in the picture.
    view->resize(1200, 300);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    TTLXVirtualStringTree *tree = view->TreeList();
    PVirtualNode node = tree->GetFirst();
    // Looks the row up by player id, since the rows are sorted by place.
    while (node && *tree->GetNodeData<int>(node) != player)
        node = tree->GetNext(node);
    const QRect cell = tree->GetDisplayRect(node, ColCommandID);
    QVERIFY(!cell.isEmpty());
    const QImage image = tree->viewport()->grab().toImage();
    // Beside the digit, inside the 14-pixel disc.
    const QPoint probe(cell.center().x() - 4, cell.center().y() + 1);
    // The grabbed picture is in device pixels, while the probe is in widget coordinates. At a
    // ratio of 2 the point 40,10 is found at 80,20.
    QCOMPARE(image.pixelColor(probe * image.devicePixelRatio()).rgb(), colour.rgb());
}

void TestControlStatisticBox::hiddenColumnsLeaveHeaderAndData()
{
    TTLXAllStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    Fill(store);
    view->ShowingColumns({ColOstatokOboim, ColOstatokPatronov, ColOstatokGizney}, false);
    QVERIFY(!view->Column(ColOstatokPatronov)->Visible());
    const TStatisticExportTable t = view->ExportTable();
    // 19 columns less the efficiency column, hidden from the start, and the three hidden here
    // leave 15.
    QCOMPARE(t.Captions.size(), 15);
    QVERIFY(!t.Captions.contains(QString::fromUtf8("Ост. обоим")));
    QVERIFY(!t.Captions.contains(QString::fromUtf8("Ост. жизней")));
    // The columns after a hidden one move up: hits take index 7, which the remaining clips get
    // back when shown again below.
    QCOMPARE(t.Captions[7], QString::fromUtf8("Попаданий"));
    // Hiding works on columns only. The export has all 127 rows, including those not shown on
    // screen.
    QCOMPARE(t.Rows.size(), 127);
    for (const QStringList &row : t.Rows)
        QCOMPARE(row.size(), 15);
    view->ShowingColumns({ColOstatokOboim}, true);
    QCOMPARE(view->ExportTable().Captions[7], QString::fromUtf8("Ост. обоим"));
}

void TestControlStatisticBox::selectedPlayersAreShownOnes()
{
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    Fill(store);
    view->Refresh();
    view->SelectAllAction()->trigger();
    TIntegerList list;
    // Planted to show that the list is cleared before it is filled; 99 must not survive.
    list.Add(99);
    view->GetPlayerSelected(list);
    // Select all passes over hidden rows, and the ids come in row order, not by number.
    QCOMPARE(list.Items(), QList<int>({7, 5, 6}));
}

void TestControlStatisticBox::printNeedsShownSelectedRow()
{
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    int prints = 0;
    QObject *sender = nullptr;
    view->OnPrintIndividualStatistic = [&](QObject *ASender) {
        ++prints;
        sender = ASender;
    };
    // Two actions with a separator between them.
    QCOMPARE(view->PopupMenu()->actions().size(), 3);
    QVERIFY(view->PopupMenu()->actions()[1]->isSeparator());
    // Nobody takes part yet, so selecting everything selects no shown row and printing must do
    // nothing.
    view->SelectAllAction()->trigger();
    view->PrintIndividualStatisticAction()->trigger();
    QCOMPARE(prints, 0); // no row shown
    Fill(store);
    view->Refresh();
    // Leaves shown rows but no selection, the second case in which printing must not call the
    // handler.
    view->TreeList()->clearSelection();
    view->PrintIndividualStatisticAction()->trigger();
    QCOMPARE(prints, 0); // none selected
    view->SelectAllAction()->trigger();
    view->PrintIndividualStatisticAction()->trigger();
    QCOMPARE(prints, 1);
    // The handler receives the view as its sender, not the menu action that was triggered.
    QCOMPARE(sender, static_cast<QObject *>(view.get()));
}

void TestControlStatisticBox::rightClickKeepsSelection()
{
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    Fill(store);
    view->Refresh();
    view->resize(1200, 300);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    TTLXVirtualStringTree *tree = view->TreeList();
    PVirtualNode first = tree->GetFirst();
    // Rows at place 0 sort ahead of the placed players and are hidden here, so the first node is
    // not the first one on screen. The node after the one found is the next shown player.
    while (first && !view->RowShown(*tree->GetNodeData<int>(first)))
        first = tree->GetNext(first);
    PVirtualNode second = tree->GetNext(first);
    const QPoint at = tree->GetDisplayRect(second, ColID).center();
    // Selects the first row, so that the right click below lands on a row outside the selection.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->GetDisplayRect(first, ColID).center());
    QVERIFY(tree->Selected(first));
    // Press and release are sent apart, as either of them could move the selection.
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
    QVERIFY(tree->Selected(first));
    QVERIFY(!tree->Selected(second));
    // The menu opens over the selection as it is.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    // The menu request is sent by hand, since the simulated click is not relied on to raise one.
    QApplication::sendEvent(tree->viewport(), &menu);
    QTRY_VERIFY(view->PopupMenu()->isVisible());
    QVERIFY(tree->Selected(first));
    // An open popup would catch the input of the tests that follow.
    view->PopupMenu()->close();
}

void TestControlStatisticBox::columnsFitCaptionsAndCells()
{
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    Fill(store);
    {
        TStatisticPlayersLocker lock(store);
        // Longer than its caption, so this column's width must come from the cell.
        store.GetPlayerStatisticParam(5, pspPlayerName).SetAsString("A very long player name indeed");
    }
    view->Refresh();
    const int headerBefore = view->TreeList()->Header()->Height();
    view->CalcResizeColumns();
    // Caption and cells may have different fonts, so each width is measured with its own.
    const QFontMetrics header(view->TreeList()->Header()->font());
    const QFontMetrics cells(view->TreeList()->font());
    // "Попадания в Дравик" wraps into two lines; its column is as wide as
    // the wider line plus 14.
    const QStringList lines = WrapStatisticCaption(QString::fromUtf8("Попадания в Дравик"), header);
    QCOMPARE(lines, QStringList({QString::fromUtf8("Попадания"), QString::fromUtf8("в Дравик")}));
    QCOMPARE(view->Column(ColPopadanijInDravik)->Width(),
             std::max(header.horizontalAdvance(lines[0]), header.horizontalAdvance(lines[1])) + 14);
    // Cells get 15 pixels of margin, captions 14 as above; the wider of the two needs decides.
    QCOMPARE(view->Column(ColPlayerName)->Width(), cells.horizontalAdvance("A very long player name indeed") + 15);
    QVERIFY(view->TreeList()->Header()->Height() >= headerBefore);
    // The header must grow to hold both lines of the wrapped caption plus 5 pixels.
    QVERIFY(view->TreeList()->Header()->Height() >= 2 * header.lineSpacing() + 5);
    // A caption without a space has no place to break and stays one line.
    QCOMPARE(WrapStatisticCaption("ID", header), QStringList({"ID"}));
}

void TestControlStatisticBox::excelExportReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stat.xlsx");
    TTLXAllStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    Fill(store);
    view->Refresh();
    view->ShowingColumns({ColOstatokOboim, ColOstatokPatronov, ColOstatokGizney}, false);
    // The widths are picked for the conversion: 120 divides evenly by 6, while 125 and 65 leave a
    // remainder of 5 that must be dropped.
    view->Column(ColID)->SetWidth(120);
    view->Column(ColPlayerName)->SetWidth(125);
    view->Column(ColTotal_Shots)->SetWidth(65);
    // Slashes are not allowed in sheet names, so the title's date is expected with dashes in the
    // file.
    QVERIFY(view->ExportToExcelFile("Statistic 12/19/25", path));

    const TXlsxSheet s = ReadXlsxSheet(path);
    QVERIFY(s.Ok);
    QCOMPARE(s.Name, QString("Statistic 12-19-25"));
    // Pixels div 6, as the library stores character widths.
    QCOMPARE(s.ColumnWidths.value(1), 20.7109375); // 120 / 6
    QCOMPARE(s.ColumnWidths.value(3), 20.7109375); // 125 / 6
    // The hits column moved up into the place of the first hidden one.
    QCOMPARE(s.ColumnWidths.value(7), 10.7109375); // 65 / 6
    // Only the caption row is bold; the first data row is checked as the counterexample.
    QVERIFY(s.BoldRows.contains(0));
    QVERIFY(s.BoldCells.contains({0, 0}));
    QVERIFY(!s.BoldCells.contains({1, 0}));
    const QStringList header = s.Row(0);
    QCOMPARE(header.size(), 15);
    QCOMPARE(header[0], QString::fromUtf8("№"));
    QCOMPARE(header[6], QString::fromUtf8("Выстрелов"));
    QCOMPARE(header[7], QString::fromUtf8("Попаданий"));
    QVERIFY(!header.contains(QString::fromUtf8("Ост. обоим")));
    QVERIFY(!header.contains(QString::fromUtf8("Эффект.")));
    // Every row, shown or hidden, in row order: the three players by place,
    // then the others, among them player 9, who does not take part.
    QCOMPARE(s.RowCount(), 128);
    QStringList ids;
    for (int r = 1; r <= 4; ++r)
        ids << s.Text(r, 1);
    // Player 1 does not take part and has place 0, which sorts ahead of place 1, so its row comes
    // first.
    QCOMPARE(ids.mid(0, 1), QStringList({"1"}));
    int row9 = -1, row5 = -1, row6 = -1, row7 = -1;
    // The rows are found by id, because their position depends on the places. Row 0 holds captions
    // and is skipped.
    for (int r = 1; r < s.RowCount(); ++r) {
        const QString id = s.Text(r, 1);
        if (id == "9") row9 = r;
        if (id == "5") row5 = r;
        if (id == "6") row6 = r;
        if (id == "7") row7 = r;
    }
    QVERIFY(row9 > 0);
    QCOMPARE(s.Text(row9, 3), QString("Dave"));
    // In the file the team is written as its colour word, where the screen shows a number. Team 0
    // has no colour and stays "0".
    QCOMPARE(s.Text(row9, 2), QString("Blue"));
    QCOMPARE(s.Text(row5, 2), QString("Red"));
    QCOMPARE(s.Text(row7, 2), QString("Yellow"));
    QCOMPARE(s.Text(row6, 2), QString("0"));
    QCOMPARE(s.Text(row6, 3), QString("-"));
    // Percentages are written as text with their sign, just as the table shows them.
    QCOMPARE(s.Text(row5, 8), QString("45%"));
    QVERIFY(s.SheetXml.contains("<cols>"));
}

void TestControlStatisticBox::excelExportFailureIsTold()
{
    QTemporaryDir dir;
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    // Set up before the export, because the failure dialog opens inside that call.
    const auto message = AnswerMessage();
    // The folder "missing" does not exist, so the file cannot be created there.
    const QString path = dir.filePath("missing/stat.xlsx");
    QVERIFY(!view->ExportToExcelFile("Statistic", path));
    QVERIFY2(message->startsWith(QString::fromUtf8("Не удалось записать файл \"") + path + "\": "),
             qPrintable(*message));
    // A failed export leaves nothing behind, neither the folder nor a partial or temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // Painting and the cursor must also be restored when the export fails; otherwise the window
    // would stay frozen.
    QVERIFY(view->updatesEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestControlStatisticBox::excelExportChoosesAndOpensFile()
{
    QVERIFY(IsExcelInstalled());
    QTemporaryDir dir;
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    QString suggested;
    QList<QUrl> opened;
    // Stands in for the file dialog and keeps the suggested name, in which the slashes have to be
    // replaced, since they would read as folders.
    view->OnChooseExportFile = [&](const QString &ASuggested) {
        suggested = ASuggested;
        return dir.filePath("chosen.xlsx");
    };
    // Stands in for the desktop opening the file; returning true means that a program took it.
    view->OnOpenExportedFile = [&](const QUrl &AUrl) {
        opened << AUrl;
        return true;
    };
    QVERIFY(view->ExportToExcel("Game 12/19/25"));
    QVERIFY2(suggested.endsWith("/Game 12-19-25.xlsx"), qPrintable(suggested));
    QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(dir.filePath("chosen.xlsx"))}));
    QVERIFY(QFile::exists(dir.filePath("chosen.xlsx")));

    // No program to open it: the path is shown.
    view->OnOpenExportedFile = [](const QUrl &) { return false; };
    const auto message = AnswerMessage();
    // The export counts as successful although nothing opened the file, because the file itself
    // was written. It replaces the one from the first export.
    QVERIFY(view->ExportToExcel("Game"));
    QCOMPARE(*message, QString::fromUtf8("Файл сохранён: ") + dir.filePath("chosen.xlsx"));

    // A name without ending gets ".xlsx".
    view->OnOpenExportedFile = [](const QUrl &) { return true; };
    view->OnChooseExportFile = [&](const QString &) { return dir.filePath("plain"); };
    // The ending is added to the name the user chose, not just to the suggested one.
    QVERIFY(view->ExportToExcel("Game"));
    QVERIFY(QFile::exists(dir.filePath("plain.xlsx")));

    // Cancelled: nothing.
    view->OnChooseExportFile = [](const QString &) { return QString(); };
    // An empty name means the dialog was cancelled; the result is false and no message is
    // expected.
    QVERIFY(!view->ExportToExcel("Game"));
}

void TestControlStatisticBox::openOfficeNotFound()
{
    // Needs a machine on which no office suite is found, since no factory is set in this test.
    QVERIFY(!IsOpenOfficeInstalled());
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    const auto message = AnswerMessage();
    QVERIFY(!view->ExportToOpenOffice("Statistic"));
    QCOMPARE(*message, QString::fromUtf8("Не установлен LibreOffice Calc (пакет libreoffice-calc)"));
}

void TestControlStatisticBox::openOfficeNotConnected()
{
    QStringList log;
    // The factory refers to the local log, so cleanup() must remove it before another test
    // exports.
    SetOOCalcFactory([&log] { return std::make_unique<TRecordingCalc>(log, false); });
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    const auto message = AnswerMessage();
    QVERIFY(!view->ExportToOpenOffice("Statistic"));
    QCOMPARE(*message, QString::fromUtf8("LibreOffice не запустился (подробности в журнале программы)"));
    // After the failed connection no document is opened, and the object is still released.
    QCOMPARE(log, QStringList({"Create", "Connect 1", "Destroy"}));
}

void TestControlStatisticBox::openOfficeExportRecorded()
{
    QStringList log;
    SetOOCalcFactory([&log] { return std::make_unique<TRecordingCalc>(log, true); });
    // A factory alone counts as an installed suite, so the test runs without a real one.
    QVERIFY(IsOpenOfficeInstalled());
    TTLXAllStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    Fill(store);
    view->Refresh();
    view->ShowingColumns({ColOstatokOboim, ColOstatokPatronov, ColOstatokGizney}, false);
    QVERIFY(view->ExportToOpenOffice("Statistic 12/19/25"));

    // An empty file name opened as a template gives a new, unsaved document. It is not hidden, so
    // the user sees it; the slashes in the sheet name became dashes.
    QCOMPARE(log.mid(0, 6), QStringList({"Create", "Connect 1",
                                         "OpenDocument '' template=1 hidden=0 readonly=0 macro=0",
                                         "ActiveByIndex 0", "GetSheet 0", "Name Statistic 12-19-25"}));
    // The log has 6 opening lines, then 15 captions, then 15 cells per row. Entry 6 + c is
    // therefore caption c, and entry 6 + 15 + r * 15 + c is column c of data row r.
    QCOMPARE(log[6], QString::fromUtf8("0,0 №"));
    QCOMPARE(log[7], QString("1,0 ID"));
    QCOMPARE(log[6 + 7], QString::fromUtf8("7,0 Попаданий"));
    // Rows in view order: the 124 rows of place 0 (hidden ones among them)
    // first, then Carol of the yellow team, first place.
    QCOMPARE(log[6 + 15], QString("0,1 0"));
    QCOMPARE(log[6 + 15 + 1], QString("1,1 1"));
    // Skipping 124 rows of 15 cells leads to entry 1882, the id in sheet row 125, because row 0 of
    // the sheet holds the captions.
    QCOMPARE(log[6 + 15 + 124 * 15 + 1], QString("1,125 7"));
    QCOMPARE(log[6 + 15 + 124 * 15 + 2], QString("2,125 Yellow"));
    QCOMPARE(log[6 + 15 + 124 * 15 + 3], QString("3,125 Carol"));
    // 15 captions and 127 rows of 15 cells, the captions in bold, then the
    // object goes.
    QCOMPARE(log.size(), 6 + 15 + 127 * 15 + 2);
    QCOMPARE(log.mid(log.size() - 2), QStringList({"Bold row 0 x15", "Destroy"}));
    // Player 9 does not take part, and is written all the same.
    QVERIFY(log.contains("3,6 Dave")); // after players 1, 2, 3, 4 and 8
}

void TestControlStatisticBox::openOfficeErrorIsTold()
{
    QStringList log;
    // Connects, then fails at the fourth cell, in the middle of the captions and after the
    // document was opened.
    SetOOCalcFactory([&log] { return std::make_unique<TRecordingCalc>(log, true, 3); });
    TTLXCurrStatisticBox store(NoThread());
    std::unique_ptr<TTLXStatisticBoxView> view(TCustomControlTable::Create<TTLXStatisticBoxView>(store));
    const auto message = AnswerMessage();
    QVERIFY(!view->ExportToOpenOffice("Statistic"));
    QCOMPARE(*message, QString::fromUtf8("LibreOffice не открыл документ (подробности в журнале программы)"));
    // The exception must not leak the office object: it is destroyed before the export returns.
    QCOMPARE(log.last(), QString("Destroy"));
    QVERIFY(view->updatesEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Widgets need a full application object, not just an event loop.
QTEST_MAIN(TestControlStatisticBox)
#include "test_control_statistic_box.moc"
