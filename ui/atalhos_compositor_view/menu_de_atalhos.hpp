#pragma once
// The suggestion menu over the compose box: saved commands after a leading
// "/", things to mention after "@". It follows the text field's text and
// caret, floats its list in a popover that never takes the focus, and
// answers Escape, the arrows and Enter while it shows rows.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/atalhos_compositor/atalhos_do_compositor.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventKey GdkEventKey;

namespace zerezi {

class EntradaComMencoes;
struct Projeto;

struct CamposDoMenuDeAtalhos {
  EntradaComMencoes& controller;
  GtkWidget* foco = nullptr; // the compose box's GtkTextView
  std::function<std::optional<Projeto>()> projeto;
  std::function<std::string()> conversaId;
  std::function<std::vector<MencaoPrompt>()> mencoesExtras;
};

// Where the list opens for an anchor whose top is `topo` px down a window
// `alturaDaTela` px high (a top below 0 means not laid out yet).
struct PosicaoDoMenu {
  bool abaixo = false;
  int alturaMaxima = 0;
};
PosicaoDoMenu posicaoDoMenu(int topo, int alturaDaTela);

// The icon of a mention's kind, in the menu and on the chips.
const char* iconeDaMencao(TipoMencao tipo);

class MenuDeAtalhos {
public:
  // The anchor widget ("menu-de-atalhos") owns the object.
  static MenuDeAtalhos* criar(CamposDoMenuDeAtalhos campos);
  static MenuDeAtalhos* de(GtkWidget* ancora);
  ~MenuDeAtalhos();
  MenuDeAtalhos(const MenuDeAtalhos&) = delete;
  MenuDeAtalhos& operator=(const MenuDeAtalhos&) = delete;

  GtkWidget* widget() const { return ancora_; }
  const MenuDoCompositor& menu() const { return menu_; }
  std::size_t selecionado() const { return selecionado_; }
  GtkWidget* lista() const { return lista_; }

  // Its handler on the field's focus node, in front of the paste wrapper's
  // and of the compose box's own shortcuts; true when the key was used.
  bool teclar(const GdkEventKey* evento);
  // Its place in the field's key chain, 0 while not hooked (the menu hooks
  // once the field is realized, after the wrappers made around it).
  std::uint64_t gancho() const { return gancho_; }
  // Chooses a row as a tap does.
  void escolher(std::size_t indice);
  // The compose box was rebuilt: another project drops the cached map and
  // reloads the commands.
  void atualizarProjeto();
  // Follows the field's text and caret now.
  void seguir();

private:
  explicit MenuDeAtalhos(CamposDoMenuDeAtalhos campos);
  void definirMenu(MenuDoCompositor menu);
  void calcular(long caret, std::string texto, std::uint64_t geracao);
  base::Tarefa<void> buscarMapa(std::optional<Projeto> projeto, std::string identidade);
  void mostrarLinhas();
  void posicionar();
  void carregarComandos();
  void enganchar();
  void desenganchar();

  CamposDoMenuDeAtalhos campos_;
  GtkWidget* ancora_ = nullptr;
  GtkWidget* popover_ = nullptr;
  GtkWidget* rolagem_ = nullptr;
  GtkWidget* lista_ = nullptr;
  MenuDoCompositor menu_;
  std::size_t selecionado_ = 0;
  std::optional<MapaDoProjeto> mapa_;
  std::string identidadeDoMapa_;
  std::string identidadeDoProjeto_;
  std::uint64_t geracao_ = 0;
  std::uint64_t geracaoDoProjeto_ = 0;
  void* buffer_ = nullptr; // the GtkTextBuffer followed, referenced
  unsigned long sinalDoCursor_ = 0;
  unsigned long ouvinteDosComandos_ = 0;
  unsigned posicionamento_ = 0;
  GtkWidget* focoVivo_ = nullptr; // weak: cleared when the field goes
  unsigned long sinalDeRealizar_ = 0;
  std::uint64_t gancho_ = 0;
  bool mapaPedido_ = false;
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
