#include "system/strings.h"

#include <cstring>

BYTE Str_Len(const char* s) { return static_cast<BYTE>(std::strlen(s)); }

void Str_Copy(char* dest, const char* src) { std::strcpy(dest, src); }

BYTE Str_Add_Limit(char* dest, BYTE limit, std::initializer_list<const char*> sources) {
    size_t len = std::strlen(dest);
    BYTE all_fit = 1;
    for (const char* s : sources) {
        if (s == nullptr) break;
        for (; *s; ++s) {
            if (len >= limit) {
                all_fit = 0;
                break;
            }
            dest[len++] = *s;
        }
        if (!all_fit) break;
    }
    dest[len] = 0;
    return all_fit;
}

void Str_Add(char* dest, std::initializer_list<const char*> sources) { Str_Add_Limit(dest, 80, sources); }

void Str_Left(char* dest, const char* src, BYTE n) {
    const size_t len = std::strlen(src);
    const size_t take = n < len ? n : len;
    std::memcpy(dest, src, take);
    dest[take] = 0;
}

void Str_Right(char* dest, const char* src, BYTE n) {
    const size_t len = std::strlen(src);
    const size_t take = n < len ? n : len;
    std::memcpy(dest, src + len - take, take);
    dest[take] = 0;
}

void Str_Med(char* dest, const char* src, BYTE pos, BYTE count) {
    const size_t len = std::strlen(src);
    if (pos == 0 || pos > len || count == 0) {
        dest[0] = 0;
        return;
    }
    const size_t avail = len - (pos - 1);
    const size_t take = count < avail ? count : avail;
    std::memcpy(dest, src + pos - 1, take);
    dest[take] = 0;
}

void Str_Cut_Right(char* s, BYTE n) {
    const size_t len = std::strlen(s);
    s[n >= len ? 0 : len - n] = 0;
}

void Str_Cut_Med(char* s, BYTE pos, BYTE count) {
    const size_t len = std::strlen(s);
    if (pos == 0 || count == 0 || pos > len) return;
    if (static_cast<size_t>(pos) + count - 1 >= len) {
        s[pos - 1] = 0;
        return;
    }
    std::memmove(s + pos - 1, s + pos - 1 + count, len - (pos - 1 + count) + 1);
}

void Str_Fill(char* s, BYTE ch, BYTE n) {
    std::memset(s, ch, n);
    s[n] = 0;
}

void Str_Complement(char* s, BYTE width) {
    const size_t len = std::strlen(s);
    if (len >= width) return;
    const size_t pad = width - len;
    std::memmove(s + pad, s, len + 1);
    std::memset(s, '0', pad);
}

void Str_Complement_Right(char* s, BYTE width, BYTE ch) {
    size_t len = std::strlen(s);
    while (len < width) s[len++] = static_cast<char>(ch);
    s[len] = 0;
}

void Str_Upper(char* s) {
    for (; *s; ++s) {
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 32);
    }
}

void Str_Get_Path(char* dest, const char* src) {
    const char* last = std::strrchr(src, '\\');
    if (last == nullptr) {
        dest[0] = 0;
        return;
    }
    const size_t n = static_cast<size_t>(last - src);
    std::memmove(dest, src, n);
    dest[n] = 0;
}

void Str_Get_File_Name(char* dest, const char* src) {
    const char* last = std::strrchr(src, '\\');
    std::memmove(dest, last ? last + 1 : src, std::strlen(last ? last + 1 : src) + 1);
}

void Num32_To_String(char* dest, DWORD value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i) dest[i] = digits[n - 1 - i];
    dest[n] = 0;
}

void Num_To_String(char* dest, WORD value) { Num32_To_String(dest, value); }

BYTE Check_Hex_String(const char* s) {
    for (; *s; ++s) {
        const char c = *s;
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return 0;
    }
    return 1;
}
