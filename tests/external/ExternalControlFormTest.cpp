// The external control panel's device list as the program is wired, driven by touches on its
// buttons, cells and confirmations and by keys in its cell editor: devices added, edited,
// enabled and removed in the bridge's connection list (our stand-in's), each record checked
// byte for byte; command files loaded and every command cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "channel_forms/forms/ChannelOutputs.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalModules.h"
#include "external/ExternalControlCommand.h"
#include "external/ProtocolLists.h"
#include "external/forms/ChannelExternalOSC.h"
#include "external/forms/ExternalControlForm.h"
#include "external/forms/ZurozuFrames.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "io/AudioIOPanelCalls.h"
#include "io/ZurozuIOCalls.h"
#include "macros/MurrenIntegration.h"
#include "macros/forms/MurrenIntegrationForm.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ViewsChanged.h"
#include "platform/HostAddress.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "session/SessionFormCalls.h"
#include "session/forms/MainUnit.h"
#include "tests/TestHex.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "ui/KeyPad.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ConfirmForms.h"
#include "ui/KeyPad.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ExternalControlFormTest {

namespace {

using Msgs = std::vector<std::string>;
using F = TExternalControlForm;

class ExternalControlFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("devices.ses", 14));
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
    }
    void TearDown() override {
        if (TExternalControlForm* f = ExternalControlForm()) f->Free();
        paneltest::TakePopups();
        MainThreadQueue().Drain();
        ControllerChangeState().ExternalControlOn = false;
        MainFormFixture::TearDown();
    }
    TExternalControlForm& Open() {
        CommandList().Execute(ExternalControlSection, 0, 0, 1, false);
        MainThreadQueue().Drain();
        EXPECT_NE(ExternalControlForm(), nullptr);
        paneltest::TakePopups();
        Calls();
        return *ExternalControlForm();
    }
    std::string Calls() {
        std::string c = StandIns.Calls("CueRelay");
        StandIns.Clear("CueRelay");
        return c;
    }
    static void Tap(TForm& Form, const TControl* C) {
        ASSERT_NE(C, nullptr);
        ASSERT_TRUE(C->Visible());
        paneltest::Tap(Form, *C);
        MainThreadQueue().Drain();
    }
    static void TapCell(F& Form, int32_t Col, int32_t Row) {
        const TRect r = Form.Grid->CellRect(Col, Row);
        paneltest::TapAt(Form, Form.Grid->Left() + 1 + r.Left + 5, Form.Grid->Top() + 1 + r.Top + 5);
        MainThreadQueue().Drain();
    }
    // Types into the cell editor as the keypad does, then ends with Key.
    static void Type(F& Form, const std::string& Text, uint16_t Key = VK_RETURN) {
        TEdit* editor = Form.Grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Form.Grid->EditorShown());
        for (int i = 0; i < 32; ++i) SimulateKey(*editor, VK_BACK);
        // The full stop's key is not the delete key that its character code would name.
        constexpr uint16_t PeriodKey = 190;
        for (char ch : Text)
            SimulateKey(*editor, ch == '.' ? PeriodKey : static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(ch))),
                        ch);
        SimulateKey(*Form.Grid->InplaceEditor(), Key, static_cast<char>(Key));
        MainThreadQueue().Drain();
        KeypadsGo();
    }
    // The keypads of ended edits go at their timer's next ticks.
    static void KeypadsGo() {
        for (int tick = 0; tick < 8 && !KeyPadGlobals().KeyPads.empty(); ++tick) {
            const std::vector<TKeyPadForm*> pads = KeyPadGlobals().KeyPads;
            for (TKeyPadForm* pad : pads)
                if (std::find(KeyPadGlobals().KeyPads.begin(), KeyPadGlobals().KeyPads.end(), pad) !=
                    KeyPadGlobals().KeyPads.end())
                    pad->RepeatTimer->Fire();
            MainThreadQueue().Drain();
        }
    }
    // Edits a cell through the edit button, a touch on the cell and the keys.
    static void EditCell(F& Form, int32_t Col, int32_t Row, const std::string& Text) {
        Tap(Form, Form.EditButton);
        TapCell(Form, Col, Row);
        ASSERT_EQ(Form.Grid->Col(), Col);
        ASSERT_EQ(Form.Grid->Row(), Row);
        Type(Form, Text);
    }
    static void AddKind(F& Form, const std::string& Caption) {
        Tap(Form, Form.AddButton);
        for (tPXButton32* b : Form.DeviceTypeButtons)
            if (b->Caption() == Caption) return Tap(Form, b);
        ADD_FAILURE() << "no kind " << Caption;
    }
    static tConnectionRec& Rec(int32_t Index) {
        tConnectionRec* r = GetConnection(OSCConnectionsList(), Index);
        if (!r) throw std::runtime_error("no record");
        return *r;
    }
    // Answers the open confirmation by touching its button.
    static void Answer(tConfirmForm* Confirm, bool Yes) {
        ASSERT_NE(Confirm, nullptr);
        paneltest::Tap(*Confirm, Yes ? *Confirm->YesButton : *Confirm->NoButton);
        MainThreadQueue().Drain();
    }
    static std::string HostPrefix() {
        std::string address, mask;
        HostNetworkAddress(address, mask);
        const size_t first = address.find('.');
        return first == std::string::npos ? "" : address.substr(0, address.find('.', first + 1) + 1);
    }

    externaltest::tStandIns StandIns;
    testsupport::tLinkCallsDouble Links;
    Msgs Sent;
};

std::string Zeros(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += " 00";
    return s;
}

// 550/0 opens, toggles and closes the panel; its close button closes it and passes the close
// on to the mirrored consoles; a session change closes it.
TEST_F(ExternalControlFormTest, TheCommandAndTheCloseButtonOpenAndCloseIt) {
    CommandList().Execute(ExternalControlSection, 0, 0, -1, false);
    ASSERT_NE(ExternalControlForm(), nullptr);
    EXPECT_EQ(ExternalControlForm()->Grid->Cells(F::IPColumn, 0), "  IP Address");
    EXPECT_EQ(ExternalControlForm()->Grid->Cells(F::DeviceIDColumn, 0), " DevID");
    CommandList().Execute(ExternalControlSection, 0, 0, -1, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(ExternalControlForm(), nullptr);
    F& f = Open();
    Tap(f, f.CloseButton);
    EXPECT_EQ(ExternalControlForm(), nullptr);
    EXPECT_EQ(Sent, Msgs{"550/0 0 0"});
    Open();
    SessionFormCalls().CloseConsoleForms(false);
    MainThreadQueue().Drain();
    EXPECT_EQ(ExternalControlForm(), nullptr);
}

// A generic OSC device added, named, addressed and given ports by touches and keys, with the
// reserved, invalid and duplicate ports refused; enabled with the command warning; its record
// as the bridge holds it, byte for byte; an address of five hundred refused; removed.
TEST_F(ExternalControlFormTest, ADeviceTableIsAddedEditedEnabledAndRemoved) {
    F& f = Open();
    AddKind(f, "other OSC");
    ASSERT_EQ(OSCConnectionsList().Count(), 1);
    // Editing starts in the name column of the new row.
    ASSERT_EQ(f.Grid->Col(), F::NameColumn);
    Type(f, "Stage");
    EXPECT_EQ(Rec(0).IPAddress.str(), HostPrefix());
    EditCell(f, F::IPColumn, 1, "10.0.0.20");
    EditCell(f, F::SendColumn, 1, "2029");
    EditCell(f, F::SendColumn, 1, "70000");
    EditCell(f, F::SendColumn, 1, "9000");
    EditCell(f, F::ReceiveColumn, 1, "port");
    EditCell(f, F::ReceiveColumn, 1, "9001");
    EXPECT_EQ(paneltest::TakePopups(), (Msgs{"Invalid OSC Receive port", "Invalid OSC Send port",
                                             "UDP port 2029 is reserved and cannot be used, use a different port"}));
    EXPECT_EQ(f.Grid->Cells(F::TypeColumn, 1), "OSC");
    EXPECT_EQ(f.Grid->Cells(F::SendColumn, 1), "9000");
    // Name "Stage", 10.0.0.20, 9000, 9001, ID 0, flags: generic (bit 1), OSC, no missed beats.
    const std::string stage = "05 53 74 61 67 65" + Zeros(26) + " 09 31 30 2e 30 2e 30 2e 32 30" + Zeros(6) +
                              " 28 23 00 00  29 23 00 00  00 00 00 00  02 00  00  00 00 00 00" + Zeros(16);
    EXPECT_EQ(ToHex(Rec(0).ToBytes()), ToHex(Hex(stage)));

    // Enabled by a touch on its cell: no OSC commands are enabled, which the panel says.
    TapCell(f, F::EnabledColumn, 1);
    EXPECT_TRUE(Rec(0).Has(cfEnabled));
    // The first line is the message's title.
    EXPECT_EQ(paneltest::TakePopups(true),
              Msgs{"Commands not enabled for device|A OSC device is enabled but there are no OSC commands "
                   "enabled.\r\nPress the load button to enable the appropriate commands\r\nor choose a Channel "
                   "Controllers option above"});
    EXPECT_EQ(Rec(0).ToBytes()[60], 0x03);

    // A second device at the same address may not receive on the first one's port; with an
    // address part above 255 it cannot be enabled.
    AddKind(f, "other OSC");
    Type(f, "Side");
    EditCell(f, F::IPColumn, 2, "10.0.0.20");
    EditCell(f, F::ReceiveColumn, 2, "9001");
    EXPECT_EQ(paneltest::TakePopups(),
              Msgs{"Duplicate Receive port. Port numbers must be different for each connection"});
    EXPECT_EQ(Rec(1).ReceivePort, 0);
    EditCell(f, F::ReceiveColumn, 2, "9002");
    EditCell(f, F::SendColumn, 2, "9003");
    EditCell(f, F::IPColumn, 2, "999.0.0.20");
    TapCell(f, F::EnabledColumn, 2);
    EXPECT_FALSE(Rec(1).Has(cfEnabled));
    EXPECT_EQ(paneltest::TakePopups(true), Msgs{"Device Connection|Valid IP Address and port numbers are required\r\n"
                                                "to enable this device"});
    EditCell(f, F::IPColumn, 2, "10.0.0.21");
    // Bundles only while disabled.
    TapCell(f, F::BundlesColumn, 2);
    EXPECT_TRUE(Rec(1).Has(cfBundles));
    TapCell(f, F::EnabledColumn, 2);
    EXPECT_TRUE(Rec(1).Has(cfEnabled));
    // Enabling one of a kind disables the other.
    EXPECT_FALSE(Rec(0).Has(cfEnabled));
    TapCell(f, F::BundlesColumn, 2);
    EXPECT_TRUE(Rec(1).Has(cfBundles));
    paneltest::TakePopups();

    // Removed after its question: first answered no, then yes.
    TapCell(f, F::NameColumn, 1);
    Tap(f, f.RemoveButton);
    ASSERT_NE(f.RemoveConfirmForm, nullptr);
    EXPECT_EQ(f.RemoveConfirmForm->MessageMemo->Text().substr(0, 30), "Remove device Stage [10.0.0.20");
    Answer(f.RemoveConfirmForm, false);
    EXPECT_EQ(OSCConnectionsList().Count(), 2);
    Tap(f, f.RemoveButton);
    Answer(f.RemoveConfirmForm, true);
    ASSERT_EQ(OSCConnectionsList().Count(), 1);
    EXPECT_EQ(Rec(0).Name.str(), "Side");
    EXPECT_EQ(f.Grid->Cells(F::NameColumn, 1), "Side");
}

// The kinds' own start values; a second recorder is refused; a Zurozu device keeps the port that
// is reserved for others; a Ross device's copy stays in the list.
TEST_F(ExternalControlFormTest, EachKindStartsWithItsValuesAndTheRecorderIsOneOnly) {
    F& f = Open();
    AddKind(f, "KLANG");
    // KLANG starts editing in the address column.
    EXPECT_EQ(f.Grid->Col(), F::IPColumn);
    Type(f, "10.0.0.5");
    const std::string klang = "05 4b 4c 41 4e 47" + Zeros(26) + " 08 31 30 2e 30 2e 30 2e 35" + Zeros(7) +
                              " 97 23 00 00  08 20 00 00  00 00 00 00  92 00  00  00 00 00 00" + Zeros(16);
    EXPECT_EQ(ToHex(Rec(0).ToBytes()), ToHex(Hex(klang)));
    AddKind(f, "Murren");
    Type(f, "Rec");
    AddKind(f, "Murren");
    EXPECT_EQ(paneltest::TakePopups(), Msgs{"Only one Murren device is permitted at once!"});
    EXPECT_EQ(OSCConnectionsList().Count(), 2);
    EXPECT_EQ(Rec(1).SendPort, 3819);
    EXPECT_EQ(f.Grid->Cells(F::TypeColumn, 2), "Mrn");

    // Without TLS to Zurozu devices their port is 6414.
    StandIns.SetResult("CueRelay", 0);
    AddKind(f, "Zurozu");
    StandIns.SetResult("CueRelay", 1);
    Type(f, "Receivers");
    EXPECT_EQ(Rec(2).SendPort, 6414);
    EXPECT_EQ(Rec(2).DeviceID, 1);
    EXPECT_EQ(f.Grid->Cells(F::DeviceIDColumn, 3), "1-A");
    // Its ports are not its user's to edit; its device ID is, chosen with the picker beside the
    // cell (a touch on the cell opens no text editor).
    EXPECT_FALSE(f.IsCellEditable(F::SendColumn, 3));
    Tap(f, f.EditButton);
    TapCell(f, F::DeviceIDColumn, 3);
    ASSERT_TRUE(f.DeviceIDPicker->Visible());
    EXPECT_EQ(f.Grid->InplaceEditor() && f.Grid->EditorShown() ? f.Grid->Col() : -1, F::NameColumn);
    const tPXButton32* six = f.DeviceIDPicker->ButtonOf(11);
    ASSERT_NE(six, nullptr);
    paneltest::TapAt(f, f.DeviceIDPicker->Left() + six->Left() + six->Width() / 2,
                     f.DeviceIDPicker->Top() + six->Top() + six->Height() / 2);
    MainThreadQueue().Drain();
    EXPECT_EQ(f.Grid->Cells(F::DeviceIDColumn, 3), "6");
    Tap(f, f.EditButton);
    EditCell(f, F::ReceiveColumn, 1, "6414");
    EXPECT_EQ(paneltest::TakePopups(), Msgs{"UDP port 6414 is reserved and cannot be used, use a different port"});

    AddKind(f, "Ross Audio");
    Type(f, "Ross");
    EditCell(f, F::IPColumn, 4, "10.0.0.9");
    EditCell(f, F::SendColumn, 4, "7000");
    EXPECT_FALSE(f.IsCellEditable(F::ReceiveColumn, 4));
    EXPECT_EQ(OSCConnectionsList().RossName.str(), "Ross");
    EXPECT_EQ(OSCConnectionsList().RossSendPort, 7000);
    EXPECT_EQ(f.Grid->Cells(F::TypeColumn, 4), "Ross");
    // The Ross device's port is taken for every other device.
    EditCell(f, F::SendColumn, 1, "7000");
    EXPECT_EQ(paneltest::TakePopups(), Msgs{"Duplicate Send port. Port numbers must be different for each connection"});
}

// Command files: the first device of a kind loads its default file; the load button lists the
// program folder's files by name and loads the one touched; clear all asks, then disables every
// command and stores the built-in sets again.
TEST_F(ExternalControlFormTest, CommandFilesAreLoadedAndEveryCommandCleared) {
    F& f = Open();
    Tap(f, f.LoadButton);
    EXPECT_EQ(paneltest::TakePopups(), Msgs{"No .vosc files found in program folder"});
    for (const char* name : {"osc.vosc", "hui.vosc", "notes.txt"}) std::ofstream(StandIns.Folder + name) << "x";
    AddKind(f, "other OSC");
    Type(f, "First");
    EXPECT_EQ(Calls(), "ImportBridgeCommands \"" + StandIns.Folder + "osc.vosc\"\n");
    EXPECT_EQ(paneltest::TakePopups(), Msgs{"Commands loaded from " + StandIns.Folder + "osc.vosc"});
    AddKind(f, "other OSC");
    Type(f, "Second");
    EXPECT_EQ(Calls(), "");

    Tap(f, f.LoadButton);
    ASSERT_EQ(f.VoscFileButtons.size(), 2u);
    EXPECT_EQ(f.VoscFileButtons[0]->Caption(), "hui");
    StandIns.SetResult("CueRelay", 0);
    Tap(f, f.VoscFileButtons[0]);
    StandIns.SetResult("CueRelay", 1);
    EXPECT_EQ(Calls(), "ImportBridgeCommands \"" + StandIns.Folder + "hui.vosc\"\n");
    EXPECT_EQ(paneltest::TakePopups(), Msgs{"Commands could not be loaded from " + StandIns.Folder + "hui.vosc"});

    Tap(f, f.ClearAllButton);
    ASSERT_NE(f.ClearConfirmForm, nullptr);
    EXPECT_EQ(f.ClearConfirmForm->MessageMemo->Text().substr(0, 31), "Clear and disable all commands?");
    Answer(f.ClearConfirmForm, true);
    const std::string c = Calls();
    EXPECT_EQ(c.rfind("DisableAllBridgeCommands\n", 0), 0u) << c;
    EXPECT_NE(c.find("CreateBridgeCommand 0a 13 00 00 01 1 1 0 1 \"rotary A\""), std::string::npos);
    EXPECT_NE(c.find("StoreBridgeCommand ff 00 00 08 07 1800 0 0 0 0 0 0 0 \"\" \"\""), std::string::npos);
    EXPECT_TRUE(f.CommandProtocolsUsed.none());
}

// The lower half: external control switched by its button; the first controller kind switched
// at once, a change of kind asked first (the same button again withdraws the question); the
// kinds' options, the AFM layer (1 to 12, else the message and 4) and X/Y or distance/azimuth.
TEST_F(ExternalControlFormTest, TheControllerKindsAndTheirOptionsAreSwitchedFromThePanel) {
    F& f = Open();
    tPXButton32* generic = f.KindButtons[0];
    tPXButton32* lisa = f.KindButtons[1];
    EXPECT_EQ(generic->Caption(), "OSC_generic");
    EXPECT_FALSE(f.KindButtons[3]->Visible());   // AFM
    Tap(f, f.ExternalControlButton);
    EXPECT_TRUE(ControllerChangeState().ExternalControlOn);
    EXPECT_EQ(Calls(), "OpenConnections\n");

    Tap(f, generic);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.ExternalOptions, 1u << 1);
    EXPECT_NE(Calls().find("CreateBridgeCommand 0b 13 00 00 01 1 0 0 1 \"button A\""), std::string::npos);
    Tap(f, lisa);
    ASSERT_NE(f.KindConfirmForm, nullptr);
    EXPECT_EQ(f.KindConfirmForm->MessageMemo->Text().substr(0, 41), "Changing Channel Controller Type will app");
    Tap(f, lisa);
    EXPECT_EQ(f.KindConfirmForm, nullptr);
    EXPECT_EQ(lisa->Value(), 0);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.ExternalOptions, 1u << 1);
    Tap(f, lisa);
    Answer(f.KindConfirmForm, true);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.ExternalOptions, (1u << 2) | (1u << 14));
    EXPECT_EQ(generic->Value(), 0);
    EXPECT_EQ(lisa->Value(), 1);
    EXPECT_EQ(f.SuppressRetransmitButton->Value(), 1);
    Tap(f, f.RecallWithSessionButton);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.ExternalOptions, (1u << 2) | (1u << 14) | (1u << 15));

    // The layer field and the mode switch show with AFM alone.
    EXPECT_FALSE(f.XYButton->Visible());
    CommandList().Execute(ExternalControlSection, 10, ekLISA, 0, false);
    CommandList().Execute(ExternalControlSection, 10, ekAFM, 1, false);
    EXPECT_TRUE(f.XYButton->Visible());
    for (const auto& [typed, layer, message] :
         {std::tuple{"13", 4, true}, std::tuple{"0", 4, true}, std::tuple{"7", 7, false}}) {
        f.LayerEdit->SetText("");
        for (const char* c = typed; *c; ++c) SimulateKey(*f.LayerEdit, static_cast<uint16_t>(*c), *c);
        SimulateKey(*f.LayerEdit, VK_RETURN, '\r');
        MainThreadQueue().Drain();
        EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.AFMLayerID, layer) << typed;
        EXPECT_EQ(paneltest::TakePopups(), message ? Msgs{"Please input a Layer number from 1-12."} : Msgs{}) << typed;
    }
    // The keypad button beside the field opens the on-screen keypad for it.
    ASSERT_TRUE(f.LayerKeyPadButton->Visible());
    EXPECT_EQ(KeyPadForEdit(f.LayerEdit), nullptr);
    Tap(f, f.LayerKeyPadButton);
    MainThreadQueue().Drain();
    EXPECT_NE(KeyPadForEdit(f.LayerEdit), nullptr);
    HideKeyPadForEdit(f.LayerEdit);
    Tap(f, f.XYButton);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue, 1);
    ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = 0;
}

// The integration section: the recorder's form and the audio I/O panel opened and closed by
// their buttons, which go back to off; the markers label follows the recorder's option; the
// recorder's form goes with the panel.
TEST_F(ExternalControlFormTest, TheIntegrationButtonsOpenAndCloseTheirForms) {
    F& f = Open();
    EXPECT_FALSE(f.SendSnapshotMarkersLabel->Visible());
    Tap(f, f.MurrenIntegrationButton);
    EXPECT_NE(MurrenIntegrationForm(), nullptr);
    EXPECT_EQ(f.MurrenIntegrationButton->Value(), 0);
    MurrenSnapshotMarkersCommand(0, 1, false);
    EXPECT_TRUE(f.SendSnapshotMarkersLabel->Visible());
    Tap(f, f.MurrenIntegrationButton);
    EXPECT_EQ(MurrenIntegrationForm(), nullptr);
    Tap(f, f.OpenAudioIOButton);
    EXPECT_TRUE(AudioIOFormCalls().PanelExists());
    // The audio I/O panel opens over this one: it comes back to the front first.
    f.BringToFront();
    Tap(f, f.OpenAudioIOButton);
    EXPECT_FALSE(AudioIOFormCalls().PanelExists());
    EXPECT_EQ(f.OpenAudioIOButton->Value(), 0);
    Tap(f, f.MurrenIntegrationButton);
    ASSERT_NE(MurrenIntegrationForm(), nullptr);
    Tap(f, f.CloseButton);
    EXPECT_EQ(MurrenIntegrationForm(), nullptr);
    MurrenSnapshotMarkersCommand(0, 0, false);
}

// A change of controller kind closes the open outputs panels of the channels.
TEST_F(ExternalControlFormTest, AChangeOfKindClosesTheOutputsPanels) {
    tChannel* in1 = Console()->FindChannel(ctInputs, 1);
    ASSERT_NE(in1, nullptr);
    auto* panel = CreateForm<TChannelOutputsForm>(Form);
    panel->SetParent(Form);
    panel->RouteView = 1;
    panel->AssignChannelStrip(1, 3);
    panel->SetChannel(in1);
    panel->Show();
    paneltest::Settle();
    ASSERT_TRUE(in1->ChannelForms && in1->ChannelForms->IndexOf(panel) >= 0);
    CommandList().Execute(ExternalControlSection, 10, ekLISA, 1, false);
    MainThreadQueue().Drain();
    EXPECT_TRUE(!in1->ChannelForms || in1->ChannelForms->IndexOf(panel) < 0);
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
}

// Without the bridge library the command opens nothing.
TEST_F(ExternalControlFormTest, WithoutTheLibraryThePanelStaysClosed) {
    externaltest::tStandIns none;
    CheckCueRelayPresent();
    CommandList().Execute(ExternalControlSection, 0, 0, 1, false);
    EXPECT_EQ(ExternalControlForm(), nullptr);
}

// "Customise", shown while generic OSC is on, opens the channel OSC list over the device list:
// the eight input rotaries, made "A" .. "H" where missing; an address typed into a row is
// stored, one that is no OSC address is refused and the stored one stays; a default outside the
// range stores 0, 1 and 0; the group switches are a section of their own; the list's close key
// and the end of generic OSC close it.
TEST_F(ExternalControlFormTest, CustomiseOpensTheChannelOSCList) {
    TExternalControlForm& f = Open();
    EXPECT_FALSE(f.CustomiseButton->Visible());
    CommandList().Execute(ExternalControlSection, 10, ekGenericOSC, 1, false);
    MainThreadQueue().Drain();
    f.GetValues();
    Tap(f, f.CustomiseButton);
    TChannelExternalOSCForm* list = ChannelExternalOSCForm();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(f.CustomiseButton->Value(), 1);
    EXPECT_EQ(list->Left(), f.Left() + f.Grid->Left());
    EXPECT_EQ(list->TitleLabel1->Caption(), "External Channel Controllers OSC");
    ASSERT_EQ(list->Commands.Count(), 8);
    for (int32_t r = 1; r <= 8; ++r) {
        EXPECT_EQ(list->Grid->Cells(1, r), std::string(1, static_cast<char>('A' + r - 1)));
        EXPECT_EQ(list->Grid->Cells(2, r), "");
    }
    auto command = [](uint8_t Type, uint8_t Parameter) {
        tControlID id;
        id.Parameter = Parameter;
        id.Module = 19;
        id.ChannelType = Type;
        return SoftCommandList().FindCommand(id);
    };
    ASSERT_NE(command(ctInputs, 12), nullptr);
    // The cell editor as a finger opens it, typed into as the keypad does.
    auto edit = [&](int32_t Col, int32_t Row, const std::string& Text) {
        const TRect r = list->Grid->CellRect(Col, Row);
        paneltest::TapAt(*list, list->Grid->Left() + 1 + r.Left + 5, list->Grid->Top() + 1 + r.Top + 5);
        MainThreadQueue().Drain();
        TEdit* editor = list->Grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        for (int i = 0; i < 32; ++i) SimulateKey(*editor, VK_BACK);
        constexpr uint16_t PeriodKey = 190;
        for (char ch : Text)
            SimulateKey(*editor, ch == '.' ? PeriodKey : static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(ch))),
                        ch);
        SimulateKey(*list->Grid->InplaceEditor(), VK_RETURN, '\r');
        MainThreadQueue().Drain();
        KeypadsGo();
    };
    edit(2, 2, "/fx/*/depth");
    ASSERT_NE(command(ctInputs, 12)->Binding(), nullptr);
    EXPECT_EQ(command(ctInputs, 12)->Binding()->Data, "/fx/*/depth");
    EXPECT_FALSE(command(ctInputs, 12)->UseDefaultOSC);
    paneltest::TakePopups();
    edit(2, 2, "fx depth");
    EXPECT_EQ(paneltest::TakePopups(), Msgs{"\"fx depth\" is not a valid OSC message"});
    EXPECT_EQ(command(ctInputs, 12)->Binding()->Data, "/fx/*/depth");
    EXPECT_EQ(list->Grid->Cells(2, 2), "/fx/*/depth");
    edit(5, 2, "2");
    EXPECT_FALSE(list->ValuesValid(2) && list->Grid->Cells(5, 2) == "2");
    EXPECT_EQ(command(ctInputs, 12)->Binding()->MinValue, 0);
    EXPECT_EQ(command(ctInputs, 12)->Binding()->MaxValue, 1);
    EXPECT_EQ(command(ctInputs, 12)->DefaultValue, 0);

    Tap(*list, list->GroupSwitchesButton);
    EXPECT_EQ(list->ChannelType, ctGroupOutputs);
    ASSERT_NE(command(ctGroupOutputs, 25), nullptr);
    EXPECT_EQ(command(ctGroupOutputs, 25)->Name.str(), "H");
    ASSERT_NE(command(ctGroupOutputs, 25)->Binding(), nullptr);
    EXPECT_EQ(command(ctGroupOutputs, 25)->Binding()->DataType, 0);

    // Its own close key acts as "Customise" does; without generic OSC the list goes.
    Tap(*list, list->CloseButton);
    EXPECT_EQ(ChannelExternalOSCForm(), nullptr);
    EXPECT_EQ(f.CustomiseButton->Value(), 0);
    Tap(f, f.CustomiseButton);
    ASSERT_NE(ChannelExternalOSCForm(), nullptr);
    CommandList().Execute(ExternalControlSection, 10, ekGenericOSC, 0, false);
    MainThreadQueue().Drain();
    f.GetValues();
    MainThreadQueue().Drain();
    EXPECT_EQ(ChannelExternalOSCForm(), nullptr);
    EXPECT_FALSE(f.CustomiseButton->Visible());
}

// Every run of the external control panels' commands raises the views-changed flag, also when
// the panel already is as asked.
TEST_F(ExternalControlFormTest, PanelCommandsRaiseTheViewsChangedFlag) {
    const struct {
        const char* Name;
        uint16_t Section;
        int32_t Value;
    } cases[] = {
        {"external control open", ExternalControlSection, 1},
        {"external control open already", ExternalControlSection, 1},
        {"external control close", ExternalControlSection, 0},
        {"external control closed already", ExternalControlSection, 0},
        {"Zurozu microphones toggle", ZurozuPanelSection, -1},
        {"Zurozu microphones open already", ZurozuPanelSection, 1},
        {"Zurozu microphones close", ZurozuPanelSection, 0},
        {"Zurozu microphones closed already", ZurozuPanelSection, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(CommandList().Find(c.Section, 0), nullptr);
        ViewsChanged() = false;
        CommandList().Execute(c.Section, 0, 0, c.Value, false);
        MainThreadQueue().Drain();
        EXPECT_TRUE(ViewsChanged());
    }
    paneltest::TakePopups();
}

} // namespace

} // namespace zx::test_ExternalControlFormTest
