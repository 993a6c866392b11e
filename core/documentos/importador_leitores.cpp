// The three known sources of session logs, found under the home folder and
// read without changing them, off the main loop.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/documentos/importador.hpp"

namespace zerezi {

namespace importador {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::size_t kMaxArquivosPorLeitura = 500;

struct Fonte {
  std::string id;
  std::string nome;
  std::vector<std::string> pastas;
  std::vector<std::string> extensoes;
};

std::string home() {
  const char* h = std::getenv("HOME");
  return h && *h ? std::string(h) : std::string("/");
}

std::string dadosAplicativo() { return (fs::path(home()) / ".config").string(); }

std::vector<Fonte> fontes() {
  const fs::path h = home();
  return {
      {"claude-code", "Claude Code", {(h / ".claude" / "projects").string()}, {".jsonl"}},
      {"codex", "OpenAI Codex", {(h / ".codex" / "sessions").string()}, {".jsonl"}},
      {"gemini-cli",
       "Google Gemini CLI",
       {(h / ".gemini" / "tmp").string(), (h / ".gemini" / "history").string(),
        (fs::path(dadosAplicativo()) / "gemini-cli").string()},
       {".json", ".jsonl"}},
  };
}

std::optional<Fonte> fontePorId(const std::string& id) {
  for (auto& f : fontes()) {
    if (f.id == id) return f;
  }
  return std::nullopt;
}

struct Arquivo {
  std::string caminho;
  std::int64_t modificado = 0; // ms
};

std::int64_t msDe(fs::file_time_type t) {
  const auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
}

std::vector<Arquivo> arquivosDe(const Fonte& fonte) {
  std::vector<Arquivo> r;
  std::set<std::string> vistos;
  for (const auto& pasta : fonte.pastas) {
    std::error_code ec;
    if (!fs::is_directory(pasta, ec)) continue;
    try {
      for (fs::recursive_directory_iterator it(pasta, fs::directory_options::none), fim; it != fim; ++it) {
        const fs::file_status st = it->symlink_status();
        if (!fs::is_regular_file(st)) continue;
        const fs::path& p = it->path();
        const std::string ext = base::minusculasAscii(p.extension().string());
        if (std::find(fonte.extensoes.begin(), fonte.extensoes.end(), ext) == fonte.extensoes.end()) continue;
        if (fonte.id == "gemini-cli") {
          const std::string nomeBase = base::minusculas(p.filename().string());
          if (nomeBase.find("session") == std::string::npos && nomeBase.find("chat") == std::string::npos &&
              nomeBase.find("history") == std::string::npos) {
            continue;
          }
        }
        const std::string absoluto = fs::absolute(p).lexically_normal().string();
        if (!vistos.insert(absoluto).second) continue;
        std::error_code ecTempo;
        const auto t = fs::last_write_time(p, ecTempo);
        r.push_back(Arquivo{absoluto, ecTempo ? 0 : msDe(t)});
      }
    } catch (const std::exception& e) {
      g_debug("[importador] não examinei %s: %s", pasta.c_str(), e.what());
    }
  }
  return r;
}

std::string primeiroTexto(const json& o, std::initializer_list<const char*> chaves) {
  if (!o.is_object()) return {};
  for (const char* k : chaves) {
    const auto it = o.find(k);
    if (it == o.end() || it->is_null()) continue;
    std::string v = base::aparar(base::campo::comoTexto(*it));
    if (!v.empty()) return v;
  }
  return {};
}

// The first of the keys present (not null), or null.
const json* primeiroPresente(const json& o, std::initializer_list<const char*> chaves) {
  if (!o.is_object()) return nullptr;
  for (const char* k : chaves) {
    const auto it = o.find(k);
    if (it != o.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

std::string textoDe(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_array()) {
    std::string r;
    for (const auto& e : v) {
      std::string parte;
      if (e.is_string()) {
        parte = e.get<std::string>();
      } else if (e.is_object()) {
        const std::string tipo = base::minusculas(base::campo::formaDeTexto(e, "type"));
        if (tipo != "text" && tipo != "input_text" && tipo != "output_text") continue;
        const json* t = primeiroPresente(e, {"text", "content"});
        if (t) parte = base::campo::comoTexto(*t);
      } else {
        continue;
      }
      if (base::aparar(parte).empty()) continue;
      if (!r.empty()) r += "\n";
      r += parte;
    }
    return r;
  }
  if (v.is_object()) {
    const json* t = primeiroPresente(v, {"text", "content"});
    return t ? textoDe(*t) : std::string();
  }
  return {};
}

using Mensagem = std::pair<std::string, std::string>;

std::optional<Mensagem> mensagemGenerica(const json& o, const std::string& papelPadrao = {}) {
  if (!o.is_object()) return std::nullopt;
  std::string papel = primeiroTexto(o, {"role", "type"});
  if (papel.empty()) papel = papelPadrao;
  papel = base::minusculas(papel);
  if (papel == "user" || papel == "human" || papel == "input") {
    papel = "user";
  } else if (papel == "assistant" || papel == "model" || papel == "agent" || papel == "output") {
    papel = "assistant";
  } else {
    return std::nullopt;
  }
  const json* c = primeiroPresente(o, {"content", "message", "text"});
  return Mensagem{papel, c ? textoDe(*c) : std::string()};
}

std::optional<Mensagem> mensagemDoEvento(const std::string& fonte, const json& ev) {
  const std::string tipo = base::campo::formaDeTexto(ev, "type");
  if (fonte == "codex") {
    const auto it = ev.find("payload");
    if (it == ev.end() || !it->is_object()) return std::nullopt;
    const json& payload = *it;
    const std::string tipoDoPayload = base::campo::formaDeTexto(payload, "type");
    if (tipo == "response_item" && tipoDoPayload == "message") return mensagemGenerica(payload);
    if (tipo == "event_msg" && (tipoDoPayload == "user_message" || tipoDoPayload == "agent_message")) {
      const json* c = primeiroPresente(payload, {"message", "content"});
      return Mensagem{tipoDoPayload == "user_message" ? "user" : "assistant", c ? textoDe(*c) : std::string()};
    }
    return std::nullopt;
  }
  if (tipo != "user" && tipo != "assistant") return std::nullopt;
  const auto it = ev.find("message");
  if (it == ev.end() || !it->is_object()) return std::nullopt;
  return mensagemGenerica(*it, tipo);
}

std::string idDaSessao(const std::string& fonte, const json& ev) {
  if (fonte == "codex" && base::campo::formaDeTexto(ev, "type") == "session_meta") {
    const auto it = ev.find("payload");
    if (it != ev.end() && it->is_object()) return primeiroTexto(*it, {"id", "session_id"});
  }
  return primeiroTexto(ev, {"sessionId", "session_id", "conversationId"});
}

void acrescentar(std::vector<Mensagem>& mensagens, std::optional<Mensagem> m) {
  if (!m) return;
  std::string texto = base::aparar(m->second);
  if (texto.empty()) return;
  mensagens.emplace_back(std::move(m->first), std::move(texto));
}

std::string umBrancoEntre(std::string_view s) {
  std::string r;
  bool branco = false;
  for (char c : s) {
    if (g_ascii_isspace(c)) {
      branco = true;
      continue;
    }
    if (branco && !r.empty()) r.push_back(' ');
    branco = false;
    r.push_back(c);
  }
  return base::aparar(r);
}

std::string resumo(std::string_view texto) {
  const std::string s = umBrancoEntre(texto);
  if (base::comprimentoUtf16(s) <= 60) return s;
  return base::cortarUtf16(s, 60) + "...";
}

std::optional<ConversaDeFora> montar(const Fonte& fonte, const std::string& caminho, std::vector<Mensagem> mensagens,
                                     const std::string& titulo, const std::string& sessao) {
  if (mensagens.empty()) return std::nullopt;
  ConversaDeFora c;
  c.fonteId = fonte.id;
  c.pasta = fonte.nome;
  c.arquivo = caminho;
  const std::string t = base::aparar(titulo);
  if (!t.empty()) {
    c.titulo = t;
  } else {
    const auto usuario =
        std::find_if(mensagens.begin(), mensagens.end(), [](const Mensagem& m) { return m.first == "user"; });
    c.titulo = resumo(usuario != mensagens.end() ? usuario->second : mensagens.front().second);
  }
  const std::string assinatura = Importador::assinaturaConteudo(mensagens);
  c.sessao = sessao.empty() ? assinatura : sessao;
  const std::string chave = base::aparar(sessao);
  c.chaveEstavel = chave.empty() ? assinatura : base::minusculas(chave);
  std::error_code ec;
  const auto quando = fs::last_write_time(caminho, ec);
  c.quando = ec ? 0 : msDe(quando);
  c.mensagens = std::move(mensagens);
  return c;
}

std::optional<ConversaDeFora> lerJsonl(const Fonte& fonte, const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw std::system_error(errno ? errno : EIO, std::generic_category(), "não abriu");
  std::string titulo;
  std::string sessao;
  std::vector<Mensagem> mensagens;
  std::string linha;
  while (std::getline(in, linha)) {
    if (base::aparar(linha).empty()) continue;
    const json ev = json::parse(base::utf8Leniente(linha), nullptr, false);
    if (!ev.is_object()) continue;
    if (titulo.empty()) titulo = primeiroTexto(ev, {"aiTitle", "thread_name", "title"});
    if (sessao.empty()) sessao = idDaSessao(fonte.id, ev);
    acrescentar(mensagens, mensagemDoEvento(fonte.id, ev));
  }
  if (in.bad()) throw std::system_error(EIO, std::generic_category(), "leitura interrompida");
  return montar(fonte, caminho, std::move(mensagens), titulo, sessao);
}

std::optional<ConversaDeFora> lerJsonCompleto(const Fonte& fonte, const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw std::system_error(errno ? errno : EIO, std::generic_category(), "não abriu");
  std::ostringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  if (!base::utf8SemReparo(bytes)) throw std::runtime_error("não é UTF-8");
  const json doc = json::parse(bytes); // throws on invalid JSON
  if (!doc.is_object()) return std::nullopt;
  const json* lista = primeiroPresente(doc, {"messages", "history", "turns"});
  if (!lista || !lista->is_array()) return std::nullopt;
  std::vector<Mensagem> mensagens;
  for (const auto& e : *lista) {
    if (e.is_object()) acrescentar(mensagens, mensagemGenerica(e));
  }
  return montar(fonte, caminho, std::move(mensagens), primeiroTexto(doc, {"title", "name", "summary"}),
                primeiroTexto(doc, {"sessionId", "session_id", "id"}));
}

std::optional<ConversaDeFora> lerArquivo(const Fonte& fonte, const std::string& caminho) {
  try {
    if (base::minusculasAscii(fs::path(caminho).extension().string()) == ".json")
      return lerJsonCompleto(fonte, caminho);
    return lerJsonl(fonte, caminho);
  } catch (const std::exception& e) {
    g_debug("[importador] não li %s: %s", caminho.c_str(), e.what());
    return std::nullopt;
  }
}

std::vector<ConversaDeFora> lerFonte(const Fonte& fonte) {
  std::vector<Arquivo> arquivos = arquivosDe(fonte);
  std::stable_sort(arquivos.begin(), arquivos.end(),
                   [](const Arquivo& a, const Arquivo& b) { return a.modificado > b.modificado; });
  if (arquivos.size() > kMaxArquivosPorLeitura) arquivos.resize(kMaxArquivosPorLeitura);
  std::vector<ConversaDeFora> r;
  for (const auto& a : arquivos) {
    if (auto c = lerArquivo(fonte, a.caminho)) r.push_back(std::move(*c));
  }
  return r;
}

base::Tarefa<std::vector<ConversaDeFora>> lerNoTrabalhador(std::string id) {
  auto trabalho = [id = std::move(id)]() {
    const auto fonte = fontePorId(id);
    return fonte ? lerFonte(*fonte) : std::vector<ConversaDeFora>{};
  };
  co_return co_await base::emTrabalhador(std::move(trabalho));
}

} // namespace

std::map<std::string, Importador::Leitor> leitoresConhecidos() {
  std::map<std::string, Importador::Leitor> m;
  for (const auto& f : fontes()) {
    // The folders are looked up at each read: HOME may change under tests.
    m[f.id] = [id = f.id]() { return lerNoTrabalhador(id); };
  }
  return m;
}

} // namespace importador

std::string Importador::assinaturaConteudo(const std::vector<std::pair<std::string, std::string>>& mensagens) {
  std::string dados;
  for (std::size_t i = 0; i < mensagens.size(); ++i) {
    if (i > 0) dados += "\x01";
    dados += mensagens[i].first;
    dados.push_back('\0');
    dados += importador::umBrancoEntre(mensagens[i].second);
  }
  gchar* hex =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(dados.data()), dados.size());
  std::string r(hex);
  g_free(hex);
  return r;
}

base::Tarefa<std::vector<FonteDeImportacao>> Importador::procurar() {
  auto trabalho = []() {
    std::vector<FonteDeImportacao> r;
    for (const auto& f : importador::fontes()) {
      const int n = static_cast<int>(importador::arquivosDe(f).size());
      if (n > 0) r.push_back(FonteDeImportacao{f.id, f.nome, n});
    }
    return r;
  };
  co_return co_await base::emTrabalhador(std::move(trabalho));
}

} // namespace zerezi
