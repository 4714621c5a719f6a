#pragma once
// The fiscal game log's list on the main window's fiscal page: one row per
// recorded game, newest last, over the log of reports/fiscal_statistic_controls.h
// that it owns. Make it with
// TCustomControlTable::Create<TTLXFiscalStatisticListBox>(owner[, log]); the
// constructor prepares the database (a failure is shown, and the list is
// usable but empty).
//
// Database errors of a game's record, a reload and a clear are caught here:
// written to the program log and shown with the database's text; the
// caller goes on (a game's end is never cut short, its message comes after
// it). GUI thread only.

#include "foundation/widgets/custom_control_table.h"
#include "game/widgets/office_calc.h"
#include "reports/fiscal_statistic_controls.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace tlx {

class TTLXFiscalStatisticListBox : public TCustomControlTable
{
    Q_OBJECT
public:
    // ALog null: the log on the user's default database file.
    explicit TTLXFiscalStatisticListBox(QWidget *AOwner = nullptr, std::unique_ptr<TFiscalStatisticLog> ALog = {});
    ~TTLXFiscalStatisticListBox() override;

    TVirtualTreeColumn *ColDateDay() const { TreeList(); return fColDateDay; }
    TVirtualTreeColumn *ColStartDateTime() const { TreeList(); return fColStartDateTime; }
    TVirtualTreeColumn *ColStopDateTime() const { TreeList(); return fColStopDateTime; }
    TVirtualTreeColumn *ColScenariyName() const { TreeList(); return fColScenariyName; }
    TVirtualTreeColumn *ColScenariyTime() const { TreeList(); return fColScenariyTime; }
    TVirtualTreeColumn *ColGameTime() const { TreeList(); return fColGameTime; }
    TVirtualTreeColumn *ColTotalComplect() const { TreeList(); return fColTotalComplect; }
    TVirtualTreeColumn *ColSyncServer() const { TreeList(); return fColSyncServer; }

    TFiscalStatisticLog &Log() const { return *FLog; }

    void StartFiscalStatisticEvent(const QString &AScenariyName, int AScenariyTime);
    // Records a game of a minute or more and shows its row; false when the
    // record failed (already logged; its message is posted).
    bool StopFiscalStatisticEvent(int ATotalComplect);
    // False when the records could not be read (the list is then empty).
    bool ReloadFiscalStatistic();
    // Deletes every record, then empties the list; on failure the list
    // stays as it was.
    bool ClearFiscalEvents();
    // Widens (never narrows) each column to its caption and texts + 20.
    void SmartAutoSizeColumns();
    // The column captions from the active language.
    void TranslateLang();

    // The rows as shown, first to last.
    QList<TFiscalStatisticItemData> Rows() const;
    // A cell's text as the list shows it.
    QString CellText(int ARow, int AColumn) const;

    // Asks for the file (OnChooseExportFile), writes the visible columns
    // and opens the file; false when nothing was written (the operator has
    // been told why, unless he cancelled).
    bool ExportToExcel(const QString &AReportName);
    bool ExportToExcelFile(const QString &AReportName, const QString &AFileName);
    // Into a new spreadsheet of the office suite, left open for the
    // operator; false when nothing was exported (he has been told why).
    bool ExportToOpenOffice(const QString &AReportName);
    // The visible columns' captions, widths and the rows' texts, first to last.
    TExportTable ExportTable() const;
    // The file the export goes to; the default asks with a save dialog. An
    // empty name cancels.
    std::function<QString(const QString &ASuggestedName)> OnChooseExportFile;
    // Opens the written file; the default hands it to the desktop.
    std::function<bool(const QUrl &AUrl)> OnOpenExportedFile;

    // Caption of the message of a failed preparation of the database.
    static QString InitErrorCaption() { return QStringLiteral("Initialization fiscal statistic database"); }
    // Caption of the message of a failed record, reload or clear.
    static QString ErrorCaption() { return QStringLiteral("Fiscal statistic database"); }

protected:
    void CreateTreeList() override;
    void CreateColumns() override;
    int GetNodeDataSize() override { return int(sizeof(TFiscalStatisticItemData)); }
    void TreeListGetText(TTLXVirtualStringTree *Sender, PVirtualNode Node, int Column, QString &CellText) override;
    void TreeListAfterCellPaint(TTLXVirtualStringTree *Sender, QPainter *TargetCanvas, PVirtualNode Node, int Column,
                                const QRect &CellRect) override;
    void TreeListFreeNode(TTLXVirtualStringTree *Sender, PVirtualNode Node) override;

private:
    void InitFiscalDatabase();
    void ReportError(const QString &AOperation, const QString &AError, bool APosted);
    QString RowText(const TFiscalStatisticItemData &ARow, int AColumn) const;

    TVirtualTreeColumn *fColDateDay = nullptr;
    TVirtualTreeColumn *fColStartDateTime = nullptr;
    TVirtualTreeColumn *fColStopDateTime = nullptr;
    TVirtualTreeColumn *fColScenariyName = nullptr;
    TVirtualTreeColumn *fColScenariyTime = nullptr;
    TVirtualTreeColumn *fColGameTime = nullptr;
    TVirtualTreeColumn *fColTotalComplect = nullptr;
    TVirtualTreeColumn *fColSyncServer = nullptr;
    std::unique_ptr<TFiscalStatisticLog> FLog;
};

// The export's sheet name: "FiscalStatistic_" and the date in the locale's
// short date format (made a valid sheet name by the writer).
QString FiscalExportSheetName(const QDate &ADate, const QLocale &ALocale);

} // namespace tlx
