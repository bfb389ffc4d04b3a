#pragma once
// The VIDOD boards of the largest second-family model as the diagnostics read them. Nothing in
// this program fills the list: while it is absent the panel and the temperature log show the
// boards as missing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zx {

struct tVIDODBoard {
    bool Present = false;
    // The location does not carry a board on this console.
    bool NotApplicable = false;
    int32_t Location = 0;
    std::string IPAddressText;
    std::string VersionText;
    float Voltage = 0.0f;
    float Temperature = 0.0f;
    uint32_t CPULoad = 0;
    // The quarter-frame count of the board's last report.
    uint32_t LastReport = 0;
};

// Indexed from 1 (entry 0 unused); null while the list does not exist.
std::unique_ptr<std::vector<std::unique_ptr<tVIDODBoard>>>& VIDODBoards();
// The board at a location; null without a list or an entry there.
tVIDODBoard* VIDODBoardAt(int32_t Location);

} // namespace zx
