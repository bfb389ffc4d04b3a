#include "surfaces/forms/SurfaceForm.h"
#include "surfaces/forms/BridgeUnit.h"

#include <algorithm>
#include <cmath>

#include "foundation/Banks.h"
#include "foundation/ExternalCalls.h"
#include "foundation/SessionState.h"
#include "foundation/SurfaceCalls.h"
#include "links/MeterRemoteCalls.h"
#include "platform/UnitState.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderBankCalls.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

std::array<TSurfaceForm*, SurfaceFormCount> FSurfaceForms{};

void ResetSurfaceForms() { FSurfaceForms.fill(nullptr); }
[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("SurfaceForm", &ResetSurfaceForms);

constexpr int32_t StripPitch = 85;
// The keys left of the layer panels: the layer key, then the bank keys below it.
constexpr int32_t KeyLeft = 8, KeyTop = 256, KeyWidth = 80, KeyHeight = 48, KeyGap = 8;

// A recalled or stored current bank of 255 (none) counts as bank 1.
int32_t BankOrFirst(uint8_t Bank) { return Bank >= 1 && Bank <= MaxBanksPerLayer ? Bank : 1; }

} // namespace

std::array<TSurfaceForm*, SurfaceFormCount>& SurfaceForms() { return FSurfaceForms; }

TSurfaceForm* SurfaceFormOf(int32_t S) {
    return S >= 0 && S < SurfaceFormCount ? FSurfaceForms[static_cast<size_t>(S)] : nullptr;
}

int32_t StripFormLeft(int32_t Strip, double Scale) {
    const auto pitch = static_cast<int32_t>(std::ceil(Scale * StripPitch));
    return pitch * (Strip - 1) + (Strip - 1) / 4 + 1;
}

int32_t UnfoldStrip(int32_t Members) {
    if (Members > 8) return 1;
    if (Members < 4) return 5;
    return 4;
}

TSurfaceForm::TSurfaceForm(TComponent* AOwner, int32_t aSurfaceNumber) : TForm(AOwner), SurfaceNumber(aSurfaceNumber) {
    SetCaption("Channel Surface");
    auto key = [this](const std::string& Name, const std::string& Caption, int32_t Row) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(KeyLeft, KeyTop + Row * (KeyHeight + KeyGap), KeyWidth, KeyHeight);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        return b;
    };
    LayerButton = key("LayerButton", "LAYER", 0);
    LayerButton->OnChange = [this](TObject* Sender) { LayerButtonTouch(Sender); };
    for (int32_t n = 1; n <= MaxBanksPerLayer; ++n) {
        tPXButton32* b = key("Bank" + std::to_string(n) + "Button", "BANK " + std::to_string(n), n);
        b->Tag = n;
        b->OnChange = [this](TObject* Sender) { BankButtonTouch(Sender); };
        BankButtons[static_cast<size_t>(n - 1)] = b;
    }
    if (aSurfaceNumber >= 0 && aSurfaceNumber < SurfaceFormCount && !FSurfaceForms[static_cast<size_t>(aSurfaceNumber)])
        FSurfaceForms[static_cast<size_t>(aSurfaceNumber)] = this;
}

TSurfaceForm::~TSurfaceForm() {
    for (TSurfaceForm*& f : FSurfaceForms)
        if (f == this) f = nullptr;
}

void TSurfaceForm::SwitchSurfaceBank(int32_t S, int32_t N) {
    tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(S);
    if (!layout || layout->CurrentLayer >= BankLayoutRows || N < 1 || N > MaxBanksPerLayer) return;
    const int32_t layer = layout->CurrentLayer;
    int16_t& slot = *tFaderBanks::Slot(S, layer, N);
    // A key always leads to a bank.
    if (tChannelBanks* banks = ChannelBanks()) {
        const tChannelBankRec* bank = banks->Bank(slot);
        if (!bank || bank->BankLocked == BankFree) slot = static_cast<int16_t>(banks->CreateBank(nullptr)->Key);
    }
    layout->CurrentBank[static_cast<size_t>(layer)] = static_cast<uint8_t>(N);
    ExternalCalls().RemoteSwitchActiveBank(S);
}

void TSurfaceForm::BankButtonTouch(TObject* Sender) {
    const auto* b = dynamic_cast<const tPXButton32*>(Sender);
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(SurfaceNumber);
    if (!b || !layout) return;
    const auto bank = static_cast<int32_t>(b->Tag);
    tFaderBanks::SwitchToBankCommand(nullptr, fbSwitchToBank,
                                     tFaderBanks::SlotAddress(SurfaceNumber, layout->CurrentLayer, bank), 0, true);
}

void TSurfaceForm::LayerButtonTouch(TObject*) { SwitchSurfaceLayer(-1); }

int32_t TSurfaceForm::LastUsedLayer() const {
    const tChannelBanks* banks = ChannelBanks();
    if (!banks) return 0;
    const int32_t highest = std::min(HighestLayer(), HighestNormalLayer);
    for (int32_t layer = highest; layer >= 1; --layer) {
        if (banks->LayerEmpty(SurfaceNumber, layer)) continue;
        return banks->LayerFull(SurfaceNumber, layer) && layer < highest ? layer + 1 : layer;
    }
    return 0;
}

int32_t TSurfaceForm::NextLayer(int32_t Current, int32_t Last) const {
    bool wrapped = false;
    for (int32_t layer = Current + 1;; ++layer) {
        if (layer > Last) {
            if (wrapped) return Current;
            wrapped = true;
            layer = 0;
        }
        if (layer == Current) return Current;
        if (!tFaderBanks::LayerOmitted(SurfaceNumber, layer)) return layer;
    }
}

void TSurfaceForm::SwitchSurfaceLayer(int32_t Layer) {
    tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(SurfaceNumber);
    if (!layout || Layer > SpillLayer) return;
    if (layout->CurrentLayer >= SpillLayer) {
        SurfaceCalls().ClearSpill();
        return;
    }
    const int32_t layer = Layer >= 0 ? Layer : NextLayer(layout->CurrentLayer, LastUsedLayer());
    layout->CurrentLayer = static_cast<uint8_t>(layer);
    const int32_t bank = BankOrFirst(layout->CurrentBank[static_cast<size_t>(layer)]);
    const int32_t address = tFaderBanks::SlotAddress(SurfaceNumber, layer, bank);
    tFaderBanks::SwitchToBankCommand(nullptr, fbSwitchToBank, address, 0, false);
    if (RemoteClientCalls().RemoteClientsExist())
        RemoteClientCalls().RemoteSendControlMessage(FaderBanksCommandSection, fbSwitchToBank, address, 0);
}

void TSurfaceForm::ApplySurfaceLayout(const tConsoleLayoutRec& Layout) {
    tBankLayoutRec* live = tFaderBanks::SurfaceLayout(SurfaceNumber);
    if (!live) return;
    const tBankLayoutRec& recalled = Layout.Layout(SurfaceNumber);
    if (recalled.CurrentLayer >= BankLayoutRows) return;
    const uint8_t bank = recalled.CurrentBank[recalled.CurrentLayer];
    if (recalled.CurrentLayer == live->CurrentLayer && live->CurrentLayer < BankLayoutRows &&
        bank == live->CurrentBank[live->CurrentLayer])
        return;
    live->CurrentLayer = recalled.CurrentLayer;
    live->CurrentBank = recalled.CurrentBank;
    SwitchSurfaceBank(SurfaceNumber, BankOrFirst(bank));
}

namespace {

// The windows the layout shows itself on. The master faders form and the fader banks editor
// are not among the program's windows: their calls do nothing.
class tSurfaceFormsFaderBankCalls : public tFaderBankCalls {
public:
    void SwitchSurfaceBank(int32_t S, int32_t N) override {
        if (TSurfaceForm* f = SurfaceFormOf(S)) f->SwitchSurfaceBank(S, N);
    }
    void SwitchSurfaceLayer(int32_t S, int32_t Layer) override {
        if (TSurfaceForm* f = SurfaceFormOf(S)) f->SwitchSurfaceLayer(Layer);
    }
    void DisplayLayerAndBankLCDs(int32_t) override {}
    void RebuildBridgeBank(int32_t S, int32_t Layer, int32_t Bank) override {
        if (TBridgeForm* screen = BridgeScreen(S)) screen->RebuildBridgeBank(Layer, Bank);
    }
    void SwitchMasterFadersBank(int32_t, int32_t) override {}
    void DisplaySurfaceBankLCDs(int32_t) override {}
    void RefreshMasterFaders() override {}
    void RefreshFaderBanksEditor() override {}
    void HighlightActiveBanks() override {}
    void UpdateLayerDetails() override {}
    void ShowBridgeLocks(const void*) override {}
};

} // namespace

void RegisterFaderBankCalls() {
    static tSurfaceFormsFaderBankCalls calls;
    tUpward<tFaderBankCalls>::Register(&calls);
}

} // namespace zx
