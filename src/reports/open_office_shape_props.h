/*
 * Describes the line, text frame, shadow and fill as macro tables, where a row gives the name used
 * here, the C++ type, the suite's property name, the conversion and the access. Each class expands
 * its table into declarations, and the source file expands the same table again into the rows
 * behind PropertyRows(), so the two stay in step. The classes work on the object they were last
 * pointed at and declare no value fields of their own. The text frame alone adds state: a cursor
 * and the shape that cursor was made for.
 */
#pragma once
// Line, text frame, shadow and fill of a drawing object (a shape, a chart's
// title or legend). The owner points them at its object when it hands them
// out; none of them tells of changes.

#include "reports/open_office_cursors.h"

namespace tlx {

// The values of these enums stand in the same order as in the suite's own drawing enums, for
// example none, solid, dash for the line style. Keep that order when touching them. The table rows
// and struct fields marked ocEnum use these types.
TLX_OO_ENUM(TOpenSLS, oslsNone, oslsSolid, oslsDash)
TLX_OO_ENUM(TOpenSDS, osdsRect, osdsRound, osdsRectRelative, osdsRoundRelative)
TLX_OO_ENUM(TOpenSLJ, osljNone, osljMiddle, osljBevel, osljMiter, osljRound)
TLX_OO_ENUM(TOpenSTF, ostfNone, ostfProportional, ostfAllLines, ostfResizeAttr)
TLX_OO_ENUM(TOpenSHA, oshaLeft, oshaCenter, oshaRight, oshaBlock)
TLX_OO_ENUM(TOpenSVA, osvaTop, osvaCenter, osvaBottom, osvaBlock)
TLX_OO_ENUM(TOpenSAD, osadLeft, osadRight, osadUp, osadDown)
TLX_OO_ENUM(TOpenSAK, osakNone, osakBlink, osakScroll, osakAlternate, osakSlide)
TLX_OO_ENUM(TOpenSFS, osfsNone, osfsSolid, osfsGradient, osfsHatch, osfsBitmap)
TLX_OO_ENUM(TOpenSGS, osgsLinear, osgsAxial, osgsRadial, osgsElliptical, osgsSquare, osgsRect)
TLX_OO_ENUM(TOpenSHS, oshsSingle, oshsDouble, oshsTriple)

#define TLX_OO_LINE_DASH_FIELDS(F)                                                                                 \
    F(Style, TOpenSDS, ocEnum) F(Dots, int, ocInteger) F(DotLen, int, ocInteger) F(Dashes, int, ocInteger)         \
    F(DashLen, int, ocInteger) F(Distance, int, ocInteger)
TLX_OO_STRUCT(TOpenLineDash, "com.sun.star.drawing.LineDash", TLX_OO_LINE_DASH_FIELDS)

#define TLX_OO_GRADIENT_FIELDS(F)                                                                                  \
    F(Style, TOpenSGS, ocEnum) F(StartColor, int, ocColor) F(EndColor, int, ocColor) F(Angle, int, ocInteger)      \
    F(Border, int, ocInteger) F(XOffset, int, ocInteger) F(YOffset, int, ocInteger)                                \
    F(StartIntensity, int, ocInteger) F(EndIntensity, int, ocInteger) F(StepCount, int, ocInteger)
TLX_OO_STRUCT(TOpenGradient, "com.sun.star.awt.Gradient", TLX_OO_GRADIENT_FIELDS)

#define TLX_OO_HATCH_FIELDS(F)                                                                                     \
    F(Style, TOpenSHS, ocEnum) F(Color, int, ocColor) F(Distance, int, ocInteger) F(Angle, int, ocInteger)
TLX_OO_STRUCT(TOpenHatch, "com.sun.star.drawing.Hatch", TLX_OO_HATCH_FIELDS)

#define TLX_OO_BASE_SH_LINE_TABLE(P)                                                                               \
    P(Color, int, "LineColor", ocColor, oaReadWrite, false)                                                        \
    P(Width, int, "LineWidth", ocInteger, oaReadWrite, false)                                                      \
    P(Transparence, int, "LineTransparence", ocInteger, oaReadWrite, false)                                        \
    P(Style, TOpenSLS, "LineStyle", ocEnum, oaReadWrite, false)                                                    \
    P(Dash, TOpenLineDash, "LineDash", ocStruct, oaReadWrite, false)                                               \
    P(DashName, QString, "LineDashName", ocString, oaReadWrite, false)                                             \
    P(Joint, TOpenSLJ, "LineJoint", ocEnum, oaReadWrite, false)

class TOOBaseShLine : public TOOPropertyObject
{
public:
    using TOOPropertyObject::TOOPropertyObject;
    // The table is the one place to add a property: this line turns its rows into members, and
    // TLX_OO_DEFINE_ROWS in the source file reads the same rows. A member written by hand here
    // would be absent from the table that PropertyRows() is built from.
    TLX_OO_BASE_SH_LINE_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOBaseShLine>> &PropertyRows();
};

// Holds just what a line with two ends needs on top of the base table. Start and end are separate
// properties throughout, so giving both ends the same look takes two assignments for each of name,
// centring and width.
#define TLX_OO_SH_LINE_TABLE(P)                                                                                    \
    P(StartName, QString, "LineStartName", ocString, oaReadWrite, false)                                           \
    P(EndName, QString, "LineEndName", ocString, oaReadWrite, false)                                               \
    P(StartCenter, bool, "LineStartCenter", ocBoolean, oaReadWrite, false)                                         \
    P(EndCenter, bool, "LineEndCenter", ocBoolean, oaReadWrite, false)                                             \
    P(StartWidth, int, "LineStartWidth", ocInteger, oaReadWrite, false)                                            \
    P(EndWidth, int, "LineEndWidth", ocInteger, oaReadWrite, false)

// Adds the line ends to the base line. Its static PropertyRows() hides the one of TOOBaseShLine
// instead of overriding it, so which table is used depends on the class named in the call, not on
// the object.
class TOOShLine : public TOOBaseShLine
{
public:
    using TOOBaseShLine::TOOBaseShLine;
    TLX_OO_SH_LINE_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOShLine>> &PropertyRows();
};

// Names here are not always the suite's name without its "Text" prefix: HoriAlignment stands for
// TextHorizontalAdjust and VertAlignment for TextVerticalAdjust. The quoted name is the suite's
// and must be spelled its way, while the first name can be chosen freely as long as the callers
// follow.
#define TLX_OO_SH_TEXT_TABLE(P)                                                                                    \
    P(AutoGrowWidth, bool, "TextAutoGrowWidth", ocBoolean, oaReadWrite, false)                                     \
    P(AutoGrowHeight, bool, "TextAutoGrowHeight", ocBoolean, oaReadWrite, false)                                   \
    P(ContourFrame, bool, "TextContourFrame", ocBoolean, oaReadWrite, false)                                       \
    P(FitToSize, TOpenSTF, "TextFitToSize", ocEnum, oaReadWrite, false)                                            \
    P(HoriAlignment, TOpenSHA, "TextHorizontalAdjust", ocEnum, oaReadWrite, false)                                 \
    P(VertAlignment, TOpenSVA, "TextVerticalAdjust", ocEnum, oaReadWrite, false)                                   \
    P(LeftDistance, int, "TextLeftDistance", ocInteger, oaReadWrite, false)                                        \
    P(RightDistance, int, "TextRightDistance", ocInteger, oaReadWrite, false)                                      \
    P(UpperDistance, int, "TextUpperDistance", ocInteger, oaReadWrite, false)                                      \
    P(LowerDistance, int, "TextLowerDistance", ocInteger, oaReadWrite, false)                                      \
    P(MinimumFrameWidth, int, "TextMinimumFrameWidth", ocInteger, oaReadWrite, false)                              \
    P(MinimumFrameHeight, int, "TextMinimumFrameHeight", ocInteger, oaReadWrite, false)                            \
    P(MaximumFrameWidth, int, "TextMaximumFrameWidth", ocInteger, oaReadWrite, false)                              \
    P(MaximumFrameHeight, int, "TextMaximumFrameHeight", ocInteger, oaReadWrite, false)                            \
    P(AnimationAmount, int, "TextAnimationAmount", ocInteger, oaReadWrite, false)                                  \
    P(AnimationCount, int, "TextAnimationCount", ocInteger, oaReadWrite, false)                                    \
    P(AnimationDelay, int, "TextAnimationDelay", ocInteger, oaReadWrite, false)                                    \
    P(AnimationDirection, TOpenSAD, "TextAnimationDirection", ocEnum, oaReadWrite, false)                          \
    P(AnimationKind, TOpenSAK, "TextAnimationKind", ocEnum, oaReadWrite, false)                                    \
    P(AnimationStartInside, bool, "TextAnimationStartInside", ocBoolean, oaReadWrite, false)                       \
    P(AnimationStopInside, bool, "TextAnimationStopInside", ocBoolean, oaReadWrite, false)

// The text frame of a shape, with one text cursor per shape object: asked
// again for the same shape it gives the same cursor, still where it was.
class TOOShText : public TOOPropertyObject
{
public:
    // The base constructor is not simply inherited as in the sibling classes, because the cursor
    // object has to be made with the same bridge.
    explicit TOOShText(IOfficeBridge &ABridge);
    ~TOOShText() override;
    // Forgets the remembered shape as well as the object and the cursor's own objects. With no
    // shape remembered, the next Cursor() call has to create a new text cursor, even for the shape
    // used before.
    void ClearObjects() override;
    // Needs this object to be pointed at a shape first. The remembered shape is compared by object
    // identity through the bridge, and when it differs, a new text cursor is created from the
    // shape's text. One shape is remembered at a time: asking for A, A, B, A creates cursors on
    // the first, third and fourth call, and the last one does not resume where the first stood.
    // The returned reference is the same C++ object each time, so an earlier reference moves along
    // to the new shape.
    TOOShapeCursor &Cursor();
    TLX_OO_SH_TEXT_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOShText>> &PropertyRows();

private:
    // Made once in the constructor and re-pointed from then on, never replaced, so a reference
    // from Cursor() holds as long as this object lives.
    std::unique_ptr<TOOShapeCursor> FCursor;
    // The shape FCursor currently belongs to. It is empty before the first Cursor() call and after
    // ClearObjects(), and it is set only once the new cursor has been created.
    TOOValue FCursorShape;
};

// Enable maps to the suite's plain "Shadow" property, the switch for the shadow as a whole. The
// colour, transparence and distances are separate properties, so setting them does not touch the
// switch from here.
#define TLX_OO_SH_SHADOW_TABLE(P)                                                                                  \
    P(Enable, bool, "Shadow", ocBoolean, oaReadWrite, false)                                                       \
    P(Color, int, "ShadowColor", ocColor, oaReadWrite, false)                                                      \
    P(Transparence, int, "ShadowTransparence", ocInteger, oaReadWrite, false)                                      \
    P(XDistance, int, "ShadowXDistance", ocInteger, oaReadWrite, false)                                            \
    P(YDistance, int, "ShadowYDistance", ocInteger, oaReadWrite, false)

// Needs no state beyond the object it is pointed at, so the inherited constructor is enough. The
// owner must point it before a property is read or set.
class TOOShShadow : public TOOPropertyObject
{
public:
    using TOOPropertyObject::TOOPropertyObject;
    TLX_OO_SH_SHADOW_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOShShadow>> &PropertyRows();
};

// Gradients and hatches appear twice, once by name and once as a struct with the full definition.
// Style picks which kind of fill is drawn, so setting Gradient alone does not turn a solid fill
// into a gradient; Style has to be osfsGradient too. The transparence gradient uses the same
// struct type as the colour gradient.
#define TLX_OO_SH_FILL_TABLE(P)                                                                                    \
    P(Style, TOpenSFS, "FillStyle", ocEnum, oaReadWrite, false)                                                    \
    P(Color, int, "FillColor", ocColor, oaReadWrite, false)                                                        \
    P(Transparence, int, "FillTransparence", ocInteger, oaReadWrite, false)                                        \
    P(TransparenceGradientName, QString, "FillTransparenceGradientName", ocString, oaReadWrite, false)             \
    P(TransparenceGradient, TOpenGradient, "FillTransparenceGradient", ocStruct, oaReadWrite, false)               \
    P(GradientName, QString, "FillGradientName", ocString, oaReadWrite, false)                                     \
    P(Gradient, TOpenGradient, "FillGradient", ocStruct, oaReadWrite, false)                                       \
    P(HatchName, QString, "FillHatchName", ocString, oaReadWrite, false)                                           \
    P(Hatch, TOpenHatch, "FillHatch", ocStruct, oaReadWrite, false)                                                \
    P(Background, bool, "FillBackground", ocBoolean, oaReadWrite, false)

// Gradient and Hatch are passed as whole structs. To change one field, such as the angle, read the
// struct, alter the field and assign the struct back.
class TOOShFill : public TOOPropertyObject
{
public:
    using TOOPropertyObject::TOOPropertyObject;
    TLX_OO_SH_FILL_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOShFill>> &PropertyRows();
};

} // namespace tlx
