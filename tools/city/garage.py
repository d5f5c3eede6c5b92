"""The garage: the menu object that runs it, the lit showroom round the
showroom car, and the garage's screen (upgrades, balances, the crystal
prompts and the exchange)."""
from .ads import ADS
from .cars import CAR_PAINT, car_model
from .constants import LAYER_SHOWROOM, LAYER_UI, SHOWROOM_CAR, SHOWROOM_FLOOR
from .missions import mission_garage_ui
from .objects import obj, solid
from .records import garage_records
from .ui import CYAN, DARK, FULL, button, icon, label, panel, rect


def garage():
    """The garage screen: opens first, hands the car back on button_back."""
    g = "Canvas/garage"
    refs = {f"wheels{level}": f"car01/wheels{level}" for level in range(3)}
    refs.update({f"wheels{level}garage": f"Showroom/car01garage/wheels{level}garage"
                 for level in range(3)})
    refs.update({f"EngineTorqueLvl_{i}": t for i, t in enumerate([1400, 1800, 2200, 2700])})
    refs.update({f"MaxSpeedLvl_{i}": v for i, v in enumerate([90, 110, 130, 150])})
    refs.update({
        "car01mat": CAR_PAINT, "click": "click",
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
            garage_records(),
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
        *mission_garage_ui(),  # last: the list covers the garage's controls
    ])
