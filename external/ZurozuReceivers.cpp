/*
 * Keeps the receivers, their followed RF channels and the subscriptions that make the receivers
 * report on them. A socket pairing creates a receiver and device as needed; the device's channel
 * is subscribed at once if a side is connected, and queued otherwise. When a side connects, the
 * queue is sent to it and the channel count and names are requested. Answers come back as console
 * commands that call the setters, and a changed value goes on to the callback and the indicators.
 * How a receiver is destroyed matters: the registry's Clearing flag decides whether its devices
 * still send their unsubscribes.
 */
#include "external/ZurozuReceivers.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "external/CueRelayCalls.h"
#include "external/ProtocolLists.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "platform/Exceptions.h"
#include "macros/OSCMessageBuilder.h"

namespace zx {

namespace {

// Whether the integration is brought up is program-wide; the receivers are the session's and
// go with it (a new session starts with none; its bridge sets bring them back).
bool& RegistryPresent() {
    static bool present = false;
    return present;
}

// Holding the registry in a session part ties the receivers' lifetime to the session, while the
// presence flag above outlives it.
struct tZurozuPart : tSessionPart {
    tZurozuReceivers Registry;
};

// Taken down, the receivers go without a goodbye (only a clearing says it).
void ResetZurozuReceivers() {
    // Lowered first, so lookups find no registry while the receivers are being destroyed. They are
    // swapped out of the map, and as Clearing stays false their devices send nothing.
    RegistryPresent() = false;
    if (tZurozuPart* p = Session().FindPart<tZurozuPart>()) {
        std::map<uint16_t, std::unique_ptr<tZurozuReceiver>> gone;
        gone.swap(p->Registry.Receivers);
        gone.clear();
    }
}
// The constant exists for its initialiser, which registers the reset at program start.
[[maybe_unused]] const bool ZurozuReceiversResetRegistered =
    RegisterUnitReset("ZurozuReceivers", &ResetZurozuReceivers, tResetPhase::Objects);

std::string Cut(const std::string& s) { return s.substr(0, ZurozuTextLength); }

// The result is binary OSC data held in a string; it can contain zero bytes, so its size must
// travel with it.
std::string Message(const std::string& Address, std::initializer_list<int32_t> Arguments) {
    tOSCMessageBuilder b(Address);
    for (int32_t a : Arguments) b.Append(a);
    return b.Finalise();
}

std::string ChannelAddress(const char* Pattern, uint16_t rxChannel) { return FormatText(Pattern, int32_t(rxChannel)); }

} // namespace

tZurozuReceivers* ZurozuReceivers() {
    return RegistryPresent() ? &Session().Part<tZurozuPart>().Registry : nullptr;
}
// Raises the flag only; the registry itself is the session part that ZurozuReceivers hands out.
void CreateZurozuReceivers() { RegistryPresent() = true; }
// This is the silent way down. To have the channels unsubscribed, call ClearReceivers first, while
// the registry is still present.
void FreeZurozuReceivers() { ResetZurozuReceivers(); }

// ==== Devices ====

tZurozuDevice::tZurozuDevice(tZurozuReceiver* aParent, uint16_t aRXChannel) : fRXChannel(aRXChannel), fParent(aParent) {
    fZurozuStatusFrames.reserve(4);
    fSocketChannels.reserve(4);
    // No indicator is registered yet, so this sets the start values without telling anyone.
    ResetProperties();
}

tZurozuDevice::~tZurozuDevice() {
    // The parent is used here, so a device must be destroyed before its receiver's members are.
    if (fParent && !fParent->Destroying()) fParent->Unsubscribe(fRXChannel);
}

void tZurozuDevice::PropertyChanged(int32_t aPropertyID) {
    // The field is already stored when this is called, so callback and frames can read the new
    // value from the device.
    if (PropertyChangedEvent) PropertyChangedEvent(this, aPropertyID);
    // A frame may unregister while it is told.
    const std::vector<tZurozuIndicator*> frames = fZurozuStatusFrames;
    for (tZurozuIndicator* f : frames) f->Update(*this, aPropertyID);
}

// Field must be one of this device's own members and ID the property constant that belongs to it.
void tZurozuDevice::Changed(int32_t& Field, int32_t Value, int32_t ID) {
    if (Field == Value) return;
    Field = Value;
    PropertyChanged(ID);
}

void tZurozuDevice::SetName(const std::string& Value) {
    // Cutting before the comparison keeps a long text, sent twice, from counting as a change the
    // second time.
    const std::string v = Cut(Value);
    if (v == fName) return;
    fName = v;
    PropertyChanged(zpName);
}

void tZurozuDevice::SetRXChannel(uint16_t Value) {
    if (Value == fRXChannel) return;
    fRXChannel = Value;
    PropertyChanged(zpRXChannel);
}

void tZurozuDevice::SetPower(int32_t Value) { Changed(fPower, Value, zpPower); }
void tZurozuDevice::SetMute(int32_t Value) { Changed(fMute, Value, zpMute); }
void tZurozuDevice::SetRec(int32_t Value) { Changed(fRec, Value, zpRec); }

void tZurozuDevice::SetBatteryStr(const std::string& Value) {
    const std::string v = Cut(Value);
    if (v == fBatteryStr) return;
    fBatteryStr = v;
    PropertyChanged(zpBatteryStr);
}

void tZurozuDevice::SetBatteryState(int32_t Value) { Changed(fBatteryState, Value, zpBatteryState); }
void tZurozuDevice::SetNexLinkLevel(int32_t Value) { Changed(fNexLinkLevel, Value, zpNexLinkLevel); }
void tZurozuDevice::SetNexLinkState(int32_t Value) { Changed(fNexLinkState, Value, zpNexLinkState); }
void tZurozuDevice::SetQMeter(int32_t Value) { Changed(fQMeter, Value, zpQMeter); }

void tZurozuDevice::UpdateAll() {
    const std::vector<tZurozuIndicator*> frames = fZurozuStatusFrames;
    for (tZurozuIndicator* f : frames)
        for (int32_t id = zpName; id <= zpQMeter; ++id) f->Update(*this, id);
}

void tZurozuDevice::RegisterIndicator(tZurozuIndicator* aFrame) {
    if (!aFrame) return;
    if (std::find(fZurozuStatusFrames.begin(), fZurozuStatusFrames.end(), aFrame) == fZurozuStatusFrames.end())
        fZurozuStatusFrames.push_back(aFrame);
    // Runs for a frame that was already registered too, so registering again refreshes it.
    for (int32_t id = zpName; id <= zpQMeter; ++id) aFrame->Update(*this, id);
}

void tZurozuDevice::UnregisterIndicator(tZurozuIndicator* aFrame) {
    std::erase(fZurozuStatusFrames, aFrame);
}

void tZurozuDevice::ResetProperties() {
    fName.clear();
    // The fields are written directly because the setters would fire the change callback. The RX
    // channel stays, as it identifies the device.
    fPower = fMute = fRec = zurozuStateOff;
    fBatteryStr.assign(1, '?');   // not = "?": GCC 12 warns falsely on that copy once inlined
    fBatteryState = fNexLinkLevel = fNexLinkState = fQMeter = 0;
    UpdateAll();
}

void tZurozuDevice::UpdateEnabled(bool Enabled) {
    const std::vector<tZurozuIndicator*> frames = fZurozuStatusFrames;
    for (tZurozuIndicator* f : frames) f->UpdateEnabled(Enabled);
}

// ==== Receivers ====

tZurozuReceiver::tZurozuReceiver(uint16_t aDeviceID, bool isRedundant, const tZurozuReceivers* Registry)
    : fRegistry(Registry), fRedundant(isRedundant), fDeviceID(aDeviceID) {}

tZurozuReceiver::~tZurozuReceiver() {
    // While the registry clears, every device says goodbye to the receiver.
    const tZurozuReceivers* r = fRegistry ? fRegistry : ZurozuReceivers();
    // Without a clearing this becomes true and the device destructors skip their unsubscribe;
    // during Clear it stays false and each one calls Unsubscribe.
    fDestroying = !(r && r->Clearing);
    // Devices go one by one: a device's unsubscribe reads the queue and the connection.
    while (!fZurozuDevices.empty()) {
        // The queue is declared after the device map and would be destroyed before it, so the map
        // must be emptied here. Extracting first means the map no longer holds a device whose
        // destructor is running.
        auto node = fZurozuDevices.extract(fZurozuDevices.begin());
        node.mapped().reset();
    }
}

tZurozuDevice* tZurozuReceiver::AddDevice(uint16_t rxChannel) {
    if (tZurozuDevice* d = GetZurozuDevice(rxChannel)) return d;
    auto d = std::make_unique<tZurozuDevice>(this, rxChannel);
    tZurozuDevice* p = d.get();
    fZurozuDevices[rxChannel] = std::move(d);
    // A device that already existed returned above, so it is not subscribed again here.
    Subscribe(rxChannel, 0);
    return p;
}

void tZurozuReceiver::RemoveDevice(uint16_t rxChannel) {
    auto it = fZurozuDevices.find(rxChannel);
    if (it == fZurozuDevices.end()) return;
    // The entry is erased while the device is still alive; its destructor then runs at the end of
    // the function and unsubscribes the channel.
    std::unique_ptr<tZurozuDevice> d = std::move(it->second);
    fZurozuDevices.erase(it);
}

tZurozuDevice* tZurozuReceiver::GetZurozuDevice(uint16_t rxChannel) const {
    auto it = fZurozuDevices.find(rxChannel);
    return it == fZurozuDevices.end() ? nullptr : it->second.get();
}

std::string tZurozuReceiver::GetChannelName(uint16_t rxChannel) const {
    auto it = fDeviceNames.find(rxChannel);
    return it == fDeviceNames.end() ? std::string() : it->second;
}

// The list stays empty until the answers arrive as zcChannelName commands. With a count of 0
// nothing is asked.
void tZurozuReceiver::GetChannelNames() {
    fDeviceNames.clear();
    for (int32_t i = 1; i <= fChannelCount; ++i)
        SendToReceiver(Message(FormatText("/zurozu/channels/%d/name/get", i), {1}), 0);
}

// The answer arrives as zcChannelCount and leads through SetChannelCount to the name requests.
void tZurozuReceiver::RequestChannels() { SendToReceiver(Message("/zurozu/channels/get", {1}), 0); }

void tZurozuReceiver::SetChannelCount(int32_t n) {
    // 40 is stored as 32. Zero or a negative count asks for no names.
    fChannelCount = std::min(n, ZurozuMaxChannels);
    if (fChannelCount > 0) GetChannelNames();
}

// Sends while either side is up, otherwise queues. Side is not kept in the queue, because
// ConnectSide sends it to whichever side comes up. The map serves as an ordered set: its values
// are 0, and queueing a channel twice leaves one entry.
void tZurozuReceiver::Subscribe(uint16_t rxChannel, int32_t Side) {
    if (Connected())
        SendToReceiver(Message(ChannelAddress("/zurozu/channels/%d/subscribe", rxChannel), {-1, 1000}), Side);
    else fSubscriptionQueue.try_emplace(rxChannel, 0);
}

void tZurozuReceiver::Unsubscribe(uint16_t rxChannel) {
    // Dropped from the queue even while disconnected, or the next connection would subscribe a
    // channel that was let go. The device itself stays.
    fSubscriptionQueue.erase(rxChannel);
    if (Connected()) SendToReceiver(Message(ChannelAddress("/zurozu/channels/%d/unsubscribe", rxChannel), {1}), 0);
}

void tZurozuReceiver::TestZurozuMessage() {
    // Goes out without looking at the connected flags and without being queued.
    SendToReceiver(Message(ChannelAddress("/zurozu/channels/%d/subscribe", 1), {-1, 1000}), 0);
}

void tZurozuReceiver::QueueAllSubscriptions() {
    for (const auto& [rx, d] : fZurozuDevices) fSubscriptionQueue.try_emplace(rx, 0);
}

void tZurozuReceiver::ConnectSide(bool Redundant) {
    // If the other side is already up, the queue was sent to that side and may be empty, so all
    // devices are queued again for the new one. If neither was up, the queue already holds what
    // was added or lost meanwhile.
    if (Redundant ? (fAConnected && !fBConnected) : (fBConnected && !fAConnected)) QueueAllSubscriptions();
    (Redundant ? fBConnected : fAConnected) = true;
    // The connected flag had to be set before this point: with both sides down, Subscribe would
    // put the channels back in the queue instead of sending them.
    RequestChannels();
    const std::map<uint16_t, uint8_t> queue = fSubscriptionQueue;
    // Only the side that has just come up is addressed, 2 for B and 1 for A, so the other one is
    // not subscribed twice.
    for (const auto& [rx, zero] : queue) Subscribe(rx, Redundant ? 2 : 1);
    fSubscriptionQueue.clear();
    // While the count is still 0 this just empties the list; the names are then asked for when the
    // answer to RequestChannels sets the count.
    GetChannelNames();
}

// A side that comes up goes through ConnectSide; what remains is a repeated state or a loss.
void tZurozuReceiver::SetConnected(bool Value, bool Redundant) {
    bool& side = Redundant ? fBConnected : fAConnected;
    if (Value && !side) return ConnectSide(Redundant);
    // Repeated heartbeats of a connected side end here, as does a disconnect while both sides are
    // already down; neither sends anything.
    if (Value || !Connected()) {
        side = Value;
        return;
    }
    // Queued now so that the next side to connect subscribes the channels again.
    QueueAllSubscriptions();
    side = false;
    // With A and B up, losing A leaves the devices' values as they are; losing B as well resets
    // them.
    if (!Connected()) ResetDevices();
}

void tZurozuReceiver::ResetDevices() {
    for (const auto& [rx, d] : fZurozuDevices) d->ResetProperties();
}

void tZurozuReceiver::UpdateEnabled(bool Enabled) {
    // Switching off sends nothing and leaves the connected flags alone; the channels are queued
    // for the next side that connects.
    if (!Enabled) QueueAllSubscriptions();
    for (const auto& [rx, d] : fZurozuDevices) d->UpdateEnabled(Enabled);
}

// Looks up the enabled connection of each side by DeviceID, whatever the connected flags say. A
// side without such a connection is skipped silently.
void tZurozuReceiver::SendToReceiver(const std::string& Message, int32_t Side) {
    if (!CueRelayPresent()) return;
    tConnectionList& list = OSCConnectionsList();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(Message.data()), Message.size());
    if (Side == 0 || Side == 1) {
        const int a = FindEnabledZurozuConnection(list, DeviceIDOfZurozuID(fDeviceID, false));
        if (a >= 0) SendOSCToConnection(a, bytes);
    }
    // The ID test prevents a double send: for receiver 7 DeviceIDOfZurozuID gives 13 for side B as
    // well as for A, so with Side 0 the message would go there twice. Receiver 3 has 5 and 6.
    if ((Side == 0 || Side == 2) && fDeviceID >= 1 && fDeviceID <= 5) {
        const int b = FindEnabledZurozuConnection(list, DeviceIDOfZurozuID(fDeviceID, true));
        if (b >= 0) SendOSCToConnection(b, bytes);
    }
}

// ==== The registry ====

bool ZurozuIntegrationActive() {
    // The option can be on while the registry is absent, so both are needed.
    return ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled && ZurozuReceivers();
}

tZurozuReceiver* FindReceiver(uint16_t ZurozuID) {
    tZurozuReceivers* r = ZurozuReceivers();
    if (!r) return nullptr;
    auto it = r->Receivers.find(ZurozuID);
    return it == r->Receivers.end() ? nullptr : it->second.get();
}

// DeviceIDs 3 and 4 both lead to receiver 2.
tZurozuReceiver* FindReceiverForDeviceID(int32_t DeviceID) { return FindReceiver(ZurozuIDOfDeviceID(DeviceID)); }

tZurozuReceiver* FindOrAddReceiver(uint16_t ZurozuID, bool SideB) {
    tZurozuReceivers* r = ZurozuReceivers();
    if (!r) return nullptr;
    if (tZurozuReceiver* found = FindReceiver(ZurozuID)) {
        // SideB can only add the redundant mark; false leaves an existing receiver as it is.
        if (SideB) found->SetRedundant();
        return found;
    }
    auto made = std::make_unique<tZurozuReceiver>(ZurozuID, SideB, r);
    tZurozuReceiver* p = made.get();
    r->Receivers[ZurozuID] = std::move(made);
    return p;
}

tZurozuReceiver* AddReceiverForDeviceID(int32_t DeviceID) {
    return FindOrAddReceiver(ZurozuIDOfDeviceID(DeviceID), (DeviceID & 1) == 0);
}

tZurozuDevice* FindZurozuDevice(uint16_t ZurozuID, uint16_t rxChannel) {
    tZurozuReceiver* r = FindReceiver(ZurozuID);
    return r ? r->GetZurozuDevice(rxChannel) : nullptr;
}

tZurozuReceivers::~tZurozuReceivers() { Clear(); }

void tZurozuReceivers::Clear() {
    // Must be set while the receivers are destroyed, since their destructors read it to let the
    // devices unsubscribe.
    Clearing = true;
    while (!Receivers.empty()) {
        // Taken out of the map first, so a lookup during its destruction no longer finds the
        // receiver.
        auto node = Receivers.extract(Receivers.begin());
        node.mapped().reset();
    }
    Clearing = false;
}

void ClearReceivers() {
    if (tZurozuReceivers* r = ZurozuReceivers()) r->Clear();
}

void ResetReceiverConnections() {
    tZurozuReceivers* r = ZurozuReceivers();
    if (!r) return;
    for (const auto& [id, receiver] : r->Receivers) {
        // Dropping both sides resets the devices of a connected receiver and queues their
        // channels. Receivers and devices stay, ready for the next connection.
        receiver->SetConnected(false, false);
        receiver->SetConnected(false, true);
    }
}

void SetZurozuIntegrationEnabled(bool Value) {
    tZurozuReceivers* r = ZurozuReceivers();
    bool& enabled = ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled;
    if (!r || Value == enabled) return;
    // Set before the indicators and the panel are told, so they already find the new state when
    // they ask.
    enabled = Value;
    for (const auto& [id, receiver] : r->Receivers) receiver->UpdateEnabled(Value);
    if (ZurozuPanelCalls().ZurozuPanelOpen()) ZurozuPanelCalls().UpdateZurozuEnabled();
}

namespace {

// A pairing word naming an RF channel a receiver can have.
bool PairingNamesChannel(int32_t Type, int32_t ID) {
    const uint32_t id = static_cast<uint32_t>(ID);
    const uint32_t rf = id & 0xFFFF;
    // 131077 is 2 × 65536 + 5: receiver 2, RF channel 5. A zero in either half names no channel.
    return Type == 1 && (id >> 16) >= 1 && rf >= 1 && rf <= uint32_t(ZurozuMaxChannels);
}

bool AnySocketPairedWith(int32_t ID) {
    tConsole* console = Console();
    // Without a console no socket counts as paired, so the caller lets the channel go.
    if (!console) return false;
    for (uint8_t t = 27; t <= 76; ++t) {
        const tGroup* g = console->FindGroup(t);
        if (!g) continue;
        for (const tChannel* ch : *g) {
            const tController* type = ch->FindController(mtInputSocket, 0, 200);
            const tController* id = ch->FindController(mtInputSocket, 0, 201);
            // The type is a number to be rounded, whereas the ID is compared through SingleBits
            // and must not be rounded.
            if (type && id && std::lround(type->OutputValue) == 1 && SingleBits(id->OutputValue) == ID) return true;
        }
    }
    return false;
}

} // namespace

// Call this once the sockets hold the new pairing: AnySocketPairedWith reads their present values,
// and a socket still showing the previous ID would keep the old channel subscribed.
void ZurozuSocketPairingChanged(int32_t NewType, int32_t NewID, int32_t PreviousType, int32_t PreviousID) {
    if (!ZurozuIntegrationActive()) return;
    const bool wasPaired = PairingNamesChannel(PreviousType, PreviousID);
    const bool isPaired = PairingNamesChannel(NewType, NewID);
    // Another socket may share the old channel, so it is unsubscribed only when the last one has
    // left it. The type can change with the ID unchanged, which is why isPaired is tested too.
    if (wasPaired && (!isPaired || NewID != PreviousID) && !AnySocketPairedWith(PreviousID))
        if (tZurozuReceiver* r = FindReceiver(static_cast<uint16_t>(static_cast<uint32_t>(PreviousID) >> 16)))
            r->Unsubscribe(static_cast<uint16_t>(PreviousID & 0xFFFF));
    if (!isPaired || (wasPaired && NewID == PreviousID)) return;
    // Not null, because the integration check above requires the registry.
    tZurozuReceiver* r = FindOrAddReceiver(static_cast<uint16_t>(static_cast<uint32_t>(NewID) >> 16), false);
    const auto rx = static_cast<uint16_t>(NewID & 0xFFFF);
    // A channel followed before is asked again: its device stays while its sockets change.
    if (r->GetZurozuDevice(rx)) r->Subscribe(rx, 0);
    else r->AddDevice(rx);
}

} // namespace zx
