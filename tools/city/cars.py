"""The player's car: its model (body, cabin, the three wheel sets) shared with
the showroom's copy, the hinged body elements and the triggers that open
them, the wreck game over leaves, and the car object with its components."""
from .constants import LAYER_CAR, SPAWN_EULER, SPAWN_POSITION
from .objects import obj, solid

WHEEL_SPOTS = [(-0.85, 1.3), (0.85, 1.3), (-0.85, -1.3), (0.85, -1.3)]
WHEEL_LOOKS = [  # (size, material): one per wheel level
    ([0.7, 0.3, 0.7], "wheel_rubber"),
    ([0.72, 0.34, 0.72], "wheel_rim"),
    ([0.76, 0.38, 0.76], "car_paint_yellow"),
]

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

# The body's and the panels' material: the garage's paint upgrade recolours it.
CAR_PAINT = "car_paint_red"

CAR_BOX = [1.8, 0.9, 4.2]
CAR_BOX_CENTRE = [0, 0.85, 0]


def wheel_set(level, prefix, layer):
    size, material = WHEEL_LOOKS[level]
    wheels = [solid(f"wheel_{i}", "cylinder", size, material, layer, [x, 0.35, z], euler=[0, 0, 90])
              for i, (x, z) in enumerate(WHEEL_SPOTS)]
    return obj(f"wheels{level}{prefix}", children=wheels, layer=layer, active=level == 0)


def car_model(prefix, layer, with_cockpit_point):
    children = [
        solid("body", "box", [1.8, 0.6, 4.2], CAR_PAINT, layer, [0, 0.65, 0]),
        solid("cabin", "box", [1.6, 0.55, 2.2], "car_glass", layer, [0, 1.22, -0.2]),
        *[wheel_set(level, prefix, layer) for level in range(3)],
    ]
    if with_cockpit_point:
        # The driver's head, left of centre; cabina_camera sits just behind it.
        children.append(obj("cabina_point", layer=layer, position=[-0.38, 1.3, 0.45]))
    return children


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
            solid("panel", "box", size, CAR_PAINT, layer, local, euler=[90, 0, 0])]))
    return elements


def vehicle_shape(layer, size, centre):
    """The shape pedestrians see and are hit by: tagged "Vehicle", the same box
    as the car's own collider, so the car (tagged for the pickups) still
    touches everything itself; its reports stay off the car's own object."""
    return obj("vehicle_shape", tag="Vehicle", layer=layer, components={
        "BoxCollider": {"size": size, "center": centre, "report_to_body": False}})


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
                   "water_splash": {"splash": "splash"},
                   "mission_contacts": {},
               })
