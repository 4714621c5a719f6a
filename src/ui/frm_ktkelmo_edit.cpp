/*
 * Describes the control point's settings editor as one constant table and runs loading and storing
 * through it. MakeTable fills in the mode list, the mode selector, two track bars and five pages.
 * KTKelmoPage builds each page from a pointer to the message it edits, and its rows carry a reader
 * and a writer for one value. Load and Apply pass the same table to the shared device routines, so
 * both work from the same control names and accessors.
 */
#include "ui/frm_ktkelmo_edit.h"

namespace tlx {

namespace {

using P = TKTKelmoParams;
using L = TCustomLang;

// Keeps the order of the arguments, so the callers' lists decide what order the choices are
// offered in.
QStringList NumberItems(std::initializer_list<int> ANumbers)
{
    QStringList items;
    for (int n : ANumbers)
        items.append(QString::number(n));
    return items;
}

// The five rows of a page. ACapture: the first row's control (a capture
// time or a shot count), AStem: the stem of the other four names.
template <class M>
TSettingsPage<P> KTKelmoPage(const QString &APage, const M P::*AMessage, const QString &ACapture, bool AShots,
                             const QString &AStem)
{
    TSettingsPage<P> page;
    page.Name = APage;

    TSettingsRow<P> first;
    first.Kind = TSettingsControlKind::NumberList;
    first.Name = ACapture;
    // Drops the three-letter prefix of the control's name and puts "lbl" in its place:
    // "cbxZahvatVistrelami_CpHealth" gives "lblZahvatVistrelami_CpHealth".
    first.LabelName = QStringLiteral("lbl") + ACapture.mid(3);
    if (AShots) {
        first.LabelText = &L::KTKelmoEdit_KTKSetting_Setting_KolVistrelovZahvata;
        first.Items = KTKelmoCaptureShotsItems();
        // AShots is a run-time value, so both branches are compiled for each message type. The
        // requires test lets a message without this getter compile, but its row then has no reader
        // or writer. AShots must therefore match the message type that is passed in.
        if constexpr (requires(const M &m) { m->GetCpHealth(); }) {
            // The member pointer is captured by value, so the lambda outlives this call and finds
            // the message in whichever parameters it is given.
            first.Read = [AMessage](const P &p) { return int((p.*AMessage)->GetCpHealth()); };
            first.Write = [AMessage](P &p, int v) { (p.*AMessage)->SetCpHealth(v); };
        }
    } else {
        first.LabelText = &L::KTKelmoEdit_KTKSetting_Setting_VremjaZahvata;
        first.Items = KTKelmoCaptureTimeItems();
        if constexpr (requires(const M &m) { m->GetCaptureTime(); }) {
            first.Read = [AMessage](const P &p) { return int((p.*AMessage)->GetCaptureTime()); };
            first.Write = [AMessage](P &p, int v) { (p.*AMessage)->SetCaptureTime(v); };
        }
    }
    page.Rows.append(first);

    // From here on the names use AStem, which can be spelt differently from ACapture. The first
    // page pairs "cbxZahvatNaVremja..." with the stem "ZahvatNavrmja", so neither can be derived
    // from the other.
    page.Rows.append(DamageRow<P>(
        QStringLiteral("cbx") + AStem + QStringLiteral("_NumberHealthRADTake"),
        &L::KTKelmoEdit_KTKSetting_Setting_NanosimUronRadiation,
        [AMessage](const P &p) { return int((p.*AMessage)->GetNumberHealthRadTakeCode()); },
        [AMessage](P &p, int v) { (p.*AMessage)->SetNumberHealthRadTakeCode(v); }));

    TSettingsRow<P> period = SpinRow<P>(
        QStringLiteral("edt") + AStem + QStringLiteral("_SendRadiationTime"), 0, 254,
        &L::KTKelmoEdit_KTKSetting_Setting_PeriodRazdachiRadiation,
        [AMessage](const P &p) { return int((p.*AMessage)->GetSendRadiationTime()); },
        [AMessage](P &p, int v) { (p.*AMessage)->SetSendRadiationTime(v); });
    // The range starts at 0, but the row's Initial is 1.
    period.Initial = 1;
    page.Rows.append(period);

    TSettingsRow<P> reactive;
    reactive.Kind = TSettingsControlKind::BoolList;
    reactive.Name = QStringLiteral("cbx") + AStem + QStringLiteral("_CanToReactive");
    reactive.LabelName = QStringLiteral("lbl") + AStem + QStringLiteral("_CanToReactive");
    reactive.LabelText = &L::KTKelmoEdit_KTKSetting_Setting_NotActivnosti;
    // Off comes first and On second, in step with the 0 and 1 that Read returns.
    reactive.ItemTexts = {&L::KTKelmoEdit_KTKSetting_Setting_NotActivnost_Off,
                          &L::KTKelmoEdit_KTKSetting_Setting_NotActivnost_On};
    reactive.Read = [AMessage](const P &p) { return (p.*AMessage)->GetCanToReactive() ? 1 : 0; };
    reactive.Write = [AMessage](P &p, int v) { (p.*AMessage)->SetCanToReactive(v != 0); };
    page.Rows.append(reactive);

    // Unlike the radiation period above, this range leaves out 0.
    page.Rows.append(SpinRow<P>(
        QStringLiteral("edt") + AStem + QStringLiteral("_InactivityPeriod"), 1, 254,
        &L::KTKelmoEdit_KTKSetting_Setting_VremjaNeActivnosti,
        [AMessage](const P &p) { return int((p.*AMessage)->GetInactivityPeriod()); },
        [AMessage](P &p, int v) { (p.*AMessage)->SetInactivityPeriod(v); }));
    return page;
}

// The modes have to be filled in before the pages, because each page takes its name from the mode
// at the same index. A mode inserted in the middle shifts those indexes, and the page calls have
// to move with it.
TDeviceEditorTable<P> MakeTable()
{
    TDeviceEditorTable<P> t;
    t.ModeControl = QStringLiteral("cmbSettingModeListKTKelmo");
    t.Modes = {
        {ktkmZahvatNaVremja, &L::KTKelmoEdit_KTKSetting_Mode_ZahvatNaVremja, QStringLiteral("tbsSettingsZahvatNaVremjaMode")},
        {ktkmZahvatVistrelami, &L::KTKelmoEdit_KTKSetting_Mode_ZahvatVistrelami, QStringLiteral("tbsSettingsZahvatVistrelamiMode")},
        {ktkmPeretjagivanieKanata, &L::KTKelmoEdit_KTKSetting_Mode_PeretjagivanieKanata, QStringLiteral("tbsSettingsPeretjagivanieKanataMode")},
        {ktkmTrojnojZahvat, &L::KTKelmoEdit_KTKSetting_Mode_TroinoiZahvat, QStringLiteral("tbsSettingsTrojnojZahvatMode")},
        {ktkmPodnjatijaFlaga, &L::KTKelmoEdit_KTKSetting_Mode_PodnjatijaFlaga, QStringLiteral("tbsSettingsPodnjatijaFlagaMode")},
    };
    t.Mode.Name = t.ModeControl;
    t.Mode.Read = [](const P &p) { return int(p.ActiveKTKelmoMode); };
    // The int is cast straight to the enum, so v has to be one of the mode codes listed above.
    t.Mode.Write = [](P &p, int v) { p.ActiveKTKelmoMode = TKTKelmoMode(v); };

    t.IRStrength.Kind = TSettingsControlKind::TrackBar;
    t.IRStrength.Name = QStringLiteral("trbSetting_KTKelmoIKMode");
    t.IRStrength.Read = [](const P &p) { return p.SetIRstrength; };
    t.IRStrength.Write = [](P &p, int v) { p.SetIRstrength = v; };
    t.Volume.Kind = TSettingsControlKind::TrackBar;
    t.Volume.Name = QStringLiteral("trbSetting_KTKelmoVolum");
    t.Volume.Read = [](const P &p) { return p.SetVolume; };
    t.Volume.Write = [](P &p, int v) { p.SetVolume = v; };

    // The capture-time controls of pages 1, 3 and 4 are spelt with the
    // Cyrillic "С" after the underscore, as the forms have always named them.
    const QString capture = QStringLiteral("_\u0421aptureTime");
    // The flag follows the message: false for the time capture, tug of war and three person
    // messages, true for the two that hold a shot count.
    t.Pages = {
        KTKelmoPage(t.Modes[0].Page, &P::SettingsTimeCaptureMessage, QStringLiteral("cbxZahvatNaVremja") + capture,
                    false, QStringLiteral("ZahvatNavrmja")),
        KTKelmoPage(t.Modes[1].Page, &P::SettingsCaptureByShotMessage, QStringLiteral("cbxZahvatVistrelami_CpHealth"),
                    true, QStringLiteral("ZahvatVistrelami")),
        KTKelmoPage(t.Modes[2].Page, &P::SettingsTugOfWarMessage,
                    QStringLiteral("cbxPeretjagivanieKanata") + capture, false, QStringLiteral("PeretjagivanieKanata")),
        KTKelmoPage(t.Modes[3].Page, &P::SettingsThreePersonMessage, QStringLiteral("cbxTrojnojZahvat") + capture,
                    false, QStringLiteral("TrojnojZahvat")),
        KTKelmoPage(t.Modes[4].Page, &P::SettingsCaptureFlagMessage, QStringLiteral("cbxPodnjatijaFlaga_CpHealth"),
                    true, QStringLiteral("PodnjatijaFlaga")),
    };
    return t;
}

} // namespace

QStringList KTKelmoCaptureTimeItems()
{
    return NumberItems({1, 2, 4, 5, 7, 10, 15, 20, 30});
}

QStringList KTKelmoCaptureShotsItems()
{
    return NumberItems({50, 100, 150, 200, 250, 300, 350, 400, 450, 500});
}

// The table is built on the first call and kept until the program ends, so callers may hold on to
// the reference. Initialisation of a local static runs once even if several threads arrive
// together.
const TDeviceEditorTable<TKTKelmoParams> &KTKelmoEditorTable()
{
    static const TDeviceEditorTable<TKTKelmoParams> table = MakeTable();
    return table;
}

void LoadKTKelmoSettings(const TKTKelmoParams &AParams, TDeviceEditValues &AValues, bool AKeepSelectedMode)
{
    LoadDeviceSettings(KTKelmoEditorTable(), AParams, AValues, AKeepSelectedMode);
}

void ApplyKTKelmoSettings(const TDeviceEditValues &AValues, TKTKelmoParams &AParams)
{
    ApplyDeviceSettings(KTKelmoEditorTable(), AValues, AParams);
}

} // namespace tlx
