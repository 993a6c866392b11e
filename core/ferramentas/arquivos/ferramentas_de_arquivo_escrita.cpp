// The bodies that change project files: every write passes the turn vault
// before (through the project's own step, so nothing is written unless the
// before state is kept) and after.
#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/diferencas/diff_de_linhas.hpp"
#include "core/documentos/documentos.hpp"
#include "core/documentos/notebook_jupyter.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/arquivos/patch_estruturado.hpp"
#include "core/ferramentas/arquivos/trecho_de_edicao.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/acesso_remoto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/projetos/formato_texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

std::vector<std::uint8_t> escritaBytes(const std::string& texto) { return {texto.begin(), texto.end()}; }

// The old bytes as text, a byte-order mark kept; bad bytes pass as they are.
std::string escritaTextoAntigo(const std::vector<std::uint8_t>& bytes) {
  try {
    return formato_texto::decodificarTextoComBom(bytes);
  } catch (const formato_texto::TextoInvalido&) {
    return std::string(bytes.begin(), bytes.end());
  }
}

bool escritaVerdadeiro(const nlohmann::ordered_json& args, const char* chave) {
  if (!args.is_object()) return false;
  auto it = args.find(chave);
  if (it == args.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_string()) {
    std::string s = base::aparar(it->get<std::string>());
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s == "true";
  }
  return false;
}

// The project's step before a write, recording the before state in the vault.
AntesDeGravar escritaAntes(const ChamadaDeFerramenta& chamada, std::string resolvido,
                           std::shared_ptr<std::string> antigo = nullptr) {
  auto guardar = chamada.guardarAntes;
  return [guardar, resolvido, antigo](bool existia, std::vector<std::uint8_t> bytes) -> base::Tarefa<void> {
    if (antigo) *antigo = existia ? escritaTextoAntigo(bytes) : std::string();
    if (!guardar) co_return;
    std::string antigos(bytes.begin(), bytes.end());
    co_await guardar(resolvido, existia, std::move(antigos));
  };
}

// The project index reads a changed or removed file again at its next map.
void escritaInvalidar(const ChamadaDeFerramenta& chamada, const std::string& resolvido) {
  InteligenciaProjeto::instance().invalidar(Projetos::instance().resolverProjeto(chamada.projeto), resolvido);
}

base::Tarefa<void> escritaDepois(const ChamadaDeFerramenta& chamada, const std::string& resolvido,
                                 const std::string& texto) {
  escritaInvalidar(chamada, resolvido);
  if (chamada.guardarDepois) co_await chamada.guardarDepois(resolvido, texto);
  if (chamada.conferir) chamada.conferir();
}

// Removes a file of a local project on the model's behalf: the write gate,
// the fence, no links on the path, the expected state and the person's
// approval, as a write passes them; `antes` runs before anything is removed.
base::Tarefa<void> escritaRemover(const std::string& caminho, const ChamadaDeFerramenta& chamada,
                                  std::optional<EstadoVisto> esperado, AntesDeGravar antes) {
  auto& p = Projetos::instance();
  const auto alvo = p.resolverProjeto(chamada.projeto);
  const std::string resolvido = p.resolver(caminho, chamada.projeto, true);
  if (alvo && alvo->onde != OndeMora::local) {
    // SSH and LAN folders go through the project's own removal, with its client.
    auto ligar = ferramentas::_ligacoesDoProjeto(chamada.conversaId, alvo);
    const Ligacoes ligacoes = co_await std::move(ligar);
    auto remover = p.remover(caminho, chamada.projeto,
                             {.estadoEsperado = esperado, .validar = chamada.conferir, .porIA = true,
                              .ligacoes = ligacoes, .antesDeRemover = std::move(antes)});
    co_await std::move(remover);
    escritaInvalidar(chamada, resolvido);
    co_return;
  }
  co_await p.portao.exigir(resolvido);
  if (!alvo) throw std::runtime_error("Remover arquivos só é possível em pastas deste aparelho por enquanto.");
  if (!confinamento::dentroDaRaiz(resolvido, alvo->caminho) || !p.portao.dentroDaCerca(resolvido))
    throw ErroDeEstadoDoArquivo("Fora da pasta do projeto: " + resolvido);
  p.conferirCaminhoSemLinks(resolvido, alvo);
  const EstadoVisto atual = co_await p._estadoAtual(resolvido, alvo);
  if (!atual.existia) throw std::runtime_error("Arquivo não encontrado: " + resolvido);
  if (esperado) Projetos::_conferirMesmoEstado(*esperado, atual);
  if (antes) co_await antes(true, atual.bytes);
  co_await p._aprovarMudanca(resolvido, atual, std::nullopt, true, alvo);
  // Nothing may have changed while the person was asked.
  p.conferirCaminhoSemLinks(resolvido, alvo);
  const EstadoVisto agora = co_await p._estadoAtual(resolvido, alvo);
  Projetos::_conferirMesmoEstado(atual, agora);
  std::error_code erro;
  if (!std::filesystem::remove(resolvido, erro) || erro)
    throw std::runtime_error("Não consegui remover " + resolvido + ": " + erro.message());
  escritaInvalidar(chamada, resolvido);
  co_await p.portao.anotar(resolvido, "removido");
}

// The turn's record of a file the tool removed.
base::Tarefa<void> escritaAusenciaDepois(const ChamadaDeFerramenta& chamada, const std::string& resolvido) {
  const std::string turno = base::aparar(chamada.mensagemId);
  if (turno.empty()) co_return;
  auto& cofre = Checkpoints::instance();
  auto registro = cofre.recuperarTurno(turno);
  if (!registro) co_return;
  cofre.guardarAusenciaDepois(*registro, resolvido);
  if (chamada.aoAtualizarCheckpoint) co_await chamada.aoAtualizarCheckpoint(*registro);
  if (chamada.conferir) chamada.conferir();
}

std::string escritaContagem(const ferramentas::ContagemDeLinhas& c) {
  return "(+" + std::to_string(c.adicionadas) + " -" + std::to_string(c.removidas) + ")";
}

base::Tarefa<RespostaFerramenta> escreverArquivo(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string caminho = ferramentas::textoDoArgumento(args, "caminho");
  std::string conteudo = ferramentas::textoDoArgumento(args, "conteudo");
  auto& p = Projetos::instance();
  const std::string resolvido = p.resolver(caminho, chamada.projeto, true);
  if (numero_de_linha::pareceNumeracaoDeLeitura(conteudo))
    throw std::invalid_argument("O conteúdo veio com o número de linha da leitura na frente de cada linha (número "
                                "+ TAB). Isso não faz parte do arquivo: mande o conteúdo sem a numeração.");
  auto antigo = std::make_shared<std::string>();
  auto escrito = std::make_shared<std::string>(conteudo);
  OpcoesDeGravarTexto o;
  o.adaptarFormato = true;
  o.porIA = true;
  o.aoPrepararTexto = [escrito](const std::string& t) { *escrito = t; };
  o.antesDeGravar = escritaAntes(chamada, resolvido, antigo);
  o.ligacoes = co_await ferramentas::_ligacoesDoProjeto(chamada.conversaId, chamada.projeto);
  co_await p.gravar(caminho, conteudo, chamada.projeto, std::move(o));
  co_await escritaDepois(chamada, resolvido, *escrito);
  const auto c = ferramentas::_contarLinhas(*antigo, *escrito);
  const std::string base = ferramentas::_base(caminho);
  Acao a;
  a.nome = pedido.nome;
  a.ok = true;
  a.rotulo = (antigo->empty() ? "Criado " : "Editado ") + base;
  a.texto = "Gravado: " + resolvido + " " + escritaContagem(c);
  a.detalhe = resolvido;
  a.adicionadas = c.adicionadas;
  a.removidas = c.removidas;
  a.diff = ferramentas::montarDiff(*antigo, *escrito);
  co_return a.paraOModelo(pedido.id);
}

base::Tarefa<RespostaFerramenta> editarArquivo(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string caminho = ferramentas::textoDoArgumento(args, "caminho");
  std::string antigo = ferramentas::textoDoArgumento(args, "trecho_antigo");
  std::string novo = ferramentas::textoDoArgumento(args, "trecho_novo");
  const bool todas = escritaVerdadeiro(args, "substituir_todas");
  auto& p = Projetos::instance();
  const std::string resolvido = p.resolver(caminho, chamada.projeto, true);
  AntesDeGravar antes = escritaAntes(chamada, resolvido);
  const Ligacoes ligacoes = co_await ferramentas::_ligacoesDoProjeto(chamada.conversaId, chamada.projeto);
  const auto r = co_await p.editar(caminho, antigo, novo, std::move(antes), chamada.projeto, ligacoes, todas);
  co_await escritaDepois(chamada, resolvido, r.conteudo);
  if (r.tirouNumeracao) {
    if (auto sem = numero_de_linha::semNumeroDeLinha(antigo)) antigo = *sem;
    if (auto sem = numero_de_linha::semNumeroDeLinha(novo)) novo = *sem;
  }
  auto c = ferramentas::_contarLinhas(antigo, novo);
  c.adicionadas *= r.trocas;
  c.removidas *= r.trocas;
  const std::string base = ferramentas::_base(caminho);
  Acao a;
  a.nome = pedido.nome;
  a.ok = true;
  a.rotulo = "Editou " + base + (r.trocas >= 2 ? " (" + std::to_string(r.trocas) + " trocas)" : "");
  a.texto = "Editado: " + resolvido + " " + escritaContagem(c);
  if (r.trocas >= 2) a.texto += "\n" + std::to_string(r.trocas) + " ocorrências trocadas.";
  if (r.tirouNumeracao)
    a.texto += "\nAviso: o trecho veio com o número de linha da leitura na frente; tirei antes de trocar. Não copie "
               "a numeração.";
  a.detalhe = resolvido;
  a.adicionadas = c.adicionadas;
  a.removidas = c.removidas;
  a.diff = ferramentas::montarDiff(antigo, novo);
  co_return a.paraOModelo(pedido.id);
}

base::Tarefa<RespostaFerramenta> removerArquivo(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const std::string caminho = ferramentas::textoDoArgumento(pedido.argumentos.json(), "caminho");
  auto& p = Projetos::instance();
  const std::string resolvido = p.resolver(caminho, chamada.projeto, true);
  auto antigo = std::make_shared<std::string>();
  AntesDeGravar antes = escritaAntes(chamada, resolvido, antigo);
  co_await escritaRemover(caminho, chamada, std::nullopt, std::move(antes));
  co_await escritaAusenciaDepois(chamada, resolvido);
  const auto c = ferramentas::_contarLinhas(*antigo, "");
  Acao a;
  a.nome = pedido.nome;
  a.ok = true;
  a.rotulo = "Removeu " + ferramentas::_base(caminho);
  a.texto = "Removido: " + resolvido + " (-" + std::to_string(c.removidas) + ")";
  a.detalhe = resolvido;
  a.adicionadas = 0;
  a.removidas = c.removidas;
  a.diff = ferramentas::montarDiff(*antigo, "");
  co_return a.paraOModelo(pedido.id);
}

struct PatchAplicado {
  ArquivoDoPatch entrada;
  std::string resolvido;
};

base::Tarefa<RespostaFerramenta> aplicarPatch(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const nlohmann::ordered_json alteracoes =
      args.is_object() && args.contains("alteracoes") ? args["alteracoes"] : nlohmann::ordered_json();
  const auto caminhos = PatchEstruturado::caminhos(alteracoes);
  auto& p = Projetos::instance();
  const Ligacoes ligacoes = co_await ferramentas::_ligacoesDoProjeto(chamada.conversaId, chamada.projeto);
  const OpcoesDeAcesso pelaIa{.porIA = true, .ligacoes = ligacoes};
  std::map<std::string, std::optional<std::string>> atuais;
  std::map<std::string, std::string> padroes;
  std::set<std::string> comBom;
  std::map<std::string, std::string> resolvidos;
  for (const auto& c : caminhos) {
    resolvidos[c] = p.resolver(c, chamada.projeto, true);
    const bool existe = co_await p.existe(c, chamada.projeto, pelaIa);
    if (existe) {
      const auto bytes = co_await p.lerBytes(c, chamada.projeto, pelaIa);
      atuais[c] = escritaTextoAntigo(bytes);
    } else {
      atuais[c] = std::nullopt;
      const auto formato = co_await p.formatoParaArquivoNovo(c, chamada.projeto);
      padroes[c] = formato.quebra;
      if (formato.bom) comBom.insert(c);
    }
    if (chamada.conferir) chamada.conferir();
  }
  const auto plano = PatchEstruturado::planejar(alteracoes, atuais, padroes, comBom);
  if (plano.empty()) throw std::invalid_argument("O patch não altera nenhum arquivo.");

  std::vector<PatchAplicado> aplicados;
  std::string falha;
  for (const auto& e : plano) {
    const std::string& resolvido = resolvidos[e.caminho];
    try {
      OpcoesDeGravarTexto o;
      o.adaptarFormato = false;
      o.porIA = true;
      const EstadoVisto esperado{e.antes ? escritaBytes(*e.antes) : std::vector<std::uint8_t>{}, e.antes.has_value()};
      if (!e.depois) {
        AntesDeGravar antes = escritaAntes(chamada, resolvido);
        co_await escritaRemover(e.caminho, chamada, esperado, std::move(antes));
        aplicados.push_back({e, resolvido});
        co_await escritaAusenciaDepois(chamada, resolvido);
      } else {
        o.estadoEsperado = esperado;
        o.antesDeGravar = escritaAntes(chamada, resolvido);
        o.ligacoes = ligacoes;
        co_await p.gravar(e.caminho, *e.depois, chamada.projeto, std::move(o));
        aplicados.push_back({e, resolvido});
        co_await escritaDepois(chamada, resolvido, *e.depois);
      }
    } catch (const EdicaoEncerrada&) {
      // A closed turn stops here; the vault still holds the before states.
      throw;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& x) {
      falha = x.what();
    }
    if (!falha.empty()) break;
  }
  if (!falha.empty()) {
    std::vector<std::string> falhasAoRestaurar;
    for (auto it = aplicados.rbegin(); it != aplicados.rend(); ++it) {
      const auto& e = it->entrada;
      try {
        if (!e.antes) {
          // A file the batch created goes again, unless it changed since.
          const bool existe = co_await p.existe(e.caminho, chamada.projeto, pelaIa);
          std::optional<EstadoVisto> criado = EstadoVisto{escritaBytes(*e.depois), true};
          if (existe) co_await escritaRemover(e.caminho, chamada, std::move(criado), AntesDeGravar{});
        } else {
          OpcoesDeGravarTexto o;
          o.adaptarFormato = false;
          o.porIA = true;
          o.estadoEsperado = e.depois ? EstadoVisto{escritaBytes(*e.depois), true} : EstadoVisto{};
          o.ligacoes = ligacoes;
          co_await p.gravar(e.caminho, *e.antes, chamada.projeto, std::move(o));
          escritaInvalidar(chamada, it->resolvido);
        }
      } catch (const std::exception& x) {
        falhasAoRestaurar.push_back(e.caminho + ": " + x.what());
      }
    }
    std::string nota = "O lote foi restaurado.";
    if (!falhasAoRestaurar.empty()) {
      nota = "O checkpoint preserva o estado anterior. Falhas ao restaurar: ";
      for (std::size_t i = 0; i < falhasAoRestaurar.size(); ++i) nota += (i ? "; " : "") + falhasAoRestaurar[i];
    }
    throw std::runtime_error("Falha durante o patch: " + falha + " " + nota);
  }

  int adicionadas = 0, removidas = 0;
  std::string diff, detalhe;
  for (const auto& a : aplicados) {
    const auto c = ferramentas::_contarLinhas(a.entrada.antes.value_or(""), a.entrada.depois.value_or(""));
    adicionadas += c.adicionadas;
    removidas += c.removidas;
    if (!diff.empty()) diff += "\n";
    diff += "--- " + a.entrada.caminho + "\n" +
            ferramentas::montarDiff(a.entrada.antes.value_or(""), a.entrada.depois.value_or(""));
    if (!detalhe.empty()) detalhe += "\n";
    detalhe += a.resolvido;
  }
  Acao a;
  a.nome = pedido.nome;
  a.ok = true;
  a.rotulo = std::string(t("Aplicou alterações")) + " (" + std::to_string(aplicados.size()) + ")";
  a.texto = "Patch aplicado em " + std::to_string(aplicados.size()) + " arquivo(s) (+" + std::to_string(adicionadas) +
            " -" + std::to_string(removidas) + ").";
  a.detalhe = detalhe;
  a.diff = diff;
  a.adicionadas = adicionadas;
  a.removidas = removidas;
  co_return a.paraOModelo(pedido.id);
}

// A text argument that was sent (null counts as not sent).
std::optional<std::string> escritaTextoOpcional(const nlohmann::ordered_json& args, const char* chave) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(chave);
  if (it == args.end() || it->is_null()) return std::nullopt;
  return ferramentas::textoDoArgumento(args, chave);
}

base::Tarefa<RespostaFerramenta> editarNotebook(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string caminho = base::aparar(ferramentas::textoDoArgumento(args, "caminho"));
  if (Documentos::extensaoDe(caminho) != "ipynb")
    throw std::invalid_argument("editar_notebook só abre notebooks .ipynb. Para outros arquivos use editar_arquivo.");
  auto& p = Projetos::instance();
  const std::string resolvido = p.resolver(caminho, chamada.projeto, true);
  const std::string acao = base::aparar(ferramentas::textoDoArgumento(args, "acao"));
  static const std::vector<std::string> acoes{"ler_celulas", "substituir_celula", "inserir_celula", "remover_celula"};
  if (std::find(acoes.begin(), acoes.end(), acao) == acoes.end())
    throw std::invalid_argument("Ação desconhecida: \"" + acao + "\". Use " + acoes[0] + ", " + acoes[1] + ", " +
                                acoes[2] + ", " + acoes[3] + ".");
  const Ligacoes ligacoes = co_await ferramentas::_ligacoesDoProjeto(chamada.conversaId, chamada.projeto);
  const OpcoesDeAcesso pelaIa{.porIA = true, .ligacoes = ligacoes};
  const std::string texto = co_await p.ler(caminho, chamada.projeto, pelaIa);
  if (chamada.conferir) chamada.conferir();
  auto notebook = NotebookJupyter::ler(texto);
  const std::string base = ferramentas::_base(caminho);
  Acao a;
  a.nome = pedido.nome;
  a.ok = true;
  a.detalhe = resolvido;
  if (acao == "ler_celulas") {
    a.rotulo = "Leu " + base;
    a.texto = ferramentas::_paginarSemNumero(notebook.renderizar(), ferramentas::textoDoArgumento(args, "linha_inicial"),
                                             ferramentas::textoDoArgumento(args, "quantidade_linhas"));
    co_return a.paraOModelo(pedido.id);
  }

  std::optional<int> indice;
  if (args.contains("indice") && !args["indice"].is_null())
    indice = Ferramentas::_inteiroPositivo(args["indice"], "indice");
  const auto tipo = escritaTextoOpcional(args, "tipo");
  const auto fonte = escritaTextoOpcional(args, "fonte");
  if (acao != "inserir_celula" && !indice) throw std::invalid_argument(acao + " precisa do indice da célula.");
  if (acao != "remover_celula" && !fonte) throw std::invalid_argument(acao + " precisa da fonte da célula.");
  std::string antes, depois, resumo;
  if (acao == "substituir_celula") {
    antes = notebook.fonteDe(*indice);
    notebook.substituir(*indice, *fonte, tipo);
    depois = *fonte;
    resumo = "Célula " + std::to_string(*indice) + " substituída";
  } else if (acao == "inserir_celula") {
    notebook.inserir(indice, *fonte, tipo);
    depois = *fonte;
    resumo = "Célula inserida na posição " + std::to_string(indice ? *indice : notebook.quantidade());
  } else {
    antes = notebook.remover(*indice);
    resumo = "Célula " + std::to_string(*indice) + " removida";
  }

  const std::string json = notebook.serializar();
  auto escrito = std::make_shared<std::string>(json);
  OpcoesDeGravarTexto o;
  o.porIA = true;
  o.aoPrepararTexto = [escrito](const std::string& t) { *escrito = t; };
  o.antesDeGravar = escritaAntes(chamada, resolvido);
  o.ligacoes = ligacoes;
  co_await p.gravar(caminho, json, chamada.projeto, std::move(o));
  co_await escritaDepois(chamada, resolvido, *escrito);
  const auto c = ferramentas::_contarLinhas(antes, depois);
  a.rotulo = "Editou " + base;
  a.texto = resumo + " em " + resolvido + " " + escritaContagem(c) + ". O notebook agora tem " +
            std::to_string(notebook.quantidade()) + " célula(s).";
  a.adicionadas = c.adicionadas;
  a.removidas = c.removidas;
  a.diff = ferramentas::montarDiff(antes, depois);
  co_return a.paraOModelo(pedido.id);
}


} // namespace

void registrarFerramentasDeEscrita() {
  registrarCorpoDoCatalogo("escrever_arquivo", escreverArquivo);
  registrarCorpoDoCatalogo("editar_arquivo", editarArquivo);
  registrarCorpoDoCatalogo("aplicar_patch", aplicarPatch);
  registrarCorpoDoCatalogo("remover_arquivo", removerArquivo);
  registrarCorpoDoCatalogo("editar_notebook", editarNotebook);
}

} // namespace zerezi
