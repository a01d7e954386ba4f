// The tool's exit statuses. A render stopped by a signal exits with
// 128 + the signal's number (130 for Ctrl-C) after finishing a valid but
// shorter file, so that scripts do not take it for a complete menu.
#pragma once

namespace tamomakemenu {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace tamomakemenu
