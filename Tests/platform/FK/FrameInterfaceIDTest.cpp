// Frame interface identifiers: their published texts and that they differ.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FK/FrameInterfaces.h"
#include "FK/IVideoFrame.h"

namespace {

// Compares the frame interfaces' identifiers with texts written out by hand, so that an accidental
// change to one is noticed. Text puts an identifier into the usual braced form, and the test
// checks each row's text and then that no two rows share an identifier.
std::string Text(const ZL::ZLGUID& id) {
    // The text takes 38 characters, 32 digits with four hyphens and two braces, and the closing
    // zero makes 39.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.data1,
                  id.data2, id.data3, id.data4[0], id.data4[1], id.data4[2], id.data4[3],
                  id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
    return text;
}

struct Row {
    const char* name;
    ZL::ZLGUID id;
    const char* text;
};

TEST(FrameInterfaceIDs, MatchTheirPublishedTextsAndDifferFromEachOther) {
    const std::vector<Row> rows = {
        {"IGPUVideoFrame", FK::IGPUVideoFrame::kInterfaceID,
         "{13E1FF4A-84BA-4B45-9CB7-4F658044ED8A}"},
        {"IGPUPixelBuffer", FK::IGPUPixelBuffer::kInterfaceID,
         "{689AC22C-6831-4C8D-B1FD-0D654DC965BB}"},
        {"IPixelBufferLayout", FK::IPixelBufferLayout::kInterfaceID,
         "{282D21CF-D8DA-4E4F-82BE-6E9C176CA796}"},
        {"IHostPixelBuffer", FK::IHostPixelBuffer::kInterfaceID,
         "{58D1D4D6-E9FB-4FE0-A8BC-3A3C7634EB3B}"},
        {"IGPUFrameKernels", FK::IGPUFrameKernels::kInterfaceID,
         "{A1489635-6B6B-47A6-8FB6-576F3E25BE56}"},
        {"ICrossDeviceFrame", FK::ICrossDeviceFrame::kInterfaceID,
         "{E19F8626-36AC-4B2B-BE67-0451F671A0EF}"},
        {"IVideoFrame", FK::IVideoFrame::kInterfaceID, "{3450F980-989B-40DA-A522-1A5DC917F5E7}"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(Text(rows[i].id), rows[i].text) << rows[i].name;
        // An identifier equal to the base interface's would make the two impossible to tell apart
        // in a query.
        EXPECT_NE(rows[i].id, ZLUnknown::kInterfaceID) << rows[i].name;
        // Starting after i compares each pair once, 21 pairs for the seven rows.
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_NE(rows[i].id, rows[j].id) << rows[i].name;
    }
}

}  // namespace
