/*
 * Copies part of the buffer's text into the caller's memory, cut at the text's end and without a
 * terminating null.
 */
#include "host/model/EditReader.h"

#include "host/model/EditText.h"

#include <algorithm>
#include <cstring>

int TEditReader::GetText(int Position, char* Buffer, int Count) {
    const std::string& Text = FText->Text();
    if (Position < 0 || Position >= int(Text.size()) || Count <= 0) return 0;
    int Copied = std::min(Count, int(Text.size()) - Position);
    std::memcpy(Buffer, Text.data() + Position, size_t(Copied));
    return Copied;
}
