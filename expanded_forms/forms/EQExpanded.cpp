#include "expanded_forms/forms/EQExpanded.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "expanded_forms/forms/ChannelCopyCalls.h"
#include "expanded_forms/forms/DynamicEQ.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "foundation/ChannelServices.h"
#include "platform/Graphics.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr TColor ExpBackgroundColour = 0x282828;
constexpr uint8_t ExpParChannelName = 255;
constexpr uint8_t ExpParFilterIn = 3, ExpParFilterFreq = 5;
constexpr uint8_t ExpParEQIn = 2, ExpParCurve = 4, ExpParFreq = 5, ExpParQ = 6, ExpParGain = 7, ExpParOrder = 129,
                  ExpParSafe = 244;
// Bands' rows: the first at ExpBandTop, one every ExpBandPitch.
constexpr int32_t ExpBandTop = 156, ExpBandPitch = 104;

constexpr uint32_t ExpHeader(uint8_t Parameter, uint8_t Module, uint8_t Band) {
    return uint32_t{Band} << 16 | uint32_t{Module} << 8 | Parameter;
}

tPXLabel32* ExpText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                 int32_t Width, int32_t Height, uint32_t Binding = 0) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(7);
    l->MessageHeader = Binding;
    l->TouchRect = {};
    return l;
}

tRotary32* ExpKnob(TChannelForm* Form, const std::string& Name, int32_t Left, int32_t Top, uint32_t Binding, float Min,
                float Max, tCurveType Curve) {
    auto* r = MakeControl<tRotary32>(Form, Name, "", Left, Top, 28, 28);
    r->MessageHeader = Binding;
    // The range first: a curve type is only taken over a range.
    r->SetCurveMin(Min);
    r->SetCurveMax(Max);
    r->SetCurveType(Curve);
    r->SetNumGlyphs(2);
    r->OnChange = [Form](TObject* S) { Form->ControllerChange(S); };
    return r;
}

tPXButton32* ExpKey(TChannelForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                 int32_t Width, int32_t Height, uint32_t Binding) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, Height, true);
    b->MessageHeader = Binding;
    b->SetCurveMax(1);
    b->SetColor(0x404040);
    b->SetActiveColour(0x00C000);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    if (Binding != 0) b->OnChange = [Form](TObject* S) { Form->ControllerChange(S); };
    return b;
}

} // namespace

TEQExpandedForm::TEQExpandedForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("EQExpandedForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(clBlack);
    SetClientWidth(DesignedWidth);
    SetClientHeight(DesignedHeight);

    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 0, 0, DesignedWidth, DesignedHeight);
    BackgroundImage->SetColor(ExpBackgroundColour);
    BackgroundImage->SetBorderSize(0);
    BackgroundImage->TouchRect = {};

    Label1 = ExpText(this, "Label1", "expanded", 8, 6, 60, 16);
    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->BringToFront();
    EQChannelLabel = ExpText(this, "EQChannelLabel", "", 6, 28, 155, 18);
    EQChannelLabel->SetAlignment(taCenter);
    EQChannelLabel->Font().SetSize(9);
    ChannelLabel = EQChannelLabel;

    // The filters: high-pass (band 0) and low-pass (band 1).
    struct tFilterRow {
        const char* Name;
        const char* Unit;
        float Min, Max;
    };
    static constexpr std::array<tFilterRow, 2> Filters{{{"Hi", "kHz", 25, 25000}, {"Lo", "Hz", 16, 16000}}};
    for (uint8_t band = 0; band < 2; ++band) {
        const tFilterRow& f = Filters[band];
        const int32_t top = 52 + 36 * band;
        const std::string n = f.Name;
        auto* indicator = MakeControl<tPXBevel32>(this, n + "FilterExpIndicator", "", 6, top + 6, 10, 10);
        indicator->SetColor(0x00A0A0);
        indicator->TouchRect = {};
        auto* button =
            ExpKey(this, n + "FilterRoundButton", "", 20, top, 22, 22, ExpHeader(ExpParFilterIn, mtInputFilters, band));
        auto* knob = ExpKnob(this, n + "FilterFreq1", 50, top - 2, ExpHeader(ExpParFilterFreq, mtInputFilters, band),
                             f.Min, f.Max, cv_Log10);
        auto* readout = ExpText(this, n + "FilterReadout", "", 82, top + 4, 40, 16,
                                ExpHeader(ExpParFilterFreq, mtInputFilters, band));
        auto* unit = ExpText(this, n + "FilterReadoutLabel", f.Unit, 124, top + 4, 24, 16);
        readout->OnValueChange = [this, readout, unit](TObject*) { SetReadout(*readout, unit); };
        (band == 0 ? HiFilterExpIndicator : LoFilterExpIndicator) = indicator;
        (band == 0 ? HiFilterRoundButton : LoFilterRoundButton) = button;
        (band == 0 ? HiFilterFreq1 : LoFilterFreq1) = knob;
        (band == 0 ? HiFilterReadout : LoFilterReadout) = readout;
        (band == 0 ? HiFilterReadoutLabel : LoFilterReadoutLabel) = unit;
    }
    EQOnRoundButton = ExpKey(this, "EQOnRoundButton", "", 20, 124, 22, 22, ExpHeader(ExpParEQIn, mtEQ, 0));
    ExpText(this, "EQOnLabel", "eq on", 46, 128, 40, 14);

    for (uint8_t b = 0; b < 4; ++b) {
        const int32_t top = ExpBandTop + ExpBandPitch * b;
        const std::string n = std::to_string(b + 1);
        DynamicEQButton[b] = ExpKey(this, "DynamicEQ" + n + "Button", "eq", 6, top + 2, 22, 22, 0);
        DynamicEQButton[b]->HelpContext = b;
        DynamicEQButton[b]->OnChange = [this](TObject* S) { DynamicEQButtonChange(S); };
        EQGain[b] = ExpKnob(this, "EQGain" + n, 36, top, ExpHeader(ExpParGain, mtEQ, b), -18, 18, cv_Lin);
        EQFreq[b] = ExpKnob(this, "EQFreq" + n, 78, top, ExpHeader(ExpParFreq, mtEQ, b), 20, 20000, cv_Log10);
        EQQ[b] = ExpKnob(this, "EQQ" + n, 120, top, ExpHeader(ExpParQ, mtEQ, b), 0.1f, 20, cv_RevLog10);
        GainReadout[b] =
            ExpText(this, "Gain" + n + "Readout", "", 30, top + 30, 40, 14, ExpHeader(ExpParGain, mtEQ, b));
        FreqReadout[b] =
            ExpText(this, "Freq" + n + "Readout", "", 72, top + 30, 40, 14, ExpHeader(ExpParFreq, mtEQ, b));
        QReadout[b] = ExpText(this, "Q" + n + "Readout", "", 114, top + 30, 40, 14, ExpHeader(ExpParQ, mtEQ, b));
        for (tPXLabel32* r : {GainReadout[b], FreqReadout[b], QReadout[b]}) {
            r->SetAlignment(taCenter);
            r->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        }
        EQCurveButton[b] =
            ExpKey(this, "EQCurve" + n + "Button", "", 6, top + 50, 22, 22, ExpHeader(ExpParCurve, mtEQ, b));
        EQCurveButton[b]->SetCurveMax(4);
    }

    EQDynamicsButton = ExpKey(this, "EQDynamicsButton", "", 6, 572, 22, 22, ExpHeader(ExpParOrder, mtEQ, 0));
    EQDynamicsReadout = ExpText(this, "EQDynamicsReadout", "eq-dyn", 32, 572, 40, 12, ExpHeader(ExpParOrder, mtEQ, 0));
    DynamicsEQReadout = ExpText(this, "DynamicsEQReadout", "dyn-eq", 32, 584, 40, 12, ExpHeader(ExpParOrder, mtEQ, 0));
    EQExpSafeButton = ExpKey(this, "EQExpSafeButton", "   safe", 6, 630, 49, 22, ExpHeader(ExpParSafe, mtFader, 0));
    EQCopyToButton = ExpKey(this, "EQCopyToButton", "copy to", 59, 630, 49, 22, 0);
    EQCopyToButton->OnChange = [this](TObject* S) { CopyToButtonChange(S); };
    EQUndoButton = ExpKey(this, "EQUndoButton", "undo", 112, 630, 49, 22, 0);
    EQUndoButton->SetLatching(false);
    EQUndoButton->OnChange = [this](TObject*) {
        ToggleProcessingUndo(nWS, Channel, CopyToFolded, true, false, false, false);
    };
}

void TEQExpandedForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    // The designed close key, not the touch form's.
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(112, 4, 49, 20);
    SetTop(1);
    SetWidth(DesignedWidth);
    AllowButtonTouch = true;
    ChannelLabel = EQChannelLabel;
}

void TEQExpandedForm::CopyToButtonChange(TObject*) {
    ChannelCopyCalls().CloseChannelCopyForm();
    if (EQCopyToButton->Value() != 0) ChannelCopyCalls().OpenChannelCopyForm(*EQCopyToButton, mtEQ);
}

void TEQExpandedForm::FormClose(TObject* Sender, TCloseAction& Action) {
    ChannelCopyCalls().ForgetCallingButton(*EQCopyToButton);
    if (EQGraphForm) EQGraphForm->Hide();
    CloseDynamicEQForms(-1);
    TouchTurnerCalls().TouchTurnerRelease(this);
    TTouchForm::FormClose(Sender, Action);
    Action = caHide;
}

void TEQExpandedForm::SetChannel(tChannel* aChannel) {
    CloseDynamicEQForms(-1);
    AssignFilters = AssignEQ = aChannel != nullptr;
    if (aChannel && aChannel->ChannelGroup() == ctMultis) {
        AssignFilters = (aChannel->DataRec.MultiModulesOnTop >> mtInputFilters & 1) != 0;
        AssignEQ = (aChannel->DataRec.MultiModulesOnTop >> mtEQ & 1) != 0;
    }
    // The name of the channel's first module's channel.
    EQChannelLabel->MessageHeader =
        aChannel && aChannel->Count() > 0 ? ExpHeader(ExpParChannelName, aChannel->Items(0)->ID.Module, 0) : 0;
    const bool filters = FiltersVisible(aChannel);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{
             HiFilterExpIndicator, LoFilterExpIndicator, HiFilterRoundButton, LoFilterRoundButton, HiFilterFreq1,
             LoFilterFreq1, HiFilterReadout, LoFilterReadout, HiFilterReadoutLabel, LoFilterReadoutLabel})
        c->SetVisible(filters);
    TChannelForm::SetChannel(aChannel);
}

void TEQExpandedForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
}

bool TEQExpandedForm::FiltersVisible(const tChannel* aChannel) const {
    if (!aChannel) return false;
    for (uint8_t m : ChannelModuleTypes(aChannel->ChannelGroup()))
        if (m == mtInputFilters) return true;
    return false;
}

void TEQExpandedForm::PositionDynamicEQForm(int32_t b) {
    TDynamicEQForm* f = DynamicEQForms[static_cast<size_t>(b)];
    if (!f) return;
    const int32_t s = nStrip, background = f->BackgroundImage->Width();
    if (s == 1) {
        f->nStrip = 3;
        f->BackgroundImage->SetLeft(0);
        f->SetWidth(background + 7);
        f->SetLeft(Left() + Width());
    } else if (s >= 2 && s <= 6) {
        f->nStrip = static_cast<uint8_t>(s + 2);
        f->BackgroundImage->SetLeft(f->Width() - background - 7);
        f->SetLeft(Left() + Width());
    } else if (s >= 7 && s <= 11) {
        f->nStrip = static_cast<uint8_t>(s - 5);
        f->SetLeft(Left() - f->Width());
    } else if (s == 12) {
        f->nStrip = 7;
        f->SetWidth(background + 8);
        f->SetLeft(Left() - f->Width());
    }
}

void TEQExpandedForm::CreateDynamicEQForm(int32_t b, bool Assigned) {
    if (b < 0 || b > 3) return;
    TDynamicEQForm*& slot = DynamicEQForms[static_cast<size_t>(b)];
    if (slot) return;
    slot = CreateForm<TDynamicEQForm>(Owner());
    TDynamicEQForm* f = slot;
    f->SetVarPointer(&slot);
    f->CloseButton->OnChange = [this](TObject* S) { DynamicEQCloseButtonChange(S); };
    f->TouchAssignProc = [this](int32_t Band) { AssignDynamicEQForms(Band); };
    f->SetParent(Parent());
    f->nWS = nWS;
    f->CopyToFolded = CopyToFolded;
    f->UsesTouchTurn = nWS == 0 || UsesTouchTurn;
    if (EQGraphForm && b <= 1) EQGraphForm->Close();
    const int32_t first = DynamicEQButton[0]->Top(), pitch = DynamicEQButton[1]->Top() - first;
    f->SetTop(Top() + first + b * pitch - 64);
    PositionDynamicEQForm(b);
    f->SetBand(b);
    f->SetChannel(Channel);
    f->Show();
    if (Assigned) AssignDynamicEQForms(b);
}

void TEQExpandedForm::CloseDynamicEQForms(int32_t b) {
    for (int32_t i = 0; i < 4; ++i) {
        if (b != -1 && b != i) continue;
        // The form's close clears its slot.
        if (TDynamicEQForm* f = DynamicEQForms[static_cast<size_t>(i)]) f->Close();
        DynamicEQForms[static_cast<size_t>(i)] = nullptr;
    }
}

void TEQExpandedForm::AssignDynamicEQForms(int32_t b) {
    std::vector<TDynamicEQForm*> open;
    for (TDynamicEQForm* f : DynamicEQForms)
        if (f) {
            f->AssignRow(-1);
            open.push_back(f);
        }
    size_t start = 0;
    if (open.size() >= 3 && b >= 2)
        while (start < open.size() && open[start]->Band < b - 1) ++start;
    for (size_t i = start, row = 1; i < open.size() && row <= 3; ++i, ++row)
        open[i]->AssignRow(static_cast<int32_t>(row));
}

void TEQExpandedForm::DynamicEQButtonChange(TObject* Sender) {
    const auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button || button->HelpContext < 0 || button->HelpContext > 3) return;
    const int32_t b = button->HelpContext;
    if (DynamicEQForms[static_cast<size_t>(b)]) CloseDynamicEQForms(b);
    else CreateDynamicEQForm(b, true);
}

void TEQExpandedForm::DynamicEQCloseButtonChange(TObject* Sender) {
    for (int32_t b = 0; b < 4; ++b)
        if (TDynamicEQForm* f = DynamicEQForms[static_cast<size_t>(b)]; f && Sender == f->CloseButton)
            CloseDynamicEQForms(b);
}

} // namespace zx
