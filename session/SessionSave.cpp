/*
 * Runs the save commands: a requested name is turned into a file in a permitted folder, written,
 * and then passed on to networked consoles. Session and presets saves share one path through
 * ConsoleFormOf, ApplyDriveRule, SaveTarget and the writer, while a template save builds its own
 * path on the program drive. LastLoadResult in the shared load globals carries the outcome, and a
 * value other than 0 holds back the broadcast. The view handlers write nothing themselves: they
 * open the browser with the command that is to receive the chosen name.
 * RegisterSessionSaveCommands ties the handlers to the command list.
 */
#include "session/SessionSave.h"

#include <cctype>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "session/ConsoleDrives.h"
#include "session/FileDisplayList.h"
#include "session/FileSaveThread.h"
#include "session/SessionBrowserCalls.h"
#include "session/Filing.h"
#include "session/SessionLoad.h"
#include "session/SessionNetCalls.h"
#include "snapshots/BridgeCalls.h"

namespace zx {

namespace {

// Counted in chars of the std::string; a longer title is cut, not refused.
constexpr size_t MaxTitle = 255;

// Console paths name a drive: a request from this console is passed on only for a fixed drive;
// a networked console's fixed drive means this console's program drive.
void ApplyDriveRule(std::string& Path, bool& ToNetwork) {
    // A name without a drive letter keeps both its path and its network flag.
    if (Path.size() < 2 || Path[1] != ':' || !std::isalpha(static_cast<unsigned char>(Path[0]))) return;
    if (DetectDrives().find(static_cast<char>(std::toupper(static_cast<unsigned char>(Path[0])))) ==
        std::string::npos)
        return;
    // With a program drive C, a networked save to fixed drive D has its letter changed to C. A
    // local save to a removable drive keeps its path but loses the flag, so it is not broadcast.
    const bool fixed = !IsRemovableDrive(Path[0]);
    if (ToNetwork) ToNetwork = fixed;
    else if (fixed) Path[0] = InternalDriveRoot()[0];
}

// The file of a save by name, its folders made; empty when refused or when the name is a folder.
std::string SaveTarget(const std::string& ConsolePath) {
    // The callers take an empty result as a refusal and return before anything is written.
    if (ConsolePath.empty() || ConsolePath.back() == '\\' || ConsolePath.back() == '/') return {};
    return ResolveSessionPath(ConsolePath, true);
}

// Decides whether a saved file becomes the remembered one, so a save to another drive leaves the
// remembered name alone.
bool OnProgramDrive(const std::string& Path) { return DriveLetterOf(Path) == InternalDriveRoot()[0]; }

void SendFileStatusWhenConnected() {
    if (SessionNetCalls().PeersConnected()) SessionNetCalls().SendFileStatus();
}

// The dialog opens on the file's path; a file without a name (or a pattern) offers the first
// free numbered name of the pattern in its folder.
void OpenSaveDialog(const std::string& FileName, const std::string& Pattern, const std::string& Suffix,
                    uint16_t Command) {
    SessionBrowserCalls().CloseOtherFileForms();
    const std::vector<std::string> roots = ProjectsFolders();
    std::string path = FileName.empty() && !roots.empty() ? roots.front() : FileName;
    const std::string name = BareFileName(path);
    if (name.empty() || name.find('*') != std::string::npos) {
        const std::string folder = path.substr(0, path.size() - name.size());
        // The "x" gives the resolver a file name to work on, and ExtractFilePath drops it again.
        // The search runs in the resolved folder, but the path offered keeps the folder as it was
        // written.
        const std::string file = ResolveSessionPath(folder + "x");
        std::string free = NextFreeFileName(file.empty() ? folder : ExtractFilePath(file), Pattern, 255, 0);
        for (char& c : free) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        path = folder + free;
    }
    tSessionLoadGlobals& g = SessionLoadGlobals();
    g.LoadPath = path;
    SessionBrowserCalls().OpenSaveBrowser(g.LoadPath, "*" + Suffix, Suffix, Command);
}

} // namespace

// The value -1 toggles the browser, 0 closes it, 1 opens it unless it is open, and 2 closes it
// when on top or else raises it. With no browser open, 0 and 2 do nothing.
void SaveSessionViewCommand(int32_t aValue) {
    tSessionBrowserCalls& b = SessionBrowserCalls();
    const bool open = b.BrowserOpen();
    if (aValue == -1 || aValue == 0) {
        if (open) b.CloseBrowser();
        else if (aValue == -1) OpenSaveDialog(Session().SessionFileName, "session*.ses", ".ses", cmSaveSessionAs);
    } else if (aValue == 1) {
        if (!open) OpenSaveDialog(Session().SessionFileName, "session*.ses", ".ses", cmSaveSessionAs);
    } else if (aValue == 2 && open) {
        if (b.BrowserOnTop()) b.CloseBrowser();
        else b.BringBrowserToFront();
    }
}

void SavePresetsViewCommand() {
    // The lock is asked first, so a refusal also leaves an open browser as it is.
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, PresetsLoadSecuritySection, 0)) return;
    if (SessionBrowserCalls().BrowserOpen()) {
        SessionBrowserCalls().CloseBrowser();
        return;
    }
    OpenSaveDialog(ResolveSessionPath(SessionLoadGlobals().PresetsFileName), "presets*.pre", ".pre",
                   cmSavePresetsFile);
}

void SaveSessionAsCommand(const std::string& aValue, bool ToNetwork) {
    // Copied before SessionFileName is assigned below: SaveCurrentSessionCommand passes that very
    // string as aValue, by reference.
    std::string path = ConsoleFormOf(aValue);
    bool flag = ToNetwork;
    ApplyDriveRule(path, flag);
    const std::string file = SaveTarget(path);
    if (file.empty()) return;
    if (OnProgramDrive(path)) Session().SessionFileName = file;
    SaveConsoleSession(file, flag);
    if (SessionNetCalls().PeersConnected()) {
        SessionNetCalls().SendFileStatus();
        if (SessionLoadGlobals().LastLoadResult == 0 && flag)
            LinkCalls().NetBroadcastCommandText(cmSaveSessionAs, 0, 0, ConsolePathOf(Session().SessionFileName));
    }
    // Runs with or without peers and whatever the write returned; a refused name has already left
    // the method.
    CommandList().Execute(cmSessionFilename, 2, 0, 0, false);
}

void SaveCurrentSessionCommand() {
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, SaveSessionSecuritySection, 0)) return;
    const std::string& name = Session().SessionFileName;
    // A session without a file name goes to the view command with value 1, which opens the dialog;
    // -1 would close a browser that is already open.
    if (!BareFileName(name).empty()) SaveSessionAsCommand(name, true);
    else CommandList().Execute(cmSaveSessionView, 0, 0, 1, false);
}

void SavePresetsCommand(const std::string& aValue, bool ToNetwork) {
    std::string path = ConsoleFormOf(aValue);
    bool flag = ToNetwork;
    ApplyDriveRule(path, flag);
    const std::string file = SaveTarget(path);
    if (file.empty()) return;
    tSessionLoadGlobals& g = SessionLoadGlobals();
    g.LastLoadResult = SavePresetsFile(file);
    // A failed write leaves the remembered presets name unchanged and tells the peers nothing.
    if (g.LastLoadResult != 0) return;
    // Kept in console form, unlike SessionFileName, which is why SavePresetsViewCommand resolves
    // it before use.
    if (OnProgramDrive(path)) g.PresetsFileName = ConsolePathOf(file);
    if (flag && SessionNetCalls().PeersConnected())
        LinkCalls().NetBroadcastCommandText(cmSavePresetsFile, 0, 0, ConsolePathOf(file));
}

void SaveTemplateCommand(const std::string& aValue, bool ToNetwork) {
    // Any folder or drive in the request is dropped, so the drive rule is not needed here. The
    // names "." and ".." are refused because they stand for folders.
    const std::string name = BareFileName(aValue);
    if (name.empty() || name == "." || name == "..") return;
    const std::string path = InternalDriveRoot() + "templates\\" + name;
    const std::string file = SaveTarget(path);
    if (file.empty()) return;
    SaveTemplateSession(file, ToNetwork);
    if (SessionNetCalls().PeersConnected()) {
        SessionNetCalls().SendFileStatus();
        if (SessionLoadGlobals().LastLoadResult == 0 && ToNetwork)
            LinkCalls().NetBroadcastCommandText(cmSaveTemplateFile, 0, 0, path);
    }
}

void SessionNameCommand(uint16_t anID, const std::string& aValue, bool ToNetwork) {
    // ID 2 is the query: it reports the title to the bridge, ignores aValue and changes nothing.
    if (anID == 2) {
        if (BridgeCalls().BridgeLoaded())
            BridgeCalls().WriteCommandFromConsole(BridgeControlRecord(cmSessionName, 0), SessionNameMacroGroup, 0, 0,
                                                  Session().SessionTitle);
        return;
    }
    Session().SessionTitle = aValue.substr(0, MaxTitle);
    // Sends the title as stored, after the cut, so that peers get the same text. A title that
    // arrived without ToNetwork is not sent on again.
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(cmSessionName, 0, 0, Session().SessionTitle);
    SendFileStatusWhenConnected();
}

void RegisterSessionSaveCommands() {
    EnsureCommandList();
    tCommandList& L = CommandList();
    // Adapts a handler that needs just the text and the network flag to the list's longer
    // callback. The function pointer is captured by value, so the callback outlives this method.
    const auto text = [](void (*Handler)(const std::string&, bool)) {
        return [Handler](tCommandList*, uint16_t, int32_t, const std::string& t, bool n) { Handler(t, n); };
    };
    // The closing -1 and 2 are the lowest and highest values that SaveSessionViewCommand acts on.
    L.CreateItem(cmSaveSessionView, 0, "Save Session/view", FileMacroGroup,
                 [](tCommandList*, uint16_t, int32_t, int32_t v, bool) { SaveSessionViewCommand(v); }, -1, 2);
    L.CreateItem(cmSavePresetsView, 0, "Save Presets/view", FileMacroGroup,
                 [](tCommandList*, uint16_t, int32_t, int32_t, bool) { SavePresetsViewCommand(); }, 0, 1);
    L.CreateTextItem(cmSaveSessionAs, 0, "Save Session as", FileMacroGroup, text(&SaveSessionAsCommand));
    L.CreateItem(cmSaveCurrentSession, 0, "Save current Session", FileMacroGroup,
                 [](tCommandList*, uint16_t, int32_t, int32_t, bool) { SaveCurrentSessionCommand(); }, 0, 1);
    L.CreateTextItem(cmSavePresetsFile, 0, "Save Presets file", 0, text(&SavePresetsCommand));
    L.CreateTextItem(cmSaveTemplateFile, 0, "Save Template file", 0, text(&SaveTemplateCommand));
    L.CreateTextItem(cmSessionName, 0, "Session/Name", SessionNameMacroGroup,
                     [](tCommandList*, uint16_t id, int32_t, const std::string& t, bool n) { SessionNameCommand(id, t, n); });
    L.CreateHiddenItem(cmSessionName, 2, "Session/Name/?", SessionNameMacroGroup,
                       [](tCommandList*, uint16_t id, int32_t, int32_t, bool) { SessionNameCommand(id, {}, false); }, 0,
                       0);
}

} // namespace zx
