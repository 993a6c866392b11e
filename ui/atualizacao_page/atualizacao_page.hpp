#pragma once
// "Atualização": the running version, the new one and its notes, the state
// of its download with the install button, and the release history read
// page by page, each release opening its detailed notes in a panel.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct PaginaHistoricoAtualizacoes;

// Where a page reads the release history; closed when the page closes.
struct FonteDoHistorico {
  std::function<base::Tarefa<PaginaHistoricoAtualizacoes>(int pagina)> carregar;
  std::function<void()> fechar;
};

struct OpcoesDaAtualizacaoPage {
  // Inside the settings' content pane: a plain heading, no back button.
  bool embutida = false;
  // After the first frame: a forced check and the first history page.
  bool conferirAoAbrir = true;
  // None: the update host's pages beside the manifest.
  std::function<FonteDoHistorico()> fonte;
};

GtkWidget* AtualizacaoPage(OpcoesDaAtualizacaoPage opcoes = {});

// Update pages open in this process.
int paginasDeAtualizacaoAbertas();

// "05/03/2026 · 09:07" in local time, from seconds since the epoch.
std::string formatarDataLancamento(std::int64_t quando);

// The accent of a detail section by its position, repeating every four:
// "primaria", then "#0F8A72", "#7C5CE0", "#D97706".
const char* corDaSecaoDeDetalhes(std::size_t posicao);

// Registers the page as "atualizacao" for the settings and gives the tray's
// opener (notices, links, the banner) its page and its count.
void instalarPaginaDaAtualizacao();

} // namespace zerezi
