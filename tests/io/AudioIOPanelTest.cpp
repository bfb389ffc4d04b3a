// The Audio I/O panel of the wired program, opened by its command and driven by touches and
// keys: the port list, the view each rack kind takes with its strips and slot labels, the
// selected socket and the arrow keys, the names it renames through the Audio I/O commands,
// the buttons whose handlers are joined from elsewhere and its closing.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Globals.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/LiveSecurity.h"
#include "foundation/SocketMap.h"
#include "io/AMMControl.h"
#include "io/AudioIOCommands.h"
#include "io/AudioIOPanelCalls.h"
#include "io/ConformAll.h"
#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/SocketInChannel.h"
#include "channel_forms/forms/SocketOutChannel.h"
#include "io/forms/AudioIOPanel.h"
#include "io/forms/AMMControlForm.h"
#include "io/forms/AVBControlForm.h"
#include "io/forms/KlangControlForm.h"
#include "io/forms/AudioIOPanelPopUps.h"
#include "io/forms/SocketExpandedForm.h"
#include "ui/TouchTurnerCalls.h"
#include "io/forms/ChannelNamesForm.h"
#include "io/forms/LocalDanteInformationForm.h"
#include "links/LocalDante.h"
#include "io/forms/ConformOptocoreForm.h"
#include "ui/TouchServices.h"
#include "io/CopyAudio.h"
#include "foundation/Gangs.h"
#include "ui/ButtonList.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "tests/ui/TouchCallsTestSupport.h"
#include "links/EngineReceive.h"
#include "foundation/SessionState.h"
#include "links/IODeviceManagers.h"
#include "links/IODevices.h"
#include "links/KPXCards.h"
#include "modules/SoloModule.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "ui/Scrollers32.h"
#include "ui/Sliders32.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/io/AudioIOPanelTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/TestHex.h"
#include "tests/upward/FourierLinkCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/RackMessageEngineDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AudioIOPanelTest {

namespace {

using namespace zx::testing;

constexpr int32_t kRack = 2;

class AudioIOPanel : public TouchFixture {
protected:
    std::unique_ptr<testsupport::tLinkCallsDouble> Links;
    std::vector<std::string> Passed;

    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links = std::make_unique<testsupport::tLinkCallsDouble>();
        Links->RecordPassedOn(Passed);
        Links->OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
            Passed.push_back(FormatText("mirror %d/%d %d %d", Section, SubID, Index, Value));
        };
        sessiontest::BuildConsole(14, treetest::SmallRec());
        // Rack 2 starts without cards; each test fits those it needs.
        for (int32_t slot = 1; slot <= 16; ++slot) Rack(kRack).Card(slot) = tRackCardSlot{};
    }
    void TearDown() override {
        if (AudioIOForm()) AudioIOForm()->Free();
        Flush();
        Links.reset();
        TouchFixture::TearDown();
    }
    // Rack 2 of the kind with its socket groups.
    static void AddRack(uint8_t Kind, uint8_t Channels, uint8_t Port = 3) { audiopaneltest::AddRack(kRack, Kind, Channels, Port); }
    TAudioIOForm& Open() {
        CommandList().Execute(AudioIOCommandSection, aioAudioIOPanel, 0, 1, true);
        EXPECT_NE(AudioIOForm(), nullptr);
        AudioIOForm()->StartupTimer->Fire();
        Passed.clear();
        return *AudioIOForm();
    }
    // The panel showing rack 2 with a mic/line input card in slot 1.
    TAudioIOForm& OpenOnMicInputs() {
        Rack(kRack).Card(1).CardType = 2;
        AddRack(2, 56);
        TAudioIOForm& f = Open();
        TapPort(f, kRack);
        return f;
    }
    // Touches the port row that shows the rack.
    void TapPort(TAudioIOForm& f, int32_t nRack) {
        for (int32_t row = 0; row < TAudioIOForm::PortRows; ++row)
            if (f.PortRacks[row] == nRack && f.PortButtons[row]->Visible()) return TapControl(f, *f.PortButtons[row]);
        ADD_FAILURE() << "no row shows rack " << nRack;
    }
    static uint16_t IDOf(const TChannelForm* s) { return s && s->Channel ? s->Channel->DataRec.ID : 0; }
    // A strip is lit while its bevel shows the assigned socket's background.
    static bool Lit(const TChannelForm* s) {
        const tPXBevel32* bevel = nullptr;
        if (auto* in = dynamic_cast<const TSocketInChannelForm*>(s)) bevel = in->BackgroundBevel;
        if (auto* out = dynamic_cast<const TSocketOutChannelForm*>(s)) bevel = out->BackgroundBevel;
        const TBitmap32* lit = GetFormBackground(s->Name(), s->Channel->ChannelGroup(), s->Height(), false, true);
        return bevel && lit && bevel->Glyphs() && bevel->Glyphs()->Pixel(20, 20) == lit->Pixel(20, 20);
    }
    static TSocketOutChannelForm& Out(TChannelForm& s) { return dynamic_cast<TSocketOutChannelForm&>(s); }
};

TEST_F(AudioIOPanel, ItsCommandOpensItOnTheLocalIOWithThePortsListed) {
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    EXPECT_TRUE(AudioIOFormCalls().PanelExists());
    EXPECT_EQ(AudioIOFormCalls().ShownRack(), 0);

    const std::vector<int32_t> ports = AudioIOPortList(*Console());
    ASSERT_GE(ports.size(), 2u);
    EXPECT_EQ(ports.front(), 0);
    int32_t shown = 0;
    for (int32_t row = 0; row < TAudioIOForm::PortRows; ++row)
        if (f.PortButtons[row]->Visible()) {
            EXPECT_EQ(f.PortRacks[row], ports[static_cast<size_t>(row)]);
            EXPECT_EQ(f.PortButtons[row]->Caption(), Console()->GetRackNumberName(ports[static_cast<size_t>(row)]));
            ++shown;
        }
    EXPECT_EQ(shown, std::min<int32_t>(int32_t(ports.size()), TAudioIOForm::PortRows));
    EXPECT_EQ(f.PortButtons[0]->Value(), 1);
    EXPECT_EQ(f.PortButtons[1]->Value(), 0);
    // The rack row's device and connection.
    const auto row = static_cast<size_t>(std::find(f.PortRacks.begin(), f.PortRacks.end(), kRack) - f.PortRacks.begin());
    ASSERT_LT(row, f.PortRacks.size());
    EXPECT_EQ(f.PortDeviceLabels[row]->Caption(), "ZX Rack");

    // The local I/O: inputs from socket 0 in column 0, no strip for sockets 5 and 7.
    EXPECT_TRUE(f.LocalIOPanel->Visible());
    EXPECT_FALSE(f.RackPanel->Visible());
    EXPECT_EQ(IDOf(f.LocalInputForms[0][0]), 28 * 256);
    EXPECT_EQ(IDOf(f.LocalInputForms[3][0]), 28 * 256 + 3);
    EXPECT_EQ(IDOf(f.LocalInputForms[8][0]), 28 * 256 + 4);
    EXPECT_EQ(IDOf(f.LocalInputForms[10][0]), 28 * 256 + 6);
    EXPECT_EQ(IDOf(f.LocalInputForms[0][1]), 28 * 256 + 8);
    EXPECT_EQ(f.StripOfSocket(28 * 256 + 5), nullptr);
    EXPECT_EQ(f.StripOfSocket(28 * 256 + 13), nullptr);
    EXPECT_FALSE(f.EnableAllInputsButton->Visible());
    // A port may be added; the local I/O cannot be removed.
    EXPECT_TRUE(f.AddPortButton->Enabled());
    EXPECT_FALSE(f.RemovePortButton->Enabled());
}

TEST_F(AudioIOPanel, EachRackKindIsShownInItsViewWithItsStripsAndSlotLabels) {
    TAudioIOForm& f = Open();
    const uint16_t in = (kRack + 28) * 256, out = (kRack + 78) * 256;
    // What each case checks, read from the panel once the rack's port was touched.
    struct tStrip {
        const TChannelForm* Strip;
        uint16_t Expected;   // 0: hidden
    };
    const struct {
        const char* Name;
        uint8_t Kind, Channels;
        std::array<uint8_t, 2> Cards;   // input card types of slots 1 and 2
        std::function<const tPXBevel32*()> View;
        std::function<std::vector<tStrip>()> Strips;
        std::function<std::vector<std::string>()> Labels;   // visible slot labels in order
        std::vector<std::string> ExpectedLabels;
    } cases[] = {
        {"ZX Rack with 56 sockets", 2, 56, {22, 1}, [&] { return f.RackPanel; },
         [&] {
             return std::vector<tStrip>{{f.InputSocketForms[0][0], in},       {f.InputSocketForms[6][7], uint16_t(in + 55)},
                                        {f.InputSocketForms[7][0], 0},        {f.OutputSocketForms[0][3], uint16_t(out + 3)},
                                        {f.OutputSocketForms[6][7], uint16_t(out + 55)}, {f.OutputSocketForms[7][0], 0}};
         },
         [&] {
             std::vector<std::string> v;
             for (const auto& c : f.RackSlots)
                 if (c.TypeLabel->Visible()) v.push_back(c.TypeLabel->Caption());
             return v;
         },
         {"MIC", "DAC", "", "", "", "", "", "", "", "", "", "", "", ""}},
        {"W2-Rack", 7, 64, {22, 0}, [&] { return f.RackPanel; },
         [&] {
             return std::vector<tStrip>{{f.InputSocketForms[5][7], uint16_t(in + 47)}, {f.InputSocketForms[6][0], 0},
                                        {f.OutputSocketForms[3][7], uint16_t(out + 31)}, {f.OutputSocketForms[4][0], 0}};
         },
         [&] {
             std::vector<std::string> v;
             for (const auto& c : f.RackSlots)
                 if (c.TypeLabel->Visible()) v.push_back(c.TypeLabel->Caption());
             return v;
         },
         {"MIC", "", "", "", "", "", "", "", "", ""}},
        {"ZX FennRack", 5, 32, {22, 7}, [&] { return f.FennRackPanel; },
         [&] {
             return std::vector<tStrip>{{f.FennInputForms[0][0], in},          {f.FennInputForms[7][0], uint16_t(in + 7)},
                                        {f.FennInputForms[0][1], uint16_t(in + 8)}, {f.FennOutputForms[1][1], uint16_t(out + 8)},
                                        {f.FennInputForms[1][1], 0},            {f.FennInputForms[2][3], uint16_t(in + 26)}};
         },
         [&] {
             std::vector<std::string> v;
             for (const auto& c : f.FennSlots)
                 if (c.TypeLabel->Visible()) v.push_back(c.TypeLabel->Caption());
             return v;
         },
         {"MIC", "AESIO", "", ""}},
        {"SkeaRack", 6, 16, {22, 0}, [&] { return f.FennRackPanel; },
         [&] { return std::vector<tStrip>{{f.FennInputForms[3][1], uint16_t(in + 11)}, {f.FennInputForms[0][2], 0}}; },
         [&] {
             std::vector<std::string> v;
             for (const auto& c : f.FennSlots)
                 if (c.TypeLabel->Visible()) v.push_back(c.TypeLabel->Caption());
             return v;
         },
         {"MIC", ""}},
        {"W-Rack", 4, 32, {22, 22}, [&] { return f.WRackPanel; },
         [&] {
             return std::vector<tStrip>{{f.WRackInputForms[3][1], uint16_t(in + 11)}, {f.WRackOutputForms[2][1], uint16_t(out + 10)}};
         },
         [&] {
             std::vector<std::string> v;
             for (const auto& c : f.WRackSlots)
                 if (c.TypeLabel->Visible()) v.push_back(c.TypeLabel->Caption());
             return v;
         },
         {"MIC", "MIC", "", "", "", ""}},
        {"HV-Rack", 11, 48, {22, 22}, [&] { return f.HVRackPanel; },
         [&] {
             return std::vector<tStrip>{{f.HVRackInputForms[11][3], uint16_t(in + 47)}, {f.HVRackOutputForms[5][1], uint16_t(out + 11)},
                                        {f.HVRackOutputForms[6][1], uint16_t(out + 26)}, {f.HVRackOutputForms[7][3], uint16_t(out + 31)}};
         },
         [&] {
             std::vector<std::string> v;
             for (const auto& c : f.HVRackSlots)
                 if (c.TypeLabel->Visible()) v.push_back(c.TypeLabel->Caption());
             return v;
         },
         {"MIC", "MIC", "MIC", "MIC", "OUT", "OUT", "OUT", "OUT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TapPort(f, 0);
        RemoveSocketPort(*Console(), kRack);
        Rack(kRack).Card(1).CardType = c.Cards[0];
        Rack(kRack).Card(2).CardType = c.Cards[1];
        AddRack(c.Kind, c.Channels);
        AudioIOFormCalls().RefreshPortLists();
        TapPort(f, kRack);
        EXPECT_EQ(f.nRack, kRack);
        EXPECT_EQ(f.DeviceTypeLabel->Caption(), RackKindName(c.Kind));
        for (const tPXBevel32* v : {f.LocalIOPanel, f.RackPanel, f.FennRackPanel, f.WRackPanel, f.HVRackPanel})
            EXPECT_EQ(v->Visible(), v == c.View()) << v->Name();
        for (const tStrip& s : c.Strips()) {
            ASSERT_NE(s.Strip, nullptr);
            EXPECT_EQ(s.Strip->Visible(), s.Expected != 0) << s.Strip->Name();
            EXPECT_EQ(IDOf(s.Strip), s.Expected) << s.Strip->Name();
        }
        EXPECT_EQ(c.Labels(), c.ExpectedLabels);
        // Off the Optocore loop: no enable buttons, "cards detected" on the 16-slot view only.
        EXPECT_FALSE(f.EnableAllInputsButton->Visible());
        EXPECT_EQ(f.CardsDetectedLabel->Visible(), c.View() == f.RackPanel);
        EXPECT_FALSE(f.CardsEnabledLabel->Visible());
        EXPECT_EQ(f.ConnectedLabel->Caption(), "not connected");
    }
}

TEST_F(AudioIOPanel, AnOptocoreRackShowsItsSlotOwnersAndEnableButtons) {
    audiopaneltest::AddOptocoreRack(kRack, 4);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    EXPECT_TRUE(f.RackPanel->Visible());
    EXPECT_EQ(f.RackSlots[0].TypeLabel->Caption(), "X  MIC");
    EXPECT_EQ(f.RackSlots[0].TypeLabel->Font().Color(), clGray);
    EXPECT_EQ(f.RackSlots[8].TypeLabel->Caption(), "5\xBB DAC");
    EXPECT_EQ(f.RackSlots[8].TypeLabel->Font().Color(), clWhite);
    EXPECT_TRUE(f.EnableAllInputsButton->Visible());
    EXPECT_TRUE(f.EnableAllOutputsButton->Visible());
    // The input slot is not sent and may be changed only in the Optocore set-up view.
    EXPECT_TRUE(f.RackSlots[0].EnableButton->Visible());
    EXPECT_EQ(f.RackSlots[0].EnableButton->Value(), 0);
    EXPECT_FALSE(f.RackSlots[0].EnableButton->Enabled());
    EXPECT_TRUE(f.RackSlots[1].BlankButton->Visible());
    EXPECT_EQ(f.RackSlots[8].EnableButton->Value(), 1);
    EXPECT_FALSE(f.RackSlots[8].EnableButton->Enabled());

    TapControl(f, *f.SetupOptocoreButton);
    EXPECT_EQ(f.SetupOptocoreButton->Value(), 1);
    EXPECT_EQ(f.CardsSocketsButton->Value(), 0);
    EXPECT_TRUE(f.RackSlots[0].EnableButton->Enabled());
    EXPECT_TRUE(f.RackSlots[8].EnableButton->Enabled());
    EXPECT_EQ(f.EnableAllInputsButton->Value(), 0);   // an enabled input slot is off
    EXPECT_EQ(f.EnableAllOutputsButton->Value(), 1);
    // A locked loop keeps the outputs as they are.
    AudioIOPanelHandlers().LoopsLocked = [] { return true; };
    f.GetValues();
    EXPECT_FALSE(f.RackSlots[8].EnableButton->Enabled());
    // "Cards & Sockets" brings the view back and stays down when pressed again.
    TapControl(f, *f.CardsSocketsButton);
    TapControl(f, *f.CardsSocketsButton);
    EXPECT_EQ(f.CardsSocketsButton->Value(), 1);
    EXPECT_EQ(f.SetupOptocoreButton->Value(), 0);
}

TEST_F(AudioIOPanel, ATouchedSocketShowsItsCardAndTheArrowKeysMoveOn) {
    tRackRec& R = Rack(kRack);
    R.Card(1).CardType = 5;        // TDIF
    R.Card(1).Setting = 0x12;      // 20 bit, no skew
    R.Card(2).CardType = 22;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    TChannelForm* s = f.InputSocketForms[0][2];
    TapControl(f, *s);
    EXPECT_EQ(f.AssignedSocketForm, s);
    EXPECT_TRUE(Lit(s));
    EXPECT_TRUE(f.SlotHighlight->Visible());
    EXPECT_EQ(f.CardTypeLabel->Caption(), "Tdif");
    EXPECT_TRUE(f.WordLengthLabel->Visible());
    EXPECT_EQ(f.TDIFWordButtons[0]->Value(), 0);
    EXPECT_EQ(f.TDIFWordButtons[1]->Value(), 1);
    EXPECT_EQ(f.TDIFSkewButtons[2]->Value(), 1);
    EXPECT_EQ(f.TDIFSkewButtons[0]->Value(), 0);
    EXPECT_TRUE(f.SlotSplitButton->Visible());
    EXPECT_EQ(f.SlotSplitButton->Caption(), "split card 1 > 8");

    // Down moves to the next socket of the card, right to the next card.
    SimulateKey(f, VK_DOWN);
    EXPECT_EQ(f.AssignedSocketForm, f.InputSocketForms[0][3]);
    EXPECT_FALSE(Lit(s));
    EXPECT_TRUE(Lit(f.InputSocketForms[0][3]));
    SimulateKey(f, VK_RIGHT);
    EXPECT_EQ(f.AssignedSocketForm, f.InputSocketForms[1][3]);
    EXPECT_EQ(f.CardTypeLabel->Caption(), "Mic");
    EXPECT_FALSE(f.WordLengthLabel->Visible());
    // Past the last socket of a card the next card's first.
    TapControl(f, *f.InputSocketForms[1][7]);
    SimulateKey(f, VK_DOWN);
    EXPECT_EQ(f.AssignedSocketForm, f.InputSocketForms[2][0]);
    // Card 7 has no inputs on a 56-socket rack: right from card 6 goes to output card 0.
    TapControl(f, *f.InputSocketForms[6][4]);
    SimulateKey(f, VK_RIGHT);
    EXPECT_EQ(f.AssignedSocketForm, f.OutputSocketForms[0][4]);
    SimulateKey(f, VK_LEFT);
    EXPECT_EQ(f.AssignedSocketForm, f.InputSocketForms[6][4]);

    // On the local I/O, right from the last column of a row goes to the next row's first.
    TapPort(f, 0);
    EXPECT_EQ(f.AssignedSocketForm, nullptr);
    TapControl(f, *f.LocalOutputForms[11][0]);
    SimulateKey(f, VK_RIGHT);
    EXPECT_EQ(f.AssignedSocketForm, f.LocalInputForms[0][1]);
    SimulateKey(f, VK_LEFT);
    EXPECT_EQ(f.AssignedSocketForm, f.LocalOutputForms[11][0]);
}

TEST_F(AudioIOPanel, PortAndGroupNamesAreRenamedThroughTheCommands) {
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    auto type = [&](tPXLabel32& Label, const std::string& Text) {
        ASSERT_NE(Label.Editor, nullptr);
        Label.Editor->SetText("");
        for (char c : Text) SimulateKey(*Label.Editor, uint16_t(c), c);
        Label.Editor->SetModified(true);
        SimulateKey(*Label.Editor, VK_RETURN, char(VK_RETURN));
        Flush();
    };
    TapControl(f, *f.PortNameButton);
    type(*f.PortNameLabel, "Drums");
    EXPECT_EQ(Passed, std::vector<std::string>{"2000/4 2 \"Drums\""});
    EXPECT_EQ(Console()->FindGroup(kRack + 28)->Name.str(), "Drums");
    EXPECT_EQ(f.PortNameLabel->Caption(), "Drums");

    // A group name needs a socket with a group; a blank one is refused and the old name comes
    // back.
    f.ChannelTouched(f.InputSocketForms[0][0]);
    ASSERT_TRUE(f.GroupNameLabel->Enabled());
    const std::string old = f.GroupNameLabel->Caption();
    Passed.clear();
    TapControl(f, *f.GroupNameButton);
    type(*f.GroupNameLabel, "");
    EXPECT_EQ(paneltest::TakePopups(), std::vector<std::string>{"Socket Group name must not be blank"});
    EXPECT_EQ(f.GroupNameLabel->Caption(), old);
    EXPECT_TRUE(Passed.empty());
    TapControl(f, *f.GroupNameButton);
    type(*f.GroupNameLabel, "Toms");
    EXPECT_EQ(Passed, std::vector<std::string>{FormatText("2000/5 %d \"Toms\"", (kRack + 28) * 256)});
    EXPECT_EQ(f.GroupNameLabel->Caption(), "Toms");

    // Live security forbids naming: the editor closes and the port name cannot be edited.
    TapControl(f, *f.PortNameButton);
    ASSERT_NE(f.PortNameLabel->Editor, nullptr);
    // The lock going to its live security state tells the open panel.
    LiveSecurityState().Sections = 1u << 9;
    ConsoleLockCalls().SetSecurityModeStart();
    EXPECT_EQ(ControllerSettings().ConsoleLockState, LockLiveSecurity);
    EXPECT_EQ(f.PortNameLabel->Editor, nullptr);
    EXPECT_FALSE(f.PortNameLabel->Enabled());
    TapControl(f, *f.PortNameButton);
    EXPECT_EQ(f.PortNameLabel->Editor, nullptr);
    ControllerSettings().ConsoleLockState = 0;
    LiveSecurityState().Sections = 0;
}

TEST_F(AudioIOPanel, JoinedHandlersGetTheirButtonsAndThePanelCloses) {
    AddRack(2, 56);
    std::vector<std::string> calls;
    AudioIOPanelHandlers().AddPort = [&](TAudioIOForm& P, TObject* S) {
        calls.push_back("add " + std::to_string(P.nRack) + " " + dynamic_cast<TControl*>(S)->Name());
    };
    TAudioIOForm& f = Open();
    EXPECT_TRUE(f.AddPortButton->Enabled());
    TapControl(f, *f.AddPortButton);
    EXPECT_EQ(calls, std::vector<std::string>{"add 0 AddPortButton"});
    EXPECT_FALSE(f.DeviceTypeButton->Enabled());
    TapControl(f, *f.DeviceTypeButton);
    EXPECT_EQ(calls.size(), 1u);

    // The close button closes the panel on every mirrored console, and the Zurozu microphones
    // panel beside it with its own command.
    TapControl(f, *f.CloseButton);
    Flush();
    EXPECT_EQ(AudioIOForm(), nullptr);
    EXPECT_EQ(Passed, (std::vector<std::string>{"mirror 4073/0 0 0", "mirror 2000/0 0 0"}));
}

TEST_F(AudioIOPanel, TheAMMButtonOfAnAMMCardOpensItsControlPanel) {
    AddRack(53, 32, 32);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    ASSERT_TRUE(f.AMMControlButton->Visible());
    EXPECT_EQ(f.AMMControlButton->Value(), 0);
    TapControl(f, *f.AMMControlButton);
    ASSERT_FALSE(Passed.empty());
    EXPECT_EQ(Passed.front(), FormatText("mirror %d/0 %d 1", AMMCommandSection, kRack));
    ASSERT_NE(AMMControlForm(), nullptr);
    EXPECT_EQ(AMMControlForm()->nRack, kRack);
    f.GetCardValues();
    EXPECT_EQ(f.AMMControlButton->Value(), 1);
    AMMControlForm()->Free();
    Flush();
    // Another kind hides it.
    TapPort(f, 0);
    EXPECT_FALSE(f.AMMControlButton->Visible());
    // A change of the rack's card closes it.
    CommandList().Execute(AMMCommandSection, AMMControlSubID, kRack, 1, false);
    ASSERT_NE(AMMControlForm(), nullptr);
    AudioIOFormCalls().CloseDeviceForms(kRack + 1);
    Flush();
    EXPECT_NE(AMMControlForm(), nullptr);
    AudioIOFormCalls().CloseDeviceForms(kRack);
    Flush();
    EXPECT_EQ(AMMControlForm(), nullptr);
}

// The KLANG and AVB buttons open their device panels for the shown rack, tell the mirrors,
// show whether the panel belongs to this rack, and an AVB panel goes with its card.
TEST_F(AudioIOPanel, TheKLANGAndAVBButtonsOpenTheirPanelsForTheShownRack) {
    AddRack(56, 32, 32);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    ASSERT_TRUE(f.KlangControlButton->Visible());
    ASSERT_TRUE(f.KlangControlButton->Enabled());
    EXPECT_FALSE(f.AVBControlButton->Visible());
    TapControl(f, *f.KlangControlButton);
    ASSERT_NE(KlangControlForm(), nullptr);
    EXPECT_EQ(KlangControlForm()->nRack, kRack);
    ASSERT_FALSE(Passed.empty());
    EXPECT_EQ(Passed.back(), FormatText("%d/0 %d 1", KlangControlCommandSection, kRack));
    f.GetCardValues();
    EXPECT_EQ(f.KlangControlButton->Value(), 1);
    TapControl(f, *f.KlangControlButton);
    Flush();
    EXPECT_EQ(KlangControlForm(), nullptr);

    // The same port now holding an AVB card.
    Rack(kRack).Kind = 57;
    f.ChangePort(kRack);
    ASSERT_TRUE(f.AVBControlButton->Visible());
    EXPECT_FALSE(f.KlangControlButton->Visible());
    TapControl(f, *f.AVBControlButton);
    ASSERT_NE(AVBControlForm(), nullptr);
    EXPECT_EQ(AVBControlForm()->nRack, kRack);
    EXPECT_EQ(Passed.back(), FormatText("%d/0 %d 1", AVBControlCommandSection, kRack));
    f.GetCardValues();
    EXPECT_EQ(f.AVBControlButton->Value(), 1);
    // Its card gone: the AVB panel closes with the next card values.
    Rack(kRack).Kind = 56;
    f.GetCardValues();
    Flush();
    EXPECT_EQ(AVBControlForm(), nullptr);
    EXPECT_EQ(f.AVBControlButton->Value(), 0);
}

TEST_F(AudioIOPanel, TheSelectedSocketsDetailsSendItsSwitchesToTheRack) {
    // The engine messages: header bytes, then the 32-bit value as sent.
    struct tEngine : testsupport::tRackMessageEngineDouble {
        std::vector<std::string> Sent;
        void SendMessage(const tEngineHeader& H, uint32_t Value) override {
            const auto id = H.IDbytes();
            std::vector<uint8_t> b(id.begin(), id.end());
            for (int32_t i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(Value >> (8 * i)));
            Sent.push_back(ToHex(b));
        }
    } engine;
    std::vector<std::string>& sent = engine.Sent;
    Rack(kRack).Card(1).CardType = 2;    // mic/line inputs
    Rack(kRack).Card(9).CardType = 1;    // line outputs
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    TSocketExpandedForm& e = *f.SocketExpandedForm;
    EXPECT_EQ(e.Channel, nullptr);
    TChannelForm& strip = *f.InputSocketForms[0][2];
    TapControl(f, strip);
    ASSERT_EQ(e.Channel, strip.Channel);
    EXPECT_EQ(e.NameLabel->Caption(), strip.Channel->DataRec.Title.str());
    EXPECT_TRUE(e.PhantomButton->Visible());
    EXPECT_TRUE(e.LineMicButton->Visible());
    EXPECT_FALSE(e.OutputPadButton->Visible());
    EXPECT_FALSE(e.GainRotary->Visible());   // only in line check
    EXPECT_EQ(e.SampleRateButtons[1]->Caption(), "96 kHz");   // a ZX Rack runs at the double rate

    // +48V goes to the rack as the socket's phantom switch: parameter 131 of rack port 3,
    // socket 2, value 1.
    sent.clear();
    TapControl(e, *e.PhantomButton);
    Settle();
    EXPECT_EQ(sent, std::vector<std::string>{"00 00 83 0b 03 00 02 00 01 00 00 00"});

    // An output socket shows its own switches.
    TapControl(f, *f.OutputSocketForms[0][1]);
    EXPECT_FALSE(e.PhantomButton->Visible());
    EXPECT_FALSE(e.ListenSafeButton->Visible());
    // A new port leaves no socket selected.
    TapPort(f, 0);
    EXPECT_EQ(e.Channel, nullptr);
    EXPECT_EQ(e.NameLabel->Caption(), "");
}

TEST_F(AudioIOPanel, AutoNamingNamesTheRunFromTheSelectedSocket) {
    Rack(kRack).Card(1).CardType = 22;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    TChannelForm& strip = *f.InputSocketForms[0][0];
    strip.Channel->DataRec.Title = "Vox 3";
    TapControl(f, strip);
    TSocketExpandedForm& e = *f.SocketExpandedForm;
    EXPECT_EQ(e.AutonameMax, 56);
    EXPECT_FALSE(e.AutoNameButton->Enabled());   // one socket: nothing to run
    // A count beyond the group is refused; 4 is taken.
    for (const auto& [typed, shown] : std::vector<std::pair<std::string, std::string>>{{"99", "1"}, {"4", "4"}}) {
            e.AutonameCountLabel->Edit();
                ASSERT_NE(e.AutonameCountLabel->Editor, nullptr);
        e.AutonameCountLabel->Editor->SetText(typed);
        e.AutonameCountLabel->Editor->SetModified(true);
        SimulateKey(*e.AutonameCountLabel->Editor, VK_RETURN, char(VK_RETURN));
        EXPECT_EQ(e.AutonameCountLabel->Caption(), shown);
    }
    EXPECT_TRUE(e.AutoNameButton->Enabled());
    TapControl(e, *e.AutoNameButton);
    tGroup& g = *Console()->FindGroup(kRack + 28);
    std::vector<std::string> names;
    for (int32_t i = 0; i < 5; ++i) names.push_back(g.Items(i)->DataRec.Title.str());
    EXPECT_EQ(names[0], "Vox 3");
    EXPECT_EQ(names[1], "Vox 4");
    EXPECT_EQ(names[3], "Vox 6");
    EXPECT_NE(names[4], "Vox 7");
}

TEST_F(AudioIOPanel, SharingSplitsAndMADIModesFollowThePortsRecord) {
    std::vector<std::string> calls;
    auto record = [&](const char* What) {
        return [&calls, What](TAudioIOForm&, TObject* S) { calls.push_back(std::string(What) + " " + std::to_string(dynamic_cast<TControl*>(S)->Tag)); };
    };
    tAudioIOPanelHandlers& h = AudioIOPanelHandlers();
    h.ConnectState = record("state");
    h.MadiGainTrack = record("track");
    h.MadiGainTrackReset = record("reset");
    h.AllSlotsSplit = record("split all");
    h.AllSlotsGainTrack = record("track all");
    h.AllSlotsGainTrackReset = record("reset all");
    tRackRec& R = Rack(kRack);
    for (int32_t slot : {1, 2, 9, 10}) R.Card(slot).CardType = slot < 9 ? 2 : 1;
    for (int32_t slot = 1; slot <= 16; ++slot) R.Card(slot).Flags = 1;   // shared
    R.Card(1).Flags |= sfSplit;
    R.State = rfMADIMainGainTracking;
    AddRack(2, 56);
    R.ConnectMode = 1;
    TAudioIOForm& f = Open();
    TapPort(f, kRack);

    // Shared, receiving only; full control of an engine port needs the audio master.
    EXPECT_TRUE(f.IsolateButton->Visible());
    EXPECT_EQ(f.ReceiveOnlyButton->Value(), 1);
    EXPECT_EQ(f.IsolateButton->Value(), 0);
    EXPECT_FALSE(f.FullControlButton->Enabled());
    SetAudioMaster(true);
    f.GetPortValues();
    EXPECT_TRUE(f.FullControlButton->Enabled());
    TapControl(f, *f.FullControlButton);
    // Main split tracks, aux does not.
    EXPECT_TRUE(f.MADIMainGainTrackButton->Visible());
    EXPECT_EQ(f.MADIMainGainTrackButton->Value(), 1);
    EXPECT_TRUE(f.MADIMainGainTrackResetButton->Enabled());
    EXPECT_FALSE(f.MADIAuxGainTrackResetButton->Enabled());
    TapControl(f, *f.MADIAuxGainTrackButton);
    // Slots 1 and 2 carry both ways; only slot 1 is split.
    EXPECT_TRUE(f.AllSlotsSplitButton->Visible());
    EXPECT_EQ(f.AllSlotsSplitButton->Value(), 0);
    EXPECT_TRUE(f.AllSlotsSplitButton->Enabled());
    EXPECT_TRUE(f.AllSlotsGainTrackButton->Enabled());
    EXPECT_FALSE(f.AllSlotsGainTrackResetButton->Enabled());
    TapControl(f, *f.AllSlotsSplitButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"state 2", "track 1", "split all 0"}));
    R.Card(2).Flags |= sfSplit | sfSplitGainTracking;
    R.Card(1).Flags |= sfSplitGainTracking;
    f.GetPortValues();
    EXPECT_EQ(f.AllSlotsSplitButton->Value(), 1);
    EXPECT_EQ(f.AllSlotsGainTrackButton->Value(), 1);
    EXPECT_TRUE(f.AllSlotsGainTrackResetButton->Enabled());

    // A rack that is not shared shows no control modes; a W-Rack no MADI splits or split cards.
    for (int32_t slot = 1; slot <= 16; ++slot) R.Card(slot).Flags = 0;
    R.Kind = 4;
    f.ChangePort(kRack);
    EXPECT_FALSE(f.IsolateButton->Visible());
    EXPECT_FALSE(f.MADIMainGainTrackButton->Visible());
    EXPECT_FALSE(f.AllSlotsSplitButton->Visible());
}

TEST_F(AudioIOPanel, TheMADIModeButtonsShowForMADIPortsAtTheDoubleRate) {
    Rack(kRack).State = rfMADISmux;
    AddRack(33, 64, 3);
    TAudioIOForm& f = Open();
    const struct {
        uint32_t Rate;
        bool Shown;
    } cases[] = {{48000, false}, {96000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rate);
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.Rate;
        TapPort(f, 0);
        TapPort(f, kRack);
        EXPECT_EQ(f.MADIModeLabel->Visible(), c.Shown);
        EXPECT_EQ(f.MADISmuxButton->Visible(), c.Shown);
        EXPECT_EQ(f.MADIHispeedButton->Visible(), c.Shown);
        EXPECT_FALSE(f.MADI48kHzButton->Visible());
        EXPECT_EQ(f.MADIModeLabel->Caption(), "96k MADI mode:");
        EXPECT_EQ(f.MADISmuxButton->Value(), 1);
        EXPECT_EQ(f.MADIHispeedButton->Value(), 0);
    }
}

TEST_F(AudioIOPanel, ASecondConfirmationClosesTheFirstAndLetsItsButtonGo) {
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    std::vector<std::string> answers;
    f.MADIMainGainTrackResetButton->SetValue(1);
    f.CallConfirm(f.MADIMainGainTrackResetButton, "Reset main?", nullptr,
                  [&](tConfirmForm*, bool Yes) { answers.push_back(std::string("main ") + (Yes ? "yes" : "no")); });
    tConfirmForm* first = f.ConfirmForm;
    ASSERT_NE(first, nullptr);
    f.ClearAllCopiesButton->SetValue(1);
    f.CallConfirm(f.ClearAllCopiesButton, "Clear all copies?", nullptr,
                  [&](tConfirmForm*, bool Yes) { answers.push_back(std::string("copies ") + (Yes ? "yes" : "no")); });
    ASSERT_NE(f.ConfirmForm, nullptr);
    EXPECT_NE(f.ConfirmForm, first);
    EXPECT_EQ(f.MADIMainGainTrackResetButton->Value(), 0);
    EXPECT_EQ(f.ClearAllCopiesButton->Value(), 1);
    tConfirmForm& c = *f.ConfirmForm;
    TapControl(c, *c.YesButton);
    Flush();
    EXPECT_EQ(answers, std::vector<std::string>{"copies yes"});
    EXPECT_EQ(f.ConfirmForm, nullptr);
}

TEST_F(AudioIOPanel, AnHVRackRowSwitchesItsOutputsBetweenLineAndAESAfterAsking) {
    AddRack(11, 48);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    TSocketTypeSwitchForm& sw = *f.HVRackSwitchForms[1];
    EXPECT_TRUE(sw.Visible());
    ASSERT_EQ(sw.Channel, f.HVRackOutputForms[5][1]->Channel);
    tController* k = TChannelForm::BoundController(sw.SocketDisableSwitch);
    ASSERT_NE(k, nullptr);
    // Line outputs: the sixth strip usable, the AES strips not.
    EXPECT_EQ(sw.activeSocket, TSocketMode::LineOut);
    EXPECT_EQ(sw.LineOutButton->Value(), 1);
    EXPECT_TRUE(f.HVRackOutputForms[5][1]->Enabled());
    EXPECT_FALSE(f.HVRackOutputForms[6][1]->Enabled());
    EXPECT_FALSE(f.HVRackOutputForms[7][1]->Enabled());
    TapControl(f, *f.HVRackOutputForms[5][1]);
    ASSERT_EQ(f.AssignedSocketForm, f.HVRackOutputForms[5][1]);

    // Declined: nothing changes and "AES" lets go.
    TapControl(sw, *sw.AESButton);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->MessageMemo->Text().substr(0, 33), "Changing this setting will affect");
    TapControl(*ask, *ask->NoButton);
    Flush();
    EXPECT_EQ(sw.activeSocket, TSocketMode::LineOut);
    EXPECT_EQ(sw.AESButton->Value(), 0);
    EXPECT_EQ(k->OutputValue, 0.0f);
    // Confirmed: the socket-disable controller becomes 1, the selection goes and the AES
    // strips take over.
    TapControl(sw, *sw.AESButton);
    ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    TapControl(*ask, *ask->YesButton);
    Flush();
    Settle();
    EXPECT_EQ(k->OutputValue, 1.0f);
    EXPECT_EQ(sw.activeSocket, TSocketMode::AES);
    EXPECT_EQ(sw.AESButton->Value(), 1);
    EXPECT_EQ(f.AssignedSocketForm, nullptr);
    EXPECT_FALSE(f.HVRackOutputForms[5][1]->Enabled());
    EXPECT_TRUE(f.HVRackOutputForms[6][1]->Enabled());

    // An isolated port switches without asking; a receiving one not at all.
    const struct {
        uint8_t State;
        bool Enabled, Asks;
    } modes[] = {{0, false, false}, {1, false, true}, {2, true, true}};
    for (const auto& m : modes) {
        Rack(kRack).ConnectMode = m.State;
        f.GetPortValues();
        EXPECT_EQ(sw.LineOutButton->Enabled(), m.Enabled) << int(m.State);
        EXPECT_EQ(sw.noConfirm != 0, !m.Asks) << int(m.State);
    }
    Rack(kRack).ConnectMode = 0;
    f.GetPortValues();
    sw.ConfirmModeSwitch(TSocketMode::LineOut);
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    Settle();
    EXPECT_EQ(k->OutputValue, 0.0f);
    EXPECT_EQ(sw.activeSocket, TSocketMode::LineOut);
}

TEST_F(AudioIOPanel, ManyPortsScrollAndTheStartUpShowsTheInitialPort) {
    // Racks 5..30 on no connection, eight sockets each: more ports than rows.
    AddRack(2, 56);
    for (int32_t r = 5; r <= 30; ++r) {
        tRackRec& R = Rack(r);
        R.Kind = 2;
        R.StreamCode = 8;
        AddSocketPort(*Console(), r);
    }
    CommandList().Execute(AudioIOCommandSection, aioAudioIOPanel, 0, 1, true);
    TAudioIOForm& f = *AudioIOForm();
    f.InitialRack = 30;
    EXPECT_FALSE(f.PanelReady);
    f.StartupTimer->Fire();
    EXPECT_TRUE(f.PanelReady);
    EXPECT_FALSE(f.StartupTimer->Enabled());
    // The initial port is shown and scrolled into the list.
    EXPECT_EQ(f.nRack, 30);
    const auto listed = static_cast<int32_t>(AudioIOPortList(*Console()).size());
    ASSERT_GT(listed, TAudioIOForm::PortRows);
    EXPECT_EQ(f.PortScrollPosition, listed - TAudioIOForm::PortRows);
    EXPECT_EQ(f.PortRacks[TAudioIOForm::PortRows - 1], 30);
    EXPECT_EQ(f.PortButtons[TAudioIOForm::PortRows - 1]->Value(), 1);
    // The scroller brings the first ports back.
    f.PortScroller->ScrollPage(-1);
    EXPECT_EQ(f.PortScrollPosition, 0);
    EXPECT_EQ(f.PortRacks[0], 0);
    EXPECT_TRUE(f.PortButtons[TAudioIOForm::PortRows - 1]->Visible());
    // A refresh from the commands reaches the ready panel.
    Rack(30).Reserved[1] = 2;   // copied to rack 2
    AudioIOFormCalls().RefreshPanel(prPortValues);
    EXPECT_EQ(f.CopyToLabel->Caption(), Console()->GetRackNumberName(2));
}

TEST_F(AudioIOPanel, TabInTheGroupNameEditorMovesToTheNextCard) {
    Rack(kRack).Card(1).CardType = 22;
    Rack(kRack).Card(2).CardType = 22;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    TapControl(f, *f.InputSocketForms[0][5]);
    TapControl(f, *f.GroupNameButton);
    ASSERT_NE(f.GroupNameLabel->Editor, nullptr);
    SimulateKey(*f.GroupNameLabel->Editor, VK_TAB, char(VK_TAB));
    Flush();
    EXPECT_EQ(f.AssignedSocketForm, f.InputSocketForms[1][5]);
    EXPECT_NE(f.GroupNameLabel->Editor, nullptr);
    // The open editor keeps the arrow keys.
    SimulateKey(f, VK_RIGHT);
    EXPECT_EQ(f.AssignedSocketForm, f.InputSocketForms[1][5]);
}

TEST_F(AudioIOPanel, ThePortRowsShowLinkSharingAndMismatch) {
    tRackRec& R = Rack(kRack);
    R.Card(1).CardType = 22;
    for (int32_t slot = 1; slot <= 16; ++slot) R.Card(slot).Flags = 1;   // shared
    AddRack(2, 56);
    R.ConnectMode = 1;
    R.State = rsPresent;   // a valid card report that finds no card in slot 1
    R.SetStatusWord(108, 2);
    TAudioIOForm& f = Open();
    const auto row = static_cast<size_t>(std::find(f.PortRacks.begin(), f.PortRacks.end(), kRack) - f.PortRacks.begin());
    ASSERT_LT(row, f.PortRacks.size());
    EXPECT_EQ(f.PortIndicators[row]->Value(), RackLinkState(kRack));
    EXPECT_TRUE(f.PortSharedIndicators[row]->Visible());
    EXPECT_EQ(f.PortSharedIndicators[row]->Value(), 1);
    EXPECT_EQ(f.PortDeviceLabels[row]->Font().Color(), clRed);
    EXPECT_EQ(f.PortConnectionLabels[row]->Caption(), RackPortName(3, false, false));
    // Shown, the port's slot 1 reads "---" in red and the panel says "mismatch".
    TapPort(f, kRack);
    EXPECT_EQ(f.RackSlots[0].HWTypeLabel->Caption(), "---");
    EXPECT_TRUE(f.MismatchLabel->Visible());
    EXPECT_TRUE(f.CardsDetectedLabel->Visible());
    // With the card reported the port matches again.
    R.SetStatusWord(110, 0x0200);
    f.GetValues();
    EXPECT_EQ(f.PortDeviceLabels[row]->Font().Color(), clWhite);
    EXPECT_FALSE(f.MismatchLabel->Visible());
    EXPECT_EQ(f.RackSlots[0].HWTypeLabel->Caption(), "MIC");
    // Not shared: no indicator.
    for (int32_t slot = 1; slot <= 16; ++slot) R.Card(slot).Flags = 0;
    f.GetValues();
    EXPECT_FALSE(f.PortSharedIndicators[row]->Visible());
}

TEST_F(AudioIOPanel, LineCheckShowsTheGainAndListensToTheSelectedSocket) {
    Rack(kRack).Card(1).CardType = 2;   // mic/line inputs
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    TChannelForm& strip = *f.InputSocketForms[0][1];
    TapControl(f, strip);
    TSocketExpandedForm& e = *f.SocketExpandedForm;
    EXPECT_TRUE(e.AutoNameButton->Visible());
    EXPECT_FALSE(e.GainRotary->Visible());
    EXPECT_FALSE(e.ListenButton->Visible());

    // The line check command of the section puts the detail area into line check.
    CommandList().Execute(AudioIOCommandSection, aioLineCheckMode, 0, 1, true);
    EXPECT_EQ(f.LineCheckButton->Value(), 1);
    EXPECT_TRUE(e.LineCheckMode);
    EXPECT_FALSE(e.AutoNameButton->Visible());
    EXPECT_TRUE(e.GainRotary->Visible());
    EXPECT_FALSE(e.ListenSafeButton->Visible());
    ASSERT_TRUE(e.ListenButton->Visible());
    // "Listen" selects the socket for the solo, as command 29 does on every console.
    Passed.clear();
    TapControl(e, *e.ListenButton);
    EXPECT_EQ(Passed, std::vector<std::string>{FormatText("2000/29 %d 1", strip.Channel->DataRec.ID)});
    ASSERT_NE(SoloModuleAt(0), nullptr);
    EXPECT_EQ(SoloModuleAt(0)->ListenSocket, strip.Channel);
    EXPECT_EQ(e.ListenButton->Value(), 1);
    // Leaving line check lets it go.
    Passed.clear();
    CommandList().Execute(AudioIOCommandSection, aioLineCheckMode, 0, 0, false);
    EXPECT_FALSE(e.LineCheckMode);
    EXPECT_TRUE(e.AutoNameButton->Visible());
    EXPECT_EQ(Passed, std::vector<std::string>{"2000/29 0 0"});
    EXPECT_EQ(SoloModuleAt(0)->ListenSocket, nullptr);
}

TEST_F(AudioIOPanel, TheNamesKeyboardsNameTheSelectedSocketAndFollowItToTheNext) {
    Rack(kRack).Card(1).CardType = 2;   // mic/line inputs
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    TSocketExpandedForm& e = *f.SocketExpandedForm;
    TChannelForm& first = *f.InputSocketForms[0][0];
    TChannelForm& second = *f.InputSocketForms[0][1];
    TapControl(f, first);
    ASSERT_TRUE(e.LabelListButton->Enabled());

    // The names keyboard opens for the socket; touching a word names it.
    TapControl(e, *e.LabelListButton);
    ASSERT_NE(e.ChannelNamesForm, nullptr);
    EXPECT_EQ(e.LabelListButton->Value(), 1);
    auto* names = dynamic_cast<TChannelNamesForm*>(e.ChannelNamesForm);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->Channel, first.Channel);
    // Moved away, it opens there again for the next socket.
    names->SetBounds(40, 50, names->Width(), names->Height());
    TapControl(f, second);
    ASSERT_NE(e.ChannelNamesForm, nullptr);
    names = dynamic_cast<TChannelNamesForm*>(e.ChannelNamesForm);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->Channel, second.Channel);
    EXPECT_EQ(names->Left(), 40);
    EXPECT_EQ(names->Top(), 50);
    // Its own close lets the button go.
    names->Close();
    Flush();
    EXPECT_EQ(e.ChannelNamesForm, nullptr);
    EXPECT_EQ(e.LabelListButton->Value(), 0);

    // The keyboard button types the name; the editing carries over to the next socket.
    TapControl(e, *e.LabelListButton);
    ASSERT_NE(e.ChannelNamesForm, nullptr);
    TapControl(e, *e.KeyboardButton);
    Flush();
    EXPECT_EQ(e.ChannelNamesForm, nullptr);
    ASSERT_NE(e.NameLabel->Editor, nullptr);
    TapControl(f, first);
    ASSERT_NE(e.NameLabel->Editor, nullptr);
    // Tab keeps the typed name and goes on naming the next socket.
    e.NameLabel->Editor->SetText("Lead vox");
    e.NameLabel->Editor->SetModified(true);
    SimulateKey(*e.NameLabel->Editor, VK_TAB, char(VK_TAB));
    Flush();
    EXPECT_EQ(first.Channel->DataRec.Title.str(), "Lead vox");
    EXPECT_EQ(e.Channel, second.Channel);
    EXPECT_NE(e.NameLabel->Editor, nullptr);
    e.CancelSocketEditing();
    EXPECT_EQ(e.NameLabel->Editor, nullptr);

    // A socket without a type cannot be renamed.
    TChannelForm& empty = *f.InputSocketForms[3][0];
    TapControl(f, empty);
    ASSERT_EQ(e.Channel, empty.Channel);
    EXPECT_FALSE(e.LabelListButton->Enabled());
    EXPECT_FALSE(e.KeyboardButton->Enabled());
    EXPECT_FALSE(e.AutoNameButton->Enabled());
}

TEST_F(AudioIOPanel, LineCheckListsTheChannelsUsingTheSocketAndTheEncoderTakesItsGain) {
    testsupport::tTouchCallsDouble touch;
    TAudioIOForm& f = OpenOnMicInputs();
    TSocketExpandedForm& e = *f.SocketExpandedForm;
    TChannelForm& strip = *f.InputSocketForms[0][0];
    const uint16_t socket = IDOf(&strip);
    // Two inputs take the socket as their source.
    for (uint16_t id : {uint16_t(0x0100), uint16_t(0x0101)}) {
        tChannel* in = Console()->FindChannelID(id);
        ASSERT_NE(in, nullptr);
        in->DataRec.Title = id == 0x0100 ? "Kick" : "Snare";
        in->FindController(in->Items(0)->ID.Module, 0, 0)->SetFromSurfaceNow(false, BitsSingle(int32_t(socket) << 16));
    }
    Settle();
    TapControl(f, strip);
    EXPECT_FALSE(e.ChannelListFrame->Visible());   // only in line check

    CommandList().Execute(AudioIOCommandSection, aioLineCheckMode, 0, 1, true);
    ASSERT_TRUE(e.ChannelListFrame->Visible());
    std::vector<std::string> users;
    for (const auto& item : e.ChannelListFrame->SelectList) users.push_back(item.Text);
    EXPECT_EQ(users, (std::vector<std::string>{"Kick", "Snare"}));
    EXPECT_TRUE(e.RouteTallyLabel->Visible());
    // The socket's meter and over indicator, on the scale of the console's standard.
    ASSERT_TRUE(e.SocketMeter->Visible());
    EXPECT_TRUE(e.OverIndicator->Visible());
    ASSERT_NE(e.SocketMeter->TagController, nullptr);
    EXPECT_EQ(e.SocketMeter->TagController->ID.Parameter, 0x20);
    EXPECT_EQ(e.SocketMeter->TagController->Parent->Channel(), strip.Channel);
    e.SetMeterStandard(3);
    EXPECT_EQ(e.MeterScale->MeterStandard, 3);

    // Touching the gain hands the console's encoder to it, titled with the socket.
    TapControl(e, *e.GainRotary);
    EXPECT_EQ(touch.TurnerControl, e.GainRotary);
    EXPECT_EQ(touch.LCD, (std::vector<std::string>{strip.Channel->DataRec.Title.str(), "INPUT", "GAIN", ""}));
    // Out of line check the auto-name count takes it; leaving the socket lets it go.
    CommandList().Execute(AudioIOCommandSection, aioLineCheckMode, 0, 0, true);
    EXPECT_FALSE(e.ChannelListFrame->Visible());
    EXPECT_TRUE(e.ChannelListFrame->SelectList.empty());
    EXPECT_FALSE(e.SocketMeter->Visible());
    std::vector<TComponent*> released;
    touch.OnTouchTurnerRelease = [&](TComponent* c) { released.push_back(c); };
    paneltest::Touch(e, *e.AutonameCountLabel, TTouchAction::Down);
    paneltest::Touch(e, *e.AutonameCountLabel, TTouchAction::Up);
    EXPECT_EQ(touch.TurnerControl, e.AutonameCountLabel);
    EXPECT_EQ(touch.LCD[1], "AUTO-NAME");
    EXPECT_EQ(touch.LCD[2], "SOCKETS");
    e.CancelSocketEditing();
    EXPECT_EQ(released, std::vector<TComponent*>{&e});
}

// The encoder the expanded socket's gain or auto-name count took is given back when the panel
// closes, by its button or its command.
TEST_F(AudioIOPanel, ClosingThePanelGivesBackTheEncoderItsExpandedSocketTook) {
    const struct {
        const char* Name;
        bool LineCheck, Button;
    } cases[] = {{"gain, close button", true, true}, {"auto-name count, panel command", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TAudioIOForm& f = OpenOnMicInputs();
        TSocketExpandedForm& e = *f.SocketExpandedForm;
        TapControl(f, *f.InputSocketForms[0][0]);
        CommandList().Execute(AudioIOCommandSection, aioLineCheckMode, 0, c.LineCheck ? 1 : 0, false);
        TControl* knob = c.LineCheck ? static_cast<TControl*>(e.GainRotary) : e.AutonameCountLabel;
        paneltest::Touch(e, *knob, TTouchAction::Down);
        paneltest::Touch(e, *knob, TTouchAction::Up);
        ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), knob);
        if (c.Button) TapControl(f, *f.CloseButton);
        else CommandList().Execute(AudioIOCommandSection, aioAudioIOPanel, 0, 0, false);
        Flush();
        EXPECT_EQ(AudioIOForm(), nullptr);
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
        CommandList().Execute(AudioIOCommandSection, aioLineCheckMode, 0, 0, false);
    }
}

TEST_F(AudioIOPanel, ADragOverTheUsedByListScrollsItALinePerFourPixels) {
    TAudioIOForm& f = OpenOnMicInputs();
    TSocketExpandedForm& e = *f.SocketExpandedForm;
    TChannelForm& strip = *f.InputSocketForms[0][0];
    for (uint16_t id = 0x0100; id < 0x0108; ++id) {
        tChannel* in = Console()->FindChannelID(id);
        ASSERT_NE(in, nullptr);
        in->FindController(in->Items(0)->ID.Module, 0, 0)->SetFromSurfaceNow(false, BitsSingle(int32_t(IDOf(&strip)) << 16));
    }
    Settle();
    TapControl(f, strip);
    CommandList().Execute(AudioIOCommandSection, aioLineCheckMode, 0, 1, true);
    TButtonListFrame& list = *e.ChannelListFrame;
    ASSERT_EQ(list.SelectList.size(), 8u);
    ASSERT_LT(list.SelectScroller->PageSize(), 8);
    const int32_t x = list.Left() + 10, y = list.Top() + 40;
    // (previous - new) / 4 lines, once the drag is more than 4 pixels; never past the end.
    const struct {
        int32_t To;
        int32_t First;
    } steps[] = {{y - 3, 0}, {y - 9, 2}, {y - 200, 8 - list.SelectScroller->PageSize()}};
    SimulateTouch(e, TTouchAction::Down, x, y);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.To);
        SimulateTouch(e, TTouchAction::Move, x, step.To);
        EXPECT_EQ(list.SelectScroller->Value(), step.First);
        EXPECT_EQ(list.SelectButtons[0]->Caption(), list.SelectList[size_t(step.First)].Text);
    }
    SimulateTouch(e, TTouchAction::Up, x, y - 200);
}

TEST_F(AudioIOPanel, AnOutputCarryingACopyNamesItsSourceAndWhetherTheCopyGoesBothWays) {
    Rack(kRack).Card(1).CardType = 2;
    Rack(kRack).Card(9).CardType = 1;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    TSocketExpandedForm& e = *f.SocketExpandedForm;
    TChannelForm& first = *f.OutputSocketForms[0][2];
    TChannelForm& second = *f.OutputSocketForms[0][3];
    TChannelForm& in = *f.InputSocketForms[0][1];
    in.Channel->DataRec.Title = "Spare mic";
    TapControl(f, second);
    EXPECT_FALSE(e.CopiedToByLabel->Visible());
    // The input's first copy is its own copy too (both ways); a further one goes one way.
    CopyChannelAudio(caCopy, IDOf(&first), IDOf(&in), true);
    CopyChannelAudio(caCopy, IDOf(&second), IDOf(&in), true);
    Settle();
    const struct {
        TChannelForm* Strip;
        int32_t Indicator;
    } cases[] = {{&second, 2}, {&first, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Indicator);
        TapControl(f, *c.Strip);
        ASSERT_TRUE(e.CopiedToByLabel->Visible());
        EXPECT_EQ(e.CopiedToByLabel->Caption(), "Spare mic");
        EXPECT_EQ(e.CopiedToByIndicator->Value(), c.Indicator);
    }
    // Taken away while shown, the copy's label goes.
    CopyChannelAudio(caCopy, IDOf(&first), 0, true);
    Settle();
    EXPECT_FALSE(e.CopiedToByLabel->Visible());
}

// A Dante64 or MADI port on a KPX card: the SRC panel shows what the card reports, Skylane
// mode takes the card controls and the card detection away, and a socket of a port in
// Skylane mode reads "SKYLANE".
TEST_F(AudioIOPanel, AKPXPortShowsItsSRCPanelAndSkylaneMode) {
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 48000;
    AddRack(51, 64, 32);
    tRackRec& R = Rack(kRack);
    R.PortClassByte = 5;
    R.PortIndexByte = 0;
    R.State = rsPresent;   // a valid report; no device was discovered, so the port mismatches
    Session().IODevices = std::make_unique<tIODeviceList>();
    tIODevice& device = *Session().IODevices->Add(5, 0);
    device.fData.DeviceType = 51;
    device.SetInputCount(2);
    device.SetOutputCount(0);
    device.InputTypes = {51, 51};
    KPXCards()[0] = std::make_unique<tKPXCard>();
    tKPXCard& card = *KPXCards()[0];
    card.RackIndex = kRack;
    TAudioIOForm& f = Open();
    TapPort(f, kRack);

    const struct {
        const char* Name;
        uint8_t Kind, CardType, Status;
        bool Skylane, Converting, Fault, On;
        uint32_t Rate;
        bool Panel;
        const char *ConsoleText, *DeviceText;
        TColor Rates, Active;
        bool Button, Conform, SkylaneLabel, Default, CardsDetected;
    } cases[] = {
        {"Dante64", 51, 31, 0, false, false, false, true, 48000,
         true, "Console SR: 48kHz", "Dante SR: 48kHz", clLime, clWhite, false, true, false, true, true},
        {"Dante64 at another rate", 51, 31, 0, false, false, false, false, 96000,
         true, "Console SR: 48kHz", "Dante SR: 96kHz", clRed, clWhite, false, true, false, true, true},
        {"Dante64 in Skylane mode", 51, 31, 0, true, false, false, false, 48000,
         false, "", "", clLime, clWhite, false, false, true, false, false},
        {"MADI device in fault", 33, 20, 200, false, false, true, false, 48000,
         true, "Console SR: 48kHz", "", clRed, clRed, true, true, false, false, false},
        {"MADI device converting", 33, 20, 200, false, true, false, true, 96000,
         true, "Console SR: 48kHz", "", clLime, clWhite, true, true, false, false, false},
        {"MADI device not answering", 33, 20, 100, false, false, false, false, 48000,
         false, "", "", clLime, clWhite, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        R.Kind = c.Kind;
        card.CardType = c.CardType;
        card.Status = c.Status;
        card.SkylaneMode = c.Skylane;
        card.SRCConverting = c.Converting;
        card.SRCFault = c.Fault;
        card.SRCOn = c.On;
        card.DeviceSampleRate = c.Rate;
        f.ChangePort(kRack);
        EXPECT_EQ(f.KPXSRCPanel->Visible(), c.Panel);
        EXPECT_FALSE(f.LocalDanteInformationButton->Visible());
        if (c.Panel) {
            EXPECT_EQ(f.ConsoleSRLabel->Caption(), c.ConsoleText);
            EXPECT_EQ(f.DeviceSRLabel->Caption(), c.DeviceText);
            EXPECT_EQ(f.ConsoleSRLabel->Font().Color(), c.Rates);
            EXPECT_EQ(f.DeviceSRLabel->Font().Color(), c.Rates);
            EXPECT_TRUE(f.SRCActiveLabel->Visible());
            EXPECT_EQ(f.SRCActiveLabel->Font().Color(), c.Active);
            EXPECT_EQ(f.SRCActiveLabel->Value(), c.On ? 1 : 0);
            EXPECT_EQ(f.KPXSRCButton->Visible(), c.Button);
            if (c.Button) { EXPECT_EQ(f.KPXSRCButton->Value(), c.On ? 1 : 0); }
            EXPECT_FALSE(f.SampleRateMismatchLabels[0]->Visible());
            EXPECT_FALSE(f.SampleRateMismatchLabels[1]->Visible());
            // A MADI device's panel makes room for its transmit mode buttons.
            EXPECT_EQ(f.KPXSRCPanel->Left(), c.Button ? 480 : 587);
            EXPECT_EQ(f.KPXSRCPanel->Width(), c.Button ? 70 : 180);
        }
        EXPECT_EQ(f.ConformRackButton->Visible(), c.Conform);
        EXPECT_EQ(f.ConformRackButton->Enabled(), c.Conform);
        EXPECT_EQ(f.SkylaneLabel->Visible(), c.SkylaneLabel);
        EXPECT_EQ(f.DefaultRackButton->Visible(), c.Default);
        EXPECT_EQ(f.CardsDetectedLabel->Visible(), c.CardsDetected);
        EXPECT_FALSE(f.CardsEnabledLabel->Visible());
        EXPECT_EQ(f.MismatchLabel->Visible(), c.CardsDetected);
        if (c.Kind == 51) { EXPECT_EQ(f.LastSkylaneMode, c.Skylane); }
    }
    // The Dante64 device found on the port is the session's: no mismatch.
    R.Kind = 51;
    card.SkylaneMode = false;
    tIODevice& found = *DiscoveredIODeviceList().Add(5, 0);
    found.fData.DeviceType = 51;
    found.SetInputCount(2);
    found.SetOutputCount(0);
    found.InputTypes = {51, 51};
    f.ChangePort(kRack);
    EXPECT_FALSE(f.MismatchLabel->Visible());
    EXPECT_FALSE(f.CardsDetectedLabel->Visible());

    // A touched Dante64 socket: its type is chosen from the list, except in Skylane mode.
    for (const bool skylane : {false, true}) {
        SCOPED_TRACE(skylane);
        R.Kind = 51;
        card.CardType = 31;
        card.SkylaneMode = skylane;
        f.ChangePort(kRack);
        TapControl(f, *f.InputSocketForms[0][0]);
        ASSERT_NE(f.AssignedSocketForm, nullptr);
        EXPECT_EQ(f.CardTypeLabel->Caption(), skylane ? "SKYLANE" : "Dnt64");
        EXPECT_EQ(f.CardTypeLabel->Enabled(), !skylane);
        EXPECT_EQ(f.CardTypeButton->Enabled(), !skylane);
        EXPECT_EQ(f.CardTypeCaptionLabel->Caption(), "Socket Type");
    }
    KPXCards()[0].reset();
}

// The port is shown afresh only when its card's Skylane flag has changed since it was read.
TEST_F(AudioIOPanel, ASkylaneChangeShowsTheDante64PortAfresh) {
    AddRack(51, 64, 32);
    tRackRec& R = Rack(kRack);
    R.PortClassByte = 5;
    R.PortIndexByte = 1;
    KPXCards()[1] = std::make_unique<tKPXCard>();
    tKPXCard& card = *KPXCards()[1];
    card.PortIndex = 1;
    card.CardType = 31;
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    TapControl(f, *f.InputSocketForms[0][1]);
    ASSERT_NE(f.AssignedSocketForm, nullptr);
    f.CheckSkylaneMode();
    EXPECT_NE(f.AssignedSocketForm, nullptr);   // unchanged: the selection stays
    EXPECT_TRUE(f.KPXSRCPanel->Visible());

    card.SkylaneMode = true;
    f.CheckSkylaneMode();
    EXPECT_EQ(f.AssignedSocketForm, nullptr);
    EXPECT_TRUE(f.LastSkylaneMode);
    EXPECT_TRUE(f.SkylaneLabel->Visible());
    EXPECT_FALSE(f.ConformRackButton->Visible());
    EXPECT_FALSE(f.KPXSRCPanel->Visible());

    // Back out of Skylane mode the port can be conformed again.
    card.SkylaneMode = false;
    f.CheckSkylaneMode();
    EXPECT_FALSE(f.LastSkylaneMode);
    EXPECT_TRUE(f.ConformRackButton->Visible());
    EXPECT_TRUE(f.ConformRackButton->Enabled());
    EXPECT_FALSE(f.SkylaneLabel->Visible());
    KPXCards()[1].reset();
}

// The local Dante panel, opened by its command over the Audio I/O panel, shows the device's
// values again with every refresh of the panel; the card values close it, as the panel's
// "Local Dante Information" button is not shown, and the mirrors are told.
TEST_F(AudioIOPanel, TheLocalDantePanelFollowsTheAudioIOPanelsRefreshes) {
    AddRack(15, 64, 34);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    CommandList().Execute(LocalDanteCommandSection, LocalDantePanelSubID, kRack, 1, true);
    TLocalDanteInformationForm* dante = LocalDanteInformationForm();
    ASSERT_NE(dante, nullptr);
    EXPECT_FALSE(dante->SkyLaneLabel->Visible());
    EXPECT_EQ(dante->DeviceName->Caption(), "");
    LocalDanteState().General.DeviceName = "Stage Dante";
    LocalDanteState().Primary.Present = 1;
    f.GetValues();
    EXPECT_EQ(dante->DeviceName->Caption(), "Stage Dante");
    EXPECT_FALSE(f.LocalDanteInformationButton->Visible());
    Passed.clear();
    f.RefreshCardValues();
    Flush();
    EXPECT_EQ(LocalDanteInformationForm(), nullptr);
    EXPECT_EQ(f.LocalDanteInformationButton->Value(), 0);
    EXPECT_EQ(Passed, std::vector<std::string>{"2031/0 0 0"});
}

// A port whose socket groups went offers no device, connection or copy target: its lists would
// act on a rack that is not there. With its groups back they are offered again.
TEST_F(AudioIOPanel, APortWithoutSocketGroupsOffersNoDeviceConnectionOrCopyTarget) {
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    ASSERT_EQ(f.nRack, kRack);
    const std::vector<tPXButton32*> choices = {f.DeviceTypeButton, f.ConnectionButton, f.CopyToButton};
    for (tPXButton32* b : choices) EXPECT_TRUE(b->Enabled()) << b->Name();
    TapControl(f, *f.DeviceTypeButton);
    ASSERT_TRUE(f.SelectFrame->Visible());

    RemoveSocketPort(*Console(), kRack);
    f.GetPortValues();
    EXPECT_FALSE(f.SelectFrame->Visible());
    for (tPXButton32* b : choices) EXPECT_FALSE(b->Enabled()) << b->Name();
    for (tPXLabel32* l : {f.DeviceTypeLabel, f.ConnectionLabel, f.CopyToLabel}) {
        EXPECT_FALSE(l->Enabled()) << l->Name();
        EXPECT_EQ(l->Caption(), "") << l->Name();
    }
    for (tPXButton32* b : choices) {
        TapControl(f, *b);
        EXPECT_FALSE(f.SelectFrame->Visible()) << b->Name();
    }

    AddSocketPort(*Console(), kRack);
    f.GetPortValues();
    for (tPXButton32* b : choices) EXPECT_TRUE(b->Enabled()) << b->Name();
    EXPECT_EQ(f.DeviceTypeLabel->Caption(), RackKindName(2));
}

// While the used-by list shows, a channel routed to the socket or away from it elsewhere joins or
// leaves the list at once.
TEST_F(AudioIOPanel, TheUsedByListFollowsRouteChangesWhileItShows) {
    TAudioIOForm& f = OpenOnMicInputs();
    TSocketExpandedForm& e = *f.SocketExpandedForm;
    TChannelForm& strip = *f.InputSocketForms[0][0];
    const uint16_t socket = IDOf(&strip);
    auto route = [&](uint16_t ID, int32_t Route) {
        tChannel* in = Console()->FindChannelID(ID);
        ASSERT_NE(in, nullptr);
        in->FindController(in->Items(0)->ID.Module, 0, 0)->SetFromSurfaceNow(false, BitsSingle(Route));
        Settle();
    };
    const char* titles[] = {"Kick", "Snare", "Tom"};
    for (uint16_t i = 0; i < 3; ++i) Console()->FindChannelID(uint16_t(0x0100 + i))->DataRec.Title = titles[i];
    route(0x0100, int32_t(socket) << 16);
    TapControl(f, strip);
    CommandList().Execute(AudioIOCommandSection, aioLineCheckMode, 0, 1, true);
    auto users = [&] {
        std::vector<std::string> v;
        for (const auto& item : e.ChannelListFrame->SelectList) v.push_back(item.Text);
        return v;
    };
    ASSERT_EQ(users(), std::vector<std::string>{"Kick"});

    route(0x0102, int32_t(socket) << 16);
    EXPECT_EQ(users(), (std::vector<std::string>{"Kick", "Tom"}));
    route(0x0100, 0);
    EXPECT_EQ(users(), std::vector<std::string>{"Tom"});
    // A route to another socket changes nothing here.
    route(0x0101, int32_t(socket + 1) << 16);
    EXPECT_EQ(users(), std::vector<std::string>{"Tom"});

    // Out of line check the list stays empty whatever changes.
    CommandList().Execute(AudioIOCommandSection, aioLineCheckMode, 0, 0, true);
    route(0x0100, int32_t(socket) << 16);
    EXPECT_TRUE(e.ChannelListFrame->SelectList.empty());
}

// The two "remap required" labels and the remap buttons follow the loops' and the inputs' remap
// flags; the outputs' label needs the Optocore section, the inputs' label shows unless the
// engines allocate the outputs (then an inputs remap is a loop remap).
TEST_F(AudioIOPanel, RemapRequiredLabelsFollowTheLoopsAndTheInputs) {
    audiopaneltest::JoinOptocoreLoop();
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    ASSERT_TRUE(f.RemapAllOptocoreButton->Enabled());
    ASSERT_TRUE(f.SingleConsoleButton->Enabled());
    const struct {
        int32_t Version;
        bool Loop1, Loop2, Inputs, Allocation;
        bool OutputsLabel, InputsLabel;
    } cases[] = {
        {221, false, false, false, false, false, false},
        {221, true, false, false, false, true, false},
        {221, false, true, false, false, true, false},
        {221, false, false, true, false, false, true},
        {221, false, false, true, true, true, false},
        {221, false, false, false, true, false, false},
        // Without the Optocore section only the inputs' label shows.
        {220, true, true, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Version << c.Loop1 << c.Loop2 << c.Inputs << c.Allocation);
        Globals().OptocoreVersion = c.Version;
        IOServices().OptocoreLoopRemapRequired = {c.Loop1, c.Loop2};
        IOServices().OptocoreInputsRemapRequired = c.Inputs;
        IOServices().OptocoreOutputAllocation = c.Allocation;
        f.GetValues();
        EXPECT_EQ(f.OutputsRemapLabel->Visible(), c.OutputsLabel);
        EXPECT_EQ(f.InputsRemapLabel->Visible(), c.InputsLabel);
        if (c.Version > 220) {
            EXPECT_EQ(f.RemapAllOptocoreButton->Value(), c.OutputsLabel ? 1 : 0);
            EXPECT_EQ(f.SingleConsoleButton->Value(), c.OutputsLabel ? 1 : 0);
        }
    }
}

// The port row of the transform.engine link's first interface rack (kind x 256 + port) carries
// the transform indicator; without an active link no row does.
TEST_F(AudioIOPanel, TheTransformIndicatorMarksTheLinksFirstInterfaceRack) {
    AddRack(2, 56, 3);
    testsupport::tFourierLinkCallsDouble link;
    TAudioIOForm& f = Open();
    const struct {
        int32_t First;
        int32_t Marked;   // the rack whose row is marked, -1 none
    } cases[] = {{2 * 256 + 3, kRack}, {2 * 256 + 4, -1}, {14 * 256 + 3, -1}, {-1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.First);
        link.First = c.First;
        f.SetPortButtons(false);
        EXPECT_EQ(f.TransformSelected, c.First);
        for (int32_t row = 0; row < TAudioIOForm::PortRows; ++row)
            EXPECT_EQ(f.TransformSelectedIndicators[row]->Visible(), c.Marked >= 0 && f.PortRacks[row] == c.Marked) << row;
    }
}

// On a ZX Rack the output strip of each card's eighth socket shows the card pair's "GT" and "SP"
// lamps; the other strips show none; the values refresh them, the assigned strip staying lit.
TEST_F(AudioIOPanel, TheEighthOutputSocketOfAZXRackCardShowsItsSplitAndGainTracking) {
    tRackRec& R = Rack(kRack);
    R.Card(1).CardType = R.Card(2).CardType = 2;
    R.Card(9).CardType = R.Card(10).CardType = 1;
    R.Card(1).Flags = sfSplit | sfSplitGainTracking;
    R.Card(2).Flags = sfSplit;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    TChannelForm& card1 = *f.OutputSocketForms[0][7];
    TChannelForm& card2 = *f.OutputSocketForms[1][7];
    TChannelForm& other = *f.OutputSocketForms[0][6];
    const struct {
        TChannelForm* Strip;
        bool Shown, Split, GainTrack;
    } cases[] = {{&card1, true, true, true}, {&card2, true, true, false}, {&other, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Strip->Name());
        ASSERT_NE(c.Strip->Channel, nullptr);
        TSocketOutChannelForm& s = Out(*c.Strip);
        EXPECT_EQ(s.SplitIndicator->Visible(), c.Shown);
        EXPECT_EQ(s.SplitLabel->Visible(), c.Shown);
        EXPECT_EQ(s.SplitIndicator->Value() == 1, c.Split);
        EXPECT_EQ(s.GainTrackIndicator->Value() == 1, c.GainTrack);
        EXPECT_EQ(s.SocketName->Caption(), c.Strip->Channel->DataRec.Title.str());
    }
    // The input strips have no split display.
    EXPECT_EQ(dynamic_cast<TSocketOutChannelForm*>(f.InputSocketForms[0][7]), nullptr);

    // The split ends on card 1 and starts tracking on card 2; the values follow, the assigned
    // strip stays lit.
    TapControl(f, card2);
    ASSERT_EQ(f.AssignedSocketForm, &card2);
    R.Card(1).Flags = 0;
    R.Card(2).Flags = sfSplit | sfSplitGainTracking;
    f.GetPortValues();
    EXPECT_EQ(Out(card1).SplitIndicator->Value(), 0);
    EXPECT_EQ(Out(card1).GainTrackIndicator->Value(), 0);
    EXPECT_EQ(Out(card2).GainTrackIndicator->Value(), 1);
    EXPECT_TRUE(Lit(&card2));
    EXPECT_FALSE(Lit(&card1));

    // Another rack kind shows no split display.
    R.Kind = 7;
    Out(card1).RefreshSocket(false);
    EXPECT_FALSE(Out(card1).SplitIndicator->Visible());
}

// "Optocore Details" opens the details over the rack panel (the console lock permitting) and
// closes them when they are on top; the details' own closing releases the button; the loop
// limits' call brings them up with the button lit and the panel's pending remaps dropped.
TEST_F(AudioIOPanel, OptocoreDetailsOpenOverTheRackPanelAndReleaseTheButtonWhenClosed) {
    audiopaneltest::JoinOptocoreLoop();
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    ASSERT_TRUE(f.OptocoreDetailsButton->Visible());
    ASSERT_EQ(ConformOptocoreForm(), nullptr);

    TapControl(f, *f.OptocoreDetailsButton);
    TConformOptocoreForm* details = ConformOptocoreForm();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(f.OptocoreDetailsButton->Value(), 1);
    const TPoint at = f.ClientToScreen({f.RackPanel->Left() - 2, f.RackPanel->Top() - 2});
    EXPECT_EQ(details->Left(), at.X);
    EXPECT_EQ(details->Top(), at.Y);
    TapControl(f, *f.OptocoreDetailsButton);
    Flush();
    EXPECT_EQ(ConformOptocoreForm(), nullptr);
    EXPECT_EQ(f.OptocoreDetailsButton->Value(), 0);

    // Under live security of the Audio I/O section nothing opens.
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections |= 1u << 9;
    TapControl(f, *f.OptocoreDetailsButton);
    EXPECT_EQ(ConformOptocoreForm(), nullptr);
    EXPECT_EQ(f.OptocoreDetailsButton->Value(), 0);
    ControllerSettings().ConsoleLockState = 0;
    paneltest::TakePopups();

    f.ConformOptocoreActive = ConformState().ConformOptocoreActive = true;
    f.ConformRemapAllActive = ConformState().ConformRemapAllActive = true;
    AudioIOFormCalls().ShowOptocoreDetails();
    details = ConformOptocoreForm();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(f.OptocoreDetailsButton->Value(), 1);
    EXPECT_FALSE(f.ConformOptocoreActive || ConformState().ConformOptocoreActive);
    EXPECT_FALSE(f.ConformRemapAllActive || ConformState().ConformRemapAllActive);
    // Its own close key.
    TapControl(*details, *details->DetailsCloseButton);
    Flush();
    EXPECT_EQ(ConformOptocoreForm(), nullptr);
    EXPECT_EQ(f.OptocoreDetailsButton->Value(), 0);
}

// A card split switched by touch and confirmed shows on the card's eighth output strip, as on
// the split button.
TEST_F(AudioIOPanel, ASplitSwitchedByTouchLightsItsOutputStrip) {
    tRackRec& R = Rack(kRack);
    R.Card(1).CardType = 2;
    R.Card(9).CardType = 1;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    TapPort(f, kRack);
    TSocketOutChannelForm& last = Out(*f.OutputSocketForms[0][7]);
    ASSERT_TRUE(last.SplitIndicator->Visible());
    EXPECT_EQ(last.SplitIndicator->Value(), 0);
    TapControl(f, *f.InputSocketForms[0][0]);
    ASSERT_TRUE(f.SlotSplitButton->Visible());
    ASSERT_TRUE(f.SlotSplitButton->Enabled());
    TapControl(f, *f.SlotSplitButton);
    ASSERT_NE(f.ConfirmForm, nullptr);
    tConfirmForm& ask = *f.ConfirmForm;
    TapControl(ask, *ask.YesButton);
    Flush();
    Settle();
    EXPECT_NE(R.Card(1).Flags & sfSplit, 0);
    EXPECT_EQ(f.SlotSplitButton->Value(), 1);
    EXPECT_EQ(last.SplitIndicator->Value(), 1);
    EXPECT_EQ(last.GainTrackIndicator->Value(), 0);
}

} // namespace

} // namespace zx::test_AudioIOPanelTest
