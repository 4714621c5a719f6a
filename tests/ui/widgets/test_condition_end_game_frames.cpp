// The end-of-game condition frames: one per type, what a new scenario's
// frames show, the order of value and limits (a capture time of 45 stays
// 45 until its field is left; the flag count is brought into 1..255 at
// once), what SaveParams writes and when ValidateParams fails.

#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/widgets/spin_edit.h"
#include "game/condition_end_game.h"
#include "support_shell.h"
#include "ui/widgets/condition_end_game_capture_flag_frame.h"
#include "ui/widgets/condition_end_game_popadanij_in_dravik_frame.h"
#include "ui/widgets/condition_end_game_scores_max_frame.h"
#include "ui/widgets/condition_end_game_zahvat_kt_frame.h"
#include "ui/widgets/scenariy_editor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using namespace tlx;

namespace {

// A condition with its defaults and its frame bound to it, in a window.
template <class TFrame>
struct TBoundFrame
{
    // AType has to be the type that TFrame edits. The frame is left unbound here, so that a test
    // can store values in the condition first and see what the frame makes of them.
    explicit TBoundFrame(TConditionEndGameType AType)
        : Condition(TConditionEndGameList::CreateCondition(AType))
    {
        Frame = new TFrame(&Window);
        Other = new QLineEdit(&Window);
        // Below the tallest frame, 180 pixels high, and inside the 240 of the window: a field to
        // move the focus to.
        Other->move(0, 200);
        Window.resize(420, 240);
    }
    void Bind() { Frame->Initialize(Condition.get()); }
    // C must be the class CreateCondition made for the type: for another one dynamic_cast gives
    // null, and the reference has nothing behind it.
    template <class C>
    C &As() { return *dynamic_cast<C *>(Condition.get()); }

    // Declared before Window, so it is destroyed after it: the frame, a child of Window, keeps a
    // pointer to the condition and must go first.
    std::unique_ptr<TConditionEndGameCustom> Condition;
    QWidget Window;
    TFrame *Frame = nullptr;
    QLineEdit *Other = nullptr;
};

} // namespace

// Checks the way of the settings between a condition and its frame, there and back. Initialize
// brings the condition's values into the fields, ValidateParams judges what is shown, and
// SaveParams writes it to the condition, which stays as it was until then. Tests of stored values
// therefore set them first, then bind, and read the condition after saving. The number fields
// differ: the capture time is brought into its limits when its field is left, the flag count as
// soon as it is bound.
class TestConditionEndGameFrames : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

private slots:
    // Qt Test runs this pair around each data row too, so the rows share no folder and no
    // singletons.
    void init() { home.Begin(); }
    void cleanup() { home.End(); }

    void oneFramePerType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("description");
        QTest::newRow("ZahvatKT") << 0 << "FormConditionEndGame_ZahvatKT" << 180 << "<Описание условия>";
        QTest::newRow("PopadanijInDravik") << 1 << "FormConditionEndGame_PopadanijInDravik" << 110 << "<Описание условия>";
        QTest::newRow("OnePlayer") << 2 << "FormConditionEndGame_OnePlayer" << 110 << "<Описание условия>";
        QTest::newRow("OneCommand") << 3 << "FormConditionEndGame_OneCommand" << 80 << "<Описание условия>";
        QTest::newRow("ScoresMax") << 4 << "FormConditionEndGame_ScoresMax" << 140 << "<Описание условия>";
        QTest::newRow("BaseDestroy") << 5 << "FormConditionEndGame_BaseDestroy" << 80 << "<Описание условия>";
        QTest::newRow("BombDetonation") << 6 << "FormConditionEndGame_BombDetonation" << 80 << "Бомба взорвана";
        QTest::newRow("BombDeactivate") << 7 << "FormConditionEndGame_BombDeactivate" << 80 << "Бомба разминирована";
        QTest::newRow("CaptureFlag") << 8 << "FormConditionEndGame_CaptureFlag" << 180 << "Захват Флага";
        // One past the last type: the factory falls back to the base frame, whose description is
        // empty, and CreateCondition must still give an object, since it is used without a check.
        QTest::newRow("outside the nine") << 9 << "FormConditionEndGameCustom" << 145 << "";
    }
    void oneFramePerType()
    {
        QFETCH(int, type);
        const auto condition = TConditionEndGameList::CreateCondition(TConditionEndGameType(type));
        condition->SetEnabled(true);
        std::unique_ptr<TFormConditionEndGameCustom> frame(CreateConditionFrame(TConditionEndGameType(type)));
        frame->Initialize(condition.get());
        QTEST(frame->objectName(), "frame");
        QTEST(frame->height(), "height");
        QTEST(frame->lblConditionDescriptionText->text(), "description");
        QCOMPARE(frame->lblConditionEnabled->text(), QStringLiteral("Включить"));
        QVERIFY(frame->cbxConditionEnabled->isChecked());
        QVERIFY(!frame->ValidateShown());
        QCOMPARE(frame->ConditionEndGameCustom(), condition.get());
        // Switched on with nothing chosen: only the frames with options
        // (and the base frame, which never passes) fail.
        const bool hasOptions = type == cegZahvatKT || type == cegScoresMax || type == cegCaptureFlag;
        // Type 0 has options and none is chosen, so false; type 2 has none to choose, so true;
        // type 9 has no options either, but the second part makes it false.
        QCOMPARE(frame->ValidateParams(), !hasOptions && type < ConditionEndGameTypeCount);
        frame->cbxConditionEnabled->setChecked(false);
        // Switched off, a condition needs no options: types 0 to 8 pass, 9 still fails.
        QCOMPARE(frame->ValidateParams(), type < ConditionEndGameTypeCount);
        // Saving does not depend on validation: the base frame writes the switch as well, though
        // it has just failed.
        frame->SaveParams();
        QVERIFY(!condition->Enabled());
    }

    void newScenarioFramesShowTheDefaults()
    {
        TBoundFrame<TFormConditionEndGame_ZahvatKT> zahvat(cegZahvatKT);
        zahvat.Bind();
        QCOMPARE(zahvat.Frame->seCountZahvata->Value(), 1);
        QCOMPARE(zahvat.Frame->seTimeZahvata->Value(), 10);
        QCOMPARE(zahvat.Frame->seScoresCommandsZahvata->Value(), 50);
        QVERIFY(!zahvat.Frame->cbZahvatKTCount->isChecked() && !zahvat.Frame->cbZahvatKTTime->isChecked()
                && !zahvat.Frame->cbZahvatKTScores->isChecked());
        QCOMPARE(zahvat.Frame->lblZahvatKTDescriptionTime->text(), QStringLiteral("Настройка времени захвата"));
        TBoundFrame<TFormConditionEndGame_PopadanijInDravik> hits(cegPopadanijInDravik);
        hits.Bind();
        QCOMPARE(hits.Frame->seSumPopadanijInDravik->Value(), 1);
        TBoundFrame<TFormConditionEndGame_ScoresMax> scores(cegScoresMax);
        scores.Bind();
        QCOMPARE(scores.Frame->spMaxScoresPlayer->Value(), 1);
        QCOMPARE(scores.Frame->spMaxScoresCommand->Value(), 1);
        QVERIFY(!scores.Frame->cbMaxScoresPlaer->isChecked() && !scores.Frame->cbMaxScoresCommand->isChecked());
        TBoundFrame<TFormConditionEndGame_CaptureFlag> flag(cegCaptureFlag);
        flag.Bind();
        QCOMPARE(flag.Frame->seCaptureFlag_BringNeedFlagCount->Value(), 1);
        QVERIFY(!flag.Frame->rbCaptureFlag_AllFlagCapture->isChecked()
                && !flag.Frame->rbCaptureFlag_BringNeedFlagCount->isChecked()
                && !flag.Frame->rbCaptureFlag_MaxFlagsForRound->isChecked());
        for (TFormConditionEndGameCustom *f :
             {static_cast<TFormConditionEndGameCustom *>(zahvat.Frame), static_cast<TFormConditionEndGameCustom *>(hits.Frame),
              static_cast<TFormConditionEndGameCustom *>(scores.Frame), static_cast<TFormConditionEndGameCustom *>(flag.Frame)})
            QVERIFY(!f->cbxConditionEnabled->isChecked());
    }

    void clickingTheTextsTogglesTheSwitch()
    {
        TBoundFrame<TFormConditionEndGame_ScoresMax> scores(cegScoresMax);
        scores.Bind();
        scores.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scores.Window));
        QTest::mouseClick(scores.Frame->lblConditionDescriptionText, Qt::LeftButton);
        QVERIFY(scores.Frame->cbxConditionEnabled->isChecked());
        QTest::mouseClick(scores.Frame->lblConditionEnabled, Qt::LeftButton);
        QVERIFY(!scores.Frame->cbxConditionEnabled->isChecked());
        QTest::mouseClick(scores.Frame->lblConditionDescriptionText, Qt::LeftButton);
        // On, off, on: an odd number of clicks leaves the switch different from the condition,
        // which is still off, so the next two checks can tell whether SaveParams moved it.
        QVERIFY(scores.Frame->cbxConditionEnabled->isChecked());
        // Nothing reaches the condition before SaveParams.
        QVERIFY(!scores.Condition->Enabled());
        scores.Frame->SaveParams();
        QVERIFY(scores.Condition->Enabled());
    }

    // An out-of-range value stays as stored while its field is not left.
    void storedOutOfRangeValuesStayUntilLeft_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("afterLeaving");
        // The limits of the time are 1 and 30, so 45 becomes 30 and 0 becomes 1, but only once the
        // field has been left.
        QTest::newRow("above") << 45 << 30;
        QTest::newRow("below") << 0 << 1;
        QTest::newRow("inside") << 12 << 12;
    }
    void storedOutOfRangeValuesStayUntilLeft()
    {
        QFETCH(int, stored);
        TBoundFrame<TFormConditionEndGame_ZahvatKT> zahvat(cegZahvatKT);
        zahvat.As<TConditionEndGame_ZahvatKT>().TimeZahvat = stored;
        // A second odd value whose field is not visited: it has to come through both saves as
        // 5000, so leaving one field must not touch another.
        zahvat.As<TConditionEndGame_ZahvatKT>().CountZahvat = 5000;
        zahvat.Bind();
        QCOMPARE(zahvat.Frame->seTimeZahvata->Value(), stored);
        // Saved with no field visited yet: 45 goes back as 45, so opening and saving a scenario
        // does not change it.
        zahvat.Frame->SaveParams();
        QCOMPARE(zahvat.As<TConditionEndGame_ZahvatKT>().TimeZahvat, stored);
        QCOMPARE(zahvat.As<TConditionEndGame_ZahvatKT>().CountZahvat, 5000);

        zahvat.Window.show();
        zahvat.Window.activateWindow();
        // Focus events need the active window; without the wait the field might not be left at
        // all, and no limit would apply.
        QVERIFY(QTest::qWaitForWindowActive(&zahvat.Window));
        zahvat.Frame->seTimeZahvata->setFocus();
        zahvat.Other->setFocus();
        zahvat.Frame->SaveParams();
        QTEST(zahvat.As<TConditionEndGame_ZahvatKT>().TimeZahvat, "afterLeaving");
        QCOMPARE(zahvat.As<TConditionEndGame_ZahvatKT>().CountZahvat, 5000);
    }

    // The same rule for two other frames: with no field visited, 0, 20000 and 1000 return as they
    // were stored.
    void scoresAndHitsKeepTheirStoredValues()
    {
        TBoundFrame<TFormConditionEndGame_ScoresMax> scores(cegScoresMax);
        scores.As<TConditionEndGame_ScoresMax>().ScoresPlayer = 0;
        scores.As<TConditionEndGame_ScoresMax>().ScoresCommand = 20000;
        scores.Bind();
        scores.Frame->SaveParams();
        QCOMPARE(scores.As<TConditionEndGame_ScoresMax>().ScoresPlayer, 0);
        QCOMPARE(scores.As<TConditionEndGame_ScoresMax>().ScoresCommand, 20000);
        TBoundFrame<TFormConditionEndGame_PopadanijInDravik> hits(cegPopadanijInDravik);
        hits.As<TConditionEndGame_PopadanijInDravik>().SumPopadanijInDravik = 1000;
        hits.Bind();
        hits.Frame->SaveParams();
        QCOMPARE(hits.As<TConditionEndGame_PopadanijInDravik>().SumPopadanijInDravik, 1000);
    }

    // Unlike the time above, this value is limited while binding: 300 is shown as 255 at once, and
    // a save without an edit writes 255. A stored 0 becomes 1 the same way.
    void flagCountIsClampedAtOnce_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("saved");
        QTest::newRow("default 0") << 0 << 1;
        QTest::newRow("above") << 300 << 255;
        QTest::newRow("inside") << 7 << 7;
    }
    void flagCountIsClampedAtOnce()
    {
        QFETCH(int, stored);
        TBoundFrame<TFormConditionEndGame_CaptureFlag> flag(cegCaptureFlag);
        flag.As<TConditionEndGame_CaptureFlag>().FlagCount = stored;
        flag.Bind();
        QTEST(flag.Frame->seCaptureFlag_BringNeedFlagCount->Value(), "saved");
        flag.Frame->SaveParams();
        QTEST(flag.As<TConditionEndGame_CaptureFlag>().FlagCount, "saved");
    }

    // Several ways stored true: the last of all, count, race is shown.
    void flagWayShownIsTheLastStored_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("count");
        QTest::addColumn<bool>("race");
        QTest::addColumn<int>("shown"); // -1 none
        QTest::newRow("none") << false << false << false << -1;
        QTest::newRow("all") << true << false << false << 0;
        QTest::newRow("all and count") << true << true << false << 1;
        QTest::newRow("all three") << true << true << true << 2;
        QTest::newRow("all and race") << true << false << true << 2;
    }
    void flagWayShownIsTheLastStored()
    {
        QFETCH(bool, all);
        QFETCH(bool, count);
        QFETCH(bool, race);
        QFETCH(int, shown);
        TBoundFrame<TFormConditionEndGame_CaptureFlag> flag(cegCaptureFlag);
        auto &c = flag.As<TConditionEndGame_CaptureFlag>();
        c.AllFlagCapture = all;
        c.BringNeedFlagCount = count;
        c.MaxFlagsForRound = race;
        // A condition that is off passes ValidateParams whatever is chosen, so it has to be on for
        // the check below to say anything about the ways.
        c.SetEnabled(true);
        flag.Bind();
        // In the order of the values of shown, 0 to 2; with -1 no index matches, so all three must
        // be unchecked.
        QRadioButton *ways[] = {flag.Frame->rbCaptureFlag_AllFlagCapture, flag.Frame->rbCaptureFlag_BringNeedFlagCount,
                                flag.Frame->rbCaptureFlag_MaxFlagsForRound};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ways[i]->isChecked(), i == shown);
        QCOMPARE(flag.Frame->ValidateParams(), shown >= 0);
        flag.Frame->SaveParams();
        // Saving leaves at most one flag: all three stored true come back as race alone, because
        // the radio buttons show one way only.
        QCOMPARE(c.AllFlagCapture, shown == 0);
        QCOMPARE(c.BringNeedFlagCount, shown == 1);
        QCOMPARE(c.MaxFlagsForRound, shown == 2);
    }

    void optionsAreWrittenBack()
    {
        TBoundFrame<TFormConditionEndGame_ZahvatKT> zahvat(cegZahvatKT);
        zahvat.Bind();
        zahvat.Frame->cbxConditionEnabled->setChecked(true);
        // Switched on with no option it fails; one option of the three is enough below.
        QVERIFY(!zahvat.Frame->ValidateParams());
        zahvat.Frame->cbZahvatKTScores->setChecked(true);
        zahvat.Frame->seScoresCommandsZahvata->SetValue(120);
        QVERIFY(zahvat.Frame->ValidateParams());
        zahvat.Frame->SaveParams();
        const auto &c = zahvat.As<TConditionEndGame_ZahvatKT>();
        QVERIFY(c.Enabled() && !c.CountZahvatEnabled && !c.TimeZahvatEnabled && c.ScoresZahvatEnabled);
        QCOMPARE(c.ScoresZahvat, 120);
        // The options left off keep their numbers, so 1 and 10 are still there if they are
        // switched on later.
        QCOMPARE(c.CountZahvat, 1);
        QCOMPARE(c.TimeZahvat, 10);
    }
};

QTEST_MAIN(TestConditionEndGameFrames)
#include "test_condition_end_game_frames.moc"
