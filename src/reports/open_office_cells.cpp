/*
 * Drives spreadsheet cells, ranges and number formats by sending named calls and property reads to
 * the office suite through FBridge. A wrapper holds no cell content, only the handles given to
 * Point: FObj for the cell or range, FParentSheetObj for its sheet and FDocument for the document.
 * Point therefore has to come before other calls, and ClearObjects lets the handles go. Font,
 * Para, Border and TableBorder hand out helper objects aimed at the current FObj on each access.
 * Operations that involve a position fetch the range address from the suite at the time of the
 * call.
 */
#include "reports/open_office_cells.h"

#include "reports/open_office.h"

namespace tlx {

// The property tables live in the header and are expanded here into PropertyRows, so a new
// property is added as a row there and not in this list.
TLX_OO_DEFINE_ROWS(TOOBaseCell, TLX_OO_BASE_CELL_TABLE)
TLX_OO_DEFINE_ROWS(TOOCalcBaseCell, TLX_OO_CALC_BASE_CELL_TABLE)
TLX_OO_DEFINE_ROWS(TOOCalcRowCol, TLX_OO_ROW_COL_TABLE)
TLX_OO_DEFINE_ROWS(TOOCalcColumn, TLX_OO_COLUMN_TABLE)
TLX_OO_DEFINE_ROWS(TOOCalcRow, TLX_OO_ROW_TABLE)

// --- TOOBaseCell -------------------------------------------------------------

TOOBaseCell::TOOBaseCell(IOfficeBridge &ABridge)
    : TOOPropertyObject(ABridge),
      FFont(std::make_unique<TOOCharProperties>(ABridge)),
      FPara(std::make_unique<TOOParaProperties>(ABridge)),
      FBorder(std::make_unique<TOOBorder>(ABridge))
{
}

// Frees the helpers in the reverse order of their construction, the same order in which the
// members would be destroyed anyway.
TOOBaseCell::~TOOBaseCell()
{
    FBorder.reset();
    FPara.reset();
    FFont.reset();
}

// The helpers were given FObj by earlier calls to Font, Para or Border, so clearing only the base
// would leave them holding on to the old cell.
void TOOBaseCell::ClearObjects()
{
    TOOPropertyObject::ClearObjects();
    FFont->ClearObjects();
    FPara->ClearObjects();
    FBorder->ClearObjects();
}

// Re-aims the helper on each call, because FObj may have changed since the last one. The reference
// stays the same object, so a Font() kept from one cell moves to the next cell once Font() is
// called there.
TOOCharProperties &TOOBaseCell::Font()
{
    FFont->Point(FObj);
    return *FFont;
}

TOOParaProperties &TOOBaseCell::Para()
{
    FPara->Point(FObj);
    return *FPara;
}

TOOBorder &TOOBaseCell::Border()
{
    FBorder->Point(FObj);
    return *FBorder;
}

// --- TOOCalcBaseCell ---------------------------------------------------------

void TOOCalcBaseCell::ClearObjects()
{
    TOOBaseCell::ClearObjects();
    FDocument = TOOValue();
    FParentSheetObj = TOOValue();
}

// Sets the three handles together. Copying, moving and inserting are asked of the sheet and naming
// of the document, so a new cell paired with an old sheet would act in the wrong place. The
// helpers follow at their next access.
void TOOCalcBaseCell::Point(const TOOValue &ADocument, const TOOValue &ASheetObj, const TOOValue &ACellObj)
{
    FDocument = ADocument;
    FParentSheetObj = ASheetObj;
    FObj = ACellObj;
}

// Builds the suite's own address struct. The suite counts sheet, column and row from 0, so (0, 2,
// 4) is cell C5 of the first sheet.
TOOValue TOOCalcBaseCell::NewCellAddress(int ASheet, int ACol, int ARow)
{
    const TOOValue a = FBridge.NewStruct(NewServiceManager(), QStringLiteral("com.sun.star.table.CellAddress"));
    FBridge.Set(a, QStringLiteral("Sheet"), ASheet);
    FBridge.Set(a, QStringLiteral("Column"), ACol);
    FBridge.Set(a, QStringLiteral("Row"), ARow);
    return a;
}

// Decodes the address struct into plain numbers for callers that calculate with it. Methods that
// merely hand the address back to the suite pass the raw struct instead.
TOpenRangeAddress TOOCalcBaseCell::Address()
{
    const TOOValue a = FBridge.Invoke(FObj, QStringLiteral("GetRangeAddress"));
    return TOpenRangeAddress::FromValue(OOReadStructValue(FBridge, a, TOpenRangeAddress::Fields()));
}

// Adds a named range to the document's NamedRanges. The position argument is the top left cell,
// which the suite takes as the base for relative references in the content.
void TOOCalcBaseCell::SetCellName(const QString &AValue)
{
    const TOpenRangeAddress a = Address();
    const TOOValue position = NewCellAddress(a.Sheet, a.StartColumn, a.StartRow);
    QString content = ColRowToCellName(a.StartColumn, a.StartRow);
    // A single cell is named by one reference; as soon as the end differs in column or row, the
    // last cell is appended after a colon. End indexes are inclusive, so equal start and end mean
    // one cell.
    if (a.StartColumn != a.EndColumn || a.StartRow != a.EndRow)
        content += QLatin1Char(':') + ColRowToCellName(a.EndColumn, a.EndRow);
    const TOOValue ranges = FBridge.Get(FDocument, QStringLiteral("NamedRanges"));
    FBridge.Invoke(ranges, QStringLiteral("AddNewByName"), {AValue, content, position, 0});
}

bool TOOCalcBaseCell::Merge() { return FBridge.Invoke(FObj, QStringLiteral("GetIsMerged")).ToBool(); }

void TOOCalcBaseCell::SetMerge(bool AValue) { FBridge.Invoke(FObj, QStringLiteral("Merge"), {AValue}); }

// The sheet creates the descriptor, but the replacement is invoked on FObj, which limits it to
// this cell or range and leaves the rest of the sheet untouched.
void TOOCalcBaseCell::ReplaceAll(const QString &ASearchString, const QString &AReplaceString, TOpenRP AParam)
{
    const TOOValue d = FBridge.Invoke(FParentSheetObj, QStringLiteral("CreateReplaceDescriptor"));
    FBridge.Set(d, QStringLiteral("SearchString"), ASearchString);
    FBridge.Set(d, QStringLiteral("ReplaceString"), AReplaceString);
    FBridge.Set(d, QStringLiteral("SearchWords"), AParam.Contains(orpWholeWords));
    FBridge.Set(d, QStringLiteral("SearchCaseSensitive"), AParam.Contains(orpCaseSensitive));
    FBridge.Invoke(FObj, QStringLiteral("ReplaceAll"), {d});
}

// Only the top left target cell is given; the extent comes from the source address.
void TOOCalcBaseCell::Copy(int AToSheet, int AToCol, int AToRow)
{
    const TOOValue source = FBridge.Invoke(FObj, QStringLiteral("GetRangeAddress"));
    const TOOValue target = NewCellAddress(AToSheet, AToCol, AToRow);
    FBridge.Invoke(FParentSheetObj, QStringLiteral("CopyRange"), {target, source});
}

// Makes room at the target first and then copies into it. AMode says which way the existing cells
// give way.
void TOOCalcBaseCell::Copy(int AToSheet, int AToCol, int AToRow, TOpenIM AMode)
{
    const TOpenRangeAddress source = Address();
    const TOOValue room =
        FBridge.NewStruct(NewServiceManager(), QStringLiteral("com.sun.star.table.CellRangeAddress"));
    FBridge.Set(room, QStringLiteral("Sheet"), AToSheet);
    FBridge.Set(room, QStringLiteral("StartColumn"), AToCol);
    FBridge.Set(room, QStringLiteral("StartRow"), AToRow);
    // The end is inclusive, so the plain difference keeps the size. A source in columns 0 to 2
    // copied to column 4 gives an end of 4 + (2 - 0) = 6, again three columns.
    FBridge.Set(room, QStringLiteral("EndColumn"), AToCol + (source.EndColumn - source.StartColumn));
    FBridge.Set(room, QStringLiteral("EndRow"), AToRow + (source.EndRow - source.StartRow));
    FBridge.Invoke(FParentSheetObj, QStringLiteral("InsertCells"), {room, int(AMode)});
    const TOOValue target = NewCellAddress(AToSheet, AToCol, AToRow);
    // The insertion may have shifted the source.
    const TOOValue moved = FBridge.Invoke(FObj, QStringLiteral("GetRangeAddress"));
    FBridge.Invoke(FParentSheetObj, QStringLiteral("CopyRange"), {target, moved});
}

// Takes the same arguments as the plain Copy, but the suite empties the source cells.
void TOOCalcBaseCell::Move(int AToSheet, int AToCol, int AToRow)
{
    const TOOValue source = FBridge.Invoke(FObj, QStringLiteral("GetRangeAddress"));
    const TOOValue target = NewCellAddress(AToSheet, AToCol, AToRow);
    FBridge.Invoke(FParentSheetObj, QStringLiteral("MoveRange"), {target, source});
}

// Inserts as many cells as this range covers, at its own address; AMode picks the direction of the
// shift or whole rows or columns.
void TOOCalcBaseCell::Insert(TOpenIM AMode)
{
    FBridge.Invoke(FParentSheetObj, QStringLiteral("InsertCells"),
                   {FBridge.Invoke(FObj, QStringLiteral("GetRangeAddress")), int(AMode)});
}

void TOOCalcBaseCell::Remove(TOpenDM AMode)
{
    FBridge.Invoke(FParentSheetObj, QStringLiteral("RemoveRange"),
                   {FBridge.Invoke(FObj, QStringLiteral("GetRangeAddress")), int(AMode)});
}

// --- TOOCalcCell -------------------------------------------------------------

void TOOCalcCell::SetAsText(const QString &AText) { FBridge.Invoke(FObj, QStringLiteral("SetString"), {AText}); }

QString TOOCalcCell::AsText() { return FBridge.Invoke(FObj, QStringLiteral("GetString")).ToString(); }

// Translates the suite's content type into TOpenDT. A cell with a formula reports odtFormula
// whatever its result is, so AsNumber or AsText is needed for the result itself.
TOpenDT TOOCalcCell::DataType()
{
    return TOpenDT(OOFromOffice(ocEnum, FBridge.Get(FObj, QStringLiteral("Type")), TOOEnumTraits<TOpenDT>::Count,
                                TOOEnumTraits<TOpenDT>::TypeName)
                       .ToInt());
}

double TOOCalcCell::AsNumber() { return FBridge.Invoke(FObj, QStringLiteral("GetValue")).ToDouble(); }

void TOOCalcCell::SetAsNumber(double AValue) { FBridge.Invoke(FObj, QStringLiteral("SetValue"), {AValue}); }

namespace {
// An automation date: days since 30 December 1899, the time as a fraction.
const QDateTime AutomationEpoch(QDate(1899, 12, 30), QTime(0, 0));
} // namespace

// Converts the day count to milliseconds and adds it to the epoch: 1.5 gives 129600000 ms, which
// is noon on 31 December 1899. Rounding keeps a binary fraction just below a whole millisecond
// from losing it.
QDateTime TOOCalcCell::AsDate()
{
    const double days = AsNumber();
    return AutomationEpoch.addMSecs(qRound64(days * 86400000.0));
}

// Inverse of AsDate. The value is rebuilt from its date and time parts, which drops its time zone,
// so the cell gets the clock time as the caller sees it. Only the number is written; how it is
// displayed depends on the cell's number format.
void TOOCalcCell::SetAsDate(const QDateTime &AValue)
{
    SetAsNumber(double(AutomationEpoch.msecsTo(QDateTime(AValue.date(), AValue.time()))) / 86400000.0);
}

QString TOOCalcCell::AsFormula() { return FBridge.Invoke(FObj, QStringLiteral("GetFormula")).ToString(); }

// SetFormula parses its text, so a leading equals sign starts a calculation, with function names
// in English. SetAsText stores the same characters as plain text.
void TOOCalcCell::SetAsFormula(const QString &AValue) { FBridge.Invoke(FObj, QStringLiteral("SetFormula"), {AValue}); }

// Position and Size are measured in hundredths of a millimetre, not in pixels or cell indexes:
// 2540 is one inch.
int TOOCalcCell::Left() { return int(FBridge.Get(FBridge.Get(FObj, QStringLiteral("Position")), QStringLiteral("X")).ToInt()); }

int TOOCalcCell::Top() { return int(FBridge.Get(FBridge.Get(FObj, QStringLiteral("Position")), QStringLiteral("Y")).ToInt()); }

int TOOCalcCell::Width() { return int(FBridge.Get(FBridge.Get(FObj, QStringLiteral("Size")), QStringLiteral("Width")).ToInt()); }

int TOOCalcCell::Height()
{
    return int(FBridge.Get(FBridge.Get(FObj, QStringLiteral("Size")), QStringLiteral("Height")).ToInt());
}

// --- TOOCalcCellRange ----------------------------------------------------------

TOOCalcCellRange::TOOCalcCellRange(IOfficeBridge &ABridge)
    : TOOCalcBaseCell(ABridge), FTableBorder(std::make_unique<TOOTableBorder>(ABridge))
{
}

TOOCalcCellRange::~TOOCalcCellRange() = default;

void TOOCalcCellRange::ClearObjects()
{
    TOOCalcBaseCell::ClearObjects();
    FTableBorder->ClearObjects();
}

TOOTableBorder &TOOCalcCellRange::TableBorder()
{
    FTableBorder->Point(FObj);
    return *FTableBorder;
}

TOOValue TOOCalcCellRange::AsArray() { return FBridge.Invoke(FObj, QStringLiteral("GetDataArray")); }

// The value is an array of rows, each an array of cell values, and must have exactly the size of
// the range. The suite refuses other dimensions.
void TOOCalcCellRange::SetAsArray(const TOOValue &AValue) { FBridge.Invoke(FObj, QStringLiteral("SetDataArray"), {AValue}); }

TOOValue TOOCalcCellRange::AsFormulaArray() { return FBridge.Invoke(FObj, QStringLiteral("GetFormulaArray")); }

void TOOCalcCellRange::SetAsFormulaArray(const TOOValue &AValue)
{
    FBridge.Invoke(FObj, QStringLiteral("SetFormulaArray"), {AValue});
}

// Reads the limit out of a fresh sort descriptor, which is a list of name and value pairs. When no
// entry is called MaxFieldCount the result is 0, and DoSort then turns down a list with even one
// field.
int TOOCalcCellRange::MaxSortFieldsCount()
{
    const TOOValue d = FBridge.Invoke(FObj, QStringLiteral("CreateSortDescriptor"));
    for (const TOOValue &p : d.ToArray())
        if (FBridge.Get(p, QStringLiteral("Name")).ToString() == QLatin1String("MaxFieldCount"))
            return int(FBridge.Get(p, QStringLiteral("Value")).ToInt());
    return 0;
}

// Hands over the full address, though the suite uses just its columns, as those repeated on
// printed pages. SetAsTitleRows does the same with the rows.
void TOOCalcCellRange::SetAsTitleColumns()
{
    FBridge.Invoke(FParentSheetObj, QStringLiteral("SetTitleColumns"),
                   {FBridge.Invoke(FObj, QStringLiteral("GetRangeAddress"))});
}

void TOOCalcCellRange::SetAsTitleRows()
{
    FBridge.Invoke(FParentSheetObj, QStringLiteral("SetTitleRows"),
                   {FBridge.Invoke(FObj, QStringLiteral("GetRangeAddress"))});
}

// The enums travel as integers, so their declaration order has to agree with the suite's own
// enums.
void TOOCalcCellRange::FillSeries(TOpenFD ADirection, TOpenFM AMode, TOpenFDM ADateMode, double AStep,
                                  double AEndValue)
{
    FBridge.Invoke(FObj, QStringLiteral("FillSeries"),
                   {int(ADirection), int(AMode), int(ADateMode), AStep, AEndValue});
}

// Sorts in place: no output position is passed, and formats stay where they are instead of moving
// with the content.
void TOOCalcCellRange::Sort(bool ASortColumns, bool AContainsHeader, const TOpenSortFields &AFieldsArray)
{
    DoSort(AFieldsArray, {!ASortColumns, false, AContainsHeader, false}, TOOValue());
}

// Leaves the range as it is and writes the sorted copy with its top left corner at the given
// sheet, column and row.
void TOOCalcCellRange::SortTo(int ASheet, int ACol, int ARow, bool ASortColumns, bool ABindFormatsToContent,
                              bool AContainsHeader, const TOpenSortFields &AFieldsArray)
{
    DoSort(AFieldsArray, {!ASortColumns, ABindFormatsToContent, AContainsHeader, true},
           TOOValue(TOOValue::TArray{ASheet, ACol, ARow}));
}

// AFlags is read by position: IsSortColumns, BindFormatsToContent, ContainsHeader, CopyOutputData.
// Both callers pass the first one negated, so ASortColumns = true arrives as IsSortColumns =
// false.
void TOOCalcCellRange::DoSort(const TOpenSortFields &AFieldsArray, const TOOValue::TArray &AFlags,
                              const TOOValue &AOutput)
{
    // Checked before the descriptor is built, so a rejected list changes nothing in the sheet. An
    // empty list passes this test even with a limit of 0 and is caught by the next one.
    if (AFieldsArray.size() > MaxSortFieldsCount())
        throw Exception(QStringLiteral("Too many values in FieldsArray."));
    if (AFieldsArray.isEmpty())
        throw Exception(QStringLiteral("No values in FieldsArray."));
    const TOOValue sm = NewServiceManager();
    TOOValue::TArray d{MakePropertyValue(FBridge, sm, QStringLiteral("IsSortColumns"), AFlags[0]),
                       MakePropertyValue(FBridge, sm, QStringLiteral("BindFormatsToContent"), AFlags[1]),
                       MakePropertyValue(FBridge, sm, QStringLiteral("ContainsHeader"), AFlags[2]),
                       MakePropertyValue(FBridge, sm, QStringLiteral("CopyOutputData"), AFlags[3]),
                       MakePropertyValue(FBridge, sm, QStringLiteral("IsUserListEnabled"), false),
                       MakePropertyValue(FBridge, sm, QStringLiteral("UserListIndex"), 0)};
    TOOValue::TArray fields;
    for (const TOpenSortField &f : AFieldsArray) {
        const TOOValue s = FBridge.NewStruct(sm, QStringLiteral("com.sun.star.table.TableSortField"));
        FBridge.Set(s, QStringLiteral("Field"), f.FieldNum);
        FBridge.Set(s, QStringLiteral("IsAscending"), f.IsAscending);
        FBridge.Set(s, QStringLiteral("IsCaseSensitive"), f.IsCaseSensitive);
        FBridge.Set(s, QStringLiteral("FieldType"), int(f.FieldType));
        fields << s;
    }
    // The fields are nested inside a property value, so the sequence type is spelled out for the
    // bridge rather than left to be inferred from a plain array.
    d << MakePropertyValue(FBridge, sm, QStringLiteral("SortFields"),
                           FBridge.TypedValue(QStringLiteral("[]com.sun.star.table.TableSortField"), fields));
    // SortTo passes sheet, column and row as an array, Sort an empty value. OutputPosition is thus
    // added only when the result goes elsewhere.
    if (AOutput.IsArray()) {
        const TOOValue::TArray &o = AOutput.ToArray();
        d << MakePropertyValue(FBridge, sm, QStringLiteral("OutputPosition"),
                               NewCellAddress(int(o[0].ToInt()), int(o[1].ToInt()), int(o[2].ToInt())));
    }
    FBridge.Invoke(FObj, QStringLiteral("Sort"), {TOOValue(d)});
}

// --- TOONumberFormats ----------------------------------------------------------

int TOONumberFormats::Find(const QString &AFormat)
{
    const TOOValue formats = FBridge.Invoke(FDocument, QStringLiteral("GetNumberFormats"));
    const TOOValue sm = FBridge.CreateObject(QStringLiteral("com.sun.star.ServiceManager"));
    // The fields of the locale are left unset, so the lookup names no particular language or
    // country.
    const TOOValue locale = FBridge.NewStruct(sm, QStringLiteral("com.sun.star.lang.Locale"));
    return int(FBridge.Invoke(formats, QStringLiteral("QueryKey"), {AFormat, locale, false}).ToInt());
}

int TOONumberFormats::Add(const QString &AFormat)
{
    const TOOValue formats = FBridge.Invoke(FDocument, QStringLiteral("GetNumberFormats"));
    const TOOValue sm = FBridge.CreateObject(QStringLiteral("com.sun.star.ServiceManager"));
    const TOOValue locale = FBridge.NewStruct(sm, QStringLiteral("com.sun.star.lang.Locale"));
    int key = int(FBridge.Invoke(formats, QStringLiteral("QueryKey"), {AFormat, locale, false}).ToInt());
    // Adds the code only after a failed lookup, under the same locale, so adding one format twice
    // yields the existing key. The key is what the cell property Format takes.
    if (key == -1)
        key = int(FBridge.Invoke(formats, QStringLiteral("AddNew"), {AFormat, locale}).ToInt());
    return key;
}

} // namespace tlx
