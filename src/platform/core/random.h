#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The world's one random generator. Integer draws exclude the upper bound,
// float draws include both bounds. The same seed gives the same run.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

    void seed(std::uint64_t seed) { engine_.seed(seed); }

    // [min, max); returns min when the range is empty.
    int range(int min, int max);
    // [min, max]
    float range(float min, float max);
    // [0, 1]
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};

}  // namespace engine
