/*
 * Checks TTLXAccessManager and its password file Plugins/sysfile3.asz from the outside: the
 * helpers build or take apart the file's bytes by themselves, so a mistake shared by the manager's
 * reading and writing can't hide. A test usually writes a file or calls SetPasswords, makes a
 * manager, logs in with HasValidatePass, and then often makes a second manager to see what reached
 * the disk. init gives each test an empty program folder before a manager exists, because the
 * password file is looked up under it. The damaged-file tests pin the rule that a file not read
 * whole turns access control on and opens no level by an empty password.
 */
#include "foundation/access_manager.h"
#include "foundation/utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <zlib.h>

using namespace tlx;

namespace {

// The decompressed content written out by hand: active byte, then three
// strings as little-endian length in UTF-16 units and UTF-16LE text.
QByteArray content(char active, const QString &a, const QString &b, const QString &c)
{
    QByteArray out(1, active);
    for (const QString &s : {a, b, c}) {
        // The length counts UTF-16 units, not bytes: "own" gives 03 00 00 00 and then six bytes of
        // text, ten in all. The cut-off positions in the damaged-file tests are built on this sum.
        const qint32 n = qint32(s.size());
        out.append(char(n & 0xFF)).append(char((n >> 8) & 0xFF)).append(char((n >> 16) & 0xFF)).append(char((n >> 24) & 0xFF));
        for (QChar ch : s)
            out.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    }
    return out;
}

QByteArray zlibOf(const QByteArray &raw)
{
    // compressBound gives the largest size the packed data can take; compress2 then puts the real
    // size into the same variable, and the array is trimmed to it.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), Z_DEFAULT_COMPRESSION);
    out.resize(qsizetype(size));
    return out;
}

QByteArray unzlib(const QByteArray &packed)
{
    // A broken stream, or one that unpacks to more than 4096 bytes, gives an empty array, from
    // which storedStrings makes an empty list.
    QByteArray out(4096, Qt::Uninitialized);
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(packed.constData()),
                   uLong(packed.size())) != Z_OK)
        return QByteArray();
    out.resize(qsizetype(size));
    return out;
}

// Reads the three stored strings back out of a saved file.
QStringList storedStrings(const QByteArray &raw)
{
    QStringList out;
    // Starts after the active byte. For "own" as the first string, pos goes from 1 to 5 past the
    // length and to 11 past the text.
    qsizetype pos = 1;
    for (int i = 0; i < 3 && pos + 4 <= raw.size(); ++i) {
        // Each byte goes through uchar first: where char is signed, a byte such as 0xFF would
        // otherwise widen to a negative number and spoil the higher bits.
        const qint32 n = qint32(uchar(raw[pos])) | qint32(uchar(raw[pos + 1])) << 8 | qint32(uchar(raw[pos + 2])) << 16
                         | qint32(uchar(raw[pos + 3])) << 24;
        pos += 4;
        out << QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData() + pos), n);
        pos += n * 2;
    }
    return out;
}

} // namespace

class TestAccessManager : public QObject
{
    Q_OBJECT

    QTemporaryDir *home = nullptr;

    QString fileName() const { return home->path() + QStringLiteral("/Plugins/sysfile3.asz"); }
    void writeFile(const QByteArray &bytes)
    {
        QDir().mkpath(home->path() + QStringLiteral("/Plugins"));
        QFile f(fileName());
        // WriteOnly alone also empties a file that is already there, so no old bytes remain behind
        // shorter new ones.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile() const
    {
        QFile f(fileName());
        // A file that cannot be opened reads as empty bytes, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // QtTest calls this before each test function and each data row, so no password file passes
    // from one to the next.
    void init()
    {
        home = new QTemporaryDir;
        SetExeDir(home->path());
    }
    void cleanup()
    {
        // The folder goes last: deleting the QTemporaryDir removes it from the disk with the
        // password file in it.
        FreeAccessManager();
        delete home;
        home = nullptr;
    }

    void noFileMeansOffAndEveryActionAllowed()
    {
        TTLXAccessManager m;
        QVERIFY(!m.HasAccessActive());
        QCOMPARE(m.PasswordFileState(), TPasswordFileState::Missing);
        QCOMPARE(m.CurrentAccessMode(), amOff);
        // Walks the enum by number, so an action added after aatCorrectGameTime is not checked
        // until this bound moves.
        for (int a = aatPopupMenuOtherDevice; a <= aatCorrectGameTime; ++a)
            QVERIFY(m.HasAccessMode(TTLXAccessActionType(a)));
    }

    // Row and column numbers are cast straight to the enums, so the order of both lists must
    // follow the enum values. Mode 2 with action 3, "admin / fiscal log", expects false.
    void actionByLevel_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("allowed");
        const char *actions[] = {"other device menu", "scenario editor", "kit settings menu", "fiscal log",
                                 "access page", "other settings page", "time correction"};
        const char *modes[] = {"off", "owner", "admin", "operator"};
        // Rows: off, owner (amAdmin), administrator (amSupervisor), operator.
        const bool table[4][7] = {
            {true, true, true, true, true, true, true},
            {true, true, true, true, true, true, true},
            {true, true, true, false, false, true, true},
            {false, false, false, false, false, false, false},
        };
        for (int mode = 0; mode < 4; ++mode)
            for (int action = 0; action < 7; ++action)
                QTest::addRow("%s / %s", modes[mode], actions[action]) << action << mode << table[mode][action];
    }
    void actionByLevel()
    {
        QFETCH(int, action);
        QFETCH(int, mode);
        QFETCH(bool, allowed);
        TTLXAccessManager m;
        // No password file exists here, so access control is off, and still the operator is
        // refused: the answer follows the mode that was set, not the active flag.
        m.SetAccessMode(TTLXAccessMode(mode));
        QCOMPARE(m.HasAccessMode(TTLXAccessActionType(action)), allowed);
    }

    void fixtureFileWithTrailingBytesIsRead()
    {
        // A zlib stream marks its own end, so the bytes after it must neither spoil the reading
        // nor count as damage.
        writeFile(zlibOf(content(1, QStringLiteral("Own1"), QStringLiteral("адм"), QString())) + QByteArray("trailing junk"));
        TTLXAccessManager m;
        QCOMPARE(m.PasswordFileState(), TPasswordFileState::Read);
        QVERIFY(m.HasAccessActive());
        // Letter case counts: the stored value is "Own1".
        QVERIFY(!m.HasValidatePass(amAdmin, QStringLiteral("own1")));
        QVERIFY(!m.HasValidatePass(amSupervisor, QString()));
        QVERIFY(m.HasValidatePass(amSupervisor, QStringLiteral("адм")));
        // A successful login sets the mode by itself; the refused ones before it left nothing to
        // undo.
        QCOMPARE(m.CurrentAccessMode(), amSupervisor);
        // An empty operator password: choosing operator and entering nothing.
        QVERIFY(!m.HasValidatePass(amOperator, QStringLiteral("x")));
        QVERIFY(m.HasValidatePass(amOperator, QString()));
        QCOMPARE(m.CurrentAccessMode(), amOperator);
    }

    void activeByteOffIsRead()
    {
        writeFile(zlibOf(content(0, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"))));
        TTLXAccessManager m;
        QVERIFY(!m.HasAccessActive());
    }

    void loginToOffIsRefused()
    {
        TTLXAccessManager m;
        // Off is no level to log in to, so even an empty password, with no file present, is
        // refused.
        QVERIFY(!m.HasValidatePass(amOff, QString()));
        QCOMPARE(m.CurrentAccessMode(), amOff);
    }

    void legacyPlainValueBecomesVerifierAtFirstLogin()
    {
        writeFile(zlibOf(content(1, QStringLiteral("own"), QStringLiteral("adm"), QString())));
        {
            // The inner block ends the first manager before the file is read back, so the checks
            // see what it left on the disk.
            TTLXAccessManager m;
            QVERIFY(m.HasValidatePass(amAdmin, QStringLiteral("own")));
        }
        const QByteArray raw = unzlib(readFile());
        QCOMPARE(raw.at(0), char(1));
        const QStringList stored = storedStrings(raw);
        QCOMPARE(stored.size(), 3);
        QVERIFY(IsPasswordVerifier(stored[0]));
        // The supervisor's value is converted too, although only the owner logged in.
        QVERIFY(IsPasswordVerifier(stored[1]));
        QCOMPARE(stored[2], QString()); // an empty password stays empty
        // The plain text must be gone in its stored UTF-16LE form. The length 6 is given because
        // the bytes hold zeros, at which a plain C string would end.
        QVERIFY(!raw.contains(QByteArray("o\0w\0n\0", 6)));

        // A new manager has only the file to go by, so this shows that the verifiers still take
        // the old passwords and that one level's password does not open another.
        TTLXAccessManager again;
        QVERIFY(again.HasValidatePass(amAdmin, QStringLiteral("own")));
        QVERIFY(again.HasValidatePass(amSupervisor, QStringLiteral("adm")));
        QVERIFY(!again.HasValidatePass(amSupervisor, QStringLiteral("own")));
    }

    void setPasswordsCreatesPluginsAndStoresVerifiers()
    {
        QVERIFY(!QDir(home->path() + QStringLiteral("/Plugins")).exists());
        TTLXAccessManager m;
        QVERIFY(m.SetPasswords(true, QStringLiteral("owner"), QStringLiteral("admin"), QStringLiteral("")));
        QVERIFY(m.SaveError().isEmpty());
        const QStringList stored = storedStrings(unzlib(readFile()));
        QVERIFY(IsPasswordVerifier(stored.value(0)));
        QVERIFY(IsPasswordVerifier(stored.value(1)));
        // An empty password is stored as an empty string, not as a verifier, which is why the
        // operator can log in below by entering nothing.
        QCOMPARE(stored.value(2), QString());

        TTLXAccessManager next;
        QVERIFY(next.HasAccessActive());
        QVERIFY(next.HasValidatePass(amAdmin, QStringLiteral("owner")));
        QVERIFY(!next.HasValidatePass(amAdmin, QStringLiteral("admin")));
        QVERIFY(next.HasValidatePass(amOperator, QString()));
    }

    void savedFileIsTheUsersAlone_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("over a file readable by all") << true;
    }
    void savedFileIsTheUsersAlone()
    {
        QFETCH(bool, existing);
        if (existing) {
            writeFile(zlibOf(content(0, QString(), QString(), QString())));
            // Gives the old file wider rights, so the row fails if a save merely keeps the rights
            // it finds.
            QVERIFY(::chmod(QFile::encodeName(fileName()).constData(), 0644) == 0);
        }
        ::umask(022);
        TTLXAccessManager m;
        QVERIFY(m.SetPasswords(true, QStringLiteral("owner"), QString(), QString()));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(fileName()).constData(), &st) == 0);
        // Under the umask 022 a file created with the usual 0666 would end as 0644, so 0600 must
        // come from the save itself. The mask 07777 drops the file type and keeps the permission
        // bits.
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    }

    void failedSaveIsReportedAndKeptInMemory()
    {
        // "Plugins" taken by a plain file: the folder cannot be made.
        QFile blocker(home->path() + QStringLiteral("/Plugins"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TTLXAccessManager m;
        QVERIFY(!m.SetPasswords(true, QStringLiteral("p"), QString(), QString()));
        QVERIFY(!m.SaveError().isEmpty());
        // The new passwords hold in this manager although none reached the disk; SaveError is how
        // the caller learns of it.
        QVERIFY(m.HasAccessActive());
        QVERIFY(m.HasValidatePass(amAdmin, QStringLiteral("p")));
    }

    void damagedFileFailsClosed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The active byte is 0 here and in the rows built by hand below, so the active state that
        // the test expects comes from the damage and not from the file's content.
        const QByteArray good = zlibOf(content(0, QStringLiteral("own"), QStringLiteral("adm"), QString()));
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not zlib") << QByteArray("garbage bytes here");
        // Drops the stream's closing four-byte checksum and two bytes before it.
        QTest::newRow("stream cut short") << good.left(good.size() - 6);
        QTest::newRow("no strings") << zlibOf(QByteArray(1, 0));
        // 14 = 1 active byte + 4 + 6 for "own" + 3 of the 4 length bytes of the second string.
        QTest::newRow("string cut short") << zlibOf(content(0, QStringLiteral("own"), QStringLiteral("adm"), QString()).left(14));
        QByteArray negative(1, 0);
        // Read as a signed little-endian number this is -1.
        negative.append("\xFF\xFF\xFF\xFF", 4);
        QTest::newRow("negative length") << zlibOf(negative);
        QByteArray huge(1, 0);
        // Little-endian 0x40000000, which is 1073741824 units. Doubled to bytes it no longer fits
        // a signed 32-bit number, so a bounds check in 32 bits could let it through.
        huge.append("\x00\x00\x00\x40", 4);
        QTest::newRow("length beyond data") << zlibOf(huge);
    }
    void damagedFileFailsClosed()
    {
        QFETCH(QByteArray, bytes);
        writeFile(bytes);
        TTLXAccessManager m;
        QCOMPARE(m.PasswordFileState(), TPasswordFileState::Damaged);
        QVERIFY(m.HasAccessActive());
        QVERIFY(!m.HasValidatePass(amOperator, QString()));
        QVERIFY(!m.HasValidatePass(amSupervisor, QString()));
        QCOMPARE(m.CurrentAccessMode(), amOff);
        QCOMPARE(readFile(), bytes); // never overwritten
    }

    void damagedFileKeepsWhatWasReadIntact()
    {
        // The owner's value is whole, the rest is cut off.
        const QByteArray raw = content(1, QStringLiteral("own"), QStringLiteral("adm"), QString());
        // Active byte, length, the six bytes of "own", then half of the second length. The levels
        // behind the cut must refuse an empty password, though an empty value in a whole file
        // would accept it.
        writeFile(zlibOf(raw.left(1 + 4 + 6 + 2)));
        TTLXAccessManager m;
        QCOMPARE(m.PasswordFileState(), TPasswordFileState::Damaged);
        QVERIFY(m.HasValidatePass(amAdmin, QStringLiteral("own")));
        QVERIFY(!m.HasValidatePass(amSupervisor, QString()));
        QVERIFY(!m.HasValidatePass(amOperator, QString()));
    }

    void damagedFileAcceptsNoEmptyPassword()
    {
        // The owner's value was read whole, but it is empty: a damaged file
        // must not open the owner's level to anyone.
        const QByteArray raw = content(1, QString(), QStringLiteral("adm"), QString());
        // The empty owner's value takes only its 4 length bytes. The second length is whole and
        // promises 3 units, but only 2 bytes, one letter, follow.
        writeFile(zlibOf(raw.left(1 + 4 + 4 + 2)));
        TTLXAccessManager m;
        QCOMPARE(m.PasswordFileState(), TPasswordFileState::Damaged);
        QVERIFY(!m.HasValidatePass(amAdmin, QString()));
        QCOMPARE(m.CurrentAccessMode(), amOff);
        // A password set again by the operator is honoured as usual.
        m.SetPasswords(true, QString(), QString(), QString());
        QVERIFY(m.HasValidatePass(amOperator, QString()));
    }

    void setPasswordsKeepsTheLevelsLeftUnchanged()
    {
        TTLXAccessManager m;
        QVERIFY(m.SetPasswords(true, QStringLiteral("own"), QStringLiteral("sup"), QStringLiteral("op")));
        const QStringList first = storedStrings(unzlib(readFile()));
        // Only the operator's is typed anew, and access control goes off.
        QVERIFY(m.SetPasswords(false, std::nullopt, std::nullopt, QStringLiteral("op2")));
        const QStringList second = storedStrings(unzlib(readFile()));
        // Verifiers are salted, so equal text means that the old value was carried over and not
        // made anew.
        QCOMPARE(second.value(0), first.value(0));
        QCOMPARE(second.value(1), first.value(1));
        QVERIFY(second.value(2) != first.value(2));

        TTLXAccessManager next;
        // Turning access control off does not drop the passwords: they stay stored and can still
        // be checked.
        QVERIFY(!next.HasAccessActive());
        QVERIFY(next.HasPassword(amAdmin));
        QVERIFY(next.HasValidatePass(amAdmin, QStringLiteral("own")));
        QVERIFY(next.HasValidatePass(amSupervisor, QStringLiteral("sup")));
        QVERIFY(next.HasValidatePass(amOperator, QStringLiteral("op2")));
        QVERIFY(!next.HasValidatePass(amOperator, QStringLiteral("op")));
    }

    void damagedFileRefusesToKeepWhatItDidNotYield()
    {
        // The owner's value is whole, the others are cut off.
        const QByteArray raw = content(1, QStringLiteral("own"), QStringLiteral("adm"), QStringLiteral("op"));
        const QByteArray damaged = zlibOf(raw.left(1 + 4 + 6 + 2));
        writeFile(damaged);
        TTLXAccessManager m;
        // The supervisor's value is to be kept but was cut off in the file, so the whole call is
        // refused.
        QVERIFY(!m.SetPasswords(true, std::nullopt, std::nullopt, QStringLiteral("x")));
        QVERIFY(!m.SaveError().isEmpty());
        QCOMPARE(readFile(), damaged);
        // A refused call changes nothing in memory either, unlike a failed save, whose new
        // passwords stay in use.
        QVERIFY(!m.HasValidatePass(amOperator, QStringLiteral("x")));
        // The owner's, read whole, may be kept when the others are given.
        QVERIFY(m.SetPasswords(true, std::nullopt, QStringLiteral("s"), QStringLiteral("x")));
        TTLXAccessManager next;
        QVERIFY(next.HasValidatePass(amAdmin, QStringLiteral("own")));
        QVERIFY(next.HasValidatePass(amOperator, QStringLiteral("x")));
    }

    void changeEventFiresOnSetAccessModeOnly()
    {
        writeFile(zlibOf(content(1, QString(), QString(), QString())));
        TTLXAccessManager m;
        QList<int> seen;
        m.SetOnChangeAccessMode([&](TTLXAccessManager *sender, TTLXAccessMode mode) {
            // If this comparison fails, it leaves the lambda before the mode is noted, so the list
            // compared at the end comes out short as well.
            QCOMPARE(sender, &m);
            seen << mode;
        });
        QVERIFY(m.HasValidatePass(amOperator, QString()));
        // The login has changed the mode by now, yet the event stays silent; it is the setters
        // below that fire it.
        QVERIFY(seen.isEmpty());
        m.SetSupervisorMode();
        m.SetOffMode();
        // The outer brackets keep the macro from taking the comma inside the braces as the end of
        // its argument.
        QCOMPARE(seen, (QList<int>{amSupervisor, amOff}));
    }

    void verifiersAreSaltedAndMatch()
    {
        const QString a = MakePasswordVerifier(QStringLiteral("secret"));
        const QString b = MakePasswordVerifier(QStringLiteral("secret"));
        // The same password twice gives two texts, so verifiers can't be compared with each other;
        // PasswordMatches has to do it.
        QVERIFY(a != b);
        QVERIFY(PasswordMatches(a, QStringLiteral("secret")));
        QVERIFY(PasswordMatches(b, QStringLiteral("secret")));
        QVERIFY(!PasswordMatches(a, QStringLiteral("Secret")));
        QVERIFY(!PasswordMatches(a, QString()));
        QCOMPARE(MakePasswordVerifier(QString()), QString());
        QVERIFY(PasswordMatches(QString(), QString()));
        QVERIFY(!PasswordMatches(QString(), QStringLiteral("x")));
    }

    void encodedFileIsTheDocumentedStream()
    {
        const QByteArray packed = EncodePasswordFile(true, QStringLiteral("ab"), QString(), QStringLiteral("c"));
        // 19 = 1 + (4 + 4) + 4 + (4 + 2), which leaves out the literal's own closing zero. The
        // literal is split before "a" because a hex escape takes in every hex digit after it, and
        // "\x00a" would be one character.
        QCOMPARE(unzlib(packed), QByteArray("\x01" "\x02\x00\x00\x00" "a\0b\0" "\x00\x00\x00\x00" "\x01\x00\x00\x00" "c\0", 19));
        QCOMPARE(quint8(packed.at(0)), quint8(0x78)); // zlib header, no other wrapping
    }
};

// Runs without a GUI application. The moc file has to be included below because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestAccessManager)
#include "test_access_manager.moc"
