#pragma once
// The end of the console's start-up, on the state of the console's main screen form.
#include <cstdint>

namespace zx {

// What the main screen form keeps of the start-up.
struct tMainScreenState {
    // 20 once start-up has ended.
    int32_t StartupField = 0;
    // The console runs without its hardware; set once at the end of start-up.
    bool OffLine = false;
};
tMainScreenState& MainScreenState();
void ResetMainScreenState();

// Start-up is complete: the console reads its settings file, the initialising indicator clears,
// the main screen form takes its start-up value and, on a console started off line, its
// off-line flag.
void EndInitialising();

// The start-up end as the console model's session call.
void RegisterEndInitialising();

} // namespace zx
