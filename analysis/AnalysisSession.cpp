// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AnalysisSession.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "analysis/AnalysisErrors.h"
#include "analysis/Night.h"
#include "analysis/NumberText.h"
#include "base/Texts.h"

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

double Degrees(const Eigen::Vector3d& a, const Eigen::Vector3d& b) {
    return std::atan2(a.cross(b).norm(), a.dot(b)) / ERFA_DD2R;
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
    calibration.Centre.Ra =
        TypedNumber(fields.CentreRa, texts::CentreRaField, 0.0, 360.0, false, texts::WantRa);
    calibration.Centre.Dec =
        TypedNumber(fields.CentreDec, texts::CentreDecField, -90.0, 90.0, false, texts::WantDec);
    calibration.Scale =
        TypedNumber(fields.Scale, texts::ScaleField, 0.0, 1e7, true, texts::WantScale);
    calibration.Rotation = TypedNumber(fields.Rotation, texts::RotationField, -360.0, 360.0, false,
                                       texts::WantRotation);
    calibration.EastLeft = fields.EastLeft;
    return calibration;
}

SkyPoint TypedSkyPoint(std::string_view ra, std::string_view dec) {
    return {TypedNumber(ra, texts::StarRaField, 0.0, 360.0, false, texts::WantRa),
            TypedNumber(dec, texts::StarDecField, -90.0, 90.0, false, texts::WantDec)};
}

ChartPoint TypedPixel(std::string_view x, std::string_view y, const ChartSize& size) {
    const int largestX = std::max(size.Width - 1, 0);
    const int largestY = std::max(size.Height - 1, 0);
    return {TypedNumber(x, texts::StarXField, 0.0, largestX, false, texts::WantPixel(largestX)),
            TypedNumber(y, texts::StarYField, 0.0, largestY, false, texts::WantPixel(largestY))};
}

AnalysisSession::AnalysisSession(const ShowerTable& showers) : m_showers(showers) {}

void AnalysisSession::SetChart(const std::filesystem::path& chart, ChartSize size) {
    m_chart = chart;
    m_size = size;
    m_calibration.reset();
    m_stars.clear();
    const std::filesystem::path file = CalibrationPathFor(chart);
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        m_calibration = ReadCalibration(file);
    }
}

void AnalysisSession::SetTrails(std::span<const MeteorRecord> fileRecords,
                                const std::function<bool(const MeteorRecord&)>& inRange) {
    m_hasTrails = true;
    m_records.clear();
    m_slots.clear();
    for (std::size_t i = 0; i < fileRecords.size(); ++i) {
        if (inRange(fileRecords[i])) {
            m_records.push_back(fileRecords[i]);
            m_slots.push_back(static_cast<int>(i) + 1);
        }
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

const AnalysisResult& AnalysisSession::Recompute() {
    AnalysisResult result;
    result.Size = m_size;
    result.Calibrated = m_calibration.has_value();
    result.Calibration = m_calibration.value_or(NominalCalibration(m_size));
    const ShowerTable& showers = result.Calibrated ? m_showers : NoShowers;
    KeepTrailsOnlyFor(result.Calibration);

    const auto addRow = [&](std::size_t index, const Shower* match, double miss,
                            const SkyTrail& trail) {
        const MeteorRecord& record = m_records[index];
        MeteorRow row;
        row.Slot = m_slots[index];
        row.Record = record;
        row.Match = match;
        if (match != nullptr) {
            row.Miss = miss;
        }
        if (result.Calibrated) {
            row.Length = Degrees(trail.Start, trail.End);
        }
        result.Rows.push_back(row);
    };

    try {
        if (m_records.empty()) {
            throw RadiantError(std::string(texts::NoTrailsInRange));
        }
        // A slider step changes which trails are in range, not where they lie on the sky.
        const NightAnalysis night = AnalyseNight(
            m_records, [&](std::size_t index) { return KnownTrail(index); }, result.Calibration,
            m_size, std::nullopt, showers);
        for (std::size_t i = 0; i < night.Meteors.size(); ++i) {
            const MeteorVerdict& verdict = night.Meteors[i];
            addRow(static_cast<std::size_t>(verdict.Slot - 1), verdict.Match, verdict.Miss,
                   verdict.Trail);
            result.Rows.back().Member = night.Radiant.Weights.at(i) >= 0.5;
        }
        result.ZeroLength = night.ZeroLength;
        result.Radiant = night.Radiant;
        result.RadiantPixel = night.RadiantPixel;
        const ErrorEllipse& error = night.Radiant.Error;
        result.ErrorOutline = SkyEllipseOutline(result.Calibration, m_size, night.Radiant.Sky,
                                                error.Major, error.Minor, error.Angle);
    } catch (const RadiantError& error) {
        result.Problem = error.what();
        result.Rows.clear();
        result.ZeroLength = 0;
        RadiantsByDate radiants(showers);
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            const MeteorRecord& r = m_records[i];
            if (r.StartX == r.EndX && r.StartY == r.EndY) {
                ++result.ZeroLength;
                continue;
            }
            // The trail on the sky and its association, for a row made without a solution.
            const SkyTrail trail = KnownTrail(i);
            const Association association = Associate(trail, radiants.On(r.Year, r.Month, r.Day));
            addRow(i, association.Match, association.Miss, trail);
        }
    }
    if (result.Calibrated) {
        result.ActiveShowers = ActiveShowerMarks(m_records, m_showers, result.Calibration, m_size);
    }
    result.Legend = CountByShower(result.Rows);
    m_result = std::move(result);
    return m_result;
}

}  // namespace trailvane
