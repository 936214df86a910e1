#pragma once
// Reads the buffer's current text.

#include "ide/ToolsAPI.h"

#include <memory>

class TEditText;

class TEditReader : public TInterfacedObject, public virtual IOTAEditReader {
public:
    explicit TEditReader(std::shared_ptr<TEditText> Text) : FText(std::move(Text)) {}
    // 0 for a position outside the text or a count below 1.
    int GetText(int Position, char* Buffer, int Count) override;

private:
    std::shared_ptr<TEditText> FText;
};
