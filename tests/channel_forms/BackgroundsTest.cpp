// The strip backgrounds: the template store's names, sizes and kind keys, the keys and templates
// a request finds, the pictures built for a table of requests against reviewed reference PNGs,
// and the refit a console session's build makes, wired as the program is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "channel_forms/forms/Backgrounds.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "session/ConsoleSession.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_BackgroundsTest {

using namespace zx::mainunittest;

namespace {

// Hands out the address of the bitmap inside the store, not a copy, so a test can compare pointers
// to tell a template returned as it is from a picture built from it. An unknown name gives null.
TBitmap32* Template(const char* Name) {
    tBackgroundImage* t = BackgroundsForm().Template(Name);
    return t ? &t->Bitmap : nullptr;
}

// A background of the name and kind (its final name and decimal kind) is cached at Height.
bool Cached(const std::string& NameAndKind, int32_t Height) {
    // Builds the cache's own key, so the EQ frame of kind 1 at height 60 is looked up as
    // "EQFrame1:60". It only looks: asking through GetFormBackground instead would fill the cache
    // and spoil the check.
    return BackgroundsForm().Cache.count(NameAndKind + ":" + std::to_string(Height)) != 0;
}

// Compares over A's width only, so B must be at least as wide and both rows must exist. Colours
// must match exactly, with no tolerance.
bool SameRow(const TBitmap32& A, int32_t RowA, const TBitmap32& B, int32_t RowB) {
    for (int32_t x = 0; x < A.Width(); ++x)
        if (A.Pixel(x, RowA) != B.Pixel(x, RowB)) return false;
    return true;
}

TEST(Backgrounds, TheStoreHoldsEveryTemplateAtItsSizeWithItsKindKey) {
    struct tCase {
        const char* Name;
        int32_t Width, Height, Kind;
    };
    // Kind is the number expected in the template's HelpContext, 0 for those without one.
    // MatrixInSends13 is expected at 60, the height of one row; a session's build makes it taller,
    // as the last test shows.
    std::vector<tCase> cases = {
        {"BridgeFull", 86, 332, 0},          {"BridgeMaster", 69, 165, 0},       {"BridgeFull_Sv3", 86, 332, 0},
        {"MatrixInput13", 58, 40, 15},       {"MatrixInSends13", 58, 60, 15},     {"SocketInChannel40", 42, 45, 27},
        {"SocketOutChannel80", 42, 45, 77},  {"SocketChannelAssigned", 42, 45, 0}, {"SocketChannelDisabled", 42, 45, 0},
        {"VantleGate", 85, 74, 0},           {"VantleCompressor", 85, 71, 0},    {"VantleEQ", 85, 76, 0},
        {"VantlePreAmp", 85, 27, 0},         {"VantleFilters", 85, 52, 0},
        // The surround joystick's pictures.
        {"PanBackground40", 55, 37, 0},      {"PanBackground50", 55, 37, 0},     {"PanBackground01", 55, 37, 0},
        {"PanBackground51", 55, 37, 0},
    };
    for (const char* flat : {"flat_unassigned", "flat_input", "flat_aux", "flat_group", "flat_matrix", "flat_cg",
                             "flat_assigned", "flat_solo", "flat_multi", "flat_soft", "flat_talkback", "flat_nodal"})
        cases.push_back({flat, 85, 27, 0});
    for (const char* mini : {"InChanMini", "AssignedMini", "BussMini", "AuxMini", "MatrixMini", "CGMini", "TalkbackMini",
                             "BlankMini", "MultiMini", "SoloMini", "SoftMini"})
        cases.push_back({mini, 14, 230, 0});
    // The equal count catches a template added to the store but not listed here; the loop below
    // catches one that is missing or has changed its size or kind.
    EXPECT_EQ(BackgroundsForm().Images.size(), cases.size());
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const tBackgroundImage* t = BackgroundsForm().Template(c.Name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Bitmap.Width(), c.Width);
        EXPECT_EQ(t->Bitmap.Height(), c.Height);
        EXPECT_EQ(t->HelpContext, c.Kind);
    }
}

TEST(Backgrounds, ARequestFindsItsKeyAndTemplate) {
    // The pictures depend on this setting, so it is fixed before the first request.
    Session().VantleProcessing = false;
    struct tCase {
        const char* Name;
        int32_t Kind, Height;
        bool Bright, Assigned;
        const char* Key;
        const char* Shared;   // the template returned as it is, or none
    };
    // The key is the final name followed by the kind. The "_3" of a strip form is dropped, so
    // strips of one kind share a picture. Kind 257 is 256 + 1: the 256 turns into "_bright" and
    // the 1 stays as the kind, though Bright itself is false. A control group frame 200 tall gets
    // the "Mini" prefix.
    const tCase cases[] = {
        {"InputChannelForm_3", 1, 600, false, false, "InputChannelForm1", nullptr},
        {"EQFrame", 257, 120, false, false, "EQFrame_bright1", nullptr},
        {"SocketInChannelForm", 27, 45, false, true, "SocketInChannelForm_assigned27", nullptr},
        {"SocketInChannelForm", 27, 45, true, false, "SocketInChannelForm_bright27", nullptr},
        {"SocketInChannelForm", 27, 45, false, false, "SocketInChannelForm27", nullptr},
        {"ControlGroupFrame", 10, 200, false, false, "MiniControlGroupFrame10", nullptr},
        {"BridgeFullForm_1", 1, 332, false, false, "BridgeFullForm1", "BridgeFull"},
        {"MatrixInputFrame", 15, 40, false, false, "MatrixInputFrame15", "MatrixInput13"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Key);
        TBitmap32* b = GetFormBackground(c.Name, c.Kind, c.Height, c.Bright, c.Assigned);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(Cached(c.Key, c.Height));
        // A shared template comes back as the very same bitmap, yet the request is still entered
        // in the cache under its own key.
        if (c.Shared) EXPECT_EQ(b, Template(c.Shared));
        else EXPECT_EQ(b->Height(), c.Height);
        // The second request is the cached picture.
        EXPECT_EQ(GetFormBackground(c.Name, c.Kind, c.Height, c.Bright, c.Assigned), b);
    }
    // The socket strips' templates: assigned, bright (disabled) and plain.
    const auto first = [](TBitmap32* B) { return B->Pixel(5, 5); };
    // One pixel is enough to tell which template was used, as long as the three socket templates
    // differ at that place.
    EXPECT_EQ(first(GetFormBackground("SocketInChannelForm", 27, 45, false, true)), first(Template("SocketChannelAssigned")));
    EXPECT_EQ(first(GetFormBackground("SocketInChannelForm", 27, 45, true, false)), first(Template("SocketChannelDisabled")));
    EXPECT_EQ(first(GetFormBackground("SocketInChannelForm", 27, 45, false, false)), first(Template("SocketInChannel40")));
    // No template: nothing, and nothing cached.
    EXPECT_EQ(GetFormBackground("InputChannelForm", 7, 100, false, false), nullptr);
    EXPECT_EQ(GetFormBackground("Nothing", 99, 100, false, false), nullptr);
    EXPECT_FALSE(Cached("Nothing99", 100));
    // The mini backgrounds go by kind: -1 stands for the blank one, and a kind without a picture
    // gives null.
    EXPECT_EQ(GetMiniBackground(-1), Template("BlankMini"));
    EXPECT_EQ(GetMiniBackground(7), nullptr);
}

// The height is part of the cache key. The last request shows that making the tall picture neither
// replaced nor moved the low one, whose pointer callers may still hold.
TEST(Backgrounds, OneFrameAtTwoHeightsGetsTwoBackgrounds) {
    TBitmap32* low = GetFormBackground("AuxSendsFrame", 1, 130, false, false);
    TBitmap32* high = GetFormBackground("AuxSendsFrame", 1, 250, false, false);
    ASSERT_TRUE(low && high);
    EXPECT_EQ(low->Height(), 130);
    EXPECT_EQ(high->Height(), 250);
    EXPECT_EQ(GetFormBackground("AuxSendsFrame", 1, 130, false, false), low);
}

TEST(Backgrounds, SectionMarksLieWhereTheFramesNeedThem) {
    Session().VantleProcessing = false;
    // A control group frame 700 tall has a separator at row 645; one 200 tall none.
    TBitmap32& tall = *GetFormBackground("ControlGroupFrame", 10, 700, false, false);
    TBitmap32& mini = *GetFormBackground("ControlGroupFrame", 10, 200, false, false);
    // The bottom row serves as the sample of the separator's look. Row 644 must differ from it, so
    // the mark starts exactly at 645; in the mini frame no row above the last may match.
    EXPECT_TRUE(SameRow(tall, 645, tall, 699));
    EXPECT_FALSE(SameRow(tall, 644, tall, 699));
    for (int32_t y = 0; y < 199; ++y) ASSERT_FALSE(SameRow(mini, y, mini, 199)) << y;
    // The aux output band: dark line at 209, highlight to 261, with the branded processing 42 higher.
    const TColor32 line = Color32(11, 33, 77), band = Color32(144, 166, 212);
    TBitmap32& aux = *GetFormBackground("AuxOutputFrame", 5, 300, false, false);
    EXPECT_EQ(aux.Pixel(10, 209), line);
    EXPECT_EQ(aux.Pixel(10, 230), band);
    EXPECT_EQ(aux.Pixel(10, 261), line);
    Session().VantleProcessing = true;
    // Asked for as kind 6, so its key differs from that of the kind 5 picture cached above at the
    // same height and a new one is built under the changed setting. The lines move from 209 and
    // 261 to 167 and 219, which leaves row 209 inside the band.
    TBitmap32& vantle = *GetFormBackground("AuxOutputFrame", 6, 300, false, false);
    EXPECT_EQ(vantle.Pixel(10, 167), line);
    EXPECT_EQ(vantle.Pixel(10, 219), line);
    EXPECT_NE(vantle.Pixel(10, 209), line);
    // With the branded processing the branded EQ frame takes its template as it is.
    EXPECT_EQ(GetFormBackground("VantleEQFrame", 1, 76, false, false), Template("VantleEQ"));
    // Leaves the setting unset again, so the branded processing doesn't carry over into later
    // tests.
    Session().VantleProcessing.reset();
}

TEST(Backgrounds, PicturesMatchTheReviewedReferences) {
    Session().VantleProcessing = false;
    struct tCase {
        const char* File;
        const char* Name;
        int32_t Kind, Height;
        bool Bright, Assigned;
    };
    const tCase cases[] = {
        {"input_strip", "InputChannelForm", 1, 300, false, false},
        {"input_strip_assigned", "InputChannelForm", 1, 300, false, true},
        {"eq_frame_bright", "EQFrame", 257, 60, false, false},
        {"aux_output", "AuxOutputFrame", 5, 300, false, false},
        {"matrix_output", "MatrixOutputFrame", 16, 300, false, false},
        {"talk_direct", "TalkDirectFrame", 12, 40, false, false},
        {"aux_sends", "AuxSendsFrame", 1, 130, false, false},
        {"control_group", "ControlGroupFrame", 10, 700, false, false},
        {"socket_in", "SocketInChannelForm", 27, 45, false, false},
    };
    // ZX_WRITE_BACKGROUND_PICTURES=1 writes the references that are missing, to be reviewed by eye.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.File);
        const TBitmap32* b = GetFormBackground(c.Name, c.Kind, c.Height, c.Bright, c.Assigned);
        ASSERT_NE(b, nullptr);
        // The third argument grows with the picture, one for every 200 pixels, rounded down: 85 by
        // 300 gives 25500 / 200 = 127.
        testsupport::ExpectMatchesReference(*b, testsupport::BackgroundPicturesFolder() + c.File + ".png",
                                            b->Width() * b->Height() / 200, "ZX_WRITE_BACKGROUND_PICTURES");
    }
}

TEST(Backgrounds, TilingRepeatsTheTemplateAndStretchingKeepsTheBaseLine) {
    const TBitmap32& flat = *Template("flat_input");
    // The template is 27 rows: 26 of body and one base line. At height 100 the 99 rows above the
    // base line take three whole bodies (78 rows) and 21 rows of a fourth.
    const TBitmap32& made = *MakeBackgroundImage(flat, 100, true);
    EXPECT_EQ(made.Width(), flat.Width());
    EXPECT_TRUE(SameRow(made, 0, flat, 0));
    EXPECT_TRUE(SameRow(made, 26, flat, 0));   // the body (26 rows) again
    EXPECT_TRUE(SameRow(made, 99, flat, 26));  // the base line at the bottom
    // 270 is ten times the template's height, so plain scaling would spread the base line over
    // rows 260 to 269. Row 268 must differ from it, which shows that the line stays one row thick.
    const TBitmap32& stretched = *MakeBackgroundImage(flat, 270, false);
    EXPECT_TRUE(SameRow(stretched, 0, flat, 0));
    EXPECT_TRUE(SameRow(stretched, 269, flat, 26));
    EXPECT_FALSE(SameRow(stretched, 268, flat, 26));
}

class BackgroundsWired : public MainFormFixture {};

// The session is loaded twice: first to have a console, then, with the cache filled in between, to
// see what the build throws away.
TEST_F(BackgroundsWired, BuildingASessionRebuildsTheAuxSendsFrameAndTilesTheMatrixInputSends) {
    const std::string file = WriteSession("show.ses", 14);
    MakeForm().LoadSession(file);
    ASSERT_NE(Console(), nullptr);
    // Without this check, entries left from earlier could pass for those the requests below make.
    for (const char* name : {"AuxSendsFrame1", "AuxSendsFrame_assigned18"}) ASSERT_FALSE(Cached(name, 200));
    // The aux sends frame at two heights, of both kinds; another frame.
    GetFormBackground("AuxSendsFrame", 1, 200, false, false);
    GetFormBackground("AuxSendsFrame", 1, 340, false, false);
    GetFormBackground("AuxSendsFrame", 18, 200, false, true);
    GetFormBackground("EQFrame", 1, 60, false, false);
    ASSERT_TRUE(Cached("AuxSendsFrame1", 200) && Cached("AuxSendsFrame1", 340) && Cached("AuxSendsFrame_assigned18", 200));
    // Loading the same file again runs the build once more; 0 means it succeeded. Bitmap pointers
    // to aux sends frames taken before this call must not be used after it.
    ASSERT_EQ(LoadConsoleSession(file), 0);
    // Every height goes, the other frame stays.
    EXPECT_FALSE(Cached("AuxSendsFrame1", 200));
    EXPECT_FALSE(Cached("AuxSendsFrame1", 340));
    EXPECT_FALSE(Cached("AuxSendsFrame_assigned18", 200));
    EXPECT_TRUE(Cached("EQFrame1", 60));
    // Eight matrix outputs at least, 60 pixels each.
    const tGroup* matrix = Console()->FindGroup(ctMatrixOutputs);
    // Without a matrix group, or with fewer than eight outputs, the height is 60 * 8 = 480; twelve
    // outputs would give 720.
    const int32_t m = std::max(8, matrix ? matrix->Count() : 0);
    EXPECT_EQ(Template("MatrixInSends13")->Height(), 60 * m);
}

} // namespace

} // namespace zx::test_BackgroundsTest
