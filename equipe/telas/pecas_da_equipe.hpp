#pragma once
// What every team tab shares: the top notice, the team detail with its one
// change routine, role labels and badges, relative times and short dates,
// the tab frame and the figure tiles.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// A short notice at the top of `contexto`'s window that goes away by itself;
// nothing when the widget is gone or has no window.
void avisarEquipe(GtkWidget* contexto, const std::string& texto);

// One team's detail (GET /<team>) as a tab holds it, and the routine through
// which the tab changes the team. Make it with std::make_shared; every await
// inside checks that the tab is still there before it touches anything.
class DetalheDaEquipe : public std::enable_shared_from_this<DetalheDaEquipe> {
public:
  // `aba` is the tab's widget: while it is alive results are applied and
  // notices shown on it; `aoMudar` redraws the tab.
  DetalheDaEquipe(GtkWidget* aba, std::string equipeId, std::function<void()> aoMudar);
  ~DetalheDaEquipe();
  DetalheDaEquipe(const DetalheDaEquipe&) = delete;
  DetalheDaEquipe& operator=(const DetalheDaEquipe&) = delete;

  const std::string& equipeId() const { return equipeId_; }
  // Null until the first load succeeded.
  const nlohmann::json* detalhe() const { return detalhe_ ? &*detalhe_ : nullptr; }
  std::string papel() const;
  bool dono() const;
  bool admin() const;
  // The object entries of the detail's "membros", in order.
  std::vector<nlohmann::json> membros() const;
  // The tab's widget while it is alive, else nullptr.
  GtkWidget* aba() const;

  // GET /<team>: on success the answer becomes the detail and the tab redraws;
  // a failure shows the notice and keeps the old detail.
  base::Tarefa<void> carregarDetalhe();
  // Sends the request; shows `ok` (when not empty) on success; takes the
  // answer as the detail when it carries a "membros" list, else reloads; asks
  // EquipeEstado to reload without waiting. False, with a notice, on failure.
  base::Tarefa<bool> fazer(std::string metodo, std::string caminho, nlohmann::json corpo = nullptr,
                           std::string ok = {});

  // For tests and the tab itself: sets the detail and redraws.
  void definirDetalhe(nlohmann::json detalhe);

private:
  struct Vida;
  std::shared_ptr<Vida> vida_;
  std::string equipeId_;
  std::function<void()> aoMudar_;
  std::optional<nlohmann::json> detalhe_;
};

// Installs, once, the style sheet of the team tabs' classes ("equipe-mudo"
// small muted text, "equipe-nome" a row's name, "equipe-divisoria",
// "equipe-botao-liso" a button around a badge, "equipe-perigo"), so long
// lists share one sheet instead of one per widget; then adds `classe` to `w`.
void classeDaEquipe(GtkWidget* w, const char* classe);

// "Dono", "Admin", else "Membro" (translated).
std::string rotuloDoPapelDaEquipe(std::string_view papel);
// The role badge; `interativa` adds the chooser's arrow (the caller makes it
// tappable).
GtkWidget* EtiquetaDoPapel(std::string_view papel, bool interativa);

// "agora", "há N min", "há N h", "ontem", "há N dias", else DD/MM; "" below 1.
// `agora` in seconds since the epoch; < 0 reads the clock.
std::string textoDeHaQuanto(std::int64_t quando, std::int64_t agora = -1);
// "DD/MM HH:MM" in local time; "" below 1.
std::string dataCurta(std::int64_t quando);
// "HH:MM" in local time; "" below 1.
std::string horaCurtaDaEquipe(std::int64_t quando);
// "visto por último hoje às HH:MM", "… ontem às …", else "… em DD/MM às …",
// by local calendar days; `agora` < 0 reads the clock.
std::string textoDoVistoPorUltimo(std::int64_t quando, std::int64_t agora = -1);

// A modal dialog over `contexto`'s window named `nome`, `largura` wide, with
// `icone` and `titulo` heading its content area (a GtkBox, spacing 10). Its
// response ids are the caller's; null when `contexto` has no window.
GtkWidget* DialogoDaEquipe(GtkWidget* contexto, const std::string& nome, const std::string& icone,
                           const std::string& titulo, int largura);
// Adds "Cancelar" (GTK_RESPONSE_CANCEL) and the filled confirming button
// (GTK_RESPONSE_ACCEPT, named `chave`, the default), in the error colours
// for EstiloDaConfirmacao::perigo. Answers the confirming button.
enum class EstiloDaConfirmacao { normal, perigo };
GtkWidget* botoesDoDialogoDaEquipe(GtkWidget* dialogo, const std::string& confirmar, const std::string& chave,
                                   EstiloDaConfirmacao estilo = EstiloDaConfirmacao::normal,
                                   const std::string& icone = {});
// The question before a change: `mensagem` under `titulo`, "Cancelar" and
// `confirmar` ("equipe-confirmar"). True only when that button was pressed.
base::Tarefa<bool> confirmarNaEquipe(GtkWidget* contexto, std::string titulo, std::string mensagem,
                                     std::string confirmar, EstiloDaConfirmacao estilo = EstiloDaConfirmacao::normal);

// The frame of a team tab: the children in one column at most 880 wide,
// margins 16/16/16/40, scrolling; pulling past the top (and F5) runs
// `recarregar` with a refresh indicator until it ends.
GtkWidget* CentroDaEquipe(const std::vector<GtkWidget*>& filhos, std::function<base::Tarefa<void>()> recarregar);
// A figure tile: the icon (in `cor`, "#RRGGBB", else the primary colour), the
// figure large and bold above its legend; at least 132 wide.
GtkWidget* NumeroDaEquipe(const std::string& figura, const std::string& legenda, const std::string& icone,
                          const std::string& cor = {});

} // namespace zerezi
