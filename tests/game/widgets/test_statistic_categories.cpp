/*
 * Checks a panel of ten statistic tiles through its public calls. A tile is fetched by its index,
 * which is also its player type, and the tests read back its size, picture and texts. Names are
 * added and reset through the panel but read from the tile, so both views must agree. The last
 * test gives the panel a size and compares the tile positions with a table of expected
 * coordinates. Each test makes its own panel, so none depends on another.
 */
#include "game/widgets/game_pictures.h"
#include "game/widgets/statistic_categories.h"

#include <QLabel>
#include <QTest>

using namespace tlx;

class TestStatisticCategories : public QObject
{
    Q_OBJECT
private slots:
    void tilesInNominationOrder();
    void addNameInRank();
    void alignCategories_data();
    void alignCategories();
};

void TestStatisticCategories::tilesInNominationOrder()
{
    TTLXStatisticCategories panel;
    // The order is that of the tile indices: pictures[i] must sit on tile i.
    const QStringList pictures = {"image_Professional", "image_Neuderjimiy", "image_Dominator", "image_Deactivator",
                                  "image_Sniper",       "image_Shturmovik",  "image_Kombo",     "image_Bistrij",
                                  "image_Neuiazvimiy",  "image_Economist"};
    for (int i = 0; i < 10; ++i) {
        TTLXStatisticCategory *tile = panel.GetCategories(i);
        QVERIFY(tile);
        QCOMPARE(int(tile->StatisticPlayerType()), i);
        QCOMPARE(tile->size(), QSize(200, 150));
        QCOMPARE(tile->FStat_Category_Image->property("picture").toString(), pictures[i]);
        QVERIFY2(HasGamePicture(pictures[i]), qPrintable(pictures[i]));
        QVERIFY(!tile->FStat_Category_Image->pixmap().isNull());
        // A dash stands for a category without a holder.
        QCOMPARE(tile->Stat_Category_Name(), QString("-"));
    }
    QVERIFY(panel.GetCategories(10) == nullptr);
    QVERIFY(panel.GetCategories(-1) == nullptr);
    TTLXStatisticCategory *tile = panel.GetCategories(SptSnaiper);
    tile->SetStat_Category_Caption("Sniper");
    tile->SetStat_Category_Desc("best accuracy");
    QCOMPARE(tile->FStat_Category_Caption->text(), QString("Sniper"));
    QCOMPARE(tile->Stat_Category_Desc(), QString("best accuracy"));
}

void TestStatisticCategories::addNameInRank()
{
    TTLXStatisticCategories panel;
    panel.AddNameInRank("Alice", SptKombo);
    QCOMPARE(panel.GetCategories(SptKombo)->Stat_Category_Name(), QString("Alice"));
    // A second holder goes on a new line, while the dash of an empty tile is replaced.
    panel.AddNameInRank("Bob", SptKombo);
    QCOMPARE(panel.GetCategories(SptKombo)->Stat_Category_Name(), QString("Alice\nBob"));
    QCOMPARE(panel.GetCategories(SptEconomist)->Stat_Category_Name(), QString("-"));
    panel.ResetNameInRank(SptKombo);
    QCOMPARE(panel.GetCategories(SptKombo)->Stat_Category_Name(), QString("-"));
    // An empty name text counts as no holder too.
    panel.GetCategories(SptBistrij)->SetStat_Category_Name("");
    panel.AddNameInRank("Carol", SptBistrij);
    QCOMPARE(panel.GetCategories(SptBistrij)->Stat_Category_Name(), QString("Carol"));
}

void TestStatisticCategories::alignCategories_data()
{
    QTest::addColumn<QSize>("size");
    // With the gaps g and v worked out below, the left of tile i is round(g / 2) + i * (200 + g):
    // in the roomy row 10 + 2 * 220 = 450 for i = 2. The tops are round(v / 2) + row * (150 + v),
    // so 25 + 200 = 225 for the second row.
    QTest::addColumn<QList<int>>("lefts");
    QTest::addColumn<QList<int>>("tops");
    // g = (1100 - 1000) / 5 = 20, v = (400 - 300) / 2 = 50
    QTest::newRow("roomy") << QSize(1100, 400) << QList<int>({10, 230, 450, 670, 890}) << QList<int>({25, 225});
    // g = 13, round(6.5) = 6 and v = round(0.5) = 0: halves go to the even side.
    QTest::newRow("halves") << QSize(1065, 301) << QList<int>({6, 219, 432, 645, 858}) << QList<int>({0, 150});
    // Too small: the gaps go negative and the tiles overlap.
    QTest::newRow("small") << QSize(900, 300) << QList<int>({-10, 170, 350, 530, 710}) << QList<int>({0, 150});
}

void TestStatisticCategories::alignCategories()
{
    QFETCH(QSize, size);
    QFETCH(QList<int>, lefts);
    QFETCH(QList<int>, tops);
    TTLXStatisticCategories panel;
    panel.resize(size);
    panel.AlignCategories();
    // Tiles fill the panel row by row, so index 7 is row 1, column 2.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 5; ++i)
            QCOMPARE(panel.GetCategories(row * 5 + i)->pos(), QPoint(lefts[i], tops[row]));
}

QTEST_MAIN(TestStatisticCategories)
#include "test_statistic_categories.moc"
