// The tagger command service: every command of the table with its number,
// log name and payload both ways, the dispatcher's events, the descriptor,
// and the group sends.

#include "protocol/tagger_srv.h"

#include "support_message_catalogue.h"

#include "foundation/exception.h"

#include <QHostAddress>
#include <QTest>

#include <map>

using namespace tlx;
using catalogue::Varint;

namespace {

// The command table as the devices' documentation gives it.
struct TSendRow
{
    // The number that goes on the wire as the first varint of the frame. Send and receive numbers
    // are separate series: 1 is StatFromKit here but HelloFromDev in RecvRows.
    uint32_t Id;
    const char *LogName;
    // Key into SendOps(), so it must match the text built there as "Send" plus the operation name
    // of tagger_srv.def.
    const char *Operation;
    const char *Parameter;  // null: the operation takes no message
};

// Written out by hand and not generated from tagger_srv.def, so that a wrong number or name in the
// .def shows up as a mismatch. A new command needs a row here, an entry in the .def and new counts
// in tableSizes().
const TSendRow SendRows[] = {
    {1, "StatFromKit", "SendStatFromKit", "IStatFromKitMessage"},
    {2, "SettingsTulex2_5", "SendSettingsTulex25", "ISettingsTulex25Message"},
    {3, "StartGame", "SendStartGame", "IStartGameMessage"},
    {4, "StopGame", "SendStopGame", nullptr},
    {5, "Respawn", "SendRespawn", nullptr},
    {6, "ReturnToDefSettings", "SendReturnToDefSettings", nullptr},
    {7, "Radiation", "SendRadiation", "IRadiationMessage"},
    {8, "DoubleHealth", "SendDoubleHealth", nullptr},
    {9, "AddHealth", "SendAddHealth", "IAddHealthMessage"},
    {10, "PauseGame", "SendPauseGame", nullptr},
    {11, "KillPlayer", "SendKillPlayer", nullptr},
    {12, "ChangeId", "SendChangeId", "IChangeIdMessage"},
    {13, "ChangeColor", "SendChangeColor", "IChangeColorMessage"},
    {14, "SetVolume", "SendSetVolume", "ISetVolumeMessage"},
    {15, "ResetStat", "SendResetStat", nullptr},
    {16, "MilesCommand", "SendMilesCommand", "IMilesCommandMessage"},
    {17, "Ping", "SendPing", nullptr},
    {18, "StatFromServerToKit", "SendStatFromServerToKit", "IStatFromServerToKitMessage"},
    {19, "StatById", "SendStatById", "IStatByIdMessage"},
    {20, "GetSettingsTulex2_5", "SendGetSettingsTulex25", nullptr},
    {21, "GetAllStatTulex2_5", "SendGetAllStatTulex25", nullptr},
    {22, "SetIRstrength", "SendSetIRstrength", "ISetIRstrengthMessage"},
    {23, "GetBatteryLevel", "SendGetBatteryLevel", nullptr},
    {24, "SetBrightnes", "SendSetBrightnes", "ISetBrightnesMessage"},
    {25, "UpdateDev", "SendUpdateDev", nullptr},
    {26, "setLanguage", "SendSetLanguage", "ISetLanguageMessage"},
    {27, "ScoreAndPlace", "SendScoreAndPlace", "IScoreAndPlaceMessage"},
    {28, "SetPlayTime", "SendSetPlayTime", "ISetPlayTimeMessage"},
    {29, "SetFlagState", "SendSetFlagState", "ISetFlagStateMessage"},
    {30, "PlaySound", "SendPlaySound", "IPlaySoundMessage"},
    {31, "StopSound", "SendStopSound", "IStopSoundMessage"},
    {32, "GetSoundsInfo", "SendGetSoundsInfo", nullptr},
    {34, "SendDevType", "SendSendDevType", "ISendDevTypeMessage"},
    {35, "DiffDamage", "SendDiffDamage", "IDiffDamageMessage"},
    {36, "TurnOffDevice", "SendTurnOffDevice", nullptr},
    {37, "GetInfoSlaves", "SendGetInfoSlaves", nullptr},
    {38, "SetGameId", "SendSetGameId", "ISetGameIdMessage"},
    {39, "AdditionalFunctionality", "SendAdditionalFunctionality", "IAdditionalFunctionalityMessage"},
    {40, "PresetSettings", "SendPresetSettings", "IPresetSettingsMessage"},
    {41, "WeaponSettings", "SendWeaponSettings", "IWeaponSettingsMessage"},
    {42, "BleedingSet", "SendBleedingSet", "IBleedingSetMessage"},
    {51, "SettingsRadiationOrMedicineMode", "SendSettingsRadiationOrMedicineMode", "ISettingsRadiationOrMedicineModeMessage"},
    {52, "SettingsRespawnMode", "SendSettingsRespawnMode", "ISettingsRespawnModeMessage"},
    {53, "SettingsAmmoMode", "SendSettingsAmmoMode", "ISettingsAmmoModeMessage"},
    {54, "SettingsControlPoint", "SendSettingsControlPoint", "ISettingsControlPointMessage"},
    {55, "SettingsBazeMode", "SendSettingsBazeMode", "ISettingsBazeModeMessage"},
    {56, "SettingsRandomMode", "SendSettingsRandomMode", "ISettingsRandomModeMessage"},
    {57, "SettingsBonusMode", "SendSettingsBonusMode", "ISettingsBonusModeMessage"},
    {58, "SettingsTimeCapture", "SendSettingsTimeCapture", "ISettingsTimeCaptureMessage"},
    {59, "SettingsCaptureByShot", "SendSettingsCaptureByShot", "ISettingsCaptureByShotMessage"},
    {60, "SettingsTugOfWar", "SendSettingsTugOfWar", "ISettingsTugOfWarMessage"},
    {61, "SettingsThreePerson", "SendSettingsThreePerson", "ISettingsThreePersonMessage"},
    {62, "SettingsCaptureFlag", "SendSettingsCaptureFlag", "ISettingsCaptureFlagMessage"},
    {63, "CurrentCaptureColorTeam", "SendCurrentCaptureColorTeam", "ICurrentCaptureColorTeamMessage"},
    {64, "CaptureRateInPercent", "SendCaptureRateInPercent", "ICaptureRateInPercentMessage"},
    {65, "TimeHoldByTeam", "SendTimeHoldByTeam", "ITimeHoldByTeamMessage"},
    {66, "RemainTimeToWin", "SendRemainTimeToWin", "IRemainTimeToWinMessage"},
    {67, "CurrentHealth", "SendCurrentHealth", "ICurrentHealthMessage"},
    {68, "SettingsCTFMode", "SendSettingsCtfMode", "ISettingsCtfModeMessage"},
    {69, "GenerateFlag", "SendGenerateFlag", "IGenerateFlagMessage"},
    {70, "FlagStat", "SendFlagStat", "IFlagStatMessage"},
    {71, "SettingsBombMode", "SendSettingsBombMode", "ISettingsBombModeMessage"},
    {301, "STM_FSInfo", "SendStmFsInfo", nullptr},
    {302, "STM_FormatFS", "SendStmFormatFs", nullptr},
    {303, "STM_LsDir", "SendStmLsDir", "IStmLsDirMessage"},
    {304, "STM_FileInfo", "SendStmFileInfo", "IStmFileInfoMessage"},
    {305, "STM_DelFile", "SendStmDelFile", "IStmDelFileMessage"},
    {306, "STM_ReadFile", "SendStmReadFile", "IStmReadFileMessage"},
    {307, "STM_WriteFile", "SendStmWriteFile", "IStmWriteFileMessage"},
    {308, "STM_CalcMD5", "SendStmCalcMd5", "IStmCalcMd5Message"},
    {1001, "ESPConectionState", "SendEspConectionState", "IEspConectionStateMessage"},
    {1002, "ESPConnectToTCPReply", "SendEspConnectToTcpReply", "IEspConnectToTcpReplyMessage"},
    {1003, "ESPTcpConfirmation", "SendEspTcpConfirmation", "IEspTcpConfirmationMessage"},
    {1004, "ESPServerDiscovered", "SendEspServerDiscovered", "IEspServerDiscoveredMessage"},
    {1005, "ESPRssiForNetworkName", "SendEspRssiForNetworkName", "IEspRssiForNetworkNameMessage"},
    {1101, "STM_Reboot", "SendStmReboot", nullptr},
    {1102, "STM_VersionRequest", "SendStmVersionRequest", nullptr},
    {1103, "STM_FirmwareTask", "SendStmFirmwareTask", "IStmFirmwareTaskMessage"},
    {1104, "STM_BeginUpdateResources", "SendStmBeginUpdateResources", nullptr},
    {1105, "STM_FinishUpdateResources", "SendStmFinishUpdateResources", nullptr},
    {1201, "GetStack", "SendGetStack", nullptr},
    {1202, "GetBuffersState", "SendGetBuffersState", nullptr},
    {1203, "SomeData", "SendSomeData", "ISomeDataMessage"},
    {1204, "RuntimeError", "SendRuntimeError", "IRuntimeErrorMessage"},
};

struct TRecvRow
{
    uint32_t Id;
    const char *LogName;
    const char *MessageClass;  // null: no message
    // Compared with the name that RecordingDispatcher logs, which is "On", the event name and
    // "Received". An event called FlagReceived therefore becomes OnFlagReceivedReceived; the
    // doubling is correct.
    const char *Event;
};

// The gaps matter as much as the rows: numbersOutsideTheTable() relies on 9, 43, 50 and 1102 being
// absent here.
const TRecvRow RecvRows[] = {
    {1, "HelloFromDev", "THelloFromDevMessage", "OnHelloFromDevReceived"},
    {2, "StatFromKit", "TStatFromKitMessage", "OnStatFromKitReceived"},
    {3, "SettingsTulex2_5", "TSettingsTulex25Message", "OnSettingsTulex25Received"},
    {4, "SetFlagState", "TSetFlagStateMessage", "OnSetFlagStateReceived"},
    {5, "ChangeId", "TChangeIdMessage", "OnChangeIdReceived"},
    {6, "StatById", "TStatByIdMessage", "OnStatByIdReceived"},
    {7, "Ping", nullptr, "OnPingReceived"},
    {8, "SoundsInfoResponce", "TSoundsInfoResponceMessage", "OnSoundsInfoResponceReceived"},
    {12, "AdditionalFunctionality", "TAdditionalFunctionalityMessage", "OnAdditionalFunctionalityReceived"},
    {13, "PresetSettings", "TPresetSettingsMessage", "OnPresetSettingsReceived"},
    {14, "WeaponSettings", "TWeaponSettingsMessage", "OnWeaponSettingsReceived"},
    {22, "ResponseBatteryLevel", "TResponseBatteryLevelMessage", "OnResponseBatteryLevelReceived"},
    {23, "Error", "TErrorMessage", "OnErrorReceived"},
    {24, "setLanguage", "TSetLanguageMessage", "OnSetLanguageReceived"},
    {25, "SendDevType", "TSendDevTypeMessage", "OnSendDevTypeReceived"},
    {33, "SlavesInfoRespounce", "TSlavesInfoRespounceMessage", "OnSlavesInfoRespounceReceived"},
    {34, "SlaveDisconnected", "TSlaveDisconnectedMessage", "OnSlaveDisconnectedReceived"},
    {35, "SlaveInfo", "TSlaveInfoMessage", "OnSlaveInfoReceived"},
    {38, "StatusSubGhz", "TStatusSubGhzMessage", "OnStatusSubGhzReceived"},
    {52, "WinTeamColor", "TWinTeamColorMessage", "OnWinTeamColorReceived"},
    {53, "CurrentCaptureColorTeam", "TCurrentCaptureColorTeamMessage", "OnCurrentCaptureColorTeamReceived"},
    {54, "CaptureRateInPercent", "TCaptureRateInPercentMessage", "OnCaptureRateInPercentReceived"},
    {55, "TimeHoldByTeam", "TTimeHoldByTeamMessage", "OnTimeHoldByTeamReceived"},
    {56, "RemainTimeToWin", "TRemainTimeToWinMessage", "OnRemainTimeToWinReceived"},
    {57, "CurrentHealth", "TCurrentHealthMessage", "OnCurrentHealthReceived"},
    {58, "GameStatusDev", "TGameStatusDevMessage", "OnGameStatusDevReceived"},
    {59, "FlagTaken", "TFlagTakenMessage", "OnFlagTakenReceived"},
    {60, "FlagReceived", "TFlagReceivedMessage", "OnFlagReceivedReceived"},
    {61, "FlagStat", "TFlagStatMessage", "OnFlagStatReceived"},
    {62, "BombStatus", "TBombStatusMessage", "OnBombStatusReceived"},
    {301, "STM_FSInfoReply", "TStmFsInfoReplyMessage", "OnStmFsInfoReplyReceived"},
    {302, "STM_FormatFSReply", "TStmFormatFsReplyMessage", "OnStmFormatFsReplyReceived"},
    {303, "STM_LsDirReply", "TStmLsDirReplyMessage", "OnStmLsDirReplyReceived"},
    {304, "STM_FileInfoReply", "TStmFileInfoReplyMessage", "OnStmFileInfoReplyReceived"},
    {305, "STM_DelFileReply", "TStmDelFileReplyMessage", "OnStmDelFileReplyReceived"},
    {306, "STM_ReadFileReply", "TStmReadFileReplyMessage", "OnStmReadFileReplyReceived"},
    {307, "STM_WriteFileReply", "TStmWriteFileReplyMessage", "OnStmWriteFileReplyReceived"},
    {308, "STM_CalcMD5Reply", "TStmCalcMd5ReplyMessage", "OnStmCalcMd5ReplyReceived"},
    {1001, "ESPConnectToAP", "TEspConnectToApMessage", "OnEspConnectToApReceived"},
    {1002, "ESPConnectToTCP", "TEspConnectToTcpMessage", "OnEspConnectToTcpReceived"},
    {1003, "ESPSendByUDP", "TEspSendByUdpMessage", "OnEspSendByUdpReceived"},
    {1004, "ESPDiscoverServers", "TEspDiscoverServersMessage", "OnEspDiscoverServersReceived"},
    {1005, "ESPSendLogByUDP", "TEspSendLogByUdpMessage", "OnEspSendLogByUdpReceived"},
    {1006, "ESPConnectToTCPReply", "TEspConnectToTcpReplyMessage", "OnEspConnectToTcpReplyReceived"},
    {1007, "ESPTcpConfirmation", "TEspTcpConfirmationMessage", "OnEspTcpConfirmationReceived"},
    {1008, "ESPGetRssiByNetworkName", "TEspGetRssiByNetworkNameMessage", "OnEspGetRssiByNetworkNameReceived"},
    {1101, "STM_VersionReply", "TStmVersionReplyMessage", "OnStmVersionReplyReceived"},
    {1103, "STM_UpdateResourcesReply", "TStmUpdateResourcesReplyMessage", "OnStmUpdateResourcesReplyReceived"},
    {1104, "STM_FirmwareTaskReply", "TStmFirmwareTaskReplyMessage", "OnStmFirmwareTaskReplyReceived"},
    {1201, "StackState", "TStackStateMessage", "OnStackStateReceived"},
    {1202, "StackUsage", "TStackUsageMessage", "OnStackUsageReceived"},
    {1203, "Assert", "TAssertMessage", "OnAssertReceived"},
    {1204, "BuffersState", "TBuffersStateMessage", "OnBuffersStateReceived"},
    {1205, "SomeData", "TSomeDataMessage", "OnSomeDataReceived"},
    {1206, "RuntimeError", "TRuntimeErrorMessage", "OnRuntimeErrorReceived"},
};

// A transport in memory: Flush takes everything, or nothing when Refuse.
class TMemConnection : public TProtoConnection
{
public:
    // The address and port are read back in deviceApiKeepsHello(), so a change here has to be made
    // there too.
    TMemConnection() : TProtoConnection(QHostAddress(QStringLiteral("127.0.0.1")), 4050) {}
    // Grows with each successful flush and is not cleared, so a test that compares it sees
    // everything the connection has sent since it was made.
    QByteArray Sent;
    bool Refuse = false;

protected:
    // Stands in for the socket write. On refusal it returns false and leaves the send buffer and
    // its length as they were; on success it moves the pending bytes to Sent and marks the buffer
    // empty.
    bool Flush() override
    {
        if (Refuse)
            return false;
        // Only the first FSendDataLen bytes are pending data. The buffer's own size is not the
        // measure, hence the cut.
        Sent += FSendBuffer.left(FSendDataLen);
        // Without this reset the bytes just taken would still count as pending and could be sent a
        // second time.
        FSendDataLen = 0;
        return true;
    }
};

// Builds a connection ready for both directions: the API supplies the send operations, the
// descriptor the command names and the receive messages. A test that needs events adds a
// dispatcher itself. The connection is already owned by a shared_ptr when the API is made for it.
std::shared_ptr<TMemConnection> NewDeviceConnection()
{
    auto c = std::make_shared<TMemConnection>();
    c->SetApi(TTaggerApiWithDevice::ApiClass()(*c));
    c->SetProtoDescriptor(std::make_shared<TTaggerProtoDescriptor>());
    return c;
}

// The cast gives null when the connection has no tagger API, and many callers dereference the
// result at once. Use it on connections from NewDeviceConnection().
ITaggerApi ApiOf(const std::shared_ptr<TMemConnection> &AConn)
{
    return std::dynamic_pointer_cast<TTaggerApi>(AConn->GetApi());
}

// Builds the expected bytes independently of the connection: command number, payload size,
// payload, the first two as varints. Frame(4, {}) gives 04 00. For 1201, which is 9 * 128 + 49,
// the number takes two bytes, B1 09, and the empty payload adds 00.
QByteArray Frame(uint32_t ACmd, const QByteArray &APayload)
{
    return Varint(ACmd) + Varint(uint32_t(APayload.size())) + APayload;
}

// Every send operation, reached by its name; it reports the message it
// sent (null when none) and the parameter type it takes.
struct TSendOp
{
    const char *Parameter;
    // Performs the send on one API and returns the operation's own result. The IMessage is an
    // output: the caller needs it to work out which payload the frame should carry.
    std::function<bool(TTaggerApi &, IMessage &)> OnApi;
    std::function<bool(TTaggerBroadcastGroup &, IMessage &)> OnGroup;
};

// Turns tagger_srv.def into a map from operation name to callable, so that data rows can pick a
// C++ method by its text. The map is built once, on first use, and the lambdas capture nothing, so
// rows can share it without affecting each other.
const std::map<QString, TSendOp> &SendOps()
{
    static const std::map<QString, TSendOp> ops = [] {
        std::map<QString, TSendOp> m;
// Id and Log are not used in these macros. They are checked through the descriptor and the lookup
// functions, against the hand-written rows.
#define TLX_SEND_CMD(Id, Log, Op) \
        m[QStringLiteral("Send" #Op)] = TSendOp{nullptr, \
            [](TTaggerApi &A, IMessage &S) { S = nullptr; return A.Send##Op(); }, \
            [](TTaggerBroadcastGroup &G, IMessage &S) { S = nullptr; return G.Send##Op(); }};
// Pastes the message name into the factory and the type name: StartGame gives
// NewStartGameMessage() and "IStartGameMessage". The message is filled so that its payload is not
// empty, and handed out through S so that the test can encode the same object for its expected
// frame.
#define TLX_SEND_MSG(Id, Log, Op, M) \
        m[QStringLiteral("Send" #Op)] = TSendOp{"I" #M "Message", \
            [](TTaggerApi &A, IMessage &S) { auto msg = New##M##Message(); Fill(*msg, 1); S = msg; return A.Send##Op(msg); }, \
            [](TTaggerBroadcastGroup &G, IMessage &S) { auto msg = New##M##Message(); Fill(*msg, 1); S = msg; return G.Send##Op(msg); }};
// For operations that name a parameter type but are called without an argument. S stays null, so
// the test expects size 0, as in the frame 10 00 for SendMilesCommand.
#define TLX_SEND_INTF(Id, Log, Op, M) \
        m[QStringLiteral("Send" #Op)] = TSendOp{"I" #M "Message", \
            [](TTaggerApi &A, IMessage &S) { S = nullptr; return A.Send##Op(); }, \
            [](TTaggerBroadcastGroup &G, IMessage &S) { S = nullptr; return G.Send##Op(); }};
// The receive entries expand to nothing here. The macros still have to exist because the .def is
// included whole, and they are undefined afterwards so that RecordingDispatcher() can give them
// other bodies.
#define TLX_RECV_CMD(Id, Log, Ev)
#define TLX_RECV_MSG(Id, Log, Ev, M)
#include "protocol/tagger_srv.def"
#undef TLX_SEND_CMD
#undef TLX_SEND_MSG
#undef TLX_SEND_INTF
#undef TLX_RECV_CMD
#undef TLX_RECV_MSG
        return m;
    }();
    return ops;
}

// A dispatcher with every event set, recording which fired with what.
struct TEventLog
{
    // Event names in firing order, so a test can check sequence and number as well as the fact of
    // firing.
    QStringList Fired;
    // Client and Msg hold what the latest event brought; earlier values are overwritten. ErrorCode
    // is written by OnError alone.
    ITaggerApi Client;
    IMessage Msg;
    int32_t ErrorCode = 0;
};

// Sets the events by expanding tagger_srv.def, so a new receive command is recorded without a
// change here. The lambdas hold ALog by reference: the log has to live for as long as events can
// still fire.
std::shared_ptr<TTaggerDispatcher> RecordingDispatcher(TEventLog &ALog)
{
    auto d = std::make_shared<TTaggerDispatcher>();
    d->OnError = [&ALog](const ITaggerApi &C, int32_t E) {
        ALog.Fired << QStringLiteral("OnError");
        ALog.Client = C;
        ALog.ErrorCode = E;
    };
    d->OnClose = [&ALog](const ITaggerApi &C) {
        ALog.Fired << QStringLiteral("OnClose");
        ALog.Client = C;
    };
// The send entries are emptied this time; only the receive entries produce code.
#define TLX_SEND_CMD(Id, Log, Op)
#define TLX_SEND_MSG(Id, Log, Op, M)
#define TLX_SEND_INTF(Id, Log, Op, M)
// Msg is cleared on purpose. Otherwise the message of an earlier event would look as if it had
// come with this one.
#define TLX_RECV_CMD(Id, Log, Ev) \
    d->On##Ev##Received = [&ALog](const ITaggerApi &C) { \
        ALog.Fired << QStringLiteral("On" #Ev "Received"); \
        ALog.Client = C; \
        ALog.Msg = nullptr; };
// The event name and the message name are separate arguments. The typed pointer is stored as a
// plain IMessage, so tests cast it back or compare class names.
#define TLX_RECV_MSG(Id, Log, Ev, M) \
    d->On##Ev##Received = [&ALog](const ITaggerApi &C, const I##M##Message &AMsg) { \
        ALog.Fired << QStringLiteral("On" #Ev "Received"); \
        ALog.Client = C; \
        ALog.Msg = AMsg; };
#include "protocol/tagger_srv.def"
#undef TLX_SEND_CMD
#undef TLX_SEND_MSG
#undef TLX_SEND_INTF
#undef TLX_RECV_CMD
#undef TLX_RECV_MSG
    return d;
}

// Strips the leading T and the trailing "Message", 8 characters in all: "TErrorMessage" has 13, so
// 5 are taken from position 1, giving "Error".
IMessage FilledMessage(const QString &AClass)
{
    // "T<Name>Message" -> the catalogue's filled message of that class.
    const catalogue::TCase *c = catalogue::FindCase(AClass.mid(1, AClass.size() - 8));
    // Null means that the catalogue has no such class. receiveCommand() turns that into a failure
    // instead of going on with an empty payload.
    return c ? c->MakeFilled(2) : nullptr;
}

} // namespace

// Drives the protocol code through connections in memory, without a network. Qt Test runs each
// private slot as a test, except that a slot ending in _data supplies the rows for the slot of the
// same name without that ending.
class TestTaggerSrv : public QObject
{
    Q_OBJECT

private slots:
    void tableSizes();
    void sendCommand_data();
    void sendCommand();
    void groupSendCommand_data();
    void groupSendCommand();
    void payloadLessFrames_data();
    void payloadLessFrames();
    void receiveCommand_data();
    void receiveCommand();
    void numbersOutsideTheTable_data();
    void numbersOutsideTheTable();
    void pingPayloadIsSkipped();
    void unsetEventFiresNothing();
    void closeAndError();
    void deviceApiKeepsHello();
    void sendFailurePropagates();
    void groupMembership();
    void groupSendResult();
    void groupGoesOnPastFailingMember();
};

// The row tests show that each expected command exists; the equal counts here show that the tables
// hold nothing beyond those rows. The numbers change together whenever a command is added or
// removed.
void TestTaggerSrv::tableSizes()
{
    QCOMPARE(int(TaggerSendCommands().size()), 84);
    QCOMPARE(int(TaggerRecvCommands().size()), 55);
    QCOMPARE(int(std::size(SendRows)), 84);
    QCOMPARE(int(std::size(RecvRows)), 55);
    // SendOps() is a map, so two entries with the same operation name would collapse into one. A
    // size of 84 shows that the names are distinct.
    QCOMPARE(int(SendOps().size()), 84);
    // Ascending numbers, each once.
    for (auto table : {TaggerSendCommands(), TaggerRecvCommands()})
        for (size_t i = 1; i < table.size(); ++i)
            QVERIFY(table[i - 1].Id < table[i].Id);
}

void TestTaggerSrv::sendCommand_data()
{
    // The values streamed below must follow the order and the exact types of these columns, which
    // is why the numbers are cast to uint and the names converted to QString.
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("parameter");
    for (const auto &r : SendRows)
        QTest::addRow("%u %s", r.Id, r.LogName)
            << uint(r.Id) << QString::fromLatin1(r.LogName) << QString::fromLatin1(r.Operation)
            << (r.Parameter ? QString::fromLatin1(r.Parameter) : QString());
}

// Checks one command from three sides: its name and number in the tables, the parameter type of
// its operation, and the bytes which that operation really sends.
void TestTaggerSrv::sendCommand()
{
    QFETCH(uint, id);
    QFETCH(QString, logName);
    QFETCH(QString, operation);
    QFETCH(QString, parameter);

    TTaggerProtoDescriptor descriptor;
    QCOMPARE(descriptor.GetSendCommandName(id), logName);
    // The descriptor and the free lookup function are separate ways to the same table, so both are
    // asked.
    const TTaggerCommandInfo *info = FindTaggerSendCommand(id);
    QVERIFY(info);
    QCOMPARE(QString::fromLatin1(info->LogName), logName);

    const auto op = SendOps().find(operation);
    // A failed check leaves the function here, before op is dereferenced, and prints the operation
    // name that was not found.
    QVERIFY2(op != SendOps().end(), qPrintable(operation));
    QCOMPARE(op->second.Parameter ? QString::fromLatin1(op->second.Parameter) : QString(), parameter);

    // The operation frames its message under its own number; a command
    // without a message, or with a payload no device defines, has size 0.
    auto conn = NewDeviceConnection();
    IMessage sent;
    // Run before the expected frame is computed, since it is this call that puts the message into
    // sent.
    QVERIFY(op->second.OnApi(*ApiOf(conn), sent));
    // Compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(conn->Sent.toHex(' '), Frame(id, sent ? sent->ToByteArray() : QByteArray()).toHex(' '));
    if (sent) {
        // If the filled message encoded to nothing, the comparison above would pass even for a
        // command that had lost its payload.
        QVERIFY(!sent->ToByteArray().isEmpty());
        // Swaps the class prefix for the interface prefix: "TStartGameMessage" becomes
        // "IStartGameMessage".
        QCOMPARE(QStringLiteral("I") + QString::fromLatin1(sent->ClassName()).mid(1), parameter);
    }
}

void TestTaggerSrv::groupSendCommand_data()
{
    // Uses the same rows. The columns that the group test does not fetch do no harm.
    sendCommand_data();
}

// Two members are needed to show that a group send reaches more than one connection and that both
// get identical bytes.
void TestTaggerSrv::groupSendCommand()
{
    QFETCH(uint, id);
    QFETCH(QString, operation);

    auto a = NewDeviceConnection();
    auto b = NewDeviceConnection();
    TTaggerBroadcastGroup group;
    QVERIFY(group.Add(ApiOf(a)));
    QVERIFY(group.Add(ApiOf(b)));
    IMessage sent;
    // at() throws for an unknown name, whereas sendCommand() reports the same mistake with a
    // readable message.
    QVERIFY(SendOps().at(operation).OnGroup(group, sent));
    const QByteArray frame = Frame(id, sent ? sent->ToByteArray() : QByteArray());
    QCOMPARE(a->Sent.toHex(' '), frame.toHex(' '));
    QCOMPARE(b->Sent.toHex(' '), frame.toHex(' '));
}

// These frames are literal bytes, not results of Frame(), so an error shared by the helper and the
// library cannot hide. Example: 301 is 2 * 128 + 45, so it is sent as AD 02, followed by size 00.
void TestTaggerSrv::payloadLessFrames_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("StopGame") << "SendStopGame" << QByteArray::fromHex("0400");
    QTest::newRow("Ping") << "SendPing" << QByteArray::fromHex("1100");
    QTest::newRow("GetStack") << "SendGetStack" << QByteArray::fromHex("B10900");
    QTest::newRow("STM_FSInfo") << "SendStmFsInfo" << QByteArray::fromHex("AD0200");
    // This operation and STM_FirmwareTask have a parameter type in SendRows, yet their frames
    // carry no payload.
    QTest::newRow("MilesCommand") << "SendMilesCommand" << QByteArray::fromHex("1000");
    QTest::newRow("STM_FirmwareTask") << "SendStmFirmwareTask" << QByteArray::fromHex("CF0800");
}

void TestTaggerSrv::payloadLessFrames()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, frame);
    auto conn = NewDeviceConnection();
    IMessage sent;
    QVERIFY(SendOps().at(operation).OnApi(*ApiOf(conn), sent));
    QCOMPARE(conn->Sent.toHex(' '), frame.toHex(' '));

    // A default message is no payload either: the resume's start.
    auto c2 = NewDeviceConnection();
    // Unlike the filled message in SendOps(), this one has no field set, so the frame is just
    // number 3 and size 0. The check does not depend on the row and simply repeats for each.
    QVERIFY(ApiOf(c2)->SendStartGame(NewStartGameMessage()));
    QCOMPARE(c2->Sent.toHex(' '), QByteArray::fromHex("0300").toHex(' '));
}

void TestTaggerSrv::receiveCommand_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("messageClass");
    QTest::addColumn<QString>("event");
    // A row without a message class gets an empty string, which receiveCommand() takes as the sign
    // that no message is expected.
    for (const auto &r : RecvRows)
        QTest::addRow("%u %s", r.Id, r.LogName)
            << uint(r.Id) << QString::fromLatin1(r.LogName)
            << (r.MessageClass ? QString::fromLatin1(r.MessageClass) : QString()) << QString::fromLatin1(r.Event);
}

// Checks the descriptor first, on its own, then sends a complete frame through a connection and
// looks at what the dispatcher was given.
void TestTaggerSrv::receiveCommand()
{
    QFETCH(uint, id);
    QFETCH(QString, logName);
    QFETCH(QString, messageClass);
    QFETCH(QString, event);

    TTaggerProtoDescriptor descriptor;
    QCOMPARE(descriptor.GetRecvCommandName(id), logName);
    const IMessage empty = descriptor.CreateRecvMessage(id);
    if (messageClass.isEmpty()) {
        QVERIFY(!empty);
    } else {
        QVERIFY(empty);
        QCOMPARE(QString::fromLatin1(empty->ClassName()), messageClass);
        // A newly created message has no field set and so encodes to 0 bytes; whatever the event
        // delivers later must come from the frame.
        QCOMPARE(empty->GetMessageSize(), 0u);
    }

    // Through the connection's receive path: decoded, then the one event
    // fires with the device API and the decoded message.
    auto conn = NewDeviceConnection();
    TEventLog log;
    conn->SetDispatcher(RecordingDispatcher(log));
    const IMessage payload = messageClass.isEmpty() ? nullptr : FilledMessage(messageClass);
    // Either no message is expected or the catalogue must supply one. Without this check a missing
    // catalogue entry would be tested as an empty payload.
    QVERIFY(messageClass.isEmpty() || payload);
    const QByteArray bytes = payload ? payload->ToByteArray() : QByteArray();
    const QByteArray frame = Frame(id, bytes);
    // Appending only stores the bytes. The events are expected from ProcessRecvBuffer(), so the
    // two calls belong together in this order.
    QVERIFY(conn->AppendRecvData(frame.constData(), int(frame.size())));
    conn->ProcessRecvBuffer();

    // Compares the whole list, so a second event would fail the test just as a wrong one would.
    QCOMPARE(log.Fired, QStringList{event});
    QVERIFY(log.Client);
    // Compares the pointers: the event must carry this connection's own API and not an equal copy.
    QCOMPARE(log.Client.get(), ApiOf(conn).get());
    QVERIFY(std::dynamic_pointer_cast<TTaggerApiWithDevice>(log.Client));
    if (payload) {
        QVERIFY(log.Msg);
        QCOMPARE(QString::fromLatin1(log.Msg->ClassName()), messageClass);
        // Encoding the decoded message again must give the original bytes, which covers the fields
        // without naming them.
        QCOMPARE(log.Msg->ToByteArray(), bytes);
    } else {
        QVERIFY(!log.Msg);
    }
}

// Picks values at the edges: 0 lies below the first number, 43 and 50 are the ends of the send gap
// between 42 and 51, and the last row is the largest 32-bit value. 33 and 1205 are missing only
// from the send table.
void TestTaggerSrv::numbersOutsideTheTable_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<bool>("sendKnown");
    QTest::newRow("0") << 0u << false;
    QTest::newRow("9") << 9u << true;  // AddHealth is a send command only
    QTest::newRow("33") << 33u << false;
    QTest::newRow("43") << 43u << false;
    QTest::newRow("50") << 50u << false;
    QTest::newRow("1102") << 1102u << true;
    QTest::newRow("1205") << 1205u << false;
    QTest::newRow("huge") << 0xFFFFFFFFu << false;
}

void TestTaggerSrv::numbersOutsideTheTable()
{
    QFETCH(uint, id);
    QFETCH(bool, sendKnown);
    TTaggerProtoDescriptor descriptor;
    // 33 and 1205 are receive commands, SlavesInfoRespounce and SomeData, so these checks would
    // not hold for them. They are in the data for the send side.
    if (id != 33 && id != 1205) {
        QVERIFY(!descriptor.CreateRecvMessage(id));
        QCOMPARE(descriptor.GetRecvCommandName(id), QString());
        QVERIFY(!FindTaggerRecvCommand(id));
    }
    QCOMPARE(!descriptor.GetSendCommandName(id).isEmpty(), sendKnown);
    QCOMPARE(bool(FindTaggerSendCommand(id)), sendKnown);

    if (FindTaggerRecvCommand(id))
        return;
    // Received, it is skipped and fires nothing; the logs show the number.
    auto conn = NewDeviceConnection();
    TEventLog log;
    conn->SetDispatcher(RecordingDispatcher(log));
    // The descriptor returns an empty name for an unknown number; the connection replaces it with
    // the number as text.
    QCOMPARE(conn->RecvCommandName(id), QString::number(id));
    // The payload is not empty, so the receive path has to step over real bytes and not just a
    // header.
    const QByteArray frame = Frame(id, QByteArray::fromHex("0801"));
    QVERIFY(conn->AppendRecvData(frame.constData(), int(frame.size())));
    conn->ProcessRecvBuffer();
    QCOMPARE(log.Fired, QStringList());
}

void TestTaggerSrv::pingPayloadIsSkipped()
{
    auto conn = NewDeviceConnection();
    TEventLog log;
    conn->SetDispatcher(RecordingDispatcher(log));
    // A ping with a payload, then a hello: the payload is stepped over.
    const QByteArray frames = Frame(7, QByteArray::fromHex("0801 1203414243")) + Frame(1, QByteArray::fromHex("0805"));
    QVERIFY(conn->AppendRecvData(frames.constData(), int(frames.size())));
    conn->ProcessRecvBuffer();
    // The hello is read correctly only if exactly the 7 payload bytes of the ping were passed
    // over. One byte more or less would put the next frame header in the wrong place.
    QCOMPARE(log.Fired, (QStringList{QStringLiteral("OnPingReceived"), QStringLiteral("OnHelloFromDevReceived")}));
    auto hello = std::dynamic_pointer_cast<THelloFromDevMessage>(log.Msg);
    QVERIFY(hello);
    // The hello's payload 08 05 carries the value 5, which shows that its own bytes were decoded
    // and not the ping's.
    QCOMPARE(hello->GetDeviceId(), 5);
}

// Calling an empty std::function throws, so the dispatcher has to test an event before firing it.
// The ping comes last to show that frames after the unhandled ones are still processed.
void TestTaggerSrv::unsetEventFiresNothing()
{
    auto conn = NewDeviceConnection();
    auto d = std::make_shared<TTaggerDispatcher>();
    int pings = 0;
    d->OnPingReceived = [&pings](const ITaggerApi &) { ++pings; };
    conn->SetDispatcher(d);
    const QByteArray frames = Frame(1, QByteArray::fromHex("0805")) + Frame(2, {}) + Frame(7, {});
    QVERIFY(conn->AppendRecvData(frames.constData(), int(frames.size())));
    conn->ProcessRecvBuffer();
    QCOMPARE(pings, 1);
}

void TestTaggerSrv::closeAndError()
{
    auto conn = NewDeviceConnection();
    TEventLog log;
    auto d = RecordingDispatcher(log);
    // The dispatcher is called directly, so no real socket failure is needed. The code is passed
    // through unchanged and checked below.
    d->HandleError(conn, 10054);
    d->HandleClose(conn);
    QCOMPARE(log.Fired, (QStringList{QStringLiteral("OnError"), QStringLiteral("OnClose")}));
    // Still readable after the close because OnClose does not touch ErrorCode.
    QCOMPARE(log.ErrorCode, 10054);
    QCOMPARE(log.Client.get(), ApiOf(conn).get());

    // A connection without a tagger API gets no event rather than a null one.
    auto bare = std::make_shared<TMemConnection>();
    // The two earlier events have to go, or the empty-list check at the end could not hold.
    log.Fired.clear();
    d->HandleClose(bare);
    // 7 is the ping, which has a recorder set and needs no message, so only the absent API can
    // keep it from firing.
    d->HandleMessage(bare, 7, nullptr);
    QCOMPARE(log.Fired, QStringList());
}

void TestTaggerSrv::deviceApiKeepsHello()
{
    auto conn = NewDeviceConnection();
    auto api = std::dynamic_pointer_cast<TTaggerApiWithDevice>(conn->GetApi());
    QVERIFY(api);
    // The state before any hello: UNKNOWN and zeros. The setters are then given different values,
    // including a negative serial number, to show that the sign is kept.
    QCOMPARE(api->GetDevType(), UNKNOWN);
    QCOMPARE(api->GetDeviceID(), 0);
    QCOMPARE(api->GetSerialNumber(), 0);
    api->SetDevType(VANTO);
    api->SetDeviceID(127);
    api->SetSerialNumber(-5);
    QCOMPARE(api->GetDevType(), VANTO);
    QCOMPARE(api->GetDeviceID(), 127);
    QCOMPARE(api->GetSerialNumber(), -5);
    QCOMPARE(api->GetRemotePort(), uint16_t(4050));
    QCOMPARE(api->GetRemoteIP(), 0x7F000001u);

    // The API keeps its connection alive.
    std::weak_ptr<TMemConnection> weak = conn;
    // After this the API is the only owner left. If the connection held a counted reference back
    // to it, the two would keep each other alive and the final check would fail.
    conn.reset();
    QVERIFY(!weak.expired());
    api.reset();
    QVERIFY(weak.expired());
}

void TestTaggerSrv::sendFailurePropagates()
{
    auto conn = NewDeviceConnection();
    // A StopGame frame is two bytes, 04 00, so a limit of 1 is exceeded even though the payload is
    // empty.
    conn->SetMaxSendMessageSize(1);
    QVERIFY_THROWS_EXCEPTION(Exception, ApiOf(conn)->SendStopGame());
    // The limit must take effect before anything reaches the transport; part of a frame would
    // upset the receiver's reading of what follows.
    QCOMPARE(conn->Sent, QByteArray());

    // A transport that refuses the data: false, not an error.
    auto refusing = NewDeviceConnection();
    refusing->Refuse = true;
    // The two kinds of failure stay apart: a message over the limit throws, while a transport that
    // does not take the data gives false.
    QVERIFY(!ApiOf(refusing)->SendStopGame());
}

void TestTaggerSrv::groupMembership()
{
    auto a = NewDeviceConnection();
    auto b = NewDeviceConnection();
    TTaggerBroadcastGroup group;
    QVERIFY(group.Add(ApiOf(a)));
    // Adding the same API again is refused, and the count below stays 1, so a member does not
    // receive a message twice.
    QVERIFY(!group.Add(ApiOf(a)));
    QCOMPARE(group.Count(), 1);
    QVERIFY(group.Contains(ApiOf(a)));
    QVERIFY(!group.Contains(ApiOf(b)));
    // The API and its connection are one member.
    QVERIFY(group.Contains(IProtoConnection(a)));
    QVERIFY(!group.Remove(ApiOf(b)));
    QVERIFY(group.Remove(ApiOf(a)));
    QCOMPARE(group.Count(), 0);
    // A null API is refused with false, so no empty member gets into the group.
    QVERIFY(!group.Add(ITaggerApi()));
}

// A group send gives true as soon as one member has taken the message. The three steps show it: no
// members gives false, one refusing member gives false, a refusing and a good one give true.
void TestTaggerSrv::groupSendResult()
{
    TTaggerBroadcastGroup group;
    QVERIFY(!group.SendPing());

    auto refusing = NewDeviceConnection();
    refusing->Refuse = true;
    QVERIFY(group.Add(ApiOf(refusing)));
    QVERIFY(!group.SendPing());

    auto good = NewDeviceConnection();
    QVERIFY(group.Add(ApiOf(good)));
    QVERIFY(group.SendPing());
    QCOMPARE(good->Sent.toHex(' '), QByteArray::fromHex("1100").toHex(' '));
}

void TestTaggerSrv::groupGoesOnPastFailingMember()
{
    // The member added last is tried first; its failure must not cost the
    // one before it the message.
    auto good = NewDeviceConnection();
    auto failing = NewDeviceConnection();
    // With this limit the two-byte StopGame frame makes the member throw, which is harder on the
    // loop than a false result.
    failing->SetMaxSendMessageSize(1);
    TTaggerBroadcastGroup group;
    QVERIFY(group.Add(ApiOf(good)));
    // The order of the two Add calls matters. With the failing member added first, the good one
    // would be served before the failure, and the test would pass even if the exception ended the
    // loop.
    QVERIFY(group.Add(ApiOf(failing)));
    // The exception stays inside the group, and the good member's success decides the result.
    QVERIFY(group.SendStopGame());
    QCOMPARE(good->Sent.toHex(' '), QByteArray::fromHex("0400").toHex(' '));
    QCOMPARE(failing->Sent, QByteArray());
}

// Supplies main() with an application object that needs no GUI. The class is declared in this
// source file, so its moc output has to be included below for Q_OBJECT to link.
QTEST_GUILESS_MAIN(TestTaggerSrv)
#include "test_tagger_srv.moc"
