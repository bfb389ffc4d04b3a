#include "session/RestructureLists.h"

#include <cstdint>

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

void RemoveClearedNodalProcessors(const tSessionStructure& S) {
    const std::bitset<256>& clear = S.ClearSettings;
    if (clear.test(csNodal)) {
        if (tNodalProcessors* pool = NodalProcessors())
            for (tChannel* node : *pool)
                if (node->DataRec.InputRoute != 0) DeAllocateProcessor(*node);
        return;
    }
    if (clear.test(csInputs)) RemoveAllProcessors(ctInputs);
    if (clear.test(csGroups)) RemoveAllProcessors(ctGroupOutputs);
}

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
