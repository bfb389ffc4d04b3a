// The local Dante information panel of the wired program: what it shows for the device's
// records, when it opens, and its close button touched.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/SocketMap.h"
#include "io/forms/LocalDanteInformationForm.h"
#include "links/LocalDante.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/AudioIOFormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_LocalDanteInformationFormTest {

namespace {


// The rack the fixture sets up as a local Dante port. The next one, 8, is given another kind to
// show that the command refuses it.
constexpr int32_t kRack = 7;
constexpr TColor kLit = RGB(92, 112, 186);

// Drives the panel as the program does: the open command goes through the wired command list, with
// the device's presence set on one double and passed-on commands recorded through the other.
class LocalDante : public zx::testing::TouchFixture {
protected:
    std::unique_ptr<testsupport::tLinkCallsDouble> Links;
    std::unique_ptr<testsupport::tAudioIOFormCallsDouble> Panel;
    // Filled through Links, so a test clears it just before the step whose commands it compares.
    std::vector<std::string> Passed;

    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links = std::make_unique<testsupport::tLinkCallsDouble>();
        Links->RecordPassedOn(Passed);
        Panel = std::make_unique<testsupport::tAudioIOFormCallsDouble>();
        Panel->Exists = true;
        Rack(kRack).Kind = 15;
        Rack(kRack).PortCode = 34;
    }
    void TearDown() override {
        // A panel that a test left open goes first, while the doubles still stand.
        if (LocalDanteInformationForm()) LocalDanteInformationForm()->Free();
        Flush();
        Panel.reset();
        Links.reset();
        TouchFixture::TearDown();
    }
    // Returns null when the command opens no panel, so callers check the result before using it.
    TLocalDanteInformationForm* Open(int32_t nRack = kRack) {
        CommandList().Execute(LocalDanteCommandSection, LocalDantePanelSubID, nRack, 1, true);
        Flush();
        return LocalDanteInformationForm();
    }
    // The state labels lit: redundant, switched, 48 kHz, 96 kHz, then automatic and manual IP
    // of each interface.
    static std::string Lit(const TLocalDanteInformationForm& f) {
        // One character per label: 1 lit, 0 black, ? any other colour, which matches no expected
        // string. "10101001" reads redundant, 48 kHz, first interface automatic, second manual.
        std::string s;
        for (const tPXLabel32* l : {f.RedundantLabel, f.SwitchedLabel, f.Rate48Label, f.Rate96Label,
                                    f.AutomaticIPLabels[0], f.ManualIPLabels[0], f.AutomaticIPLabels[1],
                                    f.ManualIPLabels[1]})
            s += l->Color() == kLit ? '1' : l->Color() == clBlack ? '0' : '?';
        return s;
    }
};

TEST_F(LocalDante, ShowsTheDevicesRecordsAsTheyStand) {
    // The second field picks the IP label: 1 lights automatic here, 0 lights manual on the
    // secondary. Present is overwritten for each case.
    const tDanteInterfaceInfo primary{1, 1, {10, 1, 2, 3}, {255, 255, 0, 0}, {10, 1, 0, 1}, {10, 1, 0, 254}};
    const tDanteInterfaceInfo secondary{1, 0, {172, 16, 0, 9}, {255, 255, 255, 0}, {0, 0, 0, 0}, {172, 16, 0, 1}};
    // General always holds "Stagebox", so the last case shows that with neither interface present
    // the name is blanked and every label goes dark, redundant and rate included.
    const struct {
        const char* Name;
        bool Redundant;
        uint32_t Rate;
        bool Primary, Secondary;
        const char* Lit;
        const char* DeviceName;
        const char* SecondaryAddress;
        bool SecondaryEnabled;
    } cases[] = {
        {"redundant at 48 kHz", true, 48000, true, true, "10101001", "Stagebox", "172.16.0.9", true},
        {"44.1 kHz counts as the other rate", true, 44100, true, true, "10011001", "Stagebox", "172.16.0.9", true},
        {"switched: the secondary is not shown", false, 96000, true, true, "01011000", "Stagebox", "", false},
        {"nothing present", true, 48000, false, false, "00000000", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        tLocalDanteState& s = LocalDanteState();
        s.General = {c.Redundant, c.Rate, "Stagebox"};
        s.Primary = primary;
        s.Primary.Present = c.Primary;
        s.Secondary = secondary;
        s.Secondary.Present = c.Secondary;
        // Opened in the first case and then reused, so later cases also prove that GetValues
        // clears what the case before had lit or written.
        TLocalDanteInformationForm* f = LocalDanteInformationForm() ? LocalDanteInformationForm() : Open();
        ASSERT_NE(f, nullptr);
        f->GetValues();
        EXPECT_EQ(Lit(*f), c.Lit);
        EXPECT_EQ(f->DeviceName->Caption(), c.DeviceName);
        EXPECT_EQ(f->Values[1][0]->Caption(), c.SecondaryAddress);
        EXPECT_EQ(f->Values[1][0]->Enabled(), c.SecondaryEnabled);
        EXPECT_EQ(f->Values[0][0]->Caption(), c.Primary ? "10.1.2.3" : "");
        EXPECT_EQ(f->Values[0][3]->Caption(), c.Primary ? "10.1.0.254" : "");
    }
}

TEST_F(LocalDante, OpensOnlyForALocalDantePortAndClosesByItsButton) {
    // Panel->Exists is still true here, so the rack's kind alone causes the refusal.
    Rack(kRack + 1).Kind = 2;
    EXPECT_EQ(Open(kRack + 1), nullptr);
    // Now the rack is right, and the missing device alone keeps the panel shut.
    Panel->Exists = false;
    EXPECT_EQ(Open(), nullptr);
    Panel->Exists = true;
    TLocalDanteInformationForm* f = Open();
    ASSERT_NE(f, nullptr);
    Passed.clear();
    TapControl(*f, *f->DanteCloseButton);
    Flush();
    EXPECT_EQ(LocalDanteInformationForm(), nullptr);
    // Comparing the whole list also proves that closing passes on exactly one command.
    EXPECT_EQ(Passed, std::vector<std::string>{"2031/0 0 0"});
}

} // namespace

} // namespace zx::test_LocalDanteInformationFormTest
