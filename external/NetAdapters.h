#pragma once
// The console's list of network adapters, read once from the system when it is made. The
// system's interface name stands for the adapter's name, description and friendly name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zx {

// What the console reads of one adapter's information; all empty outside the list.
struct tAdapterInfo {
    std::string AdapterName;
    std::string Description;   // up to 132 characters
    uint32_t Index = 0;        // from 1 in system order; 0 for none
    friend bool operator==(const tAdapterInfo&, const tAdapterInfo&) = default;
};

class tNetAdaptersList {
public:
    tNetAdaptersList();
    int32_t Count() const { return static_cast<int32_t>(AdapterInfo.size()); }
    tAdapterInfo Adapter(int32_t Index) const;
    // Empty outside 0..Count-1.
    std::string FriendlyName(int32_t Index) const;

private:
    std::vector<tAdapterInfo> AdapterInfo;
    std::vector<std::string> FriendlyNames;
};

// Where the list is read from: the system's interfaces unless a test sets another.
std::function<std::vector<std::string>()>& NetAdapterSource();

// The connection option the engine link passes with its address: the adapter's index in the
// list (from 1) whose description is Adapter, 0 when none is.
int32_t FourierConnectionOption(const std::string& Adapter);

} // namespace zx
