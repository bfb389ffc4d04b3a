/*
 * Keeps the record of which devices are on the two Optocore loops and settles which engine may
 * query the computers and which one is audio master. Status and signature messages fill the shared
 * device table, and each flag change found there can lead to a new audio master decision and a
 * mode command to the loop. Chat messages of kinds 4 and 5 tell the engines who is running and
 * hand a polling timeslice round between them. Holding it is OptocorePollState 1, waiting for its
 * acknowledgement 2 and not holding it 0. Map updates and switches of the partner engine wait as
 * marks until this engine holds it.
 */
#include "links/OptocoreLoop.h"

#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/LogFile.h"
#include "foundation/Utils.h"
#include "links/DualSwitchers.h"
#include "links/EngineMessages.h"
#include "links/NetCon.h"
#include "links/NetMessages.h"
#include "links/Optocore.h"
#include "links/OptocoreCalls.h"
#include "links/OptocoreMaps.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Flags of a device record. Presence and fUnreported come from the status masks, fStandby and
// fMasterSide from mode reports or the first protocol's status, fRunning and fTimeslice from chat.
// TimesliceExists counts a holder only when both of the last two are set, so they are cleared
// together when a computer stops or vanishes.
constexpr uint8_t fPresent = 0x01, fUnreported = 0x02, fStandby = 0x04, fMasterSide = 0x08, fRunning = 0x10,
                  fTimeslice = 0x20;

tIOServices& OptocoreLoopIO() { return IOServices(); }

bool LogAll() { return OptocoreState().LogOptocore && OptocoreState().LogOptocoreMessages; }

// Computers on a loop: indices 0..9, 0..3 under the first protocol.
uint8_t ComputerCount() { return OptocoreProtocol() > OptocoreFirstProtocol ? 10 : 4; }

// Byte 5 of the loop's setup is set by OptocoreHandleStatus at the first status; until then
// application reports above 1 cannot move the timeslice flag.
bool FirstStatusSeen(uint8_t Loop) { return OptocoreLoopIO().OptocoreSystemSetup[Loop][5] != 0; }

std::string TimeText() {
    const TLocalTime t = LocalTimeNow();
    return FormatText("%.2d:%.2d:%.2d", t.Hour, t.Minute, t.Second);
}

std::string ModeRequestsText() {
    return WordToBinaryText(static_cast<uint16_t>(OptocoreLoopState().OptocoreModeRequests[1] & 0xFFFF));
}

// Re-applies this console's Optocore lock when it holds one on the loop.
void ReapplyOwnLock(uint8_t Loop) {
    const uint8_t own = OptocoreLoopIO().OptocoreOwnID[0];
    // The bound on the ID keeps the shift within 16 lock bits. The argument carries the loop in
    // its high byte: loop 1 with ID 3 gives 259.
    if (own <= 15 && ((OptocoreState().OptocoreLockBits[Loop] >> own) & 1))
        OptocoreCalls().LockOptocoreEngine(static_cast<uint16_t>(Loop * 256 + own), 1);
}

// The payload is built from a begin and end pointer, so zero bytes, such as loop 0, stay in it.
void SendChat(uint8_t Loop, uint8_t Index, uint16_t Kind, std::initializer_list<uint8_t> Bytes) {
    SendEngineChatMessage(OptocoreDeviceID(Loop, Index), Kind, std::string(Bytes.begin(), Bytes.end()));
}

// The identity words arrive most significant byte first; stored least significant first.
void StoreIdentityWords(tOptocoreDeviceRec& r) {
    // Swaps the byte pairs 0/1, 2/3 and 6/7 and leaves bytes 4 and 5 as they came. It must run
    // once per freshly copied identity, since a second run would undo the first.
    for (size_t k : {0, 2, 6}) std::swap(r.IdentityBytes[k], r.IdentityBytes[k + 1]);
}

// Device 10 is bit 2 of byte 1; the map must be long enough for the index.
bool Bit(std::span<const uint8_t> Map, uint8_t Index) { return (Map[Index / 8] >> (Index % 8)) & 1; }

void SetFlag(uint8_t& Flags, uint8_t Flag, bool On) {
    Flags = On ? static_cast<uint8_t>(Flags | Flag) : static_cast<uint8_t>(Flags & ~Flag);
}

// A dual switcher that does not see both engines' computers, unless the console runs one engine.
bool SwitcherMissesAComputer() {
    const tDualSwitcher* s = DualSwitcher1().get();
    return s && !DualSwitcherBothConnected(s) && !OptocoreCalls().SingleEngineOnly();
}

} // namespace

// The state is created on first use, so a caller never meets it before it is built, whatever the
// order of static initialization.
tOptocoreLoopState& OptocoreLoopState() {
    static tOptocoreLoopState s;
    return s;
}

void ResetOptocoreLoop() { OptocoreLoopState() = tOptocoreLoopState{}; }

// Tells one computer, or with OptocoreOwnIndex every other present computer on the loop, whether
// this application runs. This engine's own record is updated in either case, even when no message
// goes out.
void SendApplicationRunning(uint8_t Loop, uint8_t Index, uint8_t Running) {
    if (LogAll())
        CallMessageProc("SendApplicationRunning(" + std::to_string(Loop) + ", " + std::to_string(Index) + ", " +
                        std::to_string(Running) + ")");
    if (Loop > 1) return;
    const uint8_t own = OptocoreLoopIO().OptocoreOwnID[Loop];
    const uint8_t first = Index == OptocoreOwnIndex ? 0 : Index;
    const uint8_t last = Index == OptocoreOwnIndex ? static_cast<uint8_t>(ComputerCount() - 1) : Index;
    // The table bound makes an index beyond the table send nothing while the own record below is
    // still updated.
    for (uint16_t i = first; i <= last && i < OptocoreLoopDevices; ++i)
        if (i != own && (OptocoreLoopIO().OptocoreDevices[Loop][i].Flags & fPresent))
            SendChat(Loop, static_cast<uint8_t>(i), 4, {Loop, own, Running});
    if (tOptocoreDeviceRec* r = OptocoreDevice(Loop, OptocoreOwnIndex)) {
        // Stopping also gives up the timeslice flag, because a computer that does not run cannot
        // hold it.
        if (Running) r->Flags |= fRunning;
        else r->Flags &= static_cast<uint8_t>(~(fRunning | fTimeslice));
    }
}

// Takes a report of 0 to 4 from a computer. The first nonzero one sets fRunning and is answered
// with 1, which lets the other side learn of this engine; an answer to an already running computer
// causes no further reply, so the exchange ends. Later values steer the timeslice: 4 marks the
// sender as holder, 2 and 3 take that mark away. A 0 stops another computer but counts as running
// for the own index.
void ReceiveApplicationRunning(uint8_t Loop, uint8_t Index, uint8_t Value) {
    auto& s = OptocoreLoopState();
    // With the ID remap on, reports for loop 0 belong to loop 1, so the loop is changed before any
    // lookup.
    if (EngineMessageState().OptocoreIDRemap && Loop == 0) Loop = 1;
    if (LogAll())
        CallMessageProc("ReceiveApplicationRunning(" + std::to_string(Loop) + ", " + std::to_string(Index) + ", " +
                        std::to_string(Value) + ")");
    if (Loop > 1 || Value > 4) {
        WriteLogLine(FormatText("Optocore application-running report refused: loop %u, index %u, value %u", Loop, Index, Value));
        return;
    }
    tOptocoreDeviceRec* r = OptocoreDevice(Loop, Index);
    if (!r) return;
    const bool own = Index == OptocoreLoopIO().OptocoreOwnID[Loop];
    if (Value != 0 || own) {
        if (!(r->Flags & fRunning)) {
            // A report from a device that the status has not shown as present does not set
            // fRunning; a later report can do so once it is present.
            if (r->Flags & fPresent) {
                r->Flags |= fRunning;
                SendApplicationRunning(Loop, Index, 1);
                ReapplyOwnLock(Loop);
            }
        } else if (Value > 1 && FirstStatusSeen(Loop)) {
            if (Value == 4) r->Flags |= fTimeslice;
            else r->Flags &= static_cast<uint8_t>(~fTimeslice);
            // Only a report of 2 gets here. This engine takes the first timeslice if none was
            // started, no lower-numbered computer runs and no other holder is known, so that two
            // engines do not begin polling together.
            if (Value < 3 && !s.OptocoreTimesliceStarted && OptocoreNoLowerComputerRunning() && !TimesliceExists()) {
                if (OptocoreState().LogOptocore) CallMessageProc("Timeslice started");
                s.OptocorePollState = 1;
                s.OptocoreTimesliceStarted = true;
            }
        }
    } else {
        r->Flags &= static_cast<uint8_t>(~(fRunning | fTimeslice));
    }
    // A 3 or 4 shows that a timeslice is already in circulation, even on first contact, so this
    // engine must not start another.
    if (Value > 2) s.OptocoreTimesliceStarted = true;
}

// True when a computer other than this one is flagged as running holder on either loop. The scan
// goes on after a hit so that the log names each holder.
bool TimesliceExists() {
    bool exists = false;
    const uint8_t own = OptocoreLoopIO().OptocoreOwnID[0];
    for (uint8_t loop = 0; loop < 2; ++loop)
        for (uint8_t i = 0; i < 10; ++i) {
            if (i == own || (OptocoreLoopIO().OptocoreDevices[loop][i].Flags & (fRunning | fTimeslice)) != (fRunning | fTimeslice))
                continue;
            exists = true;
            if (OptocoreState().LogOptocore)
                CallMessageProc("TimesliceExists " + std::to_string(loop) + "." + std::to_string(i));
        }
    return exists;
}

// Passes the timeslice to the next running computer after OptocorePollIndex, or keeps it when
// there is none. With a single loop, own index 2 and only 0 and 2 running, a search from 2 tries 3
// to 9, then finds 0 and sends to it; if only 2 runs, the search comes back to 2 and the state
// stays 1.
void OptocorePollModes() {
    auto& s = OptocoreLoopState();
    const bool dual = OptocoreState().OptocoreDualLoop;
    if (TimesliceExists()) {
        // A known holder elsewhere makes this engine wait. On the sixth call in a row its own
        // claim is dropped, which settles a case where two engines both believe they hold the
        // timeslice.
        if (++s.OptocoreTimesliceWaits > 5) s.OptocorePollState = 0;
        return;
    }
    s.OptocoreTimesliceWaits = 0;
    if (!dual) s.OptocorePollLoop = EngineMessageState().OptocoreIDRemap ? 1 : 0;
    if (s.OptocorePollIndex > 9) s.OptocorePollIndex = 0;
    const uint8_t own0 = OptocoreLoopIO().OptocoreOwnID[0];
    bool found = false;
    // Ten steps go once round one loop and twenty once round both, with the starting position
    // tried last, so the search ends even when nobody is running.
    for (int32_t step = 0; step < (dual ? 20 : 10) && !found; ++step) {
        if (++s.OptocorePollIndex > 9) {
            s.OptocorePollIndex = 0;
            // With two loops the search goes from 0.9 on to 1.0 and from 1.9 to 0.0.
            if (dual) s.OptocorePollLoop ^= 1;
        }
        const uint8_t flags = OptocoreLoopIO().OptocoreDevices[s.OptocorePollLoop][s.OptocorePollIndex].Flags;
        // With two loops the own index is passed over, so the search can reach the other loop
        // rather than stop at this engine.
        found = (flags & fRunning) && !(dual && s.OptocorePollIndex == own0);
    }
    if (found && s.OptocorePollIndex != own0) {
        // Two payload bytes hand the timeslice over; the acknowledgement is the same kind with a
        // third byte of 1. State 2 lasts until that arrives.
        SendChat(s.OptocorePollLoop, s.OptocorePollIndex, 5, {s.OptocorePollLoop, OptocoreLoopIO().OptocoreOwnID[s.OptocorePollLoop]});
        s.OptocorePollState = 2;
        if (OptocoreState().LogOptocore)
            CallMessageProc("SendPollingTimeslice " + std::to_string(s.OptocorePollLoop) + "." +
                            std::to_string(s.OptocorePollIndex) + " at " + TimeText() + " modesreq = " + ModeRequestsText());
    } else {
        s.OptocorePollState = 1;
    }
    OptocoreCalls().ShowOptocoreNetCommander();
}

// Without Acknowledgement the sender hands its timeslice to this engine, which takes state 1 and
// answers. With it, the hand-over this engine began is complete and state 2 becomes 0; in state 1
// or 0 a late acknowledgement changes nothing, so a timeslice received in the meantime is kept.
void ReceivePollingTimeslice(uint8_t Loop, uint8_t Index, bool Acknowledgement) {
    auto& s = OptocoreLoopState();
    if (Loop > 1) {
        WriteLogLine(FormatText("Optocore polling timeslice refused: loop %u, index %u", Loop, Index));
        return;
    }
    if (!Acknowledgement) {
        if (tOptocoreDeviceRec* r = OptocoreDevice(Loop, Index)) {
            r->Flags &= static_cast<uint8_t>(~fTimeslice);
            // The table position is taken from the record, because the other loop's record of the
            // same device must lose its holder mark too; otherwise TimesliceExists would still
            // find it there.
            const size_t i = static_cast<size_t>(r - OptocoreLoopIO().OptocoreDevices[Loop].data());
            if (OptocoreSameDeviceOnBothLoops(static_cast<uint8_t>(i)))
                OptocoreLoopIO().OptocoreDevices[Loop ^ 1][i].Flags &= static_cast<uint8_t>(~fTimeslice);
        }
        s.OptocorePollState = 1;
        s.OptocoreTimesliceStarted = true;
        // Moves the poll position on only when the sender is the direct successor. At position 3 a
        // timeslice from 4 sets it to 4 and the next search begins at 5; one from 6 leaves it at
        // 3, so 4 and 5 still get their turn. The wrap from 9 to 0 counts for a single loop only,
        // as with two the search changes loops there.
        const bool next = Index == s.OptocorePollIndex + 1 ||
                          (s.OptocorePollIndex == 9 && Index == 0 && !OptocoreState().OptocoreDualLoop);
        if (Loop == s.OptocorePollLoop && next) s.OptocorePollIndex = Index;
        SendChat(Loop, Index, 5, {Loop, OptocoreLoopIO().OptocoreOwnID[Loop], 1});
    } else if (s.OptocorePollState == 2) {
        s.OptocorePollState = 0;
    }
    if (OptocoreState().LogOptocore && (!Acknowledgement || OptocoreState().LogOptocoreMessages))
        CallMessageProc("ReceivePollingTimeslice: ID = " + std::to_string(Loop) + "." + std::to_string(Index) +
                        ", Ack = " + (Acknowledgement ? "1" : "0") + ", poll = " + std::to_string(s.OptocorePollState) +
                        " at " + TimeText() + " modesreq = " + ModeRequestsText());
    OptocoreCalls().ShowOptocoreNetCommander();
}

// Stores a device's code and its eight identity bytes. They start at byte 5, or at byte 7 in the
// long form whose length byte is 15, so the span must hold 13 or 15 bytes. A signature of the own
// interface fills the records of both loops and starts the further requests; one of another device
// may lead to request 133.
void OptocoreHandleSignature(std::span<const uint8_t> m) {
    const uint8_t l = m[0], loop = m[2], index = m[3];
    if (index == OptocoreOwnIndex) {
        // The console's own interface, for both loops.
        for (uint8_t k = 0; k < 2; ++k)
            if (tOptocoreDeviceRec* r = OptocoreDevice(k, OptocoreOwnIndex)) {
                r->DeviceCode = m[4];
                std::copy(m.begin() + 5, m.begin() + 13, r->IdentityBytes.begin());
                StoreIdentityWords(*r);
            }
        if (const tOptocoreDeviceRec* r = OptocoreDevice(0, OptocoreOwnIndex)) Globals().OptocoreVersion = r->ProtocolWord();
        for (uint8_t k = 0; k < 2; ++k) {
            const tOptocoreDeviceRec* r = OptocoreDevice(k, OptocoreOwnIndex);
            // The request kind depends on the protocol just stored; a loop without an own record
            // gets 241.
            OptocoreRequest(r && r->ProtocolWord() == OptocoreFirstProtocol ? 242 : 241, k, OptocoreOwnIndex);
        }
        const bool dual = OptocoreState().OptocoreDualLoop, remap = EngineMessageState().OptocoreIDRemap;
        // Until a loop's first status, this marks the own application as running on the loops in
        // use: both with a dual loop, otherwise loop 1 with the ID remap and loop 0 without it.
        if (!FirstStatusSeen(0) && (dual || !remap)) SendApplicationRunning(0, OptocoreOwnIndex, 1);
        if (!FirstStatusSeen(1) && (dual || remap)) SendApplicationRunning(1, OptocoreOwnIndex, 1);
        return;
    }
    tOptocoreDeviceRec* r = OptocoreDevice(loop, index);
    if (!r) return;
    if (l == 15) {
        uint8_t code = m[4];
        const bool family = code == 146 || code == 149;
        // Five codes are refined by byte 5: values 5, 6 and 7 give 32, 36 and 34, plus 1 for codes
        // 146 and 149. Code 146 with 6 becomes 37, while 144 with 9 stays 144.
        if ((code >= 144 && code <= 146) || code == 148 || code == 149) {
            const uint8_t sub = m[5] == 5 ? 32 : m[5] == 6 ? 36 : m[5] == 7 ? 34 : 0;
            if (sub) code = static_cast<uint8_t>(sub + (family ? 1 : 0));
        }
        r->DeviceCode = code;
        std::copy(m.begin() + 7, m.begin() + 15, r->IdentityBytes.begin());
    } else {
        r->DeviceCode = m[4];
        std::copy(m.begin() + 5, m.begin() + 13, r->IdentityBytes.begin());
    }
    StoreIdentityWords(*r);
    const uint8_t code = r->DeviceCode;
    // Request 133 goes only to devices above the ten computer indices, and not to those with code
    // 0, 255 or 48 to 67. The refined code is tested here, so the mapping must come first.
    if (index >= 10 && index < OptocoreLoopDevices && code != 0 && !(code >= 48 && code <= 67) && code != 255)
        OptocoreRequest(133, loop, index);
    OptocoreCalls().BuildConsoleButtons();
}

// Copies a message to the other present computers as chat kind 6. Byte 0 is the length without
// itself, hence m[0] + 1 bytes; a length of 9 relays ten.
void OptocoreRelayMessage(std::span<const uint8_t> m) {
    const uint8_t loop = m[2];
    if (loop > 1) return;
    const std::string text(m.begin(), m.begin() + m[0] + 1);
    const uint8_t own = OptocoreLoopIO().OptocoreOwnID[loop];
    for (uint8_t i = 0; i < ComputerCount(); ++i)
        if (i != own && (OptocoreLoopIO().OptocoreDevices[loop][i].Flags & fPresent))
            SendEngineChatMessage(OptocoreDeviceID(loop, i), 6, text);
}

// Works through one loop's status, two masks of three bytes from bytes 4 and 7, where device 17 is
// bit 1 of the third byte. For each device it updates the flags, asks for modes, marks newcomers
// for a map update and lets a flag change reach the audio master decision. The message needs at
// least ten bytes.
void OptocoreHandleStatus(std::span<const uint8_t> m) {
    auto& s = OptocoreLoopState();
    const uint8_t loop = m[2];
    if (loop > 1) return;
    const std::span<const uint8_t> present = m.subspan(4, 3), second = m.subspan(7, 3);
    const uint8_t own = OptocoreLoopIO().OptocoreOwnID[loop];
    const bool remapPending = OptocoreState().OptocoreRemapPending;
    for (uint8_t i = 0; i < OptocoreLoopDevices; ++i) {
        tOptocoreDeviceRec& r = OptocoreLoopIO().OptocoreDevices[loop][i];
        const uint8_t old = r.Flags;
        const uint32_t bit = 1u << i;
        // The own device takes this branch even when its bit is missing, so its mode is still
        // requested and its running flag is not cleared.
        if (Bit(present, i) || i == own) {
            if (Bit(present, i)) r.Flags |= fPresent;
            // The own mode is asked at each status. Other computers are asked only by the engine
            // that holds the timeslice and while no remap is pending, which keeps several engines
            // from querying at once.
            if (i == own || (i < 10 && s.OptocorePollState == 1 && !remapPending)) {
                if (OptocoreMirrorPresent(loop, i) && s.OptocorePartnerSwitchPending[loop]) {
                    s.OptocorePartnerSwitchPending[loop] = false;
                    const uint8_t master = OptocoreLoopIO().AudioMaster ? 1 : 0;
                    // Carries out the switch that OptocoreSwitchLoopMaster put off. A command goes
                    // out only if the device is still on the side this engine wants for itself: as
                    // master it is sent mode 1, otherwise mode 5. If it is already on the opposite
                    // side, the pending mark is simply dropped.
                    if (((r.Flags & fMasterSide) != 0) == (master != 0)) {
                        OptocoreSendDevMode(loop, i, static_cast<uint8_t>((master ^ 1) * 4 + 1));
                        s.OptocoreModeRequests[loop] |= bit;
                    }
                } else {
                    OptocoreRequest(130, loop, i);
                    s.OptocoreModeRequests[loop] |= bit;
                }
            }
            const bool anyMarks = s.OptocoreUpdateMarks[0] || s.OptocoreUpdateMarks[1];
            if (anyMarks && i == own) {
                const bool polling = s.OptocorePollState == 1 && !remapPending;
                // Without the timeslice this engine may refresh only its own maps; with it,
                // OptocoreRefreshMarked takes the marked devices. This happens once per status, at
                // the own index, so a newcomer with a higher index is marked after it and waits
                // for a later status.
                if (!polling && (s.OptocoreUpdateMarks[loop] & bit)) {
                    OptocoreBuildInputMap(loop);
                    OptocoreRequestMaps(loop, OptocoreOwnIndex);
                }
                if (polling) OptocoreRefreshMarked();
            }
            // A device seen for the first time, or again after an absence, needs its maps read. A
            // computer must also be told that this application runs and be given the own lock
            // again, as it may have missed both.
            if (!(old & fPresent) && i != own) {
                OptocoreMarkForUpdate(loop, i);
                if (i < 10) {
                    SendApplicationRunning(loop, i, 1);
                    ReapplyOwnLock(loop);
                }
            }
        } else {
            if (i < 10 && (old & fPresent) && ((OptocoreState().OptocoreLockBits[loop] >> i) & 1))
                OptocoreCalls().LockOptocoreEngine(static_cast<uint16_t>(loop * 256 + i), 0);
            // Standby and master side keep their last known values; a mode report replaces them
            // once the device is back.
            r.Flags &= static_cast<uint8_t>(~(fPresent | fRunning | fTimeslice));
        }
        if (i < 10 && ((old ^ r.Flags) & fPresent)) OptocoreCalls().CheckRemapOptocoreEnabled();
        SetFlag(r.Flags, fUnreported, Bit(present, i) && !Bit(second, i));
        // The flags from before this status are handed on because the decision depends on what
        // changed, not only on the present state.
        if (r.Flags != old && OptocoreMirrorPresent(loop, i)) OptocoreDecideAudioMaster(r, old);
    }
    if (s.OptocorePendingRequests[0] || s.OptocorePendingRequests[1] || s.OptocoreModeRequests[0] ||
        s.OptocoreModeRequests[1]) {
        // Statuses of either loop count here while a request is outstanding. At the fiftieth, both
        // loops' requests are dropped, so a device that never answered no longer holds back
        // OptocoreRefreshMarked, which skips pending ones.
        if (++s.OptocoreRequestRounds == 50) {
            // The outstanding requests are given up.
            s.OptocorePendingRequests = {};
            s.OptocoreModeRequests = {};
        }
    }
    tOptocoreSetup& setup = OptocoreLoopIO().OptocoreSystemSetup[loop];
    if (!setup[5]) {
        setup[5] = 1;
        const float f = ConsoleMapGlobals().ConsoleRec.SampleFrequency;
        // 192000 gives 2, 96000 gives 1 and 48000 gives 0. The first value is matched exactly, so
        // 176400 also gives 1.
        setup[1] = f == 192000 ? 2 : f >= 96000 ? 1 : 0;
        setup[8] = static_cast<uint8_t>(63 * (setup[0] + 1));
        OptocoreBuildInputMap(loop);
        OptocoreRequestMaps(loop, OptocoreOwnIndex);
    }
}

// The first protocol's status: eight devices and four masks of one byte each from byte 4, so the
// flags come from here without mode reports. The second and fourth masks count inverted: device 1
// with bits 1, 1, 0, 0 is present, reported, active and on the master side, flags 0x09. Indices 0
// to 3 are computers; 4 to 7 get IDs 48 to 51.
void OptocoreHandleOldStatus(std::span<const uint8_t> m) {
    const uint8_t loop = m[2];
    if (loop > 1) return;
    const uint8_t own = OptocoreLoopIO().OptocoreOwnID[loop];
    const uint8_t mirror = own ^ 1;
    bool ownChanged = false, mirrorChanged = false;
    uint8_t ownOld = 0, mirrorOld = 0;
    for (uint8_t i = 0; i < 8; ++i) {
        tOptocoreDeviceRec& r = OptocoreLoopIO().OptocoreDevices[loop][i];
        const uint8_t old = r.Flags;
        auto b = [&](uint8_t Byte) { return ((m[4 + Byte] >> i) & 1) != 0; };
        SetFlag(r.Flags, fPresent, b(0));
        SetFlag(r.Flags, fUnreported, b(0) && !b(1));
        SetFlag(r.Flags, fStandby, b(0) && b(2));
        SetFlag(r.Flags, fMasterSide, i <= 3 && b(0) && !b(3));
        if (r.Flags != old) {
            if (b(0)) {
                r.Loop = loop;
                if (i <= 3) {
                    r.ID = i;
                    // The own record keeps the code from its signature; the other computers get a
                    // fixed one.
                    if (i != own) r.DeviceCode = 65;
                } else {
                    r.ID = static_cast<uint8_t>(i + 44);
                    r.DeviceCode = 48;
                }
            } else {
                r.DeviceCode = 0;
            }
            if (i == mirror) {
                mirrorChanged = true;
                mirrorOld = old;
            }
            OptocoreCalls().BuildConsoleButtons();
        }
        if (i == own) {
            ownChanged = r.Flags != old;
            ownOld = old;
        }
    }
    if ((ownChanged || mirrorChanged) && EngineMessageState().LogEngineMessages) {
        auto flags = [&](uint8_t i) { return WordToBinaryText(OptocoreLoopIO().OptocoreDevices[loop][i].Flags); };
        if (own < 8)
            CallMessageProc("Our Optocore Status: old=" + WordToBinaryText(ownOld) + " new=" + flags(own));
        if (mirrorChanged)
            CallMessageProc("Mirror Optocore Status: old=" + WordToBinaryText(mirrorOld) + " new=" + flags(mirror));
    }
    // The decision waits until the loop is done because it compares both engines of the pair,
    // whose flags must come from the same status.
    if ((ownChanged || mirrorChanged) && own < OptocoreLoopDevices)
        OptocoreDecideAudioMaster(OptocoreLoopIO().OptocoreDevices[loop][own], ownOld);
}

namespace {

// The record must be an element of the device table of its own Loop, not a copy, since its index
// comes from its address.
size_t IndexOf(const tOptocoreDeviceRec& r) {
    return static_cast<size_t>(&r - OptocoreLoopIO().OptocoreDevices[r.Loop > 1 ? 0 : r.Loop].data());
}

// The other engine of the record's pair; null when there is none.
tOptocoreDeviceRec* PartnerOf(const tOptocoreDeviceRec& r) {
    // Pairs are 0 and 1, 2 and 3 and so on, so flipping the lowest bit gives the other engine.
    const size_t partner = IndexOf(r) ^ 1;
    return r.Loop <= 1 && partner < OptocoreLoopDevices ? &OptocoreLoopIO().OptocoreDevices[r.Loop][partner] : nullptr;
}

} // namespace

void OptocoreSendModeQuery() {
    tEngineHeader h;
    InitEngineHeaderAddress(2817, 14, 0, h, 0);
    SendEngineMessage(h, 3);
}

// Sends the mode query, then announces a change to the network panel if both engines are active, a
// standby or side bit changed and the active side disagrees with AudioMaster. Callers that pass
// the current flags as OldFlags therefore get the query alone. Under the first protocol only
// indices 0 and 1 count.
void OptocoreModeCheck(const tOptocoreDeviceRec& r, uint8_t OldFlags) {
    if (OptocoreProtocol() <= OptocoreFirstProtocol && IndexOf(r) > 1) return;
    const tOptocoreDeviceRec* p = PartnerOf(r);
    OptocoreSendModeQuery();
    if (!p || !OptocoreFlagsActive(r.Flags) || !OptocoreFlagsActive(p->Flags)) return;
    if ((r.Flags & (fStandby | fMasterSide)) == (OldFlags & (fStandby | fMasterSide))) return;
    if (OptocoreIsActiveOfPair(r) != OptocoreLoopIO().AudioMaster && NetState().NetConnected)
        NetState().Changed.Announce();   // the console network panel shows the sides again
}

// Decides from a record's change whether this engine should be audio master, and brings the loop
// into line. Without a mirrored console only the dual switcher matters: if it misses a computer,
// this engine takes over.
void OptocoreDecideAudioMaster(const tOptocoreDeviceRec& r, uint8_t OldFlags) {
    const tNetPeer* partner = NetListItem(NetFirstReadyPeer());
    if (!NetState().NetMirrored || (partner && !(partner->Flags & npMirrored))) {
        if (SwitcherMissesAComputer())
            SwitchAudioMaster(1, true, true, "optocore: only 1 computer connected to switcher", true);
        return;
    }
    OptocoreModeCheck(r, OldFlags);
    const tOptocoreDeviceRec* p = PartnerOf(r);
    if (!p) return;
    const uint8_t loop = r.Loop;
    const tOptocoreDeviceRec* own = OptocoreDevice(loop, OptocoreOwnIndex);
    uint8_t master = OptocoreLoopIO().AudioMaster ? 1 : 0;
    // This engine was master and the record has vanished while its partner is still active. If the
    // record is the own one, the wanted role becomes 0; AudioMaster is still set, so the
    // comparison below sends the loop switch.
    if (OptocoreLoopIO().AudioMaster && OptocoreFlagsActive(OldFlags) && OptocoreFlagsActive(p->Flags) && !(r.Flags & fPresent)) {
        if (&r == own) master = 0;
    } else if (!OptocorePartnerPresent(loop) && !OptocoreLoopIO().AudioMaster && own && own->DeviceCode != 0) {
        SwitchAudioMaster(1, true, true, "optocore: mirror device not detected", false);
        master = 1;
    } else if (OptocoreLoopIO().AudioMaster && !(r.Flags & fPresent) && !(p->Flags & fPresent)) {
        SwitchAudioMaster(0, true, true, "optocore: self not detected", false);
        master = 0;
    }
    if ((OptocoreLoopIO().AudioMaster ? 1 : 0) != master) {
        if (NetState().NetConnected) NetState().Changed.Announce();
        OptocoreSwitchLoopMaster(loop, master);
    } else if (master == 1 && (r.Flags & fStandby) && (p->Flags & fStandby)) {
        OptocoreSwitchLoopMaster(loop, 1);
    }
}

// Puts the own interface on the side for Master, which must be 0 or 1, and the partner on the
// opposite one. Later protocols use mode 5 for the master and 1 for the other, both active. The
// first protocol leaves standby first, then sends 1 for master or 2 otherwise, and serves only IDs
// 0 and 1.
void OptocoreSwitchLoopMaster(uint8_t Loop, uint8_t Master) {
    if (Loop > 1) return;
    const uint8_t own = OptocoreLoopIO().OptocoreOwnID[Loop];
    const bool first = OptocoreProtocol() <= OptocoreFirstProtocol;
    if (first && own > 1) return;
    tOptocoreDeviceRec* r = OptocoreDevice(Loop, OptocoreOwnIndex);
    if (!r) return;
    if (first) {
        if (r->Flags & fStandby) OptocoreSendActive(Loop, 0);
        uint8_t m[6] = {5, 3, Loop, OptocoreOwnIndex, static_cast<uint8_t>((Master ^ 1) + 1), 0};
        Optocore_SendMessage(m);
    } else {
        OptocoreSendDevMode(Loop, OptocoreOwnIndex, static_cast<uint8_t>(Master * 4 + 1));
        const uint8_t partner = own ^ 1;
        if (partner < OptocoreLoopDevices && (OptocoreLoopIO().OptocoreDevices[Loop][partner].Flags & fPresent)) {
            auto& s = OptocoreLoopState();
            // Commanding another computer needs the timeslice. Without it the switch is left
            // pending for OptocoreHandleStatus, which sends it in a later round.
            if (s.OptocorePollState == 1) {
                OptocoreSendDevMode(Loop, partner, static_cast<uint8_t>((Master ^ 1) * 4 + 1));
                s.OptocoreModeRequests[Loop] |= 1u << partner;
            } else {
                s.OptocorePartnerSwitchPending[Loop] = true;
            }
        }
    }
    OptocoreModeCheck(*r, r->Flags);
}

// Standby must be 0 or 1 and is inverted for the command: 0 sends mode 1, active, and 1 sends mode
// 0.
void OptocoreSendActive(uint8_t Loop, uint8_t Standby) {
    if (Loop > 1) return;
    tOptocoreDeviceRec* r = OptocoreDevice(Loop, OptocoreOwnIndex);
    if (!r) return;
    const bool first = OptocoreProtocol() <= OptocoreFirstProtocol;
    OptocoreSendDevMode(Loop, first ? OptocoreOwnIndex : OptocoreLoopIO().OptocoreOwnID[Loop], static_cast<uint8_t>(Standby ^ 1));
    OptocoreModeCheck(*r, r->Flags);
}

// Stores a reported mode, where bit 0 means active and bit 2 master side: 5 clears standby and
// sets the side. The matching request bit is cleared even if nothing changed, since the device has
// answered.
void OptocoreHandleDevMode(std::span<const uint8_t> m) {
    const uint8_t loop = m[2], index = m[3], mode = m[4];
    tOptocoreDeviceRec* r = OptocoreDevice(loop, index);
    if (!r || loop > 1) return;
    const uint8_t old = r->Flags;
    SetFlag(r->Flags, fStandby, !(mode & 1));
    SetFlag(r->Flags, fMasterSide, mode & 4);
    // Requests are kept under the real device number, so a report with the own-index placeholder
    // is translated before its bit is cleared.
    const uint8_t t = index == OptocoreOwnIndex ? OptocoreLoopIO().OptocoreOwnID[loop] : index;
    if (t < 32) OptocoreLoopState().OptocoreModeRequests[loop] &= ~(1u << t);
    if (r->Flags == old) return;
    const bool side = r->Flags & fMasterSide;
    // If the own device on loop 0 is active and has changed to a side that disagrees with
    // AudioMaster, the other engine switched it, and this engine follows.
    if (loop == 0 && index == OptocoreLoopIO().OptocoreOwnID[0] && !(r->Flags & fStandby) && ((old ^ r->Flags) & fMasterSide) &&
        side != OptocoreLoopIO().AudioMaster)
        SwitchAudioMaster(side ? 1 : 0, true, false, "optocore: switched by other engine", true);
    OptocoreCalls().SetPortButtons(0);
    OptocoreCalls().BuildConsoleButtons();
}

// Index 255 marks every device, on both loops if Loop is 255 too. A single index needs loop 0 or
// 1; with Loop 255 it is ignored.
void OptocoreMarkForUpdate(uint8_t Loop, uint8_t Index) {
    auto& marks = OptocoreLoopState().OptocoreUpdateMarks;
    if (Index == 255) {
        constexpr uint32_t all = (1u << OptocoreLoopDevices) - 1;
        if (Loop == 0 || Loop == 255) marks[0] |= all;
        if (Loop == 1 || Loop == 255) marks[1] |= all;
        return;
    }
    if (Loop <= 1 && Index < 32) marks[Loop] |= 1u << Index;
}

// Requests maps for marked devices on the loops in use. Devices with a request outstanding are
// skipped, and so are absent ones other than the own. The marks are not cleared here, so a skipped
// device is tried again at the next refresh.
void OptocoreRefreshMarked() {
    auto& s = OptocoreLoopState();
    const bool dual = OptocoreState().OptocoreDualLoop;
    const uint8_t only = EngineMessageState().OptocoreIDRemap ? 1 : 0;
    for (uint8_t loop = 0; loop < 2; ++loop) {
        if (!dual && loop != only) continue;
        OptocoreBuildInputMap(loop);
        const uint8_t own = OptocoreLoopIO().OptocoreOwnID[loop];
        for (uint8_t i = 0; i < OptocoreLoopDevices; ++i) {
            const uint32_t bit = 1u << i;
            if (!(s.OptocoreUpdateMarks[loop] & bit) || (s.OptocorePendingRequests[loop] & bit)) continue;
            if (i == own || (OptocoreLoopIO().OptocoreDevices[loop][i].Flags & fPresent)) OptocoreRequestMaps(loop, i);
        }
    }
}

// The constant exists for its initializer, which registers the reset at program start so that a
// unit reset also clears the marks, requests and poll state.
[[maybe_unused]] const bool OptocoreLoopResetRegistered = RegisterUnitReset("OptocoreLoop", &ResetOptocoreLoop);

} // namespace zx
