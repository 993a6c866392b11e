// The scan's steps on an SSH host, all over the connection the terminal
// already holds: its SFTP channel and one command channel, each closed here.
#include <chrono>
#include <stdexcept>
#include <string_view>

#include "agentes_encontrados/leitores.hpp"
#include "agentes_encontrados/prazo_da_varredura.hpp"
#include "agentes_encontrados/analise.hpp"
#include "agentes_encontrados/varredura_privado.hpp"
#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/cliente_ssh.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using agentes_encontrados::comPrazo;

constexpr std::size_t kMaxSaida = 32768;
constexpr std::size_t kMaxEntradasDePasta = 100;

// Asked again before each step: the terminal may have dropped meanwhile,
// and its client with it.
ClienteSsh& clienteDoTerminal(const Projeto& projeto) {
  Terminal* t = Terminais::instance().conectadoEm(projeto.host, projeto.usuario, projeto.porta);
  ClienteSsh* c = t ? t->clienteSsh() : nullptr;
  if (!c || !c->aberto()) throw FalhaDeAgentes("ssh_desconectado");
  return *c;
}

struct SaidaDosServicos {
  std::string bytes;
  bool acabou = false;
  base::Sinal fim;
  base::Cancelamento relogio;
};

base::Tarefa<void> prazoDaSaida(std::shared_ptr<SaidaDosServicos> s) {
  try {
    co_await base::esperar(6s, s->relogio);
  } catch (const base::TarefaCancelada&) {
    co_return;
  }
  s->fim.disparar();
}

// The listing script's first 32 KiB of standard output; the channel is
// closed on every path.
base::Tarefa<std::string> rodarScriptDeServicos(const Projeto& projeto) {
  auto abrir = clienteDoTerminal(projeto).abrirExecucao(kScriptDeServicos);
  std::shared_ptr<CanalDeExecucao> canal = co_await comPrazo(std::move(abrir), 4s, "comando remoto");
  auto s = std::make_shared<SaidaDosServicos>();
  std::weak_ptr<SaidaDosServicos> fraca = s;
  canal->aoReceber = [fraca](std::string_view bytes, bool doErro) {
    auto x = fraca.lock();
    if (!x || doErro || x->acabou) return;
    x->bytes.append(bytes.substr(0, kMaxSaida - x->bytes.size()));
    if (x->bytes.size() >= kMaxSaida) {
      x->acabou = true;
      x->fim.disparar();
    }
  };
  canal->aoTerminar = [fraca] {
    if (auto x = fraca.lock()) {
      x->acabou = true;
      x->fim.disparar();
    }
  };
  base::disparar(prazoDaSaida(s), "prazo da lista de serviços");
  co_await s->fim.esperar();
  s->relogio.cancelar();
  canal->aoReceber = nullptr;
  canal->aoTerminar = nullptr;
  canal->encerrar();
  if (!s->acabou) throw agentes_encontrados::PrazoEsgotado("lista de serviços");
  co_return base::utf8Leniente(s->bytes);
}

base::Tarefa<std::vector<EntradaDeAgente>> listarAte100(LeitorSshDeAgentes& leitor, std::string caminho) {
  auto listar = leitor.listar(std::move(caminho));
  auto lista = co_await std::move(listar);
  if (lista.size() > kMaxEntradasDePasta) lista.resize(kMaxEntradasDePasta);
  co_return lista;
}

bool nomeDeAgenteNoCron(const std::string& nome) {
  const std::string m = base::minusculas(nome);
  for (const char* p : {"agent", "claude", "codex", "gemini", "zerezi"})
    if (m.find(p) != std::string::npos) return true;
  return false;
}

base::Tarefa<void> pastasDoHost(std::shared_ptr<BuscaDeAgentes::Estado> s, const Projeto& projeto,
                                std::shared_ptr<ClienteSftp> sftp, Acumulado& acc) {
  const std::string identidade = projeto.identidadeEstavel();
  if (s->parar()) co_return;
  {
    LeitorSshDeAgentes cron(sftp, "/etc/cron.d");
    auto listar = listarAte100(cron, "");
    for (const auto& e : co_await std::move(listar)) {
      if (s->parar()) co_return;
      if (!nomeSeguro(e.nome) || !nomeDeAgenteNoCron(e.nome)) continue;
      acc.agentes.push_back(agenteDeReferenciaVps(identidade, "/etc/cron.d/" + e.nome, "cron " + e.nome));
    }
  }
  if (s->parar()) co_return;
  LeitorSshDeAgentes opt(sftp, "/opt");
  auto listar = listarAte100(opt, "");
  for (const auto& e : co_await std::move(listar)) {
    if (s->parar()) co_return;
    if (!nomeSeguro(e.nome) || !e.pasta) continue;
    auto agentes = listarAte100(opt, e.nome + "/agents");
    for (const auto& a : co_await std::move(agentes)) {
      if (!nomeSeguro(a.nome)) continue;
      const std::string nome = "/opt/" + e.nome + "/agents/" + a.nome;
      acc.agentes.push_back(agenteDeReferenciaVps(identidade, nome, nome));
    }
  }
}

} // namespace

base::Tarefa<std::shared_ptr<ClienteSftp>> abrirSftpNoTerminal(BuscaDeAgentes::Estado& s, const Projeto& projeto) {
  auto abrir = s.abrirSftp(clienteDoTerminal(projeto));
  std::shared_ptr<ClienteSftp> canal = co_await comPrazo(std::move(abrir), 6s, "canal SFTP");
  co_return canal;
}

base::Tarefa<void> varrerHostSsh(std::shared_ptr<BuscaDeAgentes::Estado> s, Projeto projeto, OpcoesDaBusca opcoes,
                                 std::shared_ptr<ClienteSftp> sftp, Acumulado& acc) {
  {
    auto leitor = std::make_shared<LeitorSshDeAgentes>(sftp, projeto.caminho);
    auto arvore = s->descobrir(leitor, projeto, opcoes.mcp, false);
    acc.juntar(co_await std::move(arvore));
  }
  if (opcoes.pessoais && !s->parar()) {
    auto absoluto = sftp->absoluto(".");
    const std::string casa = co_await comPrazo(std::move(absoluto), 4s, "pasta pessoal", sftp);
    Projeto pessoal = projeto;
    pessoal.caminho = casa;
    pessoal.nome = projeto.nome + "/~";
    pessoal.apelido.clear();
    pessoal.ficha.clear();
    pessoal.pastaEstado.reset();
    auto leitor = std::make_shared<LeitorSshDeAgentes>(sftp, casa);
    auto arvore = s->descobrir(leitor, pessoal, opcoes.mcp, true);
    acc.juntar(co_await std::move(arvore));
  }
  if (!opcoes.servicos || s->parar()) co_return;
  if (Permissoes::instance().de(Capacidade::terminalSsh) == Permissao::negar) throw FalhaDeAgentes("permissao");
  auto script = rodarScriptDeServicos(projeto);
  const std::string saida = co_await std::move(script);
  for (auto& a : servicosEncontrados(saida, projeto.identidadeEstavel())) acc.agentes.push_back(std::move(a));
  auto pastas = pastasDoHost(s, projeto, sftp, acc);
  co_await std::move(pastas);
}

} // namespace zerezi
