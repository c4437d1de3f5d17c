#pragma once
#include <string>

// `tamboro --chart FILE [--level L]`: analyses one audio file and prints the chart it makes as
// one JSON line on stdout. Reads nothing of the player's data and writes nothing. Returns the
// process's exit code: 0, or 3 when the file cannot become a song (one line on stderr says why).
int RunChartCommand(const std::string& file, const std::string& level);
