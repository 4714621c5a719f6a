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
#include "ui/main_form_core.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QPushButton;
class QLabel;
class QColor;
class QComboBox;
class QLabel;
class QAction;
class QLineEdit;
class QMenu;
class QTabWidget;
class QStackedWidget;
class QPlainTextEdit;
class QFrame;
class QPushButton;
class QWidget;
class QRadioButton;
class QChartView;
class QBarSeries;

namespace tlx {

class TScenariyManager;
class TManagerTagersClass;
class TSpriteButton;
class TTLXGameEventListBox;
class TTLXSoundListBox;
class TTLXScene;
class TTLXSystemEventListBox;
class TTVOutServer;
class TTLXAdaptorProto;
class TfrmOtherDeviceCustomPanel;
class TTLXCurrStatisticBox;
class TTLXAllStatisticBox;
class TTLXStatisticBoxView;
class TTLXStatisticCategories;
class TTLXTagerPanels;
class TTLXStatisticBox;
class TManagerIndividualPlayerStatisticReports;
class TManagerReports;
class TPrintReportGeneralStatistic;
class TPrepareReportThread;
class TReportGeneralDataModule;
class TMainFormGame;
class TMainFormChangeIdPage;
class TMainFormSoundsPage;
class TTLXTagerParamsListBox;
class TTLXPlayerTableControlManager;
class TTLXFiscalStatisticListBox;
class TFiscalStatisticLog;
class TSpinEdit;
class TSpriteButton;
class TAdaptorCheckBoxControl;
class TComboBox;
class TScenariy;

class TMainForm : public TForm, public IMainForm, private IMainFormView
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
    // The game state is the session core's (12345 and idle before it is made).
    quint32 GameID() const override { return FCore ? FCore->GameID() : TMainFormCore::FirstGameID; }
    bool IsGamePlay() const override { return FCore && FCore->IsGamePlay(); }
    bool GameIsGoing() const override { return FCore && FCore->GameIsGoing(); }
    bool ActiveTimerGame() const override { return FCore && FCore->ActiveTimerGame(); }
    int CurrentTimerGameSecond() const override { return FCore ? FCore->CurrentTimerGameSecond() : 0; }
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
    // The device panels' tabs (each inside a scroll area on AdvPageControl1).
    QWidget *tbshtKTKelmo = nullptr;
    QWidget *tbshtDravik = nullptr;
    QWidget *tbshtQV = nullptr;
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
    // An audio output appeared or the last one went away: the sound page,
    // its button and the countdown choice follow, as at the first showing.
    void AudioOutputChanged(bool AAvailable);

    // The scenario editor, modal, optionally opened on the settings of one
    // kit or device (its number in decimal, with its item type; empty for
    // none); the scenario folder is reloaded after it.
    void ShowScenariyEditor(const QString &AParamAdaptorName, TTLXItemType AParamItemType);
    // Opens the scenario editor on the selected scenario.
    TSpriteButton *btnScenariySettings = nullptr;

    // The TV-output server (made by Initialize, not listening until
    // started); TVOUTActive starts it on the profile's port, or stops it.
    TTVOutServer *TVOUTServer() const { return fTVOutServer.get(); }
    // The TV-output panel of the settings page.
    QLineEdit *EdtTVOutServerHost = nullptr;
    QSpinBox *EdtTVOutServerPort = nullptr;
    QLabel *LblTVOutLocalIP = nullptr;
    QLabel *LblTVOutPort = nullptr;
    QPushButton *BtnTVOutConnect = nullptr;
    QPushButton *BtnTVOutDisconnect = nullptr;
    QPushButton *BtnTVOutTester = nullptr;
    QCheckBox *CbxTVOUTAutoConnect = nullptr;
    QCheckBox *CbxTVOutShowTimer = nullptr;
    QSpinBox *SpCorrectTimeChanegPlayerBlock = nullptr;
    QLabel *lblActiveClient = nullptr;
    void ActTVOutConnectExecute();
    void ActTVOutDisconnectExecute();
    // The connect and disconnect actions' update rules.
    void ActTVOutUpdate();
    // The first IPv4 address of an interface that is up, not loopback.
    static QString GetLocalIPAddress();
    void TVOUTActive(bool AValue);
    // Hides BtnTVOutTester and lblActiveClient.
    void PrepareDebugMode();

    // Reports: the general report of either store and the personal report
    // of the players selected in a store's view.
    void BtnCurrGameStatistic_PrintClick();
    void BtnAllGameStatistic_PrintClick();
    void PrintIndividualStatisticEvent(TTLXStatisticBox *Sender);
    TManagerIndividualPlayerStatisticReports *ManagerIndividualPlayerStatisticReports() const
    {
        return fManagerIndividualPlayerStatisticReports.get();
    }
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
    QAction *miOpenOfficeFiscal = nullptr;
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
    void MiOpenOfficeFiscalClick();
    // Starts the outside fiscal manager when it is there and executable;
    // false (logged) otherwise.
    bool btnExportFiscalStatisticClick();
    static QString FiscalStatisticManagerFileName();
    // Settings pages, access rights and fiscal page (end).

    // Statistics pages (begin).
    QTabWidget *pgctrlAllStatistic = nullptr;
    QTabWidget *pgctrlCurrGameStatistic = nullptr;
    QTabWidget *pgctrlAllGameStatistic = nullptr;
    QWidget *tbsCurrGameStatistic = nullptr;
    QWidget *tbsAllGameStatistic = nullptr;
    QWidget *AdvCurrTabStatisticPlayers = nullptr;
    QWidget *AdvAllTabStatisticPlayers = nullptr;
    QWidget *AdvTabCurrStatisticAll = nullptr;
    QWidget *AdvTabAllStatisticAll = nullptr;
    QWidget *Panel50 = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *Panel4 = nullptr;
    QChartView *charCurrGameStatistic = nullptr;
    QChartView *charAllGameStatistic = nullptr;
    // The charts' one series each.
    QBarSeries *CurrGameStatisticSeries() const;
    QBarSeries *AllGameStatisticSeries() const;
    TSpriteButton *btnCurrGameStatistic_Print = nullptr;
    TSpriteButton *btnCurrGameStatistic_Save = nullptr;
    TSpriteButton *btnCurrGameStatistic_Open = nullptr;
    TSpriteButton *btnCurrGameStatistic_Excel = nullptr;
    TSpriteButton *btnAllGameStatistic_Print = nullptr;
    TSpriteButton *btnAllGameStatistic_Save = nullptr;
    TSpriteButton *btnAllGameStatistic_Open = nullptr;
    TSpriteButton *btnAllGameStatistic_Excel = nullptr;
    TSpriteButton *btnStatisticAllDelete = nullptr;
    QMenu *pmenuExportToExcel = nullptr;
    QAction *mitmExcel = nullptr;
    QAction *mitmOpenOffice = nullptr;
    QMenu *pmenuExportToExcelAllStat = nullptr;
    QAction *miExportAllStatToExcel = nullptr;
    QAction *miExportAllStatToOpenOffice = nullptr;
    QRadioButton *rbSportType = nullptr;
    QRadioButton *rbValueType = nullptr;
    QLabel *lblSportType = nullptr;
    QLabel *lblrbValueType = nullptr;
    QLabel *lblDescriptionRankAppropriation = nullptr;
    QLabel *lblDescriptionRankAppropriationAllStatistic = nullptr;
    // Hidden: fills the current game's store with sample values.
    QPushButton *Button1 = nullptr;
    // Redraws (or, with AReset, resets with the store's values) the team
    // headers of the rosters (none: left out), the chart series and the
    // nomination tiles of one store.
    void RefreshItogovajaStatistik(TTLXStatisticBox *AStatisticBox, TTLXStatisticCategories *AStatisticCategories,
                                   bool AReset, TTLXPlayerTableControlManager *ARosters, QBarSeries *ASeries);
    void RefreshCurrGameStatistik(bool AReset) override;
    void RefreshAllGameStatistik(bool AReset) override;
    // The file commands; each refusal is shown before any dialog opens.
    void BtnCurrGameStatistic_SaveClick();
    void BtnAllGameStatistic_SaveClick();
    void BtnCurrGameStatistic_OpenClick();
    void BtnAllGameStatistic_OpenClick();
    void BtnCurrGameStatistic_ExcelClick();
    void BtnAllGameStatistic_ExcelClick();
    void PmenuExportToExcelPopup();
    void PmenuExportToExcelAllStatPopup();
    void MitmExcelClick();
    void MitmOpenOfficeClick();
    void MiExportAllStatToExcelClick();
    void MiExportAllStatToOpenOfficeClick();
    void BtnStatisticAllDeleteClick();
    void rbSportTypeClick();
    void rbValueTypeClick();
    void Button1Click();
    // The statistics file to save (ASave) or open; the default asks with
    // the SaveSTS or OpenSTS dialog. Empty: cancelled.
    std::function<QString(bool ASave, const QString &AFilter, const QString &ADefaultExt)> OnChooseStatisticFile;
    // Statistics pages (end).

    void ApplyAccessMode(TTLXAccessMode AAccessMode);
    void SaveWindowBounds();
    // The bounds the window has when not maximised.
    QRect FormBoundsRect() const { return FFormBoundsRect; }
    void LoadWindowBounds();

    // The game session: its core, the periods of its timers (set before
    // Initialize; production runs real seconds), the start dispatch (none
    // yet: only the kits' online check) and the fiscal log (none yet).
    TMainFormCore *Core() const { return FCore.get(); }
    void SetTimerSource(std::unique_ptr<ITimerSource> ASource) { FTimerSource = std::move(ASource); }
    void SetStartDispatch(IStartDispatch *ADispatch) { FStartDispatch = ADispatch; }
    void SetFiscalStatistic(IFiscalStatistic *AFiscal) { FFiscal = AFiscal; }
    // The rosters on the scenario page and the games page's controls.
    TTLXPlayerTableControlManager *PlayerTableControlManager() const { return FPlayerTableControlManager; }
    QWidget *pnlWorkspaceTable = nullptr;
    // The page buttons and the work pages: exactly one button is disabled,
    // the one of the page shown (the sounds button also without sound).
    QWidget *pnlLeftPanel = nullptr;
    TSpriteButton *btnLeftPanel_ScenariyGames = nullptr;
    TSpriteButton *btnLeftPanel_Games = nullptr;
    TSpriteButton *btnLeftPanel_Statistic = nullptr;
    TSpriteButton *btnLeftPanel_Sounds = nullptr;
    TSpriteButton *btnLeftPanel_FiscalStatistic = nullptr;
    TSpriteButton *btnLeftPanel_Settings = nullptr;
    TSpriteButton *btnLeftPanel_ParamsComplect = nullptr;
    QStackedWidget *pgcGeneralCenterControl = nullptr;
    QWidget *tbsScenariyGames = nullptr;
    QWidget *tbsGames = nullptr;
    QWidget *tbsStatistic = nullptr;
    QWidget *tbsSounds = nullptr;
    QWidget *tbsParamsComplect = nullptr;
    QWidget *Panel9 = nullptr;
    void ShowWorkspacePage(QWidget *APage);
    // Shows the games page with the scenario line above its controls.
    void BtnLeftPanel_GamesClick();
    // "Сценарий: Attack ( 15 мин )" of the selected scenario.
    QString ScenariyLine() const;
    QLabel *Label170 = nullptr;
    // The scenario page.
    QLabel *lblScenariySelectListCaption = nullptr;
    QLabel *lblScenariyNameCaption = nullptr;
    QPlainTextEdit *edtScenariyDesc = nullptr;
    QFrame *FrameTV_out_Button = nullptr;
    TSpriteButton *btnCameraChange = nullptr;
    TAdaptorCheckBoxControl *cbxShowLastGameStat = nullptr;
    // Switches the TV output between tiles and table and tells every client.
    void BtnCameraChangeClick();
    void CbxShowLastGameStatClick();
    // The scenario choice, the editor and both roster buttons only while
    // no game is in play.
    void ActScenariyEditorUpdate();
    // Rebuilds the kit menu from the state of kit Right_mouse_panel_id.
    void GeneralPlayersPopupMenuPopup();
    // Writes the active language into the window (when first shown and
    // after a language button).
    void TranslateLang();
    // The six language buttons: 1 Russian, 2 English, 3 Spanish, 4 French,
    // 5 German, 6 Italian. Nothing happens for the language already active.
    void LanguageButtonClick(int ALangID);
    QWidget *Panel82 = nullptr;
    // The change-ID tab with the device service commands.
    TMainFormChangeIdPage *fChangeIdPage = nullptr;
    // The sounds page's player, volumes and options on Panel9.
    TMainFormSoundsPage *fSoundsPage = nullptr;
    // The tagger parameter table, filling tbsParamsComplect (never reached:
    // its page button stays hidden).
    TTLXTagerParamsListBox *TLXTagerParamsListBox() const { return FTLXTagerParamsListBox; }
    QLabel *lblTimerGame = nullptr;
    QLabel *LblBeforeGamePauseText = nullptr;
    QLabel *LblTrack = nullptr;
    QLabel *lblScenariyNameText = nullptr;
    QComboBox *CmbBeforeGamePauseMode = nullptr;
    TComboBox *cmbScenariyList = nullptr;
    QCheckBox *CbxAllStatisticCollection = nullptr;
    TSpriteButton *BtnStartGameWithSetting = nullptr;
    TSpriteButton *BtnStartGameNoSetting = nullptr;
    TSpriteButton *SpriteButton9 = nullptr;
    TSpriteButton *SpriteButton10 = nullptr;
    TSpriteButton *BtnAdd_TimeGame = nullptr;
    TSpriteButton *BtnTake_TimeGame = nullptr;
    TSpriteButton *BtnScenariyClearPlayers = nullptr;
    TSpriteButton *BtnScenariyRefreshPlayers = nullptr;
    TSpriteButton *BtnRenamePlayers = nullptr;
    // The kit menu's team items and its remove item act on the kit whose
    // panel was pressed last.
    void PopupInCommandClick(TTLXCommandType ACommand);
    void PopupDeliteFromGameClick();
    // The end of the desktop session (SIGTERM, SIGHUP): the close path
    // without its question.
    void EndSessionClose();
    // Makes SIGTERM and SIGHUP reach EndSessionClose of the window that
    // lives, through a pipe read on the GUI thread.
    static void InstallSessionEndSignals();

    // Escape and the window menu close through the close question too.
    void reject() override;

signals:
    // The operator confirmed closing: the window's run is over.
    void Closed();

protected:
    void resizeEvent(QResizeEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;

private:
    void ApplicationException(const QString &AMessage);
    void BuildLayout();
    void BuildSessionPages(QStackedWidget *APages, QWidget *AGamesPage);
    void BuildLeftPanel();
    void BuildLanguageButtons(QWidget *ATab);
    void ShowScenariyDescription(const TScenariy &AScenariy) override;
    void BuildTVOutPanel(QWidget *ATab);
    void CreateSession();
    // IMainFormView
    void ShowTimerGame(const QString &AText) override;
    void ShowBeforeGamePause(const QString &AText) override;
    void ShowTrack(const QString &AText) override;
    void SetMusicControlsEnabled(bool AValue) override;
    void SetSoundListEnabled(bool AValue) override;
    TTLXBeforeGamePause SelectedBeforeGamePause() const override;
    bool AllStatisticCollection() const override;
    void ShowWarning(const QString &AText) override;
    bool Confirm(const QString &AText) override;
    void ShowScenariyName(const QString &AText) override;
    void ShowScenariyList(const QStringList &ANames, int AIndex) override;
    // Settings pages, access rights and fiscal page (begin).
    void BuildSettingsPages();
    void TranslateSettingsPages();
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
    void InvalidateCurrGameStatistic() override;
    void ShowGamesPage() override;
    // Logs AText as an error and shows it; the caller then ends the start.
    void FatalStartupError(const QString &AText);
    // Each makes its manager with its adaptors and registers it with the
    // device server; each Free… unregisters it, then frees it.
    void CreateManagerKTKelmo();
    void CreateManagerQV();
    void CreateManagerDravik();
    // The add event of every kind: the panel on its tab, with the adaptor.
    void AddDeviceAdaptorPanel(TTLXAdaptorProto *AAdaptor, TfrmOtherDeviceCustomPanel *APanel, QWidget *ATab);
    // The connect event of every kind.
    void DeviceConnectEvent(const std::function<void()> &AStartInGame);
    void StackDevicePanels();
    void AdvPageControl1Change();
    template <class F>
    void SendToAllTVOut(F ASend);
    void FreeManagerKTKelmo();
    void FreeManagerQV();
    void FreeManagerDravik();
    QString AllGameStatisticFileName() const;
    // Step 28: a file that is there but not read whole is renamed to ".bak".
    void LoadAllGameStatistic();
    // The close query's save; a failure is logged and shown.
    bool SaveAllGameStatistic();

    bool FClosed = false;
    bool FShown = false;
    TTLXGameEventListBox *FTLXGameEventListBox = nullptr;
    TTLXSystemEventListBox *FTLXSystemEventListBox = nullptr;
    TTLXSoundListBox *FTLXSoundListBox = nullptr;
    TTLXTagerParamsListBox *FTLXTagerParamsListBox = nullptr;
    QString FBeforeGamePauseText = QStringLiteral("00:00");
    QString FTrackText = QStringLiteral("-");
    bool FMusicControlsEnabled = true;
    QRect FFormBoundsRect;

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

    // Statistics pages (begin).
    void BuildStatisticPages();
    void InitStatisticPages();
    void TranslateStatisticPages();
    void TranslateStatisticCategories(TTLXStatisticCategories *ACategories);
    void ShowRankDescription();
    bool AnyKitStartedInGame() const;
    QString ChooseStatisticFile(bool ASave, const QString &AFilter, const QString &ADefaultExt);
    bool SaveStatisticFile(TTLXStatisticBox *ABox, const QString &AFilter, const QString &ADefaultExt);
    bool OpenStatisticFile(TTLXStatisticBox *ABox, const QString &AFilter, const QString &ADefaultExt);
    QString StatisticExportSheetName(QWidget *APlayersTab) const;
    // Statistics pages (end).

    // Reports.
    void PrintReportGeneralStatistic(TTLXStatisticBox *AStatisticBox);
    void BeginPrepareReportGeneralEvent(TPrintReportGeneralStatistic *Sender);
    void EndPrepareReportGeneralEvent(TPrepareReportThread *Sender);
    void BeginReportPrepareEvent(TManagerReports *Sender);
    void EndReportPrepareEvent(TManagerReports *Sender);
    void PreparePrintIndividualEvent(TManagerReports *Sender, TReportGeneralDataModule *AModule);
    std::unique_ptr<TManagerIndividualPlayerStatisticReports> fManagerIndividualPlayerStatisticReports;
    std::unique_ptr<ITimerSource> FTimerSource;
    IStartDispatch *FStartDispatch = nullptr;
    std::unique_ptr<IStartDispatch> FOwnStartDispatch;
    IFiscalStatistic *FFiscal = nullptr;
    std::unique_ptr<IFiscalStatistic> FOwnFiscal;
    std::unique_ptr<TMainFormGame> FGame;
    std::unique_ptr<TMainFormCore> FCore;
    TTLXPlayerTableControlManager *FPlayerTableControlManager = nullptr;
    bool FFillingScenariyList = false;
};

} // namespace tlx
