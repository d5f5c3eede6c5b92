"""The street model every layer of the city follows: one grid of two-way
streets 12 m wide every 120 m, east-west and north-south, through the city
centre (9 streets each way, 8 x 8 blocks, about 1 km across), the blocks
between them, the sidewalk strips along them, and where the special blocks
(square, fuel station, pond, garage) sit. Places are from the city centre."""

BLOCK = 120.0
STREET_LINES = [BLOCK * k for k in range(-4, 5)]
STREET_HALF_WIDTH = 6.0
STREET_HALF_LENGTH = STREET_LINES[-1] + STREET_HALF_WIDTH  # the outer streets' far edges
SIDEWALK_WIDTH = 2.5
SIDEWALK_HEIGHT = 0.25  # top above the ground; the roads' tops are at 0.1
CROSSING_TOP = 0.13
ROAD_TOP = 0.1  # the asphalt's surface
SETBACK = 3.5  # grass between a sidewalk and the building line; the trees stand in it
BUILDING_LINE = STREET_HALF_WIDTH + SIDEWALK_WIDTH + SETBACK  # from a street's centre line
EDGE = STREET_HALF_LENGTH + 24  # from the centre to the inside of the wall round the city

# Driving on the right: the markings and the traffic lanes share these.
LANE_OFFSET = 3.0        # from a street's centre line to a lane's
STOP_BACK = 9.0          # from a junction's centre to the stop line

SQUARE_BLOCK = (3, 4)   # holds the restart point: a pedestrian square
STATION_BLOCK = (4, 4)  # the fuel station, just past the first junction east of the spawn
POND_BLOCK = (4, 3)     # the pond, across the street from the station
GARAGE_BLOCK = (3, 3)   # the garage, behind the spawn
# The pond's water (x0, z0, x1, z1), its banks around it.
POND_RECT = (30.0, -90.0, 90.0, -36.0)
POND_BANK = 5.0
POND_BED = -1.5
WATER_LEVEL = -0.5
# The fuel station's forecourt centre, beside the spawn street.
STATION_CENTRE = (30.0, 21.0)


def block_rect(i, j):
    """Block (i, j) between the streets' kerbs."""
    return (STREET_LINES[i] + STREET_HALF_WIDTH, STREET_LINES[j] + STREET_HALF_WIDTH,
            STREET_LINES[i + 1] - STREET_HALF_WIDTH, STREET_LINES[j + 1] - STREET_HALF_WIDTH)


def spans_between_streets(start_pad):
    """(from, to) spans along a street between the cross streets' edges."""
    edges = [-STREET_HALF_LENGTH]
    for line in STREET_LINES:
        edges += [line - STREET_HALF_WIDTH, line + STREET_HALF_WIDTH]
    edges.append(STREET_HALF_LENGTH)
    spans = []
    for a, b in zip(edges[0::2], edges[1::2]):
        a2 = a + (start_pad if a > -STREET_HALF_LENGTH else 0)
        b2 = b - (start_pad if b < STREET_HALF_LENGTH else 0)
        if b2 > a2:
            spans.append((a2, b2))
    return spans


def along_street(line, across, along, axis):
    """A point `across` from street `line`'s centre and `along` it; axis "ew" or "ns"."""
    return (along, line + across) if axis == "ew" else (line + across, along)


def street_segments():
    """Every street between two junctions: (axis, line, start, end) with start and
    end at the cross streets' kerbs."""
    segments = []
    for axis in ("ew", "ns"):
        for line in STREET_LINES:
            for a, b in spans_between_streets(0.0):
                segments.append((axis, line, a, b))
    return segments


def sidewalk_strips():
    """Every sidewalk strip as (name, centre x, centre z, size x, size z).
    North-south strips run the whole way between road edges and fill the
    corners; east-west strips stop at them."""
    strips = []
    offset = STREET_HALF_WIDTH + SIDEWALK_WIDTH / 2
    for i, line in enumerate(STREET_LINES):
        for side, sign in (("a", -1), ("b", 1)):
            for k, (a, b) in enumerate(spans_between_streets(SIDEWALK_WIDTH)):
                strips.append((f"sidewalk_ew{i}{side}{k}", (a + b) / 2, line + sign * offset,
                               b - a, SIDEWALK_WIDTH))
            for k, (a, b) in enumerate(spans_between_streets(0.0)):
                strips.append((f"sidewalk_ns{i}{side}{k}", line + sign * offset, (a + b) / 2,
                               SIDEWALK_WIDTH, b - a))
    return strips


def garage_rect():
    """The garage building's footprint (x0, z0, x1, z1), on the spawn street's
    south side, its doors facing the street."""
    x0, z0, x1, z1 = block_rect(*GARAGE_BLOCK)
    front = z1 - (BUILDING_LINE - STREET_HALF_WIDTH)
    return (-78.0, front - 18.0, -48.0, front)


def square_rect():
    """The pedestrian square: the open block inside its sidewalks, as
    (centre x, centre z, size x, size z)."""
    bx, bz = SQUARE_BLOCK
    x0 = STREET_LINES[bx] + STREET_HALF_WIDTH + SIDEWALK_WIDTH
    x1 = STREET_LINES[bx + 1] - STREET_HALF_WIDTH - SIDEWALK_WIDTH
    z0 = STREET_LINES[bz] + STREET_HALF_WIDTH + SIDEWALK_WIDTH
    z1 = STREET_LINES[bz + 1] - STREET_HALF_WIDTH - SIDEWALK_WIDTH
    return (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0


def district_of(x, z):
    """Scenery is combined by district of 2 x 2 blocks, so far districts are culled."""
    return (int((x + STREET_HALF_LENGTH) // (2 * BLOCK)), int((z + STREET_HALF_LENGTH) // (2 * BLOCK)))
