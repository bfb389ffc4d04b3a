/*
 * Keeps the consoles on the fibre loops agreed on racks, cards and output engines, and runs the
 * remap. Racks are compared by chat: one engine asks, the other answers from its rack table, and
 * differences are applied as audio I/O commands. A remap refreshes the loops and returns at once;
 * a single timer carries it through settling, after which maps are marked for update and routes
 * resent, and then through a rest back to idle. Phase, notice flag and timer live in one static
 * state.
 */
#include "links/OptocoreCoordination.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Ports.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/SocketMap.h"
#include "links/EngineMessages.h"
#include "links/KPXCards.h"
#include "links/NetMessages.h"
#include "links/Optocore.h"
#include "links/OptocoreCalls.h"
#include "links/OptocoreLoop.h"
#include "links/OptocoreMaps.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr uint16_t AudioIOSection = 2000;
// Sub-IDs of the audio I/O commands the reports run.
constexpr uint16_t cmdAudioRackCard = 1;
constexpr uint16_t cmdAudioRackType = 2;
constexpr uint16_t cmdAddAudioPort = 9;
constexpr uint16_t cmdRackCardOutputEngineID = 21;
constexpr uint16_t cmdRackCardsOutputEngineID = 22;
// The value of a command that came from another engine.
constexpr int32_t FromOtherEngine = 0x10000;
// As a card's owner this means unassigned; in a rack request it fills the loop and index bytes
// when no single rack is named.
constexpr uint8_t NoEngine = 255;
// Set on a skipped slot to the left of an input card; PrepareRacks clears it before the order is
// checked again.
constexpr uint8_t SlotChanged = 0x80;

// Chat kinds.
enum : uint16_t {
    chRemapStarted = 2,
    chRemapDone = 3,
    chCommand = 7,
    chRackCardList = 9,
    chRackCardListAnswer = 10,
    chRackIdentities = 11,
    chRackIdentitiesAnswer = 12,
};

tIOServices& OptocoreCoordinationIO() { return IOServices(); }

bool OnOptocore(uint8_t Port) { return Port >= 128 && Port <= 241; }
uint8_t PortLoop(uint8_t Port) { return static_cast<uint8_t>(OptocoreIDLoop(Port)); }

// Without both loops the console works on one: the first, or the second under the remap.
bool ConsoleUsesLoop(uint8_t Loop) {
    if (OptocoreState().OptocoreDualLoop) return true;
    return Loop == (EngineMessageState().OptocoreIDRemap ? 1 : 0);
}

// A console engine (computer index 0..9) present on the loop.
bool EngineOnLoop(uint8_t Loop, uint8_t Engine) {
    if (Engine >= 10) return false;
    const tOptocoreDeviceRec& d = OptocoreCoordinationIO().OptocoreDevices[Loop][Engine];
    return (d.Flags & 1) && d.DeviceCode >= 64 && d.DeviceCode <= 68;
}

uint8_t OwnEngine() { return OptocoreCoordinationIO().OptocoreOwnID[0]; }

// Chat to every other console engine, on each loop it is on.
void SendToOtherEngines(uint16_t Kind, const std::string& Payload) {
    // An engine present on both loops gets the message twice, once under each of its IDs. The own
    // engine is recognised by its index on loop 0.
    for (uint8_t e = 0; e < 10; ++e) {
        if (e == OwnEngine()) continue;
        for (uint8_t loop : {0, 1})
            if (EngineOnLoop(loop, e)) SendEngineChatMessage(OptocoreDeviceID(loop, e), Kind, Payload);
    }
}

// Port in the high byte, first socket of the card in the low byte: input slot 3 is at offset 16.
// Output slots count from 9, so slot 10 is at offset 8.
int32_t InputSocket(int32_t nRack, int32_t Slot) { return InputPortOfRack(nRack) * 256 + (Slot - 1) * 8; }
int32_t OutputSocket(int32_t nRack, int32_t Slot) { return OutputPortOfRack(nRack) * 256 + (Slot - 9) * 8; }

bool IsFirstHalf(uint8_t Kind) { return Kind == 8 || Kind == 31 || Kind == 37; }
bool IsSecondHalf(uint8_t Kind) { return Kind == 9 || Kind == 32 || Kind == 38; }

// The rack of a device, and of a two-part rack the half that speaks for both (kind 8, 31, 37).
int32_t DeviceRack(uint8_t Loop, uint8_t Index) {
    int32_t rack = OptocoreDeviceRack(Loop, Index);
    if (rack < 1 || rack >= RackCount) return -1;
    if (IsSecondHalf(Rack(rack).Kind)) {
        const int32_t partner = FindPairedRack(rack);
        if (partner >= 1 && partner < RackCount) rack = partner;
    }
    return rack;
}

// The output slots 9..16 of the rack (and of its second half) whose engine differs from the
// report get commands 22, and the last of them 21, marked as from another engine.
void ApplyOutputEngines(std::span<const std::pair<int32_t, uint8_t>> Slots) {
    // Sub-ID 22 goes to the slots before the last, which gets 21, so a batch of one consists of 21
    // alone. Adding 0x10000 leaves the engine in the low byte: engine 3 is sent as 0x10003.
    for (size_t i = 0; i < Slots.size(); ++i) {
        const uint16_t sub = i + 1 < Slots.size() ? cmdRackCardsOutputEngineID : cmdRackCardOutputEngineID;
        CommandList().Execute(AudioIOSection, sub, Slots[i].first, Slots[i].second + FromOtherEngine, true);
    }
}

// The payload is the own index on the rack's loop, the loop, the device index and the owners of
// slots 9 to 16, with eight more owners for the second half of a two-part rack: 11 or 19 bytes.
// Racks off the loops and the send and receive racks get no answer.
void AnswerIdentities(int32_t nRack, uint8_t Requester) {
    const tRackRec& r = Rack(nRack);
    if (!OnOptocore(r.PortCode) || r.Kind == OptoSendRackKind || r.Kind == OptoRcvRackKind) return;
    const uint8_t loop = PortLoop(r.PortCode);
    std::string payload = {static_cast<char>(OptocoreCoordinationIO().OptocoreOwnID[loop]), static_cast<char>(loop),
                           static_cast<char>(OptocoreIDIndex(r.PortCode))};
    for (int32_t s = 9; s <= 16; ++s) payload += static_cast<char>(r.Card(s).Owner);
    if (IsFirstHalf(r.Kind)) {
        const int32_t partner = FindPairedRack(nRack);
        if (partner >= 1 && partner < RackCount)
            for (int32_t s = 9; s <= 16; ++s) payload += static_cast<char>(Rack(partner).Card(s).Owner);
    }
    SendEngineChatMessage(OptocoreDeviceID(loop, Requester), chRackIdentitiesAnswer, payload);
}

// Clears the changed marks of the Optocore racks' slots 1..LastSlot, collects their input
// groups and checks their card order; true when a video card (type 27) was seen.
bool PrepareRacks(int32_t LastSlot, tChannelTypeSet& Groups) {
    bool video = false;
    for (int32_t n = 1; n < RackCount; ++n) {
        tRackRec& r = Rack(n);
        if (!OnOptocore(r.PortCode)) continue;
        // Old marks go first, because CheckOptocoreCardOrder below sets marks but does not clear
        // them.
        for (int32_t s = 1; s <= LastSlot; ++s) r.Card(s).Flags &= static_cast<uint8_t>(~SlotChanged);
        for (int32_t s = 1; s <= 2 * RackCardSlots; ++s) video = video || r.Card(s).CardType == 27;
        Groups.set(InputPortOfRack(n));
        CheckOptocoreCardOrder(n);
    }
    return video;
}

void ResendRoutes(tChannelTypeSet& Groups, bool OutputGains) {
    tConsole* c = Console();
    if (!c) return;
    ResendControls(*c, Groups);
    if (OutputGains) ResendOutputGains(*c, Groups);
    for (int32_t g = LocalInputPort; g < InternalOutputPort; ++g)
        if (Groups.test(static_cast<size_t>(g)))
            for (int32_t i = 0; i < 64; ++i) RerouteInputs(*c, (g * 256 + i) << 16);
}

// A remap waits for the devices to take up the new setup on a timer of its own, so that the
// main thread goes on meanwhile; a rest after it bounds how often another engine can start one.
struct tRemapState {
    enum : uint8_t { rpIdle, rpSettling, rpResting } Phase = rpIdle;
    bool OwnEngineOnly = false;
    bool NotifyDone = false;   // the other engines are told when it is done
    std::unique_ptr<TTimer> Timer;
};

tRemapState& RemapState() {
    static tRemapState s;
    return s;
}

void ResetRemapState() { RemapState() = tRemapState(); }

[[maybe_unused]] const bool RemapStateResetRegistered =
    RegisterUnitReset("OptocoreCoordination", &ResetRemapState, tResetPhase::Objects);

void FinishRemap();

// Creates the timer on first use and reuses it after that. Switching it off and on around the new
// interval starts the wait from the beginning.
void StartRemapTimer(uint32_t Ms) {
    tRemapState& r = RemapState();
    if (!r.Timer) {
        r.Timer = std::make_unique<TTimer>(nullptr);
        r.Timer->OnTimer = [](TObject*) { FinishRemap(); };
    }
    r.Timer->SetEnabled(false);
    r.Timer->SetInterval(Ms);
    r.Timer->SetEnabled(true);
}

// Shows the reason and returns false when the check fails and gives a message; a failure without
// text counts as met.
bool LimitsMet() {
    tOptocoreIOLimits limits;
    if (OptocoreCheckEngineIOLimits(limits, 255) || limits.Message.empty()) return true;
    FormCalls().ShowInformation("Optical capacity exceeded\r\n" + limits.Message, 0);
    return false;
}

} // namespace

// For sub-IDs 21 and 22 Index is repacked as port class, port index, rack kind and card, one byte
// apiece: class 2, index 5, kind 4 and output card 3 give 0x0205040B, since output cards count
// from 8. A socket that fits no rack is sent unchanged.
std::string AudioIOCommandMessage(uint16_t SubID, int32_t Index, int32_t Value) {
    if (SubID == cmdRackCardOutputEngineID || SubID == cmdRackCardsOutputEngineID) {
        const uint16_t socket = static_cast<uint16_t>(Index);
        const uint8_t port = SocketPort(socket), card = SocketCard(socket);
        int32_t nRack = -1, cardIndex = card;
        if (port >= LocalInputPort && port < InternalOutputPort) nRack = port - LocalInputPort;
        else if (port >= LocalOutputPort && port < LocalOutputPort + RackCount) {
            nRack = port - LocalOutputPort;
            cardIndex += 8;
        }
        // The other console knows the rack by its port and kind, not by its number here.
        if (Index >= 0 && Index <= 0xFFFF && nRack >= 1 && nRack < RackCount && card < RackCardSlots) {
            const tRackRec& r = Rack(nRack);
            Index = static_cast<int32_t>(static_cast<uint32_t>(r.PortClassByte) << 24 | r.PortIndexByte << 16 |
                                         r.Kind << 8 | static_cast<uint32_t>(cardIndex));
        }
    }
    pNetMessage m = NewNetMessage(1, 4);
    m->Bytes[7] = static_cast<uint8_t>(SubID);
    m->Bytes[8] = static_cast<uint8_t>(SubID >> 8);
    m->Bytes[10] = static_cast<uint8_t>(AudioIOSection & 0xFF);
    m->Bytes[11] = static_cast<uint8_t>(AudioIOSection >> 8);
    m->SetWord(12, static_cast<uint32_t>(Index));
    m->SetWord(16, static_cast<uint32_t>(Value));
    NetMessageChecksum(*m);
    return std::string(m->Bytes.begin(), m->Bytes.end());
}

void BroadcastAudioIOCommand(uint16_t SubID, int32_t Index, int32_t Value) {
    SendToOtherEngines(chCommand, AudioIOCommandMessage(SubID, Index, Value));
}

void NotifyOptocoreRemap(bool Done) {
    SendToOtherEngines(Done ? chRemapDone : chRemapStarted, std::string(1, static_cast<char>(OwnEngine())));
}

// Returns true when a gap was found, marked and shown to the operator. False also means that the
// rule does not apply: first protocol, a rack off the fibre loops or a kind not in the list.
bool CheckOptocoreCardOrder(int32_t nRack) {
    if (OptocoreProtocol() <= OptocoreFirstProtocol || nRack < 1 || nRack >= RackCount) return false;
    tRackRec& r = Rack(nRack);
    static constexpr uint8_t Kinds[] = {2, 4, 5, 6, 7, 11, 23, 24, 31, 32, 35, 36, 37, 38};
    if (!OnOptocore(r.PortCode) || std::find(std::begin(Kinds), std::end(Kinds), r.Kind) == std::end(Kinds))
        return false;
    // With unassigned inputs off the fibre, a card that is not transmitted counts as a gap.
    const bool active = OptocoreMapState().OptocoreOmitUnassignedInputs;
    auto transmitted = [&](int32_t Slot) {
        return !RackCardEmpty(nRack, Slot) && !(active && r.Card(Slot).Owner == NoEngine);
    };
    bool gap = false;
    // A slot is marked when it is skipped and its right neighbour is not, so with cards in 1 and 4
    // just slot 3 is marked. The test ends at the pair 6 and 7; slot 8 plays no part.
    for (int32_t k = 1; k <= 6; ++k) {
        if (transmitted(k) || !transmitted(k + 1)) continue;
        r.Card(k).Flags |= SlotChanged;
        gap = true;
    }
    if (gap)
        FormCalls().ShowInformation(std::string("Incorrect order of Optocore rack cards\r\nPlease ensure the ") +
                                        (active ? "active " : "") + "input cards on Rack " + std::to_string(nRack) +
                                        " are all adjacent.\r\nThere should be no gaps to the left of any input cards.",
                                    0);
    return gap;
}

namespace {

// The devices have taken up the new setup: the remap completes, then rests.
void FinishRemap() {
    tRemapState& r = RemapState();
    // The second expiry, after the rest, lands here and ends the cycle.
    if (r.Phase != tRemapState::rpSettling) {
        r.Phase = tRemapState::rpIdle;
        if (r.Timer) r.Timer->SetEnabled(false);
        return;
    }
    r.Phase = tRemapState::rpResting;
    StartRemapTimer(OptocoreRemapRestMs);
    // Both flags are copied and NotifyDone is cleared before the work, so the notice goes out at
    // most once for a remap.
    const bool own = r.OwnEngineOnly, notify = r.NotifyDone;
    r.NotifyDone = false;
    tChannelTypeSet groups;
    // Output ports are put in by hand, since PrepareRacks adds just the input ports of Optocore
    // racks.
    for (int32_t g = LocalOutputPort; g < LocalOutputPort + 50; ++g) groups.set(static_cast<size_t>(g));
    PrepareRacks(2 * RackCardSlots, groups);
    if (own) OptocoreMarkForUpdate(0, OwnEngine());
    else OptocoreMarkForUpdate(255, 255);
    ResendRoutes(groups, true);
    OptocoreCalls().AudioIOGetValues();
    if (notify) NotifyOptocoreRemap(true);
}

} // namespace

bool OptocoreRemapSettling() { return RemapState().Phase == tRemapState::rpSettling; }
bool OptocoreRemapBusy() { return RemapState().Phase != tRemapState::rpIdle; }
TTimer* OptocoreRemapTimer() { return RemapState().Timer.get(); }

// True means that a remap is under way, not that it is complete: FinishRemap does the rest on the
// timer. False means that the capacity check failed before a loop was refreshed. A call during the
// rest starts a new settling phase.
bool RemapOptocore(bool OwnEngineOnly) {
    // One under way completes as it started, unless this one is for every engine and that
    // one for the own engine only: then it starts again for all.
    if (OptocoreRemapSettling() && (OwnEngineOnly || !RemapState().OwnEngineOnly)) return true;
    if (!LimitsMet()) return false;
    const uint8_t target = OwnEngineOnly ? OwnEngine() : OptocoreOwnIndex;
    bool settled = true;
    for (uint8_t loop : {0, 1}) {
        if (ConsoleUsesLoop(loop)) OptocoreRefreshLoop(loop, target);
        // Compares the speed each loop last reported with the one in its setup; a single mismatch
        // selects the longer wait. Both loops are compared, including one that was not refreshed.
        settled = settled && OptocoreState().OptocoreLoopStatus[loop][0] == OptocoreCoordinationIO().OptocoreSystemSetup[loop][0];
    }
    tRemapState& r = RemapState();
    r.Phase = tRemapState::rpSettling;
    r.OwnEngineOnly = OwnEngineOnly;
    r.NotifyDone = false;
    // The devices take up the new setup; longer when a loop's speed changes.
    StartRemapTimer(settled ? OptocoreRemapSettleMs : OptocoreRemapSpeedChangeMs);
    return true;
}

// Checks the limits before telling anyone, then announces the start ahead of the own refresh.
// Should the start fail after all, the done notice still follows the started one.
bool RemapOptocoreAllEngines() {
    if (OptocoreRemapSettling() && !RemapState().OwnEngineOnly) return true;
    if (!LimitsMet()) return false;
    NotifyOptocoreRemap(false);
    if (!RemapOptocore(false)) {
        NotifyOptocoreRemap(true);
        return false;
    }
    // Has to come after RemapOptocore, which clears it.
    RemapState().NotifyDone = true;
    return true;
}

// The short form for inputs: it refreshes the own devices and resends routes at once, with no
// settling phase and no output gains, and leaves the marks of the output slots alone.
bool RemapOptocoreInputs() {
    if (!LimitsMet()) return false;
    OptocoreRefreshOwnDevices();
    tChannelTypeSet groups;
    PrepareRacks(RackCardSlots, groups);
    ResendRoutes(groups, false);
    OptocoreCalls().AudioIOGetValues();
    return true;
}

// Answers with nine bytes: loop, own index and the card types of slots 9 to 15 of the first send
// rack on that loop. Without such a rack the seven types are 0, for which CreateRackFromReport
// adds no rack.
void AnswerRackCardList(uint8_t Loop, uint8_t Engine) {
    if (Loop > 1 || Engine >= OptocoreLoopDevices || !(OptocoreCoordinationIO().OptocoreDevices[Loop][Engine].Flags & 1)) return;
    std::string payload = {static_cast<char>(Loop), static_cast<char>(OptocoreCoordinationIO().OptocoreOwnID[Loop])};
    int32_t send = -1;
    for (int32_t n = 1; n < RackCount && send < 0; ++n) {
        const tRackRec& r = Rack(n);
        if (r.Kind == OptoSendRackKind && OnOptocore(r.PortCode) && PortLoop(r.PortCode) == Loop) send = n;
    }
    for (int32_t s = 9; s <= 15; ++s) payload += static_cast<char>(send > 0 ? Rack(send).Card(s).CardType : 0);
    SendEngineChatMessage(OptocoreDeviceID(Loop, Engine), chRackCardListAnswer, payload);
}

void CreateRackFromReport(uint8_t Loop, uint8_t Engine, std::span<const uint8_t> CardTypes) {
    if (Loop > 1 || Engine >= OptocoreLoopDevices) return;
    // Input slots 1..7 only; a longer report names nothing more.
    CardTypes = CardTypes.first(std::min<size_t>(7, CardTypes.size()));
    const uint8_t port = static_cast<uint8_t>(OptocoreDeviceID(Loop, Engine));
    int32_t rack = OptocoreDeviceRack(Loop, Engine);
    if (rack < 1) {
        if (std::all_of(CardTypes.begin(), CardTypes.end(), [](uint8_t t) { return t == 0; })) return;
        CommandList().Execute(AudioIOSection, cmdAddAudioPort, OptoRcvRackKind, port, true);
        rack = OptocoreDeviceRack(Loop, Engine);
        if (rack < 1) {
            FormCalls().ShowInformation("Maximum number of racks exceeded", 0);
            return;
        }
    }
    if (Rack(rack).Kind != OptoRcvRackKind) CommandList().Execute(AudioIOSection, cmdAudioRackType, rack, OptoRcvRackKind, true);
    // Slot s takes byte s - 1. Slots that already match get no command, so repeating a report
    // changes nothing.
    for (int32_t s = 1; static_cast<size_t>(s) <= CardTypes.size(); ++s)
        if (Rack(rack).Card(s).CardType != CardTypes[static_cast<size_t>(s - 1)])
            CommandList().Execute(AudioIOSection, cmdAudioRackCard, InputSocket(rack, s), CardTypes[static_cast<size_t>(s - 1)],
                                  true);
}

void AnswerRackIdentities(uint8_t Requester, uint8_t Loop, uint8_t Index) {
    if (Loop > 1 || Requester >= OptocoreLoopDevices) return;
    if (Index != OptocoreOwnIndex) {
        const int32_t rack = DeviceRack(Loop, Index);
        if (rack >= 1) AnswerIdentities(rack, Requester);
        return;
    }
    // Index 255 covers racks on both loops, whichever of the two Loop names. Second halves are
    // passed over because the answer for the first half carries their owners.
    for (int32_t n = 1; n < RackCount; ++n)
        if (!IsSecondHalf(Rack(n).Kind)) AnswerIdentities(n, Requester);
}

// Takes up to 16 owners: the first eight belong to slots 9 to 16 of the rack, the next eight to
// its second half. The second eight are used when all 16 are there; a shorter tail is ignored.
void ApplyReportedOutputEngineIDs(uint8_t Loop, uint8_t Index, std::span<const uint8_t> EngineIDs) {
    if (Loop > 1) return;
    const int32_t rack = DeviceRack(Loop, Index);
    if (rack < 1) return;
    std::vector<std::pair<int32_t, uint8_t>> slots;
    auto collect = [&](int32_t nRack, std::span<const uint8_t> IDs) {
        for (int32_t s = 9; s <= 16 && static_cast<size_t>(s - 9) < IDs.size(); ++s)
            if (Rack(nRack).Card(s).Owner != IDs[static_cast<size_t>(s - 9)])
                slots.emplace_back(OutputSocket(nRack, s), IDs[static_cast<size_t>(s - 9)]);
    };
    const int32_t partner = IsFirstHalf(Rack(rack).Kind) ? FindPairedRack(rack) : -1;
    collect(rack, EngineIDs.first(std::min<size_t>(8, EngineIDs.size())));
    if (partner >= 1 && partner < RackCount && EngineIDs.size() > 15) collect(partner, EngineIDs.subspan(8));
    // Applied in one go, after both halves are collected, so that just the very last change
    // carries sub-ID 21.
    ApplyOutputEngines(slots);
}

void SendOptocoreRackRequest(uint8_t Loop, int32_t nRack) {
    if (Loop > 1) return;
    const uint8_t own = OptocoreCoordinationIO().OptocoreOwnID[Loop];
    int32_t engine = -1;
    // Asks one engine, the lowest index that is neither this console nor its mirror and has both
    // flags 0x01 and 0x10. Without one nothing is sent.
    for (uint8_t e = 0; e < 10 && engine < 0; ++e)
        if (e != own && !OptocoreMirrorPresent(Loop, e) && (OptocoreCoordinationIO().OptocoreDevices[Loop][e].Flags & 0x11) == 0x11) engine = e;
    if (engine < 0) return;
    std::string payload = {static_cast<char>(own), static_cast<char>(NoEngine), static_cast<char>(NoEngine)};
    if (nRack >= 1 && nRack < RackCount) {
        const uint8_t port = Rack(nRack).PortCode;
        if (!OnOptocore(port)) return;
        payload[1] = static_cast<char>(PortLoop(port));
        payload[2] = static_cast<char>(OptocoreIDIndex(port));
    }
    SendEngineChatMessage(OptocoreDeviceID(Loop, static_cast<uint8_t>(engine)), chRackIdentities, payload);
}

// Announces the output slots this engine owns, each by two routes: as a console network command
// and as engine chat. Index 255 runs through the racks of both loops; here a second half is
// announced as a rack of its own.
void BroadcastOwnOutputEngineIDs(uint8_t Loop, uint8_t Index) {
    if (Loop > 1) return;
    const uint8_t own = OwnEngine();
    auto announce = [&](int32_t nRack) {
        const tRackRec& r = Rack(nRack);
        if (!OnOptocore(r.PortCode) || r.Kind == OptoSendRackKind || r.Kind == OptoRcvRackKind) return;
        for (int32_t s = 9; s <= 16; ++s) {
            if (r.Card(s).Owner != own) continue;
            LinkCalls().NetBroadcastCommand(AudioIOSection, cmdRackCardOutputEngineID, OutputSocket(nRack, s), own);
            BroadcastAudioIOCommand(cmdRackCardOutputEngineID, OutputSocket(nRack, s), own);
        }
    };
    if (Index != OptocoreOwnIndex) {
        const int32_t rack = OptocoreDeviceRack(Loop, Index);
        if (rack >= 1 && rack < RackCount) announce(rack);
        return;
    }
    for (int32_t n = 1; n < RackCount; ++n) announce(n);
}

} // namespace zx
