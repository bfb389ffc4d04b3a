#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>
#include <vector>

#include "foundation/Upward.h"

namespace zx {

class tChannel;
struct tModuleLibrary;

// The processing modules: the run-time definitions built from the console, the shared
// response tables and the nodal processor pool.
class tDefinitionCalls {
public:
    virtual ~tDefinitionCalls() = default;

    // The shared module response tables in mode 1 or 2.
    virtual void SetupModuleResponseTables(uint8_t /*Mode*/) {
        NoteUnregisteredCall("Definitions.SetupModuleResponseTables");
    }
    // The talkback-trim module definition from aux, group-output and matrix-output numbers.
    virtual void BuildTBTrimModule(const std::vector<uint16_t>& /*AuxIDs*/, const std::vector<uint16_t>& /*GroupIDs*/,
                                   const std::vector<uint16_t>& /*MatrixIDs*/) {
        NoteUnregisteredCall("Definitions.BuildTBTrimModule");
    }
    // The group-send module definition from the group-output channel IDs.
    virtual void BuildGroupSendModule(const std::vector<uint16_t>& /*GroupIDs*/) {
        NoteUnregisteredCall("Definitions.BuildGroupSendModule");
    }
    // The nodal processor pool gives the node titles that carry the renamed channel's name
    // their new text.
    virtual void NodalPoolChannelRenamed(tChannel& /*Channel*/) {
        NoteUnregisteredCall("Definitions.NodalPoolChannelRenamed");
    }
    // The definition of (module type, variant), or null when there is none.
    virtual tModuleLibrary* ModuleTypeDefinition(uint8_t /*ModuleType*/, uint8_t /*Variant*/) {
        NoteUnregisteredCall("Definitions.ModuleTypeDefinition");
        return nullptr;
    }
};
inline tDefinitionCalls& DefinitionCalls() { return tUpward<tDefinitionCalls>::Get(); }

} // namespace zx
