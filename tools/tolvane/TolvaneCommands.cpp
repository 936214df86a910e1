/*
 * Holds the command line's subcommands as one table of names, usage lines, help texts and flags,
 * with the help text they share. PrintOverview walks the table to list the usage lines, and
 * FindCommand walks it to look a name up, so a new entry shows in both without further change.
 * Both go through Commands, which builds the table on its first call and hands out the same one
 * afterwards. The table only describes the subcommands; no code that carries one out is reached
 * from it.
 */
#include "tools/tolvane/TolvaneCommands.h"

// The text opens with flag rows in the columns the commands' own helps use, so it reads on as part
// of their list when printed after one. It documents --json, which the entries of Commands list
// except lsp; that one has its own --help row and exit codes in its help. Scripts can depend on
// the keys and exit codes promised here, so a change to the output has to be made in this text
// too. By its base64 rule, a name of the single byte E9 has "6Q==" under "nameBytes".
const char* const CommonHelp =
    "  --json                    one JSON object on standard output instead of lines (below)\n"
    "  -h, --help                this text\n"
    "\n"
    "JSON: {\"command\", \"exitCode\", \"results\": [...], \"problems\": [...], \"notes\": [...]}.\n"
    "A result is {\"file\", \"line\", \"column\", \"message\"}, or for a search {\"name\", \"path\"}\n"
    "with \"paths\" when there are several or --all; a problem or note is {\"file\", \"message\"}\n"
    "(\"file\" empty when it is about the command), or {\"name\", \"message\"} for a name not\n"
    "found. A string that is not UTF-8 (a file name can hold any bytes) has U+FFFD for each byte\n"
    "that is not, and its bytes in base64 beside it under its key with \"Bytes\" added:\n"
    "\"fileBytes\", \"pathBytes\", \"pathsBytes\" (every path of the list), \"nameBytes\",\n"
    "\"messageBytes\".\n"
    "\n"
    "Exit code 0 on success, 1 when the command refused or found nothing, 2 for bad\n"
    "arguments or input that cannot be read or written.\n";

// Returns a reference to a list that lives until the program ends, so callers may keep pointers to
// its entries, as FindCommand's callers get them. The list is const and never grows after it is
// built; growth could move the entries and leave such pointers dangling. The order of the entries
// is the order in which PrintOverview shows them.
const std::vector<TCommand>& Commands() {
    // Built once, on the first call, even if several threads make it together. In an entry's flag
    // list, true marks a flag that takes a value and false a switch: find-unit's --library-path
    // needs a folder list after it, --all stands alone. The flags are written out again in the
    // usage and help texts, and nothing here compares the three, so a new flag must be added to
    // each by hand. Neighbouring string literals join into one, so the comma between usage and
    // help matters, as does the \n that ends each help line.
    static const std::vector<TCommand> List = {
        {"find-unit",
         "tolvane find-unit [--library-path P] [--browsing-path P] [--project FILE] [--extensions .pas,.inc] "
         "[--all] NAME...\n"
         "       tolvane find-unit --compiler [--project FILE] [--library-path P] [--explain] NAME...",
         "Prints the file Find Unit gives for each NAME typed: the first entry that begins with it,\n"
         "else the first that holds it, searched as Find Unit searches (the project's modules, its\n"
         "folder, the library path, the browsing path, the project's unit folders; the first file\n"
         "of a name wins). Names keep their extensions, so Utils selects Utils.inc before Utils.pas.\n"
         "Paths and extensions default to the IDE's settings; the flags replace them for this run.\n"
         "\n"
         "  --library-path P          ';'-separated folders instead of the IDE's library path\n"
         "  --browsing-path P         ';'-separated folders instead of the IDE's browsing path\n"
         "  --project FILE            the active project: .dpr, .dpk, .lpr, .lpi, .lpk or a .bpg or .lpg group\n"
         "  --extensions LIST         comma-separated extensions instead of the configured ones\n"
         "  --all                     every file of the name, the one that wins first, then the copies\n"
         "                            it shadows (also one in another letter case); in --json an array\n"
         "  --compiler                the file the Free Pascal compiler takes for each NAME as a uses\n"
         "                            entry, in a compile as Project | Compile runs it: the project's\n"
         "                            folders and the library path as -Fu, then the compiler's own\n"
         "                            configuration (fpc.cfg); .ppu, .pp, .pas in each folder, the name\n"
         "                            as written, in lower case, in capitals; exit 1 when it takes none\n"
         "  --explain                 with --compiler, each file tried first, as fpc -vt says it; in\n"
         "                            --json the list \"tried\"\n",
         {{"--library-path", true},
          {"--browsing-path", true},
          {"--project", true},
          {"--extensions", true},
          {"--all", false},
          {"--compiler", false},
          {"--explain", false},
          {"--json", false}}},
        {"find-declaration",
         "tolvane find-declaration [--library-path P] [--browsing-path P] [--project FILE] [--all] IDENT...",
         "Prints where each IDENT is declared in the interface part of a unit on the search path\n"
         "(the folders find-unit searches, each unit name's first file, .pas and .pp files):\n"
         "FILE(LINE,COL): KIND IDENT in UNIT. Declarations made under every set of defines come\n"
         "first, then the units in the order the folders are searched; without --all the first alone.\n"
         "Include files are read beside the including file, then along the library path.\n"
         "\n"
         "  --library-path P          ';'-separated folders instead of the IDE's library path\n"
         "  --browsing-path P         ';'-separated folders instead of the IDE's browsing path\n"
         "  --project FILE            the active project: .dpr, .dpk, .lpr, .lpi, .lpk or a .bpg or .lpg group\n"
         "  --all                     every unit that declares it, not only the first\n",
         {{"--library-path", true},
          {"--browsing-path", true},
          {"--project", true},
          {"--all", false},
          {"--json", false}}},
        {"add-unit",
         "tolvane add-unit FILE (UNIT... | --for IDENT) [--interface | --implementation] [--move | --no-move]",
         "Adds each UNIT to a uses clause of FILE (.pas, .pp, .dpr or .lpr), as Add Unit does: a program's\n"
         "one clause (--interface and --implementation are ignored there, with a note), else the\n"
         "interface clause unless --implementation. A unit used already is refused; one in the\n"
         "implementation clause is moved to the interface clause with --move. A UNIT that is not a\n"
         "unit name is a bad argument. Once the file is saved, one line per unit added:\n"
         "FILE(LINE,COL): Added UNIT to the ... uses clause.\n"
         "\n"
         "  --interface               into the interface uses clause\n"
         "  --implementation          into the implementation uses clause\n"
         "  --move                    move a unit used in the implementation part to the interface part\n"
         "  --no-move                 never move (without either, a terminal is asked; else no move)\n"
         "  --for IDENT               the unit that declares IDENT, as find-declaration finds it (other\n"
         "                            than FILE's own); into the part of FILE that uses IDENT first.\n"
         "                            With several such units a terminal is asked; else none is added\n"
         "  --library-path P, --browsing-path P, --project FILE\n"
         "                            with --for, the search path as find-declaration takes them\n",
         {{"--for", true},
          {"--library-path", true},
          {"--browsing-path", true},
          {"--project", true},
          {"--interface", false},
          {"--implementation", false},
          {"--move", false},
          {"--no-move", false},
          {"--json", false}}},
        {"rename-unit",
         "tolvane rename-unit FILE NEWNAME [--project FILE.dpr | --group FILE.bpg] [--yes]",
         "Saves the unit FILE as NEWNAME (a unit name, or a path ending in one; the extension stays,\n"
         "so Core.Utils is Core.Utils.pas), with a project corrects the references to it in the\n"
         "project's uses clauses, and deletes the old files and compiled unit once every file that\n"
         "names the new one is saved, as Rename Unit does. One line per replacement:\n"
         "FILE(LINE,COL): Replaced OLD with NEW; a project's file that cannot be read is a problem.\n"
         "\n"
         "  --project FILE            the project whose files are corrected (.dpr, .dpk, .lpr, .lpi, .lpk)\n"
         "  --group FILE              a project group; its active project is corrected\n"
         "  --yes                     answer yes: correct the references, delete read-only old files\n"
         "                            (without it a terminal is asked; else nothing is changed)\n",
         {{"--project", true}, {"--group", true}, {"--yes", false}, {"--json", false}}},
        {"find-project",
         "tolvane find-project [--path DIR]... NAME...",
         "Prints the project, package or group file Find Project gives for each NAME typed,\n"
         "searched under the folders Find Project keeps (with all their subfolders). With no folder\n"
         "to search the command refuses and says so; a --path that is not a folder is a bad argument.\n"
         "\n"
         "  --path DIR                a folder to search instead of the kept ones (repeatable)\n",
         {{"--path", true}, {"--json", false}}},
        {"lsp",
         "tolvane lsp",
         "Runs a language server (LSP 3.17) on standard input and output for editors: workspace/symbol\n"
         "finds unit files as Find Unit does, definition goes from a uses entry to the unit's file,\n"
         "code actions add the unit a name reached through it needs (Lib.Proc) and move a unit to the\n"
         "interface uses clause, as Add Unit does, rename of a unit's heading (or of its file in the\n"
         "editor) renames it and corrects the project, as Rename Unit does, and the commands\n"
         "tolvane.findUnit, tolvane.addUnit and tolvane.renameUnit do what these commands do. The\n"
         "editor applies every change; the server writes no file. The workspace's project (.lpi, .lpr,\n"
         ".dpr, .dpk) is opened; initializationOptions may name it (project) and replace the paths\n"
         "(libraryPath, browsingPath) and extensions (extensions). Its log goes to the editor.\n"
         "\n"
         "  -h, --help                this text\n"
         "\n"
         "Exit code 0 after the editor's shutdown, 1 when the input ends or exit comes before it,\n"
         "2 for bad arguments.\n",
         {}},
    };
    // The static list outlives the call, which is what makes returning it by reference valid.
    return List;
}

// The caller picks the stream, so the same text can serve as requested output or go to standard
// error beside a complaint. The stream is neither opened nor closed here.
void PrintOverview(FILE* To) {
    std::fprintf(To, "The IDE's Tolvane commands without a window.\n\n");
    // Only the usage is printed, not the long help. It is passed as an argument, not as the
    // format, so a percent sign in a usage would print as it stands. The two spaces go before the
    // first line alone; find-unit's second form brings its own indent after its line break.
    for (const TCommand& Command : Commands()) std::fprintf(To, "  %s\n", Command.Usage);
    // --version is no entry of Commands, so the loop doesn't print it and FindCommand doesn't find
    // it; its line is written here by hand.
    std::fprintf(To, "  tolvane --version\n");
    std::fprintf(To, "\n'tolvane COMMAND --help' tells more of each.\n");
}

// The name must match exactly, letter case included: "find-unit" is found, while "find",
// "Find-Unit" and an empty name are not. Should two entries share a name, the first is returned
// and the second can't be reached.
const TCommand* FindCommand(const std::string& Name) {
    // Command has to be a reference: its address is returned, and the address of a copy would
    // dangle once the loop ends.
    for (const TCommand& Command : Commands())
        if (Name == Command.Name) return &Command;
    // An unknown name is an ordinary result, not an exception, so callers must test for null
    // before they use the pointer.
    return nullptr;
}
