// A temporary folder that tests may also make their working directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

struct TempDir {
    std::filesystem::path path;
    std::filesystem::path old_cwd = std::filesystem::current_path();
    TempDir()
    {
        char pattern[] = "/tmp/lunedra-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir()
    {
        std::filesystem::current_path(old_cwd);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void enter() const { std::filesystem::current_path(path); }
};
