#pragma once
// Our tree-and-grid control: a QTreeView over a model of nodes that its
// owner fills. Every node holds one record of the owner's own type; cell
// texts, hints, cell and header painting and sorting are asked of the
// owner through the events below, so a table shows its records without
// copying them into the model. The tree owns its nodes, header and
// columns; the PVirtualNode handles it returns stay valid until that node
// is deleted. GUI thread only.

#include "foundation/widgets/control_events.h"
#include "foundation/widgets/drag_drop_engine.h"

#include <QColor>
#include <QHeaderView>
#include <QTreeView>

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace tlx {

class TTLXVirtualStringTree;
class TTLXTreeModel;
class TTLXTreeDelegate;

struct TVirtualNode
{
    TVirtualNode *Parent = nullptr;
    int Index = 0; // among its siblings
    std::vector<std::unique_ptr<TVirtualNode>> Children;
    std::any Data;

    int ChildCount() const { return int(Children.size()); }
};
using PVirtualNode = TVirtualNode *;

enum class TVTNodeAttachMode { amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };

enum class TVTCellPaintMode { cpmPaint, cpmGetContentMargin };

enum THeaderPaintElement {
    hpeBackground = 0x01,
    hpeDropMark = 0x02,
    hpeHeaderGlyph = 0x04,
    hpeSortGlyph = 0x08,
    hpeText = 0x10,
    hpeOverlay = 0x20,
};
Q_DECLARE_FLAGS(THeaderPaintElements, THeaderPaintElement)

struct THeaderPaintInfo
{
    QPainter *TargetCanvas = nullptr;
    QRect PaintRectangle;
    int Column = -1; // -1: the empty area right of the last column
};

enum TVirtualTreeState {
    tsUpdating = 0x01, // between the first BeginUpdate and the last EndUpdate
    tsClearing = 0x02, // while Clear frees the nodes
};
Q_DECLARE_FLAGS(TVirtualTreeStates, TVirtualTreeState)

using TVTCompareEvent = std::function<void(TTLXVirtualStringTree *Sender, PVirtualNode Node1,
                                           PVirtualNode Node2, int Column, int &Result)>;
using TVSTGetTextEvent = std::function<void(TTLXVirtualStringTree *Sender, PVirtualNode Node,
                                            int Column, QString &CellText)>;
using TVTAdvancedHeaderPaintEvent = std::function<void(TTLXVirtualStringTree *Sender,
                                                       THeaderPaintInfo &PaintInfo,
                                                       THeaderPaintElements Elements)>;
using TVTHeaderPaintQueryElementsEvent = std::function<void(TTLXVirtualStringTree *Sender,
                                                            THeaderPaintInfo &PaintInfo,
                                                            THeaderPaintElements &Elements)>;
using TVTBeforeCellPaintEvent = std::function<void(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas,
                                                   PVirtualNode Node, int Column,
                                                   TVTCellPaintMode CellPaintMode,
                                                   const QRect &CellRect, QRect &ContentRect)>;
using TVTAfterCellPaintEvent = std::function<void(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas,
                                                  PVirtualNode Node, int Column, const QRect &CellRect)>;
using TVTDrawTextEvent = std::function<void(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas,
                                            PVirtualNode Node, int Column, const QString &Text,
                                            const QRect &CellRect, bool &DefaultDraw)>;
using TVTFreeNodeEvent = std::function<void(TTLXVirtualStringTree *Sender, PVirtualNode Node)>;
using TVSTGetHintEvent = std::function<void(TTLXVirtualStringTree *Sender, PVirtualNode Node,
                                            int Column, QString &HintText)>;
using TVTStateChangeEvent = std::function<void(TTLXVirtualStringTree *Sender,
                                               TVirtualTreeStates Enter, TVirtualTreeStates Leave)>;
// Source: the drag object of a drag of the program's own; Pt in viewport
// coordinates. Accept starts False.
using TVTDragOverEvent = std::function<void(TTLXVirtualStringTree *Sender, TTLXDragObjectTable *Source,
                                            const QPoint &Pt, bool &Accept)>;
using TVTDragDropEvent = std::function<void(TTLXVirtualStringTree *Sender, TTLXDragObjectTable *Source,
                                            const QPoint &Pt)>;

class TTLXHeader;

// One column of the header; owned by the header, alive until the columns
// are cleared.
class TVirtualTreeColumn
{
public:
    TVirtualTreeColumn(TTLXHeader *AHeader, int AIndex);

    int Index() const { return FIndex; }
    QString Text() const { return FText; }
    void SetText(const QString &AText);
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment AAlignment);
    int Width() const;
    void SetWidth(int AWidth);
    // Whether the operator may drag the column's edge.
    bool Resizable() const { return FResizable; }
    void SetResizable(bool AValue);
    bool Visible() const;
    void SetVisible(bool AValue);

private:
    TTLXHeader *FHeader;
    int FIndex;
    QString FText;
    Qt::Alignment FAlignment = Qt::AlignLeft;
    bool FResizable = true;
};

class TTLXHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TTLXHeader(TTLXVirtualStringTree *ATree);
    ~TTLXHeader() override;

    TVirtualTreeColumn *AddColumn();
    TVirtualTreeColumn *Column(int AIndex) const;
    int ColumnCount() const { return int(FColumns.size()); }
    void ClearColumns();

    // 0: the height that the font asks for.
    int Height() const;
    void SetHeight(int AHeight);
    // With auto-resize on, column AutoSizeIndex takes the width that the
    // other columns leave.
    bool AutoResize() const { return FAutoResize; }
    void SetAutoResize(bool AValue);
    int AutoSizeIndex() const { return FAutoSizeIndex; }
    void SetAutoSizeIndex(int AIndex);
    // Owner-drawn headers are painted through the tree's header events.
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool AValue) { FOwnerDraw = AValue; viewport()->update(); }
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor &AColor) { FFontColor = AColor; viewport()->update(); }

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *e) override;

private:
    friend class TVirtualTreeColumn;
    void ColumnChanged(int AIndex);
    void UpdateSectionModes();
    void PaintOwnerDrawn(QPainter *painter, const QRect &rect, int column) const;

    TTLXVirtualStringTree *FTree;
    std::vector<std::unique_ptr<TVirtualTreeColumn>> FColumns;
    int FHeight = 0;
    bool FAutoResize = false;
    int FAutoSizeIndex = -1;
    bool FOwnerDraw = false;
    QColor FFontColor = Qt::black;
};

struct TVTColors
{
    QColor FocusedSelectionColor{0x8C, 0x8C, 0x8C};
    QColor FocusedSelectionBorderColor{0x8C, 0x8C, 0x8C};
    QColor UnfocusedSelectionColor{0xC0, 0xC0, 0xC0};
    QColor UnfocusedSelectionBorderColor{0xC0, 0xC0, 0xC0};
    QColor GridLineColor{0x8C, 0x8C, 0x8C};
};

class TTLXVirtualStringTree : public QTreeView
{
    Q_OBJECT
public:
    explicit TTLXVirtualStringTree(QWidget *AParent = nullptr);
    ~TTLXVirtualStringTree() override;

    TTLXHeader *Header() const { return FHeader; }

    // Nodes. A null parent means the top level.
    PVirtualNode RootNode() const { return FRoot.get(); }
    PVirtualNode AddChild(PVirtualNode AParent, std::any AData = {});
    PVirtualNode InsertNode(PVirtualNode ANode, TVTNodeAttachMode AMode, std::any AData = {});
    void DeleteNode(PVirtualNode ANode);
    void DeleteChildren(PVirtualNode ANode);
    void Clear();

    int RootNodeCount() const { return FRoot->ChildCount(); }
    int TotalCount() const { return FTotalCount; }
    int ChildCount(PVirtualNode ANode) const { return (ANode ? ANode : FRoot.get())->ChildCount(); }
    // Depth-first over every level, first to last.
    PVirtualNode GetFirst() const;
    PVirtualNode GetNext(PVirtualNode ANode) const;
    PVirtualNode GetPrevious(PVirtualNode ANode) const;
    PVirtualNode GetLast() const;
    PVirtualNode GetFirstChild(PVirtualNode ANode) const;
    PVirtualNode GetLastChild(PVirtualNode ANode) const;
    PVirtualNode GetNextSibling(PVirtualNode ANode) const;
    PVirtualNode GetPreviousSibling(PVirtualNode ANode) const;
    int GetNodeLevel(PVirtualNode ANode) const;

    // The node's record, or null when it holds no record of type T.
    template <class T> T *GetNodeData(PVirtualNode ANode) const
    {
        return ANode ? std::any_cast<T>(&ANode->Data) : nullptr;
    }
    int NodeDataSize() const { return FNodeDataSize; }
    void SetNodeDataSize(int ASize) { FNodeDataSize = ASize; }

    // The cell text as OnGetText gives it.
    QString Text(PVirtualNode ANode, int AColumn) const;

    PVirtualNode FocusedNode() const;
    void SetFocusedNode(PVirtualNode ANode);
    bool Selected(PVirtualNode ANode) const;
    void SetSelected(PVirtualNode ANode, bool AValue);
    std::vector<PVirtualNode> GetSelectedNodes() const;
    int SelectedCount() const;
    bool Expanded(PVirtualNode ANode) const;
    void SetExpanded(PVirtualNode ANode, bool AValue);
    void ScrollIntoView(PVirtualNode ANode);
    PVirtualNode GetNodeAt(const QPoint &AViewportPos) const;
    // In viewport coordinates; empty for a node that is not laid out.
    QRect GetDisplayRect(PVirtualNode ANode, int AColumn) const;
    void InvalidateNode(PVirtualNode ANode);
    void Invalidate();

    void SortTree(int AColumn, Qt::SortOrder ADirection);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Looks.
    QColor Color() const { return FColor; }
    void SetColor(const QColor &AColor);
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor &AColor);
    TVTColors &Colors() { return FColors; }
    int DefaultNodeHeight() const { return FDefaultNodeHeight; }
    void SetDefaultNodeHeight(int AHeight);
    int TextMargin() const { return FTextMargin; }
    void SetTextMargin(int AValue) { FTextMargin = AValue; }
    int Margin() const { return FMargin; }
    void SetMargin(int AValue) { FMargin = AValue; }
    bool ShowVertGridLines() const { return FShowVertGridLines; }
    void SetShowVertGridLines(bool AValue) { FShowVertGridLines = AValue; Invalidate(); }
    // A cell with text runs on over the empty cells to its right.
    bool AutoSpanColumns() const { return FAutoSpanColumns; }
    void SetAutoSpanColumns(bool AValue) { FAutoSpanColumns = AValue; Invalidate(); }

    QModelIndex IndexOf(PVirtualNode ANode, int AColumn = 0) const;
    PVirtualNode NodeOf(const QModelIndex &AIndex) const;

    TVTCompareEvent OnCompareNodes;
    TVSTGetTextEvent OnGetText;
    TVTAdvancedHeaderPaintEvent OnAdvancedHeaderDraw;
    TVTHeaderPaintQueryElementsEvent OnHeaderDrawQueryElements;
    TVTBeforeCellPaintEvent OnBeforeCellPaint;
    TVTAfterCellPaintEvent OnAfterCellPaint;
    TVTDrawTextEvent OnDrawText;
    TVTFreeNodeEvent OnFreeNode;
    TVSTGetHintEvent OnGetHint;
    TVTStateChangeEvent OnStateChange;
    // After scrolling, resizing or a change of the rows.
    TNotifyEvent OnUpdateScrollBars;
    // Mouse over the rows (viewport coordinates), after the tree's own
    // handling of the button (selection and focus).
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    // Drops of the program's own drag objects; other drags are refused.
    TVTDragOverEvent OnDragOver;
    TVTDragDropEvent OnDragDrop;

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    bool AcceptsDrag(QDropEvent *e);
    friend class TTLXTreeModel;
    friend class TTLXTreeDelegate;
    friend class TTLXHeader;

    QString DoGetHint(PVirtualNode ANode, int AColumn) const;
    void DoHeaderDrawQueryElements(THeaderPaintInfo &AInfo, THeaderPaintElements &AElements);
    void DoAdvancedHeaderDraw(THeaderPaintInfo &AInfo, THeaderPaintElements AElements);
    void PaintCell(QPainter *painter, PVirtualNode node, int column, const QRect &cellRect, int indent,
                   bool selected) const;
    void FreeNodes(PVirtualNode ANode);
    void Renumber(PVirtualNode AParent, int AFrom);
    PVirtualNode Attach(PVirtualNode AParent, int APosition, std::any &&AData);
    void SortChildren(PVirtualNode AParent, int AColumn, Qt::SortOrder ADirection);
    void FireUpdateScrollBars();

    std::unique_ptr<TVirtualNode> FRoot;
    TTLXTreeModel *FModel;
    TTLXHeader *FHeader;
    TTLXTreeDelegate *FDelegate;
    int FTotalCount = 0;
    int FNodeDataSize = 0;
    int FUpdateCount = 0;
    QColor FColor = Qt::white;
    QColor FFontColor = Qt::black;
    TVTColors FColors;
    int FDefaultNodeHeight = 18;
    int FTextMargin = 4;
    int FMargin = 4;
    bool FShowVertGridLines = false;
    bool FAutoSpanColumns = false;
};

} // namespace tlx

Q_DECLARE_OPERATORS_FOR_FLAGS(tlx::THeaderPaintElements)
Q_DECLARE_OPERATORS_FOR_FLAGS(tlx::TVirtualTreeStates)
