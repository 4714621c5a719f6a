// From the editors to the devices: in the scenario editor a scenario is
// given game station 2 in bomb mode with a 5:00 explosion timer and control
// point 1 in tug of war with capture time 7, saved, chosen on the scenario
// page and started; the simulated station and point receive those settings.

#include "tools/loopback_fleet.h"
#include "devsim/simulator.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/engine_play_station.h"
#include "game/ktkelmo_adaptor.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"
#include "game/string_grid_scena.h"
#include "protocol/manager_proto_server.h"
#include "support_shell.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/adaptor_controls.h"
#include "ui/widgets/frm_ktkelmo_edit.h"
#include "ui/widgets/frm_qv_edit.h"
#include "ui/widgets/main_form.h"
#include "ui/widgets/player_table_control.h"
#include "ui/widgets/scenariy_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QScopeGuard>
#include <QtTest>

using namespace tlx;
using tlx::testing::ServeOnLoopback;
using tlx::testing::SetLoopbackFleet;
using tlx::testing::AnswerNextWindow;

namespace {

// The operator's pick of the list item at AIndex, one arrow key at a time.
void PickItem(QComboBox *ACombo, int AIndex)
{
    // Each pass presses one key and reads the index again, so AIndex must be a row the list can
    // reach; an index past the end, or -1, would keep the loop pressing keys without end.
    while (ACombo->currentIndex() < AIndex)
        QTest::keyClick(ACombo, Qt::Key_Down);
    while (ACombo->currentIndex() > AIndex)
        QTest::keyClick(ACombo, Qt::Key_Up);
}

// Focuses the row of device AID and confirms that the editor took it. A failed check here returns
// from this helper alone, and the calling answer goes on to its next line.
void SelectRow(TfrmDeviceEditCustom *AEditor, int AID)
{
    PVirtualNode node = nullptr;
    QVERIFY(AEditor->AdaptorListBox()->GetAdaptor(AID, node));
    AEditor->AdaptorListBox()->SelectAdaptor(node);
    QCOMPARE(AEditor->FocusedAdaptorID(), AID);
}

} // namespace

// A single scenario run through the real main form, with program-wide state that has to be put
// back afterwards, whatever the outcome.
class TestDeviceEditFrameEndToEnd : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init() { home.Begin(); }
    // Qt Test calls this after a failed check too. The editor registrations and the server manager
    // are global, so both are cleared before the program home ends and nothing carries over into a
    // later test.
    void cleanup()
    {
        ScenariySettingsEditors() = {};
        FreeManagerProtoServer();
        home.End();
    }

    void settingsMadeInTheEditorsReachTheDevicesAtTheStart()
    {
        TManagerProtoServer *server = ServeOnLoopback();
        // Held by a local pointer, so a check that returns early still destroys the form before
        // cleanup() frees the server manager.
        auto form = std::make_unique<TMainForm>();
        form->SetDeviceServerStart([server] { server->Start(); }, 0);
        QVERIFY(form->Initialize());
        form->show();
        RegisterDeviceSettingsEditors();

        // A failed check inside an answer returns from the lambda alone. These flags, set after
        // the steps they stand for, let the outer function notice an answer that broke off or
        // never ran.
        bool pointEdited = false;
        bool stationEdited = false;
        bool saved = false;
        // The answer is armed before the click that opens the window. The flags are read straight
        // after that click returns, so the whole answer has to run within it.
        AnswerNextWindow(QStringLiteral("frmScenariyEditor"), [&](QWidget *w) {
            auto *editor = qobject_cast<TfrmScenariyEditor *>(w);
            // A failed check inside an answer still closes its window.
            auto close = qScopeGuard([w] { QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection); });
            QVERIFY(editor);
            editor->edtScenariyName->setText(QStringLiteral("Bomb and rope"));
            editor->cbxTeams[0]->setChecked(true);
            editor->edtCommandNames[0]->setText(QStringLiteral("Red"));
            editor->cbxKtsActive->click();
            // The box arrays count from 0 and the devices from 1: index 0 is point 1 and, two
            // lines down, index 1 is station 2. The same numbers return in SelectRow and in the
            // simulated fleet.
            editor->cbxKTKelmo[0]->SetChecked(true);
            editor->cbxQVActive->click();
            editor->cbxQV[1]->SetChecked(true);
            QVERIFY(editor->cbxKTKelmo[0]->Checked() && editor->cbxQV[1]->Checked());

            AnswerNextWindow(QStringLiteral("frmKTKelmoEditForm"), [&](QWidget *k) {
                auto *points = qobject_cast<TfrmDeviceEditCustom *>(k);
                // The reject is queued, so it runs after this answer has returned and not while
                // the lambda is still using the form.
                auto close = qScopeGuard([k] { QMetaObject::invokeMethod(k, "reject", Qt::QueuedConnection); });
                SelectRow(points, 1);
                PickItem(points->ModeList(), 2); // "Перетягивание каната"
                QCOMPARE(points->PageControl()->currentWidget()->objectName(),
                         QStringLiteral("tbsSettingsPeretjagivanieKanataMode"));
                auto *capture = points->findChild<QComboBox *>(QStringLiteral("cbxPeretjagivanieKanata_\u0421aptureTime"));
                // Looking the item up by its text keeps the test independent of where 7 stands in
                // the list.
                PickItem(capture, capture->findText(QStringLiteral("7")));
                QVERIFY(points->ApplyButton()->isEnabled());
                // Applying leaves the window open; it takes the separate btnCloseClick() below to
                // end it.
                points->btnOKClick();
                pointEdited = true;
                points->btnCloseClick();
            });
            editor->btnKTsSettingClick();

            AnswerNextWindow(QStringLiteral("frmQVEditForm"), [&](QWidget *q) {
                auto *stations = qobject_cast<TfrmDeviceEditCustom *>(q);
                auto close = qScopeGuard([q] { QMetaObject::invokeMethod(q, "reject", Qt::QueuedConnection); });
                SelectRow(stations, 2);
                PickItem(stations->ModeList(), 1); // "Бомба"
                QCOMPARE(stations->PageControl()->currentWidget()->objectName(), QStringLiteral("tbsSettingsBombMode"));
                // The timer is split over two fields. Minutes 5 and seconds 30 make the 330 that
                // the station must report at the end.
                stations->findChild<TSpinEdit *>(QStringLiteral("speBombMode_ExplosionTimer_Min"))->SetValue(5);
                stations->findChild<TSpinEdit *>(QStringLiteral("speBombMode_ExplosionTimer_Sec"))->SetValue(30);
                stations->btnOKClick();
                stationEdited = true;
                stations->btnCloseClick();
            });
            editor->btnQVSettingClick();

            // Saving comes after both device windows have closed, so the file can include what
            // they applied.
            editor->btnScenariySaveClick();
            saved = QFileInfo::exists(home.Path() + QStringLiteral("/Scenarios/Bomb and rope")
                                      + TScenariyManager::GetScenariyFileExt());
            editor->btnCloseClick();
        });
        form->btnScenariySettings->OnClick(form->btnScenariySettings);
        QVERIFY(pointEdited);
        QVERIFY(stationEdited);
        QVERIFY(saved);

        // Chosen on the scenario page.
        const int index = form->cmbScenariyList->findText(QStringLiteral("Bomb and rope"));
        // findText() gives -1 when the page has not picked up the new scenario, and selecting -1
        // would merely clear the choice.
        QVERIFY(index >= 0);
        form->cmbScenariyList->setCurrentIndex(index);
        QCOMPARE(form->Scene()->Scenariy()->ScenariyName(), QStringLiteral("Bomb and rope"));

        // The numbers repeat the scenario's choices, point 1 and station 2, plus one kit for the
        // player. A device with another number would leave the wait below to time out.
        TSimFleetConfig config;
        config.Kits = {1};
        config.ControlPoints = {1};
        config.GameStations = {2};
        SetLoopbackFleet(config, *server);
        TSimulator sim(config);
        sim.Start();
        // The wait keeps the event loop running for up to ten seconds while the devices connect.
        // The player row and the start that follow depend on them being online.
        QTRY_VERIFY_WITH_TIMEOUT(form->ManagerKTKelmo()->KTKelmoByID(1)->Online()
                                     && form->ManagerQV()->QVByID(2)->Online()
                                     && GetManagerTagers()->GetTagerComplect(1)->Online(),
                                 10000);
        form->PlayerTableControlManager()->AddPlayerToTable(0, 1);
        QVERIFY(GetStringGridScena()->Proverka_online());
        form->BtnStartGameWithSetting->OnClick(form->BtnStartGameWithSetting);
        QVERIFY(form->IsGamePlay());

        TSimDevice *station = sim.Find(TSimKind::GameStation, 2);
        TSimDevice *point = sim.Find(TSimKind::ControlPoint, 1);
        // Messages are counted by type number, 71 at the station and 60 at the point, and arrive
        // some time after the start, hence another wait.
        QTRY_VERIFY_WITH_TIMEOUT(station->Received(71) > 0 && point->Received(60) > 0, 5000);
        // The cast gives null if the stored message is of another class, which the next check
        // reports before it is used.
        const auto bomb = std::dynamic_pointer_cast<TSettingsBombModeMessage>(station->LastReceived(71));
        QVERIFY(bomb);
        // 5 * 60 + 30 = 330, so minutes and seconds were joined into one number of seconds.
        QCOMPARE(bomb->GetCaptureTime(), 330);
        const auto rope = std::dynamic_pointer_cast<TSettingsTugOfWarMessage>(point->LastReceived(60));
        QVERIFY(rope);
        QCOMPARE(rope->GetCaptureTime(), 7);

        form.reset();
        sim.Stop();
    }
};

// Supplies main() with an application object. The class is declared in a .cpp file, so its
// generated moc code has to be included below.
QTEST_MAIN(TestDeviceEditFrameEndToEnd)
#include "test_device_edit_frame_end_to_end.moc"
