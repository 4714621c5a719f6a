#pragma once
// What the device panel tests share: the program in outdoor mode (so that
// the taggers are asked for sounds), a scene with kit 5 red and kit 7 blue
// connected to the program's device server, the three device managers with
// panels that record their PC sounds, and a fake main window that records
// lines and TV-output pushes.

#include "fake_main_form.h"
#include "game_fixture.h"

#include "game/dravik_adaptor.h"
#include "game/dravik_panel.h"
#include "game/engine_play_station.h"
#include "game/ktkelmo_adaptor.h"
#include "game/ktkelmo_panel.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"
#include "game/qv_panel.h"
#include "game/scenariy_manager.h"
#include "game/tagger_commands.h"

#include <memory>

namespace tlx::testing {

template <class TPanel>
class TSoundRecordingPanel : public TPanel
{
public:
    QList<TTLXSoundType> PCSounds;
    int Redraws = 0;

protected:
    void PlayPCSound(TTLXSoundType ASoundType) override { PCSounds << ASoundType; }
    void DisplayChanged() override { ++Redraws; }
};

using TTestKTKelmoPanel = TSoundRecordingPanel<TKTKelmoPanel>;
using TTestDravikPanel = TSoundRecordingPanel<TDravikPanel>;
using TTestQVPanel = TSoundRecordingPanel<TQVPanel>;

// The sound numbers a kit was asked to play.
inline QList<int> TaggerSounds(const TKitLink &ALink)
{
    QList<int> ids;
    for (const auto &s : ALink.Conn->Sent)
        if (auto m = std::dynamic_pointer_cast<TPlaySoundMessage>(s.Msg))
            ids << int(m->GetId());
    return ids;
}

class TDevicePanelFixture
{
public:
    explicit TDevicePanelFixture(TAppType AMode = AptNoTulex)
    {
        SetProgramMode(AMode);
        Form.FScene = &Scene;
        SetManagerTagers(&Kits);
        TTLXPlayer *p = nullptr;
        Scene.PlayerList()->AddPlayer(5, CtRed, p);
        Scene.PlayerList()->AddPlayer(7, CtBlue, p);
        Red5 = ConnectKit(5, 7005);
        Blue7 = ConnectKit(7, 7007);
        Kits.GetTagerComplect(5)->AddSettingsToPlayer(*Scene.Scenariy(), 0);
        Kits.GetTagerComplect(7)->AddSettingsToPlayer(*Scene.Scenariy(), 1);
        KTKelmo.OnAddKTKelmoAdaptor = [](TTLXAdaptorProto *A) { A->SetPanel(new TTestKTKelmoPanel); };
        KTKelmo.InitKTKelmoAdaptors();
        Dravik.OnAddDravikAdaptor = [](TTLXAdaptorProto *A) { A->SetPanel(new TTestDravikPanel); };
        Dravik.InitDravikAdaptors();
        QV.InitQVAdaptors();
        for (int i = 0; i < QV.Count(); ++i)
            QV.GetItems(i)->SetPanel(&QVPanels[size_t(i)]);
        for (TTLXAdaptorProto *a : {static_cast<TTLXAdaptorProto *>(KTKelmo.GetItems(0)),
                                    static_cast<TTLXAdaptorProto *>(Dravik.GetItems(0))})
            dynamic_cast<TOtherDeviceCustomPanel *>(a->Panel())->Initialize(a);
        QVPanels[0].Initialize(QV.GetItems(0));
        Form.FManagerKTKelmo = &KTKelmo;
        Form.FManagerDravik = &Dravik;
        Form.FManagerQV = &QV;
    }
    ~TDevicePanelFixture()
    {
        // The game-station adaptors do not own their panels.
        for (int i = 0; i < QV.Count(); ++i)
            QV.GetItems(i)->SetPanel(nullptr);
        SetManagerTagers(nullptr);
    }

    TScenariy &Scenario() { return *Scene.Scenariy(); }
    TTestKTKelmoPanel &KTKelmoPanel() { return *dynamic_cast<TTestKTKelmoPanel *>(KTKelmo.GetItems(0)->Panel()); }
    TTestDravikPanel &DravikPanel() { return *dynamic_cast<TTestDravikPanel *>(Dravik.GetItems(0)->Panel()); }
    TTestQVPanel &QVPanel() { return QVPanels[0]; }

    TProgramHome Home;
    TFakeMainForm Form;
    TTLXScene Scene;
    TManagerTagersClass Kits{TManagerTagersTimings{0, 0, {}}};
    TKitLink Red5;
    TKitLink Blue7;
    TManagerKTKelmo KTKelmo{0};
    TManagerDravik Dravik{0};
    TManagerQV QV{0};
    std::array<TTestQVPanel, 8> QVPanels;
};

} // namespace tlx::testing
