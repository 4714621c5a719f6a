#include "game/widgets/office_calc.h"

#include "foundation/translate_language.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/xlsx_sheet_writer.h"
#include "game/office_calc.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace tlx {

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

bool ExportToOpenOffice(QWidget *AView, const QString &AReportName, const std::function<TExportTable()> &ATable)
{
    if (!IsOpenOfficeInstalled()) {
        ShowMessageDialog(QStringLiteral("OpenOffice not found"), mtError, mbOK);
        return false;
    }
    QString error;
    {
        TExportGuard guard(AView);
        const TExportTable table = ATable();
        error = ExportTableToOOCalc(AReportName, table.Captions, table.Rows);
    }
    if (error.isEmpty())
        return true;
    ShowMessageDialog(error, mtError, mbOK);
    return false;
}

bool ExportToXlsxFile(QWidget *AView, const QString &AReportName, const QString &AFileName,
                      const std::function<TExportTable()> &ATable)
{
    QString error;
    {
        TExportGuard guard(AView);
        const TExportTable table = ATable();
        TXlsxSheetWriter sheet;
        sheet.SetSheetName(AReportName);
        for (int c = 0; c < table.Widths.size(); ++c)
            sheet.SetColumnWidth(c, table.Widths[c] / 6);
        sheet.SetRowBold(0);
        for (int c = 0; c < table.Captions.size(); ++c)
            sheet.WriteText(0, c, table.Captions[c]);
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
    if (fileName.isEmpty())
        return false;
    // A name typed without its ending still opens in the spreadsheet program.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xlsx");
    if (!AWrite(fileName))
        return false;
    const QUrl url = QUrl::fromLocalFile(fileName);
    const bool opened = AOpen ? AOpen(url) : QDesktopServices::openUrl(url);
    if (!opened)
        ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Statistic_ExportFileSaved + QStringLiteral(": ")
                              + QDir::toNativeSeparators(fileName),
                          mtInformation, mbOK);
    return true;
}

} // namespace tlx
