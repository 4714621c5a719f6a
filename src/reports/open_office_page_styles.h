/*
 * Gives the program access to the page styles and the printer of a spreadsheet document through an
 * IOfficeBridge. Plain properties are rows of macro tables: each row becomes a getter and a setter
 * that go straight to the suite object and convert the value on the way, without caching it.
 * TOOCalcPageStyles is pointed at a document and hands out a TOOCalcPageStyle by index or name,
 * whose model cursor then edits header and footer text. TOOPrinter is pointed at the document too,
 * but keeps some settings in its own fields. The bridge is held by reference and must outlive
 * these objects.
 */
#pragma once
// The print set-up of a spreadsheet document: its page styles (the
// "PageStyles" family) with the header and footer fields edited through a
// model cursor, and its printer.

#include "foundation/types.h"
#include "reports/open_office_cursors.h"

namespace tlx {

// The ordinal is the value exchanged with the suite, so the order of the members must not change:
// oplAll goes out as 0 and oplMirrored as 3. A read of 4 or more, or of a negative value, raises
// an exception naming TOpenPL.
TLX_OO_ENUM(TOpenPL, oplAll, oplLeft, oplRight, oplMirrored)
enum TOpenCH : int {
    // Stands for no open field and is the starting value of FOldCursorType. This enumeration is
    // declared without TOOEnumTraits, so it can't serve as the type of a table row.
    ochNone,
    ochLeftPageHeaderLeft,
    ochLeftPageHeaderCenter,
    ochLeftPageHeaderRight,
    ochRightPageHeaderLeft,
    ochRightPageHeaderCenter,
    ochRightPageHeaderRight,
    ochLeftPageFooterLeft,
    ochLeftPageFooterCenter,
    ochLeftPageFooterRight,
    ochRightPageFooterLeft,
    ochRightPageFooterCenter,
    ochRightPageFooterRight
};
// Members count from 0, so opfA3 is 0 and opfUser is 8. A member inserted in the middle would
// shift the number of each one after it.
TLX_OO_ENUM(TOpenPF, opfA3, opfA4, opfA5, opfB4, opfB5, opfLetter, opfLegal, opfTabloid, opfUser)
TLX_OO_ENUM(TOpenPO, opoPortrait, opoLandscape)
enum TOpenPTItem : int { optCopyCount, optFileName, optCollate, optPages };
using TOpenPT = TSmallSet<TOpenPTItem, optCopyCount, optPages>;

// One header or footer's rows, named Prefix + suffix. The suite names the
// distances to the border "...BorderDistance" (it has no "HeaderLeftDistance"
// or "HeaderDistance"), and so the page's own distance.
#define TLX_OO_HEADER_FOOTER_ROWS(P, Prefix)                                                                       \
    P(Prefix##BackColor, int, #Prefix "BackColor", ocColor, oaReadWrite, false)                                    \
    P(Prefix##BackColorTransparent, bool, #Prefix "BackTransparent", ocBoolean, oaReadWrite, false)                \
    P(Prefix##LeftMargin, int, #Prefix "LeftMargin", ocInteger, oaReadWrite, false)                                \
    P(Prefix##RightMargin, int, #Prefix "RightMargin", ocInteger, oaReadWrite, false)                              \
    P(Prefix##LeftBorder, TOpenBorderLine, #Prefix "LeftBorder", ocStruct, oaReadWrite, false)                     \
    P(Prefix##RightBorder, TOpenBorderLine, #Prefix "RightBorder", ocStruct, oaReadWrite, false)                   \
    P(Prefix##TopBorder, TOpenBorderLine, #Prefix "TopBorder", ocStruct, oaReadWrite, false)                       \
    P(Prefix##BottomBorder, TOpenBorderLine, #Prefix "BottomBorder", ocStruct, oaReadWrite, false)                 \
    P(Prefix##LeftDistance, int, #Prefix "LeftBorderDistance", ocInteger, oaReadWrite, false)                      \
    P(Prefix##RightDistance, int, #Prefix "RightBorderDistance", ocInteger, oaReadWrite, false)                    \
    P(Prefix##TopDistance, int, #Prefix "TopBorderDistance", ocInteger, oaReadWrite, false)                        \
    P(Prefix##BottomDistance, int, #Prefix "BottomBorderDistance", ocInteger, oaReadWrite, false)                  \
    P(Prefix##Distance, int, #Prefix "BorderDistance", ocInteger, oaReadWrite, false)                              \
    P(Prefix##BodyDistance, int, #Prefix "BodyDistance", ocInteger, oaReadWrite, false)                            \
    P(Prefix##ShadowFormat, TOpenShadowFormat, #Prefix "ShadowFormat", ocStruct, oaReadWrite, false)               \
    P(Prefix##Height, int, #Prefix "Height", ocInteger, oaReadWrite, false)                                        \
    P(Prefix##IsDynamicHeight, bool, #Prefix "IsDynamicHeight", ocBoolean, oaReadWrite, false)                     \
    P(Prefix##IsShared, bool, #Prefix "IsShared", ocBoolean, oaReadWrite, false)                                   \
    P(Prefix##IsOn, bool, #Prefix "IsOn", ocBoolean, oaReadWrite, false)

// The parameter P is expanded once with TLX_OO_DECLARE_PROP for the accessors and is meant to be
// expanded again with TLX_OO_ROW, so a row added here needs no other declaration. The last two
// lines paste a prefix into the shared rows: Header with LeftDistance gives HeaderLeftDistance(),
// which reads "HeaderLeftBorderDistance". Notify is false in each row, so these setters don't call
// DoChange.
#define TLX_OO_PAGE_STYLE_TABLE(P)                                                                                 \
    P(Size, TOpenSize, "Size", ocStruct, oaReadWrite, false)                                                       \
    P(Width, int, "Width", ocInteger, oaReadWrite, false)                                                          \
    P(Height, int, "Height", ocInteger, oaReadWrite, false)                                                        \
    P(BackColor, int, "BackColor", ocColor, oaReadWrite, false)                                                    \
    P(BackColorTransparent, bool, "BackTransparent", ocBoolean, oaReadWrite, false)                                \
    P(PageStyleLayout, TOpenPL, "PageStyleLayout", ocEnum, oaReadWrite, false)                                     \
    P(Distance, int, "BorderDistance", ocInteger, oaReadWrite, false)                                              \
    P(ShadowFormat, TOpenShadowFormat, "ShadowFormat", ocStruct, oaReadWrite, false)                               \
    TLX_OO_HEADER_FOOTER_ROWS(P, Header)                                                                           \
    TLX_OO_HEADER_FOOTER_ROWS(P, Footer)

// Adds to the table accessors the members that don't fit a row, such as Name, Landscape and
// Margin. Since PropertyRows() is typed by table rows, code that walks it doesn't meet those
// members.
class TOOPageStyle : public TOOPropertyObject
{
public:
    explicit TOOPageStyle(IOfficeBridge &ABridge);
    ~TOOPageStyle() override;

    void ClearObjects() override;
    // Use this rather than the inherited Point(), which sets FObj alone and isn't virtual: it
    // would leave FDocument at its earlier value and bypass the override in TOOCalcPageStyle.
    virtual void PointStyle(const TOOValue &ADocument, const TOOValue &AStyleObj);

    QString Name();
    void SetName(const QString &AValue);
    bool IsUserDefined();
    bool IsInUse();
    TOOMargin &Margin();
    TOOHeaderBorderDistance &Border();
    bool Landscape();
    void SetLandscape(bool AValue);
    // Struct properties come back by value. To change only the width of Size, read Size(), alter
    // the copy and pass it to SetSize(), which builds a new suite struct from all its fields.
    TLX_OO_PAGE_STYLE_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOPageStyle>> &PropertyRows();

protected:
    // Kept beside FObj, which holds the style itself, so both references have to be replaced or
    // cleared together.
    TOOValue FDocument;
    // Owned by the page style and destroyed with it, as is the margin below.
    std::unique_ptr<TOOHeaderBorderDistance> FBorder;
    std::unique_ptr<TOOMargin> FMargin;
};

// These rows come on top of those of the base class. The numbers pass through as plain integers
// with no range check on this side, and a value the suite refuses is not caught by the accessors.
#define TLX_OO_CALC_PAGE_STYLE_TABLE(P)                                                                            \
    P(PageScale, int, "PageScale", ocInteger, oaReadWrite, false)                                                  \
    P(ScaleToPages, int, "ScaleToPages", ocInteger, oaReadWrite, false)                                            \
    P(ScaleToPagesX, int, "ScaleToPagesX", ocInteger, oaReadWrite, false)                                          \
    P(ScaleToPagesY, int, "ScaleToPagesY", ocInteger, oaReadWrite, false)                                          \
    P(FirstPageNumber, int, "FirstPageNumber", ocInteger, oaReadWrite, false)                                      \
    P(CenterHorizontally, bool, "CenterHorizontally", ocBoolean, oaReadWrite, false)                               \
    P(CenterVertically, bool, "CenterVertically", ocBoolean, oaReadWrite, false)                                   \
    P(PrintAnnotations, bool, "PrintAnnotations", ocBoolean, oaReadWrite, false)                                   \
    P(PrintGrid, bool, "PrintGrid", ocBoolean, oaReadWrite, false)                                                 \
    P(PrintHeaders, bool, "PrintHeaders", ocBoolean, oaReadWrite, false)                                           \
    P(PrintCharts, bool, "PrintCharts", ocBoolean, oaReadWrite, false)                                             \
    P(PrintObjects, bool, "PrintObjects", ocBoolean, oaReadWrite, false)                                           \
    P(PrintDrawing, bool, "PrintDrawing", ocBoolean, oaReadWrite, false)                                           \
    P(PrintFormulas, bool, "PrintFormulas", ocBoolean, oaReadWrite, false)                                         \
    P(PrintZeroValues, bool, "PrintZeroValues", ocBoolean, oaReadWrite, false)                                     \
    P(PrintDownFirst, bool, "PrintDownFirst", ocBoolean, oaReadWrite, false)

// A spreadsheet page style. The suite hands header and footer contents out
// as copies: the field being edited is written back into the style after
// every change made through the cursor, and when another field is opened.
class TOOCalcPageStyle : public TOOPageStyle
{
public:
    explicit TOOCalcPageStyle(IOfficeBridge &ABridge);
    ~TOOCalcPageStyle() override;

    void ClearObjects() override;
    // Re-pointing drops the open field unwritten (it was written at its
    // last change), so one style's content never reaches another.
    void PointStyle(const TOOValue &ADocument, const TOOValue &AStyleObj) override;
    // There is one cursor, one content and one field type per style, so only a single field can be
    // open at a time. Finish the work on one field before asking for the next, and don't keep the
    // returned reference across calls.
    TOOModelCursor &GetModelCursor(TOpenCH ACursorType);
    TLX_OO_CALC_PAGE_STYLE_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOCalcPageStyle>> &PropertyRows();

private:
    void StoreHeaderFooterContent();

    std::unique_ptr<TOOModelCursor> FModelCursor;
    // Tells which field FOldContent belongs to. The two must change together, or the content of
    // one field would be stored into another.
    TOpenCH FOldCursorType = ochNone;
    TOOValue FOldContent;
};

// Holds only the document; the styles are reached from it on demand. Point() has to come before
// the calls that work on the family, and again after ClearObjects().
class TOOPageStyles
{
public:
    explicit TOOPageStyles(IOfficeBridge &ABridge) : FBridge(ABridge) {}
    virtual ~TOOPageStyles() = default;
    virtual void ClearObjects() { FDocument = TOOValue(); }
    // Not virtual and limited to the document reference: the style wrapper held by
    // TOOCalcPageStyles keeps its own target until it is pointed again.
    void Point(const TOOValue &ADocument) { FDocument = ADocument; }

    int Count();
    void Append(const QString &AStyleName);
    void DeleteByName(const QString &AStyleName);
    void DeleteByIndex(int AIndex);

protected:
    TOOValue Family();

    IOfficeBridge &FBridge;
    TOOValue FDocument;
};

class TOOCalcPageStyles : public TOOPageStyles
{
public:
    explicit TOOCalcPageStyles(IOfficeBridge &ABridge);
    ~TOOCalcPageStyles() override;
    void ClearObjects() override;
    TOOCalcPageStyle &GetPageStyle(int AIndex);
    TOOCalcPageStyle &GetPageStyleByName(const QString &AStyleName);

private:
    // The single wrapper behind both getters. A reference obtained for index 0 therefore names the
    // same object as one obtained later for index 1, so read what is needed from one style before
    // fetching another.
    std::unique_ptr<TOOCalcPageStyle> FStyle;
};

// The range error of a printer setting.
class ERangeError : public Exception
{
public:
    // Derives from Exception, so a handler for this type must stand before a handler for Exception
    // to be reached.
    explicit ERangeError(const QString &AMessage) : Exception(AMessage, "ERangeError") {}
};

// Holds two kinds of settings. Copy count, file name, collation and pages live in the fields
// below, and reading them never touches the suite, while the paper settings have no field here.
// Each of those four fields has its member in TOpenPTItem, and Print() takes a set of these
// members.
class TOOPrinter
{
public:
    explicit TOOPrinter(IOfficeBridge &ABridge) : FBridge(ABridge) {}
    virtual ~TOOPrinter() = default;
    // Drops the document only. The copy count, file name, collation and pages survive this call,
    // and Point() as well, so they carry over to the next document unless they are set again.
    virtual void ClearObjects() { FDocument = TOOValue(); }
    void Point(const TOOValue &ADocument) { FDocument = ADocument; }

    QString Name();
    void SetName(const QString &AValue);
    TOpenPF PaperFormat();
    void SetPaperFormat(TOpenPF AValue);
    TOpenPO PaperOrientation();
    void SetPaperOrientation(TOpenPO AValue);
    TOpenSize PaperSize();
    void SetPaperSize(const TOpenSize &AValue);
    bool IsBusy();
    int CopyCount() const { return FCopyCount; }
    void SetCopyCount(int AValue);
    QString FileName() const { return FFileName; }
    // The converted text is what is stored, so FileName() returns the URL form and not the path
    // that was passed in. Handing that result back to this setter sends it through the conversion
    // a second time.
    void SetFileName(const QString &AValue) { FFileName = FileNameToURLText(AValue); }
    bool Collate() const { return FCollate; }
    void SetCollate(bool AValue) { FCollate = AValue; }
    QString Pages() const { return FPages; }
    void SetPages(const QString &AValue) { FPages = AValue; }
    void Print(TOpenPT AOptions);

private:
    static QString FileNameToURLText(const QString &APath);
    TOOValue Option(const QString &AName);
    void SetOption(const QString &AName, const TOOValue &AValue);

    IOfficeBridge &FBridge;
    TOOValue FDocument;
    // One copy, uncollated, with no file name and no page selection is the state before a setter
    // is called.
    int FCopyCount = 1;
    QString FFileName;
    bool FCollate = false;
    QString FPages;
};

// Adds no behaviour; the inherited constructor takes the same bridge.
class TOOCalcPrinter : public TOOPrinter
{
public:
    using TOOPrinter::TOOPrinter;
};

} // namespace tlx
