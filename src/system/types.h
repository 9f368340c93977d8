// The system's basic types.
#pragma once

#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint64_t QWORD;

// Up to 80 characters of code page 437 and a NUL.
typedef char STRING[81];
