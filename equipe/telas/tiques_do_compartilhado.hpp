#pragma once
// The receipt ticks of one's own messages in a shared chat, beside their
// times. However long the conversation, the ticks share one listener on the
// shared-chat service, and a change of the room repaints only the ticks
// whose state it changed: typing and the AI's progress repaint none.
#include <cstddef>

namespace zerezi {

// Fills the message view's tick hook; once, at start.
void instalarTiquesDoCompartilhado();

// How many ticks are on screen (for tests).
std::size_t tiquesDoCompartilhadoVivos();

} // namespace zerezi
