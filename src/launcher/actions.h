// The account form's two actions, registered before main; start-up binds enter and tab to them
// in the "Door" key context and the form's element handles them.
#pragma once

#include "kit/action.h"

namespace vorn {

KIT_ACTIONS(launcher, Submit, NextField)

}  // namespace vorn
