// The tools a route offers: the catalogue, the conversation's MCP servers,
// the notes vault, the inbox and the image tool, filtered by the
// conversation's place and web mode.
#include "app/estado/familias/lista_de_ferramentas.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/turnos/ferramentas/filtro_de_ferramentas.hpp"
#include "core/documentos/cofre_obsidian.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/linguagem/linguagem_ferramentas.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"
#include "core/mcp/mcp.hpp"
#include "core/oficial/turno/ponte_mcp_runtime.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/permissoes/modo_plano.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/registry.hpp"
#include "mensagens/estado/ferramentas_de_mensagens.hpp"

namespace zerezi {

namespace {

using nlohmann::ordered_json;

const std::set<std::string> kDelegacao = {"delegar_em_segundo_plano", "ver_trabalhos_em_segundo_plano",
                                          "orientar_trabalho_em_segundo_plano", "cancelar_trabalho_em_segundo_plano"};
const std::set<std::string> kLinguagem = {"linguagem_diagnosticar", "linguagem_simbolos", "linguagem_referencias",
                                          "linguagem_renomear",     "linguagem_definicao", "linguagem_descricao",
                                          "linguagem_chamadas"};
constexpr const char* kChavesDeImagem[] = {"geracao_imagem", "gera_imagem", "image_generation", "images_generation"};

void juntar(std::vector<FerramentaSpec>& lista, std::vector<FerramentaSpec> mais) {
  for (auto& f : mais) lista.push_back(std::move(f));
}

// The first of the keys present decides; none present says nothing.
std::optional<bool> capacidadeDeImagem(const ordered_json& mapa) {
  if (!mapa.is_object()) return std::nullopt;
  for (const char* chave : kChavesDeImagem) {
    auto it = mapa.find(chave);
    if (it != mapa.end()) return it->is_boolean() && it->get<bool>();
  }
  return std::nullopt;
}

// A worker of a delegated task keeps only the tools its task allows.
std::vector<FerramentaSpec> limitadaAoTrabalhador(std::vector<FerramentaSpec> lista, const Conversation& conversa) {
  if (!conversa.segundoPlano) return lista;
  const Tarefa* tarefa = Tarefas::instance().porConversaFilha(conversa.id());
  if (!tarefa) return lista;
  std::erase_if(lista, [&](const FerramentaSpec& f) { return !tarefa->permiteFerramenta(f.nome); });
  return lista;
}

} // namespace

std::vector<FerramentaSpec> filtrarCatalogo(std::vector<FerramentaSpec> catalogo, const FiltroDoCatalogo& f) {
  std::erase_if(catalogo, [&](const FerramentaSpec& t) {
    if (f.segundoPlano && kDelegacao.contains(t.nome)) return true;
    if (!f.linguagemUsavel && kLinguagem.contains(t.nome)) return true;
    if (!ferramentaDisponivelNestaPlataforma(t.nome)) return true;
    if (f.exclusivo) return false;
    // MCP servers and the web tools never share a conversation.
    if (t.nome == "ler_pagina") return f.mcpAtivo || !f.web;
    if (t.nome == "pesquisar_internet") return f.mcpAtivo || !f.web || !f.pesquisa;
    return false;
  });
  return catalogo;
}

const FerramentaSpec& especDeGerarImagem() {
  static const FerramentaSpec spec{
      "gerar_imagem",
      "Gera uma imagem a partir de uma descrição e a anexa à resposta. Use quando a pessoa pedir para criar, desenhar "
      "ou gerar uma imagem. Não troque de modelo: esta ferramenta usa o motor atual.",
      ValorJson(ordered_json{
          {"type", "object"},
          {"properties",
           {{"prompt", {{"type", "string"}, {"description", "Descrição completa e autocontida da imagem desejada."}}},
            {"size",
             {{"type", "string"},
              {"enum", {"auto", "1024x1024", "1536x1024", "1024x1536"}},
              {"description", "Formato da imagem. Use auto quando não houver pedido."}}}}},
          {"required", {"prompt"}}})};
  return spec;
}

bool modeloPodeGerarImagem(const ProviderProfile& perfil, const std::string& modelo) {
  if (perfil.kind != ProviderKind::openai || !perfil.supportsImageGeneration) return false;
  const auto* info = ModelosDaConversa::informacaoDoModelo(perfil, modelo);
  if (!info) return true;
  if (auto it = info->find("capacidades"); it != info->end()) {
    if (auto r = capacidadeDeImagem(*it)) return *r;
  }
  return capacidadeDeImagem(*info).value_or(true);
}

bool deveUsarFerramentasLocais(ZuNaConversa zu) { return !(zu.podeZu && zu.zu); }

void ligarZonaDoCatalogo() {
  ZonaDoCatalogo::capacidadePermitida = [](Capacidade c) {
    // The account changed under the running turn: nothing of it is offered.
    try {
      return Permissoes::instance().de(c) != Permissao::negar;
    } catch (const EdicaoEncerrada&) {
      return false;
    }
  };
  ZonaDoCatalogo::modoPlanoAtivo = [] { return ModoPlano::ativo(); };
}

void ligarMcpNoExecutor() {
  auto& v = Ferramentas::instance().vizinhos;
  v.mcpMinha = Mcp::minha;
  v.mcpNomeCurto = Mcp::nomeCurto;
  v.mcpExecutar = [](std::string nome, ordered_json argumentos, std::string conversaId) {
    std::optional<std::string> conversa;
    if (!conversaId.empty()) conversa = std::move(conversaId);
    return Mcp::instance().executar(std::move(nome), ValorJson(std::move(argumentos)), std::move(conversa));
  };
}

std::vector<FerramentaSpec> ListaDeFerramentas::ferramentasPara(const ProviderProfile& perfil,
                                                                const std::string& modelo,
                                                                const Conversation& conversa) const {
  const auto& a = app();
  // The official runtime brings its own tools.
  const auto transporte = registry::transportFor(perfil);
  const auto* comFerramentas = dynamic_cast<const TransporteDeFerramentas*>(transporte.get());
  if (!comFerramentas || !comFerramentas->suportaFerramentas(perfil, modelo)) return {};
  if (conversa.zu) return {};

  auto& mcp = Mcp::instance();
  mcp.relerFerramentasSeVelhas();
  const auto ativos = motorDeTurnos(a).mcpsAtivosDe(&conversa);
  const auto oferecidos = motorDeTurnos(a).mcpsOferecidosEm(&conversa);

  FiltroDoCatalogo filtro;
  filtro.segundoPlano = conversa.segundoPlano;
  filtro.linguagemUsavel = linguagemUsavelNoProjeto(Projetos::instance().porNome(conversa.projeto));
  for (const auto& s : motorDeTurnos(a).servidoresMcpExternos()) {
    if (s.exclusivo && std::find(ativos.begin(), ativos.end(), s.slug()) != ativos.end()) {
      filtro.exclusivo = true;
      break;
    }
  }
  filtro.mcpAtivo = !ativos.empty();
  filtro.web = motorDeTurnos(a).pesquisaLigadaEm(&conversa) && motorDeTurnos(a).webPermitidaEm(&conversa);
  filtro.pesquisa = PesquisaWeb::instance().usaServidorPersonalizado() ||
                    (sincronizacaoDaConta(a).syncProvider() && sincronizacaoDaConta(a).conta);

  std::vector<FerramentaSpec> r =
      filtrarCatalogo(especsDoCatalogo(projetosDasConversas(a).modoCodigoDe(&conversa)), filtro);
  // A tool whose body this desktop lacks could only answer that it cannot run.
  std::erase_if(r, [](const FerramentaSpec& f) { return !ferramentaTemCorpo(f.nome); });
  juntar(r, mcp.especsPara(oferecidos));
  // An exclusive server stands alone beside the catalogue.
  if (filtro.exclusivo) return limitadaAoTrabalhador(std::move(r), conversa);
  juntar(r, CofreObsidian::instance().especs());
  juntar(r, FerramentasDeMensagens::instance().especs());
  if (dynamic_cast<const OpenAiCompat*>(comFerramentas) && modeloPodeGerarImagem(perfil, modelo)) {
    r.push_back(especDeGerarImagem());
  }
  return limitadaAoTrabalhador(std::move(r), conversa);
}

std::vector<FerramentaSpec> ListaDeFerramentas::emprestaveisAoRuntimeOficial(const Conversation& conversa) const {
  const auto& a = app();
  if (conversa.zu) return {};
  auto& mcp = Mcp::instance();
  mcp.relerFerramentasSeVelhas();
  std::vector<FerramentaSpec> r;
  for (auto& f : mcp.especsPara(motorDeTurnos(a).mcpsOferecidosEm(&conversa)))
    if (f.nome.starts_with("mcp__")) r.push_back(std::move(f));
  if (projetosDasConversas(a).modoCodigoDe(&conversa)) {
    for (auto& f : especsDoCatalogo(true))
      if (ehFerramentaDeArquivoDoRuntime(f.nome) && ferramentaTemCorpo(f.nome)) r.push_back(std::move(f));
  }
  return limitadaAoTrabalhador(std::move(r), conversa);
}

std::vector<FerramentaSpec> ListaDeFerramentas::_ferramentasDaRota(const ProviderProfile& perfil,
                                                                   const std::string& modelo,
                                                                   const Conversation& conversa,
                                                                   bool modoPlano) const {
  const auto& a = app();
  if (!deveUsarFerramentasLocais({.podeZu = modosDaConversa(a).podeZu(), .zu = conversa.zu})) return {};
  auto r = ferramentasPara(perfil, modelo, conversa);
  if (modoPlano) std::erase_if(r, [](const FerramentaSpec& f) { return !ModoPlano::permite(f.nome, true); });
  return r;
}

} // namespace zerezi
