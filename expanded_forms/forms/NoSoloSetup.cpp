#include "expanded_forms/forms/NoSoloSetup.h"

#include "channel_forms/forms/OutputFrame.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

// The solo module's "no solo source".
constexpr uint8_t NsParSource = 0;
constexpr int32_t NsPanelTop = 321;

tPXLabel32* NsLabel(TNoSoloSetupForm* Form, const char* Name, const char* Caption, const tPXLabel32& Like) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Like.Left(), Like.Top(), Like.Width(), Like.Height());
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(8);
    return l;
}

tController* NoSoloSource(tChannel* Solo) { return Solo ? Solo->FindController(mtSolo, 0, NsParSource) : nullptr; }

} // namespace

TNoSoloSetupForm::TNoSoloSetupForm(TComponent* AOwner) : TChannelFeedsForm(AOwner) {
    SetName("NoSoloSetupForm");
    AuxesLabel = NsLabel(this, "AuxesLabel", "auxes", *StereoGroupsLabel);
    MatrixLabel = NsLabel(this, "MatrixLabel", "matrix", *StereoGroupsLabel);
    MatrixLabel->SetVisible(false);
    // The keys made from the designed one choose the source instead of a feed.
    BussButton->OnChange = [this](TObject* S) { NoSoloBussButtonChange(S); };
    NoSoloSourceTallyLabel = MakeControl<tPXLabel32>(this, "NoSoloSourceTallyLabel", "", 0, 0, 4, 4);
    NoSoloSourceTallyLabel->MessageHeader = uint32_t{mtSolo} << 8 | NsParSource;
    NoSoloSourceTallyLabel->SetVisible(false);
    NoSoloSourceTallyLabel->OnValueChange = [this](TObject*) { SetBussButtons(); };
    OutputFrame->SetVisible(false);
}

void TNoSoloSetupForm::FormCreate(TObject* Sender) {
    TChannelFeedsForm::FormCreate(Sender);
    SetTop(NsPanelTop);
    const int32_t groupsTop = StereoGroupsLabel->Top();
    AuxesLabel->SetTop(groupsTop + (BussTypeButtonCount() + 1) * ButtonGap);
    CreateBussButtons(ctAuxOutputs);
    MatrixLabel->SetTop(groupsTop + (BussTypeButtonCount() + 2) * ButtonGap);
    MatrixLabel->SetVisible(true);
    CreateBussButtons(ctMatrixOutputs);
    OutputFrame->SetVisible(false);
    // The keys made after the styling look like the first ones.
    for (const auto& [key, b] : BussTypeButtons) b->Font().SetSize(BussTypeButton->Font().Size());
    for (tPXLabel32* l : {AuxesLabel, MatrixLabel}) l->Font().SetSize(StereoGroupsLabel->Font().Size());
}

void TNoSoloSetupForm::SetTitle() {
    const char* text = ConsoleMapGlobals().BroadcastFlag ? "No Source Setup" : "No Solo Setup";
    for (tPXLabel32* l : {TitleLabel1, TitleLabel2})
        if (l) l->SetCaption(text);
}

void TNoSoloSetupForm::AssignBussButtons() {
    TChannelFeedsForm::AssignBussButtons();
    // No feed lights them: the chosen source shows like a chosen kind.
    for (tPXButton32* b : BussButtons)
        if (b) b->SetActiveColour(BussTypeButton->ActiveColour());
    if (Channel) SetBussButtons();
}

void TNoSoloSetupForm::SetBussButtons() {
    const uint32_t route = Channel ? static_cast<uint32_t>(Channel->DataRec.InputRoute) : 0u;
    for (tPXButton32* b : BussButtons) {
        if (!b) continue;
        const uint32_t buss = uint32_t{BussType} * 256 + ((b->MessageHeader >> 16) & 0xFF);
        b->SetValue(route != 0 && (route >> 16) == buss ? 1 : 0);
    }
}

void TNoSoloSetupForm::NoSoloBussButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    if (!pressed) return;
    if (pressed->Value() == 2) pressed->SetValue(0);
    tController* source = NoSoloSource(Channel);
    if (!source || !source->SecurityCheck(0)) {
        SetBussButtons();
        return;
    }
    for (tPXButton32* b : BussButtons)
        if (b && b != pressed) b->SetValue(0);
    const uint32_t number = (pressed->MessageHeader >> 16) & 0xFF;
    const uint32_t value = pressed->Value() != 0 ? uint32_t{BussType} << 24 | number << 16 : 0u;
    source->SetFromSurface(false, BitsSingle(static_cast<int32_t>(value)));
}

} // namespace zx
