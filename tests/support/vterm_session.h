// A program in a pseudo-terminal, read back through libvterm as its terminal.
//
//   VtermSession s;
//   ASSERT_TRUE(s.start({TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir}}, dir, 80, 25));
//   ASSERT_TRUE(s.wait_text(0, 0, "Tolvane")) << s.dump();
//   s.send("\x1b[B");                       // bytes as the user's terminal sends them
//   s.click(10, 4);                         // SGR mouse report, terminal cell 10,4 (from 0)
//   ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return v.cell(3, 4).bg == 4; }));
//   EXPECT_EQ(s.cell(3, 4).ch, U'═');
//   s.send("q");
//   EXPECT_EQ(s.wait_exit(), 0);            // exit status; 128 + n for signal n
//
// The child gets the environment of the test with TERM=xterm-256color and
// LC_ALL=C.UTF-8, then `env` on top (a nullopt value removes a variable).
// Coordinates are terminal cells counted from 0; colours are palette indices
// 0-15, or kDefaultColour where the program left the terminal's default.
// Every wait keeps reading the child's output, so the child never blocks on a
// full pty; the waits return false on timeout rather than failing the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

// How a cell's colour reached the terminal.
enum class ColourSent { Default, Ansi, Xterm256, Rgb };

struct VtermCell {
    char32_t ch = U' ';  // a blank cell reads as a space
    // Palette index 0-15, kDefaultColour, or kRgbColour for a colour of no PC
    // colour. A PC colour sent as its 256-colour entry or its own red, green
    // and blue reads as the ANSI index of that PC colour, so that a check of
    // colours holds on every terminal; how it was sent is told apart.
    int fg = -1;
    int bg = -1;
    ColourSent fg_sent = ColourSent::Default;
    ColourSent bg_sent = ColourSent::Default;
    bool blink = false;
    bool bold = false;
    bool reverse = false;
    bool underline = false;
};

class VtermSession {
public:
    static constexpr int kDefaultColour = -1;
    static constexpr int kRgbColour = -2;
    using Env = std::map<std::string, std::optional<std::string>>;
    using Ms = std::chrono::milliseconds;

    VtermSession() = default;
    VtermSession(const VtermSession&) = delete;
    VtermSession& operator=(const VtermSession&) = delete;
    ~VtermSession();  // a child still running is killed

    // Starts argv[0] (searched on PATH when it has no slash) in a pty of cols x rows.
    bool start(const std::vector<std::string>& argv, const Env& env = {}, const std::string& cwd = "",
               int cols = 80, int rows = 25);

    // Input as the terminal would send it.
    void send(std::string_view bytes);
    void paste(std::string_view utf8);  // a bracketed paste
    // Mouse in SGR form (mode 1006), terminal cells from 0; button 0 left, 1 middle, 2 right.
    void move(int col, int row);  // a motion report with the buttons now held
    void press(int col, int row, int button = 0);
    void release(int col, int row, int button = 0);
    void click(int col, int row, int button = 0) { press(col, row, button); release(col, row, button); }
    // The wheel, one report a notch: positive towards the user (SGR button 65), negative away (64).
    void wheel(int col, int row, int notches);

    // A new window size: the pty's (the child gets SIGWINCH) and the screen's.
    void resize(int cols, int rows);
    // The pty's window size alone (the child gets SIGWINCH); the screen read
    // back keeps its own, for sizes no screen here could hold.
    void resize_pty(int cols, int rows);

    // Reads what the child wrote until pred holds or the timeout passes.
    bool wait_for(const std::function<bool(const VtermSession&)>& pred, Ms timeout = Ms(5000));
    bool wait_text(int col, int row, std::string_view utf8, Ms timeout = Ms(5000));
    bool wait_contains(std::string_view utf8, Ms timeout = Ms(5000));  // anywhere on screen
    // Reads for a while regardless, e.g. to let a picture settle.
    void drain(Ms duration);
    // Exit status, or 128 + signal; nullopt when the child still runs at the timeout.
    std::optional<int> wait_exit(Ms timeout = Ms(5000));
    bool running() const { return pid_ > 0 && !status_; }
    pid_t pid() const { return pid_; }
    // The terminal's side of the pty, for a window size without the screen
    // (TIOCSWINSZ) and for the name of the child's side (ptsname); -1 once closed.
    int master_fd() const { return master_; }

    // The screen as the terminal shows it now.
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    VtermCell cell(int col, int row) const;
    std::string text(int col, int row, int len) const;  // UTF-8
    std::string row_text(int row) const;                 // UTF-8, trailing blanks kept
    bool contains(std::string_view utf8) const;
    struct Cursor {
        int col = 0;
        int row = 0;
        bool visible = true;
        int shape = 0;  // 1 block, 2 underline, 3 bar (libvterm's numbering)
    };
    Cursor cursor() const { return cursor_; }
    bool alt_screen() const { return alt_screen_; }
    int mouse_mode() const { return mouse_mode_; }  // libvterm's: 0 none, 1 click, 2 drag, 3 move
    // Every screen row, for failure messages.
    std::string dump() const;

    // The child's output bytes since start or since the last clear_output().
    const std::string& output() const { return output_; }
    void clear_output() { output_.clear(); }

private:
    static size_t text_length(std::string_view utf8);  // in characters
    bool read_some(int timeout_ms);
    void reap(bool block);
    void mouse_report(int code, int col, int row, bool press);
    friend struct VtermCallbacks;

    pid_t pid_ = -1;
    int master_ = -1;
    std::optional<int> status_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int cols_ = 80;
    int rows_ = 25;
    int held_buttons_ = 0;  // bit n: SGR button n held
    Cursor cursor_;
    bool alt_screen_ = false;
    int mouse_mode_ = 0;
    std::string output_;
};
