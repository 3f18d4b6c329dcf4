// Visuals a host window may have that no double-buffered RGB config of the
// server offers, so that a context cannot draw into such a window directly.
#pragma once

#include <GL/glx.h>

#include <optional>
#include <set>

#include "support/HostDisplay.h"

namespace lptest {

inline std::optional<unsigned long> FindVisualWithoutDoubleBufferedConfig(HostDisplay& host) {
    Display* display = host.Get();
    const int attributes[] = {GLX_DOUBLEBUFFER, True, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    std::set<unsigned long> drawable;
    for (int i = 0; configs && i < count; ++i) {
        int visualId = 0;
        glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &visualId);
        drawable.insert(static_cast<unsigned long>(visualId));
    }
    if (configs) XFree(configs);

    XVisualInfo pattern{};
    pattern.screen = DefaultScreen(display);
    pattern.depth = host.RootDepth();
    pattern.c_class = TrueColor;
    int visualCount = 0;
    XVisualInfo* visuals = XGetVisualInfo(
        display, VisualScreenMask | VisualDepthMask | VisualClassMask, &pattern, &visualCount);
    std::optional<unsigned long> found;
    for (int i = 0; visuals && i < visualCount && !found; ++i) {
        if (!drawable.count(visuals[i].visualid)) found = visuals[i].visualid;
    }
    if (visuals) XFree(visuals);
    return found;
}

}  // namespace lptest
