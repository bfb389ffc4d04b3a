// The input sockets of a session loaded through the wired main form: every socket channel
// holds an input socket module, and a socket's values reach the input that uses it while no
// engine, rack link or I/O device is there.
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "modules/InputModules.h"
#include "modules/InputSocketModule.h"
#include "tests/app/WiredSocketsTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_WiredInputSocketsTest {

namespace {

class WiredInputSockets : public mainunittest::MainFormFixture {};

TEST_F(WiredInputSockets, ALoadedSessionsSocketsServeTheirInputs) {
    const std::string file = WriteSession("sockets.ses", 14);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    tConsole* console = Console();
    ASSERT_NE(console, nullptr) << (Messages.empty() ? "" : Messages.back());

    EXPECT_GT(wiredsockets::CountSocketModules<tInputSocketModule>(*console, ctInternalSocketInputs, 76), 8);

    // The first input takes local input 1; the socket's gain shows on the input.
    tChannel* input = console->FindChannelID(0x0100);
    tChannel* socket = console->FindChannelID(0x1C00);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(socket, nullptr);
    auto* in = dynamic_cast<tInputModule*>(input->FindModule(mtInput, 0));
    auto* s = dynamic_cast<tInputSocketModule*>(socket->Items(0));
    ASSERT_NE(in, nullptr);
    ASSERT_NE(s, nullptr);
    in->SourceRouteControl->SetFromSurfaceNow(false, BitsSingle(0x1C000000));
    EXPECT_EQ(s->UserCount, 1);
    s->FindController(0, 134)->SetFromSurfaceNow(false, 18);
    EXPECT_EQ(in->FindController(0, 134)->OutputValue, 18.0f);
    in->SourceRouteControl->SetFromSurfaceNow(false, 0);
    EXPECT_EQ(s->UserCount, 0);
}

} // namespace

}  // namespace zx::test_WiredInputSocketsTest
