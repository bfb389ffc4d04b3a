#include "snapshots/MIDIDevices.h"

#include <string>

#include "foundation/PXLists.h"

namespace zx {

void tMIDIDeviceRec::ToBytes(uint8_t* out) const {
    Name.ToBytes(out);
    out[16] = Channel;
    out[17] = Port;
    out[18] = Options;
}

tMIDIDeviceRec tMIDIDeviceRec::FromBytes(const uint8_t* in) {
    tMIDIDeviceRec r;
    r.Name.FromBytes(in);
    r.Channel = in[16];
    r.Port = in[17];
    r.Options = in[18];
    return r;
}

tMIDIDeviceTable DefaultMIDIDeviceTable() {
    tMIDIDeviceTable t;
    for (int32_t i = 0; i < MIDIDeviceCount; ++i) {
        tMIDIDeviceRec& r = t[static_cast<size_t>(i)];
        r.Port = static_cast<uint8_t>('A' + i / 16);
        r.Channel = static_cast<uint8_t>(i % 16);
        r.Name = std::string(1, static_cast<char>(r.Port)) + std::to_string(r.Channel + 1);
        r.Options = mdoCountFromOne;
    }
    return t;
}

tMIDIDevices::tMIDIDevices() : Table(DefaultMIDIDeviceTable()) {}

tMIDIDeviceTable& MIDIDeviceTable() { return Session().Part<tMIDIDevices>().Table; }

void ResetMIDIDevices() { MIDIDeviceTable() = DefaultMIDIDeviceTable(); }

tMIDIDeviceRec* MIDIDevice(int32_t Slot) {
    if (Slot < 1 || Slot > MIDIDeviceCount) return nullptr;
    return &MIDIDeviceTable()[static_cast<size_t>(Slot - 1)];
}

void LoadMIDIDeviceTable(tPXStream& S) {
    std::array<uint8_t, MIDIDeviceTableSize> b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    tMIDIDeviceTable& t = MIDIDeviceTable();
    for (size_t i = 0; i < t.size(); ++i) t[i] = tMIDIDeviceRec::FromBytes(b.data() + i * tMIDIDeviceRec::StoredSize);
}

void StoreMIDIDeviceTable(tPXStream& S) {
    std::array<uint8_t, MIDIDeviceTableSize> b{};
    const tMIDIDeviceTable& t = MIDIDeviceTable();
    for (size_t i = 0; i < t.size(); ++i) t[i].ToBytes(b.data() + i * tMIDIDeviceRec::StoredSize);
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

} // namespace zx
