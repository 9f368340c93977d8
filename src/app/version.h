// The program's version, as the build's project version gives it
// (CMakeLists.txt): the title, the notice, the credits and --version show it.
#pragma once

extern const char Version[];
