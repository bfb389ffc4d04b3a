/*
 * Chooses and builds the module object for a control ID. ModuleMakerOf scans kMakers for the first
 * row whose module type and case fit the ID; CreateModule calls that row's maker, or makes a plain
 * tModule when no row fits. The result then goes through NoteModuleReference, which stores its
 * address in the shared ModuleRefs table for a few module types. RegisterProcessingModules
 * publishes the single factory object through tUpward along with the other module registrations.
 */
#include "modules/ModuleFactory.h"

#include "foundation/EffectCalls.h"
#include "foundation/ExternalCalls.h"
#include "foundation/SessionServices.h"
#include "foundation/SocketMap.h"
#include "modules/DelayModule.h"
#include "modules/DynamicsModules.h"
#include "modules/FiltersModule.h"
#include "modules/AutomationModule.h"
#include "modules/CRModule.h"
#include "modules/ControlGroup.h"
#include "modules/CargoRackModule.h"
#include "modules/InputModules.h"
#include "modules/InputSocketModule.h"
#include "modules/OutputModule.h"
#include "modules/OutputSocketModule.h"
#include "modules/InsertModule.h"
#include "modules/EQModule.h"
#include "modules/GraphicEQModule.h"
#include "modules/TheatreFaderModule.h"
#include "modules/FaderModule.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleRelease.h"
#include "modules/ModuleTypes.h"
#include "modules/PannerModule.h"
#include "modules/SendModules.h"
#include "modules/SoloModule.h"
#include "modules/TalkbackTrimModule.h"
#include "modules/VantleModules.h"
#include "modules/VideoLinkModule.h"
#include "modules/NodalProcessors.h"
#include "platform/ShortString.h"

namespace zx {

namespace {

// Rack kind of the automatic mic mixer.
constexpr uint8_t ModuleFactoryAMMRackKind = 53;

// The range check runs before Rack() is called, so a port without a valid rack number gives kind
// 0, which never equals the mixer kind and lets the ordinary socket rows apply.
uint8_t RackKindOfPort(uint8_t Port) {
    const int32_t r = RackOfPort(Port);
    return (r >= 0 && r < RackCount) ? Rack(r).Kind : 0;
}

// Each instance is an ordinary function with the tModuleMaker signature, so the table can hold it
// as a plain pointer. A class used here needs a constructor taking the channel pointer and the ID.
template <class T> std::unique_ptr<tModule> Make(tChannel& Channel, const tControlID& ID) {
    return std::make_unique<T>(&Channel, ID);
}

// The effect modules live with the effects.
std::unique_ptr<tModule> MakeFX(tChannel& Channel, const tControlID& ID) {
    // A null answer falls through to a plain module. CreateModule dereferences what a maker
    // returns without a test, so every maker has to return an object.
    if (std::unique_ptr<tModule> fx = EffectCalls().CreateFXModule(Channel, ID)) return fx;
    return std::make_unique<tModule>(&Channel, ID);
}

// The external control modules live with external control.
std::unique_ptr<tModule> MakeExternal(tChannel& Channel, const tControlID& ID) {
    // Same rule as MakeFX: null from the external side becomes a plain module, never a null
    // result.
    if (std::unique_ptr<tModule> m = ExternalCalls().CreateExternalModule(Channel, ID)) return m;
    return std::make_unique<tModule>(&Channel, ID);
}

using enum tMakerCase;

// The module classes by module type. A row whose class is not built yet makes a plain
// module; building the class means pointing its row at it.
constexpr tModuleMakerRow kMakers[] = {
    {1, Always, "tInputModule", Make<tInputModule>},
    {2, Always, "tAuxSendModule", Make<tAuxSendModule>},
    {3, Always, "tGroupSendModule", Make<tGroupSendModule>},
    {4, Always, "tEQModule", Make<tEQModule>},
    {5, GateBand, "tGateModule", Make<tGateModule>},
    {5, Always, "tCompressorModule", Make<tCompressorModule>},
    {6, Always, "tMatrixSendModule", Make<tMatrixSendModule>},
    {7, Always, "tFiltersModule", Make<tFiltersModule>},
    {8, Always, "tInsertModule", Make<tInsertModule>},
    {9, Always, "tChannelDelayModule", Make<tChannelDelayModule>},
    {10, Always, "tAutomationModule", Make<tAutomationModule>},
    {11, Always, "tInputModule", Make<tInputModule>},
    {12, Always, "tFaderModule", Make<tFaderModule>},
    {13, Always, "tPannerModule", Make<tPannerModule>},
    {14, Always, "tOutputModule", Make<tOutputModule>},
    {15, Always, "tGraphicEQModule", Make<tGraphicEQModule>},
    {16, Always, "tControlGroup", Make<tControlGroup>},
    {17, AMMRack, "tAMMInputSocketModule", Make<tAMMInputSocketModule>},
    {17, Always, "tInputSocketModule", Make<tInputSocketModule>},
    {18, AMMRackMaster, "tAMMMasterSocketModule", Make<tAMMMasterSocketModule>},
    {18, AMMRack, "tAMMOutputSocketModule", Make<tAMMOutputSocketModule>},
    {18, Always, "tOutputSocketModule", Make<tOutputSocketModule>},
    {19, Always, "tExternalModule", MakeExternal},
    {20, Always, "tExternalModule", MakeExternal},
    {21, Always, "tFXModule", MakeFX},   // the effects' module of the program number
    {22, Always, "tTheatreFaderModule", Make<tTheatreFaderModule>},
    {23, Always, "tSoloModule", Make<tSoloModule>},
    {24, Always, "tCRModule", Make<tCRModule>},
    {25, Always, "tVideoLinkModule", Make<tVideoLinkModule>},
    {26, Always, "tVantlePreAmpModule", Make<tVantlePreAmpModule>},
    {27, Always, "tVantleFiltersModule", Make<tVantleFiltersModule>},
    {28, Always, "tVantleEQModule", Make<tVantleEQModule>},
    {29, Always, "tVantleCompressorModule", Make<tVantleCompressorModule>},
    {30, Always, "tVantleGateModule", Make<tVantleGateModule>},
    {31, Always, "tCargoRackModule", Make<tCargoRackModule>},
    {33, Always, "tTalkbackTrimModule", Make<tTalkbackTrimModule>},
};

// Answers only for the row's case; ModuleMakerOf has already matched the module type.
bool CaseApplies(tMakerCase Case, const tChannel& Channel, const tControlID& ID) {
    switch (Case) {
        case Always: return true;
        // For module type 5, band 1 gives the gate; any other band falls to the compressor row
        // below it.
        case GateBand: return ID.Band == 1;
        // The main channel type of a socket channel is its port.
        case AMMRack: return RackKindOfPort(Channel.ChannelGroup()) == ModuleFactoryAMMRackKind;
        // Narrower than AMMRack, so its row must stand first. With module type 18 on a rack of
        // kind 53, Channel 1 gives the master socket and Channel 2 the mixer's output socket; on
        // another rack kind both give tOutputSocketModule.
        case AMMRackMaster: return RackKindOfPort(Channel.ChannelGroup()) == ModuleFactoryAMMRackKind && ID.Channel < 2;
    }
    // Reached only by a value outside the enum; such a row never applies.
    return false;
}

} // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const tModuleMakerRow> ModuleMakerRows() { return kMakers; }

// Row order decides between rows of one type: an Always row placed before a special case of the
// same type would hide it. Type 32 has no row and yields null.
const tModuleMakerRow* ModuleMakerOf(const tChannel& Channel, const tControlID& ID) {
    for (const tModuleMakerRow& row : kMakers)
        if (row.ModuleType == ID.Module && CaseApplies(row.Case, Channel, ID)) return &row;
    return nullptr;
}

std::string tProcessingModuleFactory::ChannelModuleTypes(uint8_t ChannelType) {
    tShortString<31> list;
    // The zx:: qualifier is needed: inside this class the bare name finds this one-argument member
    // and not the namespace function that fills the list.
    zx::ChannelModuleTypes(ChannelType, list);
    return list.str();
}

// The reference is noted while the module is still held here. Returning the unique_ptr moves
// ownership but not the object, so the stored address stays right.
std::unique_ptr<tModule> tProcessingModuleFactory::CreateModule(tChannel& Channel, const tControlID& ID) {
    const tModuleMakerRow* row = ModuleMakerOf(Channel, ID);
    std::unique_ptr<tModule> module = row ? row->Make(Channel, ID) : std::make_unique<tModule>(&Channel, ID);
    NoteModuleReference(*module);
    return module;
}

// Stores bare addresses without taking ownership. A later module with the same place replaces the
// earlier entry.
void NoteModuleReference(tModule& Module) {
    tModuleRefs& refs = ModuleRefs();
    const tControlID& ID = Module.ID;
    switch (ID.Module) {
        // ID.Channel is the index, so it is tested against the table size; a solo module on a
        // higher channel is still created but not entered.
        case 23:
            // Only the two solo busses have a place in the table.
            if (ID.Channel < refs.SoloModules.size()) refs.SoloModules[ID.Channel] = &Module;
            break;
        // The channel type is tested too, so a type 16 module on another kind of channel cannot
        // take a control group's place.
        case 16:
            // A control group enters itself; a stand-in made in its place is entered here.
            if (ID.ChannelType == ctControlGroups && ID.Channel < refs.ControlGroups.size())
                refs.ControlGroups[ID.Channel] = &Module;
            break;
        case 24: refs.ControlRoomModule = &Module; break;
        case 25: refs.VideoLinkModules[ID.Channel] = &Module; break;
        default: break;
    }
}

// A function-local static is built on first use and keeps one address, which
// RegisterProcessingModules hands to tUpward.
tProcessingModuleFactory& ProcessingModuleFactory() {
    static tProcessingModuleFactory f;
    return f;
}

void RegisterProcessingModules() {
    RegisterModuleTypeDefinitions();
    RegisterModuleRelease();
    tUpward<tModuleFactory>::Register(&ProcessingModuleFactory());
    // Mode 1 fills the pan law table with the linear law; only mode 2 selects the sine law.
    SetupModuleResponseSeeds(1);
    RegisterNodalProcessorCommands();
    RegisterVantleAllocator();
}

} // namespace zx
