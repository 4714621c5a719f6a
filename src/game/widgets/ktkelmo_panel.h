#pragma once
// The KTKelmo status panel as the main window shows it.

#include "game/ktkelmo_panel.h"
#include "game/widgets/other_device_custom_panel.h"

namespace tlx {

class TFormKTKelmoPanel : public TfrmOtherDeviceCustomPanel, public TKTKelmoPanel
{
    Q_OBJECT
public:
    explicit TFormKTKelmoPanel(QWidget *AParent = nullptr);
    TOtherDeviceCustomPanel &Core() override { return *this; }
    void Initialize(TTLXAdaptorProto *AAdaptor) override;

protected:
    void DisplayChanged() override { Redraw(); }
};

} // namespace tlx
