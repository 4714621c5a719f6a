/*
 * Checks the data service against real encrypted database files: how it builds SQL text, creates
 * tables, runs statements, returns records and reports errors. Each test gets an empty temporary
 * folder, and those that need data first fill table T through a service of its own, then open the
 * same file with a second one. Failures are expected as EDataServiceError, and after a refused
 * statement the tests also look into the database to see that nothing changed.
 */
#include "reports/db_data_svc.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;

namespace {

// Two keys of equal length that differ in every byte. Files are made with the first; the second
// serves as the wrong key.
const QByteArray kKeyA(32, 'a');
const QByteArray kKeyB(32, 'b');

QByteArray fileBytes(const QString &AName)
{
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDbDataSvc : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString file() const { return dir->path() + QStringLiteral("/t.db"); }
    // The last member allows the file to be created. With false, as in existing(), a missing file
    // is an error, which missingFileIsNotMadeWithoutCreate relies on.
    TDataConnectionString made(const QByteArray &AKey = kKeyA) const { return {file(), AKey, true}; }
    TDataConnectionString existing(const QByteArray &AKey = kKeyA) const { return {file(), AKey, false}; }

    // A table T (ID, Name) with the given names.
    void makeTable(const QStringList &ANames = {})
    {
        // Local to this function, so it is gone before the test opens its own service on the file.
        TDataService s(made());
        // SQLite numbers an INTEGER PRIMARY KEY by itself, so in this new table the names get the
        // IDs 1, 2 and so on in list order; the tests count on that.
        s.ExecuteInt(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name text)"));
        for (const QString &n : ANames)
            s.ExecuteInt(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {n});
    }

private slots:
    // Qt Test calls this before each test function and each data row, so the new folder replaces
    // the last one and no row sees the file of another.
    void init() { dir = std::make_unique<QTemporaryDir>(); }

    void date2Sql_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("expected");
        // The month comes first and nothing is padded: 5 March 2024, 07:08:09 becomes 3/5/2024
        // 7:8:9.
        QTest::newRow("no leading zeros") << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)) << "#3/5/2024 7:8:9#";
        QTest::newRow("two digits") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)) << "#12/31/1999 23:59:58#";
        QTest::newRow("midnight") << QDateTime(QDate(2024, 1, 1), QTime(0, 0)) << "#1/1/2024 0:0:0#";
    }
    void date2Sql()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, expected);
        QCOMPARE(TDataService::Date2Sql(date), expected);
    }

    // Every row is asked with size 50, which shows which types carry a length: the binary and
    // character types do, the numeric types and datetime drop it. A code without a match gives an
    // empty string.
    void sqlTypeOfAdoType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2") << 2 << "smallint";
        QTest::newRow("3") << 3 << "int";
        QTest::newRow("4") << 4 << "real";
        QTest::newRow("5") << 5 << "float";
        QTest::newRow("11") << 11 << "bit";
        QTest::newRow("20") << 20 << "bigint";
        QTest::newRow("128") << 128 << "binary(50)";
        QTest::newRow("129") << 129 << "char(50)";
        QTest::newRow("130") << 130 << "nchar(50)";
        QTest::newRow("135") << 135 << "datetime";
        QTest::newRow("200") << 200 << "varchar(50)";
        QTest::newRow("201") << 201 << "text(50)";
        QTest::newRow("202") << 202 << "nvarchar(50)";
        QTest::newRow("203") << 203 << "ntext(50)";
        QTest::newRow("72 (GUID)") << 72 << "";
        QTest::newRow("0") << 0 << "";
    }
    void sqlTypeOfAdoType()
    {
        QFETCH(int, type);
        QFETCH(QString, expected);
        QCOMPARE(TDataService::SqlTypeOfAdoType(type, 50), expected);
    }

    void sqlFieldDefinition()
    {
        // The last argument decides about nulls: 0 gives NULL, 1 gives NOT NULL. An unknown type
        // yields an empty definition instead of half a one.
        QCOMPARE(TDataService::SqlFieldDefinition(QStringLiteral("Name"), 200, 30, 0),
                 QStringLiteral("[Name] varchar(30) NULL"));
        QCOMPARE(TDataService::SqlFieldDefinition(QStringLiteral("Id"), 3, 0, 1), QStringLiteral("[Id] int NOT NULL"));
        QCOMPARE(TDataService::SqlFieldDefinition(QStringLiteral("G"), 72, 16, 0), QString());
    }

    void createTableWithUnknownTypeRaisesAndRunsNothing()
    {
        TDataService s(made());
        try {
            // The good field stands before the bad one, so the missing table at the end shows that
            // all types are checked before any SQL runs.
            s.CreateTable(QStringLiteral("T"), {{QStringLiteral("A"), 3, 0}, {QStringLiteral("G"), 72, 16}});
            QFAIL("no exception");
        } catch (const EDataServiceError &e) {
            QCOMPARE(e.Message(), QStringLiteral("CrateTable failed. Unknown field type. Field = \"G\", Table = \"T\""));
            QCOMPARE(e.ClassName(), QStringLiteral("EDataServiceError"));
        }
        QVERIFY(!s.TableExists(QStringLiteral("T")));
    }

    void createTableNamesItsFields()
    {
        TDataService s(made());
        // The blank in the second name works because field names are put in brackets.
        s.CreateTable(QStringLiteral("T"), {{QStringLiteral("Id"), 3, 0}, {QStringLiteral("Full Name"), 202, 40}});
        QVERIFY(s.TableExists(QStringLiteral("T")));
        QVERIFY(!s.TableExists(QStringLiteral("U")));
        QCOMPARE(s.GetFieldNames(QStringLiteral("T")), (QStringList{QStringLiteral("Id"), QStringLiteral("Full Name")}));
        // A table that does not exist gives an empty list, not an exception.
        QCOMPARE(s.GetFieldNames(QStringLiteral("U")), QStringList());
    }

    void createTableRefusesNamesThatWouldChangeTheStatement_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        // Pasted in as it is, this name would finish the CREATE statement early and start a DROP.
        QTest::newRow("table with statement") << "T (a int); DROP TABLE X; --" << "A";
        // Between the brackets put around a field name, this text would read [A] int, [B] and so
        // define two fields.
        QTest::newRow("field closing its bracket") << "T" << "A] int, [B";
    }
    void createTableRefusesNamesThatWouldChangeTheStatement()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        TDataService s(made());
        QVERIFY_THROWS_EXCEPTION(EDataServiceError, s.CreateTable(table, {{field, 3, 0}}));
        // sqlite_master lists all tables of the file, so no rows means that nothing was created
        // under any name.
        QCOMPARE(s.ExecuteRsEx(QStringLiteral("SELECT name FROM sqlite_master"))->RecordCount(), 0);
    }

    void recordsetStaysReadableAfterDisconnect()
    {
        makeTable({QStringLiteral("one"), QStringLiteral("two")});
        TDataService s(existing());
        TDataRecordsetPtr rs = s.ExecuteRsEx(QStringLiteral("SELECT ID, Name FROM T ORDER BY ID"));
        // The records must already be in memory here, since everything below reads them with the
        // connection closed.
        s.Disconnect();
        QVERIFY(!s.ActiveConnection());
        QCOMPARE(rs->RecordCount(), 2);
        QCOMPARE(rs->FieldNames, (QStringList{QStringLiteral("ID"), QStringLiteral("Name")}));
        QStringList names;
        for (rs->First(); !rs->Eof(); rs->Next())
            names << rs->FieldByName(QStringLiteral("name")).toString();
        QCOMPARE(names, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QVERIFY(rs->Field(0).isNull()); // past the end
    }

    void executeIntCountsChangedRecords()
    {
        makeTable();
        TDataService s(existing());
        // An empty table gives 0, so the result counts records and is not just a sign of success.
        QCOMPARE(s.ExecuteInt(QStringLiteral("DELETE FROM T")), 0);
        QCOMPARE(s.ExecuteInt(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {QStringLiteral("x")}), 1);
        // The identity follows the latest insert on this connection: 1 after "x", 2 after "y".
        QCOMPARE(s.SelectIdentity(), 1);
        QCOMPARE(s.ExecuteInt(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {QStringLiteral("y")}), 1);
        QCOMPARE(s.SelectIdentity(), 2);
        QCOMPARE(s.ExecuteInt(QStringLiteral("DELETE FROM T")), 2);
    }

    void boundValuesAreStoredUnchanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << "Bob's game";
        // If this text were run and not stored, the row "kept" would be gone and the comparison
        // below would fail.
        QTest::newRow("statement") << "'); DELETE FROM T; --";
        QTest::newRow("cyrillic") << "Захват флага";
    }
    void boundValuesAreStoredUnchanged()
    {
        QFETCH(QString, name);
        makeTable({QStringLiteral("kept")});
        TDataService s(existing());
        s.ExecuteInt(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {name});
        QStringList names;
        // With false at the end the list holds the bare names; selectToStringsAppendsTheId covers
        // true.
        s.SelectToStrings(names, QStringLiteral("ID"), QStringLiteral("Name"),
                          QStringLiteral("SELECT ID, Name FROM T ORDER BY ID"), false);
        QCOMPARE(names, (QStringList{QStringLiteral("kept"), name}));
    }

    void moreThanOneStatementIsRefused()
    {
        makeTable({QStringLiteral("kept")});
        TDataService s(existing());
        // The first statement is harmless, so the remaining row proves that the DELETE behind it
        // did not run.
        QVERIFY_THROWS_EXCEPTION(EDataServiceError,
                                 s.ExecuteInt(QStringLiteral("SELECT 1; DELETE FROM T")));
        QCOMPARE(s.ExecuteRsEx(QStringLiteral("SELECT * FROM T"))->RecordCount(), 1);
        // A closing semicolon is no second statement.
        QCOMPARE(s.ExecuteRsEx(QStringLiteral("SELECT * FROM T;"))->RecordCount(), 1);
    }

    void selectToStringsAppendsTheId()
    {
        makeTable({QStringLiteral("a\tb"), QString()});
        TDataService s(existing());
        // Sets a real NULL, whatever binding a null QString has stored.
        s.ExecuteInt(QStringLiteral("UPDATE T SET Name = NULL WHERE ID = 2"));
        QStringList items{QStringLiteral("old")};
        s.SelectToStrings(items, QStringLiteral("ID"), QStringLiteral("Name"),
                          QStringLiteral("SELECT ID, Name FROM T ORDER BY ID"), true);
        // A tab separates name and ID, so the tab inside "a\tb" turns into a blank and the line
        // still splits in two. The NULL name leaves an empty first part, and "old" is gone because
        // the list is replaced, not extended.
        QCOMPARE(items, (QStringList{QStringLiteral("a b\t1"), QStringLiteral("\t2")}));
    }

    void wrongKeyFailsAtConnectAndLeavesTheFile()
    {
        makeTable({QStringLiteral("x")});
        // Taken after makeTable has closed the file, so any later difference would come from the
        // failed connect.
        const QByteArray before = fileBytes(file());
        TDataService s(existing(kKeyB));
        try {
            // The error has to come from Connect itself and not from the first statement. SQLite
            // opens a file without reading it, so a wrong key shows only once a page is read.
            s.Connect();
            QFAIL("no exception");
        } catch (const EDataServiceError &e) {
            QCOMPARE(e.Message(), QStringLiteral("file is encrypted or is not a database"));
        }
        QVERIFY(!s.ActiveConnection());
        QCOMPARE(fileBytes(file()), before);
    }

    void missingFileIsNotMadeWithoutCreate()
    {
        TDataService s(existing());
        QVERIFY_THROWS_EXCEPTION(EDataServiceError, s.Connect());
        QVERIFY(!QFile::exists(file()));
    }

    void sqlErrorCarriesTheDatabasesText()
    {
        TDataService s(made());
        try {
            // Runs without a call to Connect, on a file that did not exist before; the error is
            // therefore about the table and not about the connection.
            s.ExecuteInt(QStringLiteral("DELETE FROM Missing"));
            QFAIL("no exception");
        } catch (const EDataServiceError &e) {
            QCOMPARE(e.Message(), QStringLiteral("no such table: Missing"));
        }
    }

    void nullConversions()
    {
        // An invalid variant stands for a database NULL and becomes the empty value of the wanted
        // type. Other values are converted, so the text "7" gives the number 7.
        QCOMPARE(TDataService::NullToStr(QVariant()), QString());
        QCOMPARE(TDataService::NullToFloat(QVariant()), 0.0);
        QCOMPARE(TDataService::NullToInt(QVariant()), 0);
        QCOMPARE(TDataService::NullToStr(QVariant(qlonglong(12))), QStringLiteral("12"));
        QCOMPARE(TDataService::NullToFloat(QVariant(2.5)), 2.5);
        QCOMPARE(TDataService::NullToInt(QVariant(QStringLiteral("7"))), 7);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDbDataSvc)
#include "test_db_data_svc.moc"
