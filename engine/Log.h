#pragma once
// The debug log: info, warning and error lines, to any number of sinks.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

enum class LogKind { Info, Warning, Error };
const char* to_string(LogKind k);

struct LogLine {
    double time;  // scaled game time when written
    LogKind kind;
    std::string text;
};

class Log {
  public:
    using Sink = std::function<void(const LogLine&)>;

    void info(std::string_view text) { write(LogKind::Info, text); }
    void warning(std::string_view text) { write(LogKind::Warning, text); }
    void error(std::string_view text) { write(LogKind::Error, text); }
    void write(LogKind kind, std::string_view text);

    void add_sink(Sink sink) { sinks_.push_back(std::move(sink)); }
    // Keeps every line in memory (tests read them with lines()).
    void keep_in_memory(bool on) { keep_ = on; }
    void echo_to_stderr(bool on) { stderr_ = on; }
    // False when the file cannot be written (errno says why).
    // False with `why` (when given) saying why: it cannot be made, or it is a FIFO.
    bool open_file(const std::string& path, std::string* why = nullptr);
    void close_file();

    const std::vector<LogLine>& lines() const { return memory_; }
    bool contains(std::string_view text, LogKind kind) const;
    bool contains(std::string_view text) const;
    size_t count(std::string_view exact_text) const;
    void clear() { memory_.clear(); }

    void set_clock(std::function<double()> clock) { clock_ = std::move(clock); }
    ~Log();

  private:
    std::vector<Sink> sinks_;
    std::vector<LogLine> memory_;
    std::function<double()> clock_;
    std::FILE* file_ = nullptr;
    bool keep_ = false;
    bool stderr_ = false;
};

// "<time with 3 decimals> <kind> <text>\n" as the log and events files hold it.
std::string format_line(double time, std::string_view kind, std::string_view text);

}  // namespace tt
