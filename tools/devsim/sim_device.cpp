/*
 * Plays one device: it connects over TCP or reliable UDP, introduces itself with a hello and
 * answers the program's commands. Both transports meet in LinkUp, and incoming messages come
 * through the dispatcher to Handle, which counts them and passes them to the answers for a kit or
 * a game station. A kit also keeps a small game state, its health, deaths and hits per shooter,
 * which commands, KitTakeHit and the respawn timer change and SendKitReport sends out. FHelloSent
 * marks the time in which other commands may be sent.
 */
#include "devsim/sim_device.h"

#include "devsim/callback_dispatcher.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace tlx {

namespace {

constexpr uint32_t cHelloCmd = 1;
constexpr uint32_t cDevicePingCmd = 7;
constexpr uint32_t cProgramPingCmd = 17;
// Commands of the program (what a device receives) and a device's reports.
constexpr uint32_t cSettingsToKitCmd = 2;
constexpr uint32_t cStartGameCmd = 3;
constexpr uint32_t cStopGameCmd = 4;
constexpr uint32_t cPauseGameCmd = 10;
constexpr uint32_t cGetSettingsCmd = 20;
constexpr uint32_t cSetPlayTimeCmd = 28;
// Numbers are counted separately for each direction: 3 starts a game when received, but is the
// settings report when sent.
constexpr uint32_t cStatFromKitReport = 2;
constexpr uint32_t cStatByIdReport = 6;
constexpr uint32_t cSettingsReport = 3;
constexpr uint32_t cTimeHoldByTeamReport = 55;
constexpr uint32_t cGameStatusDevReport = 58;

} // namespace

TSimDevice::TSimDevice(const TSimDeviceConfig &AConfig, QObject *AParent)
    : QObject(AParent)
    , FConfig(AConfig)
{
    auto dispatcher = std::make_shared<TCallbackDispatcher>();
    // The callbacks hold a bare pointer to this device, while the connection shares the dispatcher
    // and may outlive it. The destructor therefore has to clear them.
    dispatcher->OnMessage = [this](uint32_t ACmdId, const IMessage &AMsg) { Handle(ACmdId, AMsg); };
    dispatcher->OnClosed = [this] { LinkDown(); };
    FDispatcher = dispatcher;
    if (FConfig.PingIntervalMs > 0)
        FPingTimer.setInterval(FConfig.PingIntervalMs);
    connect(&FPingTimer, &QTimer::timeout, this, [this] { Send(cDevicePingCmd); });
}

TSimDevice::~TSimDevice()
{
    auto dispatcher = std::static_pointer_cast<TCallbackDispatcher>(FDispatcher);
    // Cleared before the close below, which could otherwise call LinkDown on a device that is
    // being destroyed.
    dispatcher->OnMessage = nullptr;
    dispatcher->OnClosed = nullptr;
    FPingTimer.stop();
    if (FConnection) {
        FConnection->Close();
        FConnection.reset();
    } else {
        // Without a connection nobody has taken the socket over, so the device still has to delete
        // it. A null pointer does no harm here.
        delete FSocket;
    }
}

QString TSimDevice::KindName(TSimKind AKind)
{
    switch (AKind) {
    case TSimKind::Kit:
        return QStringLiteral("kit");
    case TSimKind::ControlPoint:
        return QStringLiteral("control point");
    case TSimKind::MultiFunction:
        return QStringLiteral("multi-function device");
    case TSimKind::GameStation:
        return QStringLiteral("game station");
    }
    return {};
}

TDevType TSimDevice::DefaultDevType(TSimKind AKind)
{
    switch (AKind) {
    case TSimKind::Kit:
        return TAGER;
    case TSimKind::ControlPoint:
        return KTK;
    case TSimKind::MultiFunction:
        return miniQV;
    case TSimKind::GameStation:
        return QV;
    }
    return UNKNOWN;
}

QString TSimDevice::Name() const
{
    return KindName(FConfig.Kind) + QLatin1Char(' ') + QString::number(FConfig.Number);
}

void TSimDevice::Line(const QString &AText)
{
    if (OnLine)
        OnLine(Name() + QStringLiteral(": ") + AText);
}

void TSimDevice::Start()
{
    // Stop and LinkDown leave these pointers set, so a device that has been stopped does not
    // connect again through Start.
    if (FConnection || FSocket)
        return;
    if (FConfig.UseTcp) {
        // Has no parent, because the connection takes ownership once the link is up.
        FSocket = new QTcpSocket();
        connect(FSocket, &QTcpSocket::connected, this, [this] {
            // The connection takes the socket over from here on.
            LinkUp(TTCPProtoConnection::Create(FSocket));
        });
        connect(FSocket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            // Later errors belong to the connection, which reports its end through the dispatcher.
            if (!FConnection)
                Line(QStringLiteral("cannot connect: ") + FSocket->errorString());
        });
        FSocket->connectToHost(FConfig.Server, FConfig.TcpPort);
        return;
    }
    // Over UDP the connection exists before the handshake is done, so its dispatcher and
    // descriptor are set here and LinkUp finds FConnection already filled. Over TCP LinkUp sets
    // them.
    auto conn = std::make_shared<TSimUdpConnection>(FConfig.Server, FConfig.UdpPort, FConfig.Time);
    FConnection = conn;
    conn->SetDispatcher(FDispatcher);
    conn->SetProtoDescriptor(std::make_shared<TSimDescriptor>());
    connect(&conn->Client(), &TRudpClient::Connected, this, [this] { LinkUp(FConnection); });
    if (!conn->Open(FConfig.Local, quint16(QRandomGenerator::global()->bounded(65536))))
        Line(QStringLiteral("cannot bind a local UDP socket"));
}

void TSimDevice::LinkUp(const IProtoConnection &AConn)
{
    if (!FConnection) {
        FConnection = AConn;
        FConnection->SetDispatcher(FDispatcher);
        FConnection->SetProtoDescriptor(std::make_shared<TSimDescriptor>());
    }
    IHelloFromDevMessage hello = NewHelloFromDevMessage();
    hello->SetDeviceId(FConfig.Number);
    hello->SetDevtype(FConfig.DevType);
    hello->SetSerialNumber(FConfig.SerialNumber);
    hello->SetFirmwareVersion(1);
    hello->SetKitTick(1000);
    // The hello is the one command Send lets through while this flag is false. If it fails, the
    // flag stays false and later reports are refused.
    FHelloSent = Send(cHelloCmd, hello);
    if (FConfig.PingIntervalMs > 0)
        FPingTimer.start();
    Line(QStringLiteral("connected over %1, hello sent").arg(FConfig.UseTcp ? "TCP" : "UDP"));
    emit Connected();
}

void TSimDevice::LinkDown()
{
    // Both a close from the connection and Stop arrive here, often for the same end. The flag is
    // taken and cleared first, so the line and the signal come once per established link.
    const bool was = FHelloSent;
    FHelloSent = false;
    FPingTimer.stop();
    if (was) {
        Line(QStringLiteral("disconnected"));
        emit Disconnected();
    }
}

void TSimDevice::Stop()
{
    FPingTimer.stop();
    if (FConnection)
        FConnection->Close();
    else if (FSocket)
        FSocket->abort();
    // Aborting a socket that never became a connection informs no dispatcher, so the state is
    // cleared directly. After a normal close this second call does nothing.
    LinkDown();
}

bool TSimDevice::Send(uint32_t ACmdId, const IMessage &AMsg)
{
    if (!FConnection || FConnection->IsClosed())
        return false;
    // A device speaks only after its hello: a report queued on a stream that
    // is still opening would reach the program ahead of the hello, from a
    // device it does not know yet.
    if (ACmdId != cHelloCmd && !FHelloSent) {
        Line(QStringLiteral("not connected yet, command %1 not sent").arg(ACmdId));
        return false;
    }
    // Send is called from timers and signal handlers, where an exception must not pass through
    // Qt's event loop, so a failure becomes a line and a false result.
    try {
        return FConnection->SendCmd(ACmdId, AMsg);
    } catch (const Exception &e) {
        Line(QStringLiteral("send %1 failed: %2").arg(ACmdId).arg(e.Message()));
        return false;
    }
}

// Counts first, then answers, then logs and signals. Whoever listens to MessageReceived therefore
// finds the counters updated and the device's direct answer already handed to Send.
void TSimDevice::Handle(uint32_t ACmdId, const IMessage &AMsg)
{
    ++FReceivedTotal;
    ++FReceived[ACmdId];
    // Replaces the earlier entry, so only the latest message of each command is kept.
    FLastReceived.insert(ACmdId, AMsg);
    if (ACmdId == cProgramPingCmd && Send(cDevicePingCmd))
        ++FPingsAnswered;
    if (FConfig.Kind == TSimKind::Kit)
        KitAnswer(ACmdId, AMsg);
    else if (FConfig.Kind == TSimKind::GameStation)
        StationAnswer(ACmdId);
    // Checks for a listener before the message is turned into JSON, and leaves out the regular
    // pings, which would bury the other lines.
    if (OnLine && ACmdId != cProgramPingCmd)
        Line(QStringLiteral("recv %1(%2) %3")
                 .arg(TSimDescriptor().GetRecvCommandName(ACmdId))
                 .arg(ACmdId)
                 .arg(AMsg ? AMsg->ToJson(true) : QStringLiteral("null")));
    emit MessageReceived(ACmdId, AMsg);
}

// Keeps the kit's game status: 0 stopped, 1 running, 2 paused. Start, pause and stop each answer
// with a kit report sent after the change, so the program sees the new status. Commands not
// handled here go on to KitFileSystem.
void TSimDevice::KitAnswer(uint32_t ACmdId, const IMessage &AMsg)
{
    switch (ACmdId) {
    case cSettingsToKitCmd:
        // A null message or one of another type fails the cast, and the previous settings stay.
        if (auto settings = std::dynamic_pointer_cast<TSettingsTulex25Message>(AMsg)) {
            FKitSettings = settings;
            // Between games the kit takes the new lives at once.
            if (FKitGameStatus == 0)
                KitNewGame();
        }
        break;
    case cSetPlayTimeCmd:
        if (auto time = std::dynamic_pointer_cast<TSetPlayTimeMessage>(AMsg))
            FKitPlayTime = time->GetTimeSec();
        break;
    case cStartGameCmd:
        // A start without a game number resumes the game under way.
        if (auto start = std::dynamic_pointer_cast<TStartGameMessage>(AMsg); start && start->GetGameId() != 0) {
            FKitGameId = start->GetGameId();
            KitNewGame();
        }
        FKitGameStatus = 1;
        SendKitReport();
        break;
    case cPauseGameCmd:
        FKitGameStatus = 2;
        SendKitReport();
        break;
    case cStopGameCmd:
        FKitGameStatus = 0;
        SendKitReport();
        break;
    case cGetSettingsCmd:
        // Until the program has sent settings, the kit answers with a freshly made message.
        Send(cSettingsReport, FKitSettings ? IMessage(FKitSettings) : IMessage(NewSettingsTulex25Message()));
        break;
    default:
        KitFileSystem(ACmdId, AMsg);
        break;
    }
}

namespace {

// The 27 sound slots of a kit, in the order of its folder.
constexpr const char *KitSoundSlots[] = {
    "need_ammo",   "radiation",    "chk_pt_capt",  "reload_ammo",  "conn_lost",     "double_life", "player_killed",
    "last_life",   "injured",      "start_game",   "shot_1",       "shot_2",        "start_sound", "reload_start",
    "reload_end",  "recochet",     "head_shot",    "add_health",   "vampire_shot",  "zomby_shot",  "grenade_shot",
    "medicine_shot", "sniper_shot", "zombie_walk", "zombie_trans", "fall_gilza",    "feedback",
};

} // namespace

void TSimDevice::KitFileSystem(uint32_t ACmdId, const IMessage &AMsg)
{
    switch (ACmdId) {
    case 303: {
        // STM_LsDir: every slot with its size, page index = slot + 1 when
        // present; in replies of nine (a frame holds no more), the last
        // with the final status (100: complete).
        const int final = FKitListings++ == 0 ? KitFirstListingStatus : 100;
        for (int first = 0; first < 27; first += 9) {
            IStmLsDirReplyMessage reply = NewStmLsDirReplyMessage();
            // The passes start at 0, 9 and 18, and only the last, where 18 + 9 reaches 27, carries
            // the final status. A first listing can be given another one through
            // KitFirstListingStatus.
            reply->SetStatus(first + 9 >= 27 ? final : 0);
            for (int i = first; i < first + 9; ++i) {
                const QByteArray name = QByteArray("snd/en/") + KitSoundSlots[i];
                IStmDirReplyMessage file = NewStmDirReplyMessage();
                file->SetFilename(name);
                file->SetSize(quint32(KitFiles.value(name).size()));
                // Page 0 marks an empty slot. The first slot, need_ammo, has page 1 when its file
                // is there, and 305 uses the same numbers to delete.
                file->SetPageIx(KitFiles.contains(name) ? quint32(i + 1) : 0u);
                reply->GetFiles().append(file);
            }
            Send(303, reply);
        }
        break;
    }
    case 307: {  // STM_WriteFile: flags 2 starts, 1 appends, 4 ends
        auto w = std::dynamic_pointer_cast<TStmWriteFileMessage>(AMsg);
        if (!w)
            break;
        IStmWriteFileReplyMessage reply = NewStmWriteFileReplyMessage();
        int status = 99;
        // Blocks gather in FKitWriteData and reach KitFiles only with flag 4, so a transfer that
        // breaks off leaves the old file in place. An accepted block is answered with 99, the end
        // with 0.
        if (w->GetFlags() == 2) {
            FKitWriteName = w->GetFilename();
            FKitWriteData = w->GetData();
            FKitWriteBlocks = 1;
        } else if (w->GetFlags() == 1) {
            FKitWriteData += w->GetData();
            ++FKitWriteBlocks;
        } else if (w->GetFlags() == 4) {
            KitFiles.insert(FKitWriteName, FKitWriteData);
            status = 0;
        }
        // Blocks count from 0 with the starting one, so a setting of 2 fails the third block. A
        // negative setting turns this off.
        if (w->GetFlags() != 4 && KitFailWriteAtBlock >= 0 && FKitWriteBlocks - 1 == KitFailWriteAtBlock)
            status = KitFailWriteStatus;
        reply->SetStatus(status);
        // The lambda shares the reply until it is sent. Passing this as context drops the call if
        // the device is destroyed first.
        if (KitWriteReplyDelayMs > 0)
            QTimer::singleShot(KitWriteReplyDelayMs, this, [this, reply] { Send(307, reply); });
        else
            Send(307, reply);
        break;
    }
    case 305: {  // STM_DelFile by page index
        auto d = std::dynamic_pointer_cast<TStmDelFileMessage>(AMsg);
        const int page = d ? int(d->GetPageIx()) : 0;
        // A page outside 1 to 27, including the 0 used for an unreadable message, deletes nothing
        // but still gets status 0.
        if (page >= 1 && page <= 27)
            KitFiles.remove(QByteArray("snd/en/") + KitSoundSlots[page - 1]);
        IStmDelFileReplyMessage reply = NewStmDelFileReplyMessage();
        reply->SetStatus(0);
        Send(305, reply);
        break;
    }
    default:
        break;
    }
}

// Restores full health and forgets the previous game's counts. Health comes from the settings when
// they give more than 0, and is 100 otherwise.
void TSimDevice::KitNewGame()
{
    FKitHealth = FKitSettings && FKitSettings->GetDefaultHealth() > 0 ? int(FKitSettings->GetDefaultHealth()) : 100;
    FKitDeaths = 0;
    FKitRespawns = 0;
    FKitHitsBy.clear();
}

// Applies one hit and reports it; false when the kit is not in a running game, is already out or
// takes no damage. With 100 health and hits of 10, the third reports totals of 30 damage and 3
// shots, and the tenth puts the kit out.
bool TSimDevice::KitTakeHit(int AShooter, int ADamage)
{
    if (FConfig.Kind != TSimKind::Kit || FKitGameStatus != 1 || FKitHealth <= 0 || ADamage <= 0)
        return false;
    // What a kit tells of its shooters are running totals.
    THitTotals &by = FKitHitsBy[AShooter];
    by.Damage += ADamage;
    ++by.Shots;
    FKitHealth = std::max(0, FKitHealth - ADamage);
    if (FKitHealth == 0) {
        ++by.Kills;
        ++FKitDeaths;
    }
    IStatByIdMessage hit = NewStatByIdMessage();
    hit->SetId(AShooter);
    hit->SetDamage(by.Damage);
    hit->SetShotsNumber(by.Shots);
    hit->SetKills(by.Kills);
    Send(cStatByIdReport, hit);
    SendKitReport(AShooter);
    if (FKitHealth == 0) {
        Line(QStringLiteral("out of play, hit by kit %1").arg(AShooter));
        KitRespawnLater();
    }
    return true;
}

void TSimDevice::KitRespawnLater()
{
    if (FConfig.RespawnMs <= 0)
        return;
    // The game number is captured so that a respawn left over from an earlier game does nothing in
    // the next. The health test covers a kit that has been restored in the meantime.
    QTimer::singleShot(FConfig.RespawnMs, this, [this, game = FKitGameId] {
        if (game != FKitGameId || FKitHealth > 0 || FKitGameStatus == 0)
            return;
        // A paused kit comes back once the game goes on.
        if (FKitGameStatus != 1) {
            // Waits the whole delay again, so after a pause the respawn can come up to one delay
            // late.
            KitRespawnLater();
            return;
        }
        FKitHealth = FKitSettings && FKitSettings->GetDefaultHealth() > 0 ? int(FKitSettings->GetDefaultHealth()) : 100;
        ++FKitRespawns;
        Line(QStringLiteral("respawned"));
        SendKitReport();
    });
}

void TSimDevice::SendKitReport(int ALastShooter)
{
    IStatFromKitMessage report = NewStatFromKitMessage();
    report->SetGameId(FKitGameId);
    report->SetGameStatus(FKitGameStatus);
    report->SetCurrentHealth(FKitHealth);
    // The kills field carries how often this kit itself was put out, not how many others it hit.
    report->SetKills(FKitDeaths);
    report->SetRespawns(FKitRespawns);
    report->SetLastKillTagerId(ALastShooter);
    report->SetTeamColor(KitTeamColor());
    report->SetSerialNumber(FConfig.SerialNumber);
    Send(cStatFromKitReport, report);
}

// A station reacts only to a start: it sends its mode with status 1, then the configured hold
// times. value() fills in 0 for a time missing from the list.
void TSimDevice::StationAnswer(uint32_t ACmdId)
{
    if (ACmdId != cStartGameCmd)
        return;
    IGameStatusDevMessage status = NewGameStatusDevMessage();
    status->SetMode(FConfig.StationMode);
    status->SetGameStatus(1);
    Send(cGameStatusDevReport, status);
    ITimeHoldByTeamMessage holds = NewTimeHoldByTeamMessage();
    holds->SetHoldTimeRedTeam(FConfig.StationHoldTimes.value(0));
    holds->SetHoldTimeBlueTeam(FConfig.StationHoldTimes.value(1));
    holds->SetHoldTimeYelowTeam(FConfig.StationHoldTimes.value(2));
    holds->SetHoldTimeGreenTeam(FConfig.StationHoldTimes.value(3));
    Send(cTimeHoldByTeamReport, holds);
}

QString TSimDevice::ReceivedSummary() const
{
    QList<uint32_t> ids = FReceived.keys();
    // Sorted by command number so that the summaries of two runs can be compared. A command 3
    // received twice ends in "(3) x2"; the program's pings are left out.
    std::sort(ids.begin(), ids.end());
    QStringList parts;
    TSimDescriptor names;
    for (uint32_t id : ids)
        if (id != cProgramPingCmd)
            parts << QStringLiteral("%1(%2) x%3").arg(names.GetRecvCommandName(id)).arg(id).arg(FReceived.value(id));
    return parts.join(QStringLiteral(", "));
}

} // namespace tlx
