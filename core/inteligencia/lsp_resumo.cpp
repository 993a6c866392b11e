#include "core/inteligencia/lsp_resumo.hpp"

#include <glib.h>

#include <filesystem>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/inteligencia/lsp_sessao.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

constexpr std::size_t kMaxHover = 1500;
constexpr std::size_t kMaxLinhaDoTrecho = 200;
constexpr std::uintmax_t kMaxArquivoDoTrecho = 2097152;

struct Exibicao {
  std::optional<std::string> caminho; // inside the project only
  std::string texto;
};

Exibicao exibir(const std::string& raiz, const std::string& uri) {
  if (const auto c = lsp::caminhoDaUri(uri)) {
    const std::string arquivo = lsp::canonico(*c);
    const std::string r = lsp::canonico(raiz);
    if (arquivo != r && lsp::dentroOuIgual(arquivo, r))
      return {arquivo, fs::path(arquivo).lexically_relative(r).generic_string()};
  }
  return {std::nullopt, uri};
}

const ordered_json* membro(const ordered_json& o, const char* chave) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return nullptr;
  return &*it;
}

// A range start whose line or character is present but not a number is the
// one shape that fails. A number below zero, or too big to count from 1 in an
// int, names no place in a file: that location is skipped.
int numeroDoInicio(const ordered_json& inicio, const char* chave, bool& ok) {
  auto it = inicio.find(chave);
  if (it == inicio.end() || it->is_null()) {
    ok = false;
    return 0;
  }
  if (!it->is_number()) throw std::invalid_argument("Posição LSP inválida.");
  const auto n = base::campo::comoInteiro(*it);
  if (!n || *n < 0 || *n >= std::numeric_limits<int>::max()) {
    ok = false;
    return 0;
  }
  return static_cast<int>(*n);
}

std::optional<ResumoLsp::Local> localDeIntervalo(const ordered_json* uri, const ordered_json* intervalo) {
  if (!uri || !uri->is_string() || !intervalo || !intervalo->is_object()) return std::nullopt;
  const ordered_json* inicio = membro(*intervalo, "start");
  if (!inicio || !inicio->is_object()) return std::nullopt;
  bool ok = true;
  const int linha = numeroDoInicio(*inicio, "line", ok);
  const int caractere = numeroDoInicio(*inicio, "character", ok);
  if (!ok) return std::nullopt;
  return ResumoLsp::Local{caractere + 1, linha + 1, uri->get<std::string>()};
}

std::optional<ResumoLsp::Local> localDoItem(const ordered_json& item) {
  const ordered_json* intervalo = membro(item, "selectionRange");
  if (!intervalo) intervalo = membro(item, "range");
  return localDeIntervalo(membro(item, "uri"), intervalo);
}

void pedacosDoHover(const ordered_json& c, std::vector<std::string>& pedacos) {
  if (c.is_string()) {
    pedacos.push_back(c.get<std::string>());
  } else if (c.is_array()) {
    for (const auto& e : c) pedacosDoHover(e, pedacos);
  } else if (c.is_object()) {
    const ordered_json* valor = membro(c, "value");
    if (!valor) return;
    const std::string v = valor->is_string() ? valor->get<std::string>() : valor->dump();
    const ordered_json* linguagem = membro(c, "language");
    if (linguagem && linguagem->is_string() && !membro(c, "kind"))
      pedacos.push_back("```" + linguagem->get<std::string>() + "\n" + v + "\n```");
    else
      pedacos.push_back(v);
  }
}

std::string nomeDe(const ordered_json& item) {
  const ordered_json* n = membro(item, "name");
  if (!n) return {};
  return n->is_string() ? n->get<std::string>() : n->dump();
}

std::string secao(const std::string& titulo, const ordered_json* lista, const char* chave, const std::string& raiz) {
  std::vector<const ordered_json*> elementos;
  if (lista->is_array())
    for (const auto& e : *lista)
      if (e.is_object()) elementos.push_back(&e);
  std::string r = "\n" + titulo + " (" + std::to_string(elementos.size()) + "):";
  if (elementos.empty()) return r + " nenhuma";
  for (std::size_t i = 0; i < elementos.size() && i < 30; ++i) {
    const ordered_json* outro = membro(*elementos[i], chave);
    if (!outro || !outro->is_object()) continue;
    std::optional<ResumoLsp::Local> local;
    if (std::string(chave) == "from") {
      const ordered_json* faixas = membro(*elementos[i], "fromRanges");
      if (faixas && faixas->is_array() && !faixas->empty())
        local = localDeIntervalo(membro(*outro, "uri"), &(*faixas)[0]);
    }
    if (!local) local = localDoItem(*outro);
    std::string linha = "\n  ";
    if (local) {
      linha += exibir(raiz, local->uri).texto + ":" + std::to_string(local->linha) + ":" + std::to_string(local->coluna);
    } else {
      linha += "?";
    }
    linha += " " + nomeDe(*outro);
    while (!linha.empty() && g_ascii_isspace(linha.back())) linha.pop_back();
    r += linha;
  }
  if (elementos.size() > 30) r += "\n  … mais " + std::to_string(elementos.size() - 30) + " omitida(s).";
  return r;
}

// Cut to `n` UTF-16 units, a surrogate pair never split.
std::string cortarUtf16(const std::string& s, std::size_t n, bool& cortou) {
  std::size_t unidades = 0;
  const char* p = s.c_str();
  const char* fim = p + s.size();
  while (p < fim) {
    const gunichar c = g_utf8_get_char_validated(p, fim - p);
    const std::size_t u = (c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2) && c > 0xFFFF) ? 2 : 1;
    if (unidades + u > n) {
      cortou = true;
      return std::string(s.c_str(), p);
    }
    unidades += u;
    p = g_utf8_next_char(p);
  }
  cortou = false;
  return s;
}

} // namespace

std::string ResumoLsp::textoDoHover(const ordered_json& dados) {
  if (!dados.is_object()) return {};
  std::vector<std::string> pedacos;
  if (auto it = dados.find("contents"); it != dados.end()) pedacosDoHover(*it, pedacos);
  std::string r;
  for (const auto& p : pedacos) {
    const std::string a = base::aparar(p);
    if (a.empty()) continue;
    if (!r.empty()) r += "\n\n";
    r += a;
  }
  std::string junto;
  std::size_t quebras = 0;
  for (char c : r) {
    if (c == '\n') {
      if (++quebras <= 2) junto.push_back(c);
      continue;
    }
    quebras = 0;
    junto.push_back(c);
  }
  return base::aparar(junto);
}

std::string ResumoLsp::descricao(const ordered_json& dados, const std::string& servidor) {
  std::string texto = textoDoHover(dados);
  if (texto.empty()) return "O servidor " + servidor + " não tem descrição para esta posição.";
  bool cortou = false;
  std::string curto = cortarUtf16(texto, kMaxHover, cortou);
  if (cortou) {
    while (!curto.empty() && g_ascii_isspace(curto.back())) curto.pop_back();
    texto = curto + "…";
  }
  return "Descrição (" + servidor + "):\n" + texto;
}

std::vector<ResumoLsp::Local> ResumoLsp::locaisDe(const ordered_json& dados) {
  std::vector<const ordered_json*> elementos;
  if (dados.is_array()) {
    for (const auto& e : dados) elementos.push_back(&e);
  } else if (!dados.is_null()) {
    elementos.push_back(&dados);
  }
  std::vector<Local> r;
  for (const auto* e : elementos) {
    if (!e->is_object()) continue;
    const ordered_json* uri = membro(*e, "targetUri");
    if (!uri) uri = membro(*e, "uri");
    const ordered_json* intervalo = membro(*e, "targetSelectionRange");
    if (!intervalo) intervalo = membro(*e, "targetRange");
    if (!intervalo) intervalo = membro(*e, "range");
    if (auto l = localDeIntervalo(uri, intervalo)) r.push_back(*l);
  }
  return r;
}

std::string ResumoLsp::definicao(const ordered_json& dados, const std::string& raiz, const std::string& servidor) {
  const auto locais = locaisDe(dados);
  const std::size_t n = locais.size();
  if (n == 0)
    return "O servidor " + servidor +
           " não encontrou definição nesta posição. Confira linha/coluna (começam em 1 e devem cair sobre o nome).";
  std::string r = n == 1 ? "Definição (" + servidor + "):" : "Definições (" + servidor + "): " + std::to_string(n);
  for (std::size_t i = 0; i < n && i < 5; ++i) {
    const auto& l = locais[i];
    const Exibicao e = exibir(raiz, l.uri);
    r += "\n" + e.texto + ":" + std::to_string(l.linha) + ":" + std::to_string(l.coluna);
    if (e.caminho) {
      const std::string t = _trecho(*e.caminho, l.linha);
      if (!t.empty()) r += "\n" + t;
    } else {
      r += " (fora do projeto)";
    }
  }
  if (n > 5) r += "\n… mais " + std::to_string(n - 5) + " local(is) omitido(s).";
  return r;
}

std::string ResumoLsp::_trecho(const std::string& caminho, int linha) {
  std::error_code e;
  if (!fs::is_regular_file(caminho, e) || fs::file_size(caminho, e) > kMaxArquivoDoTrecho || e) return {};
  std::string texto;
  try {
    texto = lsp::lerArquivoInteiro(caminho);
  } catch (...) {
    return {};
  }
  if (!g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr)) return {};
  std::vector<std::string> linhas;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t j = i;
    while (j < texto.size() && texto[j] != '\r' && texto[j] != '\n') ++j;
    linhas.push_back(texto.substr(i, j - i));
    if (j >= texto.size()) {
      i = j;
      break;
    }
    i = j + (texto[j] == '\r' && j + 1 < texto.size() && texto[j + 1] == '\n' ? 2 : 1);
  }
  const int n = static_cast<int>(linhas.size());
  if (linha < 1 || linha > n) return {};
  const int primeira = std::max(1, linha - 2);
  const int ultima = std::min(n, linha + 2);
  const std::size_t largura = std::to_string(ultima).size();
  std::string r;
  for (int k = primeira; k <= ultima; ++k) {
    std::string conteudo = linhas[k - 1];
    while (!conteudo.empty() && g_ascii_isspace(conteudo.back())) conteudo.pop_back();
    bool cortou = false;
    const std::string curto = cortarUtf16(conteudo, kMaxLinhaDoTrecho, cortou);
    if (cortou) conteudo = curto + "…";
    std::string numero = std::to_string(k);
    numero.insert(0, largura - numero.size(), ' ');
    if (!r.empty()) r += "\n";
    r += std::string(k == linha ? ">" : " ") + " " + numero + " | " + conteudo;
  }
  return r;
}

std::string ResumoLsp::chamadas(const ordered_json& dados, const std::string& raiz, const std::string& servidor) {
  static const ordered_json vazio = ordered_json::object();
  const ordered_json& d = dados.is_object() ? dados : vazio;
  const ordered_json* item = membro(d, "item");
  if (!item || !item->is_object())
    return "O servidor " + servidor +
           " não reconheceu uma função ou método nesta posição. Aponte linha/coluna para o nome da declaração ou "
           "chamada.";
  const ordered_json* nome = membro(*item, "name");
  std::string r = "Chamadas de " + (nome ? nomeDe(*item) : std::string("?"));
  if (const auto l = localDoItem(*item))
    r += " (" + exibir(raiz, l->uri).texto + ":" + std::to_string(l->linha) + ")";
  r += " — " + servidor;
  if (const ordered_json* entrada = membro(d, "entrada")) r += secao("Quem chama", entrada, "from", raiz);
  if (const ordered_json* saida = membro(d, "saida")) r += secao("Chamadas feitas", saida, "to", raiz);
  return r;
}

} // namespace zerezi
