/*
 * Runs the spreadsheet exports of the list controls and tells the operator when one cannot be
 * done. Both table exports call back for their table inside a TExportGuard, keep the outcome in a
 * local declared outside that scope, and report it only after the guard has ended, so that no
 * message box opens under the wait cursor. ExportToExcel leaves the writing to a callback and adds
 * the steps around it: choosing the file name before, opening the file after.
 */
#include "game/widgets/office_calc.h"

#include "foundation/log_files.h"
#include "foundation/translate_language.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/xlsx_sheet_writer.h"
#include "game/office_calc.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace tlx {

// AView must not be null and must outlive the guard, since the destructor uses it again. Qt keeps
// override cursors on a stack, so the one pushed here needs exactly one restore.
TExportGuard::TExportGuard(QWidget *AView) : FView(AView)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FView->setUpdatesEnabled(false);
}

TExportGuard::~TExportGuard()
{
    FView->setUpdatesEnabled(true);
    FView->update();
    QApplication::restoreOverrideCursor();
}

QString OfficeSuiteProblemText(TOfficeSuiteProblem AProblem)
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    switch (AProblem) {
    case ospNone:
        return QString();
    case ospNoSuite:
        return lang->Statistic_OfficeNoSuite;
    case ospNoBridge:
        return lang->Statistic_OfficeNoBridge;
    case ospNoWindows:
        return lang->Statistic_OfficeNoWindows;
    case ospNoDisplay:
        return lang->Statistic_OfficeNoDisplay;
    case ospNotStarted:
        return lang->Statistic_OfficeNotStarted;
    case ospNoDocument:
        return lang->Statistic_OfficeNoDocument;
    }
    // Reached only by a value that has no case above. The switch has no default, so a compiler
    // that checks enum switches can point out a problem added without a text.
    return QString();
}

namespace {

QString NotFoundLine(const TOfficeSuiteState &AState) { return QStringLiteral("OpenOffice not found: ") + AState.Reason; }

void TellOfficeProblem(const QString &ALogLine, TOfficeSuiteProblem AProblem)
{
    GetLogFile()->WriteError(ALogLine);
    ShowMessageDialog(OfficeSuiteProblemText(AProblem), mtError, mbOK);
}

} // namespace

void ShowOpenOfficeItemState(QAction *AItem)
{
    // Each popup asks again; the log hears of a change only.
    static QString lastLogged;
    const TOfficeSuiteState state = OpenOfficeState();
    AItem->setEnabled(state.Ok());
    const QString tip = OfficeSuiteProblemText(state.Problem);
    AItem->setToolTip(tip);
    AItem->setStatusTip(tip);
    const QString line = state.Ok() ? QString() : NotFoundLine(state);
    // The remembered line is shared by all menus that call this. The same reason found twice in a
    // row is logged once; a working suite in between stores an empty line, so the reason is logged
    // again if it comes back.
    if (line != lastLogged && !line.isEmpty())
        GetLogFile()->WriteWarning(line);
    lastLogged = line;
}

bool ExportToOpenOffice(QWidget *AView, const QString &AReportName, const std::function<TExportTable()> &ATable)
{
    // Asked before the guard and the table, so a missing suite costs no table building and its
    // message appears under the normal cursor.
    const TOfficeSuiteState state = OpenOfficeState();
    if (!state.Ok()) {
        TellOfficeProblem(NotFoundLine(state), state.Problem);
        return false;
    }
    TOfficeSuiteState result;
    {
        TExportGuard guard(AView);
        const TExportTable table = ATable();
        result = ExportTableToOOCalc(AReportName, table.Captions, table.Rows);
    }
    if (result.Ok())
        return true;
    // Only a suite that was found but did not start gets the "not connected" wording; later
    // failures get the plain prefix.
    TellOfficeProblem((result.Problem == ospNotStarted ? QStringLiteral("OpenOffice not connected: ")
                                                       : QStringLiteral("OpenOffice: "))
                          + result.Reason,
                      result.Problem);
    return false;
}

bool ExportToXlsxFile(QWidget *AView, const QString &AReportName, const QString &AFileName,
                      const std::function<TExportTable()> &ATable)
{
    // Doubles as the result: an empty text after the block counts as a saved file.
    QString error;
    {
        TExportGuard guard(AView);
        const TExportTable table = ATable();
        TXlsxSheetWriter sheet;
        sheet.SetSheetName(AReportName);
        // The division is on whole numbers, so a column 100 pixels wide gets width 16.
        for (int c = 0; c < table.Widths.size(); ++c)
            sheet.SetColumnWidth(c, table.Widths[c] / 6);
        sheet.SetRowBold(0);
        for (int c = 0; c < table.Captions.size(); ++c)
            sheet.WriteText(0, c, table.Captions[c]);
        // Row 0 holds the captions, so table row 0 lands in sheet row 1. The inner loop follows
        // the length of each row, which may differ from the number of captions.
        for (int r = 0; r < table.Rows.size(); ++r)
            for (int c = 0; c < table.Rows[r].size(); ++c)
                sheet.WriteText(r + 1, c, table.Rows[r][c]);
        if (!sheet.Save(AFileName))
            error = sheet.ErrorString();
    }
    if (error.isEmpty())
        return true;
    ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Statistic_ExportFileError + QStringLiteral(" \"")
                          + QDir::toNativeSeparators(AFileName) + QStringLiteral("\": ") + error,
                      mtError, mbOK);
    return false;
}

bool ExportToExcel(QWidget *AView, const QString &AReportName, const QString &ASuggested,
                   const std::function<QString(const QString &)> &AChoose,
                   const std::function<bool(const QUrl &)> &AOpen,
                   const std::function<bool(const QString &AFileName)> &AWrite)
{
    if (!IsExcelInstalled()) {
        ShowMessageDialog(QStringLiteral("Microsoft Excel not found"), mtError, mbOK);
        return false;
    }
    QString fileName = AChoose ? AChoose(ASuggested)
                               : QFileDialog::getSaveFileName(AView, AReportName, ASuggested,
                                                              QStringLiteral("Excel (*.xlsx)"));
    // An empty name, as a cancelled dialog returns it, ends the export without a message.
    if (fileName.isEmpty())
        return false;
    // A name typed without its ending still opens in the spreadsheet program.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xlsx");
    // Nothing is shown here when the writing fails, so AWrite has to tell the operator itself, as
    // ExportToXlsxFile does.
    if (!AWrite(fileName))
        return false;
    const QUrl url = QUrl::fromLocalFile(fileName);
    // The file is already written at this point, so failing to open it changes only what the
    // operator is told, not the result.
    const bool opened = AOpen ? AOpen(url) : QDesktopServices::openUrl(url);
    if (!opened)
        ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Statistic_ExportFileSaved + QStringLiteral(": ")
                              + QDir::toNativeSeparators(fileName),
                          mtInformation, mbOK);
    return true;
}

} // namespace tlx
