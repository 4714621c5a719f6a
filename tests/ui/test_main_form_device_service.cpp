// The change-ID tab's service commands over recording device connections
// registered in the program's device server: renumbering, boot mode and
// the weapon type, with typed numbers checked against their kind's range.

#include "ui/main_form_device_service.h"

#include "game/game_fixture.h"

#include "foundation/exception.h"
#include "foundation/settings_manager.h"
#include "game/dravik_adaptor.h"
#include "game/ktkelmo_adaptor.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"

#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// "LogName {json}" per command the device received, pings left out.
QStringList Seen(const TKitLink &ALink)
{
    // One received command becomes one string, so a test can compare the full traffic of a link,
    // order included, with a plain list. A command without a message gives the bare name, such as
    // UpdateDev; one with a message gives a line such as ChangeId {"next_id":5}. Because an
    // unexpected extra command lengthens the list, comparing with an empty list proves the device
    // got nothing but pings.
    QStringList lines;
    for (const auto &s : ALink.Conn->Sent) {
        if (s.Cmd == 17)
            continue;
        const QString name = QString::fromLatin1(FindTaggerSendCommand(s.Cmd)->LogName);
        lines << (s.Msg ? name + u' ' + s.Msg->ToJson(false) : name);
    }
    return lines;
}

} // namespace

// QtTest runs init() and cleanup() around every data row, so each row starts with the same six
// connected devices and empty recordings. The tests call the service functions directly, then read
// what went out through Seen(). Results are checked on both sides: the code and text the caller
// gets, and the commands the links recorded.
class TestMainFormDeviceService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changeId_data();
    void changeId();
    void bootMode_data();
    void bootMode();
    void bootModeItems();
    void weaponType_data();
    void weaponType();
    void weaponTypeOutsideTheTableRaises();

private:
    // The fixture owns the managers, while the device server and the kit manager's global setter
    // are handed raw pointers from get(). These objects must therefore outlive their registration,
    // which is why cleanup() unregisters before it resets.
    std::unique_ptr<TProgramHome> FHome;
    std::unique_ptr<TManagerTagersClass> FKits;
    std::unique_ptr<TManagerKTKelmo> FKT;
    std::unique_ptr<TManagerQV> FQV;
    std::unique_ptr<TManagerDravik> FDravik;
    // kits 1-3, control point 1, station 3, multi-function device 2
    QMap<QString, TKitLink> FLinks;
};

void TestMainFormDeviceService::init()
{
    FHome = std::make_unique<TProgramHome>();
    SetProgramMode(AptNoTulex);
    FKits = std::make_unique<TManagerTagersClass>(TManagerTagersTimings{0, 0, {}});
    SetManagerTagers(FKits.get());
    FKT = std::make_unique<TManagerKTKelmo>(0);
    FQV = std::make_unique<TManagerQV>(0);
    FDravik = std::make_unique<TManagerDravik>(0);
    FKT->InitKTKelmoAdaptors();
    FQV->InitQVAdaptors();
    FDravik->InitDravikAdaptors();
    // SetDeviceBootMode() and ChangeTagerWeaponType() take no managers as arguments, so they can
    // reach devices only through program-wide state. ChangeDeviceId() is different: it is handed
    // the three adaptor managers directly.
    GetManagerProtoServer()->AddDeviceProtoClient(FKT.get());
    GetManagerProtoServer()->AddDeviceProtoClient(FQV.get());
    GetManagerProtoServer()->AddDeviceProtoClient(FDravik.get());
    // The device IDs overlap between kinds on purpose of coverage: 1 is both a kit and a control
    // point, 2 a kit and a multi-function device, 3 a kit and a station. A command sent to the
    // right number but the wrong kind therefore lands in another link's recording and fails the
    // comparison.
    FLinks.insert(QStringLiteral("kit1"), ConnectKit(1, 1001));
    FLinks.insert(QStringLiteral("kit2"), ConnectKit(2, 1002));
    FLinks.insert(QStringLiteral("kit3"), ConnectKit(3, 1003));
    FLinks.insert(QStringLiteral("kt1"), ConnectKit(1, 2001, KTK));
    FLinks.insert(QStringLiteral("qv3"), ConnectKit(3, 3003, QV));
    FLinks.insert(QStringLiteral("dravik2"), ConnectKit(2, 4002, miniQV));
    // Anything sent while the devices connected is dropped here, so that the exact comparisons see
    // just the commands of the call under test.
    for (TKitLink &l : FLinks)
        l.Conn->Sent.clear();
}

void TestMainFormDeviceService::cleanup()
{
    // The links go first, then the adaptors leave the server before they are destroyed, since the
    // server was given their raw pointers. The kit manager follows the same pattern: the global
    // pointer is cleared before the object it named is freed. The settings are released while the
    // home still exists.
    FLinks.clear();
    GetManagerProtoServer()->RemoveDeviceProtoClient(FKT.get());
    GetManagerProtoServer()->RemoveDeviceProtoClient(FQV.get());
    GetManagerProtoServer()->RemoveDeviceProtoClient(FDravik.get());
    FDravik.reset();
    FQV.reset();
    FKT.reset();
    SetManagerTagers(nullptr);
    FKits.reset();
    FreeManagerProtoServer();
    FreeSettingManagers();
    FHome.reset();
}

void TestMainFormDeviceService::changeId_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("device");  // the one that receives it, "" = none

    const QString same = QStringLiteral("Выбраны одинаковые ID");
    // The four sending rows give each kind an old ID that is connected and a new one within its
    // range: up to 8 for stations and multi-function devices, 4 for control points, 127 for kits.
    // The new ID need not belong to a connected device.
    QTest::newRow("station 3 to 5") << int(sdkQV) << "3" << "5" << int(srSent) << "" << "qv3";
    QTest::newRow("kit 2 to 40") << int(sdkKit) << "2" << "40" << int(srSent) << "" << "kit2";
    QTest::newRow("control point 1 to 4") << int(sdkKTKelmo) << "1" << "4" << int(srSent) << "" << "kt1";
    QTest::newRow("multi-function 2 to 8") << int(sdkDravik) << "2" << "8" << int(srSent) << "" << "dravik2";
    QTest::newRow("equal IDs") << int(sdkQV) << "3" << "3" << int(srSameIds) << same << "";
    // A range error quotes the offending text and the limits of the kind, so 9 is refused for a
    // station with "1 to 8" and 5 for a control point with "1 to 4". The old ID is checked in the
    // same way, as the rows for "x3" and kit 0 show.
    QTest::newRow("station 9 is out of range") << int(sdkQV) << "3" << "9" << int(srBadId)
                                               << "Неверный ID \"9\": допустимы ID от 1 до 8" << "";
    QTest::newRow("control point 5 is out of range") << int(sdkKTKelmo) << "1" << "5" << int(srBadId)
                                                     << "Неверный ID \"5\": допустимы ID от 1 до 4" << "";
    QTest::newRow("typed text") << int(sdkQV) << "x3" << "5" << int(srBadId)
                                << "Неверный ID \"x3\": допустимы ID от 1 до 8" << "";
    QTest::newRow("kit 0") << int(sdkKit) << "0" << "5" << int(srBadId)
                           << "Неверный ID \"0\": допустимы ID от 1 до 127" << "";
    // Both IDs are valid here, but nobody answers to the old one. This case is told by the result
    // code alone; the error text stays empty.
    QTest::newRow("station 4 not connected") << int(sdkQV) << "4" << "5" << int(srNoConnection) << "" << "";
    QTest::newRow("kit 9 not connected") << int(sdkKit) << "9" << "5" << int(srNoConnection) << "" << "";
}

void TestMainFormDeviceService::changeId()
{
    QFETCH(int, kind);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, result);
    QFETCH(QString, error);
    QFETCH(QString, device);

    QString shown;
    const TServiceManagers managers{FKT.get(), FQV.get(), FDravik.get()};
    QCOMPARE(int(ChangeDeviceId(TServiceDeviceKind(kind), from, to, managers, shown)), result);
    QCOMPARE(shown, error);
    // All six links are examined, not just the target. For "station 3 to 5" the link qv3 must hold
    // the single line ChangeId {"next_id":5} and the other five must be empty. An empty device
    // name matches no key, so in the refused rows every link is expected to be silent.
    for (auto it = FLinks.cbegin(); it != FLinks.cend(); ++it) {
        const QStringList expected = it.key() == device
                                         ? QStringList{QStringLiteral("ChangeId {\"next_id\":%1}").arg(to)}
                                         : QStringList{};
        QCOMPARE(Seen(it.value()), expected);
    }
}

void TestMainFormDeviceService::bootMode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("devices");

    // Item 0 addresses all connected devices of the kind, while in the other rows the item equals
    // the ID. The devices column lists who must receive the command.
    QTest::newRow("all kits") << int(sdkKit) << 0 << "Все" << QStringList{"kit1", "kit2", "kit3"};
    QTest::newRow("kit 2") << int(sdkKit) << 2 << "2" << QStringList{"kit2"};
    QTest::newRow("kit 5 not connected") << int(sdkKit) << 5 << "5" << QStringList{};
    QTest::newRow("all stations") << int(sdkQV) << 0 << "Все" << QStringList{"qv3"};
    QTest::newRow("all control points") << int(sdkKTKelmo) << 0 << "Все" << QStringList{"kt1"};
    QTest::newRow("multi-function 2") << int(sdkDravik) << 2 << "2" << QStringList{"dravik2"};
}

void TestMainFormDeviceService::bootMode()
{
    QFETCH(int, kind);
    QFETCH(int, item);
    QFETCH(QString, text);
    QFETCH(QStringList, devices);

    // The return value counts the devices reached: 3 for all kits, 1 for kit 2, and 0 for kit 5,
    // which is not connected and is no error.
    QCOMPARE(SetDeviceBootMode(TServiceDeviceKind(kind), item, text), int(devices.size()));
    for (auto it = FLinks.cbegin(); it != FLinks.cend(); ++it)
        QCOMPARE(Seen(it.value()), devices.contains(it.key()) ? QStringList{"UpdateDev"} : QStringList{});
}

void TestMainFormDeviceService::bootModeItems()
{
    // The list is the entry for all devices followed by every ID of the kind, so its size is the
    // highest ID plus one: 4 gives 5 entries, 8 gives 9 and 127 gives 128. That puts ID n at index
    // n, which matches the item numbers used in bootMode_data().
    QCOMPARE(BootModeItems(sdkKTKelmo), (QStringList{"Все", "1", "2", "3", "4"}));
    QCOMPARE(BootModeItems(sdkQV).size(), 9);
    QCOMPARE(BootModeItems(sdkDravik).last(), QStringLiteral("8"));
    QCOMPARE(BootModeItems(sdkKit).size(), 128);
    QCOMPARE(BootModeItems(sdkKit).last(), QStringLiteral("127"));
}

void TestMainFormDeviceService::weaponType_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("kit2");

    // The type column is a position in the choice list, not the number sent to the kit. Position 3
    // goes out as devType 9, 0 as 1 and 1 as 7, so the two must not be mixed up. A position of -1
    // means nothing is chosen and is answered with a message instead of a command.
    QTest::newRow("SKR to kit 2") << "2" << 3 << int(srSent) << "" << QStringList{"SendDevType {\"devType\":9}"};
    QTest::newRow("Tager to kit 2") << "2" << 0 << int(srSent) << "" << QStringList{"SendDevType {\"devType\":1}"};
    QTest::newRow("RK_7 to kit 2") << "2" << 1 << int(srSent) << "" << QStringList{"SendDevType {\"devType\":7}"};
    QTest::newRow("none chosen") << "2" << -1 << int(srNoType) << "Выберите режим оружия" << QStringList{};
    QTest::newRow("VANTO to kit 9, not connected") << "9" << 2 << int(srNoConnection) << "" << QStringList{};
    QTest::newRow("kit 200") << "200" << 2 << int(srBadId) << "Неверный ID \"200\": допустимы ID от 1 до 127"
                             << QStringList{};
}

void TestMainFormDeviceService::weaponType()
{
    QFETCH(QString, id);
    QFETCH(int, type);
    QFETCH(int, result);
    QFETCH(QString, error);
    QFETCH(QStringList, kit2);

    QString shown;
    QCOMPARE(int(ChangeTagerWeaponType(id, type, shown)), result);
    QCOMPARE(shown, error);
    QCOMPARE(Seen(FLinks.value(QStringLiteral("kit2"))), kit2);
    // Kit 1 is connected too, so this shows that the command was addressed to one kit and not
    // broadcast.
    QVERIFY(Seen(FLinks.value(QStringLiteral("kit1"))).isEmpty());
}

void TestMainFormDeviceService::weaponTypeOutsideTheTableRaises()
{
    QString shown;
    try {
        // Position 3 is still valid in weaponType_data(), so 4 is the first one past the table.
        // Unlike -1, which is a normal refusal with a text, it raises. ID 2 is valid and
        // connected, which leaves the type as the sole cause, and the check after the catch proves
        // that nothing was sent before the exception.
        ChangeTagerWeaponType(QStringLiteral("2"), 4, shown);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QStringLiteral("Not defined TagerType."));
    }
    QVERIFY(Seen(FLinks.value(QStringLiteral("kit2"))).isEmpty());
}

// The guiless main creates a core application without a GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestMainFormDeviceService)
#include "test_main_form_device_service.moc"
