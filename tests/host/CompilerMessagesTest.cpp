// The compiler's output as message-view lines: which lines are messages and
// where, lines no place can be read from, long lines, and the whole output.
#include "host/model/CompilerMessages.h"

#include <gtest/gtest.h>

namespace {

struct TExpected {
    std::string FileName, Message;
    int Line, Column;
};

TEST(CompilerMessages, EachLineIsAMessageWithItsPlaceOrNoMessage) {
    struct Case {
        const char* Name;
        std::string Line;
        // Holds nullopt for a line that is no message, which differs from a TExpected with an
        // empty file name: that one is a message whose place is unknown.
        std::optional<TExpected> Expected;
    };
    // The number does not fit an int, so no line can be taken from it. The same string is both
    // input and expected text, since an unplaced message loses nothing of its line.
    const std::string Huge = "/p/A.pas(99999999999,3) Error: x";
    const Case cases[] = {
        {"an error with line and column", "/p/Demo/Greeting.pas(19,3) Error: Identifier not found \"X\"",
         TExpected{"/p/Demo/Greeting.pas", "Error: Identifier not found \"X\"", 19, 3}},
        {"a warning", "/p/Demo/DemoApp.dpr(3,2) Warning: APPTYPE is not supported by the target OS",
         TExpected{"/p/Demo/DemoApp.dpr", "Warning: APPTYPE is not supported by the target OS", 3, 2}},
        {"a note", "/p/A.pas(7,10) Note: Local variable \"i\" not used",
         TExpected{"/p/A.pas", "Note: Local variable \"i\" not used", 7, 10}},
        {"a relative name and a line alone", "Greeting.pas(36) Fatal: There were 1 errors compiling module, stopping",
         TExpected{"/p/Demo/Greeting.pas", "Fatal: There were 1 errors compiling module, stopping", 36, 0}},
        {"a name in a subfolder, and CR LF", "./Shared/Logging.pas(4,1) Hint: Unit \"X\" not used\r",
         TExpected{"/p/Demo/Shared/Logging.pas", "Hint: Unit \"X\" not used", 4, 1}},
        {"a name with blanks and parentheses", "/p/My (old) Demo/A.pas(2,5) Error: Illegal expression",
         TExpected{"/p/My (old) Demo/A.pas", "Error: Illegal expression", 2, 5}},
        {"a name with a number in parentheses", "/p/v(2)/A.pas(2,5) Warning: w",
         TExpected{"/p/v(2)/A.pas", "Warning: w", 2, 5}},
        {"a text that looks like a place", "/p/P.dpr(4,4) Error: User defined: x(99999999999) Error: y",
         TExpected{"/p/P.dpr", "Error: User defined: x(99999999999) Error: y", 4, 4}},
        {"the largest line", "/p/A.pas(2147483647) Error: x", TExpected{"/p/A.pas", "Error: x", 2147483647, 0}},
        {"column zero is none", "/p/A.pas(5,0) Error: x", TExpected{"/p/A.pas", "Error: x", 5, 0}},
        {"a message of no place", "Fatal: Compilation aborted", TExpected{"", "Fatal: Compilation aborted", 0, 0}},
        {"a message of no place, CR LF", "Error: /usr/bin/ppcx64 returned an error exitcode\r",
         TExpected{"", "Error: /usr/bin/ppcx64 returned an error exitcode", 0, 0}},
        // A place that cannot be: the whole line, unplaced.
        {"a line too large for any file", Huge, TExpected{"", Huge, 0, 0}},
        {"a column too large", "/p/A.pas(3,99999999999) Error: x",
         TExpected{"", "/p/A.pas(3,99999999999) Error: x", 0, 0}},
        {"one past the largest line", "/p/A.pas(2147483648) Error: x",
         TExpected{"", "/p/A.pas(2147483648) Error: x", 0, 0}},
        {"line zero", "/p/A.pas(0,1) Error: x", TExpected{"", "/p/A.pas(0,1) Error: x", 0, 0}},
        {"a negative line", "/p/A.pas(-1,2) Warning: x", TExpected{"", "/p/A.pas(-1,2) Warning: x", 0, 0}},
        {"a negative column", "/p/A.pas(1,-2) Warning: x", TExpected{"", "/p/A.pas(1,-2) Warning: x", 0, 0}},
        {"no numbers", "/p/A.pas(,) Note: x", TExpected{"", "/p/A.pas(,) Note: x", 0, 0}},
        {"no file name", "(3,4) Error: x", TExpected{"", "(3,4) Error: x", 0, 0}},
        // No messages.
        {"progress", "Compiling ./Shared/Logging.pas", std::nullopt},
        {"the banner", "Free Pascal Compiler version 3.2.2 for x86_64", std::nullopt},
        {"a summary", "42 lines compiled, 0.1 sec", std::nullopt},
        {"the linker", "/usr/bin/ld.bfd: cannot find -lfoo: No such file or directory", std::nullopt},
        {"a kind not followed by its colon", "/p/A.pas(1,1) Errors: x", std::nullopt},
        {"a kind not after its place", "/p/A.pas(1,1)Error: x", std::nullopt},
        {"a lone CR", "\r", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        // The folder is put only before relative names: "Greeting.pas(36)" becomes
        // /p/Demo/Greeting.pas, and "./Shared/Logging.pas" also loses its "./". Names starting
        // with a slash come back as they were.
        std::optional<TToolMessage> message = ParseCompilerLine(each.Line, "/p/Demo");
        // An ASSERT leaves the whole test, so the cases after a mismatch do not run. It has to
        // stand before the lines below, which read both optionals once message is known to hold a
        // value.
        ASSERT_EQ(message.has_value(), each.Expected.has_value());
        if (!message) continue;
        EXPECT_EQ(message->Prefix, "fpc");
        EXPECT_EQ(message->FileName, each.Expected->FileName);
        EXPECT_EQ(message->Message, each.Expected->Message);
        EXPECT_EQ(message->Line, each.Expected->Line);
        EXPECT_EQ(message->Column, each.Expected->Column);
    }
}

// The limit counts bytes of the shown text, without the place before it and without the ellipsis
// added after it. The cut moves back when it would fall inside a UTF-8 character.
TEST(CompilerMessages, ALongLineIsShownCutOnACharacter) {
    std::string text(50 * 1024, 'x');
    std::optional<TToolMessage> message = ParseCompilerLine("/p/A.pas(1,2) Error: " + text, "/p");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Line, 1);
    // "Error: " takes 7 bytes of the limit, so MaxShownLength - 7 bytes of the text remain.
    EXPECT_EQ(message->Message, "Error: " + text.substr(0, MaxShownLength - 7) + "\u2026");

    // Two-byte characters from the second byte on: a cut at an even length would split one.
    std::string wide = "x";
    while (wide.size() < 2 * MaxShownLength) wide += "\u00e9";
    TMessageView view;
    // The second line offers 51200 opening parentheses, none followed by a number, so it must come
    // out unplaced. The newline at the end must not produce a third message.
    AddCompilerMessages(view, wide + "\n" + std::string(50 * 1024, '(') + ") Error: \n", "/p", "/p/P.dpr");
    std::vector<TToolMessage> messages = view.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // With a limit of 4, the bytes would be x, one whole character and half of the next; the cut
    // goes back to 3. The same happens at any even limit, hence the - 1.
    EXPECT_EQ(messages[0].Message, wide.substr(0, MaxShownLength - 1) + "\u2026");
    EXPECT_EQ(messages[1].FileName, "") << "a place of no number";
    // This line is plain ASCII and is cut exactly at the limit; the 3 is the size of the ellipsis
    // in UTF-8.
    EXPECT_EQ(messages[1].Message.size(), MaxShownLength + 3);
}

TEST(CompilerMessages, TheOutputShowsEveryLineInOrderAsOneChange) {
    TMessageView view;
    int told = 0;
    // Counts notifications, to show that the view is told once for the whole output and not once
    // for each line added.
    view.AddObserver([&told] { ++told; });
    // Six lines, of which the empty one and the one with only blanks and a CR are dropped. The
    // last has no newline and must still be shown.
    std::string output =
        "/p/Greeting.pas(19,3) Error: Identifier not found \"X\"\n"
        "\n"
        "   \r\n"
        "/usr/bin/ld.bfd: cannot find -lfoo\n"
        "/p/Greeting.pas(20,3) Warning: unreachable code\r\n"
        "Fatal: Compilation aborted";
    AddCompilerMessages(view, output, "/p", "/p/P.dpr");
    EXPECT_EQ(told, 1);
    std::vector<TToolMessage> messages = view.Messages();
    ASSERT_EQ(messages.size(), 4u) << "blank lines are left out";
    EXPECT_EQ(messages[0].Line, 19);
    // ParseCompilerLine gives nullopt for such a linker line, so AddCompilerMessages shows it by
    // itself, whole and without a file, but with the same prefix and project as the others.
    EXPECT_EQ(messages[1].Message, "/usr/bin/ld.bfd: cannot find -lfoo");
    EXPECT_EQ(messages[1].FileName, "");
    EXPECT_EQ(messages[2].Message, "Warning: unreachable code");
    EXPECT_EQ(messages[3].Message, "Fatal: Compilation aborted");
    for (const TToolMessage& each : messages) {
        EXPECT_EQ(each.Prefix, "fpc");
        EXPECT_EQ(each.Project, "/p/P.dpr");
    }
}

// The count is the return value of AddCompilerMessages. Placed errors count; the placed "There
// were N errors" line that sums them up does not, nor do errors and fatals without a place.
TEST(CompilerMessages, EachErrorIsCountedOnce) {
    struct Case {
        const char* Name;
        std::string Output;
        int Errors;
    };
    // What Free Pascal 3.2.2 printed, run with -v0 -l- -vbewn.
    const std::string Aborted = "Fatal: Compilation aborted\nError: /usr/bin/ppcx64 returned an error exitcode\n";
    // In "two errors" the two placed Error lines give 2, and the closing Fatal and both lines of
    // Aborted add nothing. In "a fatal alone" no Error line comes first and the Fatal is itself
    // the cause, so it gives 1.
    const Case cases[] = {
        {"one error",
         "/p/T.dpr(3,3) Error: Identifier not found \"Foo\"\nT.dpr(5) Fatal: There were 1 errors "
         "compiling module, stopping\n" +
             Aborted,
         1},
        {"two errors",
         "/p/T.dpr(3,3) Error: Identifier not found \"Foo\"\n/p/T.dpr(4,3) Error: Identifier not found "
         "\"Bar\"\nT.dpr(6) Fatal: There were 2 errors compiling module, stopping\n" +
             Aborted,
         2},
        {"a message error",
         "/p/P.dpr(4,4) Error: User defined: x(99999999999) Error: y\nP.dpr(6) Fatal: There were 1 "
         "errors compiling module, stopping\n" +
             Aborted,
         1},
        {"the linker's",
         "/usr/bin/ld.bfd: cannot find -lfoo: No such file or directory\n/p/L.dpr(6,1) Error: Error "
         "while linking\n/p/L.dpr(6,1) Fatal: There were 1 errors compiling module, stopping\n" +
             Aborted,
         1},
        {"a fatal alone", "/p/M.dpr(2,6) Fatal: Can't find unit Nope used by M\n" + Aborted, 1},
        {"nothing placed", "Error: Illegal parameter: -Zqq\nError: /usr/bin/ppcx64 returned an error exitcode\n", 0},
        {"a warning", "/p/D.dpr(3,2) Warning: APPTYPE is not supported by the target OS\n", 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        TMessageView view;
        EXPECT_EQ(AddCompilerMessages(view, each.Output, "/build", "/p/P.dpr"), each.Errors);
    }
}

// The limit applies only to lines that are no messages. Warnings mixed in between keep being shown
// after it is reached, and one closing line tells how many others were left out.
TEST(CompilerMessages, OtherLinesAreShownUpToTheirLimitAndThenCounted) {
    std::string output;
    for (int i = 0; i < MaxShownOtherLines + 3; ++i)
        output += "/usr/bin/ld.bfd: undefined reference " + std::to_string(i) + "\n/p/A.pas(1,1) Warning: w\n";
    TMessageView view;
    AddCompilerMessages(view, output, "/p", "/p/P.dpr");
    std::vector<TToolMessage> messages = view.Messages();
    // If the limit were 10, there would be 13 pairs, so 26 lines; 3 linker lines are dropped and
    // the closing line is added, which makes 24.
    ASSERT_EQ(messages.size(), size_t(2 * (MaxShownOtherLines + 3) - 3 + 1)) << "every message is shown";
    // The closing line comes after the last warning, not at the spot where the limit was reached.
    EXPECT_EQ(messages.back().Message, "3 more lines of the compiler's output are not shown");
    // Up to the limit nothing is dropped, so linker line i stands at index 2 * i. The last one
    // shown has i = MaxShownOtherLines - 1.
    EXPECT_EQ(messages[2 * MaxShownOtherLines - 2].Message,
              "/usr/bin/ld.bfd: undefined reference " + std::to_string(MaxShownOtherLines - 1));
}

// The order of the lines matters: a bare name is matched against full names from earlier messages
// of the same output, and the folder given to the call is used only when none matches.
TEST(CompilerMessages, ANameWithoutFolderIsTheFileAMessageBeforeNamedInFull) {
    TMessageView view;
    // Free Pascal 3.2.2 over a unit in a subfolder, run in another folder.
    AddCompilerMessages(view,
                        "/home/me/p/sub/V.pas(5,3) Error: Identifier not found \"Foo\"\n"
                        "V.pas(7) Fatal: There were 1 errors compiling module, stopping\n"
                        "Other.pas(1) Fatal: never named in full\n",
                        "/cache/build", "/p/P.dpr");
    std::vector<TToolMessage> messages = view.Messages();
    ASSERT_EQ(messages.size(), 3u);
    // Joining the name to the folder would have given /cache/build/V.pas, which is not where the
    // unit lies.
    EXPECT_EQ(messages[1].FileName, "/home/me/p/sub/V.pas");
    EXPECT_EQ(messages[1].Line, 7);
    EXPECT_EQ(messages[2].FileName, "/cache/build/Other.pas");
}

}  // namespace
