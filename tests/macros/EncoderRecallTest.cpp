// Encoders acting on a console of real processing modules: a turn steps each command's control
// by table positions (or its console command's value), a press toggles the control's switch, and
// the surfaces are told the rings, names and switch bindings of what is assigned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "macros/EncoderData.h"
#include "macros/MacroSurfaceCalls.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/upward/SurfaceCallsDouble.h"

namespace zx::test_EncoderRecallTest {

namespace {

// Drives the encoder list against a console of real processing modules and checks how turns,
// presses and refreshes reach controllers, console commands and surfaces. The fixture builds the
// console, answers the selected-channel question from Selected, and records the ring, label and
// switch calls as strings. Input sent through ReceiveEncoderRotary or ReceiveEncoderSwitch is
// queued, so those tests run ProcessInputQueue before they compare. Expected levels are read from
// each controller's own response table, so the tests speak of table positions and not of level
// values.
struct tEncoderSurfaces : tMacroSurfaceCalls {
    tUpwardOverride<tMacroSurfaceCalls> Registered{this};
    std::vector<std::string> Calls;
    int32_t EncoderSurfaceCount() override { return 3; }
    bool SurfaceFormShown(int32_t Surface) override { return Surface == 3; }
    void SetEncoderRingColour(int32_t S, int32_t R, TColor C) override {
        Calls.push_back("ring " + std::to_string(S) + "/" + std::to_string(R) + " " + std::to_string(C));
    }
    void SetEncoderLabel(int32_t S, int32_t R, const std::string& Name) override {
        Calls.push_back("label " + std::to_string(S) + "/" + std::to_string(R) + " " + Name);
    }
    bool BindEncoderSwitch(int32_t S, int32_t R, tController* C) override {
        // A null controller leaves no entry, so in the log an encoder without a switch looks the
        // same whether it was bound to null or not bound at all.
        if (C) Calls.push_back("switch " + std::to_string(S) + "/" + std::to_string(R) + " " + std::to_string(C->ID.Module) + "." +
                               std::to_string(C->ID.Parameter));
        return true;
    }
};

class EncoderRecall : public factorytest::ProcessingModulesFixture {
protected:
    // The base SetUp has to run first, since the console is built on what it prepares. The first
    // input becomes the selected channel that the default encoders act on.
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        Console = &BuildModelConsole(21, false);
        Input = Console->FindGroup(ctInputs)->Items(0);
        // The lambda captures the fixture and reads Selected at each call, so a test can change
        // the selection, or set it to null, after SetUp.
        Surfaces.OnSelectedStripChannel = [this](int32_t) { return Selected; };
        Selected = Input;
    }
    // Count is the number of further channels after the first: channel 2 with Count 2 covers
    // channels 2, 3 and 4. The default 0 addresses one channel.
    static tEncoderCommandRec ControllerCommand(uint8_t ChannelType, uint8_t Channel, uint8_t Module, uint8_t Band,
                                                uint8_t Parameter, uint16_t Count = 0) {
        tEncoderCommandRec c;
        tControlID id;
        id.ChannelType = ChannelType;
        id.Channel = Channel;
        id.Module = Module;
        id.Band = Band;
        id.Parameter = Parameter;
        c.SetControlID(id);
        c.SetChannelCount(Count);
        return c;
    }
    // Appends the encoder behind the existing ones, so the default encoders keep their indexes.
    // The encoder belongs to the list; the reference returned is only a view of it.
    tEncoderRec& EncoderWith(const tEncoderCommandRec& Command) {
        tEncodersList& list = EncodersList();
        tEncoderRec* e = list.CreateItem(list.Count());
        e->CommandList->CreateItem(0, &Command);
        return *e;
    }

    tConsole* Console = nullptr;
    tChannel* Input = nullptr;
    tChannel* Selected = nullptr;
    testsupport::tSurfaceCallsDouble Surfaces;
    tEncoderSurfaces EncoderSurfaces;
};

TEST_F(EncoderRecall, TheDefaultEncoderStepsTheSelectedChannelsSendByTablePositions) {
    // Aux 1's send level on the surface's selected channel (default encoder 0, channel 0).
    tEncodersList& list = EncodersList();
    const tChannel* aux = Console->FindChannel(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    // The aux output's ID serves as the band of the send module, and parameter 1 is the level. The
    // switch test finds the matching on/off control under the same band with parameter 2.
    tController* send = Input->FindController(mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID), 1);
    ASSERT_NE(send, nullptr);
    ASSERT_NE(send->CurrentResponseLUT, nullptr);
    const tResponseLUT& lut = *send->CurrentResponseLUT;
    // Starts at position 100, well inside the table, so that three steps up land on exactly 103
    // without touching an end.
    send->SetFromSurfaceNow(false, lut[100]);
    ASSERT_EQ(list.GetAssignedEncoder(1, 0), list.Encoder(0));
    list.ReceiveEncoderRotary(1, 0, 3);
    ProcessInputQueue();
    EXPECT_EQ(send->Value, lut[103]);
    // From position 103, 200 steps down would give -97; the position stops at 0 instead of running
    // out of the table.
    list.ReceiveEncoderRotary(1, 0, -200);
    ProcessInputQueue();
    EXPECT_EQ(send->Value, lut[0]);
    // No channel selected: nothing moves.
    Selected = nullptr;
    // With no selected channel the command has no target, so the send has to stay where the turn
    // before left it, at position 0.
    list.ReceiveEncoderRotary(1, 0, 5);
    ProcessInputQueue();
    EXPECT_EQ(send->Value, lut[0]);
}

TEST_F(EncoderRecall, ASwitchPressTogglesTheFirstCommandsSwitchAndAReleaseDoesNothing) {
    tEncodersList& list = EncodersList();
    const tChannel* aux = Console->FindChannel(ctAuxOutputs, 1);
    tController* on = Input->FindController(mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID), 2);
    ASSERT_NE(on, nullptr);
    // The start state is remembered rather than assumed: one press must differ from it and a
    // second press must return to it.
    const float before = on->OutputValue;
    // The release comes before any press, so a toggle on release would show here at once.
    list.ReceiveEncoderSwitch(1, 0, false);
    ProcessInputQueue();
    EXPECT_EQ(on->OutputValue, before);
    list.ReceiveEncoderSwitch(1, 0, true);
    ProcessInputQueue();
    EXPECT_NE(on->OutputValue, before);
    list.ReceiveEncoderSwitch(1, 0, true);
    ProcessInputQueue();
    EXPECT_EQ(on->OutputValue, before);
}

// Table of rotary controls with the switch each one should yield. The switch may sit in another
// band than its rotary: mtEQ band 2 parameter 5 leads to band 0 parameter 2. The band can also
// decide whether there is one: mtBussTrim parameter 1 has a switch in band 2 but none in band 0.
TEST_F(EncoderRecall, SwitchesBelongToTheirRotariesControls) {
    const struct {
        uint8_t Module, Band, Parameter;
        uint8_t SwitchModule, SwitchBand, SwitchParameter;   // module 0: none
    } cases[] = {
        {mtInput, 3, 1, mtInput, 0, 20},      {mtInput, 0, 10, mtInput, 0, 13},   {mtInput, 0, 18, mtInput, 0, 19},
        {mtInput, 0, 5, 0, 0, 0},             {mtAuxSend, 4, 12, mtAuxSend, 4, 13}, {mtAuxSend, 4, 1, mtAuxSend, 4, 2},
        {mtEQ, 2, 14, mtEQ, 2, 11},           {mtEQ, 2, 5, mtEQ, 0, 2},           {mtMatrixSend, 1, 8, mtMatrixSend, 1, 7},
        {mtMatrixSend, 1, 1, mtMatrixSend, 1, 37}, {mtBussTrim, 2, 1, mtBussTrim, 0, 14}, {mtBussTrim, 0, 1, 0, 0, 0},
        {mtFader, 0, 30, mtFader, 0, 31},     {mtFader, 0, 33, mtFader, 0, 34},   {mtFader, 0, 34, 0, 0, 0},
        {mtPanner, 0, 23, mtPanner, 0, 24},   {mtEffect, 0, 2, mtEffect, 0, 85},  {mtEffect, 0, 3, 0, 0, 0},
        {mtCargoRack, 0, 14, mtCargoRack, 0, 24}, {mtDynamics, 1, 2, 0, 0, 0},    {mtSolo, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        tControlID id;
        id.ChannelType = 1;
        id.Channel = 7;
        id.Module = c.Module;
        id.Band = c.Band;
        id.Parameter = c.Parameter;
        const tControlID sw = tEncoderCommandList::GetAssociatedSwitchID(id);
        SCOPED_TRACE(std::to_string(c.Module) + "/" + std::to_string(c.Band) + "/" + std::to_string(c.Parameter));
        EXPECT_EQ(sw.Module, c.SwitchModule);
        // Module 0 means no switch, so the other fields of the result carry no meaning and are not
        // compared.
        if (c.SwitchModule == 0) continue;
        EXPECT_EQ(sw.Band, c.SwitchBand);
        EXPECT_EQ(sw.Parameter, c.SwitchParameter);
        // The channel of the rotary must be carried over, or the press would act on another
        // channel.
        EXPECT_EQ(sw.Channel, 7);
    }
}

TEST_F(EncoderRecall, ACommandOnARunOfChannelsStepsEachOfThem) {
    // Fader level of inputs 2 to 4.
    tEncoderRec& e = EncoderWith(ControllerCommand(ctInputs, 2, mtFader, 0, 33, 2));
    std::vector<tController*> faders;
    // Inputs 1 and 5 lie just outside the run of 2 to 4 and are set up alike, to catch a run that
    // starts too early or ends too late.
    for (uint16_t n = 1; n <= 5; ++n) {
        tController* f = Console->FindChannel(ctInputs, n)->FindController(mtFader, 0, 33);
        ASSERT_NE(f, nullptr);
        f->SetFromSurfaceNow(false, (*f->CurrentResponseLUT)[50]);
        faders.push_back(f);
    }
    EncodersList().RecallEncoder(&e, 1, 4);
    ProcessInputQueue();
    for (size_t i = 0; i < faders.size(); ++i) {
        // The index is one less than the input number: 1 to 3 are inputs 2 to 4, which go from
        // position 50 to 54, while 0 and 4 stay at 50.
        const bool stepped = i >= 1 && i <= 3;
        EXPECT_EQ(faders[i]->Value, (*faders[i]->CurrentResponseLUT)[stepped ? 54 : 50]) << "input " << i + 1;
    }
}

TEST_F(EncoderRecall, ABrightnessCommandStepsItsHalfOfTheSurfaceLEDByte) {
    std::vector<int32_t> values;
    EnsureCommandList();
    // Stands in for the console command with a callback that only records the value. It does not
    // write the brightness byte, so both turns below start from the same stored value.
    CommandList().CreateItem(600, 6, "Surface LCDs brightness", 0,
                             [&values](tCommandList*, uint16_t, int32_t, int32_t Value, bool) { values.push_back(Value); },
                             0, 15);
    // The halves are 5 and 10, different on purpose, so the result shows which one was read.
    ConsoleMapGlobals().ConsoleRec.SurfaceLEDBrightness = 0x5A;
    tEncoderCommandRec c;
    c.SetCommandGroup(200);
    tControlID id;
    // The ID carries the console command to run: 600 and 6 match the section and sub-ID registered
    // above. The command group 200 is a separate field.
    id.SetIDhi(600);
    id.SetIDlo(6);
    c.SetControlID(id);
    tEncoderRec& e = EncoderWith(c);
    EncodersList().RecallEncoder(&e, 1, 3);
    EncodersList().RecallEncoder(&e, 1, -3);
    // Both results come from the upper half, 5. A turn of 3 gives 6 and a turn of -3 gives 4, so
    // only the direction counts here, not the number of steps.
    EXPECT_EQ(values, (std::vector<int32_t>{5 + 1, 5 - 1}));
}

TEST_F(EncoderRecall, TheSurfacesShowRingsNamesAndTheSwitchOfASingleCommand) {
    tEncodersList& list = EncodersList();
    list.Encoder(1)->Name = "Second";
    list.Encoder(1)->LEDColour = 0x123456;
    // Adds the encoder's own first command a second time. Both name the same control, yet two
    // commands are enough for the switch to be left out.
    list.Encoder(2)->CommandList->CreateItem(1, list.Encoder(2)->CommandList->Items(0));
    list.DefaultAssignment[1][3] = nullptr;
    // Drops what was logged earlier, so that the comparison sees the calls of this refresh alone.
    EncoderSurfaces.Calls.clear();
    list.RefreshSurfaceEncoders(1);
    // Each position reports ring, label, then switch. Colours are logged in decimal, so 0x123456
    // appears as 1193046. The emptied position 3 is still told colour 0 and an empty name, which
    // clears what it showed before.
    const std::vector<std::string> expected = {
        "ring 1/0 16715595", "label 1/0 Aux 1", "switch 1/0 2.2",
        "ring 1/1 1193046",  "label 1/1 Second", "switch 1/1 2.2",
        // Two commands: no switch.
        "ring 1/2 16715595", "label 1/2 Aux 3",
        "ring 1/3 0",        "label 1/3 ",
    };
    EXPECT_EQ(EncoderSurfaces.Calls, expected);
}

TEST_F(EncoderRecall, TheAssignedStringNamesRotariesChannelsAndTheInfinityRotary) {
    tEncodersList& list = EncodersList();
    tEncoderRec* e = list.CreateItem(list.Count());
    // Taken after CreateItem, so it is the index of the new encoder and not one past the end.
    const int32_t at = list.Count() - 1;
    list.DefaultAssignment[1][0] = e;
    list.DefaultAssignment[1][2] = e;
    list.DefaultAssignment[2][1] = e;
    list.DefaultAssignment[3][3] = e;
    list.DefaultAssignment[0][1] = e;   // surface 0 names nothing
    list.AssignToChannel(at, Console->FindChannel(ctAuxOutputs, 2), 0);
    list.AssignInfinity(at);
    // Surface 1 reads L, 3 reads C and 2 reads R, listed in that order, with positions counted
    // from 1: [3][3] becomes C4 and [2][1] becomes R2. The channel assignment follows, then the
    // infinity rotary.
    EXPECT_EQ(list.GetAssignedString(e), "L1 L3 C4 R2 A2 oo ");
    EXPECT_EQ(list.GetAssignedString(nullptr), "");
}

} // namespace

} // namespace zx::test_EncoderRecallTest
