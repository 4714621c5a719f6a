#pragma once
// The control-point settings editor: control points 1 to 4 of a scenario,
// their mode, IR strength, volume and the settings of each of the five
// modes. The pages and what they store are ui/frm_ktkelmo_edit.h; the
// window's behaviour is the shared frame's (ui/widgets/device_edit_frame.h).

#include "ui/widgets/device_edit_frame.h"

namespace tlx {

class TfrmKTKelmoEditForm : public TfrmDeviceEditCustom
{
    Q_OBJECT
public:
    explicit TfrmKTKelmoEditForm(QWidget *AOwner = nullptr);

    // ASelectKTK_ID: a control-point number 1..4, or -1 for none.
    void Initialize(TScenariy *AScenariy, int ASelectKTK_ID) { TfrmDeviceEditCustom::Initialize(AScenariy, ASelectKTK_ID); }

protected:
    const IAdaptorOnlineList &Devices() const override { return fDevices; }
    void LoadDevice(int ADeviceID, TDeviceEditValues &AValues, bool AKeepSelectedMode) override;
    void ApplyDevice(int ADeviceID, const TDeviceEditValues &AValues) override;

private:
    TKTKelmoOnlineList fDevices;
};

} // namespace tlx
