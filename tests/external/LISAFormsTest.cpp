// The L-ISA group windows as the program is wired: the groups list follows the group store
// (presence, names, the processor's selection) and a finger on its buttons chooses a group; the
// group's expanded view shows the ranges the processor sends; their pictures.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/LISAGroups.h"
#include "external/forms/ExternalObjectControls.h"
#include "external/forms/LISAGroupExpanded.h"
#include "external/forms/LISAGroupsForm.h"
#include "foundation/CommandManager.h"
#include "platform/widgets/Input.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/ui/TouchTestSupport.h"

namespace zx::test_LISAFormsTest {

namespace {

using namespace zx::testing;

class LISAForms : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
    }
    // A command as the bridge runs one from the processor.
    static void FromProcessor(uint16_t Sub, int32_t Index, int32_t Value) {
        CommandList().Execute(LISASection, Sub, Index, Value, true);
    }
    static void FromProcessor(uint16_t Sub, int32_t Index, float Value) {
        CommandList().Execute(LISASection, Sub, Index, std::bit_cast<int32_t>(Value), true);
    }
    static void Name(int32_t Index, const std::string& Text) {
        CommandList().ExecuteText(LISASection, lisaGroupName, Index, Text, true);
    }
};

TEST_F(LISAForms, TheGroupsListFollowsTheStoreAndAFingerChoosesAGroup) {
    auto* f = CreateForm<TLISAGroupsForm>(Main);
    f->Show();
    std::vector<int32_t> chosen;
    f->OnGroupSelected = [&](int32_t G) { chosen.push_back(G); };
    EXPECT_EQ(f->TitleLabel1->Caption(), "L-ISA Groups");
    // Two columns of 16 rows, the second mirrored to the right.
    const tPXButton32& b0 = *f->GroupButtons[0];
    const tPXButton32& b17 = *f->GroupButtons[17];
    EXPECT_EQ(f->GroupButtons[15]->Top(), b0.Top() + 15 * (b0.Height() + 6));
    EXPECT_EQ(b17.Top(), b0.Top() + b0.Height() + 6);
    EXPECT_GT(b17.Left(), b0.Left() + b0.Width());
    EXPECT_EQ(b17.MessageHeader, 17u);
    for (const tPXButton32* b : f->GroupButtons) EXPECT_FALSE(b->Enabled());

    FromProcessor(lisaGroupFlag, 1, 1);
    FromProcessor(lisaGroupFlag, 5, 1);
    FromProcessor(lisaGroupFlag, 18, 1);
    Name(5, "Choir");
    Name(18, "Band");
    EXPECT_TRUE(f->GroupButtons[4]->Enabled());
    EXPECT_EQ(f->GroupButtons[4]->Caption(), "Choir");
    EXPECT_EQ(f->GroupButtons[17]->Caption(), "Band");
    EXPECT_FALSE(f->GroupButtons[3]->Enabled());

    // A finger on group 5, then on it again: chosen, then none.
    TapControl(*f, *f->GroupButtons[4]);
    EXPECT_EQ(f->GroupIndex, 4);
    EXPECT_EQ(f->GroupButtons[4]->Value(), 1);
    TapControl(*f, *f->GroupButtons[4]);
    EXPECT_EQ(f->GroupIndex, -1);
    // A disabled button takes no finger.
    TapControl(*f, *f->GroupButtons[3]);
    EXPECT_EQ(f->GroupIndex, -1);
    EXPECT_EQ(chosen, (std::vector<int32_t>{4, -1}));

    // The processor selects group 18: the list presses it; a source selection clears it.
    FromProcessor(lisaGroupSelected, 18, 0);
    EXPECT_EQ(f->GroupIndex, 17);
    EXPECT_EQ(f->GroupButtons[17]->Value(), 1);
    FromProcessor(lisaSelectNone, 0, 0);
    EXPECT_EQ(f->GroupIndex, -1);
    EXPECT_EQ(f->GroupButtons[17]->Value(), 0);
    // The selected group disappears: the selection goes with it.
    TapControl(*f, *f->GroupButtons[0]);
    ASSERT_EQ(f->GroupIndex, 0);
    FromProcessor(lisaGroupFlag, 1, 0);
    EXPECT_EQ(f->GroupIndex, -1);
    EXPECT_FALSE(f->GroupButtons[0]->Enabled());
    EXPECT_EQ(f->GroupButtons[0]->Caption(), "");

    TapControl(*f, *f->GroupButtons[17]);
    f->Invalidate();
    const TBitmap32 picture = f->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExternalPicturesFolder() + "LISAGroupsForm.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXTERNAL_PICTURES");
    f->Free();
}

TEST_F(LISAForms, TheGroupViewShowsTheRangesTheProcessorSends) {
    auto* f = CreateForm<TLISAGroupExpandedForm>(Main);
    f->Show();
    tLISAGroupJoystick& j = *f->LISAGroupJoystick;
    EXPECT_EQ(j.Name(), "LISAGroupExpandedJoystick");
    EXPECT_FALSE(j.Enabled());
    EXPECT_EQ(f->MaxWidthSlider->Top(), f->MinWidthSlider->Top() + 12);
    EXPECT_EQ(f->MinWidthSlider->Caption(), "min");
    // What the store held before the view opened: a pan range, and an empty sub-level range.
    FromProcessor(lisaPanRange, 0, 0.25f);
    FromProcessor(lisaPanRange, 1, 0.75f);
    FromProcessor(lisaSubLevelRange, 0, 1.0f);
    FromProcessor(lisaSubLevelRange, 1, 0.0f);
    f->SetLISAGroup(3);
    EXPECT_EQ(f->GroupIndex, 3);
    EXPECT_EQ(j.PanLimit(0), j.GetCurveValueIndex(0.25f));
    EXPECT_EQ(j.PanLimit(1), j.GetCurveValueIndex(0.75f));
    EXPECT_EQ(j.SubLevelLimit(0), 255);
    EXPECT_EQ(j.SubLevelLimit(1), 0);
    EXPECT_FALSE(j.GroupHasMembers());
    // Then as the ranges arrive; the distance axis is turned over.
    FromProcessor(lisaDistanceRange, 0, 0.4f);
    FromProcessor(lisaDistanceRange, 1, 1.0f);
    EXPECT_EQ(j.DistanceLimit(1), 255 - j.GetCurveValueIndex(0.4f));
    EXPECT_EQ(j.DistanceLimit(0), 0);
    FromProcessor(lisaSubLevelRange, 0, 0.3f);
    FromProcessor(lisaSubLevelRange, 1, 0.9f);
    EXPECT_TRUE(j.GroupHasMembers());
    FromProcessor(lisaWidthRange, 0, 0.25f);
    FromProcessor(lisaWidthRange, 1, 0.75f);
    EXPECT_NEAR(f->MinWidthSlider->CurveValue(), 0.25f, 0.01f);
    EXPECT_NEAR(f->MaxWidthSlider->CurveValue(), 0.75f, 0.01f);
    FromProcessor(lisaElevationRange, 0, 0.2f);
    FromProcessor(lisaElevationRange, 1, 0.6f);
    EXPECT_NEAR(f->MinElevationSlider->CurveValue(), 0.2f, 0.01f);
    EXPECT_NEAR(f->MaxElevationSlider->CurveValue(), 0.6f, 0.01f);
    f->Invalidate();
    const TBitmap32 picture = f->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExternalPicturesFolder() + "LISAGroupExpandedForm.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXTERNAL_PICTURES");
    // An empty width range (1/0) puts both bars at nothing.
    FromProcessor(lisaWidthRange, 0, 1.0f);
    FromProcessor(lisaWidthRange, 1, 0.0f);
    EXPECT_EQ(f->MinWidthSlider->Value(), 0);
    EXPECT_EQ(f->MaxWidthSlider->Value(), 0);
    f->Free();
}

}  // namespace

} // namespace zx::test_LISAFormsTest
