// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/Hover.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/Conversions.h"
#include "base/Int32.h"
#include "viewer/DateRange.h"

namespace trailvane {
namespace {

struct PointerCase {
    MeteorRecord Trail;
    std::int32_t X, Y;
    bool Matches;
};

constexpr std::int32_t TwoBillion = 2'000'000'000;

TEST(HoverTest, PointerPositionsAgainstTrails) {
    const MeteorRecord trail{100, 100, 110, 120, 5, 8, 2003};
    const MeteorRecord vertical{50, 10, 50, 30};
    const MeteorRecord horizontal{10, 50, 30, 50};
    const MeteorRecord point{7, 7, 7, 7};
    const MeteorRecord huge{-TwoBillion, -TwoBillion, TwoBillion, TwoBillion};
    const MeteorRecord tiny{0, 0, 1, 1};
    const MeteorRecord wide{-TwoBillion, 0, TwoBillion, 4};  // an extent past 32 bits on x only
    const std::vector<PointerCase> cases{
        {trail, 103, 104, true},   // 0.3 and 0.2
        {trail, 105, 110, true},   // the middle: 0.5 and 0.5 both go to 0
        {trail, 108, 116, true},   // 0.8 and 0.8
        {trail, 104, 111, false},  // 0.4 and 0.55, beside the middle
        {trail, 108, 104, false},  // 0.8 and 0.2
        {trail, 125, 150, true},   // 2.5 and 2.5 both go to 2
        {trail, 90, 80, true},     // -1 and -1
        {trail, 95, 90, true},     // -0.5 and -0.5, the edge of the start's rectangle
        {trail, 115, 125, false},  // 1.5 goes to 2, 1.25 to 1: odd k excludes its edges
        {vertical, 50, 20, true},  // on the line, the other axis alone decides
        {vertical, 50, -1000, true},
        {vertical, 51, 20, false},
        {horizontal, 20, 50, true},
        {horizontal, 20, 49, false},
        {point, 7, 7, true},
        {point, 7, 8, false},
        {point, 6, 7, false},
        {huge, TwoBillion, TwoBillion, true},
        {huge, 0, 0, true},
        {huge, -TwoBillion, TwoBillion, false},
        {wide, 0, 2, true},
        {wide, TwoBillion, 4, true},
        {wide, TwoBillion, 0, false},
        {tiny, TwoBillion, TwoBillion, true},
        {tiny, -TwoBillion, TwoBillion, false},
        {{TwoBillion, -TwoBillion, -TwoBillion, TwoBillion}, -TwoBillion, TwoBillion, true},
    };
    for (const PointerCase& c : cases) {
        EXPECT_EQ(HoverMatches(c.Trail, c.X, c.Y), c.Matches)
            << "(" << c.Trail.StartX << ", " << c.Trail.StartY << ")-(" << c.Trail.EndX << ", "
            << c.Trail.EndY << ") at (" << c.X << ", " << c.Y << ")";
    }
}

// The hover test with the library's range-checked rounding, which the inline rounding replaced.
bool ReferenceMatches(const MeteorRecord& r, std::int32_t x, std::int32_t y) {
    struct Axis {
        bool Any = false;
        bool Miss = false;
        std::int64_t Ratio = 0;
    };
    const auto axis = [](std::int32_t pointer, std::int32_t start, std::int32_t end) {
        const std::int64_t extent = std::int64_t{end} - start;
        const std::int64_t offset = std::int64_t{pointer} - start;
        if (extent == 0) {
            return Axis{offset == 0, offset != 0, 0};
        }
        return Axis{false, false, Round(static_cast<double>(offset) / static_cast<double>(extent))};
    };
    const Axis ax = axis(x, r.StartX, r.EndX);
    const Axis ay = axis(y, r.StartY, r.EndY);
    if (ax.Miss || ay.Miss) {
        return false;
    }
    return ax.Any || ay.Any || ax.Ratio == ay.Ratio;
}

TEST(HoverTest, RoundingAgreesWithTheLibraryRoundingOnEveryHalf) {
    // Small extents make every kind of ratio, halves among them; the largest reach 2^32.
    for (std::int32_t ex = -9; ex <= 9; ++ex) {
        for (std::int32_t ey = -9; ey <= 9; ++ey) {
            const MeteorRecord trail{3, -4, 3 + ex, -4 + ey};
            for (std::int32_t x = -40; x <= 40; ++x) {
                for (std::int32_t y = -40; y <= 40; ++y) {
                    ASSERT_EQ(HoverMatches(trail, x, y), ReferenceMatches(trail, x, y))
                        << ex << "," << ey << " at " << x << "," << y;
                }
            }
        }
    }
    for (const MeteorRecord trail : {MeteorRecord{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                                     MeteorRecord{INT32_MAX, 0, INT32_MIN, 1}}) {
        for (const std::int32_t p : {INT32_MIN, -1, 0, 1, INT32_MAX}) {
            EXPECT_EQ(HoverMatches(trail, p, p), ReferenceMatches(trail, p, p));
            EXPECT_EQ(HoverMatches(trail, p, -p - 1), ReferenceMatches(trail, p, -p - 1));
        }
    }
}

// The pieces of the window's state that a pointer movement reads and changes.
struct ViewerState {
    struct {
        MeteorTable LoadedTable{};
        std::int32_t FileRecordCount = 0;
        std::span<const MeteorRecord> Records() const {
            return std::span<const MeteorRecord>(LoadedTable)
                .first(static_cast<std::size_t>(FileRecordCount));
        }
    } Loaded;
    HoverState Hover;
};

// The readout as the window keeps it, driven by pointer movements.
class Readout {
public:
    explicit Readout(ViewerState& state) : m_state(state) {}

    void Move(std::int32_t x, std::int32_t y) {
        m_state.Hover.HoverMoveCount = WrapAdd(m_state.Hover.HoverMoveCount, 1);
        HoverPass(m_state.Hover, m_state.Loaded.Records(), x, y, m_actions);
    }

    std::string Text;
    std::vector<std::string> Shown;  // every date written, in order
    int Clears = 0;

private:
    ViewerState& m_state;
    const HoverActions m_actions{
        [this](const MeteorRecord& r) {
            Text = HoverDateText(r);
            Shown.push_back(Text);
        },
        [this] {
            Text.clear();
            ++Clears;
        },
    };
};

const MeteorRecord August{100, 100, 110, 120, 5, 8, 2003};
const MeteorRecord Far{1000, 1000, 1010, 1020, 1, 1, 1999};  // never under the pointer here

TEST(HoverTest, HighestMatchingSlotIsShownLast) {
    ViewerState state;
    state.Loaded.LoadedTable[0] = August;
    state.Loaded.LoadedTable[1] = Far;
    state.Loaded.LoadedTable[2] = {90, 80, 130, 160, 14, 8, 2004};
    state.Loaded.FileRecordCount = 3;
    Readout readout(state);
    readout.Move(105, 110);
    EXPECT_EQ(readout.Shown, (std::vector<std::string>{"5.8.2003", "14.8.2004"}));
    EXPECT_EQ(readout.Text, "14.8.2004");
    EXPECT_EQ(readout.Clears, 0);
}

struct CountdownCase {
    const char* Name;
    std::vector<MeteorRecord> Slots;
    std::int32_t StartCount;
    int MovesShown;  // movements away from the trail after which the date is still shown
};

class HoverCountdownTest : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(HoverCountdownTest, EmptiesTheReadoutAfterTheLastMatch) {
    const CountdownCase& c = GetParam();
    ViewerState state;
    std::copy(c.Slots.begin(), c.Slots.end(), state.Loaded.LoadedTable.begin());
    state.Loaded.FileRecordCount = static_cast<std::int32_t>(c.Slots.size());
    state.Hover.HoverMoveCount = c.StartCount;
    Readout readout(state);

    readout.Move(103, 104);
    ASSERT_EQ(readout.Text, "5.8.2003");
    for (int move = 1; move <= c.MovesShown; ++move) {
        readout.Move(300, 100);
        EXPECT_EQ(readout.Text, "5.8.2003") << "movement " << move << " after the match";
    }
    readout.Move(300, 100);
    EXPECT_EQ(readout.Text, "") << "movement " << c.MovesShown + 1 << " after the match";
    // Once emptied, the readout stays so without being cleared again.
    const int clears = readout.Clears;
    readout.Move(300, 100);
    readout.Move(300, 100);
    EXPECT_EQ(readout.Clears, clears);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HoverCountdownTest,
    ::testing::Values(CountdownCase{"SlotNotLast", {August, Far}, 0, 2},
                      CountdownCase{"SlotLast", {Far, August}, 0, 3},
                      CountdownCase{"SlotNotLastAcrossWrap", {August, Far}, INT32_MAX - 2, 2},
                      CountdownCase{"SlotLastAcrossWrap", {Far, August}, INT32_MAX - 2, 3}),
    [](const ::testing::TestParamInfo<CountdownCase>& info) { return info.param.Name; });

TEST(HoverTest, NoRecordsNeverTouchesTheReadout) {
    ViewerState state;
    state.Loaded.LoadedTable[0] = August;  // left from an earlier file, beyond the search
    state.Loaded.FileRecordCount = 0;
    state.Hover.HoverClearArmed = true;
    state.Hover.HoverArmedAt = 0;
    Readout readout(state);
    readout.Text = "5.8.2003";
    for (int move = 0; move < 5; ++move) {
        readout.Move(103, 104);
    }
    EXPECT_EQ(readout.Text, "5.8.2003");
    EXPECT_TRUE(readout.Shown.empty());
    EXPECT_EQ(readout.Clears, 0);
}

}  // namespace
}  // namespace trailvane
