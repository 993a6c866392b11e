#pragma once
// The engine view: a GTK container (a GtkBin) that the host puts in its window and the
// application module fills with its screens. It runs the module's entry once
// the view is realised and signals "primeiro-quadro" after the first frame.
#include <functional>
#include <string>
#include <vector>

#include "motor/entrada.hpp"
#include "motor/mensageiro.hpp"

typedef struct _GtkWidget GtkWidget;

namespace motor {

// What the application module runs: its entry and the arguments handed to it.
class Projeto {
public:
  explicit Projeto(EntradaDoApp entrada) : entrada_(entrada) {}
  void definirArgumentosDeEntrada(std::vector<std::string> args) { args_ = std::move(args); }
  const std::vector<std::string>& argumentosDeEntrada() const { return args_; }
  EntradaDoApp entrada() const { return entrada_; }

private:
  EntradaDoApp entrada_;
  std::vector<std::string> args_;
};

// A native plug-in's handle on the engine.
class Registrador {
public:
  Registrador(std::string nome, Mensageiro m, GtkWidget* vista)
      : nome_(std::move(nome)), mensageiro_(std::move(m)), vista_(vista) {}
  const std::string& nome() const { return nome_; }
  Mensageiro mensageiro() const { return mensageiro_; }
  GtkWidget* vista() const { return vista_; }

private:
  std::string nome_;
  Mensageiro mensageiro_;
  GtkWidget* vista_;
};

namespace vista {
// A new, floating engine view for `projeto`.
GtkWidget* criar(Projeto projeto);
bool eVista(GtkWidget* w);
// CSS colour text, as in "#000000" or "rgba(0,0,0,0)"; false when it does not parse.
bool definirCorDeFundo(GtkWidget* vista, const std::string& cor);
// The native side's endpoint.
Mensageiro mensageiro(GtkWidget* vista);
// The application side's endpoint; the module reaches it through Aplicativo.
Mensageiro mensageiroDoApp(GtkWidget* vista);
Registrador registrador(GtkWidget* vista, const std::string& nomeDoPlugin);
// Plug-in names in the order they were registered.
std::vector<std::string> plugins(GtkWidget* vista);
bool primeiroQuadroFeito(GtkWidget* vista);
} // namespace vista

} // namespace motor
