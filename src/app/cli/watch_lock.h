// A watch that meets a writer's lock on its file: releasing a lock makes no
// event, so the watch looks at the file again on its own, soon at first and
// then less often, never less often than its quiet time, until it reads.
#pragma once

#include <chrono>

namespace platform {
class FileWatch;
}

// The read met the lock: the next look is arranged, and once the lock has
// lasted `quiet` one line says so ("game.bin: locked by another program: " and
// `once_free`).
void Cli_Lock_Met(platform::FileWatch& watch, std::chrono::milliseconds quiet, const char* file, const char* once_free);
// A read got through (or found something else): the next lock starts afresh.
void Cli_Lock_Over();
