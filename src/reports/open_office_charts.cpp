/*
 * Finds, creates and edits the charts embedded in a sheet. TOOBaseCharts looks at the sheet's
 * whole chart collection but counts and returns just those whose diagram type equals FDType. It
 * owns one chart wrapper, which ByIndex and ByName aim at the chart found, so a later lookup
 * redirects a reference obtained earlier. The chart wrapper in turn aims its title, legend, data
 * row and data point helpers on access. Point must supply the document and the sheet first.
 */
#include "reports/open_office_charts.h"

namespace tlx {

TLX_OO_DEFINE_ROWS(TOOChartTitle, TLX_OO_CHART_TITLE_TABLE)
TLX_OO_DEFINE_ROWS(TOOChartLegend, TLX_OO_CHART_LEGEND_TABLE)
TLX_OO_DEFINE_ROWS(TOOChartDataPoint, TLX_OO_CHART_DATA_POINT_TABLE)
TLX_OO_DEFINE_ROWS(TOOBaseChart, TLX_OO_BASE_CHART_TABLE)
TLX_OO_DEFINE_ROWS(TOOBarChart, TLX_OO_BAR_CHART_TABLE)
TLX_OO_DEFINE_ROWS(TOOLineChart, TLX_OO_LINE_CHART_TABLE)
TLX_OO_DEFINE_ROWS(TOOPieChart, TLX_OO_PIE_CHART_TABLE)
TLX_OO_DEFINE_ROWS(TOOAreaChart, TLX_OO_AREA_CHART_TABLE)

// --- titles and legend -----------------------------------------------------------

TOOBaseChartObj::TOOBaseChartObj(IOfficeBridge &ABridge)
    : TOOPropertyObject(ABridge),
      FFont(std::make_unique<TOOCharProperties>(ABridge)),
      FLine(std::make_unique<TOOBaseShLine>(ABridge))
{
}

// Frees the helpers in the reverse order of their construction.
TOOBaseChartObj::~TOOBaseChartObj()
{
    FLine.reset();
    FFont.reset();
}

// The helpers keep the handle from their last access, so they have to be cleared along with the
// base.
void TOOBaseChartObj::ClearObjects()
{
    TOOPropertyObject::ClearObjects();
    FFont->ClearObjects();
    FLine->ClearObjects();
}

// Returns a copy read from the suite. Changing it does not move the title or legend; the changed
// point has to go back through SetPosition.
TOpenPoint TOOBaseChartObj::Position()
{
    return TOpenPoint::FromValue(
        OOReadStructValue(FBridge, FBridge.Invoke(FObj, QStringLiteral("GetPosition")), TOpenPoint::Fields()));
}

// Packs the point into a newly made suite struct, because the call takes the suite's own type and
// not a plain value.
void TOOBaseChartObj::SetPosition(const TOpenPoint &AValue)
{
    FBridge.Invoke(FObj, QStringLiteral("SetPosition"),
                   {OONewStructValue(FBridge, QLatin1String(TOpenPoint::OfficeTypeName), TOpenPoint::Fields(),
                                     AValue.ToValue())});
}

// Text and line properties sit on the title or legend object itself, so the helper gets the same
// FObj.
TOOCharProperties &TOOBaseChartObj::Font()
{
    FFont->Point(FObj);
    return *FFont;
}

TOOBaseShLine &TOOBaseChartObj::Line()
{
    FLine->Point(FObj);
    return *FLine;
}

// --- data points -----------------------------------------------------------------

TOOChartDataPoint::TOOChartDataPoint(IOfficeBridge &ABridge)
    : TOOPropertyObject(ABridge),
      FFont(std::make_unique<TOOCharProperties>(ABridge)),
      FLine(std::make_unique<TOOBaseShLine>(ABridge)),
      FFill(std::make_unique<TOOShFill>(ABridge))
{
}

TOOChartDataPoint::~TOOChartDataPoint() = default;

// Drops the handles of the data point and of its three helpers, so none of them keeps a chart
// alive in the suite.
void TOOChartDataPoint::ClearObjects()
{
    TOOPropertyObject::ClearObjects();
    FLine->ClearObjects();
    FFont->ClearObjects();
    FFill->ClearObjects();
}

TOOCharProperties &TOOChartDataPoint::Font()
{
    FFont->Point(FObj);
    return *FFont;
}

TOOBaseShLine &TOOChartDataPoint::Line()
{
    FLine->Point(FObj);
    return *FLine;
}

// The reference is to the one fill helper of this object, re-aimed at the current point on each
// call.
TOOShFill &TOOChartDataPoint::Fill()
{
    FFill->Point(FObj);
    return *FFill;
}

// --- TOOBaseChart ----------------------------------------------------------------

TOOBaseChart::TOOBaseChart(IOfficeBridge &ABridge, const char *ADType)
    : TOOPropertyObject(ABridge),
      FDType(ADType),
      FMainTitle(std::make_unique<TOOChartTitle>(ABridge)),
      FSubTitle(std::make_unique<TOOChartTitle>(ABridge)),
      FLegend(std::make_unique<TOOChartLegend>(ABridge)),
      FDataRow(std::make_unique<TOOChartDataRow>(ABridge)),
      FDataPoint(std::make_unique<TOOChartDataPoint>(ABridge))
{
}

TOOBaseChart::~TOOBaseChart()
{
    FDataPoint.reset();
    FDataRow.reset();
    FLegend.reset();
    FSubTitle.reset();
    FMainTitle.reset();
}

// Clears downwards through the titles, legend, row and point, which in turn clear their own
// helpers. PointChart is needed before the chart is used again.
void TOOBaseChart::ClearObjects()
{
    FDocument = TOOValue();
    TOOPropertyObject::ClearObjects();
    FMainTitle->ClearObjects();
    FSubTitle->ClearObjects();
    FLegend->ClearObjects();
    FDataRow->ClearObjects();
    FDataPoint->ClearObjects();
}

// FObj becomes the embedded chart document, not the chart entry in the sheet's collection. The
// title, legend and diagram calls below depend on that.
void TOOBaseChart::PointChart(const TOOValue &ADocument, const TOOValue &AChartDocument)
{
    FDocument = ADocument;
    FObj = AChartDocument;
}

// The diagram is a separate object inside the chart document. Series and type are asked of it,
// while titles and legend belong to the document in FObj.
TOOValue TOOBaseChart::Target() { return FBridge.Invoke(FObj, QStringLiteral("GetDiagram")); }

bool TOOBaseChart::HasMainTitle() { return FBridge.Get(FObj, QStringLiteral("HasMainTitle")).ToBool(); }
void TOOBaseChart::SetHasMainTitle(bool AValue) { FBridge.Set(FObj, QStringLiteral("HasMainTitle"), AValue); }
bool TOOBaseChart::HasSubTitle() { return FBridge.Get(FObj, QStringLiteral("HasSubTitle")).ToBool(); }
void TOOBaseChart::SetHasSubTitle(bool AValue) { FBridge.Set(FObj, QStringLiteral("HasSubTitle"), AValue); }
bool TOOBaseChart::HasLegend() { return FBridge.Get(FObj, QStringLiteral("HasLegend")).ToBool(); }
void TOOBaseChart::SetHasLegend(bool AValue) { FBridge.Set(FObj, QStringLiteral("HasLegend"), AValue); }

// Fetches the title anew on each call, so the wrapper follows FObj after PointChart. Whether it is
// shown is governed separately by HasMainTitle.
TOOChartTitle &TOOBaseChart::MainTitle()
{
    FMainTitle->Point(FBridge.Invoke(FObj, QStringLiteral("GetTitle")));
    return *FMainTitle;
}

TOOChartTitle &TOOBaseChart::SubTitle()
{
    FSubTitle->Point(FBridge.Invoke(FObj, QStringLiteral("GetSubTitle")));
    return *FSubTitle;
}

TOOChartLegend &TOOBaseChart::Legend()
{
    FLegend->Point(FBridge.Invoke(FObj, QStringLiteral("GetLegend")));
    return *FLegend;
}

QString TOOBaseChart::DiagramType() { return FBridge.Invoke(Target(), QStringLiteral("GetDiagramType")).ToString(); }

TOOChartDataRow &TOOBaseChart::GetDataRow(int AIndex)
{
    // An Exception raised while fetching the diagram or the row is replaced by this message, so
    // callers see one error text here whatever the suite reported.
    try {
        FDataRow->Point(FBridge.Invoke(Target(), QStringLiteral("GetDataRowProperties"), {AIndex}));
    } catch (const Exception &) {
        throw Exception(QStringLiteral("Data row index out of bounds."));
    }
    return *FDataRow;
}

TOOChartDataPoint &TOOBaseChart::GetDataPoint(int ADataRow, int APointIndex)
{
    try {
        // The suite expects the point before the series, the reverse of this method's parameters:
        // GetDataPoint(1, 4) sends {4, 1}, the fifth point of the second series.
        FDataPoint->Point(FBridge.Invoke(Target(), QStringLiteral("GetDataPointProperties"), {APointIndex, ADataRow}));
    } catch (const Exception &) {
        throw Exception(QStringLiteral("Data point index out of bounds."));
    }
    return *FDataPoint;
}

// --- TOOBaseCharts ---------------------------------------------------------------

TOOBaseCharts::TOOBaseCharts(IOfficeBridge &ABridge, std::unique_ptr<TOOBaseChart> AChart, const char *AIndexMessage,
                             const char *ANameTail)
    : FBridge(ABridge),
      FChart(std::move(AChart)),
      FDType(FChart->DType()),
      FIndexMessage(QLatin1String(AIndexMessage)),
      FNameTail(QLatin1String(ANameTail))
{
}

void TOOBaseCharts::ClearObjects()
{
    FDocument = TOOValue();
    FSheetObj = TOOValue();
    FChart->ClearObjects();
}

// Leaves FChart alone: it still refers to the chart looked up before, until ByIndex or ByName aims
// it again.
void TOOBaseCharts::Point(const TOOValue &ADocument, const TOOValue &ASheetObj)
{
    FDocument = ADocument;
    FSheetObj = ASheetObj;
}

TOOValue TOOBaseCharts::Charts() { return FBridge.Invoke(FSheetObj, QStringLiteral("GetCharts")); }

// Goes from the collection entry to its embedded document, then to the diagram and its type name.
// That name is what gets compared with FDType.
QString TOOBaseCharts::TypeOf(const TOOValue &AChart)
{
    const TOOValue document = FBridge.Get(AChart, QStringLiteral("EmbeddedObject"));
    return FBridge.Invoke(FBridge.Invoke(document, QStringLiteral("GetDiagram")), QStringLiteral("GetDiagramType"))
        .ToString();
}

// Counts matching charts by asking each one for its type. On a sheet with a bar, a line and
// another bar chart, the bar wrapper gets 2. Each call walks the whole collection over the bridge,
// so keep the result rather than calling it in a loop condition.
int TOOBaseCharts::Count()
{
    const TOOValue charts = Charts();
    const int count = int(FBridge.Invoke(charts, QStringLiteral("GetCount")).ToInt());
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (TypeOf(FBridge.Invoke(charts, QStringLiteral("GetByIndex"), {i})) == FDType)
            ++n;
    return n;
}

void TOOBaseCharts::Append(const QString &AChartName, const TOpenRect &ARect,
                           const TOpenRangeAddresses &ARangeAddresses, bool AColHeaders, bool ARowHeaders)
{
    const TOOValue charts = Charts();
    // Names are shared by the charts of a sheet whatever their type, so a line chart blocks a bar
    // chart of the same name. The test comes before anything is created.
    if (FBridge.Invoke(charts, QStringLiteral("HasByName"), {AChartName}).ToBool())
        throw Exception(QStringLiteral("Chart with specified name already exist."));
    const TOOValue rect = OONewStructValue(FBridge, QLatin1String(TOpenRect::OfficeTypeName), TOpenRect::Fields(),
                                           ARect.ToValue());
    TOOValue::TArray ranges;
    for (const TOpenRangeAddress &a : ARangeAddresses)
        ranges << OONewStructValue(FBridge, QLatin1String(TOpenRangeAddress::OfficeTypeName),
                                   TOpenRangeAddress::Fields(), a.ToValue());
    FBridge.Invoke(charts, QStringLiteral("AddNewByName"), {AChartName, rect, TOOValue(ranges), AColHeaders, ARowHeaders});
    // AddNewByName returns nothing, so the new chart is fetched by its name. It starts with the
    // suite's default diagram, which is replaced by one of type FDType; without this step TypeOf
    // would not reliably match and the chart could be missing from Count.
    const TOOValue document =
        FBridge.Get(FBridge.Invoke(charts, QStringLiteral("GetByName"), {AChartName}), QStringLiteral("EmbeddedObject"));
    FBridge.Invoke(document, QStringLiteral("SetDiagram"),
                   {FBridge.Invoke(document, QStringLiteral("CreateInstance"), {FDType})});
}

// Works by name alone, without comparing the type, so it also removes a chart of another type that
// has this name.
void TOOBaseCharts::Delete(const QString &AChartName)
{
    FBridge.Invoke(Charts(), QStringLiteral("RemoveByName"), {AChartName});
}

bool TOOBaseCharts::IsExist(const QString &AChartName)
{
    // True for a chart of another type as well, so a positive answer does not ensure that ByName
    // succeeds.
    return FBridge.Invoke(Charts(), QStringLiteral("HasByName"), {AChartName}).ToBool();
}

// AIndex counts from 0 among charts of this type only, not over the whole collection.
TOOBaseChart &TOOBaseCharts::ByIndex(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        throw Exception(FIndexMessage);
    // Detaches the wrapper before the search, so it cannot go on showing the previous chart if the
    // loop ends without a match.
    FChart->PointChart(FDocument, TOOValue());
    const TOOValue charts = Charts();
    const int count = int(FBridge.Invoke(charts, QStringLiteral("GetCount")).ToInt());
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const TOOValue chart = FBridge.Invoke(charts, QStringLiteral("GetByIndex"), {i});
        if (TypeOf(chart) != FDType)
            continue;
        // n counts the matching charts passed so far. With bar, line, bar and AIndex 1, the first
        // bar raises n from 0 to 1, the line is skipped, and the second bar matches at i = 2.
        if (n++ == AIndex) {
            FChart->PointChart(FDocument, FBridge.Get(chart, QStringLiteral("EmbeddedObject")));
            break;
        }
    }
    return *FChart;
}

TOOBaseChart &TOOBaseCharts::ByName(const QString &AChartName)
{
    const TOOValue chart = FBridge.Invoke(Charts(), QStringLiteral("GetByName"), {AChartName});
    // The type is checked before the wrapper is aimed, so after this exception FChart still refers
    // to the chart it had before.
    if (TypeOf(chart) != FDType)
        throw Exception(QStringLiteral("Chart \"%1\" %2").arg(AChartName, FNameTail));
    FChart->PointChart(FDocument, FBridge.Get(chart, QStringLiteral("EmbeddedObject")));
    return *FChart;
}

} // namespace tlx
