// The solo up/down-mix form.
#include "io/forms/SoloMatrixForm.h"

#include "foundation/SessionListeners.h"
#include "io/SoloMatrix.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Turns the inherited group-to-group form into an editor for the solo mix matrix, one source
// format at a time. Opening the form or pressing a format button goes through SetSourceType, which
// stores the mode in the low byte of ChannelID; GetValues then looks the source up from that byte
// and has the base form load or refresh it. The open form and the last mode are kept in one shared
// record that outlives the form.
struct tSourceType {
    const char* Caption;
    int32_t Mode;
};
constexpr tSourceType kSourceTypes[] = {{"Mono", 1}, {"Stereo", 2}, {"LCR", 3}, {"LCRS", 4}, {"5.1", 6}};

// A fresh record drops the form pointer without closing anything and puts the last mode back to 2,
// stereo.
void ResetSoloMatrixForm() { SoloMatrixFormGlobals() = tSoloMatrixFormGlobals{}; }

[[maybe_unused]] const bool SoloMatrixFormResetRegistered = RegisterUnitReset("SoloMatrixForm", &ResetSoloMatrixForm);

tPXLabel32* MakeLabel(TSoloMatrixForm* Form, const char* Name, const std::string& Caption, int32_t Left, int32_t Top,
                      int32_t Width) {
    auto* l = Make<tPXLabel32>(Form);
    l->SetName(Name);
    l->SetParent(Form);
    l->SetBounds(Left, Top, Width, 18);
    l->SetCaption(Caption);
    return l;
}

} // namespace

tSoloMatrixFormGlobals& SoloMatrixFormGlobals() {
    static tSoloMatrixFormGlobals g;
    return g;
}

TSoloMatrixForm::TSoloMatrixForm(TComponent* AOwner) : TGroupToGroupForm(AOwner) {
    SetName("SoloMatrixForm");
    SetTitle("Solo UpMix/DownMix");
    // The feed editor goes below the choice of format.
    constexpr int32_t EditorOffset = 90;
    // Must run before this form makes its own labels and buttons, so that the inherited controls
    // alone move down. Controls inside a panel are skipped because they move with their parent;
    // the title bar and resize controls keep their places.
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(Components(i));
        if (!c || c->Parent() != this || c == CloseButton || c == CloseButtonSmall || c == TitleLabel1 ||
            c == TitleLabel2 || c == ResizeButton || c == ResizeLeftButton || c == Separator_Bevel)
            continue;
        c->SetBounds(c->Left(), c->Top() + EditorOffset, c->Width(), c->Height());
    }
    SetBounds(Left(), Top(), 560, 400 + EditorOffset);
    SourceTypeLabel = MakeLabel(this, "SourceTypeLabel", "select source type", 10, 40, 160);
    SourceLabel = MakeLabel(this, "SourceLabel", "source", 10, 62, 60);
    SignalLabel = MakeLabel(this, "SignalLabel", "solo signal", 10, 110, 100);
    FeedsLabel->SetCaption("solo feeds");
    // Every solo format has its own matrix: there is nothing to copy from.
    CopyFromGroupButton->SetVisible(false);
    int32_t left = 70;
    for (size_t i = 0; i < SourceTypeButtons.size(); ++i) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(std::string("SourceTypeButton") + kSourceTypes[i].Caption);
        b->SetParent(this);
        b->SetBounds(left, 58, 60, 28);
        b->SetLatching(true);
        b->SetCaption(kSourceTypes[i].Caption);
        b->SetAlignment(taCenter);
        b->Tag = kSourceTypes[i].Mode;
        b->OnChange = [this](TObject* S) { SourceTypeButtonChange(S); };
        SourceTypeButtons[i] = b;
        left += 64;
    }
    // Mode 0 stands for the whole matrix. The cached pointer is dropped first so that GetValues
    // loads the source afresh even if the new one lies at the same address. With 5.1 shown, a
    // notice for mode 6 refreshes the form and one for mode 2 is ignored.
    FChanged = SubscribeSession(SoloMixMatrixChanged, [this](uint8_t Mode) {
        if (Mode == 0) ForgetSource();
        if (Mode == 0 || Mode == CurrentSourceType()) GetValues();
    });
    SoloMatrixFormGlobals().Form = this;
    SetChannel();
}

TSoloMatrixForm::~TSoloMatrixForm() {
    // After FormClose a newer form may hold the slot, so it is cleared just when it still points
    // here.
    if (SoloMatrixFormGlobals().Form == this) SoloMatrixFormGlobals().Form = nullptr;
}

tAudioSource* TSoloMatrixForm::GroupSource() const {
    return ChannelID != 0 ? SoloMixMatrix().GetMatrix(static_cast<uint8_t>(CurrentSourceType())) : nullptr;
}

void TSoloMatrixForm::SetChannel() { SetSourceType(SoloMatrixFormGlobals().LastSoloSourceType); }

void TSoloMatrixForm::SetSourceType(int32_t aStereoMode) {
    // 2816 is a multiple of 256, so the mode survives in the low byte: 5.1 gives 2822, and 2822 &
    // 255 is 6 again.
    ChannelID = static_cast<uint16_t>(SoloMatrixChannelBase + (aStereoMode & 255));
    SoloMatrixFormGlobals().LastSoloSourceType = aStereoMode;
    ForgetSource();
    GetValues();
}

void TSoloMatrixForm::ForgetSource() {
    TGroupToGroupForm::GroupSource = nullptr;
    CurrentMatrix = nullptr;
}

void TSoloMatrixForm::GetValues() {
    tAudioSource* source = GroupSource();
    // A format shown anew (or a matrix put in place by a load) is edited from its first signal.
    if (source != TGroupToGroupForm::GroupSource) {
        TGroupToGroupForm::GroupSource = source;
        CurrentMatrix = nullptr;
        if (source) SetGroupSource(source, "");
        else ChangeSignal(-1);
    } else {
        ChangeMatrix();
    }
    FSettingValues = true;
    // The source's own mode decides which button is lit, so none is when the matrix lacks the
    // format.
    for (tPXButton32* b : SourceTypeButtons) b->SetValue(source && b->Tag == source->StereoMode ? 1 : 0);
    FSettingValues = false;
}

void TSoloMatrixForm::SourceTypeButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || FSettingValues) return;
    // Releasing the lit button leaves it lit: one format is always shown.
    if (b->Value() != 0) SetSourceType(b->Tag);
    else GetValues();
}

void TSoloMatrixForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TGroupToGroupForm::FormClose(Sender, Action);
    if (SoloMatrixFormGlobals().Form == this) SoloMatrixFormGlobals().Form = nullptr;
}

TSoloMatrixForm* OpenSoloMatrixForm(TComponent* Owner) {
    TSoloMatrixForm* f = SoloMatrixFormGlobals().Form;
    if (!f) f = CreateForm<TSoloMatrixForm>(Owner);
    f->SetChannel();
    f->Show();
    return f;
}

} // namespace zx
