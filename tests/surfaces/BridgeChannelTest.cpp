// The meter bridge without its windows: meter positions and the controllers that feed them,
// the strips' number texts, the bridge grid geometry and rows, and the floating meter commands
// with the channel record bytes they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "surfaces/BridgeChannel.h"
#include "surfaces/BridgeUnit.h"
#include "surfaces/FloatingMeter.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"
#include "tests/upward/FloatingMeterCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_BridgeChannelTest {

using namespace zx;

namespace {

// Looks a channel up by group type and zero-based index, so index 11 is input 12. Neither the
// group pointer nor the item is checked, so a test may ask only for channels its fixture creates;
// groups that may be absent are looked up by hand instead.
tChannel& ChannelOf(uint8_t Type, int32_t Index = 0) { return *Console()->FindGroup(Type)->Items(Index); }

struct BridgeModel : ::testing::Test {
    void SetUp() override {
        // 12 mono and 2 stereo inputs, a mono and a stereo aux, a 5.1 group.
        Session().Console = ::testsupport::NewConsole(
            ::testsupport::ConsoleRecOf({.Inputs = {12, 2}, .Auxes = {1, 1}, .Groups = {0, 0, 0, 0, 0, 1}}));
    }
};

// An expected left of 0 means no meter is placed: mode 2 has none in slot 3, and slot 0, mode 12
// and class 3 give 0 too. The surround rows follow from the plain ones: in class 1, mode 6, slot 3
// takes slot 5's 39, while slot 5 takes slot 3's 29 less one pixel, 28.
TEST(BridgeMeterPositions, TheTableGivesEachSlotItsLeft) {
    struct Case {
        int32_t Class, Mode, Slot;
        bool Surround;
        int32_t Left;
    } cases[] = {
        {1, 1, 1, false, 40},  {1, 2, 1, false, 34},  {1, 2, 5, false, 46},  {1, 2, 3, false, 0},
        {1, 6, 1, false, 19},  {1, 6, 3, false, 29},  {1, 6, 5, false, 39},  {1, 6, 6, false, 49},
        {1, 6, 7, false, 59},  {1, 6, 8, false, 69},  {1, 6, 2, false, 0},   {0, 11, 11, false, 110},
        {2, 10, 10, false, 59}, {0, 3, 3, false, 94}, {2, 9, 1, false, 8},   {1, 12, 1, false, 0},
        {1, 1, 0, false, 0},   {3, 1, 1, false, 0},
        // Surround order: mode 6 takes 3<->5, 6->7, 7->8, 8->6, and remapped 3, 6, 8 one pixel left.
        {1, 6, 1, true, 19},   {1, 6, 3, true, 39},   {1, 6, 5, true, 28},   {1, 6, 6, true, 59},
        {1, 6, 7, true, 68},   {1, 6, 8, true, 48},
        // Mode 4 exchanges 3 and 5: remapped 3 one pixel left, remapped 5 one right.
        {2, 4, 1, true, 22},   {2, 4, 3, true, 43},   {2, 4, 5, true, 31},   {2, 4, 6, true, 52},
        // Other modes are not reordered.
        {1, 2, 5, true, 46},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeterSlotLeft(c.Class, c.Mode, c.Slot, c.Surround), c.Left)
            << "class " << c.Class << " mode " << c.Mode << " slot " << c.Slot << " surround " << c.Surround;
}

TEST(BridgeMeterPositions, HeightClassesMembersAndRescaling) {
    // The class numbers do not rise with the height: below 53 is class 0, 53 to 199 is class 2,
    // and 200 and up is class 1. Both sides of each limit are tried.
    EXPECT_EQ(BridgeHeightClass(52), 0);
    EXPECT_EQ(BridgeHeightClass(53), 2);
    EXPECT_EQ(BridgeHeightClass(199), 2);
    EXPECT_EQ(BridgeHeightClass(200), 1);
    struct Member {
        int32_t Mode, Slot, Member;
    } members[] = {{1, 1, 1}, {2, 5, 2}, {2, 3, 0}, {3, 3, 2}, {6, 8, 6}, {6, 2, 0}, {9, 9, 9}, {9, 10, 0}, {11, 11, 11}};
    // A slot's member is its place among the slots its mode uses, counted from 1, and 0 for an
    // unused slot. Mode 6 uses slots 1, 3, 5, 6, 7 and 8, so slot 8 is member 6.
    for (const Member& m : members) EXPECT_EQ(MeterSlotMember(m.Mode, m.Slot), m.Member) << m.Mode << "/" << m.Slot;
    // Scale 1 must return the left unchanged. At other scales the middle moves but the half taken
    // off again is unscaled: 40 + 2.5 = 42.5 becomes 63.75 at 1.5, less 2.5 is 61.25, rounded up
    // to 62.
    EXPECT_EQ(RescaledMeterLeft(1.0f, 40, 5), 40);
    // ceil(1.5 * 5 / 2 + 1.5 * 40 - 5 / 2) = ceil(61.25)
    EXPECT_EQ(RescaledMeterLeft(1.5f, 40, 5), 62);
}

TEST_F(BridgeModel, DisplayModesFollowTheChannelKind) {
    bool surround = false;
    // A null channel is allowed and gives mode 0. The surround result is optional, as the next
    // call leaves it out.
    EXPECT_EQ(BridgeDisplayMode(nullptr, false, &surround), 0);
    EXPECT_EQ(BridgeDisplayMode(&ChannelOf(ctInputs), false), 1);
    EXPECT_EQ(BridgeDisplayMode(&ChannelOf(ctInputs, 12), false, &surround), 2);
    EXPECT_FALSE(surround);
    EXPECT_EQ(BridgeDisplayMode(&ChannelOf(ctGroupOutputs), false, &surround), 6);
    EXPECT_TRUE(surround);
    // An unfolded member of a bus shows one meter.
    EXPECT_EQ(BridgeDisplayMode(&ChannelOf(ctAuxOutputs, 1), true), 1);
    // The same flag that reduces a stereo aux to one meter leaves a stereo input at two.
    EXPECT_EQ(BridgeDisplayMode(&ChannelOf(ctInputs, 12), true), 2);
}

TEST_F(BridgeModel, MeterHeadersNameTheControllersThatFeedEachSlot) {
    tChannel& mono = ChannelOf(ctInputs);
    tChannel& stereoAux = ChannelOf(ctAuxOutputs, 1);
    // Asserted first because the next expectation is the literal 304; with another id it would
    // fail for a reason unrelated to the header.
    ASSERT_EQ(mono.DataRec.BridgeMeterID, 304);
    EXPECT_EQ(BridgeMeterHeader(mono, 1, 1, 0), 304u);
    EXPECT_EQ(BridgeMeterHeader(ChannelOf(ctInputs, 12), 2, 5, 0), 308u);
    EXPECT_EQ(BridgeMeterHeader(mono, 2, 3, 0), 0u);   // no meter in that slot
    // A bus meters its first leg itself, the others through its buss channels.
    const uint32_t meter = stereoAux.DataRec.BridgeMeterID;
    EXPECT_EQ(BridgeMeterHeader(stereoAux, 2, 1, 0), meter);
    // The buss id goes in the high 16 bits and the meter id in the low ones. The cast comes before
    // the shift, so a large id cannot overflow a signed int.
    EXPECT_EQ(BridgeMeterHeader(stereoAux, 2, 5, 0), uint32_t(stereoAux.DataRec.BussID) << 16 | meter);
    // This block runs only if the console has a solo channel. The last argument decides the
    // result: 5 gives 5 + 5935 = 5940, while 13 gives the channel's own meter id plus 4.
    if (tGroup* solo = Console()->FindGroup(ctSolo); solo && solo->Count()) {
        tChannel& s = *solo->Items(0);
        EXPECT_EQ(BridgeMeterHeader(s, 2, 5, 5), 5u + 5935u);
        EXPECT_EQ(BridgeMeterHeader(s, 2, 5, 13), s.DataRec.BridgeMeterID + 4u);
    }
    if (tGroup* monitors = Console()->FindGroup(ctMonitoring); monitors && monitors->Count()) {
        EXPECT_EQ(BridgeMeterHeader(*monitors->Items(0), 2, 1, 0), 6256u);
    }
}

TEST_F(BridgeModel, NumberTextsAreVerticalCodesOrLowerCaseNames) {
    EXPECT_EQ(BridgeChannelNumberText(ChannelOf(ctInputs, 11), true), "IN_12");
    EXPECT_EQ(BridgeChannelNumberText(ChannelOf(ctInputs, 11), false), "input 12");
    EXPECT_EQ(BridgeChannelNumberText(ChannelOf(ctAuxOutputs), true), "A_1");
    EXPECT_EQ(BridgeChannelNumberText(ChannelOf(ctAuxOutputs), false), "aux 1");
    // The first number is zero-based and printed one higher, the second is printed as it is: 0 and
    // 3 give "L 1 B 3".
    EXPECT_EQ(BridgeOverLabelText(0, 3), "OVER L 1 B 3");
}

TEST_F(BridgeModel, FormKindsByMeterCount) {
    EXPECT_EQ(BridgeFullFormKind(nullptr, false), tBridgeFormKind::Blank);
    EXPECT_EQ(BridgeFullFormKind(&ChannelOf(ctInputs), false), tBridgeFormKind::FullDyn);
    // Mono and stereo inputs share one full form; the 5.1 group needs the five-meter form in both
    // sizes.
    EXPECT_EQ(BridgeFullFormKind(&ChannelOf(ctInputs, 12), false), tBridgeFormKind::FullDyn);
    EXPECT_EQ(BridgeFullFormKind(&ChannelOf(ctGroupOutputs), false), tBridgeFormKind::Full5);
    EXPECT_EQ(BridgeSmallFormKind(ChannelOf(ctGroupOutputs)), tBridgeFormKind::Small5);
    EXPECT_EQ(BridgeSmallFormKind(ChannelOf(ctInputs)), tBridgeFormKind::Small);
}

TEST(BridgeGeometry, StripsSitEightyFivePixelsApartWithAGapAfterEveryFourth) {
    struct Case {
        int32_t Strip, FullLeft, SmallLeft;
    } cases[] = {{1, 0, 1}, {2, 86, 87}, {4, 256, 257}, {5, 342, 343}, {9, 683, 684}, {12, 938, 939}};
    // Strip n starts at 85 × (n − 1), plus one pixel for each complete four before it, plus one
    // more, except that strip 1 starts at 0. Strip 9 is 680 + 2 + 1 = 683. The small form sits one
    // pixel further right.
    for (const Case& c : cases) {
        EXPECT_EQ(BridgeFullFormLeft(c.Strip, 1.0f), c.FullLeft) << c.Strip;
        EXPECT_EQ(BridgeSmallFormLeft(c.Strip, 1.0f), c.SmallLeft) << c.Strip;
    }
    // The scale applies before the last pixel is added: 341 × 1.25 = 426.25 rounds to 426, then
    // 427.
    EXPECT_EQ(BridgeFullFormLeft(5, 1.25f), 427);   // round(341 × 1.25) + 1
    // The width is one pixel more than the 85-pixel step. At 1.25 it is 107.5, rounded up to 108.
    EXPECT_EQ(BridgeFormWidth(1.0f), 86);
    EXPECT_EQ(BridgeFormWidth(1.25f), 108);
    // Gap (768 − 57 − 6 × 42) div 6 = 76: bank b at 118 × (b − 1) + 58.
    EXPECT_EQ(BridgeSmallFormTop(1, 42, 768), 58);
    // The step of 118 is the form height 42 plus the gap 76; the whole-number division drops half
    // a pixel from 459 / 6.
    EXPECT_EQ(BridgeSmallFormTop(3, 42, 768), 294);
    // In layer 0 the bank picks the row: bank 4 is in the upper one at 57, bank 5 in the lower at
    // 224. Layer 2 is low even for bank 1, and layer 1 is high even for bank 8.
    EXPECT_EQ(MasterBridgeFormTop(0, 4), 57);
    EXPECT_EQ(MasterBridgeFormTop(0, 5), 224);
    EXPECT_EQ(MasterBridgeFormTop(2, 1), 224);
    EXPECT_EQ(MasterBridgeFormTop(1, 8), 57);
}

TEST(BridgeGeometry, UnfoldedMultiChannelsAreCentredByLeadingBlanks) {
    struct Case {
        int32_t Members, Blanks;
    } cases[] = {{0, 0}, {1, 0}, {2, 5}, {3, 5}, {4, 4}, {8, 4}, {9, 1}, {11, 1}};
    // The blanks go in steps rather than by halving the space left over: 4 and 8 members both get
    // 4 blanks, so 8 members end at strip 12. A single member gets none.
    for (const Case& c : cases) EXPECT_EQ(UnfoldLeadingBlanks(c.Members), c.Blanks) << c.Members;
}

TEST(BridgeRows, TheCurrentBankOfTheCurrentLayerIsShown) {
    tConsoleLayoutRec& rec = Session().ConsoleLayout;
    rec.Layout(1).CurrentLayer = 2;
    rec.Layout(1).CurrentBank[2] = 3;
    EXPECT_TRUE(IsBridgeRowShown(1, 2, 3));
    EXPECT_FALSE(IsBridgeRowShown(1, 2, 4));
    EXPECT_FALSE(IsBridgeRowShown(1, 1, 3));
    // Bank −1 is shown even though layer 1 is not the current layer.
    EXPECT_TRUE(IsBridgeRowShown(1, 1, -1));

    // The master screen: banks 1..4 follow side 0, banks 5..8 the master faders (side −1).
    rec.Layout(0).CurrentLayer = 0;
    rec.Layout(0).CurrentBank[0] = 2;
    rec.Layout(-1).CurrentLayer = 0;
    rec.Layout(-1).CurrentBank[0] = 1;
    // Zero means no lock, so both sides follow their own current bank in the checks below.
    rec.LockedMasterBridgeRow = 0;
    EXPECT_TRUE(IsBridgeRowShown(0, 0, 2));
    EXPECT_FALSE(IsBridgeRowShown(0, 0, 1));
    // Row 5 stands for bank 1 of side −1 (5 − 4), which is current. Row 7 stands for bank 3, which
    // is not.
    EXPECT_TRUE(IsBridgeRowShown(0, 0, 5));
    EXPECT_FALSE(IsBridgeRowShown(0, 0, 7));
    // A locked row on side −1 (low byte) is shown whatever that side's current bank is.
    rec.LockedMasterBridgeRow = 0x0003;
    // The locked 3 matches row 7 (7 − 4) and displaces row 5, although side −1's current bank is
    // still 1. The high byte is 0, so side 0 keeps following its bank 2.
    EXPECT_TRUE(IsBridgeRowShown(0, 0, 7));
    EXPECT_FALSE(IsBridgeRowShown(0, 0, 5));
    EXPECT_TRUE(IsBridgeRowShown(0, 0, 2));
}

// ---- Floating meter commands ----

struct FloatingMeterCommands : BridgeModel {
    void SetUp() override {
        BridgeModel::SetUp();
        RegisterFloatingMeterCommands();
        // Each mirrored command is kept as "section/sub-id index value"; the flag is left out of
        // the text.
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t s, uint16_t id, int32_t i, bool, int32_t v) {
            Mirrored.push_back(std::to_string(s) + "/" + std::to_string(id) + " " + std::to_string(i) + " " +
                               std::to_string(v));
        };
    }
    // Addresses the channel by its record id, not by its index. Nothing is mirrored unless a test
    // passes true for ToNetwork.
    static void Run(uint16_t SubID, const tChannel& C, int32_t Value, bool ToNetwork = false) {
        CommandList().Execute(FloatingMeterCommandSection, SubID, C.DataRec.ID, Value, ToNetwork);
    }
    static std::string Id(const tChannel& C) { return std::to_string(C.DataRec.ID); }
    // Bytes 53..57 of the stored channel record: the view, then x and y.
    static std::string MeterBytes(const tChannel& C) {
        // The end of the range is exclusive, so this takes five bytes: one for the view and two
        // each for x and y, low byte first.
        const auto b = C.DataRec.ToBytes({});
        return ToHex(std::vector<uint8_t>(b.begin() + 53, b.begin() + 58));
    }

    // The doubles are fixture members, and each test gets a new fixture, so the recorded calls
    // start empty every time.
    testsupport::tFloatingMeterCallsDouble Windows;
    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Mirrored;
};

TEST_F(FloatingMeterCommands, ANewMeterTakesTheLastViewAndResizingChangesIt) {
    tChannel& a = ChannelOf(ctInputs, 0);
    tChannel& b = ChannelOf(ctInputs, 1);
    a.DataRec.FloatingMeterPosition = {20, 30};
    Run(fmAddMeter, a, 0);
    EXPECT_EQ(a.DataRec.FloatingMeterView, fmvMasterScreen);
    EXPECT_EQ(a.DataRec.FloatingMeterPosition, (tMeterPosition{20, 0}));   // not placed yet
    // Value 2 is full size, 0 small, 1 master size.
    Run(fmResizeMeter, a, 2);
    EXPECT_EQ(a.DataRec.FloatingMeterView, fmvMasterScreen | fmvFull);
    Run(fmAddMeter, b, 0);
    // The second meter has never been resized; it gets the full size from the last view, which
    // resizing the first one changed.
    EXPECT_EQ(b.DataRec.FloatingMeterView, fmvMasterScreen | fmvFull);
    Run(fmResizeMeter, b, 0);
    EXPECT_EQ(b.DataRec.FloatingMeterView, fmvMasterScreen | fmvSmall);
    Run(fmResizeMeter, b, 1);
    // Master size has no bit of its own: the view holds just the screen bit, with neither small
    // nor full set.
    EXPECT_EQ(b.DataRec.FloatingMeterView, fmvMasterScreen);
    Run(fmResizeMeter, b, 3);   // out of range: nothing
    EXPECT_EQ(b.DataRec.FloatingMeterView, fmvMasterScreen);
    // Each valid resize closes the window and opens it again. The value 3 leaves no entry, so the
    // list ends with the pair from the last valid resize.
    EXPECT_EQ(Windows.Calls, (std::vector<std::string>{"Open(" + Id(a) + ")", "Close(" + Id(a) + ")",
                                                       "Open(" + Id(a) + ")", "Open(" + Id(b) + ")",
                                                       "Close(" + Id(b) + ")", "Open(" + Id(b) + ")",
                                                       "Close(" + Id(b) + ")", "Open(" + Id(b) + ")"}));
}

TEST_F(FloatingMeterCommands, AMoveStoresXInTheLowHalfAndYInTheHighHalf) {
    tChannel& a = ChannelOf(ctInputs, 2);
    Run(fmAddMeter, a, 0);
    Run(fmResizeMeter, a, 2);
    // The low half 0x0064 is x = 100 and the high half 0x00C8 is y = 200. This is the one move
    // sent to the network, so the mirror list at the end holds a single entry.
    Run(fmMoveMeter, a, 0x00C80064, true);
    EXPECT_EQ(a.DataRec.FloatingMeterPosition, (tMeterPosition{100, 200}));
    EXPECT_EQ(MeterBytes(a), "42 64 00 c8 00");
    // Negative halves stay signed.
    Run(fmMoveMeter, a, static_cast<int32_t>(0xFFF6FFFEu));
    // 0xFFFE is −2 and 0xFFF6 is −10 as signed 16-bit values. Were the halves not sign-extended, x
    // would read back as 65534.
    EXPECT_EQ(MeterBytes(a), "42 fe ff f6 ff");
    EXPECT_EQ(a.DataRec.FloatingMeterPosition, (tMeterPosition{-2, -10}));
    EXPECT_EQ(Windows.Calls.back(), "Move(" + Id(a) + ",-2,-10)");
    // The mirrored consoles get the same 32-bit value.
    EXPECT_EQ(Mirrored, (std::vector<std::string>{"146/3 " + Id(a) + " " + std::to_string(0x00C80064)}));
}

TEST_F(FloatingMeterCommands, ScreenAndDeleteKeepTheSizeBits) {
    tChannel& a = ChannelOf(ctInputs, 3);
    Run(fmAddMeter, a, 0);
    Run(fmResizeMeter, a, 0);
    Run(fmMoveMeter, a, 0x00500010);
    Run(fmMeterScreen, a, 1);
    EXPECT_EQ(a.DataRec.FloatingMeterView, fmvOverviewScreen | fmvSmall);
    // Changing the screen resets y to 0, the mark of a meter not placed yet, but keeps x.
    EXPECT_EQ(a.DataRec.FloatingMeterPosition.y, 0);
    EXPECT_EQ(FloatingMeterGlobals().LastView, fmvMasterScreen | fmvSmall);
    Run(fmMeterScreen, a, 2);   // out of range: nothing
    EXPECT_EQ(a.DataRec.FloatingMeterView, fmvOverviewScreen | fmvSmall);
    Run(fmDeleteMeter, a, 0);
    EXPECT_EQ(a.DataRec.FloatingMeterView, fmvSmall);
    // Deleting clears the screen bits and leaves the size, hence 01. x is still the 0x10 of the
    // move, and y is the 0 left by the screen change.
    EXPECT_EQ(MeterBytes(a), "01 10 00 00 00");
    EXPECT_EQ(Windows.Calls.back(), "Close(" + Id(a) + ")");
    // Re-adding takes the last view, not the old one.
    FloatingMeterGlobals().LastView = fmvMasterScreen | fmvFull;
    // The channel itself still holds the small bit, so getting full here shows that the view comes
    // from the globals.
    Run(fmAddMeter, a, 0);
    EXPECT_EQ(a.DataRec.FloatingMeterView, fmvMasterScreen | fmvFull);
    // A channel the console does not have changes nothing.
    const size_t calls = Windows.Calls.size();
    CommandList().Execute(FloatingMeterCommandSection, fmAddMeter, 0x0177, 0, false);
    EXPECT_EQ(Windows.Calls.size(), calls);
}

TEST(FloatingMeterPlaces, TheFirstFreeCellOrTheMiddle) {
    const TRect area = Rect(0, 0, 300, 400);
    // 73 × 164 meters on 85-pixel cells: narrow meters sit one pixel in.
    EXPECT_EQ(AutoPositionFloatingMeter(area, 73, 164, {}, {}), (TPoint{1, 1}));
    // The point 40, 80 lies inside the first cell and so occupies it; the next cell starts at 1 +
    // 85 = 86.
    EXPECT_EQ(AutoPositionFloatingMeter(area, 73, 164, {{40, 80}}, {}), (TPoint{86, 1}));
    // The rectangle reaches x = 200 and so touches all three columns, at 1, 86 and 171. The search
    // goes on in the second row, at 1 + 164 = 165.
    EXPECT_EQ(AutoPositionFloatingMeter(area, 73, 164, {}, {Rect(0, 0, 200, 10)}), (TPoint{1, 165}));
    std::vector<TPoint> all;
    // Puts one point in each of the six cells that fit. A fourth column would end at 256 + 73 =
    // 329, beyond 300, and a third row at 329 + 164 = 493, beyond 400.
    for (int32_t y : {80, 244})
        for (int32_t x : {40, 125, 210}) all.push_back({x, y});
    // With no cell free the meter is centred, even over others: (300 − 73) / 2 gives 113 and (400
    // − 164) / 2 gives 118.
    EXPECT_EQ(AutoPositionFloatingMeter(area, 73, 164, all, {}), (TPoint{113, 118}));
    // Snapping rounds to the nearest cell and keeps the meter inside.
    EXPECT_EQ(SnapFloatingMeterToGrid(area, 90, 170, 73, 164), (TPoint{86, 165}));
    EXPECT_EQ(SnapFloatingMeterToGrid(area, 40, 90, 73, 164), (TPoint{1, 165}));
    // The area's edge wins over the grid: the furthest left is 300 − 73 = 227 and the furthest top
    // 400 − 164 = 236, neither of them on a cell.
    EXPECT_EQ(SnapFloatingMeterToGrid(area, 290, 390, 73, 164), (TPoint{227, 236}));
}

} // namespace

} // namespace zx::test_BridgeChannelTest
