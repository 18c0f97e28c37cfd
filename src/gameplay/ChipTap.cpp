/*
 * Forwards each pointer click to OnClick's listeners, dropping the event data.
 */
#include "gameplay/ChipTap.h"

namespace quodra {

void ChipTap::OnPointerClick(const PointerEventData&) { OnClick.Raise(); }

}  // namespace quodra
