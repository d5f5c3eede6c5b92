"""The minimap on the driving screen, the city map it opens, and the hints
of the first drives. The minimap's streets are the street model's centre
lines, so the map and the roads cannot disagree."""
from .constants import CITY_CENTRE, LAYER_UI
from .objects import obj
from .street_model import STREET_HALF_LENGTH, STREET_HALF_WIDTH, STREET_LINES
from .ui import DARK, FULL, GOLD, button, label, panel, rect

# Where the minimap sits: the one place to move it. Top right, left of TOW and
# under LIGHT, above the pedal stick; 60 units from every control at every
# screen shape the layout tests check.
MINIMAP_RECT = rect((1, 0), (1, 0), (-372, 192), (-212, 352), (1, 0))
MINIMAP = "Canvas/game/minimap"
CITY_MAP = "Canvas/city_map"

STREET_COLOR = [0.55, 0.57, 0.6, 1]
STATION_RED = [0.95, 0.2, 0.15, 1]
GARAGE_BLUE = [0.3, 0.6, 1.0, 1]
MISSION_GREEN = [0.3, 0.95, 0.35, 1]


def street_lines():
    """Every street's centre line end to end, ground x0, z0, x1, z1."""
    cx, cz = CITY_CENTRE
    half = STREET_HALF_LENGTH
    lines = []
    for line in STREET_LINES:
        lines.append([cx - half, cz + line, cx + half, cz + line])  # east-west
        lines.append([cx + line, cz - half, cx + line, cz + half])  # north-south
    return [[round(v, 3) for v in s] for s in lines]


def shapes(name, color, size):
    return obj(name, {**rect(*FULL), "UIShapes": {"color": color, "mark_size": size}},
               layer=LAYER_UI)


def map_layers(mark):
    """The streets under the marks, the car's arrow on top; `mark` sizes the marks."""
    return [
        shapes("streets", STREET_COLOR, mark),
        shapes("coins", GOLD, mark * 0.6),
        shapes("garage", GARAGE_BLUE, mark),
        shapes("fuel_station", STATION_RED, mark),
        shapes("mission_markers", MISSION_GREEN, mark),
        shapes("car", [1, 1, 1, 1], mark * 1.4),
    ]


def minimap():
    """Heading up, the car in the middle; a tap opens the city map."""
    components = {**MINIMAP_RECT,
                  "UIImage": {"color": [0.08, 0.1, 0.12, 0.8]},
                  "Button": {"target": MINIMAP, "component": "Minimap", "operation": "open_map"},
                  "Minimap": {"car": "car01", "fuel_station": "fuel_station",
                              "garage_hall": "City/garage_building/marker", "coins": "Pickups",
                              "city_map": CITY_MAP, "streets": street_lines(),
                              "street_width": 2 * STREET_HALF_WIDTH, "reach": 150}}
    return obj("minimap", components, map_layers(7), layer=LAYER_UI)


def city_map():
    """The whole city north up over the paused game, and CLOSE."""
    return panel("city_map", rect(*FULL), [0.04, 0.05, 0.07, 0.96], active=False, children=[
        obj("view", {**rect((0, 0), (1, 1), (20, 20), (-20, -20))}, map_layers(9),
            layer=LAYER_UI),
        label("title", rect((0, 0), (0, 0), (24, 16), (424, 76), (0, 0)), "CITY MAP", 40,
              align="left"),
        legend(),
        button("button_close_map", rect((1, 0), (1, 0), (-172, 12), (-12, 132)), "CLOSE",
               MINIMAP, "Minimap", "close_map"),
    ])


def legend():
    entries = [("FUEL", STATION_RED), ("GARAGE", GARAGE_BLUE), ("MISSION", MISSION_GREEN),
               ("COIN", GOLD)]
    return panel("legend", rect((0, 1), (0, 1), (24, -60 - 40 * len(entries)), (264, -40)),
                 None, [label(f"legend_{i}", rect((0, i / len(entries)), (1, (i + 1) / len(entries))),
                              text, 26, color, "left") for i, (text, color) in enumerate(entries)])


HINTS = [
    # name, text, where: beside the control it points at, never over one.
    ("steer", "STEER", rect((0, 1), (0, 1), (40, -356), (300, -308))),
    ("gas_brake", "GAS AND BRAKE", rect((1, 1), (1, 1), (-300, -356), (-40, -308))),
    ("tow", "TOW: BACK TO THE MAIN STREET", rect((1, 0), (1, 0), (-560, 364), (-12, 412))),
    ("fuel_station", "REPAIR AT THE FUEL STATION", rect((1, 0), (1, 0), (-796, 262),
                                                        (-384, 310))),
]


def hints():
    """One hint at a time on the first drives; a hint takes no touch, so the
    control beside it works while it shows."""
    bubbles = [obj(f"hint_{name}", {**r, "UIImage": {"color": [0.98, 0.8, 0.15, 0.92],
                                                     "raycast_target": False}},
                   [label("text", rect(*FULL), text, 28, (0.05, 0.05, 0.08, 1))],
                   layer=LAYER_UI, active=False)
               for name, text, r in HINTS]
    return obj("hints", {**rect(*FULL), "first_drive_hints": {
        "hints": [f"Canvas/hints/hint_{name}" for name, _, _ in HINTS],
        "drive_controls": "Canvas/game/mobile_controls",
        "covers": ["Canvas/city_map", "Canvas/rate", "Canvas/gameover", "Canvas/pause"]}},
        bubbles, layer=LAYER_UI)
