/*
 * Corrects width and height separately, so a corner drag can move two edges.
 */
#include "platform/win/Sizing.h"

void ApplySizingRule(int Edge, TRect& Rect, int MinWidth, int MinHeight) {
    if (Rect.Right - Rect.Left < MinWidth) {
        // With Left 0, Right 50 and MinWidth 80, dragging the right edge gives Right 80, dragging
        // the left one Left -30.
        if (Edge == WMSZ_RIGHT || Edge == WMSZ_TOPRIGHT || Edge == WMSZ_BOTTOMRIGHT)
            Rect.Right = Rect.Left + MinWidth;
        else
            Rect.Left = Rect.Right - MinWidth;
    }
    if (Rect.Bottom - Rect.Top < MinHeight) {
        if (Edge == WMSZ_BOTTOM || Edge == WMSZ_BOTTOMLEFT || Edge == WMSZ_BOTTOMRIGHT)
            Rect.Bottom = Rect.Top + MinHeight;
        else
            Rect.Top = Rect.Bottom - MinHeight;
    }
}
