/*
 * Shows the kits as small panels in two columns, spread over pages that a row of radio buttons
 * switches. One form per kit id builds its panel once; afterwards its setters only change what the
 * panel shows. A change of state asks the grid for a layout, which a countdown timer runs when the
 * changes have settled, while a resize runs it at once. The layout is first calculated without
 * touching a widget, then applied, and ShowPage() decides which panels are seen. The walkers at
 * the end attach menus, press handlers and change handlers to the parts of a control tree.
 */
#include "game/widgets/frm_tager_panels.h"

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/widgets/form_utils.h"
#include "game/widgets/game_pictures.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace tlx {

// ---- Picture names ----------------------------------------------------------

QString TagerStatePictureName(TAdaptorState AState)
{
    switch (AState) {
    case AsOnline:
        return QStringLiteral("image_Tager_Online");
    case AsInGame:
        return QStringLiteral("image_Tager_InGame");
    case AsNoGame:
        return QStringLiteral("image_Tager_NoGame");
    case AsInPause:
        return QStringLiteral("image_Tager_InPause");
    case AsService:
        return QStringLiteral("image_Tager_Service");
    default:
        return QStringLiteral("image_Tager_Offline");
    }
}

QString TagerTeamPictureName(TTLXCommandType ACommandType)
{
    switch (ACommandType) {
    case CtRed:
        return QStringLiteral("image_Tager_Panel_Red");
    case CtBlue:
        return QStringLiteral("image_Tager_Panel_Blue");
    case CtYellow:
        return QStringLiteral("image_Tager_Panel_Yellow");
    case CtGreen:
        return QStringLiteral("image_Tager_Panel_Green");
    default:
        return QStringLiteral("image_Tager_Panel_None");
    }
}

QString FlagPictureName(int ATeamColor)
{
    // 0 to 3 pick a team's flag and another number gives the plain one. SetCaptureFlagPlayer(4)
    // relies on this to take a team's flag away.
    switch (ATeamColor) {
    case 0:
        return QStringLiteral("image_Flag_Red");
    case 1:
        return QStringLiteral("image_Flag_Blue");
    case 2:
        return QStringLiteral("image_Flag_Yellow");
    case 3:
        return QStringLiteral("image_Flag_Green");
    default:
        return QStringLiteral("image_Flag");
    }
}

namespace {

// The picture's name stays on the label, so what a label shows can be asked.
void ShowPicture(QLabel *ALabel, const QString &AName)
{
    // A kit reports its state many times a second: the same picture at the
    // same size is not set (and repainted) again.
    if (ALabel->property("picture").toString() == AName && ALabel->property("pictureSize").toSize() == ALabel->size())
        return;
    // The pixmap is made for the label's present size, so a label needs its geometry before the
    // first call. After a later resize the old picture stays until the next call sees that the
    // sizes differ.
    ALabel->setProperty("picture", AName);
    ALabel->setProperty("pictureSize", ALabel->size());
    ALabel->setPixmap(GamePicture(AName, ALabel->size()));
}

QString StateText(const TCustomLang &ALang, TAdaptorState AState)
{
    switch (AState) {
    case AsOnline:
        return ALang.TagerPanel_StateOnline;
    case AsInGame:
        return ALang.TagerPanel_StateInGame;
    case AsNoGame:
        return ALang.TagerPanel_StateNoGame;
    case AsInPause:
        return ALang.TagerPanel_StateInPause;
    case AsService:
        return ALang.TagerPanel_StateService;
    default:
        return ALang.TagerPanel_StateOffline;
    }
}

QString TeamText(const TCustomLang &ALang, TTLXCommandType ACommandType)
{
    switch (ACommandType) {
    case CtRed:
        return ALang.Config_F2krsn;
    case CtBlue:
        return ALang.Config_F2sine;
    case CtYellow:
        return ALang.Config_F2glti;
    case CtGreen:
        return ALang.Config_F2zln;
    default:
        return ALang.TagerPanel_NoTeam;
    }
}

QLabel *NewPicture(QWidget *AParent, const QString &AName, const QRect &AGeometry)
{
    auto *label = new QLabel(AParent);
    label->setObjectName(AName);
    label->setGeometry(AGeometry);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // Pictures are decoration: a click goes to the panel under them, which
    // knows its kit.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel *NewText(QWidget *AParent, const QString &AName, const QRect &AGeometry, Qt::Alignment AAlignment,
                const QString &AFamily)
{
    auto *label = new QLabel(AParent);
    label->setObjectName(AName);
    label->setGeometry(AGeometry);
    label->setAlignment(AAlignment | Qt::AlignVCenter);
    QFont font = label->font();
    font.setFamily(AFamily);
    font.setPixelSize(10);
    label->setFont(font);
    // The white style in SetBatteryLabel() has the same text, letter for letter. That method
    // compares the strings, so a level above 29 on a fresh label sets no new style. Keep the two
    // alike.
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

} // namespace

// ---- Panel ------------------------------------------------------------------

TAdvPanel::TAdvPanel(QWidget *AParent) : QFrame(AParent) { setFrameShape(QFrame::NoFrame); }

TfrmTagerPanel::TfrmTagerPanel(TTLXTagerPanels *ATagerPanels, int ATagerID, const TTagerPanelHandlers &AHandlers)
    : QObject(ATagerPanels), fTagerPanels(ATagerPanels), fTagerID(ATagerID)
{
    setObjectName(QStringLiteral("frmTagerPanel%1").arg(ATagerID));
    FpnlTager = new TAdvPanel(ATagerPanels);
    FpnlTager->setObjectName(QStringLiteral("pnlTager"));
    FpnlTager->SetOwnerForm(this);
    FpnlTager->setGeometry(0, 0, PanelWidth, PanelHeight);
    FpnlTager->setAutoFillBackground(true);
    QPalette pal = FpnlTager->palette();
    pal.setColor(QPalette::Window, QColor(51, 50, 50));
    FpnlTager->setPalette(pal);

    // Sibling widgets stack in the order they are made: the background comes first, and the bar
    // after the battery picture it is drawn over (83 to 97 within 80 to 99 across, 13 to 42 within
    // 8 to 45 down).
    imgFon = NewPicture(FpnlTager, QStringLiteral("imgFon"), QRect(0, 0, PanelWidth, PanelHeight));
    ImageBattery = NewPicture(FpnlTager, QStringLiteral("ImageBattery"), QRect(80, 8, 19, 37));
    ShowPicture(ImageBattery, QStringLiteral("image_Tager_Battery"));
    ProgressBar1 = new QProgressBar(FpnlTager);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setOrientation(Qt::Vertical);
    ProgressBar1->setGeometry(83, 13, 14, 29);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setStyleSheet(QStringLiteral("QProgressBar { background: #808080; border: none; }"
                                               "QProgressBar::chunk { background: #00ff00; }"));
    Label_id_game = NewText(FpnlTager, QStringLiteral("Label_id_game"), QRect(5, 4, 40, 12), Qt::AlignLeft,
                            QStringLiteral("Gotham Pro Medium"));
    Label_AKB_tag = NewText(FpnlTager, QStringLiteral("Label_AKB_tag"), QRect(70, 7, 32, 12), Qt::AlignRight,
                            QStringLiteral("Gotham Pro"));
    Label_AKB_band = NewText(FpnlTager, QStringLiteral("Label_AKB_band"), QRect(70, 33, 32, 12), Qt::AlignRight,
                             QStringLiteral("Gotham Pro"));
    imgCaptureFlagCommandType =
        NewPicture(FpnlTager, QStringLiteral("imgCaptureFlagCommandType"), QRect(11, 16, 16, 16));
    lblVers_Tager = NewText(FpnlTager, QStringLiteral("lblVers_Tager"), QRect(5, 33, 32, 12), Qt::AlignHCenter,
                            QStringLiteral("Gotham Pro"));
    imgNoBand = NewPicture(FpnlTager, QStringLiteral("imgNoBand"), QRect(7, 7, 95, 36));
    ShowPicture(imgNoBand, QStringLiteral("image_Tager_NoBand"));
    imgNoBand->hide();

    FormCreate(AHandlers);
}

TfrmTagerPanel::~TfrmTagerPanel()
{
    // The grid owns the visible panel; it goes with the form.
    delete FpnlTager;
}

void TfrmTagerPanel::FormCreate(const TTagerPanelHandlers &AHandlers)
{
    lblVers_Tager->setText(QStringLiteral("0.0.0"));
    Label_id_game->setText(QStringLiteral("ID: ") + QString::number(fTagerID));
    FpnlTager->setAccessibleName(Label_id_game->text());

    // The drag picture stands where the placeholder of the design was.
    fImage_connect = new TImageWithDragDrop(FpnlTager);
    fImage_connect->setObjectName(QStringLiteral("Image_connect"));
    fImage_connect->setGeometry(38, 8, 35, 37);
    fImage_connect->setAlignment(Qt::AlignCenter);
    fImage_connect->setAttribute(Qt::WA_TranslucentBackground);
    fImage_connect->setCursor(Qt::PointingHandCursor);
    fImage_connect->SetPlayerID(fTagerID);
    fImage_connect->OnAllowedDragDropEvent = AHandlers.OnAllowedDragDrop;
    fImage_connect->OnMouseDownEvent = AHandlers.OnMouseDown;

    // Both battery displays are built whatever the application. Its type only decides which one is
    // seen: the bar with its picture, or the two percent labels.
    const bool tulex = GetAppSettingManager()->AppType() == AptTulex;
    ProgressBar1->setVisible(tulex);
    ImageBattery->setVisible(tulex);
    Label_AKB_tag->setVisible(!tulex);
    Label_AKB_band->setVisible(!tulex);

    // Set directly, because SetTagerState() could ask for a layout while the grid is still
    // building its forms. It has to come before SetCommandType(), which runs TranslateLang(), and
    // that reads the state.
    fTagerState = AsOffline;
    ShowPicture(fImage_connect, TagerStatePictureName(AsOffline));
    SetCommandType(CtNone);
    SetCaptureFlagPlayer(4);
    Label_AKB_tag->setText(QStringLiteral("0%"));
    Label_AKB_band->setText(QStringLiteral("0%"));

    // SetCommandType() has already translated once, but before the percent texts were set. The
    // accessible values are copied from the labels, so they are copied again.
    TranslateLang();

    // The walkers reach only the parts that exist when they run, so the drag picture has to be
    // made before this point.
    if (AHandlers.PopupMenu)
        AssignPopupMenus(FpnlTager, AHandlers.PopupMenu);
    if (AHandlers.OnMouseDown)
        AssignMouseDownHandlers(FpnlTager, AHandlers.OnMouseDown);
}

void TfrmTagerPanel::TranslateLang()
{
    // The accessible texts are copies. Whatever changes the state, the team or a percent text has
    // to come through here or, as SetBatteryLabel() does, renew its own text.
    const TCustomLang &lang = *GetManagerLanguage()->ActiveLang();
    SetAccessibleTexts(fImage_connect, lang.TagerPanel_State, StateText(lang, fTagerState));
    SetAccessibleTexts(imgFon, lang.TagerPanel_Team, TeamText(lang, fCommandType));
    // The bar's value is its accessible value.
    SetAccessibleTexts(ProgressBar1, lang.TagerPanel_BatteryTager, QString());
    SetAccessibleTexts(Label_AKB_tag, lang.TagerPanel_BatteryTager, Label_AKB_tag->text());
    SetAccessibleTexts(Label_AKB_band, lang.TagerPanel_BatteryBand, Label_AKB_band->text());
}

void TfrmTagerPanel::SetTagerState(TAdaptorState AValue)
{
    // Only a real change asks for a layout. Each request starts the grid's countdown again, so
    // asking with every report could put the layout off for as long as reports keep coming.
    if (AValue != fTagerState) {
        fTagerState = AValue;
        if (fTagerPanels)
            fTagerPanels->AlignPlayersOnTimer();
    }
    ShowPicture(fImage_connect, TagerStatePictureName(AValue));
    if (AValue == AsOffline) {
        // The last readings are wiped, while team and flag stay as they were. The percent texts
        // are written directly and keep their colour; SetBatteryLabel() would turn 0% red.
        ProgressBar1->setValue(0);
        Label_AKB_tag->setText(QStringLiteral("0%"));
        Label_AKB_band->setText(QStringLiteral("0%"));
        SetDeviceVersion(QStringLiteral("0.0.0"));
    } else if (AValue == AsOnline || AValue == AsNoGame) {
        SetCaptureFlagPlayer(4);
    }
    TranslateLang();
}

void TfrmTagerPanel::SetCommandType(TTLXCommandType AValue)
{
    fCommandType = AValue;
    ShowPicture(imgFon, TagerTeamPictureName(AValue));
    if (fImage_connect)
        TranslateLang();
}

void TfrmTagerPanel::SetCaptureFlagPlayer(int ATeamColor)
{
    ShowPicture(imgCaptureFlagCommandType, FlagPictureName(ATeamColor));
}

void TfrmTagerPanel::SetDeviceVersion(const QString &AValue)
{
    fDeviceVersion = AValue;
    lblVers_Tager->setText(AValue);
}

void TfrmTagerPanel::SetBatteryLevel(int AValue)
{
    SetTulex_Battery_Value(AValue);
    SetNoTulex_Battery_Tager_Value(AValue);
}

// QProgressBar ignores a value outside its range and keeps the old one. Clamped, 120 fills the bar
// instead of leaving it at the last level.
void TfrmTagerPanel::SetTulex_Battery_Value(int AValue) { ProgressBar1->setValue(std::clamp(AValue, 0, 100)); }

void TfrmTagerPanel::SetBatteryLabel(QLabel *ALabel, int AValue)
{
    ALabel->setText(QString::number(AValue) + u'%');
    // Setting a style sheet polishes the label anew even when it is the same
    // one, and the battery comes with every state report.
    const QString style = AValue > 29 ? QStringLiteral("color: white; background: transparent;")
                                      : QStringLiteral("color: red; background: transparent;");
    if (ALabel->styleSheet() != style)
        ALabel->setStyleSheet(style);
    SetAccessibleTexts(ALabel, ALabel->accessibleName(), ALabel->text());
}

void TfrmTagerPanel::SetNoTulex_Battery_Tager_Value(int AValue) { SetBatteryLabel(Label_AKB_tag, AValue); }

void TfrmTagerPanel::SetNoTulex_Battery_Band_Value(int AValue) { SetBatteryLabel(Label_AKB_band, AValue); }

void TfrmTagerPanel::ImegeTagerChiting(bool AOn)
{
    // FormCreate() makes the drag picture after this one, so it lies above it. Without the raise
    // the state picture would cover this one.
    imgNoBand->setVisible(AOn);
    if (AOn)
        imgNoBand->raise();
}

// ---- Layout -----------------------------------------------------------------

TTagerPanelsLayout CalcTagerPanelsLayout(int AGridHeight, int AStripWidth, int AVisibleCount, QSize APanelSize)
{
    // A page is two columns of as many rows as fit, with 30 pixels kept out of the count. A grid
    // 480 high with panels 50 high gives (480 - 30) / 53 = 8 rows, so 16 panels a page.
    TTagerPanelsLayout layout;
    // Below one row's height there is still one row: no page holds nothing.
    const int rows = std::max(1, (AGridHeight - 30) / (APanelSize.height() + 3));
    layout.PanelsPerPage = 2 * rows;
    const int visible = std::max(0, AVisibleCount);
    layout.PageCount = visible / layout.PanelsPerPage + (visible % layout.PanelsPerPage ? 1 : 0);
    if (layout.PageCount > 1) {
        const int pages = layout.PageCount;
        // Centres the row of buttons in the strip. Were a button 20 wide and the gap 4, three
        // pages in a strip of 300 would start at 150 - 30 - 4 = 116 and end at 184, which leaves
        // 116 on the right as well.
        int left = AStripWidth / 2 - pages * TTLXTagerPanels::NavigateButtonWidth / 2
                   - (pages - 1) * TTLXTagerPanels::NavigateButtonGap / 2;
        for (int i = 0; i < pages; ++i) {
            layout.ButtonLefts << left;
            left += TTLXTagerPanels::NavigateButtonWidth + TTLXTagerPanels::NavigateButtonGap;
        }
    }
    for (int i = 0; i < visible; ++i) {
        // Panels fill a page row by row, left before right, and pages count from 1. With 16 to a
        // page, index 19 has inPage 3 on page 2; for panels 100 by 50 it stands at x = 2 + 100 + 4
        // = 106 and y = 5 + 1 * 53 = 58.
        const int inPage = i % layout.PanelsPerPage;
        layout.Pages << i / layout.PanelsPerPage + 1;
        layout.Positions << QPoint(inPage % 2 == 0 ? 2 : 2 + APanelSize.width() + 4,
                                   5 + (inPage / 2) * (APanelSize.height() + 3));
    }
    return layout;
}

// ---- Grid -------------------------------------------------------------------

TTLXTagerPanels::TTLXTagerPanels(QWidget *AOwner, const TTagerPanelHandlers &AHandlers) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("TagerPanels"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(51, 49, 50));
    setPalette(pal);
    // The timer has to exist before the forms, as their state setter may start it. It repeats,
    // because AlignPlayersTimerTimer() counts its ticks.
    fAlignPlayersTimer = new QTimer(this);
    fAlignPlayersTimer->setInterval(AlignPlayersTimerInterval);
    connect(fAlignPlayersTimer, &QTimer::timeout, this, &TTLXTagerPanels::AlignPlayersTimerTimer);
    InitPanels(AHandlers);
}

TTLXTagerPanels::~TTLXTagerPanels()
{
    // The forms are deleted by hand, each taking its panel with it. A deleted child leaves its
    // parent's list, so the QWidget destructor does not meet them again.
    fAlignPlayersTimer->stop();
    for (int i = 1; i <= MaxTagers; ++i) {
        delete fPlayerPanelList[size_t(i)];
        fPlayerPanelList[size_t(i)] = nullptr;
    }
}

void TTLXTagerPanels::InitPanels(const TTagerPanelHandlers &AHandlers)
{
    // No layout yields -1 pages, so the first one takes the branch that rebuilds the buttons, even
    // if it finds no panel to show.
    iCountPlayerPanelLast = -1;
    resize(300, 200);
    setMinimumSize(300, 200);
    // Each id from 1 to MaxTagers gets its form at once, stored under that id, so slot 0 is not
    // filled. Panels begin hidden until a layout shows them.
    for (int i = 1; i <= MaxTagers; ++i) {
        auto *panel = new TfrmTagerPanel(this, i, AHandlers);
        panel->pnlTager()->hide();
        fPlayerPanelList[size_t(i)] = panel;
    }
    fNavigatePanel = new QFrame(this);
    fNavigatePanel->setObjectName(QStringLiteral("NavigatePanel"));
    fNavigatePanel->setFrameShape(QFrame::NoFrame);
    fNavigatePanel->setGeometry(0, height() - NavigatePanelHeight, width(), NavigatePanelHeight);
}

TfrmTagerPanel *TTLXTagerPanels::GetTagerPanel(int AID) const
{
    return AID >= 1 && AID <= MaxTagers ? fPlayerPanelList[size_t(AID)] : nullptr;
}

void TTLXTagerPanels::AlignPlayersOnTimer()
{
    // Both the tick count and the running interval start over, so a burst of calls ends in one
    // layout, the full number of ticks after the last call.
    fAlignPlayersTimerTickCount = fAlignPlayersTimerTickTotal;
    fAlignPlayersTimer->start();
}

bool TTLXTagerPanels::AlignPending() const { return fAlignPlayersTimer->isActive(); }

void TTLXTagerPanels::TranslateLang()
{
    for (TfrmTagerPanel *panel : fPlayerPanelList)
        if (panel)
            panel->TranslateLang();
}

void TTLXTagerPanels::AlignPlayersTimerTimer()
{
    // The count stops at 0, so a total of 0 or 1 runs the layout at the first tick. Stopping the
    // timer is also what turns AlignPending() false.
    if (fAlignPlayersTimerTickCount > 0)
        --fAlignPlayersTimerTickCount;
    if (fAlignPlayersTimerTickCount > 0)
        return;
    fAlignPlayersTimer->stop();
    FastAlignPlayers();
}

void TTLXTagerPanels::resizeEvent(QResizeEvent *AEvent)
{
    // The rows, the strip and the button places all follow from the size, so this does not wait
    // for the countdown. A countdown already running goes on and lays out once more.
    QWidget::resizeEvent(AEvent);
    FastAlignPlayers();
}

void TTLXTagerPanels::FastAlignPlayers()
{
    ++FAlignCount;
    QList<TfrmTagerPanel *> visible;
    for (int i = 1; i <= MaxTagers; ++i)
        if (fPlayerPanelList[size_t(i)]->HasVisiblePanel())
            visible << fPlayerPanelList[size_t(i)];
    // A hidden grid gets its resize events only when shown: take the size
    // as it is now.
    fNavigatePanel->setGeometry(0, height() - NavigatePanelHeight, width(), NavigatePanelHeight);
    const TTagerPanelsLayout layout = CalcTagerPanelsLayout(height(), width(), int(visible.size()));

    if (layout.PageCount != iCountPlayerPanelLast) {
        // The old buttons are deleted on the spot. A button's click must therefore lead to
        // ShowPage() and not to this method, which would delete the button while it is still
        // sending its signal.
        qDeleteAll(fNavigateButtons);
        fNavigateButtons.clear();
        for (int i = 0; i < layout.ButtonLefts.size(); ++i) {
            auto *button = new QRadioButton(QString::number(i), fNavigatePanel);
            button->setObjectName(QStringLiteral("NavigateButton%1").arg(i));
            button->setGeometry(layout.ButtonLefts[i], 2, NavigateButtonWidth, NavigateButtonHeight);
            button->setCursor(Qt::PointingHandCursor);
            const int page = i + 1;
            // clicked does not come from setChecked(), so the checks set here and in ShowPage() do
            // not call ShowPage() again.
            connect(button, &QRadioButton::clicked, this, [this, page] { ShowPage(page); });
            button->show();
            fNavigateButtons << button;
        }
        if (!fNavigateButtons.isEmpty())
            fNavigateButtons.first()->setChecked(true);
    } else {
        // The strip may have changed its width since the buttons were made.
        for (int i = 0; i < fNavigateButtons.size() && i < layout.ButtonLefts.size(); ++i)
            fNavigateButtons[i]->move(layout.ButtonLefts[i], 2);
    }

    for (int i = 0; i < visible.size(); ++i) {
        TAdvPanel *panel = visible[i]->pnlTager();
        if (panel->pos() != layout.Positions[i])
            panel->move(layout.Positions[i]);
        // Has to be done before ShowPage(), which compares these numbers. Panels left out of this
        // layout keep their old number.
        visible[i]->SetPage(layout.Pages[i]);
    }
    iCountPlayerPanelLast = layout.PageCount;
    iAllPlayerOnePanelLast = layout.PanelsPerPage;

    // The operator's page stays shown while it exists.
    int shown = 1;
    for (int i = 0; i < fNavigateButtons.size(); ++i)
        if (fNavigateButtons[i]->isChecked())
            shown = i + 1;
    ShowPage(shown);
}

void TTLXTagerPanels::ShowPage(int APage)
{
    FShownPage = APage;
    if (APage >= 1 && APage <= fNavigateButtons.size() && !fNavigateButtons[APage - 1]->isChecked())
        fNavigateButtons[APage - 1]->setChecked(true);
    for (int i = 1; i <= MaxTagers; ++i) {
        TfrmTagerPanel *panel = fPlayerPanelList[size_t(i)];
        // The page number alone is not enough, since a kit that has dropped out keeps the one from
        // its last layout.
        panel->pnlTager()->setVisible(panel->HasVisiblePanel() && panel->Page() == APage);
    }
}

// ---- Walkers ----------------------------------------------------------------

namespace {

bool IsPageControl(QWidget *AWidget)
{
    return qobject_cast<QTabWidget *>(AWidget) || qobject_cast<QStackedWidget *>(AWidget);
}

// Panels, tab sheets and group boxes: frames that are no label or view, and
// plain widgets.
bool IsContainer(QWidget *AWidget)
{
    // QTabWidget is neither a QFrame nor a plain QWidget, so it has to be named. Its pages are
    // then reached through the QStackedWidget inside it.
    if (IsPageControl(AWidget) || qobject_cast<QGroupBox *>(AWidget))
        return true;
    // Both of these derive from QFrame and must be turned down before the test below. Controls
    // inside a scroll area are therefore not reached by the walkers.
    if (qobject_cast<QLabel *>(AWidget) || qobject_cast<QAbstractScrollArea *>(AWidget))
        return false;
    // Comparing meta objects matches QWidget itself, not a subclass with a meta object of its own,
    // so such a widget is a leaf unless it passes one of the other tests.
    return qobject_cast<QFrame *>(AWidget) || AWidget->metaObject() == &QWidget::staticMetaObject;
}

template <class Visit> void WalkControls(QWidget *AControl, const Visit &AVisit)
{
    if (!AControl)
        return;
    const QList<QWidget *> children = AControl->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        const bool container = IsContainer(child);
        AVisit(child, container);
        if (container)
            WalkControls(child, AVisit);
    }
}

// Reports presses to a handler without consuming them: the filter returns false, so the control
// still gets its press. One object serves a whole control tree.
class TMouseDownFilter : public QObject
{
public:
    TMouseDownFilter(QObject *AParent, TMouseEvent AHandler) : QObject(AParent), FHandler(std::move(AHandler)) {}

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::MouseButtonPress && FHandler) {
            auto *e = static_cast<QMouseEvent *>(AEvent);
            // A press that a part ignores goes on to its parent as a copy
            // with the same time and place: only the part that was pressed
            // reports it.
            static quint64 lastTimestamp = 0;
            static QPointF lastGlobal;
            // A press has a button, so the first one cannot match these starting values.
            static Qt::MouseButton lastButton = Qt::NoButton;
            if (e->timestamp() == lastTimestamp && e->globalPosition() == lastGlobal && e->button() == lastButton)
                return false;
            lastTimestamp = e->timestamp();
            lastGlobal = e->globalPosition();
            lastButton = e->button();
            const QPoint p = e->position().toPoint();
            FHandler(AWatched, e->button(), e->modifiers(), p.x(), p.y());
        }
        return false;
    }

private:
    TMouseEvent FHandler;
};

void SetPopupMenu(QWidget *AWidget, QMenu *AMenu)
{
    AWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Drops every receiver of this signal on the widget, so that a second call replaces the menu
    // instead of popping up both.
    QObject::disconnect(AWidget, &QWidget::customContextMenuRequested, nullptr, nullptr);
    // The widget does not own the menu. The guarded pointer turns null when the menu is deleted,
    // and a request then does nothing.
    QPointer<QMenu> menu(AMenu);
    QObject::connect(AWidget, &QWidget::customContextMenuRequested, AWidget, [AWidget, menu](const QPoint &APos) {
        if (menu)
            menu->popup(AWidget->mapToGlobal(APos));
    });
}

} // namespace

void AssignMouseDownHandlers(QWidget *AControl, const TMouseEvent &AHandler)
{
    if (!AControl)
        return;
    auto *filter = new TMouseDownFilter(AControl, AHandler);
    AControl->installEventFilter(filter);
    WalkControls(AControl, [filter](QWidget *AChild, bool AContainer) {
        // The drag picture reports its own presses.
        if (qobject_cast<TImageWithDragDrop *>(AChild))
            return;
        if (AContainer || qobject_cast<QLabel *>(AChild) || qobject_cast<QProgressBar *>(AChild))
            AChild->installEventFilter(filter);
    });
}

void AssignPopupMenus(QWidget *AControl, QMenu *AMenu)
{
    if (!AControl)
        return;
    SetPopupMenu(AControl, AMenu);
    WalkControls(AControl, [AMenu](QWidget *AChild, bool AContainer) {
        if (AContainer || qobject_cast<QLabel *>(AChild) || qobject_cast<QProgressBar *>(AChild))
            SetPopupMenu(AChild, AMenu);
    });
}

void AssignChangeHandlers(QWidget *AControl, const TNotifyEvent &AHandler, QObject *AOwner)
{
    if (!AControl || !AHandler)
        return;
    // The connections end with the context, so a handler that uses an object which may go before
    // the controls needs that object as AOwner.
    QObject *context = AOwner ? AOwner : AControl;
    // The handler gets the changed control as its sender. Combo boxes, sliders and spin boxes also
    // report changes made by code, while radio buttons and check boxes report clicks, so values
    // loaded after this call reach the handler for the first group. AControl itself is not
    // connected.
    WalkControls(AControl, [&](QWidget *AChild, bool) {
        if (auto *combo = qobject_cast<QComboBox *>(AChild))
            QObject::connect(combo, &QComboBox::currentIndexChanged, context, [AHandler, combo] { AHandler(combo); });
        else if (auto *slider = qobject_cast<QAbstractSlider *>(AChild))
            QObject::connect(slider, &QAbstractSlider::valueChanged, context, [AHandler, slider] { AHandler(slider); });
        else if (auto *spin = qobject_cast<QSpinBox *>(AChild))
            QObject::connect(spin, &QSpinBox::valueChanged, context, [AHandler, spin] { AHandler(spin); });
        else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(AChild))
            QObject::connect(dspin, &QDoubleSpinBox::valueChanged, context, [AHandler, dspin] { AHandler(dspin); });
        else if (auto *radio = qobject_cast<QRadioButton *>(AChild))
            QObject::connect(radio, &QRadioButton::clicked, context, [AHandler, radio] { AHandler(radio); });
        else if (auto *check = qobject_cast<QCheckBox *>(AChild))
            QObject::connect(check, &QCheckBox::clicked, context, [AHandler, check] { AHandler(check); });
    });
}

} // namespace tlx
