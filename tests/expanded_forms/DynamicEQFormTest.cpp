// The dynamic EQ band pop-up on a loaded session's input, wired as the program is: its band
// byte, its bindings, touch-turn texts and keys, the over/under labels, its picture, and the
// surface rows it takes and gives back (to the strips, the aux sends form or the aux node
// form's nodal dynamics).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "expanded_forms/forms/DynamicEQ.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "platform/Graphics.h"
#include "platform/MainThread.h"
#include "tests/LogCaptureSupport.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/AuxPanelCallsDouble.h"
#include "tests/upward/StripFormCallsDouble.h"
#include "ui/Sliders32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_DynamicEQFormTest {

namespace {

using paneltest::Settle;
using paneltest::Tap;

constexpr uint16_t kInput = 0x0100;

class DynamicEQFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("dyneq.ses", 14));
        ASSERT_NE(Console(), nullptr);
        F = CreateForm<TDynamicEQForm>(Form);
    }
    static tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    TDynamicEQForm* F = nullptr;
};

TEST_F(DynamicEQFormTest, SetBandRewritesTheBandByteOfEveryBoundControl) {
    F->CompThreshold->MessageHeader = 0x0300040E;   // a stray top byte goes
    F->SetBand(2);
    const struct {
        const tIndicator32* Control;
        uint32_t Header;
    } cases[] = {
        {F->CompThreshold, 0x0002040E},   {F->CompThreshReadout, 0x0002040E}, {F->OverUnderButton, 0x0002040B},
        {F->ThreshOverLabel, 0x0002040B}, {F->CompAttack, 0x00020411},       {F->CompAttackReadout, 0x00020411},
        {F->CompOnRoundButton, 0x0002047D}, {F->CompRelease, 0x00020412},    {F->CompReleaseReadout, 0x00020412},
        {F->CompRatio, 0x00020410},       {F->CompRatioReadout, 0x00020410},  {F->BandOnButton, 0x00020403},
        // Unbound controls stay unbound.
        {F->ThreshUnderLabel, 0}, {F->DynamicEQIndicator, 0}, {F->CompAttackReadoutLabel, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Control->MessageHeader, c.Header) << c.Control->Name();
    EXPECT_EQ(F->Band, 2);
}

TEST_F(DynamicEQFormTest, TheFormBindsItsBandOfTheChannelsEQAndItsKeysTakeTouches) {
    F->SetBand(1);
    F->SetChannel(&Ch(kInput));
    const struct {
        const tIndicator32* Control;
        uint8_t Parameter;
    } cases[] = {{F->CompThreshold, 14}, {F->OverUnderButton, 11}, {F->CompAttack, 17}, {F->CompOnRoundButton, 125},
                 {F->CompRelease, 18},   {F->CompRatio, 16},       {F->BandOnButton, 3}};
    for (const auto& c : cases) {
        tController* k = Ch(kInput).FindController(4, 1, c.Parameter);
        ASSERT_NE(k, nullptr) << int(c.Parameter);
        EXPECT_EQ(c.Control->TagController, k) << c.Control->Name();
    }
    // The keys of band 2 follow touches.
    F->Show();
    tController* on = Ch(kInput).FindController(4, 1, 125);
    const float before = on->OutputValue;
    Tap(*F, *F->CompOnRoundButton);
    Settle();
    EXPECT_NE(on->OutputValue, before);
    EXPECT_EQ(Ch(kInput).FindController(4, 0, 125)->OutputValue, 0);
    // The release readout shows milliseconds with its unit label.
    Ch(kInput).FindController(4, 1, 18)->SetFromSurfaceNow(false, 0.35f);
    Settle();
    EXPECT_EQ(F->CompReleaseReadout->Caption(), "350");
    EXPECT_EQ(F->CompReleaseReadoutLabel->Caption(), "mS");
}

TEST_F(DynamicEQFormTest, TouchTurnTextsAndAssociatedKeysFollowTheParameter) {
    F->SetChannel(&Ch(kInput));
    const struct {
        uint8_t Parameter;
        const char *Text2, *Text3;
        const tIndicator32* Key;
    } cases[] = {
        {14, "THRESHOLD", "OVER/UNDER", F->OverUnderButton}, {16, "RATIO", "BAND ON/OFF", F->BandOnButton},
        {17, "ATTACK", "DYN ON/OFF", F->CompOnRoundButton},  {18, "RELEASE", "DYN ON/OFF", F->CompOnRoundButton},
        {125, "kept", "DYN ON/OFF", nullptr},
    };
    for (const auto& c : cases) {
        std::array<std::string, 3> texts{"x", "kept", "y"};
        uint32_t colour = 0x123456;
        F->GetControllerLCDText(0x00000400u | c.Parameter, texts, colour);
        EXPECT_EQ(texts, (std::array<std::string, 3>{"DYN EQ", c.Text2, c.Text3})) << int(c.Parameter);
        EXPECT_EQ(colour, 0x123456u);
        EXPECT_EQ(F->GetAssociatedButton(0x00000400u | c.Parameter), c.Key) << int(c.Parameter);
    }
    // Without a channel the base's answer stands.
    F->SetChannel(nullptr);
    EXPECT_EQ(F->GetAssociatedButton(0x0000040E), nullptr);
}

TEST_F(DynamicEQFormTest, OverAndUnderLightAsTheOverUnderSwitchSays) {
    F->SetChannel(&Ch(kInput));
    tController* k = Ch(kInput).FindController(4, 0, 11);
    for (const float v : {1.0f, 0.0f}) {
        k->SetFromSurfaceNow(false, v);
        Settle();
        EXPECT_EQ(F->ThreshOverLabel->Font().Color(), v == 0 ? clRed : clSilver) << v;
        EXPECT_EQ(F->ThreshUnderLabel->Font().Color(), v == 0 ? clSilver : clRed) << v;
    }
}

// Taking a row first gives the held one back; -1 only gives it back. Where it goes depends on
// the panels of the screen: the aux sends form, else the aux node form, else the strips.
TEST_F(DynamicEQFormTest, AssigningARowGivesTheHeldRowBackFirst) {
    testsupport::tStripFormCallsDouble strips;
    testsupport::tAuxPanelCallsDouble panels;
    std::vector<std::string> calls;
    strips.OnAssignStripRow = [&](int32_t S, int32_t Strip, int32_t Row) {
        calls.push_back("strip " + std::to_string(S) + "/" + std::to_string(Strip) + "/" + std::to_string(Row));
        return true;
    };
    panels.OnReassignAuxSendsControllers = [&](TTouchForm&, int32_t Row, int32_t First, int32_t Last) {
        calls.push_back("sends " + std::to_string(Row) + " " + std::to_string(First) + ".." + std::to_string(Last));
    };
    panels.OnReassignNodalDynamics = [&](TTouchForm&) { calls.push_back("nodal"); };
    TTouchForm* sends = CreateForm<TTouchForm>(Form);
    TTouchForm* node = CreateForm<TTouchForm>(Form);
    F->nWS = 1;
    F->nStrip = 3;
    F->SetChannel(&Ch(kInput));
    const struct {
        const char* Name;
        TTouchForm *Sends, *Node;
        std::vector<std::string> Back1, Back2;
    } cases[] = {
        {"strips", nullptr, nullptr, {"strip 1/3/1", "strip 1/4/1", "strip 1/5/1", "strip 1/6/1"},
         {"strip 1/3/2", "strip 1/4/2", "strip 1/5/2", "strip 1/6/2"}},
        {"aux sends form", sends, node, {"sends 1 3..6"}, {"sends 2 3..6"}},
        {"aux node form", nullptr, node, {"nodal"}, {"nodal"}},
    };
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[1];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        screen.AuxSendsForm = c.Sends;
        screen.AuxNodeForm = c.Node;
        F->AssignedRow = 0;
        calls.clear();
        F->AssignRow(1);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(F->AssignedRow, 1);
        F->AssignRow(2);
        EXPECT_EQ(calls, c.Back1);
        calls.clear();
        F->AssignRow(-1);
        EXPECT_EQ(calls, c.Back2);
        EXPECT_EQ(F->AssignedRow, -1);
        calls.clear();
        F->RestoreAssignment();
        EXPECT_TRUE(calls.empty());
    }
    // The form closed while it holds a row gives it back.
    screen.AuxSendsForm = screen.AuxNodeForm = nullptr;
    F->AssignRow(3);
    calls.clear();
    F->Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(calls, (std::vector<std::string>{"strip 1/3/3", "strip 1/4/3", "strip 1/5/3", "strip 1/6/3"}));
}

// A row given back to the screen's aux node panel or aux sends panel reaches the program's aux
// panel calls, which leave a panel of another kind alone: the strips keep their rows.
TEST_F(DynamicEQFormTest, ARowGivenBackToAnAuxPanelOfAnotherKindGoesNowhere) {
    testsupport::tLogCapture log;
    testsupport::tStripFormCallsDouble strips;
    int32_t stripRows = 0;
    strips.OnAssignStripRow = [&](int32_t, int32_t, int32_t) { return ++stripRows > 0; };
    TTouchForm* node = CreateForm<TTouchForm>(Form);
    TTouchForm* sends = CreateForm<TTouchForm>(Form);
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[1];
    F->nWS = 1;
    F->nStrip = 3;
    screen.AuxNodeForm = node;
    F->AssignRow(1);
    F->AssignRow(2);
    F->AssignRow(-1);
    screen.AuxSendsForm = sends;
    F->AssignRow(1);
    F->AssignRow(-1);
    EXPECT_EQ(stripRows, 0);
    EXPECT_EQ(log.UnregisteredNotes("AuxPanels.ReassignNodalDynamics"), 0u);
    EXPECT_EQ(log.UnregisteredNotes("AuxPanels.ReassignAuxSendsControllers"), 0u);
    screen.AuxNodeForm = screen.AuxSendsForm = nullptr;
}

// The close key takes touches up to 8 pixels beside it and 7 above and below it.
TEST_F(DynamicEQFormTest, TheCloseKeyTakesTouchesAroundIt) {
    F->SetChannel(&Ch(kInput));
    F->Show();
    EXPECT_EQ(F->CloseButton->BoundsRect(), (TRect{295, 4, 344, 24}));
    EXPECT_EQ(F->CloseButton->TouchRect, (TRect{287, -3, 352, 31}));
    const std::weak_ptr<bool> alive = F->AliveToken();
    paneltest::TapAt(*F, 350, 28);
    MainThreadQueue().Drain();
    EXPECT_TRUE(alive.expired());
}

TEST_F(DynamicEQFormTest, ThePopUpMatchesItsPicture) {
    F->SetBand(2);
    F->SetChannel(&Ch(kInput));
    Ch(kInput).FindController(4, 2, 125)->SetFromSurfaceNow(false, 1);
    Ch(kInput).FindController(4, 2, 14)->SetFromSurfaceNow(false, -24);
    Settle();
    F->SetParent(nullptr);
    F->Show();
    F->Invalidate();
    const TBitmap32 picture = F->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + "DynamicEQForm.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
}

} // namespace

} // namespace zx::test_DynamicEQFormTest
