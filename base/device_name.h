// Names that Windows opens as a device rather than a file. Used by the
// library and by the tool to refuse such inputs before anything opens them:
// reading a serial port or the console waits for ever.
#pragma once

#include <string_view>

namespace tamo {

// Whether Windows takes this name for a device: a reserved name (CON, PRN,
// AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$) as the last part of
// a path, whatever extension follows it and whatever folders precede it
// ("AUX.mp4", "D:\clips\com1"), or a name in the device namespace ("\\.\COM1",
// "\\?\PhysicalDrive0", "\\.\pipe\x") other than a drive's, a share's or a
// volume's files. A name given verbatim ("\\?\D:\clips\com1") is the file
// it says. Text alone, the same answer on every system.
bool IsWindowsDeviceName(std::string_view path);

// Whether an input of this name would open a device on this system: on
// Windows IsWindowsDeviceName, elsewhere never (there such names are files).
bool NamesDevice(std::string_view path);

}  // namespace tamo
