/*
 * Joins the KTKelmo panel logic to a fixed 305 by 143 pixel frame that paints it.
 */
#include "game/widgets/ktkelmo_panel.h"

namespace tlx {

TFormKTKelmoPanel::TFormKTKelmoPanel(QWidget *AParent)
    : TfrmOtherDeviceCustomPanel(QSize(305, 143), AParent)
{
}

void TFormKTKelmoPanel::Initialize(TTLXAdaptorProto *AAdaptor)
{
    TKTKelmoPanel::Initialize(AAdaptor);
    setObjectName(QStringLiteral("FormKTKelmoPanel%1").arg(DeviceID()));
    // Last, because it already draws what the core reports.
    InitializeFrame();
}

} // namespace tlx
