/*
 * Builds the paragraph object around two owned parts, margin and border: their change notices are
 * wired to its own, clearing passes down to them, and each is aimed at the current FObj when asked
 * for.
 */
#include "reports/open_office_text_props.h"

namespace tlx {

TLX_OO_DEFINE_ROWS(TOOCharProperties, TLX_OO_CHAR_TABLE)
TLX_OO_DEFINE_ROWS(TOOParaProperties, TLX_OO_PARA_TABLE)

TOOParaProperties::TOOParaProperties(IOfficeBridge &ABridge)
    : TOOPropertyObject(ABridge),
      FParaMargin(std::make_unique<TOOParaMargin>(ABridge)),
      FBorder(std::make_unique<TOOBorderDistance>(ABridge))
{
    // A write through the margin or the border is a change of the paragraph.
    FParaMargin->SetOnChange([this](TOOPropertyObject *) { DoChange(); });
    FBorder->SetOnChange([this](TOOPropertyObject *) { DoChange(); });
}

TOOParaProperties::~TOOParaProperties()
{
    FBorder.reset();
    FParaMargin.reset();
}

void TOOParaProperties::ClearObjects()
{
    TOOPropertyObject::ClearObjects();
    FParaMargin->ClearObjects();
    FBorder->ClearObjects();
}

TOOParaMargin &TOOParaProperties::Margin()
{
    // Pointed on each call, since FObj may have changed since the last one.
    FParaMargin->Point(FObj);
    return *FParaMargin;
}

TOOBorderDistance &TOOParaProperties::Border()
{
    FBorder->Point(FObj);
    return *FBorder;
}

} // namespace tlx
