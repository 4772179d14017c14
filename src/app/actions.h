// The application-wide quit action, registered before main; start-up binds "secondary-q" to it.
#pragma once

#include "kit/action.h"

namespace vorn {

KIT_ACTIONS(app, Quit)

}  // namespace vorn
