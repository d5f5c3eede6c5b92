"""Street furniture: lamps at the kerbs, trees behind the sidewalks, and the
bare colliders a car hits of them."""
from .constants import CITY_CENTRE, LAYER_PROPS
from .objects import obj, row
from .street_model import SETBACK, SIDEWALK_WIDTH, STREET_HALF_WIDTH, along_street, street_segments


def post(name, x, z, size, height):
    """What a car hits of a lamp or a tree: a collider without a mesh (the
    posts' looks are drawn as rows)."""
    cx, cz = CITY_CENTRE
    return obj(name, layer=LAYER_PROPS, position=[cx + x, height / 2, cz + z],
               components={"BoxCollider": {"size": [size, height, size]}})


def street_lamps():
    """Three lamps at the kerb of every street between two junctions, on one
    side, the sides taking turns; the street through the spawn has its
    breakable poles instead."""
    items = []
    inset = STREET_HALF_WIDTH + 0.45
    for k, (axis, line, a, b) in enumerate(street_segments()):
        if axis == "ew" and line == 0:
            continue
        side = 1 if k % 2 == 0 else -1
        first, spacing = a + 20, (b - a - 40) / 2
        step = [spacing, 0, 0] if axis == "ew" else [0, 0, spacing]
        x, z = along_street(line, side * inset, first, axis)
        items.append(row(f"lamps_{k}", "cylinder", [0.18, 6, 0.18], "street_lamp", LAYER_PROPS,
                         [x, 3.0, z], step, 3, segments=6))
        # The lamp leans over the sidewalk, not the road.
        hx, hz = along_street(line, side * (inset + 0.45), first, axis)
        items.append(row(f"lamp_heads_{k}", "box", [0.6, 0.18, 0.6], "lamp_light", LAYER_PROPS,
                         [hx, 6.05, hz], step, 3))
        for n in range(3):
            px, pz = along_street(line, side * inset, first + n * spacing, axis)
            items.append(post(f"lamp_{k}_{n}", px, pz, 0.2, 6.0))
    return items


def trees_along(name, x0, z0, x1, z1, rng, skip=()):
    """Four trees along each side of a block (x0, z0, x1, z1 its kerbs), in the
    grass strip behind the sidewalk; a side named in `skip` has none. Draws
    two numbers from `rng` per side planted."""
    items = []
    mid = SIDEWALK_WIDTH + SETBACK / 2  # from the kerb
    sides = [("s", "ew", z0 + mid, x0, x1), ("n", "ew", z1 - mid, x0, x1),
             ("w", "ns", x0 + mid, z0, z1), ("e", "ns", x1 - mid, z0, z1)]
    count = 4
    for side, axis, across, a, b in sides:
        if side in skip:
            continue
        spacing = (b - a) / count
        first = a + spacing / 2
        height = round(rng.uniform(2.2, 3.2), 2)
        crown = round(rng.uniform(3.2, 4.4), 2)
        step = [spacing, 0, 0] if axis == "ew" else [0, 0, spacing]
        x, z = (first, across) if axis == "ew" else (across, first)
        tag = f"{name}_{side}"
        items.append(row(f"trunks_{tag}", "cylinder", [0.4, height, 0.4], "tree_trunk",
                         LAYER_PROPS, [x, height / 2, z], step, count, segments=6))
        items.append(row(f"crowns_{tag}", "sphere", [crown, crown, crown], "tree_leaves",
                         LAYER_PROPS, [x, height + crown * 0.35, z], step, count, segments=8))
        for n in range(count):
            px, pz = (first + n * spacing, across) if axis == "ew" else (across, first + n * spacing)
            items.append(post(f"tree_{tag}{n}", px, pz, 0.4, height))
    return items
