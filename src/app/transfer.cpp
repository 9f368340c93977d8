#include "app/transfer.h"

// Placeholder until the transfer launch lands.
BYTE TolvaneCtrl = 0;
STRING TEXT = "";
char COMMAND[127] = "";

void Build_Command() { COMMAND[0] = 0; }
void Run_Transfer() {}
