/*
 * Checks the foundation helpers by comparing each result with a literal value: team colours,
 * percentages, comparisons, byte layouts, damage names, rectangle and size texts, the open file
 * limit and work deferred to the end of an event loop pass. Several tests are table driven: a slot
 * ending in _data fills the rows, and Qt Test runs its namesake once for each. The stream tests
 * work in memory on a QBuffer, with written() covering the writing side and hand-made byte arrays
 * the reading side. The last three tests change or depend on process state, so they set it up
 * themselves before checking.
 */
#include "foundation/utils.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QtTest>

#include <sys/resource.h>

#include <memory>

using namespace tlx;

namespace {
// Returns exactly the bytes that WriteVariantToStream puts out for one value. The buffer writes
// through to the local array, so the array already holds everything when it is returned.
QByteArray written(const QVariant &v)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    WriteVariantToStream(v, buf);
    return bytes;
}
} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared. A new
// test must therefore be declared here, and a table must keep the name of its test plus _data.
class TestUtils : public QObject
{
    Q_OBJECT

private slots:
    void teamColourConversions();
    void teamDisplayColours();
    void percent_data();
    void percent();
    void percentInRange_data();
    void percentInRange();
    void integerToBool();
    void compares();

    void variantBytes_data();
    void variantBytes();
    void variantReadsBack_data();
    void variantReadsBack();
    void variantCutShortIsReported_data();
    void variantCutShortIsReported();
    void variantUnknownTypeIsEmpty();
    void stringLengthBeyondStreamIsRefused();
    void stringNonPositiveLengthIsEmpty();
    void stringRoundTripsNonLatin();

    void damageNames();
    void rectText_data();
    void rectText();
    void byteSize_data();
    void byteSize();
    void openFileLimitRaisedToTheHardLimit();
    void passEndRunsWorkOnceInOrder();
    void passEndComesBeforeAWaitingLoopWaits();
};

void TestUtils::teamColourConversions()
{
    // Team colours run from 0 to 3. Anything outside, such as 4 or -1, becomes CtNone instead of
    // indexing past a table.
    QCOMPARE(TeamColorToCommandType(0), CtRed);
    QCOMPARE(TeamColorToCommandType(3), CtGreen);
    QCOMPARE(TeamColorToCommandType(4), CtNone);
    QCOMPARE(TeamColorToCommandType(-1), CtNone);
    QCOMPARE(CommandColorToCommandType(2), CtYellow);
    QCOMPARE(CommandTypeToTeamColor(CtRed), 0);
    QCOMPARE(CommandTypeToTeamColor(CtBlue), 1);
    // The way back has no colour for CtNone, so it gives -1, which the forward conversion turns
    // into CtNone again.
    QCOMPARE(CommandTypeToTeamColor(CtNone), -1);
    // The TV-out numbering is one higher than the team colour, 0 to 1 and 3 to 4, which keeps 0
    // free for a colour out of range.
    QCOMPARE(TeamColorToTvOutCommandType(0), 1);
    QCOMPARE(TeamColorToTvOutCommandType(3), 4);
    QCOMPARE(TeamColorToTvOutCommandType(4), 0);
}

void TestUtils::teamDisplayColours()
{
    QCOMPARE(CommandTypeToColor(CtRed), 0x004B56F2u);
    QCOMPARE(CommandTypeToColor(CtBlue), 0x00DFD96Eu);
    QCOMPARE(CommandTypeToColor(CtYellow), 0x0025C0FBu);
    QCOMPARE(CommandTypeToColor(CtGreen), 0x005AE8B6u);
    // CtNone has a display colour of 0 and does not borrow one from a team.
    QCOMPARE(CommandTypeToColor(CtNone), 0u);
}

void TestUtils::percent_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    // A zero total must be caught before the division; the answer is then 0 whatever the value.
    QTest::newRow("total 0") << 0 << 5 << 0;
    QTest::newRow("1 of 3") << 3 << 1 << 33;
    QTest::newRow("2 of 3") << 3 << 2 << 67;
    // Exact halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and
    // gives 38. Plain rounding up would give 13 in the first row.
    QTest::newRow("1 of 8 halves down to even") << 8 << 1 << 12;
    QTest::newRow("3 of 8 halves up to even") << 8 << 3 << 38;
    // 23 of 40 is exactly 57.5, but 0.575 has no exact binary form. A calculation that divides
    // first and multiplies by 100 afterwards can miss the tie and give 57.
    QTest::newRow("23 of 40 halves up to even") << 40 << 23 << 58;
    QTest::newRow("9 of 40 halves down to even") << 40 << 9 << 22;
    QTest::newRow("all") << 7 << 7 << 100;
    // The result is not capped at 100: 10 of 4 is 250. GetPercentInRange is the one that clamps.
    QTest::newRow("more than total") << 4 << 10 << 250;
    // Ties below zero follow the same rule: -12.5 goes to the even -12.
    QTest::newRow("negative value halves to even") << 8 << -1 << -12;
    // Here value times 100 is 100000000000, far beyond a 32-bit int, so the product must not be
    // formed in int.
    QTest::newRow("large") << 2000000000 << 1000000000 << 50;
}

void TestUtils::percent()
{
    QFETCH(int, total);
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(GetPercent(total, value), expected);
}

void TestUtils::percentInRange_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("expected");
    QTest::newRow("above max") << 150 << 0 << 100 << 100;
    QTest::newRow("below min") << -5 << 0 << 100 << 0;
    // With min equal to max the span is 0, and the result is 0 and not a division by zero.
    QTest::newRow("empty range") << 10 << 10 << 10 << 0;
    // The value is measured from min: (15 - 10) of (20 - 10) is 50 percent.
    QTest::newRow("middle") << 15 << 10 << 20 << 50;
    QTest::newRow("half to even") << 1 << 0 << 8 << 12;
    // (33 - 10) of (50 - 10) is 23 of 40, the same 57.5 tie as in the table for GetPercent.
    QTest::newRow("23 of 40") << 33 << 10 << 50 << 58;
}

void TestUtils::percentInRange()
{
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, expected);
    QCOMPARE(GetPercentInRange(value, min, max), expected);
}

void TestUtils::integerToBool()
{
    QVERIFY(IntegerToBool(1));
    QVERIFY(!IntegerToBool(0));
    // Only 1 counts as true. This differs from the C++ conversion, where 2 and -1 are true as
    // well.
    QVERIFY(!IntegerToBool(2));
    QVERIFY(!IntegerToBool(-1));
    QCOMPARE(BoolToInteger(true), 1);
    QCOMPARE(BoolToInteger(false), 0);
}

void TestUtils::compares()
{
    QCOMPARE(CompareIntegerAsc(1, 2), -1);
    QCOMPARE(CompareIntegerAsc(2, 2), 0);
    QCOMPARE(CompareIntegerAsc(3, 2), 1);
    QCOMPARE(CompareIntegerDesc(1, 2), 1);
    QCOMPARE(CompareIntegerDesc(3, 2), -1);
    // The values differ by about 0.00001, less than the tolerance of about 0.0001 at this size, so
    // they count as equal.
    QCOMPARE(CompareFloatDesc(1.00001f, 1.00002f), 0);
    QCOMPARE(CompareFloatDesc(2.0f, 1.0f), -1);
    QCOMPARE(CompareFloatDesc(1.0f, 2.0f), 1);
    // The tolerance grows with the values: 0.0001 of the smaller one.
    QCOMPARE(CompareFloatDesc(100000.0f, 100005.0f), 0);
    // The tolerance at 100000 is 0.0001 * 100000 = 10: the gap of 5 above is a tie, this gap of 20
    // is not.
    QCOMPARE(CompareFloatDesc(100000.0f, 100020.0f), 1);
}

void TestUtils::variantBytes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");
    // Each value starts with a two-byte type word, low byte first, followed by its data. The
    // lengths are given explicitly because the literals contain zero bytes, at which a QByteArray
    // made without a length would stop.
    QTest::newRow("bool true: 3 bytes") << QVariant(true) << QByteArray("\x0b\x00\x01", 3);
    QTest::newRow("bool false") << QVariant(false) << QByteArray("\x0b\x00\x00", 3);
    QTest::newRow("int32: 6 bytes") << QVariant(-2) << QByteArray("\x03\x00\xfe\xff\xff\xff", 6);
    // The byte keeps its own type word but is widened to four bytes: 200 is 0xc8, then three
    // zeros.
    QTest::newRow("byte as int32") << QVariant::fromValue(uchar(200)) << QByteArray("\x11\x00\xc8\x00\x00\x00", 6);
    // A double is stored as a four-byte single, 1.5 being 0x3fc00000, so digits beyond single
    // precision are lost on writing.
    QTest::newRow("double narrowed: 6 bytes") << QVariant(1.5) << QByteArray("\x05\x00\x00\x00\xc0\x3f", 6);
    QTest::newRow("single") << QVariant(-2.0f) << QByteArray("\x04\x00\x00\x00\x00\xc0", 6);
    // Two bytes of type, four of length counted in UTF-16 units, and 3 * 2 bytes of text make 12.
    // The literal is split before the a because a hex escape would otherwise swallow it as another
    // digit.
    QTest::newRow("unicode abc: 12 bytes")
        << QVariant(QStringLiteral("abc")) << QByteArray("\x02\x01\x03\x00\x00\x00" "a\0b\0c\0", 12);
    QTest::newRow("empty string") << QVariant(QString()) << QByteArray("\x02\x01\x00\x00\x00\x00", 6);
    // An 8-bit string has its own type word, yet its text is widened to two bytes a character like
    // the other strings.
    QTest::newRow("8-bit string") << QVariant(QByteArray("hi")) << QByteArray("\x00\x01\x02\x00\x00\x00" "h\0i\0", 10);
    QTest::newRow("empty value") << QVariant() << QByteArray("\x00\x00", 2);
}

void TestUtils::variantBytes()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    // Compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(written(value).toHex(' '), bytes.toHex(' '));
}

void TestUtils::variantReadsBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("int") << QByteArray("\x03\x00\xfe\xff\xff\xff", 6) << QVariant(-2);
    // Reading does not restore the narrower type: what was written as a byte comes back as an int,
    // and a single comes back as a double.
    QTest::newRow("byte reads as int") << QByteArray("\x11\x00\xc8\x00\x00\x00", 6) << QVariant(200);
    QTest::newRow("single as double") << QByteArray("\x04\x00\x00\x00\xc0\x3f", 6) << QVariant(1.5);
    QTest::newRow("currency as single") << QByteArray("\x06\x00\x00\x00\x80\x3f", 6) << QVariant(1.0);
    QTest::newRow("bool non-zero byte") << QByteArray("\x0b\x00\x07", 3) << QVariant(true);
    QTest::newRow("olestr") << QByteArray("\x08\x00\x01\x00\x00\x00z\0", 8) << QVariant(QStringLiteral("z"));
    QTest::newRow("unicode") << QByteArray("\x02\x01\x03\x00\x00\x00" "a\0b\0c\0", 12)
                             << QVariant(QStringLiteral("abc"));
}

void TestUtils::variantReadsBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, expected);
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    // Starts with a value no row expects, so a reader that leaves its output untouched is noticed.
    QVariant v(123);
    QVERIFY(ReadVariantFromStream(buf, v));
    // QVariant equality converts between number types, so an int 1 would equal a double 1.0; the
    // type has to be compared on its own.
    QCOMPARE(v.typeId(), expected.typeId());
    QCOMPARE(v, expected);
    // The reader must stop exactly behind the value, or the next one in the stream would start at
    // the wrong byte.
    QCOMPARE(buf.pos(), qint64(bytes.size()));
}

void TestUtils::variantCutShortIsReported_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("half a type word") << QByteArray("\x03", 1);
    // An int needs 2 + 4 bytes and only 5 are there. The other rows cut inside the type word, the
    // length or the last character.
    QTest::newRow("int cut") << QByteArray("\x03\x00\x01\x02\x03", 5);
    QTest::newRow("single cut") << QByteArray("\x04\x00\x00", 3);
    QTest::newRow("bool without byte") << QByteArray("\x0b\x00", 2);
    QTest::newRow("string length cut") << QByteArray("\x02\x01\x03\x00", 4);
    QTest::newRow("string text cut") << QByteArray("\x02\x01\x03\x00\x00\x00" "a\0b\0c", 11);
}

void TestUtils::variantCutShortIsReported()
{
    QFETCH(QByteArray, bytes);
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QVariant v(123);
    QVERIFY(!ReadVariantFromStream(buf, v));
    // A failed read also clears the output, so the earlier 123 cannot be taken for a result.
    QVERIFY(!v.isValid());
}

void TestUtils::variantUnknownTypeIsEmpty()
{
    QByteArray bytes("\x07\x00\x03\x00\x00\x00\x00\x00", 8); // a date: type word alone
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QVariant v(1);
    QVERIFY(ReadVariantFromStream(buf, v));
    QVERIFY(!v.isValid());
    // An unknown type counts as a successful read of an empty value, and only its type word is
    // consumed.
    QCOMPARE(buf.pos(), qint64(2));
    QVERIFY(ReadVariantFromStream(buf, v)); // the next value starts right after
    // The six bytes left are 03 00 and four zeros, which read as an int of 0.
    QCOMPARE(v, QVariant(0));
}

void TestUtils::stringLengthBeyondStreamIsRefused()
{
    // A damaged length of 2^31-1 units must fail at once, not allocate 4 GiB.
    QByteArray bytes("\xff\xff\xff\x7f" "a\0", 6);
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QString s = QStringLiteral("old");
    // Failure empties the string too, so the old text does not survive.
    QVERIFY(!ReadStringFromStream(buf, s));
    QVERIFY(s.isEmpty());
}

void TestUtils::stringNonPositiveLengthIsEmpty()
{
    // These bytes are -1 as a signed 32-bit length. Zero or less means an empty string and
    // success, unlike a length that is too large.
    QByteArray bytes("\xff\xff\xff\xff", 4);
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QString s = QStringLiteral("old");
    QVERIFY(ReadStringFromStream(buf, s));
    QVERIFY(s.isEmpty());
}

void TestUtils::stringRoundTripsNonLatin()
{
    const QString text = QStringLiteral("Игрок \U0001F600");
    QByteArray bytes;
    {
        // The inner block closes the writing buffer before the bytes are examined and opened again
        // for reading.
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        WriteStringToStream(buf, text);
    }
    // The text is 8 UTF-16 units, five letters, a blank and two surrogates for the emoji, which
    // gives 4 + 16 = 20 bytes.
    QCOMPARE(bytes.size(), 4 + 2 * text.size());
    QCOMPARE(bytes.left(6), QByteArray("\x08\x00\x00\x00\x18\x04", 6)); // 8 units; 'И' is U+0418
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QString back;
    QVERIFY(ReadStringFromStream(buf, back));
    QCOMPARE(back, text);
}

void TestUtils::damageNames()
{
    QCOMPARE(DamageIndexToMilesName(0), QStringLiteral("DamageMiles_1"));
    // The number in a name is not the index: 7 stands for 17 and 15 for 100. An index out of range
    // falls back to the name of index 0.
    QCOMPARE(DamageIndexToMilesName(7), QStringLiteral("DamageMiles_17"));
    QCOMPARE(DamageIndexToMilesName(15), QStringLiteral("DamageMiles_100"));
    QCOMPARE(DamageIndexToMilesName(16), QStringLiteral("DamageMiles_1"));
    QCOMPARE(DamageIndexToMilesName(-1), QStringLiteral("DamageMiles_1"));
    // The lookup ignores case.
    QCOMPARE(MilesNameToDamageIndex(QStringLiteral("DAMAGEMILES_17")), 7);
    QCOMPARE(MilesNameToDamageIndex(QStringLiteral("damagemiles_100")), 15);
    // An empty name gives index 3, not 0, so the fallbacks of the two directions differ.
    QCOMPARE(MilesNameToDamageIndex(QString()), 3);
    QCOMPARE(MilesNameToDamageIndex(QStringLiteral("DamageMiles_3")), 3);
    // Every index must survive the round trip, which also proves that no two indexes share a name.
    for (int i = 0; i < DamageCodeCount; ++i)
        QCOMPARE(MilesNameToDamageIndex(DamageIndexToMilesName(i)), i);
}

void TestUtils::rectText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");
    QTest::newRow("plain") << "[10,20,1290,1044]" << 10 << 20 << 1290 << 1044;
    QTest::newRow("blanks") << "[1, 2 ,3,4]" << 1 << 2 << 3 << 4;
    QTest::newRow("empty") << "" << 0 << 0 << 0 << 0;
    // An item that is not a number counts as 0, and so do the items missing after it.
    QTest::newRow("bad item") << "[5,x]" << 5 << 0 << 0 << 0;
    // Blanks separate items as well as commas do, and anything after the fourth number is ignored.
    QTest::newRow("blank separated") << "1 2 3 4 5" << 1 << 2 << 3 << 4;
    // An empty item between commas keeps its place as 0, so the 3 stays the right edge.
    QTest::newRow("empty item between commas") << "1,,3,4" << 1 << 0 << 3 << 4;
    QTest::newRow("quoted") << "\"7\",8" << 7 << 8 << 0 << 0;
    QTest::newRow("negative") << "[-8,-8,100,50]" << -8 << -8 << 100 << 50;
    // A NUL once held the split in one place for ever while it grew.
    QTest::newRow("NUL between items") << (QStringLiteral("1") + QChar(0) + QStringLiteral("2")) << 1 << 2 << 0 << 0;
    QTest::newRow("NUL alone") << QString(QChar(0)) << 0 << 0 << 0 << 0;
    // The NUL acts like a blank: it adds no item of its own, and the two commas enclose a single
    // empty one.
    QTest::newRow("NUL after comma") << (QStringLiteral("3,") + QChar(0) + QStringLiteral(",4")) << 3 << 0 << 4 << 0;
}

void TestUtils::rectText()
{
    QFETCH(QString, text);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, right);
    QFETCH(int, bottom);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    QCOMPARE(TextToRect(text), (TRect{left, top, right, bottom}));
}

void TestUtils::byteSize_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 byte";
    QTest::newRow("1") << qint64(1) << "1 bytes";
    QTest::newRow("1023") << qint64(1023) << "1023 bytes";
    // From 1024 on the size is divided and shown with two decimals: 1536 / 1024 is 1.50.
    QTest::newRow("1536") << qint64(1536) << "1.50 KB";
    QTest::newRow("1 MiB") << qint64(1048576) << "1.00 MB";
    QTest::newRow("4 GiB") << qint64(4) * 1073741824 << "4.00 GB";
    // GB is the largest unit used here, so the number before it simply grows.
    QTest::newRow("5000 GiB, no group separator") << qint64(5000) * 1073741824 << "5000.00 GB";
}

void TestUtils::byteSize()
{
    QFETCH(qint64, size);
    QFETCH(QString, text);
    // Fixes the default locale so that the decimal point cannot depend on the machine. The setting
    // is process-wide and stays for later tests.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(FormatByteSize(size), text);
    QCOMPARE(RectToText(TRect{10, 20, 1290, 1044}), QStringLiteral("[10,20,1290,1044]"));
}

void TestUtils::openFileLimitRaisedToTheHardLimit()
{
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // The test needs a soft limit of 256 that is clearly below the hard one, otherwise there would
    // be nothing to raise.
    if (old.rlim_max < 300)
        QSKIP("the hard limit leaves no room to lower the soft one");
    rlimit low = old;
    low.rlim_cur = 256;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const qint64 now = RaiseOpenFileLimit();
    rlimit after{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &after), 0);
    QCOMPARE(after.rlim_cur, old.rlim_max);
    // An unlimited hard limit is a marker and not a count, so the returned number is compared only
    // when the limit is finite.
    if (old.rlim_max != RLIM_INFINITY)
        QCOMPARE(now, qint64(old.rlim_max));
    // Already at the hard limit: nothing changes.
    QCOMPARE(RaiseOpenFileLimit(), now);
    // The limit belongs to the whole process, so the old value is put back for the tests that
    // follow.
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &old), 0);
}

void TestUtils::passEndRunsWorkOnceInOrder()
{
    QStringList ran;
    auto gone = std::make_unique<QObject>();
    QObject kept;
    AtPassEnd(nullptr, [&] {
        ran << QStringLiteral("a");
        // Queued by work: runs in the same end, after what was queued before.
        AtPassEnd(nullptr, [&] { ran << QStringLiteral("c"); });
    });
    // The first argument is the owner of the work. This one is destroyed before the pass ends, so
    // its work must be dropped without disturbing its neighbours.
    AtPassEnd(gone.get(), [&] { ran << QStringLiteral("gone"); });
    AtPassEnd(&kept, [&] { ran << QStringLiteral("b"); });
    gone.reset();
    // Queuing alone runs nothing, not even work without an owner.
    QVERIFY(ran.isEmpty());
    // A loop driven by hand: the call itself ends the pass.
    QCoreApplication::processEvents();
    QCOMPARE(ran, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // A second pass must find the queue empty; work that stayed queued would make the list longer
    // than 3.
    QCoreApplication::processEvents();
    QCOMPARE(ran.size(), 3);
}

void TestUtils::passEndComesBeforeAWaitingLoopWaits()
{
    // Counted after the pass end's own handler, which was connected first.
    AtPassEnd(nullptr, [] {});
    // This pass makes sure the pass end's handler is connected before the counter below. Qt calls
    // slots in the order of connection, so on each signal the queued work runs before the count
    // goes up.
    QCoreApplication::processEvents();
    int waits = 0;
    QMetaObject::Connection counting = connect(QAbstractEventDispatcher::instance(),
                                               &QAbstractEventDispatcher::aboutToBlock, this, [&] { ++waits; });
    QEventLoop loop;
    // -1 means that the step has not happened yet.
    int queuedAt = -1;
    int ranAt = -1;
    QTimer::singleShot(0, &loop, [&] {
        queuedAt = waits;
        AtPassEnd(nullptr, [&] { ranAt = waits; });
    });
    // The loop has nothing to do until this timer fires, so it really goes to wait in between.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    // The counter lambda refers to locals of this function while its context object lives on, so
    // it must be disconnected before returning.
    disconnect(counting);
    // Without this check two untouched values of -1 would compare equal below.
    QVERIFY(queuedAt >= 0);
    // Work run before the next wait sees the same count as when it was queued; work left until
    // after that wait would see one more.
    QCOMPARE(ranAt, queuedAt);
}

// Creates a QCoreApplication without a GUI, which the event loop tests need.
QTEST_GUILESS_MAIN(TestUtils)
#include "test_utils.moc"
