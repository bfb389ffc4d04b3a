// Layer selection.
#include "surfaces/LayerSelect.h"

#include "foundation/CommandManager.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceFormCalls.h"

namespace zx {

// The range check guards only the surface switch. A layer of -1 passes it and is handed on
// unchanged, so the next layer is worked out by the called side.
void SwitchLayerCommand(tCommandList*, uint16_t, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    // A panel or layer from a macro or the network outside the ranges changes no surface.
    if (aValue >= FirstLayerPanel && aValue <= LastLayerPanel && anIndex >= -1 && anIndex <= HighestLayer())
        FaderBankCalls().SwitchSurfaceLayer(aValue, anIndex);
    SurfaceFormCalls().UpdateLayerLabels();
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(SwitchLayerCommandSection, slSwitchLayer, anIndex, false, aValue);
}

// Splits the ID into a type in the high byte and a number in the low byte. A range with first 8
// and count 8 holds numbers 8 to 15, a count of 0 holds nothing, and where ranges overlap the
// earlier entry wins.
int32_t FindChannelBank(uint16_t ChannelID, const std::vector<tChannelBankRange>& Ranges) {
    const auto type = static_cast<uint8_t>(ChannelID >> 8);
    const int32_t number = ChannelID & 0xFF;
    const bool output = type > ctInternalSocketOutputs;
    for (size_t i = 0; i < Ranges.size(); ++i) {
        const tChannelBankRange& r = Ranges[i];
        const int32_t first = output ? r.OutputFirst : r.InputFirst;
        const int32_t count = output ? r.OutputCount : r.InputCount;
        if (number >= first && number < first + count) return static_cast<int32_t>(i);
    }
    return -1;
}

void RegisterLayerSelectCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    if (list.Find(SwitchLayerCommandSection, slSwitchLayer)) return;
    // The value names start at 0, so the empty first name puts "left" on panel 1.
    list.CreateItem(SwitchLayerCommandSection, slSwitchLayer, "Switch Layer", FaderBanksMacroGroup, &SwitchLayerCommand,
                    FirstLayerPanel, LastLayerPanel, {"", "left", "right", "centre"});
}

} // namespace zx
