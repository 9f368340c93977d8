// What the end-to-end tests read back: a file the program wrote, and the file
// selector as it stands on the terminal.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/vterm_session.h"

// The whole file, or nothing when it cannot be read; `Bytes` is any container
// of char-sized elements (a std::string, a std::vector<uint8_t>).
template <typename Bytes = std::string>
Bytes Read_File(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The selector at column 16, row 3: its list marks, its path field.
constexpr int kX = 16, kY = 3;

inline bool Marks_On(const VtermSession& v, int row) {
    return v.cell(kX + 3, kY + 2 + row).ch == U'►' && v.cell(kX + 17, kY + 2 + row).ch == U'◄';
}

inline std::string Path_Field(const VtermSession& v) {
    std::string s = v.text(kX + 14, kY + 13, 30);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
