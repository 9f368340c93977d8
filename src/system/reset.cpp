#include "system/reset.h"

#include "system/dirlist.h"
#include "system/errors.h"

void System_Reset_State() {
    Error = 0;
    Kill_Dir_List();
}
