#include "core/ferramentas/navegacao/pesquisa_internet.hpp"

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"

namespace zerezi {
namespace {

base::Tarefa<RespostaFerramenta> pesquisarInternet(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string consulta = base::aparar(ferramentas::textoDoArgumento(args, "consulta"));
  const auto it = args.is_object() ? args.find("limite") : args.end();
  const int limite = Ferramentas::_fazer_limitado(it != args.end() ? *it : nlohmann::ordered_json(), 1, 10, 6);

  const std::string pedidoLegivel = "pesquisar na internet por \"" + consulta + "\"";
  auto permissao = ferramentas::autorizar(Capacidade::navegador, pedidoLegivel);
  co_await std::move(permissao);

  auto& web = PesquisaWeb::instance();
  std::string servidor = "Zerezi";
  nlohmann::ordered_json resultados = nlohmann::ordered_json::array();
  if (const std::optional<ServidorPesquisa> escolhido = web.servidorAtivo()) {
    servidor = escolhido->nome;
    auto busca = web.pesquisar(consulta, limite);
    const std::vector<ResultadoPesquisa> achados = co_await std::move(busca);
    for (const auto& r : achados)
      resultados.push_back(
          nlohmann::ordered_json{{"titulo", r.titulo}, {"url", r.url}, {"trecho", r.trecho}, {"fonte", r.fonte}});
  } else {
    const auto naConta = Ferramentas::instance().pesquisarNaConta;
    if (!naConta) throw FalhaPesquisa("Entre na conta Zerezi ou configure um servidor de pesquisa.");
    auto busca = naConta(consulta, limite);
    const nlohmann::json daConta = co_await std::move(busca);
    resultados = nlohmann::ordered_json::parse(daConta.dump());
  }
  if (chamada.conferir) chamada.conferir();

  const nlohmann::ordered_json resposta{
      {"consulta", consulta},
      {"servidor", servidor},
      {"resultados", std::move(resultados)},
      {"instrucao", "Use somente fontes relevantes desta lista e cite as URLs utilizadas."}};
  Acao a;
  a.nome = pedido.nome;
  a.ok = true;
  a.rotulo = "Pesquisou " + consulta;
  a.texto = resposta.dump();
  a.detalhe = servidor;
  co_return a.paraOModelo(pedido.id);
}

} // namespace

void registrarPesquisaNaInternet() {
  registrarCorpoDoCatalogo("pesquisar_internet", pesquisarInternet);
}

} // namespace zerezi
