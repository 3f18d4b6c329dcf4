// Running work on the display thread of a surface.
#include "surface/CallOnDisplayThread.h"

#include "surface/ISurfacePrivate.h"

namespace LP {

void CallOnDisplayThread(const ZL::InterfaceRef<ISurface>& surface,
                         const boost::function<void()>& function) {
    const ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
    if (drawing->IsDisplayThread()) {
        function();
        return;
    }
    surface->GetExecutor()->CallAsync(function, 0);
}

}  // namespace LP
