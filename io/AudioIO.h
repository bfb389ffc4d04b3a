#pragma once
// The audio I/O subsystem's answers to the console model's calls (tIOCalls), and the
// registration of its session sections, lists and commands.

namespace zx {

// Registers the I/O calls, the owners of the presets (219), copy-audio presets (229) and
// custom channel names (235) sections, the preset list's index resolution and the commands
// of copied audio and custom names. Called once by the program's composition root.
void RegisterPresetSectionOwners();

} // namespace zx
