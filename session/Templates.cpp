/*
 * Replaces the running console with one built from a session file in the templates folder, and
 * leaves the new session with a folder but no name. Command 418 enters through the handler
 * registered here; the request must then pass the transfer, path, header and fit checks before the
 * running session is closed. After the load the code either restarts the old session and reports
 * the error, or strips the new one of its name and opens the save view. The path and the load
 * result travel in SessionLoadGlobals, so the error report must come after the result has been
 * stored.
 */
#include "session/Templates.h"

#include "foundation/CommandManager.h"
#include "foundation/FormCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "session/ConsoleDrives.h"
#include "session/ConsoleSession.h"
#include "session/FileDisplayList.h"
#include "session/Filing.h"
#include "session/SessionLoad.h"
#include "session/SessionNetCalls.h"
#include "snapshots/BridgeCalls.h"

namespace zx {

namespace {

// Both failure paths call this before they show their message; without a connected mirrored
// console it does nothing.
void TemplatesCancelMirroringWhenConnected() {
    if (SessionNetCalls().MirroredConsoleConnected()) SessionNetCalls().CancelMirroring();
}

} // namespace

std::string TemplatesFolderPath() { return InternalDriveRoot() + "templates\\"; }

// Takes just the first character of InternalDriveRoot() as the drive letter, so the root must not
// be empty. The result is a file-system path with forward slashes, unlike the console path above.
std::string TemplatesFolder() {
    const std::string drive = DriveFolder(InternalDriveRoot()[0]);
    return drive + FolderSpelling(drive, "templates") + "/";
}

void LoadTemplateCommand(int32_t anIndex, const std::string& aValue, bool ToNetwork) {
    tSessionLoadGlobals& g = SessionLoadGlobals();
    // 1.
    if (!CheckNoFileTransfer()) return;
    // 2.
    g.LoadPath = ConsoleFormOf(aValue);
    MapInternalDrive(g.LoadPath, ToNetwork);
    // 3. Only a file inside the drives' session folders is read, whoever asked.
    const std::string file = ResolveSessionPath(g.LoadPath);
    // Filled by ReadSessionHeader and then used twice more, by the fit check and by the load
    // itself.
    tFileHeader header;
    // Starting from frCannotOpen makes a path that does not resolve read as "File not found", the
    // same as a missing file.
    int32_t result = frCannotOpen;
    if (!file.empty()) {
        uint8_t kind = fkDetect, consoleType = 0;
        std::string title;
        result = ReadSessionHeader(file, kind, consoleType, header, title);
    }
    // Up to here nothing has touched the running session, so this exit and the next one can simply
    // return without restarting anything.
    if (result != frLoaded) {
        TemplatesCancelMirroringWhenConnected();
        FormCalls().ShowInformation(std::string(TemplateNotLoaded) + "Cannot read from " + g.LoadPath +
                                        (result == frCannotOpen ? ". File not found"
                                                                : " (error " + std::to_string(result) + ")"),
                                    0);
        return;
    }
    // 4. A template is always a whole load, a pending partial load or not.
    if (!CheckSessionFits(header)) {
        FormCalls().ShowWarning(0, std::string(TemplateNotLoaded) + BareFileName(g.LoadPath) +
                                       " cannot be used on this console");
        return;
    }
    // 5.
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(cmLoadTemplate, 0, anIndex, g.LoadPath);
    if (Console() && Console()->IsKlangEnabled() && BridgeCalls().BridgeLoaded())
        BridgeCalls().WriteCommandFromConsole(BridgeControlRecord(cmLoadSessionFile, 0), FileMacroGroup, 0, 0,
                                              BareFileName(g.LoadPath));
    // 6. The new session is not named after the template: it keeps the previous session's folder.
    const std::string folder = ExtractConsoleFilePath(Session().SessionFileName);
    // The folder above had to be taken before the session closes and the load replaces its file
    // name; step 8 puts it back.
    g.PartialLoad = false;
    CloseConsoleSession();
    g.LastLoadResult = LoadConsoleSession(file, &header);
    if (g.LastLoadResult != 0) {
        // 7. The running session is still in place (the load swaps in only what succeeded): it
        // starts again as it was, under its own name.
        StartConsoleSession();
        ShowTemplateLoadError(SessionKeptText);
    } else {
        // 8.
        Session().SessionFileName = folder;
        LoadedSessionFile().SessionFileDate = 0;
        LoadedSessionFile().MixPassSessionName = Session().SessionFileName;
    }
    // 9.
    tSessionNetCalls& net = SessionNetCalls();
    // The peer states are recounted before the file status goes out, so the order of these calls
    // matters.
    if (net.PeersConnected()) {
        net.RecountPeerStates();
        if (g.LastLoadResult != 0 && net.MirroredConsoleConnected() && ToNetwork)
            LinkCalls().NetBroadcastCommandText(cmLoadSessionFile, 0, anIndex, ConsolePathOf(Session().SessionFileName));
        net.SendFileStatus();
    }
    // 10.
    if (g.LastLoadResult == 0) {
        CommandList().Execute(cmSaveSessionView, 0, 0, 1, false);
        FormCalls().ShowWarning(0, TemplateLoadedMessage);
    }
}

// Reads the error number from LastLoadResult, which the caller must have set before the call.
void ShowTemplateLoadError(const std::string& Text) {
    TemplatesCancelMirroringWhenConnected();
    FormCalls().ShowInformation(std::string(TemplateNotLoaded) + "Error " +
                                    std::to_string(SessionLoadGlobals().LastLoadResult) + " was encountered\r\n" + Text +
                                    "\r\n" + "Recommend close down and restart as soon as possible",
                                0);
}

// The command list is ensured first because the item is created in it on the next line.
void RegisterTemplateCommands() {
    EnsureCommandList();
    CommandList().CreateTextItem(cmLoadTemplate, 0, "Load Template", 0,
                                 [](tCommandList*, uint16_t, int32_t i, const std::string& t, bool n) {
                                     LoadTemplateCommand(i, t, n);
                                 });
}

} // namespace zx
