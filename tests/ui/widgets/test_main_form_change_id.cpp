// The change-ID tab's controls over recording device connections: what the
// operator picks or types reaches exactly the device meant, or a message.

#include "ui/widgets/main_form_change_id.h"

#include "foundation/widgets/modal_answer.h"
#include "game/game_fixture.h"

#include "foundation/settings_manager.h"
#include "game/dravik_adaptor.h"
#include "game/ktkelmo_adaptor.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Turns what a connection was sent into comparable lines: the command's log name and, if it
// carries a message, its JSON, as in ChangeId {"next_id":5}. Without a message the name stands
// alone, as in UpdateDev. Command 17 is left out, so it does not disturb the exact comparisons.
QStringList Seen(const TKitLink &ALink)
{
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

class TestMainFormChangeId : public QObject
{
    Q_OBJECT

private slots:
    // The order matters: the kit manager is made global and the QV manager registered with the
    // server before any device connects.
    void init()
    {
        FHome = std::make_unique<TProgramHome>();
        SetProgramMode(AptNoTulex);
        FKits = std::make_unique<TManagerTagersClass>(TManagerTagersTimings{0, 0, {}});
        SetManagerTagers(FKits.get());
        FQV = std::make_unique<TManagerQV>(0);
        FQV->InitQVAdaptors();
        GetManagerProtoServer()->AddDeviceProtoClient(FQV.get());
        // Kit IDs start at 1 and the list at 0, so FKitLinks[1] is kit 2.
        for (int id = 1; id <= 3; ++id)
            FKitLinks << ConnectKit(id, 1000 + id);
        // Has the same ID as the third kit, so a command sent to the wrong kind of device would
        // show up.
        FStation = ConnectKit(3, 3003, QV);
        FPage = std::make_unique<TMainFormChangeIdPage>();
        FPage->FillComplectIDLists();
        FPage->TranslateLang();
        // Both functions are called when the page needs them, so a test can change FInGame later.
        // They capture this test object, and the other two managers are null.
        FPage->Managers = [this] { return TServiceManagers{nullptr, FQV.get(), nullptr}; };
        FPage->IsGamePlay = [this] { return FInGame; };
        // One test object serves all tests, so the flag is reset for each.
        FInGame = false;
    }
    // Takes things down against the order of init(): the page goes first because its functions use
    // the managers, and the QV manager leaves the server before it is freed.
    void cleanup()
    {
        // Keeps an answer that was never used from pressing a button in the next test's dialog.
        CancelPendingAnswers();
        FPage.reset();
        FKitLinks.clear();
        FStation = {};
        GetManagerProtoServer()->RemoveDeviceProtoClient(FQV.get());
        FQV.reset();
        SetManagerTagers(nullptr);
        FKits.reset();
        FreeManagerProtoServer();
        FreeSettingManagers();
        FHome.reset();
    }

    void listsAndHiddenEntry()
    {
        const auto &kit = FPage->Block(sdkKit);
        QCOMPARE(kit.From->count(), 127);
        QCOMPARE(kit.From->currentText(), QStringLiteral("1"));
        QCOMPARE(FPage->cbxIDtagerForChangType->count(), 127);
        QCOMPARE(kit.BootTarget->itemText(0), QStringLiteral("Все"));
        QCOMPARE(FPage->Block(sdkQV).BootTarget->count(), 9);
        // No weapon type is chosen at the start; weaponType() relies on this for its first
        // message.
        QCOMPARE(FPage->cbxTagerType->currentIndex(), -1);
        QVERIFY(FPage->btnSettingSoundInTager->isHidden());
        QVERIFY(FPage->lblSettingSoundInTager->isHidden());
    }

    void stationThreeBecomesFive()
    {
        const auto &qv = FPage->Block(sdkQV);
        // Station 3 and kit 3 are both connected. The command must reach the station alone, so the
        // loop below checks that every kit got nothing.
        qv.From->setCurrentText(QStringLiteral("3"));
        qv.To->setCurrentText(QStringLiteral("5"));
        qv.Change->click();
        QCOMPARE(Seen(FStation), QStringList{"ChangeId {\"next_id\":5}"});
        for (const TKitLink &k : FKitLinks)
            QVERIFY(Seen(k).isEmpty());
    }

    void messages_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("equal IDs") << "3" << "3" << "Выбраны одинаковые ID";
        // Station IDs end at 8, unlike the kit list with its 127 entries, so 9 is the first value
        // above the range.
        QTest::newRow("9 for a station") << "3" << "9" << "Неверный ID \"9\": допустимы ID от 1 до 8";
    }
    void messages()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        const auto &qv = FPage->Block(sdkQV);
        qv.From->setCurrentText(from);
        qv.To->setCurrentText(to);
        QString shown;
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [&shown](QWidget *d) {
            shown = d->findChild<QLabel *>(QStringLiteral("Message"))->text();
            if (auto *ok = d->findChild<QPushButton *>(QStringLiteral("OK")))
                ok->click();
        });
        qv.Change->click();
        QCOMPARE(shown, message);
        // The message takes the place of the command: nothing may have gone out.
        QVERIFY(Seen(FStation).isEmpty());
    }

    void bootAllKitsAndNotInGame()
    {
        const auto &kit = FPage->Block(sdkKit);
        // The target is left at its first entry, "Все", so each of the three kits gets the command
        // and the station, being another kind, gets none.
        kit.Boot->click();
        for (const TKitLink &k : FKitLinks)
            QCOMPARE(Seen(k), QStringList{"UpdateDev"});
        QVERIFY(Seen(FStation).isEmpty());
        FInGame = true;
        // Changing the flag alone does not touch the buttons; this call reads it again and sets
        // the boot buttons of the four device kinds.
        FPage->ActSetBootModeUpdate();
        for (int k = 0; k < 4; ++k)
            QVERIFY(!FPage->Block(TServiceDeviceKind(k)).Boot->isEnabled());
        FInGame = false;
        FPage->ActSetBootModeUpdate();
        QVERIFY(kit.Boot->isEnabled());
    }

    void weaponType()
    {
        QString shown;
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [&shown](QWidget *d) {
            shown = d->findChild<QLabel *>(QStringLiteral("Message"))->text();
            if (auto *ok = d->findChild<QPushButton *>(QStringLiteral("OK")))
                ok->click();
        });
        // Clicked with no type chosen, which must end in the message.
        FPage->btnChangeType->click();
        QCOMPARE(shown, QStringLiteral("Выберите режим оружия"));
        FPage->cbxIDtagerForChangType->setCurrentIndex(1);
        // The position in the list is not the value sent: index 3 goes out as devType 9. The ID
        // list works the same way, with index 1 standing for kit 2.
        FPage->cbxTagerType->setCurrentIndex(3);
        FPage->btnChangeType->click();
        QCOMPARE(Seen(FKitLinks[1]), QStringList{"SendDevType {\"devType\":9}"});
        QVERIFY(Seen(FKitLinks[0]).isEmpty());
    }

private:
    // Declared in the order init() fills them. Members are destroyed in reverse, so the page would
    // go before the managers it uses and the program folder last.
    std::unique_ptr<TProgramHome> FHome;
    std::unique_ptr<TManagerTagersClass> FKits;
    std::unique_ptr<TManagerQV> FQV;
    QList<TKitLink> FKitLinks;
    TKitLink FStation;
    std::unique_ptr<TMainFormChangeIdPage> FPage;
    bool FInGame = false;
};

QTEST_MAIN(TestMainFormChangeId)
#include "test_main_form_change_id.moc"
