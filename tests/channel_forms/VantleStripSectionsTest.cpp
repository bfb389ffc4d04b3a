// The branded (Tamblor) compressor, gate and filter sections as made: curved tracks on their
// knobs, the compressor's threshold marks with the Tamblor marks' glyphs and without their
// carriers, the limiter output knob's curve, the gate knob's touch area above the insert
// position key.
#include <gtest/gtest.h>

#include <string>

#include "channel_forms/forms/VantleCompressorFram.h"
#include "channel_forms/forms/VantleFiltersFram.h"
#include "channel_forms/forms/VantleGateFram.h"
#include "platform/Bitmap32.h"
#include "platform/Components.h"
#include "ui/MeterScales.h"
#include "ui/Sliders32.h"

namespace zx::test_VantleStripSectionsTest {

TEST(VantleStripSections, TheKnobsHaveCurvedTracks) {
    TOwned<TVantleCompressorFrame> comp = MakeOwned<TVantleCompressorFrame>(nullptr);
    TOwned<TVantleGateFrame> gate = MakeOwned<TVantleGateFrame>(nullptr);
    TOwned<TVantleFiltersFrame> filters = MakeOwned<TVantleFiltersFrame>(nullptr);
    const tRotary32* curved[] = {comp->CompThreshold, comp->LimiterInputGain, comp->CompGain, comp->LimiterOutputGain,
                                 gate->GateThreshold,  filters->HiFilterFreq,  filters->LoFilterFreq};
    for (const tRotary32* r : curved) EXPECT_TRUE(r->CurvedTrack()) << r->Name();
    // The knobs of the other models keep their flat tracks.
    EXPECT_FALSE(comp->PeakReduction->CurvedTrack());
    EXPECT_FALSE(comp->LA2AGain->CurvedTrack());
}

// The threshold marks carry the Tamblor marks (yellow for the compressor, orange for the gate);
// the carriers they came from are gone.
TEST(VantleStripSections, TheThresholdMarksTakeTheTamblorGlyphs) {
    TOwned<TVantleCompressorFrame> f = MakeOwned<TVantleCompressorFrame>(nullptr);
    struct tCase {
        const tVSlider32* Mark;
        TColor Colour;
    } const cases[] = {{f->CompIndicator, 0x00D9D9}, {f->GateIndicator, 0x0F91FF}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Mark->Name());
        ASSERT_NE(c.Mark->Glyphs(), nullptr);
        EXPECT_EQ(c.Mark->Glyphs()->Width(), 3);
        EXPECT_EQ(c.Mark->Glyphs()->Height(), 3);
        EXPECT_EQ(c.Mark->Glyphs()->Pixel(1, 1), Color32(c.Colour));
    }
    EXPECT_EQ(f->FindComponent("VantleCompIndicator"), nullptr);
    EXPECT_EQ(f->FindComponent("VantleGateIndicator"), nullptr);
    ASSERT_NE(f->MeterScale, nullptr);
    EXPECT_EQ(f->MeterScale->Font().Color(), clSilver);
}

// The limiter output knob reads dB over its raw position: -24 at 0, 0 at 145 and 146, +18 at 255.
TEST(VantleStripSections, TheLimiterOutputKnobFollowsItsSeed) {
    TOwned<TVantleCompressorFrame> f = MakeOwned<TVantleCompressorFrame>(nullptr);
    const tResponseLUT& lut = *f->LimiterOutputGain->ResponseLUT();
    const struct {
        size_t Raw;
        float Db;
    } points[] = {{0, -24}, {145, 0}, {146, 0}, {255, 18}};
    for (const auto& p : points) EXPECT_FLOAT_EQ(lut[p.Raw], p.Db) << p.Raw;
}

// The gate knob's touch area ends 2 pixels above the insert position key at the section's foot.
TEST(VantleStripSections, TheGateKnobStopsAboveThePositionKey) {
    TOwned<TVantleGateFrame> f = MakeOwned<TVantleGateFrame>(nullptr);
    EXPECT_EQ(f->Height(), 74);
    EXPECT_EQ(f->VantlePositionButton->Width(), 82);
    EXPECT_EQ(f->VantlePositionButton->Height(), 20);
    EXPECT_EQ(f->VantlePositionButton->Top() + 20, 73);
    EXPECT_EQ(f->GateThreshold->TouchRect.Bottom, f->VantlePositionButton->Top() - 2);
    EXPECT_EQ(f->SCCompThreshold, nullptr);
}

} // namespace zx::test_VantleStripSectionsTest
