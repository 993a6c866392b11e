#pragma once
// Channel "varnoque.zu/deep_links": links the host receives, handed to the
// application module as `onDeepLink` calls. Header-only, so the host target's
// source list stays as it is.
#include <gtk/gtk.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "host/anexo.hpp"
#include "motor/canal.hpp"
#include "motor/vista.hpp"

namespace host {

// The module starts listening only after its first frame: a link it does not
// take yet is offered again at this interval, for at most this long.
inline constexpr std::chrono::milliseconds kIntervaloDeEntrega{250};
inline constexpr std::chrono::milliseconds kEsperaMaximaDeEntrega{120'000};

namespace detalhe {

inline constexpr const char* kChaveDoCanalDeepLinks = "zerezi-canal-deep-links";

class CanalDeepLinks {
public:
  explicit CanalDeepLinks(GtkWidget* vista) : canal_(motor::vista::mensageiro(vista), "varnoque.zu/deep_links") {}
  ~CanalDeepLinks() {
    if (relogio_) g_source_remove(relogio_);
  }
  CanalDeepLinks(const CanalDeepLinks&) = delete;
  CanalDeepLinks& operator=(const CanalDeepLinks&) = delete;

  void entregar(const std::string& link) {
    fila_.push_back({link, g_get_monotonic_time()});
    if (!emVoo_ && !relogio_) enviarOPrimeiro();
  }

private:
  struct Pendente {
    std::string link;
    gint64 desde; // monotonic microseconds
  };

  // One link at a time, so they reach the module in order.
  void enviarOPrimeiro() {
    if (fila_.empty()) return;
    emVoo_ = true;
    canal_.invocar("onDeepLink", fila_.front().link, [this](motor::Resposta r) {
      emVoo_ = false;
      if (r.tipo == motor::Resposta::Tipo::naoImplementado) {
        auto esperou = std::chrono::microseconds(g_get_monotonic_time() - fila_.front().desde);
        if (esperou < kEsperaMaximaDeEntrega) {
          tentarDeNovo();
          return;
        }
        g_warning("deep link dropped: the application never listened");
      }
      fila_.pop_front();
      enviarOPrimeiro();
    });
  }

  void tentarDeNovo() {
    relogio_ = g_timeout_add(
        static_cast<guint>(kIntervaloDeEntrega.count()),
        [](gpointer d) -> gboolean {
          auto* self = static_cast<CanalDeepLinks*>(d);
          self->relogio_ = 0;
          self->enviarOPrimeiro();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  motor::CanalDeMetodo canal_;
  std::deque<Pendente> fila_;
  bool emVoo_ = false;
  guint relogio_ = 0;
};

} // namespace detalhe

// Registered in every window process, for the life of the view.
inline void registrarCanalDeepLinks(GtkWidget* vista) {
  anexar(G_OBJECT(vista), detalhe::kChaveDoCanalDeepLinks, std::make_unique<detalhe::CanalDeepLinks>(vista));
}

// Hands `link` to the module, in arrival order.
inline void entregarDeepLink(GtkWidget* vista, const std::string& link) {
  auto* canal =
      static_cast<detalhe::CanalDeepLinks*>(g_object_get_data(G_OBJECT(vista), detalhe::kChaveDoCanalDeepLinks));
  if (!canal) {
    g_warning("deep link dropped: no channel on this view");
    return;
  }
  canal->entregar(link);
}

} // namespace host
