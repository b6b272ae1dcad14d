// CSV as spreadsheet programs write it: commas, double-quote quoting with doubled
// quotes inside, line breaks inside quotes, LF or CRLF line ends, an optional last
// line break. Works on Shift_JIS bytes as they stand: neither byte of a two-byte
// character is ever a comma, a double quote, CR or LF, so no character can be taken
// for a separator, and the file need not be decoded first.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_source.h"

// Reads one record at a time from a source, so that a large file is held neither
// whole nor as all of its cells: the reader keeps the record it has just read and a
// piece of what follows.
class CsvReader {
public:
    explicit CsvReader(ByteSource& source) : source_(source) {}

    // Reads the next record. False at the end of the input, and on a fault, after
    // which failed() is true: either the source failed (source_error() says why, in
    // the words that follow "cannot be read: "), or a quoted cell is not closed, from
    // error_line() and error_row() on.
    bool next();

    int line() const { return line_of_record_; }   // physical line (from 1) where it starts
    // The record's number from 1, the header's being 1: the row a spreadsheet shows it
    // in, which differs from line() after a cell that holds a line break.
    int row() const { return row_; }
    std::size_t size() const { return cells_.size(); }
    // Valid until the next call of next(). Beyond the last cell: empty.
    std::string_view cell(std::size_t column) const
    {
        return column < cells_.size() ? cells_[column] : std::string_view();
    }

    bool failed() const { return fault_ != Fault::none; }
    bool source_failed() const { return fault_ == Fault::source; }
    const std::string& source_error() const { return source_error_; }
    int error_line() const { return error_line_; }
    int error_row() const { return error_row_; }

private:
    enum class Parse { Record, NeedMore, Fault };
    enum class Fault { none, source, unclosed_quote };
    Parse parse(std::string_view text, std::size_t& used, int& lines);
    bool fill();

    ByteSource& source_;
    std::string buffer_;
    std::size_t begin_ = 0;     // where the next record starts in buffer_
    bool at_end_ = false;       // the source has nothing more
    std::size_t next_read_ = 4096;
    int line_ = 1;
    int line_of_record_ = 0;
    int row_ = 0;
    std::vector<std::string_view> cells_;
    std::deque<std::string> unescaped_;
    Fault fault_ = Fault::none;
    std::string source_error_;
    int error_line_ = 0;
    int error_row_ = 0;
};
