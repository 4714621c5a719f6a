#include "reports/open_office_shape_props.h"

namespace tlx {

TLX_OO_DEFINE_ROWS(TOOBaseShLine, TLX_OO_BASE_SH_LINE_TABLE)
TLX_OO_DEFINE_ROWS(TOOShLine, TLX_OO_SH_LINE_TABLE)
TLX_OO_DEFINE_ROWS(TOOShText, TLX_OO_SH_TEXT_TABLE)
TLX_OO_DEFINE_ROWS(TOOShShadow, TLX_OO_SH_SHADOW_TABLE)
TLX_OO_DEFINE_ROWS(TOOShFill, TLX_OO_SH_FILL_TABLE)

TOOShText::TOOShText(IOfficeBridge &ABridge)
    : TOOPropertyObject(ABridge), FCursor(std::make_unique<TOOShapeCursor>(ABridge))
{
}

TOOShText::~TOOShText() = default;

void TOOShText::ClearObjects()
{
    FCursorShape = TOOValue();
    TOOPropertyObject::ClearObjects();
    FCursor->ClearObjects();
}

TOOShapeCursor &TOOShText::Cursor()
{
    // Shapes made elsewhere may share a name and a type, so the cursor
    // belongs to the shape object itself.
    if (FCursorShape.IsObject() && FBridge.SameObject(FCursorShape, FObj))
        return *FCursor;
    FCursor->Point(TOOValue(), TOOValue());
    const TOOValue text = FBridge.Invoke(FObj, QStringLiteral("GetText"));
    FCursor->Point(TOOValue(), FBridge.Invoke(text, QStringLiteral("CreateTextCursor")));
    FCursorShape = FObj;
    return *FCursor;
}

} // namespace tlx
