#include "system/reset.h"

#include "system/dirlist.h"
#include "system/errors.h"
#include "system/launch.h"

void System_Reset_State() {
    Error = 0;
    Kill_Dir_List();
    Launch_Reset_State();
}
