#include "ui/governanca/perfil_agente_editor_estado.hpp"

#include <algorithm>
#include <map>

#include "base/texto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// Background work is the delegating chat's own: a worker never delegates again.
constexpr const char* kEditorPerfilSemSegundoPlano[] = {"delegar_em_segundo_plano", "ver_trabalhos_em_segundo_plano",
                                                        "orientar_trabalho_em_segundo_plano",
                                                        "cancelar_trabalho_em_segundo_plano"};

} // namespace

EstadoDoEditorDePerfil EstadoDoEditorDePerfil::de(const std::optional<PerfilAgente>& perfil, std::string conta,
                                                  std::string projetoDado, const ProviderProfile* ativo) {
  EstadoDoEditorDePerfil e;
  e.original = perfil;
  e.conta = std::move(conta);
  e.projetoDado = std::move(projetoDado);
  if (!perfil) {
    e.projeto = e.projetoDado;
    if (ativo) {
      e.provedorId = ativo->id();
      e.modelo = ativo->model;
    }
    return e;
  }
  e.nome = perfil->nome;
  e.descricao = perfil->descricao;
  e.systemPrompt = perfil->systemPrompt;
  e.cor = perfil->cor;
  e.escopo = perfil->escopo;
  e.modoModelo = perfil->modoModelo;
  e.provedorId = perfil->provedorId;
  e.modelo = perfil->modelo;
  e.projeto = perfil->projeto;
  e.restringirFerramentas = perfil->ferramentasPermitidas.has_value();
  if (perfil->ferramentasPermitidas)
    e.ferramentas = {perfil->ferramentasPermitidas->begin(), perfil->ferramentasPermitidas->end()};
  e.injetarAgentsMd = perfil->injetarAgentsMd;
  return e;
}

PerfilAgente EstadoDoEditorDePerfil::montar(std::int64_t agora) const {
  PerfilAgente p;
  p.id = original ? original->id : "perfil-" + std::to_string(agora);
  p.nome = base::aparar(nome);
  p.descricao = base::aparar(descricao);
  p.systemPrompt = base::aparar(systemPrompt);
  p.cor = cor;
  p.modoModelo = modoModelo;
  if (modoModelo == ModeloPerfilAgente::fixo) {
    p.provedorId = provedorId;
    p.modelo = modelo;
  }
  p.escopo = escopo;
  if (escopo == EscopoPerfilAgente::projeto) {
    p.projeto = projeto;
    // The same project keeps its identity; another name finds its own.
    if (original && original->escopo == EscopoPerfilAgente::projeto && original->projeto == projeto)
      p.projetoId = original->projetoId;
  }
  if (restringirFerramentas) p.ferramentasPermitidas = std::vector<std::string>(ferramentas.begin(), ferramentas.end());
  p.injetarAgentsMd = injetarAgentsMd;
  p.conta = conta;
  if (original) p.destinoDescoberto = original->destinoDescoberto;
  p.criadoEm = original ? original->criadoEm : agora;
  p.atualizadoEm = agora;
  return p;
}

std::vector<std::string> projetosDoEditorDePerfil(const std::string& projetoDado, const std::string& projeto) {
  std::set<std::string> nomes{base::aparar(projetoDado), base::aparar(projeto)};
  const auto& p = Projetos::instance();
  for (const auto& r : p.recentes) nomes.insert(base::aparar(r.nome));
  for (const auto& [_, k] : p.conhecidos) nomes.insert(base::aparar(k.nome));
  nomes.erase("");
  return {nomes.begin(), nomes.end()};
}

std::vector<std::pair<std::string, std::string>> ferramentasDoEditorDePerfil() {
  std::map<std::string, std::string> grupoDe;
  for (const auto& f : catalogoDeFerramentas())
    if (std::find(std::begin(kEditorPerfilSemSegundoPlano), std::end(kEditorPerfilSemSegundoPlano), f.nome) ==
        std::end(kEditorPerfilSemSegundoPlano))
      grupoDe[f.nome] = "Nativas";
  grupoDe["gerar_imagem"] = "Nativas";
  const Mcp& mcp = Mcp::instance();
  for (const auto& servidor : mcp.externos())
    for (const auto& f : mcp.ferramentasDe(servidor))
      grupoDe["mcp__" + servidor.slug() + "__" + f.name] = servidor.nome;
  std::vector<std::pair<std::string, std::string>> r;
  for (const auto& [nome, grupo] : grupoDe) r.emplace_back(grupo, nome);
  std::sort(r.begin(), r.end());
  return r;
}

std::vector<std::string> modelosDoEditorDePerfil(const ProviderProfile* provedor, const std::string& modelo) {
  std::vector<std::string> r;
  auto somar = [&r](const std::string& m) {
    if (!m.empty() && std::find(r.begin(), r.end(), m) == r.end()) r.push_back(m);
  };
  somar(modelo);
  if (!provedor) return r;
  somar(provedor->model);
  for (const auto& m : provedor->modelosParaMostrar()) somar(m);
  return r;
}

std::string avisoDaRecusaDoPerfil(const std::string& mensagem) {
  return mensagem == "nome duplicado" ? t("Já existe um perfil com este nome neste escopo.")
                                      : t("Revise os campos obrigatórios.");
}

} // namespace zerezi
