#include "platform/MessageProc.h"

#include <cstdio>
#include <mutex>

namespace zx {

namespace {
std::mutex gLock;
TMessageProcedure gProc;
TMessageProcedure gBox;

void WriteStdErr(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}
} // namespace

void CallMessageProc(const std::string& text) {
    TMessageProcedure proc;
    {
        std::lock_guard lock(gLock);
        proc = gProc;
    }
    if (proc) proc(text);
    else ShowAttentionBox(text);
}

void SetMessageProc(TMessageProcedure proc) {
    std::lock_guard lock(gLock);
    gProc = std::move(proc);
}

void ShowAttentionBox(const std::string& text) {
    TMessageProcedure box;
    {
        std::lock_guard lock(gLock);
        box = gBox;
    }
    if (box) box(text);
    else WriteStdErr("Attention: " + text);
}

void SetAttentionBox(TMessageProcedure box) {
    std::lock_guard lock(gLock);
    gBox = std::move(box);
}

} // namespace zx
