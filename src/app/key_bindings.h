// The program's key bindings, in the order start-up makes them: the text field's thirteen keys
// in "Field", enter and tab in "Door" (the account form), and the quit key everywhere.
#pragma once

#include <vector>

#include "kit/keymap.h"

namespace vorn::app {

std::vector<kit::KeyBinding> field_key_bindings();
std::vector<kit::KeyBinding> door_key_bindings();
std::vector<kit::KeyBinding> quit_key_bindings();

}  // namespace vorn::app
