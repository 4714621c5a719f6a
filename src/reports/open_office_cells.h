/*
 * Declares the wrappers through which reports read and change a spreadsheet, together with the
 * enums and property tables they use. Each table is a macro that applies P to its rows; the
 * classes expand it to declare accessors, and the same rows supply PropertyRows, so the two stay
 * in step. Wrappers are reused: pointing one at another object changes what references obtained
 * earlier refer to. Finish with one cell, row or column before asking for the next.
 */
#pragma once
// Cells, cell ranges, rows, columns and number formats of a spreadsheet.
// A sheet owns one of each and re-points it at the suite object asked for.

#include "game/office_calc.h"
#include "reports/open_office_borders.h"
#include "reports/open_office_text_props.h"

#include <QDateTime>

namespace tlx {

// The order of the names is part of the contract: insert, delete, fill and sort modes are cast to
// int and sent to the suite as they are. In TOpenIM, for example, oimDown is 1 and oimRight is 2.
// Adding a name in the middle would shift the ones after it.
TLX_OO_ENUM(TOpenHA, ohaDefault, ohaLeft, ohaCenter, ohaRight)
TLX_OO_ENUM(TOpenVA, ovaDefault, ovaTop, ovaCenter, ovaBottom)
TLX_OO_ENUM(TOpenIM, oimNone, oimDown, oimRight, oimRows, oimColumns)
TLX_OO_ENUM(TOpenDM, odmNone, odmUp, odmLeft, odmRows, odmColumns)
TLX_OO_ENUM(TOpenFD, ofdToBottom, ofdToRight, ofdToTop, ofdToLeft)
TLX_OO_ENUM(TOpenFM, ofmSimple, ofmLinear, ofmGrowth, ofmDate, ofmAuto)
TLX_OO_ENUM(TOpenFDM, ofdmDay, ofdmWeekday, ofdmMonth, ofdmYear)
TLX_OO_ENUM(TOpenSR, osrAuto, osrNumeric, osrAlphaNumeric)
TLX_OO_ENUM(TOpenDT, odtEmpty, odtNumber, odtText, odtFormula)
enum TOpenRPItem : int { orpWholeWords, orpCaseSensitive };
using TOpenRP = TSmallSet<TOpenRPItem, orpWholeWords, orpCaseSensitive>;

// One sort key. In a list the first entry decides, and later ones settle ties.
struct TOpenSortField
{
    // Counted from 0 within the sorted range, not the sheet: for a range starting at column D, 1
    // means column E.
    int FieldNum = 0;
    bool IsAscending = true;
    bool IsCaseSensitive = false;
    TOpenSR FieldType = osrAuto;
};
using TOpenSortFields = QList<TOpenSortField>;

// A row gives the accessor name, its C++ type, the suite's property name, the kind of conversion
// and the permitted access. Format holds a key from TOONumberFormats, not the format code itself.
#define TLX_OO_BASE_CELL_TABLE(P) P(Format, int, "NumberFormat", ocInteger, oaReadWrite, false)

// Base for objects that carry text and border formatting. It owns its three helpers, and the
// references it returns live no longer than the object.
class TOOBaseCell : public TOOPropertyObject
{
public:
    explicit TOOBaseCell(IOfficeBridge &ABridge);
    ~TOOBaseCell() override;

    void ClearObjects() override;
    virtual TOOCharProperties &Font();
    virtual TOOParaProperties &Para();
    TOOBorder &Border();
    TLX_OO_BASE_CELL_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOBaseCell>> &PropertyRows();

protected:
    std::unique_ptr<TOOCharProperties> FFont;
    std::unique_ptr<TOOParaProperties> FPara;
    std::unique_ptr<TOOBorder> FBorder;
};

// The two background rows are marked for reading and writing, the other four for writing only.
// RotateAngle is counted in hundredths of a degree, so 9000 stands text upright.
#define TLX_OO_CALC_BASE_CELL_TABLE(P)                                                                             \
    P(BackColor, int, "CellBackColor", ocColor, oaReadWrite, false)                                                \
    P(BackColorTransparent, bool, "IsCellBackgroundTransparent", ocBoolean, oaReadWrite, false)                    \
    P(Rotate, int, "RotateAngle", ocInteger, oaWrite, false)                                                       \
    P(HoriAlignment, TOpenHA, "HoriJustify", ocEnum, oaWrite, false)                                               \
    P(VertAlignment, TOpenVA, "VertJustify", ocEnum, oaWrite, false)                                               \
    P(TextWrap, bool, "IsTextWrapped", ocBoolean, oaWrite, false)

// Adds the sheet and the document to the single handle of the base class, since a cell object
// alone cannot be copied, moved or named.
class TOOCalcBaseCell : public TOOBaseCell
{
public:
    using TOOBaseCell::TOOBaseCell;

    void ClearObjects() override;
    // Hides the inherited one-argument Point, so a cell cannot be aimed without also giving its
    // sheet and document.
    void Point(const TOOValue &ADocument, const TOOValue &ASheetObj, const TOOValue &ACellObj);

    TLX_OO_CALC_BASE_CELL_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOCalcBaseCell>> &PropertyRows();

    void SetCellName(const QString &AValue);
    bool Merge();
    void SetMerge(bool AValue);
    TOpenRangeAddress Address();
    void ReplaceAll(const QString &ASearchString, const QString &AReplaceString, TOpenRP AParam);
    void Copy(int AToSheet, int AToCol, int AToRow);
    // Unlike the overload without a mode, this one shifts existing cells aside instead of
    // overwriting them.
    void Copy(int AToSheet, int AToCol, int AToRow, TOpenIM AMode);
    void Move(int AToSheet, int AToCol, int AToRow);
    void Insert(TOpenIM AMode);
    void Remove(TOpenDM AMode);

protected:
    TOOValue NewCellAddress(int ASheet, int ACol, int ARow);

    TOOValue FDocument;
    TOOValue FParentSheetObj;
};

// A single cell. Code that knows only IOOCalcCell can write text through it; the typed readers and
// writers need the concrete class.
class TOOCalcCell : public TOOCalcBaseCell, public IOOCalcCell
{
public:
    using TOOCalcBaseCell::TOOCalcBaseCell;

    // IOOCalcCell
    void SetAsText(const QString &AText) override;
    QString AsText();
    TOpenDT DataType();
    double AsNumber();
    void SetAsNumber(double AValue);
    QDateTime AsDate();
    void SetAsDate(const QDateTime &AValue);
    QString AsFormula();
    void SetAsFormula(const QString &AValue);
    int Left();
    int Top();
    int Width();
    int Height();
};

// A block of cells, exchanged as whole arrays in one call, which costs far fewer trips over the
// bridge than going cell by cell.
class TOOCalcCellRange : public TOOCalcBaseCell
{
public:
    explicit TOOCalcCellRange(IOfficeBridge &ABridge);
    ~TOOCalcCellRange() override;

    void ClearObjects() override;
    TOOTableBorder &TableBorder();
    TOOValue AsArray();
    void SetAsArray(const TOOValue &AValue);
    TOOValue AsFormulaArray();
    void SetAsFormulaArray(const TOOValue &AValue);
    int MaxSortFieldsCount();
    void SetAsTitleColumns();
    void SetAsTitleRows();
    void FillSeries(TOpenFD ADirection, TOpenFM AMode, TOpenFDM ADateMode, double AStep, double AEndValue);
    void Sort(bool ASortColumns, bool AContainsHeader, const TOpenSortFields &AFieldsArray);
    void SortTo(int ASheet, int ACol, int ARow, bool ASortColumns, bool ABindFormatsToContent, bool AContainsHeader,
                const TOpenSortFields &AFieldsArray);

private:
    // Shared by Sort and SortTo; the type of AOutput, array or empty, tells the two apart.
    void DoSort(const TOpenSortFields &AFieldsArray, const TOOValue::TArray &AFlags, const TOOValue &AOutput);

    std::unique_ptr<TOOTableBorder> FTableBorder;
};

#define TLX_OO_ROW_COL_TABLE(P)                                                                                    \
    P(IsVisible, bool, "IsVisible", ocBoolean, oaReadWrite, false)                                                 \
    P(IsStartOfNewPage, bool, "IsStartOfNewPage", ocBoolean, oaReadWrite, false)

class TOOCalcRowCol : public TOOPropertyObject
{
public:
    using TOOPropertyObject::TOOPropertyObject;
    TLX_OO_ROW_COL_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOCalcRowCol>> &PropertyRows();
};

// Width is in hundredths of a millimetre, so 2500 is 2.5 cm. OptimalWidth lets the suite fit the
// column to its content.
#define TLX_OO_COLUMN_TABLE(P)                                                                                     \
    P(Width, int, "Width", ocInteger, oaReadWrite, false)                                                          \
    P(OptimalWidth, bool, "OptimalWidth", ocBoolean, oaReadWrite, false)

class TOOCalcColumn : public TOOCalcRowCol
{
public:
    using TOOCalcRowCol::TOOCalcRowCol;
    TLX_OO_COLUMN_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOCalcColumn>> &PropertyRows();
};

#define TLX_OO_ROW_TABLE(P)                                                                                        \
    P(Height, int, "Height", ocInteger, oaReadWrite, false)                                                        \
    P(OptimalHeight, bool, "OptimalHeight", ocBoolean, oaReadWrite, false)

class TOOCalcRow : public TOOCalcRowCol
{
public:
    using TOOCalcRowCol::TOOCalcRowCol;
    TLX_OO_ROW_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOCalcRow>> &PropertyRows();
};

// The columns (or rows) of one sheet; GetColumn re-points the one column.
template <class TItem, bool AColumns>
class TOOCalcRowColList
{
public:
    // The single item is created up front and reused for each index, so two columns cannot be held
    // at the same time: after GetColumn(0) and GetColumn(3), both references show column 3.
    explicit TOOCalcRowColList(IOfficeBridge &ABridge) : FBridge(ABridge), FItem(std::make_unique<TItem>(ABridge)) {}
    virtual ~TOOCalcRowColList() = default;
    virtual void ClearObjects()
    {
        FParentSheetObj = TOOValue();
        FItem->ClearObjects();
    }
    // Changes the sheet only. The item keeps its former row or column until the next Item call.
    void Point(const TOOValue &ASheetObj) { FParentSheetObj = ASheetObj; }
    // New rows or columns go in front of AIndex, counted from 0, and push the existing ones back
    // by ACount. Indexes kept by the caller from before then need the same shift.
    void Insert(int AIndex, int ACount) { FBridge.Invoke(List(), QStringLiteral("InsertByIndex"), {AIndex, ACount}); }
    void Delete(int AIndex, int ACount) { FBridge.Invoke(List(), QStringLiteral("RemoveByIndex"), {AIndex, ACount}); }

protected:
    TItem &Item(int AIndex)
    {
        FItem->Point(FBridge.Invoke(List(), QStringLiteral("GetByIndex"), {AIndex}));
        return *FItem;
    }
    // Asks the sheet afresh on each use, so no collection from a previously pointed sheet is kept.
    TOOValue List()
    {
        return FBridge.Invoke(FParentSheetObj, AColumns ? QStringLiteral("GetColumns") : QStringLiteral("GetRows"));
    }

    IOfficeBridge &FBridge;
    std::unique_ptr<TItem> FItem;
    TOOValue FParentSheetObj;
};

class TOOCalcColumns : public TOOCalcRowColList<TOOCalcColumn, true>
{
public:
    using TOOCalcRowColList::TOOCalcRowColList;
    TOOCalcColumn &GetColumn(int AIndex) { return Item(AIndex); }
};

// Indexes start at 0, so GetRow(0) is the row the suite labels 1.
class TOOCalcRows : public TOOCalcRowColList<TOOCalcRow, false>
{
public:
    using TOOCalcRowColList::TOOCalcRowColList;
    TOOCalcRow &GetRow(int AIndex) { return Item(AIndex); }
};

// Maps format codes to the numeric keys of one document. Keys belong to that document, so a key
// found in one should not be applied to cells of another.
class TOONumberFormats
{
public:
    explicit TOONumberFormats(IOfficeBridge &ABridge) : FBridge(ABridge) {}
    virtual ~TOONumberFormats() = default;
    virtual void ClearObjects() { FDocument = TOOValue(); }
    void Point(const TOOValue &ADocument) { FDocument = ADocument; }

    // The key of a format code; -1 when the document does not know it.
    int Find(const QString &AFormat);
    // As Find, adding the code when it is new.
    int Add(const QString &AFormat);

private:
    IOfficeBridge &FBridge;
    TOOValue FDocument;
};

} // namespace tlx
