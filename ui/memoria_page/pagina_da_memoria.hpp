#pragma once
// The memory page's state, shared by its rows and its actions. The root
// widget holds one reference and every action still running holds another,
// so the work on the account and the database always runs to its end; `raiz`
// is null once the page is gone, and from then on no widget is touched.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/memoria.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {
class AppState;
}

namespace zerezi::memoria_page {

inline constexpr int kLarguraDoMiolo = 820;

struct Pagina : std::enable_shared_from_this<Pagina> {
  Pagina(AppState& estado, bool embutida) : app(estado), embutida(embutida) {}

  AppState& app;
  const bool embutida;
  GtkWidget* raiz = nullptr;
  std::vector<Memoria> memorias;
  bool carregando = true;

  GtkWidget* botaoSincronizar = nullptr;
  GtkWidget* botaoApagarTudo = nullptr;
  GtkWidget* explicacao = nullptr;
  GtkWidget* interruptor = nullptr;
  GtkWidget* subtituloDoInterruptor = nullptr;
  GtkWidget* espera = nullptr;
  GtkWidget* vazio = nullptr;
  GtkWidget* lista = nullptr;
  std::map<std::string, GtkWidget*> linhas; // by memory id

  bool aberta() const { return raiz != nullptr; }
  // The account service is connected: there is a sync provider.
  bool conectada() const;
  std::string conta() const;
  // Brings every widget in line with the fields above, rows kept by id.
  void repintar();
};

// ---- actions (acoes_da_memoria.cpp); each ends by reloading the list ----
base::Tarefa<void> carregar(std::shared_ptr<Pagina> p);
// The reload, and with an account a sync followed by a second reload.
void iniciar(const std::shared_ptr<Pagina>& p);
base::Tarefa<void> editar(std::shared_ptr<Pagina> p, std::optional<Memoria> memoria);
base::Tarefa<void> alternar(std::shared_ptr<Pagina> p, Memoria memoria, bool ativa);
base::Tarefa<void> definirMemoriaAtiva(std::shared_ptr<Pagina> p, bool ativa);
// Forgets without asking; false (after a notice) when it failed.
base::Tarefa<bool> apagar(std::shared_ptr<Pagina> p, Memoria memoria);
base::Tarefa<void> confirmarEApagar(std::shared_ptr<Pagina> p, Memoria memoria);
base::Tarefa<void> esquecerTudo(std::shared_ptr<Pagina> p);
base::Tarefa<void> sincronizar(std::shared_ptr<Pagina> p);

// ---- rows (linha_da_memoria.cpp) ----
// A list row named "memoria:linha:" + the id.
GtkWidget* novaLinha(Pagina& p, const Memoria& m);
void atualizarLinha(GtkWidget* linha, const Memoria& m);
// A tap or Enter on the row: the editor, unless the press was a swipe.
void ativarLinha(GtkWidget* linha);
void instalarEstilos();

} // namespace zerezi::memoria_page
