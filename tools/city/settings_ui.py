"""The settings screen (content/templates/settings.json), which the title and
the game instantiate over whatever they show, and the controls that open it
and leave a game for the title. Rows of a label and its − / + steps or its
switch, in two columns that fit a 4:3 tablet (960 units across); controls
at least 102 units on their short side and 46 apart, over 9 mm and 4 mm on a
6-inch phone at every shape."""
import json

from .constants import LAYER_UI
from .objects import obj
from .ui import DARK, FULL, button, label, panel, rect

ROOT = "settings"
PANEL = ROOT + "/panel"
ROW_HEIGHT = 102
ROW_PITCH = 148
COLUMN_WIDTH = 440
LABEL_WIDTH = 124
MARGIN = 20
STEP = 102  # a − or + button
GREEN = (0.15, 0.65, 0.3, 0.95)


def call(operation, argument=None):
    c = {"target": ROOT, "component": "SettingsScreen", "operation": operation}
    if argument is not None:
        c["argument"] = argument
    return c


def settings_button(name, x0, x1, text, operation, argument=None, color=None, size=28):
    b = button(name, rect((0, 0), (0, 0), (x0, 0), (x1, ROW_HEIGHT)), text, ROOT,
               "SettingsScreen", operation, **({"color": color} if color else {}))
    b["components"]["Button"] = call(operation, argument)
    b["children"][0]["components"]["UIText"]["font_size"] = size
    return b


def row(name, column, index, children, title=None):
    x = MARGIN + column * (COLUMN_WIDTH + 40)
    y = 10 + index * ROW_PITCH
    parts = [label("title", rect((0, 0), (0, 1), (0, 0), (LABEL_WIDTH, 0)), title, 24,
                   align="left")] if title else []
    return panel(name, rect((0, 0), (0, 0), (x, y), (x + COLUMN_WIDTH, y + ROW_HEIGHT)), None,
                 parts + children)


def stepper(name, column, index, title, operation):
    """− value +: one step down or up per press."""
    minus_end = LABEL_WIDTH + STEP
    plus_start = COLUMN_WIDTH - STEP
    return row(name, column, index, [
        settings_button(f"button_{name}_minus", LABEL_WIDTH, minus_end, "-", operation, -1,
                        size=40),
        label("value", rect((0, 0), (0, 1), (minus_end, 0), (plus_start, 0)), "", 26),
        settings_button(f"button_{name}_plus", plus_start, COLUMN_WIDTH, "+", operation, 1,
                        size=40),
    ], title)


def switch(name, column, index, title, operation):
    """ON / OFF on the switch itself."""
    return row(name, column, index, [
        settings_button(f"button_{name}", LABEL_WIDTH, COLUMN_WIDTH - 120, "", operation),
    ], title)


def settings_template():
    rows = [
        stepper("master", 0, 0, "MASTER", "VolumeMaster"),
        stepper("engine", 0, 1, "ENGINE", "VolumeEngine"),
        stepper("effects", 0, 2, "EFFECTS", "VolumeEffects"),
        stepper("steering", 0, 3, "STEERING", "SteerSensitivity"),
        row("tilt", 0, 4, [
            settings_button("button_tilt_calibrate", LABEL_WIDTH, COLUMN_WIDTH - 120, "CALIBRATE",
                            "CalibrateTilt", size=26),
            label("value", rect((0, 0), (0, 1), (COLUMN_WIDTH - 110, 0), (COLUMN_WIDTH, 0)), "",
                  26),
        ], "TILT"),
        stepper("controls", 1, 0, "CONTROLS", "ControlScheme"),
        stepper("graphics", 1, 1, "GRAPHICS", "GraphicsQuality"),
        switch("vibration", 1, 2, "VIBRATION", "Vibration"),
        switch("status", 1, 3, "STATUS", "StatusOverlay"),
        row("leave", 1, 4, [
            settings_button("button_reset", 0, 260, "RESET TO DEFAULTS", "ResetToDefaults",
                            size=22),
            settings_button("button_settings_back", 310, COLUMN_WIDTH, "BACK", "Back",
                            color=GREEN),
        ]),
    ]
    texts = {f"{name}_text": f"{PANEL}/{name}/value"
             for name in ["master", "engine", "effects", "controls", "steering", "tilt",
                          "graphics"]}
    texts["vibration_text"] = f"{PANEL}/vibration/button_vibration/label"
    texts["status_text"] = f"{PANEL}/status/button_status/label"
    width = 2 * (MARGIN + COLUMN_WIDTH) + 40
    return obj(ROOT, {"Canvas": {"reference_size": [1280, 720]}, "SettingsScreen": texts}, [
        # Takes every touch around the rows: what lies under waits for BACK.
        panel("cover", rect(*FULL), [0.02, 0.03, 0.05, 0.92]),
        panel("panel", rect((0.5, 0.5), (0.5, 0.5), (-width / 2, -360), (width / 2, 360)), DARK,
              rows),
    ], layer=LAYER_UI)


def settings_buttons():
    """The pause screen's way to the settings and back to the title."""
    return [
        button("button_settings", rect((0.5, 0.6), (0.5, 0.6), (-330, 120), (-30, 230)),
               "SETTINGS", "Settings", "SettingsMenu", "Open"),
        button("button_quit_title", rect((0.5, 0.6), (0.5, 0.6), (30, 120), (330, 230)),
               "QUIT TO TITLE", "Settings", "SettingsMenu", "QuitToTitle"),
    ]


def settings_menu():
    return obj("Settings", {"SettingsMenu": {"screen_template": ROOT}})


def write_template(path="content/templates/settings.json"):
    with open(path, "w") as out:
        json.dump({"objects": [settings_template()]}, out, indent=1)
        out.write("\n")
