"""The object form the scene loader reads, and the shape helpers every layer
of the scene and the pedestrian templates build from."""
from .constants import CITY_CENTRE


def obj(name, components=None, children=None, layer=None, tag=None, active=None,
        position=None, euler=None, scale=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if euler is not None:
        o["euler"] = euler
    if scale is not None:
        o["scale"] = scale
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def combined(name, children, layer=None):
    """A group whose meshes are merged into one at load: far fewer draws."""
    return obj(name, {"CombineChildren": {}}, children, layer=layer)


def solid(name, shape, size, material, layer, position, euler=None, extra=None, collide=False):
    components = {
        "MeshFilter": {"shape": shape, "size": [round(v, 3) for v in size]},
        "MeshRenderer": {"materials": [material]},
    }
    if collide:
        # Planes are thin boxes for physics.
        box = [size[0], 0.2, size[2]] if shape == "plane" else size
        centre = [0, -0.1, 0] if shape == "plane" else [0, 0, 0]
        components["BoxCollider"] = {"size": [round(v, 3) for v in box], "center": centre}
    if extra:
        components.update(extra)
    return obj(name, components, layer=layer, position=position, euler=euler)


def box_at(name, material, layer, centre, size, collide=False, euler=None):
    """A box placed from the city centre."""
    cx, cz = CITY_CENTRE
    return solid(name, "box", size, material, layer, [cx + centre[0], centre[1], cz + centre[2]],
                 euler=euler, collide=collide)


def row(name, shape, size, material, layer, start, step, count, segments=None):
    """`count` copies of a shape in a line from `start` (city centre based), one object."""
    cx, cz = CITY_CENTRE
    filt = {"shape": shape, "size": [round(v, 3) for v in size], "count": count,
            "step": [round(v, 3) for v in step]}
    if segments:
        filt["segments"] = segments
    return obj(name, {"MeshFilter": filt, "MeshRenderer": {"materials": [material]}}, layer=layer,
               position=[cx + start[0], start[1], cz + start[2]])
