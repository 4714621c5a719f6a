#pragma once
// The Dravik status panel as the main window shows it.

#include "game/dravik_panel.h"
#include "game/widgets/other_device_custom_panel.h"

namespace tlx {

class TFormDravikPanel : public TfrmOtherDeviceCustomPanel, public TDravikPanel
{
    Q_OBJECT
public:
    explicit TFormDravikPanel(QWidget *AParent = nullptr);
    TOtherDeviceCustomPanel &Core() override { return *this; }
    void Initialize(TTLXAdaptorProto *AAdaptor) override;

protected:
    void DisplayChanged() override { Redraw(); }
};

} // namespace tlx
