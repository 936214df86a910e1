/*
 * Keeps one right margin, 80 until set and stored without a range check, in an atomic that threads
 * can share.
 */
#pragma once
// The editor options every buffer shares.

#include "ide/ToolsAPI.h"

#include <atomic>

class TBufferOptions : public TInterfacedObject, public virtual IOTABufferOptions {
public:
    static constexpr int DefaultRightMargin = 80;

    int GetRightMargin() override { return FRightMargin; }
    void SetRightMargin(int Value) override { FRightMargin = Value; }

private:
    std::atomic<int> FRightMargin{DefaultRightMargin};
};
