#pragma once
// Shared by the wired socket tests: every channel of the socket groups FirstGroup..LastGroup
// holds one socket module of type T.
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"

namespace zx::wiredsockets {

template <class T>
int32_t CountSocketModules(const tConsole& Console, uint8_t FirstGroup, uint8_t LastGroup) {
    int32_t sockets = 0;
    for (const tGroup* g : Console) {
        if (g->ID < FirstGroup || g->ID > LastGroup) continue;
        for (const tChannel* ch : *g) {
            EXPECT_EQ(ch->Count(), 1) << ch->DataRec.ID;
            if (ch->Count() < 1) continue;
            EXPECT_NE(dynamic_cast<const T*>(ch->Items(0)), nullptr) << ch->DataRec.ID;
            ++sockets;
        }
    }
    return sockets;
}

} // namespace zx::wiredsockets
