"""The player's records: the object that keeps them and the run's tally, the
summary of the run on the game-over screen, and the RECORDS block of the
garage's left panel."""
from .objects import obj
from .ui import DARK, GOLD, label, panel, rect

SUMMARY = "Canvas/gameover/summary"
BOARD = "Canvas/garage/panel_left/records"
RECORD_LINES = [("record_distance_text", "Distance: 0 m"),
                ("record_top_speed_text", "Top speed: 0 km/h"),
                ("record_coins_text", "Coins: 0"),
                ("record_pedestrians_text", "Knocked down: 0")]


def records_keeper():
    return obj("Records", {"RunRecords": {
        "car": "car01", "on_foot": "GameControl", "garage": "Garage",
        "gameover": "Canvas/gameover",
        "run_distance_text": f"{SUMMARY}/run_distance_text",
        "run_time_text": f"{SUMMARY}/run_time_text",
        "run_money_text": f"{SUMMARY}/run_money_text",
        "cause_text": f"{SUMMARY}/cause_text",
        **{name: f"{BOARD}/{name}" for name, _ in RECORD_LINES}}})


def gameover_summary():
    """What ended the run, then its distance, time and money in one row, in
    the room between GAME OVER and RESTART."""
    row = [("run_distance_text", "DISTANCE  0 m"), ("run_time_text", "TIME ALIVE  0:00"),
           ("run_money_text", "MONEY  0")]
    return panel("summary", rect((0.2, 0.4), (0.8, 0.51)), DARK, children=[
        label("cause_text", rect((0, 0), (1, 0.45)), "CRASHED", 30, GOLD),
        *[label(name, rect((i / 3, 0.5), ((i + 1) / 3, 1)), text, 24)
          for i, (name, text) in enumerate(row)],
    ])


def garage_records():
    """Below the exchange control, at the bottom of the left panel."""
    lines = [label(name, rect((0, 0), (1, 0), (0, 34 + 28 * i), (0, 62 + 28 * i), (0.5, 0)),
                   text, 22, align="left")
             for i, (name, text) in enumerate(RECORD_LINES)]
    return panel("records", rect((0, 1), (1, 1), (14, -160), (-8, -6), (0.5, 1)), None, children=[
        label("title", rect((0, 0), (1, 0), (0, 0), (0, 30), (0.5, 0)), "RECORDS", 24, GOLD,
              "left"),
        *lines,
    ])
