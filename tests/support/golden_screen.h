// Whole screens compared against pictures kept in tests/e2e/golden/: the
// characters, the ink, the paper and the cell flags of every cell, and the
// cursor, as plain text that a review reads as a diff.
//
//   EXPECT_TRUE(Matches_Golden(s, "main")) << s.dump();
//
// With TOLVANE_UPDATE_GOLDEN=1 in the environment (`make golden`), a picture
// that differs is written anew instead, and the comparison passes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/e2e_views.h"
#include "support/version_text.h"
#include "support/vterm_session.h"

// A part of the screen that depends on the machine (free space, a clock),
// drawn as '#' in the picture's text. The build's version is drawn so too
// ("Version ###"), so that a new version changes no picture of the same width.
struct MaskedCells {
    int col = 0;
    int row = 0;
    int width = 0;
};

namespace golden_detail {

// The terminal's palette index back to the PC's colour: the program maps PC
// blue (1) to ANSI blue (4) and so on (the session reads a 256-colour entry or
// the red, green and blue of a PC colour as that ANSI index).
inline char Pc_Colour_Digit(int ansi) {
    static const int kPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    if (ansi == VtermSession::kDefaultColour) return '-';
    if (ansi < 0 || ansi > 15) return '?';
    return "0123456789ABCDEF"[kPc[ansi]];
}

inline char Flags_Digit(const VtermCell& c) {
    const int bits = (c.blink ? 1 : 0) | (c.bold ? 2 : 0) | (c.reverse ? 4 : 0) | (c.underline ? 8 : 0);
    return bits == 0 ? '.' : "0123456789ABCDEF"[bits];
}

// How the screen's colours reached the terminal: "ansi" (8 or 16 colours),
// "256" (xterm's 256-colour entries) or "rgb", joined where a screen mixes them.
inline std::string Colours_Sent(const VtermSession& v) {
    bool seen[4] = {};
    for (int row = 0; row < v.rows(); ++row) {
        for (int col = 0; col < v.cols(); ++col) {
            const VtermCell c = v.cell(col, row);
            seen[static_cast<int>(c.fg_sent)] = seen[static_cast<int>(c.bg_sent)] = true;
        }
    }
    std::string words;
    const char* names[4] = {nullptr, "ansi", "256", "rgb"};
    for (int kind = 1; kind < 4; ++kind) {
        if (seen[kind]) words += (words.empty() ? "" : "+") + std::string(names[kind]);
    }
    return words.empty() ? "none" : words;
}

inline bool Masked(const std::vector<MaskedCells>& masks, int col, int row) {
    for (const MaskedCells& m : masks)
        if (row == m.row && col >= m.col && col < m.col + m.width) return true;
    return false;
}

// A row's text with the version after "Version " and "Tolvane " drawn as '#'.
inline std::string Version_Masked(std::string row) {
    for (const std::string before : {"Version ", "Tolvane "}) {
        const std::string shown = before + Version;
        for (size_t at = row.find(shown); at != std::string::npos; at = row.find(shown, at + shown.size()))
            row.replace(at + before.size(), shown.size() - before.size(), shown.size() - before.size(), '#');
    }
    return row;
}

}  // namespace golden_detail

// The screen as the golden files hold it.
inline std::string Golden_Picture(const VtermSession& v, const std::vector<MaskedCells>& masks = {}) {
    using namespace golden_detail;
    std::string text = "text\n", ink = "ink (PC colours)\n", paper = "paper (PC colours)\n",
                flags = "flags (1 blink, 2 bold, 4 reverse, 8 underline)\n";
    for (int row = 0; row < v.rows(); ++row) {
        std::string row_text;
        ink += '|';
        paper += '|';
        flags += '|';
        for (int col = 0; col < v.cols(); ++col) {
            const VtermCell c = v.cell(col, row);
            row_text += Masked(masks, col, row) ? std::string("#") : v.text(col, row, 1);
            ink += Pc_Colour_Digit(c.fg);
            paper += Pc_Colour_Digit(c.bg);
            flags += Flags_Digit(c);
        }
        text += "|" + Version_Masked(row_text) + "|\n";
        ink += "|\n";
        paper += "|\n";
        flags += "|\n";
    }
    const VtermSession::Cursor cur = v.cursor();
    const std::string cursor = "cursor " + std::to_string(cur.col) + "," + std::to_string(cur.row) +
                               (cur.visible ? " shown" : " hidden") + "\n";
    return cursor + "colours sent as " + Colours_Sent(v) + "\n" + text + ink + paper + flags;
}

inline std::filesystem::path Golden_File(const std::string& name) {
    return std::filesystem::path(TOLVANE_SOURCE_DIR) / "tests" / "e2e" / "golden" / (name + ".screen");
}

// Compares the screen with its golden picture, or writes the picture when
// asked to (see above); the failure message names the first differing row.
inline ::testing::AssertionResult Matches_Golden(const VtermSession& v, const std::string& name,
                                                 const std::vector<MaskedCells>& masks = {}) {
    const std::string header = "# The screen \"" + name +
                               "\" as the terminal shows it. Made by `make golden`; review changes as a diff.\n";
    const std::string drawn = header + Golden_Picture(v, masks);
    const std::filesystem::path file = Golden_File(name);
    const std::string kept = Read_File(file);
    if (drawn == kept) return ::testing::AssertionSuccess();
    const char* update = std::getenv("TOLVANE_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << drawn;
        return ::testing::AssertionSuccess() << file << " written anew";
    }
    size_t line = 1, at = 0;
    while (at < drawn.size() && at < kept.size() && drawn[at] == kept[at]) {
        if (drawn[at] == '\n') ++line;
        ++at;
    }
    const auto line_at = [](const std::string& s, size_t from) {
        const size_t start = s.rfind('\n', from == 0 ? 0 : from - 1);
        const size_t begin = start == std::string::npos ? 0 : start + 1;
        return s.substr(begin, s.find('\n', begin) - begin);
    };
    return ::testing::AssertionFailure() << file << " differs from the screen at line " << line << ":\n  kept:  "
                                         << (kept.empty() ? std::string("(no such file)") : line_at(kept, at))
                                         << "\n  drawn: " << line_at(drawn, at)
                                         << "\nIf the change is meant, run `make golden` and review the diff.";
}
