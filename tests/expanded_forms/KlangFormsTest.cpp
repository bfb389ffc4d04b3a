// The KLANG panel and head opened by a bank strip through the program's opener on a loaded
// session with KLANG: the panel's controls bound to aux send parameters 11 to 17, strips 6 to 12
// of surface 1's first aux row on the surface emulator, fingers on its keys, the head opened by
// a finger on the small joystick, the head's mode zones and drags, copying from another send,
// the remote clients' 2800/6, the surfaces' KLANG view and the panel's and head's pictures.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/KlangExpanded.h"
#include "expanded_forms/forms/KlangJoystick.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SessionState.h"
#include "foundation/SurfaceCalls.h"
#include "modules/SendModules.h"
#include "platform/Graphics.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "session/ConsoleSession.h"
#include "surfaces/SurfaceSections.h"
#include "tests/expanded_forms/AuxSendsFormSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Sliders32.h"

namespace zx::test_KlangFormsTest {

namespace {

using namespace zx::auxsendsformtest;

constexpr uint16_t KlangEnabled = 0x0008;
constexpr uint16_t MonoInput = 0x0100, StereoInput = 0x0108;
using tRemote = std::tuple<int32_t, int32_t, int32_t, int32_t>;

// Six mono and two stereo auxes; inputs 0100 .. 0107 mono, 0108 .. 010B stereo.
class KlangForms : public AuxSendsFormFixture {
protected:
    KlangForms() {
        SessionRecord = RecWithAuxes(6, 2);
        SessionRecord.ExternalOptions |= KlangEnabled;
    }
    void SetUp() override {
        AuxSendsFormFixture::SetUp();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions |= KlangEnabled;
        ASSERT_TRUE(Console()->IsKlangEnabled());
        Links.OnSendRemoteCommand = [this](int32_t C, int32_t Sub, int32_t V, int32_t I) { Remote.emplace_back(C, Sub, V, I); };
    }
    void TearDown() override {
        if (TKlangExpandedForm* f = Klang()) f->Close();
        Flush();
        AuxSendsFormFixture::TearDown();
    }
    static void Flush() {
        Settle();
        ProcessInputQueue();
        MainThreadQueue().Drain();
    }
    static TKlangExpandedForm* Klang(int32_t Screen = 1) {
        return dynamic_cast<TKlangExpandedForm*>(ChannelFormGlobals().Screens[static_cast<size_t>(Screen)].KlangForm);
    }
    static tAuxSendModule* SendOf(uint16_t ChannelID, int32_t Aux) {
        const tChannel* aux = Console()->FindChannel(ctAuxOutputs, static_cast<uint16_t>(Aux));
        tChannel* channel = Console()->FindChannelID(ChannelID);
        return aux && channel ? dynamic_cast<tAuxSendModule*>(channel->FindModule(mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID)))
                              : nullptr;
    }
    static tController* Par(tAuxSendModule& Send, uint8_t Parameter) {
        return Send.Channel()->FindController(mtAuxSend, Send.ID.Band, Parameter);
    }
    static void Hold(tAuxSendModule& Send, uint8_t Parameter, float Value) {
        Par(Send, Parameter)->SetFromSnapshot(true, Value);
        Settle();
    }
    // The send in Mode, shown by strip 1's KLANG panel on screen 1.
    TKlangExpandedForm* Open(tAuxSendModule& Send, float Mode = KlangMode3D) {
        Hold(Send, 11, Mode);
        Strip1->DisplayKlangExpanded(Send, 1);
        Flush();
        return Klang();
    }
    // A window of its own at the origin, so that fingers and pictures reach it.
    static void OnItsOwn(TChannelForm& F) {
        F.SetParent(nullptr);
        F.SetBounds(0, 0, F.Width(), F.Height());
        F.Show();
    }
    static void Finger(TChannelForm& F, const TControl& C) {
        const int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
        SimulateTouch(F, TTouchAction::Down, x, y);
        SimulateTouch(F, TTouchAction::Up, x, y);
        Flush();
    }
    // A finger down at the first point, moved through the others, lifted at the last.
    static void Drag(TChannelForm& F, const std::vector<TPoint>& Path) {
        SimulateTouch(F, TTouchAction::Down, Path.front().X, Path.front().Y);
        for (size_t i = 1; i < Path.size(); ++i) SimulateTouch(F, TTouchAction::Move, Path[i].X, Path[i].Y);
        SimulateTouch(F, TTouchAction::Up, Path.back().X, Path.back().Y);
        Flush();
    }
    // The head above the panel, opened by a finger on the small joystick, then on its own.
    TKlangHeadForm* OpenHead(TKlangExpandedForm& F) {
        OnItsOwn(F);
        Finger(F, *F.KlangJoystick);
        TKlangHeadForm* head = F.ExpandedHeadForm;
        if (head) OnItsOwn(*head);
        return head;
    }
    tChannelSection& Section1() { return *S->GetChannelSection(1); }
    TComponent* RowRotary(int32_t Strip) { return Section1().GetChannelRotary(1, Strip)->BoundComponent(); }
    TComponent* RowSwitch(int32_t Strip) { return Section1().GetChannelSwitch(1, Strip)->Indicator(); }
    int32_t Lamp(int32_t Strip) { return Section1().GetChannelSwitch(1, Strip)->Led()->Brightness(); }
    static int32_t LogicalOf(const tAuxSendModule& Send) {
        return Console()->FindChannelID(static_cast<uint16_t>(0x0500 + Send.ID.Band))->DataRec.nLogicalChannel;
    }

    testsupport::tLinkCallsDouble Links;
    std::vector<tRemote> Remote;
};

// Strip 1 opens the panel for its send to aux 1: every control bound to the send's KLANG
// parameters, the labels to the channel and the aux; the panel at the screen's bottom right;
// strips 6 .. 12 of the first aux row taken as the table gives; the remote clients hear 2800/6.
// Closing lets the strips go and tells the remote clients -1.
TEST_F(KlangForms, TheStripOpensThePanelBoundToTheSendAndItsSurfaceStrips) {
    tAuxSendModule& send = *SendOf(MonoInput, 1);
    TKlangExpandedForm* f = Open(send);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->AuxSendModule, &send);
    EXPECT_EQ(f->Channel, Input);
    EXPECT_EQ(f->nWS, 1);
    EXPECT_EQ(f->ClientHeight(), 130);
    // Two narrower than designed, its right edge at 1536.
    EXPECT_EQ(f->Left() + f->Width() + 2, 1538);
    EXPECT_EQ(f->Top(), 1024 - f->Height());
    EXPECT_EQ(f->Parent(), Strip1->Parent());
    const struct {
        tIndicator32* Control;
        uint8_t Parameter;
    } bound[] = {{f->KlangModeButton, 11}, {f->KlangLevelKnob, 12},   {f->KlangLevelReadout, 12},
                 {f->KlangOnButton, 13},   {f->KlangJoystick, 14},    {f->AzimuthKnob, 14},
                 {f->AzimuthReadout, 14},  {f->ElevationKnob, 15},    {f->ElevationReadout, 15},
                 {f->WidthKnob, 16},       {f->KlangSoloButton, 17}};
    for (const auto& b : bound) {
        SCOPED_TRACE(b.Control->Name());
        EXPECT_EQ(b.Control->TagController, Par(send, b.Parameter));
    }
    EXPECT_EQ(f->KlangAuxLabel->TagController, Console()->FindChannelID(0x0500 + send.ID.Band)->FindController(11, 0, 255));
    EXPECT_EQ(f->KlangChannelLabel->TagController, Input->FindController(1, 0, 255));
    EXPECT_FALSE(f->WidthKnob->Visible()) << "a mono channel has no width";
    EXPECT_EQ(f->KlangJoystick->Mode(), KlangMode3D);
    EXPECT_EQ(f->Klang3DButton->Value(), 1);
    EXPECT_EQ(Remote, (std::vector<tRemote>{{2800, 6, LogicalOf(send), 1}}));

    const std::array<TComponent*, 7> rotaries{nullptr, f->AzimuthKnob, nullptr, f->ElevationKnob, nullptr, nullptr,
                                              f->KlangLevelKnob};
    const std::array<TComponent*, 7> switches{nullptr, f->KlangMonoButton, f->KlangStereoButton, f->Klang3DButton,
                                              f->KlangI3DButton, f->KlangSoloButton, f->KlangOnButton};
    for (int32_t s = 6; s <= 12; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(RowRotary(s), rotaries[static_cast<size_t>(s - 6)]);
        EXPECT_EQ(RowSwitch(s), switches[static_cast<size_t>(s - 6)]);
    }
    // Strips 7 .. 10 light the mode.
    for (int32_t s = 7; s <= 10; ++s) EXPECT_EQ(Lamp(s), s == 9 ? 15 : 0) << s;

    Remote.clear();
    std::weak_ptr<bool> alive = f->AliveToken();
    f->CloseButton->OnChange(f->CloseButton);
    Flush();
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(Klang(), nullptr);
    EXPECT_EQ(Remote, (std::vector<tRemote>{{2800, 6, -1, 1}}));
    for (int32_t s = 6; s <= 12; ++s) {
        EXPECT_EQ(RowRotary(s), nullptr) << s;
        EXPECT_EQ(RowSwitch(s), nullptr) << s;
    }
}

// Fingers on the mode keys set parameter 11; the keys, the joystick, the azimuth knob's range
// and the surface lamps of strips 7 .. 10 follow.
TEST_F(KlangForms, ModeKeysSetTheModeAndTheViewFollows) {
    tAuxSendModule& send = *SendOf(MonoInput, 1);
    TKlangExpandedForm* f = Open(send);
    ASSERT_NE(f, nullptr);
    const struct {
        tPXButton32* TKlangExpandedForm::*Key;
        int32_t Mode;
        float AzimuthMin;
    } keys[] = {{&TKlangExpandedForm::KlangMonoButton, 1, -180}, {&TKlangExpandedForm::KlangStereoButton, 2, -90},
                {&TKlangExpandedForm::KlangI3DButton, 4, -180},  {&TKlangExpandedForm::Klang3DButton, 3, -180},
                {&TKlangExpandedForm::KlangStereoButton, 2, -90}, {&TKlangExpandedForm::KlangStereoButton, 2, -90}};
    OnItsOwn(*f);
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Mode);
        Finger(*f, *(f->*k.Key));
        EXPECT_EQ(Par(send, 11)->OutputValue, k.Mode);
        int32_t m = 1;
        for (tPXButton32* b : {f->KlangMonoButton, f->KlangStereoButton, f->Klang3DButton, f->KlangI3DButton})
            EXPECT_EQ(b->Value(), m++ == k.Mode ? 1 : 0) << b->Name();
        EXPECT_EQ(f->KlangJoystick->Mode(), k.Mode);
        EXPECT_EQ(f->KlangJoystick->CurveMin(), k.AzimuthMin);
        EXPECT_EQ(f->AzimuthKnob->CurveMin(), k.AzimuthMin);
        for (int32_t s = 7; s <= 10; ++s) EXPECT_EQ(Lamp(s), s == 6 + k.Mode ? 15 : 0) << s;
    }
}

// The surface's rotaries and keys of strips 7, 9, 11 and 12 drive azimuth, elevation, solo
// and level; the LCD texts name them.
TEST_F(KlangForms, TheSurfaceStripsDriveTheSendAndNameIt) {
    tAuxSendModule& send = *SendOf(MonoInput, 1);
    TKlangExpandedForm* f = Open(send);
    ASSERT_NE(f, nullptr);
    const float azimuth = Par(send, 14)->OutputValue, elevation = Par(send, 15)->OutputValue,
                level = Par(send, 12)->OutputValue;
    Turn(1, 6, 5);
    Turn(1, 8, -3);
    Turn(1, 11, 4);
    Settle();
    EXPECT_GT(Par(send, 14)->OutputValue, azimuth);
    EXPECT_LT(Par(send, 15)->OutputValue, elevation);
    EXPECT_GT(Par(send, 12)->OutputValue, level);
    const float solo = Par(send, 17)->OutputValue;
    Press(1, 10);
    Settle();
    EXPECT_NE(Par(send, 17)->OutputValue, solo);

    const struct {
        uint8_t Parameter;
        const char *Line1, *Line2, *Line3;
    } texts[] = {{12, "KLANG", "LEVEL", "ON/OFF"},   {14, "KLANG", "AZIMUTH", "SOLO"},
                 {15, "KLANG", "ELEVATION", "SOLO"}, {16, "KLANG", "WIDTH", "SOLO"}};
    for (const auto& t : texts) {
        std::array<std::string, 3> lines;
        uint32_t colour = 0;
        f->GetControllerLCDText((f->AzimuthKnob->MessageHeader & 0xFFFFFF00u) | t.Parameter, lines, colour);
        EXPECT_EQ(lines, (std::array<std::string, 3>{t.Line1, t.Line2, t.Line3})) << int(t.Parameter);
    }
    EXPECT_EQ(f->GetAssociatedButton(f->KlangLevelKnob->MessageHeader), f->KlangOnButton);
    EXPECT_EQ(f->GetAssociatedButton(f->AzimuthKnob->MessageHeader), f->KlangSoloButton);
}

// A finger on the small joystick opens the head above the panel and a second closes it; the
// screen remembers it, so the next panel of the screen comes with its head.
TEST_F(KlangForms, TheSmallJoystickTogglesTheHeadWhichTheScreenRemembers) {
    tAuxSendModule& send = *SendOf(MonoInput, 1);
    TKlangExpandedForm* f = Open(send);
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    Finger(*f, *f->KlangJoystick);
    TKlangHeadForm* head = f->ExpandedHeadForm;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->ClientWidth(), 336);
    EXPECT_EQ(head->Left(), f->Left());
    EXPECT_EQ(head->Top(), f->Top() - head->Height());
    EXPECT_EQ(head->AuxSendModule, &send);
    EXPECT_EQ(head->KlangJoystick->TagController, Par(send, 14));
    EXPECT_EQ(head->KlangElevationSlider->TagController, Par(send, 15));
    EXPECT_EQ(head->ModeTallyButton->TagController, Par(send, 11));
    EXPECT_EQ(head->WidthTallySlider->TagController, Par(send, 16));
    EXPECT_TRUE(KlangHeadShown()[1]);

    // Another send: the head follows it.
    tAuxSendModule& other = *SendOf(MonoInput, 2);
    Hold(other, 11, KlangModeStereo);
    Strip1->DisplayKlangExpanded(other, 1);
    Flush();
    ASSERT_EQ(Klang(), f);
    EXPECT_EQ(f->ExpandedHeadForm, head);
    EXPECT_EQ(head->KlangJoystick->TagController, Par(other, 14));
    EXPECT_EQ(head->KlangJoystick->Mode(), KlangModeStereo);

    // Closing the panel closes the head; the next panel brings it back.
    std::weak_ptr<bool> headAlive = head->AliveToken();
    f->Close();
    Flush();
    EXPECT_TRUE(headAlive.expired());
    f = Open(send);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->ExpandedHeadForm, nullptr);
    OnItsOwn(*f);
    Finger(*f, *f->KlangJoystick);
    EXPECT_EQ(f->ExpandedHeadForm, nullptr);
    EXPECT_FALSE(KlangHeadShown()[1]);
    f->Close();
    Flush();
    f = Open(send);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ExpandedHeadForm, nullptr);

    // A head its owner frees without closing it is not reached again: the next finger opens a
    // new one, and the panel closes cleanly.
    OnItsOwn(*f);
    Finger(*f, *f->KlangJoystick);
    ASSERT_NE(f->ExpandedHeadForm, nullptr);
    std::weak_ptr<bool> freed = f->ExpandedHeadForm->AliveToken();
    f->ExpandedHeadForm->Free();
    ASSERT_TRUE(freed.expired());
    Finger(*f, *f->KlangJoystick);
    ASSERT_NE(f->ExpandedHeadForm, nullptr);
    EXPECT_FALSE(f->ExpandedHeadForm->AliveToken().expired());
    f->Close();
    Flush();
    EXPECT_EQ(Klang(), nullptr);
}

// A finger on the head chooses the mode by where it lands (the joystick's centre is 137, 122):
// within 5 pixels mono (not while a stereo source sits near the middle), up to 64 across and 71
// along stereo, further out 3D, or i3D kept. A new mode places the source where the finger is.
TEST_F(KlangForms, AFingerOnTheHeadChoosesTheModeByItsDistance) {
    tAuxSendModule& send = *SendOf(MonoInput, 1);
    TKlangExpandedForm* f = Open(send);
    ASSERT_NE(f, nullptr);
    TKlangHeadForm* head = OpenHead(*f);
    ASSERT_NE(head, nullptr);
    const int32_t x0 = head->KlangJoystick->Left(), y0 = head->KlangJoystick->Top();
    const struct {
        float Before, Azimuth;
        int32_t X, Y;
        float Mode, AzimuthAfter;
    } cases[] = {
        {3, 50, 137, 122, 1, 0},       // the middle: mono (the console holds a mono source ahead)
        {3, 50, 142, 127, 1, 0},       // 5 pixels off
        {3, 50, 143, 122, 2, 8},       // 6 across: stereo at ((143 - 74) x 256) div 127 = 139
        {3, 50, 201, 122, 2, 90},      // 64 across: 256, the right end
        {3, 50, 137, 193, 2, -1},      // 71 along: 126
        {1, 0, 202, 122, 3, 90},       // 65 across: 3D, the source on the circle's right
        {1, 0, 137, 194, 3, -180},     // 72 along: 3D at the bottom
        {4, 30, 40, 122, 4, 30},       // i3D kept: the same mode moves nothing
        {2, 0, 137, 122, 2, 0},        // a stereo source in the middle stays stereo
        {2, 80, 137, 122, 1, 0},       // one at the side: mono
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y) + " from " + std::to_string(int(c.Before)));
        Hold(send, 11, c.Before);
        Hold(send, 14, c.Azimuth);
        ASSERT_EQ(head->KlangJoystick->Mode(), c.Before);
        SimulateTouch(*head, TTouchAction::Down, x0 + c.X, y0 + c.Y);
        SimulateTouch(*head, TTouchAction::Up, x0 + c.X, y0 + c.Y);
        Flush();
        EXPECT_EQ(Par(send, 11)->OutputValue, c.Mode);
        EXPECT_EQ(Par(send, 14)->OutputValue, c.AzimuthAfter);
        EXPECT_EQ(head->KlangJoystick->Mode(), c.Mode);
        EXPECT_EQ(f->KlangJoystick->Mode(), c.Mode) << "the panel follows";
        EXPECT_EQ(head->KlangElevationSlider->Color(), c.Mode >= 3 ? TKlangHeadForm::ElevationColour
                                                                   : TKlangHeadForm::ElevationOffColour);
    }
}

// Drags on the head: in 3D the source follows the circle point nearest the finger; in stereo one
// step per pixel across; the elevation bar follows the finger up; on a stereo channel in 3D a
// width handle dragged to the right of the head sets the width to twice its angle from the
// source.
TEST_F(KlangForms, DragsOnTheHeadMoveAzimuthElevationAndWidth) {
    tAuxSendModule& send = *SendOf(StereoInput, 3);
    ASSERT_NE(&send, nullptr);
    TKlangExpandedForm* f = Open(send);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->WidthKnob->Visible()) << "a stereo channel has a width";
    EXPECT_EQ(RowRotary(8), f->WidthKnob);
    TKlangHeadForm* head = OpenHead(*f);
    ASSERT_NE(head, nullptr);
    tKlangJoystick& j = *head->KlangJoystick;
    EXPECT_TRUE(j.StereoSource());
    const int32_t x0 = j.Left(), y0 = j.Top(), cx = x0 + 137, cy = y0 + 122;

    // 3D: a finger outside the stereo band keeps the mode and only looks for a handle; the
    // source follows to the right of the head, then to the top.
    Hold(send, 14, 0);
    Hold(send, 16, 60);
    Drag(*head, {{cx - 80, cy - 80}, {cx + 102, cy}, {cx + 60, cy - 20}, {cx, cy - 102}});
    EXPECT_EQ(Par(send, 11)->OutputValue, KlangMode3D);
    EXPECT_NEAR(Par(send, 14)->OutputValue, 0, 1.0f);
    Drag(*head, {{cx - 80, cy - 80}, {cx + 102, cy}});
    EXPECT_EQ(Par(send, 14)->OutputValue, 90);

    // The right handle stands at azimuth + 30 + 180 degrees, up and right of the head (as drawn):
    // dragged to the right of the head (89.65 degrees) the width becomes about 2 x 90, the
    // range's end.
    Hold(send, 14, 0);
    head->PaintNow();
    const TRect right = j.rStereoWidths[1];
    ASSERT_FALSE(right.IsEmpty());
    EXPECT_GT(right.Left, 137);
    EXPECT_LT(right.Top, 122 - 71);
    Drag(*head, {{x0 + right.Left + 7, y0 + right.Top + 7}, {cx + 50, cy + 50}, {cx + 102, cy}});
    EXPECT_NEAR(Par(send, 16)->OutputValue, 179, 1.5f);
    EXPECT_NEAR(Par(send, 14)->OutputValue, 0, 1.0f) << "the handle leaves the source";
    EXPECT_NEAR(j.StereoWidth(), Par(send, 16)->OutputValue, 0.8f);

    // Stereo: a finger across the head puts the source under it, then 20 pixels right (the
    // handle the last finger held lets go).
    Drag(*head, {{cx + 20, cy}, {cx + 30, cy}, {cx + 40, cy}});
    EXPECT_EQ(Par(send, 11)->OutputValue, KlangModeStereo);
    const int32_t start = ((137 + 20 - 74) * 256) / (275 - 148);
    EXPECT_EQ(j.Value(), start + 20);
    EXPECT_NEAR(Par(send, 14)->OutputValue, -90 + (start + 20) * 180.0f / 255, 0.5f);

    // The elevation bar: 60 pixels up from the middle are 60 steps of 180 / 255 degrees.
    tKlangElevationSlider& e = *head->KlangElevationSlider;
    Hold(send, 11, KlangMode3D);
    Hold(send, 15, 0);
    const int32_t ex = e.Left() + 8, ey = e.Top() + 108;
    Drag(*head, {{ex, ey}, {ex, ey - 30}, {ex, ey - 60}});
    EXPECT_NEAR(Par(send, 15)->OutputValue, 60 * 180.0f / 255, 1.0f);
}

// "copy" makes the send the source of every screen's "copy from" key, which shows both names;
// "copy from" on another send's panel copies the seven KLANG settings. A source taken off KLANG
// by the aux sends form's KLANG select is dropped at once; a closed session drops it too.
TEST_F(KlangForms, CopyFromAnotherSendAndTheSourceDropped) {
    tAuxSendModule& a = *SendOf(StereoInput, 1);
    tAuxSendModule& b = *SendOf(StereoInput, 2);
    Hold(a, 11, KlangModeI3D);
    Hold(a, 12, -12);
    Hold(a, 13, 1);
    Hold(a, 14, 45);
    Hold(a, 15, -30);
    Hold(a, 16, 90);
    Hold(a, 17, 1);
    TKlangExpandedForm* f = Open(a, KlangModeI3D);
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    EXPECT_FALSE(f->CopyFromButton->Enabled());
    Finger(*f, *f->KlangCopyButton);
    EXPECT_EQ(KlangCopySource(), &a);
    EXPECT_EQ(f->KlangCopyButton->Value(), 0);
    EXPECT_TRUE(f->CopyFromButton->Enabled());
    const std::string caption = f->CopyFromButton->Caption();
    const tChannel& channel = *a.Channel();
    const std::string name = channel.DataRec.Title.str(), aux = Console()->FindChannelID(0x0500 + a.ID.Band)->DataRec.Title.str();
    EXPECT_EQ(caption.substr(0, 10 + name.size()), "copy from_" + name);
    EXPECT_EQ(caption.substr(caption.size() - aux.size()), aux);
    const std::string spaces = caption.substr(10 + name.size(), caption.size() - aux.size() - 10 - name.size());
    EXPECT_GE(spaces.size(), 2u);
    EXPECT_EQ(spaces.find_first_not_of(' '), std::string::npos);
    EXPECT_GE(TextWidthOf(f->CopyFromButton->Font(), name + spaces + aux), f->CopyFromButton->Width() - 6);
    EXPECT_LT(TextWidthOf(f->CopyFromButton->Font(), name + spaces.substr(1) + aux), f->CopyFromButton->Width() - 6);

    Hold(b, 11, KlangModeMono);
    Strip1->DisplayKlangExpanded(b, 1);
    Flush();
    ASSERT_EQ(Klang(), f);
    Finger(*f, *f->CopyFromButton);
    for (uint8_t p = 11; p <= 17; ++p) EXPECT_EQ(Par(b, p)->OutputValue, Par(a, p)->OutputValue) << int(p);
    EXPECT_EQ(Par(b, 16)->OutputValue, 90);
    EXPECT_EQ(f->CopyFromButton->Value(), 0);

    // The aux sends form's KLANG select takes the source's KLANG away: the key goes dark at once.
    TAuxSendsForm* sends = AuxSendsFormFixture::Open(1);
    ASSERT_NE(sends, nullptr);
    AuxSendsFormFixture::OnItsOwn(*sends);
    tAuxSendModule& mono = *SendOf(MonoInput, 1);
    Hold(mono, 11, KlangMode3D);
    SetKlangCopySource(&mono);
    Strip1->DisplayKlangExpanded(b, 1);
    Flush();
    f = Klang();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->CopyFromButton->Enabled());
    Tap(*sends, *sends->KlangSelectButton);
    const tIndicator32& cell = *Cell(*sends, 0, tSlot::csGain);
    TPoint at{cell.Left() + 5, cell.Top() + 5};
    for (const TControl* up = cell.Parent(); up && up != sends; up = up->Parent()) {
        at.X += up->Left();
        at.Y += up->Top();
    }
    SimulateTouch(*sends, TTouchAction::Down, at.X, at.Y);
    Flush();
    EXPECT_EQ(Par(mono, 11)->NextValue, 0);
    ASSERT_EQ(Klang(), f);
    EXPECT_EQ(KlangCopySource(), nullptr);
    EXPECT_FALSE(f->CopyFromButton->Enabled());
    EXPECT_EQ(f->CopyFromButton->Caption(), "copy from_");
    SimulateTouch(*sends, TTouchAction::Up, at.X, at.Y);
    Flush();
    EXPECT_EQ(Klang(), nullptr) << "the release closes the KLANG panel for a send without KLANG";
    sends->Close();
    Flush();

    // The source goes with its session: a load puts a fresh one in place.
    SetKlangCopySource(&a);
    ASSERT_EQ(KlangCopySource(), &a);
    CloseConsoleSession();
    SwapSession(nullptr).reset();
    EXPECT_EQ(KlangCopySource(), nullptr);
}

// The aux sends form's KLANG select: a finger on a send without KLANG gives it 3D and the release
// opens the screen's KLANG panel on that send; the surfaces' KLANG view (the selected strip's
// send to the soloed aux) opens and closes through the program's opener.
TEST_F(KlangForms, TheWaitingCallersOpenThePanel) {
    TAuxSendsForm* sends = AuxSendsFormFixture::Open(1);
    ASSERT_NE(sends, nullptr);
    AuxSendsFormFixture::OnItsOwn(*sends);
    Tap(*sends, *sends->KlangSelectButton);
    Tap(*sends, *Cell(*sends, 1, tSlot::csGain));
    tAuxSendModule& second = *SendOf(MonoInput, 2);
    EXPECT_EQ(Par(second, 11)->OutputValue, KlangMode3D);
    ASSERT_NE(Klang(), nullptr);
    EXPECT_EQ(Klang()->AuxSendModule, &second);
    // It takes strips 6 .. 12 of the first row from the aux sends form, and gives them back.
    EXPECT_EQ(RowRotary(5), Cell(*sends, 4, tSlot::csGain));
    EXPECT_EQ(RowRotary(7), Klang()->AzimuthKnob);
    EXPECT_EQ(RowSwitch(8), Klang()->KlangStereoButton);
    Klang()->Close();
    Flush();
    EXPECT_EQ(RowRotary(7), Cell(*sends, 6, tSlot::csGain));
    EXPECT_EQ(RowRotary(8), Cell(*sends, 7, tSlot::csGain));
    EXPECT_EQ(RowRotary(12), nullptr) << "no eleventh aux";
    sends->Close();
    Flush();

    ChannelBanks()->Bank(BankA)->AssignedStrip = 1;
    tAuxSendModule& first = *SendOf(MonoInput, 1);
    const uint16_t auxID = static_cast<uint16_t>(0x0500 + first.ID.Band);
    Hold(first, 11, 0);
    EXPECT_FALSE(SurfaceCalls().DisplayKlangProcessing(1, auxID));
    EXPECT_EQ(Klang(), nullptr);
    Hold(first, 11, KlangModeStereo);
    EXPECT_TRUE(SurfaceCalls().DisplayKlangProcessing(1, auxID));
    ASSERT_NE(Klang(), nullptr);
    EXPECT_EQ(Klang()->AuxSendModule, &first);
    Hold(first, 11, 0);
    EXPECT_FALSE(SurfaceCalls().DisplayKlangProcessing(1, auxID));
    Flush();
    EXPECT_EQ(Klang(), nullptr);

    // A soloed aux, with solo showing KLANG: the selected strip's send opens, and goes with the
    // solo.
    ConsoleMapGlobals().ConsoleOptions.SoloDisplaysAuxNode = 2;
    Hold(first, 11, KlangMode3D);
    ShowAuxNodeProcessing(auxID);
    Flush();
    ASSERT_NE(Klang(), nullptr);
    EXPECT_EQ(Klang()->AuxSendModule, &first);
    CloseAuxNodeProcessing();
    Flush();
    EXPECT_EQ(Klang(), nullptr);
}

// The panel with a mono channel's send in 3D, a stereo channel's in stereo (width shown) and the
// head of a stereo source in 3D with its width handles, in stereo and in mono, against their
// reviewed pictures.
TEST_F(KlangForms, ThePanelAndTheHeadAsDrawn) {
    tAuxSendModule& mono = *SendOf(MonoInput, 1);
    Hold(mono, 14, 45);
    Hold(mono, 15, 20);
    Hold(mono, 12, -6);
    Hold(mono, 13, 1);
    TKlangExpandedForm* f = Open(mono);
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    ExpectPicture(*f, "klang_panel_3d");

    tAuxSendModule& stereo = *SendOf(StereoInput, 3);
    Hold(stereo, 14, -30);
    Hold(stereo, 16, 80);
    Hold(stereo, 17, 1);
    Strip1->DisplayKlangExpanded(stereo, 1);
    Hold(stereo, 11, KlangModeStereo);
    Flush();
    OnItsOwn(*f);
    ExpectPicture(*f, "klang_panel_stereo");

    Hold(stereo, 11, KlangMode3D);
    Hold(stereo, 15, -45);
    TKlangHeadForm* head = OpenHead(*f);
    ASSERT_NE(head, nullptr);
    ExpectPicture(*head, "klang_head_3d_width");
    // Stereo: the source on the line across the head, no handles, the bar grey; mono: the middle.
    const struct {
        float Mode;
        const char* Picture;
    } modes[] = {{KlangModeStereo, "klang_head_stereo"}, {KlangModeMono, "klang_head_mono"}};
    for (const auto& m : modes) {
        Hold(stereo, 11, m.Mode);
        Hold(stereo, 14, -30);
        Hold(stereo, 15, 0);
        ExpectPicture(*head, m.Picture);
    }
}

} // namespace

} // namespace zx::test_KlangFormsTest
