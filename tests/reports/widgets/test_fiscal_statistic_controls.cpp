/*
 * Runs the fiscal statistic list box on a database file under the test's program home. A list is
 * built on a log that takes its time from a settable clock, a game is played by starting an event,
 * moving that clock and stopping the event, and the result is read back as cell texts, after a
 * reload or from an exported workbook. Every test starts from the same clock time, so the expected
 * dates and times can be worked out by hand. Expected message dialogs need their answer armed
 * before the event loop can show them.
 */
#include "reports/db_data_svc.h"
#include "reports/widgets/fiscal_statistic_controls.h"

#include "ui/widgets/support_shell.h"
#include "xlsx_reader.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace tlx;
using tlx::testing::AnswerNextWindow;

namespace {

// The log, the direct database access in the sync test and the restored key file share this key,
// so they must stay the same.
const QByteArray kKey(32, '\x11');

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString &AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Shared between a test and the dialog answer, which fills it after the arming call has returned.
struct TShownMessage
{
    QString Caption;
    QString Text;
};

// Answers the next message dialog with OK and keeps what it said.
void answerMessage(std::shared_ptr<TShownMessage> AShown)
{
    // The callback holds its own reference to the record, so it stays valid however late the
    // dialog comes. The texts are read before the click, because OK ends the dialog.
    AnswerNextWindow(QStringLiteral("MessageDlgEx"), [AShown](QWidget *w) {
        AShown->Caption = w->windowTitle();
        AShown->Text = w->findChild<QLabel *>(QStringLiteral("Message"))->text();
        w->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    });
}

} // namespace

class TestFiscalStatisticListBox : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;
    // The log asks for this through a lambda on each reading, so changing it also moves the time
    // for lists that already exist.
    QDateTime now;

    QString db() const { return home.Path() + QStringLiteral("/data/Tulex/FiscalStatistic.mdb"); }
    QString keyFile() const { return home.Path() + QStringLiteral("/data/Tulex/FiscalStatistic.key"); }
    // The clock lambda captures this object, so the list must not outlive it. With a wrong key
    // file, creation already shows a message, and the answer has to be armed first.
    std::unique_ptr<TTLXFiscalStatisticListBox> makeList()
    {
        auto log = std::make_unique<TFiscalStatisticLog>(db(), [this] { return now; }, [] { return kKey; });
        return std::unique_ptr<TTLXFiscalStatisticListBox>(
            TCustomControlTable::Create<TTLXFiscalStatisticListBox>(nullptr, std::move(log)));
    }
    // Leaves the clock at the end of the game, so a second game starts where the first one
    // stopped. The 15 is the scenario time that comes back in the fifth column.
    bool playGame(TTLXFiscalStatisticListBox &AList, const QString &AName, int ASeconds, int AKits = 4)
    {
        AList.StartFiscalStatisticEvent(AName, 15);
        now = now.addSecs(ASeconds);
        return AList.StopFiscalStatisticEvent(AKits);
    }
    // Reads cells by column index, in the order that captionsAndTheirRoom pins down.
    QStringList rowTexts(TTLXFiscalStatisticListBox &AList, int ARow)
    {
        QStringList out;
        for (int c = 0; c < AList.TreeList()->Header()->ColumnCount(); ++c)
            out << AList.CellText(ARow, c);
        return out;
    }
    // Replaces the key file with another key of the same length and leaves the database untouched,
    // so later access fails on the key alone.
    void spoilKey()
    {
        QFile key(keyFile());
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(QByteArray(32, '\x22'));
    }

private slots:
    void init()
    {
        home.Begin();
        // The extra 250 ms must not show: 10:00:00.250 plus 61 s is displayed as 10:01:01.
        now = QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0, 250));
    }
    void cleanup() { home.End(); }

    // An empty expected list means that no row may appear. The cases lie on both sides of one
    // minute: 59 s leaves no row, 61 s does. The apostrophe in the name has to survive the trip
    // through SQL.
    void gameRowsAsShown_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("59 s") << 59 << QStringList();
        QTest::newRow("61 s") << 61
                              << QStringList{"05.03.2024", "10:00:00", "10:01:01", "Bob's game", "15", "00:01:01", "4",
                                             "-"};
        QTest::newRow("1 h 0 min 30 s")
            << 3630 << QStringList{"05.03.2024", "10:00:00", "11:00:30", "Bob's game", "15", "01:00:30", "4", "-"};
    }
    void gameRowsAsShown()
    {
        QFETCH(int, seconds);
        QFETCH(QStringList, expected);
        auto list = makeList();
        // Stopping succeeds for the 59 s game too: a game too short to be listed is not an error.
        QVERIFY(playGame(*list, QStringLiteral("Bob's game"), seconds));
        QCOMPARE(list->Rows().size(), expected.isEmpty() ? 0 : 1);
        if (expected.isEmpty())
            return;
        QCOMPARE(rowTexts(*list, 0), expected);
        // The row of the game just ended must be both selected and focused.
        PVirtualNode node = list->TreeList()->GetFirst();
        QVERIFY(list->TreeList()->Selected(node));
        QCOMPARE(list->TreeList()->FocusedNode(), node);
        // A reload shows the same row from the database.
        QVERIFY(list->ReloadFiscalStatistic());
        QCOMPARE(rowTexts(*list, 0), expected);
    }

    void captionsAndTheirRoom()
    {
        auto list = makeList();
        QVERIFY(list->ReloadFiscalStatistic());
        TTLXHeader *header = list->TreeList()->Header();
        QStringList captions;
        const QFontMetrics fm(header->font());
        for (int c = 0; c < header->ColumnCount(); ++c) {
            captions << header->Column(c)->Text();
            // Measured in the header's own font, each caption needs its text width plus 20 pixels.
            QVERIFY(header->Column(c)->Width() >= fm.horizontalAdvance(header->Column(c)->Text()) + 20);
        }
        QCOMPARE(captions, (QStringList{"Дата", "Начало игры", "Конец игры", "Название сценария",
                                        "Время сценария (мин.)", "Фактическое время игры (мин.)", "Комплекты (шт.)",
                                        "Sync"}));
    }

    void syncMarkShownAfterReload()
    {
        auto list = makeList();
        QVERIFY(playGame(*list, QStringLiteral("a"), 90));
        // Changes the table behind the list's back. The row keeps its "-" until a reload reads the
        // database again.
        TDataService({db(), kKey, false}).ExecuteInt(QStringLiteral("UPDATE FiscalStatistic SET SyncServer = 1"));
        QCOMPARE(list->CellText(0, list->ColSyncServer()->Index()), QStringLiteral("-"));
        QVERIFY(list->ReloadFiscalStatistic());
        QCOMPARE(list->CellText(0, list->ColSyncServer()->Index()), QStringLiteral("+"));
    }

    void wrongKeyIsShownAndTheListStaysEmpty()
    {
        {
            // The inner scope destroys the list and its log before the key file is replaced.
            auto list = makeList();
            QVERIFY(playGame(*list, QStringLiteral("kept"), 90));
        }
        spoilKey();
        // Taken before the first access with the wrong key; the comparison at the end shows that
        // no failed attempt changed the database.
        const QByteArray before = fileBytes(db());

        auto shown = std::make_shared<TShownMessage>();
        answerMessage(shown);
        auto list = makeList();
        QCOMPARE(shown->Caption, QStringLiteral("Initialization fiscal statistic database"));
        QCOMPARE(shown->Text, QStringLiteral("file is encrypted or is not a database"));

        // A fresh record for each dialog, so the text of an earlier message cannot satisfy a later
        // check.
        shown = std::make_shared<TShownMessage>();
        answerMessage(shown);
        QVERIFY(!list->ReloadFiscalStatistic());
        QCOMPARE(shown->Caption, QStringLiteral("Fiscal statistic database"));
        QCOMPARE(shown->Text, QStringLiteral("file is encrypted or is not a database"));
        QCOMPARE(list->Rows().size(), 0);

        // The end of a game goes on; its message comes after it.
        shown = std::make_shared<TShownMessage>();
        // Stopping returns false without waiting for a dialog. The answer can therefore be armed
        // afterwards, and QTRY_COMPARE runs the event loop in which the message appears.
        QVERIFY(!playGame(*list, QStringLiteral("lost"), 90));
        answerMessage(shown);
        QTRY_COMPARE(shown->Text, QStringLiteral("file is encrypted or is not a database"));
        QCOMPARE(list->Rows().size(), 0);
        QCOMPARE(fileBytes(db()), before);

        // Buffered log lines must be on disk before the file is read.
        GetLogFile()->Flush();
        QVERIFY(tlx::testing::LogLines(GetLogFile()->FileName())
                    .contains(QStringLiteral("ERROR: Fiscal statistic: record of a game failed: file is encrypted or "
                                             "is not a database")));
    }

    void clearEmptiesTheListOnlyWhenTheRecordsAreGone()
    {
        auto list = makeList();
        QVERIFY(playGame(*list, QStringLiteral("a"), 90));
        QVERIFY(playGame(*list, QStringLiteral("b"), 90));
        spoilKey();
        auto shown = std::make_shared<TShownMessage>();
        answerMessage(shown);
        // The rows may go only after the records have been deleted, so a refused delete leaves
        // both in view.
        QVERIFY(!list->ClearFiscalEvents());
        QCOMPARE(shown->Text, QStringLiteral("file is encrypted or is not a database"));
        QCOMPARE(list->Rows().size(), 2);

        QFile key(keyFile());
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(kKey);
        // Closing writes the buffered key out before the next database access. The same list then
        // works again without being rebuilt.
        key.close();
        QVERIFY(list->ClearFiscalEvents());
        QCOMPARE(list->Rows().size(), 0);
        // The reload shows that the records are gone from the database and not just from the view.
        QVERIFY(list->ReloadFiscalStatistic());
        QCOMPARE(list->Rows().size(), 0);
    }

    void sheetName_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // The short US date is 12/19/24, but a sheet name may not contain a slash, so dashes take
        // its place; the German dots are allowed and stay.
        QTest::newRow("en_US") << "en_US" << "FiscalStatistic_12-19-24";
        QTest::newRow("de_DE") << "de_DE" << "FiscalStatistic_19.12.24";
    }
    void sheetName()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(FiscalExportSheetName(QDate(2024, 12, 19), QLocale(locale)), expected);
    }

    void excelFileReadBack()
    {
        auto list = makeList();
        QVERIFY(playGame(*list, QStringLiteral("Bob's game"), 61, 3));
        QVERIFY(playGame(*list, QStringLiteral("Second"), 3630, 12));
        TTLXHeader *header = list->TreeList()->Header();
        // Every column gets a different width, so a width written to the wrong sheet column shows
        // up.
        for (int c = 0; c < header->ColumnCount(); ++c)
            header->Column(c)->SetWidth(60 + 6 * c);
        // Hides column 4, so the sheet has seven columns and list column 5 lands in sheet column
        // 4.
        list->ColScenariyTime()->SetVisible(false);
        const QString file = home.Path() + QStringLiteral("/fiscal");
        QString suggested;
        // Stands in for the file dialog and returns a name without an extension; the export adds
        // .xlsx itself.
        list->OnChooseExportFile = [&](const QString &ASuggested) {
            suggested = ASuggested;
            return file;
        };
        QUrl opened;
        list->OnOpenExportedFile = [&](const QUrl &AUrl) {
            opened = AUrl;
            return true;
        };
        QVERIFY(list->ExportToExcel(QStringLiteral("FiscalStatistic_12/19/24")));
        QCOMPARE(suggested, QStringLiteral("FiscalStatistic_12-19-24.xlsx"));
        QCOMPARE(opened, QUrl::fromLocalFile(file + QStringLiteral(".xlsx")));

        const tlx::testing::TXlsxSheet s = tlx::testing::ReadXlsxSheet(file + QStringLiteral(".xlsx"));
        QVERIFY(s.Ok);
        QCOMPARE(s.Name, QStringLiteral("FiscalStatistic_12-19-24"));
        QCOMPARE(s.Row(0), (QStringList{"Дата", "Начало игры", "Конец игры", "Название сценария",
                                        "Фактическое время игры (мин.)", "Комплекты (шт.)", "Sync"}));
        QCOMPARE(s.Row(1), (QStringList{"05.03.2024", "10:00:00", "10:01:01", "Bob's game", "00:01:01", "3", "-"}));
        // The second game starts at 10:01:01, where the first ended, and 3630 s later it is
        // 11:01:31.
        QCOMPARE(s.Row(2), (QStringList{"05.03.2024", "10:01:01", "11:01:31", "Second", "01:00:30", "12", "-"}));
        QCOMPARE(s.RowCount(), 3);
        QVERIFY(s.BoldRows.contains(0));
        QVERIFY(!s.BoldCells.contains({1, 0}));
        // Pixels / 6, packed past the hidden column (plus the writer's own room).
        QCOMPARE(s.ColumnWidths.value(0), 10.7109375); // 60 / 6
        QCOMPARE(s.ColumnWidths.value(3), 13.7109375); // 78 / 6
        QCOMPARE(s.ColumnWidths.value(4), 15.7109375); // 90 / 6, column 5 of the list
    }
};

// Widgets need the full QApplication that this macro creates.
QTEST_MAIN(TestFiscalStatisticListBox)
#include "test_fiscal_statistic_controls.moc"
