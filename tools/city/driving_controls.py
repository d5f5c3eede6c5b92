"""The driving schemes' on-screen controls beside the sticks (screens.py): LEFT
and RIGHT, the steering wheel, GAS and BRAKE, and the DrivingScheme that shows
the chosen scheme's and feeds the axes. The player's car and a taken traffic
car get the same controls, one set in each panel."""
from .constants import LAYER_UI
from .objects import obj
from .ui import FULL, label, panel, rect

HOLD_COLOR = [0.15, 0.45, 0.85, 0.8]
PANELS = ["Canvas/game/mobile_controls", "Canvas/game/traffic_controls"]


def hold_button(name, r, text, virtual_button):
    return obj(name, {**r, "UIImage": {"color": HOLD_COLOR},
                      "OnScreenButton": {"button": virtual_button}},
               [label("label", rect(*FULL), text, 28)], layer=LAYER_UI)


def scheme_controls(panel_path):
    """Hidden until the scheme is chosen. Kept 60 units from each other, from
    the handbrake and from TOW above them; the pedals' left edge keeps BRAKE
    a thumb's gap from the minimap at the widest phones."""
    return [
        panel("steer_buttons", rect(*FULL), None, active=False, children=[
            hold_button("button_steer_left", rect((0, 1), (0, 1), (40, -200), (170, -40)),
                        "LEFT", "SteerLeft"),
            hold_button("button_steer_right", rect((0, 1), (0, 1), (230, -200), (360, -40)),
                        "RIGHT", "SteerRight"),
        ]),
        panel("steer_wheel", rect(*FULL), None, active=False, children=[steering_wheel(panel_path + "/steer_wheel/wheel")]),
        panel("pedal_buttons", rect(*FULL), None, active=False, children=[
            hold_button("button_gas", rect((1, 1), (1, 1), (-160, -190), (-40, -40)), "GAS", "Gas"),
            hold_button("button_brake", rect((1, 1), (1, 1), (-160, -360), (-40, -250)), "BRAKE",
                        "Brake"),
        ]),
    ]


def steering_wheel(path):
    """Where the steering stick stands; the knob rides the rim, straight up at rest."""
    rim, knob = 100, 60
    return obj("wheel", {
        **rect((0, 1), (0, 1), (40, -300), (300, -40)),
        "UIImage": {"color": [1, 1, 1, 0.18], "shape": "circle", "raycast_target": False},
        "SteeringWheel": {"rim": rim, "knob_size": knob, "knob": path + "/knob"},
    }, [obj("knob", {**rect((0.5, 0.5), (0.5, 0.5), (-knob / 2, -rim - knob / 2),
                            (knob / 2, -rim + knob / 2)),
                     "UIImage": {"color": [1, 1, 1, 0.6], "shape": "circle",
                                 "raycast_target": False}}, layer=LAYER_UI)],
        layer=LAYER_UI)


def driving_scheme():
    def each(child):
        return [p + "/" + child for p in PANELS]
    return obj("DrivingScheme", {"DrivingScheme": {
        "sticks_controls": each("steer") + each("pedals"),
        "buttons_controls": each("steer_buttons"),
        "wheel_controls": each("steer_wheel"),
        "pedal_controls": each("pedal_buttons"),
        "handbrake_labels": each("handbrake/label"),
        "steering_sticks": each("steer"),
        "wheels": each("steer_wheel/wheel"),
    }})

