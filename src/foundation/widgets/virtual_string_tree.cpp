/*
 * Shows a tree of nodes through QTreeView, painting the rows itself and leaving texts, hints and
 * comparisons to callbacks. Nodes are owned by their parent's Children vector under a hidden root,
 * and the model wraps node pointers in Qt indexes. Nodes are added and removed between the model's
 * begin and end calls, so that Qt's views and persistent indexes stay in step; Index and
 * FTotalCount are updated in the same bracket. Painting runs from drawRow to PaintCell, which asks
 * for the text as it goes. The header owns the columns and has the tree repaint when one changes.
 */
#include "foundation/widgets/virtual_string_tree.h"

#include <QAbstractItemModel>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace tlx {

// ---------------------------------------------------------------------------
// The model only maps Qt's indexes onto the tree's nodes and asks the tree
// for texts; rows are added and removed by the tree itself.

class TTLXTreeModel : public QAbstractItemModel
{
public:
    explicit TTLXTreeModel(TTLXVirtualStringTree *ATree) : QAbstractItemModel(ATree), FTree(ATree) {}

    using QAbstractItemModel::beginInsertColumns;
    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveColumns;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::changePersistentIndexList;
    using QAbstractItemModel::endInsertColumns;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveColumns;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;
    using QAbstractItemModel::persistentIndexList;

    // Relies on ANode->Index being the node's current position among its siblings; after a change
    // to a Children vector, Renumber has to run before an index is made here.
    QModelIndex MakeIndex(PVirtualNode ANode, int AColumn) const { return createIndex(ANode->Index, AColumn, ANode); }

    // Qt's invalid index stands for the hidden root, so top-level rows are simply the root's
    // children and need no special case in the callers.
    PVirtualNode NodeOrRoot(const QModelIndex &AIndex) const
    {
        return AIndex.isValid() ? static_cast<PVirtualNode>(AIndex.internalPointer()) : FTree->RootNode();
    }

    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        // Only column 0 has children, the usual rule for Qt tree models; rowCount keeps the same
        // rule, so both agree on where a subtree hangs.
        if (parent.isValid() && parent.column() != 0)
            return {};
        PVirtualNode p = NodeOrRoot(parent);
        if (row < 0 || row >= p->ChildCount() || column < 0 || column >= columnCount(parent))
            return {};
        return createIndex(row, column, p->Children[size_t(row)].get());
    }

    // Returns an index in column 0 to match index() and rowCount(). Children of the hidden root
    // get an invalid parent, because the root itself is never given an index.
    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid())
            return {};
        PVirtualNode n = static_cast<PVirtualNode>(child.internalPointer());
        if (!n->Parent || n->Parent == FTree->RootNode())
            return {};
        return createIndex(n->Parent->Index, 0, n->Parent);
    }

    int rowCount(const QModelIndex &parent) const override
    {
        if (parent.isValid() && parent.column() != 0)
            return 0;
        return NodeOrRoot(parent)->ChildCount();
    }

    int columnCount(const QModelIndex &) const override { return FTree->Header()->ColumnCount(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The node pointer travels inside the index, so an index kept past the node's deletion
        // would point to freed memory. That is why removals are announced to Qt through the begin
        // and end calls.
        PVirtualNode n = static_cast<PVirtualNode>(index.internalPointer());
        switch (role) {
        case Qt::DisplayRole:
            return FTree->Text(n, index.column());
        case Qt::ToolTipRole: {
            const QString hint = FTree->DoGetHint(n, index.column());
            // An invalid QVariant, unlike an empty string, tells Qt that the cell has no tooltip.
            return hint.isEmpty() ? QVariant() : QVariant(hint);
        }
        case Qt::TextAlignmentRole:
            // Columns hold only a horizontal alignment, so the vertical part is added wherever the
            // alignment is handed out or used for drawing.
            if (TVirtualTreeColumn *c = FTree->Header()->Column(index.column()))
                return int(c->Alignment() | Qt::AlignVCenter);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        TVirtualTreeColumn *c = orientation == Qt::Horizontal ? FTree->Header()->Column(section) : nullptr;
        if (!c)
            return {};
        if (role == Qt::DisplayRole)
            return c->Text();
        if (role == Qt::TextAlignmentRole)
            return int(c->Alignment() | Qt::AlignVCenter);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void HeaderChanged(int AColumn) { emit headerDataChanged(Qt::Horizontal, AColumn, AColumn); }

private:
    TTLXVirtualStringTree *FTree;
};

// Cells are painted by the tree's PaintCell, row by row (so that a cell can
// span its empty neighbours); the delegate gives the row height.
class TTLXTreeDelegate : public QStyledItemDelegate
{
public:
    explicit TTLXTreeDelegate(TTLXVirtualStringTree *ATree) : QStyledItemDelegate(ATree), FTree(ATree) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Only the height matters for the rows: uniform row heights are switched on, so one
        // measured row sets the height for the whole view.
        return QSize(FTree->columnWidth(index.column()), FTree->DefaultNodeHeight());
    }

    // Serves callers that paint a single item through the delegate. drawRow calls PaintCell
    // directly, with spans and indentation; here the cell gets no indent and just the rectangle Qt
    // supplies.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        PVirtualNode n = FTree->NodeOf(index);
        if (n)
            FTree->PaintCell(painter, n, index.column(), option.rect, 0,
                             option.state.testFlag(QStyle::State_Selected));
    }

private:
    TTLXVirtualStringTree *FTree;
};

// ---------------------------------------------------------------------------

TVirtualTreeColumn::TVirtualTreeColumn(TTLXHeader *AHeader, int AIndex) : FHeader(AHeader), FIndex(AIndex) {}

void TVirtualTreeColumn::SetText(const QString &AText)
{
    FText = AText;
    FHeader->ColumnChanged(FIndex);
}

void TVirtualTreeColumn::SetAlignment(Qt::Alignment AAlignment)
{
    // Drops vertical flags, since the drawing code adds AlignVCenter itself and two vertical flags
    // would conflict.
    FAlignment = AAlignment & Qt::AlignHorizontal_Mask;
    FHeader->ColumnChanged(FIndex);
}

int TVirtualTreeColumn::Width() const { return FHeader->sectionSize(FIndex); }

// The width is kept in the header's section and not in the column, so user resizing and this
// setter change the same value. Negative widths become 0.
void TVirtualTreeColumn::SetWidth(int AWidth) { FHeader->resizeSection(FIndex, std::max(0, AWidth)); }

void TVirtualTreeColumn::SetResizable(bool AValue)
{
    FResizable = AValue;
    FHeader->UpdateSectionModes();
}

bool TVirtualTreeColumn::Visible() const { return !FHeader->isSectionHidden(FIndex); }

void TVirtualTreeColumn::SetVisible(bool AValue) { FHeader->setSectionHidden(FIndex, !AValue); }

// ---------------------------------------------------------------------------

TTLXHeader::TTLXHeader(TTLXVirtualStringTree *ATree) : QHeaderView(Qt::Horizontal, ATree), FTree(ATree)
{
    setStretchLastSection(false);
    setHighlightSections(false);
    setSectionsMovable(false);
}

TTLXHeader::~TTLXHeader() = default;

// The column is added between the begin and end calls, so the header has already created its
// section when endInsertColumns returns. Width and resize mode can only be set after that. The
// header keeps ownership of the returned pointer.
TVirtualTreeColumn *TTLXHeader::AddColumn()
{
    const int idx = ColumnCount();
    FTree->FModel->beginInsertColumns(QModelIndex(), idx, idx);
    FColumns.push_back(std::make_unique<TVirtualTreeColumn>(this, idx));
    FTree->FModel->endInsertColumns();
    // Resizing needs an existing section; the header has one for the new column only when it is
    // attached to this model.
    if (count() > idx)
        resizeSection(idx, 50);
    UpdateSectionModes();
    return FColumns.back().get();
}

// Returns null for an index outside the columns. Painting depends on this, since the empty strip
// after the last section is drawn as column -1.
TVirtualTreeColumn *TTLXHeader::Column(int AIndex) const
{
    return AIndex >= 0 && AIndex < ColumnCount() ? FColumns[size_t(AIndex)].get() : nullptr;
}

void TTLXHeader::ClearColumns()
{
    // Without this return an empty header would announce the removal of columns 0 to -1, which is
    // not a valid range. After the call, pointers handed out by AddColumn or Column are dangling.
    if (FColumns.empty())
        return;
    FTree->FModel->beginRemoveColumns(QModelIndex(), 0, ColumnCount() - 1);
    FColumns.clear();
    FTree->FModel->endRemoveColumns();
}

int TTLXHeader::Height() const { return sizeHint().height(); }

// A height of 0 or less restores the style's own height, because sizeHint replaces it only when
// FHeight is above 0. The geometriesChanged signal makes the tree view lay out its header and
// viewport again.
void TTLXHeader::SetHeight(int AHeight)
{
    FHeight = std::max(0, AHeight);
    updateGeometry();
    emit geometriesChanged();
}

void TTLXHeader::SetAutoResize(bool AValue)
{
    FAutoResize = AValue;
    UpdateSectionModes();
}

void TTLXHeader::SetAutoSizeIndex(int AIndex)
{
    FAutoSizeIndex = AIndex;
    UpdateSectionModes();
}

QSize TTLXHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (FHeight > 0)
        s.setHeight(FHeight);
    return s;
}

// Repaints the cells as well as the header, since a column's alignment is also used by PaintCell.
void TTLXHeader::ColumnChanged(int AIndex)
{
    FTree->FModel->HeaderChanged(AIndex);
    viewport()->update();
    FTree->Invalidate();
}

// Applies the resize rules to the sections again. With FAutoResize on and FAutoSizeIndex 2, column
// 2 stretches over the free width and the others follow their Resizable flag; an index that
// matches no column stretches none. The double bound covers a section count that differs from the
// column count.
void TTLXHeader::UpdateSectionModes()
{
    for (int i = 0; i < ColumnCount() && i < count(); ++i) {
        if (FAutoResize && i == FAutoSizeIndex)
            setSectionResizeMode(i, QHeaderView::Stretch);
        else
            setSectionResizeMode(i, FColumns[size_t(i)]->Resizable() ? QHeaderView::Interactive : QHeaderView::Fixed);
    }
}

void TTLXHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!FOwnerDraw) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    PaintOwnerDrawn(painter, rect, logicalIndex);
}

void TTLXHeader::paintEvent(QPaintEvent *e)
{
    // The base call paints the sections through paintSection and has to finish first, since the
    // strip below opens its own painter on the same viewport.
    QHeaderView::paintEvent(e);
    if (!FOwnerDraw)
        return;
    // Right edge of the last section in viewport coordinates. Sections of 300 pixels in total,
    // scrolled by 40, end at 260; in a viewport 400 wide the strip to fill starts at 260 and is
    // 140 wide.
    const int used = length() - offset();
    if (used < viewport()->width()) {
        QPainter p(viewport());
        PaintOwnerDrawn(&p, QRect(used, 0, viewport()->width() - used, viewport()->height()), -1);
    }
}

// Asks the tree's handler which elements it wants to draw, then draws only the ones it did not
// claim. With no handler elements stays as it was constructed, and the same info object goes to
// both callbacks.
void TTLXHeader::PaintOwnerDrawn(QPainter *painter, const QRect &rect, int column) const
{
    THeaderPaintInfo info;
    info.TargetCanvas = painter;
    info.PaintRectangle = rect;
    info.Column = column;
    THeaderPaintElements elements;
    FTree->DoHeaderDrawQueryElements(info, elements);

    // The save and restore pair keeps pen, font or clip changes made by the handler away from the
    // caption below and from the next section.
    painter->save();
    if (!(elements & hpeBackground))
        painter->fillRect(rect, palette().color(QPalette::Button));
    if (elements)
        FTree->DoAdvancedHeaderDraw(info, elements);
    painter->restore();

    TVirtualTreeColumn *c = Column(column);
    if (c && !(elements & hpeText) && !c->Text().isEmpty()) {
        painter->save();
        painter->setFont(font());
        painter->setPen(FFontColor);
        // Leaves 4 pixels on either side, so a section 50 wide has 42 for its caption; a longer
        // caption is cut with an ellipsis.
        const QRect textRect = rect.adjusted(4, 0, -4, 0);
        const QString shown = painter->fontMetrics().elidedText(c->Text(), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, int(c->Alignment() | Qt::AlignVCenter | Qt::TextSingleLine), shown);
        painter->restore();
    }
}

// ---------------------------------------------------------------------------

TTLXVirtualStringTree::TTLXVirtualStringTree(QWidget *AParent)
    : QTreeView(AParent), FRoot(std::make_unique<TVirtualNode>())
{
    // The order matters: setModel makes the view ask for row and column counts at once, and the
    // column count is read through the tree's header. FRoot, FModel and FHeader therefore have to
    // be set before it.
    FModel = new TTLXTreeModel(this);
    FHeader = new TTLXHeader(this);
    setHeader(FHeader);
    setModel(FModel);
    FDelegate = new TTLXTreeDelegate(this);
    setItemDelegate(FDelegate);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // Drag events of a scroll area arrive at its viewport, so that is the widget that must accept
    // drops.
    viewport()->setAcceptDrops(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FireUpdateScrollBars(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { FireUpdateScrollBars(); });
}

TTLXVirtualStringTree::~TTLXVirtualStringTree()
{
    // OnFreeNode runs while the nodes and the model are still whole, so handlers can read a node's
    // data and parents.
    FreeNodes(FRoot.get());
    // The view must not keep indexes into nodes that are about to go.
    QTreeView::setModel(nullptr);
    FRoot.reset();
}

// Maps null and the hidden root to the invalid index, the counterpart of NodeOrRoot in the model.
// Callers may therefore pass the root as a parent without a check.
QModelIndex TTLXVirtualStringTree::IndexOf(PVirtualNode ANode, int AColumn) const
{
    if (!ANode || ANode == FRoot.get())
        return {};
    return FModel->MakeIndex(ANode, AColumn);
}

PVirtualNode TTLXVirtualStringTree::NodeOf(const QModelIndex &AIndex) const
{
    // The internal pointer is a node only in indexes of this model; casting one from another model
    // would give a meaningless pointer.
    if (!AIndex.isValid() || AIndex.model() != FModel)
        return nullptr;
    return static_cast<PVirtualNode>(AIndex.internalPointer());
}

// Restores the rule that Children[i]->Index equals i. Siblings before AFrom keep their place, so
// an insert or removal only has to start at the changed position.
void TTLXVirtualStringTree::Renumber(PVirtualNode AParent, int AFrom)
{
    for (int i = std::max(0, AFrom); i < AParent->ChildCount(); ++i)
        AParent->Children[size_t(i)]->Index = i;
}

// The single path by which nodes enter the tree; a null parent means the hidden root. The position
// is clamped to 0 up to the child count: with 3 children, 7 becomes 3 and appends.
PVirtualNode TTLXVirtualStringTree::Attach(PVirtualNode AParent, int APosition, std::any &&AData)
{
    PVirtualNode p = AParent ? AParent : FRoot.get();
    APosition = std::clamp(APosition, 0, p->ChildCount());
    FModel->beginInsertRows(IndexOf(p), APosition, APosition);
    auto node = std::make_unique<TVirtualNode>();
    node->Parent = p;
    node->Data = std::move(AData);
    // Taken before the move below empties the unique_ptr. The pointer stays valid when the vector
    // grows, since only the owning pointers are moved, not the nodes.
    PVirtualNode result = node.get();
    p->Children.insert(p->Children.begin() + APosition, std::move(node));
    // Also sets the new node's own Index, and must come before endInsertRows, when views start to
    // ask for indexes.
    Renumber(p, APosition);
    ++FTotalCount;
    FModel->endInsertRows();
    return result;
}

PVirtualNode TTLXVirtualStringTree::AddChild(PVirtualNode AParent, std::any AData)
{
    PVirtualNode p = AParent ? AParent : FRoot.get();
    return Attach(p, p->ChildCount(), std::move(AData));
}

// Turns the mode into a parent and a position for Attach. Inserting after a node with Index 2 uses
// position 3. The root has no siblings, so before and after it mean first and last among the
// top-level nodes.
PVirtualNode TTLXVirtualStringTree::InsertNode(PVirtualNode ANode, TVTNodeAttachMode AMode, std::any AData)
{
    PVirtualNode target = ANode ? ANode : FRoot.get();
    switch (AMode) {
    case TVTNodeAttachMode::amInsertBefore:
        if (target == FRoot.get())
            return Attach(FRoot.get(), 0, std::move(AData));
        return Attach(target->Parent, target->Index, std::move(AData));
    case TVTNodeAttachMode::amInsertAfter:
        if (target == FRoot.get())
            return Attach(FRoot.get(), FRoot->ChildCount(), std::move(AData));
        return Attach(target->Parent, target->Index + 1, std::move(AData));
    case TVTNodeAttachMode::amAddChildFirst:
        return Attach(target, 0, std::move(AData));
    case TVTNodeAttachMode::amAddChildLast:
        break;
    }
    return Attach(target, target->ChildCount(), std::move(AData));
}

// Counts the node itself too: a node with two childless children gives 3.
static int CountNodes(PVirtualNode ANode)
{
    int n = 1;
    for (const auto &c : ANode->Children)
        n += CountNodes(c.get());
    return n;
}

// Only announces the nodes; the memory goes when the owning vectors are cleared. Children are
// reported before their parent. A handler must not add or delete nodes, since these loops walk the
// live Children vectors.
void TTLXVirtualStringTree::FreeNodes(PVirtualNode ANode)
{
    for (const auto &c : ANode->Children)
        FreeNodes(c.get());
    if (ANode != FRoot.get() && OnFreeNode)
        OnFreeNode(this, ANode);
}

void TTLXVirtualStringTree::DeleteNode(PVirtualNode ANode)
{
    if (!ANode || ANode == FRoot.get() || !ANode->Parent)
        return;
    PVirtualNode p = ANode->Parent;
    const int pos = ANode->Index;
    FreeNodes(ANode);
    // Counted before the erase, because the whole subtree is destroyed with its top node and
    // FTotalCount must drop by all of it.
    const int count = CountNodes(ANode);
    FModel->beginRemoveRows(IndexOf(p), pos, pos);
    p->Children.erase(p->Children.begin() + pos);
    Renumber(p, pos);
    FTotalCount -= count;
    FModel->endRemoveRows();
}

void TTLXVirtualStringTree::DeleteChildren(PVirtualNode ANode)
{
    PVirtualNode p = ANode ? ANode : FRoot.get();
    if (p->Children.empty())
        return;
    for (const auto &c : p->Children)
        FreeNodes(c.get());
    // The count includes p, which stays, hence the minus one: two children with one child each
    // give 5 - 1 = 4.
    const int count = CountNodes(p) - 1;
    FModel->beginRemoveRows(IndexOf(p), 0, p->ChildCount() - 1);
    p->Children.clear();
    FTotalCount -= count;
    FModel->endRemoveRows();
}

void TTLXVirtualStringTree::Clear()
{
    if (OnStateChange)
        OnStateChange(this, tsClearing, {});
    // Handlers are called before the reset begins, while the nodes still exist. The state callback
    // encloses the whole run, so listeners can tell a full clear from single deletions.
    FreeNodes(FRoot.get());
    FModel->beginResetModel();
    FRoot->Children.clear();
    FTotalCount = 0;
    FModel->endResetModel();
    if (OnStateChange)
        OnStateChange(this, {}, tsClearing);
}

PVirtualNode TTLXVirtualStringTree::GetFirst() const { return GetFirstChild(nullptr); }

// Steps through the tree in display order, collapsed parts included: first child, else next
// sibling, else the next sibling of the nearest ancestor that has one. The climb ends at the
// hidden root, which gives null after the last node.
PVirtualNode TTLXVirtualStringTree::GetNext(PVirtualNode ANode) const
{
    if (!ANode)
        return nullptr;
    if (!ANode->Children.empty())
        return ANode->Children.front().get();
    while (ANode && ANode != FRoot.get()) {
        if (PVirtualNode s = GetNextSibling(ANode))
            return s;
        ANode = ANode->Parent;
    }
    return nullptr;
}

PVirtualNode TTLXVirtualStringTree::GetPrevious(PVirtualNode ANode) const
{
    if (!ANode || ANode == FRoot.get())
        return nullptr;
    if (PVirtualNode s = GetPreviousSibling(ANode)) {
        // The node before a sibling is the last, deepest one in the previous sibling's subtree. If
        // A has children A1 and A2 and is followed by B, the one before B is A2, not A.
        while (!s->Children.empty())
            s = s->Children.back().get();
        return s;
    }
    return ANode->Parent == FRoot.get() ? nullptr : ANode->Parent;
}

PVirtualNode TTLXVirtualStringTree::GetLast() const
{
    PVirtualNode n = FRoot.get();
    while (!n->Children.empty())
        n = n->Children.back().get();
    return n == FRoot.get() ? nullptr : n;
}

PVirtualNode TTLXVirtualStringTree::GetFirstChild(PVirtualNode ANode) const
{
    PVirtualNode p = ANode ? ANode : FRoot.get();
    return p->Children.empty() ? nullptr : p->Children.front().get();
}

PVirtualNode TTLXVirtualStringTree::GetLastChild(PVirtualNode ANode) const
{
    PVirtualNode p = ANode ? ANode : FRoot.get();
    return p->Children.empty() ? nullptr : p->Children.back().get();
}

PVirtualNode TTLXVirtualStringTree::GetNextSibling(PVirtualNode ANode) const
{
    if (!ANode || !ANode->Parent)
        return nullptr;
    const int next = ANode->Index + 1;
    return next < ANode->Parent->ChildCount() ? ANode->Parent->Children[size_t(next)].get() : nullptr;
}

PVirtualNode TTLXVirtualStringTree::GetPreviousSibling(PVirtualNode ANode) const
{
    if (!ANode || !ANode->Parent || ANode->Index == 0)
        return nullptr;
    return ANode->Parent->Children[size_t(ANode->Index - 1)].get();
}

// Top-level nodes have level 0: the count starts at -1 and rises once per node below the root.
// Null and the root also come out as 0.
int TTLXVirtualStringTree::GetNodeLevel(PVirtualNode ANode) const
{
    int level = -1;
    for (PVirtualNode n = ANode; n && n != FRoot.get(); n = n->Parent)
        ++level;
    return std::max(0, level);
}

// The tree stores no texts, so each call goes to OnGetText; without a handler cells are empty.
// Painting may ask for the same cell several times, so the handler should be quick and give steady
// answers.
QString TTLXVirtualStringTree::Text(PVirtualNode ANode, int AColumn) const
{
    QString text;
    if (ANode && OnGetText)
        OnGetText(const_cast<TTLXVirtualStringTree *>(this), ANode, AColumn, text);
    return text;
}

QString TTLXVirtualStringTree::DoGetHint(PVirtualNode ANode, int AColumn) const
{
    QString hint;
    if (ANode && OnGetHint)
        OnGetHint(const_cast<TTLXVirtualStringTree *>(this), ANode, AColumn, hint);
    return hint;
}

void TTLXVirtualStringTree::DoHeaderDrawQueryElements(THeaderPaintInfo &AInfo, THeaderPaintElements &AElements)
{
    if (OnHeaderDrawQueryElements)
        OnHeaderDrawQueryElements(this, AInfo, AElements);
}

void TTLXVirtualStringTree::DoAdvancedHeaderDraw(THeaderPaintInfo &AInfo, THeaderPaintElements AElements)
{
    if (OnAdvancedHeaderDraw)
        OnAdvancedHeaderDraw(this, AInfo, AElements);
}

PVirtualNode TTLXVirtualStringTree::FocusedNode() const { return NodeOf(currentIndex()); }

// NoUpdate moves the current row without touching the selection.
void TTLXVirtualStringTree::SetFocusedNode(PVirtualNode ANode)
{
    selectionModel()->setCurrentIndex(IndexOf(ANode), QItemSelectionModel::NoUpdate);
}

bool TTLXVirtualStringTree::Selected(PVirtualNode ANode) const
{
    const QModelIndex idx = IndexOf(ANode);
    return idx.isValid() && selectionModel()->isSelected(idx);
}

void TTLXVirtualStringTree::SetSelected(PVirtualNode ANode, bool AValue)
{
    const QModelIndex idx = IndexOf(ANode);
    if (!idx.isValid())
        return;
    // Selects the full row although the index is in column 0; Selected and drawRow test column 0
    // alone and depend on this.
    selectionModel()->select(idx, (AValue ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                      QItemSelectionModel::Rows);
}

// Visits every node, so the result is in tree order and includes selected nodes under collapsed
// parents; the cost grows with the size of the tree.
std::vector<PVirtualNode> TTLXVirtualStringTree::GetSelectedNodes() const
{
    std::vector<PVirtualNode> result;
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
        if (Selected(n))
            result.push_back(n);
    return result;
}

int TTLXVirtualStringTree::SelectedCount() const { return int(selectionModel()->selectedRows().size()); }

bool TTLXVirtualStringTree::Expanded(PVirtualNode ANode) const { return isExpanded(IndexOf(ANode)); }

void TTLXVirtualStringTree::SetExpanded(PVirtualNode ANode, bool AValue) { setExpanded(IndexOf(ANode), AValue); }

// QTreeView's scrollTo also expands collapsed parents, so this can change which nodes are open.
void TTLXVirtualStringTree::ScrollIntoView(PVirtualNode ANode) { scrollTo(IndexOf(ANode)); }

PVirtualNode TTLXVirtualStringTree::GetNodeAt(const QPoint &AViewportPos) const
{
    return NodeOf(indexAt(AViewportPos));
}

QRect TTLXVirtualStringTree::GetDisplayRect(PVirtualNode ANode, int AColumn) const
{
    return visualRect(IndexOf(ANode, AColumn));
}

void TTLXVirtualStringTree::InvalidateNode(PVirtualNode ANode)
{
    QRect r = visualRect(IndexOf(ANode));
    // The rectangle is empty when the row is not laid out, for example under a collapsed parent.
    if (r.isEmpty())
        return;
    // visualRect covers only column 0, so it is widened to repaint the whole row.
    r.setLeft(0);
    r.setRight(viewport()->width());
    viewport()->update(r);
}

void TTLXVirtualStringTree::Invalidate() { viewport()->update(); }

// Sorts one level, then each subtree. OnCompareNodes must be set, which SortTree checks, and must
// order nodes consistently, as std::stable_sort requires. Equal nodes keep their order in both
// directions, because descending tests for result > 0 instead of reversing the list.
void TTLXVirtualStringTree::SortChildren(PVirtualNode AParent, int AColumn, Qt::SortOrder ADirection)
{
    std::stable_sort(AParent->Children.begin(), AParent->Children.end(),
                     [&](const std::unique_ptr<TVirtualNode> &a, const std::unique_ptr<TVirtualNode> &b) {
                         int result = 0;
                         OnCompareNodes(this, a.get(), b.get(), AColumn, result);
                         return ADirection == Qt::AscendingOrder ? result < 0 : result > 0;
                     });
    Renumber(AParent, 0);
    for (const auto &c : AParent->Children)
        SortChildren(c.get(), AColumn, ADirection);
}

void TTLXVirtualStringTree::SortTree(int AColumn, Qt::SortOrder ADirection)
{
    if (!OnCompareNodes || FRoot->Children.empty())
        return;
    // Must be sent before the persistent indexes are read: views and selection models may create
    // such indexes in response to the signal, and those have to be remapped too.
    emit FModel->layoutAboutToBeChanged();
    const QModelIndexList before = FModel->persistentIndexList();
    std::vector<std::pair<PVirtualNode, int>> kept;
    kept.reserve(size_t(before.size()));
    // Old indexes hold row numbers that the sort makes stale, so each is remembered as node and
    // column. Afterwards IndexOf builds its replacement from the renumbered Index, which keeps
    // selection, focus and expansion on the same nodes.
    for (const QModelIndex &i : before)
        kept.emplace_back(NodeOf(i), i.column());
    SortChildren(FRoot.get(), AColumn, ADirection);
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto &[node, column] : kept)
        after.append(IndexOf(node, column));
    FModel->changePersistentIndexList(before, after);
    emit FModel->layoutChanged();
}

// Calls nest: only the outermost pair switches painting and reports the state. Each call needs its
// EndUpdate, or the viewport stays frozen.
void TTLXVirtualStringTree::BeginUpdate()
{
    if (FUpdateCount++ == 0) {
        viewport()->setUpdatesEnabled(false);
        if (OnStateChange)
            OnStateChange(this, tsUpdating, {});
    }
}

void TTLXVirtualStringTree::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go negative.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0) {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
        if (OnStateChange)
            OnStateChange(this, {}, tsUpdating);
    }
}

void TTLXVirtualStringTree::SetColor(const QColor &AColor)
{
    // PaintCell fills cells with FColor, while the palette colours what Qt paints itself, such as
    // the area below the last row; both are set so that they match.
    FColor = AColor;
    QPalette p = palette();
    p.setColor(QPalette::Base, AColor);
    p.setColor(QPalette::Window, AColor);
    setPalette(p);
    Invalidate();
}

void TTLXVirtualStringTree::SetFontColor(const QColor &AColor)
{
    FFontColor = AColor;
    QPalette p = palette();
    p.setColor(QPalette::Text, AColor);
    setPalette(p);
    Invalidate();
}

void TTLXVirtualStringTree::SetDefaultNodeHeight(int AHeight)
{
    FDefaultNodeHeight = std::max(1, AHeight);
    // The view keeps the measured row height, so a new layout is needed before the delegate's new
    // size takes effect.
    scheduleDelayedItemsLayout();
}

// Paints one cell from back to front: background, OnBeforeCellPaint, selection, text,
// OnAfterCellPaint. The cell rectangle may span several columns and is also the clip, so handlers
// do not draw over neighbours. The painter's state is restored at the end.
void TTLXVirtualStringTree::PaintCell(QPainter *painter, PVirtualNode node, int column, const QRect &cellRect,
                                      int indent, bool selected) const
{
    auto *self = const_cast<TTLXVirtualStringTree *>(this);
    painter->save();
    painter->setClipRect(cellRect);
    painter->setPen(Qt::NoPen);
    painter->setBrush(FColor);
    painter->fillRect(cellRect, FColor);
    // With a cell 100 wide at x 0, indent 20 and both margins 4, the content starts at 24 and the
    // text at 28, leaving 64 pixels for the text.
    QRect content = cellRect.adjusted(indent + FMargin, 0, -FMargin, 0);
    if (OnBeforeCellPaint)
        OnBeforeCellPaint(self, painter, node, column, TVTCellPaintMode::cpmPaint, cellRect, content);
    // This fill covers the whole cell, so on a selected row an opaque selection colour hides what
    // OnBeforeCellPaint drew.
    if (selected) {
        const QColor c = hasFocus() ? FColors.FocusedSelectionColor : FColors.UnfocusedSelectionColor;
        painter->setBrush(c);
        painter->fillRect(cellRect, c);
    }

    const QString text = Text(node, column);
    painter->setFont(font());
    painter->setPen(FFontColor);
    const QRect textRect = content.adjusted(FTextMargin, 0, -FTextMargin, 0);
    bool defaultDraw = true;
    // A handler that draws the text itself clears defaultDraw to keep the standard text from being
    // drawn on top.
    if (OnDrawText)
        OnDrawText(self, painter, node, column, text, textRect, defaultDraw);
    if (defaultDraw && !text.isEmpty()) {
        Qt::Alignment al = Qt::AlignLeft;
        if (TVirtualTreeColumn *c = FHeader->Column(column))
            al = c->Alignment();
        const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, int(al | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }
    if (OnAfterCellPaint)
        OnAfterCellPaint(self, painter, node, column, cellRect);
    painter->restore();
}

// Replaces Qt's row painting. It collects the visible columns in visual order, joins cells with
// their empty neighbours where allowed, paints each through PaintCell and draws the grid lines
// last, over the finished cells.
void TTLXVirtualStringTree::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    PVirtualNode node = NodeOf(index);
    if (!node)
        return;
    const bool selected = selectionModel() && selectionModel()->isSelected(IndexOf(node, 0));
    // With a decorated root, top-level rows are indented one step to make room for their expand
    // marks: a node at level 2 with an indentation of 20 starts at 60.
    const int level = GetNodeLevel(node) + (rootIsDecorated() ? 1 : 0);
    const int indent = level * indentation();
    const int treeColumn = FHeader->logicalIndex(treePosition() < 0 ? 0 : treePosition());

    std::vector<int> columns;
    for (int v = 0; v < FHeader->count(); ++v) {
        const int l = FHeader->logicalIndex(v);
        if (!FHeader->isSectionHidden(l))
            columns.push_back(l);
    }

    std::vector<int> rightEdges;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int col = columns[i];
        const int x = columnViewportPosition(col);
        int w = columnWidth(col);
        size_t last = i;
        // Text runs on over empty cells to its right. With widths 100, 50, 50 and 80 and only the
        // first and last cells filled, the first is painted 200 wide and the loop goes on at the
        // fourth; grid lines fall at 199 and 279. An empty cell never starts a span.
        if (FAutoSpanColumns && !Text(node, col).isEmpty()) {
            while (last + 1 < columns.size() && Text(node, columns[last + 1]).isEmpty()) {
                ++last;
                w += columnWidth(columns[last]);
            }
        }
        const QRect cell(x, option.rect.y(), w, option.rect.height());
        PaintCell(painter, node, col, cell, col == treeColumn ? indent : 0, selected);
        // Branches come after PaintCell, whose background fill covers the indent area and would
        // erase them.
        if (col == treeColumn && indent > 0)
            drawBranches(painter, QRect(x, option.rect.y(), indent, option.rect.height()), index);
        rightEdges.push_back(x + w - 1);
        i = last;
    }

    if (FShowVertGridLines) {
        painter->save();
        QPen pen(FColors.GridLineColor);
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        for (int x : rightEdges)
            painter->drawLine(x, option.rect.top(), x, option.rect.bottom());
        painter->restore();
    }
}

// Reached from scrolling, geometry updates and resizing, which can overlap for a single change, so
// the handler must cope with repeated calls.
void TTLXVirtualStringTree::FireUpdateScrollBars()
{
    if (OnUpdateScrollBars)
        OnUpdateScrollBars(this);
}

void TTLXVirtualStringTree::updateGeometries()
{
    QTreeView::updateGeometries();
    FireUpdateScrollBars();
}

void TTLXVirtualStringTree::resizeEvent(QResizeEvent *e)
{
    QTreeView::resizeEvent(e);
    FireUpdateScrollBars();
}

// The base class runs first, so selection and current node are already updated when the handler is
// called; the move and release handlers follow the same order. Positions are in viewport
// coordinates, as GetNodeAt expects.
void TTLXVirtualStringTree::mousePressEvent(QMouseEvent *e)
{
    QTreeView::mousePressEvent(e);
    if (OnMouseDown) {
        const QPoint p = e->position().toPoint();
        OnMouseDown(this, e->button(), e->modifiers(), p.x(), p.y());
    }
}

void TTLXVirtualStringTree::mouseMoveEvent(QMouseEvent *e)
{
    QTreeView::mouseMoveEvent(e);
    if (OnMouseMove) {
        const QPoint p = e->position().toPoint();
        OnMouseMove(this, e->modifiers(), p.x(), p.y());
    }
}

void TTLXVirtualStringTree::mouseReleaseEvent(QMouseEvent *e)
{
    QTreeView::mouseReleaseEvent(e);
    if (OnMouseUp) {
        const QPoint p = e->position().toPoint();
        OnMouseUp(this, e->button(), e->modifiers(), p.x(), p.y());
    }
}

// Decides for enter, move and drop alike. A drag is refused unless its data yields a
// TTLXDragObjectTable and OnDragOver sets accept; without that handler nothing can be dropped.
bool TTLXVirtualStringTree::AcceptsDrag(QDropEvent *e)
{
    TTLXDragObjectTable *source = TTLXDragObjectTable::FromMimeData(e->mimeData());
    bool accept = false;
    if (source && OnDragOver)
        OnDragOver(this, source, e->position().toPoint(), accept);
    if (accept)
        e->acceptProposedAction();
    else
        e->ignore();
    return accept;
}

void TTLXVirtualStringTree::dragEnterEvent(QDragEnterEvent *e) { AcceptsDrag(e); }

void TTLXVirtualStringTree::dragMoveEvent(QDragMoveEvent *e) { AcceptsDrag(e); }

void TTLXVirtualStringTree::dropEvent(QDropEvent *e)
{
    // Asks again at the drop position. Passing this test also means that FromMimeData found a
    // source object for OnDragDrop.
    if (!AcceptsDrag(e))
        return;
    if (OnDragDrop)
        OnDragDrop(this, TTLXDragObjectTable::FromMimeData(e->mimeData()), e->position().toPoint());
}

} // namespace tlx
