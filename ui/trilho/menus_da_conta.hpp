#pragma once
// The rail's account and administration menus: drawn from their entries,
// laid over the control that opens them, and the actions they run.
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct EntradaDoMenuDaConta;
enum class AcaoDaConta;

struct OpcoesDoMenuDeEntradas {
  std::string nome; // the popup's widget name
  int largura = 286;
  int alturaMax = 680;
  // Draws a header entry; none: its label alone.
  std::function<GtkWidget*(const EntradaDoMenuDaConta&)> cabecalho;
};

// A dropdown at `ancora` with one row per entry ("menu-item-<value>", or the
// entry's key); `aoEscolher` gets the chosen value once. Answers the popup.
GtkWidget* mostrarMenuDeEntradas(GtkWidget* ancora, const std::vector<EntradaDoMenuDaConta>& entradas,
                                 OpcoesDoMenuDeEntradas opcoes, std::function<void(std::string)> aoEscolher);

// What the rail's account menu leads to besides signing in and out.
struct DestinosDaConta {
  std::function<void()> aoPerfil;
  std::function<void()> aoUso;
  std::function<void()> aoAjustes;
  std::function<void()> aoAjuda;
};

// The account menu from the current state.
std::vector<EntradaDoMenuDaConta> itensDoMenuContaDe(const AppState& estado, const DestinosDaConta& destinos);
// Runs one chosen action; `origem` is the control the menu came from.
void executarAcaoDaConta(AppState& estado, GtkWidget* origem, AcaoDaConta acao, const DestinosDaConta& destinos);

// Asks "Sair da conta?" ("confirmar-sair"); `aoResponder` gets true only for
// the explicit "Sair".
void confirmarSaida(GtkWidget* origem, std::function<void(bool)> aoResponder);

// A staff page the administration menu offers.
struct PaginaDoMenuAdmin {
  std::string titulo; // untranslated
  std::string icone;
  std::function<GtkWidget*()> pagina; // built when chosen
};
// The staff pages, filled at start-up by the layer that knows them; none
// until then. Asked afresh each time the menu opens or an entry is chosen.
std::function<std::vector<PaginaDoMenuAdmin>(AppState&)>& paginasDoMenuAdmin();

// The administration menu from the account's shortcuts and, for staff, the
// staff pages.
std::vector<EntradaDoMenuDaConta> itensDoMenuAdminDe(AppState& estado);
// Runs one chosen value of the administration menu: a web address opens, a
// staff page is pushed on the navigator `origem` is on.
void executarAcaoAdmin(AppState& estado, GtkWidget* origem, const std::string& valor);

// Opens a web address; "Não consegui abrir este endereço." while `origem`
// is still on screen when it fails (none: nothing is said).
void abrirEnderecoDoMenu(GtkWidget* origem, std::string url);

} // namespace zerezi
