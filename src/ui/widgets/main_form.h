#pragma once
// The program's main window. It owns the long-lived objects of the games it
// runs and offers the game code its services (IMainForm) while it lives.
// Construction is two-step: the constructor only hooks the application's
// exception event; Initialize() builds and wires everything in its fixed
// order and returns false after a fatal start-up failure, which it has
// already logged and shown (the program then ends at once). The destructor
// is the shut-down of the window. GUI thread only.

#include "foundation/access_manager.h"
#include "foundation/sound_tree_control.h"
#include "foundation/widgets/forms.h"
#include "game/main_form_services.h"

#include <functional>
#include <memory>

class QPushButton;
class QWidget;

namespace tlx {

class TScenariyManager;
class TTLXGameEventListBox;
class TTLXSoundListBox;
class TTLXSystemEventListBox;
class TTVOutServer;
class TTLXCurrStatisticBox;
class TTLXAllStatisticBox;
class TTLXStatisticBox;
class TManagerIndividualPlayerStatisticReports;
class TManagerReports;
class TPrintReportGeneralStatistic;
class TPrepareReportThread;
class TReportGeneralDataModule;

class TMainForm : public TForm, public IMainForm
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *AParent = nullptr);
    ~TMainForm() override;

    bool Initialize();

    // The device server's start (the last step of Initialize) and its UDP
    // data port for the failure message; set by the start-up code and by
    // tests before Initialize.
    using TStartDeviceServer = std::function<void()>;
    void SetDeviceServerStart(TStartDeviceServer AStart, quint16 AUdpDataPort);

    QString Caption() const { return FCaption; }
    QString TempDir() const;
    bool IsClosed() const { return FClosed; }

    // IMainForm
    quint32 GameID() const override { return fGameID; }
    bool IsGamePlay() const override { return FBilStartIgra; }
    bool GameIsGoing() const override { return fGameIsGoing; }
    bool ActiveTimerGame() const override { return false; }
    int CurrentTimerGameSecond() const override { return fCurrentTimerGameSecond; }
    bool HasPlayerInGame(int APlayerID) override;
    void ChangePlayerTeamFromPult(int TeamIn, int PlayerID) override;
    void CheatingPlayer(int PlayerID) override;
    void ZombiKillPlayer(int AUmerID, int AKillerID) override;
    void BombExplodeByWiFi(const IDeviceApi &AClient) override;
    IEventLog *TLXGameEventListBox() override;
    IEventLog *TLXSystemEventListBox() override;
    TTLXCurrStatisticBox *CurrGameStatisticBox() override { return FCurrGameStatisticBox.get(); }
    TTLXAllStatisticBox *AllGameStatisticBox() override { return FAllGameStatisticBox.get(); }
    void SendTVOutChangePlayerState_Respawn(int APlayerID) override;
    void SendTVOutChatEvent_PlayerShotPlayer(const QString &NamePlayerHit, const QString &NamePlayerTake,
                                             TTvOutEnumCommandType CommandTypePlayerHit,
                                             TTvOutEnumCommandType CommandTypePlayerTake) override;
    void SendTVOutChatEvent_PlayerKillPlayer(const QString &NamePlayerKill, const QString &NamePlayerDeath,
                                             TTvOutEnumCommandType CommandTypePlayerKill,
                                             TTvOutEnumCommandType CommandTypePlayerDeath) override;
    void SendTVOutChatEvent_TakeRadiation(const QString &NamePlayerTakeRadiation,
                                          TTvOutEnumCommandType CommandTypePlayerTakeRadiation) override;
    void SendTVOutChatEvent_KillRadiation(const QString &NamePlayerKillRadiation,
                                          TTvOutEnumCommandType CommandTypePlayerKillRadiation) override;
    void SendTVOutChatEvent_ShotInBase(const QString &NamePlayerShotInBase,
                                       TTvOutEnumCommandType CommandTypePlayerShotInBase, int Base_Color) override;
    void SendTVOutDopStatistic(TTvOutEnumDopType ADopType, int AID, int ARedValue, int ABlueValue,
                               int AYellowValue, int AGreenValue) override;
    void SendTVOutDopCaptureColorTeam(TTvOutEnumDopType ADopType, int AID, int AColorTeam) override;
    void SendTVOutDopState(TTvOutEnumDopType ADopType, int AID, bool State) override;
    void SendTVOutDopWinnerTeam(TTvOutEnumDopType ADopType, int AID, int AColorTeam) override;

    // The controls the event lists live on, and the lists themselves.
    QWidget *Panel81 = nullptr;
    QWidget *pnlSystemEvents = nullptr;
    TTLXGameEventListBox *GameEventList() const { return FTLXGameEventListBox; }
    TTLXSystemEventListBox *SystemEventList() const { return FTLXSystemEventListBox; }

    // The scenario folder and list (made by Initialize).
    TScenariyManager *ScenariyManager() const { return FScenariyManager.get(); }
    // The sound list and what the sound manager's events show: the
    // countdown's time left ("00:00" when none runs), the music track ("-"
    // when none plays) and whether the music controls may be used (not
    // while a sound is listened to). The pages that display them read these.
    QWidget *Panel7 = nullptr;
    TTLXSoundListBox *TLXSoundListBox() const { return FTLXSoundListBox; }
    QString BeforeGamePauseText() const { return FBeforeGamePauseText; }
    QString TrackText() const { return FTrackText; }
    bool MusicControlsEnabled() const { return FMusicControlsEnabled; }
    void SoundStateEvent(TTLXManagerSounds *Sender, TTLXSoundChannelType ASoundChannelType,
                         TTLXSoundStateType ASoundStateType, TTLXSound *ASound);
    void SoundPositionEvent(TTLXManagerSounds *Sender, TTLXSoundChannelType ASoundChannelType,
                            TTLXSoundType ASoundType, int APositionMinute, int APositionSecund);

    // The TV-output server (made by Initialize, not listening until
    // started); TVOUTActive starts it on the profile's port, or stops it.
    TTVOutServer *TVOUTServer() const { return fTVOutServer.get(); }
    void TVOUTActive(bool AValue);

    // Reports: the general report of either store and the personal report
    // of the current game's players. Until the statistics pages come, three
    // buttons beside the panels start them; the personal report prints
    // every player of the store in place order, as the view's selection
    // will.
    QPushButton *btnCurrGameStatistic_Print = nullptr;
    QPushButton *btnAllGameStatistic_Print = nullptr;
    QPushButton *btnPrintIndividualStatistic = nullptr;
    void BtnCurrGameStatistic_PrintClick();
    void BtnAllGameStatistic_PrintClick();
    void PrintIndividualStatisticEvent(TTLXStatisticBox *Sender);
    TManagerIndividualPlayerStatisticReports *ManagerIndividualPlayerStatisticReports() const
    {
        return fManagerIndividualPlayerStatisticReports.get();
    }

    void ApplyAccessMode(TTLXAccessMode AAccessMode);
    void SaveWindowBounds();
    // The bounds the window has when not maximised.
    QRect FormBoundsRect() const { return FFormBoundsRect; }
    void LoadWindowBounds();

    // Escape and the window menu close through the close question too.
    void reject() override;

signals:
    // The operator confirmed closing: the window's run is over.
    void Closed();

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;

private:
    void ApplicationException(const QString &AMessage);
    void BuildLayout();
    // Logs AText as an error and shows it; the caller then ends the start.
    void FatalStartupError(const QString &AText);
    QString AllGameStatisticFileName() const;
    // Step 28: a file that is there but not read whole is renamed to ".bak".
    void LoadAllGameStatistic();
    // The close query's save; a failure is logged and shown.
    bool SaveAllGameStatistic();

    int fCurrentTimerGameSecond = 0;
    int fLastCurrentTimerGameSecond = 0;
    bool FClosed = false;
    bool FShown = false;
    TTLXGameEventListBox *FTLXGameEventListBox = nullptr;
    TTLXSystemEventListBox *FTLXSystemEventListBox = nullptr;
    TTLXSoundListBox *FTLXSoundListBox = nullptr;
    QString FBeforeGamePauseText = QStringLiteral("00:00");
    QString FTrackText = QStringLiteral("-");
    bool FMusicControlsEnabled = true;
    QRect FFormBoundsRect;
    bool FBilStartIgra = false;
    bool fGameIsGoing = false;
    quint32 fGameID = 0;

    QString FCaption;
    TStartDeviceServer FStartDeviceServer;
    quint16 FUdpDataPort = 4050;
    std::unique_ptr<IEventLog> FGameEventLog;
    std::unique_ptr<IEventLog> FSystemEventLog;
    std::unique_ptr<TTVOutServer> fTVOutServer;
    std::unique_ptr<TScenariyManager> FScenariyManager;
    std::unique_ptr<TTLXCurrStatisticBox> FCurrGameStatisticBox;
    std::unique_ptr<TTLXAllStatisticBox> FAllGameStatisticBox;
    // An unreadable all-games file that could not be moved aside.
    bool FKeepAllGameStatisticFile = false;

    // Reports.
    void BuildReportButtons(QWidget *AParent);
    void PrintReportGeneralStatistic(TTLXStatisticBox *AStatisticBox);
    void BeginPrepareReportGeneralEvent(TPrintReportGeneralStatistic *Sender);
    void EndPrepareReportGeneralEvent(TPrepareReportThread *Sender);
    void BeginReportPrepareEvent(TManagerReports *Sender);
    void EndReportPrepareEvent(TManagerReports *Sender);
    void PreparePrintIndividualEvent(TManagerReports *Sender, TReportGeneralDataModule *AModule);
    std::unique_ptr<TManagerIndividualPlayerStatisticReports> fManagerIndividualPlayerStatisticReports;
};

} // namespace tlx
