#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <regex>

#include "app/logic/reasons.h"
#include "app/logic/reminder_file.h"
#include "app/reminder_file/print.h"
#include "sjis.h"

namespace {

const std::string header = "時間,お知らせ期間(分),起床・入眠,アクション\n";

LoadResult load(const std::string& utf8_body) { return load_reminder_file(sjis(header + utf8_body)); }

// The line that refuses the file, or warns of it: the file's name, then the reason.
std::string named(const std::string& reason) { return std::string(reminder_file_name) + " " + reason; }

// Characters first to first + count - 1 of one endless mixed text, so that a test can
// name any stretch of a message: chars(n) is its first n characters.
std::string chars_from(int first, int count)
{
    std::string s;
    const char* pool[] = {"あ", "い", "う", "え", "お", "A", "漢"};
    for (int i = first; i < first + count; ++i) s += pool[i % 7];
    return s;
}

std::string chars(int n) { return chars_from(0, n); }

std::vector<std::string> messages(const LineTable& t)
{
    std::vector<std::string> out;
    for (const Line& l : t) out.push_back(l.アクション);
    return out;
}

struct Refusal { std::string bytes; std::string error; };

// Files refused at start, each with the line that says why.
const std::vector<Refusal>& refusals()
{
    static const std::vector<Refusal> cases = {
        {"", "is empty: its first row must name the columns"},
        {sjis("時間,アクション\n7:00,a\n"), "has no column \"お知らせ期間(分)\" with a value in it"},
        {sjis(header + ",5,,a\n"), "has no column \"時間\" with a value in it"},
        {sjis("時間,お知らせ期間(分),アクション\n7:00,5,a\n"), "has no column \"起床・入眠\" with a value in it"},
        {sjis(header + "7:00,5,-,\n"), "has no column \"アクション\" with a value in it"},
        {sjis(header + "8:00,5,-,a\n7:30:00,5,-,b\n"), "line 3: 時間 \"7:30:00\" is not hours:minutes"},
        {sjis(header + "730,5,-,b\n"), "line 2: 時間 \"730\" is not hours:minutes"},
        {sjis(header + "7：30,5,-,b\n"), "line 2: 時間 \"7：30\" is not hours:minutes"},
        {sjis(header + "7:3a,5,-,b\n"), "line 2: 時間 \"7:3a\" is not hours:minutes"},
        {sjis(header + "7:30,abc,-,b\n"), "line 2: お知らせ期間(分) \"abc\" is not a number"},
        {sjis(header + "7:30,３０,-,b\n"), "line 2: お知らせ期間(分) \"３０\" is not a number"},
        {sjis(header + "7:30,nan,-,b\n"), "line 2: お知らせ期間(分) \"nan\" is not a number"},
        {sjis(header + "7:30,5,-,b,extra\n"),
         "line 2: cell 5 \"extra\" lies beyond the last column (a comma in a message needs the message in double quotes)"},
        {sjis(header + "7:30,5,-,\"open\n"), "line 2: a quoted cell is not closed"},
        // Kept to one line even when the cell holds line breaks or other control characters.
        {sjis(header + "\"7:00\n8\",30,-,x\n"), "line 2: 時間 \"7:00\\n8\" is not hours:minutes"},
        {sjis(header + "7:00,\"3\r\n0\x01\",-,x\n"), "line 2: お知らせ期間(分) \"3\\r\\n0\\x01\" is not a number"},
        {sjis(header + "7:30,5,-,a\n") + "8:00,5,-,\x87\x40\n", "line 3: bytes 87 40 are not Shift_JIS (a Windows-only character, ①)"},
        {sjis(header + "7:30,5,-,a\n") + "\xED\x40\n", "line 3: bytes ED 40 are not Shift_JIS (a Windows-only character, 纊)"},
        {sjis(header + "7:30,5,-,a\n") + "\xFA\x40\n", "line 3: bytes FA 40 are not Shift_JIS (a Windows-only character, ⅰ)"},
        {sjis(header) + "\xF0\x40\n", "line 2: bytes F0 40 are not Shift_JIS (a Windows user-defined character)"},
        {sjis(header) + "7:30,5,-,a\x82", "line 2: the file ends inside a two-byte character (byte 82)"},
        {sjis(header) + "\x80\n", "line 2: byte 80 is not Shift_JIS"},
        {sjis(header) + "7:30,5,-,a\xFD", "line 2: byte FD is not Shift_JIS"},   // not a lead byte, though last
    };
    return cases;
}

}  // namespace

TEST(ReminderFile, ThreeRemindersBecomeSixLinesGroupedInTimeOrder)
{
    LoadResult r = load("7:30,30,-," + chars(20) + "\n8:00,10,-," + chars(9) + "\n6:00,5,-," + chars(30) + "\n");
    ASSERT_TRUE(r.ok) << r.error;
    const LineTable& t = r.value.lines;
    ASSERT_EQ(t.size(), 6u);
    struct Want { std::int64_t time; int 区分1, 区分2; int length; double period; };
    const Want want[] = {{360, 0, 3, 14, 5}, {360, 0, 0, 14, 5}, {360, 0, 0, 2, 5},
                         {450, 1, 2, 14, 30}, {450, 1, 0, 6, 30}, {480, 2, 1, 9, 10}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].時間, want[i].time);
        EXPECT_EQ(t[i].区分1, want[i].区分1);
        EXPECT_EQ(t[i].区分2, want[i].区分2);
        EXPECT_EQ(t[i].区分3, 0);
        EXPECT_EQ(t[i].区分4, 1);
        EXPECT_EQ(t[i].お知らせ期間_分, want[i].period);
    }
    EXPECT_EQ(t[0].アクション, chars(14));
    EXPECT_EQ(t[2].アクション, chars_from(28, 2));
    EXPECT_EQ(t[3].アクション + t[4].アクション, chars(20));
    EXPECT_EQ(wake_sleep_line(r.value), "起床時間： 0 睡眠時間： 0");
}

TEST(ReminderFile, MarkersAndTheOrderDependentBedtime)
{
    struct Case { const char* rows; std::int64_t wake, sleep; };
    const Case cases[] = {
        {"7:00,1,起床,a\n23:00,1,入眠,b\n", 420, 1380},
        {"7:00,1,起床,a\n1:00,1,入眠,b\n", 420, 1500},
        {"7:00,1,起床,a\n7:00,1,入眠,b\n", 420, 1860},
        {"1:00,1,入眠,b\n7:00,1,起床,a\n", 420, 60},
        {"0:00,1,入眠,b\n", 0, 1440},
        {"7:00,1,起床,a\n", 420, 0},
        {"6:00,1,起床,a\n7:00,1,起床,a\n23:00,1,入眠,b\n22:00,1,入眠,b\n", 420, 1320},
        {"7:00,1,起床 ,a\n", 0, 0},          // a marker must match exactly
        {"7:00,,起床,a\n,1,入眠,b\n", 0, 0},  // marker rows without a period or a time drop out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        LoadResult r = load(c.rows);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value.wakeup_time, c.wake);
        EXPECT_EQ(r.value.sleep_time, c.sleep);
    }
    LoadResult r = load("7:00,1,起床,a\n23:00,1,入眠,b\n");
    EXPECT_EQ(wake_sleep_line(r.value), "起床時間： 420 睡眠時間： 1380");
    EXPECT_EQ(r.value.lines.size(), 2u);  // marker rows are reminders too
}

TEST(ReminderFile, TimesAreNotReducedAndAcceptFullWidthDigitsAndSpaces)
{
    struct Case { const char* cell; std::int64_t minute; };
    const Case cases[] = {{"7:30", 450}, {"24:30", 1470}, {"7:75", 495}, {"0:00", 0},
                          {"０７：３０", -1},  // the full-width colon is no separator
                          {"０７:３０", 450}, {" 7 : 30 ", 450}, {"\u30007:30\u3000", 450}, {"07:05", 425}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        LoadResult r = load(std::string(c.cell) + ",1,-,msg\n");
        if (c.minute < 0) {
            EXPECT_FALSE(r.ok);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value.lines.at(0).時間, c.minute);
    }
    LoadResult sorted = load("24:30,1,-,late\n0:00,1,-,first\n23:59,1,-,mid\n");
    ASSERT_TRUE(sorted.ok);
    EXPECT_EQ(messages(sorted.value.lines), (std::vector<std::string>{"first", "mid", "late"}));
}

TEST(ReminderFile, MessagesAreCutIntoFourteenCharacterLines)
{
    struct Case { int length; std::vector<int> lines; };
    const Case cases[] = {{1, {1}}, {14, {14}}, {15, {14, 1}}, {28, {14, 14}}, {29, {14, 14, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        LoadResult r = load("9:00,10,-," + chars(c.length) + "\n");
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.value.lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(r.value.lines[i].アクション, chars_from(14 * static_cast<int>(i), c.lines[i]));
            EXPECT_EQ(r.value.lines[i].区分2, i == 0 ? static_cast<int>(c.lines.size()) : 0);
        }
    }
}

TEST(ReminderFile, AnEmptyMessageSkipsItsIndex)
{
    LoadResult r = load("8:00,1,-,a\n9:00,1,-,\n10:00,1,-,c\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.value.lines.size(), 2u);
    EXPECT_EQ(r.value.lines[0].区分1, 0);
    EXPECT_EQ(r.value.lines[1].区分1, 2);
}

TEST(ReminderFile, NoEntriesLeavesThePlaceholderRow)
{
    // Times and periods exist, but never in the same row.
    LoadResult r = load("7:00,,起床,\n,5,,\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.value.lines.size(), 1u);
    EXPECT_EQ(r.value.lines[0].区分2, 1);
    EXPECT_EQ(r.value.lines[0].お知らせ期間_分, 0);
    EXPECT_EQ(wake_sleep_line(r.value), "起床時間： 0 睡眠時間： 0");
}

TEST(ReminderFile, CsvAsSpreadsheetsWriteIt)
{
    const std::string body = "\"9:00\",\"30\",-,\"a, \"\"q\"\" w\"\r\n"
                             "10:00,30,-,\"two\nlines\"\r\n"
                             "11:00,30,-,last";   // no final line break
    LoadResult r = load_reminder_file(sjis("時間,お知らせ期間(分),起床・入眠,アクション\r\n" + body));
    ASSERT_TRUE(r.ok) << r.error;
    // The line break inside the quoted cell ends a line of the card.
    EXPECT_EQ(messages(r.value.lines),
              (std::vector<std::string>{"a, \"q\" w", "two", "lines", "last"}));
}

TEST(ReminderFile, ALineBreakInACellEndsALineAndEachPieceIsCutOnItsOwn)
{
    // A break typed in the cell (Excel's Alt+Enter: LF inside the quotes; CR LF from
    // other programs) after 3, 14 or 15 characters, and what the card's lines are.
    struct Case { std::string message; std::vector<std::string> lines; };
    const Case cases[] = {
        {chars(3) + "\n" + chars(5), {chars(3), chars(5)}},
        {chars(3) + "\r\n" + chars(5), {chars(3), chars(5)}},
        {chars(14) + "\n" + chars(3), {chars(14), chars(3)}},
        {chars(15) + "\r\n" + chars(3), {chars(14), chars_from(14, 1), chars(3)}},
        {chars(3) + "\r" + chars(2), {chars(3), chars(2)}},
        // No empty lines: two breaks in a row, or one at either end, end no more lines.
        {"\n" + chars(3) + "\n\r\n" + chars(2) + "\r\n", {chars(3), chars(2)}},
        {"\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        LoadResult r = load("9:00,10,-,\"" + c.message + "\"\n10:00,10,-,next\n");
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<std::string> wanted = c.lines;
        wanted.push_back("next");
        EXPECT_EQ(messages(r.value.lines), wanted);
        // One card: the group's first line counts them all, the next reminder its own.
        EXPECT_EQ(r.value.lines[0].区分2, c.lines.empty() ? 1 : static_cast<int>(c.lines.size()));
        EXPECT_EQ(r.value.lines.back().区分2, 1);
        // The printed table shows the pieces as the card does: a row each, no break.
        const std::string table = format_line_table(r.value.lines);
        EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), static_cast<long>(wanted.size()) + 1) << table;
        EXPECT_EQ(table.find('\r'), std::string::npos);
    }
}

TEST(ReminderFile, AnErrorAfterACellWithLineBreaksNamesTheRowToo)
{
    // Rows 2 and 3 of the sheet take lines 2 to 5 of the file.
    const std::string above = "7:00,5,-,\"one\ntwo\"\n8:00,5,-,\"a\r\nb\r\nc\"\n";
    struct Case { std::string bytes; std::string error; };
    const Case cases[] = {
        {sjis(header + above + "9:00,abc,-,x\n"), "line 7 (row 4): お知らせ期間(分) \"abc\" is not a number"},
        {sjis(header + above + "9:00,5,-,x\n7:30:00,5,-,y\n"), "line 8 (row 5): 時間 \"7:30:00\" is not hours:minutes"},
        {sjis(header + above) + "9:00,5,-,\x87\x40\n", "line 7 (row 4): bytes 87 40 are not Shift_JIS (a Windows-only character, ①)"},
        {sjis(header + above + "9:00,5,-,x,extra\n"),
         "line 7 (row 4): cell 5 \"extra\" lies beyond the last column (a comma in a message needs the message in double quotes)"},
        {sjis(header + above + "9:00,5,-,\"open\n"), "line 7 (row 4): a quoted cell is not closed"},
        // Before any such cell the two agree, and the row is not named.
        {sjis(header + "9:00,abc,-,x\n" + above), "line 2: お知らせ期間(分) \"abc\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        LoadResult r = load_reminder_file(c.bytes);
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error, named(c.error));
    }
}

TEST(ReminderFile, ColumnsAreFoundByHeaderInAnyOrderAndOthersIgnored)
{
    LoadResult r = load_reminder_file(sjis("メモ,アクション,起床・入眠,お知らせ期間(分),時間,\nx,hello,起床,15,6:30,\n"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.wakeup_time, 390);
    EXPECT_EQ(messages(r.value.lines), std::vector<std::string>{"hello"});
    EXPECT_EQ(r.value.lines[0].お知らせ期間_分, 15);
}

TEST(ReminderFile, PeriodsMayBeFractional)
{
    LoadResult r = load("9:00,0.5,-,a\n10:00, 1.5 ,-,b\n11:00,-3,-,c\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.lines[0].お知らせ期間_分, 0.5);
    EXPECT_EQ(r.value.lines[1].お知らせ期間_分, 1.5);
    EXPECT_EQ(r.value.lines[2].お知らせ期間_分, -3);
}

TEST(ReminderFile, SingleBytesFiveCAndSevenEAreAscii)
{
    // 0x5C and 0x7E are ASCII here, while the second byte of ソ (83 5C) stays part of it.
    const std::string bytes = sjis(header) + "9:00,1,-,a" + "\x5C" + "b" + "\x7E" + sjis("ソ") + "\n";
    LoadResult r = load_reminder_file(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.lines.at(0).アクション, "a\\b~ソ");
}

TEST(ReminderFile, HalfWidthKatakanaAreSingleCharacters)
{
    LoadResult r = load_reminder_file(sjis(header) + "9:00,1,-," + std::string(15, '\xB1') + "\n");  // ｱ x15
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.value.lines.size(), 2u);
    EXPECT_EQ(r.value.lines[1].アクション, "ｱ");
}

TEST(ReminderFile, StartUpFailuresNameTheLineAndTheFault)
{
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.error);
        LoadResult r = load_reminder_file(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, named(c.error));
    }
}

TEST(ReminderFile, EmptyTrailingCellsAndRowsOfSeparatorsAreHarmless)
{
    LoadResult r = load("9:00,5,-,a,,,\n,,,\n\n10:00,5,-,b\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(messages(r.value.lines), (std::vector<std::string>{"a", "b"}));
}

TEST(ReminderFile, PrintedTableShowsEveryColumnAndShortensLongTables)
{
    LoadResult r = load("7:30,30,起床," + chars(20) + "\n");
    const std::string table = format_line_table(r.value.lines);
    EXPECT_NE(table.find("時間\t区分1\t区分2\t区分3\t区分4\tお知らせ期間(分)\tアクション"), std::string::npos);
    EXPECT_NE(table.find("0\t450\t0\t2\t0\t1\t30\t" + chars(14)), std::string::npos);
    EXPECT_NE(table.find("[2 rows x 7 columns]"), std::string::npos);

    std::string many;
    for (int i = 0; i < 100; ++i) many += "9:00,5,-,m" + std::to_string(i) + "\n";
    const std::string long_table = format_line_table(load(many).value.lines);
    EXPECT_NE(long_table.find("\tm4\n...\n95\t"), std::string::npos);
    EXPECT_EQ(long_table.find("m50"), std::string::npos);
    EXPECT_NE(long_table.find("[100 rows x 7 columns]"), std::string::npos);
}

TEST(ReminderFile, ANulByteIsRefusedWithItsLine)
{
    struct Case { std::string bytes; const char* error; };
    const Case cases[] = {
        {sjis(header + "7:30,5,-,a\n8:00,5,-,b") + std::string(1, '\0') + "c\n",
         "line 3: a NUL byte (00) stands in a cell: a reminder file holds text only"},
        // Inside a quoted cell that spans lines, the line of the byte itself, and the
        // row that the spreadsheet shows it in.
        {sjis(header + "7:30,5,-,\"a\nb") + std::string(1, '\0') + "\"\n",
         "line 3 (row 2): a NUL byte (00) stands in a cell: a reminder file holds text only"},
        {std::string(1, '\0') + sjis(header), "line 1: a NUL byte (00) stands in a cell: a reminder file holds text only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        LoadResult r = load_reminder_file(c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, named(c.error));
    }
}

TEST(ReminderFile, AFileSavedAsUtf8IsToldToBeSavedAsShiftJis)
{
#ifdef _WIN32
    // On Windows the one way there is: Excel's own entry for Shift_JIS.
    const std::string hint = "; the file looks like UTF-8: save it in Excel as \"CSV (Comma delimited)\"";
#else
    const std::string hint =
        "; the file looks like UTF-8: save it as Shift_JIS (\"CSV (Shift_JIS)\" in the spreadsheet's save dialog, "
        "or iconv -f UTF-8 -t SHIFT_JIS)";
#endif
    const std::string utf8 = header + "7:00,30,起床,おはよう\n";
    struct Case { std::string bytes; bool hinted; };
    const Case cases[] = {
        {utf8, true},                                  // as LibreOffice saves CSV by default
        {"\xEF\xBB\xBF" + utf8, true},                 // as Excel saves "CSV UTF-8"
        {"\xEF\xBB\xBF" "a,b\n", true},                // the mark alone is enough
        {"時間,お知らせ\n", true},                     // UTF-8 that passes for Shift_JIS: no header matches
        {sjis(header) + "8:00,5,-,\x87\x40\n", false}, // Shift_JIS with a Windows-only character
        {sjis(header) + "7:30,5,-,a\x82", false},      // cut off inside a character
        {utf8.substr(0, utf8.size() - 2), false},      // cut inside a character: not UTF-8
        {"\xC0\xAF" + utf8, false},                    // an overlong form is not UTF-8
        {utf8 + "\xED\xA0\x80", false},                // nor is a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        LoadResult r = load_reminder_file(c.bytes);
        ASSERT_FALSE(r.ok);
        const bool hinted = r.error.size() > hint.size() && r.error.compare(r.error.size() - hint.size(), hint.size(), hint) == 0;
        EXPECT_EQ(hinted, c.hinted) << r.error;
    }
    EXPECT_EQ(load_reminder_file(utf8).error, named("line 1: bytes 86 29 are not Shift_JIS" + hint));
}

TEST(ReminderFile, AMessageTooLongForTheBoardWarnsOnceWithItsLine)
{
    // The board holds 16 lines; a reminder of 17 is left off it.
    struct Case { std::string rows; std::vector<std::string> warnings; };
    const Case cases[] = {
        {"7:00,5,-,a\n8:00,5,-," + chars(14 * 16) + "\n", {}},
        {"7:00,5,-,a\n8:00,5,-," + chars(14 * 16 + 1) + "\n",
         {"line 3: the message takes 17 lines, but the board shows 16 at most: it is left off the board"}},
        {"7:00,5,-,\"a\nb\"\n9:00,5,-," + chars(14 * 20) + "\n10:00,5,-," + chars(300) + "\n11:00,,-," + chars(300) + "\n",
         {"line 4 (row 3): the message takes 20 lines, but the board shows 16 at most: it is left off the board"
          " (and 1 more messages like it)"}},
        // Each piece between in-cell breaks is cut on its own: 16 pieces of 1 character
        // and one of 15 take 18 lines, though 31 characters would fit in 3.
        {"8:00,5,-,\"" + [] { std::string m; for (int i = 0; i < 16; ++i) m += "x\r\n"; return m; }() + chars(15) + "\"\n",
         {"line 2: the message takes 18 lines, but the board shows 16 at most: it is left off the board"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.substr(0, 40));
        LoadResult r = load(c.rows);
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<std::string> wanted;
        for (const std::string& w : c.warnings) wanted.push_back(named(w));
        EXPECT_EQ(r.value.warnings, wanted);
    }
}

TEST(ReminderFile, ErrorsOfTheCsvComeBeforeValuesBeyondTheLastColumn)
{
    // The whole file is read as CSV before any other fault is named.
    LoadResult r = load("7:30,5,-,b,extra\n8:00,5,-,\"open\n");
    EXPECT_EQ(r.error, named("line 3: a quoted cell is not closed"));
}

TEST(ReminderFile, ReadInPiecesGivesWhatReadWholeGives)
{
    // Pieces of a few bytes cut records, quoted cells, doubled quotes, CRLF pairs and
    // two-byte characters everywhere; the loader must not see the seams.
    std::string long_quoted = "\"";
    for (int i = 0; i < 300; ++i) long_quoted += i % 7 ? "あ" : "\"\"\n";
    long_quoted += "\"";
    const std::string files[] = {
        sjis(header + "7:30,30,起床," + chars(20) + "\r\n8:00,10,-,\"a, \"\"q\"\"\r\nb\"\r\n6:00,5,入眠," + chars(30) + "\r\n"),
        sjis(header + "9:00,5,-," + long_quoted + "\n10:00,5,-,last"),
        sjis(header + "7:30,5,-,a\r"),
        sjis(header + "7:30,5,-,b,extra\n8:00,5,-,c\n"),
        sjis(header + "7:30,5,-,\"open\n8:00,5,-,c\n"),
        sjis(header + "7:30,5,-,a\n") + "8:00,5,-,\x87\x40\n",
        sjis(header + "7:30,5,-,a\n7:3x,5,-,b\n"),
        sjis(header + "7:30,5,-,a\n") + "8:00,5,-,b" + std::string(1, '\0') + "\n",
        header + "7:00,30,起床,おはよう\n",
    };
    for (const std::string& bytes : files) {
        const LoadResult whole = load_reminder_file(bytes);
        for (std::size_t piece : {1, 2, 3, 7, 64}) {
            SCOPED_TRACE(std::to_string(piece) + " " + bytes.substr(0, 60));
            MemorySource source(bytes, piece);
            const LoadResult pieces = load_reminder_file(source);
            ASSERT_EQ(pieces.ok, whole.ok) << pieces.error << " / " << whole.error;
            EXPECT_EQ(pieces.error, whole.error);
            if (!whole.ok) continue;
            EXPECT_EQ(pieces.value.wakeup_time, whole.value.wakeup_time);
            EXPECT_EQ(pieces.value.sleep_time, whole.value.sleep_time);
            EXPECT_EQ(format_line_table(pieces.value.lines), format_line_table(whole.value.lines));
            EXPECT_EQ(messages(pieces.value.lines), messages(whole.value.lines));
        }
    }
}

namespace {

// A translation that writes every word of a format in capitals and leaves its
// conversions as they are: a lower-case word left in a reason did not go through it.
const char* in_capitals(const char* english)
{
    static std::map<std::string, std::string> made;   // the texts handed out stay valid
    auto [at, fresh] = made.try_emplace(english);
    for (const char* p = english; fresh && *p; ++p) {
        if (*p == '%') {
            at->second += *p++;
            while (*p && std::strchr("0123456789.-+ #$lhzjt", *p)) at->second += *p++;
            if (!*p) break;
            at->second += *p;   // the conversion itself
        } else {
            at->second += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        }
    }
    return at->second.c_str();
}

struct TranslatedReasons {
    TranslatedReasons() { use_translation(in_capitals); }
    ~TranslatedReasons() { use_translation(nullptr); }
};

}  // namespace

TEST(ReminderFile, EveryReasonGoesThroughTheTranslation)
{
    std::vector<std::string> reasons;
    {
        TranslatedReasons translated;
        for (const Refusal& c : refusals()) reasons.push_back(load_reminder_file(c.bytes).error);
        reasons.push_back(load_reminder_file(sjis(header) + "7:30,5,-,a" + std::string(1, '\0') + "\n").error);
        reasons.push_back(load_reminder_file(header + "7:00,30,起床,おはよう\n").error);   // UTF-8
        reasons.push_back(load_reminder_file("時間,お知らせ\n").error);   // UTF-8 that passes for Shift_JIS
        LoadResult too_long = load("7:00,5,-," + chars(300) + "\n8:00,5,-," + chars(300) + "\n");
        ASSERT_EQ(too_long.value.warnings.size(), 1u);
        reasons.push_back(too_long.value.warnings[0]);
    }
    // What stands in double quotes comes from the file and is never translated, nor is
    // the file's name in front.
    const std::regex from_the_file("\"[^\"]*\"");
    for (const std::string& r : reasons) {
        SCOPED_TRACE(r);
        ASSERT_EQ(r.rfind(named(""), 0), 0u);
        const std::string words = std::regex_replace(r.substr(named("").size()), from_the_file, "");
        EXPECT_TRUE(std::none_of(words.begin(), words.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); }));
    }
    EXPECT_EQ(reasons[0], named("IS EMPTY: ITS FIRST ROW MUST NAME THE COLUMNS"));
    EXPECT_EQ(load_reminder_file("").error, named(refusals()[0].error));   // the English is back
}
