// The three device settings editors as the operator uses them: opened on
// no device, a row clicked, a change and its Apply, a mode picked, the
// station's radiation box, the state column following the managers, the
// scenario editor's buttons opening them, and (with TLX_SCREENSHOT_DIR set)
// a picture of each with a device loaded.

#include "foundation/settings_manager.h"
#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/additional_device_params.h"
#include "game/dravik_adaptor.h"
#include "game/fake_main_form.h"
#include "game/ktkelmo_adaptor.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"
#include "support_shell.h"
#include "ui/widgets/adaptor_controls.h"
#include "ui/widgets/frm_dravik_edit.h"
#include "ui/widgets/frm_ktkelmo_edit.h"
#include "ui/widgets/frm_qv_edit.h"
#include "ui/widgets/scenariy_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QDir>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace tlx;
using tlx::testing::TFakeMainForm;

namespace {

// The values double as indexes: 0, 1 and 2 pick the entry in the captions, texts and names arrays
// of the tests below, so those arrays must keep this order.
enum TKind { KindKTKelmo, KindDravik, KindQV };

// Real managers hung on a fake main form, which gives the editors devices to list without a server
// or network. The form is handed plain pointers to the managers beside it, so a test declares this
// object before its editor and the editor is destroyed first.
struct TDevices
{
    TFakeMainForm Form;
    TManagerKTKelmo KTKelmo{0};
    TManagerQV QV{0};
    TManagerDravik Dravik{0};
    // The adaptors are initialised before the managers are put on the form, so an editor that
    // looks there finds the lists ready.
    TDevices()
    {
        KTKelmo.InitKTKelmoAdaptors();
        QV.InitQVAdaptors();
        Dravik.InitDravikAdaptors();
        Form.FManagerKTKelmo = &KTKelmo;
        Form.FManagerQV = &QV;
        Form.FManagerDravik = &Dravik;
    }
    // AID is the device's number counted from 1, not its row: row 1 of the list is device 2. A
    // kind other than the first two falls through to the game station.
    TTLXAdaptorProto *Adaptor(int AKind, int AID)
    {
        switch (AKind) {
        case KindKTKelmo: return KTKelmo.GetKTKelmoAdaptor(AID);
        case KindDravik: return Dravik.GetDravikAdaptor(AID);
        default: return QV.GetQVAdaptor(AID);
        }
    }
};

// The editor comes back as its base type, so one test body can drive all three kinds. It is not
// loaded yet: the caller has to call Initialize with a scenario and a device number, or -1 for
// none.
std::unique_ptr<TfrmDeviceEditCustom> MakeEditor(int AKind)
{
    switch (AKind) {
    case KindKTKelmo: return std::make_unique<TfrmKTKelmoEditForm>();
    case KindDravik: return std::make_unique<TfrmDravikEditForm>();
    default: return std::make_unique<TfrmQVEditForm>();
    }
}

// A spin edit of each kind's pages and the field it stores into.
QString EditedSpin(int AKind)
{
    // These are object names for findChild. The multi-function device and the game station use the
    // same name on their own forms, so two strings cover three kinds.
    return AKind == KindKTKelmo ? QStringLiteral("edtZahvatNavrmja_InactivityPeriod")
                                : QStringLiteral("edtRespawnMode_InactivityPeriod");
}

// Reads the scenario and not the control, which is how a test tells a value that was only typed
// from one that Apply has stored. The device looked up is used without a null check, so AID has to
// exist in the scenario.
int EditedField(TScenariy &AScenariy, int AKind, int AID)
{
    switch (AKind) {
    case KindKTKelmo:
        return AScenariy.KTKelmoParamsList().GetKTKelmoByID(AID)->SettingsTimeCaptureMessage->GetInactivityPeriod();
    case KindDravik:
        return AScenariy.DravikParamsList().GetDravikByID(AID)->SettingsRespawnModeMessage->GetInactivityPeriod();
    default: return AScenariy.QVParamsList().GetQVByID(AID)->SettingsRespawnModeMessage->GetInactivityPeriod();
    }
}

// Writes straight into the scenario, behind the editor's back. Tests call it before the device is
// loaded, so that the value seen later in the spin edit can only have come from the load.
void SetEditedField(TScenariy &AScenariy, int AKind, int AID, int AValue)
{
    switch (AKind) {
    case KindKTKelmo:
        AScenariy.KTKelmoParamsList().GetKTKelmoByID(AID)->SettingsTimeCaptureMessage->SetInactivityPeriod(AValue);
        break;
    case KindDravik:
        AScenariy.DravikParamsList().GetDravikByID(AID)->SettingsRespawnModeMessage->SetInactivityPeriod(AValue);
        break;
    default: AScenariy.QVParamsList().GetQVByID(AID)->SettingsRespawnModeMessage->SetInactivityPeriod(AValue);
    }
}

// Sets the mode that the editor's list shows at index 0, so that one step down lands on index 1.
// For the station this is the control point mode, although the edited spin belongs to the respawn
// settings: the field under test need not be on the page shown.
void SetFirstMode(TScenariy &AScenariy, int AKind, int AID)
{
    switch (AKind) {
    case KindKTKelmo: AScenariy.KTKelmoParamsList().GetKTKelmoByID(AID)->ActiveKTKelmoMode = ktkmZahvatNaVremja; break;
    case KindDravik: AScenariy.DravikParamsList().GetDravikByID(AID)->ActiveDravikMode = utmVozdrogdenie; break;
    default: AScenariy.QVParamsList().GetQVByID(AID)->ActiveQVMode = qvmControlPointMode;
    }
}

// Each kind has its own mode enum; returning int lets one test column hold the expected value for
// all of them.
int StoredMode(TScenariy &AScenariy, int AKind, int AID)
{
    switch (AKind) {
    case KindKTKelmo: return AScenariy.KTKelmoParamsList().GetKTKelmoByID(AID)->ActiveKTKelmoMode;
    case KindDravik: return AScenariy.DravikParamsList().GetDravikByID(AID)->ActiveDravikMode;
    default: return AScenariy.QVParamsList().GetQVByID(AID)->ActiveQVMode;
    }
}

// Reads what the list shows: column 0 is the device's name and column 1 its state. Rows count from
// 0, so row 2 is the first child followed by two steps to the next sibling. Past the last row the
// result is an empty string, which fails the comparison instead of crashing.
QString CellText(TTLXAdaptorListBox *AList, int ARow, int AColumn)
{
    TTLXVirtualStringTree *tree = AList->TreeList();
    PVirtualNode node = tree->GetFirstChild(nullptr);
    for (int i = 0; node && i < ARow; ++i)
        node = tree->GetNextSibling(node);
    return node ? tree->model()->data(tree->IndexOf(node, AColumn)).toString() : QString();
}

// Clicks as the operator does, with a mouse event at the middle of the row's first cell. The row
// needs a real place on the screen, so callers show the editor and wait for it to be exposed
// first.
void ClickRow(TTLXAdaptorListBox *AList, int ARow)
{
    TTLXVirtualStringTree *tree = AList->TreeList();
    PVirtualNode node = tree->GetFirstChild(nullptr);
    for (int i = 0; node && i < ARow; ++i)
        node = tree->GetNextSibling(node);
    // QVERIFY returns from the function it stands in, so this helper has to be void. On a missing
    // row it records the failure and leaves the helper, but the calling test runs on.
    QVERIFY(node);
    const QRect rect = tree->visualRect(tree->IndexOf(node, 0));
    // visualRect gives viewport coordinates, so the event goes to the viewport and not to the tree
    // widget around it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
}

// Shared table for the tests that need nothing but the kind. The enum is stored as int, which
// QFETCH can read without a metatype declared for TKind.
void AddKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("control point") << int(KindKTKelmo);
    QTest::newRow("multi-function device") << int(KindDravik);
    QTest::newRow("game station") << int(KindQV);
}

} // namespace

class TestDeviceEditFrame : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

private slots:
    // Qt Test runs init and cleanup around every data row, so each kind starts with a newly begun
    // program home.
    void init() { home.Begin(); }
    void cleanup()
    {
        // The table of editor callbacks is global and outlives a test. Emptying it keeps the
        // callbacks registered by one test out of the next.
        ScenariySettingsEditors() = {};
        home.End();
    }

    void listsEveryDeviceOffline_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("control point") << int(KindKTKelmo) << 4 << QStringLiteral("КТs 1") << QStringLiteral("КТs 4");
        QTest::newRow("multi-function device") << int(KindDravik) << 8 << QStringLiteral("Dravik 1")
                                               << QStringLiteral("Dravik 8");
        QTest::newRow("game station") << int(KindQV) << 8 << QStringLiteral("QV 1") << QStringLiteral("QV 8");
    }
    void listsEveryDeviceOffline()
    {
        QFETCH(int, kind);
        QFETCH(int, rows);
        TDevices devices;
        TScenariy scenario;
        auto editor = MakeEditor(kind);
        // With -1 the whole list is still filled; only the selection is missing. No device has
        // been set online, so the state column must read offline.
        editor->Initialize(&scenario, -1);
        QCOMPARE(editor->AdaptorListBox()->TreeList()->RootNodeCount(), rows);
        // QTEST compares with the named column of the current data row, so "first" and "last" need
        // no QFETCH of their own.
        QTEST(CellText(editor->AdaptorListBox(), 0, 0), "first");
        QTEST(CellText(editor->AdaptorListBox(), rows - 1, 0), "last");
        // The control point's list has its state words in English, the other two in Russian.
        const QString offline = kind == KindKTKelmo ? QStringLiteral("Offline") : QStringLiteral("Не в сети");
        QCOMPARE(CellText(editor->AdaptorListBox(), 0, 1), offline);
        // The list's caption over it (the kind without a volume too).
        const char *captions[] = {"lblKTKNumberCaption", "lblDravikNumberCaption", "lblQVNumberCaption"};
        const char *texts[] = {"Номер КТs", "Номер Dravik", "Номер QV"};
        // The literals are UTF-8 bytes in plain char arrays, so the Cyrillic text has to go
        // through fromUtf8; the object names are plain Latin and do not.
        QCOMPARE(editor->findChild<QLabel *>(QLatin1String(captions[kind]))->text(), QString::fromUtf8(texts[kind]));
        // The editor was not shown here, so this also proves that Initialize alone starts the
        // timer that refreshes the states, once a second.
        QVERIFY(editor->Tim_wait_connect()->isActive());
        QCOMPARE(editor->Tim_wait_connect()->interval(), 1000);
    }

    // Opened with -1: nothing selected, the area greyed, Apply not to be
    // pressed; a click on a row enables the area and loads that device.
    void openedOnNoDeviceThenARowIsClicked_data() { AddKinds(); }
    void openedOnNoDeviceThenARowIsClicked()
    {
        QFETCH(int, kind);
        TDevices devices;
        TScenariy scenario;
        // Device 2 gets a value of its own, so finding 77 in the spin edit after the click proves
        // that this device was loaded.
        SetEditedField(scenario, kind, 2, 77);
        auto editor = MakeEditor(kind);
        editor->Initialize(&scenario, -1);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QCOMPARE(editor->FocusedAdaptorID(), -1);
        QVERIFY(!editor->ModeList()->isEnabled());
        QVERIFY(!editor->PageControl()->isEnabled());
        QVERIFY(!editor->ApplyButton()->isEnabled());
        QCOMPARE(editor->PageControl()->currentWidget()->objectName(), QStringLiteral("tbsClaen"));
        // The label is not named alike on all the forms: the first name is tried and the second is
        // the fallback. Either one serves as a sample of the captions that are greyed along with
        // the area.
        auto *caption = editor->findChild<QLabel *>(QStringLiteral("lblSetting_IKMode"))
                            ? editor->findChild<QLabel *>(QStringLiteral("lblSetting_IKMode"))
                            : editor->findChild<QLabel *>(QStringLiteral("lblIKstrenght"));
        QVERIFY(caption);
        // Being greyed is a palette colour set on the label: 0x64 per channel while no device is
        // selected, 0xC0 once one is.
        QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(0x64, 0x64, 0x64));
        // Pressing the greyed Apply does nothing.
        QTest::mouseClick(editor->ApplyButton(), Qt::LeftButton);
        QCOMPARE(EditedField(scenario, kind, 2), 77);

        // Rows count from 0 and devices from 1, so row 1 must give device 2.
        ClickRow(editor->AdaptorListBox(), 1);
        QCOMPARE(editor->FocusedAdaptorID(), 2);
        QVERIFY(editor->ModeList()->isEnabled());
        QVERIFY(editor->PageControl()->isEnabled());
        QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(editor->findChild<TSpinEdit *>(EditedSpin(kind))->Value(), 77);
        // Loading has just put 77 into the spin edit. That must not count as the operator's
        // change, or Apply would light up on every row click.
        QVERIFY(!editor->ApplyButton()->isEnabled());
        // Which page appears depends on the device's mode, which this test leaves at its default;
        // it only has to be another page than the empty one.
        QVERIFY(editor->PageControl()->currentWidget()->objectName() != QStringLiteral("tbsClaen"));
    }

    // Preselected: loaded without anything marked changed; a change enables
    // Apply, Apply stores and disables it again.
    void changeEnablesApplyAndApplyStores_data() { AddKinds(); }
    void changeEnablesApplyAndApplyStores()
    {
        QFETCH(int, kind);
        TDevices devices;
        TScenariy scenario;
        SetEditedField(scenario, kind, 1, 10);
        auto editor = MakeEditor(kind);
        editor->Initialize(&scenario, 1);
        QCOMPARE(editor->FocusedAdaptorID(), 1);
        QVERIFY(!editor->ApplyButton()->isEnabled());
        auto *spin = editor->findChild<TSpinEdit *>(EditedSpin(kind));
        QCOMPARE(spin->Value(), 10);
        // Setting the value from code counts as a change here just as typing does, so a load has
        // to keep its own settings of the controls from being taken for edits.
        spin->SetValue(33);
        QVERIFY(editor->ApplyButton()->isEnabled());
        // The edit lives in the control alone until Apply: the control holds 33 while the scenario
        // still holds 10.
        QCOMPARE(EditedField(scenario, kind, 1), 10);
        // The handler is called directly because this editor is not on the screen.
        editor->btnOKClick();
        QCOMPARE(EditedField(scenario, kind, 1), 33);
        QVERIFY(!editor->ApplyButton()->isEnabled());
        // A check of a team button is a change too (the control point has
        // none: its track bar then).
        if (kind == KindKTKelmo)
            editor->findChild<QSlider *>(QStringLiteral("trbSetting_KTKelmoVolum"))->setValue(5);
        else
            QTest::mouseClick(editor->findChild<QRadioButton *>(QStringLiteral("rbBlueRespawnMode_TeamColorOperate")),
                              Qt::LeftButton);
        // Apply was disabled by the store above, so it is this one control that has enabled it
        // again.
        QVERIFY(editor->ApplyButton()->isEnabled());
        // Close stores nothing.
        spin->SetValue(44);
        editor->btnCloseClick();
        // 33 is what Apply stored; the 44 typed afterwards goes away with the editor.
        QCOMPARE(EditedField(scenario, kind, 1), 33);
    }

    // The operator's pick of another mode shows its page and reloads every
    // control from the scenario (an edit not applied is dropped); Apply is
    // then enabled and stores the new mode.
    void modePickShowsItsPageAndReloads_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("mode");
        // The last column is the number of the mode enum expected in the scenario, not the index
        // in the list: the pick moves to index 1, yet the stored value is 2 for all three kinds.
        QTest::newRow("control point") << int(KindKTKelmo) << QStringLiteral("tbsSettingsZahvatVistrelamiMode") << 2;
        QTest::newRow("multi-function device") << int(KindDravik) << QStringLiteral("tbsSettingsRadiationMode") << 2;
        QTest::newRow("game station") << int(KindQV) << QStringLiteral("tbsSettingsBombMode") << 2;
    }
    void modePickShowsItsPageAndReloads()
    {
        QFETCH(int, kind);
        QFETCH(QString, page);
        TDevices devices;
        TScenariy scenario;
        SetEditedField(scenario, kind, 3, 12);
        SetFirstMode(scenario, kind, 3);
        // Device 1 is prepared for the last step, where its row is clicked and must bring the list
        // back to index 0.
        SetFirstMode(scenario, kind, 1);
        auto editor = MakeEditor(kind);
        editor->Initialize(&scenario, 3);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QCOMPARE(editor->ModeList()->currentIndex(), 0);
        auto *spin = editor->findChild<TSpinEdit *>(EditedSpin(kind));
        spin->SetValue(99);
        // A key press counts as the user's pick: QComboBox emits activated for it, which it does
        // not do for setCurrentIndex. Down moves from index 0 to 1.
        QTest::keyClick(editor->ModeList(), Qt::Key_Down);
        QCOMPARE(editor->ModeList()->currentIndex(), 1);
        QTEST(editor->PageControl()->currentWidget()->objectName(), "page");
        // The 99 was not applied, so the reload brings back the 12 from the scenario.
        QCOMPARE(spin->Value(), 12);
        // The fields are fresh from the scenario, but the mode picked differs from the stored one,
        // and that alone is a change to apply.
        QVERIFY(editor->ApplyButton()->isEnabled());
        editor->btnOKClick();
        QTEST(StoredMode(scenario, kind, 3), "mode");
        QVERIFY(!editor->ApplyButton()->isEnabled());
        // Another row shows that device's mode and page; nothing is asked.
        ClickRow(editor->AdaptorListBox(), 0);
        QCOMPARE(editor->ModeList()->currentIndex(), 0);
        QVERIFY(!editor->ApplyButton()->isEnabled());
    }

    // The station's radiation box greys the damage list and interval; their
    // values are still stored, with RadiationMode 2.
    void radiationBoxGreysDamageAndInterval()
    {
        TDevices devices;
        TScenariy scenario;
        TQVParams *params = scenario.QVParamsList().GetQVByID(4);
        // Box checked is RadiationMode 1 and unchecked is 2. The other two values are set to
        // numbers that can be recognised after the store.
        params->ActiveQVMode = qvmControlPointMode;
        params->SettingsControlPointModeMessage->SetRadiationMode(1);
        params->SettingsControlPointModeMessage->SetNumberHealthRadTakeCode(5);
        params->SettingsControlPointModeMessage->SetSendRadiationTime(20);
        TfrmQVEditForm editor;
        editor.Initialize(&scenario, 4);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto *box = editor.findChild<QCheckBox *>(QStringLiteral("cbControlPointMode_RadiationMode"));
        auto *damage = editor.findChild<QComboBox *>(QStringLiteral("cbxControlPointMode_NumberHealthRadTakeCode"));
        auto *interval = editor.findChild<TSpinEdit *>(QStringLiteral("edtControlPointMode_SendRadiationTime"));
        QVERIFY(box->isChecked());
        QVERIFY(damage->isEnabled());
        // The stored number is a code and not the damage itself: code 5 is shown as 10, so the
        // list's text and the field must not be mixed up.
        QCOMPARE(damage->currentText(), QStringLiteral("10"));
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        QVERIFY(!damage->isEnabled());
        QVERIFY(!interval->isEnabled());
        QVERIFY(editor.ApplyButton()->isEnabled());
        editor.btnOKClick();
        // Only the mode goes from 1 to 2. The greyed controls keep 5 and 20 and are stored with
        // it, so checking the box later finds the earlier settings.
        QCOMPARE(params->SettingsControlPointModeMessage->GetRadiationMode(), 2);
        QCOMPARE(params->SettingsControlPointModeMessage->GetNumberHealthRadTakeCode(), 5);
        QCOMPARE(params->SettingsControlPointModeMessage->GetSendRadiationTime(), 20);
        // Storing must not enable the greyed controls again.
        QVERIFY(!damage->isEnabled());
        // A load of a device with the box checked enables them again.
        params = scenario.QVParamsList().GetQVByID(5);
        params->SettingsControlPointModeMessage->SetRadiationMode(1);
        // Row 4 is device 5. The controls are still grey from device 4, so the load has to set
        // their enabled state from the new device's box as well as fill in the values.
        ClickRow(editor.AdaptorListBox(), 4);
        QVERIFY(box->isChecked());
        QVERIFY(damage->isEnabled());
        QVERIFY(interval->isEnabled());
    }

    // A device coming online or going changes its row at the next tick and
    // nothing else: an edit not applied stays, Apply stays enabled.
    void stateChangeUpdatesTheRowOnly_data() { AddKinds(); }
    void stateChangeUpdatesTheRowOnly()
    {
        QFETCH(int, kind);
        TDevices devices;
        TScenariy scenario;
        SetEditedField(scenario, kind, 1, 10);
        auto editor = MakeEditor(kind);
        editor->Initialize(&scenario, 1);
        auto *spin = editor->findChild<TSpinEdit *>(EditedSpin(kind));
        // The unapplied 55 is the thing to protect: a tick that reloaded the device would put back
        // 10 and disable Apply.
        spin->SetValue(55);
        const QString online = kind == KindKTKelmo ? QStringLiteral("Online") : QStringLiteral("В сети");
        const QString offline = kind == KindKTKelmo ? QStringLiteral("Offline") : QStringLiteral("Не в сети");
        devices.Adaptor(kind, 2)->SetOnline(true);
        // The timer's handler is called by hand, so the test does not wait a second for each tick.
        editor->Tim_wait_connectTimer();
        QCOMPARE(CellText(editor->AdaptorListBox(), 1, 1), online);
        // Device 2 changed, so row 0 must be untouched: the tick may not spread one state over the
        // list.
        QCOMPARE(CellText(editor->AdaptorListBox(), 0, 1), offline);
        // Now the device being edited changes its own state, the case in which a reload would be
        // most tempting and would lose the edit.
        devices.Adaptor(kind, 1)->SetOnline(true);
        editor->Tim_wait_connectTimer();
        QCOMPARE(CellText(editor->AdaptorListBox(), 0, 1), online);
        devices.Adaptor(kind, 2)->SetOnline(false);
        editor->Tim_wait_connectTimer();
        QCOMPARE(CellText(editor->AdaptorListBox(), 1, 1), offline);
        QCOMPARE(spin->Value(), 55);
        QVERIFY(editor->ApplyButton()->isEnabled());
        QCOMPARE(editor->FocusedAdaptorID(), 1);
    }

    void multiFunctionModeListFollowsTheProgramMode_data()
    {
        QTest::addColumn<int>("appType");
        QTest::addColumn<int>("items");
        // The outdoor list has one mode more than the indoor one.
        QTest::newRow("indoor") << int(AptTulex) << 7;
        QTest::newRow("outdoor") << int(AptNoTulex) << 8;
    }
    void multiFunctionModeListFollowsTheProgramMode()
    {
        QFETCH(int, appType);
        // The settings managers are dropped first, so that the one fetched below is made anew and
        // reads the config.ini written here.
        FreeSettingManagers();
        QFile config(home.Path() + QStringLiteral("/config.ini"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QByteArray("[Config_Server]\r\nversion_type=")
                     + (appType == AptTulex ? "Tulex" : "NoTulex") + "\r\n");
        // Closing flushes the text to disk before the settings are read; the check after it makes
        // sure the file was really taken up.
        config.close();
        QCOMPARE(int(GetAppSettingManager()->AppType()), appType);
        TDevices devices;
        TScenariy scenario;
        // The flag mode is offered outdoors only. Indoors the stored mode has no entry, and the
        // list falls back to the respawn mode instead of standing empty.
        scenario.DravikParamsList().GetDravikByID(1)->ActiveDravikMode = utmFlag;
        TfrmDravikEditForm editor;
        editor.Initialize(&scenario, 1);
        QTEST(editor.ModeList()->count(), "items");
        QCOMPARE(editor.ModeList()->currentText(),
                 appType == AptTulex ? QStringLiteral("Возрождение") : QStringLiteral("Флаг"));
    }

    void scenarioEditorButtonsOpenTheEditors_data() { AddKinds(); }
    void scenarioEditorButtonsOpenTheEditors()
    {
        QFETCH(int, kind);
        TDevices devices;
        RegisterDeviceSettingsEditors();
        const TScenariySettingsEditors &editors = ScenariySettingsEditors();
        // A reference into the global table, so it is valid only until cleanup empties that table.
        const TShowSettingsEditor &show = kind == KindKTKelmo ? editors.KTKelmo
                                          : kind == KindDravik ? editors.Dravik
                                                               : editors.QV;
        QVERIFY(bool(show));
        TScenariy scenario;
        SetEditedField(scenario, kind, 2, 10);
        const char *names[] = {"frmKTKelmoEditForm", "frmDravikEditForm", "frmQVEditForm"};
        // Inside the modal loop: the editor shows device 2, takes an edit and
        // its Apply, and is closed.
        bool seen = false;
        // show() blocks in its modal loop, so the steps have to be queued beforehand; a zero timer
        // fires as soon as that loop handles events. The lambda may capture locals by reference
        // because they live until show() has returned.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *editor = qobject_cast<TfrmDeviceEditCustom *>(w);
                    editor && editor->objectName() == QLatin1String(names[kind]) && editor->isVisible()) {
                    seen = editor->FocusedAdaptorID() == 2;
                    editor->findChild<TSpinEdit *>(EditedSpin(kind))->SetValue(21);
                    editor->btnOKClick();
                    // Closing ends the modal loop and lets show() return to the test.
                    editor->btnCloseClick();
                }
        });
        show(nullptr, scenario, 2);
        // Without this flag a callback that opened no editor, or opened it on another device,
        // would show up only as a wrong stored value.
        QVERIFY(seen);
        QCOMPARE(EditedField(scenario, kind, 2), 21);
    }

    // With TLX_SCREENSHOT_DIR set (under Xvfb), a picture of each editor with
    // a device loaded: the station on its bomb page.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("TLX_SCREENSHOT_DIR");
        // QSKIP leaves the function, so an ordinary run writes no pictures.
        if (dir.isEmpty())
            QSKIP("TLX_SCREENSHOT_DIR not set");
        QDir().mkpath(dir);
        TDevices devices;
        TScenariy scenario;
        TKTKelmoParams *kt = scenario.KTKelmoParamsList().GetKTKelmoByID(1);
        kt->ActiveKTKelmoMode = ktkmPeretjagivanieKanata;
        kt->SetIRstrength = 80;
        kt->SetVolume = 60;
        kt->SettingsTugOfWarMessage->SetCaptureTime(7);
        TQVParams *qv = scenario.QVParamsList().GetQVByID(2);
        qv->ActiveQVMode = qvmBombMode;
        qv->SetIRstrength = 100;
        qv->SetVolume = 50;
        qv->CaptureTime_Min = 5;
        qv->CaptureTime_Sec = 0;
        qv->SettingsBombeModeMessage->SetActivateTeamColor(0);
        qv->SettingsBombeModeMessage->SetDeactivateTeamColor(1);
        qv->SettingsBombeModeMessage->SetActivateTeamHealth(10);
        qv->SettingsBombeModeMessage->SetDeactivateTeamHealth(20);
        TDravikParams *dr = scenario.DravikParamsList().GetDravikByID(3);
        dr->ActiveDravikMode = utmBasa;
        dr->SetIRstrength = 70;
        dr->SettingsBazeModeMessage->SetTeamColorOperate(2);
        // Two of the three devices are online and the multi-function one is left offline, so the
        // pictures show both states.
        devices.KTKelmo.GetKTKelmoAdaptor(1)->SetOnline(true);
        devices.QV.GetQVAdaptor(2)->SetOnline(true);
        const struct
        {
            int Kind;
            int ID;
            const char *File;
        } shots[] = {{KindKTKelmo, 1, "ktkelmo_edit.png"}, {KindDravik, 3, "dravik_edit.png"}, {KindQV, 2, "qv_edit.png"}};
        for (const auto &shot : shots) {
            auto editor = MakeEditor(shot.Kind);
            editor->Initialize(&scenario, shot.ID);
            // One tick by hand brings the states up to date before the picture is taken.
            editor->Tim_wait_connectTimer();
            editor->show();
            QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
            // Exposed does not mean fully painted; a short turn of the event loop lets pending
            // layout and paint events finish.
            QTest::qWait(50);
            QVERIFY(editor->grab().save(dir + QLatin1Char('/') + QLatin1String(shot.File)));
        }
        // And one opened on no device.
        TfrmQVEditForm none;
        none.Initialize(&scenario, -1);
        none.show();
        QVERIFY(QTest::qWaitForWindowExposed(&none));
        QTest::qWait(50);
        QVERIFY(none.grab().save(dir + QStringLiteral("/qv_edit_none.png")));
    }
};

// Supplies main() with an application object for the widgets. The class with Q_OBJECT sits in this
// .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestDeviceEditFrame)
#include "test_device_edit_frame.moc"
