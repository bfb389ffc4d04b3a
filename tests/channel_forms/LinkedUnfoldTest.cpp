// The unfold key of a strip on one of two linked surfaces, wired as the program is, each surface
// on its own emulator port: a touch on the key unfolds the strip's multi-channel on its surface,
// and the strip at the same place of the linked surface follows once; nothing comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/AuxOutputFram.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "platform/widgets/Input.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/TestHex.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "ui/Indicators32.h"

namespace zx::test_LinkedUnfoldTest {

using namespace zx::stripformstest;

namespace {

class LinkedUnfold : public StripForms {
protected:
    LinkedUnfold() { ChannelSections = 2; }
    void SetUp() override {
        StripForms::SetUp();
        ASSERT_TRUE(Unit2.Connect(2));
        Surface2 = MakeOwned<TSurfaceForm>(nullptr, 2);
        Surface2->Show();
        for (uint16_t id = 0x0500; id < 0x0700 && !Multi; ++id)
            if (tChannel* c = Console()->FindChannelID(id); c && GetMultiCount(*c) == 2 && GetMultiMember(*c, 1))
                Multi = c;
        ASSERT_NE(Multi, nullptr);
        // The legs' faders at 0x30 and 0x31.
        for (int32_t n = 0; n < 2; ++n)
            GetMultiMember(*Multi, n)->FindController(12, 0, 33)->SetFromSnapshot(true, Lut[0x30 + n]);
        Settle();
        // Both surfaces' current banks: input 0100 (a single channel) on strip 1, the two-leg
        // output on strip 4.
        ChannelBanks()->Bank(BankA)->ChannelIDs[3] = Multi->DataRec.ID;
        tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
        b->ChannelIDs[0] = 0x0100;
        b->ChannelIDs[3] = Multi->DataRec.ID;
        *tFaderBanks::Slot(2, 0, 1) = static_cast<int16_t>(b->Key);
        Bank2 = b->Key;
        SwitchTo(0, 1);
        CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(2, 0, 1), 0, false);
        Drain();
        Unit2.Drain();
        MotorsArrived();
        ChannelFormGlobals().LinkedSurfaces = {1, 2};
        // The output frame with the unfold key on strips 1 and 4 of both surfaces.
        for (const int32_t bank : {BankA, Bank2})
            for (const int32_t strip : {1, 4}) {
                TChannelForm* form = BankStripForm(bank, strip);
                ASSERT_NE(form, nullptr);
                auto* frame = Make<TAuxOutputFrame>(form);
                frame->SetParent(form);
                frame->SetTop(0);
                frame->UnfoldButton->OnChange = [form](TObject* S) { form->UnfoldButtonChange(S); };
            }
    }
    void TearDown() override {
        Surface2.reset();
        StripForms::TearDown();
    }
    static tPXButton32& Key(int32_t Bank, int32_t Strip) {
        return *dynamic_cast<TAuxOutputFrame*>(BankStripForm(Bank, Strip)->FindComponent("AuxOutputFrame"))->UnfoldButton;
    }
    // A finger on the unfold key of the strip, and off it.
    void Touch(int32_t Bank, int32_t Strip) {
        TChannelForm& form = *BankStripForm(Bank, Strip);
        const tPXButton32& key = Key(Bank, Strip);
        const int32_t x = key.Parent()->Left() + key.Left() + key.Width() / 2;
        const int32_t y = key.Parent()->Top() + key.Top() + key.Height() / 2;
        SimulateTouch(form, TTouchAction::Down, x, y);
        SimulateTouch(form, TTouchAction::Up, x, y);
    }
    // Everything surface 2's unit was sent until it went quiet, as hex.
    std::string Unit2Heard() {
        std::vector<uint8_t> got;
        uint8_t buf[4096];
        while (!Unit2.Quiet()) {
            const int32_t n = Unit2.Emulator.Receive(buf, sizeof buf, 0);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return ToHex(got);
    }

    testsupport::tSurfaceEmulator Unit2;
    TOwned<TSurfaceForm> Surface2;
    tChannel* Multi = nullptr;
    int32_t Bank2 = 0;
};

// A touch on the key of surface 1's output unfolds it there; surface 2's strip 4 takes the key's
// value and unfolds the output too, sending its legs' faders to its own unit.
TEST_F(LinkedUnfold, AnUnfoldOnOneLinkedSurfaceUnfoldsTheOtherOnce) {
    testsupport::tExternalCallsDouble external;
    std::vector<int32_t> switched;
    external.OnRemoteSwitchActiveBank = [&](int32_t S) { switched.push_back(S); };
    Touch(BankA, 4);
    EXPECT_TRUE(Surface->Unfolded());
    EXPECT_TRUE(Surface2->Unfolded());
    EXPECT_EQ(Surface->ChannelButton, &Key(BankA, 4));
    EXPECT_EQ(Surface2->ChannelButton, &Key(Bank2, 4));
    EXPECT_EQ(Key(Bank2, 4).Value(), 1);
    ASSERT_NE(Surface2->UnfoldForm(5), nullptr);
    EXPECT_EQ(dynamic_cast<TChannelForm*>(Surface2->UnfoldForm(5))->Channel, Multi);
    // Each surface unfolded once, the touched one first.
    EXPECT_EQ(switched, (std::vector<int32_t>{1, 2}));
    // Surface 2's unit hears the legs' faders on strips 6 and 7 (objects 5 and 6).
    const std::string heard = Unit2Heard();
    EXPECT_NE(heard.find(ToHex(Hex("04 32 05 30 6b"))), std::string::npos) << heard;
    EXPECT_NE(heard.find(ToHex(Hex("04 32 06 31 6d"))), std::string::npos) << heard;
}

// The linked surface's strip follows only while that surface shows no unfold, and what it does
// never comes back to the strip that was touched.
TEST_F(LinkedUnfold, TheLinkedStripFollowsOnlyWithoutItsOwnUnfoldAndNeverMirrorsBack) {
    struct tCase {
        const char* Name;
        int32_t Strip;
        bool Surface2Unfolded;
        bool Surface1After, Surface2After;
        std::vector<int32_t> Switched;
    };
    const tCase cases[] = {
        // A single channel does not unfold: its key goes back to 0, surface 2's strip takes the
        // 0 and shows its bank again (the bank switch and the fold each tell the remote clients),
        // and surface 1 is not asked again.
        {"a single channel", 1, false, false, false, {2, 2}},
        // Surface 2 shows an unfold of its own: no twin there.
        {"surface 2 unfolded", 4, true, true, true, {1}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Surface2Unfolded) {
            Key(Bank2, 4).SetValue(1);
            ASSERT_TRUE(SetSurfaceChannelForm(*Surface2, *BankStripForm(Bank2, 4), true, &Key(Bank2, 4)));
        }
        testsupport::tExternalCallsDouble external;
        std::vector<int32_t> switched;
        external.OnRemoteSwitchActiveBank = [&](int32_t S) { switched.push_back(S); };
        Touch(BankA, c.Strip);
        EXPECT_EQ(Key(BankA, c.Strip).Value(), c.Surface1After ? 1 : 0);
        EXPECT_EQ(Surface->Unfolded(), c.Surface1After);
        EXPECT_EQ(Surface2->Unfolded(), c.Surface2After);
        EXPECT_EQ(switched, c.Switched);
    }
}

} // namespace

} // namespace zx::test_LinkedUnfoldTest
