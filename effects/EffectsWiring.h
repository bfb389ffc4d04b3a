#pragma once
// The effects' side of the console model's calls: effect modules and definitions, the DSP
// that holds an effect, the factory effect presets and the insert-rack engine channels.
namespace zx {

// Registers the effects with the console model (called by the composition root).
void RegisterEffects();

} // namespace zx
