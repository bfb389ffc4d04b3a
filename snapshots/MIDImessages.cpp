/*
 * Edits the MIDI message lists of snapshots, sends messages to the board's MIDI ports, and
 * converts messages to and from hex text. The list commands share one path: unpack the index,
 * check that the target exists, change the list, refresh the display, mark the data as modified,
 * then broadcast. The commands for single messages build the bytes and hand them to
 * SendSurfaceMIDIMessage. That function keeps the last program sent per port and channel, which
 * lets a slot hold back repeated program changes until the memory is reset.
 */
#include "snapshots/MIDImessages.h"

#include <algorithm>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/Utils.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// Longest system exclusive message sent and longest result of the hex conversion, in bytes.
constexpr size_t MaxMIDIBytes = 255;

tLastProgramSent& ProgramMemory() {
    // Filled on the first call, so it is ready whichever caller comes first. 255 lies above every
    // MIDI program, so the first program change on a channel differs from it.
    static tLastProgramSent m = [] {
        tLastProgramSent t;
        for (auto& port : t) port.fill(255);
        return t;
    }();
    return m;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The snapshot data changed: the session too, unless a console network keeps them in step.
void SetSnapshotsChanged() {
    SetSnapshotsModified(true);
    if (!GlobalTables().ConsoleNetworkActive) SetSessionModified(true);
}

// The snapshot a command names and the message position; null when it names none.
tConsoleSnapshot* CommandSnapshot(int32_t SnapshotIndex) {
    return SnapshotIndex >= 0 ? SnapshotList().Snapshot(SnapshotIndex) : nullptr;
}
// A packed index is snapshot * 65536 + message: 131075 names message 3 of snapshot 2. Negative
// values are caught first, because integer division would turn -5 into snapshot 0.
int32_t SnapshotOf(int32_t Index) { return Index < 0 ? -1 : Index / 65536; }
int32_t MessageOf(int32_t Index) { return Index < 0 ? -1 : Index % 65536; }

// Covers the missing list as well as the range, so a handler that passes this test may use the
// list directly.
bool MessageInList(const tConsoleSnapshot& S, int32_t Message) {
    return S.MIDIlist && Message >= 0 && Message < S.MIDIlist->Count();
}

void Broadcast(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SnapshotMIDICommandSection, SubID, Index, Value);
}
void BroadcastText(uint16_t Section, uint16_t SubID, int32_t Index, const std::string& Text, bool ToNetwork) {
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(Section, SubID, Index, Text);
}

void InsertCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool ToNetwork) {
    tConsoleSnapshot* s = CommandSnapshot(SnapshotOf(Index));
    if (!s || Text.empty()) return;
    // The first message creates the list and switches on the snapshot's MIDI sending flag.
    // DeleteCommand reverses both when the last message goes.
    if (!s->MIDIlist) {
        s->MIDIlist = std::make_unique<tMIDIlist>();
        s->MiscScope |= msSendMIDI;
    }
    s->MIDIlist->Insert(MessageOf(Index), Text);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, SnapshotOf(Index));
    SetSnapshotsChanged();
    BroadcastText(SnapshotMIDICommandSection, SubID, Index, Text, ToNetwork);
}

void MIDImessagesChangeCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool ToNetwork) {
    tConsoleSnapshot* s = CommandSnapshot(SnapshotOf(Index));
    // Unlike an insert, a change does not create a list; without one the command is dropped and
    // not broadcast.
    if (!s || !s->MIDIlist || Text.empty()) return;
    s->MIDIlist->Replace(MessageOf(Index), Text);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, SnapshotOf(Index));
    SetSnapshotsChanged();
    BroadcastText(SnapshotMIDICommandSection, SubID, Index, Text, ToNetwork);
}

void FireCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tConsoleSnapshot* s = CommandSnapshot(Index);
    if (!s || !MessageInList(*s, Value)) return;
    // Sending leaves the snapshot as it was, so nothing is refreshed or marked as modified. The
    // index is the plain snapshot position here, with the message in Value.
    s->MIDIlist->SendMessage(Value);
    Broadcast(SubID, Index, Value, ToNetwork);
}

void DeleteCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tConsoleSnapshot* s = CommandSnapshot(Index);
    if (!s || !MessageInList(*s, Value)) return;
    s->MIDIlist->Delete(Value);
    // An emptied list is dropped so that a null list keeps meaning "no MIDI", and the sending flag
    // is cleared with it. The list must not be used after this point.
    if (s->MIDIlist->Count() == 0) {
        s->MIDIlist.reset();
        s->MiscScope &= static_cast<uint16_t>(~msSendMIDI);
    }
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, Index);
    SetSnapshotsChanged();
    Broadcast(SubID, Index, Value, ToNetwork);
}

void MoveCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tConsoleSnapshot* s = CommandSnapshot(SnapshotOf(Index));
    const int32_t message = MessageOf(Index);
    if (!s || !MessageInList(*s, message)) return;
    if (Value != 0) {
        // Past either end it stops at that end.
        const int32_t to = std::clamp(message + Value, 0, s->MIDIlist->Count() - 1);
        // MoveMessage takes a distance, not a target. Message 1 of 4 moved by 5 is held at 3,
        // which gives a distance of 2.
        s->MIDIlist->MoveMessage(message, to - message);
        // The order is stored and sent on recall: a move is a change to save.
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, SnapshotOf(Index));
        SetSnapshotsChanged();
    }
    // A move by 0 skips the edit but is still broadcast.
    Broadcast(SubID, Index, Value, ToNetwork);
}

void DisableCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tConsoleSnapshot* s = CommandSnapshot(SnapshotOf(Index));
    const int32_t message = MessageOf(Index);
    if (!s || !MessageInList(*s, message)) return;
    // -1 toggles the flag, 0 enables the message and any other value disables it.
    const bool disabled = Value == -1 ? !s->MIDIlist->Disabled(message) : Value != 0;
    if (disabled != s->MIDIlist->Disabled(message)) {
        s->MIDIlist->Disable(message, disabled);
        // The flag is stored and decides what a recall sends: a change to save.
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, SnapshotOf(Index));
        SetSnapshotsChanged();
    }
    // Value goes out as it was given, -1 included, and also when the flag already had the wanted
    // state.
    Broadcast(SubID, Index, Value, ToNetwork);
}

// The port of a device slot 1..48 when the board has it; 0 otherwise.
int32_t SlotPort(int32_t Slot) {
    if (Slot < 1 || Slot > MIDIDeviceCount) return 0;
    // Slots 1..16 are on port 1, 17..32 on port 2 and 33..48 on port 3, so slot 33 gives 0 on a
    // board with two ports.
    const int32_t port = (Slot - 1) / 16 + 1;
    return port <= LinkCalls().LocalIOMIDIPortCount() ? port : 0;
}

void ChannelMessageCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (const int32_t port = SlotPort(Index)) {
        // The kind comes from the sub-ID and the channel from the slot: sub-ID 144 with slot 18
        // gives 0x90 + 1 = 0x91, sent on port 2.
        const uint8_t status = static_cast<uint8_t>((SubID & 0xF0) + (Index - 1) % 16);
        std::string msg(1, static_cast<char>(status));
        // With two data bytes the first sits in bits 16-23 of Value and the second in bits 0-7:
        // note 60 at velocity 100 is 60 * 65536 + 100 = 3932260. Kinds with one data byte use only
        // the low byte.
        if (MIDIDataByteCount(status) == 3) msg += static_cast<char>((Value >> 16) & 0xFF);
        msg += static_cast<char>(Value & 0xFF);
        SendSurfaceMIDIMessage(port, msg);
    }
    // Outside the port test, so the command reaches the network even when this board lacks the
    // port.
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MIDIMessageCommandSection, SubID, Index, Value);
}

void SystemExclusiveCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool ToNetwork) {
    // Only the local send is cut to the byte limit; the broadcast carries the whole text.
    if (const int32_t port = SlotPort(Index); port && !Text.empty()) SendSurfaceMIDIMessage(port, Text.substr(0, MaxMIDIBytes));
    BroadcastText(MIDIMessageCommandSection, SubID, Index, Text, ToNetwork);
}

} // namespace

tLastProgramSent& LastProgramSent() { return ProgramMemory(); }

void ResetMIDIProgramMemory() {
    for (auto& port : ProgramMemory()) port.fill(255);
}

tListenerList<int32_t, bool>& MIDIActivity() {
    // Created on first use and kept for the whole run, so listeners can be added at any time; the
    // unit reset below empties it.
    static tListenerList<int32_t, bool> list("MIDI activity");
    return list;
}

tListenerList<int32_t, std::string>& MIDIReceived() {
    static tListenerList<int32_t, std::string> list("MIDI received");
    return list;
}

void SendSurfaceMIDIMessage(int32_t Port, const std::string& Msg) {
    // Only the board's ports 1..3 exist; a damaged port byte of a loaded list sends nothing.
    if (Port < 1 || Port > 3 || Msg.empty()) return;
    const uint8_t status = static_cast<uint8_t>(Msg[0]);
    // The size test makes sure the program byte exists before it is compared or remembered below.
    const bool programChange = (status & 0xF0) == 0xC0 && Msg.size() > 1;
    const uint8_t channel = status & 0x0F;
    // A reference, so the assignment at the end updates the memory itself. Port and channel are in
    // range here: 1..3 from the check above and 0..15 from the mask.
    uint8_t& last = ProgramMemory()[static_cast<size_t>(Port - 1)][channel];
    if (programChange) {
        // Port 2 with channel 4 (counted from 0) gives slot 16 + 4 + 1 = 21.
        const tMIDIDeviceRec* slot = MIDIDevice((Port - 1) * 16 + channel + 1);
        // A held back program change leaves before the activity notice, so listeners see no
        // traffic for it.
        if (slot && (slot->Options & mdoSendOnChange) && last == static_cast<uint8_t>(Msg[1])) return;
    }
    // Only a message that really went out counts as the last program sent: without the board
    // (or this port on it) nothing is sent, and a later change must not be held back.
    const bool sent = Port <= LinkCalls().LocalIOMIDIPortCount();
    if (sent) LinkCalls().LocalIOSendMIDI(Port, Msg);
    // Announced even when the board lacks the port and nothing was sent.
    MIDIActivity().Announce(Port, true);
    if (programChange && sent) last = static_cast<uint8_t>(Msg[1]);
}

std::string MIDIBytesToHex(const std::string& Bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (char c : Bytes) {
        // The unsigned type matters for the shift: a negative char would give an index outside
        // Digits.
        const uint8_t b = static_cast<uint8_t>(c);
        text += Digits[b >> 4];
        text += Digits[b & 15];
        text += ' ';
        // Each byte adds three characters, so the text is full after 85 bytes. Later bytes are
        // left out, and without its last blank the text has 254 characters.
        if (text.size() >= 255) break;
    }
    if (text.size() > 255) text.resize(255);
    if (!text.empty()) text.pop_back();
    return text;
}

// Characters that are not hex digits only separate bytes, and digits are taken in pairs from the
// left. "903c64" and "90 3c 64" give the same three bytes, while a digit left alone is a byte of
// its own: "903" gives 0x90 and 0x03.
std::string HexToMIDIBytes(const std::string& Text) {
    std::string bytes;
    size_t i = 0;
    while (i < Text.size() && bytes.size() < MaxMIDIBytes) {
        if (!IsHexDigit(Text[i])) {
            ++i;
            continue;
        }
        size_t n = 1;
        if (i + 1 < Text.size() && IsHexDigit(Text[i + 1])) n = 2;
        bytes += static_cast<char>(HexTextToInt(std::string_view(Text).substr(i, n)));
        i += n;
    }
    return bytes;
}

void RegisterMIDIMessageCommands() {
    tCommandList& list = CommandList();
    // The insert command stands for the whole set. Once it exists, nothing is registered again,
    // the device commands at the end included.
    if (list.Find(SnapshotMIDICommandSection, smInsert)) return;
    list.CreateTextItem(SnapshotMIDICommandSection, smInsert, "Snapshot MIDI Insert", 0, &InsertCommand);
    list.CreateItem(SnapshotMIDICommandSection, smFire, "Snapshot MIDI Fire", 0, &FireCommand, 0, 0);
    list.CreateTextItem(SnapshotMIDICommandSection, smChange, "Snapshot MIDI Change", 0, &MIDImessagesChangeCommand);
    list.CreateItem(SnapshotMIDICommandSection, smDelete, "Snapshot MIDI Delete", 0, &DeleteCommand, 0, 0);
    list.CreateItem(SnapshotMIDICommandSection, smMove, "Snapshot MIDI Move", 0, &MoveCommand, 0, 0);
    list.CreateItem(SnapshotMIDICommandSection, smDisable, "Snapshot MIDI Disable", 0, &DisableCommand, 0, 1);
    // The sub-IDs are the status bytes of channel 1, from which ChannelMessageCommand takes the
    // message kind. Changing a number here changes what is sent.
    const std::pair<uint16_t, const char*> channelMessages[] = {
        {128, "MIDI Note Off"},       {144, "MIDI Note On"},          {160, "MIDI Key Pressure"},
        {176, "MIDI Control Change"}, {192, "MIDI Program Change"},   {208, "MIDI Channel Pressure"},
        {224, "MIDI Pitch Bend"},
    };
    for (const auto& [sub, name] : channelMessages)
        list.CreateItem(MIDIMessageCommandSection, sub, name, 205, &ChannelMessageCommand, 0, 255);
    list.CreateTextItem(MIDIMessageCommandSection, 240, "MIDI System Exclusive", 205, &SystemExclusiveCommand);
    // The device table commands are registered from here, so one call sets up both groups.
    RegisterMIDIDeviceCommands();
}

// Clearing the memory is also a console command: only the unit reset drops the lamps' listeners.
[[maybe_unused]] const bool MIDImessagesResetRegistered = RegisterUnitReset("MIDImessages", [] {
    // After a unit reset the first program change on each channel goes out again, even for slots
    // that send only on change.
    ResetMIDIProgramMemory();
    MIDIActivity().Clear();
    MIDIReceived().Clear();
});

} // namespace zx
