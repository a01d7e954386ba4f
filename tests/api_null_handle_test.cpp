// Every export answers a null handle with 0 and touches nothing.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "api/TamoMakeMenu.h"

namespace {

TEST(NullHandle, EveryExportReturnsZero) {
    // Any non-zero value would do here; it shows afterwards whether AddVideo stored something
    // through the pointer.
    int32_t number = 77;
    // Wrapping the calls as functions returning int64_t lets exports with different return types
    // share one comparison. Nothing runs while the table is built.
    const std::vector<std::pair<std::string, std::function<int64_t()>>> calls = {
        {"Close", [] { return TamoMakeMenu_Close(nullptr); }},
        {"SetBkPicture", [] { return TamoMakeMenu_SetBkPicture(nullptr, "a.jpg"); }},
        {"AddVideo", [&] { return TamoMakeMenu_AddVideo(nullptr, "a.avi", &number); }},
        {"SetVideoPos", [] { return TamoMakeMenu_SetVideoPos(nullptr, 1, 0, 0, 8, 8); }},
        {"SetFrameSize", [] { return TamoMakeMenu_SetFrameSize(nullptr, 720, 576); }},
        {"SetFrameRate", [] { return TamoMakeMenu_SetFrameRate(nullptr, 25.0f); }},
        {"SetCutTime", [] { return TamoMakeMenu_SetCutTime(nullptr, 0, 10); }},
        {"SetOutputPath", [] { return TamoMakeMenu_SetOutputPath(nullptr, "out.mpg"); }},
        {"Make", [] { return TamoMakeMenu_Make(nullptr); }},
        {"GetProgress", [] { return TamoMakeMenu_GetProgress(nullptr); }},
        {"Stop", [] { return TamoMakeMenu_Stop(nullptr); }},
        {"GetLastError", [] { return static_cast<int64_t>(TamoMakeMenu_GetLastError(nullptr)); }},
        {"GetOutputPath", [] { return TamoMakeMenu_GetOutputPath(nullptr, 5); }},
    };
    // EXPECT_EQ does not stop the loop, so one run reports every export that fails, by name.
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), 0) << name;
    EXPECT_EQ(number, 77) << "AddVideo with a null handle wrote through the pointer";
}

// GetOutputPath gives 0 for an open menu as well, so its 0 in the table above does not by itself
// show that a null handle was noticed.
TEST(NullHandle, GetOutputPathIsZeroForARealHandleToo) {
    TAMO_HANDLE handle = TamoMakeMenu_Open();
    // Must stop the test: with a null handle the two checks below would pass without testing an
    // open menu.
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(TamoMakeMenu_GetOutputPath(handle, 0), 0);
    EXPECT_EQ(TamoMakeMenu_GetOutputPath(handle, -1), 0);
    EXPECT_EQ(TamoMakeMenu_Close(handle), 1);
}

}  // namespace
