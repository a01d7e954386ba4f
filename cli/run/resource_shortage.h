// What of the system's resources had run out when a step failed: the
// library's code names the step, while the cause may be a limit of the
// process (ulimit -n, -v, -u) that leaves the step's own words misleading
// ("unreadable or of an unknown kind" for a file that could not be opened
// for want of a descriptor). Asked right after the failure, while the run
// still holds what it had open.
#pragma once

#include <string>
#include <system_error>

namespace tamomakemenu {

// Words to add to a failure's message, as "; the process ran out of file
// descriptors (ulimit -n 20)"; empty when nothing seems to have run out.
std::string ResourceShortage();

// Why a file of the tool's own could not be created, from the system's
// reason: a full folder table or memory said as such, anything else as a
// folder that is missing or cannot be written.
std::string CannotCreate(const std::error_code& reason);

}  // namespace tamomakemenu
