"""The interface's building blocks: rects, panels, labels, buttons and icons.

Canvas units: a 1280x720 landscape phone screen, y down. Buttons are at least
96 units (about 9 mm on a phone) on their short side."""
from .constants import LAYER_UI
from .objects import obj

FULL = ((0, 0), (1, 1))
GOLD = [0.98, 0.8, 0.15, 1]
CYAN = [0.35, 0.8, 1.0, 1]
DARK = [0.05, 0.07, 0.1, 0.72]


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


def icon(name, r, kind):
    """A coin (money) or a crystal drawn beside a number; it takes no touches."""
    shape, color = ("circle", GOLD) if kind == "money" else ("diamond", CYAN)
    return obj(name, {**r, "UIImage": {"color": color, "shape": shape, "raycast_target": False}},
               layer=LAYER_UI)
