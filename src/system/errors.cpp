// The Error byte every system service reports through.
#include "system/errors.h"

BYTE Error = 0;

void File_Set_Error(WORD dos_error) {
    if (dos_error != 0 && Error == 0) Error = static_cast<BYTE>(dos_error + Error_Dos_Base);
}
