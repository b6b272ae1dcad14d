#include "out_of_memory.h"

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <new>

#include "errors.h"
#include "messages.h"
#include "standard_streams.h"

namespace {

std::atomic<Activity> current{Activity::starting};
int exit_status = 1;

// Memory set aside at start and given back when an allocation fails, so that the one
// line can still be formatted, translated and written. Large enough to be mapped by
// itself, so that freeing it returns the address space even under a limit on it.
constexpr std::size_t reserve_bytes = std::size_t{1} << 20;
void* reserve = nullptr;

// The line, already in the user's language, and the status asked for at start.
[[noreturn]] void end_with(const char* line)
{
    print_fatal_line(line);
    std::exit(exit_status);
}

[[noreturn]] void say_out_of_memory()
{
    std::free(reserve);
    reserve = nullptr;
    std::set_new_handler(nullptr);
    unquiet_stderr();   // a play may have silenced the audio libraries' chatter
    switch (current.load()) {
    case Activity::starting: end_with(translate("out of memory while starting"));
    case Activity::loading_pictures: end_with(translate("out of memory while loading the pictures"));
    case Activity::reading_reminder_file: end_with(translate("out of memory while reading the reminder file"));
    case Activity::running: end_with(translate("out of memory while running"));
    case Activity::drawing: end_with(translate("out of memory while drawing the window"));
    case Activity::playing_sound: end_with(translate("out of memory while playing a sound"));
    }
    end_with(translate("out of memory while running"));
}

void on_failed_allocation() { say_out_of_memory(); }

// An allocation failure thrown past a function that may not throw, or one that some
// library threw by itself, ends here instead of in an abort.
[[noreturn]] void on_terminate()
{
    if (std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            say_out_of_memory();
        } catch (...) {
        }
    }
    std::abort();
}

}  // namespace

void end_on_out_of_memory(int status)
{
    exit_status = status;
    reserve = std::malloc(reserve_bytes);
    std::set_new_handler(on_failed_allocation);
    std::set_terminate(on_terminate);
}

void end_if_out_of_memory(const char* error)
{
    if (error && std::strcmp(error, "Out of memory") == 0) say_out_of_memory();
}

void now_doing(Activity activity) { current.store(activity); }

Doing::Doing(Activity activity) : before_(current.exchange(activity)) {}

Doing::~Doing() { current.store(before_); }
