// The dynamic EQ pop-ups of the expanded EQ on the surface emulator, wired as the program is:
// the pop-ups opened by touches on the EQ's band keys share rows 1 to 3 of the four strips
// beside the EQ, the unit's rotaries and keys then drive their bands' controllers, and a closed
// pop-up gives its row back to the strips there.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "expanded_forms/forms/DynamicEQ.h"
#include "expanded_forms/forms/EQExpanded.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "ui/Sliders32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_DynamicEQRowsTest {

namespace {

using paneltest::Tap;

class DynamicEQRows : public stripformstest::StripForms {
protected:
    void SetUp() override {
        StripForms::SetUp();
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
        EQ = CreateForm<TEQExpandedForm>(Surface.get());
        // The EQ over strip 1 of surface 1: its pop-ups use strips 3 to 6.
        EQ->AssignChannelStrip(1, 1);
        EQ->SetChannel(Console()->FindChannelID(0x0100));
        EQ->Show();
    }
    void TearDown() override {
        if (EQ) EQ->Free();
        StripForms::TearDown();
    }
    std::array<int32_t, 4> Rows() const {
        std::array<int32_t, 4> rows{};
        for (size_t b = 0; b < 4; ++b) rows[b] = EQ->DynamicEQForms[b] ? EQ->DynamicEQForms[b]->AssignedRow : 0;
        return rows;
    }
    // Row Row of strips 3..6 drives the form's controls in their order.
    void ExpectRowHeldBy(int32_t Row, const TDynamicEQForm& F) {
        tChannelSection& c = *S->GetChannelSection(1);
        const std::array<const TControl*, 4> rotaries{F.CompThreshold, F.CompAttack, F.CompRelease, F.CompRatio};
        const std::array<const tIndicator32*, 4> keys{F.OverUnderButton, F.CompOnRoundButton, nullptr, F.BandOnButton};
        for (int32_t k = 0; k < 4; ++k) {
            SCOPED_TRACE("row " + std::to_string(Row) + " strip " + std::to_string(3 + k));
            ASSERT_NE(c.GetChannelRotary(Row, 3 + k), nullptr);
            EXPECT_EQ(c.GetChannelRotary(Row, 3 + k)->Bound<TControl>(), rotaries[static_cast<size_t>(k)]);
            EXPECT_EQ(c.GetChannelSwitch(Row, 3 + k)->Indicator(), keys[static_cast<size_t>(k)]);
        }
    }
    TEQExpandedForm* EQ = nullptr;
};

TEST_F(DynamicEQRows, PopUpsShareTheRowsAndTheUnitDrivesTheirBands) {
    // Each touched band key opens its pop-up, which takes a row; from the third one on, the rows
    // start at the band before the touched one.
    // What the strips put on rows 1 and 2 themselves.
    tChannelSection& c = *S->GetChannelSection(1);
    std::array<std::array<const TControl*, 4>, 2> own{};
    for (int32_t row = 1; row <= 2; ++row)
        for (int32_t strip = 3; strip <= 6; ++strip)
            own[static_cast<size_t>(row - 1)][static_cast<size_t>(strip - 3)] =
                c.GetChannelRotary(row, strip)->Bound<TControl>();
    const struct {
        int32_t Band;
        std::array<int32_t, 4> Rows;
    } steps[] = {{0, {1, 0, 0, 0}}, {1, {1, 2, 0, 0}}, {2, {-1, 1, 2, 0}}, {3, {-1, -1, 1, 2}}};
    for (const auto& s : steps) {
        Tap(*EQ, *EQ->DynamicEQButton[static_cast<size_t>(s.Band)]);
        ASSERT_NE(EQ->DynamicEQForms[static_cast<size_t>(s.Band)], nullptr) << s.Band;
        EXPECT_EQ(Rows(), s.Rows) << "band " << s.Band;
    }
    for (size_t b = 0; b < 4; ++b) {
        const TDynamicEQForm& f = *EQ->DynamicEQForms[b];
        EXPECT_EQ(f.nStrip, 3);
        EXPECT_EQ(f.nWS, 1);
        EXPECT_EQ(f.Band, static_cast<int32_t>(b));
        EXPECT_EQ(f.Left(), EQ->Left() + EQ->Width());
    }
    ExpectRowHeldBy(1, *EQ->DynamicEQForms[2]);
    ExpectRowHeldBy(2, *EQ->DynamicEQForms[3]);

    // The unit turns row 1's rotary of strip 3 (key 13) one step up: band 3's threshold moves.
    tChannel& ch = *Console()->FindChannelID(0x0100);
    tController* thresh = ch.FindController(4, 2, 14);
    ASSERT_EQ(S->GetChannelSection(1)->GetChannelRotary(1, 3)->Key(), 13);
    const float before = thresh->OutputValue;
    const float others = ch.FindController(4, 3, 14)->OutputValue;
    UnitSends("04 37 0d 01 49");
    EXPECT_GT(thresh->OutputValue, before);
    EXPECT_EQ(thresh->OutputValue, EQ->DynamicEQForms[2]->CompThreshold->CurveValue());
    EXPECT_EQ(ch.FindController(4, 3, 14)->OutputValue, others);

    // The unit presses and lets go of row 1's key of strip 4 (key 72): band 3's dynamic switch goes on.
    tController* dynamicOn = ch.FindController(4, 2, 125);
    ASSERT_EQ(dynamicOn->OutputValue, 0);
    ASSERT_EQ(S->GetChannelSection(1)->GetChannelSwitch(1, 4)->Key(), 72);
    UnitSends("04 35 48 01 82");
    UnitSends("04 35 48 00 81");
    EXPECT_EQ(dynamicOn->OutputValue, 1);
    EXPECT_EQ(ch.FindController(4, 3, 125)->OutputValue, 0);

    // Band 3's pop-up closed by its own close key gives row 1 back to the strips.
    TDynamicEQForm* third = EQ->DynamicEQForms[2];
    Tap(*third, *third->CloseButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(EQ->DynamicEQForms[2], nullptr);
    for (int32_t strip = 3; strip <= 6; ++strip)
        EXPECT_EQ(c.GetChannelRotary(1, strip)->Bound<TControl>(), own[0][static_cast<size_t>(strip - 3)]) << strip;
    ExpectRowHeldBy(2, *EQ->DynamicEQForms[3]);

    // A second touch on a band key closes its pop-up; the EQ's close closes the rest.
    Tap(*EQ, *EQ->DynamicEQButton[0]);
    EXPECT_EQ(EQ->DynamicEQForms[0], nullptr);
    EQ->Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(Rows(), (std::array<int32_t, 4>{}));
    EXPECT_FALSE(EQ->Visible());
    for (int32_t strip = 3; strip <= 6; ++strip)
        EXPECT_EQ(c.GetChannelRotary(2, strip)->Bound<TControl>(), own[1][static_cast<size_t>(strip - 3)]) << strip;
}

} // namespace

} // namespace zx::test_DynamicEQRowsTest
