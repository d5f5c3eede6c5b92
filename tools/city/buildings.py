"""The blocks' buildings: flats and offices on a 3 x 3 grid of lots inside
the building line, taller towards the middle of the city."""
import math

from .constants import CITY_CENTRE, LAYER_BUILDINGS
from .objects import solid
from .street_model import BUILDING_LINE, STREET_HALF_WIDTH, STREET_LINES, block_rect

WINDOW_STEP = 3.0  # a facade's window grid across, as the shader draws it
FLOOR_HEIGHT = 3.2  # and up
FACADES = ["building_beige", "building_grey", "building_brick", "building_white"]


def snap(v, grid, up):
    return (math.ceil(v / grid) if up else math.floor(v / grid)) * grid


def building(name, x0, z0, x1, z1, floors, material):
    """A block of flats or offices filling (x0, z0, x1, z1) of the city, its
    walls on the facade's window grid so no window is cut at a corner."""
    cx, cz = CITY_CENTRE
    wx0, wx1 = snap(cx + x0, WINDOW_STEP, True), snap(cx + x1, WINDOW_STEP, False)
    wz0, wz1 = snap(cz + z0, WINDOW_STEP, True), snap(cz + z1, WINDOW_STEP, False)
    height = floors * FLOOR_HEIGHT
    return solid(name, "box", [wx1 - wx0, height, wz1 - wz0], material, LAYER_BUILDINGS,
                 [(wx0 + wx1) / 2, height / 2, (wz0 + wz1) / 2], collide=True)


def block_buildings(i, j, rng, keep_clear=None):
    """Buildings on a 3 x 3 grid of lots inside the building line, taller
    towards the middle of the city; the middle lot is a courtyard now and
    then. `keep_clear` (x0, z0, x1, z1) is left empty."""
    x0, z0, x1, z1 = block_rect(i, j)
    inner = BUILDING_LINE - STREET_HALF_WIDTH
    lx0, lz0, lx1, lz1 = x0 + inner, z0 + inner, x1 - inner, z1 - inner
    lot_w, lot_d = (lx1 - lx0) / 3, (lz1 - lz0) / 3
    centre = ((x0 + x1) / 2, (z0 + z1) / 2)
    near = max(abs(centre[0]), abs(centre[1])) / STREET_LINES[-1]  # 0 middle .. 1 edge
    pieces = []
    for a in range(3):
        for b in range(3):
            if a == 1 and b == 1 and rng.random() < 0.5:
                continue
            bx0, bz0 = lx0 + a * lot_w, lz0 + b * lot_d
            bx1, bz1 = bx0 + lot_w, bz0 + lot_d
            # Lots on the block's edge keep to the street; others shrink about their centre.
            w = rng.uniform(0.65, 0.95) * lot_w
            d = rng.uniform(0.65, 0.95) * lot_d
            fx = bx0 if a == 0 else bx1 - w if a == 2 else bx0 + (lot_w - w) / 2
            fz = bz0 if b == 0 else bz1 - d if b == 2 else bz0 + (lot_d - d) / 2
            rect = (fx + 0.5, fz + 0.5, fx + w - 0.5, fz + d - 0.5)
            if keep_clear and not (rect[2] < keep_clear[0] or rect[0] > keep_clear[2] or
                                   rect[3] < keep_clear[1] or rect[1] > keep_clear[3]):
                continue
            tall = rng.random() < 0.12 * (1.2 - near)
            floors = rng.randint(12, 20) if tall else rng.randint(2, 4 + int(6 * (1 - near)))
            pieces.append(building(f"building_{i}{j}{a}{b}", *rect, floors, rng.choice(FACADES)))
    return pieces
