/*
 * Reads and changes page styles, edits the headers and footers of spreadsheet pages, and sets up
 * and starts printing. A style collection finds a style by index or name and points its one style
 * object at it. GetModelCursor then opens a cursor on one part of a header or footer; each edit
 * made through that cursor calls back into the style, which writes the whole content to the office
 * again. Printer settings are handled apart from this, as a list of named options that is fetched,
 * changed and handed back.
 */
#include "reports/open_office_page_styles.h"

#include "reports/open_office.h"

namespace tlx {

// The rows come from the same table macros that name the properties, so the table is the place to
// add one.
TLX_OO_DEFINE_ROWS(TOOPageStyle, TLX_OO_PAGE_STYLE_TABLE)
TLX_OO_DEFINE_ROWS(TOOCalcPageStyle, TLX_OO_CALC_PAGE_STYLE_TABLE)

// --- TOOPageStyle --------------------------------------------------------------

TOOPageStyle::TOOPageStyle(IOfficeBridge &ABridge)
    : TOOPropertyObject(ABridge),
      FBorder(std::make_unique<TOOHeaderBorderDistance>(ABridge)),
      FMargin(std::make_unique<TOOMargin>(ABridge))
{
}

TOOPageStyle::~TOOPageStyle()
{
    FMargin.reset();
    FBorder.reset();
}

void TOOPageStyle::ClearObjects()
{
    TOOPropertyObject::ClearObjects();
    FDocument = TOOValue();
    FBorder->ClearObjects();
    FMargin->ClearObjects();
}

// Leaves the margin and border objects alone; Margin and Border aim them at the current style when
// they are asked for.
void TOOPageStyle::PointStyle(const TOOValue &ADocument, const TOOValue &AStyleObj)
{
    FDocument = ADocument;
    FObj = AStyleObj;
}

QString TOOPageStyle::Name() { return FBridge.Invoke(FObj, QStringLiteral("GetName")).ToString(); }

void TOOPageStyle::SetName(const QString &AValue)
{
    // Built-in styles are turned away here, before the office is asked to rename anything.
    if (!IsUserDefined())
        throw Exception(QStringLiteral("Specified page style is the default style."));
    FBridge.Invoke(FObj, QStringLiteral("SetName"), {AValue});
}

bool TOOPageStyle::IsUserDefined() { return FBridge.Invoke(FObj, QStringLiteral("IsUserDefined")).ToBool(); }

bool TOOPageStyle::IsInUse() { return FBridge.Invoke(FObj, QStringLiteral("IsInUse")).ToBool(); }

TOOMargin &TOOPageStyle::Margin()
{
    FMargin->Point(FObj);
    return *FMargin;
}

TOOHeaderBorderDistance &TOOPageStyle::Border()
{
    FBorder->Point(FObj);
    return *FBorder;
}

bool TOOPageStyle::Landscape() { return FBridge.Get(FObj, QStringLiteral("IsLandscape")).ToBool(); }

void TOOPageStyle::SetLandscape(bool AValue)
{
    // Without this return, setting the same orientation twice would swap the sides back while the
    // flag stayed as it was.
    if (Landscape() == AValue)
        return;
    // The flag alone does not turn the page, so the sides are swapped with it: 21000 by 29700
    // becomes 29700 by 21000. Both are read before either is written, or the second would receive
    // the value just set.
    const TOOValue w = FBridge.Get(FObj, QStringLiteral("Width"));
    const TOOValue h = FBridge.Get(FObj, QStringLiteral("Height"));
    FBridge.Set(FObj, QStringLiteral("Width"), h);
    FBridge.Set(FObj, QStringLiteral("Height"), w);
    FBridge.Set(FObj, QStringLiteral("IsLandscape"), AValue);
}

// --- TOOCalcPageStyle ------------------------------------------------------------

TOOCalcPageStyle::TOOCalcPageStyle(IOfficeBridge &ABridge)
    : TOOPageStyle(ABridge), FModelCursor(std::make_unique<TOOModelCursor>(ABridge))
{
    // One handler serves text, font and paragraph changes, because each of them alters the content
    // object and calls for the same write back.
    const auto store = [this](TOOBaseCursor *) { StoreHeaderFooterContent(); };
    FModelCursor->FOnTextChange = store;
    FModelCursor->FOnFontChange = store;
    FModelCursor->FOnParaChange = store;
}

TOOCalcPageStyle::~TOOCalcPageStyle() = default;

void TOOCalcPageStyle::ClearObjects()
{
    TOOPageStyle::ClearObjects();
    FOldCursorType = ochNone;
    FOldContent = TOOValue();
    FModelCursor->ClearObjects();
}

// The open content belongs to the former style and is dropped before the new one is set. Otherwise
// the next GetModelCursor would write the old header into the new style. This also means that a
// reference to the cursor is unusable until GetModelCursor is called again.
void TOOCalcPageStyle::PointStyle(const TOOValue &ADocument, const TOOValue &AStyleObj)
{
    FOldCursorType = ochNone;
    FOldContent = TOOValue();
    FModelCursor->ClearObjects();
    TOOPageStyle::PointStyle(ADocument, AStyleObj);
}

namespace {
QString ContentName(TOpenCH AType)
{
    static const char *const names[] = {"LeftPageHeaderContent", "RightPageHeaderContent", "LeftPageFooterContent",
                                        "RightPageFooterContent"};
    // Content types run in threes: 1 to 3 are the left page's header, 4 to 6 the right page's
    // header, and so on up to 12. Type 5 gives (5 - 1) / 3 = 1, RightPageHeaderContent. Reordering
    // TOpenCH would break this and FieldGetter.
    return QLatin1String(names[(int(AType) - 1) / 3]);
}

QString FieldGetter(TOpenCH AType)
{
    static const char *const getters[] = {"GetLeftText", "GetCenterText", "GetRightText"};
    // The remainder picks the part within a group of three: type 5 gives (5 - 1) % 3 = 1,
    // GetCenterText. ochNone has no part and must not be passed.
    return QLatin1String(getters[(int(AType) - 1) % 3]);
}
} // namespace

TOOModelCursor &TOOCalcPageStyle::GetModelCursor(TOpenCH ACursorType)
{
    if (ACursorType == ochNone)
        throw Exception(QStringLiteral("Cursor type \"ohfNone\" only for internal use."));
    // Asking for the part that is already open keeps the cursor where it stands, so a caller may
    // fetch it again between edits.
    if (ACursorType != FOldCursorType) {
        // Lets go of the cursor into the old content before that content is replaced.
        FModelCursor->Point(TOOValue(), TOOValue());
        // The content is written back before the next is read. Going from type 1 to type 2 stays
        // within LeftPageHeaderContent, and reading first would lose edits not yet stored. Right
        // after PointStyle there is no content and the step is skipped.
        if (FOldContent.IsObject())
            FBridge.Invoke(FObj, QStringLiteral("SetPropertyValue"), {ContentName(FOldCursorType), FOldContent});
        FOldContent = FBridge.Get(FObj, ContentName(ACursorType));
        const TOOValue field = FBridge.Invoke(FOldContent, FieldGetter(ACursorType));
        FModelCursor->Point(TOOValue(), FBridge.Invoke(field, QStringLiteral("CreateTextCursor")));
        FOldCursorType = ACursorType;
    }
    // The cursor was pointed with an empty document, so it gets the real one here; date and page
    // fields are created by it.
    FModelCursor->SetDocument(FDocument);
    return *FModelCursor;
}

// The office hands out header and footer content as a copy, so an edit shows in the style only
// after the content is set again. All three parts go back together, not just the edited one.
void TOOCalcPageStyle::StoreHeaderFooterContent()
{
    if (FOldContent.IsObject() && FOldCursorType != ochNone)
        FBridge.Invoke(FObj, QStringLiteral("SetPropertyValue"), {ContentName(FOldCursorType), FOldContent});
}

// --- page style collections ----------------------------------------------------

TOOValue TOOPageStyles::Family()
{
    // Looked up from the document on each call, so nothing cached can go stale. The delete methods
    // keep the result in a local to use one collection throughout.
    const TOOValue families = FBridge.Get(FDocument, QStringLiteral("StyleFamilies"));
    return FBridge.Invoke(families, QStringLiteral("GetByName"), {"PageStyles"});
}

int TOOPageStyles::Count() { return int(FBridge.Get(Family(), QStringLiteral("Count")).ToInt()); }

void TOOPageStyles::Append(const QString &AStyleName)
{
    if (AStyleName.isEmpty())
        throw Exception(QStringLiteral("Cannot append new page style with empty name."));
    // The style is created by the document it will belong to, and it is named before it is
    // inserted under that name.
    const TOOValue style =
        FBridge.Invoke(FDocument, QStringLiteral("CreateInstance"), {"com.sun.star.style.PageStyle"});
    FBridge.Invoke(style, QStringLiteral("SetName"), {AStyleName});
    FBridge.Invoke(Family(), QStringLiteral("InsertByName"), {AStyleName, style});
}

void TOOPageStyles::DeleteByName(const QString &AStyleName)
{
    const TOOValue family = Family();
    // Tested first so that the caller gets this message and not an error from the office about an
    // unknown name.
    if (!FBridge.Invoke(family, QStringLiteral("HasByName"), {AStyleName}).ToBool())
        throw Exception(QStringLiteral("Page style with specified name not exist."));
    const TOOValue style = FBridge.Invoke(family, QStringLiteral("GetByName"), {AStyleName});
    if (!FBridge.Invoke(style, QStringLiteral("IsUserDefined")).ToBool())
        throw Exception(QStringLiteral("Specified page style is the default style."));
    FBridge.Invoke(family, QStringLiteral("RemoveByName"), {AStyleName});
}

void TOOPageStyles::DeleteByIndex(int AIndex)
{
    const TOOValue family = Family();
    // Valid indexes run from 0 to Count - 1: with two styles, 2 is refused, and with none every
    // index is.
    if (AIndex < 0 || AIndex >= FBridge.Get(family, QStringLiteral("Count")).ToInt())
        throw Exception(QStringLiteral("Page style index out of bounds."));
    const TOOValue style = FBridge.Invoke(family, QStringLiteral("GetByIndex"), {AIndex});
    if (!FBridge.Invoke(style, QStringLiteral("IsUserDefined")).ToBool())
        throw Exception(QStringLiteral("Specified page style is the default style."));
    FBridge.Invoke(family, QStringLiteral("RemoveByIndex"), {AIndex});
}

TOOCalcPageStyles::TOOCalcPageStyles(IOfficeBridge &ABridge)
    : TOOPageStyles(ABridge), FStyle(std::make_unique<TOOCalcPageStyle>(ABridge))
{
}

TOOCalcPageStyles::~TOOCalcPageStyles() = default;

void TOOCalcPageStyles::ClearObjects()
{
    TOOPageStyles::ClearObjects();
    FStyle->ClearObjects();
}

TOOCalcPageStyle &TOOCalcPageStyles::GetPageStyle(int AIndex)
{
    // Each lookup points the one style object anew, even at the same style, and so closes the
    // header or footer part that was open.
    FStyle->PointStyle(FDocument, FBridge.Invoke(Family(), QStringLiteral("GetByIndex"), {AIndex}));
    return *FStyle;
}

TOOCalcPageStyle &TOOCalcPageStyles::GetPageStyleByName(const QString &AStyleName)
{
    // Returns the same object as GetPageStyle, so a style fetched by index changes its target
    // here.
    FStyle->PointStyle(FDocument, FBridge.Invoke(Family(), QStringLiteral("GetByName"), {AStyleName}));
    return *FStyle;
}

// --- TOOPrinter ----------------------------------------------------------------

QString TOOPrinter::FileNameToURLText(const QString &APath) { return FileNameToURL(APath); }

// Searches the option list for the first match, ignoring case. An option the printer does not list
// gives an empty value and no error.
TOOValue TOOPrinter::Option(const QString &AName)
{
    const TOOValue options = FBridge.Invoke(FDocument, QStringLiteral("GetPrinter"));
    for (const TOOValue &p : options.ToArray())
        if (FBridge.Get(p, QStringLiteral("Name")).ToString().toLower() == AName.toLower())
            return FBridge.Get(p, QStringLiteral("Value"));
    return TOOValue();
}

// Changing an entry does not reach the document until the list is handed back through SetPrinter.
// An unknown name changes no entry.
void TOOPrinter::SetOption(const QString &AName, const TOOValue &AValue)
{
    const TOOValue options = FBridge.Invoke(FDocument, QStringLiteral("GetPrinter"));
    for (const TOOValue &p : options.ToArray())
        if (FBridge.Get(p, QStringLiteral("Name")).ToString().toLower() == AName.toLower()) {
            FBridge.Set(p, QStringLiteral("Value"), AValue);
            break;
        }
    FBridge.Invoke(FDocument, QStringLiteral("SetPrinter"), {options});
}

QString TOOPrinter::Name() { return Option(QStringLiteral("Name")).ToString(); }
void TOOPrinter::SetName(const QString &AValue) { SetOption(QStringLiteral("Name"), AValue); }

TOpenPF TOOPrinter::PaperFormat()
{
    return TOpenPF(OOFromOffice(ocEnum, Option(QStringLiteral("PaperFormat")), TOOEnumTraits<TOpenPF>::Count,
                                TOOEnumTraits<TOpenPF>::TypeName)
                       .ToInt());
}
void TOOPrinter::SetPaperFormat(TOpenPF AValue) { SetOption(QStringLiteral("PaperFormat"), int(AValue)); }

TOpenPO TOOPrinter::PaperOrientation()
{
    return TOpenPO(OOFromOffice(ocEnum, Option(QStringLiteral("PaperOrientation")), TOOEnumTraits<TOpenPO>::Count,
                                TOOEnumTraits<TOpenPO>::TypeName)
                       .ToInt());
}
void TOOPrinter::SetPaperOrientation(TOpenPO AValue) { SetOption(QStringLiteral("PaperOrientation"), int(AValue)); }

bool TOOPrinter::IsBusy() { return Option(QStringLiteral("IsBusy")).ToBool(); }

TOpenSize TOOPrinter::PaperSize()
{
    // The size comes as an office struct and is read field by field into a TOpenSize.
    const TOOValue size = Option(QStringLiteral("PaperSize"));
    return TOpenSize::FromValue(OOReadStructValue(FBridge, size, TOpenSize::Fields()));
}

// Does not use SetOption, because the value is a struct: the present one is fetched and its two
// fields are changed, so no new struct has to be built. If the printer lists no paper size,
// nothing is sent.
void TOOPrinter::SetPaperSize(const TOpenSize &AValue)
{
    const TOOValue options = FBridge.Invoke(FDocument, QStringLiteral("GetPrinter"));
    for (const TOOValue &p : options.ToArray())
        if (FBridge.Get(p, QStringLiteral("Name")).ToString() == QLatin1String("PaperSize")) {
            const TOOValue size = FBridge.Get(p, QStringLiteral("Value"));
            FBridge.Set(size, QStringLiteral("Width"), AValue.Width);
            FBridge.Set(size, QStringLiteral("Height"), AValue.Height);
            // The struct is a copy: the option takes it back.
            FBridge.Set(p, QStringLiteral("Value"), size);
            FBridge.Invoke(FDocument, QStringLiteral("SetPrinter"), {options});
            return;
        }
}

void TOOPrinter::SetCopyCount(int AValue)
{
    // Checked when set, so that Print can pass the number on as it is; 1 is the lowest value
    // accepted.
    if (AValue < 1)
        throw ERangeError(QStringLiteral("CopyCount property must be greater then 0."));
    FCopyCount = AValue;
}

// Stored settings count only if their flag is in AOptions. With optPages alone, a copy count set
// earlier is not sent and the office uses its own default.
void TOOPrinter::Print(TOpenPT AOptions)
{
    // The service manager is needed to build the property structs that the print call expects.
    const TOOValue sm = FBridge.CreateObject(QStringLiteral("com.sun.star.ServiceManager"));
    TOOValue::TArray props;
    if (AOptions.Contains(optCopyCount))
        props << MakePropertyValue(FBridge, sm, QStringLiteral("CopyCount"), FCopyCount);
    if (AOptions.Contains(optFileName))
        props << MakePropertyValue(FBridge, sm, QStringLiteral("FileName"), FFileName);
    if (AOptions.Contains(optCollate))
        props << MakePropertyValue(FBridge, sm, QStringLiteral("Collate"), FCollate);
    if (AOptions.Contains(optPages))
        props << MakePropertyValue(FBridge, sm, QStringLiteral("Pages"), FPages);
    // The list is wrapped in a value so that it arrives as one array argument and not as several
    // arguments. With no flags set, an empty array is passed.
    FBridge.Invoke(FDocument, QStringLiteral("Print"), {TOOValue(props)});
}

} // namespace tlx
