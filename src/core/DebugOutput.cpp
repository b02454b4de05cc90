/*
 * Sends developer messages through a fixed stack buffer to the debugger output, and ends the
 * program after an error box with std::exit, which still destroys static objects but not the
 * callers' locals.
 */
#include "core/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/window/Window.h"

void debugPrintf(const char* format, ...) {
    char buffer[16384];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    platform::window::outputDebugString(buffer);
}

void fatalError(const char* text) {
    platform::window::messageBox(nullptr, text, "Error  :-(", platform::window::MbIconWarning);
    std::exit(1);
}
