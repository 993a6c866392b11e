#pragma once
// Notices shown as a banner at the top of the window.
#include <chrono>
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct AvisoNoTopo {
  std::string texto; // already translated
  std::chrono::milliseconds duracao{4000};
  bool persistente = false;
  std::string rotuloDaAcao;
  std::function<void()> acao;
};

// On the overlay the top banners' provider gives (FaixasDoTopo), else on the
// root navigator's overlay; dropped when there is none.
void avisarNoTopo(AvisoNoTopo aviso);
// The same from a screen: the provider's overlay, else the nearest overlay
// around `tela`. Answers the notice's widget (a GtkRevealer), or nullptr.
GtkWidget* avisarNoTopo(GtkWidget* tela, AvisoNoTopo aviso);

// The top banners' overlay provider hook, installed by the entry.
class FaixasDoTopo {
public:
  using Provedor = std::function<GtkWidget*()>;
  static void instalar(Provedor provedor);
  // The provider's overlay, or nullptr.
  static GtkWidget* sobreposicao();
};

} // namespace zerezi
