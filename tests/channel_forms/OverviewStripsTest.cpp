// The overview screen's narrow strips, made through the program's strip calls on a loaded
// session's channels: the meters and over lamps built per leg at their places, the headers
// they read, the talkback strip without solo and fader, over lamps that follow the input's
// socket, the large-meter option, the gain reduction of a multiband compressor, a touch on the
// double strip's mute key, the glyphs each layout takes from the store, a surround group's
// per-leg dynamics meters and threshold markers on the double strip, the options panel's
// overview buttons, and the pictures at 14 and 28 pixels.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "channel_forms/forms/Bitmaps.h"
#include "channel_forms/forms/OverviewChannel.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "settings/forms/OptionsForm.h"
#include "settings/Options.h"
#include "foundation/CommandManager.h"
#include "surfaces/forms/StripFormCalls.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_OverviewStripsTest {

using namespace zx::mainunittest;
using paneltest::Settle;

namespace {

// A channel ID keeps its kind in the high byte and its place within that kind in the low byte, so
// these three are the first channel of their kinds.
constexpr uint16_t Input1 = 0x0100, Aux1 = 0x0500, Talkback = 0x0C00;
// This works out to 0x1C00. Adding 1 gives the neighbouring socket, which the second leg of a
// stereo input reads.
constexpr uint16_t LocalInput = 28 << 8;

// Loads a fresh session for each test and hands out strips on its main form. Strips made through
// Strip are recorded in Made, and TearDown frees them while the form and the console still exist.
class OverviewStrips : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        // A 5.1 group buss besides the mono and stereo ones.
        MakeForm().LoadSession(WriteSession("show.ses", 14, treetest::SmallRec({8, 4}, {4, 2}, {4, 2, 0, 0, 0, 1})));
        // A fatal failure in SetUp keeps the test body from running, so the tests and helpers can
        // use Console() without checking it again.
        ASSERT_NE(Console(), nullptr);
        // The widest layout test puts ten strips side by side. The last sits at 20 + 40 * 10 =
        // 420, and a double strip ends at 20 + 480 = 500 down, so all of them fit inside these
        // bounds.
        Form->SetBounds(0, 0, 1536, 768);
        Form->Show();
    }
    void TearDown() override {
        // The strips go before the base fixture takes down the form they were made on. Draining
        // the queue next lets work already posted to the main thread run before the session goes.
        for (TCustomForm* f : Made) f->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    // A strip as the overview bank makes it, showing the channel.
    TOverviewChannelForm& Strip(bool Large, tChannel* C) {
        TCustomForm* made = StripFormCalls().CreateOverviewStrip(Form, Large);
        auto* f = dynamic_cast<TOverviewChannelForm*>(made);
        EXPECT_NE(f, nullptr);
        // Recorded before the bounds are set, so the count already includes this strip: the first
        // lands at 60 and the second at 100. A step of 40 leaves 12 pixels between two double
        // strips of 28.
        Made.push_back(made);
        f->SetBounds(20 + 40 * static_cast<int32_t>(Made.size()), 20, f->Width(), f->Height());
        // The meters are laid out for the channel by the time Strip returns. Tests that need a
        // certain leg count or meter size therefore set StereoMode and OverviewOptions before they
        // call it.
        StripFormCalls().SetOverviewStripChannel(made, C);
        f->Show();
        return *f;
    }
    static tChannel& Ch(uint16_t ID) {
        tChannel* c = Console()->FindChannelID(ID);
        EXPECT_NE(c, nullptr) << ID;
        return *c;
    }
    static void SetRoute(tChannel& C, uint32_t Route) {
        // The route word goes to the controller through BitsSingle and not as a plain number. Its
        // upper 16 bits are the ID of the feeding channel, so 0x1C00 << 16 feeds the input from
        // the first local socket and 0 leaves it without one.
        C.FindController(mtInput, 0, 0)->SetFromSurfaceNow(false, BitsSingle(static_cast<int32_t>(Route)));
        Settle();
    }
    // Gives the positions in leg order, not from left to right, and skips empty entries, so the
    // length of the result is also the number of meters built. Widths works the same way.
    static std::vector<int32_t> Lefts(const TOverviewChannelForm& F) {
        std::vector<int32_t> v;
        for (const tVMeter32* m : F.ChannelMeters)
            if (m) v.push_back(m->Left());
        return v;
    }
    static std::vector<int32_t> Widths(const TOverviewChannelForm& F) {
        std::vector<int32_t> v;
        for (const tVMeter32* m : F.ChannelMeters)
            if (m) v.push_back(m->Width());
        return v;
    }
    // The first group buss of the width.
    static tChannel& GroupOfWidth(uint8_t Legs) {
        tGroup* g = Console()->FindGroup(6);
        // StereoMode holds the number of legs, so asking for 6 finds the 5.1 buss that SetUp put
        // into the session.
        for (int32_t i = 0; g && i < g->Count(); ++i)
            if (g->Items(i)->DataRec.StereoMode == Legs) return *g->Items(i);
        ADD_FAILURE() << "no group of " << int(Legs) << " legs";
        return *g->Items(0);
    }
    static void Set(tController* K, int32_t Value) {
        // A failed ASSERT here ends only this helper, not the test that called it. That is why the
        // helper returns void and has no result to check.
        ASSERT_NE(K, nullptr);
        K->SetFromSurface(false, Value);
        Settle();
    }
    std::vector<TCustomForm*> Made;
};

// The pixel of the glyph strip of Name at x, y.
TColor32 GlyphPixel(const std::string& Name, int32_t X, int32_t Y) {
    const TGlyphStrip g = BitmapsForm().Glyphs(Name);
    // The 0 for an unknown name is fully transparent, while the colours the template test expects
    // are opaque, so an absent strip cannot pass for a matching pixel.
    return g ? g->Pixel(X, Y) : 0;
}

// Needs no session, since the glyph store is read directly. The meter names give bar rows by bar
// columns, then a letter for the borders: none means both sides, L the left only, R the right only
// and C neither. Meter35x3 is thus 2 * (1 + 3 + 1) = 10 wide and 35 + 2 = 37 high, and Meter74x1L
// is 2 * (1 + 1) = 4 wide.
TEST(OverviewGlyphs, EachTemplateIsAnUnlitAndALitFrameWithTheBordersItsNameSays) {
    constexpr TColor32 Border = 0xFF101010, Red = 0xFFFF0000, DarkRed = 0xFF480000, Green = 0xFF00FF00,
                       DarkGreen = 0xFF004000, Yellow = 0xFFFFFF00, Orange = 0xFFFFA500, DarkOrange = 0xFF402900;
    // The pixels come mostly in pairs, one in each frame. In Meter35x3 a frame is 5 wide, so x 1
    // and x 6 are the same bar column: at row 1 it is dark red when unlit and full red when lit,
    // and at row 35 dark green and full green.
    const struct {
        const char* Name;
        int32_t Width, Height;              // both frames side by side
        std::vector<std::array<int32_t, 3>> Pixels;   // x, y, colour index below
    } cases[] = {
        // 3 bar columns between two borders, a border row above and below 35 bar rows.
        {"Meter35x3", 10, 37, {{0, 0, 0}, {1, 1, 2}, {6, 1, 1}, {1, 35, 4}, {6, 35, 3}, {4, 20, 0}, {3, 36, 0}, {8, 12, 5}}},
        // A left member: a border on its left only.
        {"Meter74x1L", 4, 76, {{0, 5, 0}, {1, 5, 2}, {2, 5, 0}, {3, 5, 1}, {1, 60, 4}, {3, 60, 3}}},
        // A middle member: all bar.
        {"Meter74x2C", 4, 76, {{0, 40, 4}, {1, 40, 4}, {2, 40, 3}, {3, 40, 3}, {0, 0, 0}}},
        // A right member's lamp: bar, then its border.
        {"SmallOver1R", 4, 4, {{0, 0, 2}, {1, 0, 0}, {2, 3, 1}, {3, 3, 0}}},
        {"LargeOver9", 18, 5, {{0, 2, 0}, {1, 2, 2}, {10, 2, 1}, {17, 2, 0}}},
        // A reduction meter is orange all down.
        {"GRMeter51x2R", 6, 53, {{0, 1, 7}, {0, 51, 7}, {2, 30, 0}, {3, 1, 6}, {5, 1, 0}}},
        {"Meter123x7", 18, 125, {{1, 124, 0}, {1, 123, 4}, {10, 123, 3}, {10, 1, 1}}},
    };
    // The third number of each pixel entry is an index into this list, so its order must stay in
    // step with the table: 0 is the border, 1 and 2 are lit and unlit red, 3 and 4 lit and unlit
    // green, 5 yellow, 6 and 7 lit and unlit orange.
    const TColor32 colours[] = {Border, Red, DarkRed, Green, DarkGreen, Yellow, Orange, DarkOrange};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGlyphStrip g = BitmapsForm().Glyphs(c.Name);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Width(), c.Width);
        EXPECT_EQ(g->Height(), c.Height);
        for (const auto& [x, y, colour] : c.Pixels)
            EXPECT_EQ(GlyphPixel(c.Name, x, y), colours[colour]) << x << "," << y;
    }
    // One strip per name, shared by every control that takes it; none for a name not held.
    EXPECT_EQ(BitmapsForm().Glyphs("Meter35x3"), BitmapsForm().Glyphs("Meter35x3"));
    EXPECT_EQ(BitmapsForm().Glyphs("Meter35x4"), nullptr);
}

TEST_F(OverviewStrips, TheStripsAreFourteenAndTwentyEightPixelsWide) {
    auto& normal = Strip(false, &Ch(Input1));
    auto& wide = Strip(true, &Ch(Input1));
    EXPECT_EQ(normal.Width(), 14);
    EXPECT_EQ(normal.Height(), 230);
    EXPECT_FALSE(normal.DoubleSize());
    EXPECT_EQ(wide.Width(), 28);
    EXPECT_EQ(wide.Height(), 480);
    EXPECT_TRUE(wide.DoubleSize());
    EXPECT_NE(dynamic_cast<TOverviewX2ChannelForm*>(&wide), nullptr);
    EXPECT_EQ(normal.NumberLabel->Caption(), std::to_string(Ch(Input1).DataRec.nLogicalChannel));
    // Both names point at one control, so code that works on the general channel label also
    // reaches the overview's own label.
    EXPECT_EQ(normal.ChannelLabel, normal.OvChannelLabel);
    EXPECT_EQ(normal.OvChannelLabel->TagController, Ch(Input1).FindController(mtInput, 0, 255));
    // On the double strip the general fader pointer leads to that form's own fader. Code written
    // against OvFader therefore serves both sizes, and the binding below can be checked through
    // it.
    EXPECT_EQ(wide.OvFader, dynamic_cast<TOverviewX2ChannelForm&>(wide).Ov2Fader);
    EXPECT_EQ(wide.OvFader->TagController, Ch(Input1).FindController(mtFader, 0, 33));
}

TEST_F(OverviewStrips, EachLegGetsAMeterAndAnOverLampAtItsPlace) {
    tChannel& input = Ch(Input1);
    // Positions are listed by leg, so they need not rise. With four legs, 1, 7, 4, 10 at width 3
    // reads from the left as legs 0, 2, 1, 3, each meter starting where the one before it ends.
    const struct {
        uint8_t Legs;
        bool Large;
        std::vector<int32_t> Lefts, Widths;
    } cases[] = {
        {1, false, {5}, {5}},
        {2, false, {2, 7}, {5, 5}},
        {3, false, {1, 5, 9}, {4, 4, 4}},
        {4, false, {1, 7, 4, 10}, {3, 3, 3, 3}},
        // Legs L, C, R, SL, SR, LFE: from the left L, R, C, LFE, SL, SR.
        {6, false, {1, 5, 3, 9, 11, 7}, {2, 2, 2, 2, 2, 2}},
        {1, true, {9}, {9}},
        {2, true, {4, 15}, {9, 9}},
        {3, true, {2, 10, 18}, {7, 7, 7}},
        {4, true, {4, 15, 9, 20}, {4, 4, 4, 4}},
        {6, true, {1, 10, 5, 19, 23, 14}, {4, 4, 4, 4, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Legs) << (c.Large ? " large" : " normal"));
        // Written straight into the record, which does not rebuild a strip already made. Each case
        // therefore makes a new strip after the change, and the earlier ones stay on the form
        // unread until TearDown.
        input.DataRec.StereoMode = c.Legs;
        auto& f = Strip(c.Large, &input);
        EXPECT_EQ(Lefts(f), c.Lefts);
        EXPECT_EQ(Widths(f), c.Widths);
        for (size_t i = 0; i < c.Lefts.size(); ++i) {
            ASSERT_NE(f.ChannelOvers[i], nullptr);
            EXPECT_EQ(f.ChannelOvers[i]->Left(), c.Lefts[i]);
            EXPECT_EQ(f.ChannelOvers[i]->Width(), c.Widths[i]);
            const std::string prefix = c.Large ? "OverviewX2" : "Overview";
            // A name holds the layout's leg count and then the leg's index, so the last meter of a
            // double 5.1 strip is OverviewX2Meter_6_5.
            EXPECT_EQ(f.ChannelMeters[i]->Name(), prefix + "Meter_" + std::to_string(c.Legs) + "_" + std::to_string(i));
            EXPECT_EQ(f.ChannelOvers[i]->Name(), prefix + "Over_" + std::to_string(c.Legs) + "_" + std::to_string(i));
        }
        // The entry after the last leg must be empty, which shows that no surplus meter was built.
        // For six legs this reads index 6, so the array needs room for more than six entries.
        EXPECT_EQ(f.ChannelMeters[c.Lefts.size()], nullptr);
        // The input's post meters: left and right.
        EXPECT_EQ(f.ChannelMeters[0]->TagController, input.FindController(mtInput, 0, 48));
        if (c.Legs > 1) { EXPECT_EQ(f.ChannelMeters[1]->TagController, input.FindController(mtInput, 0, 52)); }
    }
}

TEST_F(OverviewStrips, AnOutputsMetersReadItsLegs) {
    tChannel& aux = Ch(Aux1);
    auto& f = Strip(false, &aux);
    ASSERT_NE(f.ChannelMeters[0], nullptr);
    // An output's level comes from its output routing module, whereas an input's comes from
    // parameter 48 of its input module. The mute key below uses the same fader parameter for both
    // kinds.
    EXPECT_EQ(f.ChannelMeters[0]->TagController, aux.FindController(mtOutputRouting, 0, 64));
    EXPECT_EQ(f.OvMuteButton->TagController, aux.FindController(mtFader, 0, 29));
    EXPECT_EQ(f.RouteLabel->TagController, aux.FindController(mtOutputRouting, 0, 254));
}

TEST_F(OverviewStrips, ATalkbackStripHasNoSoloNoFaderAndBindsNeither) {
    auto& f = Strip(false, &Ch(Talkback));
    EXPECT_FALSE(f.OvSoloButton->Visible());
    EXPECT_FALSE(f.OvFader->Visible());
    EXPECT_FALSE(f.OvMuteButton->Visible());
    // Hiding the controls is not enough: they must also have no header and no controller, or an
    // unseen key or fader would still be tied to the channel. The list is spelled with the common
    // base type because keys and fader differ in class.
    for (tIndicator32* c : std::vector<tIndicator32*>{f.OvSoloButton, f.OvFader, f.OvMuteButton}) {
        EXPECT_EQ(c->MessageHeader, 0u) << c->Name();
        EXPECT_EQ(c->TagController, nullptr) << c->Name();
    }
    // An input has all three.
    auto& in = Strip(false, &Ch(Input1));
    EXPECT_TRUE(in.OvSoloButton->Visible());
    EXPECT_EQ(in.OvSoloButton->TagController, Ch(Input1).FindController(mtFader, 0, 3));
}

TEST_F(OverviewStrips, AnInputsOverLampsFollowItsSocket) {
    tChannel& input = Ch(Input1);
    input.DataRec.StereoMode = 2;
    // Starting without a source shows that the lamps are built for both legs but stay hidden and
    // unbound. The later route changes are made on the same strip with no new SetChannel, so it
    // has to follow them by itself.
    SetRoute(input, 0);
    auto& f = Strip(false, &input);
    ASSERT_NE(f.ChannelOvers[1], nullptr);
    EXPECT_FALSE(f.ChannelOvers[0]->Visible());
    EXPECT_FALSE(f.ChannelOvers[1]->Visible());
    EXPECT_EQ(f.ChannelOvers[0]->TagController, nullptr);
    // Fed from the first local input: its over and the next socket's.
    SetRoute(input, uint32_t{LocalInput} << 16);
    EXPECT_TRUE(f.ChannelOvers[0]->Visible());
    EXPECT_EQ(f.ChannelOvers[0]->TagController, Ch(LocalInput).FindController(mtInputSocket, 0, 72));
    EXPECT_TRUE(f.ChannelOvers[1]->Visible());
    // The second leg takes the ID after the routed one, here 0x1C01, although the route names only
    // the first socket.
    EXPECT_EQ(f.ChannelOvers[1]->TagController, Ch(LocalInput + 1).FindController(mtInputSocket, 0, 72));
    SetRoute(input, 0);
    EXPECT_FALSE(f.ChannelOvers[0]->Visible());
    EXPECT_FALSE(f.ChannelOvers[1]->Visible());
}

TEST_F(OverviewStrips, TheLargeMeterOptionHidesTheDynamicsAndMovesInsertAUnderB) {
    tChannel& input = Ch(Input1);
    tController* comp = input.FindController(5, 0, 2);
    tController* gate = input.FindController(5, 3, 2);
    ASSERT_NE(comp, nullptr);
    ASSERT_NE(gate, nullptr);
    // Both sections are switched on first, so with the option off the dynamics meters have
    // something to show, and with it on their absence can only come from the option.
    comp->SetFromSurface(false, 1);
    gate->SetFromSurface(false, 1);
    Settle();
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option);
        // The option is held by the channel's group, not by the strip, so it touches every channel
        // of that group. It is set before the strip is made because the meter height depends on
        // it: 74 + 2 = 76 rows when large, 35 + 2 = 37 otherwise.
        input.Group()->OverviewOptions = option ? 1 : 0;
        auto& f = Strip(false, &input);
        EXPECT_EQ(f.OvDynamicsInMeter->Visible(), !option);
        EXPECT_EQ(f.OvDynamicsGRMeter->Visible(), !option);
        EXPECT_EQ(f.OvGateRedInd->Visible(), !option);
        EXPECT_EQ(f.OverViewType->Visible(), !option);
        // Top counts downwards, so with the option on insert A sits 9 pixels above insert B. With
        // it off, A keeps its place 12 pixels above the left dynamics meter.
        EXPECT_EQ(f.OvInsertAButton->Top(), option ? f.OvInsertBButton->Top() - 9 : f.OvLeftDynamicsInMeter->Top() - 12);
        // The large option takes the large meters.
        EXPECT_EQ(f.ChannelMeters[0]->Height(), option ? 76 : 37);
        EXPECT_EQ(f.OverViewType->Caption(), "ZX");
    }
    input.Group()->OverviewOptions = 0;
}

TEST_F(OverviewStrips, AMultibandCompressorDrivesTheReductionMeterFromBandTwo) {
    tChannel& input = Ch(Input1);
    tController* multiband = input.FindController(5, 0, 58);
    ASSERT_NE(multiband, nullptr);
    auto& f = Strip(false, &input);
    EXPECT_EQ(f.OvDynamicsGRMeter->TagController, input.FindController(5, 0, 12));
    multiband->SetFromSurface(false, 1);
    Settle();
    // Setting the same channel again makes the strip choose its reduction source anew, now with
    // the multiband mode on.
    f.SetChannel(&input);
    // Checked first because a null here would equal the controller of an unbound meter, and the
    // comparison below would then pass without proving anything.
    ASSERT_NE(input.FindController(5, 2, 12), nullptr);
    EXPECT_EQ(f.OvDynamicsGRMeter->TagController, input.FindController(5, 2, 12));
}

TEST_F(OverviewStrips, TheGateLampsFollowTheGateMeter) {
    auto& f = Strip(false, &Ch(Input1));
    // In these cases the yellow lamp gains a step each time the distance to 255 halves: 255 - 128
    // = 127 gives 1, 255 - 239 = 16 gives 3, 2 gives 6 and 1 gives 7. Green lights only at 255
    // itself, and yellow then stays at 7.
    const struct {
        int32_t Value, Yellow, Green;
    } cases[] = {{0, 0, 0}, {127, 0, 0}, {128, 1, 0}, {239, 3, 0}, {253, 6, 0}, {254, 7, 0}, {255, 7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        f.OvGateRedInd->SetValue(c.Value);
        // The handler is called directly, so the lamps are worked out from the value just set
        // without waiting for a change to arrive from the console.
        f.OvGateRedIndValueChange(f.OvGateRedInd);
        EXPECT_EQ(f.OvGateYellowInd->Value(), c.Yellow);
        EXPECT_EQ(f.OvGateGreenInd->Value(), c.Green);
    }
}

TEST_F(OverviewStrips, ATouchOnTheDoubleStripsMuteKeyMutesTheChannel) {
    tChannel& input = Ch(Input1);
    auto& f = Strip(true, &input);
    tController* mute = input.FindController(mtFader, 0, 29);
    ASSERT_EQ(f.OvMuteButton->TagController, mute);
    EXPECT_EQ(mute->OutputValue, 0);
    // The touch enters through the form, so this covers the whole round: key to controller, then
    // the controller's new value back to the key.
    paneltest::Tap(f, *f.OvMuteButton);
    Settle();
    EXPECT_EQ(mute->OutputValue, 1);
    EXPECT_EQ(f.OvMuteButton->Value(), 1);
}

TEST_F(OverviewStrips, EachLayoutTakesTheGlyphsOfItsWidth) {
    tChannel& input = Ch(Input1);
    // The names follow from the widths: 5 pixels are 3 bar columns and two borders, 3 pixels are 2
    // columns and one border. For six legs the entries are in leg order, but side by side they
    // form the pairs L and R, C and LFE, SL and SR, each an L glyph followed by an R glyph.
    const struct {
        uint8_t Legs;
        bool Large;
        std::vector<std::string> Meters, Overs;
    } cases[] = {
        {1, false, {"Meter35x3"}, {"SmallOver3"}},
        {2, false, {"Meter35x3", "Meter35x3"}, {"SmallOver3", "SmallOver3"}},
        {3, false, {"Meter35x2", "Meter35x2", "Meter35x2"}, {"SmallOver2", "SmallOver2", "SmallOver2"}},
        // Legs L, R, SL, SR: the pairs L|SL and R|SR share a border.
        {4, false, {"Meter35x2L", "Meter35x2L", "Meter35x2R", "Meter35x2R"},
         {"SmallOver2L", "SmallOver2L", "SmallOver2R", "SmallOver2R"}},
        {6, false, {"Meter35x1L", "Meter35x1L", "Meter35x1R", "Meter35x1L", "Meter35x1R", "Meter35x1R"},
         {"SmallOver1L", "SmallOver1L", "SmallOver1R", "SmallOver1L", "SmallOver1R", "SmallOver1R"}},
        {1, true, {"Meter123x7"}, {"LargeOver9"}},
        {2, true, {"Meter123x7", "Meter123x7"}, {"LargeOver9", "LargeOver9"}},
        {3, true, {"Meter123x5", "Meter123x5", "Meter123x5"}, {"LargeOver7", "LargeOver7", "LargeOver7"}},
        {6, true, std::vector<std::string>(6, "Meter123x2"), std::vector<std::string>(6, "LargeOver2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Legs) << (c.Large ? " double" : " normal"));
        input.DataRec.StereoMode = c.Legs;
        auto& f = Strip(c.Large, &input);
        for (size_t i = 0; i < c.Meters.size(); ++i) {
            ASSERT_NE(f.ChannelMeters[i], nullptr);
            // Compares the shared strips themselves, not their pixels. This works because the
            // store hands out one strip per name.
            EXPECT_EQ(f.ChannelMeters[i]->Glyphs(), BitmapsForm().Glyphs(c.Meters[i])) << i;
            EXPECT_EQ(f.ChannelOvers[i]->Glyphs(), BitmapsForm().Glyphs(c.Overs[i])) << i;
        }
    }
    // The large-meter option on a normal strip takes the 74-pixel glyphs.
    input.DataRec.StereoMode = 2;
    input.Group()->OverviewOptions = 1;
    auto& large = Strip(false, &input);
    EXPECT_EQ(large.ChannelMeters[0]->Glyphs(), BitmapsForm().Glyphs("Meter74x4"));
    EXPECT_EQ(large.ChannelOvers[1]->Glyphs(), BitmapsForm().Glyphs("LargeOver4"));
    input.Group()->OverviewOptions = 0;
}

TEST_F(OverviewStrips, ASurroundGroupOnTheDoubleStripGetsDynamicsMetersPerLeg) {
    tChannel& group = GroupOfWidth(6);
    Set(group.FindController(5, 0, 2), 1);
    auto& f = dynamic_cast<TOverviewX2ChannelForm&>(Strip(true, &group));
    // The loop below indexes six entries in both lists, so a wrong size has to stop the test here.
    ASSERT_EQ(f.DynamicsInMeters.size(), 6u);
    ASSERT_EQ(f.DynamicsGRMeters.size(), 6u);
    // From the left: L, R, C, LFE, SL, SR, as the level meters.
    const int32_t inLefts[] = {2, 5, 4, 7, 8, 6}, widths[] = {2, 1, 1, 1, 2, 1};
    // The eight columns from 2 to 9 form one block. Only the outermost meters, L at 2 and SR at 8,
    // carry a border and are 2 wide; the four between them are a single bar column each.
    const char* inGlyphs[] = {"Meter51x1L", "Meter51x1C", "Meter51x1C", "Meter51x1C", "Meter51x1R", "Meter51x1C"};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        tVMeter32& in = *f.DynamicsInMeters[i];
        tVMeter32& gr = *f.DynamicsGRMeters[i];
        EXPECT_EQ(in.Name(), "OverviewX2DynInMeter_6_" + std::to_string(i));
        EXPECT_EQ(gr.Name(), "OverviewX2DynGRMeter_6_" + std::to_string(i));
        EXPECT_EQ(in.Left(), inLefts[i]);
        // The reduction meters repeat the same block 15 pixels further right.
        EXPECT_EQ(gr.Left(), inLefts[i] + 15);
        EXPECT_EQ(in.Width(), widths[i]);
        EXPECT_EQ(in.Glyphs(), BitmapsForm().Glyphs(inGlyphs[i]));
        EXPECT_TRUE(in.Visible());
        // Leg 0 is the group's own channel, the others its leg channels; the Tamblor view reads
        // the Tamblor compressor of each.
        const auto leg = static_cast<uint32_t>(i == 0 ? group.DataRec.ID : group.DataRec.BussID + i - 1);
        // A header is the channel ID in the upper 16 bits, then the module byte and the parameter
        // byte. 0x0530 is module 5, parameter 48, the same controller looked up below, and 0x050C
        // is parameter 12, the gain reduction.
        EXPECT_EQ(in.MessageHeader, leg << 16 | 0x0530);
        EXPECT_EQ(gr.MessageHeader, leg << 16 | 0x050C);
        const tController* level = Console()->FindChannelID(static_cast<uint16_t>(leg))->FindController(5, 0, 48);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(in.TagController, level);
    }
    // The single meters give way to the ones per leg and are unbound as well, so the group's
    // dynamics are not shown twice.
    EXPECT_FALSE(f.OvDynamicsInMeter->Visible());
    EXPECT_FALSE(f.OvDynamicsGRMeter->Visible());
    EXPECT_EQ(f.OvDynamicsInMeter->TagController, nullptr);
    // Changing the view swaps only the module byte, from 0x05 to 0x1D, and keeps channel and
    // parameter. Leg 3 is BussID + 3 - 1, hence the + 2 below.
    f.SwitchProcessingView(true);
    EXPECT_EQ(f.DynamicsInMeters[3]->MessageHeader, uint32_t(group.DataRec.BussID + 2) << 16 | 0x1D30);
    EXPECT_EQ(f.DynamicsGRMeters[0]->MessageHeader, uint32_t(group.DataRec.ID) << 16 | 0x1D0C);
    // A mono input on the same strip reads its own dynamics again.
    f.SetChannel(&Ch(Input1));
    // The meters per leg are gone as soon as a channel without them is set, so no pointer to one
    // may be kept across SetChannel.
    EXPECT_TRUE(f.DynamicsInMeters.empty());
    f.SwitchProcessingView(false);
    EXPECT_EQ(f.OvDynamicsInMeter->TagController, Ch(Input1).FindController(5, 0, 48));
}

TEST_F(OverviewStrips, TheDoubleStripsThresholdMarkersFollowTheDynamicsModes) {
    tChannel& input = Ch(Input1);
    auto& f = dynamic_cast<TOverviewX2ChannelForm&>(Strip(true, &input));
    // In the fourth and fifth cases only the gate mode differs: mode 1 shows the gate marker,
    // while mode 2 shows the side-chain marker in its place. Compressor mode 2 likewise replaces
    // the compressor marker with the de-esser's, and a gate in mode 0 shows no marker.
    const struct {
        int32_t Standard, Comp, CompMode, Gate, GateMode;
        bool CompOv, Desser, GateOv, CompSC;
    } cases[] = {
        {0, 1, 0, 0, 0, true, false, false, false},
        {1, 1, 1, 0, 0, true, false, false, false},
        {0, 1, 2, 0, 0, false, true, false, false},
        {0, 1, 0, 1, 1, true, false, true, false},
        {0, 1, 0, 1, 2, true, false, false, true},
        {0, 0, 0, 1, 0, false, false, false, false},
        // Scales other than the default and digital ones show none.
        {2, 1, 0, 1, 0, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Standard << " " << c.Comp << c.CompMode << c.Gate << c.GateMode);
        // One strip serves all the cases, so all four controllers are set each time, even to 0;
        // otherwise a mode left by the case before would decide the result.
        Set(input.FindController(5, 0, 2), c.Comp);
        Set(input.FindController(5, 0, 58), c.CompMode);
        Set(input.FindController(5, 3, 2), c.Gate);
        Set(input.FindController(5, 3, 11), c.GateMode);
        f.SetMeterStandard(c.Standard);
        EXPECT_EQ(f.CompOvIndicator->Visible(), c.CompOv);
        EXPECT_EQ(f.DesserOvIndicator->Visible(), c.Desser);
        EXPECT_EQ(f.GateOvIndicator->Visible(), c.GateOv);
        EXPECT_EQ(f.CompSCOvIndicator->Visible(), c.CompSC);
        EXPECT_FALSE(f.CompIndicator->Visible());
        EXPECT_FALSE(f.GateIndicator->Visible());
    }
    // The markers read the threshold of their section.
    EXPECT_EQ(f.CompOvIndicator->TagController, input.FindController(5, 0, 14));
    // The de-esser's threshold is in section 2 of the dynamics module, the compressor's in section
    // 0, so the two markers must not share a controller.
    EXPECT_EQ(f.DesserOvIndicator->TagController, input.FindController(5, 2, 14));
    f.SetMeterStandard(0);
}

TEST_F(OverviewStrips, TheOptionsPanelsOverviewButtonsSwitchTheStripsMeters) {
    tChannel& input = Ch(Input1);
    input.DataRec.StereoMode = 2;
    auto& in = Strip(false, &input);
    // Made before the option changes, as the control: its channel belongs to another group, so its
    // meters must keep their size.
    auto& aux = Strip(false, &Ch(Aux1));
    ASSERT_EQ(in.ChannelMeters[0]->Height(), 37);
    CommandList().Execute(OptionsSection, 0, 0, 1, false);
    TOptionsForm* options = OptionsForm();
    ASSERT_NE(options, nullptr);
    // The overview buttons are on this page, so it has to be active, and the pending messages
    // handled, before a touch can land on them.
    options->PageControl->SetActivePageIndex(7);
    Application().ProcessMessages();
    auto tap = [options](const std::string& Name) {
        tIndicator32* b = options->Control(Name);
        ASSERT_NE(b, nullptr) << Name;
        // The touch is given in the panel's own coordinates. Subtracting the two client origins
        // gives the button's offset however deeply it is nested, and half the size leads to its
        // middle.
        const int32_t x = b->ClientOrigin().X - options->ClientOrigin().X + b->Width() / 2;
        const int32_t y = b->ClientOrigin().Y - options->ClientOrigin().Y + b->Height() / 2;
        SimulateTouch(*options, TTouchAction::Down, x, y);
        SimulateTouch(*options, TTouchAction::Up, x, y);
        Application().ProcessMessages();
    };
    // Inputs large: the input strip's meters grow, the aux strip's stay.
    tap("OverviewButton01");
    EXPECT_EQ(input.Group()->OverviewOptions & 1, 1);
    // The meters are read through the strip again after each tap, because changing the option can
    // replace them and an earlier pointer might no longer be valid.
    ASSERT_NE(in.ChannelMeters[0], nullptr);
    EXPECT_EQ(in.ChannelMeters[0]->Height(), 76);
    EXPECT_EQ(in.ChannelMeters[1]->Glyphs(), BitmapsForm().Glyphs("Meter74x4"));
    EXPECT_FALSE(in.OvDynamicsGRMeter->Visible());
    EXPECT_EQ(aux.ChannelMeters[0]->Height(), 37);
    tap("OverviewButton00");
    EXPECT_EQ(in.ChannelMeters[0]->Height(), 37);
    EXPECT_EQ(in.ChannelMeters[0]->Glyphs(), BitmapsForm().Glyphs("Meter35x3"));
    CommandList().Execute(OptionsSection, 0, 0, 0, false);
}

TEST_F(OverviewStrips, TheStripsMatchTheirPictures) {
    tChannel& input = Ch(Input1);
    input.DataRec.Title = "Kick";
    input.DataRec.StereoMode = 2;
    // Compressor and gate are switched on so that the pictures include the dynamics meters and
    // lamps.
    input.FindController(5, 0, 2)->SetFromSurface(false, 1);
    input.FindController(5, 3, 2)->SetFromSurface(false, 1);
    Settle();
    auto& normal = Strip(false, &input);
    auto& wide = Strip(true, &input);
    tChannel& group = GroupOfWidth(6);
    group.DataRec.Title = "Surr";
    Set(group.FindController(5, 0, 2), 1);
    auto& surround = Strip(false, &group);
    auto& wideSurround = Strip(true, &group);
    const struct {
        TOverviewChannelForm* Strip;
        const char* File;
    } cases[] = {{&normal, "overview_input_stereo.png"},
                 {&wide, "overview_x2_input_stereo.png"},
                 {&surround, "overview_group_51.png"},
                 {&wideSurround, "overview_x2_group_51.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // Marks the strip as needing a redraw, so the snapshot shows its present state and not an
        // earlier drawing.
        c.Strip->Invalidate();
        const TBitmap32 picture = c.Strip->Snapshot();
        // The third argument grows with the picture's area: 14 * 230 / 100 gives 32 for a normal
        // strip and 28 * 480 / 100 gives 134 for a double one.
        testsupport::ExpectMatchesReference(picture, testsupport::OverviewPicturesFolder() + c.File,
                                            picture.Width() * picture.Height() / 100, "ZX_WRITE_OVERVIEW_PICTURES");
    }
}

} // namespace

} // namespace zx::test_OverviewStripsTest
