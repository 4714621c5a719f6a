/*
 * Checks how interface texts are found: a field table with Russian defaults, INI files in a
 * Languages folder under the exe directory, and lookups by key for hints, sounds and player names.
 * Most tests point SetExeDir at a temporary folder, write a small language file if one is needed,
 * and then create the language object, in that order, because the object takes its texts from that
 * folder. The last tests read the shipped files instead. The language manager is shared by the
 * whole process, so it is freed around each test.
 */
#include "foundation/translate_language.h"
#include "foundation/utils.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;

namespace {

// Writes the bytes as given, replacing an earlier file of that name. The QFile closes on return,
// so the content is on disk before the caller creates a language object.
void WriteLanguageFile(const QString &home, const char *fileName, const QByteArray &bytes)
{
    QDir(home).mkpath(QStringLiteral("Languages"));
    QFile f(home + QStringLiteral("/Languages/") + QLatin1String(fileName));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::unique_ptr<TCustomLang> MakeLang(int id)
{
    switch (id) {
    case 2: return std::make_unique<TENGLang>();
    case 3: return std::make_unique<TESPLang>();
    case 4: return std::make_unique<TFRNLang>();
    case 5: return std::make_unique<TDEULang>();
    case 6: return std::make_unique<TITLLang>();
    // Id 1 and ids without a class of their own give Russian, the same fallback that
    // activeLanguage expects of the manager.
    default: return std::make_unique<TRUSLang>();
    }
}

// TLX_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time.
QString ShippedFile(const char *name)
{
    return QStringLiteral(TLX_SOURCE_DIR "/resources/Languages/") + QLatin1String(name);
}

} // namespace

class TestTranslateLanguage : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init and cleanup around each data row too, so no row meets a manager made for
    // another row's folder or left on another language.
    void init() { FreeManagerLanguage(); }
    void cleanup() { FreeManagerLanguage(); }

    void tableHoldsEveryTextOnce()
    {
        const auto table = TCustomLang::TextTable();
        QCOMPARE(table.size(), size_t(698));
        QSet<QString> sections, fields;
        QSet<const void *> members;
        for (const auto &e : table) {
            sections.insert(QLatin1String(e.Section));
            fields.insert(QLatin1String(e.FieldName));
        }
        // As many distinct field names as table entries, so no field is listed twice.
        QCOMPARE(sections.size(), 42);
        QCOMPARE(fields.size(), 698);
        // The three keys of "Statistic" that fill two fields each.
        int shared = 0;
        // Comparing addresses takes each pair once and never an entry with itself. A key that
        // fills two fields adds 1, so three such keys give 3; a key filling three fields would add
        // 3 on its own.
        for (const auto &a : table)
            for (const auto &b : table)
                if (&a < &b && qstrcmp(a.Section, b.Section) == 0 && qstrcmp(a.Key, b.Key) == 0)
                    ++shared;
        QCOMPARE(shared, 3);
    }

    // The expected player word differs by language although the other texts fall back to Russian:
    // it is built into the language class and needs no file.
    void noLanguageFolderGivesRussianEverywhere_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("player5");
        QTest::newRow("rus") << 1 << QStringLiteral("Игрок 5");
        QTest::newRow("eng") << 2 << QStringLiteral("Player 5");
        QTest::newRow("esp") << 3 << QStringLiteral("Nombre 5");
        QTest::newRow("frn") << 4 << QStringLiteral("Joueur 5");
        QTest::newRow("deu") << 5 << QStringLiteral("Spieler 5");
        QTest::newRow("itl") << 6 << QStringLiteral("Giocatore 5");
    }
    void noLanguageFolderGivesRussianEverywhere()
    {
        QFETCH(int, id);
        QFETCH(QString, player5);
        QTemporaryDir home;
        // The folder is empty, without even a Languages directory.
        SetExeDir(home.path());
        TManagerLanguage *manager = GetManagerLanguage();
        manager->SetActiveLang(id);
        const TCustomLang *lang = manager->ActiveLang();
        QCOMPARE(lang->LangID(), id);
        for (const auto &e : TCustomLang::TextTable())
            QCOMPARE(lang->*e.Field, QString::fromUtf8(e.RussianDefault));
        QCOMPARE(lang->Message_ButtonYes, QStringLiteral("Да"));
        // The default keeps its trailing space, while the same text read from a file loses it, as
        // fileValuesAreTrimmedAndEmptyIsKept shows.
        QCOMPARE(lang->KTKelmoSetting_KTKelmo_disconnect, QStringLiteral("Отключилась КТs "));
        QCOMPARE(lang->GetDefaultPlayerNames(5), player5);
        // Drops the final digit and appends the new number: "Player 5" becomes "Player 127". 127
        // is the highest id that still gets a number.
        QCOMPARE(lang->GetDefaultPlayerNames(127), player5.chopped(1) + QStringLiteral("127"));
        // A sound without a translation comes back as its own key, while a missing hint comes back
        // empty.
        QCOMPARE(lang->GetSoundNameTranslate(QStringLiteral("Fon1")), QStringLiteral("Fon1"));
        QCOMPARE(lang->GetHints(QStringLiteral("TfrmMain"), QStringLiteral("btnStart")), QString());
    }

    void everySectionAndKeyReachesItsField()
    {
        QTemporaryDir home;
        SetExeDir(home.path());
        // The UTF-8 byte order mark, with which the shipped files begin as well. The section
        // header after it must still be recognised.
        QByteArray file("\xEF\xBB\xBF");
        QString lastSection;
        for (const auto &e : TCustomLang::TextTable()) {
            const QString section = QLatin1String(e.Section);
            // Table entries of one section share a header; a new one is written when the section
            // differs from that of the entry before.
            if (section != lastSection) {
                file += "[" + section.toUtf8() + "]\r\n";
                lastSection = section;
            }
            // The value spells out its own section and key, so a field filled from the wrong place
            // shows where its text came from. A key that serves two fields is written twice with
            // the same value, which changes nothing.
            file += QByteArray(e.Key) + "=" + e.Section + "/" + e.Key + "\r\n";
        }
        WriteLanguageFile(home.path(), "lg_eng.ini", file);
        TENGLang lang;
        for (const auto &e : TCustomLang::TextTable())
            QCOMPARE(lang.*e.Field, QString::fromLatin1(e.Section) + u'/' + QString::fromLatin1(e.Key));
        // Spot checks of spellings that differ from the rule.
        QCOMPARE(lang.Config_ColScore, QStringLiteral("Config/T1strefkt"));
        QCOMPARE(lang.Massege_PleaseWait, QStringLiteral("Message/PleaseWait"));
        QCOMPARE(lang.QVFrame_RegimMode_Zahvachena_command, QStringLiteral("QVFrame_RegimMode/Zahvachena command"));
        // As each value names its source, equal texts mean that both fields read the same key of
        // the same section.
        QCOMPARE(lang.MainForm_Statistic_TextColumnEffect, lang.Config_ColEffect);
    }

    void fileValuesAreTrimmedAndEmptyIsKept()
    {
        QTemporaryDir home;
        SetExeDir(home.path());
        // Three cases in one file without a byte order mark: a value with spaces on both sides, a
        // key with nothing after the equals sign, and ButtonYes, which is absent. They give the
        // trimmed text, an empty text and the Russian default.
        WriteLanguageFile(home.path(), "lg_rus.ini",
                          "[KTKelmoSetting]\r\nKTKelmo_disconnect = Отключилась КТs \r\n"
                          "[Message]\r\nButtonOk=\r\n");
        TRUSLang lang;
        QCOMPARE(lang.KTKelmoSetting_KTKelmo_disconnect, QStringLiteral("Отключилась КТs"));
        QCOMPARE(lang.Message_ButtonOk, QString());
        QCOMPARE(lang.Message_ButtonYes, QStringLiteral("Да"));
    }

    void defaultPlayerNames_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("expected");
        // An empty name does not count as a name here, unlike the empty ButtonOk text, which is
        // kept as it is.
        QTest::newRow("empty value keeps the built name") << 5 << QStringLiteral("Spieler 5");
        QTest::newRow("value replaces") << 6 << QStringLiteral("Sechs mit einem langen Namen");
        QTest::newRow("absent key") << 7 << QStringLiteral("Spieler 7");
        // Numbers belong to ids 1 to 127. The rows at 128, 0 and -3 lie outside and get the word
        // alone.
        QTest::newRow("128 is the plain word") << 128 << QStringLiteral("Spieler");
        QTest::newRow("0 is the plain word") << 0 << QStringLiteral("Spieler");
        QTest::newRow("negative is the plain word") << -3 << QStringLiteral("Spieler");
    }
    void defaultPlayerNames()
    {
        QFETCH(int, id);
        QFETCH(QString, expected);
        QTemporaryDir home;
        SetExeDir(home.path());
        WriteLanguageFile(home.path(), "lg_deu.ini",
                          "[Player_Names_Default]\r\nID5=\r\nID6=Sechs mit einem langen Namen\r\nID200=x\r\n");
        TDEULang lang;
        QCOMPARE(lang.GetDefaultPlayerNames(id), expected);
    }

    void lookUpsByKey()
    {
        QTemporaryDir home;
        SetExeDir(home.path());
        // The French file is lg_fr.ini, although the language code is FRN. Hint sections are named
        // "Hint." plus the form name.
        WriteLanguageFile(home.path(), "lg_fr.ini",
                          "[Hint.TfrmMain]\r\nbtnStart=Démarrer la partie\r\n"
                          "[hint.TfrmLogin]\r\nedtPassword=x\r\n"
                          "[SoundNames]\r\nFon1=Musique 1\r\n"
                          "[SoundCategory]\r\nFonSound=Musique\r\n"
                          "[TagerSoundName]\r\nneed_ammo=Munitions\r\n");
        TFRNLang lang;
        // The key is written btnStart in the file, so key lookup ignores case.
        QCOMPARE(lang.GetHints(QStringLiteral("TfrmMain"), QStringLiteral("btnstart")), QStringLiteral("Démarrer la partie"));
        // Empty because the file spells the section with a small h: section names, unlike keys,
        // must match in case.
        QCOMPARE(lang.GetHints(QStringLiteral("TfrmLogin"), QStringLiteral("edtPassword")), QString());
        QCOMPARE(lang.GetHints(QStringLiteral("TfrmUnknown"), QStringLiteral("x")), QString());
        QCOMPARE(lang.GetSoundNameTranslate(QStringLiteral("Fon1")), QStringLiteral("Musique 1"));
        QCOMPARE(lang.GetSoundNameTranslate(QStringLiteral("Fon2")), QStringLiteral("Fon2"));
        QCOMPARE(lang.GetSoundCategoryTranslate(QStringLiteral("FonSound")), QStringLiteral("Musique"));
        QCOMPARE(lang.GetSoundCategoryTranslate(QStringLiteral("StateGame")), QStringLiteral("StateGame"));
        QCOMPARE(lang.GetTagerSound(QStringLiteral("need_ammo")), QStringLiteral("Munitions"));
        QCOMPARE(lang.GetTagerSound(QStringLiteral("feedback")), QStringLiteral("feedback"));
    }

    void activeLanguage_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("answered");
        // Ids just outside 1 to 6 are accepted and answered with Russian, so ActiveLang gives a
        // usable language in these rows as well.
        QTest::newRow("0 is Russian") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("4") << 4 << 4;
        QTest::newRow("5") << 5 << 5;
        QTest::newRow("6") << 6 << 6;
        QTest::newRow("7 is Russian") << 7 << 1;
    }
    void activeLanguage()
    {
        QFETCH(int, set);
        QFETCH(int, answered);
        QTemporaryDir home;
        SetExeDir(home.path());
        TManagerLanguage *manager = GetManagerLanguage();
        // Russian is active before any language has been set.
        QCOMPARE(manager->ActiveLang()->LangID(), 1);
        manager->SetActiveLang(set);
        QCOMPARE(manager->ActiveLang()->LangID(), answered);
        // Repeated calls return the same object, so a language set in one place is seen
        // everywhere.
        QCOMPARE(GetManagerLanguage(), manager);
    }

    void shippedFilesHoldEveryKey_data()
    {
        QTest::addColumn<int>("id");
        // The file name serves as row name, so a failure tells which file it concerns.
        for (int id = MinLanguageId; id <= MaxLanguageId; ++id)
            QTest::newRow(LanguageFileNames[id]) << id;
    }
    void shippedFilesHoldEveryKey()
    {
        QFETCH(int, id);
        const QString path = ShippedFile(LanguageFileNames[id]);
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.read(3) == QByteArray("\xEF\xBB\xBF"));

        TMemIniFileLoad ini(path);
        for (const auto &e : TCustomLang::TextTable()) {
            const QString s = QLatin1String(e.Section), k = QLatin1String(e.Key);
            // Tested apart from the text, since ReadString gives an empty string for a missing key
            // and a blank value alike. The message names the section and key.
            QVERIFY2(ini.ValueExists(s, k), qPrintable(s + u'/' + k));
            QVERIFY2(!ini.ReadString(s, k, QString()).isEmpty(), qPrintable(s + u'/' + k));
        }
        // One entry for each id that GetDefaultPlayerNames numbers, 1 to 127. The values may be
        // blank.
        QCOMPARE(ini.ReadSection(QStringLiteral("Player_Names_Default")).size(), 127);
        QCOMPARE(ini.ReadSection(QStringLiteral("SoundNames")).size(), 60);
        QCOMPARE(ini.ReadSection(QStringLiteral("SoundCategory")).size(), 7);
        QCOMPARE(ini.ReadSection(QStringLiteral("TagerSoundName")).size(), 27);

        // Every file lists the same by-key entries as the Russian one.
        TMemIniFileLoad rus(ShippedFile(LanguageFileNames[1]));
        // These lists hold keys, not values, so they must agree across languages although the
        // translations differ.
        for (const char *section : {"SoundNames", "SoundCategory", "TagerSoundName"})
            QCOMPARE(ini.ReadSection(QLatin1String(section)), rus.ReadSection(QLatin1String(section)));
    }

    void shippedFilesAreTranslated_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("music");
        QTest::newRow("rus") << 1 << QStringLiteral("Да") << QStringLiteral("Музыка до игры");
        QTest::newRow("eng") << 2 << QStringLiteral("Yes") << QStringLiteral("Music before the game");
        QTest::newRow("esp") << 3 << QStringLiteral("Sí") << QStringLiteral("Música antes de la partida");
        QTest::newRow("frn") << 4 << QStringLiteral("Oui") << QStringLiteral("Musique avant la partie");
        QTest::newRow("deu") << 5 << QStringLiteral("Ja") << QStringLiteral("Musik vor dem Spiel");
        QTest::newRow("itl") << 6 << QStringLiteral("Sì") << QStringLiteral("Musica prima della partita");
    }
    void shippedFilesAreTranslated()
    {
        QFETCH(int, id);
        QFETCH(QString, yes);
        QFETCH(QString, music);
        // The exe directory is the resources folder here, so the language object loads the shipped
        // files themselves.
        SetExeDir(QStringLiteral(TLX_SOURCE_DIR "/resources"));
        const auto lang = MakeLang(id);
        QCOMPARE(lang->Message_ButtonYes, yes);
        QCOMPARE(lang->GetSoundCategoryTranslate(QStringLiteral("FonSound")), music);
        // Blank default names: the built word and the number.
        QCOMPARE(lang->GetDefaultPlayerNames(3), lang->EmptyPlayerName + QStringLiteral(" 3"));
        // Counts texts still equal to the Russian default, which says nothing about the Russian
        // file itself. If a file were not loaded, all 698 would match, far above the limit; 59
        // equal texts pass and 60 fail.
        if (id != 1) {
            int same = 0;
            for (const auto &e : TCustomLang::TextTable())
                if ((*lang).*e.Field == QString::fromUtf8(e.RussianDefault))
                    ++same;
            QVERIFY2(same < 60, qPrintable(QString::number(same))); // names like "ID", "QV", "Dravik"
        }
    }
};

QTEST_GUILESS_MAIN(TestTranslateLanguage)
#include "test_translate_language.moc"
