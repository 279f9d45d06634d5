#pragma once
// XPM pictures of the navigation toolbar's buttons and of its tools' cursors.
// Cursors are 32 by 32 with the hot spot at the centre; the open hand is both
// the pan button's icon and the hand tool's cursor.

namespace VELK {

extern const char* const back_small_xpm[];
extern const char* const back_large_xpm[];
extern const char* const forward_small_xpm[];
extern const char* const forward_large_xpm[];
extern const char* const zoomin_xpm[];
extern const char* const zoomout_xpm[];
extern const char* const nolayer_small_xpm[];
extern const char* const nolayer_large_xpm[];
extern const char* const zoomrect_xpm[];
extern const char* const focus_xpm[];
extern const char* const hand_xpm[];
extern const char* const closed_hand_xpm[];
extern const char* const coordinates_xpm[];
extern const char* const view_all_xpm[];
extern const char* const focus_frame1_xpm[];
extern const char* const focus_frame1_mask_xpm[];
extern const char* const focus_frame2_xpm[];
extern const char* const focus_frame2_mask_xpm[];
extern const char* const focus_frame3_xpm[];
extern const char* const focus_frame3_mask_xpm[];

} // namespace VELK
