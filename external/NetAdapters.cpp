/*
 * Takes a snapshot of interface names when a list is made, from a replaceable source or, when that
 * is unset, from the system, and looks up an adapter's number in such a snapshot.
 */
#include "external/NetAdapters.h"

#include "platform/HostAddress.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr size_t DescriptionLength = 132;

void ResetNetAdapterSource() { NetAdapterSource() = nullptr; }

} // namespace

std::function<std::vector<std::string>()>& NetAdapterSource() {
    static std::function<std::vector<std::string>()> source;
    return source;
}

tNetAdaptersList::tNetAdaptersList() {
    const std::vector<std::string> names = NetAdapterSource() ? NetAdapterSource()() : NetworkInterfaceNames();
    for (const std::string& name : names) {
        // The number is worked out before the push, so the first adapter gets 1 and 0 stays free
        // for none.
        AdapterInfo.push_back({name, name.substr(0, DescriptionLength), static_cast<uint32_t>(AdapterInfo.size() + 1)});
        FriendlyNames.push_back(name);
    }
}

tAdapterInfo tNetAdaptersList::Adapter(int32_t Index) const {
    if (Index < 0 || Index >= Count()) return {};
    return AdapterInfo[static_cast<size_t>(Index)];
}

std::string tNetAdaptersList::FriendlyName(int32_t Index) const {
    if (Index < 0 || Index >= Count() || static_cast<size_t>(Index) >= FriendlyNames.size()) return {};
    return FriendlyNames[static_cast<size_t>(Index)];
}

int32_t FourierConnectionOption(const std::string& Adapter) {
    // A fresh list is built on each call, so the number follows the interfaces present now; among
    // equal descriptions the first wins.
    const tNetAdaptersList list;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (!Adapter.empty() && list.Adapter(i).Description == Adapter) return i + 1;
    return 0;
}

[[maybe_unused]] const bool NetAdapterSourceResetRegistered =
    RegisterUnitReset("NetAdapters", &ResetNetAdapterSource);

} // namespace zx
