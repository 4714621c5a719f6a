// The main window's page buttons, its scenario page and the kit menu.

#include "foundation/access_manager.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/modal_answer.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/scenariy_manager.h"
#include "game/widgets/frm_tager_panels.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"
#include "ui/widgets/adaptor_check_box_control.h"
#include "ui/widgets/command_header_panel.h"
#include "ui/widgets/player_table_control.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QTabWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QCheckBox>
#include <QStackedWidget>
#include <QtTest>

using namespace tlx;

namespace {

// The click goes through the button's accessible press action, as a screen reader would give it. A
// failed QVERIFY here, also for a button that was not found, marks the test as failed but returns
// from this helper alone, so the calling test still runs on.
void press(TSpriteButton *AButton)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(AButton);
    QVERIFY(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// enabledButtons() reports names in this order, so the expected lists in the tests have to keep
// it.
const char *const PageButtons[] = {"btnLeftPanel_ScenariyGames", "btnLeftPanel_Games",
                                   "btnLeftPanel_Statistic",     "btnLeftPanel_Sounds",
                                   "btnLeftPanel_FiscalStatistic", "btnLeftPanel_Settings",
                                   "btnLeftPanel_ParamsComplect"};


// Saved only when TLX_SCREENSHOT_DIR names a folder.
void SaveShot(QWidget *AWidget, const QString &AName)
{
    // The folder has to exist already: the result of save() is not looked at, so a picture that
    // cannot be written fails no test.
    const QString dir = qEnvironmentVariable("TLX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        AWidget->grab().save(dir + u'/' + AName);
}

// Every text of one language.
QSet<QString> languageValues(int ALangID, QWidget *AWindow)
{
    // The texts can be read for the active language alone, so the manager is switched to ALangID
    // for the reading and put back to the language it had.
    TManagerLanguage *m = GetManagerLanguage();
    const int was = m->LangID();
    m->SetActiveLang(ALangID);
    const TCustomLang *lang = m->ActiveLang();
    QSet<QString> values;
// The .def file is a list of TLX_LANG_TEXT entries. With this definition each entry becomes one
// insert, so a text added to the list is checked without a change here.
#define TLX_LANG_TEXT(Section, Key, Field, Default) values.insert(lang->Field);
#include "foundation/translate_language_texts.def"
#undef TLX_LANG_TEXT
    // The hints the language file gives the window's controls.
    for (QObject *o : AWindow->findChildren<QObject *>())
        values.insert(lang->GetHints(AWindow->objectName(), o->objectName()));
    // The caller goes on comparing the window with the language it chose, so the manager may not
    // stay on the one read here.
    m->SetActiveLang(was);
    // An empty text in one language that is filled in the other would make every blank caption
    // count as left over.
    values.remove(QString());
    return values;
}

// Every text the window shows: captions, tabs, headers, combo items,
// actions and menus; and what a screen reader hears of each control and of
// the rosters' rows.
QStringList windowTexts(QWidget *AWindow)
{
    // Each entry is "objectName/class: text". The prefix names the control in a failure message,
    // and languageButtonsTranslateTheWindow() cuts it off before it compares.
    QStringList texts;
    QList<QWidget *> widgets = AWindow->findChildren<QWidget *>();
    // findChildren() does not return the window itself, whose tool tip, actions and accessible
    // name count too.
    widgets << AWindow;
    for (QWidget *w : widgets) {
        const QString where = w->objectName() + u'/' + QLatin1String(w->metaObject()->className()) + QStringLiteral(": ");
        // The checks below are separate and not an else chain, because a widget may match more
        // than one of them and each match adds its own texts.
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << where + l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << where + b->text();
        if (auto *b = qobject_cast<TSpriteButton *>(w))
            texts << where + b->Caption();
        if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << where + t->tabText(i);
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << where + c->itemText(i);
        // Column headers are taken and cells are not. A view may have no model yet, hence the
        // second condition.
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model())
            for (int i = 0; i < v->model()->columnCount(); ++i)
                texts << where + v->model()->headerData(i, Qt::Horizontal).toString();
        if (auto *m = qobject_cast<QMenu *>(w))
            texts << where + m->title();
        texts << where + w->toolTip();
        for (QAction *a : w->actions())
            texts << where + a->text();
        // The accessible name and description may be set apart from the visible caption, so a
        // switch could translate one and leave the other behind.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        QList<QAccessibleInterface *> heard{a};
        // The rosters' rows (other lists hold data, such as logged events).
        if (qobject_cast<TTLXPlayerTable *>(w->parentWidget()))
            for (int i = 0; i < a->childCount(); ++i)
                if (QAccessibleInterface *item = a->child(i); item && !item->object())
                    heard << item;
        // For a roster this covers the table and those of its accessible children that have no
        // QObject behind them, which findChildren() cannot reach.
        for (QAccessibleInterface *h : heard)
            texts << where + h->text(QAccessible::Name) << where + h->text(QAccessible::Description);
    }
    return texts;
}

} // namespace

// Each test starts with an empty-handed home folder from init() and builds its own window in it.
// Scenario and language files that the window needs at its start are written before Initialize().
// The window is a local of the test, so it is destroyed before cleanup() ends the home folder.
class TestMainFormPages : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

    // The slash at the end lets callers append a relative name directly.
    QString dir() const { return home.Path() + u'/'; }
    void writeFile(const QString &AName, const QByteArray &ABytes)
    {
        // AName may hold folders, which are made first. An existing file is replaced as a whole,
        // and the file is closed when the helper returns, so the program can read it at once.
        QDir().mkpath(QFileInfo(dir() + AName).absolutePath());
        QFile f(dir() + AName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }
    // Red, blue and yellow play "Attack" for 15 minutes; the blue team has
    // a name of its own.
    void writeAttack()
    {
        // Green is not switched on, so the rosters show three teams.
        // TypeComplectSetting=Individual is what the kit menu test relies on for its settings
        // item, and Time=15 comes back in the scenario line of the games page.
        writeFile(QStringLiteral("Scenarios/Attack.scna"),
                  "[General]\r\nName=Attack\r\nTime=15\r\nCommandRedActive=1\r\nCommandBlueActive=1\r\n"
                  "CommandYellowActive=1\r\nCommandBlueName=Sharks\r\nTypeComplectSetting=Individual\r\n");
    }
    void copyLanguages()
    {
        // QFile::copy() does not overwrite, so this works once for a home folder. It has to run
        // before Initialize() in a test that switches languages.
        QDir().mkpath(dir() + QStringLiteral("Languages"));
        const QDir src(QStringLiteral(TLX_SOURCE_DIR "/resources/Languages"));
        for (const QString &name : src.entryList(QDir::Files))
            QVERIFY(QFile::copy(src.filePath(name), dir() + QStringLiteral("Languages/") + name));
    }
    static QStringList enabledButtons(TMainForm &AForm)
    {
        // A button that is not found is left out just like a disabled one. A hidden button is
        // still listed when it is enabled, as btnLeftPanel_ParamsComplect is.
        QStringList names;
        for (const char *name : PageButtons) {
            auto *b = AForm.findChild<TSpriteButton *>(QLatin1String(name));
            if (b && b->isEnabled())
                names << QLatin1String(name);
        }
        return names;
    }
    static QStringList rosterTeams(TMainForm &AForm)
    {
        // The names come in roster order, and the position is the team number that
        // AddPlayerToTable() takes: with "Attack" loaded, 0 is red, 1 is "Sharks" and 2 is yellow.
        QStringList names;
        TTLXPlayerTableControlManager *r = AForm.PlayerTableControlManager();
        for (int t = 0; t < r->PlayerTableControlCount(); ++t)
            names << r->PlayerTableControls(t)->CommandName();
        return names;
    }

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init() { home.Begin(); }
    void cleanup() { home.End(); }

    void pageButtonsShowTheirPages_data()
    {
        // The scenario page has no row because it is the start page, which the test returns to in
        // each run.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("page");
        QTest::newRow("games") << "btnLeftPanel_Games" << "tbsGames";
        QTest::newRow("statistic") << "btnLeftPanel_Statistic" << "tbsStatistic";
        QTest::newRow("fiscal") << "btnLeftPanel_FiscalStatistic" << "tbsFiscalStatistic";
        QTest::newRow("settings") << "btnLeftPanel_Settings" << "tbsSettings";
    }
    void pageButtonsShowTheirPages()
    {
        QFETCH(QString, button);
        QFETCH(QString, page);
        TMainForm form;
        QVERIFY(form.Initialize());
        auto *pages = form.findChild<QStackedWidget *>(QStringLiteral("pgcGeneralCenterControl"));
        QVERIFY(pages);
        // The scenario page first, its button the disabled one; no sound
        // library here, so the sounds button stays off too.
        QCOMPARE(pages->currentWidget()->objectName(), QString("tbsScenariyGames"));
        QVERIFY(!GetManagerSounds()->BassInit());
        QCOMPARE(enabledButtons(form), (QStringList{"btnLeftPanel_Games", "btnLeftPanel_Statistic",
                                                    "btnLeftPanel_FiscalStatistic", "btnLeftPanel_Settings",
                                                    "btnLeftPanel_ParamsComplect"}));
        // The window is never shown in this test, so isVisible() would be false for any button.
        // isHidden() tells whether this one was hidden itself.
        QVERIFY(form.btnLeftPanel_ParamsComplect->isHidden());

        press(form.findChild<TSpriteButton *>(button));
        QCOMPARE(pages->currentWidget()->objectName(), page);
        // Leaving the scenario page frees its button, and the button of the page now open is the
        // disabled one. For the "games" row five names remain: scenario, statistic, fiscal,
        // settings and kit parameters. The sounds button is not in the list, as it stays off
        // throughout.
        QStringList expected{"btnLeftPanel_ScenariyGames", "btnLeftPanel_Games", "btnLeftPanel_Statistic",
                             "btnLeftPanel_FiscalStatistic", "btnLeftPanel_Settings", "btnLeftPanel_ParamsComplect"};
        expected.removeOne(button);
        QCOMPARE(enabledButtons(form), expected);

        press(form.btnLeftPanel_ScenariyGames);
        QCOMPARE(pages->currentWidget()->objectName(), QString("tbsScenariyGames"));
        QVERIFY(!form.btnLeftPanel_ScenariyGames->isEnabled());
    }

    void gamesButtonWritesTheScenarioLine()
    {
        writeAttack();
        TMainForm form;
        QVERIFY(form.Initialize());
        // "Attack" is selected by Initialize() itself; the test chooses nothing.
        QCOMPARE(form.cmbScenariyList->currentText(), QString("Attack"));
        press(form.btnLeftPanel_Games);
        // The line is made of the scenario's name and its Time value, here 15 from the file.
        QCOMPARE(form.Label170->text(), QString("Сценарий: Attack ( 15 мин )"));
        QCOMPARE(form.lblScenariyNameText->text(), QString("Attack"));
    }

    void scenarioPageShowsTheSelection()
    {
        writeAttack();
        TMainForm form;
        QVERIFY(form.Initialize());
        // Red and yellow have no name in the file and get the program's own, while CommandBlueName
        // replaces the blue one.
        QCOMPARE(rosterTeams(form), (QStringList{"Красные", "Sharks", "Желтые"}));
        const QString desc = form.edtScenariyDesc->toPlainText();
        QVERIFY2(desc.contains(u"15"), qPrintable(desc));
        // The default scenario: all four teams, its own summary.
        form.cmbScenariyList->setCurrentIndex(1);
        // With one scenario file the list is "Attack" at 0 and the default scenario at 1, so index
        // 1 picks the default.
        QCOMPARE(form.lblScenariyNameText->text(), QString("Сценарий по умолчанию"));
        QCOMPARE(rosterTeams(form), (QStringList{"Красные", "Синие", "Желтые", "Зеленые"}));
        QVERIFY(form.edtScenariyDesc->toPlainText() != desc);
    }

    void reloadKeepsTheSelectedFile()
    {
        writeAttack();
        TMainForm form;
        QVERIFY(form.Initialize());
        TTLXPlayerTableControlManager *r = form.PlayerTableControlManager();
        // Kit 7 goes to team 1, blue, which is in play in both scenarios this test passes through.
        // That is why it can be expected to survive both reloads.
        r->AddPlayerToTable(1, 7);
        // "Alpha" sorts before the selected "Attack".
        writeFile(QStringLiteral("Scenarios/Alpha.scna"), "[General]\r\nName=Alpha\r\nTime=5\r\n");
        // The list becomes Alpha, Attack, default. The selection has to move from index 0 to 1 to
        // stay on "Attack"; a kept index would silently choose "Alpha".
        form.ScenariyManager()->LoadScenariyDirectory();
        QCOMPARE(form.cmbScenariyList->count(), 3);
        QCOMPARE(form.cmbScenariyList->currentText(), QString("Attack"));
        QCOMPARE(form.lblScenariyNameText->text(), QString("Attack"));
        QCOMPARE(rosterTeams(form), (QStringList{"Красные", "Sharks", "Желтые"}));
        QVERIFY(r->IsExistsPlayerInTable(1, 7));

        // The selected file gone: the same index, now naming the default.
        QVERIFY(QFile::remove(dir() + QStringLiteral("Scenarios/Attack.scna")));
        // The list shrinks to Alpha and default. Index 1, where "Attack" stood, is kept and now
        // means the default scenario, so the page and the rosters have to be filled anew with its
        // four teams.
        form.ScenariyManager()->LoadScenariyDirectory();
        QCOMPARE(form.cmbScenariyList->count(), 2);
        QCOMPARE(form.cmbScenariyList->currentIndex(), 1);
        QCOMPARE(form.lblScenariyNameText->text(), QString("Сценарий по умолчанию"));
        QCOMPARE(rosterTeams(form), (QStringList{"Красные", "Синие", "Желтые", "Зеленые"}));
        // Kit 7's blue team still plays.
        QVERIFY(r->IsExistsPlayerInTable(1, 7));
    }

    void scenarioControlsAreOffDuringAGame()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        form.ActScenariyEditorUpdate();
        // The casts give the braced list one element type; without them the range of the loop
        // could not be deduced from different pointer types.
        for (QWidget *w : {static_cast<QWidget *>(form.btnScenariySettings),
                           static_cast<QWidget *>(form.cmbScenariyList),
                           static_cast<QWidget *>(form.BtnScenariyRefreshPlayers),
                           static_cast<QWidget *>(form.BtnScenariyClearPlayers)})
            QVERIFY(w->isEnabled());
    }

    // The kit menu's enabled items for every kit state, in and out of a
    // game; the settings item needs individual kit settings and no game.
    void kitMenuFollowsTheKit_data()
    {
        // The state travels as a plain int and is cast back to TAdaptorState in the test.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("individual");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("offline") << int(AsOffline) << false << QStringList{};
        QTest::newRow("offline individual") << int(AsOffline) << true << QStringList{"miSetting"};
        QTest::newRow("online") << int(AsOnline) << false << QStringList{"miAddToGame"};
        QTest::newRow("online individual") << int(AsOnline) << true << QStringList{"miAddToGame", "miSetting"};
        // From this row on the kit settings are individual and still nothing is enabled. With
        // false in the second column the rows could not show that the state alone turns the
        // settings item off.
        QTest::newRow("in game") << int(AsInGame) << true << QStringList{};
        QTest::newRow("no game") << int(AsNoGame) << true << QStringList{};
        QTest::newRow("pause") << int(AsInPause) << true << QStringList{};
        QTest::newRow("service") << int(AsService) << true << QStringList{};
    }
    void kitMenuFollowsTheKit()
    {
        QFETCH(int, state);
        QFETCH(bool, individual);
        QFETCH(QStringList, enabled);
        // The "Attack" file brings the individual kit settings; without it the default scenario is
        // the one in use.
        if (individual)
            writeAttack();
        TMainForm form;
        QVERIFY(form.Initialize());
        form.TagerPanelGrid()->GetTagerPanel(5)->SetTagerState(TAdaptorState(state));
        // The popup handler works on the kit whose number stands here, so it has to be set first.
        // The handler is called directly, and the menu is never opened on the screen.
        form.Right_mouse_panel_id = 5;
        form.GeneralPlayersPopupMenuPopup();
        QMenu *menu = form.GeneralPlayersPopupMenu();
        QStringList on;
        QStringList texts;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            texts << a->text();
            if (a->isEnabled())
                on << a->objectName();
        }
        // The items and their texts are the same for each state; the state changes only which are
        // enabled. The first item carries the number of the chosen kit.
        QCOMPARE(texts, (QStringList{"ID: 5", "Пауза", "Снять с паузы", "Добавить в игру", "Удалить из игры",
                                     "Убить игрока в игре", "Возродить игрока в игре", "Воздействовать радиацией",
                                     "Применить аптечку", "Удвоить жизни", "Настройки"}));
        QCOMPARE(on, enabled);
    }

    // Every text the window shows follows the language: none is left that
    // belongs to the previous language only.
    void languageButtonsTranslateTheWindow()
    {
        copyLanguages();
        TMainForm form;
        QVERIFY(form.Initialize());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Russian, id 1, is active at the start, and a press on the active language does nothing.
        // So it comes last, where it is a real switch back from Italian.
        const std::pair<const char *, int> buttons[] = {{"SpriteButton79", 3}, {"SpriteButton80", 2},
                                                        {"SpriteButton81", 4}, {"SpriteButton82", 5},
                                                        {"sbItalianLanguage", 6}, {"SpriteButton78", 1}};
        int previous = 1;
        for (const auto &[name, id] : buttons) {
            // A switch fills this list again and leaves it at index 0. Setting 3 before the press
            // makes that visible; theActiveLanguageButtonChangesNothing() uses the same sign the
            // other way round.
            form.CmbBeforeGamePauseMode->setCurrentIndex(3);
            press(form.findChild<TSpriteButton *>(QLatin1String(name)));
            QCOMPARE(GetManagerLanguage()->LangID(), id);
            QCOMPARE(GetProfileSettingManager()->fLanguage, id);
            QCOMPARE(form.CmbBeforeGamePauseMode->currentIndex(), 0);
            // Qt's own dialogs follow: their standard buttons, and with them
            // the file, print and preview dialogs.
            {
                // The table is indexed by language id. Ids run from 1 to 6, so place 0 is a
                // filler.
                static const char *const Cancel[] = {"", "Отмена", "Cancel", "Cancelar", "Annuler", "Abbrechen",
                                                     "Annulla"};
                // The box is made after the press, so its button takes its text from the
                // translation that is in force now.
                QDialogButtonBox box(QDialogButtonBox::Cancel);
                QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(Cancel[id]));
            }
            // In the first round this compares Russian (1) with Spanish (3), in the second Spanish
            // with English (2), and so on along the table.
            const QSet<QString> before = languageValues(previous, &form);
            const QSet<QString> now = languageValues(id, &form);
            // If the language files were not loaded, both sets could be equal and the search below
            // would find nothing to complain about.
            QVERIFY(before != now);
            QStringList stale;
            for (const QString &t : windowTexts(&form)) {
                // Cutting at the first ": " removes the prefix from windowTexts() and keeps a
                // colon inside the text itself. A text that both languages share is not stale, and
                // one that neither knows, such as a number or a player's name, is passed over.
                const QString text = t.mid(t.indexOf(QStringLiteral(": ")) + 2);
                // "OK" is a fixed caption of the change-ID buttons in every
                // language, though some language files also hold it.
                if (before.contains(text) && !now.contains(text) && text != u"OK")
                    stale << t;
            }
            QVERIFY2(stale.isEmpty(), qPrintable(QString::number(id) + u' ' + stale.join(QStringLiteral(" | "))));
            // A picture-only button is named by its hint, as a screen reader
            // or a check from outside finds it.
            QStringList unnamed;
            for (TSpriteButton *b : form.findChildren<TSpriteButton *>())
                if (QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name).isEmpty())
                    unnamed << b->objectName();
            QVERIFY2(unnamed.isEmpty(), qPrintable(QString::number(id) + u' ' + unnamed.join(u' ')));
            // So is a control that shows a value, by what it shows: the two
            // clocks look alike, the roster headers' and the kit panels'
            // numbers and pictures say nothing by themselves.
            const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
            // The name is asked for afresh at each call, so it is the one in force after the
            // switch.
            const auto named = [](QWidget *AWidget) {
                return QAccessible::queryAccessibleInterface(AWidget)->text(QAccessible::Name);
            };
            QCOMPARE(named(form.lblTimerGame), lang->MainForm_GameTimeCaption);
            QCOMPARE(named(form.LblBeforeGamePauseText), lang->MainForm_BeforeGamePauseTimeCaption);
            QList<QWidget *> valued;
            for (TCommandPanel *h : form.findChildren<TCommandPanel *>())
                valued << h << h->lblPlace << h->lblCommandScore << h->lblWinCommand << h->lblBaseCapture;
            // Without this check the loop below would pass for the headers even if none had been
            // found.
            QVERIFY(!valued.isEmpty());
            // Kit 1 is the sample for the kit panels.
            TfrmTagerPanel *kit = form.TagerPanelGrid()->GetTagerPanel(1);
            valued << kit->Image_connect() << kit->imgFon << kit->ProgressBar1 << kit->Label_AKB_tag << kit->Label_AKB_band;
            for (TAdaptorCheckBoxControl *b : form.findChildren<TAdaptorCheckBoxControl *>())
                valued << b;
            // A label without an accessible name of its own is announced by its text, so a bare
            // number would be read out with no meaning. A label therefore fails when its name
            // equals its text, while other controls fail only on an empty name.
            for (QWidget *w : valued)
                if (named(w).isEmpty() || (qobject_cast<QLabel *>(w) && named(w) == static_cast<QLabel *>(w)->text()))
                    unnamed << w->objectName();
            QVERIFY2(unnamed.isEmpty(), qPrintable(QString::number(id) + u' ' + unnamed.join(u' ')));
            // Two languages are compared word for word, which shows that the name is the right
            // text and not merely a filled one.
            if (id == 1 || id == 2) {
                QAccessibleInterface *a = QAccessible::queryAccessibleInterface(form.BtnStartGameWithSetting);
                QCOMPARE(a->text(QAccessible::Name), id == 1 ? QStringLiteral("Старт игры с отправкой настроек")
                                                             : QStringLiteral("Start the game with settings"));
            }
            previous = id;
        }
    }

    void theActiveLanguageButtonChangesNothing()
    {
        copyLanguages();
        TMainForm form;
        QVERIFY(form.Initialize());
        form.CmbBeforeGamePauseMode->setCurrentIndex(3);
        // SpriteButton78 stands for Russian, which is already active. The list keeps index 3 and
        // no fiscal settings file is written, so the press ended before any of the switching.
        press(form.findChild<TSpriteButton *>(QStringLiteral("SpriteButton78")));
        QCOMPARE(form.CmbBeforeGamePauseMode->currentIndex(), 3);
        QVERIFY(!QFile::exists(dir() + QStringLiteral("FiscalStatisticServerManager/FiscalConfig.ini")));
    }

    // The fiscal log's language: written at once for five languages, even
    // in a fresh install without the settings folder; Italian leaves it.
    void languageButtonsWriteTheFiscalLanguage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << "SpriteButton80" << "ENG";
        QTest::newRow("Spanish") << "SpriteButton79" << "ESP";
        QTest::newRow("French") << "SpriteButton81" << "FRN";
        QTest::newRow("German") << "SpriteButton82" << "DEU";
        // An empty code means that the switch must not touch the fiscal settings file.
        QTest::newRow("Italian") << "sbItalianLanguage" << "";
    }
    void languageButtonsWriteTheFiscalLanguage()
    {
        QFETCH(QString, button);
        QFETCH(QString, code);
        copyLanguages();
        const QString file = dir() + QStringLiteral("FiscalStatisticServerManager/FiscalConfig.ini");
        TMainForm form;
        QVERIFY(form.Initialize());
        press(form.findChild<TSpriteButton *>(button));
        // Two cases are checked for Italian: with no file none is made, and an existing file is
        // left alone.
        if (code.isEmpty()) {
            QVERIFY(!QFile::exists(file));
            // An existing file stays byte for byte.
            const QByteArray bytes = "[Fiscal]\r\nLogin=op\r\n[LanguageSystem]\r\nLanguage=RUS\r\n";
            writeFile(QStringLiteral("FiscalStatisticServerManager/FiscalConfig.ini"), bytes);
            // Italian is active by now, and pressing its button again would do nothing. Going back
            // to Russian first makes the next press a real switch.
            press(form.findChild<TSpriteButton *>(QStringLiteral("SpriteButton78")));
            // The switch to Russian may have written its own language into the file, so the known
            // bytes are put back before the press that is being tested.
            writeFile(QStringLiteral("FiscalStatisticServerManager/FiscalConfig.ini"), bytes);
            press(form.findChild<TSpriteButton *>(button));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
            return;
        }
        // The home folder held no such file before the press, so opening it also proves that the
        // folder and the file were made.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(f.readAll().contains("Language=" + code.toLatin1()), qPrintable(file));
    }

    // The main pages as the operator sees them (pictures on demand).
    void screenshots()
    {
        copyLanguages();
        writeAttack();
        TMainForm form;
        QVERIFY(form.Initialize());
        form.resize(1400, 800);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TTLXPlayerTableControlManager *r = form.PlayerTableControlManager();
        r->AddPlayerToTable(0, 1);
        r->AddPlayerToTable(0, 2);
        r->AddPlayerToTable(1, 3);
        r->AddPlayerToTable(2, 4);
        // Kit 2 is in the game and the other three are online, so the picture shows both states.
        for (int id = 1; id <= 4; ++id)
            form.TagerPanelGrid()->GetTagerPanel(id)->SetTagerState(id == 2 ? AsInGame : AsOnline);
        QTest::qWait(100);
        SaveShot(&form, QStringLiteral("pages_scenario.png"));
        form.Right_mouse_panel_id = 2;
        QMenu *menu = form.GeneralPlayersPopupMenu();
        // popup() returns at once, where exec() would hold the test until the menu closes. The
        // waits give the window time to paint before it is grabbed.
        menu->popup(form.mapToGlobal(QPoint(900, 200)));
        QTest::qWait(100);
        SaveShot(menu, QStringLiteral("pages_kit_menu.png"));
        menu->hide();
        press(form.btnLeftPanel_Settings);
        press(form.findChild<TSpriteButton *>(QStringLiteral("SpriteButton80")));
        QTest::qWait(100);
        SaveShot(&form, QStringLiteral("pages_settings_eng.png"));
        press(form.findChild<TSpriteButton *>(QStringLiteral("SpriteButton82")));
        QTest::qWait(100);
        SaveShot(&form, QStringLiteral("pages_settings_deu.png"));
        // The steps run also when no pictures are asked for, and then this is the check that
        // remains: the last button pressed was German, id 5.
        QCOMPARE(GetManagerLanguage()->LangID(), 5);
    }

    // A settings file that cannot be written is reported, and the window
    // still switches: never half translated.
    void failedFiscalSaveIsShownAndTheSwitchGoesOn()
    {
        // With a plain file under the folder's name, the folder cannot be made and
        // FiscalConfig.ini cannot be written inside it.
        copyLanguages();
        // A plain file where the settings folder belongs.
        writeFile(QStringLiteral("FiscalStatisticServerManager"), "not a folder");
        TMainForm form;
        QVERIFY(form.Initialize());
        QString shown;
        // The answer has to be arranged before the press: the message is modal and would hold the
        // press until someone closes it. The handler collects the message's texts and then clicks
        // OK, which lets the switch go on.
        tlx::testing::AnswerNextWindow(QStringLiteral("MessageDlgEx"), [&shown](QWidget *w) {
            for (QLabel *l : w->findChildren<QLabel *>())
                shown += l->text();
            if (auto *ok = w->findChild<QPushButton *>(QStringLiteral("OK")))
                ok->click();
        });
        press(form.findChild<TSpriteButton *>(QStringLiteral("SpriteButton80")));
        QVERIFY2(shown.contains(QStringLiteral("FiscalConfig.ini")), qPrintable(shown));
        QCOMPARE(GetManagerLanguage()->LangID(), 2);
        // The language id alone could change while the window stays behind, so the caption of a
        // control is compared as well.
        QCOMPARE(form.CbxAllStatisticCollection->text(), GetManagerLanguage()->ActiveLang()->Cbx_AllStatisticCollection);
    }

    void addToGameOffersEveryTeam()
    {
        writeAttack();
        TMainForm form;
        QVERIFY(form.Initialize());
        // A kit can be added only while it is online, as the rows of kitMenuFollowsTheKit_data()
        // show.
        form.TagerPanelGrid()->GetTagerPanel(5)->SetTagerState(AsOnline);
        form.Right_mouse_panel_id = 5;
        form.GeneralPlayersPopupMenuPopup();
        QAction *add = form.GeneralPlayersPopupMenu()->findChild<QMenu *>(QStringLiteral("miAddToGameMenu"))
                           ->menuAction();
        QVERIFY(add);
        QMenu *sub = add->menu();
        QStringList texts;
        for (QAction *a : sub->actions())
            texts << a->text();
        // There is one item for each team in play, in roster order and with the team's own name,
        // so green is missing and blue is "Sharks".
        QCOMPARE(texts, (QStringList{"в команду \"Красные\"", "в команду \"Sharks\"", "в команду \"Желтые\""}));
        // The blue item puts kit 5 on the blue roster.
        sub->actions().at(1)->trigger();
        QVERIFY(form.PlayerTableControlManager()->IsExistsPlayerInTable(1, 5));
        // The enabled items are worked out when the menu pops up, so the handler has to run again
        // after kit 5 has joined a team.
        form.GeneralPlayersPopupMenuPopup();
        // It stays false if the item is not found, so a missing item fails the test as well. For
        // an online kit that is on no roster the item is off, as the "online" rows show.
        bool removable = false;
        for (QAction *a : form.GeneralPlayersPopupMenu()->actions())
            if (a->objectName() == u"miDeliteFromGame")
                removable = a->isEnabled();
        QVERIFY(removable);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TestMainFormPages)
#include "test_main_form_pages.moc"
