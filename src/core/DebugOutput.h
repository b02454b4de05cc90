#pragma once
// Developer messages and the fatal-error exit.

// Formats like printf (at most 16383 characters, longer text is cut) to the debugger output.
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows `text` in a warning box captioned "Error  :-(" and ends the program with exit code 1.
[[noreturn]] void fatalError(const char* text);
