"""The ad trigger with its controller and loaders, and the rate prompt's
controller: objects the screens' controls call by name."""
from .objects import obj

ADS = "Ads"
RATE = "Rate"


def ads():
    """The ad trigger, the controller and the second network's two loaders share
    one object; identifiers and the probe address come from the settings."""
    return [
        obj(ADS, {
            "rotator_reclam": {},
            "reclam_controller": {
                "garage_screen": "Garage",
                "text_whatchvideo":
                    "Canvas/garage/panel_addcoins_watchvideo/button_addcoins_watch/text_whatchvideo"},
            "Reclam_contr_ya": {},
            "Reclam_contr_ya_rewarded": {},
        }),
        obj(RATE, {"RateGame": {"Panel_Rate": "Canvas/rate"}}),
    ]
