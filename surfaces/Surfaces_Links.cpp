// The surface's links to its units: opening and closing them, the service loop that keeps them
// alive and hands every received message to the object it addresses, the resend after a
// reconnection, and the console-wide brightness settings.
#include <cstring>

#include "foundation/Controller.h"
#include "foundation/LogFile.h"
#include "links/DualSwitchers.h"
#include "platform/MessageProc.h"
#include "surfaces/Surfaces.h"

namespace zx {

namespace {

// The console lock's unattended state: only the faders are heard.
constexpr uint8_t LockUnattended = 2;
// The LED brightness throttle is released when the keep-alive countdown reaches a multiple of this.
constexpr int32_t LEDBrightnessRelease = 16;
// Reload value of the countdown in ServiceConnections. The pass that finds 0 reloads it and 100
// more passes bring it back to 0, so AYT service runs on one pass in 101.
constexpr int32_t AYTInterval = 100;
constexpr uint8_t otScreenTouch = 59;

// A byte beyond the end reads as 0, so a message cut short still yields a key instead of an access
// outside the buffer.
uint8_t SurfacesLinksByteAt(const tSurfaceMessage& m, size_t Index) { return Index < m.size() ? m[Index] : 0; }

// The dotted text of an IPv4 address held in network byte order.
std::string DottedText(uint32_t NetworkOrder) {
    // Copying the bytes in memory order gives the same text on hosts of either byte order;
    // shifting the integer would not.
    uint8_t b[4];
    std::memcpy(b, &NetworkOrder, 4);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

// The same address with its last byte raised by 1, without carry.
uint32_t NextAddress(uint32_t NetworkOrder) {
    uint8_t b[4];
    std::memcpy(b, &NetworkOrder, 4);
    // The byte wraps: a last byte of 255 becomes 0 and the third byte stays as it is.
    ++b[3];
    std::memcpy(&NetworkOrder, b, 4);
    return NetworkOrder;
}

// The table holds an entry for every port an open operation writes.
void SizeTable(size_t Count) {
    auto& t = SurfaceMessengers();
    // The table grows but does not shrink here, so entries past Count from an earlier, larger
    // opening stay in place.
    if (t.size() < Count) t.resize(Count);
}

} // namespace

// Null stands both for a port outside the table and for one that is closed. The comparison is made
// in signed numbers, so -1 is refused rather than turned into a huge index.
tSurfaceMessenger* SurfaceMessengerOf(int32_t aPort) {
    auto& t = SurfaceMessengers();
    return aPort >= 0 && aPort < static_cast<int32_t>(t.size()) ? t[static_cast<size_t>(aPort)].get() : nullptr;
}

// ---- Links ----

void tSurface::OpenTCPConnections(uint32_t IPAddress, int32_t NumPorts, bool IncrementAddress) {
    tSurfaceObjectSettings& s = SurfaceObjectSettings();
    // Set before the port count is checked, so a call with no ports still changes the mode.
    // MessageToObjectID reads this flag to choose how IDs are decoded.
    s.SurfaceEmulation = IPAddress == 0;
    if (NumPorts <= 0) return;
    SizeTable(static_cast<size_t>(NumPorts));
    uint32_t address = IPAddress;
    for (int32_t i = 0; i < NumPorts; ++i) {
        // Each unit has its own TCP port: with a base of 6000, index 2 uses 6002. This holds in
        // both modes.
        const auto port = static_cast<uint16_t>(s.TCPBasePort + i);
        auto& entry = SurfaceMessengers()[static_cast<size_t>(i)];
        if (s.SurfaceEmulation) {
            entry = std::make_unique<tSurfaceServerMessenger>(i, port, s.ServerInterface, s.ServerPeer);
            continue;
        }
        auto client = std::make_unique<tSurfaceClientMessenger>(i, port, DottedText(address));
        // The callback keeps a bare pointer to this surface while the messenger lives in the
        // shared table, so the links must be closed before the surface is destroyed.
        client->fOnReconnected = [this](int32_t SurfaceIndex, const tSurfaceMessage& m) { MessengerReconnected(SurfaceIndex, m); };
        entry = std::move(client);
        // Without the increment all units share one address and differ by port number alone.
        if (IncrementAddress) address = NextAddress(address);
    }
}

void tSurface::OpenSerialConnections(bool emulator, const std::vector<int32_t>& ComPorts,
                                     const std::vector<int32_t>& BaudRates) {
    SurfaceObjectSettings().SurfaceEmulation = emulator;
    // An entry without its baud rate opens nothing.
    const size_t n = std::min(ComPorts.size(), BaudRates.size());
    if (n < ComPorts.size()) WriteLogLine("surface serial ports without a baud rate left closed", "Surfaces");
    SizeTable(n);
    // A negative port number skips its entry but keeps its place, so the units after it keep their
    // surface index.
    for (size_t i = 0; i < n; ++i)
        if (ComPorts[i] >= 0)
            SurfaceMessengers()[i] =
                std::make_unique<tSurfaceSerialMessenger>(static_cast<int32_t>(i), ComPorts[i], BaudRates[i]);
}

// Takes ports that already exist instead of opening them by number. The emulation flag is left as
// it was, and a null port leaves its table entry unchanged.
void tSurface::LinkSerialConnections(const std::vector<tComPort*>& ComPorts) {
    SizeTable(ComPorts.size());
    for (size_t i = 0; i < ComPorts.size(); ++i)
        if (ComPorts[i])
            SurfaceMessengers()[i] = std::make_unique<tSurfaceSerialMessenger>(static_cast<int32_t>(i), ComPorts[i]);
}

void tSurface::CloseConnections() {
    // The entries become null but the table keeps its size, so a service loop that is still
    // running on it can go on indexing.
    for (auto& entry : SurfaceMessengers()) {
        // Out of the table first: nothing reaches it while it goes.
        std::unique_ptr<tSurfaceMessenger> m = std::move(entry);
        m.reset();
    }
}

bool tSurface::ConnectionsOpen() const {
    // The size of the table proves nothing, since closed ports leave null entries behind.
    for (const auto& m : SurfaceMessengers())
        if (m) return true;
    return false;
}

// ---- Service loop ----

void tSurface::ServiceConnections() {
    auto& t = SurfaceMessengers();
    // Walks by index and reads the size again on each turn, because a message handler may open or
    // close links and an iterator would not survive a resize.
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i]) continue;
        if (AYTTimerCount == 0) t[i]->ServiceAYT();
        tSurfaceMessage m;
        // A handler may close the links: the draining stops with its messenger.
        while (i < t.size() && t[i]) {
            // An empty message means that nothing more is waiting on this port, and that ends the
            // draining.
            t[i]->ReceiveMessage(m);
            if (m.empty()) break;
            // Unwanted messages are still taken from the queue and dropped here, so they are not
            // acted on later when the lock ends. They do not reach OnMessageReceived either.
            if (ControllerSettings().ConsoleLockState == LockUnattended && m[0] != otFader && m[0] != otFaderTouch)
                continue;
            ProcessMessage(static_cast<int32_t>(i), m);
        }
    }
    if (AYTTimerCount != 0) {
        --AYTTimerCount;
        // Tested after the decrement, so from 100 the throttle opens at 96, 80, 64, 48, 32, 16 and
        // 0. The steps are 16 passes apart, except for the 5 passes from 0 over the reload to 96.
        if (AYTTimerCount % LEDBrightnessRelease == 0 && LEDBrightnessSending) {
            // Must be cleared before SetLedBrightness is called. Otherwise that call would only
            // mark itself as pending again, and the line after it would erase the mark and lose
            // the change.
            LEDBrightnessSending = false;
            if (LEDBrightnessNeedsSending) {
                SetLedBrightness(LedBrightness());
                LEDBrightnessNeedsSending = false;
            }
        }
    } else {
        AYTTimerCount = AYTInterval;
    }
    // The console's surface counts the ticks while the motors travel after a bank change.
    if (this == GlobalSurface()) tSurfaceAssignerBase::Service_DisabledFaders();
}

// Builds the search key from the first bytes of a message. SurfacePort is not in the message, so
// ProcessMessage fills it in before searching.
tSurfaceObjectID tSurface::MessageToObjectID(const tSurfaceMessage& aMessage) {
    tSurfaceObjectID key;
    if (aMessage.empty()) return key;
    uint8_t type = aMessage[0];
    // Touch and movement belong to the same fader object, so both types lead to one key.
    if (type == otFaderTouch) type = otFader;
    if (type >= 120 && type <= 150) type = otLCD;
    key.ObjectType = type;
    // The bytes after the type are the touch data here, not an object number.
    if (type == otScreenTouch) return key;
    if (SurfaceObjectSettings().SurfaceEmulation && (type == otLed || type == otSwitch || type == otRotary)) {
        // In emulation these IDs take two bytes, high byte first: 1 and 44 give 300.
        key.ObjectID = static_cast<uint16_t>(SurfacesLinksByteAt(aMessage, 1) * 256 + SurfacesLinksByteAt(aMessage, 2));
    } else {
        key.ObjectID = SurfacesLinksByteAt(aMessage, 1);
        // Real units send one byte, which is moved to the top of the 16-bit range: 5 becomes
        // 65285. FindObject arrives at the same value by subtracting 256.
        if (type == otSwitch || type == otRotary) key.ObjectID = static_cast<uint16_t>(key.ObjectID + 65280);
    }
    return key;
}

void tSurface::ProcessMessage(int32_t Port, const tSurfaceMessage& aMessage) {
    // The key holds the port in 8 bits, so a port above 255 would wrap round to another unit.
    if (aMessage.empty() || Port < 0 || Port > 255) return;
    tSurfaceObjectID key = MessageToObjectID(aMessage);
    key.SurfacePort = static_cast<uint8_t>(Port);
    if (key.ObjectType == otScreenTouch) {
        ScreenTouchReceived(Port, aMessage);
    } else if (tSurfaceObject* o = ObjectList.Find(key)) {
        o->ReceiveMessage(aMessage);
    }
    // Called after the object has handled the message, and also when no object matched it.
    if (OnMessageReceived) OnMessageReceived(Port, aMessage);
}

void tSurface::ScreenTouchReceived(int32_t Port, const tSurfaceMessage& aMessage) {
    if (aMessage.size() < 6) {
        WriteLogLine("port " + std::to_string(Port) + " screen touch of " + std::to_string(aMessage.size()) +
                         " bytes refused",
                     "Surfaces");
        return;
    }
    // Both 16-bit values come low byte first, unlike the emulated object IDs: 44 and 1 give 300.
    // The size check above covers index 5.
    if (OnScreenTouch) OnScreenTouch(Port, aMessage[1] + aMessage[2] * 256, aMessage[3] + aMessage[4] * 256, aMessage[5]);
}

// The unit may have lost its state, so everything it shows is sent again, whatever the message
// says.
void tSurface::MessengerReconnected(int32_t SurfaceIndex, const tSurfaceMessage&) { RefreshHardware(SurfaceIndex); }

// ---- Whole-surface operations ----

void tSurface::RefreshHardware(int32_t SurfacePort) {
    bool potAsked[8] = {};
    for (int32_t i = 0; i < ObjectList.Count(); ++i) {
        tSurfaceObject* o = ObjectList.SurfaceObject(i);
        if (SurfacePort >= 0 && o->Port() != SurfacePort) continue;
        if (dynamic_cast<tSurfaceLed*>(o) || dynamic_cast<tSurfaceRGBLed*>(o) || dynamic_cast<tSurfaceFader*>(o) ||
            dynamic_cast<tSurfaceLCD*>(o)) {
            o->Resend();
        } else if (auto* pot = dynamic_cast<tSurfacePot*>(o)) {
            // One pot per unit answers for all of them.
            if (pot->Port() <= 7) {
                // The array has eight places, so pots on ports above 7 pass by this check and are
                // asked one by one.
                if (potAsked[pot->Port()]) continue;
                potAsked[pot->Port()] = true;
            }
            pot->RequestPosition();
        }
    }
    // SetLCDBrightness broadcasts to all open ports; for a single unit the same command 124 goes
    // to that port alone.
    if (SurfacePort < 0) SetLCDBrightness(fLCDBrightness);
    else SendOnPort(SurfacePort, {124, fLCDBrightness});
    // The settings below go out for a full refresh or for port 0; a reconnection of unit 3, for
    // example, ends here. Calling the setters with their own stored values sends them again.
    if (SurfacePort > 0) return;
    SetTouchScreenBrightness(fTouchScreenBrightness);
    SetBridgeScreenBrightness(fBridgeScreenBrightness);
    SetBankSwitchScreenBrightness(fBankSwitchScreenBrightness);
    SetBridgeLEDBarBrightness(fBridgeLEDBarBrightness);
    SetRearLEDBarBrightness(fRearLEDBarBrightness);
    SetFrontLEDBarBrightness(fFrontLEDBarBrightness);
}

void tSurface::RequestPotPositions() {
    if (FMasterSection)
        if (tSurfacePot* pot = ElementAt(FMasterSection->fHeadphoneLevelPots, 0)) pot->RequestPosition();
    for (const auto& c : FChannelSections)
        if (tSurfacePot* j = c->GetJoystick()) j->RequestPosition();
}

void tSurface::Clear() {
    for (int32_t i = 0; i < ObjectList.Count(); ++i) ObjectList.SurfaceObject(i)->Clear();
}

void tSurface::ClearFadersTouched() {
    if (FMasterSection) FMasterSection->ClearFadersTouched();
    for (const auto& c : FChannelSections) c->ClearFadersTouched();
}

// False also when the port has no open messenger.
bool tSurface::ClearOutputQueue(int32_t SurfaceNumber) {
    tSurfaceMessenger* m = SurfaceMessengerOf(SurfaceNumber);
    return m && m->ClearOutputQueue();
}

void tSurface::SetDeferredBitmapTime(int32_t aPort, uint8_t DelaySeconds) { SendOnPort(aPort, {58, DelaySeconds}); }

tSurfaceObject* tSurface::FindObject(int32_t aPort, uint8_t anObjectType, int32_t anObjectID) const {
    const bool control = anObjectType == otSwitch || anObjectType == otRotary;
    tSurfaceObjectID key;
    key.SurfacePort = static_cast<uint8_t>(aPort);
    key.ObjectType = anObjectType;
    // Controls are stored 256 lower, modulo 65536: ID 5 is looked up as 65285, which is the key
    // MessageToObjectID makes from a hardware byte of 5.
    key.ObjectID = static_cast<uint16_t>(control ? anObjectID - 256 : anObjectID);
    return FindObjectID(key);
}

tSurfaceObject* tSurface::FindObjectID(const tSurfaceObjectID& aSurfaceObjectID) const {
    return ObjectList.Find(aSurfaceObjectID);
}

void tSurface::ListObjects(bool DuplicatesOnly) const {
    for (int32_t i = 1; i < ObjectList.Count(); ++i) {
        const tSurfaceObject* o = ObjectList.SurfaceObject(i);
        // Each object is compared with its predecessor only, so equal IDs are noticed when they
        // stand next to each other in the list.
        const bool same = o->ID.Value() == ObjectList.SurfaceObject(i - 1)->ID.Value();
        if (!same && DuplicatesOnly) continue;
        std::string line = "port " + std::to_string(o->Port()) + " " + o->IDtoString();
        if (same) line += " duplicated";
        CallMessageProc(line.substr(0, 255));
    }
}

void tSurface::SendRawString(int32_t aPort, const std::string& aMessage) {
    if (tSurfaceMessenger* m = SurfaceMessengerOf(aPort)) m->SendRawString(aMessage);
}

void tSurface::ReceiveRawString(int32_t aPort, const std::string& aMessage, bool Simulation) {
    tSurfaceMessenger* messenger = SurfaceMessengerOf(aPort);
    // A simulated message needs no open port, so objects can be exercised without a unit attached.
    if ((!Simulation && !messenger) || aMessage.empty()) return;
    const tSurfaceMessage m(aMessage.begin(), aMessage.end());
    // These two types are reports to the link itself, not to an object. Without a messenger they
    // are dropped, even in simulation.
    if (m[0] == 4 || m[0] == 61) {
        if (messenger) messenger->ProcessReport(m);
    } else {
        ProcessMessage(aPort, m);
    }
}

// ---- Settings ----

void tSurface::SendToAll(const tSurfaceMessage& aMessage) {
    for (auto& m : SurfaceMessengers())
        if (m) m->SendMessage(aMessage);
}

void tSurface::SendOnPort(int32_t aPort, const tSurfaceMessage& aMessage) {
    if (tSurfaceMessenger* m = SurfaceMessengerOf(aPort)) m->SendMessage(aMessage);
}

float tSurface::LedBrightness() const { return SurfaceObjectSettings().LEDBrightnessFactor; }

void tSurface::SetLedBrightness(float Value) {
    // Stored before the throttle is checked, so a deferred resend uses the latest value: three
    // changes during one resend lead to a single further resend with the third.
    SurfaceObjectSettings().LEDBrightnessFactor = Value;
    // One resend of every LED at a time; later changes are merged into the next.
    if (LEDBrightnessSending) {
        LEDBrightnessNeedsSending = true;
        return;
    }
    for (int32_t i = 0; i < ObjectList.Count(); ++i) {
        tSurfaceObject* o = ObjectList.SurfaceObject(i);
        if (dynamic_cast<tSurfaceLed*>(o) || dynamic_cast<tSurfaceRGBLed*>(o)) o->Resend();
    }
    // Stays set until ServiceConnections reaches its next release step; without that loop running,
    // later changes would remain pending.
    LEDBrightnessSending = true;
}

void tSurface::SetLCDBrightness(uint8_t Value) {
    // Kept so that RefreshHardware can send it again to a unit that comes back.
    fLCDBrightness = Value;
    SendToAll({124, Value});
}

void tSurface::SetTouchScreenBrightness(uint8_t Value) {
    fTouchScreenBrightness = Value;
    // Without a switcher the value is just remembered and goes out with a later refresh.
    if (DualSwitcher1()) DualSwitcherSetTouchBrightness(DualSwitcher1().get(), Value);
}

void tSurface::SetBridgeScreenBrightness(uint8_t Value) {
    fBridgeScreenBrightness = Value;
    if (FMasterSection) FMasterSection->SendBridgeScreenBrightness(Value);
    // Section 3 shares its unit's bridge screen with the master.
    for (const auto& c : FChannelSections)
        if (c->GetSurfaceNumber() != 3) c->SendBridgeScreenBrightness(Value);
}

void tSurface::SetBankSwitchScreenBrightness(uint8_t Value) {
    fBankSwitchScreenBrightness = Value;
    for (const auto& c : FChannelSections) c->SendBankSwitchScreenBrightness(Value);
}

void tSurface::SetBridgeLEDBarBrightness(uint8_t Value) {
    fBridgeLEDBarBrightness = Value;
    if (FMasterSection) FMasterSection->SendBridgeLEDBarBrightness(Value);
}

void tSurface::SetRearLEDBarBrightness(uint8_t Value) {
    fRearLEDBarBrightness = Value;
    if (FMasterSection) FMasterSection->SendRearLEDBarBrightness(Value);
}

void tSurface::SetFrontLEDBarBrightness(uint8_t Value) {
    fFrontLEDBarBrightness = Value;
    if (FMasterSection) FMasterSection->SendFrontLEDBarBrightness(Value);
}

void tSurface::SetFaderTouchProtected(bool Value) {
    fFaderTouchProtected = Value;
    SendToAll({56, static_cast<uint8_t>(Value)});
}

void tSurface::SetLogging(bool Value) {
    // The flag lives in the messengers and not in the surface, so it reaches the ports open at
    // this moment and no later ones.
    for (auto& m : SurfaceMessengers())
        if (m) m->Logging = Value;
}

bool tSurface::Logging() const {
    for (const auto& m : SurfaceMessengers())
        if (m && m->Logging) return true;
    return false;
}

} // namespace zx
