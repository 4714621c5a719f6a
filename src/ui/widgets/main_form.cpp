#include "ui/widgets/main_form.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/version_info.h"
#include "foundation/widgets/application.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/frm_please_wait.h"
#include "foundation/widgets/game_events_controls.h"
#include "foundation/widgets/sound_tree_control.h"
#include "game/control_statistic_box.h"
#include "game/scenariy_manager.h"
#include "protocol/tvout_manager.h"
#include "reports/report_general_statistic.h"
#include "reports/report_individual_statistic_data_module.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tlx {

namespace {

// The window's lists as the game code sees them.
class TEventListLog : public IEventLog
{
public:
    explicit TEventListLog(TTLXGameEventListBox *AList) : FList(AList) {}
    void AddEvent(const QString &AText) override
    {
        if (FList)
            FList->AddEvent(AText);
    }

private:
    TTLXGameEventListBox *FList;
};

QString systemErrorText(int AErrno) { return QString::fromLocal8Bit(std::strerror(AErrno)); }

QWidget *namedPanel(const QString &AName, QWidget *AParent)
{
    auto *box = new QFrame(AParent);
    box->setFrameShape(QFrame::StyledPanel);
    box->setObjectName(AName + QStringLiteral("Box"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *panel = new QWidget(box);
    panel->setObjectName(AName);
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    return panel;
}

} // namespace

TMainForm::TMainForm(QWidget *AParent)
    : TForm(AParent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // FormCreate: every exception that reaches the event loop opens the
    // exception report.
    if (auto *app = dynamic_cast<TApplication *>(QCoreApplication::instance()))
        app->SetOnException([this](const QString &AMessage, const QStringList &) { ApplicationException(AMessage); });
    BuildLayout();
    resize(1024, 700);
}

void TMainForm::BuildLayout()
{
    // The window's pages come with the parts that fill them; until then the
    // two event lists sit side by side.
    auto *central = this;
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, QColor(51, 49, 50));
    pal.setColor(QPalette::WindowText, QColor(211, 211, 211));
    central->setPalette(pal);
    central->setAutoFillBackground(true);
    auto *splitter = new QSplitter(Qt::Horizontal, central);
    Panel81 = namedPanel(QStringLiteral("Panel81"), splitter);
    pnlSystemEvents = namedPanel(QStringLiteral("pnlSystemEvents"), splitter);
    // The sounds page is not built yet: its list sits beside the others.
    Panel7 = namedPanel(QStringLiteral("Panel7"), splitter);
    splitter->addWidget(Panel81->parentWidget());
    splitter->addWidget(pnlSystemEvents->parentWidget());
    splitter->addWidget(Panel7->parentWidget());
    auto *layout = new QVBoxLayout(central);
    BuildReportButtons(central);
    layout->addWidget(splitter, 1);
}

// Reports: until the statistics pages hold their print buttons, a row of
// buttons above the panels starts the reports.
void TMainForm::BuildReportButtons(QWidget *AParent)
{
    auto *row = new QWidget(AParent);
    row->setObjectName(QStringLiteral("pnlReportButtons"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(4, 4, 4, 0);
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    auto button = [&](const QString &AName, const QString &AText, auto AClick) {
        auto *b = new QPushButton(AText, row);
        b->setObjectName(AName);
        connect(b, &QPushButton::clicked, this, AClick);
        rowLayout->addWidget(b);
        return b;
    };
    btnCurrGameStatistic_Print = button(QStringLiteral("btnCurrGameStatistic_Print"),
                                        lang->Config_tbsCurrGameStatistic,
                                        [this] { BtnCurrGameStatistic_PrintClick(); });
    btnAllGameStatistic_Print = button(QStringLiteral("btnAllGameStatistic_Print"), lang->Config_tbsAllGameStatistic,
                                       [this] { BtnAllGameStatistic_PrintClick(); });
    btnPrintIndividualStatistic =
        button(QStringLiteral("btnPrintIndividualStatistic"), lang->IndividReports_PopeUpMenu_PrintIndividualStatistic,
               [this] { PrintIndividualStatisticEvent(FCurrGameStatisticBox.get()); });
    rowLayout->addStretch(1);
    static_cast<QVBoxLayout *>(AParent->layout())->addWidget(row);
}

TMainForm::~TMainForm()
{
    // FormDestroy. Objects of the parts not built yet (rosters, scene,
    // statistics views and tiles, sound list, fiscal log list, tagger
    // parameter list, device managers, pop-up menu, kit manager) are freed
    // here, in that order, by their parts, before the scenario manager.

    // 2. The reports end before anything they read goes: the personal
    // report's runner drops a pass under way, the general report's
    // preparation is interrupted and joined.
    if (fManagerIndividualPlayerStatisticReports)
        fManagerIndividualPlayerStatisticReports->Finish();
    FreePrintReportGeneralStatistic();

    if (auto *app = dynamic_cast<TApplication *>(QCoreApplication::instance()))
        app->SetOnException(nullptr);
    // The access manager outlives the window: a later change of level must
    // not reach a destroyed window.
    GetAccessManager()->SetOnChangeAccessMode(nullptr);
    if (MainForm() == this)
        SetMainForm(nullptr);
    // The sound manager outlives the window.
    if (FTLXSoundListBox) {
        GetManagerSounds()->OnSoundState = nullptr;
        GetManagerSounds()->OnSoundPosition = nullptr;
    }

    fTVOutServer.reset();
    fManagerIndividualPlayerStatisticReports.reset();
    // Each store finishes its calculation thread before its values go.
    FCurrGameStatisticBox.reset();
    FAllGameStatisticBox.reset();

    FGameEventLog.reset();
    FSystemEventLog.reset();
    delete FTLXGameEventListBox;
    FTLXGameEventListBox = nullptr;
    delete FTLXSoundListBox;
    FTLXSoundListBox = nullptr;
    delete FTLXSystemEventListBox;
    FTLXSystemEventListBox = nullptr;

    // 7. The scenario manager.
    FScenariyManager.reset();

    // The settings: "config.ini", then the profile.
    if (!GetAppSettingManager()->SaveSetting())
        GetLogFile()->WriteError(QStringLiteral("Save config: ") + GetAppSettingManager()->ErrorString());
    if (!GetProfileSettingManager()->SaveSetting())
        GetLogFile()->WriteError(QStringLiteral("Save profile: ") + GetProfileSettingManager()->ErrorString());

    // The temporary folder goes when it is empty.
    const QByteArray temp = QFile::encodeName(TempDir());
    if (::rmdir(temp.constData()) != 0) {
        const int err = errno;
        GetLogFile()->WriteError(QStringLiteral("RmDir: \"") + GetExeDir() + QStringLiteral("Temp\" Error:")
                                 + systemErrorText(err));
    }
    GetLogFile()->Trace(QStringLiteral("Stop ") + FCaption);
}

QString TMainForm::TempDir() const { return GetExeDir() + QStringLiteral("Temp"); }

void TMainForm::SetDeviceServerStart(TStartDeviceServer AStart, quint16 AUdpDataPort)
{
    FStartDeviceServer = std::move(AStart);
    FUdpDataPort = AUdpDataPort;
}

void TMainForm::FatalStartupError(const QString &AText)
{
    GetLogFile()->WriteError(AText);
    ShowMessageDialog(AText, mtError, mbOK);
}

bool TMainForm::Initialize()
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();

    // 1. The temporary folder.
    const QByteArray temp = QFile::encodeName(TempDir());
    struct stat st {};
    if (::stat(temp.constData(), &st) != 0 && ::mkdir(temp.constData(), 0777) != 0) {
        const int err = errno;
        FatalStartupError(QStringLiteral("MkDir: \"") + GetExeDir() + QStringLiteral("Temp\" Error:")
                          + systemErrorText(err));
        return false;
    }

    // 2. The caption, also the exception report's program caption.
    FCaption = QStringLiteral("Tulex v ") + GetProgramVersionText() + QStringLiteral(" mode: ")
               + (GetAppSettingManager()->AppType() == AptTulex ? QStringLiteral("\"Indoor\"")
                                                                : QStringLiteral("\"Outdoor\""));
    setWindowTitle(FCaption);
    GetLogFile()->Trace(QStringLiteral("Start ") + FCaption);
    SetExceptionProgramCaption(FCaption);

    // 3. The scenario manager.
    FScenariyManager = std::make_unique<TScenariyManager>();

    // 4.-5. The statistics stores of the current game and of all games; their
    // views and nomination tiles join them.
    FCurrGameStatisticBox = std::make_unique<TTLXCurrStatisticBox>();
    FAllGameStatisticBox = std::make_unique<TTLXAllStatisticBox>();

    // 6.-10. Statistics timers off, the kit panels' pop-up menu, the kit
    // panel grid, the scene, the control-point, game-station and
    // multi-function device managers: created here, in this order, by their
    // parts.

    // 11. The game-event list.
    FTLXGameEventListBox = TCustomControlTable::Create<TTLXGameEventListBox>(Panel81);
    Panel81->layout()->addWidget(FTLXGameEventListBox);
    FTLXGameEventListBox->SetMaxEventCount(1000);
    FGameEventLog = std::make_unique<TEventListLog>(FTLXGameEventListBox);

    // 12. The sound list, from the catalogue.
    FTLXSoundListBox = TCustomControlTable::Create<TTLXSoundListBox>(Panel7);
    Panel7->layout()->addWidget(FTLXSoundListBox);
    FTLXSoundListBox->TranslateLang();
    FTLXSoundListBox->UpdateSoundTree();

    // 13. The sound manager's events.
    GetManagerSounds()->OnSoundState = [this](TTLXManagerSounds *ASender, TTLXSoundChannelType AChannel,
                                              TTLXSoundStateType AState, TTLXSound *ASound) {
        SoundStateEvent(ASender, AChannel, AState, ASound);
    };
    GetManagerSounds()->OnSoundPosition = [this](TTLXManagerSounds *ASender, TTLXSoundChannelType AChannel,
                                                 TTLXSoundType AType, int AMinute, int ASecond) {
        SoundPositionEvent(ASender, AChannel, AType, AMinute, ASecond);
    };

    // 14. The system-event list.
    FTLXSystemEventListBox = TCustomControlTable::Create<TTLXSystemEventListBox>(pnlSystemEvents);
    pnlSystemEvents->layout()->addWidget(FTLXSystemEventListBox);
    FTLXSystemEventListBox->SetMaxEventCount(1000);
    FSystemEventLog = std::make_unique<TEventListLog>(FTLXSystemEventListBox);

    // 15.-16. Fiscal log list, tagger parameter list.

    // 17. The TV-output server, not yet listening.
    fTVOutServer = std::make_unique<TTVOutServer>();

    // 18.-20. Access settings tab, chart titles, debug controls.

    // 21. The game state.
    FBilStartIgra = false;
    fGameIsGoing = false;
    fGameID = 12345;

    // 22.-23. Kit number lists; the window bounds and settings controls.
    LoadWindowBounds();

    // 24.
    FTLXSystemEventListBox->AddEvent(lang->Config_T1stpro);
    FTLXSystemEventListBox->AddEvent(lang->Config_T1stsrv);

    // 25.-26. Start pages, rosters.

    // 27. The scenario folder; its list handler comes with the scenario page.
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        FScenariyManager->LoadScenariyDirectory();
    }

    // 28. The all-games statistics, read with the calculation paused.
    FAllGameStatisticBox->StopCalcStatistic();
    LoadAllGameStatistic();
    FAllGameStatisticBox->StartCalcStatistic();

    // 29.-30. Statistics timers on, tagger parameter rows.

    // 31. Access rights follow the access manager.
    GetAccessManager()->SetOnChangeAccessMode(
        [this](TTLXAccessManager *, TTLXAccessMode AAccessMode) { ApplyAccessMode(AAccessMode); });

    // 32.-33. TV-output view; the kit manager (created last but one).

    SetMainForm(this);

    // 34. Devices reach the program only from here on.
    try {
        if (FStartDeviceServer)
            FStartDeviceServer();
    } catch (...) {
        FatalStartupError(QStringLiteral("Error active Server Proto (Port: ") + QString::number(FUdpDataPort)
                          + u')');
        return false;
    }
    return true;
}

QString TMainForm::AllGameStatisticFileName() const { return GetExeDir() + AllStatisticFileName; }

void TMainForm::LoadAllGameStatistic()
{
    const QString path = AllGameStatisticFileName();
    const TStatisticLoadResult result = FAllGameStatisticBox->LoadFromFile(path);
    if (result != TStatisticLoadResult::WrongMark && result != TStatisticLoadResult::Damaged)
        return;
    // What could not be read is kept for the operator, not overwritten by
    // the save at shut-down.
    const QString backup = path + QStringLiteral(".bak");
    QFile::remove(backup);
    if (QFile::rename(path, backup))
        GetLogFile()->WriteWarning(QStringLiteral("Unreadable statistic \"") + path + QStringLiteral("\" kept as \"")
                                   + backup + u'"');
    else {
        // Then it stays where it is, and the close does not replace it.
        FKeepAllGameStatisticFile = true;
        GetLogFile()->WriteError(QStringLiteral("Unreadable statistic \"") + path
                                 + QStringLiteral("\" could not be kept as \"") + backup + u'"');
    }
}

bool TMainForm::SaveAllGameStatistic()
{
    if (!FAllGameStatisticBox || FKeepAllGameStatisticFile)
        return true;
    QString error;
    if (FAllGameStatisticBox->AllStatisticSaveToFile(&error))
        return true;
    const QString text =
        QStringLiteral("Error save statistic \"") + AllGameStatisticFileName() + QStringLiteral("\": ") + error;
    GetLogFile()->WriteError(text);
    ShowMessageDialog(text, mtError, mbOK);
    return false;
}

void TMainForm::reject() { close(); }

void TMainForm::showEvent(QShowEvent *AEvent)
{
    TForm::showEvent(AEvent);
    if (FClosed || FShown)
        return;
    FShown = true;
    // Panel stacking, language, mode-dependent controls and statistics pages
    // join with their parts.
    // 7. Sounds only with a working audio output (the countdown choice and
    // the sounds page button follow it when they are built).
    TTLXManagerSounds *sounds = GetManagerSounds();
    Panel7->parentWidget()->setEnabled(sounds->BassInit());
    // 8.
    ApplyAccessMode(GetAccessManager()->CurrentAccessMode());
    // 9. Background music.
    if (GetProfileSettingManager()->SoundAutoPlay())
        sounds->StartFonSound(scFonSound);
    // 10.
    if (GetProfileSettingManager()->tvout_auto_connect())
        TVOUTActive(true);
}

void TMainForm::TVOUTActive(bool AValue)
{
    if (!fTVOutServer)
        return;
    if (AValue) {
        const int port = GetProfileSettingManager()->tvout_server_port();
        // A hand-edited profile may hold any number; cut to 16 bits it would
        // be another port, and the TV output would wait on the wrong one.
        if (port < 1 || port > 65535) {
            GetLogFile()->WriteError(QStringLiteral("TV output: server_port %1 is not a port (1..65535)").arg(port));
            return;
        }
        fTVOutServer->SetServerPort(port);
        fTVOutServer->Start();
    } else {
        fTVOutServer->Stop();
    }
}

void TMainForm::closeEvent(QCloseEvent *AEvent)
{
    if (ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Message_CloseProgram, mtConfirmation, mbYes | mbNo)
        != mrYes) {
        AEvent->ignore();
        return;
    }
    FClosed = true;
    // The game and statistics timers stop here by their parts; a running
    // game is not ended.
    SaveWindowBounds();
    SaveAllGameStatistic();
    AEvent->accept();
    emit Closed();
}

void TMainForm::changeEvent(QEvent *AEvent)
{
    // Before a maximise the normal bounds are remembered.
    if (AEvent->type() == QEvent::WindowStateChange && !isMaximized())
        FFormBoundsRect = geometry();
    TForm::changeEvent(AEvent);
}

void TMainForm::SaveWindowBounds()
{
    TProfileSettingManager *profile = GetProfileSettingManager();
    profile->SetWindowMaximized(isMaximized());
    QRect bounds = geometry();
    if (isMaximized())
        bounds = normalGeometry().isValid() ? normalGeometry() : FFormBoundsRect;
    profile->SetAppBounds(TRect::FromQRect(bounds));
}

void TMainForm::LoadWindowBounds()
{
    TProfileSettingManager *profile = GetProfileSettingManager();
    setWindowState(Qt::WindowNoState);
    TRect r = profile->AppBounds();
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    const QRect current = geometry();
    // A monitor that is gone must not take the window with it.
    if (r.Left < 0 || r.Left > screen.width())
        r.Left = 0;
    if (r.Top < 0 || r.Top > screen.height())
        r.Top = 0;
    if (r.Right == 0)
        r.Right = r.Left + current.width();
    if (r.Bottom == 0)
        r.Bottom = r.Top + current.height();
    if (r.Right > r.Left && r.Bottom > r.Top) {
        FFormBoundsRect = r.ToQRect();
        setGeometry(FFormBoundsRect);
    }
    if (profile->WindowMaximized())
        setWindowState(Qt::WindowMaximized);
}

// ---- Reports ------------------------------------------------------------------

void TMainForm::BtnCurrGameStatistic_PrintClick() { PrintReportGeneralStatistic(FCurrGameStatisticBox.get()); }

void TMainForm::BtnAllGameStatistic_PrintClick() { PrintReportGeneralStatistic(FAllGameStatisticBox.get()); }

void TMainForm::PrintReportGeneralStatistic(TTLXStatisticBox *AStatisticBox)
{
    if (IsGamePlay()) {
        ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Config_F1noopsts, mtWarning, mbOK);
        return;
    }
    TPrintReportGeneralStatistic *report = GetPrintReportGeneralStatistic();
    report->OnBeginPrepareReport = [this](TPrintReportGeneralStatistic *ASender) {
        BeginPrepareReportGeneralEvent(ASender);
    };
    report->OnEndPrepareReport = [this](TPrepareReportThread *ASender) { EndPrepareReportGeneralEvent(ASender); };
    report->PreparePrint(AStatisticBox);
}

void TMainForm::BeginPrepareReportGeneralEvent(TPrintReportGeneralStatistic *Sender)
{
    setEnabled(false);
    GetPleaseWaitForm()->SetCanCloseDialog(false);
    GetPleaseWaitForm()->show();
    // The rank calculation's choice; its page keeps it in the profile.
    Sender->ReportGeneralStatistic()->SetRankCalcType(GetProfileSettingManager()->CalculationRankType());
}

void TMainForm::EndPrepareReportGeneralEvent(TPrepareReportThread *)
{
    setEnabled(true);
    GetPleaseWaitForm()->SetCanCloseDialog(true);
    GetPleaseWaitForm()->close();
    GetPrintReportGeneralStatistic()->ShowPrint();
}

void TMainForm::PrintIndividualStatisticEvent(TTLXStatisticBox *Sender)
{
    if (!fManagerIndividualPlayerStatisticReports) {
        fManagerIndividualPlayerStatisticReports = std::make_unique<TManagerIndividualPlayerStatisticReports>();
        fManagerIndividualPlayerStatisticReports->OnBeginReportPrepare = [this](TManagerReports *ASender) {
            BeginReportPrepareEvent(ASender);
        };
        fManagerIndividualPlayerStatisticReports->OnEndReportPrepare = [this](TManagerReports *ASender) {
            EndReportPrepareEvent(ASender);
        };
        fManagerIndividualPlayerStatisticReports->OnPreparePrint =
            [this](TManagerReports *ASender, TReportGeneralDataModule *AModule) {
                PreparePrintIndividualEvent(ASender, AModule);
            };
    }
    fManagerIndividualPlayerStatisticReports->SetStatisticBox(Sender);
    if (IsGamePlay()) {
        ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Config_F1noopsts, mtWarning, mbOK);
        return;
    }
    fManagerIndividualPlayerStatisticReports->Print();
}

void TMainForm::BeginReportPrepareEvent(TManagerReports *)
{
    setEnabled(false);
    GetPleaseWaitForm()->SetCanCloseDialog(false);
    GetPleaseWaitForm()->show();
}

void TMainForm::EndReportPrepareEvent(TManagerReports *)
{
    setEnabled(true);
    GetPleaseWaitForm()->SetCanCloseDialog(true);
    GetPleaseWaitForm()->close();
}

void TMainForm::PreparePrintIndividualEvent(TManagerReports *Sender, TReportGeneralDataModule *AModule)
{
    auto *module = dynamic_cast<TReportIndividualStatisticDataModule *>(AModule);
    auto *runner = dynamic_cast<TManagerIndividualPlayerStatisticReports *>(Sender);
    TTLXStatisticBox *box = runner ? runner->StatisticBox() : nullptr;
    if (!module || !box)
        return;
    // The store's players in place order stand for the view's selection.
    QList<QPair<int, int>> used;
    {
        TStatisticPlayersLocker lock(*box);
        for (int id = 1; id <= StatisticPlayerCount; ++id)
            if (box->GetPlayerStatisticParam(id, pspUsed).AsBoolean())
                used.append({box->GetPlayerStatisticParam(id, pspPlace).AsInteger(), id});
    }
    std::stable_sort(used.begin(), used.end(),
                     [](const QPair<int, int> &a, const QPair<int, int> &b) { return a.first < b.first; });
    TIntegerList players;
    for (const auto &p : used)
        players.Add(p.second);
    module->SetPlayerList(players);
}

void TMainForm::ApplyAccessMode(TTLXAccessMode)
{
    // The guarded controls (scenario settings, access and other settings
    // tabs, time correction, fiscal log, kit settings item) are shown or
    // hidden here by HasAccessMode as the pages that hold them are built.
}

void TMainForm::ApplicationException(const QString &)
{
    ShowExceptionReport(this);
}

bool TMainForm::HasPlayerInGame(int) { return false; }
void TMainForm::ChangePlayerTeamFromPult(int, int) {}
void TMainForm::CheatingPlayer(int) {}
void TMainForm::ZombiKillPlayer(int, int) {}
void TMainForm::BombExplodeByWiFi(const IDeviceApi &) {}

void TMainForm::SoundStateEvent(TTLXManagerSounds *, TTLXSoundChannelType ASoundChannelType,
                                TTLXSoundStateType ASoundStateType, TTLXSound *ASound)
{
    const bool over = ASoundStateType == sstStopSound || ASoundStateType == sstEndSound;
    if (ASoundChannelType == scrChannelForTest) {
        // The music is paused while a sound is listened to.
        FMusicControlsEnabled = over;
        return;
    }
    if (ASound && IsFonSoundType(ASound->SoundType())) {
        if (ASoundStateType == sstStartSound)
            FTrackText = ASound->SoundFileName();
        else if (over)
            FTrackText = QStringLiteral("-");
    }
    // The end of a countdown while a game is started runs the start
    // dispatch, the game timer and the in-game music; the end of the stop,
    // end-of-time or mission sound plays the winner's sound and brings the
    // pre-game music back: both come with the game's life cycle.
    FBeforeGamePauseText = QStringLiteral("00:00");
}

void TMainForm::SoundPositionEvent(TTLXManagerSounds *, TTLXSoundChannelType, TTLXSoundType ASoundType,
                                   int APositionMinute, int APositionSecund)
{
    if (IsCountdownSoundType(ASoundType))
        FBeforeGamePauseText = QString::asprintf("%.2u:%.2u", unsigned(APositionMinute), unsigned(APositionSecund));
}

IEventLog *TMainForm::TLXGameEventListBox() { return FGameEventLog.get(); }
IEventLog *TMainForm::TLXSystemEventListBox() { return FSystemEventLog.get(); }

// The TV-output senders go out through the TV-output server once the window
// owns one; until then there is no client to send to.
void TMainForm::SendTVOutChangePlayerState_Respawn(int) {}
void TMainForm::SendTVOutChatEvent_PlayerShotPlayer(const QString &, const QString &, TTvOutEnumCommandType,
                                                    TTvOutEnumCommandType)
{
}
void TMainForm::SendTVOutChatEvent_PlayerKillPlayer(const QString &, const QString &, TTvOutEnumCommandType,
                                                    TTvOutEnumCommandType)
{
}
void TMainForm::SendTVOutChatEvent_TakeRadiation(const QString &, TTvOutEnumCommandType) {}
void TMainForm::SendTVOutChatEvent_KillRadiation(const QString &, TTvOutEnumCommandType) {}
void TMainForm::SendTVOutChatEvent_ShotInBase(const QString &, TTvOutEnumCommandType, int) {}
void TMainForm::SendTVOutDopStatistic(TTvOutEnumDopType, int, int, int, int, int) {}
void TMainForm::SendTVOutDopCaptureColorTeam(TTvOutEnumDopType, int, int) {}
void TMainForm::SendTVOutDopState(TTvOutEnumDopType, int, bool) {}
void TMainForm::SendTVOutDopWinnerTeam(TTvOutEnumDopType, int, int) {}

} // namespace tlx
