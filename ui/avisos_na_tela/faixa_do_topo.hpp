#pragma once
// The notices stacked at the top centre of the window: the records and the
// process-wide manager that lists them and draws them on an overlay.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The order is the index.
enum class TomDoAviso { info, sucesso, erro };

// One notice. The manager and its strip update `vezes`, `jaEntrou` and
// `expiraEm` in place; the notice's identity is the object itself.
struct FaixaDoAviso {
  using Relogio = std::chrono::steady_clock;

  FaixaDoAviso() = default;
  FaixaDoAviso(const FaixaDoAviso&) = delete;
  FaixaDoAviso& operator=(const FaixaDoAviso&) = delete;
  ~FaixaDoAviso();

  std::string id;      // replaces an earlier notice with the same id
  std::string autor;   // sender; the avatar's initial
  std::string grupo;   // conversation line; the title when not empty
  std::string texto;
  std::string foto;    // sender's photo path
  std::optional<std::vector<std::uint8_t>> fotoEmBytes;
  std::string autorId; // avatar colour seed (the name when empty)
  std::string icone;   // icon name; empty for none
  std::optional<std::chrono::system_clock::time_point> quando;
  std::function<void()> aoTocar;
  std::optional<TomDoAviso> tom; // none: a person's notice
  std::optional<std::string> rotuloDaAcao;
  std::function<void()> aoAgir;
  std::optional<std::chrono::milliseconds> duracao; // none: 6 s
  // Stays until closed: never timed (notices the caller keeps on purpose).
  bool persistente = false;
  int vezes = 1;
  bool jaEntrou = false;
  std::optional<Relogio::time_point> expiraEm;

  // Custom content drawn instead of `texto`; the notice holds a reference.
  GtkWidget* conteudo() const { return conteudo_; }
  void definirConteudo(GtkWidget* conteudo);

  bool ehDoApp() const { return tom.has_value(); }
  std::chrono::milliseconds duracaoNaTela() const;

  struct CamposDoApp {
    std::function<void()> aoAgir;
    std::optional<std::string> id; // none: "app:" and the text
    GtkWidget* conteudo = nullptr;
    std::optional<std::chrono::milliseconds> duracao;
    std::string icone;
    std::optional<std::string> rotuloDaAcao;
    std::string texto;
    TomDoAviso tom = TomDoAviso::info;
    bool persistente = false;
  };
  static std::shared_ptr<FaixaDoAviso> doApp(CamposDoApp campos);

private:
  GtkWidget* conteudo_ = nullptr;
};

using FaixaCompartilhada = std::shared_ptr<FaixaDoAviso>;

// The manager of the notices on screen: at most 3, newest first.
class FaixasDoTopo {
public:
  using Provedor = std::function<GtkWidget*()>;
  using Agora = std::function<FaixaDoAviso::Relogio::time_point()>;

  static constexpr std::size_t kMaximo = 3;

  static FaixasDoTopo& instance();

  // The overlay of the application's root navigator (filled by the entry);
  // a notice without an overlay of its own goes there.
  static void instalar(Provedor overlayDoApp);
  // The slot's overlay when it gives one that is still alive, else nullptr.
  static GtkWidget* sobreposicao();

  // Lists a notice and draws the list on `overlay`, else the app's, else the
  // one drawn on last; with none, the notice waits listed for the next call.
  void mostrar(FaixaCompartilhada aviso, GtkWidget* overlay = nullptr);
  void dispensar(const FaixaDoAviso* aviso);
  // Every notice with a tone; people's notices stay.
  void dispensarAvisosDoApp();
  // The pointer over an app strip pauses its deadline; leaving gives it its
  // whole duration again.
  void segurar(const FaixaDoAviso* aviso);
  void soltar(const FaixaDoAviso* aviso);

  const std::vector<FaixaCompartilhada>& avisos() const { return avisos_; }
  // Told on every new list.
  base::Ouvivel& mudancas() { return mudancas_; }
  // The stack drawn now (a child of `overlay()`), or nullptr.
  GtkWidget* entrada() const { return entrada_; }
  GtkWidget* overlay() const { return overlay_; }
  int geracao() const { return geracao_; }
  // The strip drawn for a notice, or nullptr.
  GtkWidget* faixaDe(const FaixaDoAviso* aviso) const;

  // Tests move the clock.
  void usarRelogio(Agora agora);
  FaixaDoAviso::Relogio::time_point agora() const;

  // Called by the stack view when it goes; a stack the manager removed
  // itself carries an older generation and changes nothing.
  void _pilhaDesmontada(int geracao);

private:
  FaixasDoTopo() = default;
  void publicar(std::vector<FaixaCompartilhada> lista);
  void garantirEntrada(GtkWidget* overlay);
  void tirarEntrada();
  void armar(FaixaDoAviso& aviso);

  std::vector<FaixaCompartilhada> avisos_;
  base::Ouvivel mudancas_;
  GtkWidget* entrada_ = nullptr; // weak
  GtkWidget* overlay_ = nullptr; // weak
  int geracao_ = 0;
  Agora agora_;
};

} // namespace zerezi
