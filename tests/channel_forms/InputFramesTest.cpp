// The input, buss routing, insert, filters and matrix input section frames in a strip bound to
// channels of a loaded console session: their bindings, the input frame through stereo mode
// round trips and phase values, the safes' colours, the Theatre layouts, the phantom key held
// back in line mode, fingers on the mute key and the panner, and their pictures against
// reviewed references.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SocketMap.h"
#include "foundation/SocketTypeTable.h"
#include "platform/widgets/Input.h"
#include "tests/channel_forms/SectionFrameSupport.h"

namespace zx::test_InputFramesTest {

namespace {

using namespace zx::sectionframes;

// Adds nothing of its own; the strip, the console loading and the recall helpers come from the
// shared section frame fixture, and this class only names the suite.
class InputFrames : public SectionFrameFixture {};

// Binds four frames to an input channel and compares each listed control with the controller the
// channel itself finds. The strip is then moved to a matrix input, where one label belongs to
// another channel.
TEST_F(InputFrames, TheFramesBindToTheirChannels) {
    LoadConsole();
    tChannel* ch = ChannelOf(1, 1);
    tChannel* matrixIn = Console()->FindChannelID(0x0F00);
    tChannel* matrixOut = Console()->FindChannelID(0x1000);
    ASSERT_TRUE(ch && matrixIn && matrixOut);
    // All four frames are added before the channel is set, so a single SetChannel has to bind them
    // all.
    auto* input = Strip->Add<TInputFrame>();
    auto* routing = Strip->Add<TBussRoutingFrame>();
    auto* insert = Strip->Add<TInsertFrame>();
    auto* filters = Strip->Add<TFiltersFrame>();
    Strip->SetChannel(ch);
    EXPECT_EQ(input->HelpContext, 1);
    EXPECT_EQ(insert->HelpContext, 8);
    EXPECT_EQ(filters->HelpContext, 7);
    EXPECT_EQ(routing->HelpContext, 14);
    // Width and height each frame must have, compared as a pair: the four share a width of 85 and
    // differ in height.
    const std::pair<const TControl*, TPoint> sizes[] = {
        {input, {85, 85}}, {routing, {85, 132}}, {insert, {85, 27}}, {filters, {85, 52}}};
    for (const auto& [f, size] : sizes) EXPECT_EQ((TPoint{f->Width(), f->Height()}), size) << f->Name();
    ExpectTalliesOutside(*input, 3);
    ExpectTalliesOutside(*routing, 5);
    ExpectTalliesOutside(*insert, 1);
    // At 114 the tally key lies past the frame's right edge at 85, so it is bound and keeps a
    // value without being seen inside the frame.
    EXPECT_EQ(input->PhaseTallyButton->Left(), 114);
    struct tBinding {
        const tIndicator32* Control;
        uint8_t Module, Band, Parameter;
    };
    // Module, band and parameter for each control. Several controls may share a controller: both
    // trims and the gain readout use input parameter 1. The safe tallies are all on the fader
    // module, whichever section they protect, and the two filters differ only by band.
    const tBinding bindings[] = {
        {input->InputRouteLabel, mtInput, 0, 0},      {input->Phantom48Button, mtInput, 0, 131},
        {input->BigInputTrim, mtInput, 0, 1},         {input->InputGain, mtInput, 0, 134},
        {input->InputGainReadout, mtInput, 0, 1},     {input->InputPadChButton, mtInput, 0, 137},
        {input->AltInputButton, mtInput, 0, 14},      {input->InputMeter, mtInput, 0, 48},
        {input->RightInputMeter, mtInput, 0, 52},     {input->PhaseTallyButton, mtInput, 0, 2},
        {input->InputSafeTallyButton, mtFader, 0, 241}, {input->SmallInputTrim, mtInput, 0, 1},
        {routing->LCRBlend, mtPanner, 0, 7},          {routing->Panner, mtPanner, 0, 35},
        {routing->MuteButton, mtFader, 0, 34},        {routing->KillButton, mtFader, 0, 2},
        {routing->CGMuteButton, mtFader, 0, 28},      {routing->FaderTotReadout, mtFader, 0, 8},
        {routing->ChannelLabel, mtInput, 0, 255},     {routing->DirectRouteLabel, mtOutputRouting, 0, 254},
        {routing->DirectButton, mtOutputRouting, 0, 61}, {routing->ControlGroupsLabel, mtFader, 0, 27},
        {routing->GangButton, mtFader, 0, 5},         {routing->LinkButton, mtFader, 0, 12},
        {routing->SafeButton, mtFader, 0, 240},       {routing->PanPosButton, mtPanner, 0, 20},
        {routing->PanSafeTallyButton, mtFader, 0, 247}, {routing->OutputSafeTallyButton, mtFader, 0, 249},
        {insert->InsertButton, mtInsert, 0, 2},       {insert->SendRouteLabel, mtInsert, 0, 254},
        {insert->ReturnRouteLabel, mtInsert, 0, 0},   {insert->InsertSafeTallyButton, mtFader, 0, 248},
        {filters->HiFilterButton, mtInputFilters, 0, 3}, {filters->HiFilterFreq, mtInputFilters, 0, 5},
        {filters->LoFilterButton, mtInputFilters, 1, 3}, {filters->LoFilterReadout, mtInputFilters, 1, 5},
    };
    for (const tBinding& b : bindings) {
        SCOPED_TRACE(b.Control->Name());
        const tController* k = ch->FindController(b.Module, b.Band, b.Parameter);
        // Without this check a control bound to nothing would match a controller that was not
        // found, since both are null.
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(b.Control->TagController, k);
    }
    // The controls the strips show or not keep their places' enabling.
    EXPECT_TRUE(input->InputTubeOnButton->Enabled());
    EXPECT_TRUE(input->InputDelayOnButton->Enabled());
    EXPECT_TRUE(routing->DirectButton->Enabled());

    // The matrix input strip's frames, on a matrix input; the send's name names the matrix output.
    Strip->SetChannel(nullptr);
    // The strip is unbound before the matrix frames are added, so they are bound by the SetChannel
    // below, along with the frames already there.
    auto* sends = Strip->Add<TMatrixInSendsFrame>();
    auto* name = Strip->Add<TMatrixInputFrame>();
    Strip->SetChannel(matrixIn);
    // The upper half of the header, 0x1000, equals the ID by which the matrix output was found, so
    // the label follows that output and not the strip's own channel.
    EXPECT_EQ(sends->MatrixSendLabel->MessageHeader, 0x10000BFFu);
    EXPECT_EQ(sends->MatrixSendLabel->TagController, matrixOut->FindController(mtBussTrim, 0, 255));
    // Guards the comparison above, which two nulls would also pass.
    EXPECT_NE(sends->MatrixSendLabel->TagController, nullptr);
    // Unlike the label, the send's gain and on key belong to the matrix input the strip is bound
    // to.
    EXPECT_EQ(sends->MatrixSendGain->TagController, matrixIn->FindController(mtMatrixSend, 0, 36));
    EXPECT_EQ(sends->MatrixOnButton->TagController, matrixIn->FindController(mtMatrixSend, 0, 37));
    EXPECT_NE(sends->MatrixOnButton->TagController, nullptr);
    EXPECT_TRUE(sends->MatrixSendGain->CurvedTrack());
    EXPECT_TRUE(sends->SendDelay->CurvedTrack());
    // A square curve up to 1.3 is the normal delay curve; the Theatre test below expects a linear
    // one when its console options are set.
    EXPECT_EQ(sends->SendDelay->CurveType(), cv_Sqr);
    EXPECT_FLOAT_EQ(sends->SendDelay->CurveMax(), 1.3f);
    EXPECT_EQ((TPoint{sends->Width(), sends->Height()}), (TPoint{82, 480}));
    EXPECT_EQ((TPoint{name->Width(), name->Height()}), (TPoint{58, 40}));
    EXPECT_EQ(name->BussLabel->TagController, matrixIn->FindController(mtInput, 0, 0));
}

// Checks the layout for each stereo mode, then how one phase value is split over two keys, and
// last the places of the keys on a wider frame.
TEST_F(InputFrames, TheInputFrameFollowsTheStereoModeAndThePhase) {
    LoadConsole();
    tChannel* mono = ChannelOf(1, 1);
    tChannel* surround = ChannelOf(1, 6);
    ASSERT_TRUE(mono && surround);
    auto* input = Strip->Add<TInputFrame>();
    // The channel stays the same through the round trip: the mode is given to the frame directly,
    // so the layout must follow that call.
    Strip->SetChannel(surround);
    // Round trip: mono, 5.1, stereo, 5.1, mono.
    struct tMode {
        uint8_t StereoMode;
        int32_t PhaseLeft;
    };
    // Every mode is entered from a different one, and 5.1 from both mono and stereo. Ending in
    // mono shows that whatever the wider modes hid comes back.
    for (const tMode& m : {tMode{1, 10}, tMode{6, 5}, tMode{2, 5}, tMode{6, 5}, tMode{1, 10}}) {
        SCOPED_TRACE(int(m.StereoMode));
        input->SetStereoMode(m.StereoMode);
        const bool mono1 = m.StereoMode == 1;
        EXPECT_EQ(input->RightInputMeter->Visible(), !mono1);
        EXPECT_EQ(input->MeterScale->Visible(), mono1);
        EXPECT_EQ(input->AltInputButton->Visible(), mono1);
        EXPECT_EQ(input->RightPhaseButton->Visible(), !mono1);
        // In mono the single key stands at 10; with two legs it moves to 5 to make room for the
        // right key on the same row.
        EXPECT_EQ(input->PhaseButton->Left(), m.PhaseLeft);
        EXPECT_EQ(input->PhaseButton->Top(), input->RightPhaseButton->Top());
        EXPECT_TRUE(input->InputMeter->Visible());
    }
    // Phase 0 off, 1 both legs, 2 left, 3 right.
    input->SetStereoMode(2);
    struct tPhase {
        float Phase;
        int32_t Left, Right;
    };
    // Each phase differs from the one before, so every recall is a real change. Phase 2, for
    // example, must light the left key alone, and 1 both.
    for (const tPhase& p : {tPhase{2, 1, 0}, tPhase{3, 0, 1}, tPhase{1, 1, 1}, tPhase{0, 0, 0}}) {
        SCOPED_TRACE(p.Phase);
        Recall(*surround, mtInput, 0, 2, p.Phase);
        // The tally key keeps the whole phase number, while the two visible keys only show their
        // own leg.
        EXPECT_EQ(input->PhaseTallyButton->Value(), int32_t(p.Phase));
        EXPECT_EQ(input->PhaseButton->Value(), p.Left);
        EXPECT_EQ(input->RightPhaseButton->Value(), p.Right);
    }
    // A mono channel's single key takes the phase as it is.
    Strip->SetChannel(mono);
    // The frame is still in stereo from the phase cases, so the mode is set back to match the mono
    // channel.
    input->SetStereoMode(1);
    Recall(*mono, mtInput, 0, 2, 1);
    EXPECT_EQ(input->PhaseButton->Value(), 1);
    // Widened by the screen scale, the phase key moves 9 pixels right.
    input->SetBounds(input->Left(), input->Top(), 95, input->Height());
    // The mode is set again after the resize, and the key's place is read after that. The shift of
    // 9 applies to both layouts: 10 becomes 19 in mono, and 5 becomes 14 in stereo.
    input->SetStereoMode(1);
    EXPECT_EQ(input->PhaseButton->Left(), 19);
    input->SetStereoMode(2);
    EXPECT_EQ(input->PhaseButton->Left(), 14);
}

// Recalls one safe after another on the channel, and looks at the label colours with the safe on
// and then off again.
TEST_F(InputFrames, SafesTurnTheirLabelsRedAndBack) {
    LoadConsole();
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    auto* input = Strip->Add<TInputFrame>();
    auto* routing = Strip->Add<TBussRoutingFrame>();
    auto* insert = Strip->Add<TInsertFrame>();
    Strip->SetChannel(ch);
    struct tCase {
        uint8_t Safe;
        std::vector<tPXLabel32*> Labels;
    };
    // Fader module parameter of each safe with the labels it colours. The input safe colours two
    // labels, the others one each.
    const tCase cases[] = {
        {241, {input->NumberLabel, input->InputRouteLabel}},
        {247, {routing->PanLabel}},
        {243, {routing->BussLabel}},
        {249, {routing->OutputLabel}},
        {248, {insert->InsertLabel}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(int(c.Safe));
        // The design colours are read from the labels before the safe goes on, so the test needs
        // no colour constants and can tell that each label gets its own colour back.
        std::vector<TColor> design;
        for (const tPXLabel32* l : c.Labels) design.push_back(l->Font().Color());
        Recall(*ch, mtFader, 0, c.Safe, 1);
        for (const tPXLabel32* l : c.Labels) EXPECT_EQ(l->Font().Color(), SafeLabelColour) << l->Name();
        Recall(*ch, mtFader, 0, c.Safe, 0);
        for (size_t i = 0; i < c.Labels.size(); ++i) {
            EXPECT_EQ(c.Labels[i]->Font().Color(), design[i]) << c.Labels[i]->Name();
            // If a label were designed in the safe colour, the check for red would pass without
            // the safe doing anything.
            EXPECT_NE(design[i], SafeLabelColour);
        }
    }
    // The fader safe changes nothing on this frame.
    Recall(*ch, mtFader, 0, 246, 1);
    EXPECT_NE(routing->PanLabel->Font().Color(), SafeLabelColour);
}

// The layout without Theatre extensions, checked on a frame that is never bound to a channel. The
// key places are the counterpart of those in the Theatre test below.
TEST_F(InputFrames, TheBussRoutingFrameOfAStandardConsole) {
    LoadConsole();
    auto* routing = Strip->Add<TBussRoutingFrame>();
    EXPECT_EQ(routing->GangButton->Left(), 6);
    EXPECT_EQ(routing->LinkButton->Left(), 6);
    EXPECT_EQ(routing->SafeButton->Left(), 45);
    EXPECT_FALSE(routing->SectionLabel->Visible());
    // The panner: the module definitions' pan curve, one mark at the centre.
    const tHSlider32& p = *routing->Panner;
    // The table is dereferenced in the next lines, so a missing one has to end the test here.
    ASSERT_NE(p.ResponseLUT(), nullptr);
    EXPECT_FLOAT_EQ((*p.ResponseLUT())[0], -1.0f);
    // The centre of the pan is index 127, not 128: the table runs from -1 at 0 through 0 at 127 to
    // 1 at 255.
    EXPECT_FLOAT_EQ((*p.ResponseLUT())[127], 0.0f);
    EXPECT_FLOAT_EQ((*p.ResponseLUT())[255], 1.0f);
    EXPECT_FALSE(p.AutoSize);
    EXPECT_EQ(p.TrackColour, 0x403020u);
    // The mark positions are held as characters of a string, one for each mark. The single
    // character 127 puts the mark on the table's centre.
    EXPECT_EQ(p.GradPositions(), std::string(1, char(127)));
    EXPECT_EQ(p.TrackWidth(), 4);
    EXPECT_EQ(p.Mark1Pos, 3);
    EXPECT_EQ(p.Mark2Pos, 7);
    EXPECT_EQ(p.TrackEndMark, 0);
    // The control groups' mute key is for display only: with an empty touch rectangle and no
    // mouse, neither finger nor pointer can operate it. The finger test below confirms this.
    EXPECT_TRUE(routing->CGMuteButton->TouchRect.IsEmpty());
    EXPECT_FALSE(routing->CGMuteButton->UseMouse);
    // A member of a multi-channel: its frame round the name, whose borders take its colours.
    routing->MultiMemberBevel->SetValue(1);
    EXPECT_TRUE(routing->MultiMemberBevel->Visible());
    // The borders are compared with the bevel's own colours, so the check holds whatever those
    // colours are. Once the bevel is off they must return to black.
    EXPECT_EQ(routing->ChannelLabel->BorderColour1(), routing->MultiMemberBevel->BorderColour1());
    EXPECT_EQ(routing->ChannelLabel->BorderColour2(), routing->MultiMemberBevel->BorderColour2());
    routing->MultiMemberBevel->SetValue(0);
    EXPECT_FALSE(routing->MultiMemberBevel->Visible());
    EXPECT_EQ(routing->ChannelLabel->BorderColour1(), clBlack);
    EXPECT_EQ(routing->ChannelLabel->BorderColour2(), clBlack);
    // Without the whole-millisecond option the send delay keeps its square curve.
    auto* sends = Strip->Add<TMatrixInSendsFrame>();
    EXPECT_EQ(sends->SendDelay->CurveType(), cv_Sqr);
}

// The record is changed before LoadConsole, because the console is built from it. Frames added
// afterwards must come up in the Theatre layout without being bound to a channel.
TEST_F(InputFrames, ATheatreConsoleMovesTheGangLinkAndSafeKeysAndCanDelayInWholeMilliseconds) {
    tConsoleRec rec = FramesRec();
    rec.ExtensionsUsed = extTheatre;
    // This option selects the delay in whole milliseconds, which gives the linear curve checked at
    // the end.
    rec.LCDoptions = 0x20;
    LoadConsole(14, rec);
    // Confirms that the extension reached the console's globals; otherwise the places below would
    // only fail without showing why.
    ASSERT_TRUE(ConsoleMapGlobals().TheatreFlag);
    auto* routing = Strip->Add<TBussRoutingFrame>();
    // Compared with the standard layout, the gang and link keys move four pixels left, from 6 to
    // 2, and the safe key four pixels right, from 45 to 49.
    EXPECT_EQ(routing->GangButton->Left(), 2);
    EXPECT_EQ(routing->LinkButton->Left(), 2);
    EXPECT_EQ(routing->SafeButton->Left(), 49);
    // The touch area has to move with the key, or a finger would still need the old place.
    EXPECT_EQ(routing->SafeButton->TouchRect.Left, 49);
    EXPECT_TRUE(routing->SectionLabel->Visible());
    auto* sends = Strip->Add<TMatrixInSendsFrame>();
    // A linear curve up to 0.255 gives 0.001 for each of 255 steps, which is one millisecond a
    // step.
    EXPECT_EQ(sends->SendDelay->CurveType(), cv_Lin);
    EXPECT_FLOAT_EQ(sends->SendDelay->CurveMax(), 0.255f);
}

// Visibility depends on two things together: the flags of the socket type behind the route, and
// the channel's line or mic setting. The cases change one of them at a time.
TEST_F(InputFrames, ThePhantomKeyHidesInLineModeOnSocketsWithPhantomOnlyForMics) {
    LoadConsole();
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    auto* input = Strip->Add<TInputFrame>();
    Strip->SetChannel(ch);
    // Rack 2 (a kind 4 stage rack on port 30): a mic/line card, then a mic card.
    Rack(2).Kind = 4;
    // The first number of a card is its socket type, the one SocketTypeFlags is asked about below:
    // 2 for the mic/line card, 22 for the mic card.
    Rack(2).InputCards[0] = {2, 1, 0, 0, 0, 255};
    Rack(2).InputCards[1] = {22, 1, 0, 0, 0, 255};
    // A route holds its socket in the upper 16 bits, as port times 256 plus the place on the port.
    // Port 30 gives 0x1E00 for the first card, hence 0x1E000000; the second card starts eight
    // sockets on, at 0x1E080000.
    const uint32_t micLine = uint32_t{30 * 256 + 0} << 16, mic = uint32_t{30 * 256 + 8} << 16;
    // The cases rest on these flags: only type 2 limits phantom power to mic mode. If the type
    // table changed, this would fail before the less obvious visibility checks.
    EXPECT_EQ(SocketTypeFlags(2), stfPhantomInMicOnly);
    EXPECT_EQ(SocketTypeFlags(22), 0);
    EXPECT_EQ(SocketTypeFlags(200), 0);
    struct tCase {
        uint32_t Route;
        float LineMic;
        bool Phantom, Pad;
    };
    // The key is hidden, shown, then hidden again on the mic/line card. The last case stays in
    // line mode and changes only the route, so the key must come back because of the mic card
    // alone.
    for (const tCase& c : {tCase{micLine, 0, false, false}, tCase{micLine, 1, true, false},
                           tCase{micLine, 0, false, false}, tCase{mic, 0, true, true}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Route << " line-mic " << c.LineMic);
        // The setting, 0 for line and 1 for mic, must be on the channel before SetSocketButtons is
        // called, as that call decides the visibility.
        Recall(*ch, mtInput, 0, 129, c.LineMic);
        // The last two keys are null because this frame has none to offer.
        Strip->SetSocketButtons(c.Route, input->Phantom48Button, input->InputPadChButton, nullptr, nullptr);
        EXPECT_EQ(input->Phantom48Button->Visible(), c.Phantom);
        EXPECT_EQ(input->InputPadChButton->Visible(), c.Pad);
    }
    // The multi-channel form of the same rule.
    Recall(*ch, mtInput, 0, 129, 0);
    // The key is made visible first, so that finding it hidden can only be the work of the call
    // below.
    input->Phantom48Button->SetVisible(true);
    Strip->SetSocketButtonsMulti(micLine, input->Phantom48Button, nullptr, nullptr, nullptr);
    EXPECT_FALSE(input->Phantom48Button->Visible());
}

// Sends real touches through the strip and checks both ends each time, the controller on the
// channel and the control on the frame.
TEST_F(InputFrames, FingersOnTheMuteKeyAndThePannerReachTheChannel) {
    LoadConsole();
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    auto* routing = Strip->Add<TBussRoutingFrame>();
    Strip->SetChannel(ch);
    tController* mute = ch->FindController(mtFader, 0, 34);
    tController* cgMute = ch->FindController(mtFader, 0, 28);
    tController* pan = ch->FindController(mtPanner, 0, 35);
    ASSERT_TRUE(mute && cgMute && pan);
    // A press and release at one point, settled before returning so that the caller can read the
    // controller at once.
    auto tap = [this](int32_t X, int32_t Y) {
        SimulateTouch(*Strip, TTouchAction::Down, X, Y);
        SimulateTouch(*Strip, TTouchAction::Up, X, Y);
        Settle();
    };
    // The point is 16 pixels right and 6 down from the key's corner, well inside it and not on an
    // edge.
    tap(routing->MuteButton->Left() + 16, routing->MuteButton->Top() + 6);
    EXPECT_EQ(mute->Value, 1);
    EXPECT_EQ(routing->MuteButton->Value(), 1);
    // The control groups' mute only shows.
    tap(routing->CGMuteButton->Left() + 16, routing->CGMuteButton->Top() + 6);
    // The tap lands on the key just as the mute tap did, but neither the controller nor the key
    // may change.
    EXPECT_EQ(cgMute->Value, 0);
    EXPECT_EQ(routing->CGMuteButton->Value(), 0);
    // Twenty pixels right on the panner moves the pan twenty steps right of centre.
    const int32_t before = routing->Panner->Value();
    // The starting point need not be on the slider's present position: only the distance travelled
    // counts, so 40 to 60 adds 20 steps wherever the pan stood.
    const int32_t x = 40, y = routing->Panner->Top() + 5;
    SimulateTouch(*Strip, TTouchAction::Down, x, y);
    SimulateTouch(*Strip, TTouchAction::Move, x + 20, y);
    SimulateTouch(*Strip, TTouchAction::Up, x + 20, y);
    Settle();
    EXPECT_EQ(routing->Panner->Value(), before + 20);
    // The controller holds the curve's output and not the step: starting from the centre at 127,
    // it must equal entry 147 of the response table.
    EXPECT_FLOAT_EQ(pan->Value, (*routing->Panner->ResponseLUT())[size_t(before + 20)]);
}

// Draws the frames in two contrasting channel states, then the matrix input frames, and compares
// each with its stored reference.
TEST_F(InputFrames, PicturesOfTheFramesMatchTheirReferences) {
    LoadConsole();
    tChannel* mono = ChannelOf(1, 1);
    tChannel* stereo = ChannelOf(1, 2);
    tChannel* matrixIn = Console()->FindChannelID(0x0F00);
    ASSERT_TRUE(mono && stereo && matrixIn);
    auto* input = Strip->Add<TInputFrame>();
    auto* routing = Strip->Add<TBussRoutingFrame>();
    auto* insert = Strip->Add<TInsertFrame>();
    auto* filters = Strip->Add<TFiltersFrame>();
    // The four frames have different types, so the list names their common base class; a plain
    // braced list would not compile. Each frame gets its background before any picture is taken.
    for (TTouchFrame* f : std::initializer_list<TTouchFrame*>{input, routing, insert, filters})
        GiveBackground(*f, *static_cast<tPXBevel32*>(f->FindComponent("BackgroundBevel")), 1);
    struct tCase {
        const char* Name;
        tChannel* Channel;
        uint8_t StereoMode;
        float Phase, Mute, Safe;
    };
    // The two cases differ in every drawn state: mono has its phase and mute on with the safes
    // off, stereo has the left phase on, no mute and the safes on.
    for (const tCase& c : {tCase{"mono", mono, 1, 1, 1, 0}, tCase{"stereo_safe", stereo, 2, 2, 0, 1}}) {
        SCOPED_TRACE(c.Name);
        Strip->SetChannel(c.Channel);
        input->SetStereoMode(c.StereoMode);
        Recall(*c.Channel, mtInput, 0, 2, c.Phase);
        Recall(*c.Channel, mtFader, 0, 34, c.Mute);
        // The safes are set in both cases, so the values are written explicitly and never left
        // over from a former state.
        for (uint8_t safe : {241, 247, 248}) Recall(*c.Channel, mtFader, 0, safe, c.Safe);
        // Switches the first filter on so that the filters picture shows one lit key and one dark.
        Recall(*c.Channel, mtInputFilters, 0, 3, 1);
        ExpectFramePicture(*input, std::string("input_") + c.Name);
        ExpectFramePicture(*routing, std::string("routing_") + c.Name);
        ExpectFramePicture(*insert, std::string("insert_") + c.Name);
    }
    // Taken once after the loop, while the strip is still bound to the stereo channel.
    ExpectFramePicture(*filters, "filters_stereo");
    // The matrix input strip's frames on their own backgrounds.
    Strip->SetChannel(nullptr);
    auto* name = Strip->Add<TMatrixInputFrame>();
    auto* sends = Strip->Add<TMatrixInSendsFrame>();
    // These frames are added later than the four above, so they need backgrounds of their own.
    GiveBackground(*name, *name->BackgroundBevel, 15);
    Strip->SetChannel(matrixIn);
    ExpectFramePicture(*name, "matrix_input");
    // The frame is normally 480 high. It is cut to 60 before the background is given, so the
    // picture covers only the top of the frame.
    sends->SetHeight(60);
    GiveBackground(*sends, *sends->BackgroundBevel, 15);
    ExpectFramePicture(*sends, "matrix_in_send");
}

}  // namespace

} // namespace zx::test_InputFramesTest
