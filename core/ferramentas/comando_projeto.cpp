#include "core/ferramentas/comando_projeto.hpp"

#include <glib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/redator_de_segredos.hpp"
#include "core/governanca/permissoes.hpp"
#include "core/terminal/terminal.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string>& comandoProjetoOpcoesFixas() {
  static const std::vector<std::string> kOpcoes = {"--no-optional-locks", "-c", "core.fsmonitor=false", "-c",
                                                   "core.hooksPath=/dev/null", "-c", "core.pager=cat"};
  return kOpcoes;
}

// The fixed variables, each replaced by an entry of the caller's of the same name.
std::vector<std::pair<std::string, std::string>> comandoProjetoVariaveis(
    const std::vector<std::pair<std::string, std::string>>& ambiente) {
  std::vector<std::pair<std::string, std::string>> r = {
      {"GIT_TERMINAL_PROMPT", "0"}, {"GIT_NO_REPLACE_OBJECTS", "1"}, {"GIT_PAGER", "cat"}};
  for (const auto& [k, v] : ambiente) {
    bool trocou = false;
    for (auto& fixo : r)
      if (fixo.first == k) {
        fixo.second = v;
        trocou = true;
      }
    if (!trocou) r.emplace_back(k, v);
  }
  return r;
}

[[noreturn]] void comandoProjetoFalha(const char* codigo) { throw std::runtime_error(codigo); }

} // namespace

ComandoProjeto::ComandoProjeto(Projeto projeto, std::shared_ptr<ClienteSsh> ssh, std::function<void()> validar)
    : projeto_(std::move(projeto)), ssh_(std::move(ssh)), validar_(std::move(validar)) {
  if (!validar_) validar_ = [] {};
}

std::string ComandoProjeto::citar(const std::string& texto) {
  std::string r = "'";
  for (char c : texto) {
    if (c == '\'') r += "'\"'\"'";
    else r.push_back(c);
  }
  return r + "'";
}

std::string ComandoProjeto::linhaRemota(const std::string& pasta,
                                        const std::vector<std::pair<std::string, std::string>>& variaveis,
                                        const std::vector<std::string>& argumentos) {
  // env -i keeps only the remote PATH: nothing of the login shell reaches git.
  std::string r = "cd " + citar(pasta) + " && exec env -i \"PATH=$PATH\"";
  for (const auto& [k, v] : variaveis) r += " " + citar(k + "=" + v);
  r += " git";
  for (const auto& o : comandoProjetoOpcoesFixas()) r += " " + citar(o);
  for (const auto& a : argumentos) r += " " + citar(a);
  return r;
}

std::string ComandoProjeto::redigirSegredos(const std::string& texto) {
  static const std::regex kMembro(
      R"RE((['"])(api[_-]?key|access[_-]?token|refresh[_-]?token|client[_-]?secret|secret|token|password|passwd|senha|authorization|cookie)(['"])(\s*:\s*)("(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'|[^,\r\n}\]]+))RE",
      std::regex::icase | std::regex::ECMAScript);
  static const std::regex kJwt(R"(\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\b)");
  std::string r = std::regex_replace(texto, kMembro, "$1$2$3$4\"[credencial omitida]\"");
  r = std::regex_replace(r, kJwt, "[credencial omitida]");
  return RedatorDeSegredos::redigir(r);
}

base::Tarefa<ResultadoDoComandoProjeto> ComandoProjeto::git(std::vector<std::string> argumentos,
                                                            OpcoesDoComandoProjeto opcoes) {
  validar_();
  if (projeto_.naRede() || opcoes.teto < 1 || (opcoes.entrada && opcoes.entrada->size() > kMaiorEntrada))
    comandoProjetoFalha("executor_unavailable");
  const auto variaveis = comandoProjetoVariaveis(opcoes.ambiente);
  base::ResultadoDeProcesso p;
  if (projeto_.remoto()) {
    // The connected client runs one command to its end: it has no input
    // stream, so a run that needs one cannot go there.
    if (!ssh_ || !ssh_->aberto() || opcoes.entrada) comandoProjetoFalha("executor_unavailable");
    auto t = ssh_->executarComStatus(linhaRemota(projeto_.caminho, variaveis, argumentos));
    const SaidaDaExecucao s = co_await std::move(t);
    p.status = s.status;
    p.saida = s.saida;
    p.erros = s.erros;
  } else {
    // The application's environment less everything git would read as its own.
    std::vector<std::string> argv = {"env", "-i"};
    gchar** ambiente = g_get_environ();
    for (gchar** e = ambiente; e && *e; ++e) {
      const std::string par = *e;
      const std::string nome = base::minusculasAscii(par.substr(0, par.find('=')));
      if (nome.starts_with("git_")) continue;
      bool fixo = false;
      for (const auto& [k, v] : variaveis) fixo = fixo || base::minusculasAscii(k) == nome;
      if (!fixo) argv.push_back(par);
    }
    g_strfreev(ambiente);
    for (const auto& [k, v] : variaveis) argv.push_back(k + "=" + v);
    argv.push_back("git");
    for (const auto& o : comandoProjetoOpcoesFixas()) argv.push_back(o);
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    base::OpcoesDeProcesso o;
    o.diretorio = projeto_.caminho;
    o.entrada = opcoes.entrada;
    base::Cancelamento prazo;
    auto* parar = new base::Cancelamento(prazo);
    const guint fonte = g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT, kPrazoSegundos,
        +[](gpointer d) {
          static_cast<base::Cancelamento*>(d)->cancelar();
          return G_SOURCE_REMOVE;
        },
        parar, [](gpointer d) { delete static_cast<base::Cancelamento*>(d); });
    std::exception_ptr falha;
    try {
      auto t = base::executarProcesso(std::move(argv), std::move(o), prazo);
      p = co_await std::move(t);
    } catch (...) {
      falha = std::current_exception();
    }
    const bool expirou = prazo.cancelado();
    if (!expirou) g_source_remove(fonte);
    if (expirou) comandoProjetoFalha("project_command_timeout");
    if (falha) std::rethrow_exception(falha);
  }
  validar_();
  if (p.saida.size() > opcoes.teto || p.erros.size() > opcoes.teto) comandoProjetoFalha("project_output_limit");
  ResultadoDoComandoProjeto r;
  r.status = p.status;
  r.saida = opcoes.binario ? std::move(p.saida) : base::utf8Leniente(p.saida);
  r.erros = base::utf8Leniente(p.erros);
  co_return r;
}

base::Tarefa<std::string> ComandoProjeto::texto(std::vector<std::string> argumentos,
                                                std::vector<std::pair<std::string, std::string>> ambiente,
                                                std::optional<std::string> entrada) {
  OpcoesDoComandoProjeto o;
  o.ambiente = std::move(ambiente);
  o.entrada = std::move(entrada);
  auto t = git(std::move(argumentos), std::move(o));
  const auto r = co_await std::move(t);
  if (r.status != 0) comandoProjetoFalha("git_operation_failed");
  std::string s = r.saida;
  while (!s.empty() && g_ascii_isspace(s.back())) s.pop_back();
  co_return s;
}

base::Tarefa<std::string> ComandoProjeto::estado() {
  auto t = git({"status", "--short", "--branch", "--untracked-files=no"});
  const auto r = co_await std::move(t);
  co_return r.status == 0 ? base::aparar(r.saida) : std::string();
}

base::Tarefa<std::optional<std::string>> ComandoProjeto::lerLimitado(Projeto projeto, std::string relativo,
                                                                     std::function<void()> validar, std::size_t teto) {
  if (!validar) validar = [] {};
  validar();
  const auto resolvido = Projetos::instance().resolverProjeto(projeto);
  if (!resolvido || resolvido->naRede()) comandoProjetoFalha("invalid_checkpoint_path");
  // The SFTP side is not wired to this read: an SSH project has no session here.
  if (resolvido->remoto()) comandoProjetoFalha("executor_unavailable");
  const fs::path pasta = fs::path(resolvido->caminho).lexically_normal();
  bool valido = pasta.is_absolute() && !relativo.empty() && relativo.front() != '/' &&
                relativo.find('\\') == std::string::npos;
  std::vector<std::string> partes;
  for (std::size_t inicio = 0; valido && inicio <= relativo.size();) {
    const auto fim = std::min(relativo.find('/', inicio), relativo.size());
    std::string parte = relativo.substr(inicio, fim - inicio);
    if (parte.empty() || parte == "..") valido = false;
    partes.push_back(std::move(parte));
    inicio = fim + 1;
  }
  const fs::path alvo = (pasta / relativo).lexically_normal();
  const auto rel = alvo.lexically_relative(pasta);
  if (!valido || rel.empty() || rel == "." || *rel.begin() == "..") comandoProjetoFalha("invalid_checkpoint_path");
  auto& permissoes = Permissoes::instance();
  if (permissoes.de(Capacidade::arquivos) == Permissao::negar || !permissoes.dentroDaCerca(alvo.string()))
    comandoProjetoFalha("project_files_denied");
  fs::path atual = pasta;
  for (const auto& parte : partes) {
    if (parte == ".") continue;
    atual /= parte;
    std::error_code e;
    const auto st = fs::symlink_status(atual, e);
    validar();
    if (fs::is_symlink(st)) comandoProjetoFalha("checkpoint_symlink");
    if (atual == alvo && st.type() != fs::file_type::not_found && st.type() != fs::file_type::regular &&
        st.type() != fs::file_type::none)
      comandoProjetoFalha("checkpoint_not_regular_file");
  }
  std::ifstream f(alvo, std::ios::binary);
  if (!f) {
    if (errno == ENOENT) {
      validar();
      co_return std::nullopt;
    }
    throw std::runtime_error("checkpoint_read_failed");
  }
  f.seekg(0, std::ios::end);
  const auto tamanho = static_cast<std::size_t>(f.tellg());
  f.seekg(0);
  validar();
  if (tamanho > teto) comandoProjetoFalha("checkpoint_file_limit");
  std::string bytes(teto + 1, '\0');
  f.read(bytes.data(), static_cast<std::streamsize>(teto + 1));
  bytes.resize(static_cast<std::size_t>(f.gcount()));
  validar();
  if (bytes.size() > teto) comandoProjetoFalha("checkpoint_file_limit");
  co_return bytes;
}

} // namespace zerezi
