// A form row: a small label above a text field.
#pragma once

#include <string>

#include "field/field.h"
#include "kit/div.h"
#include "kit/entity.h"

namespace vorn::views {

kit::Div labelled_field(std::string label, const kit::Entity<Field>& field);

}  // namespace vorn::views
