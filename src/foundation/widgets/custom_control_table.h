#pragma once
// Base of every list and table of the program: a control that owns a tree
// in the program's dark look, hands the tree's events to its own virtual
// operations and sizes its columns to their texts.
//
// Construction has two steps, because a virtual call from a constructor
// does not reach the derived class: make a table with
// TCustomControlTable::Create<T>(owner, ...), which constructs it and then
// runs InitControlTable (CreateTreeList, then CreateColumns). A table made
// with plain new is initialised on its first TreeList() call or when it is
// first shown. The table owns its tree and its popup menu. GUI thread only.
//
// The tree's records are destroyed with the tree; TreeListFreeNode is not
// called from the table's destructor (the derived part is gone by then), so
// a descendant that must act on each freed row clears the tree in its own
// destructor.

#include "foundation/widgets/virtual_string_tree.h"

#include <QColor>
#include <QWidget>

#include <memory>
#include <utility>

class QMenu;

namespace tlx {

class TCustomControlTable : public QWidget
{
    Q_OBJECT
public:
    explicit TCustomControlTable(QWidget *AOwner = nullptr);
    ~TCustomControlTable() override;

    template <class T, class... Args> static T *Create(Args &&...AArgs)
    {
        T *table = new T(std::forward<Args>(AArgs)...);
        table->InitControlTable();
        return table;
    }
    // Second step of the construction; later calls do nothing.
    void InitControlTable();

    // A menu for the descendant to fill and attach.
    QMenu *PopupMenu() const { return fPopupMenu.get(); }
    TTLXVirtualStringTree *TreeList() const;
    QColor ColorHeader() const { return fColorHeader; }
    void SetColorHeader(const QColor &AColor);

    TVirtualTreeColumn *AddColumn(Qt::Alignment AAlignment, const QString &AColName);
    // Font size 10 for cells and header, then CalcResizeColumns.
    void SetTreeStyleSettings();

    virtual void CalcResizeColumns();
    virtual void BeginUpdate();
    virtual void EndUpdate();

    // The colours of the look.
    static QColor TreeBackgroundColor() { return QColor(50, 49, 51); }
    static QColor TreeTextColor() { return QColor(240, 240, 240); }
    static QColor StripeColor() { return QColor(64, 63, 65); }
    static QColor DefaultHeaderColor() { return QColor(140, 140, 140); }

protected:
    // Tree events, in the order of the tree's handlers.
    virtual void TreeListCompareNodes(TTLXVirtualStringTree *Sender, PVirtualNode Node1, PVirtualNode Node2,
                                      int Column, int &Result);
    virtual void TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText);
    virtual void TreeListAdvancedHeaderDraw(TTLXVirtualStringTree *Sender, THeaderPaintInfo &PaintInfo,
                                            THeaderPaintElements Elements);
    virtual void TreeListHeaderDrawQueryElements(TTLXVirtualStringTree *Sender, THeaderPaintInfo &PaintInfo,
                                                 THeaderPaintElements &Elements);
    virtual void TreeListBeforeCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                         int Column, TVTCellPaintMode CellPaintMode, const QRect &CellRect,
                                         QRect &ContentRect);
    virtual void TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                        int Column, const QRect &CellRect);
    virtual void TreeListDrawText(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                  int Column, const QString &Text, const QRect &CellRect, bool &DefaultDraw);
    virtual void TreeListFreeNode(TTLXVirtualStringTree *Sender, PVirtualNode Node);
    virtual void TreeListGetHint(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &HintText);
    virtual void TreeListStateChange(TTLXVirtualStringTree *Sender, TVirtualTreeStates Enter,
                                     TVirtualTreeStates Leave);

    virtual void CreateTreeList();
    virtual void CreateColumns() = 0;
    // Size of the descendant's row record.
    virtual int GetNodeDataSize() = 0;

    void showEvent(QShowEvent *e) override;

private:
    std::unique_ptr<QMenu> fPopupMenu;
    TTLXVirtualStringTree *fTreeList = nullptr;
    QColor fColorHeader;
    bool FInitialized = false;
    bool FInitializing = false;
};

} // namespace tlx
