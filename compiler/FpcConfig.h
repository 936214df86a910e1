#pragma once
// The Free Pascal compiler's configuration (fpc.cfg) read as the compiler reads it on Unix: the
// places it looks for the file, its directives and macros, and the search paths that the file
// and the command line's options give, in the compiler's order. It reads files and folders only
// and runs nothing; what the compiler says of itself is passed in.

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the compiler says of itself: `fpc -iTP -iTO -iV`, and the folder of the binary that
// `fpc -PB` names, links resolved (the compiler's own folder, ending in '/').
struct TFpcTarget {
    std::string Cpu;          // x86_64
    std::string Os;           // linux
    std::string Version;      // 3.2.2
    std::string CompilerDir;  // /usr/lib/x86_64-linux-gnu/fpc/3.2.2/

    std::string Full() const { return Cpu + "-" + Os; }  // $fpctarget
};

// The target from the words `fpc -iTP -iTO -iV` prints and the binary `fpc -PB` names; empty
// fields where the text does not hold them.
TFpcTarget ParseFpcTarget(const std::string& TargetInfo, const std::string& CompilerBinary);

// The names the compiler has defined when it reads its configuration for Target (CPUX86_64,
// LINUX, UNIX, VER3_2, ...), in capitals.
std::vector<std::string> DefaultDefines(const TFpcTarget& Target);

struct TFpcOptions {
    TFpcTarget Target;
    // The command line's options as fpc takes them: -n, -Fu, -Fi, -FN, -FU, -d, -u and @file
    // are read; any other is passed over.
    std::vector<std::string> Arguments;
    // The folder of the main source file as named on the command line ("" for none): the
    // compiler puts it in front of its unit path.
    std::string MainDir;
    // The compiler's working folder, ending in '/'; "" for this process's.
    std::string CurrentDir;
    // The environment (HOME, PPC_CONFIG_PATH, FPCDIR, LINUXUNITS, $NAME$ in a line); unset
    // answers nothing. Without it, the process's own.
    std::function<std::optional<std::string>(const std::string&)> Environment;
};

struct TFpcConfig {
    // The places the compiler says it looks for its file ("Configfile search"), in order; a
    // fpc.cfg in the working folder is taken before them and is not among them.
    std::vector<std::string> Searched;
    std::string File;               // the file read, "" when none (or -n)
    std::vector<std::string> Read;  // every file read: the file, its includes and @files
    // Absolute folders ending in '/', in the order the compiler searches them.
    std::vector<std::string> UnitPath;
    std::vector<std::string> IncludePath;
    std::vector<std::string> Namespaces;  // -FN, in the order tried
    std::string OutputDir;                // -FU, "" when not given
    std::vector<std::string> Defines;     // what is defined at the end, in capitals
    // What was passed over and why: a file that cannot be read, an include loop, an #ELSE
    // without #IFDEF, a folder that does not exist.
    std::vector<std::string> Notes;
};

// Reads the configuration the compiler would read for Options. Never throws for a file's content.
TFpcConfig ReadFpcConfig(const TFpcOptions& Options);

// Name made absolute against Base (a folder ending in '/'), '~' being HOME, "." and ".." taken
// out by the name alone, as the compiler expands a file name.
std::string ExpandFpcName(const std::string& Name, const std::string& Base, const std::string& Home);
