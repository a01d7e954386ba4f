// A system that gives no new thread, on request: pthread_create fails as it
// does when the process may start no more (ulimit -u) or has no room for a
// stack. It stands in front of the C library's own, for every thread the
// process starts: ours, FFmpeg's and its encoders'. Plain builds only: a
// sanitizer's runtime has a pthread_create of its own.
#pragma once

namespace tamo::test {

void RefuseThreads(bool refuse);

}  // namespace tamo::test
