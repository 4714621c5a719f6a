// Qt's own texts follow the interface language, and go back with it.

#include "foundation/platform_language.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

using namespace tlx;

namespace {

// The text of QDialogButtonBox's and the platform dialogs' Cancel button.
QString platformCancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

} // namespace

// Each test sets a language with SetPlatformLanguage and reads one Qt text back through
// platformCancel, so a language file that exists but was not put to use shows up as a wrong word.
class TestPlatformLanguage : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, so a language set by one row, such as 5,
    // does not reach the next; aChangeReplacesTheTexts counts on this for its first check.
    void cleanup() { SetPlatformLanguage(2); }

    void theLanguagesFilesAreInstalled_data()
    {
        QTest::addColumn<int>("langId");
        for (int id = 1; id <= 6; ++id)
            QTest::addRow("%d", id) << id;
    }
    void theLanguagesFilesAreInstalled()
    {
        QFETCH(int, langId);
        // The path is also the failure message, so a missing file is named at once.
        QVERIFY2(QFile::exists(PlatformTranslationFile(langId)), qPrintable(PlatformTranslationFile(langId)));
    }

    void standardButtonsSpeakTheLanguage_data()
    {
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Russian") << 1 << QStringLiteral("Отмена");
        QTest::newRow("English") << 2 << QStringLiteral("Cancel");
        QTest::newRow("Spanish") << 3 << QStringLiteral("Cancelar");
        QTest::newRow("French") << 4 << QStringLiteral("Annuler");
        QTest::newRow("German") << 5 << QStringLiteral("Abbrechen");
        QTest::newRow("Italian") << 6 << QStringLiteral("Annulla");
        // Id 0 is none of the six languages and must give the same text as id 1.
        QTest::newRow("unknown: Russian") << 0 << QStringLiteral("Отмена");
    }
    void standardButtonsSpeakTheLanguage()
    {
        QFETCH(int, langId);
        QFETCH(QString, cancel);
        SetPlatformLanguage(langId);
        QCOMPARE(platformCancel(), cancel);
    }

    // Each change replaces the texts before it.
    void aChangeReplacesTheTexts()
    {
        QCOMPARE(platformCancel(), QStringLiteral("Cancel"));
        SetPlatformLanguage(1);
        QCOMPARE(platformCancel(), QStringLiteral("Отмена"));
        SetPlatformLanguage(5);
        QCOMPARE(platformCancel(), QStringLiteral("Abbrechen"));
        // "Cancel" is also the source text, which translate() returns when no translation is
        // found, so this step shows that no German text stays behind.
        SetPlatformLanguage(2);
        QCOMPARE(platformCancel(), QStringLiteral("Cancel"));
        SetPlatformLanguage(1);
        QCOMPARE(platformCancel(), QStringLiteral("Отмена"));
    }
};

QTEST_GUILESS_MAIN(TestPlatformLanguage)
#include "test_platform_language.moc"
