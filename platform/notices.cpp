/*
 * Start-up decides once whether this process shows notices; each later warning must pass that
 * switch and the diary before it is posted.
 */
#include "notices.h"

#include "base/local_time.h"
#include "local_clock.h"
#include "notice_diary.h"
#include "notices_system.h"

namespace {

bool enabled = false;
const char* title = "Lunedra";
NoticeDiary diary;

}  // namespace

void start_desktop_notices(NoticeSender sender)
{
    if (sender == NoticeSender::lunedra) {
        leave_notices_to_this_process();
    } else {
        title = "dawnbell";
        // Leaves enabled false: the parent shows these warnings, so posting here would double
        // them.
        if (notices_left_to_parent()) return;
    }
    enabled = !standard_error_is_terminal();
    if (enabled && sender == NoticeSender::dawnbell) keep_notices_until_seen();
}

void notify_desktop(const char* format, const std::string& line)
{
    if (!enabled) return;
    const LocalTime now = read_local_time();
    // Asking also records the kind for today, so a disabled process must return before this.
    if (!diary.first_today(notice_kind(format, line), NoticeDay{now.year, now.month, now.day})) return;
    post_desktop_notice(title, line);
}
