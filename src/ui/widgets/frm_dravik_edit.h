#pragma once
// The multi-function device settings editor: devices 1 to 8 of a scenario,
// their mode (the flag mode only in AptNoTulex), IR strength and the
// settings of each mode. The pages and what they store are
// ui/frm_dravik_edit.h; the window's behaviour is the shared frame's
// (ui/widgets/device_edit_frame.h).

#include "game/additional_device_params.h"
#include "ui/widgets/device_edit_frame.h"

namespace tlx {

class TfrmDravikEditForm : public TfrmDeviceEditCustom
{
    Q_OBJECT
public:
    // The mode list follows the program mode in config.ini.
    explicit TfrmDravikEditForm(QWidget *AOwner = nullptr);

    // ASelectDravik_ID: a device number 1..8, or -1 for none.
    void Initialize(TScenariy *AScenariy, int ASelectDravik_ID) { TfrmDeviceEditCustom::Initialize(AScenariy, ASelectDravik_ID); }
    void btnOkClick() { btnOKClick(); }

protected:
    const IAdaptorOnlineList &Devices() const override { return fDevices; }
    void LoadDevice(int ADeviceID, TDeviceEditValues &AValues, bool AKeepSelectedMode) override;
    void ApplyDevice(int ADeviceID, const TDeviceEditValues &AValues) override;

private:
    TDravikOnlineList fDevices;
    TDeviceEditorTable<TDravikParams> fTable;
};

} // namespace tlx
