#include "agentes_encontrados/varredura.hpp"

#include <cstdlib>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "agentes_encontrados/descoberta.hpp"
#include "agentes_encontrados/ganchos_da_conta.hpp"
#include "agentes_encontrados/leitores.hpp"
#include "agentes_encontrados/varredura_privado.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

const char* const kScriptDeServicos =
    "LC_ALL=C; export LC_ALL\n"
    "systemctl list-units --type=service --state=running --no-legend --plain 2>/dev/null"
    " | awk '{print \"systemd \" $1}' | head -100\n"
    "docker ps --format 'docker {{.Names}}' 2>/dev/null | head -100\n";

namespace {

constexpr std::size_t kMaxProjetos = 8;

BuscaDeAgentes::AbrirSftp abridorPadrao() {
  return [](ClienteSsh& cliente) -> base::Tarefa<std::unique_ptr<ClienteSftp>> {
    const auto& abrir = CacheSftpDaConversa::instance().abrirCanal;
    if (!abrir) throw FalhaDeAgentes("ssh_desconectado");
    auto abertura = abrir(cliente);
    co_return co_await std::move(abertura);
  };
}

// Each id once, where it first appeared, with the last entry given for it.
std::vector<AgenteEncontrado> semRepetidos(const std::vector<AgenteEncontrado>& lista) {
  std::vector<std::string> ordem;
  std::map<std::string, std::size_t> ultimo;
  for (std::size_t i = 0; i < lista.size(); ++i) {
    if (!ultimo.contains(lista[i].id)) ordem.push_back(lista[i].id);
    ultimo[lista[i].id] = i;
  }
  std::vector<AgenteEncontrado> r;
  r.reserve(ordem.size());
  for (const auto& id : ordem) r.push_back(lista[ultimo[id]]);
  return r;
}

std::optional<std::string> casaLocal() {
  for (const char* nome : {"HOME", "USERPROFILE"}) {
    const char* v = std::getenv(nome);
    if (v && *v) return std::string(v);
  }
  return std::nullopt;
}

base::Tarefa<void> varrerProjeto(std::shared_ptr<BuscaDeAgentes::Estado> s, Projeto projeto, OpcoesDaBusca opcoes,
                                 Acumulado& acc) {
  if (projeto.onde == OndeMora::local) projeto = Projetos::instance().normalizarDonoLocalLegado(projeto);
  if (s->parar()) co_return;
  if (projeto.naRede()) throw FalhaDeAgentes("aparelho");
  if (!projeto.remoto()) {
    if (!Projetos::instance().daquiMesmo(projeto)) throw FalhaDeAgentes("aparelho");
    auto leitor = std::make_shared<LeitorLocalDeAgentes>(projeto.caminho);
    auto arvore = s->descobrir(leitor, projeto, opcoes.mcp, false);
    acc.juntar(co_await std::move(arvore));
    co_return;
  }
  auto sftp = co_await abrirSftpNoTerminal(*s, projeto);
  std::exception_ptr falha;
  try {
    auto passos = varrerHostSsh(s, projeto, opcoes, sftp, acc);
    co_await std::move(passos);
  } catch (const base::TarefaCancelada&) {
    sftp->fechar();
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  sftp->fechar();
  if (falha) std::rethrow_exception(falha);
}

base::Tarefa<ResultadoDescoberta> buscarNoEstado(std::shared_ptr<BuscaDeAgentes::Estado> s, std::vector<Projeto> projetos,
                                                 OpcoesDaBusca opcoes) {
  if (Permissoes::naCercaDaDazudir()) throw FalhaDeAgentes("permissao");
  s->contaNoInicio = agentes_encontrados::contaDasConversas();
  s->idNoInicio = agentes_encontrados::idDaConta();
  Acumulado acc;
  acc.parcial = projetos.size() > kMaxProjetos;
  for (std::size_t i = 0; i < projetos.size() && i < kMaxProjetos; ++i) {
    if (s->parar()) break;
    try {
      auto um = varrerProjeto(s, projetos[i], opcoes, acc);
      co_await std::move(um);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      ++acc.erros;
    }
  }
  if (opcoes.pessoais && !s->parar()) {
    if (auto casa = casaLocal()) {
      Projeto pessoal;
      pessoal.caminho = *casa;
      pessoal.nome = "~";
      pessoal.dono = Projetos::esteAparelho();
      auto leitor = std::make_shared<LeitorLocalDeAgentes>(pessoal.caminho);
      auto arvore = s->descobrir(leitor, pessoal, opcoes.mcp, true);
      acc.juntar(co_await std::move(arvore));
    }
  }
  if (s->parar()) co_return ResultadoDescoberta{.agentes = {}, .parcial = true, .erros = 0};

  std::vector<AgenteEncontrado> lista;
  for (auto& a : acc.agentes)
    if (opcoes.mcp || a.origem != "MCP") lista.push_back(std::move(a));
  if (opcoes.mcp) {
    for (const auto& servidor : Mcp::instance().externos()) {
      std::erase_if(lista, [&](const AgenteEncontrado& a) { return a.origem == "MCP" && a.nome == servidor.nome; });
      lista.push_back(agenteDoServidorMcp(servidor));
    }
  }
  co_return ResultadoDescoberta{.agentes = semRepetidos(lista), .parcial = acc.parcial, .erros = acc.erros};
}

} // namespace

bool BuscaDeAgentes::Estado::parar() const {
  return cancelada || agentes_encontrados::contaDasConversas() != contaNoInicio ||
         agentes_encontrados::idDaConta() != idNoInicio;
}

base::Tarefa<ResultadoDescoberta> BuscaDeAgentes::Estado::descobrir(std::shared_ptr<LeitorDeAgentes> leitor,
                                                                    Projeto projeto, bool mcp, bool somentePessoal) {
  std::weak_ptr<Estado> fraco = weak_from_this();
  auto continuar = [fraco] {
    auto s = fraco.lock();
    return s && !s->parar();
  };
  auto d = std::make_shared<DescobertaDeAgentes>(leitor, projeto, mcp, continuar,
                                                 OpcoesDaDescoberta{.somentePessoal = somentePessoal});
  atual = d;
  auto busca = d->buscar();
  co_return co_await std::move(busca);
}

void Acumulado::juntar(ResultadoDescoberta r) {
  for (const auto& a : r.agentes) agentes.push_back(a);
  parcial = parcial || r.parcial;
  erros += r.erros;
}

AgenteEncontrado agenteDoServidorMcp(const ServidorMcp& servidor) {
  std::vector<std::string> ferramentas;
  for (const auto& f : Mcp::instance().ferramentasDe(servidor)) ferramentas.push_back(f.nomeCompleto());
  const std::string slug = servidor.slug();
  return AgenteEncontrado{
      .id = idDeAgente("mcp", slug),
      .nome = servidor.nome,
      .origem = "MCP",
      .projeto = std::nullopt,
      .fontes = {},
      .ferramentas = std::move(ferramentas),
      .mcpSlug = slug,
      .referencia = !(servidor.ligado && !servidor.referenciaLocal),
      .caminhoConfig = {},
  };
}

std::vector<AgenteEncontrado> servicosEncontrados(const std::string& saida, const std::string& identidade) {
  static const base::Regex forma(R"(^(systemd|docker) [A-Za-z0-9_.@-]{1,100}$)");
  static const base::Regex agente("agent|claude|codex|gemini|zerezi", {.ignorarCaixa = true});
  std::vector<AgenteEncontrado> r;
  std::size_t inicio = 0;
  for (int linhas = 0; linhas < 200 && inicio <= saida.size(); ++linhas) {
    std::size_t fim = saida.find('\n', inicio);
    if (fim == std::string::npos) fim = saida.size();
    const std::string linha = saida.substr(inicio, fim - inicio);
    inicio = fim + 1;
    if (!forma.testar(linha) || !agente.testar(linha)) continue;
    r.push_back(agenteDeReferenciaVps(identidade, linha, linha));
  }
  return r;
}

AgenteEncontrado agenteDeReferenciaVps(const std::string& identidade, const std::string& chave, std::string nome) {
  return AgenteEncontrado{
      .id = idDeAgente(identidade, chave),
      .nome = std::move(nome),
      .origem = "VPS",
      .projeto = std::nullopt,
      .fontes = {},
      .ferramentas = {},
      .mcpSlug = {},
      .referencia = true,
      .caminhoConfig = {},
  };
}

BuscaDeAgentes::BuscaDeAgentes() : BuscaDeAgentes(abridorPadrao()) {}

BuscaDeAgentes::BuscaDeAgentes(AbrirSftp abrirSftp) : estado_(std::make_shared<Estado>()) {
  estado_->abrirSftp = abrirSftp ? std::move(abrirSftp) : abridorPadrao();
}

BuscaDeAgentes::~BuscaDeAgentes() = default;

base::Tarefa<ResultadoDescoberta> BuscaDeAgentes::buscar(std::vector<Projeto> projetos, OpcoesDaBusca opcoes) {
  return buscarNoEstado(estado_, std::move(projetos), opcoes);
}

void BuscaDeAgentes::cancelar() {
  estado_->cancelada = true;
  if (estado_->atual) estado_->atual->parar();
}

bool BuscaDeAgentes::cancelada() const { return estado_->cancelada; }

} // namespace zerezi
