/*
 * Parses the level, analyses the audio file, makes the chart and prints it as JSON, stopping at
 * the first step that fails.
 */
#include "import/chart_command.h"

#include <cstdio>

#include "import/auto_chart.h"
#include "platform/audio/music_analysis.h"

int RunChartCommand(const std::string& file, const std::string& levelName) {
    ChartLevel level = ChartLevel::Hard;
    // Checked before the analysis, so a bad name returns 2 without the file being read.
    if (!ParseChartLevel(levelName, level)) {
        std::fprintf(stderr, "tamboro: --level needs easy, medium or hard\n");
        return 2;
    }
    const Engine::MusicAnalysis analysis = Engine::AnalyseMusic(file);
    if (!analysis.ok()) {
        std::fprintf(stderr, "tamboro: %s: %s\n", file.c_str(), analysis.error.c_str());
        return 3;
    }
    const std::string json = AutoChartJson(MakeAutoChart(analysis, level));
    std::printf("%s\n", json.c_str());
    return 0;
}
