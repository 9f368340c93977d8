// Send File and Cart Dumping: choose the file, record the action.
#pragma once

void Choose_Cart_Dumping();
void Choose_Send_File();
