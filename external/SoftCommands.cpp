/*
 * Keeps the list of soft commands, each a control with a name and a protocol binding, and passes
 * changes on to the cue relay and to other consoles. UpdateCommand is the centre: it finds or
 * creates the command, fills its binding, then tells the relay and, if asked, broadcasts a block.
 * A block from another console is checked by ReceiveSoftCommandBlock and ends in the same
 * UpdateCommand with broadcasting off. The list belongs to the session and is replaced as a whole
 * when its section loads, which needs the section's object ID first.
 */
#include "external/SoftCommands.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "external/CueRelayCalls.h"
#include "external/ExternalControlFormCalls.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/ResponseCurves.h"
#include "platform/Exceptions.h"

namespace zx {

namespace {

// A block holds the record at 0, the binding at 48, the two text lengths at 72 and 76, and the
// texts from here on. SoftCommandBlock and ReceiveSoftCommandBlock must agree on these offsets.
constexpr size_t BlockTextsAt = 80;

// Rotaries and the fader: continuous values.
bool IsContinuousParameter(uint8_t Parameter) {
    switch (Parameter) {
        case 10: case 12: case 14: case 16: case 18: case 20: case 22: case 24: case 33: return true;
        default: return false;
    }
}

// The console's linear percent seed: soft channel controls run 0..1 in percent.
const tResponseLUT& PercentResponse() {
    // Positions 127 and 128 both give 0.5, so the middle of the 0..255 range is exactly one half.
    static constexpr tResponsePoint Points[] = {{0, 0.0f}, {127, 0.5f}, {128, 0.5f}, {255, 1.0f}};
    static const tResponseSeed Seed{cv_Lin, "%", 4, Points};
    return *ResponseLUTManager().GetResponseLUT(Seed);
}

// The position in this table is the index SoftCommandTargetIndex returns, so entries must not
// move. Entry 10 is blank and keeps the later ones in place.
constexpr const char* TargetNames[14] = {"Fader",        "Mute",        "Master Fader", "Master Mute", "Pan",
                                         "PFL",          "Bus Fader",   "Console Name", "Console Info",
                                         "Fire Snapshot", "",           "Fader Name",   "Master PFL",  "Master Name"};

// The sizes are compared first so that one index serves both texts. The casts matter because
// std::tolower is undefined for negative characters, which 8-bit letters can be.
bool SameTextIgnoringCase(const std::string& a, const char* b) {
    const std::string bs(b);
    if (a.size() != bs.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(bs[i])))
            return false;
    return true;
}

// The command as it is kept in memory, for the network block (its list word means nothing
// to the receiver and goes as 0).
std::array<uint8_t, tSoftCommandRec::MemorySize> MemoryBytes(const tSoftCommandRec& C) {
    std::array<uint8_t, tSoftCommandRec::MemorySize> b{};
    const auto stored = C.ToBytes();
    std::copy(stored.begin(), stored.end(), b.begin());
    return b;
}

void IgnoreValueOnly(tCommandList*, uint16_t, int32_t, int32_t, bool) {
    // The program travels as a data block (ReceiveSoftCommandBlock); a bare value holds none.
}

} // namespace

// ---- The record ----

std::array<uint8_t, tSoftCommandRec::StoredSize> tSoftCommandRec::ToBytes() const {
    // Layout: control ID in bytes 0 to 4, the flag at 5, filler at 6, the name from 8 and the
    // default value at 40. Older files end before the default value, so the fields ahead of it
    // must stay where they are.
    std::array<uint8_t, StoredSize> b{};
    const auto id = ControlID.ToBytes();
    std::copy(id.begin(), id.end(), b.begin());
    b[5] = UseDefaultOSC ? 1 : 0;
    tPXStream::ToLE(filler, b.data() + 6);
    Name.ToBytes(b.data() + 8);
    tPXStream::ToLE(DefaultValue, b.data() + 40);
    return b;
}

void tSoftCommandRec::SetFromBytes(const uint8_t* b) {
    ControlID = tControlID::FromBytes(b);
    UseDefaultOSC = b[5] != 0;
    filler = tPXStream::FromLE<uint16_t>(b + 6);
    Name.FromBytes(b + 8);
    DefaultValue = tPXStream::FromLE<float>(b + 40);
}

// ---- The list ----

int CompareSoftCommandKeys(const tControlID& a, const tControlID& b) {
    // The group decides first, then the ID as a signed number, so an ID with its top bit set sorts
    // before zero. FindCommand searches by this order. Comparing instead of subtracting avoids
    // overflow.
    if (a.Group() != b.Group()) return a.Group() < b.Group() ? -1 : 1;
    const int32_t x = static_cast<int32_t>(a.ID32());
    const int32_t y = static_cast<int32_t>(b.ID32());
    return x < y ? -1 : (x > y ? 1 : 0);
}

tSoftCommandList::tSoftCommandList() : tSortedList(60, "SoftCommandList", CompareSoftCommandKeys) {}

tSoftCommandList::tSoftCommandList(tPXStream& S) : tSortedList(60, "SoftCommandList", CompareSoftCommandKeys) {
    Load(S);
    // The relay learns of loaded commands here, once the whole list has been read.
    for (const tSoftCommandRec* c : *this) UpdateCueRelay(c);
}

// Looks for the exact channel first, then for an entry with channel 0, which serves the channels
// without one of their own. A lookup for channel 7 therefore falls back to 0, while one for
// channel 0 is tried once. The channel type is reduced to its main type before either search.
pSoftCommandRec tSoftCommandList::FindCommand(const tControlID& ControlID) const {
    tControlID key = ControlID;
    key.ChannelType = MainChannelType(ControlID.IDhi());
    int at = 0;
    if (Search(key, at)) return Items(at);
    if (key.Channel == 0) return nullptr;
    key.Channel = 0;
    return Search(key, at) ? Items(at) : nullptr;
}

// With a binding, the value is spread over the binding's range and its data type decides on
// decimals: 0.75 over 0..200 is 150, shown as 150.0 for data type 1 and as 150 otherwise. Without
// a binding the value stays unscaled and the parameter decides.
std::string tSoftCommandList::GetStringValue(const tControlID& ControlID, float Value) const {
    const tSoftCommandRec* c = FindCommand(ControlID);
    const tProtocolRec* p = c ? c->Binding() : nullptr;
    double x = Value;
    bool floating = IsContinuousParameter(ControlID.Parameter);
    if (p) {
        x = p->MinValue + static_cast<double>(Value) * (static_cast<double>(p->MaxValue) - p->MinValue);
        floating = p->DataType == 1;
    }
    char text[64];
    if (floating) {
        // The magnitude picks the decimals, so negative values get as many as positive ones: 5
        // gives 5.00, 123.4 stays 123.4 and 1234.6 gives 1235. The choice is made before rounding,
        // so 99.999 is shown as 100.00.
        const double a = std::fabs(x);
        const char* format = a >= 1000 ? "%-4.0f" : (a >= 100 ? "%-3.1f" : "%-2.2f");
        std::snprintf(text, sizeof text, format, x);
    } else {
        // Halves go to the even neighbour.
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(std::nearbyint(x)));
    }
    return std::string(text).substr(0, 31);
}

// There are three ways in: a command without a binding gets one, a bound command is changed in
// place, and an unknown control gets a new command. All three meet at the common steps that set
// flags, channel range and name. The returned command stays owned by the list.
pSoftCommandRec tSoftCommandList::UpdateCommand(const tControlID& ControlID, const std::string& Name,
                                                uint8_t ProtocolType, uint8_t DataType,
                                                const std::string& SendCommand, std::string ReceiveCommand,
                                                float MinValue, float MaxValue, float DefaultValue,
                                                bool UseDefaultOSC, bool ToNetwork) {
    // Done before anything is stored, so the binding, the relay and the network block all see the
    // emptied receive text.
    if (ReceiveCommand == SendCommand) ReceiveCommand.clear();
    tSoftCommandRec* c = FindCommand(ControlID);
    if (c && !c->Binding()) {
        // Stored without a binding: it gets one before it is changed.
        if (!c->Protocols) c->Protocols = std::make_unique<tProtocolList>(1, "ProtocolList");
        c->Protocols->AddProtocol(ProtocolType, DataType, MinValue, MaxValue, SendCommand, ReceiveCommand);
    } else if (c) {
        tProtocolRec* p = c->Binding();
        if (p->ProtocolType != ProtocolType) {
            // The bridge drops the old binding first.
            p->Data.clear();
            p->RxData.clear();
            // This call must come while the binding still has its old protocol type and already
            // has empty texts; after the type is overwritten the relay could no longer be told
            // which binding to drop.
            UpdateCueRelay(c);
        }
        p->ProtocolType = ProtocolType;
        p->DataType = DataType;
        p->MinValue = MinValue;
        p->MaxValue = MaxValue;
        // The cut at 255 keeps the text within the length a receiving console accepts in a block.
        p->Data = SendCommand.substr(0, 255);
        p->RxData = ReceiveCommand.substr(0, 255);
    } else {
        auto fresh = std::make_unique<tSoftCommandRec>();
        // The control ID is the sort key, so it must be set before the command is added.
        fresh->ControlID = ControlID;
        fresh->Protocols = std::make_unique<tProtocolList>(1, "ProtocolList");
        fresh->Protocols->AddProtocol(ProtocolType, DataType, MinValue, MaxValue, SendCommand, ReceiveCommand);
        // The plain pointer is taken before the move, which leaves fresh empty.
        c = fresh.get();
        Add(std::move(fresh));
    }
    // Without a text to send, default OSC is switched on whatever the caller asked for.
    c->UseDefaultOSC = UseDefaultOSC || SendCommand.empty();
    c->Name = Name;
    c->DefaultValue = DefaultValue;
    tProtocolRec* p = c->Binding();
    // Bit 0 is set in every case and bit 1 for OSC, giving 3 for OSC and 1 for other protocols.
    p->Flags = static_cast<uint16_t>(1 | (p->ProtocolType == ptOSC ? 2 : 0));
    // A soft channel's binding covers just its own channel, so channel 7 gives start 7 and count
    // 1. Other types get start 1 and count 0.
    if (ControlID.ChannelType == ctSoftChannels) {
        p->StartChannel = ControlID.Channel;
        p->ChannelCount = 1;
    } else {
        p->StartChannel = 1;
        p->ChannelCount = 0;
    }
    // Comes after the last field is set, because the relay is given the name, the range and the
    // texts as they stand now.
    UpdateCueRelay(c);
    // Received blocks come through with ToNetwork false, so consoles do not send the same change
    // back and forth.
    if (ToNetwork) UpdateNetwork(*c);
    return c;
}

// Does nothing for a command without a binding or when no relay is present. Otherwise a soft
// channel's bridge command is created first, then enabled and stored; other channel types skip the
// creation.
void tSoftCommandList::UpdateCueRelay(const tSoftCommandRec* Command) {
    if (!Command) return;
    const tProtocolRec* p = Command->Binding();
    if (!p || !CueRelayPresent()) return;
    const tControlID& id = Command->ControlID;
    const int32_t kind = IsContinuousParameter(id.Parameter) ? 1 : (id.Parameter == 255 ? 4 : 0);
    // Soft channels go to the relay whatever the options say; other types need the bit with value
    // 2 in ExternalOptions.
    if (id.ChannelType == ctSoftChannels)
        CreateBridgeCommand(id, ctSoftChannels, kind, 0.0f, 1.0f, Command->Name.str(), &PercentResponse());
    else if (!(ConsoleMapGlobals().ConsoleRec.ExternalOptions & 2))
        return;   // generic OSC channel control is off
    EnableBridgeCommand(id, id.ChannelType, Command->UseDefaultOSC);
    StoreBridgeCommand(id, id.ChannelType, p->StartChannel, p->ChannelCount, p->DataType, p->MinValue, p->MaxValue, 0,
                       p->ProtocolType, p->Data, p->RxData);
}

void tSoftCommandList::UpdateNetwork(const tSoftCommandRec& Command) {
    const std::vector<uint8_t> block = SoftCommandBlock(Command);
    LinkCalls().NetBroadcastCommandData(SoftCommandSection, SoftChannelProgramCommand, 0, block);
}

std::unique_ptr<tSoftCommandRec> tSoftCommandList::LoadItem(tPXStream& S) {
    auto c = std::make_unique<tSoftCommandRec>();
    std::array<uint8_t, tSoftCommandRec::StoredSize> b{};
    const uint16_t V = S.Context.FileVersion;
    // Older files hold 40 bytes, up to the end of the name. The buffer starts zeroed, so their
    // default value loads as 0.
    if (V >= SoftCommandDefaultVersion) S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    else S.ReadBytes(b.data(), 40);
    c->SetFromBytes(b.data());
    // Old channel types are converted before the list gets the command, since FindCommand searches
    // by the current ones.
    if (V < SoftCommandChannelTypesVersion) c->ControlID.ChannelType = UpgradeChannelType(c->ControlID.ChannelType);
    if (S.ReadValue<uint16_t>() == SoftCommandProtocolMarker) c->Protocols = std::make_unique<tProtocolList>(S);
    return c;
}

void tSoftCommandList::StoreItem(tPXStream& S, const tSoftCommandRec& Item) const {
    const auto b = Item.ToBytes();
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
    // The word is written even without protocols, because LoadItem reads it for each command; any
    // value but the marker means that no protocol list follows.
    S.WriteValue<uint16_t>(Item.Protocols ? SoftCommandProtocolMarker : 0);
    if (Item.Protocols) Item.Protocols->Store(S);
}

// The session's part must already hold a list, as the pointer is followed without a test.
tSoftCommandList& SoftCommandList() { return *Session().Part<tSoftCommandsPart>().List; }

void LoadSoftCommandsSection(tPXStream& S) {
    S.CheckObjectID(SoftCommandsObjectID, "SoftCommandsList");
    // The new list is read completely before it replaces the old one, so an exception while
    // reading leaves the old list in place.
    auto list = std::make_unique<tSoftCommandList>(S);
    Session().Part<tSoftCommandsPart>().List = std::move(list);
}

void StoreSoftCommandsSection(tPXStream& S) {
    S.WriteObjectID(SoftCommandsObjectID);
    SoftCommandList().Store(S);
}

// ---- Command 560/1 ----

std::vector<uint8_t> SoftCommandBlock(const tSoftCommandRec& Command) {
    // A command without a binding is sent with a default one and two empty texts, which keeps the
    // block's layout the same.
    tProtocolRec none;
    const tProtocolRec& p = Command.Binding() ? *Command.Binding() : none;
    const std::string data = p.Data.substr(0, 255);
    const std::string rx = p.RxData.substr(0, 255);
    // The texts follow each other without a separator, and one zero byte ends the block: texts of
    // 12 and 0 bytes make 80 + 12 + 0 + 1 = 93 bytes.
    std::vector<uint8_t> block(BlockTextsAt + data.size() + rx.size() + 1, 0);
    const auto rec = MemoryBytes(Command);
    std::copy(rec.begin(), rec.end(), block.begin());
    const auto prot = p.BlockBytes();
    std::copy(prot.begin(), prot.end(), block.begin() + 48);
    tPXStream::ToLE(static_cast<int32_t>(data.size()), block.data() + 72);
    tPXStream::ToLE(static_cast<int32_t>(rx.size()), block.data() + 76);
    std::copy(data.begin(), data.end(), block.begin() + BlockTextsAt);
    std::copy(rx.begin(), rx.end(), block.begin() + BlockTextsAt + static_cast<std::ptrdiff_t>(data.size()));
    return block;
}

// Checks the size, the text lengths and the channel before touching the list, so a refused block
// changes nothing. Texts of 10 and 5 bytes need a block of at least 95.
bool ReceiveSoftCommandBlock(std::span<const uint8_t> Block) {
    if (Block.size() < BlockTextsAt) {
        WriteLogLine("soft command block of " + std::to_string(Block.size()) + " bytes ignored", "SoftCommands");
        return false;
    }
    // Read as signed, so a length with its top bit set shows up as negative and is refused.
    const int32_t nData = tPXStream::FromLE<int32_t>(Block.data() + 72);
    const int32_t nRx = tPXStream::FromLE<int32_t>(Block.data() + 76);
    // Each text is a short string: its length must fit the field and the block must hold it.
    if (nData < 0 || nData > 255 || nRx < 0 || nRx > 255 ||
        BlockTextsAt + static_cast<size_t>(nData) + static_cast<size_t>(nRx) > Block.size()) {
        WriteLogLine("damaged soft command block ignored", "SoftCommands");
        return false;
    }
    tSoftCommandRec c;
    c.SetFromBytes(Block.data());
    // A program for a soft channel this console lacks is dropped without a log line. Other channel
    // types are not looked up.
    if (c.ControlID.ChannelType == ctSoftChannels) {
        const tConsole* console = Console();
        if (!console || !console->FindChannelID(static_cast<uint16_t>(ctSoftChannels * 256 + c.ControlID.Channel)))
            return false;
    }
    const uint8_t* texts = Block.data() + BlockTextsAt;
    const std::string send(reinterpret_cast<const char*>(texts), static_cast<size_t>(nData));
    const std::string receive(reinterpret_cast<const char*>(texts) + nData, static_cast<size_t>(nRx));
    // The protocol type, data type and range are picked straight out of the binding at byte 48, so
    // these offsets must follow what BlockBytes writes.
    SoftCommandList().UpdateCommand(c.ControlID, c.Name.str(), Block[48], Block[49], send, receive,
                                    tPXStream::FromLE<float>(Block.data() + 56),
                                    tPXStream::FromLE<float>(Block.data() + 60), c.DefaultValue, c.UseDefaultOSC,
                                    false);
    const uint8_t type = c.ControlID.ChannelType;
    // Runs after the update, so the views for these three types read the new command.
    if (type == ctSoftChannels || type == ctInputs || type == ctGroupOutputs)
        ExternalControlFormCalls().RefreshSoftCommandViews(type, c.ControlID.Channel);
    return true;
}

void RegisterSoftCommandCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // A repeated call stops here and keeps the existing registration.
    if (list.Find(SoftCommandSection, SoftChannelProgramCommand)) return;
    pCommandRec r = list.CreateItem(SoftCommandSection, SoftChannelProgramCommand, "Soft Channel program", 0,
                                    &IgnoreValueOnly, 0, 0);
    // Another console's block arrives as the data of a network command.
    r->ProcessText = [](tCommandList*, uint16_t, int32_t, const std::string& Data, bool) {
        // The data may contain zero bytes, so its size goes along with it. The result is dropped:
        // a refused block gets no answer.
        ReceiveSoftCommandBlock(std::span(reinterpret_cast<const uint8_t*>(Data.data()), Data.size()));
    };
}

int SoftCommandTargetIndex(const std::string& Name) {
    // An empty name must be refused before the search, or it would match the blank entry 10. A
    // name such as PAN gives 4.
    if (Name.empty()) return -1;
    for (int i = 0; i < 14; ++i)
        if (SameTextIgnoringCase(Name, TargetNames[i])) return i;
    return -1;
}

bool IsSoftCommandTarget(const std::string& Name) { return SoftCommandTargetIndex(Name) >= 0; }

} // namespace zx
