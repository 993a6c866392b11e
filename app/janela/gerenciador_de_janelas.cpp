#include "app/janela/gerenciador_de_janelas.hpp"

#include <stdexcept>

#include "motor/mensageiro.hpp"

namespace zerezi {

namespace {
[[noreturn]] void indisponivel() { throw std::runtime_error("gerenciador de janelas indisponível"); }
} // namespace

GerenciadorDeJanelas& GerenciadorDeJanelas::instance() {
  static GerenciadorDeJanelas g;
  return g;
}

void GerenciadorDeJanelas::usarMensageiro(const motor::Mensageiro&) {}
base::Tarefa<void> GerenciadorDeJanelas::garantirIniciado() { co_return; }
base::Tarefa<void> GerenciadorDeJanelas::ocultarBarraDeTitulo(bool) { indisponivel(); co_return; }
base::Tarefa<Retangulo> GerenciadorDeJanelas::limites() { indisponivel(); co_return Retangulo{}; }
base::Tarefa<void> GerenciadorDeJanelas::definirLimites(Retangulo) { indisponivel(); co_return; }
base::Tarefa<void> GerenciadorDeJanelas::definirTamanho(double, double) { indisponivel(); co_return; }
base::Tarefa<void> GerenciadorDeJanelas::definirTamanhoMinimo(double, double) { indisponivel(); co_return; }
base::Tarefa<void> GerenciadorDeJanelas::definirTitulo(std::string) { indisponivel(); co_return; }
base::Tarefa<bool> GerenciadorDeJanelas::estaMaximizada() { indisponivel(); co_return false; }
base::Tarefa<void> GerenciadorDeJanelas::maximizar() { indisponivel(); co_return; }
base::Tarefa<bool> GerenciadorDeJanelas::estaVisivel() { indisponivel(); co_return false; }
base::Tarefa<void> GerenciadorDeJanelas::mostrar() { indisponivel(); co_return; }
base::Tarefa<void> GerenciadorDeJanelas::ocultar() { indisponivel(); co_return; }
base::Tarefa<void> GerenciadorDeJanelas::focar() { indisponivel(); co_return; }
base::Tarefa<void> GerenciadorDeJanelas::minimizar() { indisponivel(); co_return; }
base::Tarefa<void> GerenciadorDeJanelas::destruir() { indisponivel(); co_return; }
base::Tarefa<void> GerenciadorDeJanelas::definirImpedirFechamento(bool) { indisponivel(); co_return; }
base::Tarefa<void> GerenciadorDeJanelas::aguardarProntaParaMostrar() { co_return; }
base::Ouvivel::Id GerenciadorDeJanelas::adicionarOuvinte(std::function<void(EventoDaJanela)>) { return 0; }
void GerenciadorDeJanelas::removerOuvinte(base::Ouvivel::Id) {}
base::Tarefa<std::vector<Tela>> GerenciadorDeJanelas::telas() { indisponivel(); co_return std::vector<Tela>{}; }

} // namespace zerezi
