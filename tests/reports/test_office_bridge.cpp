/*
 * Checks the client that talks to a Python bridge process over JSON lines, and the check that
 * tells whether an office suite can be used at all. Most of the client tests write small Python
 * scripts that answer, fail, hang or exit in a set way, start the client on them and look at the
 * values or exception text that come back. Tests that need python3-uno or the installed suite are
 * skipped where it is absent. suiteState builds a fake installation and sets the display
 * variables, so its results do not depend on the machine.
 */
#include "reports/office_bridge.h"

#include <QDir>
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
    // The head shared by the scripts reads one JSON request per line into req. ABody continues
    // inside that loop, so its lines need an indent of four spaces.
    f.write("import json, sys, time\nfor line in sys.stdin:\n    req = json.loads(line)\n");
    f.write(ABody);
    return path;
}

// One value limits both a call and the connect, so a test sets a single number.
TOfficeBridgeSettings StubSettings(const QString &AScript, int ATimeoutMs = 2000)
{
    TOfficeBridgeSettings s;
    s.Script = AScript;
    s.CallTimeoutMs = ATimeoutMs;
    s.ConnectTimeoutMs = ATimeoutMs;
    return s;
}

// A file of ABody, made executable when AProgram.
bool WriteFile(const QString &APath, const QByteArray &ABody = {}, bool AProgram = false)
{
    QFile f(APath);
    if (!QDir().mkpath(QFileInfo(APath).path()) || !f.open(QIODevice::WriteOnly) || f.write(ABody) != ABody.size())
        return false;
    f.close();
    return !AProgram || f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// Sets an environment variable for its lifetime (empty: unset).
class TEnvironment
{
public:
    // FWasSet is kept besides FOld because qgetenv gives an empty array both for an unset variable
    // and for one set to nothing, and the destructor must tell these apart. Both are read before
    // Put changes the variable.
    TEnvironment(const char *AName, const QByteArray &AValue)
        : FName(AName), FWasSet(qEnvironmentVariableIsSet(AName)), FOld(qgetenv(AName))
    {
        Put(AValue);
    }
    ~TEnvironment()
    {
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    void Put(const QByteArray &AValue)
    {
        if (AValue.isEmpty())
            qunsetenv(FName);
        else
            qputenv(FName, AValue);
    }
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char *FName;
    bool FWasSet;
    QByteArray FOld;
};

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
    void endedBridge_data();
    void endedBridge();
    void releasesGoWithNextCall();
    void sofficeThatFailsAtOnce();
    void suiteState_data();
    void suiteState();
    void installedSuiteCanShowADocument();

private:
    // Shared by the tests of a run, so each script needs a file name of its own.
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
    // The script takes the id out and sorts the keys, so the text does not depend on numbering or
    // key order. The object travels as {"h": 7} both as the target and inside a nested array.
    QCOMPARE(bridge->Invoke(sm, "GetCellByPosition", {1, "a", true, 2.5, TOOValue(TOOValue::TArray{sm})}).ToString(),
             QString(R"({"args": [1, "a", true, 2.5, [{"h": 7}]], "name": "GetCellByPosition", "obj": {"h": 7}, "op": "invoke"})"));
    const TOOValue got = bridge->Get(sm, "Frames");
    QCOMPARE(got.Describe(), QString("[1, 2.5, \"x\", true, Empty, #8]"));
    // JSON has a single number type, so 1 and 2.5 must be told apart on arrival: the first stays
    // an integer.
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
        // QFAIL returns from the test, so going on after the try block means the exception was
        // thrown.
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
    // 500 ms is what the message gives as 0.5 s. The create is answered, so the client holds a
    // valid object when the second call hangs.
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
    // The script would sleep 60 s; ending well below that shows that the client did not wait for
    // it.
    QVERIFY(t.elapsed() < 3000);
    // A new bridge process serves the next call; objects of the killed one
    // are refused.
    QVERIFY(bridge->CreateObject("com.sun.star.ServiceManager").IsObject());
    // The script gives handle 1 in both processes, so the number alone cannot tell old from new;
    // the client must know which process an object belongs to.
    try {
        bridge->Get(sm, "Frames");
        QFAIL("an object of the killed bridge was used");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QString("OpenOffice object of an ended bridge"));
    }
}

// The last line on stderr is added to the message if there is one; the exit code is not. Exit code
// 3 with no output gives the bare text, the traceback gives its final ModuleNotFoundError line.
void TestOfficeBridge::endedBridge_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("silently") << QByteArray("    sys.exit(3)\n") << "OpenOffice bridge ended";
    // A Python without the suite's module ends on its import.
    QTest::newRow("with a traceback")
        << QByteArray("    sys.stderr.write('Traceback (most recent call last):\\n  File \"x.py\", line 3\\n"
                      "ModuleNotFoundError: No module named \\'uno\\'\\n')\n    sys.exit(1)\n")
        << "OpenOffice bridge ended: ModuleNotFoundError: No module named 'uno'";
}

void TestOfficeBridge::endedBridge()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // The row's name becomes part of the file name, with blanks replaced:
    // exit_with_a_traceback.py.
    const QString script = WriteScript(FDir, QString("exit_%1.py").arg(QTest::currentDataTag()).replace(' ', '_'), body);
    IOfficeBridgePtr bridge = NewOfficeBridgeClient(StubSettings(script));
    try {
        bridge->CreateObject("com.sun.star.ServiceManager");
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), message);
    }
}

void TestOfficeBridge::releasesGoWithNextCall()
{
    const QString log = FDir.filePath("requests.txt");
    // The script logs a request before it answers and uses the request id as the new handle, so
    // the file is complete when Get returns.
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
    // Request 1 creates handle 1, request 2 gives handle 2, which is dropped; before the Get goes
    // out as request 4, request 3 releases handle 2. Handle 1 is still held by sm and is not in
    // the list.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[2], QByteArray(R"({"handles":[2],"id":3,"op":"release"})"));
}

void TestOfficeBridge::sofficeThatFailsAtOnce()
{
    // The real bridge script, with a suite that cannot start.
    TOfficeBridgeSettings s;
    s.Script = QStringLiteral(TLX_SOURCE_DIR "/src/reports/open_office_bridge.py");
    // The process id keeps the name apart from a suite that is already running, which would
    // otherwise be connected to.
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

// A row leaves out the named files and expects the first problem found. Leaving out bin/soffice
// removes the link only, while program/soffice stays. A build without windows means that no
// libvclplug_* file is left; with just one of the two gone the state is still ospNone.
void TestOfficeBridge::suiteState_data()
{
    QTest::addColumn<QStringList>("missing"); // files of the fake machine left out
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("reason"); // %1: the fake machine's folder
    QTest::newRow("everything there") << QStringList() << QByteArray(":7") << QByteArray() << int(ospNone) << "";
    QTest::newRow("Wayland only") << QStringList() << QByteArray() << QByteArray("wayland-0") << int(ospNone) << "";
    QTest::newRow("no suite") << QStringList{"bin/soffice"} << QByteArray(":7") << QByteArray() << int(ospNoSuite)
                              << "\"%1/bin/soffice\" is not installed";
    QTest::newRow("no Calc") << QStringList{"program/libsclo.so"} << QByteArray(":7") << QByteArray()
                             << int(ospNoSuite)
                             << "the suite of \"%1/bin/soffice\" has no Calc (no libsclo.so in \"%1/program\")";
    QTest::newRow("a build without windows")
        << QStringList{"program/libvclplug_genlo.so", "program/libvclplug_gtk3lo.so"} << QByteArray(":7")
        << QByteArray() << int(ospNoWindows)
        << "the suite of \"%1/bin/soffice\" is built without windows (no libvclplug_* in \"%1/program\"), it "
           "aborts on a visible document";
    QTest::newRow("one window plug-in is enough") << QStringList{"program/libvclplug_genlo.so"} << QByteArray(":7")
                                                  << QByteArray() << int(ospNone) << "";
    QTest::newRow("no Python") << QStringList{"python3"} << QByteArray(":7") << QByteArray() << int(ospNoBridge)
                               << "\"%1/python3\" is not installed";
    QTest::newRow("no python3-uno") << QStringList{"uno.py"} << QByteArray(":7") << QByteArray() << int(ospNoBridge)
                                    << "python3-uno is not installed (no \"%1/uno.py\")";
    QTest::newRow("no bridge script") << QStringList{"open_office_bridge.py"} << QByteArray(":7") << QByteArray()
                                      << int(ospNoBridge) << "the bridge script \"%1/open_office_bridge.py\" is missing";
    QTest::newRow("no display") << QStringList() << QByteArray() << QByteArray() << int(ospNoDisplay)
                                << "neither DISPLAY nor WAYLAND_DISPLAY is set";
    // What is missing first is told first.
    QTest::newRow("no windows and no display") << QStringList{"program/libvclplug_genlo.so", "program/libvclplug_gtk3lo.so"}
                                               << QByteArray() << QByteArray() << int(ospNoWindows)
                                               << "the suite of \"%1/bin/soffice\" is built without windows (no "
                                                  "libvclplug_* in \"%1/program\"), it aborts on a visible document";
}

void TestOfficeBridge::suiteState()
{
    QFETCH(QStringList, missing);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(int, problem);
    QFETCH(QString, reason);
    // A fake machine: the suite's program folder linked from bin/, as
    // Debian has it, the Python, its module and the bridge script.
    QTemporaryDir machine;
    const QString root = machine.path();
    const QStringList files{"program/soffice", "program/libsclo.so", "program/libvclplug_genlo.so",
                            "program/libvclplug_gtk3lo.so", "python3", "uno.py", "open_office_bridge.py"};
    for (const QString &f : files)
        if (!missing.contains(f))
            QVERIFY(WriteFile(root + '/' + f, "#!/bin/sh\n", f == "program/soffice" || f == "python3"));
    QVERIFY(QDir().mkpath(root + "/bin"));
    // The link is not in the file list because it points at program/soffice. The reasons name
    // %1/program for a suite given as %1/bin/soffice, so the check has to follow the link to find
    // the program folder.
    if (!missing.contains("bin/soffice"))
        QVERIFY(QFile::link(root + "/program/soffice", root + "/bin/soffice"));
    TOfficeBridgeSettings s;
    s.Soffice = root + "/bin/soffice";
    s.Python = root + "/python3";
    s.UnoModule = root + "/uno.py";
    s.Script = root + "/open_office_bridge.py";
    // These put the old values back at the end of the test, also when a comparison fails and
    // returns early.
    TEnvironment x("DISPLAY", display);
    TEnvironment w("WAYLAND_DISPLAY", wayland);
    const TOfficeSuiteState state = OfficeSuiteState(s);
    QCOMPARE(int(state.Problem), problem);
    QCOMPARE(state.Reason, reason.isEmpty() ? QString() : reason.arg(root));
}

void TestOfficeBridge::installedSuiteCanShowADocument()
{
    // The suite that deps.sh installs, found on the PATH.
    TOfficeBridgeSettings s;
    s.Script = QStringLiteral(TLX_SOURCE_DIR "/src/reports/open_office_bridge.py");
    // A set variable is enough for the check; no display has to answer, so this passes on a
    // machine without one.
    TEnvironment x("DISPLAY", ":7");
    const TOfficeSuiteState state = OfficeSuiteState(s);
    if (state.Problem == ospNoSuite)
        QSKIP("LibreOffice is not installed");
    QVERIFY2(state.Ok(), qPrintable(state.Reason));
    // A bare name that the PATH does not have gives the same reason as a full path to an absent
    // file.
    s.Soffice = QStringLiteral("tulex-no-such-soffice");
    QCOMPARE(OfficeSuiteState(s).Problem, ospNoSuite);
    QCOMPARE(OfficeSuiteState(s).Reason, QString("\"tulex-no-such-soffice\" is not installed"));
}

QTEST_GUILESS_MAIN(TestOfficeBridge)
#include "test_office_bridge.moc"
