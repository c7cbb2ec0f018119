// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AnalysisSession.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "analysis/Night.h"
#include "base/AnalysisErrors.h"
#include "base/NumberText.h"
#include "base/Texts.h"
#include "sky/AngleText.h"

namespace trailvane {

namespace {

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// A typed number between the bounds (inclusive unless open), a comma allowed for the point.
double TypedNumber(std::string_view text, std::string_view field, double low, double high,
                   bool openLow, std::string_view wanted) {
    std::string number = Trimmed(text);
    if (number.empty()) {
        throw CalibrationError(texts::FieldNotGiven(field, wanted));
    }
    std::replace(number.begin(), number.end(), ',', '.');
    const std::optional<double> value = ParseNumber(number);
    if (!value || *value > high || *value < low || (openLow && *value == low)) {
        throw CalibrationError(texts::FieldRefused(field, Trimmed(text), wanted));
    }
    return *value;
}

const ShowerTable NoShowers;

}  // namespace

ChartCalibration NominalCalibration(const ChartSize& size) {
    ChartCalibration calibration;
    calibration.Centre = {0.0, 0.0};
    calibration.Scale = std::max({size.Width, size.Height, 1});
    return calibration;
}

ChartCalibration TypedCalibration(const CalibrationTexts& fields) {
    ChartCalibration calibration;
    calibration.Centre.Ra = ParseRightAscension(fields.CentreRa, texts::CentreRaField);
    calibration.Centre.Dec = ParseDeclination(fields.CentreDec, texts::CentreDecField);
    calibration.Scale =
        TypedNumber(fields.Scale, texts::ScaleField, 0.0, 1e7, true, texts::WantScale);
    calibration.Rotation = TypedNumber(fields.Rotation, texts::RotationField, -360.0, 360.0, false,
                                       texts::WantRotation);
    calibration.EastLeft = fields.EastLeft;
    if (!Trimmed(fields.SiteLatitude).empty()) {
        calibration.Site = ObservingSite{TypedNumber(fields.SiteLatitude, texts::SiteLatitudeField,
                                                     -90.0, 90.0, false, texts::WantDec),
                                         std::nullopt};
    }
    return calibration;
}

double TypedPlotError(std::string_view text) {
    return TypedNumber(text, texts::PlotErrorField, 0.0, 20.0, true, texts::WantPlotError);
}

std::optional<RadiantDrift> TypedDrift(std::string_view drift, std::string_view reference,
                                       const ShowerTable& showers) {
    const auto trimmed = [](std::string_view text) {
        const auto first = text.find_first_not_of(' ');
        return first == std::string_view::npos
                   ? std::string_view{}
                   : text.substr(first, text.find_last_not_of(' ') - first + 1);
    };
    drift = trimmed(drift);
    reference = trimmed(reference);
    if (drift.empty()) {
        return std::nullopt;
    }
    std::optional<RadiantDrift> typed = ParseDrift(drift, showers);
    if (!typed) {
        throw CalibrationError(texts::FieldRefused(texts::DriftField, drift, texts::WantDrift));
    }
    if (!reference.empty()) {
        typed->Reference = ParseDayMonth(reference);
        if (!typed->Reference) {
            throw CalibrationError(
                texts::FieldRefused(texts::ReferenceField, reference, texts::WantReference));
        }
    }
    return typed;
}

SkyPoint TypedSkyPoint(std::string_view ra, std::string_view dec) {
    return {ParseRightAscension(ra, texts::StarRaField),
            ParseDeclination(dec, texts::StarDecField)};
}

ChartPoint TypedPixel(std::string_view x, std::string_view y, const ChartSize& size) {
    const int largestX = std::max(size.Width - 1, 0);
    const int largestY = std::max(size.Height - 1, 0);
    return {TypedNumber(x, texts::StarXField, 0.0, largestX, false, texts::WantPixel(largestX)),
            TypedNumber(y, texts::StarYField, 0.0, largestY, false, texts::WantPixel(largestY))};
}

double TypedFaintestStar(std::string_view text) {
    return TypedNumber(text, texts::FaintestStarField, BrightestLimit, FaintestLimit, false,
                       texts::WantChartLimit);
}

ChartRequest TypedChartRequest(const ChartRequestTexts& fields) {
    const auto side = [](std::string_view text, std::string_view field) {
        const double value = TypedNumber(text, field, SmallestChartSide, LargestChartSide, false,
                                         texts::WantChartSide);
        if (value != std::floor(value)) {
            throw CalibrationError(texts::FieldRefused(field, Trimmed(text), texts::WantChartSide));
        }
        return static_cast<int>(value);
    };
    ChartRequest request;
    request.Centre = {ParseRightAscension(fields.CentreRa, texts::CentreRaField),
                      ParseDeclination(fields.CentreDec, texts::CentreDecField)};
    request.PixelsPerDegree = TypedNumber(fields.PixelsPerDegree, texts::ChartScaleField, 0.0, 1e5,
                                          true, texts::WantChartScale);
    request.Size = {side(fields.Width, texts::ChartWidthField),
                    side(fields.Height, texts::ChartHeightField)};
    request.LimitingMagnitude =
        TypedNumber(fields.LimitingMagnitude, texts::ChartLimitField, BrightestLimit, FaintestLimit,
                    false, texts::WantChartLimit);
    CheckChartRequest(request);
    return request;
}

AnalysisSession::AnalysisSession(const ShowerTable& showers) : m_showers(showers) {}

void AnalysisSession::SetChart(const std::filesystem::path& chart, ChartSize size) {
    m_chart = chart;
    m_size = size;
    m_calibration.reset();
    m_stars.clear();
    ForgetResult();
    const std::filesystem::path file = CalibrationPathFor(chart);
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        m_calibration = ReadCalibration(file);
    }
}

void AnalysisSession::SetTrails(std::span<const NumberedRecord> inRange) {
    m_hasTrails = true;
    m_records.clear();
    m_slots.clear();
    for (const NumberedRecord& numbered : inRange) {
        m_records.push_back(numbered.Record);
        m_slots.push_back(numbered.Slot);
    }
}

void AnalysisSession::ApplyCalibration(const ChartCalibration& calibration) {
    m_calibration = calibration;
    WriteCalibration(CalibrationPathFor(m_chart), calibration);
}

void AnalysisSession::RemoveStar(std::size_t index) {
    if (index < m_stars.size()) {
        m_stars.erase(m_stars.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

CalibrationFit AnalysisSession::FitStars() const {
    return FitCalibration(m_stars, m_size);
}

StarRefinement AnalysisSession::RefineOverDots(std::span<const StarDot> dots) const {
    if (!m_calibration && m_stars.size() < 3) {
        throw CalibrationError(std::string(texts::NoRoughCalibration));
    }
    const ChartCalibration rough = m_calibration ? *m_calibration : FitStars().Calibration;
    return RefineCalibration(rough, dots, BrightStars(), m_size);
}

void AnalysisSession::KeepTrailsOnlyFor(const ChartCalibration& calibration) {
    if (!(calibration == m_knownCalibration) || !(m_size == m_knownSize)) {
        m_knownTrails.clear();
        m_knownCalibration = calibration;
        m_knownSize = m_size;
    }
}

SkyTrail AnalysisSession::KnownTrail(std::size_t index) {
    const MeteorRecord& record = m_records[index];
    const auto slot = static_cast<std::size_t>(m_slots[index] - 1);
    if (m_knownTrails.size() <= slot) {
        m_knownTrails.resize(slot + 1);
    }
    std::optional<KnownSkyTrail>& known = m_knownTrails[slot];
    if (!known || !(known->Record == record)) {
        known = KnownSkyTrail{record, TrailOnSky(record, m_knownCalibration, m_knownSize)};
    }
    return known->Trail;
}

AnalysisJob AnalysisSession::Job() {
    AnalysisJob job;
    job.Size = m_size;
    job.Calibrated = m_calibration.has_value();
    job.Calibration = m_calibration.value_or(NominalCalibration(m_size));
    job.Showers = job.Calibrated ? &m_showers : &NoShowers;
    job.AllShowers = &m_showers;
    job.Settings = m_settings;
    job.PreviousMap = m_result.Map;
    job.PreviousNullPeaks = m_result.NullPeaks;
    job.PreviousSkyMeasure = m_result.WholeSkyMeasure;
    job.Night = m_night;
    if (job.Calibration.Site) {
        job.Settings.SiteLatitude = job.Calibration.Site->Latitude;
    }
    KeepTrailsOnlyFor(job.Calibration);
    job.Records = m_records;
    job.Slots = m_slots;
    job.Trails.reserve(m_records.size());
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const MeteorRecord& r = m_records[i];
        // A trail without length has no place on the sky worth working out.
        job.Trails.push_back(r.StartX == r.EndX && r.StartY == r.EndY
                                 ? SkyTrail{Eigen::Vector3d::Zero(), Eigen::Vector3d::Zero()}
                                 : KnownTrail(i));
    }
    return job;
}

AnalysisResult RunAnalysis(const AnalysisJob& job) {
    AnalysisResult result;
    result.Size = job.Size;
    result.Calibrated = job.Calibrated;
    result.Calibration = job.Calibration;
    // A slider step changes which trails are in range, not where they lie on the sky.
    const NightAnalysis night = AnalyseNight(
        job.Records, [&](std::size_t index) { return job.Trails[index]; }, job.Calibration,
        job.Size, std::nullopt, *job.Showers, job.Settings, &job.PreviousMap);
    result.Rows = MeteorRows(night, result.Calibrated);
    for (MeteorRow& row : result.Rows) {
        // The rows name the file's slots, not the places among the records in range.
        row.Slot = job.Slots[static_cast<std::size_t>(row.Slot - 1)];
    }
    result.ZeroLength = night.ZeroLength;
    result.Problem = job.Records.empty() ? std::string(texts::NoTrailsInRange) : night.Problem;
    if (night.Radiant) {
        result.Radiant = night.Radiant;
        result.RadiantPixel = night.RadiantPixel;
    }
    // A first answer has no error yet to draw.
    if (night.Radiant && !job.Settings.FirstAnswer) {
        const ErrorEllipse& error = night.Radiant->Error;
        result.ErrorOutline = SkyEllipseOutline(result.Calibration, job.Size, night.Radiant->Sky,
                                                error.Major, error.Minor, error.Angle);
    }
    if (result.Calibrated) {
        result.ActiveShowers =
            ActiveShowerMarks(job.Records, *job.AllShowers, result.Calibration, job.Size);
    }
    result.Legend = CountByShower(result.Rows);
    result.Radiants = night.Radiants;
    result.Map = night.Map;
    result.Reference = night.Reference;
    result.Night = job.Night;
    result.FirstAnswer = job.Settings.FirstAnswer;
    result.NullPeaks = night.NullPeaks;
    result.WholeSkyMeasure = night.WholeSkyMeasure;
    return result;
}

std::optional<AnalysisResult> RunFirstAnswer(const AnalysisJob& job) {
    if (job.PreviousNullPeaks.empty()) {
        return std::nullopt;
    }
    AnalysisJob first = job;
    first.Settings.FirstAnswer = true;
    first.Settings.KnownNullPeaks = job.PreviousNullPeaks;
    first.Settings.KnownMeasure = job.PreviousSkyMeasure;
    return RunAnalysis(first);
}

bool AnalysisSession::TakeResult(AnalysisResult result) {
    if (result.Night != m_night) {
        return false;
    }
    m_result = std::move(result);
    m_hasResult = true;
    return true;
}

void AnalysisSession::ForgetResult() {
    m_result = {};
    m_hasResult = false;
    ++m_night;
}

const AnalysisResult& AnalysisSession::Recompute() {
    TakeResult(RunAnalysis(Job()));
    return m_result;
}

}  // namespace trailvane
