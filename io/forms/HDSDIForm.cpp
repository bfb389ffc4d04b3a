// The HD-SDI card panel.
#include "io/forms/HDSDIForm.h"

#include <cmath>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Globals.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/ViewsChanged.h"
#include "io/HDSDI.h"
#include "io/HDSDIFormCalls.h"
#include "io/IOKinds.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Edits the delays, group enables and audio routes of one HD-SDI card in a rack slot. SetRackSlot
// picks the card, and GetValues copies its record into HDdata and redraws from that copy. A
// handler checks Permitted and calls Send; the command's effect comes back through
// tHDSDIFormAnswers, which calls GetValues again. Routes are made by two touches, socket and
// channel in either order, gathered in Select. GettingValues marks the panel's own writes to
// controls so that they are not sent as edits. A single panel exists at a time, held by
// HDSDIForm().
constexpr TColor Orange = 0x20A6FF;          // #FFA620
constexpr TColor EnabledGroup = 0x383838;    // #383838
// TColor keeps blue in its high byte and red in its low byte, hence the reversed order against the
// # form.
constexpr TColor DisabledGroup = 0x525278;   // #785252
constexpr TColor LitDisabledGroup = 0xD2501E; // #1E50D2

constexpr int32_t kMaxVideoDelay = 15;
// The console lock section of the panel's changes and of its socket names.
constexpr uint8_t NameSecuritySection = 9;
// More steps than the knob's 255, so some delays cannot be set exactly with the knob; see
// ValueToKnob.
constexpr int32_t kMaxAudioDelayMS = 339;

// Forgets the pointer without freeing the form.
void ResetHDSDIForm() { HDSDIForm() = nullptr; }
// Exists for its initialiser, which registers the reset at program start; the value itself is not
// read.
[[maybe_unused]] const bool HDSDIFormResetRegistered = RegisterUnitReset("HDSDIForm", &ResetHDSDIForm);

// Indexed by the low six bits of the format byte, so the order and the empty entries must stay as
// they are.
const char* const kFormatNames[49] = {
    "296M, 1280x720/60", "296M, 1280x720/60 EM", "296M, 1280x720/30", "296M, 1280x720/30 EM",
    "296M, 1280x720/50", "296M, 1280x720/50 EM", "296M, 1280x720/25", "296M, 1280x720/25 EM",
    "296M, 1280x720/24", "296M, 1280x720/24 EM", "274M, 1920x1080/60(2:1)", "274M, 1920x1080/30",
    "274M, 1920x1080/50(2:1)", "274M, 1920x1080/25", "274M, 1920x1080/25 EM", "274M, 1920x1080/25 PsF EM",
    "274M, 1920x1080/24", "274M, 1920x1080/24 PsF", "274M, 1920x1080/24 EM", "274M, 1920x1080/24 PsF EM",
    "295M, 1920x1080/50(2:1)", "260M, 1920x1035/60(2:1)", "125M, 1440x487/60(2:1)", "125M, 1440x507/60(2:1)",
    "ITU-R BT.656 1440x576/50(2:1)", "125M, 525-line 487 generic", "ITU-R BT.656 625-line generic",
    "125M, 525-line 507 generic", "", "HD unknown", "SD unknown", "", "425M (4:4:4), 1280x720/60", "", "", "",
    "425M (4:4:4), 1280x720/50", "", "425M (4:4:4), 1280x720/25", "", "425M (4:4:4), 1280x720/24", "",
    "425M (4:4:4), 1920x1080/60(2:1)", "425M (4:2:2), 1920x1080/60", "425M (4:4:4), 1920x1080/50(2:1)",
    "425M (4:2:2), 1920x1080/50", "", "", "425M (4:4:4), 1920x1080/24"};

// Knob positions 0..255 over a value range.
int32_t KnobToValue(int32_t Knob, int32_t Max) { return static_cast<int32_t>(std::lround(Knob * double(Max) / 255)); }
// A round trip can lose a step: 103 ms gives knob 77, which reads back as 102 ms. With 15 video
// frames each frame is 17 knob steps and comes back exactly. This is why GetValues must not let
// the knobs report what it sets.
int32_t ValueToKnob(int32_t Value, int32_t Max) { return static_cast<int32_t>(std::lround(Value * 255.0 / Max)); }

template <class T>
T* HDSDIFormAdd(THDSDIForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
       const std::string& Caption = "") {
    auto* c = Make<T>(Form);
    c->SetName(Name);
    c->SetParent(Form);
    c->SetBounds(Left, Top, Width, Height);
    if (!Caption.empty()) c->SetCaption(Caption);
    return c;
}

// Tag is set before OnChange is attached, and the handlers rely on it to know which group or
// channel was touched.
tPXButton32* HDSDIFormAddButton(THDSDIForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                       const std::string& Caption, int32_t Tag, TNotifyEvent OnChange) {
    auto* b = HDSDIFormAdd<tPXButton32>(Form, Name, Left, Top, Width, 26, Caption);
    b->SetLatching(true);
    b->SetAlignment(taCenter);
    b->Tag = Tag;
    b->OnChange = std::move(OnChange);
    return b;
}

TMemo* AddMemo(THDSDIForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
               const std::vector<std::string>& Lines) {
    auto* m = Make<TMemo>(Form);
    m->SetName(Name);
    m->SetParent(Form);
    m->SetBounds(Left, Top, Width, Height);
    m->SetReadOnly(true);
    m->SetLines(Lines);
    return m;
}

// A channel button's place: four groups of four with a 4-pixel gap between groups.
int32_t ChannelLeft(int32_t Base, int32_t Channel) { return Base + Channel * 34 + (Channel / 4) * 4; }

// The socket group (rack's input or output group, 8-socket group of the card) shown.
std::string SocketGroupName(bool Outputs, uint16_t FirstSocket) {
    const tSocketGroupList& list = Outputs ? OutputSocketGroups() : InputSocketGroups();
    // The low 16 bits of an entry's object hold the first socket ID of its group; higher bits are
    // masked off before comparing. Without a match the general socket type name is used.
    for (int32_t i = 0; i < list.Count(); ++i)
        if ((list.Objects(i) & 0xFFFFu) == FirstSocket) return list.Strings(i);
    return SocketTypeName(FirstSocket);
}

} // namespace

THDSDIForm*& HDSDIForm() {
    // Handed out by reference, so that the constructor, the destructor, FormClose and the unit
    // reset can assign it.
    static THDSDIForm* form = nullptr;
    return form;
}

std::string HDSDIFrameRateText(uint8_t VideoStatus) {
    static const char* const rates[] = {"24fps", "25fps", "30fps", "50fps", "60fps"};
    // The low four bits hold two codes per rate, even for drop and odd for plain: 6 gives "50fps
    // drop" and 7 gives "50fps". Codes above 9 would run past the five rates and give an empty
    // text.
    const int32_t code = VideoStatus & 15;
    if (code > 9) return "";
    std::string s = rates[code / 2];
    if ((code & 1) == 0) s += " drop";
    return s;
}

std::string HDSDIFormatText(uint8_t VideoFormat) {
    // Bit 7 must be set for the format to count. 0x8B has it and leaves index 11, "274M,
    // 1920x1080/30"; 0x0B gives an empty text. An index above 48 would read past the table.
    const int32_t index = VideoFormat & 63;
    if (!(VideoFormat & 0x80) || index > 48) return "";
    return kFormatNames[index];
}

// Builds the controls and starts the poll, but shows no card: Rack and the values come from
// SetRackSlot, which must follow.
THDSDIForm::THDSDIForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("HDSDIForm");
    SetTitle("HD-SDI Card Setup");
    SetBounds(328, 95, 720, 616);
    // The route lines are drawn over the form's own paint.
    OnPaint = [this](TObject* S) {
        FormPaint(S);
        TCanvas& c = Canvas();
        c.Pen.Color = clWhite;
        c.Pen.Width = 1;
        // Worked out anew at each paint from HDdata and the control positions, so changing a route
        // needs no more than an Invalidate.
        for (const tHDSDIRouteLine& l : RouteLines()) {
            c.MoveTo(l.X1, l.Y1);
            c.LineTo(l.X2, l.Y2);
        }
    };
    HDSDIFormAdd<tPXLabel32>(this, "VideoFormatTitle", 10, 40, 100, 18, "video format");
    VideoFormatLabel = HDSDIFormAdd<tPXLabel32>(this, "VideoFormatLabel", 110, 40, 260, 18);
    HDSDIFormAdd<tPXLabel32>(this, "FrameRateTitle", 380, 40, 90, 18, "frame rate");
    VideoFrameRateLabel = HDSDIFormAdd<tPXLabel32>(this, "VideoFrameRateLabel", 470, 40, 100, 18);

    VideoDelayKnob = HDSDIFormAdd<tRotary32>(this, "VideoDelayKnob", 10, 66, 27, 27);
    VideoDelayKnob->OnChange = [this](TObject* S) { VideoDelayKnobChange(S); };
    VideoDelayKnob->OnTouch = [this](TObject* S) { DelayKnobTouch(S); };
    VideoDelayReadout = HDSDIFormAdd<tPXLabel32>(this, "VideoDelayReadout", 42, 70, 30, 18);
    HDSDIFormAdd<tPXLabel32>(this, "FramesLabel", 74, 70, 50, 18, "frames");
    VideoDelayButton = HDSDIFormAddButton(this, "VideoDelayButton", 130, 68, 100, "video delay", 0,
                                 [this](TObject* S) { DelayButtonChange(S); });

    HDSDIFormAdd<tPXLabel32>(this, "EmbedEnabledLabel", 250, 70, 110, 18, "embed enabled:");
    for (int32_t g = 0; g < 4; ++g)
        GroupEnabledButtons[g] = HDSDIFormAddButton(this, "Group" + std::to_string(g + 1) + "EnabledButton", 360 + g * 80, 68,
                                           76, "group " + std::to_string(g + 1), g,
                                           [this](TObject* S) { GroupEnabledButtonChange(S); });

    // De-embedder: its groups and channels, then the input sockets they feed.
    HDSDIFormAdd<tPXLabel32>(this, "DeembedderLabel", 10, 110, 100, 18, "de-embedder");
    // A group button is 134 wide, exactly its four channel buttons: three steps of 34 plus the
    // last one's 32.
    for (int32_t g = 0; g < 4; ++g)
        DeembedGroupButtons[g] = HDSDIFormAddButton(this, "DeembedGroup" + std::to_string(g + 1) + "Button",
                                           ChannelLeft(130, g * 4), 106, 134, "group " + std::to_string(g + 1), g,
                                           [this](TObject* S) { DeEmbedButtonChange(S); });
    // Channel tags start at 16 to stay clear of the group tags 0..3, since both kinds of button
    // share one handler.
    for (int32_t c = 0; c < 16; ++c)
        DeEmbedButtons[c] = HDSDIFormAddButton(this, "DeembedChannel" + std::to_string(c + 1) + "Button", ChannelLeft(130, c),
                                      134, 32, std::to_string(c + 1), 16 + c,
                                      [this](TObject* S) { DeEmbedButtonChange(S); });
    HDSDIFormAdd<tPXLabel32>(this, "InputSocketLabel", 10, 200, 100, 18, "input socket");
    for (int32_t n = 0; n < 8; ++n) {
        InSocketLabels[n] = HDSDIFormAdd<tPXLabel32>(this, "In" + std::to_string(n + 1) + "SocketLabel", 130 + n * 70, 196, 66, 22);
        InSocketLabels[n]->Tag = n;
        // Two separate paths: a touch selects the socket through Select, and OnChange carries an
        // edited name to SocketLabelChange.
        InSocketLabels[n]->OnTouch = [this](TObject* S) { InSocketLabelTouch(S); };
        InSocketLabels[n]->OnChange = [this](TObject* S) { SocketLabelChange(S); };
    }

    // Embedder: the output sockets, then the embedded groups and channels they feed.
    HDSDIFormAdd<tPXLabel32>(this, "OutputSocketLabel", 10, 250, 100, 18, "output socket");
    for (int32_t n = 0; n < 8; ++n) {
        OutSocketLabels[n] = HDSDIFormAdd<tPXLabel32>(this, "Out" + std::to_string(n + 1) + "SocketLabel", 130 + n * 70, 246, 66, 22);
        OutSocketLabels[n]->Tag = n;
        OutSocketLabels[n]->OnTouch = [this](TObject* S) { OutSocketLabelTouch(S); };
        OutSocketLabels[n]->OnChange = [this](TObject* S) { SocketLabelChange(S); };
    }
    EmbedderLabel = HDSDIFormAdd<tPXLabel32>(this, "EmbedderLabel", 10, 316, 100, 18, "embedder");
    for (int32_t c = 0; c < 16; ++c)
        EmbedButtons[c] = HDSDIFormAddButton(this, "EmbedChannel" + std::to_string(c + 1) + "Button", ChannelLeft(130, c), 312,
                                    32, std::to_string(c + 1), 16 + c, [this](TObject* S) { EmbedButtonChange(S); });
    for (int32_t g = 0; g < 4; ++g)
        EmbedGroupButtons[g] = HDSDIFormAddButton(this, "EmbedGroup" + std::to_string(g + 1) + "Button", ChannelLeft(130, g * 4),
                                         340, 134, "group " + std::to_string(g + 1), g,
                                         [this](TObject* S) { EmbedButtonChange(S); });

    // Audio delays per channel.
    for (int32_t c = 0; c < 16; ++c) {
        AudioDelayRotaries[c] = HDSDIFormAdd<tRotary32>(this, "AudioDelay" + std::to_string(c + 1) + "Knob",
                                               ChannelLeft(132, c), 390, 27, 27);
        AudioDelayRotaries[c]->Tag = c;
        AudioDelayRotaries[c]->OnChange = [this](TObject* S) { AudioDelayKnobChange(S); };
        AudioDelayRotaries[c]->OnTouch = [this](TObject* S) { DelayKnobTouch(S); };
        AudioDelayReadouts[c] = HDSDIFormAdd<tPXLabel32>(this, "AudioDelay" + std::to_string(c + 1) + "Readout",
                                                ChannelLeft(130, c), 420, 32, 18);
    }
    HDSDIFormAdd<tPXLabel32>(this, "MSLabel", 10, 420, 60, 18, "(ms)");
    AudioDelayButton = HDSDIFormAddButton(this, "AudioDelayButton", 10, 390, 100, "audio delay", 1,
                                 [this](TObject* S) { DelayButtonChange(S); });

    Memo1 = AddMemo(this, "Memo1", 10, 460, 250, 90,
                    {"if an embedder button is not ", "connected to an output socket, ",
                     "then the equivalent de-embedder ", "signal is passed straight through ", "on a one-to-one basis"});
    OutputsDisabledMemo = AddMemo(this, "OutputsDisabledMemo", 280, 460, 160, 80,
                                  {"console does not ", "own these outputs ", "so embedder ", "cannot be changed"});
    OutputsDisabledCrossImage = HDSDIFormAdd<tPXLabel32>(this, "OutputsDisabledCrossImage", 450, 470, 30, 30, "X");
    PortSharedMemo = AddMemo(this, "PortSharedMemo", 280, 550, 200, 40, {"rack is Receive Only so ", "changes cannot be made"});
    PortSharedIndicator = HDSDIFormAdd<tPXLabel32>(this, "PortSharedIndicator", 490, 556, 24, 24);
    SelectPromptMemo = AddMemo(this, "SelectPromptMemo", 10, 196, 110, 90, {});
    // The memos only inform: entering one hands the focus back to the panel.
    for (TMemo* m : {Memo1, OutputsDisabledMemo, PortSharedMemo, SelectPromptMemo})
        m->OnEnter = [this](TObject*) { SetFocus(); };
    // One tick a second both applies a postponed redraw and asks the card for its state, in
    // CheckRefresh.
    PollTimer = Make<TTimer>(this);
    PollTimer->SetInterval(1000);
    PollTimer->OnTimer = [this](TObject*) { CheckRefresh(); };
    PollTimer->SetEnabled(true);
    // The close button asks the panel command, which other consoles mirror.
    CloseButton->OnChange = [this](TObject*) { Send(hdPanel, Rack * 65536 + Slot, 0); };
    // The socket labels follow renames of the slot's socket channels.
    FRenamed = ChannelRenamed().Subscribe([this](tChannel& Channel) {
        // A renamed channel may be any of the slot's sixteen sockets, so both sides are compared
        // by channel pointer.
        for (size_t n = 0; n < 8; ++n)
            for (const bool outputs : {false, true})
                if (SocketChannel(outputs, static_cast<int32_t>(n)) == &Channel)
                    (outputs ? OutSocketLabels : InSocketLabels)[n]->SetCaption(Channel.DataRec.Title.str());
    });
    HDSDIForm() = this;
}

THDSDIForm::~THDSDIForm() {
    // Another panel may have taken the pointer since this one closed, so it is cleared only when
    // it still points here.
    if (HDSDIForm() == this) HDSDIForm() = nullptr;
}

bool THDSDIForm::ReceiveOnly() const {
    // The member Rack hides the function of the same name, so the function needs its namespace in
    // front.
    const tRackRec& r = zx::Rack(Rack);
    return r.ConnectMode == 1 && (r.Card(1).Flags & 1) != 0;
}

// Selections of the previous card are dropped first. A rack or slot out of range leaves Rack at 0,
// which the other methods read as no card. Slots from RackCardSlots upward address the output side
// of a card.
void THDSDIForm::SetRackSlot(int32_t aRack, int32_t aSlot) {
    Rack = aRack;
    Slot = aSlot;
    CurrentInput = CurrentOutput = CurrentDeEmbedder = CurrentEmbedder = -1;
    DeEmbedGroupMarked = EmbedGroupMarked = false;
    if (Rack <= 0 || Rack >= RackCount || Slot < 0 || Slot >= 2 * RackCardSlots) {
        Rack = 0;
        SetTitle("HD-SDI Card Setup");
        return;
    }
    // Makes sure a record exists, because GetValues returns without drawing when it finds none.
    if (!FindHDSDIRecord(Rack, Slot)) NewHDSDIRecord(Rack, Slot);
    const bool outputs = Slot >= RackCardSlots;
    const int32_t shown = outputs ? Slot - RackCardSlots : Slot;
    // Cards are numbered from 1 on the input side and from 9 on the output side, so shown slot
    // index 2 is card 3 or card 11.
    const uint16_t first = RackCardSocketID(Rack, shown + (outputs ? 9 : 1), 0);
    SetTitle("HD-SDI Card Setup - slot " + std::to_string(shown + 1) + ": " + SocketGroupName(outputs, first));
    for (int32_t n = 0; n < 8; ++n) {
        const tChannel* in = SocketChannel(false, n);
        const tChannel* out = SocketChannel(true, n);
        InSocketLabels[n]->SetCaption(in ? in->DataRec.Title.str() : "");
        OutSocketLabels[n]->SetCaption(out ? out->DataRec.Title.str() : "");
    }
    GetValues();
}

// Redraws the panel from a fresh copy of the record, which also undoes a control the user moved
// without permission. With no card or no record the display stays as it was.
void THDSDIForm::GetValues() {
    if (Rack == 0) return;
    const std::optional<tHDSDIrec> found = FindHDSDIRecord(Rack, Slot);
    if (!found) return;
    HDdata = *found;
    // Held until the end, since setting buttons and knobs below would otherwise look like edits
    // and send rounded delays back.
    GettingValues = true;
    for (int32_t g = 0; g < 4; ++g) GroupEnabledButtons[g]->SetValue((HDdata.EmbedderEnabled >> g) & 1);
    VideoDelayButton->SetValue(HDdata.VideoDelayOn ? 1 : 0);
    VideoDelayKnob->SetValue(ValueToKnob(HDdata.VideoDelay, kMaxVideoDelay));
    VideoDelayReadout->SetCaption(std::to_string(HDdata.VideoDelay));
    AudioDelayButton->SetValue(HDdata.AudioDelayOn ? 1 : 0);
    for (int32_t c = 0; c < 16; ++c) {
        AudioDelayRotaries[c]->SetValue(ValueToKnob(HDdata.AudioDelayMS[c], kMaxAudioDelayMS));
        AudioDelayReadouts[c]->SetCaption(std::to_string(HDdata.AudioDelayMS[c]));
    }
    const bool receiveOnly = ReceiveOnly();
    PortSharedMemo->SetVisible(receiveOnly);
    PortSharedIndicator->SetVisible(receiveOnly);
    // Nothing can be routed on a receive-only rack, so half-made selections are dropped before
    // ShowRoutes and ShowPrompt draw them.
    if (receiveOnly) CurrentInput = CurrentOutput = CurrentDeEmbedder = CurrentEmbedder = -1;
    const int32_t outSlot = (Slot >= RackCardSlots ? Slot - RackCardSlots : Slot) + 9;
    // Kept for Permitted and DelayKnobTouch, which refuse output-side changes while it is false.
    // It is judged by the first socket of the card's output side.
    OutputSlotValid = SocketUsable(RackCardSocketID(Rack, outSlot, 0));
    // A receive-only rack has its own message, so the ownership message is held back there and the
    // two do not appear together.
    const bool notOwned = !OutputSlotValid && !receiveOnly;
    OutputsDisabledMemo->SetVisible(notOwned);
    OutputsDisabledCrossImage->SetVisible(notOwned);
    EmbedderLabel->SetEnabled(!notOwned);
    ShowRoutes();
    ShowPrompt();
    RefreshVideoDetails();
    GettingValues = false;
}

// Takes over just the two video fields, so a status report can be shown without disturbing the
// knobs or routes.
void THDSDIForm::RefreshVideoDetails() {
    if (const std::optional<tHDSDIrec> r = FindHDSDIRecord(Rack, Slot)) {
        HDdata.VideoStatus = r->VideoStatus;
        HDdata.VideoFormat = r->VideoFormat;
    }
    VideoFrameRateLabel->SetCaption(HDSDIFrameRateText(HDdata.VideoStatus));
    VideoFormatLabel->SetCaption(HDSDIFormatText(HDdata.VideoFormat));
}

// A redraw asked for since the last tick is dropped if an edit was made in that time, because the
// polled answer may be older than the edit and would make the control jump back. Both flags are
// cleared either way, and later answers can ask again.
void THDSDIForm::CheckRefresh() {
    if (RefreshRequired && !SkipPollResults) GetValues();
    RefreshRequired = SkipPollResults = false;
    // Slot counts from 0 and Card from 1. A slot whose card is of another type, or absent, is not
    // asked.
    if (Rack == 0 || zx::Rack(Rack).Card(Slot + 1).CardType != HDSDICardType) return;
    for (uint8_t p : {uint8_t{107}, uint8_t{67}}) PostRackCardCommand(Rack, Slot, HDSDIAskParameter, 0, p);
}

// Asks for a card, the live lock, a rack not in connect mode 1 and, except for de-embedder
// changes, usable outputs. On refusal GetValues returns the touched control to its stored state;
// on success the next postponed redraw is skipped.
bool THDSDIForm::Permitted(bool DeEmbedder) {
    const bool ok = Rack != 0 && ConsoleLockCalls().CheckLiveSecurity(nullptr, 9, 0) &&
                    zx::Rack(Rack).ConnectMode != 1 && (DeEmbedder || OutputSlotValid);
    if (ok) SkipPollResults = true;
    else GetValues();
    return ok;
}

// The final true lets the command go out to the network. HDdata is not changed here; it follows
// when the record change is reported back.
void THDSDIForm::Send(uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(HDSDICommandSection, SubID, Index, Value, true);
}

void THDSDIForm::VideoDelayKnobChange(TObject*) {
    if (GettingValues || !Permitted(false)) return;
    const int32_t frames = KnobToValue(VideoDelayKnob->Value(), kMaxVideoDelay);
    VideoDelayReadout->SetCaption(std::to_string(frames));
    // Seventeen knob positions fall within about one frame, so most steps of a turn change nothing
    // and are not sent. Knob 128 is 7.53 and goes out as 8.
    if (frames != HDdata.VideoDelay) Send(hdVideoDelay, Rack * 256 + Slot, frames);
}

// A touch merely claims the encoder, so it tests the conditions itself: Permitted would redraw on
// refusal and hold back a poll result on success.
void THDSDIForm::DelayKnobTouch(TObject* Sender) {
    auto* knob = dynamic_cast<tRotary32*>(Sender);
    if (!knob || Rack == 0 || !LiveSecurityAllows(9) || zx::Rack(Rack).ConnectMode == 1 || !OutputSlotValid) return;
    TouchTurnerCalls().TouchTurnerAssign(knob, knob);
    if (knob == VideoDelayKnob) TouchTurnerCalls().TouchTurnerSetLCD("HD-SDI", "VIDEO", "ON/OFF", "DELAY");
    else TouchTurnerCalls().TouchTurnerSetLCD("HD-SDI " + std::to_string(knob->Tag + 1), "AUDIO", "ON/OFF", "DELAY");
}

void THDSDIForm::AudioDelayKnobChange(TObject* Sender) {
    auto* knob = dynamic_cast<tRotary32*>(Sender);
    if (!knob || GettingValues || !Permitted(false)) return;
    const int32_t c = knob->Tag;
    const int32_t ms = KnobToValue(knob->Value(), kMaxAudioDelayMS);
    AudioDelayReadouts[c]->SetCaption(std::to_string(ms));
    // The channel sits above bit 16, the rack above bit 8 and the slot below: fifth channel, rack
    // 2, slot index 3 is 4 * 65536 + 2 * 256 + 3 = 262659.
    if (ms != HDdata.AudioDelayMS[c]) Send(hdAudioDelayMS, c * 65536 + Rack * 256 + Slot, ms);
}

void THDSDIForm::DelayButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || GettingValues || !Permitted(false)) return;
    // The two delay switches share this handler and are told apart by pointer; the second applies
    // to the audio delay as a whole, so its key has no channel.
    Send(b == VideoDelayButton ? hdVideoDelayOn : hdAudioDelayOn, Rack * 256 + Slot, b->Value() != 0 ? 1 : 0);
}

void THDSDIForm::GroupEnabledButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || GettingValues || !Permitted(false)) return;
    // The tag is the group number 0..3, the same bit that GetValues reads from EmbedderEnabled.
    Send(hdEmbedderEnable, b->Tag * 65536 + Rack * 256 + Slot, b->Value() != 0 ? 1 : 0);
}

void THDSDIForm::InSocketLabelTouch(TObject* Sender) {
    if (auto* l = dynamic_cast<tPXLabel32*>(Sender)) Select(false, l->Tag, -1, false);
}

void THDSDIForm::OutSocketLabelTouch(TObject* Sender) {
    if (auto* l = dynamic_cast<tPXLabel32*>(Sender)) Select(true, l->Tag, -1, false);
}

// Tags 0..3 are the group buttons, 16.. the channel buttons.
void THDSDIForm::DeEmbedButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    // A group button stands for its first channel: tag 2 gives channel index 8 with Group true,
    // while tag 21 gives channel index 5 alone.
    if (b && !GettingValues) Select(false, -1, b->Tag < 16 ? b->Tag * 4 : b->Tag - 16, b->Tag < 16);
}

void THDSDIForm::EmbedButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    // Decodes the tag as DeEmbedButtonChange does, but for the embedder side.
    if (b && !GettingValues) Select(true, -1, b->Tag < 16 ? b->Tag * 4 : b->Tag - 16, b->Tag < 16);
}

// Collects a socket and a channel of one side in either order and routes once both are there.
// Input socket index 2 followed by the second group gives s = 2, c = 4 and count 4, so sockets
// 2..5 take channels 4..7. A negative Socket or Channel means that half was not touched.
void THDSDIForm::Select(bool Embedder, int32_t Socket, int32_t Channel, bool Group) {
    if (Rack == 0) return;
    int32_t& socket = Embedder ? CurrentOutput : CurrentInput;
    // A second touch on the selected socket opens its name for editing; any other selection
    // ends an open editor.
    tPXLabel32* editing = Indicators32Globals().EditingLabel;
    // The pointer is kept after the editor ends, so that touching the label being edited closes
    // its editor and does not open it again below.
    if (editing && editing->Owner() == this && editing->Editor) editing->EditorExit(editing->Editor);
    if (Socket >= 0 && Socket == socket && Channel < 0) {
        tPXLabel32* label = (Embedder ? OutSocketLabels : InSocketLabels)[static_cast<size_t>(Socket)];
        if (label != editing) label->Edit();
        return;
    }
    int32_t& channel = Embedder ? CurrentEmbedder : CurrentDeEmbedder;
    bool& marked = Embedder ? EmbedGroupMarked : DeEmbedGroupMarked;
    // A selection on one side clears the other side's.
    (Embedder ? CurrentInput : CurrentOutput) = -1;
    (Embedder ? CurrentDeEmbedder : CurrentEmbedder) = -1;
    (Embedder ? DeEmbedGroupMarked : EmbedGroupMarked) = false;
    if (Socket >= 0) socket = Socket;
    if (Channel >= 0) {
        channel = Channel;
        marked = Group;
    }
    if (socket >= 0 && channel >= 0) {
        const int32_t count = marked ? 4 : 1;
        const int32_t s = socket, c = channel;
        // Cleared before routing, because the routing calls GetValues, which draws the selection
        // and its prompt and would show a finished pair as still pending.
        socket = channel = -1;
        marked = false;
        if (Embedder) EmbedRouting(s, c, count);
        else DeEmbedRouting(s, c, count);
    }
    // Needed even when no route was made: the touch has flipped the button's latch, and this sets
    // it back to the routes and the selection.
    ShowRoutes();
    ShowPrompt();
}

// Socket is 0..7 within the shown slot, with the same 1 and 9 card offsets as SetRackSlot. Returns
// null without a console or card, or when no channel is found for the ID.
tChannel* THDSDIForm::SocketChannel(bool Outputs, int32_t Socket) const {
    const int32_t shown = Slot >= RackCardSlots ? Slot - RackCardSlots : Slot;
    tConsole* c = Console();
    return c && Rack != 0 ? c->FindChannelID(RackCardSocketID(Rack, shown + (Outputs ? 9 : 1), Socket)) : nullptr;
}

void THDSDIForm::SocketLabelChange(TObject* Sender) {
    auto* l = dynamic_cast<tPXLabel32*>(Sender);
    if (!l) return;
    // Both rows use tags 0..7, so the side is found by checking whether the output label at that
    // tag is this very label.
    const bool outputs = l == OutSocketLabels[static_cast<size_t>(l->Tag)];
    tChannel* ch = SocketChannel(outputs, l->Tag);
    if (!ch) return;
    if (zx::CheckLiveSecurity(l, NameSecuritySection, 0)) SetChannelName(*ch, l->Caption());
    // Shows the name the channel really has, which puts the old one back when the lock refuses the
    // change.
    l->SetCaption(ch->DataRec.Title.str());
}

void THDSDIForm::DeEmbedRouting(int32_t Socket, int32_t Channel, int32_t Count) {
    if (!Permitted(true)) return;
    // A group that would run past the last socket or channel is cut short: socket index 6 with
    // four channels sends two routes. The key adds slot * 8 and the socket to rack * 256, and the
    // value is the channel counted from 1.
    for (int32_t k = 0; k < Count && Socket + k < 8 && Channel + k < 16; ++k)
        Send(hdDeEmbedRoute, Rack * 256 + Slot * 8 + Socket + k, Channel + k + 1);
    GetValues();
}

void THDSDIForm::EmbedRouting(int32_t Socket, int32_t Channel, int32_t Count) {
    if (!Permitted(false)) return;
    // Touching a route that is there takes it away, a step at a time as it was made.
    const bool remove = HDdata.EmbedRoutes[static_cast<size_t>(Channel)] == Socket + 1;
    // The first channel decides for the whole step whether routes are made or removed. A removal
    // sends the channel number negated, so channel index 5 goes out as 6 to connect and as -6 to
    // disconnect.
    for (int32_t k = 0; k < Count && Socket + k < 8 && Channel + k < 16; ++k)
        Send(hdEmbedRoute, Rack * 256 + Slot * 8 + Socket + k, remove ? -(Channel + k + 1) : Channel + k + 1);
    GetValues();
}

void THDSDIForm::ShowRoutes() {
    // GetValues calls this with the flag already raised, so the old value is restored at the end;
    // clearing it outright would open the rest of GetValues to its own writes.
    const bool wasGetting = GettingValues;
    GettingValues = true;
    for (int32_t c = 0; c < 16; ++c) {
        bool carried = false, selected = false;
        // De-embed routes are stored per socket as channel plus 1, so one channel can feed several
        // sockets and the eight must be searched. Embed routes are stored per channel as socket
        // plus 1 and need no search.
        for (int32_t n = 0; n < 8; ++n)
            if (HDdata.DeEmbedRoutes[n] == c + 1) {
                carried = true;
                selected = selected || n == CurrentInput;
            }
        DeEmbedButtons[c]->SetValue(carried || c == CurrentDeEmbedder ? 1 : 0);
        DeEmbedButtons[c]->Font().SetColor(selected ? Orange : clWhite);
        const uint8_t feeder = HDdata.EmbedRoutes[c];
        // One enable bit serves four channels: channel index 6 looks at bit 1.
        const bool enabled = (HDdata.EmbedderEnabled >> (c / 4)) & 1;
        EmbedButtons[c]->SetValue(feeder != 0 || c == CurrentEmbedder ? 1 : 0);
        EmbedButtons[c]->SetColor(enabled ? EnabledGroup : DisabledGroup);
        EmbedButtons[c]->SetActiveColour(enabled ? EnabledGroup : LitDisabledGroup);
        // The test for 0 is needed because an unfed channel gives -1 here, which equals
        // CurrentOutput when no output is selected and would turn its text orange.
        EmbedButtons[c]->Font().SetColor(feeder != 0 && feeder - 1 == CurrentOutput ? Orange : clWhite);
    }
    for (int32_t g = 0; g < 4; ++g) {
        bool allCarried = true, allFed = true;
        for (int32_t c = g * 4; c < g * 4 + 4; ++c) {
            // Reads back the button values set in the loop above, so that loop must come first. A
            // channel lit merely by being selected does not count toward its group.
            allCarried = allCarried && DeEmbedButtons[c]->Value() != 0 && c != CurrentDeEmbedder;
            allFed = allFed && HDdata.EmbedRoutes[c] != 0;
        }
        DeembedGroupButtons[g]->SetValue(allCarried ? 1 : 0);
        EmbedGroupButtons[g]->SetValue(allFed ? 1 : 0);
    }
    for (int32_t n = 0; n < 8; ++n) {
        InSocketLabels[n]->SetValue(n == CurrentInput ? 1 : 0);
        OutSocketLabels[n]->SetValue(n == CurrentOutput ? 1 : 0);
    }
    Invalidate();   // the route lines
    GettingValues = wasGetting;
}

// Lines run from the bottom centre of the source control to the top centre of the one it feeds.
// Channel 5 to input socket 2 goes from (286, 160) to (233, 196).
std::vector<tHDSDIRouteLine> THDSDIForm::RouteLines() const {
    auto bottom = [](const TControl& C, int32_t& X, int32_t& Y) {
        X = C.Left() + C.Width() / 2;
        Y = C.Top() + C.Height();
    };
    std::vector<tHDSDIRouteLine> lines;
    for (int32_t n = 0; n < 8; ++n) {
        const uint8_t channel = HDdata.DeEmbedRoutes[n];
        // Stored channels count from 1, so 0 means no route; the upper bound keeps the index
        // inside the sixteen buttons.
        if (channel < 1 || channel > 16) continue;
        tHDSDIRouteLine l{};
        bottom(*DeEmbedButtons[channel - 1], l.X1, l.Y1);
        l.X2 = InSocketLabels[n]->Left() + InSocketLabels[n]->Width() / 2;
        l.Y2 = InSocketLabels[n]->Top();
        lines.push_back(l);
    }
    for (int32_t c = 0; c < 16; ++c) {
        const uint8_t socket = HDdata.EmbedRoutes[c];
        if (socket < 1 || socket > 8) continue;
        tHDSDIRouteLine l{};
        bottom(*OutSocketLabels[socket - 1], l.X1, l.Y1);
        l.X2 = EmbedButtons[c]->Left() + EmbedButtons[c]->Width() / 2;
        l.Y2 = EmbedButtons[c]->Top();
        lines.push_back(l);
    }
    return lines;
}

void THDSDIForm::ShowPrompt() {
    // Adds up four true or false results. A prompt belongs to exactly one half-made choice; Select
    // clears the pair once a route is complete, which brings the count to 0 and hides the memo.
    const int32_t selections = (CurrentInput >= 0) + (CurrentOutput >= 0) + (CurrentDeEmbedder >= 0) + (CurrentEmbedder >= 0);
    std::string text;
    bool inputSide = true;
    if (selections == 1) {
        if (CurrentDeEmbedder >= 0) text = "\r\n\r\nSelect an\r\ninput socket\r\nto connect to";
        else if (CurrentInput >= 0) text = "Select an unused\r\nde-embedder\r\nto connect to\r\nor touch again\r\nto edit name";
        else if (CurrentEmbedder >= 0) text = "\r\n\r\nSelect an\r\noutput socket\r\nto connect to", inputSide = false;
        else text = "Select an\r\nembedder\r\nto connect to\r\nor touch again\r\nto edit name", inputSide = false;
    }
    SelectPromptMemo->SetText(text);
    SelectPromptMemo->SetVisible(!text.empty());
    const tPXLabel32* beside = inputSide ? InSocketLabels[0] : OutSocketLabels[0];
    // The memo sits left of the row that has to be touched or was touched: at (10, 166) for the
    // input side and (10, 216) for the output side.
    SelectPromptMemo->SetBounds(beside->Left() - 120, beside->Top() - 30, 110, 90);
}

void THDSDIForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    // Cleared at closing and not left to the destructor, so that a later panel command opens a new
    // panel even if this object still exists.
    if (HDSDIForm() == this) HDSDIForm() = nullptr;
}

namespace {

// The panel's answers to the commands.
class tHDSDIFormAnswers : public tHDSDIFormCalls {
public:
    void CloseHDSDIForm() override {
        if (THDSDIForm* f = HDSDIForm()) f->Close();
    }
    // Changes of other cards are ignored. A command redraws at once and video details update two
    // labels; other changes wait for the next CheckRefresh, so a burst of them costs one redraw.
    void HDSDIRecordChanged(int32_t nRack, int32_t Slot, tHDSDIChange What) override {
        THDSDIForm* f = HDSDIForm();
        if (!f || f->Rack != nRack || f->Slot != Slot) return;
        if (What == hcCommand) f->GetValues();
        else if (What == hcVideoDetails) f->RefreshVideoDetails();
        else f->RefreshRequired = true;
    }
    void HDSDIRackChanged(int32_t nRack) override {
        // Affects the whole rack, so the slot is not compared.
        if (THDSDIForm* f = HDSDIForm(); f && f->Rack == nRack) f->GetValues();
    }
};

// Key rack * 65536 + card index. 0 closes; otherwise an open panel closes and a closed one
// opens on the card.
void HDSDIPanelCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    const int32_t nRack = Index >> 16, Slot = Index & 0xFFFF;
    // Refuses before anything is opened or mirrored. The test for a negative index is needed
    // because the shift would keep the sign and give a negative rack.
    if (Index < 0 || nRack >= RackCount || Slot >= 2 * RackCardSlots) {
        WriteLogLine(FormatText("HD-SDI command %d refused: index %d, value %d", SubID, Index, Value), "HDSDI");
        return;
    }
    if (THDSDIForm* f = HDSDIForm()) {
        // Closes whatever card the open panel shows, even if the command names another; that card
        // then needs a second command.
        f->Close();
    } else if (Value != 0) {
        f = CreateForm<THDSDIForm>(Application().MainForm());
        // The card is set before Show, so the panel appears with its values filled in.
        f->SetRackSlot(nRack, Slot);
        f->Show();
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(HDSDICommandSection, SubID, Index, false, Value);
    ViewsChanged() = true;
}

} // namespace

void RegisterHDSDIFormCalls() {
    // Static, because the registration keeps a pointer to it beyond this call.
    static tHDSDIFormAnswers answers;
    tUpward<tHDSDIFormCalls>::Register(&answers);
    tCommandList& L = CommandList();
    // The lookup makes a repeated registration harmless, as the command is not created a second
    // time.
    if (!L.Find(HDSDICommandSection, hdPanel)) L.CreateItem(HDSDICommandSection, hdPanel, "HD-SDI Setup panel", 0, HDSDIPanelCommand, 0, 1);
}

} // namespace zx
