#pragma once
// The console's road from a file name to a running console: the commands that open the session
// and preset browsers, load a session or a preset library by name and answer the query for
// the session file name, with what networked consoles, the remote-control interface and the
// command bridge are told. Main thread only.
//
// A name is used only inside a drive's Projects or templates folder (ResolveSessionPath),
// whoever sent it.
#include <cstdint>
#include <string>

#include "foundation/SessionState.h"

namespace zx {

// What the running session knows of the file it was loaded from: a load that fails leaves the
// running session's, one that succeeds brings its own.
struct tLoadedSessionFile : tSessionPart {
    // Last-write time of the session file (days since 30 Dec 1899); 0 when unknown.
    double SessionFileDate = 0;
    // The session file whose base names the mix-pass files.
    std::string MixPassSessionName;
};
tLoadedSessionFile& LoadedSessionFile();

struct tSessionLoadGlobals {
    // The path handed between the load commands and the browsers.
    std::string LoadPath;
    // Result of the last session or presets load; 0 is success.
    int32_t LastLoadResult = 0;
    // The presets library last loaded from the internal drive.
    std::string PresetsFileName;
    // The next session load reloads chosen sections into the running console.
    bool PartialLoad = false;
};
tSessionLoadGlobals& SessionLoadGlobals();
void ResetSessionLoad();

// Command IDs.
inline constexpr uint16_t cmLoadSessionView = 410;
inline constexpr uint16_t cmLoadSessionFile = 411;
inline constexpr uint16_t cmLoadPresetsView = 430;
inline constexpr uint16_t cmLoadPresetsFile = 431;
inline constexpr uint16_t cmSessionFilename = 144;
inline constexpr uint16_t cmSaveSessionView = 420;
inline constexpr uint16_t cmPartialLoadPanel = 415;
// Macro groups.
inline constexpr uint16_t FileMacroGroup = 201;
inline constexpr uint16_t SessionNameMacroGroup = 206;
// The console lock's section of the presets browser.
inline constexpr uint8_t PresetsLoadSecuritySection = 6;

// Registers commands 410, 411, 430, 431, 144/0 and 144/2 (called by the program's wiring).
void RegisterSessionLoadCommands();

// Handlers, as the command list runs them.
void LoadSessionViewCommand(int32_t aValue);
void LoadSessionCommand(int32_t anIndex, const std::string& aValue, bool ToNetwork);
void LoadPresetsViewCommand();
void LoadPresetsCommand(int32_t anIndex, const std::string& aValue, bool ToNetwork);
void SessionFilenameCommand(uint16_t anID);

// True when loading may replace the running session (asks when it has unsaved changes).
bool ConfirmDiscardChanges();
// A request from this console for drive C or D means this console's internal drive.
void MapInternalDrive(std::string& Path, bool ToNetwork);
// Reports a failed load after the running session has been restarted.
void ShowSessionLoadError(const std::string& Text);

// Messages.
inline constexpr const char* SessionNotLoaded = "Session not loaded\r\n";
inline constexpr const char* DiscardChangesQuestion = "Session not saved. Continue without saving?";
inline constexpr const char* MixPassesLostNote = "\r\n(any saved Mix Passes will be lost)";
inline constexpr const char* SessionKeptText = "The running session has been restarted";

} // namespace zx
