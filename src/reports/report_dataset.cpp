/*
 * Keeps a table in memory as a list of field definitions and a list of rows, matched by position.
 * Fields are looked up by name without regard to case, and rows are filled through setters that
 * write to the last one. The rule all methods share is that a row has exactly as many values as
 * there are fields. Reading is lenient and gives a null value for a bad row or field.
 */
#include "reports/report_dataset.h"

namespace tlx {

void TReportDataset::Clear()
{
    FFields.clear();
    FRows.clear();
}

void TReportDataset::addField(const QString &AName, TReportFieldKind AKind, int ASize)
{
    if (FieldIndex(AName) >= 0)
        throw EReportError(QStringLiteral("Dataset \"%1\": field \"%2\" defined twice").arg(FUserName, AName));
    FFields.append({AName, AKind, ASize, true});
    // Rows that exist already get a null for the new field, so that a row stays as long as
    // FFields.
    for (QList<QVariant> &row : FRows)
        row.append(QVariant());
}

void TReportDataset::AddStringField(const QString &AName, int ASize)
{
    // A width of zero or less counts as not given and becomes 255.
    addField(AName, TReportFieldKind::String, ASize > 0 ? ASize : DefaultStringWidth);
}

void TReportDataset::AddIntegerField(const QString &AName) { addField(AName, TReportFieldKind::Integer, 0); }

void TReportDataset::AddBlobField(const QString &AName) { addField(AName, TReportFieldKind::Blob, 0); }

int TReportDataset::FieldIndex(const QString &AName) const
{
    for (int i = 0; i < FFields.size(); ++i)
        if (FFields[i].Name.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TReportDataset::SetFieldVisible(const QString &AName, bool AVisible)
{
    const int index = FieldIndex(AName);
    if (index < 0)
        throw EReportError(QStringLiteral("Dataset \"%1\": no field \"%2\"").arg(FUserName, AName));
    FFields[index].Visible = AVisible;
}

void TReportDataset::Append() { FRows.append(QList<QVariant>(FFields.size())); }

int TReportDataset::checkedField(const QString &AField, TReportFieldKind AKind) const
{
    const int index = FieldIndex(AField);
    if (index < 0)
        throw EReportError(QStringLiteral("Dataset \"%1\": no field \"%2\"").arg(FUserName, AField));
    if (FFields[index].Kind != AKind)
        throw EReportError(QStringLiteral("Dataset \"%1\": field \"%2\" is of another type").arg(FUserName, AField));
    if (FRows.isEmpty())
        throw EReportError(QStringLiteral("Dataset \"%1\": no row to write").arg(FUserName));
    return index;
}

void TReportDataset::SetString(const QString &AField, const QString &AValue)
{
    // The index is fetched first, since checkedField also makes sure there is a last row to take.
    const int index = checkedField(AField, TReportFieldKind::String);
    FRows.last()[index] = AValue.left(FFields[index].Size);
}

void TReportDataset::SetInteger(const QString &AField, int AValue)
{
    FRows.last()[checkedField(AField, TReportFieldKind::Integer)] = AValue;
}

void TReportDataset::SetBlob(const QString &AField, const QByteArray &AValue)
{
    FRows.last()[checkedField(AField, TReportFieldKind::Blob)] = AValue;
}

QVariant TReportDataset::Value(int ARow, const QString &AField) const { return Value(ARow, FieldIndex(AField)); }

QVariant TReportDataset::Value(int ARow, int AFieldIndex) const
{
    // FieldIndex returns -1 for an unknown name, which ends here as a null value.
    if (ARow < 0 || ARow >= FRows.size() || AFieldIndex < 0 || AFieldIndex >= FFields.size())
        return {};
    return FRows[ARow][AFieldIndex];
}

QString TReportDataset::Text(int ARow, int AFieldIndex) const
{
    const QVariant v = Value(ARow, AFieldIndex);
    // An index out of range gives a null value, so the null test must stay ahead of
    // FFields[AFieldIndex].
    if (v.isNull() || FFields[AFieldIndex].Kind == TReportFieldKind::Blob)
        return {};
    if (FFields[AFieldIndex].Kind == TReportFieldKind::Integer)
        return QString::number(v.toInt());
    return v.toString();
}

} // namespace tlx
