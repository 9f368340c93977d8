#include "dialogs/editor.h"

#include "system/files.h"

// Placeholder until the line editor lands.
void DOS_Edit(char*, BYTE, BYTE, BYTE, BYTE) { Error = 2; }
