/*
 * Tests TCustomControlTable through a small derived table that supplies columns, texts, sorting
 * and hints, and records the events it receives. Most tests build the table with Create, add rows
 * through AddRow and then look at the header, the tree or its model. Column widths are compared
 * with font metrics, and colours are read from pixels of a grabbed image, which needs the table to
 * be shown first. No table has a parent, so a unique_ptr owns each one.
 */
#include "foundation/widgets/custom_control_table.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QTest>

#include <memory>

using namespace tlx;

namespace {

// The data kept in each tree node. The table reports its size through GetNodeDataSize, and the
// handlers read it back as this same type, so all of these must name the same struct.
struct TRow
{
    QString Name;
    QString Score;
};

// A table whose columns come from its own field: that field is set only
// after the base constructor, which is what the two-step construction is for.
class TTestTable : public TCustomControlTable
{
public:
    explicit TTestTable(const QStringList &ACaptions, QWidget *AOwner = nullptr)
        : TCustomControlTable(AOwner), FCaptions(ACaptions)
    {
    }

    // Without a parent the row is added at the top level. The returned node stays usable until it
    // is deleted or the tree is cleared.
    PVirtualNode AddRow(const QString &AName, const QString &AScore = QString(), PVirtualNode AParent = nullptr)
    {
        return TreeList()->AddChild(AParent, TRow{AName, AScore});
    }

    // Counts the calls of TreeListFreeNode, one for each node released.
    int FreedRows = 0;
    // Records entering and leaving of the updating and clearing states in the order they arrive;
    // other states are ignored.
    QStringList StateLog;

protected:
    void CreateColumns() override
    {
        for (const QString &c : FCaptions)
            AddColumn(Qt::AlignLeft, c);
    }
    int GetNodeDataSize() override { return int(sizeof(TRow)); }
    // Column 0 shows the name and any other column the score, so a table with one column never
    // shows the score.
    void TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText) override
    {
        const TRow *r = Sender->GetNodeData<TRow>(Node);
        CellText = Column == 0 ? r->Name : r->Score;
    }
    // Compares the displayed texts in ascending order only; a descending sort is made by the tree
    // and not here.
    void TreeListCompareNodes(TTLXVirtualStringTree *Sender, PVirtualNode Node1, PVirtualNode Node2, int Column,
                              int &Result) override
    {
        Result = QString::compare(Sender->Text(Node1, Column), Sender->Text(Node2, Column));
    }
    void TreeListGetHint(TTLXVirtualStringTree *Sender, PVirtualNode Node, int, QString &HintText) override
    {
        HintText = QStringLiteral("hint of ") + Sender->GetNodeData<TRow>(Node)->Name;
    }
    void TreeListFreeNode(TTLXVirtualStringTree *, PVirtualNode) override { ++FreedRows; }
    void TreeListStateChange(TTLXVirtualStringTree *, TVirtualTreeStates Enter, TVirtualTreeStates Leave) override
    {
        // Enter and Leave are sets of flags, so each state is tested on its own and one call can
        // add several entries.
        if (Enter & tsUpdating)
            StateLog << QStringLiteral("enter updating");
        if (Leave & tsUpdating)
            StateLog << QStringLiteral("leave updating");
        if (Enter & tsClearing)
            StateLog << QStringLiteral("enter clearing");
        if (Leave & tsClearing)
            StateLog << QStringLiteral("leave clearing");
    }

private:
    QStringList FCaptions;
};

// Builds the metrics from only the family and point size of the tree's font. The width tests
// measure with it, so it has to match the font with which the table measures its cells.
QFontMetrics TreeMetrics(TTLXVirtualStringTree *tree)
{
    QFont f(tree->font().family());
    f.setPointSizeF(tree->font().pointSizeF());
    return QFontMetrics(f);
}

// Shows the table at a fixed size and returns a picture of the tree's viewport, without the
// header. If the window is never exposed the image is null, which callers must check before
// reading pixels.
QImage Shown(TTestTable *table)
{
    table->resize(400, 300);
    table->show();
    if (!QTest::qWaitForWindowExposed(table))
        return {};
    return table->TreeList()->viewport()->grab().toImage();
}

} // namespace

class TestCustomControlTable : public QObject
{
    Q_OBJECT
private slots:
    void createRunsDerivedColumnsAfterConstruction();
    void plainNewIsInitialisedOnFirstUse();
    void columnWidths_data();
    void columnWidths();
    void removedLongRowNarrowsColumnAgain();
    void styleSettingsUseTenPoints();
    void oddRowsAmongSiblingsAreStriped();
    void headerIsPaintedInColorHeader();
    void treeEventsReachDerivedHandlers();
    void updateBracketsNestAndReportOnce();
};

void TestCustomControlTable::createRunsDerivedColumnsAfterConstruction()
{
    // Create finishes the construction before it sets up the columns, so CreateColumns already
    // finds the captions filled.
    std::unique_ptr<TTestTable> t(
        TCustomControlTable::Create<TTestTable>(QStringList{QStringLiteral("Name"), QStringLiteral("Score")}));
    TTLXHeader *h = t->TreeList()->Header();
    QCOMPARE(h->ColumnCount(), 2);
    QCOMPARE(h->Column(0)->Text(), QStringLiteral("Name"));
    QCOMPARE(h->Column(1)->Text(), QStringLiteral("Score"));
    // The model must report the same caption as the column object, as Qt's own views ask the
    // model.
    QCOMPARE(t->TreeList()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Score"));
    QCOMPARE(t->ColorHeader(), QColor(140, 140, 140));
    QCOMPARE(t->TreeList()->DefaultNodeHeight(), 25);
    QCOMPARE(t->TreeList()->NodeDataSize(), int(sizeof(TRow)));
    QVERIFY(t->PopupMenu());
    QVERIFY(!t->TreeList()->Header()->sectionsMovable());
}

void TestCustomControlTable::plainNewIsInitialisedOnFirstUse()
{
    // With a plain new nobody has run the setup yet; the first call of TreeList does it, and the
    // column is there at once.
    std::unique_ptr<TTestTable> t(new TTestTable({QStringLiteral("One")}));
    QCOMPARE(t->TreeList()->Header()->ColumnCount(), 1);
    t->InitControlTable(); // a second run adds nothing
    QCOMPARE(t->TreeList()->Header()->ColumnCount(), 1);
}

void TestCustomControlTable::columnWidths_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("widestName");  // what column 0 must fit
    QTest::addColumn<QString>("widestScore"); // what column 1 must fit

    QTest::newRow("no rows: captions") << QStringList{} << QStringLiteral("Player") << QStringLiteral("Score");
    QTest::newRow("short cells: captions") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                           << QStringLiteral("Player") << QStringLiteral("Score");
    QTest::newRow("a long cell widens its column only")
        << QStringList{QStringLiteral("x"), QStringLiteral("A much longer player name")}
        << QStringLiteral("A much longer player name") << QStringLiteral("Score");
}

void TestCustomControlTable::columnWidths()
{
    QFETCH(QStringList, names);
    QFETCH(QString, widestName);
    QFETCH(QString, widestScore);
    std::unique_ptr<TTestTable> t(
        TCustomControlTable::Create<TTestTable>(QStringList{QStringLiteral("Player"), QStringLiteral("Score")}));
    // The score "1" is narrower than its caption, so column 1 keeps the caption's width in every
    // row of the table.
    for (const QString &n : names)
        t->AddRow(n, QStringLiteral("1"));
    t->CalcResizeColumns();
    const QFontMetrics fm = TreeMetrics(t->TreeList());
    // The width is that of the widest text, caption included, plus 15 pixels.
    QCOMPARE(t->TreeList()->Header()->Column(0)->Width(), fm.horizontalAdvance(widestName) + 15);
    QCOMPARE(t->TreeList()->Header()->Column(1)->Width(), fm.horizontalAdvance(widestScore) + 15);
}

void TestCustomControlTable::removedLongRowNarrowsColumnAgain()
{
    std::unique_ptr<TTestTable> t(TCustomControlTable::Create<TTestTable>(QStringList{QStringLiteral("Player")}));
    t->AddRow(QStringLiteral("x"));
    PVirtualNode longRow = t->AddRow(QStringLiteral("A much longer player name"));
    // The test never expands the parent, yet the text of the child counts for the width.
    PVirtualNode child = t->AddRow(QStringLiteral("An even longer name on the second level"), QString(), longRow);
    const QFontMetrics fm = TreeMetrics(t->TreeList());

    t->CalcResizeColumns();
    QCOMPARE(t->TreeList()->Header()->Column(0)->Width(),
             fm.horizontalAdvance(QStringLiteral("An even longer name on the second level")) + 15);
    // Removing the widest rows one by one shows that each calculation starts afresh and does not
    // keep an earlier maximum.
    t->TreeList()->DeleteNode(child);
    t->CalcResizeColumns();
    QCOMPARE(t->TreeList()->Header()->Column(0)->Width(),
             fm.horizontalAdvance(QStringLiteral("A much longer player name")) + 15);
    t->TreeList()->DeleteNode(longRow);
    t->CalcResizeColumns();
    // With no rows left, the caption sets the lower bound.
    QCOMPARE(t->TreeList()->Header()->Column(0)->Width(), fm.horizontalAdvance(QStringLiteral("Player")) + 15);
}

void TestCustomControlTable::styleSettingsUseTenPoints()
{
    std::unique_ptr<TTestTable> t(TCustomControlTable::Create<TTestTable>(QStringList{QStringLiteral("Player")}));
    t->AddRow(QStringLiteral("A much longer player name"));
    // There is no call of CalcResizeColumns here: the style settings fit the columns themselves,
    // and they must do so with the new font, since the expected width below is measured with it.
    t->SetTreeStyleSettings();
    QCOMPARE(t->TreeList()->font().pointSize(), 10);
    QCOMPARE(t->TreeList()->Header()->font().pointSize(), 10);
    QCOMPARE(t->TreeList()->Header()->Column(0)->Width(),
             TreeMetrics(t->TreeList()).horizontalAdvance(QStringLiteral("A much longer player name")) + 15);
}

void TestCustomControlTable::oddRowsAmongSiblingsAreStriped()
{
    std::unique_ptr<TTestTable> t(TCustomControlTable::Create<TTestTable>(QStringList{QStringLiteral("Player")}));
    TTLXVirtualStringTree *tree = t->TreeList();
    std::vector<PVirtualNode> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(t->AddRow(QStringLiteral("r")));
    // Children count among their own siblings: the first child is plain
    // even though it follows an odd row.
    PVirtualNode firstChild = t->AddRow(QStringLiteral("c"), QString(), rows[1]);
    PVirtualNode secondChild = t->AddRow(QStringLiteral("c"), QString(), rows[1]);
    // The column is much wider than its short texts, which leaves bare background near its right
    // edge for the colour samples.
    tree->Header()->Column(0)->SetWidth(300);
    // The children must be visible to have a display rectangle and to appear in the picture.
    tree->SetExpanded(rows[1], true);

    const QImage img = Shown(t.get());
    QVERIFY(!img.isNull());
    // Samples 20 pixels inside the right edge at half the row's height, away from the text and the
    // borders. The rectangle and the image both use viewport coordinates.
    auto colourOf = [&](PVirtualNode n) {
        const QRect r = tree->GetDisplayRect(n, 0);
        return img.pixelColor(r.right() - 20, r.center().y());
    };
    const QColor plain(50, 49, 51);
    const QColor stripe(64, 63, 65);
    QCOMPARE(colourOf(rows[0]), plain);
    QCOMPARE(colourOf(rows[1]), stripe);
    QCOMPARE(colourOf(rows[2]), plain);
    QCOMPARE(colourOf(rows[3]), stripe);
    QCOMPARE(colourOf(firstChild), plain);
    QCOMPARE(colourOf(secondChild), stripe);
}

void TestCustomControlTable::headerIsPaintedInColorHeader()
{
    std::unique_ptr<TTestTable> t(TCustomControlTable::Create<TTestTable>(QStringList{QStringLiteral("P")}));
    t->TreeList()->Header()->Column(0)->SetWidth(120);
    QVERIFY(!Shown(t.get()).isNull());
    TTLXHeader *h = t->TreeList()->Header();
    // The middle of the 120 pixel column and a little below the centre line, clear of the
    // left-aligned caption and the outline.
    const QPoint inside(60, h->height() / 2 + 4);

    QImage img = h->viewport()->grab().toImage();
    QCOMPARE(img.pixelColor(inside), QColor(140, 140, 140));
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::black)); // outline
    // At x 200 there is no column any more, but the empty rest of the header must have the same
    // colour.
    QCOMPARE(img.pixelColor(200, h->height() / 2), QColor(140, 140, 140)); // right of the last column

    // A grab paints the widget anew, so the changed colour must show without waiting for a
    // repaint.
    t->SetColorHeader(QColor(200, 10, 20));
    img = h->viewport()->grab().toImage();
    QCOMPARE(img.pixelColor(inside), QColor(200, 10, 20));
}

void TestCustomControlTable::treeEventsReachDerivedHandlers()
{
    std::unique_ptr<TTestTable> t(TCustomControlTable::Create<TTestTable>(QStringList{QStringLiteral("P")}));
    TTLXVirtualStringTree *tree = t->TreeList();
    PVirtualNode a = t->AddRow(QStringLiteral("alpha"));
    t->AddRow(QStringLiteral("child"), QString(), a);
    t->AddRow(QStringLiteral("beta"));

    // Asks through the model's roles, the way a Qt view does, so the whole path from the model to
    // the derived handler is covered.
    QCOMPARE(tree->model()->data(tree->IndexOf(a), Qt::DisplayRole).toString(), QStringLiteral("alpha"));
    QCOMPARE(tree->model()->data(tree->IndexOf(a), Qt::ToolTipRole).toString(), QStringLiteral("hint of alpha"));

    // The handler orders alpha before beta, so the descending sort must put beta first.
    tree->SortTree(0, Qt::DescendingOrder);
    QCOMPARE(tree->Text(tree->GetFirst(), 0), QStringLiteral("beta"));

    tree->DeleteNode(a); // the row and its child
    // The handler runs for each node removed and not once for each call: alpha and its child make
    // 2.
    QCOMPARE(t->FreedRows, 2);
    QCOMPARE(tree->TotalCount(), 1);
    tree->Clear();
    // Clear releases the remaining row through the same handler, which brings the count to 3.
    QCOMPARE(t->FreedRows, 3);
    // Only Clear shows up in the log; adding, sorting and deleting single rows enter neither of
    // the recorded states.
    QCOMPARE(t->StateLog, QStringList({QStringLiteral("enter clearing"), QStringLiteral("leave clearing")}));
    QCOMPARE(tree->TotalCount(), 0);
}

void TestCustomControlTable::updateBracketsNestAndReportOnce()
{
    std::unique_ptr<TTestTable> t(TCustomControlTable::Create<TTestTable>(QStringList{QStringLiteral("P")}));
    // Two brackets are opened, so the first EndUpdate must leave painting off and only the second
    // may turn it on again.
    t->BeginUpdate();
    t->BeginUpdate();
    QVERIFY(!t->TreeList()->viewport()->updatesEnabled());
    t->EndUpdate();
    QVERIFY(!t->TreeList()->viewport()->updatesEnabled());
    t->EndUpdate();
    t->EndUpdate(); // unbalanced: ignored
    QVERIFY(t->TreeList()->viewport()->updatesEnabled());
    // The state is reported for the outermost bracket only: one entry and one exit, although there
    // were two calls of BeginUpdate and three of EndUpdate.
    QCOMPARE(t->StateLog, QStringList({QStringLiteral("enter updating"), QStringLiteral("leave updating")}));
}

// Unlike the other tests here, this one creates real widgets and so needs a full QApplication.
QTEST_MAIN(TestCustomControlTable)
#include "test_custom_control_table.moc"
