/*
 * Runs the shared life of the Tamblor views: it builds the top bar, follows the channel, opens the
 * model list and replaces the view when the model changes. A choice in the list is only written to
 * the model controller; hidden tally buttons bound to that parameter then hear the change, and
 * SwapOnModelChange closes the view and asks the opening strip form for a new one. Thus a change
 * made elsewhere takes the same path. ReassignToChannels must be set before closing, because
 * FormClose releases the surface row and that flag decides who gets it.
 */
#include "expanded_forms/forms/VantleExpanded.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/VantleTypesForm.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/ChannelCopyCalls.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/FormControls.h"
#include "ui/Rescaler.h"

namespace zx {

namespace {

constexpr uint8_t VxParName = 255, VxParModel = 11, VxParPreAmpType = 59, VxParPreAmpSafe = 241;
constexpr TColor VxVantleFormColour = 0x002800;
constexpr int32_t VxVantleFormWidth = 765, VxVantleFormHeight = 94;
// The top bar's bevels and buttons.
constexpr int32_t VxTopBarHeight = 34, VxTopButtonTop = 7, VxTopButtonHeight = 20;
// The surface strips whose row 1 a view takes.
constexpr int32_t VxFirstRowStrip = 4, VxLastRowStrip = 12;

// Puts the parameter in the low byte and the module in the next: parameter 255 of module 1 gives
// 0x01FF.
constexpr uint32_t VxHeader(uint8_t Parameter, uint8_t Module) { return uint32_t{Parameter} | uint32_t{Module} << 8; }

tPXBevel32* VxTopBarBevel(TForm* Form, const char* Name, int32_t L, int32_t W) {
    auto* b = MakeControl<tPXBevel32>(Form, Name, "", L, 0, W, VxTopBarHeight);
    b->SetColor(clNone);
    // An empty touch rectangle keeps this decoration from claiming touches meant for the button
    // inside its bounds.
    b->TouchRect = {};
    return b;
}

tPXButton32* VxTopButton(TForm* Form, const char* Name, const char* Caption, int32_t L, int32_t W, bool Latching) {
    tPXButton32* b = MakeButton(Form, Name, Caption, L, VxTopButtonTop, W, VxTopButtonHeight, Latching);
    // Drawn, never a glyph another form's control of the same name has.
    b->SetGlyphShared(false);
    b->SetColor(0x404040);
    b->SetBorderSize(1);
    b->Font().SetColor(clWhite);
    b->SetAlignment(taCenter);
    return b;
}

// A tally is a button used as a listener: it carries a header so that it can be bound to a
// controller, but is hidden and disabled so that no one can press it. Its OnValueChange is what
// the form acts on.
tPXButton32* VxHiddenTally(TForm* Form, const char* Name, int32_t L, uint32_t MessageHeader) {
    tPXButton32* t = MakeButton(Form, Name, "", L, 0, 13, 13, false);
    t->MessageHeader = MessageHeader;
    t->SetVisible(false);
    t->SetEnabled(false);
    t->ValueAltersText = false;
    return t;
}

} // namespace

TVantleExpandedForm::TVantleExpandedForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("VantleExpandedForm");
    KeepDesignedStyle = true;
    SetBounds(0, 0, VxVantleFormWidth, VxVantleFormHeight);
    SetColor(VxVantleFormColour);
    WholeBevel = MakeControl<tPXBevel32>(this, "WholeBevel", "", 0, 0, VxVantleFormWidth - 1, VxVantleFormHeight);
    WholeBevel->SetColor(clNone);
    WholeBevel->TouchRect = {};
    TopBevel = MakeControl<tPXBevel32>(this, "TopBevel", "", 1, 0, VxVantleFormWidth - 1, VxTopBarHeight);
    TopBevel->SetColor(0x001800);
    TopBevel->TouchRect = {};
    NameBevel = VxTopBarBevel(this, "NameBevel", 167, 86);
    SafeBevel = VxTopBarBevel(this, "SafeBevel", 337, 86);
    CopyBevel = VxTopBarBevel(this, "CopyBevel", 508, 86);
    CloseBevel = VxTopBarBevel(this, "CloseBevel", 678, 88);

    VantleTypeLabel = MakeControl<TLabel>(this, "VantleTypeLabel", "Tamblor Amp Model", 4, 10, 114, 16);
    VantleTypeLabel->Font().SetName("Arial");
    VantleTypeLabel->Font().SetHeight(-12);
    VantleTypeLabel->Font().SetColor(clYellow);
    VantleTypeButton = VxTopButton(this, "VantleTypeButton", "type", 121, 40, false);
    VantleChannelLabel = MakeControl<tPXLabel32>(this, "VantleChannelLabel", "", 172, VxTopButtonTop, 76, VxTopButtonHeight);
    // Module 1 is a starting value; SetChannel puts in the module of the channel's first
    // controller.
    VantleChannelLabel->MessageHeader = VxHeader(VxParName, 1);
    VantleChannelLabel->SetColor(clWhite);
    VantleChannelLabel->SetAlignment(taCenter);
    VantleChannelLabel->Font().SetName("Arial");
    VantleChannelLabel->Font().SetHeight(-13);
    VantleChannelLabel->Font().SetStyle(fsBold);
    VantleChannelLabel->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    VantleUndoButton = VxTopButton(this, "VantleUndoButton", "undo", 270, 56, false);
    VantleUndoButton->OnChange = [this](TObject* S) { VantleUndoButtonChange(S); };
    SafeExpButton = VxTopButton(this, "SafeExpButton", "   safe", 356, 56, true);
    SafeExpButton->MessageHeader = VxHeader(VxParPreAmpSafe, mtTamblorPreAmp);
    SafeExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    PresetsButton = VxTopButton(this, "PresetsButton", "presets", 441, 56, true);
    PresetsButton->OnChange = [this](TObject* S) { PresetsButtonChange(S); };
    // Latching matters here: ExpCopyToButtonChange reads the button's value to tell opening from
    // closing.
    ExpCopyToButton = VxTopButton(this, "ExpCopyToButton", "copy to", 526, 56, true);
    ExpCopyToButton->OnChange = [this](TObject* S) { ExpCopyToButtonChange(S); };
    CloseButton = VxTopButton(this, "CloseButton", "CLOSE", 698, 52, false);
    CloseButton->Anchors = akTop | akRight;
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    VantleTypeTallyButton = VxHiddenTally(this, "VantleTypeTallyButton", 0, VxHeader(VxParPreAmpType, mtTamblorPreAmp));
    VantleTypeTallyButton->OnValueChange = [this](TObject* S) { VantleTypeTallyButtonValueChange(S); };
    GateTypeTallyButton = VxHiddenTally(this, "GateTypeTallyButton", 16, VxHeader(VxParModel, mtTamblorDyn2));
    GateTypeTallyButton->OnValueChange = [this](TObject* S) { GateTypeTallyButtonValueChange(S); };
    PreAmpTypeTallyButton = VxHiddenTally(this, "PreAmpTypeTallyButton", 32, VxHeader(VxParPreAmpType, mtTamblorPreAmp));
    PreAmpTypeTallyButton->OnValueChange = [this](TObject* S) { VantleTypeTallyButtonValueChange(S); };
}

TVantleExpandedForm::~TVantleExpandedForm() = default;

void TVantleExpandedForm::FormCreate(TObject* Sender) {
    // Puts the view in the bottom right corner of a 1536 by 2048 area: at the designed 765 by 94
    // that is left 771, top 1954.
    SetLeft(1536 - Width());
    SetTop(2048 - Height());
    AllowButtonTouch = true;
    TChannelForm::FormCreate(Sender);
    ChannelLabel = VantleChannelLabel;
    // The touch form's own title and close key: this view has its top bar instead.
    for (TControl* c : std::initializer_list<TControl*>{TTouchForm::CloseButton, TitleLabel1, TitleLabel2}) {
        // The list names TTouchForm::CloseButton in full because this class has a CloseButton of
        // its own, which must stay visible.
        c->SetVisible(false);
        c->SetEnabled(false);
    }
}

void TVantleExpandedForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The copy calls were given a reference to this button, so they have to let go of it before
    // the form closes.
    ChannelCopyCalls().ForgetCallingButton(*ExpCopyToButton);
    if (ExpandedFormCalls().PresetsFormOpen(nWS)) ExpandedFormCalls().ClosePresetsForm(nWS);
    // Uses ReassignToChannels as it stands now; whoever closes the view must have set it
    // beforehand.
    UnassignModuleControllers(nWS);
    TChannelForm::FormClose(Sender, Action);
}

void TVantleExpandedForm::SetChannel(tChannel* aChannel) {
    if (aChannel) {
        // An empty channel has no first item to ask, so module 1 stands in. The header is set
        // ahead of the base call, which takes over the channel. With a null channel the old header
        // is kept.
        const uint8_t first = aChannel->Count() > 0 ? aChannel->Items(0)->ID.Module : uint8_t{1};
        VantleChannelLabel->MessageHeader = VxHeader(VxParName, first);
    }
    TChannelForm::SetChannel(aChannel);
}

void TVantleExpandedForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    // Both numbers are stored in a byte; nWS later picks the screen and the surface whose rows are
    // assigned.
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
}

void TVantleExpandedForm::DisplayVantlePreAmpForm() { AssignModules(); }

void TVantleExpandedForm::DisplayVantleDynamicsForm(int32_t) { AssignModules(); }

void TVantleExpandedForm::DisplayVantleTypesForm() {
    auto* list = CreateForm<TVantleTypesForm>(this);
    VantleTypesForm = list;
    list->SetVarPointer(&VantleTypesForm);
    // The size is noted first because it is applied again after SetParent, so that the list keeps
    // it under its new parent.
    const int32_t w = list->Width(), h = list->Height();
    // The list's lower edge meets the view's top: with the view at 1954 and a list 300 high, its
    // top is 1654.
    list->SetBounds(Left(), Top() - h, w, h);
    list->SetVantleModuleType(ModuleType);
    // ModuleType decides which model is marked and which controller a choice is written to. It
    // must be set before the list opens, and the two handlers must not be exchanged.
    if (ModuleType == mtTamblorDyn2) {
        list->OnTypeSelected = [this](TObject* S) { GateTypeChange(S); };
        list->SetTypeSelected(GateModelType);
    } else {
        list->OnTypeSelected = [this](TObject* S) { VantleTypeChange(S); };
        list->SetTypeSelected(ModelType);
    }
    if (list->CloseButton) list->CloseButton->OnChange = [this](TObject* S) { VantleTypesFormCloseButtonChange(S); };
    list->SetParent(Parent());
    list->SetBounds(list->Left(), list->Top(), w, h);
    list->SetParentRect();
    list->Show();
}

void TVantleExpandedForm::VantleTypeChange(TObject*) {
    tController* k = BoundController(VantleTypeTallyButton);
    // Nothing is swapped here. The new value reaches the tally, and its handler replaces the view;
    // without an open list or a bound controller the choice has no effect.
    if (VantleTypesForm && k) UpdateController(*k, static_cast<float>(VantleTypesForm->GetTypeSelected()));
}

void TVantleExpandedForm::GateTypeChange(TObject*) {
    tController* k = BoundController(GateTypeTallyButton);
    if (VantleTypesForm && k) UpdateController(*k, static_cast<float>(VantleTypesForm->GetTypeSelected()));
}

void TVantleExpandedForm::CloseButtonChange(TObject*) { Close(); }

void TVantleExpandedForm::VantleTypesFormCloseButtonChange(TObject*) {
    TVantleTypesForm* list = VantleTypesForm;
    if (!list) return;
    // Cleared before Close, so that a second call arriving while the list closes finds no list and
    // returns.
    VantleTypesForm = nullptr;
    list->Close();
}

// Replaces the view when the tally's value differs from Built, the model the view was made for.
// For a view built for model 0, a tally turning to 1 closes it and the strip form opens the next;
// a tally still at 0 does nothing. Without a strip form the view just closes.
void TVantleExpandedForm::SwapOnModelChange(tPXButton32& Tally, int32_t Built, bool PreAmpReopens) {
    const tController* k = BoundController(&Tally);
    // A value seeded while the tally is being connected is no model change.
    if (!k || Tally.Value() == Built || (k->Changes & chDisplayEcho) != 0) return;
    // The next view takes the same surface row, so closing clears the row instead of first handing
    // it back to the strips.
    ReassignToChannels = false;
    TChannelForm* strip = MainChannelForm;
    Close();
    if (!strip) return;
    if (ModuleType == mtTamblorPreAmp) {
        if (PreAmpReopens) strip->DisplayVantlePreAmpForm();
    } else if (ModuleType == mtTamblorDyn1 || ModuleType == mtTamblorDyn2) {
        // Both dynamics modules share one view, so either of them reopens it by the same call.
        strip->DisplayVantleDynamicsForm(0);
    }
}

void TVantleExpandedForm::VantleTypeTallyButtonValueChange(TObject*) {
    SwapOnModelChange(*VantleTypeTallyButton, ModelType, true);
}

void TVantleExpandedForm::GateTypeTallyButtonValueChange(TObject*) {
    // A pre-amp view does not show the dynamics-2 model: its change leaves the view open.
    if (ModuleType != mtTamblorDyn1 && ModuleType != mtTamblorDyn2) return;
    SwapOnModelChange(*GateTypeTallyButton, GateModelType, false);
}

void TVantleExpandedForm::VantleUndoButtonChange(TObject*) {
    ToggleProcessingUndo(nWS, Channel, CopyToFolded, false, true, false, true);
}

void TVantleExpandedForm::PresetsButtonChange(TObject*) {
    DisplayPresetsForm(Top(), static_cast<uint8_t>(ModuleType), PresetsButton);
}

void TVantleExpandedForm::ExpCopyToButtonChange(TObject*) {
    // Any open copy form is closed first, whichever way the button went. Released, the button does
    // no more than that; pressed, it opens a new form for ModuleType.
    ChannelCopyCalls().CloseChannelCopyForm();
    if (ExpCopyToButton->Value() != 0) ChannelCopyCalls().OpenChannelCopyForm(*ExpCopyToButton, ModuleType);
}

// Works from the present bounds of the four bevels, so each call widens them once more; call it
// once for each widening.
void TVantleExpandedForm::RescaleBevels() {
    const float x = WideScreenFactor;
    WholeBevel->SetBounds(0, WholeBevel->Top(), Width() - 1, WholeBevel->Height());
    TopBevel->SetBounds(1, TopBevel->Top(), Width() - 1, TopBevel->Height());
    // Keeps the close button a scaled distance from the right edge: width 52 plus 15, times 1.25,
    // is 83.75, so it stands 84 from the edge.
    CloseButton->SetLeft(Width() - static_cast<int32_t>(std::lround((CloseButton->Width() + 15) * x)));
    for (tPXBevel32* b : {NameBevel, SafeBevel, CopyBevel, CloseBevel}) {
        const int32_t old = b->Width();
        // Rounded up, then half the growth goes to the left: a bevel of 86 at factor 1.25 becomes
        // 108 wide and moves left by 11.
        const auto wide = static_cast<int32_t>(std::ceil(static_cast<float>(old) * x));
        b->SetBounds(b->Left() - (wide - old) / 2, b->Top(), wide, b->Height());
    }
}

// Releases row 1 in one of three ways. With ReassignToChannels set, an open aux sends form gets
// the whole range; failing that, each strip form takes its own strip back. Strips without a form,
// and all of them when the flag is off, are cleared.
void TVantleExpandedForm::UnassignModuleControllers(int32_t aWS) {
    if (UsesTouchTurn) return;
    // The remainder keeps the index inside the screen table whatever surface number comes in.
    const tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(aWS) % ChannelFormScreens];
    if (ReassignToChannels)
        if (auto* sends = dynamic_cast<TAuxSendsForm*>(screen.AuxSendsForm)) {
            sends->ReassignControllers(1, VxFirstRowStrip, VxLastRowStrip);
            return;
        }
    for (int32_t strip = VxFirstRowStrip; strip <= VxLastRowStrip; ++strip) {
        if (TChannelForm* owner = ReassignToChannels ? StripFormOn(aWS, strip) : nullptr) {
            owner->AssignRow(1);
            continue;
        }
        // An empty pair clears the strip. Strips count from 1 here and columns from 0, hence the
        // minus one.
        AssignRowColumn(aWS, 1, strip - 1, tRowColumn{});
    }
}

} // namespace zx
