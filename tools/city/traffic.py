"""Traffic on the street grid: one lane each way on every street between two
junctions (driving on the right), and through every junction a way from
each lane coming in to each street going out, U-turns aside. Lanes stop
short of the junction's edge; lights at junctions of three or four streets
give each approach its green in turn."""
import math

from .constants import CITY_CENTRE, DRIVE_MASK, LAYER_DEFAULT, LAYER_PROPS
from .objects import obj, solid
from .street_model import LANE_OFFSET, ROAD_TOP, STOP_BACK, STREET_HALF_WIDTH, STREET_LINES

LANE_STEP = 6.0          # between waypoints along a street
STREET_SPEED = 40        # km/h
TURN_SPEEDS = {"straight": 30, "left": 16, "right": 12}
LIGHT_TIMES = {"green_time": 7, "yellow_time": 2, "clearance_time": 2.5}


def junctions():
    """The grid's junctions as (i, j) -> (x, z), and the streets leaving each."""
    cx, cz = CITY_CENTRE
    n = len(STREET_LINES)
    nodes = {(i, j): (cx + STREET_LINES[i], cz + STREET_LINES[j]) for i in range(n) for j in range(n)}
    exits = {}
    for (i, j) in nodes:
        exits[(i, j)] = [(i + di, j + dj) for di, dj in ((0, 1), (1, 0), (0, -1), (-1, 0))
                         if (i + di, j + dj) in nodes]
    return nodes, exits


def heading(a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    length = (dx * dx + dz * dz) ** 0.5
    return dx / length, dz / length


def right_of(d):
    return d[1], -d[0]  # +X is right of +Z


def lane_name(a, b):
    return f"street_{a[0]}{a[1]}_{b[0]}{b[1]}"


def turn_name(a, b, c):
    return f"turn_{a[0]}{a[1]}_{b[0]}{b[1]}_{c[0]}{c[1]}"


def point(p):
    return [round(p[0], 3), ROAD_TOP, round(p[1], 3)]


def street_lane(nodes, a, b):
    pa, pb = nodes[a], nodes[b]
    d = heading(pa, pb)
    r = right_of(d)
    start = (pa[0] + d[0] * STOP_BACK + r[0] * LANE_OFFSET, pa[1] + d[1] * STOP_BACK + r[1] * LANE_OFFSET)
    end = (pb[0] - d[0] * STOP_BACK + r[0] * LANE_OFFSET, pb[1] - d[1] * STOP_BACK + r[1] * LANE_OFFSET)
    length = ((end[0] - start[0]) ** 2 + (end[1] - start[1]) ** 2) ** 0.5
    steps = max(1, round(length / LANE_STEP))
    return [point((start[0] + (end[0] - start[0]) * k / steps, start[1] + (end[1] - start[1]) * k / steps))
            for k in range(steps + 1)]


def turn_kind(d_in, d_out):
    if d_in == d_out:
        return "straight"
    return "right" if d_out == right_of(d_in) else "left"


def turn_lane(nodes, a, b, c):
    """From the end of lane a->b through junction b to the start of lane b->c."""
    pb = nodes[b]
    d_in, d_out = heading(nodes[a], pb), heading(pb, nodes[c])
    r_in, r_out = right_of(d_in), right_of(d_out)
    start = (pb[0] - d_in[0] * STOP_BACK + r_in[0] * LANE_OFFSET,
             pb[1] - d_in[1] * STOP_BACK + r_in[1] * LANE_OFFSET)
    end = (pb[0] + d_out[0] * STOP_BACK + r_out[0] * LANE_OFFSET,
           pb[1] + d_out[1] * STOP_BACK + r_out[1] * LANE_OFFSET)
    kind = turn_kind(d_in, d_out)
    if kind == "straight":
        corner = ((start[0] + end[0]) / 2, (start[1] + end[1]) / 2)
    else:  # where the two lanes' lines cross
        corner = (pb[0] + (r_in[0] + r_out[0]) * LANE_OFFSET, pb[1] + (r_in[1] + r_out[1]) * LANE_OFFSET)
    steps = 8
    points = []
    for k in range(steps + 1):
        t = k / steps
        u = 1 - t
        points.append(point((u * u * start[0] + 2 * u * t * corner[0] + t * t * end[0],
                             u * u * start[1] + 2 * u * t * corner[1] + t * t * end[1])))
    return points, kind


def approach_order(b, exits):
    """The streets coming into b, in the order their greens come."""
    return list(exits[b])


def traffic_light(nodes, b, exits):
    """A light with a lamp head at each approach's stop line, on its right."""
    pb = nodes[b]
    name = f"light_{b[0]}{b[1]}"
    heads, reds, yellows, greens, groups = [], [], [], [], []
    for group, a in enumerate(approach_order(b, exits)):
        d = heading(nodes[a], pb)
        r = right_of(d)
        base = (pb[0] - d[0] * (STOP_BACK - 1) + r[0] * (STREET_HALF_WIDTH + 1),
                pb[1] - d[1] * (STOP_BACK - 1) + r[1] * (STREET_HALF_WIDTH + 1))
        yaw = round(math.degrees(math.atan2(-d[0], -d[1])), 3)  # faces the traffic coming in
        head = f"head_{a[0]}{a[1]}"
        lamps = []
        for k, colour in enumerate(("red", "yellow", "green")):
            lamps.append(solid(colour, "sphere", [0.42, 0.42, 0.42], "traffic_lamp", LAYER_PROPS,
                               [0, 3.8 - k * 0.48, 0.22]))
        heads.append(obj(head, layer=LAYER_PROPS, position=[base[0] - pb[0], 0, base[1] - pb[1]],
                         euler=[0, yaw, 0], children=[
                             solid("pole", "cylinder", [0.16, 3.0, 0.16], "pole_metal", LAYER_PROPS,
                                   [0, 1.5, 0]),
                             solid("housing", "box", [0.6, 1.6, 0.3], "car_paint_black",
                                   LAYER_PROPS, [0, 3.32, 0]),
                             *lamps]))
        path = f"Traffic/lights/{name}/{head}"
        reds.append(f"{path}/red")
        yellows.append(f"{path}/yellow")
        greens.append(f"{path}/green")
        groups.append(group)
    count = len(groups)
    cycle = count * sum(LIGHT_TIMES.values())
    light = {"groups": count, **LIGHT_TIMES, "offset": round((b[0] * 7 + b[1] * 11) % cycle, 3),
             "red_lamps": reds, "yellow_lamps": yellows, "green_lamps": greens,
             "lamp_groups": groups}
    return obj(name, layer=LAYER_PROPS, position=[pb[0], 0, pb[1]],
               components={"TrafficLight": light}, children=heads)


def traffic_network():
    nodes, exits = junctions()
    lights = {b: traffic_light(nodes, b, exits) for b in sorted(nodes) if len(exits[b]) >= 3}
    lanes = []
    for a in sorted(nodes):
        for b in exits[a]:
            turns = [c for c in exits[b] if c != a]
            lane = {"points": street_lane(nodes, a, b), "speed_limit": STREET_SPEED,
                    "next": [f"Traffic/lanes/{turn_name(a, b, c)}" for c in turns]}
            if b in lights:
                lane["light"] = f"Traffic/lights/light_{b[0]}{b[1]}"
                lane["light_group"] = approach_order(b, exits).index(a)
            lanes.append(obj(lane_name(a, b), components={"TrafficLane": lane}))
            for c in turns:
                points, kind = turn_lane(nodes, a, b, c)
                lanes.append(obj(turn_name(a, b, c), components={"TrafficLane": {
                    "points": points, "speed_limit": TURN_SPEEDS[kind],
                    "next": [f"Traffic/lanes/{lane_name(b, c)}"], "spawn": False,
                    "junction": True}}))
    return lanes, [lights[b] for b in sorted(lights)]


def traffic():
    lanes, lights = traffic_network()
    camera = obj("vehicle_camera", layer=LAYER_DEFAULT, components={
        "Camera": {"field_of_view": 60, "near_clip": 0.3, "far_clip": 600, "depth": 1,
                   "culling_mask": DRIVE_MASK, "background_color": [0.55, 0.72, 0.9]},
        "VehicleCamera": {"switch_views": ["views/cockpit", "views/hood"]},
    })
    return obj("Traffic", {"TrafficSpawner": {"min_distance": 60, "max_distance": 130}}, [
        obj("lanes", children=lanes),
        obj("lights", layer=LAYER_PROPS, children=lights),
        camera,
    ])
