// The native side of device control on this desktop, each blocking call on
// a worker so the main loop keeps answering the accessibility bus for our
// own windows.
#include <nlohmann/json.hpp>

#include "core/controle_aparelho/controle_aparelho.hpp"
#include "plataforma/controle_aparelho_linux.hpp"

namespace zerezi {

void ligarControleAparelhoDaPlataforma() {
  namespace nativo = plataforma::controle_aparelho;
  auto lado = [](std::string metodo, nlohmann::json argumento) -> base::Tarefa<nlohmann::json> {
    struct Saida {
      nlohmann::json resposta;
      bool recusada = false;
      std::optional<std::string> mensagem;
    };
    auto trabalho = [metodo, argumento = std::move(argumento)] {
      Saida s;
      try {
        s.resposta = metodo == "observar" ? nativo::observar() : nativo::agir(argumento);
      } catch (const nativo::Recusa& r) {
        s.recusada = true;
        s.mensagem = r.mensagem();
      }
      return s;
    };
    Saida s = co_await base::emTrabalhador(std::move(trabalho));
    if (s.recusada) throw ErroDaPlataforma(std::move(s.mensagem));
    co_return std::move(s.resposta);
  };
  ControleAparelho::instance().usarLadoNativo(std::move(lado), nativo::disponivel());
}

} // namespace zerezi
