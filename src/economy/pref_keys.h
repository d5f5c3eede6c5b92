#pragma once

// Every key of the saved progress, with the value the game assumes while the
// key is absent. Values are floats; presence is tested with has_key.
namespace game::pref_keys {

inline constexpr const char* kMoney = "money_save";              // absent: 900
inline constexpr const char* kCrystal = "crystal_save";          // absent: 0
inline constexpr const char* kEngineLevel = "EngineLVL";         // 0..3, absent: 0
inline constexpr const char* kTransLevel = "TransLVL";           // 0..3, absent: 0
inline constexpr const char* kWheelLevel = "WheelLVL";           // 0..2, absent: 0
inline constexpr const char* kKilledZombies = "killed_zombies";  // absent: 0
inline constexpr const char* kSaveRate = "save_rate";  // only its presence counts; written as 1
// The paint bought last, red, green and blue 0..1; absent (any of the three):
// the paint the scene gives the car.
inline constexpr const char* kColorRed = "color_save_r";
inline constexpr const char* kColorGreen = "color_save_g";
inline constexpr const char* kColorBlue = "color_save_b";
// The player's records (progress/records), each absent: 0.
inline constexpr const char* kRecordDistance = "record_distance";        // [Units: m]
inline constexpr const char* kRecordTopSpeed = "record_top_speed";       // [Units: km/h]
inline constexpr const char* kRecordCoins = "record_coins";              // money pickups
inline constexpr const char* kRecordPedestrians = "record_pedestrians";  // knocked down

inline constexpr float kDefaultMoney = 900.0f;
inline constexpr float kDefaultCrystal = 0.0f;

}  // namespace game::pref_keys
