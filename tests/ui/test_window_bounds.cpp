// Where the main window opens: the designed size and minimum, a profile's
// bounds within them, and screens too small for the minimum.

#include "ui/window_bounds.h"

#include <QtTest>

using namespace tlx;

class TestWindowBounds : public QObject
{
    Q_OBJECT

private slots:
    void fitWindowBounds_data()
    {
        QTest::addColumn<QRect>("stored");    // left, top, right, bottom
        QTest::addColumn<QRect>("available"); // the screen's available area
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QSize>("minimum");
        const QRect wide(0, 0, 1920, 1040);
        const QSize designed(1089, 703);
        const auto ltrb = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
        QTest::newRow("nothing stored: the designed size")
            << ltrb(0, 0, 0, 0) << wide << QRect(QPoint(0, 0), designed) << designed;
        QTest::newRow("larger stored bounds apply")
            << ltrb(100, 80, 1500, 980) << wide << QRect(100, 80, 1400, 900) << designed;
        QTest::newRow("a smaller stored size grows to the minimum")
            << ltrb(100, 80, 900, 680) << wide << QRect(QPoint(100, 80), designed) << designed;
        QTest::newRow("one side smaller")
            << ltrb(10, 20, 1210, 420) << wide << QRect(10, 20, 1200, 703) << designed;
        // Only the edge moves: the other one stays where it was stored.
        QTest::newRow("left beyond the screen")
            << ltrb(100000, 80, 101200, 880) << wide << QRect(0, 80, 1920, 800) << designed;
        QTest::newRow("negative top") << ltrb(100, -300, 1300, 900) << wide << QRect(100, 0, 1200, 900) << designed;
        QTest::newRow("largest sides are fitted to the screen")
            << ltrb(5, 5, 2147483647, 2147483647) << wide << QRect(5, 5, 1920, 1040) << designed;
        QTest::newRow("screen just the minimum")
            << ltrb(0, 0, 0, 0) << QRect(0, 0, 1089, 703) << QRect(QPoint(0, 0), designed) << designed;
        // A screen smaller than the minimum: the available area, whatever
        // was stored.
        QTest::newRow("small screen") << ltrb(100, 80, 900, 680) << QRect(0, 0, 1024, 738) << QRect(0, 0, 1024, 738)
                                      << QSize(1024, 703);
        QTest::newRow("low screen, panel on top")
            << ltrb(0, 0, 0, 0) << QRect(0, 32, 1366, 680) << QRect(0, 32, 1366, 680) << QSize(1089, 680);
        QTest::newRow("800 x 800") << ltrb(5, 5, 2147483647, 2147483647) << QRect(0, 0, 800, 800)
                                   << QRect(0, 0, 800, 800) << QSize(800, 703);
    }
    void fitWindowBounds()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, available);
        QFETCH(QRect, bounds);
        QFETCH(QSize, minimum);
        const TRect r{stored.left(), stored.top(), stored.right() + 1, stored.bottom() + 1};
        const TWindowBounds fitted = FitWindowBounds(r, QRect(QPoint(0, 0), available.bottomRight()), available,
                                                     MainWindowDesignedSize);
        QCOMPARE(fitted.Bounds, bounds);
        QCOMPARE(fitted.Minimum, minimum);
    }

    // Without a screen nothing is fitted, but the minimum holds.
    void noScreen()
    {
        const TWindowBounds fitted = FitWindowBounds(TRect{10, 10, 510, 410}, QRect(), QRect(), MainWindowDesignedSize);
        QCOMPARE(fitted.Minimum, MainWindowDesignedSize);
        QCOMPARE(fitted.Bounds, QRect(QPoint(0, 0), MainWindowDesignedSize));
    }
};

QTEST_MAIN(TestWindowBounds)
#include "test_window_bounds.moc"
