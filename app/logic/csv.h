// CSV as spreadsheet programs write it: commas, double-quote quoting with doubled
// quotes inside, line breaks inside quotes, LF or CRLF line ends, an optional last
// line break. Works on decoded text, so a multi-byte character can never be taken
// for a separator.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

// Reads one record at a time, so that a large file is never held as all of its cells
// at once: the reader keeps only the cells of the record it has just read.
class CsvReader {
public:
    // The text must outlive the reader and the views it hands out.
    explicit CsvReader(std::string_view text) : text_(text) {}

    // Reads the next record. False at the end of the text, and on a fault, after which
    // failed() is true and error() and error_line() say what and where.
    bool next();

    int line() const { return line_of_record_; }   // physical line (from 1) where it starts
    std::size_t size() const { return cells_.size(); }
    // A view into the text, or into the reader for a cell whose doubled quotes had to
    // be undone; valid until the next call of next(). Beyond the last cell: empty.
    std::string_view cell(std::size_t column) const
    {
        return column < cells_.size() ? cells_[column] : std::string_view();
    }

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    int error_line() const { return error_line_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    int line_of_record_ = 0;
    std::vector<std::string_view> cells_;
    std::deque<std::string> unescaped_;
    std::string error_;
    int error_line_ = 0;
};
