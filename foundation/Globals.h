#pragma once
// Console-wide constants and tables, one header per part. Include the part a file uses; this
// header brings them all.
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Globals_MIDI.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/Globals_Ports.h"
