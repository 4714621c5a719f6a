/*
 * Shows each team's roster as a one-column table under a header panel, lets the user edit it by
 * menu, Delete key and drag and drop, and exposes it to screen readers. Rows hold only an index
 * and a player ID; names and states are looked up when a row is painted, so a repaint is enough
 * after a rename. User actions in the table go to its control, which changes the rows and reports
 * them through OnPlayerTableEvent; the manager owns one control per team and forwards their
 * callbacks to its own. Each roster ends with an add row, which sorting and clearing must
 * preserve. The accessibility classes address rows by position and reuse the table's own selection
 * and menu calls.
 */
#include "ui/widgets/player_table_control.h"

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/drag_drop_engine.h"
#include "foundation/widgets/form_utils.h"
#include "foundation/widgets/image_with_drag_drop_control.h"
#include "game/engine_play_station.h"
#include "game/main_form_services.h"
#include "game/widgets/frm_tager_panels.h"
#include "ui/widgets/command_header_panel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace tlx {

namespace {

using TItem = TTLXPlayerTableItemData;

// Null data counts as the add row, so one test covers both cases: once it returns false, the
// caller may dereference AItem.
bool IsAddRow(const TItem *AItem) { return !AItem || AItem->fIndex == TItem::AddRowIndex; }

// The pointer starts as null and is filled by reference, so the result is null when there is no
// main form or no scene. Callers then fall back to the name stored in the profile settings.
TTLXPlayer *ScenePlayer(int APlayerID)
{
    IMainForm *form = MainForm();
    TTLXScene *scene = form ? form->Scene() : nullptr;
    TTLXPlayer *player = nullptr;
    if (scene)
        scene->PlayerList()->GetPlayer(APlayerID, player);
    return player;
}

// Under the default floating-point rounding mode a tie goes to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4, where std::round would give 3 and 4.
int RoundHalfEven(double AValue) { return int(std::nearbyint(AValue)); }

// The roster's ARow-th row, null when there is none.
PVirtualNode RosterRow(const TTLXVirtualStringTree *ATree, int ARow)
{
    // The range test runs before the cast to size_t, so a row of -1, which stands for the header
    // item, yields null instead of a huge index. The tree keeps ownership of the node; the pointer
    // must not be held across a change of the rows.
    return ATree && ARow >= 0 && ARow < ATree->RootNodeCount() ? ATree->RootNode()->Children[size_t(ARow)].get()
                                                               : nullptr;
}

// The roster as a screen reader sees it: a tree of one column, its header
// item (the team's name) first and then its rows, numbered as Qt's tree
// view numbers them in its events; but the add row, which only paints a
// "+", is named by its menu's caption and its press action opens the add
// menu as a click does. A player's row toggles its selection.
class TAccessibleRosterTree : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TAccessibleRosterTree(TTLXVirtualStringTree *ATree) : QAccessibleWidget(ATree, QAccessible::Tree) {}
    // The items are made on demand and stand for a place (the header, the
    // n-th row), so that a change of the rows leaves none dangling.
    ~TAccessibleRosterTree() override { DropItems(); }

    TTLXVirtualStringTree *tree() const { return static_cast<TTLXVirtualStringTree *>(widget()); }
    TTLXPlayerTable *table() const { return qobject_cast<TTLXPlayerTable *>(tree()->parentWidget()); }

    void *interface_cast(QAccessible::InterfaceType AType) override
    {
        // With several base classes the table interface sits at its own offset in the object, so
        // it must be cast to that base before it becomes a void pointer.
        if (AType == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(AType);
    }

    // One more than the rows, for the header item. Child 0 is the header and child n is row n - 1,
    // so a roster of two players and the add row has four children.
    int childCount() const override { return tree()->RootNodeCount() + 1; }
    QAccessibleInterface *child(int AIndex) const override;
    int indexOfChild(const QAccessibleInterface *AChild) const override;
    QAccessibleInterface *childAt(int AX, int AY) const override
    {
        // The hit test wants viewport coordinates, while Qt passes global ones. Rows are tried
        // first, and only nodes directly under the root count, because Index is a position among
        // siblings.
        const QPoint p = tree()->viewport()->mapFromGlobal(QPoint(AX, AY));
        PVirtualNode node = tree()->GetNodeAt(p);
        if (node && node->Parent == tree()->RootNode())
            return child(node->Index + 1);
        const QRect header(tree()->Header()->mapToGlobal(QPoint(0, 0)), tree()->Header()->size());
        return tree()->Header()->isVisible() && header.contains(AX, AY) ? child(0) : nullptr;
    }

    // QAccessibleTableInterface, one column.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int ARow, int AColumn) const override
    {
        // Rejecting negative rows matters here: row -1 would otherwise become child 0 and hand out
        // the header as a cell. The upper bound is checked in child().
        return AColumn == 0 && ARow >= 0 ? child(ARow + 1) : nullptr;
    }
    int selectedCellCount() const override { return int(selectedRows().size()); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (int row : selectedRows())
            cells << child(row + 1);
        return cells;
    }
    QString columnDescription(int AColumn) const override
    {
        TVirtualTreeColumn *c = tree()->Header()->Column(AColumn);
        return c ? c->Text() : QString();
    }
    int columnCount() const override { return 1; }
    int rowCount() const override { return tree()->RootNodeCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QString rowDescription(int) const override { return {}; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        // Collects positions among the root's children, the same numbering that Node() and
        // cellAt() use. The counts and selectedCells() are derived from this list, so they agree
        // with it.
        QList<int> rows;
        for (PVirtualNode node : tree()->GetSelectedNodes())
            if (node->Parent == tree()->RootNode())
                rows << node->Index;
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int ARow) const override { return tree()->Selected(Node(ARow)); }
    bool selectRow(int ARow) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int ARow) override
    {
        PVirtualNode node = Node(ARow);
        if (!node)
            return false;
        tree()->SetSelected(node, false);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // Any reported model change drops the whole cache; items are made again by child() when next
    // asked for.
    void modelChange(QAccessibleTableModelChangeEvent *) override { DropItems(); }

    PVirtualNode Node(int ARow) const { return RosterRow(tree(), ARow); }
    static bool IsAddRow(TTLXVirtualStringTree *ATree, PVirtualNode ANode)
    {
        return ::tlx::IsAddRow(ATree->GetNodeData<TTLXPlayerTableItemData>(ANode));
    }

private:
    void DropItems() const
    {
        // Qt owns each registered interface, so it is deleted through its ID and not directly. The
        // map is cleared afterwards so that no ID of a deleted item is looked up again.
        for (const auto &[place, id] : FItems)
            QAccessible::deleteAccessibleInterface(id);
        FItems.clear();
    }

    // Maps a child index (0 for the header) to the ID under which the item is registered. It is
    // mutable because the const child() fills it on demand.
    mutable std::map<int, QAccessible::Id> FItems;
};

// A row of the roster, or its header item (row -1).
class TAccessibleRosterRow : public QAccessibleInterface,
                             public QAccessibleTableCellInterface,
                             public QAccessibleActionInterface
{
public:
    TAccessibleRosterRow(TTLXVirtualStringTree *ATree, int ARow) : FTree(ATree), FRow(ARow) {}
    bool IsHeader() const { return FRow < 0; }

    void *interface_cast(QAccessible::InterfaceType AType) override
    {
        if (AType == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (AType == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // The header lives as long as the tree. A row item is valid only while a row exists at its
    // position, so an item for row 5 becomes invalid once the roster shrinks to five rows.
    bool isValid() const override { return FTree && (IsHeader() || Node()); }
    // An item has no QObject of its own. It is tied to its tree through parent(), which is what
    // indexOfChild() compares.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return FTree ? FTree->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(FTree.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return IsHeader() ? QAccessible::ColumnHeader : QAccessible::TreeItem; }
    QString text(QAccessible::Text AText) const override
    {
        if (IsHeader()) {
            TVirtualTreeColumn *c = FTree ? FTree->Header()->Column(0) : nullptr;
            return AText == QAccessible::Name && c ? c->Text() : QString();
        }
        PVirtualNode node = Node();
        if (!node)
            return {};
        const bool add = TAccessibleRosterTree::IsAddRow(FTree, node);
        auto *table = qobject_cast<TTLXPlayerTable *>(FTree->parentWidget());
        // The add row's cell text is empty, so its name comes from the menu caption held by the
        // table control. Without a control the name stays empty.
        if (AText == QAccessible::Name)
            return add ? (table && table->PlayerTableControl() ? table->PlayerTableControl()->CaptionAddPlayerMenuItem
                                                               : QString())
                       : FTree->Text(node, 0);
        // The description is the row's tooltip, read through the model.
        if (AText == QAccessible::Description && !add)
            return FTree->model()->data(FTree->IndexOf(node), Qt::ToolTipRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        // The header has no node, so its rectangle comes from the header widget. A row's rectangle
        // is in viewport coordinates and has to be mapped to the screen; an empty one is returned
        // as a null QRect, which doAction() relies on.
        if (IsHeader())
            return QRect(FTree->Header()->mapToGlobal(QPoint(0, 0)), FTree->Header()->size());
        const QRect r = FTree->GetDisplayRect(Node(), 0);
        return r.isEmpty() ? QRect() : QRect(FTree->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (IsHeader()) {
            s.invisible = !FTree->Header()->isVisible();
            return s;
        }
        PVirtualNode node = Node();
        if (!node)
            return s;
        const QRect r = FTree->GetDisplayRect(node, 0);
        // A row scrolled out of view is offscreen, while invisible is kept for a hidden tree.
        s.offscreen = r.isEmpty() || !FTree->viewport()->rect().intersects(r);
        s.invisible = !FTree->isVisible();
        s.disabled = !FTree->isEnabled();
        // The add row leaves here without selectable or focusable, in line with MouseDown(), which
        // clears selection and focus when that row is pressed.
        if (TAccessibleRosterTree::IsAddRow(FTree, node))
            return s;
        s.selectable = true;
        s.selected = FTree->Selected(node);
        s.focusable = true;
        s.focused = FTree->hasFocus() && FTree->FocusedNode() == node;
        return s;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return !IsHeader() && FTree->Selected(Node()); }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    // The header's row of -1 is reported as 0, the same as the first row, so this value alone
    // can't tell them apart; indexOfChild() checks the role as well.
    int rowIndex() const override { return std::max(FRow, 0); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override
    {
        // The header finds no node for row -1 and therefore offers no actions. The add row offers
        // only press, a player's row only toggle.
        PVirtualNode node = Node();
        if (!node)
            return {};
        return {TAccessibleRosterTree::IsAddRow(FTree, node) ? pressAction() : toggleAction()};
    }
    void doAction(const QString &AName) override
    {
        PVirtualNode node = Node();
        // Checking against actionNames() keeps a press from reaching a player's row and a toggle
        // from reaching the add row.
        if (!node || !FTree->isEnabled() || !actionNames().contains(AName))
            return;
        if (AName == pressAction()) {
            // The menu opens at the row's lower left corner, or at the mouse pointer when the row
            // has no visible rectangle to anchor it.
            if (auto *table = qobject_cast<TTLXPlayerTable *>(FTree->parentWidget()))
                table->PopupAddMenu(rect().isEmpty() ? QCursor::pos() : rect().bottomLeft());
            return;
        }
        // The new state must be read before the selection is cleared. Read afterwards, the row
        // would always look unselected and could never be toggled off.
        const bool on = !FTree->Selected(node);
        FTree->clearSelection();
        FTree->SetSelected(node, on);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    PVirtualNode Node() const { return RosterRow(FTree, FRow); }

    // Guarded pointer: it turns null when the tree is destroyed, and isValid() then reports the
    // item as dead.
    QPointer<TTLXVirtualStringTree> FTree;
    // A position and not a node, so after a sort or a removal the item speaks for whichever row
    // now stands there.
    int FRow;
};

QAccessibleInterface *TAccessibleRosterTree::child(int AIndex) const
{
    if (AIndex < 0 || AIndex >= childCount())
        return nullptr;
    // A cached ID is used only if Qt still resolves it to an interface. Otherwise a new item is
    // made and its ID replaces the stale one.
    if (auto it = FItems.find(AIndex); it != FItems.end())
        if (QAccessibleInterface *item = QAccessible::accessibleInterface(it->second))
            return item;
    // Child indexes are one ahead of rows: child 0 gets row -1, the header, and child 3 gets row
    // 2. Registering hands the item over to Qt, and DropItems() later deletes it by its ID.
    auto *item = new TAccessibleRosterRow(tree(), AIndex - 1);
    FItems[AIndex] = QAccessible::registerAccessibleInterface(item);
    return item;
}

int TAccessibleRosterTree::indexOfChild(const QAccessibleInterface *AChild) const
{
    // The const_cast is needed because tableCellInterface() is not a const method. The parent's
    // object is compared with this tree so that a cell of another roster gives -1.
    if (const auto *cell = const_cast<QAccessibleInterface *>(AChild)->tableCellInterface())
        if (AChild->parent() && AChild->parent()->object() == tree())
            return AChild->role() == QAccessible::ColumnHeader ? 0 : cell->rowIndex() + 1;
    return -1;
}

bool TAccessibleRosterTree::selectRow(int ARow)
{
    // Refuses a missing row and the add row. Clearing first leaves the requested row as the only
    // one selected.
    PVirtualNode node = Node(ARow);
    if (!node || IsAddRow(tree(), node))
        return false;
    tree()->clearSelection();
    tree()->SetSelected(node, true);
    return true;
}

QAccessibleInterface *RosterAccessibleFactory(const QString &AClassName, QObject *AObject)
{
    // Qt tries factories with the class names of an object's hierarchy, so the name and the parent
    // are both tested. A tree of the same class outside a player table gets null here and is left
    // to other factories.
    if (AClassName == QLatin1StringView("tlx::TTLXVirtualStringTree") && AObject && AObject->isWidgetType()
        && qobject_cast<TTLXPlayerTable *>(static_cast<QWidget *>(AObject)->parentWidget()))
        return new TAccessibleRosterTree(static_cast<TTLXVirtualStringTree *>(AObject));
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- table

TTLXPlayerTable::TTLXPlayerTable(QWidget *AOwner, TTLXPlayerTableControl *APlayerTableControl)
    : TCustomControlTable(AOwner)
    , fPlayerTableControl(APlayerTableControl)
{
    setObjectName(QStringLiteral("PlayerTable"));
    // The static initialiser runs once per process, when the first table is built, however many
    // tables follow.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(RosterAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

TTLXPlayerTable::~TTLXPlayerTable() = default;

QString TTLXPlayerTable::PlayerRowText(int APlayerID)
{
    // Builds text such as "[7] Name". The ID is substituted before the name is appended, so a name
    // that contains "%1" is shown as it is.
    TTLXPlayer *player = ScenePlayer(APlayerID);
    const QString name = player ? player->NameWithRole() : GetProfileSettingManager()->GetPlayerName(APlayerID);
    return QStringLiteral("[%1] ").arg(APlayerID) + name;
}

// Extends the base tree with the roster's look and input. The callbacks capture this and feed the
// press and drag state: a left press arms a drag, a move past the threshold starts it and a left
// release disarms it. The event filter catches the Delete key before the tree handles it.
void TTLXPlayerTable::CreateTreeList()
{
    TCustomControlTable::CreateTreeList();
    TTLXVirtualStringTree *tree = TreeList();
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setObjectName(QStringLiteral("PlayerTableTree"));
    QFont font(QStringLiteral("Gotham Pro"));
    font.setPointSize(12);
    tree->setFont(font);
    QFont header = font;
    header.setBold(true);
    tree->Header()->setFont(header);
    tree->Header()->SetHeight(tree->DefaultNodeHeight());
    tree->OnMouseDown = [this](QObject *, Qt::MouseButton AButton, Qt::KeyboardModifiers, int AX, int AY) {
        MouseDown(AButton, AX, AY);
    };
    tree->OnMouseMove = [this](QObject *, Qt::KeyboardModifiers, int AX, int AY) { MouseMove(AX, AY); };
    tree->OnMouseUp = [this](QObject *, Qt::MouseButton AButton, Qt::KeyboardModifiers, int, int) {
        if (AButton == Qt::LeftButton) {
            FMouseLeftDown = false;
            FDragPlayerID = 0;
        }
    };
    tree->OnDragOver = [this](TTLXVirtualStringTree *, TTLXDragObjectTable *ASource, const QPoint &, bool &AAccept) {
        AAccept = CanAcceptDrag(ASource);
    };
    tree->OnDragDrop = [this](TTLXVirtualStringTree *, TTLXDragObjectTable *ASource, const QPoint &) {
        DropFrom(ASource);
    };
    tree->installEventFilter(this);
}

void TTLXPlayerTable::CreateColumns()
{
    // Old columns are removed first, so the table has one column even if this runs again. The
    // column fills the width, and its caption is the team name, which SetCommandName() updates
    // later.
    TreeList()->Header()->ClearColumns();
    fColCommand = AddColumn(Qt::AlignCenter, fPlayerTableControl ? fPlayerTableControl->CommandName() : QString());
    TreeList()->Header()->SetAutoSizeIndex(0);
    TreeList()->Header()->SetAutoResize(true);
}

void TTLXPlayerTable::TreeListCompareNodes(TTLXVirtualStringTree *Sender, PVirtualNode Node1, PVirtualNode Node2,
                                           int, int &Result)
{
    const TItem *a = Sender->GetNodeData<TItem>(Node1);
    const TItem *b = Sender->GetNodeData<TItem>(Node2);
    // The add row stays last.
    if (IsAddRow(a) || IsAddRow(b)) {
        // Two add rows compare as equal; a single one compares as greater than any player, which
        // puts it last in the ascending sort used by SortRows().
        Result = IsAddRow(a) == IsAddRow(b) ? 0 : (IsAddRow(a) ? 1 : -1);
        return;
    }
    // Players are ordered by ID, not by fIndex or name. Comparing instead of subtracting avoids
    // integer overflow.
    Result = a->fPlayerID < b->fPlayerID ? -1 : (a->fPlayerID > b->fPlayerID ? 1 : 0);
}

void TTLXPlayerTable::TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int, QString &CellText)
{
    const TItem *item = Sender->GetNodeData<TItem>(Node);
    CellText = IsAddRow(item) ? QString() : PlayerRowText(item->fPlayerID);
}

void TTLXPlayerTable::TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node,
                                             int, const QRect &CellRect)
{
    if (!IsAddRow(Sender->GetNodeData<TItem>(Node)))
        return;
    // The row's colour is painted over the whole cell first, hiding whatever was drawn there, and
    // then the plus is drawn as two crossing bars. With the centre at (50, 15), the upright bar
    // starts at (48, 9) and is 4 by 12, the level one starts at (44, 13) and is 12 by 4.
    TargetCanvas->fillRect(CellRect, Sender->Color());
    const QPoint c = CellRect.center();
    TargetCanvas->fillRect(QRect(c.x() - 2, c.y() - 6, 4, 12), QColor(0, 255, 0));
    TargetCanvas->fillRect(QRect(c.x() - 6, c.y() - 2, 12, 4), QColor(0, 255, 0));
}

void TTLXPlayerTable::TreeListDrawText(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node, int,
                                       const QString &, const QRect &, bool &)
{
    const TItem *item = Sender->GetNodeData<TItem>(Node);
    if (IsAddRow(item) || !fPlayerTableControl || !fPlayerTableControl->OnGetPlayerStateInGame)
        return;
    // These defaults hold if the handler sets nothing: the player counts as not started and the
    // text keeps its normal colour. Once started, a pause turns it yellow and no game red; other
    // states leave the pen alone.
    bool started = false;
    TAdaptorState state = AsOffline;
    fPlayerTableControl->OnGetPlayerStateInGame(fPlayerTableControl, item->fPlayerID, started, state);
    if (!started)
        return;
    if (state == AsInPause)
        TargetCanvas->setPen(QColor(255, 255, 0));
    else if (state == AsNoGame)
        TargetCanvas->setPen(QColor(255, 0, 0));
}

void TTLXPlayerTable::TreeListGetHint(TTLXVirtualStringTree *Sender, PVirtualNode Node, int, QString &HintText)
{
    const TItem *item = Sender->GetNodeData<TItem>(Node);
    if (IsAddRow(item)) {
        HintText = (fPlayerTableControl ? fPlayerTableControl->CaptionAddPlayerMenuItem : QString()) + u' ';
        return;
    }
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    TTLXPlayer *player = ScenePlayer(item->fPlayerID);
    // Uses the bare name, while the row text shows the name with its role. The role gets its own
    // line below, but only for a player in the scene who has one and only under the AptNoTulex
    // application type.
    const QString name = player ? player->Name() : GetProfileSettingManager()->GetPlayerName(item->fPlayerID);
    HintText = QStringLiteral("ID: %1\n").arg(item->fPlayerID) + lang->PlayerTableControlManager_HintName + u' '
               + name;
    if (player && GetAppSettingManager()->AppType() == AptNoTulex && !player->RoleOfPlayer().isEmpty())
        HintText += u'\n' + lang->DezeziEdit_RolePlayer + QStringLiteral(": ") + player->RoleOfPlayer();
}

// Rebuilds the add menu from the list the OnPreparePlayerListForAddEvent handler fills. The menu
// itself is created once and reused; without a handler it stays empty.
void TTLXPlayerTable::PrepareAddMenu()
{
    if (!fAddPopupMenu) {
        fAddPopupMenu = new QMenu(this);
        fAddPopupMenu->setObjectName(QStringLiteral("AddPopupMenu"));
    }
    // Clearing deletes the actions the menu owns along with their connections, so entries from an
    // earlier opening neither pile up nor fire.
    fAddPopupMenu->clear();
    QList<QPair<QString, int>> list;
    if (fPlayerTableControl && fPlayerTableControl->OnPreparePlayerListForAddEvent)
        fPlayerTableControl->OnPreparePlayerListForAddEvent(fPlayerTableControl, list);
    for (const auto &line : list) {
        QAction *a = fAddPopupMenu->addAction(line.first);
        // The ID is copied for the lambda to capture, because the list is local and gone by the
        // time an entry is chosen.
        const int id = line.second;
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { fPlayerTableControl->AddPlayerToTable(id); });
    }
}

void TTLXPlayerTable::PopupAddMenu(const QPoint &AGlobalPos)
{
    PrepareAddMenu();
    // popup() returns at once; the choice arrives later through the action's triggered signal.
    fAddPopupMenu->popup(AGlobalPos);
}

void TTLXPlayerTable::RenameFocusedPlayer()
{
    const TItem *item = TreeList()->GetNodeData<TItem>(TreeList()->FocusedNode());
    if (IsAddRow(item))
        return;
    // The ID is copied out before the dialog opens, so nothing after the dialog reads the row's
    // data, which might have changed meanwhile.
    const int id = item->fPlayerID;
    TTLXPlayer *player = ScenePlayer(id);
    const QString current = player ? player->Name() : GetProfileSettingManager()->GetPlayerName(id);
    QString value = current;
    // The field starts with the current name and is edited in place. Cancelling or entering an
    // empty name ends here with no callback.
    if (!InputQueryEx(fPlayerTableControl->CaptionRenamePlayerMenuItem, QStringLiteral("[") + current + "] =>",
                      value)
        || value.isEmpty())
        return;
    // The rename handler runs before ptaChange is reported, so a listener that reads the name
    // finds whatever the handler stored. The sender here is the table widget, whereas ptaAdd and
    // ptaDel are sent by the control.
    if (fPlayerTableControl->OnRenamePlayer)
        fPlayerTableControl->OnRenamePlayer(this, id, value);
    if (fPlayerTableControl->OnPlayerTableEvent)
        fPlayerTableControl->OnPlayerTableEvent(this, id, fPlayerTableControl->CommandType(), ptaChange);
    // Rows hold no names, so repainting is enough to fetch the new one through PlayerRowText().
    TreeList()->Invalidate();
}

void TTLXPlayerTable::DeleteFocusedPlayer()
{
    // With no focused row, or with the add row focused, this does nothing. Both the menu entry and
    // the Delete key end here.
    const TItem *item = TreeList()->GetNodeData<TItem>(TreeList()->FocusedNode());
    if (!IsAddRow(item))
        fPlayerTableControl->DeletePlayerFromTable(item->fPlayerID);
}

void TTLXPlayerTable::MouseDown(Qt::MouseButton AButton, int AX, int AY)
{
    TTLXVirtualStringTree *tree = TreeList();
    PVirtualNode node = tree->GetNodeAt(QPoint(AX, AY));
    const TItem *item = tree->GetNodeData<TItem>(node);
    // The node is tested as well because IsAddRow() is also true for null data; without that test
    // a click on empty space would open the add menu.
    if (node && IsAddRow(item)) {
        // The add row takes neither selection nor focus.
        tree->SetSelected(node, false);
        tree->clearSelection();
        tree->SetFocusedNode(nullptr);
        if (AButton == Qt::LeftButton)
            PopupAddMenu(QCursor::pos());
        return;
    }
    if (!node)
        return;
    if (AButton == Qt::LeftButton) {
        // Pressing a player's row only arms a drag. The start point and ID are kept for
        // MouseMove(), which decides when the drag begins.
        FMouseLeftDown = true;
        FStartMousePos = QPoint(AX, AY);
        FDragPlayerID = item->fPlayerID;
    } else if (AButton == Qt::RightButton) {
        // Built at the first right click and then reused. By then the manager has copied its
        // captions into the control, so the entries show those; a caption changed later does not
        // alter this menu.
        if (!fChangePopupMenu) {
            fChangePopupMenu = new QMenu(this);
            fChangePopupMenu->setObjectName(QStringLiteral("ChangePopupMenu"));
            connect(fChangePopupMenu->addAction(fPlayerTableControl->CaptionRenamePlayerMenuItem), &QAction::triggered,
                    this, &TTLXPlayerTable::RenameFocusedPlayer);
            connect(fChangePopupMenu->addAction(fPlayerTableControl->CaptionDeletePlayerMenuItem), &QAction::triggered,
                    this, &TTLXPlayerTable::DeleteFocusedPlayer);
        }
        fChangePopupMenu->popup(QCursor::pos());
    }
}

void TTLXPlayerTable::MouseMove(int AX, int AY)
{
    // An ID of 0 means no row is armed. FDragging stops moves that arrive during a running drag
    // from starting a second one.
    if (!FMouseLeftDown || FDragging || FDragPlayerID == 0)
        return;
    // The pointer must travel more than 15 pixels along one axis. From (100, 100), a move to (115,
    // 115) is still a click, while (116, 100) starts the drag.
    if (std::abs(AX - FStartMousePos.x()) > 15 || std::abs(AY - FStartMousePos.y()) > 15)
        StartDrag();
}

// Runs a whole drag from start to finish. exec() processes events until the drop, and the table
// may be destroyed in that time, so its members are touched afterwards only if the guarded pointer
// is still set.
void TTLXPlayerTable::StartDrag()
{
    FDragging = true;
    const int id = FDragPlayerID;
    // The drag object must outlive exec(), since drop targets work with it while the drag runs; it
    // is released only after exec() returns.
    auto object = std::make_unique<TTLXDragObjectTable>(TreeList());
    object->PrepareDragInfo(PlayerRowText(id), fPlayerTableControl->CommandType());
    object->SetAlwaysShowDragImages(true);
    QPointer<TTLXPlayerTable> alive(this);
    object->OnDragDropDoneEvent = [alive](QObject *, const QPoint &APos) {
        if (alive)
            alive->DragDone(APos);
    };
    QPointer<QDrag> drag = new QDrag(TreeList());
    drag->setMimeData(object->CreateMimeData());
    drag->setPixmap(object->GetDragImages());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    // The guarded pointer is null if Qt has already destroyed the drag, so it isn't scheduled for
    // deletion a second time.
    if (drag)
        drag->deleteLater();
    object.reset();
    if (alive) {
        // Resets the press state here, so that the next move doesn't start another drag without a
        // new press.
        FDragging = false;
        FMouseLeftDown = false;
        FDragPlayerID = 0;
    }
}

// Ends a drag at the given point. If the OnHasRightPanelEvent handler answers true for it, the
// focused player is taken off the roster with a ptaDel report; without a handler nothing is
// removed.
void TTLXPlayerTable::DragDone(const QPoint &AMousePos)
{
    if (fPlayerTableControl->OnHasRightPanelEvent && fPlayerTableControl->OnHasRightPanelEvent(this, AMousePos)) {
        const TItem *item = TreeList()->GetNodeData<TItem>(TreeList()->FocusedNode());
        if (!IsAddRow(item))
            fPlayerTableControl->DeletePlayerFromTable(item->fPlayerID);
    }
    FDragPlayerID = 0;
}

bool TTLXPlayerTable::CanAcceptDrag(TTLXDragObjectTable *ASource) const
{
    if (!ASource || !ASource->SenderControl())
        return false;
    // A row dropped on its own table is refused.
    if (ASource->SenderControl() == TreeList())
        return false;
    // A panel drag is accepted only from a player's image, any other drag only from a tree that
    // sits in a player table. The panel type is tested first because it also passes as a
    // TTLXDragObjectTable.
    if (qobject_cast<TTLXDragObjectPanel *>(ASource))
        return qobject_cast<TImageWithDragDrop *>(ASource->SenderControl()) != nullptr;
    return qobject_cast<TTLXPlayerTable *>(ASource->SenderControl()->parentWidget()) != nullptr;
}

void TTLXPlayerTable::DropFrom(TTLXDragObjectTable *ASource)
{
    // Checked again at the drop, so the rules hold even if no drag-over call came before it.
    if (!CanAcceptDrag(ASource))
        return;
    QWidget *sender = ASource->SenderControl();
    if (auto *image = qobject_cast<TImageWithDragDrop *>(sender)) {
        // A drop from a panel adds no row here; the handler gets the target control and the
        // player's ID and decides.
        if (fPlayerTableControl->OnDragDropFromPanel)
            fPlayerTableControl->OnDragDropFromPanel(this, fPlayerTableControl, image->PlayerID());
        return;
    }
    auto *source = qobject_cast<TTLXPlayerTable *>(sender->parentWidget());
    if (!source)
        return;
    TTLXVirtualStringTree *tree = source->TreeList();
    // The IDs are gathered before anything is removed, because removing rows frees the nodes and
    // changes the selection being walked.
    QList<int> ids;
    for (PVirtualNode node : tree->GetSelectedNodes())
        if (const TItem *item = tree->GetNodeData<TItem>(node); !IsAddRow(item))
            ids << item->fPlayerID;
    // The source rows go silently and the target then reports ptaAdd. Moving player 7 from red to
    // blue therefore gives a single event, ptaAdd with CtBlue, and no ptaDel for red.
    for (int id : ids)
        source->PlayerTableControl()->RemovePlayerRow(id);
    for (int id : ids)
        fPlayerTableControl->AddPlayerToTable(id);
}

bool TTLXPlayerTable::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == TreeList() && AEvent->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Delete) {
        DeleteFocusedPlayer();
        // Returning true consumes the key press, so the tree never sees it. This happens even when
        // there was no player to delete.
        return true;
    }
    return TCustomControlTable::eventFilter(AWatched, AEvent);
}

// --------------------------------------------------------- table control

TTLXPlayerTableControl::TTLXPlayerTableControl(QWidget *AOwner)
    : QWidget(AOwner)
{
    setObjectName(QStringLiteral("PlayerTableControl"));
    resize(210, 450);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    fHeaderControl = new TCommandPanel(this);
    layout->addWidget(fHeaderControl);
    // The table must exist before the calls at the end of this constructor, since setting the
    // name, setting the type and adding the service row all reach into it.
    fPlayerTable = TCustomControlTable::Create<TTLXPlayerTable>(this, this);
    layout->addWidget(fPlayerTable, 1);
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    CaptionAddPlayerMenuItem = lang->PlayerTableControlManager_CaptionAddPlayerMenuItem;
    CaptionRenamePlayerMenuItem = lang->PlayerTableControlManager_CaptionRenamePlayerMenuItem;
    CaptionDeletePlayerMenuItem = lang->PlayerTableControlManager_CaptionDeletePlayerMenuItem;
    SetCommandName(QStringLiteral("<Name>"));
    SetCommandType(CtRed);
    AddServiceRow();
}

TTLXPlayerTableControl::~TTLXPlayerTableControl()
{
    // Freeing a table reports each of its players as removed.
    ClearTable();
}

void TTLXPlayerTableControl::SetCommandName(const QString &AValue)
{
    fCommandName = AValue;
    // The column may not exist yet, in which case the name is only stored and CreateColumns()
    // reads it from CommandName().
    if (TVirtualTreeColumn *c = fPlayerTable->ColCommand())
        c->SetText(AValue);
    // The header's numbers and the rows say which team they belong to.
    fHeaderControl->setAccessibleName(AValue);
    fPlayerTable->TreeList()->setAccessibleName(AValue);
}

QColor TTLXPlayerTableControl::HeaderColor(TTLXCommandType ACommandType)
{
    // A TColor keeps blue in the high byte and red in the low one: 0x003642F4 is red F4, green 42,
    // blue 36. Types other than the four teams get grey.
    switch (ACommandType) {
    case CtRed: return ColorFromTColor(0x003642F4);
    case CtBlue: return ColorFromTColor(0x00B89867);
    case CtYellow: return ColorFromTColor(0x0026C6E6);
    case CtGreen: return ColorFromTColor(0x007FCB25);
    default: return ColorFromTColor(0x00C0C0C0);
    }
}

void TTLXPlayerTableControl::SetCommandType(TTLXCommandType AValue)
{
    fCommandType = AValue;
    fPlayerTable->SetColorHeader(HeaderColor(AValue));
}

void TTLXPlayerTableControl::AddServiceRow()
{
    // Adds the "+" row, which is marked by its index alone and carries no player. Call it once per
    // empty tree; ClearTable() does so after clearing.
    TItem item;
    item.fIndex = TItem::AddRowIndex;
    fPlayerTable->TreeList()->AddChild(nullptr, item);
}

PVirtualNode TTLXPlayerTableControl::FindRow(int APlayerID) const
{
    // Walks the top-level rows to the end and skips the add row. If an ID occurs more than once,
    // the last such row is returned.
    TTLXVirtualStringTree *tree = fPlayerTable->TreeList();
    PVirtualNode found = nullptr;
    for (PVirtualNode n = tree->GetFirstChild(nullptr); n; n = tree->GetNextSibling(n))
        if (const TItem *item = tree->GetNodeData<TItem>(n); !IsAddRow(item) && item->fPlayerID == APlayerID)
            found = n;
    return found;
}

void TTLXPlayerTableControl::SortRows() { fPlayerTable->TreeList()->SortTree(0, Qt::AscendingOrder); }

// Appends a row, reports ptaAdd and sorts. It doesn't look for an existing row, so a caller that
// wants an ID listed once must check with IsExistsPlayerInTable() first.
void TTLXPlayerTableControl::AddPlayerToTable(int APlayerID)
{
    TTLXVirtualStringTree *tree = fPlayerTable->TreeList();
    tree->BeginUpdate();
    // The new index is one above the highest in use: rows 1, 2 and 5 give 6, and an empty roster
    // gives 1.
    int next = 0;
    for (PVirtualNode n = tree->GetFirstChild(nullptr); n; n = tree->GetNextSibling(n))
        if (const TItem *item = tree->GetNodeData<TItem>(n); !IsAddRow(item))
            next = std::max(next, item->fIndex);
    TItem item;
    item.fIndex = next + 1;
    item.fPlayerID = APlayerID;
    tree->AddChild(nullptr, item);
    // The row is already in the tree when the handler runs, so a lookup from there finds the
    // player, though the rows are not yet sorted.
    if (OnPlayerTableEvent)
        OnPlayerTableEvent(this, APlayerID, fCommandType, ptaAdd);
    // A player back on a roster is no longer marked as cheating.
    if (IMainForm *form = MainForm())
        if (auto *grid = dynamic_cast<TTLXTagerPanels *>(form->TagerPanels()))
            if (TfrmTagerPanel *panel = grid->GetTagerPanel(APlayerID))
                panel->ImegeTagerChiting(false);
    // The new row was appended after the add row; sorting moves it to its place by ID and the add
    // row back to the end. It happens before EndUpdate(), inside the same batch of changes.
    SortRows();
    tree->EndUpdate();
}

void TTLXPlayerTableControl::DeletePlayerFromTable(int APlayerID)
{
    // An unknown ID raises no event. For a known one, ptaDel comes after the row is gone.
    if (!RemovePlayerRow(APlayerID))
        return;
    if (OnPlayerTableEvent)
        OnPlayerTableEvent(this, APlayerID, fCommandType, ptaDel);
}

// Removes the row without telling listeners, as a move between tables needs. Use
// DeletePlayerFromTable() where they must hear of it. Returns false when the player has no row.
bool TTLXPlayerTableControl::RemovePlayerRow(int APlayerID)
{
    PVirtualNode node = FindRow(APlayerID);
    if (!node)
        return false;
    TTLXVirtualStringTree *tree = fPlayerTable->TreeList();
    tree->BeginUpdate();
    tree->DeleteNode(node);
    SortRows();
    tree->EndUpdate();
    return true;
}

void TTLXPlayerTableControl::ClearTable()
{
    // The IDs are copied first, so a handler that changes the rows doesn't disturb the loop. Here
    // ptaDel is reported while the rows are still present, unlike in DeletePlayerFromTable().
    const QList<int> players = GetPlayersList();
    if (OnPlayerTableEvent)
        for (int id : players)
            OnPlayerTableEvent(this, id, fCommandType, ptaDel);
    fPlayerTable->TreeList()->Clear();
    // Clear() removes the add row as well, so it has to be put back.
    AddServiceRow();
}

bool TTLXPlayerTableControl::ExistsPlayerInTable(int APlayerID, TTLXVirtualStringTree *&ATable,
                                                 PVirtualNode &ASearchNode) const
{
    // ATable is set even when the player isn't found; ASearchNode is null in that case.
    ATable = fPlayerTable->TreeList();
    ASearchNode = FindRow(APlayerID);
    return ASearchNode != nullptr;
}

bool TTLXPlayerTableControl::IsExistsPlayerInTable(int APlayerID) const { return FindRow(APlayerID) != nullptr; }

// Returns a copy of the IDs from top to bottom, without the add row.
QList<int> TTLXPlayerTableControl::GetPlayersList() const
{
    QList<int> ids;
    TTLXVirtualStringTree *tree = fPlayerTable->TreeList();
    for (PVirtualNode n = tree->GetFirstChild(nullptr); n; n = tree->GetNextSibling(n))
        if (const TItem *item = tree->GetNodeData<TItem>(n); !IsAddRow(item))
            ids << item->fPlayerID;
    return ids;
}

void TTLXPlayerTableControl::RefreshTree() { fPlayerTable->TreeList()->Invalidate(); }

// --------------------------------------------------------------- manager

TTLXPlayerTableControlManager::TTLXPlayerTableControlManager(QWidget *AOwner)
    : QWidget(AOwner)
{
    setObjectName(QStringLiteral("PlayerTableControlManager"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromTColor(0x00323133));
    setPalette(pal);
}

TTLXPlayerTableControlManager::~TTLXPlayerTableControlManager() { FreeTables(); }

void TTLXPlayerTableControlManager::FreeTables()
{
    // The list and the per-team array are emptied before anything is deleted. A ptaDel handler
    // that calls back into the manager during the deletions then finds no table, not one half
    // destroyed.
    const QList<TTLXPlayerTableControl *> tables = fList;
    fList.clear();
    for (auto &t : fCommandTable)
        t = nullptr;
    for (TTLXPlayerTableControl *t : tables)
        delete t; // each clears itself first: every row is reported removed
}

void TTLXPlayerTableControlManager::SetCommands(TTLXCommandTypeSet ACommandTypeSet)
{
    // Deleting the tables calls the ptaDel handlers, so it is done before fSection is taken.
    FreeTables();
    {
        QMutexLocker lock(&fSection);
        // This fixed order sets the table numbers used by the ATable methods. With only blue and
        // green chosen, blue is table 0 and green is table 1.
        for (TTLXCommandType c : {CtRed, CtBlue, CtYellow, CtGreen})
            if (ACommandTypeSet.Contains(c))
                AddPlayerTableControl(c);
    }
    // Called after the inner block has released the lock, because AlignCommands() takes fSection
    // itself.
    AlignCommands();
}

void TTLXPlayerTableControlManager::AddPlayerTableControl(TTLXCommandType ACommand)
{
    auto *table = new TTLXPlayerTableControl(this);
    table->SetCommandType(ACommand);
    table->SetCommandName(DefaultCommandName(ACommand));
    table->CaptionAddPlayerMenuItem = CaptionAddPlayerMenuItem;
    table->CaptionRenamePlayerMenuItem = CaptionRenamePlayerMenuItem;
    table->CaptionDeletePlayerMenuItem = CaptionDeletePlayerMenuItem;
    // Each forwarder reads the manager's handler when it is called, so a handler assigned or
    // replaced after the tables were created still takes effect.
    table->OnPlayerTableEvent = [this](QObject *S, int AID, TTLXCommandType C, TTLXPlayerTableAction A) {
        if (OnPlayerTableEvent)
            OnPlayerTableEvent(S, AID, C, A);
    };
    table->OnPreparePlayerListForAddEvent = [this](QObject *S, QList<QPair<QString, int>> &L) {
        if (OnPreparePlayerListForAddEvent)
            OnPreparePlayerListForAddEvent(S, L);
    };
    table->OnHasRightPanelEvent = [this](QObject *S, const QPoint &P) {
        // With no handler set the answer is false, so DragDone() removes no player.
        return OnHasRightPanelEvent && OnHasRightPanelEvent(S, P);
    };
    table->OnDragDropFromPanel = [this](QObject *S, TTLXPlayerTableControl *T, int AID) {
        if (OnDragDropFromPanel)
            OnDragDropFromPanel(S, T, AID);
    };
    table->OnGetPlayerStateInGame = [this](QObject *S, int AID, bool &G, TAdaptorState &St) {
        if (OnGetPlayerStateInGame)
            OnGetPlayerStateInGame(S, AID, G, St);
    };
    table->OnRenamePlayer = [this](QObject *S, int AID, const QString &E) {
        if (OnRenamePlayer)
            OnRenamePlayer(S, AID, E);
    };
    // Leaves the new table with just its add row. It holds no players yet, so no ptaDel is sent.
    table->ClearTable();
    table->show();
    fList.append(table);
    fCommandTable[ACommand] = table;
}

void TTLXPlayerTableControlManager::AlignCommands()
{
    QMutexLocker lock(&fSection);
    // Also keeps the division by the table count below from dividing by zero.
    if (fList.isEmpty())
        return;
    int widths = 0;
    for (TTLXPlayerTableControl *t : std::as_const(fList))
        widths += t->width();
    const int count = int(fList.size());
    // The free width is shared equally, with half a gap before the first table. In a width of
    // 1000, four tables of 210 leave 160, so the gap is 40 and the tables start at 20, 270, 520
    // and 770, ending at 980.
    const int gap = RoundHalfEven(double(width() - widths) / count);
    const int height = (parentWidget() ? parentWidget()->height() : this->height()) - 40;
    int left = RoundHalfEven(gap / 2.0);
    for (TTLXPlayerTableControl *t : std::as_const(fList)) {
        // Centres the tables vertically. With the manager and its parent both 600 high, the tables
        // are 560 high and start at 20.
        const int top = RoundHalfEven((this->height() - height) / 2.0);
        t->setGeometry(left, top, t->width(), std::max(height, 0));
        left += t->width() + gap;
    }
}

void TTLXPlayerTableControlManager::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    AlignCommands();
}

TTLXPlayerTableControl *TTLXPlayerTableControlManager::CommandTable(TTLXCommandType ACommand) const
{
    // The range test guards the array index. Null is returned both for a type out of range and for
    // a team that has no table at present.
    return ACommand >= CtNone && ACommand <= CtGreen ? fCommandTable[ACommand] : nullptr;
}

void TTLXPlayerTableControlManager::SetCommandStatistic(TTLXCommandType ACommand, int APlace, int AScore,
                                                        int AKTKelmoCountWin, int ACountDestroyBase)
{
    QMutexLocker lock(&fSection);
    // A team without a table is skipped, which lets ResetCommandsStatistic() run over every type,
    // CtNone included.
    if (TTLXPlayerTableControl *t = CommandTable(ACommand)) {
        t->HeaderControl()->SetScore(AScore);
        t->HeaderControl()->SetPlace(APlace);
        t->HeaderControl()->SetKTKelmoCountWin(AKTKelmoCountWin);
        t->HeaderControl()->SetCountDestroyBase(ACountDestroyBase);
    }
}

void TTLXPlayerTableControlManager::ResetCommandStatistic(TTLXCommandType ACommand)
{
    SetCommandStatistic(ACommand, 0, 0, 0, 0);
}

void TTLXPlayerTableControlManager::ResetCommandsStatistic()
{
    for (int c = CtNone; c <= CtGreen; ++c)
        ResetCommandStatistic(TTLXCommandType(c));
}

TTLXCommandType TTLXPlayerTableControlManager::TableCommandType(int ATable) const
{
    // ATable is a position in fList, not a team type, and at() requires it to be from 0 to the
    // table count minus 1. The same holds for the other methods that take ATable.
    return fList.at(ATable)->CommandType();
}

bool TTLXPlayerTableControlManager::IsExistsPlayerInTable(int ATable, int APlayerID) const
{
    return fList.at(ATable)->IsExistsPlayerInTable(APlayerID);
}

void TTLXPlayerTableControlManager::AddPlayerToTable(int ATable, int APlayerID)
{
    fList.at(ATable)->AddPlayerToTable(APlayerID);
}

void TTLXPlayerTableControlManager::DeletePlayerFromTable(int ATable, int APlayerID)
{
    fList.at(ATable)->DeletePlayerFromTable(APlayerID);
}

bool TTLXPlayerTableControlManager::RemovePlayerRow(int ATable, int APlayerID)
{
    return fList.at(ATable)->RemovePlayerRow(APlayerID);
}

void TTLXPlayerTableControlManager::ClearTable(int ATable) { fList.at(ATable)->ClearTable(); }

QList<int> TTLXPlayerTableControlManager::TablePlayers(int ATable) const { return fList.at(ATable)->GetPlayersList(); }

void TTLXPlayerTableControlManager::RefreshTree(int ATable) { fList.at(ATable)->RefreshTree(); }

void TTLXPlayerTableControlManager::SetTableCommandName(int ATable, const QString &AName)
{
    fList.at(ATable)->SetCommandName(AName);
}

QString TTLXPlayerTableControlManager::DefaultCommandName(TTLXCommandType ACommand) const
{
    switch (ACommand) {
    case CtRed: return CommandRedName;
    case CtBlue: return CommandBlueName;
    case CtYellow: return CommandYellowName;
    case CtGreen: return CommandGreenName;
    default: return QString();
    }
}

} // namespace tlx
