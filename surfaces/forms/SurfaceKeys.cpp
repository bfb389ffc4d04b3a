#include "surfaces/forms/SurfaceKeys.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/SurfaceCalls.h"
#include "snapshots/MixEditor.h"
#include "snapshots/forms/TransportForm.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

// Which button of the panel each of the macro keys 0..4 takes, and the key's picture.
struct tTransportKey {
    tPXButton32* TTransportForm::*Button;
    int32_t Picture;
};
constexpr std::array<tTransportKey, TransportKeyCount> TransportKeys{{
    {&TTransportForm::RewindButton, lcdPictureRewind},
    {&TTransportForm::FForwardButton, lcdPictureFForward},
    {&TTransportForm::PlayButton, lcdPicturePlay},
    {&TTransportForm::StopButton, lcdPictureStop},
    {&TTransportForm::RecordButton, lcdPictureRecord},
}};

class tSurfaceServices : public tSurfaceCalls {
public:
    void AssignAutomationMacroKeys(bool On) override { zx::AssignAutomationMacroKeys(TransportForm(), On); }
};

} // namespace

void tSurfaceAssigner::AssignSwitch(tSurfaceSwitch& Switch, tIndicator32* Indicator) {
    UnassignSwitch(Switch);
    if (!Indicator) return;
    Switch.FIndicator = Indicator;
    Switch.FIndicatorAlive = Indicator->AliveToken();
    Switch.FIndicatorOn = [Indicator] { return Indicator->Value() != 0; };
    // Unbinding puts back the handler found here; a key held down lets the button go.
    Switch.FUnbind = [Indicator, previous = Indicator->OnValueChange](tSurfaceSwitch& Key) {
        if (Key.Down && Indicator->TouchCount > 0) Indicator->Release();
        Indicator->OnValueChange = previous;
    };
    // The button's own value handler keeps running; the key follows after it, while it lives.
    Indicator->OnValueChange = [previous = Indicator->OnValueChange, alive = std::weak_ptr<bool>(Switch.FAlive),
                                key = &Switch](TObject* Sender) {
        if (previous) previous(Sender);
        if (!alive.expired()) key->ShowIndicatorValue();
    };
    Switch.OnChange = [](tSurfaceSwitch& Key) {
        tIndicator32* b = Key.Indicator();
        if (!b) return;
        if (Key.Down) b->Touch(0, 0);
        else b->Release();
        Key.ShowIndicatorValue();
    };
    Switch.ShowIndicatorValue();
}

void AssignAutomationMacroKeys(TTransportForm* TransportPanel, bool On) {
    if (!TransportPanel) return;
    TransportPanel->MacroKeysOn = On;
    // Released in the reverse order of binding: each key puts back the button handler it found.
    std::vector<tSurface*> order;
    for (const auto& surface : Surfaces()) order.push_back(surface.get());
    if (!On) std::reverse(order.begin(), order.end());
    for (tSurface* surface : order) {
        tMasterSection* m = surface->MasterSection();
        if (!m) continue;
        if (On) {
            for (int32_t i = 0; i < TransportKeyCount; ++i) {
                const tTransportKey& k = TransportKeys[static_cast<size_t>(i)];
                tSurfaceSwitch* key = m->GetMacroSwitch(i);
                SetLCDPicture(m->GetMacroLCD(i), k.Picture);
                tSurfaceAssigner::AssignSwitch(*key, TransportPanel->*k.Button);
                key->LitColourIndex = TransportKeyLitColourIndex;
                key->ShowIndicatorValue();
            }
            for (int32_t i = TransportKeyCount; i < MacroKeyCount; ++i) ClearLCD(m->GetMacroLCD(i));
        } else {
            for (int32_t i = TransportKeyCount - 1; i >= 0; --i) {
                tSurfaceAssigner::UnassignSwitch(*m->GetMacroSwitch(i));
                ClearLCD(m->GetMacroLCD(i));
            }
            tSurfaceAssigner::AssignMacroControls(*surface);
        }
    }
}

void RegisterSurfaceCalls() {
    static tSurfaceServices services;
    tUpward<tSurfaceCalls>::Register(&services);
    static tSubscription writeTimes;
    writeTimes = WriteTimesChanged().Subscribe([] { DisplayAutomationWriteTimes(); });
}

} // namespace zx
