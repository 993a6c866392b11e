#pragma once
// The tool executor: the dispatch of a call to its catalogue tool, and its
// links to the rest of the application: the browser operations the entry
// point gives it and the two services of the application state.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/catalogo_de_ferramentas.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

class Ferramentas {
public:
  static Ferramentas& instance();

  // Runs one call through its catalogue tool. An unknown tool is a failed
  // result the model reads; the tool's own failures are raised.
  base::Tarefa<RespostaFerramenta> atender(PedidoFerramenta pedido, ChamadaDeFerramenta chamada);

  // The active tab's reading for a conversation (none: the open chat), or none.
  using LerAbaAtiva = std::function<base::Tarefa<std::optional<std::string>>(std::optional<std::string> conversaId)>;
  // An action and its arguments; answers the text for the model.
  using AgirNoNavegador = std::function<base::Tarefa<std::string>(std::string acao, nlohmann::json argumentos)>;
  // JSON text {path, mime, bytes} of the stored capture, or none.
  using CapturarAbaAtiva = std::function<base::Tarefa<std::optional<std::string>>()>;
  // Web search through the account's home server: the results as JSON.
  using PesquisarNaCasa = std::function<base::Tarefa<nlohmann::json>(std::string consulta, int limite)>;
  // Delivers a text into another conversation; answers a text for the model.
  using EntregarEmOutroChat =
      std::function<base::Tarefa<std::string>(std::string conversa, std::string texto, std::string origem)>;

  LerAbaAtiva lerAbaAtiva;
  AgirNoNavegador agirNoNavegador;
  CapturarAbaAtiva capturarAbaAtiva;
  PesquisarNaCasa pesquisarNaCasa;
  EntregarEmOutroChat entregarEmOutroChat;
};

} // namespace zerezi
