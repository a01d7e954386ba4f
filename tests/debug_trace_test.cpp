// The debug switch read from the registry, and what the trace emits.
#include <string>

#include <gtest/gtest.h>

#include "api/TamoMakeMenu.h"
#include "base/debug_trace.h"
#include "support/test_support.h"

namespace {

using tamo::test::TestRegistry;
using tamo::test::TraceCapture;

// Captures the output of a single trace call; the capture is opened before the call, and an empty
// result means that nothing was emitted.
std::string TraceOnce(const char* text) {
    TraceCapture capture;
    tamo::DebugTrace(text);
    return capture.Take();
}

class DebugSwitch : public ::testing::Test {
protected:
    // The switch keeps its state beyond a single trace, so it is reset on both sides of a test:
    // none starts with it already on or leaves it on for the next.
    void SetUp() override { tamo::ResetDebugSwitchForTesting(); }
    void TearDown() override { tamo::ResetDebugSwitchForTesting(); }
    TestRegistry m_registry;
};

TEST_F(DebugSwitch, ValueDataDecidesWhetherTheTraceIsOn) {
    struct Case { const char* what; std::string data; bool on; };
    // The explicit lengths keep the zero bytes, at which a plain C string would end. The expected
    // results fit one rule: on when there are at most four bytes and one of them is non-zero. So
    // the text "0" with its terminator (30 00) is on, while eight bytes starting with 01 are off.
    const Case cases[] = {
        {"32-bit 0", std::string("\0\0\0\0", 4), false},
        {"32-bit 1", std::string("\x01\0\0\0", 4), true},
        {"string 1", std::string("1\0", 2), true},
        {"string 0 (non-zero bytes)", std::string("0\0", 2), true},
        {"empty string", std::string("\0", 1), false},
        {"no data", std::string(), false},
        {"8 bytes", std::string("\x01\0\0\0\0\0\0\0", 8), false},
        {"5 bytes", std::string("\x01\x01\x01\x01\x01", 5), false},
        {"high byte only", std::string("\0\0\0\x80", 4), true},
    };
    for (const Case& c : cases) {
        // Without this, the switch would stay on after the "32-bit 1" case and the later off cases
        // would still trace.
        tamo::ResetDebugSwitchForTesting();
        m_registry.SetWind(c.data);
        EXPECT_EQ(TraceOnce("line"), c.on ? "line" : "") << c.what;
    }
}

TEST_F(DebugSwitch, NoKeyOrNoValueGivesNoOutput) {
    m_registry.RemoveWind();
    EXPECT_EQ(TraceOnce("x"), "");
    m_registry.RemoveKey();
    EXPECT_EQ(TraceOnce("x"), "");
}

TEST_F(DebugSwitch, WhileOffEveryLineLooksTheValueUpAgain) {
    m_registry.RemoveWind();
    EXPECT_EQ(TraceOnce("first"), "");
    // No reset comes before this, so the second line can only appear if the earlier miss was not
    // remembered.
    m_registry.SetWind(std::string("\x01\0\0\0", 4));
    EXPECT_EQ(TraceOnce("second"), "second");
}

TEST_F(DebugSwitch, OnceOnItStaysOnAfterTheValueIsDeleted) {
    m_registry.SetWind(std::string("\x01\0\0\0", 4));
    EXPECT_EQ(TraceOnce("a"), "a");
    m_registry.RemoveWind();
    EXPECT_EQ(TraceOnce("b"), "b");
    // An explicit zero is tried as well as a missing value; neither turns the switch off without a
    // reset.
    m_registry.SetWind(std::string("\0\0\0\0", 4));
    EXPECT_EQ(TraceOnce("c"), "c");
}

TEST_F(DebugSwitch, TextGoesOutUnchangedWithoutNewline) {
    m_registry.SetWind(std::string("\x01\0\0\0", 4));
    TraceCapture capture;
    tamo::DebugTrace("one");
    tamo::DebugTrace("two\n");
    tamo::DebugTraceFormat("err=%d strInputPathNew=%s", 42, "/x/tmp.avs");
    EXPECT_EQ(capture.Take(), "onetwo\nerr=42 strInputPathNew=/x/tmp.avs");
}

TEST_F(DebugSwitch, MakeOnANewObjectFailsAndTracesItsCode) {
    m_registry.SetWind(std::string("\x01\0\0\0", 4));
    TAMO_HANDLE handle = TamoMakeMenu_Open();
    // Opened after the object, so that only what Make emits is compared.
    TraceCapture capture;
    EXPECT_EQ(TamoMakeMenu_Make(handle), 0);
    const std::string trace = capture.Take();
    EXPECT_EQ(TamoMakeMenu_GetLastError(handle), 0x02A8B001u);
    EXPECT_NE(trace.find("TamoMakeMenu_Make...err=0x2a8b001"), std::string::npos) << trace;
    // The expected text is 33 characters long, so this checks that the trace ends with it and that
    // no newline follows.
    EXPECT_EQ(trace.substr(trace.size() - 33), "TamoMakeMenu_Make...err=0x2a8b001");
    TamoMakeMenu_Close(handle);
}

TEST_F(DebugSwitch, MakeTracesNothingWhileOff) {
    m_registry.RemoveWind();
    TAMO_HANDLE handle = TamoMakeMenu_Open();
    TraceCapture capture;
    EXPECT_EQ(TamoMakeMenu_Make(handle), 0);
    EXPECT_EQ(capture.Take(), "");
    TamoMakeMenu_Close(handle);
}

}  // namespace
