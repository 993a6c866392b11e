#include "core/oficial/turno/isolamento_plano_gemini.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <utility>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/oficial/turno/ponte_plano_runtime.hpp"

namespace zerezi::runtime_oficial {

namespace {

namespace fs = std::filesystem;
using Ordenado = nlohmann::ordered_json;
constexpr std::uintmax_t kMaiorArquivoDoPlanoGemini = 1048576;
constexpr const char* kAutenticacaoGemini = "A autenticação deste cliente não permite uma sessão de Plano isolada.";
constexpr const char* kSemIsolamentoClaude =
    "Este sistema ainda não tem isolamento de leitura auditado para o Plano deste cliente.";

std::optional<std::string> variavelDoPlanoGemini(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// Decoded JSON object of the file, none when missing; raises the sign-in
// refusal when it is too large, unreadable or not an object.
std::optional<nlohmann::json> objetoDoPlanoGemini(const fs::path& caminho) {
  std::error_code erro;
  if (!fs::exists(caminho, erro)) return std::nullopt;
  const auto tamanho = fs::file_size(caminho, erro);
  if (erro || tamanho > kMaiorArquivoDoPlanoGemini) throw RecusaDoPlano(kAutenticacaoGemini);
  std::ifstream f(caminho, std::ios::binary);
  std::string texto(static_cast<std::size_t>(tamanho), '\0');
  f.read(texto.data(), static_cast<std::streamsize>(texto.size()));
  if (!f) throw RecusaDoPlano(kAutenticacaoGemini);
  nlohmann::json j = nlohmann::json::parse(texto, nullptr, false);
  if (!j.is_object()) throw RecusaDoPlano(kAutenticacaoGemini);
  return j;
}

} // namespace

void validarModeloPlanoGemini(const std::string& modelo) {
  static const std::regex padrao("^gemini-[a-zA-Z0-9._-]+$");
  if (!std::regex_match(modelo, padrao)) throw RecusaDoPlano("Escolha um modelo específico antes de iniciar o Plano.");
  validarIdentidadePlanoGemini(modelo, false);
}

void validarIdentidadePlanoGemini(const std::string& modelo, bool estrito) {
  static const char* const kSempreRecusados[] = {"gemini-3.5-flash", "gemini-3-flash", "gemini-3.1-flash-lite"};
  static const char* const kPessoais[] = {"gemini-2.5-zuv", "gemini-3.8-flash", "gemini-3.5-flash-lite"};
  const bool recusado = std::find(std::begin(kSempreRecusados), std::end(kSempreRecusados), modelo) !=
                        std::end(kSempreRecusados);
  const bool pessoal = std::find(std::begin(kPessoais), std::end(kPessoais), modelo) != std::end(kPessoais);
  if (recusado || (estrito && !pessoal))
    throw RecusaDoPlano("Este modelo pode ser trocado pelo cliente oficial. Escolha outro ID para usar o Plano.");
}

Ordenado configuracaoPlanoGemini(const std::string& tipo, const std::string& modelo) {
  validarModeloPlanoGemini(modelo);
  Ordenado c;
  c["general"] = {{"enableAutoUpdate", false}, {"maxAttempts", 1}, {"plan", {{"enabled", false}, {"modelRouting", false}}}};
  c["tools"]["core"] = {"read_file", "list_directory", "glob", "grep_search"};
  c["tools"]["exclude"] = {"run_shell_command", "write_file", "replace", "invoke_agent", "enter_plan_mode",
                           "exit_plan_mode", "activate_skill", "web_fetch", "google_web_search"};
  c["mcpServers"] = Ordenado::object();
  c["hooksConfig"] = {{"enabled", false}};
  c["admin"]["mcp"] = {{"enabled", false}, {"config", Ordenado::object()}, {"requiredConfig", Ordenado::object()}};
  c["admin"]["extensions"] = {{"enabled", false}};
  c["admin"]["skills"] = {{"enabled", false}};
  c["skills"] = {{"enabled", false}};
  c["context"] = {{"fileName", Ordenado::array()}, {"loadMemoryFromIncludeDirectories", false}};
  c["security"]["auth"]["selectedType"] = tipo;
  c["telemetry"] = {{"enabled", false}, {"logPrompts", false}};
  c["privacy"] = {{"usageStatisticsEnabled", false}};
  c["advanced"] = {{"ignoreLocalEnv", true}, {"autoConfigureMemory", false}};
  c["experimental"] = {{"dynamicModelConfiguration", true}};
  Ordenado cadeia = Ordenado::array();
  cadeia.push_back({{"model", modelo}, {"isLastResort", true}});
  c["modelConfigs"]["modelIdResolutions"][modelo] = {{"default", modelo}, {"contexts", Ordenado::array()}};
  // Every chain ends at the chosen model: the tool cannot fall back to another.
  for (const char* nome : {"default", "preview", "lite", "auto-default", "auto-preview"})
    c["modelConfigs"]["modelChains"][nome] = cadeia;
  c["modelConfigs"]["modelChains"][modelo] = cadeia;
  return c;
}

std::string autenticacaoPlanoGemini(const nlohmann::json& credenciais, long long agoraMs) {
  if (!credenciais.is_object()) throw RecusaDoPlano(kAutenticacaoGemini);
  auto acesso = credenciais.find("access_token");
  auto validade = credenciais.find("expiry_date");
  if (acesso == credenciais.end() || !acesso->is_string() || acesso->get<std::string>().empty() ||
      validade == credenciais.end() || !validade->is_number() || validade->get<double>() <= double(agoraMs + 60000))
    throw RecusaDoPlano(kAutenticacaoGemini);
  return acesso->get<std::string>();
}

bool versaoGeminiPlanoAuditada(const std::string& texto) { return base::aparar(texto) == kVersaoGeminiPlanoAuditada; }
bool versaoClaudePlanoAuditada(const std::string& texto) { return base::aparar(texto) == kVersaoClaudePlanoAuditada; }

IsolamentoPlanoGemini::IsolamentoPlanoGemini(IsolamentoPlanoGemini&& o) noexcept
    : pasta_(std::exchange(o.pasta_, {})), ambiente_(std::move(o.ambiente_)) {}

IsolamentoPlanoGemini& IsolamentoPlanoGemini::operator=(IsolamentoPlanoGemini&& o) noexcept {
  if (this != &o) {
    fechar();
    pasta_ = std::exchange(o.pasta_, {});
    ambiente_ = std::move(o.ambiente_);
  }
  return *this;
}

IsolamentoPlanoGemini::~IsolamentoPlanoGemini() { fechar(); }

void IsolamentoPlanoGemini::fechar() {
  if (pasta_.empty()) return;
  std::error_code erro;
  fs::remove_all(pasta_, erro);
  pasta_.clear();
}

base::Tarefa<IsolamentoPlanoGemini> IsolamentoPlanoGemini::abrir(std::string modelo) {
  validarModeloPlanoGemini(modelo);
  std::error_code erro;
  if (fs::exists(fs::symlink_status("/etc/gemini-cli", erro)))
    throw RecusaDoPlano("Configuração gerenciada impede isolar o modo Plano.");
  std::optional<std::string> casa = variavelDoPlanoGemini("GEMINI_CLI_HOME");
  if (!casa) casa = variavelDoPlanoGemini("HOME");
  if (!casa || casa->empty()) throw RecusaDoPlano("Perfil do Gemini indisponível.");

  IsolamentoPlanoGemini s;
  s.pasta_ = pastaTemporariaDoPlano("zerezi-plano-gemini-");
  if (ancestralTem(s.pasta_, ".gemini")) throw RecusaDoPlano("Configuração ancestral impede isolar o modo Plano.");
  base::ResultadoDeProcesso chmod;
  try {
    auto proteger = base::executarProcesso({"chmod", "700", s.pasta_});
    chmod = co_await std::move(proteger);
  } catch (const std::exception&) {
    chmod.status = 1;
  }
  if (chmod.status != 0) throw RecusaDoPlano("Não consegui proteger a sessão de Plano.");
  const std::string perfil = s.perfil();
  fs::create_directories(perfil + "/.gemini");
  fs::create_directory(s.trabalho());
  for (const char* nome : {"PATH", "Path", "SystemRoot", "SYSTEMROOT", "WINDIR", "COMSPEC", "PATHEXT", "LANG", "LC_ALL"}) {
    if (auto v = variavelDoPlanoGemini(nome)) s.ambiente_.emplace_back(nome, *v);
  }
  for (const char* nome : {"HOME", "USERPROFILE", "GEMINI_CLI_HOME"}) s.ambiente_.emplace_back(nome, perfil);
  s.ambiente_.emplace_back("XDG_CONFIG_HOME", perfil + "/config");
  s.ambiente_.emplace_back("XDG_CACHE_HOME", perfil + "/cache");
  s.ambiente_.emplace_back("XDG_DATA_HOME", perfil + "/data");
  s.ambiente_.emplace_back("APPDATA", (fs::path(perfil) / "AppData" / "Roaming").string());
  s.ambiente_.emplace_back("LOCALAPPDATA", (fs::path(perfil) / "AppData" / "Local").string());
  s.ambiente_.emplace_back("GEMINI_CLI_NO_RELAUNCH", "true");
  s.ambiente_.emplace_back("GEMINI_CLI_TRUST_WORKSPACE", "true");
  s.ambiente_.emplace_back("NO_BROWSER", "true");
  s.ambiente_.emplace_back("DO_NOT_TRACK", "1");

  const fs::path pastaDaPessoa = fs::path(*casa) / ".gemini";
  std::optional<std::string> escolhido;
  if (auto ajustes = objetoDoPlanoGemini(pastaDaPessoa / "settings.json")) {
    auto seguranca = ajustes->find("security");
    if (seguranca != ajustes->end()) {
      if (!seguranca->is_object()) throw RecusaDoPlano(kAutenticacaoGemini);
      auto auth = seguranca->find("auth");
      if (auth != seguranca->end()) {
        if (!auth->is_object()) throw RecusaDoPlano(kAutenticacaoGemini);
        auto tipo = auth->find("selectedType");
        if (tipo != auth->end()) {
          if (!tipo->is_string()) throw RecusaDoPlano(kAutenticacaoGemini);
          escolhido = tipo->get<std::string>();
        }
      }
    }
  }
  if (escolhido && *escolhido != "oauth-personal" && *escolhido != "gemini-api-key")
    throw RecusaDoPlano(kAutenticacaoGemini);
  std::string tipo;
  const auto chave = variavelDoPlanoGemini("GEMINI_API_KEY");
  if (escolhido != "oauth-personal" && chave && !chave->empty()) {
    tipo = "gemini-api-key";
    s.ambiente_.emplace_back("GEMINI_API_KEY", *chave);
  } else {
    if (escolhido == "gemini-api-key") throw RecusaDoPlano(kAutenticacaoGemini);
    validarIdentidadePlanoGemini(modelo, true);
    auto credenciais = objetoDoPlanoGemini(pastaDaPessoa / "oauth_creds.json");
    if (!credenciais) throw RecusaDoPlano(kAutenticacaoGemini);
    const std::string acesso = autenticacaoPlanoGemini(*credenciais, g_get_real_time() / 1000);
    tipo = "oauth-personal";
    s.ambiente_.emplace_back("GOOGLE_GENAI_USE_GCA", "true");
    s.ambiente_.emplace_back("GOOGLE_CLOUD_ACCESS_TOKEN", acesso);
    for (const char* nome : {"GOOGLE_CLOUD_PROJECT", "GOOGLE_CLOUD_LOCATION", "GOOGLE_CLOUD_QUOTA_PROJECT"}) {
      if (auto v = variavelDoPlanoGemini(nome)) s.ambiente_.emplace_back(nome, *v);
    }
  }
  const std::string ajustes = configuracaoPlanoGemini(tipo, modelo).dump();
  const std::string destino = perfil + "/.gemini/settings.json";
  {
    std::ofstream f(destino, std::ios::binary | std::ios::trunc);
    f.write(ajustes.data(), static_cast<std::streamsize>(ajustes.size()));
    if (!f) throw std::runtime_error("não consegui gravar a sessão de Plano");
  }
  co_return s;
}

base::Tarefa<SaidaDoPlano> ExecutavelPlanoGemini::rodar(std::vector<std::string> argumentos, Ambiente ambiente,
                                                        std::string pasta) const {
  std::vector<std::string> todos = argumentosIniciais;
  todos.insert(todos.end(), argumentos.begin(), argumentos.end());
  return rodarVerificacaoDoPlano(programa, std::move(todos), std::move(ambiente), std::move(pasta));
}

base::Tarefa<ExecutavelPlanoGemini> IsolamentoPlanoGemini::prepararExecucao(std::string programa) const {
  ExecutavelPlanoGemini x{std::move(programa), {}};
  auto rodar = x.rodar({"--version"}, ambiente_, trabalho());
  const SaidaDoPlano v = co_await std::move(rodar);
  if (v.codigo != 0 || !versaoGeminiPlanoAuditada(v.saida))
    throw RecusaDoPlano("Este cliente precisa da versão auditada do Gemini para usar o modo Plano.");
  co_return x;
}

base::Tarefa<void> validarHostPlanoClaude(Ambiente ambiente, std::string pasta, std::string programa) {
  std::error_code erro;
  const fs::path real = fs::canonical(programa, erro);
  std::string b(20, '\0');
  std::size_t lidos = 0;
  if (!erro) {
    std::ifstream f(real, std::ios::binary);
    f.read(b.data(), 20);
    lidos = static_cast<std::size_t>(f.gcount());
  }
  if (lidos != 20 || b[0] != '\x7f' || b[1] != 'E' || b[4] != 2 || b[5] != 1 || b[18] != 62 || b[19] != 0)
    throw RecusaDoPlano(kSemIsolamentoClaude);
  auto rodar = rodarVerificacaoDoPlano(programa, {"--version"}, std::move(ambiente), std::move(pasta));
  const SaidaDoPlano v = co_await std::move(rodar);
  if (v.codigo != 0 || !versaoClaudePlanoAuditada(v.saida))
    throw RecusaDoPlano("Este cliente precisa da versão auditada do Claude Code para usar o modo Plano.");
}

} // namespace zerezi::runtime_oficial
