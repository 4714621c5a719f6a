/*
 * Keeps a log of timed lines in a tree used as a flat table, with the newest line as the first
 * child of the root. AddEvent stamps a record and inserts it at the top, then DeleteOverLimit
 * drops lines from the bottom. The tree asks TreeListGetText for each cell's text, and
 * TreeListAfterCellPaint draws that text itself, centred, with the newest line bold and white.
 */
#include "foundation/widgets/game_events_controls.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

namespace tlx {

namespace {
constexpr int kTimeColumnWidth = 90;
const QColor kNewestLineColor(255, 255, 255);
const QColor kOlderLineColor(192, 192, 192);
} // namespace

QString LongTimeFormat()
{
    // Qt's long format names the time zone; the operator's clock does not.
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Copies the format without its unquoted t letters: "HH:mm:ss t" becomes "HH:mm:ss " and, once
    // trimmed, "HH:mm:ss". Text in single quotes is literal, so a t in there stays, and the quotes
    // are copied too because the result is used as a format again.
    QString result;
    bool quoted = false;
    for (const QChar ch : format) {
        if (ch == u'\'')
            quoted = !quoted;
        if (!quoted && ch == u't')
            continue;
        result += ch;
    }
    result = result.trimmed();
    return result.isEmpty() ? QStringLiteral("HH:mm:ss") : result;
}

TTLXGameEventListBox::TTLXGameEventListBox(QWidget *AOwner) : TCustomControlTable(AOwner) {}

void TTLXGameEventListBox::CreateTreeList()
{
    TCustomControlTable::CreateTreeList();
    TTLXVirtualStringTree *tree = TreeList();
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Focused and unfocused colours are equal, so a selected line looks the same when the focus
    // moves elsewhere.
    tree->Colors().FocusedSelectionColor = QColor(0x8C, 0x8C, 0x8C);
    tree->Colors().FocusedSelectionBorderColor = QColor(0x8C, 0x8C, 0x8C);
    tree->Colors().UnfocusedSelectionColor = QColor(0x8C, 0x8C, 0x8C);
    tree->Colors().UnfocusedSelectionBorderColor = QColor(0x8C, 0x8C, 0x8C);
}

void TTLXGameEventListBox::CreateColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    TTLXHeader *header = tree->Header();
    // Old columns go first, so running this again does not double them.
    header->ClearColumns();

    QFont font = tree->font();
    // This size serves the tree and its header; the lines are drawn at 10 points in
    // TreeListAfterCellPaint.
    font.setPointSize(12);
    tree->setFont(font);
    QFont headerFont = header->font();
    headerFont.setPointSize(12);
    header->setFont(headerFont);
    header->SetHeight(tree->DefaultNodeHeight());

    fColDateTime = AddColumn(Qt::AlignHCenter, QString());
    fColDateTime->SetResizable(false);
    fColDateTime->SetWidth(kTimeColumnWidth);
    fColEventName = AddColumn(Qt::AlignHCenter, QString());
    fColEventName->SetResizable(false);
    // The time column keeps its fixed 90 pixels and the text column takes up the changes in width.
    header->SetAutoSizeIndex(fColEventName->Index());
    header->SetAutoResize(true);
}

void TTLXGameEventListBox::AddEvent(const QString &AText)
{
    TTLXVirtualStringTree *tree = TreeList();
    const QDateTime now = FClock ? FClock() : QDateTime::currentDateTime();
    // The insertion and the trimming form one update, so the table is not shown in between with a
    // line too many.
    BeginUpdate();
    tree->InsertNode(nullptr, TVTNodeAttachMode::amAddChildFirst, TGameEventRecord{now, AText});
    DeleteOverLimit();
    EndUpdate();
}

void TTLXGameEventListBox::ClearEvents() { TreeList()->Clear(); }

void TTLXGameEventListBox::SetMaxEventCount(int AValue)
{
    fMaxEventCount = AValue;
    BeginUpdate();
    DeleteOverLimit();
    EndUpdate();
}

void TTLXGameEventListBox::DeleteOverLimit()
{
    TTLXVirtualStringTree *tree = TreeList();
    // A negative maximum counts as 0, which keeps the log empty: even a line just added is removed
    // again.
    const int limit = std::max(0, fMaxEventCount);
    while (tree->RootNodeCount() > limit) {
        // New lines enter at the top, so the last child is the oldest. Lowering the maximum from
        // 100 to 20 with 60 lines present deletes 40 from the bottom.
        PVirtualNode oldest = tree->GetLastChild(nullptr);
        if (!oldest)
            break;
        tree->DeleteNode(oldest);
    }
}

void TTLXGameEventListBox::TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column,
                                           QString &CellText)
{
    const auto *record = Sender->GetNodeData<TGameEventRecord>(Node);
    if (!record)
        return;
    if (fColDateTime && Column == fColDateTime->Index())
        CellText = QLocale::system().toString(record->FDateTime.time(), LongTimeFormat());
    else if (fColEventName && Column == fColEventName->Index())
        CellText = record->FText;
}

void TTLXGameEventListBox::TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas,
                                                  PVirtualNode Node, int Column, const QRect &CellRect)
{
    // Covers what the cell already shows, since the text is drawn anew below in another font and
    // position.
    TargetCanvas->fillRect(CellRect, TargetCanvas->brush());
    QFont font = Sender->font();
    font.setPointSize(10);
    // Depends on the position alone, so a line turns grey and loses its bold type once a newer one
    // is above it.
    const bool newest = Node && Node->Parent == Sender->RootNode() && Node->Index == 0;
    font.setBold(newest);
    TargetCanvas->setFont(font);
    TargetCanvas->setPen(newest ? kNewestLineColor : kOlderLineColor);

    const QString text = Sender->Text(Node, Column);
    const QFontMetrics fm(font);
    TVirtualTreeColumn *column = Sender->Header()->Column(Column);
    const int columnWidth = column ? column->Width() : CellRect.width();
    const int nodeHeight = Sender->DefaultNodeHeight();
    // Half of the free width goes to the left: a text 50 wide in a column of 90 starts 20 in. A
    // text of 120 starts 15 before the cell's left edge.
    const int x = CellRect.left() + int(std::lround((columnWidth - fm.horizontalAdvance(text)) / 2.0));
    const int top = CellRect.top() + int(std::lround((nodeHeight - fm.height()) / 2.0));
    // drawText takes the baseline, so the ascent is added to the top of the line.
    TargetCanvas->drawText(QPoint(x, top + fm.ascent()), text);
}

void TTLXGameEventListBox::TreeListFreeNode(TTLXVirtualStringTree *, PVirtualNode Node)
{
    // The record's strings go with the node; nothing else holds them.
    if (Node)
        Node->Data.reset();
}

} // namespace tlx
