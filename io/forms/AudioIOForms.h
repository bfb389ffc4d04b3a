#pragma once
// What the audio I/O commands ask of the windows that show the ports: today the open routing
// forms, which list the racks' ports and socket groups. The Audio I/O panel and its device
// forms are not built, so those calls stay unanswered.

namespace zx {

void RegisterAudioIOFormCalls();

} // namespace zx
