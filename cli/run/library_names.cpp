/*
 * Passes a file name to the library in the form the platform's calls take and hands back the
 * library's result untouched; Configure reads 0 as failure and then asks the handle for the error
 * code.
 */
#include "cli/run/library_names.h"

#ifdef _WIN32
#include "cli/file_path.h"
#endif

namespace tamomakemenu {

#ifdef _WIN32
namespace {

// The name's UTF-16, as the system's wide functions take it.
std::wstring Wide(const std::string& name) { return FilePath(name).wstring(); }

}  // namespace

int32_t SetBackgroundNamed(TAMO_HANDLE handle, const std::string& name) {
    // The converted string is a temporary that lives until this call returns, so the pointer must
    // not be kept.
    return TamoMakeMenu_SetBkPictureW(handle, Wide(name).c_str());
}
int32_t AddVideoNamed(TAMO_HANDLE handle, const std::string& name, int32_t* number) {
    return TamoMakeMenu_AddVideoW(handle, Wide(name).c_str(), number);
}
int32_t SetOutputNamed(TAMO_HANDLE handle, const std::string& name) {
    return TamoMakeMenu_SetOutputPathW(handle, Wide(name).c_str());
}
#else
int32_t SetBackgroundNamed(TAMO_HANDLE handle, const std::string& name) {
    return TamoMakeMenu_SetBkPicture(handle, name.c_str());
}
// Configure passes the number set here on to the position, start and loop calls.
int32_t AddVideoNamed(TAMO_HANDLE handle, const std::string& name, int32_t* number) {
    return TamoMakeMenu_AddVideo(handle, name.c_str(), number);
}
int32_t SetOutputNamed(TAMO_HANDLE handle, const std::string& name) {
    return TamoMakeMenu_SetOutputPath(handle, name.c_str());
}
#endif

}  // namespace tamomakemenu
