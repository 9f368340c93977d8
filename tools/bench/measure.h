// What the bench's measurements share: clocks, spreads of samples, the
// screen of a program under test, its peers on PATH.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/vterm_session.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

inline double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Samples of one figure; the quantiles by the nearest rank.
struct Spread {
    std::vector<double> ms;
    double at(double q) const {
        if (ms.empty()) return -1;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, static_cast<size_t>(q * static_cast<double>(s.size())))];
    }
    std::string text() const {
        if (ms.empty()) return "no answer";
        char buf[96];
        std::snprintf(buf, sizeof buf, "median %.2f ms, p90 %.2f, min %.2f, max %.2f (%zu)", at(0.5), at(0.9),
                      at(0), at(1), ms.size());
        return buf;
    }
    // "median / p90" in the unit given, for a table cell.
    std::string cell(const char* unit = "ms", double scale = 1) const {
        if (ms.empty()) return "–";
        char buf[64];
        std::snprintf(buf, sizeof buf, at(0.5) * scale < 10 ? "%.1f / %.1f %s" : "%.0f / %.0f %s", at(0.5) * scale,
                      at(0.9) * scale, unit);
        return buf;
    }
};

// Reads until the child has written nothing for `quiet`; returns the bytes.
inline size_t settle(VtermSession& s, Ms quiet = Ms(150)) {
    const size_t start = s.output().size();
    for (;;) {
        const size_t before = s.output().size();
        s.drain(quiet);
        if (s.output().size() == before) return before - start;
    }
}

// Time from sending `bytes` to the first byte of the answer; the answer is
// then read to its end. Returns the milliseconds, or nothing when no byte came.
inline std::optional<double> answer_time(VtermSession& s, const std::string& bytes, size_t* answer_bytes = nullptr) {
    s.clear_output();
    const auto t0 = Clock::now();
    s.send(bytes);
    if (!s.wait_for([](const VtermSession& v) { return !v.output().empty(); }, Ms(3000))) return std::nullopt;
    const double ms = ms_since(t0);
    s.wait_for([](const VtermSession&) { return false; }, Ms(20));
    if (answer_bytes) *answer_bytes = s.output().size();
    return ms;
}

// Alternates between two inputs that each change the picture.
inline Spread latency(VtermSession& s, const std::string& a, const std::string& b, int count, size_t* bytes_each = nullptr) {
    Spread out;
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        size_t n = 0;
        if (auto ms = answer_time(s, i % 2 ? b : a, &n)) out.ms.push_back(*ms);
        total += n;
    }
    if (bytes_each && count > 0) *bytes_each = total / static_cast<size_t>(count);
    return out;
}

inline bool on_path(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace bench
