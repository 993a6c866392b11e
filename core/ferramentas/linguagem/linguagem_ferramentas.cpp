// The seven language-analysis bodies: each asks the project's language
// server (core/inteligencia/lsp.hpp) about one file of a local project; the
// rename writes every touched file through the project registry, with the
// turn checkpoint's steps before and after each write.
#include "core/ferramentas/linguagem/linguagem_ferramentas.hpp"

#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/diferencas/diff_de_linhas.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/entradas_do_catalogo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/inteligencia/lsp.hpp"
#include "core/inteligencia/lsp_diagnosticos.hpp"
#include "core/inteligencia/lsp_resumo.hpp"
#include "core/projetos/formato_texto.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {
namespace {

using nlohmann::ordered_json;

constexpr const char* kLinguagemFerramentas[] = {"linguagem_definicao",    "linguagem_descricao", "linguagem_chamadas",
                                                 "linguagem_diagnosticar", "linguagem_simbolos",  "linguagem_referencias",
                                                 "linguagem_renomear"};

const ordered_json& linguagemArgumento(const ordered_json& args, const char* chave) {
  static const ordered_json nulo;
  if (!args.is_object()) return nulo;
  auto it = args.find(chave);
  return it == args.end() ? nulo : *it;
}

std::string linguagemTextoAntigo(const std::vector<std::uint8_t>& bytes) {
  try {
    return formato_texto::decodificarTextoComBom(bytes);
  } catch (const formato_texto::TextoInvalido&) {
    return std::string(bytes.begin(), bytes.end());
  }
}

Acao linguagemAcao(const std::string& nome, std::string rotulo, std::string texto, std::string detalhe) {
  Acao a;
  a.nome = nome;
  a.ok = true;
  a.rotulo = std::move(rotulo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a;
}

std::string linguagemJson(const ResultadoLsp& r) {
  return r.toJson().json().dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

base::Tarefa<RespostaFerramenta> linguagemAtender(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string& nome = pedido.nome;
  auto& projetos = Projetos::instance();
  const auto projeto = projetos.resolverProjeto(chamada.projeto);
  if (!projeto || projeto->remoto() || projeto->naRede())
    throw std::runtime_error("A análise de linguagem precisa de um projeto local neste computador. Em projeto remoto, "
                             "use o LSP do Quelvo/remote pareado.");
  const std::string raiz = projetos.pastaDeTrabalhoDe(projeto);
  const std::string caminho = base::aparar(ferramentas::textoDoArgumento(args, "caminho"));
  if (caminho.empty()) throw std::invalid_argument("Informe o arquivo do projeto.");
  const bool comPosicao = nome != "linguagem_diagnosticar" && nome != "linguagem_simbolos";
  int linha = 0, coluna = 0;
  if (comPosicao) {
    linha = Ferramentas::_inteiroPositivo(linguagemArgumento(args, "linha"), "linha");
    coluna = Ferramentas::_inteiroPositivo(linguagemArgumento(args, "coluna"), "coluna");
  }

  const Ferramenta* entrada = ferramentaPor(nome);
  const std::string legivel = base::aparar(nome + " " + caminho);
  const Capacidade capacidade = entrada ? entrada->capacidade : Capacidade::arquivos;
  auto permissao = ferramentas::autorizar(capacidade, legivel);
  co_await std::move(permissao);
  if (chamada.conferir) chamada.conferir();

  auto& lsp = Lsp::instance();
  const std::string base = ferramentas::_base(caminho);
  Acao a;
  if (nome == "linguagem_definicao") {
    auto t = lsp.definicao(caminho, linha, coluna, raiz);
    const ResultadoLsp r = co_await std::move(t);
    a = linguagemAcao(nome, "Achou definição em " + base, ResumoLsp::definicao(r.dados.json(), raiz, r.servidor),
                      r.servidor);
  } else if (nome == "linguagem_descricao") {
    auto t = lsp.hover(caminho, linha, coluna, raiz);
    const ResultadoLsp r = co_await std::move(t);
    a = linguagemAcao(nome, "Leu descrição em " + base, ResumoLsp::descricao(r.dados.json(), r.servidor), r.servidor);
  } else if (nome == "linguagem_chamadas") {
    std::string direcao = base::aparar(ferramentas::textoDoArgumento(args, "direcao"));
    if (direcao.empty()) direcao = "ambas";
    auto t = lsp.chamadas(caminho, linha, coluna, raiz, direcao != "saida", direcao != "entrada");
    const ResultadoLsp r = co_await std::move(t);
    a = linguagemAcao(nome, "Mapeou chamadas em " + base, ResumoLsp::chamadas(r.dados.json(), raiz, r.servidor),
                      r.servidor);
  } else if (nome == "linguagem_diagnosticar") {
    auto t = lsp.diagnosticar(caminho, raiz);
    const ResultadoLsp r = co_await std::move(t);
    // The problems panel sees what the model was told.
    DiagnosticosLsp::instance().anotar(Lsp::_alvoLocal(raiz, caminho), r.dados.json());
    a = linguagemAcao(nome, "Diagnosticou " + base, linguagemJson(r), r.servidor);
  } else if (nome == "linguagem_simbolos") {
    auto t = lsp.simbolos(caminho, raiz);
    const ResultadoLsp r = co_await std::move(t);
    a = linguagemAcao(nome, "Leu símbolos de " + base, linguagemJson(r), r.servidor);
  } else if (nome == "linguagem_referencias") {
    auto t = lsp.referencias(caminho, linha, coluna, raiz);
    const ResultadoLsp r = co_await std::move(t);
    a = linguagemAcao(nome, "Encontrou referências em " + base, linguagemJson(r), r.servidor);
  } else {
    const std::string novoNome = base::aparar(ferramentas::textoDoArgumento(args, "novo_nome"));
    auto t = lsp.prepararRenomeacao(caminho, linha, coluna, novoNome, raiz);
    const std::vector<EdicaoLsp> edicoes = co_await std::move(t);
    if (edicoes.empty()) throw std::logic_error("O servidor da linguagem não encontrou referências para renomear.");
    int adicionadas = 0, removidas = 0;
    std::string escritos;
    // A failed write ends the call there: the files before it stay written
    // and recorded in the turn checkpoint, where the person can undo them.
    for (const auto& e : edicoes) {
      auto antigo = std::make_shared<std::string>();
      auto escrito = std::make_shared<std::string>(e.texto);
      auto guardar = chamada.guardarAntes;
      const std::string alvo = e.caminho;
      OpcoesDeGravarTexto o;
      o.adaptarFormato = true;
      o.porIA = true;
      o.aoPrepararTexto = [escrito](const std::string& texto) { *escrito = texto; };
      o.antesDeGravar = [guardar, alvo, antigo](bool existia, std::vector<std::uint8_t> bytes) -> base::Tarefa<void> {
        *antigo = existia ? linguagemTextoAntigo(bytes) : std::string();
        if (!guardar) co_return;
        auto g = guardar(alvo, existia, std::string(bytes.begin(), bytes.end()));
        co_await std::move(g);
      };
      auto gravar = projetos.gravar(alvo, e.texto, chamada.projeto, std::move(o));
      co_await std::move(gravar);
      InteligenciaProjeto::instance().invalidar(projeto, alvo);
      if (chamada.guardarDepois) {
        auto depois = chamada.guardarDepois(alvo, *escrito);
        co_await std::move(depois);
      }
      if (chamada.conferir) chamada.conferir();
      const auto c = ferramentas::_contarLinhas(*antigo, *escrito);
      adicionadas += c.adicionadas;
      removidas += c.removidas;
      escritos += (escritos.empty() ? "" : "\n") + alvo;
    }
    const std::string n = std::to_string(edicoes.size());
    a = linguagemAcao(nome, "Renomeou " + novoNome + " em " + n + " arquivo(s)",
                      "Renomeação semântica aplicada em " + n + " arquivo(s) (+" + std::to_string(adicionadas) + " -" +
                          std::to_string(removidas) + ").",
                      escritos);
    a.adicionadas = adicionadas;
    a.removidas = removidas;
  }
  co_return a.paraOModelo(pedido.id);
}

} // namespace

void registrarFerramentasDeLinguagem() {
  for (const char* nome : kLinguagemFerramentas) {
    registrarCorpoDoCatalogo(nome, linguagemAtender);
  }
}

bool linguagemUsavelNoProjeto(const std::optional<Projeto>& projeto) {
  if (!projeto || projeto->remoto() || projeto->naRede()) return false;
  return !Lsp::instance().capacidadesInstaladas().empty();
}

} // namespace zerezi
