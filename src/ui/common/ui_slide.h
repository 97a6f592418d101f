// The slide the reveals and the offer share: a widget's x eases from one place to another,
// t rising by 4 x the frame time per frame, at smoothstep(0, 1, t).
#pragma once
#include "engine/routine.h"

namespace ev {

class Widget;

namespace ui {

// smoothstep(0, 1, t), t clamped to [0, 1].
float SmoothStep(double t);
// Ends exactly at `to`, or there at once when *stop turns true. realTime: unaffected by game
// speed. The widget must outlive the slide (it belongs to the routine's owner).
Routine SlideX(Widget* w, float from, float to, bool realTime, const bool* stop = nullptr);

}  // namespace ui
}  // namespace ev
