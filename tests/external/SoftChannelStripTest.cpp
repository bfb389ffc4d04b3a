// The soft channel strip as the bank layer makes it on a surface's screen, wired as the program
// is, with the surface emulator: the surface rows on its rotaries and buttons, the row LCD, and
// its picture.
#include <gtest/gtest.h>

#include <string>

#include "channel_forms/forms/StripForms.h"
#include "external/forms/SoftChannel.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "ui/FaderFrame.h"
#include "ui/TouchServices.h"
#include "ui/Sliders32.h"

namespace zx::test_SoftChannelStripTest {

namespace {

using namespace zx::stripformstest;

class SoftChannelStrip : public StripForms {
protected:
    SoftChannelStrip() { SessionRecord.nSoftChannels = 6; }
    // Soft channel 4 on strip 3 of a bank of its own, shown.
    TSoftChannelForm& Shown() {
        tChannel* soft = Console()->FindChannel(ctSoftChannels, 4);
        EXPECT_NE(soft, nullptr);
        const int32_t bank = Place(0, 3, {{3, soft->DataRec.ID}});
        SwitchTo(0, 3);
        Settle();
        Drain();
        auto* strip = dynamic_cast<TSoftChannelForm*>(BankStripForm(bank, 3));
        EXPECT_NE(strip, nullptr);
        return *strip;
    }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
};

// Rows 1 and 2 of the strip drive rotary and button 1 and 2 of the soft channel; the row LCD
// says "SOFT".
TEST_F(SoftChannelStrip, TheSurfaceRowsTakeTheRotariesAndButtons) {
    TSoftChannelForm& s = Shown();
    ASSERT_EQ(s.nStrip, 3);
    EXPECT_EQ(s.SoftChannelFrame->SoftLabel->Caption(), "soft 4");
    const TSoftChannelFrame& f = *s.SoftChannelFrame;
    for (int32_t row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        const auto n = static_cast<size_t>(row - 1);
        EXPECT_EQ(Section().GetChannelRotary(row, 3)->Bound<TControl>(), f.Rotaries[n]);
        EXPECT_EQ(Section().GetChannelSwitch(row, 3)->Indicator(), f.Buttons[n]);
        EXPECT_EQ(TChannelForm::BoundController(f.Rotaries[n])->ID.Parameter, 10 + 2 * row - 2);
    }
    s.DisplayRowLCD(0, 1, 1);
    EXPECT_EQ(Section().GetAuxRowLCD(0)->GetText(7), "SOFT");
}

// The console-wide scale mode 1 labels the fader 0.0 at the bottom and 1.0 at the top, with
// nothing between; otherwise the dB scale stays.
TEST_F(SoftChannelStrip, TheScaleModeLabelsTheFaderFromZeroToOne) {
    ASSERT_EQ(Globals().SoftChannelScaleMode, 0);
    Globals().SoftChannelScaleMode = 1;
    TouchServices().ScreenLayoutFlag = 1;   // the layout with labels along the scale
    TSoftChannelForm& s = Shown();
    Globals().SoftChannelScaleMode = 0;
    TouchServices().ScreenLayoutFlag = 0;
    const TFaderMuteFrame& f = *s.FaderMuteFrame;
    EXPECT_EQ(f.GradLabel->Caption(), "0.0");
    int shown = 0;
    for (size_t i = 1; i < f.GradLabels.size(); ++i)
        if (f.GradLabels[i]) {
            ++shown;
            EXPECT_EQ(f.GradLabels[i]->Caption(), i == 9 ? "1.0" : "") << i;
        }
    EXPECT_GT(shown, 0);
}

// The strip with its three rows, keys and fader frame.
TEST_F(SoftChannelStrip, ThePicture) {
    TSoftChannelForm& s = Shown();
    s.Invalidate();
    const TBitmap32 picture = s.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExternalPicturesFolder() + "SoftChannelStrip.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXTERNAL_PICTURES");
}

}  // namespace

} // namespace zx::test_SoftChannelStripTest
