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

class QAction;
class QCheckBox;
class QColor;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QWidget;

namespace tlx {

class TScenariyManager;
class TManagerTagersClass;
class TSpriteButton;
class TTLXGameEventListBox;
class TTLXSoundListBox;
class TTLXScene;
class TTLXSystemEventListBox;
class TTVOutServer;
class TTLXCurrStatisticBox;
class TTLXAllStatisticBox;
class TTLXStatisticBoxView;
class TTLXStatisticCategories;
class TTLXTagerPanels;
class TTLXFiscalStatisticListBox;
class TFiscalStatisticLog;
class TSpinEdit;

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
    TManagerKTKelmo *ManagerKTKelmo() override;
    TManagerQV *ManagerQV() override;
    TManagerDravik *ManagerDravik() override;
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
    TTLXScene *Scene() override { return FScene.get(); }
    ITagerPanels *TagerPanels() override;

    // The controls the event lists live on, and the lists themselves.
    QWidget *Panel81 = nullptr;
    QWidget *pnlSystemEvents = nullptr;
    TTLXGameEventListBox *GameEventList() const { return FTLXGameEventListBox; }
    TTLXSystemEventListBox *SystemEventList() const { return FTLXSystemEventListBox; }

    // The statistics pages: the panels the views and nomination tiles fill,
    // and the views and tiles (made by Initialize).
    QWidget *pnlCurrGameStatisticBox = nullptr;
    QWidget *pnlCurrGameStatisticCategories = nullptr;
    QWidget *pnlAllGameStatisticBox = nullptr;
    QWidget *pnlAllGameStatisticCategories = nullptr;
    TTLXStatisticBoxView *CurrGameStatisticView() const { return FCurrGameStatisticView; }
    TTLXStatisticBoxView *AllGameStatisticView() const { return FAllGameStatisticView; }
    TTLXStatisticCategories *CurrGameStatisticCategories() const { return FCurrGameStatisticCategories; }
    TTLXStatisticCategories *AllGameStatisticCategories() const { return FAllGameStatisticCategories; }

    // The device tabs on the right and the kit panel grid on tbshtTagers.
    QTabWidget *AdvPageControl1 = nullptr;
    QWidget *tbshtTagers = nullptr;
    TTLXTagerPanels *TagerPanelGrid() const { return FTagerPanels; }
    // The kit panels' context menu (its items come with the kit menu).
    QMenu *GeneralPlayersPopupMenu() const { return FGeneralPlayersPopupMenu.get(); }
    // The kit whose panel was last pressed with a mouse button.
    quint8 Right_mouse_panel_id = 0;
    // The kit panels' handlers: a kit in service may not be dragged; the
    // drag takes its team's colour.
    bool ImageWithDragDrop_AllowedDragDropEvent(QObject *Sender, int APlayerID, QColor &AColorPanel);
    // Records the kit of the pressed panel part; a part of no kit panel
    // raises.
    void ImageWithMouseDownEvent(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                 int Y);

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

    // The scenario editor, modal, optionally opened on the settings of one
    // kit or device (its number in decimal, with its item type; empty for
    // none); the scenario folder is reloaded after it.
    void ShowScenariyEditor(const QString &AParamAdaptorName, TTLXItemType AParamItemType);
    // Opens the scenario editor (until the scenario page is built it sits
    // beside the event lists).
    TSpriteButton *btnScenariySettings = nullptr;

    // The TV-output server (made by Initialize, not listening until
    // started); TVOUTActive starts it on the profile's port, or stops it.
    TTVOutServer *TVOUTServer() const { return fTVOutServer.get(); }
    void TVOUTActive(bool AValue);

    // Settings pages, access rights and fiscal page (begin).
    // The fiscal log the list at step 15 is made over; set by tests before
    // Initialize (default: the user's database).
    void SetFiscalStatisticLog(std::unique_ptr<TFiscalStatisticLog> ALog);
    TTLXFiscalStatisticListBox *TLXFiscalStatisticListBox() const { return FTLXFiscalStatisticListBox; }
    // The fiscal page.
    QWidget *tbsFiscalStatistic = nullptr;
    QLabel *Panel15 = nullptr;
    QWidget *pnlFiscalStatisticWorkspace = nullptr;
    QWidget *pnlFiscalStatisticBox = nullptr;
    TSpriteButton *btnExportFiscalStatistic = nullptr;
    TSpriteButton *btnExportToExcelFiscal = nullptr;
    TSpriteButton *btnDeleteFiscalStatistic = nullptr;
    QMenu *pmenuExportToExelFiscal = nullptr;
    QAction *miExcelFiscal = nullptr;
    // The settings page and its two tabs of this part.
    QWidget *tbsSettings = nullptr;
    QTabWidget *AdvPageControl4 = nullptr;
    QWidget *tbsSettings_OtheSettings = nullptr;
    QWidget *tbsSettings_Access = nullptr;
    TSpinEdit *spCorrectTimeChanegPlayerBlock = nullptr;
    QLineEdit *lblCompanyNameText = nullptr;
    QLineEdit *lblCompanyPhoneText = nullptr;
    QLineEdit *lblCompanySiteText = nullptr;
    QLabel *imgCompanyLogoHeader = nullptr;
    QLabel *imgCompanyLogoBottom = nullptr;
    QLabel *lblTempCompanyLogoHeaderFileName = nullptr;
    QLabel *lblTempCompanyLogoBottomFileName = nullptr;
    TSpriteButton *btnCompanyLogoHeader = nullptr;
    TSpriteButton *btnCompanyLogoBottom = nullptr;
    TSpriteButton *btnSaveProfileSetting = nullptr;
    QCheckBox *cbxAccessActive = nullptr;
    QLineEdit *edtOwnerParol = nullptr;
    QLineEdit *edtSupervisorParol = nullptr;
    QLineEdit *edtOperatorParol = nullptr;
    TSpriteButton *sbtSettingSaveParol = nullptr;
    QLineEdit *edtLoginFiscal = nullptr;
    QLineEdit *edtPasswordFiscal = nullptr;
    TSpriteButton *btnSaveLoginPass_FiscalStat = nullptr;
    // The logo file the operator picks; the default asks with the PNG
    // dialog (dlgProfilePicture). Empty: nothing chosen.
    std::function<QString()> OnChooseProfilePicture;
    // The placeholder of a password field whose level has a password.
    static QString StoredPasswordMask() { return QStringLiteral("********"); }

    void AdvPageControl4Change();
    void BtnCompanyLogoHeaderClick();
    void BtnCompanyLogoBottomClick();
    // False when the profile or a logo could not be saved (shown).
    bool BtnSaveProfileSettingClick();
    void SpCorrectTimeChanegPlayerBlockChange();
    // False when the password file could not be written (shown).
    bool SbtSettingSaveParolClick();
    // False when the fiscal settings could not be written (shown).
    bool btnSaveLoginPass_FiscalStatClick();
    void ApplyFiscalAccess();
    void btnDeleteFiscalStatisticClick();
    void BtnExportToExcelFiscalClick();
    void PmenuExportToExelFiscalPopup();
    void MiExcelFiscalClick();
    // Starts the outside fiscal manager when it is there and executable;
    // false (logged) otherwise.
    bool btnExportFiscalStatisticClick();
    static QString FiscalStatisticManagerFileName();
    // Settings pages, access rights and fiscal page (end).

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
    // Settings pages, access rights and fiscal page (begin).
    void BuildSettingsPages(QTabWidget *APages);
    void FillAccessSettings();
    void LoadProfileSettingsToControls();
    void ShowCompanyLogo(QLabel *AImage, const QString &AFileName, const QString &AResourceName);
    void ChooseCompanyLogo(QLabel *AImage, QLabel *APathLabel);
    // Copies a chosen logo into "Images" as PNG; its file name, or empty
    // with AError.
    QString StoreCompanyLogo(const QString &AChosenFile, QString &AError);
    TTLXFiscalStatisticListBox *FTLXFiscalStatisticListBox = nullptr;
    std::unique_ptr<TFiscalStatisticLog> FFiscalStatisticLog;
    // Settings pages, access rights and fiscal page (end).
    // Logs AText as an error and shows it; the caller then ends the start.
    void FatalStartupError(const QString &AText);
    // Each makes its manager with its adaptors and registers it with the
    // device server; each Free… unregisters it, then frees it.
    void CreateManagerKTKelmo();
    void CreateManagerQV();
    void CreateManagerDravik();
    void FreeManagerKTKelmo();
    void FreeManagerQV();
    void FreeManagerDravik();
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
    std::unique_ptr<TManagerKTKelmo> FManagerKTKelmo;
    std::unique_ptr<TManagerQV> FManagerQV;
    std::unique_ptr<TManagerDravik> FManagerDravik;
    std::unique_ptr<TTLXScene> FScene;
    // Also installed as the program's kit manager while it lives.
    std::unique_ptr<TManagerTagersClass> FManagerTagers;
    std::unique_ptr<TTLXCurrStatisticBox> FCurrGameStatisticBox;
    std::unique_ptr<TTLXAllStatisticBox> FAllGameStatisticBox;
    // An unreadable all-games file that could not be moved aside.
    bool FKeepAllGameStatisticFile = false;
    TTLXStatisticBoxView *FCurrGameStatisticView = nullptr;
    TTLXStatisticBoxView *FAllGameStatisticView = nullptr;
    TTLXStatisticCategories *FCurrGameStatisticCategories = nullptr;
    TTLXStatisticCategories *FAllGameStatisticCategories = nullptr;
    std::unique_ptr<QMenu> FGeneralPlayersPopupMenu;
    TTLXTagerPanels *FTagerPanels = nullptr;
};

} // namespace tlx
