// The solo up/down-mix form driven by touches: the format shown by its source-type buttons,
// kept for the next opening, and a session's matrix without a format.
#include <gtest/gtest.h>

#include "io/SoloMatrix.h"
#include "io/forms/SoloMatrixForm.h"
#include "tests/ui/TouchTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SoloMatrixFormTest {

namespace {

using namespace zx::testing;

class SoloMatrixForm : public TouchFixture {
protected:
    void TearDown() override {
        if (SoloMatrixFormGlobals().Form) SoloMatrixFormGlobals().Form->Free();
        Flush();
        TouchFixture::TearDown();
    }
    // The captions of the lit source-type buttons.
    static std::string Lit(const TSoloMatrixForm& F) {
        std::string s;
        for (const tPXButton32* b : F.SourceTypeButtons)
            if (b->Value() != 0) s += b->Caption();
        return s;
    }
    static tPXButton32& Button(const TSoloMatrixForm& F, const std::string& Caption) {
        for (tPXButton32* b : F.SourceTypeButtons)
            if (b->Caption() == Caption) return *b;
        ADD_FAILURE() << Caption;
        return *F.SourceTypeButtons[0];
    }
};

TEST_F(SoloMatrixForm, TheSourceTypeButtonsChooseTheFormatAndTheNextOpeningKeepsIt) {
    TSoloMatrixForm* f = OpenSoloMatrixForm(Main);
    EXPECT_EQ(f->TitleLabel1->Caption(), "Solo UpMix/DownMix");
    EXPECT_EQ(f->FeedsLabel->Caption(), "solo feeds");
    const int32_t tags[] = {1, 2, 3, 4, 6};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(f->SourceTypeButtons[i]->Tag, tags[i]);
    // Stereo at first.
    EXPECT_EQ(f->ChannelID, 2818);
    EXPECT_EQ(f->GroupSource(), SoloMixMatrix().GetMatrix(2));
    EXPECT_EQ(Lit(*f), "Stereo");

    TapControl(*f, Button(*f, "5.1"));
    EXPECT_EQ(f->ChannelID, 2822);
    EXPECT_EQ(f->CurrentSourceType(), 6);
    EXPECT_EQ(f->GroupSource(), SoloMixMatrix().GetMatrix(6));
    EXPECT_EQ(Lit(*f), "5.1");
    // Touching the lit button again leaves it lit.
    TapControl(*f, Button(*f, "5.1"));
    EXPECT_EQ(Lit(*f), "5.1");
    EXPECT_EQ(f->CurrentSourceType(), 6);

    f->Close();
    Flush();
    EXPECT_EQ(SoloMatrixFormGlobals().Form, nullptr);
    f = OpenSoloMatrixForm(Main);
    EXPECT_EQ(f->CurrentSourceType(), 6);
    EXPECT_EQ(Lit(*f), "5.1");

    // A session whose matrix has no LCR: nothing to edit, no button lit; a new matrix in
    // place is found again.
    auto m = std::make_unique<tSoloMixMatrix>();
    m->FreeItem(m->GetMatrix(3));
    ReplaceSoloMixMatrix(std::move(m));
    TapControl(*f, Button(*f, "LCR"));
    EXPECT_EQ(f->CurrentSourceType(), 3);
    EXPECT_EQ(f->GroupSource(), nullptr);
    EXPECT_EQ(Lit(*f), "");
    TapControl(*f, Button(*f, "Mono"));
    EXPECT_EQ(f->GroupSource(), SoloMixMatrix().GetMatrix(1));
    EXPECT_EQ(Lit(*f), "Mono");
}

} // namespace

}  // namespace zx::test_SoloMatrixFormTest
