#pragma once
// The arithmetic of the real-number spin edit (ui/widgets/float_spin_edit.h)
// without the widget: its units, the reading of its text into a value and a
// unit, rounding and bounds, stepping, and the filter on typed characters.
// All of it is done in long double. Numbers are written and read in
// EditNumberLocale(), the locale that the kit parameters' edit texts use
// too. GUI thread only.

#include "foundation/exception.h"

#include <QString>

#include <functional>
#include <vector>

namespace tlx {

using TFloatValue = long double;

// A value v in this unit is v * divi / mult in the base unit.
struct TUnit
{
    QString name;
    int divi = 1;
    int mult = 1;
};

// The edit's list of units, numbered from 0; unit -1 is "no unit", with
// which the conversions leave a value as it is.
class TUnitCalculator
{
public:
    int Count() const { return int(FUnit.size()); }
    const TUnit &Unit(int AIndex) const { return FUnit.at(size_t(AIndex)); }

    void Clear() { FUnit.clear(); }
    // A unit whose mult or divi is 0 is not added: the conversions divide
    // by both.
    void AddUnit(const QString &AName, int AMult, int ADivi);
    // The units text: name|mult|divi for each unit, all joined by "|". Groups
    // whose factors are not both integers (or are 0) are dropped, and so is
    // a group left incomplete at the end.
    void SetUnitsText(const QString &AText);
    QString GetUnitsText() const;
    // The first unit named exactly AName; -1 when none.
    int FindUnit(const QString &AName) const;
    // A value in AUnit to the base unit, and back. Unit -1, or a number
    // without a unit, leaves the value as it is.
    TFloatValue FromUnit(int AUnit, TFloatValue AValue) const;
    TFloatValue ToUnit(int AUnit, TFloatValue AValue) const;

private:
    void ParseUnits(const QString &AText);

    std::vector<TUnit> FUnit;
};

// A precision outside -20..20 (class name "EInvalidArgument").
class EInvalidArgument : public Exception
{
public:
    explicit EInvalidArgument(const QString &AMessage) : Exception(AMessage, "EInvalidArgument") {}
};

inline constexpr int MinFloatPrecision = -20;
inline constexpr int MaxFloatPrecision = 20;

// AValue rounded at the decimal position 10^APrecision (-2: hundredths),
// a half to the even neighbour (0.125 gives 0.12, 0.375 gives 0.38).
// Raises EInvalidArgument for a precision outside -20..20.
TFloatValue RoundToPrecision(TFloatValue AValue, int APrecision);
// A number in the general format of EditNumberLocale(): up to 15
// significant digits, no group separators.
QString FloatToEditText(TFloatValue AValue);
// A number written in EditNumberLocale(); false when AText is none.
bool EditTextToFloat(const QString &AText, TFloatValue &AValue);

// The state of a real-number spin edit: the text as shown and typed, the
// value it was last read as, its bounds, step, precision and units. The
// text is the operator's until something reads it (Value, UnitValue, a
// unit change, leaving the field); writing a value rewrites it, clamped and
// rounded, followed by the unit's name.
class TFloatSpinEditModel
{
public:
    TFloatSpinEditModel() = default;

    QString Text() const { return FText; }
    // The text as the operator left it; nothing is read or fired.
    void SetText(const QString &AText) { FText = AText; }
    // Fired when an operation rewrites the text, with the new text, only
    // when it differs from the old one.
    std::function<void(const QString &AText)> OnTextChanged;

    // Bounds in the base unit; none while the two are equal.
    TFloatValue MinValue() const { return FMinValue; }
    void SetMinValue(TFloatValue AValue) { FMinValue = AValue; }
    TFloatValue MaxValue() const { return FMaxValue; }
    void SetMaxValue(TFloatValue AValue) { FMaxValue = AValue; }
    // The step of the arrows, in the current unit.
    TFloatValue Increment() const { return FIncrement; }
    void SetIncrement(TFloatValue AValue) { FIncrement = AValue; }
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool AValue) { FEditorEnabled = AValue; }
    bool DecimalEnabled() const { return FDecimalEnabled; }
    void SetDecimalEnabled(bool AValue) { FDecimalEnabled = AValue; }
    bool NegativeEnabled() const { return FNegativeEnabled; }
    void SetNegativeEnabled(bool AValue) { FNegativeEnabled = AValue; }

    int Precision() const { return FPrecision; }
    // Rewrites the text at the new precision. Raises EInvalidArgument for a
    // precision outside -20..20 and keeps the old one.
    void SetPrecision(int AValue);
    // The units text as last normalised (only the valid units).
    QString Unites() const { return Funites; }
    void SetUnites(const QString &AText);
    int CurrentUnit() const { return FCurrentUnit; }
    // Shows the same value in unit AValue (-1..Count()-1; others ignored).
    void SetCurrentUnit(int AValue);
    int DefaultUnit() const { return FDefaultUnit; }
    // The unit of a text that names none (-1..Count()-1; others ignored).
    void SetDefaultUnit(int AValue);
    const TUnitCalculator &UnitList() const { return FUnitList; }

    // The text read, in the base unit, not clamped.
    TFloatValue Value();
    void SetValue(TFloatValue AValue);
    // The text read, in the current unit.
    TFloatValue UnitValue();
    void SetUnitValue(TFloatValue AValue);
    // One Increment up or down in the current unit, clamped.
    void StepUp() { SetUnitValue(UnitValue() + FIncrement); }
    void StepDown() { SetUnitValue(UnitValue() - FIncrement); }
    // Leaving the field: the text read, then written back clamped and
    // rounded with its unit.
    void FocusExit();

    // Reads AText into the value and the current unit: the number before
    // the unit's name in the current unit (the default unit when the name
    // is no unit's); a text without a number reads as MinValue and keeps
    // the unit.
    void ParseText(const QString &AText);
    TFloatValue ClampValue(TFloatValue AValue) const;

    // A typed character as the edit takes it: "," and "." stand for the
    // locale's decimal separator.
    QChar TypedChar(QChar AKey) const;
    // Whether the edit takes a typed character (after TypedChar): backspace,
    // digits, "-" while negatives are allowed, one decimal separator while
    // decimals are allowed; nothing while the editor is disabled; never
    // Enter (13).
    bool AcceptChar(QChar AKey) const;

private:
    void ChangeText(const QString &AText);

    QString FText = QStringLiteral("0");
    TFloatValue FMinValue = 0;
    TFloatValue FMaxValue = 0;
    TFloatValue FIncrement = 1;
    bool FEditorEnabled = true;
    QString Funites;
    int FCurrentUnit = -1;
    int FPrecision = -2;
    TFloatValue FValue = 0;
    int FDefaultUnit = -1;
    bool FDecimalEnabled = false;
    bool FNegativeEnabled = false;
    TUnitCalculator FUnitList;
};

} // namespace tlx
