/*
 * Switches the console between setup, live and unattended, checks and stores the passwords, and
 * sets which sections and channel modules are restricted in Live. Commands reach SetSecurityMode
 * directly or through SetSecurityModeCommand, which delays the switch to unattended with a timer.
 * The mode itself lives in ControllerSettings, so ResetConsoleLock leaves it alone, while
 * ConsoleLockState keeps the password hashes, the previous mode and the count of wrong attempts.
 * Passwords are loaded when the console settings are read and saved after each password command.
 */
#include "settings/ConsoleLock.h"

#include <algorithm>
#include <cctype>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LiveSecurity.h"
#include "foundation/LogFile.h"
#include "foundation/SessionState.h"
#include "external/RemoteDLLHub.h"
#include "external/WavesLink.h"
#include "links/NetMessages.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/IniFiles.h"
#include "platform/PasswordHash.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "settings/ConsoleSettingsFile.h"

namespace zx {

namespace {

constexpr uint16_t CLSetlistAddEntrySection = 1790;
constexpr uint32_t CLSecurityChangeDelayMs = 300;
constexpr uint8_t CLFirstUnlockableModule = 40;
constexpr char CLSecuritySection[] = "Security";
constexpr char CLLiveKey[] = "LivePassword", CLUnattendedKey[] = "UnattendedPassword", CLMasterKey[] = "MasterPassword";

uint8_t& CLMode() { return ControllerSettings().ConsoleLockState; }

void CLLog(const std::string& Text) { WriteLogLine(Text, "Console lock"); }

// OSC and the remote-control library may only lock the console further: they can be reached by
// anyone on the network, and these commands carry no password.
bool CLOnlyTightens() {
    const tCommandSource s = CurrentCommandSource();
    return s == tCommandSource::OSC || s == tCommandSource::RemoteLibrary;
}

void CLRefused(const char* What) { CLLog(std::string("Refused from a remote source: ") + What); }

std::string CLLowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string CLModelPassword() { return CLLowerCase(ConsoleModel(Session().ConsoleType).ShortName); }

// Empty text keeps an empty hash, and CLMatches relies on this: an empty hash means the empty
// password, which only empty text matches.
std::string CLHashOf(const std::string& Text) { return Text.empty() ? std::string() : HashPassword(Text); }

bool CLMatches(const std::string& Text, const std::string& Hash) {
    return Hash.empty() ? Text.empty() : PasswordMatches(Text, Hash);
}

void CLResetPasswords() {
    auto& st = ConsoleLockState();
    st.LiveHash.clear();
    st.UnattendedHash = CLHashOf(CLModelPassword());
}

void CLSavePasswordsLogged() {
    try {
        // A failed write is logged and goes no further, so the new password stays in force in
        // memory and SetPasswordCommand can still broadcast it.
        SaveSecurityPasswords();
    } catch (const std::exception& e) {
        CLLog(e.what());
    }
}

} // namespace

// ==== State ====

tConsoleLockState& ConsoleLockState() {
    static tConsoleLockState s;
    return s;
}

void ResetConsoleLock() {
    ConsoleLockState() = tConsoleLockState{};
    // A switch still waiting on the timer would otherwise act on the freshly reset state.
    SecurityChangeDelay().Timer().SetEnabled(false);
}

[[maybe_unused]] const bool ConsoleLockResetRegistered = RegisterUnitReset("ConsoleLock", [] { ResetConsoleLock(); });

uint8_t SecurityMode() { return CLMode(); }
uint8_t PreviousSecurityMode() { return ConsoleLockState().PreviousMode; }
bool LivePasswordEmpty() { return ConsoleLockState().LiveHash.empty(); }
bool UnattendedPasswordEmpty() { return ConsoleLockState().UnattendedHash.empty(); }

bool IsMasterPassword(const std::string& Text) {
    std::string& master = ConsoleLockState().MasterHash;
    if (master.empty()) master = HashPassword(DefaultMasterPassword);
    return PasswordMatches(Text, master);
}

bool IsLivePassword(const std::string& Text) { return CLMatches(Text, ConsoleLockState().LiveHash); }
bool IsUnattendedPassword(const std::string& Text) { return CLMatches(Text, ConsoleLockState().UnattendedHash); }

uint32_t NoteWrongUnattendedPassword() {
    int32_t& n = ConsoleLockState().WrongAttempts;
    // The cap at 16 limits the shift to 15 bits. The wait doubles with each wrong attempt, up to
    // WrongPasswordLongestWaitMs: the third shifts by 2, giving four times the first wait.
    n = std::min(n + 1, 16);
    return std::min<uint32_t>(WrongPasswordFirstWaitMs << (n - 1), WrongPasswordLongestWaitMs);
}

// ==== The delayed switch ====

tSecurityChangeDelay::tSecurityChangeDelay() : FTimer(std::make_unique<TTimer>(nullptr)) {
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this](TObject* S) { OnTime(S); };
}

tSecurityChangeDelay::~tSecurityChangeDelay() = default;

void tSecurityChangeDelay::Invoke(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                  bool bToNetwork) {
    Sender = aSender;
    ID = anID;
    Index = anIndex;
    Value = aValue;
    ToNetwork = bToNetwork;
    // Off and on again starts the 300 ms afresh. The fields hold one request, so a second Invoke
    // while one is pending replaces it and a single switch follows.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(CLSecurityChangeDelayMs);
    FTimer->SetEnabled(true);
}

void tSecurityChangeDelay::OnTime(TObject* /*Sender*/) {
    // Stopped before the switch, so that it fires once per Invoke and Pending is already false
    // while SetSecurityMode runs.
    FTimer->SetEnabled(false);
    SetSecurityMode(Sender, ID, Index, Value, ToNetwork);
}

bool tSecurityChangeDelay::Pending() const { return FTimer->Enabled(); }

tSecurityChangeDelay& SecurityChangeDelay() {
    static tSecurityChangeDelay d;
    return d;
}

// ==== The mode switch ====

void SetSecurityMode(tCommandList* /*Sender*/, uint16_t SubID, int32_t Index, int32_t NewMode, bool ToNetwork) {
    if (NewMode < smSetup || NewMode > smUnattended) return;
    // Relies on the modes rising in strictness from smSetup to smUnattended: from OSC or the
    // remote library, live to unattended passes, while live to setup is refused and logged.
    if (CLOnlyTightens() && NewMode < CLMode()) return CLRefused("leaving a security mode");
    auto& st = ConsoleLockState();
    tConsoleLockFormCalls& forms = ConsoleLockFormCalls();
    // Leaving Unattended shows the panel.
    if (CLMode() == smUnattended) forms.OpenSecurityPanel();
    // Must come before the assignment below, while CLMode still holds the old mode. A repeated
    // unattended request does not overwrite the remembered mode.
    if (NewMode == smUnattended && CLMode() != smUnattended) st.PreviousMode = CLMode();
    CLMode() = static_cast<uint8_t>(NewMode);
    if (NewMode != smUnattended) st.WrongAttempts = 0;
    const bool enabled = NewMode != smUnattended;
    forms.EnableScreens(enabled);
    forms.ShowPasswordPrompt(!enabled);
    // Unattended leaves the flag as it was; only setup clears it and only live sets it.
    uint16_t& misc = ConsoleMapGlobals().ConsoleRec.MiscOptions;
    if (NewMode == smSetup) misc &= static_cast<uint16_t>(~LiveActiveOption);
    else if (NewMode == smLive) misc |= LiveActiveOption;
    if (NewMode == smLive) {
        forms.EndLiveEdits(LiveSecurityState().Sections);
        CommandList().Execute(CLSetlistAddEntrySection, 0, 0, 0, false);
    }
    if (WavesLink().LinkUp) Waves_SetOperationMode(NewMode == smSetup ? 0 : 1);
    forms.SecurityModeChanged();
    if (ToNetwork) {
        int32_t value = NewMode;
        // This command numbers its values differently from the modes, 1 for unattended and 2 for
        // live, so the mode is turned back into that coding before it is broadcast.
        if (SubID == scSetSecurityMode) value = NewMode == smUnattended ? 1 : 2;
        LinkCalls().NetBroadcastMirrorCommand(SecurityCommandSection, SubID, Index, true, value);
    }
    // The remote library hears only locked or not (nothing while it is not loaded).
    RemoteConsoleLockChanged(NewMode);
}

void SetSecurityModeCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    // This command cannot leave unattended. Value 2 acts at once, and only from setup; value 1
    // goes through the delay, so the mode changes about 300 ms later.
    if (CLMode() == smUnattended) return;
    if (Value == 2 && CLMode() == smSetup) SetSecurityMode(Sender, SubID, Index, smLive, ToNetwork);
    else if (Value == 1) SecurityChangeDelay().Invoke(Sender, SubID, Index, smUnattended, ToNetwork);
}

// ==== Passwords ====

void SetPasswordCommand(tCommandList* /*Sender*/, uint16_t SubID, int32_t Index, const std::string& Value,
                        bool ToNetwork) {
    // Index 0 restores the defaults, 1 sets the live password and 2 the unattended one. A peer's
    // value is taken as a hash, while other text is cut to PasswordMaxLength and hashed here, so
    // the broadcast carries a hash or an empty string, not the typed text.
    auto& st = ConsoleLockState();
    std::string sent;
    if (Index == 0) {
        CLResetPasswords();
    } else if (Index == 1 || Index == 2) {
        std::string& hash = Index == 1 ? st.LiveHash : st.UnattendedHash;
        if (CurrentCommandSource() == tCommandSource::Peer) {
            // Peers send the hash they stored (an empty text is the empty password).
            if (Value.empty() || IsPasswordHash(Value)) hash = Value;
            else CLLog("A peer's password change was not understood (no password hash)");
        } else {
            std::string text = Value.substr(0, std::min(Value.size(), PasswordMaxLength));
            hash = CLHashOf(text);
        }
        sent = hash;
    }
    CLSavePasswordsLogged();
    if (ToNetwork) NetBroadcastCommandString(SecurityCommandSection, SubID, Index, sent);
}

// Settings in "/a/b/s.ini" give "/a/b/" plus SecurityFileName; a path without a slash gives the
// bare file name. With no settings file the result is empty, and loading and saving then do
// nothing.
std::string SecurityFilePath() {
    const std::string& settings = Globals().SettingsFile;
    if (settings.empty()) return {};
    const size_t slash = settings.find_last_of('/');
    return (slash == std::string::npos ? std::string() : settings.substr(0, slash + 1)) + SecurityFileName;
}

void LoadSecurityPasswords() {
    const std::string file = SecurityFilePath();
    if (file.empty()) return;
    auto& st = ConsoleLockState();
    // Defaults go in first, so a missing file, a missing key or an unrecognised value leaves them
    // standing. Clearing the master hash lets IsMasterPassword make the default one when next
    // asked.
    CLResetPasswords();
    st.MasterHash.clear();
    if (!FileExists(file)) return;
    const TIniFile ini(file);
    const auto read = [&](const char* Key, std::string& Hash) {
        // An absent key keeps the default, while a live or unattended key with an empty value sets
        // the empty password.
        if (!ini.ValueExists(CLSecuritySection, Key)) return;
        const std::string v = ini.ReadString(CLSecuritySection, Key, "");
        if (v.empty() || IsPasswordHash(v)) Hash = v;
        else CLLog(std::string("The security file's ") + Key + " is not a password hash: the default applies");
    };
    read(CLLiveKey, st.LiveHash);
    read(CLUnattendedKey, st.UnattendedHash);
    std::string master;
    read(CLMasterKey, master);
    // The master password is never empty.
    if (!master.empty()) st.MasterHash = master;
}

void SaveSecurityPasswords() {
    const std::string file = SecurityFilePath();
    if (file.empty()) return;
    auto& st = ConsoleLockState();
    IsMasterPassword({});   // makes the master hash when none was read
    TIniFile ini(file);
    ini.BeginUpdate();
    ini.WriteString(CLSecuritySection, CLLiveKey, st.LiveHash);
    ini.WriteString(CLSecuritySection, CLUnattendedKey, st.UnattendedHash);
    ini.WriteString(CLSecuritySection, CLMasterKey, st.MasterHash);
    if (!ini.EndUpdate()) throw EInOutError("Unable to write to " + file);
}

// ==== Live restrictions and secure modules ====

void ChangeLiveRestriction(tCommandList* /*Sender*/, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    uint32_t& set = LiveSecurityState().Sections;
    const bool inRange = Index >= 0 && Index <= 31;
    // Resolved before the refusal check, so a toggle that would clear a bit counts as clearing,
    // and the network gets the result rather than -1. With set 0b100 and Index 2, -1 becomes 0.
    if (Value == -1) Value = inRange && (set & (1u << Index)) != 0 ? 0 : 1;
    if (CLOnlyTightens() && Value == 0) return CLRefused("clearing a Live restriction");
    if (inRange) {
        if (Value == 0) set &= ~(1u << Index);
        else set |= 1u << Index;
    }
    ConsoleLockFormCalls().LiveRestrictionsChanged(false);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(LiveSecurityCommandSection, SubID, Index, true, Value);
}

void ChannelsLiveRestriction(tCommandList* /*Sender*/, uint16_t SubID, int32_t Index, int32_t Value,
                             bool ToNetwork) {
    if (CLOnlyTightens() && Value == 1) return CLRefused("unlocking a channel module");
    // Index packs two numbers: the high 16 bits name a group when below 256, otherwise a channel,
    // and the low 16 bits the module. 0x00050003 is module 3 of every channel in group 5;
    // 0x01020003 is module 3 of channel 258.
    const uint32_t index = static_cast<uint32_t>(Index);
    const uint32_t channelID = index >> 16;
    const uint32_t module = index & 0xFFFF;
    // Here 1 unlocks and anything else locks, the reverse of ChangeLiveRestriction, where 1 sets
    // the restriction.
    const bool lock = Value != 1;
    if (const tConsole* console = Console(); console && module < CLFirstUnlockableModule) {
        const auto mark = [&](tChannel& c) { c.DataRec.SetSecureModule(static_cast<uint8_t>(module), lock); };
        if (channelID < 256) {
            if (tGroup* g = console->FindGroup(static_cast<uint8_t>(channelID)))
                for (tChannel* c : *g)
                    if (c) mark(*c);
        } else if (tChannel* c = console->FindChannelID(static_cast<uint16_t>(channelID))) {
            mark(*c);
        }
    }
    // The no-refresh command does the same marking without this form update, which suits a caller
    // that changes many modules in a row.
    if (SubID == lsChannelsLiveRestriction) ConsoleLockFormCalls().LiveRestrictionsChanged(true);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(LiveSecurityCommandSection, SubID, Index, true, Value);
}

// ==== Registration ====

void RegisterSecurityCommands() {
    tCommandList& list = CommandList();
    // When the first command is already listed, nothing is registered or subscribed again.
    if (list.Find(SecurityCommandSection, scSecurityMode)) return;
    list.CreateItem(SecurityCommandSection, scSecurityMode, "Console Security mode", 0, &SetSecurityMode, 0, 2,
                    {"setup", "live", "unattended"});
    list.CreateTextItem(SecurityCommandSection, scSetPassword, "Set Password", 0, &SetPasswordCommand);
    list.CreateItem(SecurityCommandSection, scSetSecurityMode, "Set Security Mode", 200, &SetSecurityModeCommand, 1, 2,
                    {"", "unattended", "live"});
    list.CreateItem(LiveSecurityCommandSection, lsChangeLiveRestriction, "Change Live Restriction", 0,
                    &ChangeLiveRestriction, 0, 1);
    list.CreateItem(LiveSecurityCommandSection, lsChannelsLiveRestriction, "Channels Live Restriction", 0,
                    &ChannelsLiveRestriction, 0, 1);
    list.CreateItem(LiveSecurityCommandSection, lsChannelsLiveRestrictionNoRefresh, "Channels Live Restriction no-re",
                    0, &ChannelsLiveRestriction, 0, 1);
    static tSubscription read;
    read = ConsoleSettingsRead().Subscribe([] { LoadSecurityPasswords(); });
}

} // namespace zx
