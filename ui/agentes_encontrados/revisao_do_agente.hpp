#pragma once
// What the found-agents page and a saved found profile share once an agent
// is adopted, or could not be.
#include <string>

namespace zerezi::agentes_ui {

// The one notice for any failed adoption, translated.
std::string avisoDeFalhaDaAdocao();

// The first screen of the root navigator, with the layout area closed: the
// new conversation is the open one there.
void voltarAConversa();

} // namespace zerezi::agentes_ui
