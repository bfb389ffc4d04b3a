#pragma once
// The restructure: the running console torn down and built again from the edited structure,
// carrying across what the clear set keeps. Main thread only.
#include "session/SessionStructure.h"

namespace zx {

inline constexpr const char* RestructuringMessage = "Console is being restructured";
inline constexpr const char* RestructuredWarning = "Session Restructured\r\nPlease save your new session";

// The edited record and lists prepared for the build: soft channels from the default
// record, the master group chosen, the nodal bit, and the lists emptied or cut as the clear
// set and DEFAULT ALL ask. Returns whether the master group changes width.
bool PrepareNewConsole(tSessionStructure& S, bool DefaultAll);

// Restructures the running console; false (nothing changed) while a file transfer runs.
bool NewSession(tSessionStructure& S, bool DefaultAll);

} // namespace zx
