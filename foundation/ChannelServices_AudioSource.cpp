// Audio sources and their feed matrices.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/ChannelServices.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/MonitorMatrix.h"
#include "foundation/SharedState.h"

namespace zx {

namespace {

// Index of each mode's first node; the legs follow it. Mode 1 has node 0, mode 2 nodes 1 and 2,
// mode 3 nodes 3 to 5, mode 4 nodes 6 to 9. Modes 5 and 6 share the block from 10, modes 7 and 8
// the one from 16, the smaller mode leaving the last node unused. The same numbering serves for
// source rows and destination columns.
constexpr std::array<uint8_t, 9> kNodeOffset = {0, 0, 1, 3, 6, 10, 10, 16, 16};   // by mode 1..8

// The normal default gains: per source node (row) the non-zero destination nodes, written
// "nodes: gain; ..." with "a to b" for a run.
constexpr std::array<const char*, FeedMatrixNodeCount> kNormalFeedTable = {
    /* 0 */ "0: 1.0; 1, 2, 3, 5, 6, 8, 10, 12, 16, 20: 0.7079",
    /* 1 */ "0: 0.5012; 1: 1.0; 3, 6, 10, 16: 0.8913; 4, 7, 11, 18: 0.3981; 9: 0.2511; 13, 21: 0.3548; 15, 23: 0.5012",
    /* 2 */ "0: 0.5012; 2: 1.0; 5, 8, 12, 20: 0.8913; 4, 7, 11, 18: 0.3981; 9: 0.2511; 14, 22: 0.3548; 15, 23: 0.5012",
    /* 3 */ "0: 0.2511; 1: 0.4467; 3, 6, 10, 16: 1.0",
    /* 4 */ "0: 0.2511; 1, 2: 0.3162; 4, 7, 11, 18: 1.0",
    /* 5 */ "0: 0.2511; 2: 0.4467; 5, 8, 12, 20: 1.0",
    /* 6 */ "0: 0.2511; 1: 0.4467; 3, 6, 10, 16: 1.0",
    /* 7 */ "0: 0.2511; 1, 2: 0.3162; 4, 7, 11, 18: 1.0",
    /* 8 */ "0: 0.2511; 2: 0.4467; 5, 8, 12, 20: 1.0",
    /* 9 */ "0: 0.2511; 1, 2: 0.2371; 9: 1.0; 13, 14, 21, 22: 0.7079; 15, 23: 0.5012",
    /* 10 */ "0: 0.1778; 1: 0.3162; 3, 6, 10, 16: 1.0",
    /* 11 */ "0: 0.1778; 1, 2: 0.2239; 4, 7, 11, 18: 1.0",
    /* 12 */ "0: 0.1778; 2: 0.3162; 5, 8, 12, 20: 1.0",
    /* 13 */ "0: 0.1778; 1: 0.1585; 9: 0.5012; 13, 21: 1.0",
    /* 14 */ "0: 0.1778; 2: 0.1585; 9: 0.5012; 14, 22: 1.0",
    /* 15 */ "0: 0.1778; 1, 2: 0.3162; 3 to 8: 0.3548; 15, 23: 1.0",
    /* 16 */ "0: 0.1259; 1: 0.3162; 3, 6, 10, 16: 1.0",
    /* 17 */ "0: 0.1259; 1: 0.3162; 3, 4, 6, 7, 10, 11: 0.7079; 17: 1.0",
    /* 18 */ "0: 0.1259; 1, 2: 0.2239; 4, 7, 11, 18: 1.0",
    /* 19 */ "0: 0.1259; 2: 0.3162; 4, 5, 7, 8, 11, 12: 0.7079; 19: 1.0",
    /* 20 */ "0: 0.1259; 2: 0.3162; 5, 8, 12, 20: 1.0",
    /* 21 */ "0: 0.1259; 1: 0.1585; 9: 0.5012; 13, 21: 1.0",
    /* 22 */ "0: 0.1259; 2: 0.1585; 9: 0.5012; 14, 22: 1.0",
    /* 23 */ "0: 0.1259; 1, 2: 0.3162; 3 to 8: 0.3548; 15, 23: 1.0",
};

// Turns one row of text into 24 gains; nodes the text doesn't name stay 0. Node numbers are
// gathered until a colon, then all of them take the gain behind it. The numbers index the row
// directly, so the text must keep them within 0 to 23.
tMatrixNodes ParseFeedRow(const char* text) {
    tMatrixNodes row{};
    std::vector<int> nodes;
    const char* p = text;
    while (*p) {
        char* end;
        long v = std::strtol(p, &end, 10);
        p = end;
        while (*p == ' ') ++p;
        // A run includes both ends: "3 to 8: 0.3548" gathers 3, 4, 5, 6, 7 and 8 before the gain
        // is read.
        if (std::strncmp(p, "to ", 3) == 0) {
            long last = std::strtol(p + 3, &end, 10);
            for (long n = v; n <= last; ++n) nodes.push_back(static_cast<int>(n));
            p = end;
        } else {
            nodes.push_back(static_cast<int>(v));
        }
        while (*p == ' ' || *p == ',') ++p;
        if (*p == ':') {
            float gain = std::strtof(p + 1, &end);
            for (int n : nodes) row[static_cast<size_t>(n)] = gain;
            // The next group must start empty. In row 0, node 0 would otherwise lose its 1.0 to
            // the 0.7079 of the second group.
            nodes.clear();
            p = end;
            while (*p == ' ' || *p == ';') ++p;
        }
    }
    return row;
}

using tFeedTable = std::array<tMatrixNodes, FeedMatrixNodeCount>;

const tFeedTable& NormalFeedTable() {
    // Parsed once, at the first use; the static keeps the returned reference valid for later
    // callers.
    static const tFeedTable table = [] {
        tFeedTable t{};
        for (size_t r = 0; r < t.size(); ++r) t[r] = ParseFeedRow(kNormalFeedTable[r]);
        return t;
    }();
    return table;
}

// The solo table differs in three rows: the stereo legs feed their own side only, and the
// surround leg of LCRS feeds no LFE.
const tFeedTable& SoloFeedTable() {
    static const tFeedTable table = [] {
        tFeedTable t = NormalFeedTable();
        // A parsed row replaces the whole normal row, so nodes not named here, such as 4 and 9,
        // drop to 0 and don't keep their normal gain.
        t[1] = ParseFeedRow("0: 0.5012; 1, 3, 6, 10, 16: 1.0");
        t[2] = ParseFeedRow("0: 0.5012; 2, 5, 8, 12, 20: 1.0");
        // Row 9 is leg 3 of mode 4. Nodes 15 and 23 are the sixth leg of mode 6 and the eighth of
        // mode 8; the other gains of the row stay normal.
        t[9][15] = 0.0f;
        t[9][23] = 0.0f;
        return t;
    }();
    return table;
}

const tMatrixNodes& FeedRow(uint8_t Row, bool ForSolo) {
    const tFeedTable& t = ForSolo ? SoloFeedTable() : NormalFeedTable();
    // A row number past the table, such as 24 from mode 8 with signal 8, falls back to row 0, the
    // mono source.
    return t[Row < FeedMatrixNodeCount ? Row : 0];
}

// Gain of a switched-on node whose normal default is 0, by source mode and destination mode.
float FallbackFeedGain(uint8_t SourceMode, uint8_t DestMode) {
    // One column each for destination modes 1 and 2, and a shared one for 3 to 8.
    struct tRow { float Mono, Stereo, Wider; };
    static constexpr std::array<tRow, 9> rows = {{
        {0, 0, 0},
        {1.0f, 1.0f, 1.0f},
        {0.5012f, 1.0f, 0.8913f},
        {0.2511f, 0.4467f, 1.0f}, {0.2511f, 0.4467f, 1.0f},
        {0.1778f, 0.3162f, 1.0f}, {0.1778f, 0.3162f, 1.0f},
        {0.1259f, 0.3162f, 1.0f}, {0.1259f, 0.3162f, 1.0f},
    }};
    // Keeps the index inside the table; a mode outside 1 to 8 on either side gives no gain.
    if (SourceMode < 1 || SourceMode > 8 || DestMode < 1 || DestMode > 8) return 0.0f;
    const tRow& r = rows[SourceMode];
    return DestMode == 1 ? r.Mono : DestMode == 2 ? r.Stereo : r.Wider;
}

} // namespace

float tFeedMatrix::FallbackGain(uint8_t SourceMode, uint8_t DestMode) { return FallbackFeedGain(SourceMode, DestMode); }

// ---- tFeedMatrix

tFeedMatrix::tFeedMatrix(uint8_t aDefaultMode, uint8_t aDefaultSignal)
    : DefaultMode(aDefaultMode), DefaultSignal(aDefaultSignal) {
    // The defaults depend on the mode and signal, which the initialisers have already set.
    SetDefaults();
}

// Fields are read in exactly the order in which Store writes them; a change to one needs the same
// change in the other, or every later value in the stream shifts.
tFeedMatrix::tFeedMatrix(tPXStream& S) {
    SignalID = S.ReadValue<int32_t>();
    DefaultMode = S.ReadValue<uint8_t>();
    DefaultSignal = S.ReadValue<uint8_t>();
    SocketSwitches = S.ReadValue<uint8_t>();
    uint8_t raw[NodeRecordSize];
    S.ReadLen(raw, NodeRecordSize);
    for (size_t i = 0; i < Nodes.size(); ++i) Nodes[i] = tPXStream::FromLE<float>(raw + 4 * i);
    AssignedInput = 0;
    // Older files hold the channel type in the route's top byte under an earlier numbering. Only
    // that byte is converted: in 0x05000100 the 5 goes through UpgradeChannelType and 0x000100 is
    // kept. The work is done unsigned so that shifting the top byte doesn't involve the sign.
    if (S.Context.FileVersion < 900) {
        const uint32_t u = static_cast<uint32_t>(SignalID);
        const uint8_t type = UpgradeChannelType(static_cast<uint8_t>(u >> 24));
        SignalID = static_cast<int32_t>((static_cast<uint32_t>(type) << 24) | (u & 0x00FFFFFF));
    }
}

void tFeedMatrix::Store(tPXStream& S) const {
    S.WriteValue<int32_t>(SignalID);
    S.WriteValue<uint8_t>(DefaultMode);
    S.WriteValue<uint8_t>(DefaultSignal);
    S.WriteValue<uint8_t>(SocketSwitches);
    uint8_t raw[NodeRecordSize];
    // The gains are written as little-endian floats of 4 bytes, 96 bytes in all, so the record
    // doesn't depend on the machine's byte order.
    for (size_t i = 0; i < Nodes.size(); ++i) tPXStream::ToLE<float>(Nodes[i], raw + 4 * i);
    S.WriteLen(raw, NodeRecordSize);
}

uint8_t tFeedMatrix::NodeIndex(uint8_t DestMode, uint8_t DestSignal) {
    // Mode 4 with signal 3 gives 6 + 3 = 9. A mode above 8 is taken as offset 0. The signal isn't
    // held to the mode's leg count: mode 2 with signal 2 would give 3, the first node of mode 3,
    // so callers must pass a leg the mode has.
    return static_cast<uint8_t>(kNodeOffset[DestMode <= 8 ? DestMode : 0] + DestSignal);
}

float tFeedMatrix::GetNodeGain(uint8_t DestMode, uint8_t DestSignal) const {
    const uint8_t n = NodeIndex(DestMode, DestSignal);
    // An index past the last node reads as silence here, and SetNodeGain ignores it.
    return n < FeedMatrixNodeCount ? Nodes[n] : 0.0f;
}

void tFeedMatrix::SetNodeGain(uint8_t DestMode, uint8_t DestSignal, float aGain) {
    const uint8_t n = NodeIndex(DestMode, DestSignal);
    if (n < FeedMatrixNodeCount) Nodes[n] = aGain;
}

void tFeedMatrix::SwitchNode(uint8_t DestMode, uint8_t DestSignal, bool isOn) {
    float gain = 0.0f;
    if (isOn) {
        gain = DefaultNodeGain(DestMode, DestSignal, false);
        // Example: a source leg of mode 4, signal 0 uses row 6, which has no gain for node 2 (mode
        // 2, signal 1). Switching that node on therefore gives 0.4467 from the fallback table;
        // without it the node would stay silent though switched on.
        if (gain == 0.0f) gain = FallbackFeedGain(DefaultMode, DestMode);
    }
    SetNodeGain(DestMode, DestSignal, gain);
}

float tFeedMatrix::DefaultNodeGain(uint8_t DestMode, uint8_t DestSignal, bool ForSolo) const {
    const uint8_t n = NodeIndex(DestMode, DestSignal);
    // The leg's own mode and signal choose the row, the destination chooses the column.
    return n < FeedMatrixNodeCount ? FeedRow(NodeIndex(DefaultMode, DefaultSignal), ForSolo)[n] : 0.0f;
}

// Overwrites all 24 nodes, including gains set by hand.
void tFeedMatrix::SetDefaults(bool ForSolo) { Nodes = FeedRow(NodeIndex(DefaultMode, DefaultSignal), ForSolo); }

// ---- tAudioSource

tAudioSource::tAudioSource(uint8_t aStereoMode) : tPXList(aStereoMode, "AudioSource"), StereoMode(aStereoMode) {
    // The mode number is also the leg count: mode 6 makes six matrices with signals 0 to 5, which
    // take their defaults from rows 10 to 15.
    for (uint8_t i = 0; i < aStereoMode; ++i) Add(std::make_unique<tFeedMatrix>(aStereoMode, i));
}

tAudioSource::tAudioSource(tPXStream& S) : tPXList(0, "AudioSource") {
    // Called from the body and not from the base constructor, because only here does the virtual
    // LoadItem resolve to this class. The three fields after the list follow in the order of
    // Store.
    Load(S);
    Description = "AudioSource";
    StereoMode = S.ReadValue<uint8_t>();
    Name = S.StrRead();
    AssignedButton = S.ReadValue<uint8_t>();
}

tAudioSource::~tAudioSource() {
    // Done while the legs still exist: the base list that owns them is destroyed only after this
    // body, so ForgetSource gets a source that is still whole.
    if (ConnectedMatrix) ConnectedMatrix->ForgetSource(*this);
}

tFeedMatrix* tAudioSource::GetFeedMatrix(int32_t anIndex) const {
    return anIndex >= 0 && anIndex < Count() ? Items(anIndex) : nullptr;
}

void tAudioSource::CopyNodesFrom(const tAudioSource& aSource) {
    const int32_t n = std::min(Count(), aSource.Count());
    // Legs pair up by position. From a stereo source to one of six legs, legs 0 and 1 take new
    // gains and the other four keep theirs.
    for (int32_t i = 0; i < n; ++i) Items(i)->Nodes = aSource.Items(i)->Nodes;
}

void tAudioSource::SetSourceRoutes(const tChannel& SourceChannel) {
    const uint16_t id = SourceChannel.DataRec.ID;
    const uint8_t type = static_cast<uint8_t>(id >> 8);
    const bool bus = type == ctAuxOutputs || type == ctGroupOutputs || type == ctSolo;
    const tConsole* console = Console();
    // The channel ID becomes the upper half of the route: type in the top byte, channel number
    // below it. An ID of 0x0503 starts at 0x05030000.
    int32_t r = static_cast<int32_t>(static_cast<uint32_t>(id) << 16);
    // Bounded by both sides; legs of this source beyond the channel's own keep the route they had.
    const int32_t legs = std::min<int32_t>(SourceChannel.DataRec.StereoMode, Count());
    for (int32_t i = 0; i < legs; ++i) {
        Items(i)->SignalID = r;
        // On a bus the leg is counted in the second-lowest byte: 0x05030000, then 0x05030100.
        // Other channels ask the console for the next socket in the chain, and without a console
        // the legs after the first get route 0.
        if (bus) r += 256;
        else r = console ? console->FindNextSocketRoute(r) : 0;
    }
}

bool tAudioSource::IsBuss() const {
    // An empty source has no leg 0 to look at.
    if (Count() == 0) return false;
    const uint8_t type = static_cast<uint8_t>(static_cast<uint32_t>(Items(0)->SignalID) >> 24);
    // Solo channels don't count here, although SetSourceRoutes steps through their legs as on a
    // bus.
    return type == ctAuxOutputs || type == ctGroupOutputs || type == ctBusses;
}

void tAudioSource::Store(tPXStream& S) const {
    tPXList::Store(S);
    S.WriteValue<uint8_t>(StereoMode);
    S.StrWrite(Name.str());
    S.WriteValue<uint8_t>(AssignedButton);
}

std::unique_ptr<tFeedMatrix> tAudioSource::LoadItem(tPXStream& S) {
    // The ID that StoreItem wrote in front of the matrix must be taken off the stream first, since
    // the reading constructor starts at SignalID.
    S.CheckObjectID(FeedMatrixObjectID, "FeedMatrix");
    return std::make_unique<tFeedMatrix>(S);
}

void tAudioSource::StoreItem(tPXStream& S, const tFeedMatrix& Item) const {
    S.WriteObjectID(FeedMatrixObjectID);
    Item.Store(S);
}

} // namespace zx
