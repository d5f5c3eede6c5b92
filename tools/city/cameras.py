"""The main camera that follows the car, the sun and the render settings."""
from .constants import DRIVE_MASK, LAYER_BUILDINGS, LAYER_DEFAULT, LAYER_PROPS, SPAWN_POSITION
from .objects import obj


def main_camera():
    distances = [0.0] * 32
    distances[LAYER_PROPS] = 150.0
    distances[LAYER_BUILDINGS] = 400.0
    return obj("Main Camera", tag="MainCamera", layer=LAYER_DEFAULT,
               position=[SPAWN_POSITION[0] - 9, 2.5, SPAWN_POSITION[2]], euler=[8, 90, 0],
               components={
                   "Camera": {"field_of_view": 60, "near_clip": 0.3, "far_clip": 600,
                              "culling_mask": DRIVE_MASK, "background_color": [0.55, 0.72, 0.9]},
                   "FollowCamera": {"rotation_damping": 3, "height_damping": 2},
                   "OrbitCamera": {"distance": 9},
                   "cabina_camera": {"distance": 0.35},
                   "CamManager": {"target": "car01", "targetcabina": "car01/cabina_point",
                                  "click": "click"},
                   "Layer_Distance": {"distances": distances},
                   "CarChange": {"car01": "car01", "cargarage": "Showroom/pivot",
                                 "menugarage": "Garage", "size": 6},
                   "AudioSource": {},
                   # After the camera components: it adds to what they did.
                   "camera_feel": {"car": "car01"},
               })


def environment():
    return [
        obj("Directional Light", euler=[50, -30, 0],
            components={"Light": {"color": [1, 0.97, 0.9], "intensity": 1.0}}),
        obj("Render Settings", components={"RenderSettings": {
            "ambient_color": [0.45, 0.47, 0.52], "fog_color": [0.62, 0.74, 0.88],
            "fog_start": 150, "fog_end": 550}}),
    ]
