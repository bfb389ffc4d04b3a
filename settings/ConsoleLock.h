#pragma once
// The console lock: the security mode (Setup, Live, Unattended) with everything a switch does,
// the Live and Unattended passwords (kept only as salted hashes, in a file of their own), the
// Live restriction set and the per-channel secure modules, and the console commands of
// sections 650 and 655 that change them.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/Upward.h"

namespace zx {

class TTimer;
class TObject;

inline constexpr uint16_t SecurityCommandSection = 650;
inline constexpr uint16_t scSecurityPanel = 0, scSecurityMode = 1, scSetPassword = 2, scSetSecurityMode = 3;
inline constexpr uint16_t LiveSecurityCommandSection = 655;
inline constexpr uint16_t lsLiveSecurityPanel = 0, lsChangeLiveRestriction = 3, lsChannelsLiveRestriction = 4,
                          lsChannelsLiveRestrictionNoRefresh = 5;

// Security modes.
inline constexpr uint8_t smSetup = 0, smLive = 1, smUnattended = 2;
// The console record's MiscOptions bit that marks Live as active.
inline constexpr uint16_t LiveActiveOption = 0x200;
// The master password's built-in value (the security file may hold another one's hash).
inline constexpr char DefaultMasterPassword[] = "Rw6%kB2!xZ8&nQ";
// Passwords are cut to this many characters.
inline constexpr size_t PasswordMaxLength = 31;
// The security file, beside the console settings file.
inline constexpr char SecurityFileName[] = "ConsoleSecurity.ini";
// Wrong Unattended passwords: the first waits this long before the next try, each one after
// twice as long, up to the limit.
inline constexpr uint32_t WrongPasswordFirstWaitMs = 250, WrongPasswordLongestWaitMs = 4000;

// The windows the lock changes (forms live above the model). While nothing is registered the
// bodies do nothing and say so in the log once.
class tConsoleLockFormCalls {
public:
    virtual ~tConsoleLockFormCalls() = default;
    // The Console Security form opens (no broadcast).
    virtual void OpenSecurityPanel() { NoteUnregisteredCall("ConsoleLock.OpenSecurityPanel"); }
    // Main form, overview screen, surface screens and master faders take Enabled.
    virtual void EnableScreens(bool /*Enabled*/) { NoteUnregisteredCall("ConsoleLock.EnableScreens"); }
    // The password prompt is made (Show) or allowed to close and closed.
    virtual void ShowPasswordPrompt(bool /*Show*/) { NoteUnregisteredCall("ConsoleLock.ShowPasswordPrompt"); }
    // Going Live: the edits the restriction set forbids end.
    virtual void EndLiveEdits(uint32_t /*Restrictions*/) { NoteUnregisteredCall("ConsoleLock.EndLiveEdits"); }
    // After a switch: rights re-checked, the status label, the session notes and the Console
    // Security form refreshed.
    virtual void SecurityModeChanged() { NoteUnregisteredCall("ConsoleLock.SecurityModeChanged"); }
    // The restriction set or the secure modules changed; Refresh: the Live restrictions form
    // reads them again when open (else only its buttons).
    virtual void LiveRestrictionsChanged(bool /*Refresh*/) { NoteUnregisteredCall("ConsoleLock.LiveRestrictionsChanged"); }
};
inline tConsoleLockFormCalls& ConsoleLockFormCalls() { return tUpward<tConsoleLockFormCalls>::Get(); }

// Carries a deferred switch into Unattended: Invoke stores the call and starts the 300 ms
// interval (a second Invoke replaces it and starts again); OnTime runs it once.
class tSecurityChangeDelay {
public:
    tSecurityChangeDelay();
    ~tSecurityChangeDelay();
    void Invoke(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool bToNetwork);
    void OnTime(TObject* Sender);
    TTimer& Timer() { return *FTimer; }
    bool Pending() const;

    tCommandList* Sender = nullptr;
    uint16_t ID = 0;
    int32_t Index = 0;
    int32_t Value = 0;
    bool ToNetwork = false;

private:
    std::unique_ptr<TTimer> FTimer;
};
tSecurityChangeDelay& SecurityChangeDelay();

struct tConsoleLockState {
    uint8_t PreviousMode = smSetup;
    // Salted hashes; an empty string is the empty password.
    std::string LiveHash, UnattendedHash, MasterHash;
    // Wrong Unattended passwords since the last unlock.
    int32_t WrongAttempts = 0;
};
tConsoleLockState& ConsoleLockState();
void ResetConsoleLock();

uint8_t SecurityMode();
uint8_t PreviousSecurityMode();
bool LivePasswordEmpty();
bool UnattendedPasswordEmpty();
// Exact, case-sensitive comparisons with the stored password.
bool IsMasterPassword(const std::string& Text);
bool IsLivePassword(const std::string& Text);
bool IsUnattendedPassword(const std::string& Text);
// A wrong Unattended password was typed: how long the prompt waits before the next try.
uint32_t NoteWrongUnattendedPassword();

// The one place where the mode changes (650/1).
void SetSecurityMode(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t NewMode, bool ToNetwork);
// 650/2: Index 0 resets both passwords, 1 sets the Live and 2 the Unattended one. From a peer
// the value is the hash the peer stored; from anywhere else it is the password's text.
void SetPasswordCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, const std::string& Value,
                        bool ToNetwork);
// 650/3: 2 Live at once, 1 Unattended after the delay; never unlocks.
void SetSecurityModeCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
// 655/3: bit Index of the restriction set (-1 toggles, 0 clears, other sets).
void ChangeLiveRestriction(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
// 655/4 and 655/5: Index = ChannelID * 65536 + module type; Value 1 unlocks, other locks.
void ChannelsLiveRestriction(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);

// The passwords' file: read at start (missing keys give the defaults) and written after
// every change, atomically. Nothing happens while the settings path is empty.
std::string SecurityFilePath();
void LoadSecurityPasswords();
void SaveSecurityPasswords();

// Registers 650/1..3 and 655/3..5 (the panels register with their forms), once, and reads the
// passwords whenever the console reads its settings.
void RegisterSecurityCommands();

} // namespace zx
