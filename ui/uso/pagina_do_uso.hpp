#pragma once
// The usage page's state, shared by the page and its tab bodies.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ui/uso/contas_do_uso.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace uso {

struct PaginaDoUso {
  explicit PaginaDoUso(AppState& e) : estado(e) {}
  AppState& estado;
  bool dadosDados = false; // given a map in advance: never loads by itself
  std::optional<nlohmann::json> uso;
  std::string erro;
  std::optional<std::string> redimindo; // id of the reset whose redemption runs
  Janela janela = Janela::semana;
  std::optional<FaixaDeDias> faixa; // kept when another window is picked
  int pedidos = 0;                  // the latest load; an older answer is dropped
  std::string aba = "resumo";
  bool fechada = false;

  GtkWidget* raiz = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* corpo = nullptr;
  unsigned espera = 0;

  int diasDaJanela() const { return uso::diasDaJanela(janela, faixa); }
  std::string nomeDaJanela() const { return uso::nomeDaJanela(janela, faixa); }
  std::vector<nlohmann::json> recorte(const std::vector<nlohmann::json>& serie) const {
    return uso::recorte(serie, janela, faixa);
  }
};

// The page drawn again from its state, now or on the loop's next turn.
void reconstruir(const std::shared_ptr<PaginaDoUso>& p);
void agendar(const std::shared_ptr<PaginaDoUso>& p);
base::Tarefa<void> carregar(std::shared_ptr<PaginaDoUso> p);
base::Tarefa<void> usarRedefinicao(std::shared_ptr<PaginaDoUso> p, nlohmann::json redefinicao);

// A tab's scrolling body: `filhos` in a centred column at most 920 wide,
// `margem` pixels from the sides (28 in a wide window, 16 otherwise).
GtkWidget* rolagem(const std::vector<GtkWidget*>& filhos, const char* nome, int margem);

GtkWidget* abaResumo(const std::shared_ptr<PaginaDoUso>& p, const nlohmann::json& uso, int margem);
GtkWidget* abaModelos(const nlohmann::json& uso, int margem);
GtkWidget* abaCustos(const nlohmann::json& uso, int margem);

} // namespace uso
} // namespace zerezi
