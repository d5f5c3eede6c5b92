"""The blocks that are not flats and offices, and the city's rim: the pond's
basin, the garage hall, the fuel station and the wall round the city. (The
square is a walkway: walkways.py lays it.)"""
import math

from .constants import CITY_CENTRE, LAYER_BUILDINGS, LAYER_DEFAULT, LAYER_PROPS, LAYER_ROADS
from .objects import box_at, combined, obj, solid
from .street_model import (BUILDING_LINE, EDGE, POND_BANK, POND_BED, POND_RECT, ROAD_TOP,
                           SIDEWALK_HEIGHT, SIDEWALK_WIDTH, STATION_CENTRE, STREET_HALF_WIDTH,
                           WATER_LEVEL, garage_rect)


def edge_walls():
    """A wall round the city past the outer streets' sidewalks: the car cannot
    drive off the ground."""
    cx, cz = CITY_CENTRE
    e = EDGE + 1  # the wall is 2 m thick
    walls = []
    for side, (dx, dz, sx, sz) in {"n": (0, e, 2 * e + 2, 2), "s": (0, -e, 2 * e + 2, 2),
                                   "e": (e, 0, 2, 2 * e + 2), "w": (-e, 0, 2, 2 * e + 2)}.items():
        walls.append(solid(f"edge_wall_{side}", "box", [sx, 2.5, sz], "concrete", LAYER_BUILDINGS,
                           [cx + dx, 1.25, cz + dz], collide=True))
    return combined("edge", walls, LAYER_BUILDINGS)


def pond_wet_margin():
    """How far past the water's rect its surface reaches up the banks: to where
    they cross the water's level."""
    return POND_BANK * (WATER_LEVEL - POND_BED) / -POND_BED


def pond():
    """A basin below the road: a muddy bed, sloping sandy banks the car can
    climb back out of, and the water's surface half a metre down."""
    x0, z0, x1, z1 = POND_RECT
    b = POND_BANK
    drop = -POND_BED
    tilt = round(math.degrees(math.atan2(drop, b)), 3)
    slope = math.hypot(b, drop)
    hole_w, hole_d = x1 - x0 + 2 * b, z1 - z0 + 2 * b
    mx, mz = (x0 + x1) / 2, (z0 + z1) / 2
    y = POND_BED / 2 - 0.1  # a bank slab's middle, its top on the slope
    pieces = [
        box_at("bed", "pond_bed", LAYER_DEFAULT, [mx, POND_BED - 0.1, mz], [hole_w, 0.2, hole_d],
               collide=True),
        # Each bank rises away from the water; its ends run under its neighbours'.
        box_at("bank_n", "sand", LAYER_DEFAULT, [mx, y, z1 + b / 2], [hole_w, 0.2, slope],
               collide=True, euler=[-tilt, 0, 0]),
        box_at("bank_s", "sand", LAYER_DEFAULT, [mx, y, z0 - b / 2], [hole_w, 0.2, slope],
               collide=True, euler=[tilt, 0, 0]),
        box_at("bank_e", "sand", LAYER_DEFAULT, [x1 + b / 2, y, mz], [slope, 0.2, hole_d],
               collide=True, euler=[0, 0, tilt]),
        box_at("bank_w", "sand", LAYER_DEFAULT, [x0 - b / 2, y, mz], [slope, 0.2, hole_d],
               collide=True, euler=[0, 0, -tilt]),
    ]
    wet = pond_wet_margin()
    cx, cz = CITY_CENTRE
    pieces.append(solid("surface", "plane", [x1 - x0 + 2 * wet, 1, z1 - z0 + 2 * wet], "water",
                        LAYER_DEFAULT, [cx + mx, WATER_LEVEL, cz + mz]))
    return combined("pond", pieces)


def garage_building():
    """A workshop with a wide door on the street and a marker spinning over it
    (the GARAGE control is what takes the car in)."""
    gx0, gz0, gx1, gz1 = garage_rect()
    mx = (gx0 + gx1) / 2
    height = 7.0
    cx, cz = CITY_CENTRE
    door_z = gz1 + 0.1
    parts = [
        box_at("hall", "garage_wall", LAYER_BUILDINGS, [mx, height / 2, (gz0 + gz1) / 2],
               [gx1 - gx0, height, gz1 - gz0], collide=True),
        box_at("roof", "roof", LAYER_BUILDINGS, [mx, height + 0.2, (gz0 + gz1) / 2],
               [gx1 - gx0 + 0.6, 0.4, gz1 - gz0 + 0.6]),
        box_at("door", "garage_door", LAYER_BUILDINGS, [mx, 2.4, door_z], [10, 4.8, 0.2]),
        box_at("sign", "showroom_stripe", LAYER_BUILDINGS, [mx, 5.9, door_z + 0.05], [12, 1.2, 0.2]),
        # The drive in front of the doors, over the sidewalk.
        box_at("apron", "concrete", LAYER_ROADS, [mx, 0.13, gz1 + (BUILDING_LINE - SIDEWALK_WIDTH -
                                                                    STREET_HALF_WIDTH) / 2],
               [12, 0.26, BUILDING_LINE - SIDEWALK_WIDTH - STREET_HALF_WIDTH], collide=True),
    ]
    marker = solid("marker", "box", [1.8, 1.8, 0.25], "marker", LAYER_PROPS,
                   [cx + mx, height + 3.0, cz + door_z + 1.5],
                   extra={"Miss_check_rotate": {"spin_speed": 90}})
    return obj("garage_building", children=[combined("walls", parts, LAYER_BUILDINGS), marker])


def fuel_station():
    """A canopy on four pillars over two pump islands, a shop behind, a tall
    price sign, and a driveway in from the street over a dropped kerb."""
    cx, cz = CITY_CENTRE
    sx, sz = STATION_CENTRE
    kerb = STREET_HALF_WIDTH
    front = kerb + SIDEWALK_WIDTH  # where the forecourt meets the sidewalk
    depth = 26.0
    top = SIDEWALK_HEIGHT
    slope = math.degrees(math.atan2(top - ROAD_TOP, 1.5))
    fz = front + depth / 2 - sz  # the forecourt's middle, from the station's
    parts = [
        solid("forecourt", "box", [40, top, depth], "forecourt", LAYER_ROADS,
              [0, top / 2, fz], collide=True),
        # The dropped kerb: a ramp from the road up onto the sidewalk.
        solid("ramp", "box", [20, 0.12, 1.52], "forecourt", LAYER_ROADS,
              [0, (top + ROAD_TOP) / 2 - 0.06, kerb - 0.75 - sz], euler=[-round(slope, 3), 0, 0],
              collide=True),
        solid("roof", "box", [18, 0.5, 11], "fuel_station_roof", LAYER_PROPS, [0, 5.0, 0]),
        solid("fascia", "box", [18.2, 0.7, 11.2], "fuel_station", LAYER_PROPS, [0, 4.6, 0]),
        solid("shop", "box", [16, 4.2, 7], "building_white", LAYER_BUILDINGS,
              [0, top + 2.1, front + depth - 4 - sz], collide=True),
        solid("shop_window", "box", [12, 2.2, 0.1], "glass", LAYER_BUILDINGS,
              [0, top + 1.6, front + depth - 7.55 - sz]),
        solid("shop_band", "box", [16.2, 0.7, 7.2], "fuel_station", LAYER_BUILDINGS,
              [0, top + 3.8, front + depth - 4 - sz]),
        solid("sign_post", "box", [0.5, 8, 0.5], "pole_metal", LAYER_PROPS,
              [22, 4, front + 1.5 - sz], collide=True),
        solid("sign_board", "box", [3.2, 2.4, 0.4], "fuel_station", LAYER_PROPS,
              [22, 8.6, front + 1.5 - sz]),
        solid("sign_price", "box", [2.6, 0.9, 0.45], "fuel_station_roof", LAYER_PROPS,
              [22, 8.2, front + 1.5 - sz]),
    ]
    for i, px in enumerate((-7.5, 7.5)):
        for j, pz in enumerate((-4.5, 4.5)):
            parts.append(solid(f"pillar_{i}{j}", "box", [0.5, 4.4, 0.5], "fuel_station",
                               LAYER_PROPS, [px, 2.45, pz], collide=True))
    for i, px in enumerate((-4.0, 4.0)):
        parts.append(solid(f"island_{i}", "box", [1.4, 0.2, 6], "concrete", LAYER_PROPS,
                           [px, top + 0.1, 0], collide=True))
        for j, pz in enumerate((-1.6, 1.6)):
            parts.append(solid(f"pump_{i}{j}", "box", [0.9, 1.8, 0.6], "fuel_pump", LAYER_PROPS,
                               [px, top + 1.1, pz], collide=True))
            parts.append(solid(f"pump_screen_{i}{j}", "box", [0.92, 0.4, 0.4], "car_paint_black",
                               LAYER_PROPS, [px, top + 1.55, pz]))
    return obj("fuel_station", layer=LAYER_PROPS, position=[cx + sx, 0.0, cz + sz], children=[
        combined("building", parts, LAYER_PROPS),
        obj("zone", tag="zapravka", layer=LAYER_PROPS, position=[0, 1.5, 0],
            components={"BoxCollider": {"size": [14, 3, 9], "is_trigger": True}}),
        *station_markers(),
    ])


def station_markers():
    """A spinning marker over the station, seen from down the street, and a
    fuel sign that keeps facing the camera."""
    marker = solid("marker", "box", [1.6, 1.6, 0.25], "marker", LAYER_PROPS, [0, 8.0, 0],
                   extra={"Miss_check_rotate": {"spin_speed": 90}})
    sign = obj("sign", layer=LAYER_PROPS, position=[0, 6.4, 0],
               components={"ico_lookrotation": {"target": "Main Camera"}}, children=[
                   solid("board", "box", [2.4, 1.0, 0.1], "fuel_station", LAYER_PROPS, [0, 0, 0]),
                   solid("drop", "sphere", [0.6, 0.6, 0.6], "fuel_station_roof", LAYER_PROPS,
                         [0, 0, -0.1]),
               ])
    return [marker, sign]
