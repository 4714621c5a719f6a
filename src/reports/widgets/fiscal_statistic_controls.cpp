/*
 * Shows the recorded games as rows of a tree, backed by the log in FLog. Recording and clearing go
 * to the log first and touch the tree only when the log succeeded; a reload empties the tree first
 * and refills it from what the log returns. All three change the rows between BeginUpdate and
 * EndUpdate and widen the columns before the update ends. RowText turns a node's record into text,
 * both for the tree and for CellText. The exports take their texts from the tree, limited to the
 * visible columns.
 */
#include "reports/widgets/fiscal_statistic_controls.h"

#include "foundation/log_files.h"
#include "foundation/translate_language.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/xlsx_sheet_writer.h"
#include "game/office_calc.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tlx {

namespace {

// Pixels added to the measured text. As cells are painted centred, a column sized exactly to its
// widest text keeps ten on either side.
constexpr int kColumnRoom = 20;
const char *const kFontName = "Gotham Pro";
const QColor kTextColor(192, 192, 192); // silver
const QColor kSelectionColor(0x8C, 0x8C, 0x8C);

QString gameTimeText(const QDateTime &AStart, const QDateTime &AEnd)
{
    // An end before the start, as after the clock was set back, counts as zero; part seconds are
    // cut off.
    const qint64 seconds = std::max<qint64>(0, AStart.msecsTo(AEnd) / 1000);
    // Hours are not wrapped at a day and grow past two digits if need be: 3725 seconds give
    // 01:02:05, 360000 give 100:00:00.
    return QString::asprintf("%.2lld:%.2lld:%.2lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

} // namespace

QString FiscalExportSheetName(const QDate &ADate, const QLocale &ALocale)
{
    // A short date may hold slashes, as in 1/2/24, which a spreadsheet does not accept in a sheet
    // name, so the joined text goes through the writer's conversion.
    return TXlsxSheetWriter::ValidSheetName(QStringLiteral("FiscalStatistic_")
                                            + ALocale.toString(ADate, QLocale::ShortFormat));
}

TTLXFiscalStatisticListBox::TTLXFiscalStatisticListBox(QWidget *AOwner, std::unique_ptr<TFiscalStatisticLog> ALog)
    : TCustomControlTable(AOwner)
    , FLog(ALog ? std::move(ALog) : std::make_unique<TFiscalStatisticLog>())
{
    InitFiscalDatabase();
}

TTLXFiscalStatisticListBox::~TTLXFiscalStatisticListBox()
{
    // Emptied here, while virtual calls still reach this class's overrides such as
    // TreeListFreeNode; from the base destructor they no longer would.
    if (TTLXVirtualStringTree *tree = TreeList())
        tree->Clear();
}

void TTLXFiscalStatisticListBox::InitFiscalDatabase()
{
    const TFiscalResult result = FLog->InitFiscalDatabase();
    if (result.Ok)
        return;
    GetLogFile()->WriteError(QStringLiteral("Fiscal statistic: initialization failed: ") + result.Error);
    ShowMessageDialogWithCaption(InitErrorCaption(), result.Error, mtError, mbOK);
}

// APosted chooses when the operator sees the message: false shows it before returning, true leaves
// it to the event loop. The log entry is written at once in both cases.
void TTLXFiscalStatisticListBox::ReportError(const QString &AOperation, const QString &AError, bool APosted)
{
    GetLogFile()->WriteError(QStringLiteral("Fiscal statistic: ") + AOperation + QStringLiteral(" failed: ") + AError);
    if (!APosted) {
        ShowMessageDialogWithCaption(ErrorCaption(), AError, mtError, mbOK);
        return;
    }
    // The caller (the end of a game) goes on first; the message follows.
    QTimer::singleShot(0, this, [AError] { ShowMessageDialogWithCaption(ErrorCaption(), AError, mtError, mbOK); });
}

void TTLXFiscalStatisticListBox::CreateTreeList()
{
    // The base goes first, since the settings below need the tree.
    TCustomControlTable::CreateTreeList();
    TTLXVirtualStringTree *tree = TreeList();
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Focused and unfocused colours are the same, so the selected row keeps its look when the
    // focus moves elsewhere.
    tree->Colors().FocusedSelectionColor = kSelectionColor;
    tree->Colors().FocusedSelectionBorderColor = kSelectionColor;
    tree->Colors().UnfocusedSelectionColor = kSelectionColor;
    tree->Colors().UnfocusedSelectionBorderColor = kSelectionColor;
}

void TTLXFiscalStatisticListBox::CreateColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    TTLXHeader *header = tree->Header();
    header->ClearColumns();
    QFont font(QString::fromLatin1(kFontName));
    font.setPointSize(10);
    // Tree and header share one font. SmartAutoSizeColumns measures captions and cell texts alike
    // with the header's font, and TreeListAfterCellPaint draws with the same name and size; change
    // them together, or the widths no longer fit the texts.
    tree->setFont(font);
    header->setFont(font);
    header->SetHeight(tree->DefaultNodeHeight());

    // The captions stay empty until TranslateLang fills them; only the last column has a fixed
    // one.
    fColDateDay = AddColumn(Qt::AlignHCenter, QString());
    fColStartDateTime = AddColumn(Qt::AlignHCenter, QString());
    fColStopDateTime = AddColumn(Qt::AlignHCenter, QString());
    fColScenariyName = AddColumn(Qt::AlignHCenter, QString());
    fColScenariyTime = AddColumn(Qt::AlignHCenter, QString());
    fColGameTime = AddColumn(Qt::AlignHCenter, QString());
    fColTotalComplect = AddColumn(Qt::AlignHCenter, QString());
    fColSyncServer = AddColumn(Qt::AlignHCenter, QStringLiteral("Sync"));
    // Must follow the last AddColumn: it uses the column pointers without a null check.
    TranslateLang();
}

void TTLXFiscalStatisticListBox::TranslateLang()
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    fColDateDay->SetText(lang->MainForm_Fiscal_TextColumnDateDay);
    fColStartDateTime->SetText(lang->MainForm_Fiscal_TextColumnStartTime);
    fColStopDateTime->SetText(lang->MainForm_Fiscal_TextColumnStopTime);
    fColScenariyName->SetText(lang->MainForm_Fiscal_TextColumnScenariyName);
    fColScenariyTime->SetText(lang->MainForm_Fiscal_TextColumnScenariyTime);
    fColGameTime->SetText(lang->MainForm_Fiscal_TextColumnGameTime);
    fColTotalComplect->SetText(lang->MainForm_Fiscal_TextColumnTotalComplect);
    // A new language may bring longer captions. Going back to a shorter one leaves the columns
    // wide, as widths only grow.
    SmartAutoSizeColumns();
}

void TTLXFiscalStatisticListBox::StartFiscalStatisticEvent(const QString &AScenariyName, int AScenariyTime)
{
    FLog->StartFiscalStatisticEvent(AScenariyName, AScenariyTime);
}

// There are three outcomes: a failed record gives false, a game the log chose not to record gives
// true without a new row, and a recorded one gives true with its row added, selected and scrolled
// into view.
bool TTLXFiscalStatisticListBox::StopFiscalStatisticEvent(int ATotalComplect)
{
    bool recorded = false;
    TFiscalStatisticItemData row;
    const TFiscalResult result = FLog->StopFiscalStatisticEvent(ATotalComplect, recorded, row);
    if (!result.Ok) {
        ReportError(QStringLiteral("record of a game"), result.Error, true);
        return false;
    }
    if (!recorded)
        return true;
    TTLXVirtualStringTree *tree = TreeList();
    BeginUpdate();
    PVirtualNode node = tree->AddChild(nullptr, row);
    tree->ScrollIntoView(node);
    tree->SetSelected(node, true);
    tree->SetFocusedNode(node);
    SmartAutoSizeColumns();
    EndUpdate();
    return true;
}

bool TTLXFiscalStatisticListBox::ReloadFiscalStatistic()
{
    TTLXVirtualStringTree *tree = TreeList();
    BeginUpdate();
    // Emptied before the read, so rows of an earlier load cannot remain beside the new ones or
    // after a failure.
    tree->Clear();
    QList<TFiscalStatisticItemData> rows;
    const TFiscalResult result = FLog->ReloadFiscalStatistic(rows);
    for (const TFiscalStatisticItemData &row : std::as_const(rows))
        tree->AddChild(nullptr, row);
    SmartAutoSizeColumns();
    EndUpdate();
    // Reported only after EndUpdate, so that the message box does not open while the list's
    // updates are held back.
    if (!result.Ok)
        ReportError(QStringLiteral("reload"), result.Error, false);
    return result.Ok;
}

bool TTLXFiscalStatisticListBox::ClearFiscalEvents()
{
    // The records go before the rows: returning early on an error leaves the list showing what it
    // showed before.
    const TFiscalResult result = FLog->ClearFiscalEvents();
    if (!result.Ok) {
        ReportError(QStringLiteral("clear"), result.Error, false);
        return false;
    }
    BeginUpdate();
    TreeList()->Clear();
    SmartAutoSizeColumns();
    EndUpdate();
    return true;
}

// Captions are measured first, then each cell of every node, so the cost grows with rows times
// columns. A text 60 pixels wide needs 80: a column of 75 is widened to 80, one of 100 stays.
void TTLXFiscalStatisticListBox::SmartAutoSizeColumns()
{
    TTLXVirtualStringTree *tree = TreeList();
    TTLXHeader *header = tree->Header();
    const QFontMetrics fm(header->font());
    for (int c = 0; c < header->ColumnCount(); ++c) {
        TVirtualTreeColumn *column = header->Column(c);
        const int need = fm.horizontalAdvance(column->Text()) + kColumnRoom;
        if (column->Width() < need)
            column->SetWidth(need);
    }
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNext(node))
        for (int c = 0; c < header->ColumnCount(); ++c) {
            TVirtualTreeColumn *column = header->Column(c);
            const int need = fm.horizontalAdvance(tree->Text(node, c)) + kColumnRoom;
            if (column->Width() < need)
                column->SetWidth(need);
        }
}

QList<TFiscalStatisticItemData> TTLXFiscalStatisticListBox::Rows() const
{
    QList<TFiscalStatisticItemData> rows;
    TTLXVirtualStringTree *tree = TreeList();
    // A node without a record is skipped, so a position in the result matches the row's place in
    // the tree only while every node has one.
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNextSibling(node))
        if (const auto *row = tree->GetNodeData<TFiscalStatisticItemData>(node))
            rows << *row;
    return rows;
}

QString TTLXFiscalStatisticListBox::CellText(int ARow, int AColumn) const
{
    // Collects all rows anew for a single cell; for many cells, call Rows() once instead. A row
    // outside the list gives an empty text.
    const QList<TFiscalStatisticItemData> rows = Rows();
    return ARow >= 0 && ARow < rows.size() ? RowText(rows[ARow], AColumn) : QString();
}

QString TTLXFiscalStatisticListBox::RowText(const TFiscalStatisticItemData &ARow, int AColumn) const
{
    // Columns are recognised by their current index, not by a fixed number. A column not yet
    // created matches nothing, and an unknown index falls through to the empty text at the end.
    const auto is = [AColumn](TVirtualTreeColumn *c) { return c && c->Index() == AColumn; };
    if (is(fColDateDay))
        return ARow.StartDateTime.toString(QStringLiteral("dd.MM.yyyy"));
    if (is(fColStartDateTime))
        return ARow.StartDateTime.toString(QStringLiteral("HH:mm:ss"));
    if (is(fColStopDateTime))
        return ARow.EndDateTime.toString(QStringLiteral("HH:mm:ss"));
    if (is(fColScenariyName))
        return ARow.ScenariyName;
    if (is(fColScenariyTime))
        return QString::number(ARow.ScenariyTime);
    if (is(fColGameTime))
        return gameTimeText(ARow.StartDateTime, ARow.EndDateTime);
    if (is(fColTotalComplect))
        return QString::number(ARow.TotalComplect);
    // Only the value 1 shows as a plus; any other shows as a minus.
    if (is(fColSyncServer))
        return ARow.SyncServer == 1 ? QStringLiteral("+") : QStringLiteral("-");
    return QString();
}

void TTLXFiscalStatisticListBox::TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column,
                                                 QString &CellText)
{
    if (const auto *row = Sender->GetNodeData<TFiscalStatisticItemData>(Node))
        CellText = RowText(*row, Column);
}

void TTLXFiscalStatisticListBox::TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas,
                                                        PVirtualNode Node, int Column, const QRect &CellRect)
{
    // Covers what the cell already shows with the canvas's current brush, so that the text drawn
    // below does not lie over an earlier one.
    TargetCanvas->fillRect(CellRect, TargetCanvas->brush());
    QFont font(QString::fromLatin1(kFontName));
    font.setPointSize(10);
    TargetCanvas->setFont(font);
    TargetCanvas->setPen(kTextColor);
    const QString text = Sender->Text(Node, Column);
    const QFontMetrics fm(font);
    TVirtualTreeColumn *column = Sender->Header()->Column(Column);
    const int width = column ? column->Width() : CellRect.width();
    // Centres the text, rounding halves away from zero: width 100 and text 41 give 29.5, so it
    // starts 30 pixels in. A text wider than the column gets a negative offset and sticks out on
    // both sides.
    const int x = CellRect.left() + int(std::lround((width - fm.horizontalAdvance(text)) / 2.0));
    const int top = CellRect.top() + int(std::lround((Sender->DefaultNodeHeight() - fm.height()) / 2.0));
    // Drawing at a point places the baseline there, not the top of the text, hence the added
    // ascent.
    TargetCanvas->drawText(QPoint(x, top + fm.ascent()), text);
}

void TTLXFiscalStatisticListBox::TreeListFreeNode(TTLXVirtualStringTree *, PVirtualNode Node)
{
    // Releases the record held by the node; a null node is ignored.
    if (Node)
        Node->Data.reset();
}

bool TTLXFiscalStatisticListBox::ExportToExcel(const QString &AReportName)
{
    // The tlx:: prefix is needed: inside the class the plain name finds this member and hides the
    // free function. The report name serves twice, as the title and, made valid, as the suggested
    // file name. The lambda does the writing once a file is known.
    return tlx::ExportToExcel(this, AReportName, TXlsxSheetWriter::ValidSheetName(AReportName) + QStringLiteral(".xlsx"),
                              OnChooseExportFile, OnOpenExportedFile,
                              [this, AReportName](const QString &AFile) { return ExportToExcelFile(AReportName, AFile); });
}

bool TTLXFiscalStatisticListBox::ExportToExcelFile(const QString &AReportName, const QString &AFileName)
{
    // The table is passed as a function, so its contents are those at the moment the export calls
    // it.
    return ExportToXlsxFile(this, AReportName, AFileName, [this] { return ExportTable(); });
}

bool TTLXFiscalStatisticListBox::ExportToOpenOffice(const QString &AReportName)
{
    return tlx::ExportToOpenOffice(this, AReportName, [this] { return ExportTable(); });
}

TExportTable TTLXFiscalStatisticListBox::ExportTable() const
{
    TTLXVirtualStringTree *tree = TreeList();
    TTLXHeader *header = tree->Header();
    TExportTable table;
    // Keeps the tree's indexes of the visible columns, so that each row's cells line up with
    // Captions and Widths. With column 2 hidden it holds 0, 1, 3 and so on, and the third caption
    // and third cell both come from column 3.
    QList<int> columns;
    for (int c = 0; c < header->ColumnCount(); ++c)
        if (header->Column(c)->Visible()) {
            columns << c;
            table.Captions << header->Column(c)->Text();
            table.Widths << header->Column(c)->Width();
        }
    for (PVirtualNode node = tree->GetFirst(); node; node = tree->GetNextSibling(node)) {
        QStringList row;
        for (int c : std::as_const(columns))
            row << tree->Text(node, c);
        table.Rows << row;
    }
    return table;
}

} // namespace tlx
