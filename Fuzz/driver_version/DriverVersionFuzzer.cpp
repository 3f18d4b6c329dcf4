// Fuzz target for the driver-version lookup of the probe report. The bytes
// up to the first zero byte are the proprietary module's version file, the
// rest the DRM driver's module version; the version found is shortened as
// the report shows it.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "probe/CardProbeMain.h"
#include "support/FuzzSupport.h"
#include "system/DriverVersion.h"

namespace {

const char* const kNvidiaVersionFile = "/proc/driver/nvidia/version";
const char* const kDrmVersionFile = "/sys/class/drm/card0/device/driver/module/version";

// Whether version is a blank-separated word of a "NVRM version:" line of text.
bool IsWordOfVersionLine(const std::string& text, const std::string& version) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("NVRM version:", 0) != 0) continue;
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            if (word == version) return true;
    }
    return false;
}

// Whether version is the first blank-separated word of text.
bool IsFirstWord(const std::string& text, const std::string& version) {
    std::istringstream words(text);
    std::string word;
    words >> word;
    return word == version;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = bytes.find('\0');
    const std::string nvidiaText = bytes.substr(0, zero);
    const std::string drmText = zero == std::string::npos ? std::string() : bytes.substr(zero + 1);

    const std::string root = fuzz::ScratchFolder() + "/root";
    std::filesystem::remove_all(root);
    if (!nvidiaText.empty())
        fuzz::WriteWholeFile(root + kNvidiaVersionFile, nvidiaText.data(), nvidiaText.size());
    if (zero != std::string::npos)
        fuzz::WriteWholeFile(root + kDrmVersionFile, drmText.data(), drmText.size());

    const std::string version = lpsys::ReadDisplayDriverVersion(root);
    if (!version.empty()) {
        const bool fromNvidia = IsWordOfVersionLine(nvidiaText, version) &&
                                std::isdigit(static_cast<unsigned char>(version[0])) &&
                                version.find('.') != std::string::npos;
        fuzz::Require(fromNvidia || IsFirstWord(drmText, version),
                      "the version is a word of one of the files");
    }

    const std::string shown = LP::ReformatDriverVersion(version);
    fuzz::Require(version.size() == 12 || shown == version, "only the long form is shortened");
    fuzz::Require(shown.size() <= version.size(), "the shown form is no longer than the version");
    return 0;
}
