// Pieces of the field's root element that live in files of their own.
#pragma once

#include "field/field.h"
#include "kit/div.h"

namespace vorn {

// One handler for each of the thirteen actions, in the bubble phase, through a weak handle.
void handle_field_actions(kit::Div& root, kit::Context<Field>& cx);

// The border and glow for eased progress p of the ring animation that began at a render where
// the field was `focused` and marked in error or not.
kit::Div animate_field_ring(kit::Div root, float p, bool focused, bool error);

}  // namespace vorn
