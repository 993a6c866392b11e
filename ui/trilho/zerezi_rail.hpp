#pragma once
// The narrow strip of destinations at the window's left edge on wide
// layouts, with the settings button and the account controls at its foot.
// It keeps no state: it reads the application state and hands every
// navigation to its host's callbacks.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/tela_no_layout/destino_do_trilho.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct CamposDoTrilho {
  std::optional<DestinoDoTrilho> destinoAtual; // none: nothing highlighted
  // A destination whose callback is not given has no button.
  std::function<void()> aoInicio;
  std::function<void()> aoBiblioteca;
  std::function<void()> aoTarefas;
  std::function<void()> aoConexoes;
  std::function<void()> aoPersonalizar;
  std::function<void()> aoMensagens;
  std::function<void()> aoIaLocal;
  std::function<void()> aoAjustes;
  // The account menu's entries.
  std::function<void()> aoPerfil;
  std::function<void()> aoUso;
  std::function<void()> aoAjuda;
};

class ZereziRail {
public:
  // The widget ("zerezi-trilho-desktop") owns the object; `estado` must
  // outlive it.
  static ZereziRail* criar(AppState& estado, CamposDoTrilho campos);
  static ZereziRail* de(GtkWidget* widget);
  ~ZereziRail();
  ZereziRail(const ZereziRail&) = delete;
  ZereziRail& operator=(const ZereziRail&) = delete;

  GtkWidget* widget() const { return raiz_; }
  // Highlights another destination, in place.
  void definirDestino(std::optional<DestinoDoTrilho> destino);

private:
  ZereziRail(AppState& estado, CamposDoTrilho campos);
  void botao(const std::function<void()>& aoTocar, DestinoDoTrilho destino, const char* rotulo, const char* icone,
             bool comSelo = false);
  void atualizar();
  // The local-AI button's hint and badge, from the local AI as it stands.
  void atualizarIaLocal();
  // The messages button: shown, and its count, from the inbox and the teams.
  void atualizarMensagens();
  void pararDeOuvirMensagens();
  void montarRodape();
  void abrirMenuDaConta();
  void abrirMenuAdmin();

  AppState& estado_;
  CamposDoTrilho campos_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* botoes_ = nullptr;
  GtkWidget* rodape_ = nullptr;
  GtkWidget* seloDoInicio_ = nullptr;
  GtkWidget* perfil_ = nullptr;
  GtkWidget* menuAdmin_ = nullptr;
  GtkWidget* botaoDaIaLocal_ = nullptr;
  GtkWidget* lugarDaIaLocal_ = nullptr;
  GtkWidget* seloDaIaLocal_ = nullptr;
  std::uint64_t ouvinte_ = 0;
  std::uint64_t ouvinteDaIaLocal_ = 0;
  GtkWidget* botaoDasMensagens_ = nullptr;
  GtkWidget* lugarDasMensagens_ = nullptr;
  GtkWidget* seloDasMensagens_ = nullptr;
  std::array<std::uint64_t, 3> ouvintesDasMensagens_{};
  std::string assinaturaDoRodape_;
};

} // namespace zerezi
