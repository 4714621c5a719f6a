/*
 * Checks the list of nine conditions that can end a game: their order and names, their ini text,
 * copying, and the winner each one records. A condition's position in the list equals its type,
 * and the tests reach the concrete classes through a cast by type. Settings go through
 * SaveToFile() into text, through a temporary file, and back by LoadFromFile(). The winner is
 * running state that neither the saved text nor Assign() carries.
 */
#include "game/condition_end_game.h"

#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "scenario_file_texts.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

QByteArray textOf(const TMemIniFileSave &AIni)
{
    // Lines() leaves out the line ends, so CR LF is added here, also after the last line, and
    // expected texts have to end in it.
    QByteArray out;
    for (const QString &line : AIni.Lines())
        out += line.toUtf8() + "\r\n";
    return out;
}

// Equal texts mean equal saved settings. The winner is not part of the text and needs a check of
// its own.
QByteArray savedList(const TConditionEndGameList &AList)
{
    TMemIniFileSave ini(QString{});
    AList.SaveToFile(ini);
    return textOf(ini);
}

// The result is null when the list has no condition of AType or when C is not its class, so the
// two arguments have to belong together.
template <class C>
C *as(const TConditionEndGameList &AList, TConditionEndGameType AType)
{
    return dynamic_cast<C *>(AList.GetConditionsByName(AType));
}

} // namespace

class TestConditionEndGame : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

    // Each call replaces the content of the same file, so the tests load from a reader before they
    // make another. Null means that the file could not be opened for writing.
    std::unique_ptr<TMemIniFileLoad> iniOf(const QByteArray &ABody)
    {
        const QString name = home.filePath(QStringLiteral("conditions.scna"));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return nullptr;
        f.write(ABody);
        f.close();
        return std::make_unique<TMemIniFileLoad>(name);
    }

private slots:
    // Runs before the other tests, so the program directory is the temporary one before a list is
    // built or a language is requested.
    void initTestCase() { SetExeDir(home.path()); }
    // Runs once after the last test, when no test needs the language texts any more.
    void cleanupTestCase() { FreeManagerLanguage(); }

    void nineConditionsInTypeOrder()
    {
        TConditionEndGameList list;
        TCustomLang *lang = GetManagerLanguage()->ActiveLang();
        // The first six names come from the active language, so they are compared with its fields
        // and not with fixed strings. The next two are fixed texts, and the last is the fallback
        // that contains the class name.
        const QStringList names = {lang->ConditionZahvatKT_DiscriptionText,
                                   lang->ConditionPopadanijInDravik_DiscriptionText,
                                   lang->ConditionOnePlayer_DiscriptionText,
                                   lang->ConditionOneCommand_DiscriptionText,
                                   lang->ConditionScoreMax_DiscriptionText,
                                   lang->ConditionBaseDestroy_DiscriptionText,
                                   QStringLiteral("Игра закончится досрочно если бомба будет взорвана"),
                                   QStringLiteral("Игра закончится досрочно если бомба будет разминирована"),
                                   QStringLiteral("Condition not name: TConditionEndGame_CaptureFlag")};
        const QStringList suffixes = {"ZahvatKT",    "PopadanijInDravik", "OnePlayer",      "OneCommand", "ScoresMax",
                                      "BaseDestroy", "BombDetonation",    "BombDeactivate", "CaptureFlag"};
        QCOMPARE(list.ConditionsCount(), 9);
        for (int i = 0; i < 9; ++i) {
            TConditionEndGameCustom *c = list.GetConditionsByIndex(i);
            QCOMPARE(int(c->ConditionEndGameType()), i);
            // SectionIni() gives only the suffix; in the file the header has ConditionsEndGame_
            // before it.
            QCOMPARE(c->SectionIni(), suffixes[i]);
            QCOMPARE(c->ConditionName(), names[i]);
            QVERIFY(!c->Enabled());
            QVERIFY(!c->IsExecute());
            QCOMPARE(list.GetConditionsByName(TConditionEndGameType(i)), c);
        }
        QVERIFY(as<TConditionEndGame_ZahvatKT>(list, cegZahvatKT));
        QVERIFY(as<TConditionEndGame_BombDeactivate>(list, cegBombDeactivate));
        QVERIFY(as<TConditionEndGame_CaptureFlag>(list, cegCaptureFlag));
        QVERIFY_THROWS_EXCEPTION(EListError, list.GetConditionsByIndex(9));
        // A type without a condition gives null, while a position outside the list throws.
        QCOMPARE(list.GetConditionsByName(TConditionEndGameType(9)), nullptr);
    }

    // CreateCondition() does not fail on an unknown type such as 12: it gives an object of the
    // base class, recognisable by the class name in its text.
    void aTypeOutsideTheNineIsThePlainBase()
    {
        auto c = TConditionEndGameList::CreateCondition(TConditionEndGameType(12));
        QCOMPARE(c->ConditionName(), QStringLiteral("Condition not name: TConditionEndGameCustom"));
        QCOMPARE(c->SectionIni(), QString());
        QVERIFY(!c->IsExecute());
    }

    void aNewListIsWrittenKeyByKey() { QCOMPARE(savedList(TConditionEndGameList()), NewConditionSections()); }

    void missingKeysGiveTheReadingDefaults()
    {
        TConditionEndGameList list;
        // Enabled beforehand, so a load that left missing keys alone would fail the loop at the
        // end.
        as<TConditionEndGame_OnePlayer>(list, cegOnePlayer)->SetEnabled(true);
        // The reader is owned by a temporary that lives until the end of this statement, so it is
        // valid for the whole load.
        list.LoadFromFile(*iniOf("[General]\r\nName=x\r\n"));
        auto *zahvat = as<TConditionEndGame_ZahvatKT>(list, cegZahvatKT);
        QCOMPARE(zahvat->CountZahvat, 1);
        QCOMPARE(zahvat->TimeZahvat, 1);
        QCOMPARE(zahvat->ScoresZahvat, 1);
        QCOMPARE(as<TConditionEndGame_CaptureFlag>(list, cegCaptureFlag)->FlagCount, 1);
        QCOMPARE(as<TConditionEndGame_ScoresMax>(list, cegScoresMax)->ScoresCommand, 1);
        QCOMPARE(as<TConditionEndGame_PopadanijInDravik>(list, cegPopadanijInDravik)->SumPopadanijInDravik, 1);
        for (int i = 0; i < 9; ++i)
            QVERIFY(!list.GetConditionsByIndex(i)->Enabled());
    }

    void valuesComeBackFromTheFile()
    {
        TConditionEndGameList list;
        // Enables positions 0, 2, 4, 6 and 8, so neighbours differ and a switch read from the next
        // section would show.
        for (int i = 0; i < 9; ++i)
            list.GetConditionsByIndex(i)->SetEnabled(i % 2 == 0);
        auto *zahvat = as<TConditionEndGame_ZahvatKT>(list, cegZahvatKT);
        zahvat->CountZahvat = 3;
        zahvat->TimeZahvat = 7;
        zahvat->ScoresZahvat = 120;
        zahvat->TimeZahvatEnabled = true;
        as<TConditionEndGame_PopadanijInDravik>(list, cegPopadanijInDravik)->SumPopadanijInDravik = 25;
        auto *score = as<TConditionEndGame_ScoresMax>(list, cegScoresMax);
        score->ScoresPlayer = 40;
        score->ScoresCommandEnabled = true;
        auto *flag = as<TConditionEndGame_CaptureFlag>(list, cegCaptureFlag);
        flag->MaxFlagsForRound = true;
        flag->FlagCount = 4;
        const QByteArray text = savedList(list);
        // The first and the last section are compared with literal text, because a round trip
        // alone would miss a key misspelt alike in saving and loading.
        QVERIFY(text.startsWith("[ConditionsEndGame_ZahvatKT]\r\nEnabled=1\r\nCountZahvat=3\r\nTimeZahvat=7\r\n"
                                "ScoresZahvat=120\r\nCountZahvatEnabled=0\r\nTimeZahvatEnabled=1\r\n"));
        // Key names can differ from the fields: MaxFlagsForRound is saved as
        // MaxFlagsForRoundEnabled.
        QVERIFY(text.endsWith("[ConditionsEndGame_CaptureFlag]\r\nEnabled=1\r\nAllFlagCaptureEnabled=0\r\n"
                              "BringNeedFlagCountEnabled=0\r\nMaxFlagsForRoundEnabled=1\r\nFlagCount=4\r\n"));

        TConditionEndGameList back;
        back.LoadFromFile(*iniOf(text));
        QCOMPARE(savedList(back), text);
        QCOMPARE(as<TConditionEndGame_ScoresMax>(back, cegScoresMax)->ScoresPlayer, 40);
        QVERIFY(back.GetConditionsByIndex(8)->Enabled());
        QVERIFY(!back.GetConditionsByIndex(7)->Enabled());
    }

    // Section names are matched without case as well. The expected values differ from the defaults
    // for missing keys, off and 1, so the lines must really have been found.
    void keysAreReadWithoutCase()
    {
        TConditionEndGameList list;
        list.LoadFromFile(*iniOf("[conditionsendgame_captureflag]\r\nenabled=1\r\nbringneedflagcountenabled=1\r\nflagcount=6\r\n"));
        auto *flag = as<TConditionEndGame_CaptureFlag>(list, cegCaptureFlag);
        QVERIFY(flag->Enabled());
        QVERIFY(flag->BringNeedFlagCount);
        QCOMPARE(flag->FlagCount, 6);
    }

    void assignCopiesSwitchesAndLimits()
    {
        TConditionEndGameList source;
        for (int i = 0; i < 9; ++i)
            source.GetConditionsByIndex(i)->SetEnabled(true);
        auto *flag = as<TConditionEndGame_CaptureFlag>(source, cegCaptureFlag);
        flag->AllFlagCapture = true;
        flag->BringNeedFlagCount = true;
        flag->MaxFlagsForRound = true;
        flag->FlagCount = 9;
        auto *zahvat = as<TConditionEndGame_ZahvatKT>(source, cegZahvatKT);
        zahvat->ScoresZahvat = 77;
        zahvat->CountZahvatEnabled = true;
        as<TConditionEndGame_ScoresMax>(source, cegScoresMax)->ScoresCommand = 500;
        as<TConditionEndGame_PopadanijInDravik>(source, cegPopadanijInDravik)->SumPopadanijInDravik = 8;
        // Gives the source a winner, so that CtNone in the target at the end means something.
        source.GetConditionsByIndex(3)->SetWinerCommand(CtBlue);

        TConditionEndGameList target;
        target.Assign(source);
        // The texts agree although only the source has a winner, so the winner is not saved
        // either.
        QCOMPARE(savedList(target), savedList(source));
        QCOMPARE(as<TConditionEndGame_CaptureFlag>(target, cegCaptureFlag)->FlagCount, 9);
        QVERIFY(as<TConditionEndGame_CaptureFlag>(target, cegCaptureFlag)->AllFlagCapture);
        // The winner belongs to the game that was played, not to the copy.
        QCOMPARE(target.LastWinerCommand(), CtNone);
    }

    // The last winner follows from what the conditions hold at that moment: yellow at position 5
    // comes before red at position 1, and clearing position 5 brings red back. ResetData() clears
    // the winner of each condition, not just the combined answer.
    void lastWinnerAndReset()
    {
        TConditionEndGameList list;
        QCOMPARE(list.LastWinerCommand(), CtNone);
        list.GetConditionsByIndex(1)->SetWinerCommand(CtRed);
        list.GetConditionsByIndex(5)->SetWinerCommand(CtYellow);
        QCOMPARE(list.LastWinerCommand(), CtYellow);
        list.GetConditionsByIndex(5)->SetWinerCommand(CtNone);
        QCOMPARE(list.LastWinerCommand(), CtRed);
        list.GetConditionsByIndex(7)->SetWinerCommand(CtGreen);
        list.ResetData();
        QCOMPARE(list.LastWinerCommand(), CtNone);
        QCOMPARE(list.GetConditionsByIndex(1)->WinerCommand(), CtNone);
    }
};

// The moc file has to follow the class, since Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestConditionEndGame)
#include "test_condition_end_game.moc"
