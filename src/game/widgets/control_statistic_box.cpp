/*
 * Shows the players of a statistics store as a table and exports it to spreadsheets. Change and
 * re-sort notices only set a flag and start a one-shot timer; when it fires, the used flag, place,
 * team and cell texts of the players are copied into FRows under one read lock. Painting, sorting,
 * column sizing and export then work from that copy and need no lock. Each player keeps one tree
 * node for good, and the rows of unused players are hidden rather than removed. The columns, nodes
 * and menu must exist before the methods that use FColumns or the menu actions touch them.
 */
#include "game/widgets/control_statistic_box.h"

#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/form_utils.h"
#include "game/office_calc.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>

namespace tlx {

namespace {

// Pixels added to measured text when the columns are sized: a caption 60 wide asks for a column of
// 74.
constexpr int kCaptionPadding = 14;
constexpr int kHeaderPadding = 5;
constexpr int kCellPadding = 15;
constexpr int kDiscSize = 14;

QString NumberText(const TTLXPlayerStatisticParamList &AList, TTLXPlayerStatisticParamType AType)
{
    return QString::number(AList.GetPlayerStatisticParam(AType).AsInteger());
}

// Reads the store's list directly, so the caller must hold the players lock, as ReadRows does.
// There is no default label, which lets a compiler warn when a new column lacks its case.
QString CellTextOf(const TTLXPlayerStatisticParamList &AList, TStatisticColumnType AColumn)
{
    switch (AColumn) {
    case ColPlace: return NumberText(AList, pspPlace);
    case ColID: return NumberText(AList, pspPlayerID);
    case ColCommandID: return NumberText(AList, pspCommand);
    case ColPlayerName: return AList.GetPlayerStatisticParam(pspPlayerName).AsString();
    case ColNaneseniyUron: return NumberText(AList, pspNanesYrona);
    case ColPolucheniyUron: return NumberText(AList, pspPolucheniyUron);
    case ColVistrelov: return NumberText(AList, pspVistrelovNumber);
    case ColOstatokOboim: return NumberText(AList, pspOstatokOboim);
    case ColOstatokPatronov: return NumberText(AList, pspOstatokPatronov);
    case ColTotal_Shots: return NumberText(AList, pspShortNumber);
    case ColAccuracy: return NumberText(AList, pspAccuracy) + u'%';
    case ColOstatokGizney: return NumberText(AList, pspOstatokGizney);
    case ColPorageniy: return NumberText(AList, pspPorageniy);
    case ColZahvatovKT: return NumberText(AList, pspZahvatovKT);
    case ColPopadanijInDravik: return NumberText(AList, pspDravikAll_SymmaPopad);
    case ColPopadanijBase: return NumberText(AList, pspPopadanijBase);
    // The column named ColState carries the score, and Caption pairs it with the score caption in
    // the same way.
    case ColState: return NumberText(AList, pspScore);
    case ColFragov: return NumberText(AList, pspFragov);
    case ColEffect: return NumberText(AList, pspEffect) + u'%';
    }
    return {};
}

QString SuggestedFileName(const QString &AReportName)
{
    QString name = AReportName;
    // These characters would be taken for path separators or a drive mark in the suggested path.
    // "Game 12:30" becomes "Game 12-30".
    for (QChar &c : name)
        if (c == u'/' || c == u'\\' || c == u':')
            c = u'-';
    // Blanks count as empty here, but a name with other text keeps its outer spaces.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Statistic");
    // Qt may return an empty string or a folder that does not exist, and then the home directory
    // is used.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return dir + u'/' + name + QStringLiteral(".xlsx");
}

} // namespace

// ---- Captions ---------------------------------------------------------------

TTreeStatisticSettings::TTreeStatisticSettings()
    : FColPlace(QString::fromUtf8("№")), FColID(QStringLiteral("ID")), FColCommandID(QString::fromUtf8("Команда")),
      FColPlayerName(QString::fromUtf8("Имя игрока")), FColNaneseniyUron(QString::fromUtf8("Нанес. урон")),
      FColPolucheniyUron(QString::fromUtf8("Получ. урон")), FColVistrelov(QString::fromUtf8("Выстрелов")),
      FColOstatokOboim(QString::fromUtf8("Ост. обоим")), FColOstatokPatronov(QString::fromUtf8("Ост. патронов")),
      FColTotal_Shots(QString::fromUtf8("Попаданий")), FColAccuracy(QString::fromUtf8("Точность")),
      FColOstatokGizney(QString::fromUtf8("Ост. жизней")), FColPorageniy(QString::fromUtf8("Паражений")),
      FColZahvatovKT(QString::fromUtf8("Захват КТ")), FColPopadanijInDravik(QString::fromUtf8("Попадания в Дравик")),
      FColPopadanijBase(QString::fromUtf8("Попадания в Базу")), FColScore(QString::fromUtf8("Очки")),
      FColFragov(QString::fromUtf8("Фрагов")), FColEffect(QString::fromUtf8("Эффект."))
{
}

// FColPlace is not loaded, so the sign set in the constructor stays in every language. Only the
// stored captions change here; TranslateLang passes them on to the columns.
void TTreeStatisticSettings::LoadSettings()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    FColID = lang->Config_ColID;
    FColCommandID = lang->Config_ColCommandID;
    FColPlayerName = lang->Config_ColPlayerName;
    FColNaneseniyUron = lang->Config_ColNaneseniyUron;
    FColPolucheniyUron = lang->Config_ColPolucheniyUron;
    FColVistrelov = lang->Config_ColVistrelov;
    FColOstatokOboim = lang->Config_ColOstatokOboim;
    FColOstatokPatronov = lang->Config_ColOstatokPatronov;
    FColTotal_Shots = lang->Config_ColTotal_Shots;
    FColAccuracy = lang->Config_ColAccuracy;
    FColOstatokGizney = lang->Config_ColOstatokGizney;
    FColPorageniy = lang->Config_ColPorageniy;
    FColZahvatovKT = lang->Config_ColZahvatovKT;
    FColPopadanijInDravik = lang->Config_ColPopadanijInDravik;
    FColPopadanijBase = lang->Config_ColPopadanijBase;
    FColScore = lang->Config_ColScore;
    FColFragov = lang->Config_ColFragov;
    FColEffect = lang->Config_ColEffect;
}

QString TTreeStatisticSettings::Caption(TStatisticColumnType AColumn) const
{
    switch (AColumn) {
    case ColPlace: return FColPlace;
    case ColID: return FColID;
    case ColCommandID: return FColCommandID;
    case ColPlayerName: return FColPlayerName;
    case ColNaneseniyUron: return FColNaneseniyUron;
    case ColPolucheniyUron: return FColPolucheniyUron;
    case ColVistrelov: return FColVistrelov;
    case ColOstatokOboim: return FColOstatokOboim;
    case ColOstatokPatronov: return FColOstatokPatronov;
    case ColTotal_Shots: return FColTotal_Shots;
    case ColAccuracy: return FColAccuracy;
    case ColOstatokGizney: return FColOstatokGizney;
    case ColPorageniy: return FColPorageniy;
    case ColZahvatovKT: return FColZahvatovKT;
    case ColPopadanijInDravik: return FColPopadanijInDravik;
    case ColPopadanijBase: return FColPopadanijBase;
    case ColState: return FColScore;
    case ColFragov: return FColFragov;
    case ColEffect: return FColEffect;
    }
    return {};
}

// ---- Helpers ----------------------------------------------------------------

QStringList WrapStatisticCaption(const QString &ACaption, const QFontMetrics &AMetrics)
{
    // Reduces every run of white space to one space and trims the ends, so each space found below
    // is a real break between two words.
    const QString text = ACaption.simplified();
    QStringList best{text};
    int bestWidth = AMetrics.horizontalAdvance(text);
    // Tries each space as the single break and keeps the split whose wider half is narrowest.
    // Three words of 40 with spaces of 5 measure 130 in one line; both splits give 85, and the
    // first one stays because a tie does not replace it. A caption without a space stays on one
    // line.
    for (int i = text.indexOf(u' '); i >= 0; i = text.indexOf(u' ', i + 1)) {
        const QString first = text.left(i);
        const QString second = text.mid(i + 1);
        const int w = std::max(AMetrics.horizontalAdvance(first), AMetrics.horizontalAdvance(second));
        if (w < bestWidth) {
            bestWidth = w;
            best = QStringList{first, second};
        }
    }
    return best;
}

// Compares text and not numbers, because the export works from finished cell texts. Anything else,
// such as "0" or "-", passes through unchanged.
QString ExportTeamText(const QString &ATeamText)
{
    if (ATeamText == u"1")
        return QStringLiteral("Red");
    if (ATeamText == u"2")
        return QStringLiteral("Blue");
    if (ATeamText == u"3")
        return QStringLiteral("Yellow");
    if (ATeamText == u"4")
        return QStringLiteral("Green");
    return ATeamText;
}

// ---- View -------------------------------------------------------------------

TTLXStatisticBoxView::TTLXStatisticBoxView(TTLXStatisticBox &AStore, QWidget *AOwner, TStatisticViewTimings ATimings)
    : TCustomControlTable(AOwner), FStore(AStore), FTimings(ATimings)
{
    setObjectName(QStringLiteral("StatisticBoxView"));
    FRefreshTimer.setSingleShot(true);
    // The clamp only keeps the interval valid. With RefreshMs at 0 or below, ScheduleRefresh does
    // not start the timer at all, and the notices stay pending until Refresh is called.
    FRefreshTimer.setInterval(std::max(0, FTimings.RefreshMs));
    connect(&FRefreshTimer, &QTimer::timeout, this, &TTLXStatisticBoxView::RefreshTick);
}

// Detaches only while the store still points here, so that another view registered since then is
// not dropped.
TTLXStatisticBoxView::~TTLXStatisticBoxView()
{
    if (FStore.View() == this)
        FStore.SetView(nullptr);
}

void TTLXStatisticBoxView::CreateTreeList()
{
    // Comes first, since the tree fetched next is needed for the filter, the menu policy and the
    // connections.
    TCustomControlTable::CreateTreeList();
    TTLXVirtualStringTree *tree = TreeList();
    // A right click opens the menu over the selection as it is.
    tree->viewport()->installEventFilter(this);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates. Mapping it from the tree
    // instead would put the menu off by the height of the header.
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &APos) {
        PopupMenu()->popup(tree->viewport()->mapToGlobal(APos));
    });
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    FPrintAction = PopupMenu()->addAction(lang->IndividReports_PopeUpMenu_PrintIndividualStatistic);
    FPrintAction->setObjectName(QStringLiteral("IndividReports_PopeUpMenu_PrintIndividualStatistic"));
    connect(FPrintAction, &QAction::triggered, this, [this] { PrintIndividualStatistic(); });
    PopupMenu()->addSeparator();
    FSelectAllAction = PopupMenu()->addAction(lang->IndividReports_PopeUpMenu_SelectAll);
    FSelectAllAction->setObjectName(QStringLiteral("IndividReports_PopeUpMenu_SelectAll"));
    connect(FSelectAllAction, &QAction::triggered, this, [tree] { tree->selectAll(); });
}

// Swallows right presses and double clicks before the tree sees them, because they would change
// the selection. The context menu arrives as an event of its own and is not stopped by this.
bool TTLXStatisticBoxView::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == TreeList()->viewport()
        && (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent *>(AEvent)->button() == Qt::RightButton)
        return true;
    return TCustomControlTable::eventFilter(AWatched, AEvent);
}

void TTLXStatisticBoxView::CreateColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    // The columns are added in enum order because the paint and text handlers treat a column index
    // as a TStatisticColumnType value and the other way round.
    for (int c = 0; c < StatisticColumnCount; ++c) {
        const auto column = TStatisticColumnType(c);
        FColumns[size_t(c)] = AddColumn(column == ColPlayerName ? Qt::AlignLeft : Qt::AlignHCenter,
                                        FTreeStatisticSettings.Caption(column));
    }
    // Hidden at the start; ShowingColumns can bring it back.
    FColumns[ColEffect]->SetVisible(false);
    // This index is what UpdateSort hands to SortTree, but the comparison ignores its column and
    // orders by place.
    FColDefaultSortIndex = ColState;
    // Makes room for the two lines a wrapped caption can take.
    tree->Header()->SetHeight(2 * tree->Header()->Height());
    // One node for each possible player, with the identifier as its data. Refreshes only hide,
    // show and reorder these nodes.
    for (int id = 1; id <= StatisticPlayerCount; ++id)
        tree->AddChild(nullptr, id);
    // Registered once the columns and nodes exist. The two calls after it fill the table at once,
    // without waiting for a notice.
    FStore.SetView(this);
    ReadRows();
    ApplyRowsShown();
}

TVirtualTreeColumn *TTLXStatisticBoxView::Column(TStatisticColumnType AColumn) const
{
    // Called for its effect and not its result: FColumns has no usable entries until CreateColumns
    // has run.
    TreeList();
    return int(AColumn) >= 0 && int(AColumn) < StatisticColumnCount ? FColumns[size_t(AColumn)] : nullptr;
}

// Gives 0 for a node without data or with an identifier out of range. Callers may index FRows with
// that, as players start at 1 and ReadRows leaves entry 0 alone.
int TTLXStatisticBoxView::NodePlayer(PVirtualNode ANode) const
{
    const int *id = TreeList()->GetNodeData<int>(ANode);
    return id && *id >= 1 && *id <= StatisticPlayerCount ? *id : 0;
}

void TTLXStatisticBoxView::ReadRows()
{
    // Held over the whole loop, so that the places and texts of all players come from the same
    // moment. Taking it per player could mix two rankings.
    TStatisticPlayersReadLocker lock(FStore);
    for (int id = 1; id <= StatisticPlayerCount; ++id) {
        const TTLXPlayerStatisticParamList &list = FStore.GetPlayerStatisticParamList(id);
        TRow &row = FRows[size_t(id)];
        row.Used = list.GetPlayerStatisticParam(pspUsed).AsBoolean();
        row.Place = list.GetPlayerStatisticParam(pspPlace).AsInteger();
        row.Command = list.GetPlayerStatisticParam(pspCommand).AsInteger();
        for (int c = 0; c < StatisticColumnCount; ++c)
            row.Texts[size_t(c)] = CellTextOf(list, TStatisticColumnType(c));
    }
}

// Must run after each read and each sort. It walks the nodes in display order and numbers only the
// visible ones: for used, unused, used the indexes are 0, 0, 1.
void TTLXStatisticBoxView::ApplyRowsShown()
{
    TTLXVirtualStringTree *tree = TreeList();
    int shown = 0;
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node)) {
        TRow &row = FRows[size_t(NodePlayer(node))];
        tree->setRowHidden(node->Index, QModelIndex(), !row.Used);
        row.ShownIndex = row.Used ? shown++ : 0;
    }
}

void TTLXStatisticBoxView::TreeListBeforeCellPaint(TTLXVirtualStringTree *, QPainter *TargetCanvas, PVirtualNode Node,
                                                   int, TVTCellPaintMode, const QRect &CellRect, QRect &)
{
    // Uses the index among visible rows, since with the plain row position a hidden row would
    // leave two neighbours in the same shade.
    if (Node && FRows[size_t(NodePlayer(Node))].ShownIndex % 2 == 1)
        TargetCanvas->fillRect(CellRect, StripeColor());
}

// Leads to a reread without a sort, unless a sort notice arrives before the same tick. Like
// StatisticUpdateSort it may start a QTimer, so it has to be called on the view's own thread.
void TTLXStatisticBoxView::StatisticChanged()
{
    FChangedPending = true;
    ScheduleRefresh();
}

void TTLXStatisticBoxView::StatisticUpdateSort()
{
    FSortPending = true;
    ScheduleRefresh();
}

// Gathers bursts of notices: with RefreshMs at 200, notices at 0, 50 and 150 ms end in one refresh
// at about 200 ms.
void TTLXStatisticBoxView::ScheduleRefresh()
{
    // Started only when idle: later notices must not push the refresh back.
    if (FTimings.RefreshMs > 0 && !FRefreshTimer.isActive())
        FRefreshTimer.start();
}

void TTLXStatisticBoxView::RefreshTick()
{
    // The sort flag is passed by value, so it survives Reload clearing the member.
    if (RefreshPending())
        Reload(FSortPending);
}

// Sorts whether or not a notice asked for it. It also settles what is pending, because Reload
// clears both flags and stops the timer.
void TTLXStatisticBoxView::Refresh() { Reload(true); }

void TTLXStatisticBoxView::Reload(bool ASort)
{
    // Cleared first: a notice that comes during the read brings another
    // refresh.
    FChangedPending = false;
    FSortPending = false;
    FRefreshTimer.stop();
    ReadRows();
    // Both branches end in ApplyRowsShown, as UpdateSort calls it itself.
    if (ASort)
        UpdateSort();
    else
        ApplyRowsShown();
    TreeList()->Invalidate();
}

// Sorts by the places held in FRows, so new places count only after ReadRows has fetched them.
void TTLXStatisticBoxView::UpdateSort()
{
    TTLXVirtualStringTree *tree = TreeList();
    tree->BeginUpdate();
    tree->SortTree(FColDefaultSortIndex, Qt::AscendingOrder);
    tree->EndUpdate();
    // Hidden rows are kept by position; after the sort they move with
    // their players.
    ApplyRowsShown();
}

void TTLXStatisticBoxView::TreeListCompareNodes(TTLXVirtualStringTree *, PVirtualNode Node1, PVirtualNode Node2, int,
                                                int &Result)
{
    const int a = NodePlayer(Node1);
    const int b = NodePlayer(Node2);
    // Ascending, so place 1 comes to the top. Equal places, which leftover values of unused
    // players can cause, fall back to the identifier: 4 comes before 7.
    Result = CompareIntegerAsc(FRows[size_t(a)].Place, FRows[size_t(b)].Place);
    if (Result == 0)
        Result = CompareIntegerAsc(a, b);
}

void TTLXStatisticBoxView::TreeListGetText(TTLXVirtualStringTree *, PVirtualNode Node, int Column, QString &CellText)
{
    // The parameter CellText hides the method of that name, hence the explicit this.
    CellText = this->CellText(NodePlayer(Node), TStatisticColumnType(Column));
}

// An identifier or column out of range gives an empty string, while a valid cell without text
// gives "-", as for a player with no name.
QString TTLXStatisticBoxView::CellText(int APlayerID, TStatisticColumnType AColumn) const
{
    if (APlayerID < 1 || APlayerID > StatisticPlayerCount || int(AColumn) < 0 || int(AColumn) >= StatisticColumnCount)
        return {};
    const QString &text = FRows[size_t(APlayerID)].Texts[size_t(AColumn)];
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Lists the players in display order with hidden rows included, so an export gets a row for each
// node and not just for the visible ones.
QList<int> TTLXStatisticBoxView::RowPlayers() const
{
    QList<int> result;
    TTLXVirtualStringTree *tree = TreeList();
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node))
        result << NodePlayer(node);
    return result;
}

// Searches by identifier because a player's position changes with each sort. An identifier without
// a node counts as not shown.
bool TTLXStatisticBoxView::RowShown(int APlayerID) const
{
    TTLXVirtualStringTree *tree = TreeList();
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node))
        if (NodePlayer(node) == APlayerID)
            return !tree->isRowHidden(node->Index, QModelIndex());
    return false;
}

void TTLXStatisticBoxView::TreeListHeaderDrawQueryElements(TTLXVirtualStringTree *Sender, THeaderPaintInfo &PaintInfo,
                                                           THeaderPaintElements &Elements)
{
    TCustomControlTable::TreeListHeaderDrawQueryElements(Sender, PaintInfo, Elements);
    // Added after the base call so that the base cannot undo it. TreeListAdvancedHeaderDraw draws
    // the caption only if this flag reaches it.
    Elements |= hpeText;
}

void TTLXStatisticBoxView::TreeListAdvancedHeaderDraw(TTLXVirtualStringTree *Sender, THeaderPaintInfo &PaintInfo,
                                                      THeaderPaintElements Elements)
{
    TCustomControlTable::TreeListAdvancedHeaderDraw(Sender, PaintInfo, Elements);
    TVirtualTreeColumn *column = Sender->Header()->Column(PaintInfo.Column);
    if (!(Elements & hpeText) || !column)
        return;
    QPainter *p = PaintInfo.TargetCanvas;
    p->save();
    // Set before the metrics are read, since the line break depends on the font. CalcResizeColumns
    // measures with the same header font and so expects the same break.
    p->setFont(Sender->Header()->font());
    p->setPen(Sender->Header()->FontColor());
    const QStringList lines = WrapStatisticCaption(column->Text(), p->fontMetrics());
    // The wrapped block is centred in the cell both ways.
    p->drawText(PaintInfo.PaintRectangle, int(Qt::AlignCenter), lines.join(u'\n'));
    p->restore();
}

// Runs when the cell is already painted, so the disc covers the plain number and the number is
// drawn again on top.
void TTLXStatisticBoxView::TreeListAfterCellPaint(TTLXVirtualStringTree *, QPainter *TargetCanvas, PVirtualNode Node,
                                                  int Column, const QRect &CellRect)
{
    if (Column != ColCommandID)
        return;
    const int command = FRows[size_t(NodePlayer(Node))].Command;
    // Team colours are looked up for CtRed to CtGreen only; any other value, such as 0 for no
    // team, gets a black disc.
    const QColor fill = command >= CtRed && command <= CtGreen
                            ? ColorFromTColor(CommandTypeToColor(TTLXCommandType(command)))
                            : QColor(Qt::black);
    TargetCanvas->save();
    TargetCanvas->setRenderHint(QPainter::Antialiasing);
    TargetCanvas->setPen(QColor(64, 63, 65));
    TargetCanvas->setBrush(fill);
    // QRect::center() rounds down for even sizes, which the + 1 makes up for. In a cell covering 0
    // to 29 the centre is 14 and the disc covers 8 to 21, leaving 8 pixels on each side; without
    // it the margins would be 7 and 9.
    const QRect disc(CellRect.center().x() - kDiscSize / 2 + 1, CellRect.center().y() - kDiscSize / 2 + 1, kDiscSize,
                     kDiscSize);
    TargetCanvas->drawEllipse(disc);
    // The team number stays readable over the disc.
    TargetCanvas->setPen(command == CtYellow || command == CtGreen ? Qt::black : Qt::white);
    TargetCanvas->drawText(disc, int(Qt::AlignCenter), QString::number(command));
    TargetCanvas->restore();
}

// Makes each column fit its wrapped caption or its widest cell text, whichever needs more. It
// measures the texts in FRows, so it reflects the last read and not later changes in the store.
void TTLXStatisticBoxView::CalcResizeColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    TTLXHeader *header = tree->Header();
    const QFontMetrics captionMetrics(header->font());
    const QFontMetrics cellMetrics(tree->font());
    int captionHeight = 0;
    std::array<int, StatisticColumnCount> widths{};
    for (int c = 0; c < StatisticColumnCount; ++c) {
        const QStringList lines = WrapStatisticCaption(FColumns[size_t(c)]->Text(), captionMetrics);
        int w = 0;
        for (const QString &line : lines)
            w = std::max(w, captionMetrics.horizontalAdvance(line));
        widths[size_t(c)] = w + kCaptionPadding;
        captionHeight = std::max(captionHeight, int(lines.size()) * captionMetrics.lineSpacing());
    }
    // The present height is the lower limit, so the header can grow for a longer translation but
    // does not shrink again.
    header->SetHeight(std::max(header->Height(), captionHeight + kHeaderPadding));
    // Unused players are measured as well. A caption asking for 74 and a widest text of 70 give
    // max(74, 70 + 15) = 85.
    for (int id = 1; id <= StatisticPlayerCount; ++id)
        for (int c = 0; c < StatisticColumnCount; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)],
                                         cellMetrics.horizontalAdvance(CellText(id, TStatisticColumnType(c))) + kCellPadding);
    for (int c = 0; c < StatisticColumnCount; ++c)
        FColumns[size_t(c)]->SetWidth(widths[size_t(c)]);
}

void TTLXStatisticBoxView::TranslateLang()
{
    FTreeStatisticSettings.LoadSettings();
    // Makes sure of the tree first, because the columns and the two menu actions used below are
    // created along with it.
    TreeList();
    for (int c = 0; c < StatisticColumnCount; ++c)
        FColumns[size_t(c)]->SetText(FTreeStatisticSettings.Caption(TStatisticColumnType(c)));
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    FPrintAction->setText(lang->IndividReports_PopeUpMenu_PrintIndividualStatistic);
    FSelectAllAction->setText(lang->IndividReports_PopeUpMenu_SelectAll);
    SetTreeStyleSettings();
}

// Columns outside AColumns keep their state, so showing only a certain set takes a second call to
// hide the rest. Visibility also decides which columns an export contains.
void TTLXStatisticBoxView::ShowingColumns(TStatisticColumns AColumns, bool AShow)
{
    for (int c = 0; c < StatisticColumnCount; ++c)
        if (AColumns.Contains(TStatisticColumnType(c)))
            Column(TStatisticColumnType(c))->SetVisible(AShow);
}

// Replaces the content of AList with the selected players in display order. Hiding a row does not
// deselect it, so a player who has dropped out is filtered here.
void TTLXStatisticBoxView::GetPlayerSelected(TIntegerList &AList) const
{
    AList.Clear();
    TTLXVirtualStringTree *tree = TreeList();
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node))
        if (tree->Selected(node) && !tree->isRowHidden(node->Index, QModelIndex()))
            AList.Add(NodePlayer(node));
}

// Does nothing unless a row is visible, something is selected and a handler is set. The handler
// gets only the view and can fetch the players with GetPlayerSelected.
void TTLXStatisticBoxView::PrintIndividualStatistic()
{
    TTLXVirtualStringTree *tree = TreeList();
    bool shown = false;
    for (PVirtualNode node = tree->GetFirst(); node && !shown; node = tree->GetNext(node))
        shown = !tree->isRowHidden(node->Index, QModelIndex());
    if (shown && tree->SelectedCount() > 0 && OnPrintIndividualStatistic)
        OnPrintIndividualStatistic(this);
}

// ---- Exports ----------------------------------------------------------------

TStatisticExportTable TTLXStatisticBoxView::ExportTable()
{
    // Fetches current values even when a refresh is still pending. The rows are not sorted again,
    // so they keep the order of the last sort.
    ReadRows();
    TStatisticExportTable table;
    QList<int> columns;
    // The chosen indexes are kept for the row loop below, so captions, widths and cells stay in
    // step when a column is hidden.
    for (int c = 0; c < StatisticColumnCount; ++c)
        if (FColumns[size_t(c)]->Visible()) {
            columns << c;
            table.Captions << FColumns[size_t(c)]->Text();
            table.Widths << FColumns[size_t(c)]->Width();
        }
    for (int id : RowPlayers()) {
        QStringList row;
        for (int c : columns) {
            const QString text = CellText(id, TStatisticColumnType(c));
            // Only the team column is turned into words; the other cells are exported as they
            // appear on screen, including "-" for an empty one.
            row << (c == ColCommandID ? ExportTeamText(text) : text);
        }
        table.Rows << row;
    }
    return table;
}

bool TTLXStatisticBoxView::ExportToExcel(const QString &AReportName)
{
    // The qualifier selects the free function, as the member of the same name would be found
    // first. The report name is captured by copy, so the callback does not depend on the caller's
    // string.
    return tlx::ExportToExcel(this, AReportName, SuggestedFileName(AReportName), OnChooseExportFile,
                              OnOpenExportedFile,
                              [this, AReportName](const QString &AFile) { return ExportToExcelFile(AReportName, AFile); });
}

bool TTLXStatisticBoxView::ExportToExcelFile(const QString &AReportName, const QString &AFileName)
{
    // The table is passed as a function, so the store is read when the exporter asks for the data
    // and not before.
    return ExportToXlsxFile(this, AReportName, AFileName, [this] { return ExportTable(); });
}

bool TTLXStatisticBoxView::ExportToOpenOffice(const QString &AReportName)
{
    // Qualified for the same reason as in ExportToExcel. No file name is suggested or passed on
    // this path.
    return tlx::ExportToOpenOffice(this, AReportName, [this] { return ExportTable(); });
}

} // namespace tlx
