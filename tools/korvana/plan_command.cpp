// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana plan: the room planner from the command line: check a plan seat by seat, print the
// default plan, draw the mounting sheet and its drawings as SVG, the drawing for CAD as DXF and
// the room as a glTF model, model the bass at every seat.
#include "cli_args.h"
#include "command.h"

#include "planner/bass.h"
#include "planner/bass_json.h"
#include "planner/bass_model.h"
#include "planner/bass_text.h"
#include "planner/cad/dxf_drawing.h"
#include "planner/cad/gltf_model.h"
#include "planner/plan_json.h"
#include "planner/positions.h"
#include "planner/report.h"
#include "planner/report_json.h"
#include "planner/report_text.h"
#include "planner/sheet/drawing_svg.h"
#include "planner/sheet/mounting_sheet.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace {

namespace planner = cinequill::planner;

constexpr const char* kUsage =
    "usage: korvana plan check PLAN.json [--json]\n"
    "       korvana plan example\n"
    "       korvana plan sheet PLAN.json -o sheet.pdf [--units ft|m] [--paper a4|letter] [--csv]\n"
    "       korvana plan svg PLAN.json -o plan.svg [--view plan|section] [--units ft|m] [--paper a4|letter]\n"
    "       korvana plan dxf PLAN.json -o plan.dxf\n"
    "       korvana plan gltf PLAN.json -o room.glb\n"
    "       korvana plan bass PLAN.json [--csv]\n"
    "\n"
    "check    every seat checked (viewing angle, sightlines over the heads in front, the\n"
    "         projector beam, speaker angles and the heads in their way) and the room's summary\n"
    "         (projector, risers, room modes, first reflections), opening with the verdict for\n"
    "         the room and each row; --json prints the report as canonical JSON (SI units),\n"
    "         with the bass at every seat.\n"
    "example  the default plan, every key at its default; a starting point for your own.\n"
    "sheet    the four-page mounting sheet as PDF: plan view and section to scale, the\n"
    "         tape-measure positions, the seat checks and room modes, the bass at every seat.\n"
    "         Units and paper follow the locale unless given. --csv also prints the position\n"
    "         table as CSV (then -o may be left out).\n"
    "svg      the sheet's plan view (or, with --view section, its section) as SVG, at the\n"
    "         sheet's scale for the paper, width and height in millimetres.\n"
    "dxf      the plan view and the section side by side as a DXF R2000 drawing in\n"
    "         millimetres, one layer per kind of thing, with dimensions, for CAD programs.\n"
    "gltf     the room as a binary glTF 2.0 model in metres, y up: walls, screen, risers,\n"
    "         seats, speakers, subwoofers and projector as named nodes.\n"
    "bass     how alike the seats' bass is from 20 to 80 Hz with the plan's subwoofers, with\n"
    "         the standard placements and with the suggested ones (the room's modes); --csv\n"
    "         prints every seat's level from 20 to 200 Hz instead, one column per seat.\n"
    "\n"
    "A file given to -o is replaced only once it is complete; a folder, device or FIFO\n"
    "there is refused.\n"
    "\n"
    "PLAN.json may be - for stdin. Exit status: 0 done, 1 a refused plan or an unwritable\n"
    "file, 2 wrong usage.\n";

// Takes a valueless flag out of args; true when it was there.
bool takeFlag(korvana::cli::Args& args, const std::string& flag)
{
    const auto it = std::remove(args.begin(), args.end(), flag);
    const bool found = it != args.end();
    args.erase(it, args.end());
    return found;
}

std::optional<planner::Plan> loadPlan(const std::string& path)
{
    const auto bytes = korvana::cli::readInput(path, korvana::cli::kPlanCap, "plan");
    if (!bytes)
        return std::nullopt;
    auto result = planner::readPlanJson(*bytes);
    if (!result.plan) {
        std::fprintf(stderr, "korvana plan: %s: %s\n", path.c_str(), result.error.c_str());
        return std::nullopt;
    }
    return std::move(result.plan);
}

int usageError(const char* what, const std::string& word)
{
    std::fprintf(stderr, "korvana plan: %s '%s'\n\n%s", what, word.c_str(), kUsage);
    return 2;
}

int runCheck(korvana::cli::Args args)
{
    const bool json = takeFlag(args, "--json");
    const auto options = korvana::cli::parseOptions(args, {}, "plan");
    if (!options)
        return 2;
    if (options->positional.size() != 1)
        return usageError("check takes one plan file, not", std::to_string(options->positional.size()));
    const auto plan = loadPlan(options->positional[0]);
    if (!plan)
        return 1;
    const planner::PlanReport report = planner::computeReport(*plan);
    // Made whichever way the report is printed, so that a plan whose figures overflow a double
    // is refused the same way by both.
    const auto text = planner::writeReportJson(report);
    if (!text) {
        std::fprintf(stderr, "korvana plan: %s: the report holds a number too large to compute (a value of the plan "
                             "is far beyond any room)\n",
                     options->positional[0].c_str());
        return 1;
    }
    if (!json) {
        std::fputs(planner::reportText(*plan, report).c_str(), stdout);
        return 0;
    }
    const auto withBass = planner::writeReportJson(report, planner::fullBassReport(*plan));
    if (!withBass) {
        std::fprintf(stderr, "korvana plan: %s: the bass holds a number too large to compute\n",
                     options->positional[0].c_str());
        return 1;
    }
    std::printf("%s\n", withBass->c_str());
    return 0;
}

int runExample(const korvana::cli::Args& args)
{
    if (!args.empty())
        return usageError("example takes no arguments, not", args[0]);
    std::printf("%s\n", planner::writePlanJson(planner::Plan{})->c_str());
    return 0;
}

// --units and --paper, the locale's when not given; nothing (after a usage message) when one
// has a value it does not take.
struct PrintOptions {
    planner::LengthUnit units;
    planner::PaperSize paper;
};

std::optional<PrintOptions> printOptions(const korvana::cli::Options& options)
{
    PrintOptions out{planner::localeUnits(), planner::localePaper()};
    if (const auto units = options.value("--units")) {
        if (*units == "ft")
            out.units = planner::LengthUnit::Feet;
        else if (*units == "m")
            out.units = planner::LengthUnit::Metres;
        else {
            usageError("--units takes ft or m, not", *units);
            return std::nullopt;
        }
    }
    if (const auto paper = options.value("--paper")) {
        if (*paper == "a4")
            out.paper = planner::PaperSize::A4;
        else if (*paper == "letter")
            out.paper = planner::PaperSize::Letter;
        else {
            usageError("--paper takes a4 or letter, not", *paper);
            return std::nullopt;
        }
    }
    return out;
}

int runSheet(korvana::cli::Args args)
{
    const bool csv = takeFlag(args, "--csv");
    const auto options = korvana::cli::parseOptions(args, {"-o", "--units", "--paper"}, "plan");
    if (!options)
        return 2;
    if (options->positional.size() != 1)
        return usageError("sheet takes one plan file, not", std::to_string(options->positional.size()));
    const auto output = options->value("-o");
    if (!output && !csv)
        return usageError("sheet needs", "-o sheet.pdf");
    const auto print = printOptions(*options);
    if (!print)
        return 2;
    const planner::SheetOptions sheet{print->units, print->paper};
    const auto plan = loadPlan(options->positional[0]);
    if (!plan)
        return 1;
    if (output) {
        if (const auto error = planner::writeMountingSheet(*plan, *output, sheet)) {
            std::fprintf(stderr, "korvana plan: %s\n", error->c_str());
            return 1;
        }
    }
    if (csv)
        std::fputs(planner::mountingPositionsCsv(*plan, sheet.units).c_str(), stdout);
    return 0;
}

int runSvg(const korvana::cli::Args& args)
{
    const auto options = korvana::cli::parseOptions(args, {"-o", "--view", "--units", "--paper"}, "plan");
    if (!options)
        return 2;
    if (options->positional.size() != 1)
        return usageError("svg takes one plan file, not", std::to_string(options->positional.size()));
    const auto output = options->value("-o");
    if (!output)
        return usageError("svg needs", "-o plan.svg");
    const auto print = printOptions(*options);
    if (!print)
        return 2;
    planner::DrawingOptions drawing{print->units, print->paper, planner::DrawingView::Plan};
    if (const auto view = options->value("--view")) {
        if (*view == "section")
            drawing.view = planner::DrawingView::Section;
        else if (*view != "plan")
            return usageError("--view takes plan or section, not", *view);
    }
    const auto plan = loadPlan(options->positional[0]);
    if (!plan)
        return 1;
    if (const auto error = planner::writeDrawingSvg(*plan, *output, drawing)) {
        std::fprintf(stderr, "korvana plan: %s\n", error->c_str());
        return 1;
    }
    return 0;
}

// plan dxf and plan gltf: one plan in, one file out.
using PlanWriter = std::optional<std::string> (*)(const planner::Plan&, const std::string&);
int runExport(const korvana::cli::Args& args, const std::string& command, const std::string& example, PlanWriter write)
{
    const auto options = korvana::cli::parseOptions(args, {"-o"}, "plan");
    if (!options)
        return 2;
    if (options->positional.size() != 1)
        return usageError((command + " takes one plan file, not").c_str(), std::to_string(options->positional.size()));
    const auto output = options->value("-o");
    if (!output)
        return usageError((command + " needs").c_str(), "-o " + example);
    const auto plan = loadPlan(options->positional[0]);
    if (!plan)
        return 1;
    if (const auto error = write(*plan, *output)) {
        std::fprintf(stderr, "korvana plan: %s\n", error->c_str());
        return 1;
    }
    return 0;
}

int runBass(korvana::cli::Args args)
{
    const bool csv = takeFlag(args, "--csv");
    const auto options = korvana::cli::parseOptions(args, {}, "plan");
    if (!options)
        return 2;
    if (options->positional.size() != 1)
        return usageError("bass takes one plan file, not", std::to_string(options->positional.size()));
    const auto plan = loadPlan(options->positional[0]);
    if (!plan)
        return 1;
    // Nothing stops these sums, so each has its result.
    const auto bass = csv ? *planner::computeBass(*plan) : planner::fullBassReport(*plan);
    std::fputs((csv ? planner::bassCsv(bass) : planner::bassText(*plan, bass)).c_str(), stdout);
    return 0;
}

int runPlan(const korvana::cli::Args& args)
{
    if (korvana::cli::wantsHelp(args)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const korvana::cli::Args rest(args.begin() + 1, args.end());
    if (args[0] == "check")
        return runCheck(rest);
    if (args[0] == "example")
        return runExample(rest);
    if (args[0] == "sheet")
        return runSheet(rest);
    if (args[0] == "svg")
        return runSvg(rest);
    if (args[0] == "dxf")
        return runExport(rest, "dxf", "plan.dxf", planner::writeDxfDrawing);
    if (args[0] == "gltf")
        return runExport(rest, "gltf", "room.glb", planner::writeGltfModel);
    if (args[0] == "bass")
        return runBass(rest);
    return usageError("unknown plan command", args[0]);
}

}  // namespace

KORVANA_COMMAND(plan, "plan check|example|sheet|svg|dxf|gltf|bass PLAN.json ...",
                "the room planner: seat-by-seat checks, the mounting sheet and its drawings, the bass at every seat",
                runPlan);
