/*
 * Adds the plot subcommand, which decodes a Pronto code, draws it as SVG and writes the picture to
 * a file or to stdout. An error in decoding does not always end the run: after a framing problem
 * the picture is still written, and the error is reported afterwards. Exit code 1 can therefore
 * come with a new picture or without one.
 */
#include <iostream>
#include <memory>
#include <string>

#include "batch/message.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "files/output_file.h"
#include "cli/svg_plot.h"
#include "pronto/code_reading.h"

namespace lumitel::cli {

namespace {

struct PlotArguments {
    bool twoLevel = false;
    std::string code;
    std::string output;
};

int RunPlot(const PlotArguments& args) {
    TelegramReading reading = DecodeTelegramCode(args.code);
    // Errors other than framing problems stop here, before the output is touched, so an existing
    // file keeps its content.
    if (reading.error && !IsFramingProblem(reading.error.problem)) {
        Message(std::cerr) << "lumitel-cli plot: " << reading.error.message;
        return 1;
    }
    std::string svg = PlotSvg(reading, args.twoLevel ? 1 : 0);
    // A file named "-" cannot be written under that bare name, since it stands for stdout. With
    // other names an existing file is replaced.
    if (args.output == "-") {
        WriteBinaryStdout(svg);
    } else if (files::OutputOutcome out = files::WriteOutputFile(args.output, svg, files::Existing::Replace);
               out.result != files::OutputResult::Written) {
        Message(std::cerr) << "lumitel-cli plot: cannot write '" << args.output << "' (" << out.why
                           << "); a file of that name is as it was";
        return 1;
    }
    // The picture shows how far the code goes; the exit code still tells.
    if (reading.error) {
        Message(std::cerr) << "lumitel-cli plot: " << reading.error.message;
        return 1;
    }
    return 0;
}

}  // namespace

void AddPlotCommand(CLI::App& app, int& exitCode) {
    // Shared with the callback, which runs during parsing, when this function has long returned.
    auto args = std::make_shared<PlotArguments>();
    CLI::App* plot = app.add_subcommand(
        "plot", "Draw a code as an SVG timeline of the carrier, its frames marked");
    plot->add_flag("--two-level", args->twoLevel,
                   "Show group addresses in two levels (GADual non-zero)");
    plot->add_option("-o,--output", args->output, "SVG file to write; - for stdout")->required();
    plot->add_option("CODE", args->code, "The Pronto code, as one argument (quoted)")->required();
    plot->footer(
        "A valid Pronto code that is no telegram is still drawn as far as it is framed, and the "
        "exit code is 1.");
    plot->callback([args, &exitCode] { exitCode = RunPlot(*args); });
}

}  // namespace lumitel::cli
