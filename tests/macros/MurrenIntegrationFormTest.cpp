// The recorder's settings form of the wired program: the console's address, and the snapshot
// marker option set by a touch on its button and followed when a macro, OSC or a peer sets it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "macros/MurrenIntegration.h"
#include "macros/forms/MurrenIntegrationForm.h"
#include "platform/HostAddress.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_MurrenIntegrationFormTest {

namespace {

class MurrenForm : public zx::testing::TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links = std::make_unique<testsupport::tLinkCallsDouble>();
        Links->OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool,
                                                    int32_t Value) {
            Mirrored.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) +
                               " " + std::to_string(Value));
        };
    }
    void TearDown() override {
        if (MurrenIntegrationForm()) MurrenIntegrationForm()->Free();
        Flush();
        Links.reset();
        TouchFixture::TearDown();
    }
    std::unique_ptr<testsupport::tLinkCallsDouble> Links;
    std::vector<std::string> Mirrored;
};

TEST_F(MurrenForm, ShowsTheConsolesAddressAndItsTitle) {
    TMurrenIntegrationForm* f = ShowMurrenIntegrationForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(MurrenIntegrationForm(), f);
    EXPECT_EQ(ShowMurrenIntegrationForm(), f) << "a second press brings the open form forward";
    EXPECT_EQ(f->TitleLabel1->Caption(), "Murren");
    std::string address, mask;
    if (HostNetworkAddress(address, mask)) {
        EXPECT_EQ(f->LocalAddressLabel->Caption(), address);
        EXPECT_EQ(f->LocalSubnetLabel->Caption(), mask);
    } else {
        EXPECT_EQ(f->LocalAddressLabel->Caption(), "xxx.xxx.xxx.xxx");
        EXPECT_EQ(f->LocalSubnetLabel->Caption(), "xxx.xxx.xxx.xxx");
    }
    EXPECT_EQ(f->SendSnapshotMarkersLabel->Caption(), "Send Snapshot Markers");
    EXPECT_EQ(f->LocalAddressTitle->Caption(), "Console IP address");
    EXPECT_EQ(f->LocalSubnetTitle->Caption(), "Subnet Mask");
}

TEST_F(MurrenForm, ATouchOnTheButtonSetsTheOptionLocallyAndOtherSettersMoveTheButton) {
    CommandList().Execute(MurrenCommandSection, mrcSnapshotMarkers, 0, 1, false);
    TMurrenIntegrationForm* f = ShowMurrenIntegrationForm();
    EXPECT_EQ(f->SendSnapshotMarkersButton->Value(), 1) << "opens showing the option";

    TapControl(*f, *f->SendSnapshotMarkersButton);
    Settle();
    EXPECT_FALSE(MurrenSendSnapshotMarkers());
    EXPECT_EQ(f->SendSnapshotMarkersButton->Value(), 0);
    TapControl(*f, *f->SendSnapshotMarkersButton);
    Settle();
    EXPECT_TRUE(MurrenSendSnapshotMarkers());
    // Each touch is a local command, so the networked consoles follow.
    EXPECT_EQ(Mirrored, (std::vector<std::string>{"4072/1000 0 0", "4072/1000 0 1"}));

    // A macro or a peer toggles it: the button follows, and nothing goes out again.
    Mirrored.clear();
    CommandList().Execute(MurrenCommandSection, mrcSnapshotMarkers, 0, -1, false);
    EXPECT_FALSE(MurrenSendSnapshotMarkers());
    EXPECT_EQ(f->SendSnapshotMarkersButton->Value(), 0);
    EXPECT_TRUE(Mirrored.empty());

    // Closed by its close key: later changes reach no form.
    TapControl(*f, *f->CloseButton);
    Flush();
    EXPECT_EQ(MurrenIntegrationForm(), nullptr);
    CommandList().Execute(MurrenCommandSection, mrcSnapshotMarkers, 0, 1, false);
    EXPECT_TRUE(MurrenSendSnapshotMarkers());
}

} // namespace

} // namespace zx::test_MurrenIntegrationFormTest
