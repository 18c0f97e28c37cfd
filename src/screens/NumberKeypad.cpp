/*
 * Passes the clicked key's number on, unchanged, to the listeners of OnNumberTyped.
 */
#include "screens/NumberKeypad.h"

namespace quodra {

void NumberKeypad::OnKeyClicked(int number) { OnNumberTyped.Raise(number); }

}  // namespace quodra
