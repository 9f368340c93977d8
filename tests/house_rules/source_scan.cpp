#include "house_rules/source_scan.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace {

bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether the quote at `at` separates digits ("1'000") rather than opening a character.
bool digit_separator(const std::string& text, size_t at) {
    size_t start = at;
    while (start > 0 && (std::isxdigit(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '\'' ||
                         text[start - 1] == 'x' || text[start - 1] == 'X' || text[start - 1] == '.'))
        --start;
    return start < at && std::isdigit(static_cast<unsigned char>(text[start])) &&
           (start == 0 || !identifier_char(text[start - 1]));
}

// Blanks text[from, to) except its line breaks.
void blank(std::string& text, size_t from, size_t to) {
    for (size_t i = from; i < to && i < text.size(); ++i)
        if (text[i] != '\n') text[i] = ' ';
}

// The end of the literal that opens at `at` (a quote or R"), one past its closing quote.
size_t literal_end(const std::string& text, size_t at) {
    if (text[at] == 'R') {
        const size_t open = text.find('(', at + 2);
        if (open == std::string::npos) return text.size();
        const std::string close = ")" + text.substr(at + 2, open - at - 2) + "\"";
        const size_t end = text.find(close, open);
        return end == std::string::npos ? text.size() : end + close.size();
    }
    const char quote = text[at];
    size_t i = at + 1;
    while (i < text.size() && text[i] != quote && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
    return i < text.size() ? i + 1 : text.size();
}

// The end of the preprocessor line at `at`, its continued lines included.
size_t directive_end(const std::string& text, size_t at) {
    size_t i = at;
    while (i < text.size()) {
        const size_t newline = text.find('\n', i);
        if (newline == std::string::npos) return text.size();
        if (newline > 0 && text[newline - 1] == '\\') {
            i = newline + 1;
            continue;
        }
        return newline;
    }
    return text.size();
}

// Calls `span(from, to)` for each comment, literal and preprocessor line of
// `text`, in order.
template <class Span>
void each_span(const std::string& text, Span span) {
    bool line_start = true;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        size_t end = i;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            end = text.find('\n', i);
            if (end == std::string::npos) end = text.size();
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            end = text.find("*/", i + 2);
            end = end == std::string::npos ? text.size() : end + 2;
        } else if (c == '#' && line_start) {
            end = directive_end(text, i);
        } else if (c == '"' || (c == '\'' && !digit_separator(text, i))) {
            end = literal_end(text, i);
        } else if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"' &&
                   (i == 0 || !identifier_char(text[i - 1]) || text[i - 1] == '8' || text[i - 1] == 'L' ||
                    text[i - 1] == 'u' || text[i - 1] == 'U')) {
            end = literal_end(text, i);
        }
        if (end > i) {
            span(i, end);
            i = end;
            continue;
        }
        if (c == '\n') line_start = true;
        else if (!std::isspace(static_cast<unsigned char>(c))) line_start = false;
        ++i;
    }
}

}  // namespace

std::string code_only(const std::string& source) {
    std::string text = source;
    each_span(source, [&](size_t from, size_t to) { blank(text, from, to); });
    return text;
}

std::vector<StringLiteral> string_literals(const std::string& source) {
    std::vector<StringLiteral> literals;
    int line = 1;
    size_t counted = 0;
    each_span(source, [&](size_t from, size_t to) {
        if (source[from] != '"' || to < from + 2 || source[to - 1] != '"') return;
        line += static_cast<int>(std::count(source.begin() + static_cast<std::ptrdiff_t>(counted),
                                            source.begin() + static_cast<std::ptrdiff_t>(from), '\n'));
        counted = from;
        literals.push_back({source.substr(from + 1, to - from - 2), line});
    });
    return literals;
}

namespace {

enum class Scope { container, function, other };

// What a brace opens, told by the text since the statement before it.
Scope scope_of(const std::string& header) {
    static const std::regex kContainer(R"(^[^(]*\b(namespace|class|struct|union|enum|extern)\b)");
    static const std::regex kTail(R"(\)\s*((const|noexcept|override|final|mutable|&|&&)\s*|noexcept\s*\([^)]*\)\s*|->[^{;]*)*$)");
    static const std::regex kOperator(R"(\boperator\s*[^\s(]+\s*\()");
    if (std::regex_search(header, kContainer)) return Scope::container;
    if (!std::regex_search(header, kTail)) return Scope::other;
    // "x = f(y) {" is no definition, "bool operator==(...) {" is.
    const std::string plain = std::regex_replace(header, kOperator, "operator(");
    int depth = 0;
    for (char c : plain) {
        if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') --depth;
        else if (c == '=' && depth == 0) return Scope::other;
    }
    return Scope::function;
}

// The brace of a member initialiser ("X() : a_{1} {"), part of the header still.
bool initializer_brace(const std::string& header) {
    static const std::regex kInitList(R"(\)\s*(noexcept\s*)?:[^:][\s\S]*[\w>]\s*$)");
    return std::regex_search(header, kInitList);
}

std::string name_of(const std::string& header) {
    static const std::regex kName(R"(((?:[A-Za-z_]\w*(?:<[^<>()]*>)?\s*::\s*)*(?:operator\s*[^\s(]+|~?[A-Za-z_]\w*))\s*\()");
    std::smatch match;
    std::string text = header;
    // The first name followed by its parameters, past any template line.
    if (std::regex_search(text, match, kName)) {
        std::string name = match[1];
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                   name.end());
        return name;
    }
    return "?";
}

}  // namespace

std::vector<FunctionBody> function_bodies(const std::string& source) {
    const std::string text = code_only(source);
    std::vector<FunctionBody> bodies;
    struct Open {
        Scope scope;
        int line;
        std::string name;
        std::string header_after;  // what the header is again when it closes
    };
    std::vector<Open> open;
    std::string header;
    int line = 1;
    int nested = 0;  // braces inside a function or an initialiser
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        const bool inside = !open.empty() && open.back().scope != Scope::container;
        if (inside) {
            if (c == '{') ++nested;
            if (c == '}' && nested-- == 0) {
                if (open.back().scope == Scope::function)
                    bodies.push_back({open.back().name, open.back().line, line - open.back().line + 1});
                header = open.back().header_after;
                open.pop_back();
                nested = 0;
            }
            continue;
        }
        if (c == '{') {
            if (initializer_brace(header)) {
                open.push_back({Scope::other, line, "", header + "{}"});
                continue;
            }
            const Scope scope = scope_of(header);
            open.push_back({scope, line, scope == Scope::function ? name_of(header) : "", ""});
            header.clear();
        } else if (c == '}') {
            if (!open.empty()) open.pop_back();
            header.clear();
        } else if (c == ';') {
            header.clear();
        } else {
            header += c;
        }
    }
    return bodies;
}
