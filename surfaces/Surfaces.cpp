#include "surfaces/Surfaces.h"

#include <algorithm>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Formats.h"
#include "foundation/MacroCalls.h"
#include "platform/UnitState.h"
#include "snapshots/MixEditor.h"
#include "surfaces/CustomSurfaceSections.h"

namespace zx {

namespace {

void ResetSurfaces() { Surfaces().clear(); }

} // namespace

// ---- LCDs ----

void SetLCDPicture(tSurfaceLCD* LCD, int32_t Picture) {
    if (!LCD) return;
    LCD->Lines.clear();
    LCD->Picture = Picture;
}

// ---- Keys ----

tSurfaceSwitch::tSurfaceSwitch(tSurface& Surface, int32_t Index, tSurfaceLCD* LCD, int32_t anObjectID, bool HasLed,
                               int32_t aSurfacePort)
    : tSurfaceObject(static_cast<uint8_t>(aSurfacePort >= 0 ? aSurfacePort : Surface.Index), otSwitch,
                     ControlObjectID(anObjectID), ""),
      Surface(Surface), Index(Index), LCD(LCD) {
    tSurfaceObject::Index = Index;
    if (HasLed) fLed = std::make_unique<tSurfaceLed>(ID.SurfacePort, static_cast<uint16_t>(anObjectID), true);
}

void tSurfaceSwitch::ReceiveMessage(const tSurfaceMessage& aMessage) {
    if (aMessage.size() < 3) return;
    if (SurfaceObjectSettings().LogSurfaceObjects) LogObjectMessage("received", aMessage);
    Received(aMessage[2] != 0);
}

void tSurfaceSwitch::SetDown(bool Value) {
    if (Value == Down) return;
    Down = Value;
    if (SurfaceObjectSettings().SurfaceEmulation) SendMessage({otSwitch, Key(), static_cast<uint8_t>(Down)});
}

void tSurfaceSwitch::Clear() {
    Down = false;
    tSurfaceObject::Clear();
}

bool GetDown(const tSurfaceSwitch* Switch) { return Switch && Switch->Down; }

tSurfaceSwitch::~tSurfaceSwitch() { tSurfaceAssigner::UnassignSwitch(*this); }

void tSurfaceSwitch::Received(bool IsDown) {
    Down = IsDown;
    if (OnChange) OnChange(*this);
}

tIndicator32* tSurfaceSwitch::Indicator() const { return FIndicatorAlive.expired() ? nullptr : FIndicator; }

void tSurfaceSwitch::ShowIndicatorValue() {
    if (!Indicator() || !FIndicatorOn) return;
    const bool on = FIndicatorOn();
    LED = on;
    if (LitColourIndex != 0) SetLCDColourIndex(LCD, on ? LitColourIndex : 0, true, true);
}

void tSurfaceAssigner::UnassignSwitch(tSurfaceSwitch& Switch) {
    if (Switch.Indicator() && Switch.FUnbind) Switch.FUnbind(Switch);
    Switch.FIndicator = nullptr;
    Switch.FIndicatorAlive.reset();
    Switch.FIndicatorOn = nullptr;
    Switch.FUnbind = nullptr;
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
    : tSurfaceSection(Surface, 0), RecToStartSwitch(Surface, 0, &RecToStartLCD), RecToEndSwitch(Surface, 1, &RecToEndLCD) {}

tSurfaceSwitch* tMasterSection::GetMacroSwitch(int32_t Index) const { return ElementAt(fMacroSwitches, Index); }
tSurfaceLCD* tMasterSection::GetMacroLCD(int32_t Index) const { return ElementAt(fMacroLCDs, Index); }

void tMasterSection::ClearFadersTouched() {
    tSurfaceSection::ClearFadersTouched();
    for (tSurfaceFader* f : fMasterFaders) f->SetTouched(false);
}

void tMasterSection::SetFaderInputDisabled(bool Value) {
    tSurfaceSection::SetFaderInputDisabled(Value);
    for (tSurfaceFader* f : fMasterFaders) f->InputDisabled = Value;
}

tSurface::tSurface(int32_t NumChannelSections, bool HasMasterSection) {
    if (HasMasterSection) FMasterSection = std::make_unique<tCustomMasterSection>(*this, ObjectList);
    for (int32_t n = 1; n <= NumChannelSections; ++n)
        FChannelSections.push_back(std::make_unique<tCustomChannelSection>(*this, ObjectList, n));
}

// The sections refer to the list's objects: they go first.
tSurface::~tSurface() {
    FChannelSections.clear();
    FMasterSection.reset();
}

tChannelSection* tSurface::GetChannelSection(int32_t SurfaceNumber) const {
    return SurfaceNumber >= 1 && SurfaceNumber <= ChannelSectionCount()
               ? FChannelSections[static_cast<size_t>(SurfaceNumber - 1)].get()
               : nullptr;
}

tSurfaceSection* tSurface::GetFaderSection(int32_t SurfaceNumber) const {
    if (SurfaceNumber == 0) return FMasterSection.get();
    return GetChannelSection(SurfaceNumber);
}

tSurface* GlobalSurface() { return Surfaces().empty() ? nullptr : Surfaces().front().get(); }

std::vector<std::unique_ptr<tSurface>>& Surfaces() {
    static std::vector<std::unique_ptr<tSurface>> list;
    return list;
}

tSurface& AddSurface(std::unique_ptr<tSurface> Surface) {
    tSurface& s = *Surface;
    s.Index = static_cast<int32_t>(Surfaces().size());
    Surfaces().push_back(std::move(Surface));
    tSurfaceAssigner::AssignMacroControls(s);
    DisplayAutomationWriteTimes();
    return s;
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

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("Surfaces", &ResetSurfaces);

} // namespace zx
