#pragma once
// The QV status panel as the main window shows it.

#include "game/qv_panel.h"
#include "game/widgets/other_device_custom_panel.h"

namespace tlx {

class TFormQVPanel : public TfrmOtherDeviceCustomPanel, public TQVPanel
{
    Q_OBJECT
public:
    explicit TFormQVPanel(QWidget *AParent = nullptr);
    TOtherDeviceCustomPanel &Core() override { return *this; }
    void Initialize(TTLXAdaptorProto *AAdaptor) override;

protected:
    void DisplayChanged() override { Redraw(); }
};

} // namespace tlx
