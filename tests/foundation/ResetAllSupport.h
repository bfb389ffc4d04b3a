/*
 * Puts the reset calls of the session, channel, IO, engine, controller and console units behind
 * one function, so that a fixture needs a single call before it builds anything.
 */
#pragma once
// Every foundation unit back to its start-up state, for the fixtures that build consoles.
#include "foundation/AutomationServices.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/IOServices.h"
#include "foundation/RTControls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"

namespace zx::testsupport {

// Inline, so that several test files can include the header without defining the function twice.
// The calls run in a fixed order, session and shared state first, racks and routing last.
inline void ResetFoundation() {
    ResetSession();
    ResetShared();
    ResetGlobals();
    ResetGlobalTables();
    ResetChannelServices();
    ResetSessionServices();
    ResetConsoleHooks();
    ResetIOServices();
    ResetEngineServices();
    ResetControllerServices();
    ResetRTControls();
    ResetAutomationServices();
    ResetConsoleRacks();
    ResetConsoleRouting();
}

} // namespace zx::testsupport
