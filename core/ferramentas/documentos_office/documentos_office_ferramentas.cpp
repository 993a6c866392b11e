// Each body checks the file kind and the request's shape before anything is
// read, builds or transforms the bytes on a worker, and writes them through
// the project with the turn vault's steps before and after.
#include "core/ferramentas/documentos_office/documentos_office_ferramentas.hpp"

#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/documentos_office/documentos_office.hpp"
#include "core/documentos_office/planilhas_excel.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kMaximoDeCelulasPorCriacao = 100000;

enum class TipoOffice { planilha, documento, apresentacao };

void officeConferirTipo(const std::string& caminho, TipoOffice tipo) {
  const std::string minusculo = base::minusculasAscii(caminho);
  switch (tipo) {
  case TipoOffice::planilha:
    if (!minusculo.ends_with(".xlsx")) throw std::invalid_argument("A planilha precisa terminar em .xlsx.");
    break;
  case TipoOffice::documento:
    if (!minusculo.ends_with(".docx")) throw std::invalid_argument("O documento precisa terminar em .docx.");
    break;
  case TipoOffice::apresentacao:
    if (!minusculo.ends_with(".pptx")) throw std::invalid_argument("A apresentação precisa terminar em .pptx.");
    break;
  }
}

Json officeArgumento(const Json& args, const char* chave) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(chave);
  return it == args.end() ? Json(nullptr) : *it;
}

// The list's objects copied as they go to the writer; `falha` for any other element.
Json officeObjetos(const Json& lista, const char* falha) {
  Json r = Json::array();
  for (const auto& e : lista) {
    if (!e.is_object()) throw std::invalid_argument(falha);
    Json copia = Json::object();
    for (auto it = e.begin(); it != e.end(); ++it) copia[it.key()] = it.value();
    r.push_back(std::move(copia));
  }
  return r;
}

std::vector<std::uint8_t> officeBytes(const std::string& s) { return {s.begin(), s.end()}; }

// The vault's before step for a path: the old bytes, and whether a file was there.
AntesDeGravar officeAntes(const ChamadaDeFerramenta& chamada, std::string resolvido,
                          std::shared_ptr<bool> existia = nullptr) {
  auto guardar = chamada.guardarAntes;
  return [guardar, resolvido, existia](bool havia, std::vector<std::uint8_t> bytes) -> base::Tarefa<void> {
    if (existia) *existia = havia;
    if (!guardar) co_return;
    std::string antigos(bytes.begin(), bytes.end());
    co_await guardar(resolvido, havia, std::move(antigos));
  };
}

base::Tarefa<void> officeDepois(const ChamadaDeFerramenta& chamada, const std::string& resolvido,
                                const std::vector<std::uint8_t>& bytes) {
  InteligenciaProjeto::instance().invalidar(Projetos::instance().resolverProjeto(chamada.projeto), resolvido);
  if (chamada.guardarDepois) {
    std::string novos(bytes.begin(), bytes.end());
    co_await chamada.guardarDepois(resolvido, std::move(novos));
  }
  if (chamada.conferir) chamada.conferir();
}

RespostaFerramenta officeResultado(const PedidoFerramenta& pedido, std::string rotulo, std::string texto,
                                   std::string resolvido) {
  Acao a;
  a.nome = pedido.nome;
  a.ok = true;
  a.rotulo = std::move(rotulo);
  a.texto = std::move(texto);
  a.detalhe = std::move(resolvido);
  return a.paraOModelo(pedido.id);
}

// A new file built whole on a worker and written in one step.
base::Tarefa<std::string> officeCriar(const std::string& caminho, const ChamadaDeFerramenta& chamada,
                                      std::function<std::string()> montar, std::string& verbo) {
  auto& p = Projetos::instance();
  const std::string resolvido = p.resolver(caminho, chamada.projeto, true);
  auto trabalho = base::emTrabalhador(std::move(montar));
  const std::string bytes = co_await trabalho;
  if (chamada.conferir) chamada.conferir();
  auto existia = std::make_shared<bool>(false);
  OpcoesDeGravarBytes o;
  o.porIA = true;
  o.antesDeGravar = officeAntes(chamada, resolvido, existia);
  auto novos = officeBytes(bytes);
  auto gravacao = p.gravarBytes(caminho, novos, chamada.projeto, std::move(o));
  co_await std::move(gravacao);
  co_await officeDepois(chamada, resolvido, novos);
  verbo = *existia ? "Substituiu" : "Criou";
  co_return resolvido;
}

// An existing file read, transformed on a worker and written back; a failed
// transform leaves it as it was.
base::Tarefa<std::string> officeEditar(const std::string& caminho, const ChamadaDeFerramenta& chamada,
                                       std::function<std::string(const std::string&)> transformar) {
  auto& p = Projetos::instance();
  const std::string resolvido = p.resolver(caminho, chamada.projeto, true);
  Projetos::Transformacao t = [transformar](std::vector<std::uint8_t> antigos)
      -> base::Tarefa<std::vector<std::uint8_t>> {
    auto trabalho = base::emTrabalhador([transformar, b = std::string(antigos.begin(), antigos.end())] {
      return transformar(b);
    });
    const std::string novos = co_await trabalho;
    co_return officeBytes(novos);
  };
  AntesDeGravar antes = officeAntes(chamada, resolvido);
  auto edicao = p.editarBytes(caminho, std::move(t), std::move(antes), chamada.projeto);
  auto novos = co_await std::move(edicao);
  co_await officeDepois(chamada, resolvido, novos);
  co_return resolvido;
}

base::Tarefa<RespostaFerramenta> criarPlanilha(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const Json args = pedido.argumentos.json();
  const std::string caminho = ferramentas::textoDoArgumento(args, "caminho");
  officeConferirTipo(caminho, TipoOffice::planilha);
  const Json dados = officeArgumento(args, "dados");
  if (!dados.is_array()) throw std::invalid_argument("dados precisa ser uma lista de linhas.");
  std::size_t celulas = 0;
  for (const auto& linha : dados) {
    if (!linha.is_array()) throw std::invalid_argument("Cada linha de dados precisa ser uma lista.");
    celulas += linha.size();
    if (celulas > kMaximoDeCelulasPorCriacao)
      throw std::invalid_argument("A planilha passa do limite de 100 mil células por criação.");
  }
  const Json aba = officeArgumento(args, "aba");
  const std::string nomeDaAba = aba.is_null() ? "Planilha1" : ferramentas::textoDoArgumento(args, "aba");
  std::function<std::string()> montar = [dados, nomeDaAba] { return PlanilhasExcel::criar(dados, nomeDaAba); };
  std::string verbo;
  auto criacao = officeCriar(caminho, chamada, std::move(montar), verbo);
  const std::string resolvido = co_await std::move(criacao);
  co_return officeResultado(pedido, verbo + " planilha " + ferramentas::_base(caminho),
                            "Planilha gravada: " + resolvido + " (" + std::to_string(dados.size()) + " linhas, " +
                                std::to_string(celulas) + " células).",
                            resolvido);
}

base::Tarefa<RespostaFerramenta> editarPlanilha(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const Json args = pedido.argumentos.json();
  const std::string caminho = ferramentas::textoDoArgumento(args, "caminho");
  officeConferirTipo(caminho, TipoOffice::planilha);
  const Json lista = officeArgumento(args, "alteracoes");
  if (!lista.is_array() || lista.empty() || lista.size() > 10000)
    throw std::invalid_argument("alteracoes precisa ter entre 1 e 10 mil células.");
  const Json alteracoes = officeObjetos(lista, "Cada alteração precisa ser um objeto.");
  const std::string aba = ferramentas::textoDoArgumento(args, "aba");
  std::function<std::string(const std::string&)> transformar = [alteracoes, aba](const std::string& b) {
    return PlanilhasExcel::editar(b, alteracoes, aba);
  };
  auto edicao = officeEditar(caminho, chamada, std::move(transformar));
  const std::string resolvido = co_await std::move(edicao);
  co_return officeResultado(pedido, "Editou planilha " + ferramentas::_base(caminho),
                            "Planilha editada: " + resolvido + " (" + std::to_string(alteracoes.size()) +
                                " células alteradas).",
                            resolvido);
}

base::Tarefa<RespostaFerramenta> criarDocumento(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const Json args = pedido.argumentos.json();
  const std::string caminho = ferramentas::textoDoArgumento(args, "caminho");
  officeConferirTipo(caminho, TipoOffice::documento);
  const std::string conteudo = ferramentas::textoDoArgumento(args, "conteudo");
  const std::string titulo = officeArgumento(args, "titulo").is_null() ? ferramentas::_base(caminho)
                                                                         : ferramentas::textoDoArgumento(args, "titulo");
  std::function<std::string()> montar = [conteudo, titulo] { return DocumentosOffice::criarWord(conteudo, titulo); };
  std::string verbo;
  auto criacao = officeCriar(caminho, chamada, std::move(montar), verbo);
  const std::string resolvido = co_await std::move(criacao);
  co_return officeResultado(pedido, verbo + " documento " + ferramentas::_base(caminho),
                            "Documento Word gravado: " + resolvido + ".", resolvido);
}

base::Tarefa<RespostaFerramenta> editarDocumento(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const Json args = pedido.argumentos.json();
  const std::string caminho = ferramentas::textoDoArgumento(args, "caminho");
  officeConferirTipo(caminho, TipoOffice::documento);
  Json lista = officeArgumento(args, "substituicoes");
  if (lista.is_null()) lista = Json::array();
  if (!lista.is_array() || lista.size() > 500)
    throw std::invalid_argument("substituicoes precisa ser uma lista de até 500 trocas.");
  const Json substituicoes = officeObjetos(lista, "Cada substituição precisa ser um objeto.");
  const std::string acrescentar = ferramentas::textoDoArgumento(args, "acrescentar");
  std::function<std::string(const std::string&)> transformar = [substituicoes, acrescentar](const std::string& b) {
    return DocumentosOffice::editarWord(b, substituicoes, acrescentar);
  };
  auto edicao = officeEditar(caminho, chamada, std::move(transformar));
  const std::string resolvido = co_await std::move(edicao);
  const std::string n = std::to_string(substituicoes.size());
  co_return officeResultado(pedido, "Editou documento " + ferramentas::_base(caminho),
                            base::aparar(acrescentar).empty()
                                ? "Documento Word editado: " + resolvido + " (" + n + " trocas)."
                                : "Documento Word editado: " + resolvido + " (" + n +
                                      " trocas e conteúdo acrescentado).",
                            resolvido);
}

base::Tarefa<RespostaFerramenta> criarApresentacao(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const Json args = pedido.argumentos.json();
  const std::string caminho = ferramentas::textoDoArgumento(args, "caminho");
  officeConferirTipo(caminho, TipoOffice::apresentacao);
  const Json lista = officeArgumento(args, "slides");
  if (!lista.is_array() || lista.empty() || lista.size() > 200)
    throw std::invalid_argument("slides precisa ter entre 1 e 200 itens.");
  const Json slides = officeObjetos(lista, "Cada slide precisa ser um objeto.");
  const std::string titulo = officeArgumento(args, "titulo").is_null() ? ferramentas::_base(caminho)
                                                                         : ferramentas::textoDoArgumento(args, "titulo");
  std::function<std::string()> montar = [slides, titulo] { return DocumentosOffice::criarPowerPoint(slides, titulo); };
  std::string verbo;
  auto criacao = officeCriar(caminho, chamada, std::move(montar), verbo);
  const std::string resolvido = co_await std::move(criacao);
  co_return officeResultado(pedido, verbo + " apresentação " + ferramentas::_base(caminho),
                            "PowerPoint gravado: " + resolvido + " (" + std::to_string(slides.size()) + " slides).",
                            resolvido);
}

base::Tarefa<RespostaFerramenta> editarApresentacao(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const Json args = pedido.argumentos.json();
  const std::string caminho = ferramentas::textoDoArgumento(args, "caminho");
  officeConferirTipo(caminho, TipoOffice::apresentacao);
  const Json lista = officeArgumento(args, "substituicoes");
  if (!lista.is_array() || lista.empty() || lista.size() > 500)
    throw std::invalid_argument("substituicoes precisa ter entre 1 e 500 trocas.");
  const Json substituicoes = officeObjetos(lista, "Cada substituição precisa ser um objeto.");
  std::function<std::string(const std::string&)> transformar = [substituicoes](const std::string& b) {
    return DocumentosOffice::editarPowerPoint(b, substituicoes);
  };
  auto edicao = officeEditar(caminho, chamada, std::move(transformar));
  const std::string resolvido = co_await std::move(edicao);
  co_return officeResultado(pedido, "Editou apresentação " + ferramentas::_base(caminho),
                            "PowerPoint editado: " + resolvido + " (" + std::to_string(substituicoes.size()) +
                                " trocas).",
                            resolvido);
}


} // namespace

void registrarFerramentasDeOffice() {
  registrarCorpoDoCatalogo("criar_planilha", criarPlanilha);
  registrarCorpoDoCatalogo("editar_planilha", editarPlanilha);
  registrarCorpoDoCatalogo("criar_documento", criarDocumento);
  registrarCorpoDoCatalogo("editar_documento", editarDocumento);
  registrarCorpoDoCatalogo("criar_apresentacao", criarApresentacao);
  registrarCorpoDoCatalogo("editar_apresentacao", editarApresentacao);
}

} // namespace zerezi
