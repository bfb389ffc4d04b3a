#pragma once
// What the output strips with a leg section of their own (aux and matrix) do alike with it: the
// leg meters and overs by the shown width, and the members' routes whose tallies the section's
// route label joins.
#include <cstdint>
#include <vector>

namespace zx {

class TOutputChannelForm;
class TOutputSectionFrame;
class tChannel;
class tController;

// Centre, right, the two surrounds and the sub by their place for Mode legs (the left meter is
// the strip's own).
void ProgramSectionMeters(TOutputChannelForm& Form, TOutputSectionFrame& Out, uint8_t Mode);
// The left over and the others by their place, as the meters.
void ProgramSectionOvers(TOutputChannelForm& Form, TOutputSectionFrame& Out, uint8_t Mode);
// The output route controllers of a multi-channel's members after the first (none for others).
std::vector<tController*> MemberRouteControllers(const tChannel& Channel);

} // namespace zx
