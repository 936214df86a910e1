#pragma once
// The installed Free Pascal compiler run as the tests' ground truth: its target, and what it
// prints with -vt / -vut for a compile in a folder with a given environment.

#include "compiler/FpcConfig.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// The installed compiler's target; nothing when fpc is not on the PATH.
std::optional<TFpcTarget> InstalledTarget();

// A test against the installed compiler, skipped without it; Target is its target.
class TWithInstalledFpc : public ::testing::Test {
protected:
    void SetUp() override {
        std::optional<TFpcTarget> Installed = InstalledTarget();
        if (!Installed) GTEST_SKIP() << "fpc is not installed";
        Target = *Installed;
    }
    TFpcTarget Target;
};

using TEnvironment = std::map<std::string, std::string>;

// Runs fpc in Dir with only Env (and PATH) set; answers what it printed, both streams.
std::string RunFpc(const std::string& Dir, const std::vector<std::string>& Args, const TEnvironment& Env);

// The lines of Output that begin with Prefix, the rest of each; a name relative to Dir made
// absolute (the compiler prints a folder under its working folder as "./sub/").
std::vector<std::string> LinesAfter(const std::string& Output, const std::string& Prefix, const std::string& Dir);

// Environment as TFpcOptions::Environment takes it.
std::function<std::optional<std::string>(const std::string&)> EnvironmentOf(const TEnvironment& Env);
