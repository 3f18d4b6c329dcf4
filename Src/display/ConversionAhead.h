// Conversions of host frames started when the host hands a frame over, on
// the shared conversion threads, for the display thread to take when it
// draws the frame: the newest request wins, rows go into one of two
// buffers kept from frame to frame.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "convert/PictureConverter.h"
#include "display/ConversionPlan.h"
#include "display/ConversionThreads.h"
#include "surface/FrameDrawRequest.h"

namespace LP {

class ConversionAhead : private ConversionThreads::Client {
public:
    // The conversion of request shown in viewport; none when the request
    // is not converted ahead. Called on a conversion thread.
    using Planner = std::function<std::optional<ConversionPlan>(const FrameDrawRequest& request,
                                                                ZL::ParamRect<CRect> viewport)>;

    // Converts on threads.
    explicit ConversionAhead(Planner planner,
                             ConversionThreads& threads = ConversionThreads::Shared());
    // Cancels the conversion running, waits for its end and drops every
    // frame held; no rows may be held.
    ~ConversionAhead();
    ConversionAhead(const ConversionAhead&) = delete;
    ConversionAhead& operator=(const ConversionAhead&) = delete;

    // Rows converted ahead, kept from the conversion threads until this
    // goes (on the thread that took them).
    class Rows {
    public:
        Rows() = default;
        Rows(Rows&& other) noexcept;
        Rows& operator=(Rows&&) = delete;
        ~Rows();

        explicit operator bool() const { return mOwner != nullptr; }
        // The plan's clipped output, top row first, 4 bytes a pixel.
        const std::uint8_t* Data() const;
        std::int64_t RowBytes() const;
        // Every pixel has alpha 255.
        bool Opaque() const;

    private:
        friend class ConversionAhead;
        Rows(ConversionAhead* owner, int slot) : mOwner(owner), mSlot(slot) {}
        ConversionAhead* mOwner = nullptr;
        int mSlot = 0;
    };

    // Any thread: request, to be shown in viewport, is the newest of its
    // surface and replaces one not yet begun. replacesWaiting: the request
    // handed before it will never be drawn, so its conversion is cancelled
    // and its rows dropped; the display is behind, and this one is left
    // for it to convert when it draws it.
    void Hand(const FrameDrawRequest& request, ZL::ParamRect<CRect> viewport, bool replacesWaiting);

    // The display thread, holding no other rows, draws frame as plan says:
    // its rows when they were converted so, once a conversion of frame in
    // flight has ended (or, while nothing of this display converts, once a
    // request of frame not yet begun has begun and ended); empty
    // otherwise, a request of frame left to the display or not yet begun
    // behind another conversion dropped (the caller converts it). Rows of
    // frames handed before it are dropped.
    Rows Take(const FK::IVideoFrame* frame, const ConversionPlan& plan);

    // Frames drawn from rows converted ahead, for tests and measurements.
    std::uint64_t RowsTaken() const { return mRowsTaken.load(); }

private:
    enum class State { kEmpty, kConverting, kReady, kTaken };
    struct Slot {
        State state = State::kEmpty;
        std::uint64_t sequence = 0;
        ZL::InterfaceRef<FK::IVideoFrame> frame;
        ConversionPlan plan;
        std::vector<std::uint8_t> rows;
        std::int64_t rowBytes = 0;
        bool opaque = true;
        std::atomic<bool> cancel{false};
    };
    struct Handed {
        FrameDrawRequest request;
        ZL::ParamRect<CRect> viewport;
        std::uint64_t sequence = 0;
        // Handed while its predecessor waited: the display, behind, may
        // never draw it, and converts it when it does.
        bool deferred = false;
    };

    // Converts the request waiting, if any.
    void Run() override;
    // Converts next into slot; false when it was cancelled or has no plan.
    bool Convert(const Handed& next, Slot& slot);
    // With mLock held: an empty slot, else the older ready one.
    Slot& FreeSlot();
    // With mLock held: a conversion is running.
    bool Converting() const;
    // With mLock held: the slot of frame's newest conversion, or null.
    Slot* Find(const FK::IVideoFrame* frame);
    // With mLock held: empties slot, its frame moved into dropped.
    static void Drop(Slot& slot, ZL::InterfaceRef<FK::IVideoFrame>& dropped);
    void Give(int slot);

    const Planner mPlanner;
    ConversionThreads& mThreads;
    convert::PictureConverter mConverter;
    std::mutex mLock;
    std::condition_variable mConverted;
    std::array<Slot, 2> mSlots;
    std::optional<Handed> mNext;
    std::uint64_t mHanded = 0;
    bool mStopping = false;
    std::atomic<std::uint64_t> mRowsTaken{0};
};

}  // namespace LP
