#pragma once
// Runs the built hexhive binary for whole-program tests and collects its exit status and stderr.

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

namespace e2e {

struct RunResult {
    int ExitCode = -1;
    std::string Stderr;
};

// `args` is appended to the binary's path as it stands (the tests quote their own paths).
inline RunResult RunHexhive(const std::string& args, const std::string& env = "") {
    static int serial = 0;
    const std::string errFile = (std::filesystem::temp_directory_path() /
                                 ("hexhive-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".err"))
                                    .string();
    const std::string cmd = env + " " + HEXHIVE_BINARY + " " + args + " 2>" + errFile + " >/dev/null";
    const int status = std::system(cmd.c_str());
    RunResult r;
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    std::ostringstream s;
    s << in.rdbuf();
    r.Stderr = s.str();
    std::remove(errFile.c_str());
    return r;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline nlohmann::json ReadJson(const std::string& path) { return nlohmann::json::parse(ReadFile(path)); }

}  // namespace e2e
