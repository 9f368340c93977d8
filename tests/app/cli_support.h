// The command line run in this process, its standard output and error caught.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli.h"

namespace app_test {

struct CliOutcome {
    int status = -1;
    std::string out;
    std::string err;
    std::string First_Error_Line() const { return err.substr(0, err.find('\n')); }
};

// `args` without the program's name, which comes first as "tolvane".
inline CliOutcome Run_Cli(std::vector<std::string> args) {
    args.insert(args.begin(), "tolvane");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CliOutcome o;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    o.status = Cli_Main(static_cast<int>(args.size()), argv.data());
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

}  // namespace app_test
