"""The Canvas: the driving screen (balances, life, the car's controls, the
dashboard, on-foot and traffic-car controls), the pause, game-over and rate
screens, and the garage's screen from garage.py."""
from .ads import RATE
from .constants import LAYER_UI
from .driving_controls import scheme_controls
from .garage import garage_ui
from .map_ui import city_map, hints, minimap
from .missions import mission_hud, mission_result_ui
from .objects import obj
from .records import gameover_summary
from .settings_ui import settings_buttons
from .ui import DARK, FULL, GOLD, button, icon, label, panel, rect

# The driving screen's controls, which fade while a gamepad plays.
FADED = ["panel_right", "panel_left_top", "mobile_controls", "GetOutVehicle", "walk_controls",
         "traffic_controls", "open_controls"]


def fading(o):
    """`o` with a UIFade, so a gamepad in use can draw it faded."""
    o["components"]["UIFade"] = {}
    return o


def game_ui():
    buy_cars = [panel(f"panel_buy_car0{i}", rect((0.5, 0.5), (0.5, 0.5), (-300, -160), (300, 160)),
                      DARK, [label("title", rect((0, 0), (1, 0.3)), f"CAR {i}", 36)], active=False)
                for i in range(2, 7)]
    children = [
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
        dashboard(), minimap(),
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
        mission_hud(),
    ]
    return panel("game", rect(*FULL), None,
                 children=[fading(c) if c["name"] in FADED else c for c in children])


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
        *driving_sticks(), *scheme_controls("Canvas/game/traffic_controls"),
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
        *settings_buttons(),
    ])


def mobile_controls():
    """Steer with the left thumb, throttle and brake with the right."""
    return panel("mobile_controls", rect(*FULL), None,
                 children=driving_sticks() + scheme_controls("Canvas/game/mobile_controls"))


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
        gameover_summary(),  # above RESTART, below the title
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
                              "hidden": ["Canvas/game", "Canvas/garage", "Canvas/pause"]},
           "GamepadControls": {"player": "GameControl",
                               "on_screen": [f"Canvas/game/{name}" for name in FADED]},
           "BackKey": {}}
    return obj("Canvas", {"Canvas": {"reference_size": [1280, 720]}, "UI_ratio_size": ratio,
                          **hud},
               [garage_ui(), game_ui(), hints(), city_map(), rate_ui(), gameover_ui(), pause_ui(),
                mission_result_ui()], layer=LAYER_UI)
