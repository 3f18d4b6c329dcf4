// Implements probe/ConsoleCommands.h.
#include "probe/ConsoleCommands.h"

#include <GL/glew.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "DK/DeviceKit.h"
#include "probe/CapabilityMask.h"
#include "probe/CardProbeMain.h"
#include "qrvcore/console/CommandRegistry.h"
#include "qrvcore/utility/UTF.h"
#include "surface/OpenGLContext.h"

namespace LP {
namespace {

using qrvcore::console::Command;
using qrvcore::utility::UTF16OutputStream;

const std::u16string kCardProbeName = u"CardProbe";
const std::u16string kCardProbeDescription = u"CardProbe - Information about the system's GPUs";
const std::u16string kGPUExtensionsName = u"GPUExtensions";
const std::u16string kGPUExtensionsDescription =
    u"GPUExtensions - Information about available extensions";

// text must not be null, since its length is taken with strlen.
std::u16string BytesToUTF16(const char* text) {
    return qrvcore::utility::AsciiToUTF16(text, std::strlen(text));
}

class CardProbeCommand : public Command {
public:
    using Command::Command;

    // The arguments are ignored. RunCardProbe writes narrow text, so the report is collected in a
    // string stream and converted in one piece at the end. After a guarded fault, the part written
    // so far is still shown.
    void Execute(const std::u16string&, UTF16OutputStream& out) override {
        std::stringstream report;
        // GetCapabilityMask may run the whole probe ladder first if no mask is cached. The report
        // then tests only the capabilities in that mask, and its own result is dropped, so the
        // cached mask stays as it was.
        RunCardProbe(report, GetCapabilityMask());
        const std::string text = report.str();
        out << qrvcore::utility::AsciiToUTF16(text.data(), text.size());
    }
};

class GPUExtensionsCommand : public Command {
public:
    using Command::Command;

    void Execute(const std::u16string&, UTF16OutputStream& out) override {
        // Kept for the whole method, as the extension text below is read from the current context.
        OpenGLContext context(0, 0, nullptr, GetCapabilityMask());
        // Without a text the OpenGL line is left out and the OpenCL devices are still listed.
        if (const auto* extensions = CurrentGLString(GL_EXTENSIONS)) {
            out << u"OpenGL Extensions: " << BytesToUTF16(extensions) << qrvcore::utility::endl;
        }
        for (int index = 0; index < DK::GetDeviceCount(); ++index) {
            const auto device = DK::GetDevice(index);
            // Null, non-OpenCL and uninitialised devices are skipped, but the number shown is
            // still the device library's index. With a CUDA device at 0 and an OpenCL device at 1,
            // the only heading is "OpenCL Extensions 1".
            if (!device || device->GetFramework() != DK::kDeviceFramework_OpenCL ||
                !device->IsInitialized()) {
                continue;
            }
            out << qrvcore::utility::endl
                << u"OpenCL Extensions " << static_cast<unsigned>(index) << u": ";
            for (const auto& name : device->GetOpenCLExtensions()) out << name.ToString() << u" ";
            out << qrvcore::utility::endl;
        }
    }
};

// Gives each command class a plain function with the same signature, whose address can be handed
// to the registry.
template <typename CommandClass>
std::unique_ptr<Command> MakeCommand(const std::u16string& name,
                                     const std::u16string& description) {
    return std::make_unique<CommandClass>(name, description);
}

}  // namespace

void RegisterConsoleCommands() {
    qrvcore::console::CommandRegistry::RegisterCommand(kCardProbeName, kCardProbeDescription,
                                                       &MakeCommand<CardProbeCommand>);
    qrvcore::console::CommandRegistry::RegisterCommand(
        kGPUExtensionsName, kGPUExtensionsDescription, &MakeCommand<GPUExtensionsCommand>);
}

}  // namespace LP
