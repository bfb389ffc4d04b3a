/*
 * Fills the bridge's command table with the OSC address, data type and range of each control, for
 * every kind of external system the console can drive. BuildBridgeCommandSets is the entry for the
 * generic, LISA, DnB, AFM and Spacemap sets: it first builds the rotaries and buttons per channel
 * type, then the console sets. A kind's bit in ExternalOptions decides whether its stores carry
 * addresses or empty text. Several sets store the same control IDs, so the order of the calls is
 * part of the result: the set that is to prevail has to run last.
 */
#include "external/BridgeCommandSets.h"

#include <string>

#include "external/CueRelayCalls.h"
#include "external/ExternalMaster.h"
#include "external/ExternalModules.h"
#include "external/ProtocolLists.h"
#include "external/SoftCommands.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Limits.h"
#include "foundation/SessionState.h"
#include "modules/ResponseSeeds.h"
#include "snapshots/BridgeCalls.h"

namespace zx {

namespace {

constexpr int32_t dtInteger = 0, dtFloat = 1, dtChannel = 2, dtText = 4;
constexpr int32_t CommandGroup = 206;
constexpr uint8_t ekKlang = 3;

// Element is a bit number in ExternalOptions, not a mask, so several kinds can be on at once.
bool On(uint8_t Element) { return (ConsoleMapGlobals().ConsoleRec.ExternalOptions >> Element) & 1; }

// Fields not set here keep the defaults of tControlID, so two calls with the same arguments name
// the same control. That is how different sets meet on one entry.
tControlID Controller(uint8_t Parameter, uint8_t Module, uint8_t ChannelType, uint8_t Band = 0) {
    tControlID id;
    id.Parameter = Parameter;
    id.Module = Module;
    id.Band = Band;
    id.ChannelType = ChannelType;
    return id;
}

// One entry's values: data type, range.
struct tRange {
    int32_t DataType;
    float Min, Max;
};
constexpr tRange Float01{dtFloat, 0, 1}, Int00{dtInteger, 0, 0}, Int01{dtInteger, 0, 1}, Text{dtText, 0, 0};
constexpr tRange Float(float a, float b) { return {dtFloat, a, b}; }
constexpr tRange Int(float a, float b) { return {dtInteger, a, b}; }

// A store with the defaults: start channel 1 for controllers, 0 for commands; the address only
// while the kind is on.
void StoreController(const tControlID& ID, const tRange& R, const std::string& Address, bool KindOn) {
    // The channel type doubles as the group of the entry. With the kind off the store still takes
    // place, with an empty address, so a builder has to be called for a kind that is off as well
    // if its addresses are to go.
    StoreBridgeCommand(ID, ID.ChannelType, 1, 0, R.DataType, R.Min, R.Max, 0, ptOSC, KindOn ? Address : "", "");
}
// Main and Sub take the place of a control ID. Group and StartChannel are parameters because some
// commands belong to another group than 206 or start at channel 1 like controllers.
void StoreCommand(uint16_t Main, uint16_t Sub, const tRange& R, const std::string& Address, bool KindOn,
                  int32_t Group = CommandGroup, int32_t StartChannel = 0) {
    StoreBridgeCommand(BridgeControlRecord(Main, Sub), Group, StartChannel, 0, R.DataType, R.Min, R.Max, 0, ptOSC,
                       KindOn ? Address : "", "");
}

// Index 0..9 gives A..J, the letter of the rotary and button pair: index 3 is D, with parameters
// 16 and 17.
std::string Letter(int i) { return std::string(1, static_cast<char>('A' + i)); }
const tResponseLUT* RotaryCurve() { return ResponseLUTOf(rsRotary); }

// The rotaries (10, 12 .. 28) and buttons (11, 13 .. 29) of the external module.
uint8_t Rotary(int i) { return static_cast<uint8_t>(10 + 2 * i); }
uint8_t Button(int i) { return static_cast<uint8_t>(11 + 2 * i); }

} // namespace

// Rotaries are created and stored whether or not the generic kind is on, and only their enabling
// follows it. Buttons are created just for the generic kind and otherwise disabled.
void BuildGenericChannelBridgeCommands(uint8_t T) {
    const bool generic = On(ekGenericOSC);
    for (int i = 0; i < 10; ++i) {
        const tControlID rotary = Controller(Rotary(i), mtExternal, T);
        CreateBridgeCommand(rotary, T, dtFloat, 0, 1, "rotary " + Letter(i), RotaryCurve());
        // Clears the address. The soft command pass below fills in the ones the user has set.
        StoreController(rotary, Float01, "", false);
        EnableBridgeCommand(rotary, T, generic);
        const tControlID button = Controller(Button(i), mtExternal, T);
        if (generic) {
            CreateBridgeCommand(button, T, dtInteger, 0, 1, "button " + Letter(i), nullptr);
            EnableBridgeCommand(button, T, true);
        } else {
            EnableBridgeCommand(button, T, false);
        }
    }
    // The pass below has to come after the loop above, which would otherwise wipe the rotary
    // addresses again with its empty stores.
    if (!generic) return;
    // The user's own addresses for the controls that have a soft command.
    for (int i = 0; i < 10; ++i)
        for (const uint8_t p : {Rotary(i), Button(i)})
            if (const tSoftCommandRec* c = SoftCommandList().FindCommand(Controller(p, mtExternal, T)))
                tSoftCommandList::UpdateCueRelay(c);
}

// Takes the place of the generic builder while Spacemap is on. It leaves every rotary and button
// disabled and the rotary addresses empty; BuildSpacemapBridgeCommands stores the addresses of 10
// to 18 later.
void BuildSpacemapChannelBridgeCommands(uint8_t T) {
    for (int i = 0; i < 10; ++i) {
        const tControlID rotary = Controller(Rotary(i), mtExternal, T);
        // Rotaries D (16) and E (18) have ranges of their own and no response curve; the other
        // eight run 0..1 on the rotary curve.
        if (Rotary(i) == 16) {
            CreateBridgeCommand(rotary, T, dtFloat, 0, 100, "rotary " + Letter(i), nullptr);
            StoreController(rotary, Float(0, 100), "", false);
        } else if (Rotary(i) == 18) {
            CreateBridgeCommand(rotary, T, dtFloat, -10, 10, "rotary " + Letter(i), nullptr);
            StoreController(rotary, Float(-1, 1), "", false);
        } else {
            CreateBridgeCommand(rotary, T, dtFloat, 0, 1, "rotary " + Letter(i), RotaryCurve());
            StoreController(rotary, Float01, "", false);
        }
        EnableBridgeCommand(rotary, T, false);
        EnableBridgeCommand(Controller(Button(i), mtExternal, T), T, false);
    }
}

// Any type but ctInputs is addressed as "mix". With the kind off, the rotaries are not touched at
// all and keep what an earlier builder stored; only the link is cleared.
void BuildLISABridgeCommands(uint8_t T) {
    const bool on = On(ekLISA);
    const std::string x = T == ctInputs ? "src" : "mix";
    static constexpr const char* Suffix[10] = {"p", "d", "w", "e", "s", "pr", "dr", "wr", "er", "sr"};
    if (on)
        for (int i = 0; i < 10; ++i)
            StoreController(Controller(Rotary(i), mtExternal, T), Float01, "/corvex/" + x + "/*/" + Suffix[i], true);
    // Parameter 6 lies outside the 10..29 that the channel builders cover, so its command is
    // created here. BuildAFMBridgeCommands stores the same ID with a range of 0..1 and another
    // address.
    const tControlID link = Controller(6, mtExternal, T);
    if (on) {
        CreateBridgeCommand(link, T, dtInteger, 0, 3, "lisa/stereolink", nullptr);
        EnableBridgeCommand(link, T, false);
        StoreController(link, Int(0, 3), "/corvex/stconfig/" + x + "/*", true);
    } else {
        StoreController(link, Float01, "", false);
    }
}

// Channel controllers come first, for inputs and group outputs, then the commands of the session,
// the selection and the master.
void BuildLISAConsoleBridgeCommands() {
    BuildLISABridgeCommands(ctInputs);
    BuildLISABridgeCommands(ctGroupOutputs);
    const bool on = On(ekLISA);
    StoreController(Controller(7, mtExternal, ctInputs), Int01, "/corvex/flag/src/*", on);
    // The name is parameter 255 in both cases, but it sits in the input module for inputs and in
    // the buss trim for group outputs.
    StoreController(Controller(255, mtInput, ctInputs), Text, "/corvex/name/src/*", on);
    StoreController(Controller(7, mtExternal, ctGroupOutputs), Int01, "/corvex/flag/mix/*", on);
    StoreController(Controller(255, mtBussTrim, ctGroupOutputs), Text, "/corvex/name/mix/*", on);
    StoreCommand(1003, 3, Int00, "/corvex/Console/Session/!", on);
    StoreCommand(144, 0, Text, "/corvex/Console/Session/Filename", on);
    StoreCommand(144, 2, Int00, "/corvex/Console/Session/Filename/?", on);
    StoreCommand(280, 2, Int00, "/corvex/Console/Channels/?", on);
    // The upper limit is read from the session at build time, so a change of console type or
    // variant reaches this range only through a new build.
    const float inputs = ChannelLimit(ctInputs, Session().ConsoleType, Session().ConsoleVariant);
    StoreCommand(281, 1, Int(0, inputs), "/corvex/Console/Input_Channels/?", on);
    StoreCommand(1070, 1, Int01, "/corvex/flag/grp/*", on);
    StoreCommand(1070, 2, Text, "/corvex/name/grp/*", on);
    StoreCommand(1070, 3, Int00, "/corvex/sel/grp/*", on);
    StoreCommand(1070, 4, Int00, "/corvex/sel/none", on);
    StoreCommand(1070, 22, Int00, "/corvex/sel/multiple", on);
    StoreCommand(1070, 5, Int00, "/corvex/sel/src/*", on);
    StoreCommand(1070, 6, Int00, "/corvex/sel/mix/*", on);
    // Moves relative to the present value, in both directions, unlike the 0..1 of the absolute
    // rotaries.
    const tRange relative = Float(-1, 1);
    StoreCommand(1070, 7, relative, "/corvex/src/*/rv", on, CommandGroup, 1);
    StoreCommand(1070, 8, relative, "/corvex/mix/*/rv", on, CommandGroup, 1);
    StoreCommand(1070, 9, relative, "/corvex/sgrp/rv", on, CommandGroup, 1);
    // Subs 10 to 18 repeat the rotary numbers of the same letters: 10 is p, 12 is d, 14 is w, 16
    // is e and 18 is s. The "mm" address of each lies 20 higher, as with 10 for "rp" and 30 for
    // "pmm".
    const struct {
        uint16_t Sub;
        const char* Address;
    } group[] = {{10, "/corvex/sgrp/rp"},  {14, "/corvex/sgrp/rw"},  {12, "/corvex/sgrp/rd"},  {16, "/corvex/sgrp/re"},
                 {18, "/corvex/sgrp/rs"},  {30, "/corvex/sgrp/pmm"}, {34, "/corvex/sgrp/wmm"}, {32, "/corvex/sgrp/dmm"},
                 {36, "/corvex/sgrp/emm"}, {38, "/corvex/sgrp/smm"}};
    for (const auto& g : group) StoreCommand(1070, g.Sub, relative, g.Address, on, CommandGroup, 1);
    StoreCommand(550, 17, Float01, "/corvex/master/level", on);
    if (on) EnsureExternalMaster();
}

// The ranges are the ones the views show: -84..12 is value x 96 - 84 at both ends, 0..2 is value x
// 2, and the space 0..4 is value x 4.
void BuildAFMBridgeCommands(uint8_t T) {
    const bool on = On(ekAFM);
    // The notation is read once per build. After a switch the sets have to be built again, or
    // positions keep going to the addresses of the old notation.
    const bool da = ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue == 1;
    // 10 and 20 are the left and right object of a pair and share one address pattern. Distance
    // and X both run 0..1, so only the address depends on the notation.
    for (const uint8_t p : {10, 20})
        StoreController(Controller(p, mtExternal, T), Float01,
                        da ? "/fm/corvex/obj/pos/dist/*" : "/fm/corvex/obj/pos/x/*", on);
    // Azimuth goes out in degrees, Y as 0..1: a control at 0.75 stands for 90 degrees in the one
    // case and 0.75 in the other.
    for (const uint8_t p : {12, 22})
        StoreController(Controller(p, mtExternal, T), da ? Float(-180, 180) : Float01,
                        da ? "/fm/corvex/obj/pos/azim/*" : "/fm/corvex/obj/pos/y/*", on);
    // Parameters of the right object repeat the address and range of the left one, as 26 does for
    // 16 and 28 for 18; a change to one of a pair usually belongs in both.
    const struct {
        uint8_t Parameter;
        const char* Address;
        tRange Values;
    } rows[] = {
        {14, "/fm/corvex/obj/render/width/*", Float(0, 2)},   {16, "/fm/corvex/layer/*/obj/level/*", Float(-84, 12)},
        {18, "/fm/corvex/rev/obj/level/*", Float(-84, 12)},   {24, "/fm/corvex/obj/pair/spread/*", Float(0, 2)},
        {26, "/fm/corvex/layer/*/obj/level/*", Float(-84, 12)}, {28, "/fm/corvex/rev/obj/level/*", Float(-84, 12)},
        {11, "/fm/corvex/obj/render/mode/*", Int(0, 2)},      {13, "/fm/corvex/layer/*/obj/on/*", Int01},
        {15, "/fm/corvex/rev/obj/on/*", Int01},               {17, "/fm/corvex/obj/space/*", Int(0, 4)},
        {21, "/fm/corvex/obj/render/mode/*", Int(0, 2)},      {23, "/fm/corvex/layer/*/obj/on/*", Int01},
        {25, "/fm/corvex/rev/obj/on/*", Int01},               {27, "/fm/corvex/obj/space/*", Int(0, 4)},
        {6, "/fm/corvex/obj/pair/on/*", Int01},               {29, "/fm/corvex/obj/render/width/*", Float(0, 2)},
    };
    for (const auto& r : rows) StoreController(Controller(r.Parameter, mtExternal, T), r.Values, r.Address, on);
}

void BuildAFMConsoleBridgeCommands() {
    BuildAFMBridgeCommands(ctInputs);
    BuildAFMBridgeCommands(ctGroupOutputs);
    const bool on = On(ekAFM);
    StoreCommand(1003, 3, Int00, "/fm/corvex/Console/Session/!", on);
    StoreCommand(144, 0, Text, "/fm/Console/Session/Filename", on);
    StoreCommand(144, 2, Int00, "/fm/Console/Session/Filename/?", on);
    StoreCommand(550, 34, Float(-84, 10), "/fm/corvex/master/level/", on);
    StoreCommand(550, 33, Int01, "/fm/corvex/master/on/", on);
    // The stores above run in either case, so that their addresses are emptied when the kind is
    // off. The master and the layer command are wanted only when it is on.
    if (!on) return;
    EnsureExternalMaster();
    const uint8_t layer = ConsoleMapGlobals().ConsoleOptions.AFMLayerID;
    // A layer ID of 0 is sent as 4; any other ID goes out as it is, so 2 stays 2.
    CommandList().Execute(550, 31, 0, layer == 0 ? 4 : layer, false);
}

// Uses rotaries 10 to 18 only, and gives 16 a whole number 0..2 where other kinds have a level or
// a spread on it.
void BuildDnBBridgeCommands(uint8_t T) {
    const bool on = On(ekDnB);
    StoreController(Controller(10, mtExternal, T), Float01, "/dbaudio1/coordinatemapping/source_position_x/*/*", on);
    StoreController(Controller(12, mtExternal, T), Float01, "/dbaudio1/coordinatemapping/source_position_y/*/*", on);
    StoreController(Controller(14, mtExternal, T), Float01, "/dbaudio1/positioning/source_spread/*", on);
    StoreController(Controller(16, mtExternal, T), Int(0, 2), "/dbaudio1/positioning/source_delaymode/*", on);
    StoreController(Controller(18, mtExternal, T), Float(-120, 24), "/dbaudio1/matrixinput/reverbsendgain/*", on);
    // Button A carries the mapping area: it has no address of its own.
    StoreController(Controller(11, mtExternal, T), Float01, "", false);
}

// Commands 1003/3, 144/0 and 144/2 are stored by the LISA and AFM sets too, so the set that runs
// last decides their addresses.
void BuildDnBConsoleBridgeCommands() {
    BuildDnBBridgeCommands(ctInputs);
    BuildDnBBridgeCommands(ctGroupOutputs);
    const bool on = On(ekDnB);
    StoreCommand(1003, 3, Int00, "/dbaudio1/Console/Session/!", on);
    StoreCommand(144, 0, Text, "/dbaudio/Console/Session/Filename", on);
    StoreCommand(144, 2, Int00, "/dbaudio/Console/Session/Filename/?", on);
}

// Inputs and group outputs get the same address patterns here; the two are told apart only by the
// channel type in the control ID.
void BuildSpacemapBridgeCommands(uint8_t T) {
    const bool on = On(ekSpacemap);
    StoreController(Controller(10, mtExternal, T), Float(-1000, 1000), "/Console/*/x", on);
    StoreController(Controller(12, mtExternal, T), Float(-1000, 1000), "/Console/*/y", on);
    StoreController(Controller(14, mtExternal, T), Float(-100, 100), "/Console/*/crossfade", on);
    StoreController(Controller(16, mtExternal, T), Float(0, 100), "/Console/*/spread", on);
    StoreController(Controller(18, mtExternal, T), Float(-0.1f, 0.1f), "/Console/*/rate", on);
}

void BuildSpacemapConsoleBridgeCommands() {
    BuildSpacemapBridgeCommands(ctInputs);
    BuildSpacemapBridgeCommands(ctGroupOutputs);
    const bool on = On(ekSpacemap);
    // The status and name texts start at channel 0, the default for commands, while the touch
    // commands further down start at channel 1.
    StoreCommand(1080, 21, Text, "/Console/*/trajectory/status", on);
    StoreCommand(1080, 22, Text, "/Console/*/spacemap/A/name", on);
    StoreCommand(1080, 23, Text, "/Console/*/spacemap/B/name", on);
    StoreCommand(1080, 25, Text, "/Console/*/trajectory/name", on);
    StoreCommand(1080, 24, Text, "/Console/*/name", on);
    StoreCommand(1080, 26, Float01, "/Console/*/xy/touch", on, CommandGroup, 1);
    StoreCommand(1080, 27, Float01, "/Console/*/crossfade/touch", on, CommandGroup, 1);
    StoreCommand(1080, 28, Float01, "/Console/*/spread/touch", on, CommandGroup, 1);
    StoreCommand(1080, 29, Float01, "/Console/*/rate/touch", on, CommandGroup, 1);
    StoreCommand(1080, 20, Text, "/doascii", on);
}

// Any type but ctInputs is addressed as a group. The type also selects the module that holds name
// and stereo, and the stereo range: 1..2 for inputs, 1..6 for groups.
void BuildKlangBridgeCommands(uint8_t T) {
    const bool on = On(ekKlang);
    const bool inputs = T == ctInputs;
    const std::string prefix = inputs ? "/KD/input/*/" : "/KD/group/*/";
    const uint8_t module = inputs ? mtInput : mtBussTrim;
    StoreController(Controller(255, module, T), Text, prefix + "name", on);
    StoreController(Controller(26, module, T), Int(1, inputs ? 2 : 6), prefix + "stereo", on);
    // The direct output's value is a channel, not a number in a range, so its command is created
    // with dtChannel and limits of 0.
    const tControlID direct = Controller(254, mtOutputRouting, T);
    CreateBridgeCommand(direct, T, dtChannel, 0, 0, "direct output", nullptr);
    StoreController(direct, {dtChannel, 0, 0}, prefix + "directout", on);
    const struct {
        uint8_t Parameter;
        const char* Suffix;
        tRange Values;
    } sends[] = {{11, "mode", Int(0, 4)},          {13, "on", Int01},
                 {17, "solo", Int01},               {12, "gain", Float(-150, 10)},
                 {14, "az", Float(-180, 180)},      {15, "el", Float(-90, 90)},
                 {16, "width", Float(-180, 180)},   {1, "internalgain", Float(-150, 10)},
                 {3, "internalpan", Float(-1, 1)}};
    for (const auto& s : sends)
        StoreController(Controller(s.Parameter, mtAuxSend, T), s.Values, prefix + "aux/*/" + s.Suffix, on);
}

void BuildKlangConsoleBridgeCommands() {
    BuildKlangBridgeCommands(ctInputs);
    BuildKlangBridgeCommands(ctGroupOutputs);
    const bool on = On(ekKlang);
    StoreController(Controller(255, mtBussTrim, ctAuxOutputs), Text, "/KD/aux/*/name", on);
    // Band 1 is part of this ID; without it the merge input would name a different control.
    const tControlID merge = Controller(0, mtBussTrim, ctAuxOutputs, 1);
    CreateBridgeCommand(merge, ctAuxOutputs, dtChannel, 0, 0, "merge input", nullptr);
    StoreController(merge, {dtChannel, 0, 0}, "/KD/aux/*/merge", on);
    StoreController(Controller(16, mtFader, ctAuxOutputs), Int01, "/KD/aux/*/select", on);
    StoreCommand(1001, 1, Text, "/KD/name", on);
    StoreCommand(1001, 2, Int00, "/KD/name/?", on);
    StoreCommand(1003, 3, Int00, "/KD/session/!", on);
    StoreCommand(1005, 1, Text, "/KD/datetime", on);
    StoreCommand(1005, 2, Int00, "/KD/datetime/?", on);
    StoreCommand(144, 0, Text, "/KD/session/filename", on);
    StoreCommand(144, 2, Int00, "/KD/session/filename/?", on);
    // Session load and save go into group 201 instead of the usual 206.
    StoreCommand(411, 0, Text, "/KD/session/load", on, 201);
    StoreCommand(421, 0, Text, "/KD/session/save", on, 201);
    StoreCommand(550, 11, Int00, "/KD/requestall/?", on);
    const struct {
        uint16_t Sub;
        const char* Address;
    } klang[] = {{12, "/KD/enable"},  {13, "/KD/bypass"}, {14, "/KD/bypass/?"},
                 {20, "/KD/console"}, {21, "/KD/reply"},  {39, "/KD/enableMappedCh"}};
    // Here the group equals the main command number, 550, and the snapshot commands below do the
    // same with 1800.
    for (const auto& k : klang) StoreCommand(550, k.Sub, Int00, k.Address, on, 550);
    StoreCommand(1800, 200, Int00, "/KD/Recall_Snapshot/*", on, 1800);
    StoreCommand(1800, 255, Int00, "/KD/End_Recall_Snapshot", on, 1800);
}

// Does nothing without a cue relay. The channel builders come first because they store empty
// rotary addresses, which would wipe those of the console sets if they ran later.
void BuildBridgeCommandSets() {
    if (!CueRelayPresent()) return;
    for (const uint8_t t : {ctInputs, ctGroupOutputs}) {
        if (On(ekSpacemap)) BuildSpacemapChannelBridgeCommands(t);
        else BuildGenericChannelBridgeCommands(t);
    }
    using tBuild = void (*)();
    auto run = [](std::initializer_list<tBuild> Order) {
        for (tBuild b : Order) b();
    };
    // With several kinds on, the first match counts, in the order LISA, DnB, AFM, Spacemap, and
    // its set runs last. With AFM alone, parameter 10 is stored empty by the DnB and Spacemap sets
    // and then gets its AFM address; the other way round it would end up empty. With none of the
    // four on, no console set runs.
    if (On(ekLISA))
        run({&BuildAFMConsoleBridgeCommands, &BuildDnBConsoleBridgeCommands, &BuildSpacemapConsoleBridgeCommands,
             &BuildLISAConsoleBridgeCommands});
    else if (On(ekDnB))
        run({&BuildAFMConsoleBridgeCommands, &BuildLISAConsoleBridgeCommands, &BuildSpacemapConsoleBridgeCommands,
             &BuildDnBConsoleBridgeCommands});
    else if (On(ekAFM))
        run({&BuildLISAConsoleBridgeCommands, &BuildDnBConsoleBridgeCommands, &BuildSpacemapConsoleBridgeCommands,
             &BuildAFMConsoleBridgeCommands});
    else if (On(ekSpacemap))
        run({&BuildLISAConsoleBridgeCommands, &BuildDnBConsoleBridgeCommands, &BuildAFMConsoleBridgeCommands,
             &BuildSpacemapConsoleBridgeCommands});
}

} // namespace zx
