// The screen lock that brackets the drawing of a frame.
//
// Locking makes sure the screen graph `scrbitmap` wraps the current screen
// surface (rebuilding it after a video mode change destroyed it) and
// clears the renderer's target; unlocking removes the renderer's clipping
// and presents the picture. Main thread only.
#pragma once

// Always 1. Nothing more when already locked.
int gr_lock_screen();
// Presents the frame when locked and a screen surface with pixels exists.
void gr_unlock_screen();
// Starts drawing a render pass: locks the screen when it is not locked,
// and clears the target and checks the screen graph again when the lock's
// clear was already used by an earlier pass (a lock never unlocked).
void gr_screen_begin_pass();
// True between gr_lock_screen and gr_unlock_screen.
bool gr_screen_locked();
