// The bank strips' forms, wired as the program is, on a loaded session's channels and a surface
// emulator on 127.0.0.1 (channel surface 1, port 1): a bank switch binds the strips' faders and
// mute lamps to their channels, the surface's fader and the on-screen mute button reach the
// channels' controllers, and strips without a channel send and change nothing.
#include <gtest/gtest.h>

#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SessionState.h"
#include "platform/Input.h"
#include "platform/MainThread.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "ui/FaderFrame.h"
#include "ui/Sliders32.h"

namespace zx::test_StripFormsTest {

using namespace zx::mainunittest;

namespace {

void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

class StripForms : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        ASSERT_TRUE(Unit.Connect(1));
        S = &AddSurface(std::make_unique<tSurface>(1, true));
        S->AYTTimerCount = 100000;   // no keep-alive in between
        Surface = MakeOwned<TSurfaceForm>(nullptr, 1);
        Surface->Show();
        RecreateChannelBanks();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
        }
        HighestLayer() = 5;
        // Layer 0 bank 1: inputs 0100 on strip 1 and 0101 on strip 3. Bank 2: 0101 on strip 2,
        // and on strip 5 a channel the console does not have.
        BankA = Place(0, 1, {{1, 0x0100}, {3, 0x0101}});
        BankB = Place(0, 2, {{2, 0x0101}, {5, 0x0FFF}});
        Fader1 = Console()->FindChannelID(0x0100)->FindController(12, 0, 33);
        Fader2 = Console()->FindChannelID(0x0101)->FindController(12, 0, 33);
        ASSERT_TRUE(Fader1 && Fader2);
        // Raw fader positions 200 and 7.
        tVSlider32 probe(nullptr);
        probe.SetResponseCurve(FaderResponseSeed);
        Fader1->SetFromSnapshot(true, (*probe.ResponseLUT())[200]);
        Fader2->SetFromSnapshot(true, (*probe.ResponseLUT())[7]);
        Lut = *probe.ResponseLUT();
        Settle();
        Drain();
    }
    void TearDown() override {
        Surface.reset();
        Surfaces().clear();
        Unit.Disconnect();
        MainFormFixture::TearDown();
    }
    int32_t Place(int32_t Layer, int32_t Bank, const std::vector<std::pair<int32_t, uint16_t>>& Strips) {
        tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
        for (const auto& [strip, id] : Strips) b->ChannelIDs[static_cast<size_t>(strip - 1)] = id;
        *tFaderBanks::Slot(1, Layer, Bank) = static_cast<int16_t>(b->Key);
        return b->Key;
    }
    static void SwitchTo(int32_t Layer, int32_t Bank) {
        CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, Layer, Bank), 0,
                              false);
    }
    void Tick() {
        MainThreadQueue().Drain();
        S->ServiceConnections();
        Settle();
    }
    void UnitSends(const std::string& HexText) {
        auto bytes = Hex(HexText);
        ASSERT_EQ(Unit.Emulator.Send(bytes.data(), static_cast<int32_t>(bytes.size()), 1000),
                  static_cast<int32_t>(bytes.size()));
        const int32_t before = Received;
        S->OnMessageReceived = [this](int32_t, const tSurfaceMessage&) { ++Received; };
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            Tick();
            return Received > before;
        }));
        Tick();
    }
    void Drain() { Unit.Drain(); }
    static void MotorsArrived() {
        for (int32_t t = 0; t < DisabledFaderTicks; ++t) tSurfaceAssigner::Service_DisabledFaders();
    }

    testsupport::tSurfaceEmulator Unit;
    tSurface* S = nullptr;
    TOwned<TSurfaceForm> Surface;
    int32_t BankA = 0, BankB = 0, Received = 0;
    tController *Fader1 = nullptr, *Fader2 = nullptr;
    tResponseLUT Lut{};
};

// No strip is selected: the dynamics LCD (36) is cleared (border, background, context 18) and
// the encoder LCD (37) takes context 30.
const std::string ProcessingLetGo = "06 78 24 00 00 00 a2 06 7a 24 00 00 00 a4 04 7e 24 12 b8 04 7e 25 1e c5";

TEST_F(StripForms, ABankSwitchSendsTheFadersOfItsChannelsForATableOfBanks) {
    struct tCase {
        const char* Name;
        int32_t Layer, Bank;
        std::string Bytes;
    };
    const tCase cases[] = {
        // Strip 1 (fader 0) to 200, strip 3 (fader 2) to 7.
        {"bank A", 0, 1, "04 32 00 c8 fe 04 32 02 07 3f " + ProcessingLetGo},
        // Strip 1 has no channel now: its fader goes down; 0101 moves to strip 2; strip 3 is
        // empty, down too.
        {"bank B", 0, 2, "04 32 00 00 36 04 32 01 07 3e 04 32 02 00 38 " + ProcessingLetGo},
        // A key without a bank gets a new one: twelve empty strips, strip 2's fader goes down.
        {"an empty key on layer 1", 1, 1, "04 32 01 00 37 " + ProcessingLetGo},
        {"bank A again", 0, 1, "04 32 00 c8 fe 04 32 02 07 3f " + ProcessingLetGo},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SwitchTo(c.Layer, c.Bank);
        EXPECT_EQ(Unit.Wire(c.Bytes), ToHex(Hex(c.Bytes)));
        EXPECT_TRUE(Unit.Quiet());
    }
    // Every strip of both banks has its form; the missing channel's strip is empty from now on.
    for (int32_t j = 1; j <= BankStrips; ++j) {
        EXPECT_NE(BankStripForm(BankA, j), nullptr) << j;
        EXPECT_NE(BankStripForm(BankB, j), nullptr) << j;
    }
    EXPECT_EQ(BankStripForm(BankA, 1)->Channel, Console()->FindChannelID(0x0100));
    EXPECT_EQ(BankStripForm(BankA, 2)->Channel, nullptr);
    EXPECT_EQ(ChannelBanks()->Bank(BankB)->ChannelIDs[4], 0);
}

TEST_F(StripForms, TheSurfacesFaderReachesTheBoundChannelAndAnEmptyStripChangesNothing) {
    SwitchTo(0, 1);
    Drain();
    MotorsArrived();
    UnitSends("04 32 00 50 86");
    EXPECT_EQ(BankStripForm(BankA, 1)->MainFaderFrame->Fader->Value(), 0x50);
    EXPECT_FLOAT_EQ(Fader1->OutputValue, Lut[0x50]);
    EXPECT_FLOAT_EQ(Fader2->OutputValue, Lut[7]);
    // Strip 2 has no channel: its fader and mute key change nothing and send nothing.
    UnitSends("04 32 01 50 87");
    UnitSends("04 35 18 01 52");
    EXPECT_FLOAT_EQ(Fader1->OutputValue, Lut[0x50]);
    EXPECT_FLOAT_EQ(Fader2->OutputValue, Lut[7]);
    EXPECT_TRUE(Unit.Quiet());
    // The channel's fader moved elsewhere moves the surface's.
    Fader2->SetFromSnapshot(true, Lut[0x1e]);
    Settle();
    EXPECT_EQ(Unit.Wire("04 32 02 1e 56"), "04 32 02 1e 56");
}

TEST_F(StripForms, ATouchOnTheMuteButtonMutesTheChannelAndLightsTheSurfacesLamp) {
    SwitchTo(0, 1);
    Drain();
    tController* mute = Console()->FindChannelID(0x0100)->FindController(12, 0, 34);
    ASSERT_NE(mute, nullptr);
    ASSERT_EQ(mute->OutputValue, 0.0f);
    // A touch on the strip's mute button, as the pointer handlers pass it to the form.
    TChannelForm& form = *BankStripForm(BankA, 1);
    const tPXButton32& button = *form.MainFaderFrame->MuteButton1;
    const int32_t x = form.MainFaderFrame->Left() + button.Left() + 5;
    const int32_t y = form.MainFaderFrame->Top() + button.Top() + 5;
    auto tap = [&] {
        for (uint8_t state : {tsTouch, tsRelease}) form.Perform(umTouchScreen, state, (y << 16) | x);
        Settle();
    };
    tap();
    EXPECT_EQ(mute->OutputValue, 1.0f);
    // Strip 1's mute lamp (23) lit.
    EXPECT_EQ(Unit.Wire("05 35 00 17 0f 60"), "05 35 00 17 0f 60");
    tap();
    EXPECT_EQ(mute->OutputValue, 0.0f);
    EXPECT_EQ(Unit.Wire("05 35 00 17 00 51"), "05 35 00 17 00 51");
}

TEST_F(StripForms, ClearedBankStripsAreClosedAndTheirChannelsMoveNoFader) {
    SwitchTo(0, 1);
    Drain();
    TChannelForm* form = BankStripForm(BankA, 1);
    ASSERT_NE(form, nullptr);
    ChannelBanks()->ClearBankChannels(BankA);
    MainThreadQueue().Drain();
    EXPECT_EQ(BankStripForm(BankA, 1), nullptr);
    EXPECT_EQ(ChannelBanks()->Bank(BankA)->ChannelForms[0], 0u);
    Fader1->SetFromSnapshot(true, Lut[0x40]);
    Settle();
    EXPECT_TRUE(Unit.Quiet());
    // Shown again, the bank gets new strip forms and binds its faders again.
    SwitchTo(0, 2);
    Drain();
    SwitchTo(0, 1);
    EXPECT_EQ(Unit.Wire("04 32 00 40 76"), "04 32 00 40 76");
    EXPECT_NE(BankStripForm(BankA, 1), nullptr);
}

} // namespace

} // namespace zx::test_StripFormsTest
