/*
 * Holds the last known state of a surface's controls and indicators and converts it to and from
 * short byte messages. A setter stores the new value and sends it through the base class, which
 * finds the messenger by port number. In the other direction a message is checked for length,
 * stored in the fields and then passed to the base class, which logs it and calls OnChange.
 * Received levels, colours and positions bypass the setters, so they are not echoed. The shared
 * SurfaceEmulation setting decides which end of the link the program plays, and with it what
 * several kinds send or ignore.
 */
#include "surfaces/SurfaceObjects.h"

#include <algorithm>
#include <cmath>

#include "foundation/LogFile.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"
#include "foundation/RTControls.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx {

namespace {

tSurfaceObjectSettings SurfaceObjectsFSettings;

// Assigns the defaults in place, so references handed out by SurfaceObjectSettings() stay valid.
void ResetSurfaceObjectSettings() { SurfaceObjectsFSettings = {}; }
[[maybe_unused]] const bool SurfaceObjectsResetRegistered = RegisterUnitReset("SurfaceObjects", &ResetSurfaceObjectSettings);

// Halves go to the even neighbour.
int32_t RoundEven(float v) { return static_cast<int32_t>(std::nearbyint(v)); }

uint8_t Colour0(uint32_t c) { return static_cast<uint8_t>(c); }
// The three helpers take a colour apart from the lowest byte up: 0x332211 gives 0x11, 0x22 and
// 0x33.
uint8_t Colour1(uint32_t c) { return static_cast<uint8_t>(c >> 8); }
uint8_t Colour2(uint32_t c) { return static_cast<uint8_t>(c >> 16); }

// A received message shorter than its kind's layout changes nothing.
bool Refused(const tSurfaceObject& Object, const tSurfaceMessage& aMessage, size_t Needed) {
    // True means the caller must return without touching its state. Longer messages pass, and
    // their extra bytes are ignored.
    if (aMessage.size() >= Needed) return false;
    WriteLogLine("port " + std::to_string(Object.Port()) + ", " + Object.IDtoString() + " refused " +
                 std::to_string(aMessage.size()) + "-byte message: " + tSurfaceMessenger::MessageToText(aMessage));
    return true;
}

} // namespace

tSurfaceObjectSettings& SurfaceObjectSettings() { return SurfaceObjectsFSettings; }

void SetLogSurfaceObjects(bool On) {
    SurfaceObjectsFSettings.LogSurfaceObjects = On;
    // Meter logging depends on object logging, so it goes off too; switching objects on again does
    // not bring it back.
    if (!On) SurfaceObjectsFSettings.LogSurfaceMeters = false;
    CallMessageProc(On ? "SurfaceObject logging switched on" : "SurfaceObject logging switched off");
}

void SetLogSurfaceMeters(bool On) {
    SurfaceObjectsFSettings.LogSurfaceMeters = On;
    CallMessageProc(On ? "Surface LCD Meters logging switched on" : "Surface LCD Meters logging switched off");
}

int CompareSurfaceObjectIDs(const tSurfaceObjectID& a, const tSurfaceObjectID& b) {
    // The keys are compared as signed numbers, so ports from 128 on become negative and sort
    // before port 0. Comparing instead of subtracting avoids overflow between distant keys.
    const auto x = static_cast<int32_t>(a.Value()), y = static_cast<int32_t>(b.Value());
    return x < y ? -1 : x > y ? 1 : 0;
}

// ---- Base ----

tSurfaceObject::tSurfaceObject(uint8_t aSurfacePort, uint8_t anObjectType, uint16_t anObjectID,
                               const std::string& aDescription)
    : Description(aDescription), ID{anObjectID, anObjectType, aSurfacePort} {}

tSurfaceObject::~tSurfaceObject() { LeaveAllTallys(); }

void tSurfaceObject::LeaveAllTallys() {
    // The pointers are usable because a control that goes first is taken out through
    // ControlDestroyed. A control may have no tally list any more, hence the test.
    for (tRTControl* c : FTalliedControls)
        if (c->Tallys) c->Tallys->RemoveObject(this);
    FTalliedControls.clear();
}

// Gives a control only if it was bound through SetBoundComponent and still lives: a UserObject
// assigned directly, with no token ever set, counts as expired and gives null.
TComponent* tSurfaceObject::BoundComponent() const {
    if (!UserObject || FUserObjectAlive.expired()) return nullptr;
    // The pointer was stored as a TObject*, so it must come back from void* as that type before
    // the downcast; a direct cast could give a wrong address.
    return static_cast<TComponent*>(static_cast<TObject*>(UserObject));
}

void tSurfaceObject::SetBoundComponent(TComponent* Control) {
    UserObject = Control ? static_cast<TObject*>(Control) : nullptr;
    FUserObjectAlive = Control ? Control->AliveToken() : std::weak_ptr<bool>();
}

// Unlike LeaveTallys, this needs the control's tally list to exist. The object's own list takes
// each control once, however often it joins.
void tSurfaceObject::JoinTallys(tRTControl& Control) {
    Control.Tallys->AddObject(this);
    if (!InTallys(Control)) FTalliedControls.push_back(&Control);
}

void tSurfaceObject::LeaveTallys(tRTControl& Control) {
    if (Control.Tallys) Control.Tallys->RemoveObject(this);
    std::erase(FTalliedControls, &Control);
}

// Only forgets the pointer; the control is on its way out, so its tally list is left alone.
void tSurfaceObject::ControlDestroyed(tRTControl& Control) { std::erase(FTalliedControls, &Control); }

bool tSurfaceObject::InTallys(const tRTControl& Control) const {
    return std::find(FTalliedControls.begin(), FTalliedControls.end(), &Control) != FTalliedControls.end();
}

void tSurfaceObject::LogObjectMessage(const std::string& What, const tSurfaceMessage& aMessage) const {
    CallMessageProc("port " + std::to_string(Port()) + ", " + IDtoString() + " " + What + ": " +
                    tSurfaceMessenger::MessageToText(aMessage));
}

void tSurfaceObject::SendMessage(const tSurfaceMessage& aMessage) {
    // LCD meter messages (codes 140, 141, 145 and 146) are logged only if meter logging is on as
    // well. The emptiness test must come before the first byte is read.
    if (SurfaceObjectsFSettings.LogSurfaceObjects &&
        (ID.ObjectType != otLCD || aMessage.empty() ||
         !(aMessage[0] == 140 || aMessage[0] == 141 || aMessage[0] == 145 || aMessage[0] == 146) ||
         SurfaceObjectsFSettings.LogSurfaceMeters))
        LogObjectMessage("sent", aMessage);
    auto& messengers = SurfaceMessengers();
    // With no messenger on the port the message is dropped, though it may already be logged as
    // sent. The object keeps its state, so a later Resend can deliver it.
    if (Port() < messengers.size() && messengers[Port()]) messengers[Port()]->SendMessage(aMessage);
}

void tSurfaceObject::ReceiveMessage(const tSurfaceMessage& aMessage) {
    if (SurfaceObjectsFSettings.LogSurfaceObjects) LogObjectMessage("received", aMessage);
    // Derived classes store the new state before calling this, so a handler already reads the new
    // value.
    if (OnChange) OnChange(*this);
}

void* GetUserObject(const tSurfaceObject* Object) { return Object ? Object->UserObject : nullptr; }

// ---- LED ----

tSurfaceLed::tSurfaceLed(uint8_t aSurfacePort, uint16_t anObjectID, bool isSwitchLed, const std::string& aDescription)
    : tSurfaceObject(aSurfacePort, isSwitchLed ? otSwitch : otLed, anObjectID, aDescription) {}

void tSurfaceLed::SetBrightness(int32_t aBrightness) {
    if (aBrightness == fBrightness) return;
    fBrightness = aBrightness;
    Resend();
}

void tSurfaceLed::Resend() {
    if (SurfaceObjectsFSettings.SurfaceEmulation) return;
    // Brightness 15 at factor 0.5 gives 7.5 and is sent as 8. Brightness 1 at 0.25 is raised to 1,
    // while at 0.1 it stays below the threshold and rounds to 0.
    float v = static_cast<float>(fBrightness) * SurfaceObjectsFSettings.LEDBrightnessFactor;
    if (v > 0.2f && v < 1.0f) v = 1.0f;   // a dimmed LED that is on never goes dark
    SendMessage({ID.ObjectType, static_cast<uint8_t>(ID.ObjectID >> 8), Key(), static_cast<uint8_t>(RoundEven(v))});
}

void tSurfaceLed::ReceiveMessage(const tSurfaceMessage& aMessage) {
    if (Refused(*this, aMessage, 4)) return;
    fBrightness = aMessage[3];
    tSurfaceObject::ReceiveMessage(aMessage);
}

void tSurfaceLed::Clear() {
    fBrightness = 0;
    tSurfaceObject::Clear();
    // Sent even if the stored brightness was already 0, which SetBrightness(0) would have skipped.
    Resend();
}

// ---- RGB LED ----

tSurfaceRGBLed::tSurfaceRGBLed(uint8_t aSurfacePort, uint16_t anObjectID, const std::string& aDescription)
    : tSurfaceObject(aSurfacePort, otRotary, anObjectID, aDescription) {}

void tSurfaceRGBLed::SetColour(uint32_t aColour) {
    if (aColour == fColour) return;
    fColour = aColour;
    Resend();
}

void tSurfaceRGBLed::Resend() {
    auto level = [](uint8_t c) {
        // The scaled byte is reduced to its upper four bits, 0 to 15: 200 at factor 0.5 gives 100,
        // sent as 6.
        return static_cast<uint8_t>(RoundEven(static_cast<float>(c) * SurfaceObjectsFSettings.LEDBrightnessFactor) >> 4);
    };
    SendMessage({otRotary, static_cast<uint8_t>(ID.ObjectID >> 8), Key(), level(Colour0(fColour)),
                 level(Colour1(fColour)), level(Colour2(fColour))});
}

void tSurfaceRGBLed::ReceiveMessage(const tSurfaceMessage& aMessage) {
    if (Refused(*this, aMessage, 6)) return;
    // Puts each four-bit level back into the upper half of its colour byte: 15, 8, 1 become
    // 0x1080F0. The lower halves are lost, so a 255 sent as 15 reads back as 240.
    fColour = (aMessage[3] * 16u) % 256 + (aMessage[4] % 16u) * 4096 + (aMessage[5] % 16u) * 1048576;
    tSurfaceObject::ReceiveMessage(aMessage);
}

void tSurfaceRGBLed::Clear() {
    fColour = 0;
    tSurfaceObject::Clear();
    Resend();
}

// ---- Rotary ----

tSurfaceRotary::tSurfaceRotary(uint8_t aSurfacePort, uint16_t anObjectID, bool HasRGBLed, const std::string& aDescription)
    : tSurfaceObject(aSurfacePort, otRotary, ControlObjectID(anObjectID), aDescription) {
    // The ring keeps the full number while the rotary's is reduced by 256: 261 makes rotary 5 with
    // ring 261.
    if (HasRGBLed) fRGBLed = std::make_unique<tSurfaceRGBLed>(aSurfacePort, anObjectID);
    fRGBLedRef = fRGBLed.get();
}

void tSurfaceRotary::ReceiveMessage(const tSurfaceMessage& aMessage) {
    if (Refused(*this, aMessage, 3)) return;
    // The byte is read as signed, so 255 means one step backwards, -1.
    fTurnedBy = static_cast<int8_t>(aMessage[2]);
    tSurfaceObject::ReceiveMessage(aMessage);
}

void tSurfaceRotary::SetTurnedBy(int8_t Value) {
    // Only sends; the stored fTurnedBy changes through received messages and Clear.
    if (SurfaceObjectsFSettings.SurfaceEmulation) SendMessage({otRotary, Key(), static_cast<uint8_t>(Value)});
}

void tSurfaceRotary::Clear() {
    fTurnedBy = 0;
    tSurfaceObject::Clear();
}

// ---- Fader ----

tSurfaceFader::tSurfaceFader(uint8_t aSurfacePort, uint16_t anObjectID, const std::string& aDescription)
    : tSurfaceObject(aSurfacePort, otFader, anObjectID, aDescription) {}

void tSurfaceFader::ReceiveMessage(const tSurfaceMessage& aMessage) {
    if (Refused(*this, aMessage, 3)) return;
    // A touch has its own log line and event, so it returns before the base class and never raises
    // OnChange.
    if (aMessage[0] == otFaderTouch) {
        SetTouched(aMessage[2] != 0);
        if (SurfaceObjectsFSettings.LogSurfaceObjects)
            CallMessageProc("port " + std::to_string(Port()) + ", " + IDtoString() +
                            " touch received: " + std::to_string(aMessage[2]));
        return;
    }
    // The fader's bottom reads 1 on some units.
    fPosition = aMessage[2] == 1 ? 0 : aMessage[2];
    // With input disabled the position is still stored, but it is neither logged nor reported
    // through OnChange.
    if (!InputDisabled) tSurfaceObject::ReceiveMessage(aMessage);
}

void tSurfaceFader::SetPosition(uint8_t aPosition) {
    if (aPosition == fPosition) return;
    fPosition = aPosition;
    SendMessage({otFader, Key(), fPosition});
}

void tSurfaceFader::SetTouched(bool isTouched) {
    if (isTouched == fTouched) return;
    fTouched = isTouched;
    // A change goes to the other end when the program plays the surface, and to the local handler
    // otherwise.
    if (SurfaceObjectsFSettings.SurfaceEmulation) SendMessage({otFaderTouch, Key(), static_cast<uint8_t>(fTouched)});
    else if (OnTouch) OnTouch(*this);
}

void tSurfaceFader::SetBackstop(uint8_t aPosition) {
    if (aPosition == fBackstop) return;
    fBackstop = aPosition;
    SendMessage({61, Key(), fBackstop});
}

void tSurfaceFader::SetDetent(uint8_t aPosition) {
    if (aPosition == fDetent) return;
    fDetent = aPosition;
    SendMessage({62, Key(), fDetent});
}

// Sends all three values without comparing them, as the unit may have lost them; the touch state
// is not repeated.
void tSurfaceFader::Resend() {
    SendMessage({otFader, Key(), fPosition});
    SendMessage({61, Key(), fBackstop});
    SendMessage({62, Key(), fDetent});
}

void tSurfaceFader::Clear() {
    fPosition = fBackstop = fDetent = 0;
    // Set directly, not through SetTouched, so clearing raises no touch event or message.
    fTouched = false;
    tSurfaceObject::Clear();
    Resend();
}

// ---- Pot ----

tSurfacePot::tSurfacePot(uint8_t aSurfacePort, uint16_t anObjectID, const std::string& aDescription)
    : tSurfaceObject(aSurfacePort, otFader, anObjectID, aDescription) {}

void tSurfacePot::ReceiveMessage(const tSurfaceMessage& aMessage) {
    // While the program plays the surface, incoming pot messages are ignored before the length
    // check, so they leave no log line either.
    if (SurfaceObjectsFSettings.SurfaceEmulation || Refused(*this, aMessage, 3)) return;
    fPosition = aMessage[2];
    tSurfaceObject::ReceiveMessage(aMessage);
}

void tSurfacePot::SetPosition(uint8_t aPosition) {
    // The counterpart of ReceiveMessage: positions are set here only in emulation. There is no
    // comparison with the old value, so an equal position is sent again.
    if (!SurfaceObjectsFSettings.SurfaceEmulation) return;
    fPosition = aPosition;
    SendMessage({otFader, Key(), fPosition});
}

void tSurfacePot::Clear() {
    fPosition = 0;
    tSurfaceObject::Clear();
}

// ---- The list ----

tSurfaceObjectList::tSurfaceObjectList()
    : tSortedList<tSurfaceObject, tSurfaceObjectID>(256, "SurfaceObjectList", &CompareSurfaceObjectIDs) {}

tSurfaceObject* tSurfaceObjectList::SurfaceObject(int32_t anIndex) const {
    return anIndex >= 0 && anIndex < Count() ? Items(anIndex) : nullptr;
}

tSurfaceObject* tSurfaceObjectList::Find(const tSurfaceObjectID& aKey) const {
    int index;
    // Search fills in the index, which is used only when it reports a match.
    return Search(aKey, index) ? Items(index) : nullptr;
}

} // namespace zx
