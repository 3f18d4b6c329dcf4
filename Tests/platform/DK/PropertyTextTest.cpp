// Device property texts: version numbers, vendors and extension names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DK/PropertyText.h"

namespace {

using qrvcore::utility::ImmutableString;

// Checks the functions that turn a driver's free-form texts into values: a version number, a
// vendor and a set of extension names. The first two run through tables of texts and expected
// results, with fallbacks of 0.0 and the unknown vendor when nothing matches.
TEST(ParseVersionNumber, ReadsTheFirstMajorMinorNumber) {
    // Reading stops at the second dot, so "535.104.05" gives 535.104. A number without a minor
    // part counts as whole, as in "Version 2" and "1.".
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"OpenCL C 1.2 PoCL", 1.2},
        {"OpenCL 3.0 CUDA", 3.0},
        {"3.1+debian", 3.1},
        {"535.104.05", 535.104},
        {"3188.4 (PAL,LC)", 3188.4},
        {"31.0.101.4502", 31.0},
        {"Version 2", 2.0},
        {"1.", 1.0},
        {"", 0.0},
        {"no digits", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(DK::ParseVersionNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(VendorFromText, PrefersTheTextOverTheIdentifier) {
    // A known name in the text decides, so "AuthenticAMD" beats the identifier 0x8086. With "Some
    // Vendor" the text settles nothing, and the same identifier gives Intel.
    const struct {
        const char* text;
        std::uint32_t id;
        DK::DeviceVendor expected;
    } cases[] = {
        {"NVIDIA Corporation", 0x10DE, DK::kDeviceVendor_NVIDIA},
        {"Advanced Micro Devices, Inc.", 0x1002, DK::kDeviceVendor_AMD},
        {"AuthenticAMD", 0x8086, DK::kDeviceVendor_AMD},  // a CPU runtime's fixed identifier
        {"GenuineIntel", 0x8086, DK::kDeviceVendor_Intel},
        {"Intel(R) Corporation", 0, DK::kDeviceVendor_Intel},
        {"Apple", 0x1027F00, DK::kDeviceVendor_Apple},
        {"", 0x10DE, DK::kDeviceVendor_NVIDIA},
        {"", 0x1022, DK::kDeviceVendor_AMD},
        {"Some Vendor", 0x8086, DK::kDeviceVendor_Intel},
        {"", 0x106B, DK::kDeviceVendor_Apple},
        {"The pocl project", 0, DK::kDeviceVendor_Unknown},
        {"", 0x1234, DK::kDeviceVendor_Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DK::VendorFromText(c.text, c.id), c.expected)
            << '"' << c.text << "\" " << std::hex << c.id;
}

TEST(SplitExtensionNames, GivesTheSortedDistinctNames) {
    // The input has leading, trailing and repeated spaces, a tab and one name twice. None of these
    // may give an empty or a second entry.
    const DK::ExtensionSet names =
        DK::SplitExtensionNames("  cl_khr_fp64 cl_khr_3d_image_writes   cl_khr_fp64\tcl_a ");
    // A vector keeps the order in which the set is walked, so the comparison checks the sorting
    // too.
    std::vector<std::u16string> texts;
    for (const ImmutableString& name : names) texts.push_back(name.ToString());
    EXPECT_EQ(texts,
              (std::vector<std::u16string>{u"cl_a", u"cl_khr_3d_image_writes", u"cl_khr_fp64"}));
    EXPECT_TRUE(DK::SplitExtensionNames("   ").empty());
}

}  // namespace
