"""Missions: the start markers in the city (a glowing ring on the road,
tagged "mission_marker", holding each mission's definition), the rings of a
race, the delivery's address, the ghost car and the runner; and their
interface: the HUD in the driving screen, the result screen and the
garage's list."""
import math

from .constants import CITY_CENTRE, LAYER_PROPS, LAYER_UI
from .objects import obj, solid
from .street_model import ROAD_TOP
from .ui import DARK, FULL, GOLD, button, label, panel, rect

GAME = "Canvas/game/mission_hud"
RESULT = "Canvas/mission_result"
LIST = "Canvas/garage/panel_missions"

# Each mission: id, title, kind, marker (x, z from the city centre), the car's
# heading when started from the garage, time limit, target, points (x, z),
# reward money, crystals for the first completion and for a record. Rings
# stand along the streets between junctions, never in a corner's middle.
# Rewards sit against the garage's prices (a level costs 1 to 4 crystals, a
# crystal 1000 money): a first completion pays about what the same minutes
# of coin hunting would, a crystal or more on top; repeats pay the money only.
MISSIONS = [
    ("race_short", "RACE: MAIN AVENUE", "race", (0, 60), 0, 30, 0,
     [(0, 150), (0, 210), (0, 270), (0, 330), (0, 390), (0, 450)], 300, 1, 1),
    ("race_city", "RACE: ACROSS TOWN", "race", (-240, -60), 0, 85, 0,
     [(-240, 60), (-240, 180), (-240, 300), (-180, 360), (-60, 360), (60, 360), (180, 360),
      (240, 300)], 600, 2, 1),
    ("race_ring", "RACE: RING ROAD", "race", (240, -60), 180, 130, 0,
     [(240, -180), (240, -300), (240, -420), (180, -480), (60, -480), (-60, -480), (-180, -480),
      (-300, -480), (-420, -480), (-480, -420), (-480, -300), (-480, -180)], 1000, 3, 1),
    ("coin_rush", "COIN RUSH", "coin_rush", (-90, 3), -90, 60, 3, [], 400, 1, 1),
    ("delivery", "DELIVERY", "delivery", (-360, 60), 0, 30, 10, [(-360, 420)], 350, 1, 1),
    ("clean_driving", "CLEAN DRIVING", "clean_driving", (360, 60), 0, 120, 250, [], 500, 2, 1),
]
# The coin rush's district, x0, z0, x1, z1 from the city centre: west of the spawn.
RUSH_AREA = (-366, -126, -6, 126)


def world(x, z, y=ROAD_TOP):
    cx, cz = CITY_CENTRE
    return [round(cx + x, 3), y, round(cz + z, 3)]


def circle(name, radius, count, material, upright, size):
    """`count` boxes round a circle: flat on the road, or standing across it."""
    parts = []
    for k in range(count):
        a = 2 * math.pi * k / count
        if upright:
            position = [round(radius * math.cos(a), 3), round(radius + radius * math.sin(a), 3), 0]
            euler = [0, 0, round(math.degrees(a), 2)]
        else:
            position = [round(radius * math.cos(a), 3), 0.02, round(radius * math.sin(a), 3)]
            euler = [0, round(-math.degrees(a), 2), 0]
        parts.append(solid(f"{name}_{k}", "box", size, material, LAYER_PROPS, position, euler))
    return parts


def marker(index, m):
    mid, title, kind, (x, z), yaw, limit, target, points, money, first, record = m
    definition = {"id": mid, "title": title, "kind": kind, "time_limit": limit, "target": target,
                  "points": [world(px, pz) for px, pz in points], "reward_money": money,
                  "crystals_first": first, "crystals_record": record, "start_yaw": yaw}
    if kind == "coin_rush":
        x0, z0, x1, z1 = RUSH_AREA
        a, b = world(x0, z0), world(x1, z1)
        definition["area"] = [a[0], a[2], b[0], b[2]]
    if kind == "delivery":
        definition["point_radius"] = 8
    return obj(f"marker_{mid}", {"mission_marker": definition}, layer=LAYER_PROPS,
               tag="mission_marker", position=world(x, z),
               # No beam over it: the follow camera of a car started on it would sit inside.
               children=circle("ring", 4.5, 16, "mission_ring", False, [1.6, 0.08, 0.35]))


def missions():
    markers = [marker(i, m) for i, m in enumerate(MISSIONS)]
    ghost = obj("ghost_car", layer=LAYER_PROPS, active=False, children=[
        solid("body", "box", [1.8, 0.6, 4.2], "mission_ghost", LAYER_PROPS, [0, 0.65, 0]),
        solid("cabin", "box", [1.6, 0.55, 2.2], "mission_ghost", LAYER_PROPS, [0, 1.22, -0.2]),
    ])
    runner = {
        "car": "car01", "garage": "Garage", "on_foot": "GameControl", "pickups": "Pickups",
        "markers": [f"Missions/marker_{m[0]}" for m in MISSIONS],
        "ring_next": "Missions/ring_next", "ring_after": "Missions/ring_after",
        "address": "Missions/address", "ghost": "Missions/ghost_car",
        "hud": GAME, "hud_name": f"{GAME}/name", "hud_timer": f"{GAME}/timer",
        "hud_target": f"{GAME}/target", "hud_progress": f"{GAME}/progress",
        "result": RESULT, "result_title": f"{RESULT}/panel/title",
        "result_reward": f"{RESULT}/panel/reward", "result_record": f"{RESULT}/panel/record",
        "mission_list": LIST,
        "list_rows": [f"{LIST}/button_mission_{m[0]}/label" for m in MISSIONS],
    }
    return obj("Missions", {"mission_runner": runner}, layer=LAYER_PROPS, children=[
        *markers,
        obj("ring_next", layer=LAYER_PROPS, active=False,
            children=circle("ring", 5.5, 16, "mission_ring", True, [2.2, 0.45, 0.45])),
        obj("ring_after", layer=LAYER_PROPS, active=False,
            children=circle("ring", 5.5, 16, "mission_ring_dim", True, [2.2, 0.3, 0.3])),
        obj("address", layer=LAYER_PROPS, active=False, children=[
            *circle("ring", 7, 20, "mission_ring", False, [2.2, 0.05, 0.45]),
            solid("beam", "cylinder", [2, 14, 2], "mission_beam", LAYER_PROPS, [0, 7, 0])]),
        ghost,
    ])


def mission_hud():
    """The running mission's name, clock, target and progress, top middle."""
    return panel("mission_hud", rect((0.5, 0), (0.5, 0), (20, 12), (330, 176)), DARK, [
        label("name", rect((0, 0), (1, 0.25)), "", 26, GOLD),
        label("timer", rect((0, 0.25), (1, 0.5)), "", 30),
        label("target", rect((0, 0.5), (1, 0.75)), "", 22, (0.8, 0.8, 0.8, 1)),
        label("progress", rect((0, 0.75), (1, 1)), "", 28),
    ], active=False)


def mission_result_ui():
    """A mission's end: completed or failed, the reward, the record, OK."""
    return panel("mission_result", rect(*FULL), [0, 0, 0, 0.4], active=False, children=[
        panel("panel", rect((0.5, 0.5), (0.5, 0.5), (-320, -190), (320, 190)), DARK, [
            label("title", rect((0, 0.03), (1, 0.3)), "", 40),
            label("reward", rect((0, 0.3), (1, 0.48)), "", 32, GOLD),
            label("record", rect((0, 0.48), (1, 0.64)), "", 30),
            button("button_mission_ok", rect((0.5, 0.7), (0.5, 0.7), (-120, 0), (120, 100)), "OK",
                   "Missions", "mission_runner", "mission_result_ok", (0.15, 0.65, 0.3, 0.95)),
        ]),
    ])


def mission_garage_ui():
    """MISSIONS above DRIVE (60 units clear of it, the upgrades and the view
    control), and the list it opens: a row a mission (its
    name, reward and best) that hands the car over with that mission running."""
    rows = []
    for i, m in enumerate(MISSIONS):
        top = 0.12 + i * 0.13
        b = button(f"button_mission_{m[0]}", rect((0.04, top), (0.96, top + 0.115)), m[1],
                   "Garage", "menugarage", "button_back", [0.14, 0.19, 0.27, 1],
                   also=[("Missions", "mission_runner", "mission_start")])
        b["components"]["Button"]["also"][0]["argument"] = i
        b["children"][0]["components"]["UIText"]["font_size"] = 24
        rows.append(b)
    return [
        button("button_missions", rect((1, 1), (1, 1), (-250, -370), (-20, -250)), "MISSIONS",
               "Missions", "mission_runner", "mission_list_open", (0.85, 0.5, 0.1, 0.95)),
        # Opaque: the garage's own controls would show through the rows.
        panel("panel_missions", rect((0.5, 0.5), (0.5, 0.5), (-420, -330), (420, 330)),
              [0.05, 0.07, 0.1, 0.97], [
            label("title", rect((0, 0), (1, 0.11)), "MISSIONS", 36),
            *rows,
            button("button_missions_close", rect((0.5, 0.91), (0.5, 0.91), (-110, -4), (110, 52)),
                   "CLOSE", "Missions", "mission_runner", "mission_list_close"),
        ], active=False),
    ]
