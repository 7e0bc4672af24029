// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/fab_model_source.h"

#include "core/regular_file.h"

#include <tiny_gltf.h>

#include <cctype>
#include <cstring>
#include <limits>
#include <exception>
#include <filesystem>
#include <string_view>

namespace cinequill {

namespace {

// What the file callbacks share while one model loads.
struct Confinement {
    std::string folder;  // the model file's folder, absolute, without a trailing slash
    const FabModelLimits* limits = nullptr;
    std::uint64_t bytesRead = 0;  // the model file and every file read for it
    std::string refusal;          // the first file refused, and why
};

// tinygltf asks for "<folder>/<uri>" (and, failing that, for "./<uri>" beside whatever the
// working folder is, which is never answered). The uri it hands over is percent-decoded.
std::optional<std::string> relativeToFolder(const Confinement& c, const std::string& path)
{
    if (path.size() <= c.folder.size() + 1 || path.compare(0, c.folder.size(), c.folder) != 0 ||
        path[c.folder.size()] != '/')
        return std::nullopt;
    return path.substr(c.folder.size() + 1);
}

bool fileExists(const std::string& path, void* user)
{
    // Whether it may be read is for readWholeFile to find out, once, with the reason kept.
    return relativeToFolder(*static_cast<const Confinement*>(user), path).has_value();
}

std::string expandFilePath(const std::string& path, void*)
{
    return path;  // no "~", no variables: a model names files beside it
}

bool readWholeFile(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* user)
{
    Confinement& c = *static_cast<Confinement*>(user);
    const std::optional<std::string> relative = relativeToFolder(c, path);
    const auto refuse = [&](const std::string& why) {
        *error = why;
        if (c.refusal.empty())
            c.refusal = "refers to \"" + relative.value_or(path) + "\", which " + why;
        return false;
    };
    if (!relative)
        return refuse("is outside its folder");
    if (c.bytesRead >= c.limits->maxTotalBytes)
        return refuse("is past the " + korvana::byteSizeText(c.limits->maxTotalBytes) + " a model may read");
    korvana::RegularFileRead read = korvana::readRegularFileIn(c.folder, *relative, c.limits->maxFileBytes);
    if (!read.bytes) {
        // A missing file is only missing: the model goes without it (or fails, if it needs it).
        if (read.missing) {
            *error = read.error;
            return false;
        }
        return refuse(read.error);
    }
    c.bytesRead += read.bytes->size();
    if (c.bytesRead > c.limits->maxTotalBytes)
        return refuse("is past the " + korvana::byteSizeText(c.limits->maxTotalBytes) + " a model may read");
    out->assign(read.bytes->begin(), read.bytes->end());
    return true;
}

bool writeWholeFile(std::string* error, const std::string&, const std::vector<unsigned char>&, void*)
{
    *error = "models are only read";
    return false;
}

// The nesting and the number of values of a JSON text, counted without parsing it: tinygltf
// turns what it parses into trees recursively, and a parsed tree takes many times the text.
std::optional<std::string> checkJsonShape(std::string_view text, const FabModelLimits& limits)
{
    if (text.size() > limits.maxJsonBytes)
        return "its JSON is larger than " + korvana::byteSizeText(limits.maxJsonBytes);
    int depth = 0;
    std::size_t values = 1;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > limits.maxJsonDepth)
                return "its JSON nests deeper than " + std::to_string(limits.maxJsonDepth) + " levels";
            break;
        case ']':
        case '}': --depth; break;
        case ',':
            if (++values > limits.maxJsonValues)
                return "its JSON holds more than " + std::to_string(limits.maxJsonValues) + " values";
            break;
        default: break;
        }
    }
    return std::nullopt;
}

std::uint32_t word(const std::string& bytes, std::size_t at)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;  // little-endian, as the file and this machine are
}

// The JSON chunk of a binary model, after checking the chunks' lengths against the file (more
// strictly than tinygltf, which lets the binary chunk reach 8 bytes past the file's end).
std::optional<std::string_view> glbJson(const std::string& bytes, std::string& error)
{
    if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) {
        error = "not a binary glTF file";
        return std::nullopt;
    }
    const std::uint64_t length = word(bytes, 8);
    const std::uint64_t jsonEnd = 20 + static_cast<std::uint64_t>(word(bytes, 12));
    if (length > bytes.size() || jsonEnd > length) {
        error = "its chunks do not fit the file";
        return std::nullopt;
    }
    if (jsonEnd < length && (jsonEnd + 8 > length || jsonEnd + 8 + word(bytes, static_cast<std::size_t>(jsonEnd)) > length)) {
        error = "its chunks do not fit the file";
        return std::nullopt;
    }
    return std::string_view(bytes).substr(20, static_cast<std::size_t>(jsonEnd - 20));
}

std::string trimmed(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

}  // namespace

std::optional<std::string> loadFabModelSource(const std::string& path, const FabModelLimits& limits,
                                              tinygltf::Model& model)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec)
        return ec.message();
    const korvana::RegularFileRead file = korvana::readRegularFile(absolute.string(), limits.maxFileBytes);
    if (!file.bytes)
        return "the file " + file.error;
    const std::string& bytes = *file.bytes;
    if (bytes.size() > std::numeric_limits<unsigned int>::max())  // all tinygltf takes
        return "the file is larger than 4 GiB";

    const bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    std::string_view json = bytes;
    if (binary) {
        std::string error;
        const std::optional<std::string_view> chunk = glbJson(bytes, error);
        if (!chunk)
            return error;
        json = *chunk;
    }
    if (std::optional<std::string> error = checkJsonShape(json, limits))
        return error;

    Confinement confinement;
    confinement.folder = absolute.parent_path().string();
    confinement.limits = &limits;
    confinement.bytesRead = bytes.size();
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({&fileExists, &expandFilePath, &readWholeFile, &writeWholeFile, &confinement});
    // Images are never decoded: a file with textures goes to the full importer.
    loader.SetImageLoader([](tinygltf::Image*, int, std::string*, std::string*, int, int, const unsigned char*, int,
                             void*) { return true; },
                          nullptr);
    std::string error, warning;
    bool loaded = false;
    try {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto size = static_cast<unsigned int>(bytes.size());
        loaded = binary ? loader.LoadBinaryFromMemory(&model, &error, &warning, data, size, confinement.folder)
                        : loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(), size, confinement.folder);
    } catch (const std::exception& e) {
        error = e.what();
        loaded = false;
    }
    // A refused file fails the model even where tinygltf would carry on without it (an image):
    // the full importer, which reads the file again, must never be handed such a model.
    if (!confinement.refusal.empty())
        return confinement.refusal;
    if (!loaded)
        return error.empty() ? std::string("not a glTF file") : trimmed(error);
    return std::nullopt;
}

}  // namespace cinequill
