// What the end-to-end tests read back and the steps they share: a file the
// program wrote, the main screen and the file selector as they stand on the
// terminal, the way back from the transfer screen's prompt, the way out
// through the quit prompt.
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

// The transfer screen's prompt under what the tool printed. Wrap it in
// ASSERT_NO_FATAL_FAILURE: a prompt that never comes ends the test.
inline void Wait_For_Prompt(VtermSession& s) {
    ASSERT_TRUE(s.wait_contains("*** Press a Key to Continue ***")) << s.dump();
}

// A key at the prompt, and the main screen back. Wrap it in ASSERT_NO_FATAL_FAILURE.
inline void Back_To_Main_Screen(VtermSession& s) {
    s.send(" ");
    ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();
}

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

// In the open selector: `dos_path` typed afresh into the path field, not yet
// accepted. Wrap it in ASSERT_NO_FATAL_FAILURE.
inline void Type_Path(VtermSession& s, const std::string& dos_path) {
    s.send("p");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.cursor().visible; })) << s.dump();
    s.send("\x1bOP");  // F1 empties the field
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Path_Field(v).empty(); })) << s.dump();
    s.paste(dos_path);
    ASSERT_TRUE(s.wait_for([&](const VtermSession& v) { return Path_Field(v) == dos_path; })) << s.dump();
}

// Opens the selector with `key`, accepts `dos_path` typed into its path field
// and presses Ok. Wrap it in ASSERT_NO_FATAL_FAILURE.
inline void Choose_By_Path(VtermSession& s, const char* key, const std::string& dos_path) {
    s.send(key);
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
        return v.text(kX + 3, kY + 15, 9) == "File Size" && Path_Field(v).find("*.*") != std::string::npos;
    })) << s.dump();
    ASSERT_NO_FATAL_FAILURE(Type_Path(s, dos_path));
    s.send("\r");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return !v.cursor().visible; })) << s.dump();
    s.send("o");
}

// Send File opened by its key on a root that lists 7800CTRL.EXE, then ROMS,
// and ROMS entered with Tab, Down and Enter. Wrap it in ASSERT_NO_FATAL_FAILURE.
inline void Enter_Roms_In_Send_File(VtermSession& s) {
    s.send("s");
    ASSERT_TRUE(s.wait_text(kX + 12, kY, "   Select File to Send   ")) << s.dump();
    ASSERT_TRUE(s.wait_text(kX + 4, kY + 3, "ROMS")) << s.dump();
    // A picture may arrive in pieces: wait for the field rather than read it once.
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Path_Field(v) == "C:\\*.*"; })) << s.dump();
    // One key at a time: a key typed behind Tab or Enter is dropped, as on the PC.
    s.send("\t");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Marks_On(v, 0); })) << s.dump();
    s.send("\x1b[B");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Marks_On(v, 1); })) << s.dump();
    s.send("\r");
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Path_Field(v) == "C:\\ROMS\\*.*"; })) << s.dump();
}
