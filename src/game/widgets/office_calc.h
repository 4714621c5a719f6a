#pragma once
// What the list controls' spreadsheet exports share: the hourglass with the
// control's repaints held back while an export runs, and the export of a
// table into a new spreadsheet of the office suite, left open for the
// operator, with what the operator is shown when it cannot be done. The
// suite itself is reached through game/office_calc.h. GUI thread only.

#include <QList>
#include <QString>
#include <QStringList>

#include "game/office_calc.h"

#include <functional>

class QAction;
class QUrl;
class QWidget;

namespace tlx {

// What an export writes: the captions, view widths in pixels and cell texts
// of a list's visible columns, packed from column 0, row by row.
struct TExportTable
{
    QStringList Captions;
    QList<int> Widths;
    QList<QStringList> Rows;
};

// The hourglass, and no repaints of AView, while it lives; both come back
// however the export ends.
class TExportGuard
{
public:
    explicit TExportGuard(QWidget *AView);
    ~TExportGuard();
    TExportGuard(const TExportGuard &) = delete;
    TExportGuard &operator=(const TExportGuard &) = delete;

private:
    QWidget *FView;
};

// What the operator is told of AProblem, in the interface language ("" for
// ospNone).
QString OfficeSuiteProblemText(TOfficeSuiteProblem AProblem);

// An export menu's "OpenOffice" item: enabled only while the suite can show
// a document; otherwise its tip says why (the menu shows tips). A problem
// that differs from the last one found goes to the program log.
void ShowOpenOfficeItemState(QAction *AItem);

// When the suite cannot show a document (OpenOfficeState), the operator is
// told why; otherwise, under the guard of AView, the table (taken then)
// goes to ExportTableToOOCalc as sheet AReportName, and a failure is told
// once the cursor is back. The operator's message is one text of the
// interface language; the log gets "OpenOffice not found: ", "OpenOffice
// not connected: " or "OpenOffice: " with the technical reason. False when
// nothing was exported.
bool ExportToOpenOffice(QWidget *AView, const QString &AReportName, const std::function<TExportTable()> &ATable);

// Under the guard of AView, the table (taken then) becomes sheet AReportName
// of a new xlsx file AFileName: captions bold in row 0, column widths from
// the view's pixels. A failure is shown with the writer's text once the
// cursor is back; false then.
bool ExportToXlsxFile(QWidget *AView, const QString &AReportName, const QString &AFileName,
                      const std::function<TExportTable()> &ATable);

// "Microsoft Excel not found" when no spreadsheet can be written; otherwise
// the file is asked for (AChoose, else a save dialog, both starting from
// ASuggested), a name typed without its ending gets ".xlsx", AWrite writes
// it, and it is opened (AOpen, else the desktop's program); when it cannot
// be opened the operator is told where it was saved. False when nothing was
// written.
bool ExportToExcel(QWidget *AView, const QString &AReportName, const QString &ASuggested,
                   const std::function<QString(const QString &)> &AChoose,
                   const std::function<bool(const QUrl &)> &AOpen,
                   const std::function<bool(const QString &AFileName)> &AWrite);

} // namespace tlx
