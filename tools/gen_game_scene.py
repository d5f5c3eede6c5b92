#!/usr/bin/env python3
"""Writes content/scenes/game.json: the game scene's world, cameras, cars and
interface. Deterministic: the same script always writes the same file.

Run from the repository root: tools/gen_game_scene.py [OUTPUT]
(OUTPUT defaults to content/scenes/game.json)
"""
import json
import random
import sys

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
    lines = [-120, -60, 0, 60, 120]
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
            for k in range(2):
                width = rng.uniform(14, 22)
                depth = rng.uniform(14, 22)
                height = rng.uniform(8, 40)
                x = x0 + 4 + k * 26 + width / 2 - 2
                z = z0 + rng.uniform(4, 44 - depth) + depth / 2
                pieces.append(solid(f"building_{bx}{bz}{k}", "box", [width, height, depth],
                                    rng.choice(walls), LAYER_BUILDINGS, [x, height / 2, z],
                                    collide=True))
    return obj("City", {"CombineChildren": {}}, pieces)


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
                                 "stolb_RB_Destroy": {"destroytime": 6, "DestroySound": "crash"},
                             }))
    return items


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
        children.append(obj("cabina_point", layer=layer, position=[0, 1.2, 0.3]))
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


def body_elements(layer):
    elements = []
    for name, hinge, size, centre in BODY_ELEMENTS:
        # Rotation (-90, 0, 0) carries the hinge's local z to the car's y and
        # its local y to the car's -z.
        local = [centre[0], -centre[2], centre[1]]
        elements.append(obj(name, layer=layer, position=hinge, euler=[-90, 0, 0], children=[
            solid("panel", "box", size, "car_paint_red", layer, local, euler=[90, 0, 0])]))
    return elements


def player_car():
    vehicle = {"engine_torque": 1400, "max_speed": 90, "control": True,
               "use_on_screen_controls": True,
               "on_screen_controls": "Canvas/game/mobile_controls", "dashboard": "car01"}
    names = ["front_left", "front_right", "rear_left", "rear_right"]
    for level in range(3):
        for i, slot in enumerate(names):
            vehicle[f"set{level}_{slot}"] = f"car01/wheels{level}/wheel_{i}"
        vehicle[f"set{level}_extra_rear_wheels"] = []
    for i, slot in enumerate(names):
        vehicle[slot] = f"car01/wheels0/wheel_{i}"
    children = car_model("", LAYER_CAR, True) + body_elements(LAYER_CAR) + [
        solid("beacon", "sphere", [0.35, 0.35, 0.35], "beacon_orange", LAYER_CAR, [0, 1.62, -0.2]),
        solid("destroy_effect", "box", [2.2, 1.6, 4.6], "car_paint_black", LAYER_CAR, [0, 0.9, 0]),
    ]
    children[-1]["active"] = False
    return obj("car01", tag="car01", layer=LAYER_CAR, position=SPAWN_POSITION, euler=SPAWN_EULER,
               children=children, components={
                   "Rigidbody": {"mass": 1200, "center_of_mass": [0, 0.35, 0]},
                   "BoxCollider": {"size": [1.8, 0.9, 4.2], "center": [0, 0.85, 0]},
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
               })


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
                          "AudioSource": {"play_on_awake": False, "spatial": False}})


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
                   "CarChange": {"car01": "car01", "cargarage": "Showroom/pivot",
                                 "menugarage": "Garage", "size": 6},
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


# ---- Ads and the rate prompt ---------------------------------------------------

ADS = "Ads"
RATE = "Rate"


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
           also=None, label_name="label"):
    """`also`: more (target, component, operation) calls made by the same press."""
    components = dict(r)
    components["UIImage"] = {"color": list(color)}
    components["Button"] = {"target": target, "component": component, "operation": operation}
    if also:
        components["Button"]["also"] = [{"target": t, "component": c, "operation": o}
                                        for t, c, o in also]
    return obj(name, components, [label(label_name, rect((0, 0), (1, 1)), text, 30)],
               layer=LAYER_UI)


FULL = ((0, 0), (1, 1))
DARK = [0.05, 0.07, 0.1, 0.72]


def garage_ui():
    g = "Garage"
    upgrades = []
    for i, (key, title) in enumerate([("engine", "ENGINE"), ("trans", "GEARBOX"),
                                      ("wheel", "WHEELS"), ("color", "PAINT")]):
        x0 = 0.04 + i * 0.24
        children = [label("title", rect((0, 0), (1, 0.35)), title, 24)]
        if key != "color":
            children.append(label(f"{key}_lvl_text", rect((0, 0.35), (1, 0.65)), "0", 30))
        children.append(panel(f"panel_{key}_price", rect((0.1, 0.65), (0.9, 0.98)),
                              [0.95, 0.75, 0.1, 0.95],
                              [label(f"{key}_price_text", rect(*FULL), "1", 28, (0.1, 0.1, 0.1, 1))]))
        components = {**rect((x0, 0), (x0 + 0.2, 1)), "UIImage": {"color": DARK},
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
            label("money_text", rect((0, 0), (0.55, 1)), "900", 34),
            label("crystal_text", rect((0.55, 0), (1, 1)), "0", 34),
        ]),
        panel("panel_left", rect((0, 0), (0, 1), (12, 110), (300, -200), (0, 0.5)), DARK, [
            label("killmeter_text", rect((0, 0), (1, 0.2)), "  Zombie killed: 0", 26, align="left"),
            garage_button("button_exchange_open", rect((0.05, 0.3), (0.95, 0.3), (0, 0), (0, 100)),
                          "1000 > 1"),
        ]),
        # Below the left panel, left of DRIVE: wide enough for four buttons at 4:3.
        panel("panel_upgrades_buttons", rect((0, 1), (1, 1), (12, -190), (-300, -12), (0.5, 1)),
              None, upgrades),
        panel("panel_rewarded", rect((1, 0.5), (1, 0.5), (-300, -120), (-12, 120), (1, 0.5)), DARK, [
            label("watch_video_text", rect((0, 0), (1, 0.5)), "+1", 34),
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
        prompt("panel_addcoins_watchvideo", "WATCH A VIDEO FOR 1", [
            # The ad controller rewrites this label every frame.
            garage_button("button_addcoins_watch", rect((0.1, 0.6), (0.45, 0.9)), "WATCH",
                          also=[(ADS, "reclam_controller", "ShowRewardedAD")],
                          label_name="text_whatchvideo"),
            garage_button("button_addcoins_no", rect((0.55, 0.6), (0.9, 0.9)), "NO"),
        ]),
        prompt("panel_exchange", "1000 MONEY FOR 1 CRYSTAL", [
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
        panel("panel_up", rect((0, 0), (0, 0), (12, 12), (432, 122), (0, 0)), DARK, [
            label("money_menu_text", rect((0, 0), (0.55, 0.7)), "x 900", 34),
            label("crystal_menu_text", rect((0.55, 0), (1, 0.7)), "x 0", 34),
            panel("life_bar", rect((0, 0.72), (1, 0.72), (12, 0), (-12, 22)), [0.2, 0.05, 0.05, 1], [
                panel("life_line", rect((0, 0), (1, 1), pivot=(0, 0.5)), [0.2, 0.85, 0.25, 1]),
            ]),
        ]),
        panel("panel_right", rect((1, 0), (1, 0), (-132, 12), (-12, 400), (1, 0)), None, [
            button("button_change_view", rect((0, 0), (1, 0), (0, 0), (0, 120)), "VIEW",
                   "Main Camera", "CamManager", "button_change_view"),
            button("button_evac", rect((0, 0), (1, 0), (0, 134), (0, 254)), "TOW",
                   "car01", "evacuation", "button_evac"),
            button("button_migalka", rect((0, 0), (1, 0), (0, 268), (0, 388)), "LIGHT",
                   "car01", "Migalka", "button_migalka"),
        ]),
        panel("panel_left_top", rect((0, 0), (0, 0), (12, 134), (132, 374), (0, 0)), None, [
            # Back in the garage is a calm moment to ask for a rating.
            button("button_garage_enter", rect((0, 0), (1, 0), (0, 0), (0, 110)), "GARAGE",
                   "Garage", "menugarage", "button_garage_enter",
                   also=[(RATE, "RateGame", "RateOpenPanel_randomChance")]),
            button("button_pause", rect((0, 0), (1, 0), (0, 122), (0, 232)), "PAUSE",
                   "Garage", "menugarage", "button_pause"),
        ]),
        mobile_controls(),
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
        obj("handbrake", {**rect((1, 1), (1, 1), (-440, -160), (-320, -40)),
                          "UIImage": {"color": [0.8, 0.2, 0.2, 0.6]},
                          "OnScreenButton": {"button": "Jump"}},
            [label("label", rect(*FULL), "BRAKE", 24)], layer=LAYER_UI),
    ])


def gameover_ui():
    return panel("gameover", rect(*FULL), [0, 0, 0, 0.6], active=False, children=[
        label("title", rect((0.2, 0.25), (0.8, 0.45)), "GAME OVER", 64, (1, 0.3, 0.25, 1)),
        button("button_restart", rect((0.5, 0.6), (0.5, 0.6), (-160, -60), (160, 60)), "RESTART",
               "car01", "car_live", "button_restart"),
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
               [garage_ui(), game_ui(), gameover_ui()], layer=LAYER_UI)


def scene():
    return {"objects": [
        obj("Wallet", {"money": {}}),
        *environment(),
        main_camera(),
        city(),
        *hazards(),
        pickups(),
        player_car(),
        garage(),
        showroom(),
        canvas(),
        *ads(),
    ]}


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "content/scenes/game.json", "w") as out:
        json.dump(scene(), out, indent=1)
        out.write("\n")
