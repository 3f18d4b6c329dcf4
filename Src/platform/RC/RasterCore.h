/* The raster library: starting and stopping it, the plane layout of planar
   frames and in-place deinterlacing of host frames. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raster layouts of host frames (FK/HostFrameLayout.h gives the bytes). */
typedef enum RC_PixelFormat {
    RC_PixelFormat_Unknown = 0,
    /* Four bytes a pixel, rows stored bottom-up. */
    RC_PixelFormat_Packed444_8u = 1,
    /* Four bytes a pair of pixels, rows top-down. */
    RC_PixelFormat_Packed422_8u = 2,
    /* Y, U, V planes; chroma rows shared by both fields. */
    RC_PixelFormat_Planar420_8u_FramePicture = 3,
    /* Y, U, V planes; even chroma rows of the upper field, odd of the lower. */
    RC_PixelFormat_Planar420_8u_FieldPicture = 4
} RC_PixelFormat;

/* The field a deinterlace keeps: the upper field holds picture rows 0, 2,
   4 ..., the lower field rows 1, 3, 5 ... (counted from the top). */
typedef enum RC_DeinterlaceField {
    RC_DeinterlaceField_Upper = 0,
    RC_DeinterlaceField_Lower = 1,
    /* Gives the type the whole 32-bit range, so that a caller's out-of-range
       value is one the function can refuse rather than undefined behaviour. */
    RC_DeinterlaceField_ForceSize = 0x7FFFFFFF
} RC_DeinterlaceField;

/* Status codes: 0 success, negative failure. */
#define RC_RESULT_OK 0
#define RC_RESULT_FAILURE ((int32_t)0xA00F0001u)

/* Counted: each RC_Initialize needs an RC_Terminate; RC_Terminate without a
   matching RC_Initialize does nothing. */
void RC_Initialize(void);
void RC_Terminate(void);
/* Starts not yet matched by an RC_Terminate. */
int RC_GetStartCount(void);

/* The Y, U and V plane pointers and row sizes of a planar frame's buffer.
   Fails (writing nothing) for null pixels or arrays, a format that is not
   planar, or a size outside 1..32768. */
int32_t RC_GetPlanarBuffers(void* pixels, RC_PixelFormat format, int32_t width, int32_t height,
                            void* planes[3], int32_t rowBytes[3]);

/* out[i] = (a[i] + b[i] + 1) / 2 for i below bytes: the mean of two rows,
   halves rounded up. out may be a or b. */
void RC_AverageRows(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t bytes);

/* Keeps the rows of one field and replaces every row of the other by the
   rounded mean of the kept rows above and below it (by the nearest kept row
   at the top and bottom edges), in place. Planar frames do so on the Y
   plane and, for field pictures, on the chroma rows of each field; the
   chroma rows of a frame picture belong to both fields and stay. rowBytes
   is the packed row size (planar frames take theirs from
   RC_GetPlanarBuffers). Every quality interpolates the same way. Fails,
   changing nothing, for null pixels, an unknown format or field, a size
   outside 1..32768, or packed rows shorter than a row of samples. */
int32_t RC_Deinterlace(void* pixels, int32_t rowBytes, RC_PixelFormat format, int32_t width,
                       int32_t height, RC_DeinterlaceField field, int32_t quality);

#ifdef __cplusplus
}
#endif
