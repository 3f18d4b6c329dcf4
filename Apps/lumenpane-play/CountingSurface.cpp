// CountingSurface: the pass-through surface that counts drawn frames.
#include "CountingSurface.h"

namespace play {
namespace {

// Stands in for a surface and forwards each call to it, counting tagged frames on the way. It
// holds the same object through two interfaces: mSurface serves the public calls, mDrawing the
// calls made while drawing. CountDrawing builds it after checking that both interfaces exist, so
// the methods use them without a null test. The counter is shared with the caller, and its atomic
// fields let another thread read them while frames are drawn.
class CountingSurface : public ZL::CountedObject<ISurface, ISurfacePrivate> {
public:
    CountingSurface(ZL::InterfaceRef<ISurface> surface, ZL::InterfaceRef<ISurfacePrivate> drawing,
                    std::shared_ptr<DrawCounter> counter)
        : mSurface(std::move(surface)),
          mDrawing(std::move(drawing)),
          mCounter(std::move(counter)) {}

    // Hands out the wrapped surface's own executor, so work queued through the wrapper shares one
    // queue with work queued on the surface directly.
    boost::shared_ptr<qrvcore::threads::AsyncThreadedExecutor> GetExecutor() override {
        return mSurface->GetExecutor();
    }
    ZL::ParamRect<CRect> GetDisplaySize() override { return mSurface->GetDisplaySize(); }
    float GetDisplayScaleFactor() override { return mSurface->GetDisplayScaleFactor(); }
    std::vector<qrvmediatypes::PixelFormat> GetSupportedPixelFormats() override {
        return mSurface->GetSupportedPixelFormats();
    }
    boost::shared_ptr<DK::Device> GetDevice() override { return mSurface->GetDevice(); }
    void UpdateWindow() override { mSurface->UpdateWindow(); }

    bool IsDisplayThread() override { return mDrawing->IsDisplayThread(); }
    std::uint64_t PurgeCachedMemory(std::uint64_t bytes) override {
        return mDrawing->PurgeCachedMemory(bytes);
    }
    void BeginDrawing() override { mDrawing->BeginDrawing(); }
    void DrawVideoFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                        ZL::ParamRect<float> sourceRect, LP::FieldDisplay fieldDisplay,
                        qrvmediatypes::RenderQuality quality, ZL::ParamRect<float> destRect,
                        ZL::ParamColor<unsigned long> colour,
                        const boost::shared_ptr<SV::VRDrawContext>& vrContext) override {
        // Attribute A is a picture number just on frames carrying the player's tag, so other
        // frames and null ones pass through uncounted.
        if (frame && frame->GetCarriedAttributeB() == kPlayerFrameTag) {
            // The two fields are updated one after the other, so a reader in between can see the
            // new count with the previous picture number.
            mCounter->drawn.fetch_add(1);
            mCounter->lastDrawn.store(frame->GetCarriedAttributeA());
        }
        mDrawing->DrawVideoFrame(frame, sourceRect, fieldDisplay, quality, destRect, colour,
                                 vrContext);
    }
    void DrawFilledRectangle(ZL::ParamColor<unsigned long> colour,
                             ZL::ParamRect<CRect> rect) override {
        mDrawing->DrawFilledRectangle(colour, rect);
    }
    void DrawDebugText(const std::string& text, ZL::ParamRect<CRect> rect) override {
        mDrawing->DrawDebugText(text, rect);
    }
    void EndDrawing() override { mDrawing->EndDrawing(); }
    void ReleaseResources() override { mDrawing->ReleaseResources(); }

private:
    ZL::InterfaceRef<ISurface> mSurface;
    ZL::InterfaceRef<ISurfacePrivate> mDrawing;
    std::shared_ptr<DrawCounter> mCounter;
};

}  // namespace

ZL::InterfaceRef<ISurface> CountDrawing(const ZL::InterfaceRef<ISurface>& surface,
                                        const std::shared_ptr<DrawCounter>& counter) {
    // Asks the surface for its drawing interface. The result is null when there is none, and the
    // caller then gets null instead of a wrapper that could not draw.
    ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
    if (!drawing) return {};
    return ZL::InterfaceRef<ISurface>(new CountingSurface(surface, drawing, counter));
}

}  // namespace play
