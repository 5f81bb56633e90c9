// The rule that tells switches from paths, on arbitrary argument lists (zero bytes separate them).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += char(data[i]);
    }
    const fw::CommandLine cl(args);
    size_t switches = 0;
    for (const auto& a : args) switches += fw::CommandLine::IsSwitchArgument(a) ? 1 : 0;
    if (switches + cl.Paths().size() != args.size()) std::abort();
    for (const auto& p : cl.Paths())
        if (!p.empty() && p[0] == '-') std::abort();  // "-" always starts a switch argument
    (void)cl.HasSwitch("/DO");
    (void)cl.HasSwitch(std::string(reinterpret_cast<const char*>(data), size > 8 ? 8 : size));
    return 0;
}
