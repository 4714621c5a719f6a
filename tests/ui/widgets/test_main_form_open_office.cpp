// The main window's fiscal page exports its list into a real headless
// LibreOffice of this test's own (profile and pipe of its own), through the
// program's own registration, document object and bridge process; the test
// reads the cells back through the bridge. Skipped when soffice or
// python3-uno is not installed.

#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "reports/db_data_svc.h"
#include "reports/open_office.h"
#include "reports/real_suite.h"
#include "reports/widgets/fiscal_statistic_controls.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"

#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

const QByteArray kKey(32, '\x44');

// Debian's headless suite (no window system) aborts on a visible document,
// and a visible one is what the export asks for: every call goes on to the
// real bridge, only the "Hidden" open property is turned to true on its way
// (what the export asked for is kept). It also keeps the document the export
// opened, so the test can read it after the export let its object go; one
// real client serves every document object, so that handle stays valid.
class THiddenDocumentBridge : public IOfficeBridge
{
public:
    explicit THiddenDocumentBridge(IOfficeBridgePtr AInner) : FInner(std::move(AInner)) {}

    QString AskedHidden;
    TOOValue Document;

    TOOValue CreateObject(const QString &AClassName) override { return FInner->CreateObject(AClassName); }
    TOOValue Invoke(const TOOValue &AObject, const QString &AName, const TOOValue::TArray &AArgs) override
    {
        const TOOValue r = FInner->Invoke(AObject, AName, AArgs);
        if (AName.compare(QLatin1String("LoadComponentFromURL"), Qt::CaseInsensitive) == 0)
            Document = r;
        return r;
    }
    TOOValue Get(const TOOValue &AObject, const QString &AName) override { return FInner->Get(AObject, AName); }
    void Set(const TOOValue &AObject, const QString &AName, const TOOValue &AValue) override
    {
        if (AName == QLatin1String("Name") && AValue.IsString() && AValue.ToString() == QLatin1String("Hidden"))
            FHiddenProperty = AObject.HandleId();
        if (AName == QLatin1String("Value") && AObject.HandleId() == FHiddenProperty) {
            AskedHidden = AValue.Describe();
            FInner->Set(AObject, AName, TOOValue(true));
            return;
        }
        FInner->Set(AObject, AName, AValue);
    }
    TOOValue NewStruct(const TOOValue &AServiceManager, const QString &ATypeName) override
    {
        return FInner->NewStruct(AServiceManager, ATypeName);
    }
    TOOValue TypedValue(const QString &ATypeName, const TOOValue &AValue) override
    {
        return FInner->TypedValue(ATypeName, AValue);
    }
    bool SameObject(const TOOValue &A, const TOOValue &B) override { return FInner->SameObject(A, B); }
    // The inner client's handles tell the inner client themselves.
    void Release(qint64 AId, int AGeneration) override { FInner->Release(AId, AGeneration); }

private:
    IOfficeBridgePtr FInner;
    qint64 FHiddenProperty = -1;
};

} // namespace

class TestMainFormOpenOffice : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;
    QDateTime now;
    QTemporaryDir FProfile;
    TOfficeBridgeSettings FSettings;
    bool FReady = false;
    std::shared_ptr<THiddenDocumentBridge> FBridge;
    std::unique_ptr<TOOCalc> FAnchor;

    std::unique_ptr<TMainForm> makeForm()
    {
        auto form = std::make_unique<TMainForm>();
        form->SetFiscalStatisticLog(std::make_unique<TFiscalStatisticLog>(
            home.Path() + QStringLiteral("/share/Tulex/FiscalStatistic.mdb"), [this] { return now; },
            [] { return kKey; }));
        if (!form->Initialize())
            return nullptr;
        return form;
    }
    void playGame(TMainForm &AForm, const QString &AName, int AMinutes, int ASeconds, int AKits)
    {
        AForm.TLXFiscalStatisticListBox()->StartFiscalStatisticEvent(AName, AMinutes);
        now = now.addSecs(ASeconds);
        QVERIFY(AForm.TLXFiscalStatisticListBox()->StopFiscalStatisticEvent(AKits));
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init()
    {
        home.Begin();
        now = QDateTime(QDate(2025, 2, 14), QTime(9, 15, 0));
    }
    void cleanup() { home.End(); }

    void fiscalListIntoCalc();
};

void TestMainFormOpenOffice::initTestCase()
{
    if (!RealSuiteInstalled())
        QSKIP("LibreOffice (soffice) or python3-uno is not installed: the real-suite test is skipped");
    ReadVersionInfo();
    InitExceptionTracking();
    QVERIFY(FProfile.isValid());
    FSettings = RealSuiteSettings(FProfile.path());
    // A loaded machine answers slowly.
    FSettings.CallTimeoutMs = 60000;
    SetOfficeBridgeSettings(FSettings);
    FReady = true;
    FAnchor = WarmUpRealSuite(FSettings);
    QVERIFY2(FAnchor, "the suite did not come up");
    FBridge = std::make_shared<THiddenDocumentBridge>(NewOfficeBridgeClient(FSettings));
    SetOfficeBridgeFactory([bridge = FBridge] { return bridge; });
    // As the program does at its start.
    RegisterOpenOfficeExport();
}

void TestMainFormOpenOffice::cleanupTestCase()
{
    SetOOCalcFactory(nullptr);
    SetOfficeBridgeFactory(nullptr);
    if (!FReady)
        return;
    if (FBridge && FBridge->Document.IsObject()) {
        try {
            FBridge->Invoke(FBridge->Document, "Close", {true});
        } catch (const Exception &e) {
            qWarning("the export's document did not close: %s", qPrintable(e.Message()));
        }
    }
    FBridge.reset();
    if (FAnchor) {
        try {
            FAnchor->CloseDocument();
        } catch (const Exception &) {
            // The suite ends while it answers.
        }
        QVERIFY(!FAnchor->Connect());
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

void TestMainFormOpenOffice::fiscalListIntoCalc()
{
    QVERIFY(IsOpenOfficeInstalled());
    auto form = makeForm();
    QVERIFY(form);
    playGame(*form, QString::fromUtf8("Захват флага"), 20, 1250, 8);
    playGame(*form, QStringLiteral("Bob's game #2"), 15, 61, 3);

    // Whatever message the export shows is kept and answered.
    QStringList shown;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String("MessageDlgEx")) {
                shown << w->findChild<QLabel *>(QStringLiteral("Message"))->text();
                w->findChild<QPushButton *>(QStringLiteral("OK"))->click();
            }
    });
    answer.start(50);
    form->PmenuExportToExelFiscalPopup();
    QVERIFY(form->miOpenOfficeFiscal->isEnabled());
    form->miOpenOfficeFiscal->trigger();
    answer.stop();
    QCOMPARE(shown, QStringList());
    QCOMPARE(FBridge->AskedHidden, QStringLiteral("false"));
    QVERIFY(FBridge->Document.IsObject());

    // The export's object is gone; its document is still open in the suite.
    TOOCalcSheets sheets(*FBridge);
    sheets.SetDocument(FBridge->Document);
    TOOCalcSheet &sheet = sheets.GetSheet(0);
    QCOMPARE(sheet.Name(), FiscalExportSheetName(QDate::currentDate(), QLocale::system()));
    const QList<QStringList> expected{
        {QString::fromUtf8("Дата"), QString::fromUtf8("Начало игры"), QString::fromUtf8("Конец игры"),
         QString::fromUtf8("Название сценария"), QString::fromUtf8("Время сценария (мин.)"),
         QString::fromUtf8("Фактическое время игры (мин.)"), QString::fromUtf8("Комплекты (шт.)"), "Sync"},
        {"14.02.2025", "09:15:00", "09:35:50", QString::fromUtf8("Захват флага"), "20", "00:20:50", "8", "-"},
        {"14.02.2025", "09:35:50", "09:36:51", "Bob's game #2", "15", "00:01:01", "3", "-"},
    };
    for (int r = 0; r < expected.size(); ++r)
        for (int c = 0; c < expected[r].size(); ++c)
            QCOMPARE(sheet.GetCell(c, r).AsText(), expected[r][c]);
    // Texts stay texts, and nothing is written past the list.
    QCOMPARE(sheet.GetCell(4, 1).DataType(), odtText);
    QCOMPARE(sheet.GetCell(0, 3).DataType(), odtEmpty);
    QCOMPARE(sheet.GetCell(8, 0).DataType(), odtEmpty);
}

QTEST_MAIN(TestMainFormOpenOffice)
#include "test_main_form_open_office.moc"
