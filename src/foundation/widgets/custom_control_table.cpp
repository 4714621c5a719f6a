/*
 * Builds a tree inside an empty widget, gives it the common look and routes its events to virtual
 * methods that a descendant overrides. InitControlTable runs CreateTreeList and then
 * CreateColumns, and TreeList() starts the same sequence on demand, so callers needn't know
 * whether the tree exists yet. The handlers bound in CreateTreeList capture this object, which is
 * why the destructor unbinds them before it deletes the tree. The default handlers paint the
 * header and the row stripes and leave texts, hints and sorting to the descendant.
 */
#include "foundation/widgets/custom_control_table.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace tlx {

namespace {
// Room left beside a column's widest text.
constexpr int kColumnPadding = 15;
constexpr int kDefaultNodeHeight = 25;
const char *const kTableFontName = "Gotham Pro";
} // namespace

TCustomControlTable::TCustomControlTable(QWidget *AOwner)
    : QWidget(AOwner), fPopupMenu(std::make_unique<QMenu>()), fColorHeader(DefaultHeaderColor())
{
    auto *layout = new QVBoxLayout(this);
    // Without margins or spacing the tree, the only widget CreateTreeList adds, covers the whole
    // table.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

TCustomControlTable::~TCustomControlTable()
{
    // The tree's events point into this object, whose derived part is
    // already gone: unbind them before the tree frees its nodes.
    TTLXVirtualStringTree *tree = fTreeList;
    // FInitialized keeps its value, so on an initialised table TreeList() now returns null instead
    // of building a second tree.
    fTreeList = nullptr;
    if (tree) {
        tree->OnCompareNodes = nullptr;
        tree->OnGetText = nullptr;
        tree->OnAdvancedHeaderDraw = nullptr;
        tree->OnHeaderDrawQueryElements = nullptr;
        tree->OnBeforeCellPaint = nullptr;
        tree->OnAfterCellPaint = nullptr;
        tree->OnDrawText = nullptr;
        tree->OnFreeNode = nullptr;
        tree->OnGetHint = nullptr;
        tree->OnStateChange = nullptr;
        tree->OnUpdateScrollBars = nullptr;
        tree->OnMouseDown = nullptr;
        tree->OnMouseMove = nullptr;
        tree->OnMouseUp = nullptr;
        tree->OnDragOver = nullptr;
        tree->OnDragDrop = nullptr;
        // Deleting the tree here also takes it off the widget's list of children, so the QWidget
        // destructor does not meet it again.
        delete tree;
    }
    fPopupMenu.reset();
}

void TCustomControlTable::InitControlTable()
{
    // FInitializing stops recursion: CreateColumns normally calls AddColumn, which calls
    // TreeList(), which would otherwise start the initialisation again before FInitialized is set.
    if (FInitialized || FInitializing)
        return;
    FInitializing = true;
    CreateTreeList();
    CreateColumns();
    FInitializing = false;
    FInitialized = true;
}

// Creates the tree on first use, hence the const_cast in a const method. While initialisation runs
// it returns the pointer as it stands, which is null until CreateTreeList has stored the new tree.
TTLXVirtualStringTree *TCustomControlTable::TreeList() const
{
    if (!FInitialized && !FInitializing)
        const_cast<TCustomControlTable *>(this)->InitControlTable();
    return fTreeList;
}

void TCustomControlTable::showEvent(QShowEvent *e)
{
    // The tree has to exist before the base class handles the show event, so a table made with
    // plain new appears complete.
    InitControlTable();
    QWidget::showEvent(e);
}

void TCustomControlTable::SetColorHeader(const QColor &AColor)
{
    // The colour is kept even when there is no tree yet; TreeListAdvancedHeaderDraw reads it at
    // each paint, so an existing header only needs a repaint.
    fColorHeader = AColor;
    if (fTreeList)
        fTreeList->Header()->viewport()->update();
}

void TCustomControlTable::CreateTreeList()
{
    auto *tree = new TTLXVirtualStringTree(this);
    // Stored before anything else is set up, so code reached from here that calls TreeList() gets
    // this tree rather than null.
    fTreeList = tree;

    // 1. Colours and fonts of the look.
    tree->SetColor(TreeBackgroundColor());
    tree->SetFontColor(TreeTextColor());
    QFont font = tree->font();
    font.setFamily(QString::fromLatin1(kTableFontName));
    tree->setFont(font);
    tree->Header()->setFont(font);
    tree->Header()->SetFontColor(Qt::white);

    // 2. Header.
    tree->Header()->SetOwnerDraw(true);
    tree->Header()->setSectionsMovable(false);
    tree->setHeaderHidden(false);

    // 3. Frame, hints and margins.
    tree->setFrameShape(QFrame::NoFrame);
    tree->SetTextMargin(2);
    tree->SetMargin(2);

    // 4, 5. Painting: no root lines or tree lines, vertical grid lines.
    // (Expanding a node never scrolls here, as wanted.)
    tree->setRootIsDecorated(false);
    tree->SetShowVertGridLines(true);

    // 6. Selection: whole rows, several at a time.
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);

    // 7. Double click does not fold a node.
    tree->setExpandsOnDoubleClick(false);

    // 8. Selection colours.
    tree->Colors().FocusedSelectionColor = QColor(0x8C, 0x8C, 0x8C);
    tree->Colors().FocusedSelectionBorderColor = QColor(0x8C, 0x8C, 0x8C);
    tree->Colors().UnfocusedSelectionColor = QColor(0xC0, 0xC0, 0xC0);
    tree->Colors().UnfocusedSelectionBorderColor = QColor(0xC0, 0xC0, 0xC0);

    // 9. The tree's events reach this table's (overridable) handlers.
    tree->OnCompareNodes = [this](TTLXVirtualStringTree *s, PVirtualNode a, PVirtualNode b, int c, int &r) {
        TreeListCompareNodes(s, a, b, c, r);
    };
    tree->OnGetText = [this](TTLXVirtualStringTree *s, PVirtualNode n, int c, QString &t) {
        TreeListGetText(s, n, c, t);
    };
    tree->OnAdvancedHeaderDraw = [this](TTLXVirtualStringTree *s, THeaderPaintInfo &i, THeaderPaintElements e) {
        TreeListAdvancedHeaderDraw(s, i, e);
    };
    tree->OnHeaderDrawQueryElements = [this](TTLXVirtualStringTree *s, THeaderPaintInfo &i,
                                             THeaderPaintElements &e) { TreeListHeaderDrawQueryElements(s, i, e); };
    tree->OnBeforeCellPaint = [this](TTLXVirtualStringTree *s, QPainter *p, PVirtualNode n, int c,
                                     TVTCellPaintMode m, const QRect &r, QRect &cr) {
        TreeListBeforeCellPaint(s, p, n, c, m, r, cr);
    };
    tree->OnAfterCellPaint = [this](TTLXVirtualStringTree *s, QPainter *p, PVirtualNode n, int c, const QRect &r) {
        TreeListAfterCellPaint(s, p, n, c, r);
    };
    tree->OnDrawText = [this](TTLXVirtualStringTree *s, QPainter *p, PVirtualNode n, int c, const QString &t,
                              const QRect &r, bool &d) { TreeListDrawText(s, p, n, c, t, r, d); };
    tree->OnFreeNode = [this](TTLXVirtualStringTree *s, PVirtualNode n) { TreeListFreeNode(s, n); };
    tree->OnGetHint = [this](TTLXVirtualStringTree *s, PVirtualNode n, int c, QString &h) {
        TreeListGetHint(s, n, c, h);
    };
    tree->OnStateChange = [this](TTLXVirtualStringTree *s, TVirtualTreeStates e, TVirtualTreeStates l) {
        TreeListStateChange(s, e, l);
    };
    tree->SetAutoSpanColumns(true);

    // 10. Fills the table.
    layout()->addWidget(tree);
    // GetNodeDataSize is pure virtual, so this method can't run from the base constructor. The
    // size is set while the tree has no rows from this class, before CreateColumns gets its turn.
    tree->SetNodeDataSize(GetNodeDataSize());
    tree->SetDefaultNodeHeight(kDefaultNodeHeight);
}

TVirtualTreeColumn *TCustomControlTable::AddColumn(Qt::Alignment AAlignment, const QString &AColName)
{
    // Going through TreeList() lets this work both inside CreateColumns and later, and on a table
    // that was never initialised it builds the tree first.
    TVirtualTreeColumn *column = TreeList()->Header()->AddColumn();
    column->SetText(AColName);
    column->SetAlignment(AAlignment);
    return column;
}

void TCustomControlTable::SetTreeStyleSettings()
{
    TTLXVirtualStringTree *tree = TreeList();
    QFont font = tree->font();
    font.setPointSize(10);
    tree->setFont(font);
    QFont headerFont = tree->Header()->font();
    headerFont.setPointSize(10);
    tree->Header()->setFont(headerFont);
    // Comes last because the widths are measured with the tree's font; measured before the change
    // they would fit the old size.
    CalcResizeColumns();
}

// Sets each column to its widest text, caption included, plus the padding. A caption 60 pixels
// wide starts the column at 75; cells of 40 and 90 pixels give 55 and 105, so the column ends at
// 105. With no rows the caption alone decides.
void TCustomControlTable::CalcResizeColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    TTLXHeader *header = tree->Header();
    // Only family and point size are taken over, so bold or italic set on the tree's font does not
    // count in the measurement. Captions are measured with this font too, not with the header's
    // own.
    QFont font(tree->font().family());
    font.setPointSizeF(tree->font().pointSizeF());
    const QFontMetrics fm(font);

    // Recomputed from the captions each time, so a removed long row lets
    // its column narrow again, never below its caption.
    std::vector<int> widths(size_t(header->ColumnCount()));
    for (int c = 0; c < header->ColumnCount(); ++c)
        widths[size_t(c)] = fm.horizontalAdvance(header->Column(c)->Text()) + kColumnPadding;
    // Asks for the text of every node in every column, so the cost grows with rows times columns;
    // call it after a batch of changes rather than after each row.
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node))
        for (int c = 0; c < header->ColumnCount(); ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], fm.horizontalAdvance(tree->Text(node, c)) + kColumnPadding);
    for (int c = 0; c < header->ColumnCount(); ++c)
        header->Column(c)->SetWidth(widths[size_t(c)]);
}

void TCustomControlTable::BeginUpdate() { TreeList()->BeginUpdate(); }

void TCustomControlTable::EndUpdate() { TreeList()->EndUpdate(); }

// Leaves Result as the tree passed it in; a descendant that wants sorting overrides this.
void TCustomControlTable::TreeListCompareNodes(TTLXVirtualStringTree *, PVirtualNode, PVirtualNode, int, int &) {}

void TCustomControlTable::TreeListGetText(TTLXVirtualStringTree *, PVirtualNode, int, QString &) {}

void TCustomControlTable::TreeListAdvancedHeaderDraw(TTLXVirtualStringTree *, THeaderPaintInfo &PaintInfo,
                                                     THeaderPaintElements Elements)
{
    // The tree may ask for several elements; only the background is painted here, and other
    // requests leave the canvas untouched.
    if (!(Elements & hpeBackground))
        return;
    QPainter *p = PaintInfo.TargetCanvas;
    p->save();
    p->setPen(Qt::black);
    p->setBrush(fColorHeader);
    // A one-pixel outline is drawn one pixel beyond the given width and height. For a 100 by 25
    // section the rectangle becomes 99 by 24, which puts the right line at x 99 and the bottom
    // line at y 24, still inside the section.
    p->drawRect(PaintInfo.PaintRectangle.adjusted(0, 0, -1, -1));
    p->restore();
}

void TCustomControlTable::TreeListHeaderDrawQueryElements(TTLXVirtualStringTree *, THeaderPaintInfo &,
                                                          THeaderPaintElements &Elements)
{
    // Claims the background alone, matching what TreeListAdvancedHeaderDraw paints. An override
    // that claims more must paint the added elements there as well.
    Elements = hpeBackground;
}

void TCustomControlTable::TreeListBeforeCellPaint(TTLXVirtualStringTree *, QPainter *TargetCanvas,
                                                  PVirtualNode Node, int, TVTCellPaintMode, const QRect &CellRect,
                                                  QRect &)
{
    // Rows with Index 1, 3, 5 get the stripe, while 0, 2, 4 keep the tree's own background.
    if (Node && Node->Index % 2 == 1) {
        TargetCanvas->setBrush(StripeColor());
        TargetCanvas->fillRect(CellRect, StripeColor());
    }
}

void TCustomControlTable::TreeListAfterCellPaint(TTLXVirtualStringTree *, QPainter *, PVirtualNode, int,
                                                 const QRect &)
{
}

void TCustomControlTable::TreeListDrawText(TTLXVirtualStringTree *, QPainter *, PVirtualNode, int, const QString &,
                                           const QRect &, bool &)
{
}

void TCustomControlTable::TreeListFreeNode(TTLXVirtualStringTree *, PVirtualNode) {}

void TCustomControlTable::TreeListGetHint(TTLXVirtualStringTree *, PVirtualNode, int, QString &) {}

void TCustomControlTable::TreeListStateChange(TTLXVirtualStringTree *, TVirtualTreeStates, TVirtualTreeStates) {}

} // namespace tlx
