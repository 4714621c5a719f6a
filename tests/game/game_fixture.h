#pragma once
// Shared set-up of the game tests: a program folder of its own, the
// program mode chosen through "config.ini" as the program reads it, and
// in-process kit connections registered in the device server.

#include "foundation/settings_manager.h"
#include "foundation/utils.h"
#include "protocol/manager_proto_server.h"

#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace tlx::testing {

// Points the program folder at a fresh temporary folder.
class TProgramHome
{
public:
    TProgramHome() { SetExeDir(FDir.path() + QLatin1Char('/')); }
    QString Path() const { return FDir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir FDir;
};

// Writes "config.ini" for AMode and reloads the settings from it.
inline void SetProgramMode(TAppType AMode)
{
    QFile f(GetExeDir() + QStringLiteral("config.ini"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(QByteArray("[Config_Server]\r\nversion_type=") + AppTypeNames[AMode] + "\r\n");
        f.close();
    }
    FreeSettingManagers();
    GetAppSettingManager();
}

// A connection without a network that keeps every command it is given,
// with its payload; a close is reported to the device server at once.
class TRecordingConnection : public TProtoConnection
{
public:
    explicit TRecordingConnection(quint32 AAddress = 0x7F000001, uint16_t APort = 1)
        : TProtoConnection(QHostAddress(AAddress), APort)
    {
    }

    struct TSent
    {
        uint32_t Cmd;
        IMessage Msg;
    };
    QList<TSent> Sent;
    int Closes = 0;

    // The log names of the commands sent, in order ("StartGame", …).
    QStringList Names() const
    {
        QStringList names;
        for (const TSent &s : Sent)
            names << QString::fromLatin1(FindTaggerSendCommand(s.Cmd)->LogName);
        return names;
    }
    // The last message sent with ACmd, cast to its class; null when none.
    template <class M>
    std::shared_ptr<M> Last(uint32_t ACmd) const
    {
        for (qsizetype i = Sent.size() - 1; i >= 0; --i)
            if (Sent[i].Cmd == ACmd)
                return std::dynamic_pointer_cast<M>(Sent[i].Msg);
        return nullptr;
    }

protected:
    // Decodes the frames as the kit would and keeps them.
    bool Flush() override
    {
        TProtoBuffer buf;
        InitProtoBuffer(buf, FSendBuffer.data(), FSendDataLen);
        while (buf.BufPtr < buf.BufEnd && !buf.Error) {
            const uint32_t cmd = ReadVarint(buf);
            const uint32_t size = ReadVarint(buf);
            const TTaggerCommandInfo *info = FindTaggerSendCommand(cmd);
            IMessage msg = info && info->Factory ? info->Factory() : nullptr;
            TProtoBuffer payload;
            InitProtoBuffer(payload, buf.BufPtr, int(size));
            if (msg)
                msg->ReadFromBuffer(payload);
            buf.BufPtr += size;
            Sent.append({cmd, msg});
        }
        FSendDataLen = 0;
        return true;
    }
    void DoClose() override
    {
        ++Closes;
        if (auto d = GetDispatcher())
            d->HandleClose(shared_from_this());
    }
};

struct TKitLink
{
    std::shared_ptr<TRecordingConnection> Conn;
    IDeviceApi Api;
};

// Opens a recording connection to the program's device server and says
// hello on it as kit AId with serial number ASerial.
inline TKitLink ConnectKit(int AId, int ASerial, TDevType AType = TAGER, int AKitTick = 0,
                           quint32 AAddress = 0x7F000001)
{
    TManagerProtoServer *server = GetManagerProtoServer();
    TKitLink link;
    link.Conn = std::make_shared<TRecordingConnection>(AAddress, uint16_t(5000 + AId));
    link.Conn->SetApi(TTaggerApiWithDevice::ApiClass()(*link.Conn));
    link.Conn->SetDispatcher(std::shared_ptr<IDispatcher>(&server->Events(), [](IDispatcher *) {}));
    link.Api = std::dynamic_pointer_cast<TTaggerApiWithDevice>(link.Conn->GetApi());
    IHelloFromDevMessage hello = NewHelloFromDevMessage();
    hello->SetDevtype(AType);
    hello->SetDeviceId(AId);
    hello->SetSerialNumber(ASerial);
    hello->SetKitTick(AKitTick);
    hello->SetFirmwareVersion(2);
    hello->SetGlobalChanges(5);
    hello->SetMinorChanges(7);
    server->Events().HandleMessage(link.Conn, 1, hello);
    return link;
}

// A received command on the link, through the device server's dispatcher.
inline void Receive(const TKitLink &ALink, uint32_t ACmd, const IMessage &AMsg = nullptr)
{
    GetManagerProtoServer()->Events().HandleMessage(ALink.Conn, ACmd, AMsg);
}

} // namespace tlx::testing
