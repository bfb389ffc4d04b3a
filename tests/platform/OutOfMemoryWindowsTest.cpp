// Memory that runs out under the toolkit: in the C library's heap, in a window's paint, in a
// press. The failure ends in our frames, is said where a person's action failed, and the window
// is painted again once there is memory.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/Memory.h"
#include "platform/MessageProc.h"
#include "platform/Sanitizers.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"

namespace zx::test_OutOfMemoryWindowsTest {

namespace {

// More than the address space of a process: the system refuses it every time.
volatile std::size_t gImpossible = std::size_t(1) << 47;

// Holds the reserve for a test and leaves it as it was.
class tReserveHeld {
public:
    tReserveHeld() : FWasHeld(MemoryReserveHeld()) { HoldMemoryReserve(); }
    ~tReserveHeld() {
        if (FWasHeld) HoldMemoryReserve();
        else ReleaseMemoryReserve();
    }
    tReserveHeld(const tReserveHeld&) = delete;
    tReserveHeld& operator=(const tReserveHeld&) = delete;

private:
    const bool FWasHeld;
};

TEST(OutOfMemoryHeap, EveryFailingEntryOfTheHeapGivesTheReserveBack) {
    if (ZX_SANITIZER_ALLOCATOR) GTEST_SKIP() << "a sanitizer's allocator stands in for the C library's heap";
    const struct {
        const char* Entry;
        bool (*Fails)();
    } cases[] = {
        {"malloc", [] { return std::malloc(gImpossible) == nullptr; }},
        {"calloc", [] { return std::calloc(gImpossible / 16, 16) == nullptr; }},
        {"realloc", [] {
             void* p = std::malloc(16);
             void* q = std::realloc(p, gImpossible);
             std::free(q ? q : p);
             return q == nullptr;
         }},
        {"memalign", [] { return memalign(64, gImpossible) == nullptr; }},
        {"aligned_alloc", [] { return std::aligned_alloc(64, gImpossible) == nullptr; }},
        {"posix_memalign", [] {
             void* p = nullptr;
             return posix_memalign(&p, 64, gImpossible) != 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        const tReserveHeld held;
        ASSERT_TRUE(MemoryReserveHeld());
        EXPECT_TRUE(c.Fails());
        EXPECT_FALSE(MemoryReserveHeld());
    }
    // What fits is not touched by it.
    const tReserveHeld held;
    void* p = std::malloc(64);
    EXPECT_NE(p, nullptr);
    std::free(p);
    EXPECT_TRUE(MemoryReserveHeld());
}

// errno after an allocation that failed, else 0 (what it gave goes back).
int Refused(void* P) {
    const int error = P ? 0 : errno;
    std::free(P);
    return error;
}

// A request the library refuses as asked (a size past the size type, an alignment it does not
// take) finds no memory short: the reserve stays for a failure it can help.
TEST(OutOfMemoryHeap, ARefusedRequestKeepsTheReserve) {
    if (ZX_SANITIZER_ALLOCATOR) GTEST_SKIP() << "a sanitizer's allocator stands in for the C library's heap";
    static volatile std::size_t half = SIZE_MAX / 2;
    // No power of two (not constants: the compiler would refuse them).
    static volatile std::size_t odd = 48, oddForPointers = 24;
    const struct {
        const char* Entry;
        int Error;   // errno after the call, or what it returns itself
        int (*Call)();
    } cases[] = {
        {"calloc past the size type", ENOMEM, [] { return Refused(std::calloc(half, 4)); }},
        {"memalign, alignment refused", EINVAL, [] { return Refused(memalign(half + 2, 16)); }},
        {"aligned_alloc, no power of two", EINVAL, [] { return Refused(std::aligned_alloc(odd, 96)); }},
        {"posix_memalign, no power of two", EINVAL, [] {
             void* p = nullptr;
             return posix_memalign(&p, oddForPointers, 16);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        const tReserveHeld held;
        errno = 0;
        EXPECT_EQ(c.Call(), c.Error);
        EXPECT_TRUE(MemoryReserveHeld());
    }
}

// A window-less control whose paint and press run out of memory while asked to.
class tShortOfMemory : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int FailingPaints = 0;
    bool FailingPress = false;
    uint32_t Fill = clRed;
    int Presses = 0;
    void MouseDown(TMouseButton, TShiftState, int32_t, int32_t) override {
        ++Presses;
        if (FailingPress) throw std::bad_alloc();
    }

protected:
    void Paint() override {
        if (FailingPaints > 0) {
            --FailingPaints;
            throw std::bad_alloc();
        }
        Canvas().Brush.Color = Fill;
        Canvas().Brush.Style = bsSolid;
        Canvas().FillRect(BoundsRect());
    }
};

class OutOfMemoryWindows : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Initialize();
        FPrevious = SetMessageProc([this](const std::string& Text) { Said.push_back(Text); });
        Form = CreateForm<TForm>(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(100, 80, 120, 60);
        Form->SetColor(0x282828);
        Control = Make<tShortOfMemory>(Form);
        Control->SetBounds(20, 10, 30, 20);
        Control->SetParent(Form);
        Form->Show();
        Application().ProcessMessages();
    }
    void TearDown() override {
        Form->Free();
        Application().ProcessMessages();
        SetMessageProc(std::move(FPrevious));
    }
    TForm* Form = nullptr;
    tShortOfMemory* Control = nullptr;
    std::vector<std::string> Said;

private:
    TMessageProcedure FPrevious;
};

// The paint the toolkit asks for runs out of memory: nothing is thrown into the toolkit, the
// window is not left marked as painting, and what it did not paint is painted at the next pass.
TEST_F(OutOfMemoryWindows, APaintThatRunsOutOfMemoryIsPaintedAgainAtTheNextPass) {
    const tReserveHeld held;
    ASSERT_EQ(Form->Canvas().Pixel(25, 15), clRed);
    Control->Fill = clLime;
    Control->FailingPaints = 1;
    Form->Invalidate();
    Application().ProcessMessages();
    EXPECT_EQ(Control->FailingPaints, 0);
    // Asked for inside the failed paint, the next one comes a pass or two later.
    for (int pass = 0; pass < 3 && Form->Canvas().Pixel(25, 15) != clLime; ++pass) Application().ProcessMessages();
    EXPECT_EQ(Form->Canvas().Pixel(25, 15), clLime);
    EXPECT_EQ(WinColor(Form->Snapshot().Pixel(25, 15)), clLime);
    // A paint is no action of a person: nothing is said.
    EXPECT_TRUE(Said.empty());
}

// A press whose handler runs out of memory ends in the window's handler: said plainly, with
// the reserve held again, and the next press goes through.
TEST_F(OutOfMemoryWindows, APressThatRunsOutOfMemoryIsSaidAndTheNextOneWorks) {
    const tReserveHeld held;
    Control->FailingPress = true;
    SimulateMouse(*Form, TMouseAction::Down, mbLeft, 25, 15);
    SimulateMouse(*Form, TMouseAction::Up, mbLeft, 25, 15);
    EXPECT_EQ(Control->Presses, 1);
    EXPECT_EQ(Said, (std::vector<std::string>{"Out of memory"}));
    EXPECT_TRUE(MemoryReserveHeld());
    Control->FailingPress = false;
    Said.clear();
    SimulateMouse(*Form, TMouseAction::Down, mbLeft, 25, 15);
    SimulateMouse(*Form, TMouseAction::Up, mbLeft, 25, 15);
    EXPECT_EQ(Control->Presses, 2);
    EXPECT_TRUE(Said.empty());
}

}  // namespace

}  // namespace zx::test_OutOfMemoryWindowsTest
