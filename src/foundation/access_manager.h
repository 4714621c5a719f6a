#pragma once
// Access levels: whether access control is on, one password verifier per
// level, the level of the current user and the table of guarded actions.
// The settings live in the compressed file "Plugins/sysfile3.asz" of the
// program folder, readable by the user alone (0600). Passwords are kept
// only as salted one-way verifiers; the manager never hands a stored value
// out. GUI thread only.

#include "foundation/types.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tlx {

enum TTLXAccessMode : int { amOff = 0, amAdmin = 1, amSupervisor = 2, amOperator = 3 };
using TTLXAccessModeSet = TSmallSet<TTLXAccessMode, 0, 3>;

enum TTLXAccessActionType : int {
    aatPopupMenuOtherDevice = 0,
    aatScenariyEditor = 1,
    aatPopupMenuSettingComplect = 2,
    aatFiscalStatistic = 3,
    aatTbsSetting_Access = 4,
    aatTbsSetting_OtheSettings = 5,
    aatCorrectGameTime = 6
};

class TTLXAccessManager;
using TChangeAccessModeEvent = std::function<void(TTLXAccessManager *Sender, TTLXAccessMode AAccessMode)>;

class TTLXAccessAction
{
public:
    // amOff is always allowed: with access control off nothing is guarded.
    TTLXAccessAction(TTLXAccessActionType AAccessActionType, TTLXAccessModeSet AAccessModeSet);

    TTLXAccessActionType AccessActionType() const { return fAccessActionType; }
    TTLXAccessModeSet AccessModeSet() const { return fAccessModeSet; }

private:
    TTLXAccessActionType fAccessActionType;
    TTLXAccessModeSet fAccessModeSet;
};

// How the last reading of the password file ended.
enum class TPasswordFileState { Missing, Read, Damaged };

class TTLXAccessManager
{
public:
    TTLXAccessManager();
    TTLXAccessManager(const TTLXAccessManager &) = delete;
    TTLXAccessManager &operator=(const TTLXAccessManager &) = delete;

    // "Plugins/sysfile3.asz" in the program folder.
    static QString PasswordFileName();

    // A missing file means access control off. A file that is present but
    // cannot be read to its end fails closed: access control stays on, a
    // level whose value was not read accepts no password, and no level
    // accepts an empty one.
    void LoadPasswordFile();
    // Creates "Plugins" when needed and replaces the file through a save
    // file; false and SaveError() when the file could not be written.
    bool SavePasswordFile();
    QString SaveError() const { return fSaveError; }
    TPasswordFileState PasswordFileState() const { return fFileState; }

    // A level's new password (an empty one included), or std::nullopt to
    // keep the stored one.
    using TPasswordChange = std::optional<QString>;
    // Stores the flag and the verifiers of the passwords as entered, then
    // saves; the result is that of the save (the settings stay in memory).
    // Keeping a level that a damaged file did not yield is refused (false,
    // SaveError(), nothing changed): it would keep an unknown value.
    bool SetPasswords(bool AActive, const TPasswordChange &AAdminPass, const TPasswordChange &ASupervisorPass,
                      const TPasswordChange &AOperatorPass);

    // On success the level becomes current, without OnChangeAccessMode.
    bool HasValidatePass(TTLXAccessMode AAccessMode, const QString &APass);
    bool HasAccessMode(TTLXAccessActionType AAccessActionType) const;

    void SetAccessMode(TTLXAccessMode AAccessMode);
    void SetAdminMode() { SetAccessMode(amAdmin); }
    void SetSupervisorMode() { SetAccessMode(amSupervisor); }
    void SetOperatorMode() { SetAccessMode(amOperator); }
    void SetOffMode() { SetAccessMode(amOff); }

    void InitAccessAction();

    bool HasAccessActive() const { return fAccessActive; }
    TTLXAccessMode CurrentAccessMode() const { return fCurrentAccessMode; }
    // Whether a level has a password set at all (the settings page shows
    // a masked placeholder for it instead of the stored value).
    bool HasPassword(TTLXAccessMode AAccessMode) const;

    void SetOnChangeAccessMode(TChangeAccessModeEvent AEvent) { fOnChangeAccessMode = std::move(AEvent); }

private:
    QString *storedValue(TTLXAccessMode AAccessMode);

    bool fAccessActive = false;
    QString fAdminPassword;
    QString fSupervisorPassword;
    QString fOperatorPassword;
    std::vector<std::unique_ptr<TTLXAccessAction>> fAccessActionList;
    TTLXAccessMode fCurrentAccessMode = amOff;
    TChangeAccessModeEvent fOnChangeAccessMode;
    TPasswordFileState fFileState = TPasswordFileState::Missing;
    int fValuesRead = 0; // stored values read intact by the last load
    QString fSaveError;
};

// The singleton, made on first use (the start-up makes it early so that the
// password file is read before anything asks) and freed at shut-down.
TTLXAccessManager *GetAccessManager();
void FreeAccessManager();

// Verifiers: "$pbkdf2-sha256$<iterations>$<salt>$<key>", salt and key in
// base64. Anything else stored in the file is a password kept in itself.
QString MakePasswordVerifier(const QString &APassword);
bool IsPasswordVerifier(const QString &AValue);
// Compares in constant time for equal lengths; an empty stored value
// matches only an empty entry.
bool PasswordMatches(const QString &AStored, const QString &APassword);

// The file format, exposed for its tests: the zlib stream of the active
// byte and the three length-prefixed UTF-16LE strings.
QByteArray EncodePasswordFile(bool AActive, const QString &A1, const QString &A2, const QString &A3);

} // namespace tlx
