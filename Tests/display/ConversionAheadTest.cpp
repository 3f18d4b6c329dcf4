// The conversion thread of a display without GL: rows of the frame handed
// over, newest wins, cancelled and mismatched conversions, rows the display
// holds, and the frames let go, also when the thread is stopped mid-way.
#include "display/ConversionAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/TestFrames.h"

namespace {

using Frame = ZL::InterfaceRef<FK::IVideoFrame>;
using Rect = ZL::ParamRect<CRect>;

constexpr int kPictureWidth = 8;
constexpr int kPictureHeight = 4;
constexpr int kPictureRowBytes = 4 * kPictureWidth;
// The planner holds pictures for ids 1 to 9 only; a test using a higher id needs this raised, or
// the map lookup in PlanOf throws.
constexpr int kFrames = 9;
const Rect kViewport(0, 0, kPictureWidth, kPictureHeight);

// The BGRA picture of frame id: every byte differs from frame to frame
// and from pixel to pixel, alpha 255.
std::vector<std::uint8_t> PictureOf(int id) {
    std::vector<std::uint8_t> bytes(kPictureRowBytes * kPictureHeight);
    // Colour bytes wrap at 256 but stay distinct within a picture, because it has only 128 bytes
    // and the step of 3 shares no factor with 256. Frame 1 begins 29, 32, 35, 255.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(id * 29 + i * 3);
    return bytes;
}

// The picture of frame id shown at viewport's size, whole multiples of the
// picture's, each picture pixel repeated.
std::vector<std::uint8_t> ShownPicture(int id, Rect viewport) {
    const std::vector<std::uint8_t> picture = PictureOf(id);
    const int width = viewport.Width(), height = viewport.Height();
    std::vector<std::uint8_t> shown;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division picks the source pixel: at width 16, output column 5 reads picture
            // column 5 * 8 / 16 = 2, and at width 24 it reads 5 * 8 / 24 = 1.
            const std::uint8_t* pixel = &picture[(y * kPictureHeight / height) * kPictureRowBytes +
                                                 (x * kPictureWidth / width) * 4];
            shown.insert(shown.end(), pixel, pixel + 4);
        }
    }
    return shown;
}

// Copies the rows out as one block, which relies on them lying back to back; the width check
// catches padding. It is an EXPECT because gtest's ASSERT macros need a function returning void.
std::vector<std::uint8_t> RowsOf(const LP::ConversionAhead::Rows& rows, Rect viewport) {
    EXPECT_EQ(rows.RowBytes(), 4 * viewport.Width());
    return {rows.Data(), rows.Data() + rows.RowBytes() * viewport.Height()};
}

// Plans each test frame's picture into the viewport, nearest, and can
// hold a conversion at its start until the test lets it go.
class Planner {
public:
    Planner() {
        // All pictures are built before any conversion can start and are not changed afterwards.
        // Plans point straight into them, so the planner has to outlive every conversion using its
        // plans.
        for (int id = 1; id <= kFrames; ++id) mPictures[id] = PictureOf(id);
    }

    // The plan the display would make for frame id shown in viewport.
    LP::ConversionPlan PlanOf(int id, Rect viewport) const {
        LP::ConversionPlan plan;
        LP::convert::ConversionJob& job = plan.job;
        job.kind = LP::convert::PictureKind::kPacked444;
        job.planes[0] = {
            mPictures.at(id).data(), kPictureRowBytes, kPictureWidth, kPictureHeight, 4, false};
        job.channelBytes = {2, 1, 0, 3};
        job.pictureWidth = kPictureWidth;
        job.pictureHeight = kPictureHeight;
        // The clip ends at the full output size, so nothing of the picture is cut off.
        job.outputWidth = job.clipRight = viewport.Width();
        job.outputHeight = job.clipBottom = viewport.Height();
        plan.target = viewport;
        return plan;
    }

    // Called for a conversion as it begins. The id is noted before the wait, so WaitBegun returns
    // while the conversion is still held. Waiting releases the lock, which lets the test call Let,
    // Hold and Begun meanwhile.
    std::optional<LP::ConversionPlan> operator()(const LP::FrameDrawRequest& request,
                                                 Rect viewport) {
        const int id = lptest::TestFrame::IdOf(request.frame);
        std::unique_lock<std::mutex> lock(mLock);
        mBegun.push_back(id);
        mChanged.notify_all();
        mChanged.wait(lock, [&] { return mHeld.count(id) == 0; });
        return PlanOf(id, viewport);
    }

    // Has to come before the frame is handed over; a conversion already past its wait is not
    // stopped.
    void Hold(int id) {
        const std::lock_guard<std::mutex> lock(mLock);
        mHeld.insert(id);
    }
    void Let(int id) {
        const std::lock_guard<std::mutex> lock(mLock);
        mHeld.erase(id);
        mChanged.notify_all();
    }
    // Returns at once if the frame has begun earlier. Begun means only that its plan was asked
    // for, not that its rows are ready.
    void WaitBegun(int id) {
        std::unique_lock<std::mutex> lock(mLock);
        mChanged.wait(lock, [&] { return std::count(mBegun.begin(), mBegun.end(), id) > 0; });
    }
    std::vector<int> Begun() {
        const std::lock_guard<std::mutex> lock(mLock);
        return mBegun;
    }

private:
    std::map<int, std::vector<std::uint8_t>> mPictures;
    // Guards mHeld and mBegun, which the test and the converting thread share. The pictures need
    // no lock as they stay unchanged.
    std::mutex mLock;
    std::condition_variable mChanged;
    std::set<int> mHeld;
    std::vector<int> mBegun;
};

class ConversionAheadTest : public ::testing::Test {
protected:
    ConversionAheadTest()
        : mAhead(std::make_unique<LP::ConversionAhead>(
              [this](const LP::FrameDrawRequest& request, Rect viewport) {
                  return mPlanner(request, viewport);
              },
              mThreads)) {}

    static LP::FrameDrawRequest Request(const Frame& frame) {
        LP::FrameDrawRequest request;
        request.frame = frame;
        return request;
    }
    void Hand(const Frame& frame, Rect viewport = kViewport, bool replacesWaiting = false) {
        mAhead->Hand(Request(frame), viewport, replacesWaiting);
    }
    // Builds the plan as the planner does, so the same frame and viewport give a plan that matches
    // the conversion's, and another viewport gives one that does not.
    LP::ConversionAhead::Rows Take(const Frame& frame, Rect viewport = kViewport) {
        return mAhead->Take(frame.get(), mPlanner.PlanOf(lptest::TestFrame::IdOf(frame), viewport));
    }

    // Read before the test makes any frame, so later counts can be compared with it.
    const int mAliveBefore = lptest::TestFrame::Alive();
    LP::ConversionThreads mThreads{2};
    Planner mPlanner;
    // Declared last so that it is destroyed first: its callback uses mPlanner and it was given
    // mThreads, and both must still exist while it shuts down.
    std::unique_ptr<LP::ConversionAhead> mAhead;
};

TEST_F(ConversionAheadTest, TakenRowsAreTheHandedFramesPictureAtTheViewportsSize) {
    const struct {
        const char* name;
        Rect viewport;
    } cases[] = {
        {"the picture's own size", kViewport},
        {"twice as wide and tall", Rect(0, 0, 16, 8)},
        {"three times as wide", Rect(0, 0, 24, 4)},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame frame = lptest::TestFrame::Make(++id);
        Hand(frame, c.viewport);
        {
            // The inner scope gives the rows back before the next, differently sized frame is
            // handed over.
            const LP::ConversionAhead::Rows rows = Take(frame, c.viewport);
            ASSERT_TRUE(rows);
            EXPECT_TRUE(rows.Opaque());
            EXPECT_EQ(RowsOf(rows, c.viewport), ShownPicture(id, c.viewport));
        }
        // Each case takes rows once, so the running total equals the id.
        EXPECT_EQ(mAhead->RowsTaken(), static_cast<std::uint64_t>(id));
    }
    EXPECT_EQ(lptest::TestFrame::Alive(), mAliveBefore) << "drawn frames are let go";
}

TEST_F(ConversionAheadTest, ANewerRequestReplacesOneNotYetBegunSoOnlyTheNewestIsConverted) {
    mPlanner.Hold(1);
    Hand(lptest::TestFrame::Make(1));
    mPlanner.WaitBegun(1);
    Hand(lptest::TestFrame::Make(2));
    const Frame newest = lptest::TestFrame::Make(3);
    Hand(newest);
    // The two left are frame 1, held in its conversion, and frame 3. Frame 2 was a temporary owned
    // only by its request, so its count falls as soon as that request is replaced.
    EXPECT_EQ(lptest::TestFrame::Alive(), mAliveBefore + 2) << "the replaced request is let go";
    mPlanner.Let(1);
    // Without this wait, Take could find frame 3 still queued behind frame 1 and give no rows.
    mPlanner.WaitBegun(3);
    const LP::ConversionAhead::Rows rows = Take(newest);
    ASSERT_TRUE(rows);
    EXPECT_EQ(RowsOf(rows, kViewport), ShownPicture(3, kViewport));
    EXPECT_EQ(mPlanner.Begun(), (std::vector<int>{1, 3}));
}

TEST_F(ConversionAheadTest,
       ARequestReplacedWhileWaitingIsCancelledAndItsSuccessorLeftToTheDisplay) {
    const Frame replaced = lptest::TestFrame::Make(1);
    const Frame newest = lptest::TestFrame::Make(2);
    mPlanner.Hold(1);
    Hand(replaced);
    mPlanner.WaitBegun(1);
    // With replacesWaiting set, this hand-over cancels the conversion of frame 1 and is not queued
    // itself, which is why 2 is missing from the begun list below.
    Hand(newest, kViewport, true);
    mPlanner.Let(1);
    EXPECT_FALSE(Take(replaced)) << "a cancelled conversion has no rows";
    EXPECT_FALSE(Take(newest)) << "the display, behind, converts it when it draws it";
    const Frame next = lptest::TestFrame::Make(3);
    // An ordinary hand-over afterwards converts again, so the cancellation does not outlast the
    // frames it concerned.
    Hand(next);
    const LP::ConversionAhead::Rows rows = Take(next);
    ASSERT_TRUE(rows);
    EXPECT_EQ(RowsOf(rows, kViewport), ShownPicture(3, kViewport));
    EXPECT_EQ(mPlanner.Begun(), (std::vector<int>{1, 3}));
}

TEST_F(ConversionAheadTest, ADifferentPlanAtDrawTimeGivesNoRowsAndDropsTheConversion) {
    const Frame frame = lptest::TestFrame::Make(1);
    Hand(frame, kViewport);
    EXPECT_FALSE(Take(frame, Rect(0, 0, 16, 8))) << "the viewport changed after the hand-over";
    // Even the viewport that was handed over now gives nothing: the first Take used up the
    // conversion although it returned no rows. Neither attempt counts as rows taken.
    EXPECT_FALSE(Take(frame, kViewport)) << "the rows went with the mismatch";
    EXPECT_EQ(mAhead->RowsTaken(), 0u);
}

TEST_F(ConversionAheadTest, ARequestBehindAnotherConversionIsLeftToTheDisplay) {
    mPlanner.Hold(1);
    Hand(lptest::TestFrame::Make(1));
    mPlanner.WaitBegun(1);
    const Frame frame = lptest::TestFrame::Make(2);
    Hand(frame);
    // Frame 1 is released only after this call, so a Take that waited for it would hang the test
    // here.
    EXPECT_FALSE(Take(frame)) << "the display converts it rather than wait";
    mPlanner.Let(1);
    const Frame later = lptest::TestFrame::Make(3);
    Hand(later);
    // Makes sure frame 3 is being converted and no longer queued behind frame 1, so that Take
    // gives its rows.
    mPlanner.WaitBegun(3);
    EXPECT_TRUE(Take(later));
    EXPECT_EQ(mPlanner.Begun(), (std::vector<int>{1, 3})) << "the dropped request never began";
}

TEST_F(ConversionAheadTest, RowsTheDisplayHoldsStayWhileLaterFramesConvert) {
    const Frame first = lptest::TestFrame::Make(1);
    Hand(first);
    const Frame last = lptest::TestFrame::Make(4);
    {
        // Kept for the whole scope while other frames convert, so a later conversion writing into
        // the same memory would show up in the comparison below.
        const LP::ConversionAhead::Rows held = Take(first);
        ASSERT_TRUE(held);
        Hand(lptest::TestFrame::Make(2));
        Hand(lptest::TestFrame::Make(3));
        // Frame 2 may or may not begin before frame 3 replaces it, so this test does not check the
        // begun list.
        mPlanner.WaitBegun(3);
        // Conversions run one after another: once 4 has begun, 3 has ended.
        mPlanner.Hold(4);
        Hand(last);
        mPlanner.WaitBegun(4);
        EXPECT_EQ(RowsOf(held, kViewport), ShownPicture(1, kViewport));
        mPlanner.Let(4);
    }
    const LP::ConversionAhead::Rows rows = Take(last);
    ASSERT_TRUE(rows);
    EXPECT_EQ(RowsOf(rows, kViewport), ShownPicture(4, kViewport));
}

TEST_F(ConversionAheadTest, StoppedMidConversionItFinishesAndLetsEveryFrameGo) {
    mPlanner.Hold(1);
    Hand(lptest::TestFrame::Make(1));
    mPlanner.WaitBegun(1);
    Hand(lptest::TestFrame::Make(2));
    // The release has to come from another thread, because the reset below waits for the held
    // conversion to end. The delay gives the reset time to start first, so that the stop falls in
    // the middle of the conversion.
    std::thread letGo([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mPlanner.Let(1);
    });
    mAhead.reset();
    letGo.join();
    // Both frames were temporaries, so any still alive here would be one the stopped object failed
    // to release.
    EXPECT_EQ(lptest::TestFrame::Alive(), mAliveBefore);
    EXPECT_EQ(mPlanner.Begun(), std::vector<int>{1}) << "a request not begun is dropped";
}

}  // namespace
