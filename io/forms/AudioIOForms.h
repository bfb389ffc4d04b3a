#pragma once
// What the audio I/O commands ask of the windows that show the ports: the Audio I/O panel
// (made, closed, refreshed and pointed at a port) and the open routing forms, which list the
// racks' ports and socket groups. The panel's device forms are not joined yet, so those calls
// stay unanswered.

namespace zx {

void RegisterAudioIOFormCalls();

} // namespace zx
