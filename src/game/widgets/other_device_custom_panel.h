#pragma once
// The drawing of an add-on device's status panel: a borderless frame that
// paints what its panel (the core class the form also derives from) shows,
// with the settings pop-up menu. The forms TFormKTKelmoPanel,
// TFormDravikPanel and TFormQVPanel join this frame to their kind's panel.
// A form belongs to its parent (the kind's tab). GUI thread only.

#include "game/other_device_custom_panel.h"

#include <QFrame>

class QAction;
class QMenu;

namespace tlx {

class TfrmOtherDeviceCustomPanel : public QFrame
{
    Q_OBJECT
public:
    // AClientSize: the panel's fixed size.
    TfrmOtherDeviceCustomPanel(const QSize &AClientSize, QWidget *AParent);
    ~TfrmOtherDeviceCustomPanel() override;

    QMenu *PopupMenuDevise() const { return FPopupMenuDevise; }
    QAction *pmitemSettings() const { return FPmitemSettings; }

    // The panel this frame draws.
    virtual TOtherDeviceCustomPanel &Core() = 0;

    // The menu joins every part of the frame; called once the panel knows
    // its adaptor.
    void InitializeFrame();
    // The core changed what it shows.
    void Redraw();

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void DrawPage(class QPainter &APainter, const TDevicePanelPage &APage, int ATop);

    QMenu *FPopupMenuDevise = nullptr;
    QAction *FPmitemSettings = nullptr;
};

} // namespace tlx
