/*
 * Turns the snapshots' MIDI messages into list rows and cell texts, and works out what a message
 * becomes when a field is typed, stepped or captured. A message is a string with the port letter
 * in byte 0, the status in byte 1 and data from byte 2. The text, typing and step functions touch
 * only the string they are given, so their caller has to store the result. CaptureMIDIMessage
 * instead issues the snapshot MIDI commands itself. Device names and the program number base come
 * from the device table, so the same bytes can show differently after a slot is edited.
 */
#include "snapshots/MIDIList.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

#include "foundation/CommandManager.h"
#include "foundation/Globals_MIDI.h"
#include "foundation/Utils.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// A position past the end reads as 0, and the unsigned type keeps status bytes from 0x80 up from
// turning negative in comparisons.
uint8_t Byte(const std::string& s, size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; }

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A whole decimal number, blanks around it allowed.
bool ParseInt(const std::string& Text, int32_t& Value) {
    // Only spaces are trimmed. The final test that parsing reached the end refuses "12x", and a
    // number too large for 32 bits fails through the error code.
    const size_t first = Text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    const size_t last = Text.find_last_not_of(' ');
    const char* b = Text.data() + first;
    const char* e = Text.data() + last + 1;
    const auto [p, ec] = std::from_chars(b, e, Value);
    return ec == std::errc() && p == e;
}

bool ChannelMessage(uint8_t Status) { return Status >= 0x80 && Status < 0xF0; }
// MIDIDataByteCount includes the status byte, so 3 means status plus two data bytes.
bool TwoDataBytes(uint8_t Status) { return MIDIDataByteCount(Status) == 3 && ChannelMessage(Status); }
// Besides the kinds with two data bytes, a system exclusive message shows its byte 3 as well. The
// size test guarantees that this byte exists for the callers that read or write it.
bool SecondByteShown(const std::string& Message) {
    const uint8_t status = Byte(Message, 1);
    return (TwoDataBytes(status) || status == 0xF0) && Message.size() > 3;
}
// Program numbers of the message's slot counted from 1.
uint8_t ProgramBase(const std::string& Message) {
    const tMIDIDeviceRec* d = MIDIDevice(MIDIMessageSlot(Message));
    // A message without a slot gets a null device here and so counts from 0.
    return d && (d->Options & mdoCountFromOne) ? 1 : 0;
}

// Expects the word in lower case, as ApplyMIDIListText passes it. Prefixes accept longer forms, so
// "program change" gives 0xC0 and "pitch bend" 0xE0. 0 means no match, as it is no channel message
// kind.
uint8_t KindOf(const std::string& Word) {
    if (Word == "n on" || Word == "note on") return 0x90;
    if (Word == "n off" || Word == "note off") return 0x80;
    if (Word == "kp" || StartsWith(Word, "key")) return 0xA0;
    if (Word == "cc" || StartsWith(Word, "cont")) return 0xB0;
    if (Word == "pc" || StartsWith(Word, "prog")) return 0xC0;
    if (Word == "cp" || StartsWith(Word, "chan")) return 0xD0;
    if (Word == "pw" || StartsWith(Word, "pit")) return 0xE0;
    return 0;
}

} // namespace

// The rows hold copies of the message and its disabled flag beside a plain snapshot pointer. They
// do not follow later edits, so the list has to be built again after a change.
void BuildMIDIListEntries(tMIDIListEntries& Entries) {
    Entries.Clear();
    const tSnapshotList& l = SnapshotList();
    for (int32_t i = 0; i < l.Count(); ++i) {
        tConsoleSnapshot* s = l.Snapshot(i);
        if (!s) continue;
        const int32_t n = s->MIDIlist ? s->MIDIlist->Count() : 0;
        // A missing list and an empty one both give a single row with message index -1, so the
        // snapshot still appears.
        if (n == 0) {
            Entries.Add(std::make_unique<tMIDIListEntry>(tMIDIListEntry{s, i, -1, false, {}}));
            continue;
        }
        for (int32_t m = 0; m < n; ++m)
            Entries.Add(std::make_unique<tMIDIListEntry>(
                tMIDIListEntry{s, i, m, s->MIDIlist->Disabled(m), s->MIDIlist->GetMessage(m)}));
    }
}

int32_t MIDIMessageSlot(const std::string& Message) {
    const uint8_t port = Byte(Message, 0);
    const uint8_t status = Byte(Message, 1);
    if (port < 'A' || port > 'C' || !ChannelMessage(status)) return 0;
    // Port 'B' with status 0x92 gives 1 * 16 + 2 + 1 = slot 19.
    return (port - 'A') * 16 + (status & 0x0F) + 1;
}

std::string MIDIListCellText(const std::string& Message, int32_t Col) {
    if (Message.size() < 2) return {};
    const uint8_t status = Byte(Message, 1);
    switch (Col) {
    case mlcDevice: {
        const tMIDIDeviceRec* d = MIDIDevice(MIDIMessageSlot(Message));
        return d ? d->Name.str() : std::string();
    }
    case mlcPort: return std::string(1, static_cast<char>(Byte(Message, 0)));
    case mlcChannel: return ChannelMessage(status) ? std::to_string((status & 0x0F) + 1) : std::string();
    case mlcCommand: return MIDIStatusName(status, true);
    case mlcData1:
        if (Message.size() < 3) return {};
        // Only program changes are shifted: a stored program 4 shows as "5" when its slot counts
        // from one, while a note 4 stays "4".
        return std::to_string(Byte(Message, 2) + ((status & 0xF0) == 0xC0 ? ProgramBase(Message) : 0));
    case mlcData2: return SecondByteShown(Message) ? std::to_string(Byte(Message, 3)) : std::string();
    default: return {};
    }
}

// Each column checks the text completely before it writes to the message, which is what leaves a
// refused message unchanged.
bool ApplyMIDIListText(std::string& Message, int32_t Col, const std::string& Text) {
    if (Message.size() < 2) return false;
    const std::string word = Lower(Text);
    const uint8_t status = Byte(Message, 1);
    int32_t v = 0;
    switch (Col) {
    case mlcDevice:
        // Names are compared without regard to case, and the lowest slot wins when two share a
        // name. The message takes over that slot's port and channel but keeps its kind.
        for (int32_t slot = 1; slot <= MIDIDeviceCount; ++slot) {
            const tMIDIDeviceRec& d = *MIDIDevice(slot);
            if (Lower(d.Name.str()) != word) continue;
            Message[0] = static_cast<char>(d.Port);
            Message[1] = static_cast<char>((status & 0xF0) | (d.Channel & 0x0F));
            return true;
        }
        return false;
    case mlcPort:
        if (word != "a" && word != "b" && word != "c") return false;
        Message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        return true;
    case mlcChannel:
        if (!ParseInt(word, v) || v < 1 || v > 16) return false;
        Message[1] = static_cast<char>((status & 0xF0) | (v - 1));
        return true;
    case mlcCommand: {
        const uint8_t kind = KindOf(word);
        if (kind == 0) return false;
        const uint8_t s = static_cast<uint8_t>(kind | (status & 0x0F));
        Message[1] = static_cast<char>(s);
        // The added 1 is the port byte. Data bytes that still fit are kept: a note turned into a
        // program change loses its velocity, and turning it back appends a 0.
        Message.resize(static_cast<size_t>(MIDIDataByteCount(s) + 1), '\0');
        return true;
    }
    case mlcData1: {
        if (Message.size() < 3 || !ParseInt(word, v)) return false;
        const int32_t base = (status & 0xF0) == 0xC0 ? ProgramBase(Message) : 0;
        // With base 1 the accepted range is 1..128, stored as 0..127.
        if (v < base || v > base + 127) return false;
        Message[2] = static_cast<char>(v - base);
        return true;
    }
    case mlcData2:
        if (!SecondByteShown(Message) || !ParseInt(word, v) || v < 0 || v > 127) return false;
        Message[3] = static_cast<char>(v);
        return true;
    default: return false;
    }
}

bool StepMIDIListMessage(std::string& Message, int32_t Col, int32_t Direction, int32_t Ports) {
    if (Message.size() < 2 || (Direction != 1 && Direction != -1)) return false;
    const uint8_t status = Byte(Message, 1);
    // Even a board that reports no ports steps as if it had one, so the wrap always has a port to
    // land on.
    const int32_t lastPort = std::clamp(Ports, 1, 3) - 1;
    // A port byte outside 'A'..'C' is treated as the nearest of these letters before the step.
    const int32_t port = std::clamp(Byte(Message, 0) - 'A', 0, 2);
    auto setPort = [&](int32_t p) { Message[0] = static_cast<char>('A' + p); };
    // Works from the status read on entry, so the kind in the upper four bits is kept.
    auto setChannel = [&](int32_t c) { Message[1] = static_cast<char>((status & 0xF0) | c); };
    const int32_t channel = status & 0x0F;
    switch (Col) {
    case mlcDevice:
        if (!ChannelMessage(status)) return false;
        // Device steps run through the 16 channels and carry into the port. With two ports, up
        // from A16 gives B1, up from B16 gives A1, and down from A1 gives B16.
        if (Direction > 0) {
            if (channel < 15) return setChannel(channel + 1), true;
            setChannel(0);
            setPort(port >= lastPort ? 0 : port + 1);
        } else {
            if (channel > 0) return setChannel(channel - 1), true;
            setChannel(15);
            setPort(port <= 0 ? lastPort : port - 1);
        }
        return true;
    case mlcPort:
        // Comparing with >= also brings a message on a port the board lacks, such as 'C' with two
        // ports, back to 'A'.
        if (Direction > 0) setPort(port >= lastPort ? 0 : port + 1);
        else setPort(port <= 0 ? lastPort : port - 1);
        return true;
    case mlcChannel:
        if (!ChannelMessage(status)) return false;
        // Adding 16 keeps the remainder from going negative: channel 0 stepped down gives 15.
        setChannel((channel + Direction + 16) % 16);
        return true;
    case mlcCommand: {
        uint8_t kind;
        // Going up, 0xB3 becomes 0xC3. Pitch bend and everything above it wrap to note off, so a
        // system exclusive message also turns into a channel message.
        if (Direction > 0) kind = status >= 0xE0 ? 0x80 : static_cast<uint8_t>((status & 0xF0) + 0x10);
        else kind = status < 0x90 ? 0xE0 : static_cast<uint8_t>(std::min<int32_t>(status & 0xF0, 0xF0) - 0x10);
        const uint8_t s = static_cast<uint8_t>(kind | channel);
        Message[1] = static_cast<char>(s);
        // As with a typed command, the length follows the new kind and a missing data byte is
        // filled with 0.
        Message.resize(static_cast<size_t>(MIDIDataByteCount(s) + 1), '\0');
        return true;
    }
    case mlcData1:
        if (Message.size() < 3) return false;
        // The step wraps within 0..127, so 127 up gives 0 and 0 down gives 127. It works on the
        // stored value, whatever base the slot shows.
        Message[2] = static_cast<char>((Byte(Message, 2) + Direction + 128) % 128);
        return true;
    case mlcData2:
        if (!SecondByteShown(Message)) return false;
        Message[3] = static_cast<char>((Byte(Message, 3) + Direction + 128) % 128);
        return true;
    default: return false;
    }
}

bool CaptureMIDIMessage(int32_t SnapshotIndex, int32_t ActiveMessage, int32_t Port, const std::string& Bytes) {
    tConsoleSnapshot* s = SnapshotList().Snapshot(SnapshotIndex);
    if (!s || Port < 1 || Port > 3 || !ValidMIDIMessage(Bytes)) return false;
    // Port 1 gives 65, the letter 'A', which puts the captured bytes into the form the snapshot
    // lists hold.
    const std::string msg = static_cast<char>(64 + Port) + Bytes;
    tCommandList& c = CommandList();
    // Without a list there is nothing to search. The insert command creates the list and puts the
    // message at position 0.
    if (!s->MIDIlist) {
        c.ExecuteText(SnapshotMIDICommandSection, smInsert, SnapshotMIDIIndex(SnapshotIndex, 0), msg, true);
        return true;
    }
    // A match is replaced where it stands, so the order of the list does not change. Otherwise the
    // new message goes in at the active row, or at 0 when no row is active.
    const int32_t found = s->MIDIlist->FindMessageIndex(msg);
    if (found < 0)
        c.ExecuteText(SnapshotMIDICommandSection, smInsert, SnapshotMIDIIndex(SnapshotIndex, std::max(0, ActiveMessage)),
                      msg, true);
    else
        c.ExecuteText(SnapshotMIDICommandSection, smChange, SnapshotMIDIIndex(SnapshotIndex, found), msg, true);
    return true;
}

} // namespace zx
