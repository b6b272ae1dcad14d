#include "csv.h"

#include <algorithm>

bool CsvReader::next()
{
    for (;;) {
        cells_.clear();
        unescaped_.clear();
        if (failed()) return false;
        const std::string_view text(buffer_.data() + begin_, buffer_.size() - begin_);
        if (text.empty() && at_end_) return false;
        if (!text.empty()) {
            std::size_t used = 0;
            int lines = 0;
            const Parse p = parse(text, used, lines);
            if (p == Parse::Record) {
                line_of_record_ = line_;
                line_ += lines;
                ++row_;
                begin_ += used;
                return true;
            }
            if (p == Parse::Fault) return false;
        }
        // The record runs past what has been read: read on. What was read before it
        // is dropped, and each read is at least as large as the record so far, so a
        // long record costs linear time.
        cells_.clear();
        unescaped_.clear();
        if (!fill()) return false;
    }
}

bool CsvReader::fill()
{
    buffer_.erase(0, begin_);
    begin_ = 0;
    const std::size_t n = append_next_read(source_, buffer_, next_read_);
    if (n == 0) {
        if (!source_.error().empty()) {
            fault_ = Fault::source;
            source_error_ = source_.error();
            error_line_ = 0;
            error_row_ = 0;
            return false;
        }
        at_end_ = true;
    }
    return true;
}

CsvReader::Parse CsvReader::parse(std::string_view text, std::size_t& used, int& lines)
{
    // Until the source is at its end, a record that reaches the end of the text, or a
    // decision that needs the byte after it, waits for more.
    const std::size_t n = text.size();
    const bool last = at_end_;
    std::size_t i = 0;
    lines = 0;
    for (;;) {
        std::size_t start = i;
        std::string_view cell;
        if (i < n && text[i] == '"') {
            // A quoted cell: a view of the text unless it holds doubled quotes.
            const std::size_t open = ++i;
            std::string* own = nullptr;
            for (;;) {
                const std::size_t quote = text.find('"', i);
                if (quote == std::string_view::npos) {
                    if (!last) return Parse::NeedMore;
                    fault_ = Fault::unclosed_quote;
                    error_line_ = line_;
                    error_row_ = row_ + 1;
                    return Parse::Fault;
                }
                if (quote + 1 >= n && !last) return Parse::NeedMore;
                lines += static_cast<int>(std::count(text.begin() + i, text.begin() + quote, '\n'));
                if (quote + 1 < n && text[quote + 1] == '"') {
                    if (!own) own = &unescaped_.emplace_back(text.substr(open, quote - open));
                    else own->append(text.substr(i, quote - i));
                    own->push_back('"');
                    i = quote + 2;
                    continue;
                }
                if (own) own->append(text.substr(i, quote - i));
                cell = own ? std::string_view(*own) : text.substr(open, quote - open);
                i = quote + 1;
                break;
            }
            start = i;
        }
        // Unquoted text, or whatever follows a closing quote, runs to the next
        // separator or line end and is kept as it stands.
        while (i < n && text[i] != ',' && text[i] != '\n' && !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
            if (text[i] == '\r' && i + 1 >= n && !last) return Parse::NeedMore;
            ++i;
        }
        if (i >= n && !last) return Parse::NeedMore;
        if (i > start) {
            if (cell.empty()) {
                cell = text.substr(start, i - start);
            } else {
                std::string& joined = unescaped_.emplace_back(cell);
                joined.append(text.substr(start, i - start));
                cell = joined;
            }
        }
        cells_.push_back(cell);
        if (i >= n) break;
        if (text[i] == ',') {
            ++i;
            continue;
        }
        i += text[i] == '\r' ? 2 : 1;
        ++lines;
        break;
    }
    used = i;
    return Parse::Record;
}
