/*
 * Answers path questions from the file system afresh on each call, keeping no state. The resource
 * lookup starts from the executable's folder, tests for the font in the neighbouring share folder
 * and falls back to the working directory; resource_path repeats that search for each path it
 * joins.
 */
#include "paths.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string read_link(const std::string& path)
{
    char buf[4096];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0) return {};
    // readlink writes no terminator, so its count sets the length. The empty string on failure has
    // no slash, so executable_folder returns "" too.
    return std::string(buf, static_cast<std::size_t>(n));
}

bool is_file(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string working_directory()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

std::string resource_root()
{
    // An installed program lives in PREFIX/bin with its resources in
    // PREFIX/share/lunedra; the build tree has no such folder beside build/bin.
    const std::string own = executable_folder();
    if (!own.empty()) {
        const std::string bundle = own + "/../share/lunedra";
        if (is_file(bundle + "/" + font_file_name)) {
            char resolved[4096];
            // Resolving removes the "..": without links, /usr/bin/../share/lunedra becomes
            // /usr/share/lunedra.
            if (realpath(bundle.c_str(), resolved)) return resolved;
        }
    }
    return working_directory();
}

std::string resource_path(const std::string& relative_path)
{
    return resource_root() + "/" + relative_path;
}

bool entry_exists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link still counts as an entry.
    return lstat(path.c_str(), &st) == 0;
}

std::string executable_folder()
{
    std::string exe = read_link("/proc/self/exe");
    std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

Result<std::vector<std::string>> list_directory(const std::string& path)
{
    DIR* dir = opendir(path.c_str());
    if (!dir) return failure(std::strerror(errno));
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    closedir(dir);
    return success(std::move(names));
}
