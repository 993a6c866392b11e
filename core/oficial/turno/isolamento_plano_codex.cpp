#include "core/oficial/turno/isolamento_plano_codex.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/oficial/processo/grupo_runtime_posix.hpp"
#include "core/oficial/turno/ponte_plano_runtime.hpp"

namespace zerezi::runtime_oficial {

namespace {

namespace fs = std::filesystem;
constexpr std::uintmax_t kMaiorArquivoDoPlanoCodex = 1048576;
constexpr const char* kSemLimiteCodex = "Não foi possível limitar a leitura deste cliente ao projeto no modo Plano.";
constexpr const char* kAutenticacaoCodex = "A autenticação deste cliente não permite uma sessão de Plano isolada.";

std::optional<std::string> variavelDoPlanoCodex(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// The file whole, or none past the size limit or when it cannot be read.
std::optional<std::string> lerLimitadoDoPlanoCodex(const fs::path& caminho) {
  std::error_code erro;
  const auto tamanho = fs::file_size(caminho, erro);
  if (erro || tamanho > kMaiorArquivoDoPlanoCodex) return std::nullopt;
  std::ifstream f(caminho, std::ios::binary);
  if (!f) return std::nullopt;
  std::string r(static_cast<std::size_t>(tamanho), '\0');
  f.read(r.data(), static_cast<std::streamsize>(r.size()));
  if (!f) return std::nullopt;
  return r;
}

std::string primeirosBytesDoPlanoCodex(const fs::path& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::string r(20, '\0');
  f.read(r.data(), 20);
  r.resize(static_cast<std::size_t>(f.gcount()));
  return r;
}

} // namespace

std::string pastaTemporariaDoPlano(const char* prefixo) {
  GError* erro = nullptr;
  gchar* p = g_dir_make_tmp((std::string(prefixo) + "XXXXXX").c_str(), &erro);
  if (!p) {
    std::string m = erro ? erro->message : prefixo;
    if (erro) g_error_free(erro);
    throw std::runtime_error(m);
  }
  std::string r(p);
  g_free(p);
  return r;
}

bool ancestralTem(const std::string& pasta, const std::string& relativo) {
  fs::path p = fs::absolute(pasta);
  for (;;) {
    std::error_code erro;
    if (fs::exists(fs::symlink_status(p / relativo, erro))) return true;
    if (!p.has_parent_path() || p.parent_path() == p) return false;
    p = p.parent_path();
  }
}

base::Tarefa<SaidaDoPlano> rodarVerificacaoDoPlano(std::string programa, std::vector<std::string> argumentos,
                                                   Ambiente ambiente, std::string pasta) {
  GrupoRuntimePosix::Inicio inicio;
  inicio.programa = std::move(programa);
  inicio.argumentos = std::move(argumentos);
  inicio.pasta = std::move(pasta);
  inicio.ambiente = std::move(ambiente);
  inicio.semHeranca = true;
  inicio.entrada = std::string();
  auto grupo = GrupoRuntimePosix::iniciar(inicio);
  bool expirou = false;
  base::EscopoDeTarefas relogio;
  relogio.disparar(
      [](GrupoRuntimePosix* g, bool* expirou) -> base::Tarefa<void> {
        co_await base::esperar(std::chrono::seconds(12));
        *expirou = true;
        auto encerrar = g->encerrarEConferir(std::chrono::seconds(2));
        co_await std::move(encerrar);
      }(grupo.get(), &expirou),
      "prazo da verificação do Plano");
  SaidaDoPlano r;
  r.pid = grupo->pid();
  for (bool primeira = true;; primeira = false) {
    auto ler = grupo->proximaLinha();
    std::optional<std::string> linha = co_await std::move(ler);
    if (!linha) break;
    if (!primeira) r.saida += '\n';
    r.saida += *linha;
  }
  auto sair = grupo->aguardarSaida();
  r.codigo = co_await std::move(sair);
  r.erros = grupo->erros();
  if (expirou) throw std::runtime_error("o cliente não respondeu a tempo");
  co_return r;
}

std::vector<std::string> IsolamentoPlanoCodex::configuracoesDeSistema() {
  return {"/etc/codex/config.toml", "/etc/codex/managed_config.toml", "/etc/codex/requirements.toml"};
}

IsolamentoPlanoCodex::IsolamentoPlanoCodex(IsolamentoPlanoCodex&& o) noexcept
    : pasta_(std::exchange(o.pasta_, {})), ambiente_(std::move(o.ambiente_)) {}

IsolamentoPlanoCodex& IsolamentoPlanoCodex::operator=(IsolamentoPlanoCodex&& o) noexcept {
  if (this != &o) {
    fechar();
    pasta_ = std::exchange(o.pasta_, {});
    ambiente_ = std::move(o.ambiente_);
  }
  return *this;
}

IsolamentoPlanoCodex::~IsolamentoPlanoCodex() { fechar(); }

void IsolamentoPlanoCodex::fechar() {
  if (pasta_.empty()) return;
  std::error_code erro;
  fs::remove_all(pasta_, erro);
  pasta_.clear();
}

nlohmann::ordered_json autenticacaoPlanoCodex(const nlohmann::json& fonte) {
  if (!fonte.is_object()) throw RecusaDoPlano(kAutenticacaoCodex);
  auto tokens = fonte.find("tokens");
  if (tokens == fonte.end() || !tokens->is_object()) throw RecusaDoPlano(kAutenticacaoCodex);
  auto acesso = tokens->find("access_token");
  auto identidade = tokens->find("id_token");
  if (acesso == tokens->end() || !acesso->is_string() || acesso->get<std::string>().empty() ||
      identidade == tokens->end() || !identidade->is_string())
    throw RecusaDoPlano(kAutenticacaoCodex);
  nlohmann::ordered_json copia;
  copia["auth_mode"] = "chatgpt";
  copia["tokens"]["access_token"] = acesso->get<std::string>();
  copia["tokens"]["id_token"] = identidade->get<std::string>();
  // The copy never lets the session renew the person's sign-in.
  copia["tokens"]["refresh_token"] = "";
  auto conta = tokens->find("account_id");
  if (conta != tokens->end() && conta->is_string()) copia["tokens"]["account_id"] = conta->get<std::string>();
  auto renovado = fonte.find("last_refresh");
  if (renovado != fonte.end() && renovado->is_string()) copia["last_refresh"] = renovado->get<std::string>();
  return copia;
}

base::Tarefa<IsolamentoPlanoCodex> IsolamentoPlanoCodex::abrir() {
  for (const auto& c : configuracoesDeSistema()) {
    std::error_code erro;
    if (fs::exists(c, erro)) throw RecusaDoPlano("Configuração gerenciada impede isolar o modo Plano.");
  }
  std::string casa;
  if (auto v = variavelDoPlanoCodex("CODEX_HOME")) casa = *v;
  else if (auto h = variavelDoPlanoCodex("HOME"); h && !h->empty()) casa = *h + "/.codex";
  const fs::path fonte = fs::path(casa) / "auth.json";
  std::error_code erro;
  if (casa.empty() || !fs::exists(fonte, erro) || fs::file_size(fonte, erro) > kMaiorArquivoDoPlanoCodex)
    throw RecusaDoPlano(kAutenticacaoCodex);

  IsolamentoPlanoCodex s;
  s.pasta_ = pastaTemporariaDoPlano("zerezi-plano-codex-");
  // From here a failure takes the folder with it (the destructor).
  if (ancestralTem(s.pasta_, ".codex/config.toml"))
    throw RecusaDoPlano("Configuração ancestral impede isolar o modo Plano.");
  base::ResultadoDeProcesso chmod;
  try {
    auto proteger = base::executarProcesso({"chmod", "700", s.pasta_});
    chmod = co_await std::move(proteger);
  } catch (const std::exception&) {
    chmod.status = 1;
  }
  if (chmod.status != 0) throw RecusaDoPlano("Não consegui proteger a sessão de Plano.");
  fs::create_directory(s.pasta_ + "/conta");
  fs::create_directory(s.pasta_ + "/trabalho");
  auto texto = lerLimitadoDoPlanoCodex(fonte);
  if (!texto) throw RecusaDoPlano(kAutenticacaoCodex);
  const nlohmann::json lido = nlohmann::json::parse(*texto, nullptr, false);
  if (lido.is_discarded()) throw RecusaDoPlano(kAutenticacaoCodex);
  const std::string copia = autenticacaoPlanoCodex(lido).dump();
  const std::string destino = s.pasta_ + "/conta/auth.json";
  {
    std::ofstream f(destino, std::ios::binary | std::ios::trunc);
    f.write(copia.data(), static_cast<std::streamsize>(copia.size()));
    if (!f) throw std::runtime_error("não consegui gravar a sessão de Plano");
  }
  fs::permissions(destino, fs::perms::owner_read | fs::perms::owner_write);
  for (const char* nome : {"PATH", "Path", "SystemRoot", "SYSTEMROOT", "WINDIR", "COMSPEC", "PATHEXT", "TEMP", "TMP",
                           "TMPDIR", "LANG", "LC_ALL"}) {
    if (auto v = variavelDoPlanoCodex(nome)) s.ambiente_.emplace_back(nome, *v);
  }
  s.ambiente_.emplace_back("CODEX_HOME", s.pasta_ + "/conta");
  co_return s;
}

bool versaoCodexPlanoAuditada(const std::string& texto) { return base::aparar(texto) == kVersaoCodexPlanoAuditada; }

std::string resolverBinarioCodex(const std::string& programa) {
  const fs::path real = fs::canonical(programa);
  const std::string b = primeirosBytesDoPlanoCodex(real);
  const bool elf = b.size() >= 2 && b[0] == '\x7f' && b[1] == 'E';
  const bool pe = b.size() >= 2 && b[0] == 'M' && b[1] == 'Z';
  if (elf || pe) {
    if (b.size() == 20 && b[4] == 2 && b[5] == 1 && b[18] == 62 && b[19] == 0) return real.string();
    throw RecusaDoPlano("Este sistema ainda não tem isolamento de leitura auditado para o Plano deste cliente.");
  }
  // A launcher script of the npm package: its native program sits beside it.
  const fs::path raiz = real.parent_path().parent_path();
  auto manifesto = lerLimitadoDoPlanoCodex(raiz / "package.json");
  if (!manifesto) throw std::runtime_error("pacote do codex não encontrado");
  const nlohmann::json m = nlohmann::json::parse(*manifesto, nullptr, false);
  if (!m.is_object() || m.value("name", nlohmann::json()) != "@openai/codex" ||
      m.value("version", nlohmann::json()) != kPacoteCodexPlanoAuditado)
    throw std::runtime_error("pacote do codex inesperado");
  const fs::path nativo = fs::path("codex-linux-x64") / "vendor" / "x86_64-unknown-linux-musl" / "bin" / "codex";
  // Inside the package, or hoisted by npm beside it under the same scope.
  for (const fs::path& c : {raiz / "node_modules" / "@openai" / nativo, raiz.parent_path() / nativo}) {
    std::error_code erro;
    if (fs::is_regular_file(c, erro)) return fs::canonical(c).string();
  }
  throw std::runtime_error("executável nativo do codex não encontrado");
}

std::vector<std::string> configuracaoEscopoPlanoCodex(const std::string& executavel, const std::string& projeto) {
  return {"default_permissions=\"zerezi-plano\"",
          "permissions.zerezi-plano.filesystem={\":minimal\"=\"read\"," + nlohmann::json(projeto).dump() + "=\"deny\"," +
              nlohmann::json(executavel).dump() + "=\"read\"}",
          "permissions.zerezi-plano.network.enabled=false"};
}

base::Tarefa<ExecucaoCodexPlano> ExecucaoCodexPlano::preparar(Ambiente ambiente, std::string trabalho,
                                                               std::string programa, std::string projeto) {
  ExecucaoCodexPlano x;
  SaidaDoPlano versao;
  try {
    x.projeto = fs::canonical(projeto).string();
    x.binario = resolverBinarioCodex(programa);
    x.trabalho = std::move(trabalho);
    x.ambiente = std::move(ambiente);
    auto rodar = x.rodar();
    versao = co_await std::move(rodar);
  } catch (const RecusaDoPlano&) {
    throw;
  } catch (const std::exception&) {
    throw RecusaDoPlano(kSemLimiteCodex);
  }
  if (versao.codigo != 0 || !versaoCodexPlanoAuditada(versao.saida))
    throw RecusaDoPlano("Este cliente precisa da versão auditada do Codex para usar o modo Plano.");
  co_return x;
}

base::Tarefa<SaidaDoPlano> ExecucaoCodexPlano::rodar() const {
  return rodarVerificacaoDoPlano(binario, {"--version"}, ambiente, trabalho);
}

std::vector<std::string> ExecucaoCodexPlano::argumentos(std::vector<std::string> lista) const {
  auto s = std::find(lista.begin(), lista.end(), "--sandbox");
  if (s == lista.end() || s + 1 == lista.end() || *(s + 1) != "read-only" || lista.back() != "-")
    throw RecusaDoPlano(kSemLimiteCodex);
  lista.erase(s, s + 2);
  std::vector<std::string> perfil = {"--strict-config"};
  for (auto& c : configuracaoEscopoPlanoCodex(binario, projeto)) {
    perfil.emplace_back("-c");
    perfil.push_back(std::move(c));
  }
  lista.insert(lista.end() - 1, perfil.begin(), perfil.end());
  return lista;
}

} // namespace zerezi::runtime_oficial
