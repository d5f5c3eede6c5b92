#!/usr/bin/env python3
"""Writes content/scenes/game.json: the game scene's world, cameras, cars and
interface. Deterministic: the same script always writes the same file.

Run from the repository root: tools/gen_game_scene.py [OUTPUT]
(OUTPUT defaults to content/scenes/game.json)
"""
import json
import math
import random
import sys

import gen_pedestrians
from scene_json import obj

# Layers: what each camera mask draws.
LAYER_DEFAULT = 0
LAYER_UI = 5
LAYER_ROADS = 8
LAYER_BUILDINGS = 9
LAYER_PROPS = 10
LAYER_CAR = 11
LAYER_SHOWROOM = 16
LAYER_PEOPLE = 12

# Navigation areas (bit i of an area mask is area i): pedestrians pick their
# random targets on area 0 and also walk the crossings of area 1.
AREA_SIDEWALK = 0
AREA_CROSSING = 1

DRIVE_MASK = sum(1 << l for l in [0, 1, 2, 4, 5, *range(8, 16), *range(22, 26)])
GARAGE_MASK = (1 << 5) | (1 << 16)

SPAWN_POSITION = [-20.3, 0.1, -1327.8]  # the evacuation point, wheels on the road
SPAWN_EULER = [0, 90, 0]
RESTART_POSITION = [-68.3, 1.7, -1244.6]  # where a restart puts the car
CITY_CENTRE = (0.0, -1327.8)  # x, z: an east-west street runs through the spawn
SHOWROOM_CAR = [616.21, -23.94, -759.59]  # where the garage puts it, on a podium
SHOWROOM_FLOOR = -25.45  # below both views' pivots, which the cameras look down at


def solid(name, shape, size, material, layer, position, euler=None, extra=None, collide=False):
    components = {
        "MeshFilter": {"shape": shape, "size": [round(v, 3) for v in size]},
        "MeshRenderer": {"materials": [material]},
    }
    if collide:
        # Planes are thin boxes for physics.
        box = [size[0], 0.2, size[2]] if shape == "plane" else size
        centre = [0, -0.1, 0] if shape == "plane" else [0, 0, 0]
        components["BoxCollider"] = {"size": [round(v, 3) for v in box], "center": centre}
    if extra:
        components.update(extra)
    return obj(name, components, layer=layer, position=position, euler=euler)


# ---- The street model ---------------------------------------------------------
# One grid of two-way streets 12 m wide every 120 m, east-west and north-south,
# through the city centre: 9 streets each way, 8 x 8 blocks, about 1 km across.
# Roads, markings, kerbs, sidewalks, crossings, lamps, trees, lots, lanes,
# walkable areas and pickups all follow from these lines.
BLOCK = 120.0
STREET_LINES = [BLOCK * k for k in range(-4, 5)]
STREET_HALF_WIDTH = 6.0
STREET_HALF_LENGTH = STREET_LINES[-1] + STREET_HALF_WIDTH  # the outer streets' far edges
SIDEWALK_WIDTH = 2.5
SIDEWALK_HEIGHT = 0.25  # top above the ground; the roads' tops are at 0.1
CROSSING_TOP = 0.13
ROAD_TOP = 0.1  # the asphalt's surface
SETBACK = 3.5  # grass between a sidewalk and the building line; the trees stand in it
BUILDING_LINE = STREET_HALF_WIDTH + SIDEWALK_WIDTH + SETBACK  # from a street's centre line
EDGE = STREET_HALF_LENGTH + 24  # from the centre to the inside of the wall round the city
WINDOW_STEP = 3.0  # a facade's window grid across, as the shader draws it
FLOOR_HEIGHT = 3.2  # and up

SQUARE_BLOCK = (3, 4)   # holds the restart point: a pedestrian square
STATION_BLOCK = (4, 4)  # the fuel station, just past the first junction east of the spawn
POND_BLOCK = (4, 3)     # the pond, across the street from the station
GARAGE_BLOCK = (3, 3)   # the garage, behind the spawn
# The pond's water (x0, z0, x1, z1) from the city centre, its banks around it.
POND_RECT = (30.0, -90.0, 90.0, -36.0)
POND_BANK = 5.0
POND_BED = -1.5
WATER_LEVEL = -0.5
# The fuel station: its forecourt's centre from the city centre, beside the spawn street.
STATION_CENTRE = (30.0, 21.0)


def block_rect(i, j):
    """Block (i, j) between the streets' kerbs, from the city centre."""
    return (STREET_LINES[i] + STREET_HALF_WIDTH, STREET_LINES[j] + STREET_HALF_WIDTH,
            STREET_LINES[i + 1] - STREET_HALF_WIDTH, STREET_LINES[j + 1] - STREET_HALF_WIDTH)


def spans_between_streets(start_pad):
    """(from, to) spans along a street between the cross streets' edges."""
    edges = [-STREET_HALF_LENGTH]
    for line in STREET_LINES:
        edges += [line - STREET_HALF_WIDTH, line + STREET_HALF_WIDTH]
    edges.append(STREET_HALF_LENGTH)
    spans = []
    for a, b in zip(edges[0::2], edges[1::2]):
        a2 = a + (start_pad if a > -STREET_HALF_LENGTH else 0)
        b2 = b - (start_pad if b < STREET_HALF_LENGTH else 0)
        if b2 > a2:
            spans.append((a2, b2))
    return spans


def along_street(line, across, along, axis):
    """A point `across` from street `line`'s centre and `along` it; axis "ew" or "ns"."""
    return (along, line + across) if axis == "ew" else (line + across, along)


def street_segments():
    """Every street between two junctions: (axis, line, start, end) with start and
    end at the cross streets' kerbs."""
    segments = []
    for axis in ("ew", "ns"):
        for line in STREET_LINES:
            for a, b in spans_between_streets(0.0):
                segments.append((axis, line, a, b))
    return segments


# ---- The city ----------------------------------------------------------------

def city_rng():
    return random.Random(2026)


def box_at(name, material, layer, centre, size, collide=False, euler=None):
    cx, cz = CITY_CENTRE
    return solid(name, "box", size, material, layer, [cx + centre[0], centre[1], cz + centre[2]],
                 euler=euler, collide=collide)


def row(name, shape, size, material, layer, start, step, count, segments=None):
    """`count` copies of a shape in a line from `start` (city centre based), one object."""
    cx, cz = CITY_CENTRE
    filt = {"shape": shape, "size": [round(v, 3) for v in size], "count": count,
            "step": [round(v, 3) for v in step]}
    if segments:
        filt["segments"] = segments
    return obj(name, {"MeshFilter": filt, "MeshRenderer": {"materials": [material]}}, layer=layer,
               position=[cx + start[0], start[1], cz + start[2]])


def ground():
    """Grass to the wall, with a hole where the pond's basin goes down."""
    g = EDGE + 10
    x0, z0, x1, z1 = POND_RECT
    hx0, hz0, hx1, hz1 = x0 - POND_BANK, z0 - POND_BANK, x1 + POND_BANK, z1 + POND_BANK
    rects = {"w": (-g, -g, hx0, g), "e": (hx1, -g, g, g), "s": (hx0, -g, hx1, hz0),
             "n": (hx0, hz1, hx1, g)}
    cx, cz = CITY_CENTRE
    return [solid(f"ground_{k}", "plane", [b[2] - b[0], 1, b[3] - b[1]], "grass", LAYER_DEFAULT,
                  [cx + (b[0] + b[2]) / 2, 0, cz + (b[1] + b[3]) / 2], collide=True)
            for k, b in rects.items()]


def roads():
    """Asphalt, a dashed centre line on every street, stop lines at every
    approach, kerbstones along every sidewalk."""
    pieces = []
    length = 2 * STREET_HALF_LENGTH
    for i, line in enumerate(STREET_LINES):
        # North-south roads a centimetre higher: their crossings with the
        # east-west ones never fight over a pixel.
        pieces.append(box_at(f"road_ew_{i}", "asphalt", LAYER_ROADS, [0, 0.05, line],
                             [length, 0.1, 2 * STREET_HALF_WIDTH], collide=True))
        pieces.append(box_at(f"road_ns_{i}", "asphalt", LAYER_ROADS, [line, 0.06, 0],
                             [2 * STREET_HALF_WIDTH, 0.1, length], collide=True))
    dash, gap = 3.0, 6.0
    for k, (axis, line, a, b) in enumerate(street_segments()):
        top = 0.115 if axis == "ew" else 0.125
        # Segments run kerb to kerb; the stop lines stand 3 m in from each end.
        start, end = a + STOP_BACK - STREET_HALF_WIDTH, b - STOP_BACK + STREET_HALF_WIDTH
        count = int((end - start - 2 + gap) // (dash + gap))
        first = (start + end) / 2 - (count * (dash + gap) - gap) / 2 + dash / 2
        size = [dash, 0.01, 0.15] if axis == "ew" else [0.15, 0.01, dash]
        x, z = along_street(line, 0, first, axis)
        step = [dash + gap, 0, 0] if axis == "ew" else [0, 0, dash + gap]
        pieces.append(row(f"dashes_{k}", "box", size, "road_line_white", LAYER_ROADS,
                          [x, top, z], step, count))
        # Across the lane coming into each end: driving on the right, the lane
        # heading +x or +z ends at b.
        for end_name, at, across in (("a", start, LANE_OFFSET if axis == "ew" else -LANE_OFFSET),
                                     ("b", end, -LANE_OFFSET if axis == "ew" else LANE_OFFSET)):
            x, z = along_street(line, across, at, axis)
            size = [0.4, 0.01, 2 * LANE_OFFSET - 0.6] if axis == "ew" else \
                [2 * LANE_OFFSET - 0.6, 0.01, 0.4]
            pieces.append(box_at(f"stop_{k}{end_name}", "road_line_white", LAYER_ROADS,
                                 [x, top, z], size))
    return pieces


def kerbs():
    """A pale kerbstone along the road edge of every sidewalk strip."""
    pieces = []
    for name, x, z, sx, sz in sidewalk_strips():
        if sx > sz:
            # Which side of the strip faces its street: the nearer street line.
            line = min(STREET_LINES, key=lambda l: abs(z - l))
            edge = line + math.copysign(STREET_HALF_WIDTH + 0.15, z - line)
            pieces.append(box_at(f"kerb_{name[9:]}", "kerb", LAYER_ROADS,
                                 [x, SIDEWALK_HEIGHT / 2 + 0.01, edge], [sx, SIDEWALK_HEIGHT, 0.3]))
        else:
            line = min(STREET_LINES, key=lambda l: abs(x - l))
            edge = line + math.copysign(STREET_HALF_WIDTH + 0.15, x - line)
            pieces.append(box_at(f"kerb_{name[9:]}", "kerb", LAYER_ROADS,
                                 [edge, SIDEWALK_HEIGHT / 2 + 0.01, z], [0.3, SIDEWALK_HEIGHT, sz]))
    return pieces


def post(name, x, z, size, height):
    """What a car hits of a lamp or a tree: a collider without a mesh (the
    posts' looks are drawn as rows)."""
    cx, cz = CITY_CENTRE
    return obj(name, layer=LAYER_PROPS, position=[cx + x, height / 2, cz + z],
               components={"BoxCollider": {"size": [size, height, size]}})


def street_lamps():
    """Three lamps at the kerb of every street between two junctions, on one
    side, the sides taking turns; the street through the spawn has its
    breakable poles instead."""
    items = []
    inset = STREET_HALF_WIDTH + 0.45
    for k, (axis, line, a, b) in enumerate(street_segments()):
        if axis == "ew" and line == 0:
            continue
        side = 1 if k % 2 == 0 else -1
        first, spacing = a + 20, (b - a - 40) / 2
        step = [spacing, 0, 0] if axis == "ew" else [0, 0, spacing]
        x, z = along_street(line, side * inset, first, axis)
        items.append(row(f"lamps_{k}", "cylinder", [0.18, 6, 0.18], "street_lamp", LAYER_PROPS,
                         [x, 3.0, z], step, 3, segments=6))
        # The lamp leans over the sidewalk, not the road.
        hx, hz = along_street(line, side * (inset + 0.45), first, axis)
        items.append(row(f"lamp_heads_{k}", "box", [0.6, 0.18, 0.6], "lamp_light", LAYER_PROPS,
                         [hx, 6.05, hz], step, 3))
        for n in range(3):
            px, pz = along_street(line, side * inset, first + n * spacing, axis)
            items.append(post(f"lamp_{k}_{n}", px, pz, 0.2, 6.0))
    return items


def trees_along(name, x0, z0, x1, z1, rng, skip=()):
    """Four trees along each side of a block (x0, z0, x1, z1 its kerbs), in the
    grass strip behind the sidewalk; a side named in `skip` has none."""
    items = []
    mid = SIDEWALK_WIDTH + SETBACK / 2  # from the kerb
    sides = [("s", "ew", z0 + mid, x0, x1), ("n", "ew", z1 - mid, x0, x1),
             ("w", "ns", x0 + mid, z0, z1), ("e", "ns", x1 - mid, z0, z1)]
    count = 4
    for side, axis, across, a, b in sides:
        if side in skip:
            continue
        spacing = (b - a) / count
        first = a + spacing / 2
        height = round(rng.uniform(2.2, 3.2), 2)
        crown = round(rng.uniform(3.2, 4.4), 2)
        step = [spacing, 0, 0] if axis == "ew" else [0, 0, spacing]
        x, z = (first, across) if axis == "ew" else (across, first)
        tag = f"{name}_{side}"
        items.append(row(f"trunks_{tag}", "cylinder", [0.4, height, 0.4], "tree_trunk",
                         LAYER_PROPS, [x, height / 2, z], step, count, segments=6))
        items.append(row(f"crowns_{tag}", "sphere", [crown, crown, crown], "tree_leaves",
                         LAYER_PROPS, [x, height + crown * 0.35, z], step, count, segments=8))
        for n in range(count):
            px, pz = (first + n * spacing, across) if axis == "ew" else (across, first + n * spacing)
            items.append(post(f"tree_{tag}{n}", px, pz, 0.4, height))
    return items


def snap(v, grid, up):
    return (math.ceil(v / grid) if up else math.floor(v / grid)) * grid


def building(name, x0, z0, x1, z1, floors, material):
    """A block of flats or offices filling (x0, z0, x1, z1) of the city, its
    walls on the facade's window grid so no window is cut at a corner."""
    cx, cz = CITY_CENTRE
    wx0, wx1 = snap(cx + x0, WINDOW_STEP, True), snap(cx + x1, WINDOW_STEP, False)
    wz0, wz1 = snap(cz + z0, WINDOW_STEP, True), snap(cz + z1, WINDOW_STEP, False)
    height = floors * FLOOR_HEIGHT
    return solid(name, "box", [wx1 - wx0, height, wz1 - wz0], material, LAYER_BUILDINGS,
                 [(wx0 + wx1) / 2, height / 2, (wz0 + wz1) / 2], collide=True)


FACADES = ["building_beige", "building_grey", "building_brick", "building_white"]


def block_buildings(i, j, rng, keep_clear=None):
    """Buildings on a 3 x 3 grid of lots inside the building line, taller
    towards the middle of the city; the middle lot is a courtyard now and
    then. `keep_clear` (x0, z0, x1, z1) is left empty."""
    x0, z0, x1, z1 = block_rect(i, j)
    inner = BUILDING_LINE - STREET_HALF_WIDTH
    lx0, lz0, lx1, lz1 = x0 + inner, z0 + inner, x1 - inner, z1 - inner
    lot_w, lot_d = (lx1 - lx0) / 3, (lz1 - lz0) / 3
    centre = ((x0 + x1) / 2, (z0 + z1) / 2)
    near = max(abs(centre[0]), abs(centre[1])) / STREET_LINES[-1]  # 0 middle .. 1 edge
    pieces = []
    for a in range(3):
        for b in range(3):
            if a == 1 and b == 1 and rng.random() < 0.5:
                continue
            bx0, bz0 = lx0 + a * lot_w, lz0 + b * lot_d
            bx1, bz1 = bx0 + lot_w, bz0 + lot_d
            # Lots on the block's edge keep to the street; others shrink about their centre.
            w = rng.uniform(0.65, 0.95) * lot_w
            d = rng.uniform(0.65, 0.95) * lot_d
            fx = bx0 if a == 0 else bx1 - w if a == 2 else bx0 + (lot_w - w) / 2
            fz = bz0 if b == 0 else bz1 - d if b == 2 else bz0 + (lot_d - d) / 2
            rect = (fx + 0.5, fz + 0.5, fx + w - 0.5, fz + d - 0.5)
            if keep_clear and not (rect[2] < keep_clear[0] or rect[0] > keep_clear[2] or
                                   rect[3] < keep_clear[1] or rect[1] > keep_clear[3]):
                continue
            tall = rng.random() < 0.12 * (1.2 - near)
            floors = rng.randint(12, 20) if tall else rng.randint(2, 4 + int(6 * (1 - near)))
            pieces.append(building(f"building_{i}{j}{a}{b}", *rect, floors, rng.choice(FACADES)))
    return pieces


def district_of(x, z):
    """Scenery is combined by district of 2 x 2 blocks, so far districts are culled."""
    return (int((x + STREET_HALF_LENGTH) // (2 * BLOCK)), int((z + STREET_HALF_LENGTH) // (2 * BLOCK)))


def city():
    rng = city_rng()
    buildings, props = {}, {}

    def add(groups, x, z, items):
        groups.setdefault(district_of(x, z), []).extend(items)

    for i in range(8):
        for j in range(8):
            x0, z0, x1, z1 = block_rect(i, j)
            mid = ((x0 + x1) / 2, (z0 + z1) / 2)
            skip = []
            if (i, j) == SQUARE_BLOCK:
                items = []
            elif (i, j) == STATION_BLOCK:
                # The station's forecourt, its driveway, and a row of buildings behind.
                sx, sz = STATION_CENTRE
                items = block_buildings(i, j, rng, keep_clear=(sx - 30, z0, sx + 30, sz + 20))
                skip = ["s"]  # the forecourt reaches the sidewalk
            elif (i, j) == POND_BLOCK:
                items = []
                skip = ["n"]  # the shore lies open to the street
            elif (i, j) == GARAGE_BLOCK:
                gx0, gz0, gx1, gz1 = garage_rect()
                items = block_buildings(i, j, rng, keep_clear=(gx0 - 4, gz0 - 4, gx1 + 4, z1))
                skip = ["n"]  # the drive to the garage doors
            else:
                items = block_buildings(i, j, rng)
            add(buildings, *mid, items)
            add(props, *mid, trees_along(f"{i}{j}", x0, z0, x1, z1, rng, skip))
    for item in street_lamps():
        x, z = item["position"][0] - CITY_CENTRE[0], item["position"][2] - CITY_CENTRE[1]
        add(props, x, z, [item])

    groups = [obj("ground", children=ground())]
    groups.append(obj("Roads", {"CombineChildren": {}}, roads() + kerbs(), layer=LAYER_ROADS))
    for (a, b), items in sorted(buildings.items()):
        groups.append(obj(f"buildings_{a}{b}", {"CombineChildren": {}}, items,
                          layer=LAYER_BUILDINGS))
    for (a, b), items in sorted(props.items()):
        groups.append(obj(f"props_{a}{b}", {"CombineChildren": {}}, items, layer=LAYER_PROPS))
    groups += [pond(), garage_building(), edge_walls()]
    return obj("City", children=groups)


def edge_walls():
    """A wall round the city past the outer streets' sidewalks: the car cannot
    drive off the ground."""
    cx, cz = CITY_CENTRE
    e = EDGE + 1  # the wall is 2 m thick
    walls = []
    for side, (dx, dz, sx, sz) in {"n": (0, e, 2 * e + 2, 2), "s": (0, -e, 2 * e + 2, 2),
                                   "e": (e, 0, 2, 2 * e + 2), "w": (-e, 0, 2, 2 * e + 2)}.items():
        walls.append(solid(f"edge_wall_{side}", "box", [sx, 2.5, sz], "concrete", LAYER_BUILDINGS,
                           [cx + dx, 1.25, cz + dz], collide=True))
    return obj("edge", {"CombineChildren": {}}, walls, layer=LAYER_BUILDINGS)


def pond():
    """A basin below the road: a muddy bed, sloping sandy banks the car can
    climb back out of, and the water's surface half a metre down."""
    x0, z0, x1, z1 = POND_RECT
    b = POND_BANK
    drop = -POND_BED
    tilt = round(math.degrees(math.atan2(drop, b)), 3)
    slope = math.hypot(b, drop)
    hole_w, hole_d = x1 - x0 + 2 * b, z1 - z0 + 2 * b
    mx, mz = (x0 + x1) / 2, (z0 + z1) / 2
    y = POND_BED / 2 - 0.1  # a bank slab's middle, its top on the slope
    pieces = [
        box_at("bed", "pond_bed", LAYER_DEFAULT, [mx, POND_BED - 0.1, mz], [hole_w, 0.2, hole_d],
               collide=True),
        # Each bank rises away from the water; its ends run under its neighbours'.
        box_at("bank_n", "sand", LAYER_DEFAULT, [mx, y, z1 + b / 2], [hole_w, 0.2, slope],
               collide=True, euler=[-tilt, 0, 0]),
        box_at("bank_s", "sand", LAYER_DEFAULT, [mx, y, z0 - b / 2], [hole_w, 0.2, slope],
               collide=True, euler=[tilt, 0, 0]),
        box_at("bank_e", "sand", LAYER_DEFAULT, [x1 + b / 2, y, mz], [slope, 0.2, hole_d],
               collide=True, euler=[0, 0, tilt]),
        box_at("bank_w", "sand", LAYER_DEFAULT, [x0 - b / 2, y, mz], [slope, 0.2, hole_d],
               collide=True, euler=[0, 0, -tilt]),
    ]
    # The water reaches up the banks to where they cross its level.
    wet = b * (WATER_LEVEL - POND_BED) / drop
    cx, cz = CITY_CENTRE
    pieces.append(solid("surface", "plane", [x1 - x0 + 2 * wet, 1, z1 - z0 + 2 * wet], "water",
                        LAYER_DEFAULT, [cx + mx, WATER_LEVEL, cz + mz]))
    return obj("pond", {"CombineChildren": {}}, pieces)


def garage_rect():
    """The garage building's footprint (x0, z0, x1, z1), on the spawn street's
    south side, its doors facing the street."""
    x0, z0, x1, z1 = block_rect(*GARAGE_BLOCK)
    front = z1 - (BUILDING_LINE - STREET_HALF_WIDTH)
    return (-78.0, front - 18.0, -48.0, front)


def garage_building():
    """A workshop with a wide door on the street and a marker spinning over it
    (the GARAGE control is what takes the car in)."""
    gx0, gz0, gx1, gz1 = garage_rect()
    mx = (gx0 + gx1) / 2
    height = 7.0
    cx, cz = CITY_CENTRE
    door_z = gz1 + 0.1
    parts = [
        box_at("hall", "garage_wall", LAYER_BUILDINGS, [mx, height / 2, (gz0 + gz1) / 2],
               [gx1 - gx0, height, gz1 - gz0], collide=True),
        box_at("roof", "roof", LAYER_BUILDINGS, [mx, height + 0.2, (gz0 + gz1) / 2],
               [gx1 - gx0 + 0.6, 0.4, gz1 - gz0 + 0.6]),
        box_at("door", "garage_door", LAYER_BUILDINGS, [mx, 2.4, door_z], [10, 4.8, 0.2]),
        box_at("sign", "showroom_stripe", LAYER_BUILDINGS, [mx, 5.9, door_z + 0.05], [12, 1.2, 0.2]),
        # The drive in front of the doors, over the sidewalk.
        box_at("apron", "concrete", LAYER_ROADS, [mx, 0.13, gz1 + (BUILDING_LINE - SIDEWALK_WIDTH -
                                                                    STREET_HALF_WIDTH) / 2],
               [12, 0.26, BUILDING_LINE - SIDEWALK_WIDTH - STREET_HALF_WIDTH], collide=True),
    ]
    marker = solid("marker", "box", [1.8, 1.8, 0.25], "marker", LAYER_PROPS,
                   [cx + mx, height + 3.0, cz + door_z + 1.5],
                   extra={"Miss_check_rotate": {"spin_speed": 90}})
    return obj("garage_building", children=[
        obj("walls", {"CombineChildren": {}}, parts, layer=LAYER_BUILDINGS), marker])


def walkway_piece(name, material, centre, size, area, collide):
    extra = {"NavSurface": {"area": area}}
    return solid(name, "box", size, material, LAYER_ROADS, centre, extra=extra, collide=collide)


def sidewalk_strips():
    """Every sidewalk strip as (name, centre x, centre z, size x, size z), relative
    to the city centre. North-south strips run the whole way between road
    edges and fill the corners; east-west strips stop at them."""
    strips = []
    offset = STREET_HALF_WIDTH + SIDEWALK_WIDTH / 2
    for i, line in enumerate(STREET_LINES):
        for side, sign in (("a", -1), ("b", 1)):
            for k, (a, b) in enumerate(spans_between_streets(SIDEWALK_WIDTH)):
                strips.append((f"sidewalk_ew{i}{side}{k}", (a + b) / 2, line + sign * offset,
                               b - a, SIDEWALK_WIDTH))
            for k, (a, b) in enumerate(spans_between_streets(0.0)):
                strips.append((f"sidewalk_ns{i}{side}{k}", line + sign * offset, (a + b) / 2,
                               SIDEWALK_WIDTH, b - a))
    return strips


def crossings():
    """Zebra crossings at every junction, one across each road arm there is,
    in line with the sidewalks they join."""
    items = []
    offset = STREET_HALF_WIDTH + SIDEWALK_WIDTH / 2
    width = 2 * STREET_HALF_WIDTH
    edge = STREET_HALF_LENGTH - SIDEWALK_WIDTH
    for i, x in enumerate(STREET_LINES):
        for j, z in enumerate(STREET_LINES):
            for side, sign in (("w", -1), ("e", 1)):  # across the east-west road
                if abs(x + sign * offset) < edge:
                    items.append((f"crossing_{i}{j}{side}", x + sign * offset, z, SIDEWALK_WIDTH,
                                  width))
            for side, sign in (("s", -1), ("n", 1)):  # across the north-south road
                if abs(z + sign * offset) < edge:
                    items.append((f"crossing_{i}{j}{side}", x, z + sign * offset, width,
                                  SIDEWALK_WIDTH))
    return items


def zebra(name, x, z, sx, sz):
    """White bars across a crossing, 0.5 m wide with 0.5 m between."""
    across_x = sx > sz  # the crossing runs along x
    length = max(sx, sz)
    count = int(length // 1.0)
    first = -length / 2 + (length - (count * 1.0 - 0.5)) / 2 + 0.25
    size = [0.5, 0.01, min(sx, sz) - 0.3] if across_x else [min(sx, sz) - 0.3, 0.01, 0.5]
    start = [x + first, CROSSING_TOP + 0.005, z] if across_x else [x, CROSSING_TOP + 0.005, z + first]
    step = [1.0, 0, 0] if across_x else [0, 0, 1.0]
    return row(f"zebra_{name[9:]}", "box", size, "crossing_white", LAYER_ROADS, start, step, count)


def square_rect():
    """The pedestrian square: the open block inside its sidewalks."""
    bx, bz = SQUARE_BLOCK
    x0 = STREET_LINES[bx] + STREET_HALF_WIDTH + SIDEWALK_WIDTH
    x1 = STREET_LINES[bx + 1] - STREET_HALF_WIDTH - SIDEWALK_WIDTH
    z0 = STREET_LINES[bz] + STREET_HALF_WIDTH + SIDEWALK_WIDTH
    z1 = STREET_LINES[bz + 1] - STREET_HALF_WIDTH - SIDEWALK_WIDTH
    return (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0


def walkways():
    cx, cz = CITY_CENTRE
    pieces = []
    h = SIDEWALK_HEIGHT
    for name, x, z, sx, sz in sidewalk_strips():
        pieces.append(walkway_piece(name, "sidewalk", [cx + x, h / 2, cz + z], [sx, h, sz],
                                    AREA_SIDEWALK, True))
    for name, x, z, sx, sz in crossings():
        pieces.append(walkway_piece(name, "asphalt", [cx + x, CROSSING_TOP - 0.02, cz + z],
                                    [sx, 0.04, sz], AREA_CROSSING, False))
        pieces.append(zebra(name, x, z, sx, sz))
    x, z, sx, sz = square_rect()
    pieces.append(walkway_piece("square", "concrete", [cx + x, h / 2, cz + z], [sx, h, sz],
                                AREA_SIDEWALK, True))
    return obj("Walkways", {"CombineChildren": {}}, pieces, layer=LAYER_ROADS)


# ---- People ---------------------------------------------------------------------

PEDESTRIAN_TEMPLATES = ["pedestrian_0", "pedestrian_1", "pedestrian_2", "pedestrian_3"]
PEDESTRIAN_COUNT = 30
PEOPLE_RADIUS = 100.0  # spawn points on the sidewalks this near the car's start
PEOPLE_STEP = 20.0     # between spawn points along a sidewalk


def people():
    cx, cz = CITY_CENTRE
    sx, sz = SPAWN_POSITION[0] - cx, SPAWN_POSITION[2] - cz
    points = []
    for name, x, z, size_x, size_z in sidewalk_strips():
        length = max(size_x, size_z)
        count = max(1, int(length // PEOPLE_STEP))
        for n in range(count):
            along = -length / 2 + (n + 0.5) * length / count
            px, pz = (x + along, z) if size_x > size_z else (x, z + along)
            if (px - sx) ** 2 + (pz - sz) ** 2 > PEOPLE_RADIUS ** 2:
                continue
            heading = 90 if size_x > size_z else 0
            points.append(obj(f"point_{len(points)}", layer=LAYER_PEOPLE,
                              position=[cx + px, SIDEWALK_HEIGHT, cz + pz], euler=[0, heading, 0]))
    spawner = obj("Pedestrians", layer=LAYER_PEOPLE, children=points, components={
        "Spawner2": {"spawn_points": [f"Pedestrians/{p['name']}" for p in points],
                     "enemy_templates": PEDESTRIAN_TEMPLATES, "amount_enemy": PEDESTRIAN_COUNT}})
    # Two talkers facing each other in the square.
    x, z, _, _ = square_rect()
    pair = []
    for k, (dx, heading) in enumerate([(-0.7, 90), (0.7, -90)]):
        where = f"TalkPair_{k}"
        pair.append(obj(where, layer=LAYER_PEOPLE, children=[
            obj("point", layer=LAYER_PEOPLE, position=[cx + x + 18 + dx, SIDEWALK_HEIGHT, cz + z],
                euler=[0, heading, 0])], components={
            "Spawner2": {"spawn_points": [f"{where}/point"],
                         "enemy_templates": [f"pedestrian_talk_{k}"], "amount_enemy": 1}}))
    return [spawner, *pair]


def hazards():
    cx, cz = CITY_CENTRE
    x0, z0, x1, z1 = POND_RECT
    wet = POND_BANK * (WATER_LEVEL - POND_BED) / -POND_BED
    # The water takes the car once its body dips below the surface.
    top = WATER_LEVEL + 0.4
    items = [
        obj("water", tag="water", layer=LAYER_DEFAULT,
            position=[cx + (x0 + x1) / 2, (POND_BED + top) / 2, cz + (z0 + z1) / 2],
            components={"BoxCollider": {"size": [x1 - x0 + 2 * wet, top - POND_BED,
                                                 z1 - z0 + 2 * wet], "is_trigger": True}}),
        fuel_station(),
    ]
    # Breakable poles along both kerbs of the street through the evacuation
    # point, every 26 m, clear of the junctions.
    n = 0
    for x in range(-234, 235, 26):
        if any(abs(x - line) < STREET_HALF_WIDTH + 4 for line in STREET_LINES):
            continue
        if STATION_CENTRE[0] - 20 < x < STATION_CENTRE[0] + 20:
            continue  # the station's driveway
        for side, z in (("n", cz + 7.2), ("s", cz - 7.2)):
            # Meshes are centred on their origin: the pole stands at half its height.
            items.append(obj(f"pole_{side}{n}", layer=LAYER_PROPS, position=[cx + x, 3, z],
                             components={
                                 "MeshFilter": {"shape": "cylinder", "size": [0.25, 6, 0.25]},
                                 "MeshRenderer": {"materials": ["pole_metal"]},
                                 "BoxCollider": {"size": [0.3, 6, 0.3]},
                                 "stolb_RB_Destroy": {"destroytime": 6,
                                                      "DestroySound": "pole_snap"},
                                 "breakaway_base": {},
                             }))
        n += 1
    return items


def fuel_station():
    """A canopy on four pillars over two pump islands, a shop behind, a tall
    price sign, and a driveway in from the street over a dropped kerb."""
    cx, cz = CITY_CENTRE
    sx, sz = STATION_CENTRE
    kerb = STREET_HALF_WIDTH
    front = kerb + SIDEWALK_WIDTH  # where the forecourt meets the sidewalk
    depth = 26.0
    top = SIDEWALK_HEIGHT
    slope = math.degrees(math.atan2(top - ROAD_TOP, 1.5))
    fz = front + depth / 2 - sz  # the forecourt's middle, from the station's
    parts = [
        solid("forecourt", "box", [40, top, depth], "forecourt", LAYER_ROADS,
              [0, top / 2, fz], collide=True),
        # The dropped kerb: a ramp from the road up onto the sidewalk.
        solid("ramp", "box", [20, 0.12, 1.52], "forecourt", LAYER_ROADS,
              [0, (top + ROAD_TOP) / 2 - 0.06, kerb - 0.75 - sz], euler=[-round(slope, 3), 0, 0],
              collide=True),
        solid("roof", "box", [18, 0.5, 11], "fuel_station_roof", LAYER_PROPS, [0, 5.0, 0]),
        solid("fascia", "box", [18.2, 0.7, 11.2], "fuel_station", LAYER_PROPS, [0, 4.6, 0]),
        solid("shop", "box", [16, 4.2, 7], "building_white", LAYER_BUILDINGS,
              [0, top + 2.1, front + depth - 4 - sz], collide=True),
        solid("shop_window", "box", [12, 2.2, 0.1], "glass", LAYER_BUILDINGS,
              [0, top + 1.6, front + depth - 7.55 - sz]),
        solid("shop_band", "box", [16.2, 0.7, 7.2], "fuel_station", LAYER_BUILDINGS,
              [0, top + 3.8, front + depth - 4 - sz]),
        solid("sign_post", "box", [0.5, 8, 0.5], "pole_metal", LAYER_PROPS,
              [22, 4, front + 1.5 - sz], collide=True),
        solid("sign_board", "box", [3.2, 2.4, 0.4], "fuel_station", LAYER_PROPS,
              [22, 8.6, front + 1.5 - sz]),
        solid("sign_price", "box", [2.6, 0.9, 0.45], "fuel_station_roof", LAYER_PROPS,
              [22, 8.2, front + 1.5 - sz]),
    ]
    for i, px in enumerate((-7.5, 7.5)):
        for j, pz in enumerate((-4.5, 4.5)):
            parts.append(solid(f"pillar_{i}{j}", "box", [0.5, 4.4, 0.5], "fuel_station",
                               LAYER_PROPS, [px, 2.45, pz], collide=True))
    for i, px in enumerate((-4.0, 4.0)):
        parts.append(solid(f"island_{i}", "box", [1.4, 0.2, 6], "concrete", LAYER_PROPS,
                           [px, top + 0.1, 0], collide=True))
        for j, pz in enumerate((-1.6, 1.6)):
            parts.append(solid(f"pump_{i}{j}", "box", [0.9, 1.8, 0.6], "fuel_pump", LAYER_PROPS,
                               [px, top + 1.1, pz], collide=True))
            parts.append(solid(f"pump_screen_{i}{j}", "box", [0.92, 0.4, 0.4], "car_paint_black",
                               LAYER_PROPS, [px, top + 1.55, pz]))
    return obj("fuel_station", layer=LAYER_PROPS, position=[cx + sx, 0.0, cz + sz], children=[
        obj("building", {"CombineChildren": {}}, parts, layer=LAYER_PROPS),
        obj("zone", tag="zapravka", layer=LAYER_PROPS, position=[0, 1.5, 0],
            components={"BoxCollider": {"size": [14, 3, 9], "is_trigger": True}}),
        *station_markers(),
    ])


def station_markers():
    """A spinning marker over the station, seen from down the street, and a
    fuel sign that keeps facing the camera."""
    marker = solid("marker", "box", [1.6, 1.6, 0.25], "marker", LAYER_PROPS, [0, 8.0, 0],
                   extra={"Miss_check_rotate": {"spin_speed": 90}})
    sign = obj("sign", layer=LAYER_PROPS, position=[0, 6.4, 0],
               components={"ico_lookrotation": {"target": "Main Camera"}}, children=[
                   solid("board", "box", [2.4, 1.0, 0.1], "fuel_station", LAYER_PROPS, [0, 0, 0]),
                   solid("drop", "sphere", [0.6, 0.6, 0.6], "fuel_station_roof", LAYER_PROPS,
                         [0, 0, -0.1]),
               ])
    return [marker, sign]


def pickup(name, position):
    # Both models hang under one pivot the animator spins and bobs; the
    # trigger stays put.
    path = f"Pickups/{name}/model"
    return obj(name, layer=LAYER_PROPS, position=position, components={
        "SphereCollider": {"radius": 1.2, "is_trigger": True, "center": [0, 1, 0]},
        "Animator": {"spin_speed": 120, "bob_height": 0.15, "bob_speed": 0.5},
        "moneta": {"monetamodel": f"{path}/money", "crystalmodel": f"{path}/crystal",
                   "ring_sound_destroy": "ring_sound_destroy"},
    }, children=[obj("model", layer=LAYER_PROPS, position=[0, 1, 0], children=[
        solid("money", "cylinder", [1.0, 0.15, 1.0], "coin_gold", LAYER_PROPS, [0, 0, 0],
              euler=[90, 0, 0]),
        solid("crystal", "sphere", [0.8, 0.8, 0.8], "crystal", LAYER_PROPS, [0, 0, 0]),
    ])])


def pickups():
    """A coin in the middle of every street between two junctions, and one
    every 20 m along the street through the spawn, lanes taking turns."""
    cx, cz = CITY_CENTRE
    items = []
    for axis, line, a, b in street_segments():
        spawn_street = axis == "ew" and line == 0 and abs((a + b) / 2) < 2 * BLOCK
        spots = [a + 10 + 20 * k for k in range(5)] if spawn_street else [(a + b) / 2]
        for k, along in enumerate(spots):
            lane = 3 if (k + int(a // BLOCK)) % 2 else -3
            x, z = along_street(line, lane, along, axis)
            items.append(pickup(f"pickup_{axis}{STREET_LINES.index(line)}_{int(a)}_{k}",
                                [cx + x, 0, cz + z]))
    return obj("Pickups", layer=LAYER_PROPS, children=items)


# ---- Cars ------------------------------------------------------------------

WHEEL_SPOTS = [(-0.85, 1.3), (0.85, 1.3), (-0.85, -1.3), (0.85, -1.3)]
WHEEL_LOOKS = [  # (size, material): one per wheel level
    ([0.7, 0.3, 0.7], "wheel_rubber"),
    ([0.72, 0.34, 0.72], "wheel_rim"),
    ([0.76, 0.38, 0.76], "car_paint_yellow"),
]


def wheel_set(level, prefix, layer):
    size, material = WHEEL_LOOKS[level]
    wheels = [solid(f"wheel_{i}", "cylinder", size, material, layer, [x, 0.35, z], euler=[0, 0, 90])
              for i, (x, z) in enumerate(WHEEL_SPOTS)]
    return obj(f"wheels{level}{prefix}", children=wheels, layer=layer, active=level == 0)


def car_model(prefix, layer, with_cockpit_point):
    children = [
        solid("body", "box", [1.8, 0.6, 4.2], "car_paint_red", layer, [0, 0.65, 0]),
        solid("cabin", "box", [1.6, 0.55, 2.2], "car_glass", layer, [0, 1.22, -0.2]),
        *[wheel_set(level, prefix, layer) for level in range(3)],
    ]
    if with_cockpit_point:
        # The driver's head, left of centre; cabina_camera sits just behind it.
        children.append(obj("cabina_point", layer=layer, position=[-0.38, 1.3, 0.45]))
    return children


# Hinged body elements in their closed pose: (name, hinge, panel size, panel
# centre from the hinge), all in the car's frame. Closed is Euler (-90, 0, 0), as
# the car model's elements are authored; the panel under each hinge turns back
# by (90, 0, 0) so it lies square with the car.
BODY_ELEMENTS = [
    ("car_baggage", [0, 0.98, -1.55], [1.6, 0.06, 0.55], [0, 0, -0.3]),
    ("car_bonnet", [0, 0.98, 0.95], [1.6, 0.06, 1.05], [0, 0, 0.55]),
    ("car_FR_door", [0.92, 0.75, 0.55], [0.06, 0.55, 1.0], [0, 0, -0.5]),
    ("car_BR_door", [0.92, 0.75, -0.5], [0.06, 0.55, 0.9], [0, 0, -0.45]),
    ("car_BL_door", [-0.92, 0.75, -0.5], [0.06, 0.55, 0.9], [0, 0, -0.45]),
]


# Trigger volumes outside each element where the walker can reach it:
# (hub field, centre, size) in the car's frame.
ELEMENT_TRIGGERS = [
    ("open_baggage_trigger", [0, 0.9, -2.7], [1.8, 1.8, 1.2]),
    ("open_bonnet_trigger", [0, 0.9, 2.7], [1.8, 1.8, 1.2]),
    ("open_FR_door_trigger", [1.6, 0.9, 0.5], [1.3, 1.8, 0.9]),
    ("open_BR_door_trigger", [1.6, 0.9, -0.5], [1.3, 1.8, 0.9]),
    ("open_BL_door_trigger", [-1.6, 0.9, -0.5], [1.3, 1.8, 0.9]),
]


def element_triggers(layer):
    return [obj(name, layer=layer, position=centre, components={
        "BoxCollider": {"size": size, "is_trigger": True, "report_to_body": False}})
        for name, centre, size in ELEMENT_TRIGGERS]


def body_elements(layer):
    elements = []
    for name, hinge, size, centre in BODY_ELEMENTS:
        # Rotation (-90, 0, 0) carries the hinge's local z to the car's y and
        # its local y to the car's -z.
        local = [centre[0], -centre[2], centre[1]]
        elements.append(obj(name, layer=layer, position=hinge, euler=[-90, 0, 0], children=[
            solid("panel", "box", size, "car_paint_red", layer, local, euler=[90, 0, 0])]))
    return elements


CAR_BOX = [1.8, 0.9, 4.2]
CAR_BOX_CENTRE = [0, 0.85, 0]


def vehicle_shape(layer, size, centre):
    """The shape pedestrians see and are hit by: tagged "Vehicle", the same box
    as the car's own collider, so the car (tagged for the pickups) still
    touches everything itself; its reports stay off the car's own object."""
    return obj("vehicle_shape", tag="Vehicle", layer=layer, components={
        "BoxCollider": {"size": size, "center": centre, "report_to_body": False}})


def player_car():
    vehicle = {"engine_torque": 1400, "max_speed": 90, "control": True,
               "use_on_screen_controls": True,
               "on_screen_controls": "Canvas/game/mobile_controls", "dashboard": "car01",
               # Each wheel level holds the road a little better.
               "set0_grip": 2.0, "set1_grip": 2.3, "set2_grip": 2.6}
    names = ["front_left", "front_right", "rear_left", "rear_right"]
    for level in range(3):
        for i, slot in enumerate(names):
            vehicle[f"set{level}_{slot}"] = f"car01/wheels{level}/wheel_{i}"
        vehicle[f"set{level}_extra_rear_wheels"] = []
    for i, slot in enumerate(names):
        vehicle[slot] = f"car01/wheels0/wheel_{i}"
    children = car_model("", LAYER_CAR, True) + body_elements(LAYER_CAR) + \
        element_triggers(LAYER_CAR) + [
        solid("beacon", "sphere", [0.35, 0.35, 0.35], "beacon_orange", LAYER_CAR, [0, 1.62, -0.2]),
        wreck(),
    ]
    children.append(vehicle_shape(LAYER_CAR, CAR_BOX, CAR_BOX_CENTRE))
    return obj("car01", tag="car01", layer=LAYER_CAR, position=SPAWN_POSITION, euler=SPAWN_EULER,
               children=children, components={
                   "Rigidbody": {"mass": 1200, "center_of_mass": [0, 0.35, 0]},
                   "BoxCollider": {"size": CAR_BOX, "center": CAR_BOX_CENTRE},
                   "DashboardInputs": {},
                   "VehicleController": vehicle,
                   "car_live": {"life_line": "Canvas/game/panel_up/life_bar/life_line",
                                "UI_game": "Canvas/game", "UI_garage": "Canvas/garage",
                                "UI_gameover": "Canvas/gameover",
                                "destroy_effect": "car01/destroy_effect",
                                "menugarage1": "Garage"},
                   "evacuation": {"button_evacuator": "Canvas/game/panel_right/button_evac",
                                  "click": "click"},
                   "Migalka": {"sirena": "car01/beacon"},
                   "FallGuard": {},
                   "AudioSource": {"play_on_awake": False},
                   "VehicleAudio": {"engine_clip": "engine", "squeal_clip": "tyre_squeal",
                                    "crash_clip": "crash"},
                   "crash_feedback": {"sparks": "hit_sparks", "camera": "Main Camera"},
                   "water_splash": {"splash": "splash"},
               })


def wreck():
    """What game over leaves: a charred shell, smoke rising, sparks spitting."""
    shell = solid("destroy_effect", "box", [2.2, 1.6, 4.6], "car_paint_black", LAYER_CAR,
                  [0, 0.9, 0])
    shell["active"] = False
    shell["children"] = [
        obj("smoke", layer=LAYER_CAR, position=[0, 0.9, 0.8], components={"ParticleBurst": {
            "material": "smoke", "count": 30, "lifetime": 3.0, "speed": 1.2, "spread": 0.5,
            "gravity": -0.5, "start_size": 0.3, "end_size": 1.3, "loop": True,
            "layer": LAYER_CAR}}),
        obj("sparks", layer=LAYER_CAR, position=[0, 0.9, 1.6], components={"ParticleBurst": {
            "material": "spark", "count": 24, "lifetime": 0.6, "speed": 5, "spread": 1,
            "gravity": 9.81, "start_size": 0.14, "end_size": 0.04, "loop": True,
            "layer": LAYER_CAR}}),
    ]
    return shell


def garage():
    """The garage screen: opens first, hands the car back on button_back."""
    g = "Canvas/garage"
    refs = {f"wheels{level}": f"car01/wheels{level}" for level in range(3)}
    refs.update({f"wheels{level}garage": f"Showroom/car01garage/wheels{level}garage"
                 for level in range(3)})
    refs.update({f"EngineTorqueLvl_{i}": t for i, t in enumerate([1400, 1800, 2200, 2700])})
    refs.update({f"MaxSpeedLvl_{i}": v for i, v in enumerate([90, 110, 130, 150])})
    refs.update({
        "car01mat": "car_paint_red", "click": "click",
        "car01": "car01", "car01garage": "Showroom/car01garage", "target": "Showroom/pivot",
        "cargarage": "Showroom/pivot", "mobileControl": "Canvas/game/mobile_controls",
        "camera": "Main Camera", "garage_light": "Showroom/garage_light",
        "Day_light_for_garage": "Showroom/day_light",
        "Button_turn_cam_left": f"{g}/Button_turn_cam_left",
        "Button_turn_cam_right": f"{g}/Button_turn_cam_right",
        "ui_game": "Canvas/game", "ui_garage": g,
        "panel_addcoins": f"{g}/panel_addcoins",
        "panel_addcoins_watchvideo": f"{g}/panel_addcoins_watchvideo",
        "panel_exchange": f"{g}/panel_exchange",
        "money_text": f"{g}/panel_up_coins/money_text",
        "crystal_text": f"{g}/panel_up_coins/crystal_text",
        "money_menu_text": "Canvas/game/panel_up/money_menu_text",
        "crystal_menu_text": "Canvas/game/panel_up/crystal_menu_text",
        "killmeter_text": f"{g}/panel_left/killmeter_text",
        "exchange_text_ok": f"{g}/panel_exchange/exchange_text_ok",
        "exchange_text_no_money": f"{g}/panel_exchange/exchange_text_no_money",
    })
    for key in ("engine", "trans", "wheel"):
        base = f"{g}/panel_upgrades_buttons/button_{key}_lvl"
        refs[f"panel_{key}_price"] = f"{base}/panel_{key}_price"
        refs[f"{key}_price_text"] = f"{base}/panel_{key}_price/{key}_price_text"
        refs[f"{key}_lvl_text"] = f"{base}/{key}_lvl_text"
    refs["color_price_text"] = (f"{g}/panel_upgrades_buttons/button_color_lvl/"
                                "panel_color_price/color_price_text")
    for key in ("engine", "trans", "wheel", "color"):
        refs[f"{key}_buy_effect"] = f"{g}/panel_upgrades_buttons/button_{key}_lvl"
    refs["panel_rewarded"] = f"{g}/panel_rewarded"
    refs["exchange_button_ok"] = f"{g}/panel_exchange/button_exchange_ok"
    refs["addcoins_button_exchange"] = f"{g}/panel_addcoins/button_addcoins_exchange"
    # Its clicks are screen sounds: the object sits far from the showroom camera.
    return obj("Garage", {"menugarage": refs,
                          # Its clicks sound while paused too: RESUME is the pause control.
                          "AudioSource": {"play_on_awake": False, "spatial": False,
                                          "ignore_time_scale": True}})


def showroom():
    """A lit showroom round the showroom car: floor, four walls, a ceiling with
    light panels, a podium under the car and a stripe along the walls."""
    x, car_y, z = SHOWROOM_CAR
    y = SHOWROOM_FLOOR
    half, high = 16, 8  # the room is 32 m square, 8 m high, both views' cameras inside
    podium = car_y - y
    room = [
        solid("floor", "box", [2 * half, 0.2, 2 * half], "showroom_floor", LAYER_SHOWROOM,
              [x, y - 0.1, z]),
        solid("podium", "cylinder", [6.4, podium, 6.4], "showroom_turntable", LAYER_SHOWROOM,
              [x, y + podium / 2, z]),
        solid("ceiling", "box", [2 * half, 0.2, 2 * half], "showroom_wall", LAYER_SHOWROOM,
              [x, y + high, z]),
    ]
    for side, (dx, dz, sx, sz) in {"n": (0, half, 2 * half, 0.4), "s": (0, -half, 2 * half, 0.4),
                                   "e": (half, 0, 0.4, 2 * half),
                                   "w": (-half, 0, 0.4, 2 * half)}.items():
        room.append(solid(f"wall_{side}", "box", [sx, high, sz], "showroom_wall", LAYER_SHOWROOM,
                          [x + dx, y + high / 2, z + dz]))
        # A coloured band at eye height, a little off the wall.
        inset = -0.25 if (dx or dz) > 0 else 0.25
        room.append(solid(f"stripe_{side}", "box", [sx if sx > 1 else 0.05, 0.6, sz if sz > 1 else 0.05],
                          "showroom_stripe", LAYER_SHOWROOM,
                          [x + dx + (inset if dx else 0), y + 2.2, z + dz + (inset if dz else 0)]))
    for i, (px, pz) in enumerate([(-6, -6), (-6, 6), (6, -6), (6, 6), (0, 0)]):
        room.append(solid(f"light_panel_{i}", "box", [3, 0.05, 3], "showroom_light",
                          LAYER_SHOWROOM, [x + px, y + high - 0.15, z + pz]))
    room += [
        obj("car01garage", layer=LAYER_SHOWROOM, position=SHOWROOM_CAR,
            children=car_model("garage", LAYER_SHOWROOM, False)),
        obj("garage_light", layer=LAYER_SHOWROOM, position=[x, y + 8, z], euler=[70, 0, 0],
            components={"Light": {"color": [1.0, 0.95, 0.85], "intensity": 1.1}}),
        obj("day_light", layer=LAYER_SHOWROOM, euler=[50, -30, 0],
            components={"Light": {"color": [1, 0.97, 0.9], "intensity": 0.9}}),
        # The garage camera's pivot; the view buttons move it.
        obj("pivot", layer=LAYER_SHOWROOM, position=[612.59, -24.67, -757.19]),
    ]
    return obj("Showroom", layer=LAYER_SHOWROOM, children=room)


# ---- Traffic -----------------------------------------------------------------
# Lanes on the street grid: one each way on every street between two
# junctions (driving on the right), and through every junction a way from
# each lane coming in to each street going out, U-turns aside. Lanes stop
# short of the junction's edge; lights at junctions of three or four streets
# give each approach its green in turn.

LANE_OFFSET = 3.0        # from a street's centre line to a lane's
STOP_BACK = 9.0          # from a junction's centre to the stop line
LANE_STEP = 6.0          # between waypoints along a street
STREET_SPEED = 40        # km/h
TURN_SPEEDS = {"straight": 30, "left": 16, "right": 12}
LIGHT_TIMES = {"green_time": 7, "yellow_time": 2, "clearance_time": 2.5}
VEHICLE_TEMPLATES = ["traffic_car", "traffic_van", "traffic_pickup"]


def junctions():
    """The grid's junctions as (i, j) -> (x, z), and the streets leaving each."""
    cx, cz = CITY_CENTRE
    n = len(STREET_LINES)
    nodes = {(i, j): (cx + STREET_LINES[i], cz + STREET_LINES[j]) for i in range(n) for j in range(n)}
    exits = {}
    for (i, j) in nodes:
        exits[(i, j)] = [(i + di, j + dj) for di, dj in ((0, 1), (1, 0), (0, -1), (-1, 0))
                         if (i + di, j + dj) in nodes]
    return nodes, exits


def heading(a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    length = (dx * dx + dz * dz) ** 0.5
    return dx / length, dz / length


def right_of(d):
    return d[1], -d[0]  # +X is right of +Z


def lane_name(a, b):
    return f"street_{a[0]}{a[1]}_{b[0]}{b[1]}"


def turn_name(a, b, c):
    return f"turn_{a[0]}{a[1]}_{b[0]}{b[1]}_{c[0]}{c[1]}"


def point(p):
    return [round(p[0], 3), ROAD_TOP, round(p[1], 3)]


def street_lane(nodes, a, b):
    pa, pb = nodes[a], nodes[b]
    d = heading(pa, pb)
    r = right_of(d)
    start = (pa[0] + d[0] * STOP_BACK + r[0] * LANE_OFFSET, pa[1] + d[1] * STOP_BACK + r[1] * LANE_OFFSET)
    end = (pb[0] - d[0] * STOP_BACK + r[0] * LANE_OFFSET, pb[1] - d[1] * STOP_BACK + r[1] * LANE_OFFSET)
    length = ((end[0] - start[0]) ** 2 + (end[1] - start[1]) ** 2) ** 0.5
    steps = max(1, round(length / LANE_STEP))
    return [point((start[0] + (end[0] - start[0]) * k / steps, start[1] + (end[1] - start[1]) * k / steps))
            for k in range(steps + 1)]


def turn_kind(d_in, d_out):
    if d_in == d_out:
        return "straight"
    return "right" if d_out == right_of(d_in) else "left"


def turn_lane(nodes, a, b, c):
    """From the end of lane a->b through junction b to the start of lane b->c."""
    pb = nodes[b]
    d_in, d_out = heading(nodes[a], pb), heading(pb, nodes[c])
    r_in, r_out = right_of(d_in), right_of(d_out)
    start = (pb[0] - d_in[0] * STOP_BACK + r_in[0] * LANE_OFFSET,
             pb[1] - d_in[1] * STOP_BACK + r_in[1] * LANE_OFFSET)
    end = (pb[0] + d_out[0] * STOP_BACK + r_out[0] * LANE_OFFSET,
           pb[1] + d_out[1] * STOP_BACK + r_out[1] * LANE_OFFSET)
    kind = turn_kind(d_in, d_out)
    if kind == "straight":
        corner = ((start[0] + end[0]) / 2, (start[1] + end[1]) / 2)
    else:  # where the two lanes' lines cross
        corner = (pb[0] + (r_in[0] + r_out[0]) * LANE_OFFSET, pb[1] + (r_in[1] + r_out[1]) * LANE_OFFSET)
    steps = 8
    points = []
    for k in range(steps + 1):
        t = k / steps
        u = 1 - t
        points.append(point((u * u * start[0] + 2 * u * t * corner[0] + t * t * end[0],
                             u * u * start[1] + 2 * u * t * corner[1] + t * t * end[1])))
    return points, kind


def approach_order(nodes, b, exits):
    """The streets coming into b, in the order their greens come."""
    return [a for a in exits[b]]


def traffic_light(nodes, b, exits):
    """A light with a lamp head at each approach's stop line, on its right."""
    pb = nodes[b]
    name = f"light_{b[0]}{b[1]}"
    heads, reds, yellows, greens, groups = [], [], [], [], []
    for group, a in enumerate(approach_order(nodes, b, exits)):
        d = heading(nodes[a], pb)
        r = right_of(d)
        base = (pb[0] - d[0] * (STOP_BACK - 1) + r[0] * (STREET_HALF_WIDTH + 1),
                pb[1] - d[1] * (STOP_BACK - 1) + r[1] * (STREET_HALF_WIDTH + 1))
        yaw = round(math.degrees(math.atan2(-d[0], -d[1])), 3)  # faces the traffic coming in
        head = f"head_{a[0]}{a[1]}"
        lamps = []
        for k, colour in enumerate(("red", "yellow", "green")):
            lamps.append(solid(colour, "sphere", [0.42, 0.42, 0.42], "traffic_lamp", LAYER_PROPS,
                               [0, 3.8 - k * 0.48, 0.22]))
        heads.append(obj(head, layer=LAYER_PROPS, position=[base[0] - pb[0], 0, base[1] - pb[1]],
                         euler=[0, yaw, 0], children=[
                             solid("pole", "cylinder", [0.16, 3.0, 0.16], "pole_metal", LAYER_PROPS,
                                   [0, 1.5, 0]),
                             solid("housing", "box", [0.6, 1.6, 0.3], "car_paint_black",
                                   LAYER_PROPS, [0, 3.32, 0]),
                             *lamps]))
        path = f"Traffic/lights/{name}/{head}"
        reds.append(f"{path}/red")
        yellows.append(f"{path}/yellow")
        greens.append(f"{path}/green")
        groups.append(group)
    count = len(groups)
    cycle = count * sum(LIGHT_TIMES.values())
    light = {"groups": count, **LIGHT_TIMES, "offset": round((b[0] * 7 + b[1] * 11) % cycle, 3),
             "red_lamps": reds, "yellow_lamps": yellows, "green_lamps": greens,
             "lamp_groups": groups}
    return obj(name, layer=LAYER_PROPS, position=[pb[0], 0, pb[1]],
               components={"TrafficLight": light}, children=heads)


def traffic_network():
    nodes, exits = junctions()
    lights = {b: traffic_light(nodes, b, exits) for b in sorted(nodes) if len(exits[b]) >= 3}
    lanes = []
    for a in sorted(nodes):
        for b in exits[a]:
            turns = [c for c in exits[b] if c != a]
            lane = {"points": street_lane(nodes, a, b), "speed_limit": STREET_SPEED,
                    "next": [f"Traffic/lanes/{turn_name(a, b, c)}" for c in turns]}
            if b in lights:
                lane["light"] = f"Traffic/lights/light_{b[0]}{b[1]}"
                lane["light_group"] = approach_order(nodes, b, exits).index(a)
            lanes.append(obj(lane_name(a, b), components={"TrafficLane": lane}))
            for c in turns:
                points, kind = turn_lane(nodes, a, b, c)
                lanes.append(obj(turn_name(a, b, c), components={"TrafficLane": {
                    "points": points, "speed_limit": TURN_SPEEDS[kind],
                    "next": [f"Traffic/lanes/{lane_name(b, c)}"], "spawn": False,
                    "junction": True}}))
    return lanes, [lights[b] for b in sorted(lights)]


def traffic():
    lanes, lights = traffic_network()
    camera = obj("vehicle_camera", layer=LAYER_DEFAULT, components={
        "Camera": {"field_of_view": 60, "near_clip": 0.3, "far_clip": 600, "depth": 1,
                   "culling_mask": DRIVE_MASK, "background_color": [0.55, 0.72, 0.9]},
        "VehicleCamera": {"switch_views": ["views/cockpit", "views/hood"]},
    })
    return obj("Traffic", {"TrafficSpawner": {"min_distance": 60, "max_distance": 130}}, [
        obj("lanes", children=lanes),
        obj("lights", layer=LAYER_PROPS, children=lights),
        camera,
    ])


def population():
    return [
        obj("AIContoller", {"AIContoller": {
            "showStatus": True, "maxVehicles": 8, "maxHumans": 8,
            "vehicleCamera": "Traffic/vehicle_camera", "playerCamera": "car01",
            "vehiclesTemplates": VEHICLE_TEMPLATES,
            "humansTemplates": PEDESTRIAN_TEMPLATES}}),
    ]


# ---- Cameras and light ---------------------------------------------------------

def main_camera():
    distances = [0.0] * 32
    distances[LAYER_PROPS] = 150.0
    distances[LAYER_BUILDINGS] = 400.0
    return obj("Main Camera", tag="MainCamera", layer=LAYER_DEFAULT,
               position=[SPAWN_POSITION[0] - 9, 2.5, SPAWN_POSITION[2]], euler=[8, 90, 0],
               components={
                   "Camera": {"field_of_view": 60, "near_clip": 0.3, "far_clip": 600,
                              "culling_mask": DRIVE_MASK, "background_color": [0.55, 0.72, 0.9]},
                   "FollowCamera": {"rotation_damping": 3, "height_damping": 2},
                   "OrbitCamera": {"distance": 9},
                   "cabina_camera": {"distance": 0.35},
                   "CamManager": {"target": "car01", "targetcabina": "car01/cabina_point",
                                  "click": "click"},
                   "Layer_Distance": {"distances": distances},
                   "CarChange": {"car01": "car01", "cargarage": "Showroom/pivot",
                                 "menugarage": "Garage", "size": 6},
                   "AudioSource": {},
                   # After the camera components: it adds to what they did.
                   "camera_feel": {"car": "car01"},
               })


def environment():
    return [
        obj("Directional Light", euler=[50, -30, 0],
            components={"Light": {"color": [1, 0.97, 0.9], "intensity": 1.0}}),
        obj("Render Settings", components={"RenderSettings": {
            "ambient_color": [0.45, 0.47, 0.52], "fog_color": [0.62, 0.74, 0.88],
            "fog_start": 150, "fog_end": 550}}),
    ]


# ---- Ads and the rate prompt ---------------------------------------------------

ADS = "Ads"
RATE = "Rate"


def control_hub():
    """The player's control hub (the input relay, the lockout, the car's body
    elements with their door and lid sounds) and the switch between driving
    and walking."""
    refs = {name: f"car01/{name}" for name, _, _, _ in BODY_ELEMENTS}
    refs.update({name: f"car01/{name}" for name, _, _ in ELEMENT_TRIGGERS})
    g = "Canvas/game"
    return obj("GameControl", {
        "GameControl": {
            "controlMode": 1, "main_game_car": "car01", "main_game_camera": "Main Camera",
            "button_open_carElements": f"{g}/open_controls/button_open_carElements",
            "openDoor": "GameControl/sound_open", "closeDoor": "GameControl/sound_close",
            **refs},
        "PlayerOnFoot": {
            "walker": "player", "camera": "Main Camera", "walk_controls": f"{g}/walk_controls",
            "button_get_out": f"{g}/GetOutVehicle",
            "button_get_in": f"{g}/walk_controls/GetInVehicle",
            "open_controls": f"{g}/open_controls", "traffic_controls": f"{g}/traffic_controls",
            "dashboard": f"{g}/dashboard",
            "car_only": [f"{g}/panel_right", f"{g}/panel_left_top/button_garage_enter",
                         f"{g}/dashboard"],
            # Only a get-in that happens asks for the get-in-car ad.
            "on_got_in": [{"target": ADS, "component": "rotator_reclam",
                           "operation": "Reclam_Get_in_car"}]}},
        [obj("sound_open", {"AudioSource": {"play_on_awake": False, "clip": "door_open"}}),
         obj("sound_close", {"AudioSource": {"play_on_awake": False, "clip": "door_close"}})])


def meshes_only(o):
    """A humanoid's bones without their ragdoll bodies: the walker's look."""
    out = dict(o)
    components = {k: v for k, v in o.get("components", {}).items()
                  if k in ("MeshFilter", "MeshRenderer")}
    if components:
        out["components"] = components
    else:
        out.pop("components", None)
    if "children" in o:
        out["children"] = [meshes_only(c) for c in o["children"]]
    return out


def player_walker():
    """The player on foot, active only while out of the car: a kinematic
    capsule that the element triggers see, moved by PlayerWalker."""
    look = meshes_only(gen_pedestrians.humanoid("player", "ped_skin_light", "ped_shirt_orange",
                                                "ped_pants_dark", "ped_hair_blond"))
    return obj("player", tag="Player", layer=LAYER_PEOPLE, active=False,
               position=SPAWN_POSITION, children=[obj("model", children=[look],
                                                      layer=LAYER_PEOPLE)],
               components={
                   "Rigidbody": {"mass": 75, "is_kinematic": True, "use_gravity": False},
                   "CapsuleCollider": {"radius": 0.3, "height": 1.7, "center": [0, 0.9, 0]},
                   "Animator": {"rig": "humanoid", "stride": 0.65, "walk_speed": 0.7},
                   "CharacterMotor": {"model": "player/model"},
                   "PlayerWalker": {"walk_speed": 2.0},
               })


def ads():
    """The ad trigger, the controller and the second network's two loaders share
    one object; identifiers and the probe address come from the settings."""
    return [
        obj(ADS, {
            "rotator_reclam": {},
            "reclam_controller": {
                "garage_screen": "Garage",
                "text_whatchvideo":
                    "Canvas/garage/panel_addcoins_watchvideo/button_addcoins_watch/text_whatchvideo"},
            "Reclam_contr_ya": {},
            "Reclam_contr_ya_rewarded": {},
        }),
        obj(RATE, {"RateGame": {"Panel_Rate": "Canvas/rate"}}),
    ]


# ---- The interface ----------------------------------------------------------------
# Canvas units: a 1280x720 landscape phone screen, y down. Buttons are at least
# 96 units (about 9 mm on a phone) on their short side.

def rect(anchor_min, anchor_max, offset_min=(0, 0), offset_max=(0, 0), pivot=(0.5, 0.5)):
    return {"UIRect": {"anchor_min": list(anchor_min), "anchor_max": list(anchor_max),
                       "offset_min": list(offset_min), "offset_max": list(offset_max),
                       "pivot": list(pivot)}}


def panel(name, r, color=None, children=None, active=None):
    components = dict(r)
    if color is not None:
        components["UIImage"] = {"color": color}
    return obj(name, components, children, layer=LAYER_UI, active=active)


def label(name, r, text, size=32, color=(1, 1, 1, 1), align="center"):
    components = dict(r)
    components["UIText"] = {"text": text, "font_size": size, "color": list(color),
                            "alignment": align}
    return obj(name, components, layer=LAYER_UI)


def button(name, r, text, target, component, operation, color=(0.15, 0.45, 0.85, 0.95),
           also=None, label_name="label", active=None):
    """`also`: more (target, component, operation) calls made by the same press."""
    components = dict(r)
    components["UIImage"] = {"color": list(color)}
    components["Button"] = {"target": target, "component": component, "operation": operation}
    if also:
        components["Button"]["also"] = [{"target": t, "component": c, "operation": o}
                                        for t, c, o in also]
    return obj(name, components, [label(label_name, rect((0, 0), (1, 1)), text, 30)],
               layer=LAYER_UI, active=active)


FULL = ((0, 0), (1, 1))
GOLD = [0.98, 0.8, 0.15, 1]
CYAN = [0.35, 0.8, 1.0, 1]


def icon(name, r, kind):
    """A coin (money) or a crystal drawn beside a number; it takes no touches."""
    shape, color = ("circle", GOLD) if kind == "money" else ("diamond", CYAN)
    return obj(name, {**r, "UIImage": {"color": color, "shape": shape, "raycast_target": False}},
               layer=LAYER_UI)
DARK = [0.05, 0.07, 0.1, 0.72]


def exchange_rate(r, size):
    """1000 (coin) = 1 (crystal), in the rect `r` of its parent."""
    (x0, y0), (x1, y1) = r["UIRect"]["anchor_min"], r["UIRect"]["anchor_max"]
    w = x1 - x0
    ym = (y0 + y1) / 2
    icon_half = size * 0.45

    def at(a, b):
        return (x0 + a * w, y0), (x0 + b * w, y1)

    def icon_at(f):
        return rect((x0 + f * w, ym), (x0 + f * w, ym), (4, -icon_half), (4 + 2 * icon_half, icon_half))

    return [
        label("money", rect(*at(0, 0.42)), "1000", size, align="right"),
        icon("money_icon", icon_at(0.42), "money"),
        label("equals", rect(*at(0.5, 0.66), (8, 0), (8, 0)), "=", size),
        label("crystal", rect(*at(0.66, 0.8)), "1", size, align="right"),
        icon("crystal_icon", icon_at(0.8), "crystal"),
    ]


def exchange_offer(r):
    """The no-crystals prompt's way to the exchange panel, told by the rate."""
    b = button("button_addcoins_exchange", r, "", "Garage", "menugarage",
               "button_addcoins_exchange")
    b["children"] = exchange_rate(rect((0.04, 0), (0.96, 1)), 26)
    return b


def exchange_button():
    """1000 money for 1 crystal, told by the icons rather than in words."""
    b = button("button_exchange_open", rect((0.05, 0.3), (0.95, 0.3), (0, 0), (0, 112)), "",
               "Garage", "menugarage", "button_exchange_open")
    b["children"] = exchange_rate(rect((0, 0), (1, 1)), 30)
    return b


def rewarded_tile():
    """The "+1" tile: opens the watch-video panel and asks for the first video."""
    b = button("panel_rewarded", rect((1, 0), (1, 0), (-300, 100), (-12, 230), (1, 0)), "",
               "Garage", "menugarage", "button_watchvideo_open", DARK,
               also=[(ADS, "reclam_controller", "First_Load_Rewarded_AD")])
    b["children"] = [
        label("watch_video_text", rect((0, 0.08), (0.62, 0.62)), "+1", 40, align="right"),
        icon("crystal_icon", rect((0.62, 0.35), (0.62, 0.35), (10, -18), (46, 18)), "crystal"),
        label("watch_video_caption", rect((0, 0.62), (1, 0.94)), "WATCH A VIDEO", 22),
    ]
    return b


def garage_ui():
    g = "Garage"
    upgrades = []
    for i, (key, title) in enumerate([("engine", "ENGINE"), ("trans", "GEARBOX"),
                                      ("wheel", "WHEELS"), ("color", "PAINT")]):
        x0 = i * 0.25
        children = [label("title", rect((0, 0), (1, 0.35)), title, 21)]
        if key != "color":
            children.append(label(f"{key}_lvl_text", rect((0, 0.35), (1, 0.65)), "0", 30))
        children.append(panel(f"panel_{key}_price", rect((0.1, 0.65), (0.9, 0.98)),
                              [0.1, 0.12, 0.16, 0.95], [
                                  icon("crystal_icon", rect((0.5, 0.5), (0.5, 0.5), (-34, -14),
                                                            (-6, 14)), "crystal"),
                                  label(f"{key}_price_text", rect((0.5, 0), (1, 1), (0, 0),
                                                                  (0, 0)), "1", 28, CYAN,
                                        "left")]))
        # 52 units apart: over 4 mm on a 6-inch phone at every shape.
        # A purchase that goes through flashes the control and plays the chime.
        components = {**rect((x0, 0), (x0 + 0.25, 1), (26, 0), (-26, 0)), "UIImage": {"color": DARK},
                      "Button": {"target": g, "component": "menugarage",
                                 "operation": f"button_{key}_lvl"},
                      "buy_effect": {},
                      "AudioSource": {"play_on_awake": False, "spatial": False, "clip": "buy"}}
        upgrades.append(obj(f"button_{key}_lvl", components, children, layer=LAYER_UI))

    # A garage control calls the garage operation it is named after, unless told otherwise.
    def garage_button(name, r, text, color=(0.15, 0.45, 0.85, 0.95), operation=None, also=None,
                      label_name="label"):
        return button(name, r, text, g, "menugarage", operation or name, color, also, label_name)

    # Centred on the room right of the left panel, so that on a 4:3 tablet a
    # prompt still leaves the exchange control in view; above the upgrade row.
    def prompt(name, title, buttons):
        return panel(name, rect((0.5, 0.5), (0.5, 0.5), (-170, -170), (470, 160)), DARK,
                     [label("title", rect((0, 0.05), (1, 0.45)), title, 32), *buttons],
                     active=False)

    return panel("garage", rect(*FULL), None, active=False, children=[
        panel("panel_up", rect((0, 0), (1, 0), (0, 0), (0, 96), (0.5, 0)), DARK, [
            label("title", rect((0.25, 0), (0.55, 1)), "GARAGE", 44)]),  # clear of the coins at 4:3
        panel("panel_up_coins", rect((1, 0), (1, 0), (-420, 8), (-12, 88), (1, 0)), DARK, [
            icon("money_icon", rect((0, 0.5), (0, 0.5), (16, -18), (52, 18)), "money"),
            label("money_text", rect((0, 0), (0.55, 1), (44, 0), (0, 0)), "900", 34),
            icon("crystal_icon", rect((0.55, 0.5), (0.55, 0.5), (8, -18), (44, 18)), "crystal"),
            label("crystal_text", rect((0.55, 0), (1, 1), (36, 0), (0, 0)), "0", 34),
        ]),
        panel("panel_left", rect((0, 0), (0, 1), (12, 110), (300, -200), (0, 0.5)), DARK, [
            label("killmeter_text", rect((0, 0), (1, 0.2)), "  Zombie killed: 0", 26, align="left"),
            exchange_button(),
        ]),
        # Below the left panel, left of DRIVE: wide enough for four buttons at 4:3.
        panel("panel_upgrades_buttons", rect((0, 1), (1, 1), (12, -190), (-300, -12), (0.5, 1)),
              None, upgrades),
        # Under the balances, clear of the showroom car: a crystal for a video, at any
        # time. Tall enough for a thumb after the long layout's 0.8.
        rewarded_tile(),
        garage_button("button_back", rect((1, 1), (1, 1), (-280, -130), (-20, -20)), "DRIVE",
                      (0.15, 0.65, 0.3, 0.95)),
        # The garage hides and shows these two by their object names.
        garage_button("Button_turn_cam_left", rect((0, 0.5), (0, 0.5), (320, -60), (430, 60)), "<",
                      operation="button_turn_cam_left"),
        garage_button("Button_turn_cam_right", rect((1, 0.5), (1, 0.5), (-430, -60), (-320, 60)),
                      ">", operation="button_turn_cam_right"),
        # Two ways to crystals: a video, or money at the exchange's rate.
        prompt("panel_addcoins", "NOT ENOUGH CRYSTALS", [
            # Opening the watch-video panel asks for the first rewarded video.
            garage_button("button_addcoins_ok", rect((0.04, 0.58), (0.32, 0.92)), "VIDEO",
                          also=[(ADS, "reclam_controller", "First_Load_Rewarded_AD")]),
            exchange_offer(rect((0.395, 0.58), (0.705, 0.92))),
            garage_button("button_addcoins_no", rect((0.78, 0.58), (0.96, 0.92)), "NO"),
        ]),
        prompt("panel_addcoins_watchvideo", "", [
            label("watch", rect((0, 0.05), (0.8, 0.45)), "WATCH A VIDEO FOR 1", 32, align="right"),
            icon("crystal_icon", rect((0.8, 0.25), (0.8, 0.25), (10, -16), (42, 16)), "crystal"),
            # The ad controller rewrites this label every frame.
            garage_button("button_addcoins_watch", rect((0.1, 0.58), (0.45, 0.92)), "WATCH",
                          also=[(ADS, "reclam_controller", "ShowRewardedAD")],
                          label_name="text_whatchvideo"),
            garage_button("button_addcoins_no", rect((0.55, 0.58), (0.9, 0.92)), "NO"),
        ]),
        prompt("panel_exchange", "", [
            *exchange_rate(rect((0.2, 0.05), (0.8, 0.45)), 32),
            label("exchange_text_ok", rect((0, 0.4), (1, 0.55)), "", 26),
            label("exchange_text_no_money", rect((0, 0.4), (1, 0.55)), "", 26),
            garage_button("button_exchange_ok", rect((0.1, 0.58), (0.45, 0.92)), "OK"),
            garage_button("button_addcoins_no", rect((0.55, 0.58), (0.9, 0.92)), "CLOSE"),
        ]),
    ])


def game_ui():
    buy_cars = [panel(f"panel_buy_car0{i}", rect((0.5, 0.5), (0.5, 0.5), (-300, -160), (300, 160)),
                      DARK, [label("title", rect((0, 0), (1, 0.3)), f"CAR {i}", 36)], active=False)
                for i in range(2, 7)]
    return panel("game", rect(*FULL), None, children=[
        # Right of the population status overlay, which the immediate GUI draws at the left.
        panel("panel_up", rect((0, 0), (0, 0), (228, 12), (648, 122), (0, 0)), DARK, [
            icon("money_icon", rect((0, 0.35), (0, 0.35), (14, -20), (54, 20)), "money"),
            label("money_menu_text", rect((0, 0), (0.55, 0.7), (50, 0), (0, 0)), "x 900", 34),
            icon("crystal_icon", rect((0.55, 0.35), (0.55, 0.35), (4, -20), (44, 20)), "crystal"),
            label("crystal_menu_text", rect((0.55, 0), (1, 0.7), (40, 0), (0, 0)), "x 0", 34),
            panel("life_bar", rect((0, 0.72), (1, 0.72), (12, 0), (-12, 22)), [0.2, 0.05, 0.05, 1], [
                panel("life_line", rect((0, 0), (1, 1), pivot=(0, 0.5)), [0.2, 0.85, 0.25, 1]),
            ]),
        ]),
        # Controls stand 60 units apart: over 4 mm on a 6-inch phone at every shape.
        panel("panel_right", rect((1, 0), (1, 0), (-312, 12), (-12, 312), (1, 0)), None, [
            with_state(button("button_change_view", rect((1, 0), (1, 0), (-120, 0), (0, 120)),
                              "VIEW", "Main Camera", "CamManager", "button_change_view"),
                       "view", "Main Camera", "COCKPIT", "VIEW"),
            button("button_evac", rect((1, 0), (1, 0), (-120, 180), (0, 300)), "TOW",
                   "car01", "evacuation", "button_evac"),
            panel("evac_cooldown", rect((1, 0), (1, 0), (-120, 180), (0, 300)),
                  [0.35, 0.35, 0.38, 0.8], [
                      label("title", rect((0, 0.1), (1, 0.5)), "TOW", 28, (0.7, 0.7, 0.7, 1)),
                      label("seconds_text", rect((0, 0.5), (1, 0.9)), "", 26,
                            (0.8, 0.8, 0.8, 1)),
                  ], active=False),
            with_state(button("button_migalka", rect((1, 0), (1, 0), (-300, 0), (-180, 120)),
                              "LIGHT", "car01", "Migalka", "button_migalka"),
                       "beacon", "car01", "LIGHT\nON", "LIGHT"),
        ]),
        panel("panel_left_top", rect((0, 0), (0, 0), (12, 134), (312, 254), (0, 0)), None, [
            # Back in the garage is a calm moment to ask for a rating.
            button("button_garage_enter", rect((0, 0), (0, 1), (0, 0), (120, 0)), "GARAGE",
                   "Garage", "menugarage", "button_garage_enter",
                   also=[(RATE, "RateGame", "RateOpenPanel_randomChance")]),
            button("button_pause", rect((0, 0), (0, 1), (180, 0), (300, 0)), "PAUSE",
                   "Garage", "menugarage", "button_pause"),
        ]),
        dashboard(),
        panel("repair", rect((0.5, 0), (0.5, 0), (-170, 130), (170, 190)), [0.1, 0.5, 0.2, 0.85],
              [label("text", rect(*FULL), "REPAIR", 30)], active=False),
        mobile_controls(),
        # Shown only while the car is nearly stopped.
        button("GetOutVehicle", rect((0, 0), (0, 0), (360, 134), (500, 254)), "GET OUT",
               "GameControl", "PlayerOnFoot", "GetOutVehicle", active=False),
        walk_controls(),
        traffic_controls(),
        panel("open_controls", rect((1, 0.5), (1, 0.5), (-200, -200), (-20, -80)), None, [
            button("button_open_carElements", rect(*FULL), "OPEN", "GameControl", "GameControl",
                   "Open_Car_Elements"),
        ], active=False),
        *buy_cars,
    ])


def rate_ui():
    """The rate prompt over whichever screen the player is on: a dimmed cover
    that takes every touch around the panel, so it is answered before
    anything else (no purchase, no DRIVE, no ad) can happen."""
    return panel("rate", rect(*FULL), [0, 0, 0, 0.45], [
        panel("panel_rate_it", rect((0.5, 0.5), (0.5, 0.5), (-320, -180), (320, 180)), DARK, [
            label("title", rect((0, 0), (1, 0.4)), "RATE THE GAME", 40),
            button("button_rate_now", rect((0.05, 0.55), (0.35, 0.9)), "RATE", RATE, "RateGame",
                   "RateAndReview", (0.15, 0.65, 0.3, 0.95)),
            button("button_rate_later", rect((0.375, 0.55), (0.625, 0.9)), "LATER", RATE,
                   "RateGame", "RateClosePanel_Later"),
            button("button_rate_off", rect((0.65, 0.55), (0.95, 0.9)), "NO", RATE, "RateGame",
                   "RateClosePanel_Off"),
        ])
    ], active=False)


def walk_controls():
    """On foot: the left stick walks, JUMP jumps, GET IN shows beside the car."""
    stick_color = [1, 1, 1, 0.35]
    return panel("walk_controls", rect(*FULL), None, active=False, children=[
        obj("walk", {**rect((0, 1), (0, 1), (40, -300), (300, -40)),
                     "OnScreenJoystick": {"horizontal_axis": "Horizontal",
                                          "vertical_axis": "Vertical",
                                          "radius": 110, "color": stick_color}},
            layer=LAYER_UI),
        button("Jumping", rect((1, 1), (1, 1), (-200, -160), (-40, -40)), "JUMP",
               "GameControl", "PlayerOnFoot", "Jumping"),
        button("GetInVehicle", rect((1, 1), (1, 1), (-200, -300), (-40, -180)), "GET IN",
               "GameControl", "PlayerOnFoot", "GetInVehicle", active=False),
    ])


def traffic_controls():
    """A taken traffic car's controls: the player car's sticks and BRAKE, whose
    axes PlayerOnFoot passes on to the hub's relay, which the car reads in
    touch mode; its own VIEW."""
    return panel("traffic_controls", rect(*FULL), None, active=False, children=[
        *driving_sticks(),
        button("CameraSwitch", rect((1, 0), (1, 0), (-132, 12), (-12, 132)), "VIEW",
               "GameControl", "GameControl", "CameraSwitch"),
    ])


def with_state(control, kind, source, on_text, off_text):
    control["components"]["toggle_state"] = {"kind": kind, "source": source,
                                             "label": "Canvas/game/panel_right/" + control["name"] + "/label",
                                             "on_text": on_text, "off_text": off_text}
    return control


def dashboard():
    """Speed, gear and revs, low in the middle between the thumbs."""
    # Above BRAKE's row, so the two stay apart on a 4:3 tablet.
    return panel("dashboard", rect((0.5, 1), (0.5, 1), (-100, -300), (100, -190)), DARK, [
        label("speed_text", rect((0, 0), (0.62, 0.72)), "0", 56, align="right"),
        label("unit", rect((0.64, 0.1), (1, 0.42)), "km/h", 22, (0.8, 0.8, 0.8, 1), "left"),
        label("gear_text", rect((0.64, 0.38), (1, 0.72)), "1", 30, GOLD, "left"),
        panel("rpm", rect((0, 0.78), (1, 0.78), (12, 0), (-12, 14)), [0.2, 0.2, 0.22, 1], [
            panel("rpm_bar", rect(*FULL, pivot=(0, 0.5)), [0.95, 0.45, 0.15, 1]),
        ]),
    ])


def pause_ui():
    """Over the game while it is paused; RESUME is the pause control again."""
    return panel("pause", rect(*FULL), [0, 0, 0, 0.55], active=False, children=[
        label("title", rect((0.2, 0.25), (0.8, 0.45)), "PAUSED", 64),
        button("button_resume", rect((0.5, 0.6), (0.5, 0.6), (-160, -60), (160, 60)), "RESUME",
               "Garage", "menugarage", "button_pause", (0.15, 0.65, 0.3, 0.95)),
    ])


def mobile_controls():
    """Steer with the left thumb, throttle and brake with the right."""
    return panel("mobile_controls", rect(*FULL), None, children=driving_sticks())


def driving_sticks():
    """The steering stick, the pedal stick and the handbrake, feeding the input axes."""
    stick_color = [1, 1, 1, 0.35]
    return [
        obj("steer", {**rect((0, 1), (0, 1), (40, -300), (300, -40)),
                      "OnScreenJoystick": {"horizontal_axis": "Horizontal", "vertical_axis": "",
                                           "radius": 110, "color": stick_color}},
            layer=LAYER_UI),
        obj("pedals", {**rect((1, 1), (1, 1), (-300, -300), (-40, -40)),
                       "OnScreenJoystick": {"horizontal_axis": "", "vertical_axis": "Vertical",
                                            "radius": 110, "color": stick_color}},
            layer=LAYER_UI),
        obj("handbrake", {**rect((1, 1), (1, 1), (-470, -160), (-350, -40)),
                          "UIImage": {"color": [0.8, 0.2, 0.2, 0.6]},
                          "OnScreenButton": {"button": "Jump"}},
            [label("label", rect(*FULL), "BRAKE", 24)], layer=LAYER_UI),
    ]


def gameover_ui():
    return panel("gameover", rect(*FULL), [0, 0, 0, 0.6], active=False, children=[
        label("title", rect((0.2, 0.25), (0.8, 0.45)), "GAME OVER", 64, (1, 0.3, 0.25, 1)),
        button("button_restart", rect((0.5, 0.6), (0.5, 0.6), (-160, -60), (160, 60)), "RESTART",
               "car01", "car_live", "button_restart",
               also=[("GameControl", "PlayerOnFoot", "button_restart")]),
    ])


def canvas():
    ratio = {}
    for field in ["panel_left", "panel_up", "panel_upgrades_buttons", "panel_up_coins",
                  "panel_rewarded"]:
        ratio["UIgarage_" + field] = "Canvas/garage/" + field
    for field in ["panel_up", "panel_right"] + [f"panel_buy_car0{i}" for i in range(2, 7)]:
        ratio["UIgame_" + field] = "Canvas/game/" + field
    ratio["UIgame_panel_rate_it"] = "Canvas/rate/panel_rate_it"
    hud = {"speedometer": {"car": "car01", "speed_text": "Canvas/game/dashboard/speed_text",
                           "gear_text": "Canvas/game/dashboard/gear_text",
                           "rpm_bar": "Canvas/game/dashboard/rpm/rpm_bar"},
           "cooldown_display": {"evacuation": "car01",
                                "placeholder": "Canvas/game/panel_right/evac_cooldown",
                                "seconds_text": "Canvas/game/panel_right/evac_cooldown/seconds_text"},
           "repair_indicator": {"car": "car01", "indicator": "Canvas/game/repair",
                                "text": "Canvas/game/repair/text"},
           "pause_overlay": {"garage": "Garage", "overlay": "Canvas/pause"},
           "gameover_cover": {"gameover": "Canvas/gameover",
                              "hidden": ["Canvas/game", "Canvas/garage", "Canvas/pause"]}}
    return obj("Canvas", {"Canvas": {"reference_size": [1280, 720]}, "UI_ratio_size": ratio,
                          **hud},
               [garage_ui(), game_ui(), rate_ui(), gameover_ui(), pause_ui()], layer=LAYER_UI)


def scene():
    return {"objects": [
        obj("Wallet", {"money": {}}),
        *environment(),
        main_camera(),
        city(),
        walkways(),
        *people(),
        *hazards(),
        pickups(),
        player_car(),
        traffic(),
        *population(),
        control_hub(),
        player_walker(),
        garage(),
        showroom(),
        canvas(),
        *ads(),
    ]}


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "content/scenes/game.json", "w") as out:
        # One value a line keeps diffs readable; no indent keeps the file small to parse.
        json.dump(scene(), out, indent=0, separators=(",", ":"))
        out.write("\n")
