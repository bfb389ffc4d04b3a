// The automatic mic mixer panel.
#include "io/forms/AMMControlForm.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SocketMap.h"
#include "foundation/ViewsChanged.h"
#include "io/forms/AMMRoutingForm.h"
#include "io/forms/PanelControls.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "ui/ConfirmForms.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// One strip cell is 64 wide and 231 high, each size plus a one-unit gap. The constructor derives
// the panel size from these, so a larger strip also enlarges the panel.
constexpr int32_t StripWidth = 63, StripHeight = 230, StripsPerRow = 16, TitleSpace = 44;
constexpr int32_t ControlsHeight = 80;
constexpr uint8_t ModInputSocket = 17, ModOutputSocket = 18;
constexpr uint8_t ParamReturnMeter = 32, ParamSendMeter = 64, ParamSourceRoute = 0;
constexpr TColor SelectOnColour = 9476096, SelectOffColour = 14345728;
// A safe channel's name takes the first channel-label colour.
constexpr TColor SafeLabelColour = 0x0000C0;
// Lit colour of the A, B and active keys. The first is used while the card is online (and, for A
// and B, the group is active), the second otherwise, so a key can be lit and still show that no
// mixing takes place.
constexpr TColor GroupActiveColour = 0x00C0C0, GroupDisabledColour = 0x606060;

// Holds the one open panel. The constructor sets it, and closing, destruction and the unit reset
// clear it. The commands below find the panel through it, so it must not outlive the form.
TAMMControlForm*& PanelForm() {
    static TAMMControlForm* f = nullptr;
    return f;
}

// The constant exists for its initialiser, which registers the reset at program start. Nothing
// reads the value, hence maybe_unused.
[[maybe_unused]] const bool AMMControlFormResetRegistered = RegisterUnitReset("AMMControlForm", [] { PanelForm() = nullptr; });

// The range is checked before the set is asked, so an index outside 0 to MaxAMMChannels - 1
// answers false instead of reaching test().
bool Assigned(int32_t Index) {
    return Index >= 0 && Index < MaxAMMChannels && AMMGlobals().WeightAssignments.test(static_cast<size_t>(Index));
}

} // namespace

// ==== A card channel's strip ====

TAMMSocketForm::TAMMSocketForm(TComponent* AOwner, TAMMControlForm* aPanel, int32_t aIndex)
    : TChannelForm(AOwner), Panel(aPanel), Index(aIndex) {
    // The panel's keys and controls take touches.
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    SetName("AMMSocketForm" + std::to_string(aIndex));
    SetBounds(0, 0, StripWidth, StripHeight);
    // The send meter, the route tally and the two master tallies are addressed on the card's
    // output port type. The master tallies use index 0 and 1 whatever the strip, so every strip
    // follows the same two group masters.
    const uint8_t outType = OutputPortOfRack(aPanel->nRack);
    const auto idx = static_cast<uint8_t>(aIndex);
    SocketNumberLabel = MakeControl<tPXLabel32>(this, "SocketNumberLabel", "", 2, 2, 59, 14);
    AMMWeightKnob = MakeControl<tRotary32>(this, "AMMWeightKnob", "", 8, 20, 46, 46, Address(0, 0, ModInputSocket, ammWeight));
    AMMWeightReadout = MakeControl<tPXLabel32>(this, "AMMWeightReadout", "", 2, 68, 59, 14, Address(0, 0, ModInputSocket, ammWeight));
    GroupAButton = MakeControl<tPXButton32>(this, "GroupAButton", "A", 2, 86, 28, 24);
    GroupBButton = MakeControl<tPXButton32>(this, "GroupBButton", "B", 33, 86, 28, 24);
    AMMSendMeter = MakeControl<tVMeter32>(this, "AMMSendMeter", "", 6, 116, 8, 70, Address(outType, idx, ModOutputSocket, ParamSendMeter));
    AMMReturnMeter = MakeControl<tVMeter32>(this, "AMMReturnMeter", "", 24, 116, 8, 70, Address(0, 0, ModInputSocket, ParamReturnMeter));
    AMMShareMeter = MakeControl<tVMeter32>(this, "AMMShareMeter", "", 42, 116, 8, 70, Address(0, 0, ModInputSocket, ammShareMeter));
    RouteChannelLabel = MakeControl<tPXLabel32>(this, "RouteChannelLabel", "", 2, 192, 59, 16);
    // The five tally controls are never seen. They bind a controller to this strip, so that the
    // methods below can read its value through TagController and a change of value calls a
    // refresh.
    RouteTallyLabel = MakeControl<tPXLabel32>(this, "RouteTallyLabel", "", 0, 0, 4, 4, Address(outType, idx, ModOutputSocket, ParamSourceRoute));
    GroupTallyButton = MakeControl<tPXButton32>(this, "GroupTallyButton", "", 0, 0, 4, 4, Address(0, 0, ModInputSocket, ammGroup));
    MasterATallyButton = MakeControl<tPXButton32>(this, "MasterATallyButton", "", 0, 0, 4, 4, Address(outType, 0, ModOutputSocket, ammGroupActive));
    MasterBTallyButton = MakeControl<tPXButton32>(this, "MasterBTallyButton", "", 0, 0, 4, 4, Address(outType, 1, ModOutputSocket, ammGroupActive));
    SafeTallyButton = MakeControl<tPXButton32>(this, "SafeTallyButton", "", 0, 0, 4, 4, Address(0, 0, ModInputSocket, ammSafe));
    for (TControl* c : std::initializer_list<TControl*>{RouteTallyLabel, GroupTallyButton, MasterATallyButton, MasterBTallyButton, SafeTallyButton})
        c->SetVisible(false);
    // The tag is the group number that GroupButtonChange sends and RefreshGroupActive compares
    // with: 1 for A, 2 for B, and 0 means no group.
    GroupAButton->Tag = 1;
    GroupBButton->Tag = 2;
    for (tPXButton32* b : {GroupAButton, GroupBButton}) {
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { GroupButtonChange(S); };
    }
    // Touching the knob picks the strip for the encoder, or toggles its safe while safe select is
    // lit. Turning it is handled apart, in WeightKnobChange.
    AMMWeightKnob->OnTouch = [this](TObject*) { Panel->WeightKnobTouched(*this); };
    AMMWeightKnob->OnChange = [this](TObject* S) { WeightKnobChange(S); };
    // The label has two uses, split by the safe select key: with the key lit the touch toggles
    // safe and the release does nothing, with it dark the touch does nothing and the release opens
    // the routing form.
    RouteChannelLabel->OnTouch = [this](TObject*) { Panel->StripTouched(*this); };
    RouteChannelLabel->OnRelease = [this](TObject*) {
        if (Panel->SafeSelectButton->Value() == 0) Panel->OpenRouting(*this);
    };
    for (tIndicator32* t : std::initializer_list<tIndicator32*>{GroupTallyButton, MasterATallyButton, MasterBTallyButton})
        t->OnValueChange = [this](TObject*) { RefreshGroupActive(); };
    SafeTallyButton->OnValueChange = [this](TObject*) { ShowSafe(); };
    // A new route passes the strip's own channel again, which skips the base class and just
    // redraws the labels and tallies.
    RouteTallyLabel->OnValueChange = [this](TObject*) { SetChannel(Channel); };
    if (CloseButton) CloseButton->SetVisible(false);
    if (TitleLabel1) TitleLabel1->SetVisible(false);
}

// Serves both to put another channel on the strip and to refresh the present one. The base class
// is called only for a real change. A null channel clears the number.
void TAMMSocketForm::SetChannel(tChannel* aChannel) {
    if (aChannel != Channel) TChannelForm::SetChannel(aChannel);
    SocketNumberLabel->SetCaption(aChannel ? FormatText("%.2d", int(aChannel->DataRec.nLogicalChannel)) : std::string());
    const tController* route = RouteTallyLabel->TagController;
    // The route is a packed integer carried in the bits of a float, so the bits are taken as they
    // are and not rounded. The feeding channel's ID is the upper half: 0x01020000 gives ID 0x0102.
    // Zero or a negative word means no feeder and an empty label.
    const int32_t word = route ? SingleBits(route->OutputValue) : 0;
    tConsole* console = Console();
    const tChannel* feeder = (console && word > 0) ? console->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(word) >> 16)) : nullptr;
    RouteChannelLabel->SetCaption(feeder ? feeder->DataRec.Title.str() : std::string());
    RefreshGroupActive();
    ShowSafe();
}

// Chooses the knob's picture: 0 for no group, 1 for a channel in a group, 2 for an assigned weight
// while the encoder is on this panel, 3 for an assigned weight while the encoder serves something
// else. Assignment takes precedence over group membership.
void TAMMSocketForm::SetWeightAssignment() {
    const bool assigned = Assigned(Index);
    const bool inGroup = GroupTallyButton->TagController && GroupTallyButton->TagController->OutputValue != 0;
    const bool drivesPanel = TouchTurnerCalls().TouchTurnerControl() == Panel->TouchTurnRotary;
    AMMWeightKnob->SetGlyphIndex(static_cast<uint16_t>(assigned ? (drivesPanel ? 2 : 3) : (inGroup ? 1 : 0)));
    AMMWeightKnob->Invalidate();
}

// Brings the A and B keys in line with the group the controller reports, so choosing B while A is
// lit darkens A here and not in the key handler. An unbound tally counts as no group.
void TAMMSocketForm::RefreshGroupActive() {
    const tController* g = GroupTallyButton->TagController;
    const auto group = g ? static_cast<int32_t>(std::lround(g->OutputValue)) : 0;
    GroupAButton->SetValue(group == 1 ? 1 : 0);
    GroupBButton->SetValue(group == 2 ? 1 : 0);
    const bool online = AMMOnline(Panel->nRack);
    const std::array<tPXButton32*, 2> tallies{MasterATallyButton, MasterBTallyButton};
    const std::array<tPXButton32*, 2> buttons{GroupAButton, GroupBButton};
    for (size_t k = 0; k < 2; ++k) {
        // A group shows as active only when the card is online and its master is switched on;
        // either one failing gives the disabled colour.
        const bool active = online && tallies[k]->TagController && tallies[k]->TagController->OutputValue != 0;
        buttons[k]->Font().SetColor(clBlack);
        buttons[k]->SetActiveColour(active ? GroupActiveColour : GroupDisabledColour);
    }
    // The knob picture depends on the group too, so it has to follow each group change.
    SetWeightAssignment();
}

void TAMMSocketForm::ShowSafe() {
    const bool safe = SafeTallyButton->TagController && SafeTallyButton->TagController->OutputValue != 0;
    RouteChannelLabel->Font().SetColor(safe ? SafeLabelColour : clWhite);
    RouteChannelLabel->Invalidate();
}

// Flips the value last set (NextValue), whereas ShowSafe paints from OutputValue. The label
// therefore changes colour when the tally reports, not here. Without a controller nothing happens.
void TAMMSocketForm::ToggleSafe() {
    if (tController* safe = SafeTallyButton->TagController) safe->SetFromSurface(false, safe->NextValue != 0 ? 0.0f : 1.0f);
}

// A knob outside the assignment changes its own weight in the ordinary way. An assigned one acts
// as a handle for the whole assignment.
void TAMMSocketForm::WeightKnobChange(TObject* Sender) {
    tController* k = AMMWeightKnob->TagController;
    if (!k) return;
    if (!Assigned(Index)) {
        PanelControllerChange(*this, *static_cast<tIndicator32*>(Sender));
        return;
    }
    // An assigned knob moves every assigned weight by its own number of table places.
    const int32_t d = AMMWeightKnob->Value() - k->ResponseLUTIndex(true, k->NextValue);
    // With the weight at table place 67 and the knob turned to 70, d is 3 and each assigned weight
    // moves three places, which keeps their offsets. A difference of 0 sends nothing.
    if (d != 0) AMMWeightControl(Panel->nRack, d, nWS);
}

// The key's value has already changed when this runs: a key just lit sends its tag as the group,
// one just switched off sends 0 and so takes the channel out of its group.
void TAMMSocketForm::GroupButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    AMMSetGroup(Panel->nRack, Index, b->Value() != 0 ? static_cast<int32_t>(b->Tag) : 0, nWS);
}

// ==== A group master ====

TAMMMasterForm::TAMMMasterForm(TComponent* AOwner, TAMMControlForm* aPanel) : TChannelForm(AOwner), Panel(aPanel) {
    // The panel's keys and controls take touches.
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    SetName("AMMMasterForm");
    SetBounds(0, 0, StripWidth, StripHeight);
    GroupLabel = MakeControl<tPXLabel32>(this, "GroupLabel", "A", 2, 2, 59, 16);
    FloorKnob = MakeControl<tRotary32>(this, "FloorKnob", "", 8, 20, 46, 46, Address(0, 0, ModOutputSocket, ammFloor));
    FloorReadout = MakeControl<tPXLabel32>(this, "FloorReadout", "", 2, 68, 59, 14, Address(0, 0, ModOutputSocket, ammFloor));
    FloorLabel = MakeControl<tPXLabel32>(this, "FloorLabel", "A floor", 2, 84, 59, 14);
    AMMActiveButton = MakeControl<tPXButton32>(this, "AMMActiveButton", "inactive|active", 2, 104, 59, 24,
                                               Address(0, 0, ModOutputSocket, ammGroupActive));
    ResetWeightsButton = MakeControl<tPXButton32>(this, "ResetWeightsButton", "reset_weights", 2, 134, 59, 24);
    AMMSafeButton = MakeControl<tPXButton32>(this, "AMMSafeButton", "safe", 2, 164, 59, 24, Address(0, 0, ModOutputSocket, ammSafe));
    FloorKnob->OnChange = [this](TObject* S) { ControllerChange(S); };
    for (tPXButton32* b : {AMMActiveButton, AMMSafeButton}) {
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { ControllerChange(S); };
    }
    ResetWeightsButton->OnChange = [this](TObject* S) { ResetWeightsButtonChange(S); };
    if (CloseButton) CloseButton->SetVisible(false);
    if (TitleLabel1) TitleLabel1->SetVisible(false);
}

// The low byte of the master's channel ID tells the groups apart: 1 is B, anything else is A, and
// so is a form without a channel.
std::string TAMMMasterForm::GroupLetter() const {
    return (Channel && (Channel->DataRec.ID & 0xFF) == 1) ? "B" : "A";
}

// The base class goes first because GroupLetter reads Channel for both captions.
void TAMMMasterForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    GroupLabel->SetCaption(GroupLetter());
    FloorLabel->SetCaption(GroupLetter() + " floor");
    RefreshOnline();
}

// Changes just the lit colour. Whether the key is lit follows its own controller, so an active
// group on an offline card stays lit in the disabled colour.
void TAMMMasterForm::RefreshOnline() {
    const bool online = AMMOnline(Panel->nRack);
    AMMActiveButton->SetActiveColour(online ? GroupActiveColour : GroupDisabledColour);
}

void TAMMMasterForm::ResetWeightsButtonChange(TObject*) {
    // The change back to 0, as made by ResetWeightsConfirm, must not ask a second time.
    if (ResetWeightsButton->Value() == 0) return;
    ShowConfirmForm(Panel, BoundsRect(),
                    "All channels in Group " + GroupLetter() + " will have Weight set to 0dB.  Continue?", nullptr,
                    [this](tConfirmForm*, bool Confirmed) { ResetWeightsConfirm(Confirmed); });
}

// Runs for both answers, so the key goes dark after a refusal as well. The letter is turned into
// the group number used by the strips, 1 for A and 2 for B.
void TAMMMasterForm::ResetWeightsConfirm(bool Confirmed) {
    if (Confirmed) AMMResetWeights(Panel->nRack, GroupLetter() == "B" ? 2 : 1);
    ResetWeightsButton->SetValue(0);
}

// ==== The panel ====

TAMMControlForm::TAMMControlForm(TComponent* AOwner, int32_t aRack) : TTouchForm(AOwner), nRack(aRack) {
    SetName("AMMControlForm");
    // The cap keeps each strip index within the range Assigned accepts and the assignment set is
    // used with.
    const int32_t count = std::min(AMMChannelCount(aRack), MaxAMMChannels);
    // Rounds up to whole rows: 16 channels need one row, 17 need (17 + 15) / 16 = 2. A card
    // reporting no channels still gets the height of one row.
    const int32_t rows = std::max(1, (count + StripsPerRow - 1) / StripsPerRow);
    // Sixteen cells of 64, two master columns of 69 and a margin of 10 make 1172. With two rows
    // the height is 44 + 462 + 80 = 586, and the top is put at 2048 - 586 = 1462 so that the lower
    // edge stays at 2048.
    const int32_t width = (StripWidth + 1) * StripsPerRow + 2 * (StripWidth + 6) + 10;
    const int32_t height = TitleSpace + rows * (StripHeight + 1) + ControlsHeight;
    SetBounds(0, 2048 - height, width, height);
    for (int32_t i = 0; i < count; ++i) {
        auto* strip = CreateForm<TAMMSocketForm>(this, this, i);
        strip->SetParent(this);
        // Strips fill row by row: index 17 is column 1 of row 1, at x 65 and y 275.
        strip->SetBounds((StripWidth + 1) * (i % StripsPerRow) + 1, (StripHeight + 1) * (i / StripsPerRow) + TitleSpace,
                         StripWidth, StripHeight);
        strip->SetChannel(AMMChannel(aRack, i));
        strip->Show();
        Channels[static_cast<size_t>(i)] = strip;
    }
    for (int32_t m = 0; m < 2; ++m) {
        auto* master = CreateForm<TAMMMasterForm>(this, this);
        master->SetParent(this);
        // The masters stand at the right end, A at 1172 - 138 = 1034 and B at 1103, with their
        // lower edge 6 above the panel's.
        master->SetBounds(width - (StripWidth + 6) * (2 - m), height - StripHeight - 6, StripWidth, StripHeight);
        master->SetChannel(AMMMaster(aRack, m));
        master->Show();
        MasterChannels[static_cast<size_t>(m)] = master;
    }
    const int32_t y = TitleSpace + rows * (StripHeight + 1) + 8;
    AssignSingleButton = MakeControl<tPXButton32>(this, "AssignSingleButton", "single", 10, y, 60, 26);
    AssignAllButton = MakeControl<tPXButton32>(this, "AssignAllButton", "all", 74, y, 60, 26);
    AssignClearButton = MakeControl<tPXButton32>(this, "AssignClearButton", "clear", 138, y, 60, 26);
    NumKeyboardButton = MakeControl<tPXButton32>(this, "NumKeyboardButton", "", 210, y, 30, 26);
    WeightEditReadout = MakeControl<tPXLabel32>(this, "WeightEditReadout", "", 244, y + 6, 50, 16);
    EnterWeightLabel = MakeControl<tPXLabel32>(this, "EnterWeightLabel", "Enter weight value", 296, y + 6, 110, 16);
    // The trailing 1 and 2 are the port number plus one; KPXButtonChange takes the one off again.
    KPX1Button = MakeControl<tPXButton32>(this, "KPX1Button", "KPX 1", 420, y, 60, 26, 1);
    KPX2Button = MakeControl<tPXButton32>(this, "KPX2Button", "KPX 2", 484, y, 60, 26, 2);
    SafeLabel = MakeControl<tPXLabel32>(this, "SafeLabel", "SAFE", 560, y + 6, 40, 16);
    SafeSelectButton = MakeControl<tPXButton32>(this, "SafeSelectButton", "select", 604, y, 60, 26);
    SafeAllButton = MakeControl<tPXButton32>(this, "SafeAllButton", "ALL", 668, y, 60, 26);
    TouchTurnRotary = MakeControl<tRotary32>(this, "TouchTurnRotary", "", 0, 0, 4, 4);
    TouchTurnSwitch = MakeControl<tPXButton32>(this, "TouchTurnSwitch", "", 0, 0, 4, 4);
    // Drawn nowhere but enabled: the encoder turns the rotary and presses the switch (a hidden
    // drawn control counts as disabled, and the encoder takes no disabled control).
    TouchTurnRotary->SetBounds(0, 0, 0, 0);
    TouchTurnSwitch->SetBounds(0, 0, 0, 0);
    // The rotary is used for relative movement, measured from its centre, so it has to start
    // there.
    TouchTurnRotary->ResetToCentre();
    AssignSingleButton->SetLatching(true);
    for (tPXButton32* b : {AssignSingleButton, AssignAllButton, AssignClearButton})
        b->OnChange = [this](TObject* S) { AssignButtonChange(S); };
    for (tPXButton32* b : {KPX1Button, KPX2Button}) {
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { KPXButtonChange(S); };
    }
    SafeSelectButton->SetLatching(true);
    SafeSelectButton->OnChange = [this](TObject* S) { SafeSelectButtonChange(S); };
    SafeAllButton->SetLatching(true);
    SafeAllButton->OnChange = [this](TObject* S) { SafeAllButtonChange(S); };
    TouchTurnRotary->OnChange = [this](TObject* S) { TouchTurnRotaryChange(S); };
    TouchTurnSwitch->OnTouch = [this](TObject* S) { TouchTurnSwitchTouch(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { AMMCloseButtonChange(S); };
    AMMGlobals().LastRack = aRack;
    PanelForm() = this;
}

TAMMControlForm::~TAMMControlForm() {
    // A panel for another card may already have registered itself by the time this one is
    // destroyed. The comparison keeps its entry intact.
    if (PanelForm() == this) PanelForm() = nullptr;
}

void TAMMControlForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    SetBounds(0, 2048 - Height(), Width(), Height());
    // The assignments live in AMMGlobals and outlast the panel, while FormClose lets the encoder
    // go. A panel opened with weights still assigned therefore has to take the encoder back.
    if (AMMGlobals().WeightAssignments.any()) AssignTouchTurn();
    CheckAssignClear();
    CheckAllSafes();
    ShowConnected(AMMOnline(nRack));
    const int32_t port = AMMKPXPort(nRack);
    KPX1Button->SetValue(port == 0 ? 1 : 0);
    KPX2Button->SetValue(port == 1 ? 1 : 0);
    // A port's key can be used when this panel shows that port or a card is found on it, so
    // normally there is something to switch to.
    KPX1Button->SetEnabled(port == 0 || AMMRackOnKPXPort(0) >= 0);
    KPX2Button->SetEnabled(port == 1 || AMMRackOnKPXPort(1) >= 0);
}

// IsConnected affects just the title. The strips and masters ask AMMOnline themselves when
// refreshed, so this is also the way to recolour them after the connection changes.
void TAMMControlForm::ShowConnected(bool IsConnected) {
    const tRackRec& r = Rack(nRack);
    std::string title = "Automatic Mic Mixer - " + PortName(r.PortClassByte, r.PortIndexByte, false);
    tConsole* console = Console();
    const tGroup* inputs = console ? console->FindGroup(InputPortOfRack(nRack)) : nullptr;
    if (inputs && !inputs->Name.str().empty()) title += " (" + inputs->Name.str() + ")";
    if (!IsConnected) title += " - not connected";
    SetTitle(title);
    for (TAMMSocketForm* s : Channels)
        if (s) s->RefreshGroupActive();
    for (TAMMMasterForm* m : MasterChannels)
        if (m) m->RefreshOnline();
}

// While any weight is assigned the weight entry controls show and the safe controls hide; with
// none assigned it is the other way round. It must run after each change of the assignment set,
// which RefreshWeightHighlights sees to.
void TAMMControlForm::CheckAssignClear() {
    const bool any = AMMGlobals().WeightAssignments.any();
    AssignClearButton->SetEnabled(any);
    for (TControl* c : std::initializer_list<TControl*>{NumKeyboardButton, WeightEditReadout, EnterWeightLabel}) c->SetVisible(any);
    for (TControl* c : std::initializer_list<TControl*>{SafeSelectButton, SafeAllButton, SafeLabel}) c->SetVisible(!any);
}

void TAMMControlForm::AssignTouchTurn() {
    TouchTurnerCalls().TouchTurnerAssign(TouchTurnRotary, TouchTurnSwitch);
    tConsole* console = Console();
    const tGroup* inputs = console ? console->FindGroup(InputPortOfRack(nRack)) : nullptr;
    // The encoder's display gets the name of the card's input group, or an empty text when the
    // console or the group is not found.
    TouchTurnerCalls().TouchTurnerSetLCD(inputs ? inputs->Name.str() : std::string(), "WEIGHT", "A/B", "");
}

void TAMMControlForm::RefreshWeightHighlights() {
    for (TAMMSocketForm* s : Channels)
        if (s) s->SetWeightAssignment();
    CheckAssignClear();
}

// Adds the strip's weight to the assignment or takes it out. The encoder is attached with the
// first weight and released with the last, so its state follows the set.
void TAMMControlForm::WeightKnobTouched(TAMMSocketForm& Strip) {
    if (SafeSelectButton->Value() != 0) {
        StripTouched(Strip);
        return;
    }
    auto& set = AMMGlobals().WeightAssignments;
    const auto k = static_cast<size_t>(Strip.Index);
    if (set.test(k)) {
        set.reset(k);
        if (set.none()) TouchTurnerCalls().TouchTurnerRelease(this);
    } else {
        // With single lit the set is emptied before first is worked out: with strip 2 assigned,
        // touching 5 leaves just 5 and attaches the encoder anew. With single dark the result is 2
        // and 5, and the encoder stays as it is.
        if (AssignSingleButton->Value() != 0) set.reset();
        const bool first = set.none();
        set.set(k);
        if (first) AssignTouchTurn();
    }
    RefreshWeightHighlights();
}

void TAMMControlForm::SetAllWeightAssignments(bool Assigned) {
    auto& set = AMMGlobals().WeightAssignments;
    // Cleared in both cases, so that places set for a card with more channels do not stay behind
    // when all strips of this one are assigned.
    set.reset();
    if (Assigned) {
        for (TAMMSocketForm* s : Channels)
            if (s) set.set(static_cast<size_t>(s->Index));
        AssignTouchTurn();
    } else {
        TouchTurnerCalls().TouchTurnerRelease(this);
    }
    RefreshWeightHighlights();
}

// Text that does not parse returns false and leaves both the weights and the readout as they were.
// The readout is emptied after an accepted entry.
bool TAMMControlForm::EnterWeight(const std::string& Text) {
    const std::optional<float> w = ParseAMMWeight(Text);
    if (!w) return false;
    AMMSetAssignedWeights(nRack, *w, 0);
    WeightEditReadout->SetCaption("");
    return true;
}

void TAMMControlForm::SetSafeSelect(bool Active) {
    SafeSelectButton->SetValue(Active ? 1 : 0);
    AssignSingleButton->SetColor(Active ? SelectOnColour : SelectOffColour);
}

void TAMMControlForm::CheckAllSafes() { SafeAllButton->SetValue(AMMAllSafe(nRack) ? 1 : 0); }

void TAMMControlForm::StripTouched(TAMMSocketForm& Strip) {
    // The label calls this on every touch, so the mode is tested here as well as in
    // WeightKnobTouched.
    if (SafeSelectButton->Value() == 0) return;
    Strip.ToggleSafe();
}

// One routing form is created on first use and then pointed at another socket for each strip. It
// belongs to the panel's owner, not to the panel, which is why FormClose closes it explicitly.
void TAMMControlForm::OpenRouting(TAMMSocketForm& Strip) {
    if (!Strip.Channel) return;
    if (!RoutingForm) {
        RoutingForm = CreateForm<TAMMRoutingForm>(Owner());
        RoutingForm->SetVarPointer(&RoutingForm);
    }
    RoutingForm->SetAMMSocket(Strip.Channel->DataRec.ID);
    RoutingForm->Show();
    RoutingForm->BringToFront();
}

void TAMMControlForm::TouchTurnRotaryChange(TObject*) {
    // The distance from the centre, 127, is the number of table places to move: 130 moves the
    // assigned weights up by 3, 125 by -2. The rotary is centred again before the step is applied,
    // so the next turn is measured afresh.
    const int32_t d = TouchTurnRotary->Value() - 127;
    if (d == 0) return;
    TouchTurnRotary->ResetToCentre();
    AMMWeightControl(nRack, d, 0);
}

void TAMMControlForm::TouchTurnSwitchTouch(TObject*) { AMMGroupCycle(nRack, 0); }

void TAMMControlForm::AssignButtonChange(TObject* Sender) {
    if (Sender == AssignSingleButton) {
        // Single assignment and safe select both decide what a knob touch does, so lighting one
        // ends the other.
        if (AssignSingleButton->Value() != 0) SetSafeSelect(false);
        return;
    }
    SetSafeSelect(false);
    if (Sender == AssignAllButton) {
        // All and clear act once and do not latch a state, so their value is put back to 0 at each
        // press.
        AssignAllButton->SetValue(0);
        SetAllWeightAssignments(true);
    } else {
        AssignClearButton->SetValue(0);
        SetAllWeightAssignments(false);
    }
}

void TAMMControlForm::SafeSelectButtonChange(TObject*) { SetSafeSelect(SafeSelectButton->Value() != 0); }

void TAMMControlForm::SafeAllButtonChange(TObject*) {
    AMMSetAllSafes(nRack, SafeAllButton->Value() != 0);
}

void TAMMControlForm::KPXButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    // The message header is one above the port number, so KPX 1 asks for port 0 and KPX 2 for port
    // 1.
    const int32_t port = static_cast<int32_t>(b->MessageHeader) - 1;
    if (port == AMMKPXPort(nRack)) {
        // The lit port cannot be switched off.
        b->SetValue(1);
        return;
    }
    const int32_t other = AMMRackOnKPXPort(port);
    // The card may have gone since FormCreate enabled the key. The key is then put out and
    // disabled, and this panel stays open.
    if (other < 0) {
        b->SetValue(0);
        b->SetEnabled(false);
        return;
    }
    // Opening the other card's panel closes this one inside the command, so nothing of this form
    // may be used after the call.
    CommandList().Execute(AMMCommandSection, AMMControlSubID, other, 1, true);
}

void TAMMControlForm::AMMCloseButtonChange(TObject*) {
    // Goes through the command rather than straight to Close, so that the networked consoles can
    // follow.
    CommandList().Execute(AMMCommandSection, AMMControlSubID, nRack, 0, true);
}

// Lets go of the encoder and the routing form before the base class closes the panel. The pointer
// is cleared here and not just in the destructor, so a command arriving after the close finds no
// panel. The weight assignments are kept.
void TAMMControlForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TouchTurnerCalls().TouchTurnerRelease(this);
    if (RoutingForm) RoutingForm->Close();
    TTouchForm::FormClose(Sender, Action);
    if (PanelForm() == this) PanelForm() = nullptr;
}

// ==== Commands ====

TAMMControlForm* AMMControlForm() { return PanelForm(); }

// Value 0 closes, 1 opens, 2 closes a panel that is on top and otherwise raises it, and a negative
// value toggles. Larger values are logged and refused. A card that cannot be found ends the
// command before anything is sent to the network.
void AMMControlCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TAMMControlForm* form = PanelForm();
    if (Value > 2) {
        WriteLogLine(FormatText("AMM Control refused: value %d", Value), "AMMControlForm");
        return;
    }
    // The toggle is settled here as 0 or 1, and that result is what the broadcast carries. The
    // other consoles thus reach the same state even if their panel was not in step.
    if (Value < 0) Value = form ? 0 : 1;
    // A panel stays with one card for life, so a request for another card closes it and a new one
    // is built: with card 4 open, opening 6 closes 4 first. Index 0 names no particular card and
    // leaves an open panel in place.
    if (Index != 0 && Value == 1 && form && form->nRack != Index) {
        form->Close();
        form = PanelForm() = nullptr;
    }
    const int32_t rack = ResolveAMMRack(Index);
    if (rack < 0) {
        ShowWarning("Cannot find a KPX AMM card", 0);
        return;
    }
    AMMGlobals().LastRack = rack;
    if (Value == 0) {
        if (form) form->Close();
    } else if (Value == 1) {
        if (!form) form = CreateForm<TAMMControlForm>(MainUnit().MainForm, rack);
        form->Show();
        form->BringToFront();
    } else if (Value == 2) {
        // Value 2 never creates a panel; without one it has no effect on this console.
        if (form) {
            if (form->IsOnTop()) form->Close();
            else form->BringToFront();
        }
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(AMMCommandSection, AMMControlSubID, Index, false, Value);
    ViewsChanged() = true;
}

// Opens and closes the panel along with a solo. Index packs the card in the low byte and the
// soloed channel's ID in the upper half: 0x01050003 is card 3 and channel 0x0105.
void AMMDisplayCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    const int32_t rack = Index & 0xFF;
    const auto soloed = static_cast<uint16_t>(static_cast<uint32_t>(Index) >> 16);
    TAMMControlForm* form = PanelForm();
    if (Value != 0) {
        if (!form) {
            // Not passed on from here, because the display command itself is broadcast at the end.
            // The panel is looked up again afterwards, as the card may not have been found.
            AMMControlCommand(rack, 1, false);
            form = PanelForm();
            if (form) form->SoloedChannelOpened = soloed;
        } else if (form->SoloedChannelOpened != 0) {
            // The panel now belongs to the latest solo: after soloing X and then Y, ending X
            // leaves it open and ending Y closes it. A panel whose SoloedChannelOpened is 0 was
            // not opened by a solo and is not taken over.
            form->SoloedChannelOpened = soloed;
        }
    } else if (form && form->SoloedChannelOpened == soloed) {
        form->BringToFront();
        AMMControlCommand(form->nRack, 0, true);
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(AMMCommandSection, AMMDisplaySubID, Index, false, Value);
}

void RegisterAMMControlCommands() {
    // The list has to exist before items can be created in it.
    EnsureCommandList();
    CommandList().CreateItem(AMMCommandSection, AMMControlSubID, "AMM Control", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 AMMControlCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
    CommandList().CreateItem(AMMCommandSection, AMMDisplaySubID, "AMM Display", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 AMMDisplayCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
