/*
 * Checks how the application, profile and fiscal setting managers read their ini files, replace
 * bad values and write the files back. Each test puts a file into a temporary folder that
 * SetExeDir has made the program's folder, asks for the manager, compares its values, and often
 * saves and compares the bytes. The managers, the language, the log and the sound provider are
 * shared by the whole process, so init and cleanup reset them around each test and data row. A
 * file has to be in place before its manager is first asked for, because a manager that already
 * exists keeps what it has read.
 */
#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "support_files.h"

#include <sys/stat.h>

using namespace tlx;
using tlx::testing::LogText;
using tlx::testing::ReadAll;
using tlx::testing::WriteBytes;

namespace {

// The UTF-8 byte order mark. The expected files begin with it, also where the file that was read
// had none.
const QByteArray kBom("\xEF\xBB\xBF");
// The section that a save adds when config.ini had no [ProtocolLogs]. Comment lines, CRLF ends and
// the closing empty line are all compared byte for byte.
const QByteArray kProtoLogsDefaults(
    "[ProtocolLogs]\r\n"
    "// All protocol logs together, in MB; the oldest are deleted first (Default - 8192)\r\n"
    "MaxTotalSizeMB=8192\r\n"
    "// Free disk space kept for the statistics and the fiscal log, in MB (Default - 1024)\r\n"
    "MinFreeDiskSpaceMB=1024\r\n"
    "\r\n");

// The profile of an untouched installation, as the program writes it.
QByteArray DefaultProfile()
{
    // [SoundList] and [PlayerName] are written even when they have no entries. The text is
    // compared byte for byte, so a change to any comment, order or line end in the saved profile
    // has to be made here too.
    return kBom
        + "[Test]\r\n// RUS, ENG, ESP, FRN, DEU, ITL\r\nLanguage=RUS\r\n\r\n"
          "[WindowParams]\r\n// 1 - yes, 0 - no\r\nMaximized=1\r\n// [Left, Top, Right, Bottom]\r\nBounds=[0,0,0,0]\r\n\r\n"
          "[TVOut]\r\n// port number (Default - 35690)\r\nserver_port=35690\r\n// 1 - yes, 0 - no\r\nshow_timer=1\r\n"
          "// 1 - yes, 0 - no\r\nauto_connect=0\r\n// Time chaneg player block\r\nTimeChanegPlayerBlock=5\r\n\r\n"
          "[SoundList]\r\n// Sound info\r\n\r\n"
          "[SoundParam]\r\n// Value in percent 1..100%\r\nSoundVolumeFonInPercent=50\r\n"
          "// Value in percent 1..100%\r\nSoundVolumeFonGameInPercent=50\r\n"
          "// Value in percent 1..100%\r\nSoundVolumeEventGameInPercent=50\r\n"
          "// MixFonSoundValue on - 1, off - 0\r\nMixFonSound=0\r\n"
          "// MixFonInGameSoundValue on - 1, off - 0\r\nMixFonInGameSound=0\r\n"
          "// AutoPlayValue on - 1, off - 0\r\nSoundAutoPlay=0\r\n\r\n"
          "[Reports]\r\nStatisticCompanyName=Laser Tag Club\r\nStatisticCompanySite=www.example.com\r\n"
          "StatisticCompanyPhone=+123456789\r\nStatisticCompanyLogo_Header=<default>\r\nStatisticCompanyLogo_Bottom=<default>\r\n\r\n"
          "[CalculationRank]\r\n// CalculationRankType SportType - 0, ValueType - 1\r\nCalculationRankType=0\r\n\r\n"
          "[PlayerName]\r\n\r\n";
}

// A profile with every setting away from its default.
const char kFullProfile[] =
    "[Test]\r\nLanguage=DEU\r\n"
    "[WindowParams]\r\nMaximized=0\r\nBounds=[10,20,1290,1044]\r\n"
    "[TVOut]\r\nserver_port=36000\r\nshow_timer=0\r\nauto_connect=1\r\nTimeChanegPlayerBlock=9\r\n"
    "[SoundList]\r\nSound1=FonSound|Fon1|first song.mp3\r\nSound45=EventSoundKTKelmo|KTKCaptureRedTeam|red.wav\r\n"
    "[SoundParam]\r\nSoundVolumeFonInPercent=10\r\nSoundVolumeFonGameInPercent=20\r\nSoundVolumeEventGameInPercent=30\r\n"
    "MixFonSound=1\r\nMixFonInGameSound=1\r\nSoundAutoPlay=1\r\n"
    "[Reports]\r\nStatisticCompanyName=Klub\r\nStatisticCompanySite=klub.example\r\nStatisticCompanyPhone=+49 1\r\n"
    "StatisticCompanyLogo_Header=top.png\r\nStatisticCompanyLogo_Bottom=bottom.png\r\n"
    "[CalculationRank]\r\nCalculationRankType=1\r\n"
    "[PlayerName]\r\nPlayerID3=Anna\r\nPlayerID127=Zed\r\n";

// Stands in for the sound manager: it records what the profile hands over on reading, and offers
// Entries as the list to be saved.
class TFakeSounds : public ISoundFileAssignment
{
public:
    bool AssignSoundFile(const QString &ACategory, const QString &ASoundName, const QString &AFileName) override
    {
        // Only two categories are known, in any letter case. False tells the caller that the entry
        // was refused, and nothing is recorded for it.
        if (ACategory.compare(QLatin1String("FonSound"), Qt::CaseInsensitive) != 0
            && ACategory.compare(QLatin1String("EventSoundKTKelmo"), Qt::CaseInsensitive) != 0)
            return false;
        // Joined again after the caller has split the entry, so quotes that grouped an item no
        // longer appear here.
        Assigned.append(ACategory + u'|' + ASoundName + u'|' + AFileName);
        return true;
    }
    // Counted so that a test can tell one update for the whole list from one update per entry.
    void UpdateSoundFiles() override { ++Updates; }
    QList<TSoundListEntry> SoundListEntries() const override { return Entries; }

    QStringList Assigned;
    int Updates = 0;
    QList<TSoundListEntry> Entries;
};

} // namespace

class TestSettingsManager : public QObject
{
    Q_OBJECT
private:
    // Held by pointer so that init can give each test a new, empty folder; QTemporaryDir deletes
    // its folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> FHome;
    QString Home(const QString &name) const { return FHome->filePath(name); }

private slots:
    void init()
    {
        FHome = std::make_unique<QTemporaryDir>();
        // Must come before the first call for a manager, since the managers look for their files
        // under this folder.
        SetExeDir(FHome->path());
        SetSoundFileAssignmentProvider(nullptr);
    }
    void cleanup()
    {
        // Without this the next test would get the manager of this one, with its values and its
        // file name in a folder that init is about to delete.
        FreeSettingManagers();
        FreeManagerLanguage();
        FreeLogFile();
        // A provider set by a test returns the address of a local variable of that test, so it
        // must not stay set for later ones.
        SetSoundFileAssignmentProvider(nullptr);
    }

    void appMode_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("Tulex") << QByteArray("[Config_Server]\r\nversion_type=Tulex\r\n") << int(AptTulex) << QByteArray("Tulex");
        // The mode is recognised in any letter case, but saved in its one fixed spelling: NOTULEX
        // is read and NoTulex is written.
        QTest::newRow("capitals") << QByteArray("[Config_Server]\r\nversion_type=NOTULEX\r\n") << int(AptNoTulex) << QByteArray("NoTulex");
        // A text that is neither mode counts as Tulex, and the save then replaces "Outdoor" by
        // "Tulex" in the file.
        QTest::newRow("other text") << QByteArray("[Config_Server]\r\nversion_type=Outdoor\r\n") << int(AptTulex) << QByteArray("Tulex");
        QTest::newRow("no key") << QByteArray("[Config_Server]\r\n") << int(AptTulex) << QByteArray("Tulex");
    }
    void appMode()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, mode);
        QFETCH(QByteArray, written);
        WriteBytes(Home("config.ini"), file);
        TAppSettingManager *app = GetAppSettingManager();
        QCOMPARE(int(app->AppType()), mode);
        QCOMPARE(app->IniFileName(), Home("config.ini"));
        QVERIFY(app->SaveSetting());
        // The whole file is compared, so this also shows that a save adds the comment line and the
        // protocol log section that the input lacked.
        QCOMPARE(ReadAll(Home("config.ini")),
                 kBom + "[Config_Server]\r\n// \"Tulex\" or \"NoTulex\"\r\nversion_type=" + written + "\r\n\r\n"
                     + kProtoLogsDefaults);
    }

    void protoLogLimits_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<int>("maxTotal");
        QTest::addColumn<int>("minFree");
        QTest::newRow("none: the defaults") << QByteArray() << 8192 << 1024;
        QTest::newRow("given") << QByteArray("MaxTotalSizeMB=2048\r\nMinFreeDiskSpaceMB=300\r\n") << 2048 << 300;
        // Zero is a valid floor and is kept, while the next row shows that zero is not a valid
        // total. The key left out gets its own default, 8192.
        QTest::newRow("no floor") << QByteArray("MinFreeDiskSpaceMB=0\r\n") << 8192 << 0;
        QTest::newRow("no room, a negative floor") << QByteArray("MaxTotalSizeMB=0\r\nMinFreeDiskSpaceMB=-1\r\n")
                                                   << 8192 << 1024;
        // A number must take up the whole value: "1G" is not read as 1 but gives the default 1024.
        QTest::newRow("not numbers") << QByteArray("MaxTotalSizeMB=lots\r\nMinFreeDiskSpaceMB=1G\r\n") << 8192 << 1024;
    }
    void protoLogLimits()
    {
        QFETCH(QByteArray, section);
        QFETCH(int, maxTotal);
        QFETCH(int, minFree);
        // [ProtocolLogs] comes last so that a row can add any keys to it, or none.
        WriteBytes(Home("config.ini"), "[Config_Server]\r\nversion_type=Tulex\r\n\r\n[ProtocolLogs]\r\n" + section);
        TAppSettingManager *app = GetAppSettingManager();
        QCOMPARE(app->ProtoLogsMaxTotalSizeMB(), maxTotal);
        QCOMPARE(app->ProtoLogsMinFreeDiskSpaceMB(), minFree);
        QVERIFY(app->SaveSetting());
        const QByteArray saved = ReadAll(Home("config.ini"));
        // The corrected value is saved, not the one read: a total of 0 comes back as 8192. With
        // the line end in the search text, 300 cannot be found inside a longer number such as
        // 3000.
        QVERIFY2(saved.contains("MaxTotalSizeMB=" + QByteArray::number(maxTotal) + "\r\n"), saved.constData());
        QVERIFY2(saved.contains("MinFreeDiskSpaceMB=" + QByteArray::number(minFree) + "\r\n"), saved.constData());
    }

    void missingFileGivesDefaultsAndAWarning()
    {
        TAppSettingManager *app = GetAppSettingManager();
        QCOMPARE(app->AppType(), AptTulex);
        // The warning is looked for only after the manager was asked for, as reading the file is
        // what logs it.
        QVERIFY(LogText().contains(QStringLiteral("config.ini\" not found")));
        QVERIFY(app->SaveSetting()); // the first save creates it
        QVERIFY(QFile::exists(Home("config.ini")));
    }

    void damagedFileGivesDefaultsAndAWarning_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("profile, zero bytes") << "tulex.conf" << QByteArray();
        QTest::newRow("profile, mark only") << "tulex.conf" << kBom;
        // The length is given because the bytes include zeros, at which a plain C string would
        // end. It counts 4 bytes, the 13 of "server_port=1", and 4 more: 21. The key stands in no
        // section, so port 1 must not be taken over.
        QTest::newRow("profile, garbage") << "tulex.conf" << QByteArray("\x00\x13\x80\xFFserver_port=1\x00\r\n\x01", 21);
        // A proper key line, but with no section above it: the mode stays Tulex although the line
        // says NoTulex.
        QTest::newRow("config, garbage") << "config.ini" << QByteArray("version_type=NoTulex\r\n\x7F\x80");
    }
    void damagedFileGivesDefaultsAndAWarning()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        WriteBytes(Home(file), bytes);
        if (file == QLatin1String("config.ini")) {
            QCOMPARE(GetAppSettingManager()->AppType(), AptTulex);
        } else {
            // Two settings from different sections are checked, to show that the defaults hold
            // beyond the port.
            TProfileSettingManager *p = GetProfileSettingManager();
            QCOMPARE(p->tvout_server_port(), 35690);
            QCOMPARE(p->SoundVolumeFonInPercent(), 50);
        }
        QVERIFY(LogText().contains(QStringLiteral("WARNING: Settings file \"%1\" holds no settings").arg(Home(file))));
    }

    // A file that exists but cannot be read may still hold the user's settings, so the manager
    // works with defaults and refuses to save over it. A folder in its place makes reading fail
    // whatever rights the test runs with.
    void unreadableFileIsNeverReplaced()
    {
        QVERIFY(QDir().mkpath(Home("tulex.conf"))); // a folder where the file should be
        TProfileSettingManager *profile = GetProfileSettingManager();
        QCOMPARE(profile->tvout_server_port(), 35690);
        QVERIFY(LogText().contains(QStringLiteral("could not be read")));
        QVERIFY(!profile->SaveSetting());
        // The caller needs a text to show, so a failed save has to leave one besides returning
        // false.
        QVERIFY(!profile->ErrorString().isEmpty());
        QVERIFY(QFileInfo(Home("tulex.conf")).isDir());
        QVERIFY(LogText().contains(QStringLiteral("not saved")));
    }

    void profileDefaultsFromAnEmptyFile()
    {
        WriteBytes(Home("tulex.conf"), kBom);
        TProfileSettingManager *p = GetProfileSettingManager();
        QCOMPARE(p->IniFileName(), Home("tulex.conf"));
        // Language 1 is Russian, written as RUS in the file.
        QCOMPARE(p->fLanguage, 1);
        QCOMPARE(p->WindowMaximized(), true);
        // An all-zero rectangle is the default, saved as Bounds=[0,0,0,0].
        QCOMPARE(p->AppBounds(), TRect{});
        QCOMPARE(p->tvout_server_port(), 35690);
        QCOMPARE(p->tvout_show_timer(), true);
        QCOMPARE(p->tvout_auto_connect(), false);
        QCOMPARE(p->tvout_TimeChanegPlayerBlock(), 5);
        QCOMPARE(p->SoundVolumeFonInPercent(), 50);
        QCOMPARE(p->SoundVolumeFonGameInPercent(), 50);
        QCOMPARE(p->SoundVolumeEventGameInPercent(), 50);
        QCOMPARE(p->MixFonSound(), false);
        QCOMPARE(p->MixFonInGameSound(), false);
        QCOMPARE(p->SoundAutoPlay(), false);
        QCOMPARE(p->StatisticCompanyPhone(), QStringLiteral("+123456789"));
        QCOMPARE(p->StatisticCompanyLogo_Header(), QStringLiteral("<default>"));
        QCOMPARE(p->StatisticCompanyLogo_Bottom(), QStringLiteral("<default>"));
        QCOMPARE(p->CalculationRankType(), rctSport);
        // With no stored name and no language file in the folder, the name is made from the active
        // language's word and the player's number.
        QCOMPARE(p->GetPlayerName(7), QStringLiteral("Игрок 7"));
        QVERIFY(p->SaveSetting());
        QCOMPARE(ReadAll(Home("tulex.conf")), DefaultProfile());
    }

    // Reads a profile without byte order mark, comments or empty lines and expects the same values
    // back in the full layout. No sound manager is set, so the two sound entries must pass through
    // with their numbers 1 and 45.
    void profileWritesWhatItRead()
    {
        WriteBytes(Home("tulex.conf"), kFullProfile);
        TProfileSettingManager *p = GetProfileSettingManager();
        QCOMPARE(p->fLanguage, 5);
        // The outer parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE(p->AppBounds(), (TRect{10, 20, 1290, 1044}));
        QVERIFY(p->SaveSetting());
        QCOMPARE(ReadAll(Home("tulex.conf")),
                 kBom
                     + "[Test]\r\n// RUS, ENG, ESP, FRN, DEU, ITL\r\nLanguage=DEU\r\n\r\n"
                       "[WindowParams]\r\n// 1 - yes, 0 - no\r\nMaximized=0\r\n// [Left, Top, Right, Bottom]\r\nBounds=[10,20,1290,1044]\r\n\r\n"
                       "[TVOut]\r\n// port number (Default - 35690)\r\nserver_port=36000\r\n// 1 - yes, 0 - no\r\nshow_timer=0\r\n"
                       "// 1 - yes, 0 - no\r\nauto_connect=1\r\n// Time chaneg player block\r\nTimeChanegPlayerBlock=9\r\n\r\n"
                       "[SoundList]\r\n// Sound info\r\nSound1=FonSound|Fon1|first song.mp3\r\n"
                       "Sound45=EventSoundKTKelmo|KTKCaptureRedTeam|red.wav\r\n\r\n"
                       "[SoundParam]\r\n// Value in percent 1..100%\r\nSoundVolumeFonInPercent=10\r\n"
                       "// Value in percent 1..100%\r\nSoundVolumeFonGameInPercent=20\r\n"
                       "// Value in percent 1..100%\r\nSoundVolumeEventGameInPercent=30\r\n"
                       "// MixFonSoundValue on - 1, off - 0\r\nMixFonSound=1\r\n"
                       "// MixFonInGameSoundValue on - 1, off - 0\r\nMixFonInGameSound=1\r\n"
                       "// AutoPlayValue on - 1, off - 0\r\nSoundAutoPlay=1\r\n\r\n"
                       "[Reports]\r\nStatisticCompanyName=Klub\r\nStatisticCompanySite=klub.example\r\n"
                       "StatisticCompanyPhone=+49 1\r\nStatisticCompanyLogo_Header=top.png\r\nStatisticCompanyLogo_Bottom=bottom.png\r\n\r\n"
                       "[CalculationRank]\r\n// CalculationRankType SportType - 0, ValueType - 1\r\nCalculationRankType=1\r\n\r\n"
                       "[PlayerName]\r\nPlayerID3=Anna\r\nPlayerID127=Zed\r\n\r\n");
    }

    // Codes are read in any letter case and saved in capitals. An unknown code selects Russian, so
    // XYZ becomes language 1 and is saved as RUS.
    void languageCode_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("small letters") << QByteArray("itl") << 6 << QByteArray("ITL");
        // Italian's code is ITL; its usual code ITA, in any case, selects it too.
        QTest::newRow("ita") << QByteArray("ita") << 6 << QByteArray("ITL");
        QTest::newRow("unknown") << QByteArray("XYZ") << 1 << QByteArray("RUS");
        QTest::newRow("French") << QByteArray("FRN") << 4 << QByteArray("FRN");
        QTest::newRow("English") << QByteArray("eng") << 2 << QByteArray("ENG");
    }
    void languageCode()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, language);
        QFETCH(QByteArray, written);
        WriteBytes(Home("tulex.conf"), "[Test]\r\nLanguage=" + code + "\r\n");
        TProfileSettingManager *p = GetProfileSettingManager();
        QCOMPARE(p->fLanguage, language);
        QVERIFY(p->SaveSetting());
        // The line break before the key makes sure that it starts a line and is not part of a
        // comment or of another key.
        QVERIFY(ReadAll(Home("tulex.conf")).contains("\r\nLanguage=" + written + "\r\n"));
    }

    // A number outside 0 to 100 is moved to the nearer end, so 250 gives 100 and -3 gives 0. A
    // text that is no number gives the default 50 instead of an end.
    void volumesAreClamped_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("above") << QByteArray("250") << 100;
        QTest::newRow("below") << QByteArray("-3") << 0;
        QTest::newRow("inside") << QByteArray("75") << 75;
        QTest::newRow("ends") << QByteArray("100") << 100;
        QTest::newRow("not a number") << QByteArray("loud") << 50;
    }
    void volumesAreClamped()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        WriteBytes(Home("tulex.conf"), "[SoundParam]\r\nSoundVolumeFonInPercent=" + value + "\r\nSoundVolumeFonGameInPercent="
                                           + value + "\r\nSoundVolumeEventGameInPercent=" + value + "\r\n");
        TProfileSettingManager *p = GetProfileSettingManager();
        QCOMPARE(p->SoundVolumeFonInPercent(), expected);
        QCOMPARE(p->SoundVolumeFonGameInPercent(), expected);
        QCOMPARE(p->SoundVolumeEventGameInPercent(), expected);
        // The setter has to limit values as reading does. It takes a number, so for "loud", where
        // toInt() gives 0, the test passes the default 50; a row with the value 0 would be turned
        // into 50 here as well.
        p->SetSoundVolumeEventGameInPercent(value.toInt() ? value.toInt() : 50);
        QCOMPARE(p->SoundVolumeEventGameInPercent(), expected);
    }

    // Only 1 selects rctValue; other numbers and text give rctSport. The save writes the type in
    // use, so 2 in the file becomes 0.
    void calculationRankType_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("0") << QByteArray("0") << int(rctSport) << QByteArray("0");
        QTest::newRow("1") << QByteArray("1") << int(rctValue) << QByteArray("1");
        QTest::newRow("2 is sport") << QByteArray("2") << int(rctSport) << QByteArray("0");
        QTest::newRow("-1 is sport") << QByteArray("-1") << int(rctSport) << QByteArray("0");
        QTest::newRow("text is sport") << QByteArray("value") << int(rctSport) << QByteArray("0");
    }
    void calculationRankType()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, type);
        QFETCH(QByteArray, written);
        WriteBytes(Home("tulex.conf"), "[CalculationRank]\r\nCalculationRankType=" + value + "\r\n");
        TProfileSettingManager *p = GetProfileSettingManager();
        QCOMPARE(int(p->CalculationRankType()), type);
        QVERIFY(p->SaveSetting());
        QVERIFY(ReadAll(Home("tulex.conf")).contains("\r\nCalculationRankType=" + written + "\r\n"));
    }

    // Names come from three places: the profile, the language file and the built-in word with a
    // number. GetPlayerName returns at most 16 characters from each.
    void playerNamesAreSixteenCharacters()
    {
        // Gives player 4 a default name in the language file, longer than the limit, while the
        // profile holds no name for that player.
        WriteBytes(Home("Languages/lg_rus.ini"), "[Player_Names_Default]\r\nID4=Очень длинное имя игрока\r\n");
        WriteBytes(Home("tulex.conf"), "[PlayerName]\r\nPlayerID2=ABCDEFGHIJKLMNOPQRST\r\nPlayerID9=\r\n");
        TProfileSettingManager *p = GetProfileSettingManager();
        QCOMPARE(p->GetPlayerName(2), QStringLiteral("ABCDEFGHIJKLMNOP"));
        // An empty stored name counts as none, so player 9 gets the default.
        QCOMPARE(p->GetPlayerName(9), QStringLiteral("Игрок 9"));
        // Characters are counted, not bytes: these 16 take more than 16 bytes in UTF-8.
        QCOMPARE(p->GetPlayerName(4), QStringLiteral("Очень длинное им"));
        // Number 200 is no player's, so the word comes back without a number.
        QCOMPARE(p->GetPlayerName(200), QStringLiteral("Игрок"));

        p->SetPlayerName(5, QStringLiteral("Twenty characters!!!"));
        // 20 characters were set and 16 are returned. The saved file below still has all 20 for
        // player 5, whereas player 2's name, which came from the file, is saved with the 16 that
        // were kept on reading.
        QCOMPARE(p->GetPlayerName(5), QStringLiteral("Twenty character"));
        // Line breaks in a name would start new lines in the file, and with them a second [Test]
        // section. CR and LF each become a blank, hence the two blanks at each break in the saved
        // line.
        p->SetPlayerName(6, QStringLiteral("Bob\r\n[Test]\r\nLanguage=ITL"));
        // Player numbers start at 1: the name for 0 is dropped and must not show up in the file.
        p->SetPlayerName(0, QStringLiteral("ignored"));
        QVERIFY(p->SaveSetting());
        const QByteArray saved = ReadAll(Home("tulex.conf"));
        // Only stored names are written. Players 4 and 9 have default names, and saving those
        // would fix them in one language.
        QVERIFY(saved.contains("[PlayerName]\r\nPlayerID2=ABCDEFGHIJKLMNOP\r\nPlayerID5=Twenty characters!!!\r\n"
                               "PlayerID6=Bob  [Test]  Language=ITL\r\n\r\n"));
        // The "[Test]" inside Bob's name is followed by blanks, not by a line end, so only the
        // real section header is counted.
        QCOMPARE(saved.count("[Test]\r\n"), 1);

        // The language follows the active one for names not stored.
        GetManagerLanguage()->SetActiveLang(5);
        QCOMPARE(p->GetPlayerName(9), QStringLiteral("Spieler 9"));
        // Drops the stored names as well, so player 2 no longer has the name from the file but the
        // default of the active language, German.
        p->SetDefaultPlayerNames();
        QCOMPARE(p->GetPlayerName(2), QStringLiteral("Spieler 2"));
    }

    // With a sound manager present, the entries read go to it, and a save takes the list from it
    // and not from the file.
    void soundFilesGoToTheSoundManager()
    {
        TFakeSounds sounds;
        sounds.Entries = {{1, QStringLiteral("FonSound|Fon1|a.mp3")}, {60, QStringLiteral("EventSoundQV|QVBaseGreenTeamDestroy|g.mp3")}};
        // Set before the profile is asked for, as the entries are handed over while the profile is
        // being read.
        SetSoundFileAssignmentProvider([&sounds] { return &sounds; });
        // Each line tries one case. Sound2 has small letters in the category and a | inside
        // quotes, Sound3 has four items and is dropped, Sound4 is refused by the fake, Sound5
        // lacks its file name and is passed on with an empty one. Sound200 is accepted, Sound201
        // is beyond the range and ignored.
        WriteBytes(Home("tulex.conf"),
                   "[SoundList]\r\nSound1=FonSound|Fon1|first song.mp3\r\n"
                   "Sound2=fonsound|Fon2|\"quoted | name.mp3\"\r\n"
                   "Sound3=FonSound|Fon3|a.mp3|extra\r\n"
                   "Sound4=Unknown|Fon4|x.mp3\r\n"
                   "Sound5=FonSound|Fon5\r\n"
                   "Sound200=EventSoundKTKelmo|KTKCaptureRedTeam|red.wav\r\n"
                   "Sound201=FonSound|Fon6|beyond.mp3\r\n");
        TProfileSettingManager *p = GetProfileSettingManager();
        QCOMPARE(sounds.Assigned, (QStringList{"FonSound|Fon1|first song.mp3", "fonsound|Fon2|quoted | name.mp3",
                                               "FonSound|Fon5|", "EventSoundKTKelmo|KTKCaptureRedTeam|red.wav"}));
        // One update follows the whole list, not one for each of the four entries accepted.
        QCOMPARE(sounds.Updates, 1);
        QVERIFY(p->SaveSoundFilesPath());
        // Entries keep their numbers, with the gap between 1 and 60 left open, and none of the
        // lines read from the file remain.
        QVERIFY(ReadAll(Home("tulex.conf")).contains(
            "[SoundList]\r\n// Sound info\r\nSound1=FonSound|Fon1|a.mp3\r\nSound60=EventSoundQV|QVBaseGreenTeamDestroy|g.mp3\r\n\r\n"));
    }

    // Saving the sound list writes the profile file again, so all other settings have to survive
    // it. Each value in kFullProfile differs from its default; a setting lost on the way would
    // come back as the default and fail its check.
    void saveSoundFilesPathKeepsEveryOtherSetting()
    {
        TFakeSounds sounds;
        SetSoundFileAssignmentProvider([&sounds] { return &sounds; });
        WriteBytes(Home("tulex.conf"), kFullProfile);
        TProfileSettingManager *p = GetProfileSettingManager();
        // Set after the profile was read, so the save must ask for the list at that moment and not
        // use an earlier copy.
        sounds.Entries = {{2, QStringLiteral("FonSound|Fon2|new.mp3")}};
        QVERIFY(p->SaveSoundFilesPath());

        // Makes the next call build a new manager that reads the file from disk; otherwise the
        // checks would only see values still in memory. The pointer p must not be used after this.
        FreeSettingManagers();
        SetSoundFileAssignmentProvider(nullptr);
        TProfileSettingManager *q = GetProfileSettingManager();
        QCOMPARE(q->fLanguage, 5);
        QCOMPARE(q->WindowMaximized(), false);
        QCOMPARE(q->AppBounds(), (TRect{10, 20, 1290, 1044}));
        QCOMPARE(q->tvout_server_port(), 36000);
        QCOMPARE(q->tvout_show_timer(), false);
        QCOMPARE(q->tvout_auto_connect(), true);
        QCOMPARE(q->tvout_TimeChanegPlayerBlock(), 9);
        QCOMPARE(q->SoundVolumeFonInPercent(), 10);
        QCOMPARE(q->SoundVolumeFonGameInPercent(), 20);
        QCOMPARE(q->SoundVolumeEventGameInPercent(), 30);
        QCOMPARE(q->MixFonSound(), true);
        QCOMPARE(q->MixFonInGameSound(), true);
        QCOMPARE(q->SoundAutoPlay(), true);
        QCOMPARE(q->StatisticCompanyName(), QStringLiteral("Klub"));
        QCOMPARE(q->StatisticCompanySite(), QStringLiteral("klub.example"));
        QCOMPARE(q->StatisticCompanyPhone(), QStringLiteral("+49 1"));
        QCOMPARE(q->StatisticCompanyLogo_Header(), QStringLiteral("top.png"));
        QCOMPARE(q->StatisticCompanyLogo_Bottom(), QStringLiteral("bottom.png"));
        QCOMPARE(q->CalculationRankType(), rctValue);
        QCOMPARE(q->GetPlayerName(3), QStringLiteral("Anna"));
        QCOMPARE(q->GetPlayerName(127), QStringLiteral("Zed"));
        // The empty line right after Sound2 shows that the section ends there, so the old Sound45
        // entry is gone.
        QVERIFY(ReadAll(Home("tulex.conf")).contains("Sound2=FonSound|Fon2|new.mp3\r\n\r\n"));
    }

    // Items are separated by | alone. Quotes let an item contain a |, and a doubled quote inside
    // quotes stands for one quote character.
    void splitSoundListEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("three") << "a|b|c" << QStringList{"a", "b", "c"};
        QTest::newRow("blank inside a name") << "a|b|my song.mp3" << QStringList{"a", "b", "my song.mp3"};
        QTest::newRow("quotes group") << "a|\"b|c\"|d" << QStringList{"a", "b|c", "d"};
        QTest::newRow("doubled quote") << "a|b|\"x\"\"y\"" << QStringList{"a", "b", "x\"y"};
        // Two separators always make three items, so a missing category, name or file keeps its
        // place in the list.
        QTest::newRow("empty items") << "a||" << QStringList{"a", "", ""};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void splitSoundListEntry()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(SplitSoundListEntry(text), items);
    }

    void fiscalFileIsByteExactAndPrivate()
    {
        const QString path = Home("FiscalStatisticServerManager/FiscalConfig.ini");
        WriteBytes(path, "[Fiscal]\r\nLogin=owner\r\nPassword=s3cret-pass\r\n[LanguageSystem]\r\nLanguage=RUS\r\n");
        TFiscalSettingManager *f = GetFiscalSettingManager();
        QCOMPARE(f->FiscalStatisticServerLogin(), QStringLiteral("owner"));
        QCOMPARE(f->FiscalStatisticServerPassword(), QStringLiteral("s3cret-pass"));
        QCOMPARE(f->FiscalStatisticSystemLanguage(), QStringLiteral("RUS"));
        // The password contains = and ; to show that it is written as it is, without quotes or
        // escapes.
        f->SetFiscalStatisticServerPassword(QStringLiteral("new=pass;x"));
        QVERIFY(f->SaveSetting());
        // Unlike the profile, this file has no comments and no empty line between its sections,
        // just one at the end.
        QCOMPARE(ReadAll(path), kBom + "[Fiscal]\r\nLogin=owner\r\nPassword=new=pass;x\r\n[LanguageSystem]\r\nLanguage=RUS\r\n\r\n");
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The file holds a password, so only its owner may read and write it. The mask removes the
        // file type bits from st_mode and leaves the permissions.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // Both the password read and the one set contain "pass" in small letters, so this one
        // search covers both; the key name, with its capital P, would not match.
        QVERIFY(!LogText().contains(QStringLiteral("pass")));
    }

    void fiscalDefaultsAndMissingFolder()
    {
        TFiscalSettingManager *f = GetFiscalSettingManager();
        QCOMPARE(f->FiscalStatisticServerLogin(), QString());
        QCOMPARE(f->FiscalStatisticServerPassword(), QString());
        // The default language here is English, while the profile's is Russian.
        QCOMPARE(f->FiscalStatisticSystemLanguage(), QStringLiteral("ENG"));
        f->SetFiscalStatisticServerPassword(QStringLiteral("hidden-word"));
        // "FiscalStatisticServerManager" taken by a plain file: the folder
        // cannot be made, the save fails and says so.
        WriteBytes(Home("FiscalStatisticServerManager"), "not a folder");
        // The save fails on the folder, before there is a file to write. The log must not show the
        // password in this case either.
        QVERIFY(!f->SaveSetting());
        QVERIFY(!f->ErrorString().isEmpty());
        QVERIFY(!LogText().contains(QStringLiteral("hidden-word")));
        // A folder that does not exist yet is made by the save.
        QVERIFY(QFile::remove(Home("FiscalStatisticServerManager")));
        // The same manager saves again after the failure, so the password set before it must still
        // be held and appear in the new file.
        QVERIFY(f->SaveSetting());
        QCOMPARE(ReadAll(Home("FiscalStatisticServerManager/FiscalConfig.ini")),
                 kBom + "[Fiscal]\r\nLogin=\r\nPassword=hidden-word\r\n[LanguageSystem]\r\nLanguage=ENG\r\n\r\n");
    }
};

QTEST_GUILESS_MAIN(TestSettingsManager)
#include "test_settings_manager.moc"
