#include "core/area_trabalho/arvore_do_explorador.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace zerezi::explorador {

namespace {

std::string minusculasDoExplorador(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void linhasDe(const std::string& pasta, int profundidade, const Listagens& filhos, const std::set<std::string>& abertas,
              const std::set<std::string>& carregando, const std::string& filtro, std::vector<LinhaDaArvore>& saida) {
  auto it = filhos.find(pasta);
  if (it == filhos.end()) return;
  for (const ItemArquivo& item : it->second) {
    if (pastaOculta(item) || !correspondeAoFiltro(item, filtro, filhos)) continue;
    const bool aberta = item.pasta && abertas.count(item.caminho);
    saida.push_back({.item = item,
                     .profundidade = profundidade,
                     .aberta = aberta,
                     .carregando = item.pasta && carregando.count(item.caminho) > 0});
    if (item.pasta && (aberta || !filtro.empty()))
      linhasDe(item.caminho, profundidade + 1, filhos, abertas, carregando, filtro, saida);
  }
}

} // namespace

bool pastaOculta(const ItemArquivo& item) {
  static constexpr std::array<std::string_view, 12> kOcultas = {
      ".git", "node_modules", "build", ".dart_tool", "__pycache__", ".venv", "venv", ".gradle", ".idea", "Pods",
      "target", ".zerezi-trash"};
  return item.pasta && std::find(kOcultas.begin(), kOcultas.end(), item.nome) != kOcultas.end();
}

bool correspondeAoFiltro(const ItemArquivo& item, const std::string& filtro, const Listagens& filhos) {
  if (filtro.empty()) return true;
  if (minusculasDoExplorador(item.nome).find(filtro) != std::string::npos) return true;
  if (!item.pasta) return false;
  auto it = filhos.find(item.caminho);
  if (it == filhos.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const ItemArquivo& f) { return correspondeAoFiltro(f, filtro, filhos); });
}

std::vector<LinhaDaArvore> linhasDaArvore(const std::string& pasta, const Listagens& filhos,
                                          const std::set<std::string>& abertas, const std::set<std::string>& carregando,
                                          const std::string& filtro) {
  std::vector<LinhaDaArvore> r;
  linhasDe(pasta, 0, filhos, abertas, carregando, filtro, r);
  return r;
}

std::vector<std::string> ancestraisDaPasta(const std::string& raiz, const std::string& pasta, char sep) {
  std::string base = raiz;
  while (base.size() > 1 && base.back() == sep) base.pop_back();
  std::vector<std::string> r{base};
  const std::string prefixo = base.ends_with(sep) ? base : base + sep;
  if (pasta == base || !pasta.starts_with(prefixo)) return r;
  std::string atual = base;
  std::size_t i = prefixo.size();
  while (i < pasta.size()) {
    std::size_t fim = pasta.find(sep, i);
    if (fim == std::string::npos) fim = pasta.size();
    if (fim > i) {
      atual = (atual.ends_with(sep) ? atual : atual + sep) + pasta.substr(i, fim - i);
      r.push_back(atual);
    }
    i = fim + 1;
  }
  return r;
}

std::vector<PassoDoCaminho> passosDoCaminho(const std::string& raiz, const std::string& nomeDoProjeto,
                                            const std::string& caminho, char sep) {
  const auto pastas = ancestraisDaPasta(raiz, caminho, sep);
  std::vector<PassoDoCaminho> r;
  for (std::size_t i = 0; i < pastas.size(); ++i) {
    const std::string& p = pastas[i];
    const auto corte = p.find_last_of(sep);
    r.push_back({.nome = i == 0 ? nomeDoProjeto : p.substr(corte == std::string::npos ? 0 : corte + 1), .pasta = p});
  }
  return r;
}

const char* iconeDoArquivo(const std::string& nome, bool pasta) {
  if (pasta) return "folder-symbolic";
  const std::string n = minusculasDoExplorador(nome);
  const auto ponto = n.find_last_of('.');
  const std::string ext = ponto == std::string::npos || ponto == 0 ? std::string() : n.substr(ponto + 1);
  struct Par {
    std::string_view ext;
    const char* icone;
  };
  static constexpr Par kPorExtensao[] = {
      {"png", "image-x-generic-symbolic"},      {"jpg", "image-x-generic-symbolic"},
      {"jpeg", "image-x-generic-symbolic"},     {"gif", "image-x-generic-symbolic"},
      {"webp", "image-x-generic-symbolic"},     {"svg", "image-x-generic-symbolic"},
      {"bmp", "image-x-generic-symbolic"},      {"ico", "image-x-generic-symbolic"},
      {"pdf", "x-office-document-symbolic"},    {"doc", "x-office-document-symbolic"},
      {"docx", "x-office-document-symbolic"},   {"odt", "x-office-document-symbolic"},
      {"xls", "x-office-spreadsheet-symbolic"}, {"xlsx", "x-office-spreadsheet-symbolic"},
      {"ods", "x-office-spreadsheet-symbolic"}, {"csv", "x-office-spreadsheet-symbolic"},
      {"ppt", "x-office-presentation-symbolic"}, {"pptx", "x-office-presentation-symbolic"},
      {"odp", "x-office-presentation-symbolic"}, {"mp3", "audio-x-generic-symbolic"},
      {"wav", "audio-x-generic-symbolic"},      {"ogg", "audio-x-generic-symbolic"},
      {"flac", "audio-x-generic-symbolic"},     {"mp4", "video-x-generic-symbolic"},
      {"mkv", "video-x-generic-symbolic"},      {"webm", "video-x-generic-symbolic"},
      {"mov", "video-x-generic-symbolic"},      {"zip", "package-x-generic-symbolic"},
      {"tar", "package-x-generic-symbolic"},    {"gz", "package-x-generic-symbolic"},
      {"7z", "package-x-generic-symbolic"},     {"sh", "utilities-terminal-symbolic"},
      {"bash", "utilities-terminal-symbolic"},  {"md", "text-x-generic-symbolic"},
      {"txt", "text-x-generic-symbolic"},
  };
  for (const auto& p : kPorExtensao)
    if (ext == p.ext) return p.icone;
  static constexpr std::string_view kCodigo[] = {"c",  "h",   "cc", "cpp", "hpp", "cxx", "py",   "js",   "ts",
                                                 "tsx", "jsx", "go", "rs",  "java", "kt", "dart", "rb",   "php",
                                                 "cs", "swift", "json", "yaml", "yml", "toml", "xml", "html", "css",
                                                 "scss", "sql", "lua", "cmake"};
  if (std::find(std::begin(kCodigo), std::end(kCodigo), ext) != std::end(kCodigo)) return "text-x-script-symbolic";
  if (n == "makefile" || n == "dockerfile" || n == "cmakelists.txt") return "text-x-script-symbolic";
  return "text-x-generic-symbolic";
}

std::optional<std::string> relativoAoProjeto(const std::string& raiz, const std::string& caminho, char sep) {
  std::string base = raiz;
  while (base.size() > 1 && base.back() == sep) base.pop_back();
  const std::string prefixo = base.ends_with(sep) ? base : base + sep;
  if (!caminho.starts_with(prefixo) || caminho.size() == prefixo.size()) return std::nullopt;
  std::string r = caminho.substr(prefixo.size());
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

std::optional<MudancaObservada> mudancaDoItem(const std::string& raiz, const ItemArquivo& item,
                                              const std::vector<MudancaObservada>& mudancas, char sep) {
  if (item.pasta || mudancas.empty()) return std::nullopt;
  const auto relativo = relativoAoProjeto(raiz, item.caminho, sep);
  if (!relativo) return std::nullopt;
  for (const auto& m : mudancas)
    if (m.caminho == *relativo) return m;
  return std::nullopt;
}

std::optional<ItemArquivo> arquivoDaMudanca(const std::string& raiz, const MudancaObservada& m, char sep) {
  // Observed paths are checked relative ones; a stray one is not opened.
  if (m.tipo == TipoMudancaObservada::removida || !observacao::relativoSeguro(m.caminho)) return std::nullopt;
  std::string base = raiz;
  while (base.size() > 1 && base.back() == sep) base.pop_back();
  std::string resto = m.caminho;
  if (sep != '/') std::replace(resto.begin(), resto.end(), '/', sep);
  const auto barra = m.caminho.find_last_of('/');
  return ItemArquivo{.nome = barra == std::string::npos ? m.caminho : m.caminho.substr(barra + 1),
                     .caminho = (base.ends_with(sep) ? base : base + sep) + resto,
                     .pasta = false};
}

const char* letraDaMudanca(TipoMudancaObservada tipo) {
  switch (tipo) {
  case TipoMudancaObservada::adicionada: return "A";
  case TipoMudancaObservada::modificada: return "M";
  case TipoMudancaObservada::removida: break;
  }
  return "D";
}

const char* corDaMudanca(TipoMudancaObservada tipo) {
  switch (tipo) {
  case TipoMudancaObservada::adicionada: return "#1F9D55";
  case TipoMudancaObservada::modificada: return "#D97706";
  case TipoMudancaObservada::removida: break;
  }
  return "@error_color";
}

} // namespace zerezi::explorador
