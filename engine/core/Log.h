#pragma once
// The engine's log: one line to standard error per call.
namespace eng {
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Silences the log (tests that exercise failure paths on purpose).
void SetLogQuiet(bool quiet);
} // namespace eng
