/* Starting and stopping the raster library. Plane layout and deinterlacing
   are not part of it yet: nothing here touches pixels. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Counted: each RC_Initialize needs an RC_Terminate; RC_Terminate without a
   matching RC_Initialize does nothing. */
void RC_Initialize(void);
void RC_Terminate(void);
/* Starts not yet matched by an RC_Terminate. */
int RC_GetStartCount(void);

#ifdef __cplusplus
}
#endif
