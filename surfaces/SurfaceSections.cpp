/*
 * Creates the objects of a surface section, hands them to the object list, and looks them up again
 * by index. The Create methods all end in one helper that numbers the object before the list takes
 * ownership, so what they return is a borrowed pointer. They leave the section's arrays alone: a
 * caller has to store the pointer in fFaders, fBankLCDs and the like before the getters, counts
 * and fader loops can see it. Commands for the whole unit bypass the objects and go to the
 * messenger found by surface number.
 */
#include "surfaces/SurfaceSections.h"

#include <memory>

#include "surfaces/Surfaces.h"

namespace zx {

namespace {

// The firmware takes a reset command only behind this guard.
constexpr uint8_t ResetGuard[4] = {0x5A, 0xA5, 0xC3, 0x3C};

// The raw pointer is taken first because the move leaves Object empty. Index is set through the
// base class, so the base's member is the one written even if T declares another of that name, and
// it is in place before the list receives the object.
template <class T> T* AddObject(tSurfaceObjectList& ObjectList, std::unique_ptr<T> Object, int32_t Index) {
    T* p = Object.get();
    static_cast<tSurfaceObject*>(p)->Index = Index;
    ObjectList.Add(std::move(Object));
    return p;
}

// An object of a kind made from its port, number and description.
template <class T>
T* AddNew(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID, int32_t Index,
          const std::string& aDescription) {
    // The cast keeps the low 16 bits of ObjectID, so numbers must lie in 0 to 65535; 65537 would
    // become object 1.
    return AddObject(ObjectList, std::make_unique<T>(SurfacePort, static_cast<uint16_t>(ObjectID), aDescription), Index);
}

} // namespace

// Inside the parentheses Surface means the parameter, which the member reference of the same name
// is bound to. The surface must therefore outlive the section.
tSurfaceSection::tSurfaceSection(tSurface& Surface, int32_t aSurfaceNumber)
    : Surface(Surface), fSurfaceNumber(aSurfaceNumber) {}

tSurfaceSwitch* tSurfaceSection::CreateSwitch(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID,
                                              int32_t Index, bool HasLed, const std::string& aDescription) {
    auto sw = std::make_unique<tSurfaceSwitch>(Surface, Index, nullptr, ObjectID, HasLed, SurfacePort);
    sw->Description = aDescription;
    // The LED has to be taken while sw still holds the switch, since the move below empties sw.
    // The list thus gets the LED first, then the switch, and the caller gets only the switch.
    if (HasLed) AddObject(ObjectList, sw->TakeLed(), Index);
    return AddObject(ObjectList, std::move(sw), Index);
}

tSurfaceRotary* tSurfaceSection::CreateRotary(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID,
                                              int32_t Index, bool HasRGBLed, const std::string& aDescription) {
    auto r = std::make_unique<tSurfaceRotary>(SurfacePort, static_cast<uint16_t>(ObjectID), HasRGBLed, aDescription);
    // As with a switch's LED, the ring is taken out before r is moved away.
    if (HasRGBLed) AddObject(ObjectList, r->TakeRGBLed(), Index);
    return AddObject(ObjectList, std::move(r), Index);
}

tSurfaceLed* tSurfaceSection::CreateLed(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID,
                                        int32_t Index, const std::string& aDescription) {
    // Built here and not through AddNew, which passes three constructor arguments, because this
    // constructor call also needs a flag.
    return AddObject(ObjectList,
                     std::make_unique<tSurfaceLed>(SurfacePort, static_cast<uint16_t>(ObjectID), false, aDescription),
                     Index);
}

tSurfaceRGBLed* tSurfaceSection::CreateRGBLed(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID,
                                              int32_t Index, const std::string& aDescription) {
    return AddNew<tSurfaceRGBLed>(ObjectList, SurfacePort, ObjectID, Index, aDescription);
}

tSurfaceFader* tSurfaceSection::CreateFader(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID,
                                            int32_t Index, const std::string& aDescription) {
    return AddNew<tSurfaceFader>(ObjectList, SurfacePort, ObjectID, Index, aDescription);
}

tSurfacePot* tSurfaceSection::CreatePot(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID,
                                        int32_t Index, const std::string& aDescription) {
    return AddNew<tSurfacePot>(ObjectList, SurfacePort, ObjectID, Index, aDescription);
}

tSurfaceLCD* tSurfaceSection::CreateLCD(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID,
                                        int32_t Index, const std::string& aDescription) {
    return AddNew<tSurfaceLCD>(ObjectList, SurfacePort, ObjectID, Index, aDescription);
}

tScreenLCD* tSurfaceSection::CreateScreenLCD(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID,
                                             int32_t Index, const std::string& aDescription) {
    return AddNew<tScreenLCD>(ObjectList, SurfacePort, ObjectID, Index, aDescription);
}

void tSurfaceSection::ClearFadersTouched() {
    for (tSurfaceFader* f : fFaders) f->SetTouched(false);
}

// The value is kept for GetFaderInputDisabled and copied to the faders in fFaders at this moment;
// one stored there later does not receive it from this call.
void tSurfaceSection::SetFaderInputDisabled(bool Value) {
    fFaderInputDisabled = Value;
    for (tSurfaceFader* f : fFaders) f->InputDisabled = Value;
}

// These getters rely on ElementAt for the range check: with 12 faders, index 11 gives the last
// one, while -1 and 12 give null.
tSurfaceFader* tSurfaceSection::GetFader(int32_t Index) const { return ElementAt(fFaders, Index); }
tSurfaceSwitch* tSurfaceSection::GetMuteSwitch(int32_t Index) const { return ElementAt(fMuteSwitches, Index); }
tSurfaceSwitch* tSurfaceSection::GetSoloSwitch(int32_t Index) const { return ElementAt(fSoloSwitches, Index); }
tSurfaceLCD* tSurfaceSection::GetChannelLCD(int32_t Index) const { return ElementAt(fChannelLCDs, Index); }
tSurfaceSwitch* tSurfaceSection::GetBankSwitch(int32_t Index) const { return ElementAt(fBankSwitches, Index); }
tSurfaceLCD* tSurfaceSection::GetBankLCD(int32_t Index) const { return ElementAt(fBankLCDs, Index); }

// The messenger is looked up for each message and not kept. Without one the message is dropped,
// and the caller is not told.
void tSurfaceSection::SendToUnit(const tSurfaceMessage& aMessage) const {
    if (tSurfaceMessenger* m = SurfaceMessengerOf(fSurfaceNumber)) m->SendMessage(aMessage);
}

void tSurfaceSection::CalibrateFaders() { SendToUnit({65}); }
void tSurfaceSection::RequestFaderPositions() { SendToUnit({68, 50}); }
void tSurfaceSection::Reset() { SendToUnit({2, ResetGuard[0], ResetGuard[1], ResetGuard[2], ResetGuard[3]}); }

// The byte sent is the inverse of the flag: true sends 0, false sends 1. The flag is stored first
// and keeps its value even if no messenger takes the message.
void tSurfaceSection::SetRotaryAcceleration(bool Value) {
    fRotaryAcceleration = Value;
    SendToUnit({57, static_cast<uint8_t>(Value ? 0 : 1)});
}

// These free functions let callers pass a null section. A count of 0 then makes a loop over the
// section's faders or banks run zero times.
tSurfaceFader* GetFader(const tSurfaceSection* Section, int32_t Index) { return Section ? Section->GetFader(Index) : nullptr; }
tSurfaceSwitch* GetMuteSwitch(const tSurfaceSection* Section, int32_t Index) {
    return Section ? Section->GetMuteSwitch(Index) : nullptr;
}
tSurfaceSwitch* GetSoloSwitch(const tSurfaceSection* Section, int32_t Index) {
    return Section ? Section->GetSoloSwitch(Index) : nullptr;
}
tSurfaceLCD* GetChannelLCD(const tSurfaceSection* Section, int32_t Index) {
    return Section ? Section->GetChannelLCD(Index) : nullptr;
}
tSurfaceSwitch* GetBankSwitch(const tSurfaceSection* Section, int32_t Index) {
    return Section ? Section->GetBankSwitch(Index) : nullptr;
}
tSurfaceLCD* GetBankLCD(const tSurfaceSection* Section, int32_t Index) { return Section ? Section->GetBankLCD(Index) : nullptr; }
int32_t GetFaderCount(const tSurfaceSection* Section) { return Section ? Section->GetFaderCount() : 0; }
int32_t GetBankCount(const tSurfaceSection* Section) { return Section ? Section->GetBankCount() : 0; }

// ---- Channel section ----

namespace {
// Row is checked before the cast, which would turn -1 into a huge array index. Index is then
// checked against that row's own length, so the two rows may differ in size.
template <class T> T* RowElement(const std::array<std::vector<T*>, 2>& Rows, int32_t Row, int32_t Index) {
    return Row >= 0 && Row < 2 ? ElementAt(Rows[static_cast<size_t>(Row)], Index) : nullptr;
}
} // namespace

tSurfaceSwitch* tChannelSection::GetChannelMacroSwitch(int32_t Row, int32_t Index) const {
    return RowElement(fChannelMacroSwitches, Row, Index);
}
tSurfaceRotary* tChannelSection::GetAuxRotary(int32_t Row, int32_t Index) const { return RowElement(fAuxRotaries, Row, Index); }
tSurfaceSwitch* tChannelSection::GetAuxSwitch(int32_t Row, int32_t Index) const { return RowElement(fAuxSwitches, Row, Index); }

} // namespace zx
