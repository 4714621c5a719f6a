/*
 * Sets up the control-point editor on top of the shared device window. The form description names
 * the widgets, gives their captions and takes the mode pages from one fixed table. LoadDevice and
 * ApplyDevice then carry values between the window and the scenario's control points, looked up by
 * number.
 */
#include "ui/widgets/frm_ktkelmo_edit.h"

#include "game/scenariy_manager.h"
#include "ui/frm_ktkelmo_edit.h"

namespace tlx {

namespace {

TDeviceEditorForm KTKelmoForm()
{
    using L = TCustomLang;
    TDeviceEditorForm f;
    f.FormName = QStringLiteral("frmKTKelmoEditForm");
    f.Size = QSize(1000, 600);
    f.ListPanel = QStringLiteral("pnlLeft");
    f.ListCaption = QStringLiteral("lblKTKNumberCaption");
    f.ListCaptionText = &L::KTKelmoEdit_KTKNumberCaption;
    f.SettingsArea = QStringLiteral("pnlMain");
    f.SettingsCaption = QStringLiteral("lblSettingCaption");
    f.SettingsCaptionText = &L::KTKelmoEdit_KTKSettingCaption;
    f.ModeLabel = QStringLiteral("lblSetting_Mode");
    f.ModeLabelText = &L::KTKelmoEdit_KTKSetting_ModeCaption;
    f.IRLabel = QStringLiteral("lblSetting_IKMode");
    f.IRLabelText = &L::KTKelmoEdit_KTKSetting_Setting_IKMode;
    f.VolumeLabel = QStringLiteral("lblSetting_Volum");
    f.VolumeLabelText = &L::KTKelmoEdit_KTKSetting_Setting_Volum;
    f.PageControl = QStringLiteral("AdvPageSettingsModeKTK");
    f.ApplyButton = QStringLiteral("btnOK");
    f.DownPanel = QStringLiteral("pnlDown");
    f.Caption = &L::KTKelmoEdit_Caption;
    f.ApplyHint = &L::KTKelmoEdit_Hint_Ok;
    f.ItemName = &L::KTKelmoEdit_KTKelmoItemAdaptorName;
    f.ColumnName = &L::KTKelmoEdit_KTKelmoColumnAdaptorName;
    f.ColumnState = &L::KTKelmoEdit_KTKelmoColumnAdaptorState;
    f.StateOffline = &L::KTKelmoEdit_KTKelmoStateAdaptorOffline;
    f.StateOnline = &L::KTKelmoEdit_KTKelmoStateAdaptorOnline;
    f.TakePages(KTKelmoEditorTable());
    return f;
}

} // namespace

TfrmKTKelmoEditForm::TfrmKTKelmoEditForm(QWidget *AOwner)
    : TfrmDeviceEditCustom(AOwner)
{
    // Called here and not in the base constructor: only now are fDevices built and this class's
    // own overrides in force for virtual calls.
    BuildForm(KTKelmoForm());
}

void TfrmKTKelmoEditForm::LoadDevice(int ADeviceID, TDeviceEditValues &AValues, bool AKeepSelectedMode)
{
    // A null result, for a number the scenario does not hold, leaves AValues untouched.
    if (TKTKelmoParams *params = Scenariy()->KTKelmoParamsList().GetKTKelmoByID(ADeviceID))
        LoadKTKelmoSettings(*params, AValues, AKeepSelectedMode);
}

void TfrmKTKelmoEditForm::ApplyDevice(int ADeviceID, const TDeviceEditValues &AValues)
{
    // The values go straight into the scenario's object, so they are in force in memory at once;
    // nothing is written when the number is unknown.
    if (TKTKelmoParams *params = Scenariy()->KTKelmoParamsList().GetKTKelmoByID(ADeviceID))
        ApplyKTKelmoSettings(AValues, *params);
}

} // namespace tlx
