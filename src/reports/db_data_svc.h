#pragma once
// A small service around one connection to an encrypted SQLite database
// (SQLCipher through its C API): it opens the connection, runs one SQL
// statement with its values bound, with or without a result, reads what
// tables and columns there are, creates a table from a field list, and fills
// a string list from a query. Values always travel as bound parameters; the
// SQL text is the caller's own and never made from data.
//
// A service is made for one task and freed after it; its connection opens on
// Connect or on the first statement and stays open until Disconnect or
// destruction. Results are read whole into a TDataRecordset, which the
// caller owns and which stays readable after Disconnect. Every database
// error raises EDataServiceError with the database's own text; the service
// shows nothing. One thread at a time (the GUI thread in this program).

#include "foundation/exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3;

namespace tlx {

// A failed database operation; the message is the database's text (or the
// service's own, for a refused field type or name).
class EDataServiceError : public Exception
{
public:
    explicit EDataServiceError(const QString &AMessage, int ACode = 0)
        : Exception(AMessage, "EDataServiceError"), FCode(ACode)
    {
    }
    // The database's result code (0 for the service's own errors).
    int Code() const { return FCode; }

private:
    int FCode;
};

// Where the connection goes: the database file and its key. The key is raw
// bytes given to the database as they are; it is never logged or put into
// a message.
struct TDataConnectionString
{
    QString DatabaseFile;
    QByteArray Key;
    // Make the file when it is missing; otherwise a missing file is an error.
    bool CreateIfMissing = false;
};

// A whole result: the field names and the records, each field a QVariant
// (null, qlonglong, double, QString or QByteArray).
class TDataRecordset
{
public:
    QStringList FieldNames;
    QList<QVariantList> Records;

    int RecordCount() const { return int(Records.size()); }
    // A cursor over the records, as the recordset of the old platform had.
    void First() { FPos = 0; }
    void Next() { ++FPos; }
    bool Eof() const { return FPos >= Records.size(); }
    // Field AIndex of the current record; null past the end or beyond the
    // fields.
    QVariant Field(int AIndex) const;
    QVariant FieldByName(const QString &AName) const;

private:
    qsizetype FPos = 0;
};
using TDataRecordsetPtr = std::unique_ptr<TDataRecordset>;

// One field of a table to create: ADO's data type number and defined size,
// the vocabulary of the field lists this service was written for.
struct TDataFieldDef
{
    QString Name;
    int Type = 0;
    int DefinedSize = 0;
};

class TDataService
{
public:
    TDataService() = default;
    explicit TDataService(TDataConnectionString AConnectionString);
    ~TDataService();
    TDataService(const TDataService &) = delete;
    TDataService &operator=(const TDataService &) = delete;

    const TDataConnectionString &ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const TDataConnectionString &AValue) { FConnectionString = AValue; }
    // The open connection, null while closed.
    sqlite3 *ActiveConnection() const { return FConnection; }

    // Opens the file with the key and reads it once, so that a wrong key or
    // a file that is no database fails here and not at the first statement.
    // Nothing is written to a file that does not open.
    void Connect();
    void Disconnect();

    // Runs one statement (more than one in ASql is refused) with AParams
    // bound to its "?" in order, and returns all its records.
    TDataRecordsetPtr ExecuteRsEx(const QString &ASql, const QVariantList &AParams = {});
    // Runs one statement and returns the number of records it changed.
    int ExecuteInt(const QString &ASql, const QVariantList &AParams = {});

    bool TableExists(const QString &ATableName);
    // The column names of a table in their order; empty for a missing table.
    QStringList GetFieldNames(const QString &ATableName);
    // "CREATE TABLE <name> (<definitions>)", every field nullable. A field
    // whose type has no SQL text raises before anything runs; so does a
    // table or field name that the statement could not hold as a name.
    void CreateTable(const QString &ATableName, const QList<TDataFieldDef> &AFields);
    // The row id of the last record inserted through this connection.
    qint64 SelectIdentity();
    // One line per record of the query: the display field's text, with
    // AAppendIDAsText a tab and the id field's text after it (tabs in the
    // display text become blanks).
    void SelectToStrings(QStringList &AItems, const QString &AIDField, const QString &ADisplayField,
                         const QString &ASQL, bool AAppendIDAsText, const QVariantList &AParams = {});

    // "#M/D/YYYY H:m:s#": the old database's date literal, numbers without
    // leading zeros and these separators whatever the system's format.
    static QString Date2Sql(const QDateTime &dteDate);
    // The SQL text of an ADO type with its size; empty for a type without one.
    static QString SqlTypeOfAdoType(int AType, int ASize);
    // "[name] <type> NULL" (index 0) or "... NOT NULL" (1); empty when the
    // type has no SQL text.
    static QString SqlFieldDefinition(const QString &AName, int AType, int ASize, int ANullable);

    // Null gives the empty text, 0 and 0; other values convert as usual.
    static QString NullToStr(const QVariant &AValue);
    static double NullToFloat(const QVariant &AValue);
    static int NullToInt(const QVariant &AValue);

private:
    // Prepares ASql, binds AParams and steps it to the end; with ARecords
    // the rows are kept.
    int Run(const QString &ASql, const QVariantList &AParams, TDataRecordset *ARecords);
    [[noreturn]] void Fail(int ACode);

    TDataConnectionString FConnectionString;
    sqlite3 *FConnection = nullptr;
};

} // namespace tlx
