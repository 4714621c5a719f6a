/*
 * Takes SQL statements down one path: ExecuteRsEx and ExecuteInt open the connection if needed and
 * hand the text to Run, which prepares, checks, binds, steps and reads it. The table helpers build
 * on these two. Fail turns a database error into an exception while the connection can still
 * supply its message. The last row id and the change counter belong to the connection, so an
 * insert and its SelectIdentity need the same open service.
 */
#include "reports/db_data_svc.h"

// SQLCipher's own header: its codec functions (sqlite3_key) are declared
// only with SQLITE_HAS_CODEC.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QRegularExpression>

namespace tlx {

namespace {

// The outside synchroniser may hold the file for a moment.
constexpr int kBusyTimeoutMs = 2000;

// The database takes a key written as x'<64 hex digits>' as the raw key
// itself, without deriving one from a pass phrase.
QByteArray rawKeyText(const QByteArray &AKey) { return "x'" + AKey.toHex() + "'"; }

// The volatile pointer makes the compiler keep these writes although the buffer is not read again.
// The array must be the sole holder of its bytes: data() detaches a shared one, and the zeros
// would go to the copy.
void wipe(QByteArray &ABytes)
{
    volatile char *p = ABytes.data();
    for (qsizetype i = 0; i < ABytes.size(); ++i)
        p[i] = 0;
}

// Finalizes the statement on every way out of Run, exceptions included. A null handle is harmless
// to sqlite3_finalize.
struct TStatement
{
    sqlite3_stmt *Handle = nullptr;
    ~TStatement() { sqlite3_finalize(Handle); }
};

} // namespace

// A stored SQL NULL and an index out of range both come back as a null QVariant, so the caller
// cannot tell them apart.
QVariant TDataRecordset::Field(int AIndex) const
{
    if (Eof() || FPos < 0 || AIndex < 0 || AIndex >= Records[FPos].size())
        return QVariant();
    return Records[FPos][AIndex];
}

// With two columns of the same name the first one wins, and an unknown name gives null, not an
// error.
QVariant TDataRecordset::FieldByName(const QString &AName) const
{
    for (int i = 0; i < FieldNames.size(); ++i)
        if (FieldNames[i].compare(AName, Qt::CaseInsensitive) == 0)
            return Field(i);
    return QVariant();
}

TDataService::TDataService(TDataConnectionString AConnectionString)
    : FConnectionString(std::move(AConnectionString))
{
}

TDataService::~TDataService() { Disconnect(); }

// The text is copied before the throw, because Connect closes the handle while the exception is on
// its way. Without a handle only the code's general text is available.
void TDataService::Fail(int ACode)
{
    const QString text = FConnection ? QString::fromUtf8(sqlite3_errmsg(FConnection))
                                     : QString::fromUtf8(sqlite3_errstr(ACode));
    throw EDataServiceError(text, ACode);
}

void TDataService::Connect()
{
    // An open connection is kept, so each statement may call Connect first. A changed connection
    // string takes effect only after Disconnect.
    if (FConnection)
        return;
    const QByteArray file = FConnectionString.DatabaseFile.toUtf8();
    int flags = SQLITE_OPEN_READWRITE;
    if (FConnectionString.CreateIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    // SQLite usually returns a handle even when opening fails. It is stored before the check so
    // that Fail can read its message and Disconnect can close it.
    FConnection = db;
    try {
        if (rc != SQLITE_OK)
            Fail(rc);
        // The key has to be set before the first read of the file. A 32-byte key becomes 67
        // characters: x, two quotes and 64 digits. With no key the call is left out and the file
        // is opened as a plain database.
        if (!FConnectionString.Key.isEmpty()) {
            QByteArray key = rawKeyText(FConnectionString.Key);
            const int krc = sqlite3_key(FConnection, key.constData(), int(key.size()));
            wipe(key);
            if (krc != SQLITE_OK)
                Fail(krc);
        }
        sqlite3_busy_timeout(FConnection, kBusyTimeoutMs);
        // The first read tells a wrong key ("file is encrypted or is not a
        // database") before anything could be written.
        Run(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, nullptr);
    } catch (...) {
        // Resets FConnection to null, so that a later Connect starts afresh and does not take the
        // failed handle for an open one.
        Disconnect();
        throw;
    }
}

void TDataService::Disconnect()
{
    if (!FConnection)
        return;
    sqlite3_close_v2(FConnection);
    FConnection = nullptr;
}

// Needs an open connection and does not open one itself. New rows are appended to ARecords, so
// callers pass a fresh recordset.
int TDataService::Run(const QString &ASql, const QVariantList &AParams, TDataRecordset *ARecords)
{
    const QByteArray sql = ASql.toUtf8();
    TStatement st;
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(FConnection, sql.constData(), int(sql.size()), &st.Handle, &tail);
    if (rc != SQLITE_OK)
        Fail(rc);
    // Empty text, or text holding just a comment, prepares without an error but yields no
    // statement.
    if (!st.Handle)
        throw EDataServiceError(QStringLiteral("No SQL statement given"));
    // The tail points into sql, just behind the first statement. "DELETE FROM t; " passes, while
    // "SELECT 1; SELECT 2" is refused before its first half has run. A comment after the semicolon
    // is refused too.
    for (const char *p = tail; p && *p; ++p)
        if (*p != ';' && !QChar::isSpace(uchar(*p)))
            throw EDataServiceError(QStringLiteral("Only one SQL statement may be run at a time"));
    // SQLite would treat an unbound parameter as NULL without any error, so a short list has to be
    // caught here.
    if (AParams.size() != sqlite3_bind_parameter_count(st.Handle))
        throw EDataServiceError(QStringLiteral("The statement takes %1 values, %2 given")
                                    .arg(sqlite3_bind_parameter_count(st.Handle))
                                    .arg(AParams.size()));
    for (int i = 0; i < AParams.size(); ++i) {
        const QVariant &v = AParams[i];
        const int at = i + 1;
        // Nullness is tested before the type: a null variant declared as int would otherwise be
        // stored as 0.
        switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::UnknownType: rc = sqlite3_bind_null(st.Handle, at); break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(st.Handle, at, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(st.Handle, at, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; b is gone before the
            // statement is stepped.
            rc = sqlite3_bind_blob64(st.Handle, at, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        // Types not listed above are stored as their QVariant text. A caller who needs a certain
        // date format passes a finished string.
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text64(st.Handle, at, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            Fail(rc);
    }
    // The names are read before the first step, so an empty result still has its columns.
    if (ARecords) {
        ARecords->FieldNames.clear();
        for (int c = 0; c < sqlite3_column_count(st.Handle); ++c)
            ARecords->FieldNames << QString::fromUtf8(sqlite3_column_name(st.Handle, c));
    }
    // The counter runs for the whole connection, so the difference belongs to this statement: 7
    // before and 10 after gives 3. Rows changed by triggers are included, and a plain SELECT gives
    // 0.
    const int before = sqlite3_total_changes(FConnection);
    while ((rc = sqlite3_step(st.Handle)) == SQLITE_ROW) {
        if (!ARecords)
            continue;
        QVariantList record;
        const int columns = sqlite3_column_count(st.Handle);
        for (int c = 0; c < columns; ++c) {
            // SQLite types each value, not each column, so one column may give a number in one
            // record and text in the next.
            switch (sqlite3_column_type(st.Handle, c)) {
            case SQLITE_INTEGER: record << QVariant(qlonglong(sqlite3_column_int64(st.Handle, c))); break;
            case SQLITE_FLOAT: record << QVariant(sqlite3_column_double(st.Handle, c)); break;
            case SQLITE_TEXT:
                record << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.Handle, c)),
                                                     sqlite3_column_bytes(st.Handle, c)));
                break;
            case SQLITE_BLOB:
                record << QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st.Handle, c)),
                                              sqlite3_column_bytes(st.Handle, c)));
                break;
            // NULL still takes its place in the record, which keeps field indexes in line with
            // FieldNames.
            default: record << QVariant(); break;
            }
        }
        ARecords->Records << record;
    }
    // The loop ends on any code but a row. A lock that outlasted the timeout or a broken
    // constraint shows up here.
    if (rc != SQLITE_DONE)
        Fail(rc);
    return sqlite3_total_changes(FConnection) - before;
}

TDataRecordsetPtr TDataService::ExecuteRsEx(const QString &ASql, const QVariantList &AParams)
{
    Connect();
    auto records = std::make_unique<TDataRecordset>();
    Run(ASql, AParams, records.get());
    records->First();
    return records;
}

int TDataService::ExecuteInt(const QString &ASql, const QVariantList &AParams)
{
    Connect();
    return Run(ASql, AParams, nullptr);
}

// The comparison is case-sensitive, although SQLite itself finds tables regardless of case:
// "fiscalstatistic" does not match a table created as "FiscalStatistic". Views do not count.
bool TDataService::TableExists(const QString &ATableName)
{
    return ExecuteRsEx(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                       {ATableName})
               ->RecordCount()
           > 0;
}

QStringList TDataService::GetFieldNames(const QString &ATableName)
{
    QStringList names;
    if (!TableExists(ATableName))
        return names;
    // A pragma takes no bound value: the name, known to be a table's, goes
    // in as a quoted identifier.
    QString quoted = ATableName;
    // A quote inside a quoted identifier is written twice: a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    TDataRecordsetPtr rs = ExecuteRsEx(QStringLiteral("PRAGMA table_info(\"") + quoted + QStringLiteral("\")"));
    for (rs->First(); !rs->Eof(); rs->Next())
        names << NullToStr(rs->FieldByName(QStringLiteral("name")));
    return names;
}

void TDataService::CreateTable(const QString &ATableName, const QList<TDataFieldDef> &AFields)
{
    // The table name goes into the statement bare and must be a plain identifier. Field names
    // stand in brackets, so "Start time" is accepted as a field but not as a table.
    static const QRegularExpression tableName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression fieldName(QStringLiteral("^[^\\[\\]\\x00-\\x1f]+$"));
    if (!tableName.match(ATableName).hasMatch())
        throw EDataServiceError(QStringLiteral("CrateTable failed. Invalid table name \"") + ATableName + u'"');
    QStringList definitions;
    for (const TDataFieldDef &f : AFields) {
        if (!fieldName.match(f.Name).hasMatch())
            throw EDataServiceError(QStringLiteral("CrateTable failed. Invalid field name. Field = \"") + f.Name
                                    + QStringLiteral("\", Table = \"") + ATableName + u'"');
        const QString definition = SqlFieldDefinition(f.Name, f.Type, f.DefinedSize, 0);
        if (definition.isEmpty())
            throw EDataServiceError(QStringLiteral("CrateTable failed. Unknown field type. Field = \"") + f.Name
                                    + QStringLiteral("\", Table = \"") + ATableName + u'"');
        definitions << definition;
    }
    // A table T with one field Total of type 3 gives CREATE TABLE T ([Total] int NULL). With no
    // fields the database itself refuses the empty parentheses.
    ExecuteInt(QStringLiteral("CREATE TABLE ") + ATableName + QStringLiteral(" (") + definitions.join(QStringLiteral(", "))
               + u')');
}

// Gives 0 when this connection has inserted nothing, which includes one opened just now by this
// call.
qint64 TDataService::SelectIdentity()
{
    return ExecuteRsEx(QStringLiteral("SELECT last_insert_rowid() AS ID"))->FieldByName(QStringLiteral("ID")).toLongLong();
}

void TDataService::SelectToStrings(QStringList &AItems, const QString &AIDField, const QString &ADisplayField,
                                   const QString &ASQL, bool AAppendIDAsText, const QVariantList &AParams)
{
    // The query runs before the list is cleared, so a failing query leaves the old lines in place.
    TDataRecordsetPtr rs = ExecuteRsEx(ASQL, AParams);
    AItems.clear();
    for (rs->First(); !rs->Eof(); rs->Next()) {
        QString line = NullToStr(rs->FieldByName(ADisplayField));
        if (AAppendIDAsText) {
            // Keeps the first tab of the line as the separator: "A", tab, "B" with id 7 becomes "A
            // B", tab, "7".
            line.replace(u'\t', u' ');
            line += u'\t' + NullToStr(rs->FieldByName(AIDField));
        }
        AItems << line;
    }
}

QString TDataService::Date2Sql(const QDateTime &dteDate)
{
    const QDate d = dteDate.date();
    const QTime t = dteDate.time();
    // 5 March 2024, 09:07:02 gives #3/5/2024 9:7:2#.
    return QString::asprintf("#%d/%d/%.4d %d:%d:%d#", d.month(), d.day(), d.year(), t.hour(), t.minute(), t.second());
}

QString TDataService::SqlTypeOfAdoType(int AType, int ASize)
{
    const QString size = QString::number(ASize);
    switch (AType) {
    case 2: return QStringLiteral("smallint");
    case 3: return QStringLiteral("int");
    case 4: return QStringLiteral("real");
    case 5: return QStringLiteral("float");
    case 11: return QStringLiteral("bit");
    case 20: return QStringLiteral("bigint");
    case 128: return QStringLiteral("binary(") + size + u')';
    case 129: return QStringLiteral("char(") + size + u')';
    case 130: return QStringLiteral("nchar(") + size + u')';
    case 135: return QStringLiteral("datetime");
    case 200: return QStringLiteral("varchar(") + size + u')';
    case 201: return QStringLiteral("text(") + size + u')';
    case 202: return QStringLiteral("nvarchar(") + size + u')';
    case 203: return QStringLiteral("ntext(") + size + u')';
    // The empty text travels through SqlFieldDefinition to CreateTable, which turns it into an
    // exception.
    default: return QString();
    }
}

// AName is put between the brackets unchanged, so the caller has to check it first, as CreateTable
// does. Any ANullable but 1 gives NULL.
QString TDataService::SqlFieldDefinition(const QString &AName, int AType, int ASize, int ANullable)
{
    const QString type = SqlTypeOfAdoType(AType, ASize);
    if (type.isEmpty())
        return QString();
    return u'[' + AName + QStringLiteral("] ") + type + u' '
           + (ANullable == 1 ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"));
}

QString TDataService::NullToStr(const QVariant &AValue) { return AValue.isNull() ? QString() : AValue.toString(); }

double TDataService::NullToFloat(const QVariant &AValue) { return AValue.isNull() ? 0.0 : AValue.toDouble(); }

// Text that is no number also gives 0.
int TDataService::NullToInt(const QVariant &AValue) { return AValue.isNull() ? 0 : AValue.toInt(); }

} // namespace tlx
