// The help page: every key and click of the main screen, over it.
#pragma once

// Shows the page in a window with a shadow over the main screen, waits for
// any key and gives the main screen back as it was.
void Show_Help();
