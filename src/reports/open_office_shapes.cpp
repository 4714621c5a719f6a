/*
 * Reads and changes shapes on a draw page through the office bridge, by calling methods and
 * properties of the suite by name. A list walks the page, keeps the shapes whose type matches its
 * own and points its single shape object at the one asked for. That shape object then serves its
 * geometry itself and hands out line, text, shadow and fill helpers pointed at the same shape. A
 * list has to be pointed at a document and page first, and a shape object at a shape, before their
 * other calls can work.
 */
#include "reports/open_office_shapes.h"

#include "reports/open_office.h"

namespace tlx {

// TOOLineShape has no entry here because it adds no properties; its PropertyRows() is the
// inherited one of TOOBaseShape.
TLX_OO_DEFINE_ROWS(TOOBaseShape, TLX_OO_BASE_SHAPE_TABLE)
TLX_OO_DEFINE_ROWS(TOOTextShape, TLX_OO_CORNER_TABLE)
TLX_OO_DEFINE_ROWS(TOOGraphicShape, TLX_OO_GRAPHIC_SHAPE_TABLE)
TLX_OO_DEFINE_ROWS(TOOEllipseShape, TLX_OO_ELLIPSE_SHAPE_TABLE)
TLX_OO_DEFINE_ROWS(TOORectangleShape, TLX_OO_CORNER_TABLE)
TLX_OO_DEFINE_ROWS(TOOMeasureShape, TLX_OO_MEASURE_SHAPE_TABLE)

// --- TOOBaseShape ----------------------------------------------------------------

TOOBaseShape::TOOBaseShape(IOfficeBridge &ABridge, const char *ASType)
    : TOOPropertyObject(ABridge),
      FSType(ASType),
      FLine(std::make_unique<TOOShLine>(ABridge)),
      FText(std::make_unique<TOOShText>(ABridge)),
      FShadow(std::make_unique<TOOShShadow>(ABridge)),
      FFill(std::make_unique<TOOShFill>(ABridge))
{
}

TOOBaseShape::~TOOBaseShape()
{
    // The helpers go in reverse order of their declaration, the order in which the members would
    // be destroyed anyway, and before the base class part.
    FFill.reset();
    FShadow.reset();
    FText.reset();
    FLine.reset();
}

// Releases this shape's own object and then those of the four helpers, which each hold one of
// their own. Through FText this also drops the text cursor.
void TOOBaseShape::ClearObjects()
{
    TOOPropertyObject::ClearObjects();
    FLine->ClearObjects();
    FText->ClearObjects();
    FShadow->ClearObjects();
    FFill->ClearObjects();
}

QString TOOBaseShape::ShapeType() { return FBridge.Invoke(FObj, QStringLiteral("GetShapeType")).ToString(); }

TOpenPoint TOOBaseShape::Position()
{
    // Position and size go through the suite's methods, not through the property table, with the
    // struct converted field by field in both directions.
    return TOpenPoint::FromValue(
        OOReadStructValue(FBridge, FBridge.Invoke(FObj, QStringLiteral("GetPosition")), TOpenPoint::Fields()));
}

void TOOBaseShape::SetPosition(const TOpenPoint &AValue)
{
    FBridge.Invoke(FObj, QStringLiteral("SetPosition"),
                   {OONewStructValue(FBridge, QLatin1String(TOpenPoint::OfficeTypeName), TOpenPoint::Fields(),
                                     AValue.ToValue())});
}

TOpenSize TOOBaseShape::Size()
{
    return TOpenSize::FromValue(
        OOReadStructValue(FBridge, FBridge.Invoke(FObj, QStringLiteral("GetSize")), TOpenSize::Fields()));
}

void TOOBaseShape::SetSize(const TOpenSize &AValue)
{
    FBridge.Invoke(FObj, QStringLiteral("SetSize"),
                   {OONewStructValue(FBridge, QLatin1String(TOpenSize::OfficeTypeName), TOpenSize::Fields(),
                                     AValue.ToValue())});
}

TOpenMatrix TOOBaseShape::Transformation()
{
    const TOOValue m = FBridge.Get(FObj, QStringLiteral("Transformation"));
    TOpenMatrix r;
    // Pointers to the three rows let one loop fill them: i = 0 reads "Line1" into L1, and i = 2
    // reads "Line3" into L3.
    TOpenLine *lines[] = {&r.L1, &r.L2, &r.L3};
    for (int i = 0; i < 3; ++i) {
        const TOOValue line = FBridge.Get(m, QStringLiteral("Line%1").arg(i + 1));
        lines[i]->C1 = FBridge.Get(line, QStringLiteral("Column1")).ToDouble();
        lines[i]->C2 = FBridge.Get(line, QStringLiteral("Column2")).ToDouble();
        lines[i]->C3 = FBridge.Get(line, QStringLiteral("Column3")).ToDouble();
    }
    return r;
}

void TOOBaseShape::SetTransformation(const TOpenMatrix &AValue)
{
    // The matrix and its rows are structs of the suite, and creating them takes a service manager.
    const TOOValue sm = NewServiceManager();
    const TOOValue m = FBridge.NewStruct(sm, QStringLiteral("com.sun.star.drawing.HomogenMatrix3"));
    const TOpenLine *lines[] = {&AValue.L1, &AValue.L2, &AValue.L3};
    for (int i = 0; i < 3; ++i) {
        const TOOValue line = FBridge.NewStruct(sm, QStringLiteral("com.sun.star.drawing.HomogenMatrixLine3"));
        FBridge.Set(line, QStringLiteral("Column1"), lines[i]->C1);
        FBridge.Set(line, QStringLiteral("Column2"), lines[i]->C2);
        FBridge.Set(line, QStringLiteral("Column3"), lines[i]->C3);
        // The row is assigned after its columns are filled, so the matrix gets the finished
        // numbers even if the assignment copies the struct.
        FBridge.Set(m, QStringLiteral("Line%1").arg(i + 1), line);
    }
    // The struct is wrapped with its type name, so the property receives a value explicitly marked
    // as a HomogenMatrix3.
    FBridge.Set(FObj, QStringLiteral("Transformation"),
                FBridge.TypedValue(QStringLiteral("com.sun.star.drawing.HomogenMatrix3"), m));
}

TOOShLine &TOOBaseShape::Line()
{
    // Pointed anew on each call, because the list may have moved this shape object to another
    // shape since the last one. Text(), Shadow() and Fill() do the same. Fetch the helper again
    // after such a move instead of keeping the reference.
    FLine->Point(FObj);
    return *FLine;
}

TOOShText &TOOBaseShape::Text()
{
    FText->Point(FObj);
    return *FText;
}

TOOShShadow &TOOBaseShape::Shadow()
{
    FShadow->Point(FObj);
    return *FShadow;
}

TOOShFill &TOOBaseShape::Fill()
{
    FFill->Point(FObj);
    return *FFill;
}

void TOOGraphicShape::LoadFromFile(const QString &AFileName)
{
    const TOOValue sm = NewServiceManager();
    const TOOValue provider =
        FBridge.Invoke(sm, QStringLiteral("CreateInstance"), {"com.sun.star.graphic.GraphicProvider"});
    // The argument list holds one property, the file's URL. Below it is wrapped in a TOOValue, so
    // the whole array travels as a single argument.
    const TOOValue::TArray args{MakePropertyValue(FBridge, sm, QStringLiteral("URL"), FileNameToURL(AFileName))};
    const TOOValue descriptor = FBridge.Invoke(provider, QStringLiteral("QueryGraphicDescriptor"), {TOOValue(args)});
    // The descriptor is asked before anything is loaded. A type of 0 counts as an unsupported
    // format and throws here, which leaves the shape's present graphic untouched.
    if (FBridge.Invoke(descriptor, QStringLiteral("GetPropertyValue"), {"GraphicType"}).ToInt() == 0)
        throw Exception(QStringLiteral("File format not support."));
    FBridge.Set(FObj, QStringLiteral("Graphic"), FBridge.Invoke(provider, QStringLiteral("QueryGraphic"), {TOOValue(args)}));
}

// --- TOOBaseShapes ---------------------------------------------------------------

TOOBaseShapes::TOOBaseShapes(IOfficeBridge &ABridge, std::unique_ptr<TOOBaseShape> AShape, const char *AStem)
    : FBridge(ABridge), FShape(std::move(AShape)), FSType(FShape->SType()), FStem(QLatin1String(AStem))
{
}

void TOOBaseShapes::ClearObjects()
{
    FDocument = TOOValue();
    FDrawPageObj = TOOValue();
    FShape->ClearObjects();
}

void TOOBaseShapes::Point(const TOOValue &ADocument, const TOOValue &ADrawPageObj)
{
    // The shape object is not touched: it keeps its earlier target until ByIndex() or ByName()
    // finds a shape on the new page.
    FDocument = ADocument;
    FDrawPageObj = ADrawPageObj;
}

int TOOBaseShapes::Count()
{
    // The page mixes all kinds of shapes, so its own count is only the upper limit. On a page with
    // rectangle, line, rectangle this returns 2 for the rectangle list.
    const int count = int(FBridge.Invoke(FDrawPageObj, QStringLiteral("GetCount")).ToInt());
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const TOOValue shape = FBridge.Invoke(FDrawPageObj, QStringLiteral("GetByIndex"), {i});
        if (FBridge.Invoke(shape, QStringLiteral("GetShapeType")).ToString() == FSType)
            ++n;
    }
    return n;
}

void TOOBaseShapes::Append(int AX, int AY, int AWidth, int AHeight, const QString &AShapeName)
{
    const int count = int(FBridge.Invoke(FDrawPageObj, QStringLiteral("GetCount")).ToInt());
    // The name is compared with shapes of every kind, not just this list's, so a line's name
    // cannot be given to a new rectangle. The check comes before anything is created.
    for (int i = 0; i < count; ++i) {
        const TOOValue shape = FBridge.Invoke(FDrawPageObj, QStringLiteral("GetByIndex"), {i});
        if (FBridge.Get(shape, QStringLiteral("Name")).ToString() == AShapeName)
            throw Exception(QStringLiteral("Shape with specified name already exist."));
    }
    const TOOValue point = OONewStructValue(FBridge, QLatin1String(TOpenPoint::OfficeTypeName), TOpenPoint::Fields(),
                                            TOpenPoint{AX, AY}.ToValue());
    const TOOValue size = OONewStructValue(FBridge, QLatin1String(TOpenSize::OfficeTypeName), TOpenSize::Fields(),
                                           TOpenSize{AWidth, AHeight}.ToValue());
    const TOOValue shape = FBridge.Invoke(FDocument, QStringLiteral("CreateInstance"), {FSType});
    FBridge.Set(shape, QStringLiteral("Position"), point);
    FBridge.Set(shape, QStringLiteral("Size"), size);
    FBridge.Set(shape, QStringLiteral("Name"), AShapeName);
    // Added last, so if one of the assignments above throws, no half-made shape is left on the
    // page. The list's shape object is not pointed at the new shape; fetch it by name for that.
    FBridge.Invoke(FDrawPageObj, QStringLiteral("Add"), {shape});
}

bool TOOBaseShapes::IsExist(const QString &AShapeName)
{
    const int count = int(FBridge.Invoke(FDrawPageObj, QStringLiteral("GetCount")).ToInt());
    for (int i = 0; i < count; ++i) {
        const TOOValue shape = FBridge.Invoke(FDrawPageObj, QStringLiteral("GetByIndex"), {i});
        if (FBridge.Invoke(shape, QStringLiteral("GetShapeType")).ToString() == FSType
            && FBridge.Get(shape, QStringLiteral("Name")).ToString() == AShapeName)
            return true;
    }
    return false;
}

TOOBaseShape &TOOBaseShapes::ByIndex(int AIndex)
{
    // Checked against the shapes of this kind, not the whole page, and before FShape is moved.
    // This costs one full walk over the page, and the search below is another.
    if (AIndex < 0 || AIndex >= Count())
        throw Exception(FStem + QStringLiteral(" index out of bounds."));
    const int count = int(FBridge.Invoke(FDrawPageObj, QStringLiteral("GetCount")).ToInt());
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const TOOValue shape = FBridge.Invoke(FDrawPageObj, QStringLiteral("GetByIndex"), {i});
        if (FBridge.Invoke(shape, QStringLiteral("GetShapeType")).ToString() != FSType)
            continue;
        // n counts matching shapes only. With rectangle, line, rectangle and AIndex 1, page index
        // 0 gives n = 0, index 1 is skipped, and index 2 gives n = 1, the match.
        if (n++ == AIndex) {
            FShape->Point(shape);
            break;
        }
    }
    return *FShape;
}

TOOBaseShape &TOOBaseShapes::ByName(const QString &AShapeName)
{
    const int count = int(FBridge.Invoke(FDrawPageObj, QStringLiteral("GetCount")).ToInt());
    TOOValue found;
    for (int i = 0; i < count; ++i) {
        const TOOValue shape = FBridge.Invoke(FDrawPageObj, QStringLiteral("GetByIndex"), {i});
        if (FBridge.Invoke(shape, QStringLiteral("GetShapeType")).ToString() == FSType
            && FBridge.Get(shape, QStringLiteral("Name")).ToString() == AShapeName)
            found = shape; // the last one on the page wins
    }
    if (!found.IsObject())
        throw Exception(FStem + QStringLiteral(" with specified name does not exist."));
    // Reached only with a match, so a name that is not found throws and leaves FShape on its
    // earlier shape.
    FShape->Point(found);
    return *FShape;
}

} // namespace tlx
