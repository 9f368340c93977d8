// What the end-to-end tests read back and the steps they share: a file the
// program wrote, the main screen and the file selector as they stand on the
// terminal, the way out through the quit prompt.
#pragma once

#include <gtest/gtest.h>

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

// The main screen is up and takes the mouse.
inline bool At_Main_Screen(const VtermSession& v) { return v.text(73, 24, 4) == "Quit" && v.mouse_mode() != 0; }

// Quits from the main screen through its prompt, and the program ends well.
// Wrap it in ASSERT_NO_FATAL_FAILURE: a prompt that never comes ends the test.
inline void Quit_From_Main_Screen(VtermSession& s) {
    s.send("q");
    ASSERT_TRUE(s.wait_contains("*** Press a Key to Quit ***")) << s.dump();
    s.send(" ");
    EXPECT_EQ(s.wait_exit(), 0);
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
