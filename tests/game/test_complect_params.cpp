/*
 * Checks the 67 parameters of a kit set against one table, then what a table cannot show:
 * rounding, locale-dependent edit text, damage codes, sent values and copying. A parameter keeps
 * one stored value and gives it out in several forms, so a test sets one form and reads the
 * others. Later tests move on to the list of 132 sets, where a set's ID and its position differ.
 * The default locale is shared by the whole process and one test changes it, so it is reset after
 * each run.
 */
#include "game/complect_params.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;

namespace {

// The kit parameters in file order: ordinal of the type, key, default,
// default when the key is missing, stored range, editor range, value type,
// multiplier, value a new set sends, and whether it holds a damage code.
struct TRow
{
    // Converted to TComplectParamType, and independent of the row's position: Default_Clips_Number
    // is type 8 but comes first.
    int Ord;
    const char *Key;
    // May lie below Min: Shock_Time has the default 0 and the minimum 1, so a new set stores 1.
    double Def;
    // Differs from Def in one row, TypeDamageWeapon2: a new set has 1, but a missing key is read
    // as 0.
    int Read;
    double Min;
    double Max;
    // In the unit of the editor, which for the TvFloat rows is a tenth of the stored number: 1 to
    // 254 is edited as 0.1 to 25.4.
    double EditMin;
    double EditMax;
    TTypeVal Type;
    // Leads from the stored value to the sent one: Reload_Time stores 3 and sends 3 * 100 = 300.
    int K;
    // Follows from the stored value after clamping, so Shock_Time sends 1 * 100 = 100 although its
    // default is 0.
    double NewSend;
    bool Code;
};

// The order of the rows is part of the test: row n must be parameter n of a set and line n of its
// saved text. A new parameter needs its row at its place in the file, and the counts of 67 in the
// tests have to change with it. The ordinals cover 0 to 66 without gaps or repeats.
const TRow Rows[] = {
    { 8, "Default_Clips_Number", 7, 7, 1, 254, 1, 254, TvInt, 1, 7, false},
    { 7, "Fire_Rate", 545, 545, 1, 999, 1, 999, TvInt, 1, 545, false},
    { 9, "Default_Ammo_Number", 32, 32, 1, 254, 1, 254, TvInt, 1, 32, false},
    { 3, "Damage", 1, 1, 0, 100, 0, 100, TvInt, 1, 1, true},
    { 5, "Infinite_Clips", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    { 0, "Shots_In_Auto_Mode", 3, 3, 1, 254, 1, 254, TvInt, 1, 3, false},
    { 4, "Resolution_Change_Shoot_Mode", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {12, "Reload_Time", 3, 3, 1, 254, 0.1, 25.4, TvFloat, 100, 300, false},
    { 6, "Default_Health", 20, 20, 1, 999, 1, 999, TvInt, 1, 20, false},
    {11, "Invulnerability_Time", 2, 2, 1, 254, 0.1, 25.4, TvFloat, 100, 200, false},
    {10, "Shock_Time", 0, 0, 1, 254, 0.1, 25.4, TvFloat, 100, 100, false},
    {13, "Autorespawn_Time", 0, 0, 0, 254, 0, 254, TvInt, 1000, 0, false},
    { 1, "Ir_Strength", 60, 60, 1, 100, 1, 100, TvInt, 1, 60, false},
    { 2, "Sound_Volume", 50, 50, 1, 100, 1, 100, TvInt, 1, 50, false},
    {66, "Brightness_Display", 50, 50, 1, 100, 1, 100, TvInt, 1, 50, false},
    {14, "Inverse_Mode", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {15, "Autoreload_Mode", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {16, "Tsop_3D_Mode", 1, 1, 0, 1, 0, 1, TvInt, 1, 1, false},
    {17, "State_Vobro_On_HB", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {18, "Role_Of_Player", 0, 0, 0, 6, 0, 6, TvInt, 1, 0, false},
    {19, "Touch_Sensor_Enable", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {20, "Draw_Timer", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {21, "Draw_Place", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {22, "Regenerating_Health", 1, 1, 0, 100, 0, 100, TvInt, 1, 1, true},
    {23, "Regeneration_Period", 0, 0, 0, 100, 0, 100, TvInt, 1000, 0, false},
    {24, "TimeTillRegeneration", 1, 1, 1, 100, 1, 100, TvInt, 1000, 1000, false},
    {25, "Bleed_Period", 0, 0, 0, 255, 0, 255, TvInt, 1000, 0, false},
    {26, "Bleed_Damage", 1, 1, 0, 100, 0, 100, TvInt, 1, 1, true},
    {27, "State_Vibro_On_Tag", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {28, "Tsop_Mode", 0, 0, 0, 2, 0, 2, TvInt, 1, 0, false},
    {29, "Auto_Turn_Off_Timeout", 10, 10, 0, 720, 0, 720, TvInt, 1000, 10000, false},
    {30, "Shots_Till_Overheat", 0, 0, 0, 255, 0, 255, TvInt, 1, 0, false},
    {31, "Cooldown_Time_Overheat", 1, 1, 0, 255, 0, 255, TvInt, 1000, 1000, false},
    {32, "AllowedHbOff", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {33, "DifferentialDamage", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {34, "IsActiveWeapon1", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {35, "DamageWeapon1", 1, 1, 0, 100, 0, 100, TvInt, 1, 1, true},
    {36, "TypeDamageWeapon1", 0, 0, 0, 10, 0, 10, TvInt, 1, 0, false},
    {37, "RechargeTimeWeapon1", 3, 3, 1, 254, 0.1, 25.4, TvFloat, 100, 300, false},
    {38, "FriendlyFireWeapon1", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {39, "InfiniteClipsWeapon1", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {40, "ClipsWeapon1", 7, 7, 1, 254, 1, 254, TvInt, 1, 7, false},
    {41, "AmmoWeapon1", 32, 32, 1, 254, 1, 254, TvInt, 1, 32, false},
    {42, "ShotsInAutoModeWeapon1", 3, 3, 1, 254, 1, 254, TvInt, 1, 3, false},
    {43, "RateOfFireWeapon1", 545, 545, 1, 999, 1, 999, TvInt, 1, 545, false},
    {44, "IrPowerWeapon1", 60, 60, 1, 100, 1, 100, TvInt, 1, 60, false},
    {45, "AutoreloadWeapon1", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {46, "IsActiveWeapon2", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {47, "DamageWeapon2", 1, 1, 0, 100, 0, 100, TvInt, 1, 1, true},
    {48, "TypeDamageWeapon2", 1, 0, 0, 10, 0, 10, TvInt, 1, 1, false},
    {49, "RechargeTimeWeapon2", 3, 3, 1, 254, 0.1, 25.4, TvFloat, 100, 300, false},
    {50, "FriendlyFireWeapon2", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {51, "InfiniteClipsWeapon2", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {52, "ClipsWeapon2", 7, 7, 1, 254, 1, 254, TvInt, 1, 7, false},
    {53, "AmmoWeapon2", 32, 32, 1, 254, 1, 254, TvInt, 1, 32, false},
    {54, "ShotsInAutoModeWeapon2", 3, 3, 1, 254, 1, 254, TvInt, 1, 3, false},
    {55, "RateOfFireWeapon2", 545, 545, 1, 999, 1, 999, TvInt, 1, 545, false},
    {56, "IrPowerWeapon2", 60, 60, 1, 100, 1, 100, TvInt, 1, 60, false},
    {57, "AutoreloadWeapon2", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {58, "Lumbago", 0, 0, 0, 1, 0, 1, TvInt, 1, 0, false},
    {59, "DamagePercentHead", 100, 100, 0, 300, 0, 300, TvInt, 1, 100, false},
    {60, "DamagePercentBodyBack", 100, 100, 0, 300, 0, 300, TvInt, 1, 100, false},
    {61, "DamagePercentBodyFfront", 100, 100, 0, 300, 0, 300, TvInt, 1, 100, false},
    {62, "DamagePercentLeftArm", 100, 100, 0, 300, 0, 300, TvInt, 1, 100, false},
    {63, "DamagePercentRightArm", 100, 100, 0, 300, 0, 300, TvInt, 1, 100, false},
    {64, "DamagePercentTagger", 100, 100, 0, 300, 0, 300, TvInt, 1, 100, false},
    {65, "TimeDestroyTagger", 0, 0, 0, 254, 0, 254, TvInt, 1, 0, false},
};

} // namespace

class TestComplectParams : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // A reader over a file that holds ABody after a byte-order mark.
    std::unique_ptr<TMemIniFileLoad> iniOf(const QByteArray &ABody)
    {
        const QString name = dir.filePath(QStringLiteral("set.scna"));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return nullptr;
        // The mark stands directly before the first section header, so loading also shows that the
        // reader does not take it as part of that header.
        f.write("\xEF\xBB\xBF" + ABody);
        f.close();
        return std::make_unique<TMemIniFileLoad>(name);
    }
    // No section is begun here, so the result is the key lines alone, without a header or a blank
    // line, and its indexes match those of Rows.
    static QStringList savedLines(const TComplectParams &ASet)
    {
        TMemIniFileSave ini(QString{});
        ASet.Save(ini, QStringLiteral("S"));
        return ini.Lines();
    }
    // The value a key holds in a saved set.
    static QString savedValue(const TComplectParams &ASet, const QString &AKey)
    {
        // The equals sign belongs to the prefix; without it Damage would also match DamageWeapon1.
        for (const QString &line : savedLines(ASet))
            if (line.startsWith(AKey + u'='))
                return line.mid(AKey.size() + 1);
        // A lost key gives a text that stands out in the message of the failed comparison.
        return QStringLiteral("<missing>");
    }

private slots:
    // Edit texts follow the default locale, so the tests that expect a decimal point must not
    // depend on the settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // QtTest runs this after each data row as well as after each plain test, also when it failed,
    // so the German row cannot affect what follows.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // The key serves as the row's name, so a failure tells which parameter is wrong. Only the
    // index goes through the column.
    void everyRowOfTheTable_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(Rows)); ++i)
            QTest::newRow(Rows[i].Key) << i;
    }
    // The steps share one set and their order counts: the values of a new set are checked first,
    // then the editor and the clamping change them, and loading comes last.
    void everyRowOfTheTable()
    {
        QFETCH(int, row);
        const TRow &r = Rows[row];
        TComplectParams set(nullptr, 5);
        TComplectValueParam *p = set.GetParam(TComplectParamType(r.Ord));
        QCOMPARE(int(p->ParamType()), r.Ord);
        // Its place in the file.
        QCOMPARE(set.GetParamByIndex(row), p);
        const QStringList lines = savedLines(set);
        QCOMPARE(lines.size(), 67);
        QVERIFY2(lines.at(row).startsWith(QString::fromLatin1(r.Key) + u'='), qPrintable(lines.at(row)));

        QCOMPARE(p->DefVal(), r.Def);
        // A default below the minimum is raised when stored: for Shock_Time qMax(0, 1) is 1, while
        // DefVal() still gives 0.
        QCOMPARE(p->OrigValue(), qMax(r.Def, r.Min));
        QCOMPARE(p->TypeVal(), r.Type);
        QCOMPARE(p->KoeffUmnogen(), r.K);
        QCOMPARE(p->EditMinValue(), r.EditMin);
        QCOMPARE(p->EditMaxValue(), r.EditMax);
        QCOMPARE(p->OrigMinValue(), r.Min);
        QCOMPARE(p->OrigMaxValue(), r.Max);
        QCOMPARE(p->SendValue(), r.NewSend);
        // Works in both directions: damage rows must have the special type, and the other rows
        // must not.
        QCOMPARE(dynamic_cast<TComplectValueParamWithYron *>(p) != nullptr, r.Code);

        // The editor's range covers exactly the stored range.
        p->SetEditValue(r.EditMin);
        // For Reload_Time 0.1 becomes 1, and below 25.4 becomes 254. QCOMPARE allows doubles a
        // small tolerance, so the scaling need not be exact to the last bit.
        QCOMPARE(p->OrigValue(), r.Min);
        p->SetEditValue(r.EditMax);
        QCOMPARE(p->OrigValue(), r.Max);
        // Both this number and its positive counterpart lie far outside every range in the table,
        // so the stored value has to stop at a limit.
        p->SetOrigValue(-100000);
        QCOMPARE(p->OrigValue(), r.Min);
        p->SetOrigValue(100000);
        QCOMPARE(p->OrigValue(), r.Max);
        // The parameter is at its maximum now, so Reload_Time sends 254 * 100 = 25400.
        QCOMPARE(p->SendValue(), r.Max * r.K);

        // A section without the key.
        auto ini = iniOf("[S]\r\nOther=1\r\n");
        // Until here the parameter holds its maximum, so the check shows that a missing key sets a
        // value and does not leave the old one. TypeDamageWeapon2 goes from 10 to 0, and
        // Shock_Time from 254 to 1, because its 0 is clamped.
        set.Load(*ini, QStringLiteral("S"));
        QCOMPARE(p->OrigValue(), qMax(double(r.Read), r.Min));
    }

    // Default_Health ranges from 1 to 999 with the default 20. A number outside goes to the nearer
    // limit, while a text that is no number gives the default 20, not the minimum.
    void loadClampsIntoTheRange_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("above") << QByteArray("5000") << 999.0;
        QTest::newRow("below") << QByteArray("0") << 1.0;
        QTest::newRow("inside") << QByteArray("120") << 120.0;
        QTest::newRow("no number") << QByteArray("lots") << 20.0;
    }
    void loadClampsIntoTheRange()
    {
        QFETCH(QByteArray, value);
        QFETCH(double, stored);
        TComplectParams set(nullptr);
        auto ini = iniOf("[ComplectParams_0]\r\nDefault_Health=" + value + "\r\n");
        set.Load(*ini, QStringLiteral("ComplectParams_0"));
        QCOMPARE(set.DefaultHealth_ComplectParams->OrigValue(), stored);
    }

    // The edit value 1.25 is stored as 12.5 and sent as 12.5 * 100 = 1250, so only the saved text
    // loses the half. Saving takes the even neighbour 12, where rounding halves up would write 13.
    void tenthsOfTheReloadTimeRoundHalfToEven()
    {
        TComplectParams set(nullptr);
        TComplectValueParam *p = set.ReloadTime_ComplectParams;
        QCOMPARE(p->EditValue(), 0.3);
        QCOMPARE(p->AsEditString(), QStringLiteral("0.3"));
        p->SetEditValue(1.25);
        QCOMPARE(p->OrigValue(), 12.5);
        QCOMPARE(p->AsEditString(), QStringLiteral("1.25"));
        QCOMPARE(p->SendValue(), 1250.0);
        QCOMPARE(savedValue(set, QStringLiteral("Reload_Time")), QStringLiteral("12"));

        // Read back and saved once more, it stays 12.
        TMemIniFileSave out(dir.filePath(QStringLiteral("reload.scna")));
        // Save() writes the keys only, so the section has to be begun first, or the reader would
        // find no [S].
        out.BeginSection(QStringLiteral("S"));
        set.Save(out, QStringLiteral("S"));
        // The reader opens the file by name, so the lines have to be on disk before it is created.
        QVERIFY(out.UpdateFile());
        TComplectParams again(nullptr);
        again.Load(TMemIniFileLoad(out.FileName()), QStringLiteral("S"));
        QCOMPARE(again.ReloadTime_ComplectParams->OrigValue(), 12.0);
        QCOMPARE(savedValue(again, QStringLiteral("Reload_Time")), QStringLiteral("12"));
    }

    // The text is read by the rules of the default locale and scaled by ten, so 2.5 is stored as
    // 25. Empty or unreadable text gives the default 3, shown as 0.3, and a number outside 0.1 to
    // 25.4 stops at the nearer limit.
    void editTextOfAValue_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("point") << "C" << "2.5" << 25.0 << "2.5";
        QTest::newRow("comma locale") << "de_DE" << "2,5" << 25.0 << "2,5";
        QTest::newRow("empty gives the default") << "C" << "" << 3.0 << "0.3";
        QTest::newRow("no number gives the default") << "C" << "abc" << 3.0 << "0.3";
        QTest::newRow("above the editor's range") << "C" << "100" << 254.0 << "25.4";
        QTest::newRow("below the editor's range") << "C" << "0" << 1.0 << "0.1";
    }
    void editTextOfAValue()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        // Has to come before the text is entered, since both reading and showing it depend on the
        // locale.
        QLocale::setDefault(QLocale(locale));
        TComplectParams set(nullptr);
        set.ReloadTime_ComplectParams->ToEditString(text);
        QCOMPARE(set.ReloadTime_ComplectParams->OrigValue(), stored);
        QCOMPARE(set.ReloadTime_ComplectParams->AsEditString(), shown);
    }

    // The editor takes an amount of damage and the parameter stores its code: 20 becomes code 8,
    // which is shown as 20 again. An amount without a code, such as 21, and a text that is no
    // integer both end at code 0, shown as 1.
    void damageCodesAreEditedAsDamage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("20") << "20" << 8.0 << "20";
        QTest::newRow("21 is no damage") << "21" << 0.0 << "1";
        QTest::newRow("1") << "1" << 0.0 << "1";
        QTest::newRow("100") << "100" << 15.0 << "100";
        QTest::newRow("2") << "2" << 1.0 << "2";
        QTest::newRow("no integer") << "2.5" << 0.0 << "1";
    }
    void damageCodesAreEditedAsDamage()
    {
        QFETCH(QString, text);
        QFETCH(double, code);
        QFETCH(QString, shown);
        TComplectParams set(nullptr);
        set.Damage_ComplectParams->ToEditString(text);
        QCOMPARE(set.Damage_ComplectParams->OrigValue(), code);
        QCOMPARE(set.Damage_ComplectParams->AsEditString(), shown);
    }

    // 40 lies within the stored range of 0 to 100 but has no amount of damage. Only the display
    // falls back to 1; the stored code is untouched and is sent as 40.
    void aDamageCodeOutsideTheTableShowsAsOne()
    {
        TComplectParams set(nullptr);
        set.BleedDamage_ComplectParams->SetOrigValue(40);
        QCOMPARE(set.BleedDamage_ComplectParams->AsEditString(), QStringLiteral("1"));
        QCOMPARE(set.BleedDamage_ComplectParams->SendValue(), 40.0);
    }

    // The multiplier is applied before the conversion: 12.345 * 100 = 1234.5 gives 1234, not 1235.
    // As a bool, 0 is false and 3, sent as 3000, is true.
    void sendValueAsKitsTakeIt()
    {
        TComplectParams set(nullptr);
        set.ReloadTime_ComplectParams->SetOrigValue(12.345);
        QCOMPARE(set.ReloadTime_ComplectParams->SendValueInt(), 1234);
        set.AutorespawnTime_ComplectParams->SetOrigValue(0);
        QVERIFY(!set.AutorespawnTime_ComplectParams->SendValueBool());
        set.AutorespawnTime_ComplectParams->SetOrigValue(3);
        QCOMPARE(set.AutorespawnTime_ComplectParams->SendValueInt(), 3000);
        QVERIFY(set.AutorespawnTime_ComplectParams->SendValueBool());
    }

    void assignCopiesEveryParameter()
    {
        TComplectParams source(nullptr, -2);
        // One above the minimum still fits every range in the table, so nothing is clamped: a
        // switch becomes 1, and a range that starts at 1 gives 2.
        for (int i = 0; i < 67; ++i)
            source.GetParamByIndex(i)->SetOrigValue(source.GetParamByIndex(i)->OrigMinValue() + 1);
        // Needs its own check at the end, because saved lines hold whole numbers and would not
        // show a lost half.
        source.ReloadTime_ComplectParams->SetOrigValue(7.5);
        TComplectParams target(nullptr, 7);
        target.Assign(source);
        // The ID is the target's own and is not among the copied values.
        QCOMPARE(target.ID(), 7);
        QCOMPARE(savedLines(target), savedLines(source));
        QCOMPARE(target.ReloadTime_ComplectParams->OrigValue(), 7.5);
    }

    // The five IDs from 0 downwards come first, with -4 ahead of -3, then 1 to 127, which makes 5
    // + 127 = 132. A positive ID n is at position n + 4, so 127 is at 131. The negative IDs follow
    // no such formula, so a lookup by ID is the one to use for them.
    void listHoldsTheSetsInFileOrder()
    {
        TComplectParamsList list(nullptr);
        QCOMPARE(list.ComplectCount(), 132);
        const int head[] = {0, -1, -2, -4, -3, 1, 2};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(list.GetComplectIndex(i).ID(), head[i]);
        QCOMPARE(list.GetComplectIndex(131).ID(), 127);
        QCOMPARE(list.GetComplectParams(-3).ID(), -3);
        QCOMPARE(&list.GetComplectParams(127), &list.GetComplectIndex(131));
        QVERIFY_THROWS_EXCEPTION(EListError, list.GetComplectIndex(132));
    }

    // These are the nearest IDs outside the valid range of -4 to 127.
    void anIdWithoutASetFailsAnAssertion_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("128") << 128;
        QTest::newRow("-5") << -5;
    }
    void anIdWithoutASetFailsAnAssertion()
    {
        QFETCH(int, id);
        TComplectParamsList list(nullptr);
        // Caught by hand because the message and the class name are checked too, not just the type
        // of the exception.
        try {
            list.GetComplectParams(id);
            // Reached only when the call returns normally; without it a missing exception would
            // pass the test.
            QFAIL("no exception");
        } catch (const EAssertionFailed &e) {
            QCOMPARE(e.Message(), QStringLiteral("Not found complect ID = ") + QString::number(id));
            QCOMPARE(e.ClassName(), QStringLiteral("EAssertionFailed"));
        }
    }

    // The section name carries the ID with its sign. Set -2 has no section in this body, so it
    // gets the default 20 and nothing from its neighbours.
    void teamSetsUseTheirOwnSections()
    {
        auto ini = iniOf("[ComplectParams_-1]\r\nDefault_Health=11\r\n"
                         "[ComplectParams_-4]\r\nDefault_Health=44\r\n"
                         "[ComplectParams_-3]\r\nDefault_Health=33\r\n"
                         "[ComplectParams_127]\r\nDefault_Health=127\r\n");
        TComplectParamsList list(nullptr);
        list.LoadAll(*ini);
        QCOMPARE(list.GetComplectParams(-1).DefaultHealth_ComplectParams->OrigValue(), 11.0);
        QCOMPARE(list.GetComplectParams(-4).DefaultHealth_ComplectParams->OrigValue(), 44.0);
        QCOMPARE(list.GetComplectParams(-3).DefaultHealth_ComplectParams->OrigValue(), 33.0);
        QCOMPARE(list.GetComplectParams(127).DefaultHealth_ComplectParams->OrigValue(), 127.0);
        QCOMPARE(list.GetComplectParams(-2).DefaultHealth_ComplectParams->OrigValue(), 20.0);

        TMemIniFileSave out(QString{});
        list.SaveAll(out);
        const QStringList lines = out.Lines();
        // A set takes 69 lines, which are the header, 67 keys and a blank line, so the set at
        // position p starts at line p * 69.
        QCOMPARE(lines.size(), 132 * 69);
        QCOMPARE(lines.at(0), QStringLiteral("[ComplectParams_0]"));
        QCOMPARE(lines.at(68), QString());
        QCOMPARE(lines.at(69), QStringLiteral("[ComplectParams_-1]"));
        QCOMPARE(lines.at(3 * 69), QStringLiteral("[ComplectParams_-4]"));
        QCOMPARE(lines.at(4 * 69), QStringLiteral("[ComplectParams_-3]"));
        QCOMPARE(lines.at(5 * 69), QStringLiteral("[ComplectParams_1]"));
        QCOMPARE(lines.at(3 * 69 + 9), QStringLiteral("Default_Health=44"));
    }

    // Both lists hold the same IDs in the same order, so pairing by position also pairs equal IDs.
    // Set 10 still has 50, which shows that the value of set 9 did not slip to its neighbour.
    void listAssignPairsByPosition()
    {
        TComplectParamsList source(nullptr);
        source.GetComplectParams(-4).Lumbago_ComplectParams->SetOrigValue(1);
        source.GetComplectParams(9).SoundVolume_ComplectParams->SetOrigValue(9);
        TComplectParamsList target(nullptr);
        target.Assign(source);
        QCOMPARE(target.GetComplectParams(-4).Lumbago_ComplectParams->OrigValue(), 1.0);
        QCOMPARE(target.GetComplectParams(9).SoundVolume_ComplectParams->OrigValue(), 9.0);
        QCOMPARE(target.GetComplectParams(10).SoundVolume_ComplectParams->OrigValue(), 50.0);
    }
};

// Q_OBJECT in a source file needs the moc file included below the class, as done here.
QTEST_GUILESS_MAIN(TestComplectParams)
#include "test_complect_params.moc"
