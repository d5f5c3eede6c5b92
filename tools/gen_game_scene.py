#!/usr/bin/env python3
"""Writes content/scenes/game.json: the game scene's world, cameras, cars and
interface. Deterministic: the same script always writes the same file.

Run from the repository root: tools/gen_game_scene.py
"""
import json
import random

# Layers: what each camera mask draws.
LAYER_DEFAULT = 0
LAYER_UI = 5
LAYER_ROADS = 8
LAYER_BUILDINGS = 9
LAYER_PROPS = 10
LAYER_CAR = 11
LAYER_SHOWROOM = 16

DRIVE_MASK = sum(1 << l for l in [0, 1, 2, 4, 5, *range(8, 16), *range(22, 26)])
GARAGE_MASK = (1 << 5) | (1 << 16)

SPAWN_POSITION = [-20.3, 0.6, -1327.8]  # beside the evacuation point
SPAWN_EULER = [0, 90, 0]
CITY_CENTRE = (0.0, -1327.8)  # x, z: an east-west street runs through the spawn
SHOWROOM_CAR = [616.21, -23.94, -759.59]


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


def solid(name, shape, size, material, layer, position, euler=None, extra=None):
    components = {
        "MeshFilter": {"shape": shape, "size": [round(v, 3) for v in size]},
        "MeshRenderer": {"materials": [material]},
    }
    if extra:
        components.update(extra)
    return obj(name, components, layer=layer, position=position, euler=euler)


# ---- The city ----------------------------------------------------------------

def city():
    rng = random.Random(2026)
    cx, cz = CITY_CENTRE
    pieces = [solid("ground", "plane", [420, 1, 420], "grass", LAYER_DEFAULT, [cx, 0, cz])]
    # A grid of streets 12 m wide every 60 m.
    lines = [-120, -60, 0, 60, 120]
    for i, offset in enumerate(lines):
        pieces.append(solid(f"road_ew_{i}", "box", [300, 0.1, 12], "asphalt", LAYER_ROADS,
                            [cx, 0.05, cz + offset]))
        pieces.append(solid(f"road_ns_{i}", "box", [12, 0.1, 300], "asphalt", LAYER_ROADS,
                            [cx + offset, 0.06, cz]))
        pieces.append(solid(f"line_ew_{i}", "box", [300, 0.02, 0.3], "road_line_white",
                            LAYER_ROADS, [cx, 0.12, cz + offset]))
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
            for k in range(2):
                width = rng.uniform(14, 22)
                depth = rng.uniform(14, 22)
                height = rng.uniform(8, 40)
                x = x0 + 4 + k * 26 + width / 2 - 2
                z = z0 + rng.uniform(4, 44 - depth) + depth / 2
                pieces.append(solid(f"building_{bx}{bz}{k}", "box", [width, height, depth],
                                    rng.choice(walls), LAYER_BUILDINGS, [x, height / 2, z]))
    return obj("City", {"CombineChildren": {}}, pieces)


# ---- Cars ------------------------------------------------------------------

def car_model(prefix, layer, with_cockpit_point):
    wheels = []
    for i, (x, z) in enumerate([(-0.85, 1.3), (0.85, 1.3), (-0.85, -1.3), (0.85, -1.3)]):
        wheels.append(solid(f"wheel_{i}", "cylinder", [0.7, 0.3, 0.7], "wheel_rubber", layer,
                            [x, 0.35, z], euler=[0, 0, 90]))
    children = [
        solid("body", "box", [1.8, 0.6, 4.2], "car_paint_red", layer, [0, 0.65, 0]),
        solid("cabin", "box", [1.6, 0.55, 2.2], "car_glass", layer, [0, 1.22, -0.2]),
        obj(f"wheels0{prefix}", children=wheels, layer=layer),
    ]
    if with_cockpit_point:
        children.append(obj("cabina_point", layer=layer, position=[0, 1.2, 0.3]))
    return children


def player_car():
    return obj("car01", tag="car01", layer=LAYER_CAR, position=SPAWN_POSITION, euler=SPAWN_EULER,
               children=car_model("", LAYER_CAR, True))


def showroom():
    x, y, z = SHOWROOM_CAR
    room = [
        solid("floor", "box", [30, 0.2, 30], "concrete", LAYER_SHOWROOM, [x, y - 0.1, z]),
        solid("wall_back", "box", [30, 10, 0.4], "building_grey", LAYER_SHOWROOM, [x, y + 5, z - 12]),
        solid("wall_left", "box", [0.4, 10, 30], "building_grey", LAYER_SHOWROOM, [x - 12, y + 5, z]),
        obj("car01garage", layer=LAYER_SHOWROOM, position=SHOWROOM_CAR,
            children=car_model("garage", LAYER_SHOWROOM, False)),
        obj("garage_light", layer=LAYER_SHOWROOM, position=[x, y + 8, z], euler=[70, 0, 0],
            components={"Light": {"color": [1.0, 0.95, 0.85], "intensity": 1.1}}),
    ]
    return obj("Showroom", layer=LAYER_SHOWROOM, children=room)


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
                   "cabina_camera": {},
                   "CamManager": {"target": "car01", "targetcabina": "car01/cabina_point",
                                  "click": "click"},
                   "Layer_Distance": {"distances": distances},
                   "AudioSource": {},
               })


def environment():
    return [
        obj("Directional Light", euler=[50, -30, 0],
            components={"Light": {"color": [1, 0.97, 0.9], "intensity": 1.0}}),
        obj("Render Settings", components={"RenderSettings": {
            "ambient_color": [0.45, 0.47, 0.52], "fog_color": [0.62, 0.74, 0.88],
            "fog_start": 150, "fog_end": 550}}),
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


def button(name, r, text, target, component, operation, color=(0.15, 0.45, 0.85, 0.95)):
    components = dict(r)
    components["UIImage"] = {"color": list(color)}
    components["Button"] = {"target": target, "component": component, "operation": operation}
    return obj(name, components, [label("label", rect((0, 0), (1, 1)), text, 30)], layer=LAYER_UI)


FULL = ((0, 0), (1, 1))
DARK = [0.05, 0.07, 0.1, 0.72]


def garage_ui():
    upgrades = []
    for i, (key, title) in enumerate([("engine", "ENGINE"), ("trans", "GEARBOX"),
                                      ("wheel", "WHEELS"), ("color", "PAINT")]):
        x0 = 0.04 + i * 0.24
        upgrades.append(panel(f"upgrade_{key}", rect((x0, 0), (x0 + 0.2, 1)), DARK, [
            label("title", rect((0, 0), (1, 0.35)), title, 28),
            label(f"{key}_lvl_text", rect((0, 0.35), (1, 0.65)), "0", 30),
            panel(f"panel_{key}_price", rect((0.1, 0.65), (0.9, 0.98)), [0.95, 0.75, 0.1, 0.95],
                  [label(f"{key}_price_text", rect(*FULL), "1", 28, (0.1, 0.1, 0.1, 1))]),
        ]))
    return panel("garage", rect(*FULL), None, active=False, children=[
        panel("panel_up", rect((0, 0), (1, 0), (0, 0), (0, 96), (0.5, 0)), DARK, [
            label("title", rect((0.3, 0), (0.7, 1)), "GARAGE", 44)]),
        panel("panel_up_coins", rect((1, 0), (1, 0), (-420, 8), (-12, 88), (1, 0)), DARK, [
            label("money_text", rect((0, 0), (0.55, 1)), "900", 34),
            label("crystal_text", rect((0.55, 0), (1, 1)), "0", 34),
        ]),
        panel("panel_left", rect((0, 0), (0, 1), (12, 110), (300, -200), (0, 0.5)), DARK, [
            label("killmeter_text", rect((0, 0), (1, 0.2)), "  Zombie killed: 0", 26, align="left"),
        ]),
        panel("panel_upgrades_buttons", rect((0, 1), (1, 1), (300, -190), (-300, -12), (0.5, 1)),
              None, upgrades),
        panel("panel_rewarded", rect((1, 0.5), (1, 0.5), (-300, -120), (-12, 120), (1, 0.5)), DARK, [
            label("watch_video_text", rect((0, 0), (1, 0.5)), "+1", 34),
        ]),
    ])


def game_ui():
    buy_cars = [panel(f"panel_buy_car0{i}", rect((0.5, 0.5), (0.5, 0.5), (-300, -160), (300, 160)),
                      DARK, [label("title", rect((0, 0), (1, 0.3)), f"CAR {i}", 36)], active=False)
                for i in range(2, 7)]
    return panel("game", rect(*FULL), None, children=[
        panel("panel_up", rect((0, 0), (0, 0), (12, 12), (432, 92), (0, 0)), DARK, [
            label("money_menu_text", rect((0, 0), (0.55, 1)), "x 900", 34),
            label("crystal_menu_text", rect((0.55, 0), (1, 1)), "x 0", 34),
        ]),
        panel("panel_right", rect((1, 0), (1, 0), (-132, 12), (-12, 372), (1, 0)), None, [
            button("button_change_view", rect((0, 0), (1, 0), (0, 0), (0, 120)), "VIEW",
                   "Main Camera", "CamManager", "button_change_view"),
        ]),
        *buy_cars,
        panel("panel_rate_it", rect((0.5, 0.5), (0.5, 0.5), (-320, -180), (320, 180)), DARK,
              [label("title", rect((0, 0), (1, 0.4)), "RATE THE GAME", 40)], active=False),
    ])


def canvas():
    ratio = {}
    for field in ["panel_left", "panel_up", "panel_upgrades_buttons", "panel_up_coins",
                  "panel_rewarded"]:
        ratio["UIgarage_" + field] = "Canvas/garage/" + field
    for field in ["panel_up", "panel_right"] + [f"panel_buy_car0{i}" for i in range(2, 7)] + [
            "panel_rate_it"]:
        ratio["UIgame_" + field] = "Canvas/game/" + field
    return obj("Canvas", {"Canvas": {"reference_size": [1280, 720]}, "UI_ratio_size": ratio},
               [garage_ui(), game_ui()], layer=LAYER_UI)


def scene():
    return {"objects": [
        obj("Wallet", {"money": {}}),
        *environment(),
        main_camera(),
        city(),
        player_car(),
        showroom(),
        canvas(),
    ]}


if __name__ == "__main__":
    with open("content/scenes/game.json", "w") as out:
        json.dump(scene(), out, indent=1)
        out.write("\n")
