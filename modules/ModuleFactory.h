#pragma once
// The module factory: the module class of a control ID, and the start-up call that registers
// the processing modules with the console tree.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"

namespace zx {

using tModuleMaker = std::unique_ptr<tModule> (*)(tChannel& Channel, const tControlID& ID);

// When a row of the maker table applies to its module type.
enum class tMakerCase : uint8_t {
    Always,            // any ID of the type
    GateBand,          // the Band byte is 1
    AMMRack,           // the rack serving the channel's port is an automatic mic mixer
    AMMRackMaster,     // as AMMRack, and the Channel byte is below 2
};

// One row: the first row of the ID's module type whose case applies gives the class.
struct tModuleMakerRow {
    uint8_t ModuleType;
    tMakerCase Case;
    const char* ClassName;   // the class the row stands for
    tModuleMaker Make;       // a plain module until that class exists
};

// The maker table in module type order.
std::span<const tModuleMakerRow> ModuleMakerRows();
// The row that creates the module of ID on Channel; null for a type without a row (a plain
// module).
const tModuleMakerRow* ModuleMakerOf(const tChannel& Channel, const tControlID& ID);

class tProcessingModuleFactory : public tModuleFactory {
public:
    std::string ChannelModuleTypes(uint8_t ChannelType) override;
    // The module of the table's class, owned by the caller; solo, control-room and video-link
    // modules also become the console's references.
    std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) override;
};

// A new solo, control-room or video-link module becomes the console's reference.
void NoteModuleReference(tModule& Module);

// The program's factory (registered by RegisterProcessingModules).
tProcessingModuleFactory& ProcessingModuleFactory();

// Start-up: registers the module definitions (with the pan-law rebuild) and the factory with
// the console tree.
void RegisterProcessingModules();

} // namespace zx
