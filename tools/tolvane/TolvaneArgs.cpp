/*
 * Sorts the arguments of one subcommand into positionals, switches and flag values in one pass of
 * the constructor, raising EUsage for what the specs do not allow; the lookups afterwards only
 * read the result.
 */
#include "tools/tolvane/TolvaneArgs.h"

#include <algorithm>

TArgs::TArgs(const std::vector<std::string>& Args, const std::vector<TFlagSpec>& Specs) {
    for (size_t I = 0; I < Args.size(); ++I) {
        const std::string& Arg = Args[I];
        if (Arg == "--") {
            FPositional.insert(FPositional.end(), Args.begin() + long(I) + 1, Args.end());
            break;
        }
        // An empty string and a lone "-" count as positionals.
        if (Arg.size() < 2 || Arg[0] != '-') {
            FPositional.push_back(Arg);
            continue;
        }
        const size_t Equals = Arg.find('=');
        // Splits at the first "=": "--path=a=b" gives "--path" and "a=b". Without one, Equals is
        // npos and Name is the whole argument.
        const std::string Name = Arg.substr(0, Equals);
        auto Spec = std::find_if(Specs.begin(), Specs.end(), [&](const TFlagSpec& S) { return Name == S.Name; });
        if (Spec == Specs.end()) throw EUsage("unknown option '" + Name + "'");
        if (!Spec->TakesValue) {
            if (Equals != std::string::npos) throw EUsage("option '" + Name + "' takes no value");
            FSwitches.insert(Name);
        } else if (Equals != std::string::npos) {
            FValues[Name].push_back(Arg.substr(Equals + 1));
        } else if (I + 1 < Args.size()) {
            // The next argument is taken whatever it looks like, a leading dash included, and the
            // loop then skips it.
            FValues[Name].push_back(Args[++I]);
        } else {
            throw EUsage("option '" + Name + "' needs a value");
        }
    }
}

std::string TArgs::Value(const std::string& Flag, const std::string& Default) const {
    auto Found = FValues.find(Flag);
    // back() has something to return: an entry is made only together with its first value.
    return Found == FValues.end() ? Default : Found->second.back();
}

std::vector<std::string> TArgs::Values(const std::string& Flag) const {
    auto Found = FValues.find(Flag);
    return Found == FValues.end() ? std::vector<std::string>() : Found->second;
}

void TArgs::Exclusive(const std::string& A, const std::string& B) const {
    if (Has(A) && Has(B)) throw EUsage("'" + A + "' and '" + B + "' exclude each other");
}
