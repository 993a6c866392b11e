#pragma once
// The application side of the window-management and screen-information
// plug-ins: this process's one window, reached over their channels.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace motor {
class Mensageiro;
class Valor;
}

namespace zerezi {

// Logical pixels.
struct Retangulo {
  double x = 0;
  double y = 0;
  double largura = 0;
  double altura = 0;
  friend bool operator==(const Retangulo&, const Retangulo&) = default;
};

enum class EventoDaJanela { maximizou, restaurou, moveu, redimensionou, pedidoDeFechar, focou, desfocou, minimizou };

// A display, as the screen-information plug-in reports it.
struct Tela {
  Retangulo area;                         // the whole display
  std::optional<Retangulo> areaVisivel;   // without panels, when known
  double escala = 1.0;
  bool principal = false;
};

class GerenciadorDeJanelas {
public:
  static GerenciadorDeJanelas& instance();

  // The engine's application endpoint; set once by the entry.
  void usarMensageiro(const motor::Mensageiro& m);

  // Calls fail with std::runtime_error when the plug-in answers an error or
  // is not there.
  base::Tarefa<void> garantirIniciado();
  base::Tarefa<void> ocultarBarraDeTitulo(bool botoesVisiveis = false);
  base::Tarefa<Retangulo> limites();
  base::Tarefa<void> definirLimites(Retangulo r);
  base::Tarefa<void> definirTamanho(double largura, double altura);
  base::Tarefa<void> definirPosicao(double x, double y);
  base::Tarefa<void> definirTamanhoMinimo(double largura, double altura);
  base::Tarefa<void> definirTitulo(std::string titulo);
  base::Tarefa<bool> estaMaximizada();
  base::Tarefa<void> maximizar();
  base::Tarefa<void> desmaximizar();
  base::Tarefa<bool> estaVisivel();
  base::Tarefa<void> mostrar();
  base::Tarefa<void> ocultar();
  base::Tarefa<void> focar();
  base::Tarefa<void> minimizar();
  base::Tarefa<void> destruir();
  // Asks to close as the window's close button does.
  base::Tarefa<void> fechar();
  base::Tarefa<void> definirSempreNoTopo(bool ligado);
  // With it on, a close request only raises EventoDaJanela::pedidoDeFechar.
  base::Tarefa<void> definirImpedirFechamento(bool impedir);
  base::Tarefa<bool> impedeFechamento();
  // Completes when the window is realised and may be shown.
  base::Tarefa<void> aguardarProntaParaMostrar();

  base::Ouvivel::Id adicionarOuvinte(std::function<void(EventoDaJanela)> ouvinte);
  void removerOuvinte(base::Ouvivel::Id id);

  // Every display (screen-information plug-in).
  base::Tarefa<std::vector<Tela>> telas();
  // The same, failing when no answer comes within `prazo`.
  base::Tarefa<std::vector<Tela>> telas(std::chrono::milliseconds prazo);
  // Reads the plug-in's list of displays.
  static std::vector<Tela> telasDe(const motor::Valor& lista);
};

} // namespace zerezi
