/*
 * Pins down the basic enums, name tables, small sets and an exception type. Ordinals and table
 * entries are compared with values written out by hand, so a reordered enum or table fails here.
 * The set tests cover range limits, operators and the bit form.
 */
#include "foundation/types.h"

#include <QtTest>

using namespace tlx;

class TestTypes : public QObject
{
    Q_OBJECT

private slots:
    // Ordinals are written to files; one stored by an older build must read
    // back as the same member.
    void ordinalsAreStable_data();
    void ordinalsAreStable();
    void textTables();
    void smallSetIgnoresOutOfRange();
    void smallSetOperators();
    void taggerExceptionText();
};

void TestTypes::ordinalsAreStable_data()
{
    // Both columns are plain int, so members of different enums fit in one table.
    QTest::addColumn<int>("actual");
    QTest::addColumn<int>("expected");
    QTest::newRow("AptNoTulex") << int(AptNoTulex) << 1;
    QTest::newRow("CtNone") << int(CtNone) << 0;
    // A member inserted anywhere before CtGreen would move it from 4 to 5 and fail this row.
    QTest::newRow("CtGreen") << int(CtGreen) << 4;
    QTest::newRow("ItKTK") << int(ItKTK) << 4;
    QTest::newRow("ItCommand") << int(ItCommand) << 3;
    QTest::newRow("TsgNoSetting") << int(TsgNoSetting) << 1;
    QTest::newRow("AsService") << int(AsService) << 5;
    QTest::newRow("Bgp60sec") << int(Bgp60sec) << 7;
    QTest::newRow("Bgp180sec") << int(Bgp180sec) << 11;
    QTest::newRow("TvFloat") << int(TvFloat) << 1;
    QTest::newRow("SptSnaiper") << int(SptSnaiper) << 4;
    QTest::newRow("SptEconomist") << int(SptEconomist) << 9;
    QTest::newRow("rctValue") << int(rctValue) << 1;
}

void TestTypes::ordinalsAreStable()
{
    QFETCH(int, actual);
    QFETCH(int, expected);
    QCOMPARE(actual, expected);
}

void TestTypes::textTables()
{
    // The tables are indexed by language id, which starts at 1 for Russian.
    QCOMPARE(QString::fromLatin1(LanguageFileNames[1]), QStringLiteral("lg_rus.ini"));
    QCOMPARE(QString::fromLatin1(LanguageFileNames[4]), QStringLiteral("lg_fr.ini"));
    QCOMPARE(QString::fromLatin1(LanguageFileNames[6]), QStringLiteral("lg_itl.ini"));
    QCOMPARE(QString::fromLatin1(LanguageCodes[4]), QStringLiteral("FRN"));
    QCOMPARE(QString::fromLatin1(LanguageCodes[5]), QStringLiteral("DEU"));
    QCOMPARE(QString::fromLatin1(AppTypeNames[AptTulex]), QStringLiteral("Tulex"));
    QCOMPARE(QString::fromLatin1(AppTypeNames[AptNoTulex]), QStringLiteral("NoTulex"));
    QCOMPARE(QString::fromLatin1(CommandTypeNames[CtNone]), QStringLiteral("None"));
    QCOMPARE(QString::fromLatin1(CommandTypeNames[CtYellow]), QStringLiteral("Yellow"));
}

void TestTypes::smallSetIgnoresOutOfRange()
{
    TTLXKTKelmoDeviceSet points;
    // Include returns the set, so calls can be chained. Of 0, 5, -1 and 4 only 4 lies in range;
    // the others are dropped without an error, leaving a count of 1.
    points.Include(0).Include(5).Include(-1).Include(4);
    QCOMPARE(points.Count(), 1);
    QVERIFY(points.Contains(4));
    QVERIFY(!points.Contains(5));
    // All 32 bits are given but only the 8 valid members survive. Bit 0 is among those masked out,
    // as 0 is not a member of this set.
    QCOMPARE(TTLXQVDeviceSet::FromBits(0xFFFFFFFFu).Count(), 8);
    QVERIFY(!TTLXQVDeviceSet::FromBits(0xFFFFFFFFu).Contains(0));
}

void TestTypes::smallSetOperators()
{
    TTLXCommandTypeSet a{CtRed, CtBlue};
    TTLXCommandTypeSet b{CtBlue, CtGreen};
    // CtBlue is in both sets but counts once, so 2 and 2 make 3.
    QCOMPARE((a + b).Count(), 3);
    QVERIFY((a * b) == TTLXCommandTypeSet{CtBlue});
    QVERIFY((a - b) == TTLXCommandTypeSet{CtRed});
    // 0x06 has bits 1 and 2 set, one for each member. It also shows that the operators above left
    // a unchanged.
    QCOMPARE(a.Bits(), 0x06u);
    a.Exclude(CtRed).Exclude(CtBlue);
    QVERIFY(a.IsEmpty());
}

void TestTypes::taggerExceptionText()
{
    try {
        throw ETaggerException::NotFound(128);
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QStringLiteral("Not found TaggerComplect ID = \"128\"."));
        QCOMPARE(e.ClassName(), QStringLiteral("ETaggerException"));
        QVERIFY(!e.CallStack().isEmpty());
        // what() has to carry the same text as Message, for handlers that know only the standard
        // exception interface.
        QCOMPARE(QByteArray(e.what()), QByteArray("Not found TaggerComplect ID = \"128\"."));
    }
}

QTEST_GUILESS_MAIN(TestTypes)
#include "test_types.moc"
