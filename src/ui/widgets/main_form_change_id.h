#pragma once
// The main window's change-ID tab "tbsSettings_ChanegID": one block per
// device kind (from and to combos, the change button, the boot target and
// the boot button), the weapon-type block shown outdoors only, and the
// hidden entry to the tagger sound editor. The commands themselves are
// ui/main_form_device_service.h. GUI thread only.

#include "ui/main_form_device_service.h"

#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace tlx {

class TMainFormChangeIdPage : public QWidget
{
    Q_OBJECT
public:
    explicit TMainFormChangeIdPage(QWidget *AParent = nullptr);
    ~TMainFormChangeIdPage() override;

    // The managers of the add-on devices and the game state (true while a
    // game is in play, the countdown included).
    std::function<TServiceManagers()> Managers;
    std::function<bool()> IsGamePlay;

    // "1" to "127" into the kit combos and the weapon-type tagger combo.
    void FillComplectIDLists();
    // The boot target combos and the weapon types (after a language change
    // no type is chosen).
    void TranslateLang();
    // The four boot buttons are enabled exactly while no game is in play.
    void ActSetBootModeUpdate();

    void ButtonChangeID_KitClick() { ChangeIdClick(sdkKit); }
    void ButtonChangeID_KTKelmoClick() { ChangeIdClick(sdkKTKelmo); }
    void ButtonChangeID_DravikClick() { ChangeIdClick(sdkDravik); }
    void ButtonChangeID_QVClick() { ChangeIdClick(sdkQV); }
    void Btn_In_Boot_KitClick() { BootClick(sdkKit); }
    void Btn_In_Boot_KTKelmoClick() { BootClick(sdkKTKelmo); }
    void Btn_In_Boot_DravikClick() { BootClick(sdkDravik); }
    void btn_In_Boot_QVClick() { BootClick(sdkQV); }
    void btnChangeTypeClick();
    void btnSettingSoundInTagerClick();

    struct TBlock
    {
        QComboBox *From = nullptr;
        QComboBox *To = nullptr;
        QPushButton *Change = nullptr;
        QComboBox *BootTarget = nullptr;
        QPushButton *Boot = nullptr;
    };
    const TBlock &Block(TServiceDeviceKind AKind) const { return fBlocks[size_t(AKind)]; }
    QWidget *pnlChangeTypeTager = nullptr;
    QComboBox *cbxIDtagerForChangType = nullptr;
    QComboBox *cbxTagerType = nullptr;
    QPushButton *btnChangeType = nullptr;
    QPushButton *btnSettingSoundInTager = nullptr;
    QLabel *lblSettingSoundInTager = nullptr;

private:
    void ChangeIdClick(TServiceDeviceKind AKind);
    void BootClick(TServiceDeviceKind AKind);

    std::array<TBlock, 4> fBlocks{};
    QTimer *fActionUpdate = nullptr;
};

} // namespace tlx
