"""The pedestrian templates (content/templates/pedestrian_<n>.json and the
talkers) and their props and marks (bottle, phone, blood, hit_effect_destroy);
the humanoid here is also the player's look on foot."""
import json

from .constants import LAYER_PEOPLE, LAYER_PROPS
from .objects import obj, solid

# (name, skin, shirt, pants, hair, height scale)
LOOKS = [
    ("pedestrian_0", "ped_skin_light", "ped_shirt_blue", "ped_pants_jeans", "ped_hair_dark", 1.0),
    ("pedestrian_1", "ped_skin_tan", "ped_shirt_green", "ped_pants_khaki", "ped_hair_dark", 0.95),
    ("pedestrian_2", "ped_skin_dark", "ped_shirt_orange", "ped_pants_dark", "ped_hair_dark", 1.06),
    ("pedestrian_3", "ped_skin_light", "ped_shirt_purple", "ped_pants_jeans", "ped_hair_blond", 0.9),
]

# Talk-mode pedestrians stand and talk for good (talk_timer 0) until a car
# knocks them down; the scene places them in pairs.
TALKERS = [("pedestrian_talk_0", 1), ("pedestrian_talk_1", 2)]

DEATH_SOUNDS = ["death_cry_1", "death_cry_2"]


def part(name, components=None, children=None, **fields):
    """An object of a person: on the people layer unless told otherwise."""
    fields.setdefault("layer", LAYER_PEOPLE)
    return obj(name, components, children, **fields)


def mesh(name, shape, size, material, position, euler=None):
    return solid(name, shape, size, material, LAYER_PEOPLE, position, euler)


def limb(name, position, mass, collider, meshes, joint=None, children=None):
    """A bone: its ragdoll body and collider, what it shows, its joint."""
    components = {"Rigidbody": {"mass": mass, "is_kinematic": True, "drag": 0.2,
                                "angular_drag": 2.0}}
    components.update(collider)
    if joint:
        components["RagdollJoint"] = joint
    return part(name, components, meshes + (children or []), position=position)


def capsule(radius, height, centre):
    return {"CapsuleCollider": {"radius": radius, "height": height, "center": centre}}


def cone(parent, swing, twist):
    return {"connected": parent, "kind": "cone", "swing": swing, "twist": twist}


def hinge(parent, low, high):
    return {"connected": parent, "kind": "hinge", "low": low, "high": high}


def humanoid(root, skin, shirt, pants, hair):
    hips = f"{root}/model/Hips"
    spine = f"{hips}/Spine"

    def arm(side, x):
        upper = f"{spine}/UpperArm_{side}"
        lower_children = []
        if side == "R":
            lower_children.append(part("Hand_R", position=[0, -0.28, 0], children=[
                mesh("hand", "sphere", [0.09, 0.09, 0.09], skin, [0, 0, 0])]))
        else:
            lower_children.append(mesh("hand", "sphere", [0.09, 0.09, 0.09], skin, [0, -0.28, 0]))
        lower = limb(f"LowerArm_{side}", [0, -0.3, 0], 1.5, capsule(0.045, 0.28, [0, -0.14, 0]),
                     [mesh("sleeve", "capsule", [0.09, 0.3, 0.09], skin, [0, -0.14, 0])],
                     hinge(upper, -130, 0), lower_children)
        return limb(f"UpperArm_{side}", [x, 0.45, 0], 2.0, capsule(0.055, 0.3, [0, -0.15, 0]),
                    [mesh("sleeve", "capsule", [0.11, 0.32, 0.11], shirt, [0, -0.15, 0])],
                    cone(spine, 80, 45), [lower])

    def leg(side, x):
        upper = f"{hips}/UpperLeg_{side}"
        lower = limb(f"LowerLeg_{side}", [0, -0.44, 0], 4.0, capsule(0.06, 0.42, [0, -0.21, 0]),
                     [mesh("shin", "capsule", [0.12, 0.44, 0.12], pants, [0, -0.21, 0]),
                      mesh("shoe", "box", [0.1, 0.06, 0.22], "car_paint_black", [0, -0.42, 0.04])],
                     hinge(upper, 0, 130))
        return limb(f"UpperLeg_{side}", [x, -0.05, 0], 6.0, capsule(0.075, 0.44, [0, -0.22, 0]),
                    [mesh("thigh", "capsule", [0.15, 0.46, 0.15], pants, [0, -0.22, 0])],
                    cone(hips, 50, 15), [lower])

    head = limb("Head", [0, 0.55, 0], 4.0, {"SphereCollider": {"radius": 0.12, "center": [0, 0.12, 0]}},
                [mesh("face", "sphere", [0.24, 0.26, 0.24], skin, [0, 0.12, 0]),
                 mesh("hair", "box", [0.25, 0.07, 0.25], hair, [0, 0.24, -0.01]),
                 mesh("nose", "box", [0.04, 0.05, 0.05], skin, [0, 0.11, 0.12])],
                cone(spine, 40, 40))
    torso = limb("Spine", [0, 0.1, 0], 15.0, {"BoxCollider": {"size": [0.38, 0.5, 0.22],
                                                               "center": [0, 0.25, 0]}},
                 [mesh("shirt", "box", [0.38, 0.5, 0.22], shirt, [0, 0.25, 0])],
                 cone(hips, 30, 20), [head, arm("L", -0.24), arm("R", 0.24)])
    return limb("Hips", [0, 0.95, 0], 12.0, {"BoxCollider": {"size": [0.34, 0.22, 0.22]}},
                [mesh("belt", "box", [0.34, 0.2, 0.2], pants, [0, 0, 0])],
                None, [leg("L", -0.1), leg("R", 0.1), torso])


def pedestrian(name, skin, shirt, pants, hair, scale, talk=False):
    hips = f"{name}/model/Hips"
    components = {
        # Moved by its agent; a car's push never builds up (the motor holds it).
        "Rigidbody": {"mass": 70, "use_gravity": False, "angular_drag": 5},
        "CapsuleCollider": {"radius": 0.25, "height": 1.6, "center": [0, 1.0, 0]},
        "NavAgent": {"speed": 1.4, "acceleration": 6, "stopping_distance": 0.3, "radius": 0.3,
                     "height": 1.8},
        "Animator": {"rig": "humanoid", "stride": 0.65, "walk_speed": 0.7},
        "CharacterMotor": {"model": f"{name}/model"},
        "AudioSource": {"play_on_awake": False, "min_distance": 6},
        "AICharacterControl": {
            "playerRoot": hips, "deathSoundClips": DEATH_SOUNDS,
            "my_right_hand": f"{hips}/Spine/UpperArm_R/LowerArm_R/Hand_R",
            "bootle_pref": "bottle", "phone_pref": "phone",
            "talk_mode": talk, "talk_timer": 0},
        "pedestrian_effects": {"body": hips},
        "Ragdoll": {"root": hips},
        # Far and unseen, it goes and the population controller counts one fewer.
        "DestroyFarObject": {"clearDistance": 150, "myRoot": name,
                             "myBody": f"{hips}/Spine/shirt", "human": True},
    }
    model = part("model", scale=[scale, scale, scale],
                 children=[humanoid(name, skin, shirt, pants, hair)])
    return part(name, components, [model], tag="Human")


def props():
    return {
        "bottle": part("bottle", children=[
            mesh("glass", "cylinder", [0.07, 0.22, 0.07], "bottle_green", [0, 0.06, 0]),
            mesh("neck", "cylinder", [0.03, 0.08, 0.03], "bottle_green", [0, 0.21, 0])]),
        "phone": part("phone", children=[
            mesh("case", "box", [0.07, 0.14, 0.012], "phone_black", [0, 0.05, 0])]),
        # A dark pool on the ground; removes itself after 2 s.
        "blood": part("blood", {"blood": {}}, layer=LAYER_PROPS, children=[
            mesh("pool", "cylinder", [1.1, 0.01, 0.9], "blood_red", [0, 0.005, 0]),
            mesh("splash", "cylinder", [0.4, 0.01, 0.5], "blood_red", [0.55, 0.006, 0.2])]),
        # A burst of sparks where a car knocks someone down; gone after 0.3 s.
        "hit_effect_destroy": part("hit_effect_destroy", {"hit_effect_destroy": {}},
                                   layer=LAYER_PROPS,
                                   children=[mesh(f"spark_{i}", "sphere", [0.08, 0.08, 0.08],
                                                  "spark_yellow", p)
                                             for i, p in enumerate([[0.15, 0.1, 0], [-0.12, 0.2, 0.05],
                                                                    [0, 0.3, -0.1], [0.05, -0.1, 0.12],
                                                                    [-0.1, 0, -0.15]])]),
    }


def templates():
    """Every template this module writes, as (file name, root object), in order."""
    out = [(look[0], pedestrian(*look)) for look in LOOKS]
    out += [(name, pedestrian(name, *LOOKS[look][1:], talk=True)) for name, look in TALKERS]
    out += list(props().items())
    return out


def write_templates(folder="content/templates"):
    for name, root in templates():
        with open(f"{folder}/{name}.json", "w") as out:
            json.dump({"objects": [root]}, out, indent=1)
            out.write("\n")
