"""Where people walk: the sidewalk strips, a zebra crossing at every junction
arm and the square, each piece tagged with its navigation area."""
from .constants import AREA_CROSSING, AREA_SIDEWALK, CITY_CENTRE, LAYER_ROADS
from .objects import combined, row, solid
from .street_model import (CROSSING_TOP, SIDEWALK_HEIGHT, SIDEWALK_WIDTH, STREET_HALF_LENGTH,
                           STREET_HALF_WIDTH, STREET_LINES, sidewalk_strips, square_rect)


def walkway_piece(name, material, centre, size, area, collide):
    extra = {"NavSurface": {"area": area}}
    return solid(name, "box", size, material, LAYER_ROADS, centre, extra=extra, collide=collide)


def crossings():
    """Zebra crossings at every junction, one across each road arm there is,
    in line with the sidewalks they join."""
    items = []
    offset = STREET_HALF_WIDTH + SIDEWALK_WIDTH / 2
    width = 2 * STREET_HALF_WIDTH
    edge = STREET_HALF_LENGTH - SIDEWALK_WIDTH
    for i, x in enumerate(STREET_LINES):
        for j, z in enumerate(STREET_LINES):
            for side, sign in (("w", -1), ("e", 1)):  # across the east-west road
                if abs(x + sign * offset) < edge:
                    items.append((f"crossing_{i}{j}{side}", x + sign * offset, z, SIDEWALK_WIDTH,
                                  width))
            for side, sign in (("s", -1), ("n", 1)):  # across the north-south road
                if abs(z + sign * offset) < edge:
                    items.append((f"crossing_{i}{j}{side}", x, z + sign * offset, width,
                                  SIDEWALK_WIDTH))
    return items


def zebra(name, x, z, sx, sz):
    """White bars across a crossing, 0.5 m wide with 0.5 m between."""
    across_x = sx > sz  # the crossing runs along x
    length = max(sx, sz)
    count = int(length // 1.0)
    first = -length / 2 + (length - (count * 1.0 - 0.5)) / 2 + 0.25
    size = [0.5, 0.01, min(sx, sz) - 0.3] if across_x else [min(sx, sz) - 0.3, 0.01, 0.5]
    start = [x + first, CROSSING_TOP + 0.005, z] if across_x else [x, CROSSING_TOP + 0.005, z + first]
    step = [1.0, 0, 0] if across_x else [0, 0, 1.0]
    return row(f"zebra_{name[9:]}", "box", size, "crossing_white", LAYER_ROADS, start, step, count)


def walkways():
    cx, cz = CITY_CENTRE
    pieces = []
    h = SIDEWALK_HEIGHT
    for name, x, z, sx, sz in sidewalk_strips():
        pieces.append(walkway_piece(name, "sidewalk", [cx + x, h / 2, cz + z], [sx, h, sz],
                                    AREA_SIDEWALK, True))
    for name, x, z, sx, sz in crossings():
        pieces.append(walkway_piece(name, "asphalt", [cx + x, CROSSING_TOP - 0.02, cz + z],
                                    [sx, 0.04, sz], AREA_CROSSING, False))
        pieces.append(zebra(name, x, z, sx, sz))
    x, z, sx, sz = square_rect()
    pieces.append(walkway_piece("square", "concrete", [cx + x, h / 2, cz + z], [sx, h, sz],
                                AREA_SIDEWALK, True))
    return combined("Walkways", pieces, LAYER_ROADS)
