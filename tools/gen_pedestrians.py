#!/usr/bin/env python3
"""Writes the pedestrian templates (content/templates/pedestrian_<n>.json) and
their props and marks (bottle, phone, blood, hit_effect_destroy), built by
tools/city/pedestrians.py. Deterministic: the same script always writes the
same files.

Run from the repository root: tools/gen_pedestrians.py
"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree

from city.pedestrians import write_templates  # noqa: E402

if __name__ == "__main__":
    write_templates()
