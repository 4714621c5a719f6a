/*
 * Wraps the suite's desktop, its spreadsheet documents and their sheets in classes whose methods
 * become calls by name over IOfficeBridge. A caller connects, asks whether that worked, opens a
 * document and then goes through the sheets to cells and ranges. Each owner keeps one wrapper of a
 * kind and points it at the wanted suite object on access, so a returned reference moves with the
 * next access of the same kind. Suite errors pass through as exceptions, except while connecting,
 * where the text is stored instead.
 */
#include "reports/open_office.h"

#include <QFileInfo>
#include <QUrl>

namespace tlx {

namespace {
const QString ServiceManagerClass = QStringLiteral("com.sun.star.ServiceManager");

// ".XLS" of "report.xls", "" of "report".
QString UpperExtension(const QString &AFileName)
{
    // Only the part after the last dot counts: "report.final.xls" gives ".XLS".
    const QString suffix = QFileInfo(AFileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper();
}
} // namespace

// The struct lives in the bridge and is filled through its handle, so each property costs three
// round trips.
TOOValue MakePropertyValue(IOfficeBridge &ABridge, const TOOValue &AServiceManager, const QString &AName,
                           const TOOValue &AValue)
{
    const TOOValue p = ABridge.NewStruct(AServiceManager, QStringLiteral("com.sun.star.beans.PropertyValue"));
    ABridge.Set(p, QStringLiteral("Name"), AName);
    ABridge.Set(p, QStringLiteral("Value"), AValue);
    return p;
}

QString FileNameToURL(const QString &AFileName)
{
    return QUrl::fromLocalFile(AFileName).toString(QUrl::FullyEncoded);
}

// Takes zero-based numbers. Letters count from 1 without a zero digit, hence the c - 1 in both
// places: column 27 starts with c = 28, gives B, goes on with c = 1, gives A, and with row 4 the
// result is "AB5". Column 25 is Z and 26 is AA.
QString ColRowToCellName(int ACol, int ARow)
{
    QString letters;
    for (int c = ACol + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(ARow + 1);
}

// --- TOpenOffice -------------------------------------------------------------

TOpenOffice::TOpenOffice(IOfficeBridgePtr ABridge)
    : FBridge(std::move(ABridge)), FNumberFormats(std::make_unique<TOONumberFormats>(*FBridge))
{
}

TOpenOffice::~TOpenOffice() = default;

// Asks the bridge each time instead of keeping the object, so it also works after a bridge process
// has ended and a new one must be started.
TOOValue TOpenOffice::NewServiceManager() { return FBridge->CreateObject(ServiceManagerClass); }

// Emptying a value drops its handle, and the last copy lets the suite object go. FDesktop is kept,
// so the connection survives the change of document.
void TOpenOffice::ClearObjects()
{
    FDocument = TOOValue();
    FNumberFormats->ClearObjects();
}

void TOpenOffice::SetConnect(bool AValue)
{
    // Disconnecting only forgets the document; CloseDocument clears the desktop itself after it
    // has ended the suite.
    if (!AValue) {
        ClearObjects();
        return;
    }
    FConnectError.clear();
    try {
        const TOOValue sm = NewServiceManager();
        if (sm.IsObject())
            FDesktop = FBridge->Invoke(sm, QStringLiteral("CreateInstance"), {"com.sun.star.frame.Desktop"});
    } catch (const Exception &e) {
        // The caller reads Connect to learn the outcome.
        FDesktop = TOOValue();
        FConnectError = e.Message();
    }
}

bool TOpenOffice::Connect() const { return FDesktop.IsObject(); }

// Needs a successful SetConnect(true) first, since everything goes through FDesktop. An empty name
// opens a new document from FNewName.
void TOpenOffice::OpenDocument(const QString &AFileName, TOpenOM AOpenMode, TOpenMM AMacro)
{
    // A file that is already open in the suite is taken over as it is; the open mode and the macro
    // mode then have no effect.
    if (!AFileName.isEmpty() && ConnectTo(AFileName))
        return;
    const TOOValue sm = NewServiceManager();
    const QString url = AFileName.isEmpty() ? FNewName : FileNameToURL(AFileName);
    // The macro mode goes out as a plain number, so the values of TOpenMM have to be the suite's
    // own.
    const TOOValue::TArray props{
        MakePropertyValue(*FBridge, sm, QStringLiteral("Hidden"), AOpenMode.Contains(oomHidden)),
        MakePropertyValue(*FBridge, sm, QStringLiteral("AsTemplate"), AOpenMode.Contains(oomAsTemplate)),
        MakePropertyValue(*FBridge, sm, QStringLiteral("ReadOnly"), AOpenMode.Contains(oomReadOnly)),
        MakePropertyValue(*FBridge, sm, QStringLiteral("MacroExecutionMode"), int(AMacro))};
    // "_blank" asks for a new window, so no document that is already open gets replaced.
    FDocument = FBridge->Invoke(FDesktop, QStringLiteral("LoadComponentFromURL"),
                                {url, "_blank", 0, TOOValue(props)});
}

// Walks through the suite's open components and sets FDocument only on a match; otherwise it stays
// as it was and OpenDocument loads the file.
bool TOpenOffice::ConnectTo(const QString &AFileName)
{
    const QString service = FProgType == QLatin1String("writer")
                                ? QStringLiteral("com.sun.star.text.TextDocument")
                                : QStringLiteral("com.sun.star.sheet.SpreadsheetDocument");
    const QString url = FileNameToURL(AFileName);
    const TOOValue components = FBridge->Invoke(FDesktop, QStringLiteral("GetComponents"));
    const TOOValue list = FBridge->Invoke(components, QStringLiteral("CreateEnumeration"));
    while (FBridge->Invoke(list, QStringLiteral("HasMoreElements")).ToBool()) {
        const TOOValue component = FBridge->Invoke(list, QStringLiteral("NextElement"));
        // Tested before the URL is read, because the desktop can also hold components that are not
        // documents.
        if (!FBridge->Invoke(component, QStringLiteral("SupportsService"), {service}).ToBool())
            continue;
        // File names are case-sensitive here: the URLs compare exactly.
        if (FBridge->Get(component, QStringLiteral("URL")).ToString() == url) {
            FDocument = component;
            return true;
        }
    }
    return false;
}

// The extension is compared without regard to case: "report.PDF" stays, while "report.ods" becomes
// "report.ods.pdf".
void TOpenOffice::ExportToPDF(const QString &AFileName)
{
    const QString target = UpperExtension(AFileName) == QLatin1String(".PDF") ? AFileName
                                                                               : AFileName + QStringLiteral(".pdf");
    const TOOValue sm = NewServiceManager();
    const TOOValue::TArray props{
        MakePropertyValue(*FBridge, sm, QStringLiteral("FilterName"), FProgType + QStringLiteral("_pdf_Export")),
        MakePropertyValue(*FBridge, sm, QStringLiteral("Overwrite"), true)};
    // StoreToURL writes a copy; the document keeps its own file name, unlike with StoreAsURL in
    // SaveDocument.
    FBridge->Invoke(FDocument, QStringLiteral("StoreToURL"), {FileNameToURL(target), TOOValue(props)});
}

void TOpenOffice::CloseDocument()
{
    // True hands over the duty to close: whoever objects to closing now must close the document
    // later.
    FBridge->Invoke(FDocument, QStringLiteral("Close"), {true});
    // Comes after the close, so a close that raises leaves the document reachable.
    ClearObjects();
    const TOOValue frames = FBridge->Get(FDesktop, QStringLiteral("Frames"));
    // The frames are those of the whole suite, so it is ended only when no other window, such as a
    // document of the user's, is open.
    if (FBridge->Get(frames, QStringLiteral("Count")).ToInt() == 0) {
        FBridge->Invoke(FDesktop, QStringLiteral("Terminate"));
        SetConnect(false);
        // SetConnect(false) leaves the desktop in place; without this line Connect would go on
        // reporting a suite that has ended.
        FDesktop = TOOValue();
    }
}

// Runs a command as if chosen in the menu of AFrame.
void TOpenOffice::Dispatch(const TOOValue &AFrame, const QString &ACommand)
{
    const TOOValue sm = NewServiceManager();
    const TOOValue helper =
        FBridge->Invoke(sm, QStringLiteral("CreateInstance"), {"com.sun.star.frame.DispatchHelper"});
    // The commands sent from here need no arguments, so the argument list holds a single property
    // left unset.
    const TOOValue::TArray props{FBridge->NewStruct(sm, QStringLiteral("com.sun.star.beans.PropertyValue"))};
    FBridge->Invoke(helper, QStringLiteral("ExecuteDispatch"), {AFrame, ACommand, "", 0, TOOValue(props)});
}

namespace {
// Commands and windows belong to a frame, not to the document, and the way there leads through the
// document's controller.
TOOValue DocumentFrame(IOfficeBridge &ABridge, const TOOValue &ADocument)
{
    const TOOValue controller = ABridge.Invoke(ADocument, QStringLiteral("GetCurrentController"));
    return ABridge.Invoke(controller, QStringLiteral("GetFrame"));
}
} // namespace

void TOpenOffice::ShowPreview() { Dispatch(DocumentFrame(*FBridge, FDocument), QStringLiteral(".uno:PrintPreview")); }

void TOpenOffice::ClosePreview() { Dispatch(DocumentFrame(*FBridge, FDocument), QStringLiteral(".uno:ClosePreview")); }

// Goes to the desktop's current frame, which need not be the one that shows FDocument.
void TOpenOffice::ExecMacro(const QString &AMacroName)
{
    Dispatch(FBridge->Invoke(FDesktop, QStringLiteral("GetCurrentFrame")), QStringLiteral("macro:///") + AMacroName);
}

// Judged by the size of the window: it counts as visible when both width and height are above 0.
bool TOpenOffice::Visible()
{
    const TOOValue window =
        FBridge->Invoke(DocumentFrame(*FBridge, FDocument), QStringLiteral("GetContainerWindow"));
    const TOOValue rect = FBridge->Invoke(window, QStringLiteral("GetPosSize"));
    return FBridge->Get(rect, QStringLiteral("Width")).ToInt() > 0
        && FBridge->Get(rect, QStringLiteral("Height")).ToInt() > 0;
}

void TOpenOffice::SetVisible(bool AValue)
{
    const TOOValue window =
        FBridge->Invoke(DocumentFrame(*FBridge, FDocument), QStringLiteral("GetContainerWindow"));
    FBridge->Invoke(window, QStringLiteral("SetVisible"), {AValue});
}

bool TOpenOffice::Modified() { return FBridge->Invoke(FDocument, QStringLiteral("IsModified")).ToBool(); }

void TOpenOffice::SetModified(bool AValue) { FBridge->Invoke(FDocument, QStringLiteral("SetModified"), {AValue}); }

// Pointed at the current document on each access, because FDocument changes with every open and
// close.
TOONumberFormats &TOpenOffice::NumberFormats()
{
    FNumberFormats->Point(FDocument);
    return *FNumberFormats;
}

// --- TOOCalc -------------------------------------------------------------------

TOOCalc::TOOCalc(IOfficeBridgePtr ABridge)
    : TOpenOffice(std::move(ABridge)),
      FCell(std::make_unique<TOOCalcCell>(*FBridge)),
      FPageStyles(std::make_unique<TOOCalcPageStyles>(*FBridge)),
      FPrinter(std::make_unique<TOOCalcPrinter>(*FBridge)),
      FSheets(std::make_unique<TOOCalcSheets>(*FBridge))
{
    // These two steer the base class: FNewName is what OpenDocument loads for an empty name, and
    // FProgType selects the spreadsheet service in ConnectTo and the filter "calc_pdf_Export" in
    // ExportToPDF.
    FNewName = QStringLiteral("private:factory/scalc");
    FProgType = QStringLiteral("calc");
}

// The parts were built on *FBridge, which belongs to the base class and is still alive here, so
// their handles can be released properly.
TOOCalc::~TOOCalc()
{
    FPrinter.reset();
    FPageStyles.reset();
    FCell.reset();
    FSheets.reset();
}

// The parts hold copies of handles from their last access; a part left out here would keep the old
// document's objects alive in the bridge.
void TOOCalc::ClearObjects()
{
    TOpenOffice::ClearObjects();
    FCell->ClearObjects();
    FSheets->ClearObjects();
    FPageStyles->ClearObjects();
    FPrinter->ClearObjects();
}

TOOCalcPrinter &TOOCalc::Printer()
{
    FPrinter->Point(FDocument);
    return *FPrinter;
}

TOOCalcPageStyles &TOOCalc::PageStyles()
{
    FPageStyles->Point(FDocument);
    return *FPageStyles;
}

// A plain cast between two enumerations, so their values must stay equal.
void TOOCalc::OpenDocument(const QString &AFileName, TOOOpenModeSet AOpenMode, TOOMacroMode AMacroMode)
{
    TOpenOffice::OpenDocument(AFileName, AOpenMode, TOpenMM(AMacroMode));
}

// Picks the filter and extension from the type or from the name; with neither it saves as "calc8".
// "report" becomes "report.ods", and "report.xls" without a type is written as Excel 97.
void TOOCalc::SaveDocument(const QString &AFileName, const QString &AFileType)
{
    const TOOValue sm = NewServiceManager();
    QString filter = QStringLiteral("calc8");
    QString extension = QStringLiteral(".ods");
    const QString e = UpperExtension(AFileName);
    if (AFileType == QLatin1String("Excel97") || e == QLatin1String(".XLS")) {
        filter = QStringLiteral("MS Excel 97");
        extension = QStringLiteral(".xls");
    }
    // Runs second and therefore wins when type and name disagree: "report.xls" with type "Calc" is
    // saved as "report.xls.ods", and "report.ods" with "Excel97" stays a Calc file.
    if (AFileType == QLatin1String("Calc") || e == QLatin1String(".ODS")) {
        filter = QStringLiteral("calc8");
        extension = QStringLiteral(".ods");
    }
    // Compared in upper case, so "Report.XLS" does not get a second extension.
    const QString target = e == extension.toUpper() ? AFileName : AFileName + extension;
    const TOOValue::TArray props{MakePropertyValue(*FBridge, sm, QStringLiteral("FilterName"), filter),
                                 MakePropertyValue(*FBridge, sm, QStringLiteral("Overwrite"), true)};
    // StoreAsURL makes the target the document's own file from now on.
    FBridge->Invoke(FDocument, QStringLiteral("StoreAsURL"), {FileNameToURL(target), TOOValue(props)});
}

TOOCalcSheets &TOOCalc::Sheets()
{
    FSheets->SetDocument(FDocument);
    return *FSheets;
}

// The suite counts both kinds of lock, and this method does not filter repeated calls: each False
// needs a True of its own, also when the work in between raises, or the window stays frozen.
void TOOCalc::SetScreenUpdating(bool AValue)
{
    if (AValue) {
        FBridge->Invoke(FDocument, QStringLiteral("UnLockControllers"));
        FBridge->Invoke(FDocument, QStringLiteral("RemoveActionLock"));
    } else {
        FBridge->Invoke(FDocument, QStringLiteral("LockControllers"));
        FBridge->Invoke(FDocument, QStringLiteral("AddActionLock"));
    }
    // Set last, so it changes only when both calls went through.
    FScreenUpdating = AValue;
}

namespace {
// Shared by the replacing methods of the document and of a sheet. Options other than these two
// keep the suite's defaults.
TOOValue NewReplaceDescriptor(IOfficeBridge &ABridge, const TOOValue &ASearchable, const QString &ASearchString,
                              const QString &AReplaceString, TOpenRP AParam)
{
    const TOOValue d = ABridge.Invoke(ASearchable, QStringLiteral("CreateReplaceDescriptor"));
    ABridge.Set(d, QStringLiteral("SearchString"), ASearchString);
    ABridge.Set(d, QStringLiteral("ReplaceString"), AReplaceString);
    ABridge.Set(d, QStringLiteral("SearchWords"), AParam.Contains(orpWholeWords));
    ABridge.Set(d, QStringLiteral("SearchCaseSensitive"), AParam.Contains(orpCaseSensitive));
    return d;
}
} // namespace

// Replaces in every sheet of the document. The search settings are made once, by the active sheet,
// and then handed to each sheet in turn.
void TOOCalc::ReplaceAll(const QString &ASearchString, const QString &AReplaceString, TOpenRP AParam)
{
    const TOOValue controller = FBridge->Invoke(FDocument, QStringLiteral("GetCurrentController"));
    const TOOValue active = FBridge->Invoke(controller, QStringLiteral("GetActiveSheet"));
    const TOOValue d = NewReplaceDescriptor(*FBridge, active, ASearchString, AReplaceString, AParam);
    const TOOValue sheets = FBridge->Invoke(FDocument, QStringLiteral("GetSheets"));
    const qint64 count = FBridge->Invoke(sheets, QStringLiteral("GetCount")).ToInt();
    for (qint64 i = 0; i < count; ++i)
        FBridge->Invoke(FBridge->Invoke(sheets, QStringLiteral("GetByIndex"), {i}), QStringLiteral("ReplaceAll"), {d});
}

// Takes counts, not positions: 1 and 2 keep the first column and the first two rows in place.
void TOOCalc::FreezeAtCurrentSheet(int ACols, int ARows)
{
    const TOOValue controller = FBridge->Invoke(FDocument, QStringLiteral("GetCurrentController"));
    FBridge->Invoke(controller, QStringLiteral("FreezeAtPosition"), {ACols, ARows});
}

namespace {
// These settings belong to the suite as a whole, so they come from the service manager instead of
// FDocument, and a change affects other open documents too.
TOOValue GlobalSheetSettings(IOfficeBridge &ABridge)
{
    const TOOValue sm = ABridge.CreateObject(ServiceManagerClass);
    return ABridge.Invoke(sm, QStringLiteral("CreateInstance"), {"com.sun.star.sheet.GlobalSheetSettings"});
}
} // namespace

bool TOOCalc::ExpandReferences()
{
    return FBridge->Get(GlobalSheetSettings(*FBridge), QStringLiteral("ExpandReferences")).ToBool();
}

void TOOCalc::SetExpandReferences(bool AValue)
{
    FBridge->Set(GlobalSheetSettings(*FBridge), QStringLiteral("ExpandReferences"), AValue);
}

bool TOOCalc::ExtendFormat()
{
    return FBridge->Get(GlobalSheetSettings(*FBridge), QStringLiteral("ExtendFormat")).ToBool();
}

void TOOCalc::SetExtendFormat(bool AValue)
{
    FBridge->Set(GlobalSheetSettings(*FBridge), QStringLiteral("ExtendFormat"), AValue);
}

// --- TOOCalcSheets -------------------------------------------------------------

TOOCalcSheets::TOOCalcSheets(IOfficeBridge &ABridge)
    : FBridge(ABridge), FSheet(std::make_unique<TOOCalcSheet>(ABridge))
{
}

TOOCalcSheets::~TOOCalcSheets() = default;

void TOOCalcSheets::ClearObjects()
{
    FDocument = TOOValue();
    FSheet->ClearObjects();
}

// Fetched anew for each use, because the document may have been changed by SetDocument in between.
TOOValue TOOCalcSheets::DocSheets() { return FBridge.Invoke(FDocument, QStringLiteral("GetSheets")); }

TOOValue TOOCalcSheets::Controller() { return FBridge.Invoke(FDocument, QStringLiteral("GetCurrentController")); }

void TOOCalcSheets::SetActiveByIndex(int AIndex)
{
    const TOOValue sheet = FBridge.Invoke(DocSheets(), QStringLiteral("GetByIndex"), {AIndex});
    FBridge.Invoke(Controller(), QStringLiteral("SetActiveSheet"), {sheet});
}

// AIndex counts from 0. The one FSheet is reused here and in Active: after GetSheet(0) and
// GetSheet(1) both references speak of the second sheet.
TOOCalcSheet &TOOCalcSheets::GetSheet(int AIndex)
{
    FSheet->Point(FDocument, FBridge.Invoke(DocSheets(), QStringLiteral("GetByIndex"), {AIndex}));
    return *FSheet;
}

int TOOCalcSheets::Count() { return int(FBridge.Invoke(DocSheets(), QStringLiteral("GetCount")).ToInt()); }

TOOCalcSheet &TOOCalcSheets::Active()
{
    FSheet->Point(FDocument, FBridge.Invoke(Controller(), QStringLiteral("GetActiveSheet")));
    return *FSheet;
}

// Finds the position by comparing names, which are unique within a document. With the third sheet
// active, 0 and 1 do not match and 2 is returned; -1 means that no name matched.
int TOOCalcSheets::ActiveByIndex()
{
    const QString active = ActiveByName();
    const TOOValue sheets = DocSheets();
    const int count = int(FBridge.Invoke(sheets, QStringLiteral("GetCount")).ToInt());
    for (int i = 0; i < count; ++i) {
        const TOOValue sheet = FBridge.Invoke(sheets, QStringLiteral("GetByIndex"), {i});
        if (FBridge.Invoke(sheet, QStringLiteral("GetName")).ToString() == active)
            return i;
    }
    return -1;
}

QString TOOCalcSheets::ActiveByName()
{
    const TOOValue active = FBridge.Invoke(Controller(), QStringLiteral("GetActiveSheet"));
    return FBridge.Invoke(active, QStringLiteral("GetName")).ToString();
}

void TOOCalcSheets::SetActiveByName(const QString &AName)
{
    const TOOValue sheet = FBridge.Invoke(DocSheets(), QStringLiteral("GetByName"), {AName});
    FBridge.Invoke(Controller(), QStringLiteral("SetActiveSheet"), {sheet});
}

// ANewSheetIndex is the position that the new sheet takes, from 0 to Count(); activating it relies
// on finding the sheet at just that index.
void TOOCalcSheets::Insert(const QString &ANewSheetName, int ANewSheetIndex, bool ASetActive)
{
    FBridge.Invoke(DocSheets(), QStringLiteral("InsertNewByName"), {ANewSheetName, ANewSheetIndex});
    if (ASetActive)
        SetActiveByIndex(ANewSheetIndex);
}

void TOOCalcSheets::DeleteByIndex(int AIndex)
{
    const TOOValue sheets = DocSheets();
    const TOOValue sheet = FBridge.Invoke(sheets, QStringLiteral("GetByIndex"), {AIndex});
    // The suite removes sheets by name only, so the index is first turned into a name.
    FBridge.Invoke(sheets, QStringLiteral("RemoveByName"), {FBridge.Invoke(sheet, QStringLiteral("GetName"))});
}

void TOOCalcSheets::DeleteByName(const QString &AName)
{
    FBridge.Invoke(DocSheets(), QStringLiteral("RemoveByName"), {AName});
}

bool TOOCalcSheets::IsExist(const QString &ASheetName)
{
    return FBridge.Invoke(DocSheets(), QStringLiteral("HasByName"), {ASheetName}).ToBool();
}

// --- TOOCalcSheet --------------------------------------------------------------

TOOCalcSheet::TOOCalcSheet(IOfficeBridge &ABridge)
    : FBridge(ABridge),
      FColumns(std::make_unique<TOOCalcColumns>(ABridge)),
      FRows(std::make_unique<TOOCalcRows>(ABridge)),
      FCell(std::make_unique<TOOCalcCell>(ABridge)),
      FCellRange(std::make_unique<TOOCalcCellRange>(ABridge)),
      FTextShapes(std::make_unique<TOOTextShapes>(ABridge)),
      FLineShapes(std::make_unique<TOOLineShapes>(ABridge)),
      FGraphicShapes(std::make_unique<TOOGraphicShapes>(ABridge)),
      FEllipseShapes(std::make_unique<TOOEllipseShapes>(ABridge)),
      FRectangleShapes(std::make_unique<TOORectangleShapes>(ABridge)),
      FMeasureShapes(std::make_unique<TOOMeasureShapes>(ABridge)),
      FBarCharts(std::make_unique<TOOBarCharts>(ABridge)),
      FLineCharts(std::make_unique<TOOLineCharts>(ABridge)),
      FPieCharts(std::make_unique<TOOPieCharts>(ABridge)),
      FAreaCharts(std::make_unique<TOOAreaCharts>(ABridge))
{
}

// The parts go in the reverse order of their making, while the bridge they refer to still exists.
TOOCalcSheet::~TOOCalcSheet()
{
    FAreaCharts.reset();
    FPieCharts.reset();
    FLineCharts.reset();
    FBarCharts.reset();
    FMeasureShapes.reset();
    FRectangleShapes.reset();
    FEllipseShapes.reset();
    FGraphicShapes.reset();
    FLineShapes.reset();
    FTextShapes.reset();
    FCellRange.reset();
    FCell.reset();
    FRows.reset();
    FColumns.reset();
}

// Each part may still hold a cell, range or shape of the old document. A part added to this class
// needs a line here as well.
void TOOCalcSheet::ClearObjects()
{
    FSheetObj = TOOValue();
    FDocument = TOOValue();
    FColumns->ClearObjects();
    FRows->ClearObjects();
    FCell->ClearObjects();
    FCellRange->ClearObjects();
    FTextShapes->ClearObjects();
    FLineShapes->ClearObjects();
    FGraphicShapes->ClearObjects();
    FEllipseShapes->ClearObjects();
    FRectangleShapes->ClearObjects();
    FMeasureShapes->ClearObjects();
    FBarCharts->ClearObjects();
    FLineCharts->ClearObjects();
    FPieCharts->ClearObjects();
    FAreaCharts->ClearObjects();
}

// Only stores the target. The parts keep theirs until their own accessor is called, so a cell
// obtained before still belongs to the former sheet.
void TOOCalcSheet::Point(const TOOValue &ADocument, const TOOValue &ASheetObj)
{
    FDocument = ADocument;
    FSheetObj = ASheetObj;
}

void TOOCalcSheet::SetName(const QString &AName) { FBridge.Set(FSheetObj, QStringLiteral("Name"), AName); }

QString TOOCalcSheet::Name() { return FBridge.Get(FSheetObj, QStringLiteral("Name")).ToString(); }

// Column first, both counted from 0. The same FCell serves every call, so finish with one cell
// before asking for the next.
TOOCalcCell &TOOCalcSheet::GetCell(int AColumn, int ARow)
{
    FCell->Point(FDocument, FSheetObj,
                 FBridge.Invoke(FSheetObj, QStringLiteral("GetCellByPosition"), {AColumn, ARow}));
    return *FCell;
}

// Writes a block of texts in one call instead of one per cell. The rows {"a", "b"} and {"c"} at
// column 0, row 2 give width 2, the lines ["a", "b"] and ["c", ""], and the range from (0, 2) to
// (1, 3), which is A3:B4.
void TOOCalcSheet::SetTexts(int AColumn, int ARow, const QList<QStringList> &ARows)
{
    qsizetype width = 0;
    for (const QStringList &row : ARows)
        width = qMax(width, row.size());
    // Covers an empty list as well as rows without texts; the range would otherwise end before its
    // first column.
    if (width == 0)
        return;
    TOOValue::TArray block;
    block.reserve(ARows.size());
    for (const QStringList &row : ARows) {
        TOOValue::TArray line;
        line.reserve(width);
        // The block has to be a full rectangle. value() gives an empty text past the end of a
        // short row, so the cells there are overwritten with "".
        for (qsizetype c = 0; c < width; ++c)
            line << TOOValue(row.value(c));
        block << TOOValue(line);
    }
    GetCellRange(AColumn, ARow, AColumn + int(width) - 1, ARow + int(ARows.size()) - 1).SetAsArray(TOOValue(block));
}

// AColumns is a count that starts at column A: 4 covers A to D. With 0 the last column would be
// -1, so nothing is done.
void TOOCalcSheet::SetRowBold(int ARow, int AColumns)
{
    if (AColumns > 0)
        GetCellRange(0, ARow, AColumns - 1, ARow).Font().SetWeight(150);
}

QString TOOCalcSheet::PageStyle() { return FBridge.Get(FSheetObj, QStringLiteral("PageStyle")).ToString(); }

void TOOCalcSheet::SetPageStyle(const QString &AValue) { FBridge.Set(FSheetObj, QStringLiteral("PageStyle"), AValue); }

bool TOOCalcSheet::Visible() { return FBridge.Get(FSheetObj, QStringLiteral("IsVisible")).ToBool(); }

void TOOCalcSheet::SetVisible(bool AValue) { FBridge.Set(FSheetObj, QStringLiteral("IsVisible"), AValue); }

bool TOOCalcSheet::RepeatTitleColumns()
{
    return FBridge.Invoke(FSheetObj, QStringLiteral("GetPrintTitleColumns")).ToBool();
}

void TOOCalcSheet::SetRepeatTitleColumns(bool AValue)
{
    FBridge.Invoke(FSheetObj, QStringLiteral("SetPrintTitleColumns"), {AValue});
}

bool TOOCalcSheet::RepeatTitleRows() { return FBridge.Invoke(FSheetObj, QStringLiteral("GetPrintTitleRows")).ToBool(); }

void TOOCalcSheet::SetRepeatTitleRows(bool AValue)
{
    FBridge.Invoke(FSheetObj, QStringLiteral("SetPrintTitleRows"), {AValue});
}

// Searched by name on each call, since the position shifts when sheets are inserted or removed; -1
// when the name is not found.
int TOOCalcSheet::SheetIndex()
{
    const QString name = FBridge.Invoke(FSheetObj, QStringLiteral("GetName")).ToString();
    const TOOValue sheets = FBridge.Invoke(FDocument, QStringLiteral("GetSheets"));
    const int count = int(FBridge.Invoke(sheets, QStringLiteral("GetCount")).ToInt());
    for (int i = 0; i < count; ++i) {
        const TOOValue sheet = FBridge.Invoke(sheets, QStringLiteral("GetByIndex"), {i});
        if (FBridge.Invoke(sheet, QStringLiteral("GetName")).ToString() == name)
            return i;
    }
    return -1;
}

// Moves a cursor to both corners of the used area. False means move without extending, so the
// cursor covers only the corner: with data in B2:D10 the first address gives column 1, row 1 and
// the second column 3, row 9.
TOpenRangeAddress TOOCalcSheet::UsedArea()
{
    const TOOValue cursor = FBridge.Invoke(FSheetObj, QStringLiteral("CreateCursor"));
    FBridge.Invoke(cursor, QStringLiteral("GotoStartOfUsedArea"), {false});
    TOpenRangeAddress r;
    TOOValue a = FBridge.Get(cursor, QStringLiteral("RangeAddress"));
    r.Sheet = int(FBridge.Get(a, QStringLiteral("Sheet")).ToInt());
    r.StartColumn = int(FBridge.Get(a, QStringLiteral("StartColumn")).ToInt());
    r.StartRow = int(FBridge.Get(a, QStringLiteral("StartRow")).ToInt());
    FBridge.Invoke(cursor, QStringLiteral("GotoEndOfUsedArea"), {false});
    // Has to be read again after the move; the address fetched before describes the start corner.
    a = FBridge.Get(cursor, QStringLiteral("RangeAddress"));
    r.EndColumn = int(FBridge.Get(a, QStringLiteral("EndColumn")).ToInt());
    r.EndRow = int(FBridge.Get(a, QStringLiteral("EndRow")).ToInt());
    return r;
}

// Limited to this sheet; TOOCalc::ReplaceAll goes through all of them.
void TOOCalcSheet::ReplaceAll(const QString &ASearchString, const QString &AReplaceString, TOpenRP AParam)
{
    const TOOValue d = NewReplaceDescriptor(FBridge, FSheetObj, ASearchString, AReplaceString, AParam);
    FBridge.Invoke(FSheetObj, QStringLiteral("ReplaceAll"), {d});
}

// AIndex is the position of the copy. This wrapper goes on pointing at the original sheet.
void TOOCalcSheet::Copy(const QString &ANewSheetName, int AIndex)
{
    const TOOValue sheets = FBridge.Invoke(FDocument, QStringLiteral("GetSheets"));
    // Checked first so that a taken name raises this message and nothing is copied.
    if (FBridge.Invoke(sheets, QStringLiteral("HasByName"), {ANewSheetName}).ToBool())
        throw Exception(QStringLiteral("Sheet with specified name already exist."));
    FBridge.Invoke(sheets, QStringLiteral("CopyByName"), {Name(), ANewSheetName, AIndex});
}

TOOCalcCell &TOOCalcSheet::GetCellByName(const QString &ACellName)
{
    // The suite's call takes "B3" as well as "A1:B2"; the colon is what tells a range, which FCell
    // must not be pointed at.
    if (ACellName.contains(QLatin1Char(':')))
        throw Exception(QStringLiteral("Try to return CellRange, expect Cell."));
    FCell->Point(FDocument, FSheetObj, FBridge.Invoke(FSheetObj, QStringLiteral("GetCellRangeByName"), {ACellName}));
    return *FCell;
}

// Both corners are included and the column comes first: 0, 2, 1, 3 is A3:B4. FCellRange is shared
// with GetCellRangeByName, so a call of either moves the reference that the other returned.
TOOCalcCellRange &TOOCalcSheet::GetCellRange(int AStartCol, int AStartRow, int AEndCol, int AEndRow)
{
    FCellRange->Point(FDocument, FSheetObj,
                      FBridge.Invoke(FSheetObj, QStringLiteral("GetCellRangeByPosition"),
                                     {AStartCol, AStartRow, AEndCol, AEndRow}));
    return *FCellRange;
}

TOOCalcCellRange &TOOCalcSheet::GetCellRangeByName(const QString &ACellRangeName)
{
    FCellRange->Point(FDocument, FSheetObj,
                      FBridge.Invoke(FSheetObj, QStringLiteral("GetCellRangeByName"), {ACellRangeName}));
    return *FCellRange;
}

TOOCalcColumns &TOOCalcSheet::Columns()
{
    FColumns->Point(FSheetObj);
    return *FColumns;
}

TOOCalcRows &TOOCalcSheet::Rows()
{
    FRows->Point(FSheetObj);
    return *FRows;
}

// Hands over a maker of documents and a check of the suite. Nothing is started here, and the check
// reads the settings in force at the time it is asked.
void RegisterOpenOfficeExport()
{
    SetOOCalcFactory([] { return std::make_unique<TOOCalc>(); },
                     [] { return OfficeSuiteState(OfficeBridgeSettings()); });
}

} // namespace tlx
