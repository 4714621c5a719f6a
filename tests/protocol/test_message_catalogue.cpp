// Every message class of the device protocol: a round trip of each with
// every field set, its JSON keys against its field table, and the byte
// strings that the devices' documentation gives, written out here.

#include "support_message_catalogue.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <cstring>

using namespace tlx;
using catalogue::Varint;
using catalogue::TCase;

using TBuild = std::function<IMessage()>;
// Qt Test stores column values as QVariant, so TBuild must be a registered metatype before
// addColumn<TBuild> and QFETCH(TBuild, ...) can carry the builders from documentedBytes_data to
// documentedBytes. The macro has to stay at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(TBuild)

namespace {

using catalogue::AllCases;

// Looks up a class by its short name, for example "StartGame" for TStartGameMessage. An unknown
// name ends the whole test program through qFatal, so callers can use the reference without a
// check. fieldTable calls FindCase itself instead, to fail just its own row.
const TCase &CaseOf(const QString &AName)
{
    const TCase *c = catalogue::FindCase(AName);
    if (!c)
        qFatal("no message %s", qPrintable(AName));
    return *c;
}

// The field tables as the devices' documentation gives them, written out
// apart from the .def files: per class "number:kind:JSON key" in field
// order. Kinds: i signed 32-bit, u unsigned 32-bit, f fixed32, e
// enumeration, b Boolean, s UTF-8 string, p password, y bytes, r list of
// the element class named after the key.
struct TFieldTableRow
{
    // Short class name, without the leading T and the trailing Message. It serves as the key for
    // FieldTableRow and as the Qt Test row tag.
    const char *Name;
    // Entries parted by spaces, in ascending field number. The order matters: fieldTable builds
    // the expected bytes and the expected JSON by walking the entries from first to last.
    const char *Fields;
};

// Adjacent literals are joined by the compiler, so a piece that is continued must end with a
// space. Without it "4:i:firmware_version" and "5:i:global_changes" would merge into one entry
// with the key "firmware_version5", and field 5 would drop out unnoticed by the parser. Gaps such
// as 42 and 43 in SettingsTulex25 are numbers the class does not read. The keys are compared
// letter by letter, so their odd spellings must stay.
const TFieldTableRow FieldTableRows[] = {
    // Device service messages
    {"HelloFromDev",
     "1:i:device_id 2:i:kit_tick 3:b:was_early_connected 4:i:firmware_version "
     "5:i:global_changes 6:i:minor_changes 7:e:devtype 8:i:SerialNumber 9:u:diodes_brightness "
     "10:u:display_brightness 11:u:sound_volume 12:e:lang 13:y:firmware_ver 14:e:type_display"},
    {"StatById",
     "1:i:id 2:i:damage 3:i:shots_number 4:i:kills 5:i:kit_tick 6:i:damage_zone "
     "7:u:shots_not_specified 8:u:shots_by_body_front_zone 9:u:shots_by_body_back_zone "
     "10:u:shots_by_left_arm_zone 11:u:shots_by_right_arm_zone 12:u:shots_by_head_zone "
     "13:u:damage_not_specified 14:u:damage_by_body_front_zone 15:u:damage_by_body_back_zone "
     "16:u:damage_by_left_arm_zone 17:u:damage_by_right_arm_zone 18:u:damage_by_head_zone "
     "19:u:damage_by_tager_zone 20:u:shots_by_tager_zone"},
    {"StartGame", "1:b:silent 2:u:game_id"},
    {"SetIRstrength", "1:i:IR_strength"},
    {"SetVolume", "1:i:volume_level"},
    {"PlaySound", "1:u:id 2:u:priority 3:b:is_looped 4:s:filename"},
    {"SoundInfo", "1:s:name 3:s:filename"},
    {"SoundsInfoResponce", "1:r:info:SoundInfo 2:i:status"},
    {"SlaveInfo", "1:i:type_field 2:i:id 3:y:firmware_ver"},
    {"SlavesInfoRespounce", "1:r:info:SlaveInfo 2:i:status"},
    {"SlaveDisconnected", "1:i:id"},
    {"ChangeId", "1:i:next_id"},
    {"ResponseBatteryLevel", "1:i:battery_level 2:i:battery_level_bandage"},
    {"SetBrightnes", "1:i:set_diodes_brightnes 2:i:set_display_brightness"},
    {"Error", "1:e:errMessage"},
    {"SetLanguage", "1:e:language"},
    {"SendDevType", "1:e:devType"},
    // Tagger kit messages
    {"SettingsTulex25",
     "1:i:shots_in_auto_mode 2:i:IR_strength 3:i:IR_max_strength 4:i:IR_min_strength "
     "5:i:sound_volume 6:i:damage 7:b:friendly_fire 8:b:resolution_change_shoot_mode "
     "9:b:infinite_clips 10:i:default_health 11:i:fire_rate 12:i:default_clips_number "
     "13:i:default_ammo_number 14:i:shock_time 15:i:invulnerability_time 16:i:reload_time "
     "17:i:autorespawn_time 18:i:kit_tick 19:b:inverse_mode 20:b:autoreload_mode "
     "21:b:tsop_3D_mode 22:b:state_vobro_on_HB 23:i:role_of_player 24:b:touch_sensor_enable "
     "25:b:draw_timer 26:b:draw_place 27:i:regenerating_health 28:i:regeneration_period "
     "29:i:time_till_regeneration 30:i:invulnerability_on_respawn 31:i:bleed_period "
     "32:i:bleed_damage 33:b:state_vibro_on_tag 34:u:tsop_mode 35:u:auto_turn_off_timeout "
     "36:u:shots_till_overheat 37:u:cooldown_time_overheat 38:b:allowed_hb_off "
     "39:u:modification_time 40:b:differential_damage 41:i:team_color 44:b:explosion_wave "
     "45:b:explosion 46:u:explosion_power_ir 47:u:blast_attenuation 48:u:multiplier_impacts "
     "49:b:lumbago"},
    {"WeaponSettings",
     "1:b:is_active_weapon1 2:b:is_active_weapon2 3:i:damage_weapon1 4:i:damage_weapon2 "
     "5:e:type_damage_weapon1 6:e:type_damage_weapon2 7:u:recharge_time_weapon1 "
     "8:u:recharge_time_weapon2 9:b:friendly_fire_weapon1 10:b:friendly_fire_weapon2 "
     "11:b:infinite_clips_weapon1 12:b:infinite_clips_weapon2 13:u:clips_weapon1 "
     "14:u:clips_weapon2 15:u:ammo_weapon1 16:u:ammo_weapon2 17:u:shots_in_auto_mode_weapon1 "
     "18:u:shots_in_auto_mode_weapon2 19:u:rate_of_fire_weapon1 20:u:rate_of_fire_weapon2 "
     "21:i:ir_power_weapon1 22:i:ir_power_weapon2 23:b:autoreload_weapon1 "
     "24:b:autoreload_weapon2 25:b:touch_sensor_enable 26:b:kickback 28:i:auto_power_off_time "
     "30:b:barrel_overheating 31:i:cooling_time 33:b:auto_power_off "
     "35:i:number_of_shot_for_overheat"},
    {"DiffDamage",
     "1:i:damagePercent_head 2:i:damagePercent_bodyBack 3:i:damagePercent_bodyFfront "
     "4:i:damagePercent_leftArm 5:i:damagePercent_rightArm 6:i:damagePercent_tagger "
     "7:i:time_destroy_tagger"},
    {"AdditionalFunctionality", "1:b:lumbago"},
    {"PresetSettings",
     "1:i:radiation_damage 2:i:medication_damage 3:b:zombies_damage_change_team "
     "4:i:percent_vampires 5:i:role_player 6:i:custom_preset_id 7:b:zombie_infection"},
    {"StatFromKit",
     "2:i:kills 3:i:respawns 4:i:aid_kit_number 5:i:add_clips_number 6:i:add_ammo_number "
     "7:i:current_health 8:i:game_status 9:i:team_color 10:i:serial_number "
     "11:i:curr_clips_number 12:i:curr_ammo_number 13:i:last_kill_tager_id "
     "16:b:radiation_active 17:i:kit_tick 18:i:shots_number 19:i:battery_level 20:u:game_id "
     "21:b:cheat_detected 22:u:default_health"},
    {"StatFromServerToKit", "1:i:murders_number 2:i:hits_number"},
    {"Radiation", "1:i:damage"},
    {"AddHealth", "1:i:health_number"},
    {"ChangeColor", "1:i:color"},
    {"ScoreAndPlace", "1:i:score 2:i:place"},
    {"SetPlayTime", "1:i:time_sec"},
    {"SetFlagState", "1:b:has_flag 2:i:id_flag"},
    {"StatusSubGhz",
     "1:i:dev_id_slave 2:i:number_send_packets 3:i:number_lost_packets 4:i:number_reconnect "
     "5:f:precent_not_confirm 6:i:AFC_slave 7:i:value_shift_freq_slave 8:i:value_rssi "
     "9:i:error_code"},
    // Diagnostics
    {"StackState", "1:b:is_corrupted"},
    {"StackUsage", "1:u:value"},
    {"Assert", "1:u:id"},
    {"BuffersState", "1:f:state"},
    {"SomeData", "1:u:value 2:y:data 3:b:is_echo"},
    {"RuntimeError", "1:u:err_flags"},
    // Firmware replies
    {"StmVersionReply", "1:y:firmware_ver"},
    {"StmUpdateResourcesReply", "1:i:status"},
    {"StmFirmwareTaskReply", "1:u:task_id 2:i:status 3:u:dev_id"},
    // Add-on device messages
    {"SettingsRadiationOrMedicineMode",
     "1:i:mode 2:i:cp_health 3:i:number_health_RAD_take_code 4:i:send_radiation_time "
     "5:i:number_health_add_code 6:i:send_medicine_time 7:i:team_color_operate "
     "8:i:inactivity_period"},
    {"SettingsRespawnMode",
     "1:i:cp_health 2:i:send_respawn_time 3:i:give_commadns_on_color 4:i:team_color_operate "
     "5:i:inactivity_period"},
    {"SettingsAmmoMode",
     "1:i:cp_health 2:i:ammo_add_number_code 3:i:clips_add_number_code 4:i:send_ammo_time "
     "5:i:give_command_auto 6:i:give_ammo_or_clips 8:i:inactivity_period"},
    {"SettingsControlPoint",
     "1:i:cp_health 2:i:radiation_mode 3:i:number_health_RAD_take_code 4:i:send_radiation_time "
     "5:i:inactivity_period"},
    {"SettingsBazeMode",
     "1:i:cp_health 2:i:inactivity_period 3:i:send_baze_activation_time 4:i:team_color_operate "
     "5:i:number_health_RAD_take_code 6:b:can_to_reactive"},
    {"SettingsRandomMode",
     "1:i:cp_health 2:i:inactivity_period 3:i:send_random_time 4:i:number_health_RAD_take_code"},
    {"SettingsBonusMode", "1:i:cp_health 2:i:inactivity_period 3:i:send_bonus_time"},
    {"SettingsCtfMode",
     "1:i:flags_count 2:i:cooldown_time 3:i:owner_team_color 4:i:send_respawn_time"},
    {"SettingsBombMode",
     "1:i:activate_team_color 2:i:deactivate_team_color 3:i:inactivity_period "
     "4:i:activate_team_health 5:i:deactivate_team_health 6:i:capture_time 7:i:delayed_timer"},
    {"SettingsTimeCapture",
     "1:i:capture_time 2:i:number_health_RAD_take_code 3:i:send_radiation_time "
     "4:b:can_to_reactive 5:i:inactivity_period"},
    {"SettingsCaptureByShot",
     "1:i:cp_health 2:i:number_health_RAD_take_code 3:i:send_radiation_time 4:b:can_to_reactive "
     "5:i:inactivity_period"},
    {"SettingsTugOfWar",
     "1:i:capture_time 2:i:number_health_RAD_take_code 3:i:send_radiation_time "
     "4:b:can_to_reactive 5:i:inactivity_period"},
    {"SettingsThreePerson",
     "1:i:capture_time 2:i:number_health_RAD_take_code 3:i:send_radiation_time "
     "4:b:can_to_reactive 5:i:inactivity_period"},
    {"SettingsCaptureFlag",
     "1:i:cp_health 2:i:number_health_RAD_take_code 3:i:send_radiation_time 4:b:can_to_reactive "
     "5:i:inactivity_period"},
    {"WinTeamColor", "1:i:win_team"},
    {"CurrentCaptureColorTeam", "1:i:capture_team_color"},
    {"CaptureRateInPercent",
     "1:i:capture_percent_red_team 2:i:capture_percent_blue_team "
     "3:i:capture_percent_yellow_team 4:i:capture_percent_green_team"},
    {"TimeHoldByTeam",
     "1:i:hold_time_red_team 2:i:hold_time_blue_team 3:i:hold_time_yelow_team "
     "4:i:hold_time_green_team"},
    {"RemainTimeToWin",
     "1:i:remain_time_red_team 2:i:remain_time_blue_team 3:i:remain_time_yellow_team "
     "4:i:remain_time_green_team"},
    {"CurrentHealth",
     "1:i:current_health_red_team 2:i:current_health_blue_team 3:i:current_health_yellow_team "
     "4:i:current_health_green_team"},
    {"GameStatusDev", "1:i:mode 2:i:game_status 3:b:crashed_in_mode"},
    {"FlagTaken", "1:i:ID_flag 2:i:ID_tag"},
    {"FlagReceived", "1:i:ID_flag 2:i:ID_tag"},
    {"GenerateFlag", "1:i:ID_flag"},
    {"FlagStat",
     "1:b:flag_available 2:i:current_flag_number 3:i:remaining_cooldown_time"},
    {"BombStatus", "1:i:bomb_status"},
    // Wi-Fi module messages
    {"EspConnectToAp", "1:s:net 2:p:password"},
    {"EspConnectToTcp", "1:u:ip 2:i:port"},
    {"EspSendByUdp", "1:s:ip 2:i:port 3:y:data"},
    {"EspDiscoverServers", "1:u:dev_type 2:y:serial_num"},
    {"EspSendLogByUdp", "1:s:log_msg 2:u:log_type"},
    {"EspConnectToTcpReply", "1:i:recv_bufsize"},
    {"EspTcpConfirmation", "1:i:confirmed"},
    {"EspGetRssiByNetworkName", "1:s:network_name"},
    // Device file system
    {"StmFsInfoReply",
     "1:i:status 2:u:totalBytes 3:u:usedBytes 4:u:blockSize 5:u:pageSize 6:u:maxOpenFiles "
     "7:u:maxPathLength 8:s:fsname"},
    {"StmFormatFsReply", "1:i:status"},
    {"StmDelFileReply", "1:i:status"},
    {"StmLsDir", "1:s:path"},
    {"StmLsDirReply", "1:i:status 2:r:files:StmDirReply"},
    {"StmDirReply", "1:s:filename 2:u:size 3:u:page_ix"},
    {"StmFileInfoReply", "1:i:status 2:u:size 3:u:page_ix"},
    {"StmDelFile", "1:u:page_ix"},
    {"StmReadFileReply", "1:i:status 2:y:data"},
    {"StmWriteFile", "1:s:filename 2:u:offset 3:y:data 4:u:flags"},
    {"StmWriteFileReply", "1:i:status 2:u:written 3:u:offset"},
    {"StmCalcMd5Reply", "1:y:checksum"},
};

// One parsed entry of a Fields string. "2:r:files:StmDirReply" becomes No 2, Kind 'r', Key "files"
// and Element "StmDirReply".
struct TTableField
{
    uint32_t No;
    char Kind;
    QString Key;
    // Set for kind r alone and empty otherwise. It must be the Name of another row, because
    // fieldTable looks up the element's own fields through it.
    QString Element;
};

// Splits on spaces and then on colons. The first three parts are indexed directly, so an entry
// must have at least number, kind and key.
QList<TTableField> ParseFieldTable(const char *AFields)
{
    QList<TTableField> fields;
    for (const QString &f : QString::fromLatin1(AFields).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The fourth part exists just for lists, so it is read with value(3), which gives an empty
        // string when the index is out of range, where p[3] would assert.
        const QStringList p = f.split(QLatin1Char(':'));
        fields << TTableField{p[0].toUInt(), p[1][0].toLatin1(), p[2], p.value(3)};
    }
    return fields;
}

// A linear search that returns nullptr for an unknown name. catalogueIsComplete relies on that to
// detect a class without a row.
const TFieldTableRow *FieldTableRow(const QString &AName)
{
    for (const auto &r : FieldTableRows)
        if (AName == QLatin1String(r.Name))
            return &r;
    return nullptr;
}

// Decodes AData into a fresh message of the class; false when the reader
// set its error or left bytes unread.
bool Decode(const IMessage &AMsg, const QByteArray &AData)
{
    // The message is filled in place through the pointer; the constant reference protects the
    // pointer, not the object. Fields already in the message are not cleared first, which
    // listsKeepTheirOrder shows with a second call.
    TProtoBuffer buf;
    InitProtoBuffer(buf, AData.constData(), int(AData.size()));
    AMsg->ReadFromBuffer(buf);
    // Both conditions are needed. Error reports a malformed field, while the pointer comparison
    // catches a reader that stops early without reporting anything.
    return !buf.Error && buf.BufPtr == buf.BufEnd;
}

// fromHex skips characters that are not hex digits, so the spaces in the test strings serve just
// to group fields for the reader. "0801 10BA60" gives the five bytes 08 01 10 BA 60.
QByteArray Hex(const char *AHex)
{
    return QByteArray::fromHex(AHex);
}

// Turns a factory and a setter into one TBuild, so that rows with different message classes and
// lambda types fit a single column. M is deduced from the factory, which lets the setter take the
// concrete class and use its typed setters. The result is handed out as IMessage.
template <class M, class F> TBuild Build(M (*AFactory)(), F ASet)
{
    // Both are captured by value because the builder runs later, in documentedBytes, when the
    // temporaries of the _data function are gone. Each call makes a new message.
    return [AFactory, ASet] {
        auto m = AFactory();
        ASet(*m);
        return IMessage(m);
    };
}

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration. A slot whose name
// ends in _data is not a test itself: it fills the table for the slot of the same name, which then
// runs once per row. The two names must therefore change together.
class TestMessageCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void catalogueIsComplete();
    void fieldTable_data();
    void fieldTable();
    void enumerationOrdinals_data();
    void enumerationOrdinals();
    void roundTrip_data();
    void roundTrip();
    void emptyMessage_data();
    void emptyMessage();
    void emptyBytesShownInFull();
    void documentedBytes_data();
    void documentedBytes();
    void receivedBytes_data();
    void receivedBytes();
    void settingsFromKitSurviveUnchanged();
    void listsKeepTheirOrder();
    void listElementCutShortStaysInList();
    void enumOutsideMembersIsKept();
    void passwordNeverInJson_data();
    void passwordNeverInJson();
    void modeSettingsTable_data();
    void modeSettingsTable();
    void modeWithoutSettings_data();
    void modeWithoutSettings();
};

void TestMessageCatalogue::catalogueIsComplete()
{
    // 17 + 14 + 6 + 3 + 26 + 8 + 12 classes, each once.
    QCOMPARE(int(AllCases().size()), 86);
    // A set drops duplicates, so a name registered twice would leave fewer than 86 entries here
    // although the list above still has the right length.
    QSet<QString> names;
    for (const auto &c : AllCases())
        names.insert(c.Name);
    // The checks together prove a one-to-one match: 86 distinct names, each with a row, and 86
    // rows in total leave no place for a duplicate or a stray row. A new message class needs a
    // catalogue case, a row in FieldTableRows and a higher count in all three comparisons.
    QCOMPARE(int(names.size()), 86);
    QCOMPARE(int(std::size(FieldTableRows)), 86);
    for (const auto &c : AllCases())
        QVERIFY2(FieldTableRow(c.Name), qPrintable(c.Name));
}

// The rows come from the documented table and not from the catalogue, so FieldTableRow always
// finds the name that fieldTable passes to it.
void TestMessageCatalogue::fieldTable_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &r : FieldTableRows)
        QTest::newRow(r.Name) << QString::fromLatin1(r.Name);
}

// Walks the documented fields once and builds four expectations side by side: the bytes to read,
// the bytes to be written back, the short JSON text and the list of keys. One decode is then
// compared with all of them, so a field with a wrong number, type, key or place makes the test
// fail.
void TestMessageCatalogue::fieldTable()
{
    // Every field of the documented table sent once, each with a value of
    // its own: the message must take each number with its wire type, show
    // it under its key with the value its kind gives (a 32-bit all-ones
    // varint is -N for a signed field, 4294967xxx for an unsigned one,
    // the low byte for an enumeration, true for a Boolean), and write it
    // back in the same place.
    QFETCH(QString, name);
    const QList<TTableField> fields = ParseFieldTable(FieldTableRow(name)->Fields);
    const TCase *c = catalogue::FindCase(name);
    QVERIFY2(c, qPrintable(name));

    QByteArray in;
    QByteArray out;
    QStringList json;
    QStringList keys;
    for (const TTableField &f : fields) {
        // The field number sits in the low byte under 24 one bits, so values differ between fields
        // and swapped fields show up. Field 5 gets 0xFFFFFF05, which is -251 signed, 4294967045
        // unsigned and 5 as a low byte. This works for field numbers below 256; the highest in the
        // table is 49.
        const uint32_t all = 0xFFFFFF00u | f.No;
        const QString key = QLatin1Char('"') + f.Key + QStringLiteral("\":");
        keys << f.Key;
        switch (f.Kind) {
        case 'i':
        case 'u':
        case 'e':
        case 'b': {
            // The key is the field number shifted left by three, with wire type 0 in the low bits.
            // Field 5 gives 28; from field 16 on the key needs two bytes, as in 80 01.
            const QByteArray k = Varint(f.No << 3);
            in += k + Varint(all);
            // Written bytes differ from those read for two kinds. An enumeration keeps its low
            // byte, so devtype, field 7, comes in as 0xFFFFFF07 and goes out as 38 07. A Boolean
            // goes out as 1 whatever nonzero value came in.
            out += k + (f.Kind == 'e' ? Varint(f.No) : f.Kind == 'b' ? Varint(1) : Varint(all));
            // The cast to int32_t decides the sign: the same 32 bits print as a negative number
            // for kind i and as a large positive one for kind u.
            json << key + (f.Kind == 'i'   ? QString::number(int32_t(all))
                           : f.Kind == 'u' ? QString::number(all)
                           : f.Kind == 'e' ? QString::number(f.No)
                                           : QStringLiteral("true"));
            break;
        }
        case 'f': {
            // Wire type 5 is followed by exactly four bytes, lowest first. Shifting them out one
            // at a time gives this order on any host. Field 5 becomes 2D 05 FF FF FF.
            const QByteArray v = Varint(f.No << 3 | 5) + char(all) + char(all >> 8) + char(all >> 16) + char(all >> 24);
            in += v;
            out += v;
            // A fixed32 value is expected as an unsigned whole number in JSON, not as a
            // floating-point one.
            json << key + QString::number(all);
            break;
        }
        case 's':
        case 'p':
        case 'y':
        case 'r': {
            // The payload names its field, so mixed-up strings are noticed: "t1" for a string,
            // "pw2" for a password, the single byte 0D for byte block 13. A list gets an empty
            // payload, which is one element with no field set.
            const QByteArray v = f.Kind == 's' ? "t" + QByteArray::number(f.No)
                                 : f.Kind == 'p' ? "pw" + QByteArray::number(f.No)
                                 : f.Kind == 'y' ? QByteArray(1, char(f.No))
                                                 : QByteArray();
            // Wire type 2 puts a length between key and payload. The password in field 2 becomes
            // 12 03 70 77 32, and an empty list element in field 1 becomes 0A 00.
            const QByteArray field = Varint(f.No << 3 | 2) + Varint(uint32_t(v.size())) + v;
            in += field;
            // The element of zero length is expected back as well, so a list must write every
            // element it holds, even one whose fields are all at their defaults.
            out += field;
            // The mask has eight asterisks although the payload has a different length. Byte
            // blocks are shown as two upper-case hex digits per byte, so byte 13 is "0D"; the
            // width of 2 keeps the leading zero.
            json << key + (f.Kind == 's'   ? QStringLiteral("\"t%1\"").arg(f.No)
                           : f.Kind == 'p' ? QStringLiteral("\"********\"")
                           : f.Kind == 'y' ? QStringLiteral("\"%1\"").arg(f.No, 2, 16, QLatin1Char('0')).toUpper()
                                           : QStringLiteral("[{}]"));
            break;
        }
        default:
            // A mistyped kind letter in the table fails the row here. Otherwise the field would be
            // left out of the bytes and the JSON alike, and would go untested.
            QFAIL(qPrintable(QStringLiteral("kind ") + QLatin1Char(f.Kind)));
        }
    }

    // MakeEmpty gives a message with no field set, so what the comparisons below see comes from
    // the decoded bytes alone.
    const IMessage m = c->MakeEmpty();
    QCOMPARE(QString::fromLatin1(m->ClassName()), QStringLiteral("T") + name + QStringLiteral("Message"));
    QVERIFY(Decode(m, in));
    // The short form leaves out fields at their default. Each value sent above is different from
    // its default, so the text must hold every field of the row, in table order.
    QCOMPARE(m->ToJson(false), QLatin1Char('{') + json.join(QLatin1Char(',')) + QLatin1Char('}'));
    const QString full = m->ToJson(true);
    // The full text also writes out the fields inside list elements, so it is compared by its
    // top-level keys instead of as one string.
    QCOMPARE(catalogue::TopLevelKeys(full), keys);
    // Comparing spaced hex text instead of raw bytes makes a failure report readable. The same is
    // done in the other byte comparisons that use toHex(' ').
    QCOMPARE(m->ToByteArray().toHex(' '), out.toHex(' '));
    // The size is computed apart from the writing, so it is checked against the bytes expected.
    // Varint lengths and two-byte keys are where the two could drift apart.
    QCOMPARE(m->GetMessageSize(), uint32_t(out.size()));

    // A list holds elements of its documented class: the full text shows
    // the element's first key.
    for (const TTableField &f : fields)
        if (f.Kind == 'r') {
            // The short text shows an empty element as {} whatever its class, so the full text is
            // used. For StmLsDirReply it must contain "files":[{"filename": because filename is
            // the first field in the StmDirReply row.
            const QString first = ParseFieldTable(FieldTableRow(f.Element)->Fields).first().Key;
            QVERIFY2(full.contains(QStringLiteral("\"%1\":[{\"%2\":").arg(f.Key, first)), qPrintable(full));
        }
}

// Each row pairs the enumeration names with the numbers they must have. Adding or moving a member
// in the middle would shift those after it and change what the devices understand, and this table
// then fails.
void TestMessageCatalogue::enumerationOrdinals_data()
{
    // The ordinals are the bytes on the wire.
    QTest::addColumn<QList<int>>("members");
    QTest::addColumn<QList<int>>("ordinals");
    QTest::newRow("TDevType") << QList<int>{UNKNOWN, TAGER, KTK, QV, miniQV, Ostrand, Belcrest, RK_7, VANTO, SKR}
                              << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // maxLangNum directly follows UKRAINIAN and is pinned at 8 too, so a language added before it
    // requires a change to this row.
    QTest::newRow("TLangugeType")
        << QList<int>{LANG_UNKNOWN, RUSSIAN, ENGLISH, SPANISH, FRENCH, GERMAN, ITALIAN, UKRAINIAN, maxLangNum}
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("TDisplayType") << QList<int>{NON, OLED, LCD, TFT} << QList<int>{0, 1, 2, 3};
    QTest::newRow("TErrorType") << QList<int>{e_UNKNOWN, e_IR_strength, e_volume_level, e_next_id, e_command,
                                              e_activation_time, e_inactivity_time, e_rad_health_take,
                                              e_med_health_add, e_cp_health, e_brightnes, e_mode}
                                << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("TTypeWeaponsDamage")
        << QList<int>{DEFAULT_TYPE, TOMMY_GUN_TYPE, GRENADE_GUN_TYPE, SHOT_GUN_TYPE, PISTOL_GUN_TYPE, MEDICINE_TYPE,
                      VAMPIRE_TYPE, ZOMBY_TYPE, RPK_GUN_TYPE, RADIATION_GUN_TYPE, HOSTAGE}
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

// Comparing the lists as a whole also compares their lengths, so a name without a number, or the
// reverse, fails too.
void TestMessageCatalogue::enumerationOrdinals()
{
    QFETCH(QList<int>, members);
    QFETCH(QList<int>, ordinals);
    QCOMPARE(members, ordinals);
}

// One row per catalogue case. emptyMessage_data calls this function as well, so a change to the
// column affects both tests.
void TestMessageCatalogue::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &c : AllCases())
        QTest::newRow(qPrintable(c.Name)) << c.Name;
}

// Starts from a filled message object, where fieldTable starts from bytes made by hand. Writing,
// reading and comparing run through the catalogue's functions, so this shows that writer and
// reader agree with each other; the agreement with the documentation is left to fieldTable and
// documentedBytes.
void TestMessageCatalogue::roundTrip()
{
    QFETCH(QString, name);
    const TCase &c = CaseOf(name);

    const IMessage sent = c.MakeFilled(1);
    QCOMPARE(QString::fromLatin1(sent->ClassName()), QStringLiteral("T") + name + QStringLiteral("Message"));
    const QByteArray bytes = sent->ToByteArray();
    // The announced size must equal the bytes really written, here with the values of the filled
    // message.
    QCOMPARE(uint32_t(bytes.size()), sent->GetMessageSize());
    QVERIFY(!bytes.isEmpty());

    const IMessage got = c.MakeEmpty();
    QVERIFY(Decode(got, bytes));
    QString why;
    // Same compares field by field and leaves in why what the failure text prints. Comparing just
    // the bytes could miss a field that neither the writer nor the reader handles.
    QVERIFY2(c.Same(*sent, *got, why), qPrintable(QStringLiteral("field differs: ") + why));
    QCOMPARE(got->ToByteArray(), bytes);

    // Every field is set, so both renderings list every key of the table,
    // in table order, and are valid JSON.
    for (bool full : {true, false}) {
        // The decoded message is rendered, not the sent one, so a field lost in the reader is
        // missing from the keys as well.
        const QString json = got->ToJson(full);
        QCOMPARE(catalogue::TopLevelKeys(json), c.Keys);
        // TopLevelKeys does not replace a real parser. Qt's own one finds text that has the right
        // keys but broken quoting, escapes or commas.
        QJsonParseError err;
        QJsonDocument::fromJson(json.toUtf8(), &err);
        QVERIFY2(err.error == QJsonParseError::NoError, qPrintable(json));
        QCOMPARE(json, sent->ToJson(full));
    }
}

void TestMessageCatalogue::emptyMessage_data()
{
    // Qt Test looks for a _data slot by name, so this test needs one of its own although the rows
    // are the same.
    roundTrip_data();
}

// Fixes the rule for defaults: a message with no field set takes no bytes and shows {} in the
// short text, while the full text still lists every key. An empty byte string is therefore a valid
// message of any class in the catalogue.
void TestMessageCatalogue::emptyMessage()
{
    QFETCH(QString, name);
    const TCase &c = CaseOf(name);
    const IMessage m = c.MakeEmpty();
    QCOMPARE(m->GetMessageSize(), 0u);
    QCOMPARE(m->ToByteArray(), QByteArray());
    QCOMPARE(m->ToJson(false), QStringLiteral("{}"));
    QCOMPARE(catalogue::TopLevelKeys(m->ToJson(true)), c.Keys);
}

// emptyMessage compares the keys of the full text but not the values, so the form of an empty byte
// block is pinned here.
void TestMessageCatalogue::emptyBytesShownInFull()
{
    // The full text names an empty byte block with an empty string.
    QCOMPARE(NewStmVersionReplyMessage()->ToJson(true), QStringLiteral(R"({"firmware_ver":""})"));
}

// Each row holds a builder, the exact bytes it must produce and the short JSON text. Fields left
// at their default are absent from both, which is why a message without fields expects "{}" and
// not an empty string: an empty string would switch the JSON check off.
void TestMessageCatalogue::documentedBytes_data()
{
    // Qt Test turns a plain string literal streamed into a row into a QString, so the name and
    // json columns must keep this type.
    QTest::addColumn<QString>("name");
    QTest::addColumn<TBuild>("build");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("json");  // with AFullObj false; empty: not checked

    // The keys are 08, 38 and 40 for fields 1, 7 and 8. 1000 takes two varint bytes: its low seven
    // bits 68 with the continuation bit give E8, and the remaining 7 follows.
    QTest::newRow("hello") << "HelloFromDev" << Build(&NewHelloFromDevMessage, [](THelloFromDevMessage &m) {
        m.SetDeviceId(5);
        m.SetDevtype(TAGER);
        m.SetSerialNumber(1000);
    }) << Hex("08053801 40E807") << R"({"device_id":5,"devtype":1,"SerialNumber":1000})";
    // A start with no field set is an empty message on the wire.
    QTest::newRow("resume start") << "StartGame" << Build(&NewStartGameMessage, [](TStartGameMessage &) {})
                                  << QByteArray() << "{}";
    // 12346 is 96 * 128 + 58, so the varint is BA (58 with the continuation bit) and then 60 (96).
    QTest::newRow("silent start") << "StartGame" << Build(&NewStartGameMessage, [](TStartGameMessage &m) {
        m.SetSilent(true);
        m.SetGameId(12346);
    }) << Hex("0801 10BA60") << R"({"silent":true,"game_id":12346})";
    // Setting just the second field leaves no trace of the first, neither a zero in the bytes nor
    // a key in the text.
    QTest::newRow("brightness display only") << "SetBrightnes" << Build(&NewSetBrightnesMessage, [](TSetBrightnesMessage &m) {
        m.SetSetDisplayBrightness(50);
    }) << Hex("1032") << R"({"set_display_brightness":50})";
    // filename is field 3, hence the key 1A; number 2 is not used by this class.
    QTest::newRow("sound info") << "SoundInfo" << Build(&NewSoundInfoMessage, [](TSoundInfoMessage &m) {
        m.SetName("A");
        m.SetFilename("B");
    }) << Hex("0A0141 1A0142") << R"({"name":"A","filename":"B"})";
    QTest::newRow("sounds info empty") << "SoundsInfoResponce"
                                       << Build(&NewSoundsInfoResponceMessage, [](TSoundsInfoResponceMessage &) {})
                                       << QByteArray() << "{}";

    // Field 41 has the key 41 * 8 = 328, which needs two bytes: C8 02. The last byte is the
    // colour.
    QTest::newRow("settings team yellow") << "SettingsTulex25" << Build(&NewSettingsTulex25Message, [](TSettingsTulex25Message &m) {
        m.SetTeamColor(2);
    }) << Hex("C80202") << R"({"team_color":2})";
    // Red is 0, which is also the default, so setting it writes nothing. On the wire, red and a
    // colour that was never set look the same.
    QTest::newRow("settings team red") << "SettingsTulex25"
                                       << Build(&NewSettingsTulex25Message, [](TSettingsTulex25Message &m) { m.SetTeamColor(0); })
                                       << QByteArray() << "{}";
    // Field 49 gives the key 49 * 8 = 392, written as 88 03.
    QTest::newRow("settings lumbago") << "SettingsTulex25" << Build(&NewSettingsTulex25Message, [](TSettingsTulex25Message &m) {
        m.SetLumbago(true);
    }) << Hex("880301") << R"({"lumbago":true})";
    QTest::newRow("change colour red") << "ChangeColor"
                                       << Build(&NewChangeColorMessage, [](TChangeColorMessage &m) { m.SetColor(0); })
                                       << QByteArray() << "{}";

    QTest::newRow("stack corrupted") << "StackState"
                                     << Build(&NewStackStateMessage, [](TStackStateMessage &m) { m.SetIsCorrupted(true); })
                                     << Hex("0801") << R"({"is_corrupted":true})";
    // Setting a Boolean to false is the same as not setting it: no bytes and no key.
    QTest::newRow("stack fine") << "StackState"
                                << Build(&NewStackStateMessage, [](TStackStateMessage &m) { m.SetIsCorrupted(false); })
                                << QByteArray() << "{}";
    // The state is fixed32, so even the value 1 takes four bytes after the key 0D, lowest byte
    // first.
    QTest::newRow("buffers state") << "BuffersState"
                                   << Build(&NewBuffersStateMessage, [](TBuffersStateMessage &m) { m.SetState(1); })
                                   << Hex("0D01000000") << R"({"state":1})";
    QTest::newRow("some data") << "SomeData" << Build(&NewSomeDataMessage, [](TSomeDataMessage &m) {
        m.SetValue(1);
        m.SetData(Hex("0102"));
        m.SetIsEcho(true);
    }) << Hex("0801 12020102 1801") << R"({"value":1,"data":"0102","is_echo":true})";

    // -1 is written as a 32-bit varint: four bytes FF carry 28 bits and 0F the last four. That
    // makes five bytes, not the ten of a value widened to 64 bits; the reader takes both, see
    // "ten-byte negative".
    QTest::newRow("firmware task reply") << "StmFirmwareTaskReply" << Build(&NewStmFirmwareTaskReplyMessage, [](TStmFirmwareTaskReplyMessage &m) {
        m.SetTaskId(1);
        m.SetStatus(-1);
        m.SetDevId(2);
    }) << Hex("0801 10FFFFFFFF0F 1802") << R"({"task_id":1,"status":-1,"dev_id":2})";
    QTest::newRow("version reply empty") << "StmVersionReply"
                                         << Build(&NewStmVersionReplyMessage, [](TStmVersionReplyMessage &) {})
                                         << QByteArray() << "{}";

    // The number 7 is left out in this class, so inactivity_period is field 8 with the key 40.
    QTest::newRow("ammo inactivity") << "SettingsAmmoMode" << Build(&NewSettingsAmmoModeMessage, [](TSettingsAmmoModeMessage &m) {
        m.SetInactivityPeriod(10);
    }) << Hex("400A") << R"({"inactivity_period":10})";
    // One message class serves several devices, and each numbers its modes itself. Radiation is
    // mode 6 on QV and mode 2 on miniQV in the next row, matching modeSettingsTable.
    QTest::newRow("game station radiation") << "SettingsRadiationOrMedicineMode"
                                            << Build(&NewSettingsRadiationOrMedicineModeMessage,
                                                     [](TSettingsRadiationOrMedicineModeMessage &m) { m.SetMode(6); })
                                            << Hex("0806") << R"({"mode":6})";
    QTest::newRow("multi-function radiation") << "SettingsRadiationOrMedicineMode"
                                              << Build(&NewSettingsRadiationOrMedicineModeMessage,
                                                       [](TSettingsRadiationOrMedicineModeMessage &m) { m.SetMode(2); })
                                              << Hex("0802") << R"({"mode":2})";
    QTest::newRow("base reactivation") << "SettingsBazeMode" << Build(&NewSettingsBazeModeMessage, [](TSettingsBazeModeMessage &m) {
        m.SetCanToReactive(true);
    }) << Hex("3001") << R"({"can_to_reactive":true})";
    // The same key name has another field number here: can_to_reactive is field 4, key 20, while
    // SettingsBazeMode has it as field 6, key 30. The settings classes cannot share one field
    // layout.
    QTest::newRow("capture by time reactivation") << "SettingsTimeCapture"
                                                  << Build(&NewSettingsTimeCaptureMessage,
                                                           [](TSettingsTimeCaptureMessage &m) { m.SetCanToReactive(true); })
                                                  << Hex("2001") << R"({"can_to_reactive":true})";
    QTest::newRow("flag raising health") << "SettingsCaptureFlag"
                                         << Build(&NewSettingsCaptureFlagMessage,
                                                  [](TSettingsCaptureFlagMessage &m) { m.SetCpHealth(3); })
                                         << Hex("0803") << R"({"cp_health":3})";
    QTest::newRow("settings all zero") << "SettingsBombMode"
                                       << Build(&NewSettingsBombModeMessage, [](TSettingsBombModeMessage &) {})
                                       << QByteArray() << "{}";
    // Two of the four setters are given 0 and vanish from the output, so a reader must take an
    // absent team as zero.
    QTest::newRow("current health") << "CurrentHealth" << Build(&NewCurrentHealthMessage, [](TCurrentHealthMessage &m) {
        m.SetCurrentHealthRedTeam(0);
        m.SetCurrentHealthBlueTeam(5);
        m.SetCurrentHealthYellowTeam(0);
        m.SetCurrentHealthGreenTeam(7);
    }) << Hex("1005 2007") << R"({"current_health_blue_team":5,"current_health_green_team":7})";
    QTest::newRow("no team") << "WinTeamColor"
                             << Build(&NewWinTeamColorMessage, [](TWinTeamColorMessage &m) { m.SetWinTeam(-1); })
                             << Hex("08FFFFFFFF0F") << R"({"win_team":-1})";
    // The key is spelled with one l here, unlike the yellow keys of CurrentHealth and
    // RemainTimeToWin. The text must keep each spelling.
    QTest::newRow("hold time keys") << "TimeHoldByTeam" << Build(&NewTimeHoldByTeamMessage, [](TTimeHoldByTeamMessage &m) {
        m.SetHoldTimeYelowTeam(9);
    }) << Hex("1809") << R"({"hold_time_yelow_team":9})";
    QTest::newRow("flag taken keys") << "FlagTaken" << Build(&NewFlagTakenMessage, [](TFlagTakenMessage &m) {
        m.SetIdFlag(1);
        m.SetIdTag(12);
    }) << Hex("0801 100C") << R"({"ID_flag":1,"ID_tag":12})";
    QTest::newRow("respawn keys") << "SettingsRespawnMode" << Build(&NewSettingsRespawnModeMessage, [](TSettingsRespawnModeMessage &m) {
        m.SetGiveCommadnsOnColor(1);
        m.SetTeamColorOperate(4);
    }) << Hex("1801 2004") << R"({"give_commadns_on_color":1,"team_color_operate":4})";

    QTest::newRow("radiation code key") << "SettingsRandomMode"
                                        << Build(&NewSettingsRandomModeMessage,
                                                 [](TSettingsRandomModeMessage &m) { m.SetNumberHealthRadTakeCode(1); })
                                        << Hex("2001") << R"({"number_health_RAD_take_code":1})";
    QTest::newRow("body front key") << "DiffDamage"
                                    << Build(&NewDiffDamageMessage, [](TDiffDamageMessage &m) { m.SetDamagePercentBodyFfront(100); })
                                    << Hex("1864") << R"({"damagePercent_bodyFfront":100})";
    // Field 5 as fixed32 has the key 2D. The percentage is a whole number, shown as 10 and not
    // 10.0.
    QTest::newRow("sub-GHz percent") << "StatusSubGhz"
                                     << Build(&NewStatusSubGhzMessage, [](TStatusSubGhzMessage &m) { m.SetPrecentNotConfirm(10); })
                                     << Hex("2D0A000000") << R"({"precent_not_confirm":10})";

    // With no password set, the field is absent from the bytes and from the short text; no mask
    // appears.
    QTest::newRow("join network") << "EspConnectToAp"
                                  << Build(&NewEspConnectToApMessage, [](TEspConnectToApMessage &m) { m.SetNet("abc"); })
                                  << Hex("0A03616263") << R"({"net":"abc"})";
    // 4000 is 31 * 128 + 32 and becomes A0 1F. The unset ip leaves no bytes, and the data block is
    // shown as upper-case hex.
    QTest::newRow("udp datagram") << "EspSendByUdp" << Build(&NewEspSendByUdpMessage, [](TEspSendByUdpMessage &m) {
        m.SetPort(4000);
        m.SetData(Hex("01020AFF"));
    }) << Hex("10A01F 1A0401020AFF") << R"({"port":4000,"data":"01020AFF"})";
    // The same five bytes as for -1, but the field is unsigned, so the text must show 4294967295.
    QTest::newRow("tcp ip unsigned") << "EspConnectToTcp"
                                     << Build(&NewEspConnectToTcpMessage, [](TEspConnectToTcpMessage &m) { m.SetIp(0xFFFFFFFFu); })
                                     << Hex("08FFFFFFFF0F") << R"({"ip":4294967295})";

    // The JSON text escapes a slash as \/, while the bytes carry it plain.
    QTest::newRow("list sound folder") << "StmLsDir"
                                       << Build(&NewStmLsDirMessage, [](TStmLsDirMessage &m) { m.SetPath("snd/en/"); })
                                       << Hex("0A07736E642F656E2F") << R"({"path":"snd\/en\/"})";
    QTest::newRow("finish file") << "StmWriteFile" << Build(&NewStmWriteFileMessage, [](TStmWriteFileMessage &m) {
        m.SetFilename("snd/en/a");
        m.SetFlags(4);
    }) << Hex("0A08736E642F656E2F61 2004") << R"({"filename":"snd\/en\/a","flags":4})";
    // SetOffset(0) writes nothing, so the data key 1A follows directly after the name. The null
    // string in the last column turns off the JSON comparison for this row.
    QTest::newRow("first block") << "StmWriteFile" << Build(&NewStmWriteFileMessage, [](TStmWriteFileMessage &m) {
        m.SetFilename("snd/en/a");
        m.SetOffset(0);
        m.SetData(Hex("AA55"));
        m.SetFlags(2);
    }) << Hex("0A08736E642F656E2F61 1A02AA55 2002") << QString();
    QTest::newRow("listing empty") << "StmLsDirReply"
                                   << Build(&NewStmLsDirReplyMessage, [](TStmLsDirReplyMessage &) {})
                                   << QByteArray() << "{}";
    // Each file is a field 2 of its own with its own length: the first has 10 bytes for the name,
    // 3 for the size and 2 for the page, so 0F; the second has the name alone, so 0A. Unset fields
    // inside an element are left out just as at top level.
    QTest::newRow("listing two files") << "StmLsDirReply" << Build(&NewStmLsDirReplyMessage, [](TStmLsDirReplyMessage &m) {
        auto a = NewStmDirReplyMessage();
        a->SetFilename("snd/en/1");
        a->SetSize(300);
        a->SetPageIx(7);
        auto b = NewStmDirReplyMessage();
        b->SetFilename("snd/en/2");
        m.GetFiles() << a << b;
    }) << Hex("120F 0A08736E642F656E2F31 10AC02 1807  120A 0A08736E642F656E2F32")
       << R"({"files":[{"filename":"snd\/en\/1","size":300,"page_ix":7},{"filename":"snd\/en\/2"}]})";
    // The length byte 10 is hexadecimal and announces the 16 bytes of the checksum.
    QTest::newRow("md5") << "StmCalcMd5Reply" << Build(&NewStmCalcMd5ReplyMessage, [](TStmCalcMd5ReplyMessage &m) {
        m.SetChecksum(Hex("00112233445566778899AABBCCDDEEFF"));
    }) << Hex("0A10 00112233445566778899AABBCCDDEEFF") << R"({"checksum":"00112233445566778899AABBCCDDEEFF"})";
    // Puts a signed and an unsigned field side by side: -2 must keep its sign, while all ones in
    // totalBytes must not turn into -1.
    QTest::newRow("fs info unsigned") << "StmFsInfoReply" << Build(&NewStmFsInfoReplyMessage, [](TStmFsInfoReplyMessage &m) {
        m.SetStatus(-2);
        m.SetTotalBytes(0xFFFFFFFFu);
    }) << Hex("08FEFFFFFF0F 10FFFFFFFF0F") << R"({"status":-2,"totalBytes":4294967295})";
}

// Checks a row in both directions. Expected bytes and text are fixed literals, so an error shared
// by writer and reader, which roundTrip could not see, fails here.
void TestMessageCatalogue::documentedBytes()
{
    QFETCH(QString, name);
    QFETCH(TBuild, build);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, json);

    const IMessage m = build();
    QCOMPARE(m->ToByteArray().toHex(' '), bytes.toHex(' '));
    if (!json.isEmpty())
        QCOMPARE(m->ToJson(false), json);

    // The same bytes read back give the same message.
    const IMessage back = CaseOf(name).MakeEmpty();
    // Reading uses the literal bytes, not the output just produced. Fields set to zero are not in
    // them, yet the messages must compare equal, since an absent field reads as its default.
    QVERIFY(Decode(back, bytes));
    QString why;
    QVERIFY2(CaseOf(name).Same(*m, *back, why), qPrintable(why));
}

// Input that the program would not write itself in this form, or that leaves a field out on
// reading. It is tested in the reading direction alone, because writing such a message again would
// often give other bytes.
void TestMessageCatalogue::receivedBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("json");

    // Field numbers the tables leave out are skipped, the rest is read.
    QTest::newRow("kit stat unused fields") << "StatFromKit" << Hex("0805 1003 7001 7802 3806")
                                            << R"({"kills":3,"current_health":6})";
    // D8 01 is 216 = 27 * 8, a number the class does not have, and E0 01 is 224 = 28 * 8. The
    // value of field 27 must be stepped over for field 28 to be found.
    QTest::newRow("weapon field 27") << "WeaponSettings" << Hex("D80105 E00107") << R"({"auto_power_off_time":7})";
    QTest::newRow("sub-GHz fixed32") << "StatusSubGhz" << Hex("2D0A000000") << R"({"precent_not_confirm":10})";
    // Field 5 is fixed32 but arrives with wire type 0. The value is dropped instead of being taken
    // over, and reading goes on with field 1.
    QTest::newRow("sub-GHz as varint") << "StatusSubGhz" << Hex("280A 0803") << R"({"dev_id_slave":3})";
    // The same mismatch as the only field: the message stays empty, and Decode still reports
    // success.
    QTest::newRow("buffers as varint") << "BuffersState" << Hex("0801") << "{}";
    QTest::newRow("ammo field 7") << "SettingsAmmoMode" << Hex("3805 400A") << R"({"inactivity_period":10})";
    // An unknown field of wire type 2 is skipped by its length, here one byte, so 1A is recognised
    // as the next key.
    QTest::newRow("sound info field 2") << "SoundInfo" << Hex("120141 1A0142") << R"({"filename":"B"})";
    // A nonzero varint other than 1 still reads as true.
    QTest::newRow("boolean 2") << "SettingsBazeMode" << Hex("3002") << R"({"can_to_reactive":true})";
    // Nine bytes FF and a final 01 are -1 in 64 bits. The upper half is dropped, which leaves -1
    // in 32 bits.
    QTest::newRow("ten-byte negative") << "WinTeamColor" << Hex("08FFFFFFFFFFFFFFFFFF01") << R"({"win_team":-1})";
    QTest::newRow("listing other field") << "StmLsDirReply" << Hex("1A0141 0863") << R"({"status":99})";
    // The space falls in the middle of the varint 80 01, which is 128; Hex ignores it.
    QTest::newRow("write reply") << "StmWriteFileReply" << Hex("0863 1080 01") << R"({"status":99,"written":128})";
}

void TestMessageCatalogue::receivedBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, json);
    const IMessage m = CaseOf(name).MakeEmpty();
    // Decode must succeed: skipped fields and mismatched wire types are no error, and the reader
    // has to reach the end of the data.
    QVERIFY(Decode(m, bytes));
    QCOMPARE(m->ToJson(false), json);
}

void TestMessageCatalogue::settingsFromKitSurviveUnchanged()
{
    // A kit's report with the fields the program never sets (kit_tick and
    // 44 to 49) goes back exactly as it came.
    const QByteArray fromKit = Hex("1001 9001E807 C80203 E00201 E80201 F00203 F80204 800305 880301");
    // The report lists its fields in ascending order, with no zero values and the shortest
    // varints, because an exact byte comparison can hold for such input alone. 90 01 is the key of
    // field 18, kit_tick, and E0 02 to 88 03 are those of fields 44 to 49.
    auto m = NewSettingsTulex25Message();
    QVERIFY(Decode(m, fromKit));
    QCOMPARE(m->GetKitTick(), 1000);
    QCOMPARE(m->GetTeamColor(), 3);
    QVERIFY(m->GetExplosionWave());
    QVERIFY(m->GetExplosion());
    QCOMPARE(m->GetExplosionPowerIr(), 3u);
    QCOMPARE(m->GetBlastAttenuation(), 4u);
    QCOMPARE(m->GetMultiplierImpacts(), 5u);
    QVERIFY(m->GetLumbago());
    QCOMPARE(m->ToByteArray().toHex(' '), fromKit.toHex(' '));

    // And every field of a fully set message survives a decode/encode.
    const TCase &c = CaseOf(QStringLiteral("SettingsTulex25"));
    // Fields 1 to 49 without 42 and 43 make 47 keys.
    QCOMPARE(c.Keys.size(), 47);
    const IMessage full = c.MakeFilled(3);
    const IMessage copy = c.MakeEmpty();
    QVERIFY(Decode(copy, full->ToByteArray()));
    QCOMPARE(copy->ToByteArray(), full->ToByteArray());
}

// Covers the order of list elements in writing and reading, and what a second read into the same
// message does.
void TestMessageCatalogue::listsKeepTheirOrder()
{
    auto m = NewSoundsInfoResponceMessage();
    for (const char *n : {"one", "two"}) {
        auto e = NewSoundInfoMessage();
        e->SetName(n);
        // GetInfo gives access to the list inside the message, so appending here changes what is
        // written.
        m->GetInfo().append(e);
    }
    const QByteArray bytes = m->ToByteArray();
    // Each element repeats the key 0A of field 1, followed by its length 05 and its own content:
    // key 0A, length 03 and three letters.
    QCOMPARE(bytes.toHex(' '), Hex("0A05 0A036F6E65 0A05 0A0374776F").toHex(' '));

    auto back = NewSoundsInfoResponceMessage();
    QVERIFY(Decode(back, bytes));
    QCOMPARE(back->GetInfo().size(), 2);
    QCOMPARE(back->GetInfo()[0]->GetName(), QByteArray("one"));
    QCOMPARE(back->GetInfo()[1]->GetName(), QByteArray("two"));

    // A second list field appends; it does not replace.
    QVERIFY(Decode(back, bytes));
    // Two elements from the first read and two from the second. A caller that wants to replace a
    // list must read into a new message.
    QCOMPARE(back->GetInfo().size(), 4);
}

void TestMessageCatalogue::listElementCutShortStaysInList()
{
    // The second element claims five bytes where one is left.
    auto m = NewStmLsDirReplyMessage();
    // The buffer is handled here instead of through Decode, whose false would not tell whether
    // Error was set or bytes were left unread.
    TProtoBuffer buf;
    const QByteArray bytes = Hex("1202 1007 1205 10");
    InitProtoBuffer(buf, bytes.constData(), int(bytes.size()));
    m->ReadFromBuffer(buf);
    QVERIFY(buf.Error);
    // The element is in the list although its content was broken off, so after an error the list
    // may hold a partly filled element. Callers must look at Error before they trust the list.
    QCOMPARE(m->GetFiles().size(), 2);
    QCOMPARE(m->GetFiles()[0]->GetSize(), 7u);
    // The one byte left, 10, is the key of the size field without its value, so size stays at its
    // default of 0.
    QCOMPARE(m->GetFiles()[1]->GetSize(), 0u);
    QCOMPARE(m->GetFiles()[1]->GetFilename(), QByteArray());
}

void TestMessageCatalogue::enumOutsideMembersIsKept()
{
    // 268 on the wire keeps its low byte, 12: no member, and no manager
    // serves it; the value is carried, not mapped.
    auto m = NewHelloFromDevMessage();
    // 8C 02 is 12 + 2 * 128 = 268, and 268 - 256 leaves 12. The highest named TDevType is SKR with
    // 9.
    QVERIFY(Decode(m, Hex("388C02")));
    QCOMPARE(int(m->GetDevtype()), 12);
    QCOMPARE(m->ToJson(false), QStringLiteral(R"({"devtype":12})"));
    // Written back as the single byte 0C, so a value above 255 does not return in its original
    // form.
    QCOMPARE(m->ToByteArray().toHex(' '), Hex("380C").toHex(' '));

    auto w = NewWeaponSettingsMessage();
    QVERIFY(Decode(w, Hex("28FF01")));
    // 255 is the largest value the low byte can hold. It must come back as 255 and not as -1.
    QCOMPARE(int(w->GetTypeDamageWeapon1()), 255);
}

// The samples must not occur in the JSON text by themselves, since the test searches the whole
// text for them. "q" works because no key, the network name or the mask contains it; "a" would be
// found in "abc". The UTF-8 sample has six letters in twelve bytes.
void TestMessageCatalogue::passwordNeverInJson_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("short") << QByteArray("q");
    QTest::newRow("word") << QByteArray("secret");
    QTest::newRow("long") << QByteArray("correct horse battery staple");
    QTest::newRow("utf-8") << QByteArray("\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C");
}

void TestMessageCatalogue::passwordNeverInJson()
{
    QFETCH(QByteArray, password);
    auto m = NewEspConnectToApMessage();
    m->SetNet("abc");
    m->SetPassword(password);

    // On the wire the password is exactly the bytes set.
    const QByteArray bytes = m->ToByteArray();
    // The length is appended as one byte, which holds for passwords under 128 bytes; the longest
    // sample has 28.
    QCOMPARE(bytes, Hex("0A03616263 12") + char(password.size()) + password);
    auto back = NewEspConnectToApMessage();
    QVERIFY(Decode(back, bytes));
    QCOMPARE(back->GetPassword(), password);

    // In the JSON text one mask, whatever the password.
    for (bool full : {true, false}) {
        const QString json = back->ToJson(full);
        // The same text is expected for each sample, so the mask does not reveal the length.
        QCOMPARE(json, QStringLiteral(R"({"net":"abc","password":"********"})"));
        QVERIFY(!json.toUtf8().contains(password));
        // Byte blocks are shown as hex in this JSON, so the hex form of the password is searched
        // for too, in either letter case.
        QVERIFY(!json.contains(QString::fromLatin1(password.toHex()), Qt::CaseInsensitive));
    }

    // An empty password is not masked: the full text shows "" and the short text omits the key.
    // The text therefore tells whether a password is set.
    auto empty = NewEspConnectToApMessage();
    empty->SetNet("abc");
    QCOMPARE(empty->ToJson(true), QStringLiteral(R"({"net":"abc","password":""})"));
    QCOMPARE(empty->ToJson(false), QStringLiteral(R"({"net":"abc"})"));

    // The filled catalogue message too: no secret of the table in its text.
    for (const auto &c : AllCases())
        for (const auto &s : c.Secrets)
            QVERIFY(!c.MakeFilled(1)->ToJson(true).toUtf8().contains(s));
}

// For each device and mode, the command number and the message class that carry its settings. Mode
// numbers belong to the device: mode 1 means command 52 on miniQV, 58 on KTK and 54 on QV.
// Wherever two rows share a command, they share the message class as well.
void TestMessageCatalogue::modeSettingsTable_data()
{
    // Qt Test requires the streamed value to have the column's exact type, hence the int casts on
    // the enumeration members and the u suffix on the command numbers.
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("mode");
    QTest::addColumn<uint>("command");
    QTest::addColumn<QString>("message");

    // Multi-function device (it reports itself as miniQV).
    QTest::newRow("Dravik respawn") << int(miniQV) << 1 << 52u << "TSettingsRespawnModeMessage";
    QTest::newRow("Dravik radiation") << int(miniQV) << 2 << 51u << "TSettingsRadiationOrMedicineModeMessage";
    // Radiation and first aid share command 51 and one message class; the mode field inside the
    // message tells them apart.
    QTest::newRow("Dravik first aid") << int(miniQV) << 3 << 51u << "TSettingsRadiationOrMedicineModeMessage";
    QTest::newRow("Dravik random") << int(miniQV) << 4 << 56u << "TSettingsRandomModeMessage";
    QTest::newRow("Dravik base") << int(miniQV) << 5 << 55u << "TSettingsBazeModeMessage";
    QTest::newRow("Dravik arsenal") << int(miniQV) << 6 << 53u << "TSettingsAmmoModeMessage";
    QTest::newRow("Dravik flag") << int(miniQV) << 7 << 68u << "TSettingsCtfModeMessage";
    QTest::newRow("Dravik bonus") << int(miniQV) << 8 << 57u << "TSettingsBonusModeMessage";
    // Control point.
    QTest::newRow("KTK capture by time") << int(KTK) << 1 << 58u << "TSettingsTimeCaptureMessage";
    QTest::newRow("KTK capture by shots") << int(KTK) << 2 << 59u << "TSettingsCaptureByShotMessage";
    QTest::newRow("KTK tug of war") << int(KTK) << 3 << 60u << "TSettingsTugOfWarMessage";
    QTest::newRow("KTK three teams") << int(KTK) << 4 << 61u << "TSettingsThreePersonMessage";
    QTest::newRow("KTK flag raising") << int(KTK) << 5 << 62u << "TSettingsCaptureFlagMessage";
    // Game station.
    QTest::newRow("QV control point") << int(QV) << 1 << 54u << "TSettingsControlPointMessage";
    QTest::newRow("QV bomb") << int(QV) << 2 << 71u << "TSettingsBombModeMessage";
    QTest::newRow("QV medicine") << int(QV) << 3 << 51u << "TSettingsRadiationOrMedicineModeMessage";
    QTest::newRow("QV ammo") << int(QV) << 4 << 53u << "TSettingsAmmoModeMessage";
    QTest::newRow("QV respawn") << int(QV) << 5 << 52u << "TSettingsRespawnModeMessage";
    QTest::newRow("QV radiation") << int(QV) << 6 << 51u << "TSettingsRadiationOrMedicineModeMessage";
    QTest::newRow("QV base") << int(QV) << 7 << 55u << "TSettingsBazeModeMessage";
}

void TestMessageCatalogue::modeSettingsTable()
{
    QFETCH(int, device);
    QFETCH(int, mode);
    QFETCH(uint, command);
    QFETCH(QString, message);
    // The pair of device and mode is the lookup key. The pointer is checked before use, because a
    // pair without settings gives null, as modeWithoutSettings expects.
    const TModeSettingsEntry *e = FindModeSettings(TDevType(device), mode);
    QVERIFY(e);
    // The rows above are 8 for miniQV, 5 for KTK and 7 for QV, 20 in all. A new entry in the
    // program's table changes this count and so calls for a row here.
    QCOMPARE(int(ModeSettingsTable().size()), 20);
    QCOMPARE(e->SendCmd, command);
    QCOMPARE(QString::fromLatin1(e->MessageClass), message);
    // The class named is one of the catalogue.
    const QString name = message.mid(1, message.size() - 1 - int(strlen("Message")));
    // Cutting one character in front and seven at the end turns "TSettingsCtfModeMessage" into
    // "SettingsCtfMode". CaseOf stops the program if the catalogue has no such class.
    QCOMPARE(QString::fromLatin1(CaseOf(name).MakeEmpty()->ClassName()), message);
}

// The edges of each device's range: mode 0, one past the last mode (9, 6 and 8), a negative
// number, and a kit, for which mode 1 has no entry.
void TestMessageCatalogue::modeWithoutSettings_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("mode");
    QTest::newRow("Dravik none") << int(miniQV) << 0;
    QTest::newRow("KTK none") << int(KTK) << 0;
    QTest::newRow("QV none") << int(QV) << 0;
    QTest::newRow("Dravik past last") << int(miniQV) << 9;
    QTest::newRow("KTK past last") << int(KTK) << 6;
    QTest::newRow("QV past last") << int(QV) << 8;
    QTest::newRow("negative") << int(QV) << -1;
    QTest::newRow("kit") << int(TAGER) << 1;
}

// Null is the answer for a pair without settings; the lookup must not fall back to a neighbouring
// mode or another device.
void TestMessageCatalogue::modeWithoutSettings()
{
    QFETCH(int, device);
    QFETCH(int, mode);
    QVERIFY(!FindModeSettings(TDevType(device), mode));
}

// Runs the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in this .cpp file, which is why the generated .moc file has to be included after it.
QTEST_GUILESS_MAIN(TestMessageCatalogue)
#include "test_message_catalogue.moc"
