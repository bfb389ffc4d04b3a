#pragma once
// The matrix inputs screen's model: the send nodes assigned to the touch-turn encoder or the
// numeric entry (one set per matrix input), their joint edits, the "Matrix Safe" command and
// the screen's view state that outlives the screen (commands of section 1650).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Listeners.h"
#include "foundation/SessionState.h"

namespace zx {

class tController;

inline constexpr uint16_t MatrixInputsCommandSection = 1650;
inline constexpr uint16_t MatrixInputsPanelSubID = 0;
inline constexpr uint16_t MatrixSafeSubID = 1;
inline constexpr uint16_t MatrixInputsScreenSubID = 2;
// Nodes are kept for 64 matrix inputs of 64 outputs each.
inline constexpr int32_t MaxMatrixNodeInputs = 64;
inline constexpr int32_t MaxMatrixNodeOutputs = 64;

// The screen's view state: it outlives the screen and whatever session is loaded.
struct tMatrixInputsGlobals {
    int32_t InputScroll = 0;   // first matrix input shown
    int32_t SendScroll = 0;    // first send shown
    int32_t Placement = 0;     // 0 master screen, 1 left, 2 right, 3 floating
};
tMatrixInputsGlobals& MatrixInputsGlobals();

// The assignments name the session's own sends, so a loaded session starts with none.
struct tMatrixInputsState : tSessionPart {
    // Bit b of entry n: the send of matrix input n (its channel number) to output b is assigned.
    std::array<uint64_t, MaxMatrixNodeInputs> NodeAssignments{};
    // The assignments or the safe state changed: the screen and its strips show them again.
    tListenerList<> Changed{"MatrixInputs.Changed"};
};
// The running session's.
tMatrixInputsState& MatrixInputsState();
tListenerList<>& MatrixInputsChanged();

int32_t MatrixInputCount();
int32_t MatrixOutputCount();
bool NodeAssigned(int32_t MatrixInput, int32_t Output);
// Assigns or unassigns one node; numbers out of range are ignored.
void SetNodeAssigned(int32_t MatrixInput, int32_t Output, bool Assigned);
bool AnyNodeAssigned();
// Every matrix input's set becomes all its sends, or empty.
void SetAllNodeAssignments(bool Assigned);

// One step on every assigned node: dPos not 0 moves the levels (or on the delays page the
// delays) by dPos places of their response tables; dPos 0 switches the on switches (the delay
// switches) all to the opposite of the first one met. Nodes the console lock refuses only flash
// their tallies. nWS is the screen asking for the lock.
void NodeControl(int32_t dPos, bool DelaysPage, int32_t nWS);
// A send level that just left -150 dB switches its send on.
void CheckOnSwitch(tController& GainControl);

// The numeric entry's text as a value: on the gains page "off" (any case) is -150 dB, else
// the number, limited to -150..10 dB when absolute; on the delays page the number in the unit
// shown, in seconds within -1.3..1.3, 0 for a negative absolute value. Empty when the text is
// no number.
std::optional<float> ParseNodeEntry(const std::string& Text, const std::string& Units, bool DelaysPage,
                                    bool Absolute);
// The value on every assigned node: added to its next value and limited when Relative.
void ApplyNodeEntry(float Value, bool DelaysPage, bool Relative);

// 1650/1: every matrix input's safe flag and the console's all-safe bit; ToNetwork passes
// the command on.
void MatrixSafeCommand(int32_t Value, bool ToNetwork);
bool AllMatrixInputsSafe();

void RegisterMatrixInputsCommands();

} // namespace zx
