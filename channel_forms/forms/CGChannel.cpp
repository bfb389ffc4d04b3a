/*
 * Builds the strip for a control group, its compact version and the floating form that shows one
 * compact strip per group. A strip takes its members from the group module, sorts them into a list
 * and shows a scrolled window of that list on labels bound to each member's name and colour
 * controls. Member changes only raise a flag, and a timer then refills the list. Key presses go to
 * the bound controllers, to the command list or to pop-up forms, with the console lock asked first
 * where members or names change. Lines must be disconnected before the list or the scroll position
 * is shown again.
 */
#include "channel_forms/forms/CGChannel.h"
#include "surfaces/SurfaceLCDImages.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/Globals_Layout.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ExternalCalls.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "foundation/SessionListeners.h"
#include "modules/ControlGroup.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "channel_forms/forms/ChannelNamesCalls.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/SpillSets.h"
#include "surfaces/Spiller.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/ChannelListTally.h"
#include "surfaces/forms/PanelCommands.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/ConfirmForms.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// The form that ControlGroupsForm() hands out. The form's constructor sets it if it is empty, and
// its destructor clears it.
TControlGroupsForm* FControlGroupsForm = nullptr;
// The constant exists for its initializer, which registers the reset during static initialization.
// The reset forgets the pointer and does not delete the form.
[[maybe_unused]] const bool CGChannelResetRegistered =
    RegisterUnitReset("ControlGroupsForm", [] { FControlGroupsForm = nullptr; });

constexpr uint8_t ControlGroupModule = 16;
constexpr uint16_t ControlGroupsCommandSection = 2300;
constexpr uint8_t ControlGroupsMacroGroup = 203;
// The lock section the console lock checks before a group's members change.
constexpr int32_t MembersSecuritySection = 4;
// The strip's panel takes what the fader frame leaves: 1105 - 338 = 767 pixels.
constexpr int32_t StripHeight = 1105, MiniStripHeight = 233, FaderFrameHeight = 338;
constexpr int32_t LineHeight = 13, FullLinesTop = 40, MiniLinesTop = 27;
constexpr int32_t KeyHeight = 22, NameKeyWidth = 18;
// A slide has to cover 5 pixels before it scrolls, and then moves one line per 4 pixels. With the
// threshold above the line distance, every accepted slide is worth at least one line.
constexpr int32_t ScrollThreshold = 5, PixelsPerLine = 4;
constexpr int32_t Columns = 12;
constexpr int32_t DefaultTitleHeight = 24;
// The headers the strip's fader switches between in AssignChannelFader: the group fader or the
// group's aux send.
constexpr uint32_t GroupFaderHeader = 4129, AuxSendHeader = 4126;

// Returns null for a null channel and for one without a control group module, so callers need a
// single test.
tControlGroup* GroupOf(const tChannel* Channel) {
    return Channel ? dynamic_cast<tControlGroup*>(Channel->FindFirstModule(ControlGroupModule)) : nullptr;
}

// A channel ID holds the type in its high byte and the number in its low byte: 0x0503 gives type
// 5.
uint8_t TypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

// Orders by type first, then by logical number, so channel 40 of type 2 comes before channel 1 of
// type 3. Equal channels compare false both ways, as upper_bound in FillMembersList requires.
bool MemberBefore(const tChannel* A, const tChannel* B) {
    if (TypeOf(*A) != TypeOf(*B)) return TypeOf(*A) < TypeOf(*B);
    return A->DataRec.nLogicalChannel < B->DataRec.nLogicalChannel;
}

// Types from ctInputs to 4 show the bare number, such as "7". The others put their type's short
// prefix in front, which tells apart members that share a number.
std::string MemberNumberText(const tChannel& C) {
    const uint8_t t = TypeOf(C);
    const std::string prefix = t >= ctInputs && t <= 4 ? std::string() : std::string(ChannelTypeConsts(t).ShortPrefix);
    return prefix + std::to_string(C.DataRec.nLogicalChannel);
}

// Gives the control the full strip width less 2 pixels a side and the height of a key. Callers
// that need another size set the bounds again afterwards. A header of 0 is the default for
// controls that the strip's own code drives.
template <class T> T* Place(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                            int32_t Top, uint32_t Header = 0) {
    auto* c = Make<T>(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(2, Top, CGStripWidth - 4, KeyHeight);
    c->SetCaption(Caption);
    c->SetAlignment(taCenter);
    c->MessageHeader = Header;
    return c;
}

// Tries the numbers 0 to 35 under the control group type and skips those the console does not
// have, so the result is in number order without gaps or nulls. Without a console it is empty.
std::vector<tChannel*> ControlGroupChannels() {
    std::vector<tChannel*> groups;
    tConsole* console = Console();
    if (!console) return groups;
    for (int32_t n = 0; n < 36; ++n)
        if (tChannel* c = console->FindChannelID(static_cast<uint16_t>(ctControlGroups << 8 | n))) groups.push_back(c);
    return groups;
}

// The group's name label: its editor's keys go to the strip first, which moves the editing to
// a neighbouring control-group strip on Tab.
class tCGNameLabel : public tPXLabel32 {
public:
    using tPXLabel32::tPXLabel32;
    // Returns true when the key is used up; the label then does no handling of its own. Left
    // empty, the label behaves like its base class.
    std::function<bool(char&)> OnEditorKey;
    void KeyPress(TObject* Sender, char& Key) override {
        if (OnEditorKey && OnEditorKey(Key)) return;
        tPXLabel32::KeyPress(Sender, Key);
    }
};

} // namespace

// ---- The panel ----

TCGFrame::TCGFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("ControlGroupFrame");
    BackgroundBevel = Make<tPXBevel32>(this);
    BackgroundBevel->SetName("BackgroundBevel");
    BackgroundBevel->SetParent(this);
    BackgroundBevel->SetBounds(0, 0, CGStripWidth, StripHeight - FaderFrameHeight);
    CGLabel = Place<tPXLabel32>(this, this, "CGLabel", "cg 99", 2);
    Label1 = Place<tPXLabel32>(this, this, "Label1", "members", 20);
    MemberNumberLabel = Place<tPXLabel32>(this, this, "MemberNumberLabel", "999", FullLinesTop);
    MemberNumberLabel->SetBounds(2, FullLinesTop, 24, LineHeight);
    MemberNumberLabel->SetAlignment(taLeftJustify);
    MemberNumberLabel->SetVisible(false);
    MemberTitleLabel = Place<tPXLabel32>(this, this, "MemberTitleLabel", "XXXXXXX", FullLinesTop);
    MemberTitleLabel->SetBounds(26, FullLinesTop, CGStripWidth - 28, LineHeight);
    MemberTitleLabel->SetAlignment(taLeftJustify);
    MemberTitleLabel->SetVisible(false);
    // The keys start 4 pixels below the last member line and follow at a pitch of 26: 22 for the
    // key and 4 for the gap. The name row at +78 holds three controls side by side.
    const int32_t keys = FullLinesTop + CGMemberLines * LineHeight + 4;
    // The spill key has no message header: a press runs a command, and its state is set through
    // SetSpillButton.
    SpillButton = Place<tPXButton32>(this, this, "SpillButton", "     spill", keys);
    JoinLeaveButton = Place<tPXButton32>(this, this, "JoinLeaveButton", "join / leave", keys + 26, 4119);
    CGClearButton = Place<tPXButton32>(this, this, "CGClearButton", "clear", keys + 52, 4117);
    ChannelLabel = Place<tCGNameLabel>(this, this, "ChannelLabel", "", keys + 78, 4351);
    ChannelLabel->SetEditable(true);
    // The names keyboard and keypad keys sit right of the name.
    ChannelLabel->SetWidth(CGStripWidth - 4 - 2 * NameKeyWidth);
    LabelListButton = Place<tPXButton32>(this, this, "LabelListButton", "", keys + 78);
    LabelListButton->SetBounds(CGStripWidth - 2 - 2 * NameKeyWidth, keys + 78, NameKeyWidth, KeyHeight);
    LabelListButton->SetLatching(true);
    KeyboardButton = Place<tPXButton32>(this, this, "KeyboardButton", "", keys + 78);
    KeyboardButton->SetBounds(CGStripWidth - 2 - NameKeyWidth, keys + 78, NameKeyWidth, KeyHeight);
    CGModeButton = Place<tPXButton32>(this, this, "CGModeButton", "move fader|vca style|mute only", keys + 104, 4121);
    AutoMuteButton = Place<tPXButton32>(this, this, "AutoMuteButton", "auto-mute", keys + 130, 4118);
    CGAllMuteButton = Place<tPXButton32>(this, this, "CGAllMuteButton", "all mute|all muted", keys + 156, 4130);
    SafeButton = Place<tPXButton32>(this, this, "SafeButton", "safe|safed", keys + 182, 4336);
    AuxSendsButton = Place<tPXButton32>(this, this, "AuxSendsButton", "aux sends", keys + 208, 4125);
}

// ---- The strip ----

TCGChannelForm::TCGChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("CGChannelForm");
    SetBounds(0, 0, CGStripWidth, StripHeight);
    // The frame sits at the strip's top left corner, so a Top within the frame is also a position
    // within the strip. MemberAreaTop relies on this.
    ControlGroupFrame = Make<TCGFrame>(this);
    ControlGroupFrame->SetParent(this);
    ControlGroupFrame->SetBounds(0, 0, CGStripWidth, StripHeight - FaderFrameHeight);
    FaderMuteFrame = Make<TFaderMuteFrame>(this);
    FaderMuteFrame->SetParent(this);
    FaderMuteFrame->SetBounds(0, StripHeight - FaderFrameHeight, CGStripWidth, FaderFrameHeight);
    FaderMuteFrame->Fader->MessageHeader = GroupFaderHeader;
    FaderMuteFrame->Fader->Mark2Pos = 17;
    FaderMuteFrame->MuteButton1->MessageHeader = 4130;
    FaderMuteFrame->LCDButton->MessageHeader = 4099;
    FaderMuteFrame->StatusLabel->MessageHeader = 4349;
    // The automation module's red and green lamps.
    FaderMuteFrame->RedInd->MessageHeader = 2561;
    FaderMuteFrame->GreenInd->MessageHeader = 2562;
    FaderMuteFrame->Fader->OnChange = [this](TObject* S) { ControllerChange(S); };
    FaderMuteFrame->MuteButton1->OnChange = [this](TObject* S) { DisplayMuteChange(S); };
    // The base class works through these two pointers, so they must point at this strip's own
    // fader frame and name label.
    MainFaderFrame = FaderMuteFrame;
    ChannelLabel = ControlGroupFrame->ChannelLabel;
    AllowButtonTouch = true;
    // Never shown: it exists to receive header 4127. A change of it marks the member list for the
    // next timer tick instead of refilling at once.
    MembersTallyButton = Make<tPXButton32>(this);
    MembersTallyButton->SetName("MembersTallyButton");
    MembersTallyButton->SetParent(this);
    MembersTallyButton->SetVisible(false);
    MembersTallyButton->MessageHeader = 4127;
    MembersTallyButton->OnChange = [this](TObject*) { ListRefreshRequired = true; };
    TCGFrame& f = *ControlGroupFrame;
    // These keys pass straight to their controllers. The join key gets its own handler because it
    // asks the console lock first.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.CGModeButton, f.AutoMuteButton, f.CGAllMuteButton,
                                                                 f.SafeButton, f.AuxSendsButton})
        c->OnChange = [this](TObject* S) { ControllerChange(S); };
    f.JoinLeaveButton->OnChange = [this](TObject* S) { JoinLeaveButtonChange(S); };
    f.ChannelLabel->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
    f.LabelListButton->OnChange = [this](TObject* S) { LabelListButtonChange(S); };
    f.KeyboardButton->OnChange = [this](TObject* S) { KeyboardButtonChange(S); };
    // The cast holds because TCGFrame creates its ChannelLabel as a tCGNameLabel.
    static_cast<tCGNameLabel*>(f.ChannelLabel)->OnEditorKey = [this](char& Key) { return ChannelLabelEditorKeyPress(Key); };
    f.CGClearButton->OnChange = [this](TObject* S) { CGClearButtonChange(S); };
    f.SpillButton->OnChange = [this](TObject* S) { SpillButtonChange(S); };
    MemberNumbers.push_back(f.MemberNumberLabel);
    MemberTitles.push_back(f.MemberTitleLabel);
    ListRefreshTimer = Make<TTimer>(this);
    // The longest wait, in milliseconds, between a member change and the refill. Several changes
    // within one interval cost a single refill.
    ListRefreshTimer->SetInterval(400);
    ListRefreshTimer->OnTimer = [this](TObject* S) { ListRefreshTimerTimer(S); };
    ListRefreshTimer->SetEnabled(true);
    // The message goes out for any group, so the strip compares it with the group it shows now and
    // ignores the rest.
    FSpillKeys = SubscribeSession(CGSpillButtonsChanged, [this](int32_t Group, bool Spilled) {
        if (Channel && ControlGroupOfChannel(Channel->DataRec.ID) == Group) SetSpillButton(Spilled);
    });
    MaxMembersVisible = CGMemberLines;
    // A constructor runs its own class's version even where a derived class has one, so
    // TMiniCGChannelForm calls ArrangePanel again in its constructor.
    ArrangePanel();
}

TCGChannelForm::~TCGChannelForm() = default;

// The timer stops before the tallies detach, as a late tick could refill the list and attach them
// again.
void TCGChannelForm::BeforeDestruction() {
    // The member labels go with the frame: they leave their tally lists first.
    if (ListRefreshTimer) ListRefreshTimer->SetEnabled(false);
    for (auto& t : FNameTallies) t->Detach();
    for (auto& t : FColourTallies) t->Detach();
    TChannelForm::BeforeDestruction();
}

// Sets how many member lines fit, depending on whether the join key is hidden. The spill key's new
// place is read from the join key's Top, so a derived layout must position the keys before calling
// this.
void TCGChannelForm::ArrangePanel() {
    TCGFrame& f = *ControlGroupFrame;
    if (Globals().HideCGJoinLeave) {
        // The spill key takes the join key's place.
        f.SpillButton->SetTop(f.JoinLeaveButton->Top());
        f.JoinLeaveButton->SetVisible(false);
        MaxMembersVisible = CGMemberLines;
    } else {
        MaxMembersVisible = CGMemberLines - 2;
    }
}

int32_t TCGChannelForm::MemberAreaTop() const { return ControlGroupFrame->MemberTitleLabel->Top(); }

// The old lines are released while the strip still holds its old channel, before the base class
// switches over. With a null channel the strip stops there and its list stays empty.
void TCGChannelForm::SetChannel(tChannel* aChannel) {
    ClearMembersList();
    TChannelForm::SetChannel(aChannel);
    if (!aChannel) return;
    ControlGroupFrame->CGLabel->SetCaption("cg " + std::to_string(aChannel->DataRec.nLogicalChannel));
    SwitchAssignHighlight(false);
    FillMembersList();
    const int32_t group = ControlGroupOfChannel(aChannel->DataRec.ID);
    // The test for a negative group keeps a channel that is no control group from matching a
    // negative "nothing spilled" value.
    SetSpillButton(group >= 0 && Spiller().CGSpilled() == group);
}

// Shows the state on the key and on the surface switch without running the spill command. The
// handler is taken off during SetValue and put back afterwards; otherwise a session message about
// a spill would issue a new one.
void TCGChannelForm::SetSpillButton(bool Value) {
    tPXButton32* spill = ControlGroupFrame->SpillButton;
    auto onChange = spill->OnChange;
    spill->OnChange = nullptr;   // showing the state is no press
    spill->SetValue(Value ? 1 : 0);
    spill->OnChange = onChange;
    // Strips with nWS 0 have no surface switch to light.
    if (nWS == 0) return;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(nWS) : nullptr;
    tSurfaceSwitch* sw = section ? section->GetChannelSwitch(1, nStrip) : nullptr;
    // The lamp is touched only while the switch still belongs to this key, since another strip or
    // function may have been assigned to it.
    if (sw && sw->Indicator() == spill && sw->Led()) sw->Led()->SetOn(Value);
}

// Rebuilds the list from the group module. Members without a channel and members of type ctBusses
// are left out. Each channel is inserted at its sorted place, so no separate sort follows. Without
// a group the list stays empty and all lines stay hidden.
void TCGChannelForm::FillMembersList() {
    DisconnectLines();
    MembersList.clear();
    tControlGroup* group = GroupOf(Channel);
    if (!group) return;
    for (int32_t i = 0; i < group->MemberCount(); ++i) {
        tModule* member = group->Member(i);
        tChannel* c = member ? member->Channel() : nullptr;
        if (!c || TypeOf(*c) == ctBusses) continue;
        MembersList.insert(std::upper_bound(MembersList.begin(), MembersList.end(), c, MemberBefore), c);
    }
    ShowLines();
}

void TCGChannelForm::ShowLines() {
    const auto count = static_cast<int32_t>(MembersList.size());
    // The position is limited again because the list may have shrunk. With 6 visible lines and 10
    // members it can reach 4; with 7 members left it falls back to 1, so the window has no empty
    // lines at its end.
    MembersScrollPos = std::clamp(MembersScrollPos, 0, std::max(0, count - MaxMembersVisible));
    const TCGFrame& f = *ControlGroupFrame;
    for (int32_t i = 0; i < std::min(MaxMembersVisible, count); ++i) {
        // Labels are created when a line is first needed and kept for later fills. Each is placed
        // from the template, so the templates must have their final position before the first
        // fill.
        if (i >= static_cast<int32_t>(MemberTitles.size())) {
            auto copy = [&](const tPXLabel32& Template, const std::string& Name) {
                auto* l = Make<tPXLabel32>(ControlGroupFrame);
                l->SetName(Name + std::to_string(i));
                l->SetParent(ControlGroupFrame);
                l->SetBounds(Template.Left(), Template.Top() + i * Template.Height(), Template.Width(), Template.Height());
                l->SetAlignment(taLeftJustify);
                return l;
            };
            MemberNumbers.push_back(copy(*f.MemberNumberLabel, "MemberNumberLabel"));
            MemberTitles.push_back(copy(*f.MemberTitleLabel, "MemberTitleLabel"));
        }
        // Line i shows member i + MembersScrollPos. Lines past the end of the list are not touched
        // here: DisconnectLines, called before, has already hidden them.
        ConnectLine(i, *MembersList[static_cast<size_t>(i + MembersScrollPos)]);
    }
}

void TCGChannelForm::ConnectLine(int32_t Line, tChannel& Member) {
    const auto i = static_cast<size_t>(Line);
    tPXLabel32* title = MemberTitles[i];
    tPXLabel32* number = MemberNumbers[i];
    // Creates the tallies up to this line, two per title: one follows the name, the other the
    // colour. Index i stands for the same line in both tally lists and in MemberTitles.
    while (FNameTallies.size() <= i) {
        tPXLabel32& l = *MemberTitles[FNameTallies.size()];
        // The label's value carries the colour number, so it must not replace the member's name as
        // text.
        l.ValueAltersText = false;
        l.OnValueChange = [this](TObject* S) { MemberTitleLabelValueChange(S); };
        FNameTallies.push_back(std::make_unique<tChannelListTally>(l, false));
        FColourTallies.push_back(std::make_unique<tChannelListTally>(l, true));
    }
    FNameTallies[i]->Attach(Member.LabelControl);
    FColourTallies[i]->Attach(Member.LabelColourControl);
    title->TagController = Member.LabelControl;
    title->SetCaption(Member.DataRec.Title.str());
    const int32_t colour =
        Member.LabelColourControl ? static_cast<int32_t>(std::lround(Member.LabelColourControl->OutputValue)) : 0;
    // When the label already holds this number, the handler is called directly, so the paint does
    // not depend on a change of value. A member without a colour control gets 0.
    if (title->Value() == colour) MemberTitleLabelValueChange(title);
    else title->SetValue(colour);
    number->SetCaption(MemberNumberText(Member));
    title->SetVisible(true);
    number->SetVisible(true);
}

void TCGChannelForm::MemberTitleLabelValueChange(TObject* Sender) {
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    if (!label) return;
    const TColor colour = ChannelLabelColour(label->Value());
    // White stands for no colour of its own here: the title then takes the number label's colour
    // and blends into the line.
    label->SetColor(colour == clWhite ? ControlGroupFrame->MemberNumberLabel->Color() : colour);
}

// Detaches and hides every line but keeps the labels and tallies for reuse. Tallies can be fewer
// than titles, because they are created only when a line is connected, hence the check of the
// index.
void TCGChannelForm::DisconnectLines() {
    for (size_t i = 0; i < MemberTitles.size(); ++i) {
        if (i < FNameTallies.size()) {
            FNameTallies[i]->Detach();
            FColourTallies[i]->Detach();
        }
        MemberTitles[i]->TagController = nullptr;
        MemberTitles[i]->SetVisible(false);
        MemberNumbers[i]->SetVisible(false);
    }
}

void TCGChannelForm::ClearMembersList() {
    DisconnectLines();
    MembersList.clear();
}

int32_t TCGChannelForm::VisibleMemberLines() const {
    return static_cast<int32_t>(std::count_if(MemberTitles.begin(), MemberTitles.end(),
                                              [](const tPXLabel32* l) { return l->Visible(); }));
}

// Positive values move towards the end of the list. At either end the limited position equals the
// old one and nothing is rebuilt.
void TCGChannelForm::Scroll(int32_t Lines) {
    const auto count = static_cast<int32_t>(MembersList.size());
    const int32_t next = std::clamp(MembersScrollPos + Lines, 0, std::max(0, count - MaxMembersVisible));
    if (next == MembersScrollPos) return;
    MembersScrollPos = next;
    DisconnectLines();
    ShowLines();
}

void TCGChannelForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TChannelForm::TouchForm(State, X, Y);
    const int32_t top = MemberAreaTop();
    // The lower edge is exclusive: on a mini strip with 6 lines the area runs from 27 to 104.
    // Touches outside it get only the base class's handling.
    if (Y < top || Y >= top + MaxMembersVisible * LineHeight) return;
    if (State == tsTouch) {
        LastScrollTouchY = Y;
    } else if (State == tsSlide && std::abs(LastScrollTouchY - Y) >= ScrollThreshold) {
        // A slide from 80 to 71 covers 9 pixels and scrolls 9 / 4 = 2 lines forward; sliding down
        // scrolls back. The start then moves to 71, so the next slide is measured from there.
        Scroll((LastScrollTouchY - Y) / PixelsPerLine);
        LastScrollTouchY = Y;
    }
}

void TCGChannelForm::ListRefreshTimerTimer(TObject*) {
    if (!ListRefreshRequired) return;
    // Cleared before the fill, so that a change arriving during it causes another refill.
    ListRefreshRequired = false;
    FillMembersList();
}

// The fader controls the aux send only while an aux is on the faders and this group has its send
// enabled. The header is switched before the base class assigns the fader, so the surface gets the
// control that is now bound.
void TCGChannelForm::AssignChannelFader(int32_t Surface, int32_t Strip) {
    const tControlGroup* group = GroupOf(Channel);
    UseAuxTrim = group && ActiveAuxToFadersControl() && group->AuxSendEnableControl &&
                 group->AuxSendEnableControl->OutputValue != 0;
    ReconnectControl(*FaderMuteFrame->Fader, UseAuxTrim ? AuxSendHeader : GroupFaderHeader);
    TChannelForm::AssignChannelFader(Surface, Strip);
}

void TCGChannelForm::AssignModules() {
    // This strip is the selected one of its bank.
    const int32_t bank = BankLayoutCurrentChannel(nWS);
    // Takes the highlight off the bank's other strips first, so one strip at most remains
    // highlighted.
    for (int32_t strip = 1; strip <= 12; ++strip)
        if (TChannelForm* f = BankStripForm(bank, strip); f && f != this) f->SwitchAssignHighlight(false);
    SwitchAssignHighlight(true);
    // A control group has no processing: the sections showing one let it go.
    if (AssignedToCentre()) {
        tSurfaceAssigner::UnassignChannelProcessing(3);
        ResetProcessingUndo(3, nullptr, false);
    }
    tSurfaceAssigner::UnassignChannelProcessing(nWS);
    ResetProcessingUndo(nWS, nullptr, false);
    tSurface* surface = GlobalSurface();
    // A strip with nWS 0 uses section 3 for the LCD and the safe key.
    tChannelSection* section = surface ? surface->GetChannelSection(nWS == 0 ? 3 : nWS) : nullptr;
    if (!section) return;
    // The dynamics LCD names the selected group; the full-safe key safes it.
    if (tSurfaceLCD* lcd = section->GetDynamicsLCD()) tSurfaceAssigner::AssignLCD(lcd, 1, ChannelLabel);
    if (tSurfaceSwitch* safe = section->GetFullSafeSwitch())
        tSurfaceAssigner::AssignSwitch(*safe, ControlGroupFrame->SafeButton);
}

// A control group has nothing for these rotaries, so they are released, which also removes what an
// earlier strip left on them. The spill key on row 1 is the one switch it assigns, and only on
// surfaces above 0.
void TCGChannelForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (!section || nStrip < 1 || nStrip > 12) return;
    if (Row == 0) {
        // The phase switch and gain rotary count strips from 0, while the channel rotaries and
        // switches below take the strip number from 1.
        tSurfaceAssigner::UnassignSwitch(section->GetPhaseSwitch(nStrip - 1));
        tSurfaceAssigner::AssignRotary(section->GetGainRotary(nStrip - 1), nullptr);
        return;
    }
    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row, nStrip), nullptr);
    tSurfaceSwitch* sw = section->GetChannelSwitch(Row, nStrip);
    if (Row == 1 && Surface > 0 && sw) tSurfaceAssigner::AssignSwitch(*sw, ControlGroupFrame->SpillButton);
    else tSurfaceAssigner::UnassignSwitch(sw);
}

void TCGChannelForm::DisplayRowLCD(uint32_t, int32_t Surface, int32_t Row) {
    if (!Channel) return;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    // Rows count from 1 here and from 0 in the section's LCDs.
    tSurfaceLCD* lcd = section ? section->GetAuxRowLCD(Row - 1) : nullptr;
    if (!lcd) return;
    constexpr uint8_t RowContext = 5;
    lcd->SetContext(RowContext);
    SetLCDBorderColourIndex(lcd, GetChannelLCDColour(), true);
    SetLCDBackgroundColourIndex(lcd, 0, true);
    lcd->SendText(6, 1, "");
    lcd->SendText(7, 6, "CG");
    lcd->SendText(9, 1, "SPILL");
    lcd->SendText(12, 0, "");
}

void TCGChannelForm::SpillButtonChange(TObject*) {
    if (!Channel) return;
    const int32_t group = ControlGroupOfChannel(Channel->DataRec.ID);
    if (group < 0) return;
    // The command counts groups from 1, so group 0 is sent as 1. The key's value tells whether to
    // spill or to end the spill.
    CommandList().Execute(SpillControlGroupCommandSection, 0, group + 1, ControlGroupFrame->SpillButton->Value(), true);
    // The remote-control interface shows the banks the spill changed: the centre, then the sides.
    for (int32_t surface : {3, 1, 2, 0}) ExternalCalls().RemoteSwitchActiveBank(surface);
}

// The lock is asked before the controller sees the change. A key without a bound controller does
// nothing.
void TCGChannelForm::JoinLeaveButtonChange(TObject* Sender) {
    tController* join = BoundController(ControlGroupFrame->JoinLeaveButton);
    if (join && ConsoleLockCalls().CheckLiveSecurity(join, MembersSecuritySection, nWS)) {
        ControllerChange(Sender);
        return;
    }
    // Refused: the key shows the model's value again.
    if (join) join->StoreTallyOutput(true);
}

// The other control group strips among the bank's twelve. The cast drops strips of other kinds,
// and the strip itself is left out. The mini strip has its own version, since its neighbours sit
// on a form and not in a bank.
std::vector<TCGChannelForm*> TCGChannelForm::SiblingStrips() const {
    std::vector<TCGChannelForm*> strips;
    const int32_t bank = BankLayoutCurrentChannel(nWS);
    for (int32_t strip = 1; strip <= 12; ++strip)
        if (auto* f = dynamic_cast<TCGChannelForm*>(BankStripForm(bank, strip)); f && f != this) strips.push_back(f);
    return strips;
}

void TCGChannelForm::CloseChannelNames() {
    CloseHeldForm(ChannelNamesForm);
    ControlGroupFrame->LabelListButton->SetValue(0);
}

void TCGChannelForm::LabelListButtonChange(TObject*) {
    tPXButton32* key = ControlGroupFrame->LabelListButton;
    // Ignoring 0 lets the code release the key with SetValue(0) without starting the action again.
    if (key->Value() == 0) return;
    if (ChannelNamesForm) {
        CloseChannelNames();
        return;
    }
    tPXLabel32* label = ControlGroupFrame->ChannelLabel;
    if (!Channel) {
        key->SetValue(0);
        return;
    }
    // An open name editor is finished first, and the siblings' lists are closed, so that the name
    // is edited in one place at a time.
    if (label->Editor) label->EditorExit(label->Editor);
    for (TCGChannelForm* other : SiblingStrips()) other->CloseChannelNames();
    const TRect near{label->Left(), ControlGroupFrame->Top() + label->Top(), label->Left() + label->Width(),
                     ControlGroupFrame->Top() + label->Top() + label->Height()};
    // The list can close after this strip is gone. The callback tests the token before it touches
    // any member.
    std::weak_ptr<bool> alive = AliveToken();
    ChannelNamesForm = ChannelNamesCalls().OpenChannelNames(*this, near, *Channel, nWS, [this, alive] {
        if (alive.expired() || !ChannelNamesForm) return;
        ChannelNamesForm = nullptr;
        ControlGroupFrame->LabelListButton->SetValue(0);
    });
    // No list was opened, so no close callback will come to release the key.
    if (!ChannelNamesForm) key->SetValue(0);
}

void TCGChannelForm::KeyboardButtonChange(TObject*) {
    if (ControlGroupFrame->KeyboardButton->Value() == 0 || !Channel) return;
    CloseChannelNames();
    // The label's editor brings the on-screen keypad.
    ControlGroupFrame->ChannelLabel->Edit();
}

// Runs when the label's text has been edited. An accepted name is cut to its first 31 characters
// before it is stored in the channel.
void TCGChannelForm::ChannelLabelChange(TObject*) {
    tPXLabel32* label = ControlGroupFrame->ChannelLabel;
    if (!Channel) return;
    if (Channel->LabelControl && !Channel->LabelControl->SecurityCheck(nWS)) {
        // Refused by the console lock: the label shows the name again.
        label->SetCaption(Channel->DataRec.Title.str());
        return;
    }
    SetChannelName(*Channel, label->Caption().substr(0, 31));
}

// Moves the editing to another strip. Null, this strip itself and a strip without a channel give
// false, and the editor stays open. Otherwise this editor is closed before the next one opens,
// which leaves a single editor open.
bool TCGChannelForm::EditNeighbour(TCGChannelForm* Next) {
    tPXLabel32* label = ControlGroupFrame->ChannelLabel;
    if (!Next || Next == this || !Next->Channel) return false;
    if (label->Editor) label->EditorExit(label->Editor);
    Next->ControlGroupFrame->ChannelLabel->Edit();
    return true;
}

// True tells the name label that the key is used up. On Tab, strip 5 hands over to strip 6; strip
// 12 has no next one, and there the key keeps its usual handling, as it does when the next strip
// shows no control group.
bool TCGChannelForm::ChannelLabelEditorKeyPress(char& Key) {
    if (Key != char(VK_TAB)) return false;
    // The next strip of the surface, within its twelve, when it shows a control group.
    const int32_t next = nStrip + 1;
    if (nStrip < 1 || next > 12) return false;
    if (!EditNeighbour(dynamic_cast<TCGChannelForm*>(BankStripForm(BankLayoutCurrentChannel(nWS), next)))) return false;
    // Zeroed so that the editor that sent the Tab does not act on it as well.
    Key = 0;
    return true;
}

// Clearing needs a group with members, consent from the console lock and a confirmed question. The
// key stays down while the question is open, and each path that leaves no question open releases
// it.
void TCGChannelForm::CGClearButtonChange(TObject*) {
    tPXButton32* clear = ControlGroupFrame->CGClearButton;
    if (clear->Value() == 0) return;
    tControlGroup* group = GroupOf(Channel);
    if (group && group->HasMembers() && ConsoleLockCalls().CheckLiveSecurity(nullptr, MembersSecuritySection, nWS)) {
        if (ClearConfirmForm) {
            ClearConfirmForm->Close();
        } else {
            // A group without a title is named by its number, so the question might end in "7?".
            const std::string name = Channel->DataRec.Title.str().empty()
                                         ? std::to_string(Channel->DataRec.nLogicalChannel)
                                         : Channel->DataRec.Title.str();
            const TRect at{clear->Left(), clear->Top() + ControlGroupFrame->Top(), clear->Left() + clear->Width(),
                           clear->Top() + ControlGroupFrame->Top() + clear->Height()};
            std::weak_ptr<bool> alive = AliveToken();
            ClearConfirmForm = ShowConfirmForm(this, at, "Clear all members from Control Group \r\n" + name + "?", nullptr,
                                               [this, alive](tConfirmForm*, bool Confirmed) {
                                                   if (alive.expired()) return;
                                                   ClearConfirmForm = nullptr;
                                                   if (Confirmed)
                                                       if (tControlGroup* g = GroupOf(Channel)) {
                                                           g->ClearMembers();
                                                           ListRefreshRequired = true;
                                                       }
                                                   ControlGroupFrame->CGClearButton->SetValue(0);
                                               });
            if (ClearConfirmForm) return;
        }
    }
    clear->SetValue(0);
}

// The member lines and pop-ups are let go before the base class closes the strip they belong to.
void TCGChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    ClearMembersList();
    CloseChannelNames();
    if (ClearConfirmForm) ClearConfirmForm->Close();
    ClearConfirmForm = nullptr;
    TChannelForm::FormClose(Sender, Action);
}

// ---- The mini strip ----

TMiniCGChannelForm::TMiniCGChannelForm(TComponent* AOwner) : TCGChannelForm(AOwner) {
    SetName("MiniCGChannelForm");
    SetBounds(0, 0, CGStripWidth, MiniStripHeight);
    // The fader frame is hidden but not removed, because the inherited code still uses it.
    FaderMuteFrame->SetVisible(false);
    ControlGroupFrame->SetBounds(0, 0, CGStripWidth, MiniStripHeight);
    ControlGroupFrame->BackgroundBevel->SetBounds(0, 0, CGStripWidth, MiniStripHeight);
    ControlGroupFrame->SpillButton->SetCaption("spill");
    // Repeats the layout with this class's version; the base constructor has already run its own.
    ArrangePanel();
}

// Follows the order of the form's strips instead of surface positions, so Tab goes on from the end
// of one row to the start of the next. On the last strip, or when the next place is empty, the key
// is not used up.
bool TMiniCGChannelForm::ChannelLabelEditorKeyPress(char& Key) {
    if (Key != char(VK_TAB)) return false;
    TControlGroupsForm* form = ControlGroupsForm();
    if (!form) return false;
    const auto at = std::find(form->CGForms.begin(), form->CGForms.end(), this);
    if (at == form->CGForms.end() || at + 1 == form->CGForms.end()) return false;
    if (!EditNeighbour(*(at + 1))) return false;
    Key = 0;
    return true;
}

std::vector<TCGChannelForm*> TMiniCGChannelForm::SiblingStrips() const {
    std::vector<TCGChannelForm*> strips;
    if (const TControlGroupsForm* form = ControlGroupsForm())
        for (TMiniCGChannelForm* f : form->CGForms)
            if (f && f != this) strips.push_back(f);
    return strips;
}

// All positions are set before the base version runs, because that one moves the spill key to the
// join key's Top of 133. This also makes the method repeatable.
void TMiniCGChannelForm::ArrangePanel() {
    TCGFrame& f = *ControlGroupFrame;
    f.MemberNumberLabel->SetTop(MiniLinesTop);
    f.MemberTitleLabel->SetTop(MiniLinesTop);
    f.SpillButton->SetTop(107);
    f.JoinLeaveButton->SetTop(133);
    f.CGClearButton->SetTop(158);
    f.ChannelLabel->SetTop(184);
    f.LabelListButton->SetTop(184);
    f.KeyboardButton->SetTop(184);
    f.CGAllMuteButton->SetTop(207);
    for (TControl* hidden : std::initializer_list<TControl*>{f.CGModeButton, f.AutoMuteButton, f.SafeButton, f.AuxSendsButton})
        hidden->SetVisible(false);
    TCGChannelForm::ArrangePanel();
    // Replaces the count the base version set. Six lines end at 27 + 6 * 13 = 105, above the spill
    // key at 107. With the join key hidden the spill key sits at 133, and eight lines end at 131.
    MaxMembersVisible = Globals().HideCGJoinLeave ? 8 : 6;
}

// ---- The form ----

TControlGroupsForm* ControlGroupsForm() { return FControlGroupsForm; }

TControlGroupsForm::TControlGroupsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("ControlGroupsForm");
    SetTitle("Control Groups");
    // The first form keeps the place; a further one would not replace it.
    if (!FControlGroupsForm) FControlGroupsForm = this;
}

TControlGroupsForm::~TControlGroupsForm() {
    // Only the registered form clears the pointer, so deleting another one leaves it valid.
    if (FControlGroupsForm == this) FControlGroupsForm = nullptr;
}

void TControlGroupsForm::FormCreate(TObject* Sender) {
    const auto started = std::chrono::steady_clock::now();
    const std::vector<tChannel*> groups = ControlGroupChannels();
    const auto n = static_cast<int32_t>(groups.size());
    // Rounds up to whole rows: 12 groups give 23 / 12 = 1 row, 13 give 24 / 12 = 2.
    const int32_t rows = (n + Columns - 1) / Columns;
    SetBounds(300, 0, std::min(n, Columns) * CGStripWidth + 4, rows * MiniStripHeight + DefaultTitleHeight);
    TTouchForm::FormCreate(Sender);
    // The strips start below the title and its close key.
    const int32_t title =
        std::max({TitleHeight, DefaultTitleHeight, CloseButton ? CloseButton->Top() + CloseButton->Height() : 0});
    // The number of strips is limited by both the groups found and the places in CGForms.
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(CGForms.size()); ++i) {
        auto* strip = Make<TMiniCGChannelForm>(this);
        strip->SetName("MiniCGChannelForm" + std::to_string(i));
        strip->SetParent(this);
        strip->SetChannel(groups[static_cast<size_t>(i)]);
        // Strip 13 stands in column 1 of row 1. With a title of 24 its top is 234 + 24 + 4 = 262,
        // as rows are one pixel further apart than a strip is high.
        strip->SetBounds((i % Columns) * CGStripWidth + 2, (i / Columns) * (MiniStripHeight + 1) + title + 4,
                         CGStripWidth, MiniStripHeight);
        strip->Show();
        CGForms[static_cast<size_t>(i)] = strip;
    }
    // The first size was an estimate made before the title's height was known. With a title of 24,
    // two rows need 24 + 466 + 8 = 498 pixels.
    SetHeight(title + rows * MiniStripHeight + 8);
    // Low on a tall screen, but never off the desktop.
    const TRect desktop = DesktopRect();
    // On a desktop from 0 to 1080, a form 498 high gets min(1550, 582) = 582. A form taller than
    // the desktop starts at the desktop's top edge, which keeps its title in reach.
    SetTop(std::max(desktop.Top, std::min(2048 - Height(), desktop.Bottom - Height())));
    SetLeft(std::max(desktop.Left, std::min(Left(), desktop.Right - Width())));
    // Closing goes through the command, so that mirrored consoles close theirs too.
    if (CloseButton) CloseButton->OnChange = [](TObject*) { ControlGroupsPanelCommand(0, 0, true); };
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    WriteLogLine("CreateMiniCGForms " + std::to_string(ms.count()) + " ms");
}

void TControlGroupsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Taken by reference so that each place is emptied as its strip closes; Tab and SiblingStrips
    // accept empty places.
    for (TMiniCGChannelForm*& strip : CGForms)
        if (strip) {
            strip->Close();
            strip = nullptr;
        }
    TTouchForm::FormClose(Sender, Action);
    // Set after the base call, so that caFree is the action the caller gets and the form is freed
    // instead of hidden.
    Action = caFree;
}

// Without any control groups the user gets a message and the panel command does not run. Otherwise
// the current form, or null if there is none, goes to RunPanelCommand together with the request.
void ControlGroupsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (ControlGroupChannels().empty()) {
        FormCalls().ShowInformation("No control groups are configured in this session structure", 0);
        return;
    }
    RunPanelCommand(ControlGroupsForm(), ControlGroupsCommandSection, 0, Index, Value, ToNetwork);
}

void RegisterControlGroupsPanelCommand() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // Makes a repeated call harmless: the command is created once.
    if (list.Find(ControlGroupsCommandSection, 0)) return;
    list.CreateItem(ControlGroupsCommandSection, 0, "View Control Groups", ControlGroupsMacroGroup,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        ControlGroupsPanelCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
}

} // namespace zx
