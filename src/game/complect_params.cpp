/*
 * Keeps the numeric settings of every kit and team set: one definition list, complect_params.def,
 * is expanded both into a static row table and into the parameter objects of each set. A value is
 * held in its stored scale and limited to its range in SetOrigValue, which the edit, load and
 * default paths go through; editors see it converted to text and back. The list builds its sets in
 * a fixed order, and copying, loading and saving rely on that order being the same everywhere.
 */
#include "game/complect_params.h"

#include "foundation/utils.h"

#include <QLocale>

#include <cmath>
#include <type_traits>

namespace tlx {

namespace {

// MilesTag II damage table: index = code.
constexpr std::array<int, 16> DamageTable = {1, 2, 4, 5, 7, 10, 15, 17, 20, 25, 30, 35, 40, 50, 75, 100};

// Kits and files take a value rounded to the nearest integer, a half to the
// even one (12.5 gives 12).
int RoundHalfEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

// The one locale of edited numbers, shared with the real-number spin edit.
QLocale EditLocale() { return EditNumberLocale(); }

// Row i must describe parameter i of a set, because Load and Save pair Rows[i] with FParams[i].
// Both come from the same include, so reordering the definitions moves them together.
const TComplectParamRow Rows[] = {
#define TLX_COMPLECT_PARAM(Name, Key, Def, Read, Min, Max, EditMin, EditMax, Type, K, Class) \
    {cpt_##Name, Key, Def, Read, Min, Max, EditMin, EditMax, Type, K, std::is_same_v<Class, TComplectValueParamWithYron>},
#include "game/complect_params.def"
#undef TLX_COMPLECT_PARAM
};
static_assert(std::size(Rows) == ComplectParamTypeCount);

// The IDs of the sets in list order: general, red, blue, yellow, green,
// then the kits.
constexpr int TeamSetIDs[] = {0, -1, -2, -4, -3};

} // namespace

// Code 6 gives 15; a code outside 0..15 gives 1, the same damage as code 0.
int DamageCodeToDamage(int ACode)
{
    return ACode >= 0 && ACode < int(DamageTable.size()) ? DamageTable[ACode] : 1;
}

// Matches exact table entries and does not look for the nearest: 10 gives code 5, while 12 is not
// in the table and gives code 0.
int DamageToDamageCode(int ADamage)
{
    for (int i = 0; i < int(DamageTable.size()); ++i)
        if (DamageTable[i] == ADamage)
            return i;
    return 0;
}

std::span<const TComplectParamRow> ComplectParamRows() { return Rows; }

// ---- TComplectValueParam ----------------------------------------------------

TComplectValueParam::TComplectValueParam(TComplectParamType AParamType, int AKoeffUmnogen, TTypeVal ATypeVal,
                                         double ADefVal, double AEditMinValue, double AEditMaxValue,
                                         double AOrigMinValue, double AOrigMaxValue)
    : FParamType(AParamType)
    , FKoeffUmnogen(AKoeffUmnogen)
    , FTypeVal(ATypeVal)
    , FDefVal(ADefVal)
    , FEditMinValue(AEditMinValue)
    , FEditMaxValue(AEditMaxValue)
    , FOrigMinValue(AOrigMinValue)
    , FOrigMaxValue(AOrigMaxValue)
{
    // Runs after the limits are initialised, so a default outside them is limited too.
    SetOrigValue(ADefVal);
}

void TComplectValueParam::SetOrigValue(double AValue)
{
    if (AValue > FOrigMaxValue)
        AValue = FOrigMaxValue;
    // Tested last, so the minimum wins if the limits ever cross.
    if (AValue < FOrigMinValue)
        AValue = FOrigMinValue;
    FOrigValue = AValue;
}

double TComplectValueParam::EditValue() const
{
    return FTypeVal == TvFloat ? FOrigValue / 10 : FOrigValue;
}

void TComplectValueParam::SetEditValue(double AValue)
{
    SetOrigValue(FTypeVal == TvFloat ? AValue * 10 : AValue);
}

int TComplectValueParam::SendValueInt() const { return RoundHalfEven(SendValue()); }

QString TComplectValueParam::AsEditString() const
{
    return EditLocale().toString(EditValue(), 'f', QLocale::FloatingPointShortest);
}

void TComplectValueParam::ToEditString(const QString &AValue)
{
    bool ok = false;
    const double value = EditLocale().toDouble(AValue.trimmed(), &ok);
    // The finite test matters because NaN fails both range comparisons in SetOrigValue and would
    // be stored as it is. Unreadable text restores the default; a readable number out of range is
    // limited instead.
    if (ok && std::isfinite(value))
        SetEditValue(value);
    else
        SetOrigValue(FDefVal);
}

// Takes over the source's limits and type along with its value, so the value needs no new range
// check.
void TComplectValueParam::Assign(const TComplectValueParam &Source)
{
    FParamType = Source.FParamType;
    FOrigMinValue = Source.FOrigMinValue;
    FOrigMaxValue = Source.FOrigMaxValue;
    FEditMinValue = Source.FEditMinValue;
    FEditMaxValue = Source.FEditMaxValue;
    FDefVal = Source.FDefVal;
    FTypeVal = Source.FTypeVal;
    FOrigValue = Source.FOrigValue;
    FKoeffUmnogen = Source.FKoeffUmnogen;
}

// ---- TComplectValueParamWithYron --------------------------------------------

QString TComplectValueParamWithYron::AsEditString() const
{
    return QString::number(DamageCodeToDamage(RoundHalfEven(OrigValue())));
}

// The text is a damage, the stored value its code: "10" stores 5. Text that is no integer, or a
// damage missing from the table, ends as code 0 before the range is applied.
void TComplectValueParamWithYron::ToEditString(const QString &AValue)
{
    bool ok = false;
    int damage = AValue.trimmed().toInt(&ok);
    if (!ok)
        damage = 0;
    SetOrigValue(DamageToDamageCode(damage));
}

// ---- TComplectParams ----------------------------------------------------------

TComplectParams::TComplectParams(TScenariy *AScenariy, int AID)
    : FScenariy(AScenariy)
    , FID(AID)
{
    // Each object is reachable by its named member, by type and by position in the definitions.
    // FParams owns it; the raw pointers are taken before the move empties the local one.
    int index = 0;
#define TLX_COMPLECT_PARAM(Name, Key, Def, Read, Min, Max, EditMin, EditMax, Type, K, Class)                      \
    {                                                                                                              \
        auto param = std::make_unique<Class>(cpt_##Name, K, Type, Def, EditMin, EditMax, Min, Max);               \
        Name##_ComplectParams = param.get();                                                                       \
        FByType[cpt_##Name] = param.get();                                                                         \
        FParams[index++] = std::move(param);                                                                       \
    }
#include "game/complect_params.def"
#undef TLX_COMPLECT_PARAM
}

TComplectParams::~TComplectParams() = default;

TComplectValueParam *TComplectParams::GetParam(TComplectParamType AParamType) const
{
    if (int(AParamType) < 0 || int(AParamType) >= ComplectParamTypeCount)
        throw EListError::IndexOutOfBounds(int(AParamType));
    return FByType[AParamType];
}

TComplectValueParam *TComplectParams::GetParamByIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= ComplectParamTypeCount)
        throw EListError::IndexOutOfBounds(AIndex);
    return FParams[AIndex].get();
}

// Pairs by position, which fits since every set is built from the same definitions. The set keeps
// its own ID and scenario.
void TComplectParams::Assign(const TComplectParams &Source)
{
    for (int i = 0; i < ComplectParamTypeCount; ++i)
        FParams[i]->Assign(*Source.FParams[i]);
}

// The fallback is the row's reading default, a separate column from the default used at
// construction. Numbers from the file are limited to the range as well.
void TComplectParams::Load(const TMemIniFileLoad &AIni, const QString &ASection)
{
    for (int i = 0; i < ComplectParamTypeCount; ++i)
        FParams[i]->SetOrigValue(AIni.ReadInteger(ASection, QString::fromLatin1(Rows[i].Key), Rows[i].ReadDefault));
}

// Writes into the section that SaveAll has opened, so the name passed in is not used. A fraction
// of the stored scale is lost: 12.34 edited as TvFloat is held as 123.4 and saved as 123.
void TComplectParams::Save(TMemIniFileSave &AIni, const QString &) const
{
    for (int i = 0; i < ComplectParamTypeCount; ++i)
        AIni.WriteInteger(QString::fromLatin1(Rows[i].Key), RoundHalfEven(FParams[i]->OrigValue()));
}

// ---- TComplectParamsList ------------------------------------------------------

TComplectParamsList::TComplectParamsList(TScenariy *AScenariy)
    : FScenariy(AScenariy)
{
    FList.reserve(SetCount);
    for (int id : TeamSetIDs)
        FList.push_back(std::make_unique<TComplectParams>(AScenariy, id));
    // Player sets follow the five team sets, so player ID 1 sits at index 5.
    for (int id = 1; id <= MaxPlayerId; ++id)
        FList.push_back(std::make_unique<TComplectParams>(AScenariy, id));
}

TComplectParamsList::~TComplectParamsList() = default;

TComplectParams &TComplectParamsList::GetComplectIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= int(FList.size()))
        throw EListError::IndexOutOfBounds(AIndex);
    return *FList[AIndex];
}

// Looks up by ID, not position: ID -4 is at index 3. An unknown ID throws, so callers always get a
// real set.
TComplectParams &TComplectParamsList::GetComplectParams(int AID) const
{
    for (const auto &set : FList)
        if (set->ID() == AID)
            return *set;
    throw EAssertionFailed(QStringLiteral("Not found complect ID = ") + QString::number(AID));
}

void TComplectParamsList::Assign(const TComplectParamsList &Source)
{
    for (size_t i = 0; i < FList.size() && i < Source.FList.size(); ++i)
        FList[i]->Assign(*Source.FList[i]);
}

QString TComplectParamsList::SectionName(int AID)
{
    return QStringLiteral("ComplectParams_") + QString::number(AID);
}

void TComplectParamsList::LoadAll(const TMemIniFileLoad &AIni)
{
    for (const auto &set : FList)
        set->Load(AIni, SectionName(set->ID()));
}

void TComplectParamsList::SaveAll(TMemIniFileSave &AIni) const
{
    for (const auto &set : FList) {
        const QString section = SectionName(set->ID());
        AIni.BeginSection(section);
        set->Save(AIni, section);
        AIni.EndSection();
    }
}

} // namespace tlx
