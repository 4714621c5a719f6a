/*
 * Checks the event list boxes: how many lines they keep, in what order, how the columns are set up
 * and how the newest line is drawn. Lines go in through AddEvent at the top, and the oldest leave
 * from the bottom once the limit is passed. Row texts are read back through the tree by column
 * index, while the look of the newest line is judged from grabbed pixels, which needs a shown
 * window.
 */
#include "foundation/widgets/game_events_controls.h"

#include <QImage>
#include <QTest>

#include <memory>

using namespace tlx;

namespace {

QString LineText(TTLXGameEventListBox *box, PVirtualNode node)
{
    return box->TreeList()->Text(node, box->ColEventName()->Index());
}

QString TopText(TTLXGameEventListBox *box) { return LineText(box, box->TreeList()->GetFirst()); }
QString BottomText(TTLXGameEventListBox *box) { return LineText(box, box->TreeList()->GetLastChild(nullptr)); }

void AddLines(TTLXGameEventListBox *box, int from, int to)
{
    for (int i = from; i <= to; ++i)
        box->AddEvent(QStringLiteral("line %1").arg(i));
}

struct TInk
{
    int Brightest = 0;     // the lightest channel value in the row's text area
    double Coverage = 0.0; // glyph area in pixels, whatever the text colour
};

// Takes two passes, because the second one scales each pixel by the brightest value found in the
// first. On a background of 0 with a brightest value of 200, a pixel of 100 counts as half a pixel
// of glyph, so white and silver text of the same shape give the same coverage. The row must hold
// some text lighter than its background, or the divisor would be zero.
TInk InkOfRow(const QImage &img, const QRect &row)
{
    TInk ink;
    // The background is sampled near the top left corner of the cell, where the centred text does
    // not reach.
    const int bg = img.pixelColor(row.left() + 2, row.top() + 2).red();
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            ink.Brightest = std::max(ink.Brightest, img.pixelColor(x, y).red());
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            ink.Coverage += double(img.pixelColor(x, y).red() - bg) / double(ink.Brightest - bg);
    return ink;
}

} // namespace

class TestGameEventsControls : public QObject
{
    Q_OBJECT
private slots:
    void keepsNewestLinesNewestOnTop_data();
    void keepsNewestLinesNewestOnTop();
    void changingTheLimit_data();
    void changingTheLimit();
    void columnsOfTheList();
    void timeColumnShowsLongTime();
    void newestLineIsBoldWhite();
};

void TestGameEventsControls::keepsNewestLinesNewestOnTop_data()
{
    QTest::addColumn<bool>("systemList");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("bottom");

    QTest::newRow("game list, 1001 into 1000") << false << 1000 << 1001 << 1000 << QStringLiteral("line 2");
    QTest::newRow("system list, 1001 into 1000") << true << 1000 << 1001 << 1000 << QStringLiteral("line 2");
    QTest::newRow("default limit 100") << false << -1 << 101 << 100 << QStringLiteral("line 2");
    QTest::newRow("below the limit") << false << 1000 << 3 << 3 << QStringLiteral("line 1");
}

void TestGameEventsControls::keepsNewestLinesNewestOnTop()
{
    QFETCH(bool, systemList);
    QFETCH(int, limit);
    QFETCH(int, added);
    QFETCH(int, kept);
    QFETCH(QString, bottom);
    // Both kinds are held as a game list box, so the same checks run on either.
    std::unique_ptr<TTLXGameEventListBox> box(
        systemList ? TCustomControlTable::Create<TTLXSystemEventListBox>()
                   : TCustomControlTable::Create<TTLXGameEventListBox>());
    QCOMPARE(box->MaxEventCount(), 100);
    if (limit >= 0)
        box->SetMaxEventCount(limit);
    AddLines(box.get(), 1, added);
    QCOMPARE(box->EventCount(), kept);
    QCOMPARE(TopText(box.get()), QStringLiteral("line %1").arg(added));
    QCOMPARE(BottomText(box.get()), bottom);
    // The second row must be the line added just before the last one. This relies on every data
    // row keeping at least two lines.
    QCOMPARE(LineText(box.get(), box->TreeList()->GetNext(box->TreeList()->GetFirst())),
             QStringLiteral("line %1").arg(added - 1));
}

void TestGameEventsControls::changingTheLimit_data()
{
    QTest::addColumn<int>("newLimit");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<int>("keptAfterOneMore");

    QTest::newRow("lowered to 10") << 10 << 10 << QStringLiteral("line 91") << 10;
    QTest::newRow("raised to 200") << 200 << 100 << QStringLiteral("line 1") << 101;
    QTest::newRow("zero") << 0 << 0 << QString() << 0;
    QTest::newRow("negative counts as zero") << -5 << 0 << QString() << 0;
}

void TestGameEventsControls::changingTheLimit()
{
    QFETCH(int, newLimit);
    QFETCH(int, kept);
    QFETCH(QString, bottom);
    QFETCH(int, keptAfterOneMore);
    std::unique_ptr<TTLXGameEventListBox> box(TCustomControlTable::Create<TTLXGameEventListBox>());
    AddLines(box.get(), 1, 100);
    box->SetMaxEventCount(newLimit);
    QCOMPARE(box->EventCount(), kept);
    // With nothing kept there is no first or last row to read a text from.
    if (kept > 0) {
        QCOMPARE(TopText(box.get()), QStringLiteral("line 100"));
        QCOMPARE(BottomText(box.get()), bottom);
    }
    box->AddEvent(QStringLiteral("one more"));
    QCOMPARE(box->EventCount(), keptAfterOneMore);
}

void TestGameEventsControls::columnsOfTheList()
{
    std::unique_ptr<TTLXGameEventListBox> box(TCustomControlTable::Create<TTLXGameEventListBox>());
    TTLXHeader *header = box->TreeList()->Header();
    QCOMPARE(header->ColumnCount(), 2);
    QCOMPARE(box->ColDateTime()->Index(), 0);
    QCOMPARE(box->ColEventName()->Index(), 1);
    QCOMPARE(box->ColDateTime()->Width(), 90);
    QCOMPARE(box->ColDateTime()->Alignment(), Qt::AlignHCenter);
    QCOMPARE(box->ColEventName()->Alignment(), Qt::AlignHCenter);
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(header->sectionResizeMode(1), QHeaderView::Stretch);
    QCOMPARE(header->Height(), 25);
    QCOMPARE(box->TreeList()->selectionMode(), QAbstractItemView::SingleSelection);

    // The main window names the columns in the active language.
    box->ColDateTime()->SetText(QStringLiteral("Time"));
    // Read through the model, to show that the column's text reaches the header view.
    QCOMPARE(box->TreeList()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time"));

    // The text column takes the width that the time column leaves.
    box->resize(500, 200);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(box->ColDateTime()->Width() + box->ColEventName()->Width(), box->TreeList()->viewport()->width());
}

void TestGameEventsControls::timeColumnShowsLongTime()
{
    std::unique_ptr<TTLXGameEventListBox> box(TCustomControlTable::Create<TTLXGameEventListBox>());
    // A fixed clock makes the displayed time predictable.
    box->SetClock([] { return QDateTime(QDate(2024, 10, 13), QTime(14, 5, 9)); });
    box->AddEvent(QStringLiteral("Game started"));
    const PVirtualNode line = box->TreeList()->GetFirst();
    const QString time = box->TreeList()->Text(line, box->ColDateTime()->Index());
    // Only minutes and seconds are compared, since the hour may be written as 14 or as 2 depending
    // on the locale.
    QVERIFY2(time.contains(QStringLiteral("05:09")), qPrintable(time)); // with seconds
    QVERIFY2(!time.contains(QStringLiteral("UTC")), qPrintable(time));
    QCOMPARE(box->TreeList()->GetNodeData<TGameEventRecord>(line)->FDateTime.time(), QTime(14, 5, 9));
}

void TestGameEventsControls::newestLineIsBoldWhite()
{
    std::unique_ptr<TTLXGameEventListBox> box(TCustomControlTable::Create<TTLXGameEventListBox>());
    box->resize(600, 200);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // Lines are added and cleared first, so the next one is drawn in a list that has been emptied,
    // not in a new one.
    AddLines(box.get(), 1, 5);
    box->ClearEvents();
    QCOMPARE(box->EventCount(), 0);
    box->AddEvent(QStringLiteral("WWWW MMMM"));
    QCOMPARE(box->EventCount(), 1);

    TTLXVirtualStringTree *tree = box->TreeList();
    auto textRow = [&](int index) {
        PVirtualNode n = tree->GetFirst();
        for (int i = 0; i < index; ++i)
            n = tree->GetNext(n);
        return tree->GetDisplayRect(n, box->ColEventName()->Index());
    };
    QImage img = tree->viewport()->grab().toImage();
    const TInk only = InkOfRow(img, textRow(0));
    // White is 255 in the red channel; the margin of 5 allows for smoothed glyph edges.
    QVERIFY2(only.Brightest >= 250, qPrintable(QString::number(only.Brightest)));

    // A newer line takes the top; the old one turns plain silver.
    box->AddEvent(QStringLiteral("WWWW MMMM"));
    // Both rows hold the same text, so a difference in coverage can only come from the weight of
    // the font. Silver is 192, which the limit of 200 lets through but white does not pass.
    img = tree->viewport()->grab().toImage();
    const TInk top = InkOfRow(img, textRow(0));
    const TInk second = InkOfRow(img, textRow(1));
    QVERIFY2(top.Brightest >= 250, qPrintable(QString::number(top.Brightest)));
    QVERIFY2(second.Brightest <= 200, qPrintable(QString::number(second.Brightest)));
    // Bold strokes cover clearly more of the row than plain ones.
    QVERIFY2(top.Coverage > 1.15 * second.Coverage,
             qPrintable(QStringLiteral("%1 %2").arg(top.Coverage).arg(second.Coverage)));
}

QTEST_MAIN(TestGameEventsControls)
#include "test_game_events_controls.moc"
