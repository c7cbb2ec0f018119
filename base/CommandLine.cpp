// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/CommandLine.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>

#include "base/Files.h"
#endif

namespace trailvane {

#ifdef _WIN32

std::vector<std::string> CommandLineArguments(int, char*[]) {
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count), &::LocalFree);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i) {
        // The file layer's conversion, which turns a lone surrogate into U+FFFD.
        arguments.push_back(PathText(std::filesystem::path(wide.get()[i])));
    }
    return arguments;
}

Utf8Output::Utf8Output() : m_savedCodePage(::GetConsoleOutputCP()) {
    if (m_savedCodePage != 0) {
        ::SetConsoleOutputCP(CP_UTF8);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

Utf8Output::~Utf8Output() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_savedCodePage != 0) {
        ::SetConsoleOutputCP(m_savedCodePage);
    }
}

#else

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

Utf8Output::Utf8Output() = default;

Utf8Output::~Utf8Output() = default;

#endif

}  // namespace trailvane
