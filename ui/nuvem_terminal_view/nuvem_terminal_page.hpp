#pragma once
// The full-screen page "Sessão na nuvem": a terminal attached to an SSH
// session the account service keeps on its servers. Closing the page only
// detaches; what runs there goes on.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class NuvemTerminal;

struct SessaoNaNuvem {
  // The account service's address; only its scheme, host and port count.
  std::string enderecoBase;
  // The signed-in account's access key: kept in memory, never shown.
  std::string chave;
  std::string conexaoId;
  // The connection's "user@host".
  std::string titulo;
};

// A floating page named "nuvem-terminal-page"; it attaches at once.
GtkWidget* NuvemTerminalPage(SessaoNaNuvem sessao);

namespace nuvem_terminal_page {
// For tests: the page's terminal.
NuvemTerminal* nuvemDe(GtkWidget* pagina);
} // namespace nuvem_terminal_page

} // namespace zerezi
