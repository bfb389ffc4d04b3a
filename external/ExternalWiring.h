#pragma once
// Start-up of the external control units: the session sections they own (soft commands, the
// plug-in rack table, the transform.engine data), their console commands, their module
// classes, and the calls the console model makes into them.
#include <cstdint>
#include <functional>

namespace zx {

// The external control units' console-wide start values, once, in their order (bridge
// presence, the Waves library flag, the serial-port settings, the transform.engine rack list,
// the soft command list and its command, the Waves link, the external channel list, the
// commands of sections 550 and 1080). AfterStep, when given, hears each step once it is
// done. Again, until the units are reset, it does nothing.
enum class tExternalStartStep : uint8_t {
    BridgePresence,
    WavesLibrary,
    SerialPorts,
    LISAGroups,
    H264Library,
    TransformRacks,
    FourierSettingsCommand,
    FourierPluginCommands,
    SoftCommands,
    WavesLink,
    ExternalChannels,
    Commands,
    AFMViews,
};
void ExternalStartUp(const std::function<void(tExternalStartStep)>& AfterStep = {});

// Registers the owners of sections 225, 238, 112, 111, 114 and 113.
void RegisterExternalSectionOwners();
// Everything above, the commands, the module makers and the external calls; called once
// from the composition root (again changes nothing).
void WireExternalControl();

} // namespace zx
