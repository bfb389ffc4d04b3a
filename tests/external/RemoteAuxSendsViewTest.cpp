// The sends on a surface's faders as the remote library is told of them when it asks for the
// surface: the aux sends form's "sends to faders" on a running session, a finger on a send of
// the second block, the fader module's aux-to-masters view on surface 0, and the faders given
// back.
#include <gtest/gtest.h>

#include <string>

#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/AuxToMasters.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Banks.h"
#include "foundation/Globals.h"
#include "surfaces/FaderBanks.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "session/ConsoleSession.h"
#include "tests/external/RemoteStandInSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_RemoteAuxSendsViewTest {

namespace {

constexpr int32_t SurfaceTable = 1;

void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

// The lines of a surface description that tell its first layer and its banks.
std::string LayerLines(const std::string& Calls) {
    std::string out, line;
    bool first = true;
    for (char c : Calls) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.starts_with("AddRemoteSurfaceLayer")) {
            if (!first) break;
            first = false;
        }
        if (!first && (line.starts_with("AddRemoteSurfaceLayer") || line.starts_with("SetRemoteLayerName") ||
                       line.starts_with("AddRemoteLayerBank") || line.starts_with("SetRemoteBankName") ||
                       line.starts_with("SetRemoteBankSubName")))
            out += line.substr(0, line.find(' ')) + line.substr(line.find(' ', line.find(' ') + 1)) + "\n";
        line.clear();
    }
    return out;
}

class RemoteAuxSendsView : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        // Twenty auxes: two blocks of twelve. The console's own load after the converter's, for
        // the surface forms and their strips.
        const std::string file = WriteSession("auxes.ses", 14, treetest::SmallRec({8, 4}, {18, 2}));
        MakeForm().LoadSession(file);
        Settle();
        ASSERT_EQ(LoadConsoleSession(file), 0);
        Settle();
        ASSERT_NE(Console(), nullptr);
        ASSERT_EQ(Console()->ChannelCount(ctAuxOutputs), 20);
        ASSERT_TRUE(StandIn.Load());
    }
    void TearDown() override {
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    // The library asks for the surface, as it does after a layout notice.
    std::string Described(int32_t Surface) {
        StandIn.Clear();
        EXPECT_NE(StandIn.Callback(SurfaceTable, 1, std::to_string(Surface)), "0");
        return LayerLines(StandIn.Calls());
    }
    static void Tap(TAuxSendsForm& F, const TControl& C) {
        TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
        for (const TControl* up = C.Parent(); up && up != &F; up = up->Parent()) {
            p.X += up->Left();
            p.Y += up->Top();
        }
        SimulateTouch(F, TTouchAction::Down, p.X, p.Y);
        SimulateTouch(F, TTouchAction::Up, p.X, p.Y);
        Settle();
    }
    externaltest::tRemoteStandIn StandIn;
};

TEST_F(RemoteAuxSendsView, TheSendsOnTheFadersGoAsOneLayerOfAuxBanksWithTheBlockOnTheFadersSelected) {
    TChannelForm* strip = StripFormOn(1, 1);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->Channel, nullptr);
    strip->Channel->DataRec.Title = "Vox";
    const std::string ordinary = Described(1);
    EXPECT_EQ(ordinary.find("Aux-Sends"), std::string::npos) << ordinary;

    strip->DisplayAuxSendsForm(1);
    auto* f = dynamic_cast<TAuxSendsForm*>(ChannelFormGlobals().Screens[1].AuxSendsForm);
    ASSERT_NE(f, nullptr);
    f->SetParent(nullptr);
    f->SetBounds(0, 0, f->Width(), f->Height());
    f->Show();
    f->AuxNodesToFaders->SetValue(1);
    Settle();
    ASSERT_NE(ChannelFormGlobals().Screens[1].AuxToMastersForm, nullptr);
    // The layer's bank keys: the two blocks of auxes, the first on the faders, then grey keys.
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(1);
    ASSERT_NE(layout, nullptr);
    const tChannelBankRec* current = ChannelBanks()->CurrentBank(1);
    const std::string active = std::to_string(current ? current->AssignedStrip - 1 : -1);
    std::string expected = "AddRemoteSurfaceLayer " + std::to_string(layout->CurrentLayer) + " " +
                           std::to_string(BanksPerLayer()) + " -1 0\nSetRemoteLayerName 9 \"Aux-Sends\"\n"
                           "AddRemoteLayerBank 1 0xFFFF5EC2 -1 " + active + "\nSetRemoteBankName 13 \"Aux Send 1-12\"\n"
                           "SetRemoteBankSubName 3 \"Vox\"\n"
                           "AddRemoteLayerBank 2 0xFFFF5EC2 0 " + active + "\nSetRemoteBankName 14 \"Aux Send 13-24\"\n"
                           "SetRemoteBankSubName 3 \"Vox\"\n";
    for (int32_t i = 3; i <= BanksPerLayer(); ++i)
        expected += "AddRemoteLayerBank " + std::to_string(i) + " 0xFF5A5A5A 0 -1\n";
    EXPECT_EQ(Described(1), expected);

    // A finger on the send to aux 14 puts the second block on the faders: its key is selected.
    Tap(*f, *f->CellControl(13, TAuxSendsForm::tCellSlot::csGain));
    const std::string moved = Described(1);
    EXPECT_NE(moved.find("AddRemoteLayerBank 1 0xFFFF5EC2 0 "), std::string::npos) << moved;
    EXPECT_NE(moved.find("AddRemoteLayerBank 2 0xFFFF5EC2 -1 "), std::string::npos) << moved;

    // The faders given back: the surface's own layers again.
    f->AuxNodesToFaders->SetValue(0);
    Settle();
    EXPECT_EQ(Described(1), ordinary);
    f->Close();
}

TEST_F(RemoteAuxSendsView, TheFaderModulesAuxToMastersViewShowsOnSurfaceZero) {
    tChannel* input = Console()->FindChannel(ctInputs, 2);
    ASSERT_NE(input, nullptr);
    input->DataRec.Title = "Keys";
    tController* fader = input->FindController(mtFader, 0, 3);
    ASSERT_NE(fader, nullptr);
    ShowAuxToMasters(fader);
    ASSERT_NE(AuxToMastersForm(), nullptr);
    const std::string layer = Described(0);
    EXPECT_NE(layer.find("SetRemoteLayerName 9 \"Aux-Sends\"\nAddRemoteLayerBank 1 0xFFFF5EC2 -1 "), std::string::npos)
        << layer;
    EXPECT_NE(layer.find("SetRemoteBankName 13 \"Aux Send 1-12\"\nSetRemoteBankSubName 4 \"Keys\"\n"), std::string::npos)
        << layer;
    // Another surface's faders are its own.
    EXPECT_EQ(Described(1).find("Aux-Sends"), std::string::npos);
    ShowAuxToMasters(nullptr);
    EXPECT_EQ(Described(0).find("Aux-Sends"), std::string::npos);
}

} // namespace

} // namespace zx::test_RemoteAuxSendsViewTest
