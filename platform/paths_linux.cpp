#include "paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "process.h"

namespace {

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
        if (is_file(bundle + "/mplus-1p-light.ttf")) {
            char resolved[4096];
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
    return lstat(path.c_str(), &st) == 0;
}

bool read_whole_file(const std::string& path, std::string& bytes, std::string& error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}

bool map_file(const std::string& path, MappedFile& file, std::string& error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        error = S_ISDIR(st.st_mode) ? "Is a directory" : "not a file with content";
        close(fd);
        return false;
    }
    void* data = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (data == MAP_FAILED) {
        error = std::strerror(errno);
        return false;
    }
    file.data = data;
    file.size = static_cast<std::size_t>(st.st_size);
    return true;
}
