/*
 * Answers which module types make up a channel of a given type, and finds the controller
 * definitions behind each module type. Most definitions come from the static or effect tables; the
 * group-send (type 3) and talkback-trim (type 33) definitions depend on the console's own buses,
 * so they are built at run time and kept in a session part. A lookup for those two gives null
 * until the matching Build function has run for the running session. The console tree reaches the
 * lookup and the builders through the registered tDefinitionCalls object. The default console
 * record is made here too, taking the sample rate and bussing mode of the last session start once
 * those were handed over.
 */
#include "modules/ModuleTypes.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/ChannelServices.h"
#include "foundation/DefinitionCalls.h"
#include "foundation/EffectCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "modules/ModuleDefinitions.h"
#include "modules/ModuleMachinery.h"
#include "modules/NodalProcessors.h"
#include "modules/ResponseSeeds.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// ---- Module types of the channel types ----

struct tModuleList {
    // Fifteen is exactly what the longest row, the input channels, needs; a longer row needs a
    // larger array.
    std::array<uint8_t, 15> Items{};
    uint8_t Count = 0;
    constexpr tModuleList(std::initializer_list<uint8_t> List) {
        for (uint8_t m : List) {
            // The table is constexpr, so reaching this throw while it is evaluated stops the build
            // instead of failing at run time.
            if (Count >= Items.size()) throw "module list too long";
            Items[Count++] = m;
        }
    }
};

// One row covers the channel types First to Last, both included. The ranges do not overlap, so the
// order of the rows does not matter. A module type that occurs twice in Modules, such as 5, is
// listed twice on purpose of the chain, and readers must not treat the list as a set.
struct tChannelTypeRow {
    uint8_t First, Last;
    const char* Name;
    tModuleList Modules;
    bool Branded; // takes the branded modules when the console has them
};

// clang-format off
constexpr tChannelTypeRow kChannelTypes[] = {
    // first last  name                 module types in creation order                            branded
    {1,   4,   "Input Channels",   {1, 9, 7, 8, 4, 5, 5, 8, 12, 2, 13, 3, 14, 19, 10}, true},
    {5,   5,   "Aux Outputs",      {11, 9, 7, 8, 4, 5, 5, 8, 12, 14, 10},             true},
    {6,   6,   "Group Outputs",    {11, 9, 7, 8, 4, 5, 5, 8, 12, 2, 3, 14, 19, 10},   true},
    {7,   7,   "Busses",           {11, 9, 7, 8, 4, 5, 5, 8, 12, 14, 10},             true},
    {8,   8,   "Monitoring",       {24},                                              false},
    {9,   9,   "Talkback Outputs", {33, 14},                                          false},
    {10,  10,  "Control Groups",   {16, 10},                                          false},
    {11,  11,  "Solo",             {11, 9, 4, 5, 5, 23, 8, 12, 14},                   true},
    {12,  12,  "Talkback Input",   {1, 9, 7, 8, 4, 5, 5, 8, 12, 2, 3, 6},             false},
    {13,  13,  "Soft Channels",    {20},                                              false},
    {14,  14,  "FX",               {},                                                false},
    {15,  15,  "Matrix Inputs",    {1, 6},                                            false},
    {16,  16,  "Matrix Outputs",   {11, 9, 7, 8, 4, 5, 5, 8, 12, 14, 10},             true},
    {17,  17,  "Graphic EQ",       {15},                                              false},
    {18,  18,  "Multis",           {16},                                              false},
    {19,  19,  "Video Link",       {25},                                              false},
    {20,  23,  "Nodal Processing", {4, 5, 5},                                         false},
    {24,  24,  "Cargo Rack",       {31},                                              false},
    {27,  76,  "",                 {17},                                              false},
    {77,  126, "",                 {18},                                              false},
};
// clang-format on

constexpr uint8_t kBrandedModules[] = {26, 27, 28, 29, 30};

// Gives null for a type that no range holds: 0, 25, 26 and anything outside 1 to 126. Type 3, for
// example, falls in the range 1 to 4 and gets the input channel row.
const tChannelTypeRow* RowOf(int32_t ChannelType) {
    for (const tChannelTypeRow& r : kChannelTypes)
        if (ChannelType >= r.First && ChannelType <= r.Last) return &r;
    return nullptr;
}

// ---- Run-time definitions ----

// The run-time definitions of one console, owned by its session state, so that a console
// loaded beside the running one never touches the records the running one's controllers
// use. A rebuild replaces the definitions but keeps the earlier records until the session
// state goes: a console being replaced still refers to them until it is freed.
struct tRunTimeDefinitions : tSessionPart {
    // Owns every record the run-time definitions point to. The definitions hold plain pointers, so
    // each record is allocated on its own: its address stays the same when this vector grows.
    std::vector<std::unique_ptr<tControllerLibrary>> Records;
    // Definitions replaced by a rebuild, held so that pointers handed out earlier by the lookup
    // stay valid as long as this session part.
    std::vector<std::unique_ptr<tModuleLibrary>> Retired;
    std::unique_ptr<tModuleLibrary> GroupSend[2]; // variant 0 short, 1 full
    std::unique_ptr<tModuleLibrary> TalkbackTrim;

    // Stores a copy of From and returns a pointer that stays owned by Records; the caller may go
    // on changing its own copy.
    tControllerLibrary* Add(const tControllerLibrary& From) {
        Records.push_back(std::make_unique<tControllerLibrary>(From));
        return Records.back().get();
    }
    // Leaves the slot empty for the new definition. On the first build the slot is already null
    // and nothing is stored.
    void Retire(std::unique_ptr<tModuleLibrary>& Definition) {
        if (Definition) Retired.push_back(std::move(Definition));
    }
};

// Null until the first build of the running session.
tRunTimeDefinitions* CurrentRunTime() { return Session().FindPart<tRunTimeDefinitions>(); }

// For the builders only, as it makes the part when there is none; lookups use CurrentRunTime so
// that asking does not create it.
tRunTimeDefinitions& RunTime() { return Session().Part<tRunTimeDefinitions>(); }

// Fields not given here keep the defaults of tControllerLibrary.
tControllerLibrary Record(uint8_t ID, const char* Name, uint8_t DataType) {
    tControllerLibrary c;
    c.ControllerID = ID;
    c.Name = Name;
    c.DataType = DataType;
    return c;
}

// The group-send template: join-leave group, groups, group; and the send level added per group.
tControllerLibrary GroupSwitchTemplate() {
    tControllerLibrary c = Record(9, "group", 0);
    c.Units = "-";
    c.SnapshotType = 1;
    c.GangFlag = 2;
    c.MacroFlag = 1;
    return c;
}

tControllerLibrary SendLevelTemplate() {
    tControllerLibrary c = Record(36, "send level", 1);
    c.DefaultValue = -150.0f;
    c.Units = "dB";
    // The seed and the table must come from the same response, so change this line and the next
    // together.
    c.ResponseSeed = ResponseSeedOf(rsFader); // the aux send's send-level law
    c.ResponseLUT = ResponseLUTOf(rsFader);
    c.AutoFlags = 0x40;
    c.SnapshotType = 1;
    c.GangFlag = 3;
    c.MacroFlag = 1;
    return c;
}

// A band is one byte, so only the low half of a channel ID is kept: 0x0203 gives band 3.
uint8_t LowByte(uint16_t ID) { return static_cast<uint8_t>(ID & 0xFF); }

std::unique_ptr<tModuleLibrary> NewDefinition(uint8_t TypeID, const char* Name) {
    auto d = std::make_unique<tModuleLibrary>();
    d->TypeID = TypeID;
    d->Name = Name;
    return d;
}

// Must run again after the controller list changes, because ModuleDefinitionOf looks no further
// than nControllers.
void SetCount(tModuleLibrary& Definition) {
    Definition.nControllers = static_cast<uint16_t>(Definition.Controllers.size());
}

// One talk switch, a copy of the "talk to bus" record with its own band, ID and name.
void AddTalkbackTrimController(tModuleLibrary& Definition, const tControllerLibrary& TalkToBus, uint8_t ID,
                               uint8_t Band, const std::string& Name) {
    tControllerLibrary c = TalkToBus;
    c.BandID = Band;
    c.ControllerID = ID;
    c.Name = "talk to " + Name; // cut to the field
    Definition.Controllers.push_back(RunTime().Add(c));
}

} // namespace

// ==== Module types of the channel types ====

void ChannelModuleTypes(int32_t ChannelType, tShortString<31>& List) {
    // The list is a byte string with one module type per character, in creation order. The largest
    // result is an input channel with the branded modules, 15 + 5 = 20 characters of the 31
    // available. A type without a row gives an empty list.
    std::string s;
    if (const tChannelTypeRow* r = RowOf(ChannelType)) {
        s.assign(r->Modules.Items.begin(), r->Modules.Items.begin() + r->Modules.Count);
        // Branded modules are appended, so they follow the channel's own modules in the creation
        // order.
        if (r->Branded && VantleProcessingEnabled()) s.append(std::begin(kBrandedModules), std::end(kBrandedModules));
    }
    List = s;
}

std::string ChannelTypeName(int32_t ChannelType) {
    const tChannelTypeRow* r = RowOf(ChannelType);
    return r ? r->Name : "";
}

// ==== Definitions ====

tModuleLibrary* FindModuleTypeDefinition(uint8_t ModuleType, uint8_t Variant) {
    // The session's run-time definitions are looked for only by the types built there.
    switch (ModuleType) {
        // Variant indexes a two-element array, hence the check: 0 gives the short definition, 1
        // the full one, and a higher variant null.
        case 3: {
            const tRunTimeDefinitions* rt = CurrentRunTime();
            return (rt && Variant <= 1) ? rt->GroupSend[Variant].get() : nullptr;
        }
        case 33: {
            const tRunTimeDefinitions* rt = CurrentRunTime();
            return rt ? rt->TalkbackTrim.get() : nullptr;
        }
        case 21: return EffectCalls().FXTypeDefinition(Variant);
        default: return StaticModuleDefinition(ModuleType, Variant);
    }
}

// Finds a record by module type, variant and parameter; the band is not compared and the first
// match wins. For a group send, parameter 9 therefore gives the switch record of the first group,
// whichever band the ID names. Null when the definition or the parameter is not found.
tControllerLibrary* ModuleDefinitionOf(const tControlID& ID) {
    const tModuleLibrary* d = FindModuleTypeDefinition(ID.Module, ModuleVariant(nullptr, ID));
    if (!d) return nullptr;
    // The smaller of the two counts bounds the loop, so a count out of step with the list cannot
    // lead past its end.
    const size_t n = std::min<size_t>(d->nControllers, d->Controllers.size());
    for (size_t i = 0; i < n; ++i)
        if (d->Controllers[i] && d->Controllers[i]->ControllerID == ID.Parameter) return d->Controllers[i];
    return nullptr;
}

// The search for controller 33 of module type 12 runs once, on the first call, and its result is
// kept for the whole run. A null result is kept too, so the static definitions must be available
// before the first call.
tControllerLibrary* FaderControllerDefinition() {
    static tControllerLibrary* const fader = [] {
        tModuleLibrary* d = StaticModuleDefinition(12, 0);
        if (d)
            for (tControllerLibrary* c : d->Controllers)
                if (c && c->ControllerID == 33) return c;
        return static_cast<tControllerLibrary*>(nullptr);
    }();
    return fader;
}

// ==== Run-time definitions ====

void BuildGroupSendDefinition(const std::vector<uint16_t>& GroupIDs) {
    // The controllers are laid out as join-leave, groups, one switch per group, then one send
    // level per group. With three groups the full definition has 2 + 3 + 3 = 8 controllers and the
    // short one the first 5. The short variant relies on the send levels coming last.
    tRunTimeDefinitions& b = RunTime();

    auto full = NewDefinition(3, "Group Send");
    full->Controllers.push_back(b.Add(Record(222, "join-leave group", 0)));
    full->Controllers.push_back(b.Add(Record(10, "groups", 4)));
    // Every group gets its own switch record; the template is never changed.
    const tControllerLibrary groupSwitch = GroupSwitchTemplate();
    for (uint16_t id : GroupIDs) {
        tControllerLibrary c = groupSwitch;
        c.BandID = LowByte(id);
        full->Controllers.push_back(b.Add(c));
    }
    // Taken between the two loops, this marks where the send levels begin.
    const size_t shortCount = full->Controllers.size();
    const tControllerLibrary sendLevel = SendLevelTemplate();
    for (uint16_t id : GroupIDs) {
        tControllerLibrary c = sendLevel;
        c.BandID = LowByte(id);
        full->Controllers.push_back(b.Add(c));
    }
    SetCount(*full);

    // Both variants describe the same groups, also when there are none.
    auto shortDef = std::make_unique<tModuleLibrary>(*full);
    // Copying the definition copied only the record pointers, so both variants share their switch
    // records; cutting the list here leaves the full definition as it was.
    shortDef->Controllers.resize(shortCount);
    SetCount(*shortDef);

    // The old definitions are moved aside before the slots are filled; assigning straight over
    // them would free definitions that controllers may still refer to.
    b.Retire(b.GroupSend[0]);
    b.Retire(b.GroupSend[1]);
    b.GroupSend[1] = std::move(full);
    b.GroupSend[0] = std::move(shortDef);
}

// Lists five fixed controllers, then one talk switch per aux, group and matrix in that order. The
// three kinds use the controller IDs 234, 230 and 229, so switches of different kinds with the
// same band stay distinct.
void BuildTalkbackTrimDefinition(const std::vector<uint16_t>& AuxIDs, const std::vector<uint16_t>& GroupIDs,
                                 const std::vector<uint16_t>& MatrixIDs) {
    tRunTimeDefinitions& b = RunTime();

    auto d = NewDefinition(33, "TB Trim");
    d->Controllers.push_back(b.Add(Record(255, "name", 4)));
    d->Controllers.push_back(b.Add(Record(252, "label colour", 0)));
    d->Controllers.push_back(b.Add(Record(61, "talk switch", 0)));
    d->Controllers.push_back(b.Add(Record(10, "talk busses", 4)));
    d->Controllers.push_back(b.Add(Record(227, "talk auto", 0)));
    // The "talk to bus" entry becomes the switch of the first aux, or of the first group
    // without auxes; a console with neither has no such entry.
    const tControllerLibrary talkToBus = Record(234, "talk to bus", 0);

    // The name counts positions from 1 while the band comes from the ID: IDs 0x0105 and 0x0109
    // give "talk to aux 1" with band 5 and "talk to aux 2" with band 9.
    for (size_t k = 0; k < AuxIDs.size(); ++k)
        AddTalkbackTrimController(*d, talkToBus, 234, LowByte(AuxIDs[k]), "aux " + std::to_string(k + 1));
    for (size_t k = 0; k < GroupIDs.size(); ++k)
        AddTalkbackTrimController(*d, talkToBus, 230, LowByte(GroupIDs[k]), "group " + std::to_string(k + 1));
    for (size_t k = 0; k < MatrixIDs.size(); ++k)
        AddTalkbackTrimController(*d, talkToBus, 229, LowByte(MatrixIDs[k]), "matrix " + std::to_string(k + 1));
    SetCount(*d);
    b.Retire(b.TalkbackTrim);
    b.TalkbackTrim = std::move(d);
}

// ==== Start-up ====

namespace {
// What the last session start left in the default record; none before the first start.
struct tDefaultRecValues {
    // Tells whether values were handed over, so the zeros below are not mistaken for a real sample
    // rate and mode.
    bool Taken = false;
    float SampleFrequency = 0.0f;
    uint8_t BussingMode = 0;
};
tDefaultRecValues& DefaultRecValues() {
    static tDefaultRecValues v;
    return v;
}
} // namespace

// Copies just the two values, so no reference to the running record is kept.
void TakeDefaultConsoleRecValues(const tConsoleRec& Running) {
    DefaultRecValues() = {true, Running.SampleFrequency, Running.BussingMode};
}

// Builds a fresh record on each call and changes no global state. Before the first session start
// it has 48000 Hz and bussing mode 1; after a start at 96000 Hz it has 96000 and that session's
// mode, with the other fields unchanged.
tConsoleRec DefaultConsoleRec() {
    tConsoleRec r;
    r.StereoMode = 8;
    r.ExtensionsUsed = 0;
    r.nInputs = {32, 0, 0, 0, 0, 0, 0, 0};
    r.nAuxes = {3, 3, 0, 0, 0, 0, 0, 0};
    r.nGroups = {3, 3, 0, 0, 0, 0, 0, 0};
    r.MeterStandard = 0;
    r.LCDoptions = 0x00;
    r.MiscOptions = 0x0009;
    r.MoreMiscOptions = 0x00;
    r.OscStereoID = 0x00;
    r.MasterGroupID = 255;
    r.Capitals = 0;
    r.TimecodeSource = tcs_Master;
    r.FrameRateIndex = 2;
    r.OffLineFilters = 0x1C;
    r.TimecodeSend = 0x00;
    r.TransportSend = 0x00;
    r.AutoNullPeriod = 300;
    r.OscSurroundIDLevel = -18.0f;
    r.InputAssignment = 36;
    r.ExternalOptions = 0x0000;
    r.ExtraOptions = 0x10;
    r.BridgeLightBrightness = 255;
    r.BridgeScreenBrightness = 255;
    r.TouchScreenBrightness = 255;
    r.SurfaceLEDBrightness = 255;
    r.PrerollFrames = 0;
    r.TouchKeyboard = 1;
    r.MeterOversHold = 5;
    r.SocketListenSoloChoice = 0;
    r.Selected4AuxAssignment = 0;
    r.AutomationViewFollow = 0x00;
    r.SampleFrequency = 48000.0f;
    r.VideoFrameRate = 25.0f;
    r.OscFrequency = 1000.0f;
    r.OscLevel = -18.0f;
    r.BussingMode = 1;
    r.RTZRewindTime = 5;
    r.Archive = 0;
    r.AutomationOptions = 0x0344; // bytes 44 03
    r.MeterAttack = 10;
    r.MeterRelease = 600;
    r.MeterPeakHold = 500;
    r.nSoftChannels = 0;
    r.nMatrixOutputs = 8;
    r.nControlGroups = 8;
    r.nMultiGroups = 0;
    r.nMatrixInputs = 8;
    r.nGraphicEQs = 12;
    r.FaderDetents = 0x00010000; // bytes 00 00 01 00
    r.DisableOptions = 0x0000;
    r.CargoRackDisplayOptions = 0x00;
    // Must follow the fixed assignments above, which would otherwise overwrite the values taken
    // over.
    if (const tDefaultRecValues& v = DefaultRecValues(); v.Taken) {
        r.SampleFrequency = v.SampleFrequency;
        r.BussingMode = v.BussingMode;
    }
    return r;
}

// Replaces the whole global record, so settings held in it before are lost.
void SetDefaultConsoleRec() { ConsoleMapGlobals().ConsoleRec = DefaultConsoleRec(); }

namespace {

// What the console tree asks of the module definitions.
class tModuleDefinitionCalls : public tDefinitionCalls {
public:
    void SetupModuleResponseTables(uint8_t Mode) override { SetupModuleResponseSeeds(Mode); }
    void BuildTBTrimModule(const std::vector<uint16_t>& AuxIDs, const std::vector<uint16_t>& GroupIDs,
                           const std::vector<uint16_t>& MatrixIDs) override {
        BuildTalkbackTrimDefinition(AuxIDs, GroupIDs, MatrixIDs);
    }
    void BuildGroupSendModule(const std::vector<uint16_t>& GroupIDs) override { BuildGroupSendDefinition(GroupIDs); }
    void NodalPoolChannelRenamed(tChannel& Channel) override { UpdateNameFromChannel(Channel); }
    tModuleLibrary* ModuleTypeDefinition(uint8_t ModuleType, uint8_t Variant) override {
        return FindModuleTypeDefinition(ModuleType, Variant);
    }
};

// A static object, so the address given to Register stays valid until the program ends.
tModuleDefinitionCalls& DefinitionCallsInstance() {
    static tModuleDefinitionCalls calls;
    return calls;
}

} // namespace

void RegisterModuleTypeDefinitions() {
    tUpward<tDefinitionCalls>::Register(&DefinitionCallsInstance());
}

// The registration goes first, so the console tree no longer reaches these definitions when their
// session part is dropped. Pointers to run-time definitions or their records must not be used
// afterwards.
void ResetModuleTypes() {
    tUpward<tDefinitionCalls>::Register(nullptr);
    DefaultRecValues() = {};
    Session().Parts.Reset<tRunTimeDefinitions>();
}

// Nothing reads the constant; its initialiser is there to register the reset during static
// initialisation.
[[maybe_unused]] const bool ModuleTypesResetRegistered = RegisterUnitReset("ModuleTypes", &ResetModuleTypes);

} // namespace zx
