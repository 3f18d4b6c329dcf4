// All media types in one include.
#pragma once

#include "qrvmediatypes/FieldType.h"
#include "qrvmediatypes/FrameRate.h"
#include "qrvmediatypes/PixelAspectRatio.h"
#include "qrvmediatypes/PixelFormat.h"
#include "qrvmediatypes/PixelFormatFlags.h"
#include "qrvmediatypes/PixelFormatSelection.h"
#include "qrvmediatypes/PixelFormats.h"
#include "qrvmediatypes/RenderQuality.h"
