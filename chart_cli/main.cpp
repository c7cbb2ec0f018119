// SPDX-License-Identifier: GPL-3.0-or-later
// trailvane-chart: makes a gnomonic chart to plot on, or refines a chart's rough calibration over
// the star dots of its picture.

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/CommandLine.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/NumberText.h"
#include "base/Texts.h"
#include "chart/ChartPainter.h"
#include "chart_cli/Options.h"
#include "picture/ChartPicture.h"
#include "sky/StarRefinement.h"

namespace {

using namespace trailvane;

// Exit statuses: 0 done, 1 the input cannot be used, 2 the command line is wrong.
constexpr int InputFailure = 1;
constexpr int UsageFailure = 2;

int Make(const chart_cli::Options& options) {
    const ChartPlan plan = PlanChart(options.Request, BrightStars());
    const WrittenChart written = WriteChart(plan, options.Sheet, options.Out);
    std::printf("%s\n", texts::ChartWritten(PathText(written.Bmp), PathText(written.Calibration),
                                            PathText(written.Pdf),
                                            DecimalText(written.MillimetresPerDegree, -1),
                                            options.Sheet == Paper::A4 ? "A4" : "A3")
                            .c_str());
    return std::fflush(stdout) == 0 ? 0 : InputFailure;
}

int Fit(const chart_cli::Options& options) {
    const QImage picture = ReadChartPicture(options.Chart);
    const ChartCalibration rough = ReadCalibration(options.CalibrationFile);
    const ChartSize size{picture.width(), picture.height()};
    const StarRefinement refined =
        RefineCalibration(rough, FindStarDots(picture), BrightStars(), size);
    const std::string residual =
        texts::FitResidual(refined.Matches.size(), DecimalText(refined.Fit.RmsResidual, 2),
                           DecimalText(refined.Fit.MaxResidual, 2));
    if (options.Write) {
        const std::filesystem::path file = CalibrationPathFor(options.Chart);
        WriteCalibration(file, refined.Fit.Calibration);
        std::printf("%s\n%s\n", texts::RefinedCalibrationWritten(PathText(file)).c_str(),
                    residual.c_str());
    } else {
        const std::string text = FormatCalibration(refined.Fit.Calibration);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fprintf(stderr, "%s\n", residual.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : InputFailure;
}

int Run(const std::vector<std::string>& arguments) {
    chart_cli::Options options;
    try {
        options = chart_cli::ParseOptions(arguments);
    } catch (const chart_cli::UsageError& error) {
        std::fprintf(stderr, "%s\n%s\n", error.what(), chart_cli::Usage().c_str());
        return UsageFailure;
    }
    try {
        switch (options.Action) {
            case chart_cli::Command::Help:
                std::printf("%s\n", chart_cli::Help().c_str());
                return 0;
            case chart_cli::Command::Make:
                return Make(options);
            case chart_cli::Command::Fit:
                return Fit(options);
        }
    } catch (const TrailvaneError& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return InputFailure;
}

// Qt's own notes (a missing runtime folder, font fallbacks) are in English and say nothing the user
// can act on; only its critical and fatal messages reach the error output, in UTF-8 as all else.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const Utf8Output output;
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    // The program draws without a window: Qt's offscreen platform needs no display, and gives
    // the labels and the printed legend their fonts. Windows' own platform needs no display
    // either, and is the only one the Windows files carry: asked for another, Qt stops at a box.
#ifndef _WIN32
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    qInstallMessageHandler(QuietQt);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    return Run(arguments);
}
