/*
 * Reads the access settings from a compressed file, checks entered passwords against them and
 * tells which guarded actions the current level may take. Loading inflates the file, takes the
 * active byte and then three strings; saving turns plain passwords into verifiers, packs the same
 * layout and replaces the file. The file state and the count of values read link the two sides:
 * loading sets them, and checking or changing passwords consults them before it touches a stored
 * value. One manager is shared through a lazily filled pointer, so the program folder must be
 * settled before the first request for it.
 */
#include "foundation/access_manager.h"

#include "foundation/log_files.h"
#include "foundation/save_file.h"
#include "foundation/utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

namespace tlx {

namespace {

const QString kVerifierMark = QStringLiteral("$pbkdf2-sha256$");
// Used for new verifiers only. A stored verifier carries its own count, so this number can change
// without making existing passwords fail.
constexpr int kIterations = 20000;
// Must stay a multiple of 4, because the salt is filled as 32-bit words: 16 bytes are 4 words.
constexpr int kSaltBytes = 16;
// Serves both the derivation and the length check in parseVerifier. With another size, verifiers
// already stored would no longer parse and would be compared as plain passwords.
constexpr int kKeyBytes = 32;
constexpr int kInflateChunk = 2048;

std::unique_ptr<TTLXAccessManager> &instance()
{
    // Held inside the function so that getting and freeing work on the same pointer.
    static std::unique_ptr<TTLXAccessManager> manager;
    return manager;
}

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length without an early exit, so the time taken does
    // not tell where the first mismatch lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray deriveKey(const QString &APassword, const QByteArray &ASalt, int AIterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, APassword.toUtf8(), ASalt,
                                              AIterations, kKeyBytes);
}

struct ParsedVerifier
{
    // Set last, after all checks. Until then the other fields may be partly filled and mean
    // nothing.
    bool Valid = false;
    int Iterations = 0;
    QByteArray Salt;
    QByteArray Key;
};

ParsedVerifier parseVerifier(const QString &AValue)
{
    ParsedVerifier v;
    if (!AValue.startsWith(kVerifierMark))
        return v;
    // Base64 has no '$', so splitting cannot cut a salt or a key: "20000$<salt>$<key>" gives
    // exactly three parts.
    const QStringList parts = AValue.mid(kVerifierMark.size()).split(u'$');
    if (parts.size() != 3)
        return v;
    bool ok = false;
    v.Iterations = parts[0].toInt(&ok);
    // The count comes from the file and decides how long a check runs, hence the upper bound;
    // below 1 there is nothing to derive.
    if (!ok || v.Iterations < 1 || v.Iterations > 10000000)
        return v;
    // Strict decoding makes a mistyped character reject the whole value instead of yielding other
    // bytes that would never match.
    const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != kKeyBytes)
        return v;
    v.Salt = salt.decoded;
    v.Key = key.decoded;
    v.Valid = true;
    return v;
}

// Inflates one zlib stream; what follows its end is ignored. False when
// the stream is damaged or cut short.
bool inflateStream(const QByteArray &AIn, QByteArray &AOut)
{
    // Zeroed because inflateInit reads the allocator and input fields; null allocators select
    // zlib's defaults.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(AIn.constData()));
    zs.avail_in = uInt(AIn.size());
    char chunk[kInflateChunk];
    int rc = Z_OK;
    // Each round empties one chunk, so the result may be of any length: 5000 bytes arrive as 2048,
    // 2048 and 904.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_OK || rc == Z_STREAM_END)
            AOut.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            break; // cut short
    }
    inflateEnd(&zs);
    // Bytes inflated before an error remain in AOut, so the caller must look at the result before
    // using them. The end mark is reached only after zlib has verified the checksum.
    return rc == Z_STREAM_END;
}

void appendString(QByteArray &AOut, const QString &AValue)
{
    char len[4];
    // The length counts UTF-16 units, not bytes: "ab" is stored as 02 00 00 00 61 00 62 00, with 2
    // for its four bytes of text.
    qToLittleEndian<qint32>(qint32(AValue.size()), len);
    AOut.append(len, 4);
    for (QChar c : AValue) {
        AOut.append(char(c.unicode() & 0xFF));
        AOut.append(char(c.unicode() >> 8));
    }
}

bool readString(const QByteArray &AIn, qsizetype &APos, QString &AValue)
{
    // On failure AValue is untouched, but APos may already stand behind the length, so the caller
    // must stop reading.
    if (AIn.size() - APos < 4)
        return false;
    const qint32 len = qFromLittleEndian<qint32>(AIn.constData() + APos);
    APos += 4;
    // The remaining bytes are halved rather than the length doubled, which could overflow for a
    // damaged length. With 5 bytes left 2 units fit, so a length of 3 is refused.
    if (len < 0 || (AIn.size() - APos) / 2 < len)
        return false;
    AValue = QString::fromUtf16(reinterpret_cast<const char16_t *>(AIn.constData() + APos), len);
    APos += qsizetype(len) * 2;
    return true;
}

} // namespace

// ---- verifiers ----------------------------------------------------------

QString MakePasswordVerifier(const QString &APassword)
{
    // An empty password stays an empty string, since that is how HasPassword and PasswordMatches
    // recognise a level without one.
    if (APassword.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray key = deriveKey(APassword, salt, kIterations);
    return kVerifierMark + QString::number(kIterations) + u'$' + QString::fromLatin1(salt.toBase64())
           + u'$' + QString::fromLatin1(key.toBase64());
}

bool IsPasswordVerifier(const QString &AValue) { return parseVerifier(AValue).Valid; }

bool PasswordMatches(const QString &AStored, const QString &APassword)
{
    if (AStored.isEmpty())
        return APassword.isEmpty();
    const ParsedVerifier v = parseVerifier(AStored);
    // The salt and count of the stored verifier are used, not the current constants; otherwise the
    // derived key could not agree.
    if (v.Valid)
        return constantTimeEqual(deriveKey(APassword, v.Salt, v.Iterations), v.Key);
    // A password kept in itself by an older file: compared exactly.
    const QByteArray stored(reinterpret_cast<const char *>(AStored.utf16()), AStored.size() * 2);
    const QByteArray given(reinterpret_cast<const char *>(APassword.utf16()), APassword.size() * 2);
    return constantTimeEqual(stored, given);
}

QByteArray EncodePasswordFile(bool AActive, const QString &A1, const QString &A2, const QString &A3)
{
    // The order of the fields is the file format: LoadPasswordFile reads the flag, then
    // administrator, supervisor and operator.
    QByteArray content;
    content.append(char(AActive ? 1 : 0));
    appendString(content, A1);
    appendString(content, A2);
    appendString(content, A3);
    // The bound is the worst case; compress2 replaces it with the real length, to which the buffer
    // is then cut. Three empty strings still make 1 + 3 * 4 = 13 bytes of content, so an empty
    // result can only mean failure.
    uLongf size = compressBound(uLong(content.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                  reinterpret_cast<const Bytef *>(content.constData()), uLong(content.size()),
                  Z_DEFAULT_COMPRESSION)
        != Z_OK)
        return QByteArray();
    packed.resize(qsizetype(size));
    return packed;
}

// ---- actions ------------------------------------------------------------

TTLXAccessAction::TTLXAccessAction(TTLXAccessActionType AAccessActionType, TTLXAccessModeSet AAccessModeSet)
    : fAccessActionType(AAccessActionType)
    , fAccessModeSet(AAccessModeSet.Include(amOff))
{
}

// ---- manager ------------------------------------------------------------

TTLXAccessManager::TTLXAccessManager()
{
    InitAccessAction();
    LoadPasswordFile();
}

// The name is joined without a separator, so the folder has to end in one. It is built anew on
// each call and follows a changed program folder.
QString TTLXAccessManager::PasswordFileName() { return GetExeDir() + QStringLiteral("Plugins/sysfile3.asz"); }

void TTLXAccessManager::InitAccessAction()
{
    // Cleared first so that a repeated call does not double the table.
    fAccessActionList.clear();
    auto add = [this](TTLXAccessActionType a, TTLXAccessModeSet s) {
        fAccessActionList.push_back(std::make_unique<TTLXAccessAction>(a, s));
    };
    // Each action needs an entry here, because HasAccessMode refuses one it does not find. No
    // entry names amOperator, so that level gets none of these actions.
    add(aatTbsSetting_Access, {amAdmin});
    add(aatFiscalStatistic, {amAdmin});
    add(aatPopupMenuOtherDevice, {amAdmin, amSupervisor});
    add(aatScenariyEditor, {amAdmin, amSupervisor});
    add(aatPopupMenuSettingComplect, {amAdmin, amSupervisor});
    add(aatTbsSetting_OtheSettings, {amAdmin, amSupervisor});
    add(aatCorrectGameTime, {amAdmin, amSupervisor});
}

void TTLXAccessManager::LoadPasswordFile()
{
    // Everything is reset before reading, so values of an earlier load cannot survive a failed
    // one. The current level is left as it is.
    fAccessActive = false;
    fAdminPassword.clear();
    fSupervisorPassword.clear();
    fOperatorPassword.clear();
    fValuesRead = 0;

    QFile file(PasswordFileName());
    if (!file.exists()) {
        fFileState = TPasswordFileState::Missing;
        return;
    }
    // Damage is assumed until the last value has been read, so the exits in between need not set
    // the state.
    fFileState = TPasswordFileState::Damaged;
    if (!file.open(QIODevice::ReadOnly)) {
        fAccessActive = true;
        return;
    }
    QByteArray content;
    const bool streamOk = inflateStream(file.readAll(), content);
    qsizetype pos = 0;
    bool ok = streamOk && !content.isEmpty();
    if (ok) {
        // Any non-zero byte switches access control on; the writer uses 1.
        fAccessActive = content[0] != 0;
        pos = 1;
    }
    QString *values[] = {&fAdminPassword, &fSupervisorPassword, &fOperatorPassword};
    // Reading stops at the first failure, so fValuesRead also tells which levels are known. If it
    // is 2, the administrator's and supervisor's values were read and level 3, the operator's, was
    // not.
    for (QString *v : values) {
        if (!ok)
            break;
        ok = readString(content, pos, *v);
        if (ok)
            ++fValuesRead;
    }
    if (ok) {
        fFileState = TPasswordFileState::Read;
        return;
    }
    // A damaged file must not open the program to everyone.
    fAccessActive = true;
}

bool TTLXAccessManager::SavePasswordFile()
{
    fSaveError.clear();
    // A plain password becomes a verifier in memory before it is written. A value that already is
    // one must be skipped: derived a second time, it would no longer match its password.
    for (QString *v : {&fAdminPassword, &fSupervisorPassword, &fOperatorPassword})
        if (!v->isEmpty() && !IsPasswordVerifier(*v))
            *v = MakePasswordVerifier(*v);

    const QByteArray packed = EncodePasswordFile(fAccessActive, fAdminPassword, fSupervisorPassword,
                                                 fOperatorPassword);
    const QString name = PasswordFileName();
    if (packed.isEmpty()) {
        fSaveError = QStringLiteral("compression failed");
        return false;
    }
    if (!QDir().mkpath(QFileInfo(name).absolutePath())) {
        fSaveError = QStringLiteral("cannot create the folder \"%1\"").arg(QFileInfo(name).absolutePath());
        return false;
    }
    // The old file is replaced at the commit, so a failed open, permission change or write leaves
    // it in place.
    QSaveFile file(name);
    // The verifiers are the user's alone, from the temporary file's first
    // byte on and whatever an older file allowed.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(packed) != packed.size() || !CommitSaveFile(file)) {
        fSaveError = file.errorString();
        return false;
    }
    // File and memory now agree, which also lifts the limits set by an earlier damaged load.
    fFileState = TPasswordFileState::Read;
    fValuesRead = 3;
    return true;
}

bool TTLXAccessManager::SetPasswords(bool AActive, const TPasswordChange &AAdminPass,
                                     const TPasswordChange &ASupervisorPass, const TPasswordChange &AOperatorPass)
{
    // In the order of the level numbers, so that level - 1 is the index. The refusal comes before
    // any assignment. With one value read from a damaged file, the administrator's may be kept,
    // but the other two must be given.
    const TPasswordChange *changes[] = {&AAdminPass, &ASupervisorPass, &AOperatorPass};
    if (fFileState == TPasswordFileState::Damaged)
        for (int level = 1; level <= 3; ++level)
            if (!*changes[level - 1] && level > fValuesRead) {
                fSaveError = QStringLiteral("the stored passwords could not be read: enter every password anew");
                return false;
            }
    fAccessActive = AActive;
    QString *values[] = {&fAdminPassword, &fSupervisorPassword, &fOperatorPassword};
    // A present but empty entry removes the password; an absent one leaves the stored value alone.
    for (int i = 0; i < 3; ++i)
        if (*changes[i])
            *values[i] = MakePasswordVerifier(**changes[i]);
    // Set before saving: even if that fails, all three values in memory are known, and a second
    // attempt may keep them.
    fValuesRead = 3;
    return SavePasswordFile();
}

QString *TTLXAccessManager::storedValue(TTLXAccessMode AAccessMode)
{
    switch (AAccessMode) {
    case amAdmin: return &fAdminPassword;
    case amSupervisor: return &fSupervisorPassword;
    case amOperator: return &fOperatorPassword;
    case amOff: break;
    }
    // No password leads to amOff; HasValidatePass answers false for the null.
    return nullptr;
}

bool TTLXAccessManager::HasPassword(TTLXAccessMode AAccessMode) const
{
    switch (AAccessMode) {
    case amAdmin: return !fAdminPassword.isEmpty();
    case amSupervisor: return !fSupervisorPassword.isEmpty();
    case amOperator: return !fOperatorPassword.isEmpty();
    case amOff: break;
    }
    return false;
}

bool TTLXAccessManager::HasValidatePass(TTLXAccessMode AAccessMode, const QString &APass)
{
    // Points into the manager, so a verifier made by SavePasswordFile below replaces the very
    // value looked at here.
    QString *stored = storedValue(AAccessMode);
    if (!stored)
        return false;
    // Levels are stored in order: a value the damaged file did not yield
    // was never set, and an empty entry must not pass for it. Nor does an
    // empty entry open any level of a damaged file: an empty value read
    // from it may be the damage itself.
    if (fFileState == TPasswordFileState::Damaged && (int(AAccessMode) > fValuesRead || APass.isEmpty()))
        return false;
    if (!PasswordMatches(*stored, APass))
        return false;
    fCurrentAccessMode = AAccessMode;
    // A damaged file is never overwritten behind the operator's back.
    if (fFileState == TPasswordFileState::Read && !stored->isEmpty() && !IsPasswordVerifier(*stored)
        && !SavePasswordFile())
        GetLogFile()->WriteError(QStringLiteral("Save password file: ") + fSaveError);
    // The entry was right, so a failed rewrite is only logged. The verifier it made stays in
    // memory, and later checks do not try the rewrite again until the file is reloaded.
    return true;
}

bool TTLXAccessManager::HasAccessMode(TTLXAccessActionType AAccessActionType) const
{
    // While the level is amOff every listed action passes, because the action's constructor adds
    // amOff to each set.
    for (const auto &action : fAccessActionList)
        if (action->AccessActionType() == AAccessActionType)
            return action->AccessModeSet().Contains(fCurrentAccessMode);
    return false;
}

void TTLXAccessManager::SetAccessMode(TTLXAccessMode AAccessMode)
{
    // Stored before the event so that a handler asking for the current level sees the new one. The
    // event comes even when the level did not change.
    fCurrentAccessMode = AAccessMode;
    if (fOnChangeAccessMode)
        fOnChangeAccessMode(this, AAccessMode);
}

TTLXAccessManager *GetAccessManager()
{
    auto &m = instance();
    if (!m)
        m = std::make_unique<TTLXAccessManager>();
    return m.get();
}

// Pointers handed out earlier become invalid. A later GetAccessManager makes a new manager, which
// reads the file again and starts at amOff.
void FreeAccessManager() { instance().reset(); }

} // namespace tlx
