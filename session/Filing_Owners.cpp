// The owners of the cue and notes sections: setlists, the MIDI device table, locate points and
// the session notes, with the commands and services that go with them.
#include "session/Filing.h"
#include "session/SessionNotes.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/automation/Locates.h"
#include "snapshots/automation/TimecodeTransport.h"

namespace zx {

void RegisterCueSectionOwners() {
    RegisterSectionOwner(SetlistObjectID, {&LoadSetlistSection, &StoreSetlistSection, {}});
    RegisterSectionOwner(LocatesObjectID,
                         {[](tPXStream& S) {
                              // Only sessions carry locate points.
                              if (S.Context.FileKind == fkSession) LoadLocatesSection(S);
                          },
                          &StoreLocatesSection, {}});
    RegisterSectionOwner(SessionNotesObjectID, {&LoadSessionNotesSection, &StoreSessionNotesSection,
                                                [] { return !SessionNotesText().empty(); }});
    RegisterSectionOwner(250, {&LoadMIDIDeviceTable, &StoreMIDIDeviceTable, {}});
    RegisterSetlistCommands();
    // After the setlists' commands, as the units start up.
    RegisterSnapshotCommands();
    RegisterSetlistServices();
    RegisterMIDIMessageCommands();
    RegisterTimecodeTransportCommands();
    RegisterSessionNotesCommands();
}

} // namespace zx
