// HD-SDI card settings: records, card parameters and the section-2020 commands.
#include "io/HDSDI.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "io/HDSDIFormCalls.h"
#include "platform/Exceptions.h"

namespace zx {

namespace {

// Too large for one byte, so the card gets it in two parts: 339 is 1 * 256 + 83, the 83 in
// parameter 32 + channel and the 1 in half of parameter 88 + channel / 2.
constexpr uint16_t MaxAudioDelayMS = 339;
// The card counts in steps of three samples, and 47 / 3 = 15 is the most that half a byte holds.
constexpr uint8_t MaxAudioDelaySamples = 47;

bool HDSDIValidRack(int32_t nRack) { return nRack >= 0 && nRack < RackCount; }
bool ValidSlot(int32_t Slot) { return Slot >= 0 && Slot < 2 * RackCardSlots; }

// Rack 2, slot 5 gives 517. StoreHDSDIRecord splits the key again into high and low byte, so a
// slot must stay below 256.
uint16_t RackSlotKey(int32_t nRack, int32_t Slot) { return static_cast<uint16_t>(nRack * 256 + Slot); }

// Null for a rack or slot out of range, before the list exists, or when the card has no record.
tDataItem* FindItem(int32_t nRack, int32_t Slot) {
    if (!HDSDIValidRack(nRack) || !ValidSlot(Slot) || !SocketMapState().HDSDIList) return nullptr;
    return SocketMapState().HDSDIList->FindItem(RackSlotKey(nRack, Slot));
}

void Refuse(uint16_t SubID, int32_t Index, int32_t Value) {
    WriteLogLine(FormatText("HD-SDI command %d refused: index %d, value %d", SubID, Index, Value), "HDSDI");
}

// The card command takes the value ahead of the parameter number, the reverse of this function's
// own order.
void SetParameter(int32_t nRack, int32_t Slot, int32_t Parameter, int32_t Value) {
    PostRackCardCommand(nRack, Slot, HDSDISetParameter, static_cast<uint8_t>(Value), static_cast<uint8_t>(Parameter));
}

// The packed parameter values, as the card takes and reports them.
uint8_t AudioDelayValue(const tHDSDIrec& r) { return r.AudioDelayOn ? 225 : 193; }
// The frames are in the low bits and the switch in bit 7: 3 frames, switched on, give 131. Either
// setting therefore has to be sent together with the other.
uint8_t VideoDelayValue(const tHDSDIrec& r) { return static_cast<uint8_t>(r.VideoDelay + (r.VideoDelayOn ? 128 : 0)); }
// Two channels share a byte, the even one in the low half. 7 and 12 samples give 2 + 16 * 4 = 66;
// the remainder of 7 / 3 is lost on the way to the card.
uint8_t SamplesPairValue(const tHDSDIrec& r, int32_t i) {
    return static_cast<uint8_t>(r.AudioDelaySamples[2 * i] / 3 + 16 * (r.AudioDelaySamples[2 * i + 1] / 3));
}
// The parts above the low byte for both channels of a pair: 300 ms and 100 ms give 1 + 16 * 0 = 1.
uint8_t MSHighPairValue(const tHDSDIrec& r, int32_t i) {
    return static_cast<uint8_t>((r.AudioDelayMS[2 * i] / 256 & 15) + 16 * (r.AudioDelayMS[2 * i + 1] / 256 & 15));
}
// Sockets 1..8 become 16..23. With no socket the channel gets its own number, which passes its
// embedded audio through.
uint8_t EmbedSourceValue(const tHDSDIrec& r, int32_t c) {
    return static_cast<uint8_t>(r.EmbedRoutes[c] != 0 ? 15 + r.EmbedRoutes[c] : c);
}

// A switch value: negative toggles, 0 and 1 set; anything else is refused.
std::optional<bool> SwitchValue(bool Current, int32_t Value) {
    if (Value < 0) return !Current;
    if (Value > 1) return std::nullopt;
    return Value == 1;
}

// The record a command's key names, with the key's parts.
struct tTarget {
    // Part is the channel, group or socket the key names, counted from 0.
    int32_t Rack = 0, Slot = 0, Part = 0;
};
// rack * 256 + slot, with a channel or group in the high word.
tTarget SlotTarget(int32_t Index) { return {(Index >> 8) & 0xFF, Index & 0xFF, (Index >> 16) & 0xFFFF}; }
// rack * 256 + slot * 8 + socket.
tTarget SocketTarget(int32_t Index) { return {(Index >> 8) & 0xFF, (Index & 0xFF) >> 3, Index & 7}; }

// Works on a copy of the record: each case checks the value, changes the copy and collects the
// card parameters. Only after the switch is the copy stored, the card set, the form told and the
// command passed on, so a refused command changes nothing anywhere.
void HDSDICommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    const bool bySocket = SubID == hdDeEmbedRoute || SubID == hdEmbedRoute;
    const tTarget t = bySocket ? SocketTarget(Index) : SlotTarget(Index);
    // A card without a record takes no commands, and no log line is written for it.
    std::optional<tHDSDIrec> found = FindHDSDIRecord(t.Rack, t.Slot);
    if (!found) return;
    tHDSDIrec& r = *found;
    // What the networked consoles get; differs from Value only for the switches.
    int32_t sent = Value;
    std::vector<std::pair<int32_t, int32_t>> params;
    switch (SubID) {
        case hdVideoDelay:
            if (Value < 0 || Value > 15) return Refuse(SubID, Index, Value);
            r.VideoDelay = static_cast<uint8_t>(Value);
            // Parameter 5 also holds the on/off switch, so the whole byte is built from the
            // record.
            params = {{5, VideoDelayValue(r)}};
            break;
        case hdVideoDelayOn:
        case hdAudioDelayOn: {
            bool& field = SubID == hdVideoDelayOn ? r.VideoDelayOn : r.AudioDelayOn;
            const std::optional<bool> on = SwitchValue(field, Value);
            if (!on) return Refuse(SubID, Index, Value);
            field = *on;
            sent = *on ? 1 : 0;
            params = {SubID == hdVideoDelayOn ? std::pair<int32_t, int32_t>{5, VideoDelayValue(r)}
                                              : std::pair<int32_t, int32_t>{0, AudioDelayValue(r)}};
            break;
        }
        case hdAudioDelayMS:
            if (t.Part > 15 || Value < 0 || Value > MaxAudioDelayMS) return Refuse(SubID, Index, Value);
            r.AudioDelayMS[t.Part] = static_cast<uint16_t>(Value);
            // Channel 5 at 300 ms sends 44 to parameter 37 and the pair's upper parts to 90, with
            // channel 4's part taken from the record. Parameter 127 follows once the delays are
            // sent, as in SendHDSDICardSettings.
            params = {{32 + t.Part, Value & 0xFF}, {88 + t.Part / 2, MSHighPairValue(r, t.Part / 2)}, {127, 0}};
            break;
        case hdAudioDelaySamples:
            if (t.Part > 15 || Value < 0 || Value > MaxAudioDelaySamples) return Refuse(SubID, Index, Value);
            // The record keeps the exact number of samples, while the card gets whole steps of
            // three.
            r.AudioDelaySamples[t.Part] = static_cast<uint8_t>(Value);
            params = {{8 + t.Part / 2, SamplesPairValue(r, t.Part / 2)}, {127, 0}};
            break;
        case hdEmbedderEnable: {
            if (t.Part > 7) return Refuse(SubID, Index, Value);
            const uint8_t bit = static_cast<uint8_t>(1u << t.Part);
            const std::optional<bool> on = SwitchValue((r.EmbedderEnabled & bit) != 0, Value);
            if (!on) return Refuse(SubID, Index, Value);
            r.EmbedderEnabled = static_cast<uint8_t>(*on ? r.EmbedderEnabled | bit : r.EmbedderEnabled & ~bit);
            sent = *on ? 1 : 0;
            // Groups 0..3 sit in the upper half of the card's byte: group 2 alone is 4 in the
            // record and 64 here.
            params = {{1, static_cast<uint8_t>(r.EmbedderEnabled * 16)}};
            break;
        }
        case hdDeEmbedRoute:
            if (Value < 0 || Value > 16) return Refuse(SubID, Index, Value);
            r.DeEmbedRoutes[t.Part] = static_cast<uint8_t>(Value);
            // The record counts channels from 1 and the card from 0. A route of 0 is only
            // recorded: nothing is sent for it, so the card keeps the route it had.
            if (Value != 0) params = {{16 + t.Part, Value - 1}};
            break;
        case hdEmbedRoute: {
            // The sign chooses connect or disconnect and the size names the embedded channel
            // 1..16. For socket 2 (Part 2), 5 puts record value 3 into channel index 4 and sends
            // 18 to parameter 52.
            if (Value < -16 || Value > 16) return Refuse(SubID, Index, Value);
            if (Value == 0) return;
            const uint8_t socket = static_cast<uint8_t>(t.Part + 1);
            const int32_t c = std::abs(Value) - 1;
            if (Value > 0) {
                r.EmbedRoutes[c] = socket;
                params.push_back({48 + c, 16 + t.Part});
                // A socket feeds one embedded channel: the one it fed before passes through again.
                for (int32_t i = 0; i < 16; ++i)
                    if (i != c && r.EmbedRoutes[i] == socket) {
                        r.EmbedRoutes[i] = 0;
                        params.push_back({48 + i, i});
                    }
            } else if (r.EmbedRoutes[c] == socket) {
                // Reached only when this socket feeds the channel. A disconnect naming a channel
                // fed by another socket leaves the record alone and sends the card nothing.
                r.EmbedRoutes[c] = 0;
                params.push_back({48 + c, c});
            }
            break;
        }
        default:
            return;
    }
    StoreHDSDIRecord(r);
    // The records are saved with the session.
    SetSessionModified(true);
    for (const auto& [p, v] : params) SetParameter(t.Rack, t.Slot, p, v);
    HDSDIFormCalls().HDSDIRecordChanged(t.Rack, t.Slot, hcCommand);
    // A toggle is passed on as the state it gave, so the peers end the same.
    if (ToNetwork) LinkCalls().NetBroadcastCommand(HDSDICommandSection, SubID, Index, sent);
}

void HDSDIPassOn(uint16_t SubID, int32_t Index, int32_t Value) {
    LinkCalls().NetBroadcastCommand(HDSDICommandSection, SubID, Index, Value);
}

} // namespace

// Returns a copy; a change to it takes effect only through StoreHDSDIRecord.
std::optional<tHDSDIrec> FindHDSDIRecord(int32_t nRack, int32_t Slot) {
    const tDataItem* item = FindItem(nRack, Slot);
    // Loaded and created items always hold the full record.
    if (!item || item->Size() < tHDSDIrec::StoredSize) return std::nullopt;
    return tHDSDIrec::FromBytes(item->Block());
}

// Overwrites an existing item only, found by the key inside the record; false when there is none.
// NewHDSDIRecord makes the item first.
bool StoreHDSDIRecord(const tHDSDIrec& Rec) {
    tDataItem* item = FindItem(Rec.RackSlot >> 8, Rec.RackSlot & 0xFF);
    if (!item || item->Size() < tHDSDIrec::StoredSize) return false;
    const auto bytes = Rec.ToBytes();
    // The stored form starts at Block(), as FindHDSDIRecord reads it, while Data() starts four
    // bytes further on. Those first four bytes of the item are left as they are.
    std::copy(bytes.begin() + 4, bytes.end(), item->Data());
    return true;
}

// Starts with sockets and the first eight embedded channels routed one to one. For a rack or slot
// out of range the record is still returned, but not stored.
tHDSDIrec NewHDSDIRecord(int32_t nRack, int32_t Slot) {
    tHDSDIrec r;
    r.RackSlot = RackSlotKey(nRack, Slot);
    for (uint8_t i = 0; i < 8; ++i) {
        r.DeEmbedRoutes[i] = static_cast<uint8_t>(i + 1);
        r.EmbedRoutes[i] = static_cast<uint8_t>(i + 1);
    }
    if (!HDSDIValidRack(nRack) || !ValidSlot(Slot)) return r;
    if (!SocketMapState().HDSDIList) SocketMapState().HDSDIList = std::make_unique<tHDSDIList>("HDSDIlist");
    // CreateItem would otherwise add a second item under the same key, next to the old one.
    DeleteHDSDIRecord(nRack, Slot);
    SocketMapState().HDSDIList->CreateItem(tHDSDIrec::StoredSize, r.RackSlot);
    StoreHDSDIRecord(r);
    return r;
}

// Repeats the search until the key is gone, so duplicates go too. Does nothing without a list.
void DeleteHDSDIRecord(int32_t nRack, int32_t Slot) {
    tDataList* list = SocketMapState().HDSDIList.get();
    if (!list || !HDSDIValidRack(nRack) || !ValidSlot(Slot)) return;
    int index;
    while (list->Search(RackSlotKey(nRack, Slot), index)) list->Delete(index);
}

// Brings a card to the state of its record by sending each setting, changed or not. A card without
// a record is sent nothing.
void SendHDSDICardSettings(int32_t nRack, int32_t Slot) {
    const std::optional<tHDSDIrec> found = FindHDSDIRecord(nRack, Slot);
    if (!found) return;
    const tHDSDIrec& r = *found;
    SetParameter(nRack, Slot, 5, VideoDelayValue(r));
    SetParameter(nRack, Slot, 1, static_cast<uint8_t>(r.EmbedderEnabled * 16));
    for (int32_t i = 0; i < 8; ++i) {
        SetParameter(nRack, Slot, 8 + i, SamplesPairValue(r, i));
        SetParameter(nRack, Slot, 88 + i, MSHighPairValue(r, i));
    }
    for (int32_t c = 0; c < 16; ++c) SetParameter(nRack, Slot, 32 + c, r.AudioDelayMS[c] & 0xFF);
    // Sent once, after all the sample and millisecond delays, where a single command sends it
    // after its own channel.
    SetParameter(nRack, Slot, 127, 0);
    SetParameter(nRack, Slot, 0, AudioDelayValue(r));
    for (int32_t n = 0; n < 8; ++n)
        if (r.DeEmbedRoutes[n] != 0) SetParameter(nRack, Slot, 16 + n, r.DeEmbedRoutes[n] - 1);
    // Channels without a socket are sent as well, with their own number, so a route left in the
    // card is cleared.
    for (int32_t c = 0; c < 16; ++c) SetParameter(nRack, Slot, 48 + c, EmbedSourceValue(r, c));
}

// Needs no record, only a valid rack and slot. Asks for exactly the parameters that
// DecodeHDSDIStatus understands, so the two must be changed together.
void RequestHDSDICardSettings(int32_t nRack, int32_t Slot) {
    if (!HDSDIValidRack(nRack) || !ValidSlot(Slot)) return;
    auto ask = [&](int32_t p) { PostRackCardCommand(nRack, Slot, HDSDIAskParameter, 0, static_cast<uint8_t>(p)); };
    for (int32_t p : {0, 1, 107, 67, 5}) ask(p);
    for (int32_t i = 0; i < 8; ++i) {
        ask(8 + i);
        ask(88 + i);
    }
    for (int32_t p = 32; p <= 47; ++p) ask(p);
    for (int32_t p = 16; p <= 23; ++p) ask(p);
    for (int32_t p = 48; p <= 63; ++p) ask(p);
}

// Takes one reported parameter into the record. Differences go to the networked consoles as
// ordinary commands of this section, but no parameter is sent back to the card, which already has
// the value.
void DecodeHDSDIStatus(int32_t nRack, int32_t Slot, uint8_t Parameter, uint8_t Value) {
    std::optional<tHDSDIrec> found = FindHDSDIRecord(nRack, Slot);
    if (!found) return;
    tHDSDIrec& r = *found;
    // Kept to pass on just the fields that changed and to tell the form only of a real change.
    const tHDSDIrec before = r;
    const int32_t key = nRack * 256 + Slot;
    const int32_t p = Parameter;
    if (p == 0) {
        // The one bit in which the two values of AudioDelayValue, 225 and 193, differ.
        r.AudioDelayOn = (Value & 0x20) != 0;
        if (r.AudioDelayOn != before.AudioDelayOn) HDSDIPassOn(hdAudioDelayOn, key, r.AudioDelayOn);
    } else if (p == 1) {
        // The report replaces the whole mask, and each changed group is passed on as its own
        // command: 0x50 sets groups 0 and 2.
        r.EmbedderEnabled = static_cast<uint8_t>(Value >> 4);
        for (int32_t g = 0; g < 4; ++g)
            if (((r.EmbedderEnabled ^ before.EmbedderEnabled) >> g) & 1)
                HDSDIPassOn(hdEmbedderEnable, g * 65536 + key, (r.EmbedderEnabled >> g) & 1);
    } else if (p == 5) {
        r.VideoDelay = Value & 15;
        r.VideoDelayOn = Value > 127;
        if (r.VideoDelay != before.VideoDelay) HDSDIPassOn(hdVideoDelay, key, r.VideoDelay);
        if (r.VideoDelayOn != before.VideoDelayOn) HDSDIPassOn(hdVideoDelayOn, key, r.VideoDelayOn);
    } else if (p >= 8 && p <= 15) {
        const int32_t c = 2 * (p - 8);
        // Undoes SamplesPairValue: 0x42 gives 6 samples for the even channel and 12 for the odd
        // one.
        r.AudioDelaySamples[c] = static_cast<uint8_t>((Value & 15) * 3);
        r.AudioDelaySamples[c + 1] = static_cast<uint8_t>((Value >> 4) * 3);
        for (int32_t k : {c, c + 1})
            if (r.AudioDelaySamples[k] != before.AudioDelaySamples[k])
                HDSDIPassOn(hdAudioDelaySamples, k * 65536 + key, r.AudioDelaySamples[k]);
    } else if (p >= 16 && p <= 23) {
        // The card counts 16 channels from 0, the record from 1; a larger value would name a
        // channel that does not exist.
        if (Value > 15) return WriteLogLine(FormatText("HD-SDI report refused: parameter %d, value %d", p, Value), "HDSDI");
        r.DeEmbedRoutes[p - 16] = static_cast<uint8_t>(Value + 1);
        if (r.DeEmbedRoutes[p - 16] != before.DeEmbedRoutes[p - 16])
            HDSDIPassOn(hdDeEmbedRoute, nRack * 256 + Slot * 8 + (p - 16), Value + 1);
    } else if (p >= 32 && p <= 47) {
        const int32_t c = p - 32;
        // Just the low byte is reported, so the upper part comes from the record: 300 ms with a
        // report of 16 becomes 256 + 16 = 272. With 100 it would be 356, above the limit, and is
        // refused.
        const uint16_t ms = static_cast<uint16_t>((r.AudioDelayMS[c] & 0xFF00) | Value);
        if (ms > MaxAudioDelayMS)
            return WriteLogLine(FormatText("HD-SDI report refused: parameter %d, value %d", p, Value), "HDSDI");
        r.AudioDelayMS[c] = ms;
        if (ms != before.AudioDelayMS[c]) HDSDIPassOn(hdAudioDelayMS, c * 65536 + key, ms);
    } else if (p >= 48 && p <= 63) {
        const int32_t c = p - 48;
        // Needed after the overwrite: a disconnect is passed on under the socket that fed the
        // channel until now, with the channel number negative.
        const uint8_t was = r.EmbedRoutes[c];
        // 16..23 are sockets 1..8. Other values, the channel's own number among them, count as no
        // socket.
        r.EmbedRoutes[c] = Value >= 16 && Value <= 23 ? static_cast<uint8_t>(Value - 15) : 0;
        if (r.EmbedRoutes[c] != was) {
            if (r.EmbedRoutes[c] != 0) HDSDIPassOn(hdEmbedRoute, nRack * 256 + Slot * 8 + r.EmbedRoutes[c] - 1, c + 1);
            else HDSDIPassOn(hdEmbedRoute, nRack * 256 + Slot * 8 + was - 1, -(c + 1));
        }
    } else if (p == 67) {
        // Video status and format are reports, not settings, so they are stored and shown but not
        // passed on.
        r.VideoStatus = Value;
    } else if (p == 107) {
        r.VideoFormat = Value;
    } else if (p >= 88 && p <= 95) {
        const int32_t c = 2 * (p - 88);
        // The counterpart of the low-byte reports: here the upper parts are new and the low bytes
        // come from the record. Both channels are checked before either is written, so a refused
        // report changes neither.
        const uint16_t ms0 = static_cast<uint16_t>((Value & 15) * 256 + (r.AudioDelayMS[c] & 0xFF));
        const uint16_t ms1 = static_cast<uint16_t>((Value >> 4) * 256 + (r.AudioDelayMS[c + 1] & 0xFF));
        if (ms0 > MaxAudioDelayMS || ms1 > MaxAudioDelayMS)
            return WriteLogLine(FormatText("HD-SDI report refused: parameter %d, value %d", p, Value), "HDSDI");
        r.AudioDelayMS[c] = ms0;
        r.AudioDelayMS[c + 1] = ms1;
        for (int32_t k : {c, c + 1})
            if (r.AudioDelayMS[k] != before.AudioDelayMS[k]) HDSDIPassOn(hdAudioDelayMS, k * 65536 + key, r.AudioDelayMS[k]);
    } else {
        // An unknown parameter leaves before the store and the form call.
        return;
    }
    StoreHDSDIRecord(r);
    if (r.ToBytes() != before.ToBytes()) HDSDIFormCalls().HDSDIRecordChanged(nRack, Slot, p == 67 || p == 107 ? hcVideoDetails : hcReport);
}

// The first command stands for the whole set: once it is in the list, a repeated call adds
// nothing.
void RegisterHDSDICommands() {
    tCommandList& L = CommandList();
    if (L.Find(HDSDICommandSection, hdVideoDelay)) return;
    const uint16_t S = HDSDICommandSection;
    // One procedure serves all eight commands, since the sub-ID it is given selects the case in
    // HDSDICommand.
    auto proc = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        HDSDICommand(SubID, Index, Value, ToNetwork);
    };
    L.CreateItem(S, hdVideoDelay, "HD Video Delay frames", 0, proc, 0, 15);
    L.CreateItem(S, hdVideoDelayOn, "HD Video Delay on/off", 0, proc, 0, 1);
    L.CreateItem(S, hdAudioDelayOn, "HD Audio Delay on/off", 0, proc, 0, 1);
    L.CreateItem(S, hdAudioDelayMS, "HD Audio Delay ms", 0, proc, 0, MaxAudioDelayMS);
    L.CreateItem(S, hdAudioDelaySamples, "HD Audio Delay samples", 0, proc, 0, MaxAudioDelaySamples);
    L.CreateItem(S, hdEmbedderEnable, "HD Embedder enable", 0, proc, 0, 1);
    L.CreateItem(S, hdDeEmbedRoute, "HD De-Embed route", 0, proc, 0, 16);
    // The one range that reaches below zero, because a negative value disconnects.
    L.CreateItem(S, hdEmbedRoute, "HD Embed route", 0, proc, -16, 16);
}

} // namespace zx
