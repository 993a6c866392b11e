#pragma once
// The root navigator: the page stack of this process's window, through which
// services reach the current screen, dialogs and notices.
#include <functional>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace zerezi {

class Navegador {
public:
  virtual ~Navegador() = default;

  // The root navigator once the application view runs; none before.
  static Navegador* raiz();
  static void definirRaiz(Navegador* navegador);

  // The top-level window, for transient dialogs.
  virtual GtkWindow* janela() const = 0;
  // A page is showing (there is a screen context to ask on).
  virtual bool temTelaAtual() const = 0;
  // The GtkOverlay over the pages, where notices go.
  virtual GtkWidget* sobreposicao() const = 0;

  // The navigator takes a floating reference of each page.
  virtual void empilhar(GtkWidget* pagina) = 0;
  virtual void desempilhar() = 0;
  virtual void substituir(GtkWidget* pagina) = 0;
  virtual void voltarAoPrimeiro() = 0;
};

} // namespace zerezi
