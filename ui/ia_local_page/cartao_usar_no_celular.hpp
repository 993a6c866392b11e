#pragma once
// The card through which paired phones use this computer's local AI: the
// bridge's switches, its state, the paired devices, the teams whose queue
// may run here, and the pairing dialog with its one-time QR code.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/pecas/desenho_do_qr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;

namespace zerezi {

class PonteDoPc;
struct ConviteDaPonte;

// Named "ia-local-usar-no-celular"; it listens to the bridge while it lives
// and rebuilds itself on every change. `iaLigada`: local AI is switched on.
GtkWidget* CartaoUsarNoCelular(PonteDoPc& ponte, bool iaLigada);

namespace cartao_usar_no_celular {

// What the state lines are made from.
struct EntradasDasLinhas {
  bool usarNoCelular = false;
  bool iaLigada = false;
  bool ativa = false;
  bool naRede = false;
  bool comConta = false;
  bool comPorta = false;  // something listens on the home network
  bool conectado = false; // the relay listener exists and is connected
};
// The state lines' source texts, in order.
std::vector<std::string> linhasDeEstado(const EntradasDasLinhas& e);

// "nunca", "agora", "há 3 min", "há 2 h", "há 4 dias" (translated).
std::string quando(std::int64_t vistoMs, std::int64_t agoraMs);

// The countdown of an invite: expired, or "m:ss" left.
struct Contagem {
  bool vencido = true;
  std::string tempo;
};
Contagem contagem(std::int64_t expiraMs, std::int64_t agoraMs);

// The invite's QR code, drawn as every QR of the app is.
using zerezi::desenharQr;

// Opens the pairing dialog ("ponte-dialogo-qr") for `convite`, transient
// for `origem`'s window; `aoFechar` runs once when it has closed in any way.
GtkWidget* abrirDialogoDoQr(GtkWidget* origem, PonteDoPc& ponte, const ConviteDaPonte& convite,
                            std::function<void()> aoFechar);

} // namespace cartao_usar_no_celular

} // namespace zerezi
