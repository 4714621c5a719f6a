/*
 * Gives typed access to the shapes on a draw page. A base class holds what the kinds share, and
 * each kind adds its own property table and makes public those of the protected line, text, shadow
 * and fill helpers that it supports. The list classes come from one macro around TOOBaseShapes: it
 * creates the matching shape object, and its getters search the page, re-point that object and
 * return it as its real type. Since a list has a single shape object, a reference from one getter
 * call shows another shape after the next call.
 */
#pragma once
// The drawing shapes of a sheet: six kinds, and for each kind a list over
// the sheet's draw page that counts, appends, finds and hands out its one
// shape object, re-pointed at the shape asked for.

#include "reports/open_office_shape_props.h"

namespace tlx {

// The values follow the order of the suite's enums of the same purpose and should keep it. East,
// west and the broken line in TOpenSMV are the suite's own terms for where a measure's text sits.
TLX_OO_ENUM(TOpenCR, ocrStandard, ocrGreys, ocrMono, ocrWatermark)
TLX_OO_ENUM(TOpenSCK, osckFull, osckSection, osckCut, osckArc)
TLX_OO_ENUM(TOpenSMK, osmkStandard, osmkRadius)
TLX_OO_ENUM(TOpenSMH, osmhAuto, osmhLeftOutside, osmhInside, osmhRightOutside)
TLX_OO_ENUM(TOpenSMV, osmvAuto, osmvEast, osmvBreakedLine, osmvWest, osmvCentered)

struct TOpenLine
{
    // One row of a transformation matrix, not a drawn line; C1 to C3 match the suite's Column1 to
    // Column3.
    double C1 = 0, C2 = 0, C3 = 0;
};
struct TOpenMatrix
{
    // A new matrix is all zeros, not the identity. To change part of a transformation, start from
    // the value Transformation() returns and not from an empty TOpenMatrix.
    TOpenLine L1, L2, L3;
};

// PositionProtect stands for the suite's MoveProtect. Position, size and transformation are not in
// this table; they have their own methods below.
#define TLX_OO_BASE_SHAPE_TABLE(P)                                                                                 \
    P(Name, QString, "Name", ocString, oaReadWrite, false)                                                         \
    P(PositionProtect, bool, "MoveProtect", ocBoolean, oaReadWrite, false)                                         \
    P(SizeProtect, bool, "SizeProtect", ocBoolean, oaReadWrite, false)                                             \
    P(Printable, bool, "Printable", ocBoolean, oaReadWrite, false)

// What the shape kinds have in common. An object of this class is a movable view: it does not
// create or delete shapes on the page, it works on whichever one it was last pointed at.
class TOOBaseShape : public TOOPropertyObject
{
public:
    // ASType is kept as a pointer and not copied, so it must outlive the object. The kinds below
    // pass string literals, which do.
    TOOBaseShape(IOfficeBridge &ABridge, const char *ASType);
    ~TOOBaseShape() override;
    void ClearObjects() override;

    // The type this class was built for, known without any object. ShapeType() asks the object
    // itself and so needs one to be pointed at.
    QString SType() const { return QLatin1String(FSType); }
    QString ShapeType();
    TOpenPoint Position();
    void SetPosition(const TOpenPoint &AValue);
    TOpenSize Size();
    void SetSize(const TOpenSize &AValue);
    // Reads the nine numbers into a plain copy, so changing the result does nothing to the shape
    // until it is passed to SetTransformation().
    TOpenMatrix Transformation();
    void SetTransformation(const TOpenMatrix &AValue);
    TLX_OO_BASE_SHAPE_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOBaseShape>> &PropertyRows();

protected:
    // Protected because not every kind has all four. A kind publishes what it supports with using
    // declarations; a new kind must do the same or its callers cannot reach them.
    TOOShLine &Line();
    TOOShText &Text();
    TOOShShadow &Shadow();
    TOOShFill &Fill();

    const char *FSType;
    // Owned helpers, created once with the shape object and re-pointed by the accessors above. Use
    // the accessors even inside the class, since a helper taken straight from its field may still
    // be at an earlier shape.
    std::unique_ptr<TOOShLine> FLine;
    std::unique_ptr<TOOShText> FText;
    std::unique_ptr<TOOShShadow> FShadow;
    std::unique_ptr<TOOShFill> FFill;
};

// Shared by the text and rectangle shapes, so a row added here appears in both.
#define TLX_OO_CORNER_TABLE(P) P(CornerRadius, int, "CornerRadius", ocInteger, oaReadWrite, false)

// Publishes all four helpers and adds the corner radius.
class TOOTextShape : public TOOBaseShape
{
public:
    explicit TOOTextShape(IOfficeBridge &ABridge) : TOOBaseShape(ABridge, "com.sun.star.drawing.TextShape") {}
    using TOOBaseShape::Fill;
    using TOOBaseShape::Line;
    using TOOBaseShape::Shadow;
    using TOOBaseShape::Text;
    TLX_OO_CORNER_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOTextShape>> &PropertyRows();
};

// Leaves Fill() protected, so filling a line does not compile. With no table of its own, its
// PropertyRows() is that of TOOBaseShape.
class TOOLineShape : public TOOBaseShape
{
public:
    explicit TOOLineShape(IOfficeBridge &ABridge) : TOOBaseShape(ABridge, "com.sun.star.drawing.LineShape") {}
    using TOOBaseShape::Line;
    using TOOBaseShape::Shadow;
    using TOOBaseShape::Text;
};

// Transparence maps to "Transparency" here, while the line, fill and shadow tables use suite names
// ending in "Transparence". The spelling differs in the suite, so do not make them alike.
#define TLX_OO_GRAPHIC_SHAPE_TABLE(P)                                                                              \
    P(Transparence, int, "Transparency", ocInteger, oaReadWrite, false)                                            \
    P(AdjustLuminance, int, "AdjustLuminance", ocInteger, oaReadWrite, false)                                      \
    P(AdjustContrast, int, "AdjustContrast", ocInteger, oaReadWrite, false)                                        \
    P(AdjustRed, int, "AdjustRed", ocInteger, oaReadWrite, false)                                                  \
    P(AdjustGreen, int, "AdjustGreen", ocInteger, oaReadWrite, false)                                              \
    P(AdjustBlue, int, "AdjustBlue", ocInteger, oaReadWrite, false)                                                \
    P(Gamma, double, "Gamma", ocDouble, oaReadWrite, false)                                                        \
    /* the suite names it GraphicColorMode; it has no ColorMode */                                               \
    P(ColorMode, TOpenCR, "GraphicColorMode", ocEnum, oaReadWrite, false)

// Publishes only shadow and text; Line() and Fill() stay protected.
class TOOGraphicShape : public TOOBaseShape
{
public:
    explicit TOOGraphicShape(IOfficeBridge &ABridge) : TOOBaseShape(ABridge, "com.sun.star.drawing.GraphicObjectShape")
    {
    }
    using TOOBaseShape::Shadow;
    using TOOBaseShape::Text;
    TLX_OO_GRAPHIC_SHAPE_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOGraphicShape>> &PropertyRows();
    // Replaces the graphic of the shape currently pointed at, so a new picture takes two steps:
    // Append() on the list, then this call on the shape fetched from it. Throws if the format is
    // not supported.
    void LoadFromFile(const QString &AFileName);
};

// Kind selects between the full ellipse and a section, cut or arc; the two angles bound the
// partial forms.
#define TLX_OO_ELLIPSE_SHAPE_TABLE(P)                                                                              \
    P(Kind, TOpenSCK, "CircleKind", ocEnum, oaReadWrite, false)                                                    \
    P(StartAngle, int, "CircleStartAngle", ocInteger, oaReadWrite, false)                                          \
    P(EndAngle, int, "CircleEndAngle", ocInteger, oaReadWrite, false)

class TOOEllipseShape : public TOOBaseShape
{
public:
    explicit TOOEllipseShape(IOfficeBridge &ABridge) : TOOBaseShape(ABridge, "com.sun.star.drawing.EllipseShape") {}
    using TOOBaseShape::Fill;
    using TOOBaseShape::Line;
    using TOOBaseShape::Shadow;
    using TOOBaseShape::Text;
    TLX_OO_ELLIPSE_SHAPE_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOEllipseShape>> &PropertyRows();
};

class TOORectangleShape : public TOOBaseShape
{
public:
    explicit TOORectangleShape(IOfficeBridge &ABridge) : TOOBaseShape(ABridge, "com.sun.star.drawing.RectangleShape")
    {
    }
    using TOOBaseShape::Fill;
    using TOOBaseShape::Line;
    using TOOBaseShape::Shadow;
    using TOOBaseShape::Text;
    TLX_OO_CORNER_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOORectangleShape>> &PropertyRows();
};

// The two end points are struct properties and go through the table, unlike the shape's own
// position. Most suite names here begin with "Measure", but StartPosition and EndPosition do not.
#define TLX_OO_MEASURE_SHAPE_TABLE(P)                                                                              \
    P(StartPosition, TOpenPoint, "StartPosition", ocStruct, oaReadWrite, false)                                    \
    P(EndPosition, TOpenPoint, "EndPosition", ocStruct, oaReadWrite, false)                                        \
    P(BelowReferenceEdge, bool, "MeasureBelowReferenceEdge", ocBoolean, oaReadWrite, false)                        \
    P(ShowUnit, bool, "MeasureShowUnit", ocBoolean, oaReadWrite, false)                                            \
    P(TextAutoAngle, bool, "MeasureTextAutoAngle", ocBoolean, oaReadWrite, false)                                  \
    P(TextIsFixedAngle, bool, "MeasureTextIsFixedAngle", ocBoolean, oaReadWrite, false)                            \
    P(TextRotate90, bool, "MeasureTextRotate90", ocBoolean, oaReadWrite, false)                                    \
    P(TextUpsideDown, bool, "MeasureTextUpsideDown", ocBoolean, oaReadWrite, false)                                \
    P(HelpLine1Length, int, "MeasureHelpLine1Length", ocInteger, oaReadWrite, false)                               \
    P(HelpLine2Length, int, "MeasureHelpLine2Length", ocInteger, oaReadWrite, false)                               \
    P(HelpLineDistance, int, "MeasureHelpLineDistance", ocInteger, oaReadWrite, false)                             \
    P(HelpLineOverhang, int, "MeasureHelpLineOverhang", ocInteger, oaReadWrite, false)                             \
    P(LineDistance, int, "MeasureLineDistance", ocInteger, oaReadWrite, false)                                     \
    P(Overhang, int, "MeasureOverhang", ocInteger, oaReadWrite, false)                                             \
    P(TextAutoAngleView, int, "MeasureTextAutoAngleView", ocInteger, oaReadWrite, false)                           \
    P(TextFixedAngle, int, "MeasureTextFixedAngle", ocInteger, oaReadWrite, false)                                 \
    P(DecimalPlaces, int, "MeasureDecimalPlaces", ocInteger, oaReadWrite, false)                                   \
    P(Kind, TOpenSMK, "MeasureKind", ocEnum, oaReadWrite, false)                                                   \
    P(TextHorizontalPosition, TOpenSMH, "MeasureTextHorizontalPosition", ocEnum, oaReadWrite, false)               \
    P(TextVerticalPosition, TOpenSMV, "MeasureTextVerticalPosition", ocEnum, oaReadWrite, false)

// Publishes line, shadow and text, but not Fill().
class TOOMeasureShape : public TOOBaseShape
{
public:
    explicit TOOMeasureShape(IOfficeBridge &ABridge) : TOOBaseShape(ABridge, "com.sun.star.drawing.MeasureShape") {}
    using TOOBaseShape::Line;
    using TOOBaseShape::Shadow;
    using TOOBaseShape::Text;
    TLX_OO_MEASURE_SHAPE_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOMeasureShape>> &PropertyRows();
};

// The shapes of one kind on a draw page.
class TOOBaseShapes
{
public:
    // Takes ownership of AShape, which must not be null because its type is read at once. AStem
    // begins the error messages, as in "Line shape index out of bounds."
    TOOBaseShapes(IOfficeBridge &ABridge, std::unique_ptr<TOOBaseShape> AShape, const char *AStem);
    virtual ~TOOBaseShapes() = default;
    virtual void ClearObjects();
    // Must be called before the methods below: they walk the draw page, and Append() also creates
    // the new shape through the document.
    void Point(const TOOValue &ADocument, const TOOValue &ADrawPageObj);

    int Count();
    void Append(int AX, int AY, int AWidth, int AHeight, const QString &AShapeName);
    // Looks at this list's kind only, while Append() refuses a name used by any kind. With a line
    // named "A" on the page, the rectangle list returns false here and still throws when asked to
    // append "A".
    bool IsExist(const QString &AShapeName);

protected:
    // The index runs over the shapes of this kind from 0 to Count() - 1 in page order, so it can
    // shift when shapes are added or removed.
    TOOBaseShape &ByIndex(int AIndex);
    // If several shapes of this kind share the name, the last one in page order is returned.
    TOOBaseShape &ByName(const QString &AShapeName);

    // Not owned; the bridge must outlive the list.
    IOfficeBridge &FBridge;
    // Must stay declared before FSType, whose initialiser reads the type from this object.
    std::unique_ptr<TOOBaseShape> FShape;
    QString FSType;
    QString FStem;
    TOOValue FDocument;
    TOOValue FDrawPageObj;
};

// The casts hold because the same macro makes the shape object as a Shape and the base class never
// replaces it. Getter also forms the second name, so GetLineShape brings GetLineShapeByName with
// it.
#define TLX_OO_SHAPE_LIST(List, Shape, Getter, Stem)                                                               \
    class List : public TOOBaseShapes                                                                              \
    {                                                                                                              \
    public:                                                                                                        \
        explicit List(IOfficeBridge &ABridge) : TOOBaseShapes(ABridge, std::make_unique<Shape>(ABridge), Stem) {}   \
        Shape &Getter(int AIndex) { return static_cast<Shape &>(ByIndex(AIndex)); }                                \
        Shape &Getter##ByName(const QString &AShapeName) { return static_cast<Shape &>(ByName(AShapeName)); }      \
    };

// A new kind needs its shape class above and one line here.
TLX_OO_SHAPE_LIST(TOOTextShapes, TOOTextShape, GetTextShape, "Text shape")
TLX_OO_SHAPE_LIST(TOOLineShapes, TOOLineShape, GetLineShape, "Line shape")
TLX_OO_SHAPE_LIST(TOOGraphicShapes, TOOGraphicShape, GetGraphicShape, "Graphic shape")
TLX_OO_SHAPE_LIST(TOOEllipseShapes, TOOEllipseShape, GetEllipseShape, "Ellipse shape")
TLX_OO_SHAPE_LIST(TOORectangleShapes, TOORectangleShape, GetRectangleShape, "Rectangle shape")
TLX_OO_SHAPE_LIST(TOOMeasureShapes, TOOMeasureShape, GetMeasureShape, "Measure shape")

} // namespace tlx
