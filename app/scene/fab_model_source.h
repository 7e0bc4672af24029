// SPDX-License-Identifier: GPL-3.0-or-later
//
// The files of one model, read within FabModelLimits into tinygltf's model: the model file
// itself (a regular file of bounded size, opened so that it cannot block), its JSON checked for
// nesting and size before it is parsed, and every buffer or image it refers to read through
// file callbacks of our own that keep to the model's folder, open only regular files and count
// every byte against the limits. tinygltf's own callbacks would look beside the working folder
// too, follow any path the file names, and wait for ever on a FIFO.
//
//   tinygltf::Model model;
//   if (std::optional<std::string> error = loadFabModelSource(path, limits, model))
//       return refuse(*error);          // "refers to \"../../etc/passwd\", which is outside its folder"
#pragma once

#include "scene/fab_model_reader.h"

#include <optional>
#include <string>

namespace tinygltf {
class Model;
}

namespace cinequill {

// Parses the model at path into model; nothing when all went well, else why not.
std::optional<std::string> loadFabModelSource(const std::string& path, const FabModelLimits& limits,
                                              tinygltf::Model& model);

}  // namespace cinequill
