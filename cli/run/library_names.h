// The library's calls that take a file name, given a name as the tool holds
// it: on Windows through the wide calls, so that every name the system has
// reaches the library; elsewhere through the narrow calls, with the bytes.
#pragma once

#include <cstdint>
#include <string>

#include "api/TamoMakeMenu.h"

namespace tamomakemenu {

int32_t SetBackgroundNamed(TAMO_HANDLE handle, const std::string& name);
int32_t AddVideoNamed(TAMO_HANDLE handle, const std::string& name, int32_t* number);
int32_t SetOutputNamed(TAMO_HANDLE handle, const std::string& name);

}  // namespace tamomakemenu
