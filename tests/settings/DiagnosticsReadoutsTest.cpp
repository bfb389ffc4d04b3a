// The diagnostics panel wired as the program is: the effect DSPs' resource list by touch on the
// Logging page, the Engine page's nodal processors and delays in use, the KPX cards below the
// racks' grid and the Optocore page's net commander light following the polling timeslice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/SharcFXResources.h"
#include "foundation/CommandManager.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "links/KPXCards.h"
#include "links/OptocoreLoop.h"
#include "modules/ModuleMachinery.h"
#include "platform/widgets/Input.h"
#include "settings/Diagnostics.h"
#include "settings/DiagnosticsReport.h"
#include "settings/forms/DiagnosticsForm.h"
#include "settings/forms/DiagnosticsPageUnit.h"
#include "settings/forms/DiagnosticsReadouts.h"
#include "tests/MessageLines.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"

namespace zx::test_DiagnosticsReadoutsTest {

namespace {

using namespace zx::mainunittest;
using namespace zx::settingstest;

class DiagnosticsReadouts : public settingstest::DiagnosticsPanelFixture {
protected:
    void SetUp() override {
        DiagnosticsPanelFixture::SetUp();
        DiagnosticsConsole().ExtendedDiagnostics = true;
    }
    void TearDown() override {
        ClosePanel();
        for (auto& card : KPXCards()) card.reset();
        MainFormFixture::TearDown();
    }
    static bool Shown(TDiagnosticsForm& F, const std::string& Name) {
        TControl* c = F.Control(Name);
        EXPECT_NE(c, nullptr) << Name;
        return c && c->Visible();
    }
};

// Each processor's line, then its account: the totals, every effect type with whether it fits
// and is offered, and what is used; a chorus placed on the first DSP counts there only.
TEST_F(DiagnosticsReadouts, TheFXResourcesButtonListsEachProcessorByTouch) {
    ASSERT_TRUE(FXAccounts().Managers[0].AllocateResources(12, 5));
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.LoggingSheet);
    tDiagnosticsLoggingPage& page = *DiagnosticsPagesOf(f)->Logging;
    ASSERT_NE(page.ListSharcFXResourcesButton, nullptr);
    EXPECT_EQ(page.ListSharcFXResourcesButton->Caption(), "List Sharc FX_Resources");
    const std::vector<std::string> first = {
        "     TOTAL AVAILABLE Proc 14000, Sigs 64, SDRAM 27262974, MEM 46716 27491 32766, DMA 140;  used:  1",
        "           Enhancer: Proc   330, Sigs  2, SDRAM        0, MEM   260     0     0, DMA   0;  used:  0, "
        "avail: Y, eng avail: Y",
        "  Mono Simple Delay: Proc   140, Sigs  1, SDRAM   262144, MEM    84     0     0, DMA   3;  used:  0, "
        "avail: Y, eng avail: Y",
        "Stereo Simple Delay: Proc   140, Sigs  2, SDRAM   524288, MEM    84     0     0, DMA   6;  used:  0, "
        "avail: Y, eng avail: Y",
        "  Mono Studio Delay: Proc   350, Sigs  1, SDRAM   262144, MEM    82    74    44, DMA   6;  used:  0, "
        "avail: Y, eng avail: Y",
        "Stereo Studio Delay: Proc   350, Sigs  2, SDRAM   524288, MEM    82    74    44, DMA  10;  used:  0, "
        "avail: Y, eng avail: Y",
        "       TenTap Delay: Proc   290, Sigs  2, SDRAM   524288, MEM    80    40    18, DMA  18;  used:  0, "
        "avail: Y, eng avail: Y",
        "             Chorus: Proc   300, Sigs  2, SDRAM        0, MEM    70  1050  1050, DMA   0;  used:  1, "
        "avail: Y, eng avail: Y",
        "         PitchShift: Proc   862, Sigs  2, SDRAM        0, MEM  5000  5000     0, DMA   0;  used:  0, "
        "avail: Y, eng avail: Y",
        "          TOTAL USED Proc   300, Sigs  2, SDRAM        0, MEM    70  1050  1050, DMA   0;  used:  1",
    };
    const struct {
        uint8_t Kind;
        std::vector<std::string> Headings;
    } cases[] = {{0, {"SHARC 2", "SHARC 3"}}, {1, {"SHARC 2", "SHARC 3"}}, {3, {"SHARC 4", "SHARC 5"}},
                 {5, {"SHARC 3"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        DiagnosticsConsole().EngineHardwareKind = c.Kind;
        testsupport::tMessageLines said;
        Tap(f, *page.ListSharcFXResourcesButton);
        ASSERT_EQ(said.Lines.size(), c.Headings.size() * (first.size() + 1));
        EXPECT_EQ(said.Lines[0], c.Headings[0]);
        EXPECT_EQ(std::vector<std::string>(said.Lines.begin() + 1, said.Lines.begin() + 1 + first.size()), first);
        if (c.Headings.size() < 2) continue;
        EXPECT_EQ(said.Lines[first.size() + 1], c.Headings[1]);
        // The second DSP holds nothing.
        EXPECT_EQ(said.Lines[first.size() + 2],
                  "     TOTAL AVAILABLE Proc 14000, Sigs 64, SDRAM 27262974, MEM 46716 27491 32766, DMA 140;  used:  0");
        EXPECT_EQ(said.Lines.back(),
                  "          TOTAL USED Proc     0, Sigs  0, SDRAM        0, MEM     0     0     0, DMA   0;  used:  0");
    }
    // Not a latching button: it lists again at every press.
    EXPECT_EQ(page.ListSharcFXResourcesButton->Value(), 0);
}

// Processors in use on either side of the pool and the delays in use; the delays' panel shows
// only with the extended diagnostics, its matrix node count only with the matrix node.
TEST_F(DiagnosticsReadouts, TheEnginePageCountsNodalProcessorsAndDelays) {
    ResourcePools().ClaimResourceRange(4, 0, 2);
    ResourcePools().ClaimResourceRange(4, 256, 1);
    ModuleMachinery().DelayInUse = {4, 5, 6};
    const struct {
        bool Extended, MatrixNode, PanelShown, MatrixShown;
    } cases[] = {{true, true, true, true}, {true, false, true, false}, {false, true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Extended) + std::to_string(c.MatrixNode));
        DiagnosticsConsole().ExtendedDiagnostics = c.Extended;
        DiagnosticsConsole().MatrixNode = c.MatrixNode;
        TDiagnosticsForm& f = Open();
        ShowPage(f, f.AudioSheet);
        f.GetValues();
        EXPECT_EQ(f.Label("NodalInUseLabel")->Caption(), "3");
        EXPECT_EQ(f.Label("NodalRemainingLabel")->Caption(), "381");
        EXPECT_EQ(f.Label("NodalInUseLabelCaption")->Caption(), "Nodal Processor In Use");
        EXPECT_EQ(f.Label("NodalRemainingLabelCaption")->Caption(), "Nodal Processor Remaining");
        EXPECT_TRUE(Shown(f, "NodalInUseLabel"));
        EXPECT_EQ(f.Label("InputDelaysLabel")->Caption(), "4");
        EXPECT_EQ(f.Label("OutputDelaysLabel")->Caption(), "5");
        EXPECT_EQ(f.Label("MatrixDelaysLabel")->Caption(), "6");
        EXPECT_EQ(Shown(f, "DelayCountsPanel"), c.PanelShown);
        EXPECT_EQ(Shown(f, "MatrixDelaysLabel"), c.MatrixShown);
        ClosePanel();
    }
    // A processor let go is counted as remaining at the next refresh.
    ResourcePools().ReleaseResourceRange(4, 256, 1);
    TDiagnosticsForm& f = Open();
    f.GetValues();
    EXPECT_EQ(f.Label("NodalInUseLabel")->Caption(), "2");
    EXPECT_EQ(f.Label("NodalRemainingLabel")->Caption(), "382");
}

TEST_F(DiagnosticsReadouts, TheKPXStatusNamesTheCardItsTemperatureAndRate) {
    const auto card = [](int32_t Slot, uint8_t Type) -> tKPXCard& {
        KPXCards()[size_t(Slot)] = std::make_unique<tKPXCard>();
        KPXCards()[size_t(Slot)]->CardType = Type;
        return *KPXCards()[size_t(Slot)];
    };
    EXPECT_EQ(GetKPXStatus(0), "");   // no card object
    EXPECT_EQ(GetKPXStatus(2), "");   // no such slot
    card(1, 0);
    EXPECT_EQ(GetKPXStatus(1), "");   // a card object without a card
    tKPXCard& madi = card(0, 20);
    madi.VersionText = "11.03.25";
    madi.Temperature = 41;
    madi.SampleRates = {44100, 48000};
    madi.RateIndex = 1;
    EXPECT_EQ(GetKPXStatus(0), "MADI  (v0 11.03.25), 41\xBA" "C, 48000Hz");
    madi.RateIndex = 9;   // no rate of its own
    EXPECT_EQ(GetKPXStatus(0), "MADI  (v0 11.03.25), 41\xBA" "C, 0Hz");
    card(1, 31);
    EXPECT_EQ(GetKPXStatus(1), "DANTE64  (v0  SPID: v), 0\xBA" "C, 0Hz");

    // The report takes the same date and temperature.
    const tJSON cards = tJSON::parse(MakeDiagnosticsReport())["Engine"]["EngineAudio"]["KPXCards"];
    EXPECT_EQ(cards[0].dump(), R"({"Slot":1,"Present":true,"Name":"MADI","Version":0,"FPGADate":"11.03.25","Temperature":41})");

    // Below the racks' grid, each slot's light and status at the refresh.
    madi.RateIndex = 1;
    KPXCards()[1].reset();
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.IOSheet);
    f.GetValues();
    EXPECT_EQ(f.Indicator("KPX1Indicator")->Value(), 1);
    EXPECT_EQ(f.Label("KPX1StatusLabel")->Caption(), "MADI  (v0 11.03.25), 41\xBA" "C, 48000Hz");
    EXPECT_EQ(f.Label("KPX1IndicatorCaption")->Caption(), "KPX 1");
    EXPECT_EQ(f.Indicator("KPX2Indicator")->Value(), 0);
    EXPECT_EQ(f.Label("KPX2StatusLabel")->Caption(), "");
    EXPECT_TRUE(Shown(f, "KPX2StatusLabel"));
}

// The light is lit while this console holds the polling timeslice: handed over by another
// console, then given back once this one's hand-over is acknowledged; only after protocol 220.
TEST_F(DiagnosticsReadouts, TheNetComLightFollowsThePollingTimeslice) {
    DiagnosticsConsole().OptocoreInUse = true;
    const uint16_t oldVersion = Globals().OptocoreVersion;
    Globals().OptocoreVersion = 221;
    OptocoreLoopState().OptocorePollState = 0;
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.OptocoreSheet);
    f.GetValues();
    ASSERT_NE(f.Indicator("NetComIndicator"), nullptr);
    EXPECT_TRUE(Shown(f, "NetComIndicator"));
    EXPECT_EQ(f.Label("NetComIndicatorCaption")->Caption(), "net com");
    EXPECT_EQ(f.Indicator("NetComIndicator")->Value(), 0);
    ReceivePollingTimeslice(0, 3, false);
    EXPECT_EQ(OptocoreLoopState().OptocorePollState, 1);
    EXPECT_EQ(f.Indicator("NetComIndicator")->Value(), 1);
    OptocoreLoopState().OptocorePollState = 2;   // handed on, waiting for the acknowledgement
    f.GetValues();
    EXPECT_EQ(f.Indicator("NetComIndicator")->Value(), 0);
    ReceivePollingTimeslice(0, 3, true);
    EXPECT_EQ(OptocoreLoopState().OptocorePollState, 0);
    EXPECT_EQ(f.Indicator("NetComIndicator")->Value(), 0);
    ClosePanel();

    Globals().OptocoreVersion = 220;
    TDiagnosticsForm& old = Open();
    EXPECT_FALSE(Shown(old, "NetComIndicator"));
    ClosePanel();
    // Without Optocore there is no page: the link's call finds nothing to light.
    DiagnosticsConsole().OptocoreInUse = false;
    TDiagnosticsForm& none = Open();
    EXPECT_EQ(none.Indicator("NetComIndicator"), nullptr);
    ReceivePollingTimeslice(0, 3, false);
    Globals().OptocoreVersion = oldVersion;
}

} // namespace

} // namespace zx::test_DiagnosticsReadoutsTest
