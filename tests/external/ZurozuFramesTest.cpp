// The Zurozu DeviceID picker as the device list opens it, driven by touches and the mouse, and
// the meter bridge indicator of a paired socket: what it registers with and the states it
// draws, against reference pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "external/CueRelayCalls.h"
#include "external/ExternalControlCommand.h"
#include "external/ProtocolLists.h"
#include "external/ZurozuReceivers.h"
#include "external/forms/ExternalControlForm.h"
#include "external/forms/ZurozuFrames.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/ConfirmForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ZurozuFramesTest {

namespace {

using F = TExternalControlForm;

std::string PicturesFolder() {
    return testsupport::TestFolder("ZX_ZUROZU_PICTURES_DIR", "../tests/external/zurozu_pictures");
}

class ZurozuFramesTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("zurozu.ses", 14));
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
    }
    void TearDown() override {
        if (TExternalControlForm* f = ExternalControlForm()) f->Free();
        paneltest::TakePopups();
        MainThreadQueue().Drain();
        ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled = false;
        MainFormFixture::TearDown();
    }
    static tConnectionRec* AddZurozu(int32_t DeviceID) {
        tConnectionRec* r = AddConnection(OSCConnectionsList());
        r->Name = "Zurozu";
        r->IPAddress = "10.0.0." + std::to_string(DeviceID);
        r->SendPort = 6414;
        r->ReceivePort = 6414;
        r->DeviceID = DeviceID;
        r->Flags = static_cast<uint16_t>(1u << cfZurozu);
        return r;
    }
    static TPoint InForm(const TControl& C) {
        TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
        for (const TControl* c = C.Parent(); c && !dynamic_cast<const TCustomForm*>(c); c = c->Parent()) {
            p.X += c->Left();
            p.Y += c->Top();
        }
        return p;
    }
    externaltest::tStandIns StandIns;
};

// The picker of a device with DeviceID 4 while 1, 4 and 11 are in use, opened by a touch on its
// cell in edit mode; a touch on row 7 gives 13, the mouse on "2-A" gives 3.
TEST_F(ZurozuFramesTest, ThePickerChoosesAFreeDeviceID) {
    AddZurozu(1);
    tConnectionRec* four = AddZurozu(4);
    AddZurozu(11);
    CommandList().Execute(ExternalControlSection, 0, 0, 1, false);
    MainThreadQueue().Drain();
    F* f = ExternalControlForm();
    ASSERT_NE(f, nullptr);
    paneltest::TakePopups();
    TSnDNexusDeviceIDFrame* picker = f->DeviceIDPicker;
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->Visible());
    EXPECT_EQ(picker->Width(), 2 * 50 + 15);
    EXPECT_EQ(picker->Height(), 10 * 26 + 10);

    paneltest::Tap(*f, *f->EditButton);
    const auto tapCell = [&](int32_t Row) {
        const TRect r = f->Grid->CellRect(F::DeviceIDColumn, Row);
        paneltest::TapAt(*f, f->Grid->Left() + 1 + r.Left + 5, f->Grid->Top() + 1 + r.Top + 5);
        MainThreadQueue().Drain();
    };
    tapCell(2);
    ASSERT_TRUE(picker->Visible());
    EXPECT_NE(f->Grid->Col(), F::DeviceIDColumn);
    const TRect cell = f->Grid->CellRect(F::DeviceIDColumn, 2);
    EXPECT_EQ(picker->Left() + picker->Width(), f->Grid->Left() + f->Grid->BorderWidth() + cell.Left);
    const struct {
        int32_t Tag;
        const char* Caption;
        bool Down, Enabled;
    } buttons[] = {{1, "1-A", false, false}, {2, "1-B", false, true}, {3, "2-A", false, true},
                   {4, "2-B", true, true},   {9, "5-A", false, true}, {10, "5-B", false, true},
                   {11, "6", false, false},  {13, "7", false, true},  {19, "10", false, true}};
    for (const auto& b : buttons) {
        tPXButton32* button = picker->ButtonOf(b.Tag);
        ASSERT_NE(button, nullptr) << b.Tag;
        EXPECT_EQ(button->Name(), "SelectButton" + std::to_string(b.Tag));
        EXPECT_EQ(button->Caption(), b.Caption);
        EXPECT_EQ(button->Value() != 0, b.Down) << b.Tag;
        EXPECT_EQ(button->Enabled(), b.Enabled) << b.Tag;
    }
    EXPECT_EQ(picker->ButtonOf(12), nullptr);
    EXPECT_EQ(picker->ButtonOf(11)->Width(), 2 * 50 + 5);
    EXPECT_EQ(picker->ButtonOf(19)->Top(), 9 * 26 + 5);
    EXPECT_EQ(picker->ButtonOf(2)->Left(), 50 + 10);

    const TPoint seven = InForm(*picker->ButtonOf(13));
    paneltest::TapAt(*f, seven.X, seven.Y);
    MainThreadQueue().Drain();
    EXPECT_EQ(four->DeviceID, 13);
    EXPECT_FALSE(picker->Visible());
    EXPECT_EQ(f->Grid->Cells(F::DeviceIDColumn, 2), "7");

    tapCell(1);
    ASSERT_TRUE(picker->Visible());
    EXPECT_FALSE(picker->ButtonOf(13)->Enabled());
    const TPoint twoA = InForm(*picker->ButtonOf(3));
    SimulateMouse(*f, TMouseAction::Down, mbLeft, twoA.X, twoA.Y);
    SimulateMouse(*f, TMouseAction::Up, mbLeft, twoA.X, twoA.Y);
    MainThreadQueue().Drain();
    EXPECT_EQ(GetConnection(OSCConnectionsList(), 0)->DeviceID, 3);
    EXPECT_EQ(f->Grid->Cells(F::DeviceIDColumn, 1), "2-A");
}

// Switching a Zurozu device on while external control is on announces its receiver; every
// switch takes the receivers' connections down. The list's clear-all stores the Zurozu set again.
TEST_F(ZurozuFramesTest, TheDeviceListAnnouncesReceiversAndStoresTheSet) {
    CreateZurozuReceivers();
    ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled = true;
    tConnectionRec* sideB = AddZurozu(4);
    sideB->IPAddress = "127.0.0.1";
    CommandList().Execute(ExternalControlSection, 6, 0, 1, false);
    CommandList().Execute(ExternalControlSection, 0, 0, 1, false);
    MainThreadQueue().Drain();
    F* f = ExternalControlForm();
    ASSERT_NE(f, nullptr);
    paneltest::TakePopups();
    const auto tapCell = [&](int32_t Col, int32_t Row) {
        const TRect r = f->Grid->CellRect(Col, Row);
        paneltest::TapAt(*f, f->Grid->Left() + 1 + r.Left + 5, f->Grid->Top() + 1 + r.Top + 5);
        MainThreadQueue().Drain();
    };
    tapCell(F::EnabledColumn, 1);
    ASSERT_TRUE(sideB->Has(cfEnabled));
    tZurozuReceiver* r = FindReceiver(2);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->Redundant());
    r->SetConnected(true, true);
    ASSERT_TRUE(r->Connected());
    tapCell(F::EnabledColumn, 1);
    EXPECT_FALSE(sideB->Has(cfEnabled));
    EXPECT_FALSE(r->Connected());

    StandIns.Clear("CueRelay");
    paneltest::Tap(*f, *f->ClearAllButton);
    MainThreadQueue().Drain();
    ASSERT_NE(f->ClearConfirmForm, nullptr);
    paneltest::Tap(*f->ClearConfirmForm, *f->ClearConfirmForm->YesButton);
    MainThreadQueue().Drain();
    EXPECT_NE(StandIns.Calls("CueRelay").find("\"/zurozu/channels/*/meters/value\""), std::string::npos);
    CommandList().Execute(ExternalControlSection, 6, 0, 0, false);
}

// The picker as drawn, on a form of its own: its buttons at their places, those in use dimmed
// (the current one's button holds its value but, not latching, draws no pressed look).
TEST_F(ZurozuFramesTest, ThePickerIsDrawnAsLaidOut) {
    TMainForm& main = *Form;
    main.Show();
    auto* picker = Make<TSnDNexusDeviceIDFrame>(&main, 10, nullptr);
    ASSERT_EQ(picker->Parent(), &main);
    std::bitset<256> used;
    for (int id : {1, 4, 11}) used.set(size_t(id));
    picker->Select(4, 1, used);
    ASSERT_TRUE(picker->Visible());
    EXPECT_EQ(picker->ButtonOf(19)->Top(), 9 * 26 + 5);
    EXPECT_EQ(picker->ButtonOf(2)->Left(), 50 + 10);
    // Nothing is called without a callback.
    picker->ButtonOf(13)->SetValue(1);
    picker->ButtonOf(13)->SetValue(0);
    picker->Invalidate();
    MainThreadQueue().Drain();
    const TBitmap32 picture = picker->Snapshot();
    testsupport::ExpectMatchesReference(picture, PicturesFolder() + "picker_row2_b.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_ZUROZU_PICTURES");
}

// A frame assigned to RF channel 12 of Zurozu ID 3 makes the receiver and the device, takes
// every change of the device and draws its states; unassigned it lets go and hides.
TEST_F(ZurozuFramesTest, TheIndicatorShowsItsChannelsStates) {
    CreateZurozuReceivers();
    ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled = true;
    TMainForm& main = *Form;
    auto* frame = Make<TZurozuBridgeIndicatorFrame>(&main);
    frame->SetParent(&main);
    frame->SetLeft(10);
    frame->SetTop(10);
    main.Show();
    frame->AssignID(3, 12);
    tZurozuDevice* d = FindZurozuDevice(3, 12);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Indicators(), std::vector<tZurozuIndicator*>{frame});
    EXPECT_EQ(FindReceiver(3)->SubscriptionQueue().count(12), 1u);
    EXPECT_TRUE(frame->Visible());

    const struct {
        const char* Picture;
        int32_t Power, Mute, BatteryState, Level, LinkState, Quality;
        const char* Battery;
        int32_t PowerGlyph, BatteryGlyph, LinkGlyph, RFGlyph;
    } states[] = {
        {"indicator_reset.png", 0, 0, 0, 0, 0, 0, "?", 0, 0, 0, 5},
        {"indicator_live.png", 1, 0, 3, 2, 1, 5, "85%", 1, 3, 8, 0},
        // A changing power leaves the lamp lit; values past the glyphs show the last one.
        {"indicator_muted_low.png", 2, 1, 9, 7, 2, 3, "5%", 1, 5, 17, 2},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.Picture);
        d->SetPower(s.Power);
        d->SetMute(s.Mute);
        d->SetBatteryState(s.BatteryState);
        d->SetNexLinkLevel(s.Level);
        d->SetNexLinkState(s.LinkState);
        d->SetQMeter(s.Quality);
        d->SetBatteryStr(s.Battery);
        EXPECT_EQ(frame->PowerIndicator->GlyphIndex(), s.PowerGlyph);
        EXPECT_EQ(frame->MuteIndicator->GlyphIndex(), s.Mute);
        EXPECT_EQ(frame->BatteryIndicator->GlyphIndex(), s.BatteryGlyph);
        EXPECT_EQ(frame->Sv1BatteryIndicator->GlyphIndex(), s.BatteryGlyph);
        EXPECT_EQ(frame->NextLinkIndicator->GlyphIndex(), s.LinkGlyph);
        EXPECT_EQ(frame->RFIndicator->GlyphIndex(), s.RFGlyph);
        EXPECT_EQ(frame->BatteryLabel->Caption(), s.Battery);
        frame->Invalidate();
        MainThreadQueue().Drain();
        const TBitmap32 picture = frame->Snapshot();
        testsupport::ExpectMatchesReference(picture, PicturesFolder() + s.Picture, 4, "ZX_WRITE_ZUROZU_PICTURES");
    }

    // The integration switched off hides it; the dedicated bridge's frame is narrower.
    SetZurozuIntegrationEnabled(false);
    EXPECT_FALSE(frame->Visible());
    SetZurozuIntegrationEnabled(true);
    EXPECT_TRUE(frame->Visible());
    frame->ResizeForDedicatedMeterBridge();
    EXPECT_EQ(frame->Width(), 37);
    frame->Invalidate();
    MainThreadQueue().Drain();
    testsupport::ExpectMatchesReference(frame->Snapshot(), PicturesFolder() + "indicator_dedicated.png", 4,
                                        "ZX_WRITE_ZUROZU_PICTURES");

    // Both sides up, then A down: the values stay; then B down: the frame shows the reset.
    tZurozuReceiver* r = FindReceiver(3);
    r->SetConnected(true, false);
    r->SetConnected(true, true);
    r->SetConnected(false, false);
    EXPECT_EQ(frame->BatteryLabel->Caption(), "5%");
    r->SetConnected(false, true);
    EXPECT_EQ(frame->BatteryLabel->Caption(), "?");
    EXPECT_EQ(frame->PowerIndicator->GlyphIndex(), 0);
    EXPECT_EQ(frame->MuteIndicator->GlyphIndex(), 0);
    EXPECT_EQ(frame->RFIndicator->GlyphIndex(), 5);
    EXPECT_EQ(frame->NextLinkIndicator->GlyphIndex(), 0);

    frame->AssignID(0, 0);
    EXPECT_TRUE(d->Indicators().empty());
    EXPECT_FALSE(frame->Visible());
    EXPECT_EQ(frame->fZurozuDeviceID, 0);
    // Freed while assigned, it lets go first.
    frame->AssignID(3, 12);
    frame->Free();
    EXPECT_TRUE(d->Indicators().empty());
}

} // namespace

} // namespace zx::test_ZurozuFramesTest
