#pragma once
// The window-sizing rule: while the user drags a border, the dragged edge
// stops at the minimum size and the opposite edge stays where it is.
#include "platform/rtl/Platform.h"

// The edge being dragged, as the window-sizing message numbers it.
constexpr int WMSZ_LEFT = 1;
constexpr int WMSZ_RIGHT = 2;
constexpr int WMSZ_TOP = 3;
constexpr int WMSZ_TOPLEFT = 4;
constexpr int WMSZ_TOPRIGHT = 5;
constexpr int WMSZ_BOTTOM = 6;
constexpr int WMSZ_BOTTOMLEFT = 7;
constexpr int WMSZ_BOTTOMRIGHT = 8;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// The window-sizing message: the dragged edge and the proposed outer
// rectangle, which a handler changes in place. Result true: handled, the
// window system's default handling is skipped.
struct TWMSizing {
    int Edge = 0;
    TRect* DragRect = nullptr;
    bool Result = false;
};

// Changes Rect so that it is at least MinWidth by MinHeight, moving only the
// dragged edges.
PLATFORM_API void ApplySizingRule(int Edge, TRect& Rect, int MinWidth, int MinHeight);
