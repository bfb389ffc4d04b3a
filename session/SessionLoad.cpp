/*
 * Session and preset loads share one route: the path goes into SessionLoadGlobals().LoadPath, is
 * resolved to a file, and the file's header must read before anything running is touched. A whole
 * session load then closes the running session and either adopts the new file's name and date or
 * starts the old session again. The view commands only open, raise or close the browser, which
 * returns its choice through LoadPath and the command ID it was given. PartialLoad must be set
 * before the load command runs, and LastLoadResult holds the outcome for the error message.
 */
#include "session/SessionLoad.h"

#include <cctype>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "platform/Files.h"
#include "platform/UnitState.h"
#include "session/ConsoleDrives.h"
#include "session/ConsoleSession.h"
#include "session/Filing.h"
#include "session/PartialLoad.h"
#include "session/SessionBrowserCalls.h"
#include "session/SessionExternalCalls.h"
#include "session/SessionNetCalls.h"
#include "session/SessionSettingsCalls.h"
#include "snapshots/BridgeCalls.h"
#include "snapshots/MixPasses.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/Presets.h"

namespace zx {

namespace {

// The file's header with the kind prescribed (fkDetect: a console file or session); 2 when
// the name is refused.
int32_t ReadHeader(const std::string& File, uint8_t Kind, tFileHeader& Header) {
    // A path that ResolveSessionPath turns down arrives here empty, so it is reported like a
    // missing file and no file is opened.
    if (File.empty()) return frCannotOpen;
    uint8_t consoleType = 0;
    std::string title;
    return ReadSessionHeader(File, Kind, consoleType, Header, title);
}

void ShowInformation(const std::string& Text) { FormCalls().ShowInformation(Text, 0); }
void ShowWarning(const std::string& Text) { FormCalls().ShowWarning(0, Text); }

void CancelMirroringWhenConnected() {
    if (SessionNetCalls().MirroredConsoleConnected()) SessionNetCalls().CancelMirroring();
}

// The browser gets a reference to g.LoadPath, not to StartPath, because it writes the chosen file
// back: browsing must not change SessionFileName. Suffix and Filter stand in the opposite order in
// the interface's OpenBrowser, and as both are strings the compiler accepts a mix-up.
void OpenBrowser(const std::string& StartPath, const std::string& Suffix, const std::string& Filter,
                 uint16_t Command) {
    SessionBrowserCalls().CloseOtherFileForms();
    tSessionLoadGlobals& g = SessionLoadGlobals();
    g.LoadPath = StartPath;
    SessionBrowserCalls().OpenBrowser(g.LoadPath, Filter, Suffix, Command);
}

} // namespace

tSessionLoadGlobals& SessionLoadGlobals() {
    static tSessionLoadGlobals g;
    return g;
}

// The part belongs to the session, and a successful load brings another one, so fetch it again
// after a load instead of keeping the reference.
tLoadedSessionFile& LoadedSessionFile() { return Session().Part<tLoadedSessionFile>(); }

// Assigns into the same static object, so references taken through SessionLoadGlobals() stay valid
// and see the default values.
void ResetSessionLoad() { SessionLoadGlobals() = tSessionLoadGlobals{}; }

// A networked console's path names its own drives.
void MapInternalDrive(std::string& Path, bool ToNetwork) {
    // A path without a drive letter and colon has nothing to map and stays as it is.
    if (ToNetwork || Path.size() < 2 || Path[1] != ':') return;
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(Path[0])));
    // If the internal root begins with E, "c:\Projects\a.ses" becomes "E:\Projects\a.ses", while a
    // path on F: is left alone. The cast above is needed because toupper is undefined for negative
    // char values.
    if (drive == 'C' || drive == 'D') Path[0] = InternalDriveRoot()[0];
}


void LoadSessionViewCommand(int32_t aValue) {
    tSessionBrowserCalls& b = SessionBrowserCalls();
    const bool open = b.BrowserOpen();
    switch (aValue) {
    case -1:
        if (open) b.CloseBrowser();
        else OpenBrowser(Session().SessionFileName, ".ses", "*.ses", cmLoadSessionFile);
        break;
    case 0:
        if (open) b.CloseBrowser();
        break;
    case 1:
        // Does nothing when a browser is already open, since OpenBrowser would overwrite the
        // LoadPath that browser is working on.
        if (!open) OpenBrowser(Session().SessionFileName, ".ses", "*.ses", cmLoadSessionFile);
        break;
    case 2:
        // Value 2 never opens a browser: one hidden behind other forms is raised first, and the
        // next 2 closes it.
        if (!open) break;
        if (b.BrowserOnTop()) b.CloseBrowser();
        else b.BringBrowserToFront();
        break;
    default:
        break;
    }
}

// Every check that can refuse the file comes before CloseConsoleSession, so those early returns
// leave the running session in place without a restart. Without ToNetwork, a non-zero anIndex
// turns LoadClearsPresets on; with ToNetwork, that flag goes out as the index of the broadcast.
void LoadSessionCommand(int32_t anIndex, const std::string& aValue, bool ToNetwork) {
    tSessionLoadGlobals& g = SessionLoadGlobals();
    // 1.
    if (!CheckNoFileTransfer()) return;
    // 2.
    if (!ToNetwork && anIndex != 0) PresetsGlobals().LoadClearsPresets = true;
    // 3.
    g.LoadPath = ConsoleFormOf(aValue);
    MapInternalDrive(g.LoadPath, ToNetwork);
    // 4. Only a file inside the drives' session folders is read, whoever asked.
    const std::string file = ResolveSessionPath(g.LoadPath);
    tFileHeader header;
    const int32_t result = ReadHeader(file, fkDetect, header);
    if (result != frLoaded) {
        CancelMirroringWhenConnected();
        // The message shows LoadPath because the resolved name may be empty.
        ShowInformation(std::string(SessionNotLoaded) + "Cannot read from " + g.LoadPath +
                        (result == frCannotOpen ? ". File not found" : " (error " + std::to_string(result) + ")"));
        return;
    }
    // 5.
    if (!g.PartialLoad && !CheckSessionFits(header)) {
        ShowWarning(std::string(SessionNotLoaded) + BareFileName(g.LoadPath) + " cannot be used on this console");
        return;
    }
    // 6.
    if (g.PartialLoad) CancelMirroringWhenConnected();
    // 7.
    if (!g.PartialLoad) {
        // Peers and the remote interface are told before the load here is tried, so they hear of
        // it even if it then fails.
        SessionExternalCalls().RemoteSessionLoadStarts();
        if (ToNetwork)
            LinkCalls().NetBroadcastCommandText(cmLoadSessionFile, 0, PresetsGlobals().LoadClearsPresets ? 1 : 0,
                                                g.LoadPath);
        if (Console() && Console()->IsKlangEnabled() && BridgeCalls().BridgeLoaded())
            BridgeCalls().WriteCommandFromConsole(BridgeControlRecord(cmLoadSessionFile, 0), FileMacroGroup, 0, 0,
                                                  BareFileName(g.LoadPath));
    }
    // 8. The chosen parts only; the running session keeps its name and date. The choice is
    // used once: a later load by a macro or a peer is a whole load again.
    if (g.PartialLoad) {
        g.LastLoadResult = ReloadSessionSections(file);
        g.PartialLoad = false;
        return;
    }
    // 9. The load replaces the running session only when it succeeds; the automation events
    // go with the session they belong to, and so does the name of its mix passes.
    const std::string previousMixPasses = LoadedSessionFile().MixPassSessionName;
    // The mix-pass name above is a copy, because the part it came from goes with the session being
    // replaced.
    CloseConsoleSession();
    g.LastLoadResult = LoadConsoleSession(file, &header);
    if (g.LastLoadResult != 0) {
        // 10. The running session is still in place: it starts again as it was.
        StartConsoleSession();
        // Shown after the restart, as its text says that the running session has already been
        // restarted.
        ShowSessionLoadError(SessionKeptText);
    } else {
        // 11.
        const char drive = DriveLetterOf(g.LoadPath);
        // A zero drive letter means the path names no drive, and it is then treated like a fixed
        // one.
        if (drive != 0 && IsRemovableDrive(drive)) {
            // The new session is given the folder of the previous one. With previous passes under
            // "D:\Projects\Tour\old.ses" and "F:\Projects\new.ses" loaded, the name becomes
            // "D:\Projects\Tour\new.ses". If there was no previous name, the loaded path's own
            // folder is used.
            const std::string previous = ExtractConsoleFilePath(previousMixPasses.empty() ? g.LoadPath : previousMixPasses);
            const std::string internal = ResolveSessionPath(previous + BareFileName(file));
            // When the proposed name is refused, the session keeps the name of the file it was
            // loaded from.
            Session().SessionFileName = internal.empty() ? file : internal;
            if (!Shared().NoAutomation) CopyMixPassFiles(file, Session().SessionFileName);
            // SessionFileName may now name a file that nothing here has written, so the save view
            // is run and the user is asked to save.
            CommandList().Execute(cmSaveSessionView, 0, 0, 1, false);
            ShowWarning("Save to Internal\r\nPlease save the session on drive " + InternalDriveRoot() +
                        "\r\nbefore removing media");
        } else {
            Session().SessionFileName = file;
        }
        // The date is that of the file actually read, even when the session was renamed to the
        // internal drive just above.
        LoadedSessionFile().SessionFileDate = FileDateOf(file);
    }
    // 12.
    LoadedSessionFile().MixPassSessionName = Session().SessionFileName;
    tSessionNetCalls& net = SessionNetCalls();
    if (net.PeersConnected()) {
        net.RecountPeerStates();
        // After a failed load SessionFileName still names the kept session, so this broadcast
        // carries that file and not LoadPath. The peer states are recounted first, and the file
        // status below goes out after success and failure alike.
        if (net.MirroredConsoleConnected() && ToNetwork && g.LastLoadResult != 0) {
            LinkCalls().NetBroadcastCommandText(cmLoadSessionFile, 0, 0, ConsolePathOf(Session().SessionFileName));
            net.SendSessionVerification(255, true);
        }
        net.SendFileStatus();
    }
}

// The number comes from LastLoadResult, so the caller must store the result before calling.
void ShowSessionLoadError(const std::string& Text) {
    CancelMirroringWhenConnected();
    ShowInformation(std::string(SessionNotLoaded) + "Error " + std::to_string(SessionLoadGlobals().LastLoadResult) +
                    " was encountered\r\n" + Text + "\r\n" + "Recommend close down and restart as soon as possible");
}

void LoadPresetsViewCommand() {
    // The lock is checked ahead of the toggle, so it also stops an open browser from being closed
    // by this command.
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, PresetsLoadSecuritySection, 0)) return;
    if (SessionBrowserCalls().BrowserOpen()) {
        SessionBrowserCalls().CloseBrowser();
        return;
    }
    OpenBrowser(SessionLoadGlobals().PresetsFileName, ".pre", "*.pre", cmLoadPresetsFile);
}

// Nothing is closed here: the library loads while the session runs. Unlike the session load,
// LoadClearsPresets is touched only after the header has been read, so an unreadable file leaves
// it alone.
void LoadPresetsCommand(int32_t anIndex, const std::string& aValue, bool ToNetwork) {
    tSessionLoadGlobals& g = SessionLoadGlobals();
    // 1.
    g.LoadPath = ConsoleFormOf(aValue);
    MapInternalDrive(g.LoadPath, ToNetwork);
    // 2.
    const std::string file = ResolveSessionPath(g.LoadPath);
    tFileHeader header;
    if (ReadHeader(file, fkLibrary, header) != frLoaded) {
        ShowInformation("Presets not loaded\r\nCannot read from " + g.LoadPath);
        return;
    }
    // 3.
    if (!ToNetwork && anIndex != 0) PresetsGlobals().LoadClearsPresets = true;
    if (ToNetwork)
        LinkCalls().NetBroadcastCommandText(cmLoadPresetsFile, 0, PresetsGlobals().LoadClearsPresets ? 1 : 0,
                                            g.LoadPath);
    // 4.
    g.LastLoadResult = LoadPresetsFile(file);
    // Only a library on the internal drive is remembered, as the browser starts there next time;
    // one from F: leaves the earlier name. The views are told afterwards whatever the result.
    if (g.LastLoadResult == 0 && DriveLetterOf(g.LoadPath) == InternalDriveRoot()[0]) g.PresetsFileName = g.LoadPath;
    // 5.
    PresetViewChanges().Announce(tPresetViewChange{});
}

// Both 144/0 and 144/2 lead here, but only the query, 2, is answered, and the answer goes out as
// 144/0.
void SessionFilenameCommand(uint16_t anID) {
    if (anID != 2 || !BridgeCalls().BridgeLoaded()) return;
    BridgeCalls().WriteCommandFromConsole(BridgeControlRecord(cmSessionFilename, 0), SessionNameMacroGroup, 0, 0,
                                          BareFileName(Session().SessionFileName));
}

bool ConfirmDiscardChanges() {
    if (!SessionFlags().SessionModified && !ControllerChangeState().SnapshotsChanged) return true;
    std::string question = DiscardChangesQuestion;
    const tMixPassList* passes = MixPassList();
    // The extra warning needs a pass list, a session without a file name and at least one pass.
    if (passes && BareFileName(Session().SessionFileName).empty() && passes->Count() > 0) question += MixPassesLostNote;
    if (FormCalls().Confirm(question)) return true;
    // Answering no also withdraws an exit request, so the caller need only stop on false.
    SessionSettingsCalls().CancelExitRequest();
    return false;
}

void RegisterSessionLoadCommands() {
    // The list must exist before the reference to it is taken.
    EnsureCommandList();
    tCommandList& L = CommandList();
    // The view values -1 (toggle) and 2 (close when on top) come from keys and surfaces.
    L.CreateItem(cmLoadSessionView, 0, "Load Session/view", FileMacroGroup,
                 [](tCommandList*, uint16_t, int32_t, int32_t v, bool) { LoadSessionViewCommand(v); }, -1, 2);
    L.CreateTextItem(cmLoadSessionFile, 0, "Load Session file", FileMacroGroup,
                     [](tCommandList*, uint16_t, int32_t i, const std::string& t, bool n) { LoadSessionCommand(i, t, n); });
    L.CreateItem(cmLoadPresetsView, 0, "Load Presets/view", FileMacroGroup,
                 [](tCommandList*, uint16_t, int32_t, int32_t, bool) { LoadPresetsViewCommand(); }, 0, 1);
    L.CreateTextItem(cmLoadPresetsFile, 0, "Load Presets file", 0,
                     [](tCommandList*, uint16_t, int32_t i, const std::string& t, bool n) { LoadPresetsCommand(i, t, n); });
    L.CreateHiddenTextItem(cmSessionFilename, 0, "Session/Filename", SessionNameMacroGroup,
                           [](tCommandList*, uint16_t id, int32_t, const std::string&, bool) { SessionFilenameCommand(id); });
    L.CreateHiddenItem(cmSessionFilename, 2, "Session/Filename/?", SessionNameMacroGroup,
                       [](tCommandList*, uint16_t id, int32_t, int32_t, bool) { SessionFilenameCommand(id); }, 0, 0);
}

// The constant exists for its initialiser, which registers the reset during static initialisation.
[[maybe_unused]] const bool SessionLoadResetRegistered = RegisterUnitReset("SessionLoad", &ResetSessionLoad);

} // namespace zx
