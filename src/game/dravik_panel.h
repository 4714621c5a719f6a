#pragma once
// The status panel of a multi-function device: a page per mode (respawn,
// radiation, first-aid kit, random, base, arsenal, flag station, bonus)
// and what the device's reports announce (see other_device_custom_panel.h).

#include "game/other_device_custom_panel.h"

namespace tlx {

class TDravikParams;

class TDravikPanel : public TOtherDeviceCustomPanel
{
public:
    enum TPage {
        PageOffline = 0, PageRespawn = 1, PageRadiation = 2, PageMedic = 3, PageRandom = 4,
        PageBase = 5, PageArsenal = 6, PageFlag = 7, PageBonus = 8
    };

    TDravikPanel();

    void GetAdaptorInfo(QString &AAdaptorName, TTLXItemType &AItemType) const override;
    void Initialize(TTLXAdaptorProto *AAdaptor) override;
    void TranslateLang() override;
    void ResetFrameData() override;

    void ChangeOnline() override;
    void ResponseBatteryLevelReceived(const ITaggerApi &AClient, const IResponseBatteryLevelMessage &AMsg) override;
    void GameStatusDevReceived(const ITaggerApi &AClient, const IGameStatusDevMessage &AMsg) override;
    void CurrentCaptureColorTeamReceived(const ITaggerApi &AClient,
                                         const ICurrentCaptureColorTeamMessage &AMsg) override;
    void CurrentHealthReceived(const ITaggerApi &AClient, const ICurrentHealthMessage &AMsg) override;
    void StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg) override;
    void FlagTakenReceived(const ITaggerApi &AClient, const IFlagTakenMessage &AMsg) override;
    void FlagReceivedReceived(const ITaggerApi &AClient, const IFlagReceivedMessage &AMsg) override;

    // The flag number last taken here, shown as the flag count.
    int HasFlagsDravik() const { return fHasFlagsDravik; }

protected:
    QString TabCaption() const override;
    QString OnlineText() const override;

private:
    TDravikParams *Params() const;
    void SetModePictures(bool AGrey);

    int fHasFlagsDravik = 0;
};

} // namespace tlx
