// The main window's "OpenOffice" exports, driven through their buttons and
// menus, into a real LibreOffice with its windows: a suite of this test's
// own (profile and pipe of its own), started by the program's own
// registration, document object and bridge process, that shows its
// documents on an Xvfb of this test's own (never the developer's display).
// The test finds the visible document the export left open, reads its cells
// back through the bridge and closes it. Skipped when soffice or python3-uno
// is not installed, or Xvfb is missing.

#include "foundation/log_files.h"
#include "foundation/version_info.h"
#include "foundation/xlsx_sheet_writer.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/widgets/control_statistic_box.h"
#include "reports/db_data_svc.h"
#include "reports/open_office.h"
#include "reports/real_suite.h"
#include "reports/widgets/fiscal_statistic_controls.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>

using namespace tlx;
using namespace tlx::testing;

namespace {

const QByteArray kKey(32, '\x44');

// An X server of the test's own; it picks a free display itself.
class TXvfb
{
public:
    ~TXvfb()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(3000))
                FProcess.kill();
            FProcess.waitForFinished(1000);
        }
    }
    // ":N", or "" when it did not start.
    QString Start()
    {
        FProcess.setStandardErrorFile(QProcess::nullDevice());
        // It goes with the test however the test ends, and the suite, which
        // cannot live without its display, goes with it.
        FProcess.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        FProcess.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!FProcess.waitForStarted(5000))
            return QString();
        QByteArray number;
        QDeadlineTimer deadline(10000);
        while (!number.contains('\n') && !deadline.hasExpired() && FProcess.state() == QProcess::Running) {
            FProcess.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            number += FProcess.readAllStandardOutput();
        }
        number = number.trimmed();
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }

private:
    QProcess FProcess;
};

void press(TSpriteButton *AButton)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(AButton);
    QVERIFY(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// A click on AItem of the menu that AButton pops up, as the operator does it.
void chooseFromMenu(TSpriteButton *AButton, QMenu *AMenu, QAction *AItem)
{
    press(AButton);
    QTRY_VERIFY(AMenu->isVisible());
    QVERIFY(AItem->isEnabled());
    QTest::mouseClick(AMenu, Qt::LeftButton, {}, AMenu->actionGeometry(AItem).center());
    QTRY_VERIFY(!AMenu->isVisible());
}

// Every message dialog shown while it lives is kept and answered.
class TMessages : public QObject
{
public:
    TMessages()
    {
        connect(&FTimer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String("MessageDlgEx")) {
                    Shown << w->findChild<QLabel *>(QStringLiteral("Message"))->text();
                    w->findChild<QPushButton *>(QStringLiteral("OK"))->click();
                }
        });
        FTimer.start(50);
    }
    QStringList Shown;

private:
    QTimer FTimer;
};

} // namespace

class TestMainFormOpenOffice : public QObject
{
    Q_OBJECT

    TProgramHome home;
    QDateTime now;
    TXvfb FXvfb;
    QTemporaryDir FProfile;
    TOfficeBridgeSettings FSettings;
    bool FReady = false;
    std::unique_ptr<TOOCalc> FAnchor;

    std::unique_ptr<TMainForm> makeForm()
    {
        auto form = std::make_unique<TMainForm>();
        form->SetFiscalStatisticLog(std::make_unique<TFiscalStatisticLog>(
            home.Path() + QStringLiteral("/share/Tulex/FiscalStatistic.mdb"), [this] { return now; },
            [] { return kKey; }));
        if (!form->Initialize())
            return nullptr;
        form->resize(1280, 800);
        form->show();
        return form;
    }
    void playGame(TMainForm &AForm, const QString &AName, int AMinutes, int ASeconds, int AKits)
    {
        AForm.TLXFiscalStatisticListBox()->StartFiscalStatisticEvent(AName, AMinutes);
        now = now.addSecs(ASeconds);
        QVERIFY(AForm.TLXFiscalStatisticListBox()->StopFiscalStatisticEvent(AKits));
    }
    QList<TOOValue> visibleSpreadsheets();
    void checkExportedDocument(const QString &ASheetName, const QList<QStringList> &ACells);
    void saveShot(const TOOValue &ADocument, const QString &AName);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init()
    {
        home.Begin();
        now = QDateTime(QDate(2025, 2, 14), QTime(9, 15, 0));
    }
    void cleanup() { home.End(); }

    void fiscalListThroughItsMenu();
    void statisticsViewThroughItsMenu();
    void noDisplayDisablesTheItems();
    void failingBridgeIsTold();
};

void TestMainFormOpenOffice::initTestCase()
{
    if (!RealSuiteInstalled())
        QSKIP("LibreOffice (soffice) or python3-uno is not installed: the real-suite test is skipped");
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed: the real-suite test is skipped");
    ReadVersionInfo();
    InitExceptionTracking();
    const QString display = FXvfb.Start();
    QVERIFY2(!display.isEmpty(), "Xvfb did not start");
    // The suite's windows go there and nowhere else.
    qputenv("DISPLAY", display.toLatin1());
    qunsetenv("WAYLAND_DISPLAY");
    QVERIFY(FProfile.isValid());
    FSettings = RealSuiteSettings(FProfile.path(), rswWindows);
    // A loaded machine answers slowly.
    FSettings.CallTimeoutMs = 60000;
    const TOfficeSuiteState state = OfficeSuiteState(FSettings);
    QVERIFY2(state.Ok(), qPrintable(state.Reason));
    SetOfficeBridgeSettings(FSettings);
    FReady = true;
    FAnchor = WarmUpRealSuite(FSettings);
    QVERIFY2(FAnchor, "the suite did not come up");
    // As the program does at its start.
    RegisterOpenOfficeExport();
}

void TestMainFormOpenOffice::cleanupTestCase()
{
    SetOOCalcFactory(nullptr);
    if (!FReady)
        return;
    if (FAnchor) {
        // Whatever an export left open goes first.
        for (const TOOValue &doc : visibleSpreadsheets())
            FAnchor->Bridge().Invoke(doc, "Close", {true});
        try {
            FAnchor->CloseDocument();
            // The suite with its windows keeps its start centre's frame
            // open, so closing the last document does not end it.
            if (FAnchor->Connect())
                FAnchor->Bridge().Invoke(FAnchor->Desktop(), "Terminate");
        } catch (const Exception &) {
            // The suite ends while it answers.
        }
    }
    FAnchor.reset();
    SetOfficeBridgeSettings(TOfficeBridgeSettings());
    // The suite makes parts of its profile read-only.
    QDirIterator it(FProfile.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // It may still be writing there while it ends.
    for (int i = 0; i < 50 && !QDir(FProfile.path()).removeRecursively(); ++i)
        QTest::qWait(100);
}

// The spreadsheets open in the suite whose window is shown (the anchor is
// hidden), seen through the test's own connection.
QList<TOOValue> TestMainFormOpenOffice::visibleSpreadsheets()
{
    IOfficeBridge &b = FAnchor->Bridge();
    QList<TOOValue> found;
    const TOOValue all = b.Invoke(b.Invoke(FAnchor->Desktop(), "GetComponents"), "CreateEnumeration");
    while (b.Invoke(all, "HasMoreElements").ToBool()) {
        const TOOValue doc = b.Invoke(all, "NextElement");
        if (!b.Invoke(doc, "SupportsService", {"com.sun.star.sheet.SpreadsheetDocument"}).ToBool())
            continue;
        const TOOValue frame = b.Invoke(b.Invoke(doc, "GetCurrentController"), "GetFrame");
        if (b.Invoke(b.Invoke(frame, "GetContainerWindow"), "IsVisible").ToBool())
            found << doc;
    }
    return found;
}

// The one visible document holds sheet ASheetName with ACells from A1, the
// first row bold, nothing beside or below; then it is closed.
void TestMainFormOpenOffice::checkExportedDocument(const QString &ASheetName, const QList<QStringList> &ACells)
{
    // The export's object and its bridge process are gone; its document
    // stays open, on the screen.
    const QList<TOOValue> shown = visibleSpreadsheets();
    QCOMPARE(shown.size(), 1);
    saveShot(shown[0], QTest::currentTestFunction() + QStringLiteral(".png"));
    TOOCalcSheets sheets(FAnchor->Bridge());
    sheets.SetDocument(shown[0]);
    TOOCalcSheet &sheet = sheets.GetSheet(0);
    QCOMPARE(sheet.Name(), ASheetName);
    const int width = int(ACells[0].size());
    const int height = int(ACells.size());
    // The whole block in one read: texts stay texts, numbers among them.
    QList<QStringList> read;
    const TOOValue block = sheet.GetCellRange(0, 0, width - 1, height - 1).AsArray();
    for (const TOOValue &row : block.ToArray()) {
        QStringList line;
        for (const TOOValue &cell : row.ToArray()) {
            QVERIFY2(cell.IsString(), qPrintable(cell.Describe()));
            line << cell.ToString();
        }
        read << line;
    }
    QCOMPARE(read, ACells);
    QCOMPARE(sheet.GetCell(width - 1, height - 1).DataType(), ACells.last().last().isEmpty() ? odtEmpty : odtText);
    QCOMPARE(sheet.GetCell(0, height).DataType(), odtEmpty);
    QCOMPARE(sheet.GetCell(width, 0).DataType(), odtEmpty);
    QCOMPARE(sheet.GetCellRange(0, 0, width - 1, 0).Font().Weight(), 150);
    QCOMPARE(sheet.GetCellRange(0, 1, width - 1, height - 1).Font().Weight(), 100);
    FAnchor->Bridge().Invoke(shown[0], "Close", {true});
    QCOMPARE(visibleSpreadsheets().size(), 0);
}

// On demand only (TLX_SCREENSHOT_DIR names a folder): the suite's screen,
// with the document's window given a size (no window manager does it here).
void TestMainFormOpenOffice::saveShot(const TOOValue &ADocument, const QString &AName)
{
    const QString dir = qEnvironmentVariable("TLX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    IOfficeBridge &b = FAnchor->Bridge();
    const TOOValue window =
        b.Invoke(b.Invoke(b.Invoke(ADocument, "GetCurrentController"), "GetFrame"), "GetContainerWindow");
    b.Invoke(window, "SetPosSize", {0, 0, 1280, 1000, 15});
    QTest::qWait(1500);
    QProcess::execute(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                                                 "1280x1024", "-i", qEnvironmentVariable("DISPLAY"), "-frames:v",
                                                 "1", dir + u'/' + AName});
}

void TestMainFormOpenOffice::fiscalListThroughItsMenu()
{
    auto form = makeForm();
    QVERIFY(form);
    playGame(*form, QString::fromUtf8("Захват флага"), 20, 1250, 8);
    playGame(*form, QStringLiteral("Bob's game #2"), 15, 61, 3);
    press(form->btnLeftPanel_FiscalStatistic);
    QCOMPARE(form->pgcGeneralCenterControl->currentWidget(), form->tbsFiscalStatistic);

    TMessages messages;
    chooseFromMenu(form->btnExportToExcelFiscal, form->pmenuExportToExelFiscal, form->miOpenOfficeFiscal);
    QCOMPARE(messages.Shown, QStringList());
    checkExportedDocument(
        FiscalExportSheetName(QDate::currentDate(), QLocale::system()),
        {
            {QString::fromUtf8("Дата"), QString::fromUtf8("Начало игры"), QString::fromUtf8("Конец игры"),
             QString::fromUtf8("Название сценария"), QString::fromUtf8("Время сценария (мин.)"),
             QString::fromUtf8("Фактическое время игры (мин.)"), QString::fromUtf8("Комплекты (шт.)"), "Sync"},
            {"14.02.2025", "09:15:00", "09:35:50", QString::fromUtf8("Захват флага"), "20", "00:20:50", "8", "-"},
            {"14.02.2025", "09:35:50", "09:36:51", "Bob's game #2", "15", "00:01:01", "3", "-"},
        });
}

void TestMainFormOpenOffice::statisticsViewThroughItsMenu()
{
    auto form = makeForm();
    QVERIFY(form);
    // Ten players with their names and numbers.
    form->Button1Click();
    form->RefreshCurrGameStatistik(false);
    press(form->btnLeftPanel_Statistic);
    const TStatisticExportTable table = form->CurrGameStatisticView()->ExportTable();
    QVERIFY(table.Captions.contains(QString::fromUtf8("Имя игрока")));
    QList<QStringList> cells{table.Captions};
    cells += table.Rows;
    QVERIFY(std::any_of(table.Rows.begin(), table.Rows.end(), [](const QStringList &ARow) {
        return ARow.contains("Player_7") && ARow.contains("4");
    }));

    TMessages messages;
    chooseFromMenu(form->btnCurrGameStatistic_Excel, form->pmenuExportToExcel, form->mitmOpenOffice);
    QCOMPARE(messages.Shown, QStringList());
    // The players' tab and today, made a valid sheet name.
    const QTabWidget *tabs = form->pgctrlCurrGameStatistic;
    checkExportedDocument(TXlsxSheetWriter::ValidSheetName(
                              tabs->tabText(tabs->indexOf(form->AdvCurrTabStatisticPlayers)) + u' '
                              + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)),
                          cells);
}

// A machine whose suite has nowhere to show a document: the items are
// disabled and say why, and an export that is asked for all the same
// opens nothing and tells the operator, the log the reason.
void TestMainFormOpenOffice::noDisplayDisablesTheItems()
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    auto form = makeForm();
    QVERIFY(form);
    playGame(*form, QStringLiteral("g"), 20, 120, 2);
    form->PmenuExportToExelFiscalPopup();
    form->PmenuExportToExcelPopup();
    const QString why = QString::fromUtf8("Нет экрана, на котором LibreOffice мог бы показать документ");
    for (QAction *item : {form->miOpenOfficeFiscal, form->mitmOpenOffice}) {
        QVERIFY(!item->isEnabled());
        QCOMPARE(item->toolTip(), why);
    }
    {
        TMessages messages;
        form->MiOpenOfficeFiscalClick();
        QTRY_COMPARE(messages.Shown, QStringList{why});
    }
    qputenv("DISPLAY", display);
    QCOMPARE(visibleSpreadsheets().size(), 0);
    GetLogFile()->Flush();
    QVERIFY(LogLines(GetLogFile()->FileName())
                .contains("ERROR: OpenOffice not found: neither DISPLAY nor WAYLAND_DISPLAY is set"));
    // With the display back the items are there again.
    form->PmenuExportToExelFiscalPopup();
    QVERIFY(form->miOpenOfficeFiscal->isEnabled());
    QCOMPARE(form->miOpenOfficeFiscal->toolTip(), QStringLiteral("OpenOffice"));
}

// A bridge process that ends at once (a Python that cannot import the
// suite's module): one message for the operator, the reason in the log.
void TestMainFormOpenOffice::failingBridgeIsTold()
{
    const QString script = home.Path() + QStringLiteral("/broken_bridge.py");
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("import sys\nsys.stderr.write(\"ModuleNotFoundError: No module named 'uno'\\n\")\nsys.exit(1)\n");
    f.close();
    TOfficeBridgeSettings broken = FSettings;
    broken.Script = script;
    SetOfficeBridgeSettings(broken);
    auto form = makeForm();
    QVERIFY(form);
    playGame(*form, QStringLiteral("g"), 20, 120, 2);
    press(form->btnLeftPanel_FiscalStatistic);
    {
        TMessages messages;
        chooseFromMenu(form->btnExportToExcelFiscal, form->pmenuExportToExelFiscal, form->miOpenOfficeFiscal);
        QTRY_COMPARE(messages.Shown,
                     QStringList{QString::fromUtf8("LibreOffice не запустился (подробности в журнале программы)")});
    }
    SetOfficeBridgeSettings(FSettings);
    GetLogFile()->Flush();
    QVERIFY(LogLines(GetLogFile()->FileName())
                .contains("ERROR: OpenOffice not connected: OpenOffice bridge ended: ModuleNotFoundError: No module "
                          "named 'uno'"));
    QCOMPARE(visibleSpreadsheets().size(), 0);
    QVERIFY(form->TLXFiscalStatisticListBox()->updatesEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

QTEST_MAIN(TestMainFormOpenOffice)
#include "test_main_form_open_office.moc"
