// Where every sprite of the drifting field is at a moment: three depth layers of slots, each
// slot crossing the window upward again and again, its place, face, turn and blink decided by
// the hash of the slot and of its crossing count.
#pragma once

#include <array>
#include <cstdint>

namespace vorn {

struct DriftLayer {
    float size;    // design px of one sprite
    float speed;   // design px a second, upward
    float spin;    // rad/s at most, either way
    float weight;  // how much of its own colour a sprite keeps against the fog
};

// Far to near, in the 1200 × 750 design space.
inline constexpr std::array<DriftLayer, 3> drift_layers{{
    {26, 10, 0.12f, 0.35f},
    {40, 17, 0.20f, 0.60f},
    {64, 28, 0.30f, 0.90f},
}};

inline constexpr float drift_design_width = 1200;
inline constexpr float drift_design_height = 750;
// Slots 0..33, dealt to the layers in turn (slot i belongs to layer i mod 3).
inline constexpr std::uint32_t drift_slots = 34;

// One slot at one moment, in design units.
struct DriftPlacement {
    std::uint32_t crossing;  // crossings done
    float x;                 // the sprite's centre
    float y;
    std::uint32_t sprite;  // which face, below the number of sprites
    float angle;           // radians
    bool blink;            // eyes closed
};

// Slot `slot` of `layer` at animation time `time` seconds, among `sprites` faces (at least 1).
DriftPlacement drift_place(const DriftLayer& layer, std::uint32_t slot, float time,
                           std::uint32_t sprites);

}  // namespace vorn
