/*
 * Builds the channel groups of the console and gives their channels the start values that depend
 * on the channel type. A group is either created from a type, a count and optional channel IDs, or
 * read from a stream as a fixed 108-byte record followed by its channel list; Store writes the
 * same order back. Both constructors fill the record fields first, then the channels, and last run
 * the steps that need the channels, such as choosing the master group output. Groups also publish
 * plain pointers in ConsoleMapGlobals(), which the destructors take back. Controllers are reached
 * by an ID built from the channel ID, and a missing controller is skipped.
 */
#include "foundation/Group.h"

#include <algorithm>
#include <cstring>

#include "foundation/Banks.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/DefinitionCalls.h"
#include "foundation/EffectCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Module.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"

namespace zx {

namespace {

// All 256 bits set, so a new group has every controller in its scope.
constexpr tByteSet256 FullSet() {
    tByteSet256 s{};
    for (auto& b : s) b = 0xFF;
    return s;
}

// Names of channel types 1..24.
constexpr const char* kGroupNames[25] = {
    "",
    "Input Channels", "Input Channels", "Input Channels", "Input Channels",
    "Aux Outputs", "Group Outputs", "Busses", "Monitoring", "Talkback Outputs",
    "Control Groups", "Solo", "Talkback Input", "Soft Channels", "FX",
    "Matrix Inputs", "Matrix Outputs", "Graphic EQ", "Multis", "Video Link",
    "Nodal Processing", "Nodal Processing", "Nodal Processing", "Nodal Processing", "Cargo Rack",
};

// Default module recall scopes of the channel types that have one.
struct tScopeRow {
    uint8_t Type;
    uint32_t Scope;
};
// Types without a row get scope 0 from DefaultModuleScope. The leading 0x7C in several rows is
// bits 26 to 30, the same bits MirrorBrandedScopes fills.
constexpr tScopeRow kDefaultScopes[] = {
    {1, 0x7C4873BE},  {5, 0x7C405BB0}, {16, 0x7C405BB0}, {6, 0x7C485BBC}, {7, 0x7C485BBC},
    {10, 0x00010000}, {18, 0x00010000}, {13, 0x00100000}, {14, 0x00200000}, {15, 0x00000042},
    {17, 0x00008000}, {20, 0x00000030}, {24, 0x80000000},
};

// A controller of a channel by (module type, band, parameter); null when missing.
tController* ChannelController(tChannel& Channel, uint8_t Module, uint8_t Band, uint8_t Parameter) {
    // The high byte of a channel ID is its type and the low byte its number, so 0x0503 is channel
    // 3 of type 5.
    const uint16_t id = Channel.DataRec.ID;
    return Channel.FindController(MakeControlID(static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id & 0xFF),
                                                Band, Module, Parameter));
}

// A route word carried bit for bit in a controller's float value.
float RouteBits(uint32_t Route) {
    // Copying the bytes keeps the word exact; a numeric conversion to float would change the bits
    // and round large words.
    float f;
    std::memcpy(&f, &Route, sizeof f);
    return f;
}

// Accepts null, so the result of ChannelController can be passed straight in.
void SetBySnapshot(tController* c, float Value) {
    if (c) c->SetFromSnapshot(true, Value);
}

bool HasModuleOfType(const tChannel& Channel, uint8_t ModuleType) {
    for (const tModule* m : Channel)
        if (m->ID.Module == ModuleType) return true;
    return false;
}

// Does not look for an existing module of the type; callers test with HasModuleOfType first, or a
// second one would be appended.
void AppendBaseModule(tChannel& Channel, uint8_t ModuleType) {
    const uint16_t id = Channel.DataRec.ID;
    Channel.Add(std::make_unique<tModule>(
        &Channel, MakeControlID(static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id & 0xFF), 0, ModuleType, 0)));
}

// n must lie in 0..31; a larger shift of a 32-bit word is undefined.
bool Bit(uint32_t Set, int n) { return (Set >> n) & 1u; }
void GroupSetBit(uint32_t& Set, int n, bool On) {
    if (On)
        Set |= 1u << n;
    else
        Set &= ~(1u << n);
}

// The branded module types follow their standard counterparts.
void MirrorBrandedScopes(uint32_t& Scope, uint8_t Type) {
    // Types 1 to 4 take bit 1 and the others bit 11. Bits 29 and 30 both copy bit 5. For type 1
    // with 0x7C4873BE, bits 1, 4, 5 and 7 are set, so bits 26 to 30 all end up set and the scope
    // stays as it was.
    const bool first = Type <= 4 ? Bit(Scope, 1) : Bit(Scope, 11);
    GroupSetBit(Scope, 26, first);
    GroupSetBit(Scope, 27, Bit(Scope, 7));
    GroupSetBit(Scope, 28, Bit(Scope, 4));
    GroupSetBit(Scope, 29, Bit(Scope, 5));
    GroupSetBit(Scope, 30, Bit(Scope, 5));
}

} // namespace

uint32_t DefaultModuleScope(uint8_t ChannelType) {
    for (const auto& r : kDefaultScopes)
        if (r.Type == ChannelType) return r.Scope;
    return 0;
}

// ---- creation and loading ----

tGroup::tGroup(tConsoleList* aParent, const std::string& StereoModes, const std::vector<uint16_t>& IDs,
               int32_t aCount, uint8_t TypeID)
    : tConsoleListOf<tChannel>(aParent, std::max(aCount, 0), "Group") {
    ID = TypeID;
    AutoChannel = -1;
    GlobalControllerRecallScope = FullSet();
    GlobalControllerUpdateScope = FullSet();
    RepeatsPerBar = 4;

    uint32_t scope = DefaultModuleScope(TypeID);
    // Socket groups have no row in the table. They copy the present recall scope of group 78 when
    // TypeID is 77 or more, else of group 28: type 80 reads group 78, type 30 reads group 28. The
    // constants hold when there is no console or no such group yet.
    if (TypeID >= 28 && TypeID <= 126) {
        scope = TypeID >= 77 ? 0x00040000u : 0u;
        if (tConsole* c = Console())
            if (const tGroup* g = c->FindGroup(TypeID >= 77 ? 78 : 28)) scope = g->GlobalModuleRecallScope;
    }
    GlobalModuleRecallScope = scope;
    GlobalModuleUpdateScope = scope;
    // Reads ID, so it has to follow the assignment above.
    BuildGroupName();

    // A given ID list decides how many channels are made. Without one, aCount numbers are
    // generated: type 5 with a count of 3 gives 0x0500, 0x0501 and 0x0502. A negative count gives
    // none.
    std::vector<uint16_t> ids = IDs;
    if (ids.empty())
        for (int32_t i = 0; i < aCount; ++i) ids.push_back(static_cast<uint16_t>(TypeID * 256 + i));
    if (TypeID == ctGroupOutputs) {
        DefinitionCalls().BuildGroupSendModule(IDs);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        // A mode text shorter than the ID list leaves the remaining channels mono.
        uint8_t mode = i < StereoModes.size() ? static_cast<uint8_t>(StereoModes[i]) : 1;
        Add(std::make_unique<tChannel>(this, mode, 0, ids[i]));
    }

    // These steps look at the channels, so they come after the loop that adds them.
    switch (TypeID) {
        case ctGroupOutputs:
            if (!ConsoleMapGlobals().TheatreFlag) SetMasterGroupID();
            break;
        case ctTalkbackInput:
            SetTalkbackInputRoute();
            if (Count() > 0) ConsoleMapGlobals().TalkbackInputChannel = Items(0);
            break;
        case ctFX: EffectCalls().CreateFactoryFXPresets(*this, true); break;
        case ctCargoRack: EffectCalls().UpdateFactoryRackPresets(*this); break;
        default: break;
    }
}

tGroup::tGroup(tPXStream& S) : tConsoleListOf<tChannel>(nullptr, 0, "") {
    const uint16_t V = S.Context.FileVersion;
    std::array<uint8_t, RecordSize> b{};
    S.ReadLen(b.data(), RecordSize);
    // The 75 bytes at 17..91 move to 33..107, which makes room for a 32-byte name field. The
    // ranges overlap, hence memmove, and the gap at 17..32 is cleared so that no old field bytes
    // remain in the name. The type in byte 0 is upgraded first because the checks below compare ID
    // with current types.
    if (V < 900) {
        // The old record had a 15-character name: the fields behind it move up 16 bytes.
        b[0] = UpgradeChannelType(b[0]);
        std::memmove(b.data() + 33, b.data() + 17, 75);
        std::memset(b.data() + 17, 0, 16);
    }
    SetRecordBytes(b);
    // Here the controller scopes read from the record are replaced by full sets.
    if (V < 32 || ID >= 27) {
        GlobalControllerRecallScope = FullSet();
        GlobalControllerUpdateScope = FullSet();
    }
    if (ID == ctInternalSocketInputs) {
        GlobalModuleRecallScope = 0;
        GlobalModuleUpdateScope = 0;
    }
    // Not part of the record, so it is set by hand.
    AutoChannel = -1;
    // LoadItem passes this text to CheckObjectID, so it must be set before Load.
    Description = "Group";
    if (ID == ctFX) EffectCalls().CreateFactoryFXPresets(*this, false);
    else if (ID == ctCargoRack) EffectCalls().UpdateFactoryRackPresets(*this);
    if (V < 33) BuildGroupName();

    Load(S);

    switch (ID) {
        case ctGroupOutputs: {
            // 255 means that no master is chosen yet; it makes SetMasterGroupID pick one from the
            // stereo modes instead of looking up a stored number.
            if (V < 63 && !ConsoleMapGlobals().TheatreFlag) {
                ConsoleMapGlobals().ConsoleRec.MasterGroupID = 255;
                SetMasterGroupID();
            }
            std::vector<uint16_t> ids;
            for (const tChannel* ch : *this) ids.push_back(ch->DataRec.ID);
            DefinitionCalls().BuildGroupSendModule(ids);
            break;
        }
        case ctBusses: ConsoleMapGlobals().BussesGroup = this; break;
        case ctTalkbackInput:
            if (Count() > 0) ConsoleMapGlobals().TalkbackInputChannel = Items(0);
            break;
        default: break;
    }
    // Overrides the value from byte 107 of the record, so a loaded group starts at 4 like a new
    // one.
    RepeatsPerBar = 4;

    const uint8_t sessionType = S.Context.FileConsoleType;
    const bool branded = sessionType == 21 || (sessionType >= 23 && sessionType <= 27);
    // Sessions from version 1100 on with one of these console types keep their own bits 26 to 30.
    // For any other session the bits are derived from the standard modules.
    if (((ID >= 1 && ID <= 7) || ID == ctMatrixOutputs) && !(V >= 1100 && branded)) {
        MirrorBrandedScopes(GlobalModuleRecallScope, ID);
        MirrorBrandedScopes(GlobalModuleUpdateScope, ID);
    }
}

tGroup::~tGroup() {
    tChannel*& talkback = ConsoleMapGlobals().TalkbackInputChannel;
    // Must run before Clear: IndexOf can find the channel only while it is still in the list.
    if (talkback && IndexOf(talkback) >= 0) talkback = nullptr;
    if (ConsoleMapGlobals().BussesGroup == this) ConsoleMapGlobals().BussesGroup = nullptr;
    // Free the channels while this group is still a whole group.
    Clear();
}

// ---- the stored record ----

std::array<uint8_t, tGroup::RecordSize> tGroup::RecordBytes() const {
    // Layout: type at 0, name at 1..32, module scopes at 33 and 37, controller scopes at 41..72
    // and 73..104, then three single bytes up to 107. Numbers are little-endian. SetRecordBytes
    // must use the same offsets, and the version upgrade in the stream constructor relies on them
    // too.
    std::array<uint8_t, RecordSize> b{};
    b[0] = ID;
    Name.ToBytes(b.data() + 1);
    tPXStream::ToLE<uint32_t>(GlobalModuleRecallScope, b.data() + 33);
    tPXStream::ToLE<uint32_t>(GlobalModuleUpdateScope, b.data() + 37);
    std::copy(GlobalControllerRecallScope.begin(), GlobalControllerRecallScope.end(), b.begin() + 41);
    std::copy(GlobalControllerUpdateScope.begin(), GlobalControllerUpdateScope.end(), b.begin() + 73);
    b[105] = OverviewOptions;
    b[106] = DelayUnits;
    b[107] = RepeatsPerBar;
    return b;
}

void tGroup::SetRecordBytes(const std::array<uint8_t, RecordSize>& b) {
    ID = b[0];
    Name.FromBytes(b.data() + 1);
    GlobalModuleRecallScope = tPXStream::FromLE<uint32_t>(b.data() + 33);
    GlobalModuleUpdateScope = tPXStream::FromLE<uint32_t>(b.data() + 37);
    std::copy(b.begin() + 41, b.begin() + 73, GlobalControllerRecallScope.begin());
    std::copy(b.begin() + 73, b.begin() + 105, GlobalControllerUpdateScope.begin());
    OverviewOptions = b[105];
    DelayUnits = b[106];
    RepeatsPerBar = b[107];
}

// Record first, then the list, in the order the stream constructor reads them.
void tGroup::Store(tPXStream& S) const {
    const auto b = RecordBytes();
    S.WriteLen(b.data(), RecordSize);
    tPXListBase::Store(S);
}

// Reads and checks the object ID that StoreItem writes ahead of the channel; the two must stay in
// step.
std::unique_ptr<tChannel> tGroup::LoadItem(tPXStream& S) {
    S.CheckObjectID(ChannelObjectID, Description.str());
    auto ch = std::make_unique<tChannel>(S);
    return ch;
}

void tGroup::StoreItem(tPXStream& S, const tChannel& Item) const {
    S.WriteObjectID(ChannelObjectID);
    Item.Store(S);
}

// ---- queries and building steps ----

int32_t tGroup::FindChannelIndex(uint16_t ChannelID) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->DataRec.ID == ChannelID) return i;
    return -1;
}

// Input and output groups of one rack get the same name: ID 30 and ID 80 both use RackName(2). An
// ID that matches no branch keeps the name it has.
void tGroup::BuildGroupName() {
    if (ID >= 1 && ID <= 24)
        Name = kGroupNames[ID];
    else if (ID == ctInternalSocketInputs || ID == ctInternalSocketOutputs)
        Name = "INTERNAL";
    else if (ID == ctLocalSocketInputs || ID == ctLocalSocketOutputs)
        Name = "Local I/O";
    else if (ID >= 29 && ID <= 76)
        Name = RackName(static_cast<uint8_t>(ID - 28));
    else if (ID >= 79 && ID <= 126)
        Name = RackName(static_cast<uint8_t>(ID - 78));
}

void tGroup::SetMasterGroupID() {
    if (Count() == 0) return;
    uint8_t& M = ConsoleMapGlobals().ConsoleRec.MasterGroupID;
    tChannel* master = nullptr;
    // Walks back over the last run of equal stereo modes. Modes 1,1,2,2 stop at index 1; its mode
    // is lower, so the master is index 2, the first of the run. Modes 2,2,1,1 also stop at index
    // 1, but its mode is higher, so index 1 itself is taken. With equal modes throughout, index 0
    // wins.
    if (M == 255) {
        int32_t p = Count() - 1;
        const uint8_t lastMode = Items(p)->DataRec.StereoMode;
        while (p > 0 && Items(p)->DataRec.StereoMode == lastMode) --p;
        if (Items(p)->DataRec.StereoMode < lastMode) ++p;
        master = Items(p);
        M = static_cast<uint8_t>(master->DataRec.ID & 0xFF);
    } else {
        // A number is already stored: look for it in the low byte of the channel IDs, and change
        // nothing when no channel has it.
        for (int32_t p = Count() - 1; p >= 0 && !master; --p)
            if ((Items(p)->DataRec.ID & 0xFF) == M) master = Items(p);
        if (!master) return;
    }

    master->DataRec.GroupAuxSendEnabled = false;
    const std::string defaultName =
        std::string(ChannelTypeConsts(ctGroupOutputs).DefaultPrefix) + " " + std::to_string(master->DataRec.nLogicalChannel);
    // Only a title that still equals the default is replaced, so a name given by the user
    // survives.
    if (master->DataRec.Title.str() == defaultName) {
        master->DataRec.Title = "Master";
        const uint8_t mode = master->DataRec.StereoMode;
        if (tConsole* c = Console())
            for (uint8_t leg = 1; leg + 1 <= mode; ++leg)
                if (tChannel* legChannel = c->FindChannelID(static_cast<uint16_t>(master->DataRec.BussID + leg - 1)))
                    legChannel->DataRec.Title = "Master " + ShortLegName(mode, leg);
    }
    // A route word carries an ID in its upper 16 bits. 0x4E00 is port 78, the local output port,
    // card 0, index 0.
    if (Session().MasterToLocalOutput) SetBySnapshot(ChannelController(*master, 14, 0, 254), RouteBits(0x4E000000));
    // The first solo channel gets the master's channel ID as its route, in the same upper half.
    if (tConsole* c = Console())
        if (tGroup* solo = c->FindGroup(ctSolo); solo && solo->Count() > 0)
            SetBySnapshot(ChannelController(*solo->Items(0), 23, 0, 0),
                          RouteBits(static_cast<uint32_t>(master->DataRec.ID) << 16));
}

void tGroup::SetTalkbackInputRoute() {
    if (Count() == 0) return;
    tChannel& ch = *Items(0);
    // Upper half 0x1B05: port 27, the internal input port, card 0, index 5.
    SetBySnapshot(ChannelController(ch, 1, 0, 0), RouteBits(0x1B050000));
    SetBySnapshot(ChannelController(ch, 12, 0, 33), 0.0f);
}

void tGroup::SetBankDefaultRotaries(tChannelBankRec& BankRec, int32_t Strip) const {
    if (Strip < 1 || Strip > BankStrips) return;
    // Aux send 1 of the aux output with logical number n: its channel number in the band byte.
    auto auxSend = [](uint16_t n) -> uint32_t {
        // The band stays 0 when there is no console or no such aux output. An aux channel whose ID
        // ends in 3 gives 0x030201.
        uint32_t band = 0;
        if (tConsole* c = Console())
            if (const tChannel* aux = c->FindChannel(ctAuxOutputs, n)) band = aux->DataRec.ID & 0xFF;
        return 0x0201u | (band << 16);
    };
    std::array<uint32_t, 4> rows{};
    uint8_t locked = 0;
    switch (ID) {
        case 1: case 18: {
            // Without a console the layout for stereo is used. The bits set in the lock values
            // fall on the 0x0D rows, counted from 0: 4 marks row 2, 6 marks rows 1 and 2, and 14
            // marks rows 1 to 3.
            const uint8_t widest = Console() ? Console()->MaxSurroundMode() : 2;
            if (widest <= 3) {
                rows = {0x0186, auxSend(1), 0x0D23, auxSend(2)};
                locked = 4;
            } else if (widest == 4) {
                rows = {0x0186, 0x0D23, 0x0D16, auxSend(1)};
                locked = 6;
            } else {
                rows = {0x0186, 0x0D23, 0x0D16, 0x0D17};
                locked = 14;
            }
            break;
        }
        case 5: case 6: case 16: rows = {0x0B01, 0x0539, 0x0509, 0x3050E}; break;
        case 13: rows = {0, 0x140A, 0x140C, 0x140E}; break;
        // Other types leave the bank record untouched.
        default: return;
    }
    // Strips count from 1, the arrays from 0.
    BankRec.LockedRowIDs[static_cast<size_t>(Strip - 1)] = rows;
    BankRec.LockedRows[static_cast<size_t>(Strip - 1)] = locked;
}

void tGroup::SetStereoDynamicsLinks() {
    for (tChannel* ch : *this) {
        // Channels of any other mode are left as they are. A stereo channel gets its BussID as a
        // route in the upper half, then the second controller is set to 1.
        if (ch->DataRec.StereoMode != 2) continue;
        SetBySnapshot(ChannelController(*ch, 5, 0, 20), RouteBits(static_cast<uint32_t>(ch->DataRec.BussID) << 16));
        SetBySnapshot(ChannelController(*ch, 29, 0, 63), 1.0f);
    }
}

void tGroup::SwitchAutoMode(uint8_t NewMode) {
    for (tChannel* ch : *this)
        if (ch->AutoModule) ch->AutoModule->ChangeMode(NewMode);
}

// Calling this again adds nothing, because channels that already have module type 7 are passed
// over.
void tGroup::AddFilterModules() {
    for (tChannel* ch : *this)
        if (!HasModuleOfType(*ch, 7)) AppendBaseModule(*ch, 7);
}

// Module type 26 stands for the whole set: a channel that has it is skipped, and one without it
// gets all five types, 26 to 30.
void tGroup::AddTamblorVantleModules() {
    for (tChannel* ch : *this)
        if (!HasModuleOfType(*ch, 26))
            for (uint8_t m = 26; m <= 30; ++m) AppendBaseModule(*ch, m);
}

// Channels without this controller are passed over.
void tGroup::SetCGAuxSends() {
    for (tChannel* ch : *this)
        if (tController* c = ChannelController(*ch, 16, 0, 29)) c->SetOutputValue(true, true, 1.0f);
}

void tGroup::SetSoloSingle() {
    for (tChannel* ch : *this)
        if (tController* c = ChannelController(*ch, 23, 0, 5)) c->SetOutputValue(true, true, 1.0f);
}

// ---- nodal processors ----

tNodalProcessors::tNodalProcessors(tConsoleList* aParent) : tGroup(aParent, "", {}, 0, ctNodal) {
    // The latest object made takes over the global pointer, whichever constructor ran.
    ConsoleMapGlobals().NodalProcessors = this;
}

tNodalProcessors::tNodalProcessors(tPXStream& S) : tGroup(S) { ConsoleMapGlobals().NodalProcessors = this; }

tNodalProcessors::~tNodalProcessors() {
    // Clears the pointer only while it still names this object, so destroying an older one does
    // not cut off its successor.
    if (ConsoleMapGlobals().NodalProcessors == this) ConsoleMapGlobals().NodalProcessors = nullptr;
}

} // namespace zx
