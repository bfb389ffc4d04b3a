#pragma once
// What the description units share: the bound library, its texts and the console's texts as
// the library reads them.
#include <cstdint>
#include <string>

#include "external/CorvexRemoteLib.h"
#include "platform/TextCodec.h"

namespace zx {

inline const tCorvexRemoteLib& CorvexLib() { return CorvexRemoteLib(); }
inline bool RemoteLibLoaded() { return RemoteInterfaceUsable(); }
inline tRemoteHandle RemoteInterfaceHandle() { return CorvexRemoteLib().Interface; }

// The console keeps its texts as 8-bit characters; the library reads UTF-8.
inline std::string RemoteUtf8(const std::string& Text) { return Win1252ToUtf8(Text); }

// A text after the handle as (length, bytes).
template <class F> void RemoteText(F* Entry, tRemoteHandle Handle, const std::string& Text) {
    const std::string t = RemoteUtf8(Text);
    Entry(Handle, static_cast<int32_t>(t.size()), t.data());
}
// A text after the handle as (bytes, length).
template <class F> void RemoteTextAfter(F* Entry, tRemoteHandle Handle, const std::string& Text) {
    const std::string t = RemoteUtf8(Text);
    Entry(Handle, t.data(), static_cast<int32_t>(t.size()));
}
// A text after the handle and an index as (bytes, length).
template <class F> void RemoteTextAfterIndex(F* Entry, tRemoteHandle Handle, int32_t Index, const std::string& Text) {
    const std::string t = RemoteUtf8(Text);
    Entry(Handle, Index, t.data(), static_cast<int32_t>(t.size()));
}

} // namespace zx
