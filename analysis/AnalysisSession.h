// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Night.h"
#include "analysis/NightGeometry.h"
#include "analysis/NightTable.h"
#include "model/MeteorRecord.h"
#include "radiant/RadiantSolver.h"
#include "showers/Showers.h"
#include "sky/Calibration.h"
#include "sky/ChartPlan.h"
#include "sky/StarDots.h"
#include "sky/StarRefinement.h"

namespace trailvane {

// Everything the analysis page shows, computed from the chart, its calibration and the trails in
// the viewer's range.
struct AnalysisResult {
    bool Calibrated = false;
    ChartCalibration Calibration;  // the chart's own, or a nominal one when it has none
    ChartSize Size;
    std::vector<MeteorRow> Rows;  // the trails of non-zero length in range, in file order
    int ZeroLength = 0;           // trails in range left out because their ends coincide
    std::optional<RadiantSolution> Radiant;
    ChartPoint RadiantPixel;                // meaningful with a radiant
    std::vector<ChartPoint> ErrorOutline;   // the radiant's one-sigma ellipse on the chart
    std::string Problem;                    // why there is no radiant (Russian), empty with one
    std::vector<ShowerMark> ActiveShowers;  // empty without a calibration
    std::vector<ShowerCount> Legend;
    // Every radiant that stands out, strongest first, then the strongest peak that does not
    // (NightAnalysis::Radiants); the map of the trails when the settings ask for it, to paint
    // over the chart at MapArea (mapimage/); with a drift, the date both stand on.
    std::vector<FoundRadiant> Radiants;
    RadiantMap Map;
    std::optional<DriftDate> Reference;
    std::uint64_t Night = 0;  // the session's night it was made for (AnalysisJob::Night)
    // A first answer (RunFirstAnswer): the radiants' places and names and each meteor's shower
    // stand, their errors and chances are still being worked out.
    bool FirstAnswer = false;
    // The random nights the radiants were set against (NightAnalysis::NullPeaks), and the whole
    // sky's measure the search started from (NightAnalysis::WholeSkyMeasure).
    std::vector<std::vector<double>> NullPeaks;
    std::shared_ptr<const SkyMeasure> WholeSkyMeasure;

    // A radiant that stands out from random directions: the only one drawn and named as found.
    bool HasFoundRadiant() const { return Radiant && Radiant->Significant; }
};

// What one analysis needs, copied out of the session so that it can run on another thread.
struct AnalysisJob {
    const ShowerTable* Showers = nullptr;  // empty table without a calibration
    const ShowerTable* AllShowers = nullptr;
    bool Calibrated = false;
    ChartCalibration Calibration;
    ChartSize Size;
    AnalysisSettings Settings;
    std::vector<MeteorRecord> Records;  // in range
    std::vector<int> Slots;             // each record's slot in the file
    std::vector<SkyTrail> Trails;       // each record's trail on the sky
    // The map of the last analysis, from which a map of nearly the same trails is made quickly.
    RadiantMap PreviousMap;
    // The random nights and the whole sky's measure of the last result of this night, for a first
    // answer; empty without one.
    std::vector<std::vector<double>> PreviousNullPeaks;
    std::shared_ptr<const SkyMeasure> PreviousSkyMeasure;
    std::uint64_t Night = 0;  // the session's night when the job was made, handed to the result
};

// The analysis of a job; touches nothing but the job and the shower tables.
AnalysisResult RunAnalysis(const AnalysisJob& job);

// A first answer of the job at once (AnalysisSettings::FirstAnswer: no errors, the chances read
// from the last result's random nights), to show while RunAnalysis works out the whole one;
// none when the job has no last result's nights to read them from.
std::optional<AnalysisResult> RunFirstAnswer(const AnalysisJob& job);

// A calibration that stands in for a missing one: tangent point at the chart's middle, one pixel
// per tangent unit for each pixel of the chart's larger side. Any gnomonic projection maps great
// circles to straight lines, so the convergence point it gives in chart pixels is the chart's own.
ChartCalibration NominalCalibration(const ChartSize& size);

// The texts of the calibration fields: centre right ascension and declination in degrees or as
// atlases print them (ParseRightAscension, ParseDeclination), scale in pixels per tangent unit,
// rotation in degrees; a point or a comma before the decimals.
struct CalibrationTexts {
    std::string CentreRa;
    std::string CentreDec;
    std::string Scale;
    std::string Rotation;
    std::string SiteLatitude;  // empty without a site
    bool EastLeft = true;
};

// The calibration typed into the fields (tangent point at the chart's middle). Throws
// CalibrationError (Russian) naming the field and its text when one is not a number in its range.
ChartCalibration TypedCalibration(const CalibrationTexts& fields);

// The typed plotting error of each end, degrees, above 0 and at most 20. Throws CalibrationError
// naming the field and its text.
double TypedPlotError(std::string_view text);

// The typed drift of the radiant (ParseDrift: "RA,DEC" degrees a day or a listed shower's code)
// and its reference date ("D.M", the middle of the trails' dates when empty); no drift when the
// drift's text is empty. Throws CalibrationError naming the field and its text.
std::optional<RadiantDrift> TypedDrift(std::string_view drift, std::string_view reference,
                                       const ShowerTable& showers);

// The typed faintest magnitude of the catalogue stars drawn over a chart, from BrightestLimit to
// FaintestLimit. Throws CalibrationError naming the field and its text.
double TypedFaintestStar(std::string_view text);

// A star's typed place on the sky, in degrees or as atlases print it. Throws CalibrationError
// naming the field and its text.
SkyPoint TypedSkyPoint(std::string_view ra, std::string_view dec);

// A typed chart pixel inside a chart of this size. Throws CalibrationError naming the field.
ChartPoint TypedPixel(std::string_view x, std::string_view y, const ChartSize& size);

// The texts of a chart to be made: centre as for the calibration, pixels per degree at the centre,
// width and height in pixels, limiting magnitude; a point or a comma before the decimals.
struct ChartRequestTexts {
    std::string CentreRa;
    std::string CentreDec;
    std::string PixelsPerDegree;
    std::string Width;
    std::string Height;
    std::string LimitingMagnitude;
};

// The chart the fields ask for. Throws CalibrationError naming a field whose text is not a
// number, or an angle, in its range, and ChartError when the chart cannot be made as asked
// (CheckChartRequest).
ChartRequest TypedChartRequest(const ChartRequestTexts& fields);

// The analysis page's logic, free of Qt: the viewer's chart and trails in range, the chart's
// calibration (read from and written beside the chart), the stars matched for a fit, and the
// radiant and showers found from them.
class AnalysisSession {
public:
    // Works with the given table, which must outlive the session.
    explicit AnalysisSession(const ShowerTable& showers = BuiltInShowers());
    // The shower table the session works with.
    const ShowerTable& Showers() const { return m_showers; }

    // The viewer's chart. Forgets the stars and the result (ForgetResult), then reads the
    // calibration file beside the chart when there is one; when that file cannot be read or is
    // malformed the chart stays uncalibrated and the CalibrationError or FileError is thrown on.
    void SetChart(const std::filesystem::path& chart, ChartSize size);
    bool HasChart() const { return !m_chart.empty(); }
    const std::filesystem::path& ChartFile() const { return m_chart; }
    ChartSize Size() const { return m_size; }
    const std::optional<ChartCalibration>& Calibration() const { return m_calibration; }

    // The viewer's records in range, with their slots in the data file.
    void SetTrails(std::span<const NumberedRecord> inRange);
    bool HasTrails() const { return m_hasTrails; }

    // Uses the calibration for the chart and writes it beside the chart. Throws FileError naming
    // the file when it cannot be written; the calibration is used all the same.
    void ApplyCalibration(const ChartCalibration& calibration);

    // Stars clicked on the chart with their typed places, for a fit.
    void AddStar(const StarMatch& star) { m_stars.push_back(star); }
    void RemoveStar(std::size_t index);
    const std::vector<StarMatch>& Stars() const { return m_stars; }

    // A calibration fitted to the stars, not yet applied. Throws CalibrationError (Russian) when
    // the fit is refused.
    CalibrationFit FitStars() const;

    // The chart's calibration refined over the star dots of its picture (RefineCalibration with
    // the built-in catalogue), not yet applied: the calibration in use is the rough one, or
    // without one the fit of the marked stars. Throws CalibrationError (Russian) when there is
    // neither, or the refinement is refused.
    StarRefinement RefineOverDots(std::span<const StarDot> dots) const;

    // How the trails are read and the meteors given showers; the site of the chart's calibration
    // takes the place of the settings' own.
    void SetSettings(const AnalysisSettings& settings) { m_settings = settings; }
    const AnalysisSettings& Settings() const { return m_settings; }

    // The analysis of the trails in range with the current calibration, to run anywhere; their
    // trails on the sky are worked out here. Throws CalibrationError for a calibration whose
    // scale is not positive.
    AnalysisJob Job();
    // Keeps a result of RunAnalysis as the session's own, unless its job was made before the
    // night changed (ForgetResult); returns whether it was kept.
    bool TakeResult(AnalysisResult result);
    // A new night, another chart or data file: the result goes at once, and a result of a job
    // made before is refused, so that no answer is shown over a night it was not made for.
    void ForgetResult();
    // Whether the result is of the night now set, possibly of an earlier range or calibration.
    bool HasResult() const { return m_hasResult; }

    // Analyses the trails in range with the current calibration here and now; also the result
    // afterwards.
    const AnalysisResult& Recompute();
    const AnalysisResult& Result() const { return m_result; }

private:
    const ShowerTable& m_showers;
    std::filesystem::path m_chart;
    ChartSize m_size;
    std::optional<ChartCalibration> m_calibration;
    std::vector<StarMatch> m_stars;
    AnalysisSettings m_settings;
    bool m_hasTrails = false;
    std::vector<MeteorRecord> m_records;  // in range
    std::vector<int> m_slots;             // each record's slot in the file
    AnalysisResult m_result;
    bool m_hasResult = false;
    std::uint64_t m_night = 0;  // counts the nights set

    // Forgets the trails kept unless they were worked out with this calibration and chart size.
    void KeepTrailsOnlyFor(const ChartCalibration& calibration);
    // The trail on the sky of the record at this index of the records in range, kept from one
    // recomputation to the next while the record, the calibration and the chart's size stay.
    SkyTrail KnownTrail(std::size_t index);

    struct KnownSkyTrail {
        MeteorRecord Record;
        SkyTrail Trail;
    };
    std::vector<std::optional<KnownSkyTrail>> m_knownTrails;  // by slot, counted from 0
    ChartCalibration m_knownCalibration;                      // the trails' calibration
    ChartSize m_knownSize;                                    // and chart size
};

}  // namespace trailvane
