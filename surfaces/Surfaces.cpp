/*
 * Ties the keys of the connected surfaces to the program: a key's message ends in its OnChange
 * handler, and a bound button's value travels back to the key's lamp and LCD colour. AddSurface
 * puts a surface into the program-wide list, then hands its macro keys and encoders to MacroCalls.
 * The assigner's functions mostly work on the first surface in that list and do nothing when it is
 * empty. The fader lock is shared state: DisableFaderInput starts a count that
 * Service_DisabledFaders must be called to run down. Releasing a key wipes its handler, so a new
 * handler is set only after the release.
 */
#include "surfaces/Surfaces.h"

#include <algorithm>
#include <cmath>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Formats.h"
#include "foundation/MacroCalls.h"
#include "platform/UnitState.h"
#include "snapshots/MixEditor.h"
#include "surfaces/CustomSurfaceSections.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceFormCalls.h"

namespace zx {

namespace {

// Destroys each surface with its sections and objects, so a reference that AddSurface returned
// ends here.
void ResetSurfaces() { Surfaces().clear(); }
void ResetSurfaceAssigner() { SurfaceAssignerState() = {}; }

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
    // The const Index of this class hides the one in the base, so both are set to the same place.
    tSurfaceObject::Index = Index;
    // The LED gets the plain object number, while the key itself got the one from ControlObjectID.
    if (HasLed) fLed = std::make_unique<tSurfaceLed>(ID.SurfacePort, static_cast<uint16_t>(anObjectID), true);
    // This pointer stays usable after TakeLed has moved the ownership elsewhere, when fLed itself
    // is null.
    fLedRef = fLed.get();
}

void tSurfaceSwitch::ReceiveMessage(const tSurfaceMessage& aMessage) {
    if (aMessage.size() < 3) return;
    if (SurfaceObjectSettings().LogSurfaceObjects) LogObjectMessage("received", aMessage);
    // Byte 2 is the state, and any value but 0 means down: [53, k, 0] is a release. Shorter
    // messages were dropped above, so the byte exists.
    Received(aMessage[2] != 0);
}

// Does not call OnChange itself. Under surface emulation the change goes out as a message, with 1
// for down and 0 for up; setting the same state again sends nothing.
void tSurfaceSwitch::SetDown(bool Value) {
    if (Value == Down) return;
    Down = Value;
    if (SurfaceObjectSettings().SurfaceEmulation) SendMessage({otSwitch, Key(), static_cast<uint8_t>(Down)});
}

// Lets the key up without calling OnChange here; the binding to a button stays.
void tSurfaceSwitch::Clear() {
    Down = false;
    tSurfaceObject::Clear();
}

bool GetDown(const tSurfaceSwitch* Switch) { return Switch && Switch->Down; }

// Runs while the key's members still exist, so FUnbind can still use the key to put a living
// button back.
tSurfaceSwitch::~tSurfaceSwitch() { Detach(); }

// Calls the handler for each report, even when the state is the same as before, unlike SetDown.
void tSurfaceSwitch::Received(bool IsDown) {
    Down = IsDown;
    if (OnChange) OnChange(*this);
}

// The token decides, not the pointer: FIndicator keeps its old address after the button has gone.
// An unbound key has an empty token, which also counts as expired.
TComponent* tSurfaceSwitch::Indicator() const { return FIndicatorAlive.expired() ? nullptr : FIndicator; }

// The release also clears OnChange and LitColourIndex, so the caller sets these after Bind, not
// before. With a null Button the call is only a release.
void tSurfaceSwitch::Bind(TComponent* Button, std::function<bool()> IsOn, std::function<void(tSurfaceSwitch&)> Unbind) {
    Detach();
    if (!Button) return;
    FIndicator = Button;
    FIndicatorAlive = Button->AliveToken();
    FIndicatorOn = std::move(IsOn);
    FUnbind = std::move(Unbind);
}

void tSurfaceSwitch::ShowIndicatorValue() {
    if (!Indicator() || !FIndicatorOn) return;
    const bool on = FIndicatorOn();
    LED = on;
    if (Led()) Led()->SetOn(on);
    // When the button is off the LCD goes to colour index 0. A LitColourIndex of 0 leaves the LCD
    // alone altogether.
    if (LitColourIndex != 0) SetLCDColourIndex(LCD, on ? LitColourIndex : 0, true, true);
}

// The lamp is left to the caller: the key's LED may be gone already while the surface goes.
void tSurfaceSwitch::Detach() {
    // Comes first because Unbind may need the binding that the lines below erase. A button that
    // has already gone is not touched.
    if (Indicator() && FUnbind) FUnbind(*this);
    LeaveAllTallys();   // a key is in the tally list of its button's controller only
    FIndicator = nullptr;
    FIndicatorAlive.reset();
    FIndicatorOn = nullptr;
    FUnbind = nullptr;
    OnChange = nullptr;
    LitColourIndex = 0;
    LED = false;
}

void tSurfaceAssignerBase::UnassignSwitch(tSurfaceSwitch& Switch) {
    Switch.Detach();
    // Detach only resets the LED flag; the lamp itself is switched off here, where the key is
    // still in use.
    if (Switch.Led()) Switch.Led()->SetOn(false);
}

void tSurfaceAssignerBase::UnassignSwitch(tSurfaceSwitch* Switch) {
    if (Switch) UnassignSwitch(*Switch);
}

// Built on first use, so it can be called during program start, whatever the order of the units.
tSurfaceAssignerState& SurfaceAssignerState() {
    static tSurfaceAssignerState s;
    return s;
}

void tSurfaceAssignerBase::SendCompressorMeter(int32_t SurfaceNumber, int32_t DynamicsIndex, uint8_t Value) {
    tSurface* s = GlobalSurface();
    tChannelSection* c = s ? s->GetChannelSection(SurfaceNumber) : nullptr;
    tSurfaceLCD* lcd = c ? c->GetDynamicsLCD() : nullptr;
    if (!lcd) return;
    // The top band of the gain-reduction range spreads over the whole meter.
    const bool first = DynamicsIndex < 2;
    // Values below start give 255, and from start to 255 the level falls to 0. For index 0 or 1,
    // 219 gives 36 * 255 / 36 = 255, 237 gives 127.5, rounded to 128, and 255 gives 0. For higher
    // indexes the same fall is spread over 175 to 255.
    const int32_t start = first ? 219 : 175, width = first ? 36 : 80;
    int32_t level = 255;
    if (Value >= start) level = static_cast<int32_t>(std::nearbyint((255.0 - Value) * 255.0 / width));
    // Index 0 and 1 are passed on as they are; higher ones all go to meter 1.
    lcd->SendCompressorMeter(static_cast<uint8_t>(first ? DynamicsIndex : 1), static_cast<uint8_t>(level));
}

void tSurfaceAssignerBase::SendGateLEDs(int32_t SurfaceNumber, bool Red, bool Green, bool Yellow) {
    tSurface* s = GlobalSurface();
    tChannelSection* c = s ? s->GetChannelSection(SurfaceNumber) : nullptr;
    // Yellow and green change places here: the LCD's call is handed red, yellow, green.
    if (tSurfaceLCD* lcd = c ? c->GetDynamicsLCD() : nullptr) lcd->SendGateLEDs(1, Red, Yellow, Green);
}

// One count serves all sections, so locking a second section restarts the wait for those already
// locked.
void tSurfaceAssignerBase::DisableFaderInput(int32_t SurfaceNumber) {
    tSurface* s = GlobalSurface();
    if (tSurfaceSection* f = s ? s->GetFaderSection(SurfaceNumber) : nullptr) f->SetFaderInputDisabled(true);
    SurfaceAssignerState().DisableFaderInputCount = DisabledFaderTicks;
}

void tSurfaceAssignerBase::Service_DisabledFaders() {
    int32_t& count = SurfaceAssignerState().DisableFaderInputCount;
    if (count <= 0) return;
    // With a start count of 20, the first 19 ticks return here and the 20th goes on to unlock.
    if (--count > 0) return;
    tSurface* s = GlobalSurface();
    if (!s) return;
    // Number 0 is the master section and the channel sections start at 1, hence the <= at the end.
    // GetFaderSection gives null for a surface without a master section.
    for (int32_t n = 0; n <= s->ChannelSectionCount(); ++n)
        if (tSurfaceSection* f = s->GetFaderSection(n); f && f->GetFaderInputDisabled()) f->SetFaderInputDisabled(false);
}

void tSurfaceAssignerBase::AssignMacroControls(tSurface& Surface) {
    tMasterSection* m = Surface.MasterSection();
    if (!m) return;
    for (int32_t i = 0; i < MacroKeyCount; ++i) {
        tSurfaceSwitch* key = m->GetMacroSwitch(i);
        // Must come before the handler is set, since the release clears OnChange.
        UnassignSwitch(*key);
        key->OnChange = [](tSurfaceSwitch& Key) {
            MacroCalls().MacroSwitchReceived(Key.Surface.Index, Key.Index, Key.Down);
        };
    }
    if (tSurfaceSwitch* assign = m->GetMacroAssignSwitch()) {
        UnassignSwitch(*assign);
        assign->OnChange = [](tSurfaceSwitch& Key) { MacroCalls().AssignButtonPress(Key.Down); };
    }
    for (int32_t i = 0; i < m->GetMacroBankCount(); ++i) {
        tSurfaceSwitch* key = m->GetMacroBankSwitch(i);
        UnassignSwitch(*key);
        // The bank number is captured by value because the handler outlives the loop.
        key->OnChange = [i](tSurfaceSwitch& Key) { MacroCalls().BankButtonPress(i, Key.Down); };
    }
}

void tSurfaceAssignerBase::AssignEncoderControls(tSurface& Surface) {
    // Asked at each turn or press, not when the handlers are made, so opening or closing the
    // centre form takes effect at once. Ports other than 0 are returned unchanged.
    auto surfaceOf = [](const tSurfaceObject& Object) {
        const int32_t port = Object.ID.SurfacePort;
        return port == 0 && SurfaceFormCalls().SurfaceFormVisible(CentreSectionNumber) ? CentreSectionNumber : port;
    };
    for (int32_t n = 1; n <= Surface.ChannelSectionCount(); ++n) {
        tChannelSection* section = Surface.GetChannelSection(n);
        if (!section) continue;
        for (int32_t i = 0; i < section->GetEncoderCount(); ++i) {
            if (tSurfaceRotary* rotary = section->GetEncoderRotary(i))
                rotary->OnChange = [surfaceOf, i](tSurfaceObject& Sender) {
                    // The handler is set on a tSurfaceRotary only, which makes this cast valid.
                    const auto& r = static_cast<tSurfaceRotary&>(Sender);
                    MacroCalls().ReceiveEncoderRotary(surfaceOf(r), i, r.TurnedBy());
                };
            if (tSurfaceSwitch* key = section->GetEncoderSwitch(i)) {
                UnassignSwitch(*key);
                key->OnChange = [surfaceOf, i](tSurfaceSwitch& Key) {
                    MacroCalls().ReceiveEncoderSwitch(surfaceOf(Key), i, Key.Down);
                };
            }
        }
    }
    if (tMasterSection* m = Surface.MasterSection())
        if (tSurfaceRotary* infinity = m->GetSolvane8Rotary())
            infinity->OnChange = [](tSurfaceObject& Sender) {
                MacroCalls().ReceiveInfinityRotary(static_cast<tSurfaceRotary&>(Sender).TurnedBy());
            };
}

// ---- Master section and surfaces ----

tMasterSection::tMasterSection(tSurface& Surface)
    : tSurfaceSection(Surface, 0), RecToStartSwitch(Surface, 0, &RecToStartLCD), RecToEndSwitch(Surface, 1, &RecToEndLCD) {}

void tMasterSection::ClearFadersTouched() {
    tSurfaceSection::ClearFadersTouched();
    for (tSurfaceFader* f : fMasterFaders) f->SetTouched(false);
}

namespace {
// A master list's object when Index - 12 lies in it, else the strip's.
template <class T> T* StripOrMaster(const std::vector<T*>& Master, int32_t Index, T* Strip) {
    // Index 12 gives master object 0. Index 5 becomes -7, which ElementAt answers with null, so
    // the strip's object is returned; an index beyond the master list falls back the same way.
    T* m = ElementAt(Master, Index - 12);
    return m ? m : Strip;
}
} // namespace

tSurfaceFader* tMasterSection::GetFader(int32_t Index) const {
    return StripOrMaster(fMasterFaders, Index, tSurfaceSection::GetFader(Index));
}
tSurfaceSwitch* tMasterSection::GetMuteSwitch(int32_t Index) const {
    return StripOrMaster(fMasterMuteSwitches, Index, tSurfaceSection::GetMuteSwitch(Index));
}
tSurfaceSwitch* tMasterSection::GetSoloSwitch(int32_t Index) const {
    return StripOrMaster(fMasterSoloSwitches, Index, tSurfaceSection::GetSoloSwitch(Index));
}
tSurfaceLCD* tMasterSection::GetChannelLCD(int32_t Index) const {
    return StripOrMaster(fMasterChannelLCDs, Index, tSurfaceSection::GetChannelLCD(Index));
}

void tMasterSection::SetMasterFaderInputDisabled(bool Value) {
    SetFaderInputDisabled(Value);
    for (tSurfaceFader* f : fMasterFaders) f->InputDisabled = Value;
}

tSurface::tSurface(int32_t NumChannelSections, bool HasMasterSection) {
    // The sections get the object list of this surface to put their objects in, so it has to exist
    // before them.
    if (HasMasterSection) FMasterSection = std::make_unique<tCustomMasterSection>(*this, ObjectList);
    for (int32_t n = 1; n <= NumChannelSections; ++n)
        FChannelSections.push_back(std::make_unique<tCustomChannelSection>(*this, ObjectList, n));
}

// The sections refer to the list's objects: they go first.
tSurface::~tSurface() {
    FChannelSections.clear();
    FMasterSection.reset();
}

// Section 1 is element 0 of the vector. Number 0 gives null here; GetFaderSection is the one that
// knows the master section.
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
    // The reference stays valid after the move below, as only the owning pointer moves and the
    // surface stays where it is.
    tSurface& s = *Surface;
    // Taken before the surface is added, so the first gets 0. The macro handlers read this number
    // when a key is pressed.
    s.Index = static_cast<int32_t>(Surfaces().size());
    Surfaces().push_back(std::move(Surface));
    tSurfaceAssignerBase::AssignMacroControls(s);
    tSurfaceAssignerBase::AssignEncoderControls(s);
    s.OnScreenTouch = [](int32_t SurfaceNumber, int32_t X, int32_t Y, uint8_t TouchState) {
        SurfaceFormCalls().ProcessScreenTouch(SurfaceNumber, X, Y, TouchState);
    };
    // Comes after the surface is in the list, because the times are written to listed surfaces
    // only.
    DisplayAutomationWriteTimes();
    return s;
}

void WriteSurfaceLCDCaption(tSurfaceLCD* LCD, const std::string& Caption) {
    DrawCommaSeparatedLCD(LCD, SurfaceLCDCaption(Caption));
    SetLCDColourIndex(LCD, TimecodeLCDColourIndex, true, true);
}

// Redraws everything from the present option and times and keeps no state, so it can be repeated
// and has to be called again after a change.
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
        // The two keys are built without a tSurfaceLed, so this flag is their whole lamp state.
        // With the option off, both are dark whatever the editor's switches say.
        m->RecToStartSwitch.LED = shown && v.WriteToStartOn != 0;
        m->RecToEndSwitch.LED = shown && v.WriteToEndOn != 0;
    }
}

// Initialising these constants makes the registration calls; their values are not used here.
[[maybe_unused]] const bool SurfacesResetRegistered = RegisterUnitReset("Surfaces", &ResetSurfaces);
[[maybe_unused]] const bool AssignerResetRegistered = RegisterUnitReset("SurfaceAssigner", &ResetSurfaceAssigner);

} // namespace zx
