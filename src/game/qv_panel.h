#pragma once
// The status panel of a game station: a page per mode (control point,
// bomb, medicine, ammunition, respawn, radiation, base) and what the
// station's reports announce (see other_device_custom_panel.h); a bomb that
// goes off in bomb mode kills kits over the air through the main window.

#include "game/other_device_custom_panel.h"

namespace tlx {

class TQVParams;

class TQVPanel : public TOtherDeviceCustomPanel
{
public:
    enum TPage {
        PageOffline = 0, PageControlPoint = 1, PageBomb = 2, PageMedicine = 3, PageAmmo = 4,
        PageRespawn = 5, PageRadiation = 6, PageBase = 7
    };

    TQVPanel();

    void GetAdaptorInfo(QString &AAdaptorName, TTLXItemType &AItemType) const override;
    void Initialize(TTLXAdaptorProto *AAdaptor) override;
    void TranslateLang() override;

    void ChangeOnline() override;
    void GameStatusDevReceived(const ITaggerApi &AClient, const IGameStatusDevMessage &AMsg) override;
    void CurrentCaptureColorTeamReceived(const ITaggerApi &AClient,
                                         const ICurrentCaptureColorTeamMessage &AMsg) override;
    void TimeHoldByTeamReceived(const ITaggerApi &AClient, const ITimeHoldByTeamMessage &AMsg) override;
    void CurrentHealthReceived(const ITaggerApi &AClient, const ICurrentHealthMessage &AMsg) override;
    void StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg) override;
    void BombStatusReceived(const ITaggerApi &AClient, const IBombStatusMessage &AMsg) override;

protected:
    QString TabCaption() const override;
    QString OnlineText() const override;

private:
    TQVParams *Params() const;
    // The no-team capture picture and the hold times "000".
    void ResetCapture();
};

// What the main window's BombExplodeByWiFi does: by the station's
// WhoKillByWiFi in the scene's scenario (the station is the connection's
// device number), 1 the bomb's activating team, 2 its deactivating team
// (a team code 4 there: every kit), 3 every kit 1..127 gets KillPlayer; 0
// and any other value kill nobody.
void ExplodeBombByWiFi(const IDeviceApi &AClient);

} // namespace tlx
