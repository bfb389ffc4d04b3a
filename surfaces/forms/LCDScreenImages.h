#pragma once
// The LCDs' on-screen mirrors: the picture painted on a drawn control's glyph over its
// colour, and the control recoloured keeping its picture.
namespace zx {

// Registers the mirrors' painting as the LCD routines' screen calls (the composition root).
void RegisterLCDScreenCalls();

} // namespace zx
