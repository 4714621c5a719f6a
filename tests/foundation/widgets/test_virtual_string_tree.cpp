/*
 * Checks a tree widget whose nodes carry a list of strings: walking, inserting, sorting, scroll
 * bar events, text that runs into the next column, mouse events and drops. MakeTree installs
 * handlers that turn a node's strings into cell text and compare nodes by that text, and Add puts
 * in the rows, so the tests read results back through Text. Tests that need layout or painting
 * show the tree and wait until it is exposed before they measure anything. Handlers that capture
 * locals by reference need those locals to outlive the tree, which is why they are declared before
 * it.
 */
#include "foundation/widgets/virtual_string_tree.h"

#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace tlx;

namespace {

// A bare tree whose records are the cell texts of their row.
std::unique_ptr<TTLXVirtualStringTree> MakeTree(int AColumns)
{
    auto tree = std::make_unique<TTLXVirtualStringTree>();
    for (int c = 0; c < AColumns; ++c)
        tree->Header()->AddColumn()->SetWidth(100);
    // A node without data, or a column past the end of its list, gives an empty cell. A row of one
    // string in a tree of two columns therefore has text in column 0 only.
    tree->OnGetText = [](TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText) {
        const QStringList *cells = Sender->GetNodeData<QStringList>(Node);
        CellText = cells && Column < cells->size() ? cells->at(Column) : QString();
    };
    // Comparing through Text makes the order follow what OnGetText supplies. It is a string order,
    // so "10" would come before "9".
    tree->OnCompareNodes = [](TTLXVirtualStringTree *Sender, PVirtualNode A, PVirtualNode B, int Column, int &R) {
        R = QString::compare(Sender->Text(A, Column), Sender->Text(B, Column));
    };
    return tree;
}

// The cells become the node's own data, which OnGetText later reads as a QStringList. Without a
// parent the node goes to the top level.
PVirtualNode Add(TTLXVirtualStringTree *tree, const QStringList &cells, PVirtualNode parent = nullptr)
{
    return tree->AddChild(parent, cells);
}

} // namespace

class TestVirtualStringTree : public QObject
{
    Q_OBJECT
private slots:
    void depthFirstWalkCoversAllLevels();
    void insertPositions_data();
    void insertPositions();
    void sortKeepsFocusAndSelection();
    void scrollBarEventFollowsRowsAndScrolling();
    void textSpansIntoEmptyNeighbour_data();
    void textSpansIntoEmptyNeighbour();
    void mouseEventsComeAfterSelection();
    void dropsOfOurDragObjects_data();
    void dropsOfOurDragObjects();
};

void TestVirtualStringTree::depthFirstWalkCoversAllLevels()
{
    auto tree = MakeTree(1);
    PVirtualNode a = Add(tree.get(), {"a"});
    PVirtualNode a1 = Add(tree.get(), {"a1"}, a);
    Add(tree.get(), {"a1x"}, a1);
    Add(tree.get(), {"a2"}, a);
    Add(tree.get(), {"b"});

    QStringList forward;
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        forward << tree->Text(n, 0);
    QCOMPARE(forward, QStringList({"a", "a1", "a1x", "a2", "b"}));
    QStringList backward;
    // Prepending turns the backward walk round, so it can be compared with the forward one
    // directly.
    for (PVirtualNode n = tree->GetLast(); n; n = tree->GetPrevious(n))
        backward.prepend(tree->Text(n, 0));
    QCOMPARE(backward, forward);
    QCOMPARE(tree->TotalCount(), 5);
    QCOMPARE(tree->GetNodeLevel(a1), 1);
    // Only direct children count as rows: a1 and a2 make 2, and a1x belongs to a1.
    QCOMPARE(tree->model()->rowCount(tree->IndexOf(a)), 2);

    tree->DeleteChildren(a);
    // Removing a1, a1x and a2 takes the total from 5 to 2. The grandchild goes with its parent.
    QCOMPARE(tree->TotalCount(), 2);
    // With its children gone, a is followed directly by b, the last node of the top level.
    QCOMPARE(tree->GetNext(a), tree->GetLastChild(nullptr));
}

void TestVirtualStringTree::insertPositions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("before") << int(TVTNodeAttachMode::amInsertBefore) << QStringList{"x", "new", "y", "z"};
    QTest::newRow("after") << int(TVTNodeAttachMode::amInsertAfter) << QStringList{"x", "y", "new", "z"};
    // The node y has no children yet, so a new child comes right after it in the walk. That is why
    // this row, the one for the last child and the one for "after" expect the same order.
    QTest::newRow("first child") << int(TVTNodeAttachMode::amAddChildFirst) << QStringList{"x", "y", "new", "z"};
    QTest::newRow("last child") << int(TVTNodeAttachMode::amAddChildLast) << QStringList{"x", "y", "new", "z"};
}

void TestVirtualStringTree::insertPositions()
{
    QFETCH(int, mode);
    QFETCH(QStringList, order);
    auto tree = MakeTree(1);
    Add(tree.get(), {"x"});
    PVirtualNode y = Add(tree.get(), {"y"});
    Add(tree.get(), {"z"});
    PVirtualNode added = tree->InsertNode(y, TVTNodeAttachMode(mode), QStringList{"new"});
    QStringList walked;
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        walked << tree->Text(n, 0);
    QCOMPARE(walked, order);
    // Every node knows its place among its siblings.
    for (PVirtualNode n = tree->GetFirstChild(nullptr); n; n = tree->GetNextSibling(n))
        QCOMPARE(tree->IndexOf(n).row(), n->Index);
    // Going from node to model index and back must give the same node, also for one added as a
    // child.
    QCOMPARE(tree->NodeOf(tree->IndexOf(added)), added);
}

// Column 0 sorts the rows to a, b, c and column 1 to c, b, a, so the focused node moves from row 1
// to row 0 and then to row 2. The node pointer must stay valid and keep its focus and selection
// through both sorts.
void TestVirtualStringTree::sortKeepsFocusAndSelection()
{
    auto tree = MakeTree(2);
    Add(tree.get(), {"c", "1"});
    PVirtualNode a = Add(tree.get(), {"a", "3"});
    Add(tree.get(), {"b", "2"});
    tree->SetFocusedNode(a);
    tree->SetSelected(a, true);

    tree->SortTree(0, Qt::AscendingOrder);
    QCOMPARE(tree->Text(tree->GetFirst(), 0), QStringLiteral("a"));
    QCOMPARE(tree->Text(tree->GetLast(), 0), QStringLiteral("c"));
    QCOMPARE(tree->FocusedNode(), a);
    QCOMPARE(a->Index, 0);

    tree->SortTree(1, Qt::AscendingOrder);
    QCOMPARE(tree->Text(tree->GetFirst(), 0), QStringLiteral("c"));
    QCOMPARE(tree->FocusedNode(), a);
    QCOMPARE(tree->GetSelectedNodes(), std::vector<PVirtualNode>{a});
    // The view's own current index has to follow the node as well, not only FocusedNode.
    QCOMPARE(tree->currentIndex().row(), 2);
}

void TestVirtualStringTree::scrollBarEventFollowsRowsAndScrolling()
{
    // Declared first, so that it outlives the tree, whose own end may still
    // update its scroll bars.
    int fired = 0;
    auto tree = MakeTree(1);
    tree->OnUpdateScrollBars = [&](QObject *Sender) {
        ++fired;
        QCOMPARE(Sender, tree.get());
    };
    tree->resize(200, 120);
    tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(tree.get()));

    // Drops the events that showing the tree has caused, so that what is counted next comes from
    // the added rows.
    fired = 0;
    for (int i = 0; i < 50; ++i)
        Add(tree.get(), {QString::number(i)});
    // The layout of new rows may wait for the event loop, so the check is repeated until the event
    // arrives.
    QTRY_VERIFY(fired > 0);
    // The next step needs room to scroll: with a maximum of 0, setting the bar to its maximum
    // would change nothing.
    QVERIFY(tree->verticalScrollBar()->maximum() > 0);

    fired = 0;
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    // Setting a scroll bar's value signals at once, so here no waiting is needed.
    QVERIFY(fired > 0);

    fired = 0;
    tree->resize(220, 200);
    QTRY_VERIFY(fired > 0);
}

void TestVirtualStringTree::textSpansIntoEmptyNeighbour_data()
{
    QTest::addColumn<bool>("span");
    QTest::addColumn<QString>("neighbour");
    QTest::addColumn<bool>("inkInNeighbour");

    QTest::newRow("span over an empty cell") << true << QString() << true;
    // Even a single dot counts as text and must keep the long text inside its own column.
    QTest::newRow("no span over a cell with text") << true << QStringLiteral(".") << false;
    QTest::newRow("span off") << false << QString() << false;
}

void TestVirtualStringTree::textSpansIntoEmptyNeighbour()
{
    QFETCH(bool, span);
    QFETCH(QString, neighbour);
    QFETCH(bool, inkInNeighbour);
    auto tree = MakeTree(2);
    tree->SetColor(Qt::black);
    // White text on black lets the red part of a pixel tell text from ground.
    tree->SetFontColor(Qt::white);
    tree->SetAutoSpanColumns(span);
    tree->SetDefaultNodeHeight(24);
    tree->Header()->Column(0)->SetWidth(40);
    tree->Header()->Column(1)->SetWidth(300);
    // The neighbour's own dot sits at the right end of a column 300 wide, far from the 100 pixels
    // searched below, so it cannot be taken for spanning text.
    tree->Header()->Column(1)->SetAlignment(Qt::AlignRight);
    // Twenty wide letters are far longer than the first column's 40 pixels, so the text has
    // something to spill over.
    PVirtualNode row = Add(tree.get(), {QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), neighbour});
    tree->resize(400, 100);
    tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(tree.get()));

    const QImage img = tree->viewport()->grab().toImage();
    const QRect second = tree->GetDisplayRect(row, 1);
    bool ink = false;
    // The left part of the second column, where only a spanning text can be.
    for (int x = second.left() + 2; x < second.left() + 100 && !ink; ++x)
        for (int y = second.top(); y <= second.bottom() && !ink; ++y)
            ink = img.pixelColor(x, y).red() > 128;
    QCOMPARE(ink, inkInNeighbour);
}

void TestVirtualStringTree::mouseEventsComeAfterSelection()
{
    QStringList calls; // outlives the tree, like every local its handlers use
    auto tree = MakeTree(1);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    Add(tree.get(), {"a"});
    PVirtualNode b = Add(tree.get(), {"b"});
    tree->resize(200, 200);
    tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
    // Taken after the tree is shown, when the row has its final place. The point is in viewport
    // coordinates, as are the mouse events sent below.
    const QPoint onB = tree->GetDisplayRect(b, 0).center();
    tree->OnMouseDown = [&](QObject *, Qt::MouseButton B, Qt::KeyboardModifiers, int X, int Y) {
        calls << QStringLiteral("down %1").arg(int(B));
        // When the handler runs, the press must already have moved the focus to b, so a handler
        // can rely on the focused node.
        QCOMPARE(tree->FocusedNode(), b);
        QCOMPARE(tree->GetNodeAt(QPoint(X, Y)), b);
    };
    tree->OnMouseMove = [&](QObject *, Qt::KeyboardModifiers, int, int) { calls << QStringLiteral("move"); };
    tree->OnMouseUp = [&](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { calls << QStringLiteral("up"); };
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, onB);
    // Moving 3 pixels sideways stays in the same row.
    QTest::mouseMove(tree->viewport(), onB + QPoint(3, 0));
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, onB + QPoint(3, 0));
    // The left button has the value 1, which gives "down 1". Comparing the whole list also proves
    // that no event was reported twice.
    QCOMPARE(calls, QStringList({QStringLiteral("down 1"), QStringLiteral("move"), QStringLiteral("up")}));
}

void TestVirtualStringTree::dropsOfOurDragObjects_data()
{
    QTest::addColumn<bool>("ours");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("dropped");

    QTest::newRow("accepted") << true << true << true;
    QTest::newRow("refused by the handler") << true << false << false;
    // The handler would accept, but it must not be asked about a drag that carries none of our
    // objects, so nothing is dropped.
    QTest::newRow("a foreign drag") << false << true << false;
}

void TestVirtualStringTree::dropsOfOurDragObjects()
{
    QFETCH(bool, ours);
    QFETCH(bool, accept);
    QFETCH(bool, dropped);
    QWidget sender;
    TTLXDragObjectPanel object(&sender);
    // The test owns the data in both cases, while the events below only point to it, so it has to
    // live until the drop is done.
    std::unique_ptr<QMimeData> mime(ours ? object.CreateMimeData() : new QMimeData);
    if (!ours)
        mime->setText(QStringLiteral("ID5"));
    int asked = 0;
    // Stays null unless the drop handler runs, which is how a refused drop is recognised.
    TTLXDragObjectTable *droppedSource = nullptr;
    auto tree = MakeTree(1);
    tree->resize(200, 200);
    tree->OnDragOver = [&](TTLXVirtualStringTree *, TTLXDragObjectTable *Source, const QPoint &, bool &Accept) {
        ++asked;
        QCOMPARE(Source, &object);
        Accept = accept;
    };
    tree->OnDragDrop = [&](TTLXVirtualStringTree *, TTLXDragObjectTable *Source, const QPoint &Pt) {
        droppedSource = Source;
        QCOMPARE(Pt, QPoint(20, 30));
    };
    // The events go to the viewport, where an item view receives its drags, and the position is
    // the one the drop handler expects.
    QDragEnterEvent enter(QPoint(20, 30), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QCOMPARE(enter.isAccepted(), ours && accept);
    // The drop is sent even after a refused enter, so the tree has to turn it down by itself and
    // leave droppedSource null.
    QDropEvent drop(QPointF(20, 30), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    QCOMPARE(droppedSource, dropped ? &object : nullptr);
    QCOMPARE(asked > 0, ours); // a foreign drag never reaches the handler
}

QTEST_MAIN(TestVirtualStringTree)
#include "test_virtual_string_tree.moc"
