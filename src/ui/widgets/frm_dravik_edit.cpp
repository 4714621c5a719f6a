/*
 * Describes the multi-function device editor to the shared device window and moves settings
 * between it and the scenario. The constructor picks the mode table for the program type, turns it
 * into a form description and has the base class build the window. After that the base calls
 * LoadDevice and ApplyDevice, which find the device by number and use the same table in both
 * directions.
 */
#include "ui/widgets/frm_dravik_edit.h"

#include "foundation/settings_manager.h"
#include "game/scenariy_manager.h"
#include "ui/frm_dravik_edit.h"

namespace tlx {

namespace {

TDeviceEditorForm DravikForm(const TDeviceEditorTable<TDravikParams> &ATable)
{
    using L = TCustomLang;
    TDeviceEditorForm f;
    f.FormName = QStringLiteral("frmDravikEditForm");
    f.Size = QSize(800, 547);
    f.ListPanel = QStringLiteral("Panel2");
    f.ListCaption = QStringLiteral("lblDravikNumberCaption");
    f.ListCaptionText = &L::Dravik_Edit_NumberCaption;
    f.SettingsArea = QStringLiteral("pnlSettings");
    f.SettingsCaption = QStringLiteral("lblSettingCaption");
    f.SettingsCaptionText = &L::Dravik_Edit_SettingCaption;
    f.CaptionFollowsEnabled = true;
    f.ModeLabel = QStringLiteral("lblActiveModeDravik");
    f.ModeLabelText = &L::Dravik_Edit_RegimMode;
    f.IRLabel = QStringLiteral("lblIKstrenght");
    f.IRLabelText = &L::Dravik_Edit_IKMode;
    f.PageControl = QStringLiteral("AdvPageSettingsModeDravik");
    f.ApplyButton = QStringLiteral("btnOk");
    f.DownPanel = QStringLiteral("pnlDown");
    f.Caption = &L::Dravik_Edit_Caption;
    f.ApplyHint = &L::Dravik_Edit_Hint_Ok;
    f.CloseHint = &L::Dravik_Edit_Hint_Close;
    f.ItemName = &L::Dravik_Edit_ItemAdaptorName;
    f.ColumnName = &L::Dravik_Edit_ColumnAdaptorName;
    f.ColumnState = &L::Dravik_Edit_ColumnAdaptorState;
    f.StateOffline = &L::Dravik_Edit_StateAdaptorOffline;
    f.StateOnline = &L::Dravik_Edit_StateAdaptorOnline;
    f.TakePages(ATable);
    return f;
}

} // namespace

TfrmDravikEditForm::TfrmDravikEditForm(QWidget *AOwner)
    : TfrmDeviceEditCustom(AOwner)
    , fTable(DravikEditorTable(GetAppSettingManager()->AppType()))
{
    // Runs after fTable is initialised, since the form description takes its pages from that
    // table. Building from another table than the one used to load and apply would part the pages
    // from the values.
    BuildForm(DravikForm(fTable));
}

void TfrmDravikEditForm::LoadDevice(int ADeviceID, TDeviceEditValues &AValues, bool AKeepSelectedMode)
{
    // A number without a device in the scenario leaves AValues as the caller passed it.
    if (TDravikParams *params = Scenariy()->DravikParamsList().GetDravikByID(ADeviceID))
        LoadDravikSettings(fTable, *params, AValues, AKeepSelectedMode);
}

void TfrmDravikEditForm::ApplyDevice(int ADeviceID, const TDeviceEditValues &AValues)
{
    // Writes into the scenario's own object in memory; an unknown number changes nothing.
    if (TDravikParams *params = Scenariy()->DravikParamsList().GetDravikByID(ADeviceID))
        ApplyDravikSettings(fTable, AValues, *params);
}

} // namespace tlx
