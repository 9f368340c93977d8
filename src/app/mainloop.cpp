#include "app/mainloop.h"

// Placeholder until the main loop lands.
BYTE MBActive = 0;

void Init_Port() {}
int Ctrl_Main() { return 0; }
void Ctrl_Reset_State() { MBActive = 0; }
