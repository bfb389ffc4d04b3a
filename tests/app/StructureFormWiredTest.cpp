// The session structure panel and its channel order panel on a loaded show, wired as the
// program is and driven by touches and typed keys: counts held to the console's resources,
// the clear and auto-route switches, DEFAULT ALL and REVERT, the rate, the channel order
// edits with the master group rules, the held move button, and the restructure itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/Group.h"
#include "foundation/LiveSecurity.h"
#include "foundation/SessionServices.h"
#include "platform/widgets/Input.h"
#include "platform/widgets/StdCtrls.h"
#include "io/CopyAudio.h"
#include "modules/OutputSocketModule.h"
#include "session/forms/ChannelOrderForm.h"
#include "session/forms/StructureForm.h"
#include "surfaces/forms/TouchTurner.h"
#include "ui/TouchTurnerCalls.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/ui/TouchCallsTestSupport.h"
#include "tests/upward/IOCallsDouble.h"
#include "tests/upward/SessionExternalCallsDouble.h"
#include "tests/upward/SessionNetCallsDouble.h"
#include "ui/ConfirmForms.h"
#include "ui/WarningForms.h"

namespace zx::test_StructureFormWiredTest {

namespace {

using Cells = std::vector<std::string>;
using IDs = std::vector<uint16_t>;

// A type 14 show: 40 inputs, 4 mono and 2 stereo auxes, 4 mono groups and one stereo group;
// the master is the first (mono) group.
class StructureFormWired : public mainunittest::MainFormFixture {
protected:
    void Load(uint8_t Type = 14, uint16_t Inputs = 40) {
        tConsoleRec rec = treetest::SmallRec({Inputs}, {4, 2}, {4, 1});
        rec.MasterGroupID = 0;
        if (Type == 16) rec.nGraphicEQs = 16;       // identifies as type 16
        if (Type == 17) rec.nMatrixOutputs = 24;    // identifies as type 17
        MakeForm().LoadSession(WriteSession("structure.ses", Type, rec, "Matinee"));
        ASSERT_NE(Console(), nullptr);
        ASSERT_EQ(Session().ConsoleType, Type);
        ASSERT_EQ(ConsoleMapGlobals().ConsoleRec.MasterGroupID, 0);
        SetChannelName(*Console()->FindChannelID(0x100), "Kick");
        SetChannelName(*Console()->FindChannelID(0x604), "Band");
    }
    void TearDown() override {
        if (ChannelOrderForm()) ChannelOrderForm()->Free();
        if (StructureForm()) StructureForm()->Free();
        MainThreadQueue().Drain();
        ControllerSettings().ConsoleLockState = 0;
        LiveSecurityState().Sections = 0;
        MainFormFixture::TearDown();
    }
    TStructureForm& Open() {
        CommandList().Execute(StructurePanelCommand, 0, 0, 1, false);
        TStructureForm* f = StructureForm();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    static TPoint Centre(const TControl& C) { return {C.Left() + C.Width() / 2, C.Top() + C.Height() / 2}; }
    // A touch at a point of a panel and its release. The panels are bigger than the test
    // screen, and the channel order panel sits inside the structure panel: the outer panel
    // moves so that the point is on the screen.
    static void PlaceAt(TForm& F, int32_t X, int32_t Y) {
        TWinControl* outer = &F;
        TPoint at{X, Y};
        while (outer->Parent() && outer->Parent() != Application().MainForm()) {
            at.X += outer->Left();
            at.Y += outer->Top();
            outer = outer->Parent();
        }
        outer->SetBounds(300 - at.X, 300 - at.Y, outer->Width(), outer->Height());
        F.BringToFront();
    }
    static void TapAt(TForm& F, int32_t X, int32_t Y) {
        PlaceAt(F, X, Y);
        SimulateTouch(F, TTouchAction::Down, X, Y, 1);
        SimulateTouch(F, TTouchAction::Up, X, Y, 1);
    }
    static void Tap(TForm& F, const TControl& C) { TapAt(F, Centre(C).X, Centre(C).Y); }
    static void TapRow(TChannelOrderForm& F, int32_t Row) {
        F.Grid->SetTopRow(std::max(1, std::min(Row, F.Grid->RowCount() - F.Grid->VisibleRowCount())));
        const TRect r = F.Grid->CellRect(1, Row);
        TapAt(F, F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2,
              F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2);
    }
    // A touch hands the count the encoder, and a touch on the count the encoder drives edits
    // it; the keys type into it and Return takes it.
    static void TypeCount(TStructureForm& F, tPXLabel32& Count, const std::string& Text) {
        Tap(F, Count);
        if (!Count.Editor) Tap(F, Count);
        ASSERT_NE(Count.Editor, nullptr) << Count.Name();
        TEdit& e = *Count.Editor;
        for (int i = 0; i < 4; ++i) SimulateKey(e, VK_BACK);
        for (char ch : Text) SimulateKey(e, static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(ch))), ch);
        SimulateKey(e, VK_RETURN, char(VK_RETURN));
        Application().ProcessMessages();   // the editor frees itself
    }
    static std::vector<TWarningForm*> Warnings() {
        std::vector<TWarningForm*> shown;
        TComponent* owner = Application().MainForm();
        for (int32_t i = 0; owner && i < owner->ComponentCount(); ++i)
            if (auto* w = dynamic_cast<TWarningForm*>(owner->Components(i)); w && w->VisibleFlag()) shown.push_back(w);
        return shown;
    }
    static std::string LastWarning() {
        const std::vector<TWarningForm*> w = Warnings();
        return w.empty() ? std::string() : w.back()->TitleLabel1->Caption() + "|" + w.back()->MessageMemo->Text();
    }
    static Cells Row(TChannelOrderForm& F, int32_t R) {
        return {F.Grid->Cells(0, R), F.Grid->Cells(1, R), F.Grid->Cells(2, R)};
    }
    static std::string Counts(TStructureForm& F) {
        std::string s;
        for (const TStructureForm::tCount& c : F.Counts)
            if (c.Label->Visible()) s += (s.empty() ? "" : " ") + c.Label->Caption();
        return s;
    }
    TChannelOrderForm& OpenOrder(TStructureForm& F, tPXButton32& Button) {
        Tap(F, Button);
        TChannelOrderForm* o = ChannelOrderForm();
        EXPECT_NE(o, nullptr);

        return *o;
    }
};

TEST_F(StructureFormWired, ThePanelCommandOpensOnePanelCentredWithTheRunningStructure) {
    Load();
    CommandList().Execute(StructurePanelCommand, 0, 0, 2, false);   // nothing without a panel
    EXPECT_EQ(StructureForm(), nullptr);
    // The channel order panel and its edits need the structure panel's lists.
    CommandList().Execute(ChannelOrderCommand, coPanel, 0, ctAuxOutputs, false);
    CommandList().Execute(ChannelOrderCommand, coAddChannel, 1, ctAuxOutputs * 65536 + 1, false);
    EXPECT_EQ(ChannelOrderForm(), nullptr);
    EXPECT_EQ(Console()->FindGroup(ctAuxOutputs)->Count(), 6);
    TStructureForm& f = Open();
    EXPECT_EQ(f.Left(), (1536 - f.Width()) / 2);
    EXPECT_EQ(f.Top(), (2048 - f.Height()) / 2);
    EXPECT_EQ(f.RevertButton->Left(), 0);
    EXPECT_EQ(f.RevertButton->Top(), 0);
    EXPECT_EQ(f.TitleLabel1->Caption(), "Session Structure");
    EXPECT_EQ(f.SessionTitleLabel->Caption(), "Matinee");
    // inputs; auxes mono, stereo; groups mono .. 5.1; matrix inputs, outputs, control groups.
    EXPECT_EQ(Counts(f), "40 4 2 4 1 0 0 0 4 4 4");
    // Type 14 processes 253 channels and has 128 busses and the widest group's legs (2);
    // 4 + 4 mono + 2 * 2 stereo auxes + 4 mono + 2 stereo groups are used.
    EXPECT_EQ(f.SpareProcessingLabel->Caption(), "213");
    EXPECT_EQ(f.SpareBussesLabel->Caption(), "112");
    EXPECT_EQ(f.SR48Button->Value(), 1);
    for (tPXButton32* b : {f.SR96AButton, f.SR96BButton, f.SR96CButton}) EXPECT_TRUE(b->Visible()) << b->Name();
    EXPECT_TRUE(f.MaxBussesTitle->Visible());
    EXPECT_FALSE(f.AuxesLabels[2]->Visible());
    EXPECT_FALSE(f.GroupsLabels[5]->Visible());
    EXPECT_TRUE(f.Structure.ClearSettings.none());

    CommandList().Execute(StructurePanelCommand, 0, 0, 1, false);   // open already: the same one
    EXPECT_EQ(StructureForm(), &f);
    // 2: under another panel it comes to the front with its channel order panel; on top it closes.
    OpenOrder(f, *f.AuxOrderButton);
    TTouchForm* other = CreateForm<TTouchForm>(Form);
    other->Show();
    ASSERT_EQ(other->Parent(), f.Parent());
    EXPECT_FALSE(f.IsOnTop());
    CommandList().Execute(StructurePanelCommand, 0, 0, 2, false);
    EXPECT_TRUE(f.IsOnTop());
    EXPECT_NE(ChannelOrderForm(), nullptr);
    other->Free();
    CommandList().Execute(StructurePanelCommand, 0, 0, 2, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(StructureForm(), nullptr);
    EXPECT_EQ(ChannelOrderForm(), nullptr);
    CommandList().Execute(StructurePanelCommand, 0, 0, -1, false);   // toggles it open and closed
    ASSERT_NE(StructureForm(), nullptr);
    CommandList().Execute(StructurePanelCommand, 0, 0, -1, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(StructureForm(), nullptr);
    CommandList().Execute(StructurePanelCommand, 0, 0, -1, false);
    ASSERT_NE(StructureForm(), nullptr);
    Tap(*StructureForm(), *StructureForm()->CancelButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(StructureForm(), nullptr);
}

TEST_F(StructureFormWired, TheIndicatorsOfLinksAndExtensionsShowOnlyWithThem) {
    const struct {
        bool Links;
        uint8_t Extensions;
        bool Waves, Fourier, Sources;
        const char* Snapshots;
    } cases[] = {
        {false, 0, false, false, false, "clear snapshots"},
        {true, extBroadcast, true, true, true, "clear snapshots"},
        {false, extTheatre, false, false, false, "clear cues"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Extensions));
        std::vector<std::string> journal;
        ::testsupport::tSessionExternalCallsDouble links{journal};
        links.Active = c.Links;
        if (StructureForm()) StructureForm()->Free();
        if (Form) Form->Free();
        Form = nullptr;
        MainThreadQueue().Drain();
        tConsoleRec rec = treetest::SmallRec({40}, {4, 2}, {4, 1});
        rec.ExtensionsUsed = c.Extensions;
        MakeForm().LoadSession(WriteSession("links.ses", 14, rec));
        TStructureForm& f = Open();
        EXPECT_EQ(f.WavesIndicator->Visible(), c.Waves);
        EXPECT_EQ(f.FourierIndicator->Visible(), c.Fourier);
        EXPECT_EQ(f.SourcesIndicator->Visible(), c.Sources);
        EXPECT_TRUE(f.CargoRackIndicator->Visible());
        EXPECT_FALSE(f.CargoRackIndicator->Enabled());
        EXPECT_EQ(f.ClearSnapshotsButton->Caption(), c.Snapshots);
    }
}

TEST_F(StructureFormWired, OtherConsoleTypesOfferOneHighRate) {
    const struct {
        uint8_t Type;
        bool A, B;
    } cases[] = {{16, true, false}, {17, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        if (StructureForm()) StructureForm()->Free();
        if (Form) Form->Free();
        Form = nullptr;
        MainThreadQueue().Drain();
        Load(c.Type);
        TStructureForm& f = Open();
        EXPECT_TRUE(f.SR48Button->Visible());
        EXPECT_EQ(f.SR96AButton->Visible(), c.A);
        EXPECT_EQ(f.SR96BButton->Visible(), c.B);
        EXPECT_FALSE(f.SR96CButton->Visible());
        EXPECT_FALSE(f.MaxBussesTitle->Visible());
        // The one high rate sits in the first place.
        EXPECT_EQ((c.A ? f.SR96AButton : f.SR96BButton)->Left(), f.SR48Button->Left() + 100);
    }
}

TEST_F(StructureFormWired, TypedCountsAreHeldToTheResourcesAndTheEncoderTakesATouchedCount) {
    Load();
    ::testsupport::tTouchCallsDouble touch;
    TStructureForm& f = Open();
    Tap(f, *f.InputsLabel);
    EXPECT_EQ(touch.TurnerControl, f.InputsLabel);
    EXPECT_EQ(touch.TurnerArea, f.InputsIndicator);
    EXPECT_EQ(touch.LCD, (Cells{"STRUCTURE", "INPUT", "CHANNELS", ""}));
    EXPECT_FALSE(f.InputsLabel->Editable());
    // The pointer moving over the stereo groups takes the encoder along.
    PlaceAt(f, Centre(*f.GroupsLabels[1]).X, Centre(*f.GroupsLabels[1]).Y);
    SimulateMouse(f, TMouseAction::Move, mbLeft, Centre(*f.GroupsLabels[1]).X, Centre(*f.GroupsLabels[1]).Y);
    EXPECT_EQ(touch.TurnerControl, f.GroupsLabels[1]);
    EXPECT_EQ(touch.LCD, (Cells{"STRUCTURE", "STEREO", "GROUPS", ""}));
    // Turned by the encoder, a count is taken as typed.
    f.GroupsLabels[1]->SetValue(2);
    EXPECT_EQ(f.GroupsLabels[1]->Caption(), "2");
    EXPECT_EQ(f.Structure.NewConsoleRec.nGroups[1], 2);

    const struct {
        tPXLabel32* Count;
        const char* Typed;
        const char* Shows;
    } cases[] = {
        {f.InputsLabel, "abc", "40"},        // not a number: unchanged
        {f.InputsLabel, "999", "253"},       // type 14 processes 253 channels
        {f.InputsLabel, "12", "32"},         // at least 32
        {f.GroupsLabels[1], "0", "1"},       // no surround group: a stereo group stays
        {f.CGLabel, "50", "36"},
        {f.AuxesLabels[1], "7", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count->Name() + " " + c.Typed);
        TypeCount(f, *c.Count, c.Typed);
        EXPECT_EQ(c.Count->Caption(), c.Shows);
        EXPECT_EQ(c.Count->Value(), std::stoi(c.Shows));
    }
    const tConsoleRec& r = f.Structure.NewConsoleRec;
    EXPECT_EQ(r.nInputs[0], 32);
    EXPECT_EQ(r.nGroups[1], 1);
    EXPECT_EQ(r.nControlGroups, 36);
    EXPECT_EQ(r.nAuxes[1], 7);
    EXPECT_EQ(f.SpareProcessingLabel->Caption(), "221");
    EXPECT_EQ(f.SpareBussesLabel->Caption(), "102");   // 130 - (4 + 4 + 14 + 4 + 2)
    // A count changed: the banks are rebuilt, in the current direction.
    EXPECT_TRUE(f.Structure.ClearSettings.test(csRebuildBanks));
    EXPECT_EQ(f.RebuildBanksVertButton->Value(), SessionServices().RebuildBanksVertical ? 1 : 0);
    // A 5.1 group lets the stereo groups go.
    TypeCount(f, *f.GroupsLabels[4], "1");
    TypeCount(f, *f.GroupsLabels[1], "0");
    EXPECT_EQ(f.GroupsLabels[1]->Caption(), "0");
}

// The encoder a touched count took is given back when the panel closes, by its cancel button
// or its command.
TEST_F(StructureFormWired, ClosingThePanelGivesTheTouchTurnEncoderBack) {
    Load();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel button" : "panel command");
        TStructureForm& f = Open();
        Tap(f, *f.InputsLabel);
        ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.InputsLabel);
        if (cancel) Tap(f, *f.CancelButton);
        else CommandList().Execute(StructurePanelCommand, 0, 0, 0, false);
        MainThreadQueue().Drain();
        EXPECT_EQ(StructureForm(), nullptr);
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    }
}

TEST_F(StructureFormWired, ClearSwitchesEnableTheirRoutesAndSendPoints) {
    Load();
    TStructureForm& f = Open();
    EXPECT_FALSE(f.AutoRouteInputsButton->Enabled());
    EXPECT_FALSE(f.DirectPrePostButton->Enabled());
    EXPECT_TRUE(f.InputOrderButton->Enabled());
    Tap(f, *f.ClearInputsButton);
    EXPECT_TRUE(f.Structure.ClearSettings.test(csInputs));
    EXPECT_TRUE(f.AutoRouteInputsButton->Enabled());
    EXPECT_TRUE(f.DirectPrePostButton->Enabled());
    EXPECT_FALSE(f.InputOrderButton->Enabled());
    EXPECT_EQ(f.Structure.Inputs.Count(), 0);   // cleared inputs are numbered afresh
    Tap(f, *f.AutoRouteInputsButton);
    Tap(f, *f.DirectPrePostButton);
    Tap(f, *f.DirectPrePostButton);
    EXPECT_TRUE(f.Structure.AutoRouting.test(csInputs));
    EXPECT_EQ(f.Structure.DirectSendPrePost, 2);   // Pre-Mute
    // Switched off again: no auto-route, Post-Fader.
    Tap(f, *f.ClearInputsButton);
    EXPECT_FALSE(f.Structure.AutoRouting.test(csInputs));
    EXPECT_EQ(f.Structure.DirectSendPrePost, 0);
    EXPECT_EQ(f.DirectPrePostButton->Value(), 0);
    EXPECT_FALSE(f.AutoRouteInputsButton->Enabled());
    EXPECT_EQ(f.Structure.Inputs.Count(), 40);

    // Auxes: the aux-send point steps through its six places.
    Tap(f, *f.ClearAuxesButton);
    for (int i = 0; i < 7; ++i) Tap(f, *f.AuxSendPrePostButton);
    EXPECT_EQ(f.Structure.AuxSendPrePost, 1);
    // The session-wide switches and the rebuild direction.
    for (tPXButton32* b : {f.ClearSnapshotsButton, f.ClearMacrosButton, f.ClearSetsButton}) Tap(f, *b);
    EXPECT_TRUE(f.Structure.ClearSettings.test(csSnapshots));
    EXPECT_TRUE(f.Structure.ClearSettings.test(csMacros));
    EXPECT_TRUE(f.Structure.ClearSettings.test(csChannelSets));
    Tap(f, *f.RebuildBanksHorizButton);
    EXPECT_TRUE(f.Structure.ClearSettings.test(csRebuildBanks));
    EXPECT_FALSE(SessionServices().RebuildBanksVertical);
    EXPECT_EQ(f.RebuildBanksVertButton->Value(), 0);
}

TEST_F(StructureFormWired, DefaultAllThenRevertGivesBackTheRunningStructure) {
    Load();
    TStructureForm& f = Open();
    Tap(f, *f.DefaultAllButton);
    EXPECT_TRUE(f.Structure.DefaultOptions);
    EXPECT_TRUE(f.Structure.ClearSettings.all());
    EXPECT_EQ(Counts(f), "32 3 3 3 3 0 0 0 8 8 8");
    EXPECT_EQ(f.SessionTitleLabel->Caption(), "");
    EXPECT_EQ(f.Structure.NewConsoleRec.MasterGroupID, 0);
    // Restructure asks first; no changes nothing.
    Tap(f, *f.OKButton);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->MessageMemo->Text(), std::string(DefaultAllQuestion) + "\r\n");
    Tap(*ask, *ask->NoButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(f.OKButton->Value(), 0);
    EXPECT_EQ(f.NewConfirmForm, nullptr);
    EXPECT_EQ(Console()->FindGroup(ctInputs)->Count(), 40);

    Tap(f, *f.RevertButton);
    EXPECT_FALSE(f.Structure.DefaultOptions);
    EXPECT_EQ(f.DefaultAllButton->Value(), 0);
    EXPECT_TRUE(f.Structure.ClearSettings.none());
    EXPECT_EQ(Counts(f), "40 4 2 4 1 0 0 0 4 4 4");
    EXPECT_EQ(f.SessionTitleLabel->Caption(), "Matinee");
}

TEST_F(StructureFormWired, ConfirmedDefaultAllBuildsTheDefaultConsole) {
    // The running console built here rather than loaded: the converter's own copy of a loaded
    // session's snapshot outlives a restructure that empties the snapshots.
    tConsoleRec rec = treetest::SmallRec({40}, {4, 2}, {4, 1});
    rec.MasterGroupID = 0;
    ConsoleMapGlobals().ConsoleRec = rec;
    sessiontest::BuildConsole(14, rec);
    Session().SessionTitle = "Matinee";
    MakeForm();
    TStructureForm& f = Open();
    Tap(f, *f.DefaultAllButton);
    Tap(f, *f.OKButton);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    Tap(*ask, *ask->YesButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(StructureForm(), nullptr);
    EXPECT_EQ(Console()->FindGroup(ctInputs)->Count(), 32);
    EXPECT_EQ(Console()->FindGroup(ctAuxOutputs)->Count(), 6);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.nMatrixOutputs, 8);
    EXPECT_EQ(Session().SessionTitle, "");
    // The clear set is back as it was when the panel opened.
    EXPECT_TRUE(SessionServices().StructureClearSet.none());
}

TEST_F(StructureFormWired, AHighRateWithTooFewBussesFallsBackToThreeAndThree) {
    Load();
    TStructureForm& f = Open();
    TypeCount(f, *f.AuxesLabels[1], "30");
    Tap(f, *f.SR96AButton);   // bus mode 4: 60 busses, 74 used
    EXPECT_EQ(f.Structure.NewConsoleRec.SampleFrequency, 96000.0f);
    EXPECT_EQ(f.Structure.NewConsoleRec.BussingMode, 4);
    EXPECT_EQ(f.SR96AButton->Value(), 1);
    EXPECT_EQ(f.SR48Button->Value(), 0);
    EXPECT_EQ(Counts(f), "40 3 3 3 3 0 0 0 4 4 4");
    Tap(f, *f.SR48Button);
    EXPECT_EQ(f.Structure.NewConsoleRec.SampleFrequency, 48000.0f);
    EXPECT_EQ(f.Structure.NewConsoleRec.BussingMode, 1);
}

TEST_F(StructureFormWired, AHighRateRestructureAsksBeforeItClearsCopiedAudio) {
    Load();
    auto copiedBy = [](uint16_t ID) {
        const auto* out = dynamic_cast<tOutputSocketModule*>(Console()->FindChannelID(ID)->Items(0));
        return out ? out->CopiedToBy : uint16_t(0xFFFF);
    };
    // Local input 1 copied to local output 1.
    CopyChannelAudio(caCopy, 0x4E00, 0x1C00, false);
    ASSERT_NE(copiedBy(0x4E00), 0);
    TStructureForm& f = Open();
    Tap(f, *f.SR96AButton);
    Tap(f, *f.OKButton);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->MessageMemo->Text(), std::string(ClearCopiedAudioQuestion) + "\r\n");
    Tap(*ask, *ask->NoButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(f.OKButton->Value(), 0);
    EXPECT_NE(copiedBy(0x4E00), 0);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.SampleFrequency, 48000.0f);

    // Cleared audio I/O goes anyway: no question.
    Tap(f, *f.ClearAudioIO221Button);
    Tap(f, *f.OKButton);
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    MainThreadQueue().Drain();
    EXPECT_EQ(StructureForm(), nullptr);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.SampleFrequency, 96000.0f);
}

TEST_F(StructureFormWired, AnsweredYesTheCopiesStopBeforeTheRestructure) {
    Load();
    CopyChannelAudio(caCopy, 0x4E00, 0x1C00, false);
    std::vector<uint16_t> cleared;
    ::testsupport::tIOCallsDouble io;
    io.OnReceiveCopyChannelAudio = [&](uint16_t, int32_t Output, int32_t Input) {
        if (Input == 0) cleared.push_back(static_cast<uint16_t>(Output));
    };
    TStructureForm& f = Open();
    Tap(f, *f.SR96AButton);
    Tap(f, *f.OKButton);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    Tap(*ask, *ask->YesButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(cleared, (std::vector<uint16_t>{0x4E00}));
    EXPECT_EQ(StructureForm(), nullptr);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.SampleFrequency, 96000.0f);
}

TEST_F(StructureFormWired, UnderTheConsoleLockOnlyCancelAndThreeRatesStayUsable) {
    Load();
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << StructureSecuritySection;
    TStructureForm& f = Open();
    for (const TControl* c : std::vector<const TControl*>{f.CancelButton, f.CloseButton, f.SR48Button, f.SR96AButton,
                                                         f.SR96BButton})
        EXPECT_TRUE(c->Enabled()) << c->Name();
    for (const TControl* c : std::vector<const TControl*>{f.SR96CButton, f.InputsLabel, f.ClearInputsButton,
                                                         f.OKButton, f.DefaultAllButton, f.GroupOrderButton})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    Tap(f, *f.OKButton);
    EXPECT_EQ(f.OKButton->Value(), 0);
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
}

TEST_F(StructureFormWired, GroupOrderEditsKeepTheMasterAndAWideGroup) {
    Load();
    TStructureForm& f = Open();
    // Setting a count leaves the group list alone; opening its order makes it.
    TypeCount(f, *f.GroupsLabels[0], "5");
    EXPECT_EQ(f.Structure.Groups.Count(), 0);
    TChannelOrderForm& o = OpenOrder(f, *f.GroupOrderButton);
    EXPECT_EQ(f.GroupOrderButton->Value(), 1);
    EXPECT_EQ(o.TitleLabel1->Caption(), "Order of Group Busses");
    // Beside the button, inside the structure panel.
    EXPECT_EQ(o.Parent(), &f);
    EXPECT_EQ(o.Left(), f.GroupOrderButton->Left() - o.Width() - 16);
    EXPECT_EQ(o.Top(), std::min(f.GroupOrderButton->Top() + 32, f.ClientHeight() - 3 - o.Height()));
    EXPECT_EQ(f.Structure.Groups.IDs, (IDs{0x600, 0x601, 0x602, 0x603, 0x604, 0x605}));
    EXPECT_EQ(Row(o, 0), (Cells{"no", "name", "width"}));
    EXPECT_EQ(Row(o, 5), (Cells{"5", "Band", "stereo"}));
    EXPECT_EQ(Row(o, 6), (Cells{"6", "", "mono"}));
    for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(o.AddButtons[i]->Visible());
    EXPECT_FALSE(o.AddButtons[5]->Visible());
    EXPECT_FALSE(o.DeleteButton->Enabled());   // no row selected

    // The master (row 1) and the only stereo group (row 5) stay, with their warnings.
    const struct {
        int32_t Row;
        const char* Warning;
    } refused[] = {{1, CannotDeleteMasterGroupText}, {5, StereoGroupRequiredText}};
    for (const auto& r : refused) {
        TapRow(o, r.Row);
        ASSERT_TRUE(o.DeleteButton->Enabled());
        Tap(o, *o.DeleteButton);
        const std::string w = r.Warning;
        EXPECT_EQ(LastWarning(), w.substr(0, w.find('\r')) + "|" + w.substr(w.find('\n') + 1) + "\r\n");
        EXPECT_EQ(f.Structure.Groups.Count(), 6);
    }
    // The command itself refuses the same, for macros and remote control.
    CommandList().Execute(ChannelOrderCommand, coDeleteChannel, 0, ctGroupOutputs * 65536 + 0x600, false);
    EXPECT_EQ(f.Structure.Groups.Count(), 6);

    // A 5.1 group added at row 5 is wider than the (mono) master: the master becomes 5.1.
    Tap(o, *o.AddButtons[4]);
    EXPECT_EQ(f.Structure.Groups.IDs, (IDs{0x600, 0x601, 0x602, 0x603, 0x606, 0x604, 0x605}));
    EXPECT_EQ(f.Structure.Groups.StereoModes, std::string("\6\1\1\1\1\2\1"));
    EXPECT_EQ(o.Grid->Cells(2, 1), "5.1");
    EXPECT_EQ(f.GroupsLabels[4]->Caption(), "1");
    EXPECT_EQ(f.GroupsLabels[0]->Caption(), "5");
    // Now the stereo group may go.
    TapRow(o, 6);
    Tap(o, *o.DeleteButton);
    EXPECT_EQ(f.Structure.Groups.IDs, (IDs{0x600, 0x601, 0x602, 0x603, 0x606, 0x605}));
    EXPECT_EQ(f.GroupsLabels[1]->Caption(), "0");
    EXPECT_TRUE(f.Structure.ClearSettings.test(csRebuildBanks));

    // Closing the panel lets the order button go.
    CommandList().Execute(ChannelOrderCommand, coPanel, 0, 0, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(ChannelOrderForm(), nullptr);
    EXPECT_EQ(f.GroupOrderButton->Value(), 0);
}

TEST_F(StructureFormWired, InputOrderAddsAtTheSelectionMovesAndStopsAtThirtyTwo) {
    Load(14, 33);
    TStructureForm& f = Open();
    TChannelOrderForm& o = OpenOrder(f, *f.InputOrderButton);
    EXPECT_EQ(o.TitleLabel1->Caption(), "Order of Input Channels");
    EXPECT_EQ(Row(o, 1), (Cells{"1", "Kick", "mono"}));
    for (size_t i = 2; i < 6; ++i) EXPECT_FALSE(o.AddButtons[i]->Visible());
    // No row selected: a new stereo input goes in front of the last row.
    Tap(o, *o.AddButtons[1]);
    ASSERT_EQ(f.Structure.Inputs.Count(), 34);
    EXPECT_EQ(f.Structure.Inputs.IDs[32], 0x121);
    EXPECT_EQ(f.Structure.Inputs.IDs[33], 0x120);
    EXPECT_EQ(f.InputsLabel->Caption(), "34");
    EXPECT_EQ(f.Structure.InputStereoCount, 1);
    EXPECT_EQ(Row(o, 33), (Cells{"33", "", "stereo"}));

    // Holding "move dn" on row 1: at once, then after 400, 600, 800 and 1000 ms, then every tick.
    TapRow(o, 1);
    const TPoint p = Centre(*o.MoveDownButton);
    PlaceAt(o, p.X, p.Y);
    SimulateTouch(o, TTouchAction::Down, p.X, p.Y, 1);
    EXPECT_EQ(f.Structure.Inputs.IDs[1], 0x100);
    EXPECT_TRUE(o.RepeatTimer->Enabled());
    EXPECT_EQ(o.RepeatTimer->Interval(), 100u);
    std::vector<int> movedAt;
    for (int tick = 1; tick <= 12; ++tick) {
        const int32_t before = o.ActiveRow;
        o.RepeatTimer->Fire();
        if (o.ActiveRow != before) movedAt.push_back(tick);
    }
    EXPECT_EQ(movedAt, (std::vector<int>{4, 6, 8, 10, 11, 12}));
    SimulateTouch(o, TTouchAction::Up, p.X, p.Y, 1);
    EXPECT_FALSE(o.RepeatTimer->Enabled());
    EXPECT_EQ(o.ActiveRow, 8);
    EXPECT_EQ(f.Structure.Inputs.IDs[7], 0x100);
    EXPECT_EQ(f.Structure.Inputs.IDs[0], 0x101);
    TapRow(o, 1);
    Tap(o, *o.MoveUpButton);   // already at the top
    EXPECT_EQ(f.Structure.Inputs.IDs[0], 0x101);

    // Down to 32 inputs; then delete is no longer offered.
    Tap(o, *o.DeleteButton);
    TapRow(o, 1);
    Tap(o, *o.DeleteButton);
    EXPECT_EQ(f.Structure.Inputs.Count(), 32);
    EXPECT_EQ(f.InputsLabel->Caption(), "32");
    TapRow(o, 1);
    EXPECT_FALSE(o.DeleteButton->Enabled());
}

TEST_F(StructureFormWired, AddStereoInputNeedsTwoSpareChannels) {
    Load();
    TStructureForm& f = Open();
    TypeCount(f, *f.InputsLabel, "252");
    EXPECT_EQ(f.SpareProcessingLabel->Caption(), "1");
    TChannelOrderForm& o = OpenOrder(f, *f.InputOrderButton);
    EXPECT_TRUE(o.AddButtons[0]->Enabled());
    EXPECT_FALSE(o.AddButtons[1]->Enabled());
    // Sent anyway (a macro), the command refuses it.
    CommandList().Execute(ChannelOrderCommand, coAddChannel, 1, ctInputs * 65536 + 2, false);
    EXPECT_EQ(f.Structure.NewConsoleRec.nInputs[0], 252);
    Tap(o, *o.AddButtons[0]);
    EXPECT_EQ(f.InputsLabel->Caption(), "253");
    EXPECT_FALSE(o.AddButtons[0]->Enabled());
}

TEST_F(StructureFormWired, AnInputMadeStereoElsewhereReachesTheOpenPanel) {
    Load();
    TStructureForm& f = Open();
    OpenOrder(f, *f.InputOrderButton);
    ASSERT_NE(ChannelOrderForm(), nullptr);
    // The input's width changed on its set-up screen: the width controller's change is heard.
    Console()->FindChannelID(0x102)->DataRec.StereoMode = 2;
    ControlFollowers().InputResourcesChanged.Announce();
    MainThreadQueue().Drain();
    EXPECT_EQ(ChannelOrderForm(), nullptr);
    EXPECT_EQ(f.Structure.Inputs.StereoModes.substr(0, 4), std::string("\1\1\2\1"));
    EXPECT_EQ(f.Structure.InputStereoCount, 1);
    EXPECT_EQ(f.SpareProcessingLabel->Caption(), "212");
}

TEST_F(StructureFormWired, RestructureRebuildsTheConsoleAndClosesThePanel) {
    Load();
    std::vector<std::string> journal;
    ::testsupport::tSessionNetCallsDouble net{journal};
    net.Mirrored = true;
    net.Partner = true;
    TStructureForm& f = Open();
    TypeCount(f, *f.InputsLabel, "42");
    TChannelOrderForm& o = OpenOrder(f, *f.InputOrderButton);
    TapRow(o, 1);
    Tap(o, *o.MoveDownButton);
    Tap(f, *f.SessionTitleLabel);
    ASSERT_NE(f.SessionTitleLabel->Editor, nullptr);
    f.SessionTitleLabel->Editor->SetText("Evening");
    f.SessionTitleLabel->Editor->SetModified(true);
    SimulateKey(*f.SessionTitleLabel->Editor, VK_RETURN, char(VK_RETURN));
    Tap(f, *f.OKButton);
    // Mirrored to the other engine's console: asked whether the audio moves first.
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->MessageMemo->Text(), std::string(SwitchEngineQuestion) + "\r\n");
    Tap(*ask, *ask->YesButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"switch audio: restructure"}));
    EXPECT_EQ(StructureForm(), nullptr);
    EXPECT_EQ(ChannelOrderForm(), nullptr);
    const tGroup* inputs = Console()->FindGroup(ctInputs);
    ASSERT_EQ(inputs->Count(), 42);
    EXPECT_EQ(inputs->Items(0)->DataRec.ID, 0x101);
    EXPECT_EQ(inputs->Items(1)->DataRec.ID, 0x100);
    EXPECT_EQ(inputs->Items(1)->DataRec.Title.str(), "Kick");
    EXPECT_EQ(inputs->Items(41)->DataRec.ID, 0x129);
    EXPECT_EQ(Session().SessionTitle, "Evening");
}

TEST_F(StructureFormWired, TheRackDefaultChoiceMovesTheRestructureToTheNewerIOHardware) {
    const struct {
        const char* Name;
        uint16_t Code;
        bool EngineDrivesIO, Chosen, DefaultAll;
        uint16_t After;
    } cases[] = {
        {"chosen on the older hardware without the engine", 220, false, true, false, 221},
        {"not chosen", 220, false, false, false, 220},
        // The engine drives the older hardware: the choice is not offered, and DEFAULT ALL
        // clears the audio I/O without it.
        {"older hardware driven by the engine", 220, true, true, false, 220},
        {"DEFAULT ALL on the older hardware", 220, true, false, true, 220},
        {"chosen on the newer hardware", 222, true, true, false, 221},
        {"DEFAULT ALL on the newer hardware", 222, true, false, true, 221},
    };
    const uint16_t code = Globals().OptocoreVersion;
    const bool engineLink = ControllerChangeState().EngineLinkOn;
    const uint8_t offline = IOServices().OfflineMode;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Load();
        Globals().OptocoreVersion = c.Code;
        ControllerChangeState().EngineLinkOn = c.EngineDrivesIO;
        IOServices().OfflineMode = 0;
        TStructureForm& f = Open();
        EXPECT_EQ(f.ClearAudioIO221Button->Enabled(), !c.EngineDrivesIO || c.Code > 220);
        if (c.Chosen) Tap(f, *f.ClearAudioIO221Button);
        if (c.DefaultAll) Tap(f, *f.DefaultAllButton);
        EXPECT_EQ(f.Structure.ClearSettings.test(csClearAudioIO),
                  c.DefaultAll || (f.ClearAudioIO221Button->Enabled() && c.Chosen));
        Tap(f, *f.OKButton);
        if (c.DefaultAll) {
            tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
            ASSERT_NE(ask, nullptr);
            Tap(*ask, *ask->YesButton);
        }
        MainThreadQueue().Drain();
        EXPECT_EQ(StructureForm(), nullptr);
        EXPECT_EQ(Globals().OptocoreVersion, c.After);
        ControllerChangeState().EngineLinkOn = engineLink;
    }
    Globals().OptocoreVersion = code;
    IOServices().OfflineMode = offline;
}

}  // namespace

} // namespace zx::test_StructureFormWiredTest
