// A stand-in for the transfer tool in tests: copy it into a temporary
// directory as 7800CTRL.EXE (or any name) and launch it the way Tolvane does.
//
// What it does, in this order, each step steered by an environment variable:
//  1. Records how it was started into the file FIXTURE_TOOL_LOG (default:
//     "fixture_args.txt" in its working directory), replacing what was there.
//     The record is text lines; every value that may hold any byte is written
//     as LENGTH:BYTES, byte-exact, so a reader takes LENGTH bytes after the colon:
//       argc=N
//       argv[I]=LENGTH:BYTES              one line for each argument, I from 0
//       cwd=LENGTH:BYTES
//       term=LENGTH:BYTES                 the value of TERM ("-1:" when unset)
//       tolvane_file=LENGTH:BYTES         TOLVANE_FILE, TOLVANE_ACTION and
//       tolvane_action=LENGTH:BYTES       TOLVANE_DRIVES, "-1:" when unset
//       tolvane_drives=LENGTH:BYTES
//       tty=1 size=COLSxROWS              whether stdin is a terminal and its size
//       session=1 pgrp=1                  whether it leads its session, its group
//       sigint=default|ignored|handled    the disposition it found for SIGINT
//       fds=N                             descriptors open beyond 0 to 2 and the record's own
//  2. FIXTURE_TOOL_OUTPUT: writes this text to stdout, after turning the
//     escapes \n \r \t \a \b \e \\ and \xHH into their bytes.
//  3. FIXTURE_TOOL_LINES=N: prints N lines "Line 1" to "Line N", each ended by "\n".
//  4. FIXTURE_TOOL_READ=N: reads N lines from stdin as the terminal delivers
//     them, appending "input=LENGTH:BYTES" (without the line end) for each;
//     an end of input appends "input=eof" and stops reading.
//  5. FIXTURE_TOOL_SLEEP_MS=N: sleeps N milliseconds.
//  6. FIXTURE_TOOL_AFTER: written to stdout like FIXTURE_TOOL_OUTPUT, after the sleep.
//  7. FIXTURE_TOOL_DUMP: for a dump (TOLVANE_ACTION=dump), writes this text,
//     unescaped as above, into TOLVANE_FILE, as a tool that read a cartridge.
//  8. Appends "end" to the record and exits with FIXTURE_TOOL_EXIT (default 0),
//     or, with FIXTURE_TOOL_SIGNAL=N, ends itself by signal N.
// Without any of these it only records its start and prints "Fixture tool\n".
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string field(const char* value) {
    if (value == nullptr) return "-1:";
    return std::to_string(std::strlen(value)) + ":" + value;
}

std::string field(const std::string& value) { return std::to_string(value.size()) + ":" + value; }

std::string unescape(const char* s) {
    std::string out;
    for (; *s != '\0'; ++s) {
        if (*s != '\\' || s[1] == '\0') {
            out += *s;
            continue;
        }
        ++s;
        switch (*s) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'e': out += '\x1b'; break;
        case 'x':
            if (std::isxdigit(static_cast<unsigned char>(s[1])) && std::isxdigit(static_cast<unsigned char>(s[2]))) {
                const char hex[3] = {s[1], s[2], '\0'};
                out += static_cast<char>(std::strtol(hex, nullptr, 16));
                s += 2;
            } else {
                out += 'x';
            }
            break;
        default: out += *s; break;
        }
    }
    return out;
}

long number(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v ? std::strtol(v, nullptr, 10) : fallback;
}

void write_all(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// One line as the terminal delivers it; false at the end of input.
bool read_line(std::string& line) {
    line.clear();
    char c;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n <= 0) return !line.empty();
        if (c == '\n') return true;
        line += c;
    }
}

// What the tool was started with, a line each: its arguments, directory,
// environment, terminal, session, SIGINT's disposition and inherited descriptors.
std::string start_record(int argc, char** argv, FILE* log) {
    std::string record = "argc=" + std::to_string(argc) + "\n";
    for (int i = 0; i < argc; ++i) record += "argv[" + std::to_string(i) + "]=" + field(argv[i]) + "\n";
    char cwd[4096];
    record += "cwd=" + field(::getcwd(cwd, sizeof cwd) ? cwd : "") + "\n";
    record += "term=" + field(std::getenv("TERM")) + "\n";
    record += "tolvane_file=" + field(std::getenv("TOLVANE_FILE")) + "\n";
    record += "tolvane_action=" + field(std::getenv("TOLVANE_ACTION")) + "\n";
    record += "tolvane_drives=" + field(std::getenv("TOLVANE_DRIVES")) + "\n";
    winsize ws{};
    const bool tty = ::isatty(STDIN_FILENO) == 1;
    if (tty) ::ioctl(STDIN_FILENO, TIOCGWINSZ, &ws);
    record += std::string("tty=") + (tty ? "1" : "0") + " size=" + std::to_string(ws.ws_col) + "x" +
              std::to_string(ws.ws_row) + "\n";
    record += std::string("session=") + (::getsid(0) == ::getpid() ? "1" : "0") +
              " pgrp=" + (::getpgrp() == ::getpid() ? "1" : "0") + "\n";
    struct sigaction sa;
    ::sigaction(SIGINT, nullptr, &sa);
    record += std::string("sigint=") +
              (sa.sa_handler == SIG_DFL ? "default" : sa.sa_handler == SIG_IGN ? "ignored" : "handled") + "\n";
    int inherited = 0;
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != ::fileno(log) && ::fcntl(fd, F_GETFD) != -1) ++inherited;
    }
    record += "fds=" + std::to_string(inherited) + "\n";
    return record;
}

// Plays what the environment asks for: output, lines, reads of standard
// input (logged), a sleep, more output. False when it did none of it.
bool play(FILE* log) {
    bool played = false;
    if (const char* text = std::getenv("FIXTURE_TOOL_OUTPUT")) {
        write_all(STDOUT_FILENO, unescape(text));
        played = true;
    }
    const long lines = number("FIXTURE_TOOL_LINES", 0);
    for (long i = 1; i <= lines; ++i) write_all(STDOUT_FILENO, "Line " + std::to_string(i) + "\n");
    const long reads = number("FIXTURE_TOOL_READ", 0);
    if (lines > 0 || reads > 0) played = true;
    for (long i = 0; i < reads; ++i) {
        std::string line;
        if (!read_line(line)) {
            std::fputs("input=eof\n", log);
            break;
        }
        std::fputs(("input=" + field(line) + "\n").c_str(), log);
        std::fflush(log);
    }
    if (const long ms = number("FIXTURE_TOOL_SLEEP_MS", 0); ms > 0) {
        played = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    if (const char* text = std::getenv("FIXTURE_TOOL_AFTER")) {
        write_all(STDOUT_FILENO, unescape(text));
        played = true;
    }
    return played;
}

// The dump a tool that read a cartridge writes, where Tolvane names it.
void dump_if_asked() {
    const char* bytes = std::getenv("FIXTURE_TOOL_DUMP");
    const char* action = std::getenv("TOLVANE_ACTION");
    const char* file = std::getenv("TOLVANE_FILE");
    if (bytes == nullptr || action == nullptr || file == nullptr || std::string(action) != "dump") return;
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    write_all(fd, unescape(bytes));
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    const char* log_name = std::getenv("FIXTURE_TOOL_LOG");
    FILE* log = std::fopen(log_name ? log_name : "fixture_args.txt", "wb");
    if (log == nullptr) return 99;
    std::fputs(start_record(argc, argv, log).c_str(), log);
    std::fflush(log);
    if (!play(log)) write_all(STDOUT_FILENO, "Fixture tool\n");
    dump_if_asked();
    std::fputs("end\n", log);
    std::fclose(log);
    if (const long sig = number("FIXTURE_TOOL_SIGNAL", 0); sig > 0) {
        ::signal(static_cast<int>(sig), SIG_DFL);
        ::raise(static_cast<int>(sig));
    }
    return static_cast<int>(number("FIXTURE_TOOL_EXIT", 0));
}
