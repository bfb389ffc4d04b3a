/*
 * Keeps a sorted table of commands, each found by its ID and SubID and carrying either a numeric
 * or a text handler. The Create methods fill a record and hand it to the list, which owns it;
 * Execute and ExecuteText look the pair up, run the matching handler and then announce the run for
 * certain macro groups. One list serves the whole program and is built on first use. Beside it
 * sits one shared command source, which a scope object changes for its lifetime and then puts
 * back.
 */
#include "foundation/CommandManager.h"

#include <algorithm>

#include "foundation/ModuleLibrary.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {
// Returns the pointer by reference so that callers can fill or reset it. It stays null until
// EnsureCommandList runs.
std::unique_ptr<tCommandList>& Registry() {
    static std::unique_ptr<tCommandList> list;
    return list;
}
// The fields every registration sets; the rest stays zero.
std::unique_ptr<tCommandRec> NewRecord(uint16_t anID, uint16_t aSubID, const std::string& aDescription,
                                       uint16_t aMacroGroup, tCommandProc aProcess) {
    auto r = std::make_unique<tCommandRec>();
    r->ID = anID;
    r->SubID = aSubID;
    r->Description = aDescription;
    r->MacroGroup = aMacroGroup;
    r->Process = std::move(aProcess);
    return r;
}
} // namespace

// ID decides first and SubID breaks ties: (5, 9) sorts before (6, 1). ListCommands relies on this
// to find records of one ID next to each other.
int CompareCommandKeys(const tCommandKey& a, const tCommandKey& b) {
    if (a.ID != b.ID) return a.ID < b.ID ? -1 : 1;
    if (a.SubID != b.SubID) return a.SubID < b.SubID ? -1 : 1;
    return 0;
}

tCommandList::tCommandList(int aCapacity, const std::string& aDescription)
    : tSortedList<tCommandRec, tCommandKey>(aCapacity, aDescription, CompareCommandKeys) {}

pCommandRec tCommandList::Insert(std::unique_ptr<tCommandRec> rec) {
    // Taken before the move, which leaves rec empty. The caller gets a pointer it does not own.
    pCommandRec p = rec.get();
    Add(std::move(rec));   // ahead of an equal pair, so the newest is found
    return p;
}

pCommandRec tCommandList::CreateItem(uint16_t anID, uint16_t aSubID, const std::string& aDescription,
                                     uint16_t aMacroGroup, tCommandProc aProcess, int32_t aMinValue,
                                     int32_t aMaxValue, std::initializer_list<std::string> aValueNames) {
    auto r = NewRecord(anID, aSubID, aDescription, aMacroGroup, std::move(aProcess));
    r->MinValue = aMinValue;
    r->MaxValue = aMaxValue;
    // A range of -1 to -1 marks type 4; any other, such as -1 to 5, gives type 0.
    r->DataType = (aMinValue == -1 && aMaxValue == -1) ? 4 : 0;
    r->MacroHidden = false;
    for (const auto& n : aValueNames) r->ValueNames.emplace_back(n);
    return Insert(std::move(r));
}

pCommandRec tCommandList::CreateHiddenItem(uint16_t anID, uint16_t aSubID, const std::string& aDescription,
                                           uint16_t aMacroGroup, tCommandProc aProcess, int32_t aMinValue,
                                           int32_t aMaxValue) {
    auto r = NewRecord(anID, aSubID, aDescription, aMacroGroup, std::move(aProcess));
    r->MinValue = aMinValue;
    r->MaxValue = aMaxValue;
    // Fixed at 0, so unlike in CreateItem a range of -1 to -1 does not change the type.
    r->DataType = 0;
    r->MacroHidden = true;
    return Insert(std::move(r));
}

// Despite type 4 the handler is the numeric one, so Execute runs it and ExecuteText ignores it.
pCommandRec tCommandList::CreateStringItem(uint16_t anID, uint16_t aSubID, const std::string& aDescription,
                                           uint16_t aMacroGroup, tCommandProc aProcess) {
    auto r = NewRecord(anID, aSubID, aDescription, aMacroGroup, std::move(aProcess));
    r->DataType = 4;
    r->MacroHidden = true;
    return Insert(std::move(r));
}

pCommandRec tCommandList::CreateTextItem(uint16_t anID, uint16_t aSubID, const std::string& aDescription,
                                         uint16_t aMacroGroup, tCommandTextProc aProcess) {
    // With no numeric handler, Execute returns early for this record; only ExecuteText reaches it.
    auto r = NewRecord(anID, aSubID, aDescription, aMacroGroup, nullptr);
    r->ProcessText = std::move(aProcess);
    r->MinValue = -1;
    r->MaxValue = -1;
    r->DataType = 4;
    r->MacroHidden = false;
    return Insert(std::move(r));
}

pCommandRec tCommandList::CreateHiddenTextItem(uint16_t anID, uint16_t aSubID, const std::string& aDescription,
                                               uint16_t aMacroGroup, tCommandTextProc aProcess) {
    auto r = NewRecord(anID, aSubID, aDescription, aMacroGroup, nullptr);
    r->ProcessText = std::move(aProcess);
    r->DataType = 4;
    r->MacroHidden = true;
    return Insert(std::move(r));
}

pCommandRec tCommandList::Find(uint16_t anID, uint16_t aSubID) const {
    int index;
    // The index is read only after a successful search.
    return Search({anID, aSubID}, index) ? Items(index) : nullptr;
}

pCommandRec tCommandList::Command(int anIndex) const {
    return (anIndex >= 0 && anIndex < Count()) ? Items(anIndex) : nullptr;
}

namespace {
tCommandSource& SourceNow() {
    static tCommandSource s = tCommandSource::Local;
    return s;
}
} // namespace

tCommandSource CurrentCommandSource() { return SourceNow(); }

// The former source is saved before the new one is set, so nested scopes unwind to the right
// value, also when an exception leaves the block.
tCommandSourceScope::tCommandSourceScope(tCommandSource Source) : FBefore(SourceNow()) { SourceNow() = Source; }

tCommandSourceScope::~tCommandSourceScope() { SourceNow() = FBefore; }

void tCommandList::Execute(uint16_t anID, uint16_t aSubID, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    pCommandRec r = Find(anID, aSubID);
    // An unknown pair or a text command ends here, without an announcement.
    if (!r || !r->Process) return;
    // The value goes to the handler unchanged: many commands give values outside their range a
    // meaning (-1 toggles). A handler that uses a value as an index or count checks it itself.
    r->Process(this, r->SubID, anIndex, aValue, ToNetwork);
    // Groups 1 to 205 are announced, after the handler has finished; group 0 or 206 runs silently.
    // The record is read again here, so a handler must not reset the list.
    if (r->MacroGroup >= 1 && r->MacroGroup <= 205) {
        Executed.Announce(tCommandExecution{*r, anIndex, aValue});
    }
}

void tCommandList::ExecuteText(uint16_t anID, uint16_t aSubID, int32_t anIndex, const std::string& aText,
                               bool ToNetwork) {
    pCommandRec r = Find(anID, aSubID);
    if (!r || !r->ProcessText) return;
    r->ProcessText(this, r->SubID, anIndex, aText, ToNetwork);
    // Listeners get value 0; the text itself is not passed on.
    if (r->MacroGroup >= 1 && r->MacroGroup <= 205) Executed.Announce(tCommandExecution{*r, anIndex, 0});
}

std::string tCommandList::CommandToString(const tCommandRec& r) {
    std::string names;
    // A single value name is not shown.
    if (r.ValueNames.size() >= 2) {
        names = " (";
        for (const auto& n : r.ValueNames) names += n.str() + ", ";
        // Turns the last comma into the bracket: " (Off, On, " becomes " (Off, On) ".
        names.replace(names.size() - 2, 1, ")");
    }
    std::string desc = r.Description.str();
    std::string line;
    // The range columns are left out when the range is empty, as with -1 to -1.
    if (r.MaxValue > r.MinValue)
        line = FormatText("%7d %8d  %-32s %9s %6d %6d ", r.ID, r.SubID, desc.c_str(), DataTypeName(r.DataType),
                          r.MinValue, r.MaxValue);
    else
        line = FormatText("%7d %8d  %-32s %9s ", r.ID, r.SubID, desc.c_str(), DataTypeName(r.DataType));
    line += names;
    if (line.size() > 255) line.resize(255);
    return line;
}

void tCommandList::ListCommands() const {
    CallMessageProc("Main-ID   Sub-ID  Description                       DataType    Min    Max");
    CallMessageProc("-------   ------  -----------                       --------    ---    ---");
    uint16_t previous = 0;
    for (int i = 0; i < Count(); ++i) {
        const tCommandRec& r = *Items(i);
        std::string line = CommandToString(r);
        if (r.ID == previous) {
            // The ID column is 7 wide and a 16-bit ID has at most 5 digits, so this blanks exactly
            // the repeated ID and keeps the columns aligned.
            line.replace(0, std::min<size_t>(7, line.size()), std::string(std::min<size_t>(7, line.size()), ' '));
        } else {
            CallMessageProc("");
        }
        previous = r.ID;
        CallMessageProc(line);
    }
}

void EnsureCommandList() {
    if (!Registry()) Registry() = std::make_unique<tCommandList>(1024, "CommandList");
}

// After a reset the next call builds an empty list, so commands must be registered again.
tCommandList& CommandList() {
    EnsureCommandList();
    return *Registry();
}

// Destroys the records too; pointers from Find or the Create methods dangle afterwards.
void ResetCommandList() { Registry().reset(); }

// The constant exists for its initializer, which registers the reset during static initialization.
[[maybe_unused]] const bool CommandManagerResetRegistered = RegisterUnitReset("CommandManager", &ResetCommandList);

} // namespace zx
