#include "surfaces/Surfaces.h"

#include <algorithm>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Formats.h"
#include "foundation/MacroCalls.h"
#include "foundation/SurfaceCalls.h"
#include "platform/UnitState.h"
#include "session/TransportForm.h"
#include "snapshots/MixEditor.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

void ResetSurfaces() { Surfaces().clear(); }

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

// ---- LCDs ----

void SetLCDPicture(tSurfaceLCD* LCD, int32_t Picture) {
    if (!LCD) return;
    LCD->Lines.clear();
    LCD->Picture = Picture;
}

void ClearLCD(tSurfaceLCD* LCD) {
    if (!LCD) return;
    LCD->Picture = NoLCDPicture;
    LCD->Lines.clear();
    LCD->BorderColourIndex = LCD->BackgroundColourIndex = 0;
    LCD->Context = lcdContextClear;
}

void DrawCommaSeparatedLCD(tSurfaceLCD* LCD, const std::string& Text) {
    if (!LCD) return;
    std::vector<std::string> parts;
    std::string rest = Text;
    for (int i = 0; i < MaxLCDLines - 1; ++i) {
        const size_t comma = rest.find(',');
        if (comma == std::string::npos) break;
        parts.push_back(rest.substr(0, comma));
        rest.erase(0, comma + 1);
    }
    parts.push_back(rest);
    for (std::string& p : parts) p = p.substr(0, MaxLCDLineLength);

    LCD->Picture = NoLCDPicture;
    LCD->Lines.clear();
    switch (parts.size()) {
        case 3:
            LCD->Lines = {{parts[0], -1, 7}, {parts[1], 8, 7}, {parts[2], 17, 6}};
            break;
        case 2: LCD->Lines = {{parts[0], 2, 7}, {parts[1], 12, 7}}; break;
        default: LCD->Lines = {{parts[0], 7, 7}}; break;
    }
}

void SetLCDColourIndex(tSurfaceLCD* LCD, uint8_t Index, bool Border, bool Background) {
    if (!LCD) return;
    if (Border) LCD->BorderColourIndex = Index;
    if (Background) LCD->BackgroundColourIndex = Index;
}

// ---- Keys ----

tSurfaceSwitch::tSurfaceSwitch(tSurface& Surface, int32_t Index, tSurfaceLCD* LCD)
    : Surface(Surface), Index(Index), LCD(LCD) {}

tSurfaceSwitch::~tSurfaceSwitch() { tSurfaceAssigner::UnassignSwitch(*this); }

void tSurfaceSwitch::Received(bool IsDown) {
    Down = IsDown;
    if (OnChange) OnChange(*this);
}

tIndicator32* tSurfaceSwitch::Indicator() const { return FIndicatorAlive.expired() ? nullptr : FIndicator; }

void tSurfaceSwitch::ShowIndicatorValue() {
    tIndicator32* b = Indicator();
    if (!b) return;
    const bool on = b->Value() != 0;
    LED = on;
    if (LitColourIndex != 0) SetLCDColourIndex(LCD, on ? LitColourIndex : 0, true, true);
}

void tSurfaceAssigner::AssignSwitch(tSurfaceSwitch& Switch, tIndicator32* Indicator) {
    UnassignSwitch(Switch);
    if (!Indicator) return;
    Switch.FIndicator = Indicator;
    Switch.FIndicatorAlive = Indicator->AliveToken();
    Switch.FPreviousValueChange = Indicator->OnValueChange;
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

void tSurfaceAssigner::UnassignSwitch(tSurfaceSwitch& Switch) {
    if (tIndicator32* b = Switch.Indicator()) {
        // A key held down lets the button go.
        if (Switch.Down && b->TouchCount > 0) b->Release();
        b->OnValueChange = std::move(Switch.FPreviousValueChange);
    }
    Switch.FIndicator = nullptr;
    Switch.FIndicatorAlive.reset();
    Switch.FPreviousValueChange = nullptr;
    Switch.OnChange = nullptr;
    Switch.LitColourIndex = 0;
    Switch.LED = false;
}

void tSurfaceAssigner::AssignMacroControls(tSurface& Surface) {
    tMasterSection* m = Surface.MasterSection();
    if (!m) return;
    for (int32_t i = 0; i < MacroKeyCount; ++i) {
        tSurfaceSwitch* key = m->GetMacroSwitch(i);
        UnassignSwitch(*key);
        key->OnChange = [](tSurfaceSwitch& Key) {
            MacroCalls().MacroSwitchReceived(Key.Surface.Index, Key.Index, Key.Down);
        };
    }
}

// ---- Master section and surfaces ----

tMasterSection::tMasterSection(tSurface& Surface)
    : RecToStartSwitch(Surface, 0, &RecToStartLCD), RecToEndSwitch(Surface, 1, &RecToEndLCD) {
    for (int32_t i = 0; i < MacroKeyCount; ++i) {
        FMacroLCDs[static_cast<size_t>(i)] = std::make_unique<tSurfaceLCD>();
        FMacroSwitches[static_cast<size_t>(i)] =
            std::make_unique<tSurfaceSwitch>(Surface, i, FMacroLCDs[static_cast<size_t>(i)].get());
    }
}

tSurfaceSwitch* tMasterSection::GetMacroSwitch(int32_t Index) const {
    return Index >= 0 && Index < MacroKeyCount ? FMacroSwitches[static_cast<size_t>(Index)].get() : nullptr;
}

tSurfaceLCD* tMasterSection::GetMacroLCD(int32_t Index) const {
    return Index >= 0 && Index < MacroKeyCount ? FMacroLCDs[static_cast<size_t>(Index)].get() : nullptr;
}

tSurface::tSurface(int32_t Index, bool WithMasterSection) : Index(Index) {
    if (WithMasterSection) FMasterSection = std::make_unique<tMasterSection>(*this);
}

std::vector<std::unique_ptr<tSurface>>& Surfaces() {
    static std::vector<std::unique_ptr<tSurface>> list;
    return list;
}

tSurface& AddSurface(std::unique_ptr<tSurface> Surface) {
    tSurface& s = *Surface;
    Surfaces().push_back(std::move(Surface));
    tSurfaceAssigner::AssignMacroControls(s);
    DisplayAutomationWriteTimes();
    return s;
}

// ---- Automation on the master section ----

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

void WriteSurfaceLCDCaption(tSurfaceLCD* LCD, const std::string& Caption) {
    DrawCommaSeparatedLCD(LCD, SurfaceLCDCaption(Caption));
    SetLCDColourIndex(LCD, TimecodeLCDColourIndex, true, true);
}

void DisplayAutomationWriteTimes() {
    const bool shown = (ConsoleMapGlobals().ConsoleRec.AutomationOptions & aoWriteToStartEndOnStop) != 0;
    const tMixEditorView& v = MixEditorView();
    // Times are never negative on the day's clock; a damaged value shows as 0.
    auto text = [](int32_t Time) { return TimecodeText(static_cast<uint32_t>(std::max(Time, 0)), false); };
    for (const auto& surface : Surfaces()) {
        tMasterSection* m = surface->MasterSection();
        if (!m) continue;
        if (shown) {
            WriteSurfaceLCDCaption(&m->RecToStartLCD, text(v.WriteToStartTime));
            WriteSurfaceLCDCaption(&m->RecToEndLCD, text(v.WriteToEndTime));
        } else {
            ClearLCD(&m->RecToStartLCD);
            ClearLCD(&m->RecToEndLCD);
        }
        m->RecToStartSwitch.LED = shown && v.WriteToStartOn != 0;
        m->RecToEndSwitch.LED = shown && v.WriteToEndOn != 0;
    }
}

void RegisterSurfaceCalls() {
    static tSurfaceServices services;
    tUpward<tSurfaceCalls>::Register(&services);
    static tSubscription writeTimes;
    writeTimes = WriteTimesChanged().Subscribe([] { DisplayAutomationWriteTimes(); });
}

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("Surfaces", &ResetSurfaces);

} // namespace zx
