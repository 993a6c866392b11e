#pragma once
// Finding widgets by their names, and an engine stand-in with a real view box.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "motor/entrada.hpp"

namespace teste {

// The first widget named `nome` under `raiz` (itself included), internal
// children too.
GtkWidget* achar(GtkWidget* raiz, const std::string& nome);
std::vector<GtkWidget*> todos(GtkWidget* raiz, const std::function<bool(GtkWidget*)>& filtro);
std::string textoDe(GtkWidget* rotulo);
// The buttons under `raiz` a screen reader would read wrongly: no name, or
// an icon's English word or a bare symbol ("Close", "●"). Each as
// "<widget name> reads <what it reads>".
std::vector<std::string> controlesMalNomeados(GtkWidget* raiz);
// The last toplevel window named `nome`, or none.
GtkWidget* janelaChamada(const std::string& nome);
// The first mapped widget named `nome` inside an open dropdown.
GtkWidget* acharNasJanelas(const std::string& nome);

class AplicativoDeTeste final : public motor::Aplicativo {
public:
  AplicativoDeTeste();
  ~AplicativoDeTeste() override;
  const std::vector<std::string>& argumentos() const override { return args_; }
  GtkWidget* conteudo() override { return bin_; }
  motor::Mensageiro mensageiro() override { return {}; }
  void aposOProximoQuadro(std::function<void()> f) override;

  GtkWidget* janela() const { return janela_; }

private:
  std::vector<std::string> args_;
  GtkWidget* janela_;
  GtkWidget* bin_;
};

} // namespace teste
