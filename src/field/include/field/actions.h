// The text field's thirteen actions, registered before main; start-up binds them in the "Field"
// key context and the field's view handles them.
#pragma once

#include "kit/action.h"

namespace vorn {

KIT_ACTIONS(field, Backspace, Delete, Left, Right, SelectLeft, SelectRight, Home, End, SelectAll,
            Paste, Copy, Cut, ShowCharacterPalette)

}  // namespace vorn
