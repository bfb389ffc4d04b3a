// The external control panel's KLANG section and master controls driven by touches as the
// program is wired: KLANG enabled twice, bypassed and disabled, its exclusion of the channel
// controller kinds both ways, the link of the KLANG levels to the aux sends, the two imports,
// the mapped channels, and the master picked in the channel select form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "expanded_forms/forms/AuxNodes.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalControlCommand.h"
#include "external/ExternalKlang.h"
#include "external/ExternalMaster.h"
#include "external/ExternalModules.h"
#include "external/forms/ExternalControlForm.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Group.h"
#include "modules/SendModules.h"
#include "platform/MainThread.h"
#include "session/SessionFormCalls.h"
#include "session/forms/MainUnit.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/ConfirmForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_KlangPanelTest {

namespace {

using Lines = std::vector<std::string>;
using F = TExternalControlForm;

class KlangPanelTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("klang.ses", 14));
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
    }
    void TearDown() override {
        if (TExternalControlForm* f = ExternalControlForm()) f->Free();
        if (TChannelSelectForm* f = ChannelSelectForm()) f->Free();
        paneltest::TakePopups();
        MainThreadQueue().Drain();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        MainFormFixture::TearDown();
    }
    F& Open() {
        CommandList().Execute(ExternalControlSection, 0, 0, 1, false);
        MainThreadQueue().Drain();
        EXPECT_NE(ExternalControlForm(), nullptr);
        paneltest::TakePopups();
        Writes();
        return *ExternalControlForm();
    }
    static void Tap(TForm& Form, const TControl* C) {
        ASSERT_NE(C, nullptr);
        ASSERT_TRUE(C->Visible());
        paneltest::Tap(Form, *C);
        MainThreadQueue().Drain();
        paneltest::Settle();
    }
    static void Answer(tConfirmForm* Confirm, bool Yes) {
        ASSERT_NE(Confirm, nullptr);
        paneltest::Tap(*Confirm, Yes ? *Confirm->YesButton : *Confirm->NoButton);
        MainThreadQueue().Drain();
        paneltest::Settle();
    }
    // The question's text without the line end the memo adds.
    static std::string Question(const tConfirmForm* Confirm) {
        std::string t = Confirm ? Confirm->MessageMemo->Text() : "";
        if (t.ends_with("\r\n")) t.resize(t.size() - 2);
        return t;
    }
    static bool On(uint8_t Element) { return (ConsoleMapGlobals().ConsoleRec.ExternalOptions >> Element) & 1; }
    // The KLANG commands written to the bridge since the last look: sub-ID and value bytes.
    Lines Writes() {
        std::istringstream in(StandIns.Calls("CueRelay"));
        StandIns.Clear("CueRelay");
        Lines out;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("WriteCommandFromConsole", 0) == 0 && line.find(" 00 00 26 02 550 0 ") != std::string::npos)
                out.push_back(line.substr(24, 2) + " " + line.substr(line.find(" 550 0 ") + 7, 8));
        return out;
    }
    static tAuxSendModule& FirstSend(uint16_t Input) {
        tChannel* ch = Console()->FindChannel(ctInputs, Input);
        if (ch)
            for (tModule* m : *ch)
                if (auto* s = dynamic_cast<tAuxSendModule*>(m)) return *s;
        throw std::runtime_error("no aux send");
    }
    externaltest::tStandIns StandIns;
};

// Enabled by a touch, enabled again by the processor (nothing happens), bypassed, connected by a
// reply, then disabled: the bypass and the connection light go with it.
TEST_F(KlangPanelTest, EnableBypassAndDisableByTouch) {
    F& f = Open();
    EXPECT_FALSE(f.KlangBypassedButton->Enabled());
    EXPECT_FALSE(f.CopyKlangToAuxButton->Enabled());
    // The windows that show KLANG follow: the aux nodes panel closes.
    AuxNodesPanelCommand(0, 1, false);
    MainThreadQueue().Drain();
    ASSERT_NE(AuxNodesForm(), nullptr);
    f.BringToFront();
    Tap(f, f.KlangEnabledButton);
    EXPECT_EQ(AuxNodesForm(), nullptr);
    EXPECT_TRUE(On(ElementKlangEnabled));
    EXPECT_EQ(Writes(), Lines{"0c 01000000"});
    EXPECT_TRUE(f.KlangBypassedButton->Enabled());
    EXPECT_TRUE(f.ImportLevelsPansButton->Enabled());
    CommandList().Execute(ExternalControlSection, 12, 0, 1, false);
    EXPECT_EQ(Writes(), Lines{});
    Tap(f, f.KlangBypassedButton);
    EXPECT_TRUE(On(ElementKlangBypassed));
    EXPECT_EQ(Writes(), Lines{"0d 01000000"});
    EXPECT_EQ(f.KlangConnectionIndicator->Value(), 0);
    CommandList().Execute(ExternalControlSection, 21, 0, 0, false);
    EXPECT_EQ(f.KlangConnectionIndicator->Value(), 1);
    Tap(f, f.KlangEnabledButton);
    EXPECT_FALSE(On(ElementKlangEnabled));
    EXPECT_FALSE(On(ElementKlangBypassed));
    EXPECT_EQ(f.KlangBypassedButton->Value(), 0);
    EXPECT_FALSE(f.KlangBypassedButton->Enabled());
    EXPECT_EQ(f.KlangConnectionIndicator->Value(), 0);
    EXPECT_EQ(Writes(), Lines{"0c 00000000"});
    // The KLANG recall switch is element 13 of the options.
    Tap(f, f.KlangRecallButton);
    EXPECT_TRUE(On(ElementKlangRecall));
    // The mapped channels go out as 1 and the button lets go.
    Tap(f, f.EnableMappedChannelsButton);
    EXPECT_EQ(Writes(), Lines{"27 01000000"});
    EXPECT_EQ(f.EnableMappedChannelsButton->Value(), 0);
}

// KLANG and the channel controller kinds exclude each other: each asks before it clears the
// other, "no" leaves both as they were.
TEST_F(KlangPanelTest, KlangAndTheControllerKindsExcludeEachOther) {
    F& f = Open();
    CommandList().Execute(ExternalControlSection, 10, ekLISA, 1, false);
    Tap(f, f.KlangEnabledButton);
    EXPECT_EQ(Question(f.KlangKindConfirmForm),
              "Channel Controllers cannot be used at the same time as KLANG.\r\nClear and disable Channel Controllers?");
    Answer(f.KlangKindConfirmForm, false);
    EXPECT_FALSE(On(ElementKlangEnabled));
    EXPECT_TRUE(On(ekLISA));
    EXPECT_EQ(f.KlangEnabledButton->Value(), 0);
    Tap(f, f.KlangEnabledButton);
    Answer(f.KlangKindConfirmForm, true);
    EXPECT_TRUE(On(ElementKlangEnabled));
    EXPECT_FALSE(On(ekLISA));
    EXPECT_EQ(f.KlangEnabledButton->Value(), 1);
    EXPECT_EQ(f.KindButtons[1]->Value(), 0);

    Tap(f, f.KindButtons[1]);
    EXPECT_EQ(Question(f.KindConfirmForm),
              "KLANG cannot be used at the same time as Channel Controllers.\r\nClear and disable Klang?");
    // The KLANG button withdraws the pending question as a "no" before it acts.
    Tap(f, f.KlangEnabledButton);
    EXPECT_EQ(f.KindConfirmForm, nullptr);
    EXPECT_FALSE(On(ekLISA));
    EXPECT_FALSE(On(ElementKlangEnabled));
    Tap(f, f.KlangEnabledButton);
    Tap(f, f.KindButtons[1]);
    Answer(f.KindConfirmForm, true);
    EXPECT_TRUE(On(ekLISA));
    EXPECT_FALSE(On(ElementKlangEnabled));
    EXPECT_EQ(f.KlangEnabledButton->Value(), 0);
}

// "Copy KLANG to Aux Send" asks and shows off until answered, then links the levels; off
// unlinks at once. The two imports reset each other, ask, copy on "yes" and let go either way.
TEST_F(KlangPanelTest, TheLinkAndTheImportsAskFirst) {
    F& f = Open();
    Tap(f, f.KlangEnabledButton);
    tAuxSendModule& send = FirstSend(1);
    send.KlangModeControl->SetFromSurface(false, 1);
    paneltest::Settle();
    send.GainControl->SetFromSurface(false, -10);
    send.PanControl->SetFromSurface(false, 0.5f);
    send.KlangGainControl->SetFromSurface(false, -30);
    paneltest::Settle();

    Tap(f, f.CopyKlangToAuxButton);
    EXPECT_EQ(Question(f.KlangLinkConfirmForm),
              "Set all KLANG enabled aux send levels to be the same as current KLANG levels\r\nand keep them linked?");
    EXPECT_EQ(f.CopyKlangToAuxButton->Value(), 0);
    Answer(f.KlangLinkConfirmForm, true);
    EXPECT_TRUE(On(ElementKlangCopiedToAux));
    EXPECT_EQ(f.CopyKlangToAuxButton->Value(), 1);
    EXPECT_FLOAT_EQ(send.GainControl->OutputValue, -30);
    Tap(f, f.CopyKlangToAuxButton);
    EXPECT_FALSE(On(ElementKlangCopiedToAux));
    EXPECT_EQ(f.KlangLinkConfirmForm, nullptr);
    send.GainControl->SetFromSurface(false, -10);
    paneltest::Settle();

    Tap(f, f.ImportSendLevelsButton);
    EXPECT_EQ(Question(f.KlangImportConfirmForm), "Import aux send levels & mutes for KLANG enabled nodes?");
    EXPECT_EQ(f.ImportSendLevelsButton->Value(), 1);
    Tap(f, f.ImportLevelsPansButton);
    EXPECT_EQ(f.ImportSendLevelsButton->Value(), 0);
    EXPECT_EQ(Question(f.KlangImportConfirmForm),
              "Import aux send levels, mutes and stereo panning for KLANG enabled nodes?");
    Answer(f.KlangImportConfirmForm, false);
    EXPECT_FLOAT_EQ(send.KlangGainControl->OutputValue, -30);
    EXPECT_EQ(f.ImportLevelsPansButton->Value(), 0);
    Tap(f, f.ImportLevelsPansButton);
    Answer(f.KlangImportConfirmForm, true);
    EXPECT_FLOAT_EQ(send.KlangGainControl->OutputValue, -10);
    EXPECT_FLOAT_EQ(send.KlangModeControl->OutputValue, 2);
    EXPECT_FLOAT_EQ(send.KlangAzimuthControl->OutputValue, 45);
    EXPECT_EQ(f.ImportLevelsPansButton->Value(), 0);

    // A question still open goes with the console's forms.
    Tap(f, f.ImportSendLevelsButton);
    ASSERT_NE(f.KlangImportConfirmForm, nullptr);
    SessionFormCalls().CloseConsoleForms(false);
    MainThreadQueue().Drain();
    EXPECT_EQ(ExternalControlForm(), nullptr);
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    EXPECT_FLOAT_EQ(send.KlangGainControl->OutputValue, -10);
}

// The master is picked in the channel select form: its controls show with L-ISA alone, a
// touched input becomes the master and the list closes again; touching the label picks
// again, and closing the list while picking clears the master.
TEST_F(KlangPanelTest, TheMasterIsPickedInTheChannelList) {
    F& f = Open();
    EXPECT_FALSE(f.SelectMasterButton->Visible());
    CommandList().Execute(ExternalControlSection, 10, ekLISA, 1, false);
    ASSERT_NE(ExternalMaster(), nullptr);
    EXPECT_TRUE(f.SelectMasterButton->Visible());
    EXPECT_FALSE(f.XYButton->Visible());
    ChannelSelectExpandedKinds() = 1u << ctInputs;
    Tap(f, f.SelectMasterButton);
    TChannelSelectForm* list = ChannelSelectForm();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->Editing());
    tChannel* in3 = Console()->FindChannel(ctInputs, 3);
    int32_t row = 0;
    for (int32_t r = 1; r <= list->Rows->Count() && !row; ++r)
        if (list->RowChannel(r) == in3) row = r;
    ASSERT_GT(row, 0);
    const TRect cell = list->Grid->CellRect(1, row);
    paneltest::TapAt(*list, list->Grid->Left() + 1 + cell.Left + 5, list->Grid->Top() + 1 + cell.Top + 5);
    MainThreadQueue().Drain();
    paneltest::Settle();
    EXPECT_EQ(ExternalMaster()->ChannelID, in3->DataRec.ID);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.ExternalControlMasterChannelID, in3->DataRec.ID);
    EXPECT_EQ(ChannelSelectForm(), nullptr);
    EXPECT_EQ(f.SelectMasterButton->Value(), 0);
    EXPECT_EQ(f.MasterChannelLabel->Caption(), "3: " + in3->DataRec.Title.str());

    Tap(f, f.MasterChannelLabel);
    ASSERT_NE(ChannelSelectForm(), nullptr);
    EXPECT_EQ(f.SelectMasterButton->Value(), 1);
    ChannelSelectForm()->Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(ExternalMaster()->ChannelID, 0);
    EXPECT_EQ(f.SelectMasterButton->Value(), 0);
    EXPECT_EQ(f.MasterChannelLabel->Caption(), "");
    // With AFM alone the mode and layer show beside the pick; with neither it goes.
    CommandList().Execute(ExternalControlSection, 10, ekLISA, 0, false);
    CommandList().Execute(ExternalControlSection, 10, ekAFM, 1, false);
    EXPECT_TRUE(f.SelectMasterButton->Visible());
    EXPECT_TRUE(f.XYButton->Visible());
    EXPECT_TRUE(f.LayerLabel->Visible());
    CommandList().Execute(ExternalControlSection, 10, ekAFM, 0, false);
    EXPECT_FALSE(f.SelectMasterButton->Visible());
    EXPECT_FALSE(f.XYDALabel->Visible());
}

} // namespace

}  // namespace zx::test_KlangPanelTest
