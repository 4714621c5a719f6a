#pragma once
// The office suite reached by late-bound calls by name. IOfficeBridge is
// what the office-suite wrappers speak to: the real client runs our bridge
// process (open_office_bridge.py on Debian's python3-uno) and talks JSON
// lines with it; tests use a recording fake. Suite objects are TOOValue
// objects holding a handle; the last copy of a handle lets the bridge free
// it. A suite error, a timeout or an ended bridge raises tlx::Exception with
// the suite's text. GUI thread only; a bridge and its values are not shared
// between threads.

#include "foundation/exception.h"
#include "game/office_calc.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <variant>

class QJsonValue;

namespace tlx {

class IOfficeBridge;

// One handle of a suite object (or struct) inside a bridge; freeing the last
// reference asks the bridge to let the object go.
class TOOHandle
{
public:
    TOOHandle(std::weak_ptr<IOfficeBridge> ABridge, qint64 AId, int AGeneration)
        : FBridge(std::move(ABridge)), FId(AId), FGeneration(AGeneration)
    {
    }
    ~TOOHandle();
    TOOHandle(const TOOHandle &) = delete;
    TOOHandle &operator=(const TOOHandle &) = delete;

    qint64 Id() const { return FId; }
    int Generation() const { return FGeneration; }

private:
    std::weak_ptr<IOfficeBridge> FBridge;
    qint64 FId;
    int FGeneration;
};

// A value crossing the bridge: nothing, a Boolean, an integer, a double, a
// text, a suite object or an array of values. Copies share an object.
class TOOValue
{
public:
    using TArray = QList<TOOValue>;

    TOOValue() = default;
    TOOValue(bool AValue) : FData(AValue) {}
    TOOValue(int AValue) : FData(qint64(AValue)) {}
    TOOValue(qint64 AValue) : FData(AValue) {}
    TOOValue(double AValue) : FData(AValue) {}
    TOOValue(const QString &AValue) : FData(AValue) {}
    TOOValue(const char *AValue) : FData(QString::fromUtf8(AValue)) {}
    TOOValue(const TArray &AValue) : FData(AValue) {}
    static TOOValue Object(std::shared_ptr<TOOHandle> AHandle);

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(FData); }
    bool IsObject() const { return std::holds_alternative<std::shared_ptr<TOOHandle>>(FData); }
    bool IsArray() const { return std::holds_alternative<TArray>(FData); }
    bool IsBool() const { return std::holds_alternative<bool>(FData); }
    bool IsInt() const { return std::holds_alternative<qint64>(FData); }
    bool IsDouble() const { return std::holds_alternative<double>(FData); }
    bool IsString() const { return std::holds_alternative<QString>(FData); }

    // Conversions as an automation variant would do them (nothing is 0,
    // False or ""); a value of another kind raises.
    bool ToBool() const;
    qint64 ToInt() const;
    double ToDouble() const;
    QString ToString() const;
    const TArray &ToArray() const;
    const std::shared_ptr<TOOHandle> &Handle() const;
    qint64 HandleId() const { return IsObject() ? Handle()->Id() : 0; }

    // Short text for transcripts and messages: "#3", "\"text\"", "[1, 2]".
    QString Describe() const;

private:
    std::variant<std::monostate, bool, qint64, double, QString, TArray, std::shared_ptr<TOOHandle>> FData;
};

// Late-bound access to the suite. Names are matched without regard to case.
class IOfficeBridge : public std::enable_shared_from_this<IOfficeBridge>
{
public:
    virtual ~IOfficeBridge() = default;
    // The automation class by name; only "com.sun.star.ServiceManager" is
    // known: it connects to the suite (starting it when none answers).
    virtual TOOValue CreateObject(const QString &AClassName) = 0;
    virtual TOOValue Invoke(const TOOValue &AObject, const QString &AName, const TOOValue::TArray &AArgs = {}) = 0;
    virtual TOOValue Get(const TOOValue &AObject, const QString &AName) = 0;
    virtual void Set(const TOOValue &AObject, const QString &AName, const TOOValue &AValue) = 0;
    // A new struct of the suite's type, made through the service manager.
    virtual TOOValue NewStruct(const TOOValue &AServiceManager, const QString &ATypeName) = 0;
    // A value of the suite's named type ("[]com.sun.star.beans.PropertyValue").
    virtual TOOValue TypedValue(const QString &ATypeName, const TOOValue &AValue) = 0;
    virtual bool SameObject(const TOOValue &A, const TOOValue &B) = 0;
    // Called by the last reference to a handle; never raises.
    virtual void Release(qint64 AId, int AGeneration) = 0;
};
using IOfficeBridgePtr = std::shared_ptr<IOfficeBridge>;

// How the real client reaches the suite.
struct TOfficeBridgeSettings
{
    QString Python = QStringLiteral("/usr/bin/python3");
    // The suite's Python module that the bridge imports (python3-uno).
    QString UnoModule = QStringLiteral("/usr/lib/python3/dist-packages/uno.py");
    // Empty: "open_office_bridge.py" beside the executable.
    QString Script;
    // Empty: "tulex_<uid>".
    QString PipeName;
    QString Soffice = QStringLiteral("soffice");
    // Further arguments for a suite that the bridge starts (a profile of
    // its own, --headless).
    QStringList SofficeArgs;
    int ConnectTimeoutMs = 30000;
    int CallTimeoutMs = 10000;
};

// The per-user pipe name "tulex_<uid>".
QString DefaultOfficePipeName();
// The bridge script beside the executable.
QString DefaultOfficeBridgeScript();

// A real client; its bridge process is started on the first call and again
// after a timeout killed it (handles of the ended process then raise).
IOfficeBridgePtr NewOfficeBridgeClient(const TOfficeBridgeSettings &ASettings = {});

// The bridge each new wrapper document uses: a real client with the
// settings given here, unless a test installs another maker.
using TOfficeBridgeFactory = std::function<IOfficeBridgePtr()>;
void SetOfficeBridgeFactory(TOfficeBridgeFactory AFactory);
void SetOfficeBridgeSettings(const TOfficeBridgeSettings &ASettings);
const TOfficeBridgeSettings &OfficeBridgeSettings();
IOfficeBridgePtr NewOfficeBridge();

// Whether an export can show its document now, from what is on the machine
// (checked every time, quickly, without starting anything): soffice with
// Calc, built with a window system (Debian's -nogui builds have no
// "libvclplug_*" plug-in and abort on a visible document), the Python
// binding and the bridge script, and a display (DISPLAY or
// WAYLAND_DISPLAY) for its window.
TOfficeSuiteState OfficeSuiteState(const TOfficeBridgeSettings &ASettings);

} // namespace tlx
