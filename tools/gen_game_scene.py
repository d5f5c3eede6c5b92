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
RESTART_BLOCK = (0, 3)  # the city block holding it, kept open
STATION_BLOCK = (2, 2)  # the fuel station's block, beside the evacuation street
CITY_CENTRE = (0.0, -1327.8)  # x, z: an east-west street runs through the spawn
SHOWROOM_CAR = [616.21, -23.94, -759.59]  # where the garage puts it, on a podium
SHOWROOM_FLOOR = -25.45  # below both views' pivots, which the cameras look down at


def obj(name, components=None, children=None, layer=None, tag=None, active=None,
        position=None, euler=None, scale=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if euler is not None:
        o["euler"] = euler
    if scale is not None:
        o["scale"] = scale
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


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


# ---- The city ----------------------------------------------------------------

def city():
    rng = random.Random(2026)
    cx, cz = CITY_CENTRE
    pieces = [solid("ground", "plane", [420, 1, 420], "grass", LAYER_DEFAULT, [cx, 0, cz],
                    collide=True),
              # An open square around the restart's spawn pose.
              solid("plaza", "box", [44, 0.1, 44], "concrete", LAYER_ROADS,
                    [RESTART_POSITION[0], 0.05, RESTART_POSITION[2]], collide=True)]
    # A grid of streets 12 m wide every 60 m.
    lines = STREET_LINES
    for i, offset in enumerate(lines):
        pieces.append(solid(f"road_ew_{i}", "box", [300, 0.1, 12], "asphalt", LAYER_ROADS,
                            [cx, 0.05, cz + offset], collide=True))
        pieces.append(solid(f"road_ns_{i}", "box", [12, 0.1, 300], "asphalt", LAYER_ROADS,
                            [cx + offset, 0.06, cz], collide=True))
        pieces.append(solid(f"line_ew_{i}", "box", [300, 0.02, 0.3], "road_line_white",
                            LAYER_ROADS, [cx, 0.12, cz + offset]))
    # A wall round the city just past the street ends: the car cannot drive off the ground.
    edge = 158
    for side, (dx, dz, sx, sz) in {"n": (0, edge, 2 * edge + 2, 2), "s": (0, -edge, 2 * edge + 2, 2),
                                   "e": (edge, 0, 2, 2 * edge + 2),
                                   "w": (-edge, 0, 2, 2 * edge + 2)}.items():
        pieces.append(solid(f"edge_wall_{side}", "box", [sx, 2.5, sz], "concrete", LAYER_BUILDINGS,
                            [cx + dx, 1.25, cz + dz], collide=True))
    # Buildings in the blocks between streets, leaving the south-west block for water.
    walls = ["building_beige", "building_grey", "building_brick", "building_white"]
    for bx in range(4):
        for bz in range(4):
            x0 = cx + lines[bx] + 6
            z0 = cz + lines[bz] + 6
            if (bx, bz) == (0, 0):
                pieces.append(solid("pond", "box", [44, 0.2, 44], "water", LAYER_DEFAULT,
                                    [x0 + 24, 0.02, z0 + 24]))
                continue
            if (bx, bz) in (RESTART_BLOCK, STATION_BLOCK):
                continue  # the plaza, the fuel station
            # Two buildings side by side, clear of the sidewalks round the block.
            inner = SIDEWALK_WIDTH + 0.5
            for k in range(2):
                width = rng.uniform(14, 20)
                depth = rng.uniform(14, 22)
                height = rng.uniform(8, 40)
                x = x0 + inner + k * 21.5 + width / 2
                z = z0 + rng.uniform(inner, 48 - inner - depth) + depth / 2
                pieces.append(solid(f"building_{bx}{bz}{k}", "box", [width, height, depth],
                                    rng.choice(walls), LAYER_BUILDINGS, [x, height / 2, z],
                                    collide=True))
    return obj("City", {"CombineChildren": {}}, pieces)


# ---- The street model ---------------------------------------------------------
# Streets are 12 m wide every 60 m through the city centre, east-west and
# north-south, 300 m long; the walkways follow the same lines.
STREET_LINES = [-120, -60, 0, 60, 120]
STREET_HALF_WIDTH = 6.0
STREET_HALF_LENGTH = 150.0
SIDEWALK_WIDTH = 2.5
SIDEWALK_HEIGHT = 0.25  # top above the ground; the roads' tops are at 0.1
CROSSING_TOP = 0.13
SQUARE_BLOCK = RESTART_BLOCK  # the open block holds a pedestrian square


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
    """Zebra crossings at every junction, one across each road arm, in line
    with the sidewalks they join."""
    items = []
    offset = STREET_HALF_WIDTH + SIDEWALK_WIDTH / 2
    width = 2 * STREET_HALF_WIDTH
    for i, x in enumerate(STREET_LINES):
        for j, z in enumerate(STREET_LINES):
            for side, sign in (("w", -1), ("e", 1)):  # across the east-west road
                items.append((f"crossing_{i}{j}{side}", x + sign * offset, z, SIDEWALK_WIDTH, width))
            for side, sign in (("s", -1), ("n", 1)):  # across the north-south road
                items.append((f"crossing_{i}{j}{side}", x, z + sign * offset, width, SIDEWALK_WIDTH))
    return items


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
        pieces.append(walkway_piece(name, "crossing_white", [cx + x, CROSSING_TOP - 0.02, cz + z],
                                    [sx, 0.04, sz], AREA_CROSSING, False))
    x, z, sx, sz = square_rect()
    pieces.append(walkway_piece("square", "concrete", [cx + x, h / 2, cz + z], [sx, h, sz],
                                AREA_SIDEWALK, True))
    return obj("Walkways", {"CombineChildren": {}}, pieces)


# ---- People ---------------------------------------------------------------------

PEDESTRIAN_TEMPLATES = ["pedestrian_0", "pedestrian_1", "pedestrian_2", "pedestrian_3"]
PEDESTRIAN_COUNT = 30
PEOPLE_RADIUS = 100.0  # spawn points on the sidewalks this near the car's start


def people():
    cx, cz = CITY_CENTRE
    sx, sz = SPAWN_POSITION[0] - cx, SPAWN_POSITION[2] - cz
    points = []
    for name, x, z, size_x, size_z in sidewalk_strips():
        if (x - sx) ** 2 + (z - sz) ** 2 > PEOPLE_RADIUS ** 2:
            continue
        heading = 90 if size_x > size_z else 0
        points.append(obj(f"point_{len(points)}", layer=LAYER_PEOPLE,
                          position=[cx + x, SIDEWALK_HEIGHT, cz + z], euler=[0, heading, 0]))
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
    pond = [cx - 120 + 6 + 24, 0.0, cz - 120 + 6 + 24]
    station = [cx + 30, 0.0, cz + 12 + 9]
    items = [
        obj("water", tag="water", layer=LAYER_DEFAULT, position=[pond[0], 1, pond[2]],
            components={"BoxCollider": {"size": [44, 3, 44], "is_trigger": True}}),
        obj("fuel_station", layer=LAYER_PROPS, position=station, children=[
            solid("roof", "box", [14, 0.4, 8], "fuel_station_roof", LAYER_PROPS, [0, 4.6, 0]),
            solid("pillar_0", "box", [0.5, 4.4, 0.5], "fuel_station", LAYER_PROPS, [-6, 2.2, 0],
                  collide=True),
            solid("pillar_1", "box", [0.5, 4.4, 0.5], "fuel_station", LAYER_PROPS, [6, 2.2, 0],
                  collide=True),
            obj("zone", tag="zapravka", layer=LAYER_PROPS, position=[0, 1.5, 0],
                components={"BoxCollider": {"size": [11, 3, 7], "is_trigger": True}}),
            *station_markers(),
        ]),
    ]
    # Breakable poles along both kerbs of the street through the evacuation point.
    for i, x in enumerate(range(-130, 131, 26)):
        for side, z in (("n", cz + 7.2), ("s", cz - 7.2)):
            # Meshes are centred on their origin: the pole stands at half its height.
            items.append(obj(f"pole_{side}{i}", layer=LAYER_PROPS, position=[cx + x + 13, 3, z],
                             components={
                                 "MeshFilter": {"shape": "cylinder", "size": [0.25, 6, 0.25]},
                                 "MeshRenderer": {"materials": ["pole_metal"]},
                                 "BoxCollider": {"size": [0.3, 6, 0.3]},
                                 "stolb_RB_Destroy": {"destroytime": 6,
                                                      "DestroySound": "pole_snap"},
                                 "breakaway_base": {},
                             }))
    return items


def station_markers():
    """A spinning marker over the station, seen from down the street, and a
    fuel sign that keeps facing the camera."""
    marker = solid("marker", "box", [1.6, 1.6, 0.25], "marker", LAYER_PROPS, [0, 7.2, 0],
                   extra={"Miss_check_rotate": {"spin_speed": 90}})
    sign = obj("sign", layer=LAYER_PROPS, position=[0, 5.6, 0],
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
    cx, cz = CITY_CENTRE
    items = []
    lines = [-120, -60, 0, 60, 120]
    for i, offset in enumerate(lines):
        for k, along in enumerate(range(-140, 141, 20)):
            lane = 3 if (k % 2) else -3
            items.append(pickup(f"pickup_ew{i}_{k}", [cx + along + 7, 0, cz + offset + lane]))
            items.append(pickup(f"pickup_ns{i}_{k}", [cx + offset + lane, 0, cz + along + 7]))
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
ROAD_TOP = 0.1  # the asphalt's surface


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
            "car_only": [f"{g}/panel_right", f"{g}/panel_left_top/button_garage_enter",
                         f"{g}/dashboard"]}},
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
                "text_whatchvideo":
                    "Canvas/garage/panel_addcoins_watchvideo/button_addcoins_watch/text_whatchvideo"},
            "Reclam_contr_ya": {},
            "Reclam_contr_ya_rewarded": {},
        }),
        obj(RATE, {"RateGame": {"Panel_Rate": "Canvas/game/panel_rate_it"}}),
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


def exchange_button():
    """1000 money for 1 crystal, told by the icons rather than in words."""
    b = button("button_exchange_open", rect((0.05, 0.3), (0.95, 0.3), (0, 0), (0, 112)), "",
               "Garage", "menugarage", "button_exchange_open")
    b["children"] = exchange_rate(rect((0, 0), (1, 1)), 30)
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
        components = {**rect((x0, 0), (x0 + 0.25, 1), (26, 0), (-26, 0)), "UIImage": {"color": DARK},
                      "Button": {"target": g, "component": "menugarage",
                                 "operation": f"button_{key}_lvl"}}
        upgrades.append(obj(f"button_{key}_lvl", components, children, layer=LAYER_UI))

    # A garage control calls the garage operation it is named after, unless told otherwise.
    def garage_button(name, r, text, color=(0.15, 0.45, 0.85, 0.95), operation=None, also=None,
                      label_name="label"):
        return button(name, r, text, g, "menugarage", operation or name, color, also, label_name)

    def prompt(name, title, buttons):
        return panel(name, rect((0.5, 0.5), (0.5, 0.5), (-320, -180), (320, 180)), DARK,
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
        # Under the balances, clear of the showroom car.
        panel("panel_rewarded", rect((1, 0), (1, 0), (-300, 100), (-12, 170), (1, 0)), DARK, [
            label("watch_video_text", rect(*FULL), "+1", 34),
        ]),
        garage_button("button_back", rect((1, 1), (1, 1), (-280, -130), (-20, -20)), "DRIVE",
                      (0.15, 0.65, 0.3, 0.95)),
        # The garage hides and shows these two by their object names.
        garage_button("Button_turn_cam_left", rect((0, 0.5), (0, 0.5), (320, -60), (430, 60)), "<",
                      operation="button_turn_cam_left"),
        garage_button("Button_turn_cam_right", rect((1, 0.5), (1, 0.5), (-430, -60), (-320, 60)),
                      ">", operation="button_turn_cam_right"),
        prompt("panel_addcoins", "NOT ENOUGH CRYSTALS", [
            # Opening the watch-video panel asks for the first rewarded video.
            garage_button("button_addcoins_ok", rect((0.1, 0.6), (0.45, 0.9)), "GET",
                          also=[(ADS, "reclam_controller", "First_Load_Rewarded_AD")]),
            garage_button("button_addcoins_no", rect((0.55, 0.6), (0.9, 0.9)), "NO"),
        ]),
        prompt("panel_addcoins_watchvideo", "", [
            label("watch", rect((0, 0.05), (0.8, 0.45)), "WATCH A VIDEO FOR 1", 32, align="right"),
            icon("crystal_icon", rect((0.8, 0.25), (0.8, 0.25), (10, -16), (42, 16)), "crystal"),
            # The ad controller rewrites this label every frame.
            garage_button("button_addcoins_watch", rect((0.1, 0.6), (0.45, 0.9)), "WATCH",
                          also=[(ADS, "reclam_controller", "ShowRewardedAD")],
                          label_name="text_whatchvideo"),
            garage_button("button_addcoins_no", rect((0.55, 0.6), (0.9, 0.9)), "NO"),
        ]),
        prompt("panel_exchange", "", [
            *exchange_rate(rect((0.2, 0.05), (0.8, 0.45)), 32),
            label("exchange_text_ok", rect((0, 0.4), (1, 0.55)), "", 26),
            label("exchange_text_no_money", rect((0, 0.4), (1, 0.55)), "", 26),
            garage_button("button_exchange_ok", rect((0.1, 0.6), (0.45, 0.9)), "OK"),
            garage_button("button_addcoins_no", rect((0.55, 0.6), (0.9, 0.9)), "CLOSE"),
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
        panel("panel_rate_it", rect((0.5, 0.5), (0.5, 0.5), (-320, -180), (320, 180)), DARK, [
            label("title", rect((0, 0), (1, 0.4)), "RATE THE GAME", 40),
            button("button_rate_now", rect((0.05, 0.55), (0.35, 0.9)), "RATE", RATE, "RateGame",
                   "RateAndReview", (0.15, 0.65, 0.3, 0.95)),
            button("button_rate_later", rect((0.375, 0.55), (0.625, 0.9)), "LATER", RATE,
                   "RateGame", "RateClosePanel_Later"),
            button("button_rate_off", rect((0.65, 0.55), (0.95, 0.9)), "NO", RATE, "RateGame",
                   "RateClosePanel_Off"),
        ], active=False),
    ])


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
               "GameControl", "PlayerOnFoot", "GetInVehicle",
               also=[(ADS, "rotator_reclam", "Reclam_Get_in_car")], active=False),
    ])


def hold(name, r, text, operation, pressed, released):
    """A control held down: the hub's `operation` gets `pressed` when a finger
    goes down on it and `released` when it lifts."""
    call = {"target": "GameControl", "component": "GameControl", "operation": operation}
    return obj(name, {**r, "UIImage": {"color": [0.15, 0.45, 0.85, 0.8]},
                      "OnScreenButton": {"button": name},
                      "HoldControl": {"on_press": [{**call, "argument": pressed}],
                                      "on_release": [{**call, "argument": released}]}},
               [label("label", rect(*FULL), text, 26)], layer=LAYER_UI)


def traffic_controls():
    """A taken traffic car's controls: they feed the hub's relay, which the
    car reads in touch mode. Backwards is a negative amount."""
    return panel("traffic_controls", rect(*FULL), None, active=False, children=[
        hold("VehicleSteer_left", rect((0, 1), (0, 1), (40, -160), (180, -40)), "<",
             "VehicleSteer", -1.0, 0.0),
        hold("VehicleSteer_right", rect((0, 1), (0, 1), (200, -160), (340, -40)), ">",
             "VehicleSteer", 1.0, 0.0),
        hold("VehicleAccelForward", rect((1, 1), (1, 1), (-180, -300), (-40, -180)), "GAS",
             "VehicleAccelForward", 1.0, 0.0),
        hold("VehicleAccelBack", rect((1, 1), (1, 1), (-180, -160), (-40, -40)), "BACK",
             "VehicleAccelBack", -1.0, 0.0),
        hold("VehicleHandBrake", rect((1, 1), (1, 1), (-340, -160), (-200, -40)), "BRAKE",
             "VehicleHandBrake", True, False),
        hold("VehicleShift", rect((1, 1), (1, 1), (-340, -300), (-200, -180)), "SHIFT",
             "VehicleShift", True, False),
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
    stick_color = [1, 1, 1, 0.35]
    return panel("mobile_controls", rect(*FULL), None, children=[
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
    ])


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
    for field in ["panel_up", "panel_right"] + [f"panel_buy_car0{i}" for i in range(2, 7)] + [
            "panel_rate_it"]:
        ratio["UIgame_" + field] = "Canvas/game/" + field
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
               [garage_ui(), game_ui(), gameover_ui(), pause_ui()], layer=LAYER_UI)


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
        json.dump(scene(), out, indent=1)
        out.write("\n")
