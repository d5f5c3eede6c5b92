"""What the city holds besides its buildings: the pedestrians' spawn points
and the talkers in the square, the population controller, the coins on the
streets, and the hazards a car meets (the pond's water, the fuel station, the
breakable poles along the spawn street)."""
from .constants import CITY_CENTRE, LAYER_DEFAULT, LAYER_PEOPLE, LAYER_PROPS, SPAWN_POSITION
from .objects import obj, solid
from .pedestrians import LOOKS
from .special_blocks import fuel_station, pond_wet_margin
from .street_model import (BLOCK, POND_BED, POND_RECT, SIDEWALK_HEIGHT, STATION_CENTRE,
                           STREET_HALF_WIDTH, STREET_LINES, WATER_LEVEL, along_street,
                           sidewalk_strips, square_rect, street_segments)

PEDESTRIAN_TEMPLATES = [look[0] for look in LOOKS]
PEDESTRIAN_COUNT = 30
PEOPLE_RADIUS = 100.0  # spawn points on the sidewalks this near the car's start
PEOPLE_STEP = 20.0     # between spawn points along a sidewalk
VEHICLE_TEMPLATES = ["traffic_car", "traffic_van", "traffic_pickup"]


def people():
    cx, cz = CITY_CENTRE
    sx, sz = SPAWN_POSITION[0] - cx, SPAWN_POSITION[2] - cz
    points = []
    for name, x, z, size_x, size_z in sidewalk_strips():
        length = max(size_x, size_z)
        count = max(1, int(length // PEOPLE_STEP))
        for n in range(count):
            along = -length / 2 + (n + 0.5) * length / count
            px, pz = (x + along, z) if size_x > size_z else (x, z + along)
            if (px - sx) ** 2 + (pz - sz) ** 2 > PEOPLE_RADIUS ** 2:
                continue
            heading = 90 if size_x > size_z else 0
            points.append(obj(f"point_{len(points)}", layer=LAYER_PEOPLE,
                              position=[cx + px, SIDEWALK_HEIGHT, cz + pz], euler=[0, heading, 0]))
    spawner = obj("Pedestrians", layer=LAYER_PEOPLE, children=points, components={
        "Spawner2": {"spawn_points": [f"Pedestrians/{p['name']}" for p in points],
                     "enemy_templates": PEDESTRIAN_TEMPLATES, "amount_enemy": PEDESTRIAN_COUNT}})
    # Two talkers facing each other in the square.
    x, z, _, _ = square_rect()
    pair = []
    for k, (dx, heading) in enumerate([(-0.7, 90), (0.7, -90)]):
        where = f"TalkPair_{k}"
        pair.append(obj(where, layer=LAYER_PEOPLE, children=[
            obj("point", layer=LAYER_PEOPLE, position=[cx + x + 18 + dx, SIDEWALK_HEIGHT, cz + z],
                euler=[0, heading, 0])], components={
            "Spawner2": {"spawn_points": [f"{where}/point"],
                         "enemy_templates": [f"pedestrian_talk_{k}"], "amount_enemy": 1}}))
    return [spawner, *pair]


def population():
    return [
        obj("AIContoller", {"AIContoller": {
            "showStatus": True, "maxVehicles": 8, "maxHumans": 8,
            "vehicleCamera": "Traffic/vehicle_camera", "playerCamera": "car01",
            "vehiclesTemplates": VEHICLE_TEMPLATES,
            "humansTemplates": PEDESTRIAN_TEMPLATES}}),
    ]


def hazards():
    cx, cz = CITY_CENTRE
    x0, z0, x1, z1 = POND_RECT
    wet = pond_wet_margin()
    # The water takes the car once its body dips below the surface.
    top = WATER_LEVEL + 0.4
    items = [
        obj("water", tag="water", layer=LAYER_DEFAULT,
            position=[cx + (x0 + x1) / 2, (POND_BED + top) / 2, cz + (z0 + z1) / 2],
            components={"BoxCollider": {"size": [x1 - x0 + 2 * wet, top - POND_BED,
                                                 z1 - z0 + 2 * wet], "is_trigger": True}}),
        fuel_station(),
    ]
    # Breakable poles along both kerbs of the street through the evacuation
    # point, every 26 m, clear of the junctions.
    n = 0
    for x in range(-234, 235, 26):
        if any(abs(x - line) < STREET_HALF_WIDTH + 4 for line in STREET_LINES):
            continue
        if STATION_CENTRE[0] - 20 < x < STATION_CENTRE[0] + 20:
            continue  # the station's driveway
        for side, z in (("n", cz + 7.2), ("s", cz - 7.2)):
            # Meshes are centred on their origin: the pole stands at half its height.
            items.append(obj(f"pole_{side}{n}", layer=LAYER_PROPS, position=[cx + x, 3, z],
                             components={
                                 "MeshFilter": {"shape": "cylinder", "size": [0.25, 6, 0.25]},
                                 "MeshRenderer": {"materials": ["pole_metal"]},
                                 "BoxCollider": {"size": [0.3, 6, 0.3]},
                                 "stolb_RB_Destroy": {"destroytime": 6,
                                                      "DestroySound": "pole_snap"},
                                 "breakaway_base": {},
                             }))
        n += 1
    return items


def pickup(name, position):
    # Both models hang under one pivot the animator spins and bobs; the
    # trigger stays put.
    path = f"Pickups/{name}/model"
    return obj(name, layer=LAYER_PROPS, position=position, components={
        "SphereCollider": {"radius": 1.2, "is_trigger": True, "center": [0, 1, 0]},
        "Animator": {"spin_speed": 120, "bob_height": 0.15, "bob_speed": 0.5},
        "moneta": {"monetamodel": f"{path}/money", "crystalmodel": f"{path}/crystal",
                   "ring_sound_destroy": "ring_sound_destroy"},
    }, children=[obj("model", layer=LAYER_PROPS, position=[0, 1, 0], children=[
        solid("money", "cylinder", [1.0, 0.15, 1.0], "coin_gold", LAYER_PROPS, [0, 0, 0],
              euler=[90, 0, 0]),
        solid("crystal", "sphere", [0.8, 0.8, 0.8], "crystal", LAYER_PROPS, [0, 0, 0]),
    ])])


def pickups():
    """A coin in the middle of every street between two junctions, and one
    every 20 m along the street through the spawn, lanes taking turns."""
    cx, cz = CITY_CENTRE
    items = []
    for axis, line, a, b in street_segments():
        spawn_street = axis == "ew" and line == 0 and abs((a + b) / 2) < 2 * BLOCK
        spots = [a + 10 + 20 * k for k in range(5)] if spawn_street else [(a + b) / 2]
        for k, along in enumerate(spots):
            lane = 3 if (k + int(a // BLOCK)) % 2 else -3
            x, z = along_street(line, lane, along, axis)
            items.append(pickup(f"pickup_{axis}{STREET_LINES.index(line)}_{int(a)}_{k}",
                                [cx + x, 0, cz + z]))
    return obj("Pickups", layer=LAYER_PROPS, children=items)
