// The kit settings editor on a scenario's kit sets: its lines in both
// program modes, which set each row shows, what Apply writes, the clip
// rule, the role presets and the hostage's locks, and the state column.

#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/game_fixture.h"
#include "game/scenariy_manager.h"
#include "ui/widgets/adaptor_controls.h"
#include "ui/widgets/float_spin_edit.h"
#include "ui/widgets/frm_complect_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

// Lets the program mode be used as a test data column.
Q_DECLARE_METATYPE(tlx::TAppType)

namespace {

// Stands in for the real kits with numbers 1 to 127. A test decides who is online by filling
// FOnline, and the window sees the change the next time it asks.
class TFakeKits : public IAdaptorOnlineList
{
public:
    int Count() const override { return 127; }
    // Indexes count from 0 and kit numbers from 1: index 0 is kit 1 and index 126 is kit 127.
    int NumberAt(int AIndex) const override { return AIndex + 1; }
    // Answers for whatever number is in the set, even a negative one, which the state column test
    // uses to tempt a group row.
    bool Online(int ANumber) const override { return FOnline.contains(ANumber); }
    QSet<int> FOnline;
};

// Gives null when the current mode has no line for AType; several tests depend on that to prove
// that a line is missing.
TCustomComplectParam *LineOf(TformComplectEdit &AForm, TComplectParamType AType)
{
    return AForm.ComplectParamComponentList().FindLine(AType);
}

// Null stands for two cases, no such line or a line with another kind of control, so checking the
// result tests the control type as well.
template <class T> T *LineAs(TformComplectEdit &AForm, TComplectParamType AType)
{
    return dynamic_cast<T *>(LineOf(AForm, AType));
}

// What a line shows, as the operator reads it.
QString Shown(TCustomComplectParam *ALine)
{
    // A missing line gets a text of its own, so a comparison fails with a readable message and no
    // null pointer is followed.
    if (!ALine)
        return QStringLiteral("<none>");
    // The role line has its own class but is read through this function too, so it has to match
    // one of the two combo box casts; otherwise it would come out as "<?>".
    if (auto *l = dynamic_cast<TComboBoxUronComplectParam *>(ALine))
        return l->ComboBox()->currentText();
    if (auto *l = dynamic_cast<TComboBoxPositionComplectParam *>(ALine))
        return l->ComboBox()->currentText();
    if (auto *l = dynamic_cast<TSpinEditIntegerComplectParam *>(ALine))
        return l->SpinEdit()->text();
    // This is the text and not the number, so the result carries the scaling for display: a stored
    // 25 tenths reads "2.5".
    if (auto *l = dynamic_cast<TSpinEditFloatComplectParam *>(ALine))
        return l->SpinEdit()->Text();
    if (auto *l = dynamic_cast<TCheckBoxComplectParam *>(ALine))
        return l->CheckBox()->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (auto *l = dynamic_cast<TTrackBarComplectParam *>(ALine))
        return QString::number(l->TrackBar()->value());
    // A line class not handled above yields this marker, which matches no expected text.
    return QStringLiteral("<?>");
}

// A line's type as its file key, a separator as "S<n>", a header as
// "H<n>:<text>".
QStringList LineKeys(TformComplectEdit &AForm)
{
    // Collects the lines in their order on screen, so one list comparison covers order, grouping
    // and header texts together.
    QStringList keys;
    const TComplectParamComponentList &list = AForm.ComplectParamComponentList();
    for (int i = 0; i < list.Count(); ++i) {
        TCustomComplectParam *line = list.Items(i);
        // Separators and headers are sorted out first, because the last branch reads the line's
        // parameter. A parameter type missing from the row table adds no key, and the list then
        // comes out too short.
        if (auto *s = dynamic_cast<TSeparatorComplectParam *>(line))
            keys << QStringLiteral("S%1").arg(s->Number());
        else if (auto *h = dynamic_cast<THeaderComplectParam *>(line))
            keys << QStringLiteral("H%1:%2").arg(h->Number()).arg(h->Label()->text());
        else
            for (const TComplectParamRow &row : ComplectParamRows())
                if (row.ParamType == line->ComplectValueParam()->ParamType())
                    keys << QString::fromLatin1(row.Key);
    }
    return keys;
}

// Returns 999 when no row is focused. The rows run from -4 to 127, so that number cannot be
// mistaken for one of them.
int FocusedID(TformComplectEdit &AForm)
{
    const TAdaptorNodeData *data =
        AForm.TLXAdaptorListBox()->AdaptorData(AForm.TLXAdaptorListBox()->TreeList()->FocusedNode());
    return data ? data->AdaptorID : 999;
}

// Moves the selection as an operator would, which makes the window load that row's set. If the row
// is missing, the check ends this helper but not the test that called it.
void SelectRow(TformComplectEdit &AForm, int AID)
{
    PVirtualNode node = nullptr;
    QVERIFY(AForm.TLXAdaptorListBox()->GetAdaptor(AID, node));
    AForm.TLXAdaptorListBox()->SelectAdaptor(node);
}

void PickRole(TformComplectEdit &AForm, int ARole)
{
    auto *role = LineAs<TComboBoxRoleOfPlayerComplectParam>(AForm, cpt_RoleOfPlayer);
    QVERIFY(role);
    // Changing the index from code does not emit activated(), which Qt keeps for the user's own
    // choice. It is emitted by hand so that the preset runs as it would after a real pick.
    role->ComboBox()->setCurrentIndex(ARole);
    emit role->ComboBox()->activated(ARole);
}

} // namespace

// The tests share one pattern: prepare a scenario's sets, open the window on a row, act on its
// lines, then compare both the lines and the stored values. What a line shows and what the set
// holds may differ until Apply.
class TestComplectEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TProgramHome> FHome;
    // The windows keep a pointer to this list. It belongs to the test object, so it outlives the
    // forms that the tests hold locally.
    TFakeKits FKits;

    // A window on AScenariy in AMode, selecting ASelectID.
    std::unique_ptr<TformComplectEdit> Open(TScenariy &AScenariy, TAppType AMode, int ASelectID)
    {
        // The mode is program-wide and decides which lines the window builds, so it is set before
        // the form exists.
        SetProgramMode(AMode);
        auto form = std::make_unique<TformComplectEdit>();
        // Given before Initialize(), so that the kits' states can be asked for as soon as the rows
        // are filled.
        form->SetOnlineList(&FKits);
        form->Initialize(&AScenariy, ASelectID);
        return form;
    }

private slots:
    void init()
    {
        // A fresh program home for each test and data row, with no kit online.
        FHome = std::make_unique<TProgramHome>();
        FKits.FOnline.clear();
    }
    void cleanup()
    {
        // The setting managers are freed while the program home still exists; the home goes last.
        QLocale::setDefault(QLocale::c());
        FreeSettingManagers();
        FHome.reset();
    }

    void linesOfBothModesInOrder_data();
    void linesOfBothModesInOrder();
    void applyLeavesUnlistedParametersAlone_data();
    void applyLeavesUnlistedParametersAlone();
    void preselectedRowAndItsSet_data();
    void preselectedRowAndItsSet();
    void teamRowsAreBoundToTheirSets();
    void anotherRowDropsUnappliedEdits();
    void clipCountIsGreyedPerWeapon_data();
    void clipCountIsGreyedPerWeapon();
    void rolePresets_data();
    void rolePresets();
    void presetReachesTheSetOnlyOnApply();
    void hostageLocksFollowTheShownSet();
    void stateColumnFollowsTheKits();
    void closeKeepsNothingUnapplied();
    void keyboardMovesOfATrackBarAreAppliedUnreported();
};

void TestComplectEdit::linesOfBothModesInOrder_data()
{
    QTest::addColumn<TAppType>("mode");
    // Keys and header texts are compared letter by letter with what the program holds, so they
    // must be kept exactly as spelled here, even where a spelling looks odd.
    QTest::addColumn<QStringList>("keys");
    // Counts the lines that carry a parameter, so it is smaller than the key list by the number of
    // separators and headers.
    QTest::addColumn<int>("parameterLines");
    // The 23 parameters fall into groups of 2, 4, 11, 4 and 2. The four separators and one header
    // bring the list to 28 entries.
    QTest::newRow("indoor") << AptTulex
                            << QStringList{"Ir_Strength", "Sound_Volume", "S1",
                                           "Default_Health", "Invulnerability_Time", "Shock_Time", "Autorespawn_Time",
                                           "S2",
                                           "Infinite_Clips", "Default_Clips_Number", "Default_Ammo_Number",
                                           "Resolution_Change_Shoot_Mode", "Fire_Rate", "Shots_In_Auto_Mode",
                                           "Reload_Time", "Damage", "Autoreload_Mode", "Touch_Sensor_Enable",
                                           "State_Vibro_On_Tag", "S3",
                                           "H1:Зоны для настройки урона::",
                                           "DamagePercentBodyFfront", "DamagePercentBodyBack", "DamagePercentTagger",
                                           "TimeDestroyTagger", "S4",
                                           "Draw_Timer", "Draw_Place"}
                            << 23;
    // The 54 parameters are 1 for the role, 4 for health, 5 for bleeding and regeneration, 10 for
    // weapons in general, 12 for each of the two weapons, 6 for the damage zones and 4 at the end.
    // Five separators and seven headers come on top.
    QTest::newRow("outdoor") << AptNoTulex
                             << QStringList{"Role_Of_Player",
                                            "H1:Здорвье",
                                            "Default_Health", "Invulnerability_Time", "Shock_Time", "Autorespawn_Time",
                                            "H2:Кровотечение:", "Bleed_Period", "Bleed_Damage",
                                            "H3:Регенерация:", "Regeneration_Period", "Regenerating_Health",
                                            "TimeTillRegeneration", "S1",
                                            "H4:Оружие (общее)",
                                            "Touch_Sensor_Enable", "State_Vibro_On_Tag", "AllowedHbOff",
                                            "Auto_Turn_Off_Timeout", "Lumbago", "Shots_Till_Overheat",
                                            "Cooldown_Time_Overheat", "Inverse_Mode", "State_Vobro_On_HB", "Tsop_Mode",
                                            "S2",
                                            "H5:Режим оружия 1",
                                            "IsActiveWeapon1", "DamageWeapon1", "TypeDamageWeapon1",
                                            "AutoreloadWeapon1", "RechargeTimeWeapon1", "FriendlyFireWeapon1",
                                            "InfiniteClipsWeapon1", "ClipsWeapon1", "AmmoWeapon1",
                                            "ShotsInAutoModeWeapon1", "RateOfFireWeapon1", "IrPowerWeapon1", "S3",
                                            "H6:Режим оружия 2",
                                            "IsActiveWeapon2", "DamageWeapon2", "TypeDamageWeapon2",
                                            "AutoreloadWeapon2", "RechargeTimeWeapon2", "FriendlyFireWeapon2",
                                            "InfiniteClipsWeapon2", "ClipsWeapon2", "AmmoWeapon2",
                                            "ShotsInAutoModeWeapon2", "RateOfFireWeapon2", "IrPowerWeapon2", "S4",
                                            "H7:Зоны для настройки урона:",
                                            "DamagePercentHead", "DamagePercentBodyFfront", "DamagePercentBodyBack",
                                            "DamagePercentRightArm", "DamagePercentTagger", "TimeDestroyTagger", "S5",
                                            "Draw_Timer", "Draw_Place", "Sound_Volume", "Brightness_Display"}
                             << 54;
}

void TestComplectEdit::linesOfBothModesInOrder()
{
    QFETCH(TAppType, mode);
    QFETCH(QStringList, keys);
    QFETCH(int, parameterLines);
    TScenariy scenariy;
    auto form = Open(scenariy, mode, 0);
    QCOMPARE(LineKeys(*form), keys);
    int params = 0;
    // Counting through the component type is a second route to the total, independent of the key
    // table that LineKeys() uses.
    for (int i = 0; i < form->ComplectParamComponentList().Count(); ++i)
        if (IsComplectParamLine(form->ComplectParamComponentList().Items(i)->ComplectParamComponent()))
            ++params;
    QCOMPARE(params, parameterLines);
    // Selecting other sets rebinds the same lines: none is added.
    SelectRow(*form, 9);
    // Goes from a kit to a team row, so both kinds of set are bound to the lines before they are
    // listed again.
    SelectRow(*form, -2);
    QCOMPARE(LineKeys(*form), keys);
    // Each line's control by the parameter's type.
    QVERIFY(LineAs<TSpinEditFloatComplectParam>(*form, cpt_ShockTime));
    // Each check fails if the line exists but was built with another kind of control, since the
    // cast then gives null.
    QVERIFY(LineAs<TSpinEditIntegerComplectParam>(*form, cpt_DefaultHealth));
    QVERIFY(LineAs<TTrackBarComplectParam>(*form, cpt_SoundVolume));
    // The caption includes the unit after the parameter's name.
    QCOMPARE(LineOf(*form, cpt_DefaultHealth)->CaptionLabel()->text(), QStringLiteral("Жизней, ед."));
}

void TestComplectEdit::applyLeavesUnlistedParametersAlone_data()
{
    QTest::addColumn<TAppType>("mode");
    QTest::newRow("indoor") << AptTulex;
    QTest::newRow("outdoor") << AptNoTulex;
}

void TestComplectEdit::applyLeavesUnlistedParametersAlone()
{
    QFETCH(TAppType, mode);
    TScenariy scenariy;
    // A reference to the scenario's own set, so the checks after Apply read exactly what the
    // window wrote.
    TComplectParams &set = scenariy.ComplectParams().GetComplectParams(3);
    set.Tsop3DMode_ComplectParams->SetOrigValue(0);
    set.DamagePercentLeftArm_ComplectParams->SetOrigValue(250);
    set.DifferentialDamage_ComplectParams->SetOrigValue(1);
    // Unlike the left arm, the right arm has a line in the outdoor mode, so this value takes a
    // different path in each of the two rows.
    set.DamagePercentRightArm_ComplectParams->SetOrigValue(120);
    auto form = Open(scenariy, mode, 3);
    QCOMPARE(FocusedID(*form), 3);
    // Loading a set must not count as an edit, so Apply starts out disabled.
    QVERIFY(!form->btnOk->isEnabled());
    auto *health = LineAs<TSpinEditIntegerComplectParam>(*form, cpt_DefaultHealth);
    // Setting the spin edit from code still reports a change, and that enables Apply on the next
    // line.
    health->SpinEdit()->SetValue(77);
    QVERIFY(form->btnOk->isEnabled());
    form->btnOkClick();
    // Applying ends the edit, so the button turns itself off again until something else changes.
    QVERIFY(!form->btnOk->isEnabled());
    QCOMPARE(set.DefaultHealth_ComplectParams->OrigValue(), 77.0);
    QCOMPARE(set.Tsop3DMode_ComplectParams->OrigValue(), 0.0);
    QCOMPARE(set.DamagePercentLeftArm_ComplectParams->OrigValue(), 250.0);
    QCOMPARE(set.DifferentialDamage_ComplectParams->OrigValue(), 1.0);
    // The right arm is edited only where the mode lists it.
    QCOMPARE(LineOf(*form, cpt_DamagePercentRightArm) != nullptr, mode == AptNoTulex);
    // Outdoors the line was loaded with 120 and writes 120 back; indoors no line touches it. The
    // value has to be the same either way.
    QCOMPARE(set.DamagePercentRightArm_ComplectParams->OrigValue(), 120.0);
    // Other sets are not touched.
    QCOMPARE(scenariy.ComplectParams().GetComplectParams(0).DefaultHealth_ComplectParams->OrigValue(), 20.0);
}

void TestComplectEdit::preselectedRowAndItsSet_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("focused");
    QTest::addColumn<QString>("health");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("general") << 0 << 0 << "10" << true;
    QTest::newRow("none") << -1 << -1 << "11" << true;
    QTest::newRow("kit 1") << 1 << 1 << "12" << true;
    QTest::newRow("kit 7, from its panel") << 7 << 7 << "17" << true;
    // With no row to focus, the window still shows the general set's health of 10, but greyed out
    // and with no set selected, so nothing can be edited.
    QTest::newRow("no such row") << -5 << 999 << "10" << false;
}

void TestComplectEdit::preselectedRowAndItsSet()
{
    QFETCH(int, id);
    QFETCH(int, focused);
    QFETCH(QString, health);
    QFETCH(bool, enabled);
    TScenariy scenariy;
    // Each set gets a health of its own, so the number on screen tells which set was loaded.
    scenariy.ComplectParams().GetComplectParams(0).DefaultHealth_ComplectParams->SetOrigValue(10);
    scenariy.ComplectParams().GetComplectParams(-1).DefaultHealth_ComplectParams->SetOrigValue(11);
    scenariy.ComplectParams().GetComplectParams(1).DefaultHealth_ComplectParams->SetOrigValue(12);
    scenariy.ComplectParams().GetComplectParams(7).DefaultHealth_ComplectParams->SetOrigValue(17);
    auto form = Open(scenariy, AptTulex, id);
    QCOMPARE(FocusedID(*form), focused);
    QCOMPARE(Shown(LineOf(*form, cpt_DefaultHealth)), health);
    // The box and its caption must agree: both are on with a selected row and off without one.
    QCOMPARE(form->ScrollBox1->isEnabled(), enabled);
    QCOMPARE(form->lblSettingCaption->isEnabled(), enabled);
    QVERIFY(!form->btnOk->isEnabled());
    // Null is the answer when no row is selected, so a caller has to be ready for it.
    QCOMPARE(form->GetSelectedComplectParams() != nullptr, enabled);
    QCOMPARE(form->windowTitle(), QStringLiteral("Установки комплектов"));
}

void TestComplectEdit::teamRowsAreBoundToTheirSets()
{
    TScenariy scenariy;
    // Kit 50 is not in the table below, so the first selection in the loop is a real change of row
    // as well.
    auto form = Open(scenariy, AptTulex, 50);
    // The first five entries stand in screen order, which is not number order: -4 comes before -3.
    // The names would end up on the wrong teams if the list were sorted by number.
    const struct {
        int ID;
        const char *Name;
    } rows[] = {{0, "[Все комплекты]"},     {-1, "[Комплекты красных]"}, {-2, "[Комплекты синих]"},
                {-4, "[Комплекты желтых]"}, {-3, "[Комплекты зеленых]"}, {1, "ID 1"},
                {127, "ID 127"}};
    TTLXVirtualStringTree *tree = form->TLXAdaptorListBox()->TreeList();
    // Five group rows and 127 kits make 132.
    QCOMPARE(tree->RootNodeCount(), 132);
    PVirtualNode node = tree->GetFirstChild(nullptr);
    // Walks the top rows as siblings to prove their position, which a lookup by number would not
    // show.
    for (int i = 0; i < 5; ++i, node = tree->GetNextSibling(node)) {
        QCOMPARE(form->TLXAdaptorListBox()->AdaptorData(node)->AdaptorID, rows[i].ID);
        QCOMPARE(tree->Text(node, 0), QString::fromUtf8(rows[i].Name));
        // Group rows have no connection state, so their second column stays empty.
        QCOMPARE(tree->Text(node, 1), QString());
    }
    for (const auto &row : rows) {
        TComplectParams &set = scenariy.ComplectParams().GetComplectParams(row.ID);
        // Written before the row is selected, because the lines take their values on loading. The
        // numbers differ per row: -4 gives 196, 0 gives 200 and 127 gives 327.
        set.DefaultHealth_ComplectParams->SetOrigValue(200 + row.ID);
        SelectRow(*form, row.ID);
        // Compares addresses, so the window must hold the scenario's own set and not a copy of it.
        QCOMPARE(form->GetSelectedComplectParams(), &set);
        QCOMPARE(Shown(LineOf(*form, cpt_DefaultHealth)), QString::number(200 + row.ID));
        PVirtualNode found = nullptr;
        QVERIFY(form->TLXAdaptorListBox()->GetAdaptor(row.ID, found));
        QCOMPARE(tree->Text(found, 0), QString::fromUtf8(row.Name));
    }
}

void TestComplectEdit::anotherRowDropsUnappliedEdits()
{
    TScenariy scenariy;
    auto form = Open(scenariy, AptTulex, 4);
    // Left unapplied on purpose: the 99 exists in the line and not in the set of kit 4.
    LineAs<TSpinEditIntegerComplectParam>(*form, cpt_DefaultHealth)->SpinEdit()->SetValue(99);
    SelectRow(*form, 5);
    SelectRow(*form, 4);
    // Coming back loads the set again, so the default of 20 replaces the 99 that was typed.
    QCOMPARE(Shown(LineOf(*form, cpt_DefaultHealth)), QStringLiteral("20"));
    QCOMPARE(scenariy.ComplectParams().GetComplectParams(4).DefaultHealth_ComplectParams->OrigValue(), 20.0);
    // The pending edit is forgotten together with its value; otherwise Apply would stay enabled
    // with nothing to write.
    QVERIFY(!form->btnOk->isEnabled());
}

void TestComplectEdit::clipCountIsGreyedPerWeapon_data()
{
    QTest::addColumn<TAppType>("mode");
    // Parameter types travel as plain integers and are cast back in the test, which saves
    // declaring the enum as a further metatype.
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("other"); // a clip count the box must not touch; -1 none
    QTest::newRow("single weapon") << AptTulex << int(cpt_InfiniteClips) << int(cpt_DefaultClipsNumber) << -1;
    // The two weapon rows mirror each other: each names the other weapon's count as the one that
    // must stay enabled.
    QTest::newRow("weapon 1") << AptNoTulex << int(cpt_InfiniteClipsWeapon1) << int(cpt_ClipsWeapon1)
                              << int(cpt_ClipsWeapon2);
    QTest::newRow("weapon 2") << AptNoTulex << int(cpt_InfiniteClipsWeapon2) << int(cpt_ClipsWeapon2)
                              << int(cpt_ClipsWeapon1);
}

void TestComplectEdit::clipCountIsGreyedPerWeapon()
{
    QFETCH(TAppType, mode);
    QFETCH(int, box);
    QFETCH(int, count);
    QFETCH(int, other);
    TScenariy scenariy;
    // A set whose box is stored ticked loads with its count greyed.
    scenariy.ComplectParams().GetComplectParams(2).GetParam(TComplectParamType(box))->SetOrigValue(1);
    // Opened on kit 1, whose box is not ticked, so the count starts enabled and the change can be
    // watched before kit 2 is loaded.
    auto form = Open(scenariy, mode, 1);
    auto *check = LineAs<TCheckBoxComplectParam>(*form, TComplectParamType(box));
    TCustomComplectParam *clips = LineOf(*form, TComplectParamType(count));
    QVERIFY(check && clips);
    QVERIFY(clips->Enabled());
    // The tick alone greys the count; no Apply is needed.
    check->CheckBox()->setChecked(true);
    QVERIFY(!clips->Enabled());
    if (other >= 0)
        QVERIFY(LineOf(*form, TComplectParamType(other))->Enabled());
    check->CheckBox()->setChecked(false);
    QVERIFY(clips->Enabled());

    SelectRow(*form, 2);
    // The pointers taken earlier are still good here, because changing the row rebinds the
    // existing lines and does not build new ones.
    QVERIFY(check->CheckBox()->isChecked());
    QVERIFY(!clips->Enabled());
    SelectRow(*form, 3);
    // Kit 3 is not ticked, so the lock left by kit 2 must be lifted on loading.
    QVERIFY(clips->Enabled());
    // In the outdoor mode the single weapon's lines are not shown at all.
    if (mode == AptNoTulex) {
        QVERIFY(!LineOf(*form, cpt_InfiniteClips));
        QVERIFY(!LineOf(*form, cpt_DefaultClipsNumber));
    }
}

// Per role: what each preset line shows after the pick; every other line of
// the preset table shows what it showed before (the marker set below).
void TestComplectEdit::rolePresets_data()
{
    QTest::addColumn<int>("role");
    // The texts follow the order array in the test body, position by position: four general
    // values, three switches, then ten entries for each weapon.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("lockedEnabled");
    // The marker set: health 42, invulnerability 2.5, shock 2.5, respawn 9,
    // boxes as noted, weapon 1 type Граната damage 50 rate 77 clips 11 ammo
    // 12 burst 13 recharge 2.5 IR 33, weapon 2 type Пистолет damage 40 rate
    // 66 clips 21 ammo 22 burst 23 recharge 4.5 IR 44.
    QTest::newRow("default") << 0
                             << QStringList{"100", "1", "1.2", "0", "off", "off", "off", "on", "Автомат", "25",
                                            "545", "off", "10", "30", "3", "3", "60", "off", "Пистолет", "40",
                                            "66", "on", "21", "22", "23", "4.5", "44"}
                             << true;
    // Clips still read 11, the marker, because this preset turns on infinite clips and leaves the
    // count alone. Weapon 2 is switched on and filled in as well.
    QTest::newRow("doctor") << 1
                            << QStringList{"100", "1", "1.2", "0", "off", "off", "off", "on", "Лечение", "25",
                                           "300", "on", "11", "10", "1", "1", "5", "on", "Автомат", "25",
                                           "545", "off", "10", "30", "3", "3", "60"}
                            << true;
    // Weapon 2 is only switched off here; its type, damage, rate and the rest keep their marker
    // values.
    QTest::newRow("vampire") << 2
                             << QStringList{"250", "1", "1", "0", "off", "off", "off", "on", "Вампир", "10",
                                            "300", "on", "11", "254", "1", "1", "60", "off", "Пистолет", "40",
                                            "66", "on", "21", "22", "23", "4.5", "44"}
                             << true;
    // The one role that turns inverse mode on. The marker for it is off, so the "on" can only come
    // from the preset.
    QTest::newRow("zomby") << 3
                           << QStringList{"200", "2", "1", "5", "on", "on", "on", "on", "Зомби", "100",
                                          "200", "off", "20", "30", "1", "1", "20", "off", "Пистолет", "40",
                                          "66", "on", "21", "22", "23", "4.5", "44"}
                           << true;
    // For weapon 1 this preset sets the switch and the type, while damage 50, rate 77 and the
    // values up to IR 33 are still the markers. It is also the role that locks three lines.
    QTest::newRow("hostage") << 4
                             << QStringList{"300", "3", "0.1", "0", "on", "on", "off", "on", "Заложник", "50",
                                            "77", "on", "11", "12", "13", "2.5", "33", "off", "Пистолет", "40",
                                            "66", "on", "21", "22", "23", "4.5", "44"}
                             << false;
    // Weapon 2 is a pistol, like its marker, but damage 25 and rate 180 in place of 40 and 66 show
    // that the preset filled it in.
    QTest::newRow("sniper") << 5
                            << QStringList{"100", "1", "1.2", "0", "on", "on", "off", "on", "Снайпер", "100",
                                           "30", "off", "4", "10", "1", "4", "100", "on", "Пистолет", "25",
                                           "180", "off", "3", "10", "1", "1", "50"}
                            << true;
    // No marker is left in weapon 2: type, damage, rate and all the values after them come from
    // the preset.
    QTest::newRow("stormrooper") << 6
                                 << QStringList{"100", "1", "1.2", "0", "off", "off", "off", "on", "Автомат", "25",
                                                "545", "off", "10", "30", "3", "3", "60", "on", "Граната", "100",
                                                "100", "off", "3", "1", "1", "6", "30"}
                                 << true;
}

void TestComplectEdit::rolePresets()
{
    QFETCH(int, role);
    QFETCH(QStringList, shown);
    QFETCH(bool, lockedEnabled);
    // Position i here belongs to position i of the row's texts, so both lists must be changed
    // together.
    const TComplectParamType order[] = {
        cpt_DefaultHealth,        cpt_InvulnerabilityTime,  cpt_ShockTime,          cpt_AutorespawnTime,
        cpt_FriendlyFireWeapon1,  cpt_FriendlyFireWeapon2,  cpt_InverseMode,        cpt_IsActiveWeapon1,
        cpt_TypeDamageWeapon1,    cpt_DamageWeapon1,        cpt_RateOfFireWeapon1,  cpt_InfiniteClipsWeapon1,
        cpt_ClipsWeapon1,         cpt_AmmoWeapon1,          cpt_ShotsInAutoModeWeapon1, cpt_RechargeTimeWeapon1,
        cpt_IrPowerWeapon1,       cpt_IsActiveWeapon2,      cpt_TypeDamageWeapon2,  cpt_DamageWeapon2,
        cpt_RateOfFireWeapon2,    cpt_InfiniteClipsWeapon2, cpt_ClipsWeapon2,       cpt_AmmoWeapon2,
        cpt_ShotsInAutoModeWeapon2, cpt_RechargeTimeWeapon2, cpt_IrPowerWeapon2};
    // Stops before the loop below could read past the end of the array.
    QCOMPARE(int(std::size(order)), shown.size());

    TScenariy scenariy;
    TComplectParams &set = scenariy.ComplectParams().GetComplectParams(8);
    // Stored values, not displayed ones. Times are in tenths, so 25 shows as 2.5 and 45 as 4.5,
    // while the respawn time of 9 is whole. Type and damage are list codes: type 2 reads
    // "Граната", damage 13 reads "50" and damage 12 reads "40".
    const std::pair<TComplectParamType, double> marker[] = {
        {cpt_DefaultHealth, 42},       {cpt_InvulnerabilityTime, 25}, {cpt_ShockTime, 25},
        {cpt_AutorespawnTime, 9},      {cpt_FriendlyFireWeapon1, 1},  {cpt_FriendlyFireWeapon2, 1},
        {cpt_InverseMode, 0},          {cpt_IsActiveWeapon1, 0},      {cpt_TypeDamageWeapon1, 2},
        {cpt_DamageWeapon1, 13},       {cpt_RateOfFireWeapon1, 77},   {cpt_InfiniteClipsWeapon1, 1},
        {cpt_ClipsWeapon1, 11},        {cpt_AmmoWeapon1, 12},         {cpt_ShotsInAutoModeWeapon1, 13},
        {cpt_RechargeTimeWeapon1, 25}, {cpt_IrPowerWeapon1, 33},      {cpt_IsActiveWeapon2, 1},
        {cpt_TypeDamageWeapon2, 4},    {cpt_DamageWeapon2, 12},       {cpt_RateOfFireWeapon2, 66},
        {cpt_InfiniteClipsWeapon2, 1}, {cpt_ClipsWeapon2, 21},        {cpt_AmmoWeapon2, 22},
        {cpt_ShotsInAutoModeWeapon2, 23}, {cpt_RechargeTimeWeapon2, 45}, {cpt_IrPowerWeapon2, 44}};
    // Stored before the window opens, so the markers are loaded as the set's own values and do not
    // count as edits.
    for (const auto &[type, value] : marker)
        set.GetParam(type)->SetOrigValue(value);

    auto form = Open(scenariy, AptNoTulex, 8);
    QVERIFY(!form->btnOk->isEnabled());
    PickRole(*form, role);
    // Picking a role counts as an edit, since the set has not received the preset yet.
    QVERIFY(form->btnOk->isEnabled());
    // Covers lines the preset changes and lines it leaves alone; a failure names the position in
    // the list and the text actually shown.
    for (int i = 0; i < shown.size(); ++i)
        QVERIFY2(Shown(LineOf(*form, order[i])) == shown[i],
                 qPrintable(QStringLiteral("line %1: %2").arg(i).arg(Shown(LineOf(*form, order[i])))));
    // These three lines are tied to the role, and the hostage is the one that turns them off.
    for (TComplectParamType type : {cpt_IsActiveWeapon1, cpt_TypeDamageWeapon1, cpt_IsActiveWeapon2})
        QCOMPARE(LineOf(*form, type)->Enabled(), lockedEnabled);
    // The other weapon lines are not locked.
    QVERIFY(LineOf(*form, cpt_DamageWeapon1)->Enabled());
    QVERIFY(LineOf(*form, cpt_TypeDamageWeapon2)->Enabled());
}

void TestComplectEdit::presetReachesTheSetOnlyOnApply()
{
    TScenariy scenariy;
    TComplectParams &set = scenariy.ComplectParams().GetComplectParams(-2);
    auto form = Open(scenariy, AptNoTulex, -2);
    // Role 2 is the vampire, whose preset includes health 250 and 254 rounds for weapon 1.
    PickRole(*form, 2);
    // The preset has changed the lines alone so far: the set still has role 0 and the default
    // health.
    QCOMPARE(set.RoleOfPlayer_ComplectParams->OrigValue(), 0.0);
    QCOMPARE(set.DefaultHealth_ComplectParams->OrigValue(), 20.0);
    form->btnOkClick();
    QCOMPARE(set.RoleOfPlayer_ComplectParams->OrigValue(), 2.0);
    QCOMPARE(set.DefaultHealth_ComplectParams->OrigValue(), 250.0);
    QCOMPARE(set.AmmoWeapon1_ComplectParams->OrigValue(), 254.0);
    QCOMPARE(set.DamageWeapon1_ComplectParams->OrigValue(), 5.0); // "10"
    QCOMPARE(set.ShockTime_ComplectParams->OrigValue(), 10.0);    // 1 s in tenths

    // Loading a set shows its stored role and applies no preset.
    TComplectParams &other = scenariy.ComplectParams().GetComplectParams(6);
    other.RoleOfPlayer_ComplectParams->SetOrigValue(3);
    // A health that differs from the preset's 200 for this role, so an unwanted preset during
    // loading would be noticed.
    other.DefaultHealth_ComplectParams->SetOrigValue(33);
    SelectRow(*form, 6);
    QCOMPARE(Shown(LineOf(*form, cpt_RoleOfPlayer)), QStringLiteral("Зомби"));
    QCOMPARE(Shown(LineOf(*form, cpt_DefaultHealth)), QStringLiteral("33"));
    QVERIFY(!form->btnOk->isEnabled());
}

void TestComplectEdit::hostageLocksFollowTheShownSet()
{
    TScenariy scenariy;
    // Stored directly in the set, so kit 2 is a hostage before the window ever shows it.
    scenariy.ComplectParams().GetComplectParams(2).RoleOfPlayer_ComplectParams->SetOrigValue(RoleHostage);
    auto form = Open(scenariy, AptNoTulex, 1);
    // Reads the lines afresh on each call and joins their states, so one comparison checks all
    // three.
    auto locked = [&] {
        QStringList states;
        for (TComplectParamType type : {cpt_IsActiveWeapon1, cpt_TypeDamageWeapon1, cpt_IsActiveWeapon2})
            states << (LineOf(*form, type)->Enabled() ? QStringLiteral("on") : QStringLiteral("off"));
        return states.join(QLatin1Char(' '));
    };
    QCOMPARE(locked(), QStringLiteral("on on on"));
    PickRole(*form, RoleHostage);
    QCOMPARE(locked(), QStringLiteral("off off off"));
    // Another set, not a hostage: unlocked, though the hostage was picked on
    // the set before.
    SelectRow(*form, 3);
    QCOMPARE(locked(), QStringLiteral("on on on"));
    // A set stored as hostage shows them locked.
    SelectRow(*form, 2);
    QCOMPARE(Shown(LineOf(*form, cpt_RoleOfPlayer)), QStringLiteral("Заложник"));
    QCOMPARE(locked(), QStringLiteral("off off off"));
    // Back on kit 1, whose pick was never applied.
    SelectRow(*form, 1);
    // The set of kit 1 still holds its old role, and the locks follow that role and not the
    // earlier pick.
    QCOMPARE(locked(), QStringLiteral("on on on"));
    PickRole(*form, 5);
    // Picking a role other than the hostage must leave the three lines open.
    QCOMPARE(locked(), QStringLiteral("on on on"));
}

void TestComplectEdit::stateColumnFollowsTheKits()
{
    TScenariy scenariy;
    auto form = Open(scenariy, AptTulex, 0);
    TTLXVirtualStringTree *tree = form->TLXAdaptorListBox()->TreeList();
    // The window polls the kits once a second. The test checks that the timer is set up, then
    // calls its handler directly and so does not have to wait.
    QVERIFY(form->Tim_wait_connect->isActive());
    QCOMPARE(form->Tim_wait_connect->interval(), 1000);
    PVirtualNode kit5 = nullptr;
    PVirtualNode red = nullptr;
    QVERIFY(form->TLXAdaptorListBox()->GetAdaptor(5, kit5));
    QVERIFY(form->TLXAdaptorListBox()->GetAdaptor(-1, red));
    QCOMPARE(tree->Text(kit5, 1), QStringLiteral("Не в сети"));
    // The -1 is a trap: it is the number of the red group row, and the fake list now reports it as
    // online.
    FKits.FOnline = {5, -1};
    form->Tim_wait_connectTimer();
    QCOMPARE(tree->Text(kit5, 1), QStringLiteral("В сети"));
    QCOMPARE(tree->Text(red, 1), QString()); // group rows are never changed
    // The stored state is checked along with the text, since an empty text alone could hide a
    // state that was changed underneath.
    QCOMPARE(form->TLXAdaptorListBox()->AdaptorData(red)->State, aslNone);
    FKits.FOnline.clear();
    // The way back is tested as well: a kit that drops out has to return to its first text.
    form->Tim_wait_connectTimer();
    QCOMPARE(tree->Text(kit5, 1), QStringLiteral("Не в сети"));
    QCOMPARE(form->TLXAdaptorListBox()->AdaptorData(red)->State, aslNone);
}

void TestComplectEdit::closeKeepsNothingUnapplied()
{
    TScenariy scenariy;
    auto form = Open(scenariy, AptTulex, 0);
    // Shown first, so that the later check for a hidden window proves that closing did it.
    form->show();
    LineAs<TSpinEditIntegerComplectParam>(*form, cpt_DefaultHealth)->SpinEdit()->SetValue(55);
    form->btnCloseClick();
    // Close ends the dialog as rejected, and the 55 typed above is lost without a question.
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QVERIFY(!form->isVisible());
    QCOMPARE(scenariy.ComplectParams().GetComplectParams(0).DefaultHealth_ComplectParams->OrigValue(), 20.0);
}

void TestComplectEdit::keyboardMovesOfATrackBarAreAppliedUnreported()
{
    TScenariy scenariy;
    auto form = Open(scenariy, AptTulex, 9);
    auto *ir = LineAs<TTrackBarComplectParam>(*form, cpt_IrStrength);
    // A new set starts with an IR strength of 60, and one press of Left takes off a single step.
    QCOMPARE(ir->TrackBar()->value(), 60);
    QTest::keyClick(ir->TrackBar(), Qt::Key_Left);
    QCOMPARE(ir->TrackBar()->value(), 59);
    QVERIFY(!form->btnOk->isEnabled()); // no change report
    // The handler is called directly, so it runs although the button is disabled. Apply writes
    // what the lines show at that moment and does not depend on a change having been reported,
    // which is why 59 arrives.
    form->btnOkClick();
    QCOMPARE(scenariy.ComplectParams().GetComplectParams(9).IrStrength_ComplectParams->OrigValue(), 59.0);
}

// Provides main() with the application object the widgets need; the moc code of the class above is
// included after it.
QTEST_MAIN(TestComplectEdit)
#include "test_frm_complect_edit.moc"
