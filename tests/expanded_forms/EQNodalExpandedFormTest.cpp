// The nodal EQ form on a loaded session's nodal processors, wired as the program is: the copy
// panel's "copy to", "copy from" a remembered node and "copy from channel" driven by touches,
// what a copy takes and leaves, the remembered node across forms and its end with the session,
// the dynamic EQ pop-up's place by the form's strip and its touches on a node, and the picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "expanded_forms/forms/DynamicEQ.h"
#include "expanded_forms/forms/EQNodalExpanded.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "modules/NodalProcessors.h"
#include "modules/SendModules.h"
#include "platform/MainThread.h"
#include "session/ConsoleSession.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/ButtonList.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EQNodalExpandedFormTest {

namespace {

using paneltest::Settle;
using paneltest::Tap;
using paneltest::TapAt;

// Node A processes aux 1 of input 0100, node B aux 1 of input 0101, node C aux 3 of input 0104.
constexpr uint16_t kNodeA = 0x1400, kNodeB = 0x1401, kNodeC = 0x1402;
constexpr uint32_t kRouteA = 0x01000102, kRouteC = 0x01040302;
const std::string kLineBreak(1, char(255));

class EQNodalExpandedFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        File = WriteSession("nodes.ses", 26);
        MakeForm().LoadSession(File);
        ASSERT_NE(Console(), nullptr);
        for (const auto& [aux, input] : {std::pair{0, 0x0100}, {0, 0x0101}, {2, 0x0104}})
            CommandList().Execute(NodalCommandSection, AddNodalProcessorCommand, aux, input, false);
        for (uint16_t id : {kNodeA, kNodeB, kNodeC}) ASSERT_NE(FindProcessor(id), nullptr) << id;
        ASSERT_EQ(static_cast<uint32_t>(Node(kNodeA).DataRec.InputRoute), kRouteA);
        ASSERT_EQ(static_cast<uint32_t>(Node(kNodeC).DataRec.InputRoute), kRouteC);
    }
    std::string File;
    static tChannel& Node(uint16_t ID) { return *FindProcessor(ID); }
    static tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    TEQNodalExpandedForm& Open(uint16_t NodeID) {
        auto* f = CreateForm<TEQNodalExpandedForm>(Form);
        // Designed at the screen's right edge, with no screen until placed.
        EXPECT_EQ(f->Left(), 1533 - f->Width());
        EXPECT_EQ(f->nWS, 255);
        // Within the main form, so that touches reach it.
        f->SetLeft(0);
        f->SetChannel(&Node(NodeID));
        f->Show();
        return *f;
    }
    static void CloseForm(TEQNodalExpandedForm& F) {
        F.Close();
        MainThreadQueue().Drain();
    }
    // A touch on a copy panel key.
    static void TapCopy(TEQNodalExpandedForm& F, const tPXButton32& Key) {
        ASSERT_TRUE(F.CopyFrame->Visible());
        TapAt(F, F.CopyFrame->Left() + Key.Left() + Key.Width() / 2, F.CopyFrame->Top() + Key.Top() + Key.Height() / 2);
        Settle();
    }
    static void Set(tChannel& C, uint8_t Band, uint8_t Parameter, float Value) {
        tController* k = C.FindController(4, Band, Parameter);
        ASSERT_NE(k, nullptr) << int(Band) << "/" << int(Parameter);
        k->SetFromSurfaceNow(false, Value);
    }
    static float Get(tChannel& C, uint8_t Band, uint8_t Parameter) {
        tController* k = C.FindController(4, Band, Parameter);
        return k ? k->OutputValue : -999;
    }
};

TEST_F(EQNodalExpandedFormTest, TheCopyPanelCopiesANodesEQToAnotherAndTheFeedingChannels) {
    EXPECT_EQ(EQCopySource(), 0u);
    // Node A: "copy from" is off while nothing is remembered.
    TEQNodalExpandedForm* a = &Open(kNodeA);
    EXPECT_FALSE(a->CopyFrame->Visible());
    EXPECT_EQ(a->CopyFromNodeButton->Caption(), "copy from" + kLineBreak);
    EXPECT_FALSE(a->CopyFromNodeButton->Enabled());
    Tap(*a, *a->EQCopyToButton);
    EXPECT_TRUE(a->CopyFrame->Visible());
    EXPECT_EQ(a->CopyFrame->Left(), a->EQCopyToButton->Left() - 37);
    TapCopy(*a, *a->CopyToButton);
    EXPECT_EQ(EQCopySource(), kRouteA);
    EXPECT_FALSE(a->CopyFrame->Visible());
    EXPECT_EQ(a->EQCopyToButton->Value(), 0);
    auto* sendA = dynamic_cast<tAuxSendModule*>(Ch(0x0100).FindModule(mtAuxSend, 1));
    ASSERT_NE(sendA, nullptr);
    const std::string caption = ("copy from" + kLineBreak + GetProcessorName(*sendA)).substr(0, 41);
    EXPECT_EQ(GetProcessorName(*sendA), Ch(0x0100).DataRec.Title.str() + " > " + Ch(0x0501).DataRec.Title.str());
    EXPECT_EQ(a->CopyFromNodeButton->Caption(), caption);
    EXPECT_FALSE(a->CopyFromNodeButton->Enabled());

    // Opened again, node A still may not copy from itself.
    CloseForm(*a);
    a = &Open(kNodeA);
    EXPECT_EQ(a->CopyFromNodeButton->Caption(), caption);
    EXPECT_FALSE(a->CopyFromNodeButton->Enabled());
    CloseForm(*a);

    // Node A's EQ: bands, gains, frequencies, Q, curves, band on and the dynamic settings are
    // copied; its pre-insert bands, order and safe are not.
    tChannel& nodeA = Node(kNodeA);
    tChannel& nodeB = Node(kNodeB);
    const struct {
        uint8_t Band, Parameter;
        float Value;
        bool Copied;
    } settings[] = {
        {0, 7, 6.5f, true},
        {1, 5, 2500, true},
        {2, 6, 4.0f, true},
        {3, 4, 3, true},
        // Only a dynamic band may be switched off.
        {2, 125, 1, true},
        {2, 3, 0, true},
        {2, 14, -20, true},
        {2, 17, 0.002f, true},
        {2, 18, 2.0f, true},
        {2, 16, 4, true},
        {2, 11, 1, true},
        {0, 2, 1, true},
        {0, 129, 1, false},
        {0, 244, 1, false},
        {0, 123, 1, false},
    };
    for (const auto& s : settings)
        if (nodeA.FindController(4, s.Band, s.Parameter)) Set(nodeA, s.Band, s.Parameter, s.Value);
    Settle();
    TEQNodalExpandedForm& b = Open(kNodeB);
    EXPECT_EQ(b.CopyFromNodeButton->Caption(), caption);
    EXPECT_TRUE(b.CopyFromNodeButton->Enabled());
    Tap(b, *b.EQCopyToButton);
    TapCopy(b, *b.CopyFromNodeButton);
    EXPECT_FALSE(b.CopyFrame->Visible());
    EXPECT_EQ(EQCopySource(), kRouteA);
    for (const auto& s : settings) {
        if (!nodeA.FindController(4, s.Band, s.Parameter)) continue;
        const std::string what = std::to_string(s.Band) + "/" + std::to_string(s.Parameter);
        if (s.Copied) {
            EXPECT_EQ(Get(nodeB, s.Band, s.Parameter), s.Value) << what;
        } else {
            EXPECT_NE(Get(nodeB, s.Band, s.Parameter), s.Value) << what;
        }
    }
    CloseForm(b);

    // "copy from channel" on node C copies input 0104's own EQ.
    Set(Ch(0x0104), 0, 7, -9.5f);
    Set(Ch(0x0104), 3, 5, 120);
    Settle();
    TEQNodalExpandedForm& c = Open(kNodeC);
    Tap(c, *c.EQCopyToButton);
    TapCopy(c, *c.CopyFromChannelButton);
    EXPECT_EQ(Get(Node(kNodeC), 0, 7), -9.5f);
    EXPECT_EQ(Get(Node(kNodeC), 3, 5), 120);
    EXPECT_EQ(EQCopySource(), kRouteA);
    // A second touch on "copy" closes the panel again.
    Tap(c, *c.EQCopyToButton);
    EXPECT_TRUE(c.CopyFrame->Visible());
    Tap(c, *c.EQCopyToButton);
    EXPECT_FALSE(c.CopyFrame->Visible());
    EXPECT_EQ(c.EQCopyToButton->Value(), 0);
    CloseForm(c);
}

// A remembered node whose channel or aux send is gone is forgotten by the next form.
TEST_F(EQNodalExpandedFormTest, ARememberedNodeWhoseSendWentIsForgotten) {
    const struct {
        const char* Name;
        uint32_t Source;
    } cases[] = {{"a channel the console lacks", 0x0FFF0102}, {"an aux send the channel lacks", 0x01007F02}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EQCopySource() = c.Source;
        TEQNodalExpandedForm& f = Open(kNodeB);
        EXPECT_EQ(EQCopySource(), 0u);
        EXPECT_EQ(f.CopyFromNodeButton->Caption(), "copy from" + kLineBreak);
        EXPECT_FALSE(f.CopyFromNodeButton->Enabled());
        // "copy from" then copies nothing.
        const float gain = Get(Node(kNodeB), 0, 7);
        f.CopyEQFrom(c.Source);
        Settle();
        EXPECT_EQ(Get(Node(kNodeB), 0, 7), gain);
        CloseForm(f);
    }
}

// The remembered node goes with its session: the next one loaded, the same file again with the
// same nodes, has none, and nothing forgot it by hand.
TEST_F(EQNodalExpandedFormTest, ALoadedSessionHasNoRememberedNodeOfTheLastOne) {
    TEQNodalExpandedForm& a = Open(kNodeA);
    Tap(a, *a.EQCopyToButton);
    TapCopy(a, *a.CopyToButton);
    CloseForm(a);
    ASSERT_EQ(EQCopySource(), kRouteA);
    CloseConsoleSession();
    EXPECT_EQ(EQCopySource(), kRouteA) << "a close alone leaves the session's memory in place";
    MakeForm().LoadSession(File);
    Settle();
    ASSERT_NE(Console(), nullptr);
    EXPECT_EQ(EQCopySource(), 0u);
}

// The pop-up sits right of the form for strips 1..6 (from strip 6 to the screen's edge) and
// takes the strips three on; left of it for strips 7..12, five back; other strips leave it.
TEST_F(EQNodalExpandedFormTest, TheDynamicEQPopUpTakesItsPlaceByTheFormsStrip) {
    const struct {
        int32_t Strip, Left, PopUpStrip;
        bool Right;
    } cases[] = {{6, 425, 9, true}, {2, 425, 5, true}, {12, 1366, 7, false}, {7, 1000, 2, false}, {0, 700, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Strip);
        TEQNodalExpandedForm& f = Open(kNodeA);
        f.AssignChannelStrip(1, c.Strip);
        f.SetLeft(c.Left);
        f.CreateDynamicEQForm(1, false);
        TDynamicEQForm* p = f.DynamicEQForms[1];
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->BackgroundImage->Left(), 0);
        EXPECT_EQ(p->nStrip, c.PopUpStrip);
        EXPECT_EQ(p->Band, 1);
        EXPECT_EQ(p->Channel, &Node(kNodeA));
        EXPECT_EQ(p->Width(), c.Strip == 6 ? 1536 - c.Left - f.Width() : p->BackgroundImage->Width() + 1);
        if (c.Strip == 6) {
            EXPECT_EQ(p->Left() + p->Width(), 1536);
        }
        if (c.Strip != 0) {
            EXPECT_EQ(p->Left(), c.Right ? c.Left + f.Width() : c.Left - p->Width());
        } else {
            EXPECT_NE(p->Left(), c.Left + f.Width());
            EXPECT_NE(p->Left(), c.Left - p->Width());
        }
        const std::weak_ptr<bool> popUp = p->AliveToken();
        CloseForm(f);
        EXPECT_TRUE(popUp.expired());
    }
}

// On a node's pop-up a touched key is pressed at once, a touch elsewhere asks for a row.
TEST_F(EQNodalExpandedFormTest, TouchesOnANodesPopUpPressKeysOrAskForARow) {
    TEQNodalExpandedForm& f = Open(kNodeA);
    f.CreateDynamicEQForm(0, false);
    TDynamicEQForm& p = *f.DynamicEQForms[0];
    std::vector<int32_t> asked;
    p.TouchAssignProc = [&](int32_t Band) { asked.push_back(Band); };
    ASSERT_EQ(Get(Node(kNodeA), 0, 125), 0);
    Tap(p, *p.CompOnRoundButton);
    Settle();
    EXPECT_EQ(Get(Node(kNodeA), 0, 125), 1);
    EXPECT_TRUE(asked.empty());
    TapAt(p, 200, 90);
    EXPECT_EQ(asked, std::vector<int32_t>{0});
    CloseForm(f);
}

// Before the aux node form places it the form has no screen (255): its pop-ups share rows that
// reach no surface, and give them back to none.
TEST_F(EQNodalExpandedFormTest, AnUnplacedFormsPopUpsShareRowsThatReachNoSurface) {
    TEQNodalExpandedForm& f = Open(kNodeA);
    for (int32_t b = 0; b < 4; ++b) f.CreateDynamicEQForm(b, true);
    for (int32_t b = 0; b < 4; ++b) {
        ASSERT_NE(f.DynamicEQForms[static_cast<size_t>(b)], nullptr);
        EXPECT_EQ(f.DynamicEQForms[static_cast<size_t>(b)]->nWS, 255);
    }
    EXPECT_EQ(f.DynamicEQForms[2]->AssignedRow, 1);
    EXPECT_EQ(f.DynamicEQForms[3]->AssignedRow, 2);
    TapAt(*f.DynamicEQForms[0], 200, 90);
    EXPECT_EQ(f.DynamicEQForms[0]->AssignedRow, 1);
    CloseForm(f);
}

TEST_F(EQNodalExpandedFormTest, TheFormWithItsCopyPanelMatchesItsPicture) {
    TEQNodalExpandedForm& f = Open(kNodeB);
    EQCopySource() = kRouteA;
    f.SetChannel(&Node(kNodeB));
    Tap(f, *f.EQCopyToButton);
    f.SetParent(nullptr);
    f.Invalidate();
    const TBitmap32 picture = f.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + "EQNodalExpandedForm.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
    CloseForm(f);
}

} // namespace

} // namespace zx::test_EQNodalExpandedFormTest
