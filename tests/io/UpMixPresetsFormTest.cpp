// The up-mix presets form driven by touches and keys: recall refused across stereo modes, a
// new preset named in place, an update after its question, and deleting a selection.
#include <gtest/gtest.h>

#include "foundation/MonitorSources.h"
#include "io/UpMixPresets.h"
#include "io/forms/UpMixPresetsForm.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_UpMixPresetsFormTest {

namespace {

using namespace zx::testing;
using Msgs = std::vector<std::string>;

class UpMixPresetsForm : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        Links.RecordPassedOn(Passed);
    }
    void TearDown() override {
        if (zx::UpMixPresetsForm()) zx::UpMixPresetsForm()->Free();
        Flush();
        TouchFixture::TearDown();
    }
    static tAudioSource& Add(tPXList<tAudioSource>& To, uint8_t Mode, const std::string& Name, float Gain) {
        auto s = std::make_unique<tAudioSource>(Mode);
        s->Name = Name;
        for (tFeedMatrix* f : *s) f->Nodes.fill(Gain);
        tAudioSource& r = *s;
        To.Add(std::move(s));
        return r;
    }
    static float Gain(const tAudioSource& S) { return S.Items(S.Count() - 1)->Nodes[23]; }
    void TouchRow(int32_t Row) {
        TStringGrid& g = *Form->Grid;
        TRect r = g.CellRect(1, Row);
        Tap(*Form, g.Left() + 1 + r.Left + 5, g.Top() + 1 + r.Top + 5);
    }
    void Type(const std::string& Text) {
        for (char c : Text) {
            const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
            SimulateKey(*Form->Grid->InplaceEditor(), uint16_t(upper), c);
        }
    }

    ::testsupport::tLinkCallsDouble Links;
    Msgs Passed;
    TUpMixPresetsForm* Form = nullptr;
};

TEST_F(UpMixPresetsForm, RecallNewUpdateAndDeleteThroughTheFormsControls) {
    tAudioSource& hall = Add(MonitorSources(), 6, "Hall", 0.5f);   // the command source: index 0
    Add(UpMixPresets(), 2, "Wide", 0.25f);
    Add(UpMixPresets(), 6, "Surround", 0.125f);
    Form = OpenUpMixPresetsForm(Main, 0);
    ASSERT_EQ(Form, zx::UpMixPresetsForm());
    EXPECT_EQ(Form->StereoMode, 6);
    TStringGrid& g = *Form->Grid;
    EXPECT_EQ(g.Cells(0, 0), "type");
    EXPECT_EQ(g.Cells(1, 0), "name");
    EXPECT_EQ(g.Cells(0, 1), "stereo");
    EXPECT_EQ(g.Cells(1, 2), "Surround");
    EXPECT_EQ(g.Cells(0, 2), "5.1");
    EXPECT_EQ(Form->MessageLabel->Caption(), "touch preset_to recall");
    EXPECT_FALSE(Form->RowMatches(1));   // drawn grey

    // A stereo preset is not recalled onto a 5.1 source; the 5.1 one is.
    TouchRow(1);
    EXPECT_EQ(Gain(hall), 0.5f);
    EXPECT_EQ(Form->ActiveRow, 0);
    TouchRow(2);
    EXPECT_EQ(Gain(hall), 0.125f);
    EXPECT_EQ(Passed, Msgs{"1640/200 1 0"});
    Passed.clear();

    // "new": a preset of the source at once, then its name typed in place (15 characters kept).
    TapControl(*Form, *Form->NewButton);
    ASSERT_EQ(UpMixPresets().Count(), 3);
    EXPECT_EQ(UpMixPresets().Items(2)->Name.str(), "Hall");
    EXPECT_EQ(Form->Action, umNew);
    EXPECT_EQ(Form->MessageLabel->Caption(), "enter name");
    ASSERT_TRUE(g.EditorShown());
    EXPECT_EQ(g.Row(), 3);
    g.InplaceEditor()->SetText("");
    Type("balcony surround mix");
    SimulateKey(*g.InplaceEditor(), VK_RETURN, char(VK_RETURN));
    EXPECT_EQ(UpMixPresets().Items(2)->Name.str(), "balcony surroun");
    EXPECT_EQ(g.Cells(1, 3), "balcony surroun");
    EXPECT_EQ(Form->Action, umRecall);
    EXPECT_EQ(Passed, (Msgs{"1640/201 0 0", "1640/206 2 \"balcony surroun\""}));
    Passed.clear();

    // "update": the question over the row; yes copies the source's gains into the preset.
    for (tFeedMatrix* f : hall) f->Nodes.fill(1.0f);
    TapControl(*Form, *Form->UpdateButton);
    EXPECT_EQ(Form->MessageLabel->Caption(), "touch preset_to update");
    TouchRow(1);   // another stereo mode: no question
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    TouchRow(2);
    tConfirmForm* question = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(question, nullptr);
    // The memo ends its last line too.
    EXPECT_EQ(question->MessageMemo->Text(), "Replace contents of Surround\r\nwith current feed settings?\r\n");
    TapControl(*question, *question->YesButton);
    Flush();
    EXPECT_EQ(Gain(*UpMixPresets().Items(1)), 1.0f);
    EXPECT_EQ(Form->Action, umRecall);
    EXPECT_EQ(Passed, Msgs{"1640/204 1 0"});
    Passed.clear();

    // "delete": rows 1 and 3 selected, then confirmed.
    TapControl(*Form, *Form->DeleteButton);
    EXPECT_EQ(Form->MessageLabel->Caption(), "select presets_to delete");
    TouchRow(1);
    TouchRow(3);
    ASSERT_TRUE(Form->SelectConfirmButton->Enabled());
    const TPoint c = Centre(*Form->SelectConfirmButton);
    Tap(*Form, Form->SelectPanel->Left() + c.X, Form->SelectPanel->Top() + c.Y);
    ASSERT_EQ(UpMixPresets().Count(), 1);
    EXPECT_EQ(UpMixPresets().Items(0)->Name.str(), "Surround");
    EXPECT_EQ(g.Cells(1, 1), "Surround");
    EXPECT_EQ(Form->Action, umRecall);
    EXPECT_EQ(Passed, (Msgs{"1640/209 0 0", "1640/209 1 0"}));

    // A rename from elsewhere shows at once.
    UpMixPresetRename(0, "Front", false);
    EXPECT_EQ(g.Cells(1, 1), "Front");
}

} // namespace

}  // namespace zx::test_UpMixPresetsFormTest
