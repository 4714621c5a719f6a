/*
 * Sets up the game station editor on top of the shared device window, with labels for mode, IR
 * strength and volume and one fixed table of mode pages. Loading and applying both look the
 * station up by number in the current scenario and leave the conversion to the station's settings
 * functions.
 */
#include "ui/widgets/frm_qv_edit.h"

#include "game/scenariy_manager.h"
#include "ui/frm_qv_edit.h"

namespace tlx {

namespace {

TDeviceEditorForm QVForm()
{
    using L = TCustomLang;
    TDeviceEditorForm f;
    f.FormName = QStringLiteral("frmQVEditForm");
    f.Size = QSize(800, 580);
    f.ListPanel = QStringLiteral("Panel5");
    f.ListCaption = QStringLiteral("lblQVNumberCaption");
    f.ListCaptionText = &L::QVEdit_QVNumberCaption;
    f.SettingsArea = QStringLiteral("pnlSettingsQV");
    f.SettingsCaption = QStringLiteral("lblSettingCaption");
    f.SettingsCaptionText = &L::QVEdit_QVSettingCaption;
    // This object name and the IR label's are the ones the Dravik form uses too; the texts shown
    // come from the QVEdit entries.
    f.ModeLabel = QStringLiteral("lblActiveModeDravik");
    f.ModeLabelText = &L::QVEdit_QVSetting_ModeCaption;
    f.IRLabel = QStringLiteral("lblIKstrenght");
    f.IRLabelText = &L::QVEdit_QVSetting_Setting_IKMode;
    f.VolumeLabel = QStringLiteral("lblSetting_Volum");
    f.VolumeLabelText = &L::QVEdit_QVSetting_Setting_VolumeSound;
    f.PageControl = QStringLiteral("AdvPageSettingsModeQV");
    f.ApplyButton = QStringLiteral("btnOk");
    f.DownPanel = QStringLiteral("Panel3");
    f.Caption = &L::QVEdit_Caption;
    f.ApplyHint = &L::QVEdit_Hint_Ok;
    f.ItemName = &L::QVEdit_QVItemAdaptorName;
    f.ColumnName = &L::QVEdit_QVColumnAdaptorName;
    f.ColumnState = &L::QVEdit_QVColumnAdaptorState;
    f.StateOffline = &L::QVEdit_QVStateAdaptorOffline;
    f.StateOnline = &L::QVEdit_QVStateAdaptorOnline;
    f.TakePages(QVEditorTable());
    return f;
}

} // namespace

TfrmQVEditForm::TfrmQVEditForm(QWidget *AOwner)
    : TfrmDeviceEditCustom(AOwner)
{
    BuildForm(QVForm());
}

void TfrmQVEditForm::LoadDevice(int ADeviceID, TDeviceEditValues &AValues, bool AKeepSelectedMode)
{
    // When the scenario has no such station, AValues stays as passed in.
    if (TQVParams *params = Scenariy()->QVParamsList().GetQVByID(ADeviceID))
        LoadQVSettings(*params, AValues, AKeepSelectedMode);
}

void TfrmQVEditForm::ApplyDevice(int ADeviceID, const TDeviceEditValues &AValues)
{
    // Changes the scenario's object in place; an unknown number is ignored.
    if (TQVParams *params = Scenariy()->QVParamsList().GetQVByID(ADeviceID))
        ApplyQVSettings(AValues, *params);
}

} // namespace tlx
