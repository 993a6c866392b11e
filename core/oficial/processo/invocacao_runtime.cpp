#include "core/oficial/processo/invocacao_runtime.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi::runtime_oficial {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string variavel(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? std::string(v) : std::string();
}

bool existeArquivo(const std::string& caminho) {
  std::error_code erro;
  return fs::exists(caminho, erro);
}

std::string pastaDeConfiguracao() {
  std::string base = variavel("XDG_CONFIG_HOME");
  if (!base.empty()) return base;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : ".") + "/.config";
}

std::optional<json> objetoDaLinha(std::string_view linha) {
  if (base::apararVista(linha).empty()) return std::nullopt;
  json j = json::parse(linha.begin(), linha.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

std::string textoDe(const json& o, const char* chave) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::string textoDeBlocosPublicos(const json& conteudo) {
  if (conteudo.is_string()) return conteudo.get<std::string>();
  if (!conteudo.is_array()) return {};
  std::string r;
  bool primeiro = true;
  for (const auto& b : conteudo) {
    if (!b.is_object() || b.value("type", json()) != "text") continue;
    auto t = b.find("text");
    if (t == b.end() || !t->is_string()) continue;
    if (!primeiro) r += '\n';
    r += t->get<std::string>();
    primeiro = false;
  }
  return r;
}

bool deClaudeOuQwen(std::string_view id) { return id == "claude" || runtimeQwen(id); }

std::optional<std::string> esforcoCodex(const std::string& nivel) {
  if (nivel.empty() || nivel == "auto") return std::nullopt;
  if (nivel == "off" || nivel == "minimal") return std::string("minimal");
  if (nivel == "low" || nivel == "medium" || nivel == "high") return nivel;
  return std::string("xhigh");
}

std::optional<std::string> esforcoClaude(const std::string& nivel) {
  if (nivel.empty() || nivel == "auto") return std::nullopt;
  if (nivel == "off" || nivel == "minimal" || nivel == "low") return std::string("low");
  if (nivel == "medium" || nivel == "high" || nivel == "xhigh") return nivel;
  return std::string("max");
}

const char* const kTestesPermitidos[] = {"git diff:*",       "npm test:*",  "npm run test:*",  "flutter test:*",
                                         "flutter analyze:*", "dart test:*", "pytest:*",        "cargo test:*",
                                         "go test:*"};

} // namespace

std::string comando(std::string_view id) {
  if (runtimeQwen(id)) return "qwen";
  return std::string(id);
}

bool runtimeQwen(std::string_view id) { return id == "qwen" || id == "qwen-zai" || id == "qwen-deepseek"; }

bool conhecido(std::string_view id) {
  return id == "codex" || id == "claude" || id == "gemini" || id == "copilot" || id == "muse" || runtimeQwen(id);
}

std::optional<std::string> executavel(std::string_view id) {
  const std::string nome = comando(id);
  const std::string home = variavel("HOME");
  if (id == "muse" && !home.empty() && existeArquivo(home + "/.local/bin/muse")) return home + "/.local/bin/muse";
  // The PATH search needs no child process, so there is nothing to hang on.
  if (nome.find('/') == std::string::npos) {
    if (gchar* achado = g_find_program_in_path(nome.c_str())) {
      std::string r(achado);
      g_free(achado);
      return r;
    }
  }
  std::vector<std::string> pastas;
  if (!home.empty()) {
    pastas.push_back(home + "/.local/bin");
    pastas.push_back(home + "/.npm-global/bin");
  }
  pastas.emplace_back("/opt/homebrew/bin");
  pastas.emplace_back("/usr/local/bin");
  for (const auto& p : pastas) {
    if (existeArquivo(p + "/" + nome)) return p + "/" + nome;
  }
  return std::nullopt;
}

Ambiente ambienteDoRuntime(std::string_view id) {
  Ambiente r;
  if (runtimeQwen(id)) {
    const std::string raiz = pastaDeConfiguracao() + "/zerezi/runtimes/" + std::string(id);
    r.emplace_back("QWEN_HOME", raiz + "/home");
    r.emplace_back("QWEN_RUNTIME_DIR", raiz + "/runtime");
  }
  return r;
}

Ambiente prepararAmbiente(std::string_view id) {
  Ambiente r = ambienteDoRuntime(id);
  for (const auto& [nome, valor] : r) fs::create_directories(valor);
  return r;
}

std::string curto(std::string_view texto) {
  // Characters, not bytes: count UTF-8 lead bytes.
  std::size_t n = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if ((static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) continue;
    if (n == 500) return std::string(texto.substr(0, i)) + "…";
    ++n;
  }
  return std::string(texto);
}

NivelDeAcesso nivelDeAcesso(bool modoCodigo, bool aprovarEdicoes, bool acessoCompleto) {
  if (!modoCodigo || aprovarEdicoes) return NivelDeAcesso::leitura;
  return acessoCompleto ? NivelDeAcesso::completo : NivelDeAcesso::edicao;
}

bool devePassarModelo(std::string_view modelo) {
  const std::string m = base::minusculasAscii(base::aparar(modelo));
  return !m.empty() && m != "auto";
}

std::vector<std::string> argumentosDeExecucao(const PedidoDeInvocacao& p) {
  const NivelDeAcesso nivel = nivelDeAcesso(p.modoCodigo, p.aprovarEdicoes, p.acessoCompleto);
  const bool modelo = devePassarModelo(p.modelo);
  const std::string nomeDoModelo = base::aparar(p.modelo);
  std::vector<std::string> a;
  auto mais = [&a](std::initializer_list<std::string> v) { a.insert(a.end(), v); };
  const std::string& id = p.id;
  if (id == "codex") {
    mais({"exec", "--json", "--ephemeral", "--skip-git-repo-check"});
    if (nivel == NivelDeAcesso::leitura) mais({"--sandbox", "read-only"});
    else if (nivel == NivelDeAcesso::edicao) mais({"--sandbox", "workspace-write"});
    else mais({"--dangerously-bypass-approvals-and-sandbox"});
    if (p.aprovarEdicoes) mais({"-c", "approval_policy=\"never\""});
    mais({"-C", p.pasta});
    if (modelo) mais({"--model", nomeDoModelo});
    if (auto e = esforcoCodex(p.raciocinio)) mais({"-c", "model_reasoning_effort=" + *e});
    for (const auto& i : p.imagens) a.push_back("--image=" + i);
    for (const auto& s : p.servidores) {
      const std::string c = "mcp_servers." + s.nome + ".";
      mais({"-c", c + "url=" + json(s.endereco).dump()});
      // The token stays in the child's environment, never on this line.
      mais({"-c", c + "bearer_token_env_var=\"ZEREZI_PONTE_MCP_TOKEN\""});
      mais({"-c", c + "default_tools_approval_mode=\"approve\""});
      mais({"-c", c + "tool_timeout_sec=900"});
    }
    a.emplace_back("-");
  } else if (id == "claude") {
    const bool comImagens = !p.emLinha.empty();
    a.emplace_back("-p");
    if (comImagens) mais({"--input-format", "stream-json"});
    else a.push_back(p.prompt);
    mais({"--output-format", "stream-json", "--verbose", "--permission-mode"});
    a.emplace_back(nivel == NivelDeAcesso::leitura  ? "default"
                   : nivel == NivelDeAcesso::edicao ? "acceptEdits"
                                                    : "bypassPermissions");
    if (nivel == NivelDeAcesso::leitura) mais({"--disallowedTools", "Edit,Write,NotebookEdit,Bash"});
    if (p.aprovarEdicoes) mais({"--tools", "Read,Glob,Grep"});
    std::vector<std::string> permitidas;
    if (nivel == NivelDeAcesso::edicao) {
      permitidas = {"Read", "Glob", "Grep", "Edit", "Write"};
      for (const char* t : kTestesPermitidos) permitidas.push_back(std::string("Bash(") + t + ")");
    }
    if (nivel != NivelDeAcesso::completo) {
      for (const auto& s : p.servidores) permitidas.push_back("mcp__" + s.nome);
    }
    if (!permitidas.empty()) {
      std::string v;
      for (const auto& x : permitidas) v += (v.empty() ? "" : ",") + x;
      mais({"--allowedTools", v});
    }
    if (!p.servidores.empty() && !p.configuracaoMcp.empty()) mais({"--mcp-config", p.configuracaoMcp});
    if (modelo) mais({"--model", nomeDoModelo});
    if (auto e = esforcoClaude(p.raciocinio)) mais({"--effort", *e});
  } else if (id == "gemini") {
    std::string prompt = p.prompt;
    if (!p.imagens.empty()) {
      prompt += "\n\n";
      for (std::size_t i = 0; i < p.imagens.size(); ++i) prompt += (i ? "\n@" : "@") + p.imagens[i];
    }
    mais({"-p", prompt, "--output-format", "stream-json"});
    if (nivel == NivelDeAcesso::completo) mais({"--approval-mode", "yolo"});
    else if (nivel == NivelDeAcesso::edicao) mais({"--sandbox"});
    if (modelo) mais({"--model", nomeDoModelo});
  } else if (id == "copilot") {
    mais({"-p", p.prompt, "--no-ask-user", "--output-format=json"});
    for (const auto& i : p.imagens) mais({"--attachment", i});
    if (nivel == NivelDeAcesso::completo) {
      mais({"--allow-all"});
    } else if (nivel == NivelDeAcesso::edicao) {
      for (const char* t : {"create", "edit", "apply_patch", "view", "grep", "glob"}) mais({"--allow-tool", t});
      for (const char* t : kTestesPermitidos) {
        if (std::string_view(t) == "npm run test:*") continue;
        mais({"--allow-tool", std::string("shell(") + t + ")"});
      }
    }
    if (modelo) mais({"--model", nomeDoModelo});
  } else if (runtimeQwen(id)) {
    mais({"-p", p.prompt, "--output-format", "stream-json", "--include-partial-messages"});
    if (nivel == NivelDeAcesso::completo) mais({"--yolo"});
    else if (nivel == NivelDeAcesso::edicao) mais({"--approval-mode", "auto_edit"});
    if (modelo) mais({"--model", nomeDoModelo});
  } else if (id == "muse") {
    mais({"exec", "--json", "--no-session-log", "--workspace", p.pasta});
    if (nivel == NivelDeAcesso::completo) mais({"--yolo"});
    else if (nivel == NivelDeAcesso::leitura) mais({"--disable-write", "--disable-shell"});
    else mais({"--disable-approval"});
    if (modelo) mais({"--model", nomeDoModelo});
    for (const auto& i : p.imagens) a.push_back("--image=" + i);
    a.push_back(p.prompt);
  } else {
    throw std::runtime_error("Runtime oficial desconhecido: " + id);
  }
  return a;
}

std::optional<std::string> entradaDoRuntime(const PedidoDeInvocacao& p) {
  if (p.id == "codex") return p.prompt;
  if (p.id != "claude" || p.emLinha.empty()) return std::nullopt;
  using Ordenado = nlohmann::ordered_json;
  Ordenado conteudo = Ordenado::array();
  Ordenado texto;
  texto["type"] = "text";
  texto["text"] = p.prompt;
  conteudo.push_back(std::move(texto));
  for (const auto& i : p.emLinha) {
    Ordenado imagem;
    imagem["type"] = "image";
    imagem["source"]["type"] = "base64";
    imagem["source"]["media_type"] = i.mime;
    imagem["source"]["data"] = i.base64;
    conteudo.push_back(std::move(imagem));
  }
  nlohmann::ordered_json linha;
  linha["type"] = "user";
  linha["message"]["role"] = "user";
  linha["message"]["content"] = conteudo;
  return linha.dump() + "\n";
}

Invocacao invocacao(const PedidoDeInvocacao& p) {
  if (!conhecido(p.id)) throw std::runtime_error("Runtime oficial desconhecido: " + p.id);
  auto programa = executavel(p.id);
  if (!programa) throw std::runtime_error("Cliente oficial " + p.id + " não encontrado.");
  Invocacao r;
  r.programa = *programa;
  r.argumentos = argumentosDeExecucao(p);
  r.entrada = entradaDoRuntime(p);
  return r;
}

std::string configuracaoMcpDoClaude(const std::vector<ServidorMcpEmprestado>& servidores, const std::string& token) {
  json m = json::object();
  for (const auto& s : servidores) {
    m[s.nome] = {{"type", "http"}, {"url", s.endereco}, {"headers", {{"Authorization", "Bearer " + token}}}};
  }
  return json{{"mcpServers", m}}.dump();
}

std::string textoVisivel(std::string_view id, std::string_view linha) {
  auto j = objetoDaLinha(linha);
  if (!j) return {};
  const std::string tipo = j->value("type", json("")).is_string() ? j->value("type", std::string()) : "";
  if (id == "codex") {
    auto it = j->find("item");
    if (tipo != "item.completed" || it == j->end() || !it->is_object()) return {};
    if (it->value("type", json()) != "agent_message") return {};
    auto t = it->find("text");
    return t != it->end() && t->is_string() ? t->get<std::string>() : std::string();
  }
  if (deClaudeOuQwen(id)) {
    auto m = j->find("message");
    if (tipo != "assistant" || m == j->end() || !m->is_object()) return {};
    if (m->value("role", json("assistant")) != "assistant") return {};
    auto c = m->find("content");
    return c == m->end() ? std::string() : textoDeBlocosPublicos(*c);
  }
  if (id == "gemini") {
    if (tipo != "message") return {};
    const std::string papel = textoDe(*j, "role");
    if (papel != "assistant" && papel != "model") return {};
    auto c = j->find("content");
    return c != j->end() && c->is_string() ? c->get<std::string>() : std::string();
  }
  if (id == "copilot") {
    auto d = j->find("data");
    if (tipo.rfind("assistant.message", 0) != 0 || d == j->end() || !d->is_object()) return {};
    auto c = d->find("content");
    return c != d->end() && c->is_string() ? c->get<std::string>() : std::string();
  }
  if (id == "muse") {
    auto p = j->find("payload");
    if (textoDe(*j, "payload_type") != "run.output.delta" || p == j->end() || !p->is_object()) return {};
    auto t = p->find("text");
    return t != p->end() && t->is_string() ? t->get<std::string>() : std::string();
  }
  return {};
}

std::string modeloReportado(std::string_view id, std::string_view linha) {
  auto j = objetoDaLinha(linha);
  if (!j) return {};
  const std::string tipo = textoDe(*j, "type");
  if (deClaudeOuQwen(id)) {
    auto m = j->find("message");
    if (tipo != "assistant" || m == j->end() || !m->is_object()) return {};
    std::string modelo = base::aparar(textoDe(*m, "model"));
    return modelo.rfind("<", 0) == 0 ? std::string() : modelo;
  }
  if (id == "gemini" && tipo == "init") return base::aparar(textoDe(*j, "model"));
  return {};
}

std::string diagnosticarErro(std::string_view id, std::string_view texto) {
  std::string r = base::aparar(texto);
  if (id == "gemini") {
    const std::string m = base::minusculas(r);
    if (m.find("ineligibletiererror") != std::string::npos ||
        m.find("no longer supported for gemini code assist for individuals") != std::string::npos) {
      // clang-format off
      return t("O Google encerrou o acesso de contas pessoais pelo Gemini CLI. Esta assinatura não pode ser usada como provedor dentro do Zerezi. Contas Enterprise compatíveis continuam funcionando; para uma conta pessoal, use o provedor Gemini por chave de API. O Antigravity é um aplicativo separado e o Google não oferece uma integração oficial dele com o Zerezi.");
      // clang-format on
    }
  }
  return r;
}

std::string mensagemDeFalha(std::string_view id, std::string_view erros, int codigo) {
  std::string texto = base::aparar(erros);
  if (texto.empty()) texto = std::string(id) + " encerrou com código " + std::to_string(codigo) + ".";
  return diagnosticarErro(id, texto);
}

std::optional<std::string> LeitorDaSaida::interpretar(std::string_view linha) {
  auto j = objetoDaLinha(linha);
  if (!j) return std::nullopt;
  auto item = j->find("item");
  const json& registro = item != j->end() && item->is_object() ? *item : *j;
  std::string tipo = textoDe(registro, "type");
  if (tipo.empty()) tipo = textoDe(*j, "type");
  if (tipo.find("command") == std::string::npos && !registro.contains("command")) {
    std::string texto = textoVisivel(id_, linha);
    if (texto.empty()) return std::nullopt;
    if (texto.rfind(mostrado_, 0) == 0) texto.erase(0, mostrado_.size());
    if (texto.empty()) return std::nullopt;
    mostrado_ += texto;
    return texto;
  }
  std::string cmd = base::aparar(registro.contains("command") ? textoDe(registro, "command") : textoDe(registro, "input"));
  std::string saida = registro.contains("aggregated_output") ? textoDe(registro, "aggregated_output")
                                                             : textoDe(registro, "output");
  std::optional<int> codigo;
  for (const char* chave : {"exit_code", "exitCode"}) {
    auto c = registro.find(chave);
    if (c != registro.end() && c->is_number()) {
      codigo = static_cast<int>(c->get<double>());
      break;
    }
  }
  if (cmd.empty()) return std::nullopt;
  if (!codigo && tipo.find("completed") == std::string::npos) return std::nullopt;
  RespostaFerramenta r;
  r.id = "runtime-command-" + std::to_string(acoes_.size());
  r.nome = "rodar_comando";
  r.ok = !codigo || *codigo == 0;
  r.texto = curto(saida);
  r.rotulo = r.ok ? "Comando concluído" : "Comando falhou";
  r.detalhe = cmd;
  acoes_.push_back(std::move(r));
  return std::nullopt;
}

} // namespace zerezi::runtime_oficial
