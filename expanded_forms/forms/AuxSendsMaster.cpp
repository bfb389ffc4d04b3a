/*
 * Drives the master aux sends form, a grid of send cells that shows either one channel's sends or,
 * in per-buss mode, the sources that feed one aux. Overrides pass the first mode to the base class
 * and handle the second by writing a source's ID into the message headers of its cell, which
 * GetMessageHeaderController later turns back into a controller. SetChannel fixes the range
 * offset, closes the old node's forms, lets the base rebind and then redraws the cells. Touches on
 * cells select a node, put it on the touch-turn encoder, or open and close node and KLANG forms on
 * the surface screens. Display mode and range are unit-wide state that outlives a form.
 */
#include "expanded_forms/forms/AuxSendsMaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/AuxNodeExpanded.h"
#include "expanded_forms/forms/AuxNodesFormCalls.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SessionState.h"
#include "foundation/SurfaceCalls.h"
#include "modules/NodalProcessors.h"
#include "modules/SendModules.h"
#include "platform/UnitState.h"
#include "surfaces/forms/TouchTurner.h"
#include "ui/ConfirmForms.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr TColor MasterHighlightWithNode = 0x00FF00FF;
constexpr TColor MasterLiveReadoutBorder = 0x00D3CBCB, MasterDeadReadoutBorder = 0x00B8ABAB;
// TColor keeps red in its lowest byte, so 0x000000D8 is a pure red.
constexpr TColor MasterDeadText = 0x00A0A0A0, MasterSafeRed = 0x000000D8;
// Parameter numbers go in the lowest byte of a message header and the module numbers below in the
// byte above it.
constexpr uint8_t MasterParLevel = 1, MasterParOn = 2, MasterParSafe = 242, MasterParName = 255;
constexpr uint8_t MasterModFader = 12, MasterModName = 11, MasterModInput = 1;
// Tested as a bit of ConsoleRec.ExtraOptions. When it is set, assigning a node first clears the
// other assignments.
constexpr uint8_t MasterSingleOption = 0x80;
constexpr int32_t MasterTop = 24, MasterSurfaceTop = 385;
constexpr int32_t MasterLastNodeScreen = 3;
constexpr uint8_t MasterFirstInputType = 1, MasterLastInputType = 4;
// The strip base's kind of a frame of send cells: a touch on a cell assigns its send.
constexpr int32_t MasterSendsFrameKind = 2;

using tSlot = TAuxSendsForm::tCellSlot;

// The cast drops the fraction toward zero, so a control value of 0.9 counts as 0 in the on and
// mode tests.
int32_t MasterTrunc(float V) { return static_cast<int32_t>(V); }

// Bytes 2 and 3 of a header take the channel ID.
constexpr uint32_t WithChannelID(uint32_t Header, uint16_t ChannelID) {
    // The old ID is masked out first, so a header can be re-addressed any number of times.
    // Parameter 242 and module 12 give 0x0CF2, and channel 0x0503 makes that 0x05030CF2.
    return (Header & 0xFFFFu) | uint32_t{ChannelID} << 16;
}

// A function-local static is built on first use, so other units may ask for the mode during
// start-up, whatever the order of static initialisation.
TSendDisplayMode& SendModeVariable() {
    static TSendDisplayMode mode = TSendDisplayMode::DisplayPerChannel;
    return mode;
}
TRangeDisplayMode& RangeModeVariable() {
    static TRangeDisplayMode range = TRangeDisplayMode::Display128;
    return range;
}
// The bool exists only so that its initialiser runs at start-up and registers the reset, which
// puts both unit-wide variables back to their defaults.
[[maybe_unused]] const bool AuxSendsMasterResetRegistered = RegisterUnitReset("AuxSendsMaster", [] {
    SendModeVariable() = TSendDisplayMode::DisplayPerChannel;
    RangeModeVariable() = TRangeDisplayMode::Display128;
});

// The first and last surface screens the node forms open on.
int32_t FirstNodeScreen() { return std::max<int32_t>(1, Globals().FirstSurfaceNumber); }

} // namespace

// Returns a reference, so callers can write the mode through it. A form copies it in FormCreate,
// so a write here does not by itself change ActiveDisplayMode of a form that is already open.
TSendDisplayMode& SendDisplayMode() { return SendModeVariable(); }
// Unlike the mode, the range is read live by SourceGroup, while ChannelOffset follows only when
// SetRangeOffset runs. After a write, call SetChannel so that group and offset agree again.
TRangeDisplayMode& RangeDisplayMode() { return RangeModeVariable(); }

// ---- Routines of the unit ----

TChannelForm* FindSurfaceStripForm(const tModule& Module, int32_t Surface) {
    // Finds the first of strips 1 to 12 on the surface whose channel has the module's channel ID.
    // Channels are compared by ID, not by pointer.
    const tChannel* channel = Module.Channel();
    if (!channel) return nullptr;
    for (int32_t s = 1; s <= 12; ++s) {
        TChannelForm* f = StripFormOn(Surface, s);
        if (!f || !f->Channel || f->Channel->DataRec.ID != channel->DataRec.ID) continue;
        tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(Surface)) : nullptr;
        // The search has a side effect: unless the surface's current bank already names this strip
        // as assigned, the strip is assigned here, so callers get a form that is ready to open
        // expanded forms.
        if (!bank || bank->AssignedStrip != s) f->ManualAssignment();
        return f;
    }
    return nullptr;
}

// Opens the node form, or with Klang the KLANG form, for the selected channel's send to the given
// aux. AuxID carries the channel type in its high byte and the aux number in the low one, so
// 0x0503 asks for send 3.
void DisplayBankAuxNode(int32_t Surface, uint16_t AuxID, bool Klang) {
    tChannel* channel = SurfaceCalls().SelectedStripChannel(Surface);
    // A multi is replaced by its member on top, so the send comes from that member. If no member
    // is found the multi itself is kept.
    if (channel && channel->ChannelGroup() == ctMultis)
        if (tChannel* top = GetMultiMember(*channel, channel->DataRec.OnTopIndex)) channel = top;
    if (!channel || static_cast<uint8_t>(AuxID >> 8) != ctAuxOutputs) return;
    tModule* send = channel->FindModule(mtAuxSend, static_cast<uint8_t>(AuxID));
    if (!send) return;
    TChannelForm* strip = FindSurfaceStripForm(*send, Surface);
    // The surface number indexes Screens below, so it must be checked before that access.
    if (!strip || Surface < 0 || Surface >= ChannelFormScreens) return;
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(Surface)];
    if (Klang) {
        // The KLANG slot of the screen is cleared of its present form before the strip opens the
        // new one.
        CloseExpandedForms(Surface, screen.KlangForm);
        strip->DisplayKlangExpanded(*send, Surface);
    } else {
        strip->DisplayAuxNodeExpanded(*send);
    }
}

// ---- Building ----

TAuxSendsMasterForm::TAuxSendsMasterForm(TComponent* AOwner) : TAuxSendsForm(AOwner) {
    SetName("AuxSendsMasterForm");
    // Makes controls that carry glyphs or a value but are never laid out. The empty TouchRect goes
    // with the hidden state, leaving no area for a touch to hit.
    auto hidden = [this](auto* Control, const char* Name, int32_t Width, int32_t Height) {
        Control->SetName(Name);
        Control->SetParent(this);
        Control->SetBounds(0, 0, Width, Height);
        Control->SetVisible(false);
        Control->TouchRect = {};
        return Control;
    };
    // These two bevels are glyph stores: AuxUpdateNodeState copies the first into the gain of a
    // live node and the second into that of a dead one.
    Image_AuxSendExpGain_On = hidden(Make<tPXBevel32>(this), "Image_AuxSendExpGain_On", 108, 27);
    Image_AuxSendExpGain_Off = hidden(Make<tPXBevel32>(this), "Image_AuxSendExpGain_Off", 108, 27);
    LargeAuxOnButton = hidden(Make<tPXButton32>(this), "LargeAuxOnButton", 19, 19);
    LargeNodalProcButton = hidden(Make<tPXButton32>(this), "LargeNodalProcButton", 19, 19);
    for (tPXButton32* b : {LargeAuxOnButton, LargeNodalProcButton}) b->SetNumGlyphs(4);
    SafeExpButtonSv8 = hidden(Make<tPXButton32>(this), "SafeExpButtonSv8", 0, 0);
    SafeExpButtonSv8->SetCaption("all_safe");
    // Channel bytes stay zero here, so GetMessageHeaderController hands this header to the base
    // class even in per-buss mode.
    SafeExpButtonSv8->MessageHeader = uint32_t{MasterParSafe} | uint32_t{MasterModFader} << 8;
    SafeExpButtonSv8->OnChange = [this](TObject* S) { ControllerChange(S); };
    // A change of the all-safe value affects the label colour of every cell, so both safe buttons
    // lead to the handler that redraws the whole grid.
    SafeExpButtonSv8->OnValueChange = [this](TObject* S) { AllSafeValueChange(S); };

    for (tPXButton32* b : {CloseButton, ExpCopyToButton}) {
        b->SetVisible(false);
        b->SetEnabled(false);
    }
    SafeExpButton->OnValueChange = [this](TObject* S) { AllSafeValueChange(S); };
    AuxSendsExpFrame->HelpContext = MasterSendsFrameKind;
    AuxSendsExpFrame->AuxSendExpGain->OnValueChange = [this](TObject* S) { AuxSendGainValueChange(S); };
    AuxSendsExpFrame->AuxSendExpGain->OnTouch = [this](TObject* S) { AuxSendGainTouch(S); };
    AuxSendSoloButton->SetLeft(354);
    KlangSelectButton->SetLeft(439);
    for (tPXLabel32* l : {NodalProcessingLabel1, NodalProcessingLabel}) l->SetLeft(700);
    AddProcessingButton->SetLeft(779);
    BypassProcessingButton->SetLeft(865);
    RemoveProcessingButton->SetLeft(950);
    ExpandButton->SetLeft(954);
    for (tPXButton32* b : {AddProcessingButton, BypassProcessingButton, RemoveProcessingButton})
        b->SetDisabledColour(clSilver);
    OnPaint = [this](TObject* S) { FormPaint(S); };
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

void TAuxSendsMasterForm::FormCreate(TObject* Sender) {
    // Mode and offset are set ahead of the base FormCreate, so that overrides reached from it,
    // which depend on them, do not work with stale values.
    ActiveDisplayMode = SendDisplayMode();
    SetRangeOffset();
    AuxNodesToFaders->SetVisible(false);
    TAuxSendsForm::FormCreate(Sender);
    // No rows to page: the range's offset stays.
    SetRangeOffset();
    SetBounds(0, MasterTop, Width(), Height());
    NodeHighlightColour[1] = MasterHighlightWithNode;
    UsesTouchTurn = false;
    // Repeats what the constructor did, because the base FormCreate has run since and this form
    // must end up without these two buttons.
    for (tPXButton32* b : {CloseButton, ExpCopyToButton}) {
        b->SetVisible(false);
        b->SetEnabled(false);
    }
}

// The offset is the number of channels before the first cell. Display256 gives 128, so cell 0
// shows channel 129. The group ranges share the offsets 0 and 128 with the input ranges and differ
// only in SourceGroup.
void TAuxSendsMasterForm::SetRangeOffset() {
    switch (RangeDisplayMode()) {
        case TRangeDisplayMode::Display128: case TRangeDisplayMode::Display128Groups: ChannelOffset = 0; break;
        case TRangeDisplayMode::Display256: case TRangeDisplayMode::Display256Groups: ChannelOffset = 128; break;
        case TRangeDisplayMode::Display384: ChannelOffset = 256; break;
        case TRangeDisplayMode::Display510: ChannelOffset = 384; break;
    }
}

// Only the two group ranges list group outputs as sources; the other ranges list inputs.
uint8_t TAuxSendsMasterForm::SourceGroup() const {
    const TRangeDisplayMode r = RangeDisplayMode();
    return r == TRangeDisplayMode::Display128Groups || r == TRangeDisplayMode::Display256Groups ? ctGroupOutputs : ctInputs;
}

tChannel* TAuxSendsMasterForm::Source(int32_t n) const {
    const tConsole* console = Console();
    // Channel numbers start at 1. Zero and negative values are refused before the cast to 16 bits,
    // which would turn them into other numbers.
    return console && n > 0 ? console->FindChannel(SourceGroup(), static_cast<uint16_t>(n)) : nullptr;
}

void TAuxSendsMasterForm::SetRowsAndHeight() {
    const tConsole* console = Console();
    // Per buss the cells are the sources of the chosen group; per channel they are the console's
    // aux outputs. Without a console the count is 0.
    const int32_t count = console ? console->ChannelCount(PerAuxBuss() ? SourceGroup() : ctAuxOutputs) : 0;
    // With 200 channels and an offset of 128, 72 remain, subject to the MaxCells limit. With only
    // 100 channels the difference is negative and becomes 0, so the grid is empty rather than of
    // negative size.
    AuxCount = std::clamp(count - ChannelOffset, 0, MaxCells);
    // Rounds up, so a partly filled last row still counts as a row.
    const int32_t needed = (AuxCount + CellsPerRow - 1) / CellsPerRow;
    Rows = std::clamp(needed, 1, MaxRows);
    // The client height on entry must be the one that holds three rows. Five rows then add two
    // cell heights, and one row takes two away.
    SetClientHeight(ClientHeight() + Rows * TAuxSendsExpFrame::CellHeight - 3 * TAuxSendsExpFrame::CellHeight);
    AuxSendsExpFrame->SetBounds(AuxSendsExpFrame->Left(), AuxSendsExpFrame->Top(), AuxSendsExpFrame->Width(),
                                Rows * TAuxSendsExpFrame::CellHeight);
    MaxTopRow = needed - Rows;
    AuxSendsExpFrame->SetRows(Rows);
}

void TAuxSendsMasterForm::CreateSends() {
    // The base must build the cells first, since the loop below writes into their controls.
    TAuxSendsForm::CreateSends();
    if (!PerAuxBuss()) return;
    // Cell 0 came before the clones' sources were known.
    for (int32_t n = 0; n < SendCount; ++n) SetAuxMessageHeaders(n, n + ChannelOffset + 1);
}

void TAuxSendsMasterForm::DupComps(tChannel* aChannel, int32_t nFrom, int32_t nTo) {
    if (!PerAuxBuss()) {
        TAuxSendsForm::DupComps(aChannel, nFrom, nTo);
        return;
    }
    TAuxSendsForm::DupComps(nullptr, nFrom, nTo);
    const tChannel* source = Source(nTo + ChannelOffset + 1);
    // Only the channel number is taken, placed in bits 16 to 23. A missing source gives 0 there.
    const uint32_t low = source ? uint32_t{static_cast<uint8_t>(source->DataRec.ID)} << 16 : 0;
    for (tSlot slot : {tSlot::csGain, tSlot::csPan, tSlot::csOn, tSlot::csKlang, tSlot::csKlangSolo, tSlot::csNodal,
                       tSlot::csNodeSolo, tSlot::csPrePost, tSlot::csLinkPan, tSlot::csNodeSafe, tSlot::csMixSafe,
                       tSlot::csReadout, tSlot::csReadoutdB}) {
        const tIndicator32* design = CellControl(0, slot);
        // Parameter, module and channel type come from cell 0 and only the number is replaced: a
        // design header of 0x0101 in the upper half becomes 0x0105 for source 0x0105. CreateSends
        // writes the complete IDs afterwards.
        if (tIndicator32* c = CellControl(nTo, slot); c && design) c->MessageHeader = (design->MessageHeader & 0xFF00FFFFu) | low;
    }
}

void TAuxSendsMasterForm::SetAuxMessageHeaders(int32_t nScreenAux, int32_t nConsoleAux) {
    if (!PerAuxBuss()) {
        TAuxSendsForm::SetAuxMessageHeaders(nScreenAux, nConsoleAux);
        return;
    }
    // Cells past the last source get null and are hidden. With offset 128 and 40 cells in use,
    // channel 168 gives 40 and is looked up, while 169 gives 41 and is not.
    const tChannel* source = nConsoleAux - ChannelOffset <= AuxCount ? Source(nConsoleAux) : nullptr;
    SetSourceMessageHeaders(nScreenAux, source, source != nullptr);
}

void TAuxSendsMasterForm::SetSourceMessageHeaders(int32_t Cell, const tChannel* aSource, bool Present) {
    auto at = [&](tSlot Slot) { return CellControl(Cell, Slot); };
    // Without a source the headers keep their former address; the cell is only hidden below, so
    // visibility, not the header, tells whether a cell is in use.
    if (aSource) {
        const uint16_t s = aSource->DataRec.ID;
        for (tSlot slot : {tSlot::csGain, tSlot::csReadout, tSlot::csPan, tSlot::csOn, tSlot::csNodeSolo, tSlot::csPrePost,
                           tSlot::csLinkPan, tSlot::csMixSafe, tSlot::csNodeSafe, tSlot::csKlang, tSlot::csKlangSolo,
                           tSlot::csNodal})
            if (tIndicator32* c = at(slot)) c->MessageHeader = WithChannelID(c->MessageHeader, s);
        // Groups and inputs keep their name in different modules, so the label's whole header is
        // rebuilt instead of only its channel bytes.
        const bool groups = SourceGroup() == ctGroupOutputs;
        if (tIndicator32* label = at(tSlot::csLabel))
            label->MessageHeader = WithChannelID(uint32_t{MasterParName} | uint32_t{groups ? MasterModName : MasterModInput} << 8, s);
    }
    // Pan and the dB readout are left out of this list because their visibility also depends on
    // the aux's stereo mode; SetAuxBussStereoMode decides it for cells that are present.
    for (tSlot slot : {tSlot::csGain, tSlot::csReadout, tSlot::csLabel, tSlot::csOn, tSlot::csNodal, tSlot::csPrePost})
        if (tIndicator32* c = at(slot)) c->SetVisible(Present);
    // A cell without a source shows nothing.
    if (!Present)
        for (tSlot slot : {tSlot::csPan, tSlot::csReadoutdB})
            if (tIndicator32* c = at(slot)) c->SetVisible(false);
}

tController* TAuxSendsMasterForm::GetMessageHeaderController(uint32_t aMessageHeader) const {
    const auto channelID = static_cast<uint16_t>(aMessageHeader >> 16);
    // In per-channel mode, and for headers that carry no channel, the base class's addressing
    // applies.
    if (!PerAuxBuss() || channelID == 0) return TAuxSendsForm::GetMessageHeaderController(aMessageHeader);
    tConsole* console = Console();
    if (!console) return nullptr;
    tControlID id;
    // Reverses the packing of WithChannelID: 0x05030CF2 gives parameter 242, module 12, channel 3
    // and type 5.
    id.Parameter = static_cast<uint8_t>(aMessageHeader);
    id.Module = static_cast<uint8_t>(aMessageHeader >> 8);
    // A send cell holds its source's address; its band is the form's aux.
    id.Band = id.Module == mtAuxSend && Channel ? static_cast<uint8_t>(Channel->DataRec.ID) : 0;
    id.Channel = static_cast<uint8_t>(channelID);
    id.ChannelType = static_cast<uint8_t>(channelID >> 8);
    return console->FindControllerID(id);
}

// Shows the dB readout in place of pan for a mono aux. It reads the visibility of gain and KLANG,
// so it has to run after the cells have been given their sources.
void TAuxSendsMasterForm::SetAuxBussStereoMode(const tChannel* Aux) {
    const bool mono = Aux && Aux->DataRec.StereoMode == 1;
    for (int32_t i = 0; i < SendCount; ++i) {
        const tIndicator32* gain = CellControl(i, tSlot::csGain);
        const bool present = gain && gain->Visible();
        const tIndicator32* klang = CellControl(i, tSlot::csKlang);
        if (tIndicator32* pan = CellControl(i, tSlot::csPan)) {
            // The KLANG indicator takes the place of the pan, so the two must not be visible
            // together.
            pan->SetVisible(present && !mono && !(klang && klang->Visible()));
            pan->OnChange = [this](TObject* S) { ControllerChange(S); };
        }
        if (tIndicator32* db = CellControl(i, tSlot::csReadoutdB)) db->SetVisible(present && mono);
    }
}

void TAuxSendsMasterForm::ConfigurePanel(tChannel* aChannel) {
    if (!PerAuxBuss()) {
        TAuxSendsForm::ConfigurePanel(aChannel);
        AuxNodesToFaders->SetVisible(false);
        return;
    }
    AuxNodesToFaders->SetVisible(false);
    // An open question refers to the channel shown until now, so it is closed before the panel
    // changes.
    if (ConfirmOpen()) ConfirmForm->Close();
    // Accepts IDs 0x0100 to 0x07FF, that is channel types 1 to 7. For other IDs, or no channel,
    // the labels and buttons keep their earlier state.
    if (!aChannel || aChannel->DataRec.ID < 256 || aChannel->DataRec.ID > 2047) return;
    if (nWS != 0) SetBounds(Left(), MasterSurfaceTop, Width(), Height());
    const uint16_t aux = aChannel->DataRec.ID;
    AuxSendsChannelLabel->MessageHeader = WithChannelID(uint32_t{MasterParName} | uint32_t{MasterModName} << 8, aux);
    SafeExpButton->MessageHeader = WithChannelID(uint32_t{MasterParSafe} | uint32_t{MasterModFader} << 8, aux);
    const bool groups = SourceGroup() == ctGroupOutputs;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{NodalProcessingLabel1, NodalProcessingLabel,
                                                                AddProcessingButton, BypassProcessingButton,
                                                                RemoveProcessingButton}) {
        // Processing can't be edited for group sources, so its controls are hidden and the buttons
        // also released; a hidden button left down would still steer later touches.
        c->SetVisible(!groups);
        if (groups && dynamic_cast<tPXButton32*>(c)) c->SetValue(0);
    }
    // SetAssignedSend ignores touches unless this is -1, so leaving an edit mode set with its
    // buttons hidden would block node assignment.
    if (groups) ProcessingEditMode = -1;
}

void TAuxSendsMasterForm::SetChannel(tChannel* aChannel) {
    SetRangeOffset();
    // Must come before the base call: the selected node is found through the controllers the cells
    // are bound to now, and rebinding would make it a node of the new channel.
    HideNodalExpanded(false);
    TAuxSendsForm::SetChannel(aChannel);
    // Redraws each cell through its On control, because AuxUpdateNodeState needs a sender that is
    // bound to a controller and carries the cell index.
    for (int32_t i = 0; i < SendCount; ++i)
        if (tIndicator32* on = CellControl(i, tSlot::csOn)) AuxUpdateNodeState(on);
    if (aChannel && PerAuxBuss()) SetAuxBussStereoMode(aChannel);
}

// ---- Node look ----

tAuxSendModule* TAuxSendsMasterForm::CellModule(int32_t SendIndex) const {
    // The module is reached through the controller bound to the gain, so the result follows
    // whatever the cell is connected to. It is null when the parent is not an aux send module.
    const tController* level = BoundController(CellControl(SendIndex, tSlot::csGain));
    return level ? dynamic_cast<tAuxSendModule*>(level->Parent) : nullptr;
}

// Colours one cell after its send's state. The sender may be any bound control of the cell; an
// unbound one leaves the look as it is.
void TAuxSendsMasterForm::AuxUpdateNodeState(TObject* Sender) {
    const auto* sender = dynamic_cast<const TControl*>(Sender);
    const tController* k = sender ? BoundController(sender) : nullptr;
    if (!k) return;
    // HelpContext of a cell's control holds the cell index.
    const int32_t cell = sender->HelpContext;
    tIndicator32* label = CellControl(cell, tSlot::csLabel);
    auto* readout = dynamic_cast<tPXLabel32*>(CellControl(cell, tSlot::csReadout));
    tIndicator32* prePost = CellControl(cell, tSlot::csPrePost);
    auto* gain = CellControl(cell, tSlot::csGain);
    const tIndicator32* mix = CellControl(cell, tSlot::csMixSafe);
    const tIndicator32* node = CellControl(cell, tSlot::csNodeSafe);
    // One safe is enough: the form-wide button, the cell's mix safe or its node safe.
    const bool safes = SafeExpButton->Value() != 0 || (mix && mix->Value() != 0) || (node && node->Value() != 0);
    if (!label) return;
    if (const auto* m = dynamic_cast<const tAuxSendModule*>(k->Parent)) {
        const tConsole* console = Console();
        const bool klangOn = m->KlangModeControl && MasterTrunc(m->KlangModeControl->NextValue) != 0;
        // A level of exactly -150 counts as dead, and so do the On values 0 and 2. A missing
        // controller also makes the pair dead.
        auto live = [](const tController* Level, const tController* On) {
            if (!Level || !On) return false;
            const int32_t on = MasterTrunc(On->NextValue);
            return Level->NextValue != -150.0f && on != 0 && on != 2;
        };
        // With KLANG on, a node needs both pairs of controls live. While the console bypasses
        // KLANG, the plain pair is taken as passed and only the KLANG pair decides.
        const bool skipPlain = klangOn && console && console->IsKlangEnabled() && console->IsKlangBypassed();
        const bool plain = skipPlain || live(m->GainControl, m->OnControl);
        const bool klang = !klangOn || live(m->KlangGainControl, m->KlangUnmuteControl);
        const bool isLive = plain && klang;
        label->Font().SetColor(isLive ? clWhite : MasterDeadText);
        if (prePost) prePost->Font().SetColor(isLive ? clWhite : clSilver);
        if (readout) {
            readout->Font().SetColor(isLive ? clWhite : MasterDeadText);
            readout->SetBorderColour2(isLive ? MasterLiveReadoutBorder : MasterDeadReadoutBorder);
        }
        if (gain) gain->SetGlyphs((isLive ? Image_AuxSendExpGain_On : Image_AuxSendExpGain_Off)->Glyphs());
        // Comes after the live or dead colour so that red wins on the label; the readout keeps
        // showing whether the node is live.
        if ((m->SafeControl && m->SafeControl->NextValue != 0) || safes) label->Font().SetColor(MasterSafeRed);
    } else if (k->ID.Module == MasterModFader) {
        // This controller is not part of a send, so there is no level to judge. Without a safe the
        // label takes the readout's current colour.
        label->Font().SetColor(safes ? MasterSafeRed : readout ? readout->Font().Color() : clWhite);
    }
    label->Invalidate();
}

void TAuxSendsMasterForm::AllSafeValueChange(TObject*) {
    for (int32_t i = 0; i < SendCount; ++i)
        if (tIndicator32* on = CellControl(i, tSlot::csOn)) AuxSafeTallyButtonValueChange(on);
}

void TAuxSendsMasterForm::AuxSafeTallyButtonValueChange(TObject* Sender) { AuxUpdateNodeState(Sender); }

void TAuxSendsMasterForm::AuxOnButtonValueChange(TObject* Sender) {
    TAuxSendsForm::AuxOnButtonValueChange(Sender);
    AuxUpdateNodeState(Sender);
}

void TAuxSendsMasterForm::AuxSendGainValueChange(TObject* Sender) { AuxUpdateNodeState(Sender); }

void TAuxSendsMasterForm::ControllerChange(TObject* Sender) {
    TAuxSendsForm::ControllerChange(Sender);
    const auto* c = dynamic_cast<const tIndicator32*>(Sender);
    // A change of a safe parameter alters the colour of all cells, not just the sender's, so the
    // grid is redrawn before the sender's own cell.
    if (c && static_cast<uint8_t>(c->MessageHeader) == MasterParSafe) AllSafeValueChange(Sender);
    AuxUpdateNodeState(Sender);
}

// ---- Nodes on the touch-turn encoder ----

bool TAuxSendsMasterForm::AnySurfaceShift() const {
    for (int32_t s = 0; s < ChannelFormScreens; ++s)
        if (SecondFunctionActive(s)) return true;
    return false;
}

// Toggles a node's place on the touch-turn encoder. Nothing happens while processing is being
// edited or solo is down, since a touch on a cell then has another purpose.
void TAuxSendsMasterForm::SetAssignedSend(int32_t SendIndex) {
    if (ProcessingEditMode != -1 || AuxSendSoloButton->Value() != 0) return;
    if (SendIndex < 0 || SendIndex > 255) return;
    tAuxNodesFormCalls& nodes = AuxNodesFormCalls();
    if (nodes.NodeAssigned(SendIndex)) {
        nodes.SetNodeAssigned(SendIndex, false);
        // The encoder is released only when the last node has gone; until then the remaining nodes
        // still use it.
        if (!nodes.AnyNodeAssigned()) TouchTurnerCalls().TouchTurnerRelease(Owner());
    } else {
        if (ConsoleMapGlobals().ConsoleRec.ExtraOptions & MasterSingleOption) nodes.ClearNodeAssignments();
        // Asked before the new node is entered, so the encoder is claimed just for the first one.
        // In single mode the clearing above makes each new node a first one.
        if (!nodes.AnyNodeAssigned()) nodes.AssignTouchTurn();
        nodes.SetNodeAssigned(SendIndex, true);
    }
    SetSendHighlights(SendIndex);
    nodes.CheckAssignClear();
}

void TAuxSendsMasterForm::SetSendHighlights(int32_t SendIndex) {
    tIndicator32* gain = CellControl(SendIndex, tSlot::csGain);
    if (!gain) return;
    tIndicator32* pan = CellControl(SendIndex, tSlot::csPan);
    tIndicator32* prePost = CellControl(SendIndex, tSlot::csPrePost);
    const tIndicator32* readout = CellControl(SendIndex, tSlot::csReadout);
    const bool shift = AnySurfaceShift();
    const bool framed = AuxNodesFormCalls().NodeAssigned(SendIndex) && shift;
    if (AuxNodesFormCalls().NodeAssigned(SendIndex)) {
        // Gain glyphs: 0 for an unassigned node, 1 for one the encoder turns now, 3 for one that
        // is assigned while shift is held or the touch-turn is elsewhere. Under shift the pan is
        // highlighted instead.
        gain->SetGlyphIndex(AuxNodesFormCalls().TouchTurnOnPanel() && !shift ? 1 : 3);
        if (pan && pan->Visible()) pan->SetGlyphIndex(shift ? 1 : 0);
    } else {
        gain->SetGlyphIndex(0);
        if (pan) pan->SetGlyphIndex(0);
    }
    if (prePost && readout) {
        // The framed label starts one pixel higher and is two taller, 16 instead of 14, so its
        // one-pixel border fits around the text without covering it.
        prePost->SetBounds(prePost->Left(), readout->Top() - (framed ? 2 : 1), prePost->Width(), framed ? 16 : 14);
        prePost->SetBorderSize(framed ? 1 : 0);
    }
}

void TAuxSendsMasterForm::RefreshSendHighlights() {
    for (int32_t i = 0; i < SendCount; ++i) SetSendHighlights(i);
    if (TouchTurnHolderCalls().AuxNodesTouchTurnActive()) AuxNodesFormCalls().DisplayTouchTurn();
}

// The argument is ignored: SetSendHighlights asks every screen for its shift state, so a shift
// held on another surface still counts.
void TAuxSendsMasterForm::SwitchShiftIndicators(bool) {
    if (Channel) RefreshSendHighlights();
}

void TAuxSendsMasterForm::umTouchScreen(TMessage& Message) {
    // The base handler may end up destroying this form, so the token is taken first and checked
    // before any member is used again.
    std::weak_ptr<bool> alive = AliveToken();
    TAuxSendsForm::umTouchScreen(Message);
    if (alive.expired()) return;
    // Takes the touch-turn back when nodes are still assigned but something else has claimed the
    // encoder.
    if (AuxNodesFormCalls().AnyNodeAssigned() && !AuxNodesFormCalls().TouchTurnOnPanel()) AuxNodesFormCalls().AssignTouchTurn();
}

// ---- The selected node ----

tAuxSendModule* TAuxSendsMasterForm::SelectedAuxModule() const {
    // The index can be outside the grid when nothing is selected, or after the number of cells has
    // shrunk; both give null.
    if (LastSelectedSendIndex < 0 || LastSelectedSendIndex >= SendCount) return nullptr;
    return CellModule(LastSelectedSendIndex);
}

void TAuxSendsMasterForm::AuxSendGainTouch(TObject* Sender) {
    const auto* c = dynamic_cast<const TControl*>(Sender);
    if (!c) return;
    const int32_t k = c->HelpContext;
    // Compared before the base handler runs, while the index still names the earlier selection.
    // Solo and bypass belong to that node and end when another is touched.
    if (k != LastSelectedSendIndex) {
        CancelNodalSolo();
        CancelNodalBypass();
    }
    TAuxSendsForm::AuxSendGainTouch(Sender);
    tAuxSendModule* m = CellModule(k);
    // A node with its insert on gets its form on the surfaces. Otherwise the forms are closed with
    // force, as they may still belong to the node selected before.
    if (m && m->NodalInsertControl && m->NodalInsertControl->OutputValue != 0) DisplayNodalExpanded(*m);
    else HideNodalExpanded(true);
}

void TAuxSendsMasterForm::HighlightNode(int32_t SendIndex, bool WithNP) {
    TAuxSendsForm::HighlightNode(SendIndex, WithNP);
    const bool cell = SendIndex >= 0 && SendIndex < SendCount;
    tAuxNodesFormCalls& nodes = AuxNodesFormCalls();
    if (cell && nodes.FollowSelection()) {
        if (PerAuxBuss()) {
            // Cells count from 0 and channels from 1: with offset 128, cell 0 is channel 129. The
            // lookup is by number, so it doesn't depend on the cell being bound.
            nodes.SetLastSourceChannel(Source(ChannelOffset + SendIndex + 1));
        } else if (const tConsole* console = Console()) {
            nodes.SetLastAuxBussChannel(console->FindChannel(ctAuxOutputs, static_cast<uint16_t>(ChannelOffset + SendIndex + 1)));
        }
    }
    // An index outside the grid means no node is highlighted, so there is nothing to bring to the
    // surface.
    if (nodes.AuxNodesFormOpen()) nodes.EnableBringToSurface(cell);
}

void TAuxSendsMasterForm::AuxNodeFormChanged(TObject*) {
    const tAuxSendModule* selected = SelectedAuxModule();
    bool withNP = false;
    for (int32_t s = 1; s <= MasterLastNodeScreen && selected; ++s) {
        const auto* node = dynamic_cast<const TAuxNodeExpandedForm*>(ChannelFormGlobals().Screens[static_cast<size_t>(s)].AuxNodeForm);
        // A form that is closing may still sit in its slot, so it doesn't count as showing the
        // node.
        if (node && node->AuxSendModule == selected && !node->Closing) withNP = true;
    }
    HighlightNode(LastSelectedSendIndex, withNP);
}

// Shows the node on each surface screen that has a strip for its channel, and closes the node form
// on screens that have none, so no screen is left with the form of another node. Does nothing
// unless the aux nodes form is open.
void TAuxSendsMasterForm::DisplayNodalExpanded(tModule& Module) {
    if (!AuxNodesFormCalls().AuxNodesFormOpen()) return;
    for (int32_t s = FirstNodeScreen(); s <= MasterLastNodeScreen; ++s) {
        tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(s)];
        if (TChannelForm* strip = FindSurfaceStripForm(Module, s)) {
            CloseExpandedForms(s, screen.AuxNodeForm);
            strip->DisplayAuxNodeExpanded(Module);
        } else if (screen.AuxNodeForm) {
            screen.AuxNodeForm->Close();
        }
    }
}

// Without ForceClose only forms of the selected node are closed; with it, every node form on these
// screens.
void TAuxSendsMasterForm::HideNodalExpanded(bool ForceClose) {
    const tAuxSendModule* selected = SelectedAuxModule();
    for (int32_t s = FirstNodeScreen(); s <= MasterLastNodeScreen; ++s) {
        // A reference to the slot itself, so that clearing it below empties the screen's entry.
        TTouchForm*& slot = ChannelFormGlobals().Screens[static_cast<size_t>(s)].AuxNodeForm;
        auto* node = dynamic_cast<TAuxNodeExpandedForm*>(slot);
        // Skipping forms that are already closing keeps Close from being called a second time on
        // the same form.
        if (!node || node->Closing) continue;
        if (!ForceClose && node->AuxSendModule != selected) continue;
        node->Close();
        slot = nullptr;
    }
}

// ---- KLANG and processing per aux buss ----

void TAuxSendsMasterForm::HandleKlangTouched(tController* KlangModeControl) {
    const tConsole* console = Console();
    if (!AuxNodesFormCalls().AuxNodesFormOpen() || !console || !console->IsKlangEnabled() || !KlangModeControl) return;
    tModule* send = KlangModeControl->Parent;
    if (!send) return;
    for (int32_t s = 1; s <= MasterLastNodeScreen; ++s) {
        tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(s)];
        // A screen that shows a node form keeps it; KLANG forms are opened or closed only on the
        // others.
        if (screen.AuxNodeForm) continue;
        TChannelForm* strip = FindSurfaceStripForm(*send, s);
        if (!strip) continue;
        CloseExpandedForms(s, screen.KlangForm);
        // The new mode decides: a value other than 0 opens the KLANG form for this send, 0 closes
        // the one that is there.
        if (MasterTrunc(KlangModeControl->OutputValue) != 0) strip->DisplayKlangExpanded(*send, s);
        else if (screen.KlangForm) screen.KlangForm->Close();
    }
}

void TAuxSendsMasterForm::SwitchKlangAssignment(int32_t SendIndex, bool isAssigned) {
    if (!PerAuxBuss()) {
        TAuxSendsForm::SwitchKlangAssignment(SendIndex, isAssigned);
        return;
    }
    tIndicator32* indicator = CellControl(SendIndex, tSlot::csKlang);
    const tConsole* console = Console();
    if (!indicator || !Channel || !console) return;
    const bool bypassed = console->IsKlangBypassed();
    const tIndicator32* solo = CellControl(SendIndex, tSlot::csKlangSolo);
    indicator->SetVisible(isAssigned);
    indicator->SetEnabled(!bypassed);
    // The value selects the look: 1 for an assigned node, 2 when its KLANG solo is on as well.
    indicator->SetValue((solo && solo->Value() != 0 ? 1 : 0) + (isAssigned ? 1 : 0));
    if (tIndicator32* pan = CellControl(SendIndex, tSlot::csPan)) pan->SetVisible(!isAssigned && Channel->DataRec.StereoMode >= 2);
    const bool klang = isAssigned && !bypassed;
    auto withParameter = [](uint32_t Header, uint8_t P) { return (Header & ~0xFFu) | P; };
    // Gain and readout move to parameter 12 and On to 13 while KLANG is in use, and return to 1
    // and 2 otherwise or while bypassed. Only the low byte of the header changes, so the cell
    // keeps its source.
    for (tSlot slot : {tSlot::csGain, tSlot::csReadout})
        if (tIndicator32* c = CellControl(SendIndex, slot)) ReconnectControl(*c, withParameter(c->MessageHeader, klang ? 12 : MasterParLevel));
    if (tIndicator32* on = CellControl(SendIndex, tSlot::csOn)) ReconnectControl(*on, withParameter(on->MessageHeader, klang ? 13 : MasterParOn));
    // Comes last, after the headers and connections have changed, so that the assignment works
    // with the new controllers.
    AssignModuleControllers(nWS);
}

void TAuxSendsMasterForm::ConfirmChangeProcessing(int32_t SendIndex) {
    if (!PerAuxBuss()) {
        TAuxSendsForm::ConfirmChangeProcessing(SendIndex);
        return;
    }
    // Counts from 0 over all sources and includes the offset: cell 5 at offset 128 gives 133,
    // which is source channel 134.
    const int32_t n = ChannelOffset + SendIndex;
    const tChannel* source = Source(n + 1);
    const tIndicator32* gain = CellControl(SendIndex, tSlot::csGain);
    if (!source || !Channel || !gain) return;
    auto name = [](const tChannel& C) {
        const std::string plain = C.GetDefaultChannelName(), title = C.DataRec.Title.str();
        // An untitled channel bears its default name as title, so the name is not written twice.
        return title == plain ? plain : plain + " " + title;
    };
    std::string message = RemoveProcessingButton->Value() != 0 ? "Do you want to remove processing from this node?\r\n"
                                                               : "Do you want to add processing to this node?\r\n";
    // The text is cut to 255 characters, since titles can make it long.
    message = (message + name(*source) + " to " + name(*Channel)).substr(0, 255);
    TRect at = gain->TouchRect;
    // TouchRect is relative to the sends frame. Adding the frame's position moves it into the
    // form, and adding its own height puts the question just below the gain.
    const int32_t dx = AuxSendsExpFrame->Left(), dy = AuxSendsExpFrame->Top() + at.Height();
    at = {at.Left + dx, at.Top + dy, at.Right + dx, at.Bottom + dy};
    std::weak_ptr<bool> alive = AliveToken();
    // The answer can arrive after the form has gone, so the callback holds a weak token and checks
    // it before touching the form.
    ConfirmForm = ShowConfirmForm(this, at, message, nullptr, [this, alive](tConfirmForm* Sender, bool Confirmed) {
        if (!alive.expired()) ChangeProcessingConfirmed(Sender, Confirmed);
    });
    if (!ConfirmForm) return;
    ConfirmSourceIndex = n;
    ConfirmFormAlive = ConfirmForm->AliveToken();
    // The buttons are locked until the answer, because their state at that time decides between
    // adding and removing.
    for (tPXButton32* b : {AddProcessingButton, BypassProcessingButton, RemoveProcessingButton}) b->SetEnabled(false);
}

void TAuxSendsMasterForm::ChangeProcessingConfirmed(tConfirmForm* Sender, bool Confirmed) {
    if (!PerAuxBuss()) {
        // The node the question was about: the channel's send to the aux the commands number.
        auto* node = Channel ? dynamic_cast<tAuxSendModule*>(Channel->FindModule(mtAuxSend, static_cast<uint8_t>(ConfirmAuxIndex + 1)))
                             : nullptr;
        // Read before the base handler, together with the node, so both still describe the
        // question that was asked.
        const bool adding = RemoveProcessingButton->Value() == 0;
        TAuxSendsForm::ChangeProcessingConfirmed(Sender, Confirmed);
        if (Confirmed && adding && node) DisplayNodalExpanded(*node);
        return;
    }
    // The buttons are freed for either answer, ahead of any early return, or a refusal would leave
    // them locked.
    for (tPXButton32* b : {AddProcessingButton, BypassProcessingButton, RemoveProcessingButton}) b->SetEnabled(true);
    const int32_t n = ConfirmSourceIndex;
    ConfirmForm = nullptr;
    ConfirmFormAlive.reset();
    // Taking the offset away again gives the cell, 133 - 128 = 5, and the module is looked up
    // afresh, as the cell may have been rebound while the question was open.
    tAuxSendModule* m = CellModule(n - ChannelOffset);
    const tChannel* source = m ? m->Channel() : nullptr;
    const uint8_t type = source ? static_cast<uint8_t>(source->DataRec.ID >> 8) : 0;
    // Only sources of types 1 to 4 go on to the nodal commands. A cell without a module has type 0
    // and stops here too.
    if (!Confirmed || !m || !Channel || type < MasterFirstInputType || type > MasterLastInputType) return;
    // The nodal commands find the aux by its channel number less one (aux IDs start at 0500), not
    // by its logical number: that would change the next aux's node.
    const int32_t auxIndex = static_cast<uint8_t>(Channel->DataRec.ID) - 1;
    if (RemoveProcessingButton->Value() != 0) {
        RemoveNodalProcessor(nullptr, RemoveNodalProcessorCommand, auxIndex, source->DataRec.ID, true);
        return;
    }
    AddNodalProcessor(nullptr, AddNodalProcessorCommand, auxIndex, source->DataRec.ID, true);
    // Opens the node's form straight after adding; removal returns earlier and opens nothing.
    DisplayNodalExpanded(*m);
}

// ---- Closing, painting, diagnostics ----

void TAuxSendsMasterForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Runs before the base closes the form, because the selected node can only be found while the
    // cells are still bound.
    HideNodalExpanded(false);
    const tAuxSendModule* selected = SelectedAuxModule();
    for (int32_t s = 1; s <= Globals().SurfaceCount && s < ChannelFormScreens; ++s) {
        tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(s)];
        const auto* klang = dynamic_cast<const TChannelForm*>(screen.KlangForm);
        // A screen with an aux sends form of its own keeps its KLANG form. On the others it is
        // closed only if both channel and send number match the selected node.
        if (!klang || screen.AuxSendsForm || !selected) continue;
        if (klang->Channel == selected->Channel() && klang->AssignedSend == selected->ID.Band) screen.KlangForm->Close();
    }
    TAuxSendsForm::FormClose(Sender, Action);
}

void TAuxSendsMasterForm::FormPaint(TObject* Sender) {
    TAuxSendsForm::FormPaint(Sender);
    TCanvas& canvas = Canvas();
    canvas.Pen.Color = clBlack;
    // Draws the black left and right edges after the base has painted, so they lie on top. The
    // last visible column is the width less one.
    for (int32_t x : {0, ClientWidth() - 1}) {
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, ClientHeight());
    }
}

std::string TAuxSendsMasterForm::ControlIDToString(const tControlID& ControlID) {
    auto padded = [](uint8_t V) {
        char text[8];
        // Pads to three places so that listed IDs line up: 12 becomes a space and 12. A byte has
        // at most three digits, so the buffer can't overflow.
        std::snprintf(text, sizeof text, "%3u", static_cast<unsigned>(V));
        return std::string(text);
    };
    return "parameter: " + padded(ControlID.Parameter) + ", module: " + padded(ControlID.Module) + ", band: " +
           padded(ControlID.Band) + ", ch #" + padded(ControlID.Channel) + ", type: " + padded(ControlID.ChannelType);
}

} // namespace zx
