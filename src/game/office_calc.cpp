#include "game/office_calc.h"

#include "foundation/exception.h"
#include "foundation/xlsx_sheet_writer.h"

namespace tlx {

namespace {
TOOCalcFactory &Factory()
{
    static TOOCalcFactory factory;
    return factory;
}

std::function<bool()> &InstalledCheck()
{
    static std::function<bool()> check;
    return check;
}
} // namespace

void SetOOCalcFactory(TOOCalcFactory AFactory, std::function<bool()> AInstalled)
{
    Factory() = std::move(AFactory);
    InstalledCheck() = std::move(AInstalled);
}

std::unique_ptr<IOOCalc> NewOOCalc() { return Factory() ? Factory()() : nullptr; }

bool IsOpenOfficeInstalled() { return Factory() && (!InstalledCheck() || InstalledCheck()()); }

QString ExportTableToOOCalc(const QString &AReportName, const QStringList &ACaptions,
                            const QList<QStringList> &ARows)
{
    std::unique_ptr<IOOCalc> calc = NewOOCalc();
    if (calc)
        calc->SetConnect(true);
    if (!calc || !calc->Connect())
        return QStringLiteral("OpenOffice not connected");
    try {
        calc->OpenDocument(QString(), TOOOpenModeSet{oomAsTemplate}, oommNeverExecute);
        IOOCalcSheets &sheets = calc->Sheets();
        sheets.SetActiveByIndex(0);
        IOOCalcSheet &sheet = sheets.GetSheet(0);
        // The suite silently keeps its own name for one it refuses.
        sheet.SetName(TXlsxSheetWriter::ValidSheetName(AReportName));
        if (!ACaptions.isEmpty()) {
            QList<QStringList> block;
            block.reserve(ARows.size() + 1);
            block << ACaptions;
            block += ARows;
            sheet.SetTexts(0, 0, block);
        }
    } catch (const Exception &e) {
        return QStringLiteral("OpenOffice: ") + e.Message();
    } catch (const std::exception &e) {
        return QStringLiteral("OpenOffice: ") + QString::fromLocal8Bit(e.what());
    }
    return QString();
}

bool IsExcelInstalled() { return true; }

} // namespace tlx
