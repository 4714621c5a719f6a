/*
 * Builds the row lists of the table-driven wrappers, and reads and writes the struct property
 * TableBorder through the bridge. A write fills a new struct, marks which of its lines count and
 * assigns it whole to FObj, so the wrapper must be pointed at its object before any call. A read
 * goes the other way, from the property to the struct to one line.
 */
#include "reports/open_office_borders.h"

namespace tlx {

// Each class must be given the table it was declared from in the header, or its rows would not
// match its members.
TLX_OO_DEFINE_ROWS(TOOMargin, TLX_OO_MARGIN_TABLE)
TLX_OO_DEFINE_ROWS(TOOParaMargin, TLX_OO_PARA_MARGIN_TABLE)
TLX_OO_DEFINE_ROWS(TOOBorder, TLX_OO_BORDER_TABLE)
TLX_OO_DEFINE_ROWS(TOOBorderDistance, TLX_OO_BORDER_DISTANCE_TABLE)
TLX_OO_DEFINE_ROWS(TOOHeaderBorderDistance, TLX_OO_HEADER_BORDER_DISTANCE_TABLE)

namespace {
// Indexed by TLine, as are LineFlags and the drawn array in SetAll, so the order of all three must
// follow that enum.
const char *const LineMembers[] = {"LeftLine", "RightLine", "TopLine", "BottomLine", "HorizontalLine", "VerticalLine"};
const char *const LineFlags[] = {"IsLeftLineValid",   "IsRightLineValid",      "IsTopLineValid",
                                 "IsBottomLineValid", "IsHorizontalLineValid", "IsVerticalLineValid"};
} // namespace

TOpenBorderLine TOOTableBorder::Line(TLine ALine)
{
    const TOOValue border = FBridge.Get(FObj, QStringLiteral("TableBorder"));
    const TOOValue line = FBridge.Get(border, QLatin1String(LineMembers[ALine]));
    return TOpenBorderLine::FromValue(OOReadStructValue(FBridge, line, TOpenBorderLine::Fields()));
}

void TOOTableBorder::SetLine(TLine ALine, const TOpenBorderLine &AValue)
{
    const TOOValue border = FBridge.NewStruct(NewServiceManager(), QStringLiteral("com.sun.star.table.TableBorder"));
    const TOOValue line = OONewStructValue(FBridge, QLatin1String(TOpenBorderLine::OfficeTypeName),
                                           TOpenBorderLine::Fields(), AValue.ToValue());
    FBridge.Set(border, QLatin1String(LineMembers[ALine]), line);
    // For tlTop (2) the flags become false, false, true, false, false, false. The lines left unset
    // in the new struct are then ignored instead of erasing the object's own.
    for (int i = tlLeft; i <= tlVertical; ++i)
        FBridge.Set(border, QLatin1String(LineFlags[i]), i == ALine);
    // The distance is not filled in here, so its flag is off and the suite keeps the one the
    // object has.
    FBridge.Set(border, QStringLiteral("IsDistanceValid"), false);
    FBridge.Set(FObj, QStringLiteral("TableBorder"), border);
}

void TOOTableBorder::SetAll(const TOpenBorderLine &AValue, TOpenTB ALines)
{
    const TOOValue border = FBridge.NewStruct(NewServiceManager(), QStringLiteral("com.sun.star.table.TableBorder"));
    const QString lineType = QLatin1String(TOpenBorderLine::OfficeTypeName);
    const TOOValue line = OONewStructValue(FBridge, lineType, TOpenBorderLine::Fields(), AValue.ToValue());
    const TOOValue empty = OONewStructValue(FBridge, lineType, TOpenBorderLine::Fields(), TOpenBorderLine().ToValue());
    const bool outer = ALines != otbNone;
    const bool hori = ALines == otbOuterHori || ALines == otbOuterHoriVert;
    const bool vert = ALines == otbOuterVert || ALines == otbOuterHoriVert;
    // otbOuterHori gives true for the four edges and the horizontal line and false for the
    // vertical one; otbNone gives false six times.
    const bool drawn[] = {outer, outer, outer, outer, hori, vert};
    for (int i = tlLeft; i <= tlVertical; ++i)
        FBridge.Set(border, QLatin1String(LineMembers[i]), drawn[i] ? line : empty);
    // All flags are on, unlike in SetLine, so a line that is not drawn is overwritten with the
    // empty one and disappears.
    for (int i = tlLeft; i <= tlVertical; ++i)
        FBridge.Set(border, QLatin1String(LineFlags[i]), true);
    FBridge.Set(border, QStringLiteral("IsDistanceValid"), false);
    FBridge.Set(FObj, QStringLiteral("TableBorder"), border);
}

} // namespace tlx
