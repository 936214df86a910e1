/*
 * Collects a command's results, problems and notes, and tells them as text or as one JSON object.
 * As text, results go to stdout and the rest to stderr the moment they arrive; with FJson nothing
 * is written until Finish, which must therefore come after the last of them. Problems also raise
 * the exit code, which is never lowered here. The helpers at the top turn any byte string into
 * valid JSON and add its bytes in base64 where it is not UTF-8.
 */
#include "tools/tolvane/TolvaneReport.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence that begins at I; 0 when none
// does (a stray byte, an overlong form, a surrogate, past U+10FFFF, cut short).
size_t SequenceLength(const std::string& Text, size_t I) {
    // A position past the end reads as 0, which is no continuation byte, so a sequence cut short
    // fails the tests below without bounds checks of their own.
    const auto Byte = [&](size_t K) { return K < Text.size() ? static_cast<unsigned char>(Text[K]) : 0; };
    const unsigned char First = Byte(I);
    if (First < 0x80) return 1;
    size_t Length = 0;
    // The range allowed for the second byte, narrowed for four lead bytes: E0 and F0 to shut out
    // overlong forms, ED surrogates, F4 values past U+10FFFF. ED A0 80 would be U+D800; A0 is
    // above 9F, so the answer is 0.
    unsigned char Low = 0x80, High = 0xBF;
    if (First >= 0xC2 && First <= 0xDF) {
        Length = 2;
    } else if (First >= 0xE0 && First <= 0xEF) {
        Length = 3;
        if (First == 0xE0) Low = 0xA0;
        if (First == 0xED) High = 0x9F;
    } else if (First >= 0xF0 && First <= 0xF4) {
        Length = 4;
        if (First == 0xF0) Low = 0x90;
        if (First == 0xF4) High = 0x8F;
    } else {
        // Continuation bytes, C0 and C1, which could only begin overlong forms, and F5 upwards.
        return 0;
    }
    if (Byte(I + 1) < Low || Byte(I + 1) > High) return 0;
    for (size_t K = 2; K < Length; ++K)
        if ((Byte(I + K) & 0xC0) != 0x80) return 0;
    return Length;
}

// Steps from sequence to sequence; an empty text counts as UTF-8.
bool IsUtf8(const std::string& Text) {
    for (size_t I = 0; I < Text.size();) {
        const size_t Length = SequenceLength(Text, I);
        if (Length == 0) return false;
        I += Length;
    }
    return true;
}

std::string Base64(const std::string& Bytes) {
    static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string Out;
    for (size_t I = 0; I < Bytes.size(); I += 3) {
        // The cast keeps a byte of 80 or more from being sign-extended and spilling ones into the
        // other bits of the group.
        unsigned Group = static_cast<unsigned char>(Bytes[I]) << 16;
        if (I + 1 < Bytes.size()) Group |= static_cast<unsigned char>(Bytes[I + 1]) << 8;
        if (I + 2 < Bytes.size()) Group |= static_cast<unsigned char>(Bytes[I + 2]);
        Out += Digits[(Group >> 18) & 63];
        Out += Digits[(Group >> 12) & 63];
        // Missing bytes count as zero bits and their digits become '='. "Hi" makes the group
        // 0x486900 and gives "SGk=".
        Out += I + 1 < Bytes.size() ? Digits[(Group >> 6) & 63] : '=';
        Out += I + 2 < Bytes.size() ? Digits[Group & 63] : '=';
    }
    return Out;
}

// A JSON string; a byte that is not part of well-formed UTF-8 becomes U+FFFD,
// so the output stays JSON whatever a file name holds.
std::string Quoted(const std::string& Text) {
    std::string Out = "\"";
    for (size_t I = 0; I < Text.size(); ++I) {
        const unsigned char C = static_cast<unsigned char>(Text[I]);
        switch (C) {
            case '"':
                Out += "\\\"";
                break;
            case '\\':
                Out += "\\\\";
                break;
            case '\n':
                Out += "\\n";
                break;
            case '\r':
                Out += "\\r";
                break;
            case '\t':
                Out += "\\t";
                break;
            default:
                if (C < 0x20) {
                    char Escape[8];
                    std::snprintf(Escape, sizeof Escape, "\\u%04x", C);
                    Out += Escape;
                } else if (C < 0x80) {
                    Out += char(C);
                } else if (const size_t Length = SequenceLength(Text, I)) {
                    Out.append(Text, I, Length);
                    // The loop's own increment takes the last byte of the sequence.
                    I += Length - 1;
                } else {
                    // Only this byte is passed over, so ED A0 80 yields three replacement
                    // characters.
                    Out += "\\ufffd";
                }
        }
    }
    return Out + "\"";
}

// "Key":"Value", and where Value is not UTF-8 its bytes beside it in base64,
// under Key followed by "Bytes": nothing a path holds is lost.
std::string Field(const std::string& Key, const std::string& Value) {
    std::string Out = "\"" + Key + "\":" + Quoted(Value);
    if (!IsUtf8(Value)) Out += ",\"" + Key + "Bytes\":\"" + Base64(Value) + "\"";
    return Out;
}

// The same for a list: KeyBytes then holds every value of it in base64.
std::string ListField(const std::string& Key, const std::vector<std::string>& Values) {
    std::string Out = "\"" + Key + "\":[";
    bool AllUtf8 = true;
    for (size_t I = 0; I < Values.size(); ++I) {
        Out += (I ? "," : "") + Quoted(Values[I]);
        AllUtf8 = AllUtf8 && IsUtf8(Values[I]);
    }
    Out += "]";
    if (AllUtf8) return Out;
    // One bad value puts the whole list in base64, so that both lists have the same length and
    // order and can be matched by index.
    Out += ",\"" + Key + "Bytes\":[";
    for (size_t I = 0; I < Values.size(); ++I) Out += std::string(I ? "," : "") + "\"" + Base64(Values[I]) + "\"";
    return Out + "]";
}

}  // namespace

std::string TReport::CompilerStyle(const std::string& File, int Line, int Column, const std::string& Message) {
    if (File.empty()) return Message;
    if (Line <= 0) return File + ": " + Message;
    return File + "(" + std::to_string(Line) + "," + std::to_string(Column) + "): " + Message;
}

void TReport::Result(TResultLine Line) {
    if (!FJson) {
        // The last place tried is the one that was found, provided there is a path. With no path,
        // an explained result prints only its search lines and the caller reports the failure.
        if (Line.Explain)
            for (size_t I = 0; I < Line.Tried.size(); ++I)
                std::printf("Searching file %s... %s\n", Line.Tried[I].c_str(),
                            !Line.Paths.empty() && I + 1 == Line.Tried.size() ? "found" : "not found");
        if (!Line.Paths.empty())
            for (const std::string& Path : Line.Paths) std::printf("%s\n", Path.c_str());
        else if (!Line.Explain)
            std::printf("%s\n", CompilerStyle(Line.File, Line.Line, Line.Column, Line.Message).c_str());
        // Keeps results in order with the messages on stderr when stdout is a pipe or a file.
        std::fflush(stdout);
    }
    FResults.push_back(std::move(Line));
}

void TReport::Tell(const std::string& About, const std::string& Message) {
    if (FJson) return;
    const std::string Text = About.empty() ? "tolvane " + FCommand + ": " + Message : About + ": " + Message;
    std::fprintf(stderr, "%s\n", Text.c_str());
}

void TReport::Problem(const std::string& File, const std::string& Message, int Code) {
    // The highest code wins, so a later, lesser problem cannot hide an earlier one.
    if (Code > FExitCode) FExitCode = Code;
    Tell(File, Message);
    FProblems.push_back({File, "", Message});
}

void TReport::NameProblem(const std::string& Name, const std::string& Message, int Code) {
    if (Code > FExitCode) FExitCode = Code;
    Tell(Name, Message);
    // Filed under the name, with no file, which makes Finish write a "name" field in place of
    // "file".
    FProblems.push_back({"", Name, Message});
}

// Leaves the exit code as it is.
void TReport::Note(const std::string& File, const std::string& Message) {
    Tell(File, Message);
    FNotes.push_back({File, "", Message});
}

void TReport::Finish() {
    if (!FJson) return;
    // An entry without a name gets a "file" field even when the file is empty, as for a problem of
    // the whole command.
    const auto Told = [](const std::vector<TProblem>& List) {
        std::string Out;
        for (size_t I = 0; I < List.size(); ++I)
            Out += std::string(I ? ",{" : "{") +
                   (List[I].Name.empty() ? Field("file", List[I].File) : Field("name", List[I].Name)) + "," +
                   Field("message", List[I].Message) + "}";
        return Out;
    };
    std::string Out =
        "{" + Field("command", FCommand) + ",\"exitCode\":" + std::to_string(FExitCode) + ",\"results\":[";
    for (size_t I = 0; I < FResults.size(); ++I) {
        const TResultLine& R = FResults[I];
        Out += I ? ",{" : "{";
        // A result with a name is a lookup and carries paths; the others are places in a file.
        // "path" is the first path, or empty, and "paths" joins it when every path was asked for
        // or there are several.
        if (!R.Name.empty()) {
            Out += Field("name", R.Name) + "," + Field("path", R.Paths.empty() ? "" : R.Paths[0]);
            if (R.EveryPath || R.Paths.size() > 1) Out += "," + ListField("paths", R.Paths);
            if (R.Explain) Out += "," + ListField("tried", R.Tried);
        } else {
            Out += Field("file", R.File) + ",\"line\":" + std::to_string(R.Line) +
                   ",\"column\":" + std::to_string(R.Column) + "," + Field("message", R.Message);
        }
        Out += "}";
    }
    Out += "],\"problems\":[" + Told(FProblems) + "],\"notes\":[" + Told(FNotes) + "]}\n";
    std::fputs(Out.c_str(), stdout);
    std::fflush(stdout);
}

std::string Statement(const std::string& Text) {
    // Only the first line is kept; without a line break the search gives npos and substr takes the
    // whole text. A question with no sentence before it stays as it is.
    std::string Line = Text.substr(0, Text.find_first_of("\r\n"));
    // "File X is read only. Delete anyway?": the request goes, the statement stays.
    if (const size_t End = Line.rfind(". "); !Line.empty() && Line.back() == '?' && End != std::string::npos)
        Line.erase(End + 1);
    return Line;
}
