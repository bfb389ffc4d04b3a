// The KPX AVB card panel of the wired program driven by touches: the card's modes changed
// after a confirmation and sent to the card over its connection, the switch between the two
// KPX ports, and the panel toggle.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/SocketMap.h"
#include "io/forms/AVBControlForm.h"
#include "links/KPXCards.h"
#include "links/TivaMessenger.h"
#include "platform/Sockets.h"
#include "tests/TestHex.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/links/LinkTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/AudioIOFormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ConfirmForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AVBControlFormTest {

namespace {

using testsupport::WaitUntil;

// The AVB racks: rack 4 on KPX port 1, rack 6 on KPX port 2 when a test puts one there.
constexpr int32_t kRack1 = 4, kRack2 = 6;

class AVBControl : public zx::testing::TouchFixture {
protected:
    std::unique_ptr<testsupport::tLinkCallsDouble> Links;
    std::unique_ptr<testsupport::tAudioIOFormCallsDouble> Panel;
    std::vector<std::string> Passed;
    tCardMessenger Link;
    tTcpSocket Peer;
    std::vector<uint8_t> Received;

    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links = std::make_unique<testsupport::tLinkCallsDouble>();
        Links->RecordPassedOn(Passed);
        Panel = std::make_unique<testsupport::tAudioIOFormCallsDouble>();
        Panel->Exists = true;
        PutAVBRack(kRack1, 0);
        ASSERT_TRUE(Link.Open("127.0.0.1", "127.0.0.1", 0));
        ASSERT_TRUE(Peer.Connect("127.0.0.1", Link.LocalPort(), 1000));
        ASSERT_TRUE(WaitUntil([&] { return Link.Connected(); }));
        KPXCards()[0] = std::make_unique<tKPXCard>();
        KPXCards()[0]->Messenger = &Link;
        KPXCards()[0]->AVBRateSetting = 1;
        KPXCards()[0]->AVBModeSetting = 0;
    }
    void TearDown() override {
        if (ConfirmFormsGlobals().ConfirmForm) ConfirmFormsGlobals().ConfirmForm->Free();
        if (AVBControlForm()) AVBControlForm()->Free();
        Flush();
        KPXCards()[0].reset();
        Link.Close();
        Panel.reset();
        Links.reset();
        TouchFixture::TearDown();
    }
    static void PutAVBRack(int32_t nRack, uint8_t Slot) {
        tRackRec& r = Rack(nRack);
        r.Kind = KPXAVBKind;
        r.PortCode = static_cast<uint8_t>(KPXFirstPortID + Slot);
        r.PortClassByte = 5;
        r.PortIndexByte = Slot;
        r.StreamCode = 64;
    }
    TAVBControlForm& Open(int32_t nRack) {
        CommandList().Execute(AVBControlCommandSection, AVBControlPanelSubID, nRack, 1, true);
        Flush();
        EXPECT_NE(AVBControlForm(), nullptr);
        Passed.clear();
        return *AVBControlForm();
    }
    // What reached the card's end of the connection, waiting for Count bytes.
    std::string Wire(size_t Count) {
        uint8_t buf[256];
        WaitUntil([&] {
            Link.ServiceTransmit();
            if (Peer.WaitReadable(5)) {
                const int32_t n = Peer.Receive(buf, sizeof buf, 0);
                if (n > 0) Received.insert(Received.end(), buf, buf + n);
            }
            return Received.size() >= Count;
        });
        return ToHex(Received);
    }
    static std::vector<int32_t> Lit(const TAVBControlForm& f) {
        return {f.SampleRate48Button->Value(), f.SampleRate96Button->Value(), f.SampleRateMixedButton->Value(),
                f.NetworkRedundantButton->Value(), f.NetworkBridgedButton->Value()};
    }
};

TEST_F(AVBControl, AConfirmedModeGoesToTheCardFollowedByAStatusRequest) {
    KPXState().PortSampleRates[32] = 48000;
    TAVBControlForm& f = Open(kRack1);
    EXPECT_EQ(f.SampleRateReadout->Caption(), "48000");
    EXPECT_EQ(Lit(f), (std::vector<int32_t>{1, 0, 0, 1, 0}));

    TapControl(f, *f.SampleRateMixedButton);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->TitleLabel1->Caption(), "Warning");
    EXPECT_NE(ask->MessageMemo->Text().find("Audio will be interrupted while the AVB module reboots, continue?"),
              std::string::npos);
    TapControl(*ask, *ask->YesButton);
    Flush();
    EXPECT_EQ(f.SampleRateConfirmForm, nullptr);
    EXPECT_EQ(Lit(f), (std::vector<int32_t>{0, 0, 1, 1, 0}));

    TapControl(f, *f.NetworkBridgedButton);
    ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    TapControl(*ask, *ask->YesButton);
    Flush();
    EXPECT_EQ(Lit(f), (std::vector<int32_t>{0, 0, 1, 0, 1}));
    // Length, code 0x51 or 0x52, the value, the sum; each followed by the status request.
    EXPECT_EQ(Wire(16), "03 51 02 56 03 26 00 29 03 52 02 57 03 26 00 29");
    EXPECT_TRUE(Passed.empty());
}

TEST_F(AVBControl, ARefusedOrOverlappingModeChangeSendsNothing) {
    TAVBControlForm& f = Open(kRack1);
    TapControl(f, *f.SampleRate96Button);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    // Another mode while the question is open: nothing happens.
    TapControl(f, *f.NetworkBridgedButton);
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, ask);
    EXPECT_EQ(f.NetworkBridgedButton->Value(), 0);
    // Un-pressing the mode shown presses it again.
    TapControl(f, *f.NetworkRedundantButton);
    EXPECT_EQ(f.NetworkRedundantButton->Value(), 1);

    TapControl(*ask, *ask->NoButton);
    Flush();
    EXPECT_EQ(f.SampleRateConfirmForm, nullptr);
    EXPECT_EQ(Lit(f), (std::vector<int32_t>{1, 0, 0, 1, 0}));
    EXPECT_EQ(KPXCards()[0]->AVBRateSetting, 1);
    Link.ServiceTransmit();
    EXPECT_FALSE(Peer.WaitReadable(20));
}

TEST_F(AVBControl, TheKPXButtonsSwitchToTheOtherAVBCard) {
    // Only port 1 holds an AVB card: "KPX 2" is disabled from the start.
    TAVBControlForm& f = Open(kRack1);
    EXPECT_EQ(f.KPX1Button->Value(), 1);
    EXPECT_FALSE(f.KPX2Button->Enabled());
    f.Close();
    Flush();

    PutAVBRack(kRack2, 1);
    TAVBControlForm& g = Open(kRack1);
    ASSERT_TRUE(g.KPX2Button->Enabled());
    TapControl(g, *g.KPX2Button);
    Flush();
    ASSERT_NE(AVBControlForm(), nullptr);
    TAVBControlForm& h = *AVBControlForm();
    EXPECT_EQ(h.nRack, kRack2);
    EXPECT_EQ(h.nKPXSlot, 1);
    EXPECT_EQ(h.KPX2Button->Value(), 1);
    EXPECT_TRUE(h.KPX1Button->Enabled());
    EXPECT_EQ(Passed, (std::vector<std::string>{FormatText("2035/0 %d 1", kRack2)}));
}

TEST_F(AVBControl, TheToggleNeedsTheAudioIOPanelAndFollowsItsRack) {
    Panel->Exists = false;
    CommandList().Execute(AVBControlCommandSection, AVBControlPanelSubID, kRack1, 1, true);
    EXPECT_EQ(AVBControlForm(), nullptr);
    EXPECT_EQ(Passed, (std::vector<std::string>{FormatText("2035/0 %d 0", kRack1)}));

    Panel->Exists = true;
    Open(kRack1);
    // The panel's card values shown for another kind of rack close it.
    Rack(kRack2).Kind = 2;
    AVBControlFollowRack(kRack2);
    Flush();
    EXPECT_EQ(AVBControlForm(), nullptr);
    EXPECT_EQ(Passed, (std::vector<std::string>{"2035/0 0 0"}));
}

} // namespace

} // namespace zx::test_AVBControlFormTest
