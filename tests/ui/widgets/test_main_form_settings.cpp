// The main window's settings pages and fiscal page: the access rules over
// the guarded controls, the report form block with its logos, the password
// fields that never show a stored value, the fiscal page's commands.
// With TLX_SCREENSHOT_DIR set, the access tab and the fiscal page with rows
// are saved there as pictures (run under xvfb-run with QT_QPA_PLATFORM=xcb).

#include "foundation/access_manager.h"
#include "foundation/settings_manager.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "reports/db_data_svc.h"
#include "reports/open_office.h"
#include "reports/recording_office_bridge.h"
#include "reports/widgets/fiscal_statistic_controls.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"
#include "xlsx_reader.h"

#include <QCheckBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace tlx;
using tlx::test::TRecordingOfficeBridge;
using tlx::testing::AnswerNextWindow;

namespace {

// The one key of this suite: makeForm gives it to every fiscal log and fiscalPageWithRows gives it
// to its own data service, so both open the same database with equal credentials.
const QByteArray kKey(32, '\x33');

// Arms the answer and returns at once, so it has to be called before the action that raises the
// dialog; the action itself returns only after the dialog is answered. AText is kept as a raw
// pointer until then, so the caller's string must outlive the dialog.
void answerDialog(const QString &AButton, QString *AText = nullptr)
{
    AnswerNextWindow(QStringLiteral("MessageDlgEx"), [AButton, AText](QWidget *w) {
        // The text is copied before the click, because the click ends the dialog and its label may
        // go with it.
        if (AText)
            *AText = w->findChild<QLabel *>(QStringLiteral("Message"))->text();
        // Buttons are looked up by object name, so AButton is "Yes", "No" or "OK" whatever caption
        // the button carries.
        w->findChild<QPushButton *>(AButton)->click();
    });
}

// A picture of one color is enough here: the tests look at its size, its format and where it was
// loaded from, not at what it shows.
QImage picture(QSize ASize, QColor AColor)
{
    QImage image(ASize, QImage::Format_ARGB32);
    image.fill(AColor);
    return image;
}

} // namespace

// Each test runs in a program folder of its own, builds the window through makeForm and calls the
// form's handlers directly or through its menu actions. Checks of what was really stored go past
// the live objects: the setting managers are freed and fetched again, the fiscal list is reloaded,
// or a second access manager or a second window is made. Dialogs are answered by callbacks armed
// beforehand.
class TestMainFormSettings : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;
    // The time the fiscal log sees. It moves only when a test moves it, which is why exact start,
    // end and duration strings can be expected.
    QDateTime now;

    QString path(const QString &AName) const { return home.Path() + u'/' + AName; }
    QString db() const { return path(QStringLiteral("share/Tulex/FiscalStatistic.mdb")); }
    // A window whose fiscal log runs on the test's clock.
    std::unique_ptr<TMainForm> makeForm()
    {
        // Nothing may be started on the form before Initialize succeeds; the log is swapped in
        // first so that initialization already meets the test's database, clock and key.
        auto form = std::make_unique<TMainForm>();
        // The clock lambda captures this and reads the member at each call. Capturing the value
        // instead would freeze the log at the moment the window was made, and every game would
        // last zero seconds.
        form->SetFiscalStatisticLog(
            std::make_unique<TFiscalStatisticLog>(db(), [this] { return now; }, [] { return kKey; }));
        // QVERIFY cannot be used in a function that returns a value, since it expands to a plain
        // return. A failed start is handed back as null and each test checks it with
        // QVERIFY(form).
        if (!form->Initialize())
            return nullptr;
        return form;
    }
    // Records one finished game and leaves the clock at its end, so a following game starts there
    // unless the test moves the clock on. The fixed 20 is the value found in the fifth column of
    // the Excel row. A failed QVERIFY marks the test as failed but returns only from this helper.
    void playGame(TMainForm &AForm, const QString &AName, int ASeconds, int AKits)
    {
        AForm.TLXFiscalStatisticListBox()->StartFiscalStatisticEvent(AName, 20);
        now = now.addSecs(ASeconds);
        QVERIFY(AForm.TLXFiscalStatisticListBox()->StopFiscalStatisticEvent(AKits));
    }
    // Opens the page holding the report form block, which the logo tests need before they look at
    // the pictures.
    void openOtherSettings(TMainForm &AForm)
    {
        AForm.AdvPageControl4->setCurrentWidget(AForm.tbsSettings_OtheSettings);
        // QTabWidget signals a change only when the current index really changes, so the handler
        // is called by hand to run even if the page was already current.
        AForm.AdvPageControl4Change();
    }
    void saveScreenshot(QWidget *AWidget, const QString &AName)
    {
        const QByteArray dir = qgetenv("TLX_SCREENSHOT_DIR");
        // An unset variable and an empty one read the same here, so an ordinary run writes no
        // pictures and skips the grab altogether.
        if (dir.isEmpty())
            return;
        QVERIFY(AWidget->grab().save(QString::fromLocal8Bit(dir) + u'/' + AName));
    }

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init()
    {
        // Qt Test calls init before every test and also before every data row, so rows of one
        // table share neither files nor clock. The folder comes first because the paths and the
        // managers' files depend on it.
        home.Begin();
        now = QDateTime(QDate(2024, 12, 19), QTime(18, 30, 0));
    }
    void cleanup()
    {
        // The factory is global and its lambda holds a recording bridge; left in place it would
        // serve the next test with an old log and old failures.
        SetOOCalcFactory(nullptr);
        home.End();
    }

    // One row per access mode, the columns being what must then be visible. Modes travel as int
    // because a plain int needs no metatype registration, and the test casts them back.
    void accessModeOverTheGuardedControls_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("scenarioEditor");
        QTest::addColumn<bool>("accessTab");
        QTest::addColumn<bool>("otherSettingsTab");
        QTest::addColumn<bool>("timeCorrection");
        QTest::addColumn<bool>("fiscalLog");
        QTest::addColumn<bool>("exportAndDelete");
        // With access control off nothing is guarded.
        QTest::newRow("amOff") << int(amOff) << true << true << true << true << true << true;
        QTest::newRow("admin") << int(amAdmin) << true << true << true << true << true << true;
        // The mode that tells the columns apart: a supervisor edits scenarios, changes other
        // settings, corrects time and sees the fiscal log, but gets neither the access tab nor
        // export and delete.
        QTest::newRow("supervisor") << int(amSupervisor) << true << false << true << true << false << false;
        QTest::newRow("operator") << int(amOperator) << false << false << false << false << false << false;
    }
    void accessModeOverTheGuardedControls()
    {
        QFETCH(int, mode);
        QFETCH(bool, scenarioEditor);
        QFETCH(bool, accessTab);
        QFETCH(bool, otherSettingsTab);
        QFETCH(bool, timeCorrection);
        QFETCH(bool, fiscalLog);
        QFETCH(bool, exportAndDelete);
        auto form = makeForm();
        QVERIFY(form);
        QWidget *take = form->BtnTake_TimeGame;
        QWidget *add = form->BtnAdd_TimeGame;
        // Both buttons are used through pointers further down, so a window without them has to
        // fail here and not crash there.
        QVERIFY(take && add);
        form->show();
        // The mode is set after the window is shown, so the test covers the rules being applied to
        // a live window and not just at its start.
        GetAccessManager()->SetAccessMode(TTLXAccessMode(mode));

        // isHidden tells whether the control itself was hidden. isVisible would also be false for
        // a control on a page that is not current, and could not tell the two cases apart.
        QCOMPARE(!form->btnScenariySettings->isHidden(), scenarioEditor);
        QCOMPARE(form->AdvPageControl4->isTabVisible(form->AdvPageControl4->indexOf(form->tbsSettings_Access)),
                 accessTab);
        QCOMPARE(form->AdvPageControl4->isTabVisible(form->AdvPageControl4->indexOf(form->tbsSettings_OtheSettings)),
                 otherSettingsTab);
        QCOMPARE(!take->isHidden(), timeCorrection);
        QCOMPARE(!add->isHidden(), timeCorrection);
        QCOMPARE(!form->pnlFiscalStatisticWorkspace->isHidden(), fiscalLog);
        // isVisibleTo answers as if the fiscal page were open, and it takes hidden panels between
        // the control and the page into account. The page therefore need not be current for these
        // checks.
        QCOMPARE(form->pnlFiscalStatisticBox->isVisibleTo(form->tbsFiscalStatistic), fiscalLog);
        QCOMPARE(form->btnExportToExcelFiscal->isVisibleTo(form->tbsFiscalStatistic), exportAndDelete);
        QCOMPARE(form->btnDeleteFiscalStatistic->isVisibleTo(form->tbsFiscalStatistic), exportAndDelete);
        // The heading panel carries the same verdict for the user: green with the plain title when
        // the log is available, red with the explanation when it is not.
        QCOMPARE(form->Panel15->palette().color(QPalette::Window),
                 fiscalLog ? QColor(0x00, 0x80, 0x00) : QColor(0xFF, 0x00, 0x00));
        QCOMPARE(form->Panel15->text(),
                 fiscalLog ? QStringLiteral("Фискальная статистика")
                           : QStringLiteral("Фискальная статистика недоступна. Для доступа к фискальной статистике "
                                            "необходим уровень выше"));
    }

    void fiscalListLivesOnItsPanelAndReloadsWhenShown()
    {
        {
            // The inner scope destroys the first window before the second is made, so the row seen
            // later can come only from the database and not from a list still in memory.
            auto form = makeForm();
            QVERIFY(form);
            QCOMPARE(form->TLXFiscalStatisticListBox()->parentWidget(), form->pnlFiscalStatisticBox);
            playGame(*form, QStringLiteral("first"), 600, 6);
        }
        auto form = makeForm();
        QVERIFY(form);
        // Initialize alone leaves the list empty, even though a game is already stored; without
        // this check the reload on show would prove nothing.
        QCOMPARE(form->TLXFiscalStatisticListBox()->Rows().size(), 0);
        form->show(); // the access rules reload the list
        QCOMPARE(form->TLXFiscalStatisticListBox()->Rows().size(), 1);
        QCOMPARE(form->TLXFiscalStatisticListBox()->Rows().value(0).ScenariyName, QStringLiteral("first"));
    }

    // The stored game must survive "No" and be gone after "Yes", hence one row left against none.
    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("No") << "No" << 1;
        QTest::newRow("Yes") << "Yes" << 0;
    }
    void deleteAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(int, rowsLeft);
        auto form = makeForm();
        QVERIFY(form);
        playGame(*form, QStringLiteral("g"), 120, 2);
        QString asked;
        answerDialog(answer, &asked);
        form->btnDeleteFiscalStatisticClick();
        QCOMPARE(asked, QStringLiteral("Вы действительно хотите очистить статистику?"));
        QCOMPARE(form->TLXFiscalStatisticListBox()->Rows().size(), rowsLeft);
        // The first count looks at the list in memory. Reloading and counting again shows that the
        // database agrees, so a list that was merely cleared on screen would fail here.
        QVERIFY(form->TLXFiscalStatisticListBox()->ReloadFiscalStatistic());
        QCOMPARE(form->TLXFiscalStatisticListBox()->Rows().size(), rowsLeft);
    }

    void excelExportFromTheMenu()
    {
        auto form = makeForm();
        QVERIFY(form);
        playGame(*form, QStringLiteral("Bob's game"), 125, 8);
        const QString file = path(QStringLiteral("export.xlsx"));
        // The two hooks stand in for the file dialog and for opening the result, so the export
        // runs to its end without a window to answer or a program to start.
        form->TLXFiscalStatisticListBox()->OnChooseExportFile = [file](const QString &) { return file; };
        form->TLXFiscalStatisticListBox()->OnOpenExportedFile = [](const QUrl &) { return true; };
        // The popup handler is run by hand because the menu is never opened on screen; the state
        // of the items is checked after it.
        form->PmenuExportToExelFiscalPopup();
        QVERIFY(form->miExcelFiscal->isEnabled());
        QCOMPARE(form->pmenuExportToExelFiscal->actions(), (QList<QAction *>{form->miExcelFiscal, form->miOpenOfficeFiscal}));
        QCOMPARE(form->miExcelFiscal->text(), QStringLiteral("Excel"));
        form->MiExcelFiscalClick();
        const tlx::testing::TXlsxSheet s = tlx::testing::ReadXlsxSheet(file);
        QVERIFY(s.Ok);
        // The sheet is named from the real date and the system locale, not from the test's clock,
        // so the expected name is computed with the same function. The prefix check below keeps an
        // empty name on both sides from passing.
        QCOMPARE(s.Name, FiscalExportSheetName(QDate::currentDate(), QLocale::system()));
        QVERIFY(s.Name.startsWith(QStringLiteral("FiscalStatistic_")));
        // The game starts at 18:30:00 and lasts 125 seconds, which gives the end 18:32:05 and the
        // duration 00:02:05. The last cell is "-" while the row is not synchronized;
        // fiscalPageWithRows shows the "+" case.
        QCOMPARE(s.Row(1), (QStringList{"19.12.2024", "18:30:00", "18:32:05", "Bob's game", "20", "00:02:05", "8", "-"}));
    }

    void openOfficeExportFromTheMenu()
    {
        auto bridge = TRecordingOfficeBridge::Create();
        // The lambda keeps its own copy of the bridge handle, so the exporter writes into the same
        // log the test reads afterwards.
        SetOOCalcFactory([bridge] { return std::make_unique<TOOCalc>(bridge); });
        auto form = makeForm();
        QVERIFY(form);
        playGame(*form, QStringLiteral("Bob's game"), 125, 8);
        // Starts where the first game ended, at 18:32:05; 3630 seconds are 01:00:30, so it ends at
        // 19:32:35, as in the second data row below.
        playGame(*form, QStringLiteral("Second"), 3630, 12);
        // Hiding one of the eight columns proves the packing: seven remain, so the range runs from
        // column 0 to 6 with no gap, and the value 20 is absent from the data. A heading and two
        // games make rows 0 to 2.
        form->TLXFiscalStatisticListBox()->ColScenariyTime()->SetVisible(false);
        form->PmenuExportToExelFiscalPopup();
        QVERIFY(form->miOpenOfficeFiscal->isEnabled());
        QCOMPARE(form->miOpenOfficeFiscal->text(), QStringLiteral("OpenOffice"));
        // Going through the action instead of the handler also checks that the menu item is
        // connected.
        form->miOpenOfficeFiscal->trigger();
        const QString sheet = FiscalExportSheetName(QDate::currentDate(), QLocale::system());
        QVERIFY(sheet.startsWith(QStringLiteral("FiscalStatistic_")));
        // A new document from the template, visible, macros never run; the
        // visible columns packed from column 0, one block.
        QCOMPARE(bridge->Log, (QStringList{
                                  "create com.sun.star.ServiceManager -> #1",
                                  "#1.CreateInstance(\"com.sun.star.frame.Desktop\") -> #2",
                                  "create com.sun.star.ServiceManager -> #3",
                                  "#3 struct com.sun.star.beans.PropertyValue -> #4",
                                  "#4.Name = \"Hidden\"",
                                  "#4.Value = false",
                                  "#3 struct com.sun.star.beans.PropertyValue -> #5",
                                  "#5.Name = \"AsTemplate\"",
                                  "#5.Value = true",
                                  "#3 struct com.sun.star.beans.PropertyValue -> #6",
                                  "#6.Name = \"ReadOnly\"",
                                  "#6.Value = false",
                                  "#3 struct com.sun.star.beans.PropertyValue -> #7",
                                  "#7.Name = \"MacroExecutionMode\"",
                                  "#7.Value = 0",
                                  "#2.LoadComponentFromURL(\"private:factory/scalc\", \"_blank\", 0, [#4, #5, #6, #7]) -> #8",
                                  "#8.GetSheets() -> #9",
                                  "#9.GetByIndex(0) -> #10",
                                  "#8.GetCurrentController() -> #11",
                                  "#11.SetActiveSheet(#10)",
                                  "#8.GetSheets() -> #12",
                                  "#12.GetByIndex(0) -> #13",
                                  "#13.Name = \"" + sheet + "\"",
                                  "#13.GetCellRangeByPosition(0, 0, 6, 2) -> #14",
                                  "#14.SetDataArray(["
                                  "[\"Дата\", \"Начало игры\", \"Конец игры\", \"Название сценария\", "
                                  "\"Фактическое время игры (мин.)\", \"Комплекты (шт.)\", \"Sync\"], "
                                  "[\"19.12.2024\", \"18:30:00\", \"18:32:05\", \"Bob's game\", \"00:02:05\", \"8\", \"-\"], "
                                  "[\"19.12.2024\", \"18:32:05\", \"19:32:35\", \"Second\", \"01:00:30\", \"12\", \"-\"]])",
                                  "#13.GetCellRangeByPosition(0, 0, 6, 0) -> #15",
                                  "#15.CharWeight = 150",
                              }));
        // Nothing of the suite is closed, every handle was let go.
        QCOMPARE(bridge->Released, 15);
        // A finished export has to give back what it held during the work: the list repaints again
        // and the wait cursor is gone.
        QVERIFY(form->TLXFiscalStatisticListBox()->updatesEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Two kinds of rows. With a problem other than ospNone the check itself refuses and the
    // failing column stays empty; with ospNone the check passes and the bridge fails at the named
    // call instead.
    void openOfficeExportMessages_data()
    {
        QTest::addColumn<int>("problem"); // what the check finds
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no suite") << int(ospNoSuite) << QString()
                                  << "Не установлен LibreOffice Calc (пакет libreoffice-calc)"
                                  << "ERROR: OpenOffice not found: checked";
        QTest::newRow("no python3-uno") << int(ospNoBridge) << QString()
                                        << "Не установлена связь LibreOffice с Python (пакет python3-uno)"
                                        << "ERROR: OpenOffice not found: checked";
        QTest::newRow("a build without windows")
            << int(ospNoWindows) << QString()
            << "Установленный LibreOffice не может показывать документы (сборка без окон): установите пакет "
               "libreoffice-calc"
            << "ERROR: OpenOffice not found: checked";
        QTest::newRow("no display") << int(ospNoDisplay) << QString()
                                    << "Нет экрана, на котором LibreOffice мог бы показать документ"
                                    << "ERROR: OpenOffice not found: checked";
        // Failing at the very first object means no connection, which has its own message and log
        // line. The two rows after it fail once connected and share the message about the
        // document.
        QTest::newRow("suite does not answer") << int(ospNone) << "com.sun.star.ServiceManager"
                                               << "LibreOffice не запустился (подробности в журнале программы)"
                                               << "ERROR: OpenOffice not connected: Document disposed";
        // What the -nogui suite answered to a visible document.
        QTest::newRow("bridge fails on the document")
            << int(ospNone) << "LoadComponentFromURL"
            << "LibreOffice не открыл документ (подробности в журнале программы)"
            << "ERROR: OpenOffice: Document disposed";
        QTest::newRow("suite refuses the cells") << int(ospNone) << "SetDataArray"
                                                 << "LibreOffice не открыл документ (подробности в журнале программы)"
                                                 << "ERROR: OpenOffice: Document disposed";
    }
    void openOfficeExportMessages()
    {
        QFETCH(int, problem);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        QFETCH(QString, logged);
        const bool installed = problem == ospNone;
        auto bridge = TRecordingOfficeBridge::Create();
        // The failure is set before the window exists, so it is in place whichever step first
        // reaches the bridge.
        if (!failing.isEmpty())
            bridge->FailOn(failing, QStringLiteral("Document disposed"));
        // The second lambda replaces the search for an installed suite and returns the row's
        // problem. Its detail text "checked" is what the log line must end with when the check
        // refuses.
        SetOOCalcFactory([bridge] { return std::make_unique<TOOCalc>(bridge); },
                         [problem] { return TOfficeSuiteState{TOfficeSuiteProblem(problem), "checked"}; });
        auto form = makeForm();
        QVERIFY(form);
        playGame(*form, QStringLiteral("g"), 120, 2);
        form->PmenuExportToExelFiscalPopup();
        QCOMPARE(form->miOpenOfficeFiscal->isEnabled(), installed);
        // A disabled item says why.
        QVERIFY(form->pmenuExportToExelFiscal->toolTipsVisible());
        QCOMPARE(form->miOpenOfficeFiscal->toolTip(), installed ? QStringLiteral("OpenOffice") : message);
        QString shown;
        // Starts as true so that the later check fails if the dialog never came up and the
        // callback never ran.
        bool waiting = true;
        // answerDialog is not enough here: the cursor has to be sampled while the message is on
        // screen, not after it is closed.
        AnswerNextWindow(QStringLiteral("MessageDlgEx"), [&shown, &waiting](QWidget *w) {
            shown = w->findChild<QLabel *>(QStringLiteral("Message"))->text();
            waiting = QApplication::overrideCursor() != nullptr;
            w->findChild<QPushButton *>(QStringLiteral("OK"))->click();
        });
        // The handler is called directly because a disabled action ignores trigger(), and the rows
        // with a disabled item must still produce their message.
        form->MiOpenOfficeFiscalClick();
        QCOMPARE(shown, message);
        // Told once the hourglass is gone; the list is usable again.
        QVERIFY(!waiting);
        QVERIFY(form->TLXFiscalStatisticListBox()->updatesEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // When the check refuses, the suite must not be touched at all, not even to create the
        // first object.
        if (!installed)
            QVERIFY(bridge->Log.isEmpty());
        QCOMPARE(form->TLXFiscalStatisticListBox()->Rows().size(), 1);
        // The technical reason goes to the log.
        GetLogFile()->Flush();
        // The whole line has to match, and on a mismatch the complete log is printed to show what
        // was written instead.
        const QStringList lines = tlx::testing::LogLines(GetLogFile()->FileName());
        QVERIFY2(lines.contains(logged), qPrintable(lines.join('\n')));
    }

    // Three tries in a row: no file, a file without the execute permission, and a real program.
    // Only the last may report success.
    void fiscalManagerStartsOnlyWhenItIsAProgram()
    {
        auto form = makeForm();
        QVERIFY(form);
        QVERIFY(!form->btnExportFiscalStatisticClick());
        // QFile creates a file but not the folders above it, so the folder has to exist before the
        // open.
        QDir().mkpath(path(QStringLiteral("FiscalStatisticServerManager")));
        QFile program(TMainForm::FiscalStatisticManagerFileName());
        QVERIFY(program.open(QIODevice::WriteOnly));
        // The script leaves a file named "started" beside itself, which proves that it really ran
        // and not merely that a start was reported.
        program.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
        // Closed before the start, because Linux refuses to execute a file that is still open for
        // writing; closing also flushes the script to disk.
        program.close();
        QVERIFY(!form->btnExportFiscalStatisticClick()); // not executable
        QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(form->btnExportFiscalStatisticClick());
        // The program runs as a separate process and may finish after the click returns, so the
        // check is repeated until the file appears or the time limit ends.
        QTRY_VERIFY(QFile::exists(path(QStringLiteral("FiscalStatisticServerManager/started"))));
        GetLogFile()->Flush();
        QVERIFY(tlx::testing::LogLines(GetLogFile()->FileName())
                    .contains(QStringLiteral("WARNING: Fiscal statistic manager not found: \"")
                              + TMainForm::FiscalStatisticManagerFileName() + u'"'));
    }

    // The two logos cover two ways of being unusable: the header's file does not exist, the
    // bottom's exists but cannot be decoded. Both must end at the built-in picture of their own
    // place.
    void missingLogoFilesShowTheBuiltInOnes()
    {
        GetProfileSettingManager()->SetStatisticCompanyLogo_Header(QStringLiteral("gone.png"));
        GetProfileSettingManager()->SetStatisticCompanyLogo_Bottom(QStringLiteral("gone too.png"));
        QDir().mkpath(path(QStringLiteral("Images")));
        // A file that is no picture counts as missing.
        QFile broken(path(QStringLiteral("Images/gone too.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a png");
        broken.close();
        auto form = makeForm();
        QVERIFY(form);
        openOtherSettings(*form);
        QCOMPARE(form->imgCompanyLogoHeader->property("LogoSource").toString(),
                 QStringLiteral(":/image_company_logo_default_header"));
        QCOMPARE(form->imgCompanyLogoBottom->property("LogoSource").toString(),
                 QStringLiteral(":/image_company_logo_default_bottom"));
        // The property only names the source; a pixmap that is not null shows that the built-in
        // resource could be loaded as well.
        QVERIFY(!form->imgCompanyLogoHeader->pixmap().isNull());
        QVERIFY(!form->imgCompanyLogoBottom->pixmap().isNull());
    }

    // Only top.png exists. The bottom name points at no file, and saving must still keep it rather
    // than write the name of whatever picture is shown in its place.
    void savingWithoutANewLogoKeepsBothNames()
    {
        QDir().mkpath(path(QStringLiteral("Images")));
        QVERIFY(picture(QSize(45, 45), Qt::red).save(path(QStringLiteral("Images/top.png")), "PNG"));
        GetProfileSettingManager()->SetStatisticCompanyLogo_Header(QStringLiteral("top.png"));
        GetProfileSettingManager()->SetStatisticCompanyLogo_Bottom(QStringLiteral("bottom.png"));
        auto form = makeForm();
        QVERIFY(form);
        openOtherSettings(*form);
        QCOMPARE(form->imgCompanyLogoHeader->property("LogoSource").toString(), path(QStringLiteral("Images/top.png")));
        // The quotation marks check that the name survives being written to the settings file and
        // read back.
        form->lblCompanyNameText->setText(QStringLiteral("Laser \"Arena\""));
        form->lblCompanyPhoneText->setText(QStringLiteral("+7 900"));
        form->lblCompanySiteText->setText(QStringLiteral("arena.example"));
        QVERIFY(form->BtnSaveProfileSettingClick());
        form.reset();
        // Dropping the managers makes the next call build one that reads the file, so the values
        // compared below come from disk and not from the memory of the save.
        FreeSettingManagers();
        TProfileSettingManager *profile = GetProfileSettingManager();
        QCOMPARE(profile->StatisticCompanyLogo_Header(), QStringLiteral("top.png"));
        QCOMPARE(profile->StatisticCompanyLogo_Bottom(), QStringLiteral("bottom.png"));
        QCOMPARE(profile->StatisticCompanyName(), QStringLiteral("Laser \"Arena\""));
        QCOMPARE(profile->StatisticCompanyPhone(), QStringLiteral("+7 900"));
        QCOMPARE(profile->StatisticCompanySite(), QStringLiteral("arena.example"));
    }

    void anOutsideLogoIsCopiedAsPngIntoImages()
    {
        // A separate temporary folder, so the chosen picture cannot already lie in Images, and the
        // copy found there must have been made by the save.
        QTemporaryDir outside;
        const QString chosen = outside.path() + QStringLiteral("/my logo.png");
        QVERIFY(picture(QSize(680, 120), Qt::blue).save(chosen, "PNG"));
        GetProfileSettingManager()->SetStatisticCompanyLogo_Header(QStringLiteral("kept.png"));
        auto form = makeForm();
        QVERIFY(form);
        openOtherSettings(*form);
        form->OnChooseProfilePicture = [chosen] { return chosen; };
        form->BtnCompanyLogoBottomClick();
        // Choosing shows the picture straight from where it lies and puts its full path into the
        // label; the copy is looked for only after the save.
        QCOMPARE(form->lblTempCompanyLogoBottomFileName->text(), chosen);
        QCOMPARE(form->imgCompanyLogoBottom->property("LogoSource").toString(), chosen);
        QVERIFY(form->BtnSaveProfileSettingClick());
        QImageReader copy(path(QStringLiteral("Images/my logo.png")));
        QCOMPARE(copy.format(), QByteArray("png"));
        QCOMPARE(copy.size(), QSize(680, 120));
        FreeSettingManagers();
        // The profile stores the bare file name, not the chosen path. Only the bottom logo was
        // chosen, so the header keeps its name although kept.png was never made.
        QCOMPARE(GetProfileSettingManager()->StatisticCompanyLogo_Bottom(), QStringLiteral("my logo.png"));
        QCOMPARE(GetProfileSettingManager()->StatisticCompanyLogo_Header(), QStringLiteral("kept.png"));
    }

    // A folder is made under the name of the settings file, so it can be neither read nor written
    // as a file, and the save has to fail whatever rights the test runs with.
    void aFailedSaveIsReported()
    {
        // A profile that could not be read is never replaced.
        QVERIFY(QDir().mkpath(path(QStringLiteral("tulex.conf"))));
        auto form = makeForm();
        QVERIFY(form);
        openOtherSettings(*form);
        QString shown;
        answerDialog(QStringLiteral("OK"), &shown);
        QVERIFY(!form->BtnSaveProfileSettingClick());
        QVERIFY2(shown.startsWith(QStringLiteral("Error save settings \"")), qPrintable(shown));
        // The message must end with the manager's own reason, so the user sees more than the fact
        // of the failure.
        QVERIFY2(shown.endsWith(GetProfileSettingManager()->ErrorString()), qPrintable(shown));
    }

    void passwordFieldsNeverShowTheStoredValues()
    {
        // The operator's password is left empty on purpose: its field must then have no
        // placeholder, while the owner's and the supervisor's show that something is stored.
        QVERIFY(GetAccessManager()->SetPasswords(true, QStringLiteral("own"), QStringLiteral("sup"), QString()));
        GetFiscalSettingManager()->SetFiscalStatisticServerLogin(QStringLiteral("venue"));
        GetFiscalSettingManager()->SetFiscalStatisticServerPassword(QStringLiteral("fiscal secret"));
        auto form = makeForm();
        QVERIFY(form);
        QVERIFY(form->cbxAccessActive->isChecked());
        for (QLineEdit *e : {form->edtOwnerParol, form->edtSupervisorParol, form->edtOperatorParol,
                             form->edtPasswordFiscal}) {
            QCOMPARE(e->echoMode(), QLineEdit::Password);
            QCOMPARE(e->text(), QString());
        }
        // The placeholder is eight stars for a password of three letters as for the fiscal one of
        // thirteen, so it gives away that a value exists but not its length.
        QCOMPARE(form->edtOwnerParol->placeholderText(), QStringLiteral("********"));
        QCOMPARE(form->edtSupervisorParol->placeholderText(), QStringLiteral("********"));
        QCOMPARE(form->edtOperatorParol->placeholderText(), QString());
        QCOMPARE(form->edtPasswordFiscal->placeholderText(), QStringLiteral("********"));
        QCOMPARE(form->edtLoginFiscal->text(), QStringLiteral("venue"));
        QCOMPARE(form->edtOwnerParol->maxLength(), 10);
        QCOMPARE(form->edtLoginFiscal->maxLength(), 30);
        QCOMPARE(form->edtPasswordFiscal->maxLength(), 20);
        // Typed text is masked too.
        form->edtOperatorParol->setText(QStringLiteral("typed"));
        // displayText is what the field paints, while text would still return the typed word.
        QVERIFY(form->edtOperatorParol->displayText() != QStringLiteral("typed"));
        form->resize(1280, 720);
        form->show();
        form->ShowWorkspacePage(form->tbsSettings);
        form->AdvPageControl4->setCurrentWidget(form->tbsSettings_Access);
        saveScreenshot(form.get(), QStringLiteral("access_tab.png"));
    }

    // Only the operator's field is filled. The other two stay empty, which must mean "keep the
    // stored password" and not "clear it".
    void passwordsSavedWithTheBoxUnchecked()
    {
        QVERIFY(GetAccessManager()->SetPasswords(true, QStringLiteral("own"), QStringLiteral("sup"), QStringLiteral("op")));
        // A mode is chosen before the save so that an unwanted switch caused by unchecking the box
        // would be noticed afterwards.
        GetAccessManager()->SetSupervisorMode();
        auto form = makeForm();
        QVERIFY(form);
        form->cbxAccessActive->setChecked(false);
        form->edtOperatorParol->setText(QStringLiteral("op2"));
        QVERIFY(form->SbtSettingSaveParolClick());
        // The running program keeps its mode; the fields are empty again.
        QCOMPARE(GetAccessManager()->CurrentAccessMode(), amSupervisor);
        QCOMPARE(form->edtOperatorParol->text(), QString());
        QCOMPARE(form->edtOperatorParol->placeholderText(), QStringLiteral("********"));
        // A second manager reads the password file as the next start of the program would. Access
        // control is off there, yet all three passwords are kept for the day it is turned on
        // again.
        TTLXAccessManager next;
        QVERIFY(!next.HasAccessActive());
        QVERIFY(next.HasValidatePass(amAdmin, QStringLiteral("own")));
        QVERIFY(next.HasValidatePass(amSupervisor, QStringLiteral("sup")));
        QVERIFY(next.HasValidatePass(amOperator, QStringLiteral("op2")));
    }

    void aFailedPasswordSaveIsReported()
    {
        // "Plugins" taken by a plain file: the password file cannot be made.
        QFile blocker(path(QStringLiteral("Plugins")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto form = makeForm();
        QVERIFY(form);
        form->edtOwnerParol->setText(QStringLiteral("own"));
        QString shown;
        answerDialog(QStringLiteral("OK"), &shown);
        QVERIFY(!form->SbtSettingSaveParolClick());
        QCOMPARE(shown, QStringLiteral("Error save \"") + TTLXAccessManager::PasswordFileName() + QStringLiteral("\": ")
                            + GetAccessManager()->SaveError());
        // What was typed stays for another try, still masked.
        QCOMPARE(form->edtOwnerParol->text(), QStringLiteral("own"));
    }

    // Two saves in one window: the first with the password field empty, which must leave the
    // stored password alone, the second with a new password, which must replace it.
    void fiscalLoginSavedAndAnEmptyPasswordKept()
    {
        // The fiscal manager's folder, where its settings live.
        QVERIFY(QDir().mkpath(path(QStringLiteral("FiscalStatisticServerManager"))));
        GetFiscalSettingManager()->SetFiscalStatisticServerPassword(QStringLiteral("fiscal secret"));
        auto form = makeForm();
        QVERIFY(form);
        form->edtLoginFiscal->setText(QStringLiteral("new login"));
        QVERIFY(form->btnSaveLoginPass_FiscalStatClick());
        FreeSettingManagers();
        QCOMPARE(GetFiscalSettingManager()->FiscalStatisticServerLogin(), QStringLiteral("new login"));
        QCOMPARE(GetFiscalSettingManager()->FiscalStatisticServerPassword(), QStringLiteral("fiscal secret"));
        // The window is older than the managers now in use, so this save also covers a form
        // working with managers created after it.
        form->edtPasswordFiscal->setText(QStringLiteral("changed"));
        QVERIFY(form->btnSaveLoginPass_FiscalStatClick());
        QCOMPARE(form->edtPasswordFiscal->text(), QString());
        FreeSettingManagers();
        QCOMPARE(GetFiscalSettingManager()->FiscalStatisticServerPassword(), QStringLiteral("changed"));
    }

    // A fresh program folder has no fiscal manager's folder: the save makes
    // it and saves at once.
    void aFreshInstallSavesTheFiscalLogin()
    {
        // Guards the premise of the test: if the folder already existed, the save would not have
        // to make it.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("FiscalStatisticServerManager"))));
        auto form = makeForm();
        QVERIFY(form);
        form->edtLoginFiscal->setText(QStringLiteral("first login"));
        QVERIFY(form->btnSaveLoginPass_FiscalStatClick());
        QVERIFY(QFileInfo::exists(path(QStringLiteral("FiscalStatisticServerManager/FiscalConfig.ini"))));
        FreeSettingManagers();
        QCOMPARE(GetFiscalSettingManager()->FiscalStatisticServerLogin(), QStringLiteral("first login"));
    }

    void aFailedFiscalLoginSaveIsReported()
    {
        // The fiscal manager's folder taken by a plain file: nowhere to write.
        QFile blocker(path(QStringLiteral("FiscalStatisticServerManager")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto form = makeForm();
        QVERIFY(form);
        QString shown;
        answerDialog(QStringLiteral("OK"), &shown);
        // Nothing was typed, and still the save must try to write and report that it could not.
        QVERIFY(!form->btnSaveLoginPass_FiscalStatClick());
        QVERIFY2(shown.startsWith(QStringLiteral("Error save settings \"")), qPrintable(shown));
    }

    // The box takes its value from the profile when the window is built, and a change goes back
    // without any save button being pressed. What is compared is the profile in memory, not its
    // file.
    void delayOfThePlayerBlockGoesToTheProfileAtOnce()
    {
        GetProfileSettingManager()->Settvout_TimeChanegPlayerBlock(7);
        auto form = makeForm();
        QVERIFY(form);
        QCOMPARE(form->spCorrectTimeChanegPlayerBlock->Value(), 7);
        form->spCorrectTimeChanegPlayerBlock->SetValue(3);
        QCOMPARE(GetProfileSettingManager()->tvout_TimeChanegPlayerBlock(), 3);
    }

    void fiscalPageWithRows()
    {
        auto form = makeForm();
        QVERIFY(form);
        // With the pauses the games run from 18:30:00 to 18:45:04, from 18:50:04 to 19:00:35 and
        // from 19:02:35 to 19:03:36, which gives the picture rows of different lengths.
        playGame(*form, QStringLiteral("Захват флага"), 15 * 60 + 4, 12);
        now = now.addSecs(300);
        playGame(*form, QStringLiteral("Bob's team deathmatch"), 10 * 60 + 31, 8);
        now = now.addSecs(120);
        playGame(*form, QStringLiteral("Zombie"), 61, 16);
        // Marks the first game as synchronized directly in the database, behind the list's back.
        // It has to happen before show, since the reload on show is what brings the "+" into the
        // list.
        TDataService({db(), kKey, false}).ExecuteInt(QStringLiteral("UPDATE FiscalStatistic SET SyncServer = 1 WHERE UID = 1"));
        form->resize(1280, 720);
        form->show();
        form->ShowWorkspacePage(form->tbsFiscalStatistic);
        QCOMPARE(form->TLXFiscalStatisticListBox()->CellText(0, 7), QStringLiteral("+"));
        QCOMPARE(form->TLXFiscalStatisticListBox()->Rows().size(), 3);
        saveScreenshot(form.get(), QStringLiteral("fiscal_page.png"));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included after the
// class because Q_OBJECT is used in a source file, and the generated code must see the full class.
QTEST_MAIN(TestMainFormSettings)
#include "test_main_form_settings.moc"
