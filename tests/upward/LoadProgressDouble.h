#pragma once
// A recording double of the progress display: what was shown, the positions given and how
// often it closed; OnUpdate, when set, runs at each position (what happens while the display
// paints during a load). The test registers it (tUpward<tLoadProgress>::Register) and puts back
// what was there before.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/Filing.h"

namespace testsupport {

class tLoadProgressDouble : public zx::tLoadProgress {
public:
    std::vector<std::string> Shown;
    std::vector<int64_t> Ranges, Positions;
    int Closed = 0;
    std::function<void()> OnUpdate;
    void ShowProgressForm(const std::string& Message, int64_t Range) override {
        Shown.push_back(Message);
        Ranges.push_back(Range);
    }
    void UpdatePosition(int64_t Position) override {
        Positions.push_back(Position);
        if (OnUpdate) OnUpdate();
    }
    void CloseProgressForm() override { ++Closed; }
};

} // namespace testsupport
