#include "reports/office_bridge.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tlx;

namespace {

// A stand-in bridge process: answers each request line as the script says.
QString WriteScript(const QTemporaryDir &ADir, const QString &AName, const QByteArray &ABody)
{
    const QString path = ADir.filePath(AName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("import json, sys, time\nfor line in sys.stdin:\n    req = json.loads(line)\n");
    f.write(ABody);
    return path;
}

TOfficeBridgeSettings StubSettings(const QString &AScript, int ATimeoutMs = 2000)
{
    TOfficeBridgeSettings s;
    s.Script = AScript;
    s.CallTimeoutMs = ATimeoutMs;
    s.ConnectTimeoutMs = ATimeoutMs;
    return s;
}

} // namespace

class TestOfficeBridge : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pipeNameIsPerUser();
    void valuesCrossAsJson();
    void suiteErrorKeepsItsText();
    void timeoutKillsBridge();
    void endedBridge();
    void releasesGoWithNextCall();
    void sofficeThatFailsAtOnce();

private:
    QTemporaryDir FDir;
};

void TestOfficeBridge::initTestCase() { QVERIFY(FDir.isValid()); }

void TestOfficeBridge::pipeNameIsPerUser()
{
    QCOMPARE(DefaultOfficePipeName(), QString("tulex_%1").arg(getuid()));
}

void TestOfficeBridge::valuesCrossAsJson()
{
    // The stub echoes the request back as text and answers a handle for
    // "create".
    const QString script = WriteScript(FDir, "echo.py", R"(
    rid = req.pop("id")
    if req["op"] == "create":
        ok = {"h": 7}
    elif req["op"] == "get":
        ok = [1, 2.5, "x", True, None, {"h": 8}]
    else:
        ok = json.dumps(req, sort_keys=True)
    print(json.dumps({"id": rid, "ok": ok}), flush=True)
)");
    IOfficeBridgePtr bridge = NewOfficeBridgeClient(StubSettings(script));
    const TOOValue sm = bridge->CreateObject("com.sun.star.ServiceManager");
    QVERIFY(sm.IsObject());
    QCOMPARE(sm.HandleId(), 7);
    QCOMPARE(bridge->Invoke(sm, "GetCellByPosition", {1, "a", true, 2.5, TOOValue(TOOValue::TArray{sm})}).ToString(),
             QString(R"({"args": [1, "a", true, 2.5, [{"h": 7}]], "name": "GetCellByPosition", "obj": {"h": 7}, "op": "invoke"})"));
    const TOOValue got = bridge->Get(sm, "Frames");
    QCOMPARE(got.Describe(), QString("[1, 2.5, \"x\", true, Empty, #8]"));
    QVERIFY(got.ToArray()[0].IsInt());
    QVERIFY(got.ToArray()[1].IsDouble());
}

void TestOfficeBridge::suiteErrorKeepsItsText()
{
    const QString script = WriteScript(FDir, "error.py", R"(
    print(json.dumps({"id": req["id"], "error": "Sheet index out of range"}), flush=True)
)");
    IOfficeBridgePtr bridge = NewOfficeBridgeClient(StubSettings(script));
    try {
        bridge->CreateObject("com.sun.star.ServiceManager");
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("Sheet index out of range"));
    }
}

void TestOfficeBridge::timeoutKillsBridge()
{
    const QString script = WriteScript(FDir, "hang.py", R"(
    if req["op"] == "create":
        print(json.dumps({"id": req["id"], "ok": {"h": 1}}), flush=True)
    else:
        time.sleep(60)
)");
    IOfficeBridgePtr bridge = NewOfficeBridgeClient(StubSettings(script, 500));
    const TOOValue sm = bridge->CreateObject("com.sun.star.ServiceManager");
    QElapsedTimer t;
    t.start();
    try {
        bridge->Invoke(sm, "CreateInstance", {"com.sun.star.frame.Desktop"});
        QFAIL("no timeout");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("OpenOffice did not answer within 0.5 s (CreateInstance)"));
    }
    QVERIFY(t.elapsed() < 3000);
    // A new bridge process serves the next call; objects of the killed one
    // are refused.
    QVERIFY(bridge->CreateObject("com.sun.star.ServiceManager").IsObject());
    try {
        bridge->Get(sm, "Frames");
        QFAIL("an object of the killed bridge was used");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("OpenOffice object of an ended bridge"));
    }
}

void TestOfficeBridge::endedBridge()
{
    const QString script = WriteScript(FDir, "exit.py", "    sys.exit(3)\n");
    IOfficeBridgePtr bridge = NewOfficeBridgeClient(StubSettings(script));
    try {
        bridge->CreateObject("com.sun.star.ServiceManager");
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("OpenOffice bridge ended"));
    }
}

void TestOfficeBridge::releasesGoWithNextCall()
{
    const QString log = FDir.filePath("requests.txt");
    const QString script = WriteScript(FDir, "log.py", QString(R"(
    open("%1", "a").write(line)
    ok = {"h": req["id"]} if req["op"] != "get" else 1
    print(json.dumps({"id": req["id"], "ok": ok}), flush=True)
)").arg(log).toUtf8());
    IOfficeBridgePtr bridge = NewOfficeBridgeClient(StubSettings(script));
    const TOOValue sm = bridge->CreateObject("com.sun.star.ServiceManager");
    bridge->Invoke(sm, "CreateInstance", {"x"}); // its result is let go at once
    bridge->Get(sm, "Count");
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[2], QByteArray(R"({"handles":[2],"id":3,"op":"release"})"));
}

void TestOfficeBridge::sofficeThatFailsAtOnce()
{
    // The real bridge script, with a suite that cannot start.
    TOfficeBridgeSettings s;
    s.Script = QStringLiteral(TLX_SOURCE_DIR "/src/reports/open_office_bridge.py");
    s.PipeName = QStringLiteral("tulex_test_none_%1").arg(QCoreApplication::applicationPid());
    s.Soffice = QStringLiteral("/bin/false");
    s.ConnectTimeoutMs = 5000;
    if (!QFile::exists("/usr/lib/python3/dist-packages/uno.py"))
        QSKIP("python3-uno is not installed");
    IOfficeBridgePtr bridge = NewOfficeBridgeClient(s);
    try {
        bridge->CreateObject("com.sun.star.ServiceManager");
        QFAIL("connected");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("/bin/false ended with exit code 1"));
    }
}

QTEST_GUILESS_MAIN(TestOfficeBridge)
#include "test_office_bridge.moc"
