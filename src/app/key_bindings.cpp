// The binding table. Keystrokes and context names are fixed here; a typo stops the program
// at its first start, never a user's.
#include "app/key_bindings.h"

#include "app/actions.h"
#include "field/actions.h"
#include "launcher/actions.h"

namespace vorn::app {

std::vector<kit::KeyBinding> field_key_bindings() {
    return {
        {"backspace", field::Backspace{}, "Field"},
        {"delete", field::Delete{}, "Field"},
        {"left", field::Left{}, "Field"},
        {"right", field::Right{}, "Field"},
        {"shift-left", field::SelectLeft{}, "Field"},
        {"shift-right", field::SelectRight{}, "Field"},
        {"home", field::Home{}, "Field"},
        {"end", field::End{}, "Field"},
        {"secondary-a", field::SelectAll{}, "Field"},
        {"secondary-v", field::Paste{}, "Field"},
        {"secondary-c", field::Copy{}, "Field"},
        {"secondary-x", field::Cut{}, "Field"},
        {"ctrl-cmd-space", field::ShowCharacterPalette{}, "Field"},
    };
}

std::vector<kit::KeyBinding> door_key_bindings() {
    return {
        {"enter", launcher::Submit{}, "Door"},
        {"tab", launcher::NextField{}, "Door"},
    };
}

std::vector<kit::KeyBinding> quit_key_bindings() {
    return {{"secondary-q", Quit{}}};
}

}  // namespace vorn::app
