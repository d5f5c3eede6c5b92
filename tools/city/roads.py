"""The ground and the streets on it: grass to the wall, asphalt, a dashed
centre line and stop lines on every street, kerbstones along the sidewalks."""
import math

from .constants import CITY_CENTRE, LAYER_DEFAULT, LAYER_ROADS
from .objects import box_at, row, solid
from .street_model import (EDGE, LANE_OFFSET, POND_BANK, POND_RECT, SIDEWALK_HEIGHT, STOP_BACK,
                           STREET_HALF_LENGTH, STREET_HALF_WIDTH, STREET_LINES, along_street,
                           sidewalk_strips, street_segments)


def ground():
    """Grass to the wall, with a hole where the pond's basin goes down."""
    g = EDGE + 10
    x0, z0, x1, z1 = POND_RECT
    hx0, hz0, hx1, hz1 = x0 - POND_BANK, z0 - POND_BANK, x1 + POND_BANK, z1 + POND_BANK
    rects = {"w": (-g, -g, hx0, g), "e": (hx1, -g, g, g), "s": (hx0, -g, hx1, hz0),
             "n": (hx0, hz1, hx1, g)}
    cx, cz = CITY_CENTRE
    return [solid(f"ground_{k}", "plane", [b[2] - b[0], 1, b[3] - b[1]], "grass", LAYER_DEFAULT,
                  [cx + (b[0] + b[2]) / 2, 0, cz + (b[1] + b[3]) / 2], collide=True)
            for k, b in rects.items()]


def roads():
    """Asphalt, a dashed centre line on every street, stop lines at every
    approach."""
    pieces = []
    length = 2 * STREET_HALF_LENGTH
    for i, line in enumerate(STREET_LINES):
        # North-south roads a centimetre higher: their crossings with the
        # east-west ones never fight over a pixel.
        pieces.append(box_at(f"road_ew_{i}", "asphalt", LAYER_ROADS, [0, 0.05, line],
                             [length, 0.1, 2 * STREET_HALF_WIDTH], collide=True))
        pieces.append(box_at(f"road_ns_{i}", "asphalt", LAYER_ROADS, [line, 0.06, 0],
                             [2 * STREET_HALF_WIDTH, 0.1, length], collide=True))
    dash, gap = 3.0, 6.0
    for k, (axis, line, a, b) in enumerate(street_segments()):
        top = 0.115 if axis == "ew" else 0.125
        # Segments run kerb to kerb; the stop lines stand 3 m in from each end.
        start, end = a + STOP_BACK - STREET_HALF_WIDTH, b - STOP_BACK + STREET_HALF_WIDTH
        count = int((end - start - 2 + gap) // (dash + gap))
        first = (start + end) / 2 - (count * (dash + gap) - gap) / 2 + dash / 2
        size = [dash, 0.01, 0.15] if axis == "ew" else [0.15, 0.01, dash]
        x, z = along_street(line, 0, first, axis)
        step = [dash + gap, 0, 0] if axis == "ew" else [0, 0, dash + gap]
        pieces.append(row(f"dashes_{k}", "box", size, "road_line_white", LAYER_ROADS,
                          [x, top, z], step, count))
        # Across the lane coming into each end: driving on the right, the lane
        # heading +x or +z ends at b.
        for end_name, at, across in (("a", start, LANE_OFFSET if axis == "ew" else -LANE_OFFSET),
                                     ("b", end, -LANE_OFFSET if axis == "ew" else LANE_OFFSET)):
            x, z = along_street(line, across, at, axis)
            size = [0.4, 0.01, 2 * LANE_OFFSET - 0.6] if axis == "ew" else \
                [2 * LANE_OFFSET - 0.6, 0.01, 0.4]
            pieces.append(box_at(f"stop_{k}{end_name}", "road_line_white", LAYER_ROADS,
                                 [x, top, z], size))
    return pieces


def kerbs():
    """A pale kerbstone along the road edge of every sidewalk strip."""
    pieces = []
    for name, x, z, sx, sz in sidewalk_strips():
        if sx > sz:
            # Which side of the strip faces its street: the nearer street line.
            line = min(STREET_LINES, key=lambda l: abs(z - l))
            edge = line + math.copysign(STREET_HALF_WIDTH + 0.15, z - line)
            pieces.append(box_at(f"kerb_{name[9:]}", "kerb", LAYER_ROADS,
                                 [x, SIDEWALK_HEIGHT / 2 + 0.01, edge], [sx, SIDEWALK_HEIGHT, 0.3]))
        else:
            line = min(STREET_LINES, key=lambda l: abs(x - l))
            edge = line + math.copysign(STREET_HALF_WIDTH + 0.15, x - line)
            pieces.append(box_at(f"kerb_{name[9:]}", "kerb", LAYER_ROADS,
                                 [edge, SIDEWALK_HEIGHT / 2 + 0.01, z], [0.3, SIDEWALK_HEIGHT, sz]))
    return pieces
