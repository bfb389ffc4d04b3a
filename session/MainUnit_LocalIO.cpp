// The conversion steps for the destination's audio interfaces: local I/O, racks and sync
// sources. Their conversions come with the audio I/O conversion; until then each step says
// in the log that it left its part of the session as it was.
#include "foundation/LogFile.h"
#include "session/MainUnit.h"

namespace zx {

void ConvertLocalIO() { WriteLogLine("Local I/O not converted yet"); }

void ConvertRacks() { WriteLogLine("Racks not converted yet"); }

void ConvertSyncSources() { WriteLogLine("Sync sources not converted yet"); }

} // namespace zx
