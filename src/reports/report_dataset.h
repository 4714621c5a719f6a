#pragma once
// An in-memory dataset of a report: typed fields defined at run time and
// rows of values, bound to a report under its user name (the name the
// templates use, e.g. "frxDBGeneral"). A string field has a width and a
// longer text is cut to it; an integer field holds an int; a blob field
// the bytes of a picture. Not thread-safe: it is made, filled and printed
// by one thread at a time.

#include "foundation/exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace tlx {

// A template, a dataset or an object the report does not have, or a step
// of a report that failed; the text says which.
class EReportError : public Exception
{
public:
    explicit EReportError(const QString &AMessage)
        : Exception(AMessage, "EReportError")
    {
    }
};

enum class TReportFieldKind { String, Integer, Blob };

struct TReportFieldDef
{
    QString Name;
    TReportFieldKind Kind = TReportFieldKind::String;
    // Characters of a string field.
    int Size = 0;
    bool Visible = true;
};

class TReportDataset
{
public:
    // The width of a string field defined without one.
    static constexpr int DefaultStringWidth = 255;

    explicit TReportDataset(const QString &AUserName) : FUserName(AUserName) {}

    QString UserName() const { return FUserName; }

    // Removes the fields and the rows.
    void Clear();
    void AddStringField(const QString &AName, int ASize = DefaultStringWidth);
    void AddIntegerField(const QString &AName);
    void AddBlobField(const QString &AName);
    const QList<TReportFieldDef> &Fields() const { return FFields; }
    // -1 when there is no such field.
    int FieldIndex(const QString &AName) const;
    // Display flag of a field; the printed row is not changed by it.
    void SetFieldVisible(const QString &AName, bool AVisible);

    // A new empty row, which the setters then fill.
    void Append();
    int RecordCount() const { return int(FRows.size()); }

    // Into the last appended row; an unknown field or no row raises
    // EReportError.
    void SetString(const QString &AField, const QString &AValue);
    void SetInteger(const QString &AField, int AValue);
    void SetBlob(const QString &AField, const QByteArray &AValue);

    // Null when the field was not set in that row.
    QVariant Value(int ARow, const QString &AField) const;
    QVariant Value(int ARow, int AFieldIndex) const;
    // The value as printed: the text, the integer in decimal, empty for a
    // blob or an unset value.
    QString Text(int ARow, int AFieldIndex) const;

private:
    int checkedField(const QString &AField, TReportFieldKind AKind) const;
    void addField(const QString &AName, TReportFieldKind AKind, int ASize);

    QString FUserName;
    QList<TReportFieldDef> FFields;
    QList<QList<QVariant>> FRows;
};

} // namespace tlx
