// The field's view. Until the box, text, caret and ring are drawn, an empty placeholder lets
// the forms embed the field.
#include "field/field.h"
#include "kit/div.h"

namespace vorn {

kit::AnyElement Field::render(kit::Window&, kit::Context<Field>&) {
    return kit::div();
}

}  // namespace vorn
