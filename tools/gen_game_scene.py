#!/usr/bin/env python3
"""Writes content/scenes/game.json: the game scene's world, cameras, cars and
interface, built by the city package beside this script (tools/city/), and
the settings screen's template (content/templates/settings.json), which the
title scene uses too. Deterministic: the same script always writes the same
files.

Run from the repository root: tools/gen_game_scene.py [OUTPUT]
(OUTPUT, for the game scene alone, defaults to content/scenes/game.json)
"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree

from city.scene import write_scene  # noqa: E402
from city.settings_ui import write_template  # noqa: E402

if __name__ == "__main__":
    if len(sys.argv) > 1:
        write_scene(sys.argv[1])
    else:
        write_scene()
        write_template()
