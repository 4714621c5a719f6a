/*
 * Describes text formatting as two tables of rows, each row giving a C++ member name and type, the
 * suite's property name, a conversion and an access mode. A table is expanded once inside its
 * class to declare the members and once in the source file to define PropertyRows, so both follow
 * from the same rows. The enums and structs ahead of the tables are the value types those rows
 * use. The paragraph class also owns a margin and a border object, which work on the same suite
 * object and pass their changes on to it.
 */
#pragma once
// Character and paragraph properties of any text-bearing suite object (a
// cursor, a cell or range, a chart title). The owner points them at its
// object each time it hands them out and may listen to their change
// notification, fired once after every write.

#include "reports/open_office_borders.h"

namespace tlx {

// The enumerators here and in the enums below stand in the order of the suite's own constants,
// e.g. FontUnderline from NONE, 0, to BOLDWAVE, 18, or ParagraphAdjust from LEFT to STRETCH. Keep
// that order and add nothing in the middle. TOpenFE is the exception to plain counting: in the
// suite's FontEmphasis the marks above the text are 1 to 4 but those below it start at 11, so
// position and constant part company at ofeDotBelow. Its row in the character table therefore
// names ocEmphasis, where the other enum rows name ocEnum.
TLX_OO_ENUM(TOpenFU, ofuNone, ofuSingle, ofuDouble, ofuDotted, ofuDontKnow, ofuDash, ofuLongDash, ofuDashDot,
            ofuDashDotDot, ofuSmallWave, ofuWave, ofuDoubleWave, ofuBold, ofuBoldDotted, ofuBoldDash,
            ofuBoldLongDash, ofuBoldDashDot, ofuBoldDashDotDot, ofuBoldWave)
TLX_OO_ENUM(TOpenFP, ofpNone, ofpOblique, ofpItalic, ofpDontKnow, ofpReverseOblique, ofpReverseItalic)
TLX_OO_ENUM(TOpenFS, ofsNone, ofsSingle, ofsDouble, ofsDontKnow, ofsBold, ofsSlash, ofsX)
TLX_OO_ENUM(TOpenFE, ofeNone, ofeDotAbove, ofeCircleAbove, ofeDiskAbove, ofeAccentAbove, ofeDotBelow,
            ofeCircleBelow, ofeDiskBelow, ofeAccentBelow)
TLX_OO_ENUM(TOpenCM, ocmNone, ocmUpper, ocmLower, ocmTitle, ocmSmallcaps)
TLX_OO_ENUM(TOpenFR, ofrNone, ofrEmbossed, ofrEngraved)
TLX_OO_ENUM(TOpenPHA, ophLeft, ophRight, ophBlock, ophCenter, ophStretch)
TLX_OO_ENUM(TOpenPVA, opvAutomatic, opvBaseLine, opvTop, opvCenter, opvBottom)
TLX_OO_ENUM(TOpenBT, obtNone, obtColumnBefore, obtColumnAfter, obtColumnBoth, obtPageBefore, obtPageAfter,
            obtPageBoth)
TLX_OO_ENUM(TOpenLS, olsProp, olsMinimum, olsLeading, olsFix)

#define TLX_OO_LINE_SPACING_FIELDS(F) F(Mode, TOpenLS, ocEnum) F(Height, int, ocInteger)
TLX_OO_STRUCT(TOpenLineSpacing, "com.sun.star.style.LineSpacing", TLX_OO_LINE_SPACING_FIELDS)

#define TLX_OO_DROP_CAP_FORMAT_FIELDS(F) F(Lines, int, ocInteger) F(Count, int, ocInteger) F(Distance, int, ocInteger)
TLX_OO_STRUCT(TOpenDropCapFormat, "com.sun.star.style.DropCapFormat", TLX_OO_DROP_CAP_FORMAT_FIELDS)

#define TLX_OO_CHAR_TABLE(P)                                                                                       \
    P(FontName, QString, "CharFontName", ocString, oaReadWrite, true)                                              \
    P(FontStyleName, QString, "CharFontStyleName", ocString, oaReadWrite, true)                                    \
    P(Color, int, "CharColor", ocColor, oaReadWrite, true)                                                         \
    P(Escapement, int, "CharEscapement", ocInteger, oaReadWrite, true)                                             \
    P(Height, int, "CharHeight", ocRound, oaReadWrite, true)                                                       \
    P(Underline, TOpenFU, "CharUnderline", ocEnum, oaReadWrite, true)                                              \
    P(Weight, int, "CharWeight", ocRound, oaReadWrite, true)                                                       \
    P(Posture, TOpenFP, "CharPosture", ocEnum, oaReadWrite, true)                                                  \
    P(AutoKerning, bool, "CharAutoKerning", ocBoolean, oaReadWrite, true)                                          \
    P(BackColor, int, "CharBackColor", ocColor, oaReadWrite, true)                                                 \
    P(BackColorTransparent, bool, "CharBackTransparent", ocBoolean, oaReadWrite, true)                             \
    P(CaseMap, TOpenCM, "CharCaseMap", ocEnum, oaReadWrite, true)                                                  \
    P(CrossedOut, bool, "CharCrossedOut", ocBoolean, oaReadWrite, true)                                            \
    P(Flash, bool, "CharFlash", ocBoolean, oaReadWrite, true)                                                      \
    P(Strikeout, TOpenFS, "CharStrikeout", ocEnum, oaReadWrite, true)                                              \
    P(WordMode, bool, "CharWordMode", ocBoolean, oaReadWrite, true)                                                \
    P(Kerning, int, "CharKerning", ocInteger, oaReadWrite, true)                                                   \
    P(KeepTogether, bool, "CharKeepTogether", ocBoolean, oaReadWrite, true)                                        \
    P(NoLineBreak, bool, "CharNoLineBreak", ocBoolean, oaReadWrite, true)                                          \
    P(Shadowed, bool, "CharShadowed", ocBoolean, oaReadWrite, true)                                                \
    P(StyleName, QString, "CharStyleName", ocString, oaReadWrite, true)                                            \
    P(Contoured, bool, "CharContoured", ocBoolean, oaReadWrite, true)                                              \
    P(CombineIsOn, bool, "CharCombineIsOn", ocBoolean, oaReadWrite, true)                                          \
    P(CombinePrefix, QString, "CharCombinePrefix", ocString, oaReadWrite, true)                                    \
    P(CombineSuffix, QString, "CharCombineSuffix", ocString, oaReadWrite, true)                                    \
    P(Emphasis, TOpenFE, "CharEmphasis", ocEmphasis, oaReadWrite, true)                                            \
    P(Relief, TOpenFR, "CharRelief", ocEnum, oaReadWrite, true)                                                    \
    P(Rotation, int, "CharRotation", ocInteger, oaReadWrite, true)                                                 \
    P(RotationIsFitToLine, bool, "CharRotationIsFitToLine", ocBoolean, oaReadWrite, true)                          \
    P(ScaleWidth, int, "CharScaleWidth", ocInteger, oaReadWrite, true)                                             \
    P(EscapementHeight, int, "CharEscapementHeight", ocInteger, oaReadWrite, true)                                 \
    P(NoHyphenation, bool, "CharNoHyphenation", ocBoolean, oaReadWrite, true)                                      \
    P(UnderlineColor, int, "CharUnderlineColor", ocColor, oaReadWrite, true)                                       \
    P(UnderlineHasColor, bool, "CharUnderlineHasColor", ocBoolean, oaReadWrite, true)                              \
    P(Hidden, bool, "CharHidden", ocBoolean, oaReadWrite, true)

class TOOCharProperties : public TOOPropertyObject
{
public:
    using TOOPropertyObject::TOOPropertyObject;
    // Declares the members of the character table. CharHeight and CharWeight are floating-point
    // numbers in the suite but int here, which is why their rows use ocRound and not ocInteger; a
    // height of 10.5 points has no exact int. A new property needs just a row in the table, as the
    // declaration and the entry in PropertyRows both come from it.
    TLX_OO_CHAR_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOCharProperties>> &PropertyRows();
};

// Suite property names are case-sensitive and not uniform: most carry the Para prefix, but
// PageDescName, BreakType, NumberingLevel and others do not, so copy them exactly. PageStyleName
// is the one row that is read-only. Three rows carry whole structs: LineSpacing, DropCapFormat and
// ShadowFormat. In TOpenLineSpacing the meaning of Height depends on Mode: with olsProp it is a
// percentage, so 150 is one and a half lines, while the other modes take hundredths of a
// millimetre. Each row but the last must end in a backslash.
#define TLX_OO_PARA_TABLE(P)                                                                                       \
    P(HoriAlignment, TOpenPHA, "ParaAdjust", ocEnum, oaReadWrite, true)                                            \
    P(VertAlignment, TOpenPVA, "ParaVertAlignment", ocEnum, oaReadWrite, true)                                     \
    P(LastLineAlignment, TOpenPHA, "ParaLastLineAdjust", ocEnum, oaReadWrite, true)                                \
    P(LineSpacing, TOpenLineSpacing, "ParaLineSpacing", ocStruct, oaReadWrite, true)                               \
    P(BackColor, int, "ParaBackColor", ocColor, oaReadWrite, true)                                                 \
    P(BackColorTransparent, bool, "ParaBackTransparent", ocBoolean, oaReadWrite, true)                             \
    P(FirstLineIndent, int, "ParaFirstLineIndent", ocInteger, oaReadWrite, true)                                   \
    P(IsAutoFirstLineIndent, bool, "ParaIsAutoFirstLineIndent", ocBoolean, oaReadWrite, true)                      \
    P(ExpandSingleWord, bool, "ParaExpandSingleWord", ocBoolean, oaReadWrite, true)                                \
    P(LineNumberCount, bool, "ParaLineNumberCount", ocBoolean, oaReadWrite, true)                                  \
    P(LineNumberStartValue, int, "ParaLineNumberStartValue", ocInteger, oaReadWrite, true)                         \
    P(PageDescName, QString, "PageDescName", ocString, oaReadWrite, true)                                          \
    P(PageNumberOffset, int, "PageNumberOffset", ocInteger, oaReadWrite, true)                                     \
    P(RegisterModeActive, bool, "ParaRegisterModeActive", ocBoolean, oaReadWrite, true)                            \
    P(StyleName, QString, "ParaStyleName", ocString, oaReadWrite, true)                                            \
    P(PageStyleName, QString, "PageStyleName", ocString, oaRead, false)                                            \
    P(DropCapFormat, TOpenDropCapFormat, "DropCapFormat", ocStruct, oaReadWrite, true)                             \
    P(DropCapWholeWord, bool, "DropCapWholeWord", ocBoolean, oaReadWrite, true)                                    \
    P(DropCapCharStyleName, QString, "DropCapCharStyleName", ocString, oaReadWrite, true)                          \
    P(KeepTogether, bool, "ParaKeepTogether", ocBoolean, oaReadWrite, true)                                        \
    P(Split, bool, "ParaSplit", ocBoolean, oaReadWrite, true)                                                      \
    P(NumberingLevel, int, "NumberingLevel", ocInteger, oaReadWrite, true)                                         \
    P(NumberingStartValue, int, "NumberingStartValue", ocInteger, oaReadWrite, true)                               \
    P(IsNumberingRestart, bool, "ParaIsNumberingRestart", ocBoolean, oaReadWrite, true)                            \
    P(NumberingStyleName, QString, "NumberingStyleName", ocString, oaReadWrite, true)                              \
    P(Orphans, int, "ParaOrphans", ocInteger, oaReadWrite, true)                                                   \
    P(Widows, int, "ParaWidows", ocInteger, oaReadWrite, true)                                                     \
    P(ShadowFormat, TOpenShadowFormat, "ShadowFormat", ocStruct, oaReadWrite, true)                                \
    P(BorderDistance, int, "BorderDistance", ocInteger, oaReadWrite, true)                                         \
    P(BreakType, TOpenBT, "BreakType", ocEnum, oaReadWrite, true)                                                  \
    P(IsHyphenation, bool, "ParaIsHyphenation", ocBoolean, oaReadWrite, true)                                      \
    P(HyphenationMaxHyphens, int, "ParaHyphenationMaxHyphens", ocInteger, oaReadWrite, true)                       \
    P(HyphenationMaxLeadingChars, int, "ParaHyphenationMaxLeadingChars", ocInteger, oaReadWrite, true)             \
    P(HyphenationMaxTrailingChars, int, "ParaHyphenationMaxTrailingChars", ocInteger, oaReadWrite, true)           \
    P(IsConnectBorder, bool, "ParaIsConnectBorder", ocBoolean, oaReadWrite, true)

// Cannot be copied or moved: the unique_ptr members rule out copying, and the declared destructor
// keeps a move constructor from being generated. That matters because the callbacks set in the
// constructor hold this object's address.
class TOOParaProperties : public TOOPropertyObject
{
public:
    // Makes both parts with the same bridge and hooks their change notices to DoChange, so a
    // listener of the paragraph also hears of writes to its margin or border. Neither part is
    // pointed at an object yet; that waits for Margin() or Border().
    explicit TOOParaProperties(IOfficeBridge &ABridge);
    // Drops the two parts in the destructor's body, while the object their callbacks refer to is
    // still whole.
    ~TOOParaProperties() override;

    // Extends the base version to both owned parts, so that they do not hold on to a suite object
    // the paragraph has let go. A further owned part would have to be added here too.
    void ClearObjects() override;
    // Points the margin at the paragraph's current object and returns it. Ask again after the
    // paragraph has been pointed elsewhere instead of keeping the reference, because this call is
    // what brings the margin up to date. The margin stays owned by the paragraph and ends with it.
    TOOParaMargin &Margin();
    // Works as Margin() does, for the border part. It is separate from the BorderDistance row of
    // the table, which is a single integer property of the paragraph itself.
    TOOBorderDistance &Border();
    // Declares the members of the paragraph table. Their names share the class with Margin() and
    // Border(), so a row must not be called by either of those.
    TLX_OO_PARA_TABLE(TLX_OO_DECLARE_PROP)
    static const QList<TOOPropertyRow<TOOParaProperties>> &PropertyRows();

private:
    // Set in the constructor and reset only in the destructor, so the methods use it without a
    // null check.
    std::unique_ptr<TOOParaMargin> FParaMargin;
    // Not null for the same span as FParaMargin. The object is never replaced in between, so
    // Border() returns the same address each time.
    std::unique_ptr<TOOBorderDistance> FBorder;
};

} // namespace tlx
