#include "economy/menugarage.h"

namespace game {

float menugarage::EngineLvl = 0.0f;
float menugarage::TransLvl = 0.0f;
float menugarage::WheelLvl = 0.0f;
float menugarage::killed_zombies = 0.0f;

void menugarage::describe(engine::ClassBuilder<menugarage>& c) {
    c.field("garage", &menugarage::garage)
        .field("EngineTorqueLvl_0", &menugarage::EngineTorqueLvl_0)
        .field("EngineTorqueLvl_1", &menugarage::EngineTorqueLvl_1)
        .field("EngineTorqueLvl_2", &menugarage::EngineTorqueLvl_2)
        .field("EngineTorqueLvl_3", &menugarage::EngineTorqueLvl_3)
        .field("MaxSpeedLvl_0", &menugarage::MaxSpeedLvl_0)
        .field("MaxSpeedLvl_1", &menugarage::MaxSpeedLvl_1)
        .field("MaxSpeedLvl_2", &menugarage::MaxSpeedLvl_2)
        .field("MaxSpeedLvl_3", &menugarage::MaxSpeedLvl_3)
        .field("wheels0", &menugarage::wheels0)
        .field("wheels1", &menugarage::wheels1)
        .field("wheels2", &menugarage::wheels2)
        .field("wheels0garage", &menugarage::wheels0garage)
        .field("wheels1garage", &menugarage::wheels1garage)
        .field("wheels2garage", &menugarage::wheels2garage)
        .field("car01mat", &menugarage::car01mat)
        .class_value("EngineLvl", &menugarage::EngineLvl)
        .class_value("TransLvl", &menugarage::TransLvl)
        .class_value("WheelLvl", &menugarage::WheelLvl)
        .class_value("killed_zombies", &menugarage::killed_zombies);
}

}  // namespace game
