/*
 * Handles the lists tied to channels during a restructure, each step gated by its own bit of the
 * clear set except the DEFAULT ALL renewal. Nodal processors span the rebuild: the allocation
 * returned before it is handed back to PutBackNodalProcessors on the new console.
 */
#include "session/RestructureLists.h"

#include <cstdint>
#include <set>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Group.h"
#include "foundation/IOCalls.h"
#include "foundation/MacroCalls.h"
#include "foundation/SurfaceCalls.h"
#include "modules/NodalProcessors.h"

namespace zx {

namespace {

// The channel-macro editor's hidden "Set Channel ID"; -1 names no channel.
constexpr uint16_t ChMacroEditorSection = 513;
constexpr uint16_t SetChannelIDSubID = 202;

} // namespace

tNodalProcessorAllocation RemoveClearedNodalProcessors(const tSessionStructure& S) {
    const std::bitset<256>& clear = S.ClearSettings;
    if (clear.test(csNodal)) {
        // Whatever type each processor's source is.
        std::set<uint8_t> types;
        // The source type is the top byte of InputRoute, and a route of 0 has no source. Types are
        // gathered first, so the pool is not altered while being walked, and the set removes each
        // type once.
        if (tNodalProcessors* pool = NodalProcessors())
            for (const tChannel* node : *pool)
                if (node->DataRec.InputRoute != 0) types.insert(static_cast<uint8_t>(uint32_t(node->DataRec.InputRoute) >> 24));
        for (uint8_t t : types) RemoveAllProcessors(t);
    } else {
        if (clear.test(csInputs)) RemoveAllProcessors(ctInputs);
        if (clear.test(csGroups)) RemoveAllProcessors(ctGroupOutputs);
    }
    // Read after the removals, so the result holds only the processors that stay.
    return GetAllocation();
}

void PutBackNodalProcessors(const tNodalProcessorAllocation& Kept) { RestoreAllocation(Kept); }

void RenewDefaultAllLists() {
    CommandList().Execute(ChMacroEditorSection, SetChannelIDSubID, 0, -1, false);
    IOCalls().NewSoloMixMatrix();
}

void NewClearedMacroLists(const tSessionStructure& S) {
    const std::bitset<256>& clear = S.ClearSettings;
    if (clear.test(csMacros)) MacroCalls().NewMacrosList();
    if (clear.test(csEncoders)) MacroCalls().NewEncodersList();
    if (clear.test(csChannelMacros)) MacroCalls().NewChMacrosList();
}

void RebuildClearedSetNames(const tSessionStructure& S) {
    if (S.ClearSettings.test(csChannelSets)) SurfaceCalls().BuildControllerSetNames();
}

} // namespace zx
