// The one-line editor.
#pragma once

#include "system/types.h"

// Edits S0 in a field of F1 cells at (X1, Y1), at most N1 characters; Enter
// accepts (Error 0), Esc cancels (Error 2) and leaves S0 as it was.
void DOS_Edit(char* S0, BYTE X1, BYTE Y1, BYTE N1, BYTE F1);
