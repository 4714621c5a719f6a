/*
 * Moves text cursors of the office suite and edits text through them by sending named calls over
 * the bridge. An owner first points a cursor at a document and an office cursor object;
 * navigation, text, font and paragraph access then act on that object. Edits of text and
 * formatting are followed by a call to the owner's handler, if one is set. Fields are created by
 * the document and then inserted at the cursor, so those methods need the document as well.
 */
#include "reports/open_office_cursors.h"

namespace tlx {

TOOBaseCursor::TOOBaseCursor(IOfficeBridge &ABridge)
    : FBridge(ABridge),
      FFont(std::make_unique<TOOCharProperties>(ABridge)),
      FPara(std::make_unique<TOOParaProperties>(ABridge))
{
    // The handler is looked up when a change happens, so the owner may set it after construction.
    // The lambda holds this, which ties the font object to this very cursor.
    FFont->SetOnChange([this](TOOPropertyObject *) {
        if (FOnFontChange)
            FOnFontChange(this);
    });
    FPara->SetOnChange([this](TOOPropertyObject *) {
        if (FOnParaChange)
            FOnParaChange(this);
    });
}

TOOBaseCursor::~TOOBaseCursor()
{
    FPara.reset();
    FFont.reset();
}

// Lets go of the office objects but leaves the owner's handlers in place, so the cursor can be
// pointed again without being wired anew.
void TOOBaseCursor::ClearObjects()
{
    FCursorObj = TOOValue();
    FDocument = TOOValue();
    FFont->ClearObjects();
    FPara->ClearObjects();
}

void TOOBaseCursor::Point(const TOOValue &ADocument, const TOOValue &ACursorObj)
{
    FDocument = ADocument;
    FCursorObj = ACursorObj;
}

bool TOOBaseCursor::Call(const char *AName, const TOOValue::TArray &AArgs)
{
    return FBridge.Invoke(FCursorObj, QLatin1String(AName), AArgs).ToBool();
}

void TOOBaseCursor::Do(const char *AName, const TOOValue::TArray &AArgs)
{
    FBridge.Invoke(FCursorObj, QLatin1String(AName), AArgs);
}

// Aimed on each call, so the font follows the cursor after a new Point.
TOOCharProperties &TOOBaseCursor::Font()
{
    FFont->Point(FCursorObj);
    return *FFont;
}

TOOParaProperties &TOOBaseCursor::Para()
{
    FPara->Point(FCursorObj);
    return *FPara;
}

// The result is the office's answer whether the move succeeded; near the start of the text a move
// by 5 can give false. With AExpand the other end of the selection stays put.
bool TOOBaseCursor::GoLeft(int ACount, bool AExpand) { return Call("GoLeft", {ACount, AExpand}); }
bool TOOBaseCursor::GoRight(int ACount, bool AExpand) { return Call("GoRight", {ACount, AExpand}); }
bool TOOBaseCursor::GoUp(int ACount, bool AExpand) { return Call("GoUp", {ACount, AExpand}); }
bool TOOBaseCursor::GoDown(int ACount, bool AExpand) { return Call("GoDown", {ACount, AExpand}); }
void TOOBaseCursor::GotoStart(bool AExpand) { Do("GotoStart", {AExpand}); }
void TOOBaseCursor::GotoEnd(bool AExpand) { Do("GotoEnd", {AExpand}); }

void TOOTextCursorBase::GotoEnd(bool AExpand)
{
    Do("GotoEnd", {AExpand});
    // Collapsing leaves the cursor at the end with nothing selected.
    if (!AExpand)
        Do("CollapseToEnd");
}

QString TOOTextCursorBase::Text() { return FBridge.Invoke(FCursorObj, QStringLiteral("GetString")).ToString(); }

// Replaces the selected text. The handler runs after the call, so it finds the new text, and it
// does not run if the bridge throws.
void TOOTextCursorBase::SetText(const QString &AValue)
{
    FBridge.Invoke(FCursorObj, QStringLiteral("SetString"), {AValue});
    TextChanged();
}

void TOOTextCursorBase::CollapseToStart() { Do("CollapseToStart"); }
void TOOTextCursorBase::CollapseToEnd() { Do("CollapseToEnd"); }
bool TOOTextCursorBase::IsCollapsed() { return Call("IsCollapsed"); }

TOOTextCursor::TOOTextCursor(IOfficeBridge &ABridge) : TOOTextCursorBase(ABridge) { FCursorType = octWriter; }

TOpenBT TOOTextCursor::BreakType()
{
    return TOpenBT(OOFromOffice(ocEnum, FBridge.Get(FCursorObj, QStringLiteral("BreakType")),
                                TOOEnumTraits<TOpenBT>::Count, TOOEnumTraits<TOpenBT>::TypeName)
                       .ToInt());
}

void TOOTextCursor::SetBreakType(TOpenBT AValue) { FBridge.Set(FCursorObj, QStringLiteral("BreakType"), int(AValue)); }

void TOOTextCursor::InsertField(const TOOValue &AField)
{
    // The text is taken from the cursor, so the field also lands correctly in a header or another
    // text outside the body. The false argument keeps the selected content from being replaced by
    // the field.
    const TOOValue text = FBridge.Invoke(FCursorObj, QStringLiteral("GetText"));
    FBridge.Invoke(text, QStringLiteral("InsertTextContent"), {FCursorObj, AField, false});
    TextChanged();
}

void TOOTextCursor::InsertDateTime(bool AIsFixed, bool AIsDate, int AFormat, int AAdjust)
{
    const TOOValue field =
        FBridge.Invoke(FDocument, QStringLiteral("CreateInstance"), {"com.sun.star.text.TextField.DateTime"});
    // IsDate stands outside the try block: if it cannot be set, the exception leaves the method
    // and no field is inserted.
    FBridge.Invoke(field, QStringLiteral("SetPropertyValue"), {"IsDate", AIsDate});
    try {
        FBridge.Invoke(field, QStringLiteral("SetPropertyValue"), {"NumberFormat", AFormat});
        FBridge.Invoke(field, QStringLiteral("SetPropertyValue"), {"IsFixed", AIsFixed});
        FBridge.Invoke(field, QStringLiteral("SetPropertyValue"), {"Adjust", AAdjust});
    } catch (const Exception &) {
        // A field that refuses one of them is inserted with the rest.
    }
    InsertField(field);
}

void TOOTextCursor::InsertPageNumber()
{
    const TOOValue field =
        FBridge.Invoke(FDocument, QStringLiteral("CreateInstance"), {"com.sun.star.text.TextField.PageNumber"});
    FBridge.Invoke(field, QStringLiteral("SetPropertyValue"), {"NumberingType", 4});
    InsertField(field);
}

void TOOTextCursor::InsertPageCount()
{
    const TOOValue field =
        FBridge.Invoke(FDocument, QStringLiteral("CreateInstance"), {"com.sun.star.text.TextField.PageCount"});
    FBridge.Invoke(field, QStringLiteral("SetPropertyValue"), {"NumberingType", 4});
    InsertField(field);
}

void TOOTextCursor::DoSyncFrom(TOOBaseCursor &ACursor)
{
    if (ACursor.CursorType() != octWriter)
        throw Exception(QStringLiteral("Cursor must be a Writer property."));
    // Copies the selection in two steps: go to the start without expanding, then stretch to the
    // end. For a selection from 3 to 8 the cursor first stands at 3 and then spans 3 to 8.
    FBridge.Invoke(FCursorObj, QStringLiteral("GotoRange"),
                   {FBridge.Invoke(ACursor.CursorObj(), QStringLiteral("GetStart")), false});
    FBridge.Invoke(FCursorObj, QStringLiteral("GotoRange"),
                   {FBridge.Invoke(ACursor.CursorObj(), QStringLiteral("GetEnd")), true});
}

void TOOModelCursor::SyncFrom(TOOViewCursor &ACursor) { DoSyncFrom(ACursor); }

void TOOViewCursor::SyncFrom(TOOModelCursor &ACursor) { DoSyncFrom(ACursor); }

int TOOViewCursor::PageNumber() { return int(FBridge.Invoke(FCursorObj, QStringLiteral("GetPage")).ToInt()); }

QString TOOViewCursor::PageStyleName() { return FBridge.Get(FCursorObj, QStringLiteral("PageStyleName")).ToString(); }

void TOOViewCursor::SetPageStyleName(const QString &AValue)
{
    // The office gives PageStyleName for reading only. Writing PageDescName sets a page break
    // before the paragraph and names the style of the page that begins there.
    FBridge.Set(FCursorObj, QStringLiteral("PageDescName"), AValue);
}

} // namespace tlx
