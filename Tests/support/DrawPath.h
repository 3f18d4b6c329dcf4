// The two paths that draw host frames, for read-back tests run on both: the
// GLSL programs, and CPU conversion with a blit (the default where the
// context renders in software).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "display/ConversionPath.h"
#include "qrvcore/debug/DebugDatabase.h"

namespace lptest {

// kCPUConvertedAhead is the CPU path with each request handed to the
// display's conversion thread before it is drawn.
enum class DrawPath { kShaders, kCPU, kCPUConvertedAhead };

inline const auto kBothDrawPaths = ::testing::Values(DrawPath::kShaders, DrawPath::kCPU);
inline const auto kEveryDrawPath =
    ::testing::Values(DrawPath::kShaders, DrawPath::kCPU, DrawPath::kCPUConvertedAhead);

inline bool ConvertsOnTheCPU(DrawPath path) {
    return path != DrawPath::kShaders;
}

inline std::string DrawPathName(const ::testing::TestParamInfo<DrawPath>& info) {
    switch (info.param) {
        case DrawPath::kShaders:
            return "Shaders";
        case DrawPath::kCPU:
            return "CPUConversion";
        case DrawPath::kCPUConvertedAhead:
            return "CPUConversionAhead";
    }
    return "";
}

// Chooses path for displays made during the scope by the debug-database
// switch, then clears the switch.
class ScopedDrawPath {
public:
    explicit ScopedDrawPath(DrawPath path) {
        if (path == DrawPath::kShaders) {
            Database().SetEntry(LP::kDisableCPUConversionSwitch, "true");
        } else {
            Database().RemoveEntry(LP::kDisableCPUConversionSwitch);
        }
    }
    ~ScopedDrawPath() { Database().RemoveEntry(LP::kDisableCPUConversionSwitch); }
    ScopedDrawPath(const ScopedDrawPath&) = delete;
    ScopedDrawPath& operator=(const ScopedDrawPath&) = delete;

private:
    static qrvcore::debug::DebugDatabase& Database() {
        return qrvcore::debug::DebugDatabase::Instance();
    }
};

}  // namespace lptest
