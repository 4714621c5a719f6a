/*
 * Declares property wrappers from macro tables, where a row pairs a C++ name and type with the
 * suite's property name, its kind and its access. A table is expanded in its class to declare the
 * members and passed again in the .cpp to define PropertyRows, so a new row reaches both.
 * TableBorder does not fit that scheme, because its lines are members of a single struct;
 * TOOTableBorder therefore handles it with methods of its own.
 */
#pragma once
// The suite's margin, border and border-distance properties of one object
// (a page style, a paragraph, a cell), each wrapper one table of rows. The
// owner points a wrapper at its object before handing it out and may set
// its change notification.

#include "reports/open_office_props.h"

namespace tlx {

// The first column is the name callers use and the third the suite's, so Left stands for
// "LeftMargin". The suite resolves that string at run time, so the compiler does not catch a
// misspelling.
#define TLX_OO_MARGIN_TABLE(P)                                                                                     \
    P(Left, int, "LeftMargin", ocInteger, oaReadWrite, true)                                                       \
    P(Right, int, "RightMargin", ocInteger, oaReadWrite, true)                                                     \
    P(Top, int, "TopMargin", ocInteger, oaReadWrite, true)                                                         \
    P(Bottom, int, "BottomMargin", ocInteger, oaReadWrite, true)

class TOOMargin : public TOOPropertyObject
{
public:
    using TOOPropertyObject::TOOPropertyObject;
    TLX_OO_MARGIN_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOMargin>> &PropertyRows();
};

// Offers the same four C++ names as the margin table, but a paragraph's properties carry the
// prefix "Para", so the two cannot share one table.
#define TLX_OO_PARA_MARGIN_TABLE(P)                                                                                \
    P(Left, int, "ParaLeftMargin", ocInteger, oaReadWrite, true)                                                   \
    P(Right, int, "ParaRightMargin", ocInteger, oaReadWrite, true)                                                 \
    P(Top, int, "ParaTopMargin", ocInteger, oaReadWrite, true)                                                     \
    P(Bottom, int, "ParaBottomMargin", ocInteger, oaReadWrite, true)

class TOOParaMargin : public TOOPropertyObject
{
public:
    using TOOPropertyObject::TOOPropertyObject;
    TLX_OO_PARA_MARGIN_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOParaMargin>> &PropertyRows();
};

// A side is a struct of several fields, hence ocStruct and the type TOpenBorderLine, where the
// margins are plain integers.
#define TLX_OO_BORDER_TABLE(P)                                                                                     \
    P(Left, TOpenBorderLine, "LeftBorder", ocStruct, oaReadWrite, true)                                            \
    P(Right, TOpenBorderLine, "RightBorder", ocStruct, oaReadWrite, true)                                          \
    P(Top, TOpenBorderLine, "TopBorder", ocStruct, oaReadWrite, true)                                              \
    P(Bottom, TOpenBorderLine, "BottomBorder", ocStruct, oaReadWrite, true)

class TOOBorder : public TOOPropertyObject
{
public:
    using TOOPropertyObject::TOOPropertyObject;
    TLX_OO_BORDER_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOBorder>> &PropertyRows();
};

// A paragraph (the one owner of these) names its border distances
// "LeftBorderDistance" and so on; it has no "LeftDistance".
#define TLX_OO_BORDER_DISTANCE_TABLE(P)                                                                            \
    P(LeftDistance, int, "LeftBorderDistance", ocInteger, oaReadWrite, true)                                       \
    P(RightDistance, int, "RightBorderDistance", ocInteger, oaReadWrite, true)                                     \
    P(TopDistance, int, "TopBorderDistance", ocInteger, oaReadWrite, true)                                         \
    P(BottomDistance, int, "BottomBorderDistance", ocInteger, oaReadWrite, true)

// Adds the distances to the four lines inherited from TOOBorder, all on the same object. Its
// PropertyRows hides the base's and is defined from the distance table alone; the rows of the
// lines stay in TOOBorder::PropertyRows.
class TOOBorderDistance : public TOOBorder
{
public:
    using TOOBorder::TOOBorder;
    TLX_OO_BORDER_DISTANCE_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOBorderDistance>> &PropertyRows();
};

// Holds the same names and suite properties as the table above but is separate from it, so an edit
// to one does not reach the other.
#define TLX_OO_HEADER_BORDER_DISTANCE_TABLE(P)                                                                     \
    P(LeftDistance, int, "LeftBorderDistance", ocInteger, oaReadWrite, true)                                       \
    P(RightDistance, int, "RightBorderDistance", ocInteger, oaReadWrite, true)                                     \
    P(TopDistance, int, "TopBorderDistance", ocInteger, oaReadWrite, true)                                         \
    P(BottomDistance, int, "BottomBorderDistance", ocInteger, oaReadWrite, true)

// Shares only the base TOOBorder with TOOBorderDistance; neither can be passed where the other is
// expected, although their members have the same names.
class TOOHeaderBorderDistance : public TOOBorder
{
public:
    using TOOBorder::TOOBorder;
    TLX_OO_HEADER_BORDER_DISTANCE_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOHeaderBorderDistance>> &PropertyRows();
};

// Chooses the lines SetAll draws: otbOuter means the four edges, and the values after it add the
// inner lines they name. otbNone draws nothing and so clears all six lines.
enum TOpenTB : int { otbNone, otbOuter, otbOuterHori, otbOuterVert, otbOuterHoriVert };

// The six lines of the struct property "TableBorder". A write of one line
// marks only that line valid, so the suite keeps the others.
class TOOTableBorder : public TOOPropertyObject
{
public:
    using TOOPropertyObject::TOOPropertyObject;
    // The values run from 0 without gaps because they index the arrays in the .cpp and bound its
    // loops from tlLeft to tlVertical. A new line needs an entry at the same position in each
    // array.
    enum TLine : int { tlLeft, tlRight, tlTop, tlBottom, tlHorizontal, tlVertical };

    // Fetches the whole TableBorder struct on each call and converts one member of it, so nothing
    // is cached between calls.
    TOpenBorderLine Line(TLine ALine);
    // Starts from a new struct, not from the one the object has; the object changes only when the
    // finished struct is assigned to TableBorder at the end.
    void SetLine(TLine ALine, const TOpenBorderLine &AValue);
    TOpenBorderLine Left() { return Line(tlLeft); }
    void SetLeft(const TOpenBorderLine &AValue) { SetLine(tlLeft, AValue); }
    TOpenBorderLine Right() { return Line(tlRight); }
    void SetRight(const TOpenBorderLine &AValue) { SetLine(tlRight, AValue); }
    TOpenBorderLine Top() { return Line(tlTop); }
    void SetTop(const TOpenBorderLine &AValue) { SetLine(tlTop, AValue); }
    TOpenBorderLine Bottom() { return Line(tlBottom); }
    void SetBottom(const TOpenBorderLine &AValue) { SetLine(tlBottom, AValue); }
    TOpenBorderLine Horizontal() { return Line(tlHorizontal); }
    void SetHorizontal(const TOpenBorderLine &AValue) { SetLine(tlHorizontal, AValue); }
    TOpenBorderLine Vertical() { return Line(tlVertical); }
    void SetVertical(const TOpenBorderLine &AValue) { SetLine(tlVertical, AValue); }
    // Sets all six lines in one assignment, where the single setters need one each. Lines that
    // ALines leaves out are erased, not kept: otbOuter also removes inner lines that were there
    // before.
    void SetAll(const TOpenBorderLine &AValue, TOpenTB ALines);
};

} // namespace tlx
