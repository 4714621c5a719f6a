#pragma once
// The status panel of a control point: pages for capture by time, capture
// by shots, tug of war, three-team capture and flag raising, each with the
// four teams' values, a radiation mark and the teams' wins; and what the
// point's reports announce (see other_device_custom_panel.h).

#include "game/other_device_custom_panel.h"

namespace tlx {

class TKTKelmoParams;

class TKTKelmoPanel : public TOtherDeviceCustomPanel
{
public:
    enum TPage { PageOffline = 0, PageTime = 1, PageShots = 2, PageTug = 3, PageThree = 4, PageFlag = 5 };

    TKTKelmoPanel();

    void GetAdaptorInfo(QString &AAdaptorName, TTLXItemType &AItemType) const override;
    void Initialize(TTLXAdaptorProto *AAdaptor) override;
    void TranslateLang() override;
    void ResetFrameData() override;

    void ChangeOnline() override;
    void ResponseBatteryLevelReceived(const ITaggerApi &AClient, const IResponseBatteryLevelMessage &AMsg) override;
    void GameStatusDevReceived(const ITaggerApi &AClient, const IGameStatusDevMessage &AMsg) override;
    void WinTeamColorReceived(const ITaggerApi &AClient, const IWinTeamColorMessage &AMsg) override;
    void CurrentCaptureColorTeamReceived(const ITaggerApi &AClient,
                                         const ICurrentCaptureColorTeamMessage &AMsg) override;
    void CaptureRateInPercentReceived(const ITaggerApi &AClient, const ICaptureRateInPercentMessage &AMsg) override;
    void TimeHoldByTeamReceived(const ITaggerApi &AClient, const ITimeHoldByTeamMessage &AMsg) override;
    void RemainTimeToWinReceived(const ITaggerApi &AClient, const IRemainTimeToWinMessage &AMsg) override;
    void CurrentHealthReceived(const ITaggerApi &AClient, const ICurrentHealthMessage &AMsg) override;

    int LastKTKelmoMode() const { return fLastKTKelmoMode; }

protected:
    QString TabCaption() const override;
    QString OnlineText() const override;

private:
    // This point's settings in the running scenario; null without.
    TKTKelmoParams *Params() const;
    void SetTeamTexts(int APage, const std::array<int, 4> &AValues, bool ABlankZero, const QString &ASuffix = {});
    void SendPercents(int ATotal, const std::array<int, 4> &AValues);

    int fLastKTKelmoMode = 0;
};

// The control point's radiation damage: "-1" .. "-75" for 0..14, "-100"
// for any other index.
QString KTKelmoDamageText(int AIndex);

} // namespace tlx
