#pragma once
// The conversation sidebar: the grouped list of the application state, a new
// chat button and "load more". Rows are kept and updated in place on every
// change; long lists are filled in batches from the main loop.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

class BarraLateral {
public:
  static constexpr std::size_t kLote = 200;

  // A floating widget that owns this object; it follows `estado` while it
  // lives, so `estado` must outlive it.
  static GtkWidget* criar(AppState& estado);
  static BarraLateral* de(GtkWidget* widget);

  ~BarraLateral();
  BarraLateral(const BarraLateral&) = delete;
  BarraLateral& operator=(const BarraLateral&) = delete;

  void atualizar();
  // All rows are in place (no batch left for the main loop).
  bool emDia() const { return pos_ >= alvo_.size() && idle_ == 0; }
  GtkWidget* lista() const { return lista_; }

  struct Linha {
    std::string chave; // "conversa:<id>" or "grupo:<group key>"
    std::string texto;
    std::string valor; // the conversation id or the group key
    bool cabecalho = false;
  };

private:
  explicit BarraLateral(AppState& estado);
  void passo(std::size_t quantas);
  void acertar(std::size_t i);
  void terminar();
  void aoAtivar(GtkWidget* linha);
  static int aoOcioso(void* dado);

  AppState& estado_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* lista_ = nullptr;
  GtkWidget* mais_ = nullptr;
  std::vector<Linha> alvo_;
  std::size_t pos_ = 0;
  unsigned idle_ = 0;
  std::unordered_map<std::string, GtkWidget*> porChave_;
  base::Ouvivel::Id ouvinte_ = 0;
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
