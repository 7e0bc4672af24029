// SPDX-License-Identifier: GPL-3.0-or-later
//
// The planned room as a binary glTF 2.0 scene (.glb) for 3D programs, in metres with y up: the
// plan's x (from the left wall) is glTF x, its height z is glTF y and its distance from the
// screen wall y is glTF z. Swapping the two axes turns the plan's frame (x right, y away from
// the screen, z up, as a seated viewer sees it) into glTF's right-handed one without mirroring
// the room: the screen lies in the plane z = 0 and faces +z, toward the seats, so a glTF camera
// looking down -z from the seats sees the screen with the right wall on its right.
//
// One root node "Room" holds a node per thing, named as the plan names it, each placed by its
// translation at the point the room parts are placed by (see room_parts.h): "Floor",
// "Ceiling", "Screen wall", "Back wall", "Left wall", "Right wall" (one-sided, facing into the
// room, so a viewer outside looks in through them), "Screen", "Row 2 riser", "Row 1 seat 2",
// the speakers by role ("FL", "TRR", ...) turned so that their front (+z) faces the main
// listening position, the subwoofers and "Projector" at its lens. Each has a flat PBR material.
//
// The file at the path is replaced only once the model is complete (a replaced file keeps its
// mode); a refused plan writes nothing. Safe to call from any thread.
//
//   if (auto error = cinequill::planner::writeGltfModel(plan, "room.glb")) ...
#pragma once

#include "planner/plan.h"

#include <optional>
#include <string>

namespace cinequill::planner {

// The model of a plan that passed validatePlan, as the .glb file's bytes; empty when the glTF
// library could not write it.
std::string gltfModel(const Plan& plan);

// Writes the model to path; nothing on success, otherwise why not, naming the path or the
// plan's refusal.
std::optional<std::string> writeGltfModel(const Plan& plan, const std::string& path);

}  // namespace cinequill::planner
