// How many threads a menu is made with.
#pragma once

namespace tamo {

// The environment variable a host or user sets to ask for worker threads.
constexpr const char* kThreadsVariable = "TAMOMAKEMENU_THREADS";

// The most threads a host may ask for; more gain nothing with at most
// twenty videos.
constexpr int kMaxThreadRequest = 64;

// The number of threads, counting the calling thread, that MakeMenu uses:
// requested when it is above 0; otherwise TAMOMAKEMENU_THREADS, where
// unset, empty, 0, 1, a negative value or anything that is not a whole
// number means 1, the library's default single-threaded behaviour.
int ResolveThreadCount(int requested);

}  // namespace tamo
