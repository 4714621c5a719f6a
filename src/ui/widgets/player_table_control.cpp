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

#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tlx {

namespace {

using TItem = TTLXPlayerTableItemData;

bool IsAddRow(const TItem *AItem) { return !AItem || AItem->fIndex == TItem::AddRowIndex; }

TTLXPlayer *ScenePlayer(int APlayerID)
{
    IMainForm *form = MainForm();
    TTLXScene *scene = form ? form->Scene() : nullptr;
    TTLXPlayer *player = nullptr;
    if (scene)
        scene->PlayerList()->GetPlayer(APlayerID, player);
    return player;
}

int RoundHalfEven(double AValue) { return int(std::nearbyint(AValue)); }

} // namespace

// ---------------------------------------------------------------- table

TTLXPlayerTable::TTLXPlayerTable(QWidget *AOwner, TTLXPlayerTableControl *APlayerTableControl)
    : TCustomControlTable(AOwner)
    , fPlayerTableControl(APlayerTableControl)
{
    setObjectName(QStringLiteral("PlayerTable"));
}

TTLXPlayerTable::~TTLXPlayerTable() = default;

QString TTLXPlayerTable::PlayerRowText(int APlayerID)
{
    TTLXPlayer *player = ScenePlayer(APlayerID);
    const QString name = player ? player->NameWithRole() : GetProfileSettingManager()->GetPlayerName(APlayerID);
    return QStringLiteral("[%1] ").arg(APlayerID) + name;
}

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
        Result = IsAddRow(a) == IsAddRow(b) ? 0 : (IsAddRow(a) ? 1 : -1);
        return;
    }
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
    const QString name = player ? player->Name() : GetProfileSettingManager()->GetPlayerName(item->fPlayerID);
    HintText = QStringLiteral("ID: %1\n").arg(item->fPlayerID) + lang->PlayerTableControlManager_HintName + u' '
               + name;
    if (player && GetAppSettingManager()->AppType() == AptNoTulex && !player->RoleOfPlayer().isEmpty())
        HintText += u'\n' + lang->DezeziEdit_RolePlayer + QStringLiteral(": ") + player->RoleOfPlayer();
}

void TTLXPlayerTable::PrepareAddMenu()
{
    if (!fAddPopupMenu) {
        fAddPopupMenu = new QMenu(this);
        fAddPopupMenu->setObjectName(QStringLiteral("AddPopupMenu"));
    }
    fAddPopupMenu->clear();
    QList<QPair<QString, int>> list;
    if (fPlayerTableControl && fPlayerTableControl->OnPreparePlayerListForAddEvent)
        fPlayerTableControl->OnPreparePlayerListForAddEvent(fPlayerTableControl, list);
    for (const auto &line : list) {
        QAction *a = fAddPopupMenu->addAction(line.first);
        const int id = line.second;
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { fPlayerTableControl->AddPlayerToTable(id); });
    }
}

void TTLXPlayerTable::RenameFocusedPlayer()
{
    const TItem *item = TreeList()->GetNodeData<TItem>(TreeList()->FocusedNode());
    if (IsAddRow(item))
        return;
    const int id = item->fPlayerID;
    TTLXPlayer *player = ScenePlayer(id);
    const QString current = player ? player->Name() : GetProfileSettingManager()->GetPlayerName(id);
    QString value = current;
    if (!InputQueryEx(fPlayerTableControl->CaptionRenamePlayerMenuItem, QStringLiteral("[") + current + "] =>",
                      value)
        || value.isEmpty())
        return;
    if (fPlayerTableControl->OnRenamePlayer)
        fPlayerTableControl->OnRenamePlayer(this, id, value);
    if (fPlayerTableControl->OnPlayerTableEvent)
        fPlayerTableControl->OnPlayerTableEvent(this, id, fPlayerTableControl->CommandType(), ptaChange);
    TreeList()->Invalidate();
}

void TTLXPlayerTable::DeleteFocusedPlayer()
{
    const TItem *item = TreeList()->GetNodeData<TItem>(TreeList()->FocusedNode());
    if (!IsAddRow(item))
        fPlayerTableControl->DeletePlayerFromTable(item->fPlayerID);
}

void TTLXPlayerTable::MouseDown(Qt::MouseButton AButton, int AX, int AY)
{
    TTLXVirtualStringTree *tree = TreeList();
    PVirtualNode node = tree->GetNodeAt(QPoint(AX, AY));
    const TItem *item = tree->GetNodeData<TItem>(node);
    if (node && IsAddRow(item)) {
        // The add row takes neither selection nor focus.
        tree->SetSelected(node, false);
        tree->clearSelection();
        tree->SetFocusedNode(nullptr);
        if (AButton == Qt::LeftButton) {
            PrepareAddMenu();
            fAddPopupMenu->popup(QCursor::pos());
        }
        return;
    }
    if (!node)
        return;
    if (AButton == Qt::LeftButton) {
        FMouseLeftDown = true;
        FStartMousePos = QPoint(AX, AY);
        FDragPlayerID = item->fPlayerID;
    } else if (AButton == Qt::RightButton) {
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
    if (!FMouseLeftDown || FDragging || FDragPlayerID == 0)
        return;
    if (std::abs(AX - FStartMousePos.x()) > 15 || std::abs(AY - FStartMousePos.y()) > 15)
        StartDrag();
}

void TTLXPlayerTable::StartDrag()
{
    FDragging = true;
    const int id = FDragPlayerID;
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
    if (drag)
        drag->deleteLater();
    object.reset();
    if (alive) {
        FDragging = false;
        FMouseLeftDown = false;
        FDragPlayerID = 0;
    }
}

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
    if (qobject_cast<TTLXDragObjectPanel *>(ASource))
        return qobject_cast<TImageWithDragDrop *>(ASource->SenderControl()) != nullptr;
    return qobject_cast<TTLXPlayerTable *>(ASource->SenderControl()->parentWidget()) != nullptr;
}

void TTLXPlayerTable::DropFrom(TTLXDragObjectTable *ASource)
{
    if (!CanAcceptDrag(ASource))
        return;
    QWidget *sender = ASource->SenderControl();
    if (auto *image = qobject_cast<TImageWithDragDrop *>(sender)) {
        if (fPlayerTableControl->OnDragDropFromPanel)
            fPlayerTableControl->OnDragDropFromPanel(this, fPlayerTableControl, image->PlayerID());
        return;
    }
    auto *source = qobject_cast<TTLXPlayerTable *>(sender->parentWidget());
    if (!source)
        return;
    TTLXVirtualStringTree *tree = source->TreeList();
    QList<int> ids;
    for (PVirtualNode node : tree->GetSelectedNodes())
        if (const TItem *item = tree->GetNodeData<TItem>(node); !IsAddRow(item))
            ids << item->fPlayerID;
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
    if (TVirtualTreeColumn *c = fPlayerTable->ColCommand())
        c->SetText(AValue);
}

QColor TTLXPlayerTableControl::HeaderColor(TTLXCommandType ACommandType)
{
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
    TItem item;
    item.fIndex = TItem::AddRowIndex;
    fPlayerTable->TreeList()->AddChild(nullptr, item);
}

PVirtualNode TTLXPlayerTableControl::FindRow(int APlayerID) const
{
    TTLXVirtualStringTree *tree = fPlayerTable->TreeList();
    PVirtualNode found = nullptr;
    for (PVirtualNode n = tree->GetFirstChild(nullptr); n; n = tree->GetNextSibling(n))
        if (const TItem *item = tree->GetNodeData<TItem>(n); !IsAddRow(item) && item->fPlayerID == APlayerID)
            found = n;
    return found;
}

void TTLXPlayerTableControl::SortRows() { fPlayerTable->TreeList()->SortTree(0, Qt::AscendingOrder); }

void TTLXPlayerTableControl::AddPlayerToTable(int APlayerID)
{
    TTLXVirtualStringTree *tree = fPlayerTable->TreeList();
    tree->BeginUpdate();
    int next = 0;
    for (PVirtualNode n = tree->GetFirstChild(nullptr); n; n = tree->GetNextSibling(n))
        if (const TItem *item = tree->GetNodeData<TItem>(n); !IsAddRow(item))
            next = std::max(next, item->fIndex);
    TItem item;
    item.fIndex = next + 1;
    item.fPlayerID = APlayerID;
    tree->AddChild(nullptr, item);
    if (OnPlayerTableEvent)
        OnPlayerTableEvent(this, APlayerID, fCommandType, ptaAdd);
    // A player back on a roster is no longer marked as cheating.
    if (IMainForm *form = MainForm())
        if (auto *grid = dynamic_cast<TTLXTagerPanels *>(form->TagerPanels()))
            if (TfrmTagerPanel *panel = grid->GetTagerPanel(APlayerID))
                panel->ImegeTagerChiting(false);
    SortRows();
    tree->EndUpdate();
}

void TTLXPlayerTableControl::DeletePlayerFromTable(int APlayerID)
{
    if (!RemovePlayerRow(APlayerID))
        return;
    if (OnPlayerTableEvent)
        OnPlayerTableEvent(this, APlayerID, fCommandType, ptaDel);
}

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
    const QList<int> players = GetPlayersList();
    if (OnPlayerTableEvent)
        for (int id : players)
            OnPlayerTableEvent(this, id, fCommandType, ptaDel);
    fPlayerTable->TreeList()->Clear();
    AddServiceRow();
}

bool TTLXPlayerTableControl::ExistsPlayerInTable(int APlayerID, TTLXVirtualStringTree *&ATable,
                                                 PVirtualNode &ASearchNode) const
{
    ATable = fPlayerTable->TreeList();
    ASearchNode = FindRow(APlayerID);
    return ASearchNode != nullptr;
}

bool TTLXPlayerTableControl::IsExistsPlayerInTable(int APlayerID) const { return FindRow(APlayerID) != nullptr; }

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
    const QList<TTLXPlayerTableControl *> tables = fList;
    fList.clear();
    for (auto &t : fCommandTable)
        t = nullptr;
    for (TTLXPlayerTableControl *t : tables)
        delete t; // each clears itself first: every row is reported removed
}

void TTLXPlayerTableControlManager::SetCommands(TTLXCommandTypeSet ACommandTypeSet)
{
    FreeTables();
    {
        QMutexLocker lock(&fSection);
        for (TTLXCommandType c : {CtRed, CtBlue, CtYellow, CtGreen})
            if (ACommandTypeSet.Contains(c))
                AddPlayerTableControl(c);
    }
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
    table->OnPlayerTableEvent = [this](QObject *S, int AID, TTLXCommandType C, TTLXPlayerTableAction A) {
        if (OnPlayerTableEvent)
            OnPlayerTableEvent(S, AID, C, A);
    };
    table->OnPreparePlayerListForAddEvent = [this](QObject *S, QList<QPair<QString, int>> &L) {
        if (OnPreparePlayerListForAddEvent)
            OnPreparePlayerListForAddEvent(S, L);
    };
    table->OnHasRightPanelEvent = [this](QObject *S, const QPoint &P) {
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
    table->ClearTable();
    table->show();
    fList.append(table);
    fCommandTable[ACommand] = table;
}

void TTLXPlayerTableControlManager::AlignCommands()
{
    QMutexLocker lock(&fSection);
    if (fList.isEmpty())
        return;
    int widths = 0;
    for (TTLXPlayerTableControl *t : std::as_const(fList))
        widths += t->width();
    const int count = int(fList.size());
    const int gap = RoundHalfEven(double(width() - widths) / count);
    const int height = (parentWidget() ? parentWidget()->height() : this->height()) - 40;
    int left = RoundHalfEven(gap / 2.0);
    for (TTLXPlayerTableControl *t : std::as_const(fList)) {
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
    return ACommand >= CtNone && ACommand <= CtGreen ? fCommandTable[ACommand] : nullptr;
}

void TTLXPlayerTableControlManager::SetCommandStatistic(TTLXCommandType ACommand, int APlace, int AScore,
                                                        int AKTKelmoCountWin, int ACountDestroyBase)
{
    QMutexLocker lock(&fSection);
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
