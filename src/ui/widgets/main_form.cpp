#include "ui/widgets/main_form.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/version_info.h"
#include "foundation/widgets/application.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/game_events_controls.h"
#include "protocol/tvout_manager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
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
    splitter->addWidget(Panel81->parentWidget());
    splitter->addWidget(pnlSystemEvents->parentWidget());
    auto *layout = new QHBoxLayout(central);
    layout->addWidget(splitter);
}

TMainForm::~TMainForm()
{
    // FormDestroy. Objects of the parts not built yet (report runner, rosters,
    // scene, statistics views and tiles, sound list, fiscal log list, tagger
    // parameter list, device managers, pop-up menu, kit manager, scenario
    // manager) are freed here, in that order, by their parts.
    if (auto *app = dynamic_cast<TApplication *>(QCoreApplication::instance()))
        app->SetOnException(nullptr);
    // The access manager outlives the window: a later change of level must
    // not reach a destroyed window.
    GetAccessManager()->SetOnChangeAccessMode(nullptr);
    if (MainForm() == this)
        SetMainForm(nullptr);

    fTVOutServer.reset();

    FGameEventLog.reset();
    FSystemEventLog.reset();
    delete FTLXGameEventListBox;
    FTLXGameEventListBox = nullptr;
    delete FTLXSystemEventListBox;
    FTLXSystemEventListBox = nullptr;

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

    // 3.-10. Scenario manager, the two statistics views with their tiles,
    // statistics timers off, the kit panels' pop-up menu, the kit panel
    // grid, the scene, the control-point, game-station and multi-function
    // device managers: created here, in this order, by their parts.

    // 11. The game-event list.
    FTLXGameEventListBox = TCustomControlTable::Create<TTLXGameEventListBox>(Panel81);
    Panel81->layout()->addWidget(FTLXGameEventListBox);
    FTLXGameEventListBox->SetMaxEventCount(1000);
    FGameEventLog = std::make_unique<TEventListLog>(FTLXGameEventListBox);

    // 12.-13. The sound list and the sound manager's events.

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

    // 25.-30. Start pages, rosters, scenario folder, all-games statistics,
    // statistics timers on, tagger parameter rows.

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

void TMainForm::reject() { close(); }

void TMainForm::showEvent(QShowEvent *AEvent)
{
    TForm::showEvent(AEvent);
    if (FClosed || FShown)
        return;
    FShown = true;
    // Panel stacking, language, mode-dependent controls, statistics pages,
    // sound controls, background music and TV output join with their parts.
    ApplyAccessMode(GetAccessManager()->CurrentAccessMode());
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
    // The game and statistics timers stop and the all-games statistics are
    // saved here by their parts; a running game is not ended.
    SaveWindowBounds();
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
    // A hand-edited size must not ask for a backing store larger than any
    // screen (terabytes for [5,5,2147483647,2147483647]): a stored side is
    // fitted to the available screen before it is applied.
    const QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    auto fitted = [](int AStart, int AEnd, int AAvail) {
        return AAvail > 0 ? int(std::min<qint64>(qint64(AEnd), qint64(AStart) + AAvail)) : AEnd;
    };
    r.Right = r.Right == 0 ? r.Left + current.width() : fitted(r.Left, r.Right, avail.width());
    r.Bottom = r.Bottom == 0 ? r.Top + current.height() : fitted(r.Top, r.Bottom, avail.height());
    if (r.Right > r.Left && r.Bottom > r.Top) {
        FFormBoundsRect = r.ToQRect();
        setGeometry(FFormBoundsRect);
    }
    if (profile->WindowMaximized())
        setWindowState(Qt::WindowMaximized);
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
