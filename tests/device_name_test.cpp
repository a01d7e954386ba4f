// The names Windows opens as devices, read as text on every system.
#include <string>

#include <gtest/gtest.h>

#include "base/device_name.h"

namespace {

// Checks the text rule on its own with names that must and must not count as devices, then checks
// that the platform decides whether the rule applies. The name is printed on failure, since the
// loops share one assertion.
TEST(WindowsDeviceName, ReservedLastPartsAndTheDeviceNamespace) {
    const char* const devices[] = {
        "COM1", "com9", "AUX.mp4", "NUL", "CON", "LPT1.txt", "prn", "CONIN$", "conout$",
        "\\\\.\\COM1", "//./COM1", "\\\\?\\COM1", "\\\\.\\PhysicalDrive0", "\\\\.\\C:", "\\\\.\\pipe\\menu",
        "C:\\clips\\COM1", "C:\\clips\\aux.mp4", "clips/nul.avi", "..\\CON", "D:com1", "D:\\x\\AUX .mp4",
        "AUX.tar.gz", "COM1:", "C:\\clips\\LPT9.rm",
    };
    for (const char* name : devices) EXPECT_TRUE(tamo::IsWindowsDeviceName(name)) << name;
    const char* const files[] = {
        "COM10", "COM0.avi", "LPT.avi", "AUXILIARY.mp4", "console.avi", "NULL", "C:\\COM1\\clip.avi",
        "C:\\clips\\xaux.mp4", "C:\\clips\\", "", "clip.avi", ".aux", "\\\\?\\C:\\clips\\COM1",
        "\\\\?\\UNC\\server\\share\\aux.mp4", "\\\\.\\C:\\clips\\clip.avi", "\\\\?\\Volume{0a1b}\\clip.avi",
        "\\\\server\\share\\clip.avi", "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\clip.avi",
    };
    for (const char* name : files) EXPECT_FALSE(tamo::IsWindowsDeviceName(name)) << name;
}

TEST(WindowsDeviceName, OnlyWindowsOpensThemAsDevices) {
#ifdef _WIN32
    EXPECT_TRUE(tamo::NamesDevice("AUX.mp4"));
#else
    // Both names pass the text rule above, yet elsewhere they are ordinary file names.
    EXPECT_FALSE(tamo::NamesDevice("AUX.mp4"));
    EXPECT_FALSE(tamo::NamesDevice("COM1"));
#endif
    EXPECT_FALSE(tamo::NamesDevice("clip.avi"));
}

}  // namespace
