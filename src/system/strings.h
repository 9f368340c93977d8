// Fixed-size strings and decimal text. Positions count from 1.
#pragma once

#include <initializer_list>

#include "system/types.h"

BYTE Str_Len(const char* s);
void Str_Copy(char* dest, const char* src);
// Appends the sources in order, never letting dest pass 80 characters.
void Str_Add(char* dest, std::initializer_list<const char*> sources);
void Str_Left(char* dest, const char* src, BYTE n);
void Str_Right(char* dest, const char* src, BYTE n);
void Str_Med(char* dest, const char* src, BYTE pos, BYTE count);
void Str_Cut_Right(char* s, BYTE n);
void Str_Cut_Med(char* s, BYTE pos, BYTE count);
void Str_Fill(char* s, BYTE ch, BYTE n);
void Str_Complement(char* s, BYTE width);
void Str_Complement_Right(char* s, BYTE width, BYTE ch);
void Str_Upper(char* s);
// The path before the last backslash, and the name after it; dest may be src.
void Str_Get_Path(char* dest, const char* src);
void Str_Get_File_Name(char* dest, const char* src);
void Num_To_String(char* dest, WORD value);
void Num32_To_String(char* dest, DWORD value);
BYTE Check_Hex_String(const char* s);

// Str_Add with another cap, for buffers larger than a STRING (the command tail
// holds 126). Returns 0 when a character had to be dropped, 1 when all fit.
BYTE Str_Add_Limit(char* dest, BYTE limit, std::initializer_list<const char*> sources);
