// The socket detail area of the Audio I/O panel.
#include "io/forms/SocketExpandedForm.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/IOKinds.h"
#include "modules/SoloModule.h"
#include "io/SocketNaming.h"
#include "channel_forms/forms/ChannelNamesCalls.h"
#include "io/forms/PanelControls.h"
#include "modules/InputSocketModule.h"
#include "ui/ButtonList.h"
#include "ui/Scrollers32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/ConfirmForms.h"
#include "ui/Sliders32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr uint8_t SocketExpandedFormModInputSocket = 0x11, SocketExpandedFormModOutputSocket = 0x12;
constexpr uint8_t SocketExpandedFormNameSection = 9;
constexpr uint8_t NameParameter = 0xFF;
// These codes serve twice: as the low byte of a control's message header and, for the gain and the
// AES42 pad, as the argument to SocketHasControl. Keeping one constant for both stops a control
// from being shown for one parameter and bound to another.
constexpr uint8_t GainCode = 134, SampleRateCode = 147, AES42PadCode = 139;
constexpr uint8_t RouteTallyCode = 0xFD, CopiedToByCode = 0xE2;
// Both over indicators use the same code; only the module byte tells them apart, giving 0x1148 for
// an input and 0x1248 for an output.
constexpr uint8_t InputMeterCode = 0x20, InputOverCode = 0x48, OutputMeterCode = 0x40, OutputOverCode = 0x48;

// Builds the header that ties a control to an input socket's controller. The parameter ends up in
// the low byte, where CodeOf reads it back: 129 is 0x81, so the line/mic header is 0x1181.
uint32_t InputHeader(uint8_t Parameter) { return Address(0, 0, SocketExpandedFormModInputSocket, Parameter); }
uint32_t OutputHeader(uint8_t Parameter) { return Address(0, 0, SocketExpandedFormModOutputSocket, Parameter); }

// The parameter code a control's header names, 0 for none.
uint8_t CodeOf(const tIndicator32* c) { return c ? static_cast<uint8_t>(c->MessageHeader & 0xFF) : 0; }

// The rack of a socket ID (rack 0 for the local sockets).
int32_t RackOfSocket(uint16_t ID) { return RackOfPort(SocketPort(ID)); }

// The socket's name label: Tab in its editor moves the editing to the next socket.
class tSocketNameLabel : public tPXLabel32 {
public:
    using tPXLabel32::tPXLabel32;
    std::function<void()> OnTab;
    void KeyPress(TObject* Sender, char& Key) override {
        if (Key == char(VK_TAB) && OnTab) {
            // The key is consumed before OnTab runs and the base handler is skipped, so the Tab is
            // not also handled as ordinary typing. With no OnTab set, Tab goes to the base label
            // like any other key.
            Key = 0;
            OnTab();
            return;
        }
        tPXLabel32::KeyPress(Sender, Key);
    }
};

} // namespace

// Builds every control once, whatever the socket; SetChannel and SwitchLineCheckMode later decide
// which of them show. Controls for inputs and outputs share screen positions, such as the two pads
// at 122, 30, because a socket is one or the other.
TSocketExpandedForm::TSocketExpandedForm(TComponent* AOwner) : TChannelForm(AOwner) {
    // The panel's keys and controls take touches.
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    SetName("SocketExpandedForm");
    SetBounds(0, 0, 540, 150);
    // Route changes refill the list only while it is visible. A hidden list needs no upkeep,
    // because SwitchLineCheckMode fills it when it brings it up.
    FRoutingsChanged = ControlFollowers().RoutingsChanged.Subscribe([this] {
        if (ChannelListFrame->Visible()) FillUsedByList();
    });
    // Makes a latching key that is bound by its header and passes its changes straight to
    // ControllerChange. The line/mic key replaces that handler below, since it has to refresh the
    // phantom key as well.
    auto button = [this](const std::string& Name, const std::string& Caption, int32_t L, int32_t T, int32_t W, uint32_t Header) {
        auto* b = MakeControl<tPXButton32>(this, Name, Caption, L, T, W, 22, Header);
        b->SetLatching(true);
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { ControllerChange(S); };
        return b;
    };
    // The name, meter and over controls start with input headers; SetChannel swaps in the output
    // ones when an output socket is bound.
    auto* name = MakeControl<tSocketNameLabel>(this, "NameLabel", "", 4, 4, 160, 20, InputHeader(NameParameter));
    name->OnTab = [this] { NameEditorTab(ShiftKeyDown()); };
    NameLabel = name;
    NameLabel->OnChange = [this](TObject* S) { NameLabelChange(S); };
    // The same limit of 31 characters is applied again in NameLabelChange, so the two must be
    // changed together.
    NameLabel->MaxLength = 31;
    LineMicButton = button("LineMicButton", "Line|Mic", 4, 30, 60, InputHeader(129));
    LineMicButton->OnChange = [this](TObject* S) { LineMicButtonChange(S); };
    PhantomButton = button("PhantomButton", "+48V", 68, 30, 50, InputHeader(131));
    InputPadButton = button("InputPadButton", "-20dB", 122, 30, 50, InputHeader(137));
    SRCButton = button("SRCButton", "SRC off|SRC on", 176, 30, 60, InputHeader(132));
    ListenSafeButton = button("ListenSafeButton", "listen safe", 240, 30, 70, InputHeader(128));
    OutputPadButton = button("OutputPadButton", "-10dB", 122, 30, 50, OutputHeader(144));
    StereoLinkButton = button("StereoLinkButton", "St Link", 176, 30, 60, OutputHeader(138));
    GainRotary = MakeControl<tRotary32>(this, "GainRotary", "", 320, 26, 40, 40, InputHeader(GainCode));
    GainRotary->OnChange = [this](TObject* S) { ControllerChange(S); };
    GainReadout = MakeControl<tPXLabel32>(this, "GainReadout", "", 364, 40, 50, 16, InputHeader(GainCode));

    // This label is never seen. It exists to be bound to the sample rate controller, so that a
    // value arriving from there triggers ShowSelections, which lights the matching button. The
    // buttons themselves carry no header.
    SampleRateTally = MakeControl<tPXLabel32>(this, "SampleRateTally", "", 0, 0, 4, 4, OutputHeader(SampleRateCode));
    SampleRateTally->SetVisible(false);
    SampleRateTally->OnValueChange = [this](TObject*) { ShowSelections(); };
    // The position in this array is the controller value, so the order must not change. "48 kHz"
    // is index 3: its Tag is 3, a press sends 3.0, and a controller value of 3 lights it. The
    // caption at index 1 is replaced in SetChannel according to the kind of rack.
    const char* rates[] = {"system", "32 kHz", "44.1 kHz", "48 kHz", "in 1,2", "in 3,4", "in 5,6", "in 7,8"};
    for (size_t i = 0; i < SampleRateButtons.size(); ++i) {
        // Appended: "..." + std::to_string(i) draws a false bounds warning from GCC 12 once inlined.
        const std::string name = std::string("SampleRateButton").append(std::to_string(i));
        auto* b = MakeControl<tPXButton32>(this, name, rates[i], 4 + 64 * int32_t(i), 60, 60, 22);
        b->Tag = int32_t(i);
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { SampleRateButtonChange(S); };
        SampleRateButtons[i] = b;
    }
    // Works like the sample rate tally: a hidden label follows the controller, and the four pad
    // buttons stand for the values 0 to 3 in the order of their captions.
    AES42PadTally = MakeControl<tPXLabel32>(this, "AES42PadTally", "", 0, 0, 4, 4, InputHeader(AES42PadCode));
    AES42PadTally->SetVisible(false);
    AES42PadTally->OnValueChange = [this](TObject*) { ShowSelections(); };
    const char* pads[] = {"0dB", "-6dB", "-12dB", "-18dB"};
    for (size_t i = 0; i < AES42PadButtons.size(); ++i) {
        auto* b = MakeControl<tPXButton32>(this, "AES42PadButton" + std::to_string(i), pads[i], 4 + 54 * int32_t(i), 90, 50, 22);
        b->Tag = int32_t(i);
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { AES42PadButtonChange(S); };
        AES42PadButtons[i] = b;
    }
    ListenButton = MakeControl<tPXButton32>(this, "ListenButton", "Listen", 420, 40, 60, 22);
    ListenButton->SetLatching(true);
    ListenButton->SetAlignment(taCenter);
    ListenButton->OnChange = [this](TObject* S) { ListenButtonChange(S); };
    AutoNameButton = MakeControl<tPXButton32>(this, "AutoNameButton", "auto-name", 4, 120, 70, 22);
    AutoNameButton->SetAlignment(taCenter);
    AutoNameButton->OnChange = [this](TObject* S) { AutoNameButtonChange(S); };
    AutonameCountLabel = MakeControl<tPXLabel32>(this, "AutonameCountLabel", "1", 78, 122, 30, 18);
    AutonameCountLabel->SetNumeric(true);
    AutonameCountLabel->SetEditable(true);
    AutonameCountLabel->OnChange = [this](TObject* S) { AutonameCountLabelChange(S); };
    AutonameCountLabel->OnTouch = [this](TObject*) { AssignAutoNameTouchTurn(); };
    GainRotary->OnTouch = [this](TObject*) { AssignGainTouchTurn(); };
    LabelListButton = MakeControl<tPXButton32>(this, "LabelListButton", "names", 168, 4, 50, 20);
    LabelListButton->SetLatching(true);
    LabelListButton->SetAlignment(taCenter);
    LabelListButton->OnChange = [this](TObject* S) { LabelListButtonChange(S); };
    KeyboardButton = MakeControl<tPXButton32>(this, "KeyboardButton", "keyboard", 222, 4, 60, 20);
    KeyboardButton->SetAlignment(taCenter);
    KeyboardButton->OnChange = [this](TObject* S) { KeyboardButtonChange(S); };
    RouteTallyLabel = MakeControl<tPXLabel32>(this, "RouteTallyLabel", "", 290, 4, 100, 20, InputHeader(RouteTallyCode));
    CopiedToByRoute = MakeControl<tPXLabel32>(this, "CopiedToByRoute", "", 0, 0, 4, 4, OutputHeader(CopiedToByCode));
    CopiedToByRoute->SetVisible(false);
    CopiedToByRoute->OnValueChange = [this](TObject*) { ShowCopiedToBy(); };
    CopiedToByLabel = MakeControl<tPXLabel32>(this, "CopiedToByLabel", "", 290, 30, 140, 20);
    CopiedToByIndicator = MakeControl<tIndicator32>(this, "CopiedToByIndicator", "", 434, 32, 16, 16);
    SocketMeter = MakeControl<tVMeter32>(this, "SocketMeter", "", 500, 6, 8, 56, InputHeader(InputMeterCode));
    MeterScale = CreateMeterScale(SocketMeter, false);
    OverIndicator = MakeControl<tIndicator32>(this, "OverIndicator", "", 512, 6, 12, 12, InputHeader(InputOverCode));
    OverLabel = MakeControl<tPXLabel32>(this, "OverLabel", "over", 512, 20, 26, 14);
    ChannelListFrame = Make<TButtonListFrame>(this);
    ChannelListFrame->SetName("ChannelListFrame");
    ChannelListFrame->SetParent(this);
    ChannelListFrame->SetBounds(420, 66, 116, 80);
    if (CloseButton) CloseButton->SetVisible(false);
    if (TitleLabel1) TitleLabel1->SetVisible(false);
    // Has to come last, because it reaches through nearly all the controls made above. It leaves
    // the form in its empty state, with no socket bound.
    SetChannel(nullptr);
}

// Rebinds the form to another socket, or to none when given null. What was open on the old socket
// is noted and closed first, the headers are switched before the base class takes the channel, and
// the names keyboard or the name editor is reopened at the end. FSettingValues is held meanwhile
// so that the handlers ignore changes made here.
void TSocketExpandedForm::SetChannel(tChannel* aChannel) {
    FSettingValues = true;
    const uint16_t id = aChannel ? aChannel->DataRec.ID : 0;
    const bool output = aChannel && IsOutputSocketID(id);
    // Name editing and the names keyboard carry over to the new socket.
    const bool keyboard = NameLabel->Editor != nullptr || FResumeEditing;
    // Clearing the modified mark before the exit drops half-typed text instead of giving it to a
    // socket. A Tab loses nothing by this, since NameEditorTab has already ended the editor and
    // kept the name.
    if (NameLabel->Editor) {
        NameLabel->Editor->SetModified(false);
        NameLabel->EditorExit(NameLabel->Editor);
    }
    // Must be read before CloseChannelNames, which sets the pointer to null.
    const bool namesOpen = ChannelNamesForm != nullptr;
    CloseChannelNames();
    NameLabel->MessageHeader = output ? OutputHeader(NameParameter) : InputHeader(NameParameter);
    SocketMeter->MessageHeader = output ? OutputHeader(OutputMeterCode) : InputHeader(InputMeterCode);
    OverIndicator->MessageHeader = output ? OutputHeader(OutputOverCode) : InputHeader(InputOverCode);
    // Each switch and pad only where the socket offers it.
    for (tPXButton32* b : {LineMicButton, PhantomButton, InputPadButton, SRCButton, ListenSafeButton}) {
        // The code is taken from the button's own header, so adding a button to this list needs no
        // second table of parameter codes.
        const bool shown = aChannel && !output && SocketDetailControlShown(id, CodeOf(b), LineCheckMode);
        b->SetVisible(shown);
    }
    for (tPXButton32* b : {OutputPadButton, StereoLinkButton})
        b->SetVisible(aChannel && output && SocketDetailControlShown(id, CodeOf(b), false));
    // Listen safe follows a rule of its own, which replaces the visibility the loop above gave it
    // and is also asked for output sockets.
    ListenSafeButton->SetVisible(aChannel && ListenSafeShown(id, LineCheckMode));
    SRCButton->SetVisible(SRCButton->Visible() && !output);
    for (size_t i = 0; i < SampleRateButtons.size(); ++i)
        SampleRateButtons[i]->SetVisible(aChannel && SampleRateButtonShown(id, int32_t(i)));
    // A socket may have no rack, in which case the number is negative and must not be used to look
    // one up; kind 0 then picks the caption.
    const int32_t nRack = aChannel ? RackOfSocket(id) : 0;
    SampleRateButtons[1]->SetCaption(SecondSampleRateCaption(aChannel && nRack >= 0 ? Rack(nRack).Kind : 0));
    for (tPXButton32* b : AES42PadButtons) b->SetVisible(aChannel && SocketHasControl(id, AES42PadCode));

    TChannelForm::SetChannel(aChannel);
    if (!aChannel) NameLabel->SetCaption("");
    else NameLabel->SetCaption(aChannel->DataRec.Title.str());
    ShowSelections();
    EnableRenaming();
    // The run from this socket to the end of its group.
    AutonameMax = 1;
    // AutoNameMaxCount receives the group's size and this socket's position counted from 1: the
    // third socket in a group of eight passes 8 and 3. Without a console or a group the limit
    // stays 1, and since the auto-name key needs a count above 1, it then stays disabled.
    if (aChannel)
        if (tConsole* c = Console())
            if (tGroup* g = c->FindGroup(SocketPort(id)))
                AutonameMax = AutoNameMaxCount(g->Count(), g->FindChannelIndex(id) + 1);
    AutonameNumber = 1;
    AutonameCountLabel->SetCaption("1");
    FSettingValues = false;
    // Reopening waits until FSettingValues is cleared, because LabelListButtonChange ignores calls
    // while it is set. If setting the button already raised that handler and opened the form, the
    // direct call is skipped, so only one is opened.
    if (namesOpen && aChannel) {
        LabelListButton->SetValue(1);
        if (!ChannelNamesForm) LabelListButtonChange(LabelListButton);
    } else if (keyboard && NameLabel->Editable() && NameLabel->Enabled()) {
        NameLabel->Edit();
    }
    // Passing the current mode changes no mode and releases no listened socket; it only works out
    // again what the new socket shows. It must follow the clearing of FSettingValues, because
    // UpdateSocketListenButton, called from there, ends by setting the flag to false rather than
    // restoring it.
    SwitchLineCheckMode(LineCheckMode);
}

// Two conditions apply. The kind of socket decides whether it can be renamed at all, while live
// security only disables the label. The two keys stay enabled under live security because their
// handlers check it when pressed.
void TSocketExpandedForm::EnableRenaming() {
    const bool can = Channel && SocketRenamable(SocketType(Channel->DataRec.ID), !IsOutputSocketID(Channel->DataRec.ID));
    NameLabel->SetEditable(can);
    NameLabel->SetEnabled(can && LiveSecurityAllows(SocketExpandedFormNameSection));
    LabelListButton->SetEnabled(can);
    KeyboardButton->SetEnabled(can);
}

void TSocketExpandedForm::SwitchLineCheckMode(bool LineCheck) {
    // Leaving line check lets go of the socket listened to.
    if (!LineCheck && LineCheckMode && ListenButton->Value() != 0)
        CommandList().Execute(AudioIOCommandSection, aioSelectListenSocket, 0, 0, true);
    // Stored only after the test above, which needs the old mode to recognise that line check is
    // being left.
    LineCheckMode = LineCheck;
    const uint16_t id = Channel ? Channel->DataRec.ID : 0;
    // The mode can be on without applying to this socket. What follows depends on whether it is in
    // effect here, which swaps the auto-name controls for the listen key, meter, route status and
    // used-by list, plus the gain where the socket has one.
    const bool inEffect = Channel && LineCheckInEffect(id, LineCheck);
    AutoNameButton->SetVisible(!inEffect);
    AutonameCountLabel->SetVisible(!inEffect);
    // A count of 1 leaves the key disabled, so AutonameCountLabelChange calls this method again
    // after a new count.
    AutoNameButton->SetEnabled(AutonameNumber > 1 && Channel && SocketType(id) != 0);
    GainRotary->SetVisible(inEffect && SocketHasControl(id, GainCode));
    GainReadout->SetVisible(GainRotary->Visible());
    // This only hides the key; whether it may be shown is decided in SetChannel.
    if (inEffect) ListenSafeButton->SetVisible(false);
    ListenButton->SetVisible(inEffect);
    RouteTallyLabel->SetVisible(inEffect);
    for (TControl* c : std::initializer_list<TControl*>{SocketMeter, MeterScale, OverIndicator, OverLabel})
        if (c) c->SetVisible(inEffect);
    ChannelListFrame->SetVisible(inEffect);
    if (inEffect) FillUsedByList();
    else ChannelListFrame->ClearList();
    UpdateSocketListenButton();
    ShowCopiedToBy();
}

// Turns a vertical drag over the used-by list into scrolling. LastScrollTouchY holds the height up
// to which the drag has been used, and -1 means the current touch does not scroll.
void TSocketExpandedForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TChannelForm::TouchForm(State, X, Y);
    if (State == tsRelease) {
        LastScrollTouchY = -1;
        return;
    }
    if (State != tsSlide) return;
    // A touch that lands on a list button reaches the form only once it slides: the drag
    // starts where the touch went down.
    if (TouchPoint.X != FDragStart.X || TouchPoint.Y != FDragStart.Y) {
        FDragStart = TouchPoint;
        // The scroller's left edge is relative to the frame, so adding it to the frame's own left
        // gives the right limit of the text area. A drag that starts on the scroller is left to
        // the scroller.
        const TRect list = ChannelListFrame->BoundsRect();
        const bool onList = ChannelListFrame->Visible() && TouchPoint.X >= list.Left &&
                            TouchPoint.X < list.Left + ChannelListFrame->SelectScroller->Left() &&
                            TouchPoint.Y >= list.Top && TouchPoint.Y < list.Bottom;
        LastScrollTouchY = onList ? TouchPoint.Y : -1;
    }
    // Movement of up to 4 pixels is ignored, so a slightly unsteady finger does not scroll. From
    // 100 to 90 the distance is 10, which gives 10 / 4 = 2 lines towards the end of the list; the
    // drag then continues from 90 and the remaining 2 pixels are dropped. Dragging down gives a
    // negative count.
    if (LastScrollTouchY < 0 || std::abs(LastScrollTouchY - Y) <= 4) return;
    const int32_t lines = (LastScrollTouchY - Y) / 4;
    tVScroller32* scroller = ChannelListFrame->SelectScroller;
    // The highest first line that still fills the page: 20 entries with a page of 5 give 15. For 3
    // entries the difference is -2, and the lower bound of 0 keeps the range given to clamp valid.
    const int32_t last = std::max(0, int32_t(ChannelListFrame->SelectList.size()) - scroller->PageSize());
    scroller->SetValue(std::clamp(scroller->Value() + lines, 0, last));
    ChannelListFrame->RefreshList();
    LastScrollTouchY = Y;
}

void TSocketExpandedForm::SetMeterStandard(int32_t aStandard) {
    MeterStandard = aStandard;
    if (MeterScale) MeterScale->SwitchMeterStandard(static_cast<uint8_t>(aStandard));
    SetMeterColourPositions(SocketMeter, aStandard);
}

void TSocketExpandedForm::FillUsedByList() {
    ChannelListFrame->ClearList();
    // No channel, a channel without modules and a first module of another type, as for an output
    // socket, all end as null here, which leaves the list empty.
    auto* socket = Channel ? dynamic_cast<tInputSocketModule*>(Channel->Count() > 0 ? Channel->Items(0) : nullptr) : nullptr;
    if (socket)
        for (const tModule* m : socket->GetTallyModules()) {
            // The solo and control room listen to every socket; they use none.
            if (m->ID.Module == mtSolo || m->ID.Module == mtCR || !m->Channel()) continue;
            ChannelListFrame->AddToList(m->Channel()->DataRec.Title.str(), m->Channel()->DataRec.ID);
        }
    ChannelListFrame->SetList(-1, nullptr);
}

// Shows which input an output socket carries a copy of. It reads the hidden CopiedToByRoute
// control's controller, so it runs when that value changes and whenever SwitchLineCheckMode
// refreshes the form.
void TSocketExpandedForm::ShowCopiedToBy() {
    const tController* k = Channel && IsOutputSocketID(Channel->DataRec.ID) ? BoundController(CopiedToByRoute) : nullptr;
    // The route is stored as the raw bits of the float, so it must be taken with SingleBits and
    // not converted as a number. The upper 16 bits are the source's ID: 0x00230005 would name
    // channel 0x0023. Zero means no route.
    const uint32_t route = k ? static_cast<uint32_t>(SingleBits(k->OutputValue)) : 0;
    const bool shown = route != 0 && !LineCheckMode;
    CopiedToByLabel->SetVisible(shown);
    CopiedToByIndicator->SetVisible(shown);
    // A route can only be non-zero when Channel is set, so the code below may use Channel without
    // another check.
    if (!shown) return;
    const uint16_t from = static_cast<uint16_t>(route >> 16);
    const tChannel* source = Console() ? Console()->FindChannelID(from) : nullptr;
    CopiedToByLabel->SetCaption(source ? source->DataRec.Title.str() : std::string());
    // Both ways when the copied input's own copy is this socket.
    const auto* in = source && source->Count() > 0 ? dynamic_cast<const tInputSocketModule*>(source->Items(0)) : nullptr;
    // The input's own copy route is decoded the same way, and its upper half is compared with this
    // socket's ID. A source that cannot be found, or that has no such control, counts as one way.
    const bool back = in && in->CopyToRouteControl &&
                      static_cast<uint16_t>(static_cast<uint32_t>(SingleBits(in->CopyToRouteControl->OutputValue)) >> 16) == Channel->DataRec.ID;
    CopiedToByIndicator->SetValue(back ? 1 : 2);
}

void TSocketExpandedForm::AssignGainTouchTurn() {
    // Touching the rotary again while it already holds the encoder changes nothing, so the
    // assignment and its display text are not redone on each touch.
    if (TouchTurnerCalls().TouchTurnerControl() == GainRotary) return;
    TouchTurnerCalls().TouchTurnerAssign(GainRotary, nullptr);
    TouchTurnerCalls().TouchTurnerSetLCD(Channel ? Channel->DataRec.Title.str() : "AUDIO I/O", "INPUT", "GAIN", "");
}

void TSocketExpandedForm::AssignAutoNameTouchTurn() {
    if (TouchTurnerCalls().TouchTurnerControl() == AutonameCountLabel) return;
    TouchTurnerCalls().TouchTurnerAssign(AutonameCountLabel, nullptr);
    TouchTurnerCalls().TouchTurnerSetLCD(Channel ? Channel->DataRec.Title.str() : "AUDIO I/O", "AUTO-NAME", "SOCKETS", "");
}

// Closes the names keyboard if one is open and releases its key in either case, so callers also
// use it to take back a press that was refused.
void TSocketExpandedForm::CloseChannelNames() {
    TTouchForm* names = ChannelNamesForm;
    // The pointer is cleared before Close, so that the closing callback given to OpenChannelNames
    // finds null and returns early. The position is therefore read here, while the form still
    // exists.
    ChannelNamesForm = nullptr;
    if (names) {
        LastChannelNamesFormLeft = names->Left();
        LastChannelNamesFormTop = names->Top();
        names->Close();
    }
    // The previous value is restored instead of false, because SetChannel calls this while it is
    // holding the flag itself.
    const bool was = FSettingValues;
    FSettingValues = true;
    LabelListButton->SetValue(0);
    FSettingValues = was;
}

// Follows the latching names key: down opens the keyboard, up closes it. If there is no channel,
// live security refuses or no form is returned, the key is released again so that it does not stay
// down without a keyboard.
void TSocketExpandedForm::LabelListButtonChange(TObject*) {
    if (FSettingValues || LabelListButton->Value() == 0) {
        if (!FSettingValues && ChannelNamesForm) CloseChannelNames();
        return;
    }
    if (!Channel || !CheckLiveSecurity(LabelListButton, SocketExpandedFormNameSection, nWS)) {
        CloseChannelNames();
        return;
    }
    // Ended without clearing the modified mark, so a name being typed is kept before the keyboard
    // takes over.
    if (NameLabel->Editor) NameLabel->EditorExit(NameLabel->Editor);
    // Above the button, or where it stood last.
    const TRect near{LabelListButton->Left(), LabelListButton->Top(), LabelListButton->Left() + LabelListButton->Width(),
                     LabelListButton->Top() + LabelListButton->Height()};
    // The names form may close after this form is gone. The callback tests the token before it
    // touches any member, and that order in the condition must be kept.
    std::weak_ptr<bool> alive = AliveToken();
    TCustomForm* owner = dynamic_cast<TCustomForm*>(Owner());
    ChannelNamesForm = ChannelNamesCalls().OpenChannelNames(owner ? *owner : *this, near, *Channel, nWS, [this, alive] {
        if (alive.expired() || !ChannelNamesForm) return;
        LastChannelNamesFormLeft = ChannelNamesForm->Left();
        LastChannelNamesFormTop = ChannelNamesForm->Top();
        ChannelNamesForm = nullptr;
        FSettingValues = true;
        LabelListButton->SetValue(0);
        FSettingValues = false;
    });
    if (!ChannelNamesForm) {
        CloseChannelNames();
        return;
    }
    // -1 means no position has been remembered yet, so the form stays where it was opened.
    // Otherwise it is moved and keeps its size.
    if (LastChannelNamesFormLeft >= 0)
        ChannelNamesForm->SetBounds(LastChannelNamesFormLeft, LastChannelNamesFormTop, ChannelNamesForm->Width(),
                                    ChannelNamesForm->Height());
}

void TSocketExpandedForm::KeyboardButtonChange(TObject*) {
    // Only the press counts; the key returning to 0 is ignored.
    if (FSettingValues || !Channel || KeyboardButton->Value() == 0) return;
    if (!CheckLiveSecurity(KeyboardButton, SocketExpandedFormNameSection, nWS)) return;
    CloseChannelNames();
    // The label's editor brings the on-screen keypad.
    if (NameLabel->Editable()) NameLabel->Edit();
}

void TSocketExpandedForm::UpdateSocketListenButton() {
    const tSoloModule* solo = SoloModuleAt(0);
    FSettingValues = true;
    // The test for Channel matters: without it, a form with no socket would match a solo that
    // listens to none, and the key would light.
    ListenButton->SetValue(Channel && solo && solo->ListenSocket == Channel ? 1 : 0);
    FSettingValues = false;
}

void TSocketExpandedForm::ListenButtonChange(TObject*) {
    if (FSettingValues || !Channel) return;
    const bool on = ListenButton->Value() != 0;
    // Pressing sends the socket's ID with 1, releasing sends 0 with 0. The key is then set from
    // the solo module's state, so if the command did not take effect it returns to what is really
    // being listened to.
    CommandList().Execute(AudioIOCommandSection, aioSelectListenSocket, on ? Channel->DataRec.ID : 0, on ? 1 : 0, true);
    UpdateSocketListenButton();
}

void TSocketExpandedForm::NameLabelChange(TObject*) {
    if (FSettingValues || !Channel) return;
    // A channel without a label control has no lock to ask, so its name is set directly.
    if (Channel->LabelControl && !Channel->LabelControl->SecurityCheck(nWS)) {
        // Refused by the console lock: the label shows the name again.
        NameLabel->SetCaption(Channel->DataRec.Title.str());
        return;
    }
    SetChannelName(*Channel, NameLabel->Caption().substr(0, 31));
}

void TSocketExpandedForm::NameEditorTab(bool Back) {
    // The typed name is kept; the editing resumes on the socket moved to.
    if (NameLabel->Editor) NameLabel->EditorExit(NameLabel->Editor);
    // The editor is already closed when the panel moves on, so SetChannel could not tell that a
    // name was being edited. This flag tells it. It holds only during the OnNextSocket call, so
    // the handler has to rebind the form before it returns.
    FResumeEditing = true;
    if (OnNextSocket) OnNextSocket(Back ? -1 : 1);
    FResumeEditing = false;
}

// Ends both editors the way Tab does, without clearing their modified mark, and closes the names
// keyboard. The on-screen encoder is released only if it holds the auto-name count; a gain
// assignment is left alone.
void TSocketExpandedForm::CancelSocketEditing() {
    if (NameLabel->Editor) NameLabel->EditorExit(NameLabel->Editor);
    if (AutonameCountLabel->Editor) AutonameCountLabel->EditorExit(AutonameCountLabel->Editor);
    CloseChannelNames();
    if (TouchTurnerCalls().TouchTurnerControl() == AutonameCountLabel) TouchTurnerCalls().TouchTurnerRelease(this);
}

// Lights the button whose index equals the controller's value. With no controller bound the value
// is -1, which matches no index, so none is lit. The flag is restored rather than cleared because
// SetChannel calls this while holding it.
void TSocketExpandedForm::ShowSelections() {
    const bool was = FSettingValues;
    FSettingValues = true;
    const tController* rate = BoundController(SampleRateTally);
    const int32_t r = rate ? static_cast<int32_t>(rate->OutputValue) : -1;
    for (size_t i = 0; i < SampleRateButtons.size(); ++i) SampleRateButtons[i]->SetValue(int32_t(i) == r ? 1 : 0);
    const tController* pad = BoundController(AES42PadTally);
    const int32_t p = pad ? static_cast<int32_t>(pad->OutputValue) : -1;
    for (size_t i = 0; i < AES42PadButtons.size(); ++i) AES42PadButtons[i]->SetValue(int32_t(i) == p ? 1 : 0);
    FSettingValues = was;
}

void TSocketExpandedForm::SampleRateButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    tController* k = BoundController(SampleRateTally);
    if (FSettingValues || !b) return;
    if (k && k->SecurityCheck(nWS)) k->SetFromSurface(false, static_cast<float>(b->Tag));
    // Runs after a refusal too, so a button whose change was not accepted goes back to the
    // controller's value.
    ShowSelections();
}

void TSocketExpandedForm::AES42PadButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    tController* k = BoundController(AES42PadTally);
    if (FSettingValues || !b) return;
    if (k && k->SecurityCheck(nWS)) k->SetFromSurface(false, static_cast<float>(b->Tag));
    ShowSelections();
}

void TSocketExpandedForm::LineMicButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    // A press is never the display's own echo.
    if (tController* k = BoundController(LineMicButton)) k->Changes &= static_cast<uint16_t>(~chDisplayEcho);
    ControllerChange(Sender);
    // The line switch may have taken the phantom power with it.
    if (const tController* p = BoundController(PhantomButton)) {
        FSettingValues = true;
        PhantomButton->SetValue(p->OutputValue != 0 ? 1 : 0);
        FSettingValues = false;
    }
}

void TSocketExpandedForm::AutoNameButtonChange(TObject*) {
    if (FSettingValues || !Channel) return;
    if (!CheckLiveSecurity(AutoNameButton, SocketExpandedFormNameSection, nWS)) return;
    // The count needs no check here, since AutonameCountLabelChange accepts only 1 to AutonameMax
    // and SetChannel resets it to 1. The label is then reloaded, as this socket is where the run
    // starts.
    AutoNameSockets(*Channel, AutonameNumber);
    NameLabel->SetCaption(Channel->DataRec.Title.str());
}

void TSocketExpandedForm::AutonameCountLabelChange(TObject*) {
    if (FSettingValues) return;
    const std::string text = AutonameCountLabel->Caption();
    int32_t n = 0;
    // Digits only and at most four of them, so stoi cannot throw or overflow. With a limit of 6,
    // "4" is taken, while "0", "7", "-2" and an empty text leave the earlier count, which is
    // written back into the label.
    bool number = !text.empty() && text.size() <= 4 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (number) n = std::stoi(text);
    if (number && n >= 1 && n <= AutonameMax) AutonameNumber = n;
    FSettingValues = true;
    AutonameCountLabel->SetCaption(std::to_string(AutonameNumber));
    FSettingValues = false;
    SwitchLineCheckMode(LineCheckMode);
}

// ---- The HV-Rack output row switch ----

namespace {
constexpr uint8_t SocketDisableCode = 156;
}

// The two visible keys carry no header. The hidden switch is bound to the controller instead, and
// changes arriving there reach the keys through ShowMode, with any non-zero value meaning AES.
TSocketTypeSwitchForm::TSocketTypeSwitchForm(TComponent* AOwner) : TChannelForm(AOwner) {
    // The panel's keys and controls take touches.
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    SetName("SocketTypeSwitchForm");
    SetBounds(0, 0, 120, 26);
    AESButton = MakeControl<tPXButton32>(this, "AESButton", "AES", 2, 2, 54, 20);
    LineOutButton = MakeControl<tPXButton32>(this, "LineOutButton", "Line out", 60, 2, 56, 20);
    for (tPXButton32* b : {AESButton, LineOutButton}) {
        b->SetLatching(true);
        b->SetAlignment(taCenter);
        b->OnChange = [this](TObject* S) { ModeButtonChange(S); };
    }
    SocketDisableSwitch = MakeControl<tPXButton32>(this, "SocketDisableSwitch", "", 0, 0, 4, 4, OutputHeader(SocketDisableCode));
    SocketDisableSwitch->SetVisible(false);
    SocketDisableSwitch->OnValueChange = [this](TObject*) {
        if (!FSettingValues) ShowMode(SocketDisableSwitch->Value() != 0 ? TSocketMode::AES : TSocketMode::LineOut);
    };
    if (CloseButton) CloseButton->SetVisible(false);
    if (TitleLabel1) TitleLabel1->SetVisible(false);
    ShowMode(TSocketMode::LineOut);
}

// The strips are not owned, so the lists are emptied when the channel goes, before ShowMode would
// otherwise reach through them. With no controller bound, the form shows line out.
void TSocketTypeSwitchForm::SetChannel(tChannel* aChannel) {
    if (!aChannel) {
        aesButtons.clear();
        lineButtons.clear();
    }
    TChannelForm::SetChannel(aChannel);
    const tController* k = BoundController(SocketDisableSwitch);
    ShowMode(k && k->OutputValue != 0 ? TSocketMode::AES : TSocketMode::LineOut);
}

void TSocketTypeSwitchForm::RegisterAESButton(TControl* Strip) {
    aesButtons.push_back(Strip);
    // Showing the current mode again gives the newly added strip the right enabled state at once.
    ShowMode(activeSocket);
}

void TSocketTypeSwitchForm::RegisterLineOutButton(TControl* Strip) {
    lineButtons.push_back(Strip);
    ShowMode(activeSocket);
}

// Changes only the display and activeSocket; the controller is written in SwitchTo. FSettingValues
// keeps the two latching keys from calling back into ModeButtonChange while they are being set.
void TSocketTypeSwitchForm::ShowMode(TSocketMode Mode) {
    activeSocket = Mode;
    const bool aes = Mode == TSocketMode::AES;
    activeSocketButton = aes ? AESButton : LineOutButton;
    FSettingValues = true;
    AESButton->SetValue(aes ? 1 : 0);
    LineOutButton->SetValue(aes ? 0 : 1);
    AESButton->Font().SetStyle(aes ? fsBold : 0);
    LineOutButton->Font().SetStyle(aes ? 0 : fsBold);
    FSettingValues = false;
    for (TControl* c : aesButtons) c->SetEnabled(aes);
    for (TControl* c : lineButtons) c->SetEnabled(!aes);
}

// Carries out a switch already agreed to. Selections are cleared for the strips of both modes
// first, then the controller is written, 1 for AES and 0 for line out, and finally the display is
// updated, even if no controller is bound.
void TSocketTypeSwitchForm::SwitchTo(TSocketMode Mode) {
    if (ClrSelSocket) {
        for (const auto* list : {&aesButtons, &lineButtons})
            for (TControl* c : *list) ClrSelSocket->ClearSelectedSocket(c->Name());
    }
    if (tController* k = BoundController(SocketDisableSwitch)) k->SetFromSurface(false, Mode == TSocketMode::AES ? 1.0f : 0.0f);
    ShowMode(Mode);
}

void TSocketTypeSwitchForm::ConfirmModeSwitch(TSocketMode Mode) {
    if (noConfirm) {
        SwitchTo(Mode);
        return;
    }
    tPXButton32* pressed = Mode == TSocketMode::AES ? AESButton : LineOutButton;
    TCustomForm* owner = dynamic_cast<TCustomForm*>(Owner());
    // The answer comes through the callback, and activeSocket keeps the old mode until SwitchTo
    // runs. On a refusal, showing activeSocket therefore lifts the pressed key and puts the other
    // one down again.
    ShowConfirmForm(owner ? owner : this, pressed->BoundsRect(), "Changing this setting will affect audio outputs on the rack - Continue?",
                    nullptr, [this, Mode](tConfirmForm*, bool Confirmed) {
                        if (Confirmed) SwitchTo(Mode);
                        else ShowMode(activeSocket);
                    });
}

void TSocketTypeSwitchForm::ModeButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    const TSocketMode mode = Sender == AESButton ? TSocketMode::AES : TSocketMode::LineOut;
    // Pressing the active key would unlatch it and leave both up; showing the mode again sets it
    // back without asking or writing anything.
    if (mode == activeSocket) {
        ShowMode(activeSocket);   // the active one stays down
        return;
    }
    ConfirmModeSwitch(mode);
}

} // namespace zx
