/*
 * Joins the drawing frame to the panel core; Initialize() runs the core's part before the frame's.
 */
#include "game/widgets/qv_panel.h"

namespace tlx {

TFormQVPanel::TFormQVPanel(QWidget *AParent)
    : TfrmOtherDeviceCustomPanel(QSize(232, 84), AParent)
{
}

void TFormQVPanel::Initialize(TTLXAdaptorProto *AAdaptor)
{
    TQVPanel::Initialize(AAdaptor);
    setObjectName(QStringLiteral("FormQVPanel%1").arg(DeviceID()));
    InitializeFrame();
}

} // namespace tlx
