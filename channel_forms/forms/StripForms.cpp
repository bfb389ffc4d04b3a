/*
 * Builds the forms that stand for channels on a surface's strips, and answers the surface code's
 * calls to them. A bank record keeps a number per strip instead of a pointer: Remember hands it
 * out, and Lookup turns it back into a form, or into null once the form is gone. CreateStripForm
 * picks the kind of form by channel group; CreateStripChannelForm places it and binds the channel.
 * SetSurfaceChannelForm lays out a multi-channel and its members instead, and StripFormOn prefers
 * those strips while the surface is unfolded. RegisterStripFormCalls has to run before calls
 * through tStripFormCalls arrive here.
 */
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/MasterFaders.h"
#include "channel_forms/forms/AuxChannel.h"
#include "channel_forms/forms/AuxChannelVantle.h"
#include "channel_forms/forms/CGChannel.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/MatrixChannel.h"
#include "channel_forms/forms/MatrixChannelVantle.h"
#include "channel_forms/forms/SoloChanstrip.h"
#include "channel_forms/forms/TalkbackInputChannel.h"

#include <initializer_list>
#include <map>
#include <memory>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ExternalCalls.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "platform/UnitState.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/LCDMenus.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/SurfaceLayerUnit.h"

namespace zx {

namespace {

// Strip pitch of the layer panels.
constexpr int32_t StripFormsStripPitch = 85;
// The dynamics LCD of a channel section, which shows the selected channel.
constexpr uint16_t DynamicsLCDObject = 36;
// A panner row (module 13, parameter 35) and the pan knob's header.
constexpr uint32_t PanRowID = 3363, PanKnobHeader = 515;
constexpr int32_t StripFormsStripHeight = 1105;
// The blank strip: 84 wide, its fader frame below its background, its background of no kind.
constexpr int32_t BlankFormWidth = 84, BlankFrameTop = 769, BlankFrameHeight = 338, BlankKind = -1;
constexpr TColor BlankFrameColour = 3158064, BlankGradColour = 4210752;

// The strip forms the bank records refer to, by the reference stored in ChannelForms.
struct tStripFormRef {
    // Not owned: the pointer may be used only while Alive has not expired, which is why Lookup
    // tests the token before it hands the form out.
    TChannelForm* Form = nullptr;
    std::weak_ptr<bool> Alive;
};
struct tStripFormsState {
    // Keyed by the number stored in a bank record's ChannelForms. An entry can outlive its form
    // until a Lookup or a close of the strip removes it.
    std::map<uint32_t, tStripFormRef> Forms;
    // The number given out last. 0 is never given out, because a 0 in a bank record means that the
    // strip has no form.
    uint32_t LastReference = 0;
};
// The state is a local static, so it is built on first use and does not depend on the order in
// which static objects are initialised.
tStripFormsState& State() {
    static tStripFormsState s;
    return s;
}
// The constant exists for the call in its initialiser. The reset drops the references and starts
// the numbering at 1 again, so a number kept across a reset could name a different strip form
// later.
[[maybe_unused]] const bool StripFormsResetRegistered = RegisterUnitReset("StripForms", [] { State() = tStripFormsState(); });

// Gives the form a fresh number, even if it already has one. When the counter wraps from
// 0xFFFFFFFF to 0 it is stepped once more, so the next reference is 1 and the "no form" value is
// skipped.
uint32_t Remember(TChannelForm& Form) {
    tStripFormsState& s = State();
    if (++s.LastReference == 0) ++s.LastReference;
    s.Forms[s.LastReference] = {&Form, Form.AliveToken()};
    return s.LastReference;
}

// Unknown numbers and forms that are gone both give null. A dead entry is erased on the way, while
// the bank record keeps its old number; later lookups of that number simply find nothing.
TChannelForm* Lookup(uint32_t Reference) {
    auto it = State().Forms.find(Reference);
    if (it == State().Forms.end()) return nullptr;
    if (it->second.Alive.expired()) {
        State().Forms.erase(it);
        return nullptr;
    }
    return it->second.Form;
}

// Channel groups with a strip kind of their own.
inline constexpr uint8_t cgInputs = 1, cgControlGroups = 10, cgSolo = 11, cgTalkback = 12, cgSoft = 13, cgMultis = 18;

bool ViewsProcessing(uint8_t ViewOptions) { return (ViewOptions & cvoProcessingView) != 0; }

// Outputs that carry a talk path show as aux strips, the rest as matrix strips.
bool TalksLikeAnAux(const tChannel& Channel) {
    // The cast gives null both for a missing fader module and for one of another type, so such an
    // output counts as a matrix strip.
    const auto* fader = dynamic_cast<const tFaderModule*>(Channel.FaderModule);
    return fader && fader->IsTalkValid();
}

// The output strip of the kind, showing Legs legs.
TChannelForm* OutputStripForm(TComponent* Owner, bool Aux, bool Branded, uint8_t Legs) {
    // The width is set before the strip has a channel: CreateStripForm passes in the channel's
    // StereoMode, and the channel itself is bound later by CreateStripChannelForm.
    if (!Aux) {
        TMatrixChannelForm* form = Branded ? CreateForm<TMatrixChannelVantleForm>(Owner) : CreateForm<TMatrixChannelForm>(Owner);
        form->DisplayStereoMode = Legs;
        return form;
    }
    TAuxChannelForm* form = Branded ? CreateForm<TAuxChannelVantleForm>(Owner) : CreateForm<TAuxChannelForm>(Owner);
    form->DisplayStereoMode = Legs;
    return form;
}

// The strip of the multi-channel's member: inputs and outputs of groups 5..7 have one.
TChannelForm* MemberStripForm(TComponent* Owner, tChannel* Member, bool Viewing) {
    // A missing member gets group 0, which matches neither branch below, so it ends up as a blank
    // strip instead of leaving a hole in the unfold.
    const uint8_t group = Member ? Member->ChannelGroup() : 0;
    TChannelForm* form = nullptr;
    if (group == cgInputs) {
        auto* input = CreateForm<TInputChannelForm>(Owner);
        input->UnfoldedMulti = true;
        form = input;
    } else if (group >= 5 && group <= 7) {
        // The legs keep the name-and-fader strip of their kind.
        TFaderStripForm* leg = CreateForm<TFaderStripForm>(Owner);
        // The leg is a plain fader strip that carries the matrix strip's name, so code that looks
        // a form up by name or compares names sees a matrix strip although the class differs.
        leg->SetName(VantleProcessingEnabled() ? "MatrixChannelVantleForm" : "MatrixChannelForm");
        leg->StereoMode = 1;
        form = leg;
    }
    if (!form) {
        TChannelForm* blank = CreateForm<TBlankChannelForm>(Owner);
        blank->SetChannel(nullptr);
        return blank;
    }
    // The viewing flag goes in before the channel, and the processing display is switched on after
    // it, so that the display has a channel to show. CreateStripChannelForm keeps the same order.
    form->ViewingVantle = Viewing;
    form->SetChannel(Member);
    if (Viewing && VantleProcessingEnabled()) form->DisplayVantleProcessing(true);
    return form;
}

// The first strip form among Control's owners.
TChannelForm* OwningStripForm(TComponent* Control) {
    // The walk starts at Control itself, so a strip form passed in is its own answer. A null
    // Control, or an owner chain without a strip form, gives null.
    for (TComponent* c = Control; c; c = c->Owner())
        if (auto* form = dynamic_cast<TChannelForm*>(c)) return form;
    return nullptr;
}

// The row the quick-select keys send for the gains: the input gain.
constexpr uint32_t GainsRowID = 390;

// Console types whose strips keep their own top row when the gains are asked for.
bool KeepsTopRowForGains(uint8_t ConsoleType) {
    // Types 17 and 21 fall between the ranges and do not keep their top row.
    return ConsoleType == 16 || (ConsoleType >= 18 && ConsoleType <= 20) || (ConsoleType >= 22 && ConsoleType <= 27);
}

// The row a strip takes for a quick select of Requested: Row, or its own top row where the
// gains are asked for on a console that keeps it; an aux send row on the strip's own send.
uint32_t StripRow(const TChannelForm& Form, uint32_t Row, uint32_t Requested) {
    // This swap comes before the aux send test, so a top row that is itself an aux send row also
    // gets the strip's send number below. Requested is resolved through the form first, since a
    // strip may answer a request with another row.
    if (KeepsTopRowForGains(Session().ConsoleType) && Form.GetAssignableRowID(Requested) == GainsRowID)
        Row = static_cast<uint32_t>(Form.AssignedRowIDs[0]);
    // A row ID holds the parameter in bits 0 to 7, the module in bits 8 to 15 and the send in bits
    // 16 to 23. The mask clears just the send: with AssignedSend 3, a row 0x0000MM05, where MM is
    // mtAuxSend, becomes 0x0003MM05.
    if (static_cast<uint8_t>(Row >> 8) == mtAuxSend) Row = (Row & 0xFF00FFFFu) | uint32_t{Form.AssignedSend} << 16;
    return Row;
}

// The surface code knows a strip by bank index or by surface number, and by a strip number that
// counts from 1; each call resolves these to a form and passes the work on. Calls by bank index
// reach the bank's own strips even while the surface is unfolded, whereas calls that go through
// StripFormOn reach the unfold strips then. In the plain forwarding calls, the result says whether
// a strip form was found, not whether it changed anything.
class tStripForms : public tStripFormCalls {
public:
    bool CreateStripChannelForm(int32_t S, int32_t Layer, int32_t Bank, int32_t Strip) override {
        tChannelBanks* banks = ChannelBanks();
        TSurfaceForm* surface = SurfaceFormOf(S);
        const int16_t* slot = tFaderBanks::Slot(S, Layer, Bank);
        tChannelBankRec* bank = banks && slot ? banks->Bank(*slot) : nullptr;
        if (!surface || !bank || Strip < 1 || Strip > BankStrips) return false;
        // A reference into the surface's table, so that a panel made by CreateLayerForm shows up
        // in it at once. Layer counts from 0 here and Bank from 1. The second test catches a panel
        // that could not be made.
        TSurfaceLayerForm*& panel = surface->LayerForms[static_cast<size_t>(Layer)][static_cast<size_t>(Bank - 1)];
        if (!panel) surface->CreateLayerForm(Layer, Bank);
        if (!panel) return false;
        const size_t j = static_cast<size_t>(Strip - 1);
        tConsole* console = Console();
        tChannel* channel = console && bank->ChannelIDs[j] ? console->FindChannelID(bank->ChannelIDs[j]) : nullptr;
        // A strip whose channel is gone is empty from now on.
        if (!channel) bank->ChannelIDs[j] = 0;
        TChannelForm* form = CreateStripForm(surface, channel, bank->ChannelViewOptions[j]);
        // A kind without a strip of its own leaves the strip empty as well.
        if (dynamic_cast<TBlankChannelForm*>(form)) {
            // Clearing the ID keeps the bank record in step with what is shown: the next build of
            // this strip finds no channel and goes straight to a blank. The local pointer is
            // cleared too, so the blank form is not given a channel below.
            bank->ChannelIDs[j] = 0;
            channel = nullptr;
        }
        bank->ChannelForms[j] = Remember(*form);
        // Surface, strip number and parent are set before the channel, so whatever SetChannel
        // triggers already finds the strip in its place.
        form->nWS = static_cast<uint8_t>(S);
        form->nStrip = static_cast<uint8_t>(Strip);
        form->SetParent(panel);
        form->SetBounds(StripFormLeft(Strip, 1.0), 0, StripFormsStripPitch, StripFormsStripHeight);
        form->SetChannel(channel);
        if (form->ViewingVantle && VantleProcessingEnabled()) form->DisplayVantleProcessing(true);
        if (form->MainFaderFrame) {
            form->MainFaderFrame->Fader->Mark1Pos = 6;
            form->MainFaderFrame->Fader->Mark2Pos = 17;
        }
        form->Show();
        return true;
    }
    bool AssignChannelFader(int32_t BankIndex, int32_t S, int32_t Strip) override {
        TChannelForm* form = BankStripForm(BankIndex, Strip);
        if (form) form->AssignChannelFader(S, Strip);
        return form != nullptr;
    }
    bool AssignChannelStrip(int32_t BankIndex, int32_t S, int32_t Strip) override {
        TChannelForm* form = BankStripForm(BankIndex, Strip);
        if (form) form->AssignChannelStrip(S, Strip);
        return form != nullptr;
    }
    bool AssignModules(int32_t BankIndex, int32_t S, int32_t Strip) override {
        TChannelForm* form = BankStripForm(BankIndex, Strip);
        if (!form) return false;
        // AssignModules takes its surface from nWS and not from a parameter, as the blank strip's
        // version shows, so the number must be stored first.
        form->nWS = static_cast<uint8_t>(S);
        form->AssignModules();
        return true;
    }
    bool SwitchProcessingView(int32_t BankIndex, int32_t Strip, bool View) override {
        TChannelForm* form = BankStripForm(BankIndex, Strip);
        if (form) form->SwitchProcessingView(View);
        return form != nullptr;
    }
    // The unfold strips of the multi pass it to the member strips right of them.
    void SwitchMemberProcessingView(tChannel& Main, tChannel& Member, bool View) override {
        // Several screens may have the same multi unfolded, so the search does not stop at the
        // first match. The unfold strip is recognised by its tUnfoldStrip side and by its channel
        // being Main; a null form fails the cast, so form is not read then.
        bool reached = false;
        for (int32_t s = 0; s < ChannelFormScreens; ++s) {
            TSurfaceForm* surface = SurfaceFormOf(s);
            if (!surface || !surface->Unfolded()) continue;
            for (int32_t j = 1; j <= BankStrips; ++j) {
                auto* form = dynamic_cast<TChannelForm*>(surface->UnfoldForm(j));
                if (auto* unfold = dynamic_cast<tUnfoldStrip*>(form); unfold && form->Channel == &Main) {
                    unfold->SwitchMemberProcessingView(Member, View);
                    reached = true;
                }
            }
        }
        // Member strips shown without an unfold strip of their multi switch on their own.
        if (!reached) SwitchUnfoldedMemberProcessingView(Member, View);
    }
    bool SurfaceKey(int32_t BankIndex, int32_t Strip, uint32_t WParam, int32_t LParam) override {
        TChannelForm* form = BankStripForm(BankIndex, Strip);
        if (form) form->Perform(umWSController, WParam, LParam);
        return form != nullptr;
    }
    TCustomForm* CreateOverviewStrip(TWinControl* Owner, bool Large) override {
        TOverviewChannelForm* form = Large ? CreateForm<TOverviewX2ChannelForm>(Owner) : CreateForm<TOverviewChannelForm>(Owner);
        form->SetParent(Owner);
        return form;
    }
    void SetOverviewStripChannel(TCustomForm* Strip, tChannel* Channel) override {
        if (auto* form = dynamic_cast<TOverviewChannelForm*>(Strip)) form->SetChannel(Channel);
    }
    void BankActivated(int32_t BankIndex) override {
        for (int32_t j = 1; j <= BankStrips; ++j)
            if (TChannelForm* form = BankStripForm(BankIndex, j)) form->BankActivated();
    }
    void CloseStripForm(int32_t BankIndex, int32_t Strip) override {
        tChannelBanks* banks = ChannelBanks();
        tChannelBankRec* bank = banks ? banks->Bank(BankIndex) : nullptr;
        if (!bank || Strip < 1 || Strip > BankStrips) return;
        // A reference to the slot itself, so the last line empties the bank record. The entry is
        // erased even when the form was already gone. With an empty slot the erase finds nothing,
        // because 0 is never a key.
        uint32_t& ref = bank->ChannelForms[static_cast<size_t>(Strip - 1)];
        if (TChannelForm* form = ref ? Lookup(ref) : nullptr) form->Close();
        State().Forms.erase(ref);
        ref = 0;
    }
    bool AssignStripLCD(int32_t S, int32_t Strip) override {
        TChannelForm* form = SurfaceFormOf(S) ? StripFormOn(S, Strip) : nullptr;
        if (form) form->AssignChannelLCD(S, Strip);
        return form != nullptr;
    }
    // Null means either that there is no strip form or that the strip is empty; a caller that must
    // tell these apart needs another call.
    tChannel* StripChannel(int32_t S, int32_t Strip) override {
        TChannelForm* form = SurfaceFormOf(S) ? StripFormOn(S, Strip) : nullptr;
        return form ? form->Channel : nullptr;
    }
    bool SwitchStripRow(int32_t S, int32_t Strip, uint32_t RowID) override {
        TChannelForm* form = SurfaceFormOf(S) ? StripFormOn(S, Strip) : nullptr;
        if (!form) return false;
        // The raw RowID goes along as the request because StripRow resolves it again to see
        // whether the gains were asked for.
        form->SwitchAssignedRow(StripRow(*form, form->GetAssignableRowID(RowID), RowID));
        return true;
    }
    bool AssignStripRow(int32_t S, int32_t Strip, int32_t Row) override {
        TChannelForm* form = SurfaceFormOf(S) ? StripFormOn(S, Strip) : nullptr;
        if (!form) return false;
        form->AssignRow(Row);
        return true;
    }
    // Stores the row in the strip's entry 1 without assigning any control; AssignStripRow does
    // that. An aux send row is left unlocked, and other rows are locked. The three reference
    // parameters are written only on success, so on false the caller still has its own values.
    bool SetStripRow(int32_t BankIndex, int32_t Strip, uint32_t RowID, uint32_t& Row, bool& Locked,
                     int32_t& Surface) override {
        TChannelForm* form = BankStripForm(BankIndex, Strip);
        if (!form) return false;
        Row = StripRow(*form, RowID, RowID);
        Locked = static_cast<uint8_t>(Row >> 8) != mtAuxSend;
        form->AssignedRowIDs[1] = static_cast<int32_t>(Row);
        form->AssignedRowLocked[1] = Locked;
        Surface = form->nWS;
        return true;
    }
    void CloseExpandedForms(int32_t S) override { zx::CloseExpandedForms(S, nullptr); }
    void SetScreenUndoButton(int32_t S, tPXButton32* Button) override {
        if (S < 0 || S >= ChannelFormScreens) return;
        ChannelFormGlobals().Screens[static_cast<size_t>(S)].UndoButton = Button;
        // The handler keeps the screen number and not the channel, so the channel is looked up at
        // each press and follows the EQ panel and the selection. It is set on the button itself
        // and replaces any handler it had.
        if (Button) Button->OnChange = [S](TObject*) { ScreenUndoButtonChange(S); };
    }
    // The zx:: is needed: without it the name would find this member, which would call itself
    // without end.
    void RefreshStripRowSwitches(int32_t S) override { zx::RefreshStripRowSwitches(S); }
    bool AuxSendsFormOpen(int32_t S) override {
        return S >= 0 && S < ChannelFormScreens && ChannelFormGlobals().Screens[static_cast<size_t>(S)].AuxSendsForm;
    }
    bool DisplayNodalProcessing(int32_t S, int32_t Strip, uint16_t AuxID) override {
        TChannelForm* form = StripFormOn(S, Strip);
        if (!form || S < 0 || S >= ChannelFormScreens) return false;
        form->DisplayNodalProcessing(AuxID);
        // The form returns nothing, so success is read from the screen: a node view must be there
        // and must not be closing. DisplayKlangProcessing checks its own view in the same way.
        const auto* node = dynamic_cast<const TChannelForm*>(ChannelFormGlobals().Screens[static_cast<size_t>(S)].AuxNodeForm);
        return node && !node->Closing;
    }
    bool DisplayKlangProcessing(int32_t S, int32_t Strip, uint16_t AuxID) override {
        TChannelForm* form = StripFormOn(S, Strip);
        if (!form || S < 0 || S >= ChannelFormScreens) return false;
        form->DisplayKlangProcessing(AuxID);
        const auto* klang = dynamic_cast<const TChannelForm*>(ChannelFormGlobals().Screens[static_cast<size_t>(S)].KlangForm);
        return klang && !klang->Closing;
    }
    void CloseNodeViews(int32_t S) override {
        if (S < 0 || S >= ChannelFormScreens) return;
        tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(S)];
        // The braces copy both pointers before the first Close, so a Close that clears the
        // screen's fields does not change what the loop visits.
        for (TTouchForm* view : {screen.AuxNodeForm, screen.KlangForm})
            if (view) view->Close();
    }
    bool DisplayOwnerLCD(TControl& Control, tSurfaceLCD& LCD) override {
        TChannelForm* form = OwningStripForm(&Control);
        if (!form) return false;
        // The dynamics LCD belongs to the channel section and not to one strip, so it shows the
        // selected channel. Other LCDs are redrawn only in context 0. In any other context nothing
        // is drawn, yet the result is still true, because it says that a strip owns the control.
        if (LCD.ID.ObjectID == DynamicsLCDObject) form->DisplaySelectedLCD(&LCD);
        else if (LCD.Context == 0) form->DisplayChannelLCD(form->nWS, form->nStrip);
        return true;
    }
};

} // namespace

// While the surface is unfolded its bank strips are not consulted at all, so a position without an
// unfold form gives null and not the bank strip at that number.
TChannelForm* StripFormOn(int32_t S, int32_t Strip) {
    TSurfaceForm* surface = SurfaceFormOf(S);
    if (surface && surface->Unfolded()) return dynamic_cast<TChannelForm*>(surface->UnfoldForm(Strip));
    return BankStripForm(BankLayoutCurrentChannel(S), Strip);
}

// Searches leftwards from the pressed strip for the nearest unfold strip; if that one is not
// selecting links, the search ends there. Links count from 0 at the first member: with the unfold
// on strip 3, a press on strip 5 gives 5 - 3 - 1 = 1, the second member. The number is not checked
// against the member count here.
bool PickUnfoldLink(int32_t S, int32_t Strip) {
    for (int32_t b = Strip - 1; b >= 1; --b) {
        auto* unfold = dynamic_cast<tUnfoldStrip*>(StripFormOn(S, b));
        if (!unfold) continue;
        if (!unfold->SelectingLinks()) return false;
        unfold->SetLink(Strip - b - 1);
        return true;
    }
    return false;
}

// The channel the undo key of screen S acts on: the one its EQ panel shows, else the one of the
// strip selected on its surface.
void ScreenUndoButtonChange(int32_t S) {
    if (S < 0 || S >= ChannelFormScreens) return;
    const tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(S)];
    TChannelForm* form = dynamic_cast<TChannelForm*>(screen.EQForm);
    if (!form || !form->Channel) {
        tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(S)) : nullptr;
        // AssignedStrip is 0 when no strip is selected, as SetSurfaceChannelForm leaves it for an
        // unfolded multi. The key then has nothing to act on and goes back to off below.
        form = bank && bank->AssignedStrip >= 1 && bank->AssignedStrip <= 12 ? StripFormOn(S, bank->AssignedStrip) : nullptr;
    }
    if (form && form->Channel)
        ToggleProcessingUndo(S, form->Channel, form->CopyToFolded, false, false, false, false);
    else if (screen.UndoButton)
        screen.UndoButton->SetValue(0);
}

TBlankChannelForm::TBlankChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("BlankChannelForm");
    // A strip is narrower than the least width of a touch form, and has no title bar: its
    // background covers the whole form.
    Constraints.MinWidth = 0;
    // The base class's own controls are hidden and not deleted, so base code that uses them still
    // finds them. A control the base did not make is passed over.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CloseButton, TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetBounds(Left(), Top(), BlankFormWidth, StripFormsStripHeight);
    SetColor(clBlack);
    BackgroundBevel = Make<tPXBevel32>(this);
    BackgroundBevel->SetName("BackgroundBevel");
    BackgroundBevel->SetParent(this);
    // One more than the frame's top: the background covers rows 0 to 769 and the frame starts at
    // 769, so they overlap by one row and no gap shows between them.
    BackgroundBevel->SetBounds(0, 0, StripFormsStripPitch, BlankFrameTop + 1);
    BackgroundBevel->SetBorderSize(0);
    BackgroundBevel->SetGlyphShared(false);
    BackgroundBevel->TouchRect = {};
    // An empty strip keeps its fader frame: its LCD button stays the strip's LCD key, which an
    // LCD menu can take as on any other strip.
    FaderMuteFrame = Make<TFaderMuteFrame>(this);
    FaderMuteFrame->SetParent(this);
    FaderMuteFrame->SetBounds(0, BlankFrameTop, StripFormsStripPitch, BlankFrameHeight);
    FaderMuteFrame->SetColor(BlankFrameColour);
    FaderMuteFrame->BackgroundBevel->SetWidth(BlankFormWidth);
    FaderMuteFrame->Fader->SetGradColour(BlankGradColour);
    tPXLabel32& off = *FaderMuteFrame->GradLabel;
    off.SetVisible(false);
    off.SetEnabled(false);
    off.Font().SetColor(clGray);
    FaderMuteFrame->MuteButton1->OnChange = [this](TObject* S) { DisplayMuteChange(S); };
    FaderMuteFrame->LCDButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    // Shared code reaches a strip's fader through MainFaderFrame and skips strips where it is
    // null, so this line makes the blank strip take part, for instance when the fader marks are
    // set.
    MainFaderFrame = FaderMuteFrame;
}

void TBlankChannelForm::FormCreate(TObject* /*Sender*/) {
    FaderMuteFrame->Fader->Mark2Pos = 17;
    MainFaderFrame = FaderMuteFrame;
    // Inside its owner first: a window of its own may not be that narrow.
    if (auto* owner = dynamic_cast<TWinControl*>(Owner())) SetParent(owner);
    SetWidth(StripFormsStripPitch);
    SwitchFrameBackground(*this, BlankKind, false, false);
}

// Takes the strip's hardware back from whatever channel was there before: the LCD, the bridge
// meter, the mute switch and rows 0 to 3. The numbers are stored first because
// AssignRowControllers reads nStrip. Mute switches count from 0, hence Strip - 1 and the test that
// Strip is at least 1.
void TBlankChannelForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
    FaderMuteFrame->LCDButton->SetValue(0);
    AssignChannelLCD(Surface, Strip);
    AssignBridgeMeter();
    tSurface* surface = GlobalSurface();
    if (tSurfaceSection* f = surface ? surface->GetFaderSection(Surface) : nullptr; f && Strip >= 1)
        tSurfaceAssigner::UnassignSwitch(f->GetMuteSwitch(Strip - 1));
    for (int32_t row = 0; row <= 3; ++row) AssignRow(row);
}

// Uses the stored nStrip, so it does nothing until the strip has a place. Channel switches and
// rotaries are asked for by the strip number counted from 1, unlike the mute switches. The null
// control leaves the rotary without one.
void TBlankChannelForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (!section || nStrip < 1 || nStrip > BankStrips) return;
    tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(Row, nStrip));
    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row, nStrip), nullptr);
}

// With no channel to show, the processing controls are released and the undo state is reset
// without a channel. A strip assigned to the centre does this for screen 3 as well as for its own
// surface.
void TBlankChannelForm::AssignModules() {
    constexpr int32_t CentreScreen = 3;
    if (AssignedToCentre()) {
        tSurfaceAssigner::UnassignChannelProcessing(CentreScreen);
        ResetProcessingUndo(CentreScreen, nullptr, false);
    }
    tSurfaceAssigner::UnassignChannelProcessing(nWS);
    ResetProcessingUndo(nWS, nullptr, false);
}

TFaderStripForm::TFaderStripForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("FaderStripForm");
    ChannelLabel = Make<tPXLabel32>(this);
    ChannelLabel->SetName("ChannelLabel");
    ChannelLabel->SetParent(this);
    // The fader frame starts at 1105 - 338 = 767. The label starts 24 above it, at 743, and is 20
    // high, which leaves a gap of 4. Its width of 85 - 4 = 81 from left 2 keeps a margin of 2 on
    // both sides.
    ChannelLabel->SetBounds(2, StripFormsStripHeight - 338 - 24, StripFormsStripPitch - 4, 20);
    ChannelLabel->SetAlignment(taCenter);
    MainFaderFrame = Make<TFaderMuteFrame>(this);
    MainFaderFrame->SetParent(this);
    MainFaderFrame->SetBounds(0, StripFormsStripHeight - 338, StripFormsStripPitch, 338);
    MainFaderFrame->Fader->OnChange = [this](TObject* S) { ControllerChange(S); };
    MainFaderFrame->MuteButton1->OnChange = [this](TObject* S) { DisplayMuteChange(S); };
    MainFaderFrame->LCDButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    MainFaderFrame->Fader->OnTouch = [this](TObject* S) { FaderMuteFrameFaderTouch(S); };
    MainFaderFrame->Fader->OnRelease = [this](TObject* S) { FaderMuteFrameFaderTouch(S); };
    MainFaderFrame->LCDButton->OnValueChange = [this](TObject* S) { FaderMuteFrameLCDButtonValueChange(S); };
    // Until the kind's own layout decides, the fader and the keys take touches.
    AllowButtonTouch = true;
    AllowFaderTouch = true;
}

// The base binds the channel first, then the label follows. A null channel clears the caption, so
// no old title stays behind.
void TFaderStripForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    ChannelLabel->SetCaption(aChannel ? aChannel->DataRec.Title.str() : std::string());
}

// Makes the form but neither binds the channel nor places or shows it; the caller must do that. A
// null channel has group 0 and takes the default branch, so the cases for other groups may
// dereference Channel. The result is never meant to be null: a group without a form of its own
// gives a blank strip.
TChannelForm* CreateStripForm(TComponent* Owner, tChannel* Channel, uint8_t ChannelViewOptions) {
    const uint8_t group = Channel ? Channel->ChannelGroup() : 0;
    const bool viewing = ViewsProcessing(ChannelViewOptions);
    TFaderStripForm* form = nullptr;
    switch (group) {
        case cgInputs: {
            auto* input = CreateForm<TInputChannelForm>(Owner);
            input->ViewingVantle = viewing;
            return input;
        }
        case 5: case 6: case 16: {
            TChannelForm* output =
                OutputStripForm(Owner, TalksLikeAnAux(*Channel), VantleProcessingEnabled(), Channel->DataRec.StereoMode);
            output->ViewingVantle = viewing;
            return output;
        }
        case cgControlGroups: return CreateForm<TCGChannelForm>(Owner);
        case cgSolo: return CreateForm<TSoloChanstripForm>(Owner);
        case cgTalkback: {
            auto* talkback = CreateForm<TTalkbackInputChannelForm>(Owner);
            talkback->DisplayStereoMode = 1;
            return talkback;
        }
        case cgSoft: {
            // The soft strip belongs to the external control forms.
            if (TChannelForm* soft = ExpandedFormCalls().CreateSoftStripForm(Owner)) return soft;
            form = CreateForm<TFaderStripForm>(Owner);
            form->SetName("SoftChannelForm");
            break;
        }
        case cgMultis: {
            // The folded multi strip belongs to the expanded forms.
            if (TChannelForm* multi = ExpandedFormCalls().CreateMultiStripForm(Owner)) return multi;
            // CreateStripChannelForm takes a blank form as "no strip of its own" and clears the
            // bank's channel ID, so a multi that reaches this line is also removed from its strip.
            return CreateForm<TBlankChannelForm>(Owner);
        }
        default: return CreateForm<TBlankChannelForm>(Owner);
    }
    return form;
}

// Unfolds the multi-channel of Form over the whole surface, or with On false goes back to the
// current bank. Expanded forms are closed and the surface's bank is cleared in both cases, before
// anything else is tested. False is returned only when the channel has fewer than two members; the
// button is then switched off and forgotten.
bool SetSurfaceChannelForm(TSurfaceForm& Surface, TChannelForm& Form, bool On, tIndicator32* Button) {
    const int32_t S = Surface.SurfaceNumber;
    zx::CloseExpandedForms(S, nullptr);
    Surface.ClearSurfaceBank();
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(S);
    if (!On) {
        if (layout && layout->CurrentLayer < BankLayoutRows) {
            // Banks count from 1 within a layer. A stored number outside 1 to MaxBanksPerLayer
            // falls back to bank 1.
            const uint8_t n = layout->CurrentBank[layout->CurrentLayer];
            Surface.SwitchSurfaceBank(S, n >= 1 && n <= MaxBanksPerLayer ? n : 1);
        }
        ExternalCalls().RemoteSwitchActiveBank(S);
        return true;
    }
    Surface.ChannelButton = Button;
    tChannel* multi = Form.Channel;
    const int32_t members = multi ? GetMultiCount(*multi) : 0;
    if (members < 2) {
        if (Button) Button->SetValue(0);
        Surface.ChannelButton = nullptr;
        return false;
    }
    // The unfold strip goes here and the members follow on its right, with blanks elsewhere. If
    // this were 3 with 4 members, strip 3 would hold the unfold strip, strips 4 to 7 members 0 to
    // 3, and the others would be blank.
    const int32_t first = UnfoldStrip(members);
    // The range test comes first because S indexes the array. A surface already on solo is left
    // alone, so the function is not set again needlessly.
    if (S >= 0 && S < FaderFunctionSurfaces && FaderFunctionState().FaderFunction[static_cast<size_t>(S)] != ffSolo)
        SetFormFaderFunction(S, ffSolo);
    tChannelBanks* banks = ChannelBanks();
    tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(S)) : nullptr;
    const bool isMulti = multi->ChannelGroup() == cgMultis;
    TChannelForm* onTop = nullptr;
    tChannel* onTopMember = GetMultiMember(*multi, multi->DataRec.OnTopIndex);
    for (int32_t j = 1; j <= BankStrips; ++j) {
        TChannelForm* form = nullptr;
        if (j == first) {
            // The unfold strip belongs to the expanded forms.
            form = ExpandedFormCalls().CreateUnfoldStripForm(&Surface);
            if (!form) form = CreateForm<TBlankChannelForm>(&Surface);
            form->nWS = static_cast<uint8_t>(S);
            form->nStrip = static_cast<uint8_t>(j);
            form->SetChannel(multi);
        } else if (j > first && j <= first + members) {
            const int32_t n = j - first - 1;
            tChannel* member = GetMultiMember(*multi, n);
            // Bit n stands for member n: a value of 5, binary 101, shows members 0 and 2 with
            // their processing view and member 1 without it.
            form = MemberStripForm(&Surface, member, (multi->DataRec.MultiMemberVantleViews >> n & 1) != 0);
            if (member && member == onTopMember) onTop = form;
        } else {
            form = CreateForm<TBlankChannelForm>(&Surface);
            form->SetChannel(nullptr);
        }
        Surface.UnfoldForms[static_cast<size_t>(j - 1)] = form;
        if (j == first) Surface.UnfoldChannelStrip = j;
        // The token is stored beside the pointer, so the surface can tell whether a form still
        // exists before using it.
        Surface.UnfoldFormsAlive[static_cast<size_t>(j - 1)] = form->AliveToken();
    }
    if (bank) {
        // The selected strip and the row locks are copied to the surface before they are changed
        // here and in the loop below, so the bank's own values are not lost during the unfold.
        Surface.SavedAssignedStrip = bank->AssignedStrip;
        Surface.StripRowIDs = bank->LockedRowIDs;
        Surface.StripLockedRows = bank->LockedRows;
        // A channel of the multi group leaves no strip selected and gives up the processing
        // controls. For other multi-channels the unfold strip becomes the selected one, and the
        // on-top member's strip takes the modules further down.
        if (isMulti) {
            tSurfaceAssigner::UnassignChannelProcessing(S);
            bank->AssignedStrip = 0;
        } else {
            bank->AssignedStrip = static_cast<uint8_t>(first);
        }
    }
    // Every strip of the unfold keeps the rows locked on the multi-channel's own strip.
    const int32_t source = Form.nStrip;
    TSurfaceLayerForm* panel = Surface.GetUnfoldPanel();
    for (int32_t j = 1; j <= BankStrips; ++j) {
        TChannelForm* form = dynamic_cast<TChannelForm*>(Surface.UnfoldForm(j));
        if (!form) continue;
        // A strip number outside the bank, as on a form that was never placed, has no locks to
        // copy, so the bank's own rows stay as they are.
        if (bank && source >= 1 && source <= BankStrips) {
            bank->LockedRowIDs[static_cast<size_t>(j - 1)] = Surface.StripRowIDs[static_cast<size_t>(source - 1)];
            bank->LockedRows[static_cast<size_t>(j - 1)] = Surface.StripLockedRows[static_cast<size_t>(source - 1)];
        }
        form->nWS = static_cast<uint8_t>(S);
        form->nStrip = static_cast<uint8_t>(j);
        form->SetParent(panel);
        form->SetBounds(StripFormLeft(j, 1.0), 0, StripFormsStripPitch, StripFormsStripHeight);
        if (form->MainFaderFrame) {
            form->MainFaderFrame->Fader->Mark1Pos = 6;
            form->MainFaderFrame->Fader->Mark2Pos = 17;
        }
        form->AssignChannelFader(S, j);
        form->AssignChannelStrip(S, j);
        form->Show();
        // Runs after this strip's fader and rows are assigned, and for at most one strip, since
        // onTop is the form of a single member.
        if (form == onTop && !isMulti) form->AssignModules();
    }
    panel->Show();
    panel->BringToFront();
    // Has to follow the loop, because it reads the row LCDs from the controls that the strips have
    // just been bound to.
    zx::RefreshStripRowSwitches(S);
    ExternalCalls().RemoteSwitchActiveBank(S);
    return true;
}

void SurfaceChannelButtonChange(TSurfaceForm& Surface, TChannelForm& Form, tIndicator32& Button) {
    SetSurfaceChannelForm(Surface, Form, Button.Value() != 0, &Button);
}

// For rows 1 and 2, looks for the first strip whose own control sits on that row and lets it name
// the row on the LCD. Control groups are read through their key, on row 1 only, and other strips
// through their rotary. If no strip qualifies, the row's LCD is cleared.
void RefreshStripRowSwitches(int32_t S) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(S) : nullptr;
    if (!section) return;
    for (int32_t row = 1; row <= 2; ++row) {
        bool found = false;
        for (int32_t j = 1; j <= BankStrips && !found; ++j) {
            TChannelForm* form = StripFormOn(S, j);
            if (!form || !form->Channel) continue;
            const bool group = form->Channel->ChannelGroup() == cgControlGroups;
            if (group && row == 2) continue;
            // A key holds its button apart from the other objects.
            tSurfaceSwitch* key = group ? section->GetChannelSwitch(row, j) : nullptr;
            tSurfaceRotary* rotary = group ? nullptr : section->GetChannelRotary(row, j);
            auto* control = dynamic_cast<tIndicator32*>(key        ? key->Indicator()
                                                        : rotary ? rotary->Bound<TControl>()
                                                                 : nullptr);
            // Only a control of this very strip names the row.
            if (!control || OwningStripForm(control) != form) continue;
            tControlID id;
            // The low 24 bits of the header are kept and the channel is filled in from the strip.
            // The low byte of the channel's ID is its number and the next byte its type: 0x0103
            // gives Channel 3 and ChannelType 1.
            id.SetID32(control->MessageHeader & 0xFFFFFFu);
            id.Channel = static_cast<uint8_t>(form->Channel->DataRec.ID);
            id.ChannelType = static_cast<uint8_t>(form->Channel->DataRec.ID >> 8);
            form->DisplayRowLCD(id.ID32(), S, row);
            if (row == 1) HighlightRowFunction(S, id);
            found = true;
        }
        // Rows count from 1 in this loop, but the LCDs from 0: row 1 uses LCD 0 and row 2 uses LCD
        // 1.
        if (!found) ClearLCD(section->GetAuxRowLCD(row - 1));
    }
}

// Binds the faders again on surface 0 and on each channel section, with fader input disabled first
// on each of them. Overrides on surface 0 are released before its strips are assigned, so that the
// strips have the last word. Control groups get their fader back but not an LCD assignment.
void RefreshFaderAssignment() {
    tSurface* surface = GlobalSurface();
    const int32_t count = surface ? surface->ChannelSectionCount() : 0;
    for (int32_t n = 0; n <= count; ++n) {
        tSurfaceAssigner::DisableFaderInput(n);
        TSurfaceForm* surfaceForm = SurfaceFormOf(n);
        // The bands on surface 0's faders give them back, through the master faders form when
        // there is one (it puts its current bank back).
        if (n == 0) {
            if (TMasterFadersForm* masters = MasterFadersForm()) masters->ReleaseMasterFaderOverrides(nullptr);
            else if (surfaceForm) surfaceForm->ReleaseSurfaceFaderOverrides(nullptr);
        }
        if (!surfaceForm) continue;
        bool rowsChanged = false;
        tChannelSection* section = surface->GetChannelSection(n);
        for (int32_t j = 1; j <= BankStrips; ++j) {
            TChannelForm* form = StripFormOn(n, j);
            if (!form || !form->Channel) continue;
            const uint8_t group = form->Channel->ChannelGroup();
            if (group == cgInputs || group == 6 || group == 7 || group == cgControlGroups) form->AssignChannelFader(n, j);
            if (group == cgInputs || group == 6 || group == 7) form->AssignChannelLCD(n, form->nStrip);
            // A panner row bound to this strip's pan knob takes the knob again.
            if (group == cgInputs && n > 0 && section) {
                const tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(n % ChannelFormScreens)];
                // While an aux sends or aux node view is open on the screen, the pan rows are left
                // as they are.
                if (!screen.AuxSendsForm && !screen.AuxNodeForm)
                    for (int32_t k = 0; k < 4; ++k) {
                        // The low 16 bits hold module and parameter, so the comparison ignores a
                        // send number: 13 * 256 + 35 = 3363.
                        const auto rowID = static_cast<uint32_t>(form->AssignedRowIDs[static_cast<size_t>(k)]) & 0xFFFFu;
                        if (rowID != PanRowID) continue;
                        tSurfaceRotary* rotary = section->GetChannelRotary(k, j);
                        auto* knob = dynamic_cast<tIndicator32*>(rotary ? rotary->Bound<TControl>() : nullptr);
                        if (!knob || (knob->MessageHeader != rowID && knob->MessageHeader != PanKnobHeader)) continue;
                        form->AssignRow(k);
                        // Only noted here, so that the row LCDs are refreshed once per surface,
                        // after its strips are done, and not for each pan knob.
                        rowsChanged = true;
                    }
            }
            if (group == cgControlGroups)
                if (const auto* fader = dynamic_cast<const tFaderModule*>(form->Channel->FaderModule);
                    fader && fader->StatusControl)
                    fader->StatusControl->StoreTallyOutput(true);
        }
        if (rowsChanged) zx::RefreshStripRowSwitches(n);
        // Surface 0 is left out, and the menu's buttons are drawn after the strips have been given
        // their LCDs.
        if (n >= 1 && n <= count)
            if (tLCDMenu* menu = SurfaceLCDMenu(n)) menu->DisplayButtons();
    }
}

// Null covers an unknown bank, a strip number out of range, an empty strip and a form that is
// gone. The bank need not be the one on show.
TChannelForm* BankStripForm(int32_t BankIndex, int32_t Strip) {
    const tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankIndex) : nullptr;
    if (!bank || Strip < 1 || Strip > BankStrips) return nullptr;
    const uint32_t ref = bank->ChannelForms[static_cast<size_t>(Strip - 1)];
    return ref ? Lookup(ref) : nullptr;
}

// Does for the whole bank what CloseStripForm does for one strip. The bank record keeps its
// channel IDs, so the strips can be built again from it.
void CloseBankStripForms(int32_t BankIndex) {
    tChannelBanks* banks = ChannelBanks();
    tChannelBankRec* bank = banks ? banks->Bank(BankIndex) : nullptr;
    if (!bank) return;
    for (uint32_t& ref : bank->ChannelForms) {
        if (TChannelForm* form = ref ? Lookup(ref) : nullptr) form->Close();
        State().Forms.erase(ref);
        ref = 0;
    }
}

void RegisterStripFormCalls() {
    // Static because the registration keeps its address: the object has to live as long as calls
    // may come in. It has no data of its own, so registering it again changes nothing in it.
    static tStripForms forms;
    tUpward<tStripFormCalls>::Register(&forms);
}

} // namespace zx
