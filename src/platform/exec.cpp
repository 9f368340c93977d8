#include "platform/dos.h"

// Placeholder until program launch lands.
namespace platform::dos {
uint16_t exec(const char*, const char*) { return 2; }
void printer_initialise(uint8_t) {}
}  // namespace platform::dos
