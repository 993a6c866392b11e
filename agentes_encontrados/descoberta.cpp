#include "agentes_encontrados/descoberta.hpp"

#include <glib.h>

#include <deque>

#include "agentes_encontrados/analise.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kMaxRegras = 60000;

const char* const kArquivosDeRegras[] = {"AGENTS.md",        "CLAUDE.md",         "GEMINI.md",
                                         ".codex/AGENTS.md", ".claude/CLAUDE.md", ".github/copilot-instructions.md"};
const char* const kPastasDeDefinicoes[] = {".claude/agents", ".claude/skills", ".codex/skills"};
const char* const kConfigsMcp[] = {".mcp.json", "claude_desktop_config.json", ".cursor/mcp.json", ".vscode/mcp.json",
                                   ".codex/config.toml"};
const char* const kConfigsMcpPessoais[] = {".claude.json", ".config/Claude/claude_desktop_config.json",
                                           "Library/Application Support/Claude/claude_desktop_config.json",
                                           "AppData/Roaming/Claude/claude_desktop_config.json"};
const char* const kPastasPuladas[] = {"node_modules", "build", "dist", "vendor", "venv", "Library", "AppData"};

bool segmentoSeguro(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool vazioAparado(const std::string& s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

std::string sob(const std::string& p, const std::string& x) { return p.empty() ? x : p + "/" + x; }

bool terminaEm(const std::string& s, std::string_view fim) { return std::string_view(s).ends_with(fim); }

// Bytes of the first `n` characters, a character never split.
std::size_t bytesDosPrimeiros(const std::string& s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t vistos = 0; i < s.size() && vistos < n; ++vistos) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

std::string semFrente(const std::string& t) {
  if (!t.starts_with("---\n") && !t.starts_with("---\r\n")) return t;
  std::size_t pos = t.find('\n') + 1;
  while (pos < t.size()) {
    auto quebra = t.find('\n', pos);
    if (quebra == std::string::npos) break;
    std::string_view linha(t.data() + pos, quebra - pos);
    if (linha == "---" || linha == "---\r") return t.substr(quebra + 1);
    pos = quebra + 1;
  }
  return t;
}

} // namespace

std::string idDeAgente(const std::string& a, const std::string& b) {
  std::string dados = a;
  dados.push_back('\0');
  dados += b;
  gchar* h =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(dados.data()), dados.size());
  std::string r(h, 24);
  g_free(h);
  return r;
}

std::string AgenteEncontrado::regras() const {
  std::string r;
  for (const auto& f : fontes) {
    if (!r.empty()) r += "\n\n";
    r += "## " + f.caminho + "\n" + f.texto;
  }
  const std::size_t corte = bytesDosPrimeiros(r, kMaxRegras);
  if (corte < r.size()) r = r.substr(0, corte) + "\n\n[… regras cortadas no limite]";
  return r;
}

std::string AgenteEncontrado::resumo() const {
  std::vector<std::string> linhas;
  for (const auto& f : fontes) {
    const std::string t = semFrente(f.texto);
    std::size_t pos = 0;
    while (pos <= t.size() && linhas.size() < 3) {
      auto quebra = t.find('\n', pos);
      if (quebra == std::string::npos) quebra = t.size();
      std::string_view linha(t.data() + pos, quebra - pos);
      const auto ini = linha.find_first_not_of(" \t\r\f\v#*>-");
      std::string l = ini == std::string_view::npos ? std::string() : std::string(linha.substr(ini));
      const auto fim = l.find_last_not_of(" \t\r\n\f\v");
      l = fim == std::string::npos ? std::string() : l.substr(0, fim + 1);
      if (!l.empty() && l != "---") linhas.push_back(std::move(l));
      pos = quebra + 1;
    }
    if (linhas.size() >= 3) break;
  }
  std::string r;
  for (const auto& l : linhas) r += (r.empty() ? "" : " ") + l;
  return r;
}

DescobertaDeAgentes::DescobertaDeAgentes(std::shared_ptr<LeitorDeAgentes> leitor, Projeto projeto, bool incluirMcp,
                                         std::function<bool()> continuar, OpcoesDaDescoberta opcoes)
    : leitor_(std::move(leitor)), projeto_(std::move(projeto)), mcp_(incluirMcp), continuar_(std::move(continuar)),
      opcoes_(opcoes) {}

bool DescobertaDeAgentes::deveParar() {
  if (parar_ || limite_) return true;
  if (std::chrono::steady_clock::now() - inicio_ >= kPrazo) return true;
  return continuar_ && !continuar_();
}

std::string DescobertaDeAgentes::origem() const { return projeto_.remoto() ? "VPS" : "PC"; }

Projeto DescobertaDeAgentes::projetoDaPasta(const std::string& p) const {
  if (p.empty()) return projeto_;
  Projeto r;
  r.caminho = terminaEm(projeto_.caminho, "/") ? projeto_.caminho + p : projeto_.caminho + "/" + p;
  r.nome = projeto_.nome + "/" + p;
  r.onde = projeto_.onde;
  r.host = projeto_.host;
  r.usuario = projeto_.usuario;
  r.porta = projeto_.porta;
  r.dono = projeto_.dono;
  r.chave = projeto_.chave;
  return r;
}

base::Tarefa<std::optional<std::string>> DescobertaDeAgentes::ler(std::string caminho) {
  if (deveParar()) co_return std::nullopt;
  if (arquivos_ >= kMaxArquivos) {
    limite_ = true;
    co_return std::nullopt;
  }
  try {
    auto pedido = leitor_->ler(caminho);
    auto texto = co_await std::move(pedido);
    if (!texto) co_return std::nullopt;
    ++arquivos_;
    if (texto->size() > kMaxBytesPorArquivo || bytes_ + texto->size() > kMaxBytes) {
      limite_ = true;
      co_return std::nullopt;
    }
    bytes_ += texto->size();
    co_return texto;
  } catch (...) {
    ++erros_;
  }
  co_return std::nullopt;
}

base::Tarefa<std::vector<EntradaDeAgente>> DescobertaDeAgentes::listar(std::string caminho) {
  if (deveParar()) co_return std::vector<EntradaDeAgente>{};
  if (++listagens_ > kMaxListagens) {
    limite_ = true;
    co_return std::vector<EntradaDeAgente>{};
  }
  try {
    auto pedido = leitor_->listar(caminho);
    co_return co_await std::move(pedido);
  } catch (...) {
    ++erros_;
  }
  co_return std::vector<EntradaDeAgente>{};
}

base::Tarefa<std::vector<FonteDeRegras>> DescobertaDeAgentes::pasta(std::string p, std::vector<FonteDeRegras> herdadas,
                                                                    bool pessoal) {
  std::vector<FonteDeRegras> fontes = herdadas;
  const std::string raiz = projeto_.identidadeEstavel();
  for (std::size_t i = pessoal ? 3 : 0; i < std::size(kArquivosDeRegras); ++i) {
    const std::string caminho = sob(p, kArquivosDeRegras[i]);
    auto pedido = ler(caminho);
    auto texto = co_await std::move(pedido);
    if (!texto || vazioAparado(*texto)) continue;
    fontes.push_back({caminho, redigirRegras(*texto)});
  }
  {
    const std::string regrasCursor = sob(p, ".cursor/rules");
    auto pedido = listar(regrasCursor);
    for (const auto& e : co_await std::move(pedido)) {
      if (e.pasta || !segmentoSeguro(e.nome) || !(terminaEm(e.nome, ".md") || terminaEm(e.nome, ".mdc"))) continue;
      const std::string caminho = regrasCursor + "/" + e.nome;
      auto leitura = ler(caminho);
      auto texto = co_await std::move(leitura);
      if (texto) fontes.push_back({caminho, redigirRegras(*texto)});
    }
  }
  const Projeto daPasta = projetoDaPasta(p);
  if (fontes.size() > herdadas.size()) {
    AgenteEncontrado a;
    a.id = idDeAgente(raiz, p + "/regras");
    a.nome = daPasta.nomeVisivel();
    a.origem = origem();
    a.projeto = daPasta;
    a.fontes = fontes;
    agentes_.push_back(std::move(a));
  }
  for (const char* f : kPastasDeDefinicoes) {
    const std::string pastaDef = sob(p, f);
    const bool habilidades = terminaEm(f, "skills");
    auto pedido = listar(pastaDef);
    for (const auto& e : co_await std::move(pedido)) {
      if (!segmentoSeguro(e.nome)) continue;
      std::string caminho;
      if (e.pasta && habilidades) {
        caminho = pastaDef + "/" + e.nome + "/SKILL.md";
      } else if (!e.pasta && terminaEm(e.nome, ".md")) {
        caminho = pastaDef + "/" + e.nome;
      } else {
        continue;
      }
      auto leitura = ler(caminho);
      auto texto = co_await std::move(leitura);
      if (!texto || vazioAparado(*texto)) continue;
      std::string redigido = redigirRegras(*texto);
      std::string nome = _campo(redigido, "name");
      if (nome.empty() || !nomeSeguro(nome)) {
        nome = e.nome;
        if (terminaEm(nome, ".md")) nome.resize(nome.size() - 3);
      }
      AgenteEncontrado a;
      a.id = idDeAgente(raiz, caminho);
      a.nome = std::move(nome);
      a.origem = origem();
      a.projeto = daPasta;
      a.fontes = fontes;
      a.ferramentas = _ferramentas(redigido);
      a.fontes.push_back({caminho, std::move(redigido)});
      agentes_.push_back(std::move(a));
    }
  }
  if (!mcp_) co_return fontes;
  std::vector<std::string> configs(std::begin(kConfigsMcp), std::end(kConfigsMcp));
  if (pessoal) configs.insert(configs.end(), std::begin(kConfigsMcpPessoais), std::end(kConfigsMcpPessoais));
  for (const auto& c : configs) {
    const std::string caminho = sob(p, c);
    auto pedido = ler(caminho);
    auto texto = co_await std::move(pedido);
    if (!texto) continue;
    for (const auto& nome : nomesMcp(*texto, terminaEm(c, ".toml"))) {
      AgenteEncontrado a;
      a.id = idDeAgente(raiz, caminho + "/" + nome);
      a.nome = nome;
      a.origem = "MCP";
      a.referencia = true;
      a.caminhoConfig = projeto_.caminho + "/" + caminho;
      agentes_.push_back(std::move(a));
    }
  }
  co_return fontes;
}

base::Tarefa<ResultadoDescoberta> DescobertaDeAgentes::buscar() {
  inicio_ = std::chrono::steady_clock::now();
  if (opcoes_.somentePessoal) {
    auto um = pasta("", {}, true);
    co_await std::move(um);
  } else {
    struct Item {
      std::string caminho;
      int profundidade;
      std::vector<FonteDeRegras> herdadas;
    };
    std::deque<Item> fila;
    fila.push_back({"", 0, {}});
    while (!fila.empty() && !parar_ && !limite_ && std::chrono::steady_clock::now() - inicio_ < kPrazo) {
      if (continuar_ && !continuar_()) break;
      Item item = std::move(fila.front());
      fila.pop_front();
      auto um = pasta(item.caminho, item.herdadas, false);
      auto fontes = co_await std::move(um);
      if (item.profundidade >= kProfundidade) continue;
      auto pedido = listar(item.caminho);
      for (const auto& e : co_await std::move(pedido)) {
        if (!e.pasta || e.nome.starts_with(".") || !segmentoSeguro(e.nome)) continue;
        if (std::find(std::begin(kPastasPuladas), std::end(kPastasPuladas), e.nome) != std::end(kPastasPuladas))
          continue;
        fila.push_back({sob(item.caminho, e.nome), item.profundidade + 1, fontes});
      }
    }
  }
  co_return ResultadoDescoberta{.agentes = agentes_, .parcial = deveParar(), .erros = erros_};
}

} // namespace zerezi
