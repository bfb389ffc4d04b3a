#include "surfaces/forms/SurfaceForm.h"

#include <algorithm>
#include <cmath>

#include "foundation/Banks.h"
#include "foundation/ExternalCalls.h"
#include "foundation/SessionState.h"
#include "foundation/SurfaceCalls.h"
#include "links/MeterRemoteCalls.h"
#include "platform/UnitState.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceFormCalls.h"

namespace zx {

namespace {

std::array<TSurfaceForm*, SurfaceFormCount> FSurfaceForms{};

void ResetSurfaceForms() { FSurfaceForms.fill(nullptr); }
[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("SurfaceForm", &ResetSurfaceForms);

constexpr int32_t StripPitch = 85;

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

// The windows the layout shows itself on. The master faders form, the meter bridge and the
// fader banks editor are not among the program's windows: their calls do nothing.
class tSurfaceFormsCalls : public tSurfaceFormCalls {
public:
    void SwitchSurfaceBank(int32_t S, int32_t N) override {
        if (TSurfaceForm* f = SurfaceFormOf(S)) f->SwitchSurfaceBank(S, N);
    }
    void SwitchSurfaceLayer(int32_t S, int32_t Layer) override {
        if (TSurfaceForm* f = SurfaceFormOf(S)) f->SwitchSurfaceLayer(Layer);
    }
    void DisplayLayerAndBankLCDs(int32_t) override {}
    void RebuildBridgeBank(int32_t, int32_t, int32_t) override {}
    void SwitchMasterFadersBank(int32_t, int32_t) override {}
    void DisplaySurfaceBankLCDs(int32_t) override {}
    void RefreshMasterFaders() override {}
    void RefreshFaderBanksEditor() override {}
    void HighlightActiveBanks() override {}
    void UpdateLayerDetails() override {}
    void ShowBridgeLocks(const void*) override {}
};

} // namespace

void RegisterSurfaceFormCalls() {
    static tSurfaceFormsCalls calls;
    tUpward<tSurfaceFormCalls>::Register(&calls);
}

} // namespace zx
