// The path decision and its usage record.
#include "display/ConversionPath.h"

#include <GL/glew.h>

#include "qrvcore/config/UsageLogger.h"
#include "qrvcore/debug/DebugDatabase.h"
#include "surface/OpenGLContext.h"

namespace LP {

// Picks CPU conversion for a context that renders in software unless the debug switch is set, and
// logs the path in use. The record takes the choice as an argument instead of deciding again, so
// it states what the caller passes.
bool UsesCPUConversion(const OpenGLContext& context) {
    return context.RendersInSoftware() &&
           !qrvcore::debug::DebugDatabase::Instance().IsSet(kDisableCPUConversionSwitch);
}

void RecordFramePath(const OpenGLContext& context, bool cpuConversion) {
    const qrvcore::config::UsageLoggerPtr logger = qrvcore::config::UsageLogger::Get();
    if (!logger) return;
    const char* renderer = CurrentGLString(GL_RENDERER);
    const qrvcore::config::UsageRecordPtr record =
        logger->CreateRecord("GPUConfiguration", "frame_display_path");
    // A null renderer string is logged as empty text.
    record->AddValue("renderer", renderer ? renderer : "");
    record->AddValue("software_renderer", context.RendersInSoftware() ? "TRUE" : "FALSE");
    record->AddValue("cpu_conversion", cpuConversion ? "TRUE" : "FALSE");
}

}  // namespace LP
