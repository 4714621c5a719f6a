/*
 * Exchanges framed messages with devices over TCP and logs the traffic. A frame is a command
 * varint, a size varint and the payload. The listener equips each accepted socket's connection
 * with log, dispatcher, descriptor and API; received bytes gather in the connection's buffer,
 * where ProcessRecvBuffer cuts out frames, decodes them and hands them to the dispatcher. SendCmd
 * goes the other way, building the frame in the send buffer and passing it to the transport
 * through Flush. Log lines collect in memory and are written once per event loop pass, within each
 * file's limit and the shared TProtoLogBudget.
 */
#include "protocol/proto_server_v2.h"

#include "protocol/proto_log_budget.h"

#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/utils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QCoreApplication>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tlx {

namespace {

// Receive command 1001 carries a network password: its raw dump is masked.
constexpr uint32_t cMaskedRecvCommand = 1001;
constexpr const char *cRawMask = "********";

// Incomplete means wait for more bytes and parse the header again; Malformed cannot be mended by
// more bytes and ends the connection.
enum class THeaderRead { Ok, Incomplete, Malformed };

// A frame header varint: at most five bytes, as the command number and the
// size are 32-bit. One that does not end within five bytes never will.
THeaderRead ReadHeaderVarint(const uint8_t *&APtr, const uint8_t *AEnd, uint32_t &AValue)
{
    // Seven bits per byte, lowest first: 0xE9 0x07 gives 0x69 + (7 << 7) = 105 + 896 = 1001. APtr
    // moves even when the bytes run out, so the caller has to start again from the frame's first
    // byte.
    AValue = 0;
    for (int i = 0; i < 5; ++i) {
        if (APtr >= AEnd)
            return THeaderRead::Incomplete;
        const uint8_t b = *APtr++;
        // The fifth byte lands at bit 28, where only four bits of a 32-bit value are left; the
        // mask drops the rest.
        AValue |= uint32_t(b & (i == 4 ? 0x0F : 0x7F)) << (7 * i);
        if (!(b & 0x80))
            return THeaderRead::Ok;
    }
    return THeaderRead::Malformed;
}

// Padded to two hex digits per byte of a pointer, so 16 digits on a 64-bit system.
QString Pointer(const void *APtr)
{
    return QStringLiteral("%1").arg(quintptr(APtr), int(sizeof(void *) * 2), 16, QLatin1Char('0')).toUpper();
}

} // namespace

// --- TFileLogger ------------------------------------------------------------

namespace {
// A static inside the function is built on first use, so a log opened during program start already
// finds it.
TProtoLogClock &LogClock()
{
    static TProtoLogClock clock;
    return clock;
}
} // namespace

// The clock has to return UTC milliseconds since the epoch, as AppendStamp adds the local offset
// itself. An empty AClock brings the system time back.
void SetProtoLogClock(TProtoLogClock AClock)
{
    LogClock() = std::move(AClock);
}

qint64 ProtoLogNow()
{
    const TProtoLogClock &clock = LogClock();
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

struct TFileLogger::TData
{
    QString FileName;
    // -1 once the log is closed, be it by Close or after a failed write.
    int Fd = -1;
    // Lines of this pass, not yet written.
    QByteArray Pending;
    // Bytes in the file.
    qint64 Size = 0;
    qint64 MaxSize = TFileLogger::cMaxFileSize;
    // Stays set once the limit is reached; EndLine then discards every further line.
    bool Full = false;
    // True while this logger stands in QueuedLogs, which keeps it from being entered twice.
    bool Queued = false;
    // A protocol log by its name, counted by TProtoLogBudget until closed.
    bool Budgeted = false;
    QString Folder;
};

namespace {

constexpr int cStampLength = 13; // "hh:mm:ss.zzz "

// The local time of a log line. The offset from UTC is looked up once per
// second of the clock (a look-up may read the zone files) and holds for the
// whole second: offsets change on whole seconds.
void AppendStamp(QByteArray &AOut, qint64 AUtcMs)
{
    // A value no real second has, so the first line on each thread looks the offset up.
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local qint64 cachedOffsetMs = 0;
    // Rounds down before the epoch too: -1 ms belongs to second -1, while plain division would
    // give 0 and mix two seconds under one cached offset.
    const qint64 second = AUtcMs >= 0 ? AUtcMs / 1000 : -((-AUtcMs + 999) / 1000);
    if (second != cachedSecond) {
        cachedSecond = second;
        cachedOffsetMs = qint64(QDateTime::fromMSecsSinceEpoch(second * 1000).offsetFromUtc()) * 1000;
    }
    constexpr qint64 day = 86400000;
    // The second remainder turns a negative time of day positive: UTC 0 with an offset of -5 hours
    // is -18000000 ms, which becomes 68400000 ms, or 19:00.
    const qint64 ms = ((AUtcMs + cachedOffsetMs) % day + day) % day;
    const int h = int(ms / 3600000), m = int(ms / 60000 % 60), sec = int(ms / 1000 % 60), z = int(ms % 1000);
    // Exactly cStampLength characters without a terminating zero. EndLine relies on this length
    // when it keeps a line's stamp and replaces its text.
    const char stamp[cStampLength] = {char('0' + h / 10),       char('0' + h % 10),  ':',
                                      char('0' + m / 10),       char('0' + m % 10),  ':',
                                      char('0' + sec / 10),     char('0' + sec % 10), '.',
                                      char('0' + z / 100),      char('0' + z / 10 % 10), char('0' + z % 10),
                                      ' '};
    AOut.append(stamp, cStampLength);
}

// The logs with lines waiting, written when the event loop's pass ends.
QList<TFileLogger *> &QueuedLogs()
{
    // Plain pointers that keep no logger alive: Close has to take a logger out before it is
    // destroyed.
    static QList<TFileLogger *> logs;
    return logs;
}

// Lines wait for the end of the pass only on the thread of the event loop.
bool InEventLoopThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// Continues an existing file, and its present size counts towards AMaxSize. Throws when the file
// cannot be opened, so callers that can do without a log have to catch that.
std::shared_ptr<TFileLogger> TFileLogger::Create(const QString &AFileName, qint64 AMaxSize)
{
    std::shared_ptr<TFileLogger> logger(new TFileLogger);
    logger->FData = std::make_unique<TData>();
    TData &d = *logger->FData;
    d.FileName = AFileName;
    d.MaxSize = AMaxSize;
    const QFileInfo info(AFileName);
    QDir().mkpath(info.absolutePath());
    // With O_APPEND each write goes to the file's current end, wherever that is. O_CLOEXEC keeps
    // the handle out of programs started from this one.
    d.Fd = ::open(QFile::encodeName(AFileName).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (d.Fd < 0)
        throw Exception(QStringLiteral("Cannot open log file \"%1\": %2")
                            .arg(AFileName, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st{};
    if (::fstat(d.Fd, &st) == 0)
        d.Size = st.st_size;
    // Only an empty file gets the UTF-8 byte order mark; in a continued log it would end up
    // between the lines. Its three bytes count in Size.
    const bool newFile = d.Size == 0;
    if (newFile && ::write(d.Fd, "\xEF\xBB\xBF", 3) == 3)
        d.Size = 3;
    // A file that reached the limit in an earlier run already ends with
    // the line that says so.
    d.Full = d.Size >= d.MaxSize;
    // Reported only after the mark is written, so the budget starts from the true size, which is 3
    // for a new log. Close makes the matching Closed call.
    if (TProtoLogBudget::IsProtoLogName(AFileName)) {
        d.Budgeted = true;
        d.Folder = info.absolutePath();
        TProtoLogBudget::Instance().Opened(AFileName, d.Size, newFile);
    }
    return logger;
}

TFileLogger::~TFileLogger()
{
    Close();
}

// Hands out the pending buffer itself, so a line is composed in place without a copy. AStart is
// where the line begins. Until EndLine is called, no other line may be started on this log and
// nothing may flush it, or AStart no longer fits the buffer.
QByteArray *TFileLogger::BeginLine(qsizetype &AStart)
{
    QByteArray &pending = FData->Pending;
    AStart = pending.size();
    AppendStamp(pending, ProtoLogNow());
    return &pending;
}

void TFileLogger::EndLine(qsizetype AStart)
{
    TData &d = *FData;
    // BeginLine does not look at the state, so a line for a closed or full log is composed as
    // usual and cut off again here.
    if (d.Fd < 0 || d.Full) {
        d.Pending.truncate(AStart);
        return;
    }
    d.Pending.append("\r\n", 2);
    // A peer can make the log grow many times faster than its traffic; the
    // disk is shared with the statistics and the fiscal log.
    if (d.Size + d.Pending.size() > d.MaxSize) {
        // Only the line that crosses the limit gives way, keeping its stamp; lines already waiting
        // stay. With a limit of 1000, 900 bytes in the file and 80 waiting, a line of 40 makes
        // 1020 and is replaced. The notice is not measured, so the file may end a little above the
        // limit.
        d.Full = true;
        d.Pending.truncate(AStart + cStampLength);
        d.Pending.append("Log file size limit of ");
        AppendDecimal(d.Pending, d.MaxSize);
        d.Pending.append(" bytes reached; no more lines are written.\r\n");
    }
    Queue();
}

void TFileLogger::WriteLine(const QString &AText)
{
    // Checked up front to spare the text conversion for a line that EndLine would only discard.
    if (!FData || FData->Fd < 0 || FData->Full)
        return;
    TLogLine line(*this);
    line << AText;
}

void TFileLogger::Queue()
{
    // Other threads have no pass end to wait for, and neither has a program without an application
    // object: the line is written at once.
    if (!InEventLoopThread()) {
        Flush();
        return;
    }
    if (FData->Queued)
        return;
    FData->Queued = true;
    QList<TFileLogger *> &queued = QueuedLogs();
    // The first log of a pass books the one FlushAll that serves them all, so this test has to
    // come before the append.
    if (queued.isEmpty())
        AtPassEnd(nullptr, [] { FlushAll(); });
    queued.append(this);
}

// Takes the whole list out first, so a log that queues itself while the others are written finds
// an empty list and books the next pass.
void TFileLogger::FlushAll()
{
    // A log closed meanwhile has left the list.
    const QList<TFileLogger *> logs = std::exchange(QueuedLogs(), {});
    for (TFileLogger *log : logs) {
        // Cleared before the write, as the logger has already left the list and later lines must
        // be able to queue it again.
        log->FData->Queued = false;
        log->Flush();
    }
}

// Writes the waiting lines as one block that either goes out whole or is taken back. A failure
// closes the log for good but is not passed on to the caller, so a full disk does not disturb the
// connection being logged.
void TFileLogger::Flush()
{
    TData &d = *FData;
    if (d.Pending.isEmpty())
        return;
    if (d.Fd < 0) {
        d.Pending.clear();
        return;
    }
    const qsizetype total = d.Pending.size();
    // The lines of a pass the protocol logs have no room for are dropped.
    if (d.Budgeted && !TProtoLogBudget::Instance().Admit(total, d.Folder)) {
        d.Pending.resize(0);
        return;
    }
    const char *data = d.Pending.constData();
    qsizetype done = 0;
    int error = 0;
    while (done < total) {
        const ssize_t n = ::write(d.Fd, data + done, size_t(total - done));
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno and would repeat for ever, so it is treated as a
            // full disk.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    // Size still holds the length before this pass, which is where a failed write is cut. With
    // 5000 bytes in the file and 300 of 800 written, the file goes back to 5000.
    if (error == 0) {
        d.Size += total;
        // The pass's lines are kept at their capacity for the next pass.
        d.Pending.resize(0);
        return;
    }
    // Whole lines only: what went out of this pass is taken back (should
    // even that fail, the log is closed below and nothing follows the cut).
    if (done > 0 && ::ftruncate(d.Fd, d.Size) != 0)
        error = errno;
    // Admit counted the whole block before the first byte was written, so the whole block is given
    // back, not just the part that failed.
    if (d.Budgeted)
        TProtoLogBudget::Instance().Refund(total);
    GetLogFile()->WriteError(QStringLiteral("Protocol log \"%1\" cannot be written: %2. The log is closed.")
                                 .arg(d.FileName, QString::fromLocal8Bit(std::strerror(error))));
    ::close(d.Fd);
    // Later lines are dropped from here on. Budgeted stays set, so Close still tells the budget
    // that the file is no longer open.
    d.Fd = -1;
    d.Pending.clear();
}

// May be called more than once: each step tests its own flag and clears it, and the destructor
// comes through here again.
void TFileLogger::Close()
{
    if (!FData)
        return;
    // Must come first, as the waiting lines need the file to be still open.
    Flush();
    if (FData->Queued) {
        QueuedLogs().removeOne(this);
        FData->Queued = false;
    }
    if (FData->Fd >= 0) {
        ::close(FData->Fd);
        FData->Fd = -1;
    }
    // Cleared before the call, so the budget hears of the closing once however often Close runs.
    if (FData->Budgeted) {
        FData->Budgeted = false;
        TProtoLogBudget::Instance().Closed(FData->FileName);
    }
}

// --- TLogLine ---------------------------------------------------------------

TLogLine::TLogLine(ILogger &ALogger)
    : FLogger(ALogger)
{
    // A logger without a buffer to share returns null; the line then gathers in FOwn and goes
    // through WriteLine at the end.
    FBuf = ALogger.BeginLine(FStart);
    if (!FBuf)
        FBuf = &FOwn;
}

// The line is finished when the object goes out of scope. Two lines on one log therefore need
// scopes that do not overlap, as the inner block in SendCmd shows.
TLogLine::~TLogLine()
{
    if (FBuf == &FOwn)
        FLogger.WriteLine(QString::fromUtf8(FOwn));
    else
        FLogger.EndLine(FStart);
}

TLogLine &TLogLine::operator<<(const QString &AText)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    // Grows the buffer to the encoder's upper bound, lets it write in place and then cuts the
    // buffer back to what was really used.
    const qsizetype at = FBuf->size();
    FBuf->resize(at + encoder.requiredSpace(AText.size()));
    char *end = encoder.appendToBuffer(FBuf->data() + at, AText);
    FBuf->resize(end - FBuf->constData());
    return *this;
}

// --- TBaseApi ---------------------------------------------------------------

uint32_t TBaseApi::GetRemoteIP() const
{
    return FConnectionPtr->GetRemoteIP();
}

uint16_t TBaseApi::GetRemotePort() const
{
    return FConnectionPtr->GetRemotePort();
}

void TBaseApi::Close()
{
    FConnectionPtr->Close();
}

// --- TProtoConnection -------------------------------------------------------

TProtoConnection::TProtoConnection(const QHostAddress &ARemoteAddress, uint16_t ARemotePort)
    : FRemoteAddress(ARemoteAddress), FRemotePort(ARemotePort)
{
    // Allocated in full once. ProcessRecvBuffer keeps a pointer into this buffer while handlers
    // run, so it must not be resized in the meantime.
    FRecvBuffer.resize(FMaxRecvBufSize);
}

TProtoConnection::~TProtoConnection() = default;

void TProtoConnection::Close()
{
    // Set before DoClose, because dropping a socket can report the disconnect at once, and the
    // parse loop and handlers must already see the connection as closed.
    FClosed = true;
    DoClose();
}

// Gives 0 for a peer that has no IPv4 form.
uint32_t TProtoConnection::GetRemoteIP() const
{
    bool ok = false;
    const uint32_t ip = FRemoteAddress.toIPv4Address(&ok);
    return ok ? ip : 0;
}

IBaseApi TProtoConnection::GetApi()
{
    if (!FApi)
        return nullptr;
    // Holding the API keeps the connection alive, as it is part of it.
    if (auto self = weak_from_this().lock())
        return IBaseApi(self, FApi.get());
    // Without a shared owner there is nothing to hold: this pointer keeps nothing alive and must
    // not outlive the connection.
    return IBaseApi(std::shared_ptr<TBaseApi>(), FApi.get());
}

// An IBaseApi from GetApi counts the connection, not the API object, so the API may only be
// replaced while none of them is in use.
void TProtoConnection::SetApi(std::unique_ptr<TBaseApi> AApi)
{
    FApi = std::move(AApi);
}

void TProtoConnection::SetProtoDescriptor(std::shared_ptr<IProtoDescriptor> AValue)
{
    FDescriptor = std::move(AValue);
    // HelloCommand also fills in FHelloCmd. Without a descriptor no hello is demanded; setting a
    // descriptor again demands one anew if its protocol has a hello.
    FHelloRequired = FDescriptor && FDescriptor->HelloCommand(FHelloCmd);
}

// Returns true when the parse loop has to stop, which includes a connection the handler has
// already closed.
bool TProtoConnection::CountFrameBeforeHello()
{
    if (FClosed)
        return true;
    // With a limit of 3, two frames pass and the third one closes the connection.
    if (++FFramesBeforeHello < cMaxFramesBeforeHello)
        return false;
    if (FLogger) {
        TLogLine line(*FLogger);
        line << "ERROR: no hello among the first " << cMaxFramesBeforeHello
             << " received messages. Connection closed.";
    }
    Close();
    return true;
}

// Gives the name with the number in brackets, or the bare number when the descriptor knows no
// name.
QString TProtoConnection::RecvCommandName(uint32_t ACmdId) const
{
    const QString name = FDescriptor ? FDescriptor->GetRecvCommandName(ACmdId) : QString();
    return name.isEmpty() ? QString::number(ACmdId) : QStringLiteral("%1(%2)").arg(name).arg(ACmdId);
}

QString TProtoConnection::SendCommandName(uint32_t ACmdId) const
{
    const QString name = FDescriptor ? FDescriptor->GetSendCommandName(ACmdId) : QString();
    return name.isEmpty() ? QString::number(ACmdId) : QStringLiteral("%1(%2)").arg(name).arg(ACmdId);
}

void TProtoConnection::AppendCommandName(TLogLine &ALine, bool ARecv, uint32_t ACmdId) const
{
    const char *name = nullptr;
    // The descriptor may supply the name as plain characters, which spares building a QString for
    // each logged frame. If it declines, the QString look-up below is used.
    if (FDescriptor && FDescriptor->CommandLogName(ARecv, ACmdId, name)) {
        if (name && *name)
            ALine << name << '(' << ACmdId << ')';
        else
            ALine << ACmdId;
        return;
    }
    ALine << (ARecv ? RecvCommandName(ACmdId) : SendCommandName(ACmdId));
}

void TProtoConnection::Log(const QString &AText) const
{
    if (FLogger)
        FLogger->WriteLine(AText);
}

// Always leaves by an exception; SendCmd counts on that and goes on without testing anything after
// the call.
void TProtoConnection::SendFailed(const QString &AText)
{
    Log(QStringLiteral("SendMessageError: ") + AText);
    throw Exception(AText);
}

// Summed in 64 bits, so a huge payload cannot wrap round and slip under the limits. Command 1001
// with a payload of 300 bytes makes 2 + 2 + 300 = 304.
int64_t TProtoConnection::FrameSize(uint32_t ACmdId, const IMessage &AMsg)
{
    const uint32_t payload = AMsg ? AMsg->GetMessageSize() : 0;
    return int64_t(VarintSize(ACmdId)) + VarintSize(payload) + payload;
}

// Throws when the message is too long, the peer is too far behind or the message does not match
// its own size. Otherwise the result is that of Flush; on false the frame may still be in the
// buffer, to go out with a later one.
bool TProtoConnection::SendCmd(uint32_t ACmdId, const IMessage &AMsg)
{
    const uint32_t payload = AMsg ? AMsg->GetMessageSize() : 0;
    const int64_t n = FrameSize(ACmdId, AMsg);
    if (n > FMaxSendMessageSize)
        SendFailed(QStringLiteral("SendMessage(%1): Message is too long (%2)").arg(ACmdId).arg(n));
    // Bytes the transport still holds count as well: 700 here, 200 in the socket and a new frame
    // of 150 are measured as 1050.
    const int64_t unsent = FSendDataLen + TransportPending();
    if (unsent + n > FMaxSendBufSize)
        SendFailed(QStringLiteral("SendMessage(%1): Send buffer cannot exceed size limit %2. (cur buf size = %3, "
                                  "grow delta = %4, new requested size = %5) ")
                       .arg(ACmdId)
                       .arg(FMaxSendBufSize)
                       .arg(unsent)
                       .arg(n)
                       .arg(unsent + n));
    const int len = int(n);
    if (FSendBuffer.size() < FSendDataLen + len)
        FSendBuffer.resize(FSendDataLen + len);
    // Taken only after the resize, which may move the buffer.
    char *frame = FSendBuffer.data() + FSendDataLen;
    TProtoBuffer buf;
    InitProtoBuffer(buf, frame, len);
    WriteVarint(buf, ACmdId);
    WriteVarint(buf, payload);
    if (AMsg)
        AMsg->WriteToBuffer(buf);
    // The payload has to end exactly at the announced size; one byte more or less and the peer
    // would look for the next frame in the wrong place.
    if (buf.Error || buf.BufPtr != buf.BufEnd)
        SendFailed(QStringLiteral("SendMessage: protobuf serialize error (cmd=%1, e=%2, %3, %4)")
                       .arg(SendCommandName(ACmdId), buf.Error ? QStringLiteral("True") : QStringLiteral("False"),
                            Pointer(buf.BufPtr), Pointer(buf.BufEnd)));
    // Logged before Flush, which moves the buffer's bytes and would leave the frame pointer on
    // other data.
    if (FLogger) {
        {
            TLogLine line(*FLogger);
            line << "send message raw size = " << len << " data = ";
            line.Hex(frame, len);
        }
        TLogLine line(*FLogger);
        line << "send message cmd = ";
        AppendCommandName(line, false, ACmdId);
        line << " params = ";
        line.Json(AMsg.get());
    }
    // Counted only now, so a frame that failed above is simply overwritten by the next one.
    FSendDataLen += len;
    return Flush();
}

// Takes the bytes whole or not at all, and only stores them: frames are handled when
// ProcessRecvBuffer is called.
bool TProtoConnection::AppendRecvData(const char *AData, int ALength)
{
    if (ALength < 0 || ALength > RecvSpaceLeft())
        return false;
    std::memcpy(FRecvBuffer.data() + FRecvDataLen, AData, size_t(ALength));
    FRecvDataLen += ALength;
    return true;
}

void TProtoConnection::ProcessRecvBuffer()
{
    // A handler that spins the event loop may bring more bytes in; they are
    // appended behind the held ones and this pass reads them.
    if (FParsing)
        return;
    FParsing = true;
    // A handler may drop the last outside reference to this connection; this one keeps the object
    // alive until the loop and the clean-up below are done.
    const IProtoConnection self = weak_from_this().lock();
    const auto *base = reinterpret_cast<const uint8_t *>(FRecvBuffer.constData());
    int pos = 0;
    // Two bytes make the shortest frame, a one-byte command and size 0. The length is read again
    // each round because a handler may have brought in more.
    while (!FClosed && FRecvDataLen - pos >= 2) {
        const uint8_t *p = base + pos;
        const uint8_t *end = base + FRecvDataLen;
        uint32_t cmd = 0;
        uint32_t size = 0;
        THeaderRead r = ReadHeaderVarint(p, end, cmd);
        if (r == THeaderRead::Ok)
            r = ReadHeaderVarint(p, end, size);
        // pos still points to the frame's start, so the header is read afresh when more bytes have
        // come.
        if (r == THeaderRead::Incomplete)
            break;
        if (r == THeaderRead::Malformed) {
            Log(QStringLiteral("ERROR: received message header is malformed (a varint longer than 5 bytes). "
                               "Connection closed."));
            Close();
            break;
        }
        // Tested before waiting for the payload, so an oversized frame is refused on its header
        // alone. It also keeps the conversions to int below within range.
        if (size > uint32_t(FMaxRecvMessageSize)) {
            Log(QStringLiteral("ERROR: received message is too long (cmd = %1, Size = %2). Change MaxMessageSize if "
                               "you want to process such messages.")
                    .arg(RecvCommandName(cmd))
                    .arg(size));
            Close();
            break;
        }
        if (uint32_t(end - p) < size)
            break;
        // Both varints vary in length, so the header takes between 2 and 10 bytes.
        const int header = int(p - (base + pos));
        const int frameLen = header + int(size);
        if (FLogger) {
            TLogLine line(*FLogger);
            line << "receive message raw size = " << frameLen << " (" << size << ") data = ";
            if (cmd == cMaskedRecvCommand)
                line << cRawMask;
            else
                line.Hex(base + pos, frameLen);
        }
        // A command without a message class leaves msg null. Its payload is not decoded, but the
        // frame is still logged and dispatched.
        IMessage msg = FDescriptor ? FDescriptor->CreateRecvMessage(cmd) : nullptr;
        if (msg) {
            TProtoBuffer buf;
            InitProtoBuffer(buf, p, int(size));
            msg->ReadFromBuffer(buf);
            // The buffer covers this payload alone, so a bad message cannot read into the next
            // frame, and skipping it leaves the framing intact.
            if (buf.Error || buf.BufPtr != buf.BufEnd) {
                Log(QStringLiteral("ERROR: failed to parse incoming message (cmd = %1, psize = %2). Message skipped.")
                        .arg(RecvCommandName(cmd))
                        .arg(size));
                pos += frameLen;
                // A hello that does not decode leaves the demand for one standing and counts like
                // any other early frame.
                if (FHelloRequired && CountFrameBeforeHello())
                    break;
                continue;
            }
        }
        pos += frameLen;
        // A hello that decoded introduces the peer for good.
        const bool beforeHello = FHelloRequired && cmd != FHelloCmd;
        // Once cleared it stays cleared, as beforeHello needs it set. Frames that come before the
        // hello are still dispatched; they are only counted.
        FHelloRequired = beforeHello;
        if (FLogger) {
            TLogLine line(*FLogger);
            line << "receive message cmd = ";
            AppendCommandName(line, true, cmd);
            line << " params = ";
            line.Json(msg.get());
        }
        if (FDispatcher) {
            // The copy keeps the dispatcher alive should the handler replace it on this
            // connection.
            const std::shared_ptr<IDispatcher> dispatcher = FDispatcher;
            // Nothing may escape from here: FParsing would stay set and this connection would not
            // parse another byte, and the handled frames would remain in the buffer.
            try {
                dispatcher->HandleMessage(self, cmd, msg);
            } catch (const Exception &e) {
                Log(QStringLiteral("ERROR: Dispatch (cmd = %1) exception %2, %3")
                        .arg(RecvCommandName(cmd), e.ClassName(), e.Message()));
            } catch (const std::exception &e) {
                Log(QStringLiteral("ERROR: Dispatch (cmd = %1) exception %2, %3")
                        .arg(RecvCommandName(cmd), QStringLiteral("std::exception"), QString::fromLocal8Bit(e.what())));
            } catch (...) {
                Log(QStringLiteral("ERROR: Dispatch (cmd = %1) exception %2, %3")
                        .arg(RecvCommandName(cmd), QStringLiteral("unknown"), QString()));
            }
        }
        if (beforeHello && CountFrameBeforeHello())
            break;
    }
    // Moves the unfinished rest to the front in one go after the loop: of 500 bytes with frames of
    // 304 and 150 handled, the last 46 move. The areas may overlap, hence memmove.
    if (pos > 0) {
        std::memmove(FRecvBuffer.data(), FRecvBuffer.data() + pos, size_t(FRecvDataLen - pos));
        FRecvDataLen -= pos;
    }
    FParsing = false;
}

// The base has no transport, so frames stay in FSendBuffer until a derived class overrides this.
bool TProtoConnection::Flush()
{
    return false;
}

void TProtoConnection::DoClose()
{
}

// --- TBroadcastGroup --------------------------------------------------------

bool TBroadcastGroup::Add(const IProtoConnection &AConn)
{
    // Refusing duplicates makes sure that SendToAll reaches each member once.
    if (!AConn || Contains(AConn))
        return false;
    FConnections.append(AConn);
    return true;
}

bool TBroadcastGroup::Remove(const IProtoConnection &AConn)
{
    const int i = IndexOf(AConn);
    if (i < 0)
        return false;
    // The last member fills the gap, so nothing is shifted, but the order of the members changes.
    FConnections[i] = FConnections.last();
    FConnections.removeLast();
    return true;
}

int TBroadcastGroup::IndexOf(const IProtoConnection &AConn) const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (FConnections[i] == AConn)
            return i;
    return -1;
}

void TBroadcastGroup::Close()
{
    // Works on a copy because closing a member may make its owner remove it from the group; the
    // copy also keeps the members alive meanwhile.
    const QList<IProtoConnection> members = FConnections;
    for (qsizetype i = members.size() - 1; i >= 0; --i)
        members[i]->Close();
}

bool TBroadcastGroup::SendToAll(uint32_t ACmdId, const IMessage &AMsg)
{
    // A member that fails must not cost the others the message.
    const QList<IProtoConnection> members = FConnections;
    // One member whose SendCmd returns true is enough for a true result, so true does not mean
    // that everyone got the message.
    bool any = false;
    for (qsizetype i = members.size() - 1; i >= 0; --i) {
        try {
            if (members[i]->SendCmd(ACmdId, AMsg))
                any = true;
        } catch (const Exception &e) {
            GetLogFile()->WriteError(QStringLiteral("SendToAll(%1) to %2:%3: %4")
                                         .arg(ACmdId)
                                         .arg(members[i]->RemoteAddress().toString())
                                         .arg(members[i]->GetRemotePort())
                                         .arg(e.Message()));
        }
    }
    return any;
}

// --- TBaseListener ----------------------------------------------------------

TBaseListener::TBaseListener()
    : FLogPath(GetLogDir()), FGeneralLogName(QStringLiteral("log.txt"))
{
}

TBaseListener::~TBaseListener()
{
    if (FGeneralLog)
        FGeneralLog->Close();
}

QString TBaseListener::LogFileName(const QString &AName) const
{
    // An empty path gives the bare name, which the system resolves against the working directory.
    if (FLogPath.isEmpty() || FLogPath.endsWith(QLatin1Char('/')))
        return FLogPath + AName;
    return FLogPath + QLatin1Char('/') + AName;
}

// Opens or closes only the general log. Connections that already have a log keep it when logging
// is switched off; new ones get none.
void TBaseListener::SetLogEnabled(bool AValue)
{
    if (AValue == FLogEnabled)
        return;
    FLogEnabled = AValue;
    if (AValue) {
        try {
            FGeneralLog = TFileLogger::Create(LogFileName(FGeneralLogName));
        } catch (const Exception &e) {
            GetLogFile()->WriteError(QStringLiteral("%1: %2").arg(QLatin1String(ClassName()), e.Message()));
        }
    } else if (FGeneralLog) {
        FGeneralLog->Close();
        FGeneralLog.reset();
    }
}

void TBaseListener::DoNewConnection(const IProtoConnection &AConn)
{
    if (OnNewProtoConnection)
        OnNewProtoConnection(this, AConn);
}

void TBaseListener::OpenConnectionLog(const IProtoConnection &AConn)
{
    if (!FLogEnabled)
        return;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(ProtoLogNow());
    const uint32_t ip = AConn->GetRemoteIP();
    const QString name = now.toString(QStringLiteral("yyMMdd_hhmmss"))
                         + QStringLiteral("_%1_%2_%3_%4_%5.log")
                               .arg(ip >> 24)
                               .arg((ip >> 16) & 0xFF)
                               .arg((ip >> 8) & 0xFF)
                               .arg(ip & 0xFF)
                               .arg(AConn->GetRemotePort());
    // Without a log the connection is served all the same; only its logger stays unset.
    try {
        AConn->SetLogger(TFileLogger::Create(LogFileName(name)));
    } catch (const Exception &e) {
        GetLogFile()->WriteError(QStringLiteral("%1: %2").arg(QLatin1String(ClassName()), e.Message()));
        return;
    }
    AConn->Log(QStringLiteral("[%1]: New connection from %2:%3")
                   .arg(QLatin1String(ClassName()), QHostAddress(ip).toString())
                   .arg(AConn->GetRemotePort()));
}

// DoNewConnection comes last, so whoever is told of the connection finds dispatcher, descriptor
// and API in place. Later changes to the listener's own settings do not reach it.
void TBaseListener::SetupConnection(const IProtoConnection &AConn)
{
    AConn->SetDispatcher(FDispatcher);
    AConn->SetProtoDescriptor(FDescriptor);
    if (FApiClass)
        AConn->SetApi(FApiClass(*AConn));
    DoNewConnection(AConn);
}

// --- TTCPListener -----------------------------------------------------------

TTCPListener::TTCPListener()
    : FTCPServer(std::make_unique<QTcpServer>()), FAddress(QHostAddress::AnyIPv4)
{
    // Set here so that the name is in place before SetLogEnabled opens the general log.
    FGeneralLogName = QStringLiteral("LogTCP.txt");
    QObject::connect(FTCPServer.get(), &QTcpServer::newConnection, FTCPServer.get(), [this] { AcceptPending(); });
    // An accept that fails (no file handle left) pauses the server; the
    // peer stays in the backlog, so accepting resumes a little later instead
    // of at once, and goes on once handles are free again.
    FResumeTimer = std::make_unique<QTimer>();
    FResumeTimer->setSingleShot(true);
    FResumeTimer->setInterval(cAcceptRetryMs);
    QObject::connect(FResumeTimer.get(), &QTimer::timeout, FTCPServer.get(), [this] {
        // The listener may have been stopped while the timer was waiting.
        if (FTCPServer->isListening())
            FTCPServer->resumeAccepting();
    });
    QObject::connect(FTCPServer.get(), &QTcpServer::acceptError, FTCPServer.get(),
                     [this](QAbstractSocket::SocketError) { AcceptFailed(); });
}

void TTCPListener::AcceptFailed()
{
    // One line per run of failures, not one per retry.
    if (!FAcceptFailing)
        GetLogFile()->WriteError(QStringLiteral("%1: accept failed on port %2: %3; retrying")
                                     .arg(QLatin1String(ClassName()))
                                     .arg(Port())
                                     .arg(FTCPServer->errorString()));
    // Cleared by the next accepted connection or by Stop; after that a new failure is logged
    // again.
    FAcceptFailing = true;
    FResumeTimer->start();
}

TTCPListener::~TTCPListener()
{
    Stop();
    // A connection held elsewhere can outlive the listener, and its callback would then reach into
    // a destroyed object.
    for (const auto &conn : FConnections)
        conn->FOnSocketGone = nullptr;
}

void TTCPListener::Start()
{
    if (FTCPServer->isListening())
        return;
    // A failure is only logged, not thrown; Active tells whether the listener really listens.
    if (!FTCPServer->listen(FAddress, FPort))
        GetLogFile()->WriteError(QStringLiteral("%1: cannot listen on %2:%3: %4")
                                     .arg(QLatin1String(ClassName()), FAddress.toString())
                                     .arg(FPort)
                                     .arg(FTCPServer->errorString()));
}

void TTCPListener::Stop()
{
    // Like the server socket it stands for, stopping closes its clients.
    FResumeTimer->stop();
    FAcceptFailing = false;
    FTCPServer->close();
    // Closing may call SocketGone at once, which removes entries from FConnections, so the loop
    // runs over a copy.
    const auto conns = FConnections;
    for (const auto &conn : conns)
        conn->Close();
}

uint16_t TTCPListener::Port() const
{
    // While listening, the real port is reported, which matters when FPort is 0 and the system
    // picks one.
    return FTCPServer->isListening() ? FTCPServer->serverPort() : FPort;
}

bool TTCPListener::Active() const
{
    return FTCPServer->isListening();
}

void TTCPListener::SetActive(bool AValue)
{
    if (AValue)
        Start();
    else
        Stop();
}

void TTCPListener::AcceptPending()
{
    // One signal may stand for several waiting peers, so they are taken until none is left.
    while (QTcpSocket *socket = FTCPServer->nextPendingConnection()) {
        FAcceptFailing = false;
        auto conn = TTCPProtoConnection::Create(socket);
        conn->FOnSocketGone = [this](TTCPProtoConnection *AConn) { SocketGone(AConn); };
        // This list keeps the connection alive; without it the object would go at the end of the
        // loop body unless a handler kept it.
        FConnections.append(conn);
        // Opened before the set-up, so lines that handlers cause during it are already in the log.
        OpenConnectionLog(conn);
        SetupConnection(conn);
        conn->Log(QStringLiteral("connected %1:%2").arg(conn->RemoteAddress().toString()).arg(conn->GetRemotePort()));
    }
}

// May drop the last lasting reference; SocketDisconnected, which leads here, holds its own until
// it returns.
void TTCPListener::SocketGone(TTCPProtoConnection *AConn)
{
    for (qsizetype i = 0; i < FConnections.size(); ++i)
        if (FConnections[i].get() == AConn) {
            FConnections.removeAt(i);
            return;
        }
}

// --- TTCPProtoConnection ----------------------------------------------------

std::shared_ptr<TTCPProtoConnection> TTCPProtoConnection::Create(QTcpSocket *ASocket)
{
    // The connection owns the socket from now on, not the server.
    ASocket->setParent(nullptr);
    // An IPv4 peer that reaches a dual-stack socket shows up as a mapped IPv6 address; it is
    // stored in its plain IPv4 form.
    bool ok = false;
    QHostAddress address(ASocket->peerAddress().toIPv4Address(&ok));
    if (!ok)
        address = ASocket->peerAddress();
    auto conn = std::make_shared<TTCPProtoConnection>(ASocket, address, ASocket->peerPort());
    // The connection owns the socket, so a shared pointer in the socket's slots would close a
    // circle and neither would be freed.
    const std::weak_ptr<TTCPProtoConnection> weak = conn;
    QObject::connect(ASocket, &QTcpSocket::readyRead, ASocket, [weak] {
        if (auto c = weak.lock())
            c->SocketReadable();
    });
    QObject::connect(ASocket, &QTcpSocket::errorOccurred, ASocket, [weak](QAbstractSocket::SocketError AError) {
        if (auto c = weak.lock())
            c->SocketError(int(AError));
    });
    QObject::connect(ASocket, &QTcpSocket::disconnected, ASocket, [weak] {
        if (auto c = weak.lock())
            c->SocketDisconnected();
    });
    return conn;
}

TTCPProtoConnection::TTCPProtoConnection(QTcpSocket *ASocket, const QHostAddress &AAddress, uint16_t APort)
    : TProtoConnection(AAddress, APort), FSocket(ASocket)
{
}

TTCPProtoConnection::~TTCPProtoConnection()
{
    // The last reference may go inside one of the socket's own signals.
    FSocket->disconnect();
    // The signals are cut before this, so dropping the connection here runs none of the slots.
    FSocket->abort();
    FSocket->deleteLater();
}

bool TTCPProtoConnection::Flush()
{
    if (FSendDataLen == 0)
        return true;
    const qint64 taken = FSocket->write(FSendBuffer.constData(), FSendDataLen);
    if (taken < 0)
        return false;
    // The socket may take only a part: of 500 bytes with 200 taken, the other 300 move to the
    // front for the next call.
    std::memmove(FSendBuffer.data(), FSendBuffer.constData() + taken, size_t(FSendDataLen - taken));
    FSendDataLen -= int(taken);
    // The socket's own buffer has no bound: hand the system what it takes
    // now, so that what it refuses counts as unsent (TransportPending) and a
    // peer that stops reading meets the send limit instead of growing memory.
    FSocket->flush();
    return true;
}

int64_t TTCPProtoConnection::TransportPending() const
{
    return FSocket->bytesToWrite();
}

void TTCPProtoConnection::DoClose()
{
    // A second Close on a finished socket ends here.
    if (FSocket->state() == QAbstractSocket::UnconnectedState)
        return;
    // What the system takes now still goes out. A peer that has stopped
    // reading would hold a graceful close back for ever, and with it the
    // close's report to the owners: the rest is dropped instead.
    FSocket->flush();
    if (FSocket->bytesToWrite() > 0)
        FSocket->abort();
    else
        FSocket->disconnectFromHost();
}

void TTCPProtoConnection::SocketReadable()
{
    // Reads until the socket is empty, as bytes left behind raise no new readyRead until more
    // arrive. A handler may close the connection in between, so that is tested each round.
    while (!IsClosed() && FSocket->bytesAvailable() > 0) {
        if (RecvSpaceLeft() <= 0) {
            // Cannot happen while frames are limited; kept as a guard.
            Log(QStringLiteral("Receive buffer too small"));
            GetLogFile()->WriteError(QStringLiteral("TTCPProtoConnection: Receive buffer too small"));
            Close();
            return;
        }
        const qint64 n = FSocket->read(FRecvBuffer.data() + FRecvDataLen, RecvSpaceLeft());
        if (n <= 0)
            return;
        FRecvDataLen += int(n);
        // When called from within a handler this returns at once, and the running pass picks up
        // the new bytes.
        ProcessRecvBuffer();
    }
}

void TTCPProtoConnection::SocketError(int ACode)
{
    // A peer that hangs up is a normal end, so the dispatcher gets no HandleError for it, only the
    // HandleClose that follows the disconnect. For other errors the connection is not closed here.
    if (ACode == QAbstractSocket::RemoteHostClosedError) {
        Log(QStringLiteral("connection gracefully disconnected"));
        Close();
        return;
    }
    Log(QStringLiteral("Error: %1 %2").arg(ACode).arg(FSocket->errorString()));
    if (FDispatcher) {
        const std::shared_ptr<IDispatcher> dispatcher = FDispatcher;
        try {
            dispatcher->HandleError(shared_from_this(), ACode);
        } catch (const std::exception &e) {
            GetLogFile()->WriteError(QStringLiteral("TTCPProtoConnection: HandleError: ") + QString::fromLocal8Bit(e.what()));
        }
    }
}

void TTCPProtoConnection::SocketDisconnected()
{
    // Keep ourselves alive until the owners have dropped us.
    const IProtoConnection self = shared_from_this();
    Log(QStringLiteral("disconnected"));
    // The dispatcher hears of the end before the listener lets go of the connection. An exception
    // from it is caught so that the listener's step still runs.
    if (FDispatcher) {
        const std::shared_ptr<IDispatcher> dispatcher = FDispatcher;
        try {
            dispatcher->HandleClose(self);
        } catch (const std::exception &e) {
            GetLogFile()->WriteError(QStringLiteral("TTCPProtoConnection: HandleClose: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    if (FOnSocketGone) {
        auto gone = FOnSocketGone;
        // Cleared before the call, so the listener is told once at most even if the call leads
        // back here.
        FOnSocketGone = nullptr;
        gone(this);
    }
}

} // namespace tlx
