#include "agentes_encontrados/adocao.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "agentes_encontrados/descoberta.hpp"
#include "agentes_encontrados/ganchos_da_conta.hpp"
#include "agentes_encontrados/leitores.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi::agentes_encontrados {
namespace {

constexpr std::int64_t kCorDosEncontrados = 0xFF59DDAA;
constexpr const char* kOrigemDaConversa = "Agentes encontrados";

[[noreturn]] void falhar(const char* motivo) { throw FalhaDeAgentes(motivo); }

std::int64_t agoraMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The account as it was when the adoption began.
struct ContaNotada {
  std::string chave = chaveDaConta();
  std::optional<std::string> id = idDaConta();

  void conferir() const {
    const std::string agora = chaveDaConta();
    if (agora != chave || contaDasConversas() != chave || idDaConta() != id) falhar("conta");
  }
};

std::string valorDe(const PerfilAgente& perfil, const char* chave) {
  const auto it = perfil.destinoDescoberto.find(chave);
  return it == perfil.destinoDescoberto.end() ? std::string() : it->second;
}

std::optional<Projeto> projetoPorIdentidade(const std::string& id) {
  auto& projetos = Projetos::instance();
  if (projetos.atual && !Permissoes::naCercaDaDazudir() && projetos.atual->identidadeEstavel() == id)
    return projetos.atual;
  for (const auto& p : projetos.recentes)
    if (p.identidadeEstavel() == id) return p;
  for (const auto& [nome, p] : projetos.conhecidos)
    if (p.identidadeEstavel() == id) return p;
  return std::nullopt;
}

void conferirProjeto(const std::optional<Projeto>& projeto, const PerfilAgente& perfil) {
  if (!projeto || projeto->naRede() || !Projetos::instance().daquiMesmo(*projeto)) falhar("destino");
  if (projeto->remoto()) {
    Terminal* t = Terminais::instance().conectadoEm(projeto->host, projeto->usuario, projeto->porta);
    if (!t || !t->clienteSsh()) falhar("ssh_desconectado");
  }
  if (perfil.projetoId != identidadeEstavelPerfilProjeto(*projeto)) falhar("destino");
  if (!projeto->remoto()) {
    std::error_code erro;
    if (!std::filesystem::is_directory(projeto->caminho, erro)) falhar("destino");
  }
}

void conferirServidor(const std::optional<ServidorMcp>& servidor) {
  if (!servidor || !servidor->ligado || servidor->referenciaLocal) falhar("mcp");
}

template <typename F>
const F& gancho(const F& f) {
  if (!f) falhar("conta");
  return f;
}

} // namespace

PerfilAgente perfilDoAgente(const AgenteEncontrado& agente, const std::string& conta) {
  PerfilAgente p;
  p.id = "descoberto-" + agente.id;
  p.nome = agente.nome;
  p.cor = kCorDosEncontrados;
  p.descricao = agente.origem;
  p.destinoDescoberto = {
      {"projeto_id", agente.projeto ? agente.projeto->identidadeEstavel() : std::string()},
      {"mcp_slug", agente.mcpSlug},
      {"origem", agente.origem},
  };
  p.escopo = agente.projeto ? EscopoPerfilAgente::projeto : EscopoPerfilAgente::usuario;
  p.projeto = agente.projeto ? agente.projeto->nome : std::string();
  p.projetoId = agente.projeto ? identidadeEstavelPerfilProjeto(*agente.projeto) : std::string();
  if (!agente.mcpSlug.empty()) p.ferramentasPermitidas = agente.ferramentas;
  p.systemPrompt = agente.regras();
  p.injetarAgentsMd = false;
  p.conta = conta;
  p.modoModelo = ModeloPerfilAgente::herdar;
  p.criadoEm = p.atualizadoEm = agoraMs();
  return p;
}

base::Tarefa<void> registrarDestinoEncontrado(AgenteEncontrado agente) {
  if (!agente.projeto) co_return;
  const Projeto& projeto = *agente.projeto;
  if (auto mesmoNome = Projetos::instance().porNome(projeto.nome);
      mesmoNome && mesmoNome->identidadeEstavel() != projeto.identidadeEstavel())
    falhar("nome_ambiguo");
  auto registrar = Projetos::instance().registrarSemAbrir(projeto);
  co_await std::move(registrar);
}

base::Tarefa<void> usarPerfilEncontrado(PerfilAgente perfil) {
  const ContaNotada conta;
  conta.conferir();
  if (perfil.conta != conta.chave || Permissoes::naCercaDaDazudir()) falhar("conta");

  const std::string projetoId = valorDe(perfil, "projeto_id");
  const std::string slug = valorDe(perfil, "mcp_slug");
  std::optional<Projeto> projeto;
  if (!projetoId.empty()) {
    projeto = projetoPorIdentidade(projetoId);
    conferirProjeto(projeto, perfil);
  }
  std::optional<ServidorMcp> servidor;
  if (!slug.empty()) {
    servidor = Mcp::instance().porSlug(slug);
    conferirServidor(servidor);
  }
  if (!projeto && !servidor) falhar("destino");

  const Ganchos& g = ganchos();
  conta.conferir();
  {
    auto limpar = gancho(g.novoChat)();
    co_await std::move(limpar);
  }
  conta.conferir();
  if (projeto) {
    auto abrir = Projetos::instance().abrir(*projeto);
    co_await std::move(abrir);
  } else {
    auto nenhum = Projetos::instance().irPara("");
    co_await std::move(nenhum);
  }
  conta.conferir();
  auto criar = gancho(g.novaConversa)(projeto ? projeto->nome : std::string());
  Conversation c = co_await std::move(criar);

  if (chaveDaConta() != conta.chave) falhar("conta");
  if (perfil.modoModelo == ModeloPerfilAgente::fixo) {
    if (!g.temProvedor || !g.temProvedor(perfil.provedorId)) falhar("provedor");
    c.providerId = perfil.provedorId;
    c.model = perfil.modelo;
  }
  if (servidor) {
    auto ligar = gancho(g.ligarMcp)(servidor->slug(), c);
    if (auto recusa = co_await std::move(ligar)) falhar("mcp");
  }
  c.systemPrompt = perfil.systemPrompt;
  c.title = perfil.nome;
  c.origem = kOrigemDaConversa;
  c.tituladaPorIa = true;
  conta.conferir();
  {
    auto gravar = gancho(g.gravarConversa)(c);
    co_await std::move(gravar);
  }
  conta.conferir();
  {
    auto salvar = PerfisAgente::instance().salvar(std::move(perfil));
    co_await std::move(salvar);
  }
  if (g.atualizarConversas) {
    auto atualizar = g.atualizarConversas();
    co_await std::move(atualizar);
  }
}

} // namespace zerezi::agentes_encontrados
