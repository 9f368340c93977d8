// For tests: the system's state as at program start.
#pragma once

// Error cleared, the directory list's block given back, no file named for a launch.
void System_Reset_State();
