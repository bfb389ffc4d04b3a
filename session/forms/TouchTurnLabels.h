#pragma once
// The session panels' number labels on the touch-turn encoder: a label with a touch area over
// it takes the encoder when touched or when the pointer moves over it, and the encoder's
// display names it by its hint.
#include <array>
#include <string>

namespace zx {

class TControl;

// The hint split at "_" into up to three display lines of at most 31 characters.
std::array<std::string, 3> TouchTurnHintLines(const std::string& Hint);
// Whether the encoder drives the control now.
bool HasTouchTurn(const TControl& Control);
// Hands the encoder to Label, lit through TouchArea, and writes its display: Title, then the
// label's hint lines.
void AssignTouchTurn(TControl& Label, TControl& TouchArea, const std::string& Title);

} // namespace zx
