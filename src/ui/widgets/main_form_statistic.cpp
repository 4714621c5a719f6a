// The main window's statistics page: both stores side by side, each with
// its players' table and its achievements (nomination tiles, team chart),
// the print, file and export buttons, the deletion of the collected
// statistics and the choice of the rank calculation.

#include "ui/widgets/main_form.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/widgets/dialogs.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/control_statistic_box.h"
#include "game/manager_tagers.h"
#include "game/widgets/office_calc.h"
#include "game/widgets/control_statistic_box.h"
#include "game/widgets/statistic_categories.h"
#include "reports/report_general_statistic.h"
#include "ui/main_form_statistic.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/player_table_control.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace tlx {

namespace {

// The chart's ground, the window's own dark grey (TColor 3289395).
const QColor kChartBackground(51, 49, 50);

// The object name is more than a label: InitStatisticPages finds pnlAllGameStatisticBottom again
// by it through findChild. A panel made with a null parent has no owner until the caller puts it
// into a tab widget or a scroll area.
QWidget *plainPanel(const QString &AName, QWidget *AParent)
{
    auto *w = new QWidget(AParent);
    w->setObjectName(AName);
    return w;
}

// Makes the chart empty: one bar series without sets. RefreshItogovajaStatistik later puts in one
// set per team shown. The series must stay the first one in the chart, because firstSeries finds
// it by that position.
QChartView *teamChart(const QString &AName, QWidget *AParent)
{
    auto *chart = new QChart;
    chart->setBackgroundBrush(kChartBackground);
    chart->setBackgroundRoundness(0);
    chart->setTitle(QString());
    chart->legend()->setBackgroundVisible(false);
    chart->legend()->setBorderColor(Qt::transparent);
    chart->legend()->setLabelColor(Qt::white);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *series = new QBarSeries(chart);
    series->setObjectName(AName + QStringLiteral("Series"));
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // The series has to be in the chart before the axes are attached to it; attachAxis on a series
    // without a chart fails and the bars would have no scale.
    chart->addSeries(series);
    // No axes are shown; hidden ones give the bars their scale.
    auto *x = new QBarCategoryAxis(chart);
    // A single blank category is enough: a team is a bar set with one value, at index 0, so the
    // bars of all teams stand as one group over this category.
    x->append(QStringLiteral(" "));
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    x->setVisible(false);
    auto *y = new QValueAxis(chart);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    y->setVisible(false);
    // The view takes ownership of the chart, and the chart of its series and axes, so deleting the
    // view frees the whole tree.
    auto *view = new QChartView(chart, AParent);
    view->setObjectName(AName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(180);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(kChartBackground);
    return view;
}

// Returns null when there is no view, no series, or a first series that is not a bar series.
// RefreshItogovajaStatistik takes null as "no chart to draw", so callers may pass the result on
// unchecked.
QBarSeries *firstSeries(QChartView *AView)
{
    if (!AView || AView->chart()->series().isEmpty())
        return nullptr;
    return qobject_cast<QBarSeries *>(AView->chart()->series().first());
}

} // namespace

// ---- Layout -----------------------------------------------------------------

void TMainForm::BuildStatisticPages()
{
    // Only widgets and connections are made here. Tab captions and label texts come from
    // TranslateStatisticPages, and the checked radio button and the tiles' place above the
    // all-games chart from InitStatisticPages, which needs objects that this method does not
    // create.
    tbsStatistic = new QWidget;
    tbsStatistic->setObjectName(QStringLiteral("tbsStatistic"));
    auto *pageLayout = new QVBoxLayout(tbsStatistic);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pgcGeneralCenterControl->addWidget(tbsStatistic);

    // The page keeps the window's dark look over the tab panes' own.
    {
        // This is a copy of the palette, so nothing changes before setPalette. Widgets placed
        // under the page inherit these roles unless they set their own.
        QPalette pal = tbsStatistic->palette();
        pal.setColor(QPalette::Window, kChartBackground);
        pal.setColor(QPalette::WindowText, QColor(211, 211, 211));
        pal.setColor(QPalette::Base, kChartBackground);
        pal.setColor(QPalette::Button, QColor(72, 72, 72));
        pal.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        tbsStatistic->setPalette(pal);
    }
    pgctrlAllStatistic = new QTabWidget(tbsStatistic);
    pgctrlAllStatistic->setObjectName(QStringLiteral("pgctrlAllStatistic"));
    pageLayout->addWidget(pgctrlAllStatistic);

    // One side: its inner tabs (players' table, achievements) and its
    // column of 60 x 60 buttons on the right.
    struct TSide
    {
        // These are plain pointers for handing the made widgets back to the caller; the Qt parents
        // own them, and the struct frees nothing.
        QWidget *Tab;
        QTabWidget *Inner;
        QWidget *Players;
        QWidget *Achievements;
        // The scroll area is the real page of the inner tab widget, and Achievements is the
        // content inside it. New content goes into Achievements, while tab lookups need
        // AchievementsPage.
        QScrollArea *AchievementsPage;
        QWidget *Buttons;
        QVBoxLayout *ButtonsLayout;
    };
    // Builds one store's side and adds it to pgctrlAllStatistic, which must therefore exist
    // already. The order of the calls gives the order of the outer tabs. The object names serve as
    // tab texts until TranslateStatisticPages replaces them.
    const auto side = [this](const QString &ATab, const QString &AInner, const QString &APlayers,
                             const QString &AAchievements, const QString &AButtons) {
        TSide s{};
        s.Tab = plainPanel(ATab, nullptr);
        // A plain QWidget does not paint its own ground, so without this the tab pane would show
        // through instead of the dark Window colour.
        s.Tab->setAutoFillBackground(true);
        auto *row = new QHBoxLayout(s.Tab);
        row->setContentsMargins(0, 0, 0, 0);
        s.Inner = new QTabWidget(s.Tab);
        s.Inner->setObjectName(AInner);
        row->addWidget(s.Inner, 1);
        s.Players = plainPanel(APlayers, nullptr);
        new QVBoxLayout(s.Players);
        s.Players->layout()->setContentsMargins(0, 0, 0, 0);
        s.Achievements = plainPanel(AAchievements, nullptr);
        s.Achievements->setAutoFillBackground(true);
        new QVBoxLayout(s.Achievements);
        s.Achievements->layout()->setContentsMargins(0, 0, 0, 0);
        // Two rows of five tiles need their width: a narrower window
        // scrolls the tab instead of laying the tiles over each other.
        s.Achievements->setMinimumWidth(5 * TTLXStatisticCategory::TileWidth);
        s.AchievementsPage = new QScrollArea;
        s.AchievementsPage->setObjectName(AAchievements + QStringLiteral("Page"));
        s.AchievementsPage->setFrameShape(QFrame::NoFrame);
        // The content follows the size of the visible area, down to its minimum width. Below that
        // width it stops shrinking and the horizontal scroll bar appears.
        s.AchievementsPage->setWidgetResizable(true);
        // The content already has its layout at this point. QScrollArea requires that order: a
        // widget whose layout is added after setWidget may stay invisible.
        s.AchievementsPage->setWidget(s.Achievements);
        s.Inner->addTab(s.Players, APlayers);
        s.Inner->addTab(s.AchievementsPage, AAchievements);
        s.Buttons = plainPanel(AButtons, s.Tab);
        s.Buttons->setFixedWidth(72);
        s.ButtonsLayout = new QVBoxLayout(s.Buttons);
        s.ButtonsLayout->setContentsMargins(6, 6, 6, 6);
        s.ButtonsLayout->setSpacing(8);
        row->addWidget(s.Buttons);
        pgctrlAllStatistic->addTab(s.Tab, ATab);
        return s;
    };
    // Appends a button to the column, so the order of the calls is the order from top to bottom.
    // TSpriteButton reports a click through the OnClick callback, which the caller sets
    // afterwards.
    const auto button = [](const QString &AName, const QString &APicture, QWidget *AParent, QVBoxLayout *ALayout) {
        auto *b = new TSpriteButton(AParent);
        b->setObjectName(AName);
        b->SetPictureNormal(ResourcePicture(APicture, QSize(60, 60)));
        b->setFixedSize(60, 60);
        b->setCursor(Qt::PointingHandCursor);
        ALayout->addWidget(b);
        return b;
    };
    // The panel has a QVBoxLayout without margins, so whatever is put in later fills it to the
    // edge. InitStatisticPages casts the layout of such a panel to QVBoxLayout and depends on this
    // type.
    const auto box = [](const QString &AName, QWidget *AParent) {
        auto *w = plainPanel(AName, AParent);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        return w;
    };

    // The current game.
    TSide curr = side(QStringLiteral("tbsCurrGameStatistic"), QStringLiteral("pgctrlCurrGameStatistic"),
                      QStringLiteral("AdvCurrTabStatisticPlayers"), QStringLiteral("AdvTabCurrStatisticAll"),
                      QStringLiteral("Panel50"));
    tbsCurrGameStatistic = curr.Tab;
    pgctrlCurrGameStatistic = curr.Inner;
    AdvCurrTabStatisticPlayers = curr.Players;
    // Keeps the scroll area, not the panel inside it: TranslateStatisticPages finds the tab with
    // indexOf, which knows only the direct pages of the tab widget.
    AdvTabCurrStatisticAll = curr.AchievementsPage;
    Panel50 = curr.Buttons;
    pnlCurrGameStatisticBox = box(QStringLiteral("pnlCurrGameStatisticBox"), curr.Players);
    curr.Players->layout()->addWidget(pnlCurrGameStatisticBox);
    pnlCurrGameStatisticCategories = box(QStringLiteral("pnlCurrGameStatisticCategories"), curr.Achievements);
    pnlCurrGameStatisticCategories->setMinimumHeight(2 * TTLXStatisticCategory::TileHeight + 20);
    // The cast is needed because QLayout::addWidget takes no stretch, and it holds because side()
    // installed a QVBoxLayout. Stretch 1 gives the spare height to the tiles, while the chart row
    // added below has none.
    static_cast<QVBoxLayout *>(curr.Achievements->layout())->addWidget(pnlCurrGameStatisticCategories, 1);
    auto *currBottom = plainPanel(QStringLiteral("pnlCurrGameStatisticBottom"), curr.Achievements);
    auto *currBottomLayout = new QHBoxLayout(currBottom);
    currBottomLayout->setContentsMargins(0, 0, 0, 0);
    charCurrGameStatistic = teamChart(QStringLiteral("charCurrGameStatistic"), currBottom);
    currBottomLayout->addWidget(charCurrGameStatistic, 1);
    // The rank calculation block.
    Panel4 = plainPanel(QStringLiteral("Panel4"), currBottom);
    Panel4->setFixedWidth(260);
    auto *rank = new QGridLayout(Panel4);
    rank->setContentsMargins(8, 8, 8, 8);
    // Both radio buttons have Panel4 as their parent, and that alone makes them exclude each
    // other; moving one to another parent would break the pair.
    rbSportType = new QRadioButton(Panel4);
    rbSportType->setObjectName(QStringLiteral("rbSportType"));
    rbValueType = new QRadioButton(Panel4);
    rbValueType->setObjectName(QStringLiteral("rbValueType"));
    lblSportType = new QLabel(Panel4);
    lblSportType->setObjectName(QStringLiteral("lblSportType"));
    lblSportType->setBuddy(rbSportType);
    lblrbValueType = new QLabel(Panel4);
    lblrbValueType->setObjectName(QStringLiteral("lblrbValueType"));
    lblrbValueType->setBuddy(rbValueType);
    lblDescriptionRankAppropriation = new QLabel(Panel4);
    lblDescriptionRankAppropriation->setObjectName(QStringLiteral("lblDescriptionRankAppropriation"));
    lblDescriptionRankAppropriation->setWordWrap(true);
    rank->addWidget(rbSportType, 0, 0);
    rank->addWidget(lblSportType, 0, 1);
    rank->addWidget(rbValueType, 1, 0);
    rank->addWidget(lblrbValueType, 1, 1);
    rank->addWidget(lblDescriptionRankAppropriation, 2, 0, 1, 2);
    rank->setColumnStretch(1, 1);
    rank->setRowStretch(3, 1);
    // The clicked signal comes from the user's click and not from setChecked, so
    // InitStatisticPages can show the stored choice without writing it back to the profile.
    connect(rbSportType, &QRadioButton::clicked, this, [this] { rbSportTypeClick(); });
    connect(rbValueType, &QRadioButton::clicked, this, [this] { rbValueTypeClick(); });
    currBottomLayout->addWidget(Panel4);
    static_cast<QVBoxLayout *>(curr.Achievements->layout())->addWidget(currBottom);
    btnCurrGameStatistic_Print =
        button(QStringLiteral("btnCurrGameStatistic_Print"), QStringLiteral("button_print"), Panel50, curr.ButtonsLayout);
    btnCurrGameStatistic_Save =
        button(QStringLiteral("btnCurrGameStatistic_Save"), QStringLiteral("button_save"), Panel50, curr.ButtonsLayout);
    btnCurrGameStatistic_Open =
        button(QStringLiteral("btnCurrGameStatistic_Open"), QStringLiteral("button_open"), Panel50, curr.ButtonsLayout);
    btnCurrGameStatistic_Excel = button(QStringLiteral("btnCurrGameStatistic_Excel"),
                                        QStringLiteral("button_export_statistic"), Panel50, curr.ButtonsLayout);
    // The stretch after the last button takes the remaining height and keeps the column at the
    // top. A button added after it would land at the bottom.
    curr.ButtonsLayout->addStretch(1);
    btnCurrGameStatistic_Print->OnClick = [this](QObject *) { BtnCurrGameStatistic_PrintClick(); };
    btnCurrGameStatistic_Save->OnClick = [this](QObject *) { BtnCurrGameStatistic_SaveClick(); };
    btnCurrGameStatistic_Open->OnClick = [this](QObject *) { BtnCurrGameStatistic_OpenClick(); };
    btnCurrGameStatistic_Excel->OnClick = [this](QObject *) { BtnCurrGameStatistic_ExcelClick(); };

    // All games.
    TSide all = side(QStringLiteral("tbsAllGameStatistic"), QStringLiteral("pgctrlAllGameStatistic"),
                     QStringLiteral("AdvAllTabStatisticPlayers"), QStringLiteral("AdvTabAllStatisticAll"),
                     QStringLiteral("Panel2"));
    tbsAllGameStatistic = all.Tab;
    pgctrlAllGameStatistic = all.Inner;
    AdvAllTabStatisticPlayers = all.Players;
    AdvTabAllStatisticAll = all.AchievementsPage;
    Panel2 = all.Buttons;
    pnlAllGameStatisticBox = box(QStringLiteral("pnlAllGameStatisticBox"), all.Players);
    all.Players->layout()->addWidget(pnlAllGameStatisticBox);
    pnlAllGameStatisticCategories = box(QStringLiteral("pnlAllGameStatisticCategories"), all.Achievements);
    all.Achievements->layout()->addWidget(pnlAllGameStatisticCategories);
    // The chart and the note share the tiles' panel; the tiles come on top
    // when they are made (InitStatisticPages).
    auto *allBottom = plainPanel(QStringLiteral("pnlAllGameStatisticBottom"), pnlAllGameStatisticCategories);
    auto *allBottomLayout = new QHBoxLayout(allBottom);
    allBottomLayout->setContentsMargins(0, 0, 0, 0);
    charAllGameStatistic = teamChart(QStringLiteral("charAllGameStatistic"), allBottom);
    allBottomLayout->addWidget(charAllGameStatistic, 1);
    lblDescriptionRankAppropriationAllStatistic = new QLabel(allBottom);
    lblDescriptionRankAppropriationAllStatistic->setObjectName(
        QStringLiteral("lblDescriptionRankAppropriationAllStatistic"));
    lblDescriptionRankAppropriationAllStatistic->setWordWrap(true);
    lblDescriptionRankAppropriationAllStatistic->setFixedWidth(260);
    lblDescriptionRankAppropriationAllStatistic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescriptionRankAppropriationAllStatistic->setMargin(8);
    allBottomLayout->addWidget(lblDescriptionRankAppropriationAllStatistic);
    // The chart row goes into the layout first, so tiles appended later would stand below it.
    // InitStatisticPages puts the row back at the end.
    pnlAllGameStatisticCategories->layout()->addWidget(allBottom);
    btnAllGameStatistic_Print =
        button(QStringLiteral("btnAllGameStatistic_Print"), QStringLiteral("button_print"), Panel2, all.ButtonsLayout);
    btnAllGameStatistic_Save =
        button(QStringLiteral("btnAllGameStatistic_Save"), QStringLiteral("button_save"), Panel2, all.ButtonsLayout);
    btnAllGameStatistic_Open =
        button(QStringLiteral("btnAllGameStatistic_Open"), QStringLiteral("button_open"), Panel2, all.ButtonsLayout);
    btnAllGameStatistic_Excel = button(QStringLiteral("btnAllGameStatistic_Excel"),
                                       QStringLiteral("button_export_statistic"), Panel2, all.ButtonsLayout);
    btnStatisticAllDelete =
        button(QStringLiteral("btnStatisticAllDelete"), QStringLiteral("button_delete"), Panel2, all.ButtonsLayout);
    all.ButtonsLayout->addStretch(1);
    btnAllGameStatistic_Print->OnClick = [this](QObject *) { BtnAllGameStatistic_PrintClick(); };
    btnAllGameStatistic_Save->OnClick = [this](QObject *) { BtnAllGameStatistic_SaveClick(); };
    btnAllGameStatistic_Open->OnClick = [this](QObject *) { BtnAllGameStatistic_OpenClick(); };
    btnAllGameStatistic_Excel->OnClick = [this](QObject *) { BtnAllGameStatistic_ExcelClick(); };
    btnStatisticAllDelete->OnClick = [this](QObject *) { BtnStatisticAllDeleteClick(); };

    // The export menus; their items are the programs' names in every
    // language.
    const auto menu = [this](const QString &AName, const QString &AExcel, const QString &AOffice, QAction *&AExcelItem,
                             QAction *&AOfficeItem) {
        // The form owns the menu and the menu owns its actions. The two actions go back through
        // the reference parameters, so the members already point to them when the connections
        // below are made.
        auto *m = new QMenu(this);
        m->setObjectName(AName);
        // A disabled item's tip says why.
        m->setToolTipsVisible(true);
        AExcelItem = m->addAction(QStringLiteral("Excel"));
        AExcelItem->setObjectName(AExcel);
        AOfficeItem = m->addAction(QStringLiteral("OpenOffice"));
        AOfficeItem->setObjectName(AOffice);
        return m;
    };
    pmenuExportToExcel = menu(QStringLiteral("pmenuExportToExcel"), QStringLiteral("mitmExcel"),
                              QStringLiteral("mitmOpenOffice"), mitmExcel, mitmOpenOffice);
    pmenuExportToExcelAllStat =
        menu(QStringLiteral("pmenuExportToExcelAllStat"), QStringLiteral("miExportAllStatToExcel"),
             QStringLiteral("miExportAllStatToOpenOffice"), miExportAllStatToExcel, miExportAllStatToOpenOffice);
    // aboutToShow is emitted before the menu appears, so the items' enabled states are worked out
    // anew at each opening and not just once at the start.
    connect(pmenuExportToExcel, &QMenu::aboutToShow, this, [this] { PmenuExportToExcelPopup(); });
    connect(pmenuExportToExcelAllStat, &QMenu::aboutToShow, this, [this] { PmenuExportToExcelAllStatPopup(); });
    connect(mitmExcel, &QAction::triggered, this, [this] { MitmExcelClick(); });
    connect(mitmOpenOffice, &QAction::triggered, this, [this] { MitmOpenOfficeClick(); });
    connect(miExportAllStatToExcel, &QAction::triggered, this, [this] { MiExportAllStatToExcelClick(); });
    connect(miExportAllStatToOpenOffice, &QAction::triggered, this, [this] { MiExportAllStatToOpenOfficeClick(); });

    // The sample-values button: built, never shown.
    Button1 = new QPushButton(QStringLiteral("Button1"), Panel50);
    Button1->setObjectName(QStringLiteral("Button1"));
    // The explicit hide keeps the button out of sight even when its parent panel is shown, which
    // would otherwise show its children too. It is also in no layout, so it takes no room in the
    // column.
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Call this after BuildStatisticPages and once both views and the all-games tiles exist, since
// they are used here without a null check.
void TMainForm::InitStatisticPages()
{
    // Steps 4 and 5: both views print their selected players.
    FCurrGameStatisticView->OnPrintIndividualStatistic = [this](QObject *) {
        // The box pointer is read when the event runs, not when the callback is set, so the print
        // uses the box the form holds at that moment.
        PrintIndividualStatisticEvent(FCurrGameStatisticBox.get());
    };
    FAllGameStatisticView->OnPrintIndividualStatistic = [this](QObject *) {
        PrintIndividualStatisticEvent(FAllGameStatisticBox.get());
    };
    // The tiles stand above the all-games chart.
    if (auto *bottom = pnlAllGameStatisticCategories->findChild<QWidget *>(QStringLiteral("pnlAllGameStatisticBottom"))) {
        auto *layout = static_cast<QVBoxLayout *>(pnlAllGameStatisticCategories->layout());
        // Taking the row out and adding it again moves it to the end of the layout. The widget
        // keeps its parent throughout; only its position changes.
        layout->removeWidget(bottom);
        layout->addWidget(bottom);
        // The stretch factor takes effect only for a widget that is already in this layout. It
        // lets the tiles grow with the window while the chart row keeps its preferred height.
        layout->setStretchFactor(FAllGameStatisticCategories, 1);
    }
    FAllGameStatisticCategories->setMinimumHeight(2 * TTLXStatisticCategory::TileHeight + 20);
    // Step 19: the charts' titles are empty.
    charCurrGameStatistic->chart()->setTitle(QString());
    charAllGameStatistic->chart()->setTitle(QString());
    // The rank calculation as the profile has it.
    const bool sport = GetProfileSettingManager()->CalculationRankType() == rctSport;
    // The buttons are set before ShowRankDescription, which chooses its text from the state of
    // rbSportType and not from the profile.
    rbSportType->setChecked(sport);
    rbValueType->setChecked(!sport);
    ShowRankDescription();
}

QBarSeries *TMainForm::CurrGameStatisticSeries() const { return firstSeries(charCurrGameStatistic); }

QBarSeries *TMainForm::AllGameStatisticSeries() const { return firstSeries(charAllGameStatistic); }

// ---- Result summary ---------------------------------------------------------

void TMainForm::RefreshItogovajaStatistik(TTLXStatisticBox *AStatisticBox,
                                          TTLXStatisticCategories *AStatisticCategories, bool AReset,
                                          TTLXPlayerTableControlManager *ARosters, QBarSeries *ASeries)
{
    // One routine serves both stores. The roster, the series and the tiles are each optional and
    // are skipped when null. AReset is not just a redraw: it also resets the store itself, while a
    // call without it only reads the store and shows the result.
    if (!AStatisticBox)
        return;
    if (AReset) {
        if (ARosters)
            ARosters->ResetCommandsStatistic();
        if (ASeries)
            ASeries->clear();
        AStatisticBox->ResetStatistic();
        if (AStatisticCategories)
            for (int t = 0; t < StatisticPlayerTypeCount; ++t)
                AStatisticCategories->ResetNameInRank(TTLXStatisticPlayerType(t));
        // After a reset there is nothing to summarise. The value axis keeps its last range until
        // the next refresh that is not a reset.
        return;
    }
    // clear deletes the old bar sets, and the loop below makes new ones, so repeated refreshes do
    // not pile up bars and the labels come out in the active language.
    if (ASeries)
        ASeries->clear();
    // The store is summarised once, and the roster, the chart and the tiles are all filled from
    // this one result, so they show the same state.
    const TStatisticSummary summary = ReadStatisticSummary(*AStatisticBox);
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    for (const TStatisticTeamSummary &team : summary.Teams) {
        // A team that is not in use gets its roster figures reset instead of being passed over;
        // otherwise the values of an earlier game would remain there. It gets no bar, since the
        // series was emptied above.
        if (!team.Used) {
            if (ARosters)
                ARosters->ResetCommandStatistic(team.Command);
            continue;
        }
        if (ARosters)
            ARosters->SetCommandStatistic(team.Command, team.Place, team.Score, team.Cups, team.Bases);
        // Only commands from CtRed to CtGreen get a bar. A team outside that range has still been
        // passed to the roster just above.
        if (ASeries && team.Command >= CtRed && team.Command <= CtGreen) {
            auto *set = new QBarSet(StatisticTeamBarLabel(team.Command, *lang));
            const QColor color = QColor::fromRgb(StatisticTeamBarColor(team.Command));
            set->setColor(color);
            set->setBorderColor(color);
            set->setLabelColor(Qt::white);
            // The single value sits at index 0. It matches the chart's one category, and the range
            // calculation below reads it back with at(0).
            set->append(team.Score);
            // The series takes ownership of the set here and frees it at the next clear.
            ASeries->append(set);
        }
    }
    if (ASeries) {
        // Room above the highest bar for its value.
        int low = 0, high = 1;
        // Starting from 0 and 1 keeps zero in the range and the range above zero height, even with
        // no bars or with all scores at 0, where it becomes 0 to 1.2. Scores of 50 and -10 give
        // low -10 and high 50, so the axis runs from -12 to 60; with 50 alone it runs from 0 to
        // 60.
        for (QBarSet *set : ASeries->barSets()) {
            low = std::min(low, int(set->at(0)));
            high = std::max(high, int(set->at(0)));
        }
        // The attached axes include the category axis as well; the cast picks out the value axis,
        // the only one with a numeric range to set.
        for (QAbstractAxis *axis : ASeries->attachedAxes())
            if (auto *y = qobject_cast<QValueAxis *>(axis))
                y->setRange(low < 0 ? low * 1.2 : 0, high * 1.2);
    }
    if (AStatisticCategories)
        for (int t = 0; t < StatisticPlayerTypeCount; ++t) {
            const auto type = TTLXStatisticPlayerType(t);
            // The tile is emptied before the names are added, so that a player who no longer holds
            // the nomination does not stay on it. A nomination without holders is left empty.
            // Holders is indexed by the number of the player type and needs an entry for each one.
            AStatisticCategories->ResetNameInRank(type);
            for (const QString &name : summary.Holders[size_t(t)])
                AStatisticCategories->AddNameInRank(name, type);
        }
}

void TMainForm::RefreshCurrGameStatistik(bool AReset)
{
    // Without a reset the players' table is left to its own refresh period. A caller that needs it
    // redrawn at once has to refresh the view itself, as OpenStatisticFile and
    // TranslateStatisticPages do.
    RefreshItogovajaStatistik(FCurrGameStatisticBox.get(), FCurrGameStatisticCategories, AReset,
                              FPlayerTableControlManager, CurrGameStatisticSeries());
    // A reset shows at once, not after the view's refresh period.
    if (AReset && FCurrGameStatisticView)
        FCurrGameStatisticView->Refresh();
}

void TMainForm::RefreshAllGameStatistik(bool AReset)
{
    // No roster is passed, because the roster table shows the teams of the current game; totals
    // over all games must not overwrite its places and scores.
    RefreshItogovajaStatistik(FAllGameStatisticBox.get(), FAllGameStatisticCategories, AReset, nullptr,
                              AllGameStatisticSeries());
    // The all-games view shows its store at once: this is asked after a
    // load, a reset, a game's end and a language change, never per report.
    if (FAllGameStatisticView)
        FAllGameStatisticView->Refresh();
}

// ---- Language ---------------------------------------------------------------

void TMainForm::TranslateStatisticCategories(TTLXStatisticCategories *ACategories)
{
    if (!ACategories)
        return;
    const TCustomLang &lang = *GetManagerLanguage()->ActiveLang();
    // The tile's index and the player type are the same number, so the order of the tiles must
    // match the enumeration. An index without a tile is skipped.
    for (int t = 0; t < StatisticPlayerTypeCount; ++t)
        if (TTLXStatisticCategory *tile = ACategories->GetCategories(t)) {
            tile->SetStat_Category_Caption(StatisticPlayerTypeCaption(TTLXStatisticPlayerType(t), lang));
            tile->SetStat_Category_Desc(StatisticPlayerTypeDescription(TTLXStatisticPlayerType(t), lang));
        }
}

void TMainForm::TranslateStatisticPages()
{
    // Run this after the pages are built and again on each change of language. Besides the visible
    // texts it decides the exported sheet's name, because StatisticExportSheetName reads the
    // players' tab caption back from the tab widget.
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    TranslateStatisticCategories(FCurrGameStatisticCategories);
    TranslateStatisticCategories(FAllGameStatisticCategories);
    // The tab is found by its page and not by a fixed index, so reordering the tabs does not mix
    // up the captions. A page that is not in the tab widget gives -1 and is left alone.
    const auto setTab = [](QTabWidget *ATabs, QWidget *APage, const QString &AText) {
        const int i = ATabs->indexOf(APage);
        if (i >= 0)
            ATabs->setTabText(i, AText);
    };
    setTab(pgctrlAllStatistic, tbsCurrGameStatistic, lang->Config_tbsCurrGameStatistic);
    setTab(pgctrlAllStatistic, tbsAllGameStatistic, lang->Config_tbsAllGameStatistic);
    setTab(pgctrlCurrGameStatistic, AdvCurrTabStatisticPlayers, lang->Config_F1sTabSheet2);
    setTab(pgctrlAllGameStatistic, AdvAllTabStatisticPlayers, lang->Config_F1sTabSheet2);
    setTab(pgctrlCurrGameStatistic, AdvTabCurrStatisticAll, lang->Config_F1sTabSheet3);
    setTab(pgctrlAllGameStatistic, AdvTabAllStatisticAll, lang->Config_F1sTabSheet3);
    lblSportType->setText(lang->RankTypySport);
    lblrbValueType->setText(lang->RankTypeValue);
    ShowRankDescription();
    lblDescriptionRankAppropriationAllStatistic->setText(lang->DescriptionRankAppropriationAllStatistic);
    // The bars' labels follow the language at once.
    RefreshCurrGameStatistik(false);
    RefreshAllGameStatistik(false);
    // Needed for the current game only: RefreshCurrGameStatistik(false) does not touch the view,
    // while RefreshAllGameStatistik has already refreshed its own.
    if (FCurrGameStatisticView)
        FCurrGameStatisticView->Refresh();
}

void TMainForm::ShowRankDescription()
{
    // The text follows the radio button and not the stored setting, so whoever changes the choice
    // must set the button before calling this.
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    lblDescriptionRankAppropriation->setText(rbSportType->isChecked() ? lang->RankSportTypeDescription
                                                                      : lang->RankValueTypeDescription);
}

void TMainForm::rbSportTypeClick()
{
    // The button is already checked when clicked arrives, so the description chosen next belongs
    // to the new type.
    GetProfileSettingManager()->SetCalculationRankType(rctSport);
    ShowRankDescription();
}

void TMainForm::rbValueTypeClick()
{
    GetProfileSettingManager()->SetCalculationRankType(rctValue);
    ShowRankDescription();
}

// ---- Files ------------------------------------------------------------------

bool TMainForm::AnyKitStartedInGame() const
{
    // Tries the kit numbers 1 to 127 and stops at the first kit that exists, is online and has
    // started the game. A started kit that is offline does not count, and without a manager the
    // answer is no.
    if (!FManagerTagers)
        return false;
    for (int id = 1; id <= 127; ++id)
        if (TTLXTagerComplect *kit = FManagerTagers->GetTagerComplect(id); kit && kit->Online() && kit->Start_igra())
            return true;
    return false;
}

QString TMainForm::ChooseStatisticFile(bool ASave, const QString &AFilter, const QString &ADefaultExt)
{
    // A callback, when set, takes the place of the dialog. Both ways must keep the same contract:
    // a file name, or an empty string for "cancelled", which the save and open methods take as a
    // reason to stop without a message.
    if (OnChooseStatisticFile)
        return OnChooseStatisticFile(ASave, AFilter, ADefaultExt);
    QFileDialog dialog(this);
    dialog.setObjectName(ASave ? QStringLiteral("SaveSTS") : QStringLiteral("OpenSTS"));
    dialog.setAcceptMode(ASave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving has to accept a name that does not exist yet, while opening accepts only a file that
    // is there.
    dialog.setFileMode(ASave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(AFilter);
    // The suffix is given without a dot and is added only to a name typed without one: "game1"
    // becomes "game1.sts", and "game1.sts" stays as it is.
    dialog.setDefaultSuffix(ADefaultExt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// False means either that the user cancelled or that the saving failed; only a failure is logged
// and shown. A caller that must tell the two apart cannot do so from the result.
bool TMainForm::SaveStatisticFile(TTLXStatisticBox *ABox, const QString &AFilter, const QString &ADefaultExt)
{
    const QString fileName = ChooseStatisticFile(true, AFilter, ADefaultExt);
    if (fileName.isEmpty())
        return false;
    QString error;
    bool saved = false;
    {
        // The calculation is stopped so that it does not change the store while the file is
        // written. The inner block ends before any message is shown, so it is already running
        // again while the error dialog waits for an answer.
        ABox->StopCalcStatistic();
        // Resumed on every way out, a raised error included.
        const auto resume = qScopeGuard([ABox] { ABox->StartCalcStatistic(); });
        saved = ABox->SaveToFile(fileName, &error);
    }
    if (saved)
        return true;
    const QString text = QStringLiteral("Error save statistic \"") + fileName + QStringLiteral("\": ") + error;
    GetLogFile()->WriteError(text);
    ShowMessageDialog(text, mtError, mbOK);
    return false;
}

// Loads a file into the given store and redraws that store's side. As with saving, false covers
// both a cancelled choice and a file that did not load, and the latter has been logged and shown
// by then.
bool TMainForm::OpenStatisticFile(TTLXStatisticBox *ABox, const QString &AFilter, const QString &ADefaultExt)
{
    const QString fileName = ChooseStatisticFile(false, AFilter, ADefaultExt);
    if (fileName.isEmpty())
        return false;
    TStatisticLoadResult result = TStatisticLoadResult::Missing;
    {
        // The calculation stands still while the store's contents are replaced. It resumes at the
        // end of this block, before the flush and the refreshes below.
        ABox->StopCalcStatistic();
        const auto resume = qScopeGuard([ABox] { ABox->StartCalcStatistic(); });
        result = ABox->LoadFromFile(fileName);
    }
    if (result == TStatisticLoadResult::Read) {
        // The pointer tells which side to redraw. The current game also has to inform the core and
        // bring its calculation up to date, while any other box is taken for the all-games store.
        if (ABox == FCurrGameStatisticBox.get()) {
            if (FCore)
                FCore->SetCurrStatisticOfPlayedGame();
            // Places and nominations of what was read, before they are shown.
            ABox->FlushStatisticCalc();
            RefreshCurrGameStatistik(false);
            // The call above fills the roster, the chart and the tiles but not the players' table,
            // so the table is refreshed here to show the loaded players at once.
            if (FCurrGameStatisticView)
                FCurrGameStatisticView->Refresh();
        } else {
            RefreshAllGameStatistik(false);
        }
        return true;
    }
    // What does not load changed nothing: the store keeps what it held.
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    // Only two failures are told apart by name. Any other result that is not Read ends up as
    // "damaged", including a value added to the enumeration later, unless it gets its own branch
    // both here and in the shown text.
    const bool missing = result == TStatisticLoadResult::Missing;
    const bool wrongMark = result == TStatisticLoadResult::WrongMark;
    const QString reason = missing ? QStringLiteral("no such file")
                           : wrongMark ? QStringLiteral("not a statistic file")
                                       : QStringLiteral("damaged");
    // The log line is in fixed English and does not depend on the chosen language. The dialog
    // below uses the active language and writes the path with the platform's own separators.
    GetLogFile()->WriteError(QStringLiteral("Error open statistic \"") + fileName + QStringLiteral("\": ") + reason);
    const QString shown = missing     ? lang->Statistic_OpenFileMissing
                          : wrongMark ? lang->Statistic_OpenFileNotStatistic
                                      : lang->Statistic_OpenFileDamaged;
    ShowMessageDialog(shown + QStringLiteral(" \"") + QDir::toNativeSeparators(fileName) + u'"', mtError, mbOK);
    return false;
}

void TMainForm::BtnCurrGameStatistic_SaveClick()
{
    // The current store still changes during play, so saving it is refused until the game is over.
    // Opening uses a different test, AnyKitStartedInGame, which asks the kits themselves.
    if (IsGamePlay()) {
        ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Config_F1noopsts, mtWarning, mbOK);
        return;
    }
    SaveStatisticFile(FCurrGameStatisticBox.get(), QStringLiteral("Statistic file (*.sts)"), QStringLiteral("sts"));
}

void TMainForm::BtnAllGameStatistic_SaveClick()
{
    SaveStatisticFile(FAllGameStatisticBox.get(), QStringLiteral("Statistic file (*.allsts)"),
                      QStringLiteral("allsts"));
}

void TMainForm::BtnCurrGameStatistic_OpenClick()
{
    // Loading replaces the contents of the current store, so it is refused as long as one online
    // kit is still in a started game.
    if (AnyKitStartedInGame()) {
        ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Config_F1noopsts, mtWarning, mbOK);
        return;
    }
    OpenStatisticFile(FCurrGameStatisticBox.get(), QStringLiteral("Statistic file (*.sts)"), QStringLiteral("sts"));
}

void TMainForm::BtnAllGameStatistic_OpenClick()
{
    // The all-games store is replaced under the same condition as the current one: no online kit
    // may be in a started game.
    if (AnyKitStartedInGame()) {
        ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Config_F1noopsts, mtWarning, mbOK);
        return;
    }
    OpenStatisticFile(FAllGameStatisticBox.get(), QStringLiteral("Statistic file (*.allsts)"),
                      QStringLiteral("allsts"));
}

void TMainForm::BtnStatisticAllDeleteClick()
{
    // Only an explicit Yes goes on; No, or any other way of closing the dialog, leaves the store
    // untouched.
    if (ShowMessageDialog(GetManagerLanguage()->ActiveLang()->Message_DeleteStatistic, mtWarning, mbYes | mbNo)
        != mrYes)
        return;
    // The stored statistics are removed first. The refresh with a reset then resets the box and
    // clears the chart and the tiles, and RefreshAllGameStatistik finally redraws the table from
    // the emptied store.
    FAllGameStatisticBox->RemoveStatistic();
    RefreshAllGameStatistik(true);
}

// ---- Export -----------------------------------------------------------------

void TMainForm::BtnCurrGameStatistic_ExcelClick()
{
    // The menu opens at the button's lower right corner, the point (60, 60) of a 60 x 60 button
    // turned into screen coordinates. popup returns at once; the export starts later, from the
    // triggered signal of the chosen item.
    pmenuExportToExcel->popup(btnCurrGameStatistic_Excel->mapToGlobal(
        QPoint(btnCurrGameStatistic_Excel->width(), btnCurrGameStatistic_Excel->height())));
}

void TMainForm::BtnAllGameStatistic_ExcelClick()
{
    pmenuExportToExcelAllStat->popup(btnAllGameStatistic_Excel->mapToGlobal(
        QPoint(btnAllGameStatistic_Excel->width(), btnAllGameStatistic_Excel->height())));
}

void TMainForm::PmenuExportToExcelPopup()
{
    // Asked at each opening, so an office program installed or removed while the form is running
    // is taken into account the next time the menu is shown.
    mitmExcel->setEnabled(IsExcelInstalled());
    ShowOpenOfficeItemState(mitmOpenOffice);
}

void TMainForm::PmenuExportToExcelAllStatPopup()
{
    miExportAllStatToExcel->setEnabled(IsExcelInstalled());
    ShowOpenOfficeItemState(miExportAllStatToOpenOffice);
}

// Builds the name from the caption of the players' tab, a space and today's date. Only the two
// players' pages are meant as arguments: a page other than the current game's is looked up among
// the all-games tabs, and an unknown one gives index -1 and thus an empty caption.
QString TMainForm::StatisticExportSheetName(QWidget *APlayersTab) const
{
    const int i = APlayersTab == AdvCurrTabStatisticPlayers ? pgctrlCurrGameStatistic->indexOf(APlayersTab)
                                                            : pgctrlAllGameStatistic->indexOf(APlayersTab);
    const QString caption = APlayersTab == AdvCurrTabStatisticPlayers ? pgctrlCurrGameStatistic->tabText(i)
                                                                       : pgctrlAllGameStatistic->tabText(i);
    // The date takes the short format of the operating system's locale, so it can differ in style
    // from the program's language, which the caption follows.
    return caption + u' ' + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

void TMainForm::MitmExcelClick()
{
    // The view does the export, and the form adds only the sheet name. The other three export
    // handlers differ just in the view and the target program.
    FCurrGameStatisticView->ExportToExcel(StatisticExportSheetName(AdvCurrTabStatisticPlayers));
}

void TMainForm::MitmOpenOfficeClick()
{
    FCurrGameStatisticView->ExportToOpenOffice(StatisticExportSheetName(AdvCurrTabStatisticPlayers));
}

void TMainForm::MiExportAllStatToExcelClick()
{
    FAllGameStatisticView->ExportToExcel(StatisticExportSheetName(AdvAllTabStatisticPlayers));
}

void TMainForm::MiExportAllStatToOpenOfficeClick()
{
    FAllGameStatisticView->ExportToOpenOffice(StatisticExportSheetName(AdvAllTabStatisticPlayers));
}

// ---- Sample values ------------------------------------------------------------

void TMainForm::Button1Click()
{
    // Overwrites players 1 to 10 of the current store with fixed values worked out from their
    // numbers, so the same table results each time. Values those players held before are lost.
    TTLXCurrStatisticBox &box = *FCurrGameStatisticBox;
    {
        // The lock covers the whole filling, so that other users of the same lock do not see a
        // half-written player. It ends with this block, before the calculation is flushed.
        TStatisticPlayersLocker lock(box);
        for (int id = 1; id <= 10; ++id) {
            TTLXPlayerStatisticParamList &p = box.GetPlayerStatisticParamList(id);
            p.GetPlayerStatisticParam(pspPlayerID).SetAsInteger(id);
            p.GetPlayerStatisticParam(pspUsed).SetAsBoolean(true);
            p.GetPlayerStatisticParam(pspPlayerName).SetAsString(QStringLiteral("Player_%1").arg(id));
            // The values run against each other to give a clear order. Player 3, for example, gets
            // pspFragov 8, pspPorageniy 3, pspVistrelovNumber 130, pspShortNumber 51,
            // pspNanesYrona 170 and pspPolucheniyUron 60.
            p.GetPlayerStatisticParam(pspFragov).SetAsInteger(11 - id);
            p.GetPlayerStatisticParam(pspPorageniy).SetAsInteger(id);
            p.GetPlayerStatisticParam(pspVistrelovNumber).SetAsInteger(100 + 10 * id);
            // Stays below pspVistrelovNumber for all ten players: 57 against 110 for player 1, and
            // 30 against 200 for player 10.
            p.GetPlayerStatisticParam(pspShortNumber).SetAsInteger(60 - 3 * id);
            p.GetPlayerStatisticParam(pspNanesYrona).SetAsInteger(200 - 10 * id);
            p.GetPlayerStatisticParam(pspPolucheniyUron).SetAsInteger(20 * id);
            // The remainders make several players share a value, which also brings ties into the
            // sample. This one runs from 1 to 4: players 3 and 7 get 4, players 4 and 8 get 1.
            p.GetPlayerStatisticParam(pspOldKombo).SetAsInteger(id % 4 + 1);
            p.GetPlayerStatisticParam(pspZahvatovKT).SetAsInteger(id % 3);
            p.GetPlayerStatisticParam(pspPopadanijBase).SetAsInteger(id % 5);
        }
    }
    // Brings the places and nominations up to date with the new values now. The chart and the
    // tiles are not redrawn from here.
    box.FlushStatisticCalc();
}

} // namespace tlx
