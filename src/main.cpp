/*
 * Turns the command line into one of four outcomes, tested in this order: a parse error (exit code
 * 2), the help text (0), the chart command, or the game, the last two giving their own exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/launch_options.h"
#include "app/game_app.h"
#include "import/chart_command.h"

int main(int argc, char** argv) {
    // Skips argv[0], which by convention is the program's name.
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseLaunchOptions(args);
    if (!parsed.error.empty()) {
        // One line: the usage would bury it.
        std::fprintf(stderr, "tamboro: %s (tamboro --help lists the options)\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(LaunchUsage(), stdout);
        return 0;
    }
    if (!parsed.options.chartFile.empty())
        return RunChartCommand(parsed.options.chartFile, parsed.options.chartLevel);
    return RunGame(parsed.options);
}
