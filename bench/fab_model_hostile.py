#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes model files that attack the room's model reader into a folder.

Each case is one file (and whatever it refers to) under a name of its own; with --as-room the
worst of them take the names of the room's own models, so a data folder holding them is what
the application meets at start-up.

  bench/fab_model_hostile.py OUT_DIR [--as-room]

Cases:
  fifo_buffer.gltf        its buffer is a named pipe nobody writes to
  sparse_1tb.glb          a binary model of 1 TB (a sparse file: no disk used)
  sparse_1gb.glb          the same, 1 GB
  nested_30k.gltf         30,000 nodes, each the child of the one before
  nested_50k.gltf         50,000 of them
  nodes_doubling.gltf     40 levels of nodes, each with the next level twice as its children
  deep_extras.gltf        JSON nested 100,000 deep in a node's extras
  instanced_100.gltf      one mesh of 51,000 vertices under 100 nodes
  instanced_5000.gltf     the same mesh under 5,000 nodes
  primitives_5000.gltf    one mesh of 5,000 primitives of 100 vertices each (500,000 in all)
  escape_dotdot.gltf      a buffer at ../../../../etc/passwd
  escape_percent.gltf     the same, percent-encoded
  escape_absolute.gltf    a buffer at /etc/passwd
"""
import base64
import json
import math
import os
import struct
import sys


def write_json(path, document):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(document, f, separators=(",", ":"))


def grid_mesh(vertex_target):
    """Positions, normals and indices of a flat grid with about vertex_target vertices."""
    side = max(2, math.ceil(vertex_target ** 0.5))
    positions, normals, indices = [], [], []
    for j in range(side):
        for i in range(side):
            positions += [i / side, j / side, 0.0]
            normals += [0.0, 0.0, 1.0]
    for j in range(side - 1):
        for i in range(side - 1):
            a = j * side + i
            indices += [a, a + 1, a + side, a + 1, a + side + 1, a + side]
    return positions, normals, indices


def mesh_document(positions, normals, indices, uri=None, primitives=1, nodes=None):
    """A glTF document of one mesh (the same accessors for every primitive) under nodes."""
    data = struct.pack("<%df" % len(positions), *positions)
    data += struct.pack("<%df" % len(normals), *normals)
    data += struct.pack("<%dI" % len(indices), *indices)
    count = len(positions) // 3
    pmin = [min(positions[k::3]) for k in range(3)]
    pmax = [max(positions[k::3]) for k in range(3)]
    document = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": nodes if nodes is not None else [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2, "material": 0}] * primitives}],
        "materials": [{"name": "grey", "pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.5, 0.5, 1.0]}}],
        "buffers": [{"byteLength": len(data),
                     "uri": uri or "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": 4 * len(positions)},
            {"buffer": 0, "byteOffset": 4 * len(positions), "byteLength": 4 * len(normals)},
            {"buffer": 0, "byteOffset": 8 * len(positions), "byteLength": 4 * len(indices)},
        ],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3", "min": pmin, "max": pmax},
            {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5125, "count": len(indices), "type": "SCALAR"},
        ],
    }
    return document


TRIANGLE = ([0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0], [0.0, 0.0, 1.0] * 3, [0, 1, 2])


def sparse_glb(path, size):
    # A real header and JSON chunk at the front, the declared length the whole file.
    chunk = b'{"asset":{"version":"2.0"}}   '
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, size & 0xFFFFFFFF))
        f.write(struct.pack("<I4s", len(chunk), b"JSON") + chunk)
        f.truncate(size)


def nested(count):
    nodes = [{"children": [k + 1]} for k in range(count - 1)] + [{"mesh": 0}]
    return mesh_document(*TRIANGLE, nodes=nodes)


def doubling(levels):
    nodes = [{"children": [k + 1, k + 1]} for k in range(levels)] + [{"mesh": 0}]
    return mesh_document(*TRIANGLE, nodes=nodes)


def deep_extras(path, depth):
    text = json.dumps(mesh_document(*TRIANGLE), separators=(",", ":"))
    text = text.replace('"nodes":[{', '"nodes":[{"extras":' + "[" * depth + "]" * depth + ",", 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def instanced(count):
    positions, normals, indices = grid_mesh(51000)
    nodes = [{"children": list(range(1, count + 1))}]
    nodes += [{"mesh": 0, "translation": [float(k % 10), float(k // 10), 0.0]} for k in range(count)]
    return mesh_document(positions, normals, indices, nodes=nodes)


def escape(folder, uri):
    size = os.stat("/etc/passwd").st_size
    document = mesh_document(*TRIANGLE)
    document["buffers"][0] = {"byteLength": size, "uri": uri}
    return document


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    as_room = "--as-room" in sys.argv[2:]
    os.makedirs(out, exist_ok=True)

    def name(case, room_name):
        return os.path.join(out, room_name if as_room and room_name else case)

    fifo = os.path.join(out, "fifo.bin")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    write_json(name("fifo_buffer.gltf", "fab_cq_atmos_tower.gltf"), mesh_document(*TRIANGLE, uri="fifo.bin"))
    sparse_glb(name("sparse_1tb.glb", "fab_cq_laser_projector.glb"), 1 << 40)
    write_json(name("nested_50k.gltf", "fab_cq_recliner_row.gltf"), nested(50000))
    if as_room:
        return
    sparse_glb(name("sparse_1gb.glb", None), 1 << 30)
    write_json(name("nested_30k.gltf", None), nested(30000))
    write_json(name("nodes_doubling.gltf", None), doubling(40))
    deep_extras(name("deep_extras.gltf", None), 100000)
    write_json(name("instanced_100.gltf", None), instanced(100))
    write_json(name("instanced_5000.gltf", None), instanced(5000))
    primitives = mesh_document(*grid_mesh(100), primitives=5000)
    write_json(name("primitives_5000.gltf", None), primitives)
    write_json(name("escape_dotdot.gltf", None), escape(out, "../../../../etc/passwd"))
    write_json(name("escape_percent.gltf", None), escape(out, "..%2F..%2F..%2F..%2Fetc%2Fpasswd"))
    write_json(name("escape_absolute.gltf", None), escape(out, "/etc/passwd"))


if __name__ == "__main__":
    main()
