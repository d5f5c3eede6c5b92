"""The whole game scene in its file's order: the wallet, the light, the
camera, the city, the walkways, people and hazards, pickups, the player's
car, traffic, the population controller, the player's controls and walker,
the garage and showroom, the interface, the ads, the driving scheme and the
settings."""
import json

from .ads import ads
from .cameras import environment, main_camera
from .cars import player_car
from .driving_controls import driving_scheme
from .districts import city
from .garage import garage, showroom
from .missions import missions
from .objects import obj
from .player import control_hub, player_walker
from .population import hazards, people, pickups, population
from .records import records_keeper
from .screens import canvas
from .settings_ui import settings_menu
from .traffic import traffic
from .walkways import walkways


def scene():
    return {"objects": [
        obj("Wallet", {"money": {}}),
        *environment(),
        main_camera(),
        city(),
        walkways(),
        *people(),
        *hazards(),
        pickups(),
        player_car(),
        traffic(),
        *population(),
        control_hub(),
        player_walker(),
        garage(),
        showroom(),
        canvas(),
        *ads(),
        records_keeper(),
        missions(),
        driving_scheme(),
        settings_menu(),
    ]}


def write_scene(path="content/scenes/game.json"):
    with open(path, "w") as out:
        # One value a line keeps diffs readable; no indent keeps the file small to parse.
        json.dump(scene(), out, indent=0, separators=(",", ":"))
        out.write("\n")
