"""The player apart from the car: the control hub that relays input and
works the car's body elements, the switch between driving and walking, and
the walker with a pedestrian's look."""
from .ads import ADS
from .cars import BODY_ELEMENTS, ELEMENT_TRIGGERS
from .constants import LAYER_PEOPLE, SPAWN_POSITION
from .objects import obj
from .pedestrians import humanoid


def control_hub():
    """The player's control hub (the input relay, the lockout, the car's body
    elements with their door and lid sounds) and the switch between driving
    and walking."""
    refs = {name: f"car01/{name}" for name, _, _, _ in BODY_ELEMENTS}
    refs.update({name: f"car01/{name}" for name, _, _ in ELEMENT_TRIGGERS})
    g = "Canvas/game"
    return obj("GameControl", {
        "GameControl": {
            "controlMode": 1, "main_game_car": "car01", "main_game_camera": "Main Camera",
            "button_open_carElements": f"{g}/open_controls/button_open_carElements",
            "openDoor": "GameControl/sound_open", "closeDoor": "GameControl/sound_close",
            **refs},
        "PlayerOnFoot": {
            "walker": "player", "camera": "Main Camera", "walk_controls": f"{g}/walk_controls",
            "button_get_out": f"{g}/GetOutVehicle",
            "button_get_in": f"{g}/walk_controls/GetInVehicle",
            "open_controls": f"{g}/open_controls", "traffic_controls": f"{g}/traffic_controls",
            "dashboard": f"{g}/dashboard",
            "car_only": [f"{g}/panel_right", f"{g}/panel_left_top/button_garage_enter",
                         f"{g}/dashboard"],
            # Only a get-in that happens asks for the get-in-car ad.
            "on_got_in": [{"target": ADS, "component": "rotator_reclam",
                           "operation": "Reclam_Get_in_car"}]}},
        [obj("sound_open", {"AudioSource": {"play_on_awake": False, "clip": "door_open"}}),
         obj("sound_close", {"AudioSource": {"play_on_awake": False, "clip": "door_close"}})])


def meshes_only(o):
    """A humanoid's bones without their ragdoll bodies: the walker's look."""
    out = dict(o)
    components = {k: v for k, v in o.get("components", {}).items()
                  if k in ("MeshFilter", "MeshRenderer")}
    if components:
        out["components"] = components
    else:
        out.pop("components", None)
    if "children" in o:
        out["children"] = [meshes_only(c) for c in o["children"]]
    return out


def player_walker():
    """The player on foot, active only while out of the car: a kinematic
    capsule that the element triggers see, moved by PlayerWalker."""
    look = meshes_only(humanoid("player", "ped_skin_light", "ped_shirt_orange",
                                "ped_pants_dark", "ped_hair_blond"))
    return obj("player", tag="Player", layer=LAYER_PEOPLE, active=False,
               position=SPAWN_POSITION, children=[obj("model", children=[look],
                                                      layer=LAYER_PEOPLE)],
               components={
                   "Rigidbody": {"mass": 75, "is_kinematic": True, "use_gravity": False},
                   "CapsuleCollider": {"radius": 0.3, "height": 1.7, "center": [0, 0.9, 0]},
                   "Animator": {"rig": "humanoid", "stride": 0.65, "walk_speed": 0.7},
                   "CharacterMotor": {"model": "player/model"},
                   "PlayerWalker": {"walk_speed": 2.0},
               })
