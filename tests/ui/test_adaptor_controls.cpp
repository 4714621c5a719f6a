// The device lists' row states and how a row follows its device's online
// flag.

#include "ui/adaptor_controls.h"

#include <QSet>
#include <QtTest>

using namespace tlx;

namespace {

// Four devices with the numbers 1 to 4 at the indexes 0 to 3. A device is online when its number
// is in FOnline, which a test fills by hand.
class TFakeOnlineList : public IAdaptorOnlineList
{
public:
    int Count() const override { return 4; }
    int NumberAt(int AIndex) const override { return AIndex + 1; }
    bool Online(int ANumber) const override { return FOnline.contains(ANumber); }
    QSet<int> FOnline;
};

} // namespace

// Needed for the state to travel through the test table's columns and QFETCH. It has to stand
// outside any namespace, hence the full name.
Q_DECLARE_METATYPE(tlx::TAdaptorStateLan)

class TestAdaptorControls : public QObject
{
    Q_OBJECT

private slots:
    void statesAndOnlineFlags()
    {
        QCOMPARE(OnlineToAdaptorState(true), aslOnline);
        QCOMPARE(OnlineToAdaptorState(false), aslOffline);
        QCOMPARE(AdaptorStateToOnline(aslOnline), true);
        QCOMPARE(AdaptorStateToOnline(aslOffline), false);
        // A row without a state counts as online. That is why, in the table below, it stays
        // aslNone while its device is online and becomes aslOffline once the device is not.
        QCOMPARE(AdaptorStateToOnline(aslNone), true);
    }

    void rowsFollowTheirDevice_data()
    {
        QTest::addColumn<TAdaptorStateLan>("before");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<TAdaptorStateLan>("after");
        QTest::newRow("connects") << aslOffline << true << true << aslOnline;
        QTest::newRow("drops") << aslOnline << false << true << aslOffline;
        QTest::newRow("stays online") << aslOnline << true << false << aslOnline;
        QTest::newRow("stays offline") << aslOffline << false << false << aslOffline;
        QTest::newRow("no state while online") << aslNone << true << false << aslNone;
        QTest::newRow("no state while offline") << aslNone << false << true << aslOffline;
    }
    void rowsFollowTheirDevice()
    {
        QFETCH(TAdaptorStateLan, before);
        QFETCH(bool, online);
        QFETCH(bool, changed);
        QFETCH(TAdaptorStateLan, after);
        TFakeOnlineList devices;
        if (online)
            devices.FOnline.insert(3);
        // The row carries number 3, the one put into the list above, so its state is refreshed
        // from that device's flag.
        TAdaptorNodeData row{3, QStringLiteral("ID 3"), before, 2};
        QCOMPARE(RefreshAdaptorState(row, devices), changed);
        QCOMPARE(row.State, after);
    }

    void kitsReadOfflineWithoutAKitManager()
    {
        // Indexes 0 to 126 stand for the kit numbers 1 to 127, so the index is always one below
        // the number.
        QCOMPARE(KitOnlineList().Count(), 127);
        QCOMPARE(KitOnlineList().NumberAt(0), 1);
        QCOMPARE(KitOnlineList().NumberAt(126), 127);
        QVERIFY(!KitOnlineList().Online(5));
    }
};

QTEST_GUILESS_MAIN(TestAdaptorControls)
#include "test_adaptor_controls.moc"
