#pragma once
// Connections, framing and protocol logs: the transport-independent layer
// that carries messages between the program and its peers, and its TCP
// transport. A protocol plugs in a dispatcher (decoded messages in), a
// descriptor (command number -> empty message, names for the logs) and an
// API class (one send operation per command).
//
// Ownership: a connection is shared (IProtoConnection); whoever holds a
// reference keeps it alive, closing it does not free it. The dispatcher's
// HandleClose is where owners drop their references. The API object belongs
// to its connection; the IBaseApi handed out shares the connection's count.
// Everything runs on the GUI thread; nothing here is locked.

#include "protocol/proto_lib.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace tlx {

class TProtoConnection;
class TBaseApi;
class TBaseListener;
using IProtoConnection = std::shared_ptr<TProtoConnection>;
using IBaseApi = std::shared_ptr<TBaseApi>;

// Receives what a connection decodes. Calls arrive on the GUI thread from
// inside the connection's receive path; an exception thrown here is caught
// and logged by the connection.
class IDispatcher
{
public:
    virtual ~IDispatcher() = default;
    // AMsg is null for a command the descriptor does not know.
    virtual void HandleMessage(const IProtoConnection &AConn, uint32_t ACmdId, const IMessage &AMsg) = 0;
    virtual void HandleClose(const IProtoConnection &AConn) = 0;
    virtual void HandleError(const IProtoConnection &AConn, int ACode) = 0;
};

class IProtoDescriptor
{
public:
    virtual ~IProtoDescriptor() = default;
    // A new empty message of the class the command carries, or null.
    virtual IMessage CreateRecvMessage(uint32_t ACmdId) = 0;
    // Names for the logs; empty for an unknown number.
    virtual QString GetRecvCommandName(uint32_t ACmdId) = 0;
    virtual QString GetSendCommandName(uint32_t ACmdId) = 0;
    // The same names as static Latin-1 texts (null for an unknown number),
    // for descriptors whose names are such texts; false when the descriptor
    // only has the QString form.
    virtual bool CommandLogName(bool ARecv, uint32_t ACmdId, const char *&AName)
    {
        Q_UNUSED(ARecv);
        Q_UNUSED(ACmdId);
        AName = nullptr;
        return false;
    }
    // The command a peer introduces itself with, when the protocol has one:
    // a connection that has not sent one that decodes is closed after
    // TProtoConnection::cMaxFramesBeforeHello other frames.
    virtual bool HelloCommand(uint32_t &ACmdId)
    {
        Q_UNUSED(ACmdId);
        return false;
    }
};

class ILogger
{
public:
    virtual ~ILogger() = default;
    virtual void WriteLine(const QString &AText) = 0;
    virtual void Close() = 0;
    // Lines built in place (TLogLine): BeginLine hands out the buffer to
    // append the line's UTF-8 text to, AStart telling where the line began;
    // EndLine(AStart) ends it. A logger without a buffer of its own returns
    // null and is given the line through WriteLine.
    virtual QByteArray *BeginLine(qsizetype &AStart)
    {
        AStart = 0;
        return nullptr;
    }
    virtual void EndLine(qsizetype AStart) { Q_UNUSED(AStart); }
};

// One log line built in place, without temporary strings: in the file
// logger's buffer of the current pass, or for any other logger in a buffer
// of its own that goes to WriteLine. The line ends when the object goes.
class TLogLine
{
public:
    explicit TLogLine(ILogger &ALogger);
    ~TLogLine();
    TLogLine(const TLogLine &) = delete;
    TLogLine &operator=(const TLogLine &) = delete;

    // ASCII text.
    TLogLine &operator<<(const char *AText)
    {
        FBuf->append(AText);
        return *this;
    }
    TLogLine &operator<<(char ACh)
    {
        FBuf->append(ACh);
        return *this;
    }
    TLogLine &operator<<(const QString &AText);
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>)
    TLogLine &operator<<(T AValue)
    {
        AppendDecimal(*FBuf, qint64(AValue));
        return *this;
    }
    TLogLine &Hex(const void *AData, qsizetype ALength)
    {
        AppendHex(*FBuf, AData, ALength);
        return *this;
    }
    // The message's full JSON object, "null" for none.
    TLogLine &Json(const TMessage *AMsg)
    {
        AppendJsonMessage(*FBuf, AMsg, true);
        return *this;
    }
    QByteArray &Buffer() { return *FBuf; }

private:
    ILogger &FLogger;
    QByteArray *FBuf = nullptr;
    qsizetype FStart;
    QByteArray FOwn;
};

// The wall clock of the protocol logs (their time stamps and the names of
// the connection logs), in milliseconds since the epoch. Tests set a clock
// of their own; an empty one restores the system's.
using TProtoLogClock = std::function<qint64()>;
void SetProtoLogClock(TProtoLogClock AClock);
qint64 ProtoLogNow();

// A protocol log: UTF-8, a byte-order mark when the file is new, lines
// appended as "hh:mm:ss.zzz text" with CR LF. A line that would take the file
// beyond its size limit is replaced by one last line saying so; nothing is
// written after it.
//
// Lines are gathered while the event loop works and go to the file in one
// write() when the pass ends (at once on a thread without an event loop);
// only whole lines reach the file, and nothing waits beyond the pass or
// Close(). A write that fails (a full disk) costs one program-log error and
// ends this log; the connection it belongs to carries on.
// Made and used on one thread (the GUI thread).
class TFileLogger final : public ILogger
{
public:
    static constexpr qint64 cMaxFileSize = 64 * 1024 * 1024;

    // Creates the folder when missing and opens (or creates) the file.
    // Throws Exception with the system's text when the file cannot be opened.
    static std::shared_ptr<TFileLogger> Create(const QString &AFileName, qint64 AMaxSize = cMaxFileSize);
    ~TFileLogger() override;

    void WriteLine(const QString &AText) override;
    void Close() override;
    QByteArray *BeginLine(qsizetype &AStart) override;
    void EndLine(qsizetype AStart) override;
    // Writes the lines gathered so far.
    void Flush();

    // Writes what every log gathered in this pass (the event loop does).
    static void FlushAll();

private:
    TFileLogger() = default;
    void Queue();
    struct TData;
    std::unique_ptr<TData> FData;
};

// The per-connection API: one send operation per command in subclasses.
// It lives inside its connection and holds it uncounted.
class TBaseApi
{
public:
    explicit TBaseApi(TProtoConnection &ACon) : FConnectionPtr(&ACon) {}
    virtual ~TBaseApi() = default;
    TBaseApi(const TBaseApi &) = delete;
    TBaseApi &operator=(const TBaseApi &) = delete;

    uint32_t GetRemoteIP() const;
    uint16_t GetRemotePort() const;
    void Close();
    TProtoConnection &Connection() const { return *FConnectionPtr; }

protected:
    TProtoConnection *FConnectionPtr;
};

// Makes the API object of a new connection (the listener's ApiClass).
using TApiClass = std::function<std::unique_ptr<TBaseApi>(TProtoConnection &)>;

class TProtoConnection : public std::enable_shared_from_this<TProtoConnection>
{
public:
    // Connections are always made with std::make_shared: the receive path
    // holds a reference to itself while it dispatches.
    TProtoConnection(const QHostAddress &ARemoteAddress, uint16_t ARemotePort);
    virtual ~TProtoConnection();
    TProtoConnection(const TProtoConnection &) = delete;
    TProtoConnection &operator=(const TProtoConnection &) = delete;

    void Close();
    bool IsClosed() const { return FClosed; }
    // The peer's IPv4 address, first octet in the top byte.
    uint32_t GetRemoteIP() const;
    uint16_t GetRemotePort() const { return FRemotePort; }
    QHostAddress RemoteAddress() const { return FRemoteAddress; }

    std::shared_ptr<IDispatcher> GetDispatcher() const { return FDispatcher; }
    void SetDispatcher(std::shared_ptr<IDispatcher> AValue) { FDispatcher = std::move(AValue); }
    std::shared_ptr<IProtoDescriptor> GetProtoDescriptor() const { return FDescriptor; }
    void SetProtoDescriptor(std::shared_ptr<IProtoDescriptor> AValue);
    std::shared_ptr<ILogger> GetLogger() const { return FLogger; }
    void SetLogger(std::shared_ptr<ILogger> AValue) { FLogger = std::move(AValue); }

    // The API object, sharing this connection's reference count (casts to
    // the protocol's own API class with std::dynamic_pointer_cast), or null.
    IBaseApi GetApi();
    // Attaches an API object; one attached before is freed.
    void SetApi(std::unique_ptr<TBaseApi> AApi);

    // Frames one message (null: a command without payload) into the send
    // buffer and flushes. Throws Exception, after its "SendMessageError: "
    // log line, when the frame is too long or the unsent data would exceed
    // its limit; the send buffer is then unchanged. Returns Flush's result.
    bool SendCmd(uint32_t ACmdId, const IMessage &AMsg = nullptr);

    // Bytes of the frame SendCmd would make: both header varints and the
    // payload.
    static int64_t FrameSize(uint32_t ACmdId, const IMessage &AMsg = nullptr);

    // Frames a peer may send before its hello (those that are no hello or
    // do not decode): the connection closes once the last of them has been
    // handled. Every frame costs log lines, and a peer that has not
    // introduced itself is served by no one.
    static constexpr int cMaxFramesBeforeHello = 32;

    int MaxRecvMessageSize() const { return FMaxRecvMessageSize; }
    void SetMaxRecvMessageSize(int AValue) { FMaxRecvMessageSize = AValue; }
    int MaxSendMessageSize() const { return FMaxSendMessageSize; }
    void SetMaxSendMessageSize(int AValue) { FMaxSendMessageSize = AValue; }
    int MaxRecvBufSize() const { return FMaxRecvBufSize; }
    int MaxSendBufSize() const { return FMaxSendBufSize; }
    void SetMaxSendBufSize(int AValue) { FMaxSendBufSize = AValue; }

    // Transport side: room behind the held bytes, appending received bytes
    // (false when they do not fit) and the parse step over what is held.
    int RecvSpaceLeft() const { return FMaxRecvBufSize - FRecvDataLen; }
    bool AppendRecvData(const char *AData, int ALength);
    void ProcessRecvBuffer();

    // "name(number)", or the bare number when the descriptor has no name.
    QString RecvCommandName(uint32_t ACmdId) const;
    QString SendCommandName(uint32_t ACmdId) const;
    void AppendCommandName(TLogLine &ALine, bool ARecv, uint32_t ACmdId) const;
    void Log(const QString &AText) const;

protected:
    // Hands the send buffer to the transport.
    virtual bool Flush();
    // The transport's close hook.
    virtual void DoClose();
    // Bytes the transport took but the system has not: unsent data too,
    // under the same limit as the send buffer.
    virtual int64_t TransportPending() const { return 0; }

    std::unique_ptr<TBaseApi> FApi;
    QHostAddress FRemoteAddress;
    uint16_t FRemotePort = 0;
    QByteArray FRecvBuffer;
    int FRecvDataLen = 0;
    int FMaxRecvMessageSize = 512;
    int FMaxSendMessageSize = 512;
    int FMaxRecvBufSize = 4096;
    int FMaxSendBufSize = 4096;
    // A transport may keep a header slot at its start (FSendDataLen then
    // starts at the slot's size).
    QByteArray FSendBuffer;
    int FSendDataLen = 0;
    std::shared_ptr<IProtoDescriptor> FDescriptor;
    std::shared_ptr<IDispatcher> FDispatcher;
    std::shared_ptr<ILogger> FLogger;

private:
    void SendFailed(const QString &AText);
    // Counts a frame that is no hello; true when it closed the connection.
    bool CountFrameBeforeHello();
    bool FClosed = false;
    bool FParsing = false;
    bool FHelloRequired = false;
    uint32_t FHelloCmd = 0;
    int FFramesBeforeHello = 0;
};

// A set of connections. Sending to the group tries every member: one
// member's failure is logged and the others still get the message.
class TBroadcastGroup
{
public:
    virtual ~TBroadcastGroup() = default;

    int Count() const { return int(FConnections.size()); }
    IProtoConnection Item(int AIndex) const { return FConnections.value(AIndex); }
    bool Add(const IProtoConnection &AConn);
    // The last member takes the removed one's place.
    bool Remove(const IProtoConnection &AConn);
    bool Contains(const IProtoConnection &AConn) const { return IndexOf(AConn) >= 0; }
    int IndexOf(const IProtoConnection &AConn) const;
    void Clear() { FConnections.clear(); }
    void Close();
    // From the last member to the first; true when any member succeeded.
    virtual bool SendToAll(uint32_t ACmdId, const IMessage &AMsg = nullptr);

protected:
    QList<IProtoConnection> FConnections;
};

// Base of the listeners: the logs and the set-up of a new connection.
class TBaseListener
{
public:
    using TNewConnectionEvent = std::function<void(TBaseListener *ASender, const IProtoConnection &AConn)>;

    TBaseListener();
    virtual ~TBaseListener();
    TBaseListener(const TBaseListener &) = delete;
    TBaseListener &operator=(const TBaseListener &) = delete;

    virtual const char *ClassName() const { return "TBaseListener"; }
    virtual void Start() {}
    virtual void Stop() {}

    TNewConnectionEvent OnNewProtoConnection;
    std::shared_ptr<IDispatcher> Dispatcher() const { return FDispatcher; }
    void SetDispatcher(std::shared_ptr<IDispatcher> AValue) { FDispatcher = std::move(AValue); }
    std::shared_ptr<IProtoDescriptor> Descriptor() const { return FDescriptor; }
    void SetDescriptor(std::shared_ptr<IProtoDescriptor> AValue) { FDescriptor = std::move(AValue); }
    QString LogPath() const { return FLogPath; }
    void SetLogPath(const QString &AValue) { FLogPath = AValue; }
    QString GeneralLogName() const { return FGeneralLogName; }
    void SetGeneralLogName(const QString &AValue) { FGeneralLogName = AValue; }
    bool LogEnabled() const { return FLogEnabled; }
    // Switching on opens the general log; switching off closes it. A log
    // that cannot be created costs a program-log error, nothing more.
    void SetLogEnabled(bool AValue);
    TApiClass ApiClass() const { return FApiClass; }
    void SetApiClass(TApiClass AValue) { FApiClass = std::move(AValue); }
    std::shared_ptr<ILogger> GeneralLog() const { return FGeneralLog; }

protected:
    virtual void DoNewConnection(const IProtoConnection &AConn);
    // The set-up steps every transport runs for a new peer, in this order.
    void OpenConnectionLog(const IProtoConnection &AConn);
    void SetupConnection(const IProtoConnection &AConn);
    QString LogFileName(const QString &AName) const;

    std::shared_ptr<IDispatcher> FDispatcher;
    std::shared_ptr<IProtoDescriptor> FDescriptor;
    QString FLogPath;
    QString FGeneralLogName;
    bool FLogEnabled = false;
    TApiClass FApiClass;
    std::shared_ptr<ILogger> FGeneralLog;
};

class TTCPProtoConnection;

// The TCP transport: a server socket; every accepted peer becomes a
// TTCPProtoConnection whose socket keeps it alive until it disconnects.
class TTCPListener : public TBaseListener
{
public:
    TTCPListener();
    ~TTCPListener() override;

    const char *ClassName() const override { return "TTCPListener"; }
    void Start() override;
    void Stop() override;

    // The port given, or the one bound while active (0 picks a free one).
    uint16_t Port() const;
    void SetPort(uint16_t AValue) { FPort = AValue; }
    // The address to listen on; any IPv4 address unless set.
    QHostAddress Address() const { return FAddress; }
    void SetAddress(const QHostAddress &AValue) { FAddress = AValue; }
    bool Active() const;
    void SetActive(bool AValue);

    // Wait before accepting again after a failed accept.
    static constexpr int cAcceptRetryMs = 100;

private:
    void AcceptPending();
    void AcceptFailed();
    void SocketGone(TTCPProtoConnection *AConn);

    std::unique_ptr<QTcpServer> FTCPServer;
    std::unique_ptr<QTimer> FResumeTimer;
    bool FAcceptFailing = false;
    uint16_t FPort = 0;
    QHostAddress FAddress;
    QList<std::shared_ptr<TTCPProtoConnection>> FConnections;
};

class TTCPProtoConnection final : public TProtoConnection
{
public:
    // Takes the socket over; wires its signals to the connection.
    static std::shared_ptr<TTCPProtoConnection> Create(QTcpSocket *ASocket);
    TTCPProtoConnection(QTcpSocket *ASocket, const QHostAddress &AAddress, uint16_t APort);
    ~TTCPProtoConnection() override;

    QTcpSocket *Socket() const { return FSocket; }

protected:
    bool Flush() override;
    void DoClose() override;
    int64_t TransportPending() const override;

private:
    friend class TTCPListener;
    void SocketReadable();
    void SocketError(int ACode);
    void SocketDisconnected();

    QTcpSocket *FSocket;
    std::function<void(TTCPProtoConnection *)> FOnSocketGone;
};

} // namespace tlx
