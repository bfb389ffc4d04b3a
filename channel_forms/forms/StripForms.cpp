#include "channel_forms/forms/StripForms.h"

#include <map>
#include <memory>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/SurfaceLayerUnit.h"

namespace zx {

namespace {

// Strip pitch of the layer panels.
constexpr int32_t StripPitch = 85;
constexpr int32_t StripHeight = 1105;

// The strip forms the bank records refer to, by the reference stored in ChannelForms.
struct tStripFormRef {
    TChannelForm* Form = nullptr;
    std::weak_ptr<bool> Alive;
};
struct tStripFormsState {
    std::map<uint32_t, tStripFormRef> Forms;
    uint32_t LastReference = 0;
};
tStripFormsState& State() {
    static tStripFormsState s;
    return s;
}
[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("StripForms", [] { State() = tStripFormsState(); });

uint32_t Remember(TChannelForm& Form) {
    tStripFormsState& s = State();
    if (++s.LastReference == 0) ++s.LastReference;
    s.Forms[s.LastReference] = {&Form, Form.AliveToken()};
    return s.LastReference;
}

TChannelForm* Lookup(uint32_t Reference) {
    auto it = State().Forms.find(Reference);
    if (it == State().Forms.end()) return nullptr;
    if (it->second.Alive.expired()) {
        State().Forms.erase(it);
        return nullptr;
    }
    return it->second.Form;
}

// Channel groups that have a strip of their own.
bool ShownOnStrip(uint8_t Group) {
    switch (Group) {
        case 1: case 5: case 6: case 10: case 11: case 12: case 13: case 16: case 18: return true;
        default: return false;
    }
}

class tStripForms : public tStripFormCalls {
public:
    bool CreateStripChannelForm(int32_t S, int32_t Layer, int32_t Bank, int32_t Strip) override {
        tChannelBanks* banks = ChannelBanks();
        TSurfaceForm* surface = SurfaceFormOf(S);
        const int16_t* slot = tFaderBanks::Slot(S, Layer, Bank);
        tChannelBankRec* bank = banks && slot ? banks->Bank(*slot) : nullptr;
        if (!surface || !bank || Strip < 1 || Strip > BankStrips) return false;
        TSurfaceLayerForm*& panel = surface->LayerForms[static_cast<size_t>(Layer)][static_cast<size_t>(Bank - 1)];
        if (!panel) surface->CreateLayerForm(Layer, Bank);
        if (!panel) return false;
        const size_t j = static_cast<size_t>(Strip - 1);
        tConsole* console = Console();
        tChannel* channel = console && bank->ChannelIDs[j] ? console->FindChannelID(bank->ChannelIDs[j]) : nullptr;
        // A strip whose channel is gone is empty from now on.
        if (!channel) bank->ChannelIDs[j] = 0;
        TChannelForm* form = nullptr;
        if (channel && ShownOnStrip(channel->ChannelGroup())) form = CreateForm<TFaderStripForm>(surface);
        else form = CreateForm<TBlankChannelForm>(surface);
        bank->ChannelForms[j] = Remember(*form);
        form->nWS = static_cast<uint8_t>(S);
        form->nStrip = static_cast<uint8_t>(Strip);
        form->SetParent(panel);
        // A one-pixel gap after every fourth strip.
        form->SetBounds(StripPitch * (Strip - 1) + (Strip - 1) / 4 + 1, 0, StripPitch, StripHeight);
        form->SetChannel(channel);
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
        form->nWS = static_cast<uint8_t>(S);
        form->AssignModules();
        return true;
    }
    bool SwitchProcessingView(int32_t BankIndex, int32_t Strip, bool View) override {
        TChannelForm* form = BankStripForm(BankIndex, Strip);
        if (form) form->SwitchProcessingView(View);
        return form != nullptr;
    }
    bool SurfaceKey(int32_t BankIndex, int32_t Strip, uint32_t WParam, int32_t LParam) override {
        TChannelForm* form = BankStripForm(BankIndex, Strip);
        if (form) form->Perform(umWSController, WParam, LParam);
        return form != nullptr;
    }
    TCustomForm* CreateOverviewStrip(TWinControl* Owner, bool Large) override {
        auto* form = CreateForm<TOverviewChannelForm>(Owner, Large);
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
};

} // namespace

TBlankChannelForm::TBlankChannelForm(TComponent* AOwner) : TChannelForm(AOwner) { SetName("BlankChannelForm"); }

TFaderStripForm::TFaderStripForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("FaderStripForm");
    ChannelLabel = Make<tPXLabel32>(this);
    ChannelLabel->SetName("ChannelLabel");
    ChannelLabel->SetParent(this);
    ChannelLabel->SetBounds(2, StripHeight - 338 - 24, StripPitch - 4, 20);
    ChannelLabel->SetAlignment(taCenter);
    MainFaderFrame = Make<TFaderMuteFrame>(this);
    MainFaderFrame->SetParent(this);
    MainFaderFrame->SetBounds(0, StripHeight - 338, StripPitch, 338);
    MainFaderFrame->Fader->OnChange = [this](TObject* S) { ControllerChange(S); };
    MainFaderFrame->MuteButton1->OnChange = [this](TObject* S) { DisplayMuteChange(S); };
}

void TFaderStripForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    ChannelLabel->SetCaption(aChannel ? aChannel->DataRec.Title.str() : std::string());
}

TOverviewChannelForm::TOverviewChannelForm(TComponent* AOwner, bool aLarge) : TChannelForm(AOwner), Large(aLarge) {
    SetName(Large ? "OverviewX2ChannelForm" : "OverviewChannelForm");
    const int32_t width = Large ? 28 : 14, height = Large ? 440 : 200;
    SetBounds(0, 0, width, height);
    ChannelLabel = Make<tPXLabel32>(this);
    ChannelLabel->SetName("ChannelLabel");
    ChannelLabel->SetParent(this);
    ChannelLabel->SetBounds(0, 0, width, height);
    ChannelLabel->SetAlignment(taCenter);
}

void TOverviewChannelForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    ChannelLabel->SetCaption(aChannel ? GetFormattedNumber(*aChannel) : std::string());
}

TChannelForm* BankStripForm(int32_t BankIndex, int32_t Strip) {
    const tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankIndex) : nullptr;
    if (!bank || Strip < 1 || Strip > BankStrips) return nullptr;
    const uint32_t ref = bank->ChannelForms[static_cast<size_t>(Strip - 1)];
    return ref ? Lookup(ref) : nullptr;
}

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
    static tStripForms forms;
    tUpward<tStripFormCalls>::Register(&forms);
}

} // namespace zx
