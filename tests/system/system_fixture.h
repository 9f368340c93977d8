// Test support for the system's services over the DOS layer: the DOS
// fixture's temporary drive C:, with every global of the program reset too.
#pragma once

#include "platform/dos/dos_fixture.h"
#include "support/fresh.h"

class SystemTest : public DosTest {
protected:
    void Fresh() override { Fresh_Program(); }
};
