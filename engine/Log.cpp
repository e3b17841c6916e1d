/*
 * Stamps each message with the clock's time and hands it to memory, stderr, a file and the sinks,
 * whichever are switched on. Only stderr and the file get the formatted line; memory and sinks
 * receive the LogLine with its text unaltered. The searches look at memory alone, so they find
 * just what was written while keeping was on.
 */
#include "Log.h"

#include <cinttypes>

#include "Files.h"

namespace tt {

const char* to_string(LogKind k) {
    switch (k) {
        case LogKind::Info:
            return "info";
        case LogKind::Warning:
            return "warning";
        case LogKind::Error:
            return "error";
    }
    return "info";
}

// 1.5, "info" and "hi" give "1.500 info hi" and a line break. snprintf cuts an enormous time to
// fit head.
std::string format_line(double time, std::string_view kind, std::string_view text) {
    char head[48];
    std::snprintf(head, sizeof head, "%.3f ", time);
    std::string s = head;
    s.append(kind);
    s.push_back(' ');
    // One line each: a line break inside the text would make a second, fake line.
    for (char ch : text) s.push_back(ch == '\n' || ch == '\r' ? ' ' : ch);
    s.push_back('\n');
    return s;
}

void Log::write(LogKind kind, std::string_view text) {
    // Without a clock every line carries time 0.
    LogLine line{clock_ ? clock_() : 0.0, kind, std::string(text)};
    if (keep_) memory_.push_back(line);
    if (stderr_ || file_) {
        const std::string s = format_line(line.time, to_string(kind), line.text);
        if (stderr_) std::fputs(s.c_str(), stderr);
        if (file_) {
            std::fputs(s.c_str(), file_);
            std::fflush(file_);  // tools read the file while the game runs, and a crash keeps it
        }
    }
    for (auto& sink : sinks_) sink(line);
}

bool Log::open_file(const std::string& path, std::string* why) {
    // The old file is closed first, so a failed open leaves no file at all.
    close_file();
    file_ = open_output(path, why);
    return file_ != nullptr;  // errno says why; the caller reports it
}

void Log::close_file() {
    if (file_) std::fclose(file_);
    // Nulling the pointer lets close_file run again, as the destructor does, without a second
    // fclose.
    file_ = nullptr;
}

Log::~Log() {
    close_file();
}

bool Log::contains(std::string_view text, LogKind kind) const {
    for (auto& l : memory_)
        if (l.kind == kind && l.text.find(text) != std::string::npos) return true;
    return false;
}

bool Log::contains(std::string_view text) const {
    for (auto& l : memory_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

size_t Log::count(std::string_view exact_text) const {
    size_t n = 0;
    // Whole texts must match, whatever the kind; each true comparison adds 1.
    for (auto& l : memory_) n += l.text == exact_text;
    return n;
}

}  // namespace tt
