#pragma once
// The node base of the console tree (console, groups, channels, modules): a persistent
// list of its children with a parent reference and the roll-up of automation modes.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ConsoleStore.h"
#include "foundation/PXLists.h"

namespace zx {

// The tree part of every node, whatever its children are.
class tConsoleList {
public:
    virtual ~tConsoleList() = default;

    // The owning node (not owned); null for the console.
    tConsoleList* Parent = nullptr;
    // This node's automation mode as seen from above, 1..6.
    uint8_t NominalAutoMode = 1;
    // How many direct children are in each automation mode 2..6 (index mode - 2).
    std::array<uint8_t, 5> ChildModes{};

    // A child's mode went from OldMode to NewMode; recomputes this node's mode and passes
    // a change on to the parent.
    virtual void ChildModeChanged(uint8_t OldMode, uint8_t NewMode);

protected:
    // Called by the destructor of the concrete list after its children are gone.
    void NotifyParentOfRemoval();
};

// Record and play tally of an automation mode 1..6 (0 off, 1 lit, 3 flashing).
struct tAutoModeTally {
    uint8_t Record, Play;
};
tAutoModeTally AutoModeTally(uint8_t Mode);

// A console-tree node whose children are of type Child (owned), allocated in the console store.
template <class Child>
class tConsoleListOf : public tPXList<Child>, public tConsoleList, public tInConsoleStore {
public:
    tConsoleListOf(tConsoleList* aParent, int aCapacity, const std::string& aDescription)
        : tPXList<Child>(aCapacity, aDescription) {
        Parent = aParent;
    }
    ~tConsoleListOf() override {
        this->Clear();
        NotifyParentOfRemoval();
    }
    std::string ClassName() const override { return "tConsoleList"; }
};

} // namespace zx
