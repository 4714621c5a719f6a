/*
 * Reaches the bar, line, pie and area charts of a spreadsheet through the office bridge. A list is
 * first pointed at a document and a sheet; a lookup by index or name then aims the list's chart
 * object at the chart found and returns a reference to it. From there the caller goes on to
 * titles, legend, rows and points, which are reused objects as well. Such a reference therefore
 * describes what was looked up last, and work on one chart should end before the next is asked
 * for. Simple properties come from the table macros, which supply both the accessors and the
 * PropertyRows lists.
 */
#pragma once
// The charts of a sheet: four kinds, a list of each kind over the sheet's
// chart collection handing out its one chart object, and a chart's titles,
// legend, data rows and data points. Diagram properties fetch the diagram
// anew for every access.

#include "reports/open_office_shape_props.h"

namespace tlx {

// The order of the names matters, because enum properties travel to and from the office as
// numbers. In TOpenCLP, for example, olpNone is 0 and olpBottom is 4. A new name put in the middle
// would shift the ones after it.
TLX_OO_ENUM(TOpenCLP, olpNone, olpLeft, olpTop, olpRight, olpBottom)
TLX_OO_ENUM(TOpenCDS, ocdsRows, ocdsColumns)
TLX_OO_ENUM(TOpenSPT, osptNone, osptCubic, osptBSpline)
TLX_OO_ENUM(TOpenDLP, odlpAvoidOverlap, odlpCenter, odlpTop, odlpTopLeft, odlpLeft, odlpBottomLeft, odlpBottom,
            odlpBottomRight, odlpRight, odlpTopRight, odlpInside, odlpOutside, odlpNearOrigin)
TLX_OO_ENUM(TOpenCST, ocstRectangularSolid, ocstCylinder, ocstCone, ocstPyramid)
using TOpenRangeAddresses = QList<TOpenRangeAddress>;

// A title or the legend.
class TOOBaseChartObj : public TOOPropertyObject
{
public:
    explicit TOOBaseChartObj(IOfficeBridge &ABridge);
    ~TOOBaseChartObj() override;
    void ClearObjects() override;
    // Position has its own pair of methods and no row in the tables below, so code that walks
    // PropertyRows does not meet it.
    TOpenPoint Position();
    void SetPosition(const TOpenPoint &AValue);
    // The font and the line belong to this object, so a reference to either must not outlive it.
    TOOCharProperties &Font();
    TOOBaseShLine &Line();

private:
    std::unique_ptr<TOOCharProperties> FFont;
    std::unique_ptr<TOOBaseShLine> FLine;
};

// A row gives the C++ name, its type, the office's property name, the kind of conversion and the
// access. The two names may differ: Rotation reads and writes TextRotation, which counts
// hundredths of a degree, so 9000 is a quarter turn.
#define TLX_OO_CHART_TITLE_TABLE(P)                                                                                \
    P(Text, QString, "String", ocString, oaReadWrite, false)                                                       \
    P(Rotation, int, "TextRotation", ocInteger, oaReadWrite, false)

// One class serves the main title and the subtitle. The chart holds an instance for each, so both
// can be in use at the same time.
class TOOChartTitle : public TOOBaseChartObj
{
public:
    using TOOBaseChartObj::TOOBaseChartObj;
    TLX_OO_CHART_TITLE_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOChartTitle>> &PropertyRows();
};

#define TLX_OO_CHART_LEGEND_TABLE(P) P(Alignment, TOpenCLP, "Alignment", ocEnum, oaReadWrite, false)

// Adds the alignment to what a title and a legend share. Whether the chart shows a legend at all
// is asked and set on the chart, with HasLegend and SetHasLegend.
class TOOChartLegend : public TOOBaseChartObj
{
public:
    using TOOBaseChartObj::TOOBaseChartObj;
    TLX_OO_CHART_LEGEND_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOChartLegend>> &PropertyRows();
};

// DataCaption is an int because the office value is a set of bit flags: value (1) plus text (4)
// gives 5, which no single enum name could hold. SymbolType is an int too, since the office uses
// negative numbers for its special cases beside the numbered symbols.
#define TLX_OO_CHART_DATA_POINT_TABLE(P)                                                                           \
    P(DataCaption, int, "DataCaption", ocInteger, oaReadWrite, false)                                              \
    P(LabelSeparator, QString, "LabelSeparator", ocString, oaReadWrite, false)                                     \
    P(NumberFormat, int, "NumberFormat", ocInteger, oaReadWrite, false)                                            \
    P(PercentNumberFormat, int, "PercentageNumberFormat", ocInteger, oaReadWrite, false)                           \
    P(LabelPlacement, TOpenDLP, "LabelPlacement", ocEnum, oaReadWrite, false)                                      \
    P(LabelRotation, int, "TextRotation", ocInteger, oaReadWrite, false)                                           \
    P(SymbolType, int, "SymbolType", ocInteger, oaReadWrite, false)                                                \
    P(SegmentOffset, int, "SegmentOffset", ocInteger, oaReadWrite, false)                                          \
    P(Bar3DType, TOpenCST, "SolidType", ocEnum, oaReadWrite, false)

// Stands for a single point or for a whole data row, depending on the office object it was last
// pointed at. The same setter can thus change one point or a full series.
class TOOChartDataPoint : public TOOPropertyObject
{
public:
    explicit TOOChartDataPoint(IOfficeBridge &ABridge);
    ~TOOChartDataPoint() override;
    void ClearObjects() override;
    TOOCharProperties &Font();
    TOOBaseShLine &Line();
    TOOShFill &Fill();
    TLX_OO_CHART_DATA_POINT_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOChartDataPoint>> &PropertyRows();

private:
    std::unique_ptr<TOOCharProperties> FFont;
    std::unique_ptr<TOOBaseShLine> FLine;
    std::unique_ptr<TOOShFill> FFill;
};

class TOOChartDataRow
{
public:
    // The point object is made once and kept, so repeated calls of DataPoints give the same
    // object.
    explicit TOOChartDataRow(IOfficeBridge &ABridge) : FDataPoint(std::make_unique<TOOChartDataPoint>(ABridge)) {}
    // Clears the point object as well as the row, because both may hold a reference to the same
    // office object and either one would keep it alive.
    void ClearObjects()
    {
        FDataPoint->ClearObjects();
        FObj = TOOValue();
    }
    // Stores the reference and nothing more. A point object obtained earlier keeps its former
    // target until DataPoints is called again.
    void Point(const TOOValue &AObj) { FObj = AObj; }
    // The point object over the whole row: it sets every point of it.
    TOOChartDataPoint &DataPoints()
    {
        // Aimed afresh on each call, since Point may have moved the row in the meantime.
        FDataPoint->Point(FObj);
        return *FDataPoint;
    }

private:
    std::unique_ptr<TOOChartDataPoint> FDataPoint;
    TOOValue FObj;
};

// DataCaption here applies to the diagram as a whole; the row of the same name in the data point
// table applies to a point or a data row.
#define TLX_OO_BASE_CHART_TABLE(P)                                                                                 \
    P(DataCaption, int, "DataCaption", ocInteger, oaReadWrite, false)                                              \
    P(DataSource, TOpenCDS, "DataRowSource", ocEnum, oaReadWrite, false)

// A chart: the embedded chart document; its table rows are the diagram's.
class TOOBaseChart : public TOOPropertyObject
{
public:
    // ADType is held as a bare pointer and must outlive the chart. The chart kinds below pass
    // string literals, which live as long as the program.
    TOOBaseChart(IOfficeBridge &ABridge, const char *ADType);
    ~TOOBaseChart() override;
    void ClearObjects() override;
    // Takes the owning document along with the chart document, so a chart is to be pointed with
    // this method and not with the one-argument Point.
    void PointChart(const TOOValue &ADocument, const TOOValue &AChartDocument);

    // The service name fixed at construction, such as com.sun.star.chart.PieDiagram for
    // TOOPieChart. It is answered without a call to the office, so it works before the chart is
    // pointed at anything.
    QString DType() const { return QLatin1String(FDType); }
    bool HasMainTitle();
    void SetHasMainTitle(bool AValue);
    bool HasSubTitle();
    void SetHasSubTitle(bool AValue);
    bool HasLegend();
    void SetHasLegend(bool AValue);
    TOOChartTitle &MainTitle();
    TOOChartTitle &SubTitle();
    TOOChartLegend &Legend();
    QString DiagramType();
    // There is one FDataRow for the chart, so asking for row 1 after row 0 moves the reference
    // already held for row 0.
    TOOChartDataRow &GetDataRow(int AIndex);
    // The data row comes first and the point within it second; both are ints, so swapped arguments
    // compile without a warning. FDataPoint is separate from the point object inside FDataRow.
    TOOChartDataPoint &GetDataPoint(int ADataRow, int APointIndex);
    TLX_OO_BASE_CHART_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOBaseChart>> &PropertyRows();

protected:
    // This override lets the chart kinds add diagram properties by a table row alone. Settings of
    // the chart document itself, such as HasLegend, need methods of their own because the rows do
    // not reach that object.
    TOOValue Target() override;

    const char *FDType;
    TOOValue FDocument;
    std::unique_ptr<TOOChartTitle> FMainTitle;
    std::unique_ptr<TOOChartTitle> FSubTitle;
    std::unique_ptr<TOOChartLegend> FLegend;
    std::unique_ptr<TOOChartDataRow> FDataRow;
    std::unique_ptr<TOOChartDataPoint> FDataPoint;
};

// The diagram rows are grouped by the kinds that take them: pie has this common group only, line
// adds the perspective group, and bar and area add the deep group too. In that last group Vertical
// has the kind ocInverted where the other bools have ocBoolean, so its value is converted
// differently and the kind must be kept.
#define TLX_OO_DIAGRAM_COMMON(P)                                                                                   \
    P(Dim3D, bool, "Dim3D", ocBoolean, oaReadWrite, false)                                                         \
    P(RotationHorizontal, int, "RotationHorizontal", ocInteger, oaReadWrite, false)                                \
    P(RotationVertical, int, "RotationVertical", ocInteger, oaReadWrite, false)                                    \
    P(Stacked, bool, "Stacked", ocBoolean, oaReadWrite, false)
#define TLX_OO_DIAGRAM_PERSPECTIVE(P)                                                                              \
    P(Perspective, int, "Perspective", ocInteger, oaReadWrite, false)                                              \
    P(Percent, bool, "Percent", ocBoolean, oaReadWrite, false)
#define TLX_OO_DIAGRAM_DEEP(P)                                                                                     \
    P(Deep, bool, "Deep", ocBoolean, oaReadWrite, false)                                                           \
    P(Vertical, bool, "Vertical", ocInverted, oaReadWrite, false)

// Bar and area currently list the same groups under two names, so a row for one of them can be
// added without touching the other.
#define TLX_OO_BAR_CHART_TABLE(P) TLX_OO_DIAGRAM_COMMON(P) TLX_OO_DIAGRAM_PERSPECTIVE(P) TLX_OO_DIAGRAM_DEEP(P)
#define TLX_OO_AREA_CHART_TABLE(P) TLX_OO_DIAGRAM_COMMON(P) TLX_OO_DIAGRAM_PERSPECTIVE(P) TLX_OO_DIAGRAM_DEEP(P)
#define TLX_OO_PIE_CHART_TABLE(P) TLX_OO_DIAGRAM_COMMON(P)
// SymbolType here concerns the lines of the whole diagram, while the data point table has it for a
// point or row. SymbolSize is a struct and is exchanged as a width and height together.
#define TLX_OO_LINE_CHART_TABLE(P)                                                                                 \
    TLX_OO_DIAGRAM_COMMON(P)                                                                                       \
    TLX_OO_DIAGRAM_PERSPECTIVE(P)                                                                                  \
    P(SymbolType, int, "SymbolType", ocInteger, oaReadWrite, false)                                                \
    P(SymbolSize, TOpenSize, "SymbolSize", ocStruct, oaReadWrite, false)                                           \
    P(ShowLines, bool, "Lines", ocBoolean, oaReadWrite, false)                                                     \
    P(SplineType, TOpenSPT, "SplineType", ocEnum, oaReadWrite, false)                                              \
    P(SplineOrder, int, "SplineOrder", ocInteger, oaReadWrite, false)                                              \
    P(SplineResolution, int, "SplineResolution", ocInteger, oaReadWrite, false)

// TABLE is the name of a table macro, which is expanded here with the declaring macro. The static
// PropertyRows of a kind hides the one in TOOBaseChart, so the shared rows have to be asked for
// through the base class.
#define TLX_OO_CHART_KIND(Class, DType, TABLE)                                                                     \
    class Class : public TOOBaseChart                                                                              \
    {                                                                                                              \
    public:                                                                                                        \
        explicit Class(IOfficeBridge &ABridge) : TOOBaseChart(ABridge, DType) {}                                   \
        TABLE(TLX_OO_DECLARE_PROP)                                                                                 \
        static const QList<TOOPropertyRow<Class>> &PropertyRows();                                                 \
    };

// The strings are the office's own diagram service names and must keep this exact spelling.
TLX_OO_CHART_KIND(TOOBarChart, "com.sun.star.chart.BarDiagram", TLX_OO_BAR_CHART_TABLE)
TLX_OO_CHART_KIND(TOOLineChart, "com.sun.star.chart.LineDiagram", TLX_OO_LINE_CHART_TABLE)
TLX_OO_CHART_KIND(TOOPieChart, "com.sun.star.chart.PieDiagram", TLX_OO_PIE_CHART_TABLE)
TLX_OO_CHART_KIND(TOOAreaChart, "com.sun.star.chart.AreaDiagram", TLX_OO_AREA_CHART_TABLE)

class TOOBaseCharts
{
public:
    // The list takes over the chart object. ANameTail is just the end of a message, such as "is
    // not a pie chart.", meant to follow a chart's name, while AIndexMessage is a full sentence.
    TOOBaseCharts(IOfficeBridge &ABridge, std::unique_ptr<TOOBaseChart> AChart, const char *AIndexMessage,
                  const char *ANameTail);
    virtual ~TOOBaseCharts() = default;
    virtual void ClearObjects();
    void Point(const TOOValue &ADocument, const TOOValue &ASheetObj);

    int Count();
    // Column headers come before row headers. Both are bools, so a call with the two swapped still
    // compiles.
    void Append(const QString &AChartName, const TOpenRect &ARect, const TOpenRangeAddresses &ARangeAddresses,
                bool AColHeaders, bool ARowHeaders);
    void Delete(const QString &AChartName);
    bool IsExist(const QString &AChartName);

protected:
    // The lookups return the base type and are protected; the concrete lists publish them under
    // typed names.
    TOOBaseChart &ByIndex(int AIndex);
    TOOBaseChart &ByName(const QString &AChartName);
    TOOValue Charts();
    QString TypeOf(const TOOValue &AChart);

    IOfficeBridge &FBridge;
    std::unique_ptr<TOOBaseChart> FChart;
    QString FDType;
    QString FIndexMessage;
    QString FNameTail;
    TOOValue FDocument;
    TOOValue FSheetObj;
};

// The unchecked static_cast holds because the constructor in the same macro creates exactly the
// Chart type that the getters cast to. Keep the two together when changing either.
#define TLX_OO_CHART_LIST(List, Chart, Getter, IndexMessage, NameTail)                                             \
    class List : public TOOBaseCharts                                                                              \
    {                                                                                                              \
    public:                                                                                                        \
        explicit List(IOfficeBridge &ABridge)                                                                      \
            : TOOBaseCharts(ABridge, std::make_unique<Chart>(ABridge), IndexMessage, NameTail)                     \
        {                                                                                                          \
        }                                                                                                          \
        Chart &Getter(int AIndex) { return static_cast<Chart &>(ByIndex(AIndex)); }                                \
        Chart &Getter##ByName(const QString &AChartName) { return static_cast<Chart &>(ByName(AChartName)); }      \
    };

// This line, for example, yields a class TOOBarCharts with GetBarChart for an index and
// GetBarChartByName for a name.
TLX_OO_CHART_LIST(TOOBarCharts, TOOBarChart, GetBarChart, "BarChart index out of bounds.", "is not a bar chart.")
TLX_OO_CHART_LIST(TOOLineCharts, TOOLineChart, GetLineChart, "LineChart index out of bounds.", "is not a line chart.")
TLX_OO_CHART_LIST(TOOPieCharts, TOOPieChart, GetPieChart, "PieChart index out of bounds.", "is not a pie chart.")
TLX_OO_CHART_LIST(TOOAreaCharts, TOOAreaChart, GetAreaChart, "AreaChart index out of bounds.", "is not a area chart.")

} // namespace tlx
