// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppState;

// "Full Screen (F11)": into full screen, or out of it back to the designed size, maximised.
void FullScreen(AppState& app);
// Before a settings slot is loaded: out of full screen into the designed size in the normal
// state, for the slot to place the window; outside full screen nothing happens.
void LeaveFullScreenForSlot(AppState& app);
