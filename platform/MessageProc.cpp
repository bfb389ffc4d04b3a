/*
 * Routes a message through a chain of fallbacks: the message procedure if one is set, else the
 * attention box, else the default box, else standard error. One lock guards the three slots, and
 * the procedures are called outside it.
 */
#include "platform/MessageProc.h"

#include <cstdio>
#include <mutex>

#include "platform/UnitState.h"

namespace zx {

namespace {
std::mutex gLock;
TMessageProcedure gProc;
TMessageProcedure gBox;
// Set once the window layer runs; a reset keeps it, as the window layer stays started.
TMessageProcedure gDefaultBox;

void WriteStdErr(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

// After the swap Value holds what the slot had before, so returning it hands the caller the former
// procedure.
TMessageProcedure Swap(TMessageProcedure& Slot, TMessageProcedure Value) {
    std::lock_guard lock(gLock);
    std::swap(Slot, Value);
    return Value;
}
} // namespace

void CallMessageProc(const std::string& text) {
    TMessageProcedure proc;
    {
        // Copied under the lock and called once it is released: a procedure that itself calls
        // SetMessageProc would otherwise block on gLock.
        std::lock_guard lock(gLock);
        proc = gProc;
    }
    if (proc) proc(text);
    else ShowAttentionBox(text);
}

TMessageProcedure SetMessageProc(TMessageProcedure proc) { return Swap(gProc, std::move(proc)); }

void ShowAttentionBox(const std::string& text) {
    TMessageProcedure box;
    {
        std::lock_guard lock(gLock);
        box = gBox ? gBox : gDefaultBox;
    }
    if (box) box(text);
    else WriteStdErr("Attention: " + text);
}

TMessageProcedure SetAttentionBox(TMessageProcedure box) { return Swap(gBox, std::move(box)); }

void SetDefaultAttentionBox(TMessageProcedure box) { Swap(gDefaultBox, std::move(box)); }

[[maybe_unused]] const bool MessageProcResetRegistered = RegisterUnitReset("MessageProc", [] {
    SetMessageProc(nullptr);
    SetAttentionBox(nullptr);
});

} // namespace zx
