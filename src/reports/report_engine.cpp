/*
 * Turns a JSON template and bound datasets into recorded sheets, and those into a PDF. Loading
 * builds a tree of pages, bands and nested objects, which callers may then search, clone or
 * extend. PrepareReport walks the visible pages through TPreparation, which flows the bands down a
 * sheet, fills field references from the current row of each dataset and records the drawing of
 * each sheet in a QPicture. RenderToPdf replays such recordings, so preparation has to come first.
 * Lengths are in units of 1/96 inch and y grows downwards. Loading and preparation report faults
 * by EReportError, PDF output by its return value.
 */
#include "reports/report_engine.h"

#include <QFile>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScopeGuard>

#include <map>

namespace tlx {

// Red sits in the lowest byte, as in a Windows COLORREF: 0x00FF8000 gives red 0, green 128 and
// blue 255. The top byte is ignored.
QColor ReportColor(quint32 AColor)
{
    return QColor(int(AColor & 0xFF), int((AColor >> 8) & 0xFF), int((AColor >> 16) & 0xFF));
}

// Copies how the object looks but not its place in the tree: Name, FBand, FParent and FChildren
// stay as they were, which lets CloneObject give the copy its own. A new drawing property needs a
// line here, or clones will lose it.
void TReportObject::AssignProperties(const TReportObject &ASource)
{
    Kind = ASource.Kind;
    Box = ASource.Box;
    Visible = ASource.Visible;
    FillColor = ASource.FillColor;
    FrameColor = ASource.FrameColor;
    FrameWidth = ASource.FrameWidth;
    Text = ASource.Text;
    AllowExpressions = ASource.AllowExpressions;
    Font = ASource.Font;
    FontColor = ASource.FontColor;
    HAlign = ASource.HAlign;
    VAlign = ASource.VAlign;
    WordWrap = ASource.WordWrap;
    Picture = ASource.Picture;
    PictureField = ASource.PictureField;
}

// ---- Template reading --------------------------------------------------------

namespace {

// Reads one JSON object and names the place of a fault.
class TJsonReader
{
public:
    TJsonReader(const QString &AFileName, const QString &APath, const QJsonObject &AObject)
        : FFileName(AFileName), FPath(APath), FObject(AObject)
    {
    }

    // An empty key puts the blame on the object itself. Callers rely on this not returning: Choice
    // goes on to use its iterator after the call. The three texts go into one arg() call, so a
    // "%2" inside a file name is not taken for a placeholder.
    [[noreturn]] void Fail(const QString &AKey, const QString &AWhat) const
    {
        throw EReportError(
            QStringLiteral("Report template \"%1\": %2: %3").arg(FFileName, AKey.isEmpty() ? FPath : Path(AKey), AWhat));
    }
    QString Path(const QString &AKey) const { return FPath.isEmpty() ? AKey : FPath + u'.' + AKey; }

    QString String(const QString &AKey, bool ARequired = false, const QString &ADefault = {}) const
    {
        const QJsonValue v = FObject.value(AKey);
        // Undefined means the key is absent. A JSON null is a value, so it goes on to the type
        // check and fails there.
        if (v.isUndefined()) {
            if (ARequired)
                Fail(AKey, QStringLiteral("missing"));
            return ADefault;
        }
        if (!v.isString())
            Fail(AKey, QStringLiteral("a text is expected"));
        return v.toString();
    }
    qreal Number(const QString &AKey, bool ARequired, qreal ADefault = 0) const
    {
        const QJsonValue v = FObject.value(AKey);
        if (v.isUndefined()) {
            if (ARequired)
                Fail(AKey, QStringLiteral("missing"));
            return ADefault;
        }
        if (!v.isDouble())
            Fail(AKey, QStringLiteral("a number is expected"));
        return v.toDouble();
    }
    qreal Length(const QString &AKey, bool ARequired, qreal ADefault = 0) const
    {
        const qreal n = Number(AKey, ARequired, ADefault);
        if (n < 0)
            Fail(AKey, QStringLiteral("a length is not negative"));
        return n;
    }
    bool Bool(const QString &AKey, bool ADefault) const
    {
        const QJsonValue v = FObject.value(AKey);
        if (v.isUndefined())
            return ADefault;
        if (!v.isBool())
            Fail(AKey, QStringLiteral("true or false is expected"));
        return v.toBool();
    }
    // Unless the caller passes a default, an absent key gives an invalid QColor, which the drawing
    // code takes as no fill or no frame.
    QColor Color(const QString &AKey, const QColor &ADefault = {}) const
    {
        const QJsonValue v = FObject.value(AKey);
        if (v.isUndefined())
            return ADefault;
        // QColor would also take colour names and other digit counts, so the pattern holds the
        // template to six digits: "#FF8000" is red 255, green 128, blue 0.
        static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (!v.isString() || !rgb.match(v.toString()).hasMatch())
            Fail(AKey, QStringLiteral("a colour \"#rrggbb\" is expected"));
        return QColor(v.toString());
    }
    QJsonArray Array(const QString &AKey) const
    {
        const QJsonValue v = FObject.value(AKey);
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            Fail(AKey, QStringLiteral("a list is expected"));
        return v.toArray();
    }
    TJsonReader Object(const QString &AKey) const
    {
        const QJsonValue v = FObject.value(AKey);
        // An absent key gives a reader over an empty object, whose optional keys then take their
        // defaults. The reader carries the longer path, so a fault further down is reported with
        // its full place.
        if (!v.isUndefined() && !v.isObject())
            Fail(AKey, QStringLiteral("an object is expected"));
        return TJsonReader(FFileName, Path(AKey), v.toObject());
    }
    TJsonReader Item(const QString &AKey, const QJsonArray &AArray, int AIndex) const
    {
        // The index becomes part of the path, as in pages[0].bands[2].
        const QString path = Path(AKey) + QStringLiteral("[%1]").arg(AIndex);
        if (!AArray.at(AIndex).isObject())
            throw EReportError(
                QStringLiteral("Report template \"%1\": %2: an object is expected").arg(FFileName, path));
        return TJsonReader(FFileName, path, AArray.at(AIndex).toObject());
    }
    bool Has(const QString &AKey) const { return FObject.contains(AKey); }
    template <typename T>
    T Choice(const QString &AKey, const std::map<QString, T> &AChoices, T ADefault, bool ARequired = false) const
    {
        // An optional key that is absent ends here; a required one goes on to String(), which
        // reports it as missing.
        if (!Has(AKey) && !ARequired)
            return ADefault;
        const QString s = String(AKey, ARequired);
        const auto it = AChoices.find(s);
        if (it == AChoices.end()) {
            QStringList names;
            for (const auto &[name, value] : AChoices)
                names << name;
            Fail(AKey, QStringLiteral("one of %1 is expected").arg(names.join(QStringLiteral(", "))));
        }
        return it->second;
    }

private:
    QString FFileName;
    QString FPath;
    QJsonObject FObject;
};

const std::map<QString, TReportObjectKind> ObjectKinds{{QStringLiteral("rect"), TReportObjectKind::Rect},
                                                       {QStringLiteral("memo"), TReportObjectKind::Memo},
                                                       {QStringLiteral("picture"), TReportObjectKind::Picture},
                                                       {QStringLiteral("line"), TReportObjectKind::Line}};
const std::map<QString, TReportBandKind> BandKinds{{QStringLiteral("pageHeader"), TReportBandKind::PageHeader},
                                                   {QStringLiteral("pageFooter"), TReportBandKind::PageFooter},
                                                   {QStringLiteral("static"), TReportBandKind::Static},
                                                   {QStringLiteral("header"), TReportBandKind::Header},
                                                   {QStringLiteral("masterData"), TReportBandKind::MasterData}};
const std::map<QString, Qt::Alignment> HAligns{{QStringLiteral("left"), Qt::AlignLeft},
                                               {QStringLiteral("center"), Qt::AlignHCenter},
                                               {QStringLiteral("right"), Qt::AlignRight}};
const std::map<QString, Qt::Alignment> VAligns{{QStringLiteral("top"), Qt::AlignTop},
                                               {QStringLiteral("center"), Qt::AlignVCenter},
                                               {QStringLiteral("bottom"), Qt::AlignBottom}};

// "[Dataset."Field"]" in a memo's text.
const QRegularExpression &FieldReference()
{
    // Group 1 is the dataset, in ASCII letters, digits and underscores; group 2 is the field,
    // which may hold spaces but no quote or closing bracket. [Goods."Unit price"] matches, while
    // [Goods.Price] without the quotes stays plain text.
    static const QRegularExpression re(QStringLiteral("\\[([A-Za-z0-9_]+)\\.\"([^\"\\]]+)\"\\]"));
    return re;
}

} // namespace

TReport::TReport() = default;
TReport::~TReport() = default;

// Bound datasets are kept, so another template can be loaded without binding them again.
void TReport::Clear()
{
    FPages.clear();
    FPrepared.clear();
    FFileName.clear();
}

void TReport::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("Report template \"%1\": %2").arg(AFileName, f.errorString()));
    LoadFromJson(f.readAll(), AFileName);
}

void TReport::LoadFromJson(const QByteArray &AJson, const QString &AFileName)
{
    // Clearing comes first, so a load that fails leaves an empty report and not the former
    // template.
    Clear();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(AJson, &error);
    if (error.error != QJsonParseError::NoError)
        throw EReportError(QStringLiteral("Report template \"%1\": not JSON at offset %2: %3")
                               .arg(AFileName)
                               .arg(error.offset)
                               .arg(error.errorString()));
    if (!doc.isObject())
        throw EReportError(QStringLiteral("Report template \"%1\": an object is expected").arg(AFileName));

    // Pages gather here and are handed to FPages after the last one has been read, so a fault
    // halfway leaves no partial template behind.
    std::vector<std::unique_ptr<TReportPage>> pages;
    QStringList names;
    // One list serves pages, bands and objects at any depth, and ignores case: a page "Main" and a
    // memo "main" cannot stand in one template.
    auto takeName = [&names](const TJsonReader &r) {
        const QString name = r.String(QStringLiteral("name"), true);
        if (name.isEmpty())
            r.Fail(QStringLiteral("name"), QStringLiteral("empty"));
        if (names.contains(name, Qt::CaseInsensitive))
            r.Fail(QStringLiteral("name"), QStringLiteral("\"%1\" is used twice").arg(name));
        names << name;
        return name;
    };
    // A std::function, because the lambda calls itself for the children and needs a declared name
    // to do so. ABand is passed down unchanged, so a nested object knows its band as well as its
    // parent.
    std::function<std::unique_ptr<TReportObject>(const TJsonReader &, TReportBand *, TReportObject *)> readObject;
    readObject = [&](const TJsonReader &r, TReportBand *ABand, TReportObject *AParent) {
        auto o = std::make_unique<TReportObject>(r.Choice(QStringLiteral("type"), ObjectKinds,
                                                          TReportObjectKind::Rect, true),
                                                 takeName(r));
        o->FBand = ABand;
        o->FParent = AParent;
        o->Box = QRectF(r.Number(QStringLiteral("left"), true), r.Number(QStringLiteral("top"), true),
                        r.Length(QStringLiteral("width"), true), r.Length(QStringLiteral("height"), true));
        o->Visible = r.Bool(QStringLiteral("visible"), true);
        o->FillColor = r.Color(QStringLiteral("fill"));
        // Without a frame object the defaults of the class stay. With one, even an empty one, the
        // frame is black and 1 unit wide unless it says otherwise.
        if (r.Has(QStringLiteral("frame"))) {
            const TJsonReader frame = r.Object(QStringLiteral("frame"));
            o->FrameColor = frame.Color(QStringLiteral("color"), Qt::black);
            o->FrameWidth = frame.Length(QStringLiteral("width"), false, 1);
        }
        o->Text = r.String(QStringLiteral("text"));
        o->AllowExpressions = r.Bool(QStringLiteral("allowExpressions"), true);
        if (r.Has(QStringLiteral("font"))) {
            const TJsonReader font = r.Object(QStringLiteral("font"));
            o->Font.Family = font.String(QStringLiteral("family"), false, o->Font.Family);
            o->Font.Size = font.Number(QStringLiteral("size"), false, o->Font.Size);
            if (o->Font.Size <= 0)
                font.Fail(QStringLiteral("size"), QStringLiteral("a size above 0 is expected"));
            o->Font.Bold = font.Bool(QStringLiteral("bold"), false);
            o->Font.Italic = font.Bool(QStringLiteral("italic"), false);
        }
        o->FontColor = r.Color(QStringLiteral("fontColor"), Qt::black);
        o->HAlign = r.Choice(QStringLiteral("hAlign"), HAligns, Qt::Alignment(Qt::AlignLeft));
        o->VAlign = r.Choice(QStringLiteral("vAlign"), VAligns, Qt::Alignment(Qt::AlignTop));
        o->WordWrap = r.Bool(QStringLiteral("wordWrap"), true);
        const QString picture = r.String(QStringLiteral("picture"));
        if (!picture.isEmpty()) {
            // With the abort flag, a character outside the base64 alphabet makes the decoder
            // return nothing instead of skipping it, so damaged text shows up as an empty array.
            const QByteArray bytes = QByteArray::fromBase64(picture.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (bytes.isEmpty() || !o->Picture.loadFromData(bytes, "PNG"))
                r.Fail(QStringLiteral("picture"), QStringLiteral("a PNG picture in base64 is expected"));
        }
        o->PictureField = r.String(QStringLiteral("field"));
        // Exactly one dot is required, because drawPicture splits the text there: "Goods.Photo" is
        // field Photo of dataset Goods. Whether the two exist is found out in preparation, when
        // the field is read.
        if (!o->PictureField.isEmpty() && o->PictureField.count(u'.') != 1)
            r.Fail(QStringLiteral("field"), QStringLiteral("\"Dataset.Field\" is expected"));
        const QJsonArray children = r.Array(QStringLiteral("children"));
        // o.get() stays good after o is moved to its owner, as moving a unique_ptr leaves the
        // object where it is. The same holds for the band and page pointers stored below.
        for (int i = 0; i < children.size(); ++i)
            o->FChildren.push_back(readObject(r.Item(QStringLiteral("children"), children, i), ABand, o.get()));
        return o;
    };

    const TJsonReader root(AFileName, QString(), doc.object());
    const QJsonArray jpages = root.Array(QStringLiteral("pages"));
    if (jpages.isEmpty())
        root.Fail(QStringLiteral("pages"), QStringLiteral("no page"));
    for (int p = 0; p < jpages.size(); ++p) {
        const TJsonReader rp = root.Item(QStringLiteral("pages"), jpages, p);
        auto page = std::make_unique<TReportPage>();
        page->Name = takeName(rp);
        page->Size = QSizeF(rp.Length(QStringLiteral("width"), false, page->Size.width()),
                            rp.Length(QStringLiteral("height"), false, page->Size.height()));
        if (rp.Has(QStringLiteral("margins"))) {
            const TJsonReader m = rp.Object(QStringLiteral("margins"));
            page->Margins = QMarginsF(m.Length(QStringLiteral("left"), false, 0), m.Length(QStringLiteral("top"), false, 0),
                                      m.Length(QStringLiteral("right"), false, 0),
                                      m.Length(QStringLiteral("bottom"), false, 0));
        }
        // Equality fails as well: a page 100 wide with side margins of 50 and 50 has nothing left
        // to print on. Band heights play no part in this test.
        if (page->Size.width() <= page->Margins.left() + page->Margins.right()
            || page->Size.height() <= page->Margins.top() + page->Margins.bottom())
            rp.Fail(QString(), QStringLiteral("the margins leave no room"));
        page->Visible = rp.Bool(QStringLiteral("visible"), true);
        page->Dataset = rp.String(QStringLiteral("dataset"));
        const QJsonArray jbands = rp.Array(QStringLiteral("bands"));
        for (int b = 0; b < jbands.size(); ++b) {
            const TJsonReader rb = rp.Item(QStringLiteral("bands"), jbands, b);
            auto band = std::make_unique<TReportBand>();
            band->FPage = page.get();
            band->Kind = rb.Choice(QStringLiteral("type"), BandKinds, TReportBandKind::Static, true);
            band->Name = takeName(rb);
            band->Height = rb.Length(QStringLiteral("height"), true);
            band->Dataset = rb.String(QStringLiteral("dataset"));
            // Master data prints once per record and so must name a dataset. That the dataset is
            // bound is checked in preparation, so templates can be loaded before binding.
            if (band->Kind == TReportBandKind::MasterData && band->Dataset.isEmpty())
                rb.Fail(QStringLiteral("dataset"), QStringLiteral("missing"));
            const QJsonArray jobjects = rb.Array(QStringLiteral("objects"));
            for (int o = 0; o < jobjects.size(); ++o)
                band->FObjects.push_back(readObject(rb.Item(QStringLiteral("objects"), jobjects, o), band.get(), nullptr));
            page->FBands.push_back(std::move(band));
        }
        pages.push_back(std::move(page));
    }
    FPages = std::move(pages);
    FFileName = AFileName;
}

// ---- Finding and changing ------------------------------------------------------

TReportPage *TReport::FindPage(const QString &AName) const
{
    for (const auto &page : FPages)
        if (page->Name.compare(AName, Qt::CaseInsensitive) == 0)
            return page.get();
    return nullptr;
}

namespace {
// Searches depth first: an object, then everything nested in it, then its next sibling.
TReportObject *findIn(const std::vector<std::unique_ptr<TReportObject>> &AObjects, const QString &AName)
{
    for (const auto &o : AObjects) {
        if (o->Name.compare(AName, Qt::CaseInsensitive) == 0)
            return o.get();
        if (TReportObject *child = findIn(o->Children(), AName))
            return child;
    }
    return nullptr;
}
} // namespace

TReportObject *TReport::FindObject(const QString &AName) const
{
    for (const auto &page : FPages)
        for (const auto &band : page->Bands())
            if (TReportObject *o = findIn(band->Objects(), AName))
                return o;
    return nullptr;
}

// For callers that cannot go on without the object: where FindObject returns null, this raises
// EReportError.
TReportObject &TReport::ObjectByName(const QString &AName) const
{
    TReportObject *o = FindObject(AName);
    if (!o)
        throw EReportError(QStringLiteral("Report \"%1\": object \"%2\" not found").arg(FFileName, AName));
    return *o;
}

// Compares without regard to case, as the lookups it uses do, and refuses an empty name too.
void TReport::checkNameFree(const QString &AName) const
{
    if (AName.isEmpty() || FindObject(AName) || FindPage(AName))
        throw EReportError(QStringLiteral("Report \"%1\": the name \"%2\" cannot be given").arg(FFileName, AName));
}

// Puts a copy beside its source, under the same parent or directly in the band. It goes to the end
// of that list and is therefore drawn after, and over, its siblings. The offsets move the copied
// box: a source at left 10 with ADx 50 gives a copy at left 60. Children of the source are not
// copied.
TReportObject &TReport::CloneObject(const TReportObject &ASource, const QString &ANewName, qreal ADx, qreal ADy)
{
    checkNameFree(ANewName);
    auto o = std::make_unique<TReportObject>(ASource.Kind, ANewName);
    o->AssignProperties(ASource);
    o->Box.translate(ADx, ADy);
    o->FBand = ASource.FBand;
    o->FParent = ASource.FParent;
    auto &list = ASource.FParent ? ASource.FParent->FChildren : ASource.FBand->FObjects;
    // Growing the vector moves the pointers and not the objects, so ASource and references handed
    // out earlier stay valid.
    list.push_back(std::move(o));
    return *list.back();
}

// Sets just kind, name and links; box, text and the rest have the defaults of the class until the
// caller fills them in. The box is measured from the band, not from the parent, as drawObject
// shows.
TReportObject &TReport::CreateObject(TReportObjectKind AKind, const QString &AName, TReportObject &AParent)
{
    checkNameFree(AName);
    auto o = std::make_unique<TReportObject>(AKind, AName);
    o->FBand = AParent.FBand;
    o->FParent = &AParent;
    AParent.FChildren.push_back(std::move(o));
    return *AParent.FChildren.back();
}

// Keeps the bare pointer and takes no ownership, so the dataset must live as long as the report
// may use it. A second dataset under the same user name, in whatever case, takes the place of the
// first. Null is ignored.
void TReport::BindDataset(TReportDataset *ADataset)
{
    if (!ADataset)
        return;
    for (TReportDataset *&d : FDatasets)
        if (d->UserName().compare(ADataset->UserName(), Qt::CaseInsensitive) == 0) {
            d = ADataset;
            return;
        }
    FDatasets.append(ADataset);
}

TReportDataset *TReport::FindDataset(const QString &AUserName) const
{
    for (TReportDataset *d : FDatasets)
        if (d->UserName().compare(AUserName, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

// ---- Preparation ---------------------------------------------------------------

class TReport::TPreparation
{
public:
    explicit TPreparation(TReport &AReport) : FReport(AReport) {}
    // Also runs when an exception ends the preparation: the sheet in progress is then closed and
    // appended, and PrepareReport empties the list afterwards.
    ~TPreparation() { endSheet(); }

    // A page with a dataset is laid out once per record, with that record current, and each run
    // starts on a new sheet: three records give at least three sheets, and an empty dataset gives
    // none. Removing the entry afterwards puts the dataset back to its first row for later pages.
    void Page(const TReportPage &APage)
    {
        FPage = &APage;
        if (APage.Dataset.isEmpty()) {
            sheets();
            return;
        }
        TReportDataset &ds = dataset(APage.Dataset, APage.Name);
        for (int row = 0; row < ds.RecordCount(); ++row) {
            FRows[&ds] = row;
            sheets();
        }
        FRows.erase(&ds);
    }

private:
    TReportDataset &dataset(const QString &AName, const QString &AWho)
    {
        TReportDataset *ds = FReport.FindDataset(AName);
        if (!ds)
            throw EReportError(
                QStringLiteral("Report \"%1\": %2: dataset \"%3\" is not bound").arg(FReport.FFileName, AWho, AName));
        return *ds;
    }

    // A dataset that is not being walked stands at row 0, so a page header can show a field of its
    // first record. If it has no rows at all, Value() finds row 0 out of range and the text comes
    // out empty.
    int row(TReportDataset &ADataset) const
    {
        const auto it = FRows.find(&ADataset);
        return it == FRows.end() ? 0 : it->second;
    }

    QVariant fieldValue(const QString &ADataset, const QString &AField, const QString &AWho)
    {
        TReportDataset &ds = dataset(ADataset, AWho);
        const int index = ds.FieldIndex(AField);
        if (index < 0)
            throw EReportError(QStringLiteral("Report \"%1\": %2: dataset \"%3\" has no field \"%4\"")
                                   .arg(FReport.FFileName, AWho, ADataset, AField));
        return ds.Value(row(ds), index);
    }

    QString memoText(const TReportObject &AMemo)
    {
        if (!AMemo.AllowExpressions)
            return AMemo.Text;
        QString out;
        // last marks the end of the text already copied. With Id 42, the text No [Orders."Id"]!
        // has a match from 3 to 16: "No " is copied, then 42, last becomes 16, and the "!" follows
        // after the loop. Matches are sought in the template text alone, so brackets inside a
        // field value are not expanded.
        qsizetype last = 0;
        auto it = FieldReference().globalMatch(AMemo.Text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += QStringView(AMemo.Text).mid(last, m.capturedStart() - last);
            TReportDataset &ds = dataset(m.captured(1), AMemo.Name);
            const int index = ds.FieldIndex(m.captured(2));
            if (index < 0)
                throw EReportError(QStringLiteral("Report \"%1\": %2: dataset \"%3\" has no field \"%4\"")
                                       .arg(FReport.FFileName, AMemo.Name, m.captured(1), m.captured(2)));
            out += ds.Text(row(ds), index);
            last = m.capturedEnd();
        }
        out += QStringView(AMemo.Text).mid(last);
        return out;
    }

    // Lays out one run of the page, bands in template order. The variable header holds the latest
    // Header band, to be repeated when the master data after it runs on to another sheet; a Static
    // band or the end of the master data forgets it. Page headers and footers are passed over
    // because newSheet draws them.
    void sheets()
    {
        newSheet();
        const TReportBand *header = nullptr;
        for (const auto &band : FPage->Bands()) {
            switch (band->Kind) {
            case TReportBandKind::PageHeader:
            case TReportBandKind::PageFooter:
                break;
            case TReportBandKind::Static:
                header = nullptr;
                place(*band, nullptr);
                break;
            case TReportBandKind::Header:
                header = band.get();
                place(*band, nullptr);
                break;
            case TReportBandKind::MasterData: {
                TReportDataset &ds = dataset(band->Dataset, band->Name);
                for (int r = 0; r < ds.RecordCount(); ++r) {
                    // The row is set before place(), since a sheet break in there also draws the
                    // page header, the page footer and the repeated header, whose fields then show
                    // record r.
                    FRows[&ds] = r;
                    place(*band, header);
                }
                FRows.erase(&ds);
                header = nullptr;
                break;
            }
            }
        }
        endSheet();
    }

    // Draws the band where the flow stands, on a new sheet (after the
    // header of its master data again) when the sheet is full.
    void place(const TReportBand &ABand, const TReportBand *ARepeatHeader)
    {
        // With the footer at 1000, a band 30 high at 980 would end at 1010 and so moves to a new
        // sheet. The second test leaves a band taller than the whole space where it is if the
        // sheet is still unused; a break would only produce an empty sheet. The 0.001 absorbs
        // rounding from adding up heights, so a band that fits exactly stays.
        if (FY + ABand.Height > FFooterTop + 0.001 && FY > FContentTop + 0.001) {
            endSheet();
            newSheet();
            if (ARepeatHeader) {
                drawBand(*ARepeatHeader, FY);
                FY += ARepeatHeader->Height;
            }
        }
        drawBand(ABand, FY);
        FY += ABand.Height;
    }

    void newSheet()
    {
        // Asked once a sheet, before anything is drawn on it, so a long preparation can be stopped
        // between sheets. The exception makes PrepareReport drop the sheets already finished.
        if (FReport.Terminated && FReport.Terminated())
            throw EReportError(QStringLiteral("Report \"%1\": preparation interrupted").arg(FReport.FFileName));
        FSheet = std::make_unique<TPreparedPage>();
        FSheet->Size = FPage->Size;
        // The painter records into the picture inside FSheet, so FSheet must stay alive until
        // endSheet has ended the painter.
        FPainter = std::make_unique<QPainter>(&FSheet->Picture);
        FPainter->setRenderHint(QPainter::Antialiasing);
        // The sheet is white even where nothing is drawn.
        FPainter->fillRect(QRectF(QPointF(0, 0), FPage->Size), Qt::white);
        FY = FPage->Margins.top();
        for (const auto &band : FPage->Bands())
            if (band->Kind == TReportBandKind::PageHeader) {
                drawBand(*band, FY);
                FY += band->Height;
            }
        // The flow starts below the page headers; place() compares FY with this to tell an unused
        // sheet from one with content.
        FContentTop = FY;
        qreal footers = 0;
        for (const auto &band : FPage->Bands())
            if (band->Kind == TReportBandKind::PageFooter)
                footers += band->Height;
        // For a page 1123 high with a bottom margin of 40 and footers of 30 and 20, the flow ends
        // at 1033, and the footers are drawn at 1033 and 1063.
        FFooterTop = FPage->Size.height() - FPage->Margins.bottom() - footers;
        qreal y = FFooterTop;
        // Footers are drawn before the body, so their fields show the rows that are current when
        // the sheet starts, not when it ends.
        for (const auto &band : FPage->Bands())
            if (band->Kind == TReportBandKind::PageFooter) {
                drawBand(*band, y);
                y += band->Height;
            }
    }

    void endSheet()
    {
        // No sheet is open after a normal run, and the destructor's call then does nothing.
        if (!FSheet)
            return;
        // Ending the painter completes the recording, so it has to happen before the sheet is
        // moved into the list.
        FPainter->end();
        FPainter.reset();
        FReport.FPrepared.append(std::move(*FSheet));
        FSheet.reset();
    }

    void drawBand(const TReportBand &ABand, qreal ATop)
    {
        // Object positions count from the left margin and the top of the band. Nothing clips them
        // to the band's height, so a taller object reaches into the space below.
        const QPointF origin(FPage->Margins.left(), ATop);
        for (const auto &o : ABand.Objects())
            drawObject(*o, origin);
    }

    void drawObject(const TReportObject &AObject, const QPointF &AOrigin)
    {
        if (!AObject.Visible)
            return;
        QPainter &p = *FPainter;
        const QRectF box = AObject.Box.translated(AOrigin);
        p.save();
        // Restores pen, brush and clip on each way out, including an exception from a field that
        // cannot be found.
        const auto restore = qScopeGuard([&p] { p.restore(); });
        switch (AObject.Kind) {
        case TReportObjectKind::Line:
            p.setPen(QPen(AObject.FrameColor.isValid() ? AObject.FrameColor : QColor(Qt::black), AObject.FrameWidth));
            // Runs from the top left to the bottom right corner, so width 0 gives a vertical line
            // and height 0 a horizontal one.
            p.drawLine(box.topLeft(), box.bottomRight());
            break;
        case TReportObjectKind::Rect:
        case TReportObjectKind::Memo:
            if (AObject.FillColor.isValid())
                p.fillRect(box, AObject.FillColor);
            if (AObject.Kind == TReportObjectKind::Memo)
                drawText(AObject, box);
            // Drawn after the fill and the text, so that neither covers the frame.
            drawFrame(AObject, box);
            break;
        case TReportObjectKind::Picture:
            if (AObject.FillColor.isValid())
                p.fillRect(box, AObject.FillColor);
            drawPicture(AObject, box);
            drawFrame(AObject, box);
            break;
        }
        // Children get the origin of the band, not the parent's box: in a parent at left 100, a
        // child at left 110 stands 10 units inside. They are painted over the parent, and the
        // early return above hides them along with it.
        for (const auto &child : AObject.Children())
            drawObject(*child, AOrigin);
    }

    void drawFrame(const TReportObject &AObject, const QRectF &ABox)
    {
        if (!AObject.FrameColor.isValid() || AObject.FrameWidth <= 0)
            return;
        // A pen paints half its width on either side of the path, so the path is drawn in by half.
        // For a box 100 wide and a frame of 4 it runs from 2 to 98, and the stroke covers 0 to
        // 100, staying inside the box.
        const qreal half = AObject.FrameWidth / 2;
        FPainter->setPen(QPen(AObject.FrameColor, AObject.FrameWidth));
        FPainter->setBrush(Qt::NoBrush);
        FPainter->drawRect(ABox.adjusted(half, half, -half, -half));
    }

    void drawText(const TReportObject &AMemo, const QRectF &ABox)
    {
        const QString text = memoText(AMemo);
        if (text.isEmpty())
            return;
        QFont font(AMemo.Font.Family);
        font.setPointSizeF(AMemo.Font.Size);
        font.setBold(AMemo.Font.Bold);
        font.setItalic(AMemo.Font.Italic);
        FPainter->setFont(font);
        FPainter->setPen(AMemo.FontColor);
        // Text keeps 2 units from the sides and 1 from top and bottom, while the clip is the full
        // box, so glyphs may reach into that gap but not beyond the box.
        const QRectF inner = ABox.adjusted(2, 1, -2, -1);
        FPainter->setClipRect(ABox);
        int flags = int(AMemo.HAlign | AMemo.VAlign);
        if (AMemo.WordWrap)
            flags |= Qt::TextWordWrap;
        FPainter->drawText(inner, flags, text);
        // Turned off again because the frame and the children are drawn under the same saved
        // state, and children may lie outside the memo.
        FPainter->setClipping(false);
    }

    void drawPicture(const TReportObject &AObject, const QRectF &ABox)
    {
        QImage image;
        // A field takes precedence over the fixed picture, with no falling back: if the blob is
        // empty or cannot be read as an image, no picture is drawn.
        if (!AObject.PictureField.isEmpty()) {
            const QString ds = AObject.PictureField.section(u'.', 0, 0);
            const QString field = AObject.PictureField.section(u'.', 1);
            const QByteArray bytes = fieldValue(ds, field, AObject.Name).toByteArray();
            if (!bytes.isEmpty())
                image.loadFromData(bytes);
        } else {
            image = AObject.Picture;
        }
        if (image.isNull() || ABox.isEmpty())
            return;
        QSizeF size = image.size();
        // Fits the image into the box without distorting it, enlarging small ones too. An image of
        // 400 by 200 in a box of 100 by 100 becomes 100 by 50 and is centred, with 25 units free
        // above and below.
        size.scale(ABox.size(), Qt::KeepAspectRatio);
        const QRectF target(ABox.center() - QPointF(size.width() / 2, size.height() / 2), size);
        FPainter->setRenderHint(QPainter::SmoothPixmapTransform);
        FPainter->drawImage(target, image);
    }

    TReport &FReport;
    const TReportPage *FPage = nullptr;
    std::unique_ptr<TPreparedPage> FSheet;
    std::unique_ptr<QPainter> FPainter;
    // The current row of each dataset being walked. The key is the address, so a dataset named in
    // different case in two places still has one row.
    std::map<TReportDataset *, int> FRows;
    // Top of the next band, measured from the upper edge of the sheet.
    qreal FY = 0;
    qreal FContentTop = 0;
    // The limit of the flow, where the first page footer begins.
    qreal FFooterTop = 0;
};

void TReport::PrepareReport()
{
    FPrepared.clear();
    try {
        // Lives inside the try block so that its destructor, which may append an unfinished sheet,
        // has run before the handler clears the list. Callers thus get a complete set of sheets or
        // an empty one.
        TPreparation preparation(*this);
        for (const auto &page : FPages)
            if (page->Visible)
                preparation.Page(*page);
    } catch (...) {
        FPrepared.clear();
        throw;
    }
}

// ---- Output --------------------------------------------------------------------

void RenderPreparedPage(QPainter &APainter, const TPreparedPage &APage)
{
    // Replays the recording under the painter's own transform, so a caller that wants a scaled
    // view sets the scale first.
    APainter.drawPicture(QPointF(0, 0), APage.Picture);
}

namespace {
// A sheet of 794 by 1123 units becomes 595.5 by 842.25 points. ExactMatch keeps Qt from replacing
// it with a standard size close by.
QPageSize pageSizeOf(const TPreparedPage &APage)
{
    // 96 units an inch, 72 points an inch.
    return QPageSize(APage.Size * 72.0 / 96.0, QPageSize::Point, QString(), QPageSize::ExactMatch);
}
} // namespace

bool RenderToPdf(const TPreparedReport &APages, const QString &AFileName, QString *AError)
{
    if (APages.isEmpty()) {
        if (AError)
            *AError = QStringLiteral("no page to write");
        return false;
    }
    QPdfWriter writer(AFileName);
    // At 96 dots an inch one unit of the recording is one dot of the writer. The writer's margins
    // are zero because the recorded sheet already contains those of the template.
    writer.setResolution(96);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(pageSizeOf(APages.first()));
    writer.setCreator(QStringLiteral("Tulex"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (AError)
            *AError = QStringLiteral("cannot write \"%1\"").arg(AFileName);
        return false;
    }
    for (int i = 0; i < APages.size(); ++i) {
        if (i > 0) {
            // The size has to be set before newPage(), as it applies to pages started afterwards.
            // The first page got its size before the painter began.
            writer.setPageSize(pageSizeOf(APages[i]));
            writer.newPage();
        }
        RenderPreparedPage(painter, APages[i]);
    }
    // The document is finished by end(), so its result decides about success too.
    if (!painter.end()) {
        if (AError)
            *AError = QStringLiteral("cannot write \"%1\"").arg(AFileName);
        return false;
    }
    return true;
}

} // namespace tlx
