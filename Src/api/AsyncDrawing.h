// What the library's stop needs of the asynchronous drawing.
#pragma once

namespace LP {

// Drops every waiting frame request with its surface and frame references.
void DropPendingFrames();

}  // namespace LP
