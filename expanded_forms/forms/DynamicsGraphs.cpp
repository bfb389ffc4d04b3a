/*
 * Fills a window with two graphics forms chosen by the mode controllers of a channel's two
 * dynamics modules. SetChannel finds the modules and ties each mode controller to a hidden button
 * through a control tally. A change of that button's value runs SetCompressorMode or SetGateMode,
 * which replace a form of the wrong type and hand the current one the dynamics form's channel.
 * CheckSize refits the window once both forms exist. Closing the window goes through SetChannel
 * with null, which drops the tallies before the forms. Separately, a command sets the per-screen
 * flags.
 */
#include "expanded_forms/forms/DynamicsGraphs.h"

#include <cmath>
#include <initializer_list>
#include <typeinfo>

#include "expanded_forms/forms/CompressorGraphics.h"
#include "expanded_forms/forms/CompressorSCGraphics.h"
#include "expanded_forms/forms/DeEsserGraphics.h"
#include "expanded_forms/forms/GateGraphics.h"
#include "expanded_forms/forms/MultibandCompGraphics.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "platform/UnitState.h"
#include "ui/ControlTally.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

constexpr uint8_t DgCompModeBand = 0, DgCompModeParameter = 58, DgGateModeBand = 3, DgGateModeParameter = 11;
constexpr int32_t DgFormLeft = 8, DgFormMargin = 4, DgOverlap = 3;

// The mode controller's output, or none.
const tController* DgMode(const tModule* Module, uint8_t Band, uint8_t Parameter) {
    return Module ? Module->FindController(Band, Parameter) : nullptr;
}

// The member is cleared before Close runs, so code reached during the close finds no form there
// instead of one on its way out.
void DgClose(TChannelForm*& Form) {
    if (!Form) return;
    TChannelForm* f = Form;
    Form = nullptr;
    f->Close();
}

} // namespace

std::array<bool, 8>& ViewDynamicsGraph() {
    static std::array<bool, 8> flags{};
    // Runs once, on the first call, and registers a reset that turns all eight flags off. The
    // lambda needs no capture because flags is static.
    [[maybe_unused]] static const bool resets = RegisterUnitReset("DynamicsGraphs", [] { flags.fill(false); });
    return flags;
}

TDynamicsGraphForm::TDynamicsGraphForm(TComponent* AOwner, TChannelForm* aDynamicsForm, tIndicator32* aCallingButton)
    : TTouchForm(AOwner), DynamicsForm(aDynamicsForm), CallingButton(aCallingButton) {
    // With nWS 3 the name is DynamicsGraphForm3; without a dynamics form the suffix is 0.
    // SetChannel passes this name to both tallies.
    SetName("DynamicsGraphForm" + std::to_string(DynamicsForm ? DynamicsForm->nWS : 0));
    SetResizable(false);
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    Constraints.MinHeight = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, CloseButton})
        if (c) {
            c->SetVisible(false);
            c->SetEnabled(false);
        }
    SetColor(clBlack);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    BackgroundBevel = MakeControl<tPXBevel32>(this, "BackgroundBevel", "", 1, 1, 763, 493);
    BackgroundBevel->SetBorderSize(2);
    BackgroundBevel->SetBorderColour1(5263440);
    BackgroundBevel->SetBorderColour2(5263440);
    BackgroundBevel->TouchRect = {};
    SeparatorBevel = MakeControl<tPXBevel32>(this, "SeparatorBevel", "", 1, 243, 763, 2);
    SeparatorBevel->SetColor(5263440);
    SeparatorBevel->SetBorderSize(0);
    SeparatorBevel->TouchRect = {};
    // Hidden and disabled, these two buttons only give the tallies a control to drive; their value
    // change is the signal that a mode has moved.
    CompModeTallyButton = MakeButton(this, "CompModeTallyButton", "", 0, 0, 8, 8, false);
    GateModeTallyButton = MakeButton(this, "GateModeTallyButton", "", 0, 0, 8, 8, false);
    CompModeTallyButton->OnValueChange = [this](TObject* S) { CompModeTallyButtonValueChange(S); };
    GateModeTallyButton->OnValueChange = [this](TObject* S) { GateModeTallyButtonValueChange(S); };
    for (tPXButton32* b : {CompModeTallyButton, GateModeTallyButton}) {
        b->SetVisible(false);
        b->SetEnabled(false);
        b->TouchRect = {};
    }
}

TDynamicsGraphForm::~TDynamicsGraphForm() = default;

void TDynamicsGraphForm::BeforeDestruction() {
    FCompModeTally.reset();
    FGateModeTally.reset();
    TTouchForm::BeforeDestruction();
}

void TDynamicsGraphForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    if (!DynamicsForm) return;
    SetParent(DynamicsForm->Parent());
    // Right-aligned above the dynamics form, overlapping its top by 3 pixels.
    SetBounds(DynamicsForm->Left() + DynamicsForm->Width() - Width(), DynamicsForm->Top() - Height() + DgOverlap,
              Width(), Height());
    ParentRect = {};
}

void TDynamicsGraphForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The button goes to 0 before its pointer is dropped, and a second close then leaves it alone.
    if (CallingButton) CallingButton->SetValue(0);
    CallingButton = nullptr;
    SetChannel(nullptr);
    TTouchForm::FormClose(Sender, Action);
}

// The old tallies go first, since they are bound to the previous channel's controllers. The
// dynamics form must already hold the new channel, because the mode methods pass on
// DynamicsForm->Channel and not aChannel. They are called directly at the end, so the forms appear
// without waiting for a mode change. If a module or its mode controller is not found, that
// section's form stays as it was.
void TDynamicsGraphForm::SetChannel(tChannel* aChannel) {
    FCompModeTally.reset();
    CompressorModule = nullptr;
    FGateModeTally.reset();
    GateModule = nullptr;
    if (!aChannel) {
        DgClose(CompressorGraphForm);
        DgClose(GateGraphForm);
        return;
    }
    CompressorModule = aChannel->FindModule(mtDynamics, 0);
    if (tController* c = CompressorModule ? CompressorModule->FindController(DgCompModeBand, DgCompModeParameter) : nullptr)
        FCompModeTally = std::make_unique<tControlTally>(*CompModeTallyButton, *c, Name());
    GateModule = aChannel->FindModule(mtDynamics, 1);
    if (tController* c = GateModule ? GateModule->FindController(DgGateModeBand, DgGateModeParameter) : nullptr)
        FGateModeTally = std::make_unique<tControlTally>(*GateModeTallyButton, *c, Name());
    SetCompressorMode();
    SetGateMode();
}

void TDynamicsGraphForm::Adopt(TChannelForm& Form, int32_t Top) {
    Form.SetParent(this);
    Form.nWS = DynamicsForm ? DynamicsForm->nWS : 0;
    Form.SetBounds(DgFormLeft, Top, Form.Width(), Form.Height());
}

// Compares the exact type of the current form with the one the rounded mode asks for, and reuses
// the form when they match. Going from mode 0 to 1 closes the compressor form and creates the
// multiband one at top 4; a repeated 1 only sets the channel and shows the form again.
void TDynamicsGraphForm::SetCompressorMode() {
    const tController* mode = DgMode(CompressorModule, DgCompModeBand, DgCompModeParameter);
    if (!mode || !DynamicsForm) return;
    const float m = std::nearbyint(mode->OutputValue);
    const std::type_info* wanted = m == 0   ? &typeid(TCompressorGraphicsForm)
                                   : m == 1 ? &typeid(tMultibandCompGraphicsForm)
                                   : m == 2 ? &typeid(tDeEsserGraphicsForm)
                                            : nullptr;
    // A mode no form serves leaves the form shown.
    if (wanted && (!CompressorGraphForm || typeid(*CompressorGraphForm) != *wanted)) {
        DgClose(CompressorGraphForm);
        if (m == 0) CompressorGraphForm = CreateForm<TCompressorGraphicsForm>(this);
        else if (m == 1) CompressorGraphForm = CreateForm<tMultibandCompGraphicsForm>(this);
        else CompressorGraphForm = CreateForm<tDeEsserGraphicsForm>(this);
        Adopt(*CompressorGraphForm, DgFormMargin);
        CheckSize();
    }
    // Still null when the first mode seen is one that no form serves, for example 3.
    if (!CompressorGraphForm) return;
    CompressorGraphForm->SetChannel(DynamicsForm->Channel);
    CompressorGraphForm->Show();
}

void TDynamicsGraphForm::SetGateMode() {
    const tController* mode = DgMode(GateModule, DgGateModeBand, DgGateModeParameter);
    if (!mode || !DynamicsForm) return;
    // Only mode 2 asks for the side-chain compressor form. Every other value shares the gate form,
    // so a change from 0 to 1 swaps nothing.
    const bool compressor = std::nearbyint(mode->OutputValue) == 2;
    const bool isCompressor = dynamic_cast<tCompressorSCGraphicsForm*>(GateGraphForm) != nullptr;
    if (!GateGraphForm || isCompressor != compressor) {
        DgClose(GateGraphForm);
        if (compressor) GateGraphForm = CreateForm<tCompressorSCGraphicsForm>(this);
        else GateGraphForm = CreateForm<TGateGraphicsForm>(this);
        Adopt(*GateGraphForm, Height() - GateGraphForm->Height() - DgFormMargin);
        CheckSize();
    }
    GateGraphForm->SetChannel(DynamicsForm->Channel);
    GateGraphForm->Show();
}

void TDynamicsGraphForm::CheckSize() {
    if (!CompressorGraphForm || !GateGraphForm || !DynamicsForm) return;
    // The 16 is a margin of 4 above, 4 below and 8 between the forms. Heights of 240 and 230 give
    // 486: the upper form spans 4 to 244 and the lower one starts at 486 - 230 - 4 = 252. With the
    // dynamics form at 600, the window's top becomes 600 - 486 + 3 = 117.
    const int32_t h = CompressorGraphForm->Height() + GateGraphForm->Height() + 16;
    SetBounds(Left(), DynamicsForm->Top() - h + DgOverlap, Width(), h);
    GateGraphForm->SetTop(h - GateGraphForm->Height() - DgFormMargin);
}

void TDynamicsGraphForm::CompModeTallyButtonValueChange(TObject*) { SetCompressorMode(); }

void TDynamicsGraphForm::GateModeTallyButtonValueChange(TObject*) { SetGateMode(); }

// ---- The command ----

void ViewDynamicsGraphCommand(tCommandList*, uint16_t SubID, int32_t Index, bool Send, int32_t Value) {
    // An index outside 0 to 7 changes no flag here, which keeps the array access in bounds.
    if (Index >= 0 && Index <= 7) ViewDynamicsGraph()[static_cast<size_t>(Index)] = Value != 0;
    if (Send) LinkCalls().NetBroadcastMirrorCommand(ViewDynamicsGraphCommandID, SubID, Index, false, Value);
}

void RegisterDynamicsGraphCommands() {
    EnsureCommandList();
    CommandList().CreateItem(ViewDynamicsGraphCommandID, 0, "View Dynamics graph", 0,
                             [](tCommandList* List, uint16_t SubID, int32_t Index, int32_t Value, bool Send) {
                                 ViewDynamicsGraphCommand(List, SubID, Index, Send, Value);
                             },
                             0, 1);
}

} // namespace zx
