// The scenario editor against the running window: a scenario made in the
// editor, with its kit sets from the kit settings editor, saved, chosen on
// the scenario page and started with simulated kits through the window's
// own dispatch; and a TV-output client connecting while the editor is open
// after it deleted the window's selected scenario. Every window is driven
// through its buttons, boxes and typed text; only 127.0.0.1 is used.

#include "tools/loopback_fleet.h"
#include "devsim/sim_device.h"
#include "devsim/simulator.h"
#include "devsim/tvout_client.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "foundation/widgets/virtual_string_tree.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"
#include "protocol/manager_proto_server.h"
#include "protocol/tagger_proto.h"
#include "protocol/tvout_manager.h"
#include "support_shell.h"
#include "ui/widgets/adaptor_controls.h"
#include "ui/widgets/frm_complect_edit.h"
#include "ui/widgets/main_form.h"
#include "ui/widgets/player_table_control.h"
#include "ui/widgets/scenariy_editor.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace tlx;
using tlx::testing::ServeOnLoopback;
using tlx::testing::SetLoopbackFleet;
using tlx::testing::AnswerNextWindow;

namespace {

constexpr uint32_t cSettingsTulex25 = 2;
constexpr uint32_t cStartGame = 3;
constexpr uint32_t cSetPlayTime = 28;

// As a screen reader presses it: only an enabled button answers.
void Press(TSpriteButton *AButton)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(AButton);
    QVERIFY(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Typed over what the field shows, one key a character (Cyrillic too,
// which QTest::keyClicks cannot send).
void Type(QWidget *AEdit, const QString &AText)
{
    if (auto *line = qobject_cast<QLineEdit *>(AEdit))
        line->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(AEdit))
        spin->selectAll();
    for (QChar c : AText) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(AEdit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(AEdit, &release);
    }
}

void SetBox(QCheckBox *ABox, bool AChecked)
{
    if (ABox->isChecked() != AChecked)
        ABox->click();
}

struct TTeam
{
    TTLXCommandType Command;
    QString Name;
};

// What the scenario page shows of a scenario: its summary and the team
// names over the rosters.
QStringList RosterNames(TTLXPlayerTableControlManager *ARosters)
{
    QStringList names;
    for (int t = 0; t < ARosters->PlayerTableControlCount(); ++t) {
        TTLXPlayerTableControl *table = ARosters->PlayerTableControls(t);
        names << table->CommandName() + u'|' + table->PlayerTable()->ColCommand()->Text();
    }
    return names;
}

} // namespace

class TestScenariyEditorGame : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TSimulator> sim;

    // A window whose device server listens on ports of 127.0.0.1 that the
    // system picks, with the kit settings editor behind the scenario
    // editor's button, as the program has it.
    void openWindow()
    {
        TManagerProtoServer *server = ServeOnLoopback();
        InstallComplectEditor();
        form = std::make_unique<TMainForm>();
        form->SetDeviceServerStart([server] { server->Start(); }, 0);
        QVERIFY(form->Initialize());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // The editor, opened by the scenario page's button on the built-in
    // default (a new scenario): the name, the teams and the minutes typed
    // in, AMore on the open editor, then saved and closed.
    void makeScenario(const QString &AName, const QList<TTeam> &ATeams, int AMinutes,
                      const std::function<void(TfrmScenariyEditor *)> &AMore = {})
    {
        bool opened = false;
        AnswerNextWindow(QStringLiteral("frmScenariyEditor"), [&](QWidget *w) {
            auto *editor = qobject_cast<TfrmScenariyEditor *>(w);
            if (!editor)
                return;
            opened = true;
            Type(editor->edtScenariyName, AName);
            for (TTLXCommandType c : {CtRed, CtBlue, CtYellow, CtGreen}) {
                const int i = int(c) - 1;
                auto team = std::find_if(ATeams.begin(), ATeams.end(), [c](const TTeam &t) { return t.Command == c; });
                SetBox(editor->cbxTeams[i], team != ATeams.end());
                if (team != ATeams.end())
                    Type(editor->edtCommandNames[i], team->Name);
            }
            Type(editor->edtScenariyTime, QString::number(AMinutes));
            if (AMore)
                AMore(editor);
            Press(editor->btnScenariySave);
            Press(editor->btnClose);
        });
        form->cmbScenariyList->setCurrentIndex(form->cmbScenariyList->count() - 1);
        Press(form->btnScenariySettings);
        QVERIFY(opened);
        QVERIFY(QFileInfo::exists(home.Path() + QStringLiteral("/Scenarios/") + AName + QStringLiteral(".scna")));
    }

    // The operator picks the scenario of that name on the scenario page.
    void chooseScenario(const QString &AName)
    {
        const int index = form->cmbScenariyList->findText(AName);
        QVERIFY(index >= 0);
        form->cmbScenariyList->setCurrentIndex(index);
        QCOMPARE(form->Core()->GetCurrentScenariy()->ScenariyName(), AName);
    }

    // Kits 1..4 online; 1 and 2 in the first table, 3 and 4 in the second;
    // the games page's start pressed.
    void startGameWithFourKits()
    {
        TManagerProtoServer *server = GetManagerProtoServer();
        TSimFleetConfig config;
        config.Kits = {1, 2, 3, 4};
        SetLoopbackFleet(config, *server);
        sim = std::make_unique<TSimulator>(config);
        sim->Start();
        QTRY_COMPARE_WITH_TIMEOUT(sim->ConnectedCount(), 4, 10000);
        for (int id : {1, 2, 3, 4})
            QTRY_VERIFY_WITH_TIMEOUT(GetManagerTagers()->GetTagerComplect(id)
                                         && GetManagerTagers()->GetTagerComplect(id)->Online(),
                                     10000);
        TTLXPlayerTableControlManager *rosters = form->PlayerTableControlManager();
        QCOMPARE(rosters->PlayerTableControlCount(), 2);
        for (int id : {1, 2})
            rosters->AddPlayerToTable(0, id);
        for (int id : {3, 4})
            rosters->AddPlayerToTable(1, id);
        Press(form->BtnStartGameWithSetting);
        QCOMPARE(form->Core()->State(), TGameState::Running);
        // The start is the last of what a kit is sent at the start.
        for (int id : {1, 2, 3, 4})
            QTRY_VERIFY_WITH_TIMEOUT(sim->Find(TSimKind::Kit, id)->Received(cStartGame) >= 1, 10000);
    }

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init() { home.Begin(); }
    void cleanup()
    {
        sim.reset();
        form.reset();
        FreeManagerProtoServer();
        ScenariySettingsEditors() = {};
        home.End();
    }

    void aScenarioMadeInTheEditorStartsWithItsMinutes()
    {
        openWindow();
        makeScenario(QStringLiteral("Штурм"),
                     {{CtRed, QStringLiteral("Атака")}, {CtBlue, QStringLiteral("Оборона")}}, 15);
        // Back on the scenario page the built-in default stays chosen until
        // the operator picks the new one.
        QCOMPARE(form->cmbScenariyList->currentText(), QStringLiteral("Сценарий по умолчанию"));
        chooseScenario(QStringLiteral("Штурм"));
        QCOMPARE(form->edtScenariyDesc->toPlainText(),
                 QStringLiteral("Время сценария: 15 (мин)\n"
                                "Дружественный огонь: нет\n"
                                "Режим вампира: нет\n"
                                "Режим зомби: нет\n"
                                "KTs: нет\n"
                                "QV: нет\n"
                                "Универсальная точка: нет"));
        QCOMPARE(RosterNames(form->PlayerTableControlManager()),
                 (QStringList{QStringLiteral("Атака|Атака"), QStringLiteral("Оборона|Оборона")}));
        QCOMPARE(form->PlayerTableControlManager()->TableCommandType(0), CtRed);
        QCOMPARE(form->PlayerTableControlManager()->TableCommandType(1), CtBlue);

        startGameWithFourKits();
        for (int id : {1, 2, 3, 4}) {
            TSimDevice *kit = sim->Find(TSimKind::Kit, id);
            QVERIFY2(kit->Received(cSetPlayTime) >= 1, qPrintable(kit->ReceivedSummary()));
            auto time = std::dynamic_pointer_cast<TSetPlayTimeMessage>(kit->LastReceived(cSetPlayTime));
            QVERIFY(time);
            QCOMPARE(time->GetTimeSec(), 900);
            QCOMPARE(kit->KitTeamColor(), id <= 2 ? 0 : 1);
        }
    }

    void teamKitSetsFromTheKitEditorReachTheirTeamsKits()
    {
        openWindow();
        bool kitEditorOpened = false;
        makeScenario(QStringLiteral("Пламя"),
                     {{CtRed, QStringLiteral("Огонь")}, {CtYellow, QStringLiteral("Песок")}}, 20,
                     [&](TfrmScenariyEditor *AEditor) {
                         AEditor->rbxComplectSetting[1]->click();
                         AnswerNextWindow(QStringLiteral("formComplectEdit"), [&](QWidget *w) {
                             auto *kits = qobject_cast<TformComplectEdit *>(w);
                             if (!kits)
                                 return;
                             kitEditorOpened = true;
                             // Opened on the red team's set (the team
                             // setting chosen).
                             QCOMPARE(kits->GetSelectedComplectParams(),
                                      &kits->Scenariy()->ComplectParams().GetComplectParams(-1));
                             for (const auto &[id, health] : {std::pair{-1, 150}, std::pair{-4, 80}}) {
                                 PVirtualNode node = nullptr;
                                 QVERIFY(kits->TLXAdaptorListBox()->GetAdaptor(id, node));
                                 kits->TLXAdaptorListBox()->SelectAdaptor(node);
                                 TCustomComplectParam *line =
                                     kits->ComplectParamComponentList().FindLine(cpt_DefaultHealth);
                                 auto *spin = dynamic_cast<TSpinEditIntegerComplectParam *>(line);
                                 QVERIFY(spin);
                                 Type(spin->SpinEdit(), QString::number(health));
                                 Press(kits->btnOk);
                                 QVERIFY(!kits->btnOk->isEnabled());
                             }
                             Press(kits->btnClose);
                         });
                         Press(AEditor->btnScenariyComplectSetting);
                     });
        QVERIFY(kitEditorOpened);
        chooseScenario(QStringLiteral("Пламя"));
        QCOMPARE(RosterNames(form->PlayerTableControlManager()),
                 (QStringList{QStringLiteral("Огонь|Огонь"), QStringLiteral("Песок|Песок")}));
        QCOMPARE(form->PlayerTableControlManager()->TableCommandType(0), CtRed);
        QCOMPARE(form->PlayerTableControlManager()->TableCommandType(1), CtYellow);

        startGameWithFourKits();
        const struct {
            int Kit;
            int TeamColor;
            int Health;
        } expected[] = {{1, 0, 150}, {2, 0, 150}, {3, 2, 80}, {4, 2, 80}};
        for (const auto &e : expected) {
            TSimDevice *kit = sim->Find(TSimKind::Kit, e.Kit);
            QVERIFY2(kit->Received(cSettingsTulex25) >= 1, qPrintable(kit->ReceivedSummary()));
            auto settings = std::dynamic_pointer_cast<TSettingsTulex25Message>(kit->LastReceived(cSettingsTulex25));
            QVERIFY(settings);
            QCOMPARE(int(settings->GetDefaultHealth()), e.Health);
            QCOMPARE(int(settings->GetTeamColor()), e.TeamColor);
        }
    }

    // The editor lists the folder again when it opens and deletes the
    // window's selected scenario: a TV-output client that connects then is
    // told the window's selection, which the window still holds.
    void tvOutClientConnectingAfterTheEditorDeletedTheSelection()
    {
        {
            TScenariy alpha(TScenariyManager::PrepareScenaroyFileName(QStringLiteral("Alpha")));
            alpha.SetScenariyName(QStringLiteral("Alpha"));
            alpha.SetScenariyTime(12);
            alpha.SetCommandActive(CtRed, true);
            alpha.SetCommandActive(CtBlue, true);
            alpha.SetCommandRedName(QStringLiteral("Волки"));
            alpha.SetCommandBlueName(QStringLiteral("Лисы"));
            QDir().mkpath(TScenariyManager::GetScenariyDirectoryPath());
            QVERIFY(alpha.SaveScenariy(nullptr));
        }
        openWindow();
        const QHostAddress local(QHostAddress::LocalHost);
        form->TVOUTServer()->Listener().SetAddress(local);
        form->TVOUTServer()->SetServerPort(0);
        form->TVOUTServer()->Start();
        const uint16_t port = form->TVOUTServer()->Listener().Port();
        QVERIFY(port != 0);
        QCOMPARE(form->cmbScenariyList->currentText(), QStringLiteral("Alpha"));

        QStringList tv;
        TTvOutClient client({77, "devsim TV", 1, 0, 0}, 1000);
        client.OnLine = [&tv](const QString &ALine) { tv << ALine; };
        bool deleted = false;
        QStringList toldWhileOpen;
        AnswerNextWindow(QStringLiteral("frmScenariyEditor"), [&](QWidget *w) {
            auto *editor = qobject_cast<TfrmScenariyEditor *>(w);
            if (!editor)
                return;
            AnswerNextWindow(QStringLiteral("MessageDlgEx"),
                             [](QWidget *d) { d->findChild<QPushButton *>(QStringLiteral("Yes"))->click(); });
            Press(editor->btnScenariyDelete);
            deleted = !QFileInfo::exists(TScenariyManager::PrepareScenaroyFileName(QStringLiteral("Alpha")))
                      && editor->cmbScenariyList->findText(QStringLiteral("Alpha")) < 0;
            client.Connect(local, port);
            (void)QTest::qWaitFor([&] { return !tv.filter(QStringLiteral("TVOutGameInfo")).isEmpty(); }, 10000);
            toldWhileOpen = tv.filter(QStringLiteral("TVOutGameInfo"));
            Press(editor->btnClose);
        });
        Press(form->btnScenariySettings);
        QVERIFY(deleted);
        // The teams too: the listing reads only the names, the selection is
        // read in full.
        QCOMPARE(toldWhileOpen.size(), 1);
        QCOMPARE(toldWhileOpen.first(), QStringLiteral("recv TVOutGameInfo(10) {\"scenariy_name\":\"Alpha\","
                                              "\"command_red_name\":\"Волки\",\"command_blue_name\":\"Лисы\"}"));

        // Listed again after the editor, the window falls back to what is
        // there; the next client is told that.
        QCOMPARE(form->cmbScenariyList->currentText(), QStringLiteral("Сценарий по умолчанию"));
        QStringList tv2;
        TTvOutClient second({78, "devsim TV", 1, 0, 0}, 1000);
        second.OnLine = [&tv2](const QString &ALine) { tv2 << ALine; };
        second.Connect(local, port);
        QTRY_VERIFY_WITH_TIMEOUT(!tv2.filter(QStringLiteral("TVOutGameInfo")).isEmpty(), 10000);
        QCOMPARE(tv2.filter(QStringLiteral("TVOutGameInfo")).first(),
                 QStringLiteral("recv TVOutGameInfo(10) {\"scenariy_name\":\"Сценарий по умолчанию\"}"));
    }
};

QTEST_MAIN(TestScenariyEditorGame)
#include "test_scenariy_editor_game.moc"
