// A small reader of C++ sources for the house rules: the code with its
// comments, strings and characters blanked, and the functions it defines.
#pragma once

#include <string>
#include <vector>

// `text` with every comment, string literal, character literal and
// preprocessor line replaced by spaces; line breaks stay where they were, so
// a position still has its line.
std::string code_only(const std::string& text);

// The plain string literals of `text` ("..."; not raw ones, not characters),
// as written between their quotes, escapes and all, with their lines from 1.
struct StringLiteral {
    std::string text;
    int line = 0;
};
std::vector<StringLiteral> string_literals(const std::string& text);

struct FunctionBody {
    std::string name;  // as written before its parameters: "KeptNames::keep", "operator=="
    int first_line = 0;  // the line of its opening brace, from 1
    int lines = 0;       // from the opening brace's line to the closing brace's, both counted
};

// The bodies of the functions `text` defines at namespace or class scope
// (lambdas and local classes count toward the function around them).
std::vector<FunctionBody> function_bodies(const std::string& text);
