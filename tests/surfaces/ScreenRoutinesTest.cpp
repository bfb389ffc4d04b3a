// The view selector's keys and the screen-select pop-up, on real drawn keys: which keys light,
// which are left alone, and where the pop-up comes up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgets/Forms.h"
#include "surfaces/forms/ScreenRoutines.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/Indicators32.h"

namespace zx::test_ScreenRoutinesTest {

using namespace zx;
using namespace zx::testing;

namespace {

// Drives the view selector and screen-select routines on real indicator keys and reads back which
// ones are lit. The fixture fills a selector with four assign keys, each with its own message
// header and a callback that logs value changes, and with the bridge view keys. Tests compare the
// lit keys as a string of 0 and 1 in key order, and the log tells a key that was left alone from
// one that was switched. The pop-up test uses the main form instead and checks position and touch.
class ScreenRoutinesTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        for (uint32_t header : {6101u, 6102u, 6103u, 6104u}) {
            auto* key = Make<tPXButton32>(Main);
            key->SetParent(Main);
            key->MessageHeader = header;
            // The header is captured by value, so the log keeps naming the key by its first header
            // even after a test changes MessageHeader.
            key->OnValueChange = [this, header](TObject*) { Changed.push_back(header); };
            Selector.AssignButtons.push_back(key);
        }
        // Taken by reference to the pointer, as the loop fills the selector's own entries.
        for (auto*& key : Selector.BridgeViewButtons) {
            key = Make<tPXButton32>(Main);
            key->SetParent(Main);
        }
    }
    std::string Lit(const std::vector<tIndicator32*>& Keys) const {
        std::string s;
        for (const tIndicator32* k : Keys) s += k->Value() ? '1' : '0';
        return s;
    }
    std::string BridgeLit() const {
        return Lit({Selector.BridgeViewButtons.begin(), Selector.BridgeViewButtons.end()});
    }

    tViewSelector Selector;
    std::vector<uint32_t> Changed;
};

TEST_F(ScreenRoutinesTest, OnlyTheAssignKeyOfTheHeaderLightsAndKeysAlreadyRightAreLeftAlone) {
    const struct {
        uint32_t Header;
        const char* Lit;
        std::vector<uint32_t> Changed;
    } steps[] = {
        {6102, "0100", {6102}},
        {6102, "0100", {}},
        {6104, "0001", {6102, 6104}},
        {9999, "0000", {6104}},
        {6101, "1000", {6101}},
        {0, "0000", {6101}},
    };
    // Each step starts from the keys the one before left lit. Going from 6102 to 6104 changes two
    // keys, one off and one on, while repeating 6102 must change none.
    for (const auto& s : steps) {
        Changed.clear();
        SelectViewSelectorAssignButton(Selector, s.Header);
        EXPECT_EQ(Lit(Selector.AssignButtons), s.Lit) << s.Header;
        EXPECT_EQ(Changed, s.Changed) << s.Header;
    }
    // A key that carries no header never lights for header 0.
    Selector.AssignButtons[2]->MessageHeader = 0;
    // The steps above ended with all keys dark, so a lit key here could only come from this call.
    SelectViewSelectorAssignButton(Selector, 0);
    EXPECT_EQ(Lit(Selector.AssignButtons), "0000");
}

TEST_F(ScreenRoutinesTest, TheBridgeViewKeyOfTheModeLights) {
    const struct {
        int32_t Mode;
        const char* Lit;
    } cases[] = {{0, "100"}, {1, "010"}, {2, "001"}, {3, "000"}, {-1, "000"}, {1, "010"}, {256, "000"}};
    // 256 has a low byte of 0, so a mode cut to eight bits would wrongly light the first key. The
    // second 1 shows that a key lights again after modes that match none.
    for (const auto& c : cases) {
        ShowViewSelectorBridgeMode(Selector, c.Mode);
        EXPECT_EQ(BridgeLit(), c.Lit) << c.Mode;
    }
}

TEST_F(ScreenRoutinesTest, TheScreenSelectKeysShowTheScreen) {
    // Two of the bridge view keys serve here as plain indicators; the routine gets just these two,
    // not the selector.
    tIndicator32* first = Selector.BridgeViewButtons[0];
    tIndicator32* second = Selector.BridgeViewButtons[1];
    const struct {
        int32_t Screen;
        const char* Lit;
    } cases[] = {{0, "10"}, {1, "01"}, {2, "00"}, {-1, "00"}};
    for (const auto& c : cases) {
        SetScreenSelectButtons(*first, *second, c.Screen);
        EXPECT_EQ(Lit({first, second}), c.Lit) << c.Screen;
    }
}

// The pop-up comes up at (left margin, 410) of the main screen's client area, in front of a
// form that covered that place, and takes the touches there.
TEST_F(ScreenRoutinesTest, ThePopupComesUpAtTheMarginOfItsOwnersClientAreaInFront) {
    // Main stands away from the screen's origin, so client and screen coordinates differ: with
    // margin 96 the pop-up belongs at 136, 440, the corner where the cover is put.
    Main->SetBounds(40, 30, 1536, 1000);
    auto* cover = CreateForm<TForm>(Main);
    cover->SetBorderStyle(bsNone);
    cover->SetBounds(40 + 96, 30 + 410, 300, 200);
    cover->Show();
    auto* popup = CreateForm<TTouchForm>(Main);
    popup->SetBounds(0, 0, 200, 100);
    auto* key = Make<tPXButton32>(popup);
    key->SetParent(popup);
    key->SetBounds(60, 40, 40, 40);
    TouchCounts touches;
    touches.Bind(*key);

    // The second round moves a pop-up that is already showing. At margin 120 it still lies wholly
    // within the cover, so the tap after the loop reaches the key only if the pop-up is in front.
    for (int32_t margin : {96, 120}) {
        TouchFormsGlobals().MainScreenLeftMargin = margin;
        ShowScreenPopupForm(*popup);
        const TPoint at = Main->ClientToScreen({margin, 410});
        EXPECT_EQ(popup->Left(), at.X) << margin;
        EXPECT_EQ(popup->Top(), at.Y) << margin;
        EXPECT_TRUE(popup->Visible());
    }
    TapControl(*popup, *key);
    EXPECT_EQ(touches.Touch, 1);
    popup->Free();
    cover->Free();
}

} // namespace

} // namespace zx::test_ScreenRoutinesTest
