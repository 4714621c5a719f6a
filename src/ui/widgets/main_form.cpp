/*
 * Builds the operator's main window and joins the game engine, the device managers, the statistics
 * stores and the TV-output server to its widgets. The constructor makes widgets alone. Initialize
 * then creates the working objects in dependency order and starts the device server last, and the
 * first showEvent applies texts, access rights and sound state. Events from devices, rosters,
 * sounds and buttons mostly pass through to FCore, which CreateSession makes late and the
 * destructor drops early, hence the many null checks on it. Closing saves the bounds and
 * statistics and emits Closed, and the destructor frees the objects so that users go before what
 * they use.
 */
#include "ui/widgets/main_form.h"

#include "foundation/log_files.h"
#include "foundation/platform_language.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/version_info.h"
#include "foundation/widgets/application.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/form_utils.h"
#include "foundation/widgets/frm_please_wait.h"
#include "foundation/widgets/game_events_controls.h"
#include "foundation/widgets/modal_loops.h"
#include "foundation/widgets/sound_tree_control.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/control_statistic_box.h"
#include "game/dravik_adaptor.h"
#include "game/ktkelmo_adaptor.h"
#include "game/qv_adaptor.h"
#include "game/widgets/control_statistic_box.h"
#include "game/widgets/frm_tager_panels.h"
#include "game/widgets/statistic_categories.h"
#include "game/engine_play_station.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"
#include "game/qv_panel.h"
#include "game/other_device_custom_panel.h"
#include "game/string_grid_scena.h"
#include "game/tagger_commands.h"
#include "game/widgets/dravik_panel.h"
#include "game/widgets/ktkelmo_panel.h"
#include "game/widgets/qv_panel.h"
#include "foundation/widgets/sprite_btn.h"
#include "protocol/tvout_manager.h"
#include "reports/fiscal_statistic_controls.h"
#include "reports/widgets/fiscal_statistic_controls.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/command_header_panel.h"
#include "ui/widgets/main_form_change_id.h"
#include "ui/widgets/main_form_sounds.h"
#include "ui/widgets/tager_params_controls.h"
#include "ui/widgets/scenariy_editor.h"
#include "reports/report_general_statistic.h"
#include "reports/report_individual_statistic_data_module.h"
#include "ui/main_form_game.h"
#include "ui/start_dispatch.h"
#include "ui/window_bounds.h"
#include "ui/widgets/player_table_control.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QSocketNotifier>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QAbstractButton>
#include <QDir>
#include <QTimer>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tlx {

namespace {
// The game life cycle records each game in the fiscal log through the list
// that shows it.
class TFiscalListEntry : public IFiscalStatistic
{
public:
    explicit TFiscalListEntry(TTLXFiscalStatisticListBox *AList) : FList(AList) {}
    void StartFiscalStatisticEvent(const QString &AScenariyName, int AScenariyTimeMinutes) override
    {
        FList->StartFiscalStatisticEvent(AScenariyName, AScenariyTimeMinutes);
    }
    void StopFiscalStatisticEvent(int ATotalComplect) override { FList->StopFiscalStatisticEvent(ATotalComplect); }

private:
    // Borrowed, not owned. The window's destructor drops the session core, which records games
    // through this adapter, before it deletes the list, so the pointer holds for as long as the
    // core can call it.
    TTLXFiscalStatisticListBox *FList;
};
} // namespace

namespace {

// The game clock and the countdown look alike ("mm:ss"): a screen reader
// tells them apart by the name of what each counts.
void ShowClock(QLabel *ALabel, const QString &AName, const QString &AText)
{
    // A missing label is skipped here so that callers such as ShowTimerGame can pass their field
    // without a check of their own.
    if (!ALabel)
        return;
    ALabel->setText(AText);
    // The accessible text is set together with the visible one. Setting just the label would leave
    // a screen reader announcing the previous time.
    SetAccessibleTexts(ALabel, AName, AText);
}

// The window's lists as the game code sees them.
class TEventListLog : public IEventLog
{
public:
    explicit TEventListLog(TTLXGameEventListBox *AList) : FList(AList) {}
    void AddEvent(const QString &AText) override
    {
        // Without a list the event is dropped quietly, since game code must be able to log without
        // knowing whether a list is there to show it.
        if (FList)
            FList->AddEvent(AText);
    }

private:
    // Borrowed from the window. The destructor resets both logs before it deletes the lists they
    // point to, and that order has to stay.
    TTLXGameEventListBox *FList;
};

// Takes the error number as a value so that the caller can save errno first. Building the strings
// around this call may itself change errno.
QString systemErrorText(int AErrno) { return QString::fromLocal8Bit(std::strerror(AErrno)); }

// The countdown choices in the language's texts, none selected first.
void FillBeforeGamePauseCombo(QComboBox *ACombo, const TCustomLang &ALang)
{
    // The position of a text is its enum value: the loop below stores the index as item data and
    // SelectedBeforeGamePause casts it back to TTLXBeforeGamePause. The 15-second text sits at
    // index 3, so choosing it yields the enumerator with value 3. A new choice must be added here
    // and in the enum at the same position, and Bgp180sec must remain the last index of this
    // array.
    const QString texts[] = {ALang.MainForm_BeforeGamePauseMode_No,     ALang.MainForm_BeforeGamePauseMode_5sec,
                             ALang.MainForm_BeforeGamePauseMode_10sec,  ALang.MainForm_BeforeGamePauseMode_15sec,
                             ALang.MainForm_BeforeGamePauseMode_20sec,  ALang.MainForm_BeforeGamePauseMode_25sec,
                             ALang.MainForm_BeforeGamePauseMode_30sec,  ALang.MainForm_BeforeGamePauseMode_60sec,
                             ALang.MainForm_BeforeGamePauseMode_90sec,  ALang.MainForm_BeforeGamePauseMode_120sec,
                             ALang.MainForm_BeforeGamePauseMode_150sec, ALang.MainForm_BeforeGamePauseMode_180sec};
    // Clearing and refilling move the current index, which makes the combo emit its change signal.
    // Callers therefore fill it before they connect the signal, or under a QSignalBlocker as
    // TranslateLang does.
    ACombo->clear();
    for (int i = 0; i <= Bgp180sec; ++i)
        ACombo->addItem(texts[i], i);
    ACombo->setCurrentIndex(0);
}

// Makes a frame named AName plus "Box" with a plain panel inside and returns the inner panel.
// Content goes into the returned panel's layout, while placing or disabling the whole block is
// done on its parentWidget(), the frame. That is why callers add Panel81->parentWidget() to a
// layout and not Panel81 itself.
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

// Makes the widgets and their connections but no store, manager or session; those wait for
// Initialize. Until then FCore is empty, so handlers connected here have to cope with that.
TMainForm::TMainForm(QWidget *AParent)
    : TForm(AParent)
{
    setObjectName(QStringLiteral("MainForm"));
    // The flags are listed in full because giving custom window hints replaces the default set: a
    // button left out of this list would be missing from the title bar.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // FormCreate: every exception that reaches the event loop opens the
    // exception report.
    if (auto *app = dynamic_cast<TApplication *>(QCoreApplication::instance()))
        app->SetOnException([this](const QString &AMessage, const QStringList &) { ApplicationException(AMessage); });
    BuildLayout();
    resize(MainWindowDesignedSize);
    setMinimumSize(MainWindowDesignedSize);
    // Bound here, after BuildLayout, because the check box is created deep inside it by
    // BuildSessionPages.
    cbxShowLastGameStat->OnClick = [this](QObject *) { CbxShowLastGameStatClick(); };
    // The scenario page's controls follow the game as an action's update
    // does: on a short idle tick.
    auto *update = new QTimer(this);
    connect(update, &QTimer::timeout, this, [this] { ActScenariyEditorUpdate(); });
    // Five updates a second. The timer starts before Initialize has run, so
    // ActScenariyEditorUpdate must work with the window half prepared.
    update->start(200);
}

namespace {

// Tab widgets keep the window's dark look over the tab panes' light one;
// their fields and tab captions follow it.
void KeepDarkLook(QWidget *AWidget)
{
    // Starts from the widget's own palette, so roles not named below keep their values. Child
    // widgets inherit the result unless they set those roles themselves, which is how one call
    // covers the tabs and the fields in them.
    QPalette dark = AWidget->palette();
    dark.setColor(QPalette::Window, QColor(51, 49, 50));
    dark.setColor(QPalette::WindowText, QColor(211, 211, 211));
    dark.setColor(QPalette::Base, QColor(65, 63, 64));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(72, 72, 72));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    AWidget->setPalette(dark);
}

} // namespace

void TMainForm::BuildLayout()
{
    // The page buttons in a column on the left, the work pages stacked in
    // the centre (one shown at a time, no tabs), the device tabs on the
    // right.
    auto *central = this;
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, QColor(51, 49, 50));
    pal.setColor(QPalette::WindowText, QColor(211, 211, 211));
    central->setPalette(pal);
    central->setAutoFillBackground(true);
    auto *pages = new QStackedWidget(central);
    pages->setObjectName(QStringLiteral("pgcGeneralCenterControl"));
    pgcGeneralCenterControl = pages;
    // The pages' designed sizes never keep the window from a smaller size
    // (the stored bounds decide it).
    pages->setMinimumSize(100, 100);
    // Makes an empty page with a margin-free vertical layout and hands it to the stack, which
    // becomes its parent. Callers reach that layout through layout(), so a page made another way
    // has to bring one too.
    const auto page = [pages](const QString &AName) {
        auto *w = new QWidget;
        w->setObjectName(AName);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        pages->addWidget(w);
        return w;
    };

    // The games page: its controls (made with the session) beside the game
    // events.
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("tbsGames"));
    Panel81 = namedPanel(QStringLiteral("Panel81"), splitter);
    splitter->addWidget(Panel81->parentWidget());
    pages->addWidget(splitter);
    // The splitter itself serves as the page. ShowWorkspacePage compares page pointers, so it has
    // to be this widget and not one inside it.
    tbsGames = splitter;

    // The statistics page: each store on a tab of its own, its table and
    // its achievements on two inner tabs, its buttons beside them.
    BuildStatisticPages();

    // The sounds page.
    tbsSounds = page(QStringLiteral("tbsSounds"));
    Panel7 = namedPanel(QStringLiteral("Panel7"), tbsSounds);
    tbsSounds->layout()->addWidget(Panel7->parentWidget());
    Panel9 = namedPanel(QStringLiteral("Panel9"), tbsSounds);
    tbsSounds->layout()->addWidget(Panel9->parentWidget());
    fSoundsPage = new TMainFormSoundsPage(Panel9);
    Panel9->layout()->addWidget(fSoundsPage);
    fSoundsPage->IsGamePlay = [this] { return IsGamePlay(); };
    LblTrack = fSoundsPage->lblTrack;

    // The tagger parameters page: never reached, its button stays hidden.
    tbsParamsComplect = page(QStringLiteral("tbsParamsComplect"));

    // The settings page and its tabs.
    tbsSettings = page(QStringLiteral("tbsSettings"));
    AdvPageControl4 = new QTabWidget(tbsSettings);
    AdvPageControl4->setObjectName(QStringLiteral("AdvPageControl4"));
    KeepDarkLook(AdvPageControl4);
    // These object names are keys, odd spelling included: the branches below, the lookup of the
    // change-ID tab and setTab in TranslateLang find the tabs by them. They also stand as captions
    // until TranslateLang puts the language's texts in their place.
    for (const char *name : {"tbsSettings_Sistem", "tbsSettings_ChanegID", "tbsSettings_OtheSettings",
                             "tbsSettings_Access"}) {
        auto *tab = new QWidget;
        tab->setObjectName(QLatin1String(name));
        new QVBoxLayout(tab);
        AdvPageControl4->addTab(tab, QLatin1String(name));
        if (tab->objectName() == u"tbsSettings_OtheSettings")
            tbsSettings_OtheSettings = tab;
        else if (tab->objectName() == u"tbsSettings_Access")
            tbsSettings_Access = tab;
        if (tab->objectName() == u"tbsSettings_Sistem") {
            // The system events fill the tab above the language buttons.
            pnlSystemEvents = namedPanel(QStringLiteral("pnlSystemEvents"), tab);
            static_cast<QVBoxLayout *>(tab->layout())->addWidget(pnlSystemEvents->parentWidget(), 1);
            BuildLanguageButtons(tab);
        }
    }
    tbsSettings->layout()->addWidget(AdvPageControl4);

    // The fiscal log page.
    tbsFiscalStatistic = page(QStringLiteral("tbsFiscalStatistic"));

    // Settings and fiscal pages (begin).
    BuildSettingsPages();
    // Settings and fiscal pages (end).
    BuildTVOutPanel(tbsSettings_OtheSettings);
    // Device service commands on the change-ID tab.
    fChangeIdPage = new TMainFormChangeIdPage;
    if (auto *changeId = AdvPageControl4->findChild<QWidget *>(QStringLiteral("tbsSettings_ChanegID")))
        changeId->layout()->addWidget(fChangeIdPage);

    // The device tabs; the grid asks for at least 300 pixels.
    auto *right = new QWidget(central);
    // CreateSession looks this widget up by name to decide whether a kit is being dragged over the
    // right panel. Renamed here alone, the test would answer no everywhere.
    right->setObjectName(QStringLiteral("pnlRightPanel"));
    right->setMinimumWidth(240);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    AdvPageControl1 = new QTabWidget(right);
    AdvPageControl1->setObjectName(QStringLiteral("AdvPageControl1"));
    KeepDarkLook(AdvPageControl1);
    tbshtTagers = new QWidget;
    tbshtTagers->setObjectName(QStringLiteral("tbshtTagers"));
    auto *tagersLayout = new QVBoxLayout(tbshtTagers);
    tagersLayout->setContentsMargins(0, 0, 0, 0);
    AdvPageControl1->addTab(tbshtTagers, QStringLiteral("tbshtTagers"));
    // The device panels' tabs: each panel sits where the stacking puts it,
    // and the tab scrolls when they are more than it shows.
    const auto deviceTab = [this](const QString &AName) {
        // Returns the inner widget, not the scroll area that the tab control holds. From the
        // returned widget the scroll area is two parents up, with the viewport in between;
        // AdvPageControl1Change counts on exactly that depth, and TranslateLang finds the tab by
        // the name with the "Scroll" suffix.
        auto *scroll = new QScrollArea;
        scroll->setObjectName(AName + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // Reserves the vertical scroll bar's width on top of 305 pixels, so that the bar takes
        // nothing from the panel's room when it appears.
        scroll->setMinimumWidth(305 + scroll->verticalScrollBar()->sizeHint().width());
        auto *tab = new QWidget;
        tab->setObjectName(AName);
        // The scroll area is left in its default mode, in which it does not resize its widget.
        // StackPanels must therefore set the size itself, or there would be nothing to scroll.
        scroll->setWidget(tab);
        AdvPageControl1->addTab(scroll, AName);
        return tab;
    };
    tbshtKTKelmo = deviceTab(QStringLiteral("tbshtKTKelmo"));
    tbshtDravik = deviceTab(QStringLiteral("tbshtDravik"));
    tbshtQV = deviceTab(QStringLiteral("tbshtQV"));
    // Connected after the tabs are added, because the first tab added becomes current and would
    // already emit this signal during construction.
    connect(AdvPageControl1, &QTabWidget::currentChanged, this, [this] { AdvPageControl1Change(); });
    rightLayout->addWidget(AdvPageControl1);

    // The session pages come before the left panel: its buttons copy the page pointers when they
    // are made, so a page created afterwards would not be known to its button.
    BuildSessionPages(pages, splitter);
    BuildLeftPanel();

    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlLeftPanel);
    layout->addWidget(pages, 1);
    layout->addWidget(right);
    // Selects the page without touching the buttons, which need the sound manager's answer.
    // Initialize repeats the choice through ShowWorkspacePage, which sets them.
    pages->setCurrentWidget(tbsScenariyGames);
}

// The buttons are placed by hand, not by a layout. With 40-pixel buttons at x = 17 in a 75-pixel
// column, 18 pixels remain on the right, so the column is close to centred; a change of one number
// needs the others checked.
void TMainForm::BuildLeftPanel()
{
    pnlLeftPanel = new QWidget(this);
    pnlLeftPanel->setObjectName(QStringLiteral("pnlLeftPanel"));
    pnlLeftPanel->setFixedWidth(75);
    // Captures the page pointer by value in the click handler. The page must exist when the helper
    // is called, and it stays bound to that button unless OnClick is assigned anew, as for the
    // games button below.
    const auto button = [this](const QString &AName, const QString &APicture, int ATop, QWidget *APage) {
        auto *b = new TSpriteButton(pnlLeftPanel);
        b->setObjectName(AName);
        b->SetPictureNormal(ResourcePicture(APicture, QSize(40, 40)));
        b->setGeometry(17, ATop, 40, 40);
        b->setCursor(Qt::PointingHandCursor);
        b->OnClick = [this, APage](QObject *) { ShowWorkspacePage(APage); };
        return b;
    };
    btnLeftPanel_ScenariyGames =
        button(QStringLiteral("btnLeftPanel_ScenariyGames"), QStringLiteral("page_scenariy"), 26, tbsScenariyGames);
    // The button of the page being shown is disabled, and the window opens on the scenario page.
    // This matches the rule in ShowWorkspacePage before that method has run for the first time.
    btnLeftPanel_ScenariyGames->setEnabled(false);
    btnLeftPanel_Games = button(QStringLiteral("btnLeftPanel_Games"), QStringLiteral("page_games"), 72, tbsGames);
    // Replaces the plain page switch set by the helper, because the games page also shows the
    // scenario's name and length, which have to be refreshed before the page appears.
    btnLeftPanel_Games->OnClick = [this](QObject *) { BtnLeftPanel_GamesClick(); };
    btnLeftPanel_Statistic =
        button(QStringLiteral("btnLeftPanel_Statistic"), QStringLiteral("page_statistic"), 118, tbsStatistic);
    btnLeftPanel_Sounds = button(QStringLiteral("btnLeftPanel_Sounds"), QStringLiteral("page_sounds"), 167, tbsSounds);
    btnLeftPanel_FiscalStatistic = button(QStringLiteral("btnLeftPanel_FiscalStatistic"), QStringLiteral("page_fiscal"),
                                          219, tbsFiscalStatistic);
    btnLeftPanel_Settings =
        button(QStringLiteral("btnLeftPanel_Settings"), QStringLiteral("page_settings"), 274, tbsSettings);
    btnLeftPanel_ParamsComplect = button(QStringLiteral("btnLeftPanel_ParamsComplect"), QStringLiteral("page_params"),
                                         348, tbsParamsComplect);
    btnLeftPanel_ParamsComplect->setVisible(false);
}

// The one place where the page and the state of the page buttons change together. Switching the
// stack directly would leave the button of the old page disabled and that page out of reach.
void TMainForm::ShowWorkspacePage(QWidget *APage)
{
    pgcGeneralCenterControl->setCurrentWidget(APage);
    // Asked at each switch and not remembered, since an audio output can come or go while the
    // program runs; AudioOutputChanged covers the time between two switches.
    const bool sound = GetManagerSounds()->BassInit();
    const std::pair<TSpriteButton *, QWidget *> buttons[] = {
        {btnLeftPanel_ScenariyGames, tbsScenariyGames}, {btnLeftPanel_Games, tbsGames},
        {btnLeftPanel_Statistic, tbsStatistic},         {btnLeftPanel_Sounds, tbsSounds},
        {btnLeftPanel_FiscalStatistic, tbsFiscalStatistic}, {btnLeftPanel_Settings, tbsSettings},
        {btnLeftPanel_ParamsComplect, tbsParamsComplect}};
    // A button is enabled when its page is not the one shown, and the sounds button also needs an
    // audio output. With the sounds page open and an output present its button is off by the first
    // condition; with no output it is off on each page.
    for (const auto &[b, p] : buttons)
        b->setEnabled(p != APage && (b != btnLeftPanel_Sounds || sound));
}

// Builds the caption of the games page from two sources: the name comes from the combo's current
// entry, the length from the scenario the scene holds. Either may be absent, which gives an empty
// name or a length of 1.
QString TMainForm::ScenariyLine() const
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    // The scene holds the selected scenario read in full.
    const std::shared_ptr<TScenariy> s = FScene ? FScene->Scenariy() : nullptr;
    const QString name = cmbScenariyList ? cmbScenariyList->currentText() : QString();
    // The shown length is at least one minute. A scenario time of 15 shows as 15, a time of 0
    // shows as 1, and so does the case where the scene holds no scenario.
    const int minutes = s ? std::max(1, s->ScenariyTime()) : 1;
    return lang->ScenariyGame_Scenariy + u' ' + name + QStringLiteral(" ( ") + QString::number(minutes) + u' '
           + lang->Word_min + QStringLiteral(" )");
}

void TMainForm::BtnLeftPanel_GamesClick()
{
    if (Label170)
        Label170->setText(ScenariyLine());
    ShowWorkspacePage(tbsGames);
}

// Also runs after an Initialize that returned false, when many members were still unset. Deleting
// a null pointer and resetting an empty unique_ptr do nothing, so the steps need no record of how
// far the start came, apart from the checks written out below.
TMainForm::~TMainForm()
{
    // FormDestroy. Objects of the parts not built yet (report runner, rosters,
    // statistics views and tiles, sound list, fiscal log list, tagger
    // parameter list, device managers, pop-up menu) are freed here, in that
    // order, by their parts: the scene before the TV-output server, the kit
    // manager after the lists, the scenario manager last.

    // 2. The reports end before anything they read goes: the personal
    // report's runner drops a pass under way, the general report's
    // preparation is interrupted and joined.
    if (fManagerIndividualPlayerStatisticReports)
        fManagerIndividualPlayerStatisticReports->Finish();
    FreePrintReportGeneralStatistic();

    // The handler captured this window. The application object lives on after it, and an exception
    // that reached the event loop later would call into freed memory.
    if (auto *app = dynamic_cast<TApplication *>(QCoreApplication::instance()))
        app->SetOnException(nullptr);
    // The access manager outlives the window: a later change of level must
    // not reach a destroyed window.
    GetAccessManager()->SetOnChangeAccessMode(nullptr);
    // Initialize registers the window near its end, so a start that failed earlier left no entry.
    // The comparison keeps this destructor from clearing a registration that is not its own.
    if (MainForm() == this)
        SetMainForm(nullptr);
    // The sound manager outlives the window.
    if (FTLXSoundListBox) {
        // Initialize sets these three handlers right after it makes the sound list, so the list's
        // presence stands for the handlers being set. All three captured this window and must go
        // before it does.
        GetManagerSounds()->OnSoundState = nullptr;
        GetManagerSounds()->OnSoundPosition = nullptr;
        GetManagerSounds()->OnAudioOutputChanged = nullptr;
    }

    // No statistics refresh while things go.
    if (FCore)
        FCore->SetStatisticTimersEnabled(false);
    // The rosters report their rows to the session, which reaches the
    // scene: both go before the scene.
    if (FScenariyManager)
        FScenariyManager->OnUpdateScenariyList = nullptr;
    delete FPlayerTableControlManager;
    FPlayerTableControlManager = nullptr;
    // The core was given a raw pointer to the game object and therefore goes first.
    FCore.reset();
    FGame.reset();

    // The device managers go first: their handlers reach the event lists,
    // the scene and the TV-output server freed below.
    FreeManagerKTKelmo();
    // The manager also leaves the device server's client list inside this call, so no packet can
    // reach it once it is freed.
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
    fManagerIndividualPlayerStatisticReports.reset();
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
    delete FTLXTagerParamsListBox;
    FTLXTagerParamsListBox = nullptr;

    // 6. The kit manager: no longer the program's, then freed.
    SetManagerTagers(nullptr);
    // By now GetManagerTagers() returns null. The connect and disconnect handlers set in
    // Initialize look the manager up through that function and skip on null, so an event raised
    // while the kits are being destroyed finds nothing to call.
    FManagerTagers.reset();
    // The kit panel grid and its menu, which the kit manager drove.
    delete FTagerPanels;
    FTagerPanels = nullptr;
    // The menu has no parent widget, so nothing else frees it. The panels were given its raw
    // pointer, hence it goes after them.
    FGeneralPlayersPopupMenu.reset();

    // 7. The scenario manager.
    FScenariyManager.reset();

    // The settings: "config.ini", then the profile.
    if (!GetAppSettingManager()->SaveSetting())
        GetLogFile()->WriteError(QStringLiteral("Save config: ") + GetAppSettingManager()->ErrorString());
    // The two saves do not depend on each other: a failure of the first is logged and the second
    // is still tried. At this point there is no window left to show a message in, so the log is
    // where a failure can be seen.
    if (!GetProfileSettingManager()->SaveSetting())
        GetLogFile()->WriteError(QStringLiteral("Save profile: ") + GetProfileSettingManager()->ErrorString());

    // The temporary folder goes when it is empty.
    const QByteArray temp = QFile::encodeName(TempDir());
    // rmdir removes an empty folder and fails on any other. Files still lying in the folder are
    // therefore kept, and the failure ends in the log without stopping the shutdown.
    if (::rmdir(temp.constData()) != 0) {
        // Saved at once, because the string building and the logging below may make system calls
        // that overwrite errno.
        const int err = errno;
        GetLogFile()->WriteError(QStringLiteral("RmDir: \"") + GetExeDir() + QStringLiteral("Temp\" Error:")
                                 + systemErrorText(err));
    }
    GetLogFile()->Trace(QStringLiteral("Stop ") + FCaption);
}

// The folder name is appended without a separator, so GetExeDir() has to return a path that ends
// in a slash. AllGameStatisticFileName relies on the same.
QString TMainForm::TempDir() const { return GetExeDir() + QStringLiteral("Temp"); }

// Has to be called before Initialize, which runs the start function as its last step; an empty
// function means no device server is started. Initialize uses the port just for the text of the
// error message.
void TMainForm::SetDeviceServerStart(TStartDeviceServer AStart, quint16 AUdpDataPort)
{
    FStartDeviceServer = std::move(AStart);
    FUdpDataPort = AUdpDataPort;
}

// Logs first and shows second, so that the cause is on record even if the program is ended while
// the dialog is open. It does not end the program: the caller has to return false.
void TMainForm::FatalStartupError(const QString &AText)
{
    GetLogFile()->WriteError(AText);
    ShowMessageDialog(AText, mtError, mbOK);
}

// Must run once, before the window is shown. It returns false when the temporary folder cannot be
// made or the device server does not start; the operator has then been told, and the caller is
// expected to destroy the window. The order is binding: stores before their views, the event logs
// and stores before the session that receives their pointers, the session before the scenario list
// that calls it, and the device server after everything its events can reach.
bool TMainForm::Initialize()
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();

    // 1. The temporary folder.
    const QByteArray temp = QFile::encodeName(TempDir());
    // mkdir is tried just when nothing of that name exists, so a folder left from an earlier run
    // is used again. The mode 0777 is narrowed by the process's umask.
    struct stat st {};
    if (::stat(temp.constData(), &st) != 0 && ::mkdir(temp.constData(), 0777) != 0) {
        // Kept before the message is built, for the same reason as in the destructor.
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
    // Both views' print requests, the charts (19.) and the rank choice.
    InitStatisticPages();

    // 6. Statistics timers off.

    // 7. The kit panels' pop-up menu, without owner; its items and their
    // rebuilding at every opening come with the kit menu.
    FGeneralPlayersPopupMenu = std::make_unique<QMenu>();
    FGeneralPlayersPopupMenu->setObjectName(QStringLiteral("GeneralPlayersPopupMenu"));
    connect(FGeneralPlayersPopupMenu.get(), &QMenu::aboutToShow, this, [this] { GeneralPlayersPopupMenuPopup(); });

    // 8. The kit panel grid, filling tbshtTagers; every part of a kit panel
    // gets the menu and the window's two handlers.
    {
        TTagerPanelHandlers handlers;
        handlers.PopupMenu = FGeneralPlayersPopupMenu.get();
        handlers.OnAllowedDragDrop = [this](QObject *ASender, int APlayerID, QColor &AColor) {
            return ImageWithDragDrop_AllowedDragDropEvent(ASender, APlayerID, AColor);
        };
        // The press records the kit in Right_mouse_panel_id. The pop-up menu and its handlers read
        // that field later to know which kit they are about.
        handlers.OnMouseDown = [this](QObject *ASender, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                      int AX, int AY) { ImageWithMouseDownEvent(ASender, AButton, AShift, AX, AY); };
        FTagerPanels = new TTLXTagerPanels(tbshtTagers, handlers);
        tbshtTagers->layout()->addWidget(FTagerPanels);
    }

    // 9. The scene; its players reach the statistics and the TV output.
    FScene = std::make_unique<TTLXScene>();
    // The scene exists before the core does and outlives it in the destructor, so notifications
    // can arrive while there is no core to take them. The check drops them.
    FScene->OnSceneNotify = [this](TTLXPlayer *ASender, TTypeAction AAction) {
        if (FCore)
            FCore->SceneNotifyEvent(ASender, AAction);
    };

    // 10. The control-point, game-station and multi-function device
    // managers.
    CreateManagerKTKelmo();
    CreateManagerQV();
    CreateManagerDravik();

    // 11. The game-event list.
    FTLXGameEventListBox = TCustomControlTable::Create<TTLXGameEventListBox>(Panel81);
    Panel81->layout()->addWidget(FTLXGameEventListBox);
    // A ceiling of 1000 entries keeps a long session from growing the list without limit; the
    // system-event list gets the same.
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
    GetManagerSounds()->OnAudioOutputChanged = [this](TTLXManagerSounds *, bool AAvailable) {
        AudioOutputChanged(AAvailable);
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
    FTLXTagerParamsListBox = TCustomControlTable::Create<TTLXTagerParamsListBox>(nullptr);
    // Created without a parent; adding it to the page's layout gives it one. The destructor still
    // deletes it explicitly, which also detaches it from the page.
    tbsParamsComplect->layout()->addWidget(FTLXTagerParamsListBox);

    // 17. The TV-output server, not yet listening.
    fTVOutServer = std::make_unique<TTVOutServer>();
    fTVOutServer->OnTVOutServerStatus = [this](const ITVOutApiEx &AClient, TTVOUTManagerAction AAction, int AActive) {
        if (FCore)
            FCore->TVOutServerStatusEvent(AClient, AAction, AActive);
    };
    EdtTVOutServerHost->setText(GetLocalIPAddress());
    {
        // Showing the profile's values writes none of them back.
        TProfileSettingManager *profile = GetProfileSettingManager();
        // Setting a spin box emits valueChanged, and that handler writes to the profile, so both
        // spin boxes are silenced. The check boxes below need no blocker: their handlers listen to
        // clicked, which setChecked does not emit.
        const QSignalBlocker port(EdtTVOutServerPort);
        const QSignalBlocker delay(SpCorrectTimeChanegPlayerBlock);
        // The field accepts 1 to 65535 and pulls other values to the nearest end. A profile value
        // of 70000 shows as 65535 while the profile keeps 70000, which TVOUTActive then refuses
        // with a log entry.
        EdtTVOutServerPort->setValue(profile->tvout_server_port());
        CbxTVOUTAutoConnect->setChecked(profile->tvout_auto_connect());
        CbxTVOutShowTimer->setChecked(profile->tvout_show_timer());
        SpCorrectTimeChanegPlayerBlock->setValue(profile->tvout_TimeChanegPlayerBlock());
    }
    // The server exists but does not listen yet, so this leaves Connect and the address fields
    // enabled and Disconnect disabled.
    ActTVOutUpdate();

    // 18. The access settings tab.
    FillAccessSettings();

    // 19.-20. Chart titles, debug controls.
    PrepareDebugMode();

    // 21. The game state: the session core's, made with the rosters (26).

    // 22. Kit number lists.
    // 23. The window bounds and settings controls.
    fChangeIdPage->FillComplectIDLists();
    LoadProfileSettingsToControls();
    // A function and not three stored pointers: the page asks when it needs the managers and so
    // gets null for one that has been freed.
    fChangeIdPage->Managers = [this] {
        return TServiceManagers{FManagerKTKelmo.get(), FManagerQV.get(), FManagerDravik.get()};
    };
    fChangeIdPage->IsGamePlay = [this] { return IsGamePlay(); };

    // 24.
    FTLXSystemEventListBox->AddEvent(lang->Config_T1stpro);
    FTLXSystemEventListBox->AddEvent(lang->Config_T1stsrv);

    // 25. Start pages.
    ShowWorkspacePage(tbsScenariyGames);
    AdvPageControl1->setCurrentWidget(tbshtTagers);

    // 26. The rosters, and the game session that gives their rows meaning.
    CreateSession();

    // 27. The scenario folder, listed into the scenario combo, which
    // selects a scenario.
    FScenariyManager->OnUpdateScenariyList = [this](TScenariyManager *, const TScenariyNameList &AList) {
        // No null check is needed here. CreateSession has just made the core, and the destructor
        // clears this handler before the core goes.
        FCore->UpdateScenariyListEvent(AList);
    };
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard takes the wait cursor back also when reading the folder throws; otherwise it
        // would stay for the rest of the run.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        FScenariyManager->LoadScenariyDirectory();
    }

    // 28. The all-games statistics, read with the calculation paused.
    FAllGameStatisticBox->StopCalcStatistic();
    LoadAllGameStatistic();
    // Started again whatever came of the load: LoadAllGameStatistic deals with an unreadable file
    // itself and returns normally.
    FAllGameStatisticBox->StartCalcStatistic();
    RefreshAllGameStatistik(false);

    // 29. The statistics refresh runs from here on; 30. tagger parameter
    // rows.
    FCore->SetStatisticTimersEnabled(true);
    FTLXTagerParamsListBox->Init(127);

    // 31. Access rights follow the access manager.
    GetAccessManager()->SetOnChangeAccessMode(
        [this](TTLXAccessManager *, TTLXAccessMode AAccessMode) { ApplyAccessMode(AAccessMode); });

    // 32. TV-output view.

    // 33. The kit manager (it registers with the device server and starts
    // its ping), the program's one.
    FManagerTagers = std::make_unique<TManagerTagersClass>();
    // Made known to the program before its handlers are set, since those look the manager up
    // through GetManagerTagers().
    SetManagerTagers(FManagerTagers.get());
    // The handlers capture nothing and find the kit by its number at the time of the event. An
    // unknown number, or no manager during shutdown, gives null and the event is ignored.
    FManagerTagers->OnComplectConnect = [](QObject *, const int AID) {
        if (TTLXTagerComplect *kit = GetManagerTagers() ? GetManagerTagers()->GetTagerComplect(AID) : nullptr)
            kit->SetReconnect(true);
    };
    FManagerTagers->OnComplectDisConnect = [](QObject *, const int AID) {
        if (TTLXTagerComplect *kit = GetManagerTagers() ? GetManagerTagers()->GetTagerComplect(AID) : nullptr)
            kit->SetReconnect(false);
    };

    // Registered ahead of the device server, so that code handling the first packet already finds
    // the window through MainForm().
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

// A file that loads, or any result other than the two named below, leaves the file where it is.
// With a wrong mark or damaged content the file is renamed to ".bak", the program goes on, and the
// save at closing writes a new file under the old name.
void TMainForm::LoadAllGameStatistic()
{
    const QString path = AllGameStatisticFileName();
    const TStatisticLoadResult result = FAllGameStatisticBox->LoadFromFile(path);
    if (result != TStatisticLoadResult::WrongMark && result != TStatisticLoadResult::Damaged)
        return;
    // What could not be read is kept for the operator, not overwritten by
    // the save at shut-down.
    const QString backup = path + QStringLiteral(".bak");
    // QFile::rename does not overwrite an existing target, so an older backup has to go first. One
    // generation of backup is kept.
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

// Returns false just when a save was tried and failed, after the operator has seen the error.
// Having no store, or a file that must be left alone, counts as success. closeEvent and
// EndSessionClose go on closing either way, so a full disk cannot hold the program open.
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

// In a Qt dialog the Esc key arrives as reject(), which would hide the window without a close
// event. Passing it to close() brings the question, the stop of a running game and the saves of
// closeEvent into play.
void TMainForm::reject() { close(); }

void TMainForm::showEvent(QShowEvent *AEvent)
{
    TForm::showEvent(AEvent);
    // A window can be shown many times, for instance after being hidden, but the steps below
    // belong to the first showing: repeated, they would reset the countdown choice, the chosen
    // tabs and the music.
    if (FClosed || FShown)
        return;
    // Set before the steps, not after them, so that a show event raised by one of them does not
    // start the sequence again. AudioOutputChanged also reads this flag and leaves the first sound
    // state to this method.
    FShown = true;
    // 2. The device panels one below the other: multi-function devices,
    // control points, game stations.
    StackDevicePanels();
    // 3. The texts of the active language.
    TranslateLang();
    // Mode-dependent controls and statistics pages join with their parts.
    // 7. Sounds only with a working audio output (the countdown choice and
    // the sounds page button follow it when they are built).
    TTLXManagerSounds *sounds = GetManagerSounds();
    Panel7->parentWidget()->setEnabled(sounds->BassInit());
    // 4. The start without settings only outdoors.
    BtnStartGameNoSetting->setVisible(GetAppSettingManager()->AppType() == AptNoTulex);
    fChangeIdPage->pnlChangeTypeTager->setVisible(GetAppSettingManager()->AppType() == AptNoTulex);
    fChangeIdPage->TranslateLang();
    // 7. The countdown needs sounds.
    CmbBeforeGamePauseMode->setEnabled(sounds->BassInit());
    // 6. The statistics page shows the current game's players.
    pgctrlAllStatistic->setCurrentWidget(tbsCurrGameStatistic);
    pgctrlCurrGameStatistic->setCurrentWidget(AdvCurrTabStatisticPlayers);
    pgctrlAllGameStatistic->setCurrentWidget(AdvAllTabStatisticPlayers);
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

// Starts or stops the TV-output server; harmless before the server is made. The port is read from
// the profile at each start, so an edited port takes effect at the next start and not in a running
// server.
void TMainForm::TVOUTActive(bool AValue)
{
    if (!fTVOutServer)
        return;
    if (AValue) {
        const int port = GetProfileSettingManager()->tvout_server_port();
        // A hand-edited profile may hold any number; cut to 16 bits it would
        // be another port, and the TV output would wait on the wrong one.
        if (port < 1 || port > 65535) {
            // Nothing was started, so the method leaves without refreshing the buttons: they still
            // show the true state.
            GetLogFile()->WriteError(QStringLiteral("TV output: server_port %1 is not a port (1..65535)").arg(port));
            return;
        }
        fTVOutServer->SetServerPort(port);
        fTVOutServer->Start();
    } else {
        fTVOutServer->Stop();
    }
    // The controls follow the server's own Active() and not AValue, so a start that did not
    // succeed leaves Connect enabled for another try.
    ActTVOutUpdate();
}

void TMainForm::closeEvent(QCloseEvent *AEvent)
{
    // The window has already been closed, by an accepted event or by the end of the desktop
    // session. Asking or saving a second time would be wrong, so the event just passes.
    if (FClosed) {
        AEvent->accept();
        return;
    }
    // On Yes a game in play ends first, as with the stop button.
    const bool yes = FCore ? FCore->CloseQuery(true)
                           : ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Message_CloseProgram,
                                               mtConfirmation, mbYes | mbNo)
                                 == mrYes;
    // The desktop session may have ended while the question was up (and
    // answered it Cancel).
    if (FClosed) {
        AEvent->accept();
        return;
    }
    if (!yes) {
        AEvent->ignore();
        return;
    }
    // Set before the saves. A failed statistics save opens a dialog, and while that is up the
    // end-of-session signal can arrive; EndSessionClose then sees the flag and leaves, so nothing
    // is saved or announced twice.
    FClosed = true;
    // The statistics timers stop here by their part.
    SaveWindowBounds();
    SaveAllGameStatistic();
    AEvent->accept();
    // The main block listens to this signal through a queued connection and leaves its event loop
    // on it. The window is destroyed after that and not inside this handler.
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
    // geometry() of a maximised window is about the whole screen. Stored as it is, the window
    // would come back at that size when restored next time, so the normal bounds are stored
    // instead, with the rectangle remembered by changeEvent as the fallback where Qt has none.
    if (isMaximized())
        bounds = normalGeometry().isValid() ? normalGeometry() : FFormBoundsRect;
    profile->SetAppBounds(TRect::FromQRect(bounds));
}

void TMainForm::LoadWindowBounds()
{
    TProfileSettingManager *profile = GetProfileSettingManager();
    // Back to the normal state first, so that the geometry below is applied to the normal window
    // and not to a maximised one.
    setWindowState(Qt::WindowNoState);
    QScreen *screen = QGuiApplication::primaryScreen();
    const TWindowBounds fitted = FitWindowBounds(profile->AppBounds(), screen ? screen->geometry() : QRect(),
                                                 screen ? screen->availableGeometry() : QRect(), size());
    // The minimum goes before the geometry. The constructor set the designed size as minimum, and
    // setGeometry would stretch smaller fitted bounds up to it.
    setMinimumSize(fitted.Minimum);
    // Null bounds mean there is nothing usable to place the window by; it then keeps the size it
    // has.
    if (!fitted.Bounds.isNull()) {
        FFormBoundsRect = fitted.Bounds;
        setGeometry(FFormBoundsRect);
    }
    // Maximised last, so that the bounds just set become the ones the window returns to.
    if (profile->WindowMaximized())
        setWindowState(Qt::WindowMaximized);
}

// Opens the scenario editor modally, on a given device or kit when the parameters name one, and
// reads the scenario folder again afterwards. The pop-up menu passes a kit number with ItPlayer,
// the settings button an empty name.
void TMainForm::ShowScenariyEditor(const QString &AParamAdaptorName, TTLXItemType AParamItemType)
{
    if (!FScenariyManager)
        return;
    // The scenario page's selected entry; the built-in default (the list's
    // last entry) when none is.
    const int selected = cmbScenariyList ? cmbScenariyList->currentIndex() : -1;
    // With four scenarios a selection of 2 is used as it is, while -1 (nothing selected) or 7
    // (beyond the list) both give 3, the last entry.
    const int index = selected >= 0 && selected < FScenariyManager->Count() ? selected : FScenariyManager->Count() - 1;
    // The editor takes the list event while it lives; whatever listened
    // before gets it back.
    const TOnUpdateScenariyListEvent own = FScenariyManager->OnUpdateScenariyList;
    {
        // The braces end the editor's life before the handler is put back, so nothing the editor
        // does while it is destroyed can undo that.
        TfrmScenariyEditor editor(FScenariyManager.get(), this);
        editor.Initialize(index);
        editor.Translate();
        editor.SetParams(AParamAdaptorName, AParamItemType);
        editor.ShowModal();
    }
    // Restored before the folder is read, because that reading reports through this handler. In
    // the other order the combo and the core would not hear of the new list.
    FScenariyManager->OnUpdateScenariyList = own;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Read again without asking how the editor was left, so the list shows what is on disk even
    // after a cancelled edit.
    FScenariyManager->LoadScenariyDirectory();
}

// ---- Reports ------------------------------------------------------------------

void TMainForm::BtnCurrGameStatistic_PrintClick() { PrintReportGeneralStatistic(FCurrGameStatisticBox.get()); }

void TMainForm::BtnAllGameStatistic_PrintClick() { PrintReportGeneralStatistic(FAllGameStatisticBox.get()); }

// Prints one statistics store. Preparation reports back through two events: the first locks the
// window and shows the wait form, the second unlocks it and opens the preview. During a game the
// request is refused with a warning, since the figures are still changing.
void TMainForm::PrintReportGeneralStatistic(TTLXStatisticBox *AStatisticBox)
{
    if (IsGamePlay()) {
        ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Config_F1noopsts, mtWarning, mbOK);
        return;
    }
    TPrintReportGeneralStatistic *report = GetPrintReportGeneralStatistic();
    // The report object is shared by both stores and outlives this call, so its handlers are set
    // before each run. They capture the window, which is why the destructor frees the report
    // early.
    report->OnBeginPrepareReport = [this](TPrintReportGeneralStatistic *ASender) {
        BeginPrepareReportGeneralEvent(ASender);
    };
    report->OnEndPrepareReport = [this](TPrepareReportThread *ASender) { EndPrepareReportGeneralEvent(ASender); };
    report->PreparePrint(AStatisticBox);
}

void TMainForm::BeginPrepareReportGeneralEvent(TPrintReportGeneralStatistic *Sender)
{
    // With the window disabled the operator can start neither a game nor another report while the
    // figures are being read. EndPrepareReportGeneralEvent has to follow, or the window would stay
    // locked.
    setEnabled(false);
    GetPleaseWaitForm()->SetCanCloseDialog(false);
    // show() and not a modal call: control has to return to the preparation that raised this
    // event.
    GetPleaseWaitForm()->show();
    // The rank calculation's choice; its page keeps it in the profile.
    Sender->ReportGeneralStatistic()->SetRankCalcType(GetProfileSettingManager()->CalculationRankType());
}

void TMainForm::EndPrepareReportGeneralEvent(TPrepareReportThread *)
{
    setEnabled(true);
    // The right to close is given back before close() is called, as the reverse of the lock made
    // at the beginning.
    GetPleaseWaitForm()->SetCanCloseDialog(true);
    GetPleaseWaitForm()->close();
    GetPrintReportGeneralStatistic()->ShowPrint();
}

void TMainForm::PrintIndividualStatisticEvent(TTLXStatisticBox *Sender)
{
    // Made at the first personal report and kept for later ones. Its handlers are therefore set
    // once, while the store to print from is set at each call.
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
    // PreparePrintIndividualEvent asks the runner for this store to find the matching view, so it
    // has to be in place before Print() starts.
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
    // The reverse of BeginReportPrepareEvent, step for step. Unlike the general report, no preview
    // is opened here.
    setEnabled(true);
    GetPleaseWaitForm()->SetCanCloseDialog(true);
    GetPleaseWaitForm()->close();
}

void TMainForm::PreparePrintIndividualEvent(TManagerReports *Sender, TReportGeneralDataModule *AModule)
{
    // The events carry base-class pointers. If either is of another kind, or no store is set, the
    // method leaves and the module keeps the player list it has.
    auto *module = dynamic_cast<TReportIndividualStatisticDataModule *>(AModule);
    auto *runner = dynamic_cast<TManagerIndividualPlayerStatisticReports *>(Sender);
    TTLXStatisticBox *box = runner ? runner->StatisticBox() : nullptr;
    if (!module || !box)
        return;
    // The players selected in the store's view, in row order.
    TTLXStatisticBoxView *view = box == FCurrGameStatisticBox.get()  ? FCurrGameStatisticView
                                 : box == FAllGameStatisticBox.get() ? FAllGameStatisticView
                                                                     : nullptr;
    // Stays empty when nothing is selected in the view or when the store belongs to neither view,
    // and is handed over in that state.
    TIntegerList players;
    if (view)
        view->GetPlayerSelected(players);
    module->SetPlayerList(players);
}

void TMainForm::ApplicationException(const QString &)
{
    // The message parameter is left unused: the report window gathers its own text.
    ShowExceptionReport(this);
}

// The status panels of the adaptors come with the device panels; until then
// the add events make none (AddKTKelmoAdaptorEvent and its siblings).
void TMainForm::CreateManagerKTKelmo()
{
    FManagerKTKelmo = std::make_unique<TManagerKTKelmo>();
    // Set before InitKTKelmoAdaptors so that adaptors announced while they are being made already
    // get their panels. The other two managers follow the same pattern.
    FManagerKTKelmo->OnAddKTKelmoAdaptor = [this](TTLXAdaptorProto *A) {
        AddDeviceAdaptorPanel(A, new TFormKTKelmoPanel, tbshtKTKelmo);
    };
    FManagerKTKelmo->OnKTKelmoConnect = [this](QObject *, const int AID) {
        DeviceConnectEvent([AID] { GetStringGridScena()->StartInGameKTKelmo(AID, true); });
    };
    FManagerKTKelmo->InitKTKelmoAdaptors();
    // Last, because from here on the device server may pass messages to the manager, which needs
    // its adaptors and handlers in place. FreeManagerKTKelmo takes the registration back.
    GetManagerProtoServer()->AddDeviceProtoClient(FManagerKTKelmo.get());
}

void TMainForm::CreateManagerQV()
{
    FManagerQV = std::make_unique<TManagerQV>();
    FManagerQV->OnAddQVAdaptor = [this](TTLXAdaptorProto *A) { AddDeviceAdaptorPanel(A, new TFormQVPanel, tbshtQV); };
    // The number is copied into the inner function, so the function can be handed on to the core
    // without referring to anything in this call.
    FManagerQV->OnQVConnect = [this](QObject *, const int AID) {
        DeviceConnectEvent([AID] { GetStringGridScena()->StartInGameQV(AID, true); });
    };
    FManagerQV->InitQVAdaptors();
    GetManagerProtoServer()->AddDeviceProtoClient(FManagerQV.get());
}

void TMainForm::CreateManagerDravik()
{
    FManagerDravik = std::make_unique<TManagerDravik>();
    FManagerDravik->OnAddDravikAdaptor = [this](TTLXAdaptorProto *A) {
        AddDeviceAdaptorPanel(A, new TFormDravikPanel, tbshtDravik);
    };
    FManagerDravik->OnDravikConnect = [this](QObject *, const int AID) {
        DeviceConnectEvent([AID] { GetStringGridScena()->StartInGameDravik(AID, true); });
    };
    FManagerDravik->InitDravikAdaptors();
    GetManagerProtoServer()->AddDeviceProtoClient(FManagerDravik.get());
}

void TMainForm::AddDeviceAdaptorPanel(TTLXAdaptorProto *AAdaptor, TfrmOtherDeviceCustomPanel *APanel, QWidget *ATab)
{
    // The widget and the logic are two objects: the adaptor is linked to the toolkit-free core of
    // the panel, while the tab owns the widget that contains it.
    TOtherDeviceCustomPanel &panel = APanel->Core();
    // Linked before Initialize, so that the adaptor already knows its panel when the panel first
    // reads it.
    AAdaptor->SetPanel(&panel);
    // The tab owns the panel; should it go first, its adaptor forgets it.
    // The manager is the connection's context: its adaptors go with it.
    if (auto *manager = dynamic_cast<QObject *>(AAdaptor->Owner()))
        connect(APanel, &QObject::destroyed, manager, [AAdaptor, &panel] {
            // When destroyed is emitted the panel's own part is already gone, so its address is
            // just compared and not used. The comparison also spares a newer panel that the
            // adaptor may have been given in the meantime.
            if (AAdaptor->Panel() == &panel)
                AAdaptor->SetPanel(nullptr);
        });
    APanel->setParent(ATab);
    // Giving a widget a new parent hides it, so it has to be shown again explicitly.
    APanel->show();
    panel.Initialize(AAdaptor);
    panel.OnSettingAdaptor = [](TOtherDeviceCustomPanel *, const QString &, TTLXItemType) {
        // The scenario editor opens here on the device's page, then the
        // scenario folder is read again; both come with the editor.
    };
    // Before the session exists and after it has gone the answer is no.
    panel.OnCanPopupMenuEnabled = [this](TOtherDeviceCustomPanel *) { return FCore && FCore->CanPopupMenuEnabledEvent(); };
}

void TMainForm::DeviceConnectEvent(const std::function<void()> &AStartInGame)
{
    if (!FCore)
        return;
    try {
        // The core decides what a device that connects means for the game and gets the device's
        // own start call as a function. That keeps one path for the three kinds of device.
        FCore->DeviceConnectEvent(AStartInGame);
    } catch (const Exception &e) {
        // The error ends here and is logged, so one device that cannot be started does not break
        // the handling of the connection that raised the event.
        GetLogFile()->WriteError(QStringLiteral("PauseGame to all: ") + e.Message());
    }
}

template <class TManager>
static void StackPanels(TManager *AManager, QWidget *ATab)
{
    if (!AManager || !ATab)
        return;
    // Places the panels from the top down. Heights of 100 and 120 give positions 0 and 100 and a
    // tab 220 high, as wide as the widest panel. An adaptor without a panel is skipped and leaves
    // no gap.
    int top = 0;
    int width = 0;
    for (int i = 0; i < AManager->Count(); ++i) {
        auto *panel = dynamic_cast<TfrmOtherDeviceCustomPanel *>(AManager->GetItems(i)->Panel());
        if (!panel)
            continue;
        panel->move(0, top);
        top += panel->height();
        width = std::max(width, panel->width());
    }
    ATab->resize(width, top);
    // The minimum is set along with the size so that nothing can squeeze the tab below its
    // content; the scroll area then offers its bar instead.
    ATab->setMinimumSize(width, top);
}

void TMainForm::StackDevicePanels()
{
    StackPanels(FManagerDravik.get(), tbshtDravik);
    StackPanels(FManagerKTKelmo.get(), tbshtKTKelmo);
    StackPanels(FManagerQV.get(), tbshtQV);
}

void TMainForm::AdvPageControl1Change()
{
    QWidget *page = AdvPageControl1->currentWidget();
    // The tab control's page is the scroll area, while the tab fields hold the widget inside it.
    // The two steps up pass the viewport and reach the page that can be compared.
    const auto is = [page](QWidget *ATab) { return ATab && page == ATab->parentWidget()->parentWidget(); };
    // The flag marks a changed arrangement that is carried out when its tab is next opened. It is
    // cleared after stacking, so later visits cost nothing.
    if (is(tbshtDravik) && FManagerDravik && FManagerDravik->NeedAlignPanels) {
        StackPanels(FManagerDravik.get(), tbshtDravik);
        FManagerDravik->NeedAlignPanels = false;
    } else if (is(tbshtKTKelmo) && FManagerKTKelmo && FManagerKTKelmo->NeedAlignPanels) {
        StackPanels(FManagerKTKelmo.get(), tbshtKTKelmo);
        FManagerKTKelmo->NeedAlignPanels = false;
    }
}

void TMainForm::FreeManagerKTKelmo()
{
    if (!FManagerKTKelmo)
        return;
    // Unregistered before it is freed; the other way round the device server would still hold a
    // pointer to a dead object. The early return above makes a second call, or one after a failed
    // start, harmless.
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

// Entry points such as this one are called from device code at any time. Without a session the
// answer is false, and the commands that follow do nothing.
bool TMainForm::HasPlayerInGame(int APlayerID) { return FCore && FCore->HasPlayerInGame(APlayerID); }
void TMainForm::ChangePlayerTeamFromPult(int TeamIn, int PlayerID)
{
    if (FCore)
        FCore->ChangePlayerTeamFromPult(TeamIn, PlayerID);
}

void TMainForm::CheatingPlayer(int PlayerID)
{
    if (FCore)
        FCore->CheatingPlayer(PlayerID);
}

void TMainForm::ZombiKillPlayer(int AUmerID, int AKillerID)
{
    if (FCore)
        FCore->ZombiKillPlayer(AUmerID, AKillerID);
}
void TMainForm::BombExplodeByWiFi(const IDeviceApi &AClient) { ExplodeBombByWiFi(AClient); }

void TMainForm::AudioOutputChanged(bool AAvailable)
{
    // Before the first showing, the showing reads BassInit itself.
    if (!FShown || FClosed)
        return;
    Panel7->parentWidget()->setEnabled(AAvailable);
    CmbBeforeGamePauseMode->setEnabled(AAvailable);
    // The same rule as in ShowWorkspacePage: the button of the open page stays off even when an
    // output appears. If the output goes while the sounds page is open, the page stays and its
    // list is disabled above.
    btnLeftPanel_Sounds->setEnabled(AAvailable && pgcGeneralCenterControl->currentWidget() != tbsSounds);
}

void TMainForm::SoundStateEvent(TTLXManagerSounds *, TTLXSoundChannelType ASoundChannelType,
                                TTLXSoundStateType ASoundStateType, TTLXSound *ASound)
{
    // The core gets the sound's type and file name, not the object, so an event without a sound
    // cannot be passed on and is dropped.
    if (FCore && ASound)
        FCore->SoundStateEvent(ASoundChannelType, ASoundStateType, ASound->SoundType(), ASound->SoundFileName());
}

void TMainForm::SoundPositionEvent(TTLXManagerSounds *, TTLXSoundChannelType AChannel, TTLXSoundType ASoundType,
                                   int APositionMinute, int APositionSecund)
{
    if (FCore)
        FCore->SoundPositionEvent(AChannel, ASoundType, APositionMinute, APositionSecund);
}

ITagerPanels *TMainForm::TagerPanels() { return FTagerPanels; }

// Says whether a kit may be dragged into a team and in which colour its image is drawn. A number
// without a panel, or a kit in the service state, is refused and the colour is left untouched.
bool TMainForm::ImageWithDragDrop_AllowedDragDropEvent(QObject *, int APlayerID, QColor &AColorPanel)
{
    TfrmTagerPanel *panel = FTagerPanels ? FTagerPanels->GetTagerPanel(APlayerID) : nullptr;
    if (!panel || panel->TagerState() == AsService)
        return false;
    // The colours are written in TColor order, with blue in the higher byte and red in the lowest:
    // 0x003642F4 for the red team is red F4, green 42, blue 36. This first value stands for a kit
    // outside the four teams.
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

// Finds which kit was pressed. The kit's image knows its number directly; from any other part the
// search climbs the parents until it meets a panel whose owner form is a kit panel.
void TMainForm::ImageWithMouseDownEvent(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (auto *image = qobject_cast<TImageWithDragDrop *>(Sender)) {
        // The number is cut to eight bits, so kit numbers have to lie within 0 to 255.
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
    // Reached when the pressed object does not lie inside a kit panel. The field then still holds
    // the kit of the previous press, and going on would direct the menu at that one.
    throw Exception(QStringLiteral("Not detected \"Right_mouse_panel_id\""));
}

// Null until Initialize has made the list and again once the destructor has dropped the log, so a
// caller has to check.
IEventLog *TMainForm::TLXGameEventListBox() { return FGameEventLog.get(); }
IEventLog *TMainForm::TLXSystemEventListBox() { return FSystemEventLog.get(); }
TManagerKTKelmo *TMainForm::ManagerKTKelmo() { return FManagerKTKelmo.get(); }
TManagerQV *TMainForm::ManagerQV() { return FManagerQV.get(); }
TManagerDravik *TMainForm::ManagerDravik() { return FManagerDravik.get(); }

// The TV-output senders go out through the TV-output server once the window
// owns one; until then there is no client to send to.
void TMainForm::SendTVOutChangePlayerState_Respawn(int APlayerID)
{
    if (FCore)
        FCore->SendTVOutChangePlayerState(APlayerID, pcEnabled);
}

// A shot names two players, the one who hit and the one who was hit, in that order. The radiation
// messages below concern one player and leave the remaining arguments at their defaults.
void TMainForm::SendTVOutChatEvent_PlayerShotPlayer(const QString &NamePlayerHit, const QString &NamePlayerTake,
                                                    TTvOutEnumCommandType CommandTypePlayerHit,
                                                    TTvOutEnumCommandType CommandTypePlayerTake)
{
    if (FCore)
        FCore->SendTVOutChatEvent(cheShot, NamePlayerHit, CommandTypePlayerHit, true, NamePlayerTake,
                                  CommandTypePlayerTake);
}

void TMainForm::SendTVOutChatEvent_PlayerKillPlayer(const QString &NamePlayerKill, const QString &NamePlayerDeath,
                                                    TTvOutEnumCommandType CommandTypePlayerKill,
                                                    TTvOutEnumCommandType CommandTypePlayerDeath)
{
    if (FCore)
        FCore->SendTVOutChatEvent(cheKill, NamePlayerKill, CommandTypePlayerKill, true, NamePlayerDeath,
                                  CommandTypePlayerDeath);
}

void TMainForm::SendTVOutChatEvent_TakeRadiation(const QString &NamePlayerTakeRadiation,
                                                 TTvOutEnumCommandType CommandTypePlayerTakeRadiation)
{
    if (FCore)
        FCore->SendTVOutChatEvent(cheTakeRadiation, NamePlayerTakeRadiation, CommandTypePlayerTakeRadiation);
}

void TMainForm::SendTVOutChatEvent_KillRadiation(const QString &NamePlayerKillRadiation,
                                                 TTvOutEnumCommandType CommandTypePlayerKillRadiation)
{
    if (FCore)
        FCore->SendTVOutChatEvent(cheKillRadiation, NamePlayerKillRadiation, CommandTypePlayerKillRadiation);
}

namespace {

// The common head of the device messages below: type and number together tell a client which
// device is meant, since a number alone may occur in more than one type.
ITvOutDopInfoMessage DopInfo(TTvOutEnumDopType ADopType, int AID)
{
    ITvOutDopInfoMessage info = NewTvOutDopInfoMessage();
    info->SetDopId(AID);
    info->SetDopType(ADopType);
    return info;
}

} // namespace

// The device pushes go to every TV-output client; a client that refuses is
// closed by the group, the others still get them.
template <class F>
void TMainForm::SendToAllTVOut(F ASend)
{
    // Without a server there is nobody to send to, which is not an error: the game runs the same
    // with no TV output.
    if (!fTVOutServer)
        return;
    try {
        ASend(fTVOutServer->AllClients());
    } catch (const Exception &e) {
        // An error of the TV output ends in the log. The senders are called from the middle of
        // game events, which must not be cut short by a display.
        GetLogFile()->WriteError(QStringLiteral("TV output: ") + e.Message());
    }
}

void TMainForm::SendTVOutChatEvent_ShotInBase(const QString &NamePlayerShotInBase,
                                              TTvOutEnumCommandType CommandTypePlayerShotInBase, int Base_Color)
{
    ITvOutEventForChatMessage msg = NewTvOutEventForChatMessage();
    ITvOutPlayerInfoForChatMessage player = NewTvOutPlayerInfoForChatMessage();
    player->SetPlayerName(NamePlayerShotInBase.toUtf8());
    player->SetPlayerCommand(CommandTypePlayerShotInBase);
    msg->SetTvoutPlayer1InfoForChat(player);
    // Indexed by the base's colour number: 0 red, 1 blue, 2 yellow, 3 green, so a Base_Color of 2
    // gives the yellow event. The range check below keeps other numbers from reading past the
    // table.
    static constexpr TTvOutEnumChatEvent events[4] = {cheShotInBase_Red, cheShotInBase_Blue, cheShotInBase_Yellow,
                                                      cheShotInBase_Green};
    if (Base_Color >= 0 && Base_Color <= 3)
        msg->SetChatEvent(events[Base_Color]);
    SendToAllTVOut([&](TTvoutBroadcastGroup &AAll) { AAll.SendTvOutEventForChat(msg); });
}

void TMainForm::BtnCameraChangeClick()
{
    if (!FCore)
        return;
    // A two-way switch: tiles become the table, and anything else becomes tiles. The core is set
    // first and then sends, so the clients get the new view.
    FCore->SetTVOutStatisticView(FCore->CurrentTVOutStatisticView() == stTile ? stTable : stTile);
    FCore->SendTVOutStatisticView();
}

void TMainForm::CbxShowLastGameStatClick()
{
    // The core keeps the flag: a client that joins later gets it with the
    // full state.
    if (!FCore)
        return;
    FCore->SetShowLastGameStat(cbxShowLastGameStat->Checked());
    FCore->SendTVOutShowLastStatistic();
}

void TMainForm::ActScenariyEditorUpdate()
{
    // During a game the scenario and the rosters must stay as they were at the start, so their
    // controls are locked. The state is polled, which spares the many ways a game can end from
    // having to unlock them.
    const bool idle = !IsGamePlay();
    for (QWidget *w : {static_cast<QWidget *>(btnScenariySettings), static_cast<QWidget *>(cmbScenariyList),
                       static_cast<QWidget *>(BtnScenariyRefreshPlayers),
                       static_cast<QWidget *>(BtnScenariyClearPlayers)})
        if (w)
            w->setEnabled(idle);
}

// Builds the kit menu anew at each opening, because the state of the kit decides which entries are
// enabled. Entries that do not apply are greyed and not left out, so positions stay the same; just
// the settings entry can be hidden, by access level.
void TMainForm::GeneralPlayersPopupMenuPopup()
{
    // CreateSession makes the rosters before the core, so the check for the core also vouches for
    // the roster manager used further down.
    QMenu *menu = FGeneralPlayersPopupMenu.get();
    if (!menu || !FCore)
        return;
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    // Copied now: the actions below send to this kit even if the field changes before they are
    // triggered.
    const int id = Right_mouse_panel_id;
    // Starts from "not playing, offline", the state in which no command may be sent, and the core
    // then fills in the real one.
    bool play = false;
    TAdaptorState state = AsOffline;
    FCore->GetPlayerStateInGameEvent(id, play, state);
    menu->clear();
    // Makes one entry. A negative picture number means no icon, and a null ASend means the caller
    // connects the action itself, as the team, removal and settings entries do.
    const auto item = [&](const QString &AName, const QString &AText, int AImage, bool AEnabled,
                          void (*ASend)(int)) {
        QAction *a = menu->addAction(AText);
        a->setObjectName(AName);
        if (AImage >= 0)
            a->setIcon(QIcon(ResourcePicture(QStringLiteral("kit_menu_%1").arg(AImage), QSize(16, 16))));
        a->setEnabled(AEnabled);
        if (ASend)
            connect(a, &QAction::triggered, this, [ASend, id] { ASend(id); });
        return a;
    };
    // Two facts are needed: the kit takes part in the running game, and it is in play at this
    // moment. A paused or knocked-out kit has play set but another state.
    const bool inGame = play && state == AsInGame;
    item(QStringLiteral("miTitle"), QStringLiteral("ID: ") + QString::number(id), -1, false, nullptr);
    item(QStringLiteral("miPauseOn"), lang->PopupMenuGileta_PauseOn, 9, inGame, &SendPauseGameToTagger);
    item(QStringLiteral("miPauseOff"), lang->PopupMenuGileta_PauseOff, 1,
         play && state == AsInPause && ActiveTimerGame(), &SendResumeGameToTagger);
    menu->addSeparator();
    const bool online = state == AsOnline;
    QAction *add = item(QStringLiteral("miAddToGame"), lang->PopupMenuGileta_AddToGame, 8, online, nullptr);
    auto *sub = new QMenu(menu);
    sub->setObjectName(QStringLiteral("miAddToGameMenu"));
    {
        TTLXPlayerTableControlManager *r = FPlayerTableControlManager;
        // Held while the tables are read, so that names and count belong together.
        TRostersLocker lock(*r);
        for (int t = 0; t < r->PlayerTableControlCount(); ++t) {
            const TTLXCommandType team = r->TableCommandType(t);
            QAction *a = sub->addAction(lang->PopupMenuGileta_InCommand + QStringLiteral(" \"")
                                        + r->PlayerTableControls(t)->CommandName() + u'"');
            a->setData(int(team));
            a->setEnabled(online);
            // Captures the team and not the row index, so the choice still means the same team if
            // the rosters are rearranged while the menu is open.
            connect(a, &QAction::triggered, this, [this, team] { PopupInCommandClick(team); });
        }
    }
    add->setMenu(sub);
    // Looks for the kit through the rosters and stops at the first that holds it. The removal
    // entry needs this, as a kit can be online without belonging to a team.
    bool held = false;
    {
        TRostersLocker lock(*FPlayerTableControlManager);
        for (int t = 0; t < FPlayerTableControlManager->PlayerTableControlCount() && !held; ++t)
            held = FPlayerTableControlManager->IsExistsPlayerInTable(t, id);
    }
    // The range test relies on the order of TAdaptorState: each state from AsOnline to AsInPause
    // allows removal. A state inserted between them would be included too.
    QAction *remove = item(QStringLiteral("miDeliteFromGame"), lang->PopupMenuGileta_DeliteFromGame, 3,
                           state >= AsOnline && state <= AsInPause && held, nullptr);
    connect(remove, &QAction::triggered, this, [this] { PopupDeliteFromGameClick(); });
    menu->addSeparator();
    item(QStringLiteral("miDeactivePlayer"), lang->PopupMenuGileta_DeactivePlayer, 5, inGame, &SendKillPlayerToTagger);
    item(QStringLiteral("miActivatePlayer"), lang->PopupMenuGileta_ActivatePlayer, 0, play && state == AsNoGame,
         &SendRespawnToTagger);
    menu->addSeparator();
    item(QStringLiteral("miRadiationGive"), lang->PopupMenuGileta_RadiationGive, 4, inGame, &SendRadiationToTagger);
    item(QStringLiteral("miAnomalijaGive"), lang->PopupMenuGileta_AnomalijaGive, 2, inGame, &SendMedkitToTagger);
    item(QStringLiteral("miTwoLifeGive"), lang->PopupMenuGileta_TwoLifeGive, 7, inGame, &SendDoubleHealthToTagger);
    menu->addSeparator();
    const std::shared_ptr<TScenariy> scen = FScene ? FScene->Scenariy() : nullptr;
    // Individual settings make sense before a game, for a kit that is online or off, and when the
    // loaded scenario keeps settings for each kit separately. With common settings the entry is
    // greyed.
    QAction *settings = item(QStringLiteral("miSetting"), lang->PopapMenuDevise_Setting, 6,
                             !play && (state == AsOffline || state == AsOnline) && scen
                                 && scen->ScenariyTypeComplectSetting() == tcsIndividual,
                             nullptr);
    settings->setVisible(GetAccessManager()->HasAccessMode(aatPopupMenuSettingComplect));
    connect(settings, &QAction::triggered, this,
            [this, id] { ShowScenariyEditor(QString::number(id), ItPlayer); });
}

// The panel pointer of an adaptor may be null or of another kind; the cast then gives null and the
// adaptor is skipped.
template <class TManager>
static void TranslatePanels(TManager *AManager)
{
    if (!AManager)
        return;
    for (int i = 0; i < AManager->Count(); ++i)
        if (auto *panel = dynamic_cast<TOtherDeviceCustomPanel *>(AManager->GetItems(i)->Panel()))
            panel->TranslateLang();
}

// Puts the active language on everything already built. It runs at the first showing and at each
// change of language, possibly during a game, so it tests the parts that may be missing and
// changes texts without reloading anything, apart from the countdown choice.
void TMainForm::TranslateLang()
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    // 1. The hints of every open form.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TForm *>(w); form && form->isVisible())
            form->TranslateHint();
    // 2. The statistics views.
    if (FCurrGameStatisticView)
        FCurrGameStatisticView->TranslateLang();
    if (FAllGameStatisticView)
        FAllGameStatisticView->TranslateLang();
    // 3. The device panels.
    if (FTagerPanels)
        FTagerPanels->TranslateLang();
    TranslatePanels(FManagerKTKelmo.get());
    TranslatePanels(FManagerDravik.get());
    TranslatePanels(FManagerQV.get());
    // The settings and fiscal pages.
    TranslateSettingsPages();
    // 4. The captions.
    const auto setText = [this](const char *AName, const QString &AText) { SetChildText(this, AName, AText); };
    setText("lblScenariyNameCaption", lang->ScenariyGame_Scenariy);
    setText("lblScenariySelectListCaption", lang->ScenariyGame_SelectionScenariy);
    if (cbxShowLastGameStat)
        cbxShowLastGameStat->SetCaption(lang->ScenariyGame_TVout_LastGame);
    if (CbxAllStatisticCollection)
        CbxAllStatisticCollection->setText(lang->Cbx_AllStatisticCollection);
    setText("lblBeforeGamePauseCaption", lang->MainForm_BeforeGamePauseCaption);
    // Passes the label's own text back in: the clock keeps its time and just the spoken name
    // changes language.
    if (lblTimerGame)
        ShowClock(lblTimerGame, lang->MainForm_GameTimeCaption, lblTimerGame->text());
    if (LblBeforeGamePauseText)
        ShowClock(LblBeforeGamePauseText, lang->MainForm_BeforeGamePauseTimeCaption, LblBeforeGamePauseText->text());
    for (TTLXGameEventListBox *list : {FTLXGameEventListBox, static_cast<TTLXGameEventListBox *>(FTLXSystemEventListBox)})
        if (list) {
            list->ColDateTime()->SetText(lang->Config_T1sdtim);
            list->ColEventName()->SetText(lang->Config_T1sdsob);
        }
    // Sets the caption of the tab that holds the named page. A page in a QTabWidget has an
    // internal stacked widget as parent and the tab widget above that, hence the test two levels
    // up. An unknown name is ignored.
    const auto setTab = [this](const char *AName, const QString &AText) {
        QWidget *page = findChild<QWidget *>(QLatin1String(AName));
        if (!page)
            return;
        // A tab's page may sit inside a scroll area's viewport.
        for (QWidget *w = page; w; w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
                const int i = tabs->indexOf(w);
                // A negative index means this widget is not itself a page of that tab widget, and
                // the climb goes on.
                if (i >= 0) {
                    tabs->setTabText(i, AText);
                    return;
                }
            }
    };
    // The statistics pages and their nomination tiles.
    TranslateStatisticPages();
    setTab("tbsSettings_Sistem", lang->Config_F1sTabSheet4);
    setTab("tbsSettings_ChanegID", lang->Config_F1sTabSheet7);
    setTab("tbsSettings_OtheSettings", lang->Config_F1sTabSheet10);
    setTab("tbsSettings_Access", lang->Settings_Access_Tbs);
    setTab("tbshtTagers", lang->Config_Tagers_TabSheet);
    setTab("tbshtKTKelmoScroll", lang->Config_KTs_TabSheet);
    setTab("tbshtDravikScroll", lang->Config_F1sTabSheet9);
    setTab("tbshtQVScroll", lang->Config_QV_TabSheet);
    // The countdown choices, back to none.
    if (CmbBeforeGamePauseMode) {
        // Refilling changes the current entry several times. The signals are held back, and the
        // core is told once, below, that no countdown is chosen.
        const QSignalBlocker block(CmbBeforeGamePauseMode);
        FillBeforeGamePauseCombo(CmbBeforeGamePauseMode, *lang);
    }
    if (FCore)
        FCore->CmbBeforeGamePauseModeChange(BgpNo);
    if (FTLXSoundListBox)
        FTLXSoundListBox->TranslateLang();
    if (fSoundsPage)
        fSoundsPage->TranslateLang();
    if (FTLXTagerParamsListBox)
        FTLXTagerParamsListBox->TranslateLang();
    // The built-in default scenario is named in the language; renamed in
    // place, so that a game in play keeps its scenario.
    if (FScenariyManager) {
        for (int i = 0; i < FScenariyManager->Count(); ++i)
            if (FScenariyManager->Items(i)->ScenariyType() == stDefault) {
                FScenariyManager->Items(i)->SetScenariyName(lang->ScenariyGame_ScenariyDefolt);
                // The combo lists the scenarios in the manager's order, so the index serves both.
                // It may hold fewer rows than the manager has entries, hence the test.
                if (cmbScenariyList && i < cmbScenariyList->count())
                    cmbScenariyList->setItemText(i, lang->ScenariyGame_ScenariyDefolt);
            }
        // The scene holds a scenario object of its own, read in full, so renaming the list entry
        // does not reach it.
        if (const std::shared_ptr<TScenariy> scen = FScene ? FScene->Scenariy() : nullptr;
            scen && scen->ScenariyType() == stDefault) {
            scen->SetScenariyName(lang->ScenariyGame_ScenariyDefolt);
            ShowScenariyName(scen->ScenariyName());
        }
    }
    // The rosters' default team names and menu captions: a roster that shows
    // its colour's default name follows; a name the scenario gives stays.
    if (TTLXPlayerTableControlManager *r = FPlayerTableControlManager) {
        // Taken before the names are overwritten, as the comparison below needs the former
        // defaults. The position is the team's enum value: the empty string fills the place before
        // red, so red to green must have the values 1 to 4.
        const QString old[] = {QString(), r->CommandRedName, r->CommandBlueName, r->CommandYellowName,
                               r->CommandGreenName};
        r->CommandRedName = lang->Config_F2krsn;
        r->CommandBlueName = lang->Config_F2sine;
        r->CommandYellowName = lang->Config_F2glti;
        r->CommandGreenName = lang->Config_F2zln;
        r->CaptionAddPlayerMenuItem = lang->PopupMenuTabel_AddPlayer;
        r->CaptionRenamePlayerMenuItem = lang->PopupMenuTabel_RenamePlayer;
        r->CaptionDeletePlayerMenuItem = lang->PopupMenuTabel_DeletePlayer;
        TRostersLocker lock(*r);
        for (int t = 0; t < r->PlayerTableControlCount(); ++t) {
            TTLXPlayerTableControl *table = r->PlayerTableControls(t);
            table->CaptionAddPlayerMenuItem = r->CaptionAddPlayerMenuItem;
            table->CaptionRenamePlayerMenuItem = r->CaptionRenamePlayerMenuItem;
            table->CaptionDeletePlayerMenuItem = r->CaptionDeletePlayerMenuItem;
            table->HeaderControl()->TranslateLang();
            const TTLXCommandType c = r->TableCommandType(t);
            // A blue table still called by the old default for blue gets the new one. A blue table
            // that the scenario named otherwise differs from old[c] and keeps its name. The range
            // test guards the index.
            if (c >= CtRed && c <= CtGreen && table->CommandName() == old[c])
                r->SetTableCommandName(t, r->DefaultCommandName(c));
        }
    }
}

// Changes the language of the running program. The active language must be set before
// TranslateLang reads it. Choosing the current language again does nothing.
void TMainForm::LanguageButtonClick(int ALangID)
{
    TProfileSettingManager *profile = GetProfileSettingManager();
    if (profile->fLanguage == ALangID)
        return;
    // Changed in memory; the destructor writes the profile. The fiscal setting below is saved at
    // once instead, and a failure is shown.
    profile->fLanguage = ALangID;
    GetManagerLanguage()->SetActiveLang(ALangID);
    SetPlatformLanguage(ALangID);
    static const char *const Codes[] = {"RUS", "ENG", "ESP", "FRN", "DEU"};
    // The table covers numbers 1 to 5, so 5 gives entry 4, "DEU". Number 6, the Italian button, is
    // outside it: the window changes language and the fiscal setting keeps its former value.
    if (ALangID >= 1 && ALangID <= 5) {
        TFiscalSettingManager *fiscal = GetFiscalSettingManager();
        fiscal->SetFiscalStatisticSystemLanguage(QLatin1String(Codes[ALangID - 1]));
        if (!fiscal->SaveSetting())
            ShowMessageDialog(QStringLiteral("FiscalConfig.ini: ") + fiscal->ErrorString(), mtError, mbOK);
    }
    TranslateLang();
}

void TMainForm::BuildLanguageButtons(QWidget *ATab)
{
    Panel82 = new QWidget(ATab);
    Panel82->setObjectName(QStringLiteral("Panel82"));
    auto *row = new QHBoxLayout(Panel82);
    struct TButton
    {
        const char *Name;
        const char *Code;
        int LangID;
    };
    // Listed in the order shown, which is not the order of the numbers: Spanish (3) stands before
    // English (2). The code in lower case completes the picture name, so "RU" loads "lang_ru".
    static const TButton Buttons[] = {{"SpriteButton78", "RU", 1}, {"SpriteButton79", "ES", 3},
                                      {"SpriteButton80", "EN", 2}, {"SpriteButton81", "FR", 4},
                                      {"SpriteButton82", "DE", 5}, {"sbItalianLanguage", "IT", 6}};
    for (const TButton &b : Buttons) {
        auto *button = new TSpriteButton(Panel82);
        button->setObjectName(QLatin1String(b.Name));
        button->SetPictureNormal(ResourcePicture(QStringLiteral("lang_") + QString::fromLatin1(b.Code).toLower(),
                                                 QSize(60, 60)));
        button->setFixedSize(60, 60);
        button->setCursor(Qt::PointingHandCursor);
        const int id = b.LangID;
        button->OnClick = [this, id](QObject *) { LanguageButtonClick(id); };
        row->addWidget(button);
    }
    row->addStretch(1);
    ATab->layout()->addWidget(Panel82);
}

void TMainForm::ShowScenariyDescription(const TScenariy &AScenariy)
{
    QStringList lines;
    FillScenariyDescription(AScenariy, lines);
    // The text is built even when the field is missing; just the display is skipped.
    if (edtScenariyDesc)
        edtScenariyDesc->setPlainText(lines.join(u'\n'));
}

void TMainForm::SendTVOutDopStatistic(TTvOutEnumDopType ADopType, int AID, int ARedValue, int ABlueValue,
                                      int AYellowValue, int AGreenValue)
{
    ITvOutDopStatisticMessage msg = NewTvOutDopStatisticMessage();
    msg->SetDopInfo(DopInfo(ADopType, AID));
    msg->SetRedValue(ARedValue);
    msg->SetBlueValue(ABlueValue);
    msg->SetYellowValue(AYellowValue);
    msg->SetGreenValue(AGreenValue);
    SendToAllTVOut([&](TTvoutBroadcastGroup &AAll) { AAll.SendTvOutDopStatistic(msg); });
}

void TMainForm::SendTVOutDopCaptureColorTeam(TTvOutEnumDopType ADopType, int AID, int AColorTeam)
{
    ITvOutDopCaptureColorTeamMessage msg = NewTvOutDopCaptureColorTeamMessage();
    msg->SetDopInfo(DopInfo(ADopType, AID));
    msg->SetColorTeam(AColorTeam);
    SendToAllTVOut([&](TTvoutBroadcastGroup &AAll) { AAll.SendTvOutDopCaptureColorTeam(msg); });
}

void TMainForm::SendTVOutDopState(TTvOutEnumDopType ADopType, int AID, bool State)
{
    ITvOutDopStateMessage msg = NewTvOutDopStateMessage();
    msg->SetDopInfo(DopInfo(ADopType, AID));
    msg->SetCrashState(State);
    SendToAllTVOut([&](TTvoutBroadcastGroup &AAll) { AAll.SendTvOutDopState(msg); });
}

void TMainForm::SendTVOutDopWinnerTeam(TTvOutEnumDopType ADopType, int AID, int AColorTeam)
{
    ITvOutDopTeamWinnerMessage msg = NewTvOutDopTeamWinnerMessage();
    msg->SetDopInfo(DopInfo(ADopType, AID));
    msg->SetColorTeam(AColorTeam);
    SendToAllTVOut([&](TTvoutBroadcastGroup &AAll) { AAll.SendTvOutDopTeamWinner(msg); });
}

} // namespace tlx

// ------------------------------------------------------------ game session

namespace tlx {

namespace {

// A picture-only button: its hint (from the language file) names it, also
// for a screen reader. Disabled, the same picture is drawn faded.
TSpriteButton *pictureButton(const QString &AName, const QString &APicture, int ASize, QWidget *AParent,
                             std::function<void()> AClick)
{
    auto *b = new TSpriteButton(AParent);
    b->setObjectName(AName);
    const QPixmap normal = ResourcePicture(APicture, QSize(ASize, ASize));
    // A new pixmap has undefined content, so it is made transparent before the picture is drawn on
    // it at 35 percent opacity.
    QPixmap faded(normal.size());
    faded.fill(Qt::transparent);
    {
        // The braces end the painter before the pixmap is handed on; a pixmap should not be copied
        // while it is still being painted.
        QPainter painter(&faded);
        painter.setOpacity(0.35);
        painter.drawPixmap(0, 0, normal);
    }
    b->SetPictureNormal(normal);
    b->SetPictureDisabled(faded);
    b->setFixedSize(ASize, ASize);
    b->setCursor(Qt::PointingHandCursor);
    // The click function is copied into the button, so the caller's object may go out of scope.
    b->OnClick = [AClick](QObject *) { AClick(); };
    return b;
}

QLabel *sessionLabel(const QString &AName, const QString &AText, QWidget *AParent)
{
    auto *l = new QLabel(AText, AParent);
    l->setObjectName(AName);
    return l;
}

// Carries a signal into the event loop: the handler writes a byte at [1], a notifier in the GUI
// thread reads it at [0]. The value -1 means not yet made. The pipe belongs to the process and is
// kept when a window goes.
int SessionSignalPipe[2] = {-1, -1};
// Becomes null by itself when the window is destroyed, so the notifier can tell whether there is a
// window left to close.
QPointer<TMainForm> SessionWindow;

void SessionSignalHandler(int)
{
    const char c = 1;
    // Nothing else is safe in a signal handler.
    [[maybe_unused]] const ssize_t n = ::write(SessionSignalPipe[1], &c, 1);
}

} // namespace

// Makes the scenario page and the control column of the games page. It runs from the constructor,
// so the texts come from the language active then and the buttons have no session behind them yet.
void TMainForm::BuildSessionPages(QStackedWidget *APages, QWidget *AGamesPage)
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    // Wraps a step of the core for use as a click handler. The buttons are made long before the
    // core, so the core is looked up at the click and not captured here; without one the click has
    // no effect.
    const auto core = [this](auto AStep) {
        return [this, AStep] {
            if (FCore)
                AStep(FCore.get());
        };
    };

    // The scenario page: the rosters above, the scenario and roster buttons
    // below.
    tbsScenariyGames = new QWidget;
    tbsScenariyGames->setObjectName(QStringLiteral("tbsScenariyGames"));
    auto *scenario = new QVBoxLayout(tbsScenariyGames);
    scenario->setContentsMargins(0, 0, 0, 0);
    pnlWorkspaceTable = new QWidget(tbsScenariyGames);
    pnlWorkspaceTable->setObjectName(QStringLiteral("pnlWorkspaceTable"));
    pnlWorkspaceTable->setMinimumHeight(300);
    auto *table = new QVBoxLayout(pnlWorkspaceTable);
    table->setContentsMargins(0, 0, 0, 0);
    scenario->addWidget(pnlWorkspaceTable, 1);
    auto *bottom = new QWidget(tbsScenariyGames);
    bottom->setObjectName(QStringLiteral("pnlWorkspaceBottom"));
    bottom->setFixedHeight(195);
    auto *bottomLayout = new QHBoxLayout(bottom);
    // The scenario choice with its description and editor button.
    auto *choice = new QWidget(bottom);
    auto *choiceLayout = new QGridLayout(choice);
    choiceLayout->setContentsMargins(0, 0, 0, 0);
    lblScenariySelectListCaption =
        sessionLabel(QStringLiteral("lblScenariySelectListCaption"), lang->ScenariyGame_Scenariy, choice);
    choiceLayout->addWidget(lblScenariySelectListCaption, 0, 0, 1, 2);
    cmbScenariyList = new TComboBox(choice);
    cmbScenariyList->setObjectName(QStringLiteral("cmbScenariyList"));
    cmbScenariyList->setAccessibleName(QStringLiteral("cmbScenariyList"));
    cmbScenariyList->setFixedWidth(333);
    // Reacts to the operator's choice. While ShowScenariyList fills the combo the flag is set, and
    // the index changes caused by clearing and adding do not load scenarios.
    connect(cmbScenariyList, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (FCore && !FFillingScenariyList)
            FCore->SelectScenariyIndex(AIndex);
    });
    choiceLayout->addWidget(cmbScenariyList, 1, 0);
    btnScenariySettings = new TSpriteButton(choice);
    btnScenariySettings->setObjectName(QStringLiteral("btnScenariySettings"));
    btnScenariySettings->SetPictureNormal(ResourcePicture(QStringLiteral("button_settings"), QSize(24, 24)));
    btnScenariySettings->setFixedSize(24, 24);
    btnScenariySettings->setCursor(Qt::PointingHandCursor);
    btnScenariySettings->OnClick = [this](QObject *) { ShowScenariyEditor(QString(), ItPlayer); };
    choiceLayout->addWidget(btnScenariySettings, 1, 1);
    edtScenariyDesc = new QPlainTextEdit(choice);
    edtScenariyDesc->setObjectName(QStringLiteral("edtScenariyDesc"));
    edtScenariyDesc->setReadOnly(true);
    edtScenariyDesc->setFixedSize(333, 133);
    choiceLayout->addWidget(edtScenariyDesc, 2, 0);
    bottomLayout->addWidget(choice);
    BtnScenariyClearPlayers = pictureButton(QStringLiteral("BtnScenariyClearPlayers"), QStringLiteral("roster_clear"), 40, bottom,
                                            core([](TMainFormCore *c) { c->BtnScenariyClearPlayersClick(); }));
    BtnScenariyRefreshPlayers = pictureButton(QStringLiteral("BtnScenariyRefreshPlayers"), QStringLiteral("roster_random"), 40, bottom,
                                              core([](TMainFormCore *c) { c->BtnScenariyRefreshPlayersClick(); }));
    BtnRenamePlayers = pictureButton(QStringLiteral("BtnRenamePlayers"), QStringLiteral("roster_rename"), 40, bottom,
                                     core([](TMainFormCore *c) { c->BtnRenamePlayersClick(); }));
    bottomLayout->addWidget(BtnScenariyClearPlayers, 0, Qt::AlignTop);
    bottomLayout->addWidget(BtnScenariyRefreshPlayers, 0, Qt::AlignTop);
    bottomLayout->addWidget(BtnRenamePlayers, 0, Qt::AlignTop);
    bottomLayout->addStretch(1);
    // The TV-output view block in its silver frame.
    FrameTV_out_Button = new QFrame(bottom);
    FrameTV_out_Button->setObjectName(QStringLiteral("FrameTV_out_Button"));
    FrameTV_out_Button->setFixedSize(249, 65);
    FrameTV_out_Button->setStyleSheet(QStringLiteral("#FrameTV_out_Button { border: 2px solid silver; }"));
    auto *tvLayout = new QHBoxLayout(FrameTV_out_Button);
    btnCameraChange = new TSpriteButton(FrameTV_out_Button);
    btnCameraChange->setObjectName(QStringLiteral("btnCameraChange"));
    btnCameraChange->SetPictureNormal(ResourcePicture(QStringLiteral("page_camera"), QSize(40, 40)));
    btnCameraChange->setFixedSize(40, 40);
    btnCameraChange->setCursor(Qt::PointingHandCursor);
    btnCameraChange->OnClick = [this](QObject *) { BtnCameraChangeClick(); };
    tvLayout->addWidget(btnCameraChange);
    cbxShowLastGameStat = new TAdaptorCheckBoxControl(FrameTV_out_Button);
    cbxShowLastGameStat->setObjectName(QStringLiteral("cbxShowLastGameStat"));
    tvLayout->addWidget(cbxShowLastGameStat);
    tvLayout->addStretch(1);
    bottomLayout->addWidget(FrameTV_out_Button, 0, Qt::AlignBottom);
    scenario->addWidget(bottom);
    // The name of the loaded scenario on the bottom line.
    auto *line = new QWidget(tbsScenariyGames);
    line->setObjectName(QStringLiteral("Panel11"));
    auto *lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(4, 2, 4, 2);
    lblScenariyNameCaption =
        sessionLabel(QStringLiteral("lblScenariyNameCaption"), lang->ScenariyGame_Scenariy, line);
    lineLayout->addWidget(lblScenariyNameCaption);
    lblScenariyNameText = sessionLabel(QStringLiteral("lblScenariyNameText"), QStringLiteral("-"), line);
    lineLayout->addWidget(lblScenariyNameText, 1);
    scenario->addWidget(line);
    APages->insertWidget(0, tbsScenariyGames);

    // The games page's controls, left of its event list.
    auto *controls = new QWidget;
    controls->setObjectName(QStringLiteral("pnlGameControls"));
    auto *c = new QVBoxLayout(controls);
    Label170 = sessionLabel(QStringLiteral("Label170"), QString(), controls);
    c->addWidget(Label170);
    lblTimerGame = sessionLabel(QStringLiteral("lblTimerGame"), QStringLiteral("00:00"), controls);
    QFont big = lblTimerGame->font();
    big.setPointSize(28);
    big.setBold(true);
    lblTimerGame->setFont(big);
    ShowClock(lblTimerGame, lang->MainForm_GameTimeCaption, lblTimerGame->text());
    c->addWidget(lblTimerGame);
    BtnStartGameWithSetting =
        pictureButton(QStringLiteral("BtnStartGameWithSetting"), QStringLiteral("game_start"), 56, controls,
                      core([](TMainFormCore *x) { x->BtnStartGameWithSettingClick(); }));
    BtnStartGameNoSetting =
        pictureButton(QStringLiteral("BtnStartGameNoSetting"), QStringLiteral("game_start_no_settings"), 56, controls,
                      core([](TMainFormCore *x) { x->BtnStartGameNoSettingClick(); }));
    SpriteButton9 = pictureButton(QStringLiteral("SpriteButton9"), QStringLiteral("game_pause"), 56, controls,
                                  core([](TMainFormCore *x) { x->SpriteButton9Click(); }));
    SpriteButton10 = pictureButton(QStringLiteral("SpriteButton10"), QStringLiteral("game_stop"), 56, controls,
                                   core([](TMainFormCore *x) { x->SpriteButton10Click(); }));
    BtnAdd_TimeGame = pictureButton(QStringLiteral("BtnAdd_TimeGame"), QStringLiteral("game_add_minute"), 40, controls,
                                    core([](TMainFormCore *x) { x->BtnAdd_TimeGameClick(); }));
    BtnTake_TimeGame = pictureButton(QStringLiteral("BtnTake_TimeGame"), QStringLiteral("game_take_minute"), 40, controls,
                                     core([](TMainFormCore *x) { x->BtnTake_TimeGameClick(); }));
    // Start, start without settings, pause and stop in one row; the minute
    // corrections below them.
    auto *gameButtons = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(BtnStartGameWithSetting), static_cast<QWidget *>(BtnStartGameNoSetting),
                       static_cast<QWidget *>(SpriteButton9), static_cast<QWidget *>(SpriteButton10)})
        gameButtons->addWidget(w);
    gameButtons->addStretch(1);
    c->addLayout(gameButtons);
    auto *minuteButtons = new QHBoxLayout;
    minuteButtons->addWidget(BtnAdd_TimeGame);
    minuteButtons->addWidget(BtnTake_TimeGame);
    minuteButtons->addStretch(1);
    c->addLayout(minuteButtons);
    c->addWidget(sessionLabel(QStringLiteral("lblBeforeGamePauseCaption"), lang->MainForm_BeforeGamePauseCaption,
                              controls));
    CmbBeforeGamePauseMode = new QComboBox(controls);
    CmbBeforeGamePauseMode->setObjectName(QStringLiteral("CmbBeforeGamePauseMode"));
    FillBeforeGamePauseCombo(CmbBeforeGamePauseMode, *lang);
    // Passes on the value stored with the entry, read through SelectedBeforeGamePause, so other
    // callers and this handler interpret the choice in the same way.
    connect(CmbBeforeGamePauseMode, &QComboBox::currentIndexChanged, this, [this](int) {
        if (FCore)
            FCore->CmbBeforeGamePauseModeChange(SelectedBeforeGamePause());
    });
    c->addWidget(CmbBeforeGamePauseMode);
    LblBeforeGamePauseText = sessionLabel(QStringLiteral("LblBeforeGamePauseText"), QStringLiteral("00:00"), controls);
    ShowClock(LblBeforeGamePauseText, lang->MainForm_BeforeGamePauseTimeCaption, LblBeforeGamePauseText->text());
    c->addWidget(LblBeforeGamePauseText);
    CbxAllStatisticCollection = new QCheckBox(lang->Cbx_AllStatisticCollection, controls);
    CbxAllStatisticCollection->setObjectName(QStringLiteral("CbxAllStatisticCollection"));
    c->addWidget(CbxAllStatisticCollection);
    c->addStretch(1);
    if (auto *splitter = qobject_cast<QSplitter *>(AGamesPage)) {
        // Goes in at position 0 because the event panel was put into the splitter earlier; that
        // panel moves to position 1, which the stretch factors below count on.
        splitter->insertWidget(0, controls);
        // The event list takes the width the controls leave.
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
    }
}

// Makes the rosters, the game object and the core that ties them together. It must come after the
// stores, event lists and logs, whose pointers it hands over, and before anything that calls the
// core without a check, such as the scenario list's handler.
void TMainForm::CreateSession()
{
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    FPlayerTableControlManager = new TTLXPlayerTableControlManager(pnlWorkspaceTable);
    pnlWorkspaceTable->layout()->addWidget(FPlayerTableControlManager);
    FPlayerTableControlManager->CommandRedName = lang->Config_F2krsn;
    FPlayerTableControlManager->CommandBlueName = lang->Config_F2sine;
    FPlayerTableControlManager->CommandYellowName = lang->Config_F2glti;
    FPlayerTableControlManager->CommandGreenName = lang->Config_F2zln;
    FPlayerTableControlManager->CaptionAddPlayerMenuItem = lang->PopupMenuTabel_AddPlayer;
    FPlayerTableControlManager->CaptionRenamePlayerMenuItem = lang->PopupMenuTabel_RenamePlayer;
    FPlayerTableControlManager->CaptionDeletePlayerMenuItem = lang->PopupMenuTabel_DeletePlayer;

    // Timers, start dispatch and fiscal record may have been supplied from outside before
    // Initialize. Just what is missing is made here, so replacements stay in force.
    if (!FTimerSource)
        FTimerSource = NewQtTimerSource();
    // Two members: one owns the default object, the other is what the session uses. With an object
    // supplied from outside the owning member stays empty, and its lifetime is the supplier's
    // affair.
    if (!FStartDispatch) {
        FOwnStartDispatch = std::make_unique<TStartDispatch>();
        FStartDispatch = FOwnStartDispatch.get();
    }
    // The fiscal list has to exist already, because the adapter made here writes into it.
    if (!FFiscal && FTLXFiscalStatisticListBox) {
        FOwnFiscal = std::make_unique<TFiscalListEntry>(FTLXFiscalStatisticListBox);
        FFiscal = FOwnFiscal.get();
    }
    // Gets the TV-output server through a function instead of a pointer, so it sees the server's
    // current state, including its absence.
    FGame = std::make_unique<TMainFormGame>(*this, [this] { return fTVOutServer.get(); });
    TMainFormCoreDeps deps;
    deps.View = this;
    deps.Rosters = FPlayerTableControlManager;
    deps.Game = FGame.get();
    deps.StartDispatch = FStartDispatch;
    deps.Fiscal = FFiscal;
    deps.Timers = FTimerSource.get();
    deps.GameEvents = FGameEventLog.get();
    deps.CurrStatistic = FCurrGameStatisticBox.get();
    deps.AllStatistic = FAllGameStatisticBox.get();
    // The core takes raw pointers throughout, so what is listed in deps has to outlive it. The
    // destructor keeps to this by dropping the core ahead of the game object, the logs and the
    // stores.
    FCore = std::make_unique<TMainFormCore>(deps);
    FCore->SystemEvents = FSystemEventLog.get();
    FCore->OnActiveTVOutClients = [this](int AActive) {
        lblActiveClient->setText(u'(' + QString::number(AActive) + u')');
        ActTVOutUpdate();
    };

    TTLXPlayerTableControlManager *r = FPlayerTableControlManager;
    // These handlers use the core without a check: it has just been made, and the destructor
    // deletes the rosters, which raise the events, before it drops the core.
    r->OnPlayerTableEvent = [this](QObject *, int AID, TTLXCommandType ATeam, TTLXPlayerTableAction AAction) {
        // A plain cast between two enums of the same name, one of the roster widget and one of the
        // core. Both must list their actions in the same order.
        FCore->PlayerTableEvent(AID, ATeam, TMainFormCore::TTLXPlayerTableAction(AAction));
    };
    r->OnPreparePlayerListForAddEvent = [this](QObject *, QList<QPair<QString, int>> &AList) {
        AList = FCore->PreparePlayerListForAddEvent();
    };
    // The point comes in screen coordinates and is converted to the panel's own before the test.
    r->OnHasRightPanelEvent = [this](QObject *, const QPoint &APos) {
        QWidget *panel = findChild<QWidget *>(QStringLiteral("pnlRightPanel"));
        return panel && panel->rect().contains(panel->mapFromGlobal(APos));
    };
    r->OnDragDropFromPanel = [this](QObject *, TTLXPlayerTableControl *ATarget, int AID) {
        // The core knows teams by table index and the event names the table itself, so the index
        // is looked up here. A table no longer in the manager matches nothing and the drop is
        // ignored.
        for (int t = 0; t < FPlayerTableControlManager->PlayerTableControlCount(); ++t)
            if (FPlayerTableControlManager->PlayerTableControls(t) == ATarget)
                FCore->DragDropFromPanelEvent(t, AID);
    };
    r->OnGetPlayerStateInGame = [this](QObject *, int AID, bool &AStarted, TAdaptorState &AState) {
        FCore->GetPlayerStateInGameEvent(AID, AStarted, AState);
    };
    r->OnRenamePlayer = [this](QObject *, int AID, const QString &AEntered) { FCore->RenamePlayer(AID, AEntered); };

    // Set before the signals are hooked, so that a signal arriving right away finds the window and
    // closes it in order.
    SessionWindow = this;
    InstallSessionEndSignals();
}

void TMainForm::resizeEvent(QResizeEvent *AEvent)
{
    // Resize events arrive from the constructor on, when there are no rosters yet; hence the check
    // below.
    TForm::resizeEvent(AEvent);
    // The rosters follow the window (the grid and the tiles lay themselves
    // out on their own resize).
    if (FPlayerTableControlManager)
        FPlayerTableControlManager->AlignCommands();
}

void TMainForm::ShowTimerGame(const QString &AText)
{
    ShowClock(lblTimerGame, GetManagerLanguage()->ActiveLang()->MainForm_GameTimeCaption, AText);
}

void TMainForm::ShowBeforeGamePause(const QString &AText)
{
    FBeforeGamePauseText = AText;
    ShowClock(LblBeforeGamePauseText, GetManagerLanguage()->ActiveLang()->MainForm_BeforeGamePauseTimeCaption, AText);
}

void TMainForm::ShowTrack(const QString &AText)
{
    FTrackText = AText;
    if (LblTrack)
        LblTrack->setText(AText);
}

void TMainForm::SetMusicControlsEnabled(bool AValue)
{
    FMusicControlsEnabled = AValue;
    if (fSoundsPage)
        fSoundsPage->SetMusicControlsEnabled(AValue);
}

void TMainForm::SetSoundListEnabled(bool AValue)
{
    if (!FTLXSoundListBox)
        return;
    TTLXVirtualStringTree *tree = FTLXSoundListBox->TreeList();
    // Selection and focus are taken away before the list is disabled, so no row stays marked in a
    // list that cannot be used.
    if (!AValue) {
        tree->clearSelection();
        tree->SetFocusedNode(nullptr);
    }
    tree->setEnabled(AValue);
}

// Falls back to no countdown when there is no combo or nothing is selected in it. The value comes
// from the item data that FillBeforeGamePauseCombo stored and not from the text.
TTLXBeforeGamePause TMainForm::SelectedBeforeGamePause() const
{
    if (!CmbBeforeGamePauseMode || CmbBeforeGamePauseMode->currentIndex() < 0)
        return BgpNo;
    return TTLXBeforeGamePause(CmbBeforeGamePauseMode->currentData().toInt());
}

bool TMainForm::AllStatisticCollection() const
{
    return CbxAllStatisticCollection && CbxAllStatisticCollection->isChecked();
}

void TMainForm::ShowWarning(const QString &AText) { ShowMessageDialog(AText, mtWarning, mbOK); }

bool TMainForm::Confirm(const QString &AText)
{
    // Any result other than Yes counts as a refusal, closing the dialog included.
    return ShowMessageDialog(AText, mtConfirmation, mbYes | mbNo) == mrYes;
}

void TMainForm::ShowScenariyName(const QString &AText)
{
    if (lblScenariyNameText)
        lblScenariyNameText->setText(AText);
}

// Replaces the entries of the scenario combo and selects AIndex. It belongs to the core's own
// update, so the changes made here are kept from returning to the core as if the operator had
// chosen something.
void TMainForm::ShowScenariyList(const QStringList &ANames, int AIndex)
{
    FFillingScenariyList = true;
    cmbScenariyList->clear();
    cmbScenariyList->addItems(ANames);
    cmbScenariyList->setCurrentIndex(AIndex);
    FFillingScenariyList = false;
}

void TMainForm::InvalidateCurrGameStatistic()
{
    if (FCurrGameStatisticBox)
        FCurrGameStatisticBox->RequestChanged();
}

// An end by a condition shows the games page as the page button does.
void TMainForm::ShowGamesPage() { BtnLeftPanel_GamesClick(); }

void TMainForm::PopupInCommandClick(TTLXCommandType ACommand)
{
    // Works on the kit recorded at the last mouse press in a panel, which is the one the menu was
    // opened for.
    if (FCore)
        FCore->PopupInCommandClick(Right_mouse_panel_id, ACommand);
}

void TMainForm::PopupDeliteFromGameClick()
{
    if (FCore)
        FCore->PopupDeliteFromGameClick(Right_mouse_panel_id);
}

// Closes the window when the desktop session or the process is being ended. The core is called
// with false, so there is no question to wait for, and the same saves follow as in closeEvent. A
// second signal finds FClosed set and does nothing.
void TMainForm::EndSessionClose()
{
    if (FClosed)
        return;
    if (FCore)
        FCore->CloseQuery(false);
    FClosed = true;
    SaveWindowBounds();
    SaveAllGameStatistic();
    // There is no close event here, so the signal alone tells the main block to leave its loop.
    emit Closed();
}

void TMainForm::InstallSessionEndSignals()
{
    // Done once for the process. A window created later finds the pipe in place and needs just
    // SessionWindow to point to it.
    if (SessionSignalPipe[0] < 0) {
        // Non-blocking at both ends: the handler must not hang on a full pipe, and the draining
        // loop below ends when the pipe is empty instead of waiting. The close-on-exec flag keeps
        // the ends out of programs started from here.
        if (::pipe2(SessionSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            GetLogFile()->WriteError(QStringLiteral("Session end signals: no pipe"));
            return;
        }
        // Owned by the application object and not by the window, so it still serves after the
        // window is gone.
        auto *notifier = new QSocketNotifier(SessionSignalPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char buf[16];
            // Reads until nothing is left, so several signals in quick succession lead to one
            // closing.
            while (::read(SessionSignalPipe[0], buf, sizeof buf) > 0) {
            }
            // With a window, its orderly close runs. Without one there is nothing to save and the
            // event loop is simply told to end.
            if (SessionWindow)
                SessionWindow->EndSessionClose();
            else
                QCoreApplication::exit(0);
            // A dialog or menu open now, or one that the code after it
            // opens, would hold the program past the session.
            EndModalLoops();
        });
        // Installed last, once pipe and notifier exist: an earlier signal would make the handler
        // write to descriptor -1 and be lost. SA_RESTART lets interrupted system calls continue,
        // so other code need not handle the interruption.
        struct sigaction sa {};
        sa.sa_handler = SessionSignalHandler;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGHUP, &sa, nullptr);
    }
}

// ------------------------------------------------------------ TV output

void TMainForm::BuildTVOutPanel(QWidget *ATab)
{
    auto *box = new QGroupBox(QStringLiteral("TV Out server"), ATab);
    box->setObjectName(QStringLiteral("pnlTVOutServer"));
    // The TV-output block stands first on its tab; the tab's own delay
    // field gives way to the one of this block.
    static_cast<QVBoxLayout *>(ATab->layout())->insertWidget(0, box);
    // Found by name among the children of the tab, so the settings pages have to be built before
    // this method is called.
    if (auto *panel30 = ATab->findChild<QWidget *>(QStringLiteral("Panel30")))
        panel30->hide();
    auto *grid = new QGridLayout(box);
    // Names a widget and returns it as QWidget. The static_cast at each use goes back to the type
    // created in that same expression, so the two types must be kept alike.
    const auto named = [](QWidget *W, const char *AName) {
        W->setObjectName(QString::fromLatin1(AName));
        return W;
    };
    LblTVOutLocalIP = static_cast<QLabel *>(named(new QLabel(QStringLiteral("IP"), box), "LblTVOutLocalIP"));
    EdtTVOutServerHost = static_cast<QLineEdit *>(named(new QLineEdit(box), "EdtTVOutServerHost"));
    EdtTVOutServerHost->setReadOnly(true);
    LblTVOutPort = static_cast<QLabel *>(named(new QLabel(QStringLiteral("Port"), box), "LblTVOutPort"));
    EdtTVOutServerPort = static_cast<QSpinBox *>(named(new QSpinBox(box), "EdtTVOutServerPort"));
    // Matches the range TVOUTActive accepts, so a port typed here cannot be refused there.
    EdtTVOutServerPort->setRange(1, 65535);
    BtnTVOutConnect = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Connect"), box), "BtnTVOutConnect"));
    BtnTVOutDisconnect =
        static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Disconnect"), box), "BtnTVOutDisconnect"));
    BtnTVOutTester = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Tester"), box), "BtnTVOutTester"));
    CbxTVOUTAutoConnect =
        static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("Авто подключение"), box), "CbxTVOUTAutoConnect"));
    CbxTVOutShowTimer =
        static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("Показать часы"), box), "CbxTVOutShowTimer"));
    auto *delayLabel = new QLabel(QStringLiteral("Задержка отображения игроков и доп устройств, сек"), box);
    delayLabel->setObjectName(QStringLiteral("lblCorrectTimeChanegPlayerBlock"));
    SpCorrectTimeChanegPlayerBlock =
        static_cast<QSpinBox *>(named(new QSpinBox(box), "SpCorrectTimeChanegPlayerBlock"));
    SpCorrectTimeChanegPlayerBlock->setRange(0, 10);
    // Shown until Initialize puts the profile's value in. It is set before valueChanged is
    // connected, so this default does not overwrite the stored one.
    SpCorrectTimeChanegPlayerBlock->setValue(5);
    lblActiveClient = static_cast<QLabel *>(named(new QLabel(QStringLiteral("(0)"), box), "lblActiveClient"));
    grid->addWidget(LblTVOutLocalIP, 0, 0);
    grid->addWidget(EdtTVOutServerHost, 0, 1);
    grid->addWidget(LblTVOutPort, 1, 0);
    grid->addWidget(EdtTVOutServerPort, 1, 1);
    grid->addWidget(BtnTVOutConnect, 2, 0);
    grid->addWidget(BtnTVOutDisconnect, 2, 1);
    grid->addWidget(BtnTVOutTester, 2, 2);
    grid->addWidget(lblActiveClient, 2, 3);
    grid->addWidget(CbxTVOUTAutoConnect, 3, 0, 1, 2);
    grid->addWidget(CbxTVOutShowTimer, 4, 0, 1, 2);
    grid->addWidget(delayLabel, 5, 0, 1, 2);
    grid->addWidget(SpCorrectTimeChanegPlayerBlock, 5, 2);

    connect(BtnTVOutConnect, &QPushButton::clicked, this, [this] { ActTVOutConnectExecute(); });
    connect(BtnTVOutDisconnect, &QPushButton::clicked, this, [this] { ActTVOutDisconnectExecute(); });
    // EdtTVOutServerPortChange: the running server keeps its port until the
    // next start.
    connect(EdtTVOutServerPort, &QSpinBox::valueChanged, this,
            [](int AValue) { GetProfileSettingManager()->Settvout_server_port(AValue); });
    // Listens to clicked and not to a state change, so filling the box from the profile neither
    // writes it back nor starts the server.
    connect(CbxTVOUTAutoConnect, &QCheckBox::clicked, this, [this](bool AChecked) {
        GetProfileSettingManager()->Settvout_auto_connect(AChecked);
        // Ticking the box also connects at once when the server is idle, through the button and
        // thus along the same path as a click. Clearing it leaves a running server alone.
        if (AChecked && fTVOutServer && !fTVOutServer->Active())
            BtnTVOutConnect->click();
    });
    connect(CbxTVOutShowTimer, &QCheckBox::clicked, this, [this](bool AChecked) {
        // Stored before the settings are sent, so that what goes to the clients can include the
        // new choice.
        GetProfileSettingManager()->Settvout_show_timer(AChecked);
        if (FCore)
            FCore->SendTVOutSettings();
    });
    connect(SpCorrectTimeChanegPlayerBlock, &QSpinBox::valueChanged, this,
            [](int AValue) { GetProfileSettingManager()->Settvout_TimeChanegPlayerBlock(AValue); });
}

// The tester and the client count are tools of the developer's build.
void TMainForm::PrepareDebugMode()
{
    BtnTVOutTester->hide();
    lblActiveClient->hide();
}

void TMainForm::ActTVOutConnectExecute() { TVOUTActive(true); }
void TMainForm::ActTVOutDisconnectExecute() { TVOUTActive(false); }

// Run after a start or stop and when the number of clients changes. Address and port are locked
// while the server runs, as an edit would have no effect until the next start.
void TMainForm::ActTVOutUpdate()
{
    const bool active = fTVOutServer && fTVOutServer->Active();
    // The element type is spelled out because the list mixes buttons, fields and labels, from
    // which no common type can be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{BtnTVOutConnect, EdtTVOutServerHost, EdtTVOutServerPort,
                                                       LblTVOutLocalIP, LblTVOutPort})
        w->setEnabled(!active);
    BtnTVOutDisconnect->setEnabled(active);
    BtnTVOutTester->setEnabled(active);
}

// Gives the address shown to the operator for setting up a TV client: the first IPv4 address of
// the first interface that is up and not loopback. On a machine with several networks that is the
// first in the system's order, which need not be the one the clients use.
QString TMainForm::GetLocalIPAddress()
{
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        if (!i.flags().testFlag(QNetworkInterface::IsUp) || i.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return e.ip().toString();
    }
    // With no network at all the loopback address is shown, under which a client on this same
    // machine can still connect.
    return QStringLiteral("127.0.0.1");
}

} // namespace tlx
