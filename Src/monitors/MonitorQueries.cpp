// The exported monitor queries.
#include <algorithm>
#include <cstdint>

#include "api/Lumenpane.h"
#include "monitors/MonitorTable.h"
#include "monitors/Stations.h"

namespace LP {
namespace {

// The area two rectangles share; 0 when they do not overlap.
std::int64_t OverlapArea(const ZL::ParamRect<CRect>& a, const ZL::ParamRect<CRect>& b) {
    // Widened to 64 bits before subtracting, so distant edges cannot overflow. Spans 0 to 100 and
    // 60 to 200 give 100 - 60 = 40; spans that lie apart give a negative number.
    const std::int64_t width = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
    const std::int64_t height = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
    // Both extents are tested because two negative ones would multiply to a positive area.
    return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

int MonitorCount() {
    return MonitorTableSize();
}

ZL::ParamRect<CRect> GetMonitorSize(int index) {
    const std::optional<MonitorEntry> entry = MonitorTableEntry(index);
    return entry ? entry->rect : ZL::ParamRect<CRect>();
}

qrvmediatypes::FrameRate GetMonitorFrameRate(int index) {
    const std::optional<MonitorEntry> entry = MonitorTableEntry(index);
    // Zero stands for an index without a monitor; a monitor of unknown refresh rate answers
    // kUnknownFrameDuration instead.
    return entry ? qrvmediatypes::FrameRate(entry->frameDuration) : qrvmediatypes::kFrameRate_Zero;
}

// Nearest means the largest shared area, not distance: a window that overlaps no monitor gets -1.
int FindNearestMonitorIndex(HWND window) {
    const ZL::ParamRect<CRect> windowRect = GetWindowSize(window);
    const int count = MonitorCount();
    std::int64_t best = 0;
    int result = -1;
    for (int i = 0; i < count; ++i) {
        const std::int64_t area = OverlapArea(GetMonitorSize(i), windowRect);
        // The strict comparison keeps the lower index on a tie and never picks a monitor with no
        // overlap.
        if (area > best) {
            best = area;
            result = i;
        }
    }
    return result;
}

qrvcore::utility::ImmutableString GetDisplayConfigurationChangedStationID() {
    return DisplayConfigurationStationID();
}

}  // namespace LP
