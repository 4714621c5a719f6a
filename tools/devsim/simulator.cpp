/*
 * Runs a fleet of simulated devices against one program and drives what they send. Start either
 * creates the devices at once or waits for a discovery reply, which supplies the server address
 * and UDP port first. Scripts and random hits then work on the shared device list from two timers,
 * all on the event loop of the owning thread. Script lines wait in one queue sorted by due time,
 * with a single-shot timer set for its head. The devices have no Qt parent, so the simulator
 * deletes them itself.
 */
#include "devsim/simulator.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace tlx {

namespace {

struct TKindInfo
{
    TSimKind Kind;
    const char *Key;
    int SerialOffset;
};

// The offsets keep serial numbers of different kinds apart while device numbers stay below 1000.
constexpr TKindInfo cKinds[] = {
    {TSimKind::Kit, "kit", 0},
    {TSimKind::ControlPoint, "cp", 1000},
    {TSimKind::MultiFunction, "mfd", 2000},
    {TSimKind::GameStation, "qv", 3000},
};

const TKindInfo &InfoOf(TSimKind AKind)
{
    for (const TKindInfo &k : cKinds)
        if (k.Kind == AKind)
            return k;
    return cKinds[0];
}

} // namespace

TSimulator::TSimulator(const TSimFleetConfig &AConfig, QObject *AParent)
    : QObject(AParent)
    , FConfig(AConfig)
{
    connect(&FDiscovery, &TDiscoveryClient::Found, this, [this](const TDiscoveryReply &AReply) {
        Line(QStringLiteral("found \"%1\" at %2, data port %3")
                 .arg(QString::fromUtf8(AReply.Name), AReply.Server.toString())
                 .arg(AReply.DataPort));
        // StartDevices copies these values into each device's configuration, so they must be set
        // before it runs. The TCP port stays as configured.
        FConfig.Server = AReply.Server;
        FConfig.UdpPort = AReply.DataPort;
        StartDevices();
    });
    FScriptTimer.setSingleShot(true);
    FScriptTimer.setTimerType(Qt::PreciseTimer);
    connect(&FScriptTimer, &QTimer::timeout, this, &TSimulator::PlayDueScriptLines);
    connect(&FHitTimer, &QTimer::timeout, this, [this] {
        // Of the first connected kits, those started shoot at each other;
        // one out of play neither shoots nor is hit until its respawn.
        QList<TSimDevice *> kits, playing;
        // The choice is made afresh at each tick, in fleet order, so a kit that drops its
        // connection gives its place to the next connected one.
        for (TSimDevice *d : std::as_const(FDevices))
            if (d->Config().Kind == TSimKind::Kit && d->IsConnected() && kits.size() < FHitKits)
                kits << d;
        for (TSimDevice *d : std::as_const(kits))
            if (d->KitGameStatus() == 1)
                playing << d;
        if (playing.size() < 2)
            return;
        TSimDevice *victim = nullptr;
        // FHitNext carries on from tick to tick, so the hits go round the playing kits. With three
        // playing and FHitNext at 4, index 1 is tried first, then 2 if that kit has no lives left;
        // one full round without a find ends the search.
        for (int i = 0; i < playing.size() && !victim; ++i) {
            TSimDevice *d = playing[FHitNext++ % playing.size()];
            if (d->KitHealth() > 0)
                victim = d;
        }
        if (!victim)
            return;
        QList<TSimDevice *> shooters;
        for (TSimDevice *d : std::as_const(playing))
            if (d != victim && d->KitHealth() > 0)
                shooters << d;
        if (shooters.isEmpty())
            return;
        TSimDevice *shooter = shooters[QRandomGenerator::global()->bounded(int(shooters.size()))];
        victim->KitTakeHit(shooter->Config().Number, FHitDamage);
    });
}

TSimulator::~TSimulator()
{
    qDeleteAll(FDevices);
}

// Adds to ANumbers without repeats: "1-3,2,5" gives 1, 2, 3, 5. Empty parts are skipped, so an
// empty text succeeds and adds nothing. On failure the numbers of earlier parts remain in the
// list.
bool TSimulator::ParseNumbers(const QString &AText, int ALow, int AHigh, QList<int> &ANumbers)
{
    for (const QString &part : AText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        bool ok1 = false, ok2 = true;
        const int from = ends.value(0).toInt(&ok1);
        const int to = ends.size() == 2 ? ends[1].toInt(&ok2) : from;
        if (!ok1 || !ok2 || ends.size() > 2 || from > to || from < ALow || to > AHigh)
            return false;
        for (int n = from; n <= to; ++n)
            if (!ANumbers.contains(n))
                ANumbers << n;
    }
    return true;
}

QString TSimulator::SimKey(TSimKind AKind, int ANumber)
{
    return QStringLiteral("%1:%2").arg(QLatin1String(InfoOf(AKind).Key)).arg(ANumber);
}

// With a base of 100000, kit 5 gets 100005 and control point 5 gets 101005.
int32_t TSimulator::SerialOf(TSimKind AKind, int ANumber) const
{
    return FConfig.SerialBase + InfoOf(AKind).SerialOffset + ANumber;
}

// Lines read before a bad one stay in ALines. The selector is not checked here; one that matches
// no device is reported when its line is played.
bool TSimulator::ParseScript(const QString &AText, QList<TSimScriptLine> &ALines, QString &AError)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList lines = AText.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // The cut at '#' and the split at blanks come before the fields are read, so a text field
        // can hold neither character.
        const QString text = lines[i].section(QLatin1Char('#'), 0, 0).trimmed();
        if (text.isEmpty())
            continue;
        const QStringList words = text.split(blanks);
        TSimScriptLine line;
        bool ok = false;
        // value() yields an empty string for a missing word, so a short line gets as far as the
        // check below, which must come before words[2] is used.
        line.AtMs = words.value(0).toInt(&ok);
        line.Selector = words.value(1);
        line.Command = DeviceCommandByName(words.value(2));
        QString error;
        if (!ok || line.AtMs < 0 || words.size() < 3)
            error = QStringLiteral("expected \"<ms> <device> <command> [fields]\"");
        else if (line.Command == 0)
            error = QStringLiteral("unknown command \"%1\"").arg(words[2]);
        else
            EncodeFields(words.mid(3), line.Payload, error);
        // EncodeFields fills the error whenever it fails, so this one test covers all three
        // branches.
        if (!error.isEmpty()) {
            AError = QStringLiteral("line %1: %2").arg(i + 1).arg(error);
            return false;
        }
        ALines << line;
    }
    return true;
}

void TSimulator::Line(const QString &AText)
{
    if (OnLine)
        OnLine(AText);
}

// With no server address set, this returns before any device exists; the Found handler creates
// them later.
void TSimulator::Start()
{
    if (!FConfig.Server.isNull()) {
        StartDevices();
        return;
    }
    Line(QStringLiteral("discovering the program on %1:%2")
             .arg(FConfig.DiscoveryTarget.toString())
             .arg(FConfig.DiscoveryPort));
    if (!FDiscovery.Start(FConfig.DiscoveryTarget, FConfig.DiscoveryPort, FConfig.Local))
        Line(QStringLiteral("cannot bind a local UDP socket for discovery"));
}

void TSimulator::StartDevices()
{
    // The lists are held by reference into FConfig, and devices start in this order of kinds,
    // which is also the order of FDevices.
    const struct {
        TSimKind Kind;
        const QList<int> &Numbers;
    } fleet[] = {{TSimKind::Kit, FConfig.Kits},
                 {TSimKind::ControlPoint, FConfig.ControlPoints},
                 {TSimKind::MultiFunction, FConfig.MultiFunction},
                 {TSimKind::GameStation, FConfig.GameStations}};
    for (const auto &group : fleet)
        for (int number : group.Numbers) {
            TSimDeviceConfig c;
            c.Kind = group.Kind;
            c.Number = number;
            c.DevType = group.Kind == TSimKind::Kit ? FConfig.KitType : TSimDevice::DefaultDevType(group.Kind);
            c.SerialNumber = SerialOf(group.Kind, number);
            c.UseTcp = FConfig.AllOverTcp || FConfig.OverTcp.contains(SimKey(group.Kind, number));
            c.Server = FConfig.Server;
            c.UdpPort = FConfig.UdpPort;
            c.TcpPort = FConfig.TcpPort;
            c.Local = FConfig.Local;
            c.PingIntervalMs = FConfig.PingIntervalMs;
            c.Time = FConfig.Time;
            c.StationMode = FConfig.StationMode;
            c.StationHoldTimes = FConfig.StationHoldTimes;
            c.RespawnMs = FConfig.RespawnMs;
            auto *device = new TSimDevice(c);
            // Set before Start so that lines written while starting reach the console too.
            device->OnLine = [this](const QString &ALine) { Line(ALine); };
            FDevices << device;
            device->Start();
        }
    // Tells that every device was told to start, not that any has connected.
    emit Started();
}

// The devices stay in FDevices, disconnected, until the destructor deletes them.
void TSimulator::Stop()
{
    FHitTimer.stop();
    FDiscovery.Stop();
    for (TSimDevice *d : std::as_const(FDevices))
        d->Stop();
}

TSimDevice *TSimulator::Find(TSimKind AKind, int ANumber) const
{
    for (TSimDevice *d : FDevices)
        if (d->Config().Kind == AKind && d->Config().Number == ANumber)
            return d;
    return nullptr;
}

// "kit:1-3,7" picks those of the four kits that exist, in fleet order rather than the order
// written. An unknown kind, a malformed list or a number outside 1 to 127 gives an empty list, as
// does a kind without numbers.
QList<TSimDevice *> TSimulator::Select(const QString &ASelector) const
{
    if (ASelector == QLatin1String("all"))
        return FDevices;
    const QString key = ASelector.section(QLatin1Char(':'), 0, 0);
    const QString which = ASelector.section(QLatin1Char(':'), 1);
    QList<TSimDevice *> out;
    for (const TKindInfo &k : cKinds) {
        if (key != QLatin1String(k.Key))
            continue;
        QList<int> numbers;
        const bool every = which == QLatin1String("*");
        if (!every && !ParseNumbers(which, 1, 127, numbers))
            return {};
        for (TSimDevice *d : FDevices)
            if (d->Config().Kind == k.Kind && (every || numbers.contains(d->Config().Number)))
                out << d;
    }
    return out;
}

int TSimulator::ConnectedCount() const
{
    int n = 0;
    for (TSimDevice *d : FDevices)
        n += d->IsConnected() ? 1 : 0;
    return n;
}

void TSimulator::RunScript(const QList<TSimScriptLine> &ALines)
{
    // One schedule and one precise timer: a coarse timer a line would be
    // free to fire up to 5 % late, after a line planned later.
    if (!FScriptClock.isValid())
        FScriptClock.start();
    const qint64 now = FScriptClock.elapsed();
    for (const TSimScriptLine &line : ALines) {
        const qint64 due = now + std::max(0, line.AtMs);
        // The upper bound places a line behind those already due at the same time, which keeps
        // script order. A line at 500 added when the clock shows 2000 is due at 2500.
        const auto at = std::upper_bound(FScript.begin(), FScript.end(), due,
                                         [](qint64 ADue, const auto &AEntry) { return ADue < AEntry.first; });
        FScript.insert(at, {due, line});
    }
    ArmScriptTimer();
}

void TSimulator::PlayDueScriptLines()
{
    // The clock is read again for each line, so one that falls due while others are being sent
    // goes out in the same pass.
    while (!FScript.isEmpty() && FScript.first().first <= FScriptClock.elapsed()) {
        const TSimScriptLine line = FScript.takeFirst().second;
        const QList<TSimDevice *> targets = Select(line.Selector);
        if (targets.isEmpty())
            Line(QStringLiteral("script: no device \"%1\"").arg(line.Selector));
        // A line without fields sends a null message, meaning the command has no payload.
        for (TSimDevice *d : targets)
            d->Send(line.Command, line.Payload.isEmpty() ? IMessage() : IMessage(TRawMessage::Create(line.Payload)));
    }
    ArmScriptTimer();
}

void TSimulator::ArmScriptTimer()
{
    if (FScript.isEmpty()) {
        FScriptTimer.stop();
        return;
    }
    // An overdue line gives a wait of 0. If the timer fires before the head is due, nothing is
    // played and it is simply armed again.
    FScriptTimer.start(int(std::clamp<qint64>(FScript.first().first - FScriptClock.elapsed(), 0, INT_MAX)));
}

void TSimulator::RunHits(int AKits, int ARatePerSecond, int ADamage)
{
    FHitKits = AKits;
    FHitDamage = ADamage;
    // Whole milliseconds: a rate of 30 gives 33 ms, rates above 1000 stay at 1 ms, and 0 or less
    // counts as one a second.
    FHitTimer.setInterval(std::max(1, 1000 / std::max(1, ARatePerSecond)));
    FHitTimer.start();
}

} // namespace tlx
