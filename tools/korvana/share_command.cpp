// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana share encode|decode|room|example: share codes of blueprint documents from the command
// line.
#include "cli_args.h"
#include "command.h"

#include "blueprint/korvana_3d_blueprint.h"
#include "share/room_link.h"
#include "share/share_codec.h"
#include "suite/korvana_app_id.h"

#include <cstdio>
#include <string>

namespace {

using korvana::cli::Args;

constexpr const char* kUsage =
    "usage: korvana share encode [FILE|-]\n"
    "       korvana share decode TEXT|-\n"
    "       korvana share room [--app BUNDLE-ID] [--preview-host HOST] [--relay-host HOST] TEXT|-\n"
    "       korvana share example\n"
    "\n"
    "encode  reads a blueprint document (JSON) from FILE or stdin and prints its share code,\n"
    "        deep link, payload and JSON sizes, digest prefix, validity and notes.\n"
    "decode  reads a share code, a deep link or any text with \"code=\" + code (from the\n"
    "        argument or stdin) and prints the blueprint's canonical JSON and a newline.\n"
    "room    prints the browser room code and its preview and relay URLs for the blueprint in\n"
    "        the share code TEXT. --app picks the product whose name starts the room code\n"
    "        (default com.korvana.sonvarapro); --preview-host and --relay-host take the\n"
    "        place of the room preview and relay hosts (host names, with an optional :port).\n"
    "example prints a blueprint document to start from: the application's own room at its\n"
    "        defaults, as `korvana share example | korvana share encode` takes it.\n"
    "\n"
    "A blueprint document is a JSON object with every one of these keys:\n"
    "  schemaVersion  1\n"
    "  kind           the scene kind: roomLayout for a home cinema room\n"
    "  title          text: the room's name\n"
    "  presetID       text: the room's lighting preset, ambient or blackout\n"
    "  parameters     an object of numbers (screenIn: the screen diagonal in inches,\n"
    "                 seatFt: the seating distance in feet, throw: the projector's throw ratio)\n"
    "  flags          an object of true/false (blackout, recliners, atmos)\n"
    "  nodes          a list of placed objects {kind, x, y, z, yawDeg, scale}, often empty\n"
    "\n"
    "Exit status: 0 success, 1 the input is not a blueprint or share code, 2 wrong usage.\n";

// The application's room at its defaults: what it shares before anything is changed.
korvana::Korvana3DBlueprint exampleBlueprint()
{
    return korvana::Korvana3DBlueprint(1, korvana::BlueprintSceneKind::roomLayout, "Cinequill 135\" \xC2\xB7 7.1.4 Atmos",
                                       "blackout", {{"screenIn", 135.0}, {"seatFt", 12.0}, {"throw", 1.38}},
                                       {{"blackout", true}, {"recliners", true}, {"atmos", true}}, {});
}

constexpr const char* kInvalidCode = "Invalid or incomplete KV3D share code.";

std::optional<std::string> textArgument(const std::vector<std::string>& words, const char* command)
{
    if (words.empty()) {
        std::fprintf(stderr, "korvana %s: missing TEXT\n\n%s", command, kUsage);
        return std::nullopt;
    }
    if (words.size() == 1 && words[0] == "-")
        return korvana::cli::readInput("-", korvana::cli::kShareCodeCap, command);
    // Unquoted words of a pasted sentence come back together.
    std::string text;
    for (const auto& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

int runEncode(const Args& args)
{
    const auto options = korvana::cli::parseOptions(args, {}, "share encode");
    if (!options)
        return 2;
    if (options->positional.size() > 1) {
        std::fprintf(stderr, "korvana share encode: one FILE at most\n\n%s", kUsage);
        return 2;
    }
    const std::string path = options->positional.empty() ? "-" : options->positional[0];
    const auto bytes = korvana::cli::readInput(path, korvana::cli::kBlueprintCap, "share encode");
    if (!bytes)
        return 1;
    const auto blueprint = korvana::blueprintFromJSON(*bytes);
    if (!blueprint) {
        std::fprintf(stderr,
                     "korvana share encode: %s is not a blueprint document (see korvana share --help; "
                     "korvana share example prints one)\n",
                     path == "-" ? "the input" : ("'" + path + "'").c_str());
        return 1;
    }
    const auto package = korvana::KorvanaUGCShareCodec::encode(*blueprint);
    std::printf("shareCode: %s\n", package.shareCode.c_str());
    std::printf("deepLinkURL: %s\n", package.deepLinkURL.c_str());
    std::printf("compressedBytes: %lld\n", static_cast<long long>(package.compressedBytes));
    std::printf("rawJSONBytes: %lld\n", static_cast<long long>(package.rawJSONBytes));
    std::printf("sha256Prefix: %s\n", package.sha256Prefix.c_str());
    std::printf("isValid: %s\n", package.isValid ? "true" : "false");
    for (const auto& note : package.validationNotes)
        std::printf("note: %s\n", note.c_str());
    return package.shareCode.empty() ? 1 : 0;
}

int runDecode(const Args& args)
{
    const auto options = korvana::cli::parseOptions(args, {}, "share decode");
    if (!options)
        return 2;
    const auto text = textArgument(options->positional, "share decode");
    if (!text)
        return options->positional.empty() ? 2 : 1;
    const auto blueprint = korvana::KorvanaUGCShareCodec::decode(*text);
    const auto json = blueprint ? korvana::blueprintToJSON(*blueprint) : std::nullopt;
    if (!json) {
        std::fprintf(stderr, "%s\n", kInvalidCode);
        return 1;
    }
    std::fwrite(json->data(), 1, json->size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

int runRoom(const Args& args)
{
    const auto options =
        korvana::cli::parseOptions(args, {"--app", "--preview-host", "--relay-host"}, "share room");
    if (!options)
        return 2;
    auto app = korvana::KorvanaAppID::sonvaraPro;
    if (const auto raw = options->value("--app")) {
        const auto found = korvana::appIDFromRawValue(*raw);
        if (!found) {
            std::fprintf(stderr, "korvana share room: unknown product '%s'\n", raw->c_str());
            return 2;
        }
        app = *found;
    }
    for (const char* name : {"--preview-host", "--relay-host"}) {
        const auto host = options->value(name);
        if (host && !korvana::RoomLinkHosts::isPlainHostName(*host)) {
            std::fprintf(stderr, "korvana share room: %s wants a host name such as rooms.example.org\n", name);
            return 2;
        }
    }
    const auto hosts = korvana::RoomLinkHosts::fromSettings(options->value("--preview-host"), options->value("--relay-host"));
    const auto text = textArgument(options->positional, "share room");
    if (!text)
        return options->positional.empty() ? 2 : 1;
    const auto blueprint = korvana::KorvanaUGCShareCodec::decode(*text);
    if (!blueprint) {
        std::fprintf(stderr, "%s\n", kInvalidCode);
        return 1;
    }
    const auto invite = korvana::KorvanaCloudflareRoomLink::makeInvite(
        korvana::displayName(app).substr(0, 3), *blueprint, hosts);
    std::printf("roomCode: %s\n", invite.roomCode.c_str());
    std::printf("previewURL: %s\n", invite.previewURL.c_str());
    std::printf("relayWebSocketURL: %s\n", invite.relayWebSocketURL.c_str());
    return 0;
}

int runExample(const Args& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "korvana share example: takes no arguments, not '%s'\n\n%s", args[0].c_str(), kUsage);
        return 2;
    }
    const auto json = korvana::blueprintToJSON(exampleBlueprint());
    if (!json)
        return 1;
    std::printf("%s\n", json->c_str());
    return 0;
}

int runShare(const Args& args)
{
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (korvana::cli::wantsHelp(args)) {
        std::fputs(kUsage, stdout);
        if (const auto json = korvana::blueprintToJSON(exampleBlueprint()))
            std::printf("\nAn example document (korvana share example):\n  %s\n", json->c_str());
        return 0;
    }
    const Args rest(args.begin() + 1, args.end());
    if (args[0] == "encode")
        return runEncode(rest);
    if (args[0] == "decode")
        return runDecode(rest);
    if (args[0] == "room")
        return runRoom(rest);
    if (args[0] == "example")
        return runExample(rest);
    std::fprintf(stderr, "korvana share: unknown subcommand '%s'\n\n%s", args[0].c_str(), kUsage);
    return 2;
}

}  // namespace

KORVANA_COMMAND(share, "share encode|decode|room|example ...", "share codes of blueprint documents", runShare);
