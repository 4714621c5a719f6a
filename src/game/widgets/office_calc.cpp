#include "game/widgets/office_calc.h"

#include "foundation/widgets/dialogs.h"
#include "game/office_calc.h"

#include <QApplication>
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

} // namespace tlx
