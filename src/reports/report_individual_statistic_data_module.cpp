/*
 * Fills the dataset behind the personal report, one row per selected player, from a statistics
 * store and the active language's texts. The manager creates the data module, SetPlayerList gives
 * it the players, and FillDatasets declares the columns and then calls fillPlayer for each list
 * entry. The module holds no pointer to the store itself: it asks its manager for it at each fill,
 * so the manager must have been given one before a non-empty list is filled. Two static tables
 * drive the repeated columns, pairing field or picture names with member pointers into the
 * language object, so the texts are looked up at fill time.
 */
#include "reports/report_individual_statistic_data_module.h"

#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/control_statistic_box.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>

#include <algorithm>

namespace tlx {

namespace {

// The badges in the order they are given out, with their picture's name.
struct TBadge
{
    // A badge counts as earned when this parameter of the player is not 0.
    TTLXPlayerStatisticParamType Rank;
    // Completes the file name, so "Snaiper" leads to Images/Statistics/imgSnaiper.png under the
    // program's directory.
    const char *Name;
    // A pointer to the member, not the text itself, so the caption comes from whichever language
    // is active when the row is filled.
    QString TCustomLang::*Caption;
};

// The order is a priority: the slots run out from the top, so a player with many badges loses the
// ones listed last.
const TBadge Badges[] = {
    {pspRankSnaiper, "Snaiper", &TCustomLang::Reports_StatisticPlayerType_Snaiper},
    {pspRankBistrij, "Bistrij", &TCustomLang::Reports_StatisticPlayerType_Bistrij},
    {pspRankHturmovik, "Hturmovik", &TCustomLang::Reports_StatisticPlayerType_Hturmovik},
    {pspRankNeujazvimiy, "Neujazvimiy", &TCustomLang::Reports_StatisticPlayerType_Neujazvimiy},
    {pspRankNeudergimiy, "Neudergimiy", &TCustomLang::Reports_StatisticPlayerType_Neudergimiy},
    {pspRankProfessional, "Professional", &TCustomLang::Reports_StatisticPlayerType_Professional},
    {pspRankDeactivator, "Deactivator", &TCustomLang::Reports_StatisticPlayerType_Deactivator},
    {pspRankDominator, "Dominator", &TCustomLang::Reports_StatisticPlayerType_Dominator},
    {pspRankEconomist, "Economist", &TCustomLang::Reports_StatisticPlayerType_Economist},
    {pspRankKombo, "Kombo", &TCustomLang::Reports_StatisticPlayerType_Kombo},
    {pspRankTeamGamer, "TeamGamer", &TCustomLang::Reports_StatisticPlayerType_TeamGamer},
    {pspRankTeamSupport, "TeamSupport", &TCustomLang::Reports_StatisticPlayerType_TeamSupport},
};

// The "text, description, number" triples in field order.
struct TValueRow
{
    const char *Text;
    const char *Description;
    const char *Number;
    QString TCustomLang::*LangText;
    QString TCustomLang::*LangDescription;
};

// The order is tied to the numbers array in fillPlayer, which is matched by index alone. A row
// added, removed or moved here needs the same change there; otherwise values land under the wrong
// heading or the loop reads past the array's end.
const TValueRow ValueRows[] = {
    {"ScoreText", "ScoreDescription", "ScorePoints", &TCustomLang::IndividReports_ScoreText,
     &TCustomLang::IndividReports_ScoreDescription},
    {"ShotsText", "ShotsDescription", "ShotsNumber", &TCustomLang::IndividReports_ShotsText,
     &TCustomLang::IndividReports_ShotsDescription},
    {"HitsText", "HitsDescription", "HitsNumber", &TCustomLang::IndividReports_HitsText,
     &TCustomLang::IndividReports_HitsDescription},
    {"KillsText", "KillsDescription", "KillsNumber", &TCustomLang::IndividReports_KillsText,
     &TCustomLang::IndividReports_KillsDescription},
    {"AccuracyText", "AccuracyDescription", "AccuracyNumber", &TCustomLang::IndividReports_AccuracyText,
     &TCustomLang::IndividReports_AccuracyDescription},
    {"CaptureText", "CaptureDescription", "CaptureNumber", &TCustomLang::IndividReports_CaptureText,
     &TCustomLang::IndividReports_CaptureDescription},
    {"HitTakenText", "HitTakenDescription", "HitTakenNumber", &TCustomLang::IndividReports_HitTakenText,
     &TCustomLang::IndividReports_HitTakenDescription},
    {"DeathText", "DeathDescription", "DeathNumber", &TCustomLang::IndividReports_DeathText,
     &TCustomLang::IndividReports_DeathDescription},
    {"EfficiencyKDRText", "EfficiencyKDRDescription", "EfficiencyKDRNumber",
     &TCustomLang::IndividReports_EfficiencyKDRText, &TCustomLang::IndividReports_EfficiencyKDRDescription},
    {"ComboText", "ComboDescription", "ComboNumber", &TCustomLang::IndividReports_ComboText,
     &TCustomLang::IndividReports_ComboDescription},
    {"PlaceInTeamText", "PlaceInTeamDescription", "PlaceInTeamNumber", &TCustomLang::IndividReports_PlaceInTeamText,
     &TCustomLang::IndividReports_PlaceInTeamDescription},
    {"PlaceInGameText", "PlaceInGameDescription", "PlaceInGameNumber", &TCustomLang::IndividReports_PlaceInGameText,
     &TCustomLang::IndividReports_PlaceInGameDescription},
};

// Meant for the plain ASCII names in the tables and field lists, for which Latin-1 conversion is
// exact.
QString L1(const char *AText) { return QString::fromLatin1(AText); }

// (count, player) of the 127 entries, larger counts first, equal counts by
// the smaller player number.
QList<QPair<int, int>> sortedHits(TTLXPlayerStatisticParamList &APlayer, bool AFrom)
{
    // Players with a count of 0 are kept, so the result has MaxPlayerId entries whatever the
    // player did. The callers rely on this when they index the first nine without checking the
    // size.
    QList<QPair<int, int>> out;
    for (int n = 1; n <= MaxPlayerId; ++n)
        out.append({(AFrom ? APlayer.GetShotsNumberFromPlayer(n) : APlayer.GetShotsNumberInPlayer(n)).AsInteger(), n});
    // With 3 hits for player 5, 7 for player 2 and 3 for player 1 the list starts (7, 2), (3, 1),
    // (3, 5). Zero counts gather at the end, which lets a caller stop at the first one.
    std::stable_sort(out.begin(), out.end(), [](const QPair<int, int> &a, const QPair<int, int> &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second < b.second;
    });
    return out;
}

} // namespace

// The text is cut, not rounded: 1.9999 gives "1.999%". A shorter value stays whole, so 0.5 gives
// "0.5%" where the locale's decimal sign is a point.
QString FormatKDR(float AKDR)
{
    QLocale locale;
    // A group separator would use up one of the five characters kept below.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(double(AKDR), 'g', 15);
    if (text.size() > 5)
        text.truncate(5);
    return text + u'%';
}

TReportIndividualStatisticDataModule::TReportIndividualStatisticDataModule(TManagerReports *AManagerReports)
    : TReportGeneralDataModule(AManagerReports)
{
    // Bound once, here; each fill then clears and refills this same member, so the workspace needs
    // no new binding.
    ReportWorkspace().BindDataset(&ADOPlayersDataSet);
}

void TReportIndividualStatisticDataModule::SetPlayerList(const TIntegerList &APlayerList)
{
    FPlayerList.Assign(APlayerList);
}

// Null when the manager is of another class or has no store set; FillDatasets handles both cases
// alike.
TTLXStatisticBox *TReportIndividualStatisticDataModule::StatisticBox() const
{
    auto *manager = dynamic_cast<TManagerIndividualPlayerStatisticReports *>(ManagerReports());
    return manager ? manager->StatisticBox() : nullptr;
}

// Rebuilds the columns and rows from scratch on each call. The columns come first because
// fillPlayer sets their values by name. An exception from fillPlayer ends the loop, leaving the
// remaining players without rows.
void TReportIndividualStatisticDataModule::FillDatasets()
{
    TReportGeneralDataModule::FillDatasets();

    TReportDataset &d = ADOPlayersDataSet;
    d.Clear();
    for (const char *f : {"Personal", "Statistics"})
        d.AddStringField(L1(f));
    d.AddStringField(QStringLiteral("PrintDate"), 50);
    d.AddStringField(QStringLiteral("PlayerName"), 50);
    for (const char *f : {"PlayerID", "TeamName", "TeamColor", "TeamPlaceText", "ScoreCommandText", "TeamPlaceNumber",
                          "TeamScoreNumber", "CharacterText", "Character", "Nominations"})
        d.AddStringField(L1(f));
    for (int k = 1; k <= 7; ++k)
        d.AddBlobField(QStringLiteral("Rank%1").arg(k));
    for (int k = 1; k <= 7; ++k)
        d.AddStringField(QStringLiteral("NameRank%1").arg(k));
    d.AddStringField(QStringLiteral("MainPersonalStatistics"), 50);
    for (const TValueRow &r : ValueRows) {
        d.AddStringField(L1(r.Text));
        d.AddStringField(L1(r.Description), 100);
        d.AddStringField(L1(r.Number));
    }
    d.AddStringField(QStringLiteral("MyVictims"));
    for (int k = 1; k <= 9; ++k)
        d.AddStringField(QStringLiteral("VictimPlayer%1").arg(k));
    for (int k = 1; k <= 9; ++k)
        d.AddStringField(QStringLiteral("VictimPlayer%1Number").arg(k));
    d.AddStringField(QStringLiteral("MyInsulters"));
    for (int k = 1; k <= 9; ++k)
        d.AddStringField(QStringLiteral("InsulterPlayer%1").arg(k));
    for (int k = 1; k <= 9; ++k)
        d.AddStringField(QStringLiteral("InsulterPlayer%1Number").arg(k));

    TTLXStatisticBox *box = StatisticBox();
    // Without a store only an empty list is acceptable: it leaves a dataset with columns and no
    // rows, while a list with players raises.
    if (!box) {
        if (FPlayerList.Count() > 0)
            throw EReportError(QStringLiteral("No statistics to print"));
        return;
    }
    for (int id : FPlayerList.Items())
        fillPlayer(*box, id);
}

// Appends one row and fills it in stages: player and team name under the players' lock, team
// result under the commands' lock, then the personal numbers, badges and hit lists under the
// players' lock again. Each of the first two locks has its own block, so it is released before the
// next one is taken.
void TReportIndividualStatisticDataModule::fillPlayer(TTLXStatisticBox &ABox, int APlayerID)
{
    // Comes before Append, so an exception here would leave no half-filled row behind.
    CheckStatisticPlayerID(APlayerID);
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    TReportDataset &d = ADOPlayersDataSet;
    d.Append();
    d.SetString(QStringLiteral("Personal"), lang->IndividReports_Personal);
    d.SetString(QStringLiteral("Statistics"), lang->IndividReports_Statistics);
    d.SetString(QStringLiteral("PrintDate"),
                QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toUpper());

    // Declared outside the locked block because the team is still needed after the lock is gone;
    // the reference to the player's list is not used beyond it.
    int command = 0;
    QString teamName;
    {
        TStatisticPlayersLocker lock(ABox);
        TTLXPlayerStatisticParamList &p = ABox.GetPlayerStatisticParamList(APlayerID);
        d.SetString(QStringLiteral("PlayerName"), p.GetPlayerStatisticParam(pspPlayerName).AsString());
        teamName = p.GetPlayerStatisticParam(pspCommandName).AsString();
        command = p.Int(pspCommand);
    }
    d.SetString(QStringLiteral("PlayerID"), QStringLiteral("ID ") + QString::number(APlayerID));
    d.SetString(QStringLiteral("TeamName"), teamName);
    // Also guards the team lookup further down: only the four team values get past this switch, so
    // GetCommandStatisticParamList is not asked for a player without a team. When it raises, the
    // row has already been appended.
    switch (command) {
    case CtRed:
        d.SetString(QStringLiteral("TeamColor"), lang->IndividReports_TeamColorRed);
        break;
    case CtBlue:
        d.SetString(QStringLiteral("TeamColor"), lang->IndividReports_TeamColorBlue);
        break;
    case CtYellow:
        d.SetString(QStringLiteral("TeamColor"), lang->IndividReports_TeamColorYellow);
        break;
    case CtGreen:
        d.SetString(QStringLiteral("TeamColor"), lang->IndividReports_TeamColorGreen);
        break;
    default:
        throw EReportError(QStringLiteral("Not define command type."));
    }
    d.SetString(QStringLiteral("TeamPlaceText"), lang->IndividReports_TeamPlaceText);
    d.SetString(QStringLiteral("ScoreCommandText"), lang->IndividReports_ScoreCommandText);
    {
        TStatisticCommandsLocker lock(ABox);
        TTLXCommandStatisticParamList &team = ABox.GetCommandStatisticParamList(command);
        d.SetString(QStringLiteral("TeamPlaceNumber"), QString::number(team.Int(cspPlace)));
        d.SetString(QStringLiteral("TeamScoreNumber"), QString::number(team.Int(cspTotalScore)));
    }
    d.SetString(QStringLiteral("CharacterText"), lang->IndividReports_CharacterText);
    d.SetString(QStringLiteral("Nominations"), lang->IndividReports_Nominations);
    d.SetString(QStringLiteral("MainPersonalStatistics"), lang->IndividReports_MainPersonalStatistics);
    d.SetString(QStringLiteral("MyVictims"), lang->IndividReports_MyVictims);
    d.SetString(QStringLiteral("MyInsulters"), lang->IndividReports_MyInsulters);
    for (const TValueRow &r : ValueRows) {
        d.SetString(L1(r.Text), lang->*r.LangText);
        d.SetString(L1(r.Description), lang->*r.LangDescription);
    }

    // Held to the end of the function, so the numbers, badges and both hit lists are read under
    // one lock. The picture files are read while it is held too.
    TStatisticPlayersLocker lock(ABox);
    TTLXPlayerStatisticParamList &p = ABox.GetPlayerStatisticParamList(APlayerID);
    d.SetString(QStringLiteral("Character"), p.GetPlayerStatisticParam(pspScenariyName).AsString());
    // In the order of ValueRows. For example, index 4 is the accuracy with its percent sign and
    // index 8 the ratio from FormatKDR.
    const QString numbers[] = {QString::number(p.Int(pspScore)),
                               QString::number(p.Int(pspVistrelovNumber)),
                               QString::number(p.Int(pspShortNumber)),
                               QString::number(p.Int(pspFragov)),
                               QString::number(p.Int(pspAccuracy)) + u'%',
                               QString::number(p.Int(pspZahvatovKT)),
                               QString::number(p.Int(pspPolucheniyUron)),
                               QString::number(p.Int(pspPorageniy)),
                               FormatKDR(p.GetPlayerStatisticParam(pspKDR).AsFloat()),
                               QString::number(p.Int(pspOldKombo)),
                               QString::number(p.Int(pspPlaceInCommand)),
                               QString::number(p.Int(pspPlace))};
    for (int i = 0; i < int(std::size(ValueRows)); ++i)
        d.SetString(L1(ValueRows[i].Number), numbers[i]);

    // The next free slot, counted from 1 to match the field names. It advances only after a badge
    // is stored, so skipped badges leave no gap: with Snaiper and Hturmovik earned but not
    // Bistrij, they take Rank1 and Rank2.
    int k = 1;
    for (const TBadge &b : Badges) {
        if (k >= 7)
            break;
        if (p.Int(b.Rank) == 0)
            continue;
        const QString path = GetExeDir() + QStringLiteral("Images/Statistics/img") + L1(b.Name) + QStringLiteral(".png");
        // A missing picture drops the badge quietly, caption included, and its slot goes to the
        // next one.
        if (!QFileInfo(path).isFile())
            continue;
        QFile f(path);
        // A file that exists but cannot be opened yields empty bytes, which fail the decoding
        // below and raise the same error as a damaged picture.
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        // The decoded image is thrown away; this only proves the bytes are a PNG before the
        // original bytes go into the dataset.
        if (QImage().loadFromData(bytes, "PNG") == false)
            throw EReportError(QStringLiteral("Picture \"%1\" is not a PNG picture").arg(path));
        d.SetBlob(QStringLiteral("Rank%1").arg(k), bytes);
        d.SetString(QStringLiteral("NameRank%1").arg(k), lang->*b.Caption);
        ++k;
    }

    for (int i = 1; i <= 9; ++i) {
        d.SetFieldVisible(QStringLiteral("VictimPlayer%1").arg(i), false);
        d.SetFieldVisible(QStringLiteral("VictimPlayer%1Number").arg(i), false);
        d.SetFieldVisible(QStringLiteral("InsulterPlayer%1").arg(i), false);
        d.SetFieldVisible(QStringLiteral("InsulterPlayer%1Number").arg(i), false);
    }
    const auto victims = sortedHits(p, false);
    // Stops at the first zero count, since the list is sorted downwards. A player who hit only two
    // others fills VictimPlayer1 and VictimPlayer2 and sets no text in the other seven.
    for (int i = 0; i < 9 && victims[i].first != 0; ++i) {
        d.SetString(QStringLiteral("VictimPlayer%1Number").arg(i + 1), QString::number(victims[i].first));
        d.SetString(QStringLiteral("VictimPlayer%1").arg(i + 1),
                    p.GetShotsNumberInPlayerName(victims[i].second).AsString());
    }
    // The same list seen from the other side: the hits this player took, by the player who made
    // them.
    const auto insulters = sortedHits(p, true);
    for (int i = 0; i < 9 && insulters[i].first != 0; ++i) {
        d.SetString(QStringLiteral("InsulterPlayer%1Number").arg(i + 1), QString::number(insulters[i].first));
        d.SetString(QStringLiteral("InsulterPlayer%1").arg(i + 1),
                    p.GetShotsNumberFromPlayerName(insulters[i].second).AsString());
    }
}

// Passing this manager on is what lets the module's StatisticBox() cast back to this class and
// reach the store.
std::unique_ptr<TReportGeneralDataModule> TManagerIndividualPlayerStatisticReports::CreateReportDataModule()
{
    return std::make_unique<TReportIndividualStatisticDataModule>(this);
}

} // namespace tlx
