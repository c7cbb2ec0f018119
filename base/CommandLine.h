// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// What the two command-line programs share about their arguments and their output, so that a
// Cyrillic file name or message survives a Windows console as it does a Linux terminal.
namespace trailvane {

// The program's arguments after its own name, as UTF-8. On Windows they are read from the UTF-16
// command line, since argv holds them in the ANSI code page, which has no Cyrillic letters on most
// systems; elsewhere they are argv's bytes as they are.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);

// While it lives, the standard output and error output carry the program's UTF-8 bytes unchanged.
// On Windows the console shows UTF-8 (its code page is put back afterwards) and both outputs are in
// binary mode: a "\n" stays a "\n", so a report or a calibration written there is byte for byte the
// Linux one, and the console starts a new line for it all the same. Elsewhere it does nothing.
class Utf8Output {
public:
    Utf8Output();
    ~Utf8Output();
    Utf8Output(const Utf8Output&) = delete;
    Utf8Output& operator=(const Utf8Output&) = delete;

private:
    [[maybe_unused]] unsigned int m_savedCodePage =
        0;  // the console's code page before, 0 for none
};

}  // namespace trailvane
