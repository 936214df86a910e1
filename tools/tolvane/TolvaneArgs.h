#pragma once
// The command line of one subcommand: its flags (each either a switch or a
// flag with a value, "--flag VALUE" or "--flag=VALUE", possibly repeated) and
// its other arguments in order; "--" ends the flags.
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// Bad arguments: the message says what, the program answers exit code 2.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TFlagSpec {
    const char* Name;  // with its dashes: "--library-path"
    bool TakesValue;
};

class TArgs {
public:
    // Raises EUsage for a flag not in Specs or one missing its value.
    TArgs(const std::vector<std::string>& Args, const std::vector<TFlagSpec>& Specs);

    const std::vector<std::string>& Positional() const { return FPositional; }
    bool Has(const std::string& Flag) const { return FSwitches.count(Flag) || FValues.count(Flag); }
    // The last value given, or Default.
    std::string Value(const std::string& Flag, const std::string& Default = "") const;
    std::vector<std::string> Values(const std::string& Flag) const;
    // Raises EUsage when both were given.
    void Exclusive(const std::string& A, const std::string& B) const;

private:
    std::vector<std::string> FPositional;
    std::set<std::string> FSwitches;
    std::map<std::string, std::vector<std::string>> FValues;
};
