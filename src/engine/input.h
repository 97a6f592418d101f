// Pointer (touch or mouse) and key input for the current frame. The window backend or the
// headless script feeds it; game code reads it. Positions are screen pixels, origin top-left.
#pragma once
#include <functional>
#include <set>
#include <string>

#include "engine/math.h"

namespace ev {

struct Input {
  static inline bool pointerDown = false;  // went down this frame
  static inline bool pointerHeld = false;  // is down
  static inline bool pointerUp = false;    // went up this frame
  static inline Vec2 pointerPosition{};
  static inline int touchCount = 0;
  static inline bool isTouch = false;  // the pointer is a finger rather than a mouse
  static inline float scrollDelta = 0;  // mouse wheel steps this frame (up positive)
  static inline std::set<std::string> keysDown;  // went down this frame ("Escape", "Space", ...)
  static inline std::string typedText;           // characters typed this frame (UTF-8)
  // A text field has the keyboard: key presses are its editing keys, not the game's.
  static inline bool textCaptured = false;
  static inline int screenWidth = 540;
  static inline int screenHeight = 960;
  // Answers whether a screen position is over an interactive interface element.
  static inline std::function<bool(Vec2)> uiHitTest;
  // Screen position to world position through the main camera (installed by Camera2D).
  static inline std::function<Vec2(Vec2)> screenToWorld;

  static bool GetKeyDown(const std::string& key) { return !textCaptured && keysDown.count(key) > 0; }
  // The text field's own reading of the keys, whoever has the keyboard.
  static bool TextKeyDown(const std::string& key) { return keysDown.count(key) > 0; }
  static bool IsPointerOverUI() { return uiHitTest && uiHitTest(pointerPosition); }
  static bool IsOverUI(Vec2 screen) { return uiHitTest && uiHitTest(screen); }
  static Vec2 ScreenToWorld(Vec2 screen) { return screenToWorld ? screenToWorld(screen) : screen; }
  static Vec2 PointerWorldPosition() { return ScreenToWorld(pointerPosition); }

  // Feeding (backends): call BeginFrame before delivering this frame's events.
  static void BeginFrame() {
    pointerDown = pointerUp = false;
    scrollDelta = 0;
    keysDown.clear();
    typedText.clear();
  }
  static void PressPointer(Vec2 pos) {
    pointerPosition = pos;
    if (!pointerHeld) pointerDown = true;
    pointerHeld = true;
    touchCount = 1;
  }
  static void MovePointer(Vec2 pos) { pointerPosition = pos; }
  static void ReleasePointer(Vec2 pos) {
    pointerPosition = pos;
    if (pointerHeld) pointerUp = true;
    pointerHeld = false;
    touchCount = 0;
  }
  static void PressKey(const std::string& key) { keysDown.insert(key); }
  static void TypeText(const std::string& text) { typedText += text; }
  static void Reset() {
    BeginFrame();
    textCaptured = false;
    pointerHeld = false;
    touchCount = 0;
    pointerPosition = {};
  }
};

}  // namespace ev
