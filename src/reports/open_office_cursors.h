/*
 * Declares a small hierarchy of cursors in which each level adds what its kind of text supports:
 * movement and formatting at the base, then text and collapsing, then breaks and fields for Writer
 * text, and last the model and view navigation. A cursor does nothing useful until Point has given
 * it an office cursor. Handlers are plain members that the owner fills in, and they receive the
 * cursor that changed.
 */
#pragma once
// Cursors over the suite's text: a text cursor (model: words, sentences,
// paragraphs; view: pages, lines) and a cursor over a shape's text. Each
// wraps the one suite cursor its owner points it at and tells its owner of
// every change made through it (text, font, paragraph), synchronously.

#include "reports/open_office_text_props.h"

namespace tlx {

// TOOTextCursor sets octWriter and the others stay at octOther. DoSyncFrom checks this value
// before it copies a position.
enum TOpenCT : int { octOther, octWriter };
enum TOpenWH : int { owhNone, owhHeader, owhLeftPageHeader, owhRightPageHeader, owhFooter, owhLeftPageFooter,
                     owhRightPageFooter };

class TOOBaseCursor
{
public:
    using TNotify = std::function<void(TOOBaseCursor *)>;

    explicit TOOBaseCursor(IOfficeBridge &ABridge);
    virtual ~TOOBaseCursor();
    // Copying is barred because the callbacks in FFont and FPara hold the address of this cursor.
    TOOBaseCursor(const TOOBaseCursor &) = delete;
    TOOBaseCursor &operator=(const TOOBaseCursor &) = delete;

    virtual void ClearObjects();
    virtual void GotoEnd(bool AExpand);

    void Point(const TOOValue &ADocument, const TOOValue &ACursorObj);
    // Adds the document without touching the office cursor. TOOCalcPageStyle uses this to supply
    // it after pointing the cursor with an empty document; inserting a field needs it.
    void SetDocument(const TOOValue &ADocument) { FDocument = ADocument; }
    const TOOValue &CursorObj() const { return FCursorObj; }
    TOOCharProperties &Font();
    TOOParaProperties &Para();
    TOpenCT CursorType() const { return FCursorType; }
    bool GoLeft(int ACount, bool AExpand);
    bool GoRight(int ACount, bool AExpand);
    bool GoUp(int ACount, bool AExpand);
    bool GoDown(int ACount, bool AExpand);
    void GotoStart(bool AExpand);

    // Set by the owner only.
    TNotify FOnFontChange;
    TNotify FOnParaChange;

protected:
    bool Call(const char *AName, const TOOValue::TArray &AArgs = {});
    // A call that gives nothing back.
    void Do(const char *AName, const TOOValue::TArray &AArgs = {});

    IOfficeBridge &FBridge;
    TOOValue FDocument;
    TOpenCT FCursorType = octOther;
    std::unique_ptr<TOOCharProperties> FFont;
    std::unique_ptr<TOOParaProperties> FPara;
    TOOValue FCursorObj;
};

// Text, collapse and end of a text or shape cursor.
class TOOTextCursorBase : public TOOBaseCursor
{
public:
    using TOOBaseCursor::TOOBaseCursor;
    void GotoEnd(bool AExpand) override;
    QString Text();
    void SetText(const QString &AValue);
    void CollapseToStart();
    void CollapseToEnd();
    bool IsCollapsed();

    // Set by the owner only.
    TNotify FOnTextChange;

protected:
    // To be called after an edit has gone through. Without a handler it does nothing.
    void TextChanged()
    {
        if (FOnTextChange)
            FOnTextChange(this);
    }
};

class TOOTextCursor : public TOOTextCursorBase
{
public:
    explicit TOOTextCursor(IOfficeBridge &ABridge);
    TOpenBT BreakType();
    void SetBreakType(TOpenBT AValue);
    void InsertDateTime(bool AIsFixed, bool AIsDate, int AFormat, int AAdjust);
    void InsertPageNumber();
    void InsertPageCount();

protected:
    void InsertField(const TOOValue &AField);
    void DoSyncFrom(TOOBaseCursor &ACursor);
};

// Needed ahead of its definition because the model and view cursors each take the other in
// SyncFrom.
class TOOViewCursor;

class TOOModelCursor : public TOOTextCursor
{
public:
    using TOOTextCursor::TOOTextCursor;
// The method name itself becomes the name of the office call, so GotoNextWord(true) invokes
// "GotoNextWord" with true. Renaming such a method changes the call that is sent.
#define TLX_OO_MODEL_NAV(Name) bool Name(bool AExpand) { return Call(#Name, {AExpand}); }
#define TLX_OO_MODEL_TEST(Name) bool Name() { return Call(#Name); }
    TLX_OO_MODEL_NAV(GotoNextWord) TLX_OO_MODEL_NAV(GotoPreviousWord) TLX_OO_MODEL_NAV(GotoStartOfWord)
    TLX_OO_MODEL_NAV(GotoEndOfWord) TLX_OO_MODEL_TEST(IsStartOfWord) TLX_OO_MODEL_TEST(IsEndOfWord)
    TLX_OO_MODEL_NAV(GotoNextSentence) TLX_OO_MODEL_NAV(GotoPreviousSentence)
    TLX_OO_MODEL_NAV(GotoStartOfSentence) TLX_OO_MODEL_NAV(GotoEndOfSentence)
    TLX_OO_MODEL_TEST(IsStartOfSentence) TLX_OO_MODEL_TEST(IsEndOfSentence)
    TLX_OO_MODEL_NAV(GotoNextParagraph) TLX_OO_MODEL_NAV(GotoPreviousParagraph)
    TLX_OO_MODEL_NAV(GotoStartOfParagraph) TLX_OO_MODEL_NAV(GotoEndOfParagraph)
    TLX_OO_MODEL_TEST(IsStartOfParagraph) TLX_OO_MODEL_TEST(IsEndOfParagraph)
    void SyncFrom(TOOViewCursor &ACursor);

private:
    TOpenWH FWriterHFType = owhNone;
};

class TOOViewCursor : public TOOTextCursor
{
public:
    using TOOTextCursor::TOOTextCursor;
    bool JumpToPage(int APageNumber) { return Call("JumpToPage", {APageNumber}); }
    // The macro fits these jumps as well, since they take no argument and answer with a bool. They
    // cannot extend a selection.
    TLX_OO_MODEL_TEST(JumpToFirstPage) TLX_OO_MODEL_TEST(JumpToLastPage) TLX_OO_MODEL_TEST(JumpToNextPage)
    TLX_OO_MODEL_TEST(JumpToPreviousPage) TLX_OO_MODEL_TEST(JumpToStartOfPage) TLX_OO_MODEL_TEST(JumpToEndOfPage)
    void GotoStartOfLine(bool AExpand) { Do("GotoStartOfLine", {AExpand}); }
    // Goes through Do because the office call returns nothing, so the caller gets no sign of
    // whether the cursor moved.
    void GotoEndOfLine(bool AExpand) { Do("GotoEndOfLine", {AExpand}); }
    TLX_OO_MODEL_TEST(IsAtStartOfLine) TLX_OO_MODEL_TEST(IsAtEndOfLine)
#undef TLX_OO_MODEL_NAV
#undef TLX_OO_MODEL_TEST
    int PageNumber();
    QString PageStyleName();
    void SetPageStyleName(const QString &AValue);
    void SyncFrom(TOOModelCursor &ACursor);
};

// Has text and formatting but no fields, breaks or syncing. Its type stays octOther, which
// DoSyncFrom refuses.
class TOOShapeCursor : public TOOTextCursorBase
{
public:
    using TOOTextCursorBase::TOOTextCursorBase;
};

} // namespace tlx
