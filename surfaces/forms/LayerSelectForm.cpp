// The layer select form.
#include "surfaces/forms/LayerSelectForm.h"

#include <string>

#include "foundation/CommandManager.h"
#include "platform/UnitState.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/LayerSelect.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

// Set by the first form constructed and cleared by that form's destructor; the unit reset forgets
// it without deleting the form.
TLayerSelectForm* LayerSelectFormFForm = nullptr;
[[maybe_unused]] const bool LayerSelectFormResetRegistered = RegisterUnitReset("LayerSelectForm", [] { LayerSelectFormFForm = nullptr; });

// The Tag is the surface number that LayerButtonChange later sends. The handler keeps a bare
// pointer to the form, so the button must not outlive it.
tPXButton32* MakeLayerButton(TLayerSelectForm* Form, const std::string& Name, const std::string& Caption,
                             int32_t Left, int32_t Tag) {
    auto* b = Make<tPXButton32>(Form);
    b->SetName(Name);
    b->SetParent(Form);
    b->SetBounds(Left, 4, 80, 47);
    b->SetCaption(Caption);
    b->SetAlignment(taCenter);
    b->Tag = Tag;
    b->OnChange = [Form](TObject* S) { Form->LayerButtonChange(S); };
    return b;
}

// Layers count from 0 and captions from 1: CurrentLayer 0 on the left gives "Left_Layer 1". A
// missing button or layout changes nothing.
void SetLayerCaption(tPXButton32* Button, const std::string& Side, int32_t Surface) {
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(Surface);
    if (Button && layout && layout->CurrentLayer < SpillLayer)
        Button->SetCaption(Side + "_Layer " + std::to_string(layout->CurrentLayer + 1));
}

} // namespace

TLayerSelectForm* LayerSelectForm() { return LayerSelectFormFForm; }

TLayerSelectForm::TLayerSelectForm(TComponent* AOwner) : TTouchForm(AOwner) {
    TTouchForm::SetName("LayerSelectForm");
    SetCaption("LayerSelectForm");
    SetFormStyle(fsStayOnTop);
    SetClientWidth(170);
    SetClientHeight(55);
    // The title parts can be null, hence the test. Hiding them leaves the two keys, at 4 to 84 and
    // 86 to 166, as the content of the 170 wide form.
    for (TControl* c : {static_cast<TControl*>(TitleLabel1), static_cast<TControl*>(TitleLabel2),
                        static_cast<TControl*>(CloseButton)}) {
        if (!c) continue;
        c->SetVisible(false);
        c->SetEnabled(false);
    }
    LeftLayerButton = MakeLayerButton(this, "LeftLayerButton", "Left_Layer 1", 4, 2);
    RightLayerButton = MakeLayerButton(this, "RightLayerButton", "Right_Layer 1", 86, 1);
    if (!LayerSelectFormFForm) LayerSelectFormFForm = this;
}

TLayerSelectForm::~TLayerSelectForm() {
    if (LayerSelectFormFForm == this) LayerSelectFormFForm = nullptr;
}

// Sends the surface number as a command and leaves the captions alone; they change when
// UpdateLayerLabels is called.
void TLayerSelectForm::LayerButtonChange(TObject* Sender) {
    const auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    CommandList().Execute(SwitchLayerCommandSection, slSwitchLayer, -1, b->Tag, true);
}

void TLayerSelectForm::UpdateLayerLabels() {
    SetLayerCaption(RightLayerButton, "Right", 1);
    SetLayerCaption(LeftLayerButton, "Left", 2);
}

} // namespace zx
