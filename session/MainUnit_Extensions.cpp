// The conversion steps for insert sends, the broadcast and theatre extensions, the surface
// sections, LCD colours and floating meters. Their conversions come with the audio I/O
// conversion; until then each step says in the log that it left its part as it was.
#include <initializer_list>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/LogFile.h"
#include "session/MainUnit.h"

namespace zx {

namespace {

// The channel kinds of the master section whose floating meters sit in the top left corner.
constexpr uint8_t MasterMeterChannelTypes[] = {1, 5, 6, 8, 11, 12, 16, 18};
constexpr uint8_t FloatingMeterBit = 0x40;
constexpr int16_t MenuWidth = 96;

} // namespace

void ConvertInsertSends() { WriteLogLine("Insert sends not converted yet"); }

void AddBussToBussMatrixes() { WriteLogLine("Buss-to-buss matrixes not converted yet"); }

void CreateTheatreFaderModules() { WriteLogLine("Theatre fader modules not converted yet"); }

void SetSurfaceSectionCount() { WriteLogLine("Surface fader sections not converted yet"); }

void ConvertLCDColours(uint8_t /*oldConsoleType*/) { WriteLogLine("LCD colours not converted yet"); }

bool IsMeterOverMenu() {
    const tConsole* console = Console();
    if (!console) return false;
    for (uint8_t t : MasterMeterChannelTypes) {
        const tGroup* g = console->FindGroup(t);
        if (!g) continue;
        for (const tChannel* ch : *g)
            if ((ch->DataRec.FloatingMeterView & FloatingMeterBit) && ch->DataRec.FloatingMeterPosition.x < MenuWidth)
                return true;
    }
    return false;
}

void MoveMasterFloatingMetersForSv8() { WriteLogLine("Floating meters not converted yet"); }

void MoveMasterFloatingMetersForClassic() { WriteLogLine("Floating meters not converted yet"); }

} // namespace zx
