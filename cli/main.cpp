// SPDX-License-Identifier: GPL-3.0-or-later
// trailvane-radiant: the radiant of a night's trails and the shower of each meteor.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/Night.h"
#include "base/CommandLine.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Texts.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "mapimage/MapPicture.h"
#include "model/DataFile.h"
#include "parallel/ThreadPoolRunner.h"
#include "sky/BmpSize.h"

namespace {

// Exit statuses: 0 done, 1 the input cannot be analysed, 2 the command line is wrong.
constexpr int InputFailure = 1;
constexpr int UsageFailure = 2;

std::vector<trailvane::MeteorRecord> ReadRecords(const std::filesystem::path& file) {
    trailvane::DataFileReader reader(file);
    if (!reader.IsDataFile()) {
        throw trailvane::FileError(trailvane::texts::NotADataFile(trailvane::PathText(file)));
    }
    auto table = std::make_unique<trailvane::MeteorTable>();
    std::int32_t count = 0;
    if (reader.ReadRecords(*table, count, {}) ==
        trailvane::DataFileReader::ReadEnd::CapacityReached) {
        std::fprintf(stderr, "%s\n", trailvane::texts::FileCut(trailvane::MeteorCapacity).c_str());
    }
    return {table->begin(), table->begin() + count};
}

int Run(const std::vector<std::string>& arguments) {
    trailvane::cli::Options options;
    try {
        options = trailvane::cli::ParseOptions(arguments);
    } catch (const trailvane::cli::UsageError& error) {
        std::fprintf(stderr, "%s\n%s\n", error.what(), trailvane::cli::Usage().c_str());
        return UsageFailure;
    }
    if (options.Help) {
        std::printf("%s\n", trailvane::cli::Help().c_str());
        return 0;
    }
    try {
        const std::vector<trailvane::MeteorRecord> records = ReadRecords(options.DataFile);
        const trailvane::ChartSize size = trailvane::ReadBmpSize(options.Chart);
        const trailvane::ChartCalibration calibration =
            options.CalibrationFile ? trailvane::ReadCalibration(*options.CalibrationFile)
                                    : *options.TypedCalibration;
        trailvane::AnalysisSettings settings = options.Settings;
        settings.Runner = &trailvane::ThreadPoolRunner();
        if (const auto site = options.Site ? options.Site : calibration.Site) {
            settings.SiteLatitude = site->Latitude;
        }
        trailvane::NightAnalysis night = trailvane::AnalyseNight(
            records, calibration, size, options.Window, trailvane::BuiltInShowers(), settings);
        if (std::string empty = trailvane::cli::EmptyWindowProblem(records, options.Window);
            !empty.empty()) {
            night.Problem = std::move(empty);
        }
        if (options.MapFile) {
            trailvane::WriteChartWithMap(options.Chart, night.Map, *options.MapFile);
        }
        const std::string report = trailvane::cli::FormatReport(night, options.Format);
        std::fwrite(report.data(), 1, report.size(), stdout);
        const bool written = std::fflush(stdout) == 0;
        // The meteors' showers are reported all the same; the status says the radiant is missing.
        if (!night.Problem.empty()) {
            std::fprintf(stderr, "%s\n", night.Problem.c_str());
            return InputFailure;
        }
        return written ? 0 : InputFailure;
    } catch (const trailvane::TrailvaneError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return InputFailure;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const trailvane::Utf8Output output;
    const trailvane::ThreadPoolScope pool;
    return Run(trailvane::CommandLineArguments(argc, argv));
}
