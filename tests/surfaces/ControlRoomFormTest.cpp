// The control room panel on the control room channel of a console built as the program builds
// it: its keys touched on screen and pressed on the master section reach the control room's
// controllers, and the controllers' changes come back to the keys and the return-to-audio LED.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SessionState.h"
#include "modules/CRModule.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/ControlRoom.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/Sliders32.h"

namespace zx::test_ControlRoomFormTest {

using namespace zx;
using namespace zx::testing;

namespace {

class ControlRoomFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2}}));
        tChannel* channel = Console()->FindChannelID(ControlRoomChannelNumber);
        ASSERT_NE(channel, nullptr);
        CR = dynamic_cast<tCRModule*>(channel->FindModule(mtCR, 0));
        ASSERT_NE(CR, nullptr);
        Form = CreateForm<TControlRoomForm>(Main);
        Form->SetParent(Main);
        Form->SetBounds(100, 100, Form->Width(), Form->Height());
        Form->Show();
        Form->SetChannel(channel);
    }
    void TearDown() override {
        Form->Free();
        Surfaces().clear();
        TouchFixture::TearDown();
    }
    // A touch on the panel's control through the panel's window.
    void Touch(const tIndicator32& C, TTouchAction Action) {
        const TPoint p = Centre(C);
        SimulateTouch(*Form, Action, p.X, p.Y, 1);
    }
    void TapKey(const tIndicator32& C) {
        Touch(C, TTouchAction::Down);
        Touch(C, TTouchAction::Up);
        Settle();
    }
    // The information pop-ups on the main screen that tell how to go offline: the first line
    // is their title, the other two their text.
    int32_t HoldInformationShown() const {
        int32_t n = 0;
        for (int32_t i = 0; i < Main->ComponentCount(); ++i)
            if (auto* w = dynamic_cast<TWarningForm*>(Main->Components(i)))
                if (w->TitleLabel1->Caption() == "Surface Offline" &&
                    w->MessageMemo->Text().starts_with(
                        "To switch the surface offline from the engine\r\npress and hold the surface offline button"))
                    ++n;
        return n;
    }

    tCRModule* CR = nullptr;
    TControlRoomForm* Form = nullptr;
};

TEST_F(ControlRoomFormTest, TheControlsAreBoundToTheControlRoomsControllersByTheirHeaders) {
    const struct {
        tIndicator32* Control;
        tController* Controller;
    } rows[] = {
        {Form->HeadphoneMuteButton, CR->HeadphoneMuteControl}, {Form->HeadPhoneLevel, CR->HeadphoneLevelControl},
        {Form->ReturnToAudioButton, CR->ReturnToAudioControl}, {Form->EngineOfflineButton, CR->EngineOfflineControl},
        {Form->AutoRecButton, CR->AutoRecControl},             {Form->AutoPlayButton, CR->AutoPlayControl},
        {Form->AutoOnButton, CR->AutoOnControl},
    };
    for (const auto& r : rows) {
        ASSERT_NE(r.Controller, nullptr) << r.Control->Name();
        EXPECT_EQ(r.Control->TagController, r.Controller) << r.Control->Name();
    }
    // The captions beside the keys.
    std::vector<std::string> captions;
    for (int32_t i = 0; i < Form->ComponentCount(); ++i)
        if (auto* l = dynamic_cast<TLabel*>(Form->Components(i))) captions.push_back(l->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"mute", "headphones", "return to audio", "surface offline", "rec",
                                                  "automation", "play", "on"}));
    EXPECT_EQ(Form->ClientWidth(), 410);
    EXPECT_EQ(Form->ClientHeight(), 50);
    Form->SetChannel(nullptr);
    for (const auto& r : rows) EXPECT_EQ(r.Control->TagController, nullptr);
}

TEST_F(ControlRoomFormTest, TouchedKeysChangeTheirControllersAndFollowThem) {
    TapKey(*Form->HeadphoneMuteButton);
    EXPECT_EQ(CR->HeadphoneMuteControl->OutputValue, 1.0f);
    TapKey(*Form->HeadphoneMuteButton);
    EXPECT_EQ(CR->HeadphoneMuteControl->OutputValue, 0.0f);
    // A change from elsewhere shows on the key.
    CR->HeadphoneMuteControl->SetFromSnapshot(true, 1.0f);
    Settle();
    EXPECT_EQ(Form->HeadphoneMuteButton->Value(), 1);
}

TEST_F(ControlRoomFormTest, TheSurfaceGoesOfflineOnlyAfterAPressAndHold) {
    tController& offline = *CR->EngineOfflineControl;
    // A short tap: online still, and the pop-up tells how.
    TapKey(*Form->EngineOfflineButton);
    EXPECT_FALSE(Form->PopupTimer->Enabled());
    EXPECT_EQ(offline.OutputValue, 0.0f);
    EXPECT_EQ(Form->EngineOfflineButton->Value(), 0);
    EXPECT_EQ(HoldInformationShown(), 1);

    // Held for two ticks: offline.
    Touch(*Form->EngineOfflineButton, TTouchAction::Down);
    ASSERT_TRUE(Form->PopupTimer->Enabled());
    Form->PopupTimer->Fire();
    Settle();
    EXPECT_EQ(offline.OutputValue, 0.0f) << "after one tick";
    Form->PopupTimer->Fire();
    Settle();
    Touch(*Form->EngineOfflineButton, TTouchAction::Up);
    Settle();
    EXPECT_EQ(offline.OutputValue, 1.0f);
    EXPECT_NE(offline.FlashLevel, 0);
    EXPECT_EQ(HoldInformationShown(), 1) << "no pop-up after the hold";

    // While offline a tap brings the surface back at once.
    TapKey(*Form->EngineOfflineButton);
    EXPECT_FALSE(Form->PopupTimer->Enabled());
    EXPECT_EQ(offline.OutputValue, 0.0f);
    EXPECT_EQ(offline.FlashLevel, 0);
    EXPECT_EQ(HoldInformationShown(), 1);
}

TEST_F(ControlRoomFormTest, TheMasterSectionsKeysActOnThePanelAndTheLEDFollowsReturnToAudio) {
    tSurface& s = AddSurface(std::make_unique<tSurface>(1, true));
    tMasterSection* m = s.MasterSection();
    ASSERT_NE(m, nullptr);
    Form->InitialAssignment();
    tSurfaceAssigner::SimulateSwitch(m->GetHeadphoneMuteSwitch(0));
    Settle();
    EXPECT_EQ(CR->HeadphoneMuteControl->OutputValue, 1.0f);
    EXPECT_EQ(Form->HeadphoneMuteButton->Value(), 1);

    // The LED follows the key also when the value comes from the controller.
    tSurfaceLed* led = m->GetReturnToAudioLed();
    ASSERT_NE(led, nullptr);
    Form->ReturnToAudioButton->SetValue(1);
    EXPECT_EQ(led->Brightness(), 15);
    Form->ReturnToAudioButton->SetValue(0);
    EXPECT_EQ(led->Brightness(), 0);
}

} // namespace

} // namespace zx::test_ControlRoomFormTest
