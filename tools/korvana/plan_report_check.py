# SPDX-License-Identifier: GPL-3.0-or-later
"""The planner's report recomputed from its formulas in plain Python (numpy for the bass's modal
sums), to hold the tool's JSON report against. Takes a complete plan (every key present, as
`korvana plan example` writes; a plan without speakerLayout or acousticallyTransparent is a 7.1.4
plan with an opaque screen)."""
import itertools
import math

import numpy

ROLES = ["FL", "C", "FR", "FWL", "FWR", "SL", "SR", "BL", "BR", "TFL", "TFR", "TML", "TMR", "TRL", "TRR"]
LAYOUTS = {
    "5.1": "FL C FR SL SR", "5.1.2": "FL C FR SL SR TML TMR", "5.1.4": "FL C FR SL SR TFL TFR TRL TRR",
    "7.1": "FL C FR SL SR BL BR", "7.1.2": "FL C FR SL SR BL BR TML TMR",
    "7.1.4": "FL C FR SL SR BL BR TFL TFR TRL TRR",
    "9.1.6": "FL C FR FWL FWR SL SR BL BR TFL TFR TML TMR TRL TRR",
}
RANGES = {"C": (0, 5, -10, 15), "FL": (22, 30, -10, 15), "FR": (22, 30, -10, 15),
          "FWL": (45, 60, -10, 15), "FWR": (45, 60, -10, 15),
          "SL": (90, 110, -10, 15), "SR": (90, 110, -10, 15), "BL": (135, 150, -10, 15),
          "BR": (135, 150, -10, 15), "TFL": (0, 90, 30, 55), "TFR": (0, 90, 30, 55),
          "TML": (0, 180, 65, 90), "TMR": (0, 180, 65, 90),
          "TRL": (90, 180, 30, 55), "TRR": (90, 180, 30, 55)}


def deg(r):
    return math.degrees(r)


# Range edges are taken with a billionth of a degree of slack: a speaker placed at the edge
# (FL/FR at 30°) may come back a few ulps past it.
EDGE = 1e-9


def role_range(role, layout):
    if role in ("SL", "SR") and "BL" not in LAYOUTS[layout].split():
        return (100, 120, -10, 15)
    return RANGES[role]


def angles_in_range(role, layout, az, el):
    lo, hi, elo, ehi = role_range(role, layout)
    side_ok = (not role.endswith("L") or az <= 0) and (not role.endswith("R") or az >= 0)
    return lo - EDGE <= abs(az) <= hi + EDGE and elo - EDGE <= el <= ehi + EDGE and (role == "C" or side_ok)


def recommended(L, W, H, x0, y0, e, layout="7.1.4", transparent=False, bottom=0.61):
    s = min(e + 0.6, H - 0.3)
    r = H - e
    q = r * math.sin(math.radians(45))
    m = r / math.tan(math.radians(75))
    clamp = lambda v, lo, hi: max(lo, min(v, hi))
    X = lambda v: clamp(v, 0.1, W - 0.1)
    Y = lambda v: clamp(v, 0.1, L - 0.1)
    roles = LAYOUTS[layout].split()
    side_tan = math.tan(math.radians(10 if "BL" in roles else 20))
    t30 = y0 * math.tan(math.radians(30))
    back = (L - 0.1 - y0) * math.tan(math.radians(35))
    wide = Y(y0 - (x0 - 0.1) / math.tan(math.radians(55)))
    side = Y(y0 + (x0 - 0.1) * side_tan)
    at = {"FL": (clamp(x0 - t30, 0.2, W - 0.2), 0, e),
          "C": (x0, 0, e if transparent else max(0.15, bottom - 0.15)),
          "FR": (clamp(x0 + t30, 0.2, W - 0.2), 0, e),
          "FWL": (0.1, wide, e), "FWR": (W - 0.1, wide, e),
          "SL": (0.1, side, s), "SR": (W - 0.1, side, s),
          "BL": (X(x0 - back), L - 0.1, s), "BR": (X(x0 + back), L - 0.1, s),
          "TFL": (X(x0 - q), Y(y0 - q), H), "TFR": (X(x0 + q), Y(y0 - q), H),
          "TML": (X(x0 - m), y0, H), "TMR": (X(x0 + m), y0, H),
          "TRL": (X(x0 - q), Y(y0 + q), H), "TRR": (X(x0 + q), Y(y0 + q), H)}
    return [(role, *at[role]) for role in roles]


def segment_distance(p, a, b):
    """The distance from p to the segment from a to b."""
    d = [b[i] - a[i] for i in range(3)]
    length2 = sum(c * c for c in d)
    t = 0.0
    if length2 > 0:
        t = max(0.0, min(1.0, sum((p[i] - a[i]) * d[i] for i in range(3)) / length2))
    return math.sqrt(sum((p[i] - (a[i] + t * d[i])) ** 2 for i in range(3)))


def direction(ear, target):
    dx, dy, dz = (target[i] - ear[i] for i in range(3))
    az = deg(math.atan2(dx, -dy))
    if az == -180:
        az = 180.0
    return az, deg(math.atan2(dz, math.sqrt(dx * dx + dy * dy))), math.sqrt(dx * dx + dy * dy + dz * dz)


def report(plan):
    room, scr, pr, st, std = plan["room"], plan["screen"], plan["projector"], plan["seating"], plan["standards"]
    layout = plan.get("speakerLayout", "7.1.4")
    transparent = scr.get("acousticallyTransparent", False)
    L, W, H = room["lengthM"], room["widthM"], room["heightM"]
    a = scr["aspect"]
    w = scr["diagonalIn"] * 0.0254 * a / math.sqrt(a * a + 1)
    h = w / a
    bottom = scr["bottomM"]
    top = bottom + h
    T = pr["throwRatio"] * w
    lens = pr["lensHeightM"]
    risers = st["risersM"]
    riser = lambda r: risers[r - 1] if r <= len(risers) else 0.0
    yrow = lambda r: st["firstRowM"] + (r - 1) * st["rowPitchM"]
    n = st["seatsPerRow"]
    xseat = lambda j: W / 2 + (j - (n + 1) / 2) * st["seatWidthM"]
    up, rec, head = st["eyeUprightM"], st["eyeReclinedM"], st["headAboveEyeM"]
    shift = st["reclineShiftM"]
    mlp = (W / 2, yrow(st["primaryRow"]), riser(st["primaryRow"]) + up)
    if plan["speakers"]:
        speakers = sorted(((s["role"], s["xM"], s["yM"], s["zM"]) for s in plan["speakers"]),
                          key=lambda s: ROLES.index(s[0]))
    else:
        speakers = recommended(L, W, H, *mlp, layout=layout, transparent=transparent, bottom=bottom)

    def behind_image(x, y, z):
        return (not transparent and y <= 0.05 and W / 2 - w / 2 - 0.05 <= x <= W / 2 + w / 2 + 0.05
                and bottom - 0.05 <= z <= top + 0.05)

    heads = [((r, j), (xseat(j), yrow(r), riser(r) + up + head - 0.10))
             for r in range(1, st["rows"] + 1) for j in range(1, n + 1)]

    fl = pr["lumens"] * scr["gain"] / (w * h / 0.09290304)
    shift_pct = 100 * ((bottom + h / 2) - lens) / h
    out = {
        "screen": {"widthM": w, "heightM": h, "bottomM": bottom, "topM": top},
        "projector": {"throwDistanceM": T, "fitsInRoom": T + pr["bodyDepthM"] <= L, "lensShiftPct": shift_pct,
                      "lensShiftOk": abs(shift_pct) <= pr["lensShiftMaxPct"], "brightnessFL": fl,
                      "brightnessNits": fl * 3.4262591, "brightnessOk": fl >= std["minBrightnessFL"]},
        "rows": [], "seats": [], "speakers": [], "roomModes": [], "reflections": [],
        "schroederHz": 2000 * math.sqrt(room["rt60S"] / (L * W * H)),
    }
    for r in range(1, st["rows"] + 1):
        need = None
        if r > 1:
            need = max(0.0, bottom + (riser(r - 1) + up + head - bottom) * yrow(r) / yrow(r - 1) - up)
        out["rows"].append({"row": r, "riserM": riser(r), "riserNeededM": need})

    def beam(x, y, z):
        if not (0 < y < T) or abs(x - W / 2) > (w / 2) * (1 - y / T):
            return None
        return bottom + (lens - bottom) * y / T - z

    for r in range(1, st["rows"] + 1):
        for j in range(1, n + 1):
            x, y, ez = xseat(j), yrow(r), riser(r) + up
            dx = x - W / 2
            angle = deg(math.atan((dx + w / 2) / y) - math.atan((dx - w / 2) / y))
            elev = deg(math.atan((top - ez) / y))
            sight = None
            if r > 1:
                sight = {}
                yf, zf = yrow(r - 1), riser(r - 1) + up + head
                sight["upright"] = bottom + (ez - bottom) * yf / y - zf
                yr, zr = y + shift, riser(r) + rec
                yfr, zfr = yrow(r - 1) + shift, riser(r - 1) + rec + head
                sight["reclined"] = bottom + (zr - bottom) * yfr / yr - zfr
            heard = []
            for role, sx, sy, sz in speakers:
                az, el, d = direction((x, y, ez), (sx, sy, sz))
                in_range = angles_in_range(role, layout, az, el)
                clear = all(segment_distance(centre, (sx, sy, sz), (x, y, ez)) >= 0.10
                            for seat, centre in heads if seat != (r, j))
                ok = in_range and clear and not behind_image(sx, sy, sz)
                heard.append({"role": role, "azimuthDeg": az, "elevationDeg": el, "distanceM": d, "clear": clear,
                              "ok": ok})
            out["seats"].append({
                "row": r, "seat": j, "xM": x, "yM": y, "eyeZM": ez, "viewingAngleDeg": angle,
                "thx": 36 <= angle <= 45, "smpte": angle >= 30, "topElevationDeg": elev,
                "topElevationOk": elev <= std["maxTopElevationDeg"], "sightlineClearanceM": sight,
                "beamClearanceM": {"upright": beam(x, y, ez + head),
                                   "reclined": beam(x, y + shift, riser(r) + rec + head),
                                   "standing": beam(x, y, riser(r) + st["standingHeadM"])},
                "speakers": heard})
    for role, sx, sy, sz in speakers:
        d = direction(mlp, (sx, sy, sz))[2]
        db = std["referenceDb"] + std["headroomDb"] - std["sensitivityDb"] + 20 * math.log10(d)
        out["speakers"].append({"role": role, "xM": sx, "yM": sy, "zM": sz, "amplifierW": 10 ** (db / 10)})
    modes = []
    for nl in range(11):
        for nw in range(11):
            for nh in range(11):
                if nl == nw == nh == 0:
                    continue
                f = 343 / 2 * math.sqrt((nl / L) ** 2 + (nw / W) ** 2 + (nh / H) ** 2)
                if f <= 200:
                    kind = ["axial", "tangential", "oblique"][(nl > 0) + (nw > 0) + (nh > 0) - 1]
                    modes.append((f, nl, nw, nh, kind))
    out["roomModes"] = [{"nL": m[1], "nW": m[2], "nH": m[3], "frequencyHz": m[0], "kind": m[4]} for m in sorted(modes)]
    for role, sx, sy, sz in speakers:
        if role not in ("FL", "C", "FR"):
            continue
        for surface, axis, plane in (("leftWall", 0, 0.0), ("rightWall", 0, W), ("ceiling", 2, H)):
            src = [sx, sy, sz]
            img = list(src)
            img[axis] = 2 * plane - img[axis]
            t = (plane - img[axis]) / (mlp[axis] - img[axis])
            point = [img[i] + (mlp[i] - img[i]) * t for i in range(3)]
            point[axis] = plane
            delay = (math.dist(img, mlp) - math.dist(src, mlp)) / 343 * 1000
            out["reflections"].append({"role": role, "surface": surface, "xM": point[0], "yM": point[1],
                                       "zM": point[2], "delayMs": delay})
    return out


def bass(plan):
    """The report's bass key: the room's modes up to 500 Hz summed at each ear and the MLP for
    the plan's subwoofers, the standard placements and the best sets of the 32 places, found by
    trying every set."""
    room, st = plan["room"], plan["seating"]
    risers = st["risersM"]
    riser = lambda r: risers[r - 1] if r <= len(risers) else 0.0
    yrow = lambda r: st["firstRowM"] + (r - 1) * st["rowPitchM"]
    n_seats = st["seatsPerRow"]
    ears = [(room["widthM"] / 2 + (j - (n_seats + 1) / 2) * st["seatWidthM"], yrow(r), riser(r) + st["eyeUprightM"], r, j)
            for r in range(1, st["rows"] + 1) for j in range(1, n_seats + 1)]
    mlp = (room["widthM"] / 2, yrow(st["primaryRow"]), riser(st["primaryRow"]) + st["eyeUprightM"])
    L, W, H = room["lengthM"], room["widthM"], room["heightM"]
    c = 343.0
    modes = []
    for nl in range(int(1000 * L / c) + 2):
        for nw in range(int(1000 * W / c) + 2):
            for nh in range(int(1000 * H / c) + 2):
                if c / 2 * math.sqrt((nl / L) ** 2 + (nw / W) ** 2 + (nh / H) ** 2) <= 500:
                    modes.append((nl, nw, nh))
    n = numpy.array(modes, dtype=float)  # (nL, nW, nH) ascending, nH fastest
    wn = 2 * math.pi * c / 2 * numpy.sqrt((n[:, 0] / L) ** 2 + (n[:, 1] / W) ** 2 + (n[:, 2] / H) ** 2)
    K = numpy.prod(numpy.where(n > 0, 0.5, 1.0), axis=1)
    delta = 6.91 / room["rt60S"]
    freqs = numpy.array([20 * 2 ** (k / 24) for k in range(80)])
    w = 2 * math.pi * freqs
    denominator = K[:, None] * (wn[:, None] ** 2 - w[None, :] ** 2 + 2j * delta * w[None, :])  # modes x freqs
    scale = 4 * math.pi * c ** 2 / (L * W * H)

    def shapes(points):
        p = numpy.array(points, dtype=float)
        return (numpy.cos(n[None, :, 1] * math.pi * p[:, None, 0] / W) *
                numpy.cos(n[None, :, 0] * math.pi * p[:, None, 1] / L) *
                numpy.cos(n[None, :, 2] * math.pi * p[:, None, 2] / H))

    points = shapes([e[:3] for e in ears] + [mlp])  # points x modes

    def pressure(subs, count=80):
        total = numpy.zeros((len(points), count), dtype=complex)
        for s in subs:
            drive = (10 ** (s["gainDb"] / 20) * s["polarity"] *
                     numpy.exp(-1j * w[:count] * s["delayMs"] / 1000))
            source = shapes([(s["xM"], s["yM"], s["zM"])])[0]
            total += drive[None, :] * scale * ((points * source[None, :]) @ (1 / denominator[:, :count]))
        return total  # points x freqs

    def level(p):
        magnitude = numpy.abs(p)
        return numpy.where(magnitude > 1e-15, 20 * numpy.log10(numpy.maximum(magnitude, 1e-300)), -300.0)

    def figures(levels):  # points x band
        seats, band = levels[:-1, :49], levels[-1, :49]
        return {"spatialStdDb": float(numpy.mean(numpy.std(seats, axis=0))),
                "maxMinusMinDb": float(numpy.mean(seats.max(axis=0) - seats.min(axis=0))),
                "meanLevelDb": float(numpy.mean(seats)), "mlpDeviationDb": float(numpy.std(band))}

    def plain(x, y):
        return {"xM": x, "yM": y, "zM": 0.25, "gainDb": 0, "delayMs": 0, "polarity": 1}

    subs = plan.get("subwoofers") or [plain(W / 2, 0.25)]
    levels = level(pressure([dict({"gainDb": 0, "delayMs": 0, "polarity": 1}, **s) for s in subs]))
    out = {"frequenciesHz": list(freqs), "mlpLevelsDb": list(levels[-1])}
    out["seats"] = [{"row": e[3], "seat": e[4], "levelsDb": list(levels[i])} for i, e in enumerate(ears)]
    out.update(figures(levels))

    g = 0.25
    fl, fr, bl, br = plain(g, g), plain(W - g, g), plain(g, L - g), plain(W - g, L - g)
    front, back, left, right = plain(W / 2, g), plain(W / 2, L - g), plain(g, L / 2), plain(W - g, L / 2)
    standard = [("1 front-left corner", [fl]), ("1 front wall middle", [front]), ("2 front corners", [fl, fr]),
                ("2 opposite corners", [fl, br]), ("2 front and back middles", [front, back]),
                ("2 side-wall middles", [left, right]), ("4 corners", [fl, fr, bl, br]),
                ("4 wall middles", [front, back, left, right]),
                ("4 quarter points", [plain(W / 4, g), plain(3 * W / 4, g), plain(W / 4, L - g),
                                      plain(3 * W / 4, L - g)])]
    out["configurations"] = [dict({"name": name, "subwoofers": subs}, **figures(level(pressure(subs, 49))))
                             for name, subs in standard]

    places = [plain(min(max(W * i / 8, g), W - g), y) for y in (g, L - g) for i in range(9)]
    places += [plain(x, L * i / 8) for x in (g, W - g) for i in range(1, 8)]
    responses = numpy.array([pressure([p], 49)[:-1] for p in places])  # places x seats x band
    out["suggestions"] = []
    for count in range(1, 5):
        sets = numpy.array(list(itertools.combinations(range(len(places)), count)))
        spread, mean = [], []
        for chunk in range(0, len(sets), 4096):
            chosen = sets[chunk:chunk + 4096]
            seat_levels = level(responses[chosen].sum(axis=1))  # sets x seats x band
            spread.append(numpy.std(seat_levels, axis=1).mean(axis=1))
            mean.append(seat_levels.mean(axis=(1, 2)))
        spread, mean = numpy.concatenate(spread), numpy.concatenate(mean)
        best = 0
        for i in range(1, len(sets)):
            if spread[i] < spread[best] - 1e-9 or (spread[i] <= spread[best] + 1e-9 and mean[i] > mean[best] + 1e-9):
                best = i
        chosen = [places[i] for i in sets[best]]
        f = figures(level(pressure(chosen, 49)))
        del f["mlpDeviationDb"]
        out["suggestions"].append(dict({"count": count, "subwoofers": chosen}, **f))
    return out


def differences(got, want, path="report", tolerance=1e-9):
    """Every place the two disagree: keys, lengths, null-ness, booleans, numbers beyond tolerance
    (relative, or absolute near zero)."""
    if isinstance(want, dict):
        if not isinstance(got, dict) or set(got) != set(want):
            return [f"{path}: keys {sorted(got) if isinstance(got, dict) else got} != {sorted(want)}"]
        return [d for k in want for d in differences(got[k], want[k], f"{path}.{k}", tolerance)]
    if isinstance(want, list):
        if not isinstance(got, list) or len(got) != len(want):
            return [f"{path}: {len(got) if isinstance(got, list) else got} items, want {len(want)}"]
        return [d for i, (g, w) in enumerate(zip(got, want)) for d in differences(g, w, f"{path}[{i}]", tolerance)]
    if isinstance(want, bool) or want is None or isinstance(want, str):
        return [] if got == want and type(got) is type(want) else [f"{path}: {got!r} != {want!r}"]
    if isinstance(got, bool) or not isinstance(got, (int, float)):
        return [f"{path}: {got!r} is not a number"]
    return [] if math.isclose(got, want, rel_tol=tolerance, abs_tol=tolerance) else [f"{path}: {got!r} != {want!r}"]
