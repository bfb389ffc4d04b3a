// The macro list's console commands as the program is wired: what reaches the command-bridge
// library (our stand-in) for each change and question, the macro list form opened and closed by
// the master section's assign key, and an OSC button press firing its macro.
#include <gtest/gtest.h>

#include "snapshots/BridgeCalls.h"

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "external/ProtocolLists.h"
#include "foundation/CommandManager.h"
#include "foundation/MacroCalls.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "tests/external/ExternalTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MacroCommandsWiredTest {

namespace {

class MacroCommandsWired : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        MacrosList().Clear();
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        SetCueRelayBridgeEnabled(true);
    }
    void TearDown() override {
        SetCueRelayBridgeEnabled(false);
        MacrosList().Clear();
    }
    static void Run(uint16_t SubID, int32_t Index, int32_t Value) {
        CommandList().Execute(MacroCommandSection, SubID, Index, Value, false);
    }
    std::string Calls() {
        std::string c = StandIns.Calls("CueRelay");
        StandIns.Clear("CueRelay");
        return c;
    }
    externaltest::tStandIns StandIns;
};

// The record is sub-ID (2 bytes), 0, 510 (2 bytes); values are 4 bytes, least significant first;
// OSC answers carry integers most significant first and names padded with zero bytes.
TEST_F(MacroCommandsWired, ChangesAndAnswersReachTheBridgeAsBytes) {
    struct tCase {
        const char* Name;
        uint16_t SubID;
        int32_t Index, Value;
        const char* Text;   // a text command when set
        std::string Calls;
    };
    const tCase cases[] = {
        {"new in an empty list", mcNewMacro, 0, 0, nullptr,
         "WriteCommandFromConsole c9 00 00 fe 01 510 0 00000000 \"\" 0\n"},
        {"new behind macro 0", mcNewMacro, 0, 0, nullptr,
         "WriteCommandFromConsole c9 00 00 fe 01 510 1 00000000 \"\" 0\n"},
        {"rename", mcRenameMacro, 0, 0, "AB", "WriteCommandFromConsole cd 00 00 fe 01 510 0 00000000 \"AB\" 0\n"},
        {"count", mcCountQuery, 0, 0, nullptr, "WriteCommandFromConsole 0b 00 00 fe 01 510 0 02000000 \"\" 0\n"},
        {"name of 0", mcNameQuery, 0, 0, nullptr,
         "WriteOSCCommandFromConsole 15 00 00 fe 01 510 0 \"is\" 2 0000000041420000\n"},
        // OSC button 3's on-macro: the assignment itself is not reported.
        {"assign button 3", mcAssignMacro, 0, 9 * 256 + 3, nullptr, ""},
        {"button count", mcButtonCountQuery, 0, 0, nullptr,
         "WriteCommandFromConsole d3 00 00 fe 01 510 0 04000000 \"\" 0\n"},
        {"button 3", mcButtonStateQuery, 0, 3, nullptr,
         "WriteOSCCommandFromConsole dd 00 00 fe 01 510 0 \"iis\" 3 000000030000000041420000\n"},
        {"every button", mcButtonStatesQuery, 0, 0, nullptr,
         "WriteOSCCommandFromConsole dd 00 00 fe 01 510 0 \"iis\" 3 000000030000000041420000\n"},
        {"refresh", mcButtonsRefresh, 0, 0, nullptr, "WriteCommandFromConsole da 00 00 fe 01 510 0 00000000 \"\" 0\n"},
        // Button 3 pressed: its on-macro fires, the button is on, and the bridge hears both.
        {"press button 3", mcButtonPress, 0, 3, nullptr,
         "WriteOSCCommandFromConsole dd 00 00 fe 01 510 0 \"iis\" 3 000000030000000141420000\n"
         "WriteCommandFromConsole c8 00 00 fe 01 510 0 00000000 \"\" 0\n"},
        {"press button 4", mcButtonPress, 0, 4, nullptr, ""},
        {"delete 1", mcDeleteMacro, 1, 0, nullptr, "WriteCommandFromConsole cc 00 00 fe 01 510 1 00000000 \"\" 0\n"},
    };
    Calls();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Text) CommandList().ExecuteText(MacroCommandSection, c.SubID, c.Index, c.Text, false);
        else Run(c.SubID, c.Index, c.Value);
        EXPECT_EQ(Calls(), c.Calls);
    }
    // The OSC connections closed: changes and counts stay here; answers still go out.
    SetCueRelayBridgeEnabled(false);
    Run(mcCountQuery, 0, 0);
    Run(mcNewMacro, 0, 0);
    Run(mcNameQuery, 0, 0);
    EXPECT_EQ(Calls(), "WriteOSCCommandFromConsole 15 00 00 fe 01 510 0 \"is\" 2 0000000041420000\n");
}

// The macro list form as the assign key finds it.
struct tFormDouble : tMacroFormCalls {
    tUpwardOverride<tMacroFormCalls> Registered{this};
    bool Open = false;
    std::vector<std::string> Calls;
    bool MacrosFormOpen() override { return Open; }
    bool MacrosFormOnTop() override { return Open; }
    void CloseMacrosForm() override {
        Calls.push_back("close");
        Open = false;
    }
    void OpenMacrosForm() override {
        Calls.push_back("open");
        Open = true;
    }
};

TEST_F(MacroCommandsWired, TheAssignKeyTogglesTheMacroListForm) {
    tFormDouble form;
    MacroCalls().AssignButtonPress(true);
    MacroCalls().AssignButtonPress(false);
    MacroCalls().AssignButtonPress(true);
    EXPECT_EQ(form.Calls, (std::vector<std::string>{"open", "close"}));
    // The panel is the console's own: the bridge hears nothing.
    EXPECT_EQ(Calls(), "");
}

// A macro's OSC message reaches the library as the device, the address, the tag with its
// length byte and the arguments as UTF-16 (the 8-bit text's euro sign is U+20AC); the device a
// new one goes to is the last macro OSC device in the connection list.
TEST_F(MacroCommandsWired, AMacroOSCMessageReachesTheBridgeLibraryInItsThreeParts) {
    const struct {
        uint16_t SubID;
        int32_t Device;
        const char* Text;
        const char* Call;   // what the library is asked; empty: nothing
    } messages[] = {
        {mcFloatOSC, 7, "/fx/1,f,0.5", "WriteMacroOSCCommand 7 \"/fx/1\" 1:f [0030 002e 0035]\n"},
        {mcStringOSC, 3, "/t,s,\x80 \xe9", "WriteMacroOSCCommand 3 \"/t\" 1:s [20ac 0020 00e9]\n"},
        {mcAddressOnlyOSC, 2, "/go", "WriteMacroOSCCommand 2 \"/go\" 0: []\n"},
        {mcIntegerOSC, 2, ",i,1", ""},
        {mcIntegerOSC, 1, "/a,i,-12", "WriteMacroOSCCommand 1 \"/a\" 1:i [002d 0031 0032]\n"},
        {mcStringOSC, -1, "/x,s,a,b", "WriteMacroOSCCommand -1 \"/x\" 1:s [0061 002c 0062]\n"},
    };
    for (const auto& m : messages) {
        SCOPED_TRACE(m.Text);
        CommandList().ExecuteText(MacroOSCSection, m.SubID, m.Device, m.Text, false);
        EXPECT_EQ(Calls(), m.Call);
    }

    tConnectionList& list = OSCConnectionsList();
    const struct {
        uint16_t Flags;
        uint8_t Protocol;
        int32_t ID;
    } devices[] = {{1u << cfMacroOSC, 0, 4}, {1u << cfMacroOSC, 0, 9}, {1u << cfMacroOSC, 1, 11}, {1u << cfKLANG, 0, 12}};
    EXPECT_EQ(MacroOSCDeviceID(), -1);
    for (const auto& d : devices) {
        tConnectionRec* r = AddConnection(list);
        r->Flags = d.Flags;
        r->ProtocolType = d.Protocol;
        r->DeviceID = d.ID;
    }
    EXPECT_EQ(MacroOSCDeviceID(), 9);
    // The editor steps a row's device through the macro OSC devices only.
    const struct {
        int32_t From, Step, To;
    } steps[] = {{-1, 1, 4}, {4, 1, 9}, {9, 1, -1}, {9, -1, 4}, {4, -1, -1}, {10, -1, 9}};
    for (const auto& st : steps)
        EXPECT_EQ(BridgeCalls().AdjacentMacroOSCDeviceID(st.From, st.Step), st.To) << st.From << " " << st.Step;
    list.Clear();
}

} // namespace

} // namespace zx::test_MacroCommandsWiredTest
