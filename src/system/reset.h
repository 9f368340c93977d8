// For tests: the system's state as at program start.
#pragma once

// Error cleared and the directory list's block given back.
void System_Reset_State();
