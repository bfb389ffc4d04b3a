// Writes seeds for the link fuzz targets into the folder given, one subfolder per target:
// NetMessageFuzz gets console-network messages of every type, HostLinkFuzz engine host
// frames of every report, BridgeMessageFuzz command records of the kinds the bridge hands
// over, LocalIOFuzz the local I/O board's reports, each laid out field by field; the sizes
// and sums are worked out here.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Hex(const std::string& Text) {
    std::vector<uint8_t> b;
    for (size_t i = 0; i + 1 < Text.size();) {
        if (Text[i] == ' ') {
            ++i;
            continue;
        }
        b.push_back(static_cast<uint8_t>(std::stoul(Text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return b;
}

// A net message from its fields after the size: destination, type, code, A, B and data;
// the size in front and the 16-bit sum behind.
std::vector<uint8_t> Net(const std::string& Fields) {
    std::vector<uint8_t> m = Hex(Fields);
    const uint32_t size = static_cast<uint32_t>(m.size() + 6);
    m.insert(m.begin(), {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), 0, 0});
    uint16_t sum = 0;
    for (uint8_t b : m) sum = static_cast<uint16_t>(sum + b);
    m.push_back(static_cast<uint8_t>(sum));
    m.push_back(static_cast<uint8_t>(sum >> 8));
    return m;
}

// A host frame from its command and data: length in front, 8-bit sum behind.
std::vector<uint8_t> Host(const std::string& Fields) {
    std::vector<uint8_t> m = Hex(Fields);
    m.insert(m.begin(), static_cast<uint8_t>(m.size() + 1));
    uint8_t sum = 0;
    for (uint8_t b : m) sum = static_cast<uint8_t>(sum + b);
    m.push_back(sum);
    return m;
}

// A bridge command record from its fields after the size: command group, the five bytes of the
// control (parameter, module, band, channel, channel type), index, data type and value.
std::vector<uint8_t> Bridge(const std::string& Fields) {
    std::vector<uint8_t> m = Hex(Fields);
    const size_t size = m.size() + 2;
    m.insert(m.begin(), {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8)});
    return m;
}

// A surface-protocol frame from its report and data: length in front (what follows it), 8-bit
// sum of everything before it behind.
std::vector<uint8_t> Surface(const std::string& Fields) {
    std::vector<uint8_t> m = Hex(Fields);
    m.insert(m.begin(), static_cast<uint8_t>(m.size() + 1));
    uint8_t sum = 0;
    for (uint8_t b : m) sum = static_cast<uint8_t>(sum + b);
    m.push_back(sum);
    return m;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> Parts) {
    std::vector<uint8_t> all;
    for (const auto& p : Parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

void Write(const std::filesystem::path& Folder, const std::string& Name, const std::vector<uint8_t>& Bytes) {
    std::filesystem::create_directories(Folder);
    std::ofstream(Folder / Name, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                          static_cast<std::streamsize>(Bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeLinkSeeds <folder>\n");
        return 2;
    }
    const std::filesystem::path net = std::filesystem::path(argv[1]) / "NetMessageFuzz";
    // Destination 2, type 1, code 5, A 4, B 4, then the data.
    Write(net, "audio-master-status", Net("ff 00 00 03 00 00 00 00 00 00 00 00 01 00 00 00"));
    Write(net, "enable-tallies", Net("00 00 00 04 00 00 00 00 00 00 00 00 01 00 00 00"));
    Write(net, "mirrored-status", Net("ff 00 00 05 00 00 00 00 02 00 00 00 01 00 00 00 7f 00 00 01"));
    Write(net, "file-status", Net("ff 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 05 61 2e 73 65 73 01 78"));
    Write(net, "lock-state", Net("ff 00 00 0a 00 00 00 00 00 00 00 00 03 00 01 00"));
    Write(net, "command", Net("ff 00 01 03 00 00 94 02 00 00 00 00 00 00 00 00"));
    Write(net, "command-data", Net("ff 00 02 00 00 00 94 02 00 00 00 00 03 00 00 00 01 02 03"));
    Write(net, "command-text", Net("ff 00 03 00 00 00 94 02 00 00 00 00 05 00 00 00 68 65 6c 6c 6f"));
    Write(net, "command-string", Net("ff 00 0d 00 00 00 94 02 00 00 00 00 01 00 00 00 78"));
    Write(net, "mirror-command", Net("ff 00 0a 00 00 00 94 02 00 00 00 00 01 00 00 00"));
    Write(net, "controller-value", Net("ff 00 08 01 02 00 03 01 01 00 00 00 00 00 80 3f"));
    Write(net, "controller-text", Net("ff 00 08 01 02 00 03 01 01 00 00 00 02 00 00 00 6f 6e"));
    Write(net, "controller-batch", Net("ff 00 09 00 00 00 00 00 00 00 00 00 01 02 00 03 01 00 01 00 00 00 80 3f"));
    Write(net, "meters", Net("ff 00 09 01 00 00 00 00 00 00 00 00 01 02 00 03 01 00 00 00 10 00 20 00"));
    Write(net, "file-request", Net("00 00 04 01 00 00 01 00 00 00 00 00 05 61 2e 73 65 73"));
    std::string block = "00 00 04 02 00 00 01 00 00 00 00 00 "
                        "00 00 00 00 01 00 00 00 02 00 00 00 01 00 07 00 00 00 00 00 00 00 05 61 2e 73 65 73";
    for (int i = 0; i < 150 - 28; ++i) block += " 00";
    Write(net, "file-transfer", Net(block + " 41 42"));
    std::string verify = "00 00 04 06 00 00 00 00 00 00 00 00 00";
    for (int i = 0; i < 127; ++i) verify += " 00";
    Write(net, "session-verify", Net(verify + " 00 00 00"));
    // A text command of 21 bytes whose length field says 2^32 - 1.
    Write(net, "short-text", Hex("15 00 00 00 00 00 02 00 00 00 00 00 eb 00 00 00 ff ff ff ff 03"));
    Write(net, "two-in-a-row", Join({Net("ff 00 00 03 00 00 00 00 00 00 00 00 01 00 00 00"),
                                     Net("ff 00 01 03 00 00 94 02 00 00 00 00 01 00 00 00")}));

    const std::filesystem::path host = std::filesystem::path(argv[1]) / "HostLinkFuzz";
    Write(host, "ayt", Host("00"));
    Write(host, "error", Host("02 02"));
    Write(host, "status", Host("3c 01 05 32 30 32 36 31 32 31 36 31 38"));
    Write(host, "sample-rate", Host("3d 02 80 bb 00 00"));
    Write(host, "reset-engine", Host("3e 00"));
    Write(host, "temperature", Host("41 28"));
    Write(host, "voltages", Host("42 32 21 0c 0c 78 78 32"));
    Write(host, "address-and-mask", Join({Host("44 0a 00 00 01"), Host("45 ff ff ff 00")}));
    Write(host, "udp-tcp", Host("46 01"));
    Write(host, "recovery-state", Host("50 02 00"));
    Write(host, "versions", Host("51 00 00 00 01 00 00 00 02 00 00 00 03"));
    Write(host, "update-reply", Host("27 01 02 03"));
    // A frame cut short, then two reports.
    Write(host, "cut-then-reports", Join({Hex("0a 3c 01"), Host("41 28"), Host("00")}));

    const std::filesystem::path bridge = std::filesystem::path(argv[1]) / "BridgeMessageFuzz";
    // Input 2's fader to 0.25.
    Write(bridge, "fader", Bridge("01 00 21 0c 00 02 01 00 00 00 00 01 00 00 80 3e 00 00"));
    // Console commands (group 206): section and command in the control, then index, type, value.
    Write(bridge, "snapshots-panel", Bridge("ce 00 00 00 00 08 07 00 00 00 00 00 01 00 00 00 00 00"));
    Write(bridge, "fire-next-snapshot", Bridge("ce 00 e9 00 00 08 07 00 00 00 00 00 00 00 00 00 00 00"));
    Write(bridge, "macros-panel", Bridge("ce 00 00 00 00 fe 01 00 00 00 00 00 01 00 00 00 00 00"));
    Write(bridge, "recall-macro", Bridge("ce 00 c8 00 00 fe 01 01 00 00 00 00 00 00 00 00 00 00"));
    Write(bridge, "rename-macro-text", Bridge("ce 00 cd 00 00 fe 01 00 00 00 00 04 61 62 63 00 00 00"));
    Write(bridge, "transport-panel", Bridge("ce 00 00 00 00 ff 00 00 00 00 00 00 01 00 00 00 00 00"));
    Write(bridge, "setlists", Bridge("ce 00 00 00 00 45 07 00 00 00 00 00 01 00 00 00 00 00"));
    Write(bridge, "automation", Bridge("ce 00 00 00 00 4c 04 00 00 00 00 00 01 00 00 00 00 00"));
    Write(bridge, "snapshot-midi", Bridge("ce 00 00 00 00 48 0d 00 00 00 00 00 01 00 00 00 00 00"));
    // External control of input 1 (module 19).
    Write(bridge, "external-channel", Bridge("01 00 01 13 00 01 01 00 00 00 00 01 00 00 80 3f 00 00"));

    const std::filesystem::path lio = std::filesystem::path(argv[1]) / "LocalIOFuzz";
    // The first byte picks the pieces the bytes arrive in (its value modulo 64, plus 1).
    const std::vector<uint8_t> whole = {63}, single = {0};
    Write(lio, "program-change", Join({whole, Surface("22 c0 05")}));
    Write(lio, "snapshot-pair", Join({whole, Surface("22 bf 10 02")}));
    Write(lio, "fire-next-previous", Join({whole, Surface("25 bf 13 7f"), Surface("22 bf 13 7e")}));
    Write(lio, "sysex", Join({whole, Surface("25 f0 7e 7f 06 01 f7")}));
    Write(lio, "voltages", Join({whole, Surface("53 78 78 32 0c 0c 78 78 32 1f")}));
    Write(lio, "gpi-map", Join({whole, Surface("1b 01 00 01")}));
    Write(lio, "relays-and-links", Join({whole, Surface("1a 18"), Surface("52 60")}));
    Write(lio, "byte-by-byte", Join({single, Surface("22 bf 10 01"), Surface("1a 10")}));
    // A bad sum, then a good report.
    Write(lio, "damaged-then-good", Join({whole, Hex("04 22 bf 10 00"), Surface("22 bf 10 03")}));
    return 0;
}
