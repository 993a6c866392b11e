#pragma once
// What the tasks, memory and log tabs share: the tab's life, the one way a
// tab sends a request (same account, tab still there, failures as a notice),
// the floating button, the row menu and the two-button dialog.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Alive from the tab's making until its widget is destroyed; results that
// come back later are dropped.
class AbaViva {
public:
  explicit AbaViva(GtkWidget* aba);
  ~AbaViva();
  AbaViva(const AbaViva&) = delete;
  AbaViva& operator=(const AbaViva&) = delete;

  bool viva() const;
  GtkWidget* aba() const { return aba_; }

private:
  GtkWidget* aba_;
  std::shared_ptr<bool> viva_;
};

// Keeps `estado` as long as `widget` lives.
void prenderAoWidget(GtkWidget* widget, std::shared_ptr<void> estado);

// A request the tab's person asked for: the answer while the tab lives and
// the same account is signed in; none otherwise. A failure shows its notice
// on the tab (when it still lives for the same account) and answers none.
base::Tarefa<std::optional<nlohmann::json>> pedirDaAba(std::shared_ptr<AbaViva> vida, std::string metodo,
                                                       std::string caminho, nlohmann::json corpo = nullptr);

// The pull's reload of a tab whose state may be gone by then.
template <typename E>
base::Tarefa<void> recarregarSeVivo(std::weak_ptr<E> fraco, base::Tarefa<void> (*carregar)(std::shared_ptr<E>)) {
  if (auto e = fraco.lock()) {
    auto recarga = carregar(std::move(e));
    co_await std::move(recarga);
  }
}

// The tab's frame (CentroDaEquipe around `conteudo`) under an overlay that
// holds `flutuante`, when given, at the bottom right, with room kept free
// under the last row for it.
GtkWidget* molduraDaAba(const char* nome, GtkWidget* conteudo, std::function<base::Tarefa<void>()> recarregar,
                        GtkWidget* flutuante);
// A floating extended button: icon and text.
GtkWidget* botaoFlutuanteDaAba(const char* nome, const char* icone, const std::string& texto);

struct ItemDoMenuDaLinha {
  std::string nome; // control key
  std::string texto;
  std::function<void()> escolher;
};
// The menu at the end of a row: a "more" button opening the items.
GtkWidget* menuDaLinha(const std::string& nome, const std::string& acessivel, std::vector<ItemDoMenuDaLinha> itens);

// A modal dialog over `contexto`'s window, titled `titulo`, with "Cancelar"
// and `confirmar` (the default); its content area is where callers pack.
GtkWidget* dialogoDaAba(GtkWidget* contexto, const char* nome, const std::string& titulo, const std::string& confirmar,
                        const char* nomeDoConfirmar);
// Shows a dialog of dialogoDaAba with `foco` focused and waits for its
// answer; on "OK" `ler` runs first, while the fields are still there. True
// for "OK".
base::Tarefa<bool> responderDialogoDaAba(GtkWidget* dialogo, GtkWidget* foco, std::function<void()> ler);

// A change the person asked for, then the tab's reload when it went through.
template <typename E>
base::Tarefa<void> mudarERecarregar(std::shared_ptr<E> e, base::Tarefa<void> (*carregar)(std::shared_ptr<E>),
                                    std::string metodo, std::string caminho, nlohmann::json corpo = nullptr) {
  auto pedido = pedirDaAba(e->vida, std::move(metodo), std::move(caminho), std::move(corpo));
  if (!co_await std::move(pedido)) co_return;
  auto recarga = carregar(std::move(e));
  co_await std::move(recarga);
}

// The control key and the screen reader's name at once.
void nomearControle(GtkWidget* w, const std::string& nome, const std::string& acessivel);

} // namespace zerezi
