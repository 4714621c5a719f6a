/*
 * Builds the fixed-size Dravik panel and, when given its adaptor, names it after the device and
 * sets up its frame.
 */
#include "game/widgets/dravik_panel.h"

namespace tlx {

TFormDravikPanel::TFormDravikPanel(QWidget *AParent)
    : TfrmOtherDeviceCustomPanel(QSize(305, 143), AParent)
{
}

void TFormDravikPanel::Initialize(TTLXAdaptorProto *AAdaptor)
{
    TDravikPanel::Initialize(AAdaptor);
    setObjectName(QStringLiteral("FormDravikPanel%1").arg(DeviceID()));
    InitializeFrame();
}

} // namespace tlx
