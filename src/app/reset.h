// For tests and tools: the whole program's state as at its start.
#pragma once

// Every floor from the DOS layer up, lowest first, in one call, so that a
// fresh start cannot leave a floor's state behind: the DOS layer (handles,
// searches, launch), the system, the console, the selector, the settings and
// the main loop. The machine and its host are the caller's to make afresh.
void Program_Reset_State();
