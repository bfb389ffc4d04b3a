#pragma once
// What the user changed on the loaded session, taken before that session's tree goes (a save
// converts it, a load over it frees it first), and the session rebuilt from its file with
// them when the save or the load fails.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "session/forms/ChannelGrid.h"
#include "session/forms/MainUnit.h"

namespace zx {

class tConsole;

// Room whose items are all written before any is read: made without a first fill, its pages are
// made by the parts that write them, beside one another, instead of all by the caller first.
template <class T> struct tUnfilledAllocator {
    using value_type = T;
    tUnfilledAllocator() = default;
    template <class U> tUnfilledAllocator(const tUnfilledAllocator<U>&) noexcept {}
    T* allocate(std::size_t N) { return std::allocator<T>().allocate(N); }
    void deallocate(T* P, std::size_t N) noexcept { std::allocator<T>().deallocate(P, N); }
    // Default-initialised: a float is left as the pages have it.
    template <class U> void construct(U* P) noexcept { ::new (P) U; }
    template <class U, class... A> void construct(U* P, A&&... Args) { std::construct_at(P, std::forward<A>(Args)...); }
    friend bool operator==(const tUnfilledAllocator&, const tUnfilledAllocator&) noexcept { return true; }
};

// Every controller's value, in the order of the console tree.
using tControllerValues = std::vector<float, tUnfilledAllocator<float>>;

// The records and flags the load set, the grid's marks, the destination and every
// controller's value (in the order of the console tree, which the same bytes build again).
struct tUserChanges {
    std::string SessionFileName;
    uint8_t ConsoleType = 0;
    uint8_t ConsoleVariant = 0;
    std::array<bool, 3> ConsoleVariantFlags{};
    tConsoleRec ConsoleRec;
    tConsoleOptionsRec ConsoleOptions;
    bool TheatreFlag = false, BroadcastFlag = false, ModelExtensionFlag = false;
    tChannelGridMarks Marks;
    tDestinationChoice Destination;
    tControllerValues Values;
};

// The running session's.
tUserChanges TakeUserChanges();
// Every controller's next value in the tree's order, taken in Parts parts side by side (0: as
// many as the tree's size and the processors make worth it; 1: on this thread alone), in rounds
// of at most RoundValues values with a pass for the windows between them.
inline constexpr size_t UserValuesRound = size_t(1) << 20;
void TakeControllerValuesOf(const tConsole& C, tControllerValues& Values, unsigned Parts,
                            size_t RoundValues = UserValuesRound);

// Rebuilds the loaded session from its file's bytes (kept by the running state, else read
// from its file again) and puts it in place of the running state with the changes. False
// (and the running state stays) when the file no longer loads.
bool RebuildLoadedSession(tUserChanges& Changes);

} // namespace zx
