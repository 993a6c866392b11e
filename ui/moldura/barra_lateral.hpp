#pragma once
// The conversation sidebar: the grouped list of the application state, a new
// chat button and "load more". Rows are kept and updated in place on every
// change; of a long list only the rows up to a little past the viewport are
// made, more as the person scrolls down. Conversation rows are drag sources
// carrying the conversation id as text.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkAdjustment GtkAdjustment;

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
  // What a dragged row carries: the conversation id of a conversation row,
  // nothing for a group heading.
  static std::string idArrastado(const std::string& chave);
  // Nothing left to make for the current scroll position.
  bool emDia() const { return idle_ == 0; }
  GtkWidget* lista() const { return lista_; }
  // Rows of the state's list, and how many of them exist as widgets.
  std::size_t linhasNoEstado() const { return alvo_.size(); }
  std::size_t linhasFeitas() const { return pos_; }

  struct Linha {
    std::string chave; // "conversa:<id>" or "grupo:<group key>"
    std::string texto;
    std::string valor; // the conversation id or the group key
    bool cabecalho = false;
  };

private:
  explicit BarraLateral(AppState& estado);
  void acertarAte(std::size_t fim);
  void acertar(std::size_t i);
  void aoAtivar(GtkWidget* linha);
  void aoRolar();
  static int aoOcioso(void* dado);

  AppState& estado_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* lista_ = nullptr;
  GtkWidget* mais_ = nullptr;
  GtkAdjustment* rolagem_ = nullptr;
  std::vector<Linha> alvo_;
  std::size_t pos_ = 0;    // rows made and in place
  std::size_t limite_ = kLote; // rows to make, grown by scrolling
  unsigned idle_ = 0;
  std::unordered_map<std::string, GtkWidget*> porChave_;
  base::Ouvivel::Id ouvinte_ = 0;
};

} // namespace zerezi
