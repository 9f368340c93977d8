#include "support/vterm_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

extern char** environ;

struct VtermCallbacks {
    static void output(const char* s, size_t len, void* user) {
        // The terminal's answers to the child's queries go back through the pty.
        auto* self = static_cast<VtermSession*>(user);
        while (len > 0 && self->master_ >= 0) {
            const ssize_t n = ::write(self->master_, s, len);
            if (n < 0) {
                if (errno == EINTR) continue;
                return;
            }
            s += n;
            len -= static_cast<size_t>(n);
        }
    }

    static int movecursor(VTermPos pos, VTermPos, int visible, void* user) {
        auto* self = static_cast<VtermSession*>(user);
        self->cursor_.col = pos.col;
        self->cursor_.row = pos.row;
        self->cursor_.visible = visible != 0;
        return 1;
    }

    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* self = static_cast<VtermSession*>(user);
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE: self->cursor_.visible = val->boolean; break;
        case VTERM_PROP_CURSORSHAPE: self->cursor_.shape = val->number; break;
        case VTERM_PROP_ALTSCREEN: self->alt_screen_ = val->boolean; break;
        case VTERM_PROP_MOUSE: self->mouse_mode_ = val->number; break;
        default: break;
        }
        return 1;
    }
};

namespace {

const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                        // damage
    nullptr,                        // moverect
    &VtermCallbacks::movecursor,    // movecursor
    &VtermCallbacks::settermprop,   // settermprop
    nullptr,                        // bell
    nullptr,                        // resize
    nullptr,                        // sb_pushline
    nullptr,                        // sb_popline
};

// The PC's 16 colours as xterm's 256-colour entries nearest their own values,
// and those values, in PC order; the ANSI index of each PC colour.
constexpr int kPcAs256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
constexpr uint32_t kPcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr int kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

int colour_index(const VTermColor& c, bool foreground, ColourSent& sent) {
    sent = ColourSent::Default;
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) {
        return VtermSession::kDefaultColour;
    }
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        sent = c.indexed.idx < 16 ? ColourSent::Ansi : ColourSent::Xterm256;
        if (c.indexed.idx < 16) return c.indexed.idx;
        for (int pc = 0; pc < 16; ++pc)
            if (kPcAs256[pc] == c.indexed.idx) return kAnsiOfPc[pc];
        return VtermSession::kRgbColour;
    }
    sent = ColourSent::Rgb;
    const uint32_t rgb = (uint32_t{c.rgb.red} << 16) | (uint32_t{c.rgb.green} << 8) | c.rgb.blue;
    for (int pc = 0; pc < 16; ++pc)
        if (kPcRgb[pc] == rgb) return kAnsiOfPc[pc];
    return VtermSession::kRgbColour;
}

std::string utf8_of(char32_t c) {
    std::string out;
    platform::cp437::append_utf8(out, c);
    return out;
}

}  // namespace

VtermSession::~VtermSession() {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) ::close(master_);
    if (vt_) vterm_free(vt_);
}

bool VtermSession::start(const std::vector<std::string>& argv, const Env& env, const std::string& cwd,
                         int cols, int rows) {
    if (argv.empty() || pid_ > 0) return false;
    cols_ = cols;
    rows_ = rows;

    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &VtermCallbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    // Everything the child needs is built before the fork.
    std::map<std::string, std::string> merged;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) merged[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    merged["TERM"] = "xterm-256color";
    merged.erase("COLORTERM");  // the colours the terminal type gives, whatever terminal runs the tests
    merged["LC_ALL"] = "C.UTF-8";
    for (const auto& [name, value] : env) {
        if (value) merged[name] = *value;
        else merged.erase(name);
    }
    std::vector<std::string> env_strings;
    for (const auto& [name, value] : merged) env_strings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& s : args) argp.push_back(s.data());
    argp.push_back(nullptr);

    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    const pid_t pid = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid < 0) {
        master_ = -1;
        return false;
    }
    if (pid == 0) {
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) _exit(127);
        ::signal(SIGPIPE, SIG_DFL);
        ::execvpe(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    pid_ = pid;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    return true;
}

void VtermSession::send(std::string_view bytes) {
    const auto give_up = std::chrono::steady_clock::now() + Ms(5000);  // a child that reads nothing
    while (!bytes.empty() && master_ >= 0) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN && std::chrono::steady_clock::now() < give_up) {
                read_some(10);  // the child reads slowly: let its output out meanwhile
                continue;
            }
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void VtermSession::paste(std::string_view utf8) {
    std::string bytes = "\x1b[200~";
    bytes += utf8;
    bytes += "\x1b[201~";
    send(bytes);
}

void VtermSession::mouse_report(int code, int col, int row, bool press) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "\x1b[<%d;%d;%d%c", code, col + 1, row + 1, press ? 'M' : 'm');
    send(buf);
}

void VtermSession::move(int col, int row) {
    int code = 35;  // motion, no button
    for (int b = 0; b < 3; ++b) {
        if (held_buttons_ & (1 << b)) {
            code = 32 + b;
            break;
        }
    }
    mouse_report(code, col, row, true);
}

void VtermSession::press(int col, int row, int button) {
    held_buttons_ |= 1 << button;
    mouse_report(button, col, row, true);
}

void VtermSession::release(int col, int row, int button) {
    held_buttons_ &= ~(1 << button);
    mouse_report(button, col, row, false);
}

void VtermSession::wheel(int col, int row, int notches) {
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) mouse_report(notches < 0 ? 64 : 65, col, row, true);
}

void VtermSession::resize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    vterm_set_size(vt_, rows, cols);
    resize_pty(cols, rows);
}

void VtermSession::resize_pty(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (master_ >= 0) ::ioctl(master_, TIOCSWINSZ, &ws);
}

bool VtermSession::read_some(int timeout_ms) {
    if (master_ < 0) return false;
    pollfd p{master_, POLLIN, 0};
    const int r = ::poll(&p, 1, timeout_ms);
    if (r <= 0) return false;
    bool got = false;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            output_.append(buf, static_cast<size_t>(n));
            vterm_input_write(vt_, buf, static_cast<size_t>(n));
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (n < 0 && errno != EAGAIN)) {
            // EIO: every slave descriptor is closed, the child is gone.
            ::close(master_);
            master_ = -1;
        }
        break;
    }
    vterm_screen_flush_damage(screen_);
    return got;
}

void VtermSession::reap(bool block) {
    if (pid_ <= 0 || status_) return;
    int st = 0;
    const pid_t r = ::waitpid(pid_, &st, block ? 0 : WNOHANG);
    if (r == pid_) {
        if (WIFEXITED(st)) status_ = WEXITSTATUS(st);
        else if (WIFSIGNALED(st)) status_ = 128 + WTERMSIG(st);
    }
}

bool VtermSession::wait_for(const std::function<bool(const VtermSession&)>& pred, Ms timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred(*this)) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        const auto left = std::chrono::duration_cast<Ms>(deadline - now).count();
        if (master_ >= 0) {
            read_some(static_cast<int>(std::min<long long>(left, 50)));
        } else {
            ::usleep(10'000);
        }
    }
}

bool VtermSession::wait_text(int col, int row, std::string_view utf8, Ms timeout) {
    const std::string want(utf8);
    return wait_for([&](const VtermSession& s) {
        return s.text(col, row, static_cast<int>(s.text_length(want))) == want;
    }, timeout);
}

bool VtermSession::wait_contains(std::string_view utf8, Ms timeout) {
    return wait_for([&](const VtermSession& s) { return s.contains(utf8); }, timeout);
}

void VtermSession::drain(Ms duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    wait_for([&](const VtermSession&) { return std::chrono::steady_clock::now() >= deadline; },
             duration + Ms(1000));
}

std::optional<int> VtermSession::wait_exit(Ms timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        reap(false);
        if (status_) {
            while (read_some(0)) {
            }
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        if (master_ >= 0) read_some(20);
        else ::usleep(10'000);
    }
}

size_t VtermSession::text_length(std::string_view utf8) {
    size_t count = 0;
    while (!utf8.empty()) {
        char32_t c;
        int n = platform::cp437::decode_utf8(utf8, c);
        if (n <= 0) n = 1;
        utf8.remove_prefix(static_cast<size_t>(n));
        ++count;
    }
    return count;
}

VtermCell VtermSession::cell(int col, int row) const {
    VtermCell out;
    if (!screen_ || col < 0 || row < 0 || col >= cols_ || row >= rows_) return out;
    VTermScreenCell c{};
    VTermPos pos{row, col};
    if (!vterm_screen_get_cell(screen_, pos, &c)) return out;
    out.ch = c.chars[0] ? static_cast<char32_t>(c.chars[0]) : U' ';
    out.fg = colour_index(c.fg, true, out.fg_sent);
    out.bg = colour_index(c.bg, false, out.bg_sent);
    out.blink = c.attrs.blink;
    out.bold = c.attrs.bold;
    out.reverse = c.attrs.reverse;
    out.underline = c.attrs.underline != 0;
    return out;
}

std::string VtermSession::text(int col, int row, int len) const {
    std::string out;
    for (int i = 0; i < len; ++i) out += utf8_of(cell(col + i, row).ch);
    return out;
}

std::string VtermSession::row_text(int row) const { return text(0, row, cols_); }

bool VtermSession::contains(std::string_view utf8) const {
    for (int r = 0; r < rows_; ++r) {
        if (row_text(r).find(utf8) != std::string::npos) return true;
    }
    return false;
}

std::string VtermSession::dump() const {
    std::string out = "terminal " + std::to_string(cols_) + "x" + std::to_string(rows_) + ", cursor " +
                      std::to_string(cursor_.col) + "," + std::to_string(cursor_.row) +
                      (cursor_.visible ? " shown" : " hidden") + "\n";
    for (int r = 0; r < rows_; ++r) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d|", r);
        out += label + row_text(r) + "|\n";
    }
    return out;
}
