// The encoders on a running console's surface, wired as the program is, against a surface
// emulator on 127.0.0.1 (channel section 1 on port 1): a turn of an encoder moves what its
// command names (the selected channel, the channel's own encoder, a run of inputs, a console
// command), a press of its key toggles the control's switch and lights the key, the names of the
// four encoders are sent again after a bank switch, and a new load leaves no key on a freed
// control.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/Banks.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SurfaceCalls.h"
#include <functional>
#include "macros/EncoderCommands.h"
#include "macros/EncoderData.h"
#include "platform/MainThread.h"
#include "session/ConsoleSession.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"

namespace zx::test_EncoderSurfaceWiredTest {

namespace {

void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
    MainThreadQueue().Drain();
}

class EncoderSurfaceWired : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        ASSERT_TRUE(Master.Connect(0));
        ASSERT_TRUE(Unit.Connect(1));
        S = &AddSurface(std::make_unique<tSurface>(1, true));
        S->AYTTimerCount = 100000;   // no keep-alive in between
        File = WriteSession("encoders.ses", 14);
        MakeForm().LoadSession(File);
        Settle();
        ASSERT_EQ(LoadConsoleSession(File), 0);
        Settle();
        ASSERT_NE(SurfaceFormOf(1), nullptr);
        S->SetLedBrightness(1.0f);   // lamps at full brightness on the wire
        Master.Drain();
        Unit.Drain();
    }
    void TearDown() override {
        Surfaces().clear();
        Master.Disconnect();
        Unit.Disconnect();
        MainFormFixture::TearDown();
    }
    // Everything the unit is sent until it stays quiet.
    std::string UnitWire() {
        S->ServiceConnections();
        return Unit.ReadAll();
    }
    testsupport::tSurfaceEmulator Master, Unit;
    tSurface* S = nullptr;
    std::string File;
};

bool Contains(const std::string& Wire, const std::string& Frame) {
    return Wire.find(ToHex(Hex(Frame))) != std::string::npos;
}

TEST_F(EncoderSurfaceWired, TurnsAndPressesActOnTheControlAndTheEncoderDisplaysFollowABankSwitch) {
    // Encoder 0 (surface 1's first rotary) steps input 2's send to aux 1 and is named after it.
    tChannel* input = Console()->FindChannel(ctInputs, 2);
    const tChannel* aux = Console()->FindChannel(ctAuxOutputs, 1);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(aux, nullptr);
    tController* level = input->FindController(mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID), 1);
    tController* on = input->FindController(mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID), 2);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(on, nullptr);
    ASSERT_NE(level->CurrentResponseLUT, nullptr);
    tEncoderCommandRec cmd = *EncodersList().Encoder(0)->CommandList->Items(0);
    tControlID id = cmd.ControlID();
    id.SetIDhi(ChannelIDOfIndex(ctInputs, 2));   // commands name channels by number
    cmd.SetControlID(id);
    cmd.SetCommandGroup(ctInputs);
    EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(0, 0), &cmd, false);
    RenameEncoderCommand(0, "Send 2", false);
    Settle();
    // The name goes to slot 6 of the encoder LCD (37) at once.
    // The new name goes to slot 6 of the encoder LCD (37) at once.
    EXPECT_TRUE(Contains(UnitWire(), "0b 80 25 06 01 53 65 6e 64 20 32 93"));

    // A bank switch shows the four encoders again and binds the key of the first to the send's
    // switch.
    SurfaceFormOf(1)->SwitchSurfaceBank(1, 2);
    Settle();
    const std::string bank = UnitWire();
    for (const char* frame : {"0b 80 25 06 01 53 65 6e 64 20 32 93", "0a 80 25 07 01 41 75 78 20 32 37",
                              "0a 80 25 09 01 41 75 78 20 33 3a", "0a 80 25 0a 01 41 75 78 20 34 3c"})
        EXPECT_TRUE(Contains(bank, frame)) << frame;

    // Turned by 3: three table positions up.
    const tResponseLUT& lut = *level->CurrentResponseLUT;
    level->SetFromSurfaceNow(false, lut[100]);
    Settle();
    Unit.UnitSends(*S, "04 37 4b 03 89");
    Settle();
    EXPECT_EQ(level->Value, lut[103]);
    // The key toggles the send on and off, and its lamp follows.
    const float before = on->OutputValue;
    Unit.UnitSends(*S, "04 35 3c 01 76");
    Settle();
    EXPECT_NE(on->OutputValue, before);
    // Its lamp (LED 60) at full brightness.
    EXPECT_TRUE(Contains(UnitWire(), "05 35 00 3c 0f 85"));
    Unit.UnitSends(*S, "04 35 3c 00 75");
    Unit.UnitSends(*S, "04 35 3c 01 76");
    Settle();
    EXPECT_EQ(on->OutputValue, before);
    EXPECT_TRUE(Contains(UnitWire(), "05 35 00 3c 00 76"));

    // A new load frees the controllers: the key holds none of them (a freed one would be
    // touched here).
    ASSERT_EQ(LoadConsoleSession(File), 0);
    Settle();
    Unit.UnitSends(*S, "04 35 3c 00 75");
    Unit.UnitSends(*S, "04 35 3c 01 76");
    Settle();
    UnitWire();
}

TEST_F(EncoderSurfaceWired, EncoderTurnsFromTheEmulatorMoveTheirTargetsForATableOfCommands) {
    // Strip 2 of bank 1 (input 2) is surface 1's selected channel.
    SurfaceFormOf(1)->SwitchSurfaceBank(1, 1);
    tChannelBankRec* bank = ChannelBanks()->Bank(BankLayoutCurrentChannel(1));
    ASSERT_NE(bank, nullptr);
    bank->AssignedStrip = 2;
    Settle();
    tChannel* selected = SurfaceCalls().SelectedStripChannel(1);
    ASSERT_NE(selected, nullptr);
    ASSERT_EQ(selected, Console()->FindChannel(ctInputs, 2));
    tChannel* input1 = Console()->FindChannel(ctInputs, 1);
    auto send = [](tChannel* Ch, int32_t Aux) {
        return Ch->FindController(mtAuxSend, static_cast<uint8_t>(Console()->FindChannel(ctAuxOutputs, static_cast<uint16_t>(Aux))->DataRec.ID), 1);
    };
    for (tController* c : {send(selected, 1), send(selected, 3), send(input1, 1)}) ASSERT_NE(c, nullptr);
    const tResponseLUT& lut = *send(selected, 1)->CurrentResponseLUT;
    auto at = [&](tController* C) { return static_cast<int32_t>(ResponseLUTIndex(*C->CurrentResponseLUT, 255, C->Value)); };
    tEncodersList& list = EncodersList();
    const tEncoderCommandRec aux1 = *list.Encoder(0)->CommandList->Items(0);
    tEncoderCommandRec inputs1To2 = aux1;
    tControlID id = aux1.ControlID();
    id.SetIDhi(ChannelIDOfIndex(ctInputs, 1));
    inputs1To2.SetControlID(id);
    inputs1To2.SetCommandGroup(ctInputs);
    inputs1To2.SetChannelCount(1);
    tEncoderCommandRec keyboard;
    tControlID command;
    command.SetIDhi(600);
    command.SetIDlo(141);
    keyboard.SetControlID(command);
    keyboard.SetCommandGroup(600);
    struct tCase {
        const char* Name;
        const tEncoderCommandRec* Command;   // encoder 0's command
        bool InSlot;                         // encoder 2 (aux 3) in the selected channel's slot 0
        std::function<bool()> Moved;
    };
    const tCase cases[] = {
        {"the default encoder on the selected channel", &aux1, false,
         [&] { return at(send(selected, 1)) == 102 && at(send(input1, 1)) == 100; }},
        {"the selected channel's own encoder", &aux1, true,
         [&] { return at(send(selected, 3)) == 102 && at(send(selected, 1)) == 100; }},
        {"inputs 1 and 2", &inputs1To2, false, [&] { return at(send(selected, 1)) == 102 && at(send(input1, 1)) == 102; }},
        {"a console command", &keyboard, false,
         [&] { return ConsoleMapGlobals().ConsoleOptions.KeyboardBrightness == 12 && at(send(selected, 1)) == 100; }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (tController* k : {send(selected, 1), send(selected, 3), send(input1, 1)}) k->SetFromSurfaceNow(false, lut[100]);
        ConsoleMapGlobals().ConsoleOptions.KeyboardBrightness = 10;
        EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(0, 0), c.Command, false);
        AssignChannelEncoderCommand(c.InSlot ? 2 : -1, selected->DataRec.ID * 65536 + 0, false);
        Settle();
        Unit.UnitSends(*S, "04 37 4b 02 88");
        Settle();
        EXPECT_TRUE(c.Moved());
        UnitWire();
    }
}

} // namespace

} // namespace zx::test_EncoderSurfaceWiredTest
