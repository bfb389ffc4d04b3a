// The console lock wired as the program is: the mode commands from each source, the delayed
// switch, what a switch changes, the passwords kept only as salted hashes, the restriction and
// module-lock commands, and a second console mirroring the mode and the password hash.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/Controller.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/LiveSecurity.h"
#include "foundation/SessionState.h"
#include "foundation/ViewsChanged.h"
#include "links/NetCon.h"
#include "platform/PasswordHash.h"
#include "platform/Timers.h"
#include "settings/ConsoleLock.h"
#include "settings/ConsoleSettingsFile.h"
#include "settings/forms/SecurityForms.h"
#include "session/forms/MainUnit.h"
#include "tests/LogCaptureSupport.h"
#include "tests/NetConsolesSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_ConsoleLockTest {

namespace {

using namespace zx::mainunittest;

// Sends lock commands under a chosen command source and checks the mode, the forms, the files and
// what is broadcast. The source is set by a scope object around the call, since the same command
// is allowed or refused depending on where it came from. Delayed switches are fired through their
// timer instead of being waited for. The file tests point the settings file into the test's
// folder, which moves the security file there as well. The last test runs two consoles in one
// process that share one lock state, so it puts that state back by hand before the receiving side
// acts.
std::string FileText(const std::string& Name) {
    std::ifstream in(Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The whole log, one line after another.
std::string AllLines(const testsupport::tLogCapture& Log) {
    std::string all;
    for (const std::string& l : Log.LinesEndingWith("")) all += l + "\n";
    return all;
}

class ConsoleLock : public settingstest::SecurityFixture {
protected:
    // The source holds for this call and ends with the scope. The last argument true lets the
    // command go out to the network, so that the tests can see whether it did.
    static void Execute(uint16_t SubID, int32_t Value, tCommandSource Source) {
        const tCommandSourceScope from(Source);
        CommandList().Execute(SecurityCommandSection, SubID, 0, Value, true);
    }
    // Puts the console in the mode as the forms would, remembering Previous before Unattended.
    static void StartIn(uint8_t Mode, uint8_t Previous = smSetup) {
        // The switch to Unattended remembers the mode it finds, so Previous has to be set first.
        // Both switches go past the command list and with false, so neither is broadcast.
        SetSecurityMode(nullptr, scSecurityMode, 0, Previous, false);
        SetSecurityMode(nullptr, scSecurityMode, 0, Mode, false);
        // Leaving Unattended opens the panel, so a case that ended there would hand an open panel
        // to the next one.
        CloseSecurityForms();
    }
};

// Names the source in failure messages, where the enum value alone would say little.
std::string SourceName(tCommandSource S) {
    switch (S) {
    case tCommandSource::Local: return "local";
    case tCommandSource::Peer: return "peer";
    case tCommandSource::OSC: return "OSC";
    case tCommandSource::RemoteLibrary: return "remote";
    }
    return "?";
}

TEST_F(ConsoleLock, ModeCommandsFromEachSourceReachTheirModeAtOnceOrAfterTheDelay) {
    struct tCase {
        uint8_t From;
        uint16_t SubID;
        int32_t Value;
        tCommandSource Source;
        uint8_t Now;      // mode right after the command
        uint8_t Later;    // mode once the delay timer fired
        bool Delayed;     // the delay timer runs
        std::string Sent; // broadcast ("" none)
    };
    using S = tCommandSource;
    // The two commands number the modes differently. For 650/3 the value 1 is unattended and 2 is
    // live; for 650/1 it is 0 setup, 1 live and 2 unattended. So 650/3 with 1 from Setup leaves
    // Setup in force, is sent at once as "650/3 1 mode 1", and reaches Unattended when the timer
    // fires. With 2 from Unattended it is refused, as going to Live would be an unlock.
    const std::vector<tCase> cases = {
        // "Set Security Mode": Live at once, Unattended after the delay, never an unlock.
        {smSetup, scSetSecurityMode, 2, S::Local, smLive, smLive, false, "650/3 2 mode 1"},
        {smSetup, scSetSecurityMode, 1, S::Local, smSetup, smUnattended, true, "650/3 1 mode 1"},
        {smLive, scSetSecurityMode, 2, S::Local, smLive, smLive, false, ""},
        {smLive, scSetSecurityMode, 1, S::RemoteLibrary, smLive, smUnattended, true, "650/3 1 mode 1"},
        {smUnattended, scSetSecurityMode, 2, S::Local, smUnattended, smUnattended, false, ""},
        {smUnattended, scSetSecurityMode, 1, S::OSC, smUnattended, smUnattended, false, ""},
        // "Console Security mode": any mode from macros, the forms and peers...
        {smUnattended, scSecurityMode, smSetup, S::Peer, smSetup, smSetup, false, "650/1 0 mode 1"},
        {smLive, scSecurityMode, smSetup, S::Local, smSetup, smSetup, false, "650/1 0 mode 1"},
        {smSetup, scSecurityMode, smUnattended, S::Peer, smUnattended, smUnattended, false, "650/1 2 mode 1"},
        // ...but from OSC and the remote library only a tighter one.
        {smUnattended, scSecurityMode, smSetup, S::RemoteLibrary, smUnattended, smUnattended, false, ""},
        {smUnattended, scSecurityMode, smLive, S::OSC, smUnattended, smUnattended, false, ""},
        {smLive, scSecurityMode, smSetup, S::OSC, smLive, smLive, false, ""},
        {smSetup, scSecurityMode, smLive, S::OSC, smLive, smLive, false, "650/1 1 mode 1"},
        {smLive, scSecurityMode, smUnattended, S::RemoteLibrary, smUnattended, smUnattended, false, "650/1 2 mode 1"},
        // Out of range: nothing.
        {smSetup, scSecurityMode, 3, S::Local, smSetup, smSetup, false, ""},
    };
    for (const tCase& c : cases) {
        const std::string name = std::to_string(c.From) + " 650/" + std::to_string(c.SubID) + " " +
                                 std::to_string(c.Value) + " from " + SourceName(c.Source);
        StartIn(c.From);
        // Made anew for each case and after StartIn, so the list holds just what the command under
        // test sends.
        testsupport::tLinkCallsDouble links;
        std::vector<std::string> sent;
        links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t Sub, int32_t, bool Mode1, int32_t Value) {
            sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(Value) +
                           (Mode1 ? " mode 1" : ""));
        };
        Execute(c.SubID, c.Value, c.Source);
        // Read before the timer fires: a delayed switch must not have changed the mode yet.
        EXPECT_EQ(SecurityMode(), c.Now) << name;
        EXPECT_EQ(SecurityChangeDelay().Pending(), c.Delayed) << name;
        if (SecurityChangeDelay().Pending()) {
            EXPECT_EQ(SecurityChangeDelay().Timer().Interval(), 300u) << name;
            // Fired by hand, so the 300 ms need not pass. Cases without a delay skip this, and
            // their Now and Later are the same mode.
            SecurityChangeDelay().Timer().Fire();
        }
        EXPECT_EQ(SecurityMode(), c.Later) << name;
        EXPECT_FALSE(SecurityChangeDelay().Pending()) << name;
        // 650/1 on the panel's own opening (leaving Unattended) is not sent.
        std::vector<std::string> modeSent;
        // With position 0, rfind matches at the start of the text alone. So "650/0 1", the panel
        // command, is dropped, and "650/1 0 mode 1" stays.
        for (const std::string& s : sent)
            if (s.rfind("650/0", 0) != 0) modeSent.push_back(s);
        EXPECT_EQ(modeSent, c.Sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Sent}) << name;
        // The prompt exists exactly while Unattended.
        EXPECT_EQ(SecurityPasswordForm() != nullptr, c.Later == smUnattended) << name;
        // The main form is disabled for as long as the console is Unattended, and usable again as
        // soon as it is not.
        EXPECT_EQ(MainUnit().MainForm->Enabled(), c.Later != smUnattended) << name;
    }
}

TEST_F(ConsoleLock, UnattendedRemembersTheModeBeforeItAndTheLiveBitFollowsSetupAndLive) {
    // A reference to the console record, so each check below reads the bits as they are at that
    // moment.
    uint16_t& misc = ConsoleMapGlobals().ConsoleRec.MiscOptions;
    StartIn(smLive);
    EXPECT_TRUE(misc & LiveActiveOption);
    Execute(scSecurityMode, smUnattended, tCommandSource::Local);
    // Twice: the first remembered mode stays.
    Execute(scSecurityMode, smUnattended, tCommandSource::Local);
    // Had the second command stored the mode it found, this would be Unattended, and the way back
    // below would lead nowhere.
    EXPECT_EQ(PreviousSecurityMode(), smLive);
    // Unattended leaves the bit alone, so it still tells that the console was in Live before.
    EXPECT_TRUE(misc & LiveActiveOption);
    EXPECT_NE(SecurityPasswordForm(), nullptr);
    // A user close of the prompt is refused.
    SecurityPasswordForm()->Close();
    EXPECT_NE(SecurityPasswordForm(), nullptr);
    // The way the prompt is left: the command goes to the remembered mode, here Live, not to a
    // fixed one.
    Execute(scSecurityMode, PreviousSecurityMode(), tCommandSource::Local);
    EXPECT_EQ(SecurityMode(), smLive);
    // Leaving Unattended shows the panel.
    EXPECT_NE(SecurityForm(), nullptr);
    Execute(scSecurityMode, smSetup, tCommandSource::Local);
    EXPECT_FALSE(misc & LiveActiveOption);
    // A session started with the bit starts in Live, without a broadcast.
    testsupport::tLinkCallsDouble links;
    int sent = 0;
    links.OnNetBroadcastMirrorCommand = [&](uint16_t, uint16_t, int32_t, bool, int32_t) { ++sent; };
    ConsoleLockCalls().SetSecurityModeStart();
    EXPECT_EQ(SecurityMode(), smLive);
    EXPECT_EQ(sent, 0);
}

TEST_F(ConsoleLock, ThePanelFollowsThePanelRuleAndTheDelayKeepsOnlyTheLastSwitch) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t Sub, int32_t, bool Mode1, int32_t Value) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(Value) +
                       (Mode1 ? " mode 1" : ""));
    };
    struct tStep {
        int32_t Value;
        bool Open;
    };
    // Traced from a closed panel: -1 opens it, 1 leaves it open, -1 closes it, 0 leaves it closed,
    // 1 opens, 0 closes, and 7 is no known value and does nothing.
    for (const tStep& s : {tStep{-1, true}, tStep{1, true}, tStep{-1, false}, tStep{0, false}, tStep{1, true},
                           tStep{0, false}, tStep{7, false}}) {
        // Cleared before each step, so that a change reported by an earlier step cannot pass for
        // this one's.
        ViewsChanged() = false;
        CommandList().Execute(SecurityCommandSection, scSecurityPanel, 3, s.Value, true);
        EXPECT_EQ(SecurityForm() != nullptr, s.Open) << s.Value;
        // The views are reported as changed even where the panel stays as it was, as with 1 on an
        // open panel; just the unknown value reports nothing.
        EXPECT_EQ(ViewsChanged(), s.Value != 7) << s.Value;
    }
    // The toggle goes on as what it became; never with the mode-1 flag; an unknown value not at all.
    EXPECT_EQ(sent, (std::vector<std::string>{"650/0 1", "650/0 1", "650/0 0", "650/0 0", "650/0 1", "650/0 0"}));
    // The panel starts from the mode held before Unattended.
    SetSecurityMode(nullptr, scSecurityMode, 0, smLive, false);
    // From Live to Unattended, so the current mode and the remembered one differ and the check can
    // tell which one the panel starts from.
    SetSecurityMode(nullptr, scSecurityMode, 0, smUnattended, false);
    CommandList().Execute(SecurityCommandSection, scSecurityPanel, 0, 1, false);
    ASSERT_NE(SecurityForm(), nullptr);
    EXPECT_EQ(SecurityForm()->NewSecurityMode, smLive);
    CloseSecurityForms();
    // Back in Setup, so that Live below can only come from the delayed switch.
    SetSecurityMode(nullptr, scSecurityMode, 0, smSetup, false);

    // A second delayed switch replaces the first and starts the interval again.
    tSecurityChangeDelay& d = SecurityChangeDelay();
    // The two calls differ in command, index, value and network flag, so the checks show that the
    // second replaces all of the first and not just the value.
    d.Invoke(nullptr, scSetSecurityMode, 1, smUnattended, false);
    d.Invoke(nullptr, scSecurityMode, 2, smLive, true);
    EXPECT_EQ(d.ID, scSecurityMode);
    EXPECT_EQ(d.Index, 2);
    EXPECT_EQ(d.Value, smLive);
    EXPECT_TRUE(d.ToNetwork);
    // Drops what the panel steps above sent, so the list holds the delayed switch alone.
    sent.clear();
    d.Timer().Fire();
    EXPECT_EQ(SecurityMode(), smLive);
    EXPECT_FALSE(d.Pending());
    // One message, from the second switch. The first was given false for the network and has been
    // replaced, so it leaves no trace.
    EXPECT_EQ(sent, (std::vector<std::string>{"650/1 1 mode 1"}));
    // A fire after that changes nothing.
    d.Timer().Fire();
    EXPECT_EQ(sent.size(), 1u);
}

// Macros and the remote interface find the commands by these names, groups and ranges.
TEST_F(ConsoleLock, TheLockCommandsAreRegisteredUnderTheirNamesGroupsAndRanges) {
    struct tRow {
        uint16_t Section, SubID;
        std::string Description;
        uint16_t MacroGroup;
        int32_t Min, Max;
        std::vector<std::string> ValueNames;
    };
    // ValueNames is indexed by the value itself. The range of 650/3 begins at 1, so place 0 holds
    // an empty name, 1 is "unattended" and 2 is "live".
    const std::vector<tRow> rows = {
        {650, 0, "Console Security panel", 203, 0, 1, {}},
        {650, 1, "Console Security mode", 0, 0, 2, {"setup", "live", "unattended"}},
        {650, 3, "Set Security Mode", 200, 1, 2, {"", "unattended", "live"}},
    };
    // The restriction commands by name only: their groups and ranges are not pinned.
    for (const auto& [sub, description] : std::vector<std::pair<uint16_t, std::string>>{
             {0, "Live Security Restrictions"},
             {3, "Change Live Restriction"},
             {4, "Channels Live Restriction"},
             {5, "Channels Live Restriction no-re"}}) {
        const tCommandRec* c = CommandList().Find(655, sub);
        // Stops here when the command is not registered, since the lines after it read from the
        // record.
        ASSERT_NE(c, nullptr) << sub;
        EXPECT_EQ(c->Description.str(), description) << sub;
    }
    for (const tRow& r : rows) {
        const std::string name = std::to_string(r.Section) + "/" + std::to_string(r.SubID);
        const tCommandRec* c = CommandList().Find(r.Section, r.SubID);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->Description.str(), r.Description) << name;
        EXPECT_EQ(c->MacroGroup, r.MacroGroup) << name;
        EXPECT_EQ(c->MinValue, r.Min) << name;
        EXPECT_EQ(c->MaxValue, r.Max) << name;
        std::vector<std::string> names;
        for (const auto& v : c->ValueNames) names.push_back(v.str());
        EXPECT_EQ(names, r.ValueNames) << name;
    }
    const tCommandRec* password = CommandList().Find(650, 2);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->Description.str(), "Set Password");
    // The password command takes a text instead of a number, so it must have a text handler to be
    // reached through ExecuteText.
    EXPECT_TRUE(static_cast<bool>(password->ProcessText));
}

TEST_F(ConsoleLock, RestrictionAndModuleLockCommandsFromOSCAndTheRemoteLibraryOnlyTighten) {
    tChannel& first = *Console()->FindGroup(ctInputs)->Items(0);
    tChannel& second = *Console()->FindGroup(ctInputs)->Items(1);
    // The indexes below are built with 256 written out, so the first input must really have that
    // ID.
    ASSERT_EQ(first.DataRec.ID, 256);
    struct tCase {
        uint16_t SubID;
        int32_t Index, Value;
        tCommandSource Source;
        uint32_t Sections;     // the set afterwards, from 0
        bool FirstFader, SecondFader;
    };
    using S = tCommandSource;
    // The index packs an ID in the upper 16 bits and the module type in the lower 16. The ID 256
    // is the first input channel alone, while 1 stands for the whole group of inputs, so allFaders
    // reaches the second input as well.
    const int32_t firstFader = 256 * 65536 + mtFader, allFaders = 1 * 65536 + mtFader;
    // For a section, 1 sets, 0 clears and -1 toggles, so -1 from an empty set gives 1 << 5 = 32.
    // For a channel module, 2 locks and 1 unlocks. Section 40 does not fit in the 32-bit set,
    // module 40 is not taken, and 0x7FFF matches no channel or group, so these three change
    // nothing.
    const std::vector<tCase> cases = {
        {lsChangeLiveRestriction, 5, -1, S::Local, 1u << 5, false, false},
        {lsChangeLiveRestriction, 5, 1, S::OSC, 1u << 5, false, false},
        {lsChangeLiveRestriction, 40, 1, S::Local, 0, false, false},
        {lsChannelsLiveRestriction, firstFader, 2, S::RemoteLibrary, 0, true, false},
        {lsChannelsLiveRestriction, allFaders, 2, S::Local, 0, true, true},
        {lsChannelsLiveRestrictionNoRefresh, 256 * 65536 + 40, 2, S::Local, 0, false, false},
        {lsChannelsLiveRestriction, 0x7FFF * 65536 + mtFader, 2, S::Local, 0, false, false},
    };
    for (const tCase& c : cases) {
        const std::string name = "655/" + std::to_string(c.SubID) + " " + std::to_string(c.Index) + " " +
                                 std::to_string(c.Value) + " from " + SourceName(c.Source);
        // Each case starts with no restriction and no locked module, so the expected set is the
        // effect of that one command.
        LiveSecurityState().Sections = 0;
        first.DataRec.SecureModules = {};
        second.DataRec.SecureModules = {};
        const tCommandSourceScope from(c.Source);
        CommandList().Execute(LiveSecurityCommandSection, c.SubID, c.Index, c.Value, false);
        EXPECT_EQ(LiveSecurityState().Sections, c.Sections) << name;
        EXPECT_EQ(first.DataRec.SecureModule(mtFader), c.FirstFader) << name;
        EXPECT_EQ(second.DataRec.SecureModule(mtFader), c.SecondFader) << name;
    }
    // What a remote source may not loosen stays, from every group and channel ID, and the
    // refusal is logged.
    testsupport::tLogCapture log;
    // Starts from the restricted state, the one a remote source would have to loosen.
    LiveSecurityState().Sections = 1u << 5;
    first.DataRec.SetSecureModule(mtFader, true);
    for (tCommandSource s : {S::OSC, S::RemoteLibrary}) {
        const tCommandSourceScope from(s);
        CommandList().Execute(LiveSecurityCommandSection, lsChangeLiveRestriction, 5, 0, false);
        // The bit is set, so this toggle would clear it and is refused like a plain 0. In the
        // table above the same -1 was allowed, because there it set the bit.
        CommandList().Execute(LiveSecurityCommandSection, lsChangeLiveRestriction, 5, -1, false);
        CommandList().Execute(LiveSecurityCommandSection, lsChannelsLiveRestriction, firstFader, 1, false);
        CommandList().Execute(LiveSecurityCommandSection, lsChannelsLiveRestriction, allFaders, 1, false);
    }
    EXPECT_EQ(LiveSecurityState().Sections, 1u << 5);
    EXPECT_TRUE(first.DataRec.SecureModule(mtFader));
    // Two sources with two attempts each, by 0 and by -1, make four lines. The unlocking attempts,
    // by channel and by group, make four as well.
    EXPECT_EQ(log.LinesEndingWith("Refused from a remote source: clearing a Live restriction").size(), 4u);
    EXPECT_EQ(log.LinesEndingWith("Refused from a remote source: unlocking a channel module").size(), 4u);
    // A peer and a macro keep the full rules.
    for (tCommandSource s : {S::Peer, S::Local}) {
        // Set again for each source, since the pass before has cleared both.
        LiveSecurityState().Sections = 1u << 5;
        first.DataRec.SetSecureModule(mtFader, true);
        const tCommandSourceScope from(s);
        CommandList().Execute(LiveSecurityCommandSection, lsChangeLiveRestriction, 5, 0, false);
        CommandList().Execute(LiveSecurityCommandSection, lsChannelsLiveRestriction, allFaders, 1, false);
        EXPECT_EQ(LiveSecurityState().Sections, 0u);
        EXPECT_FALSE(first.DataRec.SecureModule(mtFader));
    }
}

// Gives the lock tests a settings file of their own. The security file is kept in the same folder,
// so passwords set here do not reach any other console settings.
class ConsoleLockFiles : public ConsoleLock {
protected:
    void SetUp() override {
        ConsoleLock::SetUp();
        OldSettings = Globals().SettingsFile;
        Globals().SettingsFile = Folder + "/W5.INI";
    }
    void TearDown() override {
        // Put back before the base fixture goes, as the file name is global and would carry over
        // into the next test.
        Globals().SettingsFile = OldSettings;
        ConsoleLock::TearDown();
    }
    // Index 0 resets the passwords, 1 is the Live one and 2 the Unattended one. From the local
    // source the text is the password itself; from a peer it has to be the finished hash.
    static void SetPassword(int32_t Index, const std::string& Text, tCommandSource Source = tCommandSource::Local) {
        const tCommandSourceScope from(Source);
        CommandList().ExecuteText(SecurityCommandSection, scSetPassword, Index, Text, true);
    }
    std::string OldSettings;
};

TEST_F(ConsoleLockFiles, PasswordsAreKeptAsSaltedHashesInTheirOwnFileAndNeverAsText) {
    testsupport::tLogCapture log;
    SetPassword(1, "Stage-Left_7");
    // Cut to 31 characters.
    SetPassword(2, "abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_TRUE(IsLivePassword("Stage-Left_7"));
    EXPECT_FALSE(IsLivePassword("stage-left_7"));
    // The text set has 26 letters and 10 digits, 36 characters. The first 31 are the letters and
    // "01234", and those are the password.
    EXPECT_TRUE(IsUnattendedPassword("abcdefghijklmnopqrstuvwxyz01234"));
    // What is entered for a check is not cut, so the full 36 characters do not match the 31 that
    // were kept.
    EXPECT_FALSE(IsUnattendedPassword("abcdefghijklmnopqrstuvwxyz0123456789"));
    EXPECT_TRUE(IsMasterPassword(DefaultMasterPassword));

    const std::string file = SecurityFilePath();
    EXPECT_EQ(file, Folder + "/ConsoleSecurity.ini");
    const std::string text = FileText(file);
    // Writes the general settings too, so that they can be searched for the passwords and for
    // hashes that do not belong there.
    SaveConsoleSettings();
    const std::string settings = FileText(Globals().SettingsFile);
    const std::string logged = AllLines(log);
    // The second entry is the letters alone, which are found in both the cut and the uncut form of
    // that password.
    for (const std::string& secret : {std::string("Stage-Left_7"), std::string("abcdefghijklmnopqrstuvwxyz"),
                                      std::string(DefaultMasterPassword)}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        EXPECT_EQ(settings.find(secret), std::string::npos) << secret;
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    }
    // Three salted hashes, each with its own salt.
    EXPECT_NE(text.find("LivePassword=$y$"), std::string::npos) << text;
    EXPECT_NE(text.find("UnattendedPassword=$y$"), std::string::npos) << text;
    EXPECT_NE(text.find("MasterPassword=$y$"), std::string::npos) << text;
    EXPECT_EQ(settings.find("$y$"), std::string::npos);
    const std::string live = ConsoleLockState().LiveHash;
    // A new hash of the same password gets a new salt and so a different text. Hashes can
    // therefore not be compared with a fresh one; a password has to be checked through functions
    // such as IsLivePassword.
    EXPECT_NE(HashPassword("Stage-Left_7"), live);

    // Read back at the next start.
    ResetConsoleLock();
    // The reset clears what is held in memory, so the matches after the next step can only come
    // from the file.
    EXPECT_FALSE(IsLivePassword("Stage-Left_7"));
    // Announces that the console settings were read, which is the moment the lock reads its own
    // file.
    ConsoleSettingsRead().Announce();
    EXPECT_TRUE(IsLivePassword("Stage-Left_7"));
    EXPECT_TRUE(IsUnattendedPassword("abcdefghijklmnopqrstuvwxyz01234"));
    EXPECT_TRUE(IsMasterPassword(DefaultMasterPassword));

    // Reset: the Live password empty, the Unattended one the model's name in lower case.
    SetPassword(0, "ignored");
    EXPECT_TRUE(LivePasswordEmpty());
    EXPECT_TRUE(IsUnattendedPassword("zx7"));
    // Other indexes change nothing but the file is written again.
    SetPassword(1, "x1");
    // Removed first, so that its being there again proves that index 3 wrote it, though the Live
    // password is still "x1".
    std::filesystem::remove(file);
    SetPassword(3, "x2");
    EXPECT_TRUE(IsLivePassword("x1"));
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ConsoleLockFiles, AnUnwritableSecurityFileIsLoggedAndThePasswordStillChanges) {
    // A folder with the file's name makes the write fail whatever rights the test runs with.
    std::filesystem::create_directories(SecurityFilePath());
    testsupport::tLogCapture log;
    SetPassword(1, "Cue-9");
    // The change is made in memory even though it could not be stored, so the console can be
    // locked with the new password until it is restarted.
    EXPECT_TRUE(IsLivePassword("Cue-9"));
    EXPECT_EQ(log.LinesEndingWith("Unable to write to " + SecurityFilePath()).size(), 1u);
    EXPECT_EQ(AllLines(log).find("Cue-9"), std::string::npos);
}

TEST_F(ConsoleLockFiles, APeerGivesTheHashItStoredAndItsTextFormIsNotUnderstood) {
    const std::string hash = HashPassword("from-B");
    SetPassword(1, hash, tCommandSource::Peer);
    // Kept exactly as it came. Hashing it again would make the hash text itself the password and
    // leave the two consoles with different ones.
    EXPECT_EQ(ConsoleLockState().LiveHash, hash);
    EXPECT_TRUE(IsLivePassword("from-B"));
    // The text a peer of the old form sends changes nothing (and is not logged).
    testsupport::tLogCapture log;
    SetPassword(1, "plain", tCommandSource::Peer);
    // The refused text leaves the earlier password in force; it is neither taken as a password nor
    // does it clear the old one.
    EXPECT_TRUE(IsLivePassword("from-B"));
    EXPECT_FALSE(IsLivePassword("plain"));
    EXPECT_EQ(AllLines(log).find("plain"), std::string::npos);
    EXPECT_EQ(log.LinesEndingWith("A peer's password change was not understood (no password hash)").size(), 1u);
    // An empty text is the empty password.
    SetPassword(1, "", tCommandSource::Peer);
    EXPECT_TRUE(LivePasswordEmpty());
    // A damaged security file falls back to the defaults.
    std::ofstream(SecurityFilePath()) << "[Security]\nLivePassword=secret\nMasterPassword=$y$zz\n";
    // The first line holds plain text and the second begins like a hash but is cut short. Neither
    // is usable, so the Live password is empty and the master password is the default one again.
    ConsoleSettingsRead().Announce();
    EXPECT_TRUE(LivePasswordEmpty());
    EXPECT_TRUE(IsMasterPassword(DefaultMasterPassword));
}

TEST_F(ConsoleLockFiles, ASecondConsoleMirrorsTheModeAndStoresThePasswordHashAsItArrives) {
    testsupport::tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    // Mirroring is switched on for both, as one side sends and the other has to accept.
    for (zx::tNetState* s : {&net.A, &net.B}) {
        s->NetMirrored = true;
        s->MirroringMode = 2;
    }
    // Runs the command with A as the current console, so the message goes out over A's link.
    net.On(net.A, [] { Execute(scSecurityMode, smLive, tCommandSource::Local); });
    // This process is both consoles: put the model back to Setup before B acts on A's message.
    SetSecurityMode(nullptr, scSecurityMode, 0, smSetup, false);
    // The mode was just put back to Setup, so Live can only return through the message that
    // reached B.
    ASSERT_TRUE(testsupport::tNetConsoles::Wait([] { return SecurityMode() == smLive; }));

    net.On(net.A, [] { SetPassword(2, "b00th"); });
    // Copied before the shared state is cleared. After that, the hash can only come back by B
    // storing what it received.
    const std::string hash = ConsoleLockState().UnattendedHash;
    ASSERT_TRUE(IsPasswordHash(hash));
    ConsoleLockState().UnattendedHash.clear();
    // On the wire: the hash, never the text.
    std::string wire;
    // Goes through the messages B received, given as hex text, until one contains a hash. An empty
    // text means that there are no more, and wire then stays empty and fails the check below.
    for (std::string m = net.Next(net.ReceivedB); !m.empty(); m = net.Next(net.ReceivedB)) {
        const std::vector<uint8_t> bytes = Hex(m);
        const std::string s(bytes.begin(), bytes.end());
        if (s.find("$y$") != std::string::npos) {
            wire = s;
            break;
        }
    }
    ASSERT_FALSE(wire.empty());
    // The very hash that A stored is on the wire, not a second one made for sending.
    EXPECT_NE(wire.find(hash), std::string::npos);
    EXPECT_EQ(wire.find("b00th"), std::string::npos);
    ASSERT_TRUE(testsupport::tNetConsoles::Wait([&] { return ConsoleLockState().UnattendedHash == hash; }));
    // The password works on B although B never had its text, since the salt travels inside the
    // hash.
    EXPECT_TRUE(IsUnattendedPassword("b00th"));
}

} // namespace

} // namespace zx::test_ConsoleLockTest
