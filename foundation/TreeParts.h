#pragma once
// A pass over a console's channels cut into parts that run side by side: the calling thread
// takes the first part, threads of their own the others. The parts only read the tree and
// write places of their own; whatever must be counted, announced or registered stays with the
// caller, after the join.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/Memory.h"
#include "platform/Threads.h"

namespace zx {

// Parts for a pass over Work items: one below MinWork (a thread costs more than it saves) or
// below two usable processors, else up to MaxParts.
inline unsigned TreePassParts(size_t Work, size_t MinWork, unsigned Processors = UsableProcessors(),
                              unsigned MaxParts = 3) {
    if (Work < MinWork || Processors < 2) return 1;
    return std::max(std::min(Processors, MaxParts), 1u);
}

// Where each of Parts parts starts in the items [From, To) of a run whose weights add up to
// Ends (Ends[i]: the weight of items 0..i), cut where the weight before reaches each part's
// share. Parts + 1 entries, the last To; parts may be empty.
inline std::vector<size_t> CutByWeight(const std::vector<size_t>& Ends, unsigned Parts, size_t From, size_t To) {
    std::vector<size_t> starts(size_t(Parts) + 1, To);
    starts[0] = From;
    const size_t base = From == 0 ? 0 : Ends[From - 1];
    const size_t total = To == From ? 0 : Ends[To - 1] - base;
    for (unsigned p = 1; p < Parts; ++p) {
        const size_t share = base + total / Parts * p + total % Parts * p / Parts;
        // The first item that ends beyond the share starts the part.
        starts[p] = size_t(std::upper_bound(Ends.begin() + std::ptrdiff_t(From), Ends.begin() + std::ptrdiff_t(To), share) -
                           Ends.begin());
        starts[p] = std::max(starts[p], starts[p - 1]);
    }
    return starts;
}

inline std::vector<size_t> CutByWeight(const std::vector<size_t>& Ends, unsigned Parts) {
    return CutByWeight(Ends, Parts, 0, Ends.size());
}

// A pass side by side gives the windows no pass until its parts are done: a large tree's pass
// goes in rounds of at most RoundWeight each (or one heavier item), with a pass between them. Where
// each round starts, as for CutByWeight; the last entry is the item count.
inline std::vector<size_t> RoundsByWeight(const std::vector<size_t>& Ends, size_t RoundWeight) {
    std::vector<size_t> starts{0};
    const size_t step = std::max<size_t>(RoundWeight, 1);
    while (starts.back() < Ends.size()) {
        const size_t from = starts.back();
        const size_t before = from == 0 ? 0 : Ends[from - 1];
        // The first item that ends beyond the round's weight starts the next one.
        size_t next = size_t(std::upper_bound(Ends.begin() + std::ptrdiff_t(from), Ends.end(), before + step) - Ends.begin());
        starts.push_back(std::max(next, from + 1));
    }
    return starts;
}

// Runs Body(p) for p = 0..Parts-1 and returns once every part is done. Part 0 runs on this
// thread; a part whose thread cannot be had runs here too, after it. Each part's exception is
// kept and, after the join, the one of the lowest part is raised: the parts run in the tree's
// order, so that is the fault a pass in place would have met first.
template <class F> void RunTreeParts(unsigned Parts, F&& Body) {
    if (Parts <= 1) {
        Body(0u);
        return;
    }
    std::vector<std::exception_ptr> faults(Parts);
    const auto run = [&](unsigned p) noexcept {
        try {
            Body(p);
        } catch (...) {
            faults[p] = std::current_exception();
        }
    };
    std::vector<std::unique_ptr<tThread>> threads;
    std::vector<unsigned> here{0};
    threads.reserve(Parts - 1);
    for (unsigned p = 1; p < Parts; ++p) {
        auto t = std::make_unique<tThread>();
        bool started = false;
        try {
            started = t->Start([&run, p] { run(p); });
        } catch (const std::system_error&) {
            started = false;
        }
        if (started) threads.push_back(std::move(t));
        else here.push_back(p);
    }
    for (unsigned p : here) run(p);
    for (const std::unique_ptr<tThread>& t : threads) t->WaitFor();
    for (const std::exception_ptr& f : faults)
        if (f) std::rethrow_exception(f);
}

} // namespace zx
