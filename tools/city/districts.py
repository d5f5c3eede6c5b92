"""The City object: the ground, the roads, every block's buildings and trees
grouped by district, the special blocks and the rim.

The blocks draw from one rng in block order, buildings before trees in each
block: adding, removing or reordering a draw reshapes every block after it."""
import random

from .buildings import block_buildings
from .constants import CITY_CENTRE, LAYER_BUILDINGS, LAYER_PROPS, LAYER_ROADS
from .objects import combined, obj
from .props import street_lamps, trees_along
from .roads import ground, kerbs, roads
from .special_blocks import edge_walls, garage_building, pond
from .street_model import (GARAGE_BLOCK, POND_BLOCK, SQUARE_BLOCK, STATION_BLOCK, STATION_CENTRE,
                           block_rect, district_of, garage_rect)


def city_rng():
    return random.Random(2026)


def city():
    rng = city_rng()
    buildings, props = {}, {}

    def add(groups, x, z, items):
        groups.setdefault(district_of(x, z), []).extend(items)

    for i in range(8):
        for j in range(8):
            x0, z0, x1, z1 = block_rect(i, j)
            mid = ((x0 + x1) / 2, (z0 + z1) / 2)
            skip = []
            if (i, j) == SQUARE_BLOCK:
                items = []
            elif (i, j) == STATION_BLOCK:
                # The station's forecourt, its driveway, and a row of buildings behind.
                sx, sz = STATION_CENTRE
                items = block_buildings(i, j, rng, keep_clear=(sx - 30, z0, sx + 30, sz + 20))
                skip = ["s"]  # the forecourt reaches the sidewalk
            elif (i, j) == POND_BLOCK:
                items = []
                skip = ["n"]  # the shore lies open to the street
            elif (i, j) == GARAGE_BLOCK:
                gx0, gz0, gx1, gz1 = garage_rect()
                items = block_buildings(i, j, rng, keep_clear=(gx0 - 4, gz0 - 4, gx1 + 4, z1))
                skip = ["n"]  # the drive to the garage doors
            else:
                items = block_buildings(i, j, rng)
            add(buildings, *mid, items)
            add(props, *mid, trees_along(f"{i}{j}", x0, z0, x1, z1, rng, skip))
    for item in street_lamps():
        x, z = item["position"][0] - CITY_CENTRE[0], item["position"][2] - CITY_CENTRE[1]
        add(props, x, z, [item])

    groups = [obj("ground", children=ground())]
    groups.append(combined("Roads", roads() + kerbs(), LAYER_ROADS))
    for (a, b), items in sorted(buildings.items()):
        groups.append(combined(f"buildings_{a}{b}", items, LAYER_BUILDINGS))
    for (a, b), items in sorted(props.items()):
        groups.append(combined(f"props_{a}{b}", items, LAYER_PROPS))
    groups += [pond(), garage_building(), edge_walls()]
    return obj("City", children=groups)
