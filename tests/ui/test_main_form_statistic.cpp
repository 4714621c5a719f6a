// The result summary the statistics pages read from a store: team lines in
// the store's ranked order, holders' names upper-cased, and the labels and
// colours of the team bars.

#include "foundation/translate_language.h"
#include "game/control_statistic_box.h"
#include "reports/report_general_statistic.h"
#include "ui/main_form_statistic.h"

#include <QtTest>

using namespace tlx;

namespace {

// With the calculation thread off, nothing recalculates the box in the background, so the values
// and ranking a test writes are still there when the summary is read.
TStatisticCalcSettings quiet()
{
    TStatisticCalcSettings s;
    s.StartCalcThread = false;
    return s;
}

void setTeam(TTLXStatisticBox &ABox, int ATeam, bool AUsed, int APlace, int AScore, int ACups, int ABases)
{
    // The lock is held until the function returns and covers all five writes. The parameter list
    // is taken by reference, so setting a parameter changes the box itself and not a copy.
    TStatisticCommandsLocker lock(ABox);
    TTLXCommandStatisticParamList &t = ABox.GetCommandStatisticParamList(ATeam);
    t.GetCommandStatisticParam(cspUsed).SetAsBoolean(AUsed);
    t.GetCommandStatisticParam(cspPlace).SetAsInteger(APlace);
    t.GetCommandStatisticParam(cspTotalScore).SetAsInteger(AScore);
    t.GetCommandStatisticParam(cspKTKelmo_CountWinTeam).SetAsInteger(ACups);
    t.GetCommandStatisticParam(cspCountDestroyBase).SetAsInteger(ABases);
}

void setName(TTLXStatisticBox &ABox, int AID, const QString &AName)
{
    TStatisticPlayersLocker lock(ABox);
    ABox.GetPlayerStatisticParam(AID, pspPlayerName).SetAsString(AName);
}

QString line(const TStatisticTeamSummary &T)
{
    // Folding a team into one string lets a whole summary be compared as a list, and a mismatch
    // then shows all fields of the line at once.
    return QStringLiteral("%1 %2 place %3 score %4 cups %5 bases %6")
        .arg(int(T.Command))
        .arg(T.Used ? "used" : "unused")
        .arg(T.Place)
        .arg(T.Score)
        .arg(T.Cups)
        .arg(T.Bases);
}

} // namespace

// The first two tests fill a statistic box through the helpers above, write the ranked lists under
// their locks and compare what ReadStatisticSummary() returns. The others need no box and check
// texts and colours against the active language.
class TestMainFormStatistic : public QObject
{
    Q_OBJECT

private slots:
    // This runs once after the last test, not between them: the language manager is shared by all
    // the tests here and created on demand.
    void cleanupTestCase() { FreeManagerLanguage(); }

    void teamLinesFollowTheRankedList()
    {
        TTLXCurrStatisticBox box(quiet());
        setTeam(box, CtRed, true, 2, 120, 1, 0);
        setTeam(box, CtYellow, true, 1, 340, 0, 2);
        {
            // The calculation's last ranking: yellow first.
            TStatisticGeneralLocker lock(box);
            QList<TTLXCommandStatisticParamList *> &ranked = box.GeneralCommandsStatistic();
            // The list starts in the order 0, 1, 2, 3, 4, and moving index 3 to the front gives 3,
            // 0, 1, 2, 4. The surrounding braces release the lock before the summary is read.
            ranked.move(3, 0);
        }
        const TStatisticSummary s = ReadStatisticSummary(box);
        QStringList lines;
        for (const TStatisticTeamSummary &t : s.Teams)
            lines << line(t);
        // The summary follows the list and does not sort by place: unused team 0 comes before red,
        // although red has place 2. Unused teams are kept as lines with zeros, so there are always
        // five here.
        QCOMPARE(lines, (QStringList{"3 used place 1 score 340 cups 0 bases 2",
                                     "0 unused place 0 score 0 cups 0 bases 0",
                                     "1 used place 2 score 120 cups 1 bases 0",
                                     "2 unused place 0 score 0 cups 0 bases 0",
                                     "4 unused place 0 score 0 cups 0 bases 0"}));
    }

    void holdersAreUpperCasedInListOrder()
    {
        TTLXCurrStatisticBox box(quiet());
        setName(box, 7, QStringLiteral("Ada"));
        setName(box, 3, QStringLiteral("bob Ørsted"));
        {
            TStatisticCategoriesLocker lock(box);
            // The IDs are added as 7 and then 3, so a result sorted by ID would put the names the
            // other way round. Player 3 also holds a second category, and a category nobody was
            // added to must give an empty list.
            box.GetPlayerRankByPlayers(SptSnaiper).Add(7);
            box.GetPlayerRankByPlayers(SptSnaiper).Add(3);
            box.GetPlayerRankByPlayers(SptEconomist).Add(3);
        }
        const TStatisticSummary s = ReadStatisticSummary(box);
        QCOMPARE(s.Holders[SptSnaiper], (QStringList{"ADA", "BOB ØRSTED"}));
        QCOMPARE(s.Holders[SptEconomist], QStringList{"BOB ØRSTED"});
        QCOMPARE(s.Holders[SptProfessional], QStringList{});
    }

    void teamBars_data()
    {
        QTest::addColumn<int>("team");
        QTest::addColumn<QString>("label");
        QTest::addColumn<uint>("color");
        // Colours are written as 0xRRGGBB: red has its largest byte, F4, first, and blue has its
        // largest, B8, last. No team gives an empty label and colour 0.
        QTest::newRow("red") << int(CtRed) << "КОМАНДА КРАСНЫХ" << 0xF44236u;
        QTest::newRow("blue") << int(CtBlue) << "КОМАНДА СИНИХ" << 0x6798B8u;
        QTest::newRow("yellow") << int(CtYellow) << "КОМАНДА ЖЕЛТЫХ" << 0xE6C626u;
        QTest::newRow("green") << int(CtGreen) << "КОМАНДА ЗЕЛЕНЫХ" << 0x25CB7Fu;
        QTest::newRow("none") << int(CtNone) << "" << 0u;
    }
    void teamBars()
    {
        QFETCH(int, team);
        QFETCH(QString, label);
        QFETCH(uint, color);
        const TCustomLang &lang = *GetManagerLanguage()->ActiveLang();
        QCOMPARE(StatisticTeamBarLabel(TTLXCommandType(team), lang), label);
        QCOMPARE(StatisticTeamBarColor(TTLXCommandType(team)), color);
    }

    void tileTextsOfTheNominations()
    {
        // The reference points into the language manager, so it is valid until
        // FreeManagerLanguage() is called.
        const TCustomLang &lang = *GetManagerLanguage()->ActiveLang();
        QCOMPARE(StatisticPlayerTypeCaption(SptSnaiper, lang), QStringLiteral("Снайпер"));
        QCOMPARE(StatisticPlayerTypeDescription(SptSnaiper, lang), QStringLiteral("Максимальная точность"));
        QCOMPARE(StatisticPlayerTypeCaption(SptEconomist, lang), QStringLiteral("Экономный"));
        QCOMPARE(StatisticPlayerTypeDescription(SptKombo, lang), QStringLiteral("Самая длинная серия фрагов"));
    }
};

QTEST_GUILESS_MAIN(TestMainFormStatistic)
#include "test_main_form_statistic.moc"
