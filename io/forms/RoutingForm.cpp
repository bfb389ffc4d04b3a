// The routing form.
#include "io/forms/RoutingForm.h"

#include <algorithm>
#include <cmath>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_Names.h"
#include "foundation/SessionListeners.h"
#include "foundation/SocketMap.h"
#include "foundation/Utils.h"
#include "platform/UnitState.h"
#include "ui/EditNoticeLabel.h"
#include "ui/KeyPad.h"

namespace zx {

namespace {

// The running session's: the form stays open across loads.
tListenerList<>& RoutingsChanged() { return ControlFollowers().RoutingsChanged; }

// Height and gap give a row pitch of 29, which SetStemOrderButtons also uses as the height it
// takes off the form.
constexpr int32_t ButtonHeight = 26;
constexpr int32_t ButtonGap = 3;
constexpr int32_t ColumnTop = 100;
// Limits the list of open forms, not their construction: a form made when the list is full still
// works and follows route changes through its own subscription, but RefreshRoutingForms does not
// reach it.
constexpr int32_t MaxOpenForms = 4;
constexpr TColor RoutedFont = 0xFFFF00;   // aqua
constexpr TColor PlainFont = 0xFFFFFF;
constexpr TColor FedElsewhereFont = 0xFFC78B;   // light blue
constexpr TColor RipplingColour = 0x9AB4BE;
constexpr TColor NotRipplingColour = 0x7D868E;

constexpr const char* kRippleCaptions[RippleButtonCount] = {"off", "2", "3", "4", "6", "8", "10", "12"};
// The total number of channels each button stands for, the routed one included. SwitchRippling
// takes the extra ones, so "4" passes 3 and "off" passes 0.
constexpr int32_t kRippleContexts[RippleButtonCount] = {1, 2, 3, 4, 6, 8, 10, 12};

// Replaces the whole state, which empties the list of open forms and puts the send+return choice
// back to its default.
void ResetRoutingForms() { RoutingFormsState() = tRoutingFormsState{}; }

[[maybe_unused]] const bool RoutingFormResetRegistered = RegisterUnitReset("RoutingForm", &ResetRoutingForms);

// The title's kind suffix of a route controller.
std::string KindSuffix(uint8_t Module, uint8_t Band, uint8_t Parameter, uint8_t ChannelType) {
    // Types 1 to 4 count as inputs; this picks between main and alternative input routes and
    // between direct outputs and outputs. Combinations not listed give an empty suffix, leaving
    // the title as the channel name alone.
    const bool input = ChannelType >= 1 && ChannelType <= 4;
    switch (Module) {
        case 1:
        case 33:
            if (Parameter == 0) return input ? (Band == 0 ? " Main Input Route" : " Alt Input Route") : " Input Route";
            break;
        case 11: if (Parameter == 0) return " Merge Input Route"; break;
        case 8:
            if (Parameter == 0) return " Insert Return Route";
            if (Parameter == 254) return " Insert Send Route";
            break;
        case 5:
            if (Parameter == 22) return " Gate Key Route";
            if (Parameter == 20) return " Dynamics Link";
            break;
        case 30:
        case 31: if (Parameter == 22) return " Side-Chain Route"; break;
        case 14: if (Parameter == 254) return input ? " Direct Output Routes" : " Output Routes"; break;
        default: break;
    }
    return {};
}

// Refreshes run on each route change, so unchanged captions are left alone rather than set again;
// SetEnabledIfChanged does the same for the enabled state.
void SetCaptionIfChanged(tPXButton32& B, const std::string& Caption) {
    if (B.Caption() != Caption) B.SetCaption(Caption);
}
void SetEnabledIfChanged(tPXButton32& B, bool Value) {
    if (B.Enabled() != Value) B.SetEnabled(Value);
}

void SetScrollerMax(tVScroller32& S, int32_t Count) {
    // The maximum is the last entry's index, but not less than one page, the value the scrollers
    // are built with. A list of 40 entries gives 39 if a column holds fewer than 40 buttons; an
    // empty list still gives a full page.
    S.SetCurveMax(static_cast<float>(std::max(Count - 1, RoutingColumnButtons - 1)));
}

constexpr TColor LitSignalColour = 0xD2501E;
constexpr TColor CopiedSignalColour = 0x6A6A6A;
constexpr TColor LitCopiedSignalColour = 0xE98C69;
// The parameter number under which ShowSocketLabel looks for a socket's copy state.
constexpr uint8_t prCopiedToBy = 156;

// Channel types whose signals carry their channel number.
bool NumberedType(uint8_t Type) { return (Type >= 1 && Type <= 6) || Type == 14 || Type == 16 || Type == 24; }

// A socket of an AES pair (two sockets, the ID's low bit the leg).
bool AESPairSocket(uint16_t SocketID, uint8_t RackKind) {
    // This rack kind is excluded before the socket type is looked at, even for the types that
    // count as pairs elsewhere.
    if (RackKind == 10) return false;
    const uint8_t type = SocketType(SocketID);
    if (type == 3 || type == 4 || type == 7 || type == 10) return true;
    static constexpr uint8_t Wide[] = {5, 6, 7, 9, 11, 12, 14, 25, 26, 27, 28, 33};
    // The types in Wide are pairs in rack kinds 3, 5 and 6 alone, whereas 3, 4, 7 and 10 above are
    // pairs in each kind but 10.
    return (RackKind == 3 || RackKind == 5 || RackKind == 6) && std::find(std::begin(Wide), std::end(Wide), type) != std::end(Wide);
}

// The caption of a signal button: the target's name, numbered for channels and plug-in rack
// sockets, with the leg of a wide channel or an AES pair.
std::string SocketLabelCaption(const tChannel& Target, int32_t aRoute, const tController& Name) {
    const uint16_t id = Target.DataRec.ID;
    const uint8_t port = static_cast<uint8_t>(id >> 8);
    // Stays -1 for a target that is not a rack socket; the numbering and leg rules below depend on
    // that.
    int32_t rack = -1;
    if (port >= ctLocalSocketInputs && port <= LastSocketInputs) rack = port - ctLocalSocketInputs;
    else if (port >= ctLocalSocketOutputs && port <= LastSocketOutputs) rack = port - ctLocalSocketOutputs;
    // A rack index beyond the known racks falls back to kind 0 instead of reading past the end.
    const uint8_t kind = rack >= 0 && rack < RackCount ? Rack(rack).Kind : 0;
    std::string caption = GetStringValue(Name, true, Name.OutputValue).str();
    // Channel number 6 named "Keys" becomes "7.Keys", since channel numbers count from 0. For rack
    // kind 28 the low byte of the ID gives the number: 0x05 is shown as 6.
    if (rack < 0 && NumberedType(Target.ChannelGroup())) caption = std::to_string(Target.ChannelNumber() + 1) + "." + caption;
    else if (kind == 28) caption = std::to_string((id & 0xFF) + 1) + "." + caption;
    const uint8_t width = Target.DataRec.StereoMode;
    // A wide channel's leg comes from bits 8 to 11 of the route, so 0x0200 selects leg 2. An AES
    // pair has no such leg and takes the low bit of the socket ID instead.
    if (width > 1) caption += " " + ShortLegName(width, static_cast<uint8_t>((aRoute >> 8) & 0x0F));
    else if (rack >= 0 && AESPairSocket(id, kind)) caption += " " + ShortLegName(2, static_cast<uint8_t>(id & 1));
    return caption;
}

} // namespace

// Stands in a name controller's tally list on behalf of one signal button, so that a renamed
// socket or channel reaches the form. It knows the button's row, not the signal: the form
// reconnects the row when another signal is shown there. The form owns it and must take it off the
// controller's list before destroying it.
class tSignalNameTally : public tDrawnControl {
public:
    tSignalNameTally(TRoutingForm& Form, int32_t Index) : Form(Form), Index(Index) {}
    TRoutingForm& Form;
    const int32_t Index;
    // Value and caption set through the general interface are ignored; the button's text is put
    // together in ShowSocketLabel.
    void SetValue(float) override {}
    void SetCaption(const std::string&) override {}
    bool OnRoutingForm() const override { return true; }
    std::string OwnerName() const override { return Form.Name(); }
    std::string ControlName() const override { return "SignalButton" + std::to_string(Index); }
};

void ChangeRoutingSocketLabel(tDrawnControl& Button, tController& SocketLabelControl) {
    // Drawn controls of other kinds are passed over, and the form itself checks that the row still
    // shows this name.
    if (auto* tally = dynamic_cast<tSignalNameTally*>(&Button)) tally->Form.ChangeSocketLabel(tally->Index, SocketLabelControl);
}

tRoutingFormsState& RoutingFormsState() {
    static tRoutingFormsState s;
    return s;
}

void RefreshRoutingForms() {
    // Walks the live list, so a Refresh must not open or close a routing form.
    for (TRoutingForm* f : RoutingFormsState().RoutingForms) f->Refresh();
}

// Brings all three columns up to date with the current routes. The ports come first because
// SetPortButtons drops the selected group when its port has gone; ChangeGroup then gets -1.
// PortGroupIndex is a position in the port's own list, while ChangeGroup takes the socket group
// index stored there.
void TRoutingForm::Refresh() {
    if (!Routing.RouteController) return;
    SetPortButtons();
    SetGroupButtons();
    ChangeGroup(Routing.PortGroupIndex >= 0 ? Routing.PortGroups[Routing.PortGroupIndex] : -1);
}

// Builds the controls once; later calls only show, hide, caption and move them. What is shown
// comes from SetRouteController, so until that has run the columns have no content.
TRoutingForm::TRoutingForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("RoutingForm");
    SetTitle("Grp00 Output Routes");
    SetBounds(Left(), Top(), 560, ColumnTop + RoutingColumnButtons * (ButtonHeight + ButtonGap) + 10);

    // Makes the buttons and scroller of one column. The tag set here is the row, but the group and
    // signal columns overwrite theirs: SetGroupButtons stores an offset from the scroller and
    // SetSignalButtons the route itself.
    auto makeColumn = [this](std::array<tPXButton32*, RoutingColumnButtons>& Buttons, const char* Name, int32_t Left,
                             tVScroller32*& Scroller, std::function<void(TObject*)> OnChange) {
        for (int32_t i = 0; i < RoutingColumnButtons; ++i) {
            auto* b = Make<tPXButton32>(this);
            b->SetName(std::string(Name) + std::to_string(i));
            b->SetParent(this);
            b->SetBounds(Left, ColumnTop + i * (ButtonHeight + ButtonGap), 140, ButtonHeight);
            b->SetLatching(true);
            b->SetAlignment(taCenter);
            b->Tag = i;
            b->OnChange = OnChange;
            Buttons[i] = b;
        }
        Scroller = Make<tVScroller32>(this);
        Scroller->SetName(std::string(Name) + "Scroller");
        Scroller->SetParent(this);
        Scroller->AutoSize = false;
        Scroller->SetBounds(Left + 142, ColumnTop, 20, RoutingColumnButtons * (ButtonHeight + ButtonGap));
        Scroller->SetPageSize(RoutingColumnButtons);
        Scroller->SetCurveMax(RoutingColumnButtons - 1);
    };
    // Each column on a bevel at half its brightness, captioned above; made first, so they lie
    // behind the buttons.
    auto makeBevel = [this](const char* Name, const char* LabelName, const char* Caption, int32_t Left,
                            tPXLabel32*& Label) {
        auto* bevel = Make<tPXBevel32>(this);
        bevel->SetName(Name);
        bevel->SetParent(this);
        bevel->SetBounds(Left - 4, ColumnTop - 4, 170, RoutingColumnButtons * (ButtonHeight + ButtonGap) + 5);
        bevel->SetColor(ScaleColour(bevel->Color(), 0.5f));
        // An empty touch area, as for the labels, so that the bevel does not take touches meant
        // for the buttons on it.
        bevel->TouchRect = TRect{};
        auto* label = Make<tPXLabel32>(this);
        label->SetName(LabelName);
        label->SetParent(this);
        label->SetBounds(Left, ColumnTop - 22, 100, 18);
        label->SetCaption(Caption);
        label->TouchRect = TRect{};
        Label = label;
        return bevel;
    };
    PortsBevel = makeBevel("PortsBevel", "PortsLabel", "ports", 10, PortsLabel);
    GroupsBevel = makeBevel("GroupsBevel", "GroupsLabel", "signal groups", 190, GroupsLabel);
    SignalsBevel = makeBevel("SignalsBevel", "SignalsLabel", "signals", 370, SignalsLabel);
    makeColumn(PortButtons, "PortButton", 10, PortScroller, [this](TObject* S) { PortButtonChange(S); });
    makeColumn(GroupButtons, "GroupButton", 190, GroupScroller, [this](TObject* S) { GroupButtonChange(S); });
    makeColumn(SignalButtons, "SignalButton", 370, SignalScroller, [this](TObject* S) { SignalButtonChange(S); });
    PortScroller->SetColor(PortsBevel->Color());
    GroupScroller->SetColor(GroupsBevel->Color());
    SignalScroller->SetColor(SignalsBevel->Color());
    // Connected after all three columns are made, since the fill methods use buttons and scrollers
    // throughout the form.
    PortScroller->OnChange = [this](TObject*) { SetPortButtons(); };
    GroupScroller->OnChange = [this](TObject*) { SetGroupButtons(); };
    SignalScroller->OnChange = [this](TObject*) { SetSignalButtons(); };
    // Kept so that ShowSocketLabel can restore the normal colour when a socket is no longer copied
    // to.
    DefaultSignalButtonColour = SignalButtons[0]->Color();
    // One tally for each row, made once; ConnectSocketLabel moves it from name to name as the
    // column changes.
    for (int32_t i = 0; i < RoutingColumnButtons; ++i) SignalTallies[i] = std::make_unique<tSignalNameTally>(*this, i);
    // Beside each signal: whether the output is being copied to (1) or was (2).
    for (int32_t i = 0; i < RoutingColumnButtons; ++i) {
        const tPXButton32& b = *SignalButtons[i];
        auto* copy = Make<tIndicator32>(this);
        copy->SetName("CopiedToByIndicator" + std::to_string(i));
        copy->SetParent(this);
        copy->SetBounds(SignalScroller->Left() + SignalScroller->Width() + 4, b.Top() + (b.Height() - 14) / 2, 14, 14);
        copy->TouchRect = TRect{};
        copy->SetNumGlyphs(3);
        copy->SetVisible(false);
        CopyIndicators[i] = copy;
    }

    CopyLabel = Make<tPXLabel32>(this);
    CopyLabel->SetName("CopyLabel");
    CopyLabel->SetParent(this);
    CopyLabel->SetBounds(520, ColumnTop - 20, 40, 18);
    CopyLabel->SetCaption("copy");
    CopyLabel->SetVisible(false);

    RippleChannelsLabel = Make<tPXLabel32>(this);
    RippleChannelsLabel->SetName("RippleChannelsLabel");
    RippleChannelsLabel->SetParent(this);
    RippleChannelsLabel->SetBounds(10, 36, 100, 24);
    RippleChannelsLabel->SetCaption("ripple channels:");
    for (int32_t i = 0; i < RippleButtonCount; ++i) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(std::string("Ripple") + kRippleCaptions[i] + "Button");
        b->SetParent(this);
        b->SetBounds(112 + i * 34, 36, 32, 24);
        b->SetLatching(true);
        b->SetCaption(kRippleCaptions[i]);
        b->SetAlignment(taCenter);
        b->Tag = i;
        b->OnChange = [this](TObject* S) { RippleButtonChange(S); };
        RippleButtons[i] = b;
        RippleHelpContext[i] = kRippleContexts[i];
    }
    RippleButtons[0]->SetValue(1);
    // The two callbacks tie the typed count to the keyboard button, which is made further down;
    // they are not needed before an editor opens.
    auto* countLabel = Make<tEditNoticeLabel>(this);
    countLabel->OnEdit = [this] { CountEditorOpened(); };
    // However the typing ends, the keyboard button is released with it.
    countLabel->OnEditEnd = [this] { NumKeyboardButton->SetValue(0); };
    RippleCountLabel = countLabel;
    RippleCountLabel->SetName("RippleCountLabel");
    RippleCountLabel->SetParent(this);
    RippleCountLabel->SetBounds(112 + RippleButtonCount * 34 + 4, 36, 36, 24);
    RippleCountLabel->SetEditable(true);
    RippleCountLabel->SetNumeric(true);
    RippleCountLabel->SetAlignment(taCenter);
    RippleCountLabel->SetCaption("1");
    RippleCountLabel->SetColor(NotRipplingColour);
    RippleCountLabel->OnChange = [this](TObject* S) { RippleCountLabelChange(S); };
    const int32_t afterCount = RippleCountLabel->Left() + RippleCountLabel->Width() + 4;
    NumKeyboardButton = Make<tPXButton32>(this);
    NumKeyboardButton->SetName("NumKeyboardButton");
    NumKeyboardButton->SetParent(this);
    NumKeyboardButton->SetBounds(afterCount, 36, 30, 24);
    NumKeyboardButton->SetLatching(true);
    NumKeyboardButton->SetColor(0x808080);
    NumKeyboardButton->OnChange = [this](TObject* S) { NumKeyboardButtonChange(S); };
    RippleByLabel = Make<tPXLabel32>(this);
    RippleByLabel->SetName("RippleByLabel");
    RippleByLabel->SetParent(this);
    // The choice of what rippling follows sits right of the stem order buttons, clear of the
    // close button in the top corner.
    RippleByLabel->SetBounds(562, 66, 22, 24);
    RippleByLabel->SetCaption("by:");
    auto makeBy = [this](const char* Name, const char* Caption, int32_t Left) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(Left, 66, 100, 24);
        b->SetLatching(true);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { RippleByButtonChange(S); };
        return b;
    };
    RippleChannelButton = makeBy("RippleChannelButton", "channel number", 586);
    RippleBankButton = makeBy("RippleBankButton", "this fader bank", 690);
    RippleChannelButton->SetValue(1);
    // The by-buttons are the rightmost controls, so they set the width: 690 + 100 + 10 = 800.
    SetBounds(Left(), Top(), RippleBankButton->Left() + RippleBankButton->Width() + 10, Height());

    auto makeButton = [this](const char* Name, const char* Caption, int32_t Left, int32_t Width, int32_t Tag) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(Left, 66, Width, 24);
        b->SetLatching(true);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        b->Tag = Tag;
        return b;
    };
    MonoToMonoButton = makeButton("MonoToMonoButton", "mono > mono", 10, 90, 1);
    MonoToStereoButton = makeButton("MonoToStereoButton", "mono > stereo", 104, 90, 0);
    // Both share one handler, which tells them apart by pointer and not by tag.
    MonoToMonoButton->OnChange = [this](TObject* S) { MonoToStereoButtonChange(S); };
    MonoToStereoButton->OnChange = [this](TObject* S) { MonoToStereoButtonChange(S); };
    const char* kOrderCaptions[] = {"L C R Sl Sr lfe", "L R C lfe Sl Sr", "custom"};
    // The captions here are starting ones, replaced in SetStemOrderButtons to suit the channel's
    // width. The tag, 0 to 2, is the value handed to ChangeStemOrder and compared with the order
    // controller.
    for (int32_t i = 0; i < 3; ++i) {
        const std::string name = "SurroundOrder" + std::to_string(i + 1) + "Button";
        SurroundOrderButtons[i] = makeButton(name.c_str(), kOrderCaptions[i], 300 + i * 86, 84, i);
        SurroundOrderButtons[i]->OnChange = [this](TObject* S) { SurroundOrderButtonChange(S); };
    }
    SendReturnButton = makeButton("SendReturnButton", "send+return", 198, 90, 0);
    SendReturnButton->OnChange = [this](TObject* S) { SendReturnButtonChange(S); };
    SendReturnButton->SetVisible(false);

    // Touches a little off a button still reach it: the designed buttons were enlarged once
    // before the columns were filled with copies of their first button, and every button once
    // more after.
    std::vector<std::pair<tPXButton32*, TRect>> copies;
    for (const auto* column : {&PortButtons, &GroupButtons, &SignalButtons})
        for (int32_t i = 1; i < RoutingColumnButtons; ++i) copies.emplace_back((*column)[i], (*column)[i]->TouchRect);
    ExpandButtonTouchAreas(this, 2);
    // Undoes the first enlargement for the copies, so the second pass is the only one they keep.
    // The first button of each column and the other buttons keep both.
    for (auto& [button, area] : copies) button->TouchRect = area;
    ExpandButtonTouchAreas(this, 2);

    // A route changed anywhere (a surface, a snapshot, another form) shows here too.
    FRoutingsChanged = SubscribeSession(RoutingsChanged, [this] { Refresh(); });
    // A channel removed while shown (a rack removed or made smaller, a session loaded) takes
    // its controllers with it: the form lets go of them.
    FControllersGoing = SubscribeEverySession(ControllersGoing, [this](tController& C) { ForgetController(C); });
    // Taken before SetStemOrderButtons can shorten the form, which it does relative to this
    // height.
    OrigHeight = Height();
    // A new form starts with the send+return choice last made on any routing form.
    Routing.RouteSendAndReturn = RoutingFormsState().RouteSendAndReturn;
    // Lets the routing logic move the form to a route of its choosing; SetRoute then selects that
    // route's port and group.
    Routing.OnShowRoute = [this](int32_t aRoute) { SetRoute(aRoute); };
    std::vector<TRoutingForm*>& open = RoutingFormsState().RoutingForms;
    if (static_cast<int32_t>(open.size()) < MaxOpenForms) open.push_back(this);
}

void TRoutingForm::BeforeDestruction() {
    // Before the owned components go (the overwrite question is one of them): pop-ups no
    // longer clear the form's references nor answer it.
    if (InputAlreadyInUseForm) InputAlreadyInUseForm->SetVarPointer<TWarningForm>(nullptr);
    // Detached first, so that the question neither writes to the form's pointer nor calls
    // OverwriteConfirm while the form is being torn down.
    if (OverwriteConfirmForm) {
        OverwriteConfirmForm->SetVarPointer<tConfirmForm>(nullptr);
        OverwriteConfirmForm->ConfirmEvent = nullptr;
    }
    InputAlreadyInUseForm = nullptr;
    OverwriteConfirmForm = nullptr;
    // An editor still open ends as the count goes; the keyboard button may be gone by then.
    if (auto* count = dynamic_cast<tEditNoticeLabel*>(RippleCountLabel)) count->OnEditEnd = nullptr;
    TTouchForm::BeforeDestruction();
}

// The tallies are members, so they are taken off the name controllers' lists before they are
// destroyed. Erasing the form from the open list does nothing if FormClose has already done so.
TRoutingForm::~TRoutingForm() {
    for (int32_t i = 0; i < RoutingColumnButtons; ++i) ConnectSocketLabel(i, false);
    std::vector<TRoutingForm*>& open = RoutingFormsState().RoutingForms;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void TRoutingForm::FormClose(TObject* Sender, TCloseAction& Action) {
    CloseCountEditor();
    // The pointer is copied and cleared and the event removed before Close, so that closing the
    // question does not answer it or reach back into this form.
    if (OverwriteConfirmForm) {
        tConfirmForm* f = OverwriteConfirmForm;
        OverwriteConfirmForm = nullptr;
        f->SetVarPointer<tConfirmForm>(nullptr);
        f->ConfirmEvent = nullptr;
        f->Close();
    }
    if (InputAlreadyInUseForm) {
        TWarningForm* f = InputAlreadyInUseForm;
        InputAlreadyInUseForm = nullptr;
        f->SetVarPointer<TWarningForm>(nullptr);
        f->Close();
    }
    // A closed form no longer needs name changes, and disconnecting here means none arrive between
    // closing and destruction.
    for (int32_t i = 0; i < RoutingColumnButtons; ++i) ConnectSocketLabel(i, false);
    // Releases the button that opened the form, so that it does not stay lit.
    if (CallingButton) CallingButton->SetValue(0);
    std::vector<TRoutingForm*>& open = RoutingFormsState().RoutingForms;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    TTouchForm::FormClose(Sender, Action);
}

template <class T>
int32_t TRoutingForm::IndexIn(const std::array<T*, RoutingColumnButtons>& Buttons, TObject* Sender) {
    // The position in the column is found by comparing pointers; -1 means the sender is not one of
    // these buttons, and callers must check for it.
    for (int32_t i = 0; i < RoutingColumnButtons; ++i)
        if (Buttons[i] == Sender) return i;
    return -1;
}

void TRoutingForm::CloseCountEditor() {
    // Ends typing in the ripple count if an editor is open, otherwise does nothing.
    if (RippleCountLabel->Editor) RippleCountLabel->EditorExit(RippleCountLabel->Editor);
}

void TRoutingForm::SetRippleControlsVisible(bool Signals) {
    // LinkLayout hides all the ripple and mono/stereo controls. Signals hides just the typed count
    // and its keyboard button, leaving the fixed ripple buttons.
    for (tPXButton32* b : RippleButtons) b->SetVisible(!LinkLayout);
    RippleChannelsLabel->SetVisible(!LinkLayout);
    RippleCountLabel->SetVisible(!Signals && !LinkLayout);
    NumKeyboardButton->SetVisible(!Signals && !LinkLayout);
    // What rippling follows is a choice on the surface screens only.
    const bool by = Routing.nSurface != 0 && !LinkLayout;
    RippleByLabel->SetVisible(by);
    RippleChannelButton->SetVisible(by);
    RippleBankButton->SetVisible(by);
    MonoToMonoButton->SetVisible(!LinkLayout);
    MonoToStereoButton->SetVisible(!LinkLayout);
}

// Points the form at a route controller and rebuilds it: title, ripple controls, stem order, then
// ports, groups and signals. The routing logic takes the controller first, since everything after
// reads module, parameter and channel from it. Called again for another controller, it reuses the
// open form. A null controller or channel is allowed for: the title is then left as it was.
void TRoutingForm::SetRouteController(tController* aController, bool ForceMono) {
    CloseCountEditor();
    // The opener's button for the controller edited before is released.
    if (PreviousCallingButton && PreviousCallingButton != CallingButton) PreviousCallingButton->SetValue(0);
    // Remembered so that the next call can release this button if another one has opened the form
    // by then.
    PreviousCallingButton = CallingButton;
    // Handed over before the controller, so that the routing logic has the current choice when it
    // takes it.
    Routing.RippleByBank = RippleBankButton->Value() != 0;
    Routing.SetRouteController(aController, ForceMono);
    tChannel* ch = Routing.Channel();
    if (ch && ch->ChannelGroup() != 8) {
        std::string name = ChannelTypeConsts(ch->ChannelGroup()).DefaultPrefix;
        // A prefix that contains a space gets another before the number: "A B" gives "A B 01",
        // while "Grp" gives "Grp01".
        if (name.find(' ') != std::string::npos) name += ' ';
        if (Routing.Module() != 33) {
            // Counted from 1 and padded to two digits, so channel 0 is "01" and channel 9 is "10".
            const int32_t number = ch->ChannelNumber() + 1;
            name += (number < 10 ? "0" : "") + std::to_string(number);
        }
        SetTitle(name + KindSuffix(Routing.Module(), Routing.Band(), Routing.Parameter(), ch->ChannelGroup()));
    }
    // Which channels ripple: none on busses, talkback, solo, talkback input and insert racks
    // (nor on a forced-mono wide aux or group); the control room ripples its signals instead.
    const uint8_t type = ch ? ch->ChannelGroup() : 0;
    const bool wide = ch && ch->DataRec.StereoMode > 1;
    const bool noRipple = type == ctBusses || type == ctTalkbackOutputs || type == ctSolo || type == ctTalkbackInput ||
                          type == ctCargoRack ||
                          ((type == ctAuxOutputs || type == ctGroupOutputs) && ForceMono && wide);
    const bool signals = type == ctMonitoring;
    SetRippleControlsVisible(signals);
    for (int32_t i = 0; i < RippleButtonCount; ++i) {
        // For signals the later buttons count on by one: 5, 6, 7 and 8 instead of 6, 8, 10 and 12.
        // The stored counts change with the captions, because RippleButtonChange and
        // SwitchRippling work from them.
        const int32_t count = signals && i >= 4 ? i + 1 : kRippleContexts[i];
        RippleHelpContext[i] = count;
        SetCaptionIfChanged(*RippleButtons[i], i == 0 ? "off" : std::to_string(count));
        SetEnabledIfChanged(*RippleButtons[i], !noRipple);
    }
    RippleChannelsLabel->SetCaption(signals ? "ripple signals:" : "ripple channels:");
    RippleCountLabel->SetEnabled(!noRipple);
    SetEnabledIfChanged(*NumKeyboardButton, !noRipple);
    SetEnabledIfChanged(*RippleChannelButton, !noRipple && !signals);
    SetEnabledIfChanged(*RippleBankButton, !noRipple && !signals);
    SendReturnButton->SetVisible(Routing.Module() == 8);
    SendReturnButton->SetValue(Routing.Module() == 8 && Routing.RouteSendAndReturn ? 1 : 0);
    const uint8_t width = ch ? ch->DataRec.StereoMode : 1;
    const bool ordered = Routing.IsOutput || Routing.Module() == 8 || Routing.Module() == 11;
    // Stem order applies to outputs and to modules 8 and 11, and needs at least three legs.
    // Passing 2 in other cases hides the buttons.
    SetStemOrderButtons(ordered && width >= 3 ? width : 2);
    // Rippling starts off for each controller. This follows the loop above because the lit button
    // is found by comparing with the new counts.
    SwitchRippling(0);
    SetMonoToStereoButtons();
    PortScroller->SetValue(0);
    SetPortButtons();
    // A dynamics link is chosen among channel groups without a port column, so port 0 is selected
    // directly.
    const bool dynamicsLink = Routing.Module() == 5 && Routing.Parameter() == 20;
    if (dynamicsLink) ChangePort(0);
    else SetGroupButtons();
    // Opens on the port and group of the route the controller holds. It ends in ChangeGroup, which
    // also fills the signals, so nothing more has to be refreshed here.
    SetRoute(HeldRoute(aController));
}

void TRoutingForm::SetPortButtons() {
    ListedPorts = Routing.ListedPorts();
    const bool dynamicsLink = Routing.Module() == 5 && Routing.Parameter() == 20;
    // The list may have changed since the last fill. A selected port that is no longer in it must
    // not stay selected, or its groups would still be offered.
    if (std::find(ListedPorts.begin(), ListedPorts.end(), Routing.PortID) == ListedPorts.end()) {
        // A rack's port gone (removed, or its sockets unused) takes its groups with it.
        const bool rackPort = Routing.PortID != ctInternalSocketInputs && Routing.PortID != ctInternalSocketOutputs;
        // PortCount is the number of groups listed for the port, so 0 empties the group column.
        if (rackPort) Routing.PortCount = 0;
        Routing.PortID = 0;
        Routing.PortGroupIndex = -1;
    }
    const int32_t from = PortScroller->Value();
    tConsole* console = Console();
    for (int32_t i = 0; i < RoutingColumnButtons; ++i) {
        tPXButton32& b = *PortButtons[i];
        const int32_t n = from + i;
        if (dynamicsLink || n >= static_cast<int32_t>(ListedPorts.size()) || !console) {
            b.SetVisible(false);
            continue;
        }
        const uint8_t port = ListedPorts[n];
        // Port numbers of input and output sockets have different bases; subtracting the right one
        // gives the rack index that the name lookup expects.
        const int32_t rack = Routing.IsOutput ? port - ctLocalSocketOutputs : port - ctLocalSocketInputs;
        SetCaptionIfChanged(b, console->GetRackNumberName(rack));
        b.SetValue(port == Routing.PortID ? 1 : 0);
        b.Font().SetColor(Routing.IsPortRouted(port) ? RoutedFont : PlainFont);
        b.SetVisible(true);
    }
    SetScrollerMax(*PortScroller, static_cast<int32_t>(ListedPorts.size()));
}

// Selects a port and starts again below it: the port is brought into view, the groups return to
// the top, and no group is selected, which also clears the old port's signals. Callers that want a
// group must call ChangeGroup afterwards, as SetRoute does.
void TRoutingForm::ChangePort(int32_t aPortID) {
    Routing.ChangePort(aPortID);
    const auto it = std::find(ListedPorts.begin(), ListedPorts.end(), Routing.PortID);
    if (it != ListedPorts.end()) {
        const int32_t n = static_cast<int32_t>(it - ListedPorts.begin());
        // Scrolls only when the port is outside the visible rows, and then puts it in the top one;
        // a visible port stays where the user touched it.
        if (n < PortScroller->Value() || n >= PortScroller->Value() + RoutingColumnButtons) PortScroller->SetValue(n);
    }
    SetPortButtons();
    GroupScroller->SetValue(0);
    SetGroupButtons();
    ChangeGroup(-1);
}

void TRoutingForm::SetGroupButtons() {
    // PortGroups holds indexes into this list, so the side must match the direction of the route.
    const tSocketGroupList& list = Routing.IsOutput ? OutputSocketGroups() : InputSocketGroups();
    const int32_t from = GroupScroller->Value();
    const bool dynamicsLink = Routing.Module() == 5 && Routing.Parameter() == 20;
    tChannel* ch = Routing.Channel();
    const uint8_t ownType = ch ? ch->ChannelGroup() : 0;
    int32_t shown = 0;
    for (int32_t n = from; n < Routing.PortCount && shown < RoutingColumnButtons; ++n) {
        const int32_t index = Routing.PortGroups[n];
        // Each list entry carries the ID of the group's first socket, which decides whether the
        // group is usable.
        const auto first = static_cast<uint16_t>(list.Objects(index));
        bool enabled = SocketUsable(first);
        if (dynamicsLink) {
            // The ranges are IDs with a high byte of 1 to 6, or of 16. Other groups are skipped
            // without using up a row.
            if (!((first >= 256 && first <= 1791) || (first >= 4096 && first <= 4351))) continue;
            // Below 1280 the high byte is 1 to 4, the inputs. Inputs link with inputs, and types
            // 5, 6 and 16 among themselves; a group of the other side is shown but disabled.
            const bool inputGroup = first < 1280;
            enabled = inputGroup ? ownType >= 1 && ownType <= 4 : ownType == 5 || ownType == 6 || ownType == 16;
        }
        tPXButton32& b = *GroupButtons[shown++];
        // Showing a drawn control enables it: shown first, enabled after.
        b.SetVisible(true);
        SetCaptionIfChanged(b, list.Strings(index));
        SetEnabledIfChanged(b, enabled);
        b.SetValue(n == Routing.PortGroupIndex ? 1 : 0);
        b.Font().SetColor(Routing.IsGroupRouted(index) ? RoutedFont : PlainFont);
        // An offset from the scroller rather than the row, since skipped groups make the two
        // differ: with entries 0 and 1 skipped, entry 2 sits in row 0 with tag 2, and
        // GroupButtonChange still finds it.
        b.Tag = n - from;
    }
    // Clears the rows left over when the list is short or groups were skipped.
    for (int32_t i = shown; i < RoutingColumnButtons; ++i) GroupButtons[i]->SetVisible(false);
    SetScrollerMax(*GroupScroller, Routing.PortCount);
}

// Selects a socket group, -1 for none. The routing logic goes first because it supplies the
// signals; the mono/stereo buttons come last because whether they are offered depends on the
// group's first signal.
void TRoutingForm::ChangeGroup(int32_t aSocketGroupIndex) {
    Routing.ChangeGroup(aSocketGroupIndex);
    SetGroupButtons();
    SetSignalButtons();
    ShowMonoToStereoMode();
}

// Shows the signals of the selected group from the scroller's position. It runs after each route
// change, so it sets every property of a row anew instead of relying on what the row showed
// before.
void TRoutingForm::SetSignalButtons() {
    const int32_t from = SignalScroller->Value();
    tConsole* console = Console();
    bool anyOutput = false;
    // All rows let go of their names before any tag changes, so that a name change cannot be shown
    // on a row that has moved on to another signal.
    for (int32_t i = 0; i < RoutingColumnButtons; ++i) ConnectSocketLabel(i, false);
    for (int32_t i = 0; i < RoutingColumnButtons; ++i) {
        tPXButton32& b = *SignalButtons[i];
        const int32_t n = from + i;
        CopyIndicators[i]->SetVisible(false);
        if (n >= Routing.GroupCount || !console) {
            b.SetVisible(false);
            // Tag 0 means no signal: SignalButtonChange ignores such a button.
            b.Tag = 0;
            continue;
        }
        const int32_t route = Routing.GroupSignals[n];
        const int32_t copied = Routing.IsSignalCopied(route);
        // The copy state goes straight into the indicator as its value; 0 hides it.
        CopyIndicators[i]->SetValue(copied);
        CopyIndicators[i]->SetVisible(copied != 0);
        b.SetVisible(true);
        b.Tag = route;
        // The tag and value must be set before the label is connected: the lookup uses the tag,
        // and the light blue font depends on whether the button is lit.
        b.SetValue(Routing.IsSignalRouted(route) ? 1 : 0);
        ConnectSocketLabel(i, true);
        // Set after SetVisible, which enables a drawn control.
        SetEnabledIfChanged(b, Routing.SignalEnabled(route));
        // The "copy" heading appears when at least one visible row is an output socket.
        anyOutput |= RoutePort(route) >= ctLocalSocketOutputs;
    }
    CopyLabel->SetVisible(anyOutput);
    SetScrollerMax(*SignalScroller, Routing.GroupCount);
}

// Moves a row's tally to the name of the signal it now shows. The old connection is dropped in
// either case, so connecting twice does not leave the tally on two lists; with Connect false the
// method ends there.
void TRoutingForm::ConnectSocketLabel(int32_t Index, bool Connect) {
    if (Index < 0 || Index >= RoutingColumnButtons) return;
    if (tController*& named = TalliedNames[Index]) {
        if (named->Tallys) named->Tallys->RemoveObject(SignalTallies[Index].get());
        named = nullptr;
    }
    if (!Connect) return;
    tConsole* console = Console();
    const int32_t route = SignalButtons[Index]->Tag;
    tChannel* target = route != 0 && console ? console->FindChannelID(RouteTargetID(route)) : nullptr;
    // A socket without a name controller gets no caption and no tally.
    if (!target || !target->LabelControl) {
        SetCaptionIfChanged(*SignalButtons[Index], "");
        return;
    }
    // The pointer kept here does not own the controller: ForgetController clears it if the
    // controller goes away first.
    TalliedNames[Index] = target->LabelControl;
    target->LabelControl->Tallys->AddObject(SignalTallies[Index].get());
    // Adding the tally shows nothing by itself, so the present name is drawn at once.
    ShowSocketLabel(Index, *target->LabelControl, true);
}

void TRoutingForm::ChangeSocketLabel(int32_t Index, tController& SocketLabelControl) {
    // A name that this row no longer shows is ignored, so a late notice cannot relabel another
    // signal.
    if (Index < 0 || Index >= RoutingColumnButtons || TalliedNames[Index] != &SocketLabelControl) return;
    ShowSocketLabel(Index, SocketLabelControl, false);
}

// Draws caption and colours of one row from its target. Connecting tells a fresh connection from a
// name change, which matters just for the light blue test; inputs get the plain font and no copy
// colours.
void TRoutingForm::ShowSocketLabel(int32_t Index, const tController& SocketLabelControl, bool Connecting) {
    tPXButton32& b = *SignalButtons[Index];
    const int32_t route = b.Tag;
    tConsole* console = Console();
    tChannel* target = console ? console->FindChannelID(RouteTargetID(route)) : nullptr;
    if (!target) return;
    SetCaptionIfChanged(b, SocketLabelCaption(*target, route, SocketLabelControl));
    if (!Routing.IsOutput) {
        b.Font().SetColor(PlainFont);
        return;
    }
    // On a name change the socket's first feeder counts, on connecting the signal's own leg.
    const int32_t fed = Connecting ? route : route & static_cast<int32_t>(0xFFFF0000);
    // Light blue marks a signal not routed here but fed from another source. For a name change the
    // low 16 bits are cleared first, so 0x05030100 is tested as 0x05030000.
    b.Font().SetColor(b.Value() == 0 && Routing.FedElsewhere(fed) ? FedElsewhereFont : PlainFont);
    // The copy state is looked for in the module of the target's first controller, or module 0 if
    // it has none. Without such a controller the socket counts as not copied.
    const tController* copied = RoutePort(route) >= ctLocalSocketOutputs ? target->FindController(
                                                                               target->Count() > 0 ? target->Items(0)->ID.Module : 0, 0, prCopiedToBy)
                                                                         : nullptr;
    const bool copiedTo = copied && copied->OutputValue != 0;
    // Both the resting and the lit colour change, so that a copied socket can be told apart
    // whether or not it is routed here.
    b.SetColor(copiedTo ? CopiedSignalColour : DefaultSignalButtonColour);
    b.SetActiveColour(copiedTo ? LitCopiedSignalColour : LitSignalColour);
}

void TRoutingForm::SetRoute(int32_t aRoute) {
    // A route may be negative; its absolute value names the target.
    const int32_t a = aRoute < 0 ? -aRoute : aRoute;
    tConsole* console = Console();
    tChannel* target = a != 0 && console ? console->FindChannelID(RouteTargetID(a)) : nullptr;
    // A target of channel group 7 is replaced by the channel its BussID names, if there is one, so
    // that the form opens on that channel's port and group.
    if (target && target->ChannelGroup() == 7)
        if (tChannel* main = console->FindChannelID(target->DataRec.BussID)) target = main;
    if (target) {
        // The port has to come first, because ChangePort drops the selected group.
        ChangePort(target->MainChannelGroup());
        ChangeGroup(target->DataRec.SocketGroupIndex);
    } else {
        // Without a target the current group stays selected and its signals are redrawn.
        ChangeGroup(Routing.PortGroupIndex >= 0 ? Routing.PortGroups[Routing.PortGroupIndex] : -1);
    }
}

void TRoutingForm::SwitchRippling(int32_t aCount) {
    Routing.SwitchRippling(aCount);
    for (int32_t i = 0; i < RippleButtonCount; ++i)
        RippleButtons[i]->SetValue(RippleHelpContext[i] == Routing.RippleCount + 1 ? 1 : 0);
    RippleCountLabel->SetCaption(std::to_string(Routing.RippleCount + 1));
    RippleCountLabel->SetColor(Routing.RippleCount > 0 ? RipplingColour : NotRipplingColour);
}

void TRoutingForm::RippleCountLabelChange(TObject*) {
    // Anything but a number is no rippling.
    int32_t typed = 0;
    const std::string& text = RippleCountLabel->Caption();
    // At most nine digits pass, so stoi cannot overflow an int. Signs, spaces and an empty text
    // fail the test.
    const bool number = !text.empty() && text.size() < 10 && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (number) typed = std::stoi(text);
    // The typed number includes the routed channel: 4 passes 3, and 1 passes 0.
    SwitchRippling(typed - 1);
}

void TRoutingForm::NumKeyboardButtonChange(TObject*) {
    // An open editor is ended on either change; pressing the button then opens a new one,
    // releasing it stops here.
    CloseCountEditor();
    if (NumKeyboardButton->Value() == 0 || !RippleCountLabel->Enabled() || !RippleCountLabel->Editable()) return;
    RippleCountLabel->Edit();
}

void TRoutingForm::CountEditorOpened() {
    // With the on-screen keypad in use its enter key is the keyboard button: releasing it ends
    // the typing.
    if (!KeyPadForEdit(RippleCountLabel->Editor)) return;
    // Lights the button also when typing was started by touching the count itself.
    NumKeyboardButton->SetValue(1);
    KeyPadSetEnterButton(NumKeyboardButton);
}

// Drops the references to a controller that is about to go. Its tally needs no removal, as the
// list belongs to the controller. With RouteController null, Refresh returns at once, so the form
// stays open but no longer follows routes until it is given another controller.
void TRoutingForm::ForgetController(tController& C) {
    for (int32_t i = 0; i < RoutingColumnButtons; ++i)
        if (TalliedNames[i] == &C) TalliedNames[i] = nullptr;
    if (Routing.StemOrderController == &C) Routing.StemOrderController = nullptr;
    if (Routing.MonoToStereoController == &C) Routing.MonoToStereoController = nullptr;
    if (Routing.RouteController == &C) Routing.RouteController = nullptr;
}

void TRoutingForm::RippleByButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // A radio pair: releasing the lit one lights it again.
    const bool byBank = b == RippleBankButton;
    RippleBankButton->SetValue(byBank ? 1 : 0);
    RippleChannelButton->SetValue(byBank ? 0 : 1);
    // Touching the choice already in force ends here, with the pair lit as before.
    if (Routing.RippleByBank == byBank) return;
    Routing.RippleByBank = byBank;
    // The limit depends on what rippling follows, so it is worked out again before the shown count
    // is applied anew under it.
    Routing.SetRippleMax();
    RippleCountLabelChange(RippleCountLabel);
}

// Shows the three order buttons with captions for the width, or hides them for 2 and less. Width 3
// has two orders and so two buttons. A width above 2 without a row in the table keeps the captions
// it had.
void TRoutingForm::SetStemOrderButtons(int32_t StereoMode) {
    struct tOrderCaptions {
        int32_t Width;
        const char* Captions[3];
    };
    static constexpr tOrderCaptions kCaptions[] = {
        {3, {"L  C  R", "L  R  C", nullptr}},
        {4, {"L C R S", "L R C S", "L R S C"}},
        {6, {"L C R Sl Sr lfe", "L R C lfe Sl Sr", "L R Sl Sr C lfe"}},
        {8, {"L lc C rc R Sl Sr lfe", "L R C lfe Sl Sr lc rc", "L R Sl Sr C lfe lc rc"}},
    };
    // Kept to hold the bottom edge in place: if the height drops from 700 to 671, the top moves
    // down by 29.
    const int32_t before = Height();
    if (StereoMode > 2) {
        SetBounds(Left(), Top(), Width(), OrigHeight);
        for (const tOrderCaptions& row : kCaptions)
            if (row.Width == StereoMode)
                for (int32_t i = 0; i < 3; ++i)
                    if (row.Captions[i]) SetCaptionIfChanged(*SurroundOrderButtons[i], row.Captions[i]);
        for (int32_t i = 0; i < 3; ++i) {
            // The captions for eight legs are the longest, so they get the smaller font.
            SurroundOrderButtons[i]->Font().SetSize(StereoMode == 8 ? 7 : 8);
            SurroundOrderButtons[i]->SetVisible(i < 2 || StereoMode >= 4);
        }
    } else {
        // One row pitch (26 + 3) shorter than the full height. It is taken from OrigHeight, not
        // the present height, so repeated calls do not shrink the form further.
        SetBounds(Left(), Top(), Width(), OrigHeight - 29);
        for (tPXButton32* b : SurroundOrderButtons) b->SetVisible(false);
    }
    // The bottom edge stays unless the opener keeps the top.
    if (!FixedTop && Height() != before) SetBounds(Left(), Top() + before - Height(), Width(), Height());
    LightStemOrder();
}

void TRoutingForm::LightStemOrder() {
    // The controller holds the order as a float, rounded for comparison with the tags 0 to 2.
    // Without a controller no button is lit.
    const tController* order = Routing.StemOrderController;
    for (tPXButton32* b : SurroundOrderButtons)
        b->SetValue(order && b->Tag == std::lround(order->OutputValue) ? 1 : 0);
}

// The pair is offered for an output, or when send and return are routed together, and only if the
// group's first signal is an effect or an internal output socket. One signal stands for the group;
// an empty group is tested as route 0.
bool TRoutingForm::MonoToStereoOffered() const {
    const int32_t first = Routing.GroupCount > 0 ? Routing.GroupSignals[0] : 0;
    return (Routing.IsOutput || Routing.RouteSendAndReturn) &&
           (RoutePort(first) == ctFX || RoutePort(first) == ctInternalSocketOutputs);
}

void TRoutingForm::ShowMonoToStereoMode() {
    // Where the pair is offered it shows the channel's mode; elsewhere the channel's width, so
    // that "mono > stereo" never widens a press on a group that cannot take it.
    const tController* mode = Routing.MonoToStereoController;
    const long shown = MonoToStereoOffered() && mode ? std::lround(mode->OutputValue) : Routing.nSignals;
    // 0 is the value for mono > stereo. Where the width is used instead, a channel with one signal
    // or more gives false.
    Routing.MonoToStereo = shown == 0;
    SetMonoToStereoButtons();
}

void TRoutingForm::SetMonoToStereoButtons() {
    // Only a single-signal channel can choose. A wider one has both buttons disabled, and "mono >
    // mono" stays dark for it.
    const bool enabled = Routing.nSignals == 1 && MonoToStereoOffered();
    MonoToMonoButton->SetValue(!Routing.MonoToStereo && Routing.nSignals == 1 ? 1 : 0);
    MonoToStereoButton->SetValue(Routing.MonoToStereo ? 1 : 0);
    SetEnabledIfChanged(*MonoToMonoButton, enabled);
    SetEnabledIfChanged(*MonoToStereoButton, enabled);
}

void TRoutingForm::ShowNotices() {
    for (const tRouteNotice& n : Routing.Notices) {
        // A negative screen means the notice belongs on the screen of this form.
        const int32_t screen = n.Screen >= 0 ? n.Screen : Routing.nSurface;
        TWarningForm* f = n.Warning ? ShowWarning(n.Text, screen) : ShowInformation(n.Text, screen);
        // Tests whether the text begins with these words, so the wording of the notice matters: if
        // it changes, the form no longer knows that this warning is open.
        if (n.Text.rfind("Input already in use", 0) == 0 && f) {
            InputAlreadyInUseForm = f;
            // Lets the pop-up clear the form's pointer itself when it closes.
            f->SetVarPointer(&InputAlreadyInUseForm);
        }
    }
    // Emptied once shown, or the next press would bring up the same notices again.
    Routing.Notices.clear();
}

// ---- Handlers ----

void TRoutingForm::PortButtonChange(TObject* Sender) {
    // An unknown sender gives -1, which the check below catches before the list is read.
    const int32_t i = IndexIn(PortButtons, Sender);
    const int32_t n = PortScroller->Value() + i;
    if (i < 0 || n >= static_cast<int32_t>(ListedPorts.size())) return;
    ChangePort(ListedPorts[n]);
}

void TRoutingForm::GroupButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    const int32_t n = GroupScroller->Value() + b->Tag;
    if (n < 0 || n >= Routing.PortCount) return;
    // A different group starts at its first signal; touching the group already selected keeps the
    // scroll position.
    if (n != Routing.PortGroupIndex) SignalScroller->SetValue(0);
    ChangeGroup(Routing.PortGroups[n]);
}

void TRoutingForm::SignalButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || b->Tag == 0) return;
    const int32_t route = b->Tag;
    // The pop-up clears its own reference when it closes.
    Routing.InputAlreadyInUseOpen = InputAlreadyInUseForm != nullptr;
    // The button has already latched when this runs, so its value is the state asked for. The
    // routing logic decides, and the outcomes below put the button right where the wish was not
    // carried out.
    const tPressResult result = Routing.SignalButtonChange(route, b->Value() != 0);
    switch (result.Outcome) {
        case tPressOutcome::Made: break;
        case tPressOutcome::Refused: b->SetValue(0); break;
        // A locked route keeps its state, so the button goes back to what is really routed.
        case tPressOutcome::Locked: b->SetValue(Routing.IsSignalRouted(route) ? 1 : 0); break;
        case tPressOutcome::Confirm: {
            // Dark while the question is open, since nothing has been routed yet.
            b->SetValue(0);
            const TRect r{b->Left(), b->Top(), b->Left() + b->Width(), b->Top() + b->Height()};
            // Kept for the answer, which arrives later through OverwriteConfirm, when the buttons
            // may show other signals.
            OverwriteRoute = result.Route;
            OverwriteConfirmForm = ShowConfirmForm(this, r, result.Text, nullptr,
                                                   [this](tConfirmForm* S, bool Confirmed) { OverwriteConfirm(S, Confirmed); });
            if (OverwriteConfirmForm) OverwriteConfirmForm->SetVarPointer(&OverwriteConfirmForm);
            break;
        }
    }
    ShowNotices();
    // Redraws the whole column, as one press can change more rows than its own, for example when
    // rippling.
    SetSignalButtons();
}

void TRoutingForm::OverwriteConfirm(tConfirmForm*, bool Confirmed) {
    // The question is over with either answer, so the pointer goes first; the routing logic is
    // then told of a refusal as well.
    OverwriteConfirmForm = nullptr;
    Routing.OverwriteConfirm(OverwriteRoute, Confirmed);
    ShowNotices();
    SetSignalButtons();
}

void TRoutingForm::RippleButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // "4" turns on 3 extra channels, and releasing the lit button passes 0.
    SwitchRippling(b->Value() != 0 ? RippleHelpContext[b->Tag] - 1 : 0);
    // Stores the accepted count, not the requested one, with the channel.
    if (tChannel* ch = Routing.Channel()) ch->DataRec.DefaultRippleCount = static_cast<uint8_t>(Routing.RippleCount);
}

void TRoutingForm::MonoToStereoButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // A radio pair: releasing the lit one lights it again.
    if (b->Value() != 0) {
        Routing.ChangeMonoToStereo(b == MonoToStereoButton);
        // Applies the same count again, so that ripple state and display are renewed under the new
        // mode.
        SwitchRippling(Routing.RippleCount);
        ShowNotices();
        SetSignalButtons();
    }
    SetMonoToStereoButtons();
}

void TRoutingForm::SurroundOrderButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // A radio group: releasing the lit one lights it again.
    if (b->Value() != 0) {
        // The tag is the order number, 0 to 2.
        Routing.ChangeStemOrder(b->Tag);
        SwitchRippling(Routing.RippleCount);
    }
    LightStemOrder();
}

void TRoutingForm::SendReturnButtonChange(TObject*) {
    Routing.RouteSendAndReturn = SendReturnButton->Value() != 0;
    // Shared with forms opened later; others already open keep their own setting.
    RoutingFormsState().RouteSendAndReturn = Routing.RouteSendAndReturn;
    // Whether the mono/stereo pair is offered depends on this setting too.
    SetMonoToStereoButtons();
}

// A narrower variant of the routing form: the base constructor builds everything, then the port
// column is hidden and the rest moved left into its place. LinkLayout has to be set before
// SetRippleControlsVisible, which uses it to hide the ripple and mono/stereo controls.
TLinkRoutingForm::TLinkRoutingForm(TComponent* AOwner) : TRoutingForm(AOwner) {
    SetName("LinkRoutingForm");
    SetTitle("Grp00 Link Route");
    LinkLayout = true;
    for (tPXButton32* b : PortButtons) b->SetVisible(false);
    PortScroller->SetVisible(false);
    PortsBevel->SetVisible(false);
    PortsLabel->SetVisible(false);
    SetRippleControlsVisible(false);
    // The groups and signals columns take the places of the ports and groups.
    const int32_t shift = GroupButtons[0]->Left() - PortButtons[0]->Left();
    for (auto* column : {&GroupButtons, &SignalButtons})
        for (tPXButton32* b : *column) b->SetBounds(b->Left() - shift, b->Top(), b->Width(), b->Height());
    for (tVScroller32* sc : {GroupScroller, SignalScroller})
        sc->SetBounds(sc->Left() - shift, sc->Top(), sc->Width(), sc->Height());
    for (tIndicator32* c : CopyIndicators) c->SetBounds(c->Left() - shift, c->Top(), c->Width(), c->Height());
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{GroupsBevel, SignalsBevel, GroupsLabel, SignalsLabel})
        c->SetBounds(c->Left() - shift, c->Top(), c->Width(), c->Height());
    CopyLabel->SetBounds(CopyLabel->Left() - shift, CopyLabel->Top(), CopyLabel->Width(), CopyLabel->Height());
    // Taken from the copy indicators after their move, as they are the rightmost controls: 356 +
    // 14 + 10 = 380.
    SetBounds(Left(), Top(), CopyIndicators[0]->Left() + CopyIndicators[0]->Width() + 10, Height());
}

} // namespace zx
