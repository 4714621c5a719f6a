/*
 * Runs a Python bridge process and exchanges one JSON line per request and per answer with it, so
 * that the rest of the program can call the office suite by name. A call converts its arguments
 * first, starts the process if none is running, sends the releases that have piled up, then the
 * request, and waits for the answer with the matching id. Suite objects come back as numbered
 * handles stamped with the generation of the process that issued them, and a handle of an earlier
 * process is refused. The end of the file picks the bridge for new documents and checks what is
 * installed on the machine.
 */
#include "reports/office_bridge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace tlx {

// The weak pointer lets a handle outlive its bridge: when the bridge is gone there is nothing left
// to release. The real client only queues the id here, so destroying a value never waits for the
// process.
TOOHandle::~TOOHandle()
{
    if (IOfficeBridgePtr bridge = FBridge.lock())
        bridge->Release(FId, FGeneration);
}

// AHandle must not be null: IsObject looks only at the kind of the value, while Describe and
// ToJson follow the pointer.
TOOValue TOOValue::Object(std::shared_ptr<TOOHandle> AHandle)
{
    TOOValue v;
    v.FData = std::move(AHandle);
    return v;
}

// Texts, arrays and objects raise, so even the text "True" is not taken as a Boolean.
bool TOOValue::ToBool() const
{
    if (IsBool())
        return std::get<bool>(FData);
    if (IsInt())
        return std::get<qint64>(FData) != 0;
    if (IsDouble())
        return std::get<double>(FData) != 0;
    if (IsEmpty())
        return false;
    throw Exception(QStringLiteral("Could not convert variant %1 into type Boolean").arg(Describe()));
}

qint64 TOOValue::ToInt() const
{
    if (IsInt())
        return std::get<qint64>(FData);
    // True is -1 in automation variants, not 1; a caller that tests for 1 would miss it.
    if (IsBool())
        return std::get<bool>(FData) ? -1 : 0;
    // Rounds to the nearest integer instead of cutting off: 2.6 gives 3.
    if (IsDouble())
        return qRound64(std::get<double>(FData));
    if (IsEmpty())
        return 0;
    throw Exception(QStringLiteral("Could not convert variant %1 into type Integer").arg(Describe()));
}

double TOOValue::ToDouble() const
{
    if (IsDouble())
        return std::get<double>(FData);
    if (IsInt())
        return double(std::get<qint64>(FData));
    if (IsEmpty())
        return 0;
    throw Exception(QStringLiteral("Could not convert variant %1 into type Double").arg(Describe()));
}

QString TOOValue::ToString() const
{
    if (IsString())
        return std::get<QString>(FData);
    if (IsEmpty())
        return QString();
    if (IsInt())
        return QString::number(std::get<qint64>(FData));
    // Gives six significant digits, so 1234567.0 becomes "1.23457e+06"; Describe is the one that
    // keeps full precision.
    if (IsDouble())
        return QString::number(std::get<double>(FData));
    if (IsBool())
        return std::get<bool>(FData) ? QStringLiteral("True") : QStringLiteral("False");
    throw Exception(QStringLiteral("Could not convert variant %1 into type String").arg(Describe()));
}

const TOOValue::TArray &TOOValue::ToArray() const
{
    if (!IsArray())
        throw Exception(QStringLiteral("Variant %1 is not an array").arg(Describe()));
    return std::get<TArray>(FData);
}

const std::shared_ptr<TOOHandle> &TOOValue::Handle() const
{
    if (!IsObject())
        throw Exception(QStringLiteral("Variant %1 is not an object").arg(Describe()));
    return std::get<std::shared_ptr<TOOHandle>>(FData);
}

QString TOOValue::Describe() const
{
    if (IsEmpty())
        return QStringLiteral("Empty");
    if (IsObject())
        return QStringLiteral("#%1").arg(Handle()->Id());
    if (IsString())
        return QLatin1Char('"') + std::get<QString>(FData) + QLatin1Char('"');
    if (IsBool())
        return std::get<bool>(FData) ? QStringLiteral("true") : QStringLiteral("false");
    if (IsInt())
        return QString::number(std::get<qint64>(FData));
    // 17 significant digits are enough to tell any two doubles apart; 0.1 shows as
    // 0.10000000000000001.
    if (IsDouble())
        return QString::number(std::get<double>(FData), 'g', 17);
    // Every other kind has returned by now, so the value is an array; nested arrays are described
    // by recursion.
    QStringList items;
    for (const TOOValue &v : std::get<TArray>(FData))
        items << v.Describe();
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The user id keeps the pipes of two users on one machine apart: user 1000 gets "tulex_1000".
QString DefaultOfficePipeName() { return QStringLiteral("tulex_%1").arg(getuid()); }

QString DefaultOfficeBridgeScript()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/open_office_bridge.py");
}

namespace {

// The real client: one bridge process, one request line at a time.
class TOfficeBridgeClient final : public IOfficeBridge
{
public:
    // Only fills in the defaults; the process starts with the first call that needs it.
    explicit TOfficeBridgeClient(const TOfficeBridgeSettings &ASettings) : FSettings(ASettings)
    {
        if (FSettings.Script.isEmpty())
            FSettings.Script = DefaultOfficeBridgeScript();
        if (FSettings.PipeName.isEmpty())
            FSettings.PipeName = DefaultOfficePipeName();
    }
    ~TOfficeBridgeClient() override { Stop(); }

    TOOValue CreateObject(const QString &AClassName) override
    {
        QJsonObject req{{"op", "create"}, {"name", AClassName}};
        // The bridge waits for the suite a little shorter than we wait for
        // the bridge, so that its own message comes back.
        req["timeout"] = qMax(0.5, FSettings.ConnectTimeoutMs / 1000.0 - 1.0);
        return Call(req, FSettings.ConnectTimeoutMs, AClassName);
    }

    // The object and the arguments are converted before Call can start a process. A handle without
    // a running process therefore raises here and its number never reaches a new process.
    TOOValue Invoke(const TOOValue &AObject, const QString &AName, const TOOValue::TArray &AArgs) override
    {
        QJsonArray args;
        for (const TOOValue &a : AArgs)
            args << ToJson(a);
        return Call(QJsonObject{{"op", "invoke"}, {"obj", ToJson(AObject)}, {"name", AName}, {"args", args}},
                    FSettings.CallTimeoutMs, AName);
    }

    TOOValue Get(const TOOValue &AObject, const QString &AName) override
    {
        return Call(QJsonObject{{"op", "get"}, {"obj", ToJson(AObject)}, {"name", AName}}, FSettings.CallTimeoutMs,
                    AName);
    }

    void Set(const TOOValue &AObject, const QString &AName, const TOOValue &AValue) override
    {
        Call(QJsonObject{{"op", "set"}, {"obj", ToJson(AObject)}, {"name", AName}, {"value", ToJson(AValue)}},
             FSettings.CallTimeoutMs, AName);
    }

    TOOValue NewStruct(const TOOValue &AServiceManager, const QString &ATypeName) override
    {
        ToJson(AServiceManager); // a stale service manager fails as it would in the suite
        return Call(QJsonObject{{"op", "struct"}, {"name", ATypeName}}, FSettings.CallTimeoutMs, ATypeName);
    }

    TOOValue TypedValue(const QString &ATypeName, const TOOValue &AValue) override
    {
        return Call(QJsonObject{{"op", "value"}, {"type", ATypeName}, {"value", ToJson(AValue)}},
                    FSettings.CallTimeoutMs, ATypeName);
    }

    bool SameObject(const TOOValue &A, const TOOValue &B) override
    {
        return Call(QJsonObject{{"op", "same"}, {"a", ToJson(A)}, {"b", ToJson(B)}}, FSettings.CallTimeoutMs,
                    QStringLiteral("same"))
            .ToBool();
    }

    // Ids mean something only inside the process that issued them, so a release of an older
    // generation is dropped. The others wait for the next Call, which keeps this free of input and
    // output and fit for a destructor.
    void Release(qint64 AId, int AGeneration) override
    {
        if (AGeneration == FGeneration && FProcess)
            FPendingReleases << AId;
    }

private:
    void Start()
    {
        FProcess = std::make_unique<QProcess>();
        // Its error output is kept for the message of a bridge that ends
        // (a Python that cannot import the suite's module says so there).
        FProcess->setProcessChannelMode(QProcess::SeparateChannels);
        QStringList args{FSettings.Script, FSettings.PipeName, FSettings.Soffice};
        args += FSettings.SofficeArgs;
        FProcess->start(FSettings.Python, args);
        // Raised for every start, even one that fails, so that all handles given out earlier
        // become stale.
        ++FGeneration;
        // These ids belong to the ended process; sent to the new one they would free unrelated
        // objects.
        FPendingReleases.clear();
        FBuffer.clear();
        if (!FProcess->waitForStarted(FSettings.CallTimeoutMs)) {
            const QString error = FProcess->errorString();
            // A null FProcess makes the next call try a fresh start.
            FProcess.reset();
            throw Exception(QStringLiteral("OpenOffice bridge could not start: ") + error);
        }
    }

    void Stop()
    {
        if (!FProcess)
            return;
        // The end of its input tells the bridge to finish by itself; it gets a second for that
        // before it is killed.
        FProcess->closeWriteChannel();
        if (!FProcess->waitForFinished(1000)) {
            FProcess->kill();
            FProcess->waitForFinished(1000);
        }
        FProcess.reset();
    }

    // The process has ended: the last line of its error output says why.
    Exception Ended()
    {
        // Must be read before the process object is dropped. Trimming comes first because the
        // output usually ends with a line break, and the last section would then be empty.
        const QString why = QString::fromUtf8(FProcess->readAllStandardError()).trimmed().section(u'\n', -1).trimmed();
        FProcess.reset();
        return Exception(why.isEmpty() ? QStringLiteral("OpenOffice bridge ended")
                                       : QStringLiteral("OpenOffice bridge ended: ") + why);
    }

    // Used after a timeout, when the process may still be stuck in the unanswered call. The next
    // call starts another one with a new generation.
    void Kill()
    {
        if (!FProcess)
            return;
        FProcess->kill();
        FProcess->waitForFinished(1000);
        FProcess.reset();
    }

    // The kind is tested before each conversion, so values travel unchanged: True goes out as
    // true, not as the -1 of ToInt. An object becomes {"h": id}.
    QJsonValue ToJson(const TOOValue &AValue) const
    {
        if (AValue.IsEmpty())
            return QJsonValue(QJsonValue::Null);
        if (AValue.IsBool())
            return AValue.ToBool();
        if (AValue.IsInt())
            return AValue.ToInt();
        if (AValue.IsDouble())
            return AValue.ToDouble();
        if (AValue.IsString())
            return AValue.ToString();
        if (AValue.IsArray()) {
            QJsonArray a;
            for (const TOOValue &v : AValue.ToArray())
                a << ToJson(v);
            return a;
        }
        const std::shared_ptr<TOOHandle> &h = AValue.Handle();
        // Both tests are needed: after a process has ended the generation stays the same until the
        // next start, and only the null FProcess shows that the handle is dead.
        if (h->Generation() != FGeneration || !FProcess)
            throw Exception(QStringLiteral("OpenOffice object of an ended bridge"));
        return QJsonObject{{"h", h->Id()}};
    }

    TOOValue FromJson(const QJsonValue &AValue)
    {
        switch (AValue.type()) {
        case QJsonValue::Bool:
            return AValue.toBool();
        case QJsonValue::Double: {
            // JSON has one number type. The variant tells whether it was read as an integer, so 3
            // arrives as an integer and 3.5 as a double.
            const QVariant v = AValue.toVariant();
            if (v.typeId() == QMetaType::LongLong)
                return v.toLongLong();
            return AValue.toDouble();
        }
        case QJsonValue::String:
            return AValue.toString();
        case QJsonValue::Array: {
            TOOValue::TArray a;
            for (const QJsonValue &v : AValue.toArray())
                a << FromJson(v);
            return a;
        }
        case QJsonValue::Object: {
            const qint64 id = AValue.toObject().value(QStringLiteral("h")).toInteger();
            // weak_from_this works only for a client owned by a shared_ptr, which
            // NewOfficeBridgeClient sees to. The handle carries the current generation, so it goes
            // stale with this process.
            return TOOValue::Object(std::make_shared<TOOHandle>(weak_from_this(), id, FGeneration));
        }
        default:
            return TOOValue();
        }
    }

    // Compact JSON contains no line breaks, so the one added here ends the request. Releases take
    // an id of their own too.
    void Write(QJsonObject ARequest)
    {
        ARequest["id"] = ++FLastId;
        FProcess->write(QJsonDocument(ARequest).toJson(QJsonDocument::Compact) + '\n');
    }

    // Sends one request and blocks until its answer, an error or the timeout. AWhat only names the
    // call in the timeout message: "OpenOffice did not answer within 10 s (GetSheets)".
    TOOValue Call(QJsonObject ARequest, int ATimeoutMs, const QString &AWhat)
    {
        if (!FProcess)
            Start();
        if (!FPendingReleases.isEmpty()) {
            QJsonArray handles;
            for (qint64 id : FPendingReleases)
                handles << id;
            FPendingReleases.clear();
            Write(QJsonObject{{"op", "release"}, {"handles", handles}});
        }
        Write(ARequest);
        // Read after the request is written, because a release written before it has used up an id
        // as well.
        const qint64 id = FLastId;
        QDeadlineTimer deadline(ATimeoutMs);
        for (;;) {
            // Complete lines are read before the state of the process is looked at, so an answer
            // sent just before the process ended still counts.
            while (FProcess->canReadLine()) {
                const QByteArray line = FProcess->readLine();
                const QJsonObject answer = QJsonDocument::fromJson(line).object();
                // A line that is not valid JSON gives an empty object with id 0; ids start at 1,
                // so it is skipped too.
                if (answer.value(QStringLiteral("id")).toInteger() != id)
                    continue; // a release's answer
                if (answer.contains(QStringLiteral("error")))
                    throw Exception(answer.value(QStringLiteral("error")).toString());
                return FromJson(answer.value(QStringLiteral("ok")));
            }
            if (FProcess->state() != QProcess::Running)
                throw Ended();
            // The wait also fails when the process ends, not only when time runs out. Hence the
            // order below: a line that has arrived, then an ended process, then time left, and
            // only after that the kill.
            if (deadline.hasExpired() || !FProcess->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
                if (FProcess->canReadLine())
                    continue;
                if (FProcess->state() != QProcess::Running)
                    throw Ended();
                if (!deadline.hasExpired())
                    continue;
                Kill();
                throw Exception(QStringLiteral("OpenOffice did not answer within %1 s (%2)")
                                    .arg(ATimeoutMs / 1000.0)
                                    .arg(AWhat));
            }
        }
    }

    TOfficeBridgeSettings FSettings;
    // Null before the first call and after a failed start, an end or a timeout; Call takes null as
    // the sign to start.
    std::unique_ptr<QProcess> FProcess;
    // 0 until the first start, so the first process has generation 1.
    int FGeneration = 0;
    qint64 FLastId = 0;
    // Ids of the running process whose last handle is gone, sent together ahead of the next
    // request.
    QList<qint64> FPendingReleases;
    QByteArray FBuffer;
};

// Empty unless a maker was installed; NewOfficeBridge then makes a real client.
TOfficeBridgeFactory &BridgeFactory()
{
    static TOfficeBridgeFactory factory;
    return factory;
}

TOfficeBridgeSettings &BridgeSettings()
{
    static TOfficeBridgeSettings settings;
    return settings;
}

} // namespace

IOfficeBridgePtr NewOfficeBridgeClient(const TOfficeBridgeSettings &ASettings)
{
    return std::make_shared<TOfficeBridgeClient>(ASettings);
}

void SetOfficeBridgeFactory(TOfficeBridgeFactory AFactory) { BridgeFactory() = std::move(AFactory); }

// A client copies its settings when it is made, so this reaches only bridges made later.
void SetOfficeBridgeSettings(const TOfficeBridgeSettings &ASettings) { BridgeSettings() = ASettings; }

const TOfficeBridgeSettings &OfficeBridgeSettings() { return BridgeSettings(); }

IOfficeBridgePtr NewOfficeBridge()
{
    if (BridgeFactory())
        return BridgeFactory()();
    return NewOfficeBridgeClient(BridgeSettings());
}

// The checks run from the suite to the display and the first one that fails gives the answer, so
// only one missing thing is named at a time.
TOfficeSuiteState OfficeSuiteState(const TOfficeBridgeSettings &ASettings)
{
    // A name with a slash is taken as a path; a bare name is searched for in PATH.
    const QString soffice = ASettings.Soffice.contains(QLatin1Char('/'))
                                ? ASettings.Soffice
                                : QStandardPaths::findExecutable(ASettings.Soffice);
    if (soffice.isEmpty() || !QFileInfo(soffice).isExecutable())
        return {ospNoSuite, QStringLiteral("\"%1\" is not installed").arg(ASettings.Soffice)};
    // /usr/bin/soffice is a link into the suite's program folder.
    const QDir program = QFileInfo(QFileInfo(soffice).canonicalFilePath()).absoluteDir();
    if (!program.exists(QStringLiteral("libsclo.so")))
        return {ospNoSuite, QStringLiteral("the suite of \"%1\" has no Calc (no libsclo.so in \"%2\")")
                                .arg(soffice, program.path())};
    if (program.entryList({QStringLiteral("libvclplug_*")}, QDir::Files).isEmpty())
        return {ospNoWindows, QStringLiteral("the suite of \"%1\" is built without windows (no libvclplug_* in "
                                             "\"%2\"), it aborts on a visible document")
                                  .arg(soffice, program.path())};
    // No search in PATH here: the setting has to be a path, as a bare "python3" would be looked
    // for in the current folder.
    if (!QFileInfo(ASettings.Python).isExecutable())
        return {ospNoBridge, QStringLiteral("\"%1\" is not installed").arg(ASettings.Python)};
    if (!QFileInfo::exists(ASettings.UnoModule))
        return {ospNoBridge, QStringLiteral("python3-uno is not installed (no \"%1\")").arg(ASettings.UnoModule)};
    const QString script = ASettings.Script.isEmpty() ? DefaultOfficeBridgeScript() : ASettings.Script;
    if (!QFileInfo::exists(script))
        return {ospNoBridge, QStringLiteral("the bridge script \"%1\" is missing").arg(script)};
    // A variable that is set but empty counts as missing.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {ospNoDisplay, QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")};
    return {};
}

} // namespace tlx
