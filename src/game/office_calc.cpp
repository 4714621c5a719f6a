/*
 * Keeps the registered office-suite factory and its availability check, and runs a table export
 * through whatever object that factory makes. ExportTableToOOCalc asks for a fresh object,
 * connects it, opens a document and writes the table into sheet 0. Failures come back as a state
 * with a reason: before the connection stands it is ospNotStarted, afterwards ospNoDocument.
 */
#include "game/office_calc.h"

#include "foundation/exception.h"
#include "foundation/xlsx_sheet_writer.h"

namespace tlx {

namespace {
TOOCalcFactory &Factory()
{
    // Built on first use, so a registration made during the static initialisation of another
    // source file already finds it constructed.
    static TOOCalcFactory factory;
    return factory;
}

TOfficeSuiteCheck &InstalledCheck()
{
    static TOfficeSuiteCheck check;
    return check;
}
} // namespace

void SetOOCalcFactory(TOOCalcFactory AFactory, TOfficeSuiteCheck ACheck)
{
    Factory() = std::move(AFactory);
    InstalledCheck() = std::move(ACheck);
}

std::unique_ptr<IOOCalc> NewOOCalc() { return Factory() ? Factory()() : nullptr; }

TOfficeSuiteState OpenOfficeState()
{
    if (!Factory())
        return {ospNoSuite, QStringLiteral("no office-suite layer is registered")};
    // A layer registered without a check counts as able: the default state holds ospNone, so Ok()
    // is true.
    return InstalledCheck() ? InstalledCheck()() : TOfficeSuiteState();
}

bool IsOpenOfficeInstalled() { return OpenOfficeState().Ok(); }

TOfficeSuiteState ExportTableToOOCalc(const QString &AReportName, const QStringList &ACaptions,
                                      const QList<QStringList> &ARows)
{
    std::unique_ptr<IOOCalc> calc = NewOOCalc();
    if (!calc)
        return {ospNotStarted, QStringLiteral("no office-suite layer is registered")};
    calc->SetConnect(true);
    if (!calc->Connect()) {
        const QString why = calc->ConnectError();
        return {ospNotStarted, why.isEmpty() ? QStringLiteral("the suite did not connect") : why};
    }
    try {
        calc->OpenDocument(QString(), TOOOpenModeSet{oomAsTemplate}, oommNeverExecute);
        IOOCalcSheets &sheets = calc->Sheets();
        sheets.SetActiveByIndex(0);
        IOOCalcSheet &sheet = sheets.GetSheet(0);
        // The suite silently keeps its own name for one it refuses.
        sheet.SetName(TXlsxSheetWriter::ValidSheetName(AReportName));
        if (!ACaptions.isEmpty()) {
            // Captions and rows go out as one block: with 10 data rows it has 11 lines, captions
            // in row 0 and data in rows 1 to 10.
            QList<QStringList> block;
            block.reserve(ARows.size() + 1);
            block << ACaptions;
            block += ARows;
            sheet.SetTexts(0, 0, block);
            sheet.SetRowBold(0, int(ACaptions.size()));
        }
    } catch (const Exception &e) {
        return {ospNoDocument, e.Message()};
    } catch (const std::exception &e) {
        return {ospNoDocument, QString::fromLocal8Bit(e.what())};
    }
    return {};
}

bool IsExcelInstalled() { return true; }

} // namespace tlx
