"""The game scene's generator, one module per layer of the city.

    constants       layers, navigation areas, camera masks, the spawn and showroom
    street_model    the street grid, blocks, sidewalk strips, special blocks' places
    objects         the scene loader's object form and the shape helpers
    roads, buildings, props, special_blocks, districts    the City object
    walkways        sidewalks, crossings, the square (navigation areas)
    population      spawn points, the population controller, pickups, hazards
    cars            the player's car: model, body elements, wreck
    player          the control hub and the walker
    traffic         lanes, junctions, lights
    cameras         the main camera, the sun, render settings
    garage, ui, screens, ads    the garage and showroom, the interface, the ads
    pedestrians     the pedestrian templates (and the walker's look)
    scene           the whole scene in its file's order
"""
