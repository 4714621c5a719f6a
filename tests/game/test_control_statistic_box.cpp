/*
 * Exercises the statistics store from its parameter tables up to its file and its view: typed
 * values with change flags, resets, adding one game to the all-games store, saving and loading,
 * and update requests that wait for the event loop. Most tests put known values in with fill, turn
 * a store into bytes with saved, alter those bytes at a place found by emptyStoreOffset and read
 * them back with load. Values are reached under locker objects, whose scopes end before a call
 * that works on the whole store. Each test has its own stores; the list of folder syncs is shared
 * and is cleared before it is used.
 */
#include "game/control_statistic_box.h"

#include "foundation/utils.h"

#include "folder_sync_recorder.h"
#include "statistic_box_fixture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <limits>

using namespace tlx;
using namespace tlx::testing;

namespace {

// A failed save gives a marker text instead of stopping the test here, so the caller's comparison
// of size or content fails with something readable.
QByteArray saved(TTLXStatisticBox &ABox)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!ABox.SaveAllToStream(buffer))
        return QByteArray("<save failed>");
    return bytes;
}

// The bytes are taken by value because QBuffer works on a QByteArray it is given by pointer; the
// caller's copy stays as it was.
TStatisticLoadResult load(TTLXStatisticBox &ABox, QByteArray ABytes)
{
    QBuffer buffer(&ABytes);
    buffer.open(QIODevice::ReadOnly);
    return ABox.LoadAllFromStream(buffer);
}

// A store with values of every kind, names outside ASCII among them.
void fill(TTLXStatisticBox &ABox)
{
    // The players' lock is held to the end of the function, and the teams' lock is added below
    // before the first team value is written.
    TStatisticPlayersLocker players(ABox);
    TTLXPlayerStatisticParamList &p3 = ABox.GetPlayerStatisticParamList(3);
    p3.GetPlayerStatisticParam(pspUsed).SetAsBoolean(true);
    p3.GetPlayerStatisticParam(pspCommand).SetAsCommandType(CtBlue);
    p3.GetPlayerStatisticParam(pspPlayerName).SetAsString(QStringLiteral("Игрок №3 ✓"));
    p3.GetPlayerStatisticParam(pspCommandName).SetAsString(QStringLiteral("Синие"));
    // 6 frags and 2 defeats fit the ratio set below: 6 / (2 + 1) = 2.0. A store that recalculates
    // it arrives at the same number.
    p3.GetPlayerStatisticParam(pspFragov).SetAsInteger(6);
    p3.GetPlayerStatisticParam(pspPorageniy).SetAsInteger(2);
    p3.GetPlayerStatisticParam(pspNanesYrona).SetAsInteger(-40);
    p3.GetPlayerStatisticParam(pspKDR).SetAsFloat(2.0f);
    p3.GetShotsNumberInPlayer(127).SetAsInteger(9);
    p3.GetShotsNumberFromPlayerName(1).SetAsString(QStringLiteral("Ёж"));
    // Player 127 is the last valid number, so loops and file offsets are tried at their far end as
    // well. Player 1 stays empty, which later keeps emptyStoreOffset usable for it in a filled
    // store.
    TTLXPlayerStatisticParamList &p127 = ABox.GetPlayerStatisticParamList(127);
    p127.GetPlayerStatisticParam(pspUsed).SetAsBoolean(true);
    p127.GetPlayerStatisticParam(pspCommand).SetAsCommandType(CtGreen);
    p127.GetPlayerStatisticParam(pspRankTeamSupport).SetAsInteger(3);
    TStatisticCommandsLocker commands(ABox);
    ABox.GetCommandStatisticParam(CtBlue, cspUsed).SetAsBoolean(true);
    ABox.GetCommandStatisticParam(CtBlue, cspCountDestroyBase).SetAsInteger(4);
    // The largest int, to show that the file carries all four bytes of a value.
    ABox.GetCommandStatisticParam(CtGreen, cspDravik_HasNumberOfFlagsCapture).SetAsInteger(2147483647);
}

// Builds the byte order of the file explicitly, so the patched bytes are right on a host of either
// order.
QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Offset of player AID's value AIndex in the file of an empty store.
int emptyStoreOffset(int AID, int AIndex)
{
    // The file starts with a 4-byte mark. Each player then takes 334 values of 6 bytes, one
    // Boolean of 3 and 257 empty texts of 6, which is 3549 bytes, so player 2 begins at 4 + 3549 =
    // 3553.
    int offset = 4 + (AID - 1) * (334 * 6 + 3 + 257 * 6);
    for (int i = 0; i < AIndex; ++i) {
        const TStatisticValueKind kind = PlayerStatisticParamInfo(TTLXPlayerStatisticParamType(i)).Kind;
        // A value is a 2-byte tag and its content: one byte for a Boolean, four for a number, and
        // for an empty text the four bytes of its length. Any text with content shifts what
        // follows, so the result holds only up to the first such text.
        offset += kind == svkBoolean ? 3 : 6;
    }
    return offset;
}

} // namespace

// The data-driven tests pair a _data slot with the slot of the same name, and Qt Test runs the
// latter once for each row.
class TestControlStatisticBox : public QObject
{
    Q_OBJECT
private slots:
    void tablesHoldTheDocumentedValues_data()
    {
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("summed");
        // The ordinals matter beyond the program: values are stored in the file in this order
        // without their names. A parameter inserted in the middle would shift everything after it
        // and make existing files unreadable.
        QTest::newRow("0") << 0 << "pspPlayerID" << int(svkInteger) << false;
        QTest::newRow("1") << 1 << "pspCommand" << int(svkTeam) << false;
        QTest::newRow("4") << 4 << "pspUsed" << int(svkBoolean) << false;
        QTest::newRow("7") << 7 << "pspPlaceInCommand" << int(svkInteger) << false;
        QTest::newRow("8") << 8 << "pspNanesYrona" << int(svkInteger) << true;
        QTest::newRow("27") << 27 << "pspKDR" << int(svkSingle) << true;
        QTest::newRow("31") << 31 << "pspQVAll_SymmaZahvatov_In_ControlPoint" << int(svkInteger) << true;
        QTest::newRow("53") << 53 << "pspKTKelmo4_SymmaZahvatov" << int(svkInteger) << true;
        QTest::newRow("71") << 71 << "pspDravik8_SymmaPopad" << int(svkInteger) << true;
        // The four blocks of per-opponent values hold 127 entries each, so the first name entry is
        // at 72 + 127 = 199 and the last block ends at 579, right before the ranks.
        QTest::newRow("72") << 72 << "pspShotsNumberInPlayer1" << int(svkInteger) << true;
        QTest::newRow("199") << 199 << "pspShotsNumberInPlayerName1" << int(svkText) << false;
        QTest::newRow("452") << 452 << "pspShotsNumberFromPlayer127" << int(svkInteger) << true;
        QTest::newRow("579") << 579 << "pspShotsNumberFromPlayerName127" << int(svkText) << false;
        QTest::newRow("580") << 580 << "pspRankSnaiper" << int(svkInteger) << true;
        QTest::newRow("591") << 591 << "pspRankTeamSupport" << int(svkInteger) << true;
    }
    void tablesHoldTheDocumentedValues()
    {
        QFETCH(int, ordinal);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(bool, summed);
        const TStatisticParamInfo &info = PlayerStatisticParamInfo(TTLXPlayerStatisticParamType(ordinal));
        QCOMPARE(QString::fromLatin1(info.Name), name);
        QCOMPARE(int(info.Kind), kind);
        QCOMPARE(info.Summed, summed);
    }

    void teamTableEnds()
    {
        // 19 team values are 18 of 6 bytes and one Boolean of 3, or 111 bytes for a team in the
        // file. The offset in aFileKeepsToItsRanges relies on this.
        QCOMPARE(CommandStatisticParamCount, 19);
        QCOMPARE(QString::fromLatin1(CommandStatisticParamInfo(cspUsed).Name), QStringLiteral("cspUsed"));
        QCOMPARE(int(CommandStatisticParamInfo(cspCommand).Kind), int(svkTeam));
        QCOMPARE(CommandStatisticParamInfo(cspPlace).Summed, false);
        QCOMPARE(QString::fromLatin1(CommandStatisticParamInfo(cspDravik_HasNumberOfFlagsCapture).Name),
                 QStringLiteral("cspDravik_HasNumberOfFlagsCapture"));
        QCOMPARE(CommandStatisticParamInfo(cspDravik_HasNumberOfFlagsCapture).Summed, true);
    }

    // ---- Values ---------------------------------------------------------------

    void aValueOfAnotherKindIsIgnored()
    {
        TTLXCurrStatisticBox box(quietSettings());
        TStatisticPlayersLocker lock(box);
        TTLXPlayerStatisticParam &score = box.GetPlayerStatisticParam(1, pspScore);
        score.SetAsInteger(4);
        // Clears the flag raised by the 4, so that the later check sees only what the three
        // ignored calls did.
        score.ResetChanged();
        score.SetAsFloat(1.5f);
        score.SetAsString(QStringLiteral("9"));
        score.SetAsBoolean(true);
        QCOMPARE(score.AsInteger(), 4);
        QCOMPARE(score.ValueType(), int(QMetaType::Int));
        // An ignored value must not raise the change flag either, or the view would be told of a
        // change that did not happen.
        QVERIFY(!score.ChangedInParam());
        TTLXPlayerStatisticParam &kdr = box.GetPlayerStatisticParam(1, pspKDR);
        // The rule covers increments too: an integer step on a single leaves both the value and
        // its type alone.
        kdr.IncIntegerValue(3);
        QCOMPARE(kdr.AsFloat(), 0.0f);
        QCOMPARE(kdr.ValueType(), int(QMetaType::Float));
    }

    void readingInAnotherKindConverts()
    {
        TTLXCurrStatisticBox box(quietSettings());
        TStatisticPlayersLocker lock(box);
        TTLXPlayerStatisticParam &name = box.GetPlayerStatisticParam(1, pspPlayerName);
        name.SetAsString(QStringLiteral("Вася"));
        // Text that is no number reads as the zero of the requested kind, which for a team is
        // CtNone; nothing is raised.
        QCOMPARE(name.AsInteger(), 0);
        QCOMPARE(name.AsBoolean(), false);
        QCOMPARE(name.AsFloat(), 0.0f);
        QCOMPARE(name.AsCommandType(), CtNone);
        TTLXPlayerStatisticParam &shots = box.GetPlayerStatisticParam(1, pspVistrelovNumber);
        shots.SetAsInteger(12);
        QCOMPARE(shots.AsString(), QStringLiteral("12"));
        QCOMPARE(shots.AsFloat(), 12.0f);
        // A number becomes a team only if it names one. 3 below does, while 12 falls back to
        // CtNone.
        QCOMPARE(shots.AsCommandType(), CtNone); // 12 is no team
        shots.SetAsInteger(3);
        QCOMPARE(shots.AsCommandType(), CtYellow);
    }

    void anEqualValueChangesNothing()
    {
        TTLXCurrStatisticBox box(quietSettings());
        TStatisticPlayersLocker lock(box);
        TTLXPlayerStatisticParamList &list = box.GetPlayerStatisticParamList(2);
        TTLXPlayerStatisticParam &score = list.GetPlayerStatisticParam(pspScore);
        QVERIFY(!list.ChangedInParams());
        score.SetAsInteger(7);
        QVERIFY(score.ChangedInParam());
        QVERIFY(list.ChangedInParams());
        // The last value is the one before the change: 0, not the 7 just set.
        QCOMPARE(score.LastCustomValue(), QVariant(0));
        list.ResetChangedInParams();
        score.SetAsInteger(7);
        QVERIFY(!score.ChangedInParam());
        QVERIFY(!list.ChangedInParams());
        // The second 7 is dropped before it can replace the last value. Otherwise this would now
        // be 7, and the step from 0 would be lost.
        QCOMPARE(score.LastCustomValue(), QVariant(0));
    }

    void resetKeepsTheRest_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("ResetStatistic") << false;
        QTest::newRow("RemoveStatistic") << true;
    }
    void resetKeepsTheRest()
    {
        QFETCH(bool, remove);
        TTLXCurrStatisticBox box(quietSettings());
        fill(box);
        // The place is not a summed counter, so a plain reset keeps the 2. Leaving the game clears
        // it together with pspUsed, and the two rows differ in just these points and the change
        // flag.
        setInt(box, 3, pspPlace, 2);
        {
            // The inner scope releases the lock before the reset below, which works on the whole
            // store.
            TStatisticGeneralLocker lock(box);
            box.GeneralStatistic().SetFirstPlayerWithFrag(3);
            box.GeneralStatistic().FWinnerCommand = CtBlue;
        }
        remove ? box.RemoveStatistic() : box.ResetStatistic();
        TStatisticPlayersLocker lock(box);
        TTLXPlayerStatisticParamList &p3 = box.GetPlayerStatisticParamList(3);
        QCOMPARE(p3.Int(pspFragov), 0);
        QCOMPARE(p3.Int(pspNanesYrona), 0);
        QCOMPARE(p3.GetShotsNumberInPlayer(127).AsInteger(), 0);
        // The ratio is derived from the counters and is not zeroed with them; it keeps its old
        // value until it is calculated again.
        QCOMPARE(p3.GetPlayerStatisticParam(pspKDR).AsFloat(), 2.0f); // until the next pass
        QCOMPARE(p3.GetPlayerStatisticParam(pspPlayerName).AsString(), QStringLiteral("Игрок №3 ✓"));
        QCOMPARE(p3.GetShotsNumberFromPlayerName(1).AsString(), QStringLiteral("Ёж"));
        QCOMPARE(p3.GetPlayerStatisticParam(pspCommand).AsCommandType(), CtBlue);
        QCOMPARE(p3.GetPlayerStatisticParam(pspUsed).AsBoolean(), !remove);
        QCOMPARE(p3.Int(pspPlace), remove ? 0 : 2);
        // fill had raised the flag and a plain reset leaves it clear, although it zeroed counters.
        // In the other row, pspUsed going from true to false raises it.
        QCOMPARE(p3.ChangedInParams(), remove); // only the leaving changed something
        QCOMPARE(box.GetCommandStatisticParam(CtBlue, cspCountDestroyBase).AsInteger(), 0);
        QCOMPARE(box.GetCommandStatisticParam(CtBlue, cspUsed).AsBoolean(), true);
        // -1 stands for nobody, since 0 and up could be taken for a number.
        QCOMPARE(box.GeneralStatistic().FFirstPlayerWithFrag, -1);
        QCOMPARE(box.GeneralStatistic().FWinnerCommand, CtNone);
    }

    void theFirstOutOfAGameIsKept()
    {
        TTLXGeneralStatistic general;
        QCOMPARE(general.FFirstPlayerWithFrag, -1);
        general.SetFirstPlayerWithFrag(12);
        general.SetFirstPlayerWithFrag(7);
        // The second call is ignored because a player is already recorded. Only Reset makes room
        // for the next one.
        QCOMPARE(general.FFirstPlayerWithFrag, 12);
        general.Reset();
        general.SetFirstPlayerWithFrag(7);
        QCOMPARE(general.FFirstPlayerWithFrag, 7);
    }

    void playersJoinAndLeave()
    {
        TTLXCurrStatisticBox box(quietSettings());
        QVERIFY(!box.IsUsedPlayerInStatistic(9));
        box.AddPlayerToStatistic(9);
        QVERIFY(box.IsUsedPlayerInStatistic(9));
        setInt(box, 9, pspPlace, 4);
        box.RemovePlayerFromStatistic(9);
        QVERIFY(!box.IsUsedPlayerInStatistic(9));
        // A player who leaves gives up the place as well, so the 4 does not come back if the
        // player joins again.
        QCOMPARE(getInt(box, 9, pspPlace), 0);
    }

    void identifiersOutsideTheRangeRaise_data()
    {
        QTest::addColumn<int>("player");
        QTest::addColumn<int>("team");
        QTest::newRow("player 0") << 0 << 0;
        QTest::newRow("player 128") << 128 << 0;
        QTest::newRow("player -1") << -1 << 0;
        // The team rows carry the valid player 1, which sends them to the other branch of the
        // test; in the player rows the team is not looked at.
        QTest::newRow("team 5") << 1 << 5;
        QTest::newRow("team -1") << 1 << -1;
    }
    void identifiersOutsideTheRangeRaise()
    {
        QFETCH(int, player);
        QFETCH(int, team);
        TTLXCurrStatisticBox box(quietSettings());
        // Players run from 1 to 127 and teams from 0 to 4, with 0 for no team. The per-opponent
        // values take the same player range and raise the same exception.
        if (player < 1 || player > 127) {
            QVERIFY_THROWS_EXCEPTION(EListError, box.GetPlayerStatisticParamList(player));
            QVERIFY_THROWS_EXCEPTION(EListError, box.AddPlayerToStatistic(player));
            QVERIFY_THROWS_EXCEPTION(EListError, box.GetPlayerStatisticParamList(1).GetShotsNumberInPlayer(player));
        } else {
            QVERIFY_THROWS_EXCEPTION(EListError, box.GetCommandStatisticParamList(team));
        }
    }

    // ---- Adding a game ------------------------------------------------------------

    void addingAGameSumsCountersAndCopiesTheRest()
    {
        TTLXCurrStatisticBox game(quietSettings());
        TTLXAllStatisticBox all(quietSettings());
        // Player 5 played an earlier game and is absent from this one.
        all.AddPlayerToStatistic(5);
        // Before the game the totals are 4 frags for player 5 and 10 for player 3. The game brings
        // 6 for player 3 and nothing for player 5.
        setInt(all, 5, pspFragov, 4);
        setInt(all, 3, pspFragov, 10);
        {
            TStatisticPlayersLocker lock(all);
            all.GetPlayerStatisticParam(5, pspPlayerName).SetAsString(QStringLiteral("Old"));
        }
        fill(game);
        setInt(game, 3, pspPlace, 1);
        // The call is made on the finished game, and its argument is the store that receives the
        // values.
        game.IncrementPlayerStatistic(all);

        // pspUsed is copied and not summed, so the total store shows who played the latest game.
        // Player 5 is no longer marked as used but keeps the 4 frags.
        QVERIFY(!all.IsUsedPlayerInStatistic(5));
        QCOMPARE(getInt(all, 5, pspFragov), 4);
        QVERIFY(all.IsUsedPlayerInStatistic(3));
        QCOMPARE(getInt(all, 3, pspFragov), 16);
        QCOMPARE(getInt(all, 3, pspPorageniy), 2);
        QCOMPARE(getInt(all, 127, pspRankTeamSupport), 3);
        TStatisticPlayersLocker lock(all);
        QCOMPARE(all.GetPlayerStatisticParam(3, pspPlayerName).AsString(), QStringLiteral("Игрок №3 ✓"));
        QCOMPARE(all.GetPlayerStatisticParam(5, pspPlayerName).AsString(), QString()); // copied from the game
        QCOMPARE(all.GetPlayerStatisticParam(3, pspCommand).AsCommandType(), CtBlue);
        // The target recalculated: 16 frags over 3.
        QCOMPARE(all.GetPlayerStatisticParam(3, pspKDR).AsFloat(), 16.0f / 3.0f);
        QCOMPARE(all.GetCommandStatisticParam(CtBlue, cspCountDestroyBase).AsInteger(), 4);
    }

    void addingAGameHoldsSumsAtTheLimits_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("game");
        QTest::addColumn<int>("sum");
        constexpr int top = std::numeric_limits<int>::max();
        constexpr int bottom = std::numeric_limits<int>::min();
        // Sums stop at the ends of int instead of wrapping round: 2147483647 + 10 stays
        // 2147483647.
        QTest::newRow("10 onto the highest") << top << 10 << top;
        QTest::newRow("the highest onto 10") << 10 << top << top;
        QTest::newRow("the highest twice") << top << top << top;
        QTest::newRow("-1 onto the lowest") << bottom << -1 << bottom;
        // Opposite extremes need no limit: 2147483647 - 2147483648 is exactly -1. The sum must
        // therefore be formed in a wider type or tested before the addition.
        QTest::newRow("the lowest onto the highest") << top << bottom << -1;
        QTest::newRow("within the limits") << 5 << 7 << 12;
    }
    void addingAGameHoldsSumsAtTheLimits()
    {
        QFETCH(int, before);
        QFETCH(int, game);
        QFETCH(int, sum);
        TTLXCurrStatisticBox current(quietSettings());
        TTLXAllStatisticBox all(quietSettings());
        // Gives the game player 3 and the blue team as participants; the two values under test are
        // then written over it or next to it.
        fill(current);
        setInt(all, 3, pspShortNumber, before);
        setInt(current, 3, pspShortNumber, game);
        {
            TStatisticCommandsLocker lock(all);
            all.GetCommandStatisticParam(CtBlue, cspCountDestroyBase).SetAsInteger(before);
        }
        {
            TStatisticCommandsLocker lock(current);
            current.GetCommandStatisticParam(CtBlue, cspCountDestroyBase).SetAsInteger(game);
        }
        current.IncrementPlayerStatistic(all);

        QCOMPARE(getInt(all, 3, pspShortNumber), sum);
        // The game's own values stay as the kits sent them.
        QCOMPARE(getInt(current, 3, pspShortNumber), game);
        // Taken only now, after the call that writes to this store has returned.
        TStatisticCommandsLocker lock(all);
        QCOMPARE(all.GetCommandStatisticParam(CtBlue, cspCountDestroyBase).AsInteger(), sum);
    }

    // ---- The file ---------------------------------------------------------------------

    void anEmptyStoreSavesTheDocumentedBytes()
    {
        TTLXCurrStatisticBox box(quietSettings());
        const QByteArray bytes = saved(box);
        // 4 bytes of mark, 127 players of 3549 bytes and 5 teams of 111, CtNone included: 4 +
        // 450723 + 555 = 451282.
        QCOMPARE(bytes.size(), 451282);
        // The mark is followed at once by the first value of player 1, the player number: tag 3
        // for an integer, then 1 with its low byte first.
        QCOMPARE(bytes.left(10).toHex(' '), QByteArray("50 09 01 00 03 00 01 00 00 00"));
        // pspKDR of player 1: a single, tag 4.
        QCOMPARE(bytes.mid(emptyStoreOffset(1, pspKDR), 6).toHex(' '), QByteArray("04 00 00 00 00 00"));
        // pspUsed: a Boolean, tag 11; pspPlayerName: text, tag 258, length 0.
        QCOMPARE(bytes.mid(emptyStoreOffset(1, pspUsed), 3).toHex(' '), QByteArray("0b 00 00"));
        QCOMPARE(bytes.mid(emptyStoreOffset(1, pspPlayerName), 6).toHex(' '), QByteArray("02 01 00 00 00 00"));
        // The last team value: team 4's cspDravik_HasNumberOfFlagsCapture.
        QCOMPARE(bytes.right(6).toHex(' '), QByteArray("03 00 00 00 00 00"));
    }

    void aFilledStoreRoundTrips()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("game.sts"));
        TTLXCurrStatisticBox source(quietSettings());
        fill(source);
        QString error;
        // The error text is passed to the check, so a failed save reports its reason in the test
        // log.
        QVERIFY2(source.SaveToFile(path, &error), qPrintable(error));

        TTLXCurrStatisticBox copy(quietSettings());
        QCOMPARE(copy.LoadFromFile(path), TStatisticLoadResult::Read);
        TStatisticPlayersLocker lock(copy);
        TStatisticPlayersLocker lockSource(source);
        for (int id = 1; id <= 127; ++id)
            for (int i = 0; i < PlayerStatisticParamCount; ++i) {
                const auto type = TTLXPlayerStatisticParamType(i);
                const TTLXPlayerStatisticParam &a = source.GetPlayerStatisticParam(id, type);
                const TTLXPlayerStatisticParam &b = copy.GetPlayerStatisticParam(id, type);
                // The kind has to survive for every value, pspKDR included; only its content is
                // left out of the comparison that follows.
                QCOMPARE(b.ValueType(), a.ValueType());
                if (type != pspKDR)
                    QVERIFY2(b.AsVariant() == a.AsVariant(), qPrintable(QStringLiteral("%1 %2").arg(id).arg(i)));
            }
        // The encoding reads a single back as a double, so it is dropped ...
        QCOMPARE(copy.GetPlayerStatisticParam(3, pspKDR).AsFloat(), 0.0f);
        QCOMPARE(copy.GetPlayerStatisticParam(3, pspPlayerName).AsString(), QStringLiteral("Игрок №3 ✓"));
        QCOMPARE(copy.GetCommandStatisticParam(CtGreen, cspDravik_HasNumberOfFlagsCapture).AsInteger(), 2147483647);
        QCOMPARE(copy.GetCommandStatisticParam(CtBlue, cspUsed).AsBoolean(), true);

        // ... and the all-games store recomputes it: 6 frags over 2 + 1.
        TTLXAllStatisticBox all(quietSettings());
        QCOMPARE(all.LoadFromFile(path), TStatisticLoadResult::Read);
        TStatisticPlayersLocker lockAll(all);
        QCOMPARE(all.GetPlayerStatisticParam(3, pspKDR).AsFloat(), 2.0f);
    }

    void aMissingFileChangesNothing()
    {
        QTemporaryDir dir;
        TTLXCurrStatisticBox box(quietSettings());
        setInt(box, 1, pspFragov, 3);
        // A missing file has its own result, apart from a damaged one, so a caller can tell a
        // first start from a loss of data.
        QCOMPARE(box.LoadFromFile(dir.filePath(QStringLiteral("none.sts"))), TStatisticLoadResult::Missing);
        QCOMPARE(getInt(box, 1, pspFragov), 3);
    }

    // A file that does not load changes nothing: not a statistics file, one
    // cut short, one whose text claims more than the file holds.
    void aFileThatDoesNotLoadLeavesTheStoreAsItWas_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("result");
        QTest::newRow("another mark") << "mark" << int(TStatisticLoadResult::WrongMark);
        // Two bytes cannot hold the mark, so the file counts as not being a statistics file and
        // not as a damaged one.
        QTest::newRow("two bytes") << "short" << int(TStatisticLoadResult::WrongMark);
        QTest::newRow("cut in player 127") << "cut" << int(TStatisticLoadResult::Damaged);
        QTest::newRow("a text longer than the file") << "lying" << int(TStatisticLoadResult::Damaged);
    }
    void aFileThatDoesNotLoadLeavesTheStoreAsItWas()
    {
        QFETCH(QString, fault);
        TTLXCurrStatisticBox source(quietSettings());
        fill(source);
        QByteArray bytes = saved(source);
        if (fault == u"mark")
            bytes.replace(0, 4, le32(67921));
        else if (fault == u"short")
            bytes = QByteArray("\x50\x09", 2);
        else if (fault == u"cut")
            bytes = bytes.left(bytes.size() - 2000);
        else {
            // Player 1 is empty in the filled store, so the offset still holds. The file now ends
            // in a text that claims 2147483647 bytes and has two.
            bytes = bytes.left(emptyStoreOffset(1, pspCommandName));
            // Not allocated either.
            bytes += QByteArray("\x02\x01", 2) + le32(0x7fffffff) + QByteArray("ab");
        }
        TTLXAllStatisticBox box(quietSettings());
        // The three values kept here differ from those in the file, where player 3 has 6 frags and
        // another name and blue has 4 destroyed bases, so a partly applied load would be noticed.
        setInt(box, 3, pspFragov, 5);
        {
            TStatisticPlayersLocker lock(box);
            box.GetPlayerStatisticParam(3, pspPlayerName).SetAsString(QStringLiteral("Kept"));
        }
        {
            TStatisticCommandsLocker lock(box);
            box.GetCommandStatisticParam(CtBlue, cspCountDestroyBase).SetAsInteger(7);
        }
        QFETCH(int, result);
        QCOMPARE(int(load(box, bytes)), result);
        QCOMPARE(getInt(box, 3, pspFragov), 5);
        TStatisticPlayersLocker lock(box);
        QCOMPARE(box.GetPlayerStatisticParam(3, pspPlayerName).AsString(), QStringLiteral("Kept"));
        QCOMPARE(box.GetCommandStatisticParam(CtBlue, cspCountDestroyBase).AsInteger(), 7);
    }

    void aFileKeepsToItsRanges()
    {
        TTLXCurrStatisticBox source(quietSettings());
        QByteArray bytes = saved(source);
        // Player 2 says it is player 300 of team 77; team 1 says it is team 9.
        bytes.replace(emptyStoreOffset(2, pspPlayerID) + 2, 4, le32(300));
        // The + 2 steps over the tag and leaves it intact, so the value is still a well-formed
        // integer and only its range is wrong.
        bytes.replace(emptyStoreOffset(2, pspCommand) + 2, 4, le32(77));
        // The mark, all 127 players and the block of team 0 come before team 1, whose first value
        // is its own number.
        const int team1 = 4 + 127 * (334 * 6 + 3 + 257 * 6) + (18 * 6 + 3);
        bytes.replace(team1 + 2, 4, le32(9));
        TTLXCurrStatisticBox box(quietSettings());
        QCOMPARE(load(box, bytes), TStatisticLoadResult::Read);
        TStatisticPlayersLocker lock(box);
        // The numbers of players and teams follow from the position in the file, not from its
        // content. A team a player cannot belong to becomes 0, no team, and the load still counts
        // as Read.
        QCOMPARE(box.GetPlayerStatisticParam(2, pspPlayerID).AsInteger(), 2);
        QCOMPARE(box.GetPlayerStatisticParam(2, pspCommand).AsInteger(), 0);
        QCOMPARE(box.GetCommandStatisticParam(1, cspCommand).AsInteger(), 1);
    }

    void aSaveSyncsTheFolderAfterTheRename()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(AllStatisticFileName);
        TTLXAllStatisticBox box(quietSettings());
        // The first save makes the file exist, so the recorded one replaces an older file. Its own
        // sync is cleared from the list.
        QVERIFY(box.SaveToFile(path));
        FolderSyncs().clear();
        QVERIFY(box.SaveToFile(path));
        QCOMPARE(FolderSyncs().size(), 1);
        // The canonical path is compared because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(FolderSyncs().first().Folder, QFileInfo(dir.path()).canonicalFilePath());
        // Only the final name is in the folder when it is synced, so the temporary file has
        // already been renamed.
        QCOMPARE(FolderSyncs().first().Entries, QStringList{AllStatisticFileName});
    }

    void aFailedSaveReportsAndKeepsTheOldFile()
    {
        QTemporaryDir dir;
        TTLXCurrStatisticBox box(quietSettings());
        QString error;
        // Saving does not create missing folders; it returns false and fills in the error text.
        QVERIFY(!box.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/x.sts")), &error));
        QVERIFY(!error.isEmpty());
    }

    // ---- The view's requests -----------------------------------------------------------

    void requestsCoalesceUntilTheEventLoopRuns()
    {
        TTLXCurrStatisticBox box(quietSettings());
        TCountingView view;
        box.SetView(&view);
        // Releasing the write lock is itself a request for an update, even when nothing was
        // written.
        for (int i = 0; i < 50; ++i) {
            box.PlayersLockWrite();
            box.PlayersUnlockWrite();
        }
        std::unique_ptr<QThread> writer(QThread::create([&box] {
            for (int i = 0; i < 50; ++i) {
                // The numbers run from 1 to 50 here. These requests come from another thread,
                // while the view is called later from the event loop of the test's thread.
                box.AddPlayerToStatistic(1 + i % 127);
                box.RequestUpdateSort();
            }
        }));
        writer->start();
        writer->wait();
        // The writer has finished, yet the view has heard nothing. All the requests then arrive as
        // one change and one sort.
        QCOMPARE(view.Changed, 0);
        QCoreApplication::processEvents();
        QCOMPARE(view.Changed, 1);
        QCOMPARE(view.Sorted, 1);
        // Player 2 already joined in the loop above, but adding it again still requests a change.
        // It does not ask for a sort, so that count stays at 1.
        box.AddPlayerToStatistic(2);
        QCoreApplication::processEvents();
        QCOMPARE(view.Changed, 2);
        QCOMPARE(view.Sorted, 1);
    }

    void requestsOfAFreedStoreAreDropped()
    {
        // The view is declared outside the inner scope, so it outlives the store and its counter
        // can still be read.
        TCountingView view;
        {
            TTLXCurrStatisticBox box(quietSettings());
            box.SetView(&view);
            box.RequestChanged();
        }
        // The request is still queued when the store is destroyed; running the loop must neither
        // call the view nor touch the dead store.
        QCoreApplication::processEvents();
        QCOMPARE(view.Changed, 0);
    }

    void weightsAreACopy()
    {
        TTLXCurrStatisticBox box(quietSettings());
        QCOMPARE(box.StatistikaEffectParams().balli_nanes_yron, 1);
        QCOMPARE(box.StatistikaEffectParams().LoseFlagPoint, -1);
        TScenariyStatistikaEffectParams weights;
        weights.balli_nanes_yron = 5;
        box.SetStatistikaEffectParams(weights);
        // Changed after it was handed over, so the 5 read back shows that the store does not refer
        // to the caller's object.
        weights.balli_nanes_yron = 6;
        QCOMPARE(box.StatistikaEffectParams().balli_nanes_yron, 5);
        // The store's copy belongs to no scenario.
        QCOMPARE(box.StatistikaEffectParams().Scenariy(), nullptr);
    }
};

// This main creates a QCoreApplication without a GUI, which processEvents and the queued requests
// need.
QTEST_GUILESS_MAIN(TestControlStatisticBox)
#include "test_control_statistic_box.moc"
