#pragma once
// The console command registry: every console function that macros, encoders, MIDI, OSC,
// mirrored consoles and the remote interface can trigger, sorted by (ID, SubID).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "platform/ShortString.h"

namespace zx {

class tCommandList;
struct tCommandRec;
using pCommandRec = tCommandRec*;
using string30 = tShortString<31>;

// Handler: sender, the command's SubID, the index it applies to, the value, and whether
// the change is to be passed on to networked consoles.
using tCommandProc = std::function<void(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue,
                                        bool ToNetwork)>;
// Handler of a command whose value is a text (data type 4).
using tCommandTextProc = std::function<void(tCommandList* aSender, uint16_t anID, int32_t anIndex,
                                            const std::string& aText, bool ToNetwork)>;

struct tCommandRec {
    uint16_t ID = 0;
    uint16_t SubID = 0;
    string30 Description;
    uint16_t MacroGroup = 0;
    uint8_t DataType = 0;      // 0 int .. 4 string (no numeric range)
    bool MacroHidden = false;
    tCommandProc Process;
    tCommandTextProc ProcessText;   // commands whose value is a text
    int32_t MinValue = 0;
    int32_t MaxValue = 0;
    std::vector<string30> ValueNames;
};

// The pair the registry is ordered by.
struct tCommandKey {
    uint16_t ID, SubID;
};
int CompareCommandKeys(const tCommandKey& a, const tCommandKey& b);

// An executed command of a macro group (1..205), as the macro, encoder and channel-macro
// editors capture it into the macro being edited.
struct tCommandExecution {
    tCommandRec& Command;
    int32_t Index = 0;
    int32_t Value = 0;
};

class tCommandList : public tSortedList<tCommandRec, tCommandKey> {
public:
    tCommandList(int aCapacity, const std::string& aDescription);

    tCommandKey KeyOf(const tCommandRec& r) const override { return {r.ID, r.SubID}; }
    std::string ClassName() const override { return "tCommandList"; }

    // The open macro editors subscribe to capture executed commands.
    tListenerList<const tCommandExecution&> Executed{"Command executions"};

    pCommandRec CreateItem(uint16_t anID, uint16_t aSubID, const std::string& aDescription, uint16_t aMacroGroup,
                           tCommandProc aProcess, int32_t aMinValue, int32_t aMaxValue,
                           std::initializer_list<std::string> aValueNames = {});
    pCommandRec CreateHiddenItem(uint16_t anID, uint16_t aSubID, const std::string& aDescription,
                                 uint16_t aMacroGroup, tCommandProc aProcess, int32_t aMinValue, int32_t aMaxValue);
    pCommandRec CreateStringItem(uint16_t anID, uint16_t aSubID, const std::string& aDescription,
                                 uint16_t aMacroGroup, tCommandProc aProcess);
    // A command whose value is a text: offered to macros (CreateItem) or hidden.
    pCommandRec CreateTextItem(uint16_t anID, uint16_t aSubID, const std::string& aDescription, uint16_t aMacroGroup,
                               tCommandTextProc aProcess);
    pCommandRec CreateHiddenTextItem(uint16_t anID, uint16_t aSubID, const std::string& aDescription,
                                     uint16_t aMacroGroup, tCommandTextProc aProcess);
    // The newest command registered under the pair, or null.
    pCommandRec Find(uint16_t anID, uint16_t aSubID) const;
    // The command at a list position, or null outside 0..Count-1.
    pCommandRec Command(int anIndex) const;
    // Runs the command's handler with the value limited to its range, then lets the open
    // editors capture it (macro groups 1..205). Unknown commands do nothing.
    void Execute(uint16_t anID, uint16_t aSubID, int32_t anIndex, int32_t aValue, bool ToNetwork);
    // Runs a text command's handler with the text. Unknown commands and commands without a
    // text handler do nothing.
    void ExecuteText(uint16_t anID, uint16_t aSubID, int32_t anIndex, const std::string& aText, bool ToNetwork);
    static std::string CommandToString(const tCommandRec& r);
    // Writes the whole registry through the message procedure.
    void ListCommands() const;

private:
    pCommandRec Insert(std::unique_ptr<tCommandRec> rec);
};

// Where the commands being executed came from. Handlers that must not take everything from
// every source (the console lock) ask it; commands a handler executes in turn keep the source.
enum class tCommandSource : uint8_t { Local, Peer, OSC, RemoteLibrary };
tCommandSource CurrentCommandSource();
// Marks the commands executed while it lives as coming from the source.
class tCommandSourceScope {
public:
    explicit tCommandSourceScope(tCommandSource Source);
    ~tCommandSourceScope();
    tCommandSourceScope(const tCommandSourceScope&) = delete;
    tCommandSourceScope& operator=(const tCommandSourceScope&) = delete;

private:
    tCommandSource FBefore;
};

// The one registry, created on first use (capacity 1024, "CommandList").
void EnsureCommandList();
tCommandList& CommandList();
// Drops the registry (tests).
void ResetCommandList();

} // namespace zx
