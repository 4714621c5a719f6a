#pragma once
// The office suite's spreadsheet by late-bound calls through IOfficeBridge.
// A document object (TOOCalc) owns its bridge and one wrapper of each kind
// below it; a container hands out that one wrapper, re-pointed at the suite
// object asked for, so callers never free what they are given and a later
// call on the same container re-points what an earlier one returned.
// Freeing a document object never closes its document in the suite. Every
// failure of the suite raises tlx::Exception with the suite's text. GUI
// thread only.

#include "game/office_calc.h"
#include "reports/office_bridge.h"
#include "reports/open_office_cells.h"
#include "reports/open_office_page_styles.h"
#include "reports/open_office_charts.h"
#include "reports/open_office_shapes.h"

#include <QDateTime>

#include <memory>

namespace tlx {

// Open options (the game's TOOOpenMode values oomHidden, oomAsTemplate,
// oomReadOnly).
using TOpenOM = TOOOpenModeSet;
// The suite's macro execution modes, by ordinal.
enum TOpenMM : int {
    ommNever,
    ommList,
    ommAlways,
    ommConfig,
    ommAlwaysNoWarn,
    ommConfigReject,
    ommConfigApprove,
    ommListNoWarn,
    ommListSignedWarn,
    ommListSignedNoWarn
};


// A "com.sun.star.beans.PropertyValue" made through the service manager.
TOOValue MakePropertyValue(IOfficeBridge &ABridge, const TOOValue &AServiceManager, const QString &AName,
                           const TOOValue &AValue);
// The file URL of a local path, fully encoded (blank, #, %, ? and the rest).
QString FileNameToURL(const QString &AFileName);
// "A1" name of a 0-based column and row; past ZZ come three letters.
QString ColRowToCellName(int ACol, int ARow);

class TOOCalcSheets;
class TOOCalcSheet;
class TOOCalcCell;
class TOOCalcCellRange;
class TOONumberFormats;
class TOOCalcPageStyles;
class TOOCalcPrinter;
class TOOCalcColumns;
class TOOCalcRows;

// Makes the statistics views' (and the fiscal list's) export run on the
// suite: registers TOOCalc as the IOOCalc factory, installed while
// OfficeSuiteState finds a suite that can show a document.
void RegisterOpenOfficeExport();

class TOpenOffice
{
public:
    explicit TOpenOffice(IOfficeBridgePtr ABridge);
    virtual ~TOpenOffice();
    TOpenOffice(const TOpenOffice &) = delete;
    TOpenOffice &operator=(const TOpenOffice &) = delete;

    virtual void ClearObjects();
    virtual void OpenDocument(const QString &AFileName, TOpenOM AOpenMode, TOpenMM AMacro);
    virtual void SaveDocument(const QString &AFileName, const QString &AFileType) = 0;
    virtual void ExportToPDF(const QString &AFileName);

    // True connects (a failure is swallowed and leaves it unconnected, its
    // text kept for ConnectError); false only lets the document go.
    void SetConnect(bool AValue);
    bool Connect() const;
    const QString &ConnectError() const { return FConnectError; }
    bool ConnectTo(const QString &AFileName);
    void CloseDocument();
    void ShowPreview();
    void ClosePreview();
    void ExecMacro(const QString &AMacroName);
    bool Visible();
    void SetVisible(bool AValue);
    bool Modified();
    void SetModified(bool AValue);
    TOONumberFormats &NumberFormats();

    IOfficeBridge &Bridge() const { return *FBridge; }
    const TOOValue &Document() const { return FDocument; }
    const TOOValue &Desktop() const { return FDesktop; }

protected:
    TOOValue NewServiceManager();
    void Dispatch(const TOOValue &AFrame, const QString &ACommand);

    IOfficeBridgePtr FBridge;
    QString FNewName;
    QString FProgType;
    std::unique_ptr<TOONumberFormats> FNumberFormats;
    TOOValue FDesktop;
    TOOValue FDocument;
    QString FConnectError;
};

class TOOCalcSheet : public IOOCalcSheet
{
public:
    explicit TOOCalcSheet(IOfficeBridge &ABridge);
    ~TOOCalcSheet() override;

    virtual void ClearObjects();
    void Point(const TOOValue &ADocument, const TOOValue &ASheetObj);
    const TOOValue &SheetObj() const { return FSheetObj; }

    // IOOCalcSheet
    void SetName(const QString &AName) override;
    TOOCalcCell &GetCell(int AColumn, int ARow) override;
    // One call for the whole block (setDataArray over its range).
    void SetTexts(int AColumn, int ARow, const QList<QStringList> &ARows) override;
    // CharWeight of the row's range (com.sun.star.awt.FontWeight.BOLD).
    void SetRowBold(int ARow, int AColumns) override;

    QString Name();
    QString PageStyle();
    void SetPageStyle(const QString &AValue);
    bool Visible();
    void SetVisible(bool AValue);
    bool RepeatTitleColumns();
    void SetRepeatTitleColumns(bool AValue);
    bool RepeatTitleRows();
    void SetRepeatTitleRows(bool AValue);
    int SheetIndex();
    TOpenRangeAddress UsedArea();
    void ReplaceAll(const QString &ASearchString, const QString &AReplaceString, TOpenRP AParam);
    void Copy(const QString &ANewSheetName, int AIndex);
    TOOCalcCell &GetCellByName(const QString &ACellName);
    TOOCalcCellRange &GetCellRange(int AStartCol, int AStartRow, int AEndCol, int AEndRow);
    TOOCalcCellRange &GetCellRangeByName(const QString &ACellRangeName);
    TOOCalcColumns &Columns();
    TOOCalcRows &Rows();
    TOOTextShapes &TextShapes() { return Shapes(*FTextShapes); }
    TOOLineShapes &LineShapes() { return Shapes(*FLineShapes); }
    TOOGraphicShapes &GraphicShapes() { return Shapes(*FGraphicShapes); }
    TOOEllipseShapes &EllipseShapes() { return Shapes(*FEllipseShapes); }
    TOORectangleShapes &RectangleShapes() { return Shapes(*FRectangleShapes); }
    TOOMeasureShapes &MeasureShapes() { return Shapes(*FMeasureShapes); }
    TOOBarCharts &BarCharts() { return Charts(*FBarCharts); }
    TOOLineCharts &LineCharts() { return Charts(*FLineCharts); }
    TOOPieCharts &PieCharts() { return Charts(*FPieCharts); }
    TOOAreaCharts &AreaCharts() { return Charts(*FAreaCharts); }

private:
    template <class L>
    L &Shapes(L &AList)
    {
        AList.Point(FDocument, FBridge.Get(FSheetObj, QStringLiteral("DrawPage")));
        return AList;
    }
    template <class L>
    L &Charts(L &AList)
    {
        AList.Point(FDocument, FSheetObj);
        return AList;
    }

    IOfficeBridge &FBridge;
    std::unique_ptr<TOOCalcColumns> FColumns;
    std::unique_ptr<TOOCalcRows> FRows;
    std::unique_ptr<TOOCalcCell> FCell;
    std::unique_ptr<TOOCalcCellRange> FCellRange;
    std::unique_ptr<TOOTextShapes> FTextShapes;
    std::unique_ptr<TOOLineShapes> FLineShapes;
    std::unique_ptr<TOOGraphicShapes> FGraphicShapes;
    std::unique_ptr<TOOEllipseShapes> FEllipseShapes;
    std::unique_ptr<TOORectangleShapes> FRectangleShapes;
    std::unique_ptr<TOOMeasureShapes> FMeasureShapes;
    std::unique_ptr<TOOBarCharts> FBarCharts;
    std::unique_ptr<TOOLineCharts> FLineCharts;
    std::unique_ptr<TOOPieCharts> FPieCharts;
    std::unique_ptr<TOOAreaCharts> FAreaCharts;
    TOOValue FSheetObj;
    TOOValue FDocument;
};

class TOOCalcSheets : public IOOCalcSheets
{
public:
    explicit TOOCalcSheets(IOfficeBridge &ABridge);
    ~TOOCalcSheets() override;

    virtual void ClearObjects();
    void SetDocument(const TOOValue &ADocument) { FDocument = ADocument; }

    // IOOCalcSheets
    void SetActiveByIndex(int AIndex) override;
    TOOCalcSheet &GetSheet(int AIndex) override;

    int Count();
    TOOCalcSheet &Active();
    int ActiveByIndex();
    QString ActiveByName();
    void SetActiveByName(const QString &AName);
    void Insert(const QString &ANewSheetName, int ANewSheetIndex, bool ASetActive);
    void DeleteByIndex(int AIndex);
    void DeleteByName(const QString &AName);
    bool IsExist(const QString &ASheetName);

private:
    TOOValue DocSheets();
    TOOValue Controller();

    IOfficeBridge &FBridge;
    std::unique_ptr<TOOCalcSheet> FSheet;
    TOOValue FDocument;
};

// The spreadsheet document; also the statistics views' IOOCalc.
class TOOCalc : public TOpenOffice, public IOOCalc
{
public:
    explicit TOOCalc(IOfficeBridgePtr ABridge = NewOfficeBridge());
    ~TOOCalc() override;

    void ClearObjects() override;
    using TOpenOffice::OpenDocument;
    void SaveDocument(const QString &AFileName, const QString &AFileType) override;

    // IOOCalc
    void SetConnect(bool AValue) override { TOpenOffice::SetConnect(AValue); }
    bool Connect() const override { return TOpenOffice::Connect(); }
    QString ConnectError() const override { return TOpenOffice::ConnectError(); }
    void OpenDocument(const QString &AFileName, TOOOpenModeSet AOpenMode, TOOMacroMode AMacroMode) override;
    TOOCalcSheets &Sheets() override;

    bool ScreenUpdating() const { return FScreenUpdating; }
    void SetScreenUpdating(bool AValue);
    void ReplaceAll(const QString &ASearchString, const QString &AReplaceString, TOpenRP AParam);
    void FreezeAtCurrentSheet(int ACols, int ARows);
    bool ExpandReferences();
    void SetExpandReferences(bool AValue);
    bool ExtendFormat();
    void SetExtendFormat(bool AValue);
    TOOCalcPrinter &Printer();
    TOOCalcPageStyles &PageStyles();

private:
    std::unique_ptr<TOOCalcCell> FCell;
    std::unique_ptr<TOOCalcPageStyles> FPageStyles;
    std::unique_ptr<TOOCalcPrinter> FPrinter;
    std::unique_ptr<TOOCalcSheets> FSheets;
    bool FScreenUpdating = false;
};

} // namespace tlx

