#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the room's four furniture models as glTF 2.0 binary files (.glb).

    make_fab_assets.py OUTPUT_DIR

Every model is built here from rounded (chamfered) boxes and truncated cones, in metres, with
flat physically based materials and no textures:

  fab_cq_atmos_tower      a floor-standing speaker: satin-black cabinet, fabric grille, spikes;
                          origin at the centre of its footprint on the floor, front toward +z
  fab_cq_laser_projector  a ceiling-hung projector: dark body, lens toward -z, ceiling mount;
                          origin at the centre of the body
  fab_cq_recliner_row     three upholstered recliners 0.88 m apart with four arm rests, origin
                          on the floor under the middle seat, seats toward +z behind the hinge
                          of the footrests the room adds at z = -0.34
  fab_cq_recliner         one such recliner, 0.88 m wide over half an arm rest on each side
                          (seats side by side share an arm rest), drawn with fewer triangles:
                          a plan's room may hold two dozen of them

Each material's triangles form one mesh under one top-level node, so a model costs as many
draw calls as it has materials.
"""
import json
import math
import os
import struct
import sys


def rotation_x(angle):
    c, s = math.cos(angle), math.sin(angle)
    return ((1, 0, 0), (0, c, -s), (0, s, c))


IDENTITY = ((1, 0, 0), (0, 1, 0), (0, 0, 1))


def apply(matrix, v):
    return tuple(sum(matrix[r][k] * v[k] for k in range(3)) for r in range(3))


def normalized(v):
    length = math.sqrt(sum(x * x for x in v))
    return tuple(x / length for x in v)


def tangent(n):
    """A unit vector perpendicular to the unit normal n."""
    a = (0.0, 0.0, 1.0) if abs(n[0]) > 0.9 else (1.0, 0.0, 0.0)
    d = sum(a[k] * n[k] for k in range(3))
    return normalized(tuple(a[k] - d * n[k] for k in range(3)))


class Mesh:
    """Triangles of one material: positions, normals and indices."""

    def __init__(self):
        self.positions = []
        self.normals = []
        self.indices = []

    def add(self, positions, normals, triangles, centre=(0, 0, 0), rotation=IDENTITY):
        base = len(self.positions)
        for p, n in zip(positions, normals):
            q = apply(rotation, p)
            self.positions.append(tuple(q[k] + centre[k] for k in range(3)))
            self.normals.append(normalized(apply(rotation, n)))
        self.indices.extend(base + i for tri in triangles for i in tri)

    def triangle_count(self):
        return len(self.indices) // 3


def rounded_box(mesh, centre, size, radius, segments=2, rotation=IDENTITY):
    """A box with edges and corners rounded by radius, centred on centre.

    Each face is a grid over a cube face whose directions, normalised, give the normal; every
    vertex sits at the inner corner box's corner in its quadrant plus radius along the normal.
    The grid holds each mid-line twice (once per side), so the middle cells stretch flat over
    the face while the outer ones bend round the edges.
    """
    half = [s / 2 for s in size]
    radius = min(radius, *half)
    inner = [h - radius for h in half]
    steps = []
    for k in range(segments + 1):
        steps.append((-math.tan(math.radians(45.0 * (segments - k) / segments)), -1.0))
    for k in range(segments + 1):
        steps.append((math.tan(math.radians(45.0 * k / segments)), 1.0))
    positions, normals, triangles = [], [], []
    # (normal axis, sign, first in-plane axis, second in-plane axis): first x second = normal.
    faces = [(0, 1, 1, 2), (0, -1, 2, 1), (1, 1, 2, 0), (1, -1, 0, 2), (2, 1, 0, 1), (2, -1, 1, 0)]
    count = len(steps)
    for axis, sign, b, c in faces:
        base = len(positions)
        for tb, side_b in steps:
            for tc, side_c in steps:
                direction = [0.0, 0.0, 0.0]
                side = [0.0, 0.0, 0.0]
                direction[axis], side[axis] = float(sign), float(sign)
                direction[b], side[b] = tb, side_b
                direction[c], side[c] = tc, side_c
                n = normalized(direction)
                positions.append(tuple(inner[k] * side[k] + radius * n[k] for k in range(3)))
                normals.append(n)
        for i in range(count - 1):
            for j in range(count - 1):
                a00 = base + i * count + j
                a10 = a00 + count
                triangles.append((a00, a10, a10 + 1))
                triangles.append((a00, a10 + 1, a00 + 1))
    mesh.add(positions, normals, triangles, centre, rotation)


def frustum(mesh, base_centre, bottom_radius, top_radius, height, segments=32, rotation=IDENTITY,
            caps=True):
    """A truncated cone (a cylinder when both radii match) standing on base_centre along +y
    before rotation, smooth-sided, with flat caps."""
    positions, normals, triangles = [], [], []
    slope = normalized((height, bottom_radius - top_radius))
    for k in range(segments + 1):
        phi = 2 * math.pi * k / segments
        c, s = math.cos(phi), math.sin(phi)
        n = (c * slope[0], slope[1], s * slope[0])
        positions += [(bottom_radius * c, 0.0, bottom_radius * s), (top_radius * c, height, top_radius * s)]
        normals += [n, n]
    for k in range(segments):
        b0, t0, b1, t1 = 2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 3
        triangles += [(b0, t0, t1), (b0, t1, b1)]
    if caps:
        for y, r, up in ((height, top_radius, 1.0), (0.0, bottom_radius, -1.0)):
            if r <= 0:
                continue
            centre_index = len(positions)
            positions.append((0.0, y, 0.0))
            normals.append((0.0, up, 0.0))
            for k in range(segments):
                phi = 2 * math.pi * k / segments
                positions.append((r * math.cos(phi), y, r * math.sin(phi)))
                normals.append((0.0, up, 0.0))
            for k in range(segments):
                a = centre_index + 1 + k
                b = centre_index + 1 + (k + 1) % segments
                triangles.append((centre_index, b, a) if up > 0 else (centre_index, a, b))
    mesh.add(positions, normals, triangles, base_centre, rotation)


def material(name, colour, roughness, metallic=0.0, emissive=None):
    m = {"name": name, "pbrMetallicRoughness": {
        "baseColorFactor": [*colour, 1.0], "metallicFactor": metallic, "roughnessFactor": roughness}}
    if emissive:
        m["emissiveFactor"] = list(emissive)
    return m


def atmos_tower():
    cabinet, grille, metal = Mesh(), Mesh(), Mesh()
    for x in (-0.14, 0.14):
        for z in (-0.18, 0.18):
            frustum(metal, (x, 0.0, z), 0.004, 0.015, 0.03, segments=16)
    rounded_box(cabinet, (0, 0.0475, 0), (0.36, 0.035, 0.44), 0.008)
    rounded_box(cabinet, (0, 0.615, 0), (0.30, 1.10, 0.36), 0.02, segments=3)
    # The up-firing height module on top, its grille facing the ceiling.
    rounded_box(cabinet, (0, 1.215, -0.04), (0.28, 0.10, 0.26), 0.015)
    rounded_box(grille, (0, 1.267, -0.02), (0.24, 0.008, 0.18), 0.003)
    rounded_box(grille, (0, 0.615, 0.185), (0.27, 1.04, 0.014), 0.005, segments=3)
    rounded_box(metal, (0, 0.12, 0.193), (0.06, 0.012, 0.004), 0.001, segments=1)
    return [
        ("cabinet", cabinet, material("satin black", (0.07, 0.07, 0.075), 0.3)),
        ("grille", grille, material("fabric grille", (0.24, 0.24, 0.26), 0.95)),
        ("hardware", metal, material("brushed metal", (0.56, 0.56, 0.58), 0.35, metallic=1.0)),
    ]


def laser_projector():
    body, trim, metal, lens = Mesh(), Mesh(), Mesh(), Mesh()
    rounded_box(body, (0, 0, 0), (0.52, 0.17, 0.46), 0.03, segments=3)
    # Cooling vents along both sides.
    for side in (-1, 1):
        for k in range(5):
            rounded_box(trim, (side * 0.26, -0.04 + 0.02 * k, 0.02), (0.008, 0.01, 0.30), 0.002, segments=1)
    # The lens points at the screen (-z): barrel, metal ring, glass.
    toward_screen = rotation_x(-math.pi / 2)
    frustum(trim, (0, 0, -0.225), 0.078, 0.066, 0.06, rotation=toward_screen)
    frustum(metal, (0, 0, -0.285), 0.066, 0.066, 0.012, rotation=toward_screen)
    frustum(lens, (0, 0, -0.297), 0.056, 0.052, 0.006, rotation=toward_screen)
    # Ceiling mount: bracket on the body, a rod and the plate against the ceiling.
    rounded_box(metal, (0, 0.09, 0), (0.24, 0.01, 0.20), 0.003, segments=1)
    frustum(metal, (0, 0.095, 0), 0.02, 0.02, 0.15, segments=20)
    rounded_box(metal, (0, 0.2525, 0), (0.20, 0.015, 0.20), 0.004, segments=1)
    for x in (-0.2, 0.2):
        for z in (-0.17, 0.17):
            frustum(trim, (x, -0.1, z), 0.018, 0.02, 0.015, segments=16)
    return [
        ("body", body, material("projector body", (0.16, 0.17, 0.18), 0.4)),
        ("trim", trim, material("black trim", (0.02, 0.02, 0.022), 0.6)),
        ("mount", metal, material("anodised metal", (0.42, 0.43, 0.45), 0.3, metallic=1.0)),
        ("lens", lens, material("lens glass", (0.03, 0.06, 0.12), 0.05, metallic=0.2,
                                emissive=(0.12, 0.36, 0.7))),
    ]


SEAT_X = (-0.88, 0.0, 0.88)  # the footrests' spacing


def recliner_row():
    upholstery, base, metal = Mesh(), Mesh(), Mesh()
    back_tilt = rotation_x(0.22)  # the backrests lean toward +z
    lean_up = apply(back_tilt, (0, 1, 0))
    lean_front = apply(back_tilt, (0, 0, -1))
    for x in SEAT_X:
        rounded_box(base, (x, 0.04, 0.07), (0.60, 0.08, 0.66), 0.01, segments=1)
        rounded_box(upholstery, (x, 0.21, 0.08), (0.62, 0.26, 0.64), 0.04, segments=1)
        rounded_box(upholstery, (x, 0.40, 0.06), (0.58, 0.12, 0.60), 0.05)
        back = (x, 0.80, 0.44)
        rounded_box(upholstery, back, (0.60, 0.72, 0.20), 0.07, rotation=back_tilt)
        pillow = tuple(back[k] + 0.26 * lean_up[k] + 0.13 * lean_front[k] for k in range(3))
        rounded_box(upholstery, pillow, (0.46, 0.18, 0.10), 0.045, rotation=back_tilt)
    # Arm rests between the seats and at both ends, each with a cup holder.
    for x in (-1.32, -0.44, 0.44, 1.32):
        rounded_box(upholstery, (x, 0.35, 0.10), (0.24, 0.54, 0.76), 0.06)
        frustum(metal, (x, 0.615, 0.30), 0.046, 0.046, 0.012, segments=16)
        frustum(base, (x, 0.618, 0.30), 0.038, 0.038, 0.012, segments=16)
    return [
        ("upholstery", upholstery, material("upholstery", (0.34, 0.16, 0.10), 0.62)),
        ("base", base, material("seat base", (0.05, 0.05, 0.055), 0.5)),
        ("cup holders", metal, material("cup holder metal", (0.6, 0.6, 0.62), 0.3, metallic=1.0)),
    ]


def recliner():
    """One seat of the row, light enough to stand many times in a room."""
    upholstery, base, metal = Mesh(), Mesh(), Mesh()
    back_tilt = rotation_x(0.22)
    lean_up = apply(back_tilt, (0, 1, 0))
    lean_front = apply(back_tilt, (0, 0, -1))
    rounded_box(base, (0, 0.04, 0.07), (0.60, 0.08, 0.66), 0.01, segments=1)
    rounded_box(upholstery, (0, 0.21, 0.08), (0.62, 0.26, 0.64), 0.04, segments=1)
    rounded_box(upholstery, (0, 0.40, 0.06), (0.58, 0.12, 0.60), 0.05, segments=1)
    back = (0, 0.80, 0.44)
    rounded_box(upholstery, back, (0.60, 0.72, 0.20), 0.07, segments=1, rotation=back_tilt)
    pillow = tuple(back[k] + 0.26 * lean_up[k] + 0.13 * lean_front[k] for k in range(3))
    rounded_box(upholstery, pillow, (0.46, 0.18, 0.10), 0.045, segments=1, rotation=back_tilt)
    # Half an arm rest on each side, its cup holder at the outer edge.
    for side in (-1, 1):
        rounded_box(upholstery, (side * 0.38, 0.35, 0.10), (0.12, 0.54, 0.76), 0.04, segments=1)
        frustum(metal, (side * 0.40, 0.615, 0.30), 0.03, 0.03, 0.012, segments=12)
    return [
        ("upholstery", upholstery, material("upholstery", (0.34, 0.16, 0.10), 0.62)),
        ("base", base, material("seat base", (0.05, 0.05, 0.055), 0.5)),
        ("cup holders", metal, material("cup holder metal", (0.6, 0.6, 0.62), 0.3, metallic=1.0)),
    ]


def glb(parts):
    """The parts as one glTF 2.0 binary: a node, a mesh and a material per part."""
    binary = bytearray()
    views, accessors, meshes, nodes, materials = [], [], [], [], []

    def view(data, target):
        while len(binary) % 4:
            binary.append(0)
        views.append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(data), "target": target})
        binary.extend(data)
        return len(views) - 1

    for name, mesh, mat in parts:
        flat_positions = [c for p in mesh.positions for c in p]
        flat_normals = [c for n in mesh.normals for c in n]
        # Texture coordinates and tangents serve no texture here, but the room's own shapes
        # carry them: with the same vertex layout the models share the room's shaders instead
        # of needing variants of their own.
        flat_uvs = [c for p in mesh.positions for c in (p[0], p[1])]
        flat_tangents = [c for n in mesh.normals for c in (*tangent(n), 1.0)]
        wide = len(mesh.positions) > 0xFFFF
        positions = view(struct.pack("<%df" % len(flat_positions), *flat_positions), 34962)
        normals = view(struct.pack("<%df" % len(flat_normals), *flat_normals), 34962)
        uvs = view(struct.pack("<%df" % len(flat_uvs), *flat_uvs), 34962)
        tangents = view(struct.pack("<%df" % len(flat_tangents), *flat_tangents), 34962)
        indices = view(struct.pack("<%d%s" % (len(mesh.indices), "I" if wide else "H"), *mesh.indices), 34963)
        count = len(mesh.positions)
        accessors.append({"bufferView": positions, "componentType": 5126, "count": count, "type": "VEC3",
                          "min": [min(p[k] for p in mesh.positions) for k in range(3)],
                          "max": [max(p[k] for p in mesh.positions) for k in range(3)]})
        accessors.append({"bufferView": normals, "componentType": 5126, "count": count, "type": "VEC3"})
        accessors.append({"bufferView": uvs, "componentType": 5126, "count": count, "type": "VEC2"})
        accessors.append({"bufferView": tangents, "componentType": 5126, "count": count, "type": "VEC4"})
        accessors.append({"bufferView": indices, "componentType": 5125 if wide else 5123,
                          "count": len(mesh.indices), "type": "SCALAR"})
        materials.append(mat)
        meshes.append({"name": name, "primitives": [{
            "attributes": {"POSITION": len(accessors) - 5, "NORMAL": len(accessors) - 4,
                           "TEXCOORD_0": len(accessors) - 3, "TANGENT": len(accessors) - 2},
            "indices": len(accessors) - 1, "material": len(materials) - 1}]})
        nodes.append({"name": name, "mesh": len(meshes) - 1})
    while len(binary) % 4:
        binary.append(0)
    document = {
        "asset": {"version": "2.0", "generator": "Cinequill 3D make_fab_assets"},
        "scene": 0, "scenes": [{"nodes": list(range(len(nodes)))}],
        "nodes": nodes, "meshes": meshes, "materials": materials,
        "accessors": accessors, "bufferViews": views, "buffers": [{"byteLength": len(binary)}],
    }
    text = json.dumps(document, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    total = 12 + 8 + len(text) + 8 + len(binary)
    return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(text), b"JSON") + text
            + struct.pack("<I4s", len(binary), b"BIN\0") + bytes(binary))


MODELS = {
    "fab_cq_atmos_tower": atmos_tower,
    "fab_cq_laser_projector": laser_projector,
    "fab_cq_recliner_row": recliner_row,
    "fab_cq_recliner": recliner,
}


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_fab_assets.py OUTPUT_DIR\n")
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, build in MODELS.items():
        parts = build()
        path = os.path.join(argv[1], name + ".glb")
        with open(path + ".tmp", "wb") as out:
            out.write(glb(parts))
        os.replace(path + ".tmp", path)
        print("%s: %d triangles" % (name, sum(mesh.triangle_count() for _, mesh, _ in parts)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
