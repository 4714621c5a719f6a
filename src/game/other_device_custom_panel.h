#pragma once
// What the status panel of an add-on device knows and does, apart from
// drawing it: the picture of the device it shows (name, version, state,
// battery, one page per mode with its texts and pictures) and the announcing
// of the device's events (game-event lines, sounds on the operator's PC and
// on the taggers, pushes to the TV output through the main window).
//
// A panel is what its adaptor calls (IOtherDevicePanel). The widget that
// draws it derives from the kind's panel class and redraws in
// DisplayChanged(); tests use the panel classes without a widget. The panel
// keeps its adaptor as given and never frees it. GUI thread only.

#include "foundation/sound_tree_control.h"
#include "foundation/types.h"
#include "game/custom_adaptor.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tlx {

class TScenariy;

// Display colours (0x00BBGGRR).
inline constexpr std::uint32_t PanelTextGrey = 0x00B3B3B3;
inline constexpr std::uint32_t PanelSilver = 0x00C0C0C0;
inline constexpr std::uint32_t PanelBackground = 0x00323133;
// Red, blue, yellow, green; silver for any other code.
std::uint32_t PanelTeamColour(int AColour);

// What one mode page shows. Empty texts and pictures are not drawn.
struct TDevicePanelPage
{
    QString Caption;       // the mode's name
    QString ModePicture;   // the mode's own picture
    QString TeamPicture;   // the affected, owning or capturing team
    QString CapturePicture;
    QString ExtraPicture;  // flag colour, ammunition kind
    bool ShowTeamTexts = false;
    std::array<QString, 4> TeamTexts; // red, blue, yellow, green
    QString LifeText;
    std::uint32_t LifeColour = PanelSilver;
    QString ValueText;     // "+5", "-10", the flag number
    bool RadiationShown = false;
    QString RadiationText;
    bool ShowWins = false;
    std::array<int, 4> WinCount{};
    std::array<bool, 4> CupShown{};
};

// The value of a damage index 0..15 as text; empty outside.
QString DamageIndexText(int AIndex);

class TOtherDeviceCustomPanel : public IOtherDevicePanel
{
public:
    using TSettingAdaptorEvent =
        std::function<void(TOtherDeviceCustomPanel *Sender, const QString &AAdaptorName, TTLXItemType AItemType)>;
    using TCanPopupMenuEnabledEvent = std::function<bool(TOtherDeviceCustomPanel *Sender)>;

    // APageCount: the offline page and one page per mode.
    explicit TOtherDeviceCustomPanel(int APageCount);
    ~TOtherDeviceCustomPanel() override = default;

    // The device number in decimal and the kind's item type.
    virtual void GetAdaptorInfo(QString &AAdaptorName, TTLXItemType &AItemType) const = 0;
    // After the main window has set the adaptor's Panel.
    virtual void Initialize(TTLXAdaptorProto *AAdaptor);
    virtual void TranslateLang();
    void ResetFrameData() override;
    void SetLastStateInGame(bool AInGame) override { fLastStateInGame = AInGame; }
    bool LastStateInGame() const override { return fLastStateInGame; }

    // The pop-up menu is about to open: the settings item's state.
    void PopupMenuDevisePopup();
    bool SettingsItemVisible() const { return fSettingsItemVisible; }
    bool SettingsItemEnabled() const { return fSettingsItemEnabled; }
    QString SettingsItemCaption() const { return fSettingsItemCaption; }
    // The settings item was chosen.
    void SettingsItemClick();

    TSettingAdaptorEvent OnSettingAdaptor;
    TCanPopupMenuEnabledEvent OnCanPopupMenuEnabled;

    void HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg) override;

    TTLXAdaptorProto *Adaptor() const { return fAdaptor; }
    // Kept from Initialize: the panel may outlive its adaptor while the
    // window is taken down.
    int DeviceID() const { return fDeviceID; }

    // What is shown.
    QString Name() const { return fName; }
    QString Description() const { return fDescription; }
    QString Version() const { return fVersion; }
    QString StatePicture() const { return fStatePicture; }
    // -1: the kind has no battery bar.
    int Battery() const { return fBattery; }
    int PageIndex() const { return fPageIndex; }
    int PageCount() const { return int(fPages.size()); }
    const TDevicePanelPage &Page(int AIndex) const { return fPages.at(size_t(AIndex)); }

protected:
    // The widget redraws; called after every change of what is shown.
    virtual void DisplayChanged() {}
    // A sound slot on the operator's PC.
    virtual void PlayPCSound(TTLXSoundType ASoundType);

    // The kind's texts.
    virtual QString TabCaption() const = 0;
    virtual QString OnlineText() const = 0;

    // The state picture of TAdaptorState.
    void SetState(TAdaptorState AState);
    // Steps 1 and 2 of every game-status report: the page of a known mode
    // (else, when AModeZeroShowsOffline, the offline page with the online
    // text) and the state picture. Returns the page shown.
    int ShowGameStatus(const IGameStatusDevMessage &AMsg, bool AModeZeroShowsOffline = true);
    // The online change every kind shares.
    void ShowOnline(bool AOnline);
    // A line in the game-event list.
    void AddGameEvent(const QString &AText);
    // The scenario the scene runs; null without one.
    TScenariy *Scenariy() const;
    TDevicePanelPage &PageRef(int AIndex) { return fPages.at(size_t(AIndex)); }
    // The team of a kit by its stored settings; CtNone without kit.
    static TTLXCommandType KitTeam(int AKitID);
    // The base-hit report of a multi-function device or game station: the
    // shooter to the TV output, then the base owner's sound to all taggers.
    void ShotInBase(const IStatByIdMessage &AMsg, int ABaseOwner);

    QString fName;
    QString fDescription;
    QString fVersion = QStringLiteral("0.0.0");
    QString fStatePicture = QStringLiteral("image_Offline");
    int fBattery = 0;
    int fPageIndex = 0;

private:
    TTLXAdaptorProto *fAdaptor = nullptr;
    int fDeviceID = 0;
    bool fLastStateInGame = false;
    bool fSettingsItemVisible = false;
    bool fSettingsItemEnabled = false;
    QString fSettingsItemCaption;
    std::vector<TDevicePanelPage> fPages;
};

// Picture names by device colour code.
QString CapturePictureName(int AColour);  // image_Zahvat_*, "No" outside 0..3
QString AffectedPictureName(int AColour); // image_Zahvat_*, 4 "All", else "No"
QString BasePictureName(int AColour);     // image_QV_Basa_*, "NotActive" outside 0..3
QString FlagColourPictureName(int AColour);     // image_Flag_*, "image_Flag" outside 0..3
QString FlagOwnerPictureName(int AColour); // image_Zahvat_*, 4 "Perehvat", else "No"

} // namespace tlx
