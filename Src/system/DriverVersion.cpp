// Implements system/DriverVersion.h.
#include "system/DriverVersion.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lpsys {
namespace {

// Finds the display driver version in text files of the kernel below a given root. The NVIDIA file
// is tried first: the first word of its NVRM line that starts with a digit and holds a dot is
// taken. Failing that, the DRM card with the lowest number leads to the version file of its
// driver's module. A file that cannot be read counts as no version, so the result is then empty.
bool IsVersionToken(const std::string& token) {
    return !token.empty() && std::isdigit(static_cast<unsigned char>(token[0])) &&
           token.find('.') != std::string::npos;
}

// "NVRM version: NVIDIA UNIX x86_64 Kernel Module  535.104.05  Sat Aug ..."
std::string ReadNvidiaVersion(const std::string& root) {
    std::ifstream file(root + "/proc/driver/nvidia/version");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("NVRM version:", 0) != 0) continue;
        std::istringstream words(line);
        std::string token;
        while (words >> token) {
            // In the sample line x86_64 fails on its first letter, so 535.104.05 is the first
            // match.
            if (IsVersionToken(token)) return token;
        }
    }
    return {};
}

// The number of a "cardN" entry, or -1 for any other name ("card0-HDMI-A-1").
int CardNumber(const std::string& name) {
    // Nine digits reach at most 999999999, which keeps the sum below within a 32-bit int.
    constexpr size_t kMaxDigits = 9;
    if (name.size() <= 4 || name.size() > 4 + kMaxDigits || name.compare(0, 4, "card") != 0)
        return -1;
    int number = 0;
    for (size_t i = 4; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

std::string FirstCardPath(const std::string& root) {
    std::error_code error;
    std::filesystem::directory_iterator entries(root + "/sys/class/drm", error);
    if (error) return {};
    int firstNumber = -1;
    std::string firstPath;
    for (const auto& entry : entries) {
        const int number = CardNumber(entry.path().filename().string());
        // Directory entries come in no set order, so the numbers are compared: card2 wins over
        // card10.
        if (number >= 0 && (firstNumber < 0 || number < firstNumber)) {
            firstNumber = number;
            firstPath = entry.path().string();
        }
    }
    return firstPath;
}

std::string ReadDrmModuleVersion(const std::string& root) {
    const std::string card = FirstCardPath(root);
    if (card.empty()) return {};
    std::ifstream file(card + "/device/driver/module/version");
    std::string version;
    // Reads one word, which drops the line end; if the file did not open, version stays empty.
    file >> version;
    return version;
}

}  // namespace

std::string ReadDisplayDriverVersion(const std::string& fileSystemRoot) {
    std::string version = ReadNvidiaVersion(fileSystemRoot);
    if (version.empty()) version = ReadDrmModuleVersion(fileSystemRoot);
    return version;
}

}  // namespace lpsys
