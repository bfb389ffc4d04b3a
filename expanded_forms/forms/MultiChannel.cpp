/*
 * Runs the strip of a multi, a channel made of member channels: a group frame at the foot, a list
 * of members behind, and processing sections that can be folded out over that list. The bits in
 * Channel->DataRec.MultiModulesOnTop decide which sections show; a list key or the tally changes
 * them, and SwitchFoldedView then redraws frames, rows and members. SetChannel binds everything to
 * a channel, and a change of members comes in through its own tally and RefreshMembers. FormCreate
 * has to run before a channel is set, because it supplies the first member row from which the
 * others are copied.
 */
#include "expanded_forms/forms/MultiChannel.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <string>

#include "channel_forms/forms/AuxSendsFram.h"
#include "channel_forms/forms/ChannelMeterFrame.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/VantleFrames.h"
#include "expanded_forms/forms/MultiSetup.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "modules/ControlGroup.h"
#include "modules/FaderModule.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/ButtonList.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// The group frame replaces the routing section at the foot of the processing; the member list
// lies under the processing sections.
constexpr int32_t McGroupFrameTop = 637, McGroupFrameHeight = 132, McBlankFrameHeight = 637;
// Parameter numbers, meaningful only beside a module type. McParName, for one, is used with
// mtControlGroup for the group's name and with mtInput or mtBussTrim for a member's.
constexpr uint8_t McParFaderTotal = 8, McParMultiModules = 20, McParMembersTally = 31, McParMemberMutesTally = 28;
constexpr uint8_t McParGroupFader = 33, McParGroupMute = 34, McParGroupSolo = 3, McParGroupStatus = 253, McParName = 255;
constexpr uint8_t McParGang = 5, McParFullSafe = 240;
constexpr TColor McOnTopNumberColour = clBlue;
// One bit of a controller's Changes; FoldedViewTallyButtonValueChange ignores a change that
// carries it.
constexpr uint32_t McChangePassedOver = 0x20;

// One row of the folded controls list: its text, the module type given to the list, and the bits
// it switches in MultiModulesOnTop.
struct MctFoldedChoice {
    const char* Caption;
    int32_t Module;
    uint32_t Bits;
};
// The position here is also the row in the list and the index into SelectButtons and
// MultiSelectSet. A new entry also needs its frames shown in SetFoldedView.
constexpr MctFoldedChoice McFoldedChoices[] = {{"Input", mtInput, MultiInputOnTop},
                                           {"EQ", mtEQ, MultiEQOnTop},
                                           {"Dynamics", mtDynamics, MultiDynamicsOnTop},
                                           {"Aux Sends", mtAuxSend, MultiAuxSendsOnTop}};

} // namespace

TMultiChannelFrame::TMultiChannelFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("MultiGroupFrame");
    SetBounds(0, 0, SectionFrameWidth, McGroupFrameHeight);
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, McGroupFrameHeight);
    UnfoldMultiButton = PlaceKey(*this, "UnfoldMultiButton", 6, 4, 73, 14, 0, "UNFOLD", 0x00D0FF);
    UnfoldMultiButton->SetLatching(true);
    MuteButton = PlaceKey(*this, "MuteButton", 6, 38, 33, 12, SectionHeader(McParMemberMutesTally, mtControlGroup), "MUTE", 0x0000FF);
    MembersLabel = PlaceLabel(*this, "MembersLabel", 6, 51, 33, 9, "members");
    // HARD and CG have no header of their own; RefreshMemberMutes works out their values from the
    // members.
    KillButton = PlaceKey(*this, "KillButton", 45, 38, 33, 12, 0, "HARD", 0x0000C0);
    CGMuteButton = PlaceKey(*this, "CGMuteButton", 45, 52, 33, 12, 0, "CG", 0x0080FF);
    FaderTotReadout = PlaceLabel(*this, "FaderTotReadout", 6, 64, 55, 12, "0.0", SectionHeader(McParFaderTotal, mtControlGroup));
    FaderTotReadout->SetAlignment(taRightJustify);
    FaderTotReadoutLabel = PlaceLabel(*this, "FaderTotReadoutLabel", 63, 65, 14, 10, "dB");
    ChannelLabel = PlaceLabel(*this, "ChannelLabel", 4, 78, 76, 20, "", SectionHeader(McParName, mtControlGroup));
    ChannelLabel->SetColor(clWhite);
    ChannelLabel->Font().SetColor(clBlack);
    ChannelLabel->Font().SetSize(9);
    ChannelLabel->SetAlignment(taCenter);
    GangButton = PlaceKey(*this, "GangButton", 6, 102, 33, 12, 0, "GANG", 0x00D0FF);
    // Glyph 0 shows no gang, which leaves 1 to 15 for gangs; GangButtonChange wraps higher numbers
    // round.
    GangButton->SetNumGlyphs(16);
    GangButton->ValueAltersText = false;
    SafeButton = PlaceKey(*this, "SafeButton", 45, 102, 33, 12, SectionHeader(McParFullSafe, mtControlGroup), "SAFE|SAFED", 0x0000D8);
    EditMultiButton = PlaceKey(*this, "EditMultiButton", 6, 117, 73, 12, 0, "EDIT MULTI", 0x00FF80);
    EditMultiButton->SetLatching(true);
    FoldedControlsButton = PlaceKey(*this, "FoldedControlsButton", 6, 21, 73, 13, 0, "FOLDED_CONTROLS", 0x00FF80);
    FoldedControlsButton->SetLatching(true);
    FoldedControlsButton->Font().SetSize(6);
}

// The list's backing, with one hidden number and title pair as the pattern for all rows. The texts
// "999" and "XXXXXXX" are replaced when a member is connected.
TMultiBlankFrame::TMultiBlankFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("MultiBlankFrame");
    SetBounds(0, 0, SectionFrameWidth, McBlankFrameHeight);
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, McBlankFrameHeight);
    BackgroundBevel->SetColor(0x302820);
    MembersLabel = PlaceTitle(*this, "MembersLabel", 4, 150, 77, 14, "MEMBERS");
    MembersLabel->SetAlignment(taCenter);
    MemberNumberLabel = PlaceLabel(*this, "MemberNumberLabel", 4, 170, 22, 16, "999");
    MemberNumberLabel->SetColor(clSilver);
    MemberNumberLabel->Font().SetColor(clBlack);
    MemberNumberLabel->SetAlignment(taCenter);
    MemberTitleLabel = PlaceLabel(*this, "MemberTitleLabel", 27, 170, 54, 16, "XXXXXXX");
    MemberTitleLabel->SetColor(clWhite);
    MemberTitleLabel->Font().SetColor(clBlack);
    MemberTitleLabel->SetAlignment(taCenter);
    for (tPXLabel32* l : {MemberNumberLabel, MemberTitleLabel}) l->SetVisible(false);
}

TMultiChannelForm::TMultiChannelForm(TComponent* AOwner) : TInputChannelForm(AOwner) {
    SetName("MultiChannelForm");
    MultiBlankFrame = Make<TMultiBlankFrame>(this);
    MultiBlankFrame->SetParent(this);
    MultiBlankFrame->SetBounds(0, 0, SectionFrameWidth, McBlankFrameHeight);
    // Sent to the back so that any section folded out covers the member list, and hiding the
    // section uncovers it.
    MultiBlankFrame->SendToBack();
    MultiGroupFrame = Make<TMultiChannelFrame>(this);
    MultiGroupFrame->SetParent(this);
    MultiGroupFrame->SetBounds(0, McGroupFrameTop, SectionFrameWidth, McGroupFrameHeight);
    // The group frame takes over the foot of the strip, so the inherited routing frame gives way;
    // SetFoldedView hides it again each time.
    BussRoutingFrame->SetVisible(false);
    // The group frame's keys and the choice list take touches themselves.
    MultiGroupFrame->HelpType = htKeyword;
    FoldedViewButtonListFrame = Make<TButtonListFrame>(this);
    FoldedViewButtonListFrame->SetName("FoldedViewButtonListFrame");
    FoldedViewButtonListFrame->SetParent(this);
    // The list is 102 high and ends exactly where the group frame begins, at 637, so it opens
    // upwards from it.
    FoldedViewButtonListFrame->SetBounds(0, McGroupFrameTop - 102, 80, 102);
    FoldedViewButtonListFrame->SetVisible(false);
    FoldedViewButtonListFrame->HelpType = htKeyword;
    // The two tallies carry no choice of the user's; they turn a change of the folded sections or
    // of the membership into a call on this form.
    FoldedViewTallyButton = PlaceTally(*MultiGroupFrame, "FoldedViewTallyButton", 0, SectionHeader(McParMultiModules, mtControlGroup),
                                       [this](TObject* S) { FoldedViewTallyButtonValueChange(S); });
    MGMembersTallyButton = PlaceTally(*MultiGroupFrame, "MGMembersTallyButton", 1, SectionHeader(McParMembersTally, mtControlGroup),
                                      [this](TObject* S) { MGMembersTallyButtonValueChange(S); });

    // The fader frame works on the group.
    TFaderMuteFrame& f = *FaderMuteFrame;
    // The inherited frame keeps its controls; only their headers change, to parameters of the
    // control group.
    f.Fader->MessageHeader = SectionHeader(McParGroupFader, mtControlGroup);
    f.MuteButton1->MessageHeader = SectionHeader(McParGroupMute, mtControlGroup);
    f.LCDButton->MessageHeader = SectionHeader(McParGroupSolo, mtControlGroup);
    f.StatusLabel->MessageHeader = SectionHeader(McParGroupStatus, mtControlGroup);

    TMultiChannelFrame& g = *MultiGroupFrame;
    g.UnfoldMultiButton->OnChange = [this](TObject* S) { UnfoldButtonChange(S); };
    g.EditMultiButton->OnChange = [this](TObject* S) { EditMultiButtonChange(S); };
    // Both events lead to the same handler, which works out the glyph from the member's record and
    // not from the key's value.
    g.GangButton->OnChange = [this](TObject* S) { GangButtonChange(S); };
    g.GangButton->OnValueChange = [this](TObject* S) { GangButtonChange(S); };
    g.FoldedControlsButton->OnChange = [this](TObject* S) { FoldedControlsButtonChange(S); };
    // The change serves only as a trigger: the handler reads every member again and sets all three
    // mute lamps.
    g.MuteButton->OnValueChange = [this](TObject*) { RefreshMemberMutes(); };
    g.ChannelLabel->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
    g.ChannelLabel->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    g.SafeButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    g.FaderTotReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
}

void TMultiChannelForm::FormCreate(TObject* Sender) {
    TInputChannelForm::FormCreate(Sender);
    TMultiChannelFrame& g = *MultiGroupFrame;
    // Points the inherited ChannelLabel at the group's label, so code that works through that
    // pointer reaches the label in the group frame.
    ChannelLabel = g.ChannelLabel;
    // Row 0 borrows the blank frame's own labels. FillMembersList reads them without a null check,
    // so they must be in place before it runs.
    MemberNumbers[0] = MultiBlankFrame->MemberNumberLabel;
    MemberTitles[0] = MultiBlankFrame->MemberTitleLabel;
    // Has to happen before the first fill, since every later row takes its top from row 0.
    if (VantleViewFrame)
        for (tPXLabel32* l : {MultiBlankFrame->MembersLabel, MemberNumbers[0], MemberTitles[0]})
            l->SetTop(l->Top() + VantleViewFrame->Height());
    // A touch anywhere from "MUTE" down edits the multi.
    g.EditMultiButton->TouchRect = {0, g.MuteButton->Top(), SectionFrameWidth, McGroupFrameHeight};
    // Emptied so that these controls do not claim touches meant for the large area of EDIT MULTI.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{g.MuteButton, g.FaderTotReadout, g.FaderTotReadoutLabel,
                                                                g.ChannelLabel, g.GangButton, g.SafeButton})
        c->TouchRect = {};
    g.EditMultiButton->BringToFront();
    // UNFOLD acts through the OnChange given in the constructor; the mouse handlers present after
    // the base's creation are dropped.
    g.UnfoldMultiButton->OnMouseDown = nullptr;
    g.UnfoldMultiButton->OnMouseUp = nullptr;
}

// A setup form working on this strip holds a pointer to it, so it closes first; one that belongs
// to another strip stays open. The member titles are disconnected before the base closes the form.
void TMultiChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (TMultiSetupForm* setup = ActiveMultiSetupForm(); setup && setup->SetupForm == this) setup->Close();
    ClearMembersList();
    TInputChannelForm::FormClose(Sender, Action);
}

// True when at least one section is folded out. It decides whether the strip may take an
// assignment and whether the top member is marked.
bool TMultiChannelForm::FoldedControlsActive() const { return Channel && Channel->DataRec.MultiModulesOnTop != 0; }

void TMultiChannelForm::SetChannel(tChannel* aChannel) {
    // Lets go of the old channel's members first, while the rows still belong to them.
    ClearMembersList();
    tChannel* top = aChannel ? GetMultiMember(*aChannel, aChannel->DataRec.OnTopIndex) : nullptr;
    tPXButton32& gang = *MultiGroupFrame->GangButton;
    // GANG follows the fader of the member on top, not the group. The address packs the channel ID
    // into the upper 16 bits, the module into the next 8 and the parameter into the lowest 8, so
    // ID 0x0012 gives 0x0012, mtFader, 5.
    if (top) ReconnectControl(gang, uint32_t{top->DataRec.ID} << 16 | uint32_t{mtFader} << 8 | McParGang);
    else {
        DisconnectControl(gang);
        // Without a top member the old address is wiped as well, so that it cannot be used to
        // connect the key again.
        gang.MessageHeader = 0;
    }
    // The steps below read Channel, so they have to follow the base call. With no channel the rows
    // are already cleared and nothing more is filled.
    TInputChannelForm::SetChannel(aChannel);
    if (!aChannel) return;
    ChannelMeterFrame->SetRouteTallies(aChannel);
    const uint8_t mode = aChannel->DataRec.StereoMode;
    // Only modes from 2 up put a name in front; logical channel 7 in mode 1 reads "multi 7".
    std::string label = mode >= 2 ? MultiModeName(mode) + " " : std::string();
    ChannelMeterFrame->MultiLabel->SetCaption(label + "multi " + std::to_string(aChannel->DataRec.nLogicalChannel));
    ChannelMeterFrame->MultiLabel->SetVisible(true);
    TButtonListFrame& list = *FoldedViewButtonListFrame;
    // Emptied first, or each change of channel would add the four choices again.
    list.ClearList();
    list.MultiSelect = true;
    for (const MctFoldedChoice& c : McFoldedChoices) list.AddToList(c.Caption, c.Module);
    list.SetList(-1, [this](TObject* S) { FoldedViewButtonChange(S); });
    // Lights the list's keys as well as showing the frames, so it comes after the list is filled.
    SetFoldedView();
    RefreshMembers();
    // Called directly, so that the glyph suits the new top member without waiting for a value to
    // change.
    GangButtonChange(&gang);
}

// Also runs without a channel: the rows are then hidden and the meters fall back to the left and
// right pair.
void TMultiChannelForm::RefreshMembers() {
    FillMembersList();
    if (Channel) {
        ChannelMeterFrame->PositionMeters(Channel);
        ChannelMeterFrame->ShowOverIndicators(Channel);
    }
    ProgramLCDMeters();
}

void TMultiChannelForm::FillMembersList() {
    // At most 11 rows are filled, the same as the largest meter set in ProgramLCDMeters; further
    // members get no row.
    const int32_t count = Channel ? std::min(GetMultiCount(*Channel), 11) : 0;
    tPXLabel32& title0 = *MemberTitles[0];
    tPXLabel32& number0 = *MemberNumbers[0];
    for (int32_t i = 0; i < count; ++i) {
        auto& title = MemberTitles[static_cast<size_t>(i)];
        auto& number = MemberNumbers[static_cast<size_t>(i)];
        // Rows are made when first needed and then kept. A smaller multi only hides the spare
        // ones, and a larger one later uses them again.
        if (!title) {
            title = Make<tPXLabel32>(MultiBlankFrame);
            title->SetParent(MultiBlankFrame);
            // Row 2 lies two heights below row 0: 170 + 2 * 16 = 202 when the list has not been
            // moved down.
            title->SetBounds(title0.Left(), title0.Top() + i * title0.Height(), title0.Width(), title0.Height());
            title->SetColor(title0.Color());
            title->SetAlignment(title0.Alignment());
            title->Font().SetSize(title0.Font().Size());
            title->Font().SetColor(title0.Font().Color());
            title->TouchRect = {};
            title->OnValueChange = [this](TObject* S) { MemberTitleValueChange(S); };
        }
        if (!number) {
            number = Make<tPXLabel32>(MultiBlankFrame);
            number->SetParent(MultiBlankFrame);
            number->SetBounds(number0.Left(), number0.Top() + i * number0.Height(), number0.Width(), number0.Height());
            number->SetColor(number0.Color());
            number->SetAlignment(number0.Alignment());
            number->Font().SetSize(number0.Font().Size());
            number->TouchRect = {};
        }
        ConnectMemberLabels(i, GetMultiMember(*Channel, i));
        // The top member's number turns blue only while sections are folded out, as it tells whose
        // controls they show.
        const bool onTop = FoldedControlsActive() && i == Channel->DataRec.OnTopIndex;
        number->Font().SetColor(onTop ? McOnTopNumberColour : clBlack);
    }
    // Rows left over from a larger multi are disconnected and hidden; places never filled are
    // skipped.
    for (int32_t i = count; i < 12; ++i)
        if (MemberTitles[static_cast<size_t>(i)]) ConnectMemberLabels(i, nullptr);
    tPXButton32& folded = *MultiGroupFrame->FoldedControlsButton;
    // With no members there is nothing to fold out, so the key is released, its list closed, the
    // key disabled and the record's bits cleared.
    if (count == 0) {
        folded.SetValue(0);
        FoldedViewButtonListFrame->SetVisible(false);
    }
    folded.SetEnabled(count > 0);
    if (count == 0 && Channel) Channel->DataRec.MultiModulesOnTop = 0;
}

// Skips rows not yet made, so it can also run before FormCreate has supplied row 0.
void TMultiChannelForm::ClearMembersList() {
    for (int32_t i = 0; i < 12; ++i)
        if (MemberTitles[static_cast<size_t>(i)]) ConnectMemberLabels(i, nullptr);
}

// Binds one row to a member, or frees it when Member is null. Only the title holds a controller;
// the number is plain text written here.
void TMultiChannelForm::ConnectMemberLabels(int32_t Index, tChannel* Member) {
    tPXLabel32* title = MemberTitles[static_cast<size_t>(Index)];
    tPXLabel32* number = MemberNumbers[static_cast<size_t>(Index)];
    if (!title || !number) return;
    if (!Member) {
        if (title->TagController) DisconnectControl(*title);
        title->SetVisible(false);
        number->SetVisible(false);
        return;
    }
    // The name is addressed through the input module for an input channel and through the buss
    // trim for other groups.
    const bool input = Member->ChannelGroup() == ctInputs;
    ReconnectControl(*title, uint32_t{Member->DataRec.ID} << 16 | uint32_t{input ? mtInput : mtBussTrim} << 8 | McParName);
    title->SetCaption(Member->DataRec.Title.str());
    number->SetCaption(std::to_string(Member->DataRec.nLogicalChannel));
    // Called by hand after connecting, because the colour must be right even if the title itself
    // does not change.
    MemberTitleValueChange(title);
    title->SetVisible(true);
    number->SetVisible(true);
}

void TMultiChannelForm::MemberTitleValueChange(TObject* Sender) {
    auto* title = dynamic_cast<tPXLabel32*>(Sender);
    if (!title || !title->TagController) return;
    const tChannel* member = title->TagController->GetChannel();
    // A missing member or colour control counts as colour 0.
    const int32_t colour = member && member->LabelColourControl ? static_cast<int32_t>(member->LabelColourControl->OutputValue) : 0;
    // White is no colour of its own: the list's plain look; a colour takes white text.
    const TColor background = ChannelLabelColour(colour);
    const bool plain = background == clWhite;
    title->SetColor(plain ? MemberTitles[0]->Color() : background);
    title->Font().SetColor(plain ? clBlack : clWhite);
}

// A lamp lights when at least one member has that kind of mute. If only the second of three
// members is hard muted, HARD shows 1 while MUTE and CG show 0; without members all three go out.
void TMultiChannelForm::RefreshMemberMutes() {
    bool mute = false, hard = false, cg = false;
    const int32_t count = Channel ? GetMultiCount(*Channel) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const tChannel* m = GetMultiMember(*Channel, i);
        // A missing member, or one whose fader module is of another type, is passed over and
        // cannot light a lamp.
        const auto* fader = m ? dynamic_cast<const tFaderModule*>(m->FaderModule) : nullptr;
        if (!fader) continue;
        mute = mute || (fader->ChannelMuteControl && fader->ChannelMuteControl->OutputValue != 0);
        hard = hard || (fader->HardMuteControl && fader->HardMuteControl->OutputValue != 0);
        cg = cg || (fader->VCAMuteControl && fader->VCAMuteControl->OutputValue != 0);
    }
    TMultiChannelFrame& g = *MultiGroupFrame;
    g.MuteButton->SetValue(mute ? 1 : 0);
    g.KillButton->SetValue(hard ? 1 : 0);
    g.CGMuteButton->SetValue(cg ? 1 : 0);
}

// Makes the frames match the record and changes no data. With no bits set only the meters and the
// member list remain of the processing area.
void TMultiChannelForm::SetFoldedView() {
    const uint32_t top = Channel ? Channel->DataRec.MultiModulesOnTop : 0;
    TButtonListFrame& list = *FoldedViewButtonListFrame;
    for (size_t i = 0; i < std::size(McFoldedChoices); ++i) {
        const bool on = (top & McFoldedChoices[i].Bits) != 0;
        // The set and the key are written together, so that the list's own record of its choices
        // agrees with what is lit.
        list.MultiSelectSet.set(i, on);
        if (tPXButton32* b = list.SelectButtons[i]) b->SetValue(on ? 1 : 0);
    }
    const bool input = (top & MultiInputOnTop) != 0;
    InputFrame->SetVisible(input);
    FiltersFrame->SetVisible(input);
    if (PreAmpFrame) PreAmpFrame->SetVisible(input);
    // The meters and the input frames take turns: folding out Input hides the meters, and folding
    // it away raises them again.
    ChannelMeterFrame->SetVisible(!input);
    if (!input) ChannelMeterFrame->BringToFront();
    EQFrame->SetVisible((top & MultiEQOnTop) != 0);
    // One choice covers two frames, so compressor and gate come and go together.
    CompressorFrame->SetVisible((top & MultiDynamicsOnTop) != 0);
    GateFrame->SetVisible((top & MultiDynamicsOnTop) != 0);
    AuxSendsFrame->SetVisible((top & MultiAuxSendsOnTop) != 0);
    // The inserts belong to the members' own strips.
    InsertAFrame->SetVisible(false);
    InsertBFrame->SetVisible(false);
    BussRoutingFrame->SetVisible(false);
}

void TMultiChannelForm::FoldedViewButtonChange(TObject* Sender) {
    // Without a connected tally the choice could not be sent on, so the press is dropped before
    // anything changes.
    if (!FoldedViewTallyButton->TagController || !Channel) return;
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // A list key's MessageHeader is its row on screen; adding the scroll position gives the table
    // index. Key 1 in a list scrolled by 1 means entry 2, "Dynamics".
    const auto row = static_cast<size_t>(b->MessageHeader) + static_cast<size_t>(FoldedViewButtonListFrame->SelectScroller->Value());
    if (row >= std::size(McFoldedChoices)) return;
    tController& modules = *FoldedViewTallyButton->TagController;
    // The controller's float carries the bits of an integer unchanged, not its numeric value. A
    // word of 1 travels as the pattern 0x00000001, whereas 1.0f would be 0x3F800000, so a plain
    // cast would lose the flags.
    auto bits = static_cast<uint32_t>(std::bit_cast<int32_t>(modules.OutputValue));
    CloseExpandedForms(nWS, nullptr);
    // Only the bits of this row change, so the other sections stay as they were.
    if (b->Value() != 0) bits |= McFoldedChoices[row].Bits;
    else bits &= ~McFoldedChoices[row].Bits;
    modules.SetFromSurface(false, std::bit_cast<float>(static_cast<int32_t>(bits)));
    // Written here as well as sent, because SwitchFoldedView reads the record straight away.
    Channel->DataRec.MultiModulesOnTop = bits;
    SwitchFoldedView();
}

// Visibility comes first; then the surface is brought into line, and last the member rows and
// meters, whose marking depends on the folded state.
void TMultiChannelForm::SwitchFoldedView() {
    SetFoldedView();
    // The surface is touched only if this form is really the one shown at its strip, 1 to 12.
    if (nStrip >= 1 && nStrip <= 12 && StripFormOn(nWS, nStrip) == this) {
        AssignRows();
        const tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->Bank(tFaderBanks::CurrentBankIndex(nWS)) : nullptr;
        // If this strip holds the bank's assignment, its modules are assigned again; once the last
        // section is folded away, the assignment is given up.
        if (bank && bank->AssignedStrip == nStrip) {
            if (FoldedControlsActive()) AssignModules();
            else ClearAssignedStrip();
        }
        if (nWS >= 1) RefreshStripRowSwitches(nWS);
    }
    FillMembersList();
    if (Channel) {
        ChannelMeterFrame->PositionMeters(Channel);
        ChannelMeterFrame->ShowOverIndicators(Channel);
    }
}

void TMultiChannelForm::FoldedViewTallyButtonValueChange(TObject*) {
    const tController* c = FoldedViewTallyButton->TagController;
    // A change marked as passed over leaves both the record and the view alone.
    if (c && (c->Changes & McChangePassedOver)) return;
    // The controller's word replaces the record, read back with the same bit pattern as it was
    // sent. Without a controller the view is redrawn from the record as it stands.
    if (Channel && c) Channel->DataRec.MultiModulesOnTop = static_cast<uint32_t>(std::bit_cast<int32_t>(c->OutputValue));
    SwitchFoldedView();
}

void TMultiChannelForm::MGMembersTallyButtonValueChange(TObject*) {
    RefreshMembers();
    // Selects the same index again, since after a change of membership another channel may stand
    // at that place.
    if (Channel) SelectMultiOnTop(mcSetMultiChannelMode, Channel->DataRec.ID, false, Channel->DataRec.OnTopIndex);
}

// Lets the base assign first, then closes the expanded forms of sections that are not folded out.
// Without any section folded out it does nothing.
void TMultiChannelForm::AssignModules() {
    if (!FoldedControlsActive()) return;
    TInputChannelForm::AssignModules();
    // Guards the index into Screens below.
    if (nWS >= ChannelFormScreens) return;
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS];
    const uint32_t top = Channel->DataRec.MultiModulesOnTop;
    if (!(top & MultiEQOnTop) && screen.EQForm) screen.EQForm->Close();
    if (!(top & MultiDynamicsOnTop) && screen.DynamicsForm) screen.DynamicsForm->Close();
    if (!(top & MultiAuxSendsOnTop) && screen.AuxSendsForm) screen.AuxSendsForm->Close();
}

// With nothing folded out the strip has no sections to assign, so the request is ignored.
void TMultiChannelForm::SwitchAssignedStrip() {
    if (FoldedControlsActive()) TInputChannelForm::SwitchAssignedStrip();
}

void TMultiChannelForm::SetMaxSendVisible() {
    // Set before the frame's height is updated, in the call that follows.
    MaxSendVisible = VantleProcessingEnabled() ? 4 : 5;
    UpdateAuxSendsFrameHeight();
}

// Picks the meters by the number of members: up to 2 use left and right, 3 to 6 use a set of six,
// and 7 or more use all eleven. Four members therefore still get the set of six.
void TMultiChannelForm::ProgramLCDMeters() {
    TChannelMeterFrame& m = *ChannelMeterFrame;
    const int32_t count = Channel ? GetMultiCount(*Channel) : 0;
    if (count < 3) LCDMeters = {m.LeftChanMeter, m.RightChanMeter};
    else if (count <= 6)
        LCDMeters = {m.LeftChanMeter, m.CentreChanMeter, m.RightChanMeter, m.SurroundChanMeter, m.SurroundRChanMeter,
                     m.SubChanMeter};
    else
        LCDMeters = {m.LeftChanMeter, m.LCChanMeter, m.CentreChanMeter, m.RCChanMeter, m.RightChanMeter, m.SurroundChanMeter,
                     m.SurroundRChanMeter, m.SubChanMeter, m.Chan9Meter, m.Chan10Meter, m.Chan11Meter};
    // The fader frame's list holds as many as it has places for.
    for (size_t i = 0; i < FaderMuteFrame->Meters.size(); ++i)
        FaderMuteFrame->Meters[i] = i < LCDMeters.size() ? LCDMeters[i] : nullptr;
    // Comes after both lists are filled. Places beyond the chosen set were nulled above, so a
    // change from eleven meters to two leaves no old ones behind.
    UpdateLcdMeters();
}

// Closes whichever setup form is open, even another strip's, before opening its own, so two are
// not open through this key. If opening fails, the key is released again to show that nothing is
// being edited.
void TMultiChannelForm::EditMultiButtonChange(TObject*) {
    if (TMultiSetupForm* open = ActiveMultiSetupForm()) open->Close();
    if (MultiGroupFrame->EditMultiButton->Value() != 0 && !OpenMultiSetup(*this))
        MultiGroupFrame->EditMultiButton->SetValue(0);
}

void TMultiChannelForm::GangButtonChange(TObject*) {
    const tChannel* top = Channel ? GetMultiMember(*Channel, Channel->DataRec.OnTopIndex) : nullptr;
    tPXButton32& gang = *MultiGroupFrame->GangButton;
    const int32_t glyphs = gang.NumGlyphs();
    const int32_t member = top ? top->DataRec.GangMember : 0;
    // With 16 glyphs, gangs 1 to 15 show glyphs 1 to 15 and gang 16 starts again at 1; no gang
    // shows 0. The test for more than one glyph also keeps the divisor from being zero.
    gang.SetGlyphIndex(static_cast<uint16_t>(member > 0 && glyphs > 1 ? (member - 1) % (glyphs - 1) + 1 : 0));
}

// Only opens or closes the list of sections, centred on the strip; the sections themselves change
// in FoldedViewButtonChange.
void TMultiChannelForm::FoldedControlsButtonChange(TObject*) {
    const bool on = MultiGroupFrame->FoldedControlsButton->Value() != 0;
    TButtonListFrame& list = *FoldedViewButtonListFrame;
    list.SetLeft((Width() - list.Width()) / 2);
    list.SetVisible(on);
    // Raised at each opening, because SetFoldedView may have brought the meter frame to the front
    // in the meantime.
    if (on) list.BringToFront();
}

} // namespace zx
