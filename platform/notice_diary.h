// Which warnings are shown on the desktop: the first of each kind on each day. A
// warning that comes back at every chime (a clip that cannot be played) would otherwise
// bury the desktop in notices.
#pragma once

#include <cctype>
#include <map>
#include <string>

struct NoticeDay {
    int year = 0, month = 0, day = 0;
    bool operator==(const NoticeDay& o) const { return year == o.year && month == o.month && day == o.day; }
};

class NoticeDiary {
public:
    // True for the first warning of its kind on that day (the local calendar date, so a
    // clock set back to yesterday counts as another day).
    bool first_today(const std::string& kind, const NoticeDay& today)
    {
        auto [at, added] = last_.try_emplace(kind, today);
        if (added) return true;
        if (at->second == today) return false;
        at->second = today;
        return true;
    }

private:
    std::map<std::string, NoticeDay> last_;
};

// The kind of a warning: its format, as long as the format says something of its own;
// a format that is nothing but its arguments ("%s", "%s %s") tells no kinds apart, and
// then the line itself is the kind.
inline std::string notice_kind(const char* format, const std::string& line)
{
    for (const char* c = format; *c; ++c) {
        if (*c == '%') {
            if (c[1] == '%') return format;
            while (c[1] && !std::isalpha(static_cast<unsigned char>(c[1]))) ++c;   // flags, width
            while (c[1] == 'l' || c[1] == 'h' || c[1] == 'z' || c[1] == 'j') ++c;   // length
            if (c[1]) ++c;                                                      // the conversion
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(*c))) return format;
    }
    return line;
}
