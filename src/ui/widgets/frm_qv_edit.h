#pragma once
// The game station settings editor: stations 1 to 8 of a scenario, their
// mode, IR strength, volume, the settings of each of the seven modes and
// the bomb times. The pages and what they store are ui/frm_qv_edit.h; the
// window's behaviour is the shared frame's (ui/widgets/device_edit_frame.h).

#include "ui/widgets/device_edit_frame.h"

namespace tlx {

class TfrmQVEditForm : public TfrmDeviceEditCustom
{
    Q_OBJECT
public:
    explicit TfrmQVEditForm(QWidget *AOwner = nullptr);

    // ASelectQV_ID: a station number 1..8, or -1 for none.
    void Initialize(TScenariy *AScenariy, int ASelectQV_ID) { TfrmDeviceEditCustom::Initialize(AScenariy, ASelectQV_ID); }

protected:
    const IAdaptorOnlineList &Devices() const override { return fDevices; }
    void LoadDevice(int ADeviceID, TDeviceEditValues &AValues, bool AKeepSelectedMode) override;
    void ApplyDevice(int ADeviceID, const TDeviceEditValues &AValues) override;

private:
    TQVOnlineList fDevices;
};

} // namespace tlx
