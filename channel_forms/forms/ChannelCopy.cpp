/*
 * Builds and runs the panel that copies channel settings from or to a run of neighbouring
 * channels, with a one-step undo. The constructor lays out the controls; FormCreate fits them to
 * the calling channel, places the panel over the strip bank and switches the surfaces to channel
 * picking. A picked channel arrives in SelectChannel, which turns the scope keys into the global
 * recall scope, stores an undo preset of the destination, and only then recalls the source preset,
 * followed by automation and group-to-group mixes. The undo and the automation choice live outside
 * the form, so both survive closing it. FormClose hands the surfaces their saved functions back.
 */
#include "channel_forms/forms/ChannelCopy.h"

#include <algorithm>
#include <functional>
#include <string>

#include "channel_forms/forms/GroupToGroupCalls.h"
#include "foundation/Channel.h"
#include "foundation/AutomationServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/MixEditor.h"
#include "snapshots/Presets.h"
#include "surfaces/FaderFunctions.h"
#include "ui/EditNoticeLabel.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/KeyPad.h"

namespace zx {

namespace {

constexpr int32_t CopyFormWidth = 332, CopyFormHeight = 384;
constexpr TColor CopyFormColour = 0x363636;
constexpr TColor KeyboardButtonColour = 0x9E819C;
constexpr TColor RipplingColour = 0xDE77E9;
// A latching key that is down.
constexpr TColor DownColour = 0x00B000;
// The growth of the panel for the Tamblor scope row, once at creation and once when it shows.
constexpr int32_t VantleRowGrowth = 31;
// The fader function of the surfaces while the panel is open.
constexpr uint8_t CopySelectFunction = ffChannelCopy;
// Group-to-group commands of a copy: store and recall the undo, copy one mix.
constexpr int32_t GroupMixStoreUndo = 8, GroupMixRecallUndo = 9, GroupMixCopy = 10;
// Scope members that are no module types.
constexpr uint8_t GroupSendMember = 3;

// Run lengths count the picked channel itself, so 1 means no extra channels. The length is kept in
// each key's HelpContext, while ManyCount holds the extras: a length of 8 is a ManyCount of 7.
constexpr int32_t RunLengths[CopyRunButtons] = {1, 2, 3, 4, 6, 8, 10, 12};

// The panel's "include automation" switch: outlives the panel.
struct tCopyChoices {
    bool IncludeAutomation = false;
};
tCopyChoices& CopyChoices() {
    static tCopyChoices choices;
    return choices;
}

// What the last copy can be undone from: outlives the panel. Its preset holds one session's
// channel settings and points into that session's snapshot store, so it goes with the session.
// A restructure replaces the console: the old settings fit no channel of the new one, whatever
// its ID.
struct tCopyUndo : tSessionPart {
    tCopyUndo() {
        FReplaced = ConsoleReplaced().Subscribe([this] {
            // Channel ID 0 stands for no channel: RecallCopyUndoPreset looks nothing up for it and
            // returns.
            Preset.reset();
            ChannelID = 0;
        });
    }
    tSubscription FReplaced;
    std::unique_ptr<tPreset> Preset;
    uint16_t ChannelID = 0;
    std::bitset<256> Scope;
    bool WithAutomation = false;
};
// The running session's undo; null when none was stored in it.
tCopyUndo* FindCopyUndo() { return Session().FindPart<tCopyUndo>(); }

// Set by FormCreate; cleared by FormClose, the destructor and the unit reset. The panel is not
// owned through this pointer.
TChannelCopyForm* TheCopyForm = nullptr;

// The variable exists only so that its initialiser registers the reset at program start. The reset
// drops the pointer without closing or deleting a panel.
[[maybe_unused]] const bool ChannelCopyResetRegistered = RegisterUnitReset("ChannelCopy", [] {
    CopyChoices() = tCopyChoices();
    TheCopyForm = nullptr;
});

bool Broadcast() { return ConsoleMapGlobals().BroadcastFlag; }

tPXButton32* CopyButton(TChannelCopyForm* Form, const std::string& Name, const std::string& Caption, int32_t Left,
                        int32_t Top, int32_t Width, bool Latching) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, 28, Latching);
    b->SetAlignment(taCenter);
    if (Latching) b->SetActiveColour(DownColour);
    // The touch area grows by 2 on each side, which suits the gaps of 4 between run keys that are
    // 36 wide and 40 apart.
    InflateRect(b->TouchRect, 2, 2);
    return b;
}

tPXLabel32* CopyLabel(TChannelCopyForm* Form, const std::string& Name, const std::string& Caption, int32_t Left,
                      int32_t Top, int32_t Width) {
    tPXLabel32* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, 18);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    // An empty touch rectangle keeps the label from taking touches.
    l->TouchRect = {};
    return l;
}

// The channel form a button sits on: its parent, or the parent of the image it sits on.
TChannelForm* FormOfButton(tIndicator32& Button) {
    for (TWinControl* p = Button.Parent(); p; p = p->Parent())
        if (auto* f = dynamic_cast<TChannelForm*>(p)) return f;
    return nullptr;
}

// Null for a missing group and for an index outside 0 to Count - 1. The copy loops rely on this to
// end a run at the group's end.
tChannel* ChannelAt(tGroup* Group, int32_t Index) {
    return Group && Index >= 0 && Index < Group->Count() ? Group->Items(Index) : nullptr;
}

// The position within the channel's own group, or -1 when it has no group. Runs are counted in
// these positions, not in channel IDs.
int32_t PositionIn(const tChannel& C) {
    tGroup* g = C.Group();
    return g ? g->FindChannelIndex(C.DataRec.ID) : -1;
}

tChannel* FindChannel(uint16_t ID) {
    tConsole* c = Console();
    return c ? c->FindChannelID(ID) : nullptr;
}

// The automation of From goes to To, leg by leg.
void CopyAutomation(const tChannel& From, const tChannel& To) {
    // The destination ID goes first and the source ID second. This call covers the main channels;
    // the loop below covers the remaining legs.
    CommandList().Execute(AutomationCommandSection, CopyChannelAutomationItem, To.DataRec.ID, From.DataRec.ID, true);
    const int32_t legs = To.DataRec.StereoMode;
    // A channel of StereoMode n has n - 1 further channels with IDs from BussID upwards. Stereo to
    // stereo copies one of them, BussID + 0 to BussID + 0. Where the source has fewer legs, its
    // main channel fills in: mono onto stereo sends the source's own ID to the destination's
    // BussID.
    for (int32_t i = 0; i + 1 < legs; ++i) {
        const uint16_t source =
            i + 1 < From.DataRec.StereoMode ? static_cast<uint16_t>(From.DataRec.BussID + i) : From.DataRec.ID;
        CommandList().Execute(AutomationCommandSection, CopyChannelAutomationItem,
                              static_cast<uint16_t>(To.DataRec.BussID + i), source, true);
    }
}

// The group-to-group mix of From goes to To: groups of one width, in Broadcast sessions.
void CopyGroupToGroupMix(const tChannel& From, const tChannel& To) {
    if (!Broadcast() || From.ChannelGroup() != ctGroupOutputs || To.ChannelGroup() != ctGroupOutputs ||
        From.DataRec.StereoMode != To.DataRec.StereoMode)
        return;
    // The command copies the mix of its value's channel onto its data's.
    GroupToGroupCalls().GroupToGroupCommand(GroupMixCopy, To.DataRec.ID, From.DataRec.ID);
}

} // namespace

TChannelCopyForm*& ChannelCopyForm() { return TheCopyForm; }

// The undo part can exist without a preset, after an undo was used or the console was replaced, so
// both are tested.
bool CopyUndoStored() {
    const tCopyUndo* u = FindCopyUndo();
    return u && u->Preset;
}

// Creates the controls in their default state and takes what it needs from the calling form.
// Whatever depends on the channel's kind, the copy direction or the session waits for FormCreate.
TChannelCopyForm::TChannelCopyForm(TComponent* AOwner, tIndicator32* aCallingButton, bool aCopyTo)
    : TTouchForm(AOwner), CallingButton(aCallingButton), CopyTo(aCopyTo) {
    SetName("ChannelCopyForm");
    SetBounds(0, 0, CopyFormWidth, CopyFormHeight);
    SetTitle("Copy Channels");
    // Without a calling form Channel is left unset here, and both copy methods then return without
    // doing anything.
    CallingForm = aCallingButton ? FormOfButton(*aCallingButton) : nullptr;
    if (CallingForm) {
        Channel = CallingForm->Channel;
        CopyToFolded = CallingForm->CopyToFolded;
        nWS = CallingForm->nWS;
        if (TWinControl* bank = CallingForm->Parent()) ParentBankRect = bank->BoundsRect();
    }
    // ManyMax is the highest number of extra channels that can be typed: a group of 48 gives 47, a
    // run of 48 at most.
    if (Channel)
        if (tGroup* g = Channel->Group()) ManyMax = std::max(0, g->Count() - 1);

    StayOpenButton = CopyButton(this, "StayOpenButton", "STAY OPEN", 4, 3, 74, true);
    StayOpenButton->SetHeight(24);
    StayOpenButton->SetVisible(false);
    CopyFromImage = MakeControl<tPXBevel32>(this, "CopyFromImage", "", 8, 38, 60, 36);
    CopyFromImage->SetColor(0x5A8A5A);
    CopyToImage = MakeControl<tPXBevel32>(this, "CopyToImage", "", 8, 38, 60, 36);
    CopyToImage->SetColor(0x5A5A8A);
    CopyToImage->SetVisible(false);
    for (tPXBevel32* i : {CopyFromImage, CopyToImage}) i->TouchRect = {};
    CopySettingsLabel = CopyLabel(this, "CopySettingsLabel", "copy settings", 92, 38, 120);
    FromLabel = CopyLabel(this, "FromLabel", "from", 92, 56, 120);
    SelectMessageLabel = CopyLabel(this, "SelectMessageLabel", "select first destination channel", 8, 80, 316);
    LCDKeysLabel = CopyLabel(this, "LCDKeysLabel", "on the LCD keys", 8, 98, 316);
    NumberLabel = CopyLabel(this, "NumberLabel", "number of channels", 8, 122, 200);
    for (int32_t i = 0; i < CopyRunButtons; ++i) {
        const std::string text = std::to_string(RunLengths[i]);
        const std::string name = i == 0 ? "ManyOffButton" : "Many" + text + "Button";
        tPXButton32* b = CopyButton(this, name, text, 8 + i * 40, 142, 36, true);
        // ManyButtonChange and SwitchRippling read the run length back from HelpContext, so it
        // must match the caption.
        b->HelpContext = RunLengths[i];
        b->OnChange = [this](TObject* S) { ManyButtonChange(S); };
        ManyButtons[static_cast<size_t>(i)] = b;
    }
    auto* count = Make<tEditNoticeLabel>(this);
    count->OnEdit = [this] { CountEditorOpened(); };
    // However the typing ends, the keyboard button is released with it.
    count->OnEditEnd = [this] { NumKeyboardButton->SetValue(0); };
    ManyCountLabel = count;
    ManyCountLabel->SetName("ManyCountLabel");
    ManyCountLabel->SetParent(this);
    ManyCountLabel->SetBounds(8, 176, 52, 26);
    ManyCountLabel->SetEditable(true);
    ManyCountLabel->SetNumeric(true);
    ManyCountLabel->SetAlignment(taCenter);
    ManyCountLabel->SetCaption("1");
    ManyCountLabel->OnChange = [this](TObject* S) { ManyCountLabelChange(S); };
    NumKeyboardButton = MakeButton(this, "NumKeyboardButton", "", 64, 176, 30, 26, true);
    NumKeyboardButton->OnChange = [this](TObject* S) { NumKeyboardButtonChange(S); };

    ScopeLabel = CopyLabel(this, "ScopeLabel", "scope", 8, 208, 100);
    // Each row ties a key to its form member through a member pointer. A new key also needs its
    // members in CopyScopeMembers and a place in the list of SetPresetScope, or it has no effect
    // on the copy.
    struct tScopeRow {
        tPXButton32* TChannelCopyForm::*Button;
        const char* Name;
        const char* Caption;
        int32_t Left, Top;
        bool Down;
    };
    static constexpr tScopeRow scopes[] = {
        {&TChannelCopyForm::InputRouteScopeButton, "InputRouteScopeButton", "input_route", 8, 228, false},
        {&TChannelCopyForm::InputGainScopeButton, "InputGainScopeButton", "gain &_trim", 87, 228, false},
        {&TChannelCopyForm::InputScopeButton, "InputScopeButton", "input_proc", 166, 228, false},
        {&TChannelCopyForm::EQScopeButton, "EQScopeButton", "eq", 245, 228, true},
        {&TChannelCopyForm::DynamicsScopeButton, "DynamicsScopeButton", "dyn", 8, 262, true},
        {&TChannelCopyForm::InsertScopeButton, "InsertScopeButton", "insert", 87, 262, false},
        {&TChannelCopyForm::AuxScopeButton, "AuxScopeButton", "aux", 166, 262, true},
        {&TChannelCopyForm::GroupScopeButton, "GroupScopeButton", "group", 245, 262, true},
    };
    for (const tScopeRow& s : scopes) {
        tPXButton32* b = CopyButton(this, s.Name, s.Caption, s.Left, s.Top, 75, true);
        b->SetValue(s.Down ? 1 : 0);
        b->OnChange = [this](TObject* S) { ScopeButtonChange(S); };
        this->*s.Button = b;
    }
    // The insert key has no scope members and is not read by SetPresetScope. It still serves
    // FormCreate, which puts the aux key in its place for matrix inputs.
    InsertScopeButton->SetVisible(false);
    InsertScopeButton->SetEnabled(false);
    VantleScopeLabel = CopyLabel(this, "VantleScopeLabel", "Tamblor:", 8, 302, 70);
    struct tVantleRow {
        tPXButton32* TChannelCopyForm::*Button;
        const char* Name;
        const char* Caption;
    };
    static constexpr tVantleRow vantle[] = {
        {&TChannelCopyForm::VantlePreampScopeButton, "VantlePreampScopeButton", "pre_amp"},
        {&TChannelCopyForm::VantleEQScopeButton, "VantleEQScopeButton", "eq"},
        {&TChannelCopyForm::VantleCompScopeButton, "VantleCompScopeButton", "dyn 1"},
        {&TChannelCopyForm::VantleGateScopeButton, "VantleGateScopeButton", "dyn 2"},
    };
    // Four keys of 60 at a step of 62 start at 80 and end at 326, just inside the form width of
    // 332.
    int32_t left = 80;
    for (const tVantleRow& v : vantle) {
        tPXButton32* b = CopyButton(this, v.Name, v.Caption, left, 296, 60, true);
        b->OnChange = [this](TObject* S) { ScopeButtonChange(S); };
        b->SetVisible(false);
        this->*v.Button = b;
        left += 62;
    }
    VantleScopeLabel->SetVisible(false);
    CopyUndoButton = CopyButton(this, "CopyUndoButton", "undo previous copy", 8, 342, 150, false);
    CopyUndoButton->SetEnabled(false);
    CopyUndoButton->OnChange = [this](TObject* S) { CopyUndoButtonChange(S); };
    IncludeAutomationButton = CopyButton(this, "IncludeAutomationButton", "include automation", 174, 342, 150, true);
    IncludeAutomationButton->SetVisible(false);
    IncludeAutomationButton->OnChange = [this](TObject* S) { IncludeAutomationButtonChange(S); };
}

TChannelCopyForm::~TChannelCopyForm() {
    // The comparison matters when a newer panel has already registered itself: destroying the old
    // one must not clear the newer pointer.
    if (TheCopyForm == this) TheCopyForm = nullptr;
}

// Completes the panel in a fixed order: register, make room for the extra row, position, fit the
// keys to the channel's kind, show, take over the surfaces, then apply the copy direction and the
// stored choices.
void TChannelCopyForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    SetColor(CopyFormColour);
    FormColour = CopyFormColour;
    NumKeyboardButton->SetColor(KeyboardButtonColour);
    ManyCountLabel->Font().SetColor(clWhite);
    TheCopyForm = this;
    if (VantleProcessingEnabled()) {
        // The Tamblor row pushes the undo row down.
        SetHeight(Height() + VantleRowGrowth);
        for (tPXButton32* b : {CopyUndoButton, IncludeAutomationButton}) b->SetTop(b->Top() + VantleRowGrowth);
    }
    // Starts with a run of one, which also sets the count label's caption and colour.
    SwitchRippling(0);
    if (CallingForm && CallingButton) {
        const TRect& r = ParentBankRect;
        // Centres the panel on the calling button, then moves it 96 to the right.
        int32_t left = CallingForm->Left() + CallingButton->Left() - (Width() - CallingButton->Width()) / 2 + 96;
        // Keeps the panel inside the bank: for a bank from 0 to 1000 and a width of 332, left ends
        // up between 0 and 667. The outer max wins, so in a bank narrower than the panel the left
        // edges line up.
        left = std::max(r.Left, std::min(left, r.Left + (r.Right - r.Left) - Width() - 1));
        SetBounds(left, r.Top, Width(), Height());
    }
    // Scope keys by the channel's kind.
    const uint8_t kind = Channel ? Channel->MainChannelGroup() : 0;
    // Matrix inputs keep only the route, gain, input and aux keys. The aux key moves into the slot
    // of the insert key and is renamed.
    if (kind == ctMatrixInputs) {
        for (tPXButton32* b : {EQScopeButton, DynamicsScopeButton, InsertScopeButton, GroupScopeButton}) b->SetVisible(false);
        AuxScopeButton->SetBounds(InsertScopeButton->Left(), InsertScopeButton->Top(), AuxScopeButton->Width(),
                                  AuxScopeButton->Height());
        AuxScopeButton->SetCaption("sends");
    } else if (kind == ctAuxOutputs || kind == ctGroupOutputs || kind == ctMatrixOutputs) {
        InputRouteScopeButton->SetVisible(false);
        InputGainScopeButton->SetVisible(false);
        AuxScopeButton->SetVisible(kind == ctGroupOutputs);
        // The group key's scope also includes mtFader, which is what the new caption refers to.
        if (kind != ctGroupOutputs) GroupScopeButton->SetCaption("fader");
    }
    // The bank rectangle is in the co-ordinates of the strip area's own parent: the panel stands
    // there, over the strips.
    if (TWinControl* bank = CallingForm ? CallingForm->Parent() : nullptr) SetParent(bank->Parent() ? bank->Parent() : bank);
    Show();
    // Every surface picks channels with its select keys now.
    for (int32_t n = Globals().FirstSurfaceNumber; n <= Globals().SurfaceCount; ++n) {
        // Surface numbers index fixed-size tables, so numbers outside them are skipped. FormClose
        // applies the same test.
        if (n < 0 || n >= FaderFunctionSurfaces) continue;
        // A surface that is not on solo goes through solo before it gets the copy function.
        if (FaderFunctionState().FaderFunction[static_cast<size_t>(n)] != ffSolo) SetFormFaderFunction(n, ffSolo);
        SetFormFaderFunction(n, CopySelectFunction);
    }
    // Back in the creation: the mode's images and captions.
    if (CopyTo) {
        // The constructor's captions already suit this direction, except for "from". The stay-open
        // key is offered only here, so the title labels move right by its width plus one, 75, and
        // become narrower by the same amount.
        CopyToImage->SetVisible(true);
        CopyFromImage->SetVisible(false);
        StayOpenButton->SetVisible(true);
        const int32_t shift = StayOpenButton->Width() + 1;
        for (tPXLabel32* t : {TitleLabel1, TitleLabel2})
            if (t) t->SetBounds(t->Left() + shift, t->Top(), std::max(0, t->Width() - shift), t->Height());
        for (tPXLabel32* l : {CopySettingsLabel, FromLabel}) l->SetLeft(l->Left() - 16);
        FromLabel->SetCaption("to");
    } else {
        CopyFromImage->SetVisible(true);
        SelectMessageLabel->SetCaption("select first source channel");
    }
    IncludeAutomationButton->SetVisible(true);
    IncludeAutomationButton->SetValue(CopyChoices().IncludeAutomation ? 1 : 0);
    if (VantleProcessingEnabled()) {
        VantleScopeLabel->SetVisible(true);
        for (tPXButton32* b : {VantlePreampScopeButton, VantleEQScopeButton, VantleCompScopeButton, VantleGateScopeButton}) {
            b->SetVisible(true);
            // The extra keys start down, so a copy includes these modules unless they are switched
            // off.
            b->SetValue(1);
        }
        // The second of the two growths: with the extra row the height goes from 384 to 415 before
        // placing and to 446 here.
        SetHeight(Height() + VantleRowGrowth);
    }
    CopyUndoButton->SetEnabled(CopyUndoStored());
}

// The count editor is closed first, while its label and the keyboard button are still in use.
void TChannelCopyForm::FormClose(TObject* Sender, TCloseAction& Action) {
    CloseCountEditor();
    if (CallingButton) CallingButton->SetValue(0);
    TTouchForm::FormClose(Sender, Action);
    for (int32_t n = Globals().FirstSurfaceNumber; n <= Globals().SurfaceCount; ++n) {
        if (n < 0 || n >= FaderFunctionSurfaces) continue;
        const auto s = static_cast<size_t>(n);
        // Only surfaces still on the copy function are restored. One that was switched to another
        // function in the meantime keeps it.
        if (FaderFunctionState().FaderFunction[s] == CopySelectFunction)
            SetFormFaderFunction(n, FaderFunctionState().SavedFunction[s]);
    }
    if (TheCopyForm == this) TheCopyForm = nullptr;
}

void TChannelCopyForm::SetParentRect() { ParentRect = ParentBankRect; }

void TChannelCopyForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
    if (State != tsTouch) return;
    // Done after the base class has handled the touch, so that open keypads end up in front of the
    // panel.
    for (TKeyPadForm* k : KeyPadGlobals().KeyPads)
        if (k) k->BringToFront();
}

// Translates one scope key into the set of recall members it stands for, by comparing it with the
// form's own key pointers. A key not listed, such as insert, gives an empty set.
std::bitset<256> CopyScopeMembers(const TChannelCopyForm& F, const tPXButton32* B) {
    std::bitset<256> m;
    const auto add = [&m](std::initializer_list<uint8_t> Members) {
        for (uint8_t x : Members) m.set(x);
    };
    if (B == F.InputRouteScopeButton) add({psInputRoute});
    else if (B == F.InputGainScopeButton) add({psInputGain});
    else if (B == F.InputScopeButton) add({mtInput, 9, 11});
    else if (B == F.EQScopeButton) add({mtEQ, 7});
    else if (B == F.DynamicsScopeButton) add({mtDynamics});
    else if (B == F.AuxScopeButton) add({mtAuxSend, 6});
    else if (B == F.GroupScopeButton) add({mtGroupSend, mtFader, 13});
    else if (B == F.VantlePreampScopeButton) add({26});
    else if (B == F.VantleEQScopeButton) add({27, 28});
    else if (B == F.VantleCompScopeButton) add({29});
    else if (B == F.VantleGateScopeButton) add({30});
    return m;
}

// Joins the members of the keys that are down and replaces the global recall scope with the
// result. With only eq and dyn down that is mtEQ, 7 and mtDynamics. Only the key's value counts,
// not whether it is visible. Both copy methods call this before they store the undo, which saves
// the same scope.
void TChannelCopyForm::SetPresetScope() {
    std::bitset<256> scope;
    for (tPXButton32* b : {InputRouteScopeButton, InputGainScopeButton, InputScopeButton, EQScopeButton,
                           DynamicsScopeButton, AuxScopeButton, GroupScopeButton, VantlePreampScopeButton,
                           VantleEQScopeButton, VantleCompScopeButton, VantleGateScopeButton})
        if (b->Value() != 0) scope |= CopyScopeMembers(*this, b);
    PresetsGlobals().PresetRecallScope = scope;
}

// Leaves down only the keys that belong to one module type; route and gain always go up. Types 27
// and 28 share one key, while 29 and 30 each put both dyn keys down. The extra keys stay up while
// their row is hidden.
void TChannelCopyForm::SetScopeButtons(uint8_t ModuleType) {
    const auto set = [](tPXButton32* b, bool Down) { b->SetValue(Down ? 1 : 0); };
    set(InputRouteScopeButton, false);
    set(InputGainScopeButton, false);
    set(InputScopeButton, ModuleType == mtInput);
    set(EQScopeButton, ModuleType == mtEQ);
    set(DynamicsScopeButton, ModuleType == mtDynamics);
    set(AuxScopeButton, ModuleType == mtAuxSend);
    set(GroupScopeButton, ModuleType == mtGroupSend);
    const bool vantle = VantleScopeLabel->Visible();
    set(VantlePreampScopeButton, vantle && ModuleType == 26);
    set(VantleEQScopeButton, vantle && (ModuleType == 27 || ModuleType == 28));
    set(VantleCompScopeButton, vantle && (ModuleType == 29 || ModuleType == 30));
    set(VantleGateScopeButton, vantle && (ModuleType == 29 || ModuleType == 30));
}

// Takes the number of extra channels, not the run length: n = 3 shows "4", lights the key for 4
// and colours the label. A length without a key, such as 5, leaves all run keys up.
void TChannelCopyForm::SwitchRippling(int32_t n) {
    for (tPXButton32* b : ManyButtons) b->SetValue(b->HelpContext == n + 1 ? 1 : 0);
    ManyCountLabel->SetCaption(std::to_string(n + 1));
    ManyCountLabel->SetColor(n > 0 ? RipplingColour : CopyFormColour);
    ManyCount = n;
}

void TChannelCopyForm::ScopeButtonChange(TObject*) { SetPresetScope(); }

void TChannelCopyForm::ManyButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // Releasing a key multiplies by 0 and returns to a run of one; pressing the key for 8 gives 7
    // extra channels.
    SwitchRippling(b->Value() * (b->HelpContext - 1));
}

void TChannelCopyForm::ManyCountLabelChange(TObject*) {
    // Anything but a number is a run of one.
    int32_t typed = 0;
    const std::string& text = ManyCountLabel->Caption();
    // The limit of nine digits keeps std::stoi from overflowing: 999999999 still fits in 32 bits.
    if (!text.empty() && text.size() < 10 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        typed = std::stoi(text);
    // Typed 0 or invalid text becomes a run of one, and too large a number becomes the whole
    // group. With ManyMax 47, typing 60 gives a run of 48, so 47 extras.
    SwitchRippling(std::clamp(typed, 1, ManyMax + 1) - 1);
}

void TChannelCopyForm::CloseCountEditor() {
    if (ManyCountLabel->Editor) ManyCountLabel->EditorExit(ManyCountLabel->Editor);
}

void TChannelCopyForm::NumKeyboardButtonChange(TObject*) {
    // The close comes before the value is read, because the end of an edit sets this button to 0.
    // Pressing it during an edit therefore ends the edit instead of starting another.
    CloseCountEditor();
    if (NumKeyboardButton->Value() == 0 || !ManyCountLabel->Enabled() || !ManyCountLabel->Editable()) return;
    ManyCountLabel->Edit();
}

void TChannelCopyForm::CountEditorOpened() {
    // With the on-screen keypad in use its enter key is the keyboard button.
    if (!KeyPadForEdit(ManyCountLabel->Editor)) return;
    NumKeyboardButton->SetValue(1);
    KeyPadSetEnterButton(NumKeyboardButton);
}

void TChannelCopyForm::IncludeAutomationButtonChange(TObject*) {
    CopyChoices().IncludeAutomation = IncludeAutomationButton->Value() != 0;
}

void TChannelCopyForm::CopyUndoButtonChange(TObject*) {
    // Acts on the press only; the reset to 0 below must not start a second undo.
    if (CopyUndoButton->Value() == 0) return;
    RecallCopyUndoPreset();
    CopyUndoButton->SetValue(0);
}

// Entry point for a picked channel: it is the first destination in copy-to mode, and the first
// source otherwise. The panel then closes unless the stay-open key is down.
void TChannelCopyForm::SelectChannel(tChannel& aChannel, bool Folded) {
    if (CopyTo) {
        // A mono source counts as folded, so RecallPreset does not add rfOutputsAsMono when it
        // goes onto a stereo output. In the other direction the value taken from the calling form
        // stays.
        CopyToFolded = Folded || (Channel && Channel->DataRec.StereoMode == 1);
        CopyToChannel(aChannel);
    } else {
        CopyFromChannel(aChannel);
    }
    if (StayOpenButton->Value() == 0) Close();
}

void TChannelCopyForm::RecallPreset(tPreset& Preset, tChannel& Target) const {
    uint16_t flags = 0;
    if (OptionActive(nWS)) flags |= rfOptionAll;
    const uint8_t kind = Target.ChannelGroup();
    // Only aux and group outputs with more than one leg get this flag, and only when the copy is
    // not folded.
    if ((kind == ctAuxOutputs || kind == ctGroupOutputs) && Target.DataRec.StereoMode > 1 && !CopyToFolded)
        flags |= rfOutputsAsMono;
    const bool faderParameter4 =
        kind != ctAuxOutputs && kind != ctGroupOutputs && kind != ctBusses && kind != ctMatrixOutputs;
    // No automation write-back of the recalled values while they land.
    RTControls().Options.OptionB6 = false;
    Preset.Recall(Target, true, true, faderParameter4, flags);
    // The option is set again from the console's record, not from its value before the recall, so
    // the record has the final say.
    RTControls().Options.OptionB6 = (ConsoleMapGlobals().ConsoleRec.AutomationOptions & aoOptionB6) != 0;
}

// Must run after SetPresetScope and before anything is recalled, since it saves the current scope
// and the destination's old settings. A new copy replaces the previous undo.
void TChannelCopyForm::StoreCopyUndoPreset(tChannel& aChannel, int32_t Count) {
    // The preset first: the session parts it takes come before the undo's, so they go after it.
    std::unique_ptr<tPreset> preset = tPreset::Create(aChannel, static_cast<uint16_t>(std::max(1, Count)), false);
    tCopyUndo& u = Session().Part<tCopyUndo>();
    u.Preset = std::move(preset);
    u.ChannelID = aChannel.DataRec.ID;
    u.Scope = PresetsGlobals().PresetRecallScope;
    // Remembered with the undo, because the switch can be changed between the copy and its undo.
    u.WithAutomation = CopyChoices().IncludeAutomation;
    CopyUndoButton->SetEnabled(true);
    if (aChannel.ChannelGroup() == ctGroupOutputs && Broadcast())
        GroupToGroupCalls().GroupToGroupCommand(GroupMixStoreUndo, aChannel.DataRec.ID, Count);
    // Executed before the copy methods issue their own automation commands.
    if (u.WithAutomation) CommandList().Execute(AutomationCommandSection, AutomationUndoItem, 0, 1, true);
}

// Brings the automation to the current timecode after the copy and redraws an open timeline.
// Without automation in the copy there is nothing to do.
void TChannelCopyForm::AfterAutomationCopy() const {
    if (!CopyChoices().IncludeAutomation) return;
    ChaseAutomation(TransportState().Timecode.load());
    if (MixEditor().Open) RepaintTimeline();
}

// Copies a run of sources onto the run that starts at the panel's channel. One preset holds the
// whole run and is recalled once; automation and group mixes then follow channel by channel.
void TChannelCopyForm::CopyFromChannel(tChannel& Source) {
    if (!Channel) return;
    SetPresetScope();
    StoreCopyUndoPreset(*Channel, ManyCount + 1);
    std::unique_ptr<tPreset> p = tPreset::Create(Source, static_cast<uint16_t>(ManyCount + 1), !CopyToFolded);
    RecallPreset(*p, *Channel);
    p.reset();
    const bool automation = CopyChoices().IncludeAutomation;
    const bool groupSends = PresetsGlobals().PresetRecallScope.test(GroupSendMember);
    const int32_t from = PositionIn(Source), to = PositionIn(*Channel);
    // Pairs channels by position: with ManyCount 3, source position 10 and destination 4, the
    // pairs run from 10 to 4 up to 13 to 7. The run stops as soon as either group ends.
    for (int32_t k = 0; k <= ManyCount; ++k) {
        tChannel* s = ChannelAt(Source.Group(), from + k);
        tChannel* d = ChannelAt(Channel->Group(), to + k);
        if (!s || !d) break;
        if (automation) CopyAutomation(*s, *d);
        if (groupSends) CopyGroupToGroupMix(*s, *d);
    }
    AfterAutomationCopy();
}

// Copies the panel's one channel onto each destination of the run, so a single-channel preset is
// recalled repeatedly. When the run starts on a buss leg it stays within that buss.
void TChannelCopyForm::CopyToChannel(tChannel& FirstDestination) {
    if (!Channel) return;
    SetPresetScope();
    const bool leg = FirstDestination.ChannelGroup() == ctBusses;
    tChannel* buss = leg ? FindChannel(FirstDestination.DataRec.BussID) : nullptr;
    if (leg && buss) {
        // A leg's run ends with its buss's last leg (the buss's first leg channel is leg 1).
        const int32_t k = FirstDestination.DataRec.ID - buss->DataRec.BussID;
        // With StereoMode 6 the leg channels have k from 0 to 4. Starting at k = 1 leaves 6 - 2 -
        // 1 = 3 extras, which ends the run at k = 4. This has to happen before the undo is stored,
        // as the undo covers the same run.
        ManyCount = std::max(0, std::min(ManyCount, buss->DataRec.StereoMode - 2 - k));
    }
    StoreCopyUndoPreset(FirstDestination, ManyCount + 1);
    std::unique_ptr<tPreset> p = tPreset::Create(*Channel, 1, Channel->ChannelGroup() == ctBusses);
    const bool automation = CopyChoices().IncludeAutomation;
    const bool groupSends = PresetsGlobals().PresetRecallScope.test(GroupSendMember);
    tGroup* g = FirstDestination.Group();
    const int32_t first = PositionIn(FirstDestination);
    for (int32_t k = 0; k <= ManyCount; ++k) {
        tChannel* d = ChannelAt(g, first + k);
        if (!d) break;
        // A channel of another buss is passed over but still uses up one step of the run.
        if (leg && d->DataRec.BussID != FirstDestination.DataRec.BussID) continue;
        RecallPreset(*p, *d);
        if (automation) CopyAutomation(*Channel, *d);
        if (groupSends) CopyGroupToGroupMix(*Channel, *d);
    }
    p.reset();
    AfterAutomationCopy();
}

// Puts the last copy's destination back as it was, under the scope of that copy rather than the
// present keys. If the channel can't be found the undo stays stored.
void TChannelCopyForm::RecallCopyUndoPreset() {
    tCopyUndo* undo = FindCopyUndo();
    if (!undo) return;
    tCopyUndo& u = *undo;
    tChannel* ch = u.ChannelID != 0 ? FindChannel(u.ChannelID) : nullptr;
    if (!ch || !u.Preset) return;
    PresetsGlobals().PresetRecallScope = u.Scope;
    // Moving the preset out makes the undo usable once: CopyUndoStored is false from here on.
    std::unique_ptr<tPreset> p = std::move(u.Preset);
    CopyUndoButton->SetValue(0);
    CopyUndoButton->SetEnabled(false);
    RecallPreset(*p, *ch);
    p.reset();
    if (ch->ChannelGroup() == ctGroupOutputs && Broadcast()) GroupToGroupCalls().GroupToGroupCommand(GroupMixRecallUndo, 0, 0);
    // The automation is undone only if it was part of the copy and an automation undo is still
    // pending.
    if (u.WithAutomation && AutomationUndo().Pending()) {
        UndoAutomationEdit();
        if (MixEditor().Open) RepaintTimeline();
    }
}

// Opens the panel for the channel form that holds the button. An already open panel is closed
// first, even when this call then returns null because the button has no channel form or the form
// no channel.
TChannelCopyForm* OpenChannelCopyForm(tIndicator32& CallingButton, bool CopyTo) {
    if (TChannelCopyForm* open = ChannelCopyForm()) open->Close();
    TChannelForm* form = FormOfButton(CallingButton);
    if (!form || !form->Channel) return nullptr;
    return CreateForm<TChannelCopyForm>(form->Owner(), &CallingButton, CopyTo);
}

} // namespace zx
