// The Zurozu microphones panel beside the Audio I/O panel, as the program is wired: opened by
// the Audio I/O panel's button, following the socket touched there, pairing sockets with RF
// channels by touches (rippled over the sockets that follow), the receivers following the
// paired channels, "clear all" and the integration's switch; closed with the console's forms.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "channel_forms/forms/Channel.h"
#include "external/ZurozuCommands.h"
#include "external/ZurozuReceivers.h"
#include "external/forms/ZurozuIOForm.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "io/AudioIOCommands.h"
#include "io/ZurozuIOCalls.h"
#include "io/forms/AudioIOPanel.h"
#include "platform/Timers.h"
#include "platform/widgets/Input.h"
#include "session/SessionFormCalls.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/io/AudioIOPanelTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/ButtonList.h"
#include "ui/ConfirmForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ZurozuPanelTest {

namespace {

using namespace zx::testing;

constexpr int32_t kRack = 2;

class ZurozuPanelTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        sessiontest::BuildConsole(14, treetest::SmallRec());
        for (int32_t slot = 1; slot <= 16; ++slot) Rack(kRack).Card(slot) = tRackCardSlot{};
        Rack(kRack).Card(1).CardType = 2;
        audiopaneltest::AddRack(kRack, 2, 56);
        CreateZurozuReceivers();
        ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled = true;
    }
    void TearDown() override {
        if (TZurozuIOForm* z = ZurozuIOForm()) z->Free();
        if (AudioIOForm()) AudioIOForm()->Free();
        Flush();
        ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled = false;
        TouchFixture::TearDown();
    }
    TAudioIOForm& OpenAudioIO() {
        CommandList().Execute(AudioIOCommandSection, aioAudioIOPanel, 0, 1, true);
        TAudioIOForm* f = AudioIOForm();
        EXPECT_NE(f, nullptr);
        f->StartupTimer->Fire();
        for (int32_t row = 0; row < TAudioIOForm::PortRows; ++row)
            if (f->PortRacks[row] == kRack && f->PortButtons[row]->Visible()) TapControl(*f, *f->PortButtons[row]);
        Flush();
        return *f;
    }
    // A control's middle in the form's co-ordinates, through the frames it sits on.
    static void TapIn(TControl& Form, const TControl& C) {
        TPoint p = Centre(C);
        for (const TControl* c = C.Parent(); c && c != &Form; c = c->Parent()) {
            p.X += c->Left();
            p.Y += c->Top();
        }
        Tap(Form, p.X, p.Y);
        Settle();
        Flush();
    }
    static void TypeInto(tPXLabel32& Label, TZurozuIOForm& F, const std::string& Text) {
        TapIn(F, Label);
        ASSERT_NE(Label.Editor, nullptr);
        for (int i = 0; i < 8; ++i) SimulateKey(*Label.Editor, VK_BACK);
        for (char ch : Text) SimulateKey(*Label.Editor, static_cast<uint16_t>(ch), ch);
        SimulateKey(*Label.Editor, VK_RETURN, '\r');
        Flush();
    }
    // The socket's pairing controllers: paired (rounded) and the word.
    static std::pair<int32_t, uint32_t> Pairing(const tChannel* Ch) {
        const tController* type = Ch->FindController(mtInputSocket, 0, 200);
        const tController* id = Ch->FindController(mtInputSocket, 0, 201);
        if (!type || !id) return {-1, 0};
        return {static_cast<int32_t>(std::lround(type->OutputValue)), static_cast<uint32_t>(SingleBits(id->OutputValue))};
    }
};

TEST_F(ZurozuPanelTest, SocketsArePairedByTouchAndTheReceiversFollowThem) {
    TAudioIOForm& audio = OpenAudioIO();
    ASSERT_TRUE(audio.ZurozuButton->Enabled());
    TapControl(audio, *audio.ZurozuButton);
    Flush();
    TZurozuIOForm* f = ZurozuIOForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(audio.ZurozuButton->Value(), 1);
    EXPECT_EQ(f->HelpLabel->Caption(), "Select an input socket in Audio IO to configure integration");
    EXPECT_FALSE(f->RFButtons[0]->Enabled());
    EXPECT_EQ(f->ZurozuIDLabel->Caption(), "ID 1");
    // Two columns of sixteen; the panels follow the last row.
    EXPECT_EQ(f->RFButtons[16]->Left(), f->RFButton->Left() + f->RFButton->Width() + 30);
    EXPECT_EQ(f->RFButtons[15]->Top(), f->RFButton->Top() + 15 * (f->RFButton->Height() + 3));
    EXPECT_EQ(f->MainPanel->Top() + f->MainPanel->Height(), f->RFButtons[15]->Top() + f->RFButtons[15]->Height() + 8);
    EXPECT_EQ(f->IntegrationPanel->Top(), f->MainPanel->Top() + f->MainPanel->Height() + 8);
    EXPECT_EQ(f->Height(), f->IntegrationPanel->Top() + f->IntegrationPanel->Height() + 8);
    EXPECT_EQ(f->RefreshNamesButton->Left(), f->RFButtons[16]->Left() + f->RFButtons[16]->Width() + 30);

    // The socket touched in the Audio I/O panel is the one the panel edits.
    TChannelForm* strip = audio.InputSocketForms[0][2];
    ASSERT_NE(strip, nullptr);
    TapControl(audio, *strip);
    Flush();
    tChannel* socket = strip->Channel;
    ASSERT_EQ(f->fSocketChannel, socket);
    EXPECT_EQ(f->HelpLabel->Caption(), "Assign socket " + socket->DataRec.Title.str() + " to RF channel or ripple route");
    EXPECT_TRUE(f->RFButtons[0]->Enabled());

    // Zurozu ID 3 from the list, then RF 12: the socket is paired and receiver 3 follows RF 12.
    TapIn(*f, *f->ZurozuIDButton);
    ASSERT_TRUE(f->ZurozuIDDropdown->Visible());
    TapIn(*f, *f->ZurozuIDDropdown->SelectButtons[2]);
    EXPECT_FALSE(f->ZurozuIDDropdown->Visible());
    EXPECT_EQ(f->ZurozuIDLabel->Caption(), "ID 3");
    FindOrAddReceiver(3, false)->ChannelNames()[12] = "Lead";
    f->UpdateChannelNames();
    EXPECT_EQ(f->RFButtons[11]->Caption(), "RF 12 - Lead");
    EXPECT_EQ(f->RFButtons[10]->Caption(), "RF 11");
    TapIn(*f, *f->RFButtons[11]);
    EXPECT_EQ(Pairing(socket), std::make_pair(1, 0x0003000Cu));
    EXPECT_EQ(f->SelectedButton, 11);
    // The chosen RF channel in the active colour, the bevels in their greys.
    f->Invalidate();
    Flush();
    const TBitmap32 picture = f->Snapshot();
    testsupport::ExpectMatchesReference(
        picture, testsupport::TestFolder("ZX_ZUROZU_PICTURES_DIR", "../tests/external/zurozu_pictures") + "panel_paired.png",
        picture.Width() * picture.Height() / 200, "ZX_WRITE_ZUROZU_PICTURES");
    ASSERT_NE(FindZurozuDevice(3, 12), nullptr);
    EXPECT_EQ(FindReceiver(3)->SubscriptionQueue().count(12), 1u);

    // Reopened on that socket the panel shows the pairing; the other sockets show none.
    TapControl(audio, *audio.InputSocketForms[0][3]);
    Flush();
    EXPECT_EQ(f->SelectedButton, -1);
    f->SelectZurozuID(1);
    TapControl(audio, *strip);
    Flush();
    EXPECT_EQ(f->ZurozuIDLabel->Caption(), "ID 3");
    EXPECT_EQ(f->SelectedButton, 11);
    EXPECT_EQ(f->RFButtons[11]->Value(), 1);

    // The ripple: the label takes "0" as 1 and "40" as 32; three following sockets from RF 5.
    TypeInto(*f->RippleCountLabel, *f, "0");
    EXPECT_EQ(f->RippleCount, 0);
    EXPECT_EQ(f->RippleCountLabel->Caption(), "1");
    EXPECT_EQ(f->RippleOffButton->Value(), 1);
    TypeInto(*f->RippleCountLabel, *f, "40");
    EXPECT_EQ(f->RippleCount, 31);
    EXPECT_EQ(f->RippleCountLabel->Caption(), "32");
    EXPECT_EQ(f->RippleButtons.back()->Value(), 1);
    TapIn(*f, *f->RippleButtons[1]);   // "3"
    EXPECT_EQ(f->RippleCount, 2);
    EXPECT_EQ(f->RippleCountLabel->Caption(), "3");
    EXPECT_EQ(f->RippleOffButton->Value(), 0);
    tGroup* g = socket->Group();
    const int at = g->IndexOf(socket);
    ASSERT_GE(g->Count(), at + 4);
    TapIn(*f, *f->RFButtons[4]);
    const struct {
        int Offset;
        std::pair<int32_t, uint32_t> Pair;
    } rippled[] = {{0, {1, 0x00030005u}}, {1, {1, 0x00030006u}}, {2, {1, 0x00030007u}}, {3, {0, 0u}}};
    for (const auto& r : rippled) EXPECT_EQ(Pairing(g->Items(at + r.Offset)), r.Pair) << r.Offset;
    // RF 12 is no longer paired anywhere: its subscription is withdrawn, RF 5 to 7 are followed.
    EXPECT_EQ(FindReceiver(3)->SubscriptionQueue().count(12), 0u);
    for (uint16_t rf : {5, 6, 7}) EXPECT_EQ(FindReceiver(3)->SubscriptionQueue().count(rf), 1u) << rf;
    // Released, the socket and the next two are unpaired.
    TapIn(*f, *f->RFButtons[4]);
    for (int offset = 0; offset < 3; ++offset) EXPECT_EQ(Pairing(g->Items(at + offset)).first, 0) << offset;
    EXPECT_EQ(f->SelectedButton, -1);
    EXPECT_TRUE(FindReceiver(3)->SubscriptionQueue().empty());

    // Clear all: the question over the integration panel, then every paired socket unpaired.
    TapIn(*f, *f->RFButtons[7]);
    TapControl(audio, *audio.InputSocketForms[0][5]);
    Flush();
    TapIn(*f, *f->RFButtons[8]);
    TapIn(*f, *f->ClearAllSocketsButton);
    ASSERT_NE(f->ClearAllConfirmForm, nullptr);
    EXPECT_EQ(f->ClearAllConfirmForm->MessageMemo->Text().substr(0, 40), "This will clear all sockets paired to an");
    TapIn(*f->ClearAllConfirmForm, *f->ClearAllConfirmForm->YesButton);
    EXPECT_EQ(f->ClearAllConfirmForm, nullptr);
    EXPECT_EQ(f->ClearAllSocketsButton->Value(), 0);
    EXPECT_EQ(Pairing(g->Items(at)).first, 0);
    EXPECT_EQ(Pairing(g->Items(at + 3)).first, 0);
    EXPECT_EQ(f->SelectedButton, -1);

    // The integration switched off from the panel: the buttons go and the text asks for it.
    TapIn(*f, *f->EnableZurozuIntegrationButton);
    EXPECT_FALSE(ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled);
    EXPECT_EQ(f->HelpLabel->Caption(), "Enable zurozu integration using button at the bottom to get started");
    EXPECT_FALSE(f->RFButtons[3]->Enabled());
    TapControl(audio, *strip);
    Flush();
    EXPECT_EQ(f->fSocketChannel, nullptr);
    EXPECT_EQ(f->HelpLabel->Caption(), "Enable zurozu integration using button at the bottom to get started");
    TapIn(*f, *f->EnableZurozuIntegrationButton);
    EXPECT_TRUE(ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled);
    EXPECT_EQ(f->fSocketChannel, socket);

    // The Audio I/O panel's button closes it again and is released.
    TapControl(audio, *audio.ZurozuButton);
    Flush();
    EXPECT_EQ(ZurozuIOForm(), nullptr);
    EXPECT_EQ(audio.ZurozuButton->Value(), 0);
}

// The panel closes with the console's forms; without the registry the Audio I/O panel's
// button cannot be used.
TEST_F(ZurozuPanelTest, ThePanelClosesWithTheConsolesForms) {
    CommandList().Execute(ZurozuPanelSection, 0, 0, 1, false);
    Flush();
    ASSERT_NE(ZurozuIOForm(), nullptr);
    SessionFormCalls().CloseConsoleForms(false);
    Flush();
    EXPECT_EQ(ZurozuIOForm(), nullptr);

    FreeZurozuReceivers();
    TAudioIOForm& audio = OpenAudioIO();
    EXPECT_FALSE(audio.ZurozuButton->Enabled());
    CommandList().Execute(ZurozuPanelSection, 0, 0, -1, false);
    Flush();
    ASSERT_NE(ZurozuIOForm(), nullptr);
    CommandList().Execute(AudioIOCommandSection, aioAudioIOPanel, 0, 0, true);
    Flush();
    EXPECT_EQ(ZurozuIOForm(), nullptr);
}

} // namespace

} // namespace zx::test_ZurozuPanelTest
