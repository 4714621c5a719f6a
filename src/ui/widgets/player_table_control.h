#pragma once
// The team rosters of the scenario page: one table per active team with
// its header, side by side. The tables only keep their rows and report
// every change through their events; the main window gives the rows their
// meaning (TMainFormCore). A row holds the player's number; its text is
// the scene player's, looked up when it is shown, so a row never holds a
// player the scene has freed. The manager implements the roster interface
// of the session core. GUI thread only; the manager's lock is re-entrant.

#include "foundation/widgets/custom_control_table.h"
#include "ui/main_form_core.h"

#include <QList>
#include <QPointer>
#include <QRecursiveMutex>

#include <functional>

class QMenu;

namespace tlx {

class TCommandPanel;
class TTLXDragObjectTable;
class TTLXPlayerTableControl;

enum TTLXPlayerTableAction { ptaAdd, ptaDel, ptaChange };

struct TTLXPlayerTableItemData
{
    static constexpr int AddRowIndex = 255;
    int fIndex = 0;
    int fPlayerID = 0;
};

using TTLXPlayerTableEvent = std::function<void(QObject *Sender, int APlayerID, TTLXCommandType ACommandType,
                                                TTLXPlayerTableAction APlayerTableAction)>;
// One line per offered player: its text and the player's number.
using TTLXPreparePlayerListForAddEvent =
    std::function<void(QObject *Sender, QList<QPair<QString, int>> &AStringList)>;
using TTLXHasRightPanelEvent = std::function<bool(QObject *Sender, const QPoint &AMousePos)>;
using TTLXDragDropFromPanel =
    std::function<void(QObject *Sender, TTLXPlayerTableControl *ATargetPlayerTableControl, int APlayerID)>;
using TTLXGetPlayerStateInGame =
    std::function<void(QObject *Sender, int APlayerID, bool &AIsStartGame, TAdaptorState &AState)>;
// A rename the operator confirmed (the entered text, not yet trimmed).
using TTLXRenamePlayerEvent = std::function<void(QObject *Sender, int APlayerID, const QString &AEntered)>;

class TTLXPlayerTable : public TCustomControlTable
{
    Q_OBJECT
public:
    TTLXPlayerTable(QWidget *AOwner, TTLXPlayerTableControl *APlayerTableControl);
    ~TTLXPlayerTable() override;

    TVirtualTreeColumn *ColCommand() const { return fColCommand; }
    TTLXPlayerTableControl *PlayerTableControl() const { return fPlayerTableControl; }
    // The add menu as last built (its items' data: the player numbers).
    QMenu *AddPopupMenu() const { return fAddPopupMenu; }
    QMenu *ChangePopupMenu() const { return fChangePopupMenu; }

    // What a click on the add row does: rebuild the add menu; the caller
    // shows it (the mouse handler at the mouse).
    void PrepareAddMenu();
    // A click on the add row, and its accessible press action: the add menu
    // rebuilt and shown at AGlobalPos.
    void PopupAddMenu(const QPoint &AGlobalPos);
    void RenameFocusedPlayer();
    void DeleteFocusedPlayer();
    // The drop of another table's drag or a kit panel's picture.
    bool CanAcceptDrag(TTLXDragObjectTable *ASource) const;
    void DropFrom(TTLXDragObjectTable *ASource);
    // The end of this list's own drag at a screen point.
    void DragDone(const QPoint &AMousePos);
    // The text of a player's row.
    static QString PlayerRowText(int APlayerID);

protected:
    void TreeListCompareNodes(TTLXVirtualStringTree *Sender, PVirtualNode Node1, PVirtualNode Node2, int Column,
                              int &Result) override;
    void TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText) override;
    void TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node, int Column,
                                const QRect &CellRect) override;
    void TreeListDrawText(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node, int Column,
                          const QString &Text, const QRect &CellRect, bool &DefaultDraw) override;
    void TreeListGetHint(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &HintText) override;
    void CreateTreeList() override;
    void CreateColumns() override;
    int GetNodeDataSize() override { return 8; }
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void MouseDown(Qt::MouseButton AButton, int AX, int AY);
    void MouseMove(int AX, int AY);
    void StartDrag();

    TTLXPlayerTableControl *fPlayerTableControl;
    TVirtualTreeColumn *fColCommand = nullptr;
    QMenu *fAddPopupMenu = nullptr;
    QMenu *fChangePopupMenu = nullptr;
    bool FDragging = false;
    bool FMouseLeftDown = false;
    QPoint FStartMousePos;
    int FDragPlayerID = 0;
};

class TTLXPlayerTableControl : public QWidget
{
    Q_OBJECT
public:
    explicit TTLXPlayerTableControl(QWidget *AOwner = nullptr);
    ~TTLXPlayerTableControl() override;

    TTLXPlayerTable *PlayerTable() const { return fPlayerTable; }
    TCommandPanel *HeaderControl() const { return fHeaderControl; }
    QString CommandName() const { return fCommandName; }
    void SetCommandName(const QString &AValue);
    TTLXCommandType CommandType() const { return fCommandType; }
    void SetCommandType(TTLXCommandType AValue);
    static QColor HeaderColor(TTLXCommandType ACommandType);

    QString CaptionAddPlayerMenuItem, CaptionRenamePlayerMenuItem, CaptionDeletePlayerMenuItem;

    void AddPlayerToTable(int APlayerID);
    void DeletePlayerFromTable(int APlayerID);
    // Without any event: the row goes (the last match when several).
    bool RemovePlayerRow(int APlayerID);
    void ClearTable();
    bool ExistsPlayerInTable(int APlayerID, TTLXVirtualStringTree *&ATable, PVirtualNode &ASearchNode) const;
    bool IsExistsPlayerInTable(int APlayerID) const;
    // The player numbers of the rows, in row order.
    QList<int> GetPlayersList() const;
    void RefreshTree();

    TTLXPlayerTableEvent OnPlayerTableEvent;
    TTLXPreparePlayerListForAddEvent OnPreparePlayerListForAddEvent;
    TTLXHasRightPanelEvent OnHasRightPanelEvent;
    TTLXDragDropFromPanel OnDragDropFromPanel;
    TTLXGetPlayerStateInGame OnGetPlayerStateInGame;
    TTLXRenamePlayerEvent OnRenamePlayer;

private:
    void AddServiceRow();
    PVirtualNode FindRow(int APlayerID) const;
    void SortRows();

    TTLXPlayerTable *fPlayerTable = nullptr;
    TCommandPanel *fHeaderControl = nullptr;
    QString fCommandName;
    TTLXCommandType fCommandType = CtRed;
};

class TTLXPlayerTableControlManager : public QWidget, public IPlayerTableRosters
{
    Q_OBJECT
public:
    explicit TTLXPlayerTableControlManager(QWidget *AOwner = nullptr);
    ~TTLXPlayerTableControlManager() override;

    QString CommandRedName, CommandBlueName, CommandYellowName, CommandGreenName;
    QString CaptionAddPlayerMenuItem, CaptionRenamePlayerMenuItem, CaptionDeletePlayerMenuItem;

    void SetCommands(TTLXCommandTypeSet ACommandTypeSet) override;
    void AlignCommands();
    void ResetCommandStatistic(TTLXCommandType ACommand);
    void ResetCommandsStatistic();
    TTLXPlayerTableControl *PlayerTableControls(int AIndex) const { return fList.at(AIndex); }
    TTLXPlayerTableControl *CommandTable(TTLXCommandType ACommand) const;

    // IPlayerTableRosters
    void Lock() override { fSection.lock(); }
    void Unlock() override { fSection.unlock(); }
    int PlayerTableControlCount() const override { return int(fList.size()); }
    TTLXCommandType TableCommandType(int ATable) const override;
    bool IsExistsPlayerInTable(int ATable, int APlayerID) const override;
    void AddPlayerToTable(int ATable, int APlayerID) override;
    void DeletePlayerFromTable(int ATable, int APlayerID) override;
    bool RemovePlayerRow(int ATable, int APlayerID) override;
    void ClearTable(int ATable) override;
    QList<int> TablePlayers(int ATable) const override;
    void RefreshTree(int ATable) override;
    void SetTableCommandName(int ATable, const QString &AName) override;
    QString DefaultCommandName(TTLXCommandType ACommand) const override;
    void SetCommandStatistic(TTLXCommandType ACommand, int APlace, int AScore, int AKTKelmoCountWin,
                             int ACountDestroyBase) override;

    TTLXPlayerTableEvent OnPlayerTableEvent;
    TTLXPreparePlayerListForAddEvent OnPreparePlayerListForAddEvent;
    TTLXHasRightPanelEvent OnHasRightPanelEvent;
    TTLXDragDropFromPanel OnDragDropFromPanel;
    TTLXGetPlayerStateInGame OnGetPlayerStateInGame;
    TTLXRenamePlayerEvent OnRenamePlayer;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void AddPlayerTableControl(TTLXCommandType ACommand);
    void FreeTables();

    QList<TTLXPlayerTableControl *> fList;
    QRecursiveMutex fSection;
    TTLXPlayerTableControl *fCommandTable[CommandTypeCount] = {};
};

} // namespace tlx
