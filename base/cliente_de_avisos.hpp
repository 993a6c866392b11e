#pragma once
// The one client of the session's desktop notification server
// (org.freedesktop.Notifications over D-Bus), for the host and the platform
// plug-ins alike: showing and closing notices, other calls on the server,
// and its two signals.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/objeto_g.hpp"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;
typedef struct _GError GError;

namespace base {

class ClienteDeAvisos {
public:
  static constexpr const char* kServico = "org.freedesktop.Notifications";
  static constexpr const char* kCaminho = "/org/freedesktop/Notifications";
  static constexpr const char* kInterface = "org.freedesktop.Notifications";
  // Every call gives up after this long.
  static constexpr int kPrazoMs = 1500;

  struct Aviso {
    std::string aplicativo;
    std::uint32_t substitui = 0; // the server's id of the notice this one replaces
    std::string icone;
    std::string titulo;
    std::string corpo; // plain text; servers read the body as markup, so it is escaped here
    std::optional<std::string> imagem; // the "image-path" hint
    bool transitorio = false;          // the "transient" hint
    // Buttons after the default action: (key, label); a click reports the key.
    std::vector<std::pair<std::string, std::string>> acoes;
  };

  struct Informacoes {
    std::string nome;
    std::string fabricante;
    std::string versao;
    std::string especificacao;
  };

  // Calls go to `destino` on `conexao` (the client keeps a reference of its
  // own). Signals are heard from `remetente` only, or from anyone when it is
  // empty.
  explicit ClienteDeAvisos(GDBusConnection* conexao, std::string destino = kServico, std::string remetente = {});
  ~ClienteDeAvisos();
  ClienteDeAvisos(const ClienteDeAvisos&) = delete;
  ClienteDeAvisos& operator=(const ClienteDeAvisos&) = delete;

  GDBusConnection* conexao() const noexcept { return conexao_.get(); }
  const std::string& destino() const noexcept { return destino_; }

  // Each answer comes later from the main loop, even when the client is gone
  // by then; `erro` is null on success and freed after the call.
  using AoNotificar = std::function<void(std::optional<std::uint32_t> id, const GError* erro)>;
  using AoTerminar = std::function<void(const GError* erro)>;
  using AoInformar = std::function<void(std::optional<Informacoes> informacoes, const GError* erro)>;

  void notificar(const Aviso& aviso, AoNotificar fim) const;
  void fechar(std::uint32_t id, AoTerminar fim) const;
  void informar(AoInformar fim) const;
  // Another method of the server's object; `parametros` is floating or null.
  void chamar(const char* interface, const char* metodo, GVariant* parametros, AoTerminar fim) const;

  // The same, waiting for the answer; failures are logged at debug level.
  std::optional<Informacoes> informarAgora() const;
  GVariant* chamarAgora(const char* interface, const char* metodo, GVariant* parametros,
                        const char* tipoDaResposta) const;

  // Clicks on an action of a notice and notices that went away.
  using AoTocar = std::function<void(std::uint32_t id, const char* acao)>;
  using AoSumir = std::function<void(std::uint32_t id, std::uint32_t motivo)>;
  void ouvir(AoTocar aoTocar, AoSumir aoSumir);
  void pararDeOuvir();

  // The unique name that owns kServico on `conexao`; empty when none does.
  static std::string donoDoServico(GDBusConnection* conexao);

private:
  static void aoSinal(GDBusConnection*, const char*, const char*, const char*, const char* sinal,
                      GVariant* parametros, void* dados);

  ObjetoG<GDBusConnection> conexao_;
  std::string destino_;
  std::string remetente_;
  unsigned assinatura_ = 0;
  AoTocar aoTocar_;
  AoSumir aoSumir_;
};

} // namespace base
