#include "ui/widgets/main_form.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/version_info.h"
#include "foundation/widgets/application.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/form_utils.h"
#include "foundation/widgets/game_events_controls.h"
#include "foundation/widgets/sound_tree_control.h"
#include "game/control_statistic_box.h"
#include "game/dravik_adaptor.h"
#include "game/ktkelmo_adaptor.h"
#include "game/qv_adaptor.h"
#include "game/widgets/control_statistic_box.h"
#include "game/widgets/frm_tager_panels.h"
#include "game/widgets/statistic_categories.h"
#include "game/engine_play_station.h"
#include "game/manager_tagers.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/scenariy_manager.h"
#include "protocol/tvout_manager.h"
#include "reports/fiscal_statistic_controls.h"
#include "reports/widgets/fiscal_statistic_controls.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/scenariy_editor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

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
    // The window's pages come with the parts that fill them. Until the page
    // buttons come, the centre pages are tabs: the game page with the two
    // event lists side by side, and the statistics page; the device tabs
    // stand on the right.
    auto *central = this;
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, QColor(51, 49, 50));
    pal.setColor(QPalette::WindowText, QColor(211, 211, 211));
    central->setPalette(pal);
    central->setAutoFillBackground(true);
    auto *pages = new QTabWidget(central);
    pages->setObjectName(QStringLiteral("pgcGeneralCenterControl"));
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("tbsGames"));
    Panel81 = namedPanel(QStringLiteral("Panel81"), splitter);
    pnlSystemEvents = namedPanel(QStringLiteral("pnlSystemEvents"), splitter);
    // The sounds page is not built yet: its list sits beside the others.
    Panel7 = namedPanel(QStringLiteral("Panel7"), splitter);
    splitter->addWidget(Panel81->parentWidget());
    splitter->addWidget(pnlSystemEvents->parentWidget());
    splitter->addWidget(Panel7->parentWidget());
    pages->addTab(splitter, QStringLiteral("tbsGames"));

    // The statistics page: each store on a tab of its own, its table and
    // its nomination tiles on two inner tabs.
    auto *statistics = new QTabWidget;
    statistics->setObjectName(QStringLiteral("pgctrlAllStatistic"));
    const auto statisticSide = [statistics](const QString &ATab, const QString &ABox, const QString &ACategories,
                                            QWidget *&ABoxPanel, QWidget *&ACategoriesPanel) {
        auto *side = new QWidget;
        side->setObjectName(ATab);
        auto *sideLayout = new QVBoxLayout(side);
        sideLayout->setContentsMargins(0, 0, 0, 0);
        auto *inner = new QTabWidget(side);
        inner->setObjectName(ATab == u"tbsCurrGameStatistic" ? QStringLiteral("pgctrlCurrGameStatistic")
                                                             : QStringLiteral("pgctrlAllGameStatistic"));
        sideLayout->addWidget(inner);
        ABoxPanel = namedPanel(ABox, inner);
        ACategoriesPanel = namedPanel(ACategories, inner);
        inner->addTab(ABoxPanel->parentWidget(), ABox);
        inner->addTab(ACategoriesPanel->parentWidget(), ACategories);
        statistics->addTab(side, ATab);
    };
    statisticSide(QStringLiteral("tbsCurrGameStatistic"), QStringLiteral("pnlCurrGameStatisticBox"),
                  QStringLiteral("pnlCurrGameStatisticCategories"), pnlCurrGameStatisticBox,
                  pnlCurrGameStatisticCategories);
    statisticSide(QStringLiteral("tbsAllGameStatistic"), QStringLiteral("pnlAllGameStatisticBox"),
                  QStringLiteral("pnlAllGameStatisticCategories"), pnlAllGameStatisticBox,
                  pnlAllGameStatisticCategories);
    auto *statisticPage = new QWidget;
    statisticPage->setObjectName(QStringLiteral("tbsStatistic"));
    auto *statisticLayout = new QVBoxLayout(statisticPage);
    statisticLayout->setContentsMargins(0, 0, 0, 0);
    statisticLayout->addWidget(statistics);
    pages->addTab(statisticPage, QStringLiteral("tbsStatistic"));

    // Settings and fiscal pages (begin).
    BuildSettingsPages(pages);
    // Settings and fiscal pages (end).

    // The device tabs; the grid asks for at least 300 pixels.
    auto *right = new QWidget(central);
    right->setObjectName(QStringLiteral("pnlRightPanel"));
    right->setMinimumWidth(240);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    AdvPageControl1 = new QTabWidget(right);
    AdvPageControl1->setObjectName(QStringLiteral("AdvPageControl1"));
    tbshtTagers = new QWidget;
    tbshtTagers->setObjectName(QStringLiteral("tbshtTagers"));
    auto *tagersLayout = new QVBoxLayout(tbshtTagers);
    tagersLayout->setContentsMargins(0, 0, 0, 0);
    AdvPageControl1->addTab(tbshtTagers, QStringLiteral("tbshtTagers"));
    rightLayout->addWidget(AdvPageControl1);

    auto *layout = new QHBoxLayout(central);
    layout->addWidget(pages, 1);
    layout->addWidget(right);

    // Scenario editor (begin). Until the scenario page is built, its
    // settings button stands here and opens the editor on the built-in
    // default; the page takes the button over with its selected entry.
    btnScenariySettings = new TSpriteButton(central);
    btnScenariySettings->setObjectName(QStringLiteral("btnScenariySettings"));
    btnScenariySettings->SetPictureNormal(ResourcePicture(QStringLiteral("button_settings"), QSize(24, 24)));
    btnScenariySettings->setFixedSize(24, 24);
    btnScenariySettings->setCursor(Qt::PointingHandCursor);
    btnScenariySettings->OnClick = [this](QObject *) { ShowScenariyEditor(QString(), ItPlayer); };
    layout->addWidget(btnScenariySettings, 0, Qt::AlignTop);
    // Scenario editor (end).
}

TMainForm::~TMainForm()
{
    // FormDestroy. Objects of the parts not built yet (report runner, rosters,
    // statistics views and tiles, sound list, fiscal log list, tagger
    // parameter list, device managers, pop-up menu) are freed here, in that
    // order, by their parts: the scene before the TV-output server, the kit
    // manager after the lists, the scenario manager last.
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

    // The device managers go first: their handlers reach the event lists,
    // the scene and the TV-output server freed below.
    FreeManagerKTKelmo();
    FreeManagerQV();
    FreeManagerDravik();

    // The scene goes before the TV-output server.
    FScene.reset();
    fTVOutServer.reset();
    // The views let their stores go first; each store finishes its
    // calculation thread before its values go.
    delete FCurrGameStatisticView;
    FCurrGameStatisticView = nullptr;
    delete FAllGameStatisticView;
    FAllGameStatisticView = nullptr;
    delete FCurrGameStatisticCategories;
    FCurrGameStatisticCategories = nullptr;
    delete FAllGameStatisticCategories;
    FAllGameStatisticCategories = nullptr;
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
    delete FTLXFiscalStatisticListBox;
    FTLXFiscalStatisticListBox = nullptr;

    // 6. The kit manager: no longer the program's, then freed.
    SetManagerTagers(nullptr);
    FManagerTagers.reset();
    // The kit panel grid and its menu, which the kit manager drove.
    delete FTagerPanels;
    FTagerPanels = nullptr;
    FGeneralPlayersPopupMenu.reset();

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

    // 4. The current-game statistics store, its view filling
    // pnlCurrGameStatisticBox and its nomination tiles filling
    // pnlCurrGameStatisticCategories. (Printing joins with the reports.)
    FCurrGameStatisticBox = std::make_unique<TTLXCurrStatisticBox>();
    FCurrGameStatisticView =
        TCustomControlTable::Create<TTLXStatisticBoxView>(*FCurrGameStatisticBox, pnlCurrGameStatisticBox);
    pnlCurrGameStatisticBox->layout()->addWidget(FCurrGameStatisticView);
    FCurrGameStatisticCategories = new TTLXStatisticCategories(pnlCurrGameStatisticCategories);
    pnlCurrGameStatisticCategories->layout()->addWidget(FCurrGameStatisticCategories);

    // 5. The same for all games, without the remaining magazines,
    // cartridges and lives.
    FAllGameStatisticBox = std::make_unique<TTLXAllStatisticBox>();
    FAllGameStatisticView =
        TCustomControlTable::Create<TTLXStatisticBoxView>(*FAllGameStatisticBox, pnlAllGameStatisticBox);
    pnlAllGameStatisticBox->layout()->addWidget(FAllGameStatisticView);
    FAllGameStatisticView->ShowingColumns({ColOstatokOboim, ColOstatokPatronov, ColOstatokGizney}, false);
    FAllGameStatisticCategories = new TTLXStatisticCategories(pnlAllGameStatisticCategories);
    pnlAllGameStatisticCategories->layout()->addWidget(FAllGameStatisticCategories);

    // 6. Statistics timers off.

    // 7. The kit panels' pop-up menu, without owner; its items and their
    // rebuilding at every opening come with the kit menu.
    FGeneralPlayersPopupMenu = std::make_unique<QMenu>();
    FGeneralPlayersPopupMenu->setObjectName(QStringLiteral("GeneralPlayersPopupMenu"));

    // 8. The kit panel grid, filling tbshtTagers; every part of a kit panel
    // gets the menu and the window's two handlers.
    {
        TTagerPanelHandlers handlers;
        handlers.PopupMenu = FGeneralPlayersPopupMenu.get();
        handlers.OnAllowedDragDrop = [this](QObject *ASender, int APlayerID, QColor &AColor) {
            return ImageWithDragDrop_AllowedDragDropEvent(ASender, APlayerID, AColor);
        };
        handlers.OnMouseDown = [this](QObject *ASender, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                      int AX, int AY) { ImageWithMouseDownEvent(ASender, AButton, AShift, AX, AY); };
        FTagerPanels = new TTLXTagerPanels(tbshtTagers, handlers);
        tbshtTagers->layout()->addWidget(FTagerPanels);
    }

    // 9. The scene (its notifications go to the scene handler of the
    // rosters' part).
    FScene = std::make_unique<TTLXScene>();

    // 10. The control-point, game-station and multi-function device
    // managers.
    CreateManagerKTKelmo();
    CreateManagerQV();
    CreateManagerDravik();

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

    // 15. The fiscal log list, filling pnlFiscalStatisticBox (a failure to
    // prepare its database is shown; the list is then empty).
    FTLXFiscalStatisticListBox = TCustomControlTable::Create<TTLXFiscalStatisticListBox>(
        pnlFiscalStatisticBox, std::move(FFiscalStatisticLog));
    pnlFiscalStatisticBox->layout()->addWidget(FTLXFiscalStatisticListBox);

    // 16. Tagger parameter list.

    // 17. The TV-output server, not yet listening.
    fTVOutServer = std::make_unique<TTVOutServer>();

    // 18. The access settings tab.
    FillAccessSettings();

    // 19.-20. Chart titles, debug controls.

    // 21. The game state.
    FBilStartIgra = false;
    fGameIsGoing = false;
    fGameID = 12345;

    // 22. Kit number lists.
    // 23. The window bounds and settings controls.
    LoadProfileSettingsToControls();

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

    // 32. TV-output view.

    // 33. The kit manager (it registers with the device server and starts
    // its ping), the program's one.
    FManagerTagers = std::make_unique<TManagerTagersClass>();
    SetManagerTagers(FManagerTagers.get());
    FManagerTagers->OnComplectConnect = [](QObject *, const int AID) {
        if (TTLXTagerComplect *kit = GetManagerTagers() ? GetManagerTagers()->GetTagerComplect(AID) : nullptr)
            kit->SetReconnect(true);
    };
    FManagerTagers->OnComplectDisConnect = [](QObject *, const int AID) {
        if (TTLXTagerComplect *kit = GetManagerTagers() ? GetManagerTagers()->GetTagerComplect(AID) : nullptr)
            kit->SetReconnect(false);
    };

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
    // 5. The access rules of step 8 show the fiscal list where allowed.
    pnlFiscalStatisticBox->hide();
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

void TMainForm::ShowScenariyEditor(const QString &AParamAdaptorName, TTLXItemType AParamItemType)
{
    if (!FScenariyManager)
        return;
    // The index of the scenario page's selected entry goes here; until that
    // page exists, the built-in default (the list's last entry), which
    // opens the editor on a new scenario.
    const int index = FScenariyManager->Count() - 1;
    // The editor takes the list event while it lives; whatever listened
    // before gets it back.
    const TOnUpdateScenariyListEvent own = FScenariyManager->OnUpdateScenariyList;
    {
        TfrmScenariyEditor editor(FScenariyManager.get(), this);
        editor.Initialize(index);
        editor.Translate();
        editor.SetParams(AParamAdaptorName, AParamItemType);
        editor.ShowModal();
    }
    FScenariyManager->OnUpdateScenariyList = own;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    FScenariyManager->LoadScenariyDirectory();
}

void TMainForm::ApplicationException(const QString &)
{
    ShowExceptionReport(this);
}

// The status panels of the adaptors come with the device panels; until then
// the add events make none (AddKTKelmoAdaptorEvent and its siblings).
void TMainForm::CreateManagerKTKelmo()
{
    FManagerKTKelmo = std::make_unique<TManagerKTKelmo>();
    FManagerKTKelmo->InitKTKelmoAdaptors();
    GetManagerProtoServer()->AddDeviceProtoClient(FManagerKTKelmo.get());
}

void TMainForm::CreateManagerQV()
{
    FManagerQV = std::make_unique<TManagerQV>();
    FManagerQV->InitQVAdaptors();
    GetManagerProtoServer()->AddDeviceProtoClient(FManagerQV.get());
}

void TMainForm::CreateManagerDravik()
{
    FManagerDravik = std::make_unique<TManagerDravik>();
    FManagerDravik->InitDravikAdaptors();
    GetManagerProtoServer()->AddDeviceProtoClient(FManagerDravik.get());
}

void TMainForm::FreeManagerKTKelmo()
{
    if (!FManagerKTKelmo)
        return;
    GetManagerProtoServer()->RemoveDeviceProtoClient(FManagerKTKelmo.get());
    FManagerKTKelmo.reset();
}

void TMainForm::FreeManagerQV()
{
    if (!FManagerQV)
        return;
    GetManagerProtoServer()->RemoveDeviceProtoClient(FManagerQV.get());
    FManagerQV.reset();
}

void TMainForm::FreeManagerDravik()
{
    if (!FManagerDravik)
        return;
    GetManagerProtoServer()->RemoveDeviceProtoClient(FManagerDravik.get());
    FManagerDravik.reset();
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

ITagerPanels *TMainForm::TagerPanels() { return FTagerPanels; }

bool TMainForm::ImageWithDragDrop_AllowedDragDropEvent(QObject *, int APlayerID, QColor &AColorPanel)
{
    TfrmTagerPanel *panel = FTagerPanels ? FTagerPanels->GetTagerPanel(APlayerID) : nullptr;
    if (!panel || panel->TagerState() == AsService)
        return false;
    std::uint32_t color = 0x00314204;
    switch (panel->CommandType()) {
    case CtRed: color = 0x003642F4; break;
    case CtBlue: color = 0x00B89867; break;
    case CtYellow: color = 0x0026C6E6; break;
    case CtGreen: color = 0x007FCB25; break;
    default: break;
    }
    AColorPanel = ColorFromTColor(color);
    return true;
}

void TMainForm::ImageWithMouseDownEvent(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (auto *image = qobject_cast<TImageWithDragDrop *>(Sender)) {
        Right_mouse_panel_id = quint8(image->PlayerID());
        return;
    }
    // FindTagerPanelForm: up from the pressed part to the kit's panel.
    for (QObject *o = Sender; o; o = o->parent())
        if (auto *panel = qobject_cast<TAdvPanel *>(o))
            if (auto *form = qobject_cast<TfrmTagerPanel *>(panel->OwnerForm())) {
                Right_mouse_panel_id = quint8(form->TagerID());
                return;
            }
    throw Exception(QStringLiteral("Not detected \"Right_mouse_panel_id\""));
}

IEventLog *TMainForm::TLXGameEventListBox() { return FGameEventLog.get(); }
IEventLog *TMainForm::TLXSystemEventListBox() { return FSystemEventLog.get(); }
TManagerKTKelmo *TMainForm::ManagerKTKelmo() { return FManagerKTKelmo.get(); }
TManagerQV *TMainForm::ManagerQV() { return FManagerQV.get(); }
TManagerDravik *TMainForm::ManagerDravik() { return FManagerDravik.get(); }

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
