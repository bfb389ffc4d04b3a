/*
 * Builds, changes and deletes multi-channels: groups of input channels tied to one control
 * channel. The upper part holds four command handlers that act on the console and can pass the
 * command on to networked consoles. The lower part is the touch panel, which keeps its choices in
 * a mode, a list of member IDs and a list of surface positions. Nothing on the console's multis
 * changes while the user picks members; OK runs CreateMulti, which writes memberships and then
 * issues the same commands. One panel is registered as active at a time, and weak tokens tell
 * whether the form that opened it still exists.
 */
#include "expanded_forms/forms/MultiSetup.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <initializer_list>
#include <vector>

#include "channel_forms/forms/ChannelCopy.h"
#include "channel_forms/forms/ChannelNamesCalls.h"
#include "channel_forms/forms/InputSetup.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/MultiChannel.h"
#include "foundation/AutomationServices.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "modules/ControlGroup.h"
#include "modules/FaderModule.h"
#include "platform/UnitState.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/FloatingMeter.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/ButtonList.h"
#include "ui/FaderFrame.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/KeyPad.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Modules and parameters the building steps set.
constexpr uint8_t ParGang = 5, ParLink = 12, ParCopy = 238, ParName = 255;
constexpr uint8_t ParPan = 35, ParLCRBlend = 7, ParFrontBack = 22, ParLFE = 24, ParFaderPFL = 26;
// The gang controller's change bit that takes a channel out of its gang.
constexpr uint16_t chgLeaveGang = 0x200;
constexpr int32_t RowPitch = 24, FirstRowTop = 118;
constexpr int32_t PanelWidth = 300, PanelHeight = 470;
constexpr int32_t PanelScreenWidth = 1536, ScreenLeftMargin = 96, SingleScreenHeight = 1024;
constexpr int32_t ScrollLeftKey = 66, ScrollRightKey = 67;

// The pointer is not owning. FormCreate sets it, and both FormClose and the destructor clear it,
// so it must not be used to keep a panel alive.
struct tMultiSetupState {
    TMultiSetupForm* Active = nullptr;
};
tMultiSetupState& State() {
    static tMultiSetupState s;
    return s;
}
// The variable exists for its initializer: registering the reset at program start lets a unit
// reset put the state back to no active panel.
[[maybe_unused]] const bool MultiSetupResetRegistered = RegisterUnitReset("MultiSetup", [] { State() = tMultiSetupState(); });

const char* const ModeNames[] = {"", "mono", "stereo", "LCR", "LCRS", "5.0", "5.1", "6.1", "7.1"};
// The legs of modes 2..8 in leg order: short and long names.
struct tLegs {
    std::vector<const char*> Short, Long;
};
// The table starts at mode 2, so a mode indexes it with 2 subtracted: mode 6 reads entry 4, the
// six legs of 5.1. Other modes get the empty entry, which has no element to index.
const tLegs& LegsOf(uint8_t Mode) {
    static const tLegs none;
    static const tLegs legs[] = {
        {{"L", "R"}, {"LEFT", "RIGHT"}},
        {{"L", "C", "R"}, {"LEFT", "CENTRE", "RIGHT"}},
        {{"L", "C", "R", "S"}, {"LEFT", "CENTRE", "RIGHT", "SURROUND"}},
        {{"L", "C", "R", "Sl", "Sr"}, {"LEFT", "CENTRE", "RIGHT", "S-LEFT", "S-RIGHT"}},
        {{"L", "C", "R", "Sl", "Sr", "LFE"}, {"LEFT", "CENTRE", "RIGHT", "S-LEFT", "S-RIGHT", "LFE"}},
        {{"L", "C", "R", "Sl", "Sr", "Bl", "Br"}, {"LEFT", "CENTRE", "RIGHT", "S-LEFT", "S-RIGHT", "B-LEFT", "B-RIGHT"}},
        {{"L", "C", "R", "Sl", "Sr", "Bl", "Br", "LFE"},
         {"LEFT", "CENTRE", "RIGHT", "S-LEFT", "S-RIGHT", "B-LEFT", "B-RIGHT", "LFE"}},
    };
    return Mode >= 2 && Mode <= 8 ? legs[Mode - 2] : none;
}

// The leg slot Slot of Mode holds; -1 outside. LCRS and 5.1 keep the front pair first.
int32_t SlotLeg(uint8_t Mode, int32_t Slot) {
    // For modes 2 to 8 the mode number is also the number of slots, so one comparison bounds the
    // slot. A caller must test for -1 before using the result as an index.
    if (Mode < 2 || Mode > 8 || Slot < 0 || Slot >= Mode) return -1;
    static const int32_t lcrs[] = {0, 2, 1, 3};          // L, R, C, S
    // The panel's order differs from the leg order here: slot 3 of mode 6 gives leg 5, so the
    // fourth button reads LFE and S-LEFT comes fifth.
    static const int32_t fiveOne[] = {0, 2, 1, 5, 3, 4}; // L, R, C, LFE, Sl, Sr
    if (Mode == 4) return lcrs[Slot];
    if (Mode == 6) return fiveOne[Slot];
    return Slot;
}

// The name label: the editor's keys go to the panel first.
class tNameKeyLabel : public tPXLabel32 {
public:
    using tPXLabel32::tPXLabel32;
    // Returns true when it has used the key; the label's own key handling is then skipped.
    std::function<bool(char&)> OnEditorKey;
    void KeyPress(TObject* Sender, char& Key) override {
        if (OnEditorKey && OnEditorKey(Key)) return;
        tPXLabel32::KeyPress(Sender, Key);
    }
};

bool IsMultiID(int32_t ID) { return ID >= FirstMultiID && ID <= LastMultiID; }
bool IsInputID(uint16_t ID) { return ID >= 256 && ID <= 1279; }

// The range is tested before the ID is narrowed to 16 bits. Without that, 65537 would wrap to 1
// and find a different channel.
tChannel* FindChannel(int32_t ID) {
    tConsole* console = Console();
    return console && ID > 0 && ID <= 0xFFFF ? console->FindChannelID(static_cast<uint16_t>(ID)) : nullptr;
}

tControlGroup* GroupOf(const tChannel& Multi) { return dynamic_cast<tControlGroup*>(Multi.FindFirstModule(mtControlGroup)); }

// The result is a separate list of plain pointers, so it stays iterable when forms register or
// unregister. It does not keep a form alive; code that can close forms while walking it needs
// their alive tokens.
std::vector<TChannelForm*> FormsShowing(const tChannel& Channel) {
    std::vector<TChannelForm*> forms;
    if (!Channel.ChannelForms) return forms;
    for (int32_t i = 0; i < Channel.ChannelForms->Count(); ++i)
        if (auto* f = dynamic_cast<TChannelForm*>(Channel.ChannelForms->Items(i))) forms.push_back(f);
    return forms;
}

// The member's membership goes at once, and to the peers when the network runs.
void SetMembership(tFaderModule& Fader, float Value) {
    if (!Fader.MultiChannelControl) return;
    Fader.MultiChannelControl->SetFromSurfaceNow(false, Value);
    if (GlobalTables().ConsoleNetworkActive) LinkCalls().NetSendControllerChange(*Fader.MultiChannelControl, 0);
}

// Packs two numbers into the bits of a float: slot in the upper 16, multi ID in the lower 16. Slot
// 2 with ID 1300 gives 132372, and that bit pattern is stored, not the number converted to float.
// Arithmetic or rounding on the value would destroy it. A plain 0.0f has no bits set and stands
// for no membership; slot 0 stays distinct from it because the multi's ID is not zero.
float MembershipValue(int32_t Slot, uint16_t MultiID) {
    return std::bit_cast<float>(static_cast<int32_t>(Slot * 65536 + MultiID));
}

// A member's link or pan as the build sets it, at once (the member has left its gang), so that
// the networked consoles get the new value as they get the membership.
void SetIfPresent(tModule* Module, uint8_t Parameter, float Value) {
    tController* c = Module ? Module->FindController(0, Parameter) : nullptr;
    if (!c) return;
    c->SetFromSurfaceNow(false, Value);
    if (GlobalTables().ConsoleNetworkActive) LinkCalls().NetSendControllerChange(*c, 0);
}

// Goes through SetIfPresent so that a return to the default reaches the network in the same way as
// an explicit value.
void SetToDefault(tModule* Module, uint8_t Parameter) {
    if (tController* c = Module ? Module->FindController(0, Parameter) : nullptr) SetIfPresent(Module, Parameter, c->DefaultValue);
}

int32_t ScreenCount() {
    const tSurface* surface = GlobalSurface();
    return surface ? surface->ChannelSectionCount() : 0;
}

// The bank of (layer, row) on the layout of Screen taken as a signed byte (255 is layout -1).
tChannelBankRec* BankAt(uint32_t Position, int32_t& Address) {
    const int32_t screen = static_cast<int8_t>(Position >> 24 & 0xFF);
    const int32_t layer = static_cast<int32_t>(Position >> 16 & 0xFF), row = static_cast<int32_t>(Position >> 8 & 0xFF);
    Address = tFaderBanks::SlotAddress(screen, layer, row);
    const int16_t* slot = tFaderBanks::Slot(screen, layer, row);
    tChannelBanks* banks = ChannelBanks();
    return slot && *slot >= 0 && banks ? banks->Bank(*slot) : nullptr;
}

} // namespace

// ---- Modes ----

int32_t MultiModeSlots(uint8_t Mode) {
    // A result of 0 means the mode has no member slots. Callers use that both to hide the member
    // rows and to recognise a mode the panel cannot edit.
    if (Mode == 1) return MultiMemberSlots;
    return Mode >= 2 && Mode <= 8 ? Mode : 0;
}

std::string MultiModeName(uint8_t Mode) { return Mode <= 8 ? ModeNames[Mode] : ""; }

std::string MultiSlotShortName(uint8_t Mode, int32_t Slot) {
    // The slots of a multi-input have no legs, so they are numbered from 1: slot 0 reads "1".
    if (Mode == 1) return Slot >= 0 && Slot < MultiMemberSlots ? std::to_string(Slot + 1) : "";
    const int32_t leg = SlotLeg(Mode, Slot);
    return leg < 0 ? "" : LegsOf(Mode).Short[static_cast<size_t>(leg)];
}

std::string MultiSlotLongName(uint8_t Mode, int32_t Slot) {
    if (Mode == 1) return MultiSlotShortName(Mode, Slot);
    const int32_t leg = SlotLeg(Mode, Slot);
    return leg < 0 ? "" : LegsOf(Mode).Long[static_cast<size_t>(leg)];
}

// ---- Commands 407 ----

void CreateMultiChannel(uint16_t SubID, int32_t ChannelID, bool Send, int32_t Value) {
    // Creating an ID that already exists only changes its mode, so a repeated command neither adds
    // a second channel nor raises the count. A new channel joins the multis group, or brings that
    // group into being when it is the first.
    tConsole* console = Console();
    // Only the multi range makes multis: an ID from a peer outside it would take another
    // channel's place.
    if (!console || !IsMultiID(ChannelID) || Value < 0 || Value > 10) return;
    const auto id = static_cast<uint16_t>(ChannelID);
    const auto mode = static_cast<uint8_t>(Value);
    if (tChannel* existing = console->FindChannelID(id)) {
        existing->DataRec.StereoMode = mode;
    } else {
        if (tGroup* group = console->FindGroup(ctMultis)) {
            group->Add(std::make_unique<tChannel>(group, mode, 0, id));
        } else {
            // The group is built with one mode character and one ID, so it already contains the
            // new channel when it is added. The mode is then written to that channel's record as
            // well, which gives both branches the same result.
            auto made = std::make_unique<tGroup>(console, std::string(1, static_cast<char>(mode)),
                                                 std::vector<uint16_t>{id}, 1, ctMultis);
            if (const tGroup* inputs = console->FindGroup(ctInputs)) made->OverviewOptions = inputs->OverviewOptions;
            console->Add(std::move(made));
            if (tChannel* ch = console->FindChannelID(id)) ch->DataRec.StereoMode = mode;
        }
        // Reached only when a channel was added, which keeps the counter in step with
        // DeleteMultiChannel lowering it once per channel removed.
        ++ConsoleMapGlobals().ConsoleRec.nMultiGroups;
    }
    if (Send) LinkCalls().NetBroadcastCommand(MultiCommandSection, SubID, ChannelID, Value);
}

void SetMultiChannelMode(uint16_t SubID, int32_t ChannelID, bool Send, int32_t Value) {
    // The new mode is stored before the folded strips refresh, so they read it. The strips are
    // then rebound through SelectMultiOnTop, even when the on-top index itself has not changed.
    tChannel* multi = FindChannel(ChannelID);
    if (!multi || Value < 0 || Value > 10) return;
    multi->DataRec.StereoMode = static_cast<uint8_t>(Value);
    for (TChannelForm* f : FormsShowing(*multi))
        if (auto* folded = dynamic_cast<TMultiChannelForm*>(f)) folded->RefreshMembers();
    // A multi that has shrunk can leave the index past its last member: index 4 with three members
    // left falls back to 0. An empty multi also ends at 0.
    if (multi->DataRec.OnTopIndex >= GetMultiCount(*multi)) multi->DataRec.OnTopIndex = 0;
    // Send is false because the broadcast below carries the whole mode change, and a console that
    // runs it makes this selection for itself.
    SelectMultiOnTop(SubID, ChannelID, false, multi->DataRec.OnTopIndex);
    if (Send) LinkCalls().NetBroadcastCommand(MultiCommandSection, SubID, ChannelID, Value);
}

void DeleteMultiChannel(uint16_t SubID, int32_t ChannelID, bool Send, int32_t Value) {
    tChannel* multi = IsMultiID(ChannelID) ? FindChannel(ChannelID) : nullptr;
    if (!multi) return;
    // A multi with members is not deleted, so they have to be released first. The panel does this
    // by running CreateMulti with mode 0 before it issues the delete command.
    if (tControlGroup* group = GroupOf(*multi); group && group->HasMembers()) return;
    const auto id = static_cast<uint16_t>(ChannelID);
    // 1. Off every bank strip that holds it.
    tChannelBanks* banks = ChannelBanks();
    // Walks layouts -1 to 6 with 7 layers of 6 banks each, 336 bank slots in total, and 12 strips
    // in each bank found. A negative slot entry has no bank. The unassign commands are kept off
    // the network; the delete command is what gets broadcast at the end.
    for (int32_t layout = -1; layout <= 6 && banks; ++layout)
        for (int32_t layer = 0; layer < 7; ++layer)
            for (int32_t bank = 1; bank <= 6; ++bank) {
                const int16_t* slot = tFaderBanks::Slot(layout, layer, bank);
                const tChannelBankRec* rec = slot && *slot >= 0 ? banks->Bank(*slot) : nullptr;
                if (!rec) continue;
                for (int32_t strip = 1; strip <= 12; ++strip)
                    if (rec->ChannelIDs[static_cast<size_t>(strip - 1)] == id)
                        CommandList().Execute(FaderBanksCommandSection, fbUnassignFader,
                                              tFaderBanks::SlotAddress(layout, layer, bank), strip, false);
            }
    // 2. Off the master section's strips.
    const auto& masters = Session().ConsoleLayout.MasterFaderChannelIDs;
    // The four master entries are stored as two pairs: side -1 uses entries 0 and 1, side 0 uses
    // entries 2 and 3. Side 0 with strip 14 therefore reads 2 + 14 - 13 = 3.
    for (int32_t side : {-1, 0})
        for (int32_t strip : {13, 14})
            if (masters[static_cast<size_t>((side < 0 ? 0 : 2) + strip - 13)] == id)
                CommandList().Execute(FaderBanksCommandSection, fbUnassignFader, tFaderBanks::SlotAddress(side, 0, 0),
                                      strip, false);
    // 3. Its floating meter goes.
    multi = FindChannel(ChannelID);
    if (multi && multi->DataRec.FloatingMeterView >= 64)
        CommandList().Execute(FloatingMeterCommandSection, fmDeleteMeter, ChannelID, 0, false);
    // 4. The channel goes.
    multi = FindChannel(ChannelID);
    // The channel is looked up again after the commands have run, so no pointer from before them
    // is used. If it has gone meanwhile, the count stays as it is and nothing is broadcast.
    if (!multi) return;
    if (tGroup* group = multi->Group()) group->FreeItem(multi);
    // The counter is an unsigned byte, so lowering it from 0 would wrap to 255; the test prevents
    // that.
    uint8_t& count = ConsoleMapGlobals().ConsoleRec.nMultiGroups;
    if (count > 0) --count;
    if (Send) LinkCalls().NetBroadcastCommand(MultiCommandSection, SubID, ChannelID, Value);
}

// Changes the member on top by detaching the forms that show the channel, storing the index and
// attaching them again. The detaching is a complete pass of its own, so no form is still bound
// under the old index when the new one is written.
void SelectMultiOnTop(uint16_t SubID, int32_t ChannelID, bool Send, int32_t Value) {
    tChannel* channel = FindChannel(ChannelID);
    if (!channel || Value < 0 || Value > 10) return;
    // 2. The processing views of every screen and the copy panel close.
    for (int32_t s = 0; s < ChannelFormScreens; ++s) CloseExpandedForms(s, nullptr);
    if (TChannelCopyForm* copy = ChannelCopyForm()) copy->Close();
    // 3. The forms re-register while they are rebound: a copy of the list is walked.
    const std::vector<TChannelForm*> forms = FormsShowing(*channel);
    // Closing or rebinding one form can destroy another in the list. Each pointer is therefore
    // paired with a weak token taken now, and both passes test the token before touching the form.
    std::vector<std::weak_ptr<bool>> alive;
    for (TChannelForm* f : forms) alive.push_back(f->AliveToken());
    // True only for a form that is the current occupant of a surface strip from 1 to 12 and has a
    // main fader. Other forms showing the channel are rebound too, but have no surface controls to
    // assign.
    auto placed = [](TChannelForm& F) {
        return F.MainFaderFrame && F.nStrip >= 1 && F.nStrip <= 12 && SurfaceFormOf(F.nWS) && StripFormOn(F.nWS, F.nStrip) == &F;
    };
    for (size_t i = 0; i < forms.size(); ++i) {
        if (alive[i].expired()) continue;
        TChannelForm& f = *forms[i];
        // The surface strip is released while the form still has its channel; the next line takes
        // the channel away.
        if (placed(f)) tSurfaceAssigner::UnassignChannelStrip(f.nWS, f.nStrip);
        f.SetChannel(nullptr);
    }
    channel->DataRec.OnTopIndex = Value;
    for (size_t i = 0; i < forms.size(); ++i) {
        if (alive[i].expired()) continue;
        TChannelForm& f = *forms[i];
        // The channel comes back before the fader and strip are assigned, since those assignments
        // work on the form's channel.
        f.SetChannel(channel);
        if (!placed(f)) continue;
        f.AssignChannelFader(f.nWS, f.nStrip);
        f.AssignChannelStrip(f.nWS, f.nStrip);
        const tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->Bank(tFaderBanks::CurrentBankIndex(f.nWS)) : nullptr;
        // The processing modules are assigned again only if this strip is the one its bank has
        // marked as assigned; other strips get just their fader and strip controls.
        if (bank && bank->AssignedStrip == f.nStrip) f.AssignModules();
    }
    if (Send) {
        LinkCalls().NetBroadcastCommand(MultiCommandSection, SubID, ChannelID, Value);
        LinkCalls().SendRemoteCommand(MultiCommandSection, SubID, Value, ChannelID);
    }
}

void RegisterMultiSetupCommands() {
    tCommandList& L = CommandList();
    // The commands are registered together, so finding one of them means the work is done. This
    // makes a second call harmless to the command list.
    if (L.Find(MultiCommandSection, mcCreateMultiChannel)) return;
    struct tEntry {
        uint16_t Sub;
        const char* Name;
        int32_t Max;
        void (*Handler)(uint16_t, int32_t, bool, int32_t);
    };
    static const tEntry entries[] = {{mcSelectMultiOnTop, "Select Multi On Top", 10, SelectMultiOnTop},
                                     {mcCreateMultiChannel, "Create MultiChannel", 10, CreateMultiChannel},
                                     {mcSetMultiChannelMode, "Set MultiChannel Mode", 10, SetMultiChannelMode},
                                     {mcDeleteMultiChannel, "Delete MultiChannel", 0, DeleteMultiChannel}};
    for (const tEntry& e : entries) {
        auto handler = e.Handler;
        L.CreateItem(MultiCommandSection, e.Sub, e.Name, 0,
                     [handler](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool ToNetwork) {
                         // The order of the last two arguments changes here: the list passes the
                         // value before the network flag, while the handlers take the flag first.
                         // Both convert silently to each other, so a mix-up would still compile.
                         handler(Sub, Index, ToNetwork, Value);
                     },
                     0, e.Max);
    }
}

// ---- The panel ----

TMultiSetupForm*& ActiveMultiSetupForm() { return State().Active; }

TMultiSetupForm* OpenMultiSetup(TChannelForm& Strip) {
    // An open panel is closed first, which lets it end its member selection and reset the button
    // on the form it came from before the new one registers itself.
    if (TMultiSetupForm* open = ActiveMultiSetupForm()) open->Close();
    auto* panel = CreateForm<TMultiSetupForm>(Strip.Owner(), &Strip);
    // ValidForm is set as the last step of FormCreate, so false here means the setup did not run
    // to its end. The caller gets null and must not expect a panel.
    if (!panel->ValidForm) {
        panel->Close();
        return nullptr;
    }
    return panel;
}

// Builds the controls and their handlers only. Parent, position and channel follow in FormCreate,
// because they depend on the form that opened the panel.
TMultiSetupForm::TMultiSetupForm(TComponent* AOwner, TChannelForm* aSetupForm) : TChannelForm(AOwner) {
    SetName("MultiSetupForm");
    SetupForm = aSetupForm;
    // SetupForm is a plain pointer that can outlive its form. The weak token beside it must be
    // checked before SetupForm is used.
    if (aSetupForm) FSetupAlive = aSetupForm->AliveToken();
    SetBounds(0, 0, PanelWidth, PanelHeight);
    SetColor(0x3C3C3C);
    TTouchForm::SetTitle("Setup Multi Channels");

    ChannelLabelBevel = MakeControl<tPXBevel32>(this, "ChannelLabelBevel", "", 8, 24, 284, 28);
    auto* label = MakeControl<tNameKeyLabel>(this, "SetupChannelLabel", "", 12, 28, 180, 19);
    label->SetColor(clBlack);
    label->Font().SetColor(clWhite);
    label->SetAlignment(taCenter);
    label->SetEditable(true);
    // The header names the parameter the label edits: module type above the low byte, parameter
    // number in it. The panel's name field thus belongs to the control group's name.
    label->MessageHeader = uint32_t{mtControlGroup} << 8 | ParName;
    label->OnEditorKey = [this](char& Key) { return SetupChannelLabelEditorKeyPress(Key); };
    label->OnRelease = [this](TObject* S) { SetupChannelLabelRelease(S); };
    label->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
    SetupChannelLabel = label;
    LabelListButton = MakeButton(this, "LabelListButton", "list", 200, 28, 40, 19, true);
    KeyboardButton = MakeButton(this, "KeyboardButton", "abc", 246, 28, 40, 19, true);
    LabelListButton->OnChange = [this](TObject* S) { LabelListButtonChange(S); };
    KeyboardButton->OnChange = [this](TObject* S) { KeyboardButtonChange(S); };

    TypeLabel = MakeControl<tPXLabel32>(this, "TypeLabel", "", 8, 58, 284, 18);
    TypeLabel->Font().SetColor(clWhite);
    SelectTypeLabel = MakeControl<tPXLabel32>(this, "SelectTypeLabel", "Please select type of Multi", 8, 80, 284, 16);
    SelectTypeLabel->Font().SetColor(clWhite);
    SelectMessageLabel = MakeControl<tPXLabel32>(this, "SelectMessageLabel", "channel using the LCD buttons", 8, 96, 284, 16);
    SelectMessageLabel->Font().SetColor(clWhite);
    SelectMessageLabel->SetVisible(false);

    ButtonListFrame = Make<TButtonListFrame>(this);
    ButtonListFrame->SetParent(this);
    ButtonListFrame->SetBounds(150, FirstRowTop, 140, 102);
    struct tModeButton {
        const char* Caption;
        int32_t Mode;
    };
    // Only these four types can be chosen. The name and leg tables cover further modes because an
    // existing multi can already have one and must still be displayed.
    for (const tModeButton& b : {tModeButton{"LCR", 3}, tModeButton{"LCRS", 4}, tModeButton{"5.1", 6},
                                 tModeButton{"multi-input", 1}})
        ButtonListFrame->AddToList(b.Caption, b.Mode);
    ButtonListFrame->SetList(-1, [this](TObject* S) { ModeButtonChange(S); });

    for (int32_t i = 0; i < MultiMemberSlots; ++i) {
        const int32_t top = FirstRowTop + i * RowPitch;
        tPXButton32* b = MakeButton(this, "ChannelSelectButton" + std::to_string(i + 1), "", 8, top, 64, 21, true);
        // HelpContext carries the slot index, which ChannelSelectButtonChange reads back to tell
        // the shared handler which row was pressed.
        b->HelpContext = i;
        b->OnChange = [this](TObject* S) { ChannelSelectButtonChange(S); };
        ChannelSelectButtons[static_cast<size_t>(i)] = b;
        auto* l = MakeControl<tPXLabel32>(this, "ChannelSelectLabel" + std::to_string(i + 1), "", 76, top, 68, 21);
        l->SetColor(clBlack);
        l->Font().SetColor(clWhite);
        l->SetEnabled(false);
        ChannelSelectLabels[static_cast<size_t>(i)] = l;
    }
    // Everything from here down hangs on the number of rows: row i starts at 118 + 24 * i, and
    // this is the end of the last row plus 6. A change to the row count or pitch moves the lower
    // controls with it.
    const int32_t lower = FirstRowTop + MultiMemberSlots * RowPitch + 6;
    ClearMultiButton = MakeButton(this, "ClearMultiButton", "clear all", 150, FirstRowTop + 110, 68, 21, false);
    // This button and the delete button have no change handler. They act as marks: the first is
    // read when a member button is pressed, the second when OK is pressed.
    ClearMultiMemberButton = MakeButton(this, "ClearMultiMemberButton", "clear", 222, FirstRowTop + 110, 68, 21, true);
    DeleteMultiButton = MakeButton(this, "DeleteMultiButton", "delete multi", 150, FirstRowTop + 140, 140, 21, true);
    AutoPFLButton = MakeButton(this, "AutoPFLButton", "fader PFL", 150, FirstRowTop + 170, 140, 21, true);
    AutoPFLButton->MessageHeader = uint32_t{mtControlGroup} << 8 | ParFaderPFL;
    AutoPFLButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    ClearMultiButton->OnChange = [this](TObject* S) { ClearMultiButtonChange(S); };
    LeaveRemoveLabel = MakeControl<tPXLabel32>(this, "LeaveRemoveLabel", "channels on surface", 8, lower, 136, 16);
    LeaveRemoveLabel->Font().SetColor(clWhite);
    LeaveChannelsButton = MakeButton(this, "LeaveChannelsButton", "leave", 150, lower, 68, 21, true);
    RemoveChannelsButton = MakeButton(this, "RemoveChannelsButton", "remove", 222, lower, 68, 21, true);
    // Leaving the channels on the surface is the default. The value is set before the handlers are
    // attached, so LeaveRemoveButtonChange does not run for it.
    LeaveChannelsButton->SetValue(1);
    for (tPXButton32* b : {LeaveChannelsButton, RemoveChannelsButton})
        b->OnChange = [this](TObject* S) { LeaveRemoveButtonChange(S); };
    OKButton = MakeButton(this, "OKButton", "OK", 150, lower + 30, 68, 24, false);
    CancelButton = MakeButton(this, "CancelButton", "Cancel", 222, lower + 30, 68, 24, false);
    OKButton->OnChange = [this](TObject* S) { OKButtonChange(S); };
    CancelButton->OnChange = [this](TObject* S) { CancelButtonChange(S); };
}

TMultiSetupForm::~TMultiSetupForm() {
    // A newer panel may have registered before this one is destroyed, so the entry is cleared only
    // if it still points here.
    if (State().Active == this) State().Active = nullptr;
}

bool TMultiSetupForm::OpenedFromFoldedStrip() const {
    // The token is tested first because dynamic_cast reads the object; on a destroyed form that
    // would be undefined behaviour.
    return !FSetupAlive.expired() && dynamic_cast<const TMultiChannelForm*>(SetupForm) != nullptr;
}

bool TMultiSetupForm::OpenedFromInputSetup() const {
    return !FSetupAlive.expired() && dynamic_cast<const TInputSetupForm*>(SetupForm) != nullptr;
}

// The order matters: the screen and strip numbers are copied before SetChannel, which uses them to
// record where the opening channel sits on the surface. Placement needs the parent, and the OK
// state needs the members SetChannel loads.
void TMultiSetupForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    State().Active = this;
    AllowButtonTouch = true;
    TChannelForm* from = FSetupAlive.expired() ? nullptr : SetupForm;
    if (from) {
        TWinControl* parent = from->Parent();
        // The panel goes one level above the opening form's parent where there is one, so it is
        // not confined to the container holding that form.
        SetParent(parent && parent->Parent() ? parent->Parent() : parent);
        nWS = from->nWS;
        nStrip = from->nStrip;
    }
    ChannelLabel = SetupChannelLabel;
    ExpandButtonTouchAreas(this, 2);
    for (tPXLabel32* l : ChannelSelectLabels) l->SetDisabledColour(clWhite);
    PlaceForm();
    SetChannel(from ? from->Channel : nullptr);
    CheckOKEnabled();
    Show();
    BringToFront();
    ValidForm = true;
}

void TMultiSetupForm::PlaceForm() {
    const TChannelForm* from = FSetupAlive.expired() ? nullptr : SetupForm;
    if (!from) return;
    int32_t x = 0, y = 0;
    if (const auto* setup = dynamic_cast<const TInputSetupForm*>(from)) {
        x = setup->Left() + setup->Width() + 96;
        // If the panel would reach 1440 it moves to the other side. A setup panel at 900 and 400
        // wide gives 1396, whose right edge would be 1696, so 900 - 300 + 96 = 696 is used
        // instead.
        if (x + Width() >= 1440) x = setup->Left() - Width() + 96;
        y = setup->Top() + setup->MultiButton->Top() + setup->MultiButton->Height();
        // The setup panel has the name controls.
        for (TControl* c : std::initializer_list<TControl*>{SetupChannelLabel, LabelListButton, KeyboardButton, ChannelLabelBevel})
            c->SetVisible(false);
        SetBounds(x, y, Width(), Height());
        return;
    }
    y = 137;
    // Centres the panel on the strip's right edge and keeps it within 96 to 1236. A strip at 0
    // that is 128 wide gives 128 - 150 = -22, which becomes 96.
    x = std::clamp(from->Left() + from->Width() - Width() / 2, ScreenLeftMargin, PanelScreenWidth - Width());
    const TWinControl* parent = Parent();
    // A parent taller than one screen holds the lower row of screens too.
    const bool lowerRow = parent && parent->Height() > SingleScreenHeight;
    // The 137 from above is an offset within a screen row: the panel's top is at 393, or at 1417
    // when the parent includes a lower row.
    const int32_t top = y + (lowerRow ? 1280 : 256);
    SetBounds(x, top, Width(), Height());
}

// Loads the building state from the channel, dropping whatever had been picked. A multi brings its
// mode and members; an input becomes the first member of a multi whose type is still to be chosen.
void TMultiSetupForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    BuildingChannels.fill(0);
    BuildingChannelBankIDs.fill(0);
    if (aChannel && aChannel->ChannelGroup() == ctMultis) {
        // A mode the panel does not know counts as none chosen.
        BuildingMode = MultiModeSlots(aChannel->DataRec.StereoMode) > 0 ? aChannel->DataRec.StereoMode : 0;
        const int32_t n = std::min(GetMultiCount(*aChannel), MultiMemberSlots);
        // The surface positions of existing members stay 0, meaning unknown. CreateMulti does not
        // take a channel off the surface without a position, so those not picked again keep their
        // strips.
        for (int32_t i = 0; i < n; ++i)
            if (const tChannel* m = GetMultiMember(*aChannel, i)) BuildingChannels[static_cast<size_t>(i)] = m->DataRec.ID;
    } else {
        BuildingMode = 0;
        if (aChannel) {
            BuildingChannels[0] = aChannel->DataRec.ID;
            const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(nWS);
            // The opening channel's place is stored in the packed form BankAt reads. Without a
            // valid layout or layer the position stays 0, and the new multi is then not put in the
            // input's place.
            if (layout && layout->CurrentLayer < 7)
                BuildingChannelBankIDs[0] = uint32_t{nWS} << 24 | uint32_t{layout->CurrentLayer} << 16 |
                                            uint32_t{layout->CurrentBank[layout->CurrentLayer]} << 8 | nStrip;
        }
    }
    ShowBuildMode();
}

// Only an input that is free or already in this multi qualifies, which keeps a channel from being
// taken out of another multi by picking it.
bool TMultiSetupForm::CanSelectChannel(const tChannel& aChannel) const {
    if (&aChannel == Channel || !IsInputID(aChannel.DataRec.ID)) return false;
    const uint16_t own = Channel ? Channel->DataRec.ID : 0;
    return aChannel.DataRec.MultiChannelID == 0 || aChannel.DataRec.MultiChannelID == own;
}

void TMultiSetupForm::ShowBuildMode() {
    std::string prefix;
    const bool isMulti = Channel && Channel->ChannelGroup() == ctMultis;
    if (isMulti) {
        // Logical numbers below 10 get a leading zero: number 3 in mode 6 reads "Multi03 - 5.1".
        const uint16_t n = Channel->DataRec.nLogicalChannel;
        prefix = std::string("Multi") + (n < 10 ? "0" : "") + std::to_string(n) + " - ";
    }
    std::string text;
    if (BuildingMode == 0) {
        text = "(none)";
        ButtonListFrame->SetVisible(true);
        SelectTypeLabel->SetCaption("Please select type of Multi");
        SelectTypeLabel->SetVisible(true);
        for (tPXButton32* b : {ClearMultiButton, ClearMultiMemberButton, AutoPFLButton}) b->SetVisible(false);
        DeleteMultiButton->SetVisible(isMulti);
    } else {
        text = BuildingMode == 1 ? "multi-input" : MultiModeName(BuildingMode);
        ButtonListFrame->SetVisible(false);
        DeleteMultiButton->SetVisible(false);
        // The delete mark is cleared along with hiding the button, so an earlier press cannot stay
        // set unseen while a type is chosen.
        DeleteMultiButton->SetValue(0);
    }
    TypeLabel->SetCaption(prefix + text);
    // The leave and remove choice gives way to the delete button: the two are not shown together.
    const bool surface = !DeleteMultiButton->Visible();
    for (TControl* c : std::initializer_list<TControl*>{LeaveChannelsButton, RemoveChannelsButton, LeaveRemoveLabel})
        c->SetVisible(surface);
    ShowMembers();
}

void TMultiSetupForm::ShowMembers() {
    const int32_t count = MultiModeSlots(BuildingMode);
    for (int32_t i = 0; i < MultiMemberSlots; ++i) {
        tPXButton32& b = *ChannelSelectButtons[static_cast<size_t>(i)];
        tPXLabel32& l = *ChannelSelectLabels[static_cast<size_t>(i)];
        // Rows beyond the mode's slot count are disconnected as well as hidden, so a hidden label
        // does not stay tied to a channel's name.
        if (i >= count) {
            b.SetVisible(false);
            l.SetVisible(false);
            DisconnectControl(l);
            l.SetCaption("");
            continue;
        }
        std::string caption = MultiSlotLongName(BuildingMode, i).substr(0, 8);
        // The eight-character cut leaves "SURROUND" whole; for the fourth slot of LCRS it is
        // shortened further to "SURR".
        if (BuildingMode == 4 && i == 3) caption = caption.substr(0, 4);
        b.SetCaption(caption);
        b.SetVisible(true);
        // The first member can be replaced only when the panel came from the folded strip.
        // Otherwise that slot belongs to the input the panel was opened on.
        b.SetEnabled(i != 0 || OpenedFromFoldedStrip());
        l.SetVisible(true);
        l.SetEnabled(false);
        const uint16_t id = BuildingChannels[static_cast<size_t>(i)];
        if (id != 0 && FindChannel(id)) {
            // The label is connected to the name parameter of the member itself: channel ID in the
            // upper 16 bits, then module type, then parameter.
            ReconnectControl(l, uint32_t{id} << 16 | uint32_t{mtInput} << 8 | ParName);
        } else {
            DisconnectControl(l);
            l.SetCaption("");
        }
    }
}

// With no type chosen, OK is allowed only on an existing multi, where it releases the members and
// may delete it. A multi-input needs its first two slots filled; the other modes need each slot,
// so 5.1 stays disabled until six channels are set.
void TMultiSetupForm::CheckOKEnabled() {
    bool ok = false;
    if (BuildingMode == 0) {
        ok = Channel && Channel->ChannelGroup() == ctMultis;
    } else if (BuildingMode == 1) {
        ok = BuildingChannels[0] != 0 && BuildingChannels[1] != 0;
    } else {
        ok = true;
        for (int32_t i = 0; i < MultiModeSlots(BuildingMode); ++i) ok = ok && BuildingChannels[static_cast<size_t>(i)] != 0;
    }
    OKButton->SetEnabled(ok);
}

// Uses the inputs' copy controllers as member marks: 1 for channels in the building list while a
// selection runs, 0 otherwise. SelectChannelForm reads these marks to tell a new channel from one
// already picked, so they must be refreshed after each change of the list or of SelectingIndex.
void TMultiSetupForm::SetCopyButtons() {
    const tConsole* console = Console();
    const tGroup* inputs = console ? console->FindGroup(ctInputs) : nullptr;
    if (!inputs) return;
    const int32_t count = MultiModeSlots(BuildingMode);
    for (tChannel* ch : *inputs) {
        tController* copy = ch->FindController(mtFader, 0, ParCopy);
        if (!copy) continue;
        bool member = false;
        for (int32_t i = 0; i < count && !member; ++i) member = BuildingChannels[static_cast<size_t>(i)] == ch->DataRec.ID;
        copy->SetOutputValue(false, true, SelectingIndex >= 0 && member ? 1.0f : 0.0f);
    }
}

// Starts or moves the picking of a member, or ends it when Index is -1. At most one member button
// is lit, and SelectingIndex is set before the marks are refreshed because they depend on it.
void TMultiSetupForm::ActivateChannelSelection(int32_t Index) {
    for (int32_t i = 0; i < MultiMemberSlots; ++i) ChannelSelectButtons[static_cast<size_t>(i)]->SetValue(i == Index ? 1 : 0);
    // The surface's fader function is entered or left only when selection starts or stops. Moving
    // from one slot to the next leaves it running.
    const bool was = SelectingIndex >= 0;
    SelectingIndex = Index;
    SetCopyButtons();
    if (Index < 0) {
        SelectTypeLabel->SetCaption("");
        SelectMessageLabel->SetVisible(false);
        ClearMultiButton->SetVisible(true);
        ClearMultiMemberButton->SetVisible(true);
        AutoPFLButton->SetVisible(ConsoleMapGlobals().BroadcastFlag);
        if (was) LeaveFaderFunctionEverywhere(ffMultiSetup, false);
        return;
    }
    std::string caption = ChannelSelectButtons[static_cast<size_t>(Index)]->Caption();
    // The captions of a multi-input are plain numbers, so an ordinal ending is added: index 2 has
    // caption "3" and reads "Please select the 3rd".
    if (BuildingMode == 1) caption += Index == 0 ? "st" : Index == 1 ? "nd" : Index == 2 ? "rd" : "th";
    SelectTypeLabel->SetCaption("Please select the " + caption);
    SelectTypeLabel->SetVisible(true);
    SelectMessageLabel->SetVisible(true);
    for (tPXButton32* b : {ClearMultiButton, ClearMultiMemberButton, AutoPFLButton}) b->SetVisible(false);
    if (!was) EnterFaderFunctionEverywhere(ffMultiSetup);
}

// Takes the channel of a touched strip into the current slot. Touching a channel that is already
// marked works as an undo: its slot empties and becomes the current one.
void TMultiSetupForm::SelectChannelForm(TChannelForm& Strip) {
    tChannel* ch = Strip.Channel;
    if (!ch || SelectingIndex < 0) return;
    const tController* copy = ch->FindController(mtFader, 0, ParCopy);
    if (copy && copy->OutputValue != 0) {
        // Already a member: its slot empties and is picked again.
        for (int32_t i = 0; i < MultiMemberSlots; ++i)
            if (BuildingChannels[static_cast<size_t>(i)] == ch->DataRec.ID) {
                BuildingChannels[static_cast<size_t>(i)] = 0;
                BuildingChannelBankIDs[static_cast<size_t>(i)] = 0;
                ActivateChannelSelection(i);
                break;
            }
    } else {
        const int32_t screens = ScreenCount();
        // A screen number above the surface's section count is stored as 255, which turns into
        // layout -1 when read back as a signed byte. Here and in BankAt the same conversion has to
        // apply.
        uint32_t screen = Strip.nWS == 0 ? 0u : Strip.nWS <= screens ? Strip.nWS : 255u;
        uint32_t position = screen << 24 | Strip.nStrip;
        if (const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(static_cast<int8_t>(screen)); layout && layout->CurrentLayer < 7)
            position |= uint32_t{layout->CurrentLayer} << 16 | uint32_t{layout->CurrentBank[layout->CurrentLayer]} << 8;
        BuildingChannels[static_cast<size_t>(SelectingIndex)] = ch->DataRec.ID;
        BuildingChannelBankIDs[static_cast<size_t>(SelectingIndex)] = position;
        const int32_t next = SelectingIndex + 1;
        // Picking runs on through the slots by itself: after slot 5 of a 5.1, next is 6, which is
        // not below the slot count, so -1 ends the selection.
        ActivateChannelSelection(next < MultiModeSlots(BuildingMode) ? next : -1);
    }
    ShowMembers();
    CheckOKEnabled();
}

// Closes gaps in place and keeps the order: 260, 0, 262 becomes 260, 262, 0. The write index never
// passes the read index, so no ID is overwritten before it has been moved.
void TMultiSetupForm::RemoveBlankBuildingChannels() {
    size_t to = 0;
    for (size_t i = 0; i < BuildingChannels.size(); ++i)
        if (BuildingChannels[i] != 0) BuildingChannels[to++] = BuildingChannels[i];
    while (to < BuildingChannels.size()) BuildingChannels[to++] = 0;
}

// Turns the building state into a multi: old members are released, a new multi gets its ID and
// channel, each member gets its settings and membership, and the mode command comes last. With
// mode 0 there are no slots, so an existing multi simply loses its members.
void TMultiSetupForm::CreateMulti() {
    tConsole* console = Console();
    if (!console) return;
    const uint8_t widest = console->MaxSurroundMode();
    const int32_t slots = MultiModeSlots(BuildingMode);
    // Every member slot is looked at first: a channel that went leaves everything as it was.
    for (int32_t i = 0; i < slots; ++i) {
        const uint16_t id = BuildingChannels[static_cast<size_t>(i)];
        if (id == 0) continue;
        const tChannel* ch = console->FindChannelID(id);
        if (!ch || !dynamic_cast<const tFaderModule*>(ch->FaderModule)) {
            WriteLogLine("Multi setup: member channel " + std::to_string(id) + " is gone; nothing was changed");
            return;
        }
    }
    std::array<bool, 16> kept{};
    uint16_t multiID = 0;
    const bool wasMulti = Channel && Channel->ChannelGroup() == ctMultis;
    if (wasMulti) {
        multiID = Channel->DataRec.ID;
        // Counting down keeps the lower indexes usable even if the list shrinks as members are
        // released.
        for (int32_t i = GetMultiCount(*Channel) - 1; i >= 0; --i) {
            tChannel* member = GetMultiMember(*Channel, i);
            if (!member) continue;
            // A member in the same slot of the same mode counts as kept. Its link and pan are left
            // alone further down, so opening the panel and pressing OK does not undo adjustments
            // made since.
            if (Channel->DataRec.StereoMode == BuildingMode && i < MultiMemberSlots && i <= 15 &&
                BuildingChannels[static_cast<size_t>(i)] == member->DataRec.ID)
                kept[static_cast<size_t>(i)] = true;
            if (auto* fader = dynamic_cast<tFaderModule*>(member->FaderModule)) SetMembership(*fader, 0.0f);
        }
    } else {
        multiID = console->GetNewMultiID();
        // An ID of 0 means none is free. This is reached before anything has changed, so the user
        // can leave without a half-made multi.
        if (multiID == 0) {
            ShowInformation("Cannot create Multi\r\nThe maximum number of Multis are in use", nWS);
            return;
        }
        // The multi's channel must exist, here and on the networked consoles, before members are
        // given its ID.
        CommandList().Execute(MultiCommandSection, mcCreateMultiChannel, multiID, BuildingMode, true);
    }
    RemoveBlankBuildingChannels();

    // Link numbers: the lowest two free ones (links act only within one multi, so with every
    // number taken 1 and 2 serve).
    const tByteSet256 used = console->GetMultiChannelLinksUsed();
    // One bit per number: 10 is bit 2 of byte 1.
    const auto isUsed = [&](int32_t n) { return (used[static_cast<size_t>(n / 8)] >> (n % 8) & 1) != 0; };
    int32_t first = 0, second = 0;
    for (int32_t n = 1; n <= 255 && !first; ++n)
        if (!isUsed(n)) first = n;
    if (!first) {
        first = 1;
        second = 2;
    } else {
        // The second search starts above the first result: with 1 and 3 in use, the numbers are 2
        // and 4. If only one number is free, the second falls back to 1.
        for (int32_t n = first + 1; n <= 255 && !second; ++n)
            if (!isUsed(n)) second = n;
        if (!second) second = 1;
    }

    for (int32_t i = 0; i < slots; ++i) {
        const uint16_t id = BuildingChannels[static_cast<size_t>(i)];
        if (id == 0) continue;
        tChannel* ch = console->FindChannelID(id);
        auto* fader = ch ? dynamic_cast<tFaderModule*>(ch->FaderModule) : nullptr;
        if (!fader) return;
        const std::string leg = MultiSlotShortName(BuildingMode, i);
        if (ch->DataRec.GangMember != 0)
            if (tController* gang = fader->FindController(0, ParGang)) {
                // The channel leaves its gang before its link and pan are set, so those settings
                // are not made while it is still ganged.
                gang->Changes |= chgLeaveGang;
                gang->DirectInput(TransportState().Timecode.load(), 0);
            }
        if (!kept[static_cast<size_t>(i)]) {
            const bool surround = leg.size() > 0 && leg[0] == 'S';
            // -1 means leave the link as it is, while 0 is actually written and puts the member in
            // no linked pair.
            int32_t link = -1;
            switch (BuildingMode) {
                case 1: link = 0; break;
                case 2: case 3: link = first; break;
                case 4: link = leg == "L" || leg == "R" ? first : 0; break;
                // In 5.1 the front pair shares the first number and the surround pair the second;
                // centre and LFE get 0. The single surround of LCRS is not part of a pair and gets
                // 0 as well.
                case 6: link = leg == "L" || leg == "R" ? first : surround ? second : 0; break;
                default: break;
            }
            if (link >= 0) SetIfPresent(fader, ParLink, static_cast<float>(link));
            tModule* panner = BuildingMode > 1 ? ch->FindFirstModule(mtPanner) : nullptr;
            if (panner) {
                // Left legs go hard left and right legs hard right. Legs without a side, such as
                // centre, the single surround and LFE, return to the panner's default.
                if (leg == "L" || leg == "Sl") SetIfPresent(panner, ParPan, -1.0f);
                else if (leg == "R" || leg == "Sr") SetIfPresent(panner, ParPan, 1.0f);
                else SetToDefault(panner, ParPan);
                SetIfPresent(panner, ParLCRBlend, 1.0f);
                // The front-back position is set only if both the multi and the widest mode of the
                // console go beyond LCR; the LFE send likewise needs both above 4.
                if (BuildingMode > 3 && widest > 3) {
                    if (leg == "L" || leg == "C" || leg == "R") SetIfPresent(panner, ParFrontBack, 0.0f);
                    else if (surround) SetIfPresent(panner, ParFrontBack, 1.0f);
                    else SetToDefault(panner, ParFrontBack);
                }
                if (BuildingMode > 4 && widest > 4) SetIfPresent(panner, ParLFE, leg == "LFE" ? 1.0f : 0.0f);
            }
        }
        // Written for kept members too, because the release above cleared their membership along
        // with the others.
        SetMembership(*fader, MembershipValue(i, multiID));

        const uint32_t position = BuildingChannelBankIDs[static_cast<size_t>(i)];
        // The input a new multi is built from always gives up its recorded strip, whatever the
        // leave or remove choice says, since the multi takes that place.
        const bool fromChannel = i == 0 && Channel && !wasMulti;
        if ((fromChannel || RemoveChannelsButton->Value() != 0) && position != 0) {
            int32_t address = 0;
            const tChannelBankRec* bank = BankAt(position, address);
            const int32_t strip = static_cast<int32_t>(position & 0xFF);
            // The strip may have been given to another channel since the position was recorded, so
            // it is unassigned only if it still holds this member.
            if (bank && strip >= 1 && strip <= 12 && bank->ChannelIDs[static_cast<size_t>(strip - 1)] == id) {
                const uint32_t nextPosition = i + 1 < slots ? BuildingChannelBankIDs[static_cast<size_t>(i + 1)] : 0;
                const bool sameRow = nextPosition != 0 && (nextPosition >> 8) == (position >> 8);
                // The strip number travels in the low bits and this flag in bit 16, so strip 5
                // with the flag is 65541. It is set for a member between the first and the last
                // whose successor sits on the same bank row; shifting the positions right by 8
                // drops the strip from that comparison.
                const int32_t quiet = sameRow && i != 0 && i != slots - 1 ? 1 : 0;
                CommandList().Execute(FaderBanksCommandSection, fbUnassignFader, address, strip | quiet << 16, true);
            }
            if (i == 0 && fromChannel && strip >= 1 && strip <= 12)
                CommandList().Execute(FaderBanksCommandSection, fbAssignFader, address, (1 << strip) + multiID * 65536, true);
        }
    }
    // Comes after the memberships because it refreshes the folded strips and checks the on-top
    // index against the member count. It is also what stores a changed mode on an existing multi.
    CommandList().Execute(MultiCommandSection, mcSetMultiChannelMode, multiID, BuildingMode, true);
}

// ---- Handlers ----

void TMultiSetupForm::ModeButtonChange(TObject*) {
    const int32_t mode = ButtonListFrame->SelectedID();
    if (mode < 0 || mode > 8) return;
    BuildingMode = static_cast<uint8_t>(mode);
    // Must precede the selection call, which builds its prompt from the button captions set here.
    ShowBuildMode();
    // An existing multi starts at its first slot. For an input, slot 0 already holds the input
    // itself, so picking starts at the second.
    ActivateChannelSelection(Channel && Channel->ChannelGroup() == ctMultis ? 0 : 1);
    CheckOKEnabled();
}

void TMultiSetupForm::ChannelSelectButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    const int32_t i = b->HelpContext;
    if (b->Value() == 0) {
        if (SelectingIndex == i) ActivateChannelSelection(-1);
        return;
    }
    // While "clear" is on, pressing a member button empties its slot instead of selecting it. The
    // clear button is not reset here, so several slots can be emptied in a row.
    if (ClearMultiMemberButton->Value() != 0) {
        BuildingChannels[static_cast<size_t>(i)] = 0;
        BuildingChannelBankIDs[static_cast<size_t>(i)] = 0;
        ShowMembers();
        CheckOKEnabled();
        b->SetValue(0);
        return;
    }
    ActivateChannelSelection(i);
}

// Only the type is dropped; the picked IDs stay, so choosing a type again shows them. Ending the
// selection blanks the prompt and shows the clear buttons, and ShowBuildMode must come after it to
// put the type prompt back and hide them.
void TMultiSetupForm::ClearMultiButtonChange(TObject*) {
    BuildingMode = 0;
    ActivateChannelSelection(-1);
    ShowBuildMode();
    CheckOKEnabled();
}

void TMultiSetupForm::LeaveRemoveButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    tPXButton32* other = b == LeaveChannelsButton ? RemoveChannelsButton : LeaveChannelsButton;
    // Works as a two-way switch: switching either button off switches the other on, so one of them
    // is set.
    if (b) other->SetValue(b->Value() != 0 ? 0 : 1);
}

void TMultiSetupForm::OKButtonChange(TObject*) {
    CreateMulti();
    if (BuildingMode == 0 && DeleteMultiButton->Value() != 0 && Channel && Channel->ChannelGroup() == ctMultis) {
        // The folded strip shows the multi about to go, so the link to it is dropped and FormClose
        // will not reach for its edit button.
        if (OpenedFromFoldedStrip()) SetupForm = nullptr;
        // The ID is read before the channel is released, because Channel is no longer available
        // for it afterwards. The base class's SetChannel is called directly, which leaves the
        // panel's building state untouched.
        const int32_t id = Channel->DataRec.ID;
        // The panel lets go of the multi before it goes.
        TChannelForm::SetChannel(nullptr);
        CommandList().Execute(MultiCommandSection, mcDeleteMultiChannel, id, 0, true);
    }
    Close();
}

void TMultiSetupForm::CancelButtonChange(TObject*) { Close(); }

void TMultiSetupForm::CloseNames() {
    CloseHeldForm(ChannelNamesForm);
}

void TMultiSetupForm::SetupChannelLabelRelease(TObject*) {
    tPXLabel32& label = *SetupChannelLabel;
    // Editing starts only once the last touch has left the label and no editor is open yet, so a
    // second finger or a repeated release does not start another.
    if (label.Enabled() && label.TouchCount == 0 && label.Editable() && !label.Editor) label.Edit();
}

bool TMultiSetupForm::SetupChannelLabelEditorKeyPress(char& Key) {
    if (Key != char(VK_TAB)) return false;
    // The shift state belongs to the editor's keypad, so it has to be read before the editor is
    // closed on the next line.
    const bool shifted = SetupChannelLabel->Editor && KeyPadIsShifted(SetupChannelLabel->Editor);
    if (SetupChannelLabel->Editor) SetupChannelLabel->EditorExit(SetupChannelLabel->Editor);
    const int32_t key = shifted ? ScrollLeftKey : ScrollRightKey;
    // Tab moves to the neighbouring strip, or back with shift. On a surface screen the strips are
    // scrolled directly; on screen 0 the key is sent as a controller message to the opening form,
    // if that still exists.
    if (nWS >= 1) {
        ScrollSurfaceStrips(nWS, key);
    } else if (TChannelForm* from = FSetupAlive.expired() ? nullptr : SetupForm) {
        from->Perform(zx::umWSController, static_cast<uintptr_t>(key + 0x350000 + 0x10000), 0);
    }
    // Clearing the key and returning true both mark it as used, so the label's normal handling
    // does not see the Tab.
    Key = 0;
    return true;
}

void TMultiSetupForm::LabelListButtonChange(TObject*) {
    // The button toggles: with a names form open, or on release, this closes it. The button's
    // value is also put back on each path where no form opens, so it does not stay lit alone.
    if (ChannelNamesForm || LabelListButton->Value() == 0) {
        CloseNames();
        LabelListButton->SetValue(0);
        return;
    }
    tController* name = SetupChannelLabel->TagController;
    if (!Channel || !name || !name->SecurityCheck(nWS)) {
        LabelListButton->SetValue(0);
        return;
    }
    std::weak_ptr<bool> alive = AliveToken();
    // The names form can finish after the panel has gone, so the callback tests the token before
    // it touches a member. A cleared ChannelNamesForm means the panel has already let go of it.
    ChannelNamesForm = ChannelNamesCalls().OpenChannelNames(*this, LabelListButton->BoundsRect(), *Channel, nWS, [this, alive] {
        if (alive.expired() || !ChannelNamesForm) return;
        ChannelNamesForm = nullptr;
        LabelListButton->SetValue(0);
    });
    if (!ChannelNamesForm) LabelListButton->SetValue(0);
}

void TMultiSetupForm::KeyboardButtonChange(TObject*) {
    tController* name = SetupChannelLabel->TagController;
    if (KeyboardButton->Value() == 0 || !Channel || !name || !name->SecurityCheck(nWS)) {
        KeyboardButton->SetValue(0);
        return;
    }
    // The names form and the keyboard both serve the same label, so the one is closed before
    // editing starts for the other.
    CloseNames();
    SetupChannelLabel->Edit();
    tPXEdit32* editor = SetupChannelLabel->Editor;
    if (!editor) {
        KeyboardButton->SetValue(0);
        return;
    }
    // A keypad already attached to this editor is reused; either way, the keyboard button is then
    // handed to it as the enter button.
    if (!KeyPadForEdit(editor)) ShowKeyPadForm(this, editor);
    KeyPadSetEnterButton(KeyboardButton);
}

void TMultiSetupForm::FormClose(TObject* Sender, TCloseAction& Action) {
    BuildingMode = 0;
    for (size_t i = 0; i < ChannelSelectButtons.size(); ++i) {
        ChannelSelectButtons[i]->SetVisible(false);
        ChannelSelectLabels[i]->SetVisible(false);
    }
    CloseNames();
    if (TChannelForm* from = FSetupAlive.expired() ? nullptr : SetupForm) {
        if (auto* setup = dynamic_cast<TInputSetupForm*>(from)) {
            // The setup panel's button shows 2 if either the panel's channel is a multi or the
            // setup's own channel now belongs to one. The second test catches a multi that was
            // just made from that input.
            const bool multi = (Channel && Channel->ChannelGroup() == ctMultis) ||
                               (setup->Channel && setup->Channel->DataRec.MultiChannelID != 0);
            setup->MultiButton->SetLatching(false);
            setup->MultiButton->SetValue(multi ? 2 : 0);
            if (setup->MultiSetupForm == this) setup->MultiSetupForm = nullptr;
        }
        if (auto* folded = dynamic_cast<TMultiChannelForm*>(from)) folded->MultiGroupFrame->EditMultiButton->SetValue(0);
    }
    // Closing in the middle of a selection must still end it; otherwise the copy marks would stay
    // on the inputs and the surface would remain in the multi setup function.
    if (SelectingIndex >= 0) ActivateChannelSelection(-1);
    if (State().Active == this) State().Active = nullptr;
    TChannelForm::FormClose(Sender, Action);
}

} // namespace zx
