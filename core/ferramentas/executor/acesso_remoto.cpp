#include "core/ferramentas/executor/acesso_remoto.hpp"

#include <glib.h>

#include <algorithm>
#include <filesystem>

#include "base/texto.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kTetoDaInstrucao = 16000;

struct ArquivoDeInstrucao {
  const char* caminho;
  const char* titulo;
};

constexpr ArquivoDeInstrucao kArquivosDeInstrucao[] = {
    {".zerezi/ZEREZI.md", "Instruções deste projeto"},
    {"ZEREZI.md", "Instruções da raiz do projeto"},
    {"AGENTS.md", "AGENTS.md do projeto"},
    {"CLAUDE.md", "CLAUDE.md do projeto"},
    {".cursorrules", ".cursorrules do projeto"},
    {".github/copilot-instructions.md", "Instruções Copilot do projeto"},
};

std::string remotoDe(const Projeto& projeto, const std::string& relativo) {
  std::string raiz = base::aparar(projeto.caminho);
  if (raiz.empty()) raiz = ".";
  while (raiz.size() > 1 && raiz.back() == '/') raiz.pop_back();
  return raiz + "/" + relativo;
}

// One file's contribution, empty when it is missing or blank.
base::Tarefa<std::string> instrucaoDoArquivo(ClienteSftp& sftp, std::string caminho, std::string titulo) {
  std::optional<AtributosSftp> atributos;
  try {
    auto pedir = sftp.atributosSemSeguir(caminho);
    atributos = co_await std::move(pedir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    co_return std::string(); // not there
  }
  if (atributos->pasta() || atributos->link()) co_return std::string();
  // A generous byte bound for 16,000 characters of UTF-8.
  auto ler = sftp.ler(caminho, kTetoDaInstrucao * 4 + 4);
  const std::vector<std::uint8_t> lidos = co_await std::move(ler);
  const std::string bytes(lidos.begin(), lidos.end());
  std::string texto = base::aparar(RedatorDeSegredos::redigir(base::utf8Leniente(bytes)));
  if (texto.empty()) co_return std::string();
  if (g_utf8_strlen(texto.c_str(), static_cast<gssize>(texto.size())) > static_cast<glong>(kTetoDaInstrucao)) {
    const char* corte = g_utf8_offset_to_pointer(texto.c_str(), kTetoDaInstrucao);
    texto = texto.substr(0, static_cast<std::size_t>(corte - texto.c_str())) + "\n[... cortado ...]";
  }
  co_return "# " + titulo + "\n" + texto;
}

} // namespace

namespace ferramentas {

base::Tarefa<ClienteSftp*> _sftpDaConversa(std::string conversaId) {
  // The cache keeps its own share while the entry lives.
  auto obter = _sftpPartilhadoDaConversa(std::move(conversaId));
  const std::shared_ptr<ClienteSftp> canal = co_await std::move(obter);
  co_return canal.get();
}

base::Tarefa<std::shared_ptr<ClienteSftp>> _sftpPartilhadoDaConversa(std::string conversaId) {
  // The companion never reaches remote hosts.
  if (Permissoes::naCercaDaDazudir()) co_return nullptr;
  const std::string conversa = Ferramentas::_conversaDeExecucao(conversaId);
  Terminal* terminal = &Terminais::instance().de(conversa);
  ClienteSsh* cliente = terminal->clienteSsh();
  Store& store = Ferramentas::instance().store();
  const std::string dono = store.chaveDoDonoDasTarefas();
  auto& cache = CacheSftpDaConversa::instance();
  if (!terminal->conectado() || terminal->destino != Destino::ssh || !cliente) {
    auto invalidar = cache.invalidar(conversa);
    co_await std::move(invalidar);
    co_return nullptr;
  }
  auto validar = [terminal, cliente, dono, &store] {
    ContextoDeEdicao::conferir();
    if (store.chaveDoDonoDasTarefas() != dono) return false;
    const auto todos = Terminais::instance().todos();
    if (std::find(todos.begin(), todos.end(), terminal) == todos.end()) return false;
    return terminal->conectado() && terminal->destino == Destino::ssh && terminal->clienteSsh() == cliente;
  };
  try {
    auto obter = cache.obterPartilhado(conversa, cliente, dono, validar);
    std::shared_ptr<ClienteSftp> canal = co_await std::move(obter);
    co_return canal;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const EdicaoEncerrada&) {
    // The turn ended: that is no channel failure.
    throw;
  } catch (const std::exception& e) {
    g_debug("[ferramentas] não foi possível abrir o subcanal SFTP atual: %s", e.what());
  }
  co_return nullptr;
}

std::shared_ptr<ClienteDePasta> _redeDoProjeto(const std::optional<Projeto>& projeto) {
  const auto alvo = Projetos::instance().resolverProjeto(projeto);
  if (!alvo || !alvo->naRede()) return nullptr;
  // The access key lives in the registry's copy, not always in the caller's.
  if (auto rede = PastasEmRede::instance().de(&*alvo)) return rede;
  const auto registrado = Projetos::instance().porNome(alvo->nome);
  if (registrado && registrado->identidadeEstavel() == alvo->identidadeEstavel())
    return PastasEmRede::instance().de(&*registrado);
  return nullptr;
}

base::Tarefa<Ligacoes> _ligacoesDoProjeto(std::string conversaId, std::optional<Projeto> projeto) {
  Ligacoes ligacoes;
  const auto alvo = Projetos::instance().resolverProjeto(projeto);
  if (!alvo) co_return ligacoes;
  if (alvo->remoto()) {
    auto sftp = _sftpDaConversa(std::move(conversaId));
    ligacoes.sftp = co_await std::move(sftp);
  } else if (alvo->naRede()) {
    ligacoes.rede = _redeDoProjeto(alvo).get();
  }
  co_return ligacoes;
}

} // namespace ferramentas

base::Tarefa<std::string> instrucoesDoProjetoRemoto(Projeto projeto, std::string conversaId, bool incluirAgents) {
  // A LAN folder is read through its folder client, which this device does
  // not have yet: no channel, no instructions.
  if (!projeto.remoto()) co_return std::string();
  auto obter = ferramentas::_sftpDaConversa(conversaId);
  ClienteSftp* sftp = co_await std::move(obter);
  if (!sftp) co_return std::string();
  std::string r;
  for (const auto& a : kArquivosDeInstrucao) {
    if (!incluirAgents && std::string_view(a.caminho) == "AGENTS.md") continue;
    std::string parte;
    try {
      auto ler = instrucaoDoArquivo(*sftp, remotoDe(projeto, a.caminho), a.titulo);
      parte = co_await std::move(ler);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[zerezi-md-remoto] %s: %s", a.caminho, e.what());
    }
    if (parte.empty()) continue;
    if (!r.empty()) r += "\n\n";
    r += parte;
  }
  co_return r;
}

} // namespace zerezi
