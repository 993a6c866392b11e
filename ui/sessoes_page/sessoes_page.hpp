#pragma once
// The devices that opened the signed-in account, this one marked, and taking
// the others off the list.
#include <cstdint>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* SessoesPage(AppState& estado, bool embutida = false);
// Registers the page as "sessoes" among the pages opened by id.
void instalarPaginaDeSessoes();

namespace sessoes {
// How long ago a device was last seen, `visto` and `agora` in seconds since
// the epoch; empty when never.
std::string quandoVisto(std::int64_t visto, std::int64_t agora);
// The icon of a platform code as the service sent it.
const char* icone(const std::string& plataforma);
} // namespace sessoes

} // namespace zerezi
