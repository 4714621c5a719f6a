/*
 * Turns the text of a number edit into a value with a unit and back again. The value is held in
 * the base unit; typed text is parsed, converted from its unit and kept, and a write clamps,
 * rounds, converts to the current unit and rewrites the text. The text is the source: the value
 * getters parse it again on each call, which can also switch the current unit. Operations that
 * change the units therefore parse first, while the old list and default still apply, and write
 * afterwards.
 */
#include "ui/float_spin_edit.h"

#include "foundation/utils.h"

#include <QLocale>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <string>

namespace tlx {

namespace {

QChar DecimalSeparator()
{
    const QString point = EditNumberLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

// Multiplies up from 1, so an exponent of 0 or below gives 1; callers pass the magnitude and
// choose between multiplying and dividing themselves.
TFloatValue PowerOfTen(int AExponent)
{
    TFloatValue result = 1;
    for (int i = 0; i < AExponent; ++i)
        result *= 10;
    return result;
}

bool ToInteger(const QString &AText, int &AValue)
{
    bool ok = false;
    AValue = AText.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// ---- TUnitCalculator ----------------------------------------------------------

void TUnitCalculator::AddUnit(const QString &AName, int AMult, int ADivi)
{
    if (AMult == 0 || ADivi == 0)
        return;
    // The struct lists divi before mult, the reverse of the parameters, so the order here matters.
    FUnit.push_back(TUnit{AName, ADivi, AMult});
}

void TUnitCalculator::SetUnitsText(const QString &AText)
{
    Clear();
    ParseUnits(AText);
}

void TUnitCalculator::ParseUnits(const QString &AText)
{
    const QStringList tokens = AText.split(QLatin1Char('|'));
    // Stops at the last full group: "m|1|1|cm|100" has five tokens, so the group starting at 3 is
    // not read. A dropped group takes no index, and the units after it move up.
    for (int i = 0; i + 2 < tokens.size(); i += 3) {
        int mult = 0;
        int divi = 0;
        if (ToInteger(tokens[i + 1], mult) && ToInteger(tokens[i + 2], divi))
            AddUnit(tokens[i], mult, divi);
    }
}

QString TUnitCalculator::GetUnitsText() const
{
    QStringList parts;
    for (const TUnit &unit : FUnit)
        parts << unit.name << QString::number(unit.mult) << QString::number(unit.divi);
    return parts.join(QLatin1Char('|'));
}

int TUnitCalculator::FindUnit(const QString &AName) const
{
    // With duplicate names the lowest index wins; the match is case-sensitive.
    for (int i = 0; i < Count(); ++i)
        if (FUnit[size_t(i)].name == AName)
            return i;
    return -1;
}

TFloatValue TUnitCalculator::FromUnit(int AUnit, TFloatValue AValue) const
{
    if (AUnit < 0 || AUnit >= Count())
        return AValue;
    const TUnit &unit = FUnit[size_t(AUnit)];
    // With "cm|100|1", 250 cm becomes 250 * 1 / 100 = 2.5 in the base unit. AValue leads the
    // expression, so the division is not done in integers.
    return AValue * unit.divi / unit.mult;
}

TFloatValue TUnitCalculator::ToUnit(int AUnit, TFloatValue AValue) const
{
    if (AUnit < 0 || AUnit >= Count())
        return AValue;
    const TUnit &unit = FUnit[size_t(AUnit)];
    return AValue * unit.mult / unit.divi;
}

// ---- Numbers ------------------------------------------------------------------

TFloatValue RoundToPrecision(TFloatValue AValue, int APrecision)
{
    if (APrecision < MinFloatPrecision || APrecision > MaxFloatPrecision)
        throw EInvalidArgument(QStringLiteral("Precision %1 outside %2..%3")
                                   .arg(APrecision)
                                   .arg(MinFloatPrecision)
                                   .arg(MaxFloatPrecision));
    // Scaling by an exact power of ten (10^20 still is one in long double)
    // keeps 0.125 a true half at hundredths.
    TFloatValue result;
    // At -2 the scale is 100 and 0.125 becomes 12.5, then 12, then 0.12. At 1 the scale is 10 and
    // 25 becomes 2.5, then 2, then 20. The half goes to even because nearbyint follows the current
    // rounding mode, which is to-nearest-even by default.
    if (APrecision < 0) {
        const TFloatValue scale = PowerOfTen(-APrecision);
        result = std::nearbyint(AValue * scale) / scale;
    } else {
        const TFloatValue scale = PowerOfTen(APrecision);
        result = std::nearbyint(AValue / scale) * scale;
    }
    return result == 0 ? 0 : result; // no "-0"
}

QString FloatToEditText(TFloatValue AValue)
{
    // Negative zero compares equal to 0, so this replaces it and no minus sign is shown.
    if (AValue == 0)
        AValue = 0;
    return EditNumberLocale().toString(double(AValue), 'g', 15);
}

bool EditTextToFloat(const QString &AText, TFloatValue &AValue)
{
    const QLocale locale = EditNumberLocale();
    bool ok = false;
    const double value = locale.toDouble(AText, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    // Stored before the second pass, so that every early exit below still leaves a usable result.
    AValue = value;

    // The same number once more at long double precision.
    const QString text = AText.trimmed();
    const QString point = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();
    const QString exponent = locale.exponential();
    // from_chars knows only "." as the point and refuses a leading plus, so the locale's symbols
    // are rewritten and plus signs dropped.
    std::string ascii;
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = QStringView(text).mid(i);
        if (!point.isEmpty() && rest.startsWith(point)) {
            ascii += '.';
            i += point.size();
        } else if (!minus.isEmpty() && rest.startsWith(minus)) {
            ascii += '-';
            i += minus.size();
        } else if (!plus.isEmpty() && rest.startsWith(plus)) {
            i += plus.size();
        } else if (!exponent.isEmpty() && rest.startsWith(exponent, Qt::CaseInsensitive)) {
            ascii += 'e';
            i += exponent.size();
        } else if (text[i].isDigit()) {
            // digitValue also maps the digits of other scripts to 0..9.
            ascii += char('0' + text[i].digitValue());
            ++i;
        } else {
            return true; // keep the double reading
        }
    }
    long double precise = 0;
    const char *end = ascii.data() + ascii.size();
    const auto [ptr, ec] = std::from_chars(ascii.data(), end, precise);
    // The precise reading replaces the double only if the whole text was consumed and the result
    // is in range.
    if (ec == std::errc() && ptr == end && std::isfinite(precise))
        AValue = precise;
    return true;
}

// ---- TFloatSpinEditModel ----------------------------------------------------------

void TFloatSpinEditModel::ChangeText(const QString &AText)
{
    if (AText == FText)
        return;
    // Stored before the callback, so a handler that calls Text() already sees the new text.
    FText = AText;
    if (OnTextChanged)
        OnTextChanged(FText);
}

void TFloatSpinEditModel::ParseText(const QString &AText)
{
    // Set first as the result for both early returns below.
    FValue = FMinValue;
    const QChar point = DecimalSeparator();
    qsizetype n = AText.size();
    auto numeric = [&](QChar c) {
        return c == QLatin1Char('+') || c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
               || c == point;
    };
    // Walks back from the end over the unit's name: "12.5 mm" stops at n = 4, leaving "12.5" as
    // the number and "mm" as the name once trimmed.
    while (n > 0 && !numeric(AText[n - 1]))
        --n;
    if (n == 0)
        return;
    TFloatValue number = 0;
    if (!EditTextToFloat(AText.left(n), number))
        return;
    FCurrentUnit = FUnitList.FindUnit(AText.mid(n).trimmed());
    if (FCurrentUnit == -1)
        FCurrentUnit = FDefaultUnit;
    FValue = FUnitList.FromUnit(FCurrentUnit, number);
}

TFloatValue TFloatSpinEditModel::ClampValue(TFloatValue AValue) const
{
    const TFloatValue rounded = RoundToPrecision(AValue, FPrecision);
    if (FMaxValue == FMinValue)
        return rounded;
    // The bounds are compared with the unrounded value, and a bound is returned exactly as set,
    // not rounded to the precision.
    if (AValue < FMinValue)
        return FMinValue;
    if (AValue > FMaxValue)
        return FMaxValue;
    return rounded;
}

void TFloatSpinEditModel::SetValue(TFloatValue AValue)
{
    FValue = ClampValue(AValue);
    // Rounded a second time because the conversion can bring new decimals. With "cm|100|1" at
    // precision -2, 1.234 is kept as 1.23 and shown as "123 cm".
    QString text = FloatToEditText(RoundToPrecision(FUnitList.ToUnit(FCurrentUnit, FValue), FPrecision));
    if (FCurrentUnit >= 0 && FCurrentUnit < FUnitList.Count())
        text += QLatin1Char(' ') + FUnitList.Unit(FCurrentUnit).name;
    ChangeText(text);
}

TFloatValue TFloatSpinEditModel::Value()
{
    ParseText(FText);
    return FValue;
}

TFloatValue TFloatSpinEditModel::UnitValue()
{
    // Must come before the conversion, since the text may name another unit; StepUp and StepDown
    // then add the increment in that same unit.
    ParseText(FText);
    return FUnitList.ToUnit(FCurrentUnit, FValue);
}

void TFloatSpinEditModel::SetUnitValue(TFloatValue AValue) { SetValue(FUnitList.FromUnit(FCurrentUnit, AValue)); }

void TFloatSpinEditModel::FocusExit()
{
    ParseText(FText);
    SetValue(FValue);
}

void TFloatSpinEditModel::SetPrecision(int AValue)
{
    if (AValue == FPrecision)
        return;
    if (AValue < MinFloatPrecision || AValue > MaxFloatPrecision)
        throw EInvalidArgument(QStringLiteral("Precision %1 outside %2..%3")
                                   .arg(AValue)
                                   .arg(MinFloatPrecision)
                                   .arg(MaxFloatPrecision));
    FPrecision = AValue;
    SetValue(FValue);
}

void TFloatSpinEditModel::SetUnites(const QString &AText)
{
    // The current index belongs to the old list, so the text has to be read before the list is
    // replaced.
    ParseText(FText);
    FUnitList.SetUnitsText(AText);
    Funites = FUnitList.GetUnitsText();
    if (FCurrentUnit >= FUnitList.Count())
        FCurrentUnit = -1;
    // A default unit that the new list no longer has would name nothing.
    if (FDefaultUnit >= FUnitList.Count())
        FDefaultUnit = -1;
    SetValue(FValue);
}

void TFloatSpinEditModel::SetCurrentUnit(int AValue)
{
    if (AValue < -1 || AValue >= FUnitList.Count())
        return;
    // Read before the comparison, because the typed text itself may change the current unit.
    ParseText(FText);
    if (AValue == FCurrentUnit)
        return;
    FCurrentUnit = AValue;
    SetValue(FValue);
}

void TFloatSpinEditModel::SetDefaultUnit(int AValue)
{
    if (AValue < -1 || AValue >= FUnitList.Count())
        return;
    // A text that names no unit is still read under the old default. With no unit so far, "5"
    // reads as 5 base units, and making "cm|100|1" the default then shows "500 cm".
    ParseText(FText);
    FDefaultUnit = AValue;
    if (FCurrentUnit == -1)
        FCurrentUnit = AValue;
    SetValue(FValue);
}

QChar TFloatSpinEditModel::TypedChar(QChar AKey) const
{
    if (AKey == QLatin1Char(',') || AKey == QLatin1Char('.'))
        return DecimalSeparator();
    return AKey;
}

bool TFloatSpinEditModel::AcceptChar(QChar AKey) const
{
    constexpr char16_t Enter = 13;
    constexpr char16_t Backspace = 8;
    if (AKey.unicode() == Enter)
        return false;
    // Backspace is named separately because its code lies below the space.
    if (!FEditorEnabled && (AKey.unicode() == Backspace || AKey.unicode() >= u' '))
        return false;
    const QChar point = DecimalSeparator();
    const bool digit = AKey >= QLatin1Char('0') && AKey <= QLatin1Char('9');
    if (!(AKey.unicode() == Backspace || AKey == QLatin1Char('-') || digit || AKey == point))
        return false;
    if (AKey == point && !FDecimalEnabled)
        return false;
    if (AKey == QLatin1Char('-') && !FNegativeEnabled)
        return false;
    // Looks at the whole stored text, so FText must be up to date with the edit before each key is
    // tested.
    if (AKey == point && FText.contains(point))
        return false;
    return true;
}

} // namespace tlx
