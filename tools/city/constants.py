"""Layers, navigation areas, camera masks and the fixed places in the world
that more than one layer of the scene refers to."""

# Layers: what each camera mask draws.
LAYER_DEFAULT = 0
LAYER_UI = 5
LAYER_ROADS = 8
LAYER_BUILDINGS = 9
LAYER_PROPS = 10
LAYER_CAR = 11
LAYER_SHOWROOM = 16
LAYER_PEOPLE = 12

# Navigation areas (bit i of an area mask is area i): pedestrians pick their
# random targets on area 0 and also walk the crossings of area 1.
AREA_SIDEWALK = 0
AREA_CROSSING = 1

DRIVE_MASK = sum(1 << l for l in [0, 1, 2, 4, 5, *range(8, 16), *range(22, 26)])

SPAWN_POSITION = [-20.3, 0.1, -1327.8]  # the evacuation point, wheels on the road
SPAWN_EULER = [0, 90, 0]
CITY_CENTRE = (0.0, -1327.8)  # x, z: an east-west street runs through the spawn
SHOWROOM_CAR = [616.21, -23.94, -759.59]  # where the garage puts it, on a podium
SHOWROOM_FLOOR = -25.45  # below both views' pivots, which the cameras look down at
