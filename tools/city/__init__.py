"""The game scene's generator, one module per layer of the city.

constants and street_model hold what every layer shares (layers, places, the
street grid); objects writes the scene loader's object form. scene assembles
the whole scene; pedestrians writes the pedestrian templates.
"""
