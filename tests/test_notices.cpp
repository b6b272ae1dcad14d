#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/notice_diary.h"

namespace {

// One warning after the other: its format, its line, its day, and whether it reaches the
// desktop.
struct Warning {
    const char* format;
    std::string line;
    NoticeDay day;
    bool shown;
};

TEST(Notices, TheFirstOfEachKindOnEachDayIsShown)
{
    const NoticeDay monday{2026, 12, 14}, tuesday{2026, 12, 15};
    const char* refused = "%s: cannot be played: %s";
    const std::vector<Warning> warnings = {
        {refused, "sound1/chime.mp3: cannot be played: corrupt", monday, true},
        {refused, "sound2/confirm.mp3: cannot be played: corrupt", monday, false},   // the same kind
        {"no audio output (%s): %s was not played", "no audio output (x): sound1/chime.mp3 was not played", monday, true},
        {refused, "sound1/chime.mp3: cannot be played: corrupt", tuesday, true},    // a new day
        {refused, "sound1/chime.mp3: cannot be played: corrupt", tuesday, false},
        {refused, "sound1/chime.mp3: cannot be played: corrupt", monday, true},     // the clock set back
        // A format of arguments alone tells nothing apart: each line is a kind of its own.
        {"%s", "cannot start dawnbell: not found", monday, true},
        {"%s", "sound folder \"dawnbell\" is empty in /x", monday, true},
        {"%s", "cannot start dawnbell: not found", monday, false},
        {"%s %s", "f.csv line 9: too long", monday, true},
        {"%s %s", "f.csv line 12: too long", monday, true},
        {"%s %-3d%%", "a 5%", monday, true},           // a literal "%%" says something
        {"%s %-3d%%", "a 6%", monday, false},
        {"dawnbell ended with status %d, the wake-up melody may not have played",
         "dawnbell ended with status 9, the wake-up melody may not have played", monday, true},
        {"dawnbell ended with status %d, the wake-up melody may not have played",
         "dawnbell ended with status 7, the wake-up melody may not have played", monday, false},
    };
    NoticeDiary diary;
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        const Warning& w = warnings[i];
        EXPECT_EQ(diary.first_today(notice_kind(w.format, w.line), w.day), w.shown) << "warning " << i << ": " << w.line;
    }
}

}  // namespace
